// Profiles, guest adoption and the recent lists.
#include <gtest/gtest.h>

#include "storage/company_db.hpp"
#include "storage/profiles.hpp"
#include "storage/recent.hpp"
#include "storage_support.hpp"

using namespace brs;
using namespace brs::storage;
using namespace brs::storage::testing;

namespace {

// The names a move carries from one profile folder to another, the last two being folders. fill()
// writes further entries beside them, which must stay behind.
constexpr const char* six[] = {"company.brs", "company.brs.bak", "recent-plans.json", "recent-ai.json", "takeoffs",
                               "backups"};

// A folder holding every entry a profile can have, each marked with `tag`.
void fill(const fs::path& folder, const std::string& tag) {
    // Creating the folders again is harmless, so a profile can be filled a second time after its
    // entries have moved away.
    fs::create_directories(folder / "takeoffs");
    fs::create_directories(folder / "backups");
    fs::create_directories(folder / "dropped");
    spit(folder / "company.brs", "db " + tag);
    spit(folder / "company.brs.bak", "bak " + tag);
    spit(folder / "recent-plans.json", "[\"/plans/" + tag + "\"]");
    spit(folder / "recent-ai.json", "[]");
    spit(folder / "recent-projects.json", "[]");
    spit(folder / "project-plans.json", "[]");
    spit(folder / "takeoffs" / "0123456789abcdef.json", "tk " + tag);
    spit(folder / "backups" / "company-1.brs", "snap " + tag);
    spit(folder / "dropped" / "a.pdf", "dropped " + tag);
}

// Unwraps a result. A failure is recorded and gives a null value, on which a later ["migrated"]
// still works, so the test reports the error and does not crash.
json ok_value(Result<json> r) {
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
    return r.ok() ? r.release_value() : json();
}

// Reads the active account under the mutex that guards it; no value means that no profile has been
// set.
std::optional<std::string> account_of(DataFolder& f) {
    std::lock_guard g(f.dir.mutex);
    return f.dir.account;
}

}  // namespace

// ---------------------------------------------------------------- profiles

TEST(Profiles, AccountIdTable) {
    // Both sides of the length limit, 64 and 65, and letters outside ASCII, which are refused even
    // though they are letters.
    const std::pair<std::string, bool> cases[] = {
        {"", false},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {"Az09-_", true},
        {"guest", true},
        {"with space", false},
        {"a.b", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {"حساب", false},
        {"é", false},
    };
    for (const auto& [id, good] : cases) {
        EXPECT_EQ(valid_account_id(id), good) << id;
        // A new folder for each id, so an account accepted in an earlier row cannot show up in
        // this one.
        DataFolder f("ids");
        auto r = set_profile(f.dir, f.lock, id);
        EXPECT_EQ(r.ok(), good) << id;
        if (!r.ok()) {
            EXPECT_EQ(r.error().code, "bad_request");
            EXPECT_EQ(r.error().message, "معرّف حساب غير صالح");
            // A refused id leaves the profile unset.
            EXPECT_FALSE(account_of(f).has_value());
        }
    }
    DataFolder f("ids-guest");
    // Valid as an account id, as the table shows, but not as the account that adopts the guest's
    // data.
    auto r = adopt_guest(f.dir, f.lock, "guest");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, "bad_request");
}

// Data moves from the base when it has a database, the account is not the guest, the account has
// no database yet and no other account has one. Each row that expects no move breaks one of these
// conditions.
TEST(Profiles, MigrationConditionsTable) {
    struct Case {
        const char* key;
        bool base_has_data;
        bool target_has_data;
        const char* other_with_data;  // another profile folder holding a database, or none
        bool migrated;
    };
    const Case cases[] = {
        {"acct", true, false, nullptr, true},
        {"guest", true, false, nullptr, false},
        {"acct", false, false, nullptr, false},
        {"acct", true, true, nullptr, false},
        {"acct", true, false, "other", false},
        {"acct", true, false, "guest", true},  // the guest's data does not count as another account's
    };
    for (const auto& c : cases) {
        DataFolder f("migrate");
        if (c.base_has_data) fill(f.base(), "base");
        if (c.target_has_data) fill(f.base() / "profiles" / c.key, "target");
        if (c.other_with_data) fill(f.base() / "profiles" / c.other_with_data, "other");
        auto r = ok_value(set_profile(f.dir, f.lock, c.key));
        std::string what = std::string(c.key) + (c.base_has_data ? " base" : "") + (c.target_has_data ? " target" : "") +
                           (c.other_with_data ? std::string(" ") + c.other_with_data : "");
        EXPECT_EQ(r["migrated"], c.migrated) << what;
        // An account has data when the move brought it or when it was there before. In the "other"
        // row both are false, and the base keeps its database.
        EXPECT_EQ(r["has_data"], c.migrated || c.target_has_data) << what;
        EXPECT_EQ(account_of(f), c.key) << what;
        EXPECT_EQ(fs::exists(f.base() / "company.brs"), c.base_has_data && !c.migrated) << what;
        // The profile folder is made whether or not anything moves into it.
        EXPECT_TRUE(fs::is_directory(f.base() / "profiles" / c.key)) << what;
    }
}

