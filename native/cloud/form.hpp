#pragma once
// application/x-www-form-urlencoded, as browsers write and read query strings.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brs::cloud {

// A space becomes "+"; everything but A-Z a-z 0-9 * - . _ is percent-encoded.
std::string form_encode(std::string_view text);
std::string form_query(const std::vector<std::pair<std::string, std::string>>& params);
// "+" is a space, "%XX" a byte; a "%" without two hexadecimal digits stays as it is.
// Invalid UTF-8 in the result is replaced.
std::string form_decode(std::string_view text);

// The query parameters of a request target such as "/callback?code=..&state=.." (a later duplicate
// replaces an earlier one); nullopt when the target is not a path with an optional query.
std::optional<std::map<std::string, std::string>> parse_target_query(std::string_view target);

}  // namespace brs::cloud
