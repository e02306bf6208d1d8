// The page's shell in the real window under Xvfb: its Arabic and English layout (with screenshots left in
// the build folder as window_shell_ar.png and window_shell_en.png), and the close button with unsaved work.
// The program starts with a project file, which the shell opens in a tab; the script edits the bill, clicks
// the shell's own controls and dialogs, and reads the stored company through db_load. Run with
// `make test-window`.
#include <cstdint>

#include "window_steps.hpp"

namespace {

using namespace brs_window;

// Key of this project in the object that stored_projects returns, and the id that the close test's
// script looks up in db_load's result.
constexpr const char* project_id = "handed-over-1";
constexpr const char* project_name = "برج الاختبار";
// It is the beginning of edited_line, so a check that tells the two apart has to compare the whole
// text; a search for this one would also succeed on the edited bill.
constexpr const char* first_line = "حفر وردم";
constexpr const char* edited_line = "حفر وردم للقواعد";
// The program runs signed in to this account (offline), so its company lives in the account's folder.
constexpr const char* account_id = "acct-window-1";

// The project file handed over on the command line: one project with one line.
fs::path write_project(const Folders& f) {
    // The description is the field that the scripts edit. It is what line() shows in the textarea
    // and what the stored lines are compared with.
    json line = {{"id", "line-1"}, {"code", "S-01"}, {"description", first_line}, {"unit", "م³"}, {"qty", 12}};
    return project_file(f.root, {{"id", project_id}, {"name", project_name}, {"lines", json::array({line})}});
}

// The shell's part of every script (after the page steps): the open dialog, the bill's line.
constexpr const char* shell_prelude = R"JS(
const line = () => document.querySelector('main.page textarea');
// The handed-over project is open in its tab; a priced project opens on pricing, so the script goes to
// its quantities (the first step) to reach the bill's lines.
const shell = ready.then(() => until('the handed-over project in its tab', () =>
  window.__BRS_READY__ && document.querySelector('.tab.on') && (line() || document.querySelector('.price-screen .stage-steps button'))))
  .then(() => {
    if (!line()) document.querySelector('.price-screen .stage-steps button').click();
    return until('the bill of the handed-over project', line);
  });
const tabName = () => document.querySelector('.tab.on .tab-name').firstChild.textContent;
// Typing into the line's description and leaving it, as the user does.
const editLine = (text) => {
  const cell = line();
  cell.focus();
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(cell, text);
  cell.dispatchEvent(new Event('input', { bubbles: true }));
  cell.blur();
};
const dialog = () => document.querySelector('[role=dialog]');
const dialogFacts = (d) => ({
  title: d.querySelector('h3').textContent,
  message: (d.querySelector('.ask-message') || { textContent: '' }).textContent,
  buttons: [...d.querySelectorAll('button:not(.modal-x)')].map((b) => b.textContent),
});
const press = (d, label) => [...d.querySelectorAll('button')].find((b) => b.textContent === label).click();
)JS";

// Prelude and body are joined as plain text and share one scope, so a body must not declare shell,
// line, dialog, press or another prelude constant at its top level again: a repeated const is a
// syntax error and nothing in the script would run. The prelude itself relies on ready and until
// from the page steps.
std::string shell_script(const std::string& body) { return with_page_steps(shell_prelude + body); }

// Horizontal edges in CSS pixels, both measured from the left of the view as getBoundingClientRect
// gives them, also when the page runs right to left.
struct Box {
    double left, right;
};
// Uses at, so a rectangle that lacks an edge throws instead of counting as zero.
Box box(const json& r) { return {r.at("left").get<double>(), r.at("right").get<double>()}; }

