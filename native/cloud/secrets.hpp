#pragma once
// The credentials record and its protected file "auth.dpapi" in the base data folder.
#include <filesystem>
#include <optional>
#include <string>

#include "app/result.hpp"
#include "cloud/cloud_state.hpp"

namespace brs {

// Compact JSON, the six members in their fixed order, an absent member written as null.
std::string secrets_to_json(const Secrets& s);
// nullopt unless the text is an object whose six members (each may be missing or null) have their types.
std::optional<Secrets> secrets_from_json(std::string_view text);

// The record stored in "auth.dpapi"; any failure (missing, unreadable, protected for someone else,
// malformed) gives the empty record, silently. The file is left as it is; the next save moves it aside
// to "auth.dpapi.unreadable-N" rather than overwrite it.
Secrets load_credentials(const std::filesystem::path& data_dir);

// Protects the record for the current user and replaces "auth.dpapi" through "auth.tmp".
// Failures: internal "تعذّرت حماية مفتاح التشفير", or internal "تعذّر حفظ بيانات الدخول: " with the system text.
Result<void> save_credentials(const std::filesystem::path& data_dir, const Secrets& s);

}  // namespace brs
