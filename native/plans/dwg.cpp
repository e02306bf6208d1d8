/*
 * Turns a picked DWG drawing into a DXF by running an outside converter in a private work folder.
 * dwg_to_dxf checks the file, chooses the converter, sweeps old leftovers and hands over to
 * convert_oda or convert_libredwg. Both copy the input under a fresh stamp, start the program in
 * its own process group and wait for it with a time-out. The finished DXF stays in the work folder
 * and joins the opened paths, so read_plan_text accepts it; a later conversion sweeps it away once
 * it is old enough.
 */
#include "plans/dwg.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "plans/plan_text.hpp"
#include "platform/clock.hpp"
#include "platform/folders.hpp"
#include "platform/fsx.hpp"
#include "platform/process.hpp"

namespace fs = std::filesystem;

namespace brs {
namespace {

const char* const unconvertible = "تعذّر تحويل هذا الملف. ربما هو تالف أو من إصدار غير مدعوم. احفظه DXF من AutoCAD.";
const char* const no_dxf = "لم تُخرج أداة التحويل ملف DXF. ربما الملف تالف أو محمي. جرّب حفظه DXF من AutoCAD.";
const char* const too_long = "استغرق التحويل وقتاً طويلاً فأُوقف. جرّب حفظ الملف DXF من AutoCAD.";

// The runs of decimal digits in a folder name; 25.10.0 beats 25.4.0.
std::vector<uint32_t> version_key(const std::string& name) {
    std::vector<uint32_t> key;
    for (size_t i = 0; i < name.size();) {
        if (!isdigit(static_cast<unsigned char>(name[i]))) {
            ++i;
            continue;
        }
        uint64_t v = 0;
        bool fits = true;
        for (; i < name.size() && isdigit(static_cast<unsigned char>(name[i])); ++i) {
            v = v * 10 + static_cast<uint64_t>(name[i] - '0');
            // An overlong run is still consumed to its last digit but adds no number: 4294967295
            // is kept, 4294967296 is dropped. The flag stays false even if v wraps on further
            // digits.
            if (v > 0xFFFFFFFFu) fits = false;
        }
        if (fits) key.push_back(static_cast<uint32_t>(v));
    }
    return key;
}

// The bare name is tried before the ".exe" one. With the error_code overload, a folder that can't
// be read counts as having no converter instead of throwing.
std::optional<fs::path> existing_exe(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    for (auto candidate : {dir / name, dir / (name + ".exe")})
        if (fs::is_regular_file(candidate, ec)) return candidate;
    return std::nullopt;
}

std::string sys(std::error_code ec) { return ec.message(); }

// The work folder is the user's own: created 0700, and refused when it belongs to someone else or is a link.
Result<void, std::string> private_folder(const fs::path& dir) {
    // An existing entry passes this step whatever it is; the checks below decide whether it can be
    // used.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return fail(platform::system_text(errno));
    struct stat st {};
    // lstat looks at the entry itself, so a link to a folder fails the S_ISDIR test.
    if (::lstat(dir.c_str(), &st) != 0) return fail(platform::system_text(errno));
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return fail(platform::system_text(EACCES));
    // Tightens a folder that group or others can enter: 0755 & 077 leaves 055, so it is set back
    // to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return fail(platform::system_text(errno));
    return {};
}

// Deletes entries older than `age`. Errors on one entry skip that entry, and an error of the
// listing ends the sweep quietly, because tidying must not stop a conversion.
void sweep(const fs::path& work, std::chrono::seconds age) {
    std::error_code ec;
    auto now = fs::file_time_type::clock::now();
    for (auto it = fs::directory_iterator(work, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code e2;
        auto st = it->symlink_status(e2);
        if (e2) continue;
        // last_write_time would follow a link and read its target's time. A link gets the earliest
        // time instead, so it counts as old at once.
        auto when = fs::is_symlink(st) ? fs::file_time_type::min() : it->last_write_time(e2);
        if (e2) continue;
        // remove_all removes a link itself, never what it points to.
        if (now - when > age) fs::remove_all(it->path(), e2);
    }
}

// A stamp no other conversion of this process uses, even within the same millisecond.
uint64_t fresh_stamp(const fs::path& work) {
    static std::mutex m;
    static uint64_t last = 0;
    std::lock_guard g(m);
    // The stamp is the current millisecond unless that was already given out: two calls at 5000
    // get 5000 and 5001. A clock set back can't repeat a stamp either, because last + 1 then wins.
    uint64_t t = std::max(platform::unix_now_millis(), last + 1);
    std::error_code ec;
    // `last` knows only this process, so names left by earlier runs or by another copy of the
    // program are stepped over here. All three name forms are tested because both converters share
    // the folder and the counter.
    while (fs::exists(work / ("in-" + std::to_string(t) + ".dwg"), ec) ||
           fs::exists(work / ("out-" + std::to_string(t) + ".dxf"), ec) ||
           fs::exists(work / ("job-" + std::to_string(t)), ec))
        ++t;
    last = t;
    return t;
}

// With copy_options::none an existing target is an error, so a copy never overwrites another
// conversion's file.
Result<void, std::string> copy_exclusive(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::copy_file(from, to, fs::copy_options::none, ec)) return fail("تعذّر نسخ الملف: " + sys(ec));
    return {};
}

// Waits for the converter; after the time-out it is killed with everything it started.
Result<int, std::string> wait_converter(platform::Child& child, const DwgOptions& o) {
    auto code = child.wait_for(o.timeout);
    if (code) {
        // A converter killed by a signal has ended: a failed conversion, not a failed wait.
        if (child.wait_failed()) return fail("تعذّر انتظار أداة التحويل: " + platform::system_text(ECHILD));
        return *code;
    }
    // Both converters are spawned with own_group, which lets this reach helper processes as well.
    // The wait comes after both kills, so the callers clean up only when the child has ended.
    child.terminate_group();
    child.terminate();
    child.wait();
    return fail(std::string(too_long));
}

bool nonempty_file(const fs::path& p) {
    std::error_code ec;
    // The error code is tested last on purpose: a failing file_size returns the largest value,
    // which would pass the "> 0" test.
    return fs::is_regular_file(p, ec) && fs::file_size(p, ec) > 0 && !ec;
}

// Runs dwg2dxf on a copy with a plain generated name and returns the path of the DXF. On success
// the output is left for the caller; once the converter has started, each failure removes it.
Result<fs::path, std::string> convert_libredwg(const DwgConverter& c, const fs::path& input, const DwgOptions& o) {
    if (auto r = private_folder(o.work); !r) return fail("تعذّر إنشاء مجلد التحويل: " + r.error());
    uint64_t t = fresh_stamp(o.work);
    fs::path in = o.work / ("in-" + std::to_string(t) + ".dwg");
    fs::path out = o.work / ("out-" + std::to_string(t) + ".dxf");
    TRY_VOID(copy_exclusive(input, in));

    auto child = platform::spawn(c.exe, {"-y", "-o", out.string(), in.string()},
                                 {.cwd = c.exe.parent_path(), .own_group = true});
    std::error_code ec;
    if (!child) {
        fs::remove(in, ec);
        return fail("تعذّر تشغيل أداة التحويل: " + child.error());
    }
    auto code = wait_converter(*child, o);
    // The input copy goes before the result is looked at, so that success, failure and time-out
    // all leave none behind.
    fs::remove(in, ec);
    if (!code) {
        fs::remove(out, ec);
        return fail(code.release_error());
    }
    // A zero exit code is not enough: the output must also exist and hold at least one byte.
    if (*code != 0 || !nonempty_file(out)) {
        fs::remove(out, ec);
        return fail(std::string(unconvertible));
    }
    return out;
}

// This converter works on folders, not single files, so each run gets its own job folder with "in"
// and "out" inside. Only "in" is removed afterwards: "out" holds the result, and what a failed run
// leaves there waits for the sweep.
Result<fs::path, std::string> convert_oda(const DwgConverter& c, const fs::path& input, const DwgOptions& o) {
    if (auto r = private_folder(o.work); !r) return fail("تعذّر إنشاء مجلد التحويل: " + r.error());
    uint64_t t = fresh_stamp(o.work);
    fs::path job = o.work / ("job-" + std::to_string(t));
    std::error_code ec;
    fs::create_directories(job / "in", ec);
    if (!ec) fs::create_directories(job / "out", ec);
    if (ec) return fail("تعذّر إنشاء مجلد التحويل: " + sys(ec));
    if (input.filename().empty()) return fail(std::string("اسم ملف غير صالح"));
    // The converter's filter is "*.DWG", which a case-sensitive file system matches only in upper case.
    TRY_VOID(copy_exclusive(input, job / "in" / (input.stem().string() + ".DWG")));

    auto child = platform::spawn(c.exe, {(job / "in").string(), (job / "out").string(), "ACAD2018", "DXF", "0", "1",
                                         "*.DWG"},
                                 {.cwd = c.exe.parent_path(), .own_group = true});
    if (!child) {
        fs::remove_all(job / "in", ec);
        return fail("تعذّر تشغيل أداة التحويل: " + child.error());
    }
    auto code = wait_converter(*child, o);
    fs::remove_all(job / "in", ec);
    // A failure here means the wait failed or timed out. The exit code itself is not consulted;
    // the DXF found in "out" decides.
    if (!code) return fail(code.release_error());

    auto it = fs::directory_iterator(job / "out", ec);
    if (ec) return fail("تعذّر قراءة ناتج التحويل: " + sys(ec));
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        auto ext = it->path().extension().string();
        // Setting bit 0x20 turns an ASCII capital into its small letter ('D' 0x44 becomes 'd'
        // 0x64), so ".DXF" and ".dxf" both match. The size of 4 counts the dot. The first match
        // settles the result, even when it is empty.
        if (ext.size() == 4 && (ext[1] | 0x20) == 'd' && (ext[2] | 0x20) == 'x' && (ext[3] | 0x20) == 'f')
            return nonempty_file(it->path()) ? Result<fs::path, std::string>(it->path())
                                             : fail(std::string(no_dxf));
    }
    return fail(std::string(no_dxf));
}

}  // namespace

