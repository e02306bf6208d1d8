#pragma once
// Tender exports: a folder the user picked, a fresh numbered export folder inside it, and files written
// into it without ever replacing anything or leaving it.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/host.hpp"
#include "app/result.hpp"
#include "app/states.hpp"

namespace brs {

inline constexpr size_t export_body_max = 52'428'800;  // 50 MiB
inline constexpr int export_name_max_numbers = 50;

// The file-system failure record: locked, denied, exists or file, with a context naming the operation.
CommandError fs_error(const std::string& context, int err);

// Folders nothing is exported into: system folders, mount roots, the program's own folders.
struct ProtectedFolders {
    std::vector<std::filesystem::path> folders;
};
ProtectedFolders default_protected_folders();
bool is_protected_choice(const std::filesystem::path& chosen, const std::filesystem::path& canonical,
                         const ProtectedFolders& protected_folders);

// Runs `change` on the table's entries under its lock. False when the lock cannot be taken or the table is
// poisoned; a change that throws poisons it.
bool change_table(FolderTable& table, const std::function<void(std::map<std::string, FolderEntry>&)>& change);

struct PickedOutput {
    std::string id;
    std::string name;
};
// Records a folder the user chose (the dialog is the caller's).
Result<PickedOutput> record_output_folder(TenderDirs& dirs, const std::string& chosen,
                                          const ProtectedFolders& protected_folders);

struct BegunExport {
    std::string id;
    std::string name;
    std::string path;
};
Result<BegunExport> begin_export(TenderDirs& dirs, const std::string& out_id, const std::string& name);

// `rel` is already URI-decoded.
Result<std::string> write_export_file(TenderDirs& dirs, const std::string& export_id, const std::string& rel,
                                      std::string_view bytes);

struct ExportFileBytes {
    std::string rel;  // already decoded
    std::string_view bytes;
};
struct WrittenFiles {
    std::vector<std::string> written;  // as write_export_file answers each
    std::optional<CommandError> error;  // of the first file not written; none after it was tried
};
// The files in order, each as write_export_file writes it, stopping at the first failure. Each folder
// written into is flushed once, before this returns, rather than after every file.
WrittenFiles write_export_files(TenderDirs& dirs, const std::string& export_id,
                                const std::vector<ExportFileBytes>& files);

Result<std::filesystem::path> export_folder_to_reveal(TenderDirs& dirs, const std::string& export_id);

}  // namespace brs
