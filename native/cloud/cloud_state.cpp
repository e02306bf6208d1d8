/*
 * Builds the clock set that CloudState starts with: the platform's wall clock, the steady clock
 * and a real thread sleep.
 */
#include "cloud/cloud_state.hpp"

#include <thread>

#include "platform/clock.hpp"

namespace brs {

CloudClock CloudClock::system() {
    return CloudClock{
        .unix_secs = [] { return platform::unix_now_secs(); },
        .mono = [] { return std::chrono::steady_clock::now(); },
        .sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); },
    };
}

}  // namespace brs
