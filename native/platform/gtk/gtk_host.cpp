#include "platform/gtk/gtk_host.hpp"

#include "platform/desktop.hpp"
#include "platform/gtk/app_window.hpp"
#include "platform/gtk/main_thread.hpp"

namespace brs::gtk {

GtkHost::GtkHost(WebKitWebContext* context)
    : m_dialogs([this] { return m_window ? m_window->window() : nullptr; }), m_printer(context) {}

void GtkHost::emit(const std::string& event, const json& payload) {
    post_main([this, event, payload] {
        if (m_window) m_window->emit(event, payload);
    });
}

void GtkHost::bring_forward() {
    post_main([this] {
        if (m_window) m_window->bring_forward();
    });
}

Result<void> GtkHost::open_url(const std::string& url) {
    auto r = platform::open_url(url);
    if (!r.ok()) return fail(command_error_with_message("browser", r.error()));
    return {};
}

Result<void> GtkHost::reveal(const std::filesystem::path& path) {
    auto r = platform::reveal_file(path);
    // The system text alone: the calling command puts it in its own sentence.
    if (!r.ok()) return fail(command_error_with_message("file", r.error()));
    return {};
}

Result<void> GtkHost::print_pdf(const PrintJob& job) { return m_printer.print(job); }

void GtkHost::quit() {
    post_main([this] {
        if (m_window) m_window->destroy();
    });
}

WebKitWebContext* make_web_context(const std::filesystem::path& data_dir, const std::filesystem::path& cache_dir) {
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* context =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
    g_object_unref(data);
    // A memory cache of bounded size: without one, every script the page preloads at start is asked for and
    // unpacked a second time when it is imported (about 15 ms of the start).
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    for (const char* scheme : {"brs", "ipc"}) {
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }
    // Nothing is downloaded behind the program's back.
    g_signal_connect(context, "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* d, gpointer) { webkit_download_cancel(d); }),
                     nullptr);
    return context;
}

}  // namespace brs::gtk
