#pragma once
// The window "main" and its web view: the page's scripts, the invoke channel, the shell's own requests
// (opener, message boxes, zoom, closing), navigation and permission rules, and the window state.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/host.hpp"
#include "platform/gtk/ipc_channel.hpp"
#include "platform/gtk/window_state.hpp"

namespace brs::gtk {

struct WindowOptions {
    std::filesystem::path state_file;  // ".window-state.json" in the configuration folder
    std::string page_url;              // the page the window opens
};

class AppWindow {
public:
    AppWindow(WebKitWebContext* context, IpcChannel& channel, WindowOptions options);
    ~AppWindow();

    GtkWindow* window() const { return m_window; }
    WebKitWebView* view() const { return m_view; }
    WebKitUserContentManager* content() const { return m_content; }

    void show();
    void emit(const std::string& event, const json& payload);
    void bring_forward();
    // Ends the window without asking the page (the page's own close flow already ran, or must not).
    void destroy();

private:
    void add_script(const std::string& source);
    void request_close();
    void handle_shell(const json& m, WebKitScriptMessageReply* reply, JSCContext* context);
    bool allowed_in_view(const char* uri) const;
    void save_state();

    static gboolean on_shell_message(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer);
    static void on_destroy(GtkWidget*, gpointer);

    IpcChannel& m_channel;
    WindowOptions m_options;
    GtkWindow* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    WebKitUserContentManager* m_content = nullptr;
    std::unique_ptr<WindowStateTracker> m_tracker;
    bool m_close_pending = false;
    bool m_destroyed = false;
    bool m_state_saved = false;
};

// The file printer, message boxes and handlers refuse a URL unless its protocol is one of the opener's.
bool opener_protocol(const std::string& url);

}  // namespace brs::gtk