// Width and height from the PNG's header.
std::pair<uint32_t, uint32_t> png_size(const fs::path& file) {
    // The first 24 bytes are enough: 8 of signature, 4 of chunk length, 4 of chunk type, then
    // width at offset 16 and height at offset 20. A file that is missing or shorter leaves gcount
    // below 24 and yields {0, 0}, which no real picture has.
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    if (in.gcount() != 24 || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // PNG stores its numbers with the highest byte first: 00 00 05 50 gives 5 * 256 + 80 = 1360.
    // Each byte is widened to uint32_t before the shift, because a byte of 128 or more shifted by
    // 24 would not fit a signed int.
    auto be = [&](int at) { return uint32_t(h[at]) << 24 | uint32_t(h[at + 1]) << 16 | uint32_t(h[at + 2]) << 8 | h[at + 3]; };
    return {be(16), be(20)};
}

// One run of the program covers both languages: the script reports the Arabic facts and picture,
// clicks the switch, waits until the direction and the home tab's text have both changed, and
// reports again. Fonts and two animation frames are awaited before each measurement, since a late
// font would still shift the edges.
TEST(WindowShell, ArabicRightToLeftThenEnglishLeftToRight) {
    Folders f("shell-lang");
    f.signed_in_offline(account_id);
    // Both pictures are deleted before the start, so a file left by an earlier run cannot satisfy
    // the size check at the end.
    fs::path ar_png = fs::current_path() / "window_shell_ar.png", en_png = fs::current_path() / "window_shell_en.png";
    fs::remove(ar_png);
    fs::remove(en_png);
    std::string script = shell_script(R"JS(
const painted = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
const rect = (sel) => { const r = document.querySelector(sel).getBoundingClientRect(); return { left: r.left, right: r.right }; };
const facts = () => ({
  direction: getComputedStyle(document.documentElement).direction,
  dir: document.documentElement.dir, lang: document.documentElement.lang,
  width: innerWidth, height: innerHeight, ratio: devicePixelRatio,
  back: rect('.topbar .back'), home: rect('.tab.home'), project: rect('.tab.on'), switch: rect('[data-testid=lang-switch]'),
  texts: { home: document.querySelector('.tab.home').textContent, back: document.querySelector('.topbar .back').textContent,
           switch: document.querySelector('[data-testid=lang-switch]').textContent, title: document.title },
});
shell.then(async () => {
  await document.fonts.ready;
  await painted();
  out('AR', facts());
  out('AR_SHOT', await t('snapshot', { path: AR_PNG }));
  document.querySelector('[data-testid=lang-switch]').click();
  await until('English', () => document.documentElement.dir === 'ltr' && document.querySelector('.tab.home').textContent === 'Home');
  await document.fonts.ready;
  await painted();
  out('EN', facts());
  out('EN_SHOT', await t('snapshot', { path: EN_PNG }));
  t('quit');
}).catch(stoppedBy);
)JS");
    // The placeholders stand without quotes in the script; dump supplies the quotes and escapes
    // whatever in the path needs it.
    script = replace_all(script, "AR_PNG", json(ar_png.string()).dump());
    script = replace_all(script, "EN_PNG", json(en_png.string()).dump());
    Program p(f, script, {write_project(f).string()}, std::nullopt, arabic_system());

    // Read in the order in which the script sends them, and before wait, which sees the program
    // end after its quit.
    json ar = p.expect("AR");
    json ar_shot = p.expect("AR_SHOT");
    json en = p.expect("EN");
    json en_shot = p.expect("EN_SHOT");
    EXPECT_EQ(p.wait(), 0) << p.errors();
    // Stops here with the program's errors if a report did not come as an object; the lookups
    // below would otherwise fail on missing values and hide the cause.
    ASSERT_TRUE(ar.is_object() && en.is_object()) << p.errors();

    // direction is the computed style and dir the attribute, so the pair shows that the attribute
    // is set and that it also governs the layout.
    EXPECT_EQ(ar["direction"], "rtl");
    EXPECT_EQ(ar["dir"], "rtl");
    EXPECT_EQ(ar["lang"], "ar");
    // Whole objects are compared, so an extra or missing text fails as well; the order of the keys
    // does not matter. The switch names the language it leads to, not the current one.
    EXPECT_EQ(ar["texts"], json({{"home", "الرئيسية"}, {"back", "→"}, {"switch", "EN"}, {"title", "بريسوتان للشركات"}}));
    EXPECT_EQ(en["direction"], "ltr");
    EXPECT_EQ(en["dir"], "ltr");
    EXPECT_EQ(en["lang"], "en");
    EXPECT_EQ(en["texts"], json({{"home", "Home"}, {"back", "←"}, {"switch", "ع"}, {"title", "Brisotane for Companies"}}));

    // Right to left the bar starts at the right edge: back, home, the project's tab, and the language
    // switch far to the left; left to right the same order runs from the left edge.
    double width = ar["width"].get<double>();
    // The width comes from the Arabic facts and also serves the English checks, as nothing resizes
    // the window in between. With a width of 1360 the back button must end beyond 1320.
    Box a_back = box(ar["back"]), a_home = box(ar["home"]), a_proj = box(ar["project"]), a_sw = box(ar["switch"]);
    EXPECT_GT(a_back.right, width - 40);
    // Neighbours may touch, hence less-or-equal here and for the project's tab; the language
    // switch must keep a real gap from the tab.
    EXPECT_LE(a_home.right, a_back.left);
    EXPECT_LE(a_proj.right, a_home.left);
    EXPECT_LT(a_sw.right, a_proj.left);
    // The same four elements, measured after the switch; the comparisons are those above with left
    // and right exchanged.
    Box e_back = box(en["back"]), e_home = box(en["home"]), e_proj = box(en["project"]), e_sw = box(en["switch"]);
    EXPECT_LT(e_back.left, 40);
    EXPECT_GE(e_home.left, e_back.right);
    EXPECT_GE(e_proj.left, e_home.right);
    EXPECT_GT(e_sw.left, e_proj.right);
    // The back button is a mirror image: as far from the left edge in English as from the right in Arabic.
    EXPECT_NEAR(e_back.left, width - a_back.right, 1.0);

    // The pictures are of the whole view, as large as the page measured it.
    for (auto [shot, facts, file] : {std::tuple{ar_shot, ar, ar_png}, std::tuple{en_shot, en, en_png}}) {
        // The page measures in CSS pixels and the picture in device pixels, so both sides are
        // multiplied by the ratio and cut to whole pixels: 1101 at a ratio of 1.25 is 1376.25 and
        // counts as 1376.
        int w = static_cast<int>(facts["width"].get<double>() * facts["ratio"].get<double>());
        int h = static_cast<int>(facts["height"].get<double>() * facts["ratio"].get<double>());
        EXPECT_EQ(shot, json({{"width", w}, {"height", h}})) << file;
        // Reads the size from the written file itself, so the snapshot's answer and the file on
        // disk are checked separately.
        EXPECT_EQ(png_size(file), std::pair(uint32_t(w), uint32_t(h))) << file;
    }
}

// What the user does about the exit question. With nothing_changed there is no edit and no
// question may appear; refused presses the same button as save, but after saving has been made
// impossible.
enum class Choice { nothing_changed, cancel, save, discard, refused };

// name becomes part of both the test's name and its folder's name, so it must be unique and keep
// to letters, digits and underscores, as GoogleTest demands of parameter names.
struct CloseCase {
    const char* name;
    Choice choice;
};

// Holds no state of its own; it only carries the parameter into TEST_P.
class WindowClose : public testing::TestWithParam<CloseCase> {};

// The last argument names each test after its case instead of its index, so one can be picked by
// name, for example with a filter ending in /refused_save.
INSTANTIATE_TEST_SUITE_P(Cases, WindowClose,
                         testing::Values(CloseCase{"nothing_changed", Choice::nothing_changed},
                                         CloseCase{"cancel", Choice::cancel}, CloseCase{"save", Choice::save},
                                         CloseCase{"discard", Choice::discard},
                                         CloseCase{"refused_save", Choice::refused}),
                         [](const auto& info) { return std::string(info.param.name); });

// The projects (name and line descriptions) as the next start of the program reads them through db_load.
json stored_projects(const Folders& f) {
    // Starts the program again on the same folders without a project file, so what it reports can
    // only come from the stored company. The earlier program must have ended first: a start that
    // meets a running copy hands over and quits, and STORED would never arrive.
    Program p(f, R"JS(
ready.then(async () => {
  // The page chooses the account's folder before it loads the company.
  while (!window.__BRS_READY__) await new Promise((r) => setTimeout(r, 20));
  const db = await window.__BRS_IPC__.invoke('db_load', {});
  const tree = typeof db === 'string' ? JSON.parse(db) : db;
  out('STORED', Object.fromEntries(tree.projects.map((x) => [x.id, { name: x.name, lines: x.lines.map((l) => l.description) }])));
  t('quit');
});
)JS");
    json stored = p.expect("STORED");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(p.wait(), 0) << p.errors();
    return stored;
}

// All five cases run one script, which branches on the CHOICE put into it, while the switch at the
// end expects the matching reports. Script and test meet at TAB: the script sends it once the
// project is open, and the refused case then probes db_save until the obstacle made here takes
// effect.
TEST_P(WindowClose, TheCloseButtonAsksThePageAndLosesNothing) {
    const CloseCase& c = GetParam();
    Folders f(std::string("close-") + c.name);
    f.signed_in_offline(account_id);
    std::string body = R"JS(
const ipc = window.__BRS_IPC__;
const storedLine = async () => {
  const db = await ipc.invoke('db_load', {});
  const tree = typeof db === 'string' ? JSON.parse(db) : db;
  const p = tree && tree.projects.find((x) => x.id === PROJECT);
  return p ? p.lines[0].description : null;
};
const kept = async () => {
  await until('the question to go', () => !dialog());
  // The window answers after the page's close handler did: had it closed, this would get no answer.
  await t('geometry');
  return { tab: tabName(), dirty: !!document.querySelector('.tab.on .dirty'), line: line().value };
};
shell.then(async () => {
  out('TAB', tabName());
  if (CHOICE === 'refused') {
    // The test makes every later save impossible once the project is open; wait until it has.
    const end = Date.now() + 20000;
    for (;;) {
      const db = await ipc.invoke('db_load', {});
      const text = typeof db === 'string' ? db : JSON.stringify(db);
      try {
        await ipc.invoke('db_save', { json: text });
      } catch {
        break;
      }
      if (Date.now() > end) throw new Error('saves were never refused');
      await new Promise((r) => setTimeout(r, 50));
    }
  }
  if (CHOICE !== 'nothing_changed') {
    editLine(EDITED);
    await until('the unsaved mark', () => document.querySelector('.tab.on .dirty'));
    // Don't save must undo what the automatic save already wrote.
    if (CHOICE === 'discard') {
      const end = Date.now() + 20000;
      while ((await storedLine()) !== EDITED) {
        if (Date.now() > end) throw new Error('the change never reached the disk');
        await new Promise((r) => setTimeout(r, 50));
      }
    }
  }
  await t('close');
  if (CHOICE === 'nothing_changed') return;
  const asked = await until('the exit question', dialog);
  out('ASKED', dialogFacts(asked));
  if (CHOICE === 'cancel') {
    press(asked, 'إلغاء');
    out('KEPT', await kept());
    // A second press asks again.
    await t('close');
    const again = await until('the exit question again', dialog);
    out('ASKED_AGAIN', dialogFacts(again).title);
    press(again, 'إلغاء');
    await kept();
    t('quit');
  } else if (CHOICE === 'save' || CHOICE === 'refused') {
    press(asked, 'احفظ واخرج');
    if (CHOICE === 'refused') {
      const error = await until('the refusal', () => dialog() && dialog() !== asked && dialog());
      out('REFUSED', dialogFacts(error));
      press(error, 'حسناً');
      out('KEPT', await kept());
      t('quit');
    }
  } else {
    press(asked, 'اخرج دون حفظ');
  }
}).catch(stoppedBy);
)JS";
    // These words must equal the literals that the script compares CHOICE with. The case's name
    // cannot stand in for them, since the last case is called refused_save while the script tests
    // for refused.
    const char* choice = c.choice == Choice::nothing_changed ? "nothing_changed"
                         : c.choice == Choice::cancel        ? "cancel"
                         : c.choice == Choice::save          ? "save"
                         : c.choice == Choice::discard       ? "discard"
                                                             : "refused";
    // Every occurrence is replaced by a quoted literal, so the script ends up comparing two
    // constant strings. It happens before shell_script adds the shared steps, which therefore stay
    // untouched.
    body = replace_all(body, "CHOICE", json(choice).dump());
    body = replace_all(body, "PROJECT", json(project_id).dump());
    body = replace_all(body, "EDITED", json(edited_line).dump());
    Program p(f, shell_script(body), {write_project(f).string()}, std::nullopt, arabic_system());

    // Its arrival also means that the project is open, so the obstacle below cannot get in the way
    // of opening it.
    EXPECT_EQ(p.expect("TAB"), project_name) << p.errors();
    if (c.choice == Choice::refused) {
        // The database's temporary file cannot be made, so every db_save is refused (as root, too).
        fs::create_directories(f.profile_folder(account_id) / "company.tmp");
        // A directory with something in it cannot be taken away by a plain remove, so the obstacle
        // survives an attempt to clear the path. The directory has to be made first, as ofstream
        // creates none.
        std::ofstream(f.profile_folder(account_id) / "company.tmp" / "in-the-way") << "x";
    }
    // The message is empty because dialogFacts gives an empty text for a dialog without
    // .ask-message. The buttons are listed in page order, without the corner's close button.
    json asked_for = {{"title", "حفظ التغييرات في «" + std::string(project_name) + "» قبل الخروج؟"},
                      {"message", ""},
                      {"buttons", {"احفظ واخرج", "اخرج دون حفظ", "إلغاء"}}};
    // The state after the question is gone and the window stays: same tab, the edit still in its
    // cell and still marked unsaved. Cancelling and a refused save must both lead here.
    json kept_as = {{"tab", project_name}, {"dirty", true}, {"line", edited_line}};
    // A lambda, because each call starts another program; it may only run after p.wait() has seen
    // this one end.
    auto stored_lines = [&] { return stored_projects(f)[project_id]["lines"]; };

    switch (c.choice) {
    // The script returns right after close without quitting, so the program can end only if the
    // window closed without asking; a question would stay unanswered.
    case Choice::nothing_changed:
        EXPECT_EQ(p.wait(), 0) << p.errors();
        EXPECT_EQ(stored_lines(), json::array({first_line}));
        break;
    // Here the script itself quits after the second question. The disk is not compared, since it
    // depends on timing whether the automatic save has already written the edit.
    case Choice::cancel:
        EXPECT_EQ(p.expect("ASKED"), asked_for);
        EXPECT_EQ(p.expect("KEPT"), kept_as);
        EXPECT_EQ(p.expect("ASKED_AGAIN"), asked_for["title"]);
        EXPECT_EQ(p.wait(), 0) << p.errors();
        break;
    // After pressing the button the script does nothing more, so the exit comes from the page's
    // own save and close, and the next start must read the edited line.
    case Choice::save:
        EXPECT_EQ(p.expect("ASKED"), asked_for);
        EXPECT_EQ(p.wait(), 0) << p.errors();
        EXPECT_EQ(stored_lines(), json::array({edited_line}));
        break;
    // The script waited until db_load returned the edited line before it closed the window.
    // Finding first_line now therefore shows that the written change was taken back, not merely
    // that it was never saved.
    case Choice::discard:
        EXPECT_EQ(p.expect("ASKED"), asked_for);
        EXPECT_EQ(p.wait(), 0) << p.errors();
        EXPECT_EQ(stored_lines(), json::array({first_line}));
        break;
    // The script tells the error from the exit question by its being a different element, confirms
    // it, and then checks that the window is still open with the edit in place before it quits.
    case Choice::refused: {
        EXPECT_EQ(p.expect("ASKED"), asked_for);
        json refused = p.expect("REFUSED");
        EXPECT_EQ(refused["title"], "تعذّر الحفظ");
        // Only this part of the message is fixed by the test; the text around it may differ.
        EXPECT_NE(refused["message"].get<std::string>().find("تعذّرت الكتابة"), std::string::npos) << refused;
        EXPECT_EQ(refused["buttons"], json::array({"حسناً"}));
        EXPECT_EQ(p.expect("KEPT"), kept_as);
        EXPECT_EQ(p.wait(), 0) << p.errors();
        break;
    }
    }
    // Every branch has waited for the program's end by now, so an error reported by the script at
    // any point fails the test even if the expected reports came.
    EXPECT_FALSE(p.next("SCRIPT_ERROR")) << p.errors();
}

