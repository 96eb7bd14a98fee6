#pragma once

namespace tillora::platform {

struct Size {
  int width = 0;
  int height = 0;
};

// How the main window opens on a screen whose work area (the screen less its panels) is given.
struct WindowSize {
  Size size;
  Size minimum;
  bool maximised = false;
};

inline constexpr Size kWindowSize{1280, 800};
inline constexpr Size kMinimumSize{1024, 680};

// 1280 × 800 where that fits with a title bar above it; on a smaller work area the window opens
// maximised at the work area's size, so nothing of the page hangs below the screen's edge. The
// 1024 × 680 minimum holds where the work area allows it, else the work area is the minimum.
WindowSize window_size_for(Size work_area);

}  // namespace tillora::platform
