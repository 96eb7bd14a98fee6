// How JSON values bind to parameters and then meet SQLite's column affinity.
#include "bridge/json_input.hpp"
#include "sql_fixture.hpp"

namespace tillora::sql::testing {
namespace {

// The same four-column table is used, one column per affinity plus one with none.
class BindingTest : public SqlTest {
 protected:
  void SetUp() override {
    load();
    execute("CREATE TABLE t(i INTEGER, r REAL, s TEXT, u)");
  }
};

// What each kind of column stores for one bound value, as "typeof:quote" per column.
TEST_F(BindingTest, StoredValuesByColumnAffinity) {
  struct Case {
    json value;
    std::string integer, real, text, untyped;
  };
  // Since numbers bind as REAL, 5 turns back into integer 5 in i, is stored as '5.0' in s and
  // stays real in u. The string "7" becomes integer 7 or real 7.0 where an affinity converts it,
  // but stays text in u. Booleans bind as the words true and false, and arrays and objects bind as
  // compact JSON text.
  const Case cases[] = {
      {5, "integer:5", "real:5.0", "text:'5.0'", "real:5.0"},
      {2.5, "real:2.5", "real:2.5", "text:'2.5'", "real:2.5"},
      // 2^53 + 1 has no exact double: numbers always go through REAL.
      {9007199254740993, "integer:9007199254740992", "real:9.00719925474099199994e+15",
       "text:'9.00719925474099e+15'", "real:9.00719925474099199994e+15"},
      {"7", "integer:7", "real:7.0", "text:'7'", "text:'7'"},
      {"héllo", "text:'héllo'", "text:'héllo'", "text:'héllo'", "text:'héllo'"},
      {true, "text:'true'", "text:'true'", "text:'true'", "text:'true'"},
      {false, "text:'false'", "text:'false'", "text:'false'", "text:'false'"},
      {json::array({1, "a", nullptr}), R"(text:'[1,"a",null]')", R"(text:'[1,"a",null]')",
       R"(text:'[1,"a",null]')", R"(text:'[1,"a",null]')"},
      {json{{"k", json::array()}}, R"(text:'{"k":[]}')", R"(text:'{"k":[]}')", R"(text:'{"k":[]}')",
       R"(text:'{"k":[]}')"},
      {nullptr, "null:NULL", "null:NULL", "null:NULL", "null:NULL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    execute("DELETE FROM t");
    // All four parameters get the same value, so the one row shows it under each affinity.
    execute("INSERT INTO t VALUES (?, ?, ?, ?)", json::array({c.value, c.value, c.value, c.value}));
    const auto row = select(
        "SELECT typeof(i) || ':' || quote(i) AS i, typeof(r) || ':' || quote(r) AS r,"
        " typeof(s) || ':' || quote(s) AS s, typeof(u) || ':' || quote(u) AS u FROM t")[0];
    EXPECT_EQ(row["i"], c.integer);
    EXPECT_EQ(row["r"], c.real);
    EXPECT_EQ(row["s"], c.text);
    EXPECT_EQ(row["u"], c.untyped);
  }
}

// Read back, the REAL-bound 5 answers as a JSON integer from i, a float from r and the string
// "5.0" from s.
TEST_F(BindingTest, AWholeNumberReadsBackByItsColumn) {
  execute("INSERT INTO t VALUES (?, ?, ?, NULL)", json::array({5, 5, 5}));
  const auto row = select("SELECT i, r, s FROM t")[0];
  EXPECT_TRUE(row["i"].is_number_integer());
  EXPECT_EQ(row["i"], 5);
  EXPECT_TRUE(row["r"].is_number_float());
  EXPECT_EQ(row["r"], 5.0);
  EXPECT_EQ(row["s"], "5.0");
}

// The REAL 5 is whole, so the INTEGER PRIMARY KEY takes it as rowid 5; the answer [1,5] is one
// change with last row key 5.
TEST_F(BindingTest, AWholeNumberBecomesTheRowKey) {
  execute("CREATE TABLE k(id INTEGER PRIMARY KEY, name TEXT)");
  EXPECT_EQ(execute("INSERT INTO k VALUES (?, ?)", json::array({5, "five"})).dump(), "[1,5]");
  EXPECT_EQ(select("SELECT id FROM k WHERE name = 'five'").dump(), R"([{"id":5}])");
}

TEST_F(BindingTest, ParametersTakeTheirElement) {
  struct Case {
    std::string query;
    json values;
    std::string row;
  };
  // A missing element binds null and extra elements are ignored. ?N and $N both take element N
  // counting from 1, so ?3 and $0 find nothing. A bare ? after ?2 takes index 3 ("z"). :first and
  // @second bind by their order.
  const Case cases[] = {
      {"SELECT ? AS a, ? AS b", {"x"}, R"({"a":"x","b":null})"},
      {"SELECT ? AS a", {"x", "extra", 3}, R"({"a":"x"})"},
      {"SELECT ?2 AS a, ?1 AS b", {"x", "y"}, R"({"a":"y","b":"x"})"},
      {"SELECT $2 AS a, $1 AS b", {"x", "y"}, R"({"a":"y","b":"x"})"},
      {"SELECT ?1 AS a, $1 AS b, ?1 AS c", {"x"}, R"({"a":"x","b":"x","c":"x"})"},
      {"SELECT ?3 AS a, $0 AS b", {"x", "y"}, R"({"a":null,"b":null})"},
      {"SELECT ?2 AS a, ? AS b", {"x", "y", "z"}, R"({"a":"y","b":"z"})"},
      {"SELECT :first AS a, @second AS b", {"x", "y"}, R"({"a":"x","b":"y"})"},
      {"SELECT ? AS a", json::array(), R"({"a":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    // Each query must give exactly one row before its contents are compared.
    const auto rows = select(c.query, c.values);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].dump(), c.row);
  }
}

TEST_F(BindingTest, EveryStatementOfATextBindsFromTheSameList) {
  // Both statements bind from one list. The first ? is "x". The second statement puts ?2 = "y"
  // into s and ?1 = "x" into i, which keeps the text since it is not a number. That makes two
  // inserts, the last with rowid 2.
  const auto answer =
      execute("INSERT INTO t(s) VALUES (?); INSERT INTO t(s, i) VALUES (?2, ?1)", {"x", "y"});
  EXPECT_EQ(answer.dump(), "[2,2]");
  EXPECT_EQ(select("SELECT i, s FROM t ORDER BY rowid").dump(),
            R"([{"i":null,"s":"x"},{"i":"x","s":"y"}])");
}

// A caller that sends an object as a value, not its text, gets it stored with the keys in the
// order it wrote them, nested objects too.
TEST_F(BindingTest, AnObjectSentThroughTheBridgeKeepsItsKeyOrder) {
  // The object is written with zeta before alpha, and y before x inside its nested array; the
  // stored text must keep exactly that order.
  const auto request = bridge::parse_command_request(R"json({"command": "sql.execute", "args": {
    "values": [{"zeta": 1, "alpha": {"b": 2, "a": [{"y": 3, "x": 4}]}}],
    "query": "INSERT INTO t(s) VALUES (?)", "db": "sqlite:tillora-pos.db"}})json");
  service_.execute(request.args);
  EXPECT_EQ(select("SELECT s FROM t")[0]["s"], R"({"zeta":1,"alpha":{"b":2,"a":[{"y":3,"x":4}]}})");
}

}  // namespace
}  // namespace tillora::sql::testing
