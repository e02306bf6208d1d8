// A tender export through the real window: `tender_begin_export` in an output folder recorded as the
// folder dialog would record it, then 297 files of 100 KiB and 3 of 50 MiB as raw bodies of
// `tender_write_files`, sent as the page sends them (files up to 8 MiB to a body, a larger file alone,
// three bodies in flight) and, for the reading, one file to a body with one in flight.
// Side by side, in the same run and alternating, a floor loop writes the same files (same names, same bytes)
// with a temporary file, fsync, rename and a folder fsync each. Goal: at most 1.5x the floor.
// For the reading, the same bodies also go to a bare handler that drops them: the cost of the bytes alone.
// Without a display it runs itself again under xvfb-run.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <mutex>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app/command_table.hpp"
#include "app/settings.hpp"
#include "app/setup.hpp"
#include "app/states.hpp"
#include "bench/window_bench.hpp"
#include "platform/gtk/app_window.hpp"
#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/gtk_host.hpp"
#include "platform/gtk/invoke_key.hpp"
#include "platform/gtk/ipc_channel.hpp"
#include "tender_fs/export.hpp"

using namespace brs;
using namespace brs::gtk;
namespace fs = std::filesystem;

namespace {

// Compares exporting a fixed set of files through the program's window with writing them directly,
// and exits 0 when the page's way stays within its goal. The page's script sets the pace: it asks
// for the file list, then in each round calls for the floor loop, both export modes and the bare
// posts, awaiting one before it starts the next. on_bench_message does the floor's work, checks
// what was written and stores the times in the Bench that main owns. Times inside the write
// command gather in two globals under a mutex and move into the round's ExportRun. After the loop
// main needs a full set of rounds, then prints medians and ratios.
constexpr size_t small_size = 100 * 1024;
// Also the dividing line between large and small bodies in the timed command: a large file's body
// is this size plus its list, while a batch of small ones stays within 8 MiB.
constexpr size_t big_size = 50ull * 1024 * 1024;
constexpr int small_count = 297;
constexpr int big_count = 3;
// Odd, so the median is a measured value. Four kinds of run rotate, so the fifth round starts with
// the floor again, as the first did.
constexpr int rounds = 5;

struct File {
    std::string rel;  // "<folder>/<name>", as the page names it in the body's list
    bool big;
};

// The export's files: the three large drawings spread among the documents.
std::vector<File> export_files() {
    std::vector<File> files;
    int smalls = 0, bigs = 0;
    for (int i = 0; i < small_count + big_count; ++i) {
        // The large files land at positions 50, 150 and 250 of 300. The counts must fit this
        // pattern: a fourth large file would need at least 351 positions.
        if (i % 100 == 50 && bigs < big_count) {
            files.push_back({"مخططات/مخطط-" + std::to_string(++bigs) + ".dwg", true});
        } else {
            char name[64];
            // The counter rises for small files alone, so the names run from 001 to 297 without a
            // gap where a large file stands.
            std::snprintf(name, sizeof name, "مستندات/بند-%03d.pdf", ++smalls);
            files.push_back({name, false});
        }
    }
    return files;
}

// The same bytes the page makes: the top byte of i times a large odd number.
std::string pattern(size_t size) {
    std::string s(size, '\0');
    // The product wraps at 32 bits, as Math.imul does in the page, so both sides get equal bytes:
    // index 1 gives 158 and index 2 gives 60. The cast to an unsigned type comes first to keep the
    // wrap defined.
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(i) * 2654435761u) >> 24);
    return s;
}

// Time spent inside `tender_write_files` itself (on the runtime's threads), since the last round.
std::mutex g_write_mutex;
// Both sums are read and written under the mutex. They add up the time of each call, so calls that
// overlap can total more than the time that passed.
double g_write_big_ms = 0, g_write_small_ms = 0;

// One export as seen from both ends. The page's times include carrying the bytes, the command's do
// not, so the gap between them shows the transport's share. In the page's way several bodies are
// in flight, so big_ms adds waits that may overlap.
struct ExportRun {
    double ms = 0;
    double big_ms = 0;                         // the three large files' share, seen from the page
    double command_big_ms = 0, command_small_ms = 0;  // inside `tender_write_files`
};

