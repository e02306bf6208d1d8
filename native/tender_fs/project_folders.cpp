/*
 * Remembers which project folders are linked on this device and lists the documents in them. The
 * links are kept in one JSON file as pairs of id and canonical path, newest first. Linking reuses
 * the id of a folder already in the list or writes a new pair, and opening looks a pair up by id;
 * both end in the same listing. That listing walks the folder within limits on depth and count and
 * registers the path of each file it returns with `picked`.
 */
#include "tender_fs/project_folders.hpp"

#include <algorithm>
#include <chrono>
#include <deque>

#include "app/ids.hpp"
#include "platform/clock.hpp"
#include "platform/fsx.hpp"

namespace fs = std::filesystem;

namespace brs {
namespace {

const char* const links_file = "project-folders.json";

struct Links {
    json pairs = json::array();
    bool corrupt = false;  // present but not a list of pairs
};

Links read_links(const fs::path& data_dir) {
    Links l;
    // A file that cannot be read counts as no links, not as corrupt.
    auto text = platform::read_file(data_dir / links_file);
    if (!text) return l;
    // Parsing without exceptions yields a discarded value on bad JSON, which is not an array and
    // so counts as corrupt. One malformed pair condemns the whole list.
    auto j = json::parse(*text, nullptr, false);
    bool ok = j.is_array() && std::all_of(j.begin(), j.end(), [](const json& p) {
        return p.is_array() && p.size() == 2 && p[0].is_string() && p[1].is_string();
    });
    if (ok) l.pairs = std::move(j);
    else l.corrupt = true;
    return l;
}

bool listed_type(const std::string& name) {
    static const char* const types[] = {"pdf", "png", "jpg", "jpeg", "webp", "xlsx", "xls",
                                        "ods", "csv", "dxf", "ifc", "dwg", "doc", "docx"};
    std::string low(name);
    std::transform(low.begin(), low.end(), low.begin(),
                   [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c); });
    for (const char* t : types) {
        std::string suffix = std::string(".") + t;
        // The name must be longer than the suffix, so a file called just ".pdf" is not listed.
        if (low.size() > suffix.size() && low.ends_with(suffix)) return true;
    }
    return false;
}

// True for the base itself as well, which gives ".". Both paths must be canonical, as only their
// text is compared.
bool inside(const fs::path& p, const fs::path& base) {
    auto rel = p.lexically_relative(base);
    return !rel.empty() && *rel.begin() != "..";
}

// Null when the time cannot be read, so the entry can still be listed.
json modified_ms(const fs::path& p) {
    std::error_code ec;
    auto t = fs::last_write_time(p, ec);
    if (ec) return nullptr;
    // GCC 12 has no clock_cast; the file clock and the system clock differ by a fixed offset.
    auto sys = std::chrono::system_clock::now() +
               std::chrono::duration_cast<std::chrono::system_clock::duration>(t - fs::file_time_type::clock::now());
    return std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count();
}

}  // namespace