DwgSearch default_dwg_search() {
    DwgSearch s;
    for (const char* var : {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)"})
        if (const char* v = std::getenv(var); v && *v) s.program_files.emplace_back(v);
    if (s.program_files.empty()) s.program_files.emplace_back("/opt");
    s.resource_dir = platform::program_folder();
    return s;
}

DwgSearch test_dwg_search() {
    DwgSearch s = default_dwg_search();
    const char* v = std::getenv("BRS_TEST_DWG_CONVERTER");
    if (!v || !*v) return s;
    // Only a path, never a command line: it is run by argument list like the real converters.
    fs::path exe(v);
    std::error_code ec;
    if (exe.is_absolute() && fs::is_regular_file(exe, ec) && ::access(exe.c_str(), X_OK) == 0) s.named = exe;
    return s;
}

std::optional<DwgConverter> find_dwg_converter(const DwgSearch& search) {
    // A named converter wins without a look at the disk and is run with the LibreDWG arguments.
    if (search.named) return DwgConverter{DwgConverter::Kind::LibreDwg, *search.named};
    std::vector<fs::path> kept;
    for (auto& root : search.program_files) {
        std::error_code ec;
        // A root without an "ODA" folder sets the error code, which skips the loop and moves on to
        // the next root.
        for (auto it = fs::directory_iterator(root / "ODA", ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            auto exe = existing_exe(it->path(), "ODAFileConverter");
            // Two of the variables can name the same folder, so the same program may turn up
            // twice.
            if (exe && std::find(kept.begin(), kept.end(), *exe) == kept.end()) kept.push_back(*exe);
        }
    }
    if (!kept.empty()) {
        const fs::path* best = &kept.front();
        // The version is read from the folder that holds the program, not from the program's own
        // name.
        auto best_key = version_key(best->parent_path().filename().string());
        for (auto& k : kept) {
            auto key = version_key(k.parent_path().filename().string());
            if (key >= best_key) {  // lexicographic: a prefix is smaller; the last of equals wins
                best = &k;
                best_key = std::move(key);
            }
        }
        return DwgConverter{DwgConverter::Kind::Oda, *best};
    }
    // Reached only when no ODA converter was found under any root.
    if (search.resource_dir)
        if (auto exe = existing_exe(*search.resource_dir / "libredwg", "dwg2dxf"))
            return DwgConverter{DwgConverter::Kind::LibreDwg, *exe};
    return std::nullopt;
}

std::optional<std::string> dwg_converter_name(const DwgSearch& search) {
    auto c = find_dwg_converter(search);
    if (!c) return std::nullopt;
    if (c->kind == DwgConverter::Kind::LibreDwg) return std::string("LibreDWG");
    // The version folder's name tells the user which ODA release is in use; the fixed name serves
    // only when that folder has no name.
    auto name = c->exe.parent_path().filename().string();
    return name.empty() ? std::string("ODA File Converter") : name;
}

Result<std::string> dwg_to_dxf(Picked& picked, const std::string& path, const DwgOptions& options) {
    // The path is checked first, so a path the user didn't pick or one of another kind is refused
    // before any folder is touched or program started.
    TRY(check_plan_file(picked, path, {".dwg"}, "هذا الأمر لملفات DWG فقط."));
    auto converter = find_dwg_converter(options.search);
    if (!converter)
        return fail(command_error_new("dwg_converter_missing", "أداة تحويل DWG غير موجودة. أعد تثبيت البرنامج."));

    // Sweeps only a folder that proved to be the user's own. A failure is not reported here, since
    // the conversion calls private_folder again and returns the error.
    if (private_folder(options.work)) sweep(options.work, options.sweep_age);
    auto out = converter->kind == DwgConverter::Kind::Oda ? convert_oda(*converter, path, options)
                                                          : convert_libredwg(*converter, path, options);
    if (!out) return fail(command_error_with_message("dwg_convert_failed", out.release_error()));
    // read_plan_text demands an opened path, so without this step the page could not read the DXF
    // it was just given.
    picked.add_opened(out->string());
    return out->string();
}

}  // namespace brs
