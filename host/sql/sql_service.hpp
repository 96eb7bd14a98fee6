#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "bridge/json_input.hpp"

namespace tillora::sql {

// Answers keep object keys in insertion order, so a row's keys follow its result columns.
// Serialise them as they are: turning one into a plain nlohmann::json sorts the keys.
using Answer = nlohmann::ordered_json;

// The SQL commands of the bridge over SQLite files under the application data folder. Every
// operation takes the command's named arguments, may be called from any thread at the same time,
// and throws tillora::CommandError with the text the page sees.
class SqlService {
 public:
  // The folder is created on the first load, not here.
  explicit SqlService(const std::filesystem::path& app_data_dir);
  ~SqlService();
  SqlService(const SqlService&) = delete;
  SqlService& operator=(const SqlService&) = delete;

  Answer load(const bridge::Json& args);     // {db} -> db
  Answer execute(const bridge::Json& args);  // {db, query, values} -> [rows affected, last id]
  // {db, query, values} -> [row objects]. With `compact: true` the rows come as JSON text with
  // the column names once per statement: [{"columns": [...], "rows": [[...], ...]}, ...].
  Answer select(const bridge::Json& args);
  Answer close(const bridge::Json& args);  // {db?} -> true; no db closes every database
  // {db, statements: [{query, values}]} -> [rows affected, last id]. One transaction on one
  // connection; a failure rolls everything back and names the statement's index, from 0.
  Answer batch(const bridge::Json& args);

 private:
  class Registry;
  std::filesystem::path app_data_dir_;
  std::unique_ptr<Registry> registry_;
};

}  // namespace tillora::sql
