// select's compact answer: JSON text that reads back as exactly the rows of its object answer.
#include <gmock/gmock.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "bridge/json_text.hpp"
#include "sql_fixture.hpp"

namespace tillora::sql::testing {
namespace {

using ::testing::HasSubstr;

// The fixture only loads the database; each test makes its own tables.
class CompactRowsTest : public SqlTest {
 protected:
  void SetUp() override { load(); }

  // This asks select for the compact form and takes the raw JSON text out of the answer; an answer
  // without text is flagged but still returned, so the test goes on to fail on content.
  std::string compact_text(const std::string& query, const json& values = json::array()) {
    const auto answer =
        service_.select({{"db", kDb}, {"query", query}, {"values", values}, {"compact", true}});
    const auto text = bridge::json_text_of(answer);
    EXPECT_FALSE(text.empty()) << "the compact answer carries no JSON text";
    return std::string(text);
  }

  // The blocks turned back into row objects, the way the page's bridge client does it.
  Answer compact_rows(const std::string& query, const json& values = json::array()) {
    // The text is a list of blocks, each with "columns" and "rows". Each row array is zipped with
    // the column names, so a repeated name overwrites the earlier value while its key keeps its
    // first place, as in the object answer.
    auto rows = Answer::array();
    for (const auto& block : Answer::parse(compact_text(query, values))) {
      for (const auto& values_of_row : block.at("rows")) {
        auto row = Answer::object();
        for (std::size_t i = 0; i < values_of_row.size(); ++i) {
          row[block.at("columns").at(i).get<std::string>()] = values_of_row[i];
        }
        rows.push_back(row);
      }
    }
    return rows;
  }
};

TEST_F(CompactRowsTest, ReadsBackAsTheObjectAnswerForEveryKindOfValue) {
  // The expressions cover both ends of the 64-bit integer range, negative zero, the largest double
  // and a subnormal, an overflowing 9e999, control characters, text cast from byte strings
  // including ones the object answer gives as null, and blobs.
  const std::string expressions[] = {
      "NULL",
      "5",
      "-9223372036854775808",
      "9223372036854775807",
      "2.5",
      "5.0",
      "-0.0",
      "0.1",
      "1e21",
      "1.7976931348623157e308",
      "4.9406564584124654e-324",
      "9e999",
      "'text'",
      "''",
      R"('"quoted" \back\slash')",
      "char(10, 13, 9, 8, 12, 1, 31, 127)",
      "CAST(x'f09f9880' AS TEXT)",
      "CAST(x'e280a8' AS TEXT)",
      "CAST(x'ff' AS TEXT)",
      "x'00ff10'",
      "x''",
  };
  for (const auto& expression : expressions) {
    SCOPED_TRACE(expression);
    const std::string query = "SELECT " + expression + " AS v";
    const auto objects = select(query);
    const auto compact = compact_rows(query);
    // ASSERT stops here on a mismatch, so the float check below never compares answers that
    // already differ.
    ASSERT_EQ(compact, objects);
    // A REAL stays a REAL, not only an equal number.
    EXPECT_EQ(compact[0]["v"].is_number_float(), objects[0]["v"].is_number_float());
  }
}

TEST_F(CompactRowsTest, EveryDoubleReadsBackBitForBit) {
  execute("CREATE TABLE r(x REAL)");
  // The samples include values that need all 17 significant digits, the smallest normal and
  // subnormal doubles, the largest double and the double right after 1.0.
  const double samples[] = {0.1,
                            1.0 / 3,
                            -2.0 / 7,
                            123456789.123456789,
                            1e-7,
                            6.02214076e23,
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::max(),
                            std::nextafter(1.0, 2.0)};
  for (const double sample : samples) {
    // Each sample goes in with its own call, so rowid order is sample order.
    execute("INSERT INTO r VALUES (?)", json::array({sample}));
  }
  const auto rows = compact_rows("SELECT x FROM r ORDER BY rowid");
  ASSERT_EQ(rows.size(), std::size(samples));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Comparing bit patterns demands the very same double back, not merely one that compares
    // equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(rows[i]["x"].get<double>()),
              std::bit_cast<std::uint64_t>(samples[i]))
        << samples[i];
  }
}

TEST_F(CompactRowsTest, ColumnNamesComeOncePerStatement) {
  execute("CREATE TABLE p(id INTEGER, name TEXT)");
  execute("INSERT INTO p VALUES (1, 'Tea'), (2, 'Rice')");
  // Column names appear once per block; each row is an array in column order.
  EXPECT_EQ(compact_text("SELECT id, name FROM p ORDER BY id"),
            R"([{"columns":["id","name"],"rows":[[1,"Tea"],[2,"Rice"]]}])");
  // A statement with no rows yields no block, so the whole answer is an empty list.
  EXPECT_EQ(compact_text("SELECT * FROM p WHERE id > ?", json::array({5})), "[]");
  // The middle statement (WHERE 0) returns nothing and adds no block, so only two blocks come
  // back.
  EXPECT_EQ(compact_text("SELECT 1 AS a; SELECT 2 AS b WHERE 0; SELECT 3 AS c, 4 AS d"),
            R"([{"columns":["a"],"rows":[[1]]},{"columns":["c","d"],"rows":[[3,4]]}])");
}

TEST_F(CompactRowsTest, ARepeatedNameKeepsItsFirstPlaceAndTheLastValue) {
  const std::string query = "SELECT 1 AS a, 2 AS b, 3 AS a";
  EXPECT_EQ(compact_rows(query), select(query));
  EXPECT_EQ(compact_rows(query)[0].dump(), R"({"a":3,"b":2})");
}

TEST_F(CompactRowsTest, TheOptionIsTrueOrFalse) {
  // Only JSON true or false is accepted, so the number 1 is rejected; false gives the plain object
  // answer below.
  EXPECT_THAT(
      failure_of([&] {
        (void)service_.select(
            {{"db", kDb}, {"query", "SELECT 1"}, {"values", json::array()}, {"compact", 1}});
      }),
      HasSubstr("argument `compact` must be true or false"));
  const auto plain = service_.select(
      {{"db", kDb}, {"query", "SELECT 1 AS one"}, {"values", json::array()}, {"compact", false}});
  EXPECT_EQ(plain, Answer::parse(R"([{"one":1}])"));
}

}  // namespace
}  // namespace tillora::sql::testing
