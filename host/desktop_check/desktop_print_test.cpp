#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "child_process.hpp"
#include "pdf_text.hpp"
#include "temp_folder.hpp"
#include "webdriver_client.hpp"
#include "webdriver_session.hpp"

// The till's two printed documents, printed for real in the window under Xvfb: under --automation
// a print writes a PDF file into <data-dir>/prints instead of opening the dialog. A cashier's
// receipt carries the sale's reference; a B2B invoice, printed from the window the preview
// opens, carries its lines and its amount in words.
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tillora::desktop_check::ChildProcess;
using tillora::desktop_check::eventually;
using tillora::desktop_check::required_environment;
using tillora::desktop_check::TempFolder;
using tillora::desktop_check::WebDriverClient;
using tillora::desktop_check::WebDriverProcess;
using namespace std::chrono_literals;

constexpr const char* kEmail = "cashier@tillora.test";
constexpr const char* kPassword = "desktop-print-7731";
// Limits only for a run that has gone wrong; a healthy one is far quicker.
constexpr auto kStartLimit = 90s;
constexpr auto kScreenLimit = 60s;

std::string element(WebDriverClient& browser, const std::string& css) {
  return tillora::desktop_check::wait_for_element(browser, css, kScreenLimit);
}

// Clicks the first element matching `css` whose text holds `text`, once there is one: a real
// click, so the page may open a window from it.
void click_on(WebDriverClient& browser, const std::string& css, const std::string& text) {
  const std::string mark = "check-" + std::to_string(std::hash<std::string>{}(css + text));
  const std::string script = "const found = [...document.querySelectorAll(" + json(css).dump() +
                             ")].find((e) => e.textContent.includes(" + json(text).dump() +
                             ")); if (found) found.setAttribute('data-check', " +
                             json(mark).dump() + "); return !!found;";
  eventually([&] { return browser.execute(script) == true; }, kScreenLimit, text);
  browser.click(element(browser, "[data-check='" + mark + "']"));
}

// Whitespace folded, so a phrase the PDF breaks over lines still matches.
std::string folded(const std::string& text) {
  return std::regex_replace(text, std::regex(R"(\s+)"), " ");
}

bool printed(const fs::path& prints, const std::string& text) {
  for (const fs::path& pdf : tillora::desktop_check::pdf_files(prints)) {
    if (folded(tillora::desktop_check::pdf_text(pdf)).find(folded(text)) != std::string::npos) {
      return true;
    }
  }
  return false;
}

TEST(DesktopPrint, PrintsTheReceiptAndTheB2BInvoiceFromItsOwnWindow) {
  const fs::path logs = fs::path(required_environment("TILLORA_TEST_RESULTS")) / "desktop-print";
  const TempFolder data("tillora-print");
  const fs::path prints = data.path() / "prints";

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
       {"--server", hq_url, "--data-dir", data.path().string()}},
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
  click_on(browser, "button", "Print Receipt");
  eventually([&] { return printed(prints, reference); }, kScreenLimit,
             "the receipt with " + reference + " in " + prints.string());

  click_on(browser, "button", "New Sale");
  browser.click(element(browser, "a[aria-label='Back to home']"));
  click_on(browser, "button.card", "B2B Invoice");
  browser.type(element(browser, "input[placeholder='Search product by name or SKU...']"), "a");
  const std::string option = element(browser, ".product-search [role='option'] b");
  const std::string product = browser.text(option);
  browser.click(option);
  click_on(browser, "button", "👁 Preview");
  const std::string words = browser.text(element(browser, "#invoice-print-area .words"));
  ASSERT_FALSE(words.empty());
  click_on(browser, "button", "🖶 Print");
  eventually([&] { return printed(prints, product) && printed(prints, words); }, kScreenLimit,
             "the invoice with " + product + " and \"" + words + "\" in " + prints.string());
}

}  // namespace
