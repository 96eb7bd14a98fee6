#include "app/services.hpp"

#include <iostream>
#include <utility>

#include "secrets/open_secret_store.hpp"
#include "secrets/secrets_commands.hpp"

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

void add_secrets_commands(bridge::Router& router, secrets::SecretStore& store) {
  router.add("secrets.get", [&store](const nlohmann::json& args) {
    return bridge::Answer(secrets::get_secret(store, args));
  });
  router.add("secrets.set", [&store](const nlohmann::json& args) {
    return bridge::Answer(secrets::set_secret(store, args));
  });
  router.add("secrets.delete", [&store](const nlohmann::json& args) {
    return bridge::Answer(secrets::delete_secret(store, args));
  });
}

}  // namespace

// The secret store's choice is written to the diagnostic log (stderr), one line.
Services::Services(const Folders& folders)
    : sql(folders.data), secrets(secrets::open_secret_store(folders.data, std::cerr)) {}

std::unique_ptr<bridge::Router> make_router(bridge::PermissionSet permissions, Services& services) {
  auto router = std::make_unique<bridge::Router>(std::move(permissions), kWorkers);
  add_sql_commands(*router, services.sql);
  add_secrets_commands(*router, *services.secrets);
  return router;
}

}  // namespace tillora::app
