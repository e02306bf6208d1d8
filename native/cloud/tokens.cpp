/*
 * Keeps the session's access token usable and sends the signed-in calls with it. api_call checks
 * the path, locks session_mutex, renews a token that is missing or about to expire through
 * refresh_session, and sends. A 401 leads to one renewal and one repeat. parse_token_response
 * writes new tokens into the session and saves the credentials. The lock is held for the whole
 * exchange, so a call that waited finds the token the previous one renewed.
 */
#include "cloud/tokens.hpp"

#include <algorithm>

#include "app/context.hpp"
#include "cloud/identity.hpp"
#include "cloud/secrets.hpp"

namespace brs::cloud {
namespace {

// Seconds, used when the answer gives no usable expires_in.
constexpr uint64_t default_lifetime = 900;
// Far beyond any real token, and small enough that the monotonic instant cannot overflow.
constexpr uint64_t longest_lifetime = 366ull * 24 * 3600;

bool token_fresh(CloudState& cloud, const Session& s) {
    // With the 30 s margin, a 900 s token counts as fresh for just under 870 s; one granted for 30
    // s or less is renewed on the next call.
    return s.access_token && s.access_expires && cloud.clock.mono() + refresh_margin < *s.access_expires;
}

Result<json> send_authorised(CloudState& cloud, Session& s, const SigningKey& key, ServiceRequest& r,
                             const std::string& token) {
    r.bearer = token;
    // Read from the session on every send, because a refresh may have stored a new id. The caller
    // makes sure that one is set.
    r.device_id = *s.secrets.device_id;
    return signed_request(cloud, r, key);
}

}  // namespace

CommandError sign_in_first_error() { return command_error_new("not_logged_in", "سجّل الدخول أولاً."); }
CommandError path_not_allowed_error() { return command_error_new("bad_path", "مسار غير مسموح"); }

// Compact, with non-ASCII text left unescaped; invalid UTF-8 is replaced instead of making dump
// throw.
std::string plain_json(const nlohmann::ordered_json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

bool api_path_allowed(std::string_view path) {
    if (path.size() < api_prefix.size() || !path.starts_with(api_prefix)) return false;
    if (path.size() > api_prefix.size()) {
        char next = path[api_prefix.size()];
        // Keeps the prefix a whole segment: "/api/desktop/v1/me" and "/api/desktop/v1?x" pass,
        // "/api/desktop/v10" does not.
        if (next != '/' && next != '?') return false;
    }
    if (path.find("..") != std::string_view::npos) return false;
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f || c == ' ' || c == '\\' || c == '#' || c > 0x7e) return false;
    }
    // Encoded dots, slashes and backslashes would let the service see another path than the one checked.
    for (size_t i = 0; i + 2 < path.size(); ++i) {
        if (path[i] != '%') continue;
        // Only the second hex digit can be a letter here, so it alone is lower-cased: "%2E" and
        // "%2e" are both caught.
        char a = path[i + 1], b = static_cast<char>(std::tolower(static_cast<unsigned char>(path[i + 2])));
        if ((a == '2' && (b == 'e' || b == 'f')) || (a == '5' && b == 'c')) return false;
    }
    // A "." segment would be squeezed out on the way, and the signature would no longer match.
    auto route = path.substr(0, std::min(path.find('?'), path.size()));
    for (size_t i = 0; (i = route.find("/.", i)) != std::string_view::npos; ++i) {
        // Refuses "/a/./b" and a trailing "/a/." but lets "/a/.b" through; the query is not looked
        // at.
        if (i + 2 == route.size() || route[i + 2] == '/') return false;
    }
    return true;
}

