/*
 * Runs one browser sign-in from start to end: a loopback listener is opened, the browser is sent
 * to the authorization page, and the code that comes back is exchanged for tokens in a request
 * signed with the device key. The PKCE values tie these steps together, with the challenge and
 * state going out in the URL and the verifier only in the exchange. The session lock is taken
 * after the browser part, so the wait for the user does not hold up other session work.
 */
#include "cloud/sign_in.hpp"

#include <future>

#include "app/context.hpp"
#include "cloud/callback_server.hpp"
#include "cloud/devices.hpp"
#include "cloud/encoding.hpp"
#include "cloud/form.hpp"
#include "cloud/identity.hpp"
#include "cloud/signed_request.hpp"
#include "cloud/tokens.hpp"

namespace brs::cloud {

Pkce make_pkce() {
    Pkce p;
    auto verifier_bytes = random_bytes(32);
    p.verifier = base64url_encode(verifier_bytes);
    wipe(verifier_bytes);
    // The hash is taken over the 43-character text, not the 32 raw bytes, because that text is
    // what the exchange sends as code_verifier.
    p.challenge = base64url_encode(sha256(p.verifier));
    p.state = base64url_encode(random_bytes(16));
    return p;
}

// The same string must go into the authorization URL and the token request, since OAuth servers
// compare the two; sign_in therefore builds it once.
std::string redirect_uri_for(int port) { return "http://127.0.0.1:" + std::to_string(port) + "/callback"; }

std::string authorization_url(const CloudState& cloud, SignInPage page, const Pkce& pkce,
                              const std::string& redirect_uri, const std::string& install_id) {
    // Google gets its own client id and scopes but no install_id; select_account makes it show the
    // account chooser even with one account signed in.
    if (page == SignInPage::Google) {
        return cloud.google_auth_url + "?" +
               form_query({{"response_type", "code"},
                           {"client_id", cloud.google_client_id},
                           {"redirect_uri", redirect_uri},
                           {"scope", "openid email profile"},
                           {"code_challenge", pkce.challenge},
                           {"code_challenge_method", "S256"},
                           {"state", pkce.state},
                           {"prompt", "select_account"}});
    }
    return cloud.origin + "/desktop/authorize?" +
           form_query({{"response_type", "code"},
                       {"client_id", std::string(client_id)},
                       {"redirect_uri", redirect_uri},
                       {"code_challenge", pkce.challenge},
                       {"code_challenge_method", "S256"},
                       {"state", pkce.state},
                       {"install_id", install_id}});
}

// Appends to what the body already holds, so the grant's own members come first in the JSON.
void add_device_fields(nlohmann::ordered_json& body, const SigningKey& key, const std::string& install_id) {
    body["client_id"] = std::string(client_id);
    body["device_name"] = device_display_name();
    body["device_public_key"] = base64_encode(key.public_key());
    body["fingerprint"] = machine_fingerprint();
    body["install_id"] = install_id;
    body["platform"] = platform_name();
    body["app_version"] = std::string(context::version);
}

Result<void> exchange_for_tokens(CloudState& cloud, Session& s, const SigningKey& key, nlohmann::ordered_json body,
                                 const std::string& install_id) {
    add_device_fields(body, key, install_id);
    s.manage_token.reset();
    ServiceRequest r{"POST", std::string(api_prefix) + "/token", plain_json(body), "application/json",
                     std::nullopt, "new"};
    auto answer = signed_request(cloud, r, key);
    // A failure passes through adjust_device_limit_code together with the session before the
    // caller sees it.
    if (!answer) return fail(adjust_device_limit_code(s, answer.release_error()));
    TRY(parse_token_response(cloud, s, *answer));
    return {};
}

// Takes no lock, so it can be called while sign_in is waiting for the browser.
void cancel_sign_in(CloudState& cloud) { cloud.sign_in_cancel->store(true); }

Result<json> sign_in(CloudState& cloud, Host& host, SignInPage page) {
    // A cancel from an earlier attempt would otherwise still be set when the listener receives the
    // flag.
    cloud.sign_in_cancel->store(false);
    // The user types a password into the page this opens: never over plain http to another host.
    if (!url_origin_allowed(page == SignInPage::Google ? cloud.google_auth_url : cloud.origin)) {
        return fail(insecure_origin_error());
    }
    Pkce pkce = make_pkce();
    std::string install_id = load_install_id(cloud.data_dir);

    // Listening before the browser opens, so the redirect can never find the port closed.
    auto listener = TRY(LoopbackListener::open());
    // The port is known only once the listener is open, so the redirect and the URL are built
    // after it.
    std::string redirect_uri = redirect_uri_for(listener.port());
    std::string url = authorization_url(cloud, page, pkce, redirect_uri, install_id);

    if (auto opened = host.open_url(url); !opened) {
        return fail(command_error_with_message("browser", "تعذّر فتح المتصفح: " + opened.error().message));
    }

    // Shared, so the waiting side may go away while the listener is still returning.
    auto done = std::make_shared<std::promise<Result<CallbackResult>>>();
    auto waited = done->get_future();
    auto shared_listener = std::make_shared<LoopbackListener>(std::move(listener));
    // The task captures copies and shared pointers, no references to locals of sign_in, so it does
    // not depend on this call's stack.
    host.runtime().spawn_blocking([done, shared_listener, cancel = cloud.sign_in_cancel, state = pkce.state] {
        done->set_value(callback_server(std::move(*shared_listener), cancel, state));
    });
    // Blocks this thread until the listener delivers a result; its failure ends the sign-in before
    // any session state is touched.
    auto callback = TRY(waited.get());
    // The listener already refused any other state; this keeps the rule where the code is used.
    if (callback.state != pkce.state) {
        return fail(command_error_new("state_mismatch", "رد الدخول لا يطابق الطلب. حاول مرة أخرى."));
    }

    // The lambda bounds the lock, which is released before fetch_account runs, and gives TRY a
    // place to return to, so a failed exchange still reaches the wipe below.
    Result<json> exchanged = [&]() -> Result<json> {
        std::lock_guard lock(cloud.session_mutex);
        Session& s = cloud.session;
        // The first sign-in on a device creates and saves the key here.
        auto key = TRY(device_signing_key(cloud.data_dir, s.secrets));
        nlohmann::ordered_json body = {
            {"grant_type", page == SignInPage::Google ? "google_authorization_code" : "authorization_code"},
            {"code", callback.code},
            {"code_verifier", pkce.verifier},
            {"redirect_uri", redirect_uri},
        };
        TRY_VOID(exchange_for_tokens(cloud, s, key, std::move(body), install_id));
        return json(nullptr);
    }();
    wipe(pkce.verifier);
    if (!exchanged) return exchanged;
    // The null from the exchange only marks success; the answer is the account. If this fetch
    // fails, its error is returned although the tokens are already in the session.
    return fetch_account(cloud);
}

}  // namespace brs::cloud
