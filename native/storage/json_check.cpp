/*
 * Walks the text once with a cursor, checking the JSON grammar and stopping at the first fault.
 * `run` alternates between wanting a value and wanting what may follow one, and keeps the open
 * containers in a vector, so deep nesting uses heap memory and not the call stack. The smaller
 * methods each consume one token or record a problem and return a failure, which `run` passes on.
 * UTF-8 is validated beforehand, because the string scan lets bytes from 0x80 up through
 * unexamined.
 */
#include "storage/json_check.hpp"

#include <simdjson.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace brs::storage {
namespace {

// Multiplying by `ones` copies a byte value into all eight bytes; `highs` keeps each byte's top
// bit, where the flags appear.
constexpr uint64_t ones = 0x0101010101010101ULL;
constexpr uint64_t highs = 0x8080808080808080ULL;

// Bytes of `x` equal to zero, or below `n` (n <= 128): the lowest flagged byte is always a true one.
constexpr uint64_t zero_bytes(uint64_t x) { return (x - ones) & ~x & highs; }
// `~x` keeps bytes from 0x80 up from being flagged, so UTF-8 text passes. A borrow can flag a
// later byte wrongly: after 0x0A, a 0x20 is flagged too, which is why only the lowest flag is
// used.
constexpr uint64_t bytes_below(uint64_t x, uint64_t n) { return (x - ones * n) & ~x & highs; }

// JSON allows just these four; isspace would also accept a vertical tab.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// On success a method leaves `m_p` at the next unread byte; on failure it stays where the reported
// position is taken.
class Checker {
public:
    explicit Checker(std::string_view text) : m_begin(text.data()), m_p(text.data()), m_end(text.data() + text.size()) {}

    std::optional<std::string> run() {
        std::vector<char> open;  // '{' or '[' for every container we are inside
        bool want_value = true;
        for (;;) {
            skip_space();
            if (want_value) {
                if (m_p == m_end) return problem("EOF while parsing a value");
                char c = *m_p;
                if (c == '{' || c == '[') {
                    ++m_p;
                    skip_space();
                    // Empty containers are closed only here, right after opening. After a comma a
                    // value or key is required, so "[1,]" fails with "expected value".
                    if (m_p != m_end && *m_p == (c == '{' ? '}' : ']')) {
                        ++m_p;
                        want_value = false;
                        continue;
                    }
                    open.push_back(c);
                    // The key and colon are consumed now, so `want_value` stays true for the
                    // member's value.
                    if (c == '{' && !member_key()) return m_problem;
                    continue;
                }
                bool ok = c == '"' ? string() : (c == '-' || is_digit(c)) ? number() : literal();
                if (!ok) return m_problem;
                want_value = false;
                continue;
            }
            // The outermost value is complete, so only the end of the text may follow.
            if (open.empty()) {
                if (m_p != m_end) return problem("trailing characters");
                return std::nullopt;
            }
            char top = open.back();
            if (m_p == m_end) return problem(top == '{' ? "EOF while parsing an object" : "EOF while parsing a list");
            if (*m_p == ',') {
                ++m_p;
                want_value = true;
                if (top == '{') {
                    skip_space();
                    if (!member_key()) return m_problem;
                }
                continue;
            }
            if (*m_p == (top == '{' ? '}' : ']')) {
                ++m_p;
                open.pop_back();
                continue;
            }
            return problem(top == '{' ? "expected `,` or `}`" : "expected `,` or `]`");
        }
    }

private:
    void skip_space() {
        while (m_p != m_end && is_space(*m_p)) ++m_p;
    }

    // A member's name and its colon; the value follows.
    bool member_key() {
        if (m_p == m_end) return fail("EOF while parsing an object");
        if (*m_p != '"') return fail("key must be a string");
        if (!string()) return false;
        skip_space();
        if (m_p == m_end) return fail("EOF while parsing an object");
        if (*m_p != ':') return fail("expected `:`");
        ++m_p;
        return true;
    }

