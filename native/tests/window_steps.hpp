#pragma once
// Steps the real-window journeys take the way a user does: the system's file dialogs answered with
// xdotool, project files handed over on the command line, and the page-side helpers their scripts use
// (waiting on the page, pressing buttons by their text, issuing the quotation).
#include "window_support.hpp"

namespace brs_window {

inline std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

inline bool have_xdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

// The system's dialog titled `title`, once shown: the file's full path typed into it, then Enter.
inline void answer_file_dialog(const std::string& title, const fs::path& file, bool open) {
    std::string window = trimmed(run_tool("timeout 20 xdotool search --sync --onlyvisible --name '" + title + "' | head -1"));
    ASSERT_FALSE(window.empty()) << "no dialog titled " << title;
    // A save dialog takes the path in its name field.
    if (!open) {
        run_tool("xdotool windowfocus --sync " + window + " key --clearmodifiers ctrl+a type --delay 5 '" + file.string() + "'");
        run_tool("xdotool key --window " + window + " Return");
        return;
    }
    // An open dialog takes it in its location field. Ctrl+L shows and focuses the field while the dialog
    // handles that key, and the path's keys are queued behind it, so they land in the field in order. The
    // field completes as it is typed into: Enter is pressed until the dialog is gone.
    run_tool("xdotool windowfocus --sync " + window + " key --clearmodifiers ctrl+l type --clearmodifiers --delay 5 '" +
             file.string() + "'");
    for (int i = 0; i < 40; ++i) {
        run_tool("xdotool sleep 0.25 key --clearmodifiers Return");
        if (trimmed(run_tool("xdotool search --onlyvisible --name '" + title + "'")).empty()) return;
    }
    ADD_FAILURE() << "the dialog titled " << title << " did not take the file " << file;
}

// A project file to hand over on the command line, named after its project.
inline fs::path project_file(const fs::path& folder, json project) {
    project["createdAt"] = "2026-12-01T08:00:00.000Z";
    json file = {{"format", "brisotane-project"}, {"version", 1}, {"savedAt", "2026-12-01T08:00:00.000Z"},
                 {"project", project}, {"items", json::array()}, {"resources", json::array()},
                 {"takeoffs", json::object()}, {"pdfs", json::object()}};
    fs::path brs = folder / (project["name"].get<std::string>() + ".brs");
    std::ofstream(brs) << file.dump();
    return brs;
}

// Priced finishes lines, one per description: line n has 10 n m² at 25.5 n materials and 10 labour.
inline json priced_lines(const std::vector<std::string>& descriptions) {
    json lines = json::array();
    int n = 0;
    for (const auto& d : descriptions) {
        ++n;
        lines.push_back({{"id", "q" + std::to_string(n)}, {"code", "A-" + std::to_string(n)}, {"description", d},
                         {"unit", "م²"}, {"qty", 10 * n}, {"division", "finishes"},
                         {"rates", {{"materials", 25.5 * n}, {"labor", 10}, {"equipment", 0}, {"subcontract", 0}}}});
    }
    return lines;
}

// Waiting on the page as the user does, pressing its buttons by their text, and the quotation step (third,
// whatever the language). `issueQuote` saves the quotation from its step: the save dialog is answered by
// the test after "DIALOG", the library question declined and the sent question answered; it prints
// "ISSUED" with the number once the store holds the delivery.
constexpr const char* page_steps = R"JS(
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
const amount = (text) => {
  const m = text.replace(/[٠-٩]/g, (d) => '٠١٢٣٤٥٦٧٨٩'.indexOf(d)).replace(/٫/g, '.').replace(/[٬,]/g, '').match(/-?\d+(\.\d+)?/);
  return m ? Number(m[0]) : null;
};
const stoppedBy = (e) => out('SCRIPT_ERROR', String(e) + ' ' + ((e && e.stack) || '')).then(() => t('quit'));
const quoteStep = () => document.querySelectorAll('.stage-steps button')[2];
const projectShown = () => until('the project in its tab', () => window.__BRS_READY__ && document.querySelector('.tab.on') && quoteStep() && !quoteStep().disabled);
const issueQuote = async (projectId) => {
  const question = (not) => document.querySelector('.ask') !== not && document.querySelector('.ask');
  (await until('the quotation step', () => quoteStep() && !quoteStep().disabled && quoteStep())).click();
  (await until('the save button', () => document.querySelector('.quote-panel .boq-tools button'))).click();
  out('DIALOG', null);
  const prices = await until('the library question', () => question(null));
  [...prices.querySelectorAll('button.btn')].filter((b) => !b.classList.contains('primary')).pop().click();
  const sent = await until('the sent question', () => question(prices));
  sent.querySelector('button.primary').click();
  for (let i = 0; i < 100; i++) {
    const stored = JSON.parse(await window.__BRS_IPC__.invoke('db_load', {}));
    const p = stored.projects.find((x) => x.id === projectId);
    if (p && p.quoteSentAt) { out('ISSUED', { no: p.quoteNo, sent: p.quoteSentAt }); break; }
    await new Promise((r) => setTimeout(r, 100));
  }
};
)JS";

inline std::string with_page_steps(const std::string& body) { return std::string(page_steps) + body; }

// The quotation `issueQuote` saves: its save dialog answered with `pdf`, the program left to finish, and the
// text pdftotext reads from the file it wrote (NFKC, spaces folded) with the quotation's number; empty
// when any step failed (the failure is reported).
struct IssuedQuote {
    std::string text;
    std::string no;
};
inline IssuedQuote issue_through_save_dialog(Program& p, const fs::path& pdf) {
    p.expect("DIALOG");
    answer_file_dialog("حفظ باسم", pdf, false);
    json issued = p.expect("ISSUED");
    EXPECT_EQ(p.wait(), 0) << p.errors();
    if (!issued.is_object() || !fs::exists(pdf)) {
        ADD_FAILURE() << "the quotation was not issued to " << pdf << "\n" << p.errors();
        return {};
    }
    return {readable(run_tool("pdftotext '" + pdf.string() + "' -")), issued["no"].get<std::string>()};
}

}  // namespace brs_window
