/*
 * Keeps the paths the user picked in two collections, each behind its own mutex, and answers
 * whether a path is in them. The guards turn an absent path into the shared bad_path error. Paths
 * are compared as exact text, so another spelling of the same file counts as not picked.
 */
#include "app/states.hpp"

namespace brs {

CommandError bad_path_error() { return command_error_new("bad_path", "هذا الملف لم يُختر من نافذة البرنامج."); }

void Picked::add_opened(const std::string& path) {
    std::lock_guard g(m_opened_mutex);
    m_opened.insert(path);
}

void Picked::add_save(const std::string& path) {
    std::error_code ec;
    // The link is read before the lock is taken, so the mutex is not held during disk access. A
    // plain file or a missing one sets ec and is stored with an empty target.
    auto link = std::filesystem::read_symlink(path, ec);
    std::lock_guard g(m_save_mutex);
    m_save[path] = ec ? std::string() : link.string();
}

std::string Picked::save_link(const std::string& path) const {
    std::lock_guard g(m_save_mutex);
    auto it = m_save.find(path);
    return it == m_save.end() ? std::string() : it->second;
}

bool Picked::is_opened(const std::string& path) const {
    std::lock_guard g(m_opened_mutex);
    return m_opened.count(path) > 0;
}

bool Picked::is_save(const std::string& path) const {
    std::lock_guard g(m_save_mutex);
    return m_save.count(path) > 0;
}

Result<void> Picked::require_opened(const std::string& path) const {
    if (!is_opened(path)) return fail(bad_path_error());
    return {};
}

Result<void> Picked::require_save(const std::string& path) const {
    if (!is_save(path)) return fail(bad_path_error());
    return {};
}

bool States::has(StateKey k) const {
    switch (k) {
        case StateKey::Cloud: return cloud != nullptr;
        case StateKey::Dir: return dir != nullptr;
        case StateKey::Lock: return lock != nullptr;
        case StateKey::Picked: return picked != nullptr;
        case StateKey::Dirs: return dirs != nullptr;
        case StateKey::Pending: return pending != nullptr;
    }
    return false;
}

}  // namespace brs
