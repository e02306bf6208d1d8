// Start to the page's first script: the real program against a bare WebKitGTK window showing an empty
// page, runs alternating between the two, each in fresh XDG data, configuration, cache and runtime folders.
// Both post a mark when the page's scripts have run (DOMContentLoaded comes after the page's module script),
// and the time is taken from the fork to the mark line on the child's standard output.
// Goal: at most 1.2x the bare window. Without a display it runs itself again under xvfb-run.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "bench/window_bench.hpp"

namespace fs = std::filesystem;
using namespace brs;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int pairs = 10;
constexpr const char* mark = "BRS_BENCH_MARK";

// The real program's test hook prints this line and quits once the page's scripts have run.
constexpr const char* real_script = R"JS(
(() => {
  if (window.top !== window) return;
  document.addEventListener('DOMContentLoaded', () => {
    const post = (m) => window.webkit.messageHandlers.brs_test.postMessage(m);
    post({ op: 'print', text: 'BRS_BENCH_MARK' }).then(() => post({ op: 'quit' }));
  });
})();
)JS";

constexpr const char* bare_script = R"JS(
(() => {
  document.addEventListener('DOMContentLoaded', () => window.webkit.messageHandlers.mark.postMessage(1));
})();
)JS";

void on_bare_mark(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
    std::printf("%s\n", mark);
    std::fflush(stdout);
    gtk_main_quit();
}

// The baseline: a plain window with a web view and nothing of the program.
int bare_window() {
    if (!gtk_init_check(nullptr, nullptr)) return 1;
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* s = webkit_user_script_new(bare_script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, s);
    webkit_user_script_unref(s);
    g_signal_connect(content, "script-message-received::mark", G_CALLBACK(on_bare_mark), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "mark");
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><html><head></head><body></body></html>",
                              "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}

// One start in fresh folders: milliseconds from the fork to the mark, none when it never came.
std::optional<double> one_start(const fs::path& root, int run, const std::vector<std::string>& argv,
                                const fs::path& script) {
    fs::path home = root / ("run-" + std::to_string(run));
    fs::create_directories(home);
    fs::path runtime = home / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("BRS_TEST_SCRIPT", script.c_str(), 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    std::optional<double> ms;
    std::string seen;
    auto deadline = t0 + std::chrono::seconds(60);
    while (!ms && Clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) continue;
        char buf[4096];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
        if (seen.find(mark) != std::string::npos)
            ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    // The child quits by itself after the mark; a stuck one is ended after a grace period.
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = 0;
            break;
        }
        usleep(50'000);
    }
    if (pid) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(out[0]);
    std::error_code ec;
    fs::remove_all(home, ec);
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--bare-window") return bare_window();
    if (!bench::have_display(argc, argv, "window_start_bench")) return 0;

    fs::path root = fs::temp_directory_path() / ("brs-window-start-bench-" + std::to_string(getpid()));
    fs::create_directories(root);
    fs::path script = root / "mark.js";
    std::ofstream(script) << real_script;
    std::string self = fs::canonical("/proc/self/exe").string();
    const std::vector<std::string> real_argv{BRS_BIN};
    const std::vector<std::string> bare_argv{self, "--bare-window"};

    // One start of each first, so both find the shared libraries and fonts in the page cache.
    one_start(root, 0, real_argv, script);
    one_start(root, 1, bare_argv, script);
    std::vector<double> real, bare;
    for (int i = 0; i < pairs; ++i) {
        // Alternating which goes first, so neither always follows the other.
        bool real_first = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            bool is_real = (k == 0) == real_first;
            auto ms = one_start(root, 2 + 2 * i + k, is_real ? real_argv : bare_argv, script);
            if (!ms) {
                std::printf("window_start_bench: the %s start posted no mark\n", is_real ? "program's" : "bare");
                std::error_code ec;
                fs::remove_all(root, ec);
                return 1;
            }
            (is_real ? real : bare).push_back(*ms);
        }
    }
    std::error_code ec;
    fs::remove_all(root, ec);

    double r = median(real), b = median(bare);
    std::printf("window_start_bench: start to the page's first script, %d alternating runs each\n", pairs);
    for (int i = 0; i < pairs; ++i) std::printf("  run %2d: program %6.0f ms, bare %6.0f ms\n", i + 1, real[i], bare[i]);
    std::printf("  program (median)       %8.0f ms  (best %.0f)\n", r, *std::min_element(real.begin(), real.end()));
    std::printf("  bare window (baseline) %8.0f ms  (best %.0f)\n", b, *std::min_element(bare.begin(), bare.end()));
    std::printf("  ratio %.2fx (goal at most 1.2x): %s\n", r / b, r / b <= 1.2 ? "met" : "NOT met");
    return r / b <= 1.2 ? 0 : 1;
}
