#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tillora::app {

struct Options {
  bool serve = false;
  int port = 0;
  std::optional<std::filesystem::path> data_dir;
  std::string server_url;
  // tcp://HOST[:PORT], device:/dev/…, dialog or none: the receipt printer for this run.
  std::string printer;
  bool automation = false;
  bool kiosk = false;
  // Set: write the support bundle to this file and end, opening no window.
  std::optional<std::filesystem::path> support_bundle;
  // Set (serve mode only, for tests): every offline reference the page draws takes this number.
  std::optional<int> test_reference_draw;
};

// What the command line asked for: a run, or an early exit (help, version, a usage error) whose
// text has been printed already.
struct ParsedCommandLine {
  std::optional<Options> options;
  int exit_code = 0;
};

ParsedCommandLine parse_command_line(int argc, char** argv);

}  // namespace tillora::app
