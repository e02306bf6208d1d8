#pragma once
#include <cstdint>
#include <string_view>

namespace brs::files {

// SipHash with `c` compression and `d` finalisation rounds, keyed by (k0, k1), fed in pieces.
class SipHasher {
public:
    SipHasher(int c, int d, uint64_t k0, uint64_t k1);
    void write(std::string_view bytes);
    void write_u64_le(uint64_t v);
    uint64_t finish() const;

private:
    void compress(uint64_t m);

    int m_c, m_d;
    uint64_t m_v0, m_v1, m_v2, m_v3;
    uint64_t m_tail = 0;  // pending bytes, little-endian
    unsigned m_tail_len = 0;
    uint64_t m_length = 0;
};

}  // namespace brs::files
