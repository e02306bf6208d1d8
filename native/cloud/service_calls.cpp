/*
 * Checks what the page asks for before it becomes a service call: support kinds are looked up in a
 * fixed table, ticket ids and actions are validated, and bodies are measured, after which api_call
 * does the sending. auth_status instead folds the outcome of fetch_account into one answer object
 * and may sign the device out. It takes the session lock only for short reads and changes, not
 * while the service is being asked.
 */
#include "cloud/service_calls.hpp"

#include <mutex>
#include <shared_mutex>

#include "cloud/body.hpp"
#include "cloud/secrets.hpp"
#include "cloud/signed_request.hpp"
#include "cloud/tokens.hpp"

namespace brs::cloud {
namespace {

constexpr size_t KiB = 1024, MiB = 1024 * 1024;
constexpr size_t ticket_limit = 32768;

// The list of what support_post may reach: a kind without a row is refused. Each row carries its
// own size limit.
constexpr SupportKind support_kinds[] = {
    {"feedback", "/feedback", 1 * MiB},
    {"assistant", "/assistant", 160 * KiB},
    {"terms_accept", "/terms/accept", 160 * KiB},
    {"estimate", "/market/estimate", 160 * KiB},
    {"structure", "/analyze/structure", 160 * KiB},
    {"classify", "/classify", 300 * KiB},
    {"restructure", "/boq/restructure", 200 * KiB},
    {"library_match", "/library/match", 600 * KiB},
    {"titles", "/analyze/titles", 1536 * KiB},
    {"symbols_name", "/symbols/name", 5 * MiB},
    {"render_read", "/renders/read", 9 * MiB},
    {"prices_extract", "/prices/extract", 35 * MiB},
    {"parties_extract", "/parties/extract", 35 * MiB},
    {"symbols_read", "/symbols/read", 35 * MiB},
    {"rooms_read", "/rooms/read", 35 * MiB},
    {"takeoff_review", "/takeoff/review", 35 * MiB},
    {"ai_takeoff", "/ai/takeoff", 35 * MiB},
};

}  // namespace

CommandError message_too_long_error() { return command_error_new("too_large", "الرسالة أطول من المسموح."); }

// The pointer leads into the constant table, so it stays valid for the whole run; null means an
// unknown kind.
const SupportKind* find_support_kind(std::string_view kind) {
    for (const auto& k : support_kinds) {
        if (k.kind == kind) return &k;
    }
    return nullptr;
}

Result<json> api_get(CloudState& cloud, const std::string& path) { return api_call(cloud, "GET", path); }

Result<json> support_post(CloudState& cloud, const std::string& kind, const json& body) {
    const SupportKind* k = find_support_kind(kind);
    if (!k) return fail(path_not_allowed_error());
    auto bytes = TRY(request_body_bytes(body));
    // Measured on the bytes that are sent, not on the JSON value. For "estimate" the limit is 160
    // * 1024 = 163840 bytes: exactly that many pass, one more fails.
    if (bytes.size() > k->limit) return fail(message_too_long_error());
    return api_call(cloud, "POST", std::string(api_prefix) + std::string(k->path), std::move(bytes),
                    "application/json");
}

// Accepts "BRS-" and 1 to 12 ASCII digits, such as "BRS-42". As the id becomes part of a URL path,
// this also keeps out slashes, dots and query characters.
bool valid_ticket_id(std::string_view id) {
    if (!id.starts_with("BRS-")) return false;
    auto digits = id.substr(4);
    if (digits.empty() || digits.size() > 12) return false;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

Result<json> ticket_post(CloudState& cloud, const std::string& action, const std::string& id, const json& body) {
    // Both texts are joined into the path below, so they are checked before the body is even
    // serialized.
    if (!valid_ticket_id(id) || (action != "reply" && action != "read")) return fail(path_not_allowed_error());
    auto bytes = TRY(request_body_bytes(body));
    if (bytes.size() > ticket_limit) return fail(message_too_long_error());
    return api_call(cloud, "POST", std::string(api_prefix) + "/tickets/" + id + "/" + action, std::move(bytes),
                    "application/json");
}

void set_lang(CloudState& cloud, const std::string& lang) {
    std::unique_lock l(cloud.lang_mutex);
    // Every value other than "en" selects Arabic, including an empty one.
    cloud.lang = lang == "en" ? "en" : "ar";
}

json auth_status(CloudState& cloud) {
    {
        std::lock_guard lock(cloud.session_mutex);
        // Without a refresh token the answer needs no service call.
        if (!cloud.session.secrets.refresh_token) return {{"logged_in", false}};
    }
    auto account = fetch_account(cloud);
    if (account) return {{"logged_in", true}, {"account", *account}};
    const CommandError& e = account.error();
    // A server fault or a lost connection says nothing about the sign-in, so the device stays
    // signed in and shows the last stored account, or null if there is none.
    if (e.status >= 500 || e.code == "offline") {
        json stored;
        {
            std::lock_guard lock(cloud.session_mutex);
            stored = cloud.session.secrets.last_account.value_or(json(nullptr));
        }
        return {{"logged_in", true}, {"offline", true}, {"account", stored}};
    }
    if (e.code == "not_logged_in") return {{"logged_in", false}, {"message", e.message}};
    // Tokens the service no longer accepts even after a refresh: retrying cannot help, so the device
    // signs out and the page offers a new sign-in.
    if (e.code == "session_expired" || e.code == "invalid_grant") {
        // The lock was released during the call and is taken again here. Only the tokens go; the
        // device key stays in the record, so the next sign-in uses the same key.
        std::lock_guard lock(cloud.session_mutex);
        Session& s = cloud.session;
        s.secrets.refresh_token.reset();
        s.access_token.reset();
        s.access_expires.reset();
        (void)save_credentials(cloud.data_dir, s.secrets);
        return {{"logged_in", false}, {"message", e.message}};
    }
    // Any other refusal keeps the tokens and hands the error to the page as "blocked".
    return {{"logged_in", true}, {"blocked", serialize_command_error(e)}};
}

}  // namespace brs::cloud
