#include "platform/gtk/pdf_printer.hpp"

#include <glib/gi18n.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <cerrno>

#include "app/ids.hpp"
#include "platform/fsx.hpp"
#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/main_thread.hpp"

namespace brs::gtk {

namespace {

constexpr unsigned load_deadline_s = 30;
constexpr unsigned print_deadline_s = 60;

uint32_t draw_number() {
    uint32_t n = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&n), sizeof n) != 1) n = g_random_int();
    return n;
}

CommandError pdf_error(const std::string& reason) {
    return command_error_with_message("pdf", "تعذّر حفظ PDF: " + reason);
}

}  // namespace

PdfPrinter::~PdfPrinter() {
    if (m_view) g_object_unref(m_view);
}

Result<void> PdfPrinter::print(const PrintJob& job) {
    // The engine writes a temporary file beside the target, renamed only once the print finished, so
    // a failure never leaves half a PDF nor destroys the file that was there.
    PrintJob staged = job;
    staged.out = job.out.parent_path() / ("." + job.out.filename().string() + "." + random_hex_id(4) + ".tmp");
    auto reason = await_main<std::string>(
        [this, staged](std::function<void(std::string)> done) { enqueue(staged, std::move(done)); });
    if (!reason || !reason->empty()) {
        ::unlink(staged.out.c_str());
        return fail(pdf_error(reason ? *reason : "توقف إنشاء PDF"));
    }
    if (::rename(staged.out.c_str(), job.out.c_str()) != 0) {
        std::string text = platform::system_text(errno);
        ::unlink(staged.out.c_str());
        return fail(pdf_error(text));
    }
    return {};
}

std::optional<std::string> PdfPrinter::document(const std::string& path) const {
    if (m_current && m_current->path == path) return m_current->job.html;
    return std::nullopt;
}

void PdfPrinter::ensure_view() {
    if (m_view) return;
    // No handlers, no page scripts: the document is rendered, never run; fonts load from the app's scheme.
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript_markup(settings, FALSE);
    webkit_settings_set_print_backgrounds(settings, TRUE);
    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context, "settings", settings,
                                          nullptr));
    g_object_unref(settings);
    g_object_ref_sink(m_view);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(m_view, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
}

void PdfPrinter::enqueue(PrintJob job, std::function<void(std::string)> done) {
    auto j = std::make_unique<Job>();
    j->path = std::string(document_prefix) + "quote-print-" + std::to_string(draw_number()) + ".html";
    j->job = std::move(job);
    j->id = m_next_id++;
    j->done = std::move(done);
    m_queue.push_back(std::move(j));
    if (!m_current) start_next();
}

void PdfPrinter::start_next() {
    if (m_current || m_queue.empty()) return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    ensure_view();
    arm_timer(load_deadline_s, "انتهت مهلة تحميل الصفحة");
    std::string uri = std::string(app_origin) + m_current->path;
    webkit_web_view_load_uri(m_view, uri.c_str());
}

void PdfPrinter::arm_timer(unsigned seconds, const char* reason) {
    if (m_current->timer) g_source_remove(m_current->timer);
    m_timeout_reason = reason;
    m_current->timer = g_timeout_add_seconds(
        seconds,
        [](gpointer self) -> gboolean {
            auto* p = static_cast<PdfPrinter*>(self);
            p->m_current->timer = 0;
            p->finish(p->m_timeout_reason);
            return G_SOURCE_REMOVE;
        },
        this);
}

void PdfPrinter::finish(std::string reason) {
    if (!m_current) return;
    std::unique_ptr<Job> job = std::move(m_current);
    if (job->timer) g_source_remove(job->timer);
    // Stop whatever the view still does, and drop the document, before the next job.
    webkit_web_view_stop_loading(m_view);
    webkit_web_view_load_uri(m_view, "about:blank");
    job->done(std::move(reason));
    start_next();
}

