#pragma once
// Every request to the service: signed with the device key, sent with the shared client, and every
// answer outside 200-299 turned into the command error record.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hpp"
#include "cloud/cloud_state.hpp"
#include "cloud/identity.hpp"

namespace brs::cloud {

struct ServiceRequest {
    std::string method;  // "GET" or "POST"
    std::string path;    // begins with "/api/desktop/v1"; sent and signed exactly as given
    std::string body;    // always attached, also when empty
    std::optional<std::string> content_type;
    std::optional<std::string> bearer;  // access or device-management token
    std::string device_id;              // the stored id, or "new"
    std::string signed_text;            // filled by signed_request: the signing string it used
};

inline constexpr std::string_view api_prefix = "/api/desktop/v1";

std::string signing_string(std::string_view method, std::string_view path, uint64_t timestamp,
                           std::string_view body);

// The body travels in `request.body` and is handed back there when the call returns, so a caller
// may send it again without a copy.
Result<json> signed_request(CloudState& cloud, ServiceRequest& request, const SigningKey& key);

// The record for a service answer outside 200-299, with the service's own error object merged in.
CommandError error_from_answer(long status, const json& answer);
CommandError offline_error();
// Plain http only for loopback origins; anything else must be https.
bool origin_allowed(std::string_view origin);
bool url_origin_allowed(std::string_view url);  // the origin part of a full URL
CommandError insecure_origin_error();

}  // namespace brs::cloud
