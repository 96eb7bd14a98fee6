/*
 * Converts receipt text between UTF-8, code points and the single-byte code pages a receipt
 * printer takes, and gives each page's ESC t number and name. Each page is a table of its upper
 * 128 bytes, with 0x00–0x7F as ASCII in all three, and high_half picks the table. to_code_page
 * searches a table from character to byte, and from_code_page indexes it from byte to character.
 */
#include "printing/code_page.hpp"

#include <array>
#include <cstdint>

namespace tillora::printing {
namespace {

using HighHalf = std::array<char16_t, 128>;

// Bytes 0x80–0xFF of each page; 0 where the page has no character.
constexpr HighHalf kCp437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// CP850 with the euro sign at 0xD5.
constexpr HighHalf kCp858 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x20AC, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

// Latin-1 from 0xA0 on.
constexpr HighHalf make_cp1252() {
  HighHalf page = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  // Entries 0x20–0x7F stand for bytes 0xA0–0xFF and are given the same value as code point: index
  // 0x29 is byte 0xA9 and U+00A9.
  for (std::size_t index = 0x20; index < page.size(); ++index) {
    page.at(index) = static_cast<char16_t>(0x80 + index);
  }
  return page;
}
constexpr HighHalf kCp1252 = make_cp1252();

// Any value other than cp858 and cp1252 falls to the CP437 table, as code_page_number and
// code_page_name also do.
const HighHalf& high_half(CodePage page) {
  switch (page) {
    case CodePage::cp858:
      return kCp858;
    case CodePage::cp1252:
      return kCp1252;
    case CodePage::cp437:
      break;
  }
  return kCp437;
}

constexpr char32_t kReplacement = 0xFFFD;

char32_t printable(char32_t character) {
  return character < 0x20 || character == 0x7F ? U' ' : character;
}

}  // namespace

std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  // Each code point takes at least one byte, so the byte count bounds the output.
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int extra = 0;
    char32_t value = 0;
    // The lead byte gives the sequence length and its own payload bits: 110xxxxx has one
    // continuation byte, 1110xxxx two and 11110xxx three. A continuation byte or 0xF8–0xFF in the
    // lead position is rejected.
    if (lead < 0x80) {
      value = lead;
    } else if ((lead & 0xE0U) == 0xC0U) {
      extra = 1;
      value = lead & 0x1FU;
    } else if ((lead & 0xF0U) == 0xE0U) {
      extra = 2;
      value = lead & 0x0FU;
    } else if ((lead & 0xF8U) == 0xF0U) {
      extra = 3;
      value = lead & 0x07U;
    } else {
      out.push_back(kReplacement);
      ++at;
      continue;
    }
    // A sequence cut off by the end of the text fails here before any continuation byte is read.
    bool whole = at + static_cast<std::size_t>(extra) < text.size();
    for (int step = 1; whole && step <= extra; ++step) {
      const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(step)]);
      whole = (next & 0xC0U) == 0x80U;
      value = (value << 6U) | (next & 0x3FU);
    }
    // Overlong forms, values past U+10FFFF and surrogates are rejected; C0 80 decodes to 0, below
    // the two-byte minimum 0x80. A rejected sequence advances one byte only, so the bytes after it
    // are tried again as leads: C3 41 gives U+FFFD, then 'A'.
    constexpr std::array<char32_t, 4> smallest = {0, 0x80, 0x800, 0x10000};
    if (!whole || value < smallest.at(static_cast<std::size_t>(extra)) || value > 0x10FFFF ||
        (value >= 0xD800 && value <= 0xDFFF)) {
      out.push_back(kReplacement);
      ++at;
      continue;
    }
    // For example, C3 A9: 0x03 from the lead, shifted left six and joined with 0x29, gives U+00E9.
    out.push_back(printable(value));
    at += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// The form follows the value: one byte below 0x80, two below 0x800, three below 0x10000, else
// four. U+20AC becomes E2 82 AC.
std::string encode_utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t value : text) {
    if (value < 0x80) {
      out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
      out.push_back(static_cast<char>(0xC0U | (value >> 6U)));
      out.push_back(static_cast<char>(0x80U | (value & 0x3FU)));
    } else if (value < 0x10000) {
      out.push_back(static_cast<char>(0xE0U | (value >> 12U)));
      out.push_back(static_cast<char>(0x80U | ((value >> 6U) & 0x3FU)));
      out.push_back(static_cast<char>(0x80U | (value & 0x3FU)));
    } else {
      out.push_back(static_cast<char>(0xF0U | (value >> 18U)));
      out.push_back(static_cast<char>(0x80U | ((value >> 12U) & 0x3FU)));
      out.push_back(static_cast<char>(0x80U | ((value >> 6U) & 0x3FU)));
      out.push_back(static_cast<char>(0x80U | (value & 0x3FU)));
    }
  }
  return out;
}

std::optional<std::string> to_code_page(std::u32string_view text, CodePage page) {
  const HighHalf& high = high_half(page);
  std::string out;
  out.reserve(text.size());
  for (const char32_t value : text) {
    if (value >= 0x20 && value < 0x7F) {
      out.push_back(static_cast<char>(value));
      continue;
    }
    std::size_t index = 0;
    // Zero entries are holes and never match. The first character found in no entry makes the
    // whole text unencodable, not just that character.
    while (index < high.size() && (high.at(index) == 0 || high.at(index) != value)) {
      ++index;
    }
    if (index == high.size()) {
      return std::nullopt;
    }
    // The entry's index is the byte's offset from 0x80, so index 0x29 goes out as 0xA9.
    out.push_back(static_cast<char>(0x80 + index));
  }
  return out;
}

char32_t from_code_page(unsigned char byte, CodePage page) {
  if (byte < 0x80) {
    return byte;
  }
  // Holes give U+FFFD, so every byte reads back as some character.
  const char16_t value = high_half(page).at(byte - 0x80U);
  return value == 0 ? kReplacement : value;
}

// The transcript reader maps these same ESC t numbers back to a page.
unsigned char code_page_number(CodePage page) {
  switch (page) {
    case CodePage::cp858:
      return 19;
    case CodePage::cp1252:
      return 16;
    case CodePage::cp437:
      break;
  }
  return 0;
}

std::string code_page_name(CodePage page) {
  switch (page) {
    case CodePage::cp858:
      return "CP858";
    case CodePage::cp1252:
      return "CP1252";
    case CodePage::cp437:
      break;
  }
  return "CP437";
}

}  // namespace tillora::printing
