#pragma once
// The take-off document store: one sealed text document per key in the active data folder, a rolling
// set of backups per key, and a trash a document comes back from when its key is loaded again.
// The store never parses the documents.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/result.hpp"
#include "storage/disk.hpp"

namespace brs::takeoff {

namespace fs = std::filesystem;

inline constexpr size_t document_max = 26'214'400;  // 25 MiB of text
inline constexpr size_t backups_kept = 10;
inline constexpr int64_t trash_retention = 2'592'000;  // 30 days

struct Folders {
    fs::path base;    // holds the data key
    fs::path active;  // the account's folder
};

bool valid_key(std::string_view key);  // 16 to 64 hexadecimal digits

struct Backup {
    uint64_t at;
    uint32_t n;
    std::string name;
};
// "<at>-<n>.json" with optional leading "+" on each number; nullopt for any other name.
std::optional<std::pair<uint64_t, uint32_t>> parse_backup_name(std::string_view file_name);
// "<key>.<secs>.json": the key and the number.
std::optional<std::pair<std::string, uint64_t>> parse_trash_name(std::string_view file_name);

using Doc = std::optional<std::string>;

Result<void> save(storage::Disk& disk, const Folders& f, const std::string& key, std::string_view json);
Result<Doc> load(storage::Disk& disk, const Folders& f, const std::string& key);
std::vector<std::string> list(storage::Disk& disk, const Folders& f);
uint64_t trash(storage::Disk& disk, const Folders& f, const std::vector<std::string>& keys);
Result<void> backup_save(storage::Disk& disk, const Folders& f, const std::string& key, uint64_t at, uint32_t n,
                         std::string_view json);
Result<std::vector<Backup>> backup_list(storage::Disk& disk, const Folders& f, const std::string& key);
Result<Doc> backup_load(storage::Disk& disk, const Folders& f, const std::string& key, uint64_t at);

// Run after every load of the company database: seal plain documents, purge old trash, drop orphaned backups.
void housekeeping(storage::Disk& disk, const Folders& f);

}  // namespace brs::takeoff
