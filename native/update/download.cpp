/*
 * Downloads the installer named by the version record and keeps it only once its SHA-256 matches.
 * download_update streams each chunk through the hash and into a TempFile, then flushes, renames
 * and finally publishes the path in the UpdateSlot. slot.download serialises whole downloads,
 * while slot.mutex guards just the installer path and is held briefly, so readers don't wait on
 * the network. A failure on the way returns early, and the TempFile destructor removes the partial
 * file.
 */
#include "update/download.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "app/ids.hpp"
#include "cloud/http_client.hpp"
#include "platform/fsx.hpp"
#include "update/release.hpp"

namespace brs::update {
namespace fs = std::filesystem;
namespace {

// Shared by the code that names temporaries and the sweep that deletes them; the two must agree or
// leftovers pile up.
constexpr const char* temp_suffix = ".download";

CommandError file_error(int err) {
    return command_error_with_message("file", "تعذّر حفظ التحديث: " + platform::system_text(err));
}

CommandError too_large() { return command_error_new("bad_update", "ملف التحديث أكبر من المتوقع، فلن يُنزَّل."); }
CommandError cut_off() { return command_error_new("offline", "انقطع تنزيل التحديث. حاول مرة أخرى."); }

// Gives two lower-case digits per byte, high half first: 0xAF becomes "af". The case matters
// because the result is compared as text with the digest that parse_release lower-cased.
std::string hex(const unsigned char* bytes, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// The temporary file: private, removed unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(fs::path path) : m_path(std::move(path)) {}
    ~TempFile() {
        if (m_fd >= 0) ::close(m_fd);
        if (!m_kept) ::unlink(m_path.c_str());
    }
    int open() {
        // O_EXCL refuses a name that already exists and O_NOFOLLOW a symbolic link, so the bytes
        // land in a new file. Mode 0700 carries the execute bit, which the installer needs since
        // it is later started from this file.
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0700);
        return m_fd >= 0 ? 0 : errno;
    }
    int write(std::string_view bytes) {
        // write() may take fewer bytes than offered, so the loop drops what was written and offers
        // the rest. A call interrupted by a signal is repeated.
        while (!bytes.empty()) {
            ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return 0;
    }
    int finish() {
        // Flushing before the rename keeps the final name from pointing at data that never reached
        // the disk. The first error wins.
        int err = ::fsync(m_fd) == 0 ? 0 : errno;
        if (::close(m_fd) != 0 && err == 0) err = errno;
        // Cleared even when close fails, so the destructor doesn't close a descriptor number that
        // may since belong to another file.
        m_fd = -1;
        return err;
    }
    int move_to(const fs::path& target) {
        if (::rename(m_path.c_str(), target.c_str()) != 0) return errno;
        // From here the old name is gone and the destructor must not unlink. A failed flush of the
        // folder is ignored, as the file is already in place.
        m_kept = true;
        (void)platform::fsync_path(target.parent_path());
        return 0;
    }

private:
    fs::path m_path;
    int m_fd = -1;
    bool m_kept = false;
};

}  // namespace

UpdateSlot& update_slot() {
    static UpdateSlot slot;
    return slot;
}

fs::path updates_folder(const fs::path& data_dir) { return data_dir / "updates"; }

std::string installer_name(const std::string& version) { return "Brisotane_" + version + "_x64-setup.exe"; }

// `keep` is compared as a path, not as a file, so it must be built from the same `updates` path.
// Removal errors are ignored and a missing folder simply ends the loop.
void scan_update_watch_files(const fs::path& updates, const std::optional<fs::path>& keep) {
    std::error_code ec;
    for (fs::directory_iterator it(updates, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        bool installer = p.extension() == ".exe";
        bool temporary = p.filename().string().ends_with(temp_suffix);
        if ((installer && !(keep && p == *keep)) || temporary) {
            std::error_code rm;
            fs::remove(p, rm);
        }
    }
    ec.clear();
    for (fs::directory_iterator it(updates / "watch", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code rm;
        fs::remove(it->path(), rm);
    }
}

Result<fs::path> download_update(const CloudState& cloud, UpdateSlot& slot, const Progress& progress) {
    // The file is checked again on each call because it may have been deleted since the slot was
    // filled.
    auto stored = [&]() -> std::optional<fs::path> {
        std::lock_guard g(slot.mutex);
        std::error_code ec;
        if (slot.installer && fs::is_regular_file(*slot.installer, ec)) return slot.installer;
        return std::nullopt;
    };
    if (auto p = stored()) return *p;
    // A second download waits for the first and then takes its installer; it never clears its cancel.
    std::lock_guard downloading(slot.download);
    if (auto p = stored()) return *p;
    slot.cancel = false;

    json record = TRY(fetch_version_record(cloud, FetchFor::Download));
    // A missing or malformed "latest" ends as up_to_date, before parse_release sees the record.
    // Versions compare number by number, so 1.10.0 is newer than 1.9.3.
    auto latest = record.is_object() && record.contains("latest") && record["latest"].is_string()
                      ? split_version(record["latest"].get_ref<const std::string&>())
                      : std::nullopt;
    if (!latest || !(running_version() < *latest))
        return fail(command_error_new("up_to_date", "البرنامج على آخر إصدار."));
    Release release = TRY(parse_release(record, cloud.origin));

    fs::path folder = updates_folder(cloud.data_dir);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail(file_error(ec.value()));
    ::chmod(folder.c_str(), 0700);
    scan_update_watch_files(folder, std::nullopt);  // temporaries of an interrupted run
    // The name is rebuilt from the parsed numbers, so no raw text from the record, such as a
    // slash, can enter the path.
    fs::path target = folder / installer_name(version_text(release.latest));
    // Placed in the target's folder so that the rename stays within one file system. The added
    // suffix means the unfinished file doesn't have the extension ".exe", and update_result won't
    // take it for an installer.
    TempFile temp(folder / (installer_name(version_text(release.latest)) + "." + random_hex_id(4) + temp_suffix));
    if (int err = temp.open()) return fail(file_error(err));

    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1)
        return fail(command_error_new("internal", "تعذّر حساب بصمة التحديث"));

    // Holds the exact reason when a callback ends the transfer by returning false.
    std::optional<CommandError> stop;
    std::optional<uint64_t> total;
    uint64_t done = 0, step = step_without_size, mark = 0;
    HttpRequest req;
    req.url = release.download_url;
    req.cancel = &slot.cancel;
    req.low_speed_limit = 1024;  // a slow line is fine; a stalled one is not
    req.on_head = [&](const HttpResponse& head) {
        if (head.status < 200 || head.status > 299) {
            stop = command_error_new("server", "تعذّر تنزيل التحديث من الموقع.");
            return false;
        }
        total = head.content_length;
        // Refuses an announced oversize before the body is read; on_body repeats the check on the
        // bytes received, since the length may be absent.
        if (total && *total > installer_max) {
            stop = too_large();
            return false;
        }
        // Reports about once per percent, but no more often than the smallest step: 100,000,000
        // bytes give steps of 1,000,000, while 2,000,000 would give 20,000 and is raised to
        // 65,536.
        if (total) step = std::max<uint64_t>(*total / 100, smallest_step);
        progress(0, total);
        return true;
    };
    req.on_body = [&](std::string_view chunk) {
        if (slot.cancel) return false;
        done += chunk.size();
        // Counted before hashing and writing, so the file on disk never grows past the cap.
        if (done > installer_max) {
            stop = too_large();
            return false;
        }
        if (EVP_DigestUpdate(md.get(), chunk.data(), chunk.size()) != 1) {
            stop = command_error_new("internal", "تعذّر حساب بصمة التحديث");
            return false;
        }
        if (int err = temp.write(chunk)) {
            stop = file_error(err);
            return false;
        }
        // mark starts at 0, so the first chunk reports. With a step of 524,288 and a first chunk
        // of 16,384, the next report comes at 540,672 or later.
        if (done >= mark) {
            progress(done, total);
            mark = done + step;
        }
        return true;
    };
    auto r = cloud.http->send(req);
    // The order decides the message: a reason set by a callback comes first, then a cancel, and
    // only what is left counts as a broken connection.
    if (stop) return fail(*stop);
    if (slot.cancel) return fail(command_error_new("cancelled", "أُلغي تنزيل التحديث."));
    if (!r) return fail(cut_off());
    // The last chunk may fall short of the mark, so the final count is reported here.
    progress(done, total);

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_len = 0;
    EVP_DigestFinal_ex(md.get(), digest, &digest_len);
    if (hex(digest, digest_len) != release.sha256)
        return fail(command_error_new("bad_update", "ملف التحديث لا يطابق بصمته المعلنة في الموقع، فلن يُثبَّت."));
    if (int err = temp.finish()) return fail(file_error(err));
    if (int err = temp.move_to(target)) return fail(file_error(err));

    scan_update_watch_files(folder, target);
    // The path is published last, so apply_update can't pick up an installer that is unverified or
    // still under its temporary name.
    std::lock_guard g(slot.mutex);
    slot.installer = target;
    return target;
}

}  // namespace brs::update
