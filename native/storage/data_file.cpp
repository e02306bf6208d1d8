/*
 * Puts files in place by filling and flushing a temporary file beside the target, then renaming
 * it, and reads data files back as text. The staging half and the commit half each derive the
 * temporary name from the target path, so a commit must follow a successful stage of the same
 * path. Sealed writes get the data key first and then go through the same two halves. Reading goes
 * the other way, and passes a plain file it meets to the sealed write.
 */
#include "storage/data_file.hpp"

#include <cerrno>

#include "platform/fsx.hpp"
#include "storage/container.hpp"
#include "storage/data_key.hpp"

namespace brs::storage {

std::string WriteError::message() const {
    return (step == Write ? "تعذّرت الكتابة: " : "تعذّر حفظ الملف: ") + error_text(err);
}

namespace {

// The data reaches the disk before its name does: a crash never shows a short file under `path`.
Result<void, WriteError> flushed(Disk& disk, const fs::path& tmp, Result<void, int> wrote) {
    // A flush is tried only after a good write, and a failure of either is reported as the Write
    // step with its own errno.
    if (wrote.ok()) wrote = disk.sync_file(tmp);
    if (!wrote.ok()) return fail(WriteError{WriteError::Write, wrote.error()});
    return {};
}

}  // namespace

Result<void, WriteError> stage_file(Disk& disk, const fs::path& path, std::string_view bytes) {
    auto tmp = platform::tmp_beside(path);
    return flushed(disk, tmp, disk.write(tmp, bytes));
}

Result<void, WriteError> stage_file(Disk& disk, const fs::path& path, size_t size, const Disk::Pieces& next) {
    auto tmp = platform::tmp_beside(path);
    return flushed(disk, tmp, disk.write_pieces(tmp, size, next));
}

Result<void, std::string> stage_sealed(Disk& disk, const fs::path& path, const DataKey& key, std::string_view text) {
    auto sealer = TRY(Sealer::start(key, text));
    bool sealed = true;
    auto staged = stage_file(disk, path, sealer.size(), [&](unsigned char* out, size_t n) {
        // The flag turns false only when the cipher fails, which lets the code below tell a
        // sealing failure from a disk error; the WriteError alone could not.
        return sealed = sealer.next(out, n);
    });
    if (!staged.ok()) return fail(sealed ? staged.error().message() : std::string(seal_error));
    return {};
}

Result<void, WriteError> commit_file(Disk& disk, const fs::path& path, IfExists mode) {
    auto tmp = platform::tmp_beside(path);
    auto moved = mode == IfExists::Replace ? disk.rename(tmp, path) : disk.rename_no_replace(tmp, path);
    if (!moved.ok()) {
        // With Keep the staged bytes are dropped on failure, while a failed Replace leaves the
        // temporary file where it is.
        if (mode == IfExists::Keep) (void)disk.remove(tmp);
        return fail(WriteError{WriteError::Rename, moved.error()});
    }
    // Until the folder is flushed the rename itself may not survive a power cut.
    auto synced = disk.sync_dir(parent_of(path));
    // A failure here comes after the rename, so the new content already stands under `path`
    // although the caller gets an error.
    if (!synced.ok()) return fail(WriteError{WriteError::Rename, synced.error()});
    return {};
}

Result<void, WriteError> replace_file(Disk& disk, const fs::path& path, std::string_view bytes, IfExists mode) {
    // A failed stage returns before the rename, so whatever `path` held is untouched.
    TRY_VOID(stage_file(disk, path, bytes));
    return commit_file(disk, path, mode);
}

Result<void, std::string> write_file_atomic(Disk& disk, const fs::path& path, std::string_view bytes,
                                            IfExists mode) {
    auto r = replace_file(disk, path, bytes, mode);
    if (!r.ok()) return fail(r.error().message());
    return {};
}

Result<void, std::string> copy_file_atomic(Disk& disk, const fs::path& from, const fs::path& to) {
    auto tmp = platform::tmp_beside(to);
    (void)disk.remove(tmp);  // a temporary left by a crash
    auto linked = disk.link(from, tmp);
    // The link shares the content of `from`, so there are no new bytes to write or flush before
    // the rename.
    if (linked.ok()) {
        auto moved = disk.rename(tmp, to);
        if (moved.ok()) return {};
        (void)disk.remove(tmp);
        return fail("تعذّر حفظ الملف: " + error_text(moved.error()));
    }
    // A missing source ends the call here; any other link error falls through to the byte copy
    // below.
    if (linked.error() == ENOENT) return fail("تعذّرت القراءة: " + error_text(linked.error()));
    auto bytes = disk.read(from);
    if (!bytes.ok()) return fail("تعذّرت القراءة: " + error_text(bytes.error()));
    auto wrote = disk.write(tmp, *bytes);
    if (wrote.ok()) wrote = disk.sync_file(tmp);
    if (!wrote.ok()) return fail("تعذّرت الكتابة: " + error_text(wrote.error()));
    auto moved = disk.rename(tmp, to);
    if (!moved.ok()) return fail("تعذّر حفظ الملف: " + error_text(moved.error()));
    return {};
}

Result<void, std::string> write_encrypted_file(Disk& disk, const fs::path& base, const fs::path& path,
                                               std::string_view text) {
    // The key comes before any folder or file is made: when it is refused because sealed data
    // exists without its key, nothing is written.
    auto key = TRY(load_or_create_data_key(disk, base));
    auto made = make_dirs(disk, path.parent_path());
    if (!made.ok()) return fail("تعذّر إنشاء المجلد: " + error_text(made.error()));
    TRY_VOID(stage_sealed(disk, path, key, text));
    auto committed = commit_file(disk, path);
    if (!committed.ok()) return fail(committed.error().message());
    return {};
}

Result<std::optional<std::string>, std::string> read_data_file(Disk& disk, const fs::path& base,
                                                               const fs::path& path) {
    auto bytes = disk.read(path);
    if (!bytes.ok()) {
        // ENOTDIR means a part of the path is not a folder, so the file cannot exist either.
        if (bytes.error() == ENOENT || bytes.error() == ENOTDIR) return std::optional<std::string>();
        return fail("تعذّرت قراءة الملف: " + error_text(bytes.error()));
    }
    constexpr std::string_view not_text = "الملف ليس نصاً صالحاً";
    if (is_container(*bytes)) {
        // Only loads: a key made now could not open a file that is already sealed.
        auto key = TRY(load_data_key(disk, base));
        // The buffer is handed over and decrypted in place, so `bytes` must not be used after
        // this.
        auto text = TRY(open_container(key, bytes.release_value()));
        if (!valid_utf8(text)) return fail(std::string(not_text));
        return std::optional<std::string>(std::move(text));
    }
    if (!valid_utf8(*bytes)) return fail(std::string(not_text));
    (void)write_encrypted_file(disk, base, path, *bytes);
    // The text is returned whether or not the sealing worked; after a failure the file stays plain
    // and the next read tries again.
    return std::optional<std::string>(bytes.release_value());
}

}  // namespace brs::storage