struct Bench {
    fs::path home;
    std::string out_id;
    std::vector<File> files;
    std::string small, big;
    // One entry a round, in order. Its length also numbers the next floor folder.
    std::vector<double> floor_ms;
    std::vector<double> floor_big_ms;  // the three large files' share
    // Indexed by the page's mode, 1 or 2, so slot 0 stays empty.
    std::vector<ExportRun> exports[3];
    std::vector<double> bare_ms;  // the same bodies to a bare handler, no file written  // by the number of writes in flight
    // Set by a failed floor, check or page. It doesn't stop the page's rounds, but any text here
    // makes main reject the whole run; a later failure replaces an earlier one.
    std::string failure;
    bool done = false;
    IpcChannel* channel = nullptr;
};

// write may take just part of the bytes, so the loop moves on by what was taken. An interrupted
// call is repeated; a result of 0 counts as failure, or the loop might never end.
bool write_all(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The floor: each file through a temporary name, flushed, renamed and its folder flushed.
std::string floor_loop(Bench& b, const fs::path& root) {
    fs::create_directories(root);
    double big_ms = 0;
    for (const File& f : b.files) {
        // The clock starts before the folder is made, so a large file's share covers all its
        // steps, up to the folder's flush.
        auto t = std::chrono::steady_clock::now();
        fs::path final_path = root / fs::path(f.rel);
        fs::create_directories(final_path.parent_path());
        fs::path tmp = final_path;
        // += lengthens the file name instead of adding a path part, so the temporary file lies in
        // its final folder and the rename stays within one file system.
        tmp += ".0000abcd.brstmp";
        // O_EXCL refuses a name that already exists. Each round has a folder of its own, so the
        // fixed suffix doesn't clash.
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return "floor: cannot create " + tmp.string();
        // The data is flushed before the rename, so the final name doesn't appear ahead of its
        // contents on disk. A failed write skips the flush.
        bool ok = write_all(fd, f.big ? b.big : b.small) && ::fsync(fd) == 0;
        ::close(fd);
        if (!ok || ::rename(tmp.c_str(), final_path.c_str()) != 0) return "floor: cannot write " + final_path.string();
        // The rename is a change to the folder, and flushing the file doesn't cover it; the folder
        // needs its own fsync.
        int dir = ::open(final_path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0 || ::fsync(dir) != 0) return "floor: cannot flush " + final_path.parent_path().string();
        ::close(dir);
        if (f.big) big_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
    }
    // Reached when every file was written. After a failure this list is shorter than floor_ms, but
    // main stops on the failure text before it indexes either.
    b.floor_big_ms.push_back(big_ms);
    return "";
}

// Every file is there with its size and nothing else was left behind.
std::string check_export(const Bench& b, const fs::path& root) {
    // The total count finds leftovers, such as a temporary file, which the loop by name below
    // would miss. A missing root counts as 0 files. An empty answer means the export passed; sizes
    // are compared, not contents.
    size_t seen = 0;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(root, ec))
        if (e.is_regular_file()) ++seen;
    if (seen != b.files.size()) return "the export holds " + std::to_string(seen) + " files";
    for (const File& f : b.files) {
        auto size = fs::file_size(root / fs::path(f.rel), ec);
        if (ec || size != (f.big ? big_size : small_size)) return "the export's " + f.rel + " is short or missing";
    }
    return "";
}

// The bytes alone, with no file: a bare handler of the app's own scheme reading each body and dropping it.
void serve_app(WebKitURISchemeRequest* request, gpointer) {
    if (std::string(webkit_uri_scheme_request_get_path(request)) == "/__bench/discard") {
        size_t size = 0;
        if (GInputStream* in = webkit_uri_scheme_request_get_http_body(request)) {
            static char buf[1 << 16];
            // Ends at the end of the body and on a read error alike. A body cut short shows in the
            // size sent back, which the page compares with what it posted.
            for (gssize n; (n = g_input_stream_read(in, buf, sizeof buf, nullptr, nullptr)) > 0;)
                size += static_cast<size_t>(n);
            g_object_unref(in);
        }
        finish_request(request, 200, json{{"size", size}}.dump(), "application/json", {});
        return;
    }
    // Any other path is the page's own asset, so the window loads as usual.
    serve_asset(request);
}

void serve_ipc(WebKitURISchemeRequest* request, gpointer data) { static_cast<Bench*>(data)->channel->serve_scheme(request); }

