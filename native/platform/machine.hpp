#pragma once
#include <string>

namespace brs::platform {

std::string machine_id();     // /etc/machine-id, empty when unreadable
std::string os_build();       // kernel release
std::string computer_name();  // host name

}  // namespace brs::platform
