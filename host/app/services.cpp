#include "app/services.hpp"

#include <future>
#include <iostream>
#include <utility>

#include "secrets/open_secret_store.hpp"
#include "secrets/secrets_commands.hpp"
#include "sql/large_buffers.hpp"

namespace tillora::app {
namespace {

// SQL calls may wait on a busy database; enough threads that one slow writer leaves readers going.
constexpr std::size_t kWorkers = 4;

void add_sql_commands(bridge::Router& router, sql::SqlService& sql) {
  router.add("sql.load", [&sql](const bridge::Json& args) { return sql.load(args); });
  router.add("sql.execute", [&sql](const bridge::Json& args) { return sql.execute(args); });
  router.add("sql.select", [&sql](const bridge::Json& args) { return sql.select(args); });
  router.add("sql.close", [&sql](const bridge::Json& args) { return sql.close(args); });
  router.add("sql.batch", [&sql](const bridge::Json& args) { return sql.batch(args); });
}

// Each command waits for the store on its worker thread, never on the window's.
void add_secrets_commands(bridge::Router& router, Services& services) {
  router.add("secrets.get", [&services](const nlohmann::json& args) {
    return bridge::Answer(secrets::get_secret(services.secrets(), args));
  });
  router.add("secrets.set", [&services](const nlohmann::json& args) {
    return bridge::Answer(secrets::set_secret(services.secrets(), args));
  });
  router.add("secrets.delete", [&services](const nlohmann::json& args) {
    return bridge::Answer(secrets::delete_secret(services.secrets(), args));
  });
}

}  // namespace

// The secret store's choice is written to the diagnostic log (stderr), one line.
Services::Services(const Folders& folders)
    : sql_(folders.data), secrets_(std::async(std::launch::async, [data = folders.data] {
                                     return std::shared_ptr<secrets::SecretStore>(
                                         secrets::open_secret_store(data, std::cerr));
                                   }).share()) {
  sql::return_large_buffers_when_freed();
}

std::unique_ptr<bridge::Router> make_router(bridge::PermissionSet permissions, Services& services) {
  auto router = std::make_unique<bridge::Router>(std::move(permissions), kWorkers);
  add_sql_commands(*router, services.sql());
  add_secrets_commands(*router, services);
  return router;
}

}  // namespace tillora::app
