// Missing or mistyped arguments fail before anything runs.
#include "sql_fixture.hpp"

namespace tillora::sql::testing {
namespace {

// Each test starts with the database loaded and an empty table t, so a case can prove that nothing
// ran.
class ArgumentsTest : public SqlTest {
 protected:
  void SetUp() override {
    load();
    execute("CREATE TABLE t(a)");
  }
};

TEST_F(ArgumentsTest, FailNamingTheArgumentAndRunNothing) {
  const std::string insert = "INSERT INTO t VALUES (1)";
  const json good = {{"query", insert}, {"values", json::array()}};
  // Both helpers take the arguments by value and return an altered copy, so `good` and `statement`
  // stay unchanged.
  const auto without = [](json args, const char* name) {
    args.erase(name);
    return args;
  };
  const auto with = [](json args, const char* name, json value) {
    args[name] = std::move(value);
    return args;
  };
  // `statement` is a complete set of execute arguments; each case removes or spoils one of them.
  const json statement = with(good, "db", kDb);

  struct Case {
    std::string command;
    json args;
    std::string text;
  };
  // `good` has no db, so the first case fails on the missing db alone.
  const Case cases[] = {
      {"execute", good, "missing argument `db`"},
      {"execute", without(statement, "values"), "missing argument `values`"},
      {"execute", with(statement, "values", nullptr),
       "argument `values` must be an array, not null"},
      {"execute", with(statement, "values", "1"), "argument `values` must be an array, not string"},
      {"select", with(statement, "values", json::object()),
       "argument `values` must be an array, not object"},
      {"execute", without(statement, "query"), "missing argument `query`"},
      {"select", with(statement, "query", 1), "argument `query` must be a string, not number"},
      {"execute", with(statement, "db", true), "argument `db` must be a string, not boolean"},
      {"execute", json::array({kDb, insert, json::array()}),
       "arguments must be an object, not array"},
      {"execute", json(), "missing argument `db`"},
      {"load", json{{"db", 1}}, "argument `db` must be a string, not number"},
      {"load", json::object(), "missing argument `db`"},
      {"close", json{{"db", json::array()}}, "argument `db` must be a string or null, not array"},
      {"batch", json{{"db", kDb}}, "missing argument `statements`"},
      {"batch", json{{"db", kDb}, {"statements", statement}},
       "argument `statements` must be an array, not object"},
      {"batch", json{{"db", kDb}, {"statements", {good, without(good, "values")}}},
       "statement 1: missing argument `values`"},
      {"batch", json{{"db", kDb}, {"statements", {good, good, insert}}},
       "statement 2: arguments must be an object, not string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    // The exact text is compared because it is what the page sees.
    EXPECT_EQ(failure_of([&] {
                if (c.command == "execute") {
                  service_.execute(c.args);
                } else if (c.command == "select") {
                  service_.select(c.args);
                } else if (c.command == "load") {
                  service_.load(c.args);
                } else if (c.command == "close") {
                  service_.close(c.args);
                } else {
                  service_.batch(c.args);
                }
              }),
              c.text);
    // The count stays 0 after every case, including the batch whose statement 0 is valid and whose
    // later statement is malformed. So all statements are checked before any runs.
    EXPECT_EQ(select("SELECT count(*) AS n FROM t").dump(), R"([{"n":0}])");
  }
}

TEST_F(ArgumentsTest, EmptyValuesAndUnknownArgumentsAreFine) {
  // An unknown argument is ignored: one row changed, and its rowid is 1.
  EXPECT_EQ(service_
                .execute({{"db", kDb},
                          {"query", "INSERT INTO t VALUES (1)"},
                          {"values", json::array()},
                          {"unused", 1}})
                .dump(),
            "[1,1]");
}

}  // namespace
}  // namespace tillora::sql::testing
