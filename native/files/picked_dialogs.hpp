#pragma once
// The dialog commands that fill the picked-path sets, and the companion path beside a save target.
#include <string>
#include <vector>

#include "app/host.hpp"
#include "app/result.hpp"
#include "app/states.hpp"

namespace brs::files {

// Chosen files (opened paths), in the dialog's order; an empty array when cancelled.
json pick_files(DialogProvider& dialogs, Picked& picked);
// {root, files: [{path, rel}]} of the chosen folder's plan and bill files, or null when cancelled.
json pick_folder(DialogProvider& dialogs, Picked& picked);
// A chosen project file, or null.
json pick_project(DialogProvider& dialogs, Picked& picked);
// A chosen save target of one of the allowed types in `extensions`, or null.
Result<json> pick_save(DialogProvider& dialogs, Picked& picked, const std::string& default_name,
                       const std::string& filter_name, const std::vector<std::string>& extensions);
// The save target `name` in the folder of the save target `base`. Nothing is written.
Result<json> allow_beside(Picked& picked, const std::string& name, const std::string& base);

// The chosen save path with the first offered extension appended when the typed name has none of them.
std::string with_offered_extension(const std::string& path, const std::vector<std::string>& offered);

}  // namespace brs::files
