#pragma once
// The container every data file is kept in: "BRS1", a fresh 12-byte nonce, the AES-256-GCM ciphertext
// of the text, the 16-byte tag. Nothing else is authenticated; the text is UTF-8 but the container does
// not look at it.
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "app/result.hpp"

struct evp_cipher_ctx_st;

namespace brs::storage {

inline constexpr std::string_view container_magic = "BRS1";
inline constexpr size_t container_header = 4 + 12;
inline constexpr size_t container_overhead = container_header + 16;
inline constexpr std::string_view seal_error = "فشل التشفير";

// The 32-byte data key; wiped when it goes out of scope.
class DataKey {
public:
    DataKey() = default;
    explicit DataKey(std::string_view bytes);  // exactly 32 bytes
    DataKey(const DataKey&) = default;
    DataKey& operator=(const DataKey&) = default;
    ~DataKey();
    const unsigned char* data() const { return m_bytes.data(); }
    static constexpr size_t size = 32;

private:
    std::array<unsigned char, 32> m_bytes{};
};

// Seals a text into the container's bytes in order, as many at a time as asked for, so a file can be
// written from it without the sealed copy ever being whole in memory. The bytes are those encrypt_data
// makes, under a fresh nonce. The text must outlive the sealer.
class Sealer {
public:
    // Fails ("فشل التشفير") when no nonce or cipher can be had.
    static Result<Sealer, std::string> start(const DataKey& key, std::string_view text);
    size_t size() const { return container_overhead + m_text.size(); }
    // The next `n` bytes into `out`; false when the cipher fails or `n` runs past the end.
    bool next(unsigned char* out, size_t n);

private:
    struct FreeCtx {
        void operator()(evp_cipher_ctx_st* ctx) const;
    };
    Sealer(std::unique_ptr<evp_cipher_ctx_st, FreeCtx> ctx, std::string_view text);

    std::unique_ptr<evp_cipher_ctx_st, FreeCtx> m_ctx;
    std::string_view m_text;
    size_t m_at = 0;  // bytes of the container given out
    std::array<unsigned char, container_header> m_head{};
    std::array<unsigned char, 16> m_tag{};
};

Result<std::string, std::string> encrypt_data(const DataKey& key, std::string_view text);
Result<std::string, std::string> decrypt_data(const DataKey& key, std::string_view bytes);
// The same, opening the bytes where they lie: for a file just read, whose bytes are not needed after.
// With `text_valid`, it also tells whether the text is valid UTF-8, checked as it is decrypted.
Result<std::string, std::string> open_container(const DataKey& key, std::string&& bytes, bool* text_valid = nullptr);
// The same for a file read in two parts, the header (`container_header` bytes) and the rest, so the text
// is opened at the start of its buffer and never moved.
Result<std::string, std::string> open_container(const DataKey& key, std::string_view head, std::string&& body,
                                                bool* text_valid = nullptr);

// Whether the bytes begin with the container's magic (what the readers use to tell old plain files apart).
bool is_container(std::string_view bytes);

bool valid_utf8(std::string_view text);

}  // namespace brs::storage