Result<std::string> parse_token_response(CloudState& cloud, Session& s, const json& answer) {
    const json* token = answer.is_object() && answer.contains("access_token") ? &answer["access_token"] : nullptr;
    if (!token || !token->is_string()) {
        return fail(command_error_new("bad_response", "رد الخادم لا يحتوي رمز الدخول"));
    }
    uint64_t lifetime = default_lifetime;
    // The unsigned test comes first because a huge unsigned value could turn negative as int64_t.
    // Negative, fractional or text values keep the 900 s default.
    if (auto it = answer.find("expires_in"); it != answer.end() && it->is_number_integer() &&
                                             (it->is_number_unsigned() || it->get<int64_t>() >= 0)) {
        lifetime = std::min(it->get<uint64_t>(), longest_lifetime);
    }
    // Memory is updated before the save, so when saving fails the caller gets the error while the
    // session already holds the new tokens. A refresh token or device id absent from the answer
    // keeps its old value.
    s.access_token = token->get<std::string>();
    s.access_expires = cloud.clock.mono() + std::chrono::seconds(lifetime);
    if (auto it = answer.find("refresh_token"); it != answer.end() && it->is_string()) {
        s.secrets.refresh_token = it->get<std::string>();
    }
    if (auto it = answer.find("device_id"); it != answer.end() && it->is_string()) {
        s.secrets.device_id = it->get<std::string>();
    }
    TRY_VOID(save_credentials(cloud.data_dir, s.secrets));
    return *s.access_token;
}

Result<std::string> refresh_session(CloudState& cloud, Session& s) {
    if (!s.secrets.refresh_token || !s.secrets.device_id) return fail(sign_in_first_error());
    auto key = TRY(device_signing_key(cloud.data_dir, s.secrets));
    nlohmann::ordered_json body = {
        {"refresh_token", *s.secrets.refresh_token}, {"device_id", *s.secrets.device_id},
        {"install_id", load_install_id(cloud.data_dir)}, {"platform", platform_name()},
        {"app_version", std::string(context::version)},
    };
    ServiceRequest r{"POST", std::string(api_prefix) + "/token/refresh", plain_json(body), "application/json",
                     std::nullopt, *s.secrets.device_id};
    auto answer = signed_request(cloud, r, key);
    if (answer) return parse_token_response(cloud, s, *answer);
    auto status = answer.error().status;
    // The service rejected the refresh token itself, so it is dropped and later calls ask for
    // sign-in without a request. Other failures keep it for another try.
    if (status == 400 || status == 401) {
        s.secrets.refresh_token.reset();
        s.access_token.reset();
        s.access_expires.reset();
        (void)save_credentials(cloud.data_dir, s.secrets);
        return fail(sign_in_first_error());
    }
    return fail(answer.release_error());
}

Result<json> api_call(CloudState& cloud, std::string method, std::string path, std::string body,
                      std::optional<std::string> content_type) {
    if (!api_path_allowed(path)) return fail(path_not_allowed_error());
    std::lock_guard lock(cloud.session_mutex);
    Session& s = cloud.session;

    std::string token;
    if (token_fresh(cloud, s)) {
        token = *s.access_token;
    } else {
        token = TRY(refresh_session(cloud, s));
    }
    auto key = TRY(device_signing_key(cloud.data_dir, s.secrets));
    // A fresh access token does not prove that a device id is stored, and send_authorised
    // dereferences it.
    if (!s.secrets.device_id) return fail(sign_in_first_error());

    ServiceRequest r{std::move(method), std::move(path), std::move(body), std::move(content_type), std::nullopt, {}};
    auto answer = send_authorised(cloud, s, key, r, token);
    // r can be sent again because signed_request has put the body back. The second answer is
    // returned as it is, even another 401, so there is no loop.
    if (!answer && answer.error().status == 401) {
        s.access_token.reset();
        s.access_expires.reset();
        token = TRY(refresh_session(cloud, s));
        // The refresh came in between, so the guard would not see that the repeat signs the very text
        // the service has just seen; a service that refuses replays would refuse it.
        {
            std::lock_guard g(cloud.last_signing_mutex);
            cloud.last_signing = r.signed_text;
        }
        return send_authorised(cloud, s, key, r, token);
    }
    return answer;
}

Result<json> fetch_account(CloudState& cloud) {
    auto account = TRY(api_call(cloud, "GET", std::string(api_prefix) + "/me"));
    // Taken only now, since api_call locks the same mutex itself. The save is best effort: the
    // account is returned even if it fails.
    std::lock_guard lock(cloud.session_mutex);
    Session& s = cloud.session;
    auto now = cloud.clock.unix_secs();
    s.secrets.last_account = account;
    s.secrets.last_ok = now;
    s.secrets.last_seen = now;
    (void)save_credentials(cloud.data_dir, s.secrets);
    return account;
}

}  // namespace brs::cloud
