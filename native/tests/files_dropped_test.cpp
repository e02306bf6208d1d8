/*
 * Checks how dropped files are kept as copies and later cleaned up. keep_dropped stores a body
 * below the dropped folder, in a subfolder named after the content's hash, and registers the
 * resulting path as opened. dropped_cleanup removes copy folders that are older than thirty days,
 * unless a snapshot, a list, a project file or an id passed in by the caller refers to them. The
 * fixtures give each test a fresh folder, and CleanupTest supplies the references through
 * callbacks that can be told to fail.
 */
#include <gtest/gtest.h>

#include "app/text.hpp"
#include "files/dropped.hpp"
#include "files/siphash.hpp"
#include "files_test_util.hpp"
#include "platform/clock.hpp"

using namespace brs;
using namespace brs::files;
using namespace brs::files::testing;

namespace {

constexpr double day = 86400;

// Feeds the whole input in a single write, which gives the value that hashing in pieces has to
// match.
uint64_t sip13(std::string_view bytes) {
    SipHasher h(1, 3, 0, 0);
    h.write(bytes);
    return h.finish();
}

// Holds the bytes 0, 1, 2 up to n - 1, so it is binary data with a null byte in front; n = 256
// covers each byte value once.
std::string range(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(i);
    return s;
}

TEST(SipHash, MatchesReferenceValues) {
    // SipHash-2-4 with the key 00..0f over 00..(n-1), from the algorithm's paper.
    uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
    // A hasher that is finished without any write gives the hash of the empty input.
    SipHasher empty24(2, 4, k0, k1);
    EXPECT_EQ(empty24.finish(), 0x726fdb47dd0e0e31ULL);
    SipHasher fifteen24(2, 4, k0, k1);
    // Fifteen bytes are one full 8-byte word and a tail of seven, so both the word step and the
    // tail are exercised.
    fifteen24.write(range(15));
    EXPECT_EQ(fifteen24.finish(), 0xa129ca6149be45e5ULL);

    // SipHash-1-3 with zero keys, as CPython 3.11 computes it with hash randomisation off.
    struct {
        std::string bytes;
        uint64_t hash;
    } cases[] = {{"a", 0x407448d2b89b1813ULL},
                 {"dropped", 0xebe3b237b1f03bfdULL},
                 {range(7), 0x2f098ab0c751325aULL},
                 {range(8), 0xead411e67ebe2eeaULL},
                 {range(15), 0xf30eb725bb91c9eaULL},
                 {"مخطط.pdf", 0x8039bde84136e642ULL}};
    // The lengths 7, 8 and 15 surround the 8-byte word: a tail alone, exactly one word, and one
    // word with the longest possible tail.
    for (const auto& c : cases) EXPECT_EQ(sip13(c.bytes), c.hash) << c.bytes.size() << " bytes";

    // Fed in pieces of every size, the value is the same.
    std::string big;
    for (int i = 0; i < 3; ++i) big += range(256);
    EXPECT_EQ(sip13(big), 0x53421a8c4bdadee8ULL);
    // None of these sizes is a multiple of 8, so writes end inside a word and the hasher has to
    // carry the remainder into the next write.
    for (size_t piece : {1u, 3u, 7u, 9u, 100u}) {
        SipHasher h(1, 3, 0, 0);
        // substr shortens the last piece: 768 bytes in pieces of 100 give seven full writes and an
        // eighth of 68.
        for (size_t at = 0; at < big.size(); at += piece) h.write(std::string_view(big).substr(at, piece));
        EXPECT_EQ(h.finish(), 0x53421a8c4bdadee8ULL) << piece;
    }
}

TEST(DroppedId, HashesTheLengthThenTheBytes) {
    // The ids are folder names on disk, so a changed hash would no longer find the copies kept
    // earlier and would store the same content again.
    EXPECT_EQ(dropped_id(""), "bd60acb658c79e45");
    EXPECT_EQ(dropped_id("%PDF-1.4\n"), "ff1b860f48048a9b");
    EXPECT_EQ(dropped_id("سلام"), "1bbc00c1a545772c");
}

class DroppedTest : public ::testing::Test {
protected:
    void SetUp() override { active = fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override { fs::remove_all(active); }

    // Encodes the name as keep_dropped expects it in the header, and passes the same Picked on
    // every call, so registrations add up within a test.
    Result<std::string> keep(const std::string& name, const std::optional<std::string>& body) {
        std::string header = uri_encode_component(name);
        return keep_dropped(active, picked, &header, body);
    }

    fs::path active;
    Picked picked;
};

TEST_F(DroppedTest, KeepsOneCopyPerContent) {
    std::string pdf = "%PDF-1.4\n";
    auto first = keep("مخطط <1>.pdf", pdf);
    ASSERT_TRUE(first.ok()) << first.error().message;
    // The folder comes from the content and the file name from the header, where < and > turn into
    // underscores while Arabic letters and the space stay.
    fs::path expected = active / "dropped" / "ff1b860f48048a9b" / "مخطط _1_.pdf";
    EXPECT_EQ(*first, expected.string());
    EXPECT_EQ(slurp(expected), pdf);
    EXPECT_TRUE(picked.is_opened(*first));
    EXPECT_FALSE(picked.is_save(*first));

    // The same file again: the same path, not written again, its age refreshed.
    // Written once: a second write would put a new file (a new inode) in place through its rename.
    struct stat before {};
    ::stat(expected.c_str(), &before);
    // File and folder are aged one by one because both times are checked after the second keep;
    // ten days is far outside the 60 seconds allowed there.
    age(expected, 10 * day);
    age(expected.parent_path(), 10 * day);
    auto again = keep("مخطط <1>.pdf", pdf);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *first);
    struct stat st {};
    ::stat(expected.c_str(), &st);
    EXPECT_EQ(st.st_ino, before.st_ino);
    EXPECT_LT(platform::unix_now() - static_cast<double>(st.st_mtim.tv_sec), 60);
    ::stat(expected.parent_path().c_str(), &st);
    EXPECT_LT(platform::unix_now() - static_cast<double>(st.st_mtim.tv_sec), 60);

