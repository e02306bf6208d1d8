/*
 * Compile-time constants for the version, the window, the start page and the content security
 * policy.
 */
#pragma once
// The fixed configuration of the program.
#include <string_view>

namespace brs::context {

inline constexpr std::string_view version = "0.15.224";
inline constexpr std::string_view window_label = "main";
inline constexpr std::string_view window_title = "بريسوتان للشركات";
inline constexpr int window_width = 1360;
inline constexpr int window_height = 860;
inline constexpr int window_min_width = 1024;
inline constexpr int window_min_height = 640;
// No leading slash: run_program puts one in front before the asset lookup.
inline constexpr std::string_view start_page = "index.html";
// Allows WebAssembly compilation and inline styles, but not inline scripts.
inline constexpr std::string_view csp =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "font-src 'self' data:; img-src 'self' data: blob:; connect-src 'self' ipc: http://ipc.localhost";

}  // namespace brs::context
