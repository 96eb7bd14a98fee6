// What select answers and what execute counts.
#include <gmock/gmock.h>

#include "sql_fixture.hpp"

namespace tillora::sql::testing {
namespace {

using ::testing::HasSubstr;

// The fixture only loads the database; each test creates what it reads.
class ResultsTest : public SqlTest {
 protected:
  void SetUp() override { load(); }
};

TEST_F(ResultsTest, ValuesByStorageClass) {
  struct Case {
    std::string expression;
    std::string json;
  };
  // 9e999 overflows to infinity, which JSON cannot hold, so it answers null, as text that is not
  // valid UTF-8 does; 5.0 keeps its decimal point, and a blob answers as an array of byte values.
  const Case cases[] = {
      {"NULL", "null"},
      {"5", "5"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"2.5", "2.5"},
      {"5.0", "5.0"},
      {"9e999", "null"},
      {"-9e999", "null"},
      {"'text'", R"("text")"},
      {"''", R"("")"},
      {"CAST(x'f09f9880' AS TEXT)", R"("😀")"},
      {"CAST(x'61c328' AS TEXT)", "null"},    // a lead byte without its continuation
      {"CAST(x'c0af' AS TEXT)", "null"},      // an overlong "/"
      {"CAST(x'eda080' AS TEXT)", "null"},    // a UTF-16 surrogate
      {"CAST(x'f4908080' AS TEXT)", "null"},  // past U+10FFFF
      {"CAST(x'ff' AS TEXT)", "null"},
      {"x'00ff10'", "[0,255,16]"},
      {"x''", "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(select("SELECT " + c.expression + " AS v")[0]["v"].dump(), c.json);
  }
}

TEST_F(ResultsTest, RowsFollowTheColumnsAndNullIsNullWhateverTheType) {
  // NULL answers null under every declared type, including BLOB and NUMERIC.
  execute("CREATE TABLE t(z INTEGER, a REAL, m TEXT, b BLOB, n NUMERIC)");
  execute("INSERT INTO t VALUES (NULL, NULL, NULL, NULL, NULL)");
  EXPECT_EQ(select("SELECT * FROM t").dump(),
            R"([{"z":null,"a":null,"m":null,"b":null,"n":null}])");
  // Keys take the AS name, in select order.
  EXPECT_EQ(select("SELECT m AS renamed, z FROM t").dump(), R"([{"renamed":null,"z":null}])");
}

TEST_F(ResultsTest, ARepeatedColumnNameKeepsItsFirstPlaceAndTheLastValue) {
  EXPECT_EQ(select("SELECT 1 AS a, 2 AS b, 3 AS a").dump(), R"([{"a":3,"b":2}])");
  execute("CREATE TABLE l(id INTEGER, name TEXT); CREATE TABLE r(id INTEGER, name TEXT)");
  execute("INSERT INTO l VALUES (1, 'left'); INSERT INTO r VALUES (2, 'right')");
  // The join has columns id, name, id, name, so each key keeps its first place but holds r's
  // value.
  EXPECT_EQ(select("SELECT * FROM l, r").dump(), R"([{"id":2,"name":"right"}])");
}

TEST_F(ResultsTest, CountsComeBackAsWholeNumbers) {
  execute(
      "CREATE TABLE pending_sales(id INTEGER PRIMARY KEY AUTOINCREMENT, synced INTEGER DEFAULT 0)");
  const std::string count = "SELECT COUNT(*) as cnt FROM pending_sales WHERE synced=0";
  EXPECT_EQ(select(count).dump(), R"([{"cnt":0}])");
  // The three rows have synced 0, 1, 0, so the count is 2 and must be a JSON integer, not 2.0.
  execute("INSERT INTO pending_sales(synced) VALUES (?), (?), (?)", {0, 1, 0});
  const auto rows = select(count);
  EXPECT_TRUE(rows[0]["cnt"].is_number_integer());
  EXPECT_EQ(rows.dump(), R"([{"cnt":2}])");
}

TEST_F(ResultsTest, NoRowsIsAnEmptyList) {
  execute("CREATE TABLE t(a)");
  // No rows gives an empty array, not null.
  EXPECT_EQ(select("SELECT a FROM t"), Answer::array());
}

TEST_F(ResultsTest, SeveralStatementsAnswerTheRowsOfEach) {
  // The rows of every statement form one list, each row carrying its own statement's keys; the
  // trailing semicolon adds nothing.
  EXPECT_EQ(select("SELECT 1 AS a; SELECT 2 AS b UNION ALL SELECT 3;").dump(),
            R"([{"a":1},{"b":2},{"b":3}])");
}

TEST_F(ResultsTest, ExecuteAnswersRowsChangedAndTheLastRowKey) {
  execute("CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT)");
  struct Case {
    std::string query;
    std::string answer;
  };
  // The answer is [changes, last row key]. The first case adds ids 1 and 2. The second adds 3 and
  // 10, which gives [2,10]. Updates leave the key at 10, and the update with id > 100 changes 0
  // rows. The delete changes 1 row while CREATE and SELECT add nothing. The table made gets row 1.
  // Blank text runs nothing, so the key stays 1.
  const Case cases[] = {
      {"INSERT INTO t(a) VALUES ('x'), ('y')", "[2,2]"},
      {"INSERT INTO t(a) VALUES ('z'); INSERT INTO t(id, a) VALUES (10, 'w')", "[2,10]"},
      {"UPDATE t SET a = 'u' WHERE id < 10", "[3,10]"},
      {"UPDATE t SET a = 'u' WHERE id > 100", "[0,10]"},
      // Statements that change nothing add nothing, even after one that did.
      {"DELETE FROM t WHERE id = 10; CREATE TABLE other(b); SELECT * FROM t", "[1,10]"},
      {"CREATE TABLE made(b); INSERT INTO made VALUES (1); -- comment only after this", "[1,1]"},
      {"   ", "[0,1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(execute(c.query).dump(), c.answer);
  }
}

TEST_F(ResultsTest, SqliteErrorsCarryTheExtendedCodeAndMessage) {
  struct Case {
    std::string query;
    std::string text;
  };
  // The message is "SQLite error", then the extended result code, then SQLite's own message; for a
  // UNIQUE violation that is 2067, not the primary code.
  const Case cases[] = {
      {"SELEC 1", "SQLite error 1: near \"SELEC\": syntax error"},
      {"SELECT * FROM nowhere", "SQLite error 1: no such table: nowhere"},
      {"SELECT missing FROM sqlite_schema", "SQLite error 1: no such column: missing"},
  };
  for (const auto& c : cases) {
    // execute and select must fail with the same text.
    EXPECT_EQ(failure_of([&] { execute(c.query); }), c.text);
    EXPECT_EQ(failure_of([&] { select(c.query); }), c.text);
  }
  execute("CREATE TABLE u(a UNIQUE)");
  execute("INSERT INTO u VALUES (1)");
  EXPECT_EQ(failure_of([&] { execute("INSERT INTO u VALUES (1)"); }),
            "SQLite error 2067: UNIQUE constraint failed: u.a");
}

TEST_F(ResultsTest, ANotNullFailureStoresNothingOfThatStatement) {
  execute("CREATE TABLE products(id INTEGER PRIMARY KEY, name TEXT NOT NULL)");
  // Only one value is given for two parameters, so name binds null and violates NOT NULL.
  EXPECT_EQ(failure_of([&] { execute("INSERT INTO products(id, name) VALUES (?, ?)", {1}); }),
            "SQLite error 1299: NOT NULL constraint failed: products.name");
  EXPECT_EQ(select("SELECT count(*) AS n FROM products").dump(), R"([{"n":0}])");

  // A text's earlier statements stay committed; the failing one is undone whole.
  EXPECT_THAT(failure_of([&] {
                execute(
                    "INSERT INTO products VALUES (1, 'kept');"
                    "INSERT INTO products VALUES (2, 'undone'), (3, NULL)");
              }),
              HasSubstr("NOT NULL constraint failed"));
  // Row 2 shared its INSERT with the failing row 3, so it is gone too, while row 1 stays.
  EXPECT_EQ(select("SELECT id, name FROM products").dump(), R"([{"id":1,"name":"kept"}])");
}

}  // namespace
}  // namespace tillora::sql::testing
