#pragma once

#include <memory>

#include "app/folders.hpp"
#include "bridge/permission_set.hpp"
#include "bridge/router.hpp"
#include "secrets/secret_store.hpp"
#include "sql/sql_service.hpp"

namespace tillora::app {

// The host services the page reaches over the bridge; they live as long as the process.
struct Services {
  explicit Services(const Folders& folders);

  sql::SqlService sql;
  std::unique_ptr<secrets::SecretStore> secrets;
};

// The router with every service's commands registered under the given permission set.
std::unique_ptr<bridge::Router> make_router(bridge::PermissionSet permissions, Services& services);

}  // namespace tillora::app
