// The quotation document in the real window under Xvfb: a priced project handed over on the command line,
// its quotation step opened, and the very document of its live preview printed by the program's own PDF
// engine; pdftotext must read the Arabic back letter for letter (dots included), so the PDF can be
// searched and copied. Run with `make test-window`.
#include <cstdio>

#include "window_steps.hpp"

namespace {

using namespace brs_window;

const std::vector<std::string> descriptions = {
    "حفر وردم للقواعد", "خرسانة مسلحة للأعمدة", "بلاط سيراميك للممرات", "دهان حوائط داخلي", "شباك ألمنيوم مزدوج",
};

fs::path write_project(const Folders& f) {
    return project_file(f.root, {{"id", "quote-window-1"}, {"name", "فيلا المقاولات"}, {"quoteLang", "ar"}, {"lines", priced_lines(descriptions)}});
}

constexpr const char* script = R"JS(
ready.then(async () => {
  await projectShown();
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
    Program p(f, with_page_steps(replace_all(script, "PDF", json(pdf.string()).dump())), {write_project(f).string()});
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
ready.then(async () => {
  await projectShown();
  await issueQuote('quote-window-1');
  t('quit');
}).catch((e) => out('SCRIPT_ERROR', String(e)).then(() => t('quit')));
)JS";

TEST(WindowQuote, IssuedThroughTheSaveDialogAndReadBack) {
    if (!have_xdotool()) GTEST_FAIL() << "xdotool is missing (Debian package xdotool)";
    Folders f("quote-journey");
    f.signed_in_offline("acct-window-journey");
    // xdotool types Latin letters only; the program names the file as typed.
    fs::path pdf = f.root / "quote-villa.pdf";
    Program p(f, with_page_steps(journey), {write_project(f).string()});
    auto [text, no] = issue_through_save_dialog(p, pdf);
    ASSERT_FALSE(no.empty());
    EXPECT_NE(text.find(no), std::string::npos) << text;
    for (const auto& d : descriptions) EXPECT_NE(text.find(readable(d)), std::string::npos) << d << "\n" << text;
}

}  // namespace
