// batch: statements in order inside one transaction, all or nothing.
#include "sql_fixture.hpp"

namespace tillora::sql::testing {
namespace {

// Three positional parameters, bound in order from each values list.
const char* const kInsert = "INSERT INTO products(id, name, sales_price) VALUES (?, ?, ?)";

// The values default to an empty list because the service requires the argument.
json statement(const std::string& query, json values = json::array()) {
  return {{"query", query}, {"values", std::move(values)}};
}

class BatchTest : public SqlTest {
 protected:
  void SetUp() override {
    load();
    execute(
        "CREATE TABLE products(id INTEGER PRIMARY KEY, name TEXT NOT NULL, sales_price REAL "
        "DEFAULT 0)");
    // Seeds row 1, so a rollback can be seen by the row coming back.
    execute(kInsert, {1, "old tea", 10});
  }

  Answer batch(const json& statements) {
    return service_.batch({{"db", kDb}, {"statements", statements}});
  }

  std::string products() { return select("SELECT id, name, sales_price FROM products").dump(); }
};

// The DELETE removes 1 row and the three inserts add 3, so the total is 4 and the last rowid is 3.
TEST_F(BatchTest, ReplacesACatalogueAndAnswersTotals) {
  auto statements = json::array({statement("DELETE FROM products")});
  for (int id = 1; id <= 3; ++id) {
    statements.push_back(statement(kInsert, {id, "item " + std::to_string(id), id * 1.5}));
  }
  EXPECT_EQ(batch(statements).dump(), "[4,3]");
  EXPECT_EQ(
      products(),
      R"([{"id":1,"name":"item 1","sales_price":1.5},{"id":2,"name":"item 2","sales_price":3.0},)"
      R"({"id":3,"name":"item 3","sales_price":4.5}])");
}

// The text holds three statements. The CREATE changes nothing and each run inserts 2 rows, giving
// 4; ?1 and ?2 read the same elements in both inserts.
TEST_F(BatchTest, ARepeatedTextOfSeveralStatementsRunsWholeEachTime) {
  const std::string pair =
      "CREATE TABLE IF NOT EXISTS tags(product_id INTEGER, tag TEXT);"
      "INSERT INTO tags VALUES (?1, ?2); INSERT INTO tags VALUES (?1, upper(?2))";
  EXPECT_EQ(batch({statement(pair, {1, "a"}), statement(pair, {2, "b"})}).dump(), "[4,4]");
  EXPECT_EQ(select("SELECT product_id AS p, tag FROM tags ORDER BY rowid").dump(),
            R"([{"p":1,"tag":"a"},{"p":1,"tag":"A"},{"p":2,"tag":"b"},{"p":2,"tag":"B"}])");
}

// Each case fails on its last statement after earlier ones succeeded, such as the DELETE, and the
// table must still equal its first state.
TEST_F(BatchTest, AFailureRollsBackEverythingAndNamesTheStatement) {
  const auto before = products();
  struct Case {
    json statements;
    std::string text;
  };
  const Case cases[] = {
      {{statement("DELETE FROM products"), statement(kInsert, {2, "new", 1}),
        statement(kInsert, {3, nullptr, 1})},
       "statement 2: SQLite error 1299: NOT NULL constraint failed: products.name"},
      {{statement("DELETE FROM products"), statement("INSERT INTO nowhere VALUES (1)")},
       "statement 1: SQLite error 1: no such table: nowhere"},
      {{statement(kInsert, {5, "a", 1}), statement(kInsert, {5, "again", 1})},
       "statement 1: SQLite error 1555: UNIQUE constraint failed: products.id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(failure_of([&] { batch(c.statements); }), c.text);
    EXPECT_EQ(products(), before);
  }
  // No transaction is left behind on the connection that ran them.
  EXPECT_EQ(batch(json::array({statement(kInsert, {2, "later", 1})})).dump(), "[1,2]");
  // An insert outside batch commits on its own with rowid 3, so no transaction was left open.
  EXPECT_EQ(execute("INSERT INTO products(name) VALUES ('autocommit')").dump(), "[1,3]");
}

TEST_F(BatchTest, AnEmptyListChangesNothing) {
  // An empty list runs nothing and answers 0 changed rows, and the seeded row stays.
  EXPECT_EQ(batch(json::array())[0], 0);
  EXPECT_EQ(products(), R"([{"id":1,"name":"old tea","sales_price":10.0}])");
}

}  // namespace
}  // namespace tillora::sql::testing
