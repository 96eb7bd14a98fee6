/*
 * Works out the three per-user folders from an explicit data folder, or else from the XDG base
 * variables with HOME as the fallback. The data folder and the log folder are resolved separately,
 * and each ends in the program identifier.
 */
#include "app/folders.hpp"

#include <stdexcept>
#include <string>

#include "app/identity.hpp"

namespace tillora::app {
namespace {

// A null or relative value counts as unset, so an empty or relative XDG variable falls through to
// HOME.
bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// $XDG_… when it is absolute, else the given folder under HOME.
std::filesystem::path base_of(const char* xdg, const char* home, const char* under_home,
                              const char* variable) {
  if (absolute(xdg)) {
    return xdg;
  }
  if (absolute(home)) {
    return std::filesystem::path(home) / under_home;
  }
  throw std::runtime_error(std::string("cannot find the user's folders: neither ") + variable +
                           " nor HOME is set");
}

}  // namespace

Folders resolve_folders(const std::optional<std::filesystem::path>& data_dir,
                        const char* xdg_data_home, const char* xdg_state_home, const char* home) {
  if (data_dir) {
    // A relative --data-dir is made absolute against the current directory, so later changes of
    // directory do not move the folders.
    const auto base = std::filesystem::absolute(*data_dir);
    return {.data = base, .webview = base / "webview", .logs = base / "log"};
  }
  const auto data =
      base_of(xdg_data_home, home, ".local/share", "XDG_DATA_HOME") / std::string(kIdentifier);
  const auto logs =
      base_of(xdg_state_home, home, ".local/state", "XDG_STATE_HOME") / std::string(kIdentifier);
  return {.data = data, .webview = data / "webview", .logs = logs};
}

}  // namespace tillora::app
