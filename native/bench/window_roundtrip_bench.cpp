// The invoke channel of the real window against bare WebKit handlers, in the same run and alternating:
// - JSON round trip: 1,000 calls of `app_info` through window.__BRS_IPC__.invoke, against a bare
//   reply-capable message handler answering a constant; p50 and p99 of each, goal at most 1.2x.
// - Raw body: 32 MB through invokeRaw to a command that drops the body, against a bare handler of the
//   app's own scheme that reads and discards it; goal at most 1.2x.
// Without a display it runs itself again under xvfb-run.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

constexpr int calls = 1000;
constexpr int block = 10;  // calls of one kind in a row, then as many of the other
constexpr size_t body_size = 32'000'000;
constexpr int body_rounds = 5;

struct Arrival {
    bool bare;
    std::chrono::steady_clock::time_point at;
};

struct Bench {
    GQuark ipc = 0, bare = 0;
    bool recording = false;
    std::vector<Arrival> arrivals;
    json results;
    bool done = false;
    IpcChannel* channel = nullptr;
};

// The bare handlers read the body to its end and answer its size: one drops it, the other keeps it in one
// string as a command needs it (a reference figure: the cost of holding the body at all).
void serve_app(WebKitURISchemeRequest* request, gpointer) {
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path == "/__bench/discard" || path == "/__bench/keep") {
        size_t size = 0;
        std::string kept;
        if (GInputStream* in = webkit_uri_scheme_request_get_http_body(request)) {
            static char buf[1 << 16];
            for (gssize n; (n = g_input_stream_read(in, buf, sizeof buf, nullptr, nullptr)) > 0;) {
                size += static_cast<size_t>(n);
                if (path == "/__bench/keep") kept.append(buf, static_cast<size_t>(n));
            }
            g_object_unref(in);
        }
        finish_request(request, 200, json{{"size", path == "/__bench/keep" ? kept.size() : size}}.dump(),
                       "application/json", {});
        return;
    }
    serve_asset(request);
}

void serve_ipc(WebKitURISchemeRequest* request, gpointer data) { static_cast<Bench*>(data)->channel->serve_scheme(request); }

gboolean on_bare(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
    static const json constant = {{"ok", true},
                                  {"value", {{"version", "1.0.0"}, {"api_base", "https://example.com"},
                                             {"mock_server", false}, {"google_login", true}}}};
    reply_json(reply, jsc_value_get_context(message), constant);
    return TRUE;
}

// The page's clock counts whole milliseconds, so each call is timed here: while the page makes calls one
// after another, the time between two arrivals of the same kind is one full round trip (page to handler,
// the answer back, the page's promise and the next post).
gboolean on_arrival(GSignalInvocationHint* hint, guint, const GValue*, gpointer p) {
    auto* b = static_cast<Bench*>(p);
    if (b->recording && (hint->detail == b->ipc || hint->detail == b->bare))
        b->arrivals.push_back({hint->detail == b->bare, std::chrono::steady_clock::now()});
    return TRUE;
}

gboolean on_bench_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer p) {
    auto* b = static_cast<Bench*>(p);
    json m = message_json(message);
    std::string op = m.is_object() ? m.value("op", "") : "";
    if (op == "record") {
        b->recording = m.value("on", false);
    } else if (op == "done") {
        b->results = m;
        b->done = true;
        gtk_main_quit();
    } else if (op == "error") {
        std::fprintf(stderr, "page: %s\n", m.value("text", "").c_str());
        gtk_main_quit();
    }
    reply_json(reply, jsc_value_get_context(message), json{{"ok", true}, {"value", nullptr}});
    return TRUE;
}

