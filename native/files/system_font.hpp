#pragma once
// An Arabic-capable TrueType font file for the page's PDF writers.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/result.hpp"

namespace brs::files {

// The folder searched for "arial.ttf", "tahoma.ttf" and "segoeui.ttf", in that order: the setting
// BRS_FONTS_DIR, else the folder where the Microsoft core fonts are installed on Debian.
std::filesystem::path fonts_folder();

// A TrueType file (not a collection) that fontconfig knows with Arabic and Latin glyphs, best match first.
std::optional<std::filesystem::path> fontconfig_arabic_font();

using FontFallback = std::function<std::optional<std::filesystem::path>()>;
// The bytes of the first candidate in `folder` that reads whole, else of the fallback's font.
Result<std::string> system_font(const std::filesystem::path& folder, const FontFallback& fallback);

}  // namespace brs::files
