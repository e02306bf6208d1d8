#pragma once
// Shared by the file-command tests: a fresh folder per test and a dialog provider that plays a script.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/host.hpp"

namespace brs::files::testing {

namespace fs = std::filesystem;

inline fs::path fresh_dir(const std::string& name) {
    auto d = fs::temp_directory_path() / ("brs-files-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

inline void write(const fs::path& p, std::string_view bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Sets a file's or folder's modification time to `seconds_ago` before now.
inline void age(const fs::path& p, double seconds_ago) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    struct timespec t[2];
    t[0].tv_sec = t[1].tv_sec = now.tv_sec - static_cast<time_t>(seconds_ago);
    t[0].tv_nsec = t[1].tv_nsec = now.tv_nsec;
    utimensat(AT_FDCWD, p.c_str(), t, AT_SYMLINK_NOFOLLOW);
}

// Answers each dialog with the next scripted answer and records what the dialog was asked to show.
class ScriptedDialogs : public DialogProvider {
public:
    std::deque<std::vector<std::string>> open_answers;
    std::deque<std::optional<std::string>> folder_answers;
    std::deque<std::optional<std::string>> save_answers;

    std::vector<FileFilter> last_filters;
    bool last_multiple = false;
    std::string last_default_name;
    int calls = 0;

    std::vector<std::string> open_files(const std::vector<FileFilter>& filters, bool multiple) override {
        ++calls;
        last_filters = filters;
        last_multiple = multiple;
        return take(open_answers);
    }
    std::optional<std::string> pick_folder() override {
        ++calls;
        return take(folder_answers);
    }
    std::optional<std::string> save_file(const std::string& default_name, const std::vector<FileFilter>& filters) override {
        ++calls;
        last_default_name = default_name;
        last_filters = filters;
        return take(save_answers);
    }

private:
    template <typename T>
    static T take(std::deque<T>& q) {
        if (q.empty()) return T{};
        T v = std::move(q.front());
        q.pop_front();
        return v;
    }
};

}  // namespace brs::files::testing
