/*
 * Saving turns the record into JSON, protects it and swaps it in through a temporary file; loading
 * runs the same steps backwards and merges every failure into an empty record. The two meet in
 * read_record, which a save also uses to decide whether the present file may be replaced. Nothing
 * here locks, and the temporary name is fixed, so callers must not run two saves for one folder at
 * once.
 */
#include "cloud/secrets.hpp"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/fsx.hpp"
#include "platform/protect.hpp"

namespace brs {
namespace {

// Secret texts are wiped before their memory is given back.
struct Wiped {
    std::string text;
    ~Wiped() {
        // OPENSSL_cleanse, because a compiler may drop an ordinary fill of memory that is about to
        // be freed.
        if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    }
};

// False means a wrong type only. A missing or null member is a success that leaves out empty, so
// records lacking a member still load.
template <typename T>
bool take(const nlohmann::json& j, const char* key, std::optional<T>& out) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) return true;
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) return false;
        out = it->template get<std::string>();
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        // Refuses -1 and 1.5 rather than converting them.
        if (!it->is_number_unsigned()) return false;
        out = it->template get<uint64_t>();
    } else {
        out = *it;
    }
    return true;
}

std::string credentials_error(int err) {
    return "تعذّر حفظ بيانات الدخول: " + platform::system_text(err);
}

// One write may take only part: if 60 of 100 bytes go out, the loop continues with the other 40.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // Zero also ends the loop, which could otherwise spin without progress.
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::optional<Secrets> read_record(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string blob((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) return std::nullopt;
    auto plain = platform::unprotect(blob, platform::fixed_entropy());
    if (!plain) return std::nullopt;
    // Wiped on every way out, including when the text turns out not to be a valid record.
    Wiped text{plain.release_value()};
    return secrets_from_json(text.text);
}

// A file that is there but does not open as a record may hold this device's only identity and may have
// failed for a passing reason (a missing user key, a read error), so it is kept beside, never overwritten.
// Fails with the errno of the move when it cannot be kept.
Result<void, int> keep_unreadable(const std::filesystem::path& data_dir) {
    auto target = data_dir / "auth.dpapi";
    std::error_code ec;
    // symlink_status does not follow links, so a link with a missing target still counts as a file
    // to keep.
    if (!std::filesystem::exists(std::filesystem::symlink_status(target, ec)) || read_record(target)) return {};
    for (int n = 1;; ++n) {
        auto aside = data_dir / ("auth.dpapi.unreadable-" + std::to_string(n));
        // Test and move are one step, so a file kept earlier is never overwritten. If "-1" is
        // taken the loop tries "-2", and it gives up at 1000.
        auto moved = platform::rename_no_replace(target, aside);
        if (moved) return {};
        if (moved.error() != EEXIST || n >= 1000) return fail(moved.error());
    }
}

}  // namespace

std::string secrets_to_json(const Secrets& s) {
    nlohmann::ordered_json j;
    auto put = [&](const char* key, const auto& v) {
        if (v) j[key] = *v;
        else j[key] = nullptr;
    };
    put("device_sk", s.device_sk);
    put("device_id", s.device_id);
    put("refresh_token", s.refresh_token);
    put("last_account", s.last_account);
    put("last_ok", s.last_ok);
    put("last_seen", s.last_seen);
    // Invalid UTF-8 in a string is replaced; the default handler would throw here.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Secrets> secrets_from_json(std::string_view text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    Secrets s;
    // One member of the wrong type rejects the whole record. Unknown members are ignored, and the
    // next save drops them.
    if (!take(j, "device_sk", s.device_sk) || !take(j, "device_id", s.device_id) ||
        !take(j, "refresh_token", s.refresh_token) || !take(j, "last_account", s.last_account) ||
        !take(j, "last_ok", s.last_ok) || !take(j, "last_seen", s.last_seen))
        return std::nullopt;
    return s;
}

Secrets load_credentials(const std::filesystem::path& data_dir) {
    return read_record(data_dir / "auth.dpapi").value_or(Secrets{});
}

Result<void> save_credentials(const std::filesystem::path& data_dir, const Secrets& s) {
    Wiped text{secrets_to_json(s)};
    auto blob = platform::protect(text.text, platform::fixed_entropy());
    if (!blob) return fail(command_error_new("internal", "تعذّرت حماية مفتاح التشفير"));

    auto target = data_dir / "auth.dpapi";
    auto tmp = data_dir / "auth.tmp";
    // Done before anything is written: if the old file cannot be kept, the save stops and leaves
    // it in place.
    if (auto kept = keep_unreadable(data_dir); !kept) {
        return fail(command_error_with_message("internal", credentials_error(kept.error())));
    }
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(command_error_with_message("internal", credentials_error(errno)));
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    bool ok = write_all(fd, *blob) && ::fsync(fd) == 0;
    // Taken now because close may change errno.
    int err = errno;
    // A close error is reported only if nothing failed earlier, so the first cause is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail(command_error_with_message("internal", credentials_error(err)));
    }
    // The rename replaces the target in one step, so a reader finds either the old record or the
    // new one.
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return fail(command_error_with_message("internal", credentials_error(err)));
    }
    (void)platform::fsync_path(data_dir);
    // The folder sync makes the rename itself durable; its result is ignored because the new file
    // is already in place.
    return {};
}

}  // namespace brs
