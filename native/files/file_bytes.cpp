#include "files/file_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/file_names.hpp"
#include "files/replace_file.hpp"
#include "platform/fsx.hpp"

namespace brs::files {
namespace {

namespace fs = std::filesystem;

CommandError read_error(std::string system) {
    return command_error_with_message("file", "تعذّر قراءة الملف: " + std::move(system));
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// A target that was a symbolic link when the user picked it is written through: the file it names is
// replaced and the link stays. Any other link found there now was put there since, so the save
// replaces the link itself and never touches what it points to.
fs::path write_target(const Picked& picked, const fs::path& p) {
    std::error_code ec;
    auto now = fs::read_symlink(p, ec);
    if (ec || now.string() != picked.save_link(p.string()) || now.empty()) return p;
    fs::path resolved = fs::weakly_canonical(p, ec);
    return ec ? p : resolved;
}

}  // namespace

Result<std::string> read_limited(const fs::path& path, uint64_t limit, std::string_view too_large_message) {
    // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (f.fd < 0) return fail(read_error(platform::system_text(errno)));
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return fail(read_error(platform::system_text(errno)));
    if (S_ISDIR(st.st_mode)) return fail(read_error(platform::system_text(EISDIR)));
    if (!S_ISREG(st.st_mode)) return fail(read_error("not a regular file"));
    if (static_cast<uint64_t>(st.st_size) > limit) return fail(command_error_new("too_large", too_large_message));
    int flags = ::fcntl(f.fd, F_GETFL);
    if (flags >= 0) ::fcntl(f.fd, F_SETFL, flags & ~O_NONBLOCK);

    // The size was only a hint: a file that grows while it is read still stops at limit + 1 bytes.
    const uint64_t cap = limit + 1;
    std::string out;
    out.resize(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size) + 1, cap)));
    size_t have = 0;
    for (;;) {
        if (have == out.size()) {
            if (out.size() >= cap) break;
            out.resize(static_cast<size_t>(std::min<uint64_t>(out.size() * 2 + 4096, cap)));
        }
        ssize_t n = ::read(f.fd, out.data() + have, out.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(read_error(platform::system_text(errno)));
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    if (have > limit) return fail(command_error_new("too_large", too_large_message));
    out.resize(have);
    return out;
}

Result<std::string> read_file_bytes(const Picked& picked, const std::string& path) {
    TRY_VOID(picked.require_opened(path));
    if (!has_extension(path, readable_extensions)) return fail(command_error_new("bad_files", "نوع ملف غير مدعوم."));
    SizeLimit limit = size_limit_for(path);
    return read_limited(path, limit.bytes, limit.message);
}

Result<json> save_file(Picked& picked, const std::string* x_path, const std::optional<std::string>& body) {
    auto path = decode_header_value(x_path);
    if (!path) return fail(command_error_new("bad_request", "مسار الحفظ غير موجود"));
    TRY_VOID(picked.require_save(*path));
    if (!has_extension(*path, save_extensions)) return fail(command_error_new("bad_files", "نوع ملف غير مسموح للحفظ."));
    if (!body) return fail(command_error_new("bad_request", "لا توجد بيانات للحفظ"));
    auto written = replace_file(write_target(picked, *path), *body);
    if (!written) return fail(command_error_with_message("file", "تعذّر حفظ الملف: " + written.error()));
    picked.add_save(*path);
    return json(nullptr);
}

Result<json> reveal_saved(const Picked& picked, const std::string& path, const RevealFile& reveal) {
    TRY_VOID(picked.require_save(path));
    auto shown = reveal(path);
    if (!shown) return fail(command_error_with_message("file", "تعذّر فتح المجلد: " + shown.error().message));
    return json(nullptr);
}

}  // namespace brs::files
