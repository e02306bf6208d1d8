// The take-off document store: keys, size limit, trash and its restore, backups and their names, the
// listing rule, plain documents of older versions, the housekeeping at database load, and the commands.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/command_table.hpp"
#include "app/dispatcher.hpp"
#include "app_fakes.hpp"
#include "platform/protect.hpp"
#include "storage/company_db.hpp"
#include "storage/container.hpp"
#include "storage_support.hpp"
#include "takeoff/store.hpp"

namespace brs {
namespace {

namespace fs = std::filesystem;
using takeoff::Folders;

// Reads the raw bytes on disk, past the store, so a test can tell a sealed file from a plain one.
// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Plants a file without going through the store, which is how the tests create plain documents,
// damaged containers and names that the store itself would not write. Parent folders are made on
// demand and an existing file is replaced.
void spit(const fs::path& p, std::string_view bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The key table below shows that only 64-character keys can be trashed, so tests that need the
// trash use this key. The 32-character one mixes upper and lower case and serves as a valid key
// that trash skips.
const std::string key64(64, 'a');
const std::string key32 = "0123456789abcdef0123456789ABCDEF";

// Gives each test its own folder tree, user key file and settable clock. The document folder lies
// under the active profile, and `docs()` must name the same folder the store uses, because the
// tests plant and inspect files there directly.
class TakeoffStore : public testing::Test {
protected:
    void SetUp() override {
        // Process id plus test name keeps test processes that run at the same time out of each
        // other's folders.
        root = fs::temp_directory_path() /
               ("brs-takeoff-" + std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "data" / "profiles" / "acct");
        // Has to come before the first save or load, so that sealing works with a key inside the
        // test folder, which TearDown removes along with everything else.
        platform::set_user_key_path(root / "user.key");
        f = {root / "data", root / "data" / "profiles" / "acct"};
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path docs() const { return f.active / "takeoffs"; }

    fs::path root;
    Folders f;
    std::atomic<int64_t> clock{1'000'000'000};
    // The lambda reads `clock` at each call, so assigning `clock` in a test changes the stamp of
    // the next trashed copy at once. `clock` is declared first and is therefore initialised before
    // the disk that refers to it.
    storage::PosixDisk disk{[this] { return clock.load(); }};
};

TEST_F(TakeoffStore, KeysAreCheckedByEveryCommandButTrashSkipsThem) {
    struct Case {
        std::string key;
        bool valid;
        bool trashable;
    };
    // The valid range is 16 to 64 hexadecimal digits in either case, with 15 and 65 just outside.
    // The "../../" key is 6 + 58 = 64 characters long, so its characters and not its length make
    // it invalid.
    const Case cases[] = {
        {std::string(15, 'a'), false, false}, {std::string(16, 'a'), true, false}, {std::string(63, 'F'), true, false},
        {std::string(64, 'F'), true, true},   {std::string(65, 'a'), false, false}, {std::string(63, 'a') + "g", false, false},
        {"../../" + std::string(58, 'a'), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto saved = takeoff::save(disk, f, c.key, "{}");
        auto loaded = takeoff::load(disk, f, c.key);
        auto bsaved = takeoff::backup_save(disk, f, c.key, 1, 1, "{}");
        auto blist = takeoff::backup_list(disk, f, c.key);
        auto bload = takeoff::backup_load(disk, f, c.key, 1);
        if (!c.valid) {
            // Takes the error's address for a failed result and null for a successful one, so a
            // command that accepted the bad key is caught by the null check.
            for (const CommandError* e : {saved ? nullptr : &saved.error(), loaded ? nullptr : &loaded.error(),
                                          bsaved ? nullptr : &bsaved.error(), blist ? nullptr : &blist.error(),
                                          bload ? nullptr : &bload.error()}) {
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(e->code, "bad_request");
                EXPECT_EQ(e->message, "مفتاح حصر غير صالح");
            }
            spit(docs() / (c.key + ".json"), "{}");  // even a file under that name is not trashed
        } else {
            ASSERT_TRUE(saved);
            ASSERT_TRUE(loaded);
            EXPECT_EQ(loaded.value(), std::optional<std::string>("{}"));
            ASSERT_TRUE(bsaved && blist && bload);
            EXPECT_EQ(bload.value(), std::optional<std::string>("{}"));
        }
        // A file exists under the key in both branches by now, so a count of 0 means the key was
        // skipped, not that there was nothing to move. The 16-digit key shows this: it was saved
        // and loaded, yet trash returns 0.
        EXPECT_EQ(takeoff::trash(disk, f, {c.key}), c.trashable ? 1u : 0u);
    }
    EXPECT_FALSE(fs::exists(root / "x.json"));
}

TEST_F(TakeoffStore, SizeLimitIsExactAndCheckedBeforeTheKey) {
    // The limit is inclusive: `document_max` bytes are accepted, and one byte more is refused for
    // documents and backups alike.
    std::string at_limit(takeoff::document_max, 'x');
    ASSERT_TRUE(takeoff::save(disk, f, key64, at_limit));
    EXPECT_EQ(takeoff::load(disk, f, key64).value(), std::optional<std::string>(at_limit));
    ASSERT_TRUE(takeoff::backup_save(disk, f, key64, 7, 1, at_limit));

    std::string over(takeoff::document_max + 1, 'x');
    // "bad" is also an invalid key, yet the answer is still `too_large` rather than `bad_request`.
    // That fixes the order of the two checks.
    for (const std::string& key : {key64, std::string("bad")}) {
        auto s = takeoff::save(disk, f, key, over);
        ASSERT_FALSE(s);
        EXPECT_EQ(s.error().code, "too_large");
        EXPECT_EQ(s.error().message, "الحصر أكبر من المسموح حفظه.");
        auto b = takeoff::backup_save(disk, f, key, 8, 1, over);
        ASSERT_FALSE(b);
        EXPECT_EQ(b.error().code, "too_large");
        EXPECT_EQ(b.error().message, "النسخة الاحتياطية أكبر من المسموح حفظه.");
    }
    // The refused saves must not have touched the document stored before them.
    EXPECT_EQ(takeoff::load(disk, f, key64).value(), std::optional<std::string>(at_limit));
}

TEST_F(TakeoffStore, DocumentsAreSealedAndReplacedWhole) {
    ASSERT_TRUE(takeoff::save(disk, f, key64, R"({"name":"حصر الخرسانة"})"));
    std::string bytes = slurp(docs() / (key64 + ".json"));
    EXPECT_TRUE(storage::is_container(bytes));
    // The name's plain text must not be readable in the file, which a container that merely
    // wrapped the document would fail.
    EXPECT_EQ(bytes.find("الخرسانة"), std::string::npos);
    // The new document is shorter than the old one, so any bytes left over from the first save
    // would show up in the load below.
    ASSERT_TRUE(takeoff::save(disk, f, key64, "[]"));
    EXPECT_EQ(takeoff::load(disk, f, key64).value(), std::optional<std::string>("[]"));
    EXPECT_FALSE(fs::exists(docs() / (key64 + ".tmp")));
    EXPECT_EQ(takeoff::load(disk, f, key32).value(), std::nullopt);  // unknown key: null, not an error
}

TEST_F(TakeoffStore, ADiskFullDuringASaveKeepsTheSavedDocument) {
    ASSERT_TRUE(takeoff::save(disk, f, key64, R"({"v":1})"));
    const std::string bytes = slurp(docs() / (key64 + ".json"));
    std::string large;
    while (large.size() < 2'000'000) large += R"({"id":7,"label":"جدار خارجي","len":12.5},)";
    // The write fails at the first byte, part of the way through, and close to the end of a
    // document of at least 2,000,000 bytes. At each point the old file must survive byte for byte.
    for (size_t limit : {size_t{0}, size_t{300000}, size_t{1'900'000}}) {
        Result<void> saved;
        {
            // Lives only for this inner block, so the limit applies to the save and not to the
            // checks after it.
            storage::testing::FileSizeLimit disk_full(limit);
            saved = takeoff::save(disk, f, key64, large);
        }
        ASSERT_FALSE(saved) << limit;
        EXPECT_EQ(saved.error().code, "file");
        EXPECT_EQ(saved.error().message, "تعذّر حفظ الحصر: تعذّرت الكتابة: " + storage::error_text(EFBIG));
        EXPECT_EQ(slurp(docs() / (key64 + ".json")), bytes) << limit;
        EXPECT_EQ(takeoff::load(disk, f, key64).value(), std::optional<std::string>(R"({"v":1})"));
    }
}

TEST_F(TakeoffStore, PlainDocumentsOfOlderVersionsAreReturnedThenSealed) {
    spit(docs() / (key32 + ".json"), R"({"old":true})");
    // The first load returns the plain text and also rewrites the file as a container. The second
    // load below then reads the sealed form and must give the same text.
    EXPECT_EQ(takeoff::load(disk, f, key32).value(), std::optional<std::string>(R"({"old":true})"));
    EXPECT_TRUE(storage::is_container(slurp(docs() / (key32 + ".json"))));
    EXPECT_EQ(takeoff::load(disk, f, key32).value(), std::optional<std::string>(R"({"old":true})"));

    // The byte 0xff cannot occur in UTF-8, so this plain file is refused as text instead of being
    // returned or sealed.
    spit(docs() / (key64 + ".json"), std::string("\xff\xfe{", 3));
    auto bad = takeoff::load(disk, f, key64);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, "file");
    EXPECT_EQ(bad.error().message, "الملف ليس نصاً صالحاً");

    // A sealed file that does not open under this folder's key is a file failure, and stays as it is.
    std::string sealed = slurp(docs() / (key32 + ".json"));
    // One flipped bit in the last byte is enough for the load to fail. The file must then stay
    // exactly as it was, neither rewritten nor treated as a plain document.
    sealed[sealed.size() - 1] ^= 1;
    spit(docs() / (key32 + ".json"), sealed);
    auto broken = takeoff::load(disk, f, key32);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().code, "file");
    EXPECT_EQ(slurp(docs() / (key32 + ".json")), sealed);
}

TEST_F(TakeoffStore, TrashAndTheNewestCopyComesBack) {
    ASSERT_TRUE(takeoff::save(disk, f, key64, "live"));
    clock = 50;
    // The same key twice in one request: the first pass moves the file, the second finds nothing,
    // so the count is 1. The copy is named after the key and the clock, here ".50.json".
    EXPECT_EQ(takeoff::trash(disk, f, {key64, key64}), 1u);  // the second is no longer there
    EXPECT_TRUE(fs::exists(docs() / "trash" / (key64 + ".50.json")));
    EXPECT_EQ(takeoff::list(disk, f), std::vector<std::string>{});

    // Removes this copy so that only the stamps 100 and 200 compete in the restore below.
    fs::remove(docs() / "trash" / (key64 + ".50.json"));
    ASSERT_TRUE(takeoff::save(disk, f, key64, "first"));
    clock = 100;
    ASSERT_EQ(takeoff::trash(disk, f, {key64}), 1u);
    // No load may come between the trashing and this save: with no live document, a load would
    // bring the "first" copy back out of the trash.
    ASSERT_TRUE(takeoff::save(disk, f, key64, "second"));
    clock = 200;
    ASSERT_EQ(takeoff::trash(disk, f, {key64}), 1u);
    // Another key's copy with a greater stamp, and a key that differs only in case, are not this key's.
    std::string upper(64, 'A');
    spit(docs() / "trash" / (upper + ".300.json"), "other");

    // With no live document left, the load picks the greatest stamp among this key's copies, 200
    // over 100, and moves that file out of the trash. The older copy stays where it is.
    EXPECT_EQ(takeoff::load(disk, f, key64).value(), std::optional<std::string>("second"));
    EXPECT_TRUE(fs::exists(docs() / "trash" / (key64 + ".100.json")));
    EXPECT_FALSE(fs::exists(docs() / "trash" / (key64 + ".200.json")));
    EXPECT_TRUE(fs::exists(docs() / "trash" / (upper + ".300.json")));

    clock = -5;  // a clock before 1970 stamps 0
    // The count of 1 also shows that the earlier load really put the document back in its place,
    // since nothing has saved it again since then.
    ASSERT_EQ(takeoff::trash(disk, f, {key64}), 1u);
    EXPECT_TRUE(fs::exists(docs() / "trash" / (key64 + ".0.json")));
}

// The real disk, but the live document cannot be read: permission denied.
class DeniedDisk : public storage::PosixDisk {
public:
    explicit DeniedDisk(fs::path denied) : m_denied(std::move(denied)) {}
    // Refuses exactly one path and passes the rest to the real disk. File modes would not do, as
    // they do not stop a test run as root. The comparison is by path, so the denied path must be
    // built the way the store builds it.
    Result<std::string, int> read(const fs::path& p) override {
        if (p == m_denied) return fail(EACCES);
        return PosixDisk::read(p);
    }
    // Refused as well, so the store gets the same answer whether it asks for the file's state or
    // its content first.
    Result<storage::FileInfo, int> stat(const fs::path& p) override {
        if (p == m_denied) return fail(EACCES);
        return PosixDisk::stat(p);
    }

private:
    fs::path m_denied;
};

TEST_F(TakeoffStore, AnUnreadableDocumentIsAnErrorAndTheTrashStaysPut) {
    ASSERT_TRUE(takeoff::save(disk, f, key64, "in the trash"));
    clock = 100;
    ASSERT_EQ(takeoff::trash(disk, f, {key64}), 1u);
    // Now a live document and a trashed copy exist side by side. If the load took "permission
    // denied" for "not there", it would restore the old copy over the live one.
    ASSERT_TRUE(takeoff::save(disk, f, key64, "live"));
    DeniedDisk denied(docs() / (key64 + ".json"));
    auto r = takeoff::load(denied, f, key64);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, "file");
    EXPECT_TRUE(fs::exists(docs() / "trash" / (key64 + ".100.json")));
    // The real disk still reads the live text, so the failed load changed nothing.
    EXPECT_EQ(takeoff::load(disk, f, key64).value(), std::optional<std::string>("live"));
}

TEST_F(TakeoffStore, KilledDuringSavesLeavesADocumentThatOpens) {
    // Two documents of 1 MiB, each made of a single letter, so a file mixed from two saves would
    // equal neither.
    const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
    // Needed before the first round: a child may be killed before it finishes any save, and the
    // load must still find a document.
    ASSERT_TRUE(takeoff::save(disk, f, key64, a));
    // The wait before the kill grows from 2 ms in round 0 to 18.5 ms in round 11, so the kills
    // land at different moments of a save.
    for (int round = 0; round < 12; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            storage::PosixDisk own;
            // Runs until SIGKILL, so the child never returns into the test framework or reaches
            // TearDown, which would delete the folder the parent still uses.
            for (int i = 0;; ++i) (void)takeoff::save(own, f, key64, i % 2 ? a : b);
        }
        ::usleep(static_cast<useconds_t>(2000 + round * 1500));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child has been reaped by now, so no writer is active while the parent reads.
        auto r = takeoff::load(disk, f, key64);
        ASSERT_TRUE(r) << r.error().message;
        ASSERT_TRUE(r.value());
        EXPECT_TRUE(*r.value() == a || *r.value() == b) << "round " << round;
    }
}

TEST_F(TakeoffStore, BackupNamesAndPruning) {
    for (uint64_t at = 1; at <= 11; ++at)
        ASSERT_TRUE(takeoff::backup_save(disk, f, key64, at * 10, static_cast<uint32_t>(at), "b" + std::to_string(at)));
    // Eleven backups were made with `at` from 10 to 110 and ten are kept, so the one at 10 was
    // pruned. The list runs from oldest to newest.
    auto list = takeoff::backup_list(disk, f, key64).value();
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front().at, 20u);
    EXPECT_EQ(list.back().at, 110u);
    EXPECT_EQ(takeoff::backup_load(disk, f, key64, 10).value(), std::nullopt);
    EXPECT_EQ(takeoff::backup_load(disk, f, key64, 110).value(), std::optional<std::string>("b11"));

