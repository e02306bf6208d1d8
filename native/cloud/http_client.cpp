/*
 * Sends HTTP requests through a pool of reusable curl handles. send() borrows a handle, sets every
 * option afresh, performs the transfer on the calling thread and puts the handle back. Meanwhile
 * curl calls the on_ functions, which share one Transfer on send()'s stack: headers are collected
 * first, then the head is shown to the request's on_head, then the body goes to on_body or into
 * the response. The pool's mutex covers only the borrowing and the return, so several sends can
 * run at once.
 */
#include "cloud/http_client.hpp"

#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>

#include "app/context.hpp"

namespace brs {
namespace {

// The state of one send(), reached by the callbacks through their user pointer. It borrows the
// request and options, so it is valid only while send() runs. aborted records that a reader
// stopped the transfer, which curl's own code cannot tell from other write errors.
struct Transfer {
    const HttpRequest* request;
    const HttpOptions* options;
    HttpResponse response;
    CURL* curl = nullptr;
    bool head_sent = false;
    bool aborted = false;
};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

// Copies what curl knows about the answer: after redirects the status and address are those of the
// last one. curl reports a length of -1 when the server sent none, and content_length is then left
// alone.
void fill_head(Transfer& t) {
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = status;
    char* url = nullptr;
    if (curl_easy_getinfo(t.curl, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) t.response.url = url;
    curl_off_t length = -1;
    if (curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
        t.response.content_length = static_cast<uint64_t>(length);
}

// curl passes one header line per call, line end included. The split is at the first colon, so
// later colons stay in the value: "ETag: a:b" is stored as "etag" and "a:b". Repeated headers are
// kept in order, and the blank closing line has no colon and is skipped.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        t.response.headers.clear();  // a new answer after a redirect or a 100 Continue
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        t.response.headers.emplace_back(lower(std::string(line.substr(0, colon))), trim(line.substr(colon + 1)));
    }
    // Any other count would make curl fail the transfer.
    return size * count;
}

size_t on_write(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    size_t n = size * count;
    // The first body bytes mean the headers are complete, so on_head can judge status and headers
    // before any of the body is delivered.
    if (!t.head_sent) {
        t.head_sent = true;
        fill_head(t);
        if (t.request->on_head && !t.request->on_head(t.response)) {
            t.aborted = true;
            return CURL_WRITEFUNC_ERROR;
        }
    }
    // With a reader set, the bytes go to it alone and response.body stays empty.
    if (t.request->on_body) {
        if (!t.request->on_body(std::string_view(data, n))) {
            t.aborted = true;
            return CURL_WRITEFUNC_ERROR;
        }
    } else {
        t.response.body.append(data, n);
    }
    return n;
}

// curl calls this repeatedly during a transfer, also while no data moves, and a non-zero return
// ends it with CURLE_ABORTED_BY_CALLBACK. Without a cancel flag the request cannot be cancelled.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    return t.request->cancel && t.request->cancel->load() ? 1 : 0;
}

// curl of this Debian release sets idle and interval but not the probe count.
int on_socket(void* user, curl_socket_t fd, curlsocktype purpose) {
    auto& t = *static_cast<Transfer*>(user);
    if (purpose == CURLSOCKTYPE_IPCXN) {
        int probes = t.options->keepalive_probes;
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    }
    // Returned even if setsockopt failed: the probe count is a refinement and must not cost the
    // connection.
    return CURL_SOCKOPT_OK;
}

HttpErrorKind kind_of(CURLcode rc) {
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT: return HttpErrorKind::Connect;
        // Covers the connect limit, the limit on the whole request and the low-speed rule, so a
        // slow connect is reported as Timeout and not as Connect.
        case CURLE_OPERATION_TIMEDOUT: return HttpErrorKind::Timeout;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER: return HttpErrorKind::Tls;
        default: return HttpErrorKind::Other;
    }
}

// Owns the header list. curl keeps only the pointer given to CURLOPT_HTTPHEADER, so the list has
// to live until the transfer is over; the text of each line is copied by curl_slist_append.
struct SList {
    curl_slist* list = nullptr;
    ~SList() { curl_slist_free_all(list); }
    void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

// Only the stored names are lowered, so the name asked for must already be lower case.
bool has_header(const HttpHeaders& headers, std::string_view name) {
    for (auto& [n, v] : headers)
        if (lower(n) == name) return true;
    return false;
}

}  // namespace

// Compares exactly against names stored in lower case, so ask for "content-type" and not
// "Content-Type". The first of several equal headers wins; nullptr means none. The pointer is into
// this response.
const std::string* HttpResponse::header(std::string_view name) const {
    for (auto& [n, v] : headers)
        if (n == name) return &v;
    return nullptr;
}

HttpOptions default_http_options() {
    HttpOptions o;
    o.user_agent = "Brisotane-Desktop/" + std::string(context::version);
    return o;
}

Result<std::shared_ptr<HttpClient>, std::string> HttpClient::create(HttpOptions options) {
    // A static local, so curl's global setup runs once even if several threads get here together.
    // A failed setup is remembered and fails each later create() too.
    static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (global != CURLE_OK) return fail(std::string(curl_easy_strerror(global)));
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (!info || !(info->features & CURL_VERSION_SSL)) return fail(std::string("libcurl without TLS"));
    auto client = std::shared_ptr<HttpClient>(new HttpClient(std::move(options)));
    // Shows early that handles can be made, and leaves the first one ready in the pool.
    void* probe = client->acquire();
    if (!probe) return fail(std::string("curl_easy_init failed"));
    client->release(probe);
    return client;
}

