#pragma once
// The values by which the service knows this installation: the device signing key, the install id,
// the machine fingerprint, the platform and the device name.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/result.hpp"
#include "cloud/cloud_state.hpp"

typedef struct evp_pkey_st EVP_PKEY;

namespace brs::cloud {

// An Ed25519 key held by OpenSSL, which wipes its copy of the seed when the key is freed.
class SigningKey {
public:
    explicit SigningKey(EVP_PKEY* key) : m_key(key) {}
    SigningKey(SigningKey&&) noexcept = default;
    SigningKey& operator=(SigningKey&&) noexcept = default;

    // The 64-byte signature (RFC 8032, not pre-hashed).
    std::string sign(std::string_view message) const;
    std::string public_key() const;  // 32 raw bytes

private:
    struct Free {
        void operator()(EVP_PKEY* k) const;
    };
    std::unique_ptr<EVP_PKEY, Free> m_key;
};

// The key from a 32-byte seed; nullopt when OpenSSL refuses it.
std::optional<SigningKey> signing_key_from_seed(std::string_view seed);

// Reads "install-id" or makes and writes a new one; never fails.
std::string load_install_id(const std::filesystem::path& data_dir);
bool valid_install_id(std::string_view trimmed);

// The device key from the record; a missing key is created and saved at once.
// A damaged key is never replaced: every signed request fails until the user deals with it.
Result<SigningKey> device_signing_key(const std::filesystem::path& data_dir, Secrets& secrets);
CommandError damaged_key_error();

std::string machine_fingerprint();
std::string fingerprint_of(std::string_view machine_id);
// The operating system's name and version, from the text of /etc/os-release.
std::string platform_name();
std::string platform_from_os_release(std::string_view os_release);
// The host name as set (an empty one is kept); "Linux PC" when it cannot be read or is not UTF-8.
std::string device_display_name();
std::string device_name_from(const std::optional<std::string>& host_name);

}  // namespace brs::cloud