    struct Name {
        const char* file;
        std::optional<std::pair<uint64_t, uint32_t>> parsed;
    };
    // A name is two decimal numbers joined by a dash, with a lower-case ".json". One leading plus
    // is accepted on each number. The first must fit 64 bits and the second 32, so the largest
    // values parse and one more fails.
    const Name names[] = {
        {"5-3.json", {{5, 3}}},
        {"+5-+3.json", {{5, 3}}},
        {"18446744073709551615-4294967295.json", {{UINT64_MAX, UINT32_MAX}}},
        {"18446744073709551616-1.json", std::nullopt},
        {"1-4294967296.json", std::nullopt},
        {"5-.json", std::nullopt},
        {"-3.json", std::nullopt},
        {"5-x.json", std::nullopt},
        {"53.json", std::nullopt},
        {"5-3-2.json", std::nullopt},
        {"++5-3.json", std::nullopt},
        {"5-3.JSON", std::nullopt},
        {"5-3.tmp", std::nullopt},
    };
    for (const Name& n : names) EXPECT_EQ(takeoff::parse_backup_name(n.file), n.parsed) << n.file;

    // Unparsable files are ignored by list, load and pruning alike.
    fs::path dir = docs() / "backups" / key64;
    spit(dir / "1-x.json", "junk");
    spit(dir / "nodash.json", "junk");
    // The ten parsable backups become eleven and the one at 20 goes, leaving 30 as the oldest. The
    // two junk files neither count towards the ten nor get deleted.
    ASSERT_TRUE(takeoff::backup_save(disk, f, key64, 200, 1, "b12"));
    list = takeoff::backup_list(disk, f, key64).value();
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front().at, 30u);
    EXPECT_TRUE(fs::exists(dir / "1-x.json"));
    EXPECT_TRUE(fs::exists(dir / "nodash.json"));
    // "1-x.json" starts with the requested number but does not parse, so the answer is null.
    EXPECT_EQ(takeoff::backup_load(disk, f, key64, 1).value(), std::nullopt);
}

