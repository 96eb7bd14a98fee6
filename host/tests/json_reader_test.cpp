// Command text read without a tree must mean what the JSON library makes of it, byte for byte.
#include "bridge/json_reader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/json_input.hpp"
#include "bridge/json_text.hpp"

namespace tillora::bridge {
namespace {

using namespace std::string_literals;

// check_json must agree with nlohmann::json::accept on every text: the empty text, trailing
// commas, malformed numbers, bad escapes, lone surrogates, overlong or out-of-range UTF-8, a byte
// order mark and an embedded NUL. The texts with the s suffix keep their NUL bytes in the
// std::string, where a plain literal would stop at the first NUL.
TEST(JsonReader, AcceptsExactlyWhatTheLibraryAccepts) {
  const std::vector<std::string> texts = {
      "", " ", "{}", "[]", " [ 1 , { \"k\" : [ ] } ] \n", "[1,]", "[,1]", "{\"a\":1,}", "{1:2}",
      "{\"a\" 1}", "[1 2]", "[1]x", "[\"open", "{\"a\":[}", "true", "tru", "truex", "nul",
      // numbers
      "0", "-0", "01", "-", "1.", ".5", "1e", "1e+", "1E-5", "+1", "-1.5e+300", "2.", "0x1",
      "1e400", "[-1e309]", "1e-400", std::string(400, '9'), "0." + std::string(400, '9'),
      // strings: escapes, surrogates, control bytes, UTF-8
      R"("\u00e9\u20AC")", R"("\u12")", R"("\uD800")", R"("\uDC00")", R"("\uD83D\uDE00")",
      R"("\uD800\u0041")", R"("\uD800x")", R"("\x")", R"("\/\b\f\n\r\t\"\\")", "\"a\tb\"",
      "\"\x7f\"", "\"h\xC3\xA9\"", "\"\xC0\xAF\"", "\"\xC2\"", "\"\xE0\x80\x80\"",
      "\"\xED\xA0\x80\"", "\"\xEF\xBF\xBF\"", "\"\xF0\x9F\x98\x80\"", "\"\xF4\x90\x80\x80\"",
      "\"\xF5\x80\x80\x80\"", "\"\xFF\"",
      // a byte order mark before the value; a NUL after it ends the text
      "\xEF\xBB\xBF{}", "\xEF\xBB{}", "{}\0 not read"s, "[1,\0]"s, "\0"s};
  // These texts nest only a few levels, so the depth limit passed here does not come into play.
  for (const auto& text : texts) {
    EXPECT_EQ(check_json(text, kMaxJsonDepth), nlohmann::json::accept(text)) << text;
  }
}

TEST(JsonReader, NumbersAndStringsComeOutAsTheLibraryReadsThem) {
  const std::vector<std::string> numbers = {"0",
                                            "-0",
                                            "-0.0",
                                            "5",
                                            "10.5",
                                            "1e2",
                                            "1E-2",
                                            "0.1",
                                            "9007199254740993",
                                            "9223372036854775807",
                                            "9223372036854775808",
                                            "-9223372036854775809",
                                            "18446744073709551616",
                                            "123456789012345678901234567890",
                                            "1e-400",
                                            "4.9e-324",
                                            "2.2250738585072011e-308"};
  // Bit patterns are compared instead of doubles, because 0.0 == -0.0 and == would hide a sign or
  // last-bit rounding difference. The cases include an integer just past 2^53, values past the
  // signed and unsigned 64-bit ranges, underflow to zero (1e-400), the smallest subnormal, and a
  // value near the normal boundary.
  for (const auto& token : numbers) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(json_number(token)),
              std::bit_cast<std::uint64_t>(nlohmann::json::parse(token).get<double>()))
        << token;
  }

  const std::vector<std::string> strings = {R"("plain")",        R"("")",
                                            R"("a\"b\\c\/d")",   R"("\b\f\n\r\t")",
                                            R"("\u00e9\u20AC")", R"("\uD83D\uDE00!")",
                                            R"("\u0000x")",      "\"h\xC3\xA9llo\""};
  for (const auto& text : strings) {
    std::string storage;
    JsonCursor cursor(text);
    // The decoded result must equal the library's, so escapes, a surrogate pair and an escaped NUL
    // all decode the same way.
    EXPECT_EQ(cursor.string(storage), nlohmann::json::parse(text).get<std::string>()) << text;
  }
}

