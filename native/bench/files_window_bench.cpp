// read_file_bytes of a 400 MiB drawing through the real window, side by side with a bare handler of the
// app's own scheme serving the same bytes from memory to fetch().arrayBuffer(), in the same run.
// Goals: at most 1.3x the bare time; the native process's peak (VmHWM) minus idle at most 1.1x the file.
// Without a display it runs itself again under xvfb-run.
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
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

constexpr uint64_t file_size = 400ull * 1024 * 1024;
constexpr int rounds = 3;

// What the callbacks share. It lives in main, and the scheme and message handlers get its address,
// so it must stay in place while the event loop runs.
struct Bench {
    fs::path file;
    GBytes* bare = nullptr;  // the same bytes in memory, loaded after the first read through the window
    long idle_kib = 0;       // resident size when the peak was last reset
    long window_peak_kib = 0;  // largest peak minus idle over the transfers of each kind
    long bare_peak_kib = 0;
    std::vector<json> results;
    GtkHost* host = nullptr;
    IpcChannel* channel = nullptr;
};

// A line of /proc/<pid>/status in KiB, 0 when absent.
long status_kib(const std::string& pid, const std::string& key) {
    std::ifstream f("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key + ":", 0) == 0) return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
    return 0;
}

// The parent's process id, or 0 when the process has gone, which ends the walk in web_processes.
long parent_of(const std::string& pid) {
    std::ifstream f("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("PPid:", 0) == 0) return std::strtol(line.c_str() + 5, nullptr, 10);
    return 0;
}

// The web processes started for this program: WebKit's children (or grandchildren, through its launcher).
std::vector<std::string> web_processes() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        std::string pid = e.path().filename().string();
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
        std::ifstream comm("/proc/" + pid + "/comm");
        std::string name;
        std::getline(comm, name);
        // The kernel cuts a process name to 15 characters, so the last "s" of WebKitWebProcess is
        // missing here.
        if (name.rfind("WebKitWebProces", 0) != 0) continue;
        // Climbs at most four parents and stops at process 1 or at a process that has vanished.
        // Web processes of other programs never reach our own id and are left out.
        for (long p = std::strtol(pid.c_str(), nullptr, 10), depth = 0; p > 1 && depth < 4; ++depth) {
            p = parent_of(std::to_string(p));
            if (p == getpid()) {
                out.push_back(pid);
                break;
            }
        }
    }
    return out;
}

// Sets the peak (VmHWM) back to the resident size now, which becomes the idle level.
void reset_peak(Bench& b) {
    // Writing 5 to clear_refs makes Linux reset the peak. The temporary stream is closed at the
    // end of this statement, so the write has reached the kernel before the resident size is read.
    std::ofstream("/proc/self/clear_refs") << "5";
    b.idle_kib = status_kib("self", "VmRSS");
}

void serve_app(WebKitURISchemeRequest* request, gpointer data) {
    auto* b = static_cast<Bench*>(data);
    // Only this one path is taken over, and only once the bytes are loaded; every other request
    // gets the app's normal assets.
    if (std::string(webkit_uri_scheme_request_get_path(request)) == "/__bench/bare" && b->bare) {
        GInputStream* stream = g_memory_input_stream_new_from_bytes(b->bare);
        WebKitURISchemeResponse* response =
            webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(b->bare)));
        webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
        webkit_uri_scheme_request_finish_with_response(request, response);
        // The request holds its own references by now, so these two drop ours; without them each
        // round would leak a stream and a response.
        g_object_unref(response);
        g_object_unref(stream);
        return;
    }
    serve_asset(request);
}

void serve_ipc(WebKitURISchemeRequest* request, gpointer data) { static_cast<Bench*>(data)->channel->serve_scheme(request); }

GBytes* load_bytes(const fs::path& p) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(p.c_str(), &contents, &length, nullptr)) return nullptr;
    // Takes over the buffer instead of copying it, which avoids a second 400 MiB block.
    return g_bytes_new_take(contents, length);
}

