#pragma once

#include <string>

namespace tillora::desktop_check {

// What the X display shows, taken from the server itself: the picture a person at the till sees,
// whichever way the web view drew it.
struct ScreenPicture {
  std::string png;
  // Every pixel the same colour: a window that drew nothing.
  bool blank = true;
};

// Takes the whole screen of $DISPLAY; throws when it cannot be opened or read.
ScreenPicture take_screen_picture();

}  // namespace tillora::desktop_check
