/*
 * Builds a support archive from four texts: the run's version and system line, the last log lines,
 * a read-only health report of the SQLite file, and the run's settings, all handed to
 * write_tar_gz. database_report opens the file read-only and gets its text from report_of, which
 * runs every query through rows_of. Any SQLite failure there is thrown and turned back into one
 * "cannot read" line, so a damaged database still yields a bundle. Log lines, setting values and
 * meta keys go through log::redact. Meta values go through shown_value, which hides secret-looking
 * keys outright and keeps the till's id and name readable.
 */
#include "support/support_bundle.hpp"

#include <sqlite3.h>
#include <sys/utsname.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "log/log_file.hpp"
#include "log/redact.hpp"
#include "support/tar_gz.hpp"

namespace tillora::support {
namespace {

using Database = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// Every row of a one-column (or two-column) answer as text; the error when the query fails.
std::vector<std::vector<std::string>> rows_of(sqlite3* db, const std::string& query) {
  sqlite3_stmt* raw = nullptr;
  // A bad query or a missing table fails here; the message is thrown so that database_report can
  // put it into the bundle.
  if (sqlite3_prepare_v2(db, query.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sqlite3_errmsg(db));
  }
  // The statement is finalized on every way out, including the throw after a failed step.
  const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw,
                                                                             &sqlite3_finalize);
  std::vector<std::vector<std::string>> rows;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int column = 0; column < sqlite3_column_count(raw); ++column) {
      const auto* text = sqlite3_column_text(raw, column);
      // A NULL column becomes an empty string, so each row keeps one entry per column.
      row.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    }
    rows.push_back(std::move(row));
  }
  // Anything but SQLITE_DONE, such as a corruption or busy error midway, throws away the rows read
  // so far.
  if (step != SQLITE_DONE) {
    throw std::runtime_error(sqlite3_errmsg(db));
  }
  return rows;
}

// Makes a name usable as an identifier in the count query by doubling any inner quote: a table
// named a"b becomes "a""b".
std::string quoted_name(std::string_view name) {
  std::string quoted = "\"";
  for (const char c : name) {
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  }
  return quoted + "\"";
}

// A case-sensitive substring match, so any key containing one of the words is hidden: sync_token
// and api_key match, and so does shipping, through pin.
bool names_a_secret(std::string_view key) {
  for (const std::string_view word : {"token", "password", "secret", "pin", "key"}) {
    if (key.find(word) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// Support tells tills apart by their id and name: shown as they are, though the id looks like a
// token, on one line.
bool names_the_till(std::string_view key) { return key == "till_id" || key == "till_name"; }

// Turns CR and LF into spaces so that a stored value cannot add lines of its own to the report.
std::string one_line(std::string text) {
  std::ranges::replace_if(
      text, [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

// The secret check comes first, so a key on both lists would be hidden. till_id and till_name
// contain none of the words and reach the one_line branch without redaction.
std::string shown_value(const std::string& key, const std::string& value) {
  if (names_a_secret(key)) {
    return "[hidden]";
  }
  return names_the_till(key) ? one_line(value) : log::redact(value);
}

std::string report_of(sqlite3* db) {
  std::string report = "integrity check:\n";
  for (const auto& row : rows_of(db, "PRAGMA integrity_check")) {
    report += "  " + row.at(0) + "\n";
  }
  report += "tables:\n";
  const auto tables =
      rows_of(db, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
  bool has_meta = false;
  for (const auto& table : tables) {
    const auto& name = table.at(0);
    has_meta = has_meta || name == "meta";
    // count(*) always answers one row, so at(0).at(0) holds. The name is quoted because table
    // names come from the file itself.
    report += "  " + name + ": " +
              rows_of(db, "SELECT count(*) FROM " + quoted_name(name)).at(0).at(0) + " rows\n";
  }
  if (has_meta) {
    report += "settings (meta):\n";
    // This query needs key and value columns; a meta table shaped otherwise fails here and the
    // whole report becomes the single cannot-read line.
    for (const auto& row : rows_of(db, "SELECT key, value FROM meta ORDER BY key")) {
      const auto& key = row.at(0);
      // The secret check uses the raw key, while the key as printed is redacted, since it is text
      // from the database.
      report += "  " + log::redact(key) + " = " + shown_value(key, row.at(1)) + "\n";
    }
  }
  return report;
}

// Gives the kernel name, release and machine from uname; the host name is left out.
std::string system_line() {
  utsname names{};
  if (uname(&names) != 0) {
    return "system: unknown\n";
  }
  return std::string("system: ") + names.sysname + " " + names.release + " " + names.machine + "\n";
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    // Each log line is redacted separately and gets its newline back.
    text += log::redact(line) + "\n";
  }
  return text;
}

}  // namespace

std::string database_report(const std::filesystem::path& database) {
  // A missing file is reported instead of being opened, so a fresh till still gets a bundle
  // without a file being made.
  if (!std::filesystem::exists(database)) {
    return "no database at " + database.string() + " yet\n";
  }
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  // The handle is owned at once, because sqlite3_open_v2 can hand back a handle even when it
  // fails, and it must be closed either way.
  const Database db(raw, &sqlite3_close);
  if (opened != SQLITE_OK) {
    // The handle's message is preferred; without a handle, only the result code can be described.
    return "cannot open " + database.string() + ": " +
           (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(opened)) + "\n";
  }
  try {
    return "database: " + database.string() + "\n" + report_of(db.get());
  } catch (const std::exception& failure) {
    return "cannot read " + database.string() + ": " + failure.what() + "\n";
  }
}

void write_support_bundle(const std::filesystem::path& file, const BundleSources& sources) {
  std::string settings;
  // Setting names are written as they are; only their values are redacted.
  for (const auto& [name, value] : sources.settings) {
    settings += name + ": " + log::redact(value) + "\n";
  }
  const log::LogFile logs(sources.log_folder);
  // The entries are archived in this order. Any failure of write_tar_gz, such as an unwritable
  // file, reaches the caller.
  write_tar_gz(file, {{.name = "version.txt", .content = sources.version + "\n" + system_line()},
                      {.name = "log.txt", .content = joined(logs.last_lines(kBundleLogLines))},
                      {.name = "database.txt", .content = database_report(sources.database)},
                      {.name = "settings.txt", .content = settings}});
}

}  // namespace tillora::support
