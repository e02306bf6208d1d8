#pragma once
// Reading and saving whole files at paths the user picked, and showing a saved file in the file manager.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/result.hpp"
#include "app/states.hpp"

namespace brs::files {

// Reads at most `limit` bytes of a regular file; more than that is too_large with `too_large_message`.
// A FIFO or device is refused without opening it for reading, so it never blocks the caller.
Result<std::string> read_limited(const std::filesystem::path& path, uint64_t limit, std::string_view too_large_message);

// The bytes of an opened path of a readable type.
Result<std::string> read_file_bytes(const Picked& picked, const std::string& path);

// Writes `body` to the save target named by the "x-path" header value (still encoded).
Result<json> save_file(Picked& picked, const std::string* x_path, const std::optional<std::string>& body);

using RevealFile = std::function<Result<void>(const std::filesystem::path&)>;
// Shows a save target selected in the file manager; `reveal` fails with the system's text as its message.
Result<json> reveal_saved(const Picked& picked, const std::string& path, const RevealFile& reveal);

}  // namespace brs::files
