#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tillora::desktop_check {

// The text of a PDF file as pdftotext (poppler-utils) reads it; empty when it cannot be read
// (yet), e.g. while the file is still being written. Throws when pdftotext cannot be run.
std::string pdf_text(const std::filesystem::path& pdf);

// The PDF files in `folder` (none when it does not exist).
std::vector<std::filesystem::path> pdf_files(const std::filesystem::path& folder);

}  // namespace tillora::desktop_check
