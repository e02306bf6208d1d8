#pragma once
// The built program in the real window under Xvfb, started with fresh folders and a test script that the
// window runs next to its bridge (test builds only): what every window test needs.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "cloud/secrets.hpp"
#include "platform/protect.hpp"

extern char** environ;

namespace brs_window {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

constexpr auto line_patience = 30s;
const char* app_id = "com.brisotane.desktop";

// The first part of every test script: a print helper and the test handler.
constexpr const char* prelude = R"JS(
const t = (op, extra) => window.webkit.messageHandlers.brs_test.postMessage(Object.assign({ op }, extra || {}))
  .then((a) => a.value);
const out = (tag, value) => t('print', { text: tag + ' ' + JSON.stringify(value === undefined ? null : value) });
const ready = new Promise((r) => window.addEventListener('DOMContentLoaded', r));
)JS";

// Fresh XDG folders for one run of the program (the runtime folder may be shared to meet a running copy).
struct Folders {
    fs::path root;
    fs::path runtime;

    explicit Folders(const std::string& name, std::optional<fs::path> shared_runtime = std::nullopt) {
        root = fs::temp_directory_path() / ("brs-window-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (auto sub : {"config", "data", "cache"}) fs::create_directories(root / sub);
        runtime = shared_runtime.value_or(root / "run");
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    }
    ~Folders() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path state_file() const { return root / "config" / app_id / ".window-state.json"; }
    fs::path data_folder() const { return root / "data" / app_id; }

    // Stored credentials of an account whose service cannot be reached: the program starts signed in,
    // offline, in that account's profile folder (the page shows its workspace with the offline banner).
    void signed_in_offline(const std::string& account_id) const {
        fs::create_directories(data_folder());
        brs::platform::set_user_key_path(root / "config" / "brisotane-protect" / "user.key");
        brs::Secrets s;
        s.refresh_token = "window-test-refresh";
        s.device_id = "window-test-device";
        s.last_account = json{{"id", account_id}, {"user", {{"id", account_id}, {"email", "estimator@example.com"}}}};
        if (!brs::save_credentials(data_folder(), s)) ADD_FAILURE() << "the test credentials were not saved";
    }
    fs::path profile_folder(const std::string& account_id) const { return data_folder() / "profiles" / account_id; }
};

class Program {
public:
    Program(const Folders& f, const std::string& script, std::vector<std::string> args = {},
            std::optional<fs::path> cwd = std::nullopt, const std::map<std::string, std::string>& extra_env = {})
        : m_err(f.root / ("stderr-" + std::to_string(s_count++) + ".txt")) {
        const char* bin = std::getenv("BRS_BIN");
        if (!bin) throw std::runtime_error("BRS_BIN is not set");
        fs::path script_file = f.root / ("script-" + std::to_string(s_count) + ".js");
        std::ofstream(script_file) << prelude << script;

        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string kv = *e;
            auto eq = kv.find('=');
            if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
        }
        env["XDG_CONFIG_HOME"] = (f.root / "config").string();
        env["XDG_DATA_HOME"] = (f.root / "data").string();
        env["XDG_CACHE_HOME"] = (f.root / "cache").string();
        env["XDG_RUNTIME_DIR"] = f.runtime.string();
        env["BRS_TEST_SCRIPT"] = script_file.string();
        env["WEBKIT_DISABLE_DMABUF_RENDERER"] = "1";
        env["ASAN_OPTIONS"] = "detect_leaks=0";  // GTK and fontconfig keep their caches until exit
        // No window test reaches a real service: a closed loopback port reads as offline.
        env["BRS_SERVICE_ORIGIN"] = "http://127.0.0.1:1";
        for (auto& [k, v] : extra_env) env[k] = v;
        std::vector<std::string> env_strings;
        for (auto& [k, v] : env) env_strings.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& s : env_strings) envp.push_back(s.data());
        envp.push_back(nullptr);

        std::vector<std::string> argv_strings{bin};
        for (auto& a : args) argv_strings.push_back(a);
        std::vector<char*> argv;
        for (auto& s : argv_strings) argv.push_back(s.data());
        argv.push_back(nullptr);

        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addopen(&fa, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (cwd) posix_spawn_file_actions_addchdir_np(&fa, cwd->c_str());
        int rc = posix_spawn(&m_pid, bin, &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        m_out = out[0];
        if (rc != 0) throw std::runtime_error("spawn failed");
    }
    ~Program() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_out);
    }

    // The next stdout line that starts with `tag` (other lines are kept for the failure report).
    std::optional<json> next(const std::string& tag) {
        auto deadline = std::chrono::steady_clock::now() + line_patience;
        for (;;) {
            for (size_t nl; (nl = m_buf.find('\n')) != std::string::npos;) {
                std::string line = m_buf.substr(0, nl);
                m_buf.erase(0, nl + 1);
                m_seen += line + "\n";
                if (line.rfind(tag + " ", 0) == 0) return json::parse(line.substr(tag.size() + 1), nullptr, false);
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
            char chunk[4096];
            ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            m_buf.append(chunk, static_cast<size_t>(n));
        }
    }

    json expect(const std::string& tag) {
        auto v = next(tag);
        if (!v) ADD_FAILURE() << "no \"" << tag << "\" line; stdout so far:\n" << m_seen << "stderr:\n" << errors();
        return v.value_or(json());
    }

    // The exit status, or nullopt when the program does not end in time.
    std::optional<int> wait(std::chrono::seconds patience = 30s) {
        auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            pid_t r = ::waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    std::string errors() const {
        std::ifstream in(m_err);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    static inline int s_count = 0;
    pid_t m_pid = -1;
    int m_out = -1;
    fs::path m_err;
    std::string m_buf, m_seen;
};

// What a command-line tool prints (pdftotext, pdfinfo and the like).
inline std::string run_tool(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    ::pclose(p);
    return out;
}

inline std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    for (size_t i = 0; (i = s.find(from, i)) != std::string::npos; i += to.size()) s.replace(i, from.size(), to);
    return s;
}

// pdftotext gives Arabic presentation forms; compared after NFKC with spaces folded.
inline std::string readable(const std::string& s) {
    UErrorCode err = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFKCInstance(err);
    icu::UnicodeString u = n->normalize(icu::UnicodeString::fromUTF8(s), err);
    std::string out, folded;
    u.toUTF8String(out);
    for (char c : out) {
        bool space = c == ' ' || c == '\n' || c == '\t' || c == '\f';
        if (space && (folded.empty() || folded.back() == ' ')) continue;
        folded += space ? ' ' : c;
    }
    return folded;
}

// An Arabic system, whatever the machine running the tests uses: the locale is built into a folder of the
// test's own (the web view takes its first language from the locale).
struct ArabicLocale {
    fs::path dir = fs::temp_directory_path() / ("brs-window-locale-" + std::to_string(::getpid()));
    std::map<std::string, std::string> env{{"LOCPATH", dir.string()}, {"LANG", "ar_SA.UTF-8"}, {"LANGUAGE", "ar"}, {"LC_ALL", ""}};
    ArabicLocale() {
        fs::create_directories(dir);
        std::string cmd = "localedef -i ar_SA -f UTF-8 '" + (dir / "ar_SA.UTF-8").string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0 || !fs::exists(dir / "ar_SA.UTF-8"))
            ADD_FAILURE() << "localedef could not build ar_SA.UTF-8 (Debian package locales)";
    }
    ~ArabicLocale() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

inline const std::map<std::string, std::string>& arabic_system() {
    static const ArabicLocale locale;
    return locale.env;
}

}  // namespace brs_window
