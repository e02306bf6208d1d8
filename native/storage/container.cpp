#include "storage/container.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <simdjson.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace brs::storage {
namespace {

constexpr size_t nonce_len = 12;
constexpr size_t tag_len = 16;
constexpr size_t header_len = container_header;
// EVP takes int lengths: larger texts go through in pieces.
constexpr size_t piece = size_t{1} << 30;

constexpr std::string_view format_error = "ملف البيانات ليس بصيغة البرنامج";
constexpr std::string_view decrypt_error = "تعذّر فك تشفير البيانات: الملف تالف أو المفتاح لا يطابقه";

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

DataKey::DataKey(std::string_view bytes) { std::memcpy(m_bytes.data(), bytes.data(), std::min(bytes.size(), size)); }

DataKey::~DataKey() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }

bool is_container(std::string_view bytes) { return bytes.size() >= 4 && bytes.substr(0, 4) == container_magic; }

bool valid_utf8(std::string_view text) { return simdjson::validate_utf8(text.data(), text.size()); }

void Sealer::FreeCtx::operator()(evp_cipher_ctx_st* ctx) const { EVP_CIPHER_CTX_free(ctx); }

Sealer::Sealer(std::unique_ptr<evp_cipher_ctx_st, FreeCtx> ctx, std::string_view text)
    : m_ctx(std::move(ctx)), m_text(text) {}

