/*
 * Encrypts and decrypts byte strings with a key kept in a per-user file. protect() creates that
 * key on first use, while unprotect() only reads it, since a new key could not open an existing
 * blob. The same entropy must be given to both, as it is authenticated but not stored in the blob.
 * A mutex covers the reading and creation of the key file and the setting of its path; copies of
 * the key in memory are wiped when they go out of scope.
 */
#include "platform/protect.hpp"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/folders.hpp"
#include "platform/fsx.hpp"

namespace brs::platform {
namespace {

// Blob: "BRSP", version 1, 12-byte nonce, ciphertext, 16-byte tag; the entropy is the additional data.
constexpr char magic[4] = {'B', 'R', 'S', 'P'};
constexpr unsigned char version = 1;
// 17 bytes: the version sits at offset 4, the nonce at 5 to 16, the ciphertext from 17.
constexpr size_t header = 4 + 1 + 12;
constexpr size_t tag_len = 16;

std::mutex key_mutex;
std::filesystem::path key_path_override;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// OPENSSL_cleanse is used because a plain memset on a dying object may be optimised away.
struct UserKey {
    unsigned char bytes[32];
    ~UserKey() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

Result<void, std::string> read_or_create_key(UserKey& key, bool create) {
    std::lock_guard g(key_mutex);
    auto path = user_key_path();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        // The file must belong to the effective user and hold exactly 32 bytes; otherwise it is
        // refused and not replaced, since blobs made with it could then never be opened.
        bool ok = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && st.st_size == 32 &&
                  ::read(fd, key.bytes, 32) == 32;
        ::close(fd);
        if (!ok) return fail(std::string("user key unreadable"));
        return {};
    }
    // Only a missing file leads to a new key. Any other error, such as a denied permission, is
    // reported so that an existing key is left alone.
    if (errno != ENOENT || !create) return fail(system_text(errno));

    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (RAND_bytes(key.bytes, 32) != 1) return fail(std::string("no random source"));
    auto tmp = path;
    tmp += ".tmp";
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(system_text(errno));
    // The bytes are flushed before the link below gives them their final name.
    bool ok = ::write(fd, key.bytes, 32) == 32 && ::fsync(fd) == 0;
    ::close(fd);
    // Link without replacing: if another process made a key first, use theirs.
    if (!ok || ::link(tmp.c_str(), path.c_str()) != 0) {
        // Saved first, because unlink may change errno.
        int err = errno;
        ::unlink(tmp.c_str());
        if (ok && err == EEXIST) {
            // The key generated here is overwritten with the one that got the name first, so both
            // processes encrypt with the same key.
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0 && ::read(fd, key.bytes, 32) == 32) {
                ::close(fd);
                return {};
            }
            if (fd >= 0) ::close(fd);
        }
        return fail(system_text(err));
    }
    ::unlink(tmp.c_str());
    return {};
}

}  // namespace

std::string_view fixed_entropy() { return "BrisotaneDesktopEntropy1"; }

void set_user_key_path(const std::filesystem::path& path) {
    std::lock_guard g(key_mutex);
    key_path_override = path;
}

// Takes no lock, because read_or_create_key calls it while holding key_mutex, which one thread
// cannot lock twice.
std::filesystem::path user_key_path() {
    if (!key_path_override.empty()) return key_path_override;
    auto base = config_folder("brisotane-protect");
    return base ? *base / "user.key" : temp_folder() / "brisotane-protect" / "user.key";
}

Result<std::string, std::string> protect(std::string_view plain, std::string_view entropy) {
    UserKey key;
    TRY_VOID(read_or_create_key(key, true));

    // Sized once for all parts: 5 bytes of text give 17 + 5 + 16 = 38.
    std::string out(header + plain.size() + tag_len, '\0');
    memcpy(out.data(), magic, 4);
    out[4] = static_cast<char>(version);
    auto* nonce = reinterpret_cast<unsigned char*>(out.data() + 5);
    // GCM must not see the same nonce twice under one key, so each call draws a new one; equal
    // texts therefore give different blobs.
    if (RAND_bytes(nonce, 12) != 1) return fail(std::string("no random source"));

    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data() + header);
    // The order is fixed: the entropy goes in first, with a null output that marks it as
    // additional data, then the text, and the tag can be fetched only after the final step.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(entropy.data()),
                          static_cast<int>(entropy.size())) != 1 ||
        EVP_EncryptUpdate(ctx.get(), dst, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), dst + len, &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tag_len, dst + plain.size()) != 1)
        return fail(std::string("encryption failed"));
    return out;
}

Result<std::string, std::string> unprotect(std::string_view blob, std::string_view entropy) {
    // The shortest valid blob is 33 bytes, header and tag around an empty text; this check also
    // keeps the subtraction below from wrapping.
    if (blob.size() < header + tag_len || memcmp(blob.data(), magic, 4) != 0 ||
        static_cast<unsigned char>(blob[4]) != version)
        return fail(std::string("not a protected blob"));
    UserKey key;
    TRY_VOID(read_or_create_key(key, false));

    size_t n = blob.size() - header - tag_len;
    std::string out(n, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(blob.data() + 5);
    const auto* src = reinterpret_cast<const unsigned char*>(blob.data() + header);
    unsigned char tag[tag_len];
    memcpy(tag, src + n, tag_len);

    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int len = 0;
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    // The tag has to be set before the final step, which compares it and fails if the key, the
    // entropy or any byte of the ciphertext differs.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.bytes, nonce) != 1 ||
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(entropy.data()),
                          static_cast<int>(entropy.size())) != 1 ||
        EVP_DecryptUpdate(ctx.get(), dst, &len, src, static_cast<int>(n)) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tag_len, tag) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), dst + len, &len) != 1) {
        // The update has already written text here that did not pass the tag check, so it is wiped
        // before the error returns.
        OPENSSL_cleanse(out.data(), out.size());
        return fail(std::string("blob made for another user or entropy"));
    }
    return out;
}

}  // namespace brs::platform
