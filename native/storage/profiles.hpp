#pragma once
// One data folder per account under "profiles" (the guest is "guest"); the data key stays in the base folder.
#include <string_view>

#include "app/result.hpp"
#include "app/states.hpp"
#include "storage/disk.hpp"

namespace brs::storage {

// 1 to 64 characters of A-Z, a-z, 0-9, "-" and "_".
bool valid_account_id(std::string_view id);

// Makes `key` the active profile, first taking over the data kept in the base folder from before profiles
// existed when no account has data yet. {migrated, has_data}.
Result<json> set_profile(DataDir& dir, DataLock& lock, std::string_view key, Disk& disk = real_disk());
// Moves the guest's data into the account when the account has none; the active profile stays as it is.
Result<json> adopt_guest(const DataDir& dir, DataLock& lock, std::string_view key, Disk& disk = real_disk());

}  // namespace brs::storage
