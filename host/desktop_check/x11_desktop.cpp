#include "x11_desktop.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tillora::desktop_check {

struct X11Desktop::Connection {
  Display* display = XOpenDisplay(nullptr);
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&&) = delete;
  Connection& operator=(Connection&&) = delete;
  ~Connection() {
    if (display != nullptr) {
      XCloseDisplay(display);
    }
  }
};

namespace {

std::vector<Window> mapped_top_levels(Display* display) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> found;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return found;
  }
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      found.push_back(children[i]);
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}

std::string title_of(Display* display, Window window) {
  XTextProperty property{};
  if (XGetWMName(display, window, &property) == 0 || property.value == nullptr) {
    return {};
  }
  std::string title(reinterpret_cast<const char*>(property.value), property.nitems);
  XFree(property.value);
  return title;
}

std::optional<Window> window_titled(Display* display, const std::string& title) {
  for (const Window window : mapped_top_levels(display)) {
    if (title_of(display, window) == title) {
      return window;
    }
  }
  return std::nullopt;
}

std::optional<Window> dialog_of(Display* display, Window owner) {
  for (const Window window : mapped_top_levels(display)) {
    Window transient_for = 0;
    if (XGetTransientForHint(display, window, &transient_for) != 0 && transient_for == owner) {
      return window;
    }
  }
  return std::nullopt;
}

void press(Display* display, const std::string& name, bool down) {
  const KeySym symbol = XStringToKeysym(name.c_str());
  const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
  if (code == 0) {
    throw std::runtime_error("no key for \"" + name + "\" on this display");
  }
  XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
}

}  // namespace

X11Desktop::X11Desktop() : x_(std::make_unique<Connection>()) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  if (x_->display == nullptr ||
      XTestQueryExtension(x_->display, &event_base, &error_base, &major, &minor) == 0) {
    throw std::runtime_error("no X display with the XTest extension");
  }
}

X11Desktop::~X11Desktop() = default;

bool X11Desktop::shows_window(const std::string& title) {
  return window_titled(x_->display, title).has_value();
}

void X11Desktop::ask_to_close(const std::string& title) {
  Display* display = x_->display;
  const auto window = window_titled(display, title);
  if (!window) {
    throw std::runtime_error("no window titled \"" + title + "\"");
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = *window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, *window, False, NoEventMask, &event);
  XSync(display, False);
}

bool X11Desktop::shows_dialog_of(const std::string& title) {
  const auto window = window_titled(x_->display, title);
  return window && dialog_of(x_->display, *window).has_value();
}

void X11Desktop::type_into_dialog_of(const std::string& title, const std::string& text,
                                     const std::string& keys) {
  Display* display = x_->display;
  const auto window = window_titled(display, title);
  const auto dialog = window ? dialog_of(display, *window) : std::nullopt;
  if (!dialog) {
    throw std::runtime_error("no dialog of the window titled \"" + title + "\"");
  }
  // No window manager hands out the focus here; the dialog takes it as it would from one.
  XSetInputFocus(display, *dialog, RevertToParent, CurrentTime);
  for (const char character : text) {
    const std::string name(1, character);
    press(display, name, true);
    press(display, name, false);
  }
  std::istringstream chords(keys);
  std::string chord;
  while (chords >> chord) {
    const auto plus = chord.find('+');
    if (plus == std::string::npos) {
      press(display, chord, true);
      press(display, chord, false);
    } else {
      const std::string held = chord.substr(0, plus);
      const std::string key = chord.substr(plus + 1);
      press(display, held, true);
      press(display, key, true);
      press(display, key, false);
      press(display, held, false);
    }
  }
  XSync(display, False);
}

}  // namespace tillora::desktop_check
