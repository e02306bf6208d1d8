#pragma once
// The application handle a command may take: events to the page, the window, the system browser,
// the file manager, native dialogs and the runtime. The real window and the test host implement it.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/result.hpp"
#include "app/runtime.hpp"

namespace brs {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot
};

// Native file dialogs. Blocking: called from a task thread, answered when the user closes the dialog.
// nullopt / empty means cancelled.
class DialogProvider {
public:
    virtual ~DialogProvider() = default;
    virtual std::vector<std::string> open_files(const std::vector<FileFilter>& filters, bool multiple) = 0;
    virtual std::optional<std::string> pick_folder() = 0;
    virtual std::optional<std::string> save_file(const std::string& default_name,
                                                 const std::vector<FileFilter>& filters) = 0;
};

// Printing one self-contained HTML page to a PDF file on a web view that is never shown. Blocking.
struct PrintJob {
    std::string html;
    std::filesystem::path out;
    bool landscape = false;
};

class Host {
public:
    virtual ~Host() = default;
    virtual void emit(const std::string& event, const json& payload) = 0;
    virtual void bring_forward() = 0;
    // open_url and reveal fail with a record whose message is the system's own error text;
    // the calling command wraps it in its sentence.
    virtual Result<void> open_url(const std::string& url) = 0;
    virtual Result<void> reveal(const std::filesystem::path& path) = 0;
    virtual DialogProvider& dialogs() = 0;
    virtual Result<void> print_pdf(const PrintJob& job) = 0;
    virtual void quit() = 0;  // ends the program without the page's close flow
    virtual Runtime& runtime() = 0;
};

}  // namespace brs
