/*
 * Lets a test script drive the real window from inside the page, when built with BRS_TEST_HOOKS;
 * otherwise both entry points are empty stubs. install_test_hooks injects the script named by
 * BRS_TEST_SCRIPT and connects on_test_message, which picks an action by the message's "op" and
 * replies with {"ok", "value"} or {"ok", "error"}. Snapshots and PDF jobs finish after the handler
 * has returned, so they hold references to the reply and its context until then. Lines for the
 * test runner go to stdout.
 */
#include "platform/gtk/test_hooks.hpp"

#ifdef BRS_TEST_HOOKS
#include <cairo.h>

#include <cstdio>
#include <cstdlib>

#include "platform/fsx.hpp"
#include "platform/gtk/main_thread.hpp"

namespace brs::gtk {

namespace {

// Set once a script has been loaded; until then test_hooks_handover prints nothing.
bool g_active = false;

// Flushed per line, because stdout to a pipe is block-buffered and a waiting reader would not see
// the line yet.
void print_line(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The signal's user data. It holds references only, so window and host must outlive every message
// and every job started from one.
struct Hooks {
    Hooks(AppWindow& w, GtkHost& h) : window(w), host(h) {}
    AppWindow& window;
    GtkHost& host;
};

gboolean on_test_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer p) {
    auto* hooks = static_cast<Hooks*>(p);
    JSCContext* context = jsc_value_get_context(message);
    json m = message_json(message);
    // A message that is no object, or has no text under "op", gives an empty op and ends in the
    // "unknown test op" reply.
    std::string op = m.is_object() && m.contains("op") && m["op"].is_string() ? m["op"].get<std::string>() : "";
    // For replies sent before the handler returns; the snapshot and PDF branches reply later and
    // build their own.
    auto answer = [&](json v) { reply_json(reply, context, json{{"ok", true}, {"value", std::move(v)}}); };

    if (op == "print") {
        print_line(m.value("text", ""));
        answer(nullptr);
    } else if (op == "title") {
        answer(gtk_window_get_title(hooks->window.window()));
    } else if (op == "geometry") {
        int x, y, w, h;
        gtk_window_get_position(hooks->window.window(), &x, &y);
        gtk_window_get_size(hooks->window.window(), &w, &h);
        answer(json{{"x", x}, {"y", y}, {"width", w}, {"height", h},
                    {"mapped", gtk_widget_get_mapped(GTK_WIDGET(hooks->window.window())) == TRUE}});
    } else if (op == "icon") {
        GdkPixbuf* icon = gtk_window_get_icon(hooks->window.window());
        answer(icon ? json{{"width", gdk_pixbuf_get_width(icon)}, {"height", gdk_pixbuf_get_height(icon)}} : json(nullptr));
    } else if (op == "move") {
        // Where and how large a user would make the window.
        gtk_window_move(hooks->window.window(), m.value("x", 0), m.value("y", 0));
        // Without a "width" the window only moves and keeps its size.
        if (m.contains("width")) gtk_window_resize(hooks->window.window(), m.value("width", 0), m.value("height", 0));
        answer(nullptr);
    } else if (op == "close") {
        answer(nullptr);
        // Posted rather than called here, so that the reply goes out and this handler returns
        // before the window starts to close.
        post_main([hooks] { gtk_window_close(hooks->window.window()); });
    } else if (op == "quit") {
        answer(nullptr);
        hooks->host.quit();
    } else if (op == "snapshot") {
        // What the web view shows, written as a PNG; answers the picture's size in pixels.
        struct Shot {
            WebKitScriptMessageReply* reply;
            JSCContext* context;
            std::string path;
        };
        // The snapshot is asynchronous: `reply` and `context` are only borrowed from the signal,
        // so both get a reference here. The callback drops both and deletes the Shot on success
        // and failure alike.
        auto* shot = new Shot{reply, context, m.value("path", "")};
        webkit_script_message_reply_ref(reply);
        g_object_ref(context);
        webkit_web_view_get_snapshot(
            hooks->window.view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
            [](GObject* view, GAsyncResult* res, gpointer p) {
                auto* shot = static_cast<Shot*>(p);
                GError* err = nullptr;
                cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), res, &err);
                json a;
                if (!surface) {
                    a = json{{"ok", false}, {"error", err ? err->message : "no snapshot"}};
                } else if (cairo_surface_write_to_png(surface, shot->path.c_str()) != CAIRO_STATUS_SUCCESS) {
                    a = json{{"ok", false}, {"error", "the PNG was not written"}};
                } else {
                    a = json{{"ok", true},
                             {"value", json{{"width", cairo_image_surface_get_width(surface)},
                                            {"height", cairo_image_surface_get_height(surface)}}}};
                }
                if (surface) cairo_surface_destroy(surface);
                g_clear_error(&err);
                reply_json(shot->reply, shot->context, a);
                webkit_script_message_reply_unref(shot->reply);
                g_object_unref(shot->context);
                delete shot;
            },
            shot);
    } else if (op == "print_pdf") {
        PrintJob job{m.value("html", ""), m.value("path", ""), m.value("landscape", false)};
        webkit_script_message_reply_ref(reply);
        g_object_ref(context);
        // print_pdf blocks until the job ends, while the web view needs the main loop to make
        // progress, so it runs on a runtime thread. The job is copied into the task.
        hooks->host.runtime().spawn([hooks, job, reply, context] {
            auto r = hooks->host.print_pdf(job);
            // A failed print still replies with "ok": true; the script tells the cases apart by
            // "value", which is null on success and the error record otherwise.
            json v = r.ok() ? json(nullptr) : serialize_command_error(r.error());
            // The reply and the JavaScript context are used on the main thread only, so answering
            // and dropping the references go back there.
            post_main([reply, context, v] {
                reply_json(reply, context, json{{"ok", true}, {"value", v}});
                webkit_script_message_reply_unref(reply);
                g_object_unref(context);
            });
        });
    } else {
        reply_json(reply, context, json{{"ok", false}, {"error", "unknown test op"}});
    }
    // TRUE tells WebKit that the message is handled, including where the reply comes later.
    return TRUE;
}

}  // namespace

