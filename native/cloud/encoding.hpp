#pragma once
// Byte encodings the service protocol uses: base64 (standard and URL-safe), hexadecimal, SHA-256.
#include <optional>
#include <string>
#include <string_view>

namespace brs::cloud {

std::string base64_encode(std::string_view bytes);      // standard alphabet, with padding
std::string base64url_encode(std::string_view bytes);   // URL-safe alphabet, no padding
// Strict standard base64 with padding; nullopt on any other character, bad padding or length.
std::optional<std::string> base64_decode(std::string_view text);

std::string sha256(std::string_view bytes);             // 32 raw bytes
std::string hex_lower(std::string_view bytes);
std::string sha256_hex(std::string_view bytes);

// Bytes from the secure random source; aborts when it has none (the program cannot sign safely).
std::string random_bytes(size_t n);

// Overwrites a buffer that held secret material.
void wipe(std::string& s);

}  // namespace brs::cloud
