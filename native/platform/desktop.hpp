#pragma once
#include <filesystem>
#include <string>

#include "app/result.hpp"

namespace brs::platform {

// Opens a URL in the system browser (xdg-open by argument list, never a shell). Fails with the system text.
Result<void, std::string> open_url(const std::string& url);
// Opens a folder in the file manager.
Result<void, std::string> open_folder(const std::filesystem::path& path);
// Shows a file selected in the file manager (FileManager1 over D-Bus), falling back to opening its folder.
Result<void, std::string> reveal_file(const std::filesystem::path& path);

}  // namespace brs::platform