Result<Sealer, std::string> Sealer::start(const DataKey& key, std::string_view text) {
    std::unique_ptr<evp_cipher_ctx_st, FreeCtx> ctx(EVP_CIPHER_CTX_new());
    Sealer s(std::move(ctx), text);
    std::memcpy(s.m_head.data(), container_magic.data(), 4);
    unsigned char* nonce = s.m_head.data() + 4;
    if (RAND_bytes(nonce, nonce_len) != 1) return fail(std::string(seal_error));
    if (!s.m_ctx || EVP_EncryptInit_ex(s.m_ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1)
        return fail(std::string(seal_error));
    return s;
}

bool Sealer::next(unsigned char* out, size_t n) {
    const size_t text_end = header_len + m_text.size();
    if (n > size() - m_at) return false;
    while (n > 0) {
        size_t k;
        if (m_at < header_len) {
            k = std::min(n, header_len - m_at);
            std::memcpy(out, m_head.data() + m_at, k);
        } else if (m_at < text_end) {
            k = std::min({n, text_end - m_at, piece});
            int len = 0;
            if (EVP_EncryptUpdate(m_ctx.get(), out, &len, bytes_of(m_text) + (m_at - header_len), static_cast<int>(k)) != 1)
                return false;
        } else {
            if (m_at == text_end) {
                unsigned char none[tag_len];
                int len = 0;
                if (EVP_EncryptFinal_ex(m_ctx.get(), none, &len) != 1 ||
                    EVP_CIPHER_CTX_ctrl(m_ctx.get(), EVP_CTRL_GCM_GET_TAG, tag_len, m_tag.data()) != 1)
                    return false;
            }
            k = std::min(n, size() - m_at);
            std::memcpy(out, m_tag.data() + (m_at - text_end), k);
        }
        out += k;
        n -= k;
        m_at += k;
    }
    return true;
}

Result<std::string, std::string> encrypt_data(const DataKey& key, std::string_view text) {
    auto sealer = TRY(Sealer::start(key, text));
    std::string out(sealer.size(), '\0');
    if (!sealer.next(reinterpret_cast<unsigned char*>(out.data()), out.size())) return fail(std::string(seal_error));
    return out;
}

namespace {

// Where a UTF-8 check of text[from, to) may stop so that no sequence is cut: before a lead byte
// whose sequence runs past `to`.
size_t whole_sequences_end(const unsigned char* text, size_t from, size_t to) {
    for (size_t back = 1; back <= 3 && back <= to - from; ++back) {
        unsigned char b = text[to - back];
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return need > back ? to - back : to;
    }
    return to;
}

// Decrypted text is checked a cache-sized piece at a time, while it is still in the cache.
constexpr size_t check_piece = size_t{1} << 16;
// From this size the check runs on a second core, a piece behind the decryption: waking the checking thread
// costs less than the check itself.
constexpr size_t check_beside = size_t{1} << 19;

// The thread that checks decrypted text beside the decryption: one for the program, started by the first
// large text and asleep between texts. It checks what `decrypted` says is ready, piece by piece, until all
// `n` bytes are checked, one is found invalid, or the opener stops it.
class BesideCheck {
public:
    static BesideCheck& shared() {
        static BesideCheck one;
        return one;
    }

    // Takes the text if no other opening holds the thread.
    bool begin(const unsigned char* c, size_t n) {
        std::lock_guard g(m_mutex);
        if (m_busy) return false;
        m_busy = true;
        m_c = c;
        m_n = n;
        m_ready.store(0, std::memory_order_relaxed);
        m_stop.store(false, std::memory_order_relaxed);
        m_valid = true;
        m_job = true;
        m_wake.notify_one();
        return true;
    }

    void decrypted(size_t upto) { m_ready.store(upto, std::memory_order_release); }

    // Waits for the check and gives the thread back; whether the whole text was valid.
    bool finish(bool stop = false) {
        if (stop) m_stop.store(true, std::memory_order_relaxed);
        std::unique_lock g(m_mutex);
        m_wake.wait(g, [this] { return !m_job; });
        m_busy = false;
        return m_valid;
    }

private:
    BesideCheck() : m_thread([this] { run(); }) {}
    ~BesideCheck() {
        {
            std::lock_guard g(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void run() {
        std::unique_lock g(m_mutex);
        for (;;) {
            m_wake.wait(g, [this] { return m_job || m_quit; });
            if (!m_job) return;
            g.unlock();
            bool valid = check();
            g.lock();
            m_valid = valid;
            m_job = false;
            m_wake.notify_all();
        }
    }

    bool check() {
        size_t checked = 0;
        while (checked < m_n && !m_stop.load(std::memory_order_relaxed)) {
            size_t ready = m_ready.load(std::memory_order_acquire);
            size_t upto = ready == m_n ? m_n : whole_sequences_end(m_c, checked, ready);
            if (upto <= checked) {
                std::this_thread::yield();
                continue;
            }
            if (!simdjson::validate_utf8(reinterpret_cast<const char*>(m_c + checked), upto - checked)) return false;
            checked = upto;
        }
        return true;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;  // a text for the thread, the check done, or the program ending
    bool m_busy = false;             // an opening holds the thread
    bool m_job = false;              // the thread has a text to check
    bool m_quit = false;
    bool m_valid = true;
    const unsigned char* m_c = nullptr;
    size_t m_n = 0;
    std::atomic<size_t> m_ready{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Holds the shared thread for one opening; stops its check on every early return.
class BesideHold {
public:
    BesideHold(const unsigned char* c, size_t n) {
        try {
            m_check = &BesideCheck::shared();
        } catch (const std::system_error&) {
            return;  // no thread to be had: the check runs in the opener
        }
        if (!m_check->begin(c, n)) m_check = nullptr;
    }
    ~BesideHold() {
        if (m_check) m_check->finish(true);
    }
    explicit operator bool() const { return m_check != nullptr; }
    void decrypted(size_t upto) { m_check->decrypted(upto); }
    bool finish() {
        bool valid = m_check->finish();
        m_check = nullptr;
        return valid;
    }

private:
    BesideCheck* m_check = nullptr;
};

}  // namespace

namespace {

// Opens in place the ciphertext and tag at c[0, size), the nonce given apart: the text takes the place
// of the ciphertext (CTR mode works in place), so opening a file needs no second buffer of its size.
// Returns the text's length; on a wrong tag the bytes are wiped.
Result<size_t, std::string> open_in_place(const DataKey& key, const unsigned char* nonce, unsigned char* c,
                                          size_t size, bool* text_valid) {
    if (size < tag_len) return fail(std::string(decrypt_error));
    size_t n = size - tag_len;
    unsigned char tag[tag_len];
    std::memcpy(tag, c + n, tag_len);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1)
        return fail(std::string(decrypt_error));
    const size_t step = text_valid ? check_piece : piece;
    bool valid = true;
    size_t checked = 0;  // the text before this is known to be whole, valid UTF-8
    std::optional<BesideHold> beside;
    if (text_valid && n >= check_beside) beside.emplace(c, n);
    if (beside && !*beside) beside.reset();
    for (size_t at = 0; at < n; at += step) {
        int part = static_cast<int>(std::min(step, n - at));
        int len = 0;
        if (EVP_DecryptUpdate(ctx.get(), c + at, &len, c + at, part) != 1) return fail(std::string(decrypt_error));
        if (beside) {
            beside->decrypted(at + static_cast<size_t>(part));
        } else if (text_valid && valid) {
            size_t end = at + static_cast<size_t>(part);
            size_t upto = end == n ? n : whole_sequences_end(c, checked, end);
            valid = simdjson::validate_utf8(reinterpret_cast<const char*>(c + checked), upto - checked);
            checked = upto;
        }
    }
    if (beside) valid = beside->finish();
    if (text_valid) *text_valid = valid;
    int len = 0;
    // OpenSSL compares the tag in constant time.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tag_len, tag) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), c + n, &len) != 1) {
        OPENSSL_cleanse(c, size);
        return fail(std::string(decrypt_error));
    }
    return n;
}

}  // namespace

Result<std::string, std::string> open_container(const DataKey& key, std::string&& bytes, bool* text_valid) {
    if (bytes.size() < header_len || !is_container(bytes)) return fail(std::string(format_error));
    unsigned char nonce[nonce_len];
    std::memcpy(nonce, bytes.data() + 4, nonce_len);
    auto* buf = reinterpret_cast<unsigned char*>(bytes.data());
    auto n = open_in_place(key, nonce, buf + header_len, bytes.size() - header_len, text_valid);
    if (!n.ok()) return fail(n.release_error());
    bytes.erase(0, header_len);
    bytes.resize(*n);
    return std::move(bytes);
}

Result<std::string, std::string> open_container(const DataKey& key, std::string_view head, std::string&& body,
                                                bool* text_valid) {
    if (head.size() != header_len || !is_container(head)) return fail(std::string(format_error));
    unsigned char nonce[nonce_len];
    std::memcpy(nonce, head.data() + 4, nonce_len);
    auto n = open_in_place(key, nonce, reinterpret_cast<unsigned char*>(body.data()), body.size(), text_valid);
    if (!n.ok()) return fail(n.release_error());
    body.resize(*n);
    return std::move(body);
}

Result<std::string, std::string> decrypt_data(const DataKey& key, std::string_view bytes) {
    return open_container(key, std::string(bytes));
}

}  // namespace brs::storage
