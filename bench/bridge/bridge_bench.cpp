// Bridge benchmark: the SQL commands through the real till, in serve mode over loopback HTTP and
// in the window through its script message handler (driven by WebKitWebDriver, timed inside the
// page), beside the same inserts through the SQLite C API in one transaction (the floor).
// Rewrites the "## Through the bridge" section of RESULTS_FILE.
//
//   bridge_bench TILLORA_POS_BINARY RESULTS_FILE      (the window part needs a display)
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/figures.hpp"
#include "common/product_rows.hpp"
#include "common/results_file.hpp"
#include "webdriver_client.hpp"
#include "webdriver_session.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace tillora::bench;

// Row count for every insert and select measure; the section text prints it too.
constexpr int kRows = 10'000;
// Serve mode times these calls one by one and reports the median, while the window times them as
// one block and reports the mean.
constexpr int kTrivialCalls = 1'000;
// Runs per median for the floor, batch and select measures.
constexpr int kRuns = 5;
constexpr int kSlowRuns = 3;  // one commit per row: each run takes seconds
const char* const kSection = "## Through the bridge";
// The store name that the load call, every command and the batch carry.
const char* const kDb = "sqlite:bench.db";

// Builds the sql.batch arguments: a DELETE first, then kRows inserts, so repeated runs replace the
// rows instead of colliding on the primary key; serve and window mode send this same batch.
json catalogue_batch() {
  json statements = json::array({{{"query", "DELETE FROM products"}, {"values", json::array()}}});
  for (int i = 0; i < kRows; ++i) {
    statements.push_back({{"query", kProductsInsert}, {"values", product_row(i)}});
  }
  return {{"db", kDb}, {"statements", statements}};
}

// The floor: the same inserts prepared once, in one transaction, on a WAL file with
// synchronous=FULL as the service opens it.
double c_api_floor(const fs::path& folder) {
  sqlite3* db = nullptr;
  // The floor uses its own file, apart from the till's data folders.
  const std::string file = (folder / "floor.db").string();
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    throw std::runtime_error("cannot open " + file);
  }
  // journal_mode=WAL is stored in the file, while synchronous applies to this connection; both are
  // set before the schema and the timed inserts.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
  sqlite3_exec(db, kProductsSchema, nullptr, nullptr, nullptr);
  // Rows are generated before timing, so only binding, stepping and committing are measured.
  std::vector<json> rows;
  rows.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    rows.push_back(product_row(i));
  }
  const double ms = median_of(kRuns, [&] {
    const auto start = std::chrono::steady_clock::now();
    // The DELETE runs inside the timed transaction, like the batch's leading DELETE.
    sqlite3_exec(db, "BEGIN; DELETE FROM products;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // Prepared once per run and reused for every row through reset.
    sqlite3_prepare_v2(db, kProductsInsert, -1, &insert, nullptr);
    for (const json& row : rows) {
      // Placeholders are 1-based, hence column + 1; strings bind as text, null as NULL, and every
      // other JSON value, integers included, as a double.
      for (int column = 0; column < static_cast<int>(row.size()); ++column) {
        const json& value = row[static_cast<std::size_t>(column)];
        if (value.is_null()) {
          sqlite3_bind_null(insert, column + 1);
        } else if (value.is_string()) {
          const auto& text = value.get_ref<const std::string&>();
          // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
          sqlite3_bind_text(insert, column + 1, text.c_str(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT);
        } else {
          sqlite3_bind_double(insert, column + 1, value.get<double>());
        }
      }
      sqlite3_step(insert);
      // Reset rewinds the statement; the next row rebinds every column, so no value carries over.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // Only the commit is checked; a failure there throws out of median_of and ends the benchmark.
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db));
    }
    return ms_since(start);
  });
  sqlite3_close(db);
  return ms;
}

