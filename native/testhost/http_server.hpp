#pragma once
// A small HTTP/1.1 server on loopback for the test host: one thread per connection, keep-alive,
// Content-Length bodies only. Never part of the shipped program.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace brs::testhost {

struct HttpRequest {
    std::string method;
    std::string path;   // without the query, still percent-encoded
    std::string query;  // after "?", empty when none
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
};

struct HttpAnswer {
    int status = 200;
    std::string content_type = "text/plain; charset=utf-8";
    std::map<std::string, std::string> headers;
    std::string body;
};

using HttpHandler = std::function<HttpAnswer(const HttpRequest&)>;

class HttpServer {
public:
    // Binds 127.0.0.1 on `port` (0: a free port chosen by the system).
    explicit HttpServer(HttpHandler handler, uint16_t port = 0);
    ~HttpServer();
    uint16_t port() const { return m_port; }
    // Accepts connections until the process ends.
    void serve();

private:
    void connection(int fd);

    HttpHandler m_handler;
    int m_listen = -1;
    uint16_t m_port = 0;
};

// The query member `name`, percent-decoded; empty when absent.
std::string query_value(const std::string& query, const std::string& name);

}  // namespace brs::testhost