TEST_F(TakeoffStore, ListingRule) {
    ASSERT_TRUE(takeoff::save(disk, f, key64, "{}"));
    ASSERT_TRUE(takeoff::save(disk, f, key32, "{}"));
    // Too short for a key, though the extension is right. The three files below have the opposite
    // problem: 20 hexadecimal digits would make a valid key, but the ending is not exactly
    // ".json".
    spit(docs() / "abc.json", "{}");
    spit(docs() / (std::string(20, 'b') + ".JSON"), "{}");
    spit(docs() / (std::string(20, 'c') + ".tmp"), "{}");
    spit(docs() / (std::string(20, 'd') + ".json.tmp"), "{}");
    auto keys = takeoff::list(disk, f);
    // The order of the listing is not part of the rule. Sorted, `key32` comes first because '0'
    // precedes 'a'.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{key32, key64}));

    // With the whole folder gone, the listing is empty rather than an error.
    fs::remove_all(docs());
    EXPECT_EQ(takeoff::list(disk, f), std::vector<std::string>{});
}

TEST_F(TakeoffStore, HousekeepingSealsPurgesAndDropsOrphans) {
    clock = 10'000'000;
    // The oldest stamp that is still kept. A copy is purged only when its stamp is below this
    // value, so the one exactly at the cutoff stays.
    const int64_t cutoff = 10'000'000 - takeoff::trash_retention;
    // Twenty digits make a valid key, but trash accepts only 64, so the trashed copy below is
    // planted by hand.
    std::string live(20, '1'), trashed(20, '2'), orphan(20, '3');
    spit(docs() / (live + ".json"), "plain");
    spit(docs() / "abc.json", "ab");  // shorter than the magic: left alone
    fs::path trash = docs() / "trash";
    spit(trash / "k.1000.json", "old");
    spit(trash / ("k." + std::to_string(cutoff) + ".json"), "at the cutoff");
    spit(trash / "k.json", "no number");
    spit(trash / "k.99999999999.json", "future");
    // This recent copy is what keeps the backups of `trashed`: a key counts as an orphan only when
    // it has neither a live document nor a copy left in the trash.
    spit(trash / (trashed + "." + std::to_string(cutoff + 1) + ".json"), "recent");
    for (auto& k : {live, trashed, orphan}) ASSERT_TRUE(takeoff::backup_save(disk, f, k, 1, 1, "b"));
    // Neither folder name is a valid key, one for its characters and one for its six-digit length,
    // so housekeeping must not remove them although no document matches.
    spit(docs() / "backups" / "not-hex-name" / "1-1.json", "kept");
    spit(docs() / "backups" / "abcdef" / "1-1.json", "short name kept");

    takeoff::housekeeping(disk, f);

    EXPECT_TRUE(storage::is_container(slurp(docs() / (live + ".json"))));
    EXPECT_EQ(takeoff::load(disk, f, live).value(), std::optional<std::string>("plain"));
    EXPECT_EQ(slurp(docs() / "abc.json"), "ab");
    EXPECT_FALSE(fs::exists(trash / "k.1000.json"));
    EXPECT_TRUE(fs::exists(trash / ("k." + std::to_string(cutoff) + ".json")));
    EXPECT_TRUE(fs::exists(trash / "k.json"));
    EXPECT_TRUE(fs::exists(trash / "k.99999999999.json"));
    EXPECT_TRUE(fs::exists(docs() / "backups" / live));
    EXPECT_TRUE(fs::exists(docs() / "backups" / trashed));
    EXPECT_FALSE(fs::exists(docs() / "backups" / orphan));
    EXPECT_TRUE(fs::exists(docs() / "backups" / "not-hex-name"));
    EXPECT_TRUE(fs::exists(docs() / "backups" / "abcdef"));
}