// The till in serve mode, spoken to the way the interface's store tests do.
class ServeTill {
 public:
  // Starts the till with --port 0 and reads the first line it prints on stdout through a pipe to
  // learn the port and path it chose.
  ServeTill(const std::string& binary, const fs::path& data) {
    std::array<int, 2> ends{};
    if (::pipe(ends.data()) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe's write end becomes stdout and the read end is closed.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    const std::string data_dir = data.string();
    std::vector<std::string> args = {binary, "--serve", "--port", "0", "--data-dir", data_dir};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& arg : args) {
      argv.push_back(arg.data());
    }
    // posix_spawn needs a null-terminated argv; the pointers point into args, which outlives the
    // call.
    argv.push_back(nullptr);
    const int failed =
        ::posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed != 0) {
      throw std::runtime_error("cannot start " + binary);
    }
    std::FILE* out = ::fdopen(ends[0], "r");
    std::array<char, 256> line{};
    // Only the first line is read, up to 255 characters; nothing printed leaves an empty string,
    // which fails the match below.
    const std::string first =
        std::fgets(line.data(), line.size(), out) != nullptr ? line.data() : "";
    std::fclose(out);
    std::smatch address;
    if (!std::regex_search(first, address, std::regex(R"(127\.0\.0\.1:(\d+)(/\S*))"))) {
      throw std::runtime_error("the till did not start: " + first);
    }
    http_ = std::make_unique<httplib::Client>("127.0.0.1", std::stoi(address[1].str()));
    // The printed address carries the run's token; opening it sets the session cookie that every
    // request then needs, as it does for a browser.
    const auto opened = http_->Get(address[2].str());
    if (!opened || !opened->has_header("Set-Cookie")) {
      throw std::runtime_error("opening the printed address gave no session: " + first);
    }
    const std::string cookie = opened->get_header_value("Set-Cookie");
    // Only the name=value part before the first ';' is sent back, without the cookie's attributes.
    http_->set_default_headers({{"Cookie", cookie.substr(0, cookie.find(';'))}});
    const auto page = http_->Get("/");
    std::smatch session;
    if (!page || !std::regex_search(page->body, session,
                                    std::regex(R"(window\.__TILLORA_SERVE__ = (\{.*\});)"))) {
      throw std::runtime_error("no session on the start page");
    }
    // at throws when the object has no secret field.
    secret_ = json::parse(session[1].str()).at("secret");
  }
  ServeTill(const ServeTill&) = delete;
  ServeTill& operator=(const ServeTill&) = delete;
  // Stops the till with SIGTERM and waits for it, so the process is reaped before the caller goes
  // on.
  ~ServeTill() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }

  // Posts a prepared request body; throws unless the command succeeded.
  void post(const std::string& body) {
    // Bodies arrive already serialised, so the timed loops measure the HTTP round trip and the
    // till's work, not JSON building here.
    const auto reply = http_->Post("/__tillora__/invoke", {{"X-Tillora-Secret", secret_}}, body,
                                   "application/json");
    // A 200 whose body begins with {"ok":false still counts as a failure.
    if (!reply || reply->status != 200 || reply->body.starts_with(R"({"ok":false)")) {
      throw std::runtime_error("command failed: " +
                               (reply ? reply->body : std::string("no reply")));
    }
  }

  // Builds and posts {command, args}; used for the untimed setup steps.
  void call(const std::string& command, const json& args) {
    post(json({{"command", command}, {"args", args}}).dump());
  }

 private:
  pid_t pid_ = -1;
  std::unique_ptr<httplib::Client> http_;
  std::string secret_;
};

// Milliseconds per measure; the window ones start at -1, which section prints as not measured.
struct Figures {
  double floor = 0;
  double serve_trivial = 0;
  double serve_select = 0;
  double serve_batch = 0;
  double serve_executes = 0;
  double window_trivial = -1;
  double window_select = -1;
  double window_batch = -1;
};

