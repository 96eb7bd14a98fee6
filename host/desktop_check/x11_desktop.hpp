#pragma once

#include <memory>
#include <string>

// The till's window spoken to as a desktop speaks to it, under Xvfb with no window manager: the
// close request that a title bar's close button or Alt+F4 sends, and keys typed into a dialog.
namespace tillora::desktop_check {

class X11Desktop {
 public:
  // The display named by DISPLAY; throws when it cannot be opened or has no XTest.
  X11Desktop();
  X11Desktop(const X11Desktop&) = delete;
  X11Desktop& operator=(const X11Desktop&) = delete;
  X11Desktop(X11Desktop&&) = delete;
  X11Desktop& operator=(X11Desktop&&) = delete;
  ~X11Desktop();

  // Whether a top-level window titled `title` is on the screen.
  bool shows_window(const std::string& title);
  // Sends WM_DELETE_WINDOW to the top-level window titled `title`; throws when there is none.
  void ask_to_close(const std::string& title);
  // Whether a dialog of the window titled `title` is on the screen.
  bool shows_dialog_of(const std::string& title);
  // Gives the dialog of the window titled `title` the keyboard and types `text` into it, then
  // each key of `keys` by its X name ("Return", "Escape"; "Alt_L+l" holds the first down).
  void type_into_dialog_of(const std::string& title, const std::string& text,
                           const std::string& keys);

 private:
  struct Connection;
  std::unique_ptr<Connection> x_;
};

}  // namespace tillora::desktop_check