TEST(JsonReader, ACursorWalksMembersAndSkipsWholeValues) {
  // The "]" and "}" inside strings check that skip counts nesting only outside strings. skip must
  // hand back the value's exact source text, inner spaces included, while key gives the decoded
  // name, so "c\n" comes out with a real newline.
  const std::string text = R"( {"a" : [1, "]", {"b": "}"}], "c\n": -2.5e3, "d": null } )";
  JsonCursor cursor(text);
  std::vector<std::string> seen;
  std::string storage;
  // enter steps into the object, then more reports whether another member follows; each member is
  // read as key, then skip, in that order.
  cursor.enter();
  while (cursor.more()) {
    seen.emplace_back(cursor.key(storage));
    seen.emplace_back(cursor.skip());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", R"([1, "]", {"b": "}"}])", "c\n", "-2.5e3", "d",
                                            "null"}));
}

TEST(JsonInput, ABatchStatementListStaysTextAndEverythingElseIsParsed) {
  // statements appears twice and the second one wins. argument_text_of yields its source exactly,
  // spaces included, while db and values are parsed into Json values.
  const auto request = parse_command_request(
      R"({"nonce":"n","command":"sql.batch","args":{"db":"x","statements":[1],)"
      R"("statements" : [ {"query":"q","values":[1.5,"a"]} ] ,"values":[2]}})");
  EXPECT_EQ(request.command, "sql.batch");
  EXPECT_EQ(request.message["nonce"], "n");
  EXPECT_EQ(request.args["db"], "x");
  EXPECT_EQ(request.args["values"], Json::parse("[2]"));
  // A repeated name keeps its place and takes the last value, as in a parsed object.
  std::vector<std::string> names;
  // The names come out as db, statements, values: the repeated statements holds its first
  // position.
  for (const auto& [name, value] : request.args.items()) {
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"db", "statements", "values"}));
  EXPECT_EQ(argument_text_of(request.args["statements"]),
            R"([ {"query":"q","values":[1.5,"a"]} ])");

  // A statement list that is no list reaches the command as parsed, to be refused there.
  EXPECT_EQ(parse_command_request(R"({"command":"sql.batch","args":{"statements":{"a":1}}})")
                .args["statements"],
            Json::parse(R"({"a":1})"));
}

// A posted command's body is given up to the reading, which keeps the statement list in it: the
// request must be the one read from the same text.
TEST(JsonInput, ABodyGivenUpReadsAsItsText) {
  // Each message is a case where reading bytes could diverge from reading text. They cover
  // statements before or after other members, extra top-level members, a repeated statements or
  // args with other kinds of value, null args, an empty list, and no args at all.
  const std::vector<std::string> messages = {
      R"({"command":"sql.batch","args":{"statements":[{"query":"q","values":[1]}],"db":"x"}})",
      R"({"nonce":"n","command":"sql.batch","args":{"db":"x","statements":[1]},"more":2})",
      R"({"command":"a","args":{"statements":[1],"statements":{"a":1}}})",
      R"({"command":"a","args":{"statements":{"a":1},"statements":[ 2 ]}})",
      R"({"command":"a","args":{"statements":[1]},"args":{"db":"y"}})",
      R"({"command":"a","args":{"statements":[1]},"args":null})",
      R"({"command":"a","args":{"statements":[]}})",
      R"({"command":"a"})",
  };
  for (const auto& message : messages) {
    SCOPED_TRACE(message);
    // The same message is read once from a string and once from a byte vector; command, args and
    // message must match.
    const auto from_text = parse_command_request(message);
    const auto from_body =
        parse_command_request(std::vector<std::uint8_t>(message.begin(), message.end()));
    EXPECT_EQ(from_body.command, from_text.command);
    EXPECT_EQ(from_body.args, from_text.args);
    EXPECT_EQ(from_body.message, from_text.message);
  }
  // A truncated body read from bytes must raise JsonInputError instead of yielding a request.
  EXPECT_THROW((void)parse_command_request(std::vector<std::uint8_t>{'{'}), JsonInputError);
}

}  // namespace
}  // namespace tillora::bridge
