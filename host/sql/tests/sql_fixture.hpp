#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "sql/sql_service.hpp"

namespace tillora::sql::testing {

using nlohmann::json;

// The error text of a call that must fail; a call that succeeds fails the test.
std::string failure_of(const std::function<void()>& call);

// A connection of the test's own, beside the service, to look at or lock the file directly.
class RawDb {
 public:
  explicit RawDb(const std::filesystem::path& file);
  ~RawDb();
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void exec(const std::string& sql);
  // The first column of the first row as text ("NULL" for none).
  std::string text(const std::string& sql);

 private:
  sqlite3* db_ = nullptr;
};

// A fresh temporary folder, removed with everything in it.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::filesystem::path path;
};

// A fresh folder per test; the service keeps its databases under folder/data, not yet created.
class SqlTest : public ::testing::Test {
 protected:
  static constexpr const char* kDb = "sqlite:tillora-pos.db";

  SqlTest();

  [[nodiscard]] std::filesystem::path data_dir() const { return folder_.path / "data"; }
  [[nodiscard]] std::filesystem::path db_file() const { return data_dir() / "tillora-pos.db"; }

  void load(const std::string& db = kDb);
  Answer execute(const std::string& query, const json& values = json::array(),
                 const std::string& db = kDb);
  Answer select(const std::string& query, const json& values = json::array(),
                const std::string& db = kDb);

  TempFolder folder_;  // outlives the service, which closes its files first
  SqlService service_;
};

}  // namespace tillora::sql::testing
