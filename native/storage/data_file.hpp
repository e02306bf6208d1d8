#pragma once
// Writing the program's own files so that a crash leaves the old file or the new one, and reading
// data files that may be sealed or may be older plain text. The company database and the take-off store
// both use these.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hpp"
#include "storage/container.hpp"
#include "storage/disk.hpp"

namespace brs::storage {

enum class IfExists { Replace, Keep };

// The failed step of an atomic write and the system's errno for it.
struct WriteError {
    enum Step { Write, Rename } step;
    int err;
    // "تعذّرت الكتابة: " or "تعذّر حفظ الملف: " and the system text.
    std::string message() const;
};

// Writes the bytes to the temporary name beside `path` ("company.brs" -> "company.tmp"), flushes it,
// renames it over `path` and flushes the folder. With IfExists::Keep an existing `path` is left alone
// and the call fails. Failures: "تعذّرت الكتابة: " or "تعذّر حفظ الملف: " and the system text.
// The two halves of replace_file, for a caller with work to do between them: the flushed temporary
// file, then the rename and the folder flush.
Result<void, WriteError> stage_file(Disk& disk, const fs::path& path, std::string_view bytes);
// The same, the bytes made piece by piece as they are written (see Disk::write_pieces).
Result<void, WriteError> stage_file(Disk& disk, const fs::path& path, size_t size, const Disk::Pieces& next);
// Seals the text with `key` straight into the flushed temporary file beside `path`, so no sealed copy of
// it is held in memory. Failures: "فشل التشفير", or the write's as stage_file words them.
Result<void, std::string> stage_sealed(Disk& disk, const fs::path& path, const DataKey& key, std::string_view text);
Result<void, WriteError> commit_file(Disk& disk, const fs::path& path, IfExists mode = IfExists::Replace);
Result<void, WriteError> replace_file(Disk& disk, const fs::path& path, std::string_view bytes,
                                      IfExists mode = IfExists::Replace);
Result<void, std::string> write_file_atomic(Disk& disk, const fs::path& path, std::string_view bytes,
                                            IfExists mode = IfExists::Replace);
inline Result<void, std::string> write_file_atomic(const fs::path& path, std::string_view bytes) {
    return write_file_atomic(real_disk(), path, bytes);
}

// Puts a byte copy of `from` at `to` without ever showing a partial file there: a hard link to a
// temporary name renamed over `to` (the data files are only ever replaced by rename, so the link keeps
// the old content), or, where links are refused, a flushed copy. The new name is durable once the
// folder is flushed, which a following write_file_atomic into that folder does.
Result<void, std::string> copy_file_atomic(Disk& disk, const fs::path& from, const fs::path& to);

// Seals the text with the data key of `base` and writes it atomically to `path`, making its folders.
Result<void, std::string> write_encrypted_file(Disk& disk, const fs::path& base, const fs::path& path,
                                               std::string_view text);
inline Result<void, std::string> write_encrypted_file(const fs::path& base, const fs::path& path,
                                                      std::string_view text) {
    return write_encrypted_file(real_disk(), base, path, text);
}

// The text of a data file, or nullopt when there is no such file. Any other failure to read is an
// error, so that no caller takes a file it could not read for a missing one and writes over it.
// An older plain-text file is sealed in place on the way (a failure of that is ignored).
Result<std::optional<std::string>, std::string> read_data_file(Disk& disk, const fs::path& base,
                                                               const fs::path& path);
inline Result<std::optional<std::string>, std::string> read_data_file(const fs::path& base, const fs::path& path) {
    return read_data_file(real_disk(), base, path);
}

}  // namespace brs::storage
