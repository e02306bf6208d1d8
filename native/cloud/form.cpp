/*
 * Writes and reads form-encoded text. form_query joins pairs encoded by form_encode, and
 * parse_target_query cuts a request target into pairs and passes each side to form_decode. Both
 * keep the same order of work: separators are added after encoding and split before decoding, so
 * "&" or "=" inside a value survives.
 */
#include "cloud/form.hpp"

#include "app/text.hpp"

namespace brs::cloud {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Works byte by byte, so a UTF-8 letter becomes several escapes: "é" gives "%C3%A9". A literal "+"
// becomes "%2B", which keeps it apart from a space.
std::string form_encode(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (isalnum(c) && c < 128) out += static_cast<char>(c);
        else if (c == '*' || c == '-' || c == '.' || c == '_') out += static_cast<char>(c);
        else if (c == ' ') out += '+';
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string form_query(const std::vector<std::pair<std::string, std::string>>& params) {
    std::string out;
    for (const auto& [k, v] : params) {
        if (!out.empty()) out += '&';
        out += form_encode(k);
        out += '=';
        out += form_encode(v);
    }
    return out;
}

std::string form_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    // Checked once over the whole result, since one character may be spread over several escapes.
    return utf8_lossy(out);
}

// A path without a query gives an empty map, which is different from nullopt.
// "/callback?code=a%26b&x" gives code = "a&b" and x = "". The path itself is neither checked nor
// returned.
std::optional<std::map<std::string, std::string>> parse_target_query(std::string_view target) {
    if (target.empty() || target.front() != '/') return std::nullopt;
    for (unsigned char c : target) {
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    }
    // The fragment goes first, so a "?" behind "#" does not start a query.
    auto hash = target.find('#');
    if (hash != std::string_view::npos) target = target.substr(0, hash);
    std::map<std::string, std::string> params;
    auto q = target.find('?');
    if (q == std::string_view::npos) return params;
    auto query = target.substr(q + 1);
    while (!query.empty()) {
        auto amp = query.find('&');
        auto pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        // Skips the empty piece in "a=1&&b=2", which would otherwise add an empty key.
        if (pair.empty()) continue;
        auto eq = pair.find('=');
        auto key = form_decode(pair.substr(0, eq));
        auto value = eq == std::string_view::npos ? std::string() : form_decode(pair.substr(eq + 1));
        params[key] = value;
    }
    return params;
}

}  // namespace brs::cloud
