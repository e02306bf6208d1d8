/*
 * Reads the wall clock in three units. It can jump backwards when the system time is set, so code
 * that needs rising values must ensure that itself, as fresh_stamp does.
 */
#include "platform/clock.hpp"

#include <time.h>

namespace brs::platform {

double unix_now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

uint64_t unix_now_secs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec);
}

uint64_t unix_now_millis() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

}  // namespace brs::platform
