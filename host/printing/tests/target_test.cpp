/*
 * Tests how printer targets are parsed and how USB printers are found. It covers which device
 * paths count as printers, how TCP targets are named or refused, how IEEE 1284 device ids are
 * read, and how find_usb_printers lists lpN nodes from a throwaway dev and sysfs tree built under
 * a temporary folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "bridge/command_error.hpp"
#include "printing/printer_target.hpp"
#include "printing/usb_printers.hpp"

namespace tillora::printing {
namespace {

TEST(PrinterTarget, OnlyPrinterDevicesAreTaken) {
  // The refused paths cover a bare prefix with no number, a traversal after a valid prefix,
  // trailing characters or a space, a relative path and an over-long number. The check must
  // therefore match the whole path, not a prefix.
  const std::pair<const char*, bool> cases[] = {
      {"/dev/usb/lp0", true}, {"/dev/usb/lp12", true},     {"/dev/ttyUSB0", true},
      {"/dev/ttyACM1", true}, {"/dev/ttyS0", true},        {"/dev/usb/lp", false},
      {"/dev/sda", false},    {"/etc/passwd", false},      {"/dev/usb/lp0/../../sda", false},
      {"/dev/ttyS0x", false}, {"dev/usb/lp0", false},      {"/dev/usb/lp0 ", false},
      {"/dev/tty", false},    {"/dev/ttyUSB99999", false},
  };
  for (const auto& [path, taken] : cases) {
    EXPECT_EQ(is_printer_device_path(path), taken) << path;
  }
  // parse_target applies the same path check to a device target and reports a refusal as
  // CommandError.
  EXPECT_THROW(parse_target({{"kind", "device"}, {"path", "/dev/sda"}}), CommandError);
}

TEST(PrinterTarget, NetworkPrinterTakesPort9100UnlessGiven) {
  // With no port given, the name is host followed by :9100.
  EXPECT_EQ(parse_target({{"kind", "tcp"}, {"host", "192.168.1.50"}}).name(), "192.168.1.50:9100");
  EXPECT_EQ(parse_target({{"kind", "tcp"}, {"host", "till-printer"}, {"port", 9101}}).name(),
            "till-printer:9101");
  // Refused: an empty host, a host with a space, port 0, a port given as a string, an unknown
  // kind, and a target that is a string rather than an object.
  for (const nlohmann::json& refused : {
           nlohmann::json{{"kind", "tcp"}, {"host", ""}},
           nlohmann::json{{"kind", "tcp"}, {"host", "a b"}},
           nlohmann::json{{"kind", "tcp"}, {"host", "printer"}, {"port", 0}},
           nlohmann::json{{"kind", "tcp"}, {"host", "printer"}, {"port", "9100"}},
           nlohmann::json{{"kind", "cups"}, {"host", "printer"}},
           nlohmann::json("tcp://printer"),
       }) {
    EXPECT_THROW(parse_target(refused), CommandError) << refused.dump();
  }
}

TEST(UsbPrinters, DeviceIdsAreRead) {
  const DeviceId epson = parse_device_id("MFG:EPSON;CMD:ESC/POS;MDL:TM-T20II;CLS:PRINTER;");
  EXPECT_EQ(epson.maker, "EPSON");
  EXPECT_EQ(epson.model, "TM-T20II");
  EXPECT_TRUE(epson.escpos);
  // Long key names are read as well; this command set names no ESC/POS, so escpos stays false.
  const DeviceId laser =
      parse_device_id("MANUFACTURER:Brother;COMMAND SET:PJL,PCL,PCLXL;MODEL:HL-L2350DW;");
  EXPECT_EQ(laser.maker, "Brother");
  EXPECT_EQ(laser.model, "HL-L2350DW");
  EXPECT_FALSE(laser.escpos);
  // Empty text yields a default id with every field empty.
  EXPECT_EQ(parse_device_id("").maker, "");
}

TEST(UsbPrinters, FoundInNumberOrderWithTheirIds) {
  // mkdtemp rewrites the XXXXXX in place, so it needs the string's writable buffer.
  std::string folder = (std::filesystem::temp_directory_path() / "usb-printers-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const std::filesystem::path root = folder;
  std::filesystem::create_directories(root / "dev");
  // lp10 and lp2 check numeric order, since name order would put lp10 first; "other" must be
  // skipped.
  for (const char* name : {"lp10", "lp2", "other"}) {
    std::ofstream(root / "dev" / name) << "";
  }
  // Only lp2 gets an id file, so lp10 must still be listed, with an empty id.
  std::filesystem::create_directories(root / "sys" / "lp2" / "device");
  std::ofstream(root / "sys" / "lp2" / "device" / "ieee1284_id")
      << "MFG:Xprinter;MDL:XP-80;CMD:ESC/POS;";
  const auto found = find_usb_printers(root / "dev", root / "sys");
  ASSERT_EQ(found.size(), 2U);
  EXPECT_EQ(found[0].path, (root / "dev" / "lp2").string());
  EXPECT_EQ(found[0].id.model, "XP-80");
  EXPECT_TRUE(found[0].id.escpos);
  EXPECT_EQ(found[1].path, (root / "dev" / "lp10").string());
  EXPECT_FALSE(found[1].id.escpos);
  // A missing devices folder yields an empty list rather than an exception.
  EXPECT_TRUE(find_usb_printers(root / "missing", root / "sys").empty());
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tillora::printing
