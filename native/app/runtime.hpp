#pragma once
// The asynchronous runtime: worker threads for command tasks and a blocking pool for file and process work.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brs {

class ThreadPool {
public:
    explicit ThreadPool(unsigned threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void post(std::function<void()> job);

private:
    void work(std::stop_token st);

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::jthread> m_threads;
};

class Runtime {
public:
    Runtime();
    void spawn(std::function<void()> task) { m_workers.post(std::move(task)); }
    void spawn_blocking(std::function<void()> job) { m_blocking.post(std::move(job)); }

private:
    ThreadPool m_workers;
    ThreadPool m_blocking;
};

}  // namespace brs
