#pragma once

#include <gtk/gtk.h>

namespace tillora::platform::gtk {

// Sizes the new window for the primary screen's work area (window_size_for) and centres it.
void place_window(GtkWindow* window);

}  // namespace tillora::platform::gtk