    // The same bytes under another name: a second file in the same folder.
    auto other = keep("copy.PDF", pdf);
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(fs::path(*other).parent_path(), expected.parent_path());
    EXPECT_EQ(slurp(*other), pdf);
}

TEST_F(DroppedTest, ReplacesACopyCutShortAndNeverOverwritesAnotherFile) {
    std::string body = "%PDF-1.7 complete";
    // The id is taken from the complete body although the file holds only its beginning, so
    // keep_dropped looks in this very folder and finds a size that does not match.
    fs::path copy = active / "dropped" / dropped_id(body) / "a.pdf";
    write(copy, "%PDF-1.7");  // a copy of another size: cut short
    ASSERT_TRUE(keep("a.pdf", body).ok());
    EXPECT_EQ(slurp(copy), body);

    write(copy, std::string(body.size(), 'z'));  // same size, other bytes, same id: refused
    // The keep above has already registered this path in picked, so only an empty Picked can show
    // that a refused file is not registered.
    Picked fresh;
    std::string header = "a.pdf";
    auto r = keep_dropped(active, fresh, &header, body);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, "file");
    EXPECT_EQ(r.error().message, "تعذّر حفظ الملف: File exists");
    EXPECT_EQ(slurp(copy), std::string(body.size(), 'z'));
    EXPECT_FALSE(fresh.is_opened(copy.string()));
}

