/*
 * Checks how a drawing becomes readable text: DXF and IFC files are decoded by the code page their
 * header names, and DWG files are first turned into DXF by an external converter. The text tests
 * join a tiny header to raw bytes and compare the UTF-8 that comes back. The conversion tests put
 * shell scripts where the converter search looks, so they need no installed converter. Picked
 * links the two halves: a path must be added as opened before either accepts it, and a conversion
 * adds its own result so that it can be read next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "plans/dwg.hpp"
#include "plans/plan_text.hpp"

namespace fs = std::filesystem;
using namespace brs;

namespace {

// The process id keeps test programs running side by side apart. Within one process the same name
// gives the same folder, emptied first, so a second call wipes what the first one left.
fs::path fresh_dir(const std::string& name) {
    auto d = fs::temp_directory_path() / ("brs-plans-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The owner's execute bit is what lets the script be started as a program. Writing to the same
// path again replaces the script, which tests use to change a converter's behaviour midway.
void write_script(const fs::path& p, const std::string& body) {
    write(p, "#!/bin/sh\n" + body + "\n");
    fs::permissions(p, fs::perms::owner_all);
}

// DXF text is pairs of lines, a group code and then its value: 9 introduces the variable's name
// and 3 its value. The value goes in untouched, so stray spaces and malformed names reach the
// parser as they are.
std::string header_with(const std::string& value) {
    return "0\nSECTION\n2\nHEADER\n9\n$DWGCODEPAGE\n3\n" + value + "\n0\nENDSEC\n";
}

}  // namespace

struct CodePageCase {
    std::string header;
    unsigned expected;
};

class CodePage : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(CodePage, IsReadFromTheHeader) { EXPECT_EQ(dxf_code_page(GetParam().header), GetParam().expected); }

// Letter case, surrounding spaces and a plus sign are tolerated. A name without digits, a number
// too large for 32 bits, a missing marker and a marker without a value all fall back to 1252. The
// last row puts a valid marker behind 70000 spaces and still expects 1252, so the search must stay
// near the start of the file.
INSTANTIATE_TEST_SUITE_P(
    Headers, CodePage,
    ::testing::Values(CodePageCase{header_with("ansi_1256"), 1256}, CodePageCase{header_with("ANSI_1256"), 1256},
                      CodePageCase{header_with("  ANSI_+1251  "), 1251}, CodePageCase{header_with("DOS720"), 720},
                      CodePageCase{header_with("ANSI_"), 1252}, CodePageCase{header_with("ANSI_X"), 1252},
                      CodePageCase{header_with("ANSI_99999999999"), 1252}, CodePageCase{"0\nEOF\n", 1252},
                      CodePageCase{"9\n$DWGCODEPAGE\n3\n", 1252},
                      CodePageCase{std::string(70000, ' ') + "\n" + header_with("ANSI_1256"), 1252}));

struct PageCase {
    std::string value;  // as $DWGCODEPAGE names it
    std::string bytes;  // a word written in that code page
    std::string text;   // the same word in UTF-8
};

class NamedCodePage : public ::testing::TestWithParam<PageCase> {};

// Each page a drawing may name decodes a real word, DOS pages included.
TEST_P(NamedCodePage, DecodesAWord) {
    const auto& c = GetParam();
    EXPECT_EQ(decode_plan_text(header_with(c.value) + c.bytes), header_with(c.value) + c.text);
}

// One word per page in the page's own bytes (made with Python's codecs), and the word in UTF-8.
std::vector<PageCase> page_cases() {
    // This runs while the parameterized tests are being registered, before any test body, so a
    // missing or malformed data file throws there instead of failing one test.
    std::ifstream f(std::string(BRS_TEST_DATA) + "/code_pages.json");
    std::vector<PageCase> out;
    for (auto& c : nlohmann::json::parse(f)) {
        std::string hex = c["bytes"], bytes;
        // Two hex digits make one byte: "C7E1" gives 0xC7 and 0xE1. The bound i + 1 drops an
        // unpaired last digit.
        for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        out.push_back({c["page"], bytes, c["text"]});
    }
    return out;
}

// The page name becomes the end of the test's name, so each must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pages, NamedCodePage, ::testing::ValuesIn(page_cases()),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return info.param.value; });

TEST(PlanText, DecodesByCodePageAndKeepsUtf8) {
    // "الغرفة" in Windows-1256.
    std::string arabic1256 = "\xC7\xE1\xDB\xD1\xDD\xC9";
    EXPECT_EQ(decode_plan_text(header_with("ANSI_1256") + arabic1256), header_with("ANSI_1256") + "الغرفة");
    // The header still names 1256, but the bytes are already valid UTF-8 and must come back
    // unchanged; decoding them as 1256 would turn each two-byte letter into two characters.
    std::string utf8 = header_with("ANSI_1256") + "الغرفة";
    EXPECT_EQ(decode_plan_text(utf8), utf8);
    EXPECT_EQ(decode_plan_text("\xEF\xBB\xBFIFC"), "\xEF\xBB\xBFIFC");
    // DOS 720: 0xC7 is not alef there, so the text differs from the 1256 reading.
    EXPECT_NE(decode_plan_text(header_with("DOS720") + arabic1256), header_with("DOS720") + "الغرفة");
    // Unknown code page: every byte as ISO 8859-1.
    EXPECT_EQ(decode_plan_text(header_with("ANSI_4242") + "\xE9"), header_with("ANSI_4242") + "é");
    // No marker: 1252.
    EXPECT_EQ(decode_plan_text("caf\xE9"), "café");
}

TEST(PlanText, AFileLongerThanItsSizeSaidStopsAtTheLimit) {
    // A file under /proc reports no size and reads on: the limit holds while reading, as for a file
    // that grows after the check.
    auto d = fresh_dir("grows");
    // The link supplies an accepted .dxf name for a file that has no extension of its own.
    auto link = d / "grows.dxf";
    fs::create_symlink("/proc/self/status", link);
    Picked picked;
    picked.add_opened(link.string());
    auto r = read_plan_text(picked, link.string(), 64);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, "too_large");
    EXPECT_EQ(r.error().message, "الملف أكبر من ٣٠٠ ميغابايت.");
    // With room for 1 MiB the same file reads well, so a reported size of zero is no reason to
    // refuse it.
    EXPECT_TRUE(read_plan_text(picked, link.string(), 1 << 20).ok());
}

TEST(PlanText, ChecksPickedKindAndSize) {
    auto d = fresh_dir("text");
    Picked picked;
    write(d / "plan.DXF", header_with("ANSI_1256") + "\xC7");
    write(d / "plan.dwg", "x");
    // The file exists and its kind is accepted, yet it is refused until it is added as opened. The
    // same path succeeds below.
    EXPECT_EQ(read_plan_text(picked, (d / "plan.DXF").string()).error().code, "bad_path");
    picked.add_opened((d / "plan.DXF").string());
    picked.add_opened((d / "plan.dwg").string());
    EXPECT_EQ(*read_plan_text(picked, (d / "plan.DXF").string()), header_with("ANSI_1256") + "ا");
    auto wrong = read_plan_text(picked, (d / "plan.dwg").string());
    EXPECT_EQ(wrong.error().code, "bad_files");
    EXPECT_EQ(wrong.error().message, "هذا الأمر لملفات DXF وIFC فقط.");

    // The limit is inclusive: a file of exactly plan_file_limit bytes passes and one byte more
    // fails.
    for (auto [size, ok] : {std::pair{plan_file_limit, true}, std::pair{plan_file_limit + 1, false}}) {
        auto big = d / ("big" + std::to_string(size) + ".ifc");
        { std::ofstream(big) << ""; }
        fs::resize_file(big, size);  // sparse
        picked.add_opened(big.string());
        auto r = check_plan_file(picked, big.string(), {".ifc"}, "x");
        EXPECT_EQ(r.ok(), ok) << size;
        if (!ok) {
            EXPECT_EQ(r.error().code, "too_large");
        }
    }
    // A picked path with nothing behind it gives "file", which keeps a vanished file distinct from
    // one that was never picked.
    picked.add_opened((d / "gone.ifc").string());
    EXPECT_EQ(read_plan_text(picked, (d / "gone.ifc").string()).error().code, "file");
    fs::remove_all(d);
}

// Starts with a picked drawing and no converter at all; each test adds what it needs through oda
// or libredwg. The drawing's content is a dummy, since the scripts never parse it.
class Dwg : public ::testing::Test {
protected:
    void SetUp() override {
        root = fresh_dir("dwg");
        options.search = {{root / "pf1", root / "pf2"}, root / "app"};
        options.work = root / "work";
        // Short, so that the hanging script is given up on quickly; every other script has to
        // finish within it.
        options.timeout = std::chrono::milliseconds(400);
        input = root / "in" / "PLAN.DWG";
        write(input, "AC1032 fake dwg");
        picked.add_opened(input.string());
    }
    void TearDown() override { fs::remove_all(root); }

    void oda(const fs::path& pf, const std::string& folder, const std::string& body) {
        write_script(pf / "ODA" / folder / "ODAFileConverter", body);
    }
    void libredwg(const std::string& body) { write_script(root / "app" / "libredwg" / "dwg2dxf", body); }

    fs::path root, input;
    DwgOptions options;
    Picked picked;
};

TEST_F(Dwg, NewestOdaWinsAndOdaBeatsLibreDwg) {
    EXPECT_FALSE(dwg_converter_name(options.search).has_value());
    libredwg("exit 0");
    EXPECT_EQ(dwg_converter_name(options.search), "LibreDWG");
    oda(root / "pf1", "ODAFileConverter 24.8.0", "exit 0");
    oda(root / "pf1", "ODAFileConverter 25.4.0", "exit 0");
    EXPECT_EQ(dwg_converter_name(options.search), "ODAFileConverter 25.4.0");
    // Versions compare number by number, across both program folders: 25.10.0 beats 25.4.0
    // although it would sort lower as text.
    oda(root / "pf2", "ODAFileConverter 25.10.0", "exit 0");
    EXPECT_EQ(dwg_converter_name(options.search), "ODAFileConverter 25.10.0");
    oda(root / "pf2", "ODAFileConverter 25.10.0.1 beta", "exit 0");  // a longer key with the same prefix is newer
    EXPECT_EQ(dwg_converter_name(options.search), "ODAFileConverter 25.10.0.1 beta");
}

TEST_F(Dwg, LibreDwgConvertsAndTheResultReadsAsText) {
    // The stand-in writes a code-page DXF to the path after -o.
    libredwg("[ \"$1\" = -y ] && [ \"$2\" = -o ] || exit 3\nprintf '9\\n$DWGCODEPAGE\\n3\\nANSI_1256\\n\\307\\n' > \"$3\"");
    // The script exits with 3 unless it is called with -y -o and a path. Octal 307 is byte 0xC7,
    // alef in 1256, so the letter found below proves that the header of the converted file was
    // honoured.
    auto r = dwg_to_dxf(picked, input.string(), options);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_TRUE(fs::path(*r).filename().string().starts_with("out-"));
    // The conversion itself registers the result as opened; without that the read below would be
    // refused with bad_path.
    EXPECT_TRUE(picked.is_opened(*r));
    auto text = read_plan_text(picked, *r);
    ASSERT_TRUE(text.ok());
    EXPECT_NE(text->find("ا"), std::string::npos);
    // The input copy is gone; the folder is the user's alone.
    for (auto& e : fs::directory_iterator(options.work)) EXPECT_FALSE(e.path().filename().string().starts_with("in-"));
    struct stat st {};
    stat(options.work.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

struct FailCase {
    std::string script;
    std::string code;
    std::string message_start;
};

TEST_F(Dwg, ConverterFailuresLeaveNothingBehind) {
    // Success needs both a clean exit and a file with content. The first two rows exit with 0 but
    // leave no output or an empty one; others write output and then exit with 1 or die by a
    // signal. The sleeping row outlasts the 400 ms timeout and differs only in its message.
    const FailCase cases[] = {
        {"exit 0", "dwg_convert_failed", "تعذّر تحويل هذا الملف"},                  // writes nothing
        {": > \"$3\"; exit 0", "dwg_convert_failed", "تعذّر تحويل هذا الملف"},       // empty output
        {"echo x > \"$3\"; exit 1", "dwg_convert_failed", "تعذّر تحويل هذا الملف"}, // exit 1
        {"sleep 30 & sleep 30", "dwg_convert_failed", "استغرق التحويل وقتاً طويلاً"},  // hangs, with a child
        {"echo x > \"$3\"; kill -HUP $$", "dwg_convert_failed", "تعذّر تحويل هذا الملف"},   // killed by signal 1
        {"echo x > \"$3\"; kill -KILL $$", "dwg_convert_failed", "تعذّر تحويل هذا الملف"},  // killed outright
    };
    for (auto& c : cases) {
        libredwg(c.script);
        auto r = dwg_to_dxf(picked, input.string(), options);
        ASSERT_FALSE(r.ok()) << c.script;
        EXPECT_EQ(r.error().code, c.code);
        EXPECT_EQ(r.error().message.rfind(c.message_start, 0), 0u) << r.error().message;
        // Checked after every row, because even a failed run must remove its input copy and any
        // partial output.
        EXPECT_TRUE(fs::is_empty(options.work)) << c.script;
    }
}

TEST_F(Dwg, OdaArgumentsAndUpperCaseOutput) {
    oda(root / "pf1", "ODAFileConverter 25.4.0",
        "[ \"$3 $4 $5 $6 $7\" = 'ACAD2018 DXF 0 1 *.DWG' ] || exit 0\n"
        "[ -f \"$1/PLAN.DWG\" ] || exit 0\necho '0\nEOF' > \"$2/X.DXF\"");
    // The script checks its arguments and otherwise exits with 0 without writing, so a wrong
    // argument shows up here as a conversion without output. X.DXF shares neither its name nor its
    // extension's case with the usual result and must still be found.
    auto r = dwg_to_dxf(picked, input.string(), options);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(fs::path(*r).filename(), "X.DXF");
    EXPECT_FALSE(fs::exists(fs::path(*r).parent_path().parent_path() / "in"));

    oda(root / "pf1", "ODAFileConverter 25.4.0", "exit 0");
    auto none = dwg_to_dxf(picked, input.string(), options);
    EXPECT_EQ(none.error().message.rfind("لم تُخرج أداة التحويل", 0), 0u);
}

// The stand-in, like the real converter on Linux, matches its "*.DWG" filter case by case.
TEST_F(Dwg, OdaSeesALowerCaseDrawingThroughItsFilter) {
    auto lower = root / "in" / "plan.dwg";
    write(lower, "AC1032 fake dwg");
    picked.add_opened(lower.string());
    // The unquoted $7 expands as a pattern inside the input folder, so plan.dwg is seen only if
    // its copy there ends in .DWG. Stripping that ending and adding .dxf gives plan.dxf, which
    // shows that the stem kept its case.
    oda(root / "pf1", "ODAFileConverter 25.4.0",
        "for f in \"$1\"/$7; do [ -f \"$f\" ] && echo '0\nEOF' > \"$2/$(basename \"$f\" .DWG).dxf\"; done; exit 0");
    auto r = dwg_to_dxf(picked, lower.string(), options);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(fs::path(*r).filename(), "plan.dxf");
    // Killed by a signal after writing nothing: a failed conversion, not a failed wait.
    oda(root / "pf1", "ODAFileConverter 25.4.0", "kill -HUP $$");
    auto killed = dwg_to_dxf(picked, lower.string(), options);
    ASSERT_FALSE(killed.ok());
    EXPECT_EQ(killed.error().code, "dwg_convert_failed");
    EXPECT_EQ(killed.error().message.rfind("لم تُخرج أداة التحويل", 0), 0u) << killed.error().message;
}

TEST_F(Dwg, RefusesWhatIsNotAPickedDwg) {
    auto dxf = root / "in" / "plan.dxf";
    write(dxf, "0\nEOF\n");
    picked.add_opened(dxf.string());
    // No converter is installed in this test, yet the first two calls report the file's kind and
    // the unpicked path, so those checks come before the converter search. Only the valid drawing
    // gets as far as dwg_converter_missing.
    EXPECT_EQ(dwg_to_dxf(picked, dxf.string(), options).error().code, "bad_files");
    EXPECT_EQ(dwg_to_dxf(picked, (root / "other.dwg").string(), options).error().code, "bad_path");
    EXPECT_EQ(dwg_to_dxf(picked, input.string(), options).error().code, "dwg_converter_missing");
}

TEST_F(Dwg, SweepRemovesOldEntriesWithoutFollowingLinks) {
    libredwg("echo x > \"$3\"");
    fs::create_directories(options.work);
    auto outside = root / "outside";
    write(outside / "keep.txt", "keep");
    write(options.work / "old" / "f", "x");
    // Set after the file inside is written, since creating an entry would bring the folder's
    // modification time back to now.
    fs::last_write_time(options.work / "old", fs::file_time_type::clock::now() - std::chrono::hours(25));
    fs::create_directory_symlink(outside, options.work / "link");
    // The sweep has no call of its own here; it happens as part of a conversion.
    ASSERT_TRUE(dwg_to_dxf(picked, input.string(), options).ok());
    EXPECT_FALSE(fs::exists(options.work / "old"));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

// Test builds name a stand-in converter through the environment: only an absolute path to an executable
// file counts; a relative path, a command line or a file that cannot run leave the default search.
TEST_F(Dwg, TestBuildsTakeOnlyAnExecutableByAbsolutePath) {
    auto exe = root / "standin" / "convert";
    write_script(exe, "exit 0");
    auto plain = root / "standin" / "plain";
    write(plain, "#!/bin/sh\nexit 0\n");
    // The value is taken whole as a path and never split like a command line, so an added argument
    // names a file that does not exist. The folder is refused although its own execute bit is set,
    // and an empty value counts as none.
    const std::pair<std::string, bool> cases[] = {
        {exe.string(), true},
        {"standin/convert", false},
        {exe.string() + " --evil", false},
        {"sh -c 'touch /tmp/x'", false},
        {plain.string(), false},
        {(root / "standin").string(), false},
        {"", false},
    };
    for (auto& [value, named] : cases) {
        ::setenv("BRS_TEST_DWG_CONVERTER", value.c_str(), 1);
        auto s = test_dwg_search();
        EXPECT_EQ(s.named.has_value(), named) << value;
        if (named) {
            EXPECT_EQ(*s.named, exe);
            // A named converter is reported as LibreDWG whatever its file is called; here the file
            // is named convert.
            EXPECT_EQ(dwg_converter_name(s), "LibreDWG");
        }
    }
    ::unsetenv("BRS_TEST_DWG_CONVERTER");
    // The environment belongs to the whole process, so the variable is cleared before this check
    // and does not reach tests that run later.
    EXPECT_FALSE(test_dwg_search().named.has_value());
}
