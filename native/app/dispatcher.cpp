/*
 * Turns an invoke into a reply: looks the command up, checks its arguments, confirms its states,
 * runs the handler and serialises the answer. Sync commands go through run_command on the caller's
 * thread; tasks go through the same function on a runtime worker, and those that hold the session
 * first queue on the cloud state's session_turn. Tasks capture the spec, states and host by
 * pointer or reference, so these must outlive them.
 */
#include "app/dispatcher.hpp"

#include "app/states.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace brs {
namespace {

const char* state_type_name(StateKey k) {
    switch (k) {
        case StateKey::Cloud: return "CloudState";
        case StateKey::Dir: return "DataDir";
        case StateKey::Lock: return "DataLock";
        case StateKey::Picked: return "Picked";
        case StateKey::Dirs: return "TenderDirs";
        case StateKey::Pending: return "PendingOpen";
    }
    return "state";
}

const char* expected_text(ArgType t) {
    switch (t) {
        case ArgType::String: return "a string";
        case ArgType::Bool: return "a boolean";
        case ArgType::Number: return "a number";
        case ArgType::Integer: return "an integer";
        case ArgType::U64: return "an unsigned 64-bit integer";
        case ArgType::U32: return "an unsigned 32-bit integer";
        case ArgType::Array: return "an array";
        case ArgType::StringArray: return "an array of strings";
        case ArgType::Object: return "an object";
        case ArgType::Any: return "a JSON value";
    }
    return "a value";
}

// Parsed page JSON keeps non-negative integers unsigned; values built in code may be signed.
bool non_negative(const json& v) {
    // The sign is tested on the signed value, so -1 is refused before has_type reads it as
    // uint64_t, where it would wrap to a huge number; a float such as 5.0 is refused too.
    return v.is_number_unsigned() || (v.is_number_integer() && v.get<int64_t>() >= 0);
}

bool has_type(const json& v, ArgType t) {
    switch (t) {
        case ArgType::String: return v.is_string();
        case ArgType::Bool: return v.is_boolean();
        case ArgType::Number: return v.is_number();
        case ArgType::Integer: return v.is_number_integer();
        case ArgType::U64: return non_negative(v);
        case ArgType::U32: return non_negative(v) && v.get<uint64_t>() <= UINT32_MAX;
        case ArgType::Array: return v.is_array();
        case ArgType::StringArray:
            if (!v.is_array()) return false;
            for (const auto& e : v)
                if (!e.is_string()) return false;
            return true;
        case ArgType::Object: return v.is_object();
        case ArgType::Any: return true;
    }
    return false;
}

std::string bad_argument(const CommandSpec& spec, const std::string& key, const std::string& why) {
    return "invalid argument `" + key + "` of command `" + spec.name + "`: " + why;
}

// The arguments the command receives: listed keys only, absent optionals left out. A text on failure.
std::optional<std::string> take_arguments(const CommandSpec& spec, const Invoke& invoke, json& out) {
    out = json::object();
    // A raw-body command gets an empty argument object; spec.args is not checked for it, and the
    // bytes stay in invoke.body.
    if (spec.raw_body) {
        if (!invoke.body) return bad_argument(spec, "body", "a raw body is expected");
        return std::nullopt;
    }
    for (const ArgSpec& a : spec.args) {
        const json* v = nullptr;
        // Arguments that are not an object count as if no key was sent, so only a spec with
        // required keys refuses them.
        if (invoke.args.is_object()) {
            auto it = invoke.args.find(a.key);
            if (it != invoke.args.end()) v = &*it;
        }
        // Runs before the type test, so null for an optional key is skipped; for a required key
        // null reaches has_type and passes only as Any.
        if (a.optional && (!v || v->is_null())) continue;
        if (!v) return bad_argument(spec, a.key, "missing required key");
        if (!has_type(*v, a.type))
            return bad_argument(spec, a.key, std::string("expected ") + expected_text(a.type) + ", got " +
                                                 v->type_name());
        out[a.key] = *v;
    }
    return std::nullopt;
}

// A state that was never registered is a program fault, not a page error.
void require_states(const CommandSpec& spec, const States& states) {
    for (StateKey k : spec.states) {
        if (!states.has(k)) {
            std::fprintf(stderr, "state not managed: %s (command %s)\n", state_type_name(k), spec.name.c_str());
            std::abort();
        }
    }
}

Answer run_handler(const CommandSpec& spec, Call& call) {
    // No exception crosses a command boundary: one that escapes a handler is a failure of that command.
    try {
        return spec.handler(call);
    } catch (const std::exception& e) {
        std::string message = std::string("خطأ داخلي: ") + e.what();
        // FailsWith::None has no form of its own here and gets a record, like FailsWith::Record.
        if (spec.fails == FailsWith::Text) return Answer::text(std::move(message));
        return Answer::record(command_error_with_message("internal", std::move(message)));
    }
}

// Serialises the answer once, here, so that a success the JSON writer refuses becomes a failure.
void finish(Answer answer, const Reply& reply) {
    // A binary answer is not dumped, so its serialized text stays empty.
    if (!answer.bytes) {
        if (answer.ok) {
            try {
                // dump throws on text that is not valid UTF-8; the replace handler used for
                // failures swaps the bad bytes for U+FFFD, so writing the failure does not throw
                // for the same reason.
                answer.serialized = answer.value.dump();
            } catch (const json::exception& e) {
                answer = Answer::text(e.what());
                answer.serialized = answer.value.dump(-1, ' ', false, json::error_handler_t::replace);
            }
        } else {
            answer.serialized = answer.value.dump(-1, ' ', false, json::error_handler_t::replace);
        }
    }
    reply(std::move(answer));
}

void reject(std::string text, const Reply& reply) {
    Answer a = Answer::text(std::move(text));
    finish(std::move(a), reply);
}

void run_command(const CommandSpec& spec, States& states, Host& host, const Invoke& invoke, const Reply& reply) {
    json args;
    // Arguments come first: a bad one is answered to the page, while a missing state ends the
    // process.
    if (auto bad = take_arguments(spec, invoke, args)) return reject(std::move(*bad), reply);
    require_states(spec, states);
    Call call{args, invoke, states, host};
    finish(run_handler(spec, call), reply);
}

}  // namespace

