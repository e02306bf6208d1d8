/*
 * Checks the name rules, exports and linked project folders against real directories in the system
 * temp folder, so links, renames and taken names behave as they do on disk. An export test moves
 * through a chain of ids: record_output_folder gives the id that begin_export needs, and
 * begin_export gives the id that the writes need, along with a relative name. TenderDirs holds
 * both tables of ids, and the tests either share it through the fixture or build their own.
 * Refusals are told apart mainly by their error code, and the disk is then looked at to see that
 * nothing was written or replaced.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/command_table.hpp"
#include "app/ids.hpp"
#include "app/text.hpp"
#include "platform/fsx.hpp"
#include "tender_fs/export.hpp"
#include "tender_fs/name_rules.hpp"
#include "tender_fs/project_folders.hpp"
#include "app_fakes.hpp"

namespace fs = std::filesystem;
using namespace brs;

namespace {

// The process id keeps test programs running side by side apart. Within one process the same name
// gives the same path, so whatever is there is deleted before the folder is made anew.
fs::path fresh_dir(const std::string& name) {
    auto d = fs::temp_directory_path() / ("brs-tender-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// A missing or malformed table makes json::parse throw, which fails the test instead of letting it
// pass with no cases run.
json name_cases() {
    std::ifstream f(std::string(BRS_TEST_DATA) + "/name_rules.json");
    return json::parse(f);
}

// Turns "no problem" into an empty string, the same text the tests use for a null reason in the
// table, so accepted and refused names go through one comparison.
std::string reason_of(const std::optional<NameProblem>& p) { return p ? p->reason : ""; }

}  // namespace

TEST(NameRules, SegmentsFollowTheSharedTable) {
    const json cases = name_cases();
    // The table is const, so operator[] cannot add a key that is missing: the file must contain
    // both "segments" and "paths".
    for (auto& c : cases["segments"]) {
        std::string seg = c["segment"];
        std::string want = c["reason"].is_null() ? "" : c["reason"].get<std::string>();
        EXPECT_EQ(reason_of(check_segment(seg)), want) << seg;
    }
}

TEST(NameRules, PathsFollowTheSharedTable) {
    const json cases = name_cases();
    for (auto& c : cases["paths"]) {
        std::string path = c["path"];
        std::string want = c["reason"].is_null() ? "" : c["reason"].get<std::string>();
        // Declared inside the loop so that no case sees segments left over from the one before.
        std::vector<std::string> segs;
        EXPECT_EQ(reason_of(check_rel_path(path, segs)), want) << path;
    }
    // The message ends with the refused segment itself, so the user can tell which part of a
    // longer path was meant.
    auto e = bad_name_error({"dot", ".."});
    EXPECT_EQ(e.code, "bad_name");
    EXPECT_EQ(e.message, "اسم غير صالح للحفظ (نقطة أو نقطتان): ..");
}

TEST(HeaderDecoding, IsStrict) {
    // A plus sign stays a plus sign: this is percent decoding, not form decoding, where it would
    // become a space.
    EXPECT_EQ(decode_header_strict("%D8%AD%D8%B2%D9%85%D8%A9/a+b.pdf"), "حزمة/a+b.pdf");
    // In order: no digits, one digit, digits that are not hex, an encoded NUL, an encoded newline,
    // a byte that cannot occur in UTF-8, the first half of a two-byte character, and a raw control
    // character.
    for (auto bad : {"%", "%4", "%zz", "%00", "a%0Ab", "%FF", "%C3", "\x01"})
        EXPECT_FALSE(decode_header_strict(bad).has_value()) << bad;
}

// Gives each test one recorded output folder and one export already begun in it. If a step of
// SetUp fails its ASSERT, the test body is skipped, while TearDown still removes the tree.
class Export : public ::testing::Test {
protected:
    void SetUp() override {
        root = fresh_dir("export");
        out = root / "out";
        // The folder has to exist before it is recorded, since a missing one is refused with
        // "file".
        fs::create_directories(out);
        auto picked = record_output_folder(dirs, out.string(), ProtectedFolders{});
        ASSERT_TRUE(picked.ok()) << picked.error().message;
        out_id = picked->id;
        auto begun = begin_export(dirs, out_id, "عرض");
        ASSERT_TRUE(begun.ok()) << begun.error().message;
        export_id = begun->id;
        folder = begun->path;
    }
    void TearDown() override { fs::remove_all(root); }

    // root holds the whole tree, out is the folder the user would pick, and folder is the one
    // begin_export made inside it. Tests put things that must stay untouched under root but
    // outside folder.
    fs::path root, out, folder;
    TenderDirs dirs;
    std::string out_id, export_id;
};

TEST_F(Export, WritesFilesOnceAndNeverReplaces) {
    auto r = write_export_file(dirs, export_id, "حزمة\\جدول.xlsx", "first");
    ASSERT_TRUE(r.ok()) << r.error().message;
    // The backslash comes back as a slash, so both spellings name one file and the second write
    // meets the first.
    EXPECT_EQ(*r, "حزمة/جدول.xlsx");
    auto again = write_export_file(dirs, export_id, "حزمة/جدول.xlsx", "second");
    EXPECT_EQ(again.error().code, "exists");
    EXPECT_EQ(*platform::read_file(folder / "حزمة" / "جدول.xlsx"), "first");
    // Contents are written under a temporary name containing "brstmp" first; neither the finished
    // write nor the refused one may leave such a file.
    for (auto& e : fs::recursive_directory_iterator(folder))
        EXPECT_EQ(e.path().string().find("brstmp"), std::string::npos);
}

TEST_F(Export, SeveralFilesAreWrittenInOrderUpToTheFirstFailure) {
    ASSERT_TRUE(write_export_file(dirs, export_id, "أ/قديم.pdf", "old").ok());
    // The third name is already on disk. The first two therefore stay written, the third keeps its
    // old contents and the fourth is not attempted: a failure stops the batch but does not undo
    // it.
    std::vector<ExportFileBytes> files = {
        {"أ/١.pdf", "one"}, {"ب\\٢.pdf", "two"}, {"أ/قديم.pdf", "new"}, {"أ/٣.pdf", "three"}};
    auto r = write_export_files(dirs, export_id, files);
    EXPECT_EQ(r.written, (std::vector<std::string>{"أ/١.pdf", "ب/٢.pdf"}));
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->code, "exists");
    EXPECT_EQ(*platform::read_file(folder / "ب" / "٢.pdf"), "two");
    EXPECT_EQ(*platform::read_file(folder / "أ" / "قديم.pdf"), "old");
    EXPECT_FALSE(fs::exists(folder / "أ" / "٣.pdf"));
    // Every name is checked as for one file: a bad one stops the batch there.
    auto bad = write_export_files(dirs, export_id, {{"ج/٤.pdf", "4"}, {"../خارج.pdf", "x"}, {"ج/٥.pdf", "5"}});
    EXPECT_EQ(bad.written, std::vector<std::string>{"ج/٤.pdf"});
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(bad.error->code, "bad_name");
    EXPECT_FALSE(fs::exists(folder / "ج" / "٥.pdf"));
    EXPECT_FALSE(write_export_files(dirs, "nope", {{"x.pdf", "x"}}).error->code.empty());
    // Past one group of files flushed together: a name already there at the 101st stops it there.
    std::vector<ExportFileBytes> many;
    std::vector<std::string> names;
    for (int i = 0; i < 150; ++i) names.push_back("د/" + std::to_string(i) + ".pdf");
    // Index 100 is the 101st file, so indexes 0 to 99 are written, which makes 100 names, and
    // 101.pdf must not exist.
    names[100] = "أ/قديم.pdf";
    // Each file contains its own name, so contents swapped between neighbours in a group would
    // show up in the check of 99.pdf.
    for (const auto& n : names) many.push_back({n, n});
    auto r_many = write_export_files(dirs, export_id, many);
    EXPECT_EQ(r_many.written.size(), 100u);
    ASSERT_TRUE(r_many.error);
    EXPECT_EQ(r_many.error->code, "exists");
    EXPECT_EQ(*platform::read_file(folder / "د" / "99.pdf"), "د/99.pdf");
    EXPECT_FALSE(fs::exists(folder / "د" / "101.pdf"));
    for (auto& e : fs::recursive_directory_iterator(folder))
        EXPECT_EQ(e.path().string().find("brstmp"), std::string::npos);
}

// The body of `tender_write_files`: a 4-byte length, the list, the bytes.
std::string files_body(const json& list, const std::string& bytes) {
    std::string text = list.dump();
    std::string body(4, '\0');
    // The length is little-endian and counts the list text alone, not the file bytes after it. A
    // text of 300 bytes, 0x012C, starts the body with 2C 01 00 00.
    for (int i = 0; i < 4; ++i) body[i] = static_cast<char>((text.size() >> (8 * i)) & 0xff);
    return body + text + bytes;
}

TEST_F(Export, WriteFilesCommandReadsItsBodyStrictly) {
    States states;
    // The command looks ids up in the tables of States, not in those of the fixture, so an output
    // folder is recorded and an export begun again here.
    states.dirs = std::make_unique<TenderDirs>();
    auto out = record_output_folder(*states.dirs, this->out.string(), ProtectedFolders{});
    ASSERT_TRUE(out.ok());
    auto begun = begin_export(*states.dirs, out->id, "دفعة");
    ASSERT_TRUE(begun.ok());
    test::FakeHost host;
    CommandTable table;
    add_tender_fs_commands(table);
    // The export id travels in a header because the body is taken up by the list and the bytes.
    // Passing false leaves the header out.
    auto send = [&](std::string body, bool with_export = true) {
        Invoke inv;
        inv.name = "tender_write_files";
        inv.body = std::move(body);
        if (with_export) inv.headers["x-export"] = begun->id;
        return test::call(table, states, host, std::move(inv));
    };
    // The sizes cut the joined bytes in list order: of "abcde" the first file gets 3 bytes, "abc",
    // and the second the remaining 2, "de".
    json two = json::array({{{"rel", "م/أ.pdf"}, {"size", 3}}, {{"rel", "م/ب.pdf"}, {"size", 2}}});
    Answer ok = send(files_body(two, "abcde"));
    ASSERT_TRUE(ok.ok) << ok.value.dump();
    EXPECT_EQ(ok.value["written"], json::array({"م/أ.pdf", "م/ب.pdf"}));
    EXPECT_EQ(*platform::read_file(fs::path(begun->path) / "م" / "أ.pdf"), "abc");
    EXPECT_EQ(*platform::read_file(fs::path(begun->path) / "م" / "ب.pdf"), "de");

    // The second file exists: the first is written and named in the failure.
    json again = json::array({{{"rel", "م/ج.pdf"}, {"size", 1}}, {{"rel", "م/ب.pdf"}, {"size", 1}}});
    Answer partly = send(files_body(again, "xy"));
    ASSERT_FALSE(partly.ok);
    EXPECT_EQ(partly.value["code"], "exists");
    EXPECT_EQ(partly.value["details"]["written"], json::array({"م/ج.pdf"}));

    // The sizes must add up to exactly the bytes that follow the list: with "abc", both 4 and 2
    // are refused. The first body is given an explicit length because its zero bytes would
    // otherwise end the string early.
    struct Case {
        const char* what;
        std::string body;
    } bad[] = {
        {"shorter than its length", std::string("\x02\0\0", 3)},
        {"a list longer than the body", files_body(json::array(), "").substr(0, 5) + std::string("\xff")},
        {"not a list", files_body(json::object(), "")},
        {"a size that is not a count", files_body(json::array({{{"rel", "a.pdf"}, {"size", -1}}}), "")},
        {"a name that is not text", files_body(json::array({{{"rel", 5}, {"size", 0}}}), "")},
        {"bytes short of the sizes", files_body(json::array({{{"rel", "a.pdf"}, {"size", 4}}}), "abc")},
        {"bytes past the sizes", files_body(json::array({{{"rel", "a.pdf"}, {"size", 2}}}), "abc")},
    };
    for (const auto& c : bad) {
        Answer a = send(c.body);
        EXPECT_FALSE(a.ok) << c.what;
        EXPECT_EQ(a.value["code"], "bad_request") << c.what;
    }
    EXPECT_EQ(send(files_body(json::array(), ""), false).value["code"], "bad_request");
    // Three of the refused bodies name a.pdf. That it does not exist shows that a body is checked
    // as a whole before the first file is made.
    EXPECT_FALSE(fs::exists(fs::path(begun->path) / "a.pdf"));
}

// The limit itself is still allowed; one byte more is refused, and no empty or shortened file is
// left under the name.
TEST_F(Export, BodyLimitIsExact) {
    std::string body(export_body_max, 'x');
    EXPECT_TRUE(write_export_file(dirs, export_id, "a.pdf", body).ok());
    body.push_back('x');
    EXPECT_EQ(write_export_file(dirs, export_id, "b.pdf", body).error().code, "too_large");
    EXPECT_FALSE(fs::exists(folder / "b.pdf"));
}

// Output folders and exports are kept in separate tables, so an id of one kind is simply not found
// in the other and gives "bad_path".
TEST_F(Export, IdsOfTheTwoKindsAreNotInterchangeable) {
    EXPECT_EQ(write_export_file(dirs, out_id, "a.pdf", "x").error().code, "bad_path");
    EXPECT_EQ(begin_export(dirs, export_id, "x").error().code, "bad_path");
    EXPECT_EQ(export_folder_to_reveal(dirs, out_id).error().code, "bad_path");
    EXPECT_TRUE(export_folder_to_reveal(dirs, export_id).ok());
}

TEST_F(Export, PlantedLinksCannotRedirectAWrite) {
    auto outside = root / "outside";
    fs::create_directories(outside);
    // The name link/x.pdf looks harmless as text; the check has to follow what is on disk to see
    // that it leads out of the export.
    fs::create_directory_symlink(outside, folder / "link");
    auto r = write_export_file(dirs, export_id, "link/x.pdf", "x");
    EXPECT_EQ(r.error().code, "escape");
    // The link's target does not exist, so a test that follows links would call the name free. The
    // link itself has to count as taken, or the write would create target.pdf outside.
    fs::create_symlink(outside / "target.pdf", folder / "file.pdf");
    EXPECT_EQ(write_export_file(dirs, export_id, "file.pdf", "x").error().code, "exists");
    EXPECT_TRUE(fs::is_empty(outside));
    // An ordinary file stands where a folder is needed. The stream is a temporary, so the file is
    // closed before the next line runs.
    std::ofstream(folder / "plain") << "x";
    EXPECT_EQ(write_export_file(dirs, export_id, "plain/x.pdf", "x").error().code, "exists");
}

TEST_F(Export, NamesAreStoredNfc) {
    // An "e" followed by the combining accent U+0301, bytes CC 81. NFC joins them into U+00E9,
    // bytes C3 A9; to a file system that compares bytes these are two different names.
    std::string nfd = "e\xCC\x81.pdf";
    ASSERT_TRUE(write_export_file(dirs, export_id, nfd, "x").ok());
    EXPECT_TRUE(fs::exists(folder / "\xC3\xA9.pdf"));
    EXPECT_FALSE(fs::exists(folder / nfd));
}

// A change to a table that failed half-way leaves it poisoned; recording into it is then an internal
// failure with the program's own text, and a begun export leaves no folder behind.
TEST_F(Export, PoisonedTablesAreInternalFailures) {
    auto poison = [](FolderTable& t) {
        // change_table catches the exception and reports false, and from then on the table counts
        // as poisoned.
        EXPECT_FALSE(change_table(t, [](auto&) { throw std::runtime_error("half-way"); }));
    };
    poison(dirs.exports);
    auto begun = begin_export(dirs, out_id, "ثان");
    ASSERT_FALSE(begun.ok());
    EXPECT_EQ(begun.error().code, "internal");
    EXPECT_EQ(begun.error().message, "تعذّر تسجيل مجلد التصدير");
    EXPECT_FALSE(fs::exists(out / "ثان"));
    // Looking up an id in a poisoned table fails too: the export begun in SetUp gives "internal"
    // here, not "bad_path".
    EXPECT_EQ(write_export_file(dirs, export_id, "a.pdf", "x").error().code, "internal");

    poison(dirs.outputs);
    auto picked = record_output_folder(dirs, out.string(), ProtectedFolders{});
    ASSERT_FALSE(picked.ok());
    EXPECT_EQ(picked.error().code, "internal");
    EXPECT_EQ(picked.error().message, "تعذّر حفظ المجلد المختار");
}

TEST_F(Export, FiftyExportsOfOneNameThenExists) {
    // SetUp has already used the plain name, so the first export here gets number 2 and the loop
    // goes on from 3 up to and including the highest number allowed.
    auto second = begin_export(dirs, out_id, "عرض");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second->name, "عرض (2)");
    for (int n = 3; n <= export_name_max_numbers; ++n) ASSERT_TRUE(begin_export(dirs, out_id, "عرض").ok()) << n;
    auto full = begin_export(dirs, out_id, "عرض");
    EXPECT_EQ(full.error().code, "exists");
    EXPECT_EQ(begin_export(dirs, out_id, "bad.").error().code, "bad_name");
}

TEST_F(Export, AMovedFolderIsAnEscape) {
    fs::rename(folder, root / "moved");
    fs::create_directories(folder);
    // The same path now names another folder: nothing is written into it.
    fs::remove(folder);
    // The link leads back to the very folder the export began in, yet the write is refused,
    // because the recorded path now resolves to a different place.
    fs::create_directory_symlink(root / "moved", folder);
    EXPECT_EQ(write_export_file(dirs, export_id, "a.pdf", "x").error().code, "escape");
}

TEST(OutputFolder, SystemFoldersAndRootsAreRefused) {
    TenderDirs dirs;
    auto pf = default_protected_folders();
    for (auto p : {"/", "/usr", "/usr/share", "/etc"}) {
        auto r = record_output_folder(dirs, p, pf);
        ASSERT_FALSE(r.ok()) << p;
        EXPECT_EQ(r.error().code, "system_folder") << p;
    }
    auto d = fresh_dir("choice");
    // The protected entry is spelled with a capital and the folder on disk without. The refusal
    // shows that case is ignored and that folders below a protected one are covered as well.
    ProtectedFolders mine{{d / "Protected"}};
    fs::create_directories(d / "protected" / "sub");
    EXPECT_EQ(record_output_folder(dirs, (d / "protected" / "sub").string(), mine).error().code, "system_folder");
    EXPECT_EQ(record_output_folder(dirs, (d / "missing").string(), mine).error().code, "file");
    std::ofstream(d / "f.txt") << "x";
    EXPECT_EQ(record_output_folder(dirs, (d / "f.txt").string(), mine).error().code, "bad_path");
    fs::remove_all(d);
}

TEST(FsError, MapsErrnoToCodes) {
    EXPECT_EQ(fs_error("ctx", EACCES).code, "denied");
    EXPECT_EQ(fs_error("ctx", EROFS).code, "denied");
    EXPECT_EQ(fs_error("ctx", EBUSY).code, "locked");
    auto other = fs_error("تعذّر حفظ «a.pdf»", ENOSPC);
    EXPECT_EQ(other.code, "file");
    // rfind from position 0 tests for a prefix: the caller's text and a colon come first, and the
    // system's own wording after them is left unchecked.
    EXPECT_EQ(other.message.rfind("تعذّر حفظ «a.pdf»: ", 0), 0u);
}

// The data folder is only named, not created, so linking has to cope with its absence. picked
// collects the files that a listing has opened up.
class ProjectFolders : public ::testing::Test {
protected:
    void SetUp() override {
        root = fresh_dir("project");
        data = root / "data";
        linked = root / "tender docs";
        fs::create_directories(linked / "a" / "b" / "c" / "d" / "e");
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root, data, linked;
    Picked picked;
};

TEST_F(ProjectFolders, ListsUsableFilesInsideTheFolderOnly) {
    // Of these, the hidden name, the "~" name and the .txt are left out, while the upper-case .PDF
    // counts. Four folders down is still listed; the fifth level is not.
    for (auto name : {"plan.PDF", ".hidden.pdf", "~lock.xlsx", "notes.txt", "a/bill.xlsx", "a/b/c/d/deep.dxf",
                      "a/b/c/d/e/too-deep.dxf"})
        std::ofstream(linked / name) << "x";
    fs::create_directories(root / "elsewhere");
    std::ofstream(root / "elsewhere" / "secret.pdf") << "x";
    fs::create_directory_symlink(root / "elsewhere", linked / "link");

    auto r = link_project_folder(data, linked.string(), picked);
    ASSERT_TRUE(r.ok()) << r.error().message;
    std::vector<std::string> rels;
    for (auto& f : (*r)["files"]) rels.push_back(f["rel"]);
    // The order is compared as well: files nearer the top come before deeper ones.
    EXPECT_EQ(rels, (std::vector<std::string>{"plan.PDF", "a/bill.xlsx", "a/b/c/d/deep.dxf"}));
    EXPECT_EQ((*r)["name"], "tender docs");
    EXPECT_TRUE(picked.is_opened((*r)["files"][0]["path"]));
    EXPECT_TRUE((*r)["files"][0]["modified"].is_number());

    auto text = *platform::read_file(data / "project-folders.json");
    // Linking the same folder again finds its entry: the id stays and the saved text is identical.
    auto again = link_project_folder(data, linked.string(), picked);
    EXPECT_EQ((*again)["id"], (*r)["id"]);
    EXPECT_EQ(*platform::read_file(data / "project-folders.json"), text);
}

TEST_F(ProjectFolders, ListingStopsAtFifteenHundred) {
    for (int i = 0; i < 2000; ++i) std::ofstream(linked / ("f" + std::to_string(i) + ".pdf")) << "";
    auto r = link_project_folder(data, linked.string(), picked);
    EXPECT_EQ((*r)["files"].size(), listing_files_max);
}

TEST_F(ProjectFolders, LinksAreCappedAndMissingFoldersReported) {
    fs::create_directories(data);
    json pairs = json::array();
    // Fills the saved list to its limit with pairs of id and path. With a limit of 3, linking one
    // more turns p0, p1, p2 into new, p0, p1: the new link goes to the front and the last one
    // drops off.
    for (size_t i = 0; i < project_links_max; ++i) pairs.push_back({random_hex_id(), "/nowhere/" + std::to_string(i)});
    std::ofstream(data / "project-folders.json") << pairs.dump();
    auto r = link_project_folder(data, linked.string(), picked);
    ASSERT_TRUE(r.ok());
    auto saved = json::parse(*platform::read_file(data / "project-folders.json"));
    EXPECT_EQ(saved.size(), project_links_max);
    EXPECT_EQ(saved[0][0], (*r)["id"]);
    EXPECT_EQ(saved.back(), pairs[project_links_max - 2]);

    // A saved link whose folder is gone is reported differently from an id that was never saved.
    EXPECT_EQ(open_project_folder(data, pairs[0][0], picked).error().code, "folder_missing");
    EXPECT_EQ(open_project_folder(data, "0123", picked).error().code, "folder_unknown");
    fs::rename(linked, root / "renamed");
    EXPECT_EQ(open_project_folder(data, (*r)["id"], picked).error().code, "folder_missing");
}

TEST_F(ProjectFolders, ADamagedLinkFileIsKeptAside) {
    fs::create_directories(data);
    // JSON that breaks off in the middle. Linking must still succeed with a fresh list, and the
    // damaged file is renamed, not overwritten.
    std::ofstream(data / "project-folders.json") << "[[\"x\"";
    ASSERT_TRUE(link_project_folder(data, linked.string(), picked).ok());
    int kept = 0;
    for (auto& e : fs::directory_iterator(data))
        if (e.path().filename().string().starts_with("project-folders.corrupt-")) ++kept;
    EXPECT_EQ(kept, 1);
}
