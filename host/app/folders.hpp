#pragma once

#include <filesystem>
#include <optional>

namespace tillora::app {

// The per-user folders: the database's, the web view profile's and the log's.
struct Folders {
  std::filesystem::path data;
  std::filesystem::path webview;
  std::filesystem::path logs;
};

// `data_dir` (from --data-dir) holds all three (the log in its log/ sub-folder); otherwise
// $XDG_DATA_HOME, else ~/.local/share, holds the first two and $XDG_STATE_HOME, else
// ~/.local/state, the log. Throws when neither the XDG variable nor HOME gives an absolute base.
Folders resolve_folders(const std::optional<std::filesystem::path>& data_dir,
                        const char* xdg_data_home, const char* xdg_state_home, const char* home);

}  // namespace tillora::app
