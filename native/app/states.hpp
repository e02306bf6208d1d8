#pragma once
// The six managed states, one instance each for the life of the process.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "app/command_table.hpp"
#include "app/result.hpp"
#include "cloud/cloud_state.hpp"
#include "platform/folder_lock.hpp"

namespace brs {

// A save refused because another copy of the program writes the same data folder.
inline constexpr const char* other_writer_text =
    "البيانات مفتوحة في نسخة أخرى من البرنامج تعمل الآن، فلم يُحفظ هذا التغيير. أغلق النسخة الأخرى ثم احفظ من جديد.";

// The base data folder and the signed-in account; the active folder follows the account.
struct DataDir {
    std::filesystem::path base;
    mutable std::mutex mutex;
    std::optional<std::string> account;

    std::filesystem::path active() const {
        std::lock_guard g(mutex);
        return account ? base / "profiles" / *account : base;
    }
    // Whether this process is the folder's one writer; every write of data asks first.
    bool writable() const { return writer.held(); }
    platform::WriterClaim writer;
};

// Serialises writes of the company database and profile changes.
struct DataLock {
    std::mutex mutex;
};

// The two sets of user-picked paths: what the page may read, and where it may write.
class Picked {
public:
    void add_opened(const std::string& path);
    void add_save(const std::string& path);
    bool is_opened(const std::string& path) const;
    bool is_save(const std::string& path) const;

    // Guards for the file commands: bad_path unless the user picked the path.
    Result<void> require_opened(const std::string& path) const;
    Result<void> require_save(const std::string& path) const;
    // Where the save target pointed when it was picked, when it was a symbolic link then; empty if not.
    std::string save_link(const std::string& path) const;

private:
    mutable std::mutex m_opened_mutex;
    std::set<std::string> m_opened;
    mutable std::mutex m_save_mutex;
    std::map<std::string, std::string> m_save;
};

CommandError bad_path_error();

// A project file handed to the program and not yet taken by the page.
struct PendingOpen {
    std::mutex mutex;
    std::optional<std::string> path;
};

// Tender export folders: picked output folders and export folders begun in them, kept apart.
struct FolderEntry {
    std::filesystem::path path;
    std::filesystem::path canonical;
};
// Folders by id behind a lock. `poisoned` is set when a change failed half-way: the table is then
// never trusted again and every use is an internal failure.
struct FolderTable {
    std::mutex mutex;
    std::map<std::string, FolderEntry> entries;
    bool poisoned = false;
};
struct TenderDirs {
    FolderTable outputs;
    FolderTable exports;
};

struct States {
    std::unique_ptr<CloudState> cloud;
    std::unique_ptr<DataDir> dir;
    std::unique_ptr<DataLock> lock;
    std::unique_ptr<Picked> picked;
    std::unique_ptr<PendingOpen> pending;
    std::unique_ptr<TenderDirs> dirs;

    bool has(StateKey k) const;
};

}  // namespace brs
