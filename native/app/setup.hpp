#pragma once
#include <string>
#include <vector>

#include "app/result.hpp"
#include "app/settings.hpp"
#include "app/states.hpp"

namespace brs {

// Prepares the data folder, the HTTPS client, the stored credentials and the six states, then looks
// at the command line for a project file. Fails (with the system text) when the data folder cannot be made.
// The service origin as stored: any trailing "/" removed.
std::string without_trailing_slashes(std::string origin);

Result<void, std::string> setup(States& states, const Settings& settings, const std::vector<std::string>& args);

}  // namespace brs
