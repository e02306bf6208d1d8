/*
 * Follows paths from the dialogs into Picked, which records separately what was opened and what
 * may be saved to. ScriptedDialogs answers each dialog from a queue and remembers the filters and
 * default name it was given, while the pick functions register what was chosen. allow_beside
 * derives a further save target from an existing one, and save_file refuses a path that was only
 * opened. The folder tests build real trees in a fresh folder; paths such as /d/b.pdf are plain
 * text and need not exist.
 */
#include <gtest/gtest.h>

#include "files/file_bytes.hpp"
#include "files/folder_walk.hpp"
#include "files/picked_dialogs.hpp"
#include "files_test_util.hpp"
#include "platform/interface_language.hpp"

using namespace brs;
using namespace brs::files;
using namespace brs::files::testing;

namespace {

class PickedTest : public ::testing::Test {
protected:
    void SetUp() override { dir = fresh_dir(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    ScriptedDialogs dialogs;
    Picked picked;
};

TEST_F(PickedTest, PickFilesOffersTheOneFilterAndOpensEveryChosenFile) {
    // One queue entry answers one dialog, here with three files; once the queue is empty the
    // dialog counts as cancelled.
    dialogs.open_answers.push_back({"/d/b.pdf", "/d/a.DWG", "/d/\xff.pdf"});
    json got = pick_files(dialogs, picked);
    EXPECT_EQ(got, json({"/d/b.pdf", "/d/a.DWG"}));  // dialog order; a path that is not text is left out
    ASSERT_EQ(dialogs.last_filters.size(), 1u);
    EXPECT_EQ(dialogs.last_filters[0].name, "المخططات وجداول الكميات والصور") << "in the page's language";
    EXPECT_EQ(dialogs.last_filters[0].extensions.size(), 14u);
    EXPECT_TRUE(dialogs.last_multiple);
    EXPECT_TRUE(picked.is_opened("/d/a.DWG"));
    EXPECT_FALSE(picked.is_save("/d/a.DWG"));
    EXPECT_EQ(pick_files(dialogs, picked), json::array());  // cancelled
}

TEST_F(PickedTest, PickProjectOpensOneBrsFile) {
    dialogs.open_answers.push_back({"/d/مشروع.brs"});
    EXPECT_EQ(pick_project(dialogs, picked), json("/d/مشروع.brs"));
    EXPECT_EQ(dialogs.last_filters[0].name, "مشروع بريسوتان");
    EXPECT_EQ(dialogs.last_filters[0].extensions, std::vector<std::string>{"brs"});
    EXPECT_FALSE(dialogs.last_multiple);
    EXPECT_TRUE(picked.is_opened("/d/مشروع.brs"));
    // A cancelled choice of a single file gives null, whereas pick_files gives an empty array.
    EXPECT_TRUE(pick_project(dialogs, picked).is_null());
}

TEST_F(PickedTest, FiltersAreNamedInThePagesLanguage) {
    brs::platform::set_interface_language(brs::platform::Language::English);
    // No answers are queued, so these dialogs are cancelled, but the filters they were offered are
    // still recorded.
    pick_project(dialogs, picked);
    EXPECT_EQ(dialogs.last_filters[0].name, "Brisotane project");
    pick_files(dialogs, picked);
    EXPECT_EQ(dialogs.last_filters[0].name, "Plans, BOQ & images");
    // The language is shared by the whole process, so Arabic must be set again for tests that
    // expect Arabic names. The checks above use EXPECT, which carries on after a failure, so this
    // line is still reached.
    brs::platform::set_interface_language(brs::platform::Language::Arabic);
    pick_files(dialogs, picked);
    EXPECT_EQ(dialogs.last_filters[0].name, "المخططات وجداول الكميات والصور");
}

struct SaveTypesCase {
    std::vector<std::string> asked;
    std::vector<std::string> offered;  // empty: refused before any dialog opens
};

class PickSaveTypes : public ::testing::TestWithParam<SaveTypesCase> {};

TEST_P(PickSaveTypes, OffersOnlyAllowedTypesAsWritten) {
    ScriptedDialogs dialogs;
    Picked picked;
    // Only what the dialog was offered is checked here, so the extension of the answer does not
    // matter.
    dialogs.save_answers.push_back("/d/out.x");
    auto got = pick_save(dialogs, picked, "out", "Report", GetParam().asked);
    if (GetParam().offered.empty()) {
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.error().code, "bad_files");
        EXPECT_EQ(got.error().message, "نوع ملف غير مسموح للحفظ.");
        EXPECT_EQ(dialogs.calls, 0);
        return;
    }
    ASSERT_TRUE(got.ok());
    ASSERT_EQ(dialogs.last_filters.size(), 1u);
    EXPECT_EQ(dialogs.last_filters[0].name, "Report");
    EXPECT_EQ(dialogs.last_filters[0].extensions, GetParam().offered);
    EXPECT_EQ(dialogs.last_default_name, "out");
}

// Types are matched exactly, in lower case and without a dot, so XLSX and .pdf are refused. In a
// mixed request the types that are not allowed drop out and the rest keep their order: csv, sh,
// json is offered as csv, json.
INSTANTIATE_TEST_SUITE_P(
    Table, PickSaveTypes,
    ::testing::Values(SaveTypesCase{{"XLSX"}, {}}, SaveTypesCase{{"exe", "pdf"}, {"pdf"}},
                      SaveTypesCase{{}, {}}, SaveTypesCase{{".pdf"}, {}},
                      SaveTypesCase{{"zip", "dxf", "dwg", "brs", "pdf", "json", "csv", "xlsx"},
                                    {"zip", "dxf", "dwg", "brs", "pdf", "json", "csv", "xlsx"}},
                      SaveTypesCase{{"csv", "sh", "json"}, {"csv", "json"}}));

TEST_F(PickedTest, PickSaveAddsTheSaveTargetWithItsExtension) {
    // The answers are used from the front, one for each pick_save call; nullopt stands for a
    // cancelled dialog.
    dialogs.save_answers = {"/d/تقرير.xlsx", "/d/report", "/d/report.XLSX", std::nullopt};
    std::vector<std::string> types{"xlsx", "csv"};
    EXPECT_EQ(*pick_save(dialogs, picked, "تقرير.xlsx", "Excel", types), json("/d/تقرير.xlsx"));
    // A typed name without any offered extension gets the first one.
    EXPECT_EQ(*pick_save(dialogs, picked, "r", "Excel", types), json("/d/report.xlsx"));
    // The extension is compared without regard to case, so nothing is appended and the spelling
    // typed by the user stays.
    EXPECT_EQ(*pick_save(dialogs, picked, "r", "Excel", types), json("/d/report.XLSX"));
    EXPECT_TRUE(pick_save(dialogs, picked, "r", "Excel", types)->is_null());
    EXPECT_TRUE(picked.is_save("/d/تقرير.xlsx"));
    EXPECT_TRUE(picked.is_save("/d/report.xlsx"));
    // The path is registered after the extension was added, so the bare name from the dialog gives
    // no right to save.
    EXPECT_FALSE(picked.is_save("/d/report"));
    EXPECT_FALSE(picked.is_opened("/d/تقرير.xlsx"));
}

TEST_F(PickedTest, AllowBesideNeedsASaveTargetAsBase) {
    picked.add_save("/d/boq.xlsx");
    picked.add_opened("/d/plan.pdf");

    // The result is the folder of the base joined with the new name: out.CSV beside /d/boq.xlsx
    // gives /d/out.CSV, and the upper-case extension is accepted.
    auto beside = allow_beside(picked, "out.CSV", "/d/boq.xlsx");
    ASSERT_TRUE(beside.ok());
    EXPECT_EQ(*beside, json("/d/out.CSV"));
    EXPECT_TRUE(picked.is_save("/d/out.CSV"));
    EXPECT_FALSE(fs::exists("/d/out.CSV"));  // nothing is written

    struct Case {
        std::string name, base, code;
    } refused[] = {
        {"out.csv", "/d/plan.pdf", "bad_path"},    // opened is not enough
        {"out.csv", "/d/never.xlsx", "bad_path"},
        {"out.xlsx", "/d/never.xlsx", "bad_path"},  // the base is checked before the name
        {"out.xlsx", "/d/boq.xlsx", "bad_files"},
        {".csv", "/d/boq.xlsx", "bad_files"},
        {std::string("a\0.csv", 6), "/d/boq.xlsx", "bad_files"},
    };
    for (const Case& c : refused) {
        auto r = allow_beside(picked, c.name, c.base);
        ASSERT_FALSE(r.ok()) << c.name << " beside " << c.base;
        EXPECT_EQ(r.error().code, c.code) << c.name << " beside " << c.base;
    }
    EXPECT_EQ(allow_beside(picked, "x.xlsx", "/d/plan.pdf").error().message, "هذا الملف لم يُختر من نافذة البرنامج.");

    // The bare name has to be a save target first, or the call would already end in bad_path and
    // not reach the check for a parent folder.
    picked.add_save("boq.xlsx");  // no parent folder
    auto r = allow_beside(picked, "out.csv", "boq.xlsx");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, "bad_request");
    EXPECT_EQ(r.error().message, "مسار غير صالح");
}

TEST_F(PickedTest, OpenedAndSaveTargetsStayApart) {
    dialogs.open_answers.push_back({(dir / "a.xlsx").string()});
    pick_files(dialogs, picked);
    std::string a = (dir / "a.xlsx").string();  // plain ASCII: its header needs no encoding
    auto saved = save_file(picked, &a, std::string("x"));
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error().code, "bad_path");
    dialogs.save_answers.push_back(a);
    // The same path now comes from a save dialog, and only with that does the save_file call
    // refused above succeed.
    ASSERT_TRUE(pick_save(dialogs, picked, "a.xlsx", "Excel", {"xlsx"}).ok());
    EXPECT_TRUE(save_file(picked, &a, std::string("x")).ok());
}

