/*
 * Checks that decode_status turns the four real-time status replies into the JSON state and the
 * stopping cause the till reports. It also checks that FakePrinter's scripted replies decode to
 * the states they are named after. Every table row goes through the same pair of checks, with the
 * row's name attached to any failure, so a new case only needs a new row.
 */
#include <gtest/gtest.h>

#include "printing/fake/fake_printer.hpp"
#include "printing/printer_status.hpp"

namespace tillora::printing {
namespace {

// One table row: the four replies, the object status_json must produce, and the stopping_cause
// text, where an empty cause means the printer is not stopped.
struct StatusCase {
  const char* name;
  StatusReplies replies;
  nlohmann::json expected;
  const char* cause;
};

// Builds the object status_json is expected to return; online, paper and error take json so a row
// can pass null for an unknown reading or for no error, while the two flags are plain booleans.
nlohmann::json state(nlohmann::json online, nlohmann::json paper, bool cover, bool drawer,
                     nlohmann::json error) {
  return {{"online", std::move(online)},
          {"paper", std::move(paper)},
          {"cover_open", cover},
          {"drawer_open", drawer},
          {"error", std::move(error)}};
}

TEST(PrinterStatus, DecodesTheFourRealTimeAnswers) {
  // Null marks an unknown online or paper reading and the absence of an error.
  const nlohmann::json none(nullptr);
  // Every row with online false carries a cause, and "paper end on DLE EOT 4 only" shows that
  // paper out yields the out-of-paper cause even while online stays true. No replies at all, or an
  // unusable first reply, give null online and paper with no cause. An unusable fourth reply is
  // dropped on its own, so paper reads "ok" and the rest stays decoded.
  const StatusCase cases[] = {
      {"ready", {0x12, 0x12, 0x12, 0x12}, state(true, "ok", false, false, none), ""},
      {"drawer pin 3 high", {0x16, 0x12, 0x12, 0x12}, state(true, "ok", false, true, none), ""},
      {"paper near end", {0x12, 0x12, 0x12, 0x1E}, state(true, "near_end", false, false, none), ""},
      {"paper end by sensor",
       {0x1A, 0x32, 0x12, 0x72},
       state(false, "out", false, false, none),
       "Printer out of paper"},
      {"paper end on DLE EOT 4 only",
       {0x12, 0x12, 0x12, 0x72},
       state(true, "out", false, false, none),
       "Printer out of paper"},
      {"cover open",
       {0x1A, 0x16, 0x12, 0x12},
       state(false, "ok", true, false, none),
       "Printer cover open"},
      {"offline",
       {0x1A, 0x12, 0x12, 0x12},
       state(false, "ok", false, false, none),
       "Printer offline"},
      {"cutter error",
       {0x1A, 0x52, 0x1A, 0x12},
       state(false, "ok", false, false, "auto-cutter error"),
       "Printer error: auto-cutter error"},
      {"unrecoverable error",
       {0x1A, 0x52, 0x32, 0x12},
       state(false, "ok", false, false, "unrecoverable error"),
       "Printer error: unrecoverable error"},
      {"no answer at all",
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
       state(none, none, false, false, none),
       ""},
      // Bit 0 set: not a status byte, whatever else it says.
      {"a stray byte is no answer",
       {0x13, 0x12, 0x12, 0x12},
       state(none, none, false, false, none),
       ""},
      {"bit 7 set is no answer",
       {0x92, 0x12, 0x12, 0x12},
       state(none, none, false, false, none),
       ""},
      {"a stray paper byte is ignored",
       {0x12, 0x12, 0x12, 0xF3},
       state(true, "ok", false, false, none),
       ""},
  };
  // Each row checks both outputs of one decode, so a mismatch in either names the row.
  for (const StatusCase& each : cases) {
    const PrinterStatus status = decode_status(each.replies);
    EXPECT_EQ(status_json(status), each.expected) << each.name;
    EXPECT_EQ(stopping_cause(status), each.cause) << each.name;
  }
}

// The fake's scripted answers decode to the state they stand for.
TEST(PrinterStatus, FakePrinterAnswersDecodeToTheirState) {
  using State = FakePrinter::State;
  // Paper near end is listed with an empty cause: the printer keeps working, so it must not be
  // reported as stopped.
  const std::pair<State, const char*> cases[] = {
      {State::ready, ""},
      {State::paper_near_end, ""},
      {State::paper_out, "Printer out of paper"},
      {State::cover_open, "Printer cover open"},
      {State::offline, "Printer offline"},
  };
  for (const auto& [fake, cause] : cases) {
    StatusReplies replies;
    // The fake numbers its replies 1 to 4, while StatusReplies is indexed from 0, hence which - 1.
    for (unsigned which = 1; which <= 4; ++which) {
      replies.at(which - 1) = FakePrinter::reply(fake, which);
    }
    EXPECT_EQ(stopping_cause(decode_status(replies)), cause);
  }
  // Near end is invisible in the stopping cause, so its paper field is checked separately here.
  StatusReplies near_end;
  for (unsigned which = 1; which <= 4; ++which) {
    near_end.at(which - 1) = FakePrinter::reply(State::paper_near_end, which);
  }
  EXPECT_EQ(decode_status(near_end).paper, Paper::near_end);
}

}  // namespace
}  // namespace tillora::printing
