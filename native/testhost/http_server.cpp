/*
 * Serves HTTP over loopback sockets with blocking calls. The constructor binds and listens, serve
 * accepts, and each accepted socket gets its own thread running connection. That loop reads a head
 * and a body into one buffer, calls the handler, writes the answer and goes round again while the
 * connection is kept alive. The handler is shared by the threads, so it must cope with being
 * called from several at once.
 */
#include "testhost/http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "app/text.hpp"

namespace brs::testhost {
namespace {

// Compared before each further read, so the buffer can pass this limit by up to one chunk.
constexpr size_t max_head = 64 * 1024;
// 1 GiB, compared with the declared length before the rest of the body is read.
constexpr size_t max_body = size_t(1) << 30;

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        case 501: return "Not Implemented";
        default: return "Status";
    }
}

// send may take only part of the bytes, so the loop drops what was sent and continues.
// MSG_NOSIGNAL turns a closed peer into an error return; otherwise SIGPIPE would end the process.
bool send_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The length comes from the body itself, because on a kept-alive connection it is what tells the
// client where this answer ends.
bool send_answer(int fd, const HttpAnswer& a, bool keep_alive) {
    std::string head = "HTTP/1.1 " + std::to_string(a.status) + " " + reason(a.status) + "\r\n";
    head += "Content-Type: " + a.content_type + "\r\n";
    head += "Content-Length: " + std::to_string(a.body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\n";
    head += keep_alive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    for (auto& [n, v] : a.headers) head += n + ": " + v + "\r\n";
    head += "\r\n";
    return send_all(fd, head) && send_all(fd, a.body);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// Splits at '&' and returns the first match. For "a=1&after=7" and "after", the first part is
// "a=1", pos becomes 4, and the part "after=7" gives "7". Names are compared without decoding; a
// value that cannot be decoded comes back empty, like an absent one.
std::string query_value(const std::string& query, const std::string& name) {
    size_t pos = 0;
    while (pos <= query.size()) {
        size_t amp = query.find('&', pos);
        std::string part = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        size_t eq = part.find('=');
        if (part.substr(0, eq) == name) return eq == std::string::npos ? "" : uri_decode(part.substr(eq + 1)).value_or("");
        if (amp == std::string::npos) break;
        pos = amp + 1;
    }
    return "";
}

HttpServer::HttpServer(HttpHandler handler, uint16_t port) : m_handler(std::move(handler)) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    // Lets a restarted host bind its port again while old connections are still in TIME_WAIT.
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 128) != 0)
        throw std::runtime_error(std::string("bind: ") + std::strerror(errno));
    // With port 0 the system picks the number during bind, so the real one has to be read back.
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
}

HttpServer::~HttpServer() {
    if (m_listen >= 0) ::close(m_listen);
}

void HttpServer::serve() {
    for (;;) {
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE) continue;
            return;
        }
        // Head and body are sent separately; without this a small body could wait until the peer
        // acknowledges the head.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // The detached thread uses this object and is never joined, so the server must outlive its
        // connections.
        std::thread([this, fd] { connection(fd); }).detach();
    }
}

void HttpServer::connection(int fd) {
    // A single recv that gets nothing for 120 seconds fails, which makes fill return false and
    // ends the connection and its thread.
    timeval idle{120, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &idle, sizeof idle);
    // Lives across requests: bytes read beyond one request are the start of the next.
    std::string buf;
    char chunk[64 * 1024];
    auto fill = [&]() {
        ssize_t n;
        do n = ::recv(fd, chunk, sizeof chunk, 0);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        buf.append(chunk, static_cast<size_t>(n));
        return true;
    };

    for (;;) {
        size_t end;
        while ((end = buf.find("\r\n\r\n")) == std::string::npos) {
            if (buf.size() > max_head || !fill()) return (void)::close(fd);
        }
        HttpRequest req;
        std::string_view head(buf.data(), end);
        size_t line_end = head.find("\r\n");
        std::string_view first = head.substr(0, line_end);
        size_t s1 = first.find(' '), s2 = first.rfind(' ');
        // The request line needs two separate spaces. In "GET /events?after=7 HTTP/1.1" they are
        // at 3 and 19, which leaves a 15-character target, split into path "/events" and query
        // "after=7".
        if (s1 == std::string_view::npos || s2 == s1) return (void)::close(fd);
        req.method = std::string(first.substr(0, s1));
        std::string target(first.substr(s1 + 1, s2 - s1 - 1));
        bool http10 = first.substr(s2 + 1) == "HTTP/1.0";
        size_t q = target.find('?');
        req.path = target.substr(0, q);
        if (q != std::string::npos) req.query = target.substr(q + 1);
        size_t pos = line_end == std::string_view::npos ? head.size() : line_end + 2;
        while (pos < head.size()) {
            size_t e = head.find("\r\n", pos);
            if (e == std::string_view::npos) e = head.size();
            std::string_view line = head.substr(pos, e - pos);
            // A line without a colon is skipped, and a repeated name keeps its last value.
            if (size_t colon = line.find(':'); colon != std::string_view::npos)
                req.headers[lower(std::string(line.substr(0, colon)))] = trim(line.substr(colon + 1));
            pos = e + 2;
        }
        // head, first and line are views into buf, so everything needed from them must have been
        // copied before this erase. The 4 covers the blank line's "\r\n\r\n".
        buf.erase(0, end + 4);

        // HTTP/1.1 stays open unless the client says close; HTTP/1.0 gets one answer and is
        // closed.
        bool keep_alive = !http10 && lower(req.headers["connection"]) != "close";
        // The body's end is not known here, so the next request could not be found in the stream
        // and the connection must close.
        if (req.headers.count("transfer-encoding")) {
            send_answer(fd, {501, "text/plain", {}, "chunked bodies are not supported"}, false);
            return (void)::close(fd);
        }
        size_t length = 0;
        if (auto it = req.headers.find("content-length"); it != req.headers.end()) {
            // stoull throws when the text does not start as a number or the value is too large;
            // the connection then closes without an answer.
            try {
                length = std::stoull(it->second);
            } catch (...) {
                return (void)::close(fd);
            }
        }
        if (length > max_body) {
            send_answer(fd, {413, "text/plain", {}, "body too large"}, false);
            return (void)::close(fd);
        }
        req.body.reserve(length);
        while (buf.size() < length) {
            if (!fill()) return (void)::close(fd);
        }
        req.body.assign(buf, 0, length);
        buf.erase(0, length);

        // Runs on this connection's thread, so a handler that waits holds up only its own client.
        HttpAnswer answer = m_handler(req);
        if (!send_answer(fd, answer, keep_alive) || !keep_alive) return (void)::close(fd);
    }
}

}  // namespace brs::testhost
