#pragma once
// The test host's transports: HTTP for the browser, JSON lines for shell tests. Both reach the
// same dispatcher; sync commands are serialised as if they ran on one main thread.
#include <string>

#include "app/command_table.hpp"
#include "app/states.hpp"
#include "testhost/http_server.hpp"
#include "testhost/test_host.hpp"

namespace brs::testhost {

// Dispatches one invoke and waits for its answer (a task's answer arrives from a runtime thread).
Answer call_command(TestHost& host, States& states, Invoke invoke);
// A second start handed over its arguments, on the "main thread".
void second_start(TestHost& host, States& states, const json& request);

// GET pages and assets, POST /ipc/<cmd>, GET /events, and the /__test/ endpoints.
HttpHandler page_routes(TestHost& host, States& states, std::string token);

// One JSON request per line in, one answer per line out (see main.cpp for the line forms).
json answer_line(TestHost& host, States& states, const std::string& line);

std::string base64_encode(std::string_view bytes);
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace brs::testhost
