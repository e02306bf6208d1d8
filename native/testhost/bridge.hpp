#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace brs::testhost {

// window.__BRS_IPC__ over this host's HTTP transport, carrying the invoke key; event polling starts
// after `first_event` (events of earlier page loads are not replayed).
std::string bridge_script(std::string_view token, uint64_t first_event);

// The page with the bridge's script tag as the first element of <head>.
std::string inject_bridge(std::string_view html);

}  // namespace brs::testhost
