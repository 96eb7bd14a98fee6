#pragma once

#include <optional>
#include <string>
#include <vector>

namespace hq {

struct ServerConfig {
  std::string listen_address = "127.0.0.1";  // a numeric IPv4 or IPv6 address
  int port = 8787;                           // 0: any free port
  std::optional<std::string> data_file;      // none: a temporary file removed at stop
  bool seed_demo = true;
  std::optional<int> synthetic_products;
  std::vector<std::string> allowed_origins;
  bool test_controls = false;
  std::string demo_email = "cashier@tillora.test";
  std::string demo_password = "tillora-demo";
  bool put_cashier = true;  // false: the stored cashier, if any, stays as it is
  int session_days = 30;    // a session ends this many days after sign-in
};

}  // namespace hq