void measure_serve(const std::string& binary, const fs::path& data, Figures& figures) {
  ServeTill till(binary, data);
  // The store is loaded and the schema created before anything is timed.
  till.call("sql.load", {{"db", kDb}});
  till.call("sql.execute", {{"db", kDb}, {"query", kProductsSchema}, {"values", json::array()}});

  const std::string trivial =
      json({{"command", "sql.select"},
            {"args", {{"db", kDb}, {"query", "SELECT 1"}, {"values", json::array()}}}})
          .dump();
  // Each trivial call is timed on its own, and the median of all of them is reported.
  std::vector<double> calls;
  for (int i = 0; i < kTrivialCalls; ++i) {
    const auto start = std::chrono::steady_clock::now();
    till.post(trivial);
    calls.push_back(ms_since(start));
  }
  figures.serve_trivial = median(calls);

  const std::string batch = json({{"command", "sql.batch"}, {"args", catalogue_batch()}}).dump();
  // The batch is measured before the select, so the select reads kRows rows.
  figures.serve_batch = median_of(kRuns, [&] {
    const auto start = std::chrono::steady_clock::now();
    till.post(batch);
    return ms_since(start);
  });

  const std::string select =
      json(
          {{"command", "sql.select"},
           {"args", {{"db", kDb}, {"query", "SELECT * FROM products"}, {"values", json::array()}}}})
          .dump();
  figures.serve_select = median_of(kRuns, [&] {
    const auto start = std::chrono::steady_clock::now();
    till.post(select);
    return ms_since(start);
  });

  std::vector<std::string> inserts;
  inserts.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    inserts.push_back(
        json({{"command", "sql.execute"},
              {"args", {{"db", kDb}, {"query", kProductsInsert}, {"values", product_row(i)}}}})
            .dump());
  }
  // The DELETE between runs falls outside the timed span; each run then posts kRows separate
  // inserts.
  figures.serve_executes = median_of(kSlowRuns, [&] {
    till.call("sql.execute",
              {{"db", kDb}, {"query", "DELETE FROM products"}, {"values", json::array()}});
    const auto start = std::chrono::steady_clock::now();
    for (const auto& insert : inserts) {
      till.post(insert);
    }
    return ms_since(start);
  });
}

