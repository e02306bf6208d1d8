// A save cut short at any point leaves the old database or the new one, a key that opens and snapshots
// that open: first at every step of a simulated disk that loses what was not flushed, then with a real
// writer killed at random moments.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include "storage/company_db.hpp"
#include "storage/container.hpp"
#include "storage/data_key.hpp"
#include "storage/profiles.hpp"
#include "storage/snapshots.hpp"
#include "storage_support.hpp"

using namespace brs;
using namespace brs::storage;
using namespace brs::storage::testing;

namespace {

// A file system in memory that keeps, beside what a program sees, what a power cut would leave:
// file data as of its last fsync and each folder's entries as of that folder's last fsync. Folders are
// kept by inode, so a renamed folder keeps what was flushed inside it.
class MemDisk : public Disk {
public:
    // The root exists in the visible and in the durable state from the start; other folders join
    // the durable state at their first sync_dir.
    MemDisk() {
        m_inodes[root] = Inode{true};
        m_entries[root];
        m_durable[root];
    }

    // The state a power cut right now would leave, as a disk of its own.
    std::unique_ptr<MemDisk> after_power_cut() const {
        // The copy takes over the clock but not on_change, so work done on it does not record
        // further cuts.
        auto out = std::make_unique<MemDisk>();
        out->clock = clock;
        copy_durable(root, "/", *out);
        return out;
    }
    // Files and folders that exist durably before a test begins.
    void seed(const fs::path& file, std::string_view bytes) {
        // Syncing the file keeps its bytes and syncing its folder keeps its name; a cut needs
        // both. The folders above that one are not synced here, so make_dirs has to flush what it
        // creates.
        ASSERT_TRUE(make_dirs(*this, file.parent_path()).ok());
        ASSERT_TRUE(write(file, bytes).ok());
        ASSERT_TRUE(sync_file(file).ok());
        ASSERT_TRUE(sync_dir(file.parent_path()).ok());
    }
    void seed_dirs(const fs::path& dir) { ASSERT_TRUE(make_dirs(*this, dir).ok()); }

    // Seconds since the epoch, moved by the tests alone, so the day a save falls on is chosen and
    // not measured.
    int64_t clock = 1'700'000'000;
    // Called after every change, so a test can take the power-cut state at each step.
    std::function<void()> on_change;

    Result<std::string, int> read(const fs::path& p) override {
        auto ino = TRY(lookup(p));
        if (m_inodes.at(ino).dir) return fail(EISDIR);
        return m_inodes.at(ino).data;
    }
    Result<FileInfo, int> stat(const fs::path& p) override {
        auto ino = TRY(lookup(p));
        const auto& n = m_inodes.at(ino);
        // A folder carries no data, so its size is 0.
        return FileInfo{n.data.size(), n.mtime, n.dir};
    }
    Result<std::vector<std::string>, int> list(const fs::path& d) override {
        auto ino = TRY(lookup(d));
        if (!m_inodes.at(ino).dir) return fail(ENOTDIR);
        std::vector<std::string> names;
        for (const auto& [name, _] : m_entries.at(ino)) names.push_back(name);
        return names;
    }
    Result<void, int> make_dir(const fs::path& d) override {
        // A reference into m_entries, which stays valid while the new folder's own entry is added
        // below because a std::map does not move its elements.
        auto& parent = *TRY(folder_of(d));
        if (parent.count(name(d))) return fail(EEXIST);
        int ino = new_inode(true);
        // Gives the folder an empty visible listing but no durable one. If its parent is synced
        // and it is not, a cut brings it back empty.
        m_entries[ino];
        parent[name(d)] = ino;
        changed();
        return {};
    }
    Result<void, int> write(const fs::path& p, std::string_view bytes) override {
        auto& parent = *TRY(folder_of(p));
        auto it = parent.find(name(p));
        // A new file is a name in the visible listing alone. Written and sync_file'd but without
        // sync_dir it is gone after a cut; with sync_dir but without sync_file it comes back
        // empty.
        if (it == parent.end()) it = parent.emplace(name(p), new_inode(false)).first;
        auto& n = m_inodes.at(it->second);
        if (n.dir) return fail(EISDIR);
        // Replaces what readers see and leaves `durable` alone, so an overwritten file goes back
        // to its last synced bytes after a cut.
        n.data = std::string(bytes);
        n.mtime = clock;
        changed();
        return {};
    }
    Result<void, int> sync_file(const fs::path& p) override {
        auto ino = TRY(lookup(p));
        // Makes the bytes durable and says nothing about the name, which belongs to the folder.
        m_inodes.at(ino).durable = m_inodes.at(ino).data;
        changed();
        return {};
    }
    Result<void, int> sync_dir(const fs::path& d) override {
        auto ino = TRY(lookup(d));
        if (!m_inodes.at(ino).dir) return fail(ENOTDIR);
        // Takes the whole listing at once: additions, removals and renames made in this folder
        // since its last sync become durable together.
        m_durable[ino] = m_entries.at(ino);
        changed();
        return {};
    }
    Result<void, int> rename(const fs::path& a, const fs::path& b) override { return move(a, b, true); }
    Result<void, int> rename_no_replace(const fs::path& a, const fs::path& b) override { return move(a, b, false); }
    // Both names share one inode, so a write or a sync through either shows in the other. An
    // existing target is refused, as link() does.
    Result<void, int> link(const fs::path& a, const fs::path& b) override {
        auto ino = TRY(lookup(a));
        if (m_inodes.at(ino).dir) return fail(EPERM);
        auto& to = *TRY(folder_of(b));
        if (to.count(name(b))) return fail(EEXIST);
        to[name(b)] = ino;
        changed();
        return {};
    }
    Result<void, int> remove(const fs::path& p) override {
        auto& parent = *TRY(folder_of(p));
        auto it = parent.find(name(p));
        if (it == parent.end()) return fail(ENOENT);
        if (m_inodes.at(it->second).dir && !m_entries.at(it->second).empty()) return fail(ENOTEMPTY);
        // The inode stays in m_inodes, because a durable listing may still name it and
        // copy_durable looks it up there.
        parent.erase(it);
        changed();
        return {};
    }
    int64_t now() override { return clock; }

private:
    struct Inode {
        bool dir = false;
        std::string data;     // what readers see
        std::string durable;  // what a power cut leaves
        int64_t mtime = 0;
    };
    using Folder = std::map<std::string, int>;
    static constexpr int root = 0;

