/*
 * Two of the values here are kept on disk and the others are worked out again on each call. The
 * install id sits in its own plain file, and the device key is stored as a base64 seed in the
 * credentials record; fingerprint, platform and device name come from the machine.
 * device_signing_key may change the Secrets it is given and write them out, so sign-in calls it
 * under the session lock.
 */
#include "cloud/identity.hpp"

#include <openssl/evp.h>

#include <fstream>
#include <sstream>

#include "app/text.hpp"
#include "cloud/secrets.hpp"
#include "cloud/encoding.hpp"
#include "platform/fsx.hpp"
#include "platform/machine.hpp"

namespace brs::cloud {
namespace {

// Changing it changes every fingerprint the service has recorded.
constexpr std::string_view fingerprint_prefix = "brisotane:";

std::string_view trim_ascii_space(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Outer quotes go first, then each backslash gives way to the character after it: "a\"b" in double
// quotes becomes a"b. A single quote character alone is too short to be a pair and stays.
std::string unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (v[i] == '\\' && i + 1 < v.size()) ++i;
        out += v[i];
    }
    return out;
}

}  // namespace

// Defined here because the header only forward-declares the key type and does not include OpenSSL.
void SigningKey::Free::operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }

std::string SigningKey::sign(std::string_view message) const {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::string sig(64, '\0');
    size_t len = sig.size();
    // The digest argument is null because Ed25519 hashes the message itself; for the same reason
    // the message goes through the one-shot EVP_DigestSign, not in pieces.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) != 1 ||
        len != 64) {
        std::abort();  // a valid Ed25519 key always signs
    }
    return sig;
}

std::string SigningKey::public_key() const {
    std::string pk(32, '\0');
    size_t len = pk.size();
    if (EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char*>(pk.data()), &len) != 1 || len != 32) {
        std::abort();
    }
    return pk;
}

std::optional<SigningKey> signing_key_from_seed(std::string_view seed) {
    // Checked before OpenSSL sees the bytes, so a stored seed that decodes to another length ends
    // as a damaged key in device_signing_key.
    if (seed.size() != 32) return std::nullopt;
    EVP_PKEY* k = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                               reinterpret_cast<const unsigned char*>(seed.data()), seed.size());
    if (!k) return std::nullopt;
    return SigningKey(k);
}

bool valid_install_id(std::string_view id) {
    if (id.size() < 16) return false;
    // Unsigned, since isalnum is undefined for negative values; the test against 127 refuses
    // letters that a locale might add beyond ASCII.
    for (unsigned char c : id) {
        if (!(isalnum(c) || c == '-' || c == '_') || c > 127) return false;
    }
    return true;
}

std::string load_install_id(const std::filesystem::path& data_dir) {
    auto path = data_dir / "install-id";
    if (auto text = platform::read_file(path); text.ok()) {
        auto trimmed = trim_ascii_space(*text);
        if (valid_install_id(trimmed)) return std::string(trimmed);
    }
    // 18 bytes encode to 24 characters, so the new id passes valid_install_id when it is read
    // back. If the write fails the id still serves this call, and the next call makes another.
    auto id = base64url_encode(random_bytes(18));
    (void)platform::write_file(path, id);
    return id;
}

CommandError damaged_key_error() { return command_error_new("internal", "مفتاح الجهاز تالف"); }

Result<SigningKey> device_signing_key(const std::filesystem::path& data_dir, Secrets& secrets) {
    if (!secrets.device_sk) {
        auto seed = random_bytes(32);
        auto key = signing_key_from_seed(seed);
        secrets.device_sk = base64_encode(seed);
        // The raw seed is needed only for the key object and the base64 text, so it is wiped
        // before any return.
        wipe(seed);
        if (!key) return fail(damaged_key_error());
        // Saved before the key is handed out; a failed save fails the call.
        TRY_VOID(save_credentials(data_dir, secrets));
        return std::move(*key);
    }
    auto seed = base64_decode(*secrets.device_sk);
    if (!seed) return fail(damaged_key_error());
    auto key = signing_key_from_seed(*seed);
    wipe(*seed);
    if (!key) return fail(damaged_key_error());
    return std::move(*key);
}

// Hashes prefix and id as one text, so id "abc" gives the SHA-256 of "brisotane:abc" in hex.
std::string fingerprint_of(std::string_view machine_id) {
    std::string text(fingerprint_prefix);
    text += machine_id;
    return sha256_hex(text);
}

std::string machine_fingerprint() { return fingerprint_of(platform::machine_id()); }

std::string platform_from_os_release(std::string_view os_release) {
    std::string name, version, pretty;
    std::istringstream in{std::string(os_release)};
    for (std::string line; std::getline(in, line);) {
        // Splitting at the first '=' leaves any later one in the value. When a key is repeated,
        // the last line wins.
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        auto key = trim_ascii_space(std::string_view(line).substr(0, eq));
        auto value = unquote(trim_ascii_space(std::string_view(line).substr(eq + 1)));
        if (key == "NAME") name = value;
        else if (key == "VERSION_ID") version = value;
        else if (key == "PRETTY_NAME") pretty = value;
    }
    if (!valid_utf8(name) || !valid_utf8(version) || !valid_utf8(pretty)) return "Linux";
    // NAME="Ubuntu" with VERSION_ID="24.04" gives "Ubuntu 24.04"; PRETTY_NAME counts only when
    // NAME is missing or empty.
    if (!name.empty()) return version.empty() ? name : name + " " + version;
    if (!pretty.empty()) return pretty;
    return "Linux";
}

std::string platform_name() {
    for (const char* p : {"/etc/os-release", "/usr/lib/os-release"}) {
        // The first file that can be read decides, even if its text yields just "Linux".
        if (auto text = platform::read_file(p); text.ok()) return platform_from_os_release(*text);
    }
    return "Linux";
}

std::string device_name_from(const std::optional<std::string>& host_name) {
    if (!host_name || !valid_utf8(*host_name)) return "Linux PC";
    return *host_name;
}

std::string device_display_name() {
    auto name = platform::computer_name();
    // An empty name counts as unreadable here and becomes "Linux PC", while device_name_from would
    // return an empty string unchanged.
    return device_name_from(name.empty() ? std::optional<std::string>() : std::optional<std::string>(name));
}

}  // namespace brs::cloud
