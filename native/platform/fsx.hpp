#pragma once
// File-system helpers with the guarantees the program's own files need.
#include <filesystem>
#include <string>
#include <string_view>

#include "app/result.hpp"

namespace brs::platform {

// The system's text for an errno value.
std::string system_text(int err);

// Writes `bytes` to `tmp`, flushes it to disk, renames it over `target` and flushes the folder.
// A crash at any point leaves the old file or the new one, never a broken one.
// Failures: "تعذّرت الكتابة: " (writing the temporary file) or "تعذّر حفظ الملف: " (the rename), then the system text.
Result<void, std::string> atomic_replace(const std::filesystem::path& target, const std::filesystem::path& tmp,
                                         std::string_view bytes);
// The temporary name beside a file: "company.brs" -> "company.tmp".
std::filesystem::path tmp_beside(const std::filesystem::path& target);

// Writes a file in place (files the user asked to save), flushed.
Result<void, std::string> write_file(const std::filesystem::path& path, std::string_view bytes);
Result<std::string, std::string> read_file(const std::filesystem::path& path);

// Renames without replacing an existing target (EEXIST when it exists).
Result<void, int> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to);
Result<void, int> fsync_path(const std::filesystem::path& path);

// Unicode NFC of a UTF-8 text (names written to disk).
std::string nfc(std::string_view utf8);

}  // namespace brs::platform
