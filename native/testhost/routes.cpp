/*
 * Turns HTTP requests and JSON lines into command invokes and turns the answers back. page_routes
 * sorts requests by path prefix, checks the key for commands, events and test endpoints, and
 * leaves other paths to the assets. Both transports meet in call_command, which dispatches under a
 * shared mutex and then blocks until the answer is there. The mutex plays the part of the
 * program's main thread, so second_start takes it too.
 */
#include "testhost/routes.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <future>
#include <mutex>

#include "app/assets.hpp"
#include "app/context.hpp"
#include "app/dispatcher.hpp"
#include "app/open_arg.hpp"
#include "app/text.hpp"
#include "testhost/bridge.hpp"

namespace brs::testhost {
namespace {

// Held while dispatch or on_second_instance runs, not while waiting for an answer.
std::mutex main_thread;

HttpAnswer json_answer(int status, const std::string& text) {
    return HttpAnswer{status, "application/json", {}, text};
}

// Binary answers go out with status 200; for the others, ok picks 200 or 400, which the page's
// script turns into a value or a throw.
HttpAnswer from_answer(const Answer& a) {
    if (a.bytes) return HttpAnswer{200, "application/octet-stream", {}, *a.bytes};
    return json_answer(a.ok ? 200 : 400, a.serialized);
}

// The sizes must match first, because CRYPTO_memcmp reads token.size() bytes from both sides. Its
// running time does not depend on where the bytes differ.
bool key_ok(const HttpRequest& req, const std::string& token) {
    auto it = req.headers.find("x-brs-key");
    return it != req.headers.end() && it->second.size() == token.size() &&
           CRYPTO_memcmp(it->second.data(), token.data(), token.size()) == 0;
}

HttpAnswer serve_asset(const HttpRequest& req, TestHost& host, const std::string& token) {
    std::string path = uri_decode(req.path).value_or("");
    if (path == "/") path = "/index.html";
    // Built anew for each request, so that last_seq is the number reached at this page load.
    if (path == "/__brs_bridge.js")
        return HttpAnswer{200, "text/javascript; charset=utf-8", {}, bridge_script(token, host.last_seq())};
    auto asset = find_asset(path);
    if (!asset) return HttpAnswer{404, "text/plain; charset=utf-8", {}, "not found"};
    HttpAnswer a{200, std::string(asset->content_type), {{"Content-Security-Policy", std::string(context::csp)}},
                 std::move(asset->bytes)};
    // Done before the answer is sent, so the Content-Length computed there includes the added tag.
    if (path == "/index.html") a.body = inject_bridge(a.body);
    return a;
}

// Sets bad when the body is not JSON; the caller must look at it before dispatching. The key
// header is removed so commands do not see it, and an empty body leaves args at their default.
Invoke invoke_from_http(const HttpRequest& req, std::string name, bool raw, std::optional<std::string>& bad) {
    Invoke inv;
    inv.name = std::move(name);
    inv.headers = req.headers;
    inv.headers.erase("x-brs-key");
    if (raw) {
        inv.body = req.body;
    } else if (!req.body.empty()) {
        // With exceptions turned off, a parse error comes back as a discarded value.
        inv.args = json::parse(req.body, nullptr, false);
        if (inv.args.is_discarded()) bad = "invalid JSON body for command " + inv.name;
    }
    return inv;
}

// An empty body counts as null. An endpoint that needs an array or an object falls through to the
// 404 when it gets something else.
HttpAnswer test_endpoint(const std::string& what, const HttpRequest& req, TestHost& host, States& states) {
    json body = req.body.empty() ? json() : json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return json_answer(400, "\"invalid JSON\"");
    if (what == "state") return json_answer(200, host.recorded().dump());
    if (what == "dialogs" && body.is_array()) {
        for (auto& a : body) host.queued_dialogs().push(a);
        return json_answer(200, "null");
    }
    if (what == "dialogs-clear") {
        host.queued_dialogs().clear();
        return json_answer(200, "null");
    }
    if (what == "second-instance" && body.is_object()) {
        second_start(host, states, body);
        return json_answer(200, "null");
    }
    if (what == "open-url-failure") {
        // A string sets the failure text; any other body, an empty one included, clears it.
        host.fail_open_url(body.is_string() ? std::optional(body.get<std::string>()) : std::nullopt);
        return json_answer(200, "null");
    }
    return json_answer(404, "\"unknown test endpoint\"");
}

}  // namespace

Answer call_command(TestHost& host, States& states, Invoke invoke) {
    // A promise cannot be copied, so the callback shares it by pointer. That also keeps it alive
    // while another thread is still returning from set_value after this function has gone on. The
    // callback may run only once, as a second set_value throws.
    auto done = std::make_shared<std::promise<Answer>>();
    auto answer = done->get_future();
    {
        // Released before the wait below; otherwise one slow task would hold up every other
        // command.
        std::lock_guard g(main_thread);
        dispatch(command_table(), states, host, std::move(invoke), [done](Answer a) { done->set_value(std::move(a)); });
    }
    return answer.get();
}

void second_start(TestHost& host, States& states, const json& request) {
    std::vector<std::string> args;
    // Arguments that are not strings are left out, and the lock is taken only after the request
    // has been read.
    if (request.contains("args") && request["args"].is_array())
        for (auto& a : request["args"])
            if (a.is_string()) args.push_back(a.get<std::string>());
    std::string cwd = request.value("cwd", std::string());
    std::lock_guard g(main_thread);
    on_second_instance(states, host, args, cwd);
}

HttpHandler page_routes(TestHost& host, States& states, std::string token) {
    // host and states are captured by reference and must outlive the handler; the token is copied.
    return [&host, &states, token](const HttpRequest& req) -> HttpAnswer {
        if (req.path.starts_with("/ipc/")) {
            if (!key_ok(req, token)) return json_answer(403, "\"invoke key refused\"");
            if (req.method != "POST") return json_answer(405, "\"POST only\"");
            std::string name = uri_decode(req.path.substr(5)).value_or("");
            // Looked up before name is moved away. An unknown name gives null, so its body is read
            // as JSON and dispatch decides the answer.
            const CommandSpec* spec = command_table().find(name);
            std::optional<std::string> bad;
            Invoke inv = invoke_from_http(req, std::move(name), spec && spec->raw_body, bad);
            if (bad) return json_answer(400, json(*bad).dump());
            return from_answer(call_command(host, states, std::move(inv)));
        }
        if (req.path == "/events") {
            if (!key_ok(req, token)) return json_answer(403, "\"invoke key refused\"");
            uint64_t after = 0;
            // A missing or unreadable number leaves 0, which asks for all events, since numbering
            // starts at 1.
            try {
                after = std::stoull(query_value(req.query, "after"));
            } catch (...) {
            }
            json out = json::array();
            // Blocks this connection for up to 20 seconds, then answers with an empty array, and
            // the page asks again.
            for (auto& e : host.events_after(after, 20000))
                out.push_back({{"seq", e.seq}, {"event", e.event}, {"payload", e.payload}});
            return json_answer(200, out.dump());
        }
        if (req.path.starts_with("/__test/")) {
            if (!key_ok(req, token)) return json_answer(403, "\"invoke key refused\"");
            return test_endpoint(req.path.substr(8), req, host, states);
        }
        if (req.method != "GET" && req.method != "HEAD") return HttpAnswer{405, "text/plain", {}, "GET only"};
        return serve_asset(req, host, token);
    };
}

json answer_line(TestHost& host, States& states, const std::string& line) {
    json req = json::parse(line, nullptr, false);
    if (req.is_discarded() || !req.is_object()) return {{"ok", false}, {"value", "invalid JSON line"}};
    // The control forms are tested before cmd, so a line that has one of these keys is not
    // dispatched as a command.
    if (req.contains("dialogs")) {
        for (auto& a : req["dialogs"]) host.queued_dialogs().push(a);
        return {{"ok", true}, {"value", nullptr}};
    }
    if (req.contains("second_instance")) {
        second_start(host, states, req["second_instance"]);
        return {{"ok", true}, {"value", nullptr}};
    }
    if (req.contains("recorded")) return {{"ok", true}, {"value", host.recorded()}};

    Invoke inv;
    inv.name = req.value("cmd", std::string());
    if (req.contains("args")) inv.args = req["args"];
    // Names are taken as written here, while the HTTP server lower-cases them.
    if (req.contains("headers") && req["headers"].is_object())
        for (auto& [k, v] : req["headers"].items())
            if (v.is_string()) inv.headers[k] = v.get<std::string>();
    if (req.contains("body_b64")) {
        auto body = base64_decode(req.value("body_b64", std::string()));
        if (!body) return {{"ok", false}, {"value", "invalid body_b64"}};
        inv.body = std::move(*body);
    }
    Answer a = call_command(host, states, std::move(inv));
    if (a.bytes) return {{"ok", true}, {"bytes_b64", base64_encode(*a.bytes)}};
    // serialized is already JSON text; parsing it nests the value in the answer instead of quoting
    // it as a string.
    return {{"ok", a.ok}, {"value", json::parse(a.serialized)}};
}

std::string base64_encode(std::string_view bytes) {
    // Four characters for each started group of three bytes: 5 bytes give 4 * ((5 + 2) / 3) = 8.
    // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
    // Only padded text is accepted, so its length must be a multiple of four.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out(3 * (text.size() / 4), '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes. "QUI=" decodes to n = 3 with pad = 1, so the
    // result is cut to the 2 bytes "AB".
    size_t pad = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

}  // namespace brs::testhost
