// The page's heavy work in the real window (WebKitGTK), the same work that web/bench/heavyChromium.bench.ts times
// in Chromium: the page's script of web/bench/heavyPage.ts (built by web/bench/buildPage.mjs) runs in the program's
// own page, with the program's workers from its assets, on the Node benchmarks' inputs listed in
// web/bench/out/inputs.json (handed to the page through the bench handler). The page prints one line per goal,
// with the Node benchmarks' goals: DXF to PDF at most 5x the reader pass, the page thread held at most 120 ms;
// the DXF reader at least 3x dxf-parser's throughput; vector extraction at most 1.5x getOperatorList, no block
// over 60 ms; the IFC reader at most 0.5x web-ifc's time; the bill reader at most 1.3x ExcelJS. The figures are also written to heavy-window.json beside this
// program for the Chromium side to print them next to its own. BRS_HEAVY_ONLY=part,part runs only those parts.
// Without a display it runs itself again under xvfb-run.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <glib.h>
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

std::string read_text(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct Bench {
    json results;
    json inputs;
    bool done = false;
    std::string error;
    IpcChannel* channel = nullptr;
};

// A named input as the page reads it: a drawing's text, a list of drawings as a JSON array, a binary as base64.
json input_value(const json& inputs, const std::string& name) {
    if (!inputs.contains(name)) return nullptr;
    const json& i = inputs[name];
    if (i.contains("list")) {
        json texts = json::array();
        for (const auto& f : i["list"]) texts.push_back(read_text(f.get<std::string>()));
        return texts.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    std::string bytes = read_text(i.value("file", std::string()));
    if (!i.value("binary", false)) return bytes;
    gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
    std::string out(b64);
    g_free(b64);
    return out;
}

// The program's assets, and a wasm input at "/bench-input/<name>" (web-ifc's, which the page may fetch only
// from its own origin).
void serve_app(WebKitURISchemeRequest* request, gpointer data) {
    auto* b = static_cast<Bench*>(data);
    const std::string path = webkit_uri_scheme_request_get_path(request);
    const std::string prefix = "/bench-input/";
    if (path.rfind(prefix, 0) == 0 && path.size() > 5 && path.compare(path.size() - 5, 5, ".wasm") == 0) {
        const std::string name = path.substr(prefix.size());
        std::string bytes = b->inputs.contains(name) ? read_text(b->inputs[name].value("file", std::string())) : "";
        auto* copy = new std::string(std::move(bytes));
        GInputStream* stream = g_memory_input_stream_new_from_data(copy->data(), static_cast<gssize>(copy->size()),
                                                                    [](gpointer) {});
        g_object_set_data_full(G_OBJECT(stream), "bytes", copy, [](gpointer p) { delete static_cast<std::string*>(p); });
        webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(copy->size()), "application/wasm");
        g_object_unref(stream);
        return;
    }
    serve_asset(request);
}

void serve_ipc(WebKitURISchemeRequest* request, gpointer data) { static_cast<Bench*>(data)->channel->serve_scheme(request); }

gboolean on_bench_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer p) {
    auto* b = static_cast<Bench*>(p);
    json m = message_json(message);
    std::string op = m.is_object() ? m.value("op", "") : "";
    json value = nullptr;
    if (op == "input") {
        value = input_value(b->inputs, m.value("name", ""));
    } else if (op == "done") {
        b->results = m.value("figures", json::object());
        b->done = true;
        gtk_main_quit();
    } else if (op == "error") {
        b->error = m.value("text", "");
        gtk_main_quit();
    }
    reply_json(reply, jsc_value_get_context(message), json{{"ok", true}, {"value", value}});
    return TRUE;
}