// A day's end and the next morning: the user moves the window, edits the bill, closes the window and saves;
// the next start shows the window where it was, and the project reopened from its card holds the edit.
TEST(WindowJourney, CloseAndStartAgain) {
    Folders f("journey-restart");
    f.signed_in_offline(account_id);
    // The script polls the geometry after the move and edits only once position and width have
    // arrived, so that closing records the new place. It has no quit: the program ends through the
    // save button.
    std::string first_body = R"JS(
shell.then(async () => {
  await t('move', { x: 120, y: 60, width: 1100, height: 760 });
  for (let g = await t('geometry'); g.x !== 120 || g.y !== 60 || g.width !== 1100; g = await t('geometry'))
    await new Promise((r) => requestAnimationFrame(r));
  editLine(EDITED);
  await until('the unsaved mark', () => document.querySelector('.tab.on .dirty'));
  await t('close');
  const asked = await until('the exit question', dialog);
  out('ASKED', dialogFacts(asked).title);
  press(asked, 'احفظ واخرج');
}).catch(stoppedBy);
)JS";
    first_body = replace_all(first_body, "EDITED", json(edited_line).dump());
    Program first(f, shell_script(first_body), {write_project(f).string()}, std::nullopt, arabic_system());
    EXPECT_EQ(first.expect("ASKED"), "حفظ التغييرات في «" + std::string(project_name) + "» قبل الخروج؟");
    // The first program must be gone before the second starts, or the second would hand over to it
    // and end without showing a window.
    EXPECT_EQ(first.wait(), 0) << first.errors();

    // Geometry is reported before anything is clicked. The card then opens the project on either
    // its bill or the pricing steps; until returns whichever element appeared, and if that is not
    // the bill's cell it is the first step's button, which leads to the bill.
    std::string second_body = R"JS(
