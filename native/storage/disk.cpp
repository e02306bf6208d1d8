/*
 * Carries out the store's file operations as system calls and returns their failures as errno
 * values, with a few helpers built on the Disk interface. Writing, flushing and renaming are
 * separate steps: `write` and `write_pieces` return before the data is flushed, so a caller
 * needing durability calls `sync_file`, and `sync_dir` for the folder entry. Reads share one loop
 * that splits the file between two buffers, and writes share one that goes on after short writes.
 * `real_disk` hands out a single shared instance.
 */
#include "storage/disk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace brs::storage {
namespace {

// Closes the descriptor on every early return. Helpers get the raw number and never close it.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // Closes now and reports the failure, which for a write can be the first sign of a full disk.
    int close() {
        int r = ::close(fd);
        // Forgotten even when the close failed: Linux has released the number by then, and a
        // second close from the destructor could hit a file another thread just opened.
        fd = -1;
        return r == 0 ? 0 : errno;
    }
};

// A fresh read-only descriptor is enough, as fsync flushes the file's data whichever descriptor
// wrote it.
Result<void, int> sync_fd_of(const fs::path& path, int flags) {
    Fd f{::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) return fail(errno);
    if (::fsync(f.fd) != 0) return fail(errno);
    return {};
}

}  // namespace

std::string error_text(int err) { return std::strerror(err); }

// Fallback for a disk that only has `read`: with `head_len` 16 and a 10-byte file, `head` gets 10
// bytes and the rest is empty.
Result<std::string, int> Disk::read_split(const fs::path& path, std::string& head, size_t head_len) {
    auto all = TRY(read(path));
    head.assign(all, 0, std::min(head_len, all.size()));
    return all.substr(head.size());
}

// Makes everything before writing, so a refusal from `next` leaves the file untouched. For size 0,
// `next` is still asked once, with `n` 0.
Result<void, int> Disk::write_pieces(const fs::path& path, size_t size, const Pieces& next) {
    std::string all(size, '\0');
    if (!next(reinterpret_cast<unsigned char*>(all.data()), size)) return fail(ECANCELED);
    return write(path, all);
}

namespace {

// Reads the open file to its end: the first `head_len` bytes into `head`, the rest returned.
Result<std::string, int> read_to_end(int fd, std::string& head, size_t head_len) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(errno);
    // Opening a folder read-only succeeds, so it is turned away here before its size is used for
    // the buffers.
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    // Only a first guess, since the file can grow or shrink while it is read; the loop goes on
    // until a read returns 0.
    const auto size = static_cast<size_t>(st.st_size);
    head.assign(std::min(head_len, size), '\0');
    std::string out(size - head.size(), '\0');
    size_t got = 0;  // of head and out together
    for (;;) {
        ssize_t n;
        if (got < head.size() + out.size()) {
            iovec parts[2];
            int count = 0;
            if (got < head.size()) parts[count++] = {head.data() + got, head.size() - got};
            // With 16 bytes of head and 84 of rest, a first read of 10 leaves 6 for head and an
            // offset of 0 here; once 30 are read, the offset is 14.
            size_t in_out = got > head.size() ? got - head.size() : 0;
            parts[count++] = {out.data() + in_out, out.size() - in_out};
            n = ::readv(fd, parts, count);
        } else {
            // Full as its size said: look for more in a small buffer rather than growing (and copying) a
            // large one only to find the end.
            char more[4096];
            n = ::read(fd, more, sizeof more);
            if (n > 0) {
                // Room is left in `head` only when the file first looked shorter than `head_len`:
                // sized 10 with `head_len` 16, 20 further bytes split into 6 for `head` and 14 for
                // `out`.
                size_t to_head = std::min(static_cast<size_t>(n), head_len - std::min(head_len, head.size()));
                head.append(more, to_head);
                out.append(more + to_head, static_cast<size_t>(n) - to_head);
                got = head.size() + out.size();
                continue;
            }
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    // The file ended early. Of an expected 16 + 84 bytes, 10 read cut `head` to 10 and empty
    // `out`, while 60 read leave `out` with 44.
    if (got < head.size()) {
        head.resize(got);
        out.clear();
    } else {
        out.resize(got - head.size());
    }
    return out;
}

}  // namespace

Result<std::string, int> PosixDisk::read(const fs::path& path) {
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) return fail(errno);
    std::string none;
    return read_to_end(f.fd, none, 0);
}

Result<std::string, int> PosixDisk::read_split(const fs::path& path, std::string& head, size_t head_len) {
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) return fail(errno);
    return read_to_end(f.fd, head, head_len);
}

Result<FileInfo, int> PosixDisk::stat(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail(errno);
    return FileInfo{static_cast<uint64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec), S_ISDIR(st.st_mode)};
}

