/*
 * Locks the window for kiosk use: fullscreen, no context menu, and navigation kept inside the
 * interface origin. Both handlers are connected with no data and keep no state.
 */
#include "platform/gtk/kiosk_lock.hpp"

#include <string>

#include "log/log.hpp"
#include "platform/gtk/asset_scheme.hpp"
#include "platform/interface_address.hpp"

namespace tillora::platform::gtk {
namespace {

gboolean no_context_menu(WebKitWebView* /*view*/, WebKitContextMenu* /*menu*/, GdkEvent* /*event*/,
                         WebKitHitTestResult* /*hit*/, gpointer /*data*/) {
  // Returning TRUE tells WebKit the menu is handled, so no menu shows.
  return TRUE;
}

gboolean keep_to_interface(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                           WebKitPolicyDecisionType type, gpointer /*data*/) {
  // Only navigation decisions are judged here. New-window and response decisions fall through to
  // the default.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri != nullptr && stays_in_interface(uri, kOrigin)) {
    return FALSE;
  }
  log::warning("window", std::string("kiosk: refused to leave the interface for ") +
                             (uri != nullptr ? uri : "(no address)"));
  // A missing address or one outside the origin is ignored, so the page stays where it is.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace

void lock_for_kiosk(GtkWindow* window, WebKitWebView* view) {
  gtk_window_fullscreen(window);
  g_signal_connect(view, "context-menu", G_CALLBACK(no_context_menu), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(keep_to_interface), nullptr);
}

}  // namespace tillora::platform::gtk
