#include "platform/gtk/main_thread.hpp"

#include <glib.h>

namespace brs::gtk {

namespace {

gboolean run_posted(gpointer data) {
    auto* fn = static_cast<std::function<void()>*>(data);
    if (!shutting_down()) (*fn)();
    return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

std::atomic<bool>& shutting_down() {
    static std::atomic<bool> flag{false};
    return flag;
}

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

void post_main(std::function<void()> fn) {
    if (shutting_down()) return;
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(fn)),
                               free_posted);
}

void run_nested_until(const std::function<bool()>& finished) {
    while (!finished() && !shutting_down()) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace brs::gtk
