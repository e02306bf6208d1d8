#pragma once
// Sign-in in the system browser: PKCE, a loopback redirect, and the exchange of the code for tokens.
#include <string>

#include "app/host.hpp"
#include "app/result.hpp"
#include "cloud/cloud_state.hpp"
#include "cloud/identity.hpp"

namespace brs::cloud {

enum class SignInPage { Service, Google };

inline constexpr std::string_view client_id = "brisotane-desktop";

struct Pkce {
    std::string verifier;   // 43 characters
    std::string challenge;  // S256 of the verifier, 43 characters
    std::string state;      // 22 characters
};
Pkce make_pkce();

std::string redirect_uri_for(int port);
std::string authorization_url(const CloudState& cloud, SignInPage page, const Pkce& pkce,
                              const std::string& redirect_uri, const std::string& install_id);

// The members every token exchange ends with: the client, then what identifies this device.
void add_device_fields(nlohmann::ordered_json& body, const SigningKey& key, const std::string& install_id);

// Sends a token grant with this device's members, signed with its key, and takes the answer into the
// session. The session's device-manage token is spent by the attempt whatever the answer. Caller holds
// the session lock.
Result<void> exchange_for_tokens(CloudState& cloud, Session& s, const SigningKey& key, nlohmann::ordered_json body,
                                 const std::string& install_id);

// The whole sign-in; answers the account object, or the failure.
Result<json> sign_in(CloudState& cloud, Host& host, SignInPage page);
void cancel_sign_in(CloudState& cloud);

}  // namespace brs::cloud
