#pragma once
// Scripts injected into the page's top frame before any page script runs. User scripts are outside the
// page's content security policy, so the page itself needs no inline script and no hash.
#include <string>
#include <string_view>

namespace brs::gtk {

// Names of the two reply-capable message handlers: commands, and the shell's own requests
// (opener, message boxes, zoom, closing).
inline constexpr const char* ipc_handler = "ipc";
inline constexpr const char* shell_handler = "brs_shell";

// window.__BRS_IPC__: the transport the page's desktop API layer uses.
std::string bridge_script(std::string_view key);
// Links with target "_blank" or clicked with Ctrl or Shift open in the system browser.
std::string opener_script();
// window.alert as a native message box; window.confirm as a native OK/Cancel box answering a promise.
std::string dialog_script();

}  // namespace brs::gtk
