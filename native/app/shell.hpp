#pragma once
// The window shell, implemented in platform/gtk (the only code that sees GTK or WebKit).
#include <string>
#include <vector>

#include "app/settings.hpp"
#include "app/states.hpp"

namespace brs {

// Runs the desktop shell and answers the process's exit status. Called by run_program after the mode
// choice and the context thread, on the main thread. The order inside is part of the contract:
//  1. Single instance first: if another instance of this user runs, hand it `args` and the working
//     folder and return 0 at once: no setup, no window, no file touched. The running instance calls
//     on_second_instance(states, host, args, cwd) on its main thread.
//  2. Plugins in their order: single-instance, opener, dialog, window-state.
//  3. setup(states, settings, args) on the main thread, before the window loads the page, so every state
//     is registered before the first command. A failure: return startup_failure(error) (prints the message,
//     answers 101).
//  4. The window "main" from app/context.hpp, the embedded assets with the content security policy, and
//     dispatch(command_table(), states, host, ...) as the invoke handler.
//  5. The event loop until the last window closes; return 0. A window or plugin failure: startup_failure.
int run_window_shell(States& states, const Settings& settings, std::vector<std::string> args);

}  // namespace brs
