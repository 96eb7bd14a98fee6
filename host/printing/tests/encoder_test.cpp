/*
 * Checks the ESC/POS encoder through its transcript. Each case parses a document and a profile,
 * encodes them, and compares the decoded transcript text with what the printer should receive.
 * Further tests cover the copy label, tall pictures split into bands, drawer pulses, refused input
 * and code page round trips.
 */
#include <gtest/gtest.h>

#include <regex>

#include "printing/code_page.hpp"
#include "printing/escpos_encoder.hpp"
#include "printing/fake/escpos_transcript.hpp"
#include "printing/receipt_document.hpp"

namespace tillora::printing {
namespace {

using nlohmann::json;

// Raster heights follow the fonts on the machine; the width and the place are what is checked.
std::string transcript_of(const json& blocks, const json& profile, const std::string& label = "") {
  const std::string bytes =
      encode_receipt(parse_document({{"blocks", blocks}}), parse_profile(profile), label);
  // A raster height such as "×137]" becomes "×H]", so cases compare only the width and position.
  return std::regex_replace(read_transcript(bytes).text(), std::regex("×[0-9]+\\]"), "×H]");
}

struct EncoderCase {
  const char* name;
  json profile;
  json blocks;
  std::string expected;
};

TEST(EscposEncoder, DocumentsBecomeTheirTranscript) {
  const json p80 = json::object();
  const json p58 = {{"dots", 384}};
  const json p42 = {{"columns", 42}, {"dots", 546}, {"cut", "full"}};
  // Worked widths: at 42 columns, "Britannia … Family" is 40 characters, so " Pack" wraps.
  // "Parle-G Original Glucose Biscuits" is 33, which is exactly 42 minus the 8 of "1,250.00" and
  // one space. A profile with cut "none" ends with [FEED 4] instead of a cut. ESC, NUL and GS in
  // "Tea" print as the three spaces in "Tea p  V".
  const EncoderCase cases[] = {
      {"styles and a rule at 48 columns",
       p80,
       {{{"type", "text"},
         {"text", "Sharma Stores"},
         {"align", "center"},
         {"bold", true},
         {"double_width", true},
         {"double_height", true}},
        {{"type", "text"}, {"text", "Thank you"}, {"align", "right"}},
        {{"type", "rule"}}},
       "[INIT]\n[CODEPAGE CP437]\n<centre bold wide tall> Sharma Stores\n<right> Thank you\n" +
           std::string(48, '-') + "\n[CUT partial]\n"},
      {"two columns fill 32 on 58 mm paper",
       p58,
       {{{"type", "row"}, {"left", "2 x Rs.45.00"}, {"right", "Rs.90.00"}},
        {{"type", "row"}, {"left", "Total"}, {"right", "Rs.90.00"}, {"bold", true}}},
       "[INIT]\n[CODEPAGE CP437]\n2 x Rs.45.00            Rs.90.00\n"
       "<bold> Total                   Rs.90.00\n[CUT partial]\n"},
      {"a long name wraps at words within 42 columns, full cut",
       p42,
       {{{"type", "text"}, {"text", "Britannia Good Day Cashew Cookies Family Pack 600 g"}},
        {{"type", "row"},
         {"left", "Parle-G Original Glucose Biscuits Value Pack"},
         {"right", "1,250.00"}},
        {{"type", "cut"}}},
       "[INIT]\n[CODEPAGE CP437]\nBritannia Good Day Cashew Cookies Family\nPack 600 g\n"
       "Parle-G Original Glucose Biscuits 1,250.00\nValue Pack\n[CUT full]\n"},
      {"a word longer than the line is split",
       p58,
       {{{"type", "text"}, {"text", std::string(40, 'A')}}},
       "[INIT]\n[CODEPAGE CP437]\n" + std::string(32, 'A') + "\n" + std::string(8, 'A') +
           "\n[CUT partial]\n"},
      {"the rupee sign goes as a picture, the rest as text",
       p80,
       {{{"type", "text"}, {"text", "GRAND TOTAL"}},
        {{"type", "row"}, {"left", "Grand Total"}, {"right", "₹90.00"}},
        {{"type", "feed"}, {"lines", 2}}},
       "[INIT]\n[CODEPAGE CP437]\nGRAND TOTAL\n[RASTER 576×H]\n[FEED 2]\n[CUT partial]\n"},
      {"a Devanagari name on 58 mm paper is drawn at its width",
       p58,
       {{{"type", "text"}, {"text", "अमूल दूध 500 ml"}}},
       "[INIT]\n[CODEPAGE CP437]\n[RASTER 384×H]\n[CUT partial]\n"},
      {"CP858 holds the euro sign as text",
       {{"code_page", "CP858"}, {"cut", "none"}},
       {{{"type", "text"}, {"text", "€5 café"}}},
       "[INIT]\n[CODEPAGE CP858]\n€5 café\n[FEED 4]\n"},
      {"a native QR code",
       p80,
       {{{"type", "qr"}, {"text", "upi://pay?pa=shop@upi&am=90.00&cu=INR"}}},
       "[INIT]\n[CODEPAGE CP437]\n[QR upi://pay?pa=shop@upi&am=90.00&cu=INR]\n\n[CUT partial]\n"},
      {"a QR code drawn for a printer without one",
       {{"native_qr", false}},
       {{{"type", "qr"}, {"text", "upi://pay?pa=shop@upi&am=90.00&cu=INR"}}},
       "[INIT]\n[CODEPAGE CP437]\n[RASTER 576×H]\n[CUT partial]\n"},
      {"control characters in a name print as spaces, never as commands",
       p58,
       {{{"type", "text"}, {"text", std::string("Tea\x1bp\0\x1dV", 8)}}},
       "[INIT]\n[CODEPAGE CP437]\nTea p  V\n[CUT partial]\n"},
  };
  // Streaming the name labels whichever case failed.
  for (const EncoderCase& each : cases) {
    EXPECT_EQ(transcript_of(each.blocks, each.profile), each.expected) << each.name;
  }
}

TEST(EscposEncoder, CopyLabelHeadsTheReceipt) {
  // The label is printed centred, bold, wide and tall, above the first block.
  EXPECT_EQ(transcript_of({{{"type", "text"}, {"text", "Tea"}}}, json::object(), "DUPLICATE"),
            "[INIT]\n[CODEPAGE CP437]\n<centre bold wide tall> DUPLICATE\nTea\n[CUT partial]\n");
}

TEST(EscposEncoder, TallPicturesGoInBandsOf255Rows) {
  std::string lines;
  // Each line holds ₹, which CP437 lacks, so the whole block is drawn as a picture.
  for (int line = 0; line < 20; ++line) {
    lines += "₹ line\n";
  }
  const std::string bytes = encode_receipt(
      parse_document({{"blocks", {{{"type", "text"}, {"text", lines}}}}}), parse_profile({}), "");
  const Transcript transcript = read_transcript(bytes);
  // At least two bands show that the tall picture was split.
  ASSERT_GE(transcript.rasters.size(), 2U);
  int rows = 0;
  for (const Bitmap& band : transcript.rasters) {
    EXPECT_LE(band.height, 255);
    EXPECT_EQ(band.width, 576);
    rows += band.height;
  }
  // The test expects each line of a 20 px font to be more than 20 rows tall, so 20 lines must add
  // up to more than 400 rows.
  EXPECT_GT(rows, 20 * 20);
  // The picture has ink: a blank band would print nothing where ₹ belongs.
  const auto& first = transcript.rasters.front().bits;
  EXPECT_NE(std::count(first.begin(), first.end(), 0), static_cast<long>(first.size()));
}

TEST(EscposEncoder, DrawerPulseNamesPinAndTimes) {
  // The third case shows out-of-range times appearing as 2 and 510 ms.
  const std::pair<std::string, const char*> cases[] = {
      {drawer_pulse(2, 100, 100), "[DRAWER pin2 100/100]\n"},
      {drawer_pulse(5, 50, 250), "[DRAWER pin5 50/250]\n"},
      {drawer_pulse(2, 0, 9999), "[DRAWER pin2 2/510]\n"},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(read_transcript(bytes).text(), expected);
  }
}

TEST(EscposEncoder, UnreadableDocumentsAreRefused) {
  // Refused documents: an unknown type, non-text "text", an unknown align, and no "blocks" list.
  for (const json& document : {
           json{{"blocks", {{{"type", "barcode"}}}}},
           json{{"blocks", {{{"type", "text"}, {"text", 5}}}}},
           json{{"blocks", {{{"type", "text"}, {"text", "x"}, {"align", "middle"}}}}},
           json{{"lines", json::array()}},
       }) {
    EXPECT_ANY_THROW(parse_document(document)) << document.dump();
  }
  // Columns of 40 and dots of 600 are outside their sets; CP866 and "half" are unknown names.
  for (const json& profile : {json{{"columns", 40}}, json{{"dots", 600}},
                              json{{"code_page", "CP866"}}, json{{"cut", "half"}}}) {
    EXPECT_ANY_THROW(parse_profile(profile)) << profile.dump();
  }
  // The column default follows dots: 384 gives 32, and the default 576 gives 48.
  EXPECT_EQ(parse_profile({{"dots", 384}}).columns, 32);
  EXPECT_EQ(parse_profile({}).columns, 48);
}

TEST(CodePage, RoundTripsItsOwnCharactersAndRefusesOthers) {
  for (const CodePage page : {CodePage::cp437, CodePage::cp858, CodePage::cp1252}) {
    // Bytes that decode to U+FFFD and 0x7F are skipped; every other byte must encode back to
    // itself.
    for (unsigned byte = 0x20; byte <= 0xFF; ++byte) {
      const char32_t character = from_code_page(static_cast<unsigned char>(byte), page);
      if (byte == 0x7F || character == 0xFFFD) {
        continue;
      }
      const auto encoded = to_code_page(std::u32string(1, character), page);
      ASSERT_TRUE(encoded) << code_page_name(page) << " " << byte;
      EXPECT_EQ(static_cast<unsigned char>(encoded->front()), byte) << code_page_name(page);
    }
    // None of the three code pages holds ₹.
    EXPECT_FALSE(to_code_page(U"₹", page));
  }
  EXPECT_FALSE(to_code_page(U"€", CodePage::cp437));
  // The literal is split so that "\xff" is not read as the longer hex escape "\xffb". The invalid
  // byte becomes U+FFFD.
  EXPECT_EQ(decode_utf8("a\xff"
                        "b"),
            U"a\uFFFDb");
}

}  // namespace
}  // namespace tillora::printing
