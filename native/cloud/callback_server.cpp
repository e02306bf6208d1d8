/*
 * Receives the browser's redirect at the end of a sign-in, over plain HTTP on a loopback port.
 * LoopbackListener::open binds the port; callback_server takes over the listener and runs a poll
 * loop on the calling thread until a callback is judged, time runs out, `cancel` is set or a
 * system call fails. Each pass reads the open connections, judges finished requests, then accepts
 * new connections. A request for another path gets a 404 and the loop goes on, while a callback,
 * good or bad, gets a page and ends it.
 */
#include "cloud/callback_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <thread>
#include <vector>

#include "app/text.hpp"
#include "cloud/form.hpp"
#include "platform/fsx.hpp"

namespace brs::cloud {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t request_cap = 8192;
constexpr size_t connection_cap = 32;
constexpr auto poll_step = std::chrono::milliseconds(100);

constexpr std::string_view not_found = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

CommandError bad_callback() { return command_error_new("bad_callback", "رد الدخول غير مكتمل."); }

// `fd` is a plain number without an owner: moving a Connection copies it, so the code that moves
// one must see to it that the descriptor is closed once.
struct Connection {
    int fd = -1;
    std::string request;
    Clock::time_point deadline;
};

void close_fd(int fd) {
    if (fd >= 0) ::close(fd);
}

// Best effort: on an error or a timeout the rest is dropped without a report. MSG_NOSIGNAL is
// needed because writing to a closed connection would otherwise raise SIGPIPE, which by default
// ends the process.
void send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

// Whatever the peer already sent is read before closing, so the close does not reset the connection
// and cost the browser the page it was just sent.
void drain_and_close(int fd, bool wait_for_peer) {
    ::shutdown(fd, SHUT_WR);
    char buf[4096];
    size_t total = 0;
    auto until = Clock::now() + std::chrono::seconds(1);
    // Two bounds keep a peer that goes on sending from holding the caller: about 64 KiB read, and
    // one second when waiting. Without waiting, only bytes that have already arrived are taken.
    while (total < (64u << 10)) {
        if (wait_for_peer) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
        }
        ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += static_cast<size_t>(n);
    }
    ::close(fd);
}

// Accepted sockets are non-blocking, and on those a full send buffer would make send_all stop
// midway. Afterwards each send may wait up to five seconds for room.
void blocking_with_send_timeout(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// The request line is complete when a line end arrived, the peer stopped sending, or the cap was reached.
bool line_complete(const Connection& c) {
    return c.request.find('\n') != std::string::npos || c.request.size() >= request_cap;
}

std::string request_target(const std::string& bytes) {
    auto text = utf8_lossy(bytes);
    auto end = text.find_first_of("\r\n");
    std::string_view line(text.data(), end == std::string::npos ? text.size() : end);
    auto is_space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\f' || ch == '\v'; };
    size_t i = 0;
    while (i < line.size() && is_space(line[i])) ++i;
    while (i < line.size() && !is_space(line[i])) ++i;  // the method, not examined
    while (i < line.size() && is_space(line[i])) ++i;
    // The second word of the line: "GET /callback?code=a&state=b HTTP/1.1" gives
    // "/callback?code=a&state=b". A line with fewer words gives an empty string.
    size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    return std::string(line.substr(start, i - start));
}

// Done ends the wait whether its result is a success or an error; NotOurs, as for "/favicon.ico",
// leaves the server listening.
enum class Verdict { NotOurs, Done };

struct Outcome {
    Verdict verdict = Verdict::NotOurs;
    Result<CallbackResult> result = fail(bad_callback());
};

Outcome judge(const std::string& request, const std::string& expected_state) {
    auto target = request_target(request);
    if (target.empty() || !target.starts_with("/callback")) return {};
    auto params = parse_target_query(target);
    if (!params) return {Verdict::Done, fail(bad_callback())};
    if (params->count("error")) {
        return {Verdict::Done, fail(command_error_new("denied", "لم تتم الموافقة على ربط البرنامج بالحساب."))};
    }
    auto code = params->find("code");
    auto state = params->find("state");
    if (code == params->end() || state == params->end()) return {Verdict::Done, fail(bad_callback())};
    // Checked here, before answering, so a callback that is not ours never gets the success page.
    if (state->second != expected_state) {
        return {Verdict::Done,
                fail(command_error_new("state_mismatch", "رد الدخول لا يطابق الطلب. حاول مرة أخرى."))};
    }
    return {Verdict::Done, CallbackResult{code->second, state->second}};
}

CommandError system_error(std::string_view sentence, int err) {
    return command_error_with_message("internal", std::string(sentence) + platform::system_text(err));
}

}  // namespace

LoopbackListener::~LoopbackListener() { close_fd(m_fd); }

Result<LoopbackListener> LoopbackListener::open() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(system_error("تعذّر فتح منفذ محلي: ", errno));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below writes the chosen one into
    // `addr`.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        // `close` may overwrite errno, so it is saved first. The descriptor has no owner until the
        // LoopbackListener is built, so each failure before that closes it by hand.
        int err = errno;
        ::close(fd);
        return fail(system_error("تعذّر فتح منفذ محلي: ", err));
    }
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        int err = errno;
        ::close(fd);
        return fail(system_error("", err));
    }
    return LoopbackListener(fd, ntohs(addr.sin_port));
}

