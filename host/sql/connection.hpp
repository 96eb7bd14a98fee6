#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tillora::sql {

class QueryText;

// One open SQLite connection, set up the same way for every database: durable commits, a busy
// timeout so two writers wait for each other a while before one fails, ATTACH and DETACH refused
// (the page's SQL must not reach other files), and its prepared statements kept by query text.
class Connection {
 public:
  // Opens an existing file and reads its header, so a file that is no database fails here.
  explicit Connection(const std::filesystem::path& file);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Makes a new database file in write-ahead-log mode, which the file keeps from then on.
  static void create_wal_file(const std::filesystem::path& file);

  [[nodiscard]] sqlite3* handle() const { return db_; }

  // Runs SQL that answers no rows the page needs; throws on failure.
  void exec(const char* sql);

  // The statements of `query`, prepared on first use and kept for later calls with the same text.
  QueryText& prepared(std::string_view query);
  // Between calls: forgets the kept statements once there are more than a page's worth, so a
  // stream of one-off texts cannot grow the cache without end.
  void trim_prepared();

  // A connection left in a state that later calls must not inherit is dropped from its pool.
  void mark_broken() { broken_ = true; }
  [[nodiscard]] bool broken() const { return broken_; }

 private:
  Connection(const std::filesystem::path& file, int flags);

  sqlite3* db_ = nullptr;
  bool broken_ = false;
  // Looks texts up without making a string of each (a batch's query is a view into its text).
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  // Keys own the texts that their QueryText views.
  std::unordered_map<std::string, std::unique_ptr<QueryText>, TextHash, std::equal_to<>> prepared_;
};

}  // namespace tillora::sql
