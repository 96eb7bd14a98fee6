#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tillora::platform::gtk {

// The counter's kiosk: the window fills the screen, the web view's context menu is gone, and the
// page cannot navigate away from the interface. Closing is the CloseGuard's.
void lock_for_kiosk(GtkWindow* window, WebKitWebView* view);

}  // namespace tillora::platform::gtk
