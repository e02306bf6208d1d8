#pragma once
// The application handle of the real window: events to the page, the window, the system browser, the file
// manager, native dialogs, printing to PDF and the runtime. Callable from any thread.
#include <memory>

#include <webkit2/webkit2.h>

#include "app/host.hpp"
#include "platform/gtk/dialogs.hpp"
#include "platform/gtk/pdf_printer.hpp"

namespace brs::gtk {

class AppWindow;

class GtkHost : public Host {
public:
    explicit GtkHost(WebKitWebContext* context);

    void set_window(AppWindow* window) { m_window = window; }

    void emit(const std::string& event, const json& payload) override;
    void bring_forward() override;
    Result<void> open_url(const std::string& url) override;
    Result<void> reveal(const std::filesystem::path& path) override;
    DialogProvider& dialogs() override { return m_dialogs; }
    Result<void> print_pdf(const PrintJob& job) override;
    void quit() override;
    Runtime& runtime() override { return m_runtime; }

    PdfPrinter& printer() { return m_printer; }

private:
    AppWindow* m_window = nullptr;  // main thread only
    GtkDialogs m_dialogs;
    PdfPrinter m_printer;
    Runtime m_runtime;
};

// The web context of the program: the app's scheme and the invoke scheme, both secure and CORS-enabled,
// and the web view's own storage under the program's data and cache folders.
WebKitWebContext* make_web_context(const std::filesystem::path& data_dir, const std::filesystem::path& cache_dir);

}  // namespace brs::gtk
