/*
 * Converts between raw bytes and the text forms used in requests, and supplies digests and random
 * bytes. Both base64 encoders share encode() and differ only in alphabet and padding; the decoder
 * accepts the standard form alone. Strings serve as byte buffers throughout, so they may hold zero
 * bytes and their size is what counts.
 */
#include "cloud/encoding.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>

namespace brs::cloud {
namespace {

constexpr char std_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char url_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Takes three bytes as one 24-bit number and writes it as four 6-bit digits. A rest of one or two
// bytes gives two or three digits: "Man" becomes "TWFu", "Ma" "TWE=" and "M" "TQ==", the "=" only
// when pad is set.
std::string encode(std::string_view in, const char* alphabet, bool pad) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        // The uint8_t casts matter where char is signed: a byte from 0x80 up would otherwise turn
        // negative and spill ones into its neighbours' bits.
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    size_t rest = in.size() - i;
    if (rest == 1) {
        uint32_t v = uint8_t(in[i]) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        if (pad) out += "==";
    } else if (rest == 2) {
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        if (pad) out += '=';
    }
    return out;
}

int std_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string base64_encode(std::string_view bytes) { return encode(bytes, std_alphabet, true); }
std::string base64url_encode(std::string_view bytes) { return encode(bytes, url_alphabet, false); }

// Empty text decodes to an empty string, not nullopt. Each byte sequence has one accepted
// spelling: "TWE=" gives "Ma", while "TWF=" is refused because its last digit leaves 0x40 in the
// bits under the padding.
std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t pad = 0;
    if (!text.empty() && text.back() == '=') pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int v[4];
        for (int k = 0; k < 4; ++k) {
            char c = text[i + k];
            // "=" counts as padding only in the last pad places of the last group. In "A=B=" pad
            // is 1, so the "=" at k = 1 falls through to std_value and is refused.
            if (c == '=' && last && k >= 4 - static_cast<int>(pad)) {
                v[k] = 0;
                continue;
            }
            v[k] = std_value(c);
            if (v[k] < 0) {
                // The text may carry secret material, so bytes already decoded are overwritten
                // before the failure is returned.
                wipe(out);
                return std::nullopt;
            }
        }
        uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += static_cast<char>((n >> 16) & 255);
        if (!(last && pad == 2)) out += static_cast<char>((n >> 8) & 255);
        if (!(last && pad >= 1)) out += static_cast<char>(n & 255);
        // Canonical form only: the bits under the padding must be zero.
        if (last && ((pad == 2 && (n & 0xFFFF)) || (pad == 1 && (n & 0xFF)))) {
            wipe(out);
            return std::nullopt;
        }
    }
    return out;
}

std::string sha256(std::string_view bytes) {
    unsigned char md[32];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<char*>(md), 32);
}

std::string hex_lower(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string sha256_hex(std::string_view bytes) { return hex_lower(sha256(bytes)); }

// Zero bytes asked for gives an empty string without touching the random source.
std::string random_bytes(size_t n) {
    std::string out(n, '\0');
    if (n > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1) std::abort();
    return out;
}

void wipe(std::string& s) {
    // Must come before clear(), which sets the size to 0. OPENSSL_cleanse is used because a plain
    // memset on a buffer about to be dropped may be optimized away.
    if (!s.empty()) OPENSSL_cleanse(s.data(), s.size());
    s.clear();
}

}  // namespace brs::cloud
