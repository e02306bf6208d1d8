#pragma once
// The six window-state kinds saved in ".window-state.json" when the window closes and restored when it opens.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace brs::gtk {

struct WindowState {
    int width = 0, height = 0;  // the normal (not maximised, not full-screen) size
    std::optional<int> x, y;    // the normal position
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;
};

struct Rect {
    int x, y, width, height;
};

// Reads the state of one window label; nullopt when the file is missing or unreadable.
std::optional<WindowState> load_window_state(const std::filesystem::path& file, const std::string& label);
// Writes the state of one window label, keeping the entries of other labels.
bool save_window_state(const std::filesystem::path& file, const std::string& label, const WindowState& s);

// Size at least the minimum; position moved so that the window lies on one of the monitors' work areas
// (the one it overlaps most), or dropped when it overlaps none.
WindowState fit_to_monitors(WindowState s, int min_width, int min_height, const Rect* areas, size_t count);

// Follows a GtkWindow's geometry and states while it lives, so the normal size is known at close.
class WindowStateTracker {
public:
    explicit WindowStateTracker(GtkWindow* window);
    // Applies a restored state before the window is shown; answers whether it should be shown.
    bool apply(const WindowState& s);
    WindowState current() const;

private:
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);

    GtkWindow* m_window;
    WindowState m_state;
};

std::vector<Rect> monitor_work_areas();

}  // namespace brs::gtk
