// The cloud commands through the real window, against the fake service: a test script calls them through
// the page's bridge, and the system browser is a stand-in xdg-open that follows the sign-in redirect.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/cloud_fake.hpp"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Runs only in the top frame, so a frame inside the page doesn't call the commands a second time,
// and polls every 50 ms until the bridge and the page both report ready. `either` turns a
// rejection into `{ error }`, so a refused command is recorded under its own key and the run goes
// on. The calls are awaited one by one because later ones lean on earlier ones: `before` precedes
// the sign-in, `boq` follows `set_lang`, `after` follows the sign-out. Both endings post `quit`;
// otherwise the window would stay open until the time limit.
constexpr const char* script = R"JS(
(() => {
  if (window.top !== window) return;
  const hook = (m) => window.webkit.messageHandlers.brs_test.postMessage(m);
  const either = (p) => p.then((value) => ({ value }), (error) => ({ error }));
  const run = async () => {
    while (!window.__BRS_IPC__ || !window.__BRS_READY__) await new Promise((r) => setTimeout(r, 50));
    const ipc = window.__BRS_IPC__;
    const out = {};
    out.before = await either(ipc.invoke("auth_status", {}));
    out.login = await either(ipc.invoke("auth_login", {}));
    out.status = await either(ipc.invoke("auth_status", {}));
    out.tickets = await either(ipc.invoke("api_get", { path: "/api/desktop/v1/tickets" }));
    out.climb = await either(ipc.invoke("api_get", { path: "/api/desktop/v1/../admin" }));
    out.feedback = await either(ipc.invoke("support_post", { kind: "feedback", body: { text: "شكراً/1" } }));
    out.ticket = await either(ipc.invoke("ticket_post", { action: "read", id: "BRS-1", body: {} }));
    out.lang = await either(ipc.invoke("set_lang", { lang: "en" }));
    out.boq = await either(ipc.invoke("analyze_json", { kind: "boq", body: { rows: [{ name: "بلوك" }] } }));
    out.job = await either(ipc.invoke("takeoff_job", { action: "start", id: "", body: { pdf_file: { data: "JVBERi0" } } }));
    out.read = await either(ipc.invoke("boq_read_job", { action: "cancel", id: "x y", body: {} }));
    out.devices = await either(ipc.invoke("devices_list", {}));
    out.remove = await either(ipc.invoke("device_remove", { id: "a/b" }));
    out.resume = await either(ipc.invoke("auth_resume", {}));
    out.cancel = await either(ipc.invoke("auth_cancel", {}));
    out.google = await either(ipc.invoke("auth_login_google", {}));
    out.logout = await either(ipc.invoke("auth_logout", {}));
    out.after = await either(ipc.invoke("auth_status", {}));
    await hook({ op: "print", text: "CLOUD-RESULT " + JSON.stringify(out) });
    await hook({ op: "quit" });
  };
  run().catch(async (e) => {
    await hook({ op: "print", text: "CLOUD-RESULT " + JSON.stringify({ crashed: String((e && e.message) || e) }) });
    await hook({ op: "quit" });
  });
})();
)JS";

// The system browser of this test: loads the page it is given and follows its redirect, in the background,
// the way a browser returns at once to the program that opened it.
// Node is there for the fake service already; its fetch follows redirects as a browser does.
constexpr const char* browser = R"SH(#!/bin/sh
node -e 'fetch(process.argv[1]).then((r) => r.text(), () => "")' "$1" </dev/null >/dev/null 2>&1 &
exit 0
)SH";

// Makes one shell word of any text. Inside single quotes only the quote itself is special, so each
// one closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'. An empty
// string still gives a word, ''.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

