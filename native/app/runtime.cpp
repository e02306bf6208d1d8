#include "app/runtime.hpp"

#include <algorithm>

namespace brs {

ThreadPool::ThreadPool(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) m_threads.emplace_back([this](std::stop_token st) { work(st); });
}

ThreadPool::~ThreadPool() {
    for (auto& t : m_threads) t.request_stop();
    m_wake.notify_all();
}

void ThreadPool::post(std::function<void()> job) {
    {
        std::lock_guard g(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void ThreadPool::work(std::stop_token st) {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock l(m_mutex);
            if (!m_wake.wait(l, st, [this] { return !m_jobs.empty(); })) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

// Tasks may block on the network or a dialog, so the pools are wider than the core count.
Runtime::Runtime()
    : m_workers(std::max(4u, std::thread::hardware_concurrency())), m_blocking(16) {}

}  // namespace brs
