#pragma once
// Handing over to a verified installer: a copy of the program waits for it in the update-watch mode
// while the program itself ends; the next start reads the installer's result.
#include <filesystem>
#include <optional>
#include <string>

#include "app/result.hpp"
#include "update/download.hpp"

namespace brs::update {

struct HandOver {
    std::filesystem::path data_dir;
    std::filesystem::path program;  // the running executable; empty: find it
};

// Starts the watcher copy; the caller then ends the program without its close flow.
Result<void> apply_update(UpdateSlot& slot, const HandOver& h);

// The status text of the last installation, once; null when there is none.
std::optional<std::string> update_result(const std::filesystem::path& data_dir);

}  // namespace brs::update