TEST_F(DroppedTest, RefusalsInTheirOrder) {
    // One byte more than 100 * 1,048,576 = 104,857,600, the smallest size that is over the limit.
    std::string pdf_over(104'857'601, 'x');
    struct Case {
        std::optional<std::string> name;  // nullopt: header missing
        std::optional<std::string> body;
        const char* code;
        const char* message;
    } cases[] = {
        {std::nullopt, "x", "bad_request", "اسم الملف غير موجود"},
        {"...pdf", "x", "bad_files", "نوع ملف غير مدعوم."},
        {"..", "x", "bad_files", "نوع ملف غير مدعوم."},
        {"setup.exe", "x", "bad_files", "نوع ملف غير مدعوم."},
        {"x.brs", "x", "bad_files", "نوع ملف غير مدعوم."},
        {"x.pdf", std::nullopt, "bad_request", "لا توجد بيانات للملف"},
        {"big.pdf", pdf_over, "too_large", "الملف أكبر من ١٠٠ ميغابايت."},
    };
    // sanitize_dropped_name turns "...pdf" into pdf and ".." into an empty name, so neither has an
    // extension left that could be accepted.
    for (const Case& c : cases) {
        std::string header = c.name ? uri_encode_component(*c.name) : "";
        // A missing header is passed as a null pointer, which is not the same as a header that is
        // present but empty.
        auto r = keep_dropped(active, picked, c.name ? &header : nullptr, c.body);
        ASSERT_FALSE(r.ok()) << c.message;
        EXPECT_EQ(r.error().code, c.code);
        EXPECT_EQ(r.error().message, c.message);
    }
    std::string raw = "مخطط.pdf";  // not encoded
    EXPECT_EQ(keep_dropped(active, picked, &raw, std::string("x")).error().code, "bad_request");
    // After all these refusals not even the parent folder exists, so a refusal has to come before
    // anything is created.
    EXPECT_FALSE(fs::exists(active / "dropped"));

    // A drawing over 100 MiB is kept.
    auto ifc = keep("model.IFC", pdf_over);
    ASSERT_TRUE(ifc.ok()) << ifc.error().message;
    EXPECT_EQ(fs::file_size(*ifc), pdf_over.size());
}

TEST(DroppedReferences, AreFoundInTextAndPaths) {
    // The digits may follow slashes, backslashes, several of them or none, and are stored in lower
    // case. Sixteen are taken and the rest is ignored, so 0123456789abcdef0 gives
    // 0123456789abcdef, while fifteen digits are no reference. The word dropped itself has to be
    // in lower case here, which is why the id of ones is not in the set.
    std::set<std::string> ids;
    find_dropped_references(R"({"copy":"C:\\Users\\u\\dropped\\\\00AABBCCDDEEFF11\\x.pdf",)"
                            R"("b":"/d/dropped/0123456789abcdef0/y.pdf","c":"dropped0123456789ABCDEE",)"
                            R"("short":"dropped/0123456789abcde","D":"Dropped/1111111111111111"})",
                            ids);
    EXPECT_EQ(ids, (std::set<std::string>{"00aabbccddeeff11", "0123456789abcdef", "0123456789abcdee"}));

    // For a single path the folder name matches in any letter case, and the component after it is
    // returned in lower case whatever its length. It must be a whole component with something
    // behind it: my-dropped does not count, nor does a path that ends in dropped.
    EXPECT_EQ(dropped_component("C:\\Data\\DROPPED\\ABC\\x.pdf"), "abc");
    EXPECT_EQ(dropped_component("/home/u/.local/share/brs/dropped/0123456789abcdef/x.pdf"), "0123456789abcdef");
    EXPECT_EQ(dropped_component("/home/u/dropped"), std::nullopt);
    EXPECT_EQ(dropped_component("/home/u/my-dropped/x/y.pdf"), std::nullopt);
}

class CleanupTest : public DroppedTest {
protected:
    // A copy folder with one file of `size` bytes, last changed `days` ago.
    fs::path copy(const std::string& id, double days, size_t size = 1000) {
        fs::path folder = active / "dropped" / id;
        write(folder / "plan.pdf", std::string(size, 'p'));
        // The ages are set after the write, because creating plan.pdf sets the folder's own
        // modification time to now.
        age(folder / "plan.pdf", days * day);
        age(folder, days * day);
        return folder;
    }

