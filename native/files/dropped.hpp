#pragma once
// Files dropped on the window, kept as copies under "dropped/<id>/<name>" in the active data folder,
// and the clean-up of copies nothing refers to any more.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"
#include "app/states.hpp"

namespace brs::files {

// 16 lower-case hex digits of SipHash-1-3 (zero keys) over the body's length (u64 LE) and the body.
std::string dropped_id(std::string_view body);

// Keeps a copy of `body` under its sanitised "x-name" header (still encoded) and answers its path,
// which joins the opened paths.
Result<std::string> keep_dropped(const std::filesystem::path& active, Picked& picked, const std::string* x_name,
                                 const std::optional<std::string>& body);

// Adds to `ids` the lower-cased id of every "dropped", any run of "/" or "\", 16 hex digits in `text`.
void find_dropped_references(std::string_view text, std::set<std::string>& ids);
// The id named by a path whose lower-cased, "\"-separated form contains "\dropped\": the component after it.
std::optional<std::string> dropped_component(std::string_view path);

// What the data store can tell the clean-up about the active folder. Each may be left empty.
// A source that cannot be read answers false / nullopt, and then nothing is removed: a copy named
// only there would otherwise be lost.
struct DroppedReferenceSources {
    // Calls `each` with the decrypted text of every snapshot of the company database.
    std::function<bool(const std::function<void(std::string_view)>& each)> snapshot_texts;
    // The paths held by one recent list: "brs" (project files), "ai", "project", or "" (drawings);
    // an empty list when its file is not there.
    std::function<std::optional<std::vector<std::string>>(std::string_view list)> recent_paths;
};

struct CleanupResult {
    uint64_t removed = 0;
    uint64_t bytes = 0;
};

// Removes every copy folder older than 30 days (at `now`, Unix seconds) whose id is neither in `keep`
// nor referenced by a snapshot, a project file of the "brs" list or a path of any recent list.
// A folder is renamed aside before it is removed and its age looked at again there, so a copy that
// keep_dropped handed out meanwhile stays.
CleanupResult dropped_cleanup(const std::filesystem::path& active, const std::vector<std::string>& keep,
                              const DroppedReferenceSources& sources, double now);

}  // namespace brs::files
