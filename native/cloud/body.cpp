/*
 * Serializes a JSON value by hand into one string of escaped text. put_value walks the tree
 * recursively and appends to a single output, put_string writes keys and string values, and decode
 * with put_unit turns characters beyond ASCII into escapes. The first failure travels up through
 * the TRY macros, and request_body_bytes then returns the error instead of the partial text.
 */
#include "cloud/body.hpp"


namespace brs::cloud {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void put_unit(std::string& out, uint32_t unit) {
    char e[6] = {'\\', 'u', hex_digits[(unit >> 12) & 15], hex_digits[(unit >> 8) & 15], hex_digits[(unit >> 4) & 15],
                 hex_digits[unit & 15]};
    out.append(e, 6);
}

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The code point of the UTF-8 sequence at s[i] and its length; 0 length when it is not valid UTF-8.
std::pair<uint32_t, size_t> decode(std::string_view s, size_t i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    unsigned char c = b(0);
    size_t left = s.size() - i;
    // Each branch tests `left` before it reads later bytes, so a sequence cut off at the end of
    // the string is refused, not read past. C0 and C1 are left out because they could only begin
    // overlong forms. Example: D8 A7 gives (0x18 << 6) | 0x27 = 0x627.
    if (c >= 0xC2 && c <= 0xDF && left >= 2 && continuation(b(1))) return {((c & 0x1Fu) << 6) | (b(1) & 0x3Fu), 2};
    if (c >= 0xE0 && c <= 0xEF && left >= 3 && continuation(b(1)) && continuation(b(2))) {
        if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) > 0x9F)) return {0, 0};  // overlong, surrogate
        return {((c & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu), 3};
    }
    if (c >= 0xF0 && c <= 0xF4 && left >= 4 && continuation(b(1)) && continuation(b(2)) && continuation(b(3))) {
        // F0 followed by less than 90 is overlong; F4 followed by more than 8F lies above
        // U+10FFFF.
        if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) > 0x8F)) return {0, 0};
        return {((c & 0x07u) << 18) | ((b(1) & 0x3Fu) << 12) | ((b(2) & 0x3Fu) << 6) | (b(3) & 0x3Fu), 4};
    }
    return {0, 0};
}

bool plain(unsigned char c) { return c >= 0x20 && c <= 0x7F && c != '"' && c != '\\' && c != '/'; }

Result<void> put_string(std::string& out, std::string_view s) {
    out += '"';
    size_t i = 0;
    while (i < s.size()) {
        // Bodies carry megabytes of base64: copy runs that need no escape in one go.
        size_t run = i;
        while (run < s.size() && plain(static_cast<unsigned char>(s[run]))) ++run;
        out.append(s.data() + i, run - i);
        i = run;
        if (i == s.size()) break;
        unsigned char c = static_cast<unsigned char>(s[i]);
        // `continue` here belongs to the while loop; only `default` goes on to the code after the
        // switch.
        switch (c) {
            case '"': out += "\\\""; ++i; continue;
            case '\\': out += "\\\\"; ++i; continue;
            case '/': out += "\\/"; ++i; continue;
            case '\b': out += "\\b"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\f': out += "\\f"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            default: break;
        }
        if (c < 0x20) {
            put_unit(out, c);
            ++i;
            continue;
        }
        auto [cp, len] = decode(s, i);
        if (len == 0) {
            // One bad byte fails the whole body, with no replacement character. The index counts
            // from the start of this string, not of the body.
            return fail(command_error_with_message("internal", "invalid UTF-8 byte at index " + std::to_string(i)));
        }
        if (cp > 0xFFFF) {
            // U+1F600 less 0x10000 is 0xF600, which gives the units 0xD800 + 0x3D = D83D and
            // 0xDC00 + 0x200 = DE00.
            cp -= 0x10000;
            put_unit(out, 0xD800 + (cp >> 10));
            put_unit(out, 0xDC00 + (cp & 0x3FF));
        } else {
            put_unit(out, cp);
        }
        i += len;
    }
    out += '"';
    return {};
}

Result<void> put_value(std::string& out, const json& v) {
    switch (v.type()) {
        case json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {
                if (!first) out += ',';
                first = false;
                TRY_VOID(put_string(out, it.key()));
                out += ':';
                TRY_VOID(put_value(out, it.value()));
            }
            out += '}';
            return {};
        }
        case json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& e : v) {
                if (!first) out += ',';
                first = false;
                TRY_VOID(put_value(out, e));
            }
            out += ']';
            return {};
        }
        case json::value_t::string: return put_string(out, v.get_ref<const std::string&>());
        default:  // numbers, booleans, null
            try {
                // Numbers, booleans and null need no escaping, so the library's own text is used.
                // Its exceptions become an error Result, the same way put_string reports failure.
                out += v.dump();
            } catch (const json::exception& e) {
                return fail(command_error_with_message("internal", e.what()));
            }
            return {};
    }
}

}  // namespace

Result<std::string> request_body_bytes(const json& value) {
    std::string out;
    TRY_VOID(put_value(out, value));
    return out;
}

}  // namespace brs::cloud
