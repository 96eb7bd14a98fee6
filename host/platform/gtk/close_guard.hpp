#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>

#include "platform/close_question.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/window.hpp"

namespace tillora::platform::gtk {

// Stands between the window's close button (or Alt+F4) and the end of the run. The host holds
// no business rules, so it asks the page how many sales are still queued
// (window.__TILLORA_PAGE__.queuedSales()), then asks the cashier what close_question says:
// nothing, whether to close with sales queued, or in a kiosk whether to close at all and for the
// exit PIN. A stop signal or an automation session's close skip it.
class CloseGuard {
 public:
  CloseGuard(bool kiosk, ExitPinCheck pin);
  CloseGuard(const CloseGuard&) = delete;
  CloseGuard& operator=(const CloseGuard&) = delete;
  ~CloseGuard();

  void attach(GtkWindow* window, WebKitWebView* view);

 private:
  static gboolean on_delete(GtkWidget* window, GdkEvent* event, gpointer self);
  static void on_count(GObject* view, GAsyncResult* result, gpointer self);
  static void on_response(GtkDialog* dialog, gint response, gpointer self);
  void ask(std::optional<int> queued);
  void close_now();

  bool kiosk_;
  ExitPinCheck pin_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GObjectPtr<GCancellable> asking_;
  GtkWidget* dialog_ = nullptr;
  GtkWidget* pin_entry_ = nullptr;
  CloseQuestion question_;
  bool closing_ = false;
};

}  // namespace tillora::platform::gtk
