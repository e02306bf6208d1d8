// An estimator's journeys in the real window under Xvfb, each as the user makes it with the mouse and keys:
// a quotation issued and read back from its PDF, a client's bill imported into a new project and priced,
// and a plan opened, scaled and a room clicked into the bill. The system's own file dialogs are typed into
// with xdotool. Run with `make test-window`.
#include <cmath>

#include "window_steps.hpp"

namespace {

using namespace brs_window;

std::string script(const std::string& body) { return with_page_steps(body); }

// ---------------------------------------------------------------------------------------------------------
// A quotation issued: the company named in the settings, the quotation saved from its step through the
// system's save dialog; pdftotext reads the Arabic back, the company's name and the title included.

constexpr const char* company = "شركة المثال للمقاولات";
const std::vector<std::string> quote_lines = {"حفر وردم للقواعد", "خرسانة مسلحة للأعمدة", "بلاط سيراميك للممرات"};

fs::path priced_project(const Folders& f) {
    return project_file(f.root, {{"id", "journey-quote-1"}, {"name", "فيلا الروضة"}, {"quoteLang", "ar"}, {"lines", priced_lines(quote_lines)}});
}

constexpr const char* quote_journey = R"JS(
ready.then(async () => {
  await projectShown();
  await palette('الإعدادات');
  typeInto(await until('the company name field', () => document.querySelector('#st-name')), COMPANY);
  (await until('the project tab', () => document.querySelector('.tab .tab-name'))).click();
  await issueQuote('journey-quote-1');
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
    auto [text, no] = issue_through_save_dialog(p, pdf);
    ASSERT_FALSE(no.empty());
    EXPECT_NE(text.find(readable(company)), std::string::npos) << text;
    EXPECT_NE(text.find(readable("عرض سعر")), std::string::npos) << text;
    EXPECT_NE(text.find(no), std::string::npos) << text;
    for (const auto& d : quote_lines) EXPECT_NE(text.find(readable(d)), std::string::npos) << d << "\n" << text;
    EXPECT_FALSE(p.next("SCRIPT_ERROR")) << p.errors();
}


// ---------------------------------------------------------------------------------------------------------
// A client's bill into a new project: "مشروع جديد" from a bill, the workbook chosen in the system's open
// dialog, read into the project's bill, then each line's direct cost typed on the pricing screen; the
// summary's direct cost is the sum of quantity by cost, and its total adds up from the rows it shows.

struct BillItem {
    std::string section, code, description, unit;
    double qty, cost;
};
const std::vector<BillItem> bill = {
    {"أعمال الحفر والردم", "1-1", "حفر للقواعد بعمق متر ونصف", "م³", 120, 18.5},
    {"أعمال الحفر والردم", "1-2", "ردم بالتربة المختارة مع الدك", "م³", 85.5, 22},
    {"الأعمال الخرسانية", "2-1", "خرسانة عادية تحت القواعد", "م³", 14.25, 310},
    {"الأعمال الخرسانية", "2-2", "خرسانة مسلحة للقواعد والأعمدة", "م³", 62, 1150.75},
    {"أعمال المباني", "3-1", "مباني بلوك أسمنتي سماكة ٢٠ سم", "م²", 410, 64},
    {"أعمال المباني", "3-2", "لياسة داخلية للحوائط", "م²", 820, 28.4},
};

// The client's workbook, made with openpyxl: a title, a header row, each section's heading then its items.
fs::path client_workbook(const Folders& f) {
    json rows = json::array();
    for (const auto& b : bill) rows.push_back({b.section, b.code, b.description, b.unit, b.qty});
    fs::path xlsx = f.root / "villa-bill.xlsx";
    fs::path py = f.root / "make_bill.py";
    std::ofstream(py) << R"PY(
import json, sys, openpyxl
rows = json.loads(sys.argv[2])
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "جدول الكميات"
ws.sheet_view.rightToLeft = True
ws.append(["جدول كميات فيلا سكنية"])
ws.append(["الرقم", "الوصف", "الوحدة", "الكمية", "سعر الوحدة", "الإجمالي"])
section = None
for s, code, desc, unit, qty in rows:
    if s != section:
        ws.append([None, s])
        section = s
    ws.append([code, desc, unit, qty, None, None])
wb.save(sys.argv[1])
)PY";
    std::string cmd = "/usr/bin/python3 '" + py.string() + "' '" + xlsx.string() + "' '" + rows.dump() + "' 2>&1";
    std::string said = run_tool(cmd);
    if (!fs::exists(xlsx)) ADD_FAILURE() << "openpyxl could not write the bill (Debian package python3-openpyxl): " << said;
    return xlsx;
}

constexpr const char* bill_journey = R"JS(
ready.then(async () => {
  await until('the home screen', () => window.__BRS_READY__ && document.querySelector('.tab.new:not([disabled])'));
  document.querySelector('.tab.new').click();
  (await until('the start from a bill', () => document.querySelector('.start-cards input[value=boq]'))).click();
  (await until('the create button', () => button('أنشئ المشروع'))).click();
  out('DIALOG', null);
  const notice = await until('the bill read', () => {
    const n = document.querySelector('[data-testid=tender-notice]');
    return n && n.textContent.includes('جدول المشروع') && n;
  }, 60000);
  out('READ', notice.textContent);
  // The project made from the bill, reopened from the home screen, on its pricing step.
  (await until('the home tab', () => document.querySelector('.tab.home'))).click();
  (await until('the project on the home screen', () =>
    [...document.querySelectorAll('main.page button')].find((b) => b.textContent.includes('villa-bill')))).click();
  const priceStep = () => [...document.querySelectorAll('.stage-steps button')].find((b) => b.textContent.startsWith('التسعير'));
  await until('the project open', () => document.querySelector('.price-screen') || (priceStep() && !priceStep().disabled));
  if (!document.querySelector('.price-screen')) priceStep().click();
  await until('the pricing screen', () => document.querySelectorAll('.price-screen tr[data-line]').length >= COUNT);
  const costs = COSTS;
  const seen = [];
  for (const row of document.querySelectorAll('.price-screen tr[data-line]')) {
    const text = row.textContent;
    const d = Object.keys(costs).find((k) => text.includes(k));
    seen.push(d || text.slice(0, 40));
    if (!d) continue;
    const cell = row.querySelector('td[data-col=direct] input');
    cell.focus();
    await new Promise((r) => requestAnimationFrame(r));
    typeInto(cell, String(costs[d]));
  }
  const groups = [...document.querySelectorAll('.price-screen tr.group-head')].map((g) => g.textContent.trim());
  const shown = (key) => {
    const cell = document.querySelector('.price-summary tr[data-row=' + key + '] td');
    return cell ? amount(cell.textContent) : null;
  };
  await until('the priced summary', () => shown('direct') > 0 && document.querySelectorAll('.price-screen tr[data-line]').length === COUNT &&
    ![...document.querySelectorAll('.price-screen td[data-col=direct] input')].some((i) => i.value === ''));
  out('PRICED', { lines: seen, groups, direct: shown('direct'), overhead: shown('overhead'), contingency: shown('contingency'),
    profit: shown('profit'), subtotal: shown('subtotal'), vat: shown('vat'), total: shown('total') });
  t('quit');
}).catch(stoppedBy);
)JS";