std::string page_script() {
    return R"JS(
(() => {
  if (window.top !== window) return;
  const bench = (m) => window.webkit.messageHandlers.brs_bench.postMessage(m);
  const bare = (m) => window.webkit.messageHandlers.brs_bare.postMessage(m);
  const CALLS = )JS" + std::to_string(calls) + ", BLOCK = " + std::to_string(block) +
           ", SIZE = " + std::to_string(body_size) + ", ROUNDS = " + std::to_string(body_rounds) + R"JS(;
  const unwrap = (a) => { if (a && a.ok === true) return a.value; throw a; };
  const run = async () => {
    while (!window.__BRS_IPC__ || !window.__BRS_READY__) await new Promise((r) => setTimeout(r, 50));
    const ipc = window.__BRS_IPC__;
    let info = null, constant = null;
    for (let i = 0; i < 100; i++) {
      info = await ipc.invoke('app_info');
      constant = unwrap(await bare({ cmd: 'app_info', args: {} }));
    }
    if (!info || typeof info.version !== 'string' || !constant) throw new Error('app_info gave no record');
    // Each block starts with one call whose arrival only opens the block.
    await bench({ op: 'record', on: true });
    const t0 = performance.now();
    for (let i = 0; i < CALLS / BLOCK; i++) {
      for (let k = 0; k <= BLOCK; k++) await ipc.invoke('app_info');
      for (let k = 0; k <= BLOCK; k++) unwrap(await bare({ cmd: 'app_info', args: {} }));
    }
    const total_ms = performance.now() - t0;
    await bench({ op: 'record', on: false });

    const body = new Uint8Array(SIZE);
    for (let i = 0; i < SIZE; i += 4096) body[i] = (i * 2654435761) >>> 24;
    const raw_window = [], raw_bare = [], raw_keep = [];
    const post = async (url) => (await fetch(url, { method: 'POST', body })).json();
    for (let r = 0; r < ROUNDS + 1; r++) {
      let t = performance.now();
      const a = await ipc.invokeRaw('bench_discard', body, { 'x-round': String(r) });
      const w = performance.now() - t;
      t = performance.now();
      const b = await post('/__bench/discard');
      const bb = performance.now() - t;
      t = performance.now();
      const k = await post('/__bench/keep');
      const kk = performance.now() - t;
      if (a.size !== SIZE || b.size !== SIZE || k.size !== SIZE) throw new Error('short body');
      if (r > 0) { raw_window.push(w); raw_bare.push(bb); raw_keep.push(kk); }  // the first round warms up
    }
    await bench({ op: 'done', total_ms, raw_window, raw_bare, raw_keep });
  };
  run().catch((e) => bench({ op: 'error', text: String((e && e.message) || JSON.stringify(e)) }));
})();
)JS";
}

