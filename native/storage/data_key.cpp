/*
 * Keeps the data key in a protected file in the base folder and hands it out as a DataKey. Loading
 * only ever opens an existing key; load_or_create_data_key may also make one, but first searches
 * the base folder and its profiles for sealed data. In that search doubt counts as a yes, since a
 * wrong yes only refuses a key, while a wrong no would put a new key beside data it cannot open.
 */
#include "storage/data_key.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cerrno>

#include "platform/protect.hpp"
#include "storage/data_file.hpp"

namespace brs::storage {
namespace {

constexpr std::string_view key_missing =
    "ملف البيانات موجود لكن مفتاح التشفير مفقود. استعد نسخة احتياطية.";

// A file we cannot read counts as sealed data: a new key must never be made beside data it cannot open.
bool is_sealed_file(Disk& disk, const fs::path& path) {
    auto bytes = disk.read(path);
    if (!bytes.ok()) return bytes.error() != ENOENT;
    return is_container(*bytes);
}

// `depth` is how many more levels of folders may be entered. At 0 only the files directly in `dir`
// are tested and its subfolders are passed over.
bool any_sealed_below(Disk& disk, const fs::path& dir, int depth) {
    auto names = disk.list(dir);
    if (!names.ok()) return names.error() != ENOENT && names.error() != ENOTDIR;
    for (const auto& n : *names) {
        auto p = dir / n;
        auto st = disk.stat(p);
        // An entry that was listed but cannot be examined counts as sealed.
        if (!st.ok()) return true;
        if (st->is_dir ? (depth > 0 && any_sealed_below(disk, p, depth - 1)) : is_sealed_file(disk, p)) return true;
    }
    return false;
}

// The places a data folder keeps sealed files: the database, its copies and snapshots, the take-off store.
bool folder_has_sealed_data(Disk& disk, const fs::path& folder) {
    // "company.brs" itself is left to the callers, which each test it separately. Depth 3 reaches
    // takeoffs/a/b/c/file: a is entered with 2, b with 1, c with 0, and a folder inside c is
    // skipped.
    return is_sealed_file(disk, folder / "company.brs.bak") || any_sealed_below(disk, folder / "backups", 0) ||
           any_sealed_below(disk, folder / "takeoffs", 3);
}

bool sealed_data_anywhere(Disk& disk, const fs::path& base) {
    if (folder_has_sealed_data(disk, base)) return true;
    auto profiles = disk.list(base / "profiles");
    if (!profiles.ok()) return profiles.error() != ENOENT && profiles.error() != ENOTDIR;
    for (const auto& p : *profiles) {
        auto folder = base / "profiles" / p;
        auto st = disk.stat(folder);
        // A stray file among the profiles is skipped, but a failed stat falls to the next test and
        // counts as sealed data.
        if (st.ok() && !st->is_dir) continue;
        if (!st.ok() || is_sealed_file(disk, folder / "company.brs") || folder_has_sealed_data(disk, folder))
            return true;
    }
    return false;
}

Result<DataKey, std::string> open_key(const Result<std::string, int>& blob) {
    if (!blob.ok()) return fail("تعذّرت قراءة مفتاح التشفير: " + error_text(blob.error()));
    auto plain = TRY(dpapi_unprotect(blob.value()));
    // DataKey copies at most 32 bytes and leaves the rest zero, so without this test a 16-byte
    // plain text would pass as a key whose second half is zeros.
    bool right_size = plain.size() == DataKey::size;
    DataKey key(plain);
    OPENSSL_cleanse(plain.data(), plain.size());
    if (!right_size) return fail(std::string("مفتاح التشفير تالف"));
    return key;
}

Result<DataKey, std::string> read_key(Disk& disk, const fs::path& path) { return open_key(disk.read(path)); }

}  // namespace

Result<std::string, std::string> dpapi_protect(std::string_view bytes) {
    // The same entropy must go to protect and unprotect, or stored keys no longer open.
    auto r = platform::protect(bytes, platform::fixed_entropy());
    if (!r.ok()) return fail(std::string("تعذّرت حماية مفتاح التشفير"));
    return r.release_value();
}

Result<std::string, std::string> dpapi_unprotect(std::string_view blob) {
    auto r = platform::unprotect(blob, platform::fixed_entropy());
    if (!r.ok()) return fail(std::string("تعذّر فتح مفتاح التشفير. البيانات محمية لحساب ويندوز آخر أو جهاز آخر."));
    return r.release_value();
}

Result<DataKey, std::string> load_data_key(Disk& disk, const fs::path& base) {
    auto blob = disk.read(base / key_file_name);
    // Whatever is to be opened was sealed with a key that is gone; a new one would not open it.
    if (!blob.ok() && blob.error() == ENOENT) return fail(std::string(key_missing));
    return open_key(blob);
}

Result<DataKey, std::string> load_or_create_data_key(Disk& disk, const fs::path& base) {
    auto path = base / key_file_name;
    auto there = exists(disk, path);
    // Not knowing whether a key exists is an error, never a reason to make one.
    if (!there.ok()) return fail("تعذّرت قراءة مفتاح التشفير: " + error_text(there.error()));
    if (*there) return read_key(disk, path);

    auto db = exists(disk, base / "company.brs");
    // "company.brs" blocks a new key just by existing, whatever it holds; a failed lookup blocks
    // it too.
    if (!db.ok() || *db || sealed_data_anywhere(disk, base)) return fail(std::string(key_missing));

    auto made = make_dirs(disk, base);
    if (!made.ok()) return fail("تعذّرت الكتابة: " + error_text(made.error()));
    std::string fresh(DataKey::size, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), static_cast<int>(fresh.size())) != 1)
        return fail(std::string("تعذّرت حماية مفتاح التشفير"));
    DataKey key(fresh);
    auto blob = dpapi_protect(fresh);
    // Wiped before the result is looked at, so the raw bytes are cleared on failure as well; `key`
    // has its own copy.
    OPENSSL_cleanse(fresh.data(), fresh.size());
    if (!blob.ok()) return fail(blob.release_error());
    // Never replaces a key: if one appeared meanwhile, that one is the key.
    auto put = write_file_atomic(disk, path, *blob, IfExists::Keep);
    // The write can fail because another key got there first, or because the folder flush failed
    // after our own rename. Reading the file back gives the key that is really on disk in both
    // cases.
    if (!put.ok()) {
        auto now_there = exists(disk, path);
        if (now_there.ok() && *now_there) return read_key(disk, path);
        return fail(put.release_error());
    }
    return key;
}

}  // namespace brs::storage