TEST(WindowJourney, ClientBillImportedIntoANewProjectAndPriced) {
    if (!have_xdotool()) GTEST_FAIL() << "xdotool is missing (Debian package xdotool)";
    Folders f("journey-bill");
    f.signed_in_offline("acct-journey-bill");
    fs::path xlsx = client_workbook(f);
    json costs = json::object();
    double expected = 0;
    for (const auto& b : bill) {
        costs[b.description] = b.cost;
        expected += b.qty * b.cost;
    }
    std::string body = replace_all(replace_all(bill_journey, "COSTS", costs.dump()), "COUNT", std::to_string(bill.size()));
    Program p(f, script(body), {}, std::nullopt, arabic_system());
    p.expect("DIALOG");
    answer_file_dialog("اختر", xlsx, true);
    json read = p.expect("READ");
    EXPECT_NE(read.dump().find(std::to_string(bill.size())), std::string::npos) << read;
    json priced = p.expect("PRICED");
    ASSERT_TRUE(priced.is_object()) << p.errors();
    for (auto key : {"direct", "overhead", "contingency", "profit", "subtotal", "vat", "total"})
        ASSERT_TRUE(priced[key].is_number()) << key << " is not shown: " << priced;
    std::vector<std::string> lines;
    for (const auto& b : bill) lines.push_back(b.description);
    EXPECT_EQ(priced["lines"], json(lines)) << priced;
    EXPECT_NEAR(priced["direct"].get<double>(), expected, 0.005) << priced;
    double parts = priced["direct"].get<double>() + priced["overhead"].get<double>() + priced["contingency"].get<double>() +
                   priced["profit"].get<double>();
    EXPECT_NEAR(priced["subtotal"].get<double>(), parts, 0.02) << priced;
    EXPECT_NEAR(priced["total"].get<double>(), priced["subtotal"].get<double>() + priced["vat"].get<double>(), 0.02) << priced;
    EXPECT_EQ(p.wait(), 0) << p.errors();
    EXPECT_FALSE(p.next("SCRIPT_ERROR")) << p.errors();
}