TEST(Profiles, MigrationMovesTheSixEntriesOnly) {
    DataFolder f("migrate-six");
    fill(f.base(), "base");
    // The key is added to the base because it serves all profiles and has to stay there.
    spit(f.base() / "key.dpapi", "key");
    auto r = ok_value(set_profile(f.dir, f.lock, "acct"));
    EXPECT_EQ(r, (json{{"migrated", true}, {"has_data", true}}));
    auto t = f.base() / "profiles" / "acct";
    for (const char* e : six) {
        EXPECT_TRUE(fs::exists(t / e)) << e;
        EXPECT_FALSE(fs::exists(f.base() / e)) << e;
    }
    EXPECT_EQ(slurp(t / "takeoffs" / "0123456789abcdef.json"), "tk base");
    for (const char* stays : {"recent-projects.json", "project-plans.json", "dropped", "key.dpapi"}) {
        EXPECT_TRUE(fs::exists(f.base() / stays)) << stays;
        EXPECT_FALSE(fs::exists(t / stays)) << stays;
    }
    // The record of a move in progress is gone once the move is complete.
    EXPECT_FALSE(fs::exists(f.base() / "profiles" / "move.json"));
    EXPECT_EQ(f.active(), t);
}

TEST(Profiles, AHalfFailedMoveIsReportedAndFinishedByTheNextCall) {
    DataFolder f("migrate-half");
    fill(f.base(), "base");
    FaultDisk disk;
    // The fault function is asked before each operation: 0 lets it through and an errno value
    // makes it fail with that. Here the takeoffs folder alone refuses to move.
    disk.fault = [](std::string_view op, const fs::path& p) {
        return op == "rename_no_replace" && p.filename() == "takeoffs" ? EBUSY : 0;
    };
    auto r = set_profile(f.dir, f.lock, "acct", disk);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, "file");
    EXPECT_TRUE(r.error().message.starts_with("تعذّر نقل takeoffs: ")) << r.error().message;
    // The account is not made active while its data is split between two folders.
    EXPECT_FALSE(account_of(f).has_value());
    auto t = f.base() / "profiles" / "acct";
    // These come before takeoffs in the order of the move, so they are across already when it
    // fails.
    for (const char* moved : {"company.brs", "company.brs.bak", "recent-plans.json", "recent-ai.json"})
        EXPECT_TRUE(fs::exists(t / moved)) << moved;
    EXPECT_TRUE(fs::exists(f.base() / "takeoffs"));

    // The base folder no longer has data of its own, yet the next call, for any account, completes the
    // move to the account it was meant for.
    disk.fault = nullptr;
    auto again = ok_value(set_profile(f.dir, f.lock, "second", disk));
    // False although files moved during this call: the answer is about "second", and the files
    // went to "acct".
    EXPECT_EQ(again["migrated"], false);
    EXPECT_EQ(slurp(t / "takeoffs" / "0123456789abcdef.json"), "tk base");
    EXPECT_EQ(slurp(t / "backups" / "company-1.brs"), "snap base");
    EXPECT_FALSE(fs::exists(f.base() / "takeoffs"));
    EXPECT_FALSE(fs::exists(f.base() / "backups"));
    EXPECT_FALSE(fs::exists(f.base() / "profiles" / "move.json"));
    EXPECT_EQ(account_of(f), "second");
}

