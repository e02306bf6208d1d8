/*
 * Hands URLs, folders and files to the desktop by running small system programs. All three openers
 * go through run_quietly, which starts the program, waits briefly and turns a bad exit code into a
 * message in the interface language. reveal_file tries the file manager first and falls back to
 * opening the parent folder.
 */
#include "platform/desktop.hpp"

#include "app/text.hpp"
#include "platform/interface_language.hpp"
#include "platform/process.hpp"

namespace brs::platform {
namespace {

// What the system's opener (xdg-open's exit codes) said, in the page's language, without its own name.
std::string exit_text(int code) {
    bool en = interface_is_english();
    switch (code) {
        case 2: return en ? "the file or folder does not exist" : "الملف أو المجلد غير موجود";
        case 3: return en ? "no program on this system opens it" : "لا يوجد على هذا النظام برنامج يفتحه";
        case 4: return en ? "the system could not open it" : "لم يستطع النظام فتحه";
        default:
            return (en ? "the system's opener failed (code " : "تعذّر على النظام فتحه (الرمز ") + std::to_string(code) + ")";
    }
}

Result<void, std::string> run_quietly(const std::string& program, const std::vector<std::string>& args) {
    auto child = spawn(program, args);
    if (!child) return fail(child.release_error());
    // Ten seconds is enough for an opener that fails at once to report its exit code, yet keeps
    // the caller from waiting for as long as a browser stays open.
    auto code = child->wait_for(std::chrono::seconds(10));
    if (!code) return {};  // still running: the browser or file manager took over
    if (*code != 0) return fail(exit_text(*code));
    return {};
}

std::string file_uri(const std::filesystem::path& p) { return "file://" + percent_encode(p.string(), "/-_.~"); }

}  // namespace

Result<void, std::string> open_url(const std::string& url) { return run_quietly("xdg-open", {url}); }

Result<void, std::string> open_folder(const std::filesystem::path& path) {
    return run_quietly("xdg-open", {file_uri(path)});
}

Result<void, std::string> reveal_file(const std::filesystem::path& path) {
    // ShowItems takes URIs, not plain paths. --print-reply makes dbus-send wait for the answer, so
    // a missing file manager service shows as a failed exit and leads to the fallback.
    auto shown = run_quietly("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
                                           "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                                           "array:string:" + file_uri(path), "string:"});
    if (shown) return {};
    return run_quietly("xdg-open", {file_uri(path.parent_path())});
}

}  // namespace brs::platform
