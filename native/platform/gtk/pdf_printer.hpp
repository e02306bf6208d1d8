#pragma once
// Printing one HTML document to a PDF file on a web view that is never shown. One view is made on first
// use and reused (each view costs a web process); jobs run one after the other on it.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <webkit2/webkit2.h>

#include "app/host.hpp"

namespace brs::gtk {

class PdfPrinter {
public:
    explicit PdfPrinter(WebKitWebContext* context) : m_context(context) {}
    ~PdfPrinter();

    // Blocking: from a task thread. The failure is the "pdf" record with the reason after "تعذّر حفظ PDF: ".
    Result<void> print(const PrintJob& job);

    // The print view's document is served by the app's scheme under this prefix, to the print view only,
    // so that it is same-origin with the program's fonts and carries the content security policy.
    static constexpr const char* document_prefix = "/__print/";
    bool is_print_view(WebKitWebView* view) const { return view && view == m_view; }
    std::optional<std::string> document(const std::string& path) const;

private:
    struct Job {
        PrintJob job;
        std::string path;  // under document_prefix
        std::function<void(std::string)> done;  // empty reason = success
        uint64_t id = 0;
        WebKitPrintOperation* op = nullptr;
        guint timer = 0;
        bool loaded = false;
        bool printing = false;
        bool failed = false;
    };

    void enqueue(PrintJob job, std::function<void(std::string)> done);
    void start_next();
    void finish(std::string reason);
    void start_printing();
    void ensure_view();
    void arm_timer(unsigned seconds, const char* reason);

    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);

    WebKitWebContext* m_context;
    WebKitWebView* m_view = nullptr;
    std::deque<std::unique_ptr<Job>> m_queue;
    std::unique_ptr<Job> m_current;
    const char* m_timeout_reason = nullptr;
    uint64_t m_next_id = 1;
};

}  // namespace brs::gtk
