#include "app/open_arg.hpp"

#include "app/text.hpp"

namespace brs {
namespace {

bool names_project_file(const std::string& arg, const std::filesystem::path& resolved) {
    std::string lowered = unicode_lower(arg);
    if (lowered.size() <= 3 || !lowered.ends_with(".brs")) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(resolved, ec);
}

}  // namespace

// A relative argument is resolved against the folder of the start that gave it and kept absolute:
// a path relative to the other instance's folder would name the wrong file, and a relative path
// would stop naming the file once it sits in a recent list.
bool capture_open_arg(States& states, const std::vector<std::string>& args, const std::filesystem::path& cwd) {
    for (size_t i = 1; i < args.size(); ++i) {
        std::filesystem::path given(args[i]);
        std::filesystem::path resolved = given.is_absolute() || cwd.empty() ? given : cwd / given;
        if (!names_project_file(args[i], resolved)) continue;

        std::string path = resolved.string();
        if (states.picked) states.picked->add_opened(path);
        if (states.pending) {
            std::lock_guard g(states.pending->mutex);
            states.pending->path = path;
        }
        return true;
    }
    return false;
}

void on_second_instance(States& states, Host& host, const std::vector<std::string>& args,
                        const std::filesystem::path& cwd) {
    if (capture_open_arg(states, args, cwd)) host.emit("brs-open", nullptr);
    host.bring_forward();
}

}  // namespace brs