// `root` must be canonical, because each entry's canonical path is compared with it. The walk goes
// level by level, so when the file limit is reached it is the deeper files that are left out.
json list_project_folder(const std::string& id, const fs::path& root, Picked& picked) {
    json files = json::array();
    std::deque<std::pair<fs::path, int>> queue{{root, 0}};
    while (!queue.empty() && files.size() < listing_files_max) {
        // Copied rather than referenced, since pop_front destroys the queue's element.
        auto [folder, depth] = queue.front();
        queue.pop_front();
        std::vector<fs::directory_entry> entries;
        std::error_code ec;
        // An error ends this folder only: entries read so far are kept, and an unreadable folder
        // simply adds nothing.
        for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            entries.push_back(*it);
        // Directory order is unspecified; sorting keeps the listing, and where the limit cuts it,
        // the same from one call to the next.
        std::sort(entries.begin(), entries.end(),
                  [](auto& a, auto& b) { return a.path().filename() < b.path().filename(); });
        for (auto& e : entries) {
            std::string name = e.path().filename().string();
            if (name.empty() || name[0] == '.' || name[0] == '~') continue;
            std::error_code e2;
            auto canonical = fs::canonical(e.path(), e2);
            if (e2 || !inside(canonical, root)) continue;  // links pointing elsewhere are not followed
            if (fs::is_directory(canonical, e2)) {
                // The root has depth 0. The limit also ends the walk when a link inside the root
                // points back to a parent folder.
                if (depth + 1 <= listing_depth_max) queue.emplace_back(canonical, depth + 1);
                continue;
            }
            // Tests the name of the entry, whereas the path reported below is that of a link's
            // target.
            if (!listed_type(name)) continue;
            std::error_code e3;
            auto size = fs::file_size(canonical, e3);
            // A file whose size cannot be read is still listed, with size 0 and no time.
            json entry = {{"path", canonical.string()},
                          {"rel", canonical.lexically_relative(root).generic_string()},
                          {"size", e3 ? 0 : size},
                          {"modified", e3 ? json(nullptr) : modified_ms(canonical)}};
            picked.add_opened(canonical.string());
            files.push_back(std::move(entry));
            if (files.size() >= listing_files_max) break;
        }
    }
    return {{"id", id}, {"name", root.filename().string()}, {"display", root.string()}, {"files", std::move(files)}};
}

Result<json> link_project_folder(const fs::path& data_dir, const std::string& chosen, Picked& picked) {
    std::error_code ec;
    auto canonical = fs::canonical(chosen, ec);
    if (ec) return fail(command_error_with_message("folder_missing", "تعذّر فتح المجلد: " + ec.message()));

    Links links = read_links(data_dir);
    // The canonical path is compared, so a folder chosen again through a link keeps its id and
    // nothing is written.
    for (auto& p : links.pairs)
        if (p[1].get<std::string>() == canonical.string())
            return list_project_folder(p[0].get<std::string>(), canonical, picked);

    std::string id = random_hex_id();
    // The new pair goes first and the older ones follow until project_links_max is reached, so the
    // oldest links drop off the end.
    json pairs = json::array({json::array({id, canonical.string()})});
    for (auto& p : links.pairs)
        if (pairs.size() < project_links_max) pairs.push_back(p);
    // A damaged list is kept aside, so the links in it are not lost with the next write.
    if (links.corrupt)
        fs::rename(data_dir / links_file,
                   data_dir / ("project-folders.corrupt-" + std::to_string(platform::unix_now_secs()) + ".json"), ec);
    fs::create_directories(data_dir, ec);
    fs::path target = data_dir / links_file;
    if (auto w = platform::atomic_replace(target, platform::tmp_beside(target), pairs.dump()); !w) {
        auto text = w.error();
        // The text up to the first ": " is dropped, so "write: disk full" shows as "disk full"; a
        // text without one is shown whole.
        auto colon = text.find(": ");
        return fail(command_error_with_message(
            "file", "تعذّر حفظ قائمة مجلدات المشاريع: " + (colon == std::string::npos ? text : text.substr(colon + 2))));
    }
    return list_project_folder(id, canonical, picked);
}

Result<json> open_project_folder(const fs::path& data_dir, const std::string& id, Picked& picked) {
    Links links = read_links(data_dir);
    for (auto& p : links.pairs) {
        if (p[0].get<std::string>() != id) continue;
        fs::path folder = p[1].get<std::string>();
        std::error_code ec;
        auto canonical = fs::canonical(folder, ec);
        // The pair stays in the file, so the same id works again once the folder is back.
        if (ec || !fs::is_directory(canonical, ec))
            return fail(command_error_new(
                "folder_missing", "لم يُعثر على مجلد المشروع: ربما نُقل أو حُذف أو لم يُزامن بعد. اربطه من جديد."));
        return list_project_folder(id, canonical, picked);
    }
    // A different code from "folder_missing": here the id itself is not in the list, which is also
    // the result when the list is absent or corrupt.
    return fail(command_error_new("folder_unknown", "مجلد المشروع غير مربوط على هذا الجهاز. اربطه من جديد."));
}

}  // namespace brs
