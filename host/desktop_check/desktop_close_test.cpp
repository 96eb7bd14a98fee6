/*
 * Drives the till's close path through an X11 desktop. Each test asks the window manager to close
 * the window, waits for a log line and the close dialog, and types into that dialog. It then
 * checks the process tree to see whether the till still runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "process_tree.hpp"
#include "signed_in_till.hpp"
#include "webdriver_session.hpp"
#include "x11_desktop.hpp"

// Closing the till's window as a desktop closes it (the close button, Alt+F4: WM_DELETE_WINDOW):
// with sales still queued the window asks first, and a kiosk closes only for its exit PIN.
namespace {

using tillora::desktop_check::descendants_named;
using tillora::desktop_check::eventually;
using tillora::desktop_check::kScreenLimit;
using tillora::desktop_check::SignedInTill;
using tillora::desktop_check::X11Desktop;

constexpr const char* kTitle = "Tillora POS";

// Looks for the till by process name among the driver's descendants, so the result turns false
// once the till has exited.
bool till_running(const SignedInTill& till) {
  return !descendants_named(till.driver_pid(), "tillora-pos").empty();
}

void wait_for_dialog(X11Desktop& desktop) {
  eventually([&] { return desktop.shows_dialog_of(kTitle); }, kScreenLimit,
             "the close question's dialog");
}

void wait_for_no_dialog(X11Desktop& desktop) {
  eventually([&] { return !desktop.shows_dialog_of(kTitle); }, kScreenLimit,
             "the close question's dialog to go");
}

TEST(DesktopClose, AsksWhileSalesAreQueuedAndClosesOnlyWhenTold) {
  SignedInTill till("desktop-close");
  X11Desktop desktop;
  till.wait_for_text("products available");
  // With hq stopped, the completed sale stays queued, which gives the one queued sale the close
  // question reports.
  till.stop_hq();
  till.click_on("button.card", "Point of Sale");
  till.browser().click(till.element(".product-card"));
  till.click_on("button", "Pay Cash");
  till.click_on("button", "Complete Sale");
  till.element("[aria-label='Sale recorded'] .reference");

  desktop.ask_to_close(kTitle);
  till.wait_for_log(
      "closing asked with 1 sales queued: \"1 sale is not uploaded yet. Close anyway?\"");
  wait_for_dialog(desktop);
  // Escape calls the close off: the log says so and the dialog goes away.
  desktop.type_into_dialog_of(kTitle, "", "Escape");
  till.wait_for_log("closing was called off");
  wait_for_no_dialog(desktop);
  EXPECT_TRUE(till_running(till));
  // A non-empty title read through the page shows the page still runs scripts, not only that the
  // process exists.
  EXPECT_EQ(till.browser().execute("return document.title.length > 0"), true);

  // Enter keeps the till open: only the Close button closes it.
  desktop.ask_to_close(kTitle);
  wait_for_dialog(desktop);
  desktop.type_into_dialog_of(kTitle, "", "Return");
  wait_for_no_dialog(desktop);
  EXPECT_TRUE(till_running(till));
  desktop.ask_to_close(kTitle);
  wait_for_dialog(desktop);
  // Alt_L+l, unlike Return, closes the till, as the log line and the ended process show.
  desktop.type_into_dialog_of(kTitle, "", "Alt_L+l");
  till.wait_for_log("closing the till");
  eventually([&] { return !till_running(till); }, kScreenLimit, "the till to end");
}

TEST(DesktopClose, KioskClosesOnlyForItsExitPin) {
  SignedInTill till("desktop-kiosk-close", {"--kiosk"});
  X11Desktop desktop;
  // Sets the exit PIN through the `exit_pin.change` bridge command, with an empty current PIN.
  till.browser().execute(
      "window.__TILLORA__.invoke('exit_pin.change', {pin: '2468', current: ''}); return true;");
  till.wait_for_log("the exit PIN was set");

  desktop.ask_to_close(kTitle);
  // With no sales queued, the kiosk still asks first, with the plain close question.
  till.wait_for_log("closing asked with 0 sales queued: \"Close Tillora POS?\"");
  wait_for_dialog(desktop);
  desktop.type_into_dialog_of(kTitle, "1357", "Return");
  till.wait_for_log("a wrong exit PIN was typed");
  // A wrong PIN leaves the dialog open and the till running.
  EXPECT_TRUE(desktop.shows_dialog_of(kTitle));
  EXPECT_TRUE(till_running(till));

  desktop.type_into_dialog_of(kTitle, "2468", "Return");
  till.wait_for_log("closing the till");
  eventually([&] { return !till_running(till); }, kScreenLimit, "the till to end");
}

}  // namespace
