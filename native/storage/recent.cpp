#include "storage/recent.hpp"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "storage/data_file.hpp"

namespace brs::storage {
namespace {

using Paths = std::vector<std::string>;

// A damaged list reads as empty (it starts again at the next change).
Paths parse_list(std::string_view text) {
    auto j = json::parse(text, nullptr, false);
    Paths out;
    if (!j.is_array()) return out;
    for (const auto& e : j) {
        if (!e.is_string()) return {};
        out.push_back(e.get<std::string>());
    }
    return out;
}

fs::path list_path(const DataDir& dir, const ListKind& list) { return dir.active() / recent_file_name(list); }

// For showing: any failure reads as an empty list.
Paths read_for_showing(Disk& disk, const fs::path& path) {
    auto text = disk.read(path);
    return text.ok() ? parse_list(*text) : Paths{};
}

// For changing: only a missing file is an empty list; a list that is there but cannot be read is not
// written over.
Result<Paths> read_for_change(Disk& disk, const fs::path& path) {
    auto text = disk.read(path);
    if (text.ok()) return parse_list(*text);
    if (text.error() == ENOENT) return Paths{};
    return fail(command_error_with_message("file", "تعذّرت قراءة قائمة الملفات الأخيرة: " + error_text(text.error())));
}

Result<json> write_list(Disk& disk, const fs::path& path, const Paths& paths) {
    auto r = replace_file(disk, path, json(paths).dump());
    if (!r.ok())
        return fail(command_error_with_message("file", "تعذّر حفظ قائمة الملفات الأخيرة: " + error_text(r.error().err)));
    return json(nullptr);
}

// The last component of a path, as the file's name; none for "/" or a path ending in "..".
std::optional<std::string> last_component(const std::string& path) {
    std::string last;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        auto part = path.substr(i, j - i);
        if (!part.empty() && part != ".") last = part;
        i = j + 1;
    }
    if (last.empty() || last == "..") return std::nullopt;
    return last;
}

}  // namespace

std::string recent_file_name(const ListKind& list) {
    if (list == "brs") return "recent-projects.json";
    if (list == "ai") return "recent-ai.json";
    if (list == "project") return "project-plans.json";
    return "recent-plans.json";
}

size_t recent_cap(const ListKind& list) { return list == "project" ? 2000 : 24; }

Result<json> recent_add(const DataDir& dir, const Picked& picked, const std::string& path, const ListKind& list,
                        Disk& disk) {
    // A file the user just saved through the program's dialog is theirs as much as one they opened:
    // a drawing saved out of a project file must be listed, or the project's next save leaves it out.
    if (!picked.is_save(path)) TRY_VOID(picked.require_opened(path));
    auto file = list_path(dir, list);
    auto paths = TRY(read_for_change(disk, file));
    std::erase(paths, path);
    paths.insert(paths.begin(), path);
    if (paths.size() > recent_cap(list)) paths.resize(recent_cap(list));
    return write_list(disk, file, paths);
}

json recent_list(const DataDir& dir, const ListKind& list, Disk& disk) {
    json out = json::array();
    for (const auto& p : read_for_showing(disk, list_path(dir, list))) {
        auto name = last_component(p);
        if (!name) continue;
        auto st = disk.stat(p);
        if (!st.ok()) continue;
        out.push_back({{"path", p}, {"name", *name}, {"modified", std::max<int64_t>(st->mtime, 0)}, {"size", st->size}});
    }
    return out;
}

Result<json> recent_open(const DataDir& dir, Picked& picked, const std::string& path, const ListKind& list,
                         Disk& disk) {
    auto paths = read_for_showing(disk, list_path(dir, list));
    if (std::find(paths.begin(), paths.end(), path) == paths.end())
        return fail(command_error_new("bad_path", "هذا الملف ليس في قائمة الملفات الأخيرة."));
    picked.add_opened(path);
    return json(nullptr);
}

Result<json> recent_remove(const DataDir& dir, const std::string& path, const ListKind& list, Disk& disk) {
    auto file = list_path(dir, list);
    auto paths = TRY(read_for_change(disk, file));
    std::erase(paths, path);
    return write_list(disk, file, paths);
}

}  // namespace brs::storage
