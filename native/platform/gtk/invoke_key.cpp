#include "platform/gtk/invoke_key.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace brs::gtk {

namespace {
constexpr char z85_chars[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
}

std::string z85_encode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        uint32_t v = 0;
        for (size_t j = 0; j < 4; ++j) v = v * 256 + static_cast<uint8_t>(bytes[i + j]);
        char group[5];
        for (int j = 4; j >= 0; --j) {
            group[j] = z85_chars[v % 85];
            v /= 85;
        }
        out.append(group, 5);
    }
    return out;
}

std::string new_invoke_key() {
    unsigned char raw[16];
    if (RAND_bytes(raw, sizeof raw) != 1) {
        // Without a secure random source the channel cannot be protected; running unprotected is worse.
        std::fputs("no secure random source for the invoke key\n", stderr);
        std::abort();
    }
    return z85_encode(std::string_view(reinterpret_cast<const char*>(raw), sizeof raw));
}

bool key_matches(std::string_view expected, std::string_view given) {
    if (expected.size() != given.size() || expected.empty()) return false;
    return CRYPTO_memcmp(expected.data(), given.data(), expected.size()) == 0;
}

}  // namespace brs::gtk