TEST(Profiles, AnExistingTargetFolderIsMergedWithoutOverwriting) {
    DataFolder f("migrate-merge");
    fill(f.base(), "base");
    auto t = f.base() / "profiles" / "acct";
    // Takeoffs and a recent list do not count as having data; without a database the account still
    // receives the move.
    fs::create_directories(t / "takeoffs");
    spit(t / "takeoffs" / "0123456789abcdef.json", "tk account");
    spit(t / "takeoffs" / "fedcba9876543210.json", "tk account only");
    spit(t / "recent-ai.json", "[\"/ai/account\"]");
    auto r = ok_value(set_profile(f.dir, f.lock, "acct"));
    // Entries that had to stay behind do not turn the move into a failure.
    EXPECT_EQ(r["migrated"], true);
    // The folders are joined file by file: on a clash the account's own file stays, and a file
    // that one side alone has is kept.
    EXPECT_EQ(slurp(t / "takeoffs" / "0123456789abcdef.json"), "tk account");
    EXPECT_EQ(slurp(t / "takeoffs" / "fedcba9876543210.json"), "tk account only");
    EXPECT_EQ(slurp(t / "recent-ai.json"), "[\"/ai/account\"]");
    EXPECT_EQ(slurp(t / "company.brs"), "db base");
    // What both held stays in the base folder rather than being lost.
    EXPECT_EQ(slurp(f.base() / "takeoffs" / "0123456789abcdef.json"), "tk base");
    EXPECT_EQ(slurp(f.base() / "recent-ai.json"), "[]");
}

TEST(Profiles, AdoptGuest) {
    DataFolder f("adopt");
    auto g = f.base() / "profiles" / "guest";
    auto t = f.base() / "profiles" / "acct";
    EXPECT_EQ(ok_value(adopt_guest(f.dir, f.lock, "acct")), false);  // the guest has nothing

    fill(g, "guest");
    // The guest is the active profile while its data is taken over, as when someone signs in after
    // working without an account.
    ok_value(set_profile(f.dir, f.lock, "guest"));
    EXPECT_EQ(ok_value(adopt_guest(f.dir, f.lock, "acct")), true);
    EXPECT_EQ(account_of(f), "guest");  // the active profile is the page's to change
    EXPECT_EQ(slurp(t / "company.brs"), "db guest");
    EXPECT_FALSE(fs::exists(g / "company.brs"));
    // Dropped files are not among the moved entries and stay with the guest.
    EXPECT_TRUE(fs::exists(g / "dropped" / "a.pdf"));

    // Into an account that has data: nothing moves on either side.
    fill(g, "guest2");
    EXPECT_EQ(ok_value(adopt_guest(f.dir, f.lock, "acct")), false);
    EXPECT_EQ(slurp(g / "company.brs"), "db guest2");
    EXPECT_EQ(slurp(t / "company.brs"), "db guest");
}

TEST(Profiles, SavesFollowTheActiveProfileAndShareTheBaseKey) {
    DataFolder f("profile-db");
    ASSERT_TRUE(set_profile(f.dir, f.lock, "one").ok());
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"who":"one"})").ok());
    ASSERT_TRUE(set_profile(f.dir, f.lock, "two").ok());
    // The second account starts empty and sees nothing of the first one's database.
    EXPECT_EQ(db_load(f.dir).release_value(), json(nullptr));
    ASSERT_TRUE(db_save(f.dir, f.lock, R"({"who":"two"})").ok());
    ASSERT_TRUE(set_profile(f.dir, f.lock, "one").ok());
    // Switching back finds the first text again, which also shows that the save under "two" left
    // the shared key usable for "one".
    EXPECT_EQ(db_load(f.dir).release_value(), json(R"({"who":"one"})"));
    EXPECT_TRUE(fs::exists(f.base() / "key.dpapi"));
    EXPECT_FALSE(fs::exists(f.base() / "profiles" / "one" / "key.dpapi"));
}

// ---------------------------------------------------------------- recent lists

namespace {

// A data folder with a place for plan files and the record of picked paths that recent_add asks
// for.
struct RecentFixture {
    DataFolder f{"recent"};
    Picked picked;
    // Built from `f`, which therefore has to be declared above it.
    fs::path files = f.root / "files";

    RecentFixture() { fs::create_directories(files); }

    // Writes a file and marks it as picked, which recent_add requires. Tests that need an unpicked
    // file write it with spit instead.
    std::string file(const std::string& name) {
        auto p = files / name;
        spit(p, "content of " + name);
        picked.add_opened(p.string());
        return p.string();
    }
    // The list as it stands on disk, including paths whose files are gone; paths() gives what
    // recent_list shows, where those are left out.
    json stored(const std::string& name) { return json::parse(slurp(f.active() / name)); }
    json paths(const ListKind& list) {
        json out = json::array();
        for (auto& e : recent_list(f.dir, list)) out.push_back(e["path"]);
        return out;
    }
};

}  // namespace

