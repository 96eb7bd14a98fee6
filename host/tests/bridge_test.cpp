/*
 * Tests the bridge between the page and the host: the Router's permission checks and worker
 * dispatch, the splitting of URLs into origin and target, and the reading of command requests with
 * a nesting limit. RouterTest builds a Router from a PermissionSet for window "main", kOrigin and
 * granted_commands(). It registers handlers that count their runs in runs_. Its dispatch helper
 * turns the callback-based Router::dispatch into a blocking call through a promise.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "bridge/command_error.hpp"
#include "bridge/json_input.hpp"
#include "bridge/permission_set.hpp"
#include "bridge/router.hpp"
#include "bridge/url_parts.hpp"

namespace tillora::bridge {
namespace {

constexpr const char* kOrigin = "tillora://localhost";

// The caller shape the permission set grants: the main window, kOrigin, top frame.
Caller main_page() { return {.window = "main", .origin = kOrigin, .top_frame = true}; }

class RouterTest : public ::testing::Test {
 protected:
  RouterTest() : router_(PermissionSet("main", {kOrigin}, granted_commands()), 2) {
    router_.add("sql.select", [this](const Json& args) {
      ++runs_;
      return Answer{{"echo", args}};
    });
    router_.add("sql.execute", [](const Json&) -> Answer {
      throw CommandError("database sqlite:x.db not loaded");
    });
    // Registered but not granted, so only the permission check keeps it from running.
    router_.add("debug.dump", [this](const Json&) {
      ++runs_;
      return Answer(true);
    });
  }

  // done lives in this frame; get() blocks until the callback has set it, so the callback never
  // outlives the promise.
  Outcome dispatch(const Caller& caller, const std::string& command, Json args) {
    std::promise<Outcome> done;
    router_.dispatch(caller, command, std::move(args),
                     [&done](Outcome outcome) { done.set_value(std::move(outcome)); });
    return done.get_future().get();
  }

  std::atomic<int> runs_ = 0;
  Router router_;
};

TEST_F(RouterTest, RefusesCallsThePermissionSetDoesNotGrantAndRunsNothing) {
  struct Case {
    const char* why;
    Caller caller;
    std::string command;
  };
  // Origins must match exactly: an origin that only starts with kOrigin is refused. An unknown
  // command gets the same not-allowed text as a command that is not granted.
  const std::vector<Case> cases = {
      {"other window", {.window = "print", .origin = kOrigin, .top_frame = true}, "sql.select"},
      {"other origin",
       {.window = "main", .origin = "https://evil.example", .top_frame = true},
       "sql.select"},
      {"lookalike origin",
       {.window = "main", .origin = "tillora://localhost.evil", .top_frame = true},
       "sql.select"},
      {"subframe", {.window = "main", .origin = kOrigin, .top_frame = false}, "sql.select"},
      {"command not granted", main_page(), "debug.dump"},
      {"unknown service", main_page(), "shell.exec"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Outcome outcome = dispatch(c.caller, c.command, Json::object());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "Command " + c.command + " not allowed by ACL");
  }
  // No handler ran for any refused call.
  EXPECT_EQ(runs_, 0);
}

TEST_F(RouterTest, GrantedCommandRunsOnAWorkerAndAnswersItsValue) {
  const auto caller_thread = std::this_thread::get_id();
  std::promise<std::thread::id> ran_on;
  router_.add("sql.load", [&ran_on](const Json& args) {
    // Records the thread the handler ran on, so that it can be compared with the test's own
    // thread.
    ran_on.set_value(std::this_thread::get_id());
    return Answer(args["db"]);
  });
  const Outcome outcome = dispatch(main_page(), "sql.load", {{"db", "sqlite:a.db"}});
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.value, "sqlite:a.db");
  EXPECT_NE(ran_on.get_future().get(), caller_thread);
  // A success serializes as ok plus value.
  EXPECT_EQ(outcome.to_json().dump(), R"({"ok":true,"value":"sqlite:a.db"})");
}

TEST_F(RouterTest, CommandErrorsReachThePageUnchanged) {
  const Outcome outcome = dispatch(main_page(), "sql.execute", Json::object());
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.to_json().dump(), R"({"ok":false,"error":"database sqlite:x.db not loaded"})");
}

TEST_F(RouterTest, GrantedButUnregisteredOrNonObjectArgumentsFailWithoutRunning) {
  // run answers at once: a granted command with no handler is "not found", not "not allowed".
  EXPECT_EQ(router_.run(main_page(), "sql.batch", Json::object()).error,
            "Command sql.batch not found");
  // Array arguments are refused before any handler runs.
  const Outcome outcome = router_.run(main_page(), "sql.select", Json::array({1}));
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(runs_, 0);
}

TEST_F(RouterTest, ManyOutstandingCallsEachGetTheirOwnAnswer) {
  constexpr int kCalls = 64;
  std::vector<std::future<Outcome>> answers;
  // The promises are all made before any dispatch and the vector never grows, so the callbacks'
  // references into it stay valid.
  std::vector<std::promise<Outcome>> promises(kCalls);
  for (int i = 0; i < kCalls; ++i) {
    answers.push_back(promises[static_cast<std::size_t>(i)].get_future());
    router_.dispatch(main_page(), "sql.select", {{"n", i}}, [&promises, i](Outcome outcome) {
      promises[static_cast<std::size_t>(i)].set_value(std::move(outcome));
    });
  }
  for (int i = 0; i < kCalls; ++i) {
    // Each answer echoes its own n, so answers were not swapped between calls.
    EXPECT_EQ(answers[static_cast<std::size_t>(i)].get().value["echo"]["n"], i);
  }
}

TEST(UrlParts, SplitsOriginAndTarget) {
  struct Case {
    const char* url;
    const char* origin;
    const char* target;
  };
  const std::vector<Case> cases = {
      {"tillora://localhost/", "tillora://localhost", "/"},
      {"tillora://localhost", "tillora://localhost", "/"},
      {"TILLORA://LocalHost/a?b#c", "tillora://localhost", "/a?b#c"},
      {"tillora://localhost?x=1", "tillora://localhost", "/?x=1"},
      {"http://127.0.0.1:1420/assets/x.js", "http://127.0.0.1:1420", "/assets/x.js"},
      {"about:blank", "", "/"},
      {"data:text/html,<p>", "", "/"},
      {"file:///etc/passwd", "", "/etc/passwd"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(origin_of(c.url), c.origin) << c.url;
    EXPECT_EQ(target_of(c.url), c.target) << c.url;
  }
}

// nested(2) is [[1]], whose depth equals levels.
std::string nested(std::size_t levels) {
  return std::string(levels, '[') + "1" + std::string(levels, ']');
}

TEST(JsonInput, DepthCountsContainersButNotBracketsInStrings) {
  struct Case {
    std::string text;
    std::size_t limit;
    bool deeper;
  };
  // Brackets inside strings don't count, even after an escaped quote. An escaped backslash ends
  // its escape, so the next quote closes the string and [[3]] counts as depth 3.
  const std::vector<Case> cases = {
      {"1", 0, false},
      {"[1]", 0, true},
      {R"({"a":[{"b":2}]})", 3, false},
      {R"({"a":[{"b":2}]})", 2, true},
      {R"(["[[[[", "{{{{"])", 1, false},
      {R"(["\"[[[", [2]])", 2, false},
      {R"(["\\", [[3]]])", 2, true},
      {R"([[1],[2],[[3]]])", 3, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nests_deeper_than(c.text, c.limit), c.deeper) << c.text << " limit " << c.limit;
  }
}

TEST(JsonInput, CommandRequestsAreReadOneWayAndTooDeepOnesGetAClearError) {
  const auto plain = parse_command_request(R"({"command":"sql.select","nonce":"n"})");
  EXPECT_EQ(plain.command, "sql.select");
  EXPECT_EQ(plain.args, Json::object());
  EXPECT_EQ(plain.message["nonce"], "n");
  EXPECT_EQ(parse_command_request(R"({"command":"a.b","args":null})").args, Json::object());
  EXPECT_EQ(parse_command_request(R"({"command":"a.b","args":{"v":[1]}})").args["v"][0], 1);

  // The arguments may nest up to the limit, counted from the message itself.
  const std::string at_limit =
      R"({"command":"a.b","args":{"v":)" + nested(kMaxJsonDepth - 2) + "}}";
  // The message object and args add two levels, so nested(kMaxJsonDepth - 2) reaches exactly
  // kMaxJsonDepth and is accepted.
  EXPECT_EQ(parse_command_request(at_limit).command, "a.b");

  struct Case {
    std::string text;
    const char* message;
  };
  // One level more is refused, and 100000 levels get the same message. Requests of the wrong
  // shape, such as an array, a missing command or a numeric one, get the bare message.
  const std::vector<Case> refused = {
      {R"({"command":"a.b","args":{"v":)" + nested(kMaxJsonDepth - 1) + "}}",
       "invalid command request: JSON nested deeper than 64 levels"},
      {R"({"command":"a.b","args":{"v":)" + nested(100'000) + "}}",
       "invalid command request: JSON nested deeper than 64 levels"},
      {"not json", "invalid command request: not valid JSON"},
      {"[]", "invalid command request"},
      {R"({"args":{}})", "invalid command request"},
      {R"({"command":5})", "invalid command request"},
  };
  for (const auto& c : refused) {
    // A request that parses fails the test; a refusal must be a JsonInputError with exactly the
    // expected text.
    try {
      (void)parse_command_request(c.text);
      ADD_FAILURE() << "accepted " << c.text.substr(0, 80);
    } catch (const JsonInputError& error) {
      EXPECT_STREQ(error.what(), c.message) << c.text.substr(0, 80);
    }
  }
}

}  // namespace
}  // namespace tillora::bridge
