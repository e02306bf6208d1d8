/*
 * Runs the file dialogs and records each accepted path in Picked, as opened or as a save target,
 * before handing it to the page as JSON. read_file_bytes, save_file and reveal_saved ask Picked
 * about a path first, so recording is what makes a path usable there. A dialog path that is not
 * valid UTF-8 is neither recorded nor returned.
 */
#include "files/picked_dialogs.hpp"

#include <filesystem>

#include "app/text.hpp"
#include "files/file_names.hpp"
#include "files/folder_walk.hpp"
#include "platform/interface_language.hpp"

namespace brs::files {
namespace {

std::vector<std::string> to_strings(Extensions list) { return {list.begin(), list.end()}; }

// The open dialogs' filters, in the page's language.
std::string open_filter_name() {
    return platform::interface_is_english() ? "Plans, BOQ & images" : "المخططات وجداول الكميات والصور";
}
std::string project_filter_name() { return platform::interface_is_english() ? "Brisotane project" : "مشروع بريسوتان"; }

// The match is exact, so "CSV" or ".csv" is not accepted: the list holds lower-case names without
// a dot.
bool is_allowed_save_type(const std::string& ext) {
    for (std::string_view allowed : save_extensions)
        if (ext == allowed) return true;
    return false;
}

}  // namespace

json pick_files(DialogProvider& dialogs, Picked& picked) {
    auto chosen = dialogs.open_files({{open_filter_name(), to_strings(open_filter_extensions)}}, true);
    json out = json::array();
    for (const std::string& path : chosen) {
        // The page receives text; a path that is not UTF-8 could never be named back by it.
        if (!valid_utf8(path)) continue;
        picked.add_opened(path);
        out.push_back(path);
    }
    return out;
}

json pick_folder(DialogProvider& dialogs, Picked& picked) {
    auto folder = dialogs.pick_folder();
    if (!folder) return nullptr;
    FolderWalk walk = walk_folder(*folder);
    json files = json::array();
    for (const FolderFile& f : walk.files) {
        if (!valid_utf8(f.path)) continue;  // the chosen folder's own path may not be text
        // Files are recorded one by one and the folder itself is not, so a file the walk left out
        // gains nothing from this choice.
        picked.add_opened(f.path);
        files.push_back({{"path", f.path}, {"rel", f.rel}});
    }
    // The root is only a label, so it may be repaired into valid text. A repaired path would name
    // a different file, which is why paths are skipped instead.
    return {{"root", valid_utf8(walk.root) ? walk.root : utf8_lossy(walk.root)}, {"files", std::move(files)}};
}

json pick_project(DialogProvider& dialogs, Picked& picked) {
    auto chosen = dialogs.open_files({{project_filter_name(), to_strings(project_extensions)}}, false);
    if (chosen.empty() || !valid_utf8(chosen.front())) return nullptr;
    picked.add_opened(chosen.front());
    return chosen.front();
}

// The order of `offered` matters. With {"xlsx", "csv"}, "plan.CSV" is kept as typed, while
// "plan.v2" becomes "plan.v2.xlsx". An empty list leaves the path alone.
std::string with_offered_extension(const std::string& path, const std::vector<std::string>& offered) {
    std::vector<std::string_view> views(offered.begin(), offered.end());
    if (offered.empty() || has_extension(std::filesystem::path(path).filename().string(), views)) return path;
    return path + "." + offered.front();
}

Result<json> pick_save(DialogProvider& dialogs, Picked& picked, const std::string& default_name,
                       const std::string& filter_name, const std::vector<std::string>& extensions) {
    // The same filtered list feeds the dialog and the appended extension, so the recorded path
    // ends in an allowed type whatever the page asked for.
    std::vector<std::string> kept;
    for (const std::string& ext : extensions)
        if (is_allowed_save_type(ext)) kept.push_back(ext);
    if (kept.empty()) return fail(command_error_new("bad_files", "نوع ملف غير مسموح للحفظ."));
    auto chosen = dialogs.save_file(default_name, {{filter_name, kept}});
    // A cancelled dialog and a path that is not text look alike to the page: null, with nothing
    // recorded.
    if (!chosen || !valid_utf8(*chosen)) return json(nullptr);
    std::string path = with_offered_extension(*chosen, kept);
    // Recorded only once the extension is settled, so the page gets back exactly the string that
    // was recorded.
    picked.add_save(path);
    return json(path);
}

// `base` must already be a save target, and the name rules keep out separators and "..", so the
// join stays in that folder. "/tmp/plan.xlsx" with "plan.csv" gives "/tmp/plan.csv".
Result<json> allow_beside(Picked& picked, const std::string& name, const std::string& base) {
    TRY_VOID(picked.require_save(base));
    if (!allowed_beside_name(name)) return fail(command_error_new("bad_files", "اسم ملف غير مسموح."));
    std::filesystem::path parent = std::filesystem::path(base).parent_path();
    // A bare file name as `base` has no folder part to join with.
    if (parent.empty()) return fail(command_error_new("bad_request", "مسار غير صالح"));
    std::string path = (parent / name).string();
    picked.add_save(path);
    return json(path);
}

}  // namespace brs::files
