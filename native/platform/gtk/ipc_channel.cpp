#include "platform/gtk/ipc_channel.hpp"

#include <libsoup/soup.h>

#include <charconv>
#include <cstring>
#include <memory>

#include "app/dispatcher.hpp"
#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/body_stream.hpp"
#include "platform/gtk/invoke_key.hpp"
#include "platform/gtk/main_thread.hpp"

namespace brs::gtk {

namespace {

constexpr const char* refused_text = "رُفض الطلب: لم يأتِ من صفحة البرنامج.";

std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

template <typename T>
std::shared_ptr<T> hold(T* obj) {
    g_object_ref(obj);
    return std::shared_ptr<T>(obj, [](T* o) { g_object_unref(o); });
}

// The page says a body's size when it knows it, so its room is made at once.
constexpr const char* size_header = "x-brs-size";
constexpr size_t largest_size_hint = size_t{1} << 30;

size_t size_hint(const char* text) {
    if (!text) return 0;
    size_t n = 0;
    auto [end, ec] = std::from_chars(text, text + std::strlen(text), n);
    return ec == std::errc() && *end == '\0' && n <= largest_size_hint ? n : 0;
}

std::string read_body(WebKitURISchemeRequest* request, size_t expected) {
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (!stream) return {};
    std::string body = read_stream(stream, expected);
    g_object_unref(stream);
    return body;
}

}  // namespace

std::string answer_text(const Answer& a) {
    if (a.bytes) return dump(json{{"ok", false}, {"error", "هذا الأمر يجيب ببيانات ثنائية."}});
    // The dispatcher has written the value already; it is not copied and written again.
    const std::string& value = a.serialized.empty() ? dump(a.value) : a.serialized;
    return (a.ok ? R"({"ok":true,"value":)" : R"({"ok":false,"error":)") + value + "}";
}

json message_json(JSCValue* message) {
    char* text = jsc_value_to_json(message, 0);
    if (!text) return nullptr;
    json j = json::parse(text, nullptr, false);
    g_free(text);
    return j.is_discarded() ? json(nullptr) : j;
}

void reply_json(WebKitScriptMessageReply* reply, JSCContext* context, const json& value) {
    reply_text(reply, context, dump(value));
}

void reply_text(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& text) {
    JSCValue* v = jsc_value_new_from_json(context, text.c_str());
    if (!v) v = jsc_value_new_null(context);
    webkit_script_message_reply_return_value(reply, v);
    g_object_unref(v);
}

IpcChannel::IpcChannel(std::string key, std::string origin, const CommandTable& table, States& states, Host& host)
    : m_key(std::move(key)), m_origin(std::move(origin)), m_table(table), m_states(states), m_host(host) {}

void IpcChannel::attach(WebKitWebView* view, WebKitUserContentManager* manager) {
    m_view = view;
    g_signal_connect(manager, "script-message-with-reply-received::ipc", G_CALLBACK(on_message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "ipc", nullptr);
}

bool IpcChannel::trusted(WebKitWebView* view) const {
    if (!view || view != m_view) return false;
    const char* uri = webkit_web_view_get_uri(view);
    return uri && g_str_has_prefix(uri, (m_origin + "/").c_str());
}

gboolean IpcChannel::on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                gpointer self_ptr) {
    auto* self = static_cast<IpcChannel*>(self_ptr);
    auto context = hold(jsc_value_get_context(message));
    json m = message_json(message);
    if (!m.is_object() || !m.contains("key") || !m["key"].is_string() || !m.contains("cmd") ||
        !m["cmd"].is_string() || !key_matches(self->m_key, m["key"].get<std::string>()) ||
        !self->trusted(self->m_view)) {
        reply_json(reply, context.get(), json{{"ok", false}, {"error", refused_text}});
        return TRUE;
    }
    Invoke invoke;
    invoke.name = m["cmd"].get<std::string>();
    if (m.contains("args")) invoke.args = std::move(m["args"]);
    auto held_reply = std::shared_ptr<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply),
                                                                webkit_script_message_reply_unref);
    dispatch(self->m_table, self->m_states, self->m_host, std::move(invoke),
             [held_reply, context](Answer a) {
                 // Task answers arrive on runtime threads; WebKit is touched on the main thread only.
                 post_main([held_reply, context, a = std::move(a)] {
                     reply_text(held_reply.get(), context.get(), answer_text(a));
                 });
             });
    return TRUE;
}

void IpcChannel::serve_scheme(WebKitURISchemeRequest* request) {
    std::string allow = m_origin;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    SoupMessageHeaders* in = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin = in ? soup_message_headers_get_one(in, "Origin") : nullptr;

    if (g_strcmp0(method, "OPTIONS") == 0) {
        finish_request(request, 204, "", "text/plain",
                       {{"Access-Control-Allow-Origin", allow},
                        {"Access-Control-Allow-Methods", "POST"},
                        {"Access-Control-Allow-Headers", "*"},
                        {"Access-Control-Max-Age", "600"}});
        return;
    }
    auto refuse = [&](int status, const char* text) {
        finish_request(request, status, dump(json(text)), "application/json",
                       {{"Access-Control-Allow-Origin", allow}});
    };
    if (g_strcmp0(method, "POST") != 0) return refuse(405, refused_text);
    const char* key = in ? soup_message_headers_get_one(in, "x-brs-key") : nullptr;
    if (!key || !key_matches(m_key, key) || !trusted(webkit_uri_scheme_request_get_web_view(request)) ||
        (origin && m_origin != origin))
        return refuse(403, refused_text);

    // ipc://localhost/<command>
    const char* path = webkit_uri_scheme_request_get_path(request);
    char* decoded = path ? g_uri_unescape_string(path, nullptr) : nullptr;
    std::string name = decoded ? decoded : "";
    g_free(decoded);
    if (!name.empty() && name[0] == '/') name.erase(0, 1);

    Invoke invoke;
    invoke.name = name;
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, in);
    const char *hname, *hvalue;
    while (soup_message_headers_iter_next(&it, &hname, &hvalue)) {
        std::string lower(hname);
        for (char& c : lower) c = g_ascii_tolower(c);
        if (lower == "x-brs-key" || lower == size_header) continue;
        invoke.headers[lower] = hvalue;
    }
    std::string body = read_body(request, size_hint(soup_message_headers_get_one(in, size_header)));
    const CommandSpec* spec = m_table.find(invoke.name);
    if (spec && spec->raw_body) {
        invoke.body = std::move(body);
    } else if (spec && !body.empty()) {
        json args = json::parse(body, nullptr, false);
        if (args.is_discarded()) return refuse(400, "الطلب ليس نص JSON صالحاً.");
        invoke.args = std::move(args);
    }

    auto held = hold(request);
    dispatch(m_table, m_states, m_host, std::move(invoke), [held, allow](Answer a) {
        post_main([held, allow, a = std::move(a)]() mutable {
            std::initializer_list<std::pair<const char*, std::string>> cors{{"Access-Control-Allow-Origin", allow}};
            std::string text = a.bytes ? "" : a.serialized.empty() ? dump(a.value) : std::move(a.serialized);
            if (!a.ok)
                finish_request(held.get(), 400, std::move(text), "application/json", cors);
            else if (a.bytes)
                finish_request(held.get(), 200, std::move(*a.bytes), "application/octet-stream", cors);
            else
                finish_request(held.get(), 200, std::move(text), "application/json", cors);
        });
    });
}

}  // namespace brs::gtk
