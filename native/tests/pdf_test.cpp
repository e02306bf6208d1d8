// Printing the page's HTML to a picked PDF: the checks before anything is printed, the job handed to the
// host, the failure record, and the save target kept for the saved notice. Real printing is covered by the
// window's smoke test.
#include <gtest/gtest.h>

#include "app/command_table.hpp"
#include "app_fakes.hpp"
#include "pdf/save_pdf.hpp"

namespace brs {
namespace {

// Stands in for the real printer: it keeps each job it is given, then reports success, or an error
// when failure holds a text.
class PrintingHost : public test::FakeHost {
public:
    Result<void> print_pdf(const PrintJob& job) override {
        std::lock_guard g(mutex);
        // The job is stored before the failure check, so a failed print is counted too. The
        // dispatcher test relies on this when it ends with two jobs, one printed and one failed.
        jobs.push_back(job);
        if (failure) return fail(command_error_with_message("pdf", "تعذّر حفظ PDF: " + *failure));
        return {};
    }
    std::vector<PrintJob> jobs;
    std::optional<std::string> failure;
};

TEST(SavePdf, PathChecksComeBeforeAnyPrinting) {
    struct Case {
        const char* path;
        bool picked;
        const char* code;  // nullptr: printed
    };
    // The last extension decides, in either letter case: Quote.PDF prints, while quote.pdf.html is
    // refused because it ends in .html. The final row has a good extension and fails only because
    // it was never added as a save target.
    const Case cases[] = {
        {"/tmp/عرض سعر.pdf", true, nullptr},
        {"/tmp/Quote.PDF", true, nullptr},
        {"/tmp/quote.pdf.html", true, "bad_files"},
        {"/tmp/quote", true, "bad_files"},
        {"/tmp/other.pdf", false, "bad_path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new Picked and host for each row keep a path added by one row from admitting another,
        // and make the job count belong to this row alone.
        Picked picked;
        PrintingHost host;
        if (c.picked) picked.add_save(c.path);
        auto r = save_pdf_html(picked, host, "<p>x</p>", c.path, true);
        if (!c.code) {
            ASSERT_TRUE(r) << r.error().message;
            ASSERT_EQ(host.jobs.size(), 1u);
            EXPECT_EQ(host.jobs[0].out, c.path);
            EXPECT_TRUE(host.jobs[0].landscape);
            EXPECT_EQ(host.jobs[0].html, "<p>x</p>");
            // Printing does not use up the save target; it must still be known afterwards.
            EXPECT_TRUE(picked.is_save(c.path));
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().code, c.code);
            if (std::string(c.code) == "bad_files") {
                EXPECT_EQ(r.error().message, "نوع ملف غير مسموح للحفظ.");
            }
            EXPECT_TRUE(host.jobs.empty());
        }
    }
}

TEST(SavePdf, ThroughTheDispatcherAsATask) {
    CommandTable table;
    add_pdf_commands(table);
    States states;
    states.picked = std::make_unique<Picked>();
    states.picked->add_save("/tmp/q.pdf");
    PrintingHost host;

    Answer ok = test::call(table, states, host,
                           test::json_invoke("save_pdf_html", {{"html", "<b>1</b>"}, {"path", "/tmp/q.pdf"}, {"landscape", false}}));
    EXPECT_TRUE(ok.ok) << ok.value;
    EXPECT_EQ(ok.value, nullptr);
    ASSERT_EQ(host.jobs.size(), 1u);
    EXPECT_FALSE(host.jobs[0].landscape);

    host.failure = "انتهت مهلة تحميل الصفحة";
    Answer failed = test::call(table, states, host,
                               test::json_invoke("save_pdf_html", {{"html", "x"}, {"path", "/tmp/q.pdf"}, {"landscape", true}}));
    ASSERT_FALSE(failed.ok);
    EXPECT_EQ(failed.value["code"], "pdf");
    EXPECT_EQ(failed.value["message"], "تعذّر حفظ PDF: انتهت مهلة تحميل الصفحة");

    // Without landscape the call fails with a plain string instead of an object holding code and
    // message. It also stops before the host, so the job count stays at two.
    Answer missing = test::call(table, states, host, test::json_invoke("save_pdf_html", {{"html", "x"}, {"path", "/tmp/q.pdf"}}));
    ASSERT_FALSE(missing.ok);
    EXPECT_TRUE(missing.value.is_string());
    EXPECT_EQ(host.jobs.size(), 2u);
}

}  // namespace
}  // namespace brs