Result<std::vector<std::string>, int> PosixDisk::list(const fs::path& dir) {
    struct CloseDir {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, CloseDir> d(::opendir(dir.c_str()));
    if (!d) return fail(errno);
    std::vector<std::string> names;
    for (;;) {
        // readdir returns null both at the end and on failure; only errno tells them apart, so it
        // must be zero before each call.
        errno = 0;
        dirent* e = ::readdir(d.get());
        if (!e) {
            if (errno != 0) return fail(errno);
            break;
        }
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    return names;
}

Result<void, int> PosixDisk::make_dir(const fs::path& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0) return fail(errno);
    return {};
}

namespace {

// A write may take fewer bytes than offered, so the loop carries on from where it stopped.
Result<void, int> write_all(int fd, const unsigned char* p, size_t left) {
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return {};
}

// Pieces small enough to stay in the cache between being made and being copied to the file.
constexpr size_t write_piece = size_t{1} << 18;

}  // namespace

Result<void, int> PosixDisk::write(const fs::path& path, std::string_view bytes) {
    Fd f{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
    if (f.fd < 0) return fail(errno);
    TRY_VOID(write_all(f.fd, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    // Closed by hand because the destructor would swallow a late write error.
    if (int err = f.close()) return fail(err);
    return {};
}

Result<void, int> PosixDisk::write_pieces(const fs::path& path, size_t size, const Pieces& next) {
    Fd f{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
    if (f.fd < 0) return fail(errno);
    // Left uninitialised, since `next` fills each piece before it is written. 600000 bytes go out
    // as 262144, 262144 and 75712; for size 0 `next` is never asked and an empty file results.
    auto buf = std::make_unique_for_overwrite<unsigned char[]>(std::min(size, write_piece));
    for (size_t at = 0; at < size;) {
        size_t n = std::min(size - at, write_piece);
        if (!next(buf.get(), n)) return fail(ECANCELED);
        TRY_VOID(write_all(f.fd, buf.get(), n));
        at += n;
    }
    if (int err = f.close()) return fail(err);
    return {};
}

Result<void, int> PosixDisk::sync_file(const fs::path& path) { return sync_fd_of(path, 0); }

Result<void, int> PosixDisk::sync_dir(const fs::path& dir) { return sync_fd_of(dir, O_DIRECTORY); }

Result<void, int> PosixDisk::rename(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return fail(errno);
    return {};
}

Result<void, int> PosixDisk::rename_no_replace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // EINVAL or ENOSYS can mean the flag is not supported. EINVAL from an impossible move, such as
    // a folder into itself, comes back from the plain rename below.
    if (errno != EINVAL && errno != ENOSYS) return fail(errno);
    // File systems without the flag: look first (nothing else writes in our folders meanwhile).
    struct stat st {};
    // lstat, so that a symbolic link whose target is gone still counts as being there.
    if (::lstat(to.c_str(), &st) == 0) return fail(EEXIST);
    if (::rename(from.c_str(), to.c_str()) != 0) return fail(errno);
    return {};
}

Result<void, int> PosixDisk::link(const fs::path& from, const fs::path& to) {
    if (::link(from.c_str(), to.c_str()) != 0) return fail(errno);
    return {};
}

Result<void, int> PosixDisk::remove(const fs::path& path) {
    if (::remove(path.c_str()) != 0) return fail(errno);
    return {};
}

int64_t PosixDisk::now() {
    if (m_clock) return m_clock();
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
}

Disk& real_disk() {
    static PosixDisk disk;
    return disk;
}

// ENOTDIR, from a path that runs through a plain file, is returned as a failure and not as
// absence.
Result<bool, int> exists(Disk& disk, const fs::path& path) {
    auto st = disk.stat(path);
    if (st.ok()) return true;
    if (st.error() == ENOENT) return false;
    return fail(st.error());
}

fs::path parent_of(const fs::path& path) {
    auto p = path.parent_path();
    return p.empty() ? fs::path(".") : p;
}

// Works from the top down: for "/a/b/c" with only "/a" present, it makes "/a/b", flushes "/a",
// makes "/a/b/c", then flushes "/a/b".
Result<void, int> make_dirs(Disk& disk, const fs::path& dir) {
    if (dir.empty()) return {};
    auto st = disk.stat(dir);
    if (st.ok()) {
        if (!st->is_dir) return fail(ENOTDIR);
        return {};
    }
    if (st.error() != ENOENT) return fail(st.error());
    auto parent = dir.parent_path();
    // The root is its own parent, so the second test ends the recursion there.
    if (!parent.empty() && parent != dir) TRY_VOID(make_dirs(disk, parent));
    auto made = disk.make_dir(dir);
    // EEXIST means another caller made it after the look above; the parent is still flushed, as
    // that caller may not have done so yet.
    if (!made.ok() && made.error() != EEXIST) return made;
    TRY_VOID(disk.sync_dir(parent_of(dir)));
    return {};
}

}  // namespace brs::storage
