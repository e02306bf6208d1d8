#pragma once
// The fake online service (tools/fake-service) for the cloud tests and benchmarks: started on 127.0.0.1
// with a system-chosen port, shaped and read through its /__fake routes, ended with the test.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud/http_client.hpp"

extern char** environ;

namespace brs::testing {

// A child program whose first line of standard output says it is ready; ended with the object
// (its standard input closes first, then SIGTERM, then SIGKILL).
class ReadyChild {
public:
    static std::unique_ptr<ReadyChild> start(const std::vector<std::string>& argv,
                                             const std::vector<std::string>& extra_env = {}) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<std::string> env_text(extra_env);
        for (char** e = environ; *e; ++e) env_text.emplace_back(*e);  // the extra ones come first and win
        std::vector<char*> env;
        for (auto& e : env_text) env.push_back(e.data());
        env.push_back(nullptr);
        pid_t pid = -1;
        int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), env.data());
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        if (rc != 0) {
            ::close(in[1]);
            ::close(out[0]);
            throw std::runtime_error("cannot start " + argv[0]);
        }
        auto child = std::unique_ptr<ReadyChild>(new ReadyChild(pid, in[1]));
        std::string line;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.find('\n') == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd p{out[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buf[256];
            ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, static_cast<size_t>(n));
        }
        ::close(out[0]);
        child->first_line = line.substr(0, line.find('\n'));
        return child;
    }

    ~ReadyChild() {
        ::close(m_stdin);
        for (int sig : {0, SIGTERM, SIGKILL}) {
            if (sig) ::kill(m_pid, sig);
            for (int i = 0; i < 50; ++i) {
                if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) return;
                ::usleep(20000);
            }
        }
    }

    std::string first_line;

private:
    ReadyChild(pid_t pid, int stdin_fd) : m_pid(pid), m_stdin(stdin_fd) {}
    pid_t m_pid;
    int m_stdin;
};

class FakeService {
public:
    // Throws when node or the compiled service is missing: every cloud test needs it.
    static std::unique_ptr<FakeService> start() {
        auto child = ReadyChild::start({"node", BRS_FAKE_SERVICE, "--port", "0"});
        if (!child->first_line.starts_with("listening ")) {
            throw std::runtime_error("the fake service did not start: " + child->first_line);
        }
        auto f = std::unique_ptr<FakeService>(new FakeService(std::move(child)));
        f->m_port = std::stoi(f->m_child->first_line.substr(10));
        f->m_origin = "http://127.0.0.1:" + std::to_string(f->m_port);
        f->m_http = HttpClient::create(default_http_options()).release_value();
        return f;
    }

    const std::string& origin() const { return m_origin; }
    int port() const { return m_port; }

    nlohmann::json control(const std::string& route, const nlohmann::json& body = nlohmann::json::object()) {
        HttpRequest r;
        r.method = "POST";
        r.url = m_origin + "/__fake/" + route;
        r.headers = {{"Content-Type", "application/json"}};
        r.body = body.dump();
        auto answer = m_http->send(r);
        if (!answer) throw std::runtime_error("fake control " + route + ": " + answer.error().text);
        return nlohmann::json::parse(answer->body);
    }
    void reset() { control("reset"); }
    void config(const nlohmann::json& c) { control("config", c); }
    // The next `times` requests to `path` (no query) get this answer instead of the service's.
    void inject(nlohmann::json injection) { control("inject", injection); }
    nlohmann::json requests() { return control("requests")["requests"]; }
    size_t count() { return control("requests")["count"].get<size_t>(); }
    void clear_requests() { control("clear-requests"); }
    // Returns once `count` requests to `path` (no query) have reached the service.
    void wait_arrived(const std::string& path, int count = 1) {
        auto r = control("wait", {{"path", path}, {"count", count}});
        if (r.value("ok", false) != true) throw std::runtime_error("no request to " + path + " arrived");
    }

    // A plain request of the test's own, not signed.
    Result<HttpResponse, HttpError> get(const std::string& url, bool follow = false) {
        HttpRequest r;
        r.url = url;
        r.follow_redirects = follow;
        return m_http->send(r);
    }

private:
    explicit FakeService(std::unique_ptr<ReadyChild> child) : m_child(std::move(child)) {}
    std::unique_ptr<ReadyChild> m_child;  // the service ends when its standard input does
    int m_port = 0;
    std::string m_origin;
    std::shared_ptr<HttpClient> m_http;
};

}  // namespace brs::testing
