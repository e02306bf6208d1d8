#include "files/folder_walk.hpp"

#include <algorithm>
#include <utility>

#include "app/text.hpp"
#include "files/file_names.hpp"

namespace brs::files {
namespace {

namespace fs = std::filesystem;

constexpr int deepest_entered = 3;  // folders at depth <= 3 push their sub-folders

std::string last_component(const fs::path& folder) {
    std::string s = folder.string();
    while (!s.empty() && s.back() == '/') s.pop_back();
    return fs::path(s).filename().string();
}

}  // namespace

FolderWalk walk_folder(const fs::path& folder, size_t cap) {
    FolderWalk walk{last_component(folder), {}};
    std::vector<std::pair<fs::path, int>> stack{{folder, 0}};
    while (!stack.empty() && walk.files.size() < cap) {
        auto [dir, depth] = std::move(stack.back());
        stack.pop_back();

        std::error_code ec;
        std::vector<std::pair<std::string, fs::directory_entry>> entries;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            entries.emplace_back(it->path().filename().string(), *it);
        if (ec) continue;  // an unreadable folder is skipped
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

        for (const auto& [name, e] : entries) {
            // A name the page cannot receive as text could never be read back by it either.
            if (name.empty() || name[0] == '.' || name[0] == '~' || !valid_utf8(name)) continue;
            std::error_code tec;
            if (e.is_symlink(tec)) {
                // Links to files are listed; links to folders are not followed (no escape, no loops).
                if (!e.is_regular_file(tec)) continue;
            } else if (e.is_directory(tec)) {
                if (depth <= deepest_entered) stack.emplace_back(e.path(), depth + 1);
                continue;
            }
            if (!e.is_regular_file(tec) || !has_extension(name, scan_extensions)) continue;
            fs::path rel = e.path().lexically_relative(folder);
            walk.files.push_back({e.path().string(), rel.empty() ? name : rel.string()});
            if (walk.files.size() >= cap) break;
        }
    }
    std::sort(walk.files.begin(), walk.files.end(), [](const auto& a, const auto& b) { return a.rel < b.rel; });
    return walk;
}

}  // namespace brs::files
