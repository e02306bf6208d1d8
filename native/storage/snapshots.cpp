/*
 * Keeps one copy per day of the active folder's company.brs in "backups", and lists and reads
 * those copies. The helpers turn a clock value into a day number, a day number into a file name,
 * and a file name back into its number. snapshot_names filters and orders the folder by that
 * number, and trimming, listing and reading all start from its result. Taking a snapshot copies
 * the file as it stands, so the data key is loaded only when one is read back.
 */
#include "storage/snapshots.hpp"

#include <algorithm>
#include <charconv>

#include "storage/container.hpp"
#include "storage/data_file.hpp"
#include "storage/data_key.hpp"

namespace brs::storage {
namespace {

constexpr std::string_view prefix = "company-";
constexpr std::string_view suffix = ".brs";

}  // namespace

uint64_t snapshot_day(int64_t unix_secs) {
    if (unix_secs < 0) return 0;
    // The shift moves the day boundary to 21:00 UTC: 75599 + 10800 gives day 0, and 75600 + 10800
    // = 86400 gives day 1. Negative times have already returned, since the cast would turn them
    // into huge days.
    return (static_cast<uint64_t>(unix_secs) + 10800) / 86400;
}

std::string snapshot_name(uint64_t day) { return std::string(prefix) + std::to_string(day) + std::string(suffix); }

bool is_snapshot_name(std::string_view name) {
    // The prefix and suffix cannot overlap, so a match has at least 12 characters and the
    // subtraction in snapshot_number cannot wrap. UTF-8 is required because the names go into
    // JSON.
    return name.size() >= 8 && name.starts_with(prefix) && name.ends_with(suffix) && valid_utf8(name);
}

uint64_t snapshot_number(std::string_view name) {
    auto digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    uint64_t n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // A number too large for 64 bits gives 0, like a name without digits, so such files sort as
    // the oldest and are trimmed first.
    return ec == std::errc() && end == digits.data() + digits.size() ? n : 0;
}

std::vector<std::string> snapshot_names(Disk& disk, const fs::path& backups) {
    std::vector<std::string> names;
    auto listed = disk.list(backups);
    if (!listed.ok()) return names;
    for (auto& n : *listed)
        if (is_snapshot_name(n)) names.push_back(std::move(n));
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return snapshot_number(a) < snapshot_number(b); });
    return names;
}

void take_snapshot(Disk& disk, const fs::path& active, int64_t now) {
    auto backups = active / "backups";
    auto target = backups / snapshot_name(snapshot_day(now));
    auto there = exists(disk, target);
    if (!there.ok()) return;
    // Later saves on the same day skip the copy, so the snapshot keeps the state of the day's
    // first successful copy.
    if (!*there) {
        if (!make_dirs(disk, backups).ok()) return;
        if (!copy_file_atomic(disk, active / "company.brs", target).ok()) return;
    }
    // Trimmed on every save, not only after a new snapshot: a save cut short between the copy and the
    // trim must not leave eight.
    bool removed = false;
    auto names = snapshot_names(disk, backups);
    // Adding on the left avoids an unsigned wrap when fewer than seven exist. With nine names,
    // indexes 0 and 1 are removed.
    for (size_t i = 0; i + snapshots_kept < names.size(); ++i) removed |= disk.remove(backups / names[i]).ok();
    // Temporaries a crash left behind on other days.
    if (auto all = disk.list(backups); all.ok())
        for (const auto& n : *all)
            if (n.starts_with(prefix) && n.ends_with(".tmp")) removed |= disk.remove(backups / n).ok();
    if (!*there || removed) (void)disk.sync_dir(backups);
}

json snapshots_list(const DataDir& dir, Disk& disk) {
    auto backups = dir.active() / "backups";
    auto names = snapshot_names(disk, backups);
    json out = json::array();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        auto st = disk.stat(backups / *it);
        // Skips a file that vanished after the listing, and a negative time, which the unsigned
        // cast below would turn into a huge one.
        if (!st.ok() || st->mtime < 0) continue;
        out.push_back({{"name", *it}, {"at", static_cast<uint64_t>(st->mtime)}, {"size", st->size}});
    }
    return out;
}

Result<json, std::string> snapshot_read(const DataDir& dir, std::string_view name, Disk& disk) {
    auto backups = dir.active() / "backups";
    auto names = snapshot_names(disk, backups);
    // Only a name the folder listed: nothing outside "backups" can be reached.
    if (std::find(names.begin(), names.end(), name) == names.end())
        return fail(std::string("النسخة غير موجودة"));
    auto key = TRY(load_data_key(disk, dir.base));
    auto bytes = disk.read(backups / std::string(name));
    if (!bytes.ok()) return fail("تعذّرت قراءة النسخة: " + error_text(bytes.error()));
    auto text = TRY(open_container(key, bytes.release_value()));
    if (!valid_utf8(text)) return fail(std::string("النسخة ليست نصاً صالحاً"));
    return json(std::move(text));
}

}  // namespace brs::storage
