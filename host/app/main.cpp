#include <cstdlib>
#include <exception>
#include <iostream>
#include <utility>

#include "app/folders.hpp"
#include "app/options.hpp"
#include "app/services.hpp"
#include "assets/asset_table.hpp"
#include "platform/window.hpp"
#include "serve/run_serve.hpp"

int main(int argc, char** argv) {
  using namespace tillora;
  try {
    const auto parsed = app::parse_command_line(argc, argv);
    if (!parsed.options) {
      return parsed.exit_code;
    }
    const app::Options& options = *parsed.options;
    const auto folders =
        app::resolve_folders(options.data_dir, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (options.serve) {
      serve::block_stop_signals();
    }
    app::Services services(folders);
    auto make_router = [&services](bridge::PermissionSet permissions) {
      return app::make_router(std::move(permissions), services);
    };
    if (options.serve) {
      serve::run_serve(options.port, options.server_url, assets::embedded_assets(), make_router,
                       std::cout);
    } else {
      platform::run_main_window({.webview_dir = folders.webview,
                                 .server_url = options.server_url,
                                 .automation = options.automation,
                                 .prints_dir = folders.data / "prints",
                                 .assets = assets::embedded_assets(),
                                 .make_router = make_router});
    }
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::cerr << "error while running Tillora POS: " << error.what() << '\n';
    return EXIT_FAILURE;
  }
}
