#include "platform/window_size.hpp"

#include <algorithm>

namespace tillora::platform {
namespace {

// Room left for the window manager's title bar and frame.
constexpr int kFrame = 40;

}  // namespace

WindowSize window_size_for(Size work_area) {
  const Size minimum{std::min(kMinimumSize.width, work_area.width),
                     std::min(kMinimumSize.height, work_area.height)};
  if (work_area.width >= kWindowSize.width && work_area.height >= kWindowSize.height + kFrame) {
    return {.size = kWindowSize, .minimum = minimum, .maximised = false};
  }
  return {.size = work_area, .minimum = minimum, .maximised = true};
}

}  // namespace tillora::platform