// ---------------------------------------------------------------------------------------------------------
// A plan measured: the project's take-off opened, a drawing at 1:100 with its scale printed chosen in the
// system's open dialog, the scale confirmed, and the middle room clicked with the mouse; the bill's floor
// line holds the room's area, as the take-off shows it.

// Three rooms in a row at 1:100 (4 x 3 m, 5 x 3 m and 3 x 3 m), each closed but for a 0.9 m door on the
// corridor, a scale bar of ticks and "SCALE 1:100", written as a PDF of its own.
fs::path three_room_plan(const Folders& f) {
    fs::path pdf = f.root / "rooms-plan.pdf";
    fs::path py = f.root / "make_plan.py";
    std::ofstream(py) << R"PY(
import sys
M = 1000 / ((25.4 / 72) * 100)
PH = 600
X = lambda m: 60 + m * M
Y = lambda m: 60 + m * M
c = ["0 0 0 RG 0.7 w"]
line = lambda x0, y0, x1, y1: c.append("%.3f %.3f m %.3f %.3f l S" % (X(x0), PH - Y(y0), X(x1), PH - Y(y1)))
edges = [0, 4, 9, 12]
for x in edges: line(x, 0, x, 3)
line(0, 0, 12, 0)
for k in range(3):
    line(edges[k], 3, edges[k] + 1, 3)
    line(edges[k] + 1.9, 3, edges[k + 1], 3)
line(0, 3, 0, 5); line(12, 3, 12, 5); line(0, 5, 12, 5)
for i in range(30): c.append("%d 10 m %d 14 l S" % (20 + i * 6, 20 + i * 6))
c.append("BT /F1 8 Tf 420 20 Td (SCALE 1:100) Tj ET")
content = "\n".join(c).encode()
objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 600] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
out = bytearray(b"%PDF-1.4\n")
at = []
for i, o in enumerate(objs):
    at.append(len(out))
    out += b"%d 0 obj\n" % (i + 1) + o + b"\nendobj\n"
xref = len(out)
out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
for a in at: out += b"%010d 00000 n \n" % a
out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
open(sys.argv[1], "wb").write(out)
)PY";
    run_tool("/usr/bin/python3 '" + py.string() + "' '" + pdf.string() + "' 2>&1");
    if (!fs::exists(pdf)) ADD_FAILURE() << "the plan was not written";
    return pdf;
}

fs::path empty_project(const Folders& f) {
    return project_file(f.root, {{"id", "journey-plan-1"}, {"name", "شقة الحي"}, {"lines", json::array()}});
}

