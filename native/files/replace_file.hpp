#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "app/result.hpp"

namespace brs::files {

// Puts `bytes` at `target` so that a failure at any point leaves the previous file whole: a uniquely
// named temporary file is created exclusively beside the target, written, flushed, given the old file's
// permissions and renamed over it; on failure it is removed. Fails with the system's error text.
Result<void, std::string> replace_file(const std::filesystem::path& target, std::string_view bytes);

}  // namespace brs::files