TEST(Recent, KindsFilesAndCaps) {
    // A null, empty, unknown or differently cased name falls back to the general list and its
    // limit of 24.
    const std::tuple<ListKind, const char*, size_t> kinds[] = {
        {"brs", "recent-projects.json", 24},
        {"ai", "recent-ai.json", 24},
        {"project", "project-plans.json", 2000},
        {std::nullopt, "recent-plans.json", 24},
        {"PROJECT", "recent-plans.json", 24},
        {"", "recent-plans.json", 24},
    };
    for (const auto& [list, file, cap] : kinds) {
        EXPECT_EQ(recent_file_name(list), file);
        EXPECT_EQ(recent_cap(list), cap);
    }
    RecentFixture r;
    // Makes a path and no file: adding does not look for the file on disk. The results are
    // therefore read from the stored list, as recent_list would leave these out.
    auto plan = [&](int i) { return (r.files / ("plan-" + std::to_string(i) + ".pdf")).string(); };
    // 1999 entries already listed, newest first; two more added push the oldest one out.
    json listed = json::array();
    for (int i = 1998; i >= 0; --i) listed.push_back(plan(i));
    spit(r.f.active() / "project-plans.json", listed.dump());
    for (int i = 0; i < 2001; ++i) {
        // Both lists below need the path to be picked first.
        r.picked.add_opened(plan(i));
        // The seeded list holds plans 1998 down to 0. Plan 1999 fills it to 2000 entries, and plan
        // 2000 pushes out plan 0, so plan 1 is last.
        if (i >= 1999) {
            ASSERT_TRUE(recent_add(r.f.dir, r.picked, plan(i), "project").ok());
        }
        // Plans 0 to 24 are 25 entries for a list of 24, so plan 0 drops out here too.
        if (i < 25) {
            ASSERT_TRUE(recent_add(r.f.dir, r.picked, plan(i), std::nullopt).ok());
        }
    }
    auto project = r.stored("project-plans.json");
    ASSERT_EQ(project.size(), 2000u);
    EXPECT_EQ(project[0], (r.files / "plan-2000.pdf").string());
    EXPECT_EQ(project[1999], (r.files / "plan-1.pdf").string());
    auto plans = r.stored("recent-plans.json");
    ASSERT_EQ(plans.size(), 24u);
    EXPECT_EQ(plans[0], (r.files / "plan-24.pdf").string());
    EXPECT_EQ(plans[23], (r.files / "plan-1.pdf").string());
    // The temporary file beside the list must be gone after the last write.
    EXPECT_FALSE(fs::exists(r.f.active() / "recent-plans.tmp"));
}

TEST(Recent, DuplicatesMoveToTheFrontAndCaseMatters) {
    RecentFixture r;
    auto a = r.file("A.pdf"), lower = r.file("a.pdf"), b = r.file("b.pdf");
    // The list grows to b, a, A; adding A again takes it out of the last place and puts it in
    // front, giving A, b, a. Names that differ by case are separate files and stay separate
    // entries.
    for (const auto& p : {a, lower, b, a}) {
        ASSERT_TRUE(recent_add(r.f.dir, r.picked, p, "brs").ok());
    }
    EXPECT_EQ(r.stored("recent-projects.json"), (json{a, b, lower}));
    auto entries = recent_list(r.f.dir, "brs");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]["name"], "A.pdf");
    // Name, size and time come from the file at the time of listing; the stored list holds paths
    // alone.
    EXPECT_EQ(entries[0]["size"], std::string("content of A.pdf").size());
    EXPECT_GT(entries[0]["modified"].get<int64_t>(), 1'600'000'000);
    // Each kind has a file of its own, so the additions do not show in another list.
    EXPECT_TRUE(r.paths("ai").empty());
}

