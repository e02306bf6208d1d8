// A room click in the real window (WebKitGTK), the same work that web/bench/roomsChromium.bench.ts times in
// Chromium: the page's script of web/bench/roomsPage.ts (built by web/bench/buildPage.mjs) runs in the program's
// own page, with the program's room-tracing worker from its assets.
// Goals: a click on the A3 plan of 450 lines at most 150 ms; on the A0 sheet of 300,000 segments at most 2x that;
// through the worker, the page thread held at most 60 ms. The figures are also written to rooms-window.json
// beside this program for the Chromium side to print them next to its own.
// Without a display it runs itself again under xvfb-run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/command_table.hpp"
#include "app/settings.hpp"
#include "app/setup.hpp"
#include "app/states.hpp"
#include "platform/gtk/app_window.hpp"
#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/gtk_host.hpp"
#include "platform/gtk/invoke_key.hpp"
#include "platform/gtk/ipc_channel.hpp"
#include "bench/window_bench.hpp"

using namespace brs;
using namespace brs::gtk;
namespace fs = std::filesystem;

namespace {

// Times room clicks by a script run inside the program's own window and turns the figures into an
// exit code. main gathers the page bundle and the worker's address, builds a private home,
// channel, host and window, then lets the page run. The script posts one message at its end, which
// on_bench_message stores in the single Bench on main's stack before leaving the GTK loop. main
// then reads the results, prints each goal's verdict, writes the JSON and exits 0 when the goals
// are met.
struct Bench {
    json results;
    bool done = false;
    std::string error;
    IpcChannel* channel = nullptr;
};

void serve_ipc(WebKitURISchemeRequest* request, gpointer data) { static_cast<Bench*>(data)->channel->serve_scheme(request); }

// The page's one way back. Any message gets the same ok answer, and one that isn't an object
// counts as an empty op, so it changes nothing else.
gboolean on_bench_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer p) {
    auto* b = static_cast<Bench*>(p);
    json m = message_json(message);
    std::string op = m.is_object() ? m.value("op", "") : "";
    if (op == "done") {
        b->results = m.value("figures", json::object());
        b->done = true;
        // gtk_main_quit asks the loop to end but returns here, so the reply below is still sent.
        gtk_main_quit();
    } else if (op == "error") {
        b->error = m.value("text", "");
        gtk_main_quit();
    }
    reply_json(reply, jsc_value_get_context(message), json{{"ok", true}, {"value", nullptr}});
    return TRUE;
}

// A file that can't be opened gives an empty string, which main takes as missing.
std::string read_text(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The program's room-tracing worker among the built page's assets.
std::string worker_url(const fs::path& dist) {
    std::error_code ec;
    // With the error code passed, a missing assets folder gives an empty loop and so the empty
    // answer main tests for. The name is matched by its start and extension because the middle may
    // vary: roomTrace.worker-x1.js becomes /assets/roomTrace.worker-x1.js.
    for (const auto& e : fs::directory_iterator(dist / "assets", ec)) {
        std::string name = e.path().filename().string();
        if (name.rfind("roomTrace.worker", 0) == 0 && e.path().extension() == ".js") return "/assets/" + name;
    }
    return "";
}

std::string page_script(const std::string& bundle, const std::string& worker) {
    // The semicolon that opens the added part keeps it from being parsed as a call on the bundle's
    // last expression. dump() writes the worker's address as a quoted, escaped literal, ready to
    // stand as run's argument.
    return bundle + R"JS(
;(() => {
  if (window.top !== window) return;
  const bench = (m) => window.webkit.messageHandlers.brs_bench.postMessage(m);
  const go = async () => {
    while (!window.__BRS_READY__) await new Promise((r) => setTimeout(r, 50));
    const figures = await __roomsBench.run()JS" + json(worker).dump() + R"JS();
    await bench({ op: 'done', figures });
  };
  go().catch((e) => bench({ op: 'error', text: String((e && e.message) || e) }));
})();
)JS";
}

const char* verdict(bool ok) { return ok ? "met" : "NOT met"; }

}  // namespace

