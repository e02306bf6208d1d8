/*
 * Builds two callbacks that read the data folder on demand, one visiting snapshot texts and one
 * listing recent paths. Both hold `dir` by reference, so it must outlive the returned struct.
 */
#include "files/dropped_sources.hpp"

#include <cerrno>

#include "storage/disk.hpp"
#include "storage/recent.hpp"
#include "storage/snapshots.hpp"

namespace brs::files {

DroppedReferenceSources dropped_sources(const DataDir& dir) {
    DroppedReferenceSources s;
    s.snapshot_texts = [&dir](const std::function<void(std::string_view)>& each) -> bool {
        storage::Disk& disk = storage::real_disk();
        for (const std::string& name : storage::snapshot_names(disk, dir.active() / "backups")) {
            auto text = storage::snapshot_read(dir, name, disk);
            // Texts already handed to `each` are not taken back, so false means the visit was only
            // partial.
            if (!text.ok()) return false;
            each(text->get_ref<const std::string&>());
        }
        return true;
    };
    s.recent_paths = [&dir](std::string_view list) -> std::optional<std::vector<std::string>> {
        auto bytes = storage::real_disk().read(dir.active() / storage::recent_file_name(std::string(list)));
        if (!bytes.ok()) {
            // A list that was never written is simply empty; other read errors give nullopt, so
            // the caller can tell the two apart.
            if (bytes.error() == ENOENT) return std::vector<std::string>{};
            return std::nullopt;
        }
        // A damaged list names nothing, as it does for the recent-list commands.
        std::vector<std::string> out;
        // With exceptions off, malformed JSON yields a discarded value, which is not an array, so
        // `out` stays empty.
        auto j = json::parse(*bytes, nullptr, false);
        if (j.is_array())
            for (const auto& e : j)
                if (e.is_string()) out.push_back(e.get<std::string>());
        return out;
    };
    return s;
}

}  // namespace brs::files