    bool string() {
        ++m_p;  // the opening quote
        for (;;) {
            // Eight bytes at a time past ordinary characters: most of a company database is text.
            while (m_end - m_p >= 8) {
                uint64_t x;
                std::memcpy(&x, m_p, 8);
                // XOR turns the sought byte into zero, which `zero_bytes` then finds; quotes,
                // backslashes and control characters all end the fast run.
                uint64_t special = zero_bytes(x ^ (ones * '"')) | zero_bytes(x ^ (ones * '\\')) | bytes_below(x, 0x20);
                if (special) {
                    // The lowest flag marks the first special byte, given little-endian order: a
                    // flag in the third byte is bit 23, and 23 / 8 moves the cursor by 2.
                    m_p += __builtin_ctzll(special) / 8;
                    break;
                }
                m_p += 8;
            }
            while (m_p != m_end && *m_p != '"' && *m_p != '\\' && static_cast<unsigned char>(*m_p) >= 0x20) ++m_p;
            if (m_p == m_end) return fail("EOF while parsing a string");
            char c = *m_p;
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c != '\\') return fail("control character in a string");
            if (!escape()) return false;
        }
    }

    bool escape() {
        ++m_p;  // the backslash
        if (m_p == m_end) return fail("EOF while parsing a string");
        char c = *m_p++;
        // strchr also matches its terminating zero, so a NUL byte after the backslash has to be
        // excluded.
        if (std::strchr("\"\\/bfnrt", c) && c != '\0') return true;
        if (c != 'u') return fail("invalid escape");
        int unit = hex4();
        if (unit < 0) return false;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return fail("lone trailing surrogate in a hex escape");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u') return fail("lone leading surrogate in a hex escape");
            m_p += 2;
            int low = hex4();
            if (low < 0) return false;
            if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in a hex escape");
        }
        return true;
    }

    // Returns the four digits' value, "00e9" giving 233, or -1 with the problem already recorded.
    int hex4() {
        if (m_end - m_p < 4) return fail("EOF while parsing a string"), -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            int h = hex_value(m_p[i]);
            if (h < 0) return fail("invalid escape"), -1;
            v = v * 16 + h;
        }
        m_p += 4;
        return v;
    }

    // Checks the form only and computes no value, so "1e999" passes.
    bool number() {
        if (*m_p == '-') ++m_p;
        if (m_p == m_end || !is_digit(*m_p)) return fail("invalid number");
        // A leading zero stands alone: "01" stops after the 0, and `run` then reports the 1 as
        // trailing characters.
        if (*m_p == '0')
            ++m_p;
        else
            digits();
        if (m_p != m_end && *m_p == '.') {
            ++m_p;
            if (m_p == m_end || !is_digit(*m_p)) return fail("invalid number");
            digits();
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-')) ++m_p;
            if (m_p == m_end || !is_digit(*m_p)) return fail("invalid number");
            digits();
        }
        return true;
    }

    void digits() {
        while (m_p != m_end && is_digit(*m_p)) ++m_p;
    }

    // Matches a prefix; for "trueish" the word passes here and `run` rejects the "i" that follows.
    bool literal() {
        for (std::string_view word : {"true", "false", "null"}) {
            if (static_cast<size_t>(m_end - m_p) >= word.size() && std::memcmp(m_p, word.data(), word.size()) == 0) {
                m_p += word.size();
                return true;
            }
        }
        return fail("expected value");
    }

    bool fail(const char* what) {
        m_problem = problem(what);
        return false;
    }

    std::string problem(const char* what) const {
        size_t line = 1, column = 1;
        for (const char* q = m_begin; q < m_p; ++q) {
            if (*q == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) {
                ++column;
            }
        }
        return std::string(what) + " at line " + std::to_string(line) + " column " + std::to_string(column);
    }

    // These point into the caller's text, which must outlive the checker.
    const char* m_begin;
    const char* m_p;
    const char* m_end;
    std::optional<std::string> m_problem;
};

}  // namespace

std::optional<std::string> json_problem(std::string_view text) {
    // Outside strings only ASCII can pass the grammar; inside them the bytes must be UTF-8.
    if (!simdjson::validate_utf8(text.data(), text.size())) return std::string("invalid unicode code point");
    return Checker(text).run();
}

}  // namespace brs::storage
