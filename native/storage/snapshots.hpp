#pragma once
// Daily snapshots of the company database in "backups": "company-<day>.brs", the day counted at UTC+3,
// the newest seven kept.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"
#include "app/states.hpp"
#include "storage/disk.hpp"

namespace brs::storage {

inline constexpr size_t snapshots_kept = 7;

// floor((seconds + 10800) / 86400); a clock before 1970 gives day 0.
uint64_t snapshot_day(int64_t unix_secs);
std::string snapshot_name(uint64_t day);
bool is_snapshot_name(std::string_view name);
// The number between "company-" and ".brs"; 0 when it does not read as an unsigned decimal.
uint64_t snapshot_number(std::string_view name);
// The snapshot names in `backups`, oldest number first (equal numbers in listing order); empty when
// the folder cannot be listed.
std::vector<std::string> snapshot_names(Disk& disk, const fs::path& backups);

// After a save: the day's snapshot of "company.brs" if there is none yet, then the oldest ones beyond
// seven removed. Every failure here is ignored; no failure leaves a partial snapshot.
void take_snapshot(Disk& disk, const fs::path& active, int64_t now);

// [{name, at, size}], newest first; never fails.
json snapshots_list(const DataDir& dir, Disk& disk = real_disk());
// The text of one listed snapshot.
Result<json, std::string> snapshot_read(const DataDir& dir, std::string_view name, Disk& disk = real_disk());

}  // namespace brs::storage