// A folder tree with every rule of the walk in it.
TEST_F(PickedTest, PickFolderWalksByTheRules) {
    fs::path root = dir / "المشروع";
    write(root / "Plan.PDF", "p");
    write(root / "plan.pdf.bak", "x");
    write(root / "notes.txt", "x");
    write(root / "~$boq.xlsx", "x");
    write(root / ".git" / "x.pdf", "x");
    write(root / ".hidden.pdf", "x");
    write(root / "b" / "boq.xlsx", "x");
    write(root / "a" / "1" / "2" / "3" / "deep4.dwg", "x");       // four levels below: listed
    write(root / "a" / "1" / "2" / "3" / "4" / "deep5.dwg", "x");  // five: not
    write(dir / "outside" / "escape.pdf", "x");
    // Links to folders are not followed: this one leads out of the chosen root, and loop leads
    // back to it, so following it would list the same files again. A link to a file is listed, as
    // plan-link.pdf shows.
    fs::create_directory_symlink(dir / "outside", root / "link");
    fs::create_symlink(root / "Plan.PDF", root / "plan-link.pdf");
    fs::create_directory_symlink(root, root / "b" / "loop");

    dialogs.folder_answers.push_back(root.string());
    json got = pick_folder(dialogs, picked);
    EXPECT_EQ(got["root"], "المشروع");
    std::vector<std::string> rels;
    for (const auto& f : got["files"]) {
        rels.push_back(f["rel"]);
        EXPECT_EQ(f["path"], (root / f["rel"].get<std::string>()).string());
        EXPECT_TRUE(picked.is_opened(f["path"]));
    }
    // The list is sorted by the bytes of rel, so the capital P comes before a, and plan-link.pdf
    // comes after the files of the sub-folders although it lies in the root itself.
    EXPECT_EQ(rels, (std::vector<std::string>{"Plan.PDF", "a/1/2/3/deep4.dwg", "b/boq.xlsx", "plan-link.pdf"}));
    // Choosing a folder registers the files found in it, but not the folder's own path.
    EXPECT_FALSE(picked.is_opened(root.string()));
    EXPECT_TRUE(pick_folder(dialogs, picked).is_null());
}

