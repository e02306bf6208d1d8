/*
 * Answers requests for the page's own scheme from the embedded asset table. serve_asset checks the
 * method, has app_path reduce the URL to a table path, and looks it up; every outcome, including
 * 404 and 405, leaves through finish_request, which builds the WebKit response.
 */
#include "platform/gtk/asset_scheme.hpp"

#include <libsoup/soup.h>

#include "app/assets.hpp"
#include "app/context.hpp"
#include "platform/gtk/body_stream.hpp"

namespace brs::gtk {

void finish_request(WebKitURISchemeRequest* request, int status, std::string bytes, std::string_view content_type,
                    std::initializer_list<std::pair<const char*, std::string>> headers) {
    // Taken before the move below, which leaves `bytes` without its content.
    auto size = static_cast<gint64>(bytes.size());
    GInputStream* stream = body_stream_new(std::move(bytes));
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    std::string type(content_type);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    // Content-Type must be in the header set too, or fetch() does not see it.
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(h, "Content-Type", type.c_str());
    for (auto& [name, value] : headers) soup_message_headers_append(h, name, value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, h);  // takes h
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The request and the response hold their own references by now, so only the ones created here
    // are dropped. The header set is not released, as the response owns it.
    g_object_unref(response);
    g_object_unref(stream);
}

// Scheme and host are compared without regard to case, and a URL naming a port is refused (-1
// means none was given). Query and fragment are left out, since only the path is taken. Both an
// empty path and "/" become the start page.
std::string app_path(const char* uri) {
    if (!uri) return {};
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (!parsed) return {};
    std::string path;
    const char* scheme = g_uri_get_scheme(parsed);
    const char* host = g_uri_get_host(parsed);
    if (scheme && host && g_ascii_strcasecmp(scheme, app_scheme) == 0 && g_ascii_strcasecmp(host, "localhost") == 0 &&
        g_uri_get_port(parsed) == -1) {
        path = g_uri_get_path(parsed);
        if (path.empty() || path == "/") path = "/" + std::string(context::start_page);
    }
    g_uri_unref(parsed);
    return path;
}

void serve_asset(WebKitURISchemeRequest* request) {
    const std::string csp(context::csp);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    // A request whose method is unknown (null) is served like a GET.
    if (method && g_strcmp0(method, "GET") != 0 && g_strcmp0(method, "HEAD") != 0) {
        finish_request(request, 405, "", "text/plain", {{"Content-Security-Policy", csp}});
        return;
    }
    std::string path = app_path(webkit_uri_scheme_request_get_uri(request));
    // Paths are percent-encoded on the wire; the table is keyed by the decoded path.
    char* decoded = path.empty() ? nullptr : g_uri_unescape_string(path.c_str(), nullptr);
    // A URL outside the app and a path with a malformed escape both give null here and end in the
    // same 404 as an unknown name.
    std::optional<Asset> asset = decoded ? find_asset(decoded) : std::nullopt;
    g_free(decoded);
    if (!asset) {
        finish_request(request, 404, "", "text/plain", {{"Content-Security-Policy", csp}});
        return;
    }
    // Every answer carries the policy: documents and workers both take theirs from their response.
    finish_request(request, 200, std::move(asset->bytes), asset->content_type,
                   {{"Content-Security-Policy", csp}, {"X-Content-Type-Options", "nosniff"}});
}

}  // namespace brs::gtk
