#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "child_process.hpp"
#include "printing/fake/escpos_transcript.hpp"
#include "printing/fake/fake_printer.hpp"
#include "temp_folder.hpp"
#include "webdriver_client.hpp"
#include "webdriver_session.hpp"

// One sale in the real window to a network receipt printer: the till started with --printer at
// the fake printer opens the drawer on the cash sale, and "Print Receipt" sends the receipt that
// carries the sale's reference, ₹ drawn as a raster band, and the cut.
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tillora::desktop_check::ChildProcess;
using tillora::desktop_check::eventually;
using tillora::desktop_check::required_environment;
using tillora::desktop_check::TempFolder;
using tillora::desktop_check::WebDriverClient;
using tillora::desktop_check::WebDriverProcess;
using tillora::printing::FakePrinter;
using namespace std::chrono_literals;

constexpr const char* kEmail = "cashier@tillora.test";
constexpr const char* kPassword = "desktop-printer-4410";
// Limits only for a run that has gone wrong; a healthy one is far quicker.
constexpr auto kStartLimit = 90s;
constexpr auto kScreenLimit = 60s;

std::string element(WebDriverClient& browser, const std::string& css) {
  return tillora::desktop_check::wait_for_element(browser, css, kScreenLimit);
}

// Clicks the first element matching `css` whose text holds `text`, once there is one.
void click_on(WebDriverClient& browser, const std::string& css, const std::string& text) {
  const std::string mark = "check-" + std::to_string(std::hash<std::string>{}(css + text));
  const std::string script = "const found = [...document.querySelectorAll(" + json(css).dump() +
                             ")].find((e) => e.textContent.includes(" + json(text).dump() +
                             ")); if (found) found.setAttribute('data-check', " +
                             json(mark).dump() + "); return !!found;";
  eventually([&] { return browser.execute(script) == true; }, kScreenLimit, text);
  browser.click(element(browser, "[data-check='" + mark + "']"));
}

std::string transcript(const FakePrinter& printer) {
  return tillora::printing::read_transcript(printer.received()).text();
}

}  // namespace

TEST(DesktopReceiptPrinter, PrintsACashSaleToTheNetworkPrinterAndOpensTheDrawer) {
  const fs::path logs =
      fs::path(required_environment("TILLORA_TEST_RESULTS")) / "desktop-receipt-printer";
  const TempFolder data("tillora-receipt-printer");
  const FakePrinter printer;

  ChildProcess hq({required_environment("TILLORA_HQ_BINARY"), "--port", "0", "--seed", "demo",
                   "--demo-email", kEmail, "--demo-password", kPassword},
                  logs / "hq.log");
  const std::string hq_url = hq.wait_for_output(
      std::regex(R"(tillora-hq listening on (http://127\.0\.0\.1:\d+))"), kStartLimit);
  const WebDriverProcess driver(logs / "webdriver.log");
  WebDriverClient browser(driver.port());
  tillora::desktop_check::start_till_session(
      browser,
      {required_environment("TILLORA_POS_BINARY"),
       {"--server", hq_url, "--data-dir", data.path().string(), "--printer",
        "tcp://127.0.0.1:" + std::to_string(printer.port())}},
      kStartLimit);

  browser.type(element(browser, "#login-email"), kEmail);
  browser.type(element(browser, "#login-password"), kPassword);
  browser.click(element(browser, "button.submit"));
  click_on(browser, "button.card", "Point of Sale");
  browser.click(element(browser, ".product-card"));
  click_on(browser, "button", "Pay Cash");
  click_on(browser, "button", "Complete Sale");
  const std::string reference_field = element(browser, "[aria-label='Sale recorded'] .reference");
  std::string reference;
  eventually(
      [&] {
        reference = browser.text(reference_field);
        return !reference.empty();
      },
      kScreenLimit, "the sale's reference");
  // Receipts print only when asked by default; the drawer opens on a cash sale at once.
  eventually([&] { return transcript(printer).find("[DRAWER pin2 100/100]") != std::string::npos; },
             kScreenLimit, "the drawer's pulse");
  EXPECT_EQ(transcript(printer).find(reference), std::string::npos);

  click_on(browser, "button", "Print Receipt");
  eventually([&] { return transcript(printer).find("[CUT partial]") != std::string::npos; },
             kScreenLimit, "the receipt's cut");
  const std::string lines = transcript(printer);
  const auto at_reference = lines.find(reference);
  ASSERT_NE(at_reference, std::string::npos) << lines;
  EXPECT_NE(lines.find("[RASTER 576×", at_reference), std::string::npos) << lines;
  EXPECT_GT(lines.find("[CUT partial]"), at_reference) << lines;
  EXPECT_EQ(lines.find("DUPLICATE"), std::string::npos) << lines;
}