// The program's workers among the built page's assets, by the name before their hash ("deflate.worker").
json worker_assets(const fs::path& dist) {
    json out = json::object();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dist / "assets", ec)) {
        std::string name = e.path().filename().string();
        auto at = name.find(".worker");
        std::string ext = e.path().extension().string();
        if (at == std::string::npos || (ext != ".js" && ext != ".mjs")) continue;
        out[name.substr(0, at + 7)] = "/assets/" + name;
    }
    return out;
}

std::string page_script(const std::string& bundle, const json& host) {
    return bundle + R"JS(
;(() => {
  if (window.top !== window) return;
  const bench = (m) => window.webkit.messageHandlers.brs_bench.postMessage(m);
  const go = async () => {
    while (!window.__BRS_READY__) await new Promise((r) => setTimeout(r, 50));
    const host = )JS" + host.dump() + R"JS(;
    host.input = async (name) => {
      const r = await bench({ op: 'input', name });
      if (typeof r?.value !== 'string') throw new Error('no input ' + name);
      return r.value;
    };
    const figures = await __heavyBench.run(host);
    await bench({ op: 'done', figures });
  };
  go().catch((e) => bench({ op: 'error', text: String((e && e.message) || e) }));
})();
)JS";
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::have_display(argc, argv, "window_heavy_bench")) return 0;
    if (!gtk_init_check(nullptr, nullptr)) {
        std::puts("window_heavy_bench: the display cannot be opened, skipped");
        return 0;
    }
    const fs::path web = fs::path(__FILE__).parent_path().parent_path().parent_path() / "web";
    const std::string bundle = read_text(web / "bench" / "out" / "heavyPage.js");
    const std::string inputs = read_text(web / "bench" / "out" / "inputs.json");
    const json assets = worker_assets(web / "dist");
    if (bundle.empty() || inputs.empty() || !assets.contains("deflate.worker")) {
        std::puts("window_heavy_bench: web/bench/out/heavyPage.js, its inputs.json or the built page's workers are missing "
                  "(node web/bench/buildPage.mjs, npm run build)");
        return 1;
    }
    json only = json::array();
    if (const char* o = std::getenv("BRS_HEAVY_ONLY")) {
        std::stringstream s(o);
        for (std::string part; std::getline(s, part, ',');)
            if (!part.empty()) only.push_back(part);
    }

    fs::path home = fs::temp_directory_path() / ("brs-window-heavy-bench-" + std::to_string(getpid()));
    fs::create_directories(home);
    static States states;
    if (!bench::private_states(home, states, "window_heavy_bench")) return 1;
    static CommandTable table = command_table();

    Bench b;
    b.inputs = json::parse(inputs);
    WebKitWebContext* context = make_web_context(home / "webview", home / "cache");
    auto* host = new GtkHost(context);
    b.channel = new IpcChannel(new_invoke_key(), app_origin, table, states, *host);
    webkit_web_context_register_uri_scheme(context, app_scheme, serve_app, &b, nullptr);
    webkit_web_context_register_uri_scheme(context, ipc_scheme, serve_ipc, &b, nullptr);
    auto* window = new AppWindow(context, *b.channel, WindowOptions{home / ".window-state.json", start_url});
    host->set_window(window);
    bench::add_bench_script(*window, page_script(bundle, json{{"assets", assets}, {"only", only},
                                                              {"engine", "heavy work in the real window (WebKitGTK)"}}));
    bench::add_handler(*window, "brs_bench", on_bench_message, &b);

    bench::run_page(*window, home, "window_heavy_bench", b.done, b.error);

    const json& r = b.results;
    std::printf("window_heavy_bench: the page's heavy work in the real window (WebKitGTK), beside its peers\n");
    for (const auto& line : r.value("goals", json::array())) std::printf("  %s\n", line.get<std::string>().c_str());
    std::ofstream(fs::path(argv[0]).parent_path() / "heavy-window.json") << r.dump(-1, ' ', false, json::error_handler_t::replace);
    std::fflush(stdout);
    std::_Exit(r.value("ok", false) ? 0 : 1);
}
