/*
 * Grabs the X display's root window into a GdkPixbuf and derives a blank flag, a packed RGB copy
 * and, if asked, a PNG from it; share_differing then compares two such grabs pixel by pixel.
 */
#include "screen_picture.hpp"

#include <gdk/gdk.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tillora::desktop_check {
namespace {

// Deleter for unique_ptr, so the pixbuf is released on every path out of take_screen_picture,
// throws included.
struct Unref {
  void operator()(GdkPixbuf* pixbuf) const { g_object_unref(pixbuf); }
};

bool one_colour(const GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const auto row_bytes = static_cast<size_t>(width) * gdk_pixbuf_get_n_channels(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  const auto pixel_bytes = static_cast<size_t>(gdk_pixbuf_get_n_channels(pixbuf));
  for (int y = 0; y < height; ++y) {
    const guint8* row = pixels + static_cast<ptrdiff_t>(y) * stride;
    // Each pixel is compared with the very first one; stepping over row_bytes rather than stride
    // skips the padding at the end of each row.
    for (size_t x = 0; x < row_bytes; x += pixel_bytes) {
      if (std::memcmp(row + x, pixels, pixel_bytes) != 0) {
        return false;
      }
    }
  }
  return true;
}

std::vector<unsigned char> rgb_of(const GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const auto channels = static_cast<size_t>(gdk_pixbuf_get_n_channels(pixbuf));
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  std::vector<unsigned char> rgb;
  rgb.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    const guint8* row = pixels + static_cast<ptrdiff_t>(y) * stride;
    for (size_t x = 0; x < static_cast<size_t>(width) * channels; x += channels) {
      // Only the first three channels of each pixel are copied, which drops alpha from
      // four-channel pixbufs.
      rgb.insert(rgb.end(), row + x, row + x + 3);
    }
  }
  return rgb;
}

}  // namespace

double share_differing(const ScreenPicture& first, const ScreenPicture& second) {
  if (first.width != second.width || first.height != second.height || first.rgb.empty() ||
      first.rgb.size() != second.rgb.size()) {
    // Differing sizes or an empty picture count as wholly different.
    return 1.0;
  }
  size_t differing = 0;
  for (size_t at = 0; at < first.rgb.size(); at += 3) {
    if (std::memcmp(&first.rgb[at], &second.rgb[at], 3) != 0) {
      ++differing;
    }
  }
  const auto pixels = static_cast<double>(first.width) * static_cast<double>(first.height);
  // Divides the differing pixels by all pixels: 20736 of 1920×1080 gives 0.01.
  return static_cast<double>(differing) / pixels;
}

ScreenPicture take_screen_picture(bool as_png) {
  // The display named by $DISPLAY must be opened before its root window can be read.
  if (gdk_init_check(nullptr, nullptr) == FALSE) {
    throw std::runtime_error("cannot open the display to take its picture");
  }
  GdkWindow* root = gdk_get_default_root_window();
  const std::unique_ptr<GdkPixbuf, Unref> pixbuf(gdk_pixbuf_get_from_window(
      root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root)));
  if (!pixbuf) {
    throw std::runtime_error("cannot read the display's picture");
  }
  // Designated initializers must follow the struct's declaration order: png, blank, width, height,
  // rgb.
  ScreenPicture picture{.png = {},
                        .blank = one_colour(pixbuf.get()),
                        .width = gdk_pixbuf_get_width(pixbuf.get()),
                        .height = gdk_pixbuf_get_height(pixbuf.get()),
                        .rgb = rgb_of(pixbuf.get())};
  if (!as_png) {
    return picture;
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  if (gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", &error, nullptr) == FALSE) {
    const std::string reason = error != nullptr ? error->message : "unknown reason";
    g_clear_error(&error);
    throw std::runtime_error("cannot encode the display's picture as PNG: " + reason);
  }
  // The encoded bytes are copied into the string before the GLib buffer is freed.
  picture.png = std::string(buffer, size);
  g_free(buffer);
  return picture;
}

}  // namespace tillora::desktop_check
