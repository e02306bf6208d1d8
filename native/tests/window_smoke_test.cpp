// The real window under Xvfb: the built program, started with fresh folders, driven by a test script that
// the window runs next to its bridge (test builds only). Run with `make test-window`.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <regex>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "app/context.hpp"
#include "window_support.hpp"

namespace {

using namespace brs_window;

// A loopback server that only counts who reached it.
struct Loopback {
    // Owned by this struct: opened in the constructor, closed in the destructor.
    int fd = -1;
    // In host byte order, ready to be put into a URL; the system picks the number.
    int port = 0;
    Loopback() {
        // Nonblocking, so that accept in connections() returns at once when nobody is waiting.
        // Close-on-exec keeps the listening socket from being inherited by the program that the
        // test starts.
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // Zero-initialised, which leaves the port at 0 and makes bind choose a free one, so
        // parallel runs do not collide over a fixed number.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 8);
        // The chosen port is known only after bind, so the address is read back from the socket.
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Loopback() { ::close(fd); }
    // Empties the queue and returns how many arrived since the last call: two waiting clients give
    // 2, and a second call then gives 0. The kernel completes connections into the listen queue by
    // itself, so a client that came while the test was busy elsewhere is still counted.
    int connections() {
        int n = 0;
        for (int c; (c = ::accept(fd, nullptr, nullptr)) >= 0; ++n) ::close(c);
        return n;
    }
};

// The script sends its reports one after another and the test reads them in the same order. The
// server must exist before the script is built, because its port is written into the address that
// the page tries to fetch.
TEST(WindowSmoke, PageChannelAndPolicies) {
    Folders f("page");
    Loopback server;
    std::string script = replace_all(R"JS(
ready.then(async () => {
  const ipc = window.__BRS_IPC__;
  out('KIND', ipc.kind);
  out('TITLE', await t('title'));
  out('ICON', await t('icon'));
  const favicon = await fetch('/favicon.png');
  out('FAVICON', { status: favicon.status, type: favicon.headers.get('content-type'),
                   link: document.querySelector('link[rel=icon]')?.getAttribute('href') ?? null });
  const licence = await fetch('/tesseract/LICENSE.md');
  out('OCR_LICENCE', { status: licence.status, apache: (await licence.text()).includes('Apache License') });
  out('APP_INFO', await ipc.invoke('app_info', {}));
  const page = await fetch('/index.html');
  out('PAGE', { status: page.status, csp: page.headers.get('content-security-policy'),
                type: page.headers.get('content-type') });
  const missing = await fetch('/assets/no-such-file.js');
  out('MISSING', missing.status);
  const fail = async (p) => { try { return { resolved: await p }; } catch (e) { return { rejected: e }; } };
  out('UNKNOWN', await fail(ipc.invoke('no_such_command', {})));
  out('RAW_UNKNOWN', await fail(ipc.invokeRaw('no_such_command', new Uint8Array([1, 2, 3]), {})));
  out('WRONG_KEY', await window.webkit.messageHandlers.ipc.postMessage({ cmd: 'app_info', args: {}, key: 'x' }));
  const scheme = await fetch('ipc://localhost/app_info', { method: 'POST', body: '{}', headers: { 'x-brs-key': 'x' } });
  out('SCHEME_WRONG_KEY', scheme.status);
  out('LOOPBACK', await fail(fetch('http://127.0.0.1:PORT/').then((r) => r.status)));
  // The close button asks the page: the first time it keeps the window open, then lets it go.
  let asked = 0;
  ipc.onCloseRequested(() => { asked += 1; out('CLOSE_ASKED', asked); return asked > 1; });
  await t('close');
  setInterval(() => t('close'), 200);
});
)JS", "PORT", std::to_string(server.port));
    Program p(f, script);

    EXPECT_EQ(p.expect("KIND"), "webkit");
    EXPECT_EQ(p.expect("TITLE"), std::string(brs::context::window_title));
    EXPECT_EQ(p.expect("ICON"), (json{{"width", 128}, {"height", 128}})) << "the window carries the program's icon";
    EXPECT_EQ(p.expect("FAVICON"), (json{{"status", 200}, {"type", "image/png"}, {"link", "./favicon.png"}}));
    EXPECT_EQ(p.expect("OCR_LICENCE"), (json{{"status", 200}, {"apache", true}}));
    // Only the version is compared; other fields of the answer are free to change.
    json info = p.expect("APP_INFO");
    EXPECT_EQ(info["version"], std::string(brs::context::version));
    json page = p.expect("PAGE");
    EXPECT_EQ(page["status"], 200);
    EXPECT_EQ(page["csp"], std::string(brs::context::csp));
    EXPECT_EQ(page["type"], "text/html; charset=utf-8");
    EXPECT_EQ(p.expect("MISSING"), 404);
    json unknown = p.expect("UNKNOWN");
    // Checked before the message is read, since a command that resolved has no rejected entry to
    // take a string from.
    ASSERT_TRUE(unknown.contains("rejected")) << unknown;
    EXPECT_NE(unknown["rejected"].get<std::string>().find("no_such_command"), std::string::npos);
    json raw_unknown = p.expect("RAW_UNKNOWN");
    ASSERT_TRUE(raw_unknown.contains("rejected")) << raw_unknown;
    EXPECT_NE(raw_unknown["rejected"].get<std::string>().find("no_such_command"), std::string::npos);
    // With a wrong key the message handler still answers, but with ok false and no value, so
    // nothing of app_info leaks into the reply. The same request over the ipc scheme is answered
    // with status 403.
    json wrong_key = p.expect("WRONG_KEY");
    EXPECT_EQ(wrong_key["ok"], false);
    EXPECT_FALSE(wrong_key.contains("value"));
    EXPECT_EQ(p.expect("SCHEME_WRONG_KEY"), 403);
    json loopback = p.expect("LOOPBACK");
    EXPECT_TRUE(loopback.contains("rejected")) << loopback;
    // The rejected fetch alone would not prove this: a cross-origin answer is also withheld from
    // the page after the request has reached the server. No connection means that the request
    // never left.
    EXPECT_EQ(server.connections(), 0);

    // The handler returns asked > 1, so the first request gets false and keeps the window open,
    // and the second, sent by the 200 ms timer, gets true and lets it close.
    EXPECT_EQ(p.expect("CLOSE_ASKED"), 1);
    EXPECT_EQ(p.expect("CLOSE_ASKED"), 2);
    EXPECT_EQ(p.wait(), 0) << p.errors();

    // The window state is written at close: the configured size when nothing was restored.
    std::ifstream in(f.state_file());
    // Parsing without exceptions turns a missing or broken file into a discarded value, which the
    // next line reports as not being an object.
    json state = json::parse(in, nullptr, false);
    ASSERT_TRUE(state.is_object()) << f.state_file();
    EXPECT_EQ(state["main"]["width"], brs::context::window_width);
    EXPECT_EQ(state["main"]["height"], brs::context::window_height);
    EXPECT_EQ(state["main"]["visible"], true) << "taken while the window was still shown";
    EXPECT_EQ(state["main"]["decorated"], true);
    EXPECT_EQ(state["main"]["maximized"], false);
    EXPECT_EQ(state["main"]["fullscreen"], false);
}

// Start, move and size the window, close it with the close button, start again: the window is shown,
// where and as large as it was.
TEST(WindowSmoke, ReopensShownWhereItWasClosed) {
    // Both starts share these folders; the state file in them is the only thing that carries the
    // position over.
    Folders f("reopen");
    Program first(f, R"JS(
ready.then(async () => {
  await t('move', { x: 150, y: 120, width: 1100, height: 700 });
  for (let g = await t('geometry'); g.x !== 150 || g.y !== 120 || g.width !== 1100; g = await t('geometry'))
    await new Promise((r) => requestAnimationFrame(r));
  out('MOVED', await t('geometry'));
  setInterval(() => t('close'), 200);
});
)JS");
    json moved = first.expect("MOVED");
    EXPECT_EQ(moved["mapped"], true);
    // The state is written at close, so the file may be read, and the second copy started, only
    // after the first has ended.
    EXPECT_EQ(first.wait(), 0) << first.errors();
    std::ifstream in(f.state_file());
    json state = json::parse(in, nullptr, false);
    EXPECT_EQ(state["main"]["visible"], true) << state;

    Program second(f, "ready.then(async () => { out('GEOMETRY', await t('geometry')); t('quit'); });");
    json g = second.expect("GEOMETRY");
    EXPECT_EQ(g["mapped"], true) << "the second start shows its window";
    // The saved state is printed with a failure, which shows whether the fault lies in writing the
    // position or in restoring it.
    EXPECT_EQ(g["x"], 150) << state;
    EXPECT_EQ(g["y"], 120) << state;
    EXPECT_EQ(g["width"], 1100) << state;
    EXPECT_EQ(g["height"], 700) << state;
    EXPECT_EQ(second.wait(), 0) << second.errors();
}

// One saved state and the window expected from it. An object in saved is stored as the main
// window's entry; anything else becomes the whole file.
struct RestoreCase {
    const char* name;
    json saved;
    int width, height;
    // Empty when the saved position must be dropped; then no exact place is expected.
    std::optional<std::pair<int, int>> position;
};

class WindowRestore : public testing::TestWithParam<RestoreCase> {};

// Xvfb's screen is 1280x1024 and has no window manager, so the window lands exactly where it is put.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowRestore,
    testing::Values(RestoreCase{"saved", {{"width", 1100}, {"height", 700}, {"x", 40}, {"y", 30}}, 1100, 700, {{40, 30}}},
                    RestoreCase{"below_minimum", {{"width", 600}, {"height", 400}, {"x", 0}, {"y", 0}}, 1024, 640, {{0, 0}}},
                    RestoreCase{"off_screen", {{"width", 1100}, {"height", 700}, {"x", 5000}, {"y", 4000}}, 1100, 700, std::nullopt},
                    RestoreCase{"partly_off", {{"width", 1100}, {"height", 700}, {"x", 900}, {"y", 800}}, 1100, 700, {{180, 324}}},
                    RestoreCase{"damaged", "not an object", 1360, 860, std::nullopt},
                    RestoreCase{"saved_hidden", {{"width", 1100}, {"height", 700}, {"x", 40}, {"y", 30}, {"visible", false}}, 1100, 700, {{40, 30}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Sizes below the minimum are raised, so 600x400 opens as 1024x640. A window reaching past the
// edge is pushed back: at 900, 800 with 1100x700 it lands at 1280 - 1100 = 180 and 1024 - 700 =
// 324. One saved entirely off the screen keeps its size but loses its position.
TEST_P(WindowRestore, OntoAVisibleArea) {
    const RestoreCase& c = GetParam();
    Folders f(std::string("restore-") + c.name);
    // The program has not run in these fresh folders yet, and ofstream does not create
    // directories.
    fs::create_directories(f.state_file().parent_path());
    json saved = c.saved.is_object() ? json{{"main", c.saved}} : c.saved;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the program starts.
    std::ofstream(f.state_file()) << saved.dump();

    Program p(f, "ready.then(async () => { out('GEOMETRY', await t('geometry')); t('quit'); });");
    json g = p.expect("GEOMETRY");
    // Holds for saved_hidden too: a stored visible of false must not lead to a window that nobody
    // can see.
    EXPECT_EQ(g["mapped"], true);
    EXPECT_EQ(g["width"], c.width);
    EXPECT_EQ(g["height"], c.height);
    if (c.position) {
        EXPECT_EQ(g["x"], c.position->first);
        EXPECT_EQ(g["y"], c.position->second);
    } else {
        // Dropped positions leave the window where the system puts it, which is on the screen.
        EXPECT_LT(g["x"].get<int>(), 1280);
        EXPECT_LT(g["y"].get<int>(), 1024);
    }
    EXPECT_EQ(p.wait(), 0) << p.errors();
}

// The first program keeps running while two more start against its runtime folder. Each of them
// must exit by itself and pass its command line on, and only the one naming a project file may
// cause brs-open.
TEST(WindowSmoke, SecondStartHandsOver) {
    Folders first_f("first");
    Program first(first_f, R"JS(
ready.then(() => {
  window.__BRS_IPC__.listen('brs-open', async (payload) => {
    await out('EVENT', { event: 'brs-open', payload });
    t('quit');
  });
  out('READY', true);
});
)JS");
    // READY is sent after the listener is registered, so no later start can emit its event before
    // the page is listening.
    ASSERT_TRUE(first.expect("READY").is_boolean());

    // Each later start meets the running copy through the shared runtime folder and ends at once,
    // before its setup step: its own data folder is never made.
    Folders plain_f("second-plain", first_f.runtime);
    Program plain(plain_f, "", {});
    EXPECT_EQ(plain.wait(), 0) << plain.errors();
    EXPECT_FALSE(fs::exists(plain_f.data_folder()));
    // The list starts with the program itself, so a plain start gives one entry, and --flag with a
    // file name gives three.
    json h1 = first.expect("HANDOVER");
    EXPECT_EQ(h1.size(), 1u);

    // It has its own data folder but shares the runtime folder, which is how it finds the running
    // copy.
    Folders file_f("second-file", first_f.runtime);
    std::ofstream(file_f.root / "Plan.BRS") << "{}";
    // The file is given by a relative name together with the folder it lies in. The name arrives
    // exactly as typed, and its capital extension still counts as a project file.
    Program with_file(file_f, "", {"--flag", "Plan.BRS"}, file_f.root);
    EXPECT_EQ(with_file.wait(), 0) << with_file.errors();
    EXPECT_FALSE(fs::exists(file_f.data_folder()));
    json h2 = first.expect("HANDOVER");
    ASSERT_EQ(h2.size(), 3u);
    EXPECT_EQ(h2[2], "Plan.BRS");

    // Hand-overs are handled in order on the main thread: had the plain start emitted, its event
    // would come first. The file's start is the only one that emits.
    json event = first.expect("EVENT");
    EXPECT_EQ(event["event"], "brs-open");
    // The event only announces that something is to be opened; it does not carry the path.
    EXPECT_TRUE(event["payload"].is_null());
    EXPECT_EQ(first.wait(), 0) << first.errors();
}

// Text taken from a PDF can hold Arabic presentation forms instead of the plain letters, for
// example U+FECB for an initial ain. NFKC maps it to U+0639, so expected and extracted text
// compare equal once both have passed through here.
std::string nfkc(const std::string& s) {
    UErrorCode err = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFKCInstance(err);
    icu::UnicodeString u = n->normalize(icu::UnicodeString::fromUTF8(s), err);
    std::string out;
    u.toUTF8String(out);
    return out;
}

TEST(WindowSmoke, PrintsHtmlToA4Pdf) {
    Folders f("print");
    fs::path portrait = f.root / "portrait.pdf", landscape = f.root / "landscape.pdf";
    // The zero margin and the exact colour adjustment are needed by the last check, which expects
    // red in the very corner of the page.
    json html = "<!doctype html><html dir=rtl><head><meta charset=utf-8><style>@page{margin:0}"
                "html,body{margin:0;background:#ff0000;-webkit-print-color-adjust:exact}</style></head>"
                "<body><h1>عرض سعر</h1><p>Quotation 42</p></body></html>";
    // Both prints are started before either is awaited, so they overlap, each with its own target.
    // Promise.all returns the results in the order of its list, whichever finishes first.
    std::string script = R"JS(
ready.then(async () => {
  const html = HTML;
  const [a, b] = await Promise.all([
    t('print_pdf', { html, path: 'PORTRAIT', landscape: false }),
    t('print_pdf', { html, path: 'LANDSCAPE', landscape: true }),
  ]);
  out('PRINTED', [a, b]);
  t('quit');
});
)JS";
    // dump makes the page a quoted script literal, whereas the two path placeholders already stand
    // between quotes and receive the bare path.
    script = replace_all(script, "HTML", html.dump());
    script = replace_all(script, "PORTRAIT", portrait.string());
    script = replace_all(script, "LANDSCAPE", landscape.string());
    std::ofstream(portrait) << "the file that was there";  // replaced only by a finished print
    Program p(f, script);
    json printed = p.expect("PRINTED");
    // A print that succeeded answers with null.
    EXPECT_EQ(printed, json::array({nullptr, nullptr})) << p.errors();
    EXPECT_EQ(p.wait(), 0) << p.errors();

    // The engine wrote beside the target and the temporary files were renamed: none is left.
    for (auto& e : fs::directory_iterator(f.root))
        EXPECT_FALSE(e.path().extension() == ".tmp") << e.path();
    // A4 is 595.28 x 841.89 points; pdfinfo prints whole points for some producers.
    auto page_size = [](const fs::path& pdf) {
        std::string info = run_tool("pdfinfo '" + pdf.string() + "'");
        std::smatch m;
        static const std::regex size_line(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)");
        // Output without a size line yields 0 x 0, which fails the checks below instead of
        // throwing.
        if (!std::regex_search(info, m, size_line)) return std::pair{0.0, 0.0};
        return std::pair{std::stod(m[1]), std::stod(m[2])};
    };
    auto [pw, ph] = page_size(portrait);
    // The tolerance of half a point admits whole numbers: 595 is off by 0.28 and 842 by 0.11.
    EXPECT_NEAR(pw, 595.28, 0.5);
    EXPECT_NEAR(ph, 841.89, 0.5);
    auto [lw, lh] = page_size(landscape);
    EXPECT_NEAR(lw, 841.89, 0.5);
    EXPECT_NEAR(lh, 595.28, 0.5);
    std::string text = nfkc(run_tool("pdftotext '" + portrait.string() + "' -"));
    EXPECT_NE(text.find("Quotation 42"), std::string::npos) << text;
    EXPECT_NE(text.find(nfkc("عرض سعر")), std::string::npos) << text;
    // Backgrounds print, right to the edge of the page (no margin): the corner pixel is red.
    std::string ppm = run_tool("pdftoppm -r 10 -f 1 -l 1 -x 0 -y 0 -W 1 -H 1 '" + portrait.string() + "'");
    // The picture is a single pixel in binary PPM, so its last three bytes are red, green and
    // blue, whatever the length of the header before them.
    ASSERT_GE(ppm.size(), 3u);
    std::string rgb = ppm.substr(ppm.size() - 3);
    // Converted to unsigned first, as a plain char may be signed and would then read 255 as -1.
    EXPECT_EQ(static_cast<unsigned char>(rgb[0]), 255);
    EXPECT_LT(static_cast<unsigned char>(rgb[1]), 30);
    EXPECT_LT(static_cast<unsigned char>(rgb[2]), 30);
}

}  // namespace
