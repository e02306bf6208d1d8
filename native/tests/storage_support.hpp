#pragma once
// Shared by the data-store tests: a private data folder per test, a clock the test sets, and a disk that
// fails the calls a test picks.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/states.hpp"
#include "platform/protect.hpp"
#include "storage/disk.hpp"

namespace brs::storage::testing {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void spit(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh base data folder and user protection key for one test, removed afterwards.
class DataFolder {
public:
    explicit DataFolder(const std::string& name) {
        root = fs::temp_directory_path() / ("brs-storage-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        platform::set_user_key_path(root / "user.key");
        dir.base = root / "data";
    }
    ~DataFolder() { fs::remove_all(root); }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    const fs::path& base() const { return dir.base; }
    fs::path active() const { return dir.active(); }
    void use_profile(const std::string& id) {
        std::lock_guard g(dir.mutex);
        dir.account = id;
    }

    fs::path root;
    DataDir dir;
    DataLock lock;
};

// Files may grow to `limit` bytes until the scope ends: a write past it fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lower = m_old;
        lower.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_old{};
    void (*m_signal)(int);
};

// The real disk with a settable clock and chosen calls failing: `fault` gets the call's name ("read",
// "stat", "list", "make_dir", "write", "sync_file", "sync_dir", "rename", "rename_no_replace", "link",
// "remove") and its first path, and answers an errno to fail with, or 0.
class FaultDisk : public PosixDisk {
public:
    FaultDisk() : PosixDisk([this] { return clock; }) {}

    std::function<int(std::string_view, const fs::path&)> fault;
    int64_t clock = 1'700'000'000;

    Result<std::string, int> read(const fs::path& p) override {
        if (int e = hit("read", p)) return fail(e);
        return PosixDisk::read(p);
    }
    Result<FileInfo, int> stat(const fs::path& p) override {
        if (int e = hit("stat", p)) return fail(e);
        return PosixDisk::stat(p);
    }
    Result<std::vector<std::string>, int> list(const fs::path& p) override {
        if (int e = hit("list", p)) return fail(e);
        return PosixDisk::list(p);
    }
    Result<void, int> make_dir(const fs::path& p) override {
        if (int e = hit("make_dir", p)) return fail(e);
        return PosixDisk::make_dir(p);
    }
    Result<void, int> write(const fs::path& p, std::string_view b) override {
        if (int e = hit("write", p)) return fail(e);
        return PosixDisk::write(p, b);
    }
    Result<void, int> write_pieces(const fs::path& p, size_t size, const Pieces& next) override {
        if (int e = hit("write", p)) return fail(e);
        return PosixDisk::write_pieces(p, size, next);
    }
    Result<void, int> sync_file(const fs::path& p) override {
        if (int e = hit("sync_file", p)) return fail(e);
        return PosixDisk::sync_file(p);
    }
    Result<void, int> sync_dir(const fs::path& p) override {
        if (int e = hit("sync_dir", p)) return fail(e);
        return PosixDisk::sync_dir(p);
    }
    Result<void, int> rename(const fs::path& a, const fs::path& b) override {
        if (int e = hit("rename", a)) return fail(e);
        return PosixDisk::rename(a, b);
    }
    Result<void, int> rename_no_replace(const fs::path& a, const fs::path& b) override {
        if (int e = hit("rename_no_replace", a)) return fail(e);
        return PosixDisk::rename_no_replace(a, b);
    }
    Result<void, int> link(const fs::path& a, const fs::path& b) override {
        if (int e = hit("link", a)) return fail(e);
        return PosixDisk::link(a, b);
    }
    Result<void, int> remove(const fs::path& p) override {
        if (int e = hit("remove", p)) return fail(e);
        return PosixDisk::remove(p);
    }

private:
    int hit(std::string_view op, const fs::path& p) { return fault ? fault(op, p) : 0; }
};

}  // namespace brs::storage::testing
