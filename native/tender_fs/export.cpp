/*
 * Takes a folder the user picked, creates a new export folder inside it and writes files there
 * without overwriting or leaving it. Picking stores the path as chosen and its canonical form
 * under a random id; beginning an export trades that id for a second one in a separate table, and
 * writing or revealing needs the second. Each of these later steps resolves the stored path again
 * and refuses if the result has changed. A file is staged under a temporary name, flushed, then
 * named, so a half-written file never carries its final name; single and batch writes share those
 * steps.
 */
#include "tender_fs/export.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "app/settings.hpp"
#include "app/ids.hpp"
#include "platform/folders.hpp"
#include "platform/fsx.hpp"
#include "tender_fs/name_rules.hpp"

namespace fs = std::filesystem;

namespace brs {
namespace {

// Sole owner of a descriptor, closed on destruction; -1 means it holds none. Declaring the moves
// removes the copies, so two objects cannot close the same number.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    // Swapping hands the old descriptor to the source, which closes it when it dies: at the end of
    // the statement for a temporary, at the end of the scope for a named object.
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd, o.fd);
        return *this;
    }
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::string lower_ascii(std::string s) {
    // Bytes from 0x80 up pass through unchanged, so UTF-8 sequences stay intact and only ASCII
    // letters fold.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c); });
    return s;
}

// Component-wise, letter case ignored.
bool inside_or_same(const fs::path& p, const fs::path& base) {
    // Whole components are compared, so "/usr" covers "/usr/share" but not "/usrdata".
    auto pi = p.begin(), bi = base.begin();
    for (; bi != base.end(); ++bi, ++pi) {
        if (bi->empty()) continue;
        if (pi == p.end() || lower_ascii(pi->string()) != lower_ascii(bi->string())) return false;
    }
    return true;
}

// Works on the text alone, so both paths must already be canonical. Against "/a", "/a/b" gives "b"
// and passes, "/a" gives "." and "/c" gives "../c", and both are refused.
bool strictly_inside(const fs::path& p, const fs::path& base) {
    auto rel = p.lexically_relative(base);
    return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

Result<fs::path> canonical_or(const fs::path& p, const std::string& context) {
    std::error_code ec;
    auto c = fs::canonical(p, ec);
    if (ec) return fail(fs_error(context, ec.value()));
    return c;
}

// A folder whose device number differs from its parent's is where another file system is mounted.
// If either stat fails, the answer is no.
bool is_mount_root(const fs::path& p) {
    if (!p.has_relative_path()) return true;
    struct stat a {}, b {};
    if (::stat(p.c_str(), &a) != 0 || ::stat(p.parent_path().c_str(), &b) != 0) return false;
    return a.st_dev != b.st_dev;
}

// An unknown id is nullopt; a table that cannot be read is an internal failure.
Result<std::optional<FolderEntry>> lookup(FolderTable& table, const std::string& id) {
    // The entry is copied out while the lock is held, so the caller can go on using it after the
    // lock is released.
    std::optional<FolderEntry> found;
    if (!change_table(table, [&](auto& entries) {
            if (auto it = entries.find(id); it != entries.end()) found = it->second;
        }))
        return fail(command_error_new("internal", "تعذّر قراءة المجلدات المسجّلة"));
    return found;
}

const char* const unknown_export = "مجلد التصدير غير معروف. ابدأ التصدير من جديد.";

}  // namespace

