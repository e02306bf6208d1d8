/*
 * Starts a copy of the program as a watcher for the installer, and later collects the result left
 * behind. apply_update takes the verified path from the slot, prepares the "watch" folder and
 * spawns the copy detached, so that it can outlive the program. The two sides meet only in
 * last-update.txt: apply_update clears it, the watcher writes it, and update_result reads and
 * deletes it.
 */
#include "update/handover.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/fsx.hpp"
#include "platform/process.hpp"

namespace brs::update {
namespace fs = std::filesystem;

namespace {

CommandError update_error(const char* what, const std::string& text) {
    return command_error_with_message("update", std::string(what) + text);
}

// Replaces the watcher copy through a temporary file, so a copy that is still running is never
// written into ("text file busy") and a half-made copy is never started.
Result<void, std::string> copy_program(const fs::path& from, const fs::path& to) {
    // The temporary sits beside the target, so the rename replaces it in one step. Each later step
    // runs only if ec is still clear, and on an error the partial copy is removed.
    fs::path tmp = to;
    tmp += ".tmp";
    std::error_code ec;
    fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::permissions(tmp, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (!ec) fs::rename(tmp, to, ec);
    if (ec) {
        std::error_code rm;
        fs::remove(tmp, rm);
        return fail(ec.message());
    }
    return {};
}

}  // namespace

Result<void> apply_update(UpdateSlot& slot, const HandOver& h) {
    std::optional<fs::path> installer;
    {
        // The path is copied out under the lock, which is released before the slower file work and
        // the spawn.
        std::lock_guard g(slot.mutex);
        std::error_code ec;
        if (slot.installer && fs::is_regular_file(*slot.installer, ec)) installer = slot.installer;
    }
    if (!installer) return fail(command_error_new("not_ready", "لم يُنزَّل التحديث بعد. حاول مرة أخرى."));

    fs::path program = h.program;
    if (program.empty()) {
        std::error_code ec;
        // On Linux this link names the executable of the current process, however it was started.
        program = fs::read_symlink("/proc/self/exe", ec);
        if (ec) return fail(update_error("تعذّر تحديد مكان البرنامج: ", ec.message()));
    }

    fs::path updates = updates_folder(h.data_dir);
    fs::path status = updates / "last-update.txt";
    std::error_code ec;
    fs::remove(status, ec);  // never report an older installation's result for this one
    fs::path watch = updates / "watch";
    fs::create_directories(watch, ec);
    if (ec) return fail(update_error("تعذّر تجهيز التحديث: ", ec.message()));
    ::chmod(updates.c_str(), 0700);

    fs::path copy = watch / "brisotane-update-watch.exe";
    auto copied = copy_program(program, copy);
    if (!copied) {
        // If the usual name can't be replaced, a name carrying the process id gives a second
        // chance. Either copy lies in "watch", which the next sweep empties.
        copy = watch / ("brisotane-update-watch-" + std::to_string(::getpid()) + ".exe");
        copied = copy_program(program, copy);
        if (!copied) return fail(update_error("تعذّر تجهيز التحديث: ", copied.error()));
    }

    // The order after the flag must match run_update_watch: installer, program, status file. Only
    // a failure to start the watcher is reported here; the installer's own outcome arrives through
    // the status file.
    auto child = platform::spawn(copy, {"--update-watch", installer->string(), program.string(), status.string()},
                                 {.cwd = watch, .detached = true});
    if (!child) return fail(update_error("تعذّر تشغيل التحديث: ", child.error()));
    return {};
}

std::optional<std::string> update_result(const fs::path& data_dir) {
    fs::path updates = updates_folder(data_dir);
    std::optional<fs::path> newest;
    fs::file_time_type newest_time{};
    std::error_code ec;
    // Picks the ".exe" with the latest write time as the one to keep. One whose time can't be read
    // is passed over, so the sweep below deletes it.
    for (fs::directory_iterator it(updates, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".exe") continue;
        std::error_code tec;
        auto t = fs::last_write_time(it->path(), tec);
        if (!tec && (!newest || t > newest_time)) {
            newest = it->path();
            newest_time = t;
        }
    }
    // The status file survives this, being neither an ".exe" nor a temporary.
    scan_update_watch_files(updates, newest);

    fs::path status = updates / "last-update.txt";
    std::ifstream in(status, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    std::string text = s.str();
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && ws(text.back())) text.pop_back();
    size_t first = 0;
    while (first < text.size() && ws(text[first])) ++first;
    text.erase(0, first);
    in.close();
    // Deleting it after the read makes the result show once: the first call may give "0" or
    // "launch", the next gives nullopt.
    fs::remove(status, ec);
    return text;
}

}  // namespace brs::update
