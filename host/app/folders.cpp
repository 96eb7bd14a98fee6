#include "app/folders.hpp"

#include <stdexcept>
#include <string>

#include "app/identity.hpp"

namespace tillora::app {
namespace {

bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

Folders resolve_folders(const std::optional<std::filesystem::path>& data_dir,
                        const char* xdg_data_home, const char* home) {
  if (data_dir) {
    const auto base = std::filesystem::absolute(*data_dir);
    return {.data = base, .webview = base / "webview"};
  }
  std::filesystem::path base;
  if (absolute(xdg_data_home)) {
    base = xdg_data_home;
  } else if (absolute(home)) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    throw std::runtime_error(
        "cannot find the user's data folder: neither XDG_DATA_HOME nor HOME is set");
  }
  const auto data = base / std::string(kIdentifier);
  return {.data = data, .webview = data / "webview"};
}

}  // namespace tillora::app
