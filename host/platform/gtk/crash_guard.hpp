#pragma once

#include <webkit2/webkit2.h>

#include "platform/crash_recovery.hpp"

namespace tillora::platform::gtk {

// Brings the interface back when the web process dies: it reloads the start page, which comes
// back signed in on the dashboard with a notice; a second crash within CrashRecovery::kSoon
// shows a plain page with "Restart" instead of loading into the same fault again.
class CrashGuard {
 public:
  void attach(WebKitWebView* view);

 private:
  static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                            gpointer self);

  CrashRecovery recovery_;
};

}  // namespace tillora::platform::gtk