    static std::string name(const fs::path& p) { return p.filename().string(); }

    int new_inode(bool dir) {
        m_inodes[m_next] = Inode{dir, {}, {}, clock};
        return m_next++;
    }
    // Syncs report here as well as writes, since they alter what a cut would leave. The change is
    // complete by now, so a callback sees no half-done step.
    void changed() {
        if (on_change) on_change();
    }
    // Walks the visible listings from the root. Dots are resolved in the text of the path
    // beforehand, and the empty last part left by a trailing slash is skipped; the path "/" has no
    // parts and gives the root.
    Result<int, int> lookup(const fs::path& p) {
        int ino = root;
        for (const auto& part : p.lexically_normal().relative_path()) {
            if (part.empty()) continue;
            if (!m_inodes.at(ino).dir) return fail(ENOTDIR);
            auto& folder = m_entries.at(ino);
            auto it = folder.find(part.string());
            if (it == folder.end()) return fail(ENOENT);
            ino = it->second;
        }
        return ino;
    }
    // The listing that holds p's last name. The parent has to exist, while p itself need not.
    Result<Folder*, int> folder_of(const fs::path& p) {
        auto ino = TRY(lookup(p.parent_path()));
        if (!m_inodes.at(ino).dir) return fail(ENOTDIR);
        return &m_entries.at(ino);
    }
    // Moves a name, not an inode, so a folder takes its content and what was flushed in it along.
    // After a move between two folders a cut shows the old name until the source is synced and the
    // new one once the target is: syncing the source first would leave a moment with neither.
    Result<void, int> move(const fs::path& a, const fs::path& b, bool replace) {
        auto& from = *TRY(folder_of(a));
        auto it = from.find(name(a));
        if (it == from.end()) return fail(ENOENT);
        auto& to = *TRY(folder_of(b));
        auto there = to.find(name(b));
        // An existing target is replaced when replacing is asked for and both ends are files; a
        // folder on either side is refused.
        if (there != to.end() && (!replace || m_inodes.at(there->second).dir || m_inodes.at(it->second).dir))
            return fail(EEXIST);
        // Kept before the erase, which ends the iterator. The erase and the insert count as one
        // change, so no cut falls between them.
        int ino = it->second;
        from.erase(it);
        to[name(b)] = ino;
        changed();
        return {};
    }
    // Rebuilds the durable tree under `path` on the other disk, syncing as it goes so that the
    // copy is durable itself. A file with two names comes back as two files with the same bytes,
    // and modification times become the time of the cut.
    void copy_durable(int ino, const fs::path& path, MemDisk& out) const {
        auto d = m_durable.find(ino);
        // A folder that was never synced has no durable listing and stays empty, even when its
        // parent kept its name.
        if (d == m_durable.end()) return;
        for (const auto& [n, child] : d->second) {
            auto p = path / n;
            const auto& node = m_inodes.at(child);
            if (node.dir) {
                (void)out.make_dir(p);
                copy_durable(child, p, out);
            } else {
                (void)out.write(p, node.durable);
                (void)out.sync_file(p);
            }
        }
        (void)out.sync_dir(path);
    }

