#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "app/host.hpp"
#include "app/states.hpp"

namespace brs {

// Finds the first argument (after the program path) naming an existing ".brs" file; records it as
// opened and pending. Relative paths resolve against `cwd`.
bool capture_open_arg(States& states, const std::vector<std::string>& args, const std::filesystem::path& cwd);

// A second start handed its arguments over: record its project file, tell the page, bring the window forward.
void on_second_instance(States& states, Host& host, const std::vector<std::string>& args,
                        const std::filesystem::path& cwd);

}  // namespace brs
