#pragma once
// The one HTTPS client of the program (service calls and the update download), on libcurl.
// Blocking: call it from a task thread, never from the main thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/result.hpp"

namespace brs {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    long status = 0;
    HttpHeaders headers;                     // of the final answer, names lower-cased, in arrival order
    std::string body;                        // empty when the request streamed it to on_body
    std::string url;                         // the final URL after redirects
    std::optional<uint64_t> content_length;  // as the server announced it

    // The first header of that lower-case name.
    const std::string* header(std::string_view name) const;
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    HttpHeaders headers;  // added to (or replacing) the client's defaults: Accept "*/*", User-Agent
    std::string body;     // sent when non-empty, or always for POST/PUT/PATCH
    bool follow_redirects = true;  // false: a 3xx answer is the answer

    // Streaming answers (downloads): on_head sees status and headers before the first body byte
    // (the body member stays empty), on_body every chunk. Either returning false stops the transfer
    // with HttpErrorKind::Aborted.
    std::function<bool(const HttpResponse& head)> on_head;
    std::function<bool(std::string_view chunk)> on_body;
    // Checked while the transfer runs (at least once a second); true stops it with HttpErrorKind::Cancelled.
    const std::atomic<bool>* cancel = nullptr;
    // Long downloads: no whole-request time limit, but a transfer slower than this many bytes per
    // second for a minute is given up.
    std::optional<long> low_speed_limit;
    // Sent on a connection of its own: curl sends a request again, unasked, when a kept-alive connection
    // dies before the answer, and a request that changes state must reach the server at most once.
    bool no_replay = false;
};

enum class HttpErrorKind { Connect, Timeout, Tls, Cancelled, Aborted, Other };

// No answer, or an answer whose body could not be read to its end.
struct HttpError {
    HttpErrorKind kind = HttpErrorKind::Other;
    std::string text;  // curl's description, for logs and "...: " messages; never holds request data
};

struct HttpOptions {
    std::string user_agent;
    std::chrono::seconds connect_timeout{15};
    std::chrono::seconds request_timeout{330};
    std::chrono::seconds keepalive_idle{15};
    std::chrono::seconds keepalive_interval{15};
    int keepalive_probes = 3;
    std::chrono::seconds idle_close{90};
    long max_redirects = 10;
    std::string ca_file;  // empty: the system's certificate store
};

// The options of the shipped program: the User-Agent carries the program version.
HttpOptions default_http_options();

class HttpClient {
public:
    static Result<std::shared_ptr<HttpClient>, std::string> create(HttpOptions options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    Result<HttpResponse, HttpError> send(const HttpRequest& request);
    const HttpOptions& options() const { return m_options; }

private:
    explicit HttpClient(HttpOptions options) : m_options(std::move(options)) {}
    void* acquire();
    void release(void* handle);

    HttpOptions m_options;
    std::mutex m_mutex;
    std::vector<void*> m_idle;  // easy handles keep their connections for reuse
};

}  // namespace brs
