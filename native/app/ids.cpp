/*
 * Draws random bytes from OpenSSL and writes them as hexadecimal, ending the process if the draw
 * fails.
 */
#include "app/ids.hpp"

#include <openssl/rand.h>

#include <cstdlib>
#include <vector>

namespace brs {

std::string random_hex_id(size_t bytes) {
    std::vector<unsigned char> b(bytes);
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) std::abort();  // no secure random source
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : b) {
        // High half first: 0xA7 gives "a7".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace brs
