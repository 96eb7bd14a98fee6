// The local store's catalogue work done straight through the SQLite C API, as the yardstick for
// the same work through the whole interface stack: replace the product table in one transaction,
// then search it with the store's LIKE query (an empty search text: the whole catalogue, as an
// emptied search field asks for it). Same schema, index and pragmas, same generated catalogue as
// catalogue.ts.
//
//   bench_store_raw DB_FILE COUNT REPEATS SEARCH...
//
// Prints one JSON object: {"replace_ms":[...],"search_ms":{"<text>":[...],...}}.

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/figures.hpp"
#include "common/product_rows.hpp"

namespace {

using namespace tillora::bench;

// Item i takes word i % 20, so names cycle through these words every 20 items.
constexpr std::array<std::string_view, 20> kWords = {
    "Tea",    "Coffee", "Rice", "Sugar", "Salt", "Soap", "Shampoo", "Biscuit", "Milk",    "Butter",
    "Paneer", "Atta",   "Dal",  "Oil",   "Ghee", "Jam",  "Bread",   "Juice",   "Noodles", "Chips"};
constexpr std::array<std::string_view, 7> kBrands = {"Amul",   "Tata",     "Parle",    "Dabur",
                                                     "Nestle", "Haldiram", "Britannia"};
// Item i takes rate i % 4, so a quarter of the catalogue has each rate.
constexpr std::array<double, 4> kTaxRates = {0, 5, 12, 18};

// Holds key-value pairs, and replace writes products_synced_at into it.
constexpr std::string_view kMetaSchema =
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT);";

// The store's own order: by name, the id settling equal names.
constexpr std::string_view kSearch =
    "SELECT * FROM products WHERE 1=1 AND (name LIKE ? OR barcode LIKE ? OR sku LIKE ?) ORDER BY "
    "name ASC, id ASC";
// An emptied search field asks for the whole catalogue: the store adds no condition.
constexpr std::string_view kWholeCatalogue =
    "SELECT * FROM products WHERE 1=1 ORDER BY name ASC, id ASC";

// What the till's SQL service and schema set beside the table.
constexpr std::string_view kCacheSize = "PRAGMA cache_size=-32000";
// Run after kProductsSchema, because it names a column of that table.
constexpr std::string_view kBarcodeIndex =
    "CREATE INDEX IF NOT EXISTS products_barcode ON products (barcode)";

// One generated row. Its fields are bound by position in replace: id 1, name 2, barcode 3, sku 4,
// category 5 and 6, brand 7, prices 8 and 9, tax 11, stock 14.
struct Product {
  std::int64_t id;
  std::string name;
  std::string barcode;
  std::string sku;
  std::int64_t category_id;
  std::string category_name;
  std::string brand_name;
  double sales_price;
  double mrp;
  double tax_rate;
  double current_stock;
};

// Deterministic, so the same count always gives the same rows. For i = 0: id 1, name "Tea Amul 1",
// barcode "8901000000", sku "SKU-1", category 1, price 10, mrp 15, tax 0, stock 0.
std::vector<Product> catalogue(std::size_t count) {
  std::vector<Product> products;
  products.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto brand = std::string(kBrands.at((i * 7) % kBrands.size()));
    // Categories run from 1 to 12 and repeat every 12 items.
    const auto category = static_cast<std::int64_t>(i % 12) + 1;
    // Prices step by 0.5 from 10 up to 259.5 (i % 500 = 499) and then wrap.
    const double price = 10 + static_cast<double>(i % 500) * 0.5;
    products.push_back(Product{
        .id = static_cast<std::int64_t>(i) + 1,
        .name =
            std::string(kWords.at(i % kWords.size())) + " " + brand + " " + std::to_string(i + 1),
        .barcode = "890" + std::to_string(1000000 + i),
        .sku = "SKU-" + std::to_string(i + 1),
        .category_id = category,
        .category_name = "Category " + std::to_string(category),
        .brand_name = brand,
        .sales_price = price,
        .mrp = price + 5,
        .tax_rate = kTaxRates.at(i % kTaxRates.size()),
        .current_stock = static_cast<double>(i % 90),
    });
  }
  return products;
}

