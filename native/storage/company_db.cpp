#include "storage/company_db.hpp"

#include <cerrno>
#include <future>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include "platform/fsx.hpp"
#include "storage/container.hpp"
#include "storage/data_file.hpp"
#include "storage/data_key.hpp"
#include "storage/json_check.hpp"
#include "storage/snapshots.hpp"

namespace brs::storage {
namespace {

std::mutex hooks_mutex;
std::vector<LoadHook> hooks;

// Folders whose "company.brs" did not open at the last load. Their ".bak" is then the only good copy,
// and the next save must not copy the broken file over it.
std::mutex broken_mutex;
std::set<fs::path> broken_folders;

void mark_broken(const fs::path& active, bool broken) {
    std::lock_guard g(broken_mutex);
    if (broken)
        broken_folders.insert(active);
    else
        broken_folders.erase(active);
}

bool is_broken(const fs::path& active) {
    std::lock_guard g(broken_mutex);
    return broken_folders.count(active) > 0;
}

void run_hooks(const fs::path& base, const fs::path& active) {
    std::vector<LoadHook> now;
    {
        std::lock_guard g(hooks_mutex);
        now = hooks;
    }
    for (auto& h : now) h(base, active);
}

}  // namespace

void add_db_load_hook(LoadHook hook) {
    std::lock_guard g(hooks_mutex);
    hooks.push_back(std::move(hook));
}

namespace {

// Below this the check runs before the seal; above it beside the seal and the write, where it costs
// next to nothing.
constexpr size_t check_beside_from = size_t{1} << 20;

}  // namespace

Result<void, std::string> check_json(std::string_view text) {
    if (auto problem = json_problem(text)) return fail("بيانات غير صالحة: " + *problem);
    return {};
}

Result<LoadedDb, std::string> load_company(Disk& disk, const fs::path& base, const fs::path& active) {
    // Read with the header apart, so the text is opened where it lies and never moved.
    std::string head;
    auto bytes = disk.read_split(active / "company.brs", head, container_header);
    if (!bytes.ok()) {
        if (bytes.error() == ENOENT) return LoadedDb{};
        return fail("تعذّرت قراءة البيانات: " + error_text(bytes.error()));
    }
    auto key = TRY(load_data_key(disk, base));
    LoadedDb out;
    bool valid = false;
    auto text = open_container(key, head, bytes.release_value(), &valid);
    if (!text.ok()) {
        auto bak = active / "company.brs.bak";
        auto bak_there = exists(disk, bak);
        if (bak_there.ok() && !*bak_there) return fail(text.release_error());
        auto bak_bytes = disk.read(bak);
        if (!bak_bytes.ok()) return fail(error_text(bak_bytes.error()));
        text = open_container(key, bak_bytes.release_value(), &valid);
        if (!text.ok()) return fail(text.release_error());
        out.from_backup = true;
    }
    if (!valid) return fail(std::string("البيانات ليست نصاً صالحاً"));
    out.text = text.release_value();
    return out;
}

Result<json, std::string> db_load(const DataDir& dir, Disk& disk) {
    auto active = dir.active();
    auto loaded = TRY(load_company(disk, dir.base, active));
    if (loaded.text) mark_broken(active, loaded.from_backup);
    run_hooks(dir.base, active);
    if (!loaded.text) return json(nullptr);
    return json(std::move(*loaded.text));
}

namespace {

// Everything up to the flushed "company.tmp": no file under a real name changes here.
Result<void, std::string> stage_database(Disk& disk, const fs::path& base, const fs::path& active,
                                         std::string_view text, bool key_exists) {
    auto made = make_dirs(disk, active);
    if (!made.ok()) return fail("تعذّر إنشاء مجلد البيانات: " + error_text(made.error()));
    auto key = TRY(key_exists ? load_data_key(disk, base) : load_or_create_data_key(disk, base));
    return stage_sealed(disk, active / "company.brs", key, text);
}

// Whether sealing and staging can run before the text is known to be JSON: the folder and the key are
// there already, so an invalid text costs no more than the temporary file, which is then removed.
bool ready_to_stage(Disk& disk, const fs::path& base, const fs::path& active) {
    auto folder = disk.stat(active);
    auto key = exists(disk, base / key_file_name);
    return folder.ok() && folder->is_dir && key.ok() && *key;
}

}  // namespace

Result<json, std::string> db_save(const DataDir& dir, DataLock& lock, std::string_view text, Disk& disk) {
    std::unique_lock<std::mutex> held;
    try {
        held = std::unique_lock(lock.mutex);
    } catch (const std::system_error&) {
        return fail(std::string("تعذّر قفل ملف البيانات"));
    }
    if (!dir.writable()) return fail(std::string(other_writer_text));
    auto active = dir.active();
    auto db = active / "company.brs";

    // A large text is checked while it is sealed and written: the check then costs next to nothing.
    bool beside = text.size() >= check_beside_from && ready_to_stage(disk, dir.base, active);
    if (!beside) {
        TRY_VOID(check_json(text));
        TRY_VOID(stage_database(disk, dir.base, active, text, false));
    } else {
        std::future<Result<void, std::string>> checked;
        try {
            checked = std::async(std::launch::async, [text] { return check_json(text); });
        } catch (const std::system_error&) {
            // No thread to be had: check first, as for a small text.
            TRY_VOID(check_json(text));
        }
        auto staged = stage_database(disk, dir.base, active, text, true);
        auto valid = checked.valid() ? checked.get() : Result<void, std::string>();
        if (!valid.ok()) {
            (void)disk.remove(platform::tmp_beside(db));
            return fail(valid.release_error());
        }
        TRY_VOID(staged);
    }

    if (!is_broken(active)) {
        auto there = exists(disk, db);
        if (there.ok() && *there) (void)copy_file_atomic(disk, db, active / "company.brs.bak");
    }
    auto committed = commit_file(disk, db);
    if (!committed.ok()) return fail(committed.error().message());
    mark_broken(active, false);
    take_snapshot(disk, active, disk.now());
    return json(nullptr);
}

}  // namespace brs::storage