// Starts the real program as a child process, with its directories, browser and service all
// pointed at this test, and compares the single result line the script prints.
TEST(CloudWindow, CommandsAnswerThroughThePage) {
    const char* bin = std::getenv("BRS_BIN");
    const char* display = std::getenv("DISPLAY");
    // An empty variable counts as unset. Both checks come before anything is created, so a skipped
    // run leaves nothing behind.
    if (!bin || !*bin) GTEST_SKIP() << "BRS_BIN is not set";
    if (!display || !*display) GTEST_SKIP() << "no display (make test-window runs this under xvfb-run)";

    // Started before the command line is built, because its origin goes into that line, and kept
    // to the end, where its list of requests is read.
    auto fake = brs::testing::FakeService::start();
    // The process id keeps runs at the same time apart; clearing the directory first drops what an
    // earlier process with the same id may have left.
    fs::path home = fs::temp_directory_path() / ("brs-cloud-window-" + std::to_string(getpid()));
    fs::remove_all(home);
    fs::create_directories(home / "bin");
    fs::create_directories(home / "XDG_RUNTIME_DIR");
    // The XDG base directory rules ask for a runtime directory that only its owner can enter.
    fs::permissions(home / "XDG_RUNTIME_DIR", fs::perms::owner_all);
    std::ofstream(home / "script.js") << script;
    std::ofstream(home / "bin" / "xdg-open") << browser;
    fs::permissions(home / "bin" / "xdg-open", fs::perms::owner_all);

    std::string cmd = "env";
    // Each directory is named after its variable. Only the runtime one exists beforehand; the
    // other three are just names under `home`.
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        cmd += std::string(" ") + var + "=" + quoted((home / var).string());
    cmd += " PATH=" + quoted((home / "bin").string() + ":" + std::getenv("PATH"));
    cmd += " BRS_SERVICE_ORIGIN=" + quoted(fake->origin());
    cmd += " BRS_GOOGLE_AUTH_URL=" + quoted(fake->origin() + "/o/oauth2/v2/auth");
    cmd += " BRS_GOOGLE_CLIENT_ID=fake-google-client";
    cmd += " BRS_TEST_SCRIPT=" + quoted((home / "script.js").string());
    // GTK and WebKit keep objects until the process ends; that is not what this test looks at.
    cmd += " ASAN_OPTIONS=detect_leaks=0";
    // A window that never quits is ended after 90 seconds and timeout then exits with 124, so a
    // hang shows as a failed exit status below. Joining stderr to stdout puts the program's own
    // complaints into the failure text.
    cmd += " timeout 90 " + quoted(bin) + " 2>&1";

    std::FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    // Everything is read before pclose, so the child can't block on a full pipe. A line longer
    // than the buffer arrives in pieces of at most 4095 characters, which are simply joined again.
    std::string output;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) output += buf;
    // pclose gives a wait status, which is 0 only when the shell ended normally with exit code 0.
    EXPECT_EQ(::pclose(p), 0) << output;

    auto at = output.find("CLOUD-RESULT ");
    ASSERT_NE(at, std::string::npos) << output;
    auto end = output.find('\n', at);
    // 13 is the length of the marker with its space. JSON.stringify escapes line breaks, so the
    // result ends at the first newline; if there is none, the count is huge and substr stops at
    // the end of the output. With exceptions off, bad JSON gives a discarded value, which the
    // is_object check catches.
    json got = json::parse(output.substr(at + 13, end - at - 13), nullptr, false);
    ASSERT_TRUE(got.is_object()) << output;
    ASSERT_FALSE(got.contains("crashed")) << got.dump();

    // Compares the whole object, so an extra key in the signed-out answer fails too.
    EXPECT_EQ(got["before"]["value"], json({{"logged_in", false}}));
    EXPECT_EQ(got["login"]["value"]["email"], "estimator@example.com") << got["login"].dump();
    EXPECT_EQ(got["status"]["value"]["logged_in"], true);
    EXPECT_EQ(got["status"]["value"]["account"]["email"], "estimator@example.com");
    EXPECT_EQ(got["tickets"]["value"]["tickets"][0]["id"], "BRS-1");
    // The path starts like an allowed one and climbs out with `..`, so a check of the prefix alone
    // would let it through.
    EXPECT_EQ(got["climb"]["error"]["code"], "bad_path");
    EXPECT_EQ(got["climb"]["error"]["message"], "مسار غير مسموح");
    // Arabic letters and a slash must come back from the service unchanged.
    EXPECT_EQ(got["feedback"]["value"]["received"]["text"], "شكراً/1");
    EXPECT_EQ(got["ticket"]["value"]["ticket"]["id"], "BRS-1");
    EXPECT_TRUE(got["lang"]["value"].is_null());
    EXPECT_EQ(got["boq"]["value"]["kind"], "boq");
    EXPECT_TRUE(got["job"]["value"]["job_id"].is_string());
    // The id has a space in it; `remove` below is refused in the same way for the slash in its id.
    EXPECT_EQ(got["read"]["error"]["code"], "bad_request");
    EXPECT_EQ(got["devices"]["error"]["code"], "manage_expired");
    EXPECT_EQ(got["remove"]["error"]["code"], "bad_request");
    EXPECT_EQ(got["resume"]["error"]["code"], "manage_expired");
    EXPECT_TRUE(got["cancel"]["value"].is_null());
    EXPECT_EQ(got["google"]["value"]["email"], "estimator@example.com") << got["google"].dump();
    EXPECT_TRUE(got["logout"]["value"].is_null());
    EXPECT_EQ(got["after"]["value"], json({{"logged_in", false}}));

    // The page never sees a token.
    for (const char* secret : {"at-", "rt-", "mt-"}) EXPECT_EQ(got.dump().find(secret), std::string::npos) << secret;
    // Stays false if the request never reached the service; if there were several, the last
    // decides. The script set the language to English just before this call, so its header must
    // carry it.
    bool english = false;
    for (auto& r : fake->requests())
        if (r["path"] == "/api/desktop/v1/analyze/boq") english = r["accept_language"] == "en";
    EXPECT_TRUE(english);
    // A failed ASSERT returns before this line, and the directory then stays on disk with the
    // script and the program's data.
    fs::remove_all(home);
}
