/*
 * Sizes, centres and, if need be, maximises the main window for the work area of the primary
 * monitor, or of the first monitor when none is primary, then logs the outcome. window_size_for
 * makes the choice; here it is only measured and applied.
 */
#include "platform/gtk/window_placement.hpp"

#include <string>

#include "log/log.hpp"
#include "platform/window_size.hpp"

namespace tillora::platform::gtk {
namespace {

Size work_area() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) {
    monitor = gdk_display_get_monitor(display, 0);
  }
  if (monitor == nullptr) {
    // With no monitor the standard size stands in for the work area. As 800 is less than 800 plus
    // the 40 of frame room, window_size_for then opens the window maximised at 1280×800.
    return kWindowSize;
  }
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return {area.width, area.height};
}

}  // namespace

void place_window(GtkWindow* window) {
  const Size area = work_area();
  const WindowSize placed = window_size_for(area);
  gtk_window_set_default_size(window, placed.size.width, placed.size.height);
  GdkGeometry limits{};
  limits.min_width = placed.minimum.width;
  limits.min_height = placed.minimum.height;
  gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (placed.maximised) {
    gtk_window_maximize(window);
  }
  log::info("window",
            "work area " + std::to_string(area.width) + "x" + std::to_string(area.height) +
                ": opening at " + std::to_string(placed.size.width) + "x" +
                std::to_string(placed.size.height) + (placed.maximised ? ", maximised" : ""));
}

}  // namespace tillora::platform::gtk
