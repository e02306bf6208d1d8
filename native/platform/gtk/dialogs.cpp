/*
 * Shows GTK file choosers and message boxes and delivers their answers. The GtkDialogs methods go
 * through run_chooser, which opens the dialog on the main thread and blocks the caller until the
 * response handler calls `done`. message_box instead returns at once and reports through its
 * callback; save_file wraps it in await_main when it needs to wait. Each dialog carries a small
 * heap record with its callback, which its response handler frees.
 */
#include "platform/gtk/dialogs.hpp"

#include <cctype>
#include <filesystem>

#include "app/context.hpp"
#include "platform/gtk/main_thread.hpp"

namespace brs::gtk {

namespace {

using Paths = std::vector<std::string>;

// Lives from run_chooser until the response handler, which deletes it. The dialog pointer is the
// creator's reference: a native chooser is not a widget that GTK destroys for us, so it must be
// released by hand.
struct ChooserRun {
    GtkFileChooserNative* dialog;
    std::function<void(Paths)> done;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* run = static_cast<ChooserRun*>(data);
    Paths paths;
    // Any other response, such as cancel or closing the dialog, leaves the list empty, and callers
    // read that as "nothing chosen".
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
        for (GSList* f = files; f; f = f->next) {
            char* p = g_file_get_path(G_FILE(f->data));
            if (p) paths.emplace_back(p);  // files without a local path cannot be opened by the commands
            g_free(p);
        }
        // The list and the files in it are both handed to the caller, so both are freed.
        g_slist_free_full(files, g_object_unref);
    }
    // Called exactly once and before the record is deleted, since the callback lives inside it;
    // this is what wakes the waiting thread.
    run->done(std::move(paths));
    g_object_unref(run->dialog);
    delete run;
}

// Opens a chooser on the main thread and waits for its answer (empty when cancelled).
Paths run_chooser(std::function<GtkWindow*()> parent, GtkFileChooserAction action, const char* title,
                  const std::vector<FileFilter>& filters, bool multiple, const std::string& name) {
    // Captures by copy, so the parent getter, filters and name are the closure's own. parent() is
    // called inside, on the main thread, where GTK objects may be touched.
    auto answer = await_main<Paths>([=](std::function<void(Paths)> done) {
        const char* accept = action == GTK_FILE_CHOOSER_ACTION_SAVE ? "حفظ" : "فتح";
        GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title, parent(), action, accept, "إلغاء");
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
        gtk_file_chooser_set_select_multiple(chooser, multiple);
        gtk_file_chooser_set_local_only(chooser, TRUE);
        if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
            if (!name.empty()) gtk_file_chooser_set_current_name(chooser, name.c_str());
        }
        for (const FileFilter& f : filters) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, f.name.c_str());
            for (const std::string& ext : f.extensions)
                gtk_file_filter_add_pattern(filter, case_blind_pattern(ext).c_str());
            gtk_file_chooser_add_filter(chooser, filter);  // takes the filter
        }
        auto* run = new ChooserRun{dialog, std::move(done)};
        g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), run);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    });
    return answer.value_or(Paths{});
}

struct BoxRun {
    std::function<void(bool)> done;
};

// Everything except the OK button counts as false, including Escape and the window's close button,
// for a plain notice as well.
void on_box_response(GtkDialog* dialog, gint response, gpointer data) {
    auto* run = static_cast<BoxRun*>(data);
    run->done(response == GTK_RESPONSE_OK);
    delete run;
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

// Builds a glob that ignores case by giving each ASCII letter a two-letter class: "brs" becomes
// "*.[bB][rR][sS]" and "7z" becomes "*.7[zZ]". Glob characters are bracketed to stand for
// themselves; other bytes, including those of non-ASCII letters, pass unchanged.
std::string case_blind_pattern(const std::string& extension) {
    std::string p = "*.";
    for (char c : extension) {
        if (g_ascii_isalpha(c)) {
            p += '[';
            p += g_ascii_tolower(c);
            p += g_ascii_toupper(c);
            p += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            p += '[';
            p += c;
            p += ']';
        } else {
            p += c;
        }
    }
    return p;
}

std::vector<std::string> GtkDialogs::open_files(const std::vector<FileFilter>& filters, bool multiple) {
    return run_chooser(m_parent, GTK_FILE_CHOOSER_ACTION_OPEN, multiple ? "اختر الملفات" : "اختر ملفاً", filters,
                       multiple, "");
}

std::optional<std::string> GtkDialogs::pick_folder() {
    Paths p = run_chooser(m_parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "اختر مجلداً", {}, false, "");
    if (p.empty()) return std::nullopt;
    return p.front();
}

std::optional<std::string> GtkDialogs::save_file(const std::string& default_name,
                                                 const std::vector<FileFilter>& filters) {
    Paths p = run_chooser(m_parent, GTK_FILE_CHOOSER_ACTION_SAVE, "حفظ باسم", filters, false, default_name);
    if (p.empty()) return std::nullopt;
    std::string path = p.front();
    // A name typed without the offered extension gets it here, after the chooser's own overwrite
    // question, which only saw the bare name: ask again for the name actually written.
    if (filters.empty() || filters.front().extensions.empty()) return path;
    std::string name = std::filesystem::path(path).filename().string();
    std::string lower = name;
    // The cast to unsigned char is required: tolower is undefined for negative values, which bytes
    // of UTF-8 names can be.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const FileFilter& f : filters)
        for (const std::string& ext : f.extensions) {
            std::string dotted = "." + ext;
            for (char& c : dotted) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // An extension from any filter is accepted, not just the first. The strict size test
            // demands something before the dot: with "brs" offered, "Company.BRS" is kept,
            // "company" becomes "company.brs", and a bare ".brs" becomes ".brs.brs".
            if (lower.size() > dotted.size() && lower.ends_with(dotted)) return path;
        }
    path += "." + filters.front().extensions.front();
    std::error_code ec;
    // Returns without a question only when the file is known to be absent. If the check itself
    // fails, the user is asked, as if the file existed.
    if (!std::filesystem::exists(path, ec) && !ec) return path;
    auto parent = m_parent;
    std::string question = "الملف \"" + std::filesystem::path(path).filename().string() + "\" موجود. هل تريد استبداله؟";
    auto replace = await_main<bool>([parent, question](std::function<void(bool)> done) {
        message_box(parent(), question, true, std::move(done));
    });
    // Declining gives the same empty result as cancelling the chooser, which is not opened again.
    if (!replace.value_or(false)) return std::nullopt;
    return path;
}

// The text goes through "%s", so a percent sign in it is shown and not read as a format. `done`
// moves into a BoxRun that on_box_response frees after calling it. OK is the default response, so
// Enter confirms even when a cancel button is present.
void message_box(GtkWindow* parent, const std::string& text, bool with_cancel, std::function<void(bool)> done) {
    GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               with_cancel ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                               GTK_BUTTONS_NONE, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(context::window_title).c_str());
    if (with_cancel) gtk_dialog_add_button(GTK_DIALOG(dialog), "إلغاء", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "موافق", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    g_signal_connect(dialog, "response", G_CALLBACK(on_box_response), new BoxRun{std::move(done)});
    gtk_widget_show(dialog);
}

}  // namespace brs::gtk
