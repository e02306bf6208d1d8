#pragma once
// The one data key of an installation and user, kept protected in "key.dpapi" in the base data folder
// (never in a profile folder) and read again by every operation that needs it.
#include <filesystem>
#include <string>
#include <string_view>

#include "app/result.hpp"
#include "storage/container.hpp"
#include "storage/disk.hpp"

namespace brs::storage {

inline constexpr std::string_view key_file_name = "key.dpapi";

// Protection for the current user with the program's fixed entropy (also used for the credentials).
Result<std::string, std::string> dpapi_protect(std::string_view bytes);
Result<std::string, std::string> dpapi_unprotect(std::string_view blob);

// Loads the key from `base`, or creates it when there is none and no sealed data it could have opened.
// A new key is on disk, flushed, before it is returned, so nothing is ever sealed with a key that a
// crash could lose.
Result<DataKey, std::string> load_or_create_data_key(Disk& disk, const fs::path& base);
inline Result<DataKey, std::string> load_or_create_data_key(const fs::path& base) {
    return load_or_create_data_key(real_disk(), base);
}
// The existing key only, for reading sealed files: a missing "key.dpapi" is the "key is missing" failure.
Result<DataKey, std::string> load_data_key(Disk& disk, const fs::path& base);

}  // namespace brs::storage
