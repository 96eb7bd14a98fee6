/*
 * Program entry: it parses the command line, resolves the folders and starts logging, then either
 * writes a support bundle and ends, or builds the services and runs serve mode or a window. The
 * folders must be resolved before logging starts, because the log goes into one of them. Both run
 * paths share one Services object and one router factory. The window also borrows the exit PIN
 * from those services by reference. Any exception ends the program with a message on stderr and a
 * failure code.
 */
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <utility>

#include "app/folders.hpp"
#include "app/identity.hpp"
#include "app/options.hpp"
#include "app/services.hpp"
#include "assets/asset_table.hpp"
#include "kiosk/exit_pin.hpp"
#include "log/journal.hpp"
#include "log/log.hpp"
#include "platform/window.hpp"
#include "serve/run_serve.hpp"
#include "support/support_bundle.hpp"

namespace {

using namespace tillora;

std::string version_line() {
  return std::string(app::kProductName) + " " + std::string(app::kVersion);
}

void write_support_bundle(const std::filesystem::path& file, const app::Options& options,
                          const app::Folders& folders) {
  // This separate ExitPin over the same file is only asked whether a PIN is set, so the bundle
  // says "set" or "not set" and never holds the PIN.
  const kiosk::ExitPin pin(folders.data / "exit-pin");
  support::write_support_bundle(file,
                                {.version = version_line(),
                                 .database = folders.data / "tillora-pos.db",
                                 .log_folder = folders.logs,
                                 .settings = {{"server address", options.server_url},
                                              {"data folder", folders.data.string()},
                                              {"log folder", folders.logs.string()},
                                              {"exit PIN", pin.is_set() ? "set" : "not set"}}});
  std::cout << "Support bundle written to " << file.string() << '\n';
}

// Serve mode wins over kiosk; the parser rejects --kiosk together with --serve anyway.
std::string mode_of(const app::Options& options) {
  if (options.serve) {
    return "serve mode";
  }
  return options.kiosk ? "kiosk window" : "window";
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const auto parsed = app::parse_command_line(argc, argv);
    // No options means help, version or a usage error, which has already been printed; its exit
    // code is returned as it is.
    if (!parsed.options) {
      return parsed.exit_code;
    }
    const app::Options& options = *parsed.options;
    const auto folders = app::resolve_folders(options.data_dir, std::getenv("XDG_DATA_HOME"),
                                              std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    log::start({.folder = folders.logs,
                .journal_stream = std::getenv("JOURNAL_STREAM"),
                .journal_socket = log::kJournalSocket});
    platform::route_toolkit_logs();
    // The bundle is written before Services is built, so this path starts none of the services or
    // their thread.
    if (options.support_bundle) {
      write_support_bundle(*options.support_bundle, options, folders);
      return EXIT_SUCCESS;
    }
    log::info("till", version_line() + " starting as a " + mode_of(options) + ", data in " +
                          folders.data.string());
    if (options.serve) {
      // This is called before Services is built, because Services starts a thread of its own
      // through std::async.
      serve::block_stop_signals();
    }
    app::Services services(folders, options.printer);
    // Each call makes a fresh router with the given permissions over the same services. The
    // reference capture holds because services lives until main returns.
    auto make_router = [&services](bridge::PermissionSet permissions) {
      return app::make_router(std::move(permissions), services);
    };
    if (options.serve) {
      if (options.test_reference_draw) {
        log::warning("till", "offline references are fixed to " +
                                 std::to_string(*options.test_reference_draw) + " for a test");
      }
      serve::run_serve(options.port, options.server_url, assets::embedded_assets(), make_router,
                       std::cout, options.test_reference_draw);
    } else {
      // The two lambdas hold the PIN by reference, which stays valid for the whole of
      // run_main_window because services outlives it.
      kiosk::ExitPin& pin = services.exit_pin();
      platform::run_main_window(
          {.webview_dir = folders.webview,
           .server_url = options.server_url,
           .automation = options.automation,
           .kiosk = options.kiosk,
           .exit_pin = {.is_set = [&pin] { return pin.is_set(); },
                        .matches = [&pin](const std::string& typed) { return pin.matches(typed); }},
           .prints_dir = folders.data / "prints",
           .assets = assets::embedded_assets(),
           .make_router = make_router});
    }
    // Reached once serve mode or the window returns normally.
    log::info("till", "ended");
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::cerr << "error while running Tillora POS: " << error.what() << '\n';
    return EXIT_FAILURE;
  }
}
