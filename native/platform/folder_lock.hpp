#pragma once
// One writer per data folder: an exclusive lock on a file inside the folder, held while the program
// runs. Two copies of the program started from different sessions share no runtime folder, but they
// do share the data folder, so the lock lives there.
#include <filesystem>
#include <memory>
#include <mutex>

namespace brs::platform {

class FolderLock {
public:
    // The lock of `folder` (made when missing), or null when another process holds it.
    static std::unique_ptr<FolderLock> try_take(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(int fd) : m_fd(fd) {}
    int m_fd;
};

// The writer's claim on a folder: taken at start, or at a later write once the other copy is gone.
// A claim never made (a folder state built by hand) lets every write through.
class WriterClaim {
public:
    void claim(const std::filesystem::path& folder);
    bool held() const;

private:
    mutable std::mutex m_mutex;
    std::filesystem::path m_folder;
    mutable std::unique_ptr<FolderLock> m_lock;
};

}  // namespace brs::platform
