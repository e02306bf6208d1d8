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
#include "storage/data_key.hpp"
#include "storage/snapshots.hpp"
#include "storage_support.hpp"

using namespace brs;
using namespace brs::storage;
using namespace brs::storage::testing;

namespace {

// A file system in memory that keeps, beside what a program sees, what a power cut would leave:
// file data as of its last fsync and folder entries as of the folder's last fsync.
class MemDisk : public Disk {
public:
    MemDisk() { m_entries["/"]; m_durable["/"]; }

    // The state a power cut right now would leave, as a disk of its own.
    std::unique_ptr<MemDisk> after_power_cut() const {
        auto out = std::make_unique<MemDisk>();
        out->clock = clock;
        copy_durable("/", *out);
        return out;
    }
    // Folders that exist durably before a test begins.
    void seed_dirs(const fs::path& dir) {
        auto made = make_dirs(*this, dir);
        ASSERT_TRUE(made.ok());
    }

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
        return FileInfo{n.data.size(), n.mtime, n.dir};
    }
    Result<std::vector<std::string>, int> list(const fs::path& d) override {
        auto ino = TRY(lookup(d));
        if (!m_inodes.at(ino).dir) return fail(ENOTDIR);
        std::vector<std::string> names;
        for (const auto& [name, _] : m_entries.at(key(d))) names.push_back(name);
        return names;
    }
    Result<void, int> make_dir(const fs::path& d) override {
        auto& parent = *TRY(folder_of(d));
        if (parent.count(name(d))) return fail(EEXIST);
        parent[name(d)] = new_inode(true);
        m_entries[key(d)];
        changed();
        return {};
    }
    Result<void, int> write(const fs::path& p, std::string_view bytes) override {
        auto& parent = *TRY(folder_of(p));
        auto it = parent.find(name(p));
        if (it == parent.end()) it = parent.emplace(name(p), new_inode(false)).first;
        auto& n = m_inodes.at(it->second);
        if (n.dir) return fail(EISDIR);
        n.data = std::string(bytes);
        n.mtime = clock;
        changed();
        return {};
    }
    Result<void, int> sync_file(const fs::path& p) override {
        auto ino = TRY(lookup(p));
        m_inodes.at(ino).durable = m_inodes.at(ino).data;
        changed();
        return {};
    }
    Result<void, int> sync_dir(const fs::path& d) override {
        auto ino = TRY(lookup(d));
        if (!m_inodes.at(ino).dir) return fail(ENOTDIR);
        m_durable[key(d)] = m_entries.at(key(d));
        changed();
        return {};
    }
    Result<void, int> rename(const fs::path& a, const fs::path& b) override { return move(a, b, true); }
    Result<void, int> rename_no_replace(const fs::path& a, const fs::path& b) override { return move(a, b, false); }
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
        if (m_inodes.at(it->second).dir) {
            if (!m_entries.at(key(p)).empty()) return fail(ENOTEMPTY);
            m_entries.erase(key(p));
        }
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

    static std::string key(const fs::path& p) { return p.lexically_normal().string(); }
    static std::string name(const fs::path& p) { return p.filename().string(); }

    int new_inode(bool dir) {
        m_inodes[m_next] = Inode{dir, {}, {}, clock};
        return m_next++;
    }
    void changed() {
        if (on_change) on_change();
    }
    Result<Folder*, int> folder_of(const fs::path& p) {
        auto parent = key(p.parent_path());
        auto it = m_entries.find(parent);
        if (it == m_entries.end()) return fail(ENOENT);
        return &it->second;
    }
    Result<int, int> lookup(const fs::path& p) {
        if (key(p) == "/") return 0;
        auto& parent = *TRY(folder_of(p));
        auto it = parent.find(name(p));
        if (it == parent.end()) return fail(ENOENT);
        return it->second;
    }
    Result<void, int> move(const fs::path& a, const fs::path& b, bool replace) {
        auto& from = *TRY(folder_of(a));
        auto it = from.find(name(a));
        if (it == from.end()) return fail(ENOENT);
        if (m_inodes.at(it->second).dir) return fail(EXDEV);  // folders are never renamed by a save
        auto& to = *TRY(folder_of(b));
        if (to.count(name(b)) && (!replace || m_inodes.at(to[name(b)]).dir)) return fail(EEXIST);
        int ino = it->second;
        from.erase(it);
        to[name(b)] = ino;
        changed();
        return {};
    }
    void copy_durable(const std::string& dir, MemDisk& out) const {
        auto d = m_durable.find(dir);
        if (d == m_durable.end()) return;
        for (const auto& [n, ino] : d->second) {
            auto path = (fs::path(dir) / n).string();
            const auto& node = m_inodes.at(ino);
            if (node.dir) {
                (void)out.make_dir(path);
                copy_durable(path, out);
            } else {
                (void)out.write(path, node.durable);
                (void)out.sync_file(path);
            }
        }
        (void)out.sync_dir(dir);
    }

    std::map<int, Inode> m_inodes{{0, Inode{true}}};
    int m_next = 1;
    std::map<std::string, Folder> m_entries;
    std::map<std::string, Folder> m_durable;
};