// Drives the measurement from the page's messages: "start", then "read" and "round" once for each
// round, then "done" or "error". The page waits for each reply before its next transfer, so a peak
// is noted and reset with no transfer under way.
gboolean on_bench_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer p) {
    auto* b = static_cast<Bench*>(p);
    json m = message_json(message);
    std::string op = m.is_object() ? m.value("op", "") : "";
    auto peak = [b] { return status_kib("self", "VmHWM") - b->idle_kib; };
    if (op == "start") {
        reset_peak(*b);
    } else if (op == "read") {
        // The peak is taken before the drawing is loaded below; the other way round, those 400 MiB
        // would be charged to the transfer through the window.
        b->window_peak_kib = std::max(b->window_peak_kib, peak());
        if (!b->bare) b->bare = load_bytes(b->file);
        reset_peak(*b);  // the bare handler's own buffer is part of its idle
    } else if (op == "round") {
        b->bare_peak_kib = std::max(b->bare_peak_kib, peak());
        b->results.push_back(m);
        reset_peak(*b);
    } else if (op == "done" || op == "error") {
        if (op == "error") std::fprintf(stderr, "page: %s\n", m.value("text", "").c_str());
        // This only asks the loop to end, so the reply below is still sent.
        gtk_main_quit();
    }
    reply_json(reply, jsc_value_get_context(message), json{{"ok", true}, {"value", nullptr}});
    return TRUE;
}

// Builds the script that times both transfers in the page. It polls until the app's bridge and
// page are ready, then awaits each step so that the two transfers never overlap. Each buffer
// reference is dropped before the next message, so the script does not hold both copies. Dumping
// the path as JSON yields a quoted JavaScript literal, whatever characters the name contains.
std::string page_script(const std::string& path) {
    return R"JS(
(() => {
  if (window.top !== window) return;
  const ask = (m) => window.webkit.messageHandlers.brs_bench.postMessage(m);
  const run = async () => {
    while (!window.__BRS_IPC__ || !window.__BRS_READY__) await new Promise((r) => setTimeout(r, 50));
    const ipc = window.__BRS_IPC__;
    await ask({ op: "start" });
    for (let round = 0; round < )JS" + std::to_string(rounds) + R"JS(; round++) {
      let t = performance.now();
      let bytes = await ipc.invokeBinary("read_file_bytes", { path: )JS" + json(path).dump() + R"JS( });
      const window_ms = performance.now() - t;
      const window_size = bytes.byteLength;
      bytes = null;
      await ask({ op: "read" });
      t = performance.now();
      bytes = await (await fetch("/__bench/bare")).arrayBuffer();
      const bare_ms = performance.now() - t;
      const bare_size = bytes.byteLength;
      bytes = null;
      await ask({ op: "round", window_ms, bare_ms, window_size, bare_size });
    }
    await ask({ op: "done" });
  };
  run().catch((e) => ask({ op: "error", text: String((e && e.message) || JSON.stringify(e)) }));
})();
)JS";
}

void write_drawing(const fs::path& p) {
    std::ofstream f(p, std::ios::binary);
    // The fixed seed gives the same bytes on every run.
    std::mt19937_64 rng(7);
    std::vector<uint64_t> chunk(1 << 17);  // 1 MiB at a time, so writing it leaves no peak behind
    // A chunk is 131072 words of 8 bytes, so 400 writes fill the file exactly.
    for (uint64_t done = 0; done < file_size; done += chunk.size() * 8) {
        for (auto& w : chunk) w = rng();
        f.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size() * 8));
    }
}

