/*
 * Lets one process per instance folder run and passes later starts on to it. claim_instance
 * prepares the folder and tries a non-blocking lock: the winner binds a Unix socket and gets an
 * InstanceListener, while a loser goes through hand_over, which sends one length-prefixed JSON
 * message and waits for the byte 'k'. The listener's thread reads and decodes each message,
 * acknowledges it and then calls the callback. The lock decides who owns the socket file, so it is
 * taken before that file is touched and released after it is removed.
 */
#include "platform/gtk/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <nlohmann/json.hpp>

namespace brs::gtk {

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// Largest JSON body the listener accepts, 1048576 bytes, not counting the 4 length bytes.
constexpr uint32_t max_message = 1 << 20;
constexpr auto connect_patience = std::chrono::seconds(10);
// Limit for one wait on a socket, not for a whole message: each chunk that arrives or leaves
// starts it afresh.
constexpr int io_timeout_ms = 5000;

std::string errno_text() { return std::strerror(errno); }

// Closes its descriptor on scope exit, so the early error returns below need no cleanup; -1 means
// it holds none. Declaring the move constructor rules out copies, which would close the same
// number twice.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // Gives up ownership: the caller must close the returned descriptor.
    int release() {
        int f = fd;
        fd = -1;
        return f;
    }
};

// The folder must be ours alone: created 0700, not a link, owned by this user.
bool ensure_private_folder(const fs::path& folder, std::string& err) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        err = "mkdir " + folder.string() + ": " + errno_text();
        return false;
    }
    // lstat, unlike stat, does not follow a link, so a link to a folder fails the S_ISDIR test
    // below.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        err = "stat " + folder.string() + ": " + errno_text();
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        err = folder.string() + " is not a folder of this user";
        return false;
    }
    // An existing folder may have wider rights: 0755 & 077 is 055, so it is narrowed to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        err = "chmod " + folder.string() + ": " + errno_text();
        return false;
    }
    return true;
}

// Asks the kernel who is at the other end, so nothing depends on what the peer says. Both sides
// use it: the listener before reading, the second start before sending its arguments.
bool peer_is_same_user(int fd) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

