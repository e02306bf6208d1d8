#pragma once
// The four lists of recently opened files, JSON arrays of paths in the active data folder, newest first.
#include <cstddef>
#include <optional>
#include <string>

#include "app/result.hpp"
#include "app/states.hpp"
#include "storage/disk.hpp"

namespace brs::storage {

using ListKind = std::optional<std::string>;

// "brs", "ai", "project", or anything else (and absent) for the drawings list.
std::string recent_file_name(const ListKind& list);
size_t recent_cap(const ListKind& list);

Result<json> recent_add(const DataDir& dir, const Picked& picked, const std::string& path, const ListKind& list,
                        Disk& disk = real_disk());
// [{path, name, modified, size}] for the listed files that are there now; never fails.
json recent_list(const DataDir& dir, const ListKind& list, Disk& disk = real_disk());
Result<json> recent_open(const DataDir& dir, Picked& picked, const std::string& path, const ListKind& list,
                         Disk& disk = real_disk());
Result<json> recent_remove(const DataDir& dir, const std::string& path, const ListKind& list,
                           Disk& disk = real_disk());

}  // namespace brs::storage
