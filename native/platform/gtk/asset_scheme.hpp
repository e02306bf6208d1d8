#pragma once
// The page's own origin: brs://localhost/ serves the embedded assets from memory with the content
// security policy; a path that is not in the table is answered 404.
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace brs::gtk {

inline constexpr const char* app_scheme = "brs";
inline constexpr const char* app_origin = "brs://localhost";
inline constexpr const char* start_url = "brs://localhost/index.html";

// Answers `request` with `status`, the bytes and these headers (plus Content-Type), taking the bytes over.
void finish_request(WebKitURISchemeRequest* request, int status, std::string bytes, std::string_view content_type,
                    std::initializer_list<std::pair<const char*, std::string>> headers);

void serve_asset(WebKitURISchemeRequest* request);

// The path of a brs:// URL on the app's host ("/index.html" for the root); empty when the URL is not ours.
std::string app_path(const char* uri);

}  // namespace brs::gtk
