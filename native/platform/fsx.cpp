/*
 * File helpers that report failures as values and flush what they write to disk. atomic_replace
 * writes a temporary file and renames it over the target, so a reader sees either the old content
 * or the new. The others write or read whole files, rename without overwriting, and bring names to
 * one Unicode form.
 */
#include "platform/fsx.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace brs::platform {
namespace {

// Closes the descriptor on each way out of a function; -1 means there is nothing to close.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. A call
        // interrupted by a signal is repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string system_text(int err) { return std::strerror(err); }

// Staying in the target's folder keeps both names on one file system, which rename needs.
// "data.json" gives "data.tmp".
std::filesystem::path tmp_beside(const std::filesystem::path& target) {
    auto t = target;
    t.replace_extension("tmp");
    return t;
}

Result<void, int> fsync_path(const std::filesystem::path& path) {
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) return fail(errno);
    // Some file systems answer EINVAL because they can't sync such an object; that is not treated
    // as a failure.
    if (::fsync(f.fd) != 0 && errno != EINVAL) return fail(errno);
    return {};
}

Result<void, std::string> atomic_replace(const std::filesystem::path& target, const std::filesystem::path& tmp,
                                         std::string_view bytes) {
    {
        Fd f{::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
        if (f.fd < 0) return fail("تعذّرت الكتابة: " + system_text(errno));
        // Flushed before the rename, so a crash never leaves an empty file under the real name.
        if (!write_all(f.fd, bytes) || ::fsync(f.fd) != 0) return fail("تعذّرت الكتابة: " + system_text(errno));
        int fd = f.fd;
        // Ownership leaves the guard before the explicit close, so the descriptor is not closed
        // twice and an error reported by close still reaches the caller.
        f.fd = -1;
        if (::close(fd) != 0) return fail("تعذّرت الكتابة: " + system_text(errno));
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) return fail("تعذّر حفظ الملف: " + system_text(errno));
    // Syncing the folder makes the rename itself last through a crash. Its result is ignored
    // because the new file is already in place. A bare file name has no parent, hence ".".
    auto parent = target.parent_path();
    (void)fsync_path(parent.empty() ? std::filesystem::path(".") : parent);
    return {};
}

// Unlike atomic_replace, this empties the file in place, so a failed write can leave it partly
// written.
Result<void, std::string> write_file(const std::filesystem::path& path, std::string_view bytes) {
    Fd f{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (f.fd < 0) return fail(system_text(errno));
    if (!write_all(f.fd, bytes) || ::fsync(f.fd) != 0) return fail(system_text(errno));
    return {};
}

Result<std::string, std::string> read_file(const std::filesystem::path& path) {
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) return fail(system_text(errno));
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return fail(system_text(errno));
    // A directory opens for reading without error, so it is refused here by name.
    if (S_ISDIR(st.st_mode)) return fail(system_text(EISDIR));
    std::string out;
    // The size is only a hint for the buffer; the loop reads to the end even if the file has
    // grown.
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(system_text(errno));
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

Result<void, int> rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // Only these two codes mean the flag is unsupported. Others, such as EEXIST for a taken name,
    // go back to the caller.
    if (errno != EINVAL && errno != ENOSYS) return fail(errno);
    // File systems without the flag: a hard link fails when the target exists.
    if (::link(from.c_str(), to.c_str()) != 0) return fail(errno);
    ::unlink(from.c_str());
    return {};
}

// Composes characters so that equal-looking text compares equal: "e" followed by U+0301 becomes
// U+00E9. If ICU fails, the input comes back unchanged.
std::string nfc(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(utf8);
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    icu::UnicodeString out = n->normalize(s, status);
    if (U_FAILURE(status)) return std::string(utf8);
    std::string r;
    out.toUTF8String(r);
    return r;
}

}  // namespace brs::platform
