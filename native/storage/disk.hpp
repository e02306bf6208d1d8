#pragma once
// The file operations the data store is built from, one call each, failures as errno values.
// Every write path of the store goes through a Disk, so tests can swap in one that fails chosen calls
// or one that models what survives a power cut (unsynced data and unsynced folder entries are lost).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"

namespace brs::storage {

namespace fs = std::filesystem;

struct FileInfo {
    uint64_t size = 0;
    int64_t mtime = 0;  // Unix seconds, negative before 1970
    bool is_dir = false;
};

class Disk {
public:
    virtual ~Disk() = default;

    virtual Result<std::string, int> read(const fs::path& path) = 0;
    // The file's first `head_len` bytes into `head` (fewer when it is shorter) and the rest returned, so a
    // large rest starts its own buffer.
    virtual Result<std::string, int> read_split(const fs::path& path, std::string& head, size_t head_len);
    virtual Result<FileInfo, int> stat(const fs::path& path) = 0;
    // Names in the order the folder lists them, without "." and "..".
    virtual Result<std::vector<std::string>, int> list(const fs::path& dir) = 0;
    // One folder, private to the user; EEXIST when it is there.
    virtual Result<void, int> make_dir(const fs::path& dir) = 0;
    // Creates or truncates the file (private to the user) and writes the bytes, not yet flushed.
    virtual Result<void, int> write(const fs::path& path, std::string_view bytes) = 0;
    // The same for `size` bytes that `next` makes as the write goes (asked for the next `n` into `out`), so
    // they need never be whole in memory. When `next` answers false the call fails with ECANCELED and the
    // file is left short (or as it was).
    using Pieces = std::function<bool(unsigned char* out, size_t n)>;
    virtual Result<void, int> write_pieces(const fs::path& path, size_t size, const Pieces& next);
    virtual Result<void, int> sync_file(const fs::path& path) = 0;
    virtual Result<void, int> sync_dir(const fs::path& dir) = 0;
    virtual Result<void, int> rename(const fs::path& from, const fs::path& to) = 0;
    // EEXIST when `to` is there; nothing is replaced.
    virtual Result<void, int> rename_no_replace(const fs::path& from, const fs::path& to) = 0;
    virtual Result<void, int> link(const fs::path& from, const fs::path& to) = 0;
    // A file or an empty folder.
    virtual Result<void, int> remove(const fs::path& path) = 0;
    // Unix seconds; negative when the clock is set before 1970.
    virtual int64_t now() = 0;
};

// The real file system and the system clock (a test may set another clock).
class PosixDisk : public Disk {
public:
    explicit PosixDisk(std::function<int64_t()> clock = {}) : m_clock(std::move(clock)) {}

    Result<std::string, int> read(const fs::path& path) override;
    Result<std::string, int> read_split(const fs::path& path, std::string& head, size_t head_len) override;
    Result<FileInfo, int> stat(const fs::path& path) override;
    Result<std::vector<std::string>, int> list(const fs::path& dir) override;
    Result<void, int> make_dir(const fs::path& dir) override;
    Result<void, int> write(const fs::path& path, std::string_view bytes) override;
    Result<void, int> write_pieces(const fs::path& path, size_t size, const Pieces& next) override;
    Result<void, int> sync_file(const fs::path& path) override;
    Result<void, int> sync_dir(const fs::path& dir) override;
    Result<void, int> rename(const fs::path& from, const fs::path& to) override;
    Result<void, int> rename_no_replace(const fs::path& from, const fs::path& to) override;
    Result<void, int> link(const fs::path& from, const fs::path& to) override;
    Result<void, int> remove(const fs::path& path) override;
    int64_t now() override;

private:
    std::function<int64_t()> m_clock;
};

Disk& real_disk();

// The system's text for an errno value.
std::string error_text(int err);

// Whether a path is there; only "not found" counts as absent, every other failure is returned.
Result<bool, int> exists(Disk& disk, const fs::path& path);

// Creates the folder and every missing parent, each private to the user, and flushes each new entry
// into its parent so the folder survives a power cut together with what is written into it.
Result<void, int> make_dirs(Disk& disk, const fs::path& dir);

// The folder a path lies in ("." for a bare name).
fs::path parent_of(const fs::path& path);

}  // namespace brs::storage
