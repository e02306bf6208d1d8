/*
 * Judges files by name alone, without opening them: which types may be listed, read or saved, and
 * how large they may be. It also decodes paths sent in headers and either rejects or repairs names
 * that will become part of a path. The extension tests share ascii_lower, so letter case does not
 * matter in them.
 */
#include "files/file_names.hpp"

#include <array>

#include "app/text.hpp"

namespace brs::files {
namespace {

using namespace std::string_view_literals;

constexpr std::array open_filter_list{"pdf"sv, "dxf"sv, "ifc"sv, "xlsx"sv, "xls"sv, "ods"sv, "csv"sv,
                                      "png"sv, "jpg"sv, "jpeg"sv, "webp"sv, "dwg"sv, "rvt"sv, "rfa"sv};
constexpr std::array scan_list{"pdf"sv, "png"sv, "jpg"sv, "jpeg"sv, "webp"sv, "xlsx"sv,
                               "xls"sv, "ods"sv, "csv"sv, "dxf"sv,  "ifc"sv,  "dwg"sv};
constexpr std::array project_list{"brs"sv};
constexpr std::array save_list{"xlsx"sv, "csv"sv, "json"sv, "pdf"sv, "brs"sv, "dwg"sv, "dxf"sv, "zip"sv};
constexpr std::array readable_list{"pdf"sv, "png"sv, "jpg"sv, "jpeg"sv, "webp"sv, "xlsx"sv, "xls"sv,
                                   "ods"sv, "csv"sv, "brs"sv, "dwg"sv,  "dxf"sv,  "ifc"sv};

constexpr uint64_t MiB = 1024 * 1024;

bool is_control(unsigned char c) { return c < 32 || c == 127; }

}  // namespace

// These spans only view the arrays above, whose static storage keeps them valid for the whole run.
const Extensions open_filter_extensions{open_filter_list};
const Extensions scan_extensions{scan_list};
const Extensions project_extensions{project_list};
const Extensions save_extensions{save_list};
const Extensions readable_extensions{readable_list};

// Changes A to Z only. Bytes of UTF-8 sequences pass through and the length stays the same,
// whatever the locale.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool has_extension(std::string_view name, Extensions list) {
    std::string lower = ascii_lower(name);
    for (std::string_view ext : list) {
        // The strict size test keeps the index of the dot from wrapping below zero. "a.pdf" has 5
        // bytes, so index 5 - 3 - 1 = 1 is the dot; "xpdf" finds "x" there and fails.
        if (lower.size() > ext.size() && lower.ends_with(ext) && lower[lower.size() - ext.size() - 1] == '.')
            return true;
    }
    return false;
}

SizeLimit size_limit_for(std::string_view name) {
    std::string lower = ascii_lower(name);
    if (lower.ends_with(".dwg") || lower.ends_with(".dxf") || lower.ends_with(".ifc"))
        return {400 * MiB, "الملف أكبر من ٤٠٠ ميغابايت."};
    return {100 * MiB, "الملف أكبر من ١٠٠ ميغابايت."};
}

std::optional<std::string> decode_header_value(const std::string* raw) {
    if (!raw) return std::nullopt;
    std::string form = *raw;
    for (char& c : form) {
        auto u = static_cast<unsigned char>(c);
        if (!(u == '\t' || (u >= 32 && u <= 126))) return std::nullopt;
        // Must happen before percent-decoding: "a+b%2Bc" becomes "a b%2Bc" and then "a b+c". In
        // the other order the decoded plus would turn into a blank too.
        if (c == '+') c = ' ';
    }
    auto decoded = uri_decode(form);
    if (!decoded || !valid_utf8(*decoded)) return std::nullopt;
    return decoded;
}

bool allowed_beside_name(std::string_view name) {
    if (name.empty() || name.size() > 200 || name.front() == '.') return false;
    for (unsigned char c : name) {
        // A NUL would cut the name short where it meets the C library: "a\0.csv" must not become "a".
        if (is_control(c) || std::string_view("/\\:*?<>|\"").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
    }
    // The leading-dot test has already refused ".csv" itself, so at least one byte stands before
    // the extension.
    return ascii_lower(name).ends_with(".csv");
}

std::string sanitize_dropped_name(std::string_view name) {
    // Both kinds of separator count, so a name with backslashes is cut to its last part as well.
    auto cut = name.find_last_of("/\\");
    if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
    std::string out(name);
    for (char& c : out) {
        if (is_control(static_cast<unsigned char>(c)) || std::string_view("<>:\"|?*").find(c) != std::string_view::npos)
            c = '_';
    }
    // Dots are trimmed after the cut, so "x/.." ends up empty and "..a.pdf." becomes "a.pdf". A
    // name ending in a separator is empty too.
    auto first = out.find_first_not_of('.');
    if (first == std::string::npos) return {};
    auto last = out.find_last_not_of('.');
    return out.substr(first, last - first + 1);
}

}  // namespace brs::files
