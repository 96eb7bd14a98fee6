#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "temp_folder.hpp"
#include "webdriver_client.hpp"
#include "webdriver_session.hpp"

// The real window under Xvfb, driven through WebKitGTK's WebDriver with nothing but what any
// page of the interface can do: the start page comes from the embedded table, the bridge answers
// and refuses as it should, the database file appears in WAL mode and local storage outlives the
// process.
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tillora::desktop_check::eventually;
using tillora::desktop_check::TempFolder;
using tillora::desktop_check::WebDriverClient;
using tillora::desktop_check::WebDriverProcess;
using namespace std::chrono_literals;

// Limits only for a run that has gone wrong; a healthy one is far quicker.
constexpr auto kStartLimit = 90s;
constexpr auto kPageLimit = 60s;

// One run of the till, started by the driver with the flag that lets the session drive it.
class TillWindow {
 public:
  TillWindow(int driver_port, const fs::path& data_dir) : browser_(driver_port) {
    tillora::desktop_check::start_till_session(
        browser_,
        {TILLORA_POS_BINARY, {"--data-dir", data_dir.string(), "--server", "http://127.0.0.1:9"}},
        kStartLimit);
  }

  // Runs `expression` (a Promise) in the page and answers what it settled to; errors of any
  // frame's realm count as errors.
  json settle(const std::string& expression) {
    return browser_.execute("return Promise.resolve(" + expression +
                            ").then((value) => ({ value }), (error) => ({ error: "
                            "Object.prototype.toString.call(error) === '[object Error]' ? "
                            "error.message : 'not an Error: ' + String(error) }));");
  }

  WebDriverClient& browser() { return browser_; }

 private:
  WebDriverClient browser_;
};

std::string invoke(const std::string& command, const json& args) {
  return "window.__TILLORA__.invoke(" + json(command).dump() + ", " + args.dump() + ")";
}

class WindowSmoke : public ::testing::Test {
 protected:
  const fs::path results_ = TILLORA_TEST_RESULTS;
  const TempFolder folder_{"tillora-window"};
  const fs::path& data_ = folder_.path();
};

TEST_F(WindowSmoke, StartsFromTheEmbeddedTableWithAWorkingBridgeAndLastingStorage) {
  const WebDriverProcess driver(results_ / "window-smoke" / "webdriver.log");
  const int driver_port = driver.port();
  const std::string db = "sqlite:tillora-pos.db";
  const std::string remembered = "kept-" + std::to_string(::getpid());
  {
    TillWindow till(driver_port, data_);
    auto& page = till.browser();

    const json facts = page.execute(
        "return { title: document.title, mount: !!document.getElementById('tillora-pos'),"
        " scripts: [...document.scripts].map((s) => s.src),"
        " serverUrl: window.__TILLORA__.serverUrl, width: window.innerWidth,"
        " height: window.innerHeight };");
    EXPECT_EQ(facts["title"], "Tillora POS");
    EXPECT_EQ(facts["mount"], true);
    EXPECT_EQ(facts["serverUrl"], "http://127.0.0.1:9");
    EXPECT_EQ(facts["width"], 1280);
    EXPECT_EQ(facts["height"], 800);
    bool bundle = false;
    for (const auto& src : facts["scripts"]) {
      bundle = bundle || std::regex_match(src.get<std::string>(),
                                          std::regex(R"(tillora://localhost/assets/.+\.js)"));
    }
    EXPECT_TRUE(bundle) << facts["scripts"].dump();

    EXPECT_EQ(till.settle(invoke("sql.load", {{"db", db}})), json({{"value", db}}));
    EXPECT_EQ(till.settle(invoke(
                  "sql.select",
                  {{"db", db}, {"query", "SELECT 2 AS b, 'x' AS a"}, {"values", json::array()}})),
              json::parse(R"({"value":[{"b":2,"a":"x"}]})"));
    EXPECT_EQ(till.settle(invoke(
                  "sql.execute",
                  {{"db", "sqlite:never.db"}, {"query", "SELECT 1"}, {"values", json::array()}})),
              json({{"error", "database sqlite:never.db not loaded"}}));

    // A frame of the page's own origin that is not the top frame reaches the message handler but
    // not the bridge's secret: refused, and nothing runs.
    page.execute(
        "const frame = document.createElement('iframe'); frame.id = 'inner';"
        " frame.srcdoc = '<p>inner</p>'; document.body.appendChild(frame);");
    eventually(
        [&page] {
          return page.execute(
                     "const f = document.getElementById('inner');"
                     " return !!(f && f.contentWindow && f.contentWindow.webkit);") == true;
        },
        kPageLimit, "the inner frame");
    EXPECT_EQ(
        till.settle(
            "document.getElementById('inner').contentWindow.webkit.messageHandlers"
            ".tillora.postMessage({ command: 'sql.execute', args: " +
            json({{"db", db}, {"query", "CREATE TABLE planted (x)"}, {"values", json::array()}})
                .dump() +
            " })"),
        json({{"error", "Command sql.execute not allowed by ACL"}}));
    EXPECT_EQ(
        till.settle(invoke("sql.select", {{"db", db},
                                          {"query",
                                           "SELECT count(*) AS n FROM sqlite_master WHERE name = "
                                           "'planted'"},
                                          {"values", json::array()}})),
        json::parse(R"({"value":[{"n":0}]})"));

    page.execute("localStorage.setItem('smoke', " + json(remembered).dump() + ");");
    const std::string png = page.screenshot_png();
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    std::ofstream(results_ / "window-smoke" / "window.png", std::ios::binary) << png;
  }

  std::ifstream file(data_ / "tillora-pos.db", std::ios::binary);
  std::array<char, 20> header{};
  ASSERT_TRUE(file.read(header.data(), header.size())) << "no database file in --data-dir";
  EXPECT_EQ(header[18], 2) << "write-ahead log recorded in the file";
  EXPECT_TRUE(fs::is_directory(data_ / "webview")) << "web view profile inside --data-dir";

  TillWindow again(driver_port, data_);
  EXPECT_EQ(again.browser().execute("return localStorage.getItem('smoke');"), remembered);
}

}  // namespace
