#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/identity.hpp"
#include "bridge/permission_set.hpp"
#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/close_guard.hpp"
#include "platform/gtk/crash_guard.hpp"
#include "platform/gtk/downloads.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/kiosk_lock.hpp"
#include "platform/gtk/page_bridge.hpp"
#include "platform/gtk/printing.hpp"
#include "platform/gtk/secondary_windows.hpp"
#include "platform/gtk/window_placement.hpp"
#include "platform/window.hpp"

namespace tillora::platform {
namespace {

constexpr guint32 kIconColour = 0x1D3A8AFF;  // RGBA
constexpr int kIconSize = 16;

// Zoom stays at 100 %: Ctrl+wheel and the zoom shortcuts are swallowed, and any other change of
// the level is put back.
gboolean swallow_zoom_scroll(GtkWidget* /*view*/, GdkEventScroll* event, gpointer /*data*/) {
  return (event->state & GDK_CONTROL_MASK) != 0 ? TRUE : FALSE;
}

gboolean swallow_zoom_keys(GtkWidget* /*view*/, GdkEventKey* event, gpointer /*data*/) {
  if ((event->state & GDK_CONTROL_MASK) == 0) {
    return FALSE;
  }
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_minus:
    case GDK_KEY_0:
    case GDK_KEY_KP_Add:
    case GDK_KEY_KP_Subtract:
    case GDK_KEY_KP_0:
      return TRUE;
    default:
      return FALSE;
  }
}

void keep_zoom(WebKitWebView* view, GParamSpec* /*pspec*/, gpointer /*data*/) {
  if (webkit_web_view_get_zoom_level(view) != 1.0) {
    webkit_web_view_set_zoom_level(view, 1.0);
  }
}

// A WebDriver session drives the one window this process has.
WebKitWebView* automation_view(WebKitAutomationSession* /*session*/, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext* /*context*/, WebKitAutomationSession* session,
                           gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(app::kProductName).c_str());
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_view), view);
}

// A WebDriver session ends the run by closing the page. A page of the interface must not end the
// till on its own, so otherwise only the user (or a stop signal) closes the window.
void close_window(WebKitWebView* /*view*/, gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
}

gboolean on_stop_signal(gpointer window) {
  gtk_widget_destroy(GTK_WIDGET(window));
  return G_SOURCE_REMOVE;
}

GtkWidget* make_window() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), std::string(app::kProductName).c_str());
  gtk::place_window(GTK_WINDOW(window));

  const gtk::GObjectPtr<GdkPixbuf> icon(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kIconSize, kIconSize));
  gdk_pixbuf_fill(icon.get(), kIconColour);
  gtk_window_set_icon(GTK_WINDOW(window), icon.get());
  return window;
}

}  // namespace

void run_main_window(const MainWindowConfig& config) {
  // Pages are drawn in software (below), so nothing in the window uses GL; left on, GTK loads and
  // probes the display's GL driver as it opens the display, about a tenth of a second of CPU at
  // every start. A value the user set still wins.
  g_setenv("GDK_GL", "disable", FALSE);
  // For the same reason WebKit's buffer-sharing renderer is left off: deciding whether it could be
  // used opened the display's EGL driver in the host before the start page's load launched the web
  // process, which put off the page's navigation by about 70 ms in alternated starts.
  g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    throw std::runtime_error("cannot open the display");
  }
  gtk::PageBridge bridge(
      config.make_router(bridge::PermissionSet(std::string(bridge::kMainWindow), {gtk::kOrigin},
                                               bridge::granted_commands())),
      config.server_url);

  const std::string profile = config.webview_dir.string();
  const std::string cache = (config.webview_dir / "cache").string();
  const gtk::GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", profile.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  const gtk::GObjectPtr<WebKitWebContext> context(
      webkit_web_context_new_with_website_data_manager(data.get()));
  gtk::register_asset_scheme(
      context.get(), &config.assets,
      [&bridge](WebKitURISchemeRequest* request) { bridge.answer(request); });
  // Cookies outlive the run, beside the rest of the profile.
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(data.get()),
      (config.webview_dir / "cookies.sqlite").c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  gtk::Downloads downloads(gtk::Downloads::user_folder());
  downloads.attach(context.get());

  const gtk::GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(), "user-content-manager", content.get(),
      "is-controlled-by-automation", config.automation ? TRUE : FALSE, nullptr));
  if (view == nullptr) {
    throw std::runtime_error("cannot create the web view");
  }
  // The till's pages are plain documents: drawn in software they need no GL context in the web
  // process, which saves about a hundred megabytes and the start of a GL renderer.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk::refuse_framing(content.get());
  gtk::SecondaryWindows::keep_bridge_out(content.get());
  bridge.attach(content.get(), view);
  gtk::Printing printing(config.automation ? config.prints_dir : std::filesystem::path());
  printing.attach(view);
  if (config.automation) {
    printing.reroute_for_automation(context.get(), content.get());
  }
  gtk::SecondaryWindows secondary(printing);
  secondary.attach(view);
  if (config.automation) {
    webkit_web_context_set_automation_allowed(context.get(), TRUE);
    g_signal_connect(context.get(), "automation-started", G_CALLBACK(on_automation_started), view);
  }
  g_signal_connect(view, "scroll-event", G_CALLBACK(swallow_zoom_scroll), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(swallow_zoom_keys), nullptr);
  g_signal_connect(view, "notify::zoom-level", G_CALLBACK(keep_zoom), nullptr);
  gtk::CrashGuard crashes;
  crashes.attach(view);
  // Asked for before the window is made and shown: the web process, a few hundred milliseconds
  // of loading and start-up, is launched by the load and starts while the window maps.
  webkit_web_view_load_uri(view, gtk::kStartPage);

  GtkWidget* window = make_window();
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk::CloseGuard close_guard(config.kiosk, config.exit_pin);
  close_guard.attach(GTK_WINDOW(window), view);
  if (config.kiosk) {
    gtk::lock_for_kiosk(GTK_WINDOW(window), view);
  }
  if (config.automation) {
    g_signal_connect(view, "close", G_CALLBACK(close_window), window);
  }
  g_unix_signal_add(SIGTERM, on_stop_signal, window);
  g_unix_signal_add(SIGINT, on_stop_signal, window);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  gtk_main();
}

}  // namespace tillora::platform