// Runs in the GTK loop and replies after the work is done. The page awaits that reply, so a floor
// loop and its cleanup are over before the next kind of run starts. The reply says ok even when a
// check failed; the failure waits in b->failure for main.
gboolean on_bench_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer p) {
    auto* b = static_cast<Bench*>(p);
    json m = message_json(message);
    std::string op = m.is_object() ? m.value("op", "") : "";
    json value = nullptr;
    std::error_code ec;
    if (op == "setup") {
        json files = json::array();
        for (const File& f : b->files) files.push_back({{"rel", f.rel}, {"big", f.big}});
        value = {{"outId", b->out_id}, {"files", files}};
    } else if (op == "floor") {
        fs::path root = b->home / ("floor-" + std::to_string(b->floor_ms.size()));
        auto t = std::chrono::steady_clock::now();
        std::string err = floor_loop(*b, root);
        // Taken before the check and the removal, so neither counts towards the floor. It is
        // stored on failure too.
        b->floor_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
        if (err.empty()) err = check_export(*b, root);
        if (!err.empty()) b->failure = err;
        fs::remove_all(root, ec);
    } else if (op == "exported") {
        // The page stopped its clock before posting this, so checking and deleting the export
        // below add nothing to its time.
        ExportRun run{m.value("ms", 0.0), m.value("big_ms", 0.0)};
        {
            std::lock_guard lock(g_write_mutex);
            // The page posts after all its bodies are answered, and the timed command adds its
            // time before it returns an answer. So the sums hold this export whole, and setting
            // them to 0 starts the next one clean.
            run.command_big_ms = g_write_big_ms;
            run.command_small_ms = g_write_small_ms;
            g_write_big_ms = g_write_small_ms = 0;
        }
        // inFlight carries the page's mode, not a count of bodies: mode 2 has three in flight. Any
        // other value goes to slot 1.
        b->exports[m.value("inFlight", 1) == 2 ? 2 : 1].push_back(run);
        fs::path root = fs::path(m.value("path", ""));
        std::string err = check_export(*b, root);
        if (!err.empty()) b->failure = err;
        fs::remove_all(root, ec);
    } else if (op == "bare") {
        b->bare_ms.push_back(m.value("ms", 0.0));
    } else if (op == "done" || op == "error") {
        if (op == "error") b->failure = "page: " + m.value("text", "");
        // An error also ends the loop but leaves done false.
        b->done = op == "done";
        gtk_main_quit();
    }
    // The page's ask unwraps value: the outId and file list for setup, null for the rest.
    reply_json(reply, jsc_value_get_context(message), json{{"ok", true}, {"value", value}});
    return TRUE;
}

const char* mode_name(int k) { return k == 2 ? "the page's way" : "one file to a body"; }

// The driver run in the page. Its workers share one position in the file list and take batches
// from it without awaiting in between, so no file is sent twice. 81 small files fit in 8 MiB
// (8,294,400 of 8,388,608 bytes), and a large file ends the batch before it. In the page's way the
// 300 files thus make 9 bodies of 50, 1, 81, 18, 1, 81, 18, 1 and 49 files; in mode 1 they make
// 300.
std::string page_script() {
    return R"JS(
(() => {
  if (window.top !== window) return;
  const ask = (m) => window.webkit.messageHandlers.brs_bench.postMessage(m).then((a) => a.value);
  const fill = (size) => {
    const a = new Uint8Array(size);
    for (let i = 0; i < size; i++) a[i] = Math.imul(i, 2654435761 | 0) >>> 24;
    return a;
  };
  const run = async () => {
    while (!window.__BRS_IPC__ || !window.__BRS_READY__) await new Promise((r) => setTimeout(r, 50));
    const ipc = window.__BRS_IPC__;
    const { outId, files } = await ask({ op: 'setup' });
    const small = fill()JS" + std::to_string(small_size) + R"JS(), big = fill()JS" + std::to_string(big_size) + R"JS();
    // The body as the page's tenderFilesBody makes it: a 4-byte length, the list, the bytes.
    const bodyOf = (batch) => {
      const list = new TextEncoder().encode(JSON.stringify(batch.map((f) => ({ rel: f.rel, size: f.bytes.length }))));
      const body = new Uint8Array(4 + list.length + batch.reduce((n, f) => n + f.bytes.length, 0));
      new DataView(body.buffer).setUint32(0, list.length, true);
      body.set(list, 4);
      let at = 4 + list.length;
      for (const f of batch) { body.set(f.bytes, at); at += f.bytes.length; }
      return body;
    };
    // Mode 2 is the page's way (exportWrite.ts): files up to 8 MiB to a body, a larger one alone, three
    // bodies in flight, so bytes keep crossing while a body's files are flushed. Mode 1 is one file
    // to a body and one body at a time.
    const BATCH = 8 * 1024 * 1024;
    const exportOnce = async (mode) => {
      const t = performance.now();
      const begun = await ipc.invoke('tender_begin_export', { outId, name: 'مناقصة المبنى الإداري' });
      let big_ms = 0, next = 0;
      const take = () => {
        const batch = [];
        let size = 0;
        while (next < files.length) {
          const f = files[next], bytes = f.big ? big : small;
          if (batch.length > 0 && (mode === 1 || size + bytes.length > BATCH)) break;
          batch.push({ rel: f.rel, bytes, big: f.big });
          size += bytes.length;
          next++;
        }
        return batch;
      };
      const worker = async () => {
        for (let batch = take(); batch.length > 0; batch = take()) {
          const w = performance.now();
          const a = await ipc.invokeRaw('tender_write_files', bodyOf(batch), { 'x-export': begun.id });
          if (a.written.length !== batch.length) throw new Error('a body was not written whole');
          if (batch.some((f) => f.big)) big_ms += performance.now() - w;
        }
      };
      await Promise.all(Array.from({ length: mode === 2 ? 3 : 1 }, worker));
      await ask({ op: 'exported', inFlight: mode, ms: performance.now() - t, big_ms, path: begun.path });
    };
    for (let r = 0; r < )JS" + std::to_string(rounds) + R"JS(; r++) {
      // Rotating the order, so none always finds the disk after the same other's flushes.
      const bareOnce = async () => {
        const t = performance.now();
        for (const f of files) {
          const a = await (await fetch('/__bench/discard', { method: 'POST', body: f.big ? big : small })).json();
          if (a.size !== (f.big ? big : small).byteLength) throw new Error('short body');
        }
        await ask({ op: 'bare', ms: performance.now() - t });
      };
      const runs = [() => ask({ op: 'floor' }), () => exportOnce(1), () => exportOnce(2), bareOnce];
      for (let k = 0; k < runs.length; k++) await runs[(r + k) % runs.length]();
    }
    await ask({ op: 'done' });
  };
  run().catch((e) => ask({ op: 'error', text: String((e && e.message) || JSON.stringify(e)) }));
})();
)JS";
}

}  // namespace

