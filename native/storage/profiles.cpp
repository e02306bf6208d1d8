#include "storage/profiles.hpp"

#include <array>
#include <cerrno>
#include <mutex>
#include <optional>
#include <system_error>

#include "storage/data_file.hpp"

namespace brs::storage {
namespace {

// What belongs to a profile and moves with it, in the order it is moved.
constexpr std::array<std::string_view, 6> moved_entries = {
    "company.brs", "company.brs.bak", "recent-plans.json", "recent-ai.json", "takeoffs", "backups"};

// A move in progress, so that one cut short (a crash, a locked file) is finished by the next call and
// never leaves a profile's data split between two folders. Its name cannot be an account id.
constexpr std::string_view marker_name = "move.json";

CommandError bad_id() { return command_error_new("bad_request", "معرّف حساب غير صالح"); }

CommandError folder_error(int err) {
    return command_error_with_message("file", "تعذّر إنشاء مجلد البيانات: " + error_text(err));
}

CommandError move_error(std::string_view entry, int err) {
    return command_error_with_message("file", "تعذّر نقل " + std::string(entry) + ": " + error_text(err));
}

// A folder whose "company.brs" cannot be looked at counts as having data: nothing is moved onto it
// and nothing is taken for absent.
bool has_data(Disk& disk, const fs::path& folder) {
    auto there = exists(disk, folder / "company.brs");
    return !there.ok() || *there;
}

bool other_profile_has_data(Disk& disk, const fs::path& base, std::string_view key) {
    auto names = disk.list(base / "profiles");
    if (!names.ok()) return false;
    for (const auto& n : *names) {
        if (n == "guest" || n == key) continue;
        auto st = disk.stat(base / "profiles" / n);
        if (st.ok() && st->is_dir && has_data(disk, base / "profiles" / n)) return true;
    }
    return false;
}

// Moves a folder onto `to`; when `to` is already there its content is merged in, and a name both hold
// stays where it is in `from` (nothing inside `to` is overwritten, nothing is dropped).
Result<void, int> move_folder(Disk& disk, const fs::path& from, const fs::path& to) {
    auto moved = disk.rename_no_replace(from, to);
    if (moved.ok()) return {};
    if (moved.error() != EEXIST && moved.error() != ENOTEMPTY) return moved;
    auto target = disk.stat(to);
    if (!target.ok()) return fail(target.error());
    if (!target->is_dir) return fail(EEXIST);
    auto names = disk.list(from);
    if (!names.ok()) return fail(names.error());
    for (const auto& n : *names) {
        auto st = disk.stat(from / n);
        if (!st.ok()) return fail(st.error());
        if (st->is_dir) {
            TRY_VOID(move_folder(disk, from / n, to / n));
            continue;
        }
        auto r = disk.rename_no_replace(from / n, to / n);
        if (!r.ok() && r.error() != EEXIST) return r;
    }
    (void)disk.remove(from);  // left when a name was held on both sides
    TRY_VOID(disk.sync_dir(to));
    return {};
}

Result<void> move_entries(Disk& disk, const fs::path& from, const fs::path& to) {
    auto made = make_dirs(disk, to);
    if (!made.ok()) return fail(folder_error(made.error()));
    for (auto entry : moved_entries) {
        auto src = from / entry;
        auto st = disk.stat(src);
        if (!st.ok()) {
            if (st.error() == ENOENT) continue;
            return fail(move_error(entry, st.error()));
        }
        auto r = st->is_dir ? move_folder(disk, src, to / entry) : disk.rename_no_replace(src, to / entry);
        // A file the target already holds stays where it is on both sides: nothing is overwritten.
        if (!r.ok() && r.error() != EEXIST) return fail(move_error(entry, r.error()));
    }
    auto synced = disk.sync_dir(to);
    if (synced.ok()) synced = disk.sync_dir(from);
    if (!synced.ok()) return fail(move_error(moved_entries.back(), synced.error()));
    return {};
}

fs::path source_folder(const fs::path& base, bool from_guest) {
    return from_guest ? base / "profiles" / "guest" : base;
}

// Records the move, makes it, and drops the record once every entry is across.
Result<void> move_profile_data(Disk& disk, const fs::path& base, bool from_guest, std::string_view key) {
    auto profiles = base / "profiles";
    auto made = make_dirs(disk, profiles);
    if (!made.ok()) return fail(folder_error(made.error()));
    json marker = {{"from", from_guest ? "guest" : ""}, {"to", key}};
    auto wrote = write_file_atomic(disk, profiles / marker_name, marker.dump());
    if (!wrote.ok()) return fail(command_error_with_message("file", wrote.release_error()));
    TRY_VOID(move_entries(disk, source_folder(base, from_guest), profiles / std::string(key)));
    (void)disk.remove(profiles / marker_name);
    (void)disk.sync_dir(profiles);
    return {};
}

// Finishes a move an earlier call began and did not complete.
Result<void> resume_move(Disk& disk, const fs::path& base) {
    auto path = base / "profiles" / marker_name;
    auto text = disk.read(path);
    if (!text.ok()) {
        if (text.error() == ENOENT || text.error() == ENOTDIR) return {};
        return fail(move_error(marker_name, text.error()));
    }
    auto marker = json::parse(*text, nullptr, false);
    std::optional<std::string> from, to;
    if (marker.is_object() && marker.value("from", json()).is_string() && marker.value("to", json()).is_string()) {
        from = marker["from"].get<std::string>();
        to = marker["to"].get<std::string>();
    }
    // Only ever written whole by move_profile_data; anything else is not a move of ours.
    if (!from || !to || (*from != "" && *from != "guest") || !valid_account_id(*to) || *to == "guest") {
        (void)disk.remove(path);
        return {};
    }
    TRY_VOID(move_entries(disk, source_folder(base, *from == "guest"), base / "profiles" / *to));
    (void)disk.remove(path);
    (void)disk.sync_dir(base / "profiles");
    return {};
}

std::optional<std::unique_lock<std::mutex>> take(DataLock& lock) {
    try {
        return std::unique_lock(lock.mutex);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

CommandError lock_error() { return command_error_new("internal", "تعذّر قفل ملف البيانات"); }

}  // namespace

bool valid_account_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

Result<json> set_profile(DataDir& dir, DataLock& lock, std::string_view key, Disk& disk) {
    if (!valid_account_id(key)) return fail(bad_id());
    auto held = take(lock);
    if (!held) return fail(lock_error());
    // A copy that is not the folder's writer still switches, but moves no data.
    const bool writer = dir.writable();
    if (writer) TRY_VOID(resume_move(disk, dir.base));

    auto target = dir.base / "profiles" / std::string(key);
    bool migrated = writer && key != "guest" && has_data(disk, dir.base) && !has_data(disk, target) &&
                    !other_profile_has_data(disk, dir.base, key);
    if (migrated) TRY_VOID(move_profile_data(disk, dir.base, false, key));
    auto made = make_dirs(disk, target);
    if (!made.ok()) return fail(folder_error(made.error()));
    {
        std::lock_guard g(dir.mutex);
        dir.account = std::string(key);
    }
    auto now_there = exists(disk, target / "company.brs");
    return json{{"migrated", migrated}, {"has_data", now_there.ok() && *now_there}};
}

Result<json> adopt_guest(const DataDir& dir, DataLock& lock, std::string_view key, Disk& disk) {
    if (!valid_account_id(key) || key == "guest") return fail(bad_id());
    auto held = take(lock);
    if (!held) return fail(lock_error());
    if (!dir.writable()) return fail(command_error_new("busy", other_writer_text));
    TRY_VOID(resume_move(disk, dir.base));

    auto guest = dir.base / "profiles" / "guest";
    auto target = dir.base / "profiles" / std::string(key);
    auto guest_there = exists(disk, guest / "company.brs");
    if (!guest_there.ok() || !*guest_there || has_data(disk, target)) return json(false);
    TRY_VOID(move_profile_data(disk, dir.base, true, key));
    return json(true);
}

}  // namespace brs::storage
