/*
 * Reads a picked DXF or IFC drawing and returns it as UTF-8. read_plan_text runs check_plan_file,
 * reads the bytes under a size limit and passes them to decode_plan_text. Valid UTF-8 is kept as
 * it is; otherwise dxf_code_page looks up the code page in the header and ICU converts, with
 * Latin-1 as the last resort. Decoding therefore has no failure result: what can fail is the check
 * or the read.
 */
#include "plans/plan_text.hpp"

#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "app/text.hpp"
#include "files/file_bytes.hpp"
#include "platform/fsx.hpp"

namespace brs {
namespace {

constexpr std::string_view too_large_text = "الملف أكبر من ٣٠٠ ميغابايت.";

std::string_view trim(std::string_view s) {
    auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

// Accepts decimal digits with one optional plus sign: "+1256" gives 1256, while "", "12a" and
// 4294967296 give nothing. The range test after each digit keeps v from wrapping.
std::optional<unsigned> parse_u32(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<unsigned>(v);
}

// Each byte becomes the code point of the same value, so no input can fail. From 0x80 on it takes
// two bytes: 0xE9 becomes 0xC3 0xA9, which is why twice the size is reserved.
std::string latin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// ICU knows the Windows pages as "windows-N" but some DOS pages (860, 863, 864, 865) only by their IBM name.
UConverter* open_code_page(unsigned cp, UErrorCode& status) {
    for (const char* prefix : {"windows-", "ibm-"}) {
        // ICU calls do nothing when handed a failed status, so the failure of the first name must
        // be cleared before the second is tried.
        status = U_ZERO_ERROR;
        std::string name = prefix + std::to_string(cp);
        if (UConverter* c = ucnv_open(name.c_str(), &status); c && U_SUCCESS(status)) return c;
        else if (c) ucnv_close(c);
    }
    return nullptr;
}

}  // namespace

unsigned dxf_code_page(std::string_view bytes) {
    std::string head;
    // The bytes are not valid UTF-8 as a whole when decode_plan_text calls this. Malformed parts
    // turn into replacement characters here, while the ASCII marker and value stay readable.
    icu::UnicodeString::fromUTF8(
        icu::StringPiece(bytes.data(), static_cast<int32_t>(std::min<size_t>(bytes.size(), 65536))))
        .toUTF8String(head);
    std::string_view rest = head;
    int after_marker = -1;  // lines seen since the marker
    while (!rest.empty()) {
        auto nl = rest.find('\n');
        std::string_view line = trim(rest.substr(0, nl));
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (after_marker < 0) {
            if (line == "$DWGCODEPAGE") after_marker = 0;
            continue;
        }
        // The value is the second line after the marker, because a DXF group code stands between
        // them: "$DWGCODEPAGE", "3", "ANSI_1256" gives 1256. "DOS864" gives 864, and an unknown
        // form gives 1252.
        if (++after_marker < 2) continue;
        std::string value(line);
        std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::toupper(c); });
        std::optional<unsigned> cp;
        if (value.rfind("ANSI_", 0) == 0) cp = parse_u32(std::string_view(value).substr(5));
        else if (value.rfind("DOS", 0) == 0) cp = parse_u32(std::string_view(value).substr(3));
        return cp.value_or(1252);
    }
    return 1252;
}

std::string decode_plan_text(std::string_view bytes) {
    // This test comes before the header's code page, so a UTF-8 drawing that still names an old
    // page is not decoded twice.
    if (valid_utf8(bytes)) return std::string(bytes);
    unsigned cp = dxf_code_page(bytes);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> conv(open_code_page(cp, status), ucnv_close);
    if (U_FAILURE(status) || !conv) return latin1(bytes);
    // ICU takes a 32-bit length. The default limit of 314,572,800 bytes lies below its maximum of
    // 2,147,483,647.
    icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), conv.get(), status);
    if (U_FAILURE(status) || text.isBogus()) return latin1(bytes);
    std::string out;
    text.toUTF8String(out);
    return out;
}

Result<uint64_t> check_plan_file(const Picked& picked, const std::string& path,
                                 std::initializer_list<std::string_view> extensions, std::string_view wrong_kind) {
    // The permission comes first, so nothing about an unpicked path is revealed, not even whether
    // it exists.
    TRY_VOID(picked.require_opened(path));
    std::string low = lower(path);
    // Only the path is lowered, so the callers must give the extensions in lower case.
    bool kind_ok = std::any_of(extensions.begin(), extensions.end(),
                               [&](std::string_view e) { return low.size() >= e.size() && low.ends_with(e); });
    if (!kind_ok) return fail(command_error_new("bad_files", wrong_kind));
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return fail(command_error_with_message("file", "تعذّر قراءة الملف: " + ec.message()));
    // A file of exactly plan_file_limit bytes is still accepted.
    if (size > plan_file_limit) return fail(command_error_new("too_large", too_large_text));
    return static_cast<uint64_t>(size);
}

Result<std::string> read_plan_text(const Picked& picked, const std::string& path, uint64_t limit) {
    TRY(check_plan_file(picked, path, {".dxf", ".ifc"}, "هذا الأمر لملفات DXF وIFC فقط."));
    auto bytes = TRY(files::read_limited(path, limit, too_large_text));
    return decode_plan_text(bytes);
}

}  // namespace brs
