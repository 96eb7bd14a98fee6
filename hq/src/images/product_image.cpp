/*
 * Builds a square SVG tile for a product as one string. The tile's colour comes from hashing the
 * category name into a fixed palette. The large text is the name's initials and the caption is the
 * name shortened to fit. All product text passes through escaped before it enters the markup.
 */
#include "images/product_image.hpp"

#include <array>
#include <cctype>
#include <functional>
#include <string_view>

namespace hq {
namespace {

constexpr std::array<std::string_view, 8> kColours = {"#1D3A8A", "#0F766E", "#B45309", "#9D174D",
                                                      "#4D7C0F", "#6D28D9", "#0369A1", "#B91C1C"};

// Replaces the four characters that could close an attribute or open a tag, so a name such as A<B
// "x" shows as text instead of changing the SVG.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// First letters of the first two words that start with a letter.
std::string initials(std::string_view name) {
  std::string letters;
  bool word_start = true;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // For example, "12 bright apples" gives "BA": "12" starts with a digit and adds nothing, the
    // letter check fails inside a word, and the size check stops after two letters.
    if (word_start && std::isalpha(u) != 0 && letters.size() < 2) {
      letters += static_cast<char>(std::toupper(u));
    }
    // Only whitespace starts a new word, so a letter that follows a hyphen or a digit never
    // counts.
    word_start = std::isspace(u) != 0;
  }
  return letters.empty() ? "?" : letters;
}

}  // namespace

std::string product_svg(const std::string& name, const std::optional<std::string>& category) {
  // A missing category hashes the same empty text each time, so all uncategorised products share
  // one colour.
  const std::size_t shade = std::hash<std::string>{}(category.value_or("")) % kColours.size();
  // Sizes are counted in bytes: a 30-byte name becomes its first 21 bytes plus the ellipsis, and a
  // name of exactly 22 bytes stays whole.
  const std::string label = name.size() > 22 ? name.substr(0, 21) + "…" : name;
  return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="240" height="240" )") +
         R"(viewBox="0 0 240 240" role="img"><title>)" + escaped(name) + "</title>" +
         R"(<rect width="240" height="240" rx="24" fill=")" + std::string(kColours[shade]) +
         R"("/><text x="120" y="132" font-family="DejaVu Sans, sans-serif" font-size="72" )" +
         R"(font-weight="bold" fill="#FFFFFF" text-anchor="middle">)" + escaped(initials(name)) +
         R"(</text><text x="120" y="200" font-family="DejaVu Sans, sans-serif" font-size="16" )" +
         R"(fill="#FFFFFF" text-anchor="middle">)" + escaped(label) + "</text></svg>";
}

}  // namespace hq
