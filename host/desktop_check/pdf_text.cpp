/*
 * Turns PDF files into plain text by running the pdftotext program, and lists the PDFs a folder
 * holds.
 */
#include "pdf_text.hpp"

#include <glib.h>

#include <stdexcept>
#include <system_error>

namespace tillora::desktop_check {

std::string pdf_text(const std::filesystem::path& pdf) {
  const std::string path = pdf.string();
  const char* argv[] = {"pdftotext", "-q", path.c_str(), "-", nullptr};
  gchar* out = nullptr;
  gint status = 0;
  GError* error = nullptr;
  // Given "-" as its output, pdftotext writes the text to standard output, which g_spawn_sync
  // collects in out; the program is found on PATH.
  if (g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                   nullptr, &out, nullptr, &status, &error) == FALSE) {
    const std::string why = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot run pdftotext (poppler-utils): " + why);
  }
  // A nonzero exit, as for a half-written file, gives empty text rather than an error.
  std::string text = g_spawn_check_wait_status(status, nullptr) != FALSE ? out : "";
  g_free(out);
  return text;
}

std::vector<std::filesystem::path> pdf_files(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  // With the error_code overload, a missing folder gives no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".pdf") {
      found.push_back(entry.path());
    }
  }
  return found;
}

}  // namespace tillora::desktop_check
