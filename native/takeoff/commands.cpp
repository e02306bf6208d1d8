/*
 * Registers the take-off commands and translates between their JSON arguments and the document
 * store. Each handler builds the store's folders from the Dir state, calls one store function on
 * the real disk and wraps its result as an Answer. The same registration also hooks the store's
 * housekeeping to company database loads, so cleaning up needs no command of its own.
 */
#include "app/command_table.hpp"
#include "app/states.hpp"
#include "storage/company_db.hpp"
#include "takeoff/store.hpp"

namespace brs {
namespace {

// Built anew for each call, so a handler works in the folder that is active at that moment. The
// base folder goes along because the store reads and writes its documents with it.
takeoff::Folders folders_of(const DataDir& dir) { return {dir.base, dir.active()}; }

// An empty Doc is a success carrying null, so the caller can tell "no such document" from a
// document that could not be read.
Answer doc_answer(Result<takeoff::Doc> r) {
    if (!r) return Answer::record(r.error());
    return Answer::success(r.value() ? json(*r.value()) : json(nullptr));
}

Answer void_answer(const Result<void>& r) { return r ? Answer::success(nullptr) : Answer::record(r.error()); }

std::string str(const Call& c, const char* key) { return c.args[key].get<std::string>(); }

}  // namespace

void add_takeoff_commands(CommandTable& table) {
    // The store's housekeeping follows every load of the company database, over the same folders.
    static const bool hooked = [] {
        // The static initialiser runs once per process, so filling a second table does not
        // register the hook again. The folders come from the hook's own arguments, not from a
        // command's state.
        storage::add_db_load_hook([](const std::filesystem::path& base, const std::filesystem::path& active) {
            takeoff::housekeeping(storage::real_disk(), {base, active});
        });
        return true;
    }();
    (void)hooked;

    table.add({.name = "takeoff_save",
               .args = {{"key", ArgType::String}, {"json", ArgType::String}},
               .states = {StateKey::Dir},
               .handler = [](Call& c) {
                   auto json_text = c.args["json"].get_ref<const std::string&>();
                   // Checked before the store is called, so a refused save changes nothing on disk
                   // and the caller gets "busy".
                   if (!c.states.dir->writable()) return Answer::record(command_error_new("busy", other_writer_text));
                   return void_answer(takeoff::save(storage::real_disk(), folders_of(*c.states.dir), str(c, "key"),
                                                    json_text));
               }});
    table.add({.name = "takeoff_load",
               .args = {{"key", ArgType::String}},
               .states = {StateKey::Dir},
               .handler = [](Call& c) {
                   return doc_answer(takeoff::load(storage::real_disk(), folders_of(*c.states.dir), str(c, "key")));
               }});
    table.add({.name = "takeoff_list",
               .states = {StateKey::Dir},
               .fails = FailsWith::None,
               .handler = [](Call& c) {
                   // The store returns a plain list here: a folder that cannot be listed gives an
                   // empty array, not an error.
                   return Answer::success(takeoff::list(storage::real_disk(), folders_of(*c.states.dir)));
               }});
    table.add({.name = "takeoff_trash",
               .args = {{"keys", ArgType::StringArray}},
               .states = {StateKey::Dir},
               .fails = FailsWith::None,
               .handler = [](Call& c) {
                   auto keys = c.args["keys"].get<std::vector<std::string>>();
                   // The answer is the number of documents moved. Keys that were skipped or failed
                   // are not named; they show only as a count smaller than the number of keys
                   // sent.
                   return Answer::success(takeoff::trash(storage::real_disk(), folders_of(*c.states.dir), keys));
               }});
    table.add({.name = "takeoff_backup_save",
               .args = {{"key", ArgType::String},
                        {"at", ArgType::U64},
                        {"n", ArgType::U32},
                        {"json", ArgType::String}},
               .states = {StateKey::Dir},
               .handler = [](Call& c) {
                   auto json_text = c.args["json"].get_ref<const std::string&>();
                   // Both numbers become the backup's file name, so a second call with the same
                   // key, "at" and "n" writes to the same file.
                   return void_answer(takeoff::backup_save(storage::real_disk(), folders_of(*c.states.dir),
                                                           str(c, "key"), c.args["at"].get<uint64_t>(),
                                                           c.args["n"].get<uint32_t>(), json_text));
               }});
    table.add({.name = "takeoff_backup_list",
               .args = {{"key", ArgType::String}},
               .states = {StateKey::Dir},
               .handler = [](Call& c) {
                   auto r = takeoff::backup_list(storage::real_disk(), folders_of(*c.states.dir), str(c, "key"));
                   if (!r) return Answer::record(r.error());
                   json out = json::array();
                   // Each backup goes out as a pair such as [500, 3], oldest first. The file name
                   // stays behind, because takeoff_backup_load finds a backup by "at" alone.
                   for (auto& b : r.value()) out.push_back(json::array({b.at, b.n}));
                   return Answer::success(std::move(out));
               }});
    table.add({.name = "takeoff_backup_load",
               .args = {{"key", ArgType::String}, {"at", ArgType::U64}},
               .states = {StateKey::Dir},
               .handler = [](Call& c) {
                   // When no backup carries this "at", the answer is a success with null.
                   return doc_answer(takeoff::backup_load(storage::real_disk(), folders_of(*c.states.dir),
                                                          str(c, "key"), c.args["at"].get<uint64_t>()));
               }});
}

}  // namespace brs
