// The quotation document in the real window under Xvfb: a priced project handed over on the command line,
// its quotation step opened, and the very document of its live preview printed by the program's own PDF
// engine; pdftotext must read the Arabic back letter for letter (dots included), so the PDF can be
// searched and copied. Run with `make test-window`.
#include <cstdio>

#include "window_support.hpp"

namespace {

using namespace brs_window;

const std::vector<std::string> descriptions = {
    "حفر وردم للقواعد", "خرسانة مسلحة للأعمدة", "بلاط سيراميك للممرات", "دهان حوائط داخلي", "شباك ألمنيوم مزدوج",
};

fs::path write_project(const Folders& f) {
    json lines = json::array();
    int n = 0;
    for (const auto& d : descriptions) {
        ++n;
        lines.push_back({{"id", "q" + std::to_string(n)}, {"code", "A-" + std::to_string(n)}, {"description", d},
                         {"unit", "م²"}, {"qty", 10 * n}, {"division", "finishes"},
                         {"rates", {{"materials", 25.5 * n}, {"labor", 10}, {"equipment", 0}, {"subcontract", 0}}}});
    }
    json file = {{"format", "brisotane-project"},
                 {"version", 1},
                 {"savedAt", "2026-12-01T08:00:00.000Z"},
                 {"project", {{"id", "quote-window-1"}, {"name", "فيلا المقاولات"}, {"quoteLang", "ar"}, {"createdAt", "2026-12-01T08:00:00.000Z"},
                              {"lines", lines}}},
                 {"items", json::array()},
                 {"resources", json::array()},
                 {"takeoffs", json::object()},
                 {"pdfs", json::object()}};
    fs::path brs = f.root / "فيلا المقاولات.brs";
    std::ofstream(brs) << file.dump();
    return brs;
}

// Waiting for the page as the user does, and the quotation step (third, whatever the language).
constexpr const char* steps = R"JS(
const until = async (what, fn) => {
  const end = Date.now() + 20000;
  for (;;) {
    const v = fn();
    if (v) return v;
    if (Date.now() > end) throw new Error('waited in vain for ' + what + '; page: ' + document.body.innerText.slice(0, 400));
    await new Promise((r) => setTimeout(r, 20));
  }
};
const quoteStep = () => document.querySelectorAll('.stage-steps button')[2];
)JS";

constexpr const char* script = R"JS(
ready.then(async () => {
  await until('the project in its tab', () => window.__BRS_READY__ && document.querySelector('.tab.on') && quoteStep() && !quoteStep().disabled);
  quoteStep().click();
  const frame = await until('the live preview', () => document.querySelector('.quote-panel iframe'));
  const html = frame.srcdoc || frame.getAttribute('srcdoc');
  out('PRINTED', await t('print_pdf', { html, path: PDF, landscape: false }));
  t('quit');
}).catch((e) => out('SCRIPT_ERROR', String(e)).then(() => t('quit')));
)JS";

TEST(WindowQuote, TheQuotationPdfReadsBackLetterForLetter) {
    Folders f("quote");
    f.signed_in_offline("acct-window-quote");
    fs::path pdf = f.root / "quote.pdf";
    Program p(f, std::string(steps) + replace_all(script, "PDF", json(pdf.string()).dump()), {write_project(f).string()});
    json printed = p.expect("PRINTED");
    EXPECT_TRUE(printed.is_null()) << printed << p.errors();
    EXPECT_EQ(p.wait(), 0) << p.errors();
    ASSERT_TRUE(fs::exists(pdf));
    std::string text = readable(run_tool("pdftotext '" + pdf.string() + "' -"));
    for (const auto& d : descriptions) EXPECT_NE(text.find(readable(d)), std::string::npos) << d << "\n" << text;
    EXPECT_NE(text.find(readable("عرض سعر")), std::string::npos) << text;
    EXPECT_NE(text.find(readable("فيلا المقاولات")), std::string::npos) << text;
    // The document's own face is embedded, not a fallback of the machine's.
    EXPECT_NE(run_tool("pdffonts '" + pdf.string() + "'").find("NotoSansArabic"), std::string::npos);
}

// The user's journey: the quotation saved from its step through the system's save dialog (typed into with
// xdotool, as the user types), the library question declined and the sent question answered; the file
// the program wrote reads back with pdftotext.
constexpr const char* journey = R"JS(
const question = (not) => document.querySelector('.ask') !== not && document.querySelector('.ask');
ready.then(async () => {
  await until('the project in its tab', () => window.__BRS_READY__ && document.querySelector('.tab.on') && quoteStep() && !quoteStep().disabled);
  quoteStep().click();
  (await until('the save button', () => document.querySelector('.quote-panel .boq-tools button'))).click();
  out('DIALOG', null);
  const prices = await until('the library question', () => question(null));
  [...prices.querySelectorAll('button.btn')].filter((b) => !b.classList.contains('primary')).pop().click();
  const sent = await until('the sent question', () => question(prices));
  sent.querySelector('button.primary').click();
  for (let i = 0; i < 100; i++) {
    const stored = JSON.parse(await window.__BRS_IPC__.invoke('db_load', {}));
    const p = stored.projects.find((x) => x.id === 'quote-window-1');
    if (p && p.quoteSentAt) { out('ISSUED', { no: p.quoteNo, sent: p.quoteSentAt }); break; }
    await new Promise((r) => setTimeout(r, 100));
  }
  t('quit');
}).catch((e) => out('SCRIPT_ERROR', String(e)).then(() => t('quit')));
)JS";

TEST(WindowQuote, IssuedThroughTheSaveDialogAndReadBack) {
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_FAIL() << "xdotool is missing (Debian package xdotool)";
    Folders f("quote-journey");
    f.signed_in_offline("acct-window-journey");
    // xdotool types Latin letters only; the program names the file as typed.
    fs::path pdf = f.root / "quote-villa.pdf";
    Program p(f, std::string(steps) + journey, {write_project(f).string()});
    p.expect("DIALOG");
    // The save dialog is the system's own: wait for it, type the file's full path in its name field, Enter.
    std::string find = "xdotool search --sync --onlyvisible --name 'حفظ باسم' | head -1";
    std::string window = run_tool("timeout 20 " + find);
    while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
    ASSERT_FALSE(window.empty()) << p.errors();
    run_tool("xdotool windowfocus --sync " + window + " key --clearmodifiers ctrl+a type --delay 5 '" + pdf.string() + "'");
    run_tool("xdotool key --window " + window + " Return");
    json issued = p.expect("ISSUED");
    EXPECT_EQ(p.wait(), 0) << p.errors();
    ASSERT_TRUE(issued.is_object()) << p.errors();
    ASSERT_TRUE(fs::exists(pdf)) << p.errors();
    std::string text = readable(run_tool("pdftotext '" + pdf.string() + "' -"));
    EXPECT_NE(text.find(issued["no"].get<std::string>()), std::string::npos) << text;
    for (const auto& d : descriptions) EXPECT_NE(text.find(readable(d)), std::string::npos) << d << "\n" << text;
}

}  // namespace
