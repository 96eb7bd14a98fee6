// The SQL service in-process beside the floor: 10,000 product rows inserted straight through the
// SQLite C API in one transaction with one prepared statement. The same rows then go through
// SqlService::batch and as separate SqlService::execute calls, and SqlService::select reads them
// back. Every figure is the median of several runs on a file set up as the service sets it up
// (WAL, synchronous=FULL). Rewrites the "## SQL service (in-process)" section of RESULTS_FILE.
//
//   bench_sql_service RESULTS_FILE

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/figures.hpp"
#include "common/product_rows.hpp"
#include "common/results_file.hpp"
#include "sql/sql_service.hpp"

namespace {

using nlohmann::json;
using namespace tillora::bench;

constexpr int kRows = 10'000;
constexpr int kRuns = 7;
constexpr int kSlowRuns = 3;  // one commit per row: each run takes seconds
const char* const kSection = "## SQL service (in-process)";

// Accepts SQLITE_ROW and SQLITE_DONE as well, so step results can go through it; any other code
// throws with the connection's message.
void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    throw std::runtime_error(sqlite3_errmsg(db));
  }
}

double ms_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return ms_since(start);
}

// The floor: what the batch does, with nothing between the caller and SQLite.
double raw_inserts(sqlite3* db, const json& rows) {
  return ms_of([&] {
    // BEGIN IMMEDIATE takes the write lock at the start; the DELETE sits inside the timing, as the
    // batch's first statement does.
    check(sqlite3_exec(db, "BEGIN IMMEDIATE; DELETE FROM products", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, kProductsInsert, -1, &insert, nullptr), db);
    for (const auto& row : rows) {
      // 18 columns, one for each placeholder in kProductsInsert.
      for (int c = 0; c < 18; ++c) {
        const auto& value = row[static_cast<std::size_t>(c)];
        if (value.is_string()) {
          const auto& text = value.get_ref<const std::string&>();
          // SQLITE_STATIC is enough because the text lives in rows, which outlives each step.
          sqlite3_bind_text(insert, c + 1, text.data(), static_cast<int>(text.size()),
                            SQLITE_STATIC);
        } else if (value.is_number()) {
          // Numbers bind as doubles; null and any other type bind as NULL.
          sqlite3_bind_double(insert, c + 1, value.get<double>());
        } else {
          sqlite3_bind_null(insert, c + 1);
        }
      }
      check(sqlite3_step(insert), db);
      // Each row rebinds every column, so reset alone is enough between rows.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  });
}

// Every value of every row read, as the service does when it builds its answer.
double raw_read(sqlite3* db) {
  // seen adds up text lengths and non-zero numbers so every value is really fetched; a total of
  // zero means nothing was read, which throws.
  std::size_t seen = 0;
  const double ms = ms_of([&] {
    sqlite3_stmt* query = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM products", -1, &query, nullptr), db);
    while (sqlite3_step(query) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(query); ++c) {
        seen += sqlite3_column_type(query, c) == SQLITE_TEXT
                    ? static_cast<std::size_t>(sqlite3_column_bytes(query, c))
                    : static_cast<std::size_t>(sqlite3_column_double(query, c) != 0);
      }
    }
    sqlite3_finalize(query);
  });
  if (seen == 0) {
    throw std::runtime_error("the raw read saw no values");
  }
  return ms;
}

std::string machine() {
  return cpu_model("unknown CPU") + ", " + std::to_string(std::thread::hardware_concurrency()) +
         " cores, load average " + load_average() + " at the start";
}

std::string figure(double ms) {
  char buffer[32];
  // Under 100 ms the figure gets one decimal, otherwise none: 42.37 gives "42.4 ms" and 1234.6
  // gives "1235 ms".
  std::snprintf(buffer, sizeof buffer, ms < 100 ? "%.1f ms" : "%.0f ms", ms);
  return buffer;
}

std::string ratio(double ms, double floor) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f×", ms / floor);
  return buffer;
}

// Columns padded as the repository's Markdown formatter pads them, so the file stays formatted.
std::string markdown_table(const std::vector<std::vector<std::string>>& rows) {
  // Width counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped, so
  // "1.00×" is 5 wide though it takes 6 bytes.
  const auto width = [](const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
  };
  // Every column is at least 3 wide, so the rule under the header is at least "---"; the first row
  // is the header and sets the column count.
  std::vector<std::size_t> widths(rows.front().size(), 3);
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      widths[c] = std::max(widths[c], width(row[c]));
    }
  }
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string out = "|";
    for (std::size_t c = 0; c < cells.size(); ++c) {
      // Cells are left-aligned and padded with spaces up to the column width.
      out += " " + cells[c] + std::string(widths[c] - width(cells[c]), ' ') + " |";
    }
    return out + "\n";
  };
  std::string out = line(rows.front());
  std::vector<std::string> rule;
  rule.reserve(widths.size());
  for (const auto w : widths) {
    rule.emplace_back(w, '-');
  }
  out += line(rule);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    out += line(rows[r]);
  }
  return out;
}

