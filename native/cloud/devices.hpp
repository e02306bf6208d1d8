#pragma once
// The device-limit path (listing and revoking devices with the management token, resuming the sign-in)
// and logout.
#include <string>

#include "app/result.hpp"
#include "cloud/cloud_state.hpp"

namespace brs::cloud {

// A `device_limit` failure hands its manage token to the session and becomes `device_limit_manage`.
CommandError adjust_device_limit_code(Session& session, CommandError failure);

Result<json> manage_request(CloudState& cloud, std::string method, std::string path, std::string body);

Result<json> devices_list(CloudState& cloud);
Result<json> device_remove(CloudState& cloud, const std::string& id);
bool valid_device_id(std::string_view id);
Result<json> auth_resume(CloudState& cloud);
// Never fails: the device is signed out locally even when the service was not told.
void auth_logout(CloudState& cloud);

}  // namespace brs::cloud
