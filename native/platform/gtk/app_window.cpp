/*
 * Builds the GTK window around a WebKit view and mediates between the page and the system. The
 * constructor wires scripts, signals and widgets; show() then starts the load and restores the
 * saved geometry. Page requests enter through on_shell_message, which checks them before
 * handle_shell acts, while emit carries events the other way. Closing either asks the page first
 * (request_close) or does not (destroy), and both routes end in on_destroy, which quits the GTK
 * main loop. The three flags keep these routes from asking the page twice, using a destroyed
 * window or saving its state after it is hidden.
 */
#include "platform/gtk/app_window.hpp"

#include <algorithm>

#include "app/context.hpp"
#include "app/assets.hpp"
#include "platform/desktop.hpp"
#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/dialogs.hpp"
#include "platform/gtk/invoke_key.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/page_scripts.hpp"

namespace brs::gtk {

namespace {

constexpr double min_zoom = 0.25, max_zoom = 5.0;

// Invalid UTF-8 is replaced with U+FFFD, because the JSON library's default is to throw, which
// would make emit() fail over one bad byte in a payload.
std::string dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Shell answers share one envelope: "ok" true with a "value" (null when there is nothing to
// return), or "ok" false with an "error" text for the page.
json ok(json v = nullptr) { return json{{"ok", true}, {"value", std::move(v)}}; }
json refused(std::string text) { return json{{"ok", false}, {"error", std::move(text)}}; }

bool has_prefix(const char* s, const char* p) { return s && g_str_has_prefix(s, p); }

// The icon of the page, as the window's icon.
void set_icon(GtkWindow* window) {
    auto icon = find_asset("/favicon.png");
    if (!icon) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(icon->bytes.data()), icon->bytes.size(),
                                nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        // The pixbuf is complete only after a successful close and belongs to the loader. The
        // window and the default icon take their own references, so the loader can be dropped
        // below.
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
            gtk_window_set_icon(window, pixbuf);
            gtk_window_set_default_icon(pixbuf);  // the program's dialogs too
        }
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
}

}  // namespace

// Compares the parsed scheme, not a text prefix, so text that does not parse as an absolute URI is
// refused along with schemes outside the four. "HTTPS:" passes after lowercasing; "file:" does
// not.
bool opener_protocol(const std::string& url) {
    GUri* u = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!u) return false;
    // Copied into a string because the scheme's text belongs to the parsed URI, which is released
    // on the next line.
    std::string scheme = g_uri_get_scheme(u) ? g_uri_get_scheme(u) : "";
    g_uri_unref(u);
    for (char& c : scheme) c = g_ascii_tolower(c);
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

AppWindow::AppWindow(WebKitWebContext* context, IpcChannel& channel, WindowOptions options)
    : m_channel(channel), m_options(std::move(options)) {
    m_content = webkit_user_content_manager_new();
    WebKitSettings* settings = webkit_settings_new();
#ifndef NDEBUG
    webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // The context and the content manager can only be given at construction, hence g_object_new
    // with properties. The view takes its own references: the settings are released at once, while
    // m_content keeps ours until the destructor.
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                          "user-content-manager", m_content, nullptr));
    g_object_unref(settings);

    // Scripts in this order before any page script: the transport, then the plugins that use it.
    add_script(bridge_script(channel.key()));
    add_script(opener_script());
    add_script(dialog_script());
    channel.attach(m_view, m_content);
    // Connected before the handler is registered, so no message can arrive while nobody listens.
    // The part after "::" must be the same name as shell_handler, or the signal never fires for
    // it.
    g_signal_connect(m_content, "script-message-with-reply-received::brs_shell", G_CALLBACK(on_shell_message),
                     this);
    webkit_user_content_manager_register_script_message_handler_with_reply(m_content, shell_handler, nullptr);

    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    // The page is granted no browser permission: location, camera, microphone, notifications, ...
    g_signal_connect(m_view, "permission-request", G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* r,
                                                                  gpointer) -> gboolean {
                         webkit_permission_request_deny(r);
                         return TRUE;
                     }),
                     nullptr);
    g_signal_connect(m_view, "query-permission-state",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPermissionStateQuery* q, gpointer) -> gboolean {
                         webkit_permission_state_query_finish(q, WEBKIT_PERMISSION_STATE_DENIED);
                         return TRUE;
                     }),
                     nullptr);
    // TRUE tells WebKit the notification was handled, so its default display does not run.
    g_signal_connect(m_view, "show-notification",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNotification*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);
    // Returning no widget means a request for a new window gets none; the page stays in this
    // single view.
    g_signal_connect(m_view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*,
                                                      gpointer) -> GtkWidget* { return nullptr; }),
                     nullptr);
    // A crashed page process would leave a blank window: load the page again.
    g_signal_connect(m_view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView* v, WebKitWebProcessTerminationReason, gpointer) {
                         g_printerr("the page process ended; reloading the page\n");
                         webkit_web_view_reload(v);
                     }),
                     nullptr);

    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(m_window, std::string(context::window_title).c_str());
    gtk_window_set_default_size(m_window, context::window_width, context::window_height);
    GdkGeometry hints{};
    hints.min_width = context::window_min_width;
    hints.min_height = context::window_min_height;
    gtk_window_set_geometry_hints(m_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    set_icon(m_window);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    // Must exist before show(), which applies the saved state through it, and before save_state(),
    // which reads the current state from it.
    m_tracker = std::make_unique<WindowStateTracker>(m_window);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);
}

