#pragma once

#include <future>
#include <memory>

#include "app/folders.hpp"
#include "bridge/permission_set.hpp"
#include "bridge/router.hpp"
#include "kiosk/exit_pin.hpp"
#include "printing/printer_service.hpp"
#include "secrets/secret_store.hpp"
#include "sql/sql_service.hpp"

namespace tillora::app {

// The host services the page reaches over the bridge; they live as long as the process.
class Services {
 public:
  // Starts opening the secret store on a thread of its own: reaching the Secret Service may
  // mean starting a session bus or a keyring daemon, seconds that the window need not wait for.
  // `printer`: the run's --printer choice, handed to the page as it was given.
  Services(const Folders& folders, const std::string& printer);

  sql::SqlService& sql() { return sql_; }
  kiosk::ExitPin& exit_pin() { return exit_pin_; }
  printing::PrinterService& printer() { return printer_; }
  // Waits until the store is open; rethrows what kept it from opening.
  secrets::SecretStore& secrets() { return *secrets_.get(); }

 private:
  sql::SqlService sql_;
  kiosk::ExitPin exit_pin_;
  printing::PrinterService printer_;
  std::shared_future<std::shared_ptr<secrets::SecretStore>> secrets_;
};

// The router with every service's commands registered under the given permission set.
std::unique_ptr<bridge::Router> make_router(bridge::PermissionSet permissions, Services& services);

}  // namespace tillora::app
