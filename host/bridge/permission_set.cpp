/*
 * Decides whether a caller may run a command. The caller must be the top frame of the named
 * window, its origin must be one of the listed origins, and the command must be in the granted
 * set; every call checks all three.
 */
#include "bridge/permission_set.hpp"

#include <algorithm>
#include <utility>

namespace tillora::bridge {

PermissionSet::PermissionSet(std::string window, std::vector<std::string> origins,
                             std::set<std::string, std::less<>> commands)
    : window_(std::move(window)), origins_(std::move(origins)), commands_(std::move(commands)) {}

bool PermissionSet::allows(const Caller& caller, std::string_view command) const {
  // Origins compare as exact strings, so a differently written form of a listed origin is refused.
  // The transparent `std::less<>` lets the `string_view` command be looked up without building a
  // `std::string`.
  return caller.top_frame && caller.window == window_ &&
         std::ranges::find(origins_, caller.origin) != origins_.end() &&
         commands_.contains(command);
}

std::set<std::string, std::less<>> granted_commands() {
  return {
      "sql.load",      "sql.execute",    "sql.select",     "sql.close",       "sql.batch",
      "secrets.get",   "secrets.set",    "secrets.delete", "exit_pin.status", "exit_pin.change",
      "printer.print", "printer.status", "printer.drawer", "printer.devices", "printer.run_option",
  };
}

}  // namespace tillora::bridge
