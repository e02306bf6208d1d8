/*
 * Replaces a file through a temporary one in the same folder, which keeps both names on one file
 * system as rename needs. The bytes are synced before the rename and the folder after it.
 */
#include "files/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/ids.hpp"
#include "platform/fsx.hpp"

namespace brs::files {
namespace {

bool write_all(int fd, std::string_view bytes) {
    // A short write leaves the rest for the next pass; one call offers at most 1 GiB.
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size() > (1u << 30) ? (1u << 30) : bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

Result<void, std::string> replace_file(const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    // Never a name the page can choose for a kept file: those never begin with ".".
    std::filesystem::path tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        tmp = folder / (".brs-" + random_hex_id(8) + ".tmp");
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // Only a name clash earns another random name. Other errors stop at once, with errno still
        // holding the cause.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(platform::system_text(errno));

    // The error number is passed in because close and unlink may overwrite errno.
    auto abandon = [&](int err) -> Result<void, std::string> {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return fail(platform::system_text(err));
    };
    struct stat old {};
    // lstat does not follow a link, so a link's target lends no permissions here.
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchmod(fd, old.st_mode & 07777) != 0) return abandon(errno);
    }
    if (!write_all(fd, bytes) || ::fsync(fd) != 0) return abandon(errno);
    // Cleared first so that abandon does not close the same descriptor again when close fails.
    int closing = fd;
    fd = -1;
    if (::close(closing) != 0) return abandon(errno);
    if (::rename(tmp.c_str(), target.c_str()) != 0) return abandon(errno);
    (void)platform::fsync_path(folder);
    return {};
}

}  // namespace brs::files
