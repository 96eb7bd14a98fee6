#pragma once

#include <optional>
#include <string>

namespace tillora::platform {

// What closing the main window asks before it closes.
struct CloseQuestion {
  bool ask = false;    // false: close at once
  std::string title;   // the question
  std::string detail;  // the queued-sales line under it, if any
  bool needs_pin = false;
};

// `queued` is the page's count of sales not yet uploaded; none when the page could not answer
// (it is not up, or has crashed). A kiosk always asks, with the exit PIN when one is set; a
// normal window asks only while sales are queued.
CloseQuestion close_question(bool kiosk, std::optional<int> queued, bool pin_set);

}  // namespace tillora::platform