TEST_F(PickedTest, FolderWalkStopsAt1500InVisitOrder) {
    fs::path root = dir / "big";
    fs::create_directories(root / "zz");
    write(root / "zz" / "later.pdf", "x");  // sub-folders are visited after the folder's own files
    char name[32];
    // 2000 files in the root alone exceed the limit of 1500, so the walk ends before it gets to
    // zz.
    for (int i = 0; i < 2000; ++i) {
        // The leading zeros make the order of names the same as the order of numbers, so the 1500
        // files kept must run from p0000 to p1499.
        snprintf(name, sizeof name, "p%04d.pdf", i);
        int fd = ::open((root / name).c_str(), O_CREAT | O_WRONLY, 0644);
        ::close(fd);
    }
    FolderWalk walk = walk_folder(root);
    ASSERT_EQ(walk.files.size(), 1500u);
    EXPECT_EQ(walk.files.front().rel, "p0000.pdf");
    EXPECT_EQ(walk.files.back().rel, "p1499.pdf");
    EXPECT_TRUE(std::is_sorted(walk.files.begin(), walk.files.end(),
                               [](const auto& a, const auto& b) { return a.rel < b.rel; }));
    // The root is named after the last component of its path: the top of the file system has none,
    // and a trailing slash is ignored.
    EXPECT_EQ(walk_folder("/").root, "");
    EXPECT_EQ(walk_folder(root.string() + "/").root, "big");
}

}  // namespace