// False when the variable is unset or empty, or when the file cannot be read; only the last is
// reported on stderr. In each case the page is left untouched.
bool install_test_hooks(AppWindow& window, GtkHost& host) {
    const char* path = std::getenv("BRS_TEST_SCRIPT");
    if (!path || !*path) return false;
    auto script = platform::read_file(path);
    if (!script.ok()) {
        std::fprintf(stderr, "BRS_TEST_SCRIPT: %s\n", script.error().c_str());
        return false;
    }
    g_active = true;
    WebKitSettings* settings = webkit_web_view_get_settings(window.view());
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
    // Injected at document start, so it runs before the page's own scripts, and in the top frame
    // only. The null lists put no limit on the page's address.
    WebKitUserScript* s = webkit_user_script_new(script.value().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(window.content(), s);
    // The content manager keeps its own reference.
    webkit_user_script_unref(s);
    // Connected before the name is registered, so no message can arrive without a handler.
    g_signal_connect(window.content(), "script-message-with-reply-received::brs_test", G_CALLBACK(on_test_message),
                     new Hooks(window, host));
    webkit_user_content_manager_register_script_message_handler_with_reply(window.content(), "brs_test", nullptr);
    return true;
}

// Prints the arguments without the working folder: for a and b the line is HANDOVER ["a","b"].
// Bytes that are not valid UTF-8 are replaced, as dump would otherwise throw.
void test_hooks_handover(const HandOver& h) {
    if (g_active) print_line("HANDOVER " + json(h.args).dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace brs::gtk

#else

namespace brs::gtk {
bool install_test_hooks(AppWindow&, GtkHost&) { return false; }
void test_hooks_handover(const HandOver&) {}
}  // namespace brs::gtk

#endif
