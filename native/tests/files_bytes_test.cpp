/*
 * Exercises reading, saving and revealing files against real ones, in a directory that each test
 * gets fresh and removes. The shared state is the fixture's `Picked`: a path has to be entered
 * there as opened before it can be read, and as a save target before it can be written or
 * revealed, and neither entry stands for the other. Saving takes the path from an encoded header
 * and the bytes separately, while reading takes the plain path. Codes and messages are compared
 * because the order of the checks decides which refusal the page gets.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <random>
#include <thread>

#include "app/text.hpp"
#include "files/file_bytes.hpp"
#include "files_test_util.hpp"

using namespace brs;
using namespace brs::files;
using namespace brs::files::testing;

namespace {

class BytesTest : public ::testing::Test {
protected:
    // Named after the running test, so no two tests of this fixture share files.
    void SetUp() override { dir = fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override { fs::remove_all(dir); }

    // Creates the file empty, or at the given size, and enters it as opened. An existing file is
    // truncated, so a test that needs contents writes them after this call, not before.
    std::string opened(const std::string& name, uint64_t size = 0) {
        std::string p = (dir / name).string();
        int fd = ::open(p.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (size) EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);  // sparse: no disk used
        ::close(fd);
        picked.add_opened(p);
        return p;
    }
    // Enters the path only and creates nothing. The link tests depend on this: what stands under
    // the name at the moment of this call can differ from what stands there at the save.
    std::string save_target(const std::string& name) {
        std::string p = (dir / name).string();
        picked.add_save(p);
        return p;
    }
    // The fixed seed gives the same bytes on every run, so a failure can be repeated; each char
    // keeps the low 8 bits of one random number.
    static std::string random_bytes(size_t n) {
        std::mt19937_64 rng(42);
        std::string s(n, '\0');
        for (auto& c : s) c = static_cast<char>(rng());
        return s;
    }

    fs::path dir;
    Picked picked;
};

// An unpicked path with an unsupported type must answer bad_path, not bad_files; the type is only
// judged once the path is known to be picked.
TEST_F(BytesTest, GuardsComeBeforeTheType) {
    std::string exe = opened("plan.exe");
    std::string pdf = (dir / "plan.pdf").string();
    write(pdf, "%PDF");
    auto unpicked = read_file_bytes(picked, pdf);
    EXPECT_EQ(unpicked.error().code, "bad_path");
    EXPECT_EQ(unpicked.error().message, "هذا الملف لم يُختر من نافذة البرنامج.");
    // This file doesn't exist, yet the answer is the same as for one that does, so a refusal tells
    // nothing about the disk.
    EXPECT_EQ(read_file_bytes(picked, (dir / "x.exe").string()).error().code, "bad_path");
    EXPECT_EQ(read_file_bytes(picked, exe).error().code, "bad_files");
    EXPECT_EQ(read_file_bytes(picked, exe).error().message, "نوع ملف غير مدعوم.");
    // A save target is not readable: only the opened paths are.
    std::string target = save_target("out.pdf");
    write(target, "x");
    EXPECT_EQ(read_file_bytes(picked, target).error().code, "bad_path");

    // The extension is matched whatever its case. The write comes after `opened`, which leaves the
    // file empty.
    std::string upper = opened("PLAN.PDF");
    write(upper, "%PDF-1.7");
    EXPECT_EQ(*read_file_bytes(picked, upper), "%PDF-1.7");
}

struct SizeCase {
    const char* name;
    uint64_t size;
    const char* failure;  // nullptr: reads
};

class ReadLimits : public BytesTest, public ::testing::WithParamInterface<SizeCase> {};

// The files are sparse, so a case of 400 MiB costs no disk space, and a refused one is turned away
// by its size before its contents matter.
TEST_P(ReadLimits, AreTestedBeforeReading) {
    const SizeCase& c = GetParam();
    auto got = read_file_bytes(picked, opened(c.name, c.size));
    if (!c.failure) {
        ASSERT_TRUE(got.ok()) << got.error().message;
        EXPECT_EQ(got->size(), c.size);
        return;
    }
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().code, "too_large");
    EXPECT_EQ(got.error().message, c.failure);
}

// The limit depends on the type. 104,857,600 is 100 x 1,048,576 and still reads, one byte more
// does not; 419,430,400 is 400 x 1,048,576 and behaves alike for drawings. The two files of 150
// MiB lie between the limits: the xlsx is refused, the DXF reads, in capitals too. An empty file
// is no failure.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadLimits,
    ::testing::Values(SizeCase{"exact.pdf", 104'857'600, nullptr},
                      SizeCase{"over.pdf", 104'857'601, "الملف أكبر من ١٠٠ ميغابايت."},
                      SizeCase{"big.xlsx", 150ull << 20, "الملف أكبر من ١٠٠ ميغابايت."},
                      SizeCase{"big.DXF", 150ull << 20, nullptr},
                      SizeCase{"exact.ifc", 419'430'400, nullptr},
                      SizeCase{"over.dwg", 419'430'401, "الملف أكبر من ٤٠٠ ميغابايت."},
                      SizeCase{"empty.csv", 0, nullptr}));

// The size on record is only a hint: a file that holds more than it says (or grows while it is read)
// still stops at the limit. Files under /proc say 0 bytes and hold more.
TEST_F(BytesTest, TheLimitHoldsWhileReadingNotOnlyInTheMetadata) {
    // The premise of the test: if the recorded size were not 0, the refusal below could come from
    // the metadata check instead of the reading loop.
    ASSERT_EQ(fs::file_size("/proc/self/maps"), 0u);
    auto got = read_limited("/proc/self/maps", 64, "too big");
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().code, "too_large");
    EXPECT_EQ(got.error().message, "too big");
    // 1 << 24 is 16 MiB, far more than the map holds, so the same file now reads to its end, past
    // the 0 bytes it reports.
    auto whole = read_limited("/proc/self/maps", 1 << 24, "too big");
    ASSERT_TRUE(whole.ok());
    EXPECT_GT(whole->size(), 64u);

    fs::path p = dir / "plain.bin";
    write(p, std::string(5000, 'a'));
    // The limit is inclusive: 5000 bytes fail at 4999 and read at 5000.
    EXPECT_EQ(read_limited(p, 4999, "too big").error().code, "too_large");
    EXPECT_EQ(*read_limited(p, 5000, "too big"), std::string(5000, 'a'));
}

TEST_F(BytesTest, OnlyRegularFilesAreRead) {
    // Has a supported extension and is entered as opened, so both earlier guards let it pass and
    // only the check of the file's kind can refuse it.
    std::string fifo = (dir / "x.pdf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    picked.add_opened(fifo);
    // Would block forever on a plain open: no writer ever comes.
    auto got = read_file_bytes(picked, fifo);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().code, "file");
    EXPECT_TRUE(got.error().message.starts_with("تعذّر قراءة الملف: ")) << got.error().message;

    // A directory named like a PDF gets through the same two guards and ends in the same code.
    fs::create_directory(dir / "folder.pdf");
    picked.add_opened((dir / "folder.pdf").string());
    EXPECT_EQ(read_file_bytes(picked, (dir / "folder.pdf").string()).error().code, "file");
    // Picked while it existed, then deleted: the entry in `picked` remains, so the answer is a
    // file error with the system's text, not bad_path.
    std::string gone = opened("gone.pdf");
    fs::remove(gone);
    auto missing = read_file_bytes(picked, gone);
    EXPECT_EQ(missing.error().code, "file");
    EXPECT_EQ(missing.error().message, "تعذّر قراءة الملف: No such file or directory");
}

// Three MiB of random bytes include zeros and line breaks, which any handling as text would
// damage. The name has Arabic letters and a space, so it can only travel in the header encoded.
TEST_F(BytesTest, SaveThenReadIsByteExact) {
    std::string bytes = random_bytes(3 << 20);
    std::string path = save_target("تقرير الكميات.xlsx");
    std::string header = uri_encode_component(path);
    ASSERT_TRUE(save_file(picked, &header, bytes).ok());
    // Saving doesn't make a path readable; it has to be entered as opened as well.
    picked.add_opened(path);
    auto back = read_file_bytes(picked, path);
    ASSERT_TRUE(back.ok());
    EXPECT_TRUE(*back == bytes);

    // A second save replaces the file; an empty raw body writes an empty file.
    ASSERT_TRUE(save_file(picked, &header, std::string("second")).ok());
    EXPECT_EQ(slurp(path), "second");
    ASSERT_TRUE(save_file(picked, &header, std::string()).ok());
    EXPECT_EQ(fs::file_size(path), 0u);
    // Nothing is left beside it.
    int entries = 0;
    // The one entry is the saved file itself; a second would be a leftover temporary.
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1);
}

// Each row gets past the checks of the rows before it and fails at the next one: header, encoding,
// picked path, type, body.
TEST_F(BytesTest, SaveFailuresInTheirOrder) {
    std::string target = save_target("report.xlsx");
    std::string txt = save_target("report.txt");
    std::string raw_arabic = (dir / "تقرير.xlsx").string();
    picked.add_save(raw_arabic);
    std::string enc_target = uri_encode_component(target), enc_txt = uri_encode_component(txt);
    // Exists and has a type that may be saved, so its refusal can only come from being opened and
    // not a save target.
    std::string opened_only = uri_encode_component(opened("plan.xlsx"));

    // A null header stands for a request without one. A missing body is also not the same as an
    // empty one: the first is refused, the second saves an empty file.
    struct Case {
        const std::string* header;
        std::optional<std::string> body;
        const char* code;
        const char* message;
    } cases[] = {
        {nullptr, "x", "bad_request", "مسار الحفظ غير موجود"},
        {&raw_arabic, "x", "bad_request", "مسار الحفظ غير موجود"},
        {&opened_only, "x", "bad_path", "هذا الملف لم يُختر من نافذة البرنامج."},
        {&enc_txt, "x", "bad_files", "نوع ملف غير مسموح للحفظ."},
        {&enc_target, std::nullopt, "bad_request", "لا توجد بيانات للحفظ"},
    };
    for (const Case& c : cases) {
        auto r = save_file(picked, c.header, c.body);
        ASSERT_FALSE(r.ok()) << c.message;
        EXPECT_EQ(r.error().code, c.code);
        EXPECT_EQ(r.error().message, c.message);
    }
    // No refusal may leave a file behind, not even an empty one.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(txt));
    // The path refused above as raw Arabic is accepted once encoded, which shows that the encoding
    // alone was at fault there.
    std::string encoded_arabic = uri_encode_component(raw_arabic);
    EXPECT_TRUE(save_file(picked, &encoded_arabic, std::string("ok")).ok());
    EXPECT_EQ(slurp(raw_arabic), "ok");
}

// The new contents have to be written somewhere else first and take the name only when complete,
// or the old file would already be cut when the write fails.
TEST_F(BytesTest, AFailedSaveLeavesThePreviousFileWhole) {
    std::string path = save_target("boq.xlsx");
    write(path, "previous contents");
    ::chmod(path.c_str(), 0640);
    std::string header = uri_encode_component(path);

    // The file-size limit makes the write fail part-way, as a full disk would.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process; while it is ignored, the write past the limit returns
    // an error instead, which save_file can report.
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit goes down, to 1 MiB against a body of 2 MiB. With the hard limit
    // untouched, an ordinary user may raise it again afterwards.
    small.rlim_cur = 1 << 20;
    setrlimit(RLIMIT_FSIZE, &small);
    auto r = save_file(picked, &header, random_bytes(2 << 20));
    // Put back before the first assertion, because a failed ASSERT returns at once and the limit
    // would then hold for every later test in the process.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, "file");
    EXPECT_TRUE(r.error().message.starts_with("تعذّر حفظ الملف: ")) << r.error().message;
    EXPECT_EQ(slurp(path), "previous contents");
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 1) << "the temporary file is removed";

    // A save that succeeds keeps the file's permissions.
    ASSERT_TRUE(save_file(picked, &header, std::string("new")).ok());
    // 0640 was set before the first save. A file newly created under the name would have the
    // default mode, so the old one must be carried over.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The link was there when the path was picked, so the user chose the file behind it: the link
// stays and the real file gets the new contents. The next test covers a link that comes later.
TEST_F(BytesTest, SavingThroughALinkReplacesTheFileItNames) {
    fs::create_directories(dir / "real");
    write(dir / "real" / "boq.xlsx", "old");
    fs::create_symlink(dir / "real" / "boq.xlsx", dir / "link.xlsx");
    std::string link = save_target("link.xlsx");
    ASSERT_TRUE(save_file(picked, &link, std::string("new")).ok());
    EXPECT_TRUE(fs::is_symlink(dir / "link.xlsx"));
    EXPECT_EQ(slurp(dir / "real" / "boq.xlsx"), "new");
}

TEST_F(BytesTest, ALinkPlantedAfterTheDialogIsReplacedNotFollowed) {
    // The user picks report.xlsx; before the save, a link to a file outside takes its name.
    fs::create_directories(dir / "outside");
    write(dir / "outside" / "keep.xlsx", "not yours");
    // Nothing has this name yet when it is entered, so no link was agreed to; the one created on
    // the next line must not steer the write.
    std::string picked_path = save_target("report.xlsx");
    fs::create_symlink(dir / "outside" / "keep.xlsx", dir / "report.xlsx");
    ASSERT_TRUE(save_file(picked, &picked_path, std::string("report")).ok());
    EXPECT_FALSE(fs::is_symlink(dir / "report.xlsx"));
    EXPECT_EQ(slurp(dir / "report.xlsx"), "report");
    EXPECT_EQ(slurp(dir / "outside" / "keep.xlsx"), "not yours");

    // A link picked as it is, then pointed elsewhere: also replaced, not followed.
    write(dir / "outside" / "mine.xlsx", "old");
    fs::create_symlink(dir / "outside" / "mine.xlsx", dir / "chosen.xlsx");
    std::string chosen = save_target("chosen.xlsx");
    // The link is swapped after the pick, so neither end may be written: not the new one, which
    // was never chosen, nor the old one, which the name no longer leads to. The name itself
    // becomes a plain file.
    fs::remove(dir / "chosen.xlsx");
    fs::create_symlink(dir / "outside" / "keep.xlsx", dir / "chosen.xlsx");
    ASSERT_TRUE(save_file(picked, &chosen, std::string("new")).ok());
    EXPECT_EQ(slurp(dir / "outside" / "keep.xlsx"), "not yours");
    EXPECT_EQ(slurp(dir / "outside" / "mine.xlsx"), "old");
    EXPECT_EQ(slurp(dir / "chosen.xlsx"), "new");
}

TEST_F(BytesTest, RevealNeedsASaveTargetAndWrapsTheSystemText) {
    std::string target = save_target("out.pdf");
    std::string opened_only = opened("plan.pdf");
    std::vector<fs::path> shown;
    // Stands for the system's file manager and records each path, so the test can tell a refused
    // call from one that reached the system.
    RevealFile works = [&](const fs::path& p) -> Result<void> {
        shown.push_back(p);
        return {};
    };
    RevealFile broken = [](const fs::path&) -> Result<void> {
        return fail(command_error_new("file", "No such file or directory"));
    };
    // The refusal comes before the callback is run, hence the empty list.
    EXPECT_EQ(reveal_saved(picked, opened_only, works).error().code, "bad_path");
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(reveal_saved(picked, target, works)->is_null());
    EXPECT_EQ(shown, std::vector<fs::path>{target});
    // The code passes through, and the system's text is put behind a sentence in the page's
    // language.
    auto r = reveal_saved(picked, target, broken);
    EXPECT_EQ(r.error().code, "file");
    EXPECT_EQ(r.error().message, "تعذّر فتح المجلد: No such file or directory");
}

}  // namespace
