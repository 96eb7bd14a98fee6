// Build-time generator: the application icon, a plain #1D3A8A square, as PNGs in the sizes the
// desktop uses, laid out as an icon theme folder.
//   make_icons <output folder> <icon name>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_icons <output folder> <icon name>\n";
    return 2;
  }
  constexpr guint32 kColour = 0x1D3A8AFF;  // RGBA
  constexpr std::array<int, 4> kSizes = {16, 32, 48, 256};
  for (const int size : kSizes) {
    const std::string edge = std::to_string(size);
    std::string square = edge;
    square += "x";
    square += edge;
    const auto folder = std::filesystem::path(argv[1]) / square / "apps";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / (std::string(argv[2]) + ".png")).string();
    GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
    gdk_pixbuf_fill(icon, kColour);
    GError* error = nullptr;
    const gboolean saved = gdk_pixbuf_save(icon, file.c_str(), "png", &error, nullptr);
    g_object_unref(icon);
    if (saved == FALSE) {
      std::cerr << "make_icons: " << file << ": " << error->message << '\n';
      g_error_free(error);
      return 1;
    }
  }
  return 0;
}
