#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace brs::files {

struct FolderFile {
    std::string path;  // full path
    std::string rel;   // relative to the chosen folder
};

struct FolderWalk {
    std::string root;  // the chosen folder's last component, empty for "/"
    std::vector<FolderFile> files;  // sorted by rel
};

// The plan and bill files in a chosen folder and up to four levels below it: hidden ("." and "~"
// names) skipped, links to folders never entered, at most `cap` files, sorted by relative path.
FolderWalk walk_folder(const std::filesystem::path& folder, size_t cap = 1500);

}  // namespace brs::files
