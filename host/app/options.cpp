#include "app/options.hpp"

#include <CLI/CLI.hpp>

#include "app/identity.hpp"

namespace tillora::app {

// Registers every option on a CLI11 parser that writes into one Options holding the identity
// defaults, then parses. Afterwards, empty strings and an option that never appeared become unset
// optionals. Help, version and parse errors are printed by the parser and come back as an exit
// code with no options.
ParsedCommandLine parse_command_line(int argc, char** argv) {
  CLI::App cli(std::string(kDescription), "tillora-pos");
  Options options;
  // Defaults are set before the options are registered, so capture_default_str can show them in
  // the help text.
  options.port = kDefaultServePort;
  options.server_url = kDefaultServerUrl;
  std::string data_dir;
  std::string support_bundle;
  // 0 is outside the allowed range of 1000 to 9999, so whether the option was given is read from
  // its count, not from this value.
  int test_reference_draw = 0;

  cli.set_version_flag("--version", std::string(kProductName) + " " + std::string(kVersion));
  cli.add_flag("--serve", options.serve,
               "No window: serve the interface and its commands on 127.0.0.1 for a browser");
  // The port must lie from 0 to 65535. For example, 70000 is rejected as a usage error.
  cli.add_option("--port", options.port, "Serve mode port; 0 picks a free one")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  cli.add_option("--data-dir", data_dir,
                 "Folder for the database, with the web view profile in its webview/ sub-folder");
  cli.add_option("--server", options.server_url, "Back-office server address")
      ->envname("TILLORA_SERVER")
      ->check([](const std::string& url) {
        return url.starts_with("http://") || url.starts_with("https://")
                   ? std::string()
                   : std::string("must start with http:// or https://");
      })
      ->capture_default_str();
  cli.add_option("--printer", options.printer,
                 "Receipt printer for this run: tcp://HOST[:PORT], device:/dev/usb/lp0, dialog "
                 "(the print dialog) or none")
      ->envname("TILLORA_PRINTER")
      ->check([](const std::string& uri) {
        // Only these four forms pass. For example, "device:/dev/usb/lp0" and "none" pass, but
        // "usb" fails.
        return uri.starts_with("tcp://") || uri.starts_with("device:/dev/") || uri == "dialog" ||
                       uri == "none"
                   ? std::string()
                   : std::string("must be tcp://HOST[:PORT], device:/dev/…, dialog or none");
      });
  cli.add_flag("--automation", options.automation,
               "Let a WebDriver session control the window (off unless given)");
  cli.add_flag(
         "--kiosk", options.kiosk,
         "Full screen for the counter: closing asks first, and for the exit PIN if one is set")
      ->excludes("--serve");
  cli.add_option("--support-bundle", support_bundle,
                 "Write a tar.gz for the shop's support (version, recent log lines, database "
                 "health, settings; no secrets or customers' data) to FILE and end")
      ->excludes("--serve");
  // A test of two tills needs them to draw the same reference; a till at a counter never may,
  // so only serve mode, which a test starts, takes it.
  auto* fixed_draw = cli.add_option("--test-reference-draw", test_reference_draw,
                                    "Tests only: every offline reference takes this number")
                         ->check(CLI::Range(1000, 9999))
                         ->needs("--serve");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // cli.exit prints the help, the version or the error, and gives the matching exit code.
    return {.options = std::nullopt, .exit_code = cli.exit(error)};
  }
  // An empty value is treated as absent, so --data-dir "" behaves like no option.
  if (!data_dir.empty()) {
    options.data_dir = data_dir;
  }
  if (!support_bundle.empty()) {
    options.support_bundle = support_bundle;
  }
  // count() is above 0 only when the option appeared on the command line.
  if (fixed_draw->count() > 0) {
    options.test_reference_draw = test_reference_draw;
  }
  return {.options = options, .exit_code = 0};
}

}  // namespace tillora::app
