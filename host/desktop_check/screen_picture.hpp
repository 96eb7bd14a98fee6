#pragma once

#include <string>
#include <vector>

namespace tillora::desktop_check {

// What the X display shows, taken from the server itself: the picture a person at the till sees,
// whichever way the web view drew it.
struct ScreenPicture {
  std::string png;  // empty when taken without it
  // Every pixel the same colour: a window that drew nothing.
  bool blank = true;
  int width = 0;
  int height = 0;
  // Three bytes a pixel, row after row.
  std::vector<unsigned char> rgb;
};

// The share (0 to 1) of pixels whose colour differs between two pictures of the same screen; 1
// when their sizes differ.
double share_differing(const ScreenPicture& first, const ScreenPicture& second);

// Takes the whole screen of $DISPLAY, as PNG too when `as_png`; throws when it cannot be opened
// or read.
ScreenPicture take_screen_picture(bool as_png = true);

}  // namespace tillora::desktop_check
