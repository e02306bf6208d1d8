/*
 * Carries a window's geometry and states from one run to the next through a JSON file with one
 * object per window label. A loaded state can be fitted to the work areas of the present monitors
 * and is then applied through the tracker, which follows GTK events from its construction on. The
 * tracker holds the last normal size and position, so they are still known while the window is
 * maximised or full-screen. A position counts only as a pair: with x or y absent, the window is
 * not placed.
 */
#include "platform/gtk/window_state.hpp"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/fsx.hpp"

namespace brs::gtk {

namespace {
using json = nlohmann::json;

// Shared area of two rectangles, 0 when they lie apart or only touch. For {0,0,100,100} and
// {60,20,100,100} the width is 100-60=40 and the height 100-20=80, which gives 3200.
int overlap(const Rect& a, const Rect& b) {
    int w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    int h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return (w > 0 && h > 0) ? w * h : 0;
}

// A value of the wrong type counts as absent: get<bool>() would throw on a number, and get<int>()
// would quietly cut 800.5 to 800.
template <typename T>
std::optional<T> member(const json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return std::nullopt;
    } else {
        if (!it->is_number_integer()) return std::nullopt;
    }
    return it->get<T>();
}
}  // namespace

std::optional<WindowState> load_window_state(const std::filesystem::path& file, const std::string& label) {
    auto text = platform::read_file(file);
    if (!text.ok()) return std::nullopt;
    json all = json::parse(text.value(), nullptr, false);
    // With exceptions turned off, text that is not JSON parses to a discarded value, which fails
    // is_object() too.
    if (!all.is_object() || !all.contains(label) || !all[label].is_object()) return std::nullopt;
    const json& j = all[label];
    WindowState s;
    auto w = member<int>(j, "width"), h = member<int>(j, "height");
    // Without a positive size the whole entry is refused, while the fields below fall back one by
    // one.
    if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
    s.width = *w;
    s.height = *h;
    s.x = member<int>(j, "x");
    s.y = member<int>(j, "y");
    if (!s.x || !s.y) s.x = s.y = std::nullopt;
    s.maximized = member<bool>(j, "maximized").value_or(false);
    s.visible = member<bool>(j, "visible").value_or(true);
    s.decorated = member<bool>(j, "decorated").value_or(true);
    s.fullscreen = member<bool>(j, "fullscreen").value_or(false);
    return s;
}

bool save_window_state(const std::filesystem::path& file, const std::string& label, const WindowState& s) {
    json all = json::object();
    if (auto old = platform::read_file(file); old.ok()) {
        json parsed = json::parse(old.value(), nullptr, false);
        // Content that does not parse to an object is dropped, and the file starts again with this
        // label alone.
        if (parsed.is_object()) all = std::move(parsed);
    }
    json j{{"width", s.width},         {"height", s.height},       {"maximized", s.maximized},
           {"visible", s.visible},     {"decorated", s.decorated}, {"fullscreen", s.fullscreen}};
    if (s.x && s.y) {
        j["x"] = *s.x;
        j["y"] = *s.y;
    }
    all[label] = j;
    std::error_code ec;
    // The error code is not looked at; the answer comes from the replace below.
    std::filesystem::create_directories(file.parent_path(), ec);
    return platform::atomic_replace(file, platform::tmp_beside(file), all.dump(2)).ok();
}

WindowState fit_to_monitors(WindowState s, int min_width, int min_height, const Rect* areas, size_t count) {
    s.width = std::max(s.width, min_width);
    s.height = std::max(s.height, min_height);
    if (!s.x || !s.y) return s;
    Rect win{*s.x, *s.y, s.width, s.height};
    const Rect* best = nullptr;
    int best_overlap = 0;
    for (size_t i = 0; i < count; ++i) {
        // Strictly greater, so the earlier area wins a tie and an area without overlap is never
        // chosen.
        int o = overlap(win, areas[i]);
        if (o > best_overlap) {
            best_overlap = o;
            best = &areas[i];
        }
    }
    if (!best) {
        s.x = s.y = std::nullopt;  // off every screen: let the window open where the system puts it
        return s;
    }
    // Pull the window inside the work area it overlaps most, keeping its top-left corner visible.
    int x = std::min(*s.x, best->x + best->width - s.width);
    int y = std::min(*s.y, best->y + best->height - s.height);
    // The left and top limits come last so that they win for a window larger than the area: a
    // width of 2000 in an area from 0 to 1920 gives at most x = -80 above and 0 here.
    s.x = std::max(x, best->x);
    s.y = std::max(y, best->y);
    return s;
}

std::vector<Rect> monitor_work_areas() {
    std::vector<Rect> out;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return out;
    int n = gdk_display_get_n_monitors(display);
    for (int i = 0; i < n; ++i) {
        GdkRectangle r;
        gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &r);
        out.push_back({r.x, r.y, r.width, r.height});
    }
    return out;
}

// The handlers get this object as a raw pointer, so it must stay at its address for as long as the
// window can send these signals.
WindowStateTracker::WindowStateTracker(GtkWindow* window) : m_window(window) {
    gtk_window_get_size(window, &m_state.width, &m_state.height);
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), this);
}

bool WindowStateTracker::apply(const WindowState& s) {
    gtk_window_set_default_size(m_window, s.width, s.height);
    m_state.width = s.width;
    m_state.height = s.height;
    if (s.x && s.y) {
        gtk_window_move(m_window, *s.x, *s.y);
        m_state.x = s.x;
        m_state.y = s.y;
    }
    gtk_window_set_decorated(m_window, s.decorated);
    m_state.decorated = s.decorated;
    // The flags are recorded at once, without waiting for the window-state event, so a configure
    // event that arrives first cannot store the maximised size as the normal one.
    if (s.maximized) gtk_window_maximize(m_window);
    if (s.fullscreen) gtk_window_fullscreen(m_window);
    m_state.maximized = s.maximized;
    m_state.fullscreen = s.fullscreen;
    m_state.visible = s.visible;
    return s.visible;
}

// Visibility and decoration are asked of GTK here because no handler follows them.
WindowState WindowStateTracker::current() const {
    WindowState s = m_state;
    s.visible = gtk_widget_get_visible(GTK_WIDGET(m_window));
    s.decorated = gtk_window_get_decorated(m_window);
    return s;
}

gboolean WindowStateTracker::on_configure(GtkWidget* w, GdkEventConfigure*, gpointer self) {
    auto* t = static_cast<WindowStateTracker*>(self);
    if (!t->m_state.maximized && !t->m_state.fullscreen) {
        int x, y, width, height;
        // Asking the window, not the event, gives values in the same terms that gtk_window_move
        // and the default size take in apply().
        gtk_window_get_position(t->m_window, &x, &y);
        gtk_window_get_size(t->m_window, &width, &height);
        t->m_state.x = x;
        t->m_state.y = y;
        t->m_state.width = width;
        t->m_state.height = height;
    }
    return FALSE;
}

gboolean WindowStateTracker::on_window_state(GtkWidget*, GdkEventWindowState* e, gpointer self) {
    auto* t = static_cast<WindowStateTracker*>(self);
    // new_window_state is the full set of flags after the change, so both can be taken from each
    // event.
    t->m_state.maximized = (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    t->m_state.fullscreen = (e->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return FALSE;
}

}  // namespace brs::gtk
