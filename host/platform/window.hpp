#pragma once

#include <filesystem>
#include <string>

#include "assets/asset_table.hpp"
#include "serve/serve_server.hpp"

namespace tillora::platform {

// What the main window needs from the rest of the host. The platform backend decides how.
struct MainWindowConfig {
  std::filesystem::path webview_dir;  // the web view's profile: local storage, cache, cookies
  std::string server_url;             // handed to the page as window.__TILLORA__.serverUrl
  bool automation = false;            // lets a WebDriver session drive the window
  // Under automation only: a print goes without a dialog to a PDF file in this folder.
  std::filesystem::path prints_dir;
  assets::AssetTable assets;
  serve::RouterFactory make_router;
};

// Opens the main window on the interface's start page and runs until it is closed. Throws when
// the window or its web view cannot be created. The page may print, open secondary windows and
// download files; its window.close() ends the run only under automation.
void run_main_window(const MainWindowConfig& config);

}  // namespace tillora::platform
