/*
 * Handles a sign-in refused with device_limit, and logout. adjust_device_limit_code moves the
 * management token from the error into the session; devices_list and device_remove then use it
 * through manage_request, and auth_resume exchanges it for tokens. Without that token, none of
 * these three sends a request. The session is used under session_mutex, except in
 * adjust_device_limit_code, which takes no lock itself.
 */
#include "cloud/devices.hpp"

#include "app/context.hpp"
#include "cloud/encoding.hpp"
#include "cloud/identity.hpp"
#include "cloud/secrets.hpp"
#include "cloud/sign_in.hpp"
#include "cloud/signed_request.hpp"
#include "cloud/tokens.hpp"

namespace brs::cloud {
namespace {

CommandError manage_expired_error() {
    return command_error_new("manage_expired", "انتهت مهلة إدارة الأجهزة. سجّل الدخول من جديد.");
}

}  // namespace

CommandError adjust_device_limit_code(Session& s, CommandError failure) {
    if (failure.code != "device_limit") return failure;
    // A moved-from optional still counts as filled, hence the reset below. If the failure brought
    // no token, the session's old one is cleared and the code stays device_limit.
    s.manage_token = std::move(failure.manage_token);
    failure.manage_token.reset();
    if (s.manage_token) failure.code = "device_limit_manage";
    return failure;
}

Result<json> manage_request(CloudState& cloud, std::string method, std::string path, std::string body) {
    std::lock_guard lock(cloud.session_mutex);
    Session& s = cloud.session;
    if (!s.manage_token) return fail(manage_expired_error());
    auto key = TRY(device_signing_key(cloud.data_dir, s.secrets));
    std::optional<std::string> type;
    if (!body.empty()) type = "application/json";
    ServiceRequest r{std::move(method), std::move(path), std::move(body), std::move(type), s.manage_token, "new"};
    auto answer = signed_request(cloud, r, key);
    // A refused token is dropped, so the next call fails at the check above without a request.
    // Other failures, such as a lost connection, keep it for another try.
    if (!answer && (answer.error().status == 401 || answer.error().code == "manage_expired")) s.manage_token.reset();
    return answer;
}

Result<json> devices_list(CloudState& cloud) {
    return manage_request(cloud, "GET", std::string(api_prefix) + "/devices", {});
}

// The id goes into the request path unescaped, so "/" , "?" and "%" must not pass: "ab-1_2" is
// accepted, "a/b" and "" are not.
bool valid_device_id(std::string_view id) {
    if (id.empty()) return false;
    for (unsigned char c : id) {
        if (!(c < 128 && (isalnum(c) || c == '-' || c == '_'))) return false;
    }
    return true;
}

Result<json> device_remove(CloudState& cloud, const std::string& id) {
    if (!valid_device_id(id)) return fail(command_error_new("bad_request", "معرّف جهاز غير صالح"));
    return manage_request(cloud, "POST", std::string(api_prefix) + "/devices/" + id + "/revoke", "{}");
}

Result<json> auth_resume(CloudState& cloud) {
    {
        std::lock_guard lock(cloud.session_mutex);
        Session& s = cloud.session;
        if (!s.manage_token) return fail(manage_expired_error());
        auto key = TRY(device_signing_key(cloud.data_dir, s.secrets));
        nlohmann::ordered_json body = {
            {"grant_type", "device_manage"},
            {"manage_token", *s.manage_token},
        };
        TRY_VOID(exchange_for_tokens(cloud, s, key, std::move(body), load_install_id(cloud.data_dir)));
    }
    // Runs after the block has released session_mutex, which is not recursive: a callee locking it
    // on this thread would otherwise hang.
    return fetch_account(cloud);
}

// The service is told first, before the tokens are cleared, and its answer is ignored. device_sk
// and device_id stay, so the device keeps its identity for the next sign-in.
void auth_logout(CloudState& cloud) {
    (void)api_call(cloud, "POST", std::string(api_prefix) + "/logout", "{}", "application/json");
    std::lock_guard lock(cloud.session_mutex);
    Session& s = cloud.session;
    s.secrets.refresh_token.reset();
    s.secrets.last_account.reset();
    s.secrets.last_ok.reset();
    s.secrets.last_seen.reset();
    s.access_token.reset();
    s.access_expires.reset();
    (void)save_credentials(cloud.data_dir, s.secrets);
}

}  // namespace brs::cloud
