/*
 * Turns a job kind or action and a JSON body into a service path and body text, or into a refusal
 * with a code and an Arabic message. The `*_request` functions decide this without network access;
 * analyze_json, takeoff_job and boq_read_job pass their result to send, which forwards a refusal
 * or hands the path and body to api_call. The shape of the fields is checked before the size, so a
 * malformed body is refused without the cost of serializing it. No state is kept here between
 * calls.
 */
#include "cloud/analysis.hpp"

#include "cloud/body.hpp"
#include "cloud/signed_request.hpp"
#include "cloud/tokens.hpp"

namespace brs::cloud {
namespace {

CommandError bad_files(std::string_view message) { return command_error_new("bad_files", message); }

constexpr std::string_view images_message = "اختر من صورة إلى ٦ صور (أو صفحات) في التحليل الواحد.";
constexpr std::string_view plans_message = "ملف اللوحات غير صالح.";

// Both bounds are inclusive, and the elements themselves are not examined.
bool array_of(const json& body, const char* key, size_t lo, size_t hi) {
    auto it = body.find(key);
    return it != body.end() && it->is_array() && it->size() >= lo && it->size() <= hi;
}

// `pdf_file.data` is the base64 of a PDF, so it begins like "%PDF" does.
bool has_pdf_file(const json& body) {
    auto it = body.find("pdf_file");
    if (it == body.end() || !it->is_object()) return false;
    auto data = it->find("data");
    if (data == it->end() || !data->is_string()) return false;
    const auto& text = data->get_ref<const std::string&>();
    // Base64 carries six bits a character, so the 32 bits of "%PDF" settle only the first five
    // characters; the sixth also depends on the byte that follows.
    return text.size() >= 5 && text.starts_with("JVBER");
}

// Unicode white space, as a trim of the page's text would see it.
bool blank(std::string_view s) {
    // Each entry is a UTF-8 sequence of one to three bytes and no entry begins another, so their
    // order does not matter and a match is removed whole by its byte size.
    static constexpr std::string_view spaces[] = {
        " ", "\t", "\n", "\v", "\f", "\r", "\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
        "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200a", "\u2028", "\u2029", "\u202f",
        "\u205f", "\u3000", "\ufeff"};
    while (!s.empty()) {
        bool stripped = false;
        for (auto sp : spaces) {
            if (s.starts_with(sp)) {
                s.remove_prefix(sp.size());
                stripped = true;
                break;
            }
        }
        if (!stripped) return false;
    }
    return true;
}

Result<std::string> limited_body(const json& body, std::string_view too_large_message) {
    auto bytes = TRY(request_body_bytes(body));
    // Measured after escaping, where each "/" of base64 takes two bytes and an Arabic letter six.
    // A body of exactly the limit still passes.
    if (bytes.size() > analysis_body_limit) return fail(command_error_new("too_large", too_large_message));
    return bytes;
}

constexpr std::string_view plans_too_large = "حجم الطلب أكبر من حد الموقع. قلّل عدد اللوحات المختارة.";

CommandError bad_job_id() { return command_error_new("bad_request", "رقم مهمة غير صالح."); }

Result<json> send(CloudState& cloud, Result<AnalysisRequest> request) {
    if (!request) return fail(request.release_error());
    auto& r = request.value();
    return api_call(cloud, "POST", std::move(r.path), std::move(r.body), "application/json");
}

}  // namespace

bool valid_job_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (unsigned char c : id) {
        // The id goes into a URL path as it stands, so "/", ".", "%" and "?" must not get through.
        // ASCII is tested first because `isalnum` depends on the locale for higher bytes.
        if (!(c < 128 && (isalnum(c) || c == '-' || c == '_'))) return false;
    }
    return true;
}

Result<AnalysisRequest> analysis_request(const std::string& kind, const json& body) {
    // This list also guards the path built at the end, where `kind` is appended unchanged.
    if (kind != "pdf" && kind != "image" && kind != "dxf" && kind != "ifc" && kind != "boq") {
        return fail(command_error_new("bad_kind", "نوع ملف غير مدعوم"));
    }
    if (!body.is_object()) return fail(command_error_new("bad_request", "طلب تحليل غير صالح"));
    if (kind == "image") {
        if (!array_of(body, "images", 1, 6)) return fail(bad_files(images_message));
    } else if (kind == "pdf") {
        // A pdf job carries either one file or page images, not both. The presence of the key
        // picks the branch, so a malformed `pdf_file` is refused even when `images` would pass.
        if (body.contains("pdf_file")) {
            if (!has_pdf_file(body) || body.contains("images")) return fail(bad_files(plans_message));
        } else if (!array_of(body, "images", 1, 6)) {
            return fail(bad_files(images_message));
        }
    } else if (kind == "boq") {
        if (!array_of(body, "rows", 1, 100)) {
            return fail(bad_files("جدول الكميات يُرسل من بند إلى ١٠٠ بند في التحليل الواحد."));
        }
    } else {
        // dxf and ifc end up here; a description of white space alone counts as missing.
        auto it = body.find("description");
        if (it == body.end() || !it->is_string() || blank(it->get_ref<const std::string&>())) {
            return fail(bad_files("لا توجد نتيجة قراءة لإرسالها."));
        }
    }
    auto bytes = TRY(limited_body(body, plans_too_large));
    return AnalysisRequest{std::string(api_prefix) + "/analyze/" + kind, std::move(bytes)};
}

Result<AnalysisRequest> takeoff_request(const std::string& action, const std::string& id, const json& body) {
    if (action == "start") {
        if (!body.is_object() || !has_pdf_file(body)) return fail(bad_files(plans_message));
        auto bytes = TRY(limited_body(body, plans_too_large));
        return AnalysisRequest{std::string(api_prefix) + "/analyze/takeoff", std::move(bytes)};
    }
    // Past this test `action` is one of two fixed words and can be put in the path. `body` is
    // ignored from here on, just as start ignores `id`.
    if (action != "retry" && action != "cancel") return fail(path_not_allowed_error());
    if (!valid_job_id(id)) return fail(bad_job_id());
    return AnalysisRequest{std::string(api_prefix) + "/analyze/takeoff/" + id + "/" + action, "{}"};
}

Result<AnalysisRequest> boq_read_request(const std::string& action, const std::string& id, const json& body) {
    if (action == "start") {
        if (!body.is_object() || !has_pdf_file(body)) {
            return fail(command_error_new("bad_pdf", "ملف الجدول غير صالح."));
        }
        auto bytes = TRY(limited_body(body, "حجم الملف أكبر من حد الموقع."));
        return AnalysisRequest{std::string(api_prefix) + "/boq/read", std::move(bytes)};
    }
    if (action != "cancel") return fail(path_not_allowed_error());
    if (!valid_job_id(id)) return fail(bad_job_id());
    return AnalysisRequest{std::string(api_prefix) + "/boq/read/" + id + "/cancel", "{}"};
}

Result<json> analyze_json(CloudState& cloud, const std::string& kind, const json& body) {
    return send(cloud, analysis_request(kind, body));
}

Result<json> takeoff_job(CloudState& cloud, const std::string& action, const std::string& id, const json& body) {
    return send(cloud, takeoff_request(action, id, body));
}

Result<json> boq_read_job(CloudState& cloud, const std::string& action, const std::string& id, const json& body) {
    return send(cloud, boq_read_request(action, id, body));
}

}  // namespace brs::cloud