int main(int argc, char** argv) {
    if (!bench::have_display(argc, argv, "window_tender_export_bench")) return 0;
    if (!gtk_init_check(nullptr, nullptr)) {
        std::puts("window_tender_export_bench: the display cannot be opened, skipped");
        return 0;
    }

    Bench b;
    b.home = fs::temp_directory_path() / ("brs-tender-export-bench-" + std::to_string(getpid()));
    // Made before record_output_folder is given this path below. It creates the home folder too.
    fs::create_directories(b.home / "out");
    static States states;
    if (!bench::private_states(b.home, states, "window_tender_export_bench")) return 1;
    // The output folder as the folder dialog's command records it.
    auto picked = record_output_folder(*states.dirs, (b.home / "out").string(), default_protected_folders());
    if (!picked) {
        std::fprintf(stderr, "window_tender_export_bench: %s\n", picked.error().message.c_str());
        return 1;
    }
    // Reaches the page in the setup answer, and comes back as the outId of tender_begin_export.
    b.out_id = picked->id;
    b.files = export_files();
    // Both contents are made once, before the window opens, so making them falls in no measured
    // time.
    b.small = pattern(small_size);
    b.big = pattern(big_size);

    WebKitWebContext* web = make_web_context(b.home / "webview", b.home / "cache");
    auto* host = new GtkHost(web);
    // The program's table, with `tender_write_files` timed around its own work, so the transport's share shows.
    static CommandTable table;
    for (const auto& [name, spec] : command_table().all()) {
        // The table's own entry stays as it is; the copy gets the wrapper. The wrapper holds the
        // original handler by value, so it doesn't depend on the entry it came from. Other
        // commands are added unchanged.
        CommandSpec copy = spec;
        if (name == "tender_write_files")
            copy.handler = [inner = spec.handler](Call& c) {
                auto t = std::chrono::steady_clock::now();
                Answer a = inner(c);
                double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
                // Locked after the time is taken, so waiting for another call's update isn't
                // counted. The body's size picks the sum, which works because a large file is
                // never batched with small ones.
                std::lock_guard lock(g_write_mutex);
                (c.invoke.body->size() >= big_size ? g_write_big_ms : g_write_small_ms) += ms;
                return a;
            };
        table.add(std::move(copy));
    }
    // Made after the table is filled and before the window that takes it. The host gets its window
    // last, since the window needs the channel and the channel needs the host.
    b.channel = new IpcChannel(new_invoke_key(), app_origin, table, states, *host);
    webkit_web_context_register_uri_scheme(web, app_scheme, serve_app, nullptr, nullptr);
    webkit_web_context_register_uri_scheme(web, ipc_scheme, serve_ipc, &b, nullptr);
    auto* window = new AppWindow(web, *b.channel, WindowOptions{b.home / ".window-state.json", start_url});
    host->set_window(window);
    bench::add_bench_script(*window, page_script());
    bench::add_handler(*window, "brs_bench", on_bench_message, &b);

    // gtk_main returns once the page posts done or error, so the lists in b are read after it.
    window->show();
    gtk_main();
    std::error_code ec;
    // With the error code, a folder that can't be removed doesn't throw and lose the results.
    fs::remove_all(b.home, ec);

    // The loops below index these lists by round, so each must hold exactly rounds entries.
    if (!b.done || !b.failure.empty() || b.floor_ms.size() != rounds || b.exports[1].size() != rounds ||
        b.exports[2].size() != rounds || b.bare_ms.size() != rounds) {
        std::printf("window_tender_export_bench: %s\n", b.failure.empty() ? "the page did not finish" : b.failure.c_str());
        std::fflush(stdout);
        std::_Exit(1);
    }
    // 297 files of 100 KiB are about 29 MiB and the large ones 150, so 179 MiB in all.
    const double mib = (small_count * static_cast<double>(small_size) + big_count * static_cast<double>(big_size)) /
                       (1024.0 * 1024.0);
    // Sorts a copy, so the lists keep their order by round. For five values it picks index 2, the
    // middle one.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("window_tender_export_bench: %d files of 100 KiB and %d of 50 MiB (%.0f MiB), %d rounds in turn\n",
                small_count, big_count, mib, rounds);
    for (size_t i = 0; i < static_cast<size_t>(rounds); ++i) {
        std::printf("  round %zu: floor %5.0f ms (large files %4.0f); the bytes alone to a bare handler %5.0f ms\n", i + 1,
                    b.floor_ms[i], b.floor_big_ms[i], b.bare_ms[i]);
        for (int k : {1, 2}) {
            const ExportRun& e = b.exports[k][i];
            std::printf("    export, %-24s %5.0f ms (large files %4.0f; inside tender_write_files %4.0f + %4.0f): %.2fx\n",
                        mode_name(k), e.ms, e.big_ms, e.command_big_ms, e.command_small_ms, e.ms / b.floor_ms[i]);
        }
    }
    double f = median(b.floor_ms);
    std::printf("  floor loop                       %6.0f ms median (%.0f MiB/s)\n", f, mib / (f / 1000));
    // Floor plus bare estimates an export that writes like the floor and also carries the bytes
    // through the web view, one after the other.
    double bare = median(b.bare_ms);
    std::printf("  the bytes alone to a bare handler %5.0f ms median (%.0f MiB/s): floor plus this is %.2fx the floor\n",
                bare, mib / (bare / 1000), (f + bare) / f);
    bool met = false;  // the page's way
    for (int k : {1, 2}) {
        std::vector<double> ms, ratios, inside;
        for (size_t i = 0; i < static_cast<size_t>(rounds); ++i) {
            ms.push_back(b.exports[k][i].ms);
            // Each export is divided by the floor of its own round, so a spell of slow disk weighs
            // on both. Exports of 130, 260, 140, 150 and 120 ms over floors of 100, 200, 100, 100
            // and 100 give a median ratio of 1.3, where dividing the medians would give 1.4.
            ratios.push_back(b.exports[k][i].ms / b.floor_ms[i]);
            inside.push_back(b.exports[k][i].command_big_ms + b.exports[k][i].command_small_ms);
        }
        double e = median(ms), ratio = median(ratios);
        std::printf("  through the window, %-24s %6.0f ms median (%.0f MiB/s), %.0f ms of it inside tender_write_files\n",
                    mode_name(k), e, mib / (e / 1000), median(inside));
        if (k == 1) {
            std::printf("  ratio %.2fx %s, the median of the rounds' ratios (for the reading)\n", ratio, mode_name(k));
        } else {
            std::printf("  ratio %.2fx %s, the median of the rounds' ratios (goal at most 1.5x): %s\n", ratio,
                        mode_name(k), ratio <= 1.5 ? "met" : "NOT met");
            // The exit code rests on this mode alone; mode 1 is printed and doesn't count.
            met = ratio <= 1.5;
        }
    }
    // _Exit doesn't flush stdio, so without this the report could be lost when stdout is a pipe or
    // file.
    std::fflush(stdout);
    // The window's objects and the runtime's threads are left to the process's end.
    std::_Exit(met ? 0 : 1);
}
