/*
 * Asks the system for three strings that describe the host, each function answering with an empty
 * string on failure.
 */
#include "platform/machine.hpp"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>

namespace brs::platform {

std::string machine_id() {
    for (const char* p : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream f(p);
        std::string id;
        if (f && std::getline(f, id) && !id.empty()) return id;
    }
    return {};
}

std::string os_build() {
    utsname u{};
    return uname(&u) == 0 ? std::string(u.release) : std::string();
}

std::string computer_name() {
    char buf[256] = {};
    // The last byte is held back, so the zeroed buffer stays terminated.
    return gethostname(buf, sizeof buf - 1) == 0 ? std::string(buf) : std::string();
}

}  // namespace brs::platform