TEST(Recent, AddNeedsAPickedPathAndOpenNeedsAListedOne) {
    RecentFixture r;
    auto picked_file = r.file("picked.dxf");
    auto stranger = (r.files / "never-picked.dxf").string();
    // The file exists, so the refusal is about how its path was obtained.
    spit(stranger, "x");
    auto refused = recent_add(r.f.dir, r.picked, stranger, std::nullopt);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, "bad_path");
    EXPECT_EQ(refused.error().message, "هذا الملف لم يُختر من نافذة البرنامج.");
    // A refused addition does not even create the list.
    EXPECT_FALSE(fs::exists(r.f.active() / "recent-plans.json"));

    // A file saved through the program's save dialog is listed like an opened one.
    auto saved = (r.files / "saved.dxf").string();
    spit(saved, "x");
    r.picked.add_save(saved);
    ASSERT_TRUE(recent_add(r.f.dir, r.picked, saved, std::nullopt).ok());
    EXPECT_EQ(r.paths(std::nullopt), std::vector<std::string>{saved});

    // Picked earlier, but not in this list: refused.
    auto open = recent_open(r.f.dir, r.picked, picked_file, std::nullopt);
    ASSERT_FALSE(open.ok());
    EXPECT_EQ(open.error().code, "bad_path");
    EXPECT_EQ(open.error().message, "هذا الملف ليس في قائمة الملفات الأخيرة.");

    // Listed (by an earlier run of the program): opened, and now readable through the file commands.
    spit(r.f.active() / "recent-plans.json", json({stranger}).dump());
    // Being in the stored list is not enough for the file commands; the path counts as opened once
    // recent_open has accepted it.
    EXPECT_FALSE(r.picked.is_opened(stranger));
    // The unknown name "anything" falls back to the general list, where the path was just written.
    ASSERT_TRUE(recent_open(r.f.dir, r.picked, stranger, "anything").ok());
    EXPECT_TRUE(r.picked.is_opened(stranger));
    EXPECT_TRUE(r.picked.require_opened(stranger).ok());
}

TEST(Recent, MissingFilesAreSkippedButKept) {
    RecentFixture r;
    auto a = r.file("a.ifc"), b = r.file("b.ifc");
    ASSERT_TRUE(recent_add(r.f.dir, r.picked, a, "ai").ok());
    ASSERT_TRUE(recent_add(r.f.dir, r.picked, b, "ai").ok());
    fs::remove(a);
    // Listing leaves out the missing file without writing the list, so the entry survives on disk.
    EXPECT_EQ(r.paths("ai"), (json{b}));
    EXPECT_EQ(r.stored("recent-ai.json"), (json{b, a}));
    spit(a, "back again");
    // The file shows again in its old place, behind b, without being added again.
    EXPECT_EQ(r.paths("ai"), (json{b, a}));

    ASSERT_TRUE(recent_remove(r.f.dir, b, "ai").ok());
    // Removing a path that is not listed succeeds and changes nothing.
    ASSERT_TRUE(recent_remove(r.f.dir, "/not/listed", "ai").ok());
    EXPECT_EQ(r.stored("recent-ai.json"), (json{a}));
}

TEST(Recent, UnreadableListsAreNotWrittenOverAndDamagedOnesRestart) {
    RecentFixture r;
    auto a = r.file("a.pdf");
    auto list = r.f.active() / "recent-plans.json";
    // The second path is there to be lost: a list started anew after a failed read would hold `a`
    // alone.
    spit(list, json({a, "/kept/b.pdf"}).dump());
    auto before = slurp(list);
    FaultDisk disk;
    // Reading this one list fails with an error other than a missing file. The list may still be
    // whole, so neither adding nor removing may replace it.
    disk.fault = [&](std::string_view op, const fs::path& p) { return op == "read" && p == list ? EACCES : 0; };
    auto add = recent_add(r.f.dir, r.picked, a, std::nullopt, disk);
    ASSERT_FALSE(add.ok());
    EXPECT_EQ(add.error().code, "file");
    auto remove = recent_remove(r.f.dir, a, std::nullopt, disk);
    ASSERT_FALSE(remove.ok());
    EXPECT_EQ(remove.error().code, "file");
    EXPECT_EQ(slurp(list), before);
    // For display an unreadable list counts as empty; nothing is written, so nothing is lost.
    EXPECT_EQ(recent_list(r.f.dir, std::nullopt, disk), json::array());

    // A failed write keeps the old list whole.
    disk.fault = [](std::string_view op, const fs::path&) { return op == "rename" ? EIO : 0; };
    // The new content is written beside the list and the failure comes at the rename, so the old
    // file has not been touched.
    auto failed = recent_remove(r.f.dir, a, std::nullopt, disk);
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().message.starts_with("تعذّر حفظ قائمة الملفات الأخيرة: ")) << failed.error().message;
    EXPECT_EQ(slurp(list), before);

    // Broken JSON, an object where an array belongs, and an array without strings. Here the read
    // itself succeeds and the content is useless, so the next addition starts a new list.
    for (const char* damaged : {"{not json", "{\"a\":1}", "[1,2]"}) {
        spit(list, damaged);
        EXPECT_EQ(recent_list(r.f.dir, std::nullopt), json::array()) << damaged;
        ASSERT_TRUE(recent_add(r.f.dir, r.picked, a, std::nullopt).ok()) << damaged;
        EXPECT_EQ(r.stored("recent-plans.json"), (json{a})) << damaged;
    }
}

