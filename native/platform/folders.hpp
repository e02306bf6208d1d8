#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace brs::platform {

// $XDG_DATA_HOME (or ~/.local/share) joined with the application identifier.
std::optional<std::filesystem::path> data_folder(std::string_view app_id);
// $XDG_CONFIG_HOME (or ~/.config) joined with the application identifier.
std::optional<std::filesystem::path> config_folder(std::string_view app_id);
// $XDG_CACHE_HOME (or ~/.cache) joined with the application identifier.
std::optional<std::filesystem::path> cache_folder(std::string_view app_id);
// $XDG_RUNTIME_DIR, or a private folder under the temp folder.
std::filesystem::path runtime_folder();
std::filesystem::path temp_folder();
// The folder holding the running executable.
std::filesystem::path program_folder();

}  // namespace brs::platform
