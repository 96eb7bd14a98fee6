/*
 * Intercepts the window's delete-event and closes only once a question is settled. on_delete asks
 * the page for its queued-sale count without blocking, on_count turns the answer or its absence
 * into ask, and ask either closes at once or shows a modal dialog that on_response handles.
 * asking_ marks a count in flight and dialog_ marks an open question. closing_ lets any later
 * delete-event through, and close_now sets it before it destroys the window.
 */
#include "platform/gtk/close_guard.hpp"

#include <string>
#include <utility>

#include "log/log.hpp"

namespace tillora::platform::gtk {
namespace {

// Runs as an async function in the page: a page that is not up (the login screen before the
// frame starts, the Restart page) answers null.
constexpr const char* kQueuedSales =
    "const page = window.__TILLORA_PAGE__;\n"
    "return page ? await page.queuedSales() : null;";

}  // namespace

CloseGuard::CloseGuard(bool kiosk, ExitPinCheck pin) : kiosk_(kiosk), pin_(std::move(pin)) {}

CloseGuard::~CloseGuard() {
  // Cancelling makes on_count return on G_IO_ERROR_CANCELLED before it reads the guard.
  if (asking_) {
    g_cancellable_cancel(asking_.get());
  }
}

void CloseGuard::attach(GtkWindow* window, WebKitWebView* view) {
  window_ = window;
  view_ = view;
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
}

gboolean CloseGuard::on_delete(GtkWidget* /*window*/, GdkEvent* /*event*/, gpointer self) {
  auto* guard = static_cast<CloseGuard*>(self);
  // Once closing has begun, returning FALSE lets the default handler close the window.
  if (guard->closing_) {
    return FALSE;
  }
  // A second close while the question is open only raises the dialog again.
  if (guard->dialog_ != nullptr) {
    gtk_window_present(GTK_WINDOW(guard->dialog_));
    return TRUE;
  }
  const bool responsive = webkit_web_view_get_is_web_process_responsive(guard->view_) != FALSE;
  // A count is already in flight, and a responsive page is left to answer it.
  if (guard->asking_) {
    // A page that hangs never answers: asked again, the window stops waiting for it.
    if (!responsive) {
      g_cancellable_cancel(guard->asking_.get());
      guard->asking_.reset();
      guard->ask(std::nullopt);
    }
    return TRUE;
  }
  if (!responsive) {
    guard->ask(std::nullopt);
    return TRUE;
  }
  // The cancellable both marks the call in flight and lets the destructor or a later close drop
  // it.
  guard->asking_.reset(g_cancellable_new());
  // The -1 means the script text is null-terminated. Returning TRUE here and above keeps the
  // window open until ask decides.
  webkit_web_view_call_async_javascript_function(guard->view_, kQueuedSales, -1, nullptr, nullptr,
                                                 nullptr, guard->asking_.get(), on_count, guard);
  return TRUE;
}

void CloseGuard::on_count(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    // The guard may be gone.
    g_error_free(error);
    return;
  }
  auto* guard = static_cast<CloseGuard*>(self);
  guard->asking_.reset();
  std::optional<int> queued;
  if (error != nullptr) {
    log::warning("window",
                 std::string("the page could not count the queued sales: ") + error->message);
    g_error_free(error);
  } else if (value != nullptr && jsc_value_is_number(value) != FALSE) {
    queued = jsc_value_to_int32(value);
  }
  if (value != nullptr) {
    g_object_unref(value);
  }
  guard->ask(queued);
}

void CloseGuard::ask(std::optional<int> queued) {
  // The PIN is asked for only in a kiosk and only when one is set.
  question_ = close_question(kiosk_, queued, kiosk_ && pin_.is_set());
  log::info("window", "closing asked with " +
                          (queued ? std::to_string(*queued) : std::string("an unknown number of")) +
                          " sales queued" +
                          (question_.ask ? ": \"" + question_.title + "\"" : std::string()));
  if (!question_.ask) {
    close_now();
    return;
  }
  dialog_ = gtk_message_dialog_new(
      window_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question_.title.c_str());
  if (!question_.detail.empty()) {
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog_), "%s",
                                             question_.detail.c_str());
  }
  gtk_dialog_add_buttons(GTK_DIALOG(dialog_), "_Cancel", GTK_RESPONSE_CANCEL, "C_lose",
                         GTK_RESPONSE_ACCEPT, nullptr);
  // Cleared so that a dialog without a PIN field leaves no stale entry for on_response.
  pin_entry_ = nullptr;
  if (question_.needs_pin) {
    pin_entry_ = gtk_entry_new();
    gtk_entry_set_visibility(GTK_ENTRY(pin_entry_), FALSE);
    gtk_entry_set_input_purpose(GTK_ENTRY(pin_entry_), GTK_INPUT_PURPOSE_PIN);
    gtk_entry_set_placeholder_text(GTK_ENTRY(pin_entry_), "Exit PIN");
    gtk_entry_set_activates_default(GTK_ENTRY(pin_entry_), TRUE);
    gtk_container_add(
        GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog_))),
        pin_entry_);
  }
  // Enter closes only where a PIN was typed; otherwise it keeps the till open.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_),
                                  question_.needs_pin ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
  g_signal_connect(dialog_, "response", G_CALLBACK(on_response), this);
  gtk_widget_show_all(dialog_);
  if (pin_entry_ != nullptr) {
    gtk_widget_grab_focus(pin_entry_);
  }
}

void CloseGuard::on_response(GtkDialog* dialog, gint response, gpointer self) {
  auto* guard = static_cast<CloseGuard*>(self);
  // A wrong PIN keeps the dialog open and puts a note where the detail was. The typed text is
  // cleared whether the PIN was right or wrong.
  if (response == GTK_RESPONSE_ACCEPT && guard->pin_entry_ != nullptr) {
    const std::string typed = gtk_entry_get_text(GTK_ENTRY(guard->pin_entry_));
    gtk_entry_set_text(GTK_ENTRY(guard->pin_entry_), "");
    if (!guard->pin_.matches(typed)) {
      log::warning("window", "a wrong exit PIN was typed");
      gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                               "That PIN is not right.");
      return;
    }
  }
  // The pointers are reset so that the next close starts a fresh question.
  gtk_widget_destroy(GTK_WIDGET(dialog));
  guard->dialog_ = nullptr;
  guard->pin_entry_ = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    guard->close_now();
  } else {
    log::info("window", "closing was called off");
  }
}

void CloseGuard::close_now() {
  log::info("window", "closing the till");
  closing_ = true;
  gtk_widget_destroy(GTK_WIDGET(window_));
}

}  // namespace tillora::platform::gtk
