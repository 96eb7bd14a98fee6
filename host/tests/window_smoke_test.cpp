#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>

#include "pdf_text.hpp"
#include "screen_picture.hpp"
#include "temp_folder.hpp"
#include "webdriver_client.hpp"
#include "webdriver_session.hpp"

// The real window under Xvfb, driven through WebKitGTK's WebDriver with nothing but what any
// page of the interface can do: the start page comes from the embedded table, the bridge answers
// and refuses as it should, the database file appears in WAL mode, local storage and cookies
// outlive the process; downloads land in the download folder without a dialog; prints go to PDF
// files under --automation, also from a window the page opened and wrote; and no page can frame
// the interface.
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tillora::desktop_check::eventually;
using tillora::desktop_check::take_screen_picture;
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

// A plain web site on loopback: a first-party page on which the web view keeps cookies.
class CookieSite {
 public:
  CookieSite() {
    server_.Get("/", [](const httplib::Request&, httplib::Response& reply) {
      reply.set_content("<!doctype html><title>site</title><p>site</p>", "text/html");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Bound and listening already: requests wait in the backlog until the thread serves them.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  CookieSite(const CookieSite&) = delete;
  CookieSite& operator=(const CookieSite&) = delete;
  CookieSite(CookieSite&&) = delete;
  CookieSite& operator=(CookieSite&&) = delete;
  ~CookieSite() {
    server_.stop();
    thread_.join();
  }

  [[nodiscard]] std::string url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Leaves the interface for `url` and waits until its page has loaded.
void visit(WebDriverClient& page, const std::string& url) {
  page.execute("location.href = " + json(url).dump() + ";");
  eventually(
      [&] {
        return page.execute("return location.href === " + json(url).dump() +
                            " && document.readyState === 'complete';") == true;
      },
      kPageLimit, url);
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
  const CookieSite site;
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

    // Large commands cross through the scheme's bridge path with the same values and errors; a
    // plain request to that path without the script's secret runs nothing.
    const std::string long_text(200'000, 'x');
    EXPECT_EQ(
        till.settle(invoke(
            "sql.batch",
            {{"db", db},
             {"statements",
              json::array({{{"query", "CREATE TABLE large (t TEXT)"}, {"values", json::array()}},
                           {{"query", "INSERT INTO large VALUES (?), (?)"},
                            {"values", {long_text, long_text + "é"}}}})}})),
        json({{"value", {2, 2}}}));
    EXPECT_EQ(till.settle(invoke("sql.select", {{"db", db},
                                                {"query", "SELECT t FROM large ORDER BY rowid"},
                                                {"values", json::array()}})),
              json({{"value", json::array({{{"t", long_text}}, {{"t", long_text + "é"}}})}}));
    EXPECT_EQ(till.settle(invoke(
                  "sql.execute",
                  {{"db", "sqlite:never.db"}, {"query", "SELECT ?"}, {"values", {long_text}}})),
              json({{"error", "database sqlite:never.db not loaded"}}));
    EXPECT_EQ(
        till.settle("fetch('tillora://localhost/__tillora__/invoke', { method: 'POST', body: " +
                    json(json({{"command", "sql.execute"},
                               {"args",
                                {{"db", db},
                                 {"query", "CREATE TABLE planted_by_fetch (x)"},
                                 {"values", json::array()}}}})
                             .dump())
                        .dump() +
                    " }).then((reply) => reply.json())"),
        json({{"value", {{"ok", false}, {"error", "Command sql.execute not allowed by ACL"}}}}));

    EXPECT_EQ(
        till.settle(invoke("sql.select", {{"db", db},
                                          {"query",
                                           "SELECT count(*) AS n FROM sqlite_master WHERE name "
                                           "LIKE 'planted%'"},
                                          {"values", json::array()}})),
        json::parse(R"({"value":[{"n":0}]})"));

    page.execute("localStorage.setItem('smoke', " + json(remembered).dump() + ");");
    const auto picture = take_screen_picture();
    EXPECT_FALSE(picture.blank) << "the window drew nothing on the screen";
    std::ofstream(results_ / "window-smoke" / "window.png", std::ios::binary) << picture.png;

    visit(page, site.url());
    page.execute("document.cookie = 'smoke=" + remembered + "; max-age=3600; path=/';");
  }

  std::ifstream file(data_ / "tillora-pos.db", std::ios::binary);
  std::array<char, 20> header{};
  ASSERT_TRUE(file.read(header.data(), header.size())) << "no database file in --data-dir";
  EXPECT_EQ(header[18], 2) << "write-ahead log recorded in the file";
  EXPECT_TRUE(fs::is_directory(data_ / "webview")) << "web view profile inside --data-dir";

  TillWindow again(driver_port, data_);
  EXPECT_EQ(again.browser().execute("return localStorage.getItem('smoke');"), remembered);
  visit(again.browser(), site.url());
  EXPECT_EQ(again.browser().execute("return document.cookie;"), "smoke=" + remembered);
}

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(WindowSmoke, PrintsOpensWindowsAndDownloadsWithoutDialogsAndCannotBeFramed) {
  // The user's download folder as xdg-user-dir reads it; the till inherits it through the driver.
  const fs::path downloads = data_ / "Downloads";
  fs::create_directories(downloads);
  std::ofstream(data_ / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << downloads.string() << "\"\n";
  ::setenv("XDG_CONFIG_HOME", data_.c_str(), 1);
  std::ofstream(downloads / "sales.csv") << "kept";

  const WebDriverProcess driver(results_ / "window-smoke" / "webdriver-print.log");
  TillWindow till(driver.port(), data_);
  auto& page = till.browser();

  // Framing is refused by the interface's own answers, whoever the framing page is.
  const json headers = till.settle(
      "fetch('/').then((r) => [r.headers.get('content-security-policy'),"
      " r.headers.get('x-frame-options'), r.headers.get('content-type')])");
  EXPECT_EQ(headers, json({{"value", {"frame-ancestors 'none'", "DENY", "text/html"}}}));
  page.execute(
      "const frame = document.createElement('iframe'); frame.id = 'framed';"
      " frame.onload = () => { frame.dataset.loaded = '1'; };"
      " frame.src = 'tillora://localhost/'; document.body.appendChild(frame);");
  eventually(
      [&page] {
        return page.execute("return document.getElementById('framed').dataset.loaded === '1';") ==
               true;
      },
      kPageLimit, "the framed page's load event");
  EXPECT_EQ(page.execute("const d = document.getElementById('framed').contentDocument;"
                         " return !!(d && d.getElementById('tillora-pos'));"),
            false)
      << "the interface shows inside a frame";

  // A download is saved without a dialog beside, never over, a file of the same name.
  page.execute(
      "const a = document.createElement('a');"
      " a.href = URL.createObjectURL(new Blob(['name,total\\nA,1'], { type: 'text/csv' }));"
      " a.download = 'sales.csv'; document.body.appendChild(a); a.click();");
  eventually([&] { return file_text(downloads / "sales (1).csv") == "name,total\nA,1"; },
             kPageLimit, "the download in " + downloads.string());
  EXPECT_EQ(file_text(downloads / "sales.csv"), "kept");

  // window.open() needs a user's click, as the invoice's Print button gives it: the page writes
  // the document into the new window and prints it from there.
  page.execute(R"(
    const button = document.createElement('button');
    button.id = 'compose';
    button.textContent = 'compose';
    button.style = 'position:fixed;top:0;left:0;z-index:99999';
    button.onclick = () => {
      const w = window.open('', '_blank', 'width=700,height=500');
      window.composed = w;
      w.document.write('<!doctype html><title>doc</title><h1>Invoice SMOKE-77</h1>' +
                       '<p>Rupees Twelve Only</p>');
      w.document.close();
      window.composedFacts = { bridge: typeof w.__TILLORA__ };
      window.composedFetch = w.fetch('tillora://localhost/__tillora__/invoke', {
        method: 'POST', body: '{"command": "sql.close", "args": {}}' }).then((r) => r.status);
      w.print();
    };
    document.body.appendChild(button);)");
  page.click(tillora::desktop_check::wait_for_element(page, "#compose", kPageLimit));
  eventually([&page] { return page.execute("return !!window.composedFacts;") == true; }, kPageLimit,
             "the composed window");
  EXPECT_EQ(page.execute("return window.composedFacts;"), json({{"bridge", "undefined"}}))
      << "a window the page opens has no bridge";
  EXPECT_EQ(page.execute("return window.composedFetch;"), 403)
      << "nor the bridge's path of the scheme";

  page.execute(
      "document.body.insertAdjacentHTML('beforeend', '<p>Main page SMOKE-88</p>');"
      " setTimeout(() => window.print(), 0);");
  const fs::path prints = data_ / "prints";
  const auto printed = [&prints](const std::string& text) {
    for (const fs::path& pdf : tillora::desktop_check::pdf_files(prints)) {
      if (tillora::desktop_check::pdf_text(pdf).find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  };
  eventually([&] { return printed("SMOKE-77") && printed("Rupees Twelve Only"); }, kPageLimit,
             "the composed document's PDF in " + prints.string());
  eventually([&] { return printed("SMOKE-88"); }, kPageLimit,
             "the main page's PDF in " + prints.string());
  EXPECT_EQ(tillora::desktop_check::pdf_files(prints).size(), 2U);

  page.execute("window.composed.close();");
  eventually([&page] { return page.execute("return window.composed.closed;") == true; }, kPageLimit,
             "the composed window to close");
}

}  // namespace
