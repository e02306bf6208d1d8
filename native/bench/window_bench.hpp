#pragma once
// What the benchmarks of the real window share: a display (or xvfb-run), and the program's window with its
// own scheme handlers plus a bench script that talks to a reply-capable "brs_bench" handler.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/settings.hpp"
#include "app/setup.hpp"
#include "app/states.hpp"
#include "platform/gtk/app_window.hpp"

namespace brs::bench {

// The program's states, with its data, settings and cache in folders of this run only, under `home`; false
// after saying why when they cannot be set up.
inline bool private_states(const std::filesystem::path& home, States& states, const char* name) {
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        setenv(var, (home / var).c_str(), 1);
    if (auto ready = setup(states, load_settings(), {"brisotane"}); !ready) {
        std::fprintf(stderr, "%s: %s\n", name, ready.error().c_str());
        return false;
    }
    return true;
}

// False when the caller should end with status 0: either it ran again under xvfb-run (and this is not
// reached), or there is no display to be had and a line saying so was printed.
inline bool have_display(int argc, char** argv, const char* name) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display && *display) || (wayland && *wayland)) return true;
    if (argc > 1 && std::string(argv[1]) == "--under-xvfb") {
        std::printf("%s: no display, skipped\n", name);
        return false;
    }
    execlp("xvfb-run", "xvfb-run", "-a", argv[0], "--under-xvfb", static_cast<char*>(nullptr));
    std::printf("%s: no display and no xvfb-run, skipped\n", name);
    return false;
}

using MessageHandler = gboolean (*)(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer);

// A reply-capable handler `name` on the window's page.
inline void add_handler(gtk::AppWindow& window, const char* name, MessageHandler handler, gpointer data) {
    std::string signal = std::string("script-message-with-reply-received::") + name;
    g_signal_connect(window.content(), signal.c_str(), G_CALLBACK(handler), data);
    webkit_user_content_manager_register_script_message_handler_with_reply(window.content(), name, nullptr);
}

// The bench script, run in the top frame once the document is parsed.
inline void add_bench_script(gtk::AppWindow& window, const std::string& source) {
    WebKitUserScript* s = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(window.content(), s);
    webkit_user_script_unref(s);
}

// Shows the window and runs the main loop until the page is done, then removes the bench's home; a page that
// did not finish ends the process with status 1 after saying so.
inline void run_page(gtk::AppWindow& window, const std::filesystem::path& home, const char* name, const bool& done,
                     const std::string& error) {
    window.show();
    gtk_main();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    if (!done) {
        std::printf("%s: the page did not finish%s%s\n", name, error.empty() ? "" : ": ", error.c_str());
        std::fflush(stdout);
        std::_Exit(1);
    }
}

}  // namespace brs::bench
