#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <thread>

#include "auth/login_throttle.hpp"
#include "faults/fault_switches.hpp"
#include "http/cors.hpp"
#include "routes/services.hpp"
#include "server/config.hpp"
#include "server/data_file.hpp"
#include "store/accounts.hpp"
#include "store/database.hpp"
#include "store/order_book.hpp"
#include "store/shift_book.hpp"
#include "store/shop.hpp"

namespace hq {

// The whole back-office server: its data, its routes, and the listening thread.
class HqServer {
 public:
  // Opens (and on first use fills) the database; nothing listens yet.
  explicit HqServer(ServerConfig config);
  ~HqServer();
  HqServer(const HqServer&) = delete;
  HqServer& operator=(const HqServer&) = delete;

  // Listens on 127.0.0.1 and returns once connections are accepted; throws when the port is
  // taken. `on_unexpected_end` runs if listening ends without stop().
  void start(std::function<void()> on_unexpected_end = {});
  void stop();
  [[nodiscard]] int port() const { return services_.port; }

 private:
  void add_routes();

  ServerConfig config_;
  DataFile data_file_;
  Database db_;
  Accounts accounts_;
  Shop shop_;
  OrderBook orders_;
  ShiftBook shifts_;
  LoginThrottle throttle_;
  FaultSwitches faults_;
  CorsPolicy cors_;
  Services services_;
  httplib::Server http_;
  std::thread listener_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> ended_{false};
};

}  // namespace hq
