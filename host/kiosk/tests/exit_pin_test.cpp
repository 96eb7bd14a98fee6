#include "kiosk/exit_pin.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "bridge/command_error.hpp"
#include "desktop_check/temp_folder.hpp"

// The kiosk's exit PIN: kept only as a slow hash in a private file, changed only by who knows it.
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using tillora::CommandError;
using tillora::desktop_check::TempFolder;
using tillora::kiosk::ExitPin;

std::string content_of(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ExitPin, KeepsOnlyASaltedHashThatOnlyTheUserMayRead) {
  const TempFolder folder("tillora-pin");
  const fs::path file = folder.path() / "exit-pin";
  ExitPin pin(file);
  EXPECT_FALSE(pin.is_set());
  EXPECT_FALSE(pin.matches("")) << "no PIN set is not an empty PIN";
  pin.change("482913", "");
  EXPECT_TRUE(pin.is_set());
  EXPECT_TRUE(pin.matches("482913"));
  EXPECT_FALSE(pin.matches("482914"));
  EXPECT_FALSE(pin.matches(""));

  const std::string kept = content_of(file);
  EXPECT_TRUE(kept.starts_with("$argon2id$")) << kept;
  EXPECT_EQ(kept.find("482913"), std::string::npos);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The same PIN set again is salted anew.
  pin.change("482913", "482913");
  EXPECT_NE(content_of(file), kept);
  EXPECT_TRUE(ExitPin(file).matches("482913")) << "a new run reads the kept hash";
}

TEST(ExitPin, AChangeOrRemovalNeedsTheCurrentPin) {
  const TempFolder folder("tillora-pin");
  ExitPin pin(folder.path() / "exit-pin");
  pin.change("1111", "");
  EXPECT_THROW(pin.change("2222", ""), CommandError);
  EXPECT_THROW(pin.change("", "9999"), CommandError);
  EXPECT_TRUE(pin.matches("1111"));
  pin.change("2222", "1111");
  EXPECT_TRUE(pin.matches("2222"));
  pin.change("", "2222");
  EXPECT_FALSE(pin.is_set());
  EXPECT_FALSE(fs::exists(folder.path() / "exit-pin"));
}

TEST(ExitPin, RefusesAPinThatIsNotFourToTwelveDigits) {
  const TempFolder folder("tillora-pin");
  ExitPin pin(folder.path() / "exit-pin");
  for (const char* bad : {"123", "1234567890123", "12a4", "12 34", "١٢٣٤"}) {
    try {
      pin.change(bad, "");
      ADD_FAILURE() << bad << " was taken";
    } catch (const CommandError& error) {
      EXPECT_STREQ(error.what(), "The PIN must be 4 to 12 digits.") << bad;
    }
  }
  EXPECT_FALSE(pin.is_set());
  pin.change("1234", "");
  pin.change("123456789012", "1234");
  EXPECT_TRUE(pin.matches("123456789012"));
}

TEST(ExitPin, CommandsAnswerTheStatusAndTakeTheCurrentPin) {
  const TempFolder folder("tillora-pin");
  ExitPin pin(folder.path() / "exit-pin");
  EXPECT_EQ(tillora::kiosk::exit_pin_status(pin), json({{"set", false}}));
  EXPECT_EQ(tillora::kiosk::change_exit_pin(pin, {{"pin", "7070"}}), json(true));
  EXPECT_EQ(tillora::kiosk::exit_pin_status(pin), json({{"set", true}}));
  try {
    tillora::kiosk::change_exit_pin(pin, {{"pin", "8080"}, {"current", "1234"}});
    ADD_FAILURE() << "a wrong current PIN was taken";
  } catch (const CommandError& error) {
    EXPECT_STREQ(error.what(), "The current PIN is not right.");
  }
  EXPECT_THROW(tillora::kiosk::change_exit_pin(pin, {{"pin", 8080}}), CommandError);
  EXPECT_EQ(tillora::kiosk::change_exit_pin(pin, {{"pin", nullptr}, {"current", "7070"}}),
            json(true));
  EXPECT_EQ(tillora::kiosk::exit_pin_status(pin), json({{"set", false}}));
}

}  // namespace
