/*
 * Maps a "sqlite:" connection string onto a database file path.
 */
#include "sql/connection_string.hpp"

#include <string>

#include "bridge/command_error.hpp"

namespace tillora::sql {

std::filesystem::path database_file(const std::filesystem::path& app_data_dir,
                                    std::string_view connection_string) {
  const auto colon = connection_string.find(':');
  // The prefix check is exact and case-sensitive, so "SQLite:x", or text with no colon at all,
  // throws.
  if (colon == std::string_view::npos || connection_string.substr(0, colon) != "sqlite") {
    throw CommandError("connection string " + std::string(connection_string) +
                       " does not begin with sqlite:");
  }
  // With an absolute right-hand path, std::filesystem's operator/ gives that path alone;
  // "sqlite:shop.db" gives app_data_dir/shop.db.
  return app_data_dir / std::filesystem::path(connection_string.substr(colon + 1));
}

}  // namespace tillora::sql
