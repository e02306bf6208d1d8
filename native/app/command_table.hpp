#pragma once
// The command table is data: name, argument keys and types, states, sync or task, failure kind, handler.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/command_error.hpp"

namespace brs {

struct States;
class Host;

enum class ArgType { String, Bool, Number, Integer, U64, U32, Array, StringArray, Object, Any };
enum class StateKey { Cloud, Dir, Lock, Picked, Dirs, Pending };
enum class Run { Sync, Task };
enum class FailsWith { Record, Text, None };

struct ArgSpec {
    std::string key;
    ArgType type;
    bool optional = false;  // absent or null is passed as absent
};

// One invoke as the transport delivered it.
struct Invoke {
    std::string name;
    json args = json::object();                   // JSON commands
    std::optional<std::string> body;              // raw-body commands: the bytes unchanged
    std::map<std::string, std::string> headers;   // lower-case names, values as sent (still URI-encoded)

    // A request header by its lower-case name; nullptr when it was not sent.
    const std::string* header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? nullptr : &it->second;
    }
};

// One answer: success with a JSON value (or raw bytes), or failure with a JSON value.
struct Answer {
    bool ok = true;
    json value;                          // success value, or the failure value (record JSON or Arabic text)
    std::optional<std::string> bytes;    // binary success answers (read_file_bytes, system_font)
    std::string serialized;              // `value` as JSON text, filled by the dispatcher before the reply

    static Answer success(json v) { return Answer{true, std::move(v), std::nullopt, {}}; }
    static Answer binary(std::string b) { return Answer{true, nullptr, std::move(b), {}}; }
    static Answer record(const CommandError& e) { return Answer{false, serialize_command_error(e), std::nullopt, {}}; }
    static Answer text(std::string sentence) { return Answer{false, json(std::move(sentence)), std::nullopt, {}}; }
};

// What a handler receives: the validated arguments (absent optionals are missing members),
// the raw body and headers, the managed states and the application handle.
struct Call {
    const json& args;
    const Invoke& invoke;
    States& states;
    Host& host;
};

using Handler = std::function<Answer(Call&)>;

// Built with designated initializers; every member has a default so the unused ones can be left out.
struct CommandSpec {
    std::string name{};
    std::vector<ArgSpec> args{};
    std::vector<StateKey> states{};
    Run run = Run::Sync;
    FailsWith fails = FailsWith::Record;
    Handler handler{};
    bool raw_body = false;
    // A task that talks to the online service: it starts when the session is free, not on a thread
    // that waits for it.
    bool holds_session = false;
};

class CommandTable {
public:
    void add(CommandSpec spec);
    const CommandSpec* find(std::string_view name) const;
    const std::map<std::string, CommandSpec, std::less<>>& all() const { return m_commands; }

private:
    std::map<std::string, CommandSpec, std::less<>> m_commands;
};

// Each module adds its own commands; the full table is the union.
void add_app_commands(CommandTable&);
void add_storage_commands(CommandTable&);
void add_files_commands(CommandTable&);
void add_pdf_commands(CommandTable&);
void add_plans_commands(CommandTable&);
void add_takeoff_commands(CommandTable&);
void add_tender_fs_commands(CommandTable&);
void add_cloud_commands(CommandTable&);
void add_update_commands(CommandTable&);
void add_test_commands(CommandTable&);  // test builds only: the raw-body echo

const CommandTable& command_table();

}  // namespace brs
