#include "app/entry.hpp"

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

}  // namespace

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
    if (!context.ok) return startup_failure("the embedded page has no start page");

    // 3. The window shell: single-instance hand-over, then setup, then the window and its loop
    //    (the order is spelt out in app/shell.hpp).
    States states;
    return run_window_shell(states, context.settings, std::move(args));
}

}  // namespace brs
