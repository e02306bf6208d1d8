#include "storage/container.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <simdjson.h>

#include <climits>
#include <cstring>
#include <memory>

namespace brs::storage {
namespace {

constexpr size_t nonce_len = 12;
constexpr size_t tag_len = 16;
constexpr size_t header_len = 4 + nonce_len;
// EVP takes int lengths: larger texts go through in pieces.
constexpr size_t piece = size_t{1} << 30;

constexpr std::string_view format_error = "ملف البيانات ليس بصيغة البرنامج";
constexpr std::string_view decrypt_error = "تعذّر فك تشفير البيانات: الملف تالف أو المفتاح لا يطابقه";
constexpr std::string_view encrypt_error = "فشل التشفير";

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

DataKey::DataKey(std::string_view bytes) { std::memcpy(m_bytes.data(), bytes.data(), std::min(bytes.size(), size)); }

DataKey::~DataKey() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }

bool is_container(std::string_view bytes) { return bytes.size() >= 4 && bytes.substr(0, 4) == container_magic; }

bool valid_utf8(std::string_view text) { return simdjson::validate_utf8(text.data(), text.size()); }

Result<std::string, std::string> encrypt_data(const DataKey& key, std::string_view text) {
    std::string out(container_overhead + text.size(), '\0');
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(dst, container_magic.data(), 4);
    unsigned char* nonce = dst + 4;
    if (RAND_bytes(nonce, nonce_len) != 1) return fail(std::string(encrypt_error));

    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1)
        return fail(std::string(encrypt_error));
    unsigned char* c = dst + header_len;
    for (size_t at = 0; at < text.size(); at += piece) {
        int n = static_cast<int>(std::min(piece, text.size() - at));
        int len = 0;
        if (EVP_EncryptUpdate(ctx.get(), c + at, &len, bytes_of(text) + at, n) != 1)
            return fail(std::string(encrypt_error));
    }
    int len = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), c + text.size(), &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tag_len, c + text.size()) != 1)
        return fail(std::string(encrypt_error));
    return out;
}

Result<std::string, std::string> open_container(const DataKey& key, std::string&& bytes) {
    if (bytes.size() < header_len || !is_container(bytes)) return fail(std::string(format_error));
    if (bytes.size() < header_len + tag_len) return fail(std::string(decrypt_error));
    size_t n = bytes.size() - header_len - tag_len;
    auto* buf = reinterpret_cast<unsigned char*>(bytes.data());
    unsigned char nonce[nonce_len], tag[tag_len];
    std::memcpy(nonce, buf + 4, nonce_len);
    std::memcpy(tag, buf + header_len + n, tag_len);

    // The text takes the place of the ciphertext (CTR mode works in place), so opening a file needs no
    // second buffer of its size.
    unsigned char* c = buf + header_len;
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1)
        return fail(std::string(decrypt_error));
    for (size_t at = 0; at < n; at += piece) {
        int part = static_cast<int>(std::min(piece, n - at));
        int len = 0;
        if (EVP_DecryptUpdate(ctx.get(), c + at, &len, c + at, part) != 1) return fail(std::string(decrypt_error));
    }
    int len = 0;
    // OpenSSL compares the tag in constant time.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tag_len, tag) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), c + n, &len) != 1) {
        OPENSSL_cleanse(bytes.data(), bytes.size());
        return fail(std::string(decrypt_error));
    }
    bytes.erase(0, header_len);
    bytes.resize(n);
    return std::move(bytes);
}

Result<std::string, std::string> decrypt_data(const DataKey& key, std::string_view bytes) {
    return open_container(key, std::string(bytes));
}

}  // namespace brs::storage
