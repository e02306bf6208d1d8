#pragma once
#include "app/states.hpp"

namespace brs::files {

// The project file waiting for the page, taken once: later calls answer null until another arrives.
json take_open_file(PendingOpen& pending);

}  // namespace brs::files
