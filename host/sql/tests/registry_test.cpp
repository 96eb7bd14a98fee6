// load, close and the registry of loaded databases.
#include <gmock/gmock.h>

#include <fstream>

#include "sql_fixture.hpp"

namespace tillora::sql::testing {
namespace {

using ::testing::HasSubstr;

// There is no SetUp, so nothing is loaded and the data folder does not exist yet.
class RegistryTest : public SqlTest {};

TEST_F(RegistryTest, FirstLoadCreatesTheFolderAndAnEmptyWalDatabase) {
  ASSERT_FALSE(std::filesystem::exists(data_dir()));

  // load answers with the connection string it was given.
  EXPECT_EQ(service_.load({{"db", kDb}}), kDb);

  ASSERT_TRUE(std::filesystem::is_regular_file(db_file()));
  // Bytes 18 and 19 of the header are 2 once the file itself records write-ahead logging.
  std::ifstream file(db_file(), std::ios::binary);
  std::string header(20, '\0');
  file.read(header.data(), 20);
  EXPECT_EQ(header[18], 2);
  EXPECT_EQ(header[19], 2);
  // Read through its own connection, a new file has no schema entries.
  EXPECT_EQ(RawDb(db_file()).text("SELECT count(*) FROM sqlite_schema"), "0");
}

TEST_F(RegistryTest, EveryConnectionCommitsDurablyAndWaitsForLocks) {
  load();
  // Synchronous 2 is FULL, and the busy timeout answers in a column named "timeout" with 5000 ms.
  EXPECT_EQ(select("PRAGMA synchronous").dump(), R"([{"synchronous":2}])");
  EXPECT_EQ(select("PRAGMA busy_timeout").dump(), R"([{"timeout":5000}])");
}

TEST_F(RegistryTest, ConnectionStrings) {
  // This path lies in the temporary folder, outside the data folder.
  const auto absolute = folder_.path / "elsewhere.db";
  struct Case {
    std::string db;
    std::string failure;  // empty: loads
  };
  // A relative name opens inside the data folder, while an absolute one is used as given. The
  // prefix is compared case-sensitively. An empty name points at the folder itself, and no
  // subfolders are made.
  const Case cases[] = {
      {"sqlite:tillora-pos.db", ""},
      {"sqlite:" + absolute.string(), ""},
      {"tillora-pos.db", "connection string tillora-pos.db does not begin with sqlite:"},
      {"mysql:tillora-pos.db",
       "connection string mysql:tillora-pos.db does not begin with sqlite:"},
      {"SQLITE:tillora-pos.db", "does not begin with sqlite:"},
      {"sqlite:", "cannot open"},                   // the folder itself
      {"sqlite:no/such/folder.db", "cannot open"},  // only the data folder is created
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.db);
    if (c.failure.empty()) {
      EXPECT_EQ(service_.load({{"db", c.db}}), c.db);
      // [0,0]: a CREATE changes no rows, and this connection has inserted none.
      EXPECT_EQ(execute("CREATE TABLE t(a)", json::array(), c.db).dump(), "[0,0]");
    } else {
      EXPECT_THAT(failure_of([&] { service_.load({{"db", c.db}}); }), HasSubstr(c.failure));
      // A failed load registers nothing, so later calls report "not loaded" rather than "closed".
      EXPECT_EQ(failure_of([&] { select("SELECT 1", json::array(), c.db); }),
                "database " + c.db + " not loaded");
    }
  }
  // The absolute string put its file where it said, not under the data folder.
  EXPECT_TRUE(std::filesystem::exists(absolute));
}

TEST_F(RegistryTest, AFileThatIsNoDatabaseFailsToLoad) {
  std::filesystem::create_directories(data_dir());
  std::ofstream(data_dir() / "junk.db") << "this is not an SQLite file, not even close to one....";

  // The text is not a valid SQLite header, so opening fails with error 26 and the string stays
  // unregistered.
  EXPECT_THAT(failure_of([&] { load("sqlite:junk.db"); }),
              HasSubstr("SQLite error 26: file is not a database"));
  EXPECT_EQ(failure_of([&] { select("SELECT 1", json::array(), "sqlite:junk.db"); }),
            "database sqlite:junk.db not loaded");
}

TEST_F(RegistryTest, ReloadingAStringPutsTheFileNowAtItsPathInPlace) {
  // Two files in rollback-journal mode, so each is whole without side files.
  std::filesystem::create_directories(data_dir());
  // Each RawDb is a temporary, so its connection is closed before the files are renamed.
  for (const std::string name : {"first", "second"}) {
    RawDb(data_dir() / (name + ".db"))
        .exec("CREATE TABLE t(name TEXT); INSERT INTO t VALUES ('" + name + "')");
  }
  std::filesystem::rename(data_dir() / "first.db", db_file());
  load();
  EXPECT_EQ(select("SELECT name FROM t").dump(), R"([{"name":"first"}])");

  std::filesystem::rename(data_dir() / "second.db", db_file());
  // The connections already open keep reading the file they opened, even though another file now
  // sits at the path.
  EXPECT_EQ(select("SELECT name FROM t").dump(), R"([{"name":"first"}])") << "still the old file";
  // Loading the same string again replaces the registered database with whatever file is now at
  // the path.
  EXPECT_EQ(service_.load({{"db", kDb}}), kDb);
  EXPECT_EQ(select("SELECT name FROM t").dump(), R"([{"name":"second"}])");
  EXPECT_EQ(RawDb(db_file()).text("PRAGMA journal_mode"), "delete")
      << "an existing file keeps its mode";
}

TEST_F(RegistryTest, AClosedDatabaseFailsUntilLoadedAgain) {
  load();
  execute("CREATE TABLE t(a); INSERT INTO t VALUES (1)");

  EXPECT_EQ(service_.close({{"db", kDb}}), true);
  // A closed string fails with "is closed", unlike a string never loaded.
  const std::string closed = std::string("database ") + kDb + " is closed";
  EXPECT_EQ(failure_of([&] { select("SELECT a FROM t"); }), closed);
  EXPECT_EQ(failure_of([&] { execute("INSERT INTO t VALUES (2)"); }), closed);
  EXPECT_EQ(failure_of([&] {
              service_.batch({{"db", kDb}, {"statements", json::array()}});
            }),
            closed);
  EXPECT_EQ(service_.close({{"db", kDb}}), true) << "closing twice is harmless";

  // Loading again reopens the same file, and the row committed before the close is still there.
  load();
  EXPECT_EQ(select("SELECT a FROM t").dump(), R"([{"a":1}])");
}

TEST_F(RegistryTest, CloseWithoutADatabaseClosesEveryOne) {
  // An empty object, a null "db" and null arguments all close every loaded database.
  for (const json& args : {json::object(), json{{"db", nullptr}}, json()}) {
    SCOPED_TRACE(args.dump());
    load("sqlite:a.db");
    load("sqlite:b.db");

    EXPECT_EQ(service_.close(args), true);

    EXPECT_EQ(failure_of([&] { select("SELECT 1", json::array(), "sqlite:a.db"); }),
              "database sqlite:a.db is closed");
    EXPECT_EQ(failure_of([&] { select("SELECT 1", json::array(), "sqlite:b.db"); }),
              "database sqlite:b.db is closed");
  }
}

TEST_F(RegistryTest, AStringNeverLoadedIsNotLoaded) {
  // Closing everything with nothing loaded still answers true.
  EXPECT_EQ(service_.close(json::object()), true) << "nothing to close";
  load();
  const std::string text = "database sqlite:other.db not loaded";
  const json args = {{"db", "sqlite:other.db"}, {"query", "SELECT 1"}, {"values", json::array()}};
  EXPECT_EQ(failure_of([&] { service_.execute(args); }), text);
  EXPECT_EQ(failure_of([&] { service_.select(args); }), text);
  // Naming an unknown string in close fails, unlike closing everything.
  EXPECT_EQ(failure_of([&] { service_.close({{"db", "sqlite:other.db"}}); }), text);
  EXPECT_EQ(failure_of([&] {
              service_.batch({{"db", "sqlite:other.db"}, {"statements", json::array()}});
            }),
            text);
  // Strings are compared as exact text.
  EXPECT_EQ(failure_of([&] { select("SELECT 1", json::array(), "sqlite:./tillora-pos.db"); }),
            "database sqlite:./tillora-pos.db not loaded");
}

}  // namespace
}  // namespace tillora::sql::testing