void PdfPrinter::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self_ptr) {
    auto* self = static_cast<PdfPrinter*>(self_ptr);
    Job* job = self->m_current.get();
    if (!job || event != WEBKIT_LOAD_FINISHED || job->loaded) return;
    const char* uri = webkit_web_view_get_uri(self->m_view);
    if (!uri || !g_str_has_suffix(uri, job->path.c_str())) return;
    job->loaded = true;
    struct Wait {
        PdfPrinter* self;
        uint64_t id;
    };
    // Web fonts may still be on their way when the load ends; print once they are in.
    webkit_web_view_call_async_javascript_function(
        self->m_view, "await document.fonts.ready; return true;", -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* res, gpointer data) {
            auto* wait = static_cast<Wait*>(data);
            JSCValue* v =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), res, nullptr);
            if (v) g_object_unref(v);
            Job* current = wait->self->m_current.get();
            if (current && current->id == wait->id && !current->printing) wait->self->start_printing();
            delete wait;
        },
        new Wait{self, job->id});
}

gboolean PdfPrinter::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self_ptr) {
    auto* self = static_cast<PdfPrinter*>(self_ptr);
    Job* job = self->m_current.get();
    if (job && !job->loaded && uri && g_str_has_suffix(uri, job->path.c_str())) self->finish("لم تُحمَّل الصفحة");
    return FALSE;
}

gboolean PdfPrinter::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer self_ptr) {
    auto* self = static_cast<PdfPrinter*>(self_ptr);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // Only the job's own document (and the blank page between jobs) is ever shown in the print view.
    auto* nav = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(nav));
    bool ours = uri && (g_strcmp0(uri, "about:blank") == 0 ||
                        (self->m_current && app_path(uri) == self->m_current->path));
    if (ours) webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);
    return TRUE;
}

void PdfPrinter::start_printing() {
    Job* job = m_current.get();
    job->printing = true;
    arm_timer(print_deadline_s, "انتهت مهلة إنشاء PDF");

    GError* err = nullptr;
    char* out_uri = g_filename_to_uri(job->job.out.c_str(), nullptr, &err);
    if (!out_uri) {
        std::string reason = err ? err->message : "مسار غير صالح";
        g_clear_error(&err);
        finish(reason);
        return;
    }
    GtkPrintSettings* settings = gtk_print_settings_new();
    // The file printer is found by its (translated) name.
    gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, out_uri);
    g_free(out_uri);
    GtkPageOrientation orientation =
        job->job.landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT;
    gtk_print_settings_set_orientation(settings, orientation);

    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size(setup, a4);
    gtk_paper_size_free(a4);
    gtk_page_setup_set_orientation(setup, orientation);
    gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_POINTS);

    WebKitPrintOperation* op = webkit_print_operation_new(m_view);
    job->op = op;
    webkit_print_operation_set_print_settings(op, settings);
    webkit_print_operation_set_page_setup(op, setup);
    g_object_unref(settings);
    g_object_unref(setup);
    // "finished" follows "failed" too, so a failure is remembered for it.
    g_signal_connect(op, "failed", G_CALLBACK(+[](WebKitPrintOperation* op, GError*, gpointer self) {
                         auto* p = static_cast<PdfPrinter*>(self);
                         if (p->m_current && p->m_current->op == op) p->m_current->failed = true;
                     }),
                     this);
    g_signal_connect(op, "finished", G_CALLBACK(+[](WebKitPrintOperation* op, gpointer self) {
                         auto* p = static_cast<PdfPrinter*>(self);
                         if (p->m_current && p->m_current->op == op) {
                             p->finish(p->m_current->failed ? "لم يكتمل إنشاء PDF" : "");
                         } else {
                             // A print that ended after its deadline: its job already failed, so the
                             // temporary file it just wrote goes too.
                             GtkPrintSettings* late = webkit_print_operation_get_print_settings(op);
                             const char* uri = late ? gtk_print_settings_get(late, GTK_PRINT_SETTINGS_OUTPUT_URI) : nullptr;
                             if (char* file = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr) {
                                 ::unlink(file);
                                 g_free(file);
                             }
                         }
                         g_object_unref(op);
                     }),
                     this);
    webkit_print_operation_print(op);
}

}  // namespace brs::gtk
