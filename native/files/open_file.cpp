/*
 * Reads and clears the pending path under one lock, so no two callers receive it.
 */
#include "files/open_file.hpp"

namespace brs::files {

json take_open_file(PendingOpen& pending) {
    std::lock_guard g(pending.mutex);
    std::optional<std::string> path = std::exchange(pending.path, std::nullopt);
    return path ? json(*path) : json(nullptr);
}

}  // namespace brs::files
