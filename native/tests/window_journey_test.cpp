// An estimator's journeys in the real window under Xvfb, each as the user makes it with the mouse and keys:
// a quotation issued and read back from its PDF, a client's bill imported into a new project and priced,
// and a plan opened, scaled and a room clicked into the bill. The system's own file dialogs are typed into
// with xdotool. Run with `make test-window`.
#include <cmath>

#include "window_support.hpp"

namespace {

using namespace brs_window;

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

bool have_xdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

// The system's dialog titled `title`, once shown: the file's full path typed into its name field, then Enter.
void answer_file_dialog(const std::string& title, const fs::path& file, bool open) {
    std::string window = trimmed(run_tool("timeout 20 xdotool search --sync --onlyvisible --name '" + title + "' | head -1"));
    ASSERT_FALSE(window.empty()) << "no dialog titled " << title;
    // An open dialog takes a typed path in its location field (Ctrl+L); a save dialog in its name field.
    run_tool("xdotool windowfocus --sync " + window + " key --clearmodifiers " + (open ? "ctrl+l" : "ctrl+a") +
             " type --delay 5 '" + file.string() + "'");
    run_tool("xdotool key --window " + window + " Return");
}

// Waiting on the page as the user does, and pressing its buttons by their text.
constexpr const char* journey_prelude = R"JS(
const until = async (what, fn, ms) => {
  const end = Date.now() + (ms || 20000);
  for (;;) {
    const v = fn();
    if (v) return v;
    if (Date.now() > end) throw new Error('waited in vain for ' + what + '; page: ' + document.body.innerText.slice(0, 600));
    await new Promise((r) => setTimeout(r, 20));
  }
};
const button = (text, root) => [...(root || document).querySelectorAll('button')].find((b) => b.textContent.trim() === text && !b.disabled);
const typeInto = (el, text) => {
  el.focus();
  const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(proto, 'value').set.call(el, text);
  el.dispatchEvent(new Event('input', { bubbles: true }));
  el.blur();
};
const palette = async (label) => {
  (await until('the search button', () => button('بحث…'))).click();
  const item = await until('«' + label + '» in the palette', () =>
    [...document.querySelectorAll('.palette .palette-item')].find((b) => b.textContent.trim().startsWith(label)));
  item.click();
};
// Arabic or Latin digits and separators as shown, to a number.
const amount = (text) => Number(text.replace(/[٠-٩]/g, (d) => '٠١٢٣٤٥٦٧٨٩'.indexOf(d)).replace(/٫/g, '.').replace(/[^0-9.\-]/g, ''));
const stoppedBy = (e) => out('SCRIPT_ERROR', String(e) + ' ' + ((e && e.stack) || '')).then(() => t('quit'));
)JS";

std::string script(const std::string& body) { return std::string(journey_prelude) + body; }

// ---------------------------------------------------------------------------------------------------------
// A quotation issued: the company named in the settings, the quotation saved from its step through the
// system's save dialog; pdftotext reads the Arabic back, the company's name and the title included.

constexpr const char* company = "شركة المثال للمقاولات";
const std::vector<std::string> quote_lines = {"حفر وردم للقواعد", "خرسانة مسلحة للأعمدة", "بلاط سيراميك للممرات"};

fs::path priced_project(const Folders& f) {
    json lines = json::array();
    int n = 0;
    for (const auto& d : quote_lines) {
        ++n;
        lines.push_back({{"id", "q" + std::to_string(n)}, {"code", "A-" + std::to_string(n)}, {"description", d},
                         {"unit", "م²"}, {"qty", 10 * n}, {"division", "finishes"},
                         {"rates", {{"materials", 25.5 * n}, {"labor", 10}, {"equipment", 0}, {"subcontract", 0}}}});
    }
    json file = {{"format", "brisotane-project"},
                 {"version", 1},
                 {"savedAt", "2026-12-01T08:00:00.000Z"},
                 {"project", {{"id", "journey-quote-1"}, {"name", "فيلا الروضة"}, {"quoteLang", "ar"},
                              {"createdAt", "2026-12-01T08:00:00.000Z"}, {"lines", lines}}},
                 {"items", json::array()},
                 {"resources", json::array()},
                 {"takeoffs", json::object()},
                 {"pdfs", json::object()}};
    fs::path brs = f.root / "فيلا الروضة.brs";
    std::ofstream(brs) << file.dump();
    return brs;
}

constexpr const char* quote_journey = R"JS(
const quoteStep = () => document.querySelectorAll('.stage-steps button')[2];
const question = (not) => document.querySelector('.ask') !== not && document.querySelector('.ask');
ready.then(async () => {
  await until('the project in its tab', () => window.__BRS_READY__ && document.querySelector('.tab.on') && quoteStep() && !quoteStep().disabled);
  await palette('الإعدادات');
  typeInto(await until('the company name field', () => document.querySelector('#st-name')), COMPANY);
  (await until('the project tab', () => document.querySelector('.tab .tab-name'))).click();
  (await until('the quotation step', () => quoteStep() && !quoteStep().disabled && quoteStep())).click();
  (await until('the save button', () => document.querySelector('.quote-panel .boq-tools button'))).click();
  out('DIALOG', null);
  const prices = await until('the library question', () => question(null));
  [...prices.querySelectorAll('button.btn')].filter((b) => !b.classList.contains('primary')).pop().click();
  const sent = await until('the sent question', () => question(prices));
  sent.querySelector('button.primary').click();
  for (let i = 0; i < 100; i++) {
    const stored = JSON.parse(await window.__BRS_IPC__.invoke('db_load', {}));
    const p = stored.projects.find((x) => x.id === 'journey-quote-1');
    if (p && p.quoteSentAt) { out('ISSUED', { no: p.quoteNo }); break; }
    await new Promise((r) => setTimeout(r, 100));
  }
  t('quit');
}).catch(stoppedBy);
)JS";

TEST(WindowJourney, QuotationIssuedReadsBackAsArabicText) {
    if (!have_xdotool()) GTEST_FAIL() << "xdotool is missing (Debian package xdotool)";
    Folders f("journey-quote");
    f.signed_in_offline("acct-journey-quote");
    fs::path pdf = f.root / "quote-rawda.pdf";  // xdotool types Latin letters only
    Program p(f, script(replace_all(quote_journey, "COMPANY", json(company).dump())), {priced_project(f).string()}, std::nullopt,
              arabic_system());
    p.expect("DIALOG");
    answer_file_dialog("حفظ باسم", pdf, false);
    json issued = p.expect("ISSUED");
    EXPECT_EQ(p.wait(), 0) << p.errors();
    ASSERT_TRUE(issued.is_object()) << p.errors();
    ASSERT_TRUE(fs::exists(pdf)) << p.errors();
    std::string text = readable(run_tool("pdftotext '" + pdf.string() + "' -"));
    EXPECT_NE(text.find(readable(company)), std::string::npos) << text;
    EXPECT_NE(text.find(readable("عرض سعر")), std::string::npos) << text;
    EXPECT_NE(text.find(issued["no"].get<std::string>()), std::string::npos) << text;
    for (const auto& d : quote_lines) EXPECT_NE(text.find(readable(d)), std::string::npos) << d << "\n" << text;
    EXPECT_FALSE(p.next("SCRIPT_ERROR")) << p.errors();
}

}  // namespace
