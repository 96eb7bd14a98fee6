// A batch as the page sends it: the statement list is read straight from the command's text and
// must bind, answer and fail exactly as the same list parsed into a tree.
#include "bridge/json_input.hpp"
#include "sql_fixture.hpp"

namespace tillora::sql::testing {
namespace {

// Every test starts with a loaded database and a table t whose four columns are INTEGER, REAL,
// TEXT and one with no declared type, so one bound value can be seen under each affinity.
class BatchTextTest : public SqlTest {
 protected:
  void SetUp() override {
    load();
    execute("CREATE TABLE t(i INTEGER, r REAL, s TEXT, u)");
  }

  // The batch through the command text, as the bridge hands it over.
  Answer batch_text(const std::string& statements) {
    // The statement list is pasted unparsed into the request text, so the bridge reads it from the
    // command's own characters; kDb goes between quotes as it is, so it must hold no quote or
    // backslash.
    const auto request = bridge::parse_command_request(
        R"j({"command":"sql.batch","args":{"db":")j" + std::string(kDb) + R"j(","statements":)j" +
        statements + "}}");
    return service_.batch(request.args);
  }

  // The same list is parsed into a Json tree first and handed over as a member, which is the path
  // the text path is compared against.
  Answer batch_tree(const std::string& statements) {
    return service_.batch({{"db", kDb}, {"statements", bridge::Json::parse(statements)}});
  }

  // Each cell is shown as "typeof:quote", so both the storage class and the exact value must
  // match; for example, 5 in column s reads "text:'5.0'" and 5 in column i reads "integer:5".
  std::string stored() {
    return select(
               "SELECT typeof(i) || ':' || quote(i) AS i, typeof(r) || ':' || quote(r) AS r,"
               " typeof(s) || ':' || quote(s) AS s, typeof(u) || ':' || quote(u) AS u FROM t "
               "ORDER BY rowid")
        .dump();
  }
};

TEST_F(BatchTextTest, ValuesBindAsTheTreeBindsThem) {
  // The values cover edge cases: negative zero, 2^53+1 (which has no exact double), 2^64 (past the
  // 64-bit integer range), 1e-400 (which underflows), escapes including a surrogate pair,
  // unescaped UTF-8, and an array and a nested object whose keys are out of order.
  const std::vector<std::string> values = {"5",
                                           "-0",
                                           "2.5",
                                           "1E2",
                                           "9007199254740993",
                                           "18446744073709551616",
                                           "1e-400",
                                           R"j("7")j",
                                           R"j("")j",
                                           "true",
                                           "false",
                                           "null",
                                           R"j("a\"b\\c\n\u00e9\uD83D\uDE00")j",
                                           "\"h\xC3\xA9llo\"",
                                           R"j([1, "a", null, 2.0])j",
                                           R"j({"zeta": 1, "alpha": {"b": [true], "a": 1e2}})j"};
  for (const auto& value : values) {
    SCOPED_TRACE(value);
    // The one value fills all four parameters, so a single row shows it under every affinity.
    std::string list = R"j([{"values": [)j";
    for (int column = 0; column < 4; ++column) {
      list.append(column > 0 ? ", " : "").append(value);
    }
    list.append(R"j(], "query": "INSERT INTO t VALUES (?, ?, ?, ?)"}])j");
    // The table is emptied before each run, so stored() sees only that run's row; the text run's
    // answer and rows are kept before the table is cleared for the tree run.
    execute("DELETE FROM t");
    const auto answer = batch_text(list).dump();
    const auto from_text = stored();
    execute("DELETE FROM t");
    EXPECT_EQ(batch_tree(list).dump(), answer);
    EXPECT_EQ(stored(), from_text);
  }
}

TEST_F(BatchTextTest, QueriesWithEscapesNumberedParametersAndRepeatsRunAsSent) {
  const std::string insert = R"j("INSERT INTO t(s, i)\n VALUES (?2, ?1), (\"x\", ?1)")j";
  // The trace gives [6,4]. The first statement stores (1,"one") and (1,"x"), ignoring "extra". The
  // second gives ?2 no element, so its rows are (2,null) and (2,"x"). The DELETE removes the two
  // rows with i = 1, and "unused" binds nowhere. That is 2+2+2 changes, with rowid 4 inserted
  // last.
  EXPECT_EQ(batch_text("[{\"query\": " + insert + R"j(, "values": [1, "one"], "extra": {}},)j" +
                       "{\"query\": " + insert + R"j(, "values": [2]}, )j" +
                       R"j({"query": "DELETE FROM t WHERE i = ?", "values": [1, "unused"]}])j")
                .dump(),
            "[6,4]");
  EXPECT_EQ(select("SELECT i, s FROM t ORDER BY rowid").dump(),
            R"j([{"i":2,"s":null},{"i":2,"s":"x"}])j");
}

TEST_F(BatchTextTest, AStatementOfAnotherShapeIsReportedAsTheTreeReportsIt) {
  const std::string good = R"j({"query": "INSERT INTO t(i) VALUES (1)", "values": []})j";
  struct Case {
    std::string statements;
    std::string text;
  };
  // Each broken statement follows a good insert, so it is reported as statement 1; a bare null
  // counts as a missing query, not as a non-object.
  const Case cases[] = {
      {"[" + good + R"j(, {"query": 1, "values": []}])j",
       "statement 1: argument `query` must be a string, not number"},
      {"[" + good + R"j(, {"query": "SELECT 1", "values": {}}])j",
       "statement 1: argument `values` must be an array, not object"},
      {"[" + good + R"j(, {"values": []}])j", "statement 1: missing argument `query`"},
      {"[" + good + R"j(, "SELECT 1"])j", "statement 1: arguments must be an object, not string"},
      {"[null]", "statement 0: missing argument `query`"},
      {"[" + good + R"j(, {"query": "INSERT INTO nowhere VALUES (1)", "values": []}])j",
       "statement 1: SQLite error 1: no such table: nowhere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statements);
    EXPECT_EQ(failure_of([&] { batch_text(c.statements); }), c.text);
    EXPECT_EQ(failure_of([&] { batch_tree(c.statements); }), c.text);
    // When a later statement fails, nothing of the good insert may remain.
    EXPECT_EQ(select("SELECT count(*) AS n FROM t")[0]["n"], 0);
  }
  // A repeated member takes its last value, as in the tree.
  EXPECT_EQ(batch_text(R"j([{"query": 1, "values": {}, "query": "INSERT INTO t(i) VALUES (?)",)j"
                       R"j( "values": [7]}])j")
                .dump(),
            "[1,1]");
  // Only the last "query" and "values" ran, which gives one change and row key 1.
  EXPECT_EQ(select("SELECT i FROM t").dump(), R"j([{"i":7}])j");
}

}  // namespace
}  // namespace tillora::sql::testing