    std::map<int, Inode> m_inodes;
    int m_next = 1;
    std::map<int, Folder> m_entries;
    std::map<int, Folder> m_durable;
};

// What must hold however a save was cut short: the database opens without the previous copy and is
// the text before or after the save, every listed snapshot opens, and the next save goes through.
void check_after_cut(MemDisk& disk, DataFolder& f, const std::optional<std::string>& before,
                     const std::string& after, const std::string& where) {
    // Loading comes first, before the save at the end repairs or replaces what the cut left.
    auto loaded = load_company(disk, f.base(), f.active());
    ASSERT_TRUE(loaded.ok()) << where << ": " << loaded.error();
    EXPECT_FALSE(loaded->from_backup) << where;
    // Before the first save `before` holds no value, and a folder without a database then counts
    // as the old state.
    EXPECT_TRUE(loaded->text == before || loaded->text == after) << where;
    // A database that can be read needs its key; with no text yet, the key may be absent.
    if (loaded->text) {
        EXPECT_TRUE(load_data_key(disk, f.base()).ok()) << where;
    }
    for (auto& s : snapshots_list(f.dir, disk)) {
        auto r = snapshot_read(f.dir, s["name"].get<std::string>(), disk);
        EXPECT_TRUE(r.ok()) << where << " " << s["name"] << ": " << (r.ok() ? "" : r.error());
    }
    // A cut may fall where there is no previous copy, which is allowed; one that exists has to
    // open with the current key.
    if (auto bak = disk.read(f.active() / "company.brs.bak"); bak.ok()) {
        auto key = load_data_key(disk, f.base());
        ASSERT_TRUE(key.ok()) << where;
        EXPECT_TRUE(decrypt_data(*key, *bak).ok()) << where << ": the previous copy does not open";
    }
    // Writes to the cut disk, which belongs to this one check, so the other cuts are not touched.
    auto next = db_save(f.dir, f.lock, R"({"after":"cut"})", disk);
    ASSERT_TRUE(next.ok()) << where << ": " << next.error();
    EXPECT_EQ(load_company(disk, f.base(), f.active()).release_value().text, R"({"after":"cut"})") << where;
}

}  // namespace

TEST(CrashPoints, EveryStepOfASaveLeavesTheOldOrTheNewDatabase) {
    DataFolder f("crash-points");
    // The data folder is a path on the simulated disk, which each storage call below is handed
    // explicitly.
    f.dir.base = "/m/data";
    f.use_profile("acct");
    MemDisk disk;
    disk.seed_dirs("/m/data");

    struct Step {
        std::string text;
        int64_t day_offset;
    };
    const Step saves[] = {
        {R"({"save":1})", 0},       // first run: the key, the folders, the first snapshot
        {R"({"save":2})", 0},       // the previous copy
        {R"({"save":3})", 1},       // a new day's snapshot
        {R"({"save":4})", 2},
        {"[\"" + std::string(size_t{3} << 19, 'x') + "\"]", 2},  // large: checked beside the seal
    };
    std::optional<std::string> before;
    size_t points = 0;
    int index = 0;
    for (const auto& s : saves) {
        ++index;
        // One offset is 86400 seconds. The start falls in day 19675 since the epoch, so the saves
        // run on days 19675, 19675, 19676, 19677 and 19677.
        disk.clock = 1'700'000'000 + s.day_offset * 86400;
        std::vector<std::unique_ptr<MemDisk>> cuts;
        disk.on_change = [&] { cuts.push_back(disk.after_power_cut()); };
        ASSERT_TRUE(db_save(f.dir, f.lock, s.text, disk).ok());
        // The callback refers to `cuts`, which ends with this round, so it is dropped before then.
        disk.on_change = nullptr;
        for (size_t i = 0; i < cuts.size(); ++i)
            check_after_cut(*cuts[i], f, before, s.text,
                            "save " + std::to_string(index) + " step " + std::to_string(i));
        points += cuts.size();
        // Once the save has returned, a power cut keeps it.
        auto kept = disk.after_power_cut();
        EXPECT_EQ(load_company(*kept, f.base(), f.active()).release_value().text, s.text);
        before = s.text;
    }
    // Shows that the callback ran; with no cuts recorded the loop above would have checked
    // nothing.
    EXPECT_GT(points, 20u);
}