HttpClient::~HttpClient() {
    for (void* h : m_idle) curl_easy_cleanup(static_cast<CURL*>(h));
}

// Takes the handle returned last, since each handle has its own connections and the latest is the
// likeliest to have a live one. An empty pool makes a new handle outside the lock; curl_easy_init
// may return null.
void* HttpClient::acquire() {
    {
        std::lock_guard g(m_mutex);
        if (!m_idle.empty()) {
            void* h = m_idle.back();
            m_idle.pop_back();
            return h;
        }
    }
    return curl_easy_init();
}

// Nothing trims the pool: it grows to the largest number of sends that ran at once, and its
// handles are freed by the destructor.
void HttpClient::release(void* handle) {
    std::lock_guard g(m_mutex);
    m_idle.push_back(handle);
}

// An HTTP error status is still a success here: a 404 comes back as a response. HttpError stands
// for a transfer that failed, was cancelled or was stopped by its reader.
Result<HttpResponse, HttpError> HttpClient::send(const HttpRequest& request) {
    CURL* curl = static_cast<CURL*>(acquire());
    if (!curl) return fail(HttpError{HttpErrorKind::Other, "curl_easy_init failed"});
    // Reset keeps the handle's live connections, so the next request to the same host reuses them.
    curl_easy_reset(curl);

    Transfer t{&request, &m_options, {}, curl};
    char errbuf[CURL_ERROR_SIZE] = {0};
    const HttpOptions& o = m_options;

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps a redirect from leading to another kind of address, such as a local file.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, o.max_redirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(o.connect_timeout.count()));
    if (request.low_speed_limit) {
        // Zero means no limit on the total time, so a long download may run on as long as it keeps
        // moving. It fails once it stays below low_speed_limit bytes per second for 60 seconds.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 0L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, *request.low_speed_limit);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    } else {
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(o.request_timeout.count()));
    }
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPIDLE, static_cast<long>(o.keepalive_idle.count()));
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPINTVL, static_cast<long>(o.keepalive_interval.count()));
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, on_socket);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &t);
    curl_easy_setopt(curl, CURLOPT_MAXAGE_CONN, static_cast<long>(o.idle_close.count()));
    // A new connection is never retried by curl; it is left open for the calls that may reuse one.
    if (request.no_replay) curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 asks that the certificate match the host name; VERIFYPEER checks only the chain
    // of issuers.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!o.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, o.ca_file.c_str());
    // Keeps curl from using signals for timeouts, which is unsafe when several threads run
    // transfers.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    // curl calls the progress function only with this switched off, so cancelling depends on it.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // Answers arrive as sent; the callers read their own encodings.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, nullptr);

    SList headers;
    // The defaults are added only where the caller gave no such header, so a request never carries
    // both.
    if (!has_header(request.headers, "accept")) headers.add("Accept: */*");
    if (!has_header(request.headers, "user-agent")) headers.add("User-Agent: " + o.user_agent);
    headers.add("Expect:");  // no 100-continue round trip for large bodies
    for (auto& [name, value] : request.headers) headers.add(name + ": " + value);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);

    // These three methods count as having a body even when it is empty, so an empty POST is still
    // sent as a POST with length 0.
    bool has_body = !request.body.empty() || request.method == "POST" || request.method == "PUT" ||
                    request.method == "PATCH";
    if (has_body) {
        // curl does not copy this data, so request.body must stay unchanged until the transfer
        // ends. The explicit size lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // A POST redirected by 301/302/303 follows as the answer says, like browsers do.
    }
    // POSTFIELDS has already turned the request into a POST, so a GET with a body needs its name
    // put back. NOBODY, unlike a mere method name, also tells curl to expect no body after HEAD.
    if (request.method == "HEAD") curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    else if (request.method != "GET" && request.method != "POST")
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    else if (request.method == "GET" && has_body)
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "GET");

    CURLcode rc = curl_easy_perform(curl);
    // An answer without a body, such as a 204 or one to HEAD, may never reach on_write, so the
    // head is filled in and shown to on_head here.
    if (rc == CURLE_OK && !t.head_sent) {
        fill_head(t);
        if (request.on_head && !request.on_head(t.response)) t.aborted = true;
    }
    // The handle goes back to the pool with its connection; its options are reset at the next use.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    // Done before the outcome is examined, so each return below leaves the handle in the pool.
    // errbuf is on this stack, which is why the handle was detached from it first.
    release(curl);

    // Has to come before the check of rc: a stop in on_write also sets a curl error that would be
    // reported as Other, and a stop in the late on_head call leaves rc at CURLE_OK.
    if (t.aborted) return fail(HttpError{HttpErrorKind::Aborted, "transfer stopped by the reader"});
    if (rc == CURLE_ABORTED_BY_CALLBACK) return fail(HttpError{HttpErrorKind::Cancelled, "cancelled"});
    if (rc != CURLE_OK) {
        // curl does not fill the buffer for every error; the general text for the code takes its
        // place.
        std::string text = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc));
        return fail(HttpError{kind_of(rc), std::move(text)});
    }
    return std::move(t.response);
}

}  // namespace brs
