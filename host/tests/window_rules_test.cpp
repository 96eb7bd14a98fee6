/*
 * Checks the window's pure rule functions without opening a window: the opening size for a work
 * area, what follows a web-process crash, the question asked before closing, and which addresses a
 * kiosk may visit. Each table-driven test loops over its cases and passes a readable case name to
 * every expectation, so a failure says which input broke.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/close_question.hpp"
#include "platform/crash_recovery.hpp"
#include "platform/interface_address.hpp"
#include "platform/window_size.hpp"

// How the main window opens, recovers from a dead web process, asks before closing, and keeps a
// kiosk in the interface: the rules, without a window.
namespace {

using tillora::platform::AfterCrash;
using tillora::platform::close_question;
using tillora::platform::CrashRecovery;
using tillora::platform::Size;
using tillora::platform::stays_in_interface;
using tillora::platform::window_size_for;
using namespace std::chrono_literals;

// 1280x800 opens unmaximised only when the area is strictly larger: 1280x840 leaves 40 pixels
// spare and opens at 1280x800, while an area of exactly 1280x800 is maximised. The 1024x680
// minimum shrinks to the area when the area is smaller, as 1024x600 shows.
TEST(WindowSize, OpensAt1280x800OnlyWhereItFitsElseMaximisedAtTheWorkArea) {
  struct Case {
    Size area;
    Size size;
    Size minimum;
    bool maximised;
  };
  const Case cases[] = {
      {{1920, 1040}, {1280, 800}, {1024, 680}, false},
      {{1280, 840}, {1280, 800}, {1024, 680}, false},
      // The commonest till screen: 800 high does not fit under a title bar.
      {{1366, 768}, {1366, 768}, {1024, 680}, true},
      {{1366, 740}, {1366, 740}, {1024, 680}, true},
      {{1280, 800}, {1280, 800}, {1024, 680}, true},
      // Smaller than the minimum: the work area is the minimum, nothing hangs off the screen.
      {{1024, 600}, {1024, 600}, {1024, 600}, true},
      {{800, 600}, {800, 600}, {800, 600}, true},
  };
  for (const auto& c : cases) {
    const auto placed = window_size_for(c.area);
    // Labels failures by the work area, for example "1366x768".
    const std::string name = std::to_string(c.area.width) + "x" + std::to_string(c.area.height);
    EXPECT_EQ(placed.size.width, c.size.width) << name;
    EXPECT_EQ(placed.size.height, c.size.height) << name;
    EXPECT_EQ(placed.minimum.width, c.minimum.width) << name;
    EXPECT_EQ(placed.minimum.height, c.minimum.height) << name;
    EXPECT_EQ(placed.maximised, c.maximised) << name;
  }
}

TEST(CrashRecovery, ReloadsUnlessTheLastCrashWasLessThanTenSecondsAgo) {
  CrashRecovery recovery;
  // Starting an hour past the clock's zero keeps the first crash far from the zero time point.
  const auto start = std::chrono::steady_clock::time_point{} + 1h;
  EXPECT_EQ(recovery.on_crash(start), AfterCrash::reload);
  // A gap of 9 seconds is under ten, so the page is replaced by the restart page instead of being
  // reloaded.
  EXPECT_EQ(recovery.on_crash(start + 9s), AfterCrash::restart_page);
  // Each crash counts from the one before it.
  EXPECT_EQ(recovery.on_crash(start + 18s), AfterCrash::restart_page);
  // 28 is exactly 10 seconds after 18, and ten seconds is not less than ten, so this crash
  // reloads.
  EXPECT_EQ(recovery.on_crash(start + 28s), AfterCrash::reload);
  EXPECT_EQ(recovery.on_crash(start + 5min), AfterCrash::reload);
}

TEST(CrashRecovery, TheRestartPageLoadsTheStartPageWithTheFaultNotice) {
  // The fault notice is a query added to the start address, and the restart page returns to that
  // address with location.replace.
  const std::string start = tillora::platform::restarted_start_page("tillora://localhost/");
  EXPECT_EQ(start, "tillora://localhost/?restarted=after-fault");
  const std::string page = tillora::platform::restart_page_html(start);
  EXPECT_NE(page.find(">Restart</button>"), std::string::npos);
  EXPECT_NE(page.find("location.replace(\"tillora://localhost/?restarted=after-fault\")"),
            std::string::npos);
}

// An unknown count (nullopt) or zero queued sales asks nothing in a window, and the title then
// says "1 sale" or "3 sales". A kiosk always asks. It needs the PIN only when one is set, and the
// queue count goes into the detail instead.
TEST(CloseQuestion, AsksWhatTheModeAndTheQueueCallFor) {
  struct Case {
    bool kiosk;
    std::optional<int> queued;
    bool pin_set;
    bool ask;
    std::string title;
    std::string detail;
    bool needs_pin;
  };
  const Case cases[] = {
      {false, 0, false, false, "", "", false},
      {false, std::nullopt, false, false, "", "", false},
      {false, 3, true, true, "3 sales are not uploaded yet. Close anyway?", "", false},
      {false, 1, false, true, "1 sale is not uploaded yet. Close anyway?", "", false},
      {true, 0, false, true, "Close Tillora POS?", "Every sale is uploaded.", false},
      {true, 2, true, true, "Close Tillora POS?", "2 sales are not uploaded yet.", true},
      {true, std::nullopt, true, true, "Close Tillora POS?", "", true},
  };
  for (const auto& c : cases) {
    const auto question = close_question(c.kiosk, c.queued, c.pin_set);
    // Names a case by mode and queue, or "unknown" when the count is missing.
    const std::string name = std::string(c.kiosk ? "kiosk" : "window") + " with " +
                             (c.queued ? std::to_string(*c.queued) : "unknown");
    EXPECT_EQ(question.ask, c.ask) << name;
    EXPECT_EQ(question.title, c.title) << name;
    EXPECT_EQ(question.detail, c.detail) << name;
    EXPECT_EQ(question.needs_pin, c.needs_pin) << name;
  }
}

// The origin must match exactly. A longer host such as localhost.example.com fails, and so does a
// userinfo form that really points at example.com. A blob address stays only when its inner origin
// is the kiosk's own, about:blank stays, and data: addresses leave.
TEST(InterfaceAddress, AKioskStaysOnItsOwnOrigin) {
  const char* origin = "tillora://localhost";
  struct Case {
    const char* uri;
    bool stays;
  };
  const Case cases[] = {
      {"tillora://localhost/", true},
      {"tillora://localhost", true},
      {"tillora://localhost/pos?x=1#top", true},
      {"tillora://localhost?restarted=after-fault", true},
      {"blob:tillora://localhost/2b1e6c7a", true},
      {"about:blank", true},
      {"https://example.com/", false},
      {"http://127.0.0.1:8787/api/v1/pos/products", false},
      {"file:///etc/passwd", false},
      {"tillora://localhost.example.com/", false},
      {"tillora://localhost:1@example.com/", false},
      {"blob:https://example.com/2b1e6c7a", false},
      {"data:text/html,<h1>away</h1>", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stays_in_interface(c.uri, origin), c.stays) << c.uri;
  }
}

}  // namespace
