#pragma once
#include <string>

namespace brs {

// The update-watch mode: waits for the installer, reports its result in the status file and starts
// the program again. Never opens a window. Answers the exit status.
int run_update_watch(const std::string& installer, const std::string& program, const std::string& status);

}  // namespace brs