// Releases the one reference kept from the constructor. The view belongs to its container and the
// toplevel window to GTK, so neither is released here.
AppWindow::~AppWindow() {
    if (m_content) g_object_unref(m_content);
}

// Injects into the top frame only, so embedded frames do not get the bridge, and at document
// start, so it runs ahead of the page's own scripts. The manager keeps its own reference to the
// script.
void AppWindow::add_script(const std::string& source) {
    WebKitUserScript* s = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(m_content, s);
    webkit_user_script_unref(s);
}

void AppWindow::show() {
    // The page process starts with the load: asked for first, its start-up overlaps the window's own.
    webkit_web_view_load_uri(m_view, m_options.page_url.c_str());
    // Without a saved state the default size from the constructor stands. A saved one is first
    // fitted to the monitors present now, since the screen it was saved on may be gone, and is
    // applied before the window is shown.
    if (auto saved = load_window_state(m_options.state_file, std::string(context::window_label))) {
        auto areas = monitor_work_areas();
        WindowState fitted =
            fit_to_monitors(*saved, context::window_min_width, context::window_min_height, areas.data(), areas.size());
        // The program's only window is always shown: a hidden one (as older versions saved it at every
        // close) would leave a running program nobody can reach.
        m_tracker->apply(fitted);
    }
    gtk_widget_show(GTK_WIDGET(m_view));
    gtk_widget_show(GTK_WIDGET(m_window));
}

// Both arguments are serialized as JSON, so quotes and line breaks in the data cannot end the
// script's literals. The leading test makes the call do nothing while the page has no bridge
// object; no result or error is reported back.
void AppWindow::emit(const std::string& event, const json& payload) {
    if (m_destroyed) return;
    std::string script = "window.__BRS_IPC__&&window.__BRS_IPC__.__emit(" + dump(json(event)) + "," + dump(payload) +
                         ");";
    webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void AppWindow::bring_forward() {
    if (m_destroyed) return;
    gtk_window_deiconify(m_window);
    gtk_widget_show(GTK_WIDGET(m_window));
    gtk_window_present(m_window);
}

// Later calls do nothing, so the close answer, a posted "destroy" request and other callers may
// overlap.
void AppWindow::destroy() {
    if (m_destroyed) return;
    // Taken while the window is still shown: once destroyed, GTK has hidden it and the next start
    // would open without a window.
    save_state();
    // Set before gtk_widget_destroy, which runs on_destroy synchronously; otherwise that handler
    // would save again, over the state just taken.
    m_state_saved = true;
    gtk_widget_destroy(GTK_WIDGET(m_window));
}

void AppWindow::save_state() {
    save_window_state(m_options.state_file, std::string(context::window_label), m_tracker->current());
}

gboolean AppWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<AppWindow*>(self)->request_close();
    return TRUE;  // the window closes when the page agrees
}

void AppWindow::on_destroy(GtkWidget*, gpointer self_ptr) {
    auto* self = static_cast<AppWindow*>(self_ptr);
    // Covers a window destroyed by something other than destroy(), where no state has been saved
    // yet.
    if (!self->m_state_saved) self->save_state();
    self->m_destroyed = true;
    gtk_main_quit();
}

// The page's close flow (unsaved work) runs first; it answers false to keep the window open.
void AppWindow::request_close() {
    // A first request is still waiting for the page. Further clicks on the close button are
    // dropped while the page process responds, so its question is not asked twice.
    if (m_close_pending) {
        // A page that no longer answers must not keep the user from closing the program.
        if (!webkit_web_view_get_is_web_process_responsive(m_view)) destroy();
        return;
    }
    // The close flow is only worth asking for when the view passes the channel's trust check;
    // otherwise the window ends without a question.
    if (!m_channel.trusted(m_view)) {
        destroy();
        return;
    }
    // Set before the call and cleared first thing in its callback, so a page that answers false
    // can be asked again at the next close.
    m_close_pending = true;
    webkit_web_view_call_async_javascript_function(
        m_view, "return window.__BRS_IPC__ ? await window.__BRS_IPC__.__closeRequested() : true;", -1, nullptr,
        nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* res, gpointer self_ptr) {
            auto* self = static_cast<AppWindow*>(self_ptr);
            self->m_close_pending = false;
            GError* err = nullptr;
            JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), res, &err);
            // Only a real boolean false keeps the window open. A script error, a page process that
            // died meanwhile, or a result such as undefined all close it, so a broken page cannot
            // hold the program.
            bool keep = v && jsc_value_is_boolean(v) && !jsc_value_to_boolean(v);
            if (v) g_object_unref(v);
            g_clear_error(&err);
            if (!keep) self->destroy();
        },
        this);
}