// The smallest value of a key over all rounds. A round without the key counts as 1e300 and cannot
// win.
double best(const std::vector<json>& rs, const char* key) {
    double b = 1e300;
    for (const auto& r : rs) b = std::min(b, r.value(key, 1e300));
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    if (!(display && *display) && !(wayland && *wayland)) {
        // The marker shows that this is already the second start, which stops the program from
        // starting itself again without end.
        if (argc > 1 && std::string(argv[1]) == "--under-xvfb") {
            std::puts("files_window_bench: no display, skipped");
            return 0;
        }
        // On success this call does not return; the lines after it run only when xvfb-run could
        // not be started.
        execlp("xvfb-run", "xvfb-run", "-a", argv[0], "--under-xvfb", static_cast<char*>(nullptr));
        std::puts("files_window_bench: no display and no xvfb-run, skipped");
        return 0;
    }
    if (!gtk_init_check(nullptr, nullptr)) {
        std::puts("files_window_bench: the display cannot be opened, skipped");
        return 0;
    }

    // The process id in the name keeps runs at the same time out of each other's folders.
    fs::path home = fs::temp_directory_path() / ("brs-files-window-bench-" + std::to_string(getpid()));
    fs::create_directories(home);
    Bench b;
    b.file = home / "مسقط كبير.dxf";
    write_drawing(b.file);

    static States states;
    if (!bench::private_states(home, states, "files_window_bench")) return 1;
    // Marks the drawing as picked by the user. The text must equal the path given to page_script,
    // because Picked compares exact strings.
    states.picked->add_opened(b.file.string());

    WebKitWebContext* web = make_web_context(home / "webview", home / "cache");
    // Order matters from here: the channel needs the host, the scheme handlers reach the channel
    // through b, and the window needs both the context and the channel. The host learns of its
    // window last.
    b.host = new GtkHost(web);
    b.channel = new IpcChannel(new_invoke_key(), app_origin, command_table(), states, *b.host);
    webkit_web_context_register_uri_scheme(web, app_scheme, serve_app, &b, nullptr);
    webkit_web_context_register_uri_scheme(web, ipc_scheme, serve_ipc, &b, nullptr);
    auto* window = new AppWindow(web, *b.channel, WindowOptions{home / ".window-state.json", start_url});
    b.host->set_window(window);

    WebKitUserScript* s = webkit_user_script_new(page_script(b.file.string()).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(window->content(), s);
    webkit_user_script_unref(s);
    // Connected before the handler name is registered, so no message can arrive without a
    // receiver. The part after "::" must match that name.
    g_signal_connect(window->content(), "script-message-with-reply-received::brs_bench", G_CALLBACK(on_bench_message), &b);
    webkit_user_content_manager_register_script_message_handler_with_reply(window->content(), "brs_bench", nullptr);

    window->show();
    // Blocks until on_bench_message ends the loop.
    gtk_main();

    // Read while the web process is still alive, since its entry in /proc goes with it. This peak
    // is never reset, so it covers the page's whole life and not one transfer.
    long web_peak = 0;
    for (const auto& pid : web_processes()) web_peak = std::max(web_peak, status_kib(pid, "VmHWM"));
    std::error_code ec;
    fs::remove_all(home, ec);

    // An error in the page also ends here, because it leaves fewer results than rounds.
    if (b.results.size() != static_cast<size_t>(rounds)) {
        std::puts("files_window_bench: the page did not finish its rounds");
        // _Exit does not flush the standard streams, so without this the message could be lost
        // when output goes to a pipe.
        std::fflush(stdout);
        std::_Exit(1);
    }
    // A transfer cut short would look fast, so both sizes must equal the file's before any time
    // counts.
    for (const auto& r : b.results) {
        if (r.value("window_size", 0ull) != file_size || r.value("bare_size", 0ull) != file_size) {
            std::puts("files_window_bench: a transfer was short");
            std::fflush(stdout);
            std::_Exit(1);
        }
    }
    const double mib = static_cast<double>(file_size) / (1024.0 * 1024.0);
    // The two minima may come from different rounds; each is the run least disturbed by other
    // load.
    double w = best(b.results, "window_ms"), bare = best(b.results, "bare_ms");
    // KiB to MiB, the unit of the file size it is divided by below.
    double native_peak = static_cast<double>(b.window_peak_kib) / 1024.0;
    double bare_peak = static_cast<double>(b.bare_peak_kib) / 1024.0;
    std::printf("files_window_bench: read_file_bytes of %.0f MiB, best of %d rounds\n", mib, rounds);
    for (const auto& r : b.results)
        std::printf("  round: window %.0f ms, bare %.0f ms\n", r.value("window_ms", 0.0), r.value("bare_ms", 0.0));
    std::printf("  through the window      %8.0f ms  (%.0f MiB/s)\n", w, mib / (w / 1000));
    std::printf("  bare handler (baseline) %8.0f ms  (%.0f MiB/s)\n", bare, mib / (bare / 1000));
    // With a bare time of 1000 ms the window may take 1300 ms, and for the 400 MiB file the native
    // peak may rise 440 MiB above idle. Both goals decide the exit status.
    const bool time_met = w / bare <= 1.3, memory_met = native_peak / mib <= 1.1;
    std::printf("  ratio %.2fx (goal at most 1.3x): %s\n", w / bare, time_met ? "met" : "NOT met");
    std::printf("  native peak minus idle  %8.0f MiB = %.2fx the file (goal at most 1.1x): %s\n", native_peak,
                native_peak / mib, memory_met ? "met" : "NOT met");
    std::printf("  bare handler peak minus idle %3.0f MiB = %.2fx the file (baseline)\n", bare_peak, bare_peak / mib);
    std::printf("  web process peak        %8.0f MiB (reported only)\n", static_cast<double>(web_peak) / 1024.0);
    std::fflush(stdout);
    // The window's objects and the runtime's threads are left to the process's end.
    std::_Exit(time_met && memory_met ? 0 : 1);
}
