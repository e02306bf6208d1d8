// The desktop shell: single instance, setup, the window "main" and its event loop.
#include "app/shell.hpp"

#include <cstdlib>
#include <variant>

#include <gtk/gtk.h>

#include "app/command_table.hpp"
#include "app/context.hpp"
#include "app/entry.hpp"
#include "app/open_arg.hpp"
#include "app/setup.hpp"
#include "platform/folders.hpp"
#include "platform/gtk/app_window.hpp"
#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/gtk_host.hpp"
#include "platform/gtk/invoke_key.hpp"
#include "platform/gtk/ipc_channel.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/single_instance.hpp"
#include "platform/gtk/test_hooks.hpp"

namespace brs {

namespace {

using namespace brs::gtk;

// The page's development server; only a development build started with BRS_DEV_URL=1 loads it.
constexpr const char* dev_origin = "http://localhost:5174";

struct Shell {
    GtkHost* host;
    IpcChannel* channel;
};

void serve_app_scheme(WebKitURISchemeRequest* request, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    PdfPrinter& printer = shell->host->printer();
    if (printer.is_print_view(webkit_uri_scheme_request_get_web_view(request))) {
        std::string path = app_path(webkit_uri_scheme_request_get_uri(request));
        if (auto html = printer.document(path)) {
            finish_request(request, 200, *html, "text/html; charset=utf-8",
                           {{"Content-Security-Policy", std::string(context::csp)}});
            return;
        }
    }
    serve_asset(request);
}

void serve_ipc_scheme(WebKitURISchemeRequest* request, gpointer data) {
    static_cast<Shell*>(data)->channel->serve_scheme(request);
}

std::filesystem::path instance_folder(const std::string& app_id) {
    return platform::runtime_folder() / app_id;
}

}  // namespace

int run_window_shell(States& states, const Settings& settings, std::vector<std::string> args) {
    // 1. Single instance, before anything else is touched.
    auto claim = claim_instance(instance_folder(settings.app_id), args);
    if (std::holds_alternative<HandedOver>(claim)) return 0;
    if (auto* err = std::get_if<InstanceError>(&claim)) return startup_failure(err->message);
    std::unique_ptr<InstanceListener> listener = std::move(std::get<0>(claim));

    // The window's class names the desktop entry ("brisotane.desktop"), whose icon the desktop shows.
    g_set_prgname("brisotane");
    if (!gtk_init_check(nullptr, nullptr)) return startup_failure("no display to open the window on");
    gtk_widget_set_default_direction(GTK_TEXT_DIR_RTL);

    // 2. Setup, before the page can invoke anything.
    if (auto r = setup(states, settings, args); !r.ok()) return startup_failure(r.error());

    auto config = platform::config_folder(settings.app_id);
    auto data = platform::data_folder(settings.app_id);
    auto cache = platform::cache_folder(settings.app_id);
    if (!config || !data || !cache) return startup_failure("no home folder for the configuration");

    std::string page_url = start_url;
    std::string origin = app_origin;
#ifndef NDEBUG
    if (const char* dev = std::getenv("BRS_DEV_URL"); dev && std::string(dev) == "1") {
        page_url = std::string(dev_origin) + "/";
        origin = dev_origin;
    }
#endif

    // The shell's objects live until the process ends: runtime threads may still hold answers for them.
    WebKitWebContext* web = make_web_context(*data / "webview", *cache / "webview");
    auto* host = new GtkHost(web);
    auto* channel = new IpcChannel(new_invoke_key(), origin, command_table(), states, *host);
    auto* shell = new Shell{host, channel};
    webkit_web_context_register_uri_scheme(web, app_scheme, serve_app_scheme, shell, nullptr);
    webkit_web_context_register_uri_scheme(web, ipc_scheme, serve_ipc_scheme, shell, nullptr);

    // 3. The window "main", restored to its last state.
    auto* window = new AppWindow(web, *channel, WindowOptions{*config / ".window-state.json", page_url});
    host->set_window(window);
    install_test_hooks(*window, *host);

    listener->start([&states, host](HandOver h) {
        post_main([&states, host, h = std::move(h)] {
            on_second_instance(states, *host, h.args, h.cwd);
            test_hooks_handover(h);
        });
    });

    window->show();
    gtk_main();

    // 4. The window has closed: stop taking hand-overs, so the next start becomes the running copy.
    shutting_down() = true;
    host->set_window(nullptr);
    listener.reset();
    return 0;
}

}  // namespace brs
