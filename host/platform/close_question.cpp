/*
 * Decides what closing asks from the kiosk flag, the page's count of queued sales and whether an
 * exit PIN is set. It keeps no state, so each close works it out again.
 */
#include "platform/close_question.hpp"

namespace tillora::platform {
namespace {

std::string queued_line(int queued) {
  return queued == 1 ? "1 sale is not uploaded yet."
                     : std::to_string(queued) + " sales are not uploaded yet.";
}

}  // namespace

CloseQuestion close_question(bool kiosk, std::optional<int> queued, bool pin_set) {
  if (kiosk) {
    std::string detail;
    if (queued) {
      // In a kiosk an unknown count leaves the detail empty, and a count of zero says every sale
      // is uploaded.
      detail = *queued > 0 ? queued_line(*queued) : "Every sale is uploaded.";
    }
    return {.ask = true, .title = "Close Tillora POS?", .detail = detail, .needs_pin = pin_set};
  }
  if (queued && *queued > 0) {
    return {.ask = true,
            .title = queued_line(*queued) + " Close anyway?",
            .detail = "",
            .needs_pin = false};
  }
  // A normal window with an unknown count or none queued gets ask false, so it closes at once.
  return {};
}

}  // namespace tillora::platform