// SQLITE_ROW and SQLITE_DONE pass as well, so step results go through the same check. Any other
// code throws with the connection's latest error text.
void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    throw std::runtime_error(sqlite3_errmsg(db));
  }
}

void exec(sqlite3* db, std::string_view sql) {
  // sqlite3_exec needs a NUL-terminated string, so the view is copied into a std::string first.
  check(sqlite3_exec(db, std::string(sql).c_str(), nullptr, nullptr, nullptr), db);
}

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) : db_(db) {
    // Passing the explicit length means the view need not be NUL-terminated. Only the first
    // statement in the text is prepared.
    check(sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr), db);
  }
  // Copying is deleted because the destructor finalizes the statement, and a copy would finalize
  // it twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }

  void text(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not outlive the
    // step.
    check(sqlite3_bind_text(stmt_, index, value.c_str(), static_cast<int>(value.size()),
                            SQLITE_TRANSIENT),
          db_);
  }
  void integer(int index, std::int64_t value) {
    check(sqlite3_bind_int64(stmt_, index, value), db_);
  }
  void real(int index, double value) { check(sqlite3_bind_double(stmt_, index, value), db_); }
  void null(int index) { check(sqlite3_bind_null(stmt_, index), db_); }
  // True while rows remain and false at SQLITE_DONE; any error throws.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    check(rc, db_);
    return rc == SQLITE_ROW;
  }
  // Resets the statement so the one prepared insert runs again for the next product. Every
  // parameter is rebound each row anyway.
  void reset() { check(sqlite3_reset(stmt_), db_); }
  sqlite3_stmt* get() { return stmt_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The time taken covers the begin, the delete, every insert, the stamp and the commit. With
// synchronous=FULL, the commit waits for the data to be written.
double replace(sqlite3* db, const std::vector<Product>& products) {
  const auto start = std::chrono::steady_clock::now();
  // IMMEDIATE takes the write lock at once. The whole replacement is then one commit instead of
  // one commit for each insert.
  exec(db, "BEGIN IMMEDIATE");
  exec(db, "DELETE FROM products");
  Statement insert(db, kProductsInsert);
  // One fixed timestamp serves every row and the stamp, so each repeat writes identical data.
  const std::string now = "2026-01-01T00:00:00.000Z";
  const std::string exclusive = "exclusive";
  const std::string pcs = "pcs";
  for (const auto& p : products) {
    insert.integer(1, p.id);
    insert.text(2, p.name);
    insert.text(3, p.barcode);
    insert.text(4, p.sku);
    insert.integer(5, p.category_id);
    insert.text(6, p.category_name);
    insert.text(7, p.brand_name);
    insert.real(8, p.sales_price);
    insert.real(9, p.mrp);
    // Parameters 10, 12, 13, 15, 16, 17 and 18 have no Product field; each row gets the same value
    // or NULL for them.
    insert.real(10, 0);
    insert.real(11, p.tax_rate);
    insert.text(12, exclusive);
    insert.null(13);
    insert.real(14, p.current_stock);
    insert.text(15, pcs);
    insert.null(16);
    insert.null(17);
    insert.text(18, now);
    insert.step();
    insert.reset();
  }
  // Written inside the same transaction, so the stamp commits together with the rows.
  Statement stamp(db, "INSERT OR REPLACE INTO meta (key, value) VALUES ('products_synced_at', ?)");
  stamp.text(1, now);
  stamp.step();
  exec(db, "COMMIT");
  return ms_since(start);
}

// Reads every value of every row, as the service does when it builds its answer.
double search(sqlite3* db, const std::string& text, std::size_t& rows_seen) {
  const auto start = std::chrono::steady_clock::now();
  // With empty text, the statement without parameters is chosen and the binding loop below does
  // not run.
  Statement query(db, text.empty() ? kWholeCatalogue : kSearch);
  // For example, "Tea" becomes "%Tea%", and that pattern is bound to name, barcode and sku alike.
  const std::string pattern = "%" + text + "%";
  for (int i = 1; !text.empty() && i <= 3; ++i) {
    query.text(i, pattern);
  }
  // A running tally forces every value to be fetched. A text column adds its byte length; any
  // other column adds 1 when its value read as a double is nonzero, and NULL reads as 0.
  std::size_t bytes = 0;
  // Reset on each call, so the caller sees the row count of the last repeat.
  rows_seen = 0;
  while (query.step()) {
    ++rows_seen;
    const int columns = sqlite3_column_count(query.get());
    for (int c = 0; c < columns; ++c) {
      if (sqlite3_column_type(query.get(), c) == SQLITE_TEXT) {
        bytes += static_cast<std::size_t>(sqlite3_column_bytes(query.get(), c));
      } else {
        bytes += static_cast<std::size_t>(sqlite3_column_double(query.get(), c) != 0);
      }
    }
  }
  // The time is taken before the sanity check, so the check itself is not timed.
  const double ms = ms_since(start);
  // Rows with no bytes at all mean the values were not really read. An empty result does not
  // throw.
  if (rows_seen > 0 && bytes == 0) {
    throw std::runtime_error("search read no values");
  }
  return ms;
}

// std::to_string prints six decimals, so {1.5, 2} gives "[1.500000,2.000000]", and an empty list
// gives "[]".
std::string json_list(const std::vector<double>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += (i ? "," : "") + std::to_string(values[i]);
  }
  return out + "]";
}

