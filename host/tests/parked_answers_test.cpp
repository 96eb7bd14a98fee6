// Large answers parked for the page that asked: handed out once, to that page only.
#include "bridge/parked_answers.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tillora::bridge {
namespace {

// The origin the store is built with; fetch_of presents each request as coming from a page at this
// origin.
constexpr const char* kOrigin = "tillora://localhost";

std::vector<std::uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A fetch that is accepted: GET, an empty requester, the page at kOrigin, from the bridge view.
// The cases below change one field at a time from this.
AnswerRequest fetch_of(const std::string& id) {
  return {.method = "GET", .id = id, .requester = "", .page = kOrigin, .from_bridge_view = true};
}

TEST(ParkedAnswersTest, AnAnswerIsHandedOutOnceUnderItsOwnId) {
  ParkedAnswers parked(kOrigin);
  const auto first = parked.park(bytes(R"([{"id":1}])"));
  const auto second = parked.park(bytes(R"([{"id":2}])"));
  EXPECT_NE(first, second);
  EXPECT_EQ(first.size(), 64U);

  const auto reply = parked.answer(fetch_of(second));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, bytes(R"([{"id":2}])"));
  EXPECT_EQ(reply.content_type, "application/json");
  // Handing an answer out removes it, so fetching the same id again finds nothing.
  EXPECT_EQ(parked.answer(fetch_of(second)).status, 404);
  // A request that names the page's own origin is the page's.
  auto own = fetch_of(first);
  // A requester equal to the store's own origin is accepted just as an empty one is.
  own.requester = kOrigin;
  EXPECT_EQ(parked.answer(own).body, bytes(R"([{"id":1}])"));
  // Both answers have been handed out, so nothing is left parked.
  EXPECT_EQ(parked.size(), 0U);
}

TEST(ParkedAnswersTest, UnknownIdsFindNothing) {
  ParkedAnswers parked(kOrigin);
  const auto id = parked.park(bytes("[]"));
  // The guesses are empty, one character short, one character long, and prefixed with "../". None
  // may match, and the real id still answers afterwards, so a miss removes nothing.
  for (const auto& guess : {std::string(), id.substr(0, 63), id + "0", "../" + id}) {
    SCOPED_TRACE(guess);
    EXPECT_EQ(parked.answer(fetch_of(guess)).status, 404);
  }
  EXPECT_EQ(parked.answer(fetch_of(id)).status, 200);
}

// A refused request takes nothing away: the page that asked still gets its answer after it.
TEST(ParkedAnswersTest, RequestsFromElsewhereAreRefusedAndSpendNothing) {
  struct Case {
    const char* what;
    AnswerRequest request;
    int status;
  };
  ParkedAnswers parked(kOrigin);
  const auto id = parked.park(bytes("[1]"));
  const Case cases[] = {
      {"another origin's page fetching it",
       {.method = "GET",
        .id = id,
        .requester = "https://example.com",
        .page = kOrigin,
        .from_bridge_view = true},
       403},
      {"an opaque origin (a sandboxed frame)",
       {.method = "GET", .id = id, .requester = "null", .page = kOrigin, .from_bridge_view = true},
       403},
      {"another window of the till",
       {.method = "GET", .id = id, .requester = "", .page = kOrigin, .from_bridge_view = false},
       403},
      {"the window showing another origin",
       {.method = "GET",
        .id = id,
        .requester = "",
        .page = "https://example.com",
        .from_bridge_view = true},
       403},
      {"another method",
       {.method = "POST", .id = id, .requester = "", .page = kOrigin, .from_bridge_view = true},
       405},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto reply = parked.answer(c.request);
    EXPECT_EQ(reply.status, c.status);
    // A refusal must not carry the parked body, and the count staying at 1 shows the answer was
    // not spent.
    EXPECT_TRUE(reply.body != bytes("[1]"));
    EXPECT_EQ(parked.size(), 1U);
  }
  EXPECT_EQ(parked.answer(fetch_of(id)).body, bytes("[1]"));
}

TEST(ParkedAnswersTest, ANewPageFindsNothingLeftByTheLast) {
  ParkedAnswers parked(kOrigin);
  const auto id = parked.park(bytes("[]"));
  // clear drops everything parked, so an id issued before it gets 404.
  parked.clear();
  EXPECT_EQ(parked.answer(fetch_of(id)).status, 404);
}

}  // namespace
}  // namespace tillora::bridge
