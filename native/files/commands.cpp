// The file commands: dialogs and picked paths, file bytes, dropped files, the pending open file,
// the system font and the direct-data pair.
#include <future>

#include "app/command_table.hpp"
#include "app/host.hpp"
#include "app/states.hpp"
#include "files/direct_data.hpp"
#include "files/dropped.hpp"
#include "files/dropped_sources.hpp"
#include "files/file_bytes.hpp"
#include "files/open_file.hpp"
#include "files/picked_dialogs.hpp"
#include "files/system_font.hpp"
#include "platform/clock.hpp"

namespace brs {
namespace {

// Wraps a JSON result; an error travels to the page as its record.
Answer answer(Result<json> r) { return r ? Answer::success(r.release_value()) : Answer::record(r.error()); }

// For handlers whose success value is raw file content rather than JSON.
Answer binary(Result<std::string> r) { return r ? Answer::binary(r.release_value()) : Answer::record(r.error()); }

// Throws if an element is not a string, so it is meant for arguments declared as
// ArgType::StringArray.
std::vector<std::string> strings(const json& array) { return array.get<std::vector<std::string>>(); }

// The pickers dereference c.states.picked without a test, so the table entry has to list that
// state.
Answer pick_files(Call& c) { return Answer::success(files::pick_files(c.host.dialogs(), *c.states.picked)); }

Answer pick_folder(Call& c) { return Answer::success(files::pick_folder(c.host.dialogs(), *c.states.picked)); }

Answer pick_project(Call& c) { return Answer::success(files::pick_project(c.host.dialogs(), *c.states.picked)); }

Answer pick_save(Call& c) {
    return answer(files::pick_save(c.host.dialogs(), *c.states.picked, c.args["defaultName"].get<std::string>(),
                                   c.args["filterName"].get<std::string>(), strings(c.args["extensions"])));
}

Answer allow_beside(Call& c) {
    return answer(
        files::allow_beside(*c.states.picked, c.args["name"].get<std::string>(), c.args["base"].get<std::string>()));
}

Answer read_file_bytes(Call& c) {
    return binary(files::read_file_bytes(*c.states.picked, c.args["path"].get<std::string>()));
}

// The request body is the file content itself, so the path travels in the "x-path" header instead
// of an argument.
Answer save_file(Call& c) { return answer(files::save_file(*c.states.picked, c.invoke.header("x-path"), c.invoke.body)); }

Answer reveal_saved(Call& c) {
    // files::reveal_saved gets the picked paths and a callback; showing the file is left to the
    // host.
    return answer(files::reveal_saved(*c.states.picked, c.args["path"].get<std::string>(),
                                      [&](const std::filesystem::path& p) { return c.host.reveal(p); }));
}

Answer keep_dropped(Call& c) {
    auto kept = files::keep_dropped(c.states.dir->active(), *c.states.picked, c.invoke.header("x-name"), c.invoke.body);
    // Spelled out because the value is a path string: answer() takes a JSON result, and binary()
    // would send the path as raw bytes.
    return kept ? Answer::success(kept.release_value()) : Answer::record(kept.error());
}

// Folder scans and removals belong on the blocking pool, not on a task worker.
Answer dropped_cleanup(Call& c) {
    const DataDir& dir = *c.states.dir;
    // Copied out before the work is handed over, so the pool thread reads a plain vector and not
    // the call's JSON.
    std::vector<std::string> keep = strings(c.args["keep"]);
    std::promise<files::CleanupResult> done;
    auto result = done.get_future();
    // The lambda borrows dir, keep and done from this stack frame. That holds only because
    // result.get() below waits for the value before the function returns.
    c.host.runtime().spawn_blocking([&] {
        // dropped_sources is called inside the lambda too, so building it also runs on the pool.
        done.set_value(files::dropped_cleanup(dir.active(), keep, files::dropped_sources(dir), platform::unix_now()));
    });
    files::CleanupResult r = result.get();
    // A pair of folders removed and bytes freed: two copies of 3000 and 2000 bytes give [2, 5000].
    // Nothing old enough, or a reference source that could not be read, gives [0, 0].
    return Answer::success(json::array({r.removed, r.bytes}));
}

Answer take_open_file(Call& c) { return Answer::success(files::take_open_file(*c.states.pending)); }

Answer system_font(Call&) { return binary(files::system_font(files::fonts_folder(), files::fontconfig_arabic_font)); }

Answer direct_data_info(Call&) { return Answer::success(files::direct_data_info()); }

// The argument is still read and converted, although the import here refuses either value.
Answer direct_data_import(Call& c) { return answer(files::direct_data_import(c.args["take"].get<bool>())); }

}  // namespace

// Registers each handler with what it relies on. Argument names and types must match what the
// handler reads from c.args, and every state it dereferences must be listed. FailsWith::None
// stands only on handlers that return nothing but Answer::success. The designated initialisers
// have to follow the field order of the struct.
void add_files_commands(CommandTable& t) {
    const auto picked = StateKey::Picked;
    // Run::Task is used for the four pickers and for dropped_cleanup, which waits on the blocking
    // pool; the other commands here are Run::Sync.
    t.add({.name = "pick_files", .states = {picked}, .run = Run::Task, .fails = FailsWith::None, .handler = pick_files});
    t.add({.name = "pick_folder", .states = {picked}, .run = Run::Task, .fails = FailsWith::None,
           .handler = pick_folder});
    t.add({.name = "pick_project", .states = {picked}, .run = Run::Task, .fails = FailsWith::None,
           .handler = pick_project});
    t.add({.name = "pick_save",
           .args = {{"defaultName", ArgType::String}, {"filterName", ArgType::String},
                    {"extensions", ArgType::StringArray}},
           .states = {picked}, .run = Run::Task, .fails = FailsWith::Record, .handler = pick_save});
    t.add({.name = "allow_beside", .args = {{"base", ArgType::String}, {"name", ArgType::String}},
           .states = {picked}, .run = Run::Sync, .fails = FailsWith::Record, .handler = allow_beside});
    t.add({.name = "read_file_bytes", .args = {{"path", ArgType::String}}, .states = {picked}, .run = Run::Sync,
           .fails = FailsWith::Record, .handler = read_file_bytes});
    // raw_body goes with handlers that read c.invoke.body; these declare no arguments and take
    // their name or path from a header.
    t.add({.name = "save_file", .states = {picked}, .run = Run::Sync, .fails = FailsWith::Record,
           .handler = save_file, .raw_body = true});
    t.add({.name = "reveal_saved", .args = {{"path", ArgType::String}}, .states = {picked}, .run = Run::Sync,
           .fails = FailsWith::Record, .handler = reveal_saved});
    t.add({.name = "keep_dropped", .states = {StateKey::Dir, picked}, .run = Run::Sync, .fails = FailsWith::Record,
           .handler = keep_dropped, .raw_body = true});
    // Needs only the data folder: the ids the page still uses come in as "keep", and the picked
    // paths are not touched.
    t.add({.name = "dropped_cleanup", .args = {{"keep", ArgType::StringArray}}, .states = {StateKey::Dir},
           .run = Run::Task, .fails = FailsWith::Record, .handler = dropped_cleanup});
    t.add({.name = "take_open_file", .states = {StateKey::Pending}, .run = Run::Sync, .fails = FailsWith::None,
           .handler = take_open_file});
    // Lists no state, as the handler ignores its Call.
    t.add({.name = "system_font", .run = Run::Sync, .fails = FailsWith::Record, .handler = system_font});
    t.add({.name = "direct_data_info", .states = {StateKey::Dir}, .run = Run::Sync, .fails = FailsWith::None,
           .handler = direct_data_info});
    t.add({.name = "direct_data_import", .args = {{"take", ArgType::Bool}}, .states = {StateKey::Dir},
           .run = Run::Sync, .fails = FailsWith::Record, .handler = direct_data_import});
}

}  // namespace brs
