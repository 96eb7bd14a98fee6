#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "assets/asset_table.hpp"
#include "serve/serve_server.hpp"

namespace tillora::platform {

// The kiosk's exit PIN as the window sees it: whether one is set, and whether a typed one matches.
struct ExitPinCheck {
  std::function<bool()> is_set = [] { return false; };
  std::function<bool(const std::string&)> matches = [](const std::string&) { return false; };
};

// What the main window needs from the rest of the host. The platform backend decides how.
struct MainWindowConfig {
  std::filesystem::path webview_dir;  // the web view's profile: local storage, cache, cookies
  std::string server_url;             // handed to the page as window.__TILLORA__.serverUrl
  bool automation = false;            // lets a WebDriver session drive the window
  bool kiosk = false;  // full screen, closed only through the close question (and exit PIN)
  ExitPinCheck exit_pin;
  // Under automation only: a print goes without a dialog to a PDF file in this folder.
  std::filesystem::path prints_dir;
  assets::AssetTable assets;
  serve::RouterFactory make_router;
};

// Opens the main window on the interface's start page and runs until it is closed. Throws when
// the window or its web view cannot be created. The page may print, open secondary windows and
// download files; its window.close() ends the run only under automation. Closing the window
// asks first while sales are queued, and always in a kiosk. When the web process dies, the
// interface is loaded again.
void run_main_window(const MainWindowConfig& config);

// Sends the toolkit's own warnings (GLib, GTK, WebKit) through the till's log.
void route_toolkit_logs();

}  // namespace tillora::platform