bool change_table(FolderTable& table, const std::function<void(std::map<std::string, FolderEntry>&)>& change) {
    try {
        // A lock that cannot be taken throws system_error, which the outer handler turns into
        // false without poisoning the table.
        std::lock_guard g(table.mutex);
        if (table.poisoned) return false;
        try {
            change(table.entries);
        } catch (...) {
            // The change may have stopped halfway through the map, so later calls refuse the table
            // rather than read it. The flag is set while the lock is still held.
            table.poisoned = true;
            return false;
        }
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

CommandError fs_error(const std::string& context, int err) {
    switch (err) {
        case EBUSY:
        case ETXTBSY:
            return command_error_with_message(
                "locked", context + ": الملف أو المجلد مقفل. أغلق البرامج التي تستخدمه ثم أعد المحاولة.");
        case EACCES:
        case EPERM:
        case EROFS:
            return command_error_with_message("denied", context + ": لا يُسمح بالكتابة في هذا المجلد. اختر مجلداً آخر.");
        // EEXIST also ends up here as "file", so callers that want "exists" must test for it
        // before calling.
        default:
            return command_error_with_message("file", context + ": " + platform::system_text(err));
    }
}

ProtectedFolders default_protected_folders() {
    ProtectedFolders p;
    for (const char* f : {"/usr", "/etc", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/boot", "/proc",
                          "/sys", "/dev", "/var", "/opt", "/run", "/snap"})
        p.folders.emplace_back(f);
    // Only values that start with a slash are added; one such as C:\Windows is ignored.
    for (const char* var : {"WINDIR", "SystemRoot", "ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "ProgramData"})
        if (const char* v = std::getenv(var); v && *v == '/') p.folders.emplace_back(v);
    auto app_id = load_settings().app_id;
    for (auto f : {platform::data_folder(app_id), platform::config_folder(app_id), platform::cache_folder(app_id)})
        if (f) p.folders.push_back(*f);
    p.folders.push_back(platform::program_folder());
    return p;
}

bool is_protected_choice(const fs::path& chosen, const fs::path& canonical, const ProtectedFolders& pf) {
    // The top of a mounted drive is refused, while an ordinary folder further down on it can pass.
    if (is_mount_root(canonical)) return true;
    for (auto& folder : pf.folders) {
        std::error_code ec;
        auto resolved = fs::canonical(folder, ec);
        // Both forms of the choice are held against both forms of the protected folder, so a link
        // in the home folder that leads to /etc is caught by its canonical form. A protected
        // folder that cannot be resolved is compared as written.
        for (auto& form : {folder, ec ? folder : resolved})
            if (inside_or_same(chosen, form) || inside_or_same(canonical, form)) return true;
    }
    return false;
}

Result<PickedOutput> record_output_folder(TenderDirs& dirs, const std::string& chosen, const ProtectedFolders& pf) {
    auto canonical = TRY(canonical_or(chosen, "تعذّر فتح المجلد"));
    std::error_code ec;
    if (!fs::is_directory(canonical, ec)) return fail(command_error_new("bad_path", "اختر مجلداً."));
    if (is_protected_choice(fs::path(chosen), canonical, pf))
        return fail(command_error_new("system_folder",
                                      "لا يُحفظ في جذر القرص أو مجلدات النظام أو مجلدات البرنامج. اختر مجلداً آخر (مثل المستندات)."));
    PickedOutput out{random_hex_id(), fs::path(chosen).filename().string()};
    // Both forms are kept: begin_export resolves the first again and expects to get the second.
    if (!change_table(dirs.outputs, [&](auto& entries) { entries[out.id] = FolderEntry{fs::path(chosen), canonical}; }))
        return fail(command_error_new("internal", "تعذّر حفظ المجلد المختار"));
    return out;
}

Result<BegunExport> begin_export(TenderDirs& dirs, const std::string& out_id, const std::string& raw_name) {
    // An export id is never accepted where an output folder belongs.
    auto out = TRY(lookup(dirs.outputs, out_id));
    if (!out) return fail(command_error_new("bad_path", "المجلد لم يُختر من نافذة البرنامج."));
    // Normalised before the check, so the rules see the same bytes that mkdir receives.
    std::string name = platform::nfc(raw_name);
    if (auto p = check_segment(name)) return fail(bad_name_error(*p));

    auto now = TRY(canonical_or(out->path, "تعذّر فتح المجلد المختار"));
    std::error_code ec;
    // A link in the chosen path that was repointed since the choice resolves to another place and
    // stops the export here.
    if (now != out->canonical || !fs::is_directory(now, ec))
        return fail(command_error_new("escape", "تغيّر المجلد المختار بعد اختياره. اختره من جديد."));

    std::string final_name;
    fs::path created;
    // Tries "X", then "X (2)" and so on up to "X (50)". mkdir is itself the test for a free name,
    // so two exports racing for one name cannot both get it.
    for (int n = 1; n <= export_name_max_numbers; ++n) {
        std::string candidate = n == 1 ? name : name + " (" + std::to_string(n) + ")";
        // The number can push a valid name over the limit: 98 characters plus " (2)" make 102,
        // above the 100 allowed.
        if (auto p = check_segment(candidate)) return fail(bad_name_error({"seg_long", candidate}));
        fs::path path = now / candidate;
        if (::mkdir(path.c_str(), 0755) == 0) {
            final_name = candidate;
            created = path;
            break;
        }
        if (errno != EEXIST) return fail(fs_error("تعذّر إنشاء مجلد التصدير", errno));
    }
    // Still empty only when every number was taken, since any other mkdir error has already
    // returned.
    if (created.empty())
        return fail(command_error_with_message(
            "exists", "في المجلد ٥٠ تصديراً بالاسم «" + name + "». اختر مجلداً آخر أو احذف القديم."));

    auto resolved = canonical_or(created, "تعذّر فتح مجلد التصدير");
    if (!resolved) {
        fs::remove(created, ec);
        return fail(resolved.release_error());
    }
    // Compared with the canonical form recorded at the choice, so a folder that resolved elsewhere
    // is removed before it gets an id.
    if (!strictly_inside(*resolved, out->canonical)) {
        fs::remove(created, ec);
        return fail(command_error_new("escape", "مجلد التصدير خارج المجلد المختار."));
    }
    BegunExport b{random_hex_id(), final_name, resolved->string()};
    if (!change_table(dirs.exports, [&](auto& entries) { entries[b.id] = FolderEntry{created, *resolved}; })) {
        // An export nobody can write into is not left behind.
        fs::remove(created, ec);
        return fail(command_error_new("internal", "تعذّر تسجيل مجلد التصدير"));
    }
    return b;
}

namespace {

// The folders a batch wrote into, each flushed once when the batch ends rather than after every file.
class FolderFlushes {
public:
    // Takes over the descriptor. If the folder cannot be identified it is flushed at once instead
    // of being kept.
    void keep(Fd dir) {
        struct stat st {};
        if (::fstat(dir.fd, &st) != 0) {
            ::fsync(dir.fd);
            return;
        }
        // Device and inode identify the folder however it was reached. The duplicate descriptor
        // closes on return, and the one already kept serves for the flush.
        for (const auto& k : m_kept)
            if (k.dev == st.st_dev && k.ino == st.st_ino) return;
        m_kept.push_back({st.st_dev, st.st_ino, std::move(dir)});
    }
    // The descriptors are still open here, because members are destroyed only after this body has
    // run.
    ~FolderFlushes() {
        for (const auto& k : m_kept) ::fsync(k.dir.fd);
    }

private:
    struct Kept {
        dev_t dev;
        ino_t ino;
        Fd dir;
    };
    std::vector<Kept> m_kept;
};

// A file written under a temporary name in its open folder, not yet flushed nor given its name.
struct Staged {
    // Each staged file holds two descriptors, its folder and itself, so a full group of 64 holds
    // 128 until its files are named.
    Fd dir, out;
    std::string tmp, file, joined;
    CommandError exists_error() const {
        return command_error_with_message("exists", "الملف «" + file + "» موجود، ولا يُكتب فوقه.");
    }
    std::string context() const { return "تعذّر حفظ «" + file + "»"; }
    // Destroying a Staged closes its descriptors but leaves the temporary file on disk, so a path
    // that gives up has to call this.
    void discard() const { ::unlinkat(dir.fd, tmp.c_str(), 0); }
};

Result<Staged> stage_one(TenderDirs& dirs, const std::string& export_id, const std::string& raw_rel,
                         std::string_view bytes) {
    auto exp = TRY(lookup(dirs.exports, export_id));
    if (!exp) return fail(command_error_new("bad_path", unknown_export));
    if (bytes.size() > export_body_max) return fail(command_error_new("too_large", "الملف أكبر من ٥٠ ميغابايت."));

    std::string rel = platform::nfc(raw_rel);
    std::vector<std::string> segments;
    if (auto p = check_rel_path(rel, segments)) return fail(bad_name_error(*p));

    auto now = TRY(canonical_or(exp->path, "تعذّر فتح مجلد التصدير"));
    if (now != exp->canonical) return fail(command_error_new("escape", "تغيّر مجلد التصدير. ابدأ التصدير من جديد."));

    // From here on every step is relative to an open folder and follows no link, so nothing planted
    // inside the export can redirect the write.
    Fd dir(::open(now.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.fd < 0) return fail(fs_error("تعذّر فتح مجلد التصدير", errno));
    // The last segment is the file, the ones before it are folders: "a/b/c.pdf" walks through a
    // and b, and "c.pdf" skips the loop.
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        const std::string& seg = segments[i];
        // EEXIST is fine, since an earlier file may have created the folder; what really stands
        // there is checked next.
        if (::mkdirat(dir.fd, seg.c_str(), 0755) != 0 && errno != EEXIST)
            return fail(fs_error("تعذّر إنشاء المجلد", errno));
        // This look only picks the right message. If the entry is swapped for a link afterwards,
        // O_NOFOLLOW makes the openat below fail.
        struct stat st {};
        if (::fstatat(dir.fd, seg.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return fail(fs_error("تعذّر فتح المجلد", errno));
        if (S_ISLNK(st.st_mode))
            return fail(command_error_with_message(
                "escape", "المجلد «" + seg + "» يشير إلى خارج مجلد التصدير، فلم يُكتب فيه."));
        if (!S_ISDIR(st.st_mode))
            return fail(command_error_with_message("exists",
                                                   "يوجد ملف باسم «" + seg + "» في مكان المجلد، ولا يُكتب فوقه."));
        Fd sub(::openat(dir.fd, seg.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (sub.fd < 0) return fail(fs_error("تعذّر فتح المجلد", errno));
        dir = std::move(sub);
    }

    Staged st;
    st.file = segments.back();
    struct stat there {};
    // An early refusal that saves writing the bytes; the binding check is the no-replace rename in
    // name_staged. A dangling link counts as present too, as links are not followed.
    if (::fstatat(dir.fd, st.file.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) return fail(st.exists_error());

    // The suffix adds 16 bytes, which is why a segment may have at most 239: 239 + 16 = 255. The
    // random part keeps two writers of one name apart.
    st.tmp = st.file + "." + random_hex_id(4) + ".brstmp";
    st.out = Fd(::openat(dir.fd, st.tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (st.out.fd < 0) return fail(fs_error(st.context(), errno));
    // Moved in only once the temporary file exists; discard needs this descriptor from here on.
    st.dir = std::move(dir);
    const char* p = bytes.data();
    size_t left = bytes.size();
    // write may take fewer bytes than offered, so the loop advances by what was taken and repeats
    // a call interrupted by a signal.
    while (left > 0) {
        ssize_t n = ::write(st.out.fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved first, because the unlink in discard can overwrite errno.
            int err = errno;
            st.discard();
            return fail(fs_error(st.context(), err));
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Rejoined with "/", so "a\b.pdf" is reported back as "a/b.pdf".
    for (auto& s : segments) st.joined += (st.joined.empty() ? "" : "/") + s;
    return st;
}

// Gives a staged file its name once its bytes are flushed (`flush_err` is fsync's errno, or 0). Never
// replaces a file that appeared meanwhile.
Result<std::string> name_staged(Staged& st, int flush_err) {
    st.out = Fd();
    if (flush_err != 0) {
        st.discard();
        return fail(fs_error(st.context(), flush_err));
    }
    int rc = ::renameat2(st.dir.fd, st.tmp.c_str(), st.dir.fd, st.file.c_str(), RENAME_NOREPLACE);
    // The file system or kernel may lack the no-replace flag. linkat also fails with EEXIST on a
    // taken name, so the fallback overwrites nothing either; afterwards the file has two names and
    // the temporary one is removed.
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        rc = ::linkat(st.dir.fd, st.tmp.c_str(), st.dir.fd, st.file.c_str(), 0);
        if (rc == 0) ::unlinkat(st.dir.fd, st.tmp.c_str(), 0);
    }
    if (rc != 0) {
        int err = errno;
        st.discard();
        return fail(err == EEXIST ? st.exists_error() : fs_error(st.context(), err));
    }
    return st.joined;
}

int flush_errno(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }

// Flushes the staged files side by side: the file system then commits many at once, where one after
// another each waits for its own commit.
std::vector<int> flush_all(const std::vector<Staged>& staged) {
    std::vector<int> errs(staged.size(), 0);
    constexpr size_t threads_max = 4;
    if (staged.size() < 2) {
        for (size_t i = 0; i < staged.size(); ++i) errs[i] = flush_errno(staged[i].out.fd);
        return errs;
    }
    // Each index is handed to exactly one thread and each result has its own slot, so errs needs
    // no lock.
    std::atomic<size_t> next{0};
    auto flush_some = [&] {
        for (size_t i; (i = next++) < staged.size();) errs[i] = flush_errno(staged[i].out.fd);
    };
    std::vector<std::thread> helpers;
    // Starts at 1 because the calling thread also flushes: 3 files get 2 helpers, 64 files get 3.
    for (size_t t = 1; t < std::min(threads_max, staged.size()); ++t) {
        try {
            helpers.emplace_back(flush_some);
        } catch (const std::system_error&) {
            break;  // fewer helpers: the rest are flushed here
        }
    }
    flush_some();
    // The helpers use this function's locals by reference, so they must finish before it returns.
    for (auto& h : helpers) h.join();
    return errs;
}

Result<std::string> write_one(TenderDirs& dirs, const std::string& export_id, const std::string& rel,
                              std::string_view bytes) {
    auto st = TRY(stage_one(dirs, export_id, rel, bytes));
    // The flush runs while the argument is evaluated, before name_staged closes the descriptor.
    // The folder is synced after the rename so that the new name reaches the disk as well.
    auto named = TRY(name_staged(st, flush_errno(st.out.fd)));
    ::fsync(st.dir.fd);
    return named;
}

}  // namespace

Result<std::string> write_export_file(TenderDirs& dirs, const std::string& export_id, const std::string& rel,
                                      std::string_view bytes) {
    return write_one(dirs, export_id, rel, bytes);
}

WrittenFiles write_export_files(TenderDirs& dirs, const std::string& export_id,
                                const std::vector<ExportFileBytes>& files) {
    // A group's files are staged in order, flushed side by side, then named in order; a group holds at
    // most this many open files.
    constexpr size_t group_max = 64;
    WrittenFiles out;
    // Its destructor runs on leaving the function, after a failure too, so the folders of files
    // already named are still flushed.
    FolderFlushes flushes;
    for (size_t from = 0; from < files.size() && !out.error; from += group_max) {
        std::vector<Staged> staged;
        // Held back rather than returned: the files staged before the failing one are still
        // flushed and named, so `written` has everything that precedes it.
        std::optional<CommandError> stage_error;
        for (size_t i = from; i < std::min(files.size(), from + group_max); ++i) {
            auto st = stage_one(dirs, export_id, files[i].rel, files[i].bytes);
            if (!st) {
                stage_error = st.release_error();
                break;
            }
            staged.push_back(st.release_value());
        }
        auto errs = flush_all(staged);
        for (size_t i = 0; i < staged.size(); ++i) {
            // Once one file fails to be named, the later ones in the group lose their temporary
            // files, which keeps `written` an unbroken run from the start.
            if (out.error) {
                staged[i].out = Fd();
                staged[i].discard();
                continue;
            }
            // Two entries with the same path in one group both stage, as neither has its final
            // name yet; the second then fails here with "exists".
            auto named = name_staged(staged[i], errs[i]);
            if (!named) {
                out.error = named.release_error();
                continue;
            }
            out.written.push_back(named.release_value());
            flushes.keep(std::move(staged[i].dir));
        }
        // A naming error belongs to an earlier file than the staging error, so it takes
        // precedence.
        if (!out.error && stage_error) out.error = std::move(stage_error);
    }
    return out;
}

Result<fs::path> export_folder_to_reveal(TenderDirs& dirs, const std::string& export_id) {
    auto exp = TRY(lookup(dirs.exports, export_id));
    if (!exp) return fail(command_error_new("bad_path", unknown_export));
    std::error_code ec;
    auto now = fs::canonical(exp->path, ec);
    // A missing, moved or replaced folder gives the same answer, and no path is handed out.
    if (ec || now != exp->canonical || !fs::is_directory(now, ec))
        return fail(command_error_new("bad_path", "تغيّر مجلد التصدير أو حُذف."));
    return now;
}

}  // namespace brs
