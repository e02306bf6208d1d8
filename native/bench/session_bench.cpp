// A long service exchange (an upload) holds the session while 20 more service calls and 20 unrelated
// task commands are issued: the unrelated ones should finish as fast as with no exchange running.
// Measured in the same run beside that floor, and beside the old way (waiters blocked on the mutex).
#include <openssl/sha.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/dispatcher.hpp"
#include "app/states.hpp"
#include "tests/app_fakes.hpp"

using namespace brs;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto exchange_time = std::chrono::milliseconds(3000);  // stands for a 30 s upload
constexpr int service_calls = 20;
constexpr int other_tasks = 20;

CommandTable bench_table(bool queued) {
    CommandTable t;
    // Each exchange takes the session mutex the way the service calls do.
    auto exchange = [](std::chrono::milliseconds how_long) {
        return [how_long](Call& c) {
            std::lock_guard lock(c.states.cloud->session_mutex);
            std::this_thread::sleep_for(how_long);
            return Answer::success(nullptr);
        };
    };
    t.add({.name = "upload", .states = {StateKey::Cloud}, .run = Run::Task, .handler = exchange(exchange_time),
           .holds_session = queued});
    t.add({.name = "call", .states = {StateKey::Cloud}, .run = Run::Task,
           .handler = exchange(std::chrono::milliseconds(1)), .holds_session = queued});
    // An unrelated command with a little work of its own: hashing 4 MiB.
    t.add({.name = "other", .run = Run::Task, .handler = [](Call&) {
               static const std::string bytes(4 << 20, 'x');
               unsigned char md[SHA256_DIGEST_LENGTH];
               SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), md);
               return Answer::success(md[0]);
           }});
    return t;
}

std::future<Answer> send(const CommandTable& t, States& s, Host& host, const char* name) {
    auto p = std::make_shared<std::promise<Answer>>();
    auto f = p->get_future();
    dispatch(t, s, host, test::json_invoke(name), [p](Answer a) { p->set_value(std::move(a)); });
    return f;
}

// Seconds from issuing the unrelated tasks until the last of them answered.
double others_done(bool upload, bool queued) {
    auto t = bench_table(queued);
    States s;
    s.cloud = std::make_unique<CloudState>();
    test::FakeHost host;
    std::vector<std::future<Answer>> service;
    if (upload) {
        service.push_back(send(t, s, host, "upload"));
        for (int i = 0; i < service_calls; ++i) service.push_back(send(t, s, host, "call"));
    }
    auto start = Clock::now();
    std::vector<std::future<Answer>> others;
    for (int i = 0; i < other_tasks; ++i) others.push_back(send(t, s, host, "other"));
    for (auto& f : others) f.get();
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& f : service) f.get();
    return secs;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    std::vector<double> floor, held, blocking;
    for (int round = 0; round < 5; ++round) {
        floor.push_back(others_done(false, true));
        held.push_back(others_done(true, true));
    }
    blocking.push_back(others_done(true, false));
    const double f = median(floor), h = median(held), b = blocking[0];
    const double goal = 1.5;
    std::printf("\nsession: %d task commands while a %.0f s exchange holds the session and %d calls wait\n",
                other_tasks, std::chrono::duration<double>(exchange_time).count(), service_calls);
    std::printf("  no exchange      %8.1f ms\n", f * 1000);
    std::printf("  queued waiters   %8.1f ms\n", h * 1000);
    std::printf("  blocked waiters  %8.1f ms (the waiters each holding a thread, for reference)\n", b * 1000);
    const double r = h / f;
    std::printf("  session wait     %.2fx (goal %.1fx): %s\n", r, goal, r <= goal ? "met" : "NOT met");
    return r <= goal ? 0 : 1;
}
