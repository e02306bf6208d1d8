/*
 * Decides whether a name or relative path may be used for an export, and words the refusal.
 * check_rel_path splits a path, passes each part to check_segment, then applies the limits on the
 * whole path and the file type. The first rule broken ends the check, so the order of the tests
 * decides which reason is reported. bad_name_error turns that reason into the user's message,
 * while decode_header_strict works apart from these rules and only decodes and screens a header
 * value.
 */
#include "tender_fs/name_rules.hpp"

#include <algorithm>
#include <array>

#include "app/text.hpp"

namespace brs {
namespace {

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c); });
    return out;
}

// Windows treats these names as devices whatever the extension, so only the part before the first
// dot counts, without trailing spaces: "CON.pdf" and "con .txt" are both reserved.
bool reserved_device(std::string_view segment) {
    auto stem = segment.substr(0, segment.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    std::string s = lower_ascii(stem);
    static const std::array<std::string_view, 6> plain = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    if (std::find(plain.begin(), plain.end(), s) != plain.end()) return true;
    if (s.size() < 4 || (s.compare(0, 3, "com") != 0 && s.compare(0, 3, "lpt") != 0)) return false;
    std::string_view tail = std::string_view(s).substr(3);
    // Exactly one digit: "com1" is reserved, "com10" and "company" are not.
    if (tail.size() == 1 && tail[0] >= '0' && tail[0] <= '9') return true;
    return tail == "\xC2\xB9" || tail == "\xC2\xB2" || tail == "\xC2\xB3";  // superscript one, two, three
}

const char* reason_text(const std::string& reason) {
    static const std::pair<const char*, const char*> texts[] = {
        {"empty", "جزء فارغ"},
        {"dot", "نقطة أو نقطتان"},
        {"chars", "حروف غير مسموحة"},
        {"edge", "مسافة أو نقطة في الطرف"},
        {"reserved", "اسم محجوز في Windows"},
        {"system", "اسم ملف نظام"},
        {"seg_long", "اسم أطول من ١٠٠ حرف"},
        {"too_deep", "مجلدات أكثر من ٤"},
        {"too_long", "مسار أطول من ٢٠٠ حرف"},
        {"bytes_long", "اسم أطول مما يتسع له نظام الملفات"},
    };
    for (auto& [k, t] : texts)
        if (reason == k) return t;
    // Reached for reasons missing from the table, such as "ext" from check_rel_path.
    return "نوع ملف غير مسموح";
}

}  // namespace

size_t utf16_length(std::string_view utf8) {
    size_t n = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        // Continuation bytes add nothing, so a two-byte Arabic letter counts 1 and a four-byte
        // emoji counts 2. The input has to be valid UTF-8 for the count to hold.
        if ((c & 0xC0) == 0x80) continue;
        n += c >= 0xF0 ? 2 : 1;  // four-byte sequences are surrogate pairs
    }
    return n;
}

std::optional<NameProblem> check_segment(std::string_view seg) {
    auto problem = [&](const char* reason) { return NameProblem{reason, std::string(seg)}; };
    // Must come first, because front() and back() below need at least one character.
    if (seg.empty()) return problem("empty");
    if (seg == "." || seg == "..") return problem("dot");
    for (unsigned char c : seg)
        if (c < 0x20 || c == 0x7f || c == '"' || c == '*' || c == '/' || c == ':' || c == '<' || c == '>' ||
            c == '?' || c == '\\' || c == '|')
            return problem("chars");
    // A leading dot is accepted; only a trailing one is refused.
    if (seg.back() == ' ' || seg.back() == '.' || seg.front() == ' ') return problem("edge");
    if (reserved_device(seg)) return problem("reserved");
    if (lower_ascii(seg) == "desktop.ini" || seg.rfind("~$", 0) == 0) return problem("system");
    if (utf16_length(seg) > segment_max_chars) return problem("seg_long");
    // Needed beside the character limit: 100 Arabic letters take 200 bytes and fit, but 100
    // three-byte characters take 300 and do not.
    if (seg.size() > name_max_bytes) return problem("bytes_long");
    return std::nullopt;
}

bool allowed_export_type(std::string_view name) {
    // Only the last dot counts, so "plan.v2.pdf" is a pdf, and a name without a dot is refused.
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext = lower_ascii(name.substr(dot + 1));
    static const std::array<std::string_view, 11> types = {"xlsx", "csv", "json", "pdf", "dwg", "dxf",
                                                          "ifc",  "png", "jpg",  "jpeg", "webp"};
    return std::find(types.begin(), types.end(), ext) != types.end();
}

std::optional<NameProblem> check_rel_path(std::string_view rel, std::vector<std::string>& segments) {
    segments.clear();
    size_t start = 0;
    // Runs one step past the end to close the last segment. An empty path gives one empty segment,
    // and a leading or doubled separator gives one too, so check_segment refuses them all.
    for (size_t i = 0; i <= rel.size(); ++i) {
        if (i == rel.size() || rel[i] == '/' || rel[i] == '\\') {
            segments.emplace_back(rel.substr(start, i - start));
            start = i + 1;
        }
    }
    for (auto& s : segments)
        if (auto p = check_segment(s)) return p;
    // The file itself counts: "a/b/c/d.pdf" has 4 segments and passes, one more folder does not.
    if (segments.size() > path_max_segments) return NameProblem{"too_deep", std::string(rel)};
    if (utf16_length(rel) > path_max_chars) return NameProblem{"too_long", std::string(rel)};
    if (!allowed_export_type(segments.back())) return NameProblem{"ext", segments.back()};
    return std::nullopt;
}

std::optional<std::string> decode_header_strict(std::string_view encoded) {
    auto decoded = uri_decode(encoded);
    if (!decoded || !valid_utf8(*decoded)) return std::nullopt;
    // Checked after decoding, so an encoded line break such as %0A is caught.
    for (unsigned char c : *decoded)
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    return decoded;
}

CommandError bad_name_error(const NameProblem& p) {
    return command_error_with_message("bad_name",
                                      std::string("اسم غير صالح للحفظ (") + reason_text(p.reason) + "): " + p.subject);
}

}  // namespace brs
