/*
 * Keeps waiting continuations in arrival order and runs each one after m_mutex is released, so a
 * continuation may itself call lock or unlock.
 */
#include "app/async_mutex.hpp"

namespace brs {

void AsyncMutex::lock(std::function<void()> then) {
    {
        std::lock_guard g(m_mutex);
        if (m_held) {
            m_waiters.push_back(std::move(then));
            return;
        }
        m_held = true;
    }
    then();
}

void AsyncMutex::unlock() {
    std::function<void()> next;
    {
        std::lock_guard g(m_mutex);
        if (m_waiters.empty()) {
            m_held = false;
            return;
        }
        // m_held stays true here, so a lock call arriving now queues instead of overtaking.
        next = std::move(m_waiters.front());
        m_waiters.pop_front();
    }
    next();  // the lock passes to the next waiter without ever being free
}

size_t AsyncMutex::waiting() const {
    std::lock_guard g(m_mutex);
    return m_waiters.size();
}

}  // namespace brs
