#pragma once
// The access token kept in memory, its renewal from the refresh token, and the authorised call through
// which every signed-in service call passes.
#include <optional>
#include <string>

#include "app/result.hpp"
#include "cloud/cloud_state.hpp"
#include "cloud/signed_request.hpp"

namespace brs::cloud {

// Tokens are renewed this long before they run out.
inline constexpr std::chrono::seconds refresh_margin{30};

// Method "GET" or "POST"; the body is moved in and sent unchanged.
Result<json> api_call(CloudState& cloud, std::string method, std::string path, std::string body = {},
                      std::optional<std::string> content_type = std::nullopt);

// Both take the session already locked by the caller.
Result<std::string> refresh_session(CloudState& cloud, Session& session);
Result<std::string> parse_token_response(CloudState& cloud, Session& session, const json& answer);

Result<json> fetch_account(CloudState& cloud);

CommandError sign_in_first_error();
// The authorised call's path rule: under the desktop API, nothing that could climb out of it or be
// rewritten on the way (so the path sent is the path signed).
bool api_path_allowed(std::string_view path);
CommandError path_not_allowed_error();

// The plain compact JSON of the token, refresh and resume bodies (not the escaped service body).
std::string plain_json(const nlohmann::ordered_json& value);

}  // namespace brs::cloud
