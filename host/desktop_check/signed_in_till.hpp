#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "temp_folder.hpp"
#include "webdriver_client.hpp"
#include "webdriver_session.hpp"

namespace tillora::desktop_check {

// hq with its demo data, the driver, and a till in the window signed in on its dashboard, for one
// test. `till_args` go to the till after the server and data folder (e.g. "--kiosk").
class SignedInTill {
 public:
  explicit SignedInTill(const std::string& logs_name,
                        const std::vector<std::string>& till_args = {});

  // The element id of the first match of `css`, once there is one.
  std::string element(const std::string& css);
  // Clicks the first element matching `css` whose text holds `text`, once there is one.
  void click_on(const std::string& css, const std::string& text);
  // Waits until the page's text holds `text`.
  void wait_for_text(const std::string& text);
  // The till's diagnostic log as it stands.
  [[nodiscard]] std::string log() const;
  // Waits until the till's log holds `line`.
  void wait_for_log(const std::string& line) const;
  // Stops hq, so that what the till sends from now on waits in its queue.
  void stop_hq() { hq_.reset(); }

  WebDriverClient& browser() { return browser_; }
  [[nodiscard]] pid_t driver_pid() const { return driver_.pid(); }
  [[nodiscard]] const std::filesystem::path& data() const { return data_.path(); }

 private:
  std::filesystem::path logs_;
  TempFolder data_{"tillora-counter"};
  std::optional<ChildProcess> hq_;
  WebDriverProcess driver_;
  WebDriverClient browser_;
};

// Limits only for a run that has gone wrong; a healthy one is far quicker.
inline constexpr std::chrono::seconds kStartLimit{90};
inline constexpr std::chrono::seconds kScreenLimit{60};

}  // namespace tillora::desktop_check
