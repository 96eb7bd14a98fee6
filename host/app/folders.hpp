#pragma once

#include <filesystem>
#include <optional>

namespace tillora::app {

// The two per-user folders: the database's and the web view profile's.
struct Folders {
  std::filesystem::path data;
  std::filesystem::path webview;
};

// `data_dir` (from --data-dir) replaces both; otherwise $XDG_DATA_HOME, else ~/.local/share, holds
// them. Throws when neither XDG_DATA_HOME nor HOME gives an absolute base.
Folders resolve_folders(const std::optional<std::filesystem::path>& data_dir,
                        const char* xdg_data_home, const char* home);

}  // namespace tillora::app
