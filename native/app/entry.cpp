#include "app/entry.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "app/assets.hpp"
#include "app/context.hpp"
#include "app/settings.hpp"
#include "app/shell.hpp"
#include "app/states.hpp"
#include "app/text.hpp"
#include "update/update_watch.hpp"

namespace brs {
namespace {

constexpr size_t context_stack_size = 8u * 1024 * 1024;

// The generated context: the deployment's settings and the embedded page it is shown with.
struct ContextBuild {
    Settings settings;
    bool ok = false;
};

void build_context(void* arg) {
    auto& build = *static_cast<ContextBuild*>(arg);
    build.settings = load_settings();
    build.ok = find_asset("/" + std::string(context::start_page)).has_value();
}

void* trampoline(void* p) {
    auto* job = static_cast<std::pair<void (*)(void*), void*>*>(p);
    job->first(job->second);
    return nullptr;
}

}  // namespace

Mode choose_mode(const std::vector<std::string>& args) {
    if (args.size() < 2 || args[1] != "--update-watch") return Mode::Shell;
    return args.size() >= 5 ? Mode::UpdateWatch : Mode::EndAtOnce;
}

int startup_failure(std::string_view error) {
    std::fprintf(stderr, "تعذّر تشغيل البرنامج: %.*s\n", static_cast<int>(error.size()), error.data());
    return 101;
}

bool run_on_context_thread(void (*work)(void*), void* arg) {
    std::pair<void (*)(void*), void*> job{work, arg};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    int rc = pthread_attr_setstacksize(&attr, context_stack_size);
    pthread_t thread{};
    if (rc == 0) rc = pthread_create(&thread, &attr, trampoline, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::fprintf(stderr, "cannot create the context thread with an 8 MiB stack: %s\n", std::strerror(rc));
        return false;
    }
    pthread_join(thread, nullptr);
    return true;
}

int run_program(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(utf8_lossy(argv[i]));

    // 1. The mode, before anything else is touched.
    switch (choose_mode(args)) {
        case Mode::UpdateWatch: run_update_watch(args[2], args[3], args[4]); return 0;
        case Mode::EndAtOnce: return 0;
        case Mode::Shell: break;
    }

    // 2. The generated context, on its own thread with a large stack.
    ContextBuild context;
    if (!run_on_context_thread(build_context, &context)) return 101;
    if (!context.ok) return 101;

    // 3. The window shell: single-instance hand-over, then setup, then the window and its loop
    //    (the order is spelt out in app/shell.hpp).
    States states;
    return run_window_shell(states, context.settings, std::move(args));
}

}  // namespace brs
