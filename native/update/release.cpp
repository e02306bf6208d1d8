/*
 * Fetches the service's version record and turns it into a checked Release or an answer for the
 * page. fetch_version_record guarantees only valid JSON, so the member helpers test types before
 * reading. parse_release then demands a version, a digest and a download URL on the service's own
 * origin. check_answer reuses it to decide download_ready, so the page and the download apply the
 * same rules.
 */
#include "update/release.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include "app/context.hpp"
#include "cloud/http_client.hpp"

namespace brs::update {
namespace {

// Returns a view into the caller's text, so that text must outlive the result.
std::string_view trim(std::string_view s) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<uint64_t> parse_part(std::string_view s) {
    // One plus sign is accepted, but a plus sign alone leaves nothing to read and fails.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        uint64_t d = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so v can't wrap. With v at 1844674407370955161, a next digit
        // of 5 gives exactly the 64-bit maximum and passes; a 6 is refused.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

std::optional<Version> version_member(const json& record, const char* key) {
    if (!record.is_object()) return std::nullopt;
    auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return std::nullopt;
    return split_version(it->get_ref<const std::string&>());
}

// The pointer refers into the record, which must stay alive and unchanged while it is used. Null
// covers both a missing member and one of another type.
const std::string* text_member(const json& record, const char* key) {
    if (!record.is_object()) return nullptr;
    auto it = record.find(key);
    return it != record.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

}  // namespace

std::optional<Version> split_version(std::string_view text) {
    text = trim(text);
    Version v{};
    for (size_t i = 0; i < 3; ++i) {
        size_t dot = text.find('.');
        std::string_view part = i < 2 ? text.substr(0, dot) : text;
        if (i < 2 && dot == std::string_view::npos) return std::nullopt;
        auto n = parse_part(part);
        if (!n) return std::nullopt;
        v[i] = *n;
        if (i < 2) text.remove_prefix(dot + 1);
    }
    return v;
}

// Writes the plain form: a version read from "+1.02.3" comes out as "1.2.3".
std::string version_text(const Version& v) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]);
}

// Dereferenced without a check, so context::version must be text that split_version accepts.
Version running_version() { return *split_version(context::version); }

std::optional<std::string> origin_of(std::string_view url) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
    if (!u) return std::nullopt;
    std::string s(url);
    // With no flags set, curl doesn't guess a scheme, so an address without one is refused.
    if (curl_url_set(u.get(), CURLUPART_URL, s.c_str(), 0) != CURLUE_OK) return std::nullopt;
    auto part = [&](CURLUPart which, unsigned flags) -> std::optional<std::string> {
        char* out = nullptr;
        if (curl_url_get(u.get(), which, &out, flags) != CURLUE_OK || !out) return std::nullopt;
        std::string v(out);
        // curl allocates the text, so it is copied first and then released with curl's own
        // function.
        curl_free(out);
        return v;
    };
    auto scheme = part(CURLUPART_SCHEME, 0);
    auto host = part(CURLUPART_HOST, 0);
    // Asks curl to fill in the scheme's usual port when the URL has none. An https address with
    // 443 written out and one without it therefore give the same origin, while 8443 stays visible
    // and differs.
    auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || host->empty() || !port) return std::nullopt;
    std::transform(host->begin(), host->end(), host->begin(), [](unsigned char c) { return std::tolower(c); });
    bool default_port = (*scheme == "https" && *port == "443") || (*scheme == "http" && *port == "80");
    return *scheme + "://" + *host + (default_port ? "" : ":" + *port);
}

Result<json> fetch_version_record(const CloudState& cloud, FetchFor purpose) {
    const bool check = purpose == FetchFor::Check;
    HttpRequest req;
    req.url = cloud.origin + "/api/desktop/v1/version";
    auto r = cloud.http->send(req);
    if (!r)
        return fail(command_error_new("offline", check ? "تعذّر الاتصال بالموقع لفحص التحديث." : "تعذّر الاتصال بالموقع."));
    // An error page is never read as a record, or a failing service would look like "no update".
    if (r->status < 200 || r->status > 299) return fail(command_error_new("server", "تعذّر فحص التحديث الآن."));
    // The false turns off exceptions, so bad JSON yields a discarded value. A valid array or
    // number still passes here, and the readers below treat it as having no members.
    json record = json::parse(r->body, nullptr, false);
    if (record.is_discarded()) return fail(command_error_new("bad_response", "رد فحص التحديث غير مفهوم."));
    return record;
}

Result<Release> parse_release(const json& record, std::string_view service_origin) {
    auto not_ready = [] { return fail(command_error_new("not_ready", "رابط التحديث غير جاهز في الموقع بعد.")); };
    auto latest = version_member(record, "latest");
    if (!latest) return not_ready();
    const std::string* url = text_member(record, "download_url");
    if (!url || url->empty()) return not_ready();
    const std::string* digest = text_member(record, "sha256");
    if (!digest) return not_ready();
    std::string sha(trim(*digest));
    std::transform(sha.begin(), sha.end(), sha.begin(), [](unsigned char c) { return std::tolower(c); });
    // A SHA-256 digest is 32 bytes, so 64 hex digits. Checking the form here reports a malformed
    // digest as not_ready, before anything is downloaded, instead of as a mismatch afterwards.
    if (sha.size() != 64 || !std::all_of(sha.begin(), sha.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        }))
        return not_ready();
    auto ours = origin_of(service_origin);
    auto theirs = origin_of(*url);
    // Scheme, host and port must all agree, so a plain http link from an https service is refused.
    // An address that doesn't parse is refused too.
    if (!ours || !theirs || *ours != *theirs)
        return fail(command_error_new("bad_update", "رابط التحديث ليس من موقع بريسوتان، فلن يُنزَّل."));
    return Release{*latest, *url, sha};
}

json check_answer(const json& record, std::string_view service_origin) {
    auto latest = version_member(record, "latest");
    auto min_supported = version_member(record, "min_supported");
    const Version running = running_version();
    // A missing or malformed "latest" counts as no update, not as an error.
    const bool update_available = latest && running < *latest;
    auto text_or = [&](const char* key, json fallback) {
        const std::string* t = text_member(record, key);
        return t ? json(*t) : fallback;
    };
    // Versions go out as the record wrote them, not normalised. "unsupported" doesn't depend on
    // "latest": running 1.2.0 with a minimum of 1.3.0 is unsupported even if no update is offered.
    // For "download_ready" only success matters, so the error from parse_release is dropped.
    return {
        {"current", std::string(context::version)},
        {"latest", latest ? json(*text_member(record, "latest")) : json(nullptr)},
        {"min_supported", min_supported ? json(*text_member(record, "min_supported")) : json(nullptr)},
        {"notes_ar", text_or("notes_ar", "")},
        {"notes_en", text_or("notes_en", nullptr)},
        {"released_at", text_or("released_at", nullptr)},
        {"update_available", update_available},
        {"unsupported", min_supported && running < *min_supported},
        {"download_ready", update_available && parse_release(record, service_origin).ok()},
    };
}

}  // namespace brs::update
