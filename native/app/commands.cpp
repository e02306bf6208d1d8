// The two commands that belong to the command layer itself.
#include "app/command_table.hpp"
#include "app/context.hpp"
#include "app/host.hpp"
#include "app/states.hpp"
#include "app/text.hpp"

namespace brs {
namespace {

// A prefix test, so a port or path may follow; the scheme must be plain http, and 16 is the length
// of both prefixes.
bool is_mock_origin(const std::string& origin) {
    return origin.size() >= 16 && (origin.starts_with("http://127.0.0.1") || origin.starts_with("http://localhost"));
}

Answer app_info(Call& c) {
    const std::string& origin = c.states.cloud->origin;
    return Answer::success({{"version", context::version},
                            {"api_base", origin},
                            {"mock_server", is_mock_origin(origin)},
                            {"google_login", true}});
}

Answer open_site_page(Call& c) {
    // Indexing a const json needs the key to exist; take_arguments has already refused a call
    // whose `page` is missing or not a string.
    if (c.args["page"].get<std::string>() != "terms")
        return Answer::record(command_error_new("bad_request", "صفحة غير معروفة"));
    const CloudState& cloud = *c.states.cloud;
    // Encoded so that any separators in terms_next stay inside the one `next` value.
    std::string url = cloud.origin + "/brisotane/terms-accept.php?next=" + uri_encode_component(cloud.terms_next);
    auto opened = c.host.open_url(url);
    if (!opened) return Answer::record(command_error_with_message("browser", "تعذّر فتح المتصفح: " + opened.error().message));
    return Answer::success(nullptr);
}

}  // namespace

void add_app_commands(CommandTable& t) {
    // Listing StateKey::Cloud makes the dispatcher check that state before the handler
    // dereferences c.states.cloud.
    t.add({.name = "app_info", .states = {StateKey::Cloud}, .run = Run::Sync, .fails = FailsWith::None,
           .handler = app_info});
    t.add({.name = "open_site_page", .args = {{"page", ArgType::String}}, .states = {StateKey::Cloud},
           .run = Run::Sync, .fails = FailsWith::Record, .handler = open_site_page});
}

}  // namespace brs
