// tillora-hq: the reference back-office server. Parses the flags, starts the server, prints the
// ready line and runs until SIGINT or SIGTERM.
#include <arpa/inet.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "server/hq_server.hpp"

namespace {

std::string env_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

// The database under the folder systemd made for the service (StateDirectory=), when it made
// one; the first folder when the unit names several.
std::string state_directory_file() {
  const std::string folders = env_or("STATE_DIRECTORY", "");
  return folders.empty() ? folders : folders.substr(0, folders.find(':')) + "/hq.db";
}

bool is_ipv6(const std::string& address) {
  in6_addr parsed{};
  return inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

// Only a numeric address: a name would be looked up at every start and could bind somewhere else.
std::string numeric_address_problem(const std::string& address) {
  in_addr parsed{};
  if (inet_pton(AF_INET, address.c_str(), &parsed) == 1 || is_ipv6(address)) {
    return "";
  }
  return "not a numeric IPv4 or IPv6 address: " + address;
}

}  // namespace

int main(int argc, char** argv) {
  hq::ServerConfig config;
  const std::string default_password = config.demo_password;
  config.demo_email = env_or("TILLORA_HQ_DEMO_EMAIL", config.demo_email);
  config.demo_password = env_or("TILLORA_HQ_DEMO_PASSWORD", config.demo_password);
  bool password_named = !env_or("TILLORA_HQ_DEMO_PASSWORD", "").empty();

  CLI::App app{"tillora-hq: the reference back-office server for the Tillora POS till"};
  std::string seed = "demo";
  std::string data_file;
  int products = 0;
  app.add_option("--listen", config.listen_address,
                 "Address to listen on: 127.0.0.1 (the default) serves this machine only, 0.0.0.0 "
                 "every IPv4 network it is on (or TILLORA_HQ_LISTEN)")
      ->envname("TILLORA_HQ_LISTEN")
      ->check(CLI::Validator(numeric_address_problem, "ADDRESS", "numeric address"));
  app.add_option("--port", config.port,
                 "Port to listen on; 0 picks a free one (or TILLORA_HQ_PORT)")
      ->envname("TILLORA_HQ_PORT")
      ->check(CLI::Range(0, 65535));
  app.add_option("--data", data_file,
                 "SQLite database file (default: hq.db in $STATE_DIRECTORY, else a temporary one)");
  app.add_option("--seed", seed, "Demo data for an empty store (or TILLORA_HQ_SEED)")
      ->envname("TILLORA_HQ_SEED")
      ->check(CLI::IsMember({"demo", "none"}));
  app.add_option("--products", products, "Replace the catalogue with N synthetic products")
      ->check(CLI::Range(1, 1000000));
  app.add_option("--allow-origin", config.allowed_origins,
                 "Another origin granted CORS besides tillora://localhost (repeatable; or "
                 "TILLORA_HQ_ALLOW_ORIGIN, origins separated by spaces)")
      ->envname("TILLORA_HQ_ALLOW_ORIGIN")
      ->delimiter(' ');
  app.add_flag("--test-controls", config.test_controls, "Turn on the /__test__/ control API");
  app.add_option("--demo-email", config.demo_email, "The demo cashier's e-mail");
  const auto* password_flag =
      app.add_option("--demo-password", config.demo_password, "The demo cashier's password");
  app.add_option("--session-days", config.session_days,
                 "Days a sign-in stays valid (or TILLORA_HQ_SESSION_DAYS)")
      ->envname("TILLORA_HQ_SESSION_DAYS")
      ->check(CLI::Range(1, 3650));
  CLI11_PARSE(app, argc, argv);

  config.seed_demo = seed == "demo";
  password_named = password_named || password_flag->count() > 0;
  // A service started without the demo store must not open with a password anyone can read in
  // the documentation: the cashier then keeps whatever the database holds.
  config.put_cashier = config.seed_demo || password_named;
  if (data_file.empty()) {
    data_file = state_directory_file();
  }
  if (!data_file.empty()) {
    config.data_file = data_file;
  }
  if (products > 0) {
    config.synthetic_products = products;
  }

  // Every thread started from here on inherits the mask, so only sigwait() below sees them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  try {
    hq::HqServer server(config);
    bool failed = false;
    server.start([&failed] {
      failed = true;
      kill(getpid(), SIGTERM);
    });
    if (config.put_cashier) {
      std::cout << "demo cashier: " << config.demo_email;
      if (config.demo_password == default_password) {
        std::cout << " / " << default_password;
      }
    } else {
      std::cout << "cashier: as stored (no password set and no demo seed)";
    }
    const std::string& address = config.listen_address;
    std::cout << "\ntillora-hq listening on http://"
              << (is_ipv6(address) ? "[" + address + "]" : address) << ':' << server.port()
              << std::endl;
    int signal_number = 0;
    sigwait(&stop_signals, &signal_number);
    server.stop();
    return failed ? EXIT_FAILURE : EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::cerr << "tillora-hq: " << error.what() << '\n';
    return EXIT_FAILURE;
  }
}