int run(const std::filesystem::path& results) {
  // The folder name carries the process id; anything left under it from an earlier run is removed
  // first.
  const auto folder =
      std::filesystem::temp_directory_path() / ("tillora-bench-sql-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  const std::string machine_text = machine();
  const std::string db = "sqlite:bench.db";
  const auto file = folder / "bench.db";

  // Rows and the batch arguments are built once, before any timing.
  auto rows = json::array();
  auto statements = json::array({{{"query", "DELETE FROM products"}, {"values", json::array()}}});
  for (int i = 0; i < kRows; ++i) {
    rows.push_back(product_row(i));
    statements.push_back({{"query", kProductsInsert}, {"values", rows.back()}});
  }
  const json batch_args = {{"db", db}, {"statements", statements}};

  double floor = 0;
  double batch = 0;
  double each = 0;
  double select = 0;
  double compact = 0;
  double read = 0;
  {
    // The service lives in this block, so it is gone before the folder is removed.
    tillora::sql::SqlService service(folder);
    service.load({{"db", db}});
    service.execute({{"db", db}, {"query", kProductsSchema}, {"values", json::array()}});

    // One connection for every raw run, warm like the service's pooled ones.
    sqlite3* raw = nullptr;
    // A separate raw connection opens the service's file; journal_mode=WAL is kept in the file,
    // while synchronous has to be set on each connection.
    check(sqlite3_open(file.c_str(), &raw), raw);
    check(sqlite3_exec(raw, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr), raw);
    // The floor runs first, on the empty table the schema created.
    floor = median_of(kRuns, [&] { return raw_inserts(raw, rows); });
    batch = median_of(kRuns, [&] { return ms_of([&] { service.batch(batch_args); }); });
    each = median_of(kSlowRuns, [&] {
      return ms_of([&] {
        service.execute({{"db", db}, {"query", "DELETE FROM products"}, {"values", json::array()}});
        for (const auto& row : rows) {
          service.execute({{"db", db}, {"query", kProductsInsert}, {"values", row}});
        }
      });
    });
    // After the execute runs the table holds kRows rows; the select must answer all of them or the
    // bench stops.
    std::size_t answered = 0;
    select = median_of(kRuns, [&] {
      return ms_of([&] {
        answered =
            service
                .select(
                    {{"db", db}, {"query", "SELECT * FROM products"}, {"values", json::array()}})
                .size();
      });
    });
    if (answered != static_cast<std::size_t>(kRows)) {
      throw std::runtime_error("select answered " + std::to_string(answered) + " rows");
    }
    // The form the page asks for: JSON text written row by row, column names once.
    compact = median_of(kRuns, [&] {
      return ms_of([&] {
        (void)service.select({{"db", db},
                              {"query", "SELECT * FROM products"},
                              {"values", json::array()},
                              {"compact", true}});
      });
    });
    // The raw read is the divisor for both selects, not the insert floor.
    read = median_of(kRuns, [&] { return raw_read(raw); });
    sqlite3_close(raw);
  }
  std::filesystem::remove_all(folder);

  const std::vector<std::vector<std::string>> table = {
      {"Work (10,000 product rows)", "Median", "vs floor"},
      {"(c) SQLite C API, one transaction, one prepared statement (floor)", figure(floor), "1.00×"},
      {"(d) `SqlService::batch`, one call", figure(batch), ratio(batch, floor)},
      {"(e) 10,000 `SqlService::execute` calls, one commit each", figure(each), ratio(each, floor)},
      {"`SqlService::select` of every row and column", figure(select),
       ratio(select, read) + " of the raw read (" + figure(read) + ")"},
      {"`SqlService::select`, compact (the page's form)", figure(compact),
       ratio(compact, read) + " of the raw read"},
  };
  std::ostringstream section;
  section << kSection << "\n\n"
          << "Measured " << today() << " on " << machine_text << " (`bench_sql_service`, "
          << "RelWithDebInfo). Each figure is a median: " << kRuns << " runs, " << kSlowRuns
          << " for the execute calls. Every insert run first deletes the previous run's rows, as "
          << "the store's catalogue replacement does; the file is in WAL mode with "
          << "synchronous=FULL throughout.\n\n"
          << markdown_table(table);
  // A new results file gets a title, and exactly one blank line comes before an appended section.
  write_section(results, kSection, section.str(),
                {.new_file_title = "# Benchmark results\n", .one_blank_line_before = true});
  std::fputs(section.str().c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench_sql_service RESULTS_FILE\n", stderr);
    return 2;
  }
  try {
    // Any exception from the measurements ends up in the handler below and exits with status 1.
    return run(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_sql_service: %s\n", e.what());
    return 1;
  }
}
