#pragma once
#include <chrono>
#include <string>

namespace brs {

// The update-watch mode: waits for the installer, reports its result in the status file and starts
// the program again unless the installer already did within `patience`. Never opens a window.
// Answers the exit status.
int run_update_watch(const std::string& installer, const std::string& program, const std::string& status,
                     std::chrono::milliseconds patience = std::chrono::seconds(14));

}  // namespace brs