// False on timeout, on a poll error, or when only a hang-up is reported without the wanted event.
// A signal restarts the wait with the full timeout.
bool wait_fd(int fd, short events) {
    pollfd p{fd, events, 0};
    int rc;
    do rc = ::poll(&p, 1, io_timeout_ms);
    while (rc < 0 && errno == EINTR);
    return rc > 0 && (p.revents & events);
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        if (!wait_fd(fd, POLLOUT)) return false;
        // Without MSG_NOSIGNAL, a peer that has closed its end would end this process with
        // SIGPIPE. send may take only part of the data, so the rest goes round the loop again.
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool read_exact(int fd, char* buf, size_t size) {
    size_t got = 0;
    while (got < size) {
        if (!wait_fd(fd, POLLIN)) return false;
        ssize_t n = ::recv(fd, buf + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means that the peer closed before all `size` bytes came, which counts as failure
        // like an error.
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool fill_address(const fs::path& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string& s = path.native();
    // The path and its closing NUL must both fit: with Linux's 108-byte sun_path, 107 characters
    // pass and 108 are refused. The copy below includes the NUL.
    if (s.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return true;
}

// Yields HandedOver or InstanceError, never a listener; the wide type lets claim_instance return
// it unchanged.
std::variant<std::unique_ptr<InstanceListener>, HandedOver, InstanceError> hand_over(
    const fs::path& socket_path, const std::vector<std::string>& args) {
    sockaddr_un addr{};
    if (!fill_address(socket_path, addr)) return InstanceError{"socket path too long: " + socket_path.string()};
    std::error_code ec;
    // With the error code, an unreadable working folder gives an empty path instead of an
    // exception.
    HandOver h{args, fs::current_path(ec)};
    std::string message = encode_handover(h);

    // The running copy binds its socket right after taking the lock; give it a moment while it starts.
    auto deadline = std::chrono::steady_clock::now() + connect_patience;
    for (;;) {
        // Each attempt gets a new socket, closed at the end of the round. Only a failed connect is
        // retried; once connected, any failure is final, so the message is not sent twice.
        Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (fd.fd < 0) return InstanceError{"socket: " + errno_text()};
        if (::connect(fd.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            if (!peer_is_same_user(fd.fd)) return InstanceError{"the running copy belongs to another user"};
            if (!write_all(fd.fd, message)) return InstanceError{"hand-over failed: " + errno_text()};
            char ack = 0;
            if (!read_exact(fd.fd, &ack, 1) || ack != 'k') return InstanceError{"the running copy did not answer"};
            return HandedOver{};
        }
        if (std::chrono::steady_clock::now() > deadline)
            return InstanceError{"cannot reach the running copy: " + errno_text()};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

std::string encode_handover(const HandOver& h) {
    json j{{"args", h.args}, {"cwd", h.cwd.string()}};
    // Arguments that are not valid text are replaced lossily rather than refused.
    std::string body = j.dump(-1, ' ', false, json::error_handler_t::replace);
    uint32_t n = static_cast<uint32_t>(body.size());
    std::string out(4, '\0');
    // Lowest byte first, whatever the machine's order: 300 is 0x12c and goes out as 2c 01 00 00.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((n >> (8 * i)) & 0xff);
    return out + body;
}

// Takes the body without its length bytes. Parsing runs without exceptions; bad JSON gives a
// discarded value, which is not an object. On false, `out` may already hold some of the arguments.
bool decode_handover(std::string_view payload, HandOver& out) {
    json j = json::parse(payload, nullptr, false);
    if (!j.is_object() || !j.contains("args") || !j["args"].is_array() || !j.contains("cwd") || !j["cwd"].is_string())
        return false;
    out.args.clear();
    for (auto& a : j["args"]) {
        if (!a.is_string()) return false;
        out.args.push_back(a.get<std::string>());
    }
    out.cwd = j["cwd"].get<std::string>();
    return true;
}

std::variant<std::unique_ptr<InstanceListener>, HandedOver, InstanceError> claim_instance(
    const fs::path& folder, const std::vector<std::string>& args) {
    std::string err;
    // $XDG_RUNTIME_DIR normally exists (0700, the user's); its fallback under the temp folder may not.
    if (::mkdir(folder.parent_path().c_str(), 0700) != 0 && errno != EEXIST)
        return InstanceError{"mkdir " + folder.parent_path().string() + ": " + errno_text()};
    if (!ensure_private_folder(folder, err)) return InstanceError{err};
    fs::path lock_path = folder / "instance.lock";
    fs::path socket_path = folder / "instance.sock";

    // The lock lasts as long as this descriptor stays open, and O_CLOEXEC keeps programs started
    // later from inheriting it. The file itself stays in place, so every start locks the same one.
    Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.fd < 0) return InstanceError{"open " + lock_path.string() + ": " + errno_text()};
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means another copy holds the lock; other errors say nothing about a running
        // copy and are reported.
        if (errno != EWOULDBLOCK) return InstanceError{"lock " + lock_path.string() + ": " + errno_text()};
        return hand_over(socket_path, args);
    }

    // We hold the lock, so any socket file left here belongs to a copy that has ended.
    ::unlink(socket_path.c_str());
    sockaddr_un addr{};
    if (!fill_address(socket_path, addr)) return InstanceError{"socket path too long: " + socket_path.string()};
    Fd listen_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (listen_fd.fd < 0) return InstanceError{"socket: " + errno_text()};
    // bind creates the socket file with rights cut by the umask, so 077 leaves it to this user
    // from the start. The umask is process-wide, hence restored at once.
    mode_t old_mask = ::umask(077);
    int rc = ::bind(listen_fd.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::umask(old_mask);
    if (rc != 0) return InstanceError{"bind " + socket_path.string() + ": " + errno_text()};
    if (::listen(listen_fd.fd, 8) != 0) return InstanceError{"listen: " + errno_text()};
    // From here the listener owns both descriptors. An earlier return closes them, which also
    // frees the lock.
    return std::make_unique<InstanceListener>(lock.release(), listen_fd.release(), socket_path);
}

InstanceListener::InstanceListener(int lock_fd, int listen_fd, fs::path socket_path)
    : m_lock_fd(lock_fd), m_listen_fd(listen_fd), m_socket_path(std::move(socket_path)) {}

// shutdown wakes a thread waiting in poll, and the join ends all use of the descriptors before
// they are closed. The lock goes last: freed earlier, a new copy could bind its socket and have
// this unlink remove it.
InstanceListener::~InstanceListener() {
    if (m_thread.joinable()) {
        m_thread.request_stop();
        ::shutdown(m_listen_fd, SHUT_RDWR);
        m_thread.join();
    }
    ::unlink(m_socket_path.c_str());
    ::close(m_listen_fd);
    ::close(m_lock_fd);
}

void InstanceListener::start(std::function<void(HandOver)> on_handover) {
    // Set before the thread starts, since serve reads it without a lock.
    m_on_handover = std::move(on_handover);
    m_thread = std::jthread([this](std::stop_token st) { serve(st); });
}

void InstanceListener::serve(std::stop_token st) {
    while (!st.stop_requested()) {
        pollfd p{m_listen_fd, POLLIN, 0};
        // Wakes at least every 250 ms to look at the stop request; a timeout or an interrupted
        // poll just goes round again.
        int rc = ::poll(&p, 1, 250);
        if (rc <= 0) continue;
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return;
        Fd client(::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC));
        if (client.fd < 0) continue;
        if (!peer_is_same_user(client.fd)) continue;
        char len_bytes[4];
        if (!read_exact(client.fd, len_bytes, 4)) continue;
        uint32_t n = 0;
        // Undoes encode_handover from the highest byte down: for 2c 01 00 00, n becomes 0, 0, 1,
        // then 1 * 256 + 44 = 300.
        for (int i = 3; i >= 0; --i) n = n * 256 + static_cast<uint8_t>(len_bytes[i]);
        // Checked before the body is allocated, so a bad length cannot claim up to 4 GiB.
        if (n > max_message) continue;
        std::string body(n, '\0');
        if (!read_exact(client.fd, body.data(), n)) continue;
        HandOver h;
        if (!decode_handover(body, h)) continue;
        // Sent once the message is decoded and before the callback runs, so the other start can
        // end without waiting for the work; 'k' means received, not done.
        write_all(client.fd, "k");
        m_on_handover(std::move(h));
    }
}

}  // namespace brs::gtk
