/*
 * Table tests for the rules on file names: decoding a name sent in a header, accepting a name for
 * a file beside another, sanitising the name of a dropped file, and looking up types and size
 * limits by extension. Each table row pairs an input with its exact result, so a new case needs
 * only a new row. Names containing a null byte are built with an explicit length, because a plain
 * literal would end there. The lengths of the extension lists are checked too, so adding a type
 * means changing its count here.
 */
#include <gtest/gtest.h>

#include "files/file_names.hpp"

using namespace brs::files;

namespace {

struct HeaderCase {
    const char* sent;  // nullptr: header missing
    // nullopt means the value is refused; a header that is present but empty is valid and decodes
    // to an empty string.
    std::optional<std::string> decoded;
};

class HeaderDecoding : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderDecoding, DecodesAsAFormField) {
    const HeaderCase& c = GetParam();
    // A std::string cannot be built from a null pointer, so a missing header gets a stand-by text
    // that is not passed on.
    std::string sent = c.sent ? c.sent : "";
    EXPECT_EQ(decode_header_value(c.sent ? &sent : nullptr), c.decoded) << (c.sent ? c.sent : "(missing)");
}

// A plus sign becomes a space, as in form data, so a real plus has to arrive as %2B. Tabs are
// accepted, while a line break or a broken escape makes the whole value fail.
INSTANTIATE_TEST_SUITE_P(
    Table, HeaderDecoding,
    ::testing::Values(
        HeaderCase{"%2Fhome%2Fu%2F%D9%85%D8%B4%D8%B1%D9%88%D8%B9.xlsx", "/home/u/مشروع.xlsx"},
        HeaderCase{"/home/u/مشروع.xlsx", std::nullopt},  // raw Arabic: fetch never sends it, and it is refused
        HeaderCase{"a%2Bb.csv", "a+b.csv"},
        HeaderCase{"a+b.csv", "a b.csv"},
        HeaderCase{"tab\there.pdf", "tab\there.pdf"},
        HeaderCase{"", ""},
        HeaderCase{nullptr, std::nullopt},
        HeaderCase{"bad%zz.pdf", std::nullopt},
        HeaderCase{"cut%4", std::nullopt},
        HeaderCase{"%FF.pdf", std::nullopt},  // not UTF-8 once decoded
        HeaderCase{"line\nbreak.pdf", std::nullopt},
        HeaderCase{"nul%00.pdf", std::string("nul\0.pdf", 8)}));

struct NameCase {
    std::string name;
    bool allowed;
};

class BesideNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(BesideNames, FollowTheNameRules) { EXPECT_EQ(allowed_beside_name(GetParam().name), GetParam().allowed) << GetParam().name; }

// The limit counts bytes, not characters: 196 letters and the four of .csv make 200 and pass, one
// more fails. Arabic letters take two bytes each in UTF-8, so such names reach it sooner.
INSTANTIATE_TEST_SUITE_P(
    Table, BesideNames,
    ::testing::Values(NameCase{"out.csv", true}, NameCase{"out.CSV", true}, NameCase{"كميات البنود.csv", true},
                      NameCase{std::string(196, 'a') + ".csv", true},   // 200 bytes
                      NameCase{std::string(197, 'a') + ".csv", false},  // 201 bytes
                      NameCase{"out.xlsx", false}, NameCase{".csv", false}, NameCase{".hidden.csv", false},
                      NameCase{"", false}, NameCase{"../out.csv", false}, NameCase{"a\\b.csv", false},
                      NameCase{"c:out.csv", false}, NameCase{"a*.csv", false}, NameCase{"a?.csv", false},
                      NameCase{"a<b>.csv", false}, NameCase{"a|b.csv", false}, NameCase{"a\"b.csv", false},
                      NameCase{std::string("a\0.csv", 6), false}, NameCase{"a\x01.csv", false},
                      NameCase{"a\x7f.csv", false}, NameCase{"out.csv.bak", false}));

struct SanitizeCase {
    std::string name;
    std::string kept;
};

class DroppedNames : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(DroppedNames, AreSanitised) { EXPECT_EQ(sanitize_dropped_name(GetParam().name), GetParam().kept); }

// The part after the last slash or backslash is kept, forbidden and control characters each become
// one underscore, and dots at either end are removed.
INSTANTIATE_TEST_SUITE_P(
    Table, DroppedNames,
    ::testing::Values(SanitizeCase{"a<b>.pdf", "a_b_.pdf"}, SanitizeCase{"...pdf", "pdf"},
                      SanitizeCase{"x.PDF", "x.PDF"}, SanitizeCase{"C:\\plans\\sheet 1.dwg", "sheet 1.dwg"},
                      SanitizeCase{"../../etc/x.pdf", "x.pdf"}, SanitizeCase{"..", ""},
                      SanitizeCase{"a:b|c?d*e\"f.pdf", "a_b_c_d_e_f.pdf"},
                      SanitizeCase{std::string("a\0b\tc\x7f.pdf", 10), "a_b_c_.pdf"},
                      SanitizeCase{"مخطط الدور الأول.pdf.", "مخطط الدور الأول.pdf"}));

TEST(FileTypes, ExtensionsAreComparedOnTheLowerCasedName) {
    EXPECT_TRUE(has_extension("/p/PLAN.PDF", readable_extensions));
    EXPECT_TRUE(has_extension("b.Brs", readable_extensions));
    EXPECT_FALSE(has_extension("plan.pdf.bak", readable_extensions));
    EXPECT_FALSE(has_extension("pdf", readable_extensions));
    EXPECT_FALSE(has_extension("plan.exe", readable_extensions));
    EXPECT_FALSE(has_extension("x.brs", scan_extensions));
    EXPECT_TRUE(has_extension("x.rvt", open_filter_extensions));
    EXPECT_EQ(open_filter_extensions.size(), 14u);
    EXPECT_EQ(scan_extensions.size(), 12u);
    EXPECT_EQ(readable_extensions.size(), 13u);
    EXPECT_EQ(save_extensions.size(), 8u);
}

TEST(FileTypes, DrawingsMayBeFourTimesLarger) {
    // 400 * 1,048,576 = 419,430,400 bytes, four times the 104,857,600 that a pdf may have.
    EXPECT_EQ(size_limit_for("a.DXF").bytes, 419'430'400u);
    EXPECT_EQ(size_limit_for("a.ifc").bytes, 419'430'400u);
    EXPECT_EQ(size_limit_for("a.dwg").message, "الملف أكبر من ٤٠٠ ميغابايت.");
    EXPECT_EQ(size_limit_for("a.pdf").bytes, 104'857'600u);
    EXPECT_EQ(size_limit_for("a.xlsx").message, "الملف أكبر من ١٠٠ ميغابايت.");
}

}  // namespace
