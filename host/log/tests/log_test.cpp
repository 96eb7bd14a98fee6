#include "log/log.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop_check/temp_folder.hpp"
#include "log/journal.hpp"
#include "log/log_file.hpp"
#include "log/redact.hpp"

// The diagnostic log: what a line may never carry, the journal's native form, the rotated file.
namespace {

namespace fs = std::filesystem;
using tillora::desktop_check::TempFolder;
using tillora::log::LogFile;
using tillora::log::redact;

constexpr const char* kToken = "3f9a1c0b7d2e4f6a8b9c0d1e2f3a4b5c6d7e8f9a0b1c2d3e4f5a6b7c8d9e0f1a";

TEST(Redact, HidesTokensPasswordsPinsAndAddressesUsers) {
  struct Case {
    std::string line;
    std::string expected;
  };
  const Case cases[] = {
      {"Authorization: Bearer abc.def-123", "Authorization: [hidden] [hidden]"},
      {"GET /pos?token=" + std::string(kToken) + "&page=2", "GET /pos?token=[hidden]&page=2"},
      {R"({"email":"a@b.in","password":"tillora-demo"})",
       R"({"email":"a@b.in","password":"[hidden]"})"},
      {"auth_token: 5c1e", "auth_token: [hidden]"},
      {"pin=4321 accepted", "pin=[hidden] accepted"},
      {"fetching http://admin:s3cret@shop.example/api",
       "fetching http://[hidden]@shop.example/api"},
      {"session " + std::string(kToken) + " kept", "session [hidden] kept"},
      // Ordinary lines stay as they are, line breaks become spaces.
      {"the web process crashed; loading the interface again",
       "the web process crashed; loading the interface again"},
      {"cannot open /home/cashier/.local/share/com.tillora.pos/tillora-pos.db",
       "cannot open /home/cashier/.local/share/com.tillora.pos/tillora-pos.db"},
      {"first\nsecond\r\nthird", "first second  third"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(redact(c.line), c.expected) << c.line;
  }
}

TEST(Journal, EntryCarriesThePriorityAndComponentFieldsAndLengthPrefixesABrokenValue) {
  EXPECT_EQ(tillora::log::journal_entry(4, "window", "the web process crashed"),
            "MESSAGE=the web process crashed\nPRIORITY=4\nTILLORA_COMPONENT=window\n"
            "SYSLOG_IDENTIFIER=tillora-pos\n");
  const std::string entry = tillora::log::journal_entry(3, "glib", "two\nlines");
  const std::string framed =
      std::string("MESSAGE\n") + std::string("\x09\0\0\0\0\0\0\0", 8) + "two\nlines\n";
  EXPECT_EQ(entry.substr(0, framed.size()), framed);
}

TEST(Journal, SendsOneDatagramToTheSocket) {
  const TempFolder folder("tillora-journal");
  const std::string path = (folder.path() / "socket").string();
  const int server = socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);

  const std::string entry = tillora::log::journal_entry(6, "till", "started");
  EXPECT_TRUE(tillora::log::send_to_journal(path, entry));
  std::array<char, 512> received{};
  const auto size = recv(server, received.data(), received.size(), 0);
  close(server);
  EXPECT_EQ(std::string(received.data(), size > 0 ? static_cast<std::size_t>(size) : 0), entry);
  EXPECT_FALSE(tillora::log::send_to_journal((folder.path() / "none").string(), entry));
}

TEST(Journal, StderrIsTheJournalOnlyWhenJournalStreamNamesIt) {
  struct stat info {};
  ASSERT_EQ(fstat(STDERR_FILENO, &info), 0);
  const std::string own = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  const std::string other = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino + 1);
  EXPECT_TRUE(tillora::log::stderr_is_journal(own.c_str()));
  EXPECT_FALSE(tillora::log::stderr_is_journal(other.c_str()));
  EXPECT_FALSE(tillora::log::stderr_is_journal("not a stream"));
  EXPECT_FALSE(tillora::log::stderr_is_journal(nullptr));
}

TEST(LogFile, KeepsThreeFilesOfAtMostTheLimitAndReadsTheLastLinesAcrossThem) {
  const TempFolder folder("tillora-logfile");
  LogFile file(folder.path(), 100);
  // Lines of 20 bytes with their break: five to a file.
  for (int i = 0; i < 20; ++i) {
    file.append("line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + " ...........");
  }
  const auto files = file.files();
  ASSERT_EQ(files.size(), 3U);
  for (const auto& f : files) {
    EXPECT_LE(fs::file_size(f), 100U) << f;
  }
  EXPECT_EQ(fs::status(folder.path() / "tillora-pos.log").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const auto last = file.last_lines(7);
  ASSERT_EQ(last.size(), 7U);
  EXPECT_EQ(last.front().substr(0, 7), "line 13");
  EXPECT_EQ(last.back().substr(0, 7), "line 19");
  // The oldest lines went with the oldest file.
  EXPECT_EQ(file.last_lines(100).front().substr(0, 7), "line 05");
}

TEST(Log, AWrittenLineReachesTheFileRedactedAndOnOneLine) {
  const TempFolder folder("tillora-log");
  tillora::log::start({.folder = folder.path(), .journal_stream = nullptr, .journal_socket = ""});
  tillora::log::warning("glib", std::string("load failed for tillora://localhost/?token=") +
                                    kToken + "\nsecond line");
  tillora::log::start({});
  std::ifstream in(folder.path() / "tillora-pos.log");
  std::string first;
  std::string second;
  std::getline(in, first);
  EXPECT_FALSE(std::getline(in, second)) << second;
  EXPECT_NE(first.find(" warning glib: load failed for tillora://localhost/?token=[hidden] second "
                       "line"),
            std::string::npos)
      << first;
  EXPECT_EQ(first.find(kToken), std::string::npos);
}

}  // namespace
