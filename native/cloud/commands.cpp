// The cloud account, service and analysis commands.
#include "app/command_table.hpp"
#include "app/host.hpp"
#include "app/states.hpp"
#include "cloud/analysis.hpp"
#include "cloud/devices.hpp"
#include "cloud/service_calls.hpp"
#include "cloud/sign_in.hpp"
#include "platform/interface_language.hpp"

namespace brs {
namespace {

// Turns a Result into the command's Answer: a success gives up its value by move, a failure
// travels as its error record.
Answer answer(Result<json> r) { return r ? Answer::success(r.release_value()) : Answer::record(r.error()); }

// Dereferences the cloud state without a check, so a command that uses this has to list
// StateKey::Cloud in its states, as each one below does.
CloudState& cloud_of(Call& c) { return *c.states.cloud; }
// get<std::string>() throws on a value that is not a JSON string, so the handlers use this only
// for keys they declare as ArgType::String.
std::string text_arg(Call& c, const char* key) { return c.args[key].get<std::string>(); }
// A missing key yields one shared null instead of an error. The reference points into c.args or at
// the static, so it must not be kept beyond the call.
const json& any_arg(Call& c, const char* key) {
    static const json null_value;
    auto it = c.args.find(key);
    return it == c.args.end() ? null_value : *it;
}

CommandSpec task(std::string name, std::vector<ArgSpec> args, Handler h, FailsWith fails = FailsWith::Record) {
    return {.name = std::move(name), .args = std::move(args), .states = {StateKey::Cloud}, .run = Run::Task,
            .fails = fails, .handler = std::move(h)};
}

// A call of the online service: it waits for the session in the queue, not on a worker thread.
CommandSpec service(std::string name, std::vector<ArgSpec> args, Handler h, FailsWith fails = FailsWith::Record) {
    CommandSpec spec = task(std::move(name), std::move(args), std::move(h), fails);
    spec.holds_session = true;
    return spec;
}

}  // namespace

void add_cloud_commands(CommandTable& t) {
    using namespace cloud;
    // Both sign-ins are built with task() and not service(), so nothing here makes them wait for
    // the session turn.
    t.add(task("auth_login", {}, [](Call& c) { return answer(sign_in(cloud_of(c), c.host, SignInPage::Service)); }));
    t.add(task("auth_login_google", {},
               [](Call& c) { return answer(sign_in(cloud_of(c), c.host, SignInPage::Google)); }));
    // Runs as Sync and without the session turn: a cancel that queued behind other work could
    // arrive after the wait it is meant to end.
    t.add({.name = "auth_cancel", .states = {StateKey::Cloud}, .run = Run::Sync, .fails = FailsWith::None,
           .handler = [](Call& c) {
               cancel_sign_in(cloud_of(c));
               return Answer::success(nullptr);
           }});
    t.add(service("auth_resume", {}, [](Call& c) { return answer(auth_resume(cloud_of(c))); }));
    t.add(service(
        "auth_logout", {},
        [](Call& c) {
            auth_logout(cloud_of(c));
            return Answer::success(nullptr);
        },
        FailsWith::None));
    t.add(service("devices_list", {}, [](Call& c) { return answer(devices_list(cloud_of(c))); }));
    t.add(service("device_remove", {{"id", ArgType::String}},
               [](Call& c) { return answer(device_remove(cloud_of(c), text_arg(c, "id"))); }));
    // auth_status hands back a plain value and not a Result, so it is wrapped directly instead of
    // going through answer().
    t.add(service("auth_status", {}, [](Call& c) { return Answer::success(auth_status(cloud_of(c))); }, FailsWith::None));
    t.add(service("api_get", {{"path", ArgType::String}},
               [](Call& c) { return answer(api_get(cloud_of(c), text_arg(c, "path"))); }));
    t.add(service("support_post", {{"kind", ArgType::String}, {"body", ArgType::Any}}, [](Call& c) {
        return answer(support_post(cloud_of(c), text_arg(c, "kind"), any_arg(c, "body")));
    }));
    t.add(service("ticket_post", {{"id", ArgType::String}, {"action", ArgType::String}, {"body", ArgType::Any}},
               [](Call& c) {
                   // The action goes before the id here, although the argument list above names
                   // the id first. Both are strings, so a swap would still compile.
                   return answer(ticket_post(cloud_of(c), text_arg(c, "action"), text_arg(c, "id"), any_arg(c, "body")));
               }));
    t.add({.name = "set_lang", .args = {{"lang", ArgType::String}}, .states = {StateKey::Cloud}, .run = Run::Sync,
           .fails = FailsWith::None, .handler = [](Call& c) {
               set_lang(cloud_of(c), text_arg(c, "lang"));
               // Only the exact text "en" selects English; anything else, "EN" included, gives the
               // Arabic interface. set_lang gets the text unchanged.
               platform::set_interface_language(text_arg(c, "lang") == "en" ? platform::Language::English
                                                                            : platform::Language::Arabic);
               return Answer::success(nullptr);
           }});
    // An absent body reaches the call as JSON null through any_arg; the kind has no such fallback.
    t.add(service("analyze_json", {{"kind", ArgType::String}, {"body", ArgType::Any}}, [](Call& c) {
        return answer(analyze_json(cloud_of(c), text_arg(c, "kind"), any_arg(c, "body")));
    }));
    t.add(service("takeoff_job", {{"action", ArgType::String}, {"id", ArgType::String}, {"body", ArgType::Any}},
               [](Call& c) {
                   return answer(takeoff_job(cloud_of(c), text_arg(c, "action"), text_arg(c, "id"), any_arg(c, "body")));
               }));
    t.add(service("boq_read_job", {{"action", ArgType::String}, {"id", ArgType::String}, {"body", ArgType::Any}},
               [](Call& c) {
                   return answer(boq_read_job(cloud_of(c), text_arg(c, "action"), text_arg(c, "id"), any_arg(c, "body")));
               }));
}

}  // namespace brs