// Each contains() test precedes the access to that member, and the string tests precede get(),
// which would throw on another type. Key and trust are both required. Since "op" is proved a
// string here, handle_shell reads it without checking.
gboolean AppWindow::on_shell_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                     gpointer self_ptr) {
    auto* self = static_cast<AppWindow*>(self_ptr);
    JSCContext* context = jsc_value_get_context(message);
    json m = message_json(message);
    if (!m.is_object() || !m.contains("key") || !m["key"].is_string() ||
        !key_matches(self->m_channel.key(), m["key"].get<std::string>()) || !self->m_channel.trusted(self->m_view) ||
        !m.contains("op") || !m["op"].is_string()) {
        reply_json(reply, context, refused("رُفض الطلب: لم يأتِ من صفحة البرنامج."));
        return TRUE;
    }
    self->handle_shell(m, reply, context);
    return TRUE;
}

void AppWindow::handle_shell(const json& m, WebKitScriptMessageReply* reply, JSCContext* context) {
    const std::string op = m["op"].get<std::string>();
    // A missing or non-string field reads as empty. The contains() test is required: reading an
    // absent key of a const object is undefined in this JSON library.
    auto text_of = [&](const char* key) { return m.contains(key) && m[key].is_string() ? m[key].get<std::string>() : ""; };

    if (op == "open_url") {
        std::string url = text_of("url");
        if (!opener_protocol(url)) return reply_json(reply, context, refused("رابط غير مسموح بفتحه."));
        auto r = platform::open_url(url);
        return reply_json(reply, context, r.ok() ? ok() : refused("تعذّر فتح المتصفح: " + r.error()));
    }
    if (op == "alert" || op == "confirm") {
        // The box answers after this handler has returned, so the reply and the context need
        // references of their own until the callback has replied and released them.
        webkit_script_message_reply_ref(reply);
        g_object_ref(context);
        message_box(m_window, text_of("text"), op == "confirm", [reply, context](bool pressed_ok) {
            reply_json(reply, context, ok(pressed_ok));
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        });
        return;
    }
    if (op == "zoom") {
        if (!m.contains("factor") || !m["factor"].is_number()) return reply_json(reply, context, refused("قيمة غير صالحة"));
        // Out-of-range factors are pulled to the nearest limit, not refused: 0.1 becomes 0.25 and
        // 10 becomes 5.0.
        double f = std::clamp(m["factor"].get<double>(), min_zoom, max_zoom);
        webkit_web_view_set_zoom_level(m_view, f);
        return reply_json(reply, context, ok());
    }
    if (op == "destroy") {
        reply_json(reply, context, ok());
        // Let the answer reach the page before the view goes.
        post_main([this] { destroy(); });
        return;
    }
    reply_json(reply, context, refused("طلب غير معروف: " + op));
}

bool AppWindow::allowed_in_view(const char* uri) const {
    if (!uri) return false;
    // The slash closes the host part; without it, a longer host that begins with the same letters
    // would match as a prefix.
    std::string origin_slash = m_channel.origin() + "/";
    if (has_prefix(uri, origin_slash.c_str())) return true;
    // Frames the page makes itself: blank and srcdoc documents, its own blobs, inline data.
    if (g_strcmp0(uri, "about:blank") == 0 || g_strcmp0(uri, "about:srcdoc") == 0) return true;
    std::string blob = "blob:" + origin_slash;
    return has_prefix(uri, blob.c_str()) || has_prefix(uri, "data:");
}

// TRUE means the decision was made here; FALSE leaves a response WebKit can display to its default
// handling. Navigations are always decided here.
gboolean AppWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self_ptr) {
    auto* self = static_cast<AppWindow*>(self_ptr);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        // Nothing is downloaded into the web view; files are saved through the program's commands.
        auto* rd = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_mime_type_supported(rd)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }
    auto* nav = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(nav));
    // A request for a new window fails this test even for the app's own addresses, so it falls
    // through and is ignored.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && self->allowed_in_view(uri.c_str())) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Leaving the app's page is refused; a web link the user followed opens in the system browser.
    webkit_policy_decision_ignore(decision);
    // The lowercase copy serves only the scheme test; the browser gets the address unchanged, as
    // paths can be case-sensitive. Without a user gesture nothing opens, so a script cannot launch
    // the browser by itself.
    std::string lower = uri;
    for (char& c : lower) c = g_ascii_tolower(c);
    bool web = g_str_has_prefix(lower.c_str(), "http:") || g_str_has_prefix(lower.c_str(), "https:");
    if (web && webkit_navigation_action_is_user_gesture(nav)) {
        auto r = platform::open_url(uri);
        if (!r.ok()) g_printerr("تعذّر فتح المتصفح: %s\n", r.error().c_str());
    }
    return TRUE;
}

}  // namespace brs::gtk