TEST_F(TakeoffStore, HousekeepingNeverFollowsALinkOutOfTheStore) {
    fs::create_directories(root / "outside");
    spit(root / "outside" / "precious.txt", "keep");
    fs::create_directories(docs() / "backups");
    // The link's name is a valid key without a document, so housekeeping sees it as an orphaned
    // backup folder to delete. The deletion must not reach through it to the target's files.
    fs::create_directory_symlink(root / "outside", docs() / "backups" / std::string(20, '4'));
    takeoff::housekeeping(disk, f);
    EXPECT_EQ(slurp(root / "outside" / "precious.txt"), "keep");
}

// Through the dispatcher: argument types, the answers' JSON, and the hook at database load.
class TakeoffCommands : public TakeoffStore {
protected:
    void SetUp() override {
        // Must run first, as it fills in `f`, from which the data folder is set below.
        TakeoffStore::SetUp();
        add_takeoff_commands(table);
        states.dir = std::make_unique<DataDir>();
        states.dir->base = f.base;
        // Matches the profile folder in `f.active`, so the commands and the direct file checks
        // look at the same documents.
        states.dir->account = "acct";
    }
    // Works for commands that answer before `dispatch` returns: the callback writes into the local
    // `out`, which is gone once this function ends.
    Answer call(const std::string& name, json args) {
        Answer out;
        dispatch(table, states, host, Invoke{.name = name, .args = std::move(args)}, [&](Answer a) { out = std::move(a); });
        return out;
    }
    CommandTable table;
    States states;
    test::FakeHost host;
};

