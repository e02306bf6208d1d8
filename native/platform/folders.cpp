/*
 * Works out where the program keeps its files on Linux, from XDG variables first and the home
 * folder second. The functions only build paths and create nothing, so callers must make the
 * folders themselves.
 */
#include "platform/folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace brs::platform {
namespace {

std::optional<std::filesystem::path> home() {
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h);
    // Without HOME, the account database is asked for the effective user.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir) return std::filesystem::path(pw->pw_dir);
    return std::nullopt;
}

std::optional<std::filesystem::path> xdg(const char* var, const char* fallback, std::string_view app_id) {
    std::filesystem::path base;
    // A relative value is ignored like an unset one. With HOME=/home/u and no XDG_DATA_HOME,
    // data_folder gives /home/u/.local/share plus the identifier.
    if (const char* v = std::getenv(var); v && *v == '/') {
        base = v;
    } else {
        auto h = home();
        if (!h) return std::nullopt;
        base = *h / fallback;
    }
    return base / std::string(app_id);
}

}  // namespace

std::optional<std::filesystem::path> data_folder(std::string_view app_id) {
    return xdg("XDG_DATA_HOME", ".local/share", app_id);
}

std::optional<std::filesystem::path> config_folder(std::string_view app_id) {
    return xdg("XDG_CONFIG_HOME", ".config", app_id);
}

std::optional<std::filesystem::path> cache_folder(std::string_view app_id) {
    return xdg("XDG_CACHE_HOME", ".cache", app_id);
}

std::filesystem::path runtime_folder() {
    if (const char* v = std::getenv("XDG_RUNTIME_DIR"); v && *v == '/') return v;
    // The user number keeps users who share the temp folder apart: user 1000 gets
    // "brisotane-1000".
    return temp_folder() / ("brisotane-" + std::to_string(geteuid()));
}

std::filesystem::path temp_folder() {
    std::error_code ec;
    auto t = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : t;
}

std::filesystem::path program_folder() {
    std::error_code ec;
    // /proc/self/exe links to the running program, so the result doesn't depend on the folder it
    // was started from.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path(ec) : exe.parent_path();
}

}  // namespace brs::platform