int main(int argc, char** argv) {
    if (!bench::have_display(argc, argv, "window_rooms_bench")) return 0;
    if (!gtk_init_check(nullptr, nullptr)) {
        std::puts("window_rooms_bench: the display cannot be opened, skipped");
        return 0;
    }
    // Three steps up from this source file lead from native/bench to the folder that holds web.
    // The path is fixed when compiling, so the source tree must still be in that place at run
    // time.
    const fs::path web = fs::path(__FILE__).parent_path().parent_path().parent_path() / "web";
    const std::string bundle = read_text(web / "bench" / "out" / "roomsPage.js");
    const std::string worker = worker_url(web / "dist");
    if (bundle.empty() || worker.empty()) {
        std::puts("window_rooms_bench: web/bench/out/roomsPage.js or the built page's room worker is missing "
                  "(node web/bench/buildPage.mjs, npm run build)");
        return 1;
    }

    fs::path home = fs::temp_directory_path() / ("brs-window-rooms-bench-" + std::to_string(getpid()));
    fs::create_directories(home);
    static States states;
    if (!bench::private_states(home, states, "window_rooms_bench")) return 1;
    static CommandTable table = command_table();

    Bench b;
    WebKitWebContext* context = make_web_context(home / "webview", home / "cache");
    auto* host = new GtkHost(context);
    // The channel needs the host and the window needs the channel, so the host is made without a
    // window and gets it from set_window last. serve_ipc follows b.channel at each request, so it
    // must be set before the page loads.
    b.channel = new IpcChannel(new_invoke_key(), app_origin, table, states, *host);
    webkit_web_context_register_uri_scheme(context, app_scheme, [](WebKitURISchemeRequest* r, gpointer) { serve_asset(r); },
                                           nullptr, nullptr);
    webkit_web_context_register_uri_scheme(context, ipc_scheme, serve_ipc, &b, nullptr);
    auto* window = new AppWindow(context, *b.channel, WindowOptions{home / ".window-state.json", start_url});
    host->set_window(window);
    bench::add_bench_script(*window, page_script(bundle, worker));
    bench::add_handler(*window, "brs_bench", on_bench_message, &b);

    bench::run_page(*window, home, "window_rooms_bench", b.done, b.error);

    const json& r = b.results;
    // A figure the page didn't send reads as 0.
    const double a3 = r.value("a3", 0.0), a0 = r.value("a0", 0.0), first = r.value("a3First", 0.0);
    std::printf("window_rooms_bench: a room click in the real window (WebKitGTK)\n");
    std::printf("  A3 plan, 450 lines:            first click %6.1f ms, next clicks %6.1f ms (area %.2f m²)\n", first, a3,
                r.value("a3Area", 0.0));
    std::printf("  A0 sheet, 300,000 segments:    next clicks %6.1f ms (area %.2f m²)\n", a0, r.value("a0Area", 0.0));
    // Zero would pass the upper limits, hence the test that a3 is above 0. With a3 at 40 ms the A0
    // limit is 80 ms: 75 passes, 85 fails.
    bool ok = a3 > 0 && first <= 150 && a3 <= 150 && a0 <= 2 * a3;
    std::printf("  A3 click, the first one too (goal at most 150 ms): %s\n", verdict(first <= 150 && a3 <= 150));
    std::printf("  ratio A0 / A3 %.2fx (goal at most 2x): %s\n", a0 / a3, verdict(a0 <= 2 * a3));
    // The worker's figures come as an object. Without one the run fails, whatever the direct
    // clicks took.
    if (r.contains("worker") && r["worker"].is_object()) {
        const json& w = r["worker"];
        const double hold = w.value("hold", 0.0);
        std::printf("  A0 through the room worker:    first click %6.1f ms (the sheet sent once), next clicks %6.1f ms\n",
                    w.value("first", 0.0), w.value("next", 0.0));
        std::printf("  longest hold of the page thread %.1f ms, longest post %.1f ms (goal at most 60 ms): %s\n", hold,
                    w.value("post", 0.0), verdict(hold <= 60));
        ok = ok && hold <= 60;
    } else {
        std::printf("  the room worker did not run: %s\n", r.value("workerError", std::string("?")).c_str());
        ok = false;
    }
    // Written whether or not the goals are met. The stream is a temporary, closed at the end of
    // this statement, so the file is complete before _Exit, which runs no destructors and doesn't
    // flush stdout either.
    std::ofstream(fs::path(argv[0]).parent_path() / "rooms-window.json") << r.dump();
    std::fflush(stdout);
    std::_Exit(ok ? 0 : 1);
}
