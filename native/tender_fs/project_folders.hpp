#pragma once
// Project folders: a link from a project to a folder on this computer, and the folder's usable files.
#include <filesystem>
#include <string>

#include "app/result.hpp"
#include "app/states.hpp"

namespace brs {

inline constexpr size_t project_links_max = 500;
inline constexpr size_t listing_files_max = 1500;
inline constexpr int listing_depth_max = 4;

// Walks the folder and adds every listed file to the opened paths.
json list_project_folder(const std::string& id, const std::filesystem::path& canonical, Picked& picked);

Result<json> link_project_folder(const std::filesystem::path& data_dir, const std::string& chosen, Picked& picked);
Result<json> open_project_folder(const std::filesystem::path& data_dir, const std::string& id, Picked& picked);

}  // namespace brs
