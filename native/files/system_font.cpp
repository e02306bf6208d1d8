/*
 * Returns the bytes of a system font, trying known file names in a folder and then a path supplied
 * by a fallback. fontconfig_arabic_font does such a look-up by asking fontconfig for a ranked list
 * and taking the first entry that usable accepts. Failed reads just move on to the next candidate;
 * the caller sees one error when none is left.
 */
#include "files/system_font.hpp"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>

#include "files/file_bytes.hpp"
#include "files/file_names.hpp"

namespace brs::files {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t max_font_bytes = 100ull * 1024 * 1024;

// Missing, unreadable and oversized fonts all come back as nullopt, so the reason is dropped here.
std::optional<std::string> read_font(const fs::path& path) {
    auto bytes = read_limited(path, max_font_bytes, "");
    if (!bytes) return std::nullopt;
    return bytes.release_value();
}

// These deleters tie fontconfig's destroy calls to unique_ptr, so the early returns in the look-up
// release whatever was already made.
struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetFree {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ConfigFree {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct LangSetFree {
    void operator()(FcLangSet* l) const { FcLangSetDestroy(l); }
};

// The strings and the character set still belong to the pattern and must not be freed here.
bool usable(FcPattern* font) {
    FcChar8* file = nullptr;
    FcChar8* format = nullptr;
    FcCharSet* chars = nullptr;
    // Stays 0 when the pattern carries no index, which counts as the first face.
    int index = 0;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) return false;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) return false;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    std::string_view fmt(reinterpret_cast<const char*>(format));
    std::string name = ascii_lower(reinterpret_cast<const char*>(file));
    // Alef, lam, heh and Latin A, a: enough of both scripts to set a mixed line.
    for (FcChar32 c : {0x0627u, 0x0644u, 0x0647u, 0x0041u, 0x0061u})
        if (!FcCharSetHasChar(chars, c)) return false;
    // The caller gets a path without an index, so a font that needs one is refused; the name test
    // also leaves out ".ttc" collections.
    return fmt == "TrueType" && index == 0 && name.ends_with(".ttf");
}

}  // namespace

fs::path fonts_folder() {
    // A variable that is set but empty counts as unset.
    if (const char* dir = std::getenv("BRS_FONTS_DIR"); dir && *dir) return dir;
    return "/usr/share/fonts/truetype/msttcorefonts";
}

std::optional<fs::path> fontconfig_arabic_font() {
    // A configuration of its own, released after the look-up: the process-wide one is never freed.
    std::unique_ptr<FcConfig, ConfigFree> config(FcInitLoadConfigAndFonts());
    std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
    std::unique_ptr<FcLangSet, LangSetFree> langs(FcLangSetCreate());
    if (!config || !pattern || !langs) return std::nullopt;
    // The language, format and scalable flag only rank the candidates. The sorted list can still
    // hold fonts that lack them, which is why each one goes through usable.
    FcLangSetAdd(langs.get(), reinterpret_cast<const FcChar8*>("ar"));
    FcPatternAddLangSet(pattern.get(), FC_LANG, langs.get());
    FcPatternAddString(pattern.get(), FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Both substitutions must come before the sort, which relies on the configuration's rules and
    // the defaults they fill in.
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result;
    // FcFalse turns trimming off, so fonts that add no new characters stay in the list and remain
    // available when a better match is not usable.
    std::unique_ptr<FcFontSet, FontSetFree> fonts(FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
    if (!fonts) return std::nullopt;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        if (!usable(font)) continue;
        FcChar8* file = nullptr;
        FcPatternGetString(font, FC_FILE, 0, &file);
        // The path copies the string before the font set and the configuration that hold it are
        // released on return.
        return fs::path(reinterpret_cast<const char*>(file));
    }
    return std::nullopt;
}

Result<std::string> system_font(const fs::path& folder, const FontFallback& fallback) {
    // The order is the preference: the first file that can be read wins.
    for (const char* name : {"arial.ttf", "tahoma.ttf", "segoeui.ttf"}) {
        if (auto bytes = read_font(folder / name)) return std::move(*bytes);
    }
    // An empty fallback is allowed and leaves only the folder's names.
    if (fallback) {
        if (auto path = fallback()) {
            if (auto bytes = read_font(*path)) return std::move(*bytes);
        }
    }
    return fail(command_error_new("file", "لا يوجد خط عربي في النظام."));
}

}  // namespace brs::files
