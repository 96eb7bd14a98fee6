/*
 * Reacts to each end of the web process by asking CrashRecovery what to do, then loads either the
 * start page with its marker or the Restart page. The signal holds a raw pointer to the guard, so
 * the guard must outlive the view.
 */
#include "platform/gtk/crash_guard.hpp"

#include <chrono>
#include <string>

#include "log/log.hpp"
#include "platform/gtk/asset_scheme.hpp"

namespace tillora::platform::gtk {
namespace {

const char* reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "ran out of memory";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "was ended by the host";
  }
  // Reached for any reason value not listed above.
  return "ended";
}

}  // namespace

void CrashGuard::attach(WebKitWebView* view) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), this);
}

void CrashGuard::on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer self) {
  auto* guard = static_cast<CrashGuard*>(self);
  const std::string restarted = restarted_start_page(kStartPage);
  if (guard->recovery_.on_crash(std::chrono::steady_clock::now()) == AfterCrash::reload) {
    log::warning("window", std::string("the web process ") + reason_text(reason) +
                               "; loading the interface again");
    webkit_web_view_load_uri(view, restarted.c_str());
  } else {
    log::error("window", std::string("the web process ") + reason_text(reason) +
                             " again within seconds; showing the Restart page");
    // The HTML gets kStartPage as its base address, so it counts as the interface origin. Its
    // Restart button goes to the start page with the marker.
    webkit_web_view_load_html(view, restart_page_html(restarted).c_str(), kStartPage);
  }
}

}  // namespace tillora::platform::gtk