constexpr const char* plan_journey = R"JS(
const M = 1000 / ((25.4 / 72) * 100), PH = 600;
ready.then(async () => {
  await until('the project in its tab', () => window.__BRS_READY__ && document.querySelector('.tab.on'));
  await palette('الحصر على المخطط');
  (await until('the open plan button', () => document.querySelector('[data-testid=tk-pick]'))).click();
  out('DIALOG', null);
  const ws = await until('the sheet at 1:100', () => {
    const w = document.querySelector('[data-testid=tk-workspace]');
    const s = w && w.querySelector('[data-testid=tk-scale]');
    return s && s.textContent === 'المقياس 1:100' && w.querySelector('.tk-sheet img') && w;
  }, 60000);
  const tools = () => ws.querySelector('[role=toolbar][aria-label="أدوات القياس"]');
  (await until('the known length tool', () => button('قِس بُعداً معروفاً', tools()))).click();
  typeInto(await until('the scale field', () => ws.querySelector('[data-testid=tk-scale-typed]')), '100');
  (await until('the confirm button', () => button('اعتمد المقياس', ws))).click();
  (await until('the room tool', () => button('غرفة بنقرة داخلها', tools()))).click();
  // The middle room's centre (6.5 m, 1.5 m) where it shows in the window, for the mouse.
  const canvas = ws.querySelector('[data-testid=tk-canvas]');
  const sheet = ws.querySelector('.tk-sheet');
  // The sheet fits itself to the window as it loads: measured once its place holds for a few frames.
  const place = () => JSON.stringify([canvas.getBoundingClientRect(), canvas.getAttribute('data-zoom'), sheet.style.width]);
  for (let last = '', still = 0; still < 10; ) {
    await new Promise((r) => requestAnimationFrame(r));
    const now = place();
    still = now === last ? still + 1 : 0;
    last = now;
  }
  const box = canvas.getBoundingClientRect(), zoom = Number(canvas.getAttribute('data-zoom'));
  const w = parseFloat(sheet.style.width), h = parseFloat(sheet.style.height);
  const px = 60 + 6.5 * M, py = 60 + 1.5 * M;
  out('CLICK', { x: Math.round(box.x + box.width / 2 + (px - w / 2) * zoom), y: Math.round(box.y + box.height / 2 + (py - h / 2) * zoom) });
  const shown = await until('the room measured', () => {
    const q = ws.querySelector('[data-testid=tk-quantity]');
    return q && /م²$/.test(q.textContent) && q.textContent;
  }, 150000);
  let floor = null;
  for (let i = 0; i < 100 && !floor; i++) {
    const stored = JSON.parse(await window.__BRS_IPC__.invoke('db_load', {}));
    const p = stored.projects.find((x) => x.id === 'journey-plan-1');
    floor = p && p.lines.find((l) => l.unit === 'م²' && l.qty > 0);
    if (!floor) await new Promise((r) => setTimeout(r, 100));
  }
  const stored = JSON.parse(await window.__BRS_IPC__.invoke('db_load', {}));
  out('MEASURED', { shown: amount(shown.slice(shown.lastIndexOf(':') + 1)), text: shown,
    lines: stored.projects.find((x) => x.id === 'journey-plan-1').lines.map((l) => ({ d: l.description, unit: l.unit, qty: l.qty })) });
  t('quit');
}).catch(stoppedBy);
)JS";

TEST(WindowJourney, PlanScaledAndARoomClickedIntoTheBill) {
    if (!have_xdotool()) GTEST_FAIL() << "xdotool is missing (Debian package xdotool)";
    Folders f("journey-plan");
    f.signed_in_offline("acct-journey-plan");
    fs::path pdf = three_room_plan(f);
    Program p(f, script(plan_journey), {empty_project(f).string()}, std::nullopt, arabic_system());
    p.expect("DIALOG");
    answer_file_dialog("اختر", pdf, true);
    json at = p.expect("CLICK");
    ASSERT_TRUE(at.is_object()) << p.errors();
    // The user's own mouse, on the program's window (the page fills it from its top left corner).
    std::string window = trimmed(run_tool("xdotool search --onlyvisible --name 'بريسوتان' | head -1"));
    ASSERT_FALSE(window.empty());
    run_tool("xdotool mousemove --sync --window " + window + " " + std::to_string(at["x"].get<int>()) + " " +
             std::to_string(at["y"].get<int>()) + " click 1");
    auto measured = p.next("MEASURED");
    if (!measured) {
        // The room click may take long in the web view; the script waits for it, the test a little longer.
        measured = p.expect("MEASURED");
    }
    ASSERT_TRUE(measured && measured->is_object()) << p.errors();
    json m = *measured;
    ASSERT_TRUE(m["shown"].is_number()) << m;
    double area = m["shown"].get<double>();
    EXPECT_GT(area, 14) << m;
    EXPECT_LT(area, 15.1) << m;
    // The room's floor line: its quantity is the area shown, within the bill's rounding.
    double in_bill = 0;
    for (const auto& l : m["lines"])
        if (l["unit"] == "م²" && l["d"].get<std::string>().find("أرضية") != std::string::npos) in_bill += l["qty"].get<double>();
    EXPECT_GT(in_bill, 0) << m;
    EXPECT_NEAR(in_bill, area, 0.01) << m;
    EXPECT_EQ(p.wait(), 0) << p.errors();
    EXPECT_FALSE(p.next("SCRIPT_ERROR")) << p.errors();
}

}  // namespace