TEST(Recent, ListsFollowTheActiveProfile) {
    RecentFixture r;
    auto a = r.file("a.pdf");
    // The base is empty, so this changes the active profile and moves nothing.
    ASSERT_TRUE(set_profile(r.f.dir, r.f.lock, "acct").ok());
    ASSERT_TRUE(recent_add(r.f.dir, r.picked, a, std::nullopt).ok());
    EXPECT_TRUE(fs::exists(r.f.base() / "profiles" / "acct" / "recent-plans.json"));
    EXPECT_FALSE(fs::exists(r.f.base() / "recent-plans.json"));
}

TEST(Profiles, AMoveStoppedAtAnyStepIsCompletedByTheNextCall) {
    // The process stops after `budget` changes to the disk (every later call fails, as nothing more
    // happens after a crash); the next start's call must bring every entry across, each one whole.
    for (int budget = 0;; ++budget) {
        // Each budget starts from an untouched folder, so the steps before the stop are the same
        // each time.
        DataFolder f("migrate-stop");
        fill(f.base(), "base");
        // A folder two levels down inside takeoffs, to show that nested content comes across too.
        fs::create_directories(f.base() / "takeoffs" / "backups" / "0123456789abcdef");
        spit(f.base() / "takeoffs" / "backups" / "0123456789abcdef" / "5-1.json", "tk backup");
        FaultDisk disk;
        int changes = 0;
        bool stopped = false;
        disk.fault = [&](std::string_view op, const fs::path&) {
            // Reads, stats and listings do not use up the budget; every other operation does.
            bool change = op != "read" && op != "stat" && op != "list";
            // With a budget of 2 the first two changes pass and the third fails. From then on
            // `stopped` is tested first, so reads fail as well.
            if (stopped || (change && changes++ >= budget)) stopped = true;
            return stopped ? EIO : 0;
        };
        auto first = set_profile(f.dir, f.lock, "acct", disk);
        // The budget was enough for the whole move, so every stopping point has been tried and the
        // loop can end.
        if (!stopped) {
            ASSERT_TRUE(first.ok());
            // The budget now equals the number of changes in a whole move; a small number would
            // mean that few stopping points were tried.
            EXPECT_GT(budget, 8);
            break;
        }
        std::string where = "stopped after " + std::to_string(budget) + " changes";
        // The next start: a call for another account first, which must not take the data elsewhere.
        DataDir next_start;
        next_start.base = f.base();
        // Runs on the real disk without faults, as a restarted program would.
        auto again = set_profile(next_start, f.lock, "later");
        ASSERT_TRUE(again.ok()) << where << ": " << again.error().message;
        auto t = f.base() / "profiles" / "acct";
        // The first call had either recorded its move or not. If it had, the call for "later"
        // finishes it, so the database in the folder of "acct" tells the two cases apart.
        bool began = fs::exists(t / "company.brs");
        if (began) {
            for (const char* e : six) EXPECT_FALSE(fs::exists(f.base() / e)) << where << " " << e;
            EXPECT_EQ(slurp(t / "company.brs"), "db base") << where;
            EXPECT_EQ(slurp(t / "backups" / "company-1.brs"), "snap base") << where;
            EXPECT_EQ(slurp(t / "takeoffs" / "backups" / "0123456789abcdef" / "5-1.json"), "tk backup") << where;
        } else {
            // Stopped before the move was recorded: the base keeps everything and "later" takes it.
            EXPECT_TRUE(again->at("migrated").get<bool>()) << where;
            EXPECT_EQ(slurp(f.base() / "profiles" / "later" / "company.brs"), "db base") << where;
        }
        EXPECT_FALSE(fs::exists(f.base() / "profiles" / "move.json")) << where;
        // A stop while the record was being written may leave its temporary file, which must not
        // outlast the next call.
        EXPECT_FALSE(fs::exists(f.base() / "profiles" / "move.tmp")) << where;
    }
}
