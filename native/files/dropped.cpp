#include "files/dropped.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/ids.hpp"
#include "files/file_bytes.hpp"
#include "files/file_names.hpp"
#include "files/replace_file.hpp"
#include "files/siphash.hpp"
#include "platform/fsx.hpp"

namespace brs::files {
namespace {

namespace fs = std::filesystem;

constexpr double max_age_seconds = 2'592'000;          // 30 days
constexpr uint64_t max_project_scan = 209'715'199;      // project files under 200 MiB are searched

CommandError save_error(std::string system) {
    return command_error_with_message("file", "تعذّر حفظ الملف: " + std::move(system));
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool is_id_name(std::string_view name) {
    if (name.size() != 16) return false;
    for (char c : name)
        if (!is_hex(c)) return false;
    return true;
}

// True when the regular file at `path` holds exactly `bytes`.
bool same_bytes(const fs::path& path, std::string_view bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    std::string buf(1 << 20, '\0');
    size_t at = 0;
    bool same = true;
    for (;;) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) { same = false; break; }
        if (n == 0) break;
        auto got = static_cast<size_t>(n);
        if (at + got > bytes.size() || std::memcmp(buf.data(), bytes.data() + at, got) != 0) { same = false; break; }
        at += got;
    }
    ::close(fd);
    return same && at == bytes.size();
}

double modified_at(const struct stat& st) {
    return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

// Sum of the sizes of the files below `folder`, links not followed.
uint64_t folder_bytes(const fs::path& folder) {
    uint64_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += static_cast<uint64_t>(st.st_size);
    }
    return total;
}

}  // namespace

std::string dropped_id(std::string_view body) {
    SipHasher h(1, 3, 0, 0);
    h.write_u64_le(body.size());
    h.write(body);
    static const char hex[] = "0123456789abcdef";
    uint64_t v = h.finish();
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) out[static_cast<size_t>(i)] = hex[v & 15];
    return out;
}

Result<std::string> keep_dropped(const fs::path& active, Picked& picked, const std::string* x_name,
                                 const std::optional<std::string>& body) {
    auto raw_name = decode_header_value(x_name);
    if (!raw_name) return fail(command_error_new("bad_request", "اسم الملف غير موجود"));
    std::string name = sanitize_dropped_name(*raw_name);
    if (name.empty() || !has_extension(name, scan_extensions))
        return fail(command_error_new("bad_files", "نوع ملف غير مدعوم."));
    if (!body) return fail(command_error_new("bad_request", "لا توجد بيانات للملف"));
    SizeLimit limit = size_limit_for(name);
    if (body->size() > limit.bytes) return fail(command_error_new("too_large", limit.message));

    fs::path folder = active / "dropped" / dropped_id(*body);
    fs::path target = folder / name;
    struct stat st {};
    bool there = ::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                 static_cast<uint64_t>(st.st_size) == body->size();
    if (there) {
        // Same id and size: the same file dropped again, or a different one that must not be overwritten.
        if (!same_bytes(target, *body)) return fail(save_error(platform::system_text(EEXIST)));
        // A fresh age, so a clean-up never removes the copy the page is handed; one that took the
        // folder aside meanwhile sees the new age and puts it back, or it is gone and written again.
        ::utimensat(AT_FDCWD, folder.c_str(), nullptr, 0);
        ::utimensat(AT_FDCWD, target.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
        there = ::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    if (!there) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return fail(save_error(platform::system_text(ec.value())));
        // Absent, or another size (a copy cut short): written whole beside it and renamed into place.
        auto written = replace_file(target, *body);
        if (!written) return fail(save_error(written.error()));
    }
    std::string path = target.string();
    picked.add_opened(path);
    return path;
}

void find_dropped_references(std::string_view text, std::set<std::string>& ids) {
    constexpr std::string_view word = "dropped";
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        size_t i = at + word.size();
        while (i < text.size() && (text[i] == '/' || text[i] == '\\')) ++i;
        if (text.size() - i < 16) continue;
        std::string_view digits = text.substr(i, 16);
        if (is_id_name(digits)) ids.insert(ascii_lower(digits));
    }
}

std::optional<std::string> dropped_component(std::string_view path) {
    std::string p = ascii_lower(path);
    for (char& c : p)
        if (c == '/') c = '\\';
    constexpr std::string_view marker = "\\dropped\\";
    auto at = p.find(marker);
    if (at == std::string::npos) return std::nullopt;
    size_t from = at + marker.size();
    std::string component = p.substr(from, p.find('\\', from) - from);
    if (component.empty()) return std::nullopt;
    return component;
}

CleanupResult dropped_cleanup(const fs::path& active, const std::vector<std::string>& keep,
                              const DroppedReferenceSources& sources, double now) {
    // The old copies first: the references are read after them, so a copy handed to the page while they
    // are read is seen again below with its fresh age.
    const fs::path dropped = active / "dropped";
    std::vector<std::string> old;
    std::error_code ec;
    for (fs::directory_iterator it(dropped, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        struct stat st {};
        if (!is_id_name(name) || ::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (now - modified_at(st) > max_age_seconds) old.push_back(name);
    }
    if (old.empty()) return {};

    std::set<std::string> referenced;
    for (const std::string& id : keep) referenced.insert(ascii_lower(id));
    if (sources.snapshot_texts &&
        !sources.snapshot_texts([&](std::string_view text) { find_dropped_references(text, referenced); }))
        return {};
    if (sources.recent_paths) {
        for (std::string_view list : {"brs", "ai", "project", ""}) {
            auto paths = sources.recent_paths(list);
            if (!paths) return {};
            for (const std::string& path : *paths)
                if (auto id = dropped_component(path)) referenced.insert(*id);
            if (list != "brs") continue;
            // Project files name the copies of their drawings; an invalid UTF-8 byte never forms part of
            // a match, so the raw bytes are searched as they stand. One that cannot be read names nothing.
            for (const std::string& project : *paths) {
                auto bytes = read_limited(project, max_project_scan, "");
                if (bytes) find_dropped_references(*bytes, referenced);
            }
        }
    }

    CleanupResult result;
    for (const std::string& name : old) {
        if (referenced.count(ascii_lower(name))) continue;
        // Taken aside in one step, so a drop of the same file from now on writes a fresh copy; then
        // its age is looked at again, and a copy refreshed since the listing goes back.
        fs::path folder = dropped / name;
        fs::path aside = dropped / ("." + name + "-" + random_hex_id(4) + ".removing");
        if (::rename(folder.c_str(), aside.c_str()) != 0) continue;
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0 && now - modified_at(st) <= max_age_seconds) {
            if (!platform::rename_no_replace(aside, folder)) {
                std::error_code rec;
                fs::remove_all(aside, rec);  // a fresh copy is in its place already
            }
            continue;
        }
        uint64_t bytes = folder_bytes(aside);
        std::error_code rec;
        fs::remove_all(aside, rec);
        if (rec) {
            (void)platform::rename_no_replace(aside, folder);  // what is left is tried again next time
            continue;
        }
        ++result.removed;
        result.bytes += bytes;
    }
    return result;
}

}  // namespace brs::files
