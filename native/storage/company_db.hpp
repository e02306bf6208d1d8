#pragma once
// The company database: one sealed file per data folder ("company.brs"), the file as it was before the
// last save ("company.brs.bak") and the daily snapshots. The text is stored exactly as the page sent it.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hpp"
#include "app/states.hpp"
#include "storage/disk.hpp"

namespace brs::storage {

// Work that runs after every successful load in the active folder (the take-off store's housekeeping).
// A hook gets the base folder (for the data key) and the active folder; it reports nothing.
using LoadHook = std::function<void(const fs::path& base, const fs::path& active)>;
void add_db_load_hook(LoadHook hook);

// The database text, or null when there is none yet.
Result<json, std::string> db_load(const DataDir& dir, Disk& disk = real_disk());
// Checks the text is JSON, seals it and writes it, keeping the previous file and the day's snapshot.
Result<json, std::string> db_save(const DataDir& dir, DataLock& lock, std::string_view text,
                                  Disk& disk = real_disk());

// The load itself, without the hooks: the text (none when there is no database yet) and whether it came
// from "company.brs.bak" because "company.brs" did not open.
struct LoadedDb {
    std::optional<std::string> text;
    bool from_backup = false;
};
Result<LoadedDb, std::string> load_company(Disk& disk, const fs::path& base, const fs::path& active);

// "بيانات غير صالحة: " and the parser's text when `text` is not one JSON document.
Result<void, std::string> check_json(std::string_view text);

}  // namespace brs::storage