ready.then(async () => {
  out('GEOMETRY', await t('geometry'));
  const card = await until('the project on the home screen', () =>
    window.__BRS_READY__ && [...document.querySelectorAll('main.page button')].find((b) => b.textContent.includes(NAME)));
  card.click();
  await until('the project in its tab', () => document.querySelector('.tab.on'));
  // The project page's code loads on first use: its bill, or the pricing screen's steps, shows once it is in.
  const shown = await until('the project page', () => line() || document.querySelector('.price-screen .stage-steps button'));
  if (shown !== line()) shown.click();
  const cell = await until('the bill', line);
  out('OPENED', { tab: tabName(), line: cell.value, dirty: !!document.querySelector('.tab.on .dirty') });
  t('quit');
}).catch(stoppedBy);
)JS";
    second_body = replace_all(second_body, "NAME", json(project_name).dump());
    // No project file is passed this time, so the project can only come from the company saved by
    // the first run.
    Program second(f, shell_script(second_body), {}, std::nullopt, arabic_system());
    json g = second.expect("GEOMETRY");
    // On the 1280x1024 screen this rectangle ends at 120 + 1100 = 1220 and 60 + 760 = 820, so it
    // fits and must come back unmoved. The outer parentheses keep the macro from splitting the
    // braces at their commas.
    EXPECT_EQ(g, (json{{"x", 120}, {"y", 60}, {"width", 1100}, {"height", 760}, {"mapped", true}}));
    // dirty must be false: the reopened edit is now the stored state and no longer a pending
    // change.
    EXPECT_EQ(second.expect("OPENED"), (json{{"tab", project_name}, {"line", edited_line}, {"dirty", false}}))
        << second.errors();
    EXPECT_EQ(second.wait(), 0) << second.errors();
}

