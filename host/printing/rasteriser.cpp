/*
 * Draws receipt text and QR codes as one-bit printer bitmaps. For text, a layout is first made on
 * a throwaway 1×1 canvas to learn how tall the result will be. An 8-bit alpha Cairo surface of the
 * paper's width and that height is then created, and the layout is drawn on it. to_bitmap packs
 * the result into rows of bytes. The unique_ptr aliases free each Cairo, Pango and qrencode object
 * when it leaves scope.
 */
#include "printing/rasteriser.hpp"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <qrencode.h>

#include <algorithm>
#include <memory>

#include "bridge/command_error.hpp"

namespace tillora::printing {
namespace {

// Lets unique_ptr call a C library's free function, fixed at compile time, without storing a
// deleter.
template <typename Type, void (*release)(Type*)>
struct Releaser {
  void operator()(Type* pointer) const { release(pointer); }
};
// g_object_unref takes an untyped pointer, so Layout releases through this void wrapper; a
// PangoLayout pointer converts to void* implicitly.
void release_object(void* object) { g_object_unref(object); }

using Surface = std::unique_ptr<cairo_surface_t, Releaser<cairo_surface_t, cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Releaser<cairo_t, cairo_destroy>>;
using Layout = std::unique_ptr<PangoLayout, Releaser<void, release_object>>;
using FontDescription =
    std::unique_ptr<PangoFontDescription,
                    Releaser<PangoFontDescription, pango_font_description_free>>;
using QrCode = std::unique_ptr<QRcode, Releaser<QRcode, QRcode_free>>;

// Dots darker than half grey print black.
constexpr unsigned char kInkThreshold = 128;

// A picture a line wide and `height` rows high, white.
struct Canvas {
  Surface surface;
  Context cairo;
};

Canvas blank_canvas(int width, int height) {
  // An A8 surface stores only coverage and starts at zero, which to_bitmap reads as no ink. Empty
  // text, with a height of zero, still gets one row.
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, width, std::max(height, 1)));
  Context cairo(cairo_create(surface.get()));
  return {std::move(surface), std::move(cairo)};
}

Layout text_layout(cairo_t* cairo, const std::string& text, LineWidth width, bool bold,
                   int layout_width) {
  Layout layout(pango_cairo_create_layout(cairo));
  FontDescription font(pango_font_description_from_string("DejaVu Sans"));
  // A column of Font A is 12 dots wide and 24 high; a sans face of 20 px fills about as much.
  const int cell = width.dots / width.columns;
  pango_font_description_set_absolute_size(font.get(), cell * 5.0 / 3.0 * PANGO_SCALE);
  pango_font_description_set_weight(font.get(), bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout.get(), font.get());
  // Pango widths are in units of 1/PANGO_SCALE of a pixel, so the pixel width is multiplied up.
  pango_layout_set_width(layout.get(), layout_width * PANGO_SCALE);
  // Breaks at words, and splits a single word that is longer than the line.
  pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
  return layout;
}

int layout_height(const Layout& layout) {
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout.get(), &width, &height);
  return height;
}

// Uses the logical extent rather than the ink extent; draw_row sizes the right column from this
// value.
int ink_width(const Layout& layout) {
  PangoRectangle logical{};
  pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
  return logical.width;
}

// The canvas as printer dots: each row padded to whole bytes.
Bitmap to_bitmap(const Canvas& canvas) {
  cairo_surface_flush(canvas.surface.get());
  const int width = cairo_image_surface_get_width(canvas.surface.get());
  const int height = cairo_image_surface_get_height(canvas.surface.get());
  const int stride = cairo_image_surface_get_stride(canvas.surface.get());
  const unsigned char* data = cairo_image_surface_get_data(canvas.surface.get());
  // The width is rounded up to whole bytes: 546 becomes 552, while 576 and 384 stay the same.
  Bitmap picture{.width = (width + 7) / 8 * 8, .height = height, .bits = {}};
  const int row_bytes = picture.width / 8;
  picture.bits.assign(static_cast<std::size_t>(row_bytes) * static_cast<std::size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The index uses stride, not width, because Cairo may pad each row. Drawing uses Cairo's
      // default opaque black source, so inked pixels have high alpha.
      if (data[static_cast<std::ptrdiff_t>(y) * stride + x] >= kInkThreshold) {
        // Bit 7 of each byte is the leftmost dot. For example, x = 9 sets 0x40 in the row's second
        // byte.
        picture.bits[(static_cast<std::size_t>(y) * static_cast<std::size_t>(row_bytes)) +
                     static_cast<std::size_t>(x / 8)] |=
            static_cast<std::uint8_t>(0x80U >> static_cast<unsigned>(x % 8));
      }
    }
  }
  return picture;
}

