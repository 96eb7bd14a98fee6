#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "process_tree.hpp"
#include "screen_picture.hpp"
#include "signed_in_till.hpp"
#include "webdriver_session.hpp"

// The till at the counter: the window loads its interface again after its web process dies, and on
// the commonest till screen (1366 × 768) the billing screen's action bar is on the screen.
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tillora::desktop_check::descendants_named;
using tillora::desktop_check::eventually;
using tillora::desktop_check::kScreenLimit;
using tillora::desktop_check::required_environment;
using tillora::desktop_check::share_differing;
using tillora::desktop_check::SignedInTill;
using tillora::desktop_check::take_screen_picture;

// WebKit ends a WebDriver session with the web process it drove, so the check sees the window's
// recovery from outside: the till lives on, a new web process starts under it, the log says the
// interface was loaded again, and the screen shows the dashboard again. The notice the reloaded
// dashboard shows is the dashboard's own test.
TEST(DesktopCounter, LoadsTheInterfaceAgainAfterTheWebProcessDies) {
  SignedInTill till("desktop-crash");
  till.wait_for_text("products available");
  const auto dashboard = take_screen_picture();
  const auto killed = descendants_named(till.driver_pid(), "WebKitWebProces");
  ASSERT_FALSE(killed.empty()) << "no web process under the driver";
  for (const pid_t pid : killed) {
    ASSERT_EQ(::kill(pid, SIGKILL), 0) << pid;
  }
  // Signed in on the dashboard again: the dead page's last picture stays on the screen until the
  // new page draws, so the screen must first change wholesale (the new page starting) and then
  // come back to what it showed before the crash (the notice and the sync line aside), not to the
  // sign-in screen or the Restart page.
  double differing = 1.0;
  bool redrawn = false;
  tillora::desktop_check::ScreenPicture now;
  const auto results = fs::path(required_environment("TILLORA_TEST_RESULTS"));
  try {
    eventually(
        [&] {
          now = take_screen_picture(false);
          differing = share_differing(dashboard, now);
          redrawn = redrawn || differing > 0.25;
          return redrawn && differing < 0.05;
        },
        kScreenLimit, "the dashboard on the screen again");
  } catch (const std::exception& error) {
    std::ofstream(results / "desktop-crash-before.png", std::ios::binary) << dashboard.png;
    std::ofstream(results / "desktop-crash-after.png", std::ios::binary)
        << take_screen_picture().png;
    FAIL() << error.what() << ": " << (redrawn ? "" : "never redrawn; ") << differing * 100
           << " % of the screen differs from before the crash";
  }
  till.wait_for_log("warning window: the web process crashed; loading the interface again");
  eventually(
      [&] {
        for (const pid_t pid : descendants_named(till.driver_pid(), "WebKitWebProces")) {
          if (std::find(killed.begin(), killed.end(), pid) == killed.end()) {
            return true;
          }
        }
        return false;
      },
      kScreenLimit, "a new web process");
  EXPECT_FALSE(descendants_named(till.driver_pid(), "tillora-pos").empty())
      << "the till ended with its page";
  const std::string logged = till.log();
  EXPECT_EQ(logged.find("Restart page"), std::string::npos) << logged;
}

TEST(DesktopCounter, ShowsTheBillingActionBarWhole) {
  SignedInTill till("desktop-small-screen");
  till.browser().click(till.element("button.card.primary"));
  till.element(".actions .pay-card");
  const json seen = till.browser().execute(R"(
    const box = (el) => el.getBoundingClientRect();
    const bar = box(document.querySelector('.actions'));
    const pay = [...document.querySelectorAll('.actions .action')]
      .filter((b) => /Pay Cash|Pay by Card/.test(b.textContent))
      .map((b) => box(b));
    return {
      screen: [screen.width, screen.height],
      window: [window.screenX, window.screenY, window.outerWidth, window.outerHeight],
      view: [window.innerWidth, window.innerHeight],
      bar: [bar.left, bar.top, bar.right, bar.bottom],
      pay: pay.map((b) => [b.left, b.top, b.right, b.bottom]),
    };
  )");
  const auto& screen = seen.at("screen");
  const auto& window = seen.at("window");
  const auto& view = seen.at("view");
  const std::string what = seen.dump();
  // The window is on the screen whole, and the bar and both pay buttons are in its view.
  EXPECT_LE(window.at(1).get<int>() + window.at(3).get<int>(), screen.at(1).get<int>()) << what;
  EXPECT_LE(window.at(0).get<int>() + window.at(2).get<int>(), screen.at(0).get<int>()) << what;
  EXPECT_LE(seen.at("bar").at(3).get<double>(), view.at(1).get<double>()) << what;
  ASSERT_EQ(seen.at("pay").size(), 2U) << what;
  for (const auto& button : seen.at("pay")) {
    EXPECT_GE(button.at(0).get<double>(), 0.0) << what;
    EXPECT_LE(button.at(2).get<double>(), view.at(0).get<double>()) << what;
    EXPECT_LE(button.at(3).get<double>(), view.at(1).get<double>()) << what;
  }
  const auto picture = take_screen_picture();
  EXPECT_FALSE(picture.blank);
  std::ofstream(
      fs::path(required_environment("TILLORA_TEST_RESULTS")) / "desktop-billing-1366x768.png",
      std::ios::binary)
      << picture.png;
}

}  // namespace
