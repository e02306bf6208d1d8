#pragma once
// Small text helpers shared by the transports and the commands.
#include <optional>
#include <string>
#include <string_view>

namespace brs {

// Invalid UTF-8 sequences replaced with U+FFFD (command-line arguments arrive as bytes).
std::string utf8_lossy(std::string_view bytes);
bool valid_utf8(std::string_view bytes);

// Full Unicode lower-casing of a UTF-8 text.
std::string unicode_lower(std::string_view utf8);

// decodeURIComponent on bytes: nullopt for a "%" not followed by two hexadecimal digits.
// The result is bytes; callers that need text check it with valid_utf8.
std::optional<std::string> uri_decode(std::string_view encoded);
// Every byte but A-Z a-z 0-9 and those in `keep` as %XX (upper-case hexadecimal).
std::string percent_encode(std::string_view bytes, std::string_view keep);
// encodeURIComponent: everything but A-Z a-z 0-9 - _ . ! ~ * ' ( ) is percent-encoded.
std::string uri_encode_component(std::string_view text);

}  // namespace brs