int run(const std::vector<std::string>& args) {
  // The arguments come without the program name: the file, the count, the repeats, and at least
  // one search text.
  if (args.size() < 4) {
    std::fputs("usage: bench_store_raw DB_FILE COUNT REPEATS SEARCH...\n", stderr);
    return 2;
  }
  const std::filesystem::path file = args[0];
  // A non-numeric count or repeats makes std::stoul throw; main turns that into exit code 1.
  const auto count = static_cast<std::size_t>(std::stoul(args[1]));
  const auto repeats = std::stoul(args[2]);
  // Each run starts from a new database file; a missing file is not an error.
  std::filesystem::remove(file);

  sqlite3* db = nullptr;
  check(sqlite3_open(file.c_str(), &db), db);
  exec(db, "PRAGMA journal_mode=WAL");
  exec(db, "PRAGMA synchronous=FULL");
  exec(db, kCacheSize);
  exec(db, kProductsSchema);
  exec(db, kBarcodeIndex);
  exec(db, kMetaSchema);

  // The catalogue is built once, outside every timing.
  const auto products = catalogue(count);
  std::vector<double> replaced;
  // Each repeat replaces the whole table, so the searches later see exactly count rows.
  for (unsigned long i = 0; i < repeats; ++i) {
    replaced.push_back(replace(db, products));
  }
  std::string searches;
  // Every argument from index 3 on is one search text, and each is timed repeats times against the
  // same data.
  for (std::size_t s = 3; s < args.size(); ++s) {
    std::vector<double> times;
    std::size_t rows = 0;
    for (unsigned long i = 0; i < repeats; ++i) {
      times.push_back(search(db, args[s], rows));
    }
    // Entries are keyed by search text and joined by commas.
    searches += (searches.empty() ? "" : ",") + ("\"" + args[s] + "\":") + json_list(times);
  }
  sqlite3_close(db);
  std::printf("{\"replace_ms\":%s,\"search_ms\":{%s}}\n", json_list(replaced).c_str(),
              searches.c_str());
  return 0;
}

}  // namespace

// Exit codes: 0 on success, 2 for a usage error, and 1 for any exception, whose message goes to
// stderr.
int main(int argc, char** argv) {
  try {
    return run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_store_raw: %s\n", e.what());
    return 1;
  }
}