// Signed in while the service cannot be reached: the status bar says so; F1 opens the help panel.
TEST(WindowJourney, OfflineStatusAndHelpKey) {
    Folders f("journey-offline");
    f.signed_in_offline(account_id);
    // The indicator is polled until it carries the class off, because the page may not know the
    // state of the service at first. F1 is sent as a key event to the window object, so the page's
    // own key handler opens the panel.
    std::string body = R"JS(
shell.then(async () => {
  const net = await until('the service indicator offline', () => {
    const n = document.querySelector('.statusbar .net');
    return n && n.classList.contains('off') && n;
  });
  out('NET', net.textContent);
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'F1', bubbles: true, cancelable: true }));
  const tab = await until('the help panel', () => document.querySelector('.help-panel [role=tab][aria-selected=true]'));
  out('HELP', tab.textContent);
  t('quit');
}).catch(stoppedBy);
)JS";
    Program p(f, shell_script(body), {write_project(f).string()}, std::nullopt, arabic_system());
    EXPECT_EQ(p.expect("NET"), "غير متصل") << p.errors();
    // The text is that of the tab marked as selected, so it also fixes which part of the help F1
    // lands on.
    EXPECT_EQ(p.expect("HELP"), "أسئلة شائعة") << p.errors();
    EXPECT_EQ(p.wait(), 0) << p.errors();
}

}  // namespace