// ---------------------------------------------------------------- killed writer

namespace {

// Valid JSON of exactly `size` bytes as long as the frame fits. For n = 5 and size 1024 the head
// takes 14 bytes and the end 2, which leaves 1008 bytes of padding. A smaller size than the frame
// gives no padding and a longer text.
std::string counted_text(uint64_t n, size_t size) {
    std::string head = "{\"n\":" + std::to_string(n) + ",\"pad\":\"";
    std::string text = head + std::string(size > head.size() + 2 ? size - head.size() - 2 : 0, 'x') + "\"}";
    return text;
}

// No text and a text without a counter both give no value, so an empty folder compares equal to a
// writer that has saved nothing.
std::optional<uint64_t> counter_of(const std::optional<std::string>& text) {
    unsigned long long n = 0;
    if (!text || std::sscanf(text->c_str(), "{\"n\":%llu,", &n) != 1) return std::nullopt;
    return n;
}

// The child: saves texts of growing sizes carrying a counter, telling the parent before and after each.
[[noreturn]] void save_forever(DataFolder& f, uint64_t first, int report) {
    // Picked by n % 4, so counters 1, 2, 3, 4 save 64 KiB, 1 MiB, 8 MiB and 1 KiB.
    const size_t sizes[] = {1 << 10, 64 << 10, 1 << 20, 8 << 20};
    uint64_t n = first;
    // The clock follows n by reference and moves a day every third save: counters 3, 4 and 5 share
    // one day and 6 starts the next.
    PosixDisk disk([&n] { return static_cast<int64_t>(1'700'000'000 + (n / 3) * 86400); });
    for (;; ++n) {
        auto text = counted_text(n, sizes[n % 4]);
        // The top bit tells the two reports apart: save 5 sends 5 before it starts and 5 with bit
        // 63 set once it has returned.
        uint64_t begun = n, done = n | (uint64_t{1} << 63);
        // Eight bytes are below the size a pipe writes in one piece, so a kill leaves no partial
        // record. _exit skips the exit handlers and output buffers copied from the parent.
        if (::write(report, &begun, sizeof begun) != sizeof begun) ::_exit(2);
        if (!db_save(f.dir, f.lock, text, disk).ok()) ::_exit(3);
        if (::write(report, &done, sizeof done) != sizeof done) ::_exit(2);
    }
}

}  // namespace

TEST(KilledWriter, EveryKillLeavesTheLastOrTheNextText) {
    DataFolder f("killed");
    f.use_profile("acct");
    ASSERT_TRUE(dpapi_protect("warm").ok());  // the user's protection key exists before any child runs
    // A fixed seed repeats the same delays in each run, though where in a save they fall still
    // depends on the machine.
    std::mt19937 rng(20261231);
    std::optional<uint64_t> current;  // the counter of the text on disk
    uint64_t next = 1;
    int started_empty = 0;

    for (int kill = 0; kill < 200; ++kill) {
        // True for kills 0, 25, 50 and so on to 175, which makes the eight empty starts counted at
        // the end.
        const bool fresh = kill % 25 == 0;
        if (fresh) {
            fs::remove_all(f.base());
            fs::create_directories(f.base());
            current.reset();
            ++started_empty;
        }
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const uint64_t first = next;
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(fds[0]);
            // Does not return, so the child cannot run on into the parent's checks.
            save_forever(f, first, fds[1]);
        }
        ::close(fds[1]);
        // Early kills land in the key's creation and the first folders; later ones anywhere in a save.
        int us = fresh ? std::uniform_int_distribution<int>(0, 3000)(rng)
                       : std::uniform_int_distribution<int>(0, 60000)(rng);
        ::usleep(static_cast<useconds_t>(us));
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A child that left through _exit was not ended by the signal; its code tells a failed
        // report (2) from a failed save (3).
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);

        std::optional<uint64_t> begun, done;
        uint64_t rec = 0;
        // The child is gone and the parent has closed its own writing end, so the read ends after
        // the last record and does not block.
        while (::read(fds[0], &rec, sizeof rec) == sizeof rec) {
            if (rec >> 63)
                done = rec & ~(uint64_t{1} << 63);
            else
                begun = rec;
        }
        ::close(fds[0]);
        std::string where = "kill " + std::to_string(kill) + " after " + std::to_string(us) + " us";

        auto loaded = load_company(real_disk(), f.base(), f.active());
        ASSERT_TRUE(loaded.ok()) << where << ": " << loaded.error();
        EXPECT_FALSE(loaded->from_backup) << where;
        auto got = counter_of(loaded->text);
        // The last save known to be finished is the child's own, or, if it finished none, the text
        // that was there before it started.
        auto last = done ? done : current;
        // With reports 5, 5 done and 6, the text may be 5 or 6: save 6 can have landed before its
        // done report was sent.
        EXPECT_TRUE(got == last || (begun && got == begun)) << where;
        if (fs::exists(f.base() / "key.dpapi")) {
            EXPECT_TRUE(load_data_key(real_disk(), f.base()).ok()) << where;
        } else {
            // Without a key there must be no database either, since a text on disk could not be
            // opened.
            EXPECT_FALSE(loaded->text.has_value()) << where;
        }
        for (auto& s : snapshots_list(f.dir)) {
            auto r = snapshot_read(f.dir, s["name"].get<std::string>());
            EXPECT_TRUE(r.ok()) << where << " " << s["name"];
        }
        if (auto bak = real_disk().read(f.active() / "company.brs.bak"); bak.ok()) {
            EXPECT_TRUE(decrypt_data(load_data_key(real_disk(), f.base()).release_value(), *bak).ok()) << where;
        }

        // Whatever temporary file the kill left, the next save goes through, and leaves seven at most.
        next = (begun ? *begun : first) + 1;
        auto resumed = db_save(f.dir, f.lock, counted_text(next, 100));
        ASSERT_TRUE(resumed.ok()) << where << ": " << resumed.error();
        EXPECT_LE(snapshots_list(f.dir).size(), snapshots_kept) << where;
        // Any other ending would be a temporary file left behind among the snapshots.
        for (auto& e : fs::directory_iterator(f.active() / "backups"))
            EXPECT_EQ(e.path().extension(), ".brs") << where << " " << e.path();
        current = next++;
        // The rounds build on the same folder, so failures after the first would tell little.
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(started_empty, 8);
}

TEST(CrashPoints, AProfileMoveCutAnywhereLosesNothing) {
    // Paths below the base with their bytes, nested folders included. The move does not open the
    // files, so plain words serve as content.
    const std::map<std::string, std::string> entries = {
        {"company.brs", "db"},
        {"company.brs.bak", "bak"},
        {"recent-plans.json", "[\"/plans/a.pdf\"]"},
        {"recent-ai.json", "[]"},
        {"takeoffs/0123456789abcdef.json", "tk"},
        {"takeoffs/backups/0123456789abcdef/5-1.json", "tk backup"},
        {"backups/company-19676.brs", "snap"},
    };
    DataFolder f("crash-move");
    f.dir.base = "/m/data";
    MemDisk disk;
    for (const auto& [rel, bytes] : entries) disk.seed(f.dir.base / rel, bytes);
    // This list belongs to the base folder and must stay there through the move.
    disk.seed(f.dir.base / "recent-projects.json", "[]");

    std::vector<std::unique_ptr<MemDisk>> cuts;
    disk.on_change = [&] { cuts.push_back(disk.after_power_cut()); };
    auto moved = set_profile(f.dir, f.lock, "acct", disk);
    disk.on_change = nullptr;
    ASSERT_TRUE(moved.ok());
    ASSERT_EQ(moved->at("migrated"), true);
    // The finished state is checked as well, so a repeated call after a whole move has to change
    // nothing.
    cuts.push_back(disk.after_power_cut());
    EXPECT_GT(cuts.size(), 10u);

    for (size_t i = 0; i < cuts.size(); ++i) {
        auto& cut = *cuts[i];
        std::string where = "cut " + std::to_string(i) + " of " + std::to_string(cuts.size());
        // The next start signs in to the same account: everything ends up in its folder, whole.
        DataDir next;
        // A new DataDir has no active account, like a program that has just started.
        next.base = f.dir.base;
        // Works on the cut disk. Depending on the cut, this call either starts the move afresh or
        // finishes the one on record, and the checks below are the same for both.
        auto again = set_profile(next, f.lock, "acct", cut);
        ASSERT_TRUE(again.ok()) << where << ": " << again.error().message;
        EXPECT_EQ(again->at("has_data"), true) << where;
        for (const auto& [rel, bytes] : entries) {
            auto got = cut.read(next.base / "profiles" / "acct" / rel);
            EXPECT_TRUE(got.ok() && *got == bytes) << where << ": " << rel;
        }
        EXPECT_TRUE(cut.read(next.base / "recent-projects.json").ok()) << where;
        // The record of the move has to go once everything is across, or later calls would take
        // the move up again.
        EXPECT_FALSE(cut.stat(next.base / "profiles" / "move.json").ok()) << where;
    }
}
