// The file commands through the real window: the program started with a project file and a test script
// that calls the commands through the page's bridge. Its dialogs are the system's own, so the picked-path
// commands that need one are covered through the test host instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "files_test_util.hpp"

using namespace brs;
using namespace brs::files::testing;

namespace {

constexpr const char* script = R"JS(
(() => {
  if (window.top !== window) return;
  const hook = (m) => window.webkit.messageHandlers.brs_test.postMessage(m);
  const caught = (p) => p.then(() => null, (e) => e);
  const run = async () => {
    while (!window.__BRS_IPC__ || !window.__BRS_READY__) await new Promise((r) => setTimeout(r, 50));
    const ipc = window.__BRS_IPC__;
    const body = new Uint8Array(3 * 1024 * 1024 + 70000);  // large enough that the answer gives pages back as it goes
    for (let i = 0; i < body.length; i++) body[i] = (i * 7 + 3) & 255;
    const name = { "x-name": encodeURIComponent("مخطط <الدور>.pdf") };
    const kept = await ipc.invokeRaw("keep_dropped", body, name);
    const again = await ipc.invokeRaw("keep_dropped", body, name);
    const back = new Uint8Array(await ipc.invokeBinary("read_file_bytes", { path: kept }));
    let same = back.length === body.length;
    for (let i = 0; same && i < body.length; i++) same = back[i] === body[i];
    const font = new Uint8Array(await ipc.invokeBinary("system_font", {}));
    const out = {
      kept, again, same,
      unpicked: await caught(ipc.invokeBinary("read_file_bytes", { path: "/etc/hostname.pdf" })),
      save: await caught(ipc.invokeRaw("save_file", body, { "x-path": encodeURIComponent(kept) })),
      beside: await caught(ipc.invoke("allow_beside", { name: "a.csv", base: kept })),
      font: Array.from(font.subarray(0, 4)),
      open: [await ipc.invoke("take_open_file", {}), await ipc.invoke("take_open_file", {})],
      info: await ipc.invoke("direct_data_info", {}),
      direct: await caught(ipc.invoke("direct_data_import", { take: false })),
      cleaned: await ipc.invoke("dropped_cleanup", { keep: [] }),
    };
    await hook({ op: "print", text: "FILES-RESULT " + JSON.stringify(out) });
    await hook({ op: "quit" });
  };
  run().catch(async (e) => {
    await hook({ op: "print", text: "FILES-RESULT " + JSON.stringify({ error: String((e && e.message) || JSON.stringify(e)) }) });
    await hook({ op: "quit" });
  });
})();
)JS";

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

TEST(FilesWindow, CommandsRoundTripThroughThePage) {
    const char* bin = std::getenv("BRS_BIN");
    const char* display = std::getenv("DISPLAY");
    if (!bin || !*bin) GTEST_SKIP() << "BRS_BIN is not set";
    if (!display || !*display) GTEST_SKIP() << "no display (make test-window runs this under xvfb-run)";

    fs::path home = fresh_dir("window");
    fs::path project = home / "مشروع البرج.brs";
    write(project, "{}");
    write(home / "script.js", script);
    std::string cmd = "env";
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        cmd += std::string(" ") + var + "=" + quoted((home / var).string());
    cmd += " BRS_TEST_SCRIPT=" + quoted((home / "script.js").string());
    // GTK and WebKit keep objects until the process ends; that is not what this test looks at.
    cmd += " ASAN_OPTIONS=detect_leaks=0";
    cmd += " timeout 60 " + quoted(bin) + " " + quoted(project.string()) + " 2>&1";
    fs::create_directories(home / "XDG_RUNTIME_DIR");
    fs::permissions(home / "XDG_RUNTIME_DIR", fs::perms::owner_all);

    std::FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output, line;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) output += buf;
    int status = ::pclose(p);
    EXPECT_EQ(status, 0) << output;

    auto at = output.find("FILES-RESULT ");
    ASSERT_NE(at, std::string::npos) << output;
    auto end = output.find('\n', at);
    json got = json::parse(output.substr(at + 13, end - at - 13), nullptr, false);
    ASSERT_TRUE(got.is_object()) << output;
    ASSERT_FALSE(got.contains("error")) << got.dump();

    std::string kept = got["kept"].get<std::string>();
    EXPECT_TRUE(kept.starts_with((home / "XDG_DATA_HOME").string())) << kept;
    EXPECT_TRUE(kept.ends_with("/مخطط _الدور_.pdf")) << kept;
    EXPECT_EQ(got["again"], got["kept"]);
    EXPECT_EQ(got["same"], true);
    EXPECT_EQ(slurp(kept).size(), 3u * 1024 * 1024 + 70000);
    EXPECT_EQ(got["unpicked"]["code"], "bad_path");
    EXPECT_EQ(got["save"]["code"], "bad_path");  // opened, never chosen in the save dialog
    EXPECT_EQ(got["beside"]["code"], "bad_path");
    EXPECT_EQ(got["font"], json({0, 1, 0, 0}));  // a TrueType file
    // The file is handed out once: to the page's own project opener at start, or to this script
    // when it asks first; a second take is always null.
    ASSERT_EQ(got["open"].size(), 2u);
    EXPECT_TRUE(got["open"][0] == project.string() || got["open"][0].is_null()) << got["open"];
    EXPECT_TRUE(got["open"][1].is_null());
    EXPECT_EQ(got["info"], json({{"available", false}}));
    EXPECT_EQ(got["direct"]["code"], "store_only");
    EXPECT_EQ(got["cleaned"], json({0, 0}));
    fs::remove_all(home);
}

}  // namespace