TEST_F(TakeoffCommands, AnswersAndArgumentTypes) {
    EXPECT_TRUE(call("takeoff_save", {{"key", key64}, {"json", "{\"a\":1}"}}).ok);
    Answer loaded = call("takeoff_load", {{"key", key64}});
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.value, "{\"a\":1}");
    EXPECT_EQ(call("takeoff_load", {{"key", key32}}).value, nullptr);
    EXPECT_EQ(call("takeoff_list", json::object()).value, json::array({key64}));
    // The largest 64-bit value must pass through the JSON arguments and answers unchanged, without
    // rounding to a floating-point number.
    Answer bs = call("takeoff_backup_save", {{"key", key64}, {"at", UINT64_MAX}, {"n", 3}, {"json", "b"}});
    EXPECT_TRUE(bs.ok) << bs.value;
    EXPECT_EQ(call("takeoff_backup_list", {{"key", key64}}).value, json::parse("[[18446744073709551615,3]]"));
    EXPECT_EQ(call("takeoff_backup_load", {{"key", key64}, {"at", UINT64_MAX}}).value, "b");

    // The argument has the right type but is no valid key, so the store's own error arrives as an
    // object with a code. The type errors below arrive as a plain string instead.
    Answer bad = call("takeoff_load", {{"key", "zz"}});
    ASSERT_FALSE(bad.ok);
    EXPECT_EQ(bad.value["code"], "bad_request");

    struct BadArgs {
        const char* name;
        json args;
        const char* key;
    };
    // In order: a negative number, one above the 32-bit maximum, a fraction, a list with a
    // non-string element, and an absent argument. The third field is the argument name that the
    // message must quote in backticks.
    const BadArgs cases[] = {
        {"takeoff_backup_save", {{"key", key64}, {"at", -1}, {"n", 3}, {"json", "b"}}, "at"},
        {"takeoff_backup_save", {{"key", key64}, {"at", 1}, {"n", 4294967296ULL}, {"json", "b"}}, "n"},
        {"takeoff_backup_save", {{"key", key64}, {"at", 1.5}, {"n", 1}, {"json", "b"}}, "at"},
        {"takeoff_trash", {{"keys", json::array({key64, 5})}}, "keys"},
        {"takeoff_save", {{"key", key64}}, "json"},
    };
    for (const BadArgs& c : cases) {
        Answer a = call(c.name, c.args);
        ASSERT_FALSE(a.ok) << c.name;
        ASSERT_TRUE(a.value.is_string()) << a.value;
        EXPECT_NE(a.value.get<std::string>().find(std::string("`") + c.key + "`"), std::string::npos) << a.value;
    }
    EXPECT_EQ(call("takeoff_list", json::object()).value, json::array({key64}));  // nothing ran

    // `key32` adds nothing to the count, so the command reports how many documents were moved and
    // not how many keys were sent.
    EXPECT_EQ(call("takeoff_trash", {{"keys", json::array({key64, key32})}}).value, 1);
}

TEST_F(TakeoffCommands, DatabaseLoadRunsTheHousekeeping) {
    // Nothing in this test loads the document through the store, so finding it sealed afterwards
    // shows that the database load ran the housekeeping on the account's folder.
    spit(docs() / (key64 + ".json"), "plain");
    auto loaded = storage::db_load(*states.dir);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_TRUE(storage::is_container(slurp(docs() / (key64 + ".json"))));
}

}  // namespace
}  // namespace brs
