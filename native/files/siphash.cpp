/*
 * Hashes a stream so that the result depends on its bytes and not on how they were split between
 * calls. Full 8-byte words go through compress, up to 7 leftover bytes wait in m_tail, and finish
 * mixes in that tail with the length.
 */
#include "files/siphash.hpp"

#include <bit>

namespace brs::files {
namespace {

void sip_round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
    v0 += v1; v1 = std::rotl(v1, 13); v1 ^= v0; v0 = std::rotl(v0, 32);
    v2 += v3; v3 = std::rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = std::rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = std::rotl(v1, 17); v1 ^= v2; v2 = std::rotl(v2, 32);
}

}  // namespace

SipHasher::SipHasher(int c, int d, uint64_t k0, uint64_t k1)
    : m_c(c), m_d(d), m_v0(k0 ^ 0x736f6d6570736575ULL), m_v1(k1 ^ 0x646f72616e646f6dULL),
      m_v2(k0 ^ 0x6c7967656e657261ULL), m_v3(k1 ^ 0x7465646279746573ULL) {}

void SipHasher::compress(uint64_t m) {
    m_v3 ^= m;
    for (int i = 0; i < m_c; ++i) sip_round(m_v0, m_v1, m_v2, m_v3);
    m_v0 ^= m;
}

void SipHasher::write(std::string_view bytes) {
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size(), i = 0;
    m_length += n;
    // Tops up the pending word first to keep the byte order across calls: after "abc", the next
    // five bytes land at shifts 24 to 56 and complete it.
    while (m_tail_len != 0 && i < n) {
        m_tail |= static_cast<uint64_t>(p[i++]) << (8 * m_tail_len);
        if (++m_tail_len == 8) {
            compress(m_tail);
            m_tail = 0;
            m_tail_len = 0;
        }
    }
    for (; i + 8 <= n; i += 8) {
        uint64_t m = 0;
        for (int k = 0; k < 8; ++k) m |= static_cast<uint64_t>(p[i + k]) << (8 * k);
        compress(m);
    }
    for (; i < n; ++i) m_tail |= static_cast<uint64_t>(p[i]) << (8 * m_tail_len++);
}

void SipHasher::write_u64_le(uint64_t v) {
    char b[8];
    // Shifts pick the bytes, so the hash is the same on machines of either byte order.
    for (int k = 0; k < 8; ++k) b[k] = static_cast<char>(v >> (8 * k));
    write(std::string_view(b, 8));
}

uint64_t SipHasher::finish() const {
    // Works on copies, so the hasher can be fed further after a result is taken.
    uint64_t v0 = m_v0, v1 = m_v1, v2 = m_v2, v3 = m_v3;
    // Only the length modulo 256 survives the shift. The tail fills at most the low 7 bytes, so
    // the two never overlap: 15 bytes give 7 tail bytes under 0x0f.
    uint64_t last = m_tail | (m_length << 56);
    v3 ^= last;
    for (int i = 0; i < m_c; ++i) sip_round(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xff;
    for (int i = 0; i < m_d; ++i) sip_round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace brs::files
