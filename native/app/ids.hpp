#pragma once
#include <cstddef>
#include <string>

namespace brs {

// Lowercase hexadecimal text of `bytes` bytes from the secure random source (16 -> 32 digits).
std::string random_hex_id(size_t bytes = 16);

}  // namespace brs
