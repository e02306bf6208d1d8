#pragma once
// The installer download: streamed to a temporary file of our own while it is hashed, refused above
// the size cap or on a digest mismatch, and renamed into place only once verified.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/result.hpp"
#include "cloud/cloud_state.hpp"

namespace brs::update {

inline constexpr uint64_t installer_max = 314'572'800;  // 300 MiB
inline constexpr uint64_t step_without_size = 524'288;
inline constexpr uint64_t smallest_step = 65'536;

// The process-wide record of the last verified installer, and the cancel flag of the download.
struct UpdateSlot {
    std::mutex mutex;
    std::optional<std::filesystem::path> installer;
    std::atomic<bool> cancel{false};
    std::mutex download;  // held for a whole download, so two never write into the folder at once
};
UpdateSlot& update_slot();

std::filesystem::path updates_folder(const std::filesystem::path& data_dir);
std::string installer_name(const std::string& version);

using Progress = std::function<void(uint64_t done, std::optional<uint64_t> total)>;

Result<std::filesystem::path> download_update(const CloudState& cloud, UpdateSlot& slot, const Progress& progress);

// Deletes every "exe" of the updates folder but `keep`, every file of "watch", and left-over temporaries.
void scan_update_watch_files(const std::filesystem::path& updates, const std::optional<std::filesystem::path>& keep);

}  // namespace brs::update
