#include "app/services.hpp"

#include <utility>

namespace tillora::app {
namespace {

// SQL calls may wait on a busy database; enough threads that one slow writer leaves readers going.
constexpr std::size_t kWorkers = 4;

void add_sql_commands(bridge::Router& router, sql::SqlService& sql) {
  router.add("sql.load", [&sql](const nlohmann::json& args) { return sql.load(args); });
  router.add("sql.execute", [&sql](const nlohmann::json& args) { return sql.execute(args); });
  router.add("sql.select", [&sql](const nlohmann::json& args) { return sql.select(args); });
  router.add("sql.close", [&sql](const nlohmann::json& args) { return sql.close(args); });
  router.add("sql.batch", [&sql](const nlohmann::json& args) { return sql.batch(args); });
}

}  // namespace

Services::Services(const Folders& folders) : sql(folders.data) {}

std::unique_ptr<bridge::Router> make_router(bridge::PermissionSet permissions, Services& services) {
  auto router = std::make_unique<bridge::Router>(std::move(permissions), kWorkers);
  add_sql_commands(*router, services.sql);
  return router;
}

}  // namespace tillora::app