// Times are taken inside the page with performance.now(), so WebDriver's own cost stays out.
void measure_window(const std::string& binary, const fs::path& data, Figures& figures) {
  using tillora::desktop_check::WebDriverClient;
  using tillora::desktop_check::WebDriverProcess;
  // WebDriver's log goes into the temporary folder, and the window till gets its own data folder
  // beside it.
  const WebDriverProcess driver(data / "webdriver.log");
  WebDriverClient page(driver.port());
  tillora::desktop_check::start_till_session(
      page,
      {binary, {"--data-dir", (data / "window").string()}, {{"timeouts", {{"script", 600'000}}}}},
      std::chrono::seconds(60));
  const json setup = {{"db", kDb}, {"schema", kProductsSchema}, {"batch", catalogue_batch()}};
  // The page loads the store, creates the schema, then returns [mean trivial call, median batch,
  // median select] in milliseconds; its median matches the C++ one, and because the batch runs
  // before the select, the select reads kRows rows.
  const json times = page.execute(
      "const setup = " + setup.dump() +
      ";\n"
      "const invoke = window.__TILLORA__.invoke;\n"
      "const db = await invoke('sql.load', { db: setup.db });\n"
      "await invoke('sql.execute', { db, query: setup.schema, values: [] });\n"
      "const time = async (work) => { const t = performance.now(); await work(); "
      "return performance.now() - t; };\n"
      "const median = (v) => { v.sort((a, b) => a - b); const m = v.length >> 1; "
      "return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2; };\n"
      "const trivial = await time(async () => { for (let i = 0; i < " +
      std::to_string(kTrivialCalls) +
      "; i++) await invoke('sql.select', { db, query: 'SELECT 1', values: [] }); }) / " +
      std::to_string(kTrivialCalls) +
      ";\n"
      "const batch = [], select = [];\n"
      "for (let i = 0; i < " +
      std::to_string(kRuns) +
      "; i++) batch.push(await time(() => invoke('sql.batch', setup.batch)));\n"
      "for (let i = 0; i < " +
      std::to_string(kRuns) +
      "; i++) select.push(await time(() => invoke('sql.select', { db, query: 'SELECT * FROM "
      "products', values: [] })));\n"
      "return [trivial, median(batch), median(select)];");
  // at and get throw if the page returned too few values or non-numbers; main logs that, and any
  // figure not yet assigned keeps -1.
  figures.window_trivial = times.at(0).get<double>();
  figures.window_batch = times.at(1).get<double>();
  figures.window_select = times.at(2).get<double>();
}

// Fixed-point text: fixed(1.234) gives "1.2" and fixed(0.0456, 3) gives "0.046".
std::string fixed(double value, int decimals = 1) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(decimals);
  out << value;
  return out.str();
}

std::string section(const Figures& f) {
  // A negative value means the window measure did not run.
  const auto window = [](double ms, int decimals = 1) {
    return ms < 0 ? std::string("not measured") : fixed(ms, decimals) + " ms";
  };
  const auto ratio = [&f](double ms) {
    // Ratios are against the floor: 60 ms against a 20 ms floor prints 3.00×, and a negative value
    // prints a dash.
    return ms < 0 ? std::string("–") : fixed(ms / f.floor, 2) + "×";
  };
  std::ostringstream out;
  out << kSection << "\n\n"
      << "Measured " << today() << " on this machine (" << std::thread::hardware_concurrency()
      << " cores) by `bridge_bench` (scripts/bench.sh): the real `tillora-pos`, " << kRows
      << " product rows, WAL with synchronous=FULL. Serve mode is timed from a loopback HTTP "
         "client; window mode inside the page (`performance.now()`), the window driven by "
         "WebKitWebDriver under Xvfb; the page's clock is too coarse for one trivial call, so (a) "
         "in "
         "the window is the mean of "
      << kTrivialCalls
      << " calls in a row. Otherwise medians; the floor (c) is the same inserts through the "
         "SQLite C API in one transaction, prepared once, measured in the same run.\n\n"
      << "| Measure | Serve mode | Window mode | vs floor (serve / window) |\n"
      << "|---|---|---|---|\n"
      << "| (a) trivial command round trip (`sql.select` of `SELECT 1`) | "
      << fixed(f.serve_trivial, 3) << " ms | " << window(f.window_trivial, 3) << " | |\n"
      << "| (b) `sql.select` of " << kRows << " product rows | " << fixed(f.serve_select)
      << " ms | " << window(f.window_select) << " | |\n"
      << "| (c) floor: " << kRows << " inserts, SQLite C API, one transaction | " << fixed(f.floor)
      << " ms | | 1× |\n"
      << "| (d) " << kRows << " inserts in one `sql.batch` | " << fixed(f.serve_batch) << " ms | "
      << window(f.window_batch) << " | " << ratio(f.serve_batch) << " / " << ratio(f.window_batch)
      << " |\n"
      << "| (e) " << kRows << " separate `sql.execute` calls | " << fixed(f.serve_executes)
      << " ms | | " << ratio(f.serve_executes) << " |\n\n"
      << "Target: (d) within 5× of (c).\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: bridge_bench TILLORA_POS_BINARY RESULTS_FILE\n";
    return 2;
  }
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's path.
  std::string pattern = (fs::temp_directory_path() / "tillora-bridge-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::cerr << "cannot create a temporary folder\n";
    return 1;
  }
  const fs::path data = pattern;
  int status = 0;
  try {
    Figures figures;
    // The floor is measured first, then serve mode in its own subfolder.
    figures.floor = c_api_floor(data);
    measure_serve(argv[1], data / "serve", figures);
    // Window mode needs a display; without DISPLAY it is skipped and its figures stay -1.
    if (std::getenv("DISPLAY") != nullptr) {
      try {
        measure_window(argv[1], data, figures);
      } catch (const std::exception& error) {
        std::cerr << "bridge_bench: window mode not measured: " << error.what() << '\n';
      }
    }
    const std::string text = section(figures);
    write_section(argv[2], kSection, text);
    std::cout << text;
  } catch (const std::exception& error) {
    std::cerr << "bridge_bench: " << error.what() << '\n';
    status = 1;
  }
  fs::remove_all(data);
  return status;
}
