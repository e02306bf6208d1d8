#pragma once
// The per-start invoke key: 16 random bytes written as 20 characters of Z85. Every invoke must carry it.
#include <string>
#include <string_view>

namespace brs::gtk {

// Z85 of a byte string whose length is a multiple of 4.
std::string z85_encode(std::string_view bytes);
std::string new_invoke_key();
// Constant-time comparison, so the key cannot be guessed one character at a time.
bool key_matches(std::string_view expected, std::string_view given);

}  // namespace brs::gtk
