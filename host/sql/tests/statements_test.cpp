// What every connection of the service allows, and how kept prepared statements behave.
#include <gmock/gmock.h>

#include "sql_fixture.hpp"

namespace tillora::sql::testing {
namespace {

using ::testing::HasSubstr;

class StatementsTest : public SqlTest {
 protected:
  void SetUp() override {
    load();
    execute("CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT NOT NULL)");
  }
};

// The page's SQL must not open or create other files through the service's connections.
TEST_F(StatementsTest, AttachAndDetachAreRefused) {
  const auto other = (folder_.path / "other.db").string();
  const std::string attach = "ATTACH DATABASE '" + other + "' AS other";
  for (const auto& query :
       {attach, std::string("ATTACH ? AS other"), std::string("DETACH other")}) {
    SCOPED_TRACE(query);
    EXPECT_THAT(failure_of([&] { execute(query, json::array({other})); }),
                HasSubstr("not authorized"));
    EXPECT_THAT(failure_of([&] {
                  (void)service_.batch(
                      {{"db", kDb},
                       {"statements", json::array({{{"query", query}, {"values", {other}}}})}});
                }),
                HasSubstr("not authorized"));
  }
  EXPECT_FALSE(std::filesystem::exists(other));
}

// A kept statement runs again with new values, and after a failure leaves no lock behind.
TEST_F(StatementsTest, AKeptStatementRunsAgainAfterAFailure) {
  const std::string insert = "INSERT INTO t(k, v) VALUES (?, ?)";
  execute(insert, json::array({1, "one"}));
  EXPECT_THAT(failure_of([&] { execute(insert, json::array({1, "again"})); }), HasSubstr("UNIQUE"));
  EXPECT_THAT(failure_of([&] { execute(insert, json::array({2})); }), HasSubstr("NOT NULL"));
  execute(insert, json::array({2, "two"}));

  RawDb other(db_file());
  other.exec("INSERT INTO t(k, v) VALUES (3, 'written beside the service')");
  EXPECT_EQ(select("SELECT group_concat(v, '|') AS v FROM t ORDER BY k")[0]["v"],
            "one|two|written beside the service");
}

// A select stopped by an error midway must not keep its read open: a checkpoint needs none.
TEST_F(StatementsTest, ASelectThatFailsMidwayHoldsNoRead) {
  execute("INSERT INTO t(k, v) VALUES (1, 'a'), (2, 'b')");
  const std::string query =
      "SELECT k, abs(CASE WHEN k = 2 THEN -9223372036854775808 ELSE k END) FROM t";
  EXPECT_THAT(failure_of([&] { (void)select(query); }), HasSubstr("integer overflow"));
  RawDb other(db_file());
  other.exec("INSERT INTO t(k, v) VALUES (3, 'c')");
  EXPECT_EQ(other.text("PRAGMA wal_checkpoint(TRUNCATE)"), "0");
}

// The same text after the table it names was dropped and made again with other columns.
TEST_F(StatementsTest, AKeptStatementFollowsASchemaChange) {
  execute("INSERT INTO t(k, v) VALUES (1, 'a')");
  EXPECT_EQ(select("SELECT * FROM t"), Answer::parse(R"([{"k":1,"v":"a"}])"));
  execute("DROP TABLE t; CREATE TABLE t(v TEXT, extra INTEGER); INSERT INTO t VALUES ('b', 7)");
  EXPECT_EQ(select("SELECT * FROM t"), Answer::parse(R"([{"v":"b","extra":7}])"));
}

}  // namespace
}  // namespace tillora::sql::testing
