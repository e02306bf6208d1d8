#pragma once
// Native file dialogs and message boxes. The file dialogs are asked for from task threads: they open on
// the main thread and the task waits for the user's answer, so the window keeps running meanwhile.
#include <functional>
#include <string>

#include <gtk/gtk.h>

#include "app/host.hpp"

namespace brs::gtk {

class GtkDialogs : public DialogProvider {
public:
    explicit GtkDialogs(std::function<GtkWindow*()> parent) : m_parent(std::move(parent)) {}

    std::vector<std::string> open_files(const std::vector<FileFilter>& filters, bool multiple) override;
    std::optional<std::string> pick_folder() override;
    std::optional<std::string> save_file(const std::string& default_name,
                                         const std::vector<FileFilter>& filters) override;

private:
    std::function<GtkWindow*()> m_parent;
};

// A modal box over `parent` (main thread); `done` gets true when OK was pressed.
void message_box(GtkWindow* parent, const std::string& text, bool with_cancel, std::function<void(bool)> done);

// "*.pdf" matching any letter case: GTK's patterns are case-sensitive.
std::string case_blind_pattern(const std::string& extension);

}  // namespace brs::gtk
