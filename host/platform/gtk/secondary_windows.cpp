/*
 * Gives pages opened by window.open() their own windows: on_create makes a view related to the
 * opener and hooks printing and window opening onto it, on_ready puts it in a window sized as the
 * page asked, and on_close destroys that window.
 */
#include "platform/gtk/secondary_windows.hpp"

#include <gtk/gtk.h>

namespace tillora::platform::gtk {
namespace {

constexpr int kDefaultWidth = 900;
constexpr int kDefaultHeight = 700;

// Defined with only a value, the property is neither writable nor configurable, so the bridge
// script's own defineProperty of that name then throws.
constexpr const char* kBridgeGuard =
    "if (window.opener !== null) {\n"
    "  Object.defineProperty(window, '__TILLORA__', { value: undefined });\n"
    "}\n";

}  // namespace

void SecondaryWindows::keep_bridge_out(WebKitUserContentManager* content) {
  WebKitUserScript* guard =
      webkit_user_script_new(kBridgeGuard, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, guard);
  webkit_user_script_unref(guard);
}

void SecondaryWindows::attach(WebKitWebView* opener) {
  g_signal_connect(opener, "create", G_CALLBACK(on_create), this);
}

GtkWidget* SecondaryWindows::on_create(WebKitWebView* opener, WebKitNavigationAction* /*action*/,
                                       gpointer self) {
  auto* windows = static_cast<SecondaryWindows*>(self);
  auto* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener));
  windows->printing_.attach(view);
  // Attaching the new view too lets a secondary window open windows of its own.
  windows->attach(view);
  g_signal_connect(view, "ready-to-show", G_CALLBACK(on_ready),
                   gtk_widget_get_toplevel(GTK_WIDGET(opener)));
  g_signal_connect(view, "close", G_CALLBACK(on_close), nullptr);
  return GTK_WIDGET(view);
}

void SecondaryWindows::on_ready(WebKitWebView* view, gpointer opener_window) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GdkRectangle asked{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &asked);
  // A size the page did not ask for reads as 0, so window.open() with no features gives 900 by
  // 700.
  gtk_window_set_default_size(GTK_WINDOW(window), asked.width > 0 ? asked.width : kDefaultWidth,
                              asked.height > 0 ? asked.height : kDefaultHeight);
  if (GTK_IS_WINDOW(opener_window)) {
    gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(opener_window));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(window), TRUE);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
}

// The page closed its window (window.close() from itself or its opener).
void SecondaryWindows::on_close(WebKitWebView* view, gpointer /*data*/) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // Before ready-to-show has placed the view in a window, the view is its own toplevel but not a
  // toplevel widget, so only the view is destroyed.
  gtk_widget_destroy(gtk_widget_is_toplevel(top) != FALSE ? top : GTK_WIDGET(view));
}

}  // namespace tillora::platform::gtk