void dispatch(const CommandTable& table, States& states, Host& host, Invoke invoke, Reply reply) {
    const CommandSpec* spec = table.find(invoke.name);
    if (!spec) return reject("command " + invoke.name + " not found", reply);
    if (spec->run == Run::Sync) return run_command(*spec, states, host, invoke, reply);

    // Arguments and states are taken inside the task, before its body runs.
    auto owned = std::make_shared<Invoke>(std::move(invoke));
    // Without a cloud state there is no session_turn to lock, so the command takes the plain path
    // below, where require_states deals with the state if the spec lists it.
    if (spec->holds_session && states.has(StateKey::Cloud)) {
        AsyncMutex& turn = states.cloud->session_turn;
        // The continuation only posts the task, so it is short on whichever thread runs it, and no
        // worker blocks while waiting its turn. Sharing `owned` keeps copies of the std::function
        // from copying the request body.
        turn.lock([spec, &states, &host, &turn, owned, reply = std::move(reply)]() mutable {
            host.runtime().spawn([spec, &states, &host, &turn, owned, reply = std::move(reply)] {
                // Unlocks after run_command has replied, and also if it throws; a missed unlock
                // would leave later session commands queued for good.
                struct Leave {
                    AsyncMutex& turn;
                    ~Leave() { turn.unlock(); }
                } leave{turn};
                run_command(*spec, states, host, *owned, reply);
            });
        });
        return;
    }
    host.runtime().spawn([spec, &states, &host, owned, reply = std::move(reply)] {
        run_command(*spec, states, host, *owned, reply);
    });
}

}  // namespace brs