PangoAlignment pango_alignment(Align align) {
  switch (align) {
    case Align::centre:
      return PANGO_ALIGN_CENTER;
    case Align::right:
      return PANGO_ALIGN_RIGHT;
    case Align::left:
      break;
  }
  return PANGO_ALIGN_LEFT;
}

}  // namespace

Bitmap draw_text(const TextBlock& block, LineWidth width) {
  const double scale_x = block.double_width ? 2.0 : 1.0;
  const double scale_y = block.double_height ? 2.0 : 1.0;
  // The canvas is scaled by 2 for double width, so the text wraps at half the paper: 576 dots
  // gives a layout 288 wide.
  const int layout_width = static_cast<int>(width.dots / scale_x);
  Canvas measure = blank_canvas(1, 1);
  Layout sized = text_layout(measure.cairo.get(), block.text, width, block.bold, layout_width);
  // The surface size is fixed when it is created, so the height must be known first; double height
  // doubles it.
  const int height = static_cast<int>(layout_height(sized) * scale_y);

  Canvas canvas = blank_canvas(width.dots, height);
  cairo_scale(canvas.cairo.get(), scale_x, scale_y);
  // The layout is made again on the drawing context, so it is drawn under that context's scale.
  Layout layout = text_layout(canvas.cairo.get(), block.text, width, block.bold, layout_width);
  // Alignment is set only on the drawn layout, because it does not change the measured height.
  pango_layout_set_alignment(layout.get(), pango_alignment(block.align));
  pango_cairo_show_layout(canvas.cairo.get(), layout.get());
  return to_bitmap(canvas);
}

Bitmap draw_row(const RowBlock& row, LineWidth width) {
  // The space between the two texts is one column wide, e.g. 12 dots at 576/48.
  const int gap = width.dots / width.columns;
  Canvas measure = blank_canvas(1, 1);
  Layout right = text_layout(measure.cairo.get(), row.right, width, row.bold, width.dots);
  // The right text is limited to half the line. The left text wraps in what remains, minus the
  // gap: 576 − right − 12.
  const int right_width = std::min(ink_width(right), width.dots / 2);
  const int left_width = width.dots - right_width - gap;
  Layout left = text_layout(measure.cairo.get(), row.left, width, row.bold, left_width);
  // The band is as tall as the taller side, so a left text wrapped onto two lines sets the height.
  const int height = std::max(layout_height(left), layout_height(right));

  Canvas canvas = blank_canvas(width.dots, height);
  Layout left_drawn = text_layout(canvas.cairo.get(), row.left, width, row.bold, left_width);
  pango_cairo_show_layout(canvas.cairo.get(), left_drawn.get());
  Layout right_drawn = text_layout(canvas.cairo.get(), row.right, width, row.bold, right_width);
  pango_layout_set_alignment(right_drawn.get(), PANGO_ALIGN_RIGHT);
  // The left text was drawn at the origin. The right layout starts at the right edge minus its own
  // width and is right-aligned within it.
  cairo_move_to(canvas.cairo.get(), width.dots - right_width, 0);
  pango_cairo_show_layout(canvas.cairo.get(), right_drawn.get());
  return to_bitmap(canvas);
}

Bitmap draw_qr(const std::string& text, int dots) {
  // Version 0 lets qrencode pick the smallest version that fits; the final 1 keeps the letters'
  // case. A null result means the text does not fit.
  const QrCode code(QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
  if (!code) {
    throw CommandError("The QR code's text is too long to print");
  }
  // Four modules of white on each side let a phone find the code.
  const int modules = code->width + 8;
  // The code takes at most half the paper, with modules of 1 to 6 dots. For example, a 29-module
  // code gives 37 with the margin; 576/2/37 = 7 is clamped to 6, so side = 222 and left = 177.
  const int module = std::clamp(dots / 2 / modules, 1, 6);
  const int side = modules * module;
  const int left = (dots - side) / 2;
  Canvas canvas = blank_canvas(dots, side);
  for (int y = 0; y < code->width; ++y) {
    for (int x = 0; x < code->width; ++x) {
      // In qrencode's data, bit 0 of each byte marks a dark module.
      if ((code->data[y * code->width + x] & 1U) != 0) {
        cairo_rectangle(canvas.cairo.get(), left + (x + 4) * module, (y + 4) * module, module,
                        module);
      }
    }
  }
  // All modules are added as rectangles first and then filled once.
  cairo_fill(canvas.cairo.get());
  return to_bitmap(canvas);
}

}  // namespace tillora::printing
