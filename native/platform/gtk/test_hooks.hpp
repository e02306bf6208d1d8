#pragma once
// Test builds only: with BRS_TEST_SCRIPT naming a script file, the window runs that script in the page
// next to the bridge and gives it a "brs_test" handler (print a line to stdout, the window title and
// geometry, close, quit, print to PDF, a PNG snapshot of the view), so the smoke test and the benchmarks drive the real window.
#include "platform/gtk/app_window.hpp"
#include "platform/gtk/gtk_host.hpp"
#include "platform/gtk/single_instance.hpp"

namespace brs::gtk {

// False when the hook is not compiled in or not asked for.
bool install_test_hooks(AppWindow& window, GtkHost& host);
// Tells the test script's reader that a second start handed over.
void test_hooks_handover(const HandOver& h);

}  // namespace brs::gtk
