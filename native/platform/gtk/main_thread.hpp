#pragma once
// WebKit and GTK objects live on the main thread; work from runtime threads is posted to the main loop.
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>

namespace brs::gtk {

// Runs `fn` on the main loop (at once when called from the main thread while the loop owns the context).
void post_main(std::function<void()> fn);

bool on_main_thread();

// Set once the main loop has ended: posted work no longer runs, so waits must give up.
std::atomic<bool>& shutting_down();

// Starts `start` on the main thread and waits for the value it hands to `done`. Called from a task thread;
// from the main thread it runs a nested loop instead of deadlocking. nullopt when the loop ends first.
template <typename T>
std::optional<T> await_main(std::function<void(std::function<void(T)> done)> start);

void run_nested_until(const std::function<bool()>& finished);

template <typename T>
std::optional<T> await_main(std::function<void(std::function<void(T)> done)> start) {
    auto promise = std::make_shared<std::promise<T>>();
    auto fired = std::make_shared<std::atomic<bool>>(false);
    auto future = promise->get_future();
    auto done = [promise, fired](T v) {
        if (!fired->exchange(true)) promise->set_value(std::move(v));
    };
    if (on_main_thread()) {
        start(done);
        auto ready = [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
        run_nested_until(ready);
        if (!ready()) return std::nullopt;
        return future.get();
    }
    post_main([start = std::move(start), done] { start(done); });
    while (future.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (shutting_down()) return std::nullopt;
    }
    return future.get();
}

}  // namespace brs::gtk
