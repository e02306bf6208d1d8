#pragma once
// Protecting bytes for the current user: what only this user on this machine can read back.
// A per-user 32-byte key in a 0600 file under the user's configuration folder; AES-256-GCM with the
// entropy bound as additional data, behind a versioned header.
#include <filesystem>
#include <string>
#include <string_view>

#include "app/result.hpp"

namespace brs::platform {

// The fixed 24-byte entropy both "key.dpapi" and "auth.dpapi" are protected with.
std::string_view fixed_entropy();

Result<std::string, std::string> protect(std::string_view plain, std::string_view entropy);
Result<std::string, std::string> unprotect(std::string_view blob, std::string_view entropy);

// Where the user key lives; tests point it elsewhere.
void set_user_key_path(const std::filesystem::path& path);
std::filesystem::path user_key_path();

}  // namespace brs::platform
