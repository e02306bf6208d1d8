// brs_testhost: the program's dispatcher without a window, for browser and shell tests. Test builds only.
//
//   brs_testhost [--port N] [-- ARGS...]   HTTP on 127.0.0.1; prints {"port":N,"token":"..."} on one line,
//                                          then serves until it is killed.
//   brs_testhost --lines [-- ARGS...]      one JSON request per stdin line, one answer per stdout line:
//       {"cmd":"app_info","args":{...}}                      -> {"ok":true,"value":...}
//       {"cmd":"test_echo","body_b64":"...","headers":{...}} -> {"ok":true,"bytes_b64":"..."} for binary answers
//       {"dialogs":[answer,...]}  queues dialog answers      {"second_instance":{"args":[...],"cwd":"..."}}
//       {"recorded":true}         what the fake browser, file manager and dialogs saw
//     Events are printed as {"event":"...","payload":...} lines when they happen.
// ARGS are the program's own command line after its path (a ".brs" file to open). The data folder follows
// XDG_DATA_HOME and the settings their BRS_* variables, as in the real program.
#ifndef BRS_TEST_COMMANDS
#error "the test host is built with the test commands only"
#endif
#include <openssl/rand.h>

#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

#include "app/entry.hpp"
#include "app/settings.hpp"
#include "app/setup.hpp"
#include "testhost/routes.hpp"

using namespace brs;
using namespace brs::testhost;

namespace {

std::string random_token() {
    unsigned char raw[16];
    if (RAND_bytes(raw, sizeof raw) != 1) {
        std::fprintf(stderr, "no random source\n");
        std::exit(1);
    }
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

std::mutex out_mutex;

void print_line(const json& j) {
    std::lock_guard g(out_mutex);
    std::cout << j.dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
    bool lines = false;
    uint16_t port = 0;
    std::vector<std::string> program_args{"brisotane"};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--lines") lines = true;
        else if (a == "--port" && i + 1 < argc) port = static_cast<uint16_t>(std::stoi(argv[++i]));
        else if (a == "--") {
            for (++i; i < argc; ++i) program_args.push_back(argv[i]);
        } else {
            std::fprintf(stderr, "usage: brs_testhost [--lines] [--port N] [-- ARGS...]\n");
            return 2;
        }
    }

    static TestHost host;
    static States states;
    if (auto ready = setup(states, load_settings(), program_args); !ready) return startup_failure(ready.error());

    if (lines) {
        host.on_event = [](const Event& e) { print_line({{"event", e.event}, {"payload", e.payload}}); };
        std::string line;
        while (std::getline(std::cin, line)) {
            if (line.empty()) continue;
            print_line(answer_line(host, states, line));
        }
        return 0;
    }

    std::string token = random_token();
    HttpServer server(page_routes(host, states, token), port);
    print_line({{"port", server.port()}, {"token", token}});
    server.serve();
    return 0;
}
