#include "pdf/save_pdf.hpp"

#include "app/text.hpp"

namespace brs {

Result<void> save_pdf_html(Picked& picked, Host& host, std::string html, const std::string& path, bool landscape) {
    TRY_VOID(picked.require_save(path));
    if (!unicode_lower(path).ends_with(".pdf")) return fail(command_error_new("bad_files", "نوع ملف غير مسموح للحفظ."));
    TRY_VOID(host.print_pdf(PrintJob{.html = std::move(html), .out = path, .landscape = landscape}));
    // The saved notice reveals the file through the save targets.
    picked.add_save(path);
    return {};
}

}  // namespace brs
