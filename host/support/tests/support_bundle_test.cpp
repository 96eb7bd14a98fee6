/*
 * End-to-end tests that run the built executable with --data-dir and --support-bundle on a
 * temporary till folder, then unpack the archive with the system tar. SetUp seeds a WAL-mode
 * database with a customer, a queued sale and meta settings, plus a secrets file holding a token,
 * an exit PIN, and a log whose warning line carries the token in a URL. One test checks what each
 * bundle file says. Another checks that none of the seeded private values appear in any unpacked
 * file. A third runs on an empty folder.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "desktop_check/temp_folder.hpp"
#include "kiosk/exit_pin.hpp"

// `tillora-pos --support-bundle FILE` over a till that holds a session token, a customer, a
// queued sale for her and an exit PIN: the bundle says what support needs and none of those.
namespace {

namespace fs = std::filesystem;
using tillora::desktop_check::TempFolder;

// Seeded values that the bundle must never show.
constexpr const char* kToken = "5be1d3a09c7f42e68d1a0b3c5e7f9a1b3d5f7a9c1e3b5d7f9a1c3e5b7d9f1a3c";
constexpr const char* kCustomer = "Meera Krishnan";
constexpr const char* kPhone = "9876501234";
constexpr const char* kPin = "604182";

void run_sql(const fs::path& database, const std::string& sql) {
  sqlite3* db = nullptr;
  // ASSERT in a void helper only returns from the helper, so the test itself keeps running after a
  // failure.
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // The error text is copied before sqlite3_free releases it.
  const std::string message = error != nullptr ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Everything a shell command printed.
std::string output_of(const std::string& command) {
  std::string text;
  // pclose is the deleter, so the command is waited for when the pipe leaves scope.
  const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) {
    throw std::runtime_error("cannot run " + command);
  }
  std::array<char, 4096> chunk{};
  // fread answers 0 at the end of output or on an error, which ends the loop.
  while (const auto read = std::fread(chunk.data(), 1, chunk.size(), pipe.get())) {
    text.append(chunk.data(), read);
  }
  return text;
}

std::string content_of(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SupportBundle : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path data = till_.path();
    // WAL mode is stored in the file, so the bundle's read-only open meets a WAL database. The
    // meta rows cover a plain setting, a secret-looking key, and the till's id and name.
    run_sql(data / "tillora-pos.db",
            "PRAGMA journal_mode=WAL;"
            "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, phone TEXT);"
            "INSERT INTO customers VALUES (7, 'Meera Krishnan', '9876501234');"
            "CREATE TABLE pending_sales (id INTEGER PRIMARY KEY, offline_ref TEXT, "
            "customer_name TEXT, items TEXT, synced INTEGER);"
            "INSERT INTO pending_sales VALUES (1, 'OFF-20261217-4821', 'Meera Krishnan', "
            "'[{\"name\":\"Basmati Rice 5kg\",\"qty\":2}]', 0);"
            "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);"
            "INSERT INTO meta VALUES ('products_synced_at', '2026-12-17T08:00:00.000Z');"
            "INSERT INTO meta VALUES ('sync_token', 'abc123');"
            "INSERT INTO meta VALUES ('till_id', '9d41c7e02b6f4a8c93e5d1b07fa26c48');"
            "INSERT INTO meta VALUES ('till_name', 'Counter 2');");
    // The token also sits in secrets.json, which the bundle must not copy.
    std::ofstream(data / "secrets.json") << R"({"auth_token":")" << kToken << R"("})";
    // Sets an exit PIN so that settings.txt should say it is set; the PIN file is later searched
    // for in the bundle.
    tillora::kiosk::ExitPin(data / "exit-pin").change(kPin, "");
    fs::create_directories(data / "log");
    // A line as a toolkit warning might have carried the session's address.
    std::ofstream(data / "log" / "tillora-pos.log")
        << "2026-12-17T08:01:00.000Z info till: Tillora POS 1.0.0 starting as a window\n"
        << "2026-12-17T08:02:00.000Z warning WebKit: load of tillora://localhost/?token=" << kToken
        << " cancelled\n";
  }

  // Runs the till's bundle command and unpacks the archive; answers every file's text.
  std::string make_bundle() {
    const fs::path bundle = out_.path() / "support.tar.gz";
    const std::string run = std::string(TILLORA_POS_BINARY) + " --data-dir " +
                            till_.path().string() + " --support-bundle " + bundle.string();
    // The exit status of the tool is the only sign of success here; a nonzero code shows the
    // command line that was run.
    EXPECT_EQ(std::system(run.c_str()), 0) << run;
    // Only owner read and write may be set on the archive.
    EXPECT_EQ(fs::status(bundle).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const fs::path unpacked = out_.path() / "unpacked";
    fs::create_directories(unpacked);
    EXPECT_EQ(std::system(("tar -xzf " + bundle.string() + " -C " + unpacked.string()).c_str()), 0);
    // tar -tzf lists member names one per line in archive order.
    return output_of("tar -tzf " + bundle.string());
  }

  TempFolder till_{"tillora-till"};
  TempFolder out_{"tillora-bundle"};
};

TEST_F(SupportBundle, HoldsVersionLogDatabaseHealthAndSettings) {
  // The exact listing checks both the entry order and that nothing else was packed.
  EXPECT_EQ(make_bundle(), "version.txt\nlog.txt\ndatabase.txt\nsettings.txt\n");
  const fs::path unpacked = out_.path() / "unpacked";
  EXPECT_TRUE(content_of(unpacked / "version.txt").starts_with("Tillora POS 1.0.0\n"));
  const std::string log = content_of(unpacked / "log.txt");
  EXPECT_NE(log.find("info till: Tillora POS 1.0.0 starting as a window\n"), std::string::npos);
  // Redaction replaces the token inside the URL and keeps the rest of the line.
  EXPECT_NE(log.find("load of tillora://localhost/?token=[hidden] cancelled"), std::string::npos);
  const std::string database = content_of(unpacked / "database.txt");
  EXPECT_NE(database.find("integrity check:\n  ok\n"), std::string::npos) << database;
  // Tables come sorted by name, and meta's 4 rows are counted even though some of its values are
  // hidden.
  EXPECT_NE(database.find("  customers: 1 rows\n  meta: 4 rows\n  pending_sales: 1 rows\n"),
            std::string::npos)
      << database;
  EXPECT_NE(database.find("products_synced_at = 2026-12-17T08:00:00.000Z"), std::string::npos);
  // sync_token contains "token", so its value is hidden.
  EXPECT_NE(database.find("sync_token = [hidden]"), std::string::npos);
  // Support tells tills apart by these; the id is no secret although it looks like a token.
  EXPECT_NE(database.find("till_id = 9d41c7e02b6f4a8c93e5d1b07fa26c48\n"), std::string::npos);
  EXPECT_NE(database.find("till_name = Counter 2\n"), std::string::npos);
  const std::string settings = content_of(unpacked / "settings.txt");
  // The settings come from the run, not from the database: the PIN is reported only as set, and
  // the log folder path appears in full.
  EXPECT_NE(settings.find("exit PIN: set\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("log folder: " + (till_.path() / "log").string()), std::string::npos);
}

TEST_F(SupportBundle, CarriesNoTokenPasswordPinOrCustomerData) {
  make_bundle();
  const fs::path unpacked = out_.path() / "unpacked";
  std::string everything;
  for (const auto& file : fs::directory_iterator(unpacked)) {
    everything += content_of(file.path());
  }
  // Guards against an empty unpack, where every search below would pass.
  ASSERT_FALSE(everything.empty());
  // The first 40 bytes of the PIN file must not appear either.
  const std::string pin_hash = content_of(till_.path() / "exit-pin");
  for (const std::string& secret :
       {std::string(kToken), std::string(kCustomer), std::string("Meera"), std::string(kPhone),
        std::string(kPin), pin_hash.substr(0, 40), std::string("abc123"), std::string("Basmati"),
        std::string("OFF-20261217-4821")}) {
    // Checks the raw text of every unpacked file, so a value that slipped past redaction in any
    // file fails here.
    EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
  }
}

// Without a database file the command still succeeds: the report says there is no database yet and
// the exit PIN is reported unset.
TEST(SupportBundleWithoutData, SaysThereIsNoDatabaseYet) {
  const TempFolder till("tillora-empty");
  const TempFolder out("tillora-bundle");
  const fs::path bundle = out.path() / "support.tar.gz";
  const std::string run = std::string(TILLORA_POS_BINARY) + " --data-dir " + till.path().string() +
                          " --support-bundle " + bundle.string();
  ASSERT_EQ(std::system(run.c_str()), 0);
  EXPECT_NE(output_of("tar -xzOf " + bundle.string() + " database.txt").find("no database at "),
            std::string::npos);
  EXPECT_NE(output_of("tar -xzOf " + bundle.string() + " settings.txt").find("exit PIN: not set"),
            std::string::npos);
}

}  // namespace