std::string callback_page(bool success) {
    std::string text = success ? "تم ربط البرنامج بحسابك. يمكنك إغلاق هذه الصفحة والعودة إلى البرنامج."
                               : "لم يكتمل تسجيل الدخول. عد إلى البرنامج وحاول مرة أخرى.";
    std::string body =
        "<!doctype html><html lang=\"ar\" dir=\"rtl\"><head><meta charset=\"utf-8\"><title>بريسوتان</title></head>"
        "<body style=\"font-family:Tahoma,sans-serif;text-align:center;padding:80px 16px\"><h2>بريسوتان للشركات</h2><p>" +
        text + "</p></body></html>";
    // The status is 200 for a failed login too; only the text differs. `size()` counts UTF-8
    // bytes, which is what Content-Length needs for Arabic text.
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Takes over `fd` and closes it, so the caller must not use it afterwards.
void write_callback_page(int fd, bool success) {
    blocking_with_send_timeout(fd);
    send_all(fd, callback_page(success));
    drain_and_close(fd, true);
}

Result<CallbackResult> callback_server(LoopbackListener listener, std::shared_ptr<std::atomic<bool>> cancel,
                                       const std::string& expected_state, ListenOptions options) {
    int lfd = listener.fd();
    int flags = ::fcntl(lfd, F_GETFL);
    // The accept loop below runs until accept4 would block. On a blocking listener it would hang
    // after the last pending connection, and neither `cancel` nor the deadline would be seen.
    if (flags < 0 || ::fcntl(lfd, F_SETFL, flags | O_NONBLOCK) != 0) return fail(system_error("", errno));

    std::vector<Connection> conns;
    // Declared after `conns`, so it is destroyed first and can still walk the vector on each
    // return below.
    struct CloseAll {
        std::vector<Connection>& c;
        ~CloseAll() {
            for (auto& x : c) close_fd(x.fd);
        }
    } close_all{conns};

    const auto deadline = Clock::now() + options.wait;
    for (;;) {
        if (cancel->load()) return fail(command_error_new("cancelled", "أُلغي تسجيل الدخول."));
        if (Clock::now() >= deadline) {
            return fail(command_error_new("timeout", "انتهت مهلة تسجيل الدخول. حاول مرة أخرى."));
        }

        std::vector<pollfd> fds;
        fds.push_back({lfd, POLLIN, 0});
        // Rebuilt on each pass with the listener at index 0, so conns[i] matches fds[i + 1] in the
        // loop below.
        for (auto& c : conns) fds.push_back({c.fd, POLLIN, 0});
        // The short step bounds how long a set `cancel` or a passed deadline goes unnoticed while
        // nothing arrives.
        int ready = ::poll(fds.data(), fds.size(), static_cast<int>(poll_step.count()));
        if (ready < 0 && errno != EINTR) return fail(system_error("", errno));

        auto now = Clock::now();
        // Read what each connection has sent; judge those whose request line is in, or whose time is up.
        std::vector<Connection> waiting;
        for (size_t i = 0; i < conns.size(); ++i) {
            Connection c = std::move(conns[i]);
            conns[i].fd = -1;
            // A connection out of time is judged on what it has sent so far; one that sent nothing
            // has an empty target and gets the 404.
            bool finished = now >= c.deadline;
            if (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) {
                char buf[request_cap];
                // A request that has reached the cap was judged in an earlier pass, so at least
                // one byte is asked for here. A zero length would return 0 and look like a closed
                // peer.
                ssize_t n = ::recv(c.fd, buf, request_cap - c.request.size(), MSG_DONTWAIT);
                if (n > 0) c.request.append(buf, static_cast<size_t>(n));
                else if (n == 0 || (errno != EAGAIN && errno != EINTR)) finished = true;
            }
            if (!finished && !line_complete(c)) {
                waiting.push_back(std::move(c));
                continue;
            }
            Outcome o = judge(c.request, expected_state);
            if (o.verdict == Verdict::NotOurs) {
                blocking_with_send_timeout(c.fd);
                send_all(c.fd, not_found);
                drain_and_close(c.fd, false);
                continue;
            }
            // `c` is closed by write_callback_page. The others, both those kept and those not yet
            // visited, go back into `conns` so that the guard closes them.
            for (size_t k = i + 1; k < conns.size(); ++k) waiting.push_back(std::move(conns[k]));
            conns = std::move(waiting);
            write_callback_page(c.fd, o.result.ok());
            return std::move(o.result);
        }
        conns = std::move(waiting);

        if (fds[0].revents & POLLIN) {
            for (;;) {
                int fd = ::accept4(lfd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) {
                    // Nothing is left to accept, or the condition is a passing one, so poll gets
                    // another turn. Other errors end the login.
                    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) break;
                    return fail(system_error("", errno));
                }
                // Too many idle connections: the oldest gives way.
                if (conns.size() >= connection_cap) {
                    // New connections are appended and `waiting` keeps their order, so the front
                    // is the oldest. It is closed without an answer.
                    close_fd(conns.front().fd);
                    conns.erase(conns.begin());
                }
                conns.push_back({fd, {}, Clock::now() + options.connection_wait});
            }
        }
    }
}

}  // namespace brs::cloud
