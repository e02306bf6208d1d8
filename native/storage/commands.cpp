/*
 * Registers the storage commands in the command table, each with its name, arguments, needed
 * states, run mode, kind of failure and handler. A handler takes its arguments from the call,
 * passes the states on to a storage function and turns the result into an Answer. Two things must
 * agree in each entry: the states listed are those the handler dereferences, and the declared
 * failure kind matches the helper that wraps the result.
 */
#include "app/command_table.hpp"
#include "app/states.hpp"
#include "storage/company_db.hpp"
#include "storage/profiles.hpp"
#include "storage/recent.hpp"
#include "storage/snapshots.hpp"

namespace brs {
namespace {

using namespace storage;

Answer as_text(Result<json, std::string> r) {
    return r.ok() ? Answer::success(r.release_value()) : Answer::text(r.release_error());
}

Answer as_record(Result<json> r) {
    return r.ok() ? Answer::success(r.release_value()) : Answer::record(r.error());
}

// Refers into the call's own arguments without a copy, so it is valid only while they are. It
// throws if the key is missing or not a string, hence its use for required arguments only.
const std::string& arg(const Call& c, const char* key) { return c.args.at(key).get_ref<const std::string&>(); }

// An absent, null or non-string "list" gives nullopt, not an error.
ListKind list_arg(const Call& c) {
    auto it = c.args.find("list");
    if (it == c.args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

const ArgSpec path_arg{"path", ArgType::String};
const ArgSpec optional_list{"list", ArgType::String, true};

}  // namespace

void add_storage_commands(CommandTable& t) {
    // Succeeds with null when there is no "company.brs" yet.
    t.add({"db_load", {}, {StateKey::Dir}, Run::Sync, FailsWith::Text,
           [](Call& c) { return as_text(db_load(*c.states.dir)); }});
    // The lock is handed over unlocked; db_save takes it itself and answers null on success.
    t.add({"db_save", {{"json", ArgType::String}}, {StateKey::Dir, StateKey::Lock}, Run::Sync, FailsWith::Text,
           [](Call& c) { return as_text(db_save(*c.states.dir, *c.states.lock, arg(c, "json"))); }});
    t.add({"snapshots_list", {}, {StateKey::Dir}, Run::Sync, FailsWith::None,
           [](Call& c) { return Answer::success(snapshots_list(*c.states.dir)); }});
    t.add({"snapshot_read", {{"name", ArgType::String}}, {StateKey::Dir}, Run::Sync, FailsWith::Text,
           [](Call& c) { return as_text(snapshot_read(*c.states.dir, arg(c, "name"))); }});
    t.add({"set_profile", {{"key", ArgType::String}}, {StateKey::Dir, StateKey::Lock}, Run::Sync, FailsWith::Record,
           [](Call& c) { return as_record(set_profile(*c.states.dir, *c.states.lock, arg(c, "key"))); }});
    t.add({"adopt_guest", {{"key", ArgType::String}}, {StateKey::Dir, StateKey::Lock}, Run::Sync, FailsWith::Record,
           [](Call& c) { return as_record(adopt_guest(*c.states.dir, *c.states.lock, arg(c, "key"))); }});
    t.add({"recent_add", {path_arg, optional_list}, {StateKey::Dir, StateKey::Picked}, Run::Sync, FailsWith::Record,
           [](Call& c) {
               return as_record(recent_add(*c.states.dir, *c.states.picked, arg(c, "path"), list_arg(c)));
           }});
    t.add({"recent_list", {optional_list}, {StateKey::Dir}, Run::Sync, FailsWith::None,
           [](Call& c) { return Answer::success(recent_list(*c.states.dir, list_arg(c))); }});
    t.add({"recent_open", {path_arg, optional_list}, {StateKey::Dir, StateKey::Picked}, Run::Sync, FailsWith::Record,
           [](Call& c) {
               return as_record(recent_open(*c.states.dir, *c.states.picked, arg(c, "path"), list_arg(c)));
           }});
    t.add({"recent_remove", {path_arg, optional_list}, {StateKey::Dir}, Run::Sync, FailsWith::Record,
           [](Call& c) { return as_record(recent_remove(*c.states.dir, arg(c, "path"), list_arg(c))); }});
}

}  // namespace brs