    std::vector<std::string> snapshots;
    std::map<std::string, std::vector<std::string>> lists;
    bool snapshot_fails = false;
    // Matches none of the list names, so every list can be read until a test puts a real name
    // here.
    std::string failing_list = "-";
    // The callbacks capture this and look at the members only when called, so a test may still
    // change the snapshots or the failure settings afterwards. Returning false or nullopt says
    // that a source could not be read, which is not the same as an empty one.
    DroppedReferenceSources sources() {
        return {[this](const std::function<void(std::string_view)>& each) {
                    if (snapshot_fails) return false;
                    for (const auto& s : snapshots) each(s);
                    return true;
                },
                [this](std::string_view list) -> std::optional<std::vector<std::string>> {
                    if (list == failing_list) return std::nullopt;
                    // A name the test did not fill in gets an empty list, which counts as read
                    // successfully.
                    return lists[std::string(list)];
                }};
    }
};

TEST_F(CleanupTest, RemovesOnlyOldUnreferencedCopies) {
    fs::path in_snapshot = copy("aaaaaaaaaaaaaaaa", 31);
    // The sizes 1234 and 10 differ from the usual 1000, so the byte total at the end shows which
    // two folders were removed.
    fs::path unreferenced = copy("bbbbbbbbbbbbbbbb", 31, 1234);
    fs::path young = copy("cccccccccccccccc", 29);
    fs::path kept_by_page = copy("DDDDDDDDDDDDDDDD", 40);
    fs::path in_project = copy("eeeeeeeeeeeeeeee", 40);
    fs::path in_recent = copy("ffffffffffffffff", 40);
    fs::path in_big_project = copy("1111111111111111", 40, 10);
    // Folders whose name is not exactly sixteen hex digits stay at any age; this one has other
    // characters, and the next has seventeen digits.
    fs::path not_an_id = copy("not-a-copy-folder", 400);
    fs::path not_an_id2 = copy("0123456789abcdeff", 400);
    write(active / "dropped" / "2222222222222222", "a file, not a folder");
    age(active / "dropped" / "2222222222222222", 400 * day);

    snapshots = {R"({"projects":[{"plan":"C:\\d\\dropped\\AAAAAAAAAAAAAAAA\\plan.pdf"}]})"};
    fs::path project = active / "p.brs";
    // The two bytes at the end make the file invalid as UTF-8, and the reference must be found all
    // the same, doubled slash included.
    write(project, "{\"plan\":\"/x/dropped//eeeeeeeeeeeeeeee/p.pdf\"}\xff\xfe");
    // A project file of 200 MiB or more is not searched (its name appears past the cut-off anyway).
    fs::path big_project = active / "big.brs";
    {
        // ftruncate stretches the empty file to 200 * 1,048,576 = 209,715,200 bytes without the
        // test having to write them.
        int fd = ::open(big_project.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_EQ(::ftruncate(fd, 209'715'200), 0);
        ::close(fd);
    }
    // Mode r+b overwrites the beginning and keeps the length, where wb would first cut the file to
    // nothing. The reference stands in the very first bytes, so it is the size alone that keeps it
    // from counting.
    std::FILE* f = std::fopen(big_project.c_str(), "r+b");
    std::fputs("dropped/1111111111111111", f);
    std::fclose(f);
    // A listed project that no longer exists does not stop the cleanup, unlike a list that cannot
    // be read.
    lists["brs"] = {project.string(), big_project.string(), (active / "missing.brs").string()};
    lists["ai"] = {"/home/u/.local/share/brs/dropped/FFFFFFFFFFFFFFFF/plan.pdf"};

    // The id is given in lower case while the folder is named in capitals, so the two have to be
    // compared without regard to case.
    CleanupResult done = dropped_cleanup(active, {"dddddddddddddddd"}, sources(), platform::unix_now());
    EXPECT_EQ(done.removed, 2u);
    EXPECT_EQ(done.bytes, 1234u + 10u);
    EXPECT_FALSE(fs::exists(unreferenced));
    EXPECT_FALSE(fs::exists(in_big_project));
    for (const fs::path& p : {in_snapshot, young, kept_by_page, in_project, in_recent, not_an_id, not_an_id2})
        EXPECT_TRUE(fs::exists(p / "plan.pdf")) << p;
    EXPECT_TRUE(fs::exists(active / "dropped" / "2222222222222222"));
}

TEST_F(CleanupTest, WithoutAnyCopiesNothingHappens) {
    // No copy was made, so even the dropped folder is absent; that is nothing to do, not an error.
    CleanupResult done = dropped_cleanup(active, {}, sources(), platform::unix_now());
    EXPECT_EQ(done.removed, 0u);
    EXPECT_EQ(done.bytes, 0u);
}

TEST_F(CleanupTest, TheAgeIsThirtyDaysExactly) {
    fs::path folder = copy("abababababababab", 0);
    struct stat st {};
    ::stat(folder.c_str(), &st);
    // The nanoseconds matter because the limit is tested to half a second: without them the
    // computed age could be off by almost a whole one.
    double modified = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    // 30 * 86,400 = 2,592,000 seconds: a copy of exactly that age stays, and half a second later
    // it goes.
    EXPECT_EQ(dropped_cleanup(active, {}, sources(), modified + 2'592'000).removed, 0u);
    EXPECT_EQ(dropped_cleanup(active, {}, sources(), modified + 2'592'000.5).removed, 1u);
}

// A snapshot or a recent list that cannot be read might be the only place naming a copy.
TEST_F(CleanupTest, AnUnreadableSourceRemovesNothing) {
    fs::path old = copy("bbbbbbbbbbbbbbbb", 31);
    snapshot_fails = true;
    EXPECT_EQ(dropped_cleanup(active, {}, sources(), platform::unix_now()).removed, 0u);
    snapshot_fails = false;
    // One list fails at a time, so each of them alone must be enough to hold back the removal.
    for (std::string list : {"brs", "ai", "project", ""}) {
        failing_list = list;
        EXPECT_EQ(dropped_cleanup(active, {}, sources(), platform::unix_now()).removed, 0u) << list;
    }
    EXPECT_TRUE(fs::exists(old / "plan.pdf"));
    // With every source readable again the same copy is removed, which shows that the failures
    // were what kept it.
    failing_list = "-";
    EXPECT_EQ(dropped_cleanup(active, {}, sources(), platform::unix_now()).removed, 1u);
}

// The references take a while to read; a copy the page is handed meanwhile (its age refreshed by
// keep_dropped) is not removed, and nothing is left beside the copies.
TEST_F(CleanupTest, ACopyHandedOutWhileReferencesAreReadStays) {
    std::string body = "%PDF-1.4 handed out";
    fs::path folder = active / "dropped" / dropped_id(body);
    write(folder / "a.pdf", body);
    age(folder / "a.pdf", 40 * day);
    age(folder, 40 * day);
    fs::path other = copy("bbbbbbbbbbbbbbbb", 40, 77);
    bool dropped_again = false;
    snapshots = {"{}"};
    DroppedReferenceSources s = sources();
    auto read_snapshots = s.snapshot_texts;
    // Drops the file again in the middle of the cleanup, then reads the snapshots as usual. The
    // earlier reader was copied to read_snapshots first, since calling s.snapshot_texts from in
    // here would recurse without end.
    s.snapshot_texts = [&](const std::function<void(std::string_view)>& each) {
        std::string header = "a.pdf";
        dropped_again = keep_dropped(active, picked, &header, body).ok();
        return read_snapshots(each);
    };
    CleanupResult done = dropped_cleanup(active, {}, s, platform::unix_now());
    EXPECT_TRUE(dropped_again);
    EXPECT_EQ(done.removed, 1u);
    // The 77 bytes are the size given to the other folder, so the handed-out copy was not counted.
    EXPECT_EQ(done.bytes, 77u);
    EXPECT_EQ(slurp(folder / "a.pdf"), body);
    EXPECT_FALSE(fs::exists(other));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(active / "dropped")) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{dropped_id(body)});
}

}  // namespace
