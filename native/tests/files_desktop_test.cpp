/*
 * Exercises the desktop side of opening files: handing over a pending path once, choosing a system
 * font, and refusing the direct data import. The font tests run in a folder that FontTest creates
 * before each test and deletes after it, and they pass a counting fallback so a test can tell
 * whether system_font consulted it. Errors are compared by code and by exact Arabic message, so
 * changing either one breaks these tests. The fontconfig test reads the machine's real fonts and
 * depends on what is installed there.
 */
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include "files/direct_data.hpp"
#include "files/open_file.hpp"
#include "files/system_font.hpp"
#include "files_test_util.hpp"

using namespace brs;
using namespace brs::files;
using namespace brs::files::testing;

namespace {

TEST(TakeOpenFile, AnswersThePathOnceThenNull) {
    PendingOpen pending;
    EXPECT_TRUE(take_open_file(pending).is_null());
    pending.path = "/home/u/مشروع.brs";
    EXPECT_EQ(take_open_file(pending), json("/home/u/مشروع.brs"));
    EXPECT_TRUE(take_open_file(pending).is_null());
    pending.path = "/home/u/second.brs";
    EXPECT_EQ(take_open_file(pending), json("/home/u/second.brs"));
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override { fonts = fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override { fs::remove_all(fonts); }
    fs::path fonts;
    int fallback_calls = 0;
    // The returned callable captures this to raise fallback_calls, so it must not outlive the
    // fixture.
    FontFallback fallback_to(std::optional<fs::path> p) {
        return [this, p] {
            ++fallback_calls;
            return p;
        };
    }
};

TEST_F(FontTest, CandidatesInOrderThenTheFallback) {
    write(fonts / "fallback.ttf", "fallback");
    write(fonts / "segoeui.ttf", "segoe");
    EXPECT_EQ(*system_font(fonts, fallback_to(fonts / "fallback.ttf")), "segoe");
    write(fonts / "tahoma.ttf", "tahoma");
    EXPECT_EQ(*system_font(fonts, fallback_to(fonts / "fallback.ttf")), "tahoma");
    fs::create_directory(fonts / "arial.ttf");  // cannot be read whole: the next one is tried
    EXPECT_EQ(*system_font(fonts, fallback_to(fonts / "fallback.ttf")), "tahoma");
    fs::remove(fonts / "arial.ttf");
    write(fonts / "arial.ttf", "arial");
    EXPECT_EQ(*system_font(fonts, fallback_to(fonts / "fallback.ttf")), "arial");
    // All four lookups above found a candidate in the folder, so the fallback was not asked even
    // once.
    EXPECT_EQ(fallback_calls, 0);

    fs::path empty = fonts / "none";
    fs::create_directory(empty);
    EXPECT_EQ(*system_font(empty, fallback_to(fonts / "fallback.ttf")), "fallback");
    auto none = system_font(empty, fallback_to(std::nullopt));
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().code, "file");
    EXPECT_EQ(none.error().message, "لا يوجد خط عربي في النظام.");
    // A fallback that names a file which does not exist ends in an error too, not in an empty
    // font.
    EXPECT_FALSE(system_font(empty, fallback_to(fonts / "gone.ttf")).ok());
}

TEST(SystemFont, TheFontsFolderIsASetting) {
    // The variable belongs to the whole process, so it is removed again before the default is
    // checked.
    setenv("BRS_FONTS_DIR", "/opt/fonts", 1);
    EXPECT_EQ(fonts_folder(), "/opt/fonts");
    unsetenv("BRS_FONTS_DIR");
    EXPECT_EQ(fonts_folder(), "/usr/share/fonts/truetype/msttcorefonts");
}

// The machine's fonts, through fontconfig: a single TrueType face with both scripts.
TEST(SystemFont, FontconfigFindsAnArabicAndLatinTrueTypeFont) {
    auto path = fontconfig_arabic_font();
    ASSERT_TRUE(path) << "a font with Arabic glyphs is installed by the setup (fonts-dejavu-core)";
    EXPECT_EQ(path->extension(), ".ttf");
    FcBlanks* blanks = nullptr;
    int count = 0;
    FcPattern* face = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path->c_str()), 0, blanks, &count);
    ASSERT_NE(face, nullptr);
    FcCharSet* chars = nullptr;
    // The character set still belongs to the pattern: it is read before FcPatternDestroy and not
    // freed on its own.
    ASSERT_EQ(FcPatternGetCharSet(face, FC_CHARSET, 0, &chars), FcResultMatch);
    EXPECT_TRUE(FcCharSetHasChar(chars, 0x0628));  // beh
    EXPECT_TRUE(FcCharSetHasChar(chars, 'Z'));
    FcPatternDestroy(face);
    std::string bytes = slurp(*path);
    ASSERT_GE(bytes.size(), 4u);
    // The explicit length is needed because the literal begins with a null byte, where a plain
    // conversion would stop.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x01\x00\x00", 4));  // a TrueType outline font
}

TEST(DirectData, IsNotOfferedInThisEdition) {
    EXPECT_EQ(direct_data_info(), json({{"available", false}}));
    for (bool take : {true, false}) {
        auto r = direct_data_import(take);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, "store_only");
        EXPECT_EQ(r.error().message, "هذه الخطوة لنسخة المتجر فقط.");
    }
}

}  // namespace
