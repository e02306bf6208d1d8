/*
 * Keeps a second process from writing to the same data folder, through a lock whose life is that
 * of an open descriptor. WriterClaim remembers the folder even when the lock is refused, so held()
 * can try again.
 */
#include "platform/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <system_error>

namespace brs::platform {

std::unique_ptr<FolderLock> FolderLock::try_take(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // O_CLOEXEC matters: a started program that inherited the descriptor would keep the lock after
    // this process ended.
    int fd = ::open((folder / "writer.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return nullptr;
    // flock belongs to the open file, so the lock ends with the process however it ends.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock() { ::close(m_fd); }

void WriterClaim::claim(const std::filesystem::path& folder) {
    std::lock_guard g(m_mutex);
    m_folder = folder;
    m_lock = FolderLock::try_take(folder);
}

bool WriterClaim::held() const {
    std::lock_guard g(m_mutex);
    if (m_folder.empty()) return true;
    if (!m_lock) m_lock = FolderLock::try_take(m_folder);
    return m_lock != nullptr;
}

}  // namespace brs::platform