// What must hold however a save was cut short: the database opens without the previous copy and is
// the text before or after the save, every listed snapshot opens, and the next save goes through.
void check_after_cut(MemDisk& disk, DataFolder& f, const std::optional<std::string>& before,
                     const std::string& after, const std::string& where) {
    auto loaded = load_company(disk, f.base(), f.active());
    ASSERT_TRUE(loaded.ok()) << where << ": " << loaded.error();
    EXPECT_FALSE(loaded->from_backup) << where;
    EXPECT_TRUE(loaded->text == before || loaded->text == after) << where;
    if (loaded->text) {
        EXPECT_TRUE(load_data_key(disk, f.base()).ok()) << where;
    }
    for (auto& s : snapshots_list(f.dir, disk)) {
        auto r = snapshot_read(f.dir, s["name"].get<std::string>(), disk);
        EXPECT_TRUE(r.ok()) << where << " " << s["name"] << ": " << (r.ok() ? "" : r.error());
    }
    auto next = db_save(f.dir, f.lock, R"({"after":"cut"})", disk);
    ASSERT_TRUE(next.ok()) << where << ": " << next.error();
    EXPECT_EQ(load_company(disk, f.base(), f.active()).release_value().text, R"({"after":"cut"})") << where;
}

}  // namespace

TEST(CrashPoints, EveryStepOfASaveLeavesTheOldOrTheNewDatabase) {
    DataFolder f("crash-points");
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
    };
    std::optional<std::string> before;
    size_t points = 0;
    for (const auto& s : saves) {
        disk.clock = 1'700'000'000 + s.day_offset * 86400;
        std::vector<std::unique_ptr<MemDisk>> cuts;
        disk.on_change = [&] { cuts.push_back(disk.after_power_cut()); };
        ASSERT_TRUE(db_save(f.dir, f.lock, s.text, disk).ok());
        disk.on_change = nullptr;
        for (size_t i = 0; i < cuts.size(); ++i)
            check_after_cut(*cuts[i], f, before, s.text, s.text + " step " + std::to_string(i));
        points += cuts.size();
        // Once the save has returned, a power cut keeps it.
        auto kept = disk.after_power_cut();
        EXPECT_EQ(load_company(*kept, f.base(), f.active()).release_value().text, s.text);
        before = s.text;
    }
    EXPECT_GT(points, 20u);
}

// ---------------------------------------------------------------- killed writer

namespace {

std::string counted_text(uint64_t n, size_t size) {
    std::string head = "{\"n\":" + std::to_string(n) + ",\"pad\":\"";
    std::string text = head + std::string(size > head.size() + 2 ? size - head.size() - 2 : 0, 'x') + "\"}";
    return text;
}

std::optional<uint64_t> counter_of(const std::optional<std::string>& text) {
    unsigned long long n = 0;
    if (!text || std::sscanf(text->c_str(), "{\"n\":%llu,", &n) != 1) return std::nullopt;
    return n;
}

// The child: saves texts of growing sizes carrying a counter, telling the parent before and after each.
[[noreturn]] void save_forever(DataFolder& f, uint64_t first, int report) {
    const size_t sizes[] = {1 << 10, 64 << 10, 1 << 20, 8 << 20};
    uint64_t n = first;
    PosixDisk disk([&n] { return static_cast<int64_t>(1'700'000'000 + (n / 3) * 86400); });
    for (;; ++n) {
        auto text = counted_text(n, sizes[n % 4]);
        uint64_t begun = n, done = n | (uint64_t{1} << 63);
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
    std::mt19937 rng(20261231);
    std::optional<uint64_t> current;  // the counter of the text on disk
    uint64_t next = 1;
    int started_empty = 0;

    for (int kill = 0; kill < 200; ++kill) {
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
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);

        std::optional<uint64_t> begun, done;
        uint64_t rec = 0;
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
        auto last = done ? done : current;
        EXPECT_TRUE(got == last || (begun && got == begun)) << where;
        if (fs::exists(f.base() / "key.dpapi")) {
            EXPECT_TRUE(load_data_key(real_disk(), f.base()).ok()) << where;
        } else {
            EXPECT_FALSE(loaded->text.has_value()) << where;
        }
        for (auto& s : snapshots_list(f.dir)) {
            auto r = snapshot_read(f.dir, s["name"].get<std::string>());
            EXPECT_TRUE(r.ok()) << where << " " << s["name"];
        }

        // Whatever temporary file the kill left, the next save goes through, and leaves seven at most.
        next = (begun ? *begun : first) + 1;
        auto resumed = db_save(f.dir, f.lock, counted_text(next, 100));
        ASSERT_TRUE(resumed.ok()) << where << ": " << resumed.error();
        EXPECT_LE(snapshots_list(f.dir).size(), snapshots_kept) << where;
        for (auto& e : fs::directory_iterator(f.active() / "backups"))
            EXPECT_EQ(e.path().extension(), ".brs") << where << " " << e.path();
        current = next++;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(started_empty, 8);
}
