// Commands that exist only in test builds, so the transports can be checked end to end.
#ifdef BRS_TEST_COMMANDS
#include <openssl/sha.h>

#include "app/command_table.hpp"
#include "app/text.hpp"
#include "plans/dwg.hpp"

namespace brs {
namespace {

std::string sha256_hex(std::string_view bytes) {
    unsigned char d[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : d) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

// The raw body's size, digest and the decoded "x-name" header.
Answer echo_info(Call& c) {
    const std::string& body = *c.invoke.body;
    json name = nullptr;
    if (const std::string* h = c.invoke.header("x-name")) {
        auto decoded = uri_decode(*h);
        if (!decoded || !valid_utf8(*decoded)) return Answer::record(command_error_new("bad_request", "اسم غير صالح"));
        name = *decoded;
    }
    return Answer::success({{"size", body.size()}, {"sha256", sha256_hex(body)}, {"name", name}});
}

}  // namespace

void add_test_commands(CommandTable& t) {
    // Browser tests point the DWG commands at a stand-in converter through the environment.
    add_dwg_commands(t, test_dwg_search);
    // The raw body back, byte for byte, as a binary answer.
    t.add({.name = "test_echo",
           .run = Run::Sync,
           .fails = FailsWith::None,
           .handler = [](Call& c) { return Answer::binary(*c.invoke.body); },
           .raw_body = true});
    t.add({.name = "test_echo_info", .run = Run::Sync, .handler = echo_info, .raw_body = true});
    // JSON arguments back, as the dispatcher handed them to the command.
    t.add({.name = "test_echo_args",
           .args = {{"text", ArgType::String}, {"opt", ArgType::Any, true}},
           .run = Run::Task,
           .fails = FailsWith::None,
           .handler = [](Call& c) { return Answer::success(c.args); }});
}

}  // namespace brs
#endif
