#pragma once
#include <cstdint>

namespace brs::platform {

// Unix time from the system's precise clock.
double unix_now();
uint64_t unix_now_secs();
uint64_t unix_now_millis();

}  // namespace brs::platform