double pct(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

std::vector<double> numbers(const json& j) {
    std::vector<double> v;
    for (const auto& x : j) v.push_back(x.get<double>());
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::have_display(argc, argv, "window_roundtrip_bench")) return 0;
    if (!gtk_init_check(nullptr, nullptr)) {
        std::puts("window_roundtrip_bench: the display cannot be opened, skipped");
        return 0;
    }

    fs::path home = fs::temp_directory_path() / ("brs-window-roundtrip-bench-" + std::to_string(getpid()));
    fs::create_directories(home);
    static States states;
    if (!bench::private_states(home, states, "window_roundtrip_bench")) return 1;
    // The program's table plus one raw-body command that only looks at the body's size, so the figure is
    // the transport's own.
    static CommandTable table = command_table();
    table.add({.name = "bench_discard",
               .run = Run::Sync,
               .fails = FailsWith::None,
               .handler = [](Call& c) { return Answer::success({{"size", c.invoke.body->size()}}); },
               .raw_body = true});

    Bench b;
    WebKitWebContext* web = make_web_context(home / "webview", home / "cache");
    auto* host = new GtkHost(web);
    b.channel = new IpcChannel(new_invoke_key(), app_origin, table, states, *host);
    webkit_web_context_register_uri_scheme(web, app_scheme, serve_app, &b, nullptr);
    webkit_web_context_register_uri_scheme(web, ipc_scheme, serve_ipc, &b, nullptr);
    auto* window = new AppWindow(web, *b.channel, WindowOptions{home / ".window-state.json", start_url});
    host->set_window(window);

    bench::add_bench_script(*window, page_script());
    bench::add_handler(*window, "brs_bench", on_bench_message, &b);
    bench::add_handler(*window, "brs_bare", on_bare, nullptr);

    b.ipc = g_quark_from_static_string("ipc");
    b.bare = g_quark_from_static_string("brs_bare");
    b.arrivals.reserve(4 * calls);
    g_signal_add_emission_hook(g_signal_lookup("script-message-with-reply-received", WEBKIT_TYPE_USER_CONTENT_MANAGER), 0,
                               on_arrival, &b, nullptr);

    window->show();
    gtk_main();
    std::error_code ec;
    fs::remove_all(home, ec);
    if (!b.done) {
        std::puts("window_roundtrip_bench: the page did not finish");
        std::fflush(stdout);
        std::_Exit(1);
    }

    // Round trips: the gaps between arrivals of the same kind, within a block.
    std::vector<double> w, bare;
    for (size_t i = 1; i < b.arrivals.size(); ++i)
        if (b.arrivals[i].bare == b.arrivals[i - 1].bare)
            (b.arrivals[i].bare ? bare : w)
                .push_back(std::chrono::duration<double, std::micro>(b.arrivals[i].at - b.arrivals[i - 1].at).count());
    // A call the page itself makes meanwhile breaks one gap in two, which are then left out.
    if (w.size() < calls * 9 / 10 || bare.size() < calls * 9 / 10) {
        std::printf("window_roundtrip_bench: %zu and %zu round trips timed, %d expected\n", w.size(), bare.size(), calls);
        std::fflush(stdout);
        std::_Exit(1);
    }
    const json& r = b.results;
    double w50 = pct(w, 0.5), w99 = pct(w, 0.99), b50 = pct(bare, 0.5), b99 = pct(bare, 0.99);
    std::printf("window_roundtrip_bench: %zu round trips of app_info and %zu of the constant, alternating in tens\n",
                w.size(), bare.size());
    std::printf("  through the window      p50 %7.1f us  p99 %7.1f us\n", w50, w99);
    std::printf("  bare handler (baseline) p50 %7.1f us  p99 %7.1f us\n", b50, b99);
    std::printf("  (page clock: %.0f ms for all %d calls of both kinds)\n", r["total_ms"].get<double>(),
                2 * (calls + calls / block));
    std::printf("  ratio p50 %.2fx (goal at most 1.2x): %s\n", w50 / b50, w50 / b50 <= 1.2 ? "met" : "NOT met");
    std::printf("  ratio p99 %.2fx (goal at most 1.2x): %s\n", w99 / b99, w99 / b99 <= 1.2 ? "met" : "NOT met");

    auto rw = numbers(r["raw_window"]), rb = numbers(r["raw_bare"]), rk = numbers(r["raw_keep"]);
    double mw = pct(rw, 0.5), mb = pct(rb, 0.5), mk = pct(rk, 0.5);
    const double mb_size = static_cast<double>(body_size) / 1e6;
    std::printf("  raw body of %.0f MB, median of %d rounds:\n", mb_size, body_rounds);
    for (size_t i = 0; i < rw.size(); ++i)
        std::printf("    round: invoke %.0f ms, bare discarding %.0f ms, bare keeping %.0f ms\n", rw[i], rb[i], rk[i]);
    std::printf("  through invokeRaw            %8.0f ms  (%.0f MB/s)\n", mw, mb_size / (mw / 1000));
    std::printf("  bare handler, discarding     %8.0f ms  (%.0f MB/s, baseline)\n", mb, mb_size / (mb / 1000));
    std::printf("  bare handler, keeping it     %8.0f ms  (%.0f MB/s, reference: %.2fx of invokeRaw's time)\n", mk,
                mb_size / (mk / 1000), mw / mk);
    std::printf("  ratio %.2fx (goal at most 1.2x): %s\n", mw / mb, mw / mb <= 1.2 ? "met" : "NOT met");
    bool met = w50 / b50 <= 1.2 && w99 / b99 <= 1.2 && mw / mb <= 1.2;
    std::fflush(stdout);
    // The window's objects and the runtime's threads are left to the process's end.
    std::_Exit(met ? 0 : 1);
}
