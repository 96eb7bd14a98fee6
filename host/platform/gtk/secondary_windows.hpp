#pragma once

#include <webkit2/webkit2.h>

#include "platform/gtk/printing.hpp"

namespace tillora::platform::gtk {

// Windows a page opens with window.open(), e.g. an invoice it composes and prints: each gets a
// web view related to its opener (so the opener can write into it at once) in a window of its
// own, shown when WebKit says it is ready and closed when its page closes it. They have no
// command bridge; they print as the main window does and may open windows themselves.
class SecondaryWindows {
 public:
  explicit SecondaryWindows(Printing& printing) : printing_(printing) {}

  // Lets the page of `opener` open secondary windows.
  void attach(WebKitWebView* opener);

  // WebKit gives a related web view its opener's user content, bridge script included. This
  // script, added before the bridge's, takes the bridge's name in any window that has an opener,
  // so the bridge script fails there and its secret never reaches such a window.
  static void keep_bridge_out(WebKitUserContentManager* content);

 private:
  static GtkWidget* on_create(WebKitWebView* opener, WebKitNavigationAction* action, gpointer self);
  static void on_ready(WebKitWebView* view, gpointer opener_window);
  static void on_close(WebKitWebView* view, gpointer data);

  Printing& printing_;
};

}  // namespace tillora::platform::gtk
