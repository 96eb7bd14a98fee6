#include "app/services.hpp"

#include <future>
#include <sstream>
#include <string>
#include <utility>

#include "log/log.hpp"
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

// The settings screen's: the PIN is hashed on a worker thread, never on the window's.
void add_exit_pin_commands(bridge::Router& router, kiosk::ExitPin& pin) {
  router.add("exit_pin.status", [&pin](const nlohmann::json& /*args*/) {
    return bridge::Answer(exit_pin_status(pin));
  });
  router.add("exit_pin.change", [&pin](const nlohmann::json& args) {
    auto answer = bridge::Answer(change_exit_pin(pin, args));
    log::info("settings", pin.is_set() ? "the exit PIN was set" : "the exit PIN was removed");
    return answer;
  });
}

// A job waits for its printer for seconds: on a worker thread, never on the window's.
void add_printer_commands(bridge::Router& router, printing::PrinterService& printer) {
  router.add("printer.print", [&printer](const nlohmann::json& args) {
    return bridge::Answer(printer.print(args));
  });
  router.add("printer.status", [&printer](const nlohmann::json& args) {
    return bridge::Answer(printer.status(args));
  });
  router.add("printer.drawer", [&printer](const nlohmann::json& args) {
    return bridge::Answer(printer.drawer(args));
  });
  router.add("printer.devices", [&printer](const nlohmann::json& /*args*/) {
    return bridge::Answer(printer.devices());
  });
  router.add("printer.run_option", [&printer](const nlohmann::json& /*args*/) {
    return bridge::Answer(printer.run_option());
  });
}

printing::PrinterServiceOptions printer_options(const std::string& printer) {
  printing::PrinterServiceOptions options;
  options.run_option = printer;
  return options;
}

std::shared_ptr<secrets::SecretStore> open_logged_secret_store(const std::filesystem::path& data) {
  std::ostringstream choice;
  std::shared_ptr<secrets::SecretStore> store = secrets::open_secret_store(data, choice);
  std::istringstream lines(choice.str());
  for (std::string line; std::getline(lines, line);) {
    log::info("secrets", line.starts_with("secrets: ") ? line.substr(9) : line);
  }
  return store;
}

}  // namespace

// The secret store's choice is written to the diagnostic log, one line.
Services::Services(const Folders& folders, const std::string& printer)
    : sql_(folders.data),
      exit_pin_(folders.data / "exit-pin"),
      printer_(printer_options(printer)),
      secrets_(std::async(std::launch::async, [data = folders.data] {
                 return open_logged_secret_store(data);
               }).share()) {
  sql::return_large_buffers_when_freed();
}

std::unique_ptr<bridge::Router> make_router(bridge::PermissionSet permissions, Services& services) {
  auto router = std::make_unique<bridge::Router>(std::move(permissions), kWorkers);
  add_sql_commands(*router, services.sql());
  add_secrets_commands(*router, services);
  add_exit_pin_commands(*router, services.exit_pin());
  add_printer_commands(*router, services.printer());
  return router;
}

}  // namespace tillora::app
