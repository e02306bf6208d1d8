#pragma once
// A lock whose waiters are queued work, not blocked threads: `lock` runs its continuation at once when
// the lock is free, or later, when the holder's `unlock` hands the lock over to it.
#include <deque>
#include <functional>
#include <mutex>

namespace brs {

class AsyncMutex {
public:
    // `then` runs holding the lock and must lead to exactly one `unlock`. It runs on the caller's thread
    // when the lock is free, else on the thread of the `unlock` that hands it over, so it should be short
    // (post the real work elsewhere).
    void lock(std::function<void()> then);
    void unlock();
    size_t waiting() const;

private:
    mutable std::mutex m_mutex;
    bool m_held = false;
    std::deque<std::function<void()>> m_waiters;
};

}  // namespace brs
