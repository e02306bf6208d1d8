/*
 * Signs a request to the service with the device key, sends it and turns the outcome into JSON or
 * a command error. signed_request checks the origin, signs the timestamped text from
 * fresh_signing_string and sends body and headers. A 2xx answer comes back as parsed JSON, other
 * answers go through error_from_answer, and a failed send becomes offline_error. Callers share
 * CloudState, whose last_signing and lang are each guarded by a mutex of their own.
 */
#include "cloud/signed_request.hpp"

#include <mutex>
#include <shared_mutex>

#include "app/context.hpp"
#include "cloud/encoding.hpp"
#include "cloud/http_client.hpp"

namespace brs::cloud {
namespace {

struct StatusText {
    long status;
    const char* code;
    const char* message;
};

// Statuses with a text of their own; an unlisted one keeps the general record, so 404 becomes
// request_failed and 503 server_error.
constexpr StatusText status_table[] = {
    {400, "bad_request", "الخادم رفض الطلب."},
    {401, "session_expired", "انتهت الجلسة. سجّل الدخول من جديد."},
    {403, "forbidden", "حسابك لا يملك صلاحية هذا الإجراء."},
    {413, "too_large", "الملف أكبر من المسموح."},
    {422, "nothing_found", "لم يُعثر على أي بند في الملف."},
    {426, "update_required", "هذا الإصدار من البرنامج لم يعد مدعوماً. ثبّت آخر إصدار من الموقع."},
    {429, "rate_limited", "طلبات كثيرة في وقت قصير. حاول بعد دقيقة."},
};

std::string read_lang(CloudState& cloud) {
    std::shared_lock l(cloud.lang_mutex);
    // Returns a copy, so the lock need not outlive the call; an unset language falls back to "ar".
    return cloud.lang.empty() ? std::string("ar") : cloud.lang;
}

// The signing string for now, waiting once when it equals the previous one, so no two requests
// ever carry the same signature.
std::pair<std::string, std::string> fresh_signing_string(CloudState& cloud, const ServiceRequest& r) {
    uint64_t stamp = cloud.clock.unix_secs();
    auto text = signing_string(r.method, r.path, stamp, r.body);
    bool repeated;
    {
        std::lock_guard g(cloud.last_signing_mutex);
        repeated = cloud.last_signing == text;
    }
    if (repeated) {
        // The stamp counts whole seconds, so the same request repeated within one second gives the
        // same text. Sleeping 1.1 s crosses a second boundary: from 100.95 to 102.05, stamp 102.
        // last_signing_mutex is not held meanwhile.
        cloud.clock.sleep(std::chrono::milliseconds(1100));
        stamp = cloud.clock.unix_secs();
        text = signing_string(r.method, r.path, stamp, r.body);
    }
    {
        std::lock_guard g(cloud.last_signing_mutex);
        cloud.last_signing = text;
    }
    return {std::to_string(stamp), std::move(text)};
}

}  // namespace

bool origin_allowed(std::string_view origin) {
    if (origin.starts_with("https://") && origin.size() > 8) return true;
    // Only the bare host with an optional port: "http://127.0.0.1:80@example.com" names another host.
    for (std::string_view loop : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        if (!origin.starts_with(loop)) continue;
        auto rest = origin.substr(loop.size());
        if (rest.empty()) return true;
        // After the host only a colon with one to five characters may follow: ":8080" passes,
        // while ".example.com" and a bare ":" are refused.
        if (rest.front() != ':' || rest.size() < 2 || rest.size() > 6) return false;
        return rest.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
    }
    return false;
}

std::string signing_string(std::string_view method, std::string_view path, uint64_t timestamp,
                           std::string_view body) {
    std::string s;
    // Room for three newlines, at most 20 timestamp digits and 64 hash digits, 87 in all, so
    // appending does not reallocate.
    s.reserve(method.size() + path.size() + 90);
    s += method;
    s += '\n';
    s += path;
    s += '\n';
    s += std::to_string(timestamp);
    s += '\n';
    s += sha256_hex(body);
    return s;
}

CommandError insecure_origin_error() { return command_error_new("internal", "عنوان الخادم في الإعدادات غير آمن."); }

bool url_origin_allowed(std::string_view url) {
    auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return false;
    // The search starts behind the scheme's own slashes; when nothing is found, npos makes substr
    // keep the whole text.
    auto path = url.find_first_of("/?#", scheme_end + 3);
    return origin_allowed(url.substr(0, path));
}

CommandError offline_error() {
    return command_error_new("offline", "تعذّر الاتصال بالخادم. تحقق من الإنترنت ثم حاول مرة أخرى.");
}

// Later steps override earlier ones: the general record, then 5xx, then the table, then the
// service's own error object.
CommandError error_from_answer(long status, const json& answer) {
    CommandError e = command_error_new("request_failed", "تعذّر تنفيذ الطلب.");
    if (status >= 500) e = command_error_new("server_error", "الخادم لا يستجيب حالياً. حاول لاحقاً.");
    for (const auto& row : status_table) {
        if (row.status == status) e = command_error_new(row.code, row.message);
    }
    e.status = static_cast<uint16_t>(status < 0 || status > 65535 ? 0 : status);

    if (!answer.is_object()) return e;
    auto it = answer.find("error");
    if (it == answer.end() || !it->is_object()) return e;
    const json& err = *it;
    // details takes only the extra fields: {"code":"x","limit":5} leaves {"limit":5}. manage_token
    // has a member of its own, and a code or message that is not a string is dropped, leaving the
    // default in place.
    json rest = err;
    rest.erase("code");
    rest.erase("message");
    rest.erase("manage_token");
    if (!rest.empty()) e.details = std::move(rest);
    if (auto c = err.find("code"); c != err.end() && c->is_string()) e.code = c->get<std::string>();
    if (auto m = err.find("message"); m != err.end() && m->is_string()) e.message = m->get<std::string>();
    if (auto t = err.find("manage_token"); t != err.end() && t->is_string()) e.manage_token = t->get<std::string>();
    return e;
}

Result<json> signed_request(CloudState& cloud, ServiceRequest& r, const SigningKey& key) {
    if (!origin_allowed(cloud.origin)) return fail(insecure_origin_error());
    auto [stamp, text] = fresh_signing_string(cloud, r);
    auto signature = base64_encode(key.sign(text));
    r.signed_text = std::move(text);

    HttpRequest http;
    http.method = r.method;
    http.url = cloud.origin + r.path;
    // The signature and the token never follow a redirect to wherever the answer points.
    http.follow_redirects = false;
    http.no_replay = r.method != "GET" && r.method != "HEAD";
    http.headers = {
        {"X-Device-Id", r.device_id},
        {"X-Timestamp", stamp},
        {"X-Signature", signature},
        {"X-App-Version", std::string(context::version)},
        {"Accept-Language", read_lang(cloud)},
    };
    if (r.bearer) http.headers.emplace_back("Authorization", "Bearer " + *r.bearer);
    if (r.content_type) http.headers.emplace_back("Content-Type", *r.content_type);
    else if (r.method == "POST") http.headers.emplace_back("Content-Type", "");  // no form type of the client's own
    http.body = std::move(r.body);

    auto sent = cloud.http->send(http);
    // Handed back before the result is looked at, so a failed send returns the body too.
    r.body = std::move(http.body);
    if (!sent) return fail(offline_error());

    auto& answer = *sent;
    json value = json::parse(answer.body, nullptr, false);
    // An unreadable body counts as null, so a 2xx answer with an empty body still succeeds.
    if (value.is_discarded()) value = nullptr;
    if (answer.status >= 200 && answer.status <= 299) return value;
    return fail(error_from_answer(answer.status, value));
}

}  // namespace brs::cloud
