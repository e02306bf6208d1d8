/*
 * Stores take-off documents by key under "takeoffs", with "backups" and "trash" folders beside
 * them. Keys are checked before they become part of a path, and file names carry the rest of the
 * state: a backup's two numbers, or the second a document was trashed. Saving and loading go
 * through the encrypted data-file helpers, while trashing and restoring are plain renames. Loading
 * an absent key first tries to bring its newest trashed copy back. Housekeeping relies on the same
 * names to decide what has expired and which backups no longer belong to a document.
 */
#include "takeoff/store.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "storage/container.hpp"
#include "storage/data_file.hpp"

namespace brs::takeoff {
namespace {

const char* const bad_key = "مفتاح حصر غير صالح";

bool hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Accepts decimal digits after at most one leading "+". Empty text, any other character or a value
// too large for T gives nullopt, so a bad name is never mistaken for number 0.
template <typename T>
std::optional<T> parse_unsigned(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    T v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        T d = static_cast<T>(c - '0');
        // Tests for overflow before multiplying. For 32 bits with v = 429496729, digit 5 passes
        // and gives 4294967295, while digit 6 lowers the limit to 429496728 and is refused.
        if (v > (static_cast<T>(-1) - d) / 10) return std::nullopt;
        v = static_cast<T>(v * 10 + d);
    }
    return v;
}

fs::path takeoffs(const Folders& f) { return f.active / "takeoffs"; }
fs::path trash_dir(const Folders& f) { return takeoffs(f) / "trash"; }
fs::path backups_dir(const Folders& f) { return takeoffs(f) / "backups"; }

Result<fs::path> takeoff_file_path(const Folders& f, const std::string& key) {
    // A valid key is hexadecimal digits only, so it cannot bring a separator or ".." into the
    // path.
    if (!valid_key(key)) return fail(command_error_new("bad_request", bad_key));
    return takeoffs(f) / (key + ".json");
}

Result<fs::path> takeoff_backup_dir(const Folders& f, const std::string& key) {
    if (!valid_key(key)) return fail(command_error_new("bad_request", bad_key));
    return backups_dir(f) / key;
}

// A folder that is missing or cannot be listed counts as empty; callers cannot tell the two apart.
std::vector<std::string> names_in(storage::Disk& disk, const fs::path& dir) {
    auto r = disk.list(dir);
    return r ? r.release_value() : std::vector<std::string>{};
}

// Files whose names do not parse are left out, so trimming neither counts nor removes them. Order
// is by "at" alone; equal values keep the listing order, whatever their "n".
std::vector<Backup> list_takeoff_backups(storage::Disk& disk, const fs::path& dir) {
    std::vector<Backup> out;
    for (auto& name : names_in(disk, dir))
        if (auto p = parse_backup_name(name)) out.push_back({p->first, p->second, name});
    std::stable_sort(out.begin(), out.end(), [](const Backup& a, const Backup& b) { return a.at < b.at; });
    return out;
}

Result<Doc> read_doc(storage::Disk& disk, const Folders& f, const fs::path& path) {
    auto r = storage::read_data_file(disk, f.base, path);
    if (!r) return fail(command_error_with_message("file", r.release_error()));
    return r.release_value();
}

// Entries that are links are never followed or removed through: only real folders are swept.
bool is_real_dir(const fs::path& p) {
    struct stat st {};
    // lstat describes the link itself, so a link to a folder is not a folder here. A path that
    // cannot be examined is not one either.
    return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Empties the folder before removing it. Failures are ignored; what remains is tried again the
// next time housekeeping finds the folder orphaned.
void remove_tree(storage::Disk& disk, const fs::path& dir) {
    for (auto& name : names_in(disk, dir)) {
        fs::path child = dir / name;
        if (is_real_dir(child)) remove_tree(disk, child);
        else (void)disk.remove(child);
    }
    (void)disk.remove(dir);
}

}  // namespace

bool valid_key(std::string_view key) {
    return key.size() >= 16 && key.size() <= 64 && std::all_of(key.begin(), key.end(), hex);
}

std::optional<std::pair<uint64_t, uint32_t>> parse_backup_name(std::string_view name) {
    if (name.size() < 5 || !name.ends_with(".json")) return std::nullopt;
    auto stem = name.substr(0, name.size() - 5);
    // Splits at the first dash: "12-3.json" gives 12 and 3, while "1-2-3.json" fails because "2-3"
    // is not a number.
    auto dash = stem.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    auto at = parse_unsigned<uint64_t>(stem.substr(0, dash));
    auto n = parse_unsigned<uint32_t>(stem.substr(dash + 1));
    if (!at || !n) return std::nullopt;
    return std::pair{*at, *n};
}

std::optional<std::pair<std::string, uint64_t>> parse_trash_name(std::string_view name) {
    if (name.size() < 5 || !name.ends_with(".json")) return std::nullopt;
    auto stem = name.substr(0, name.size() - 5);
    // Splits at the last dot, so the seconds are the final part. The key part is not validated
    // here; load compares it with the key it wants.
    auto dot = stem.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    auto secs = parse_unsigned<uint64_t>(stem.substr(dot + 1));
    if (!secs) return std::nullopt;
    return std::pair{std::string(stem.substr(0, dot)), *secs};
}

Result<void> save(storage::Disk& disk, const Folders& f, const std::string& key, std::string_view json) {
    if (json.size() > document_max) return fail(command_error_new("too_large", "الحصر أكبر من المسموح حفظه."));
    auto path = TRY(takeoff_file_path(f, key));
    if (auto w = storage::write_encrypted_file(disk, f.base, path, json); !w)
        return fail(command_error_with_message("file", "تعذّر حفظ الحصر: " + w.error()));
    return {};
}

Result<Doc> load(storage::Disk& disk, const Folders& f, const std::string& key) {
    auto path = TRY(takeoff_file_path(f, key));
    // Only a document that is really absent comes back from the trash; one we cannot read stays an error.
    auto there = disk.stat(path);
    if (!there && (there.error() == ENOENT || there.error() == ENOTDIR)) {
        std::optional<std::pair<uint64_t, std::string>> newest;
        for (auto& name : names_in(disk, trash_dir(f))) {
            auto t = parse_trash_name(name);
            // With copies trashed at 100 and 250, the one from 250 is restored and the other stays
            // in the trash. On a tie the first one listed wins.
            if (t && t->first == key && (!newest || t->second > newest->first)) newest = std::pair{t->second, name};
        }
        // Never over a document that appeared meanwhile.
        if (newest) (void)disk.rename_no_replace(trash_dir(f) / newest->second, path);
    }
    // Reached whether the document was there, was restored or is still absent, so a failed restore
    // is not reported separately.
    return read_doc(disk, f, path);
}

std::vector<std::string> list(storage::Disk& disk, const Folders& f) {
    std::vector<std::string> keys;
    for (auto& name : names_in(disk, takeoffs(f))) {
        if (name.size() <= 5 || !name.ends_with(".json")) continue;
        auto stem = name.substr(0, name.size() - 5);
        // The "trash" and "backups" folders have already dropped out for lacking ".json"; this
        // drops files whose stem is not a key.
        if (valid_key(stem)) keys.push_back(stem);
    }
    return keys;
}

uint64_t trash(storage::Disk& disk, const Folders& f, const std::vector<std::string>& keys) {
    uint64_t moved = 0;
    for (auto& key : keys) {
        // Stricter than valid_key: only full 64-digit keys can be trashed, and shorter ones are
        // skipped without being counted.
        if (key.size() != 64 || !valid_key(key)) continue;
        fs::path doc = takeoffs(f) / (key + ".json");
        if (!disk.stat(doc)) continue;
        if (!storage::make_dirs(disk, trash_dir(f))) continue;
        // A negative clock would put a minus sign in the name, and parse_trash_name would then
        // refuse it, leaving the file out of reach of both load and the purge.
        int64_t now = std::max<int64_t>(0, disk.now());
        if (disk.rename(doc, trash_dir(f) / (key + "." + std::to_string(now) + ".json"))) ++moved;
    }
    return moved;
}

Result<void> backup_save(storage::Disk& disk, const Folders& f, const std::string& key, uint64_t at, uint32_t n,
                         std::string_view json) {
    if (json.size() > document_max)
        return fail(command_error_new("too_large", "النسخة الاحتياطية أكبر من المسموح حفظه."));
    auto dir = TRY(takeoff_backup_dir(f, key));
    auto path = dir / (std::to_string(at) + "-" + std::to_string(n) + ".json");
    if (auto w = storage::write_encrypted_file(disk, f.base, path, json); !w)
        return fail(command_error_with_message("file", "تعذّر حفظ النسخة الاحتياطية: " + w.error()));
    auto all = list_takeoff_backups(disk, dir);
    // Runs after the write, so the new backup counts towards the ten. With twelve listed, the two
    // with the lowest "at" go; age means "at", not the order of writing.
    for (size_t i = 0; i + backups_kept < all.size(); ++i) (void)disk.remove(dir / all[i].name);
    return {};
}

Result<std::vector<Backup>> backup_list(storage::Disk& disk, const Folders& f, const std::string& key) {
    auto dir = TRY(takeoff_backup_dir(f, key));
    return list_takeoff_backups(disk, dir);
}

Result<Doc> backup_load(storage::Disk& disk, const Folders& f, const std::string& key, uint64_t at) {
    auto dir = TRY(takeoff_backup_dir(f, key));
    for (auto& b : list_takeoff_backups(disk, dir))
        if (b.at == at) return read_doc(disk, f, dir / b.name);
    // No match is an empty success, not an error. If several backups share "at", the first in
    // sorted order is returned.
    return Doc{};
}

void housekeeping(storage::Disk& disk, const Folders& f) {
    for (auto& name : names_in(disk, takeoffs(f))) {
        if (fs::path(name).extension() != ".json") continue;
        auto bytes = disk.read(takeoffs(f) / name);
        if (bytes && bytes->size() >= 4 && !storage::is_container(*bytes))
            (void)storage::read_data_file(disk, f.base, takeoffs(f) / name);
    }

    int64_t now = disk.now();
    // With now = 2592100 the cutoff is 100: a copy stamped 99 is removed and one stamped 100
    // stays. A clock at or below the retention time gives 0, and then nothing is purged.
    uint64_t cutoff = now > trash_retention ? static_cast<uint64_t>(now - trash_retention) : 0;
    auto trashed = names_in(disk, trash_dir(f));
    for (auto& name : trashed)
        if (auto t = parse_trash_name(name); t && t->second < cutoff) (void)disk.remove(trash_dir(f) / name);
    // Listed again after the purge, so a key whose last trashed copy has just expired loses its
    // backups in this same run.
    trashed = names_in(disk, trash_dir(f));

    for (auto& name : names_in(disk, backups_dir(f))) {
        if (name.size() < 16 || !std::all_of(name.begin(), name.end(), hex)) continue;
        fs::path dir = backups_dir(f) / name;
        if (!is_real_dir(dir)) continue;
        if (disk.stat(takeoffs(f) / (name + ".json"))) continue;
        bool in_trash = std::any_of(trashed.begin(), trashed.end(),
                                    [&](const std::string& t) { return t.rfind(name + ".", 0) == 0; });
        if (!in_trash) remove_tree(disk, dir);
    }
}

}  // namespace brs::takeoff
