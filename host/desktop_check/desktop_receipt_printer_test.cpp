#include <gtest/gtest.h>

#include <string>

#include "printing/fake/escpos_transcript.hpp"
#include "printing/fake/fake_printer.hpp"
#include "signed_in_till.hpp"
#include "webdriver_session.hpp"

// One sale in the real window to a network receipt printer: the till started with --printer at
// the fake printer opens the drawer on the cash sale, and "Print Receipt" sends the receipt that
// carries the sale's reference, ₹ drawn as a raster band, and the cut.
namespace {

using tillora::desktop_check::eventually;
using tillora::desktop_check::kScreenLimit;
using tillora::desktop_check::SignedInTill;
using tillora::printing::FakePrinter;

std::string transcript(const FakePrinter& printer) {
  return tillora::printing::read_transcript(printer.received()).text();
}

}  // namespace

TEST(DesktopReceiptPrinter, PrintsACashSaleToTheNetworkPrinterAndOpensTheDrawer) {
  const FakePrinter printer;
  SignedInTill till("desktop-receipt-printer",
                    {"--printer", "tcp://127.0.0.1:" + std::to_string(printer.port())});
  till.click_on("button.card", "Point of Sale");
  till.browser().click(till.element(".product-card"));
  till.click_on("button", "Pay Cash");
  till.click_on("button", "Complete Sale");
  const std::string reference_field = till.element("[aria-label='Sale recorded'] .reference");
  std::string reference;
  eventually(
      [&] {
        reference = till.browser().text(reference_field);
        return !reference.empty();
      },
      kScreenLimit, "the sale's reference");
  // Receipts print only when asked by default; the drawer opens on a cash sale at once.
  eventually([&] { return transcript(printer).find("[DRAWER pin2 100/100]") != std::string::npos; },
             kScreenLimit, "the drawer's pulse");
  EXPECT_EQ(transcript(printer).find(reference), std::string::npos);

  till.click_on("button", "Print Receipt");
  eventually([&] { return transcript(printer).find("[CUT partial]") != std::string::npos; },
             kScreenLimit, "the receipt's cut");
  const std::string lines = transcript(printer);
  const auto at_reference = lines.find(reference);
  ASSERT_NE(at_reference, std::string::npos) << lines;
  EXPECT_NE(lines.find("[RASTER 576×", at_reference), std::string::npos) << lines;
  EXPECT_GT(lines.find("[CUT partial]"), at_reference) << lines;
  EXPECT_EQ(lines.find("DUPLICATE"), std::string::npos) << lines;
}
