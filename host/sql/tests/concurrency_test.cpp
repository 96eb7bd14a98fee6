// Calls from several threads at once, as the bridge's workers make them.
#include <gmock/gmock.h>

#include <thread>
#include <vector>

#include "bridge/command_error.hpp"
#include "sql_fixture.hpp"

namespace tillora::sql::testing {
namespace {

using ::testing::HasSubstr;

// Each test starts with one committed sale, which the counts below include.
class ConcurrencyTest : public SqlTest {
 protected:
  void SetUp() override {
    load();
    execute("CREATE TABLE sales(id INTEGER PRIMARY KEY, ref TEXT NOT NULL)");
    execute("INSERT INTO sales(ref) VALUES ('committed')");
  }
};

TEST_F(ConcurrencyTest, ReadersAnswerWhileWritersWaitForTheLock) {
  // RawDb is a connection outside the service's pool, with its own 5000 ms busy timeout.
  RawDb other(db_file());
  // BEGIN IMMEDIATE takes the write lock and keeps it, with an uncommitted row, until COMMIT or
  // ROLLBACK.
  other.exec("BEGIN IMMEDIATE; INSERT INTO sales(ref) VALUES ('other')");

  // These writers hold pool connections while they wait on the other writer's lock.
  std::vector<std::string> failures(3);
  std::vector<std::thread> writers;
  // Each writer thread blocks on that lock; its entry in failures stays empty unless its insert
  // throws.
  for (std::size_t i = 0; i < failures.size(); ++i) {
    writers.emplace_back([this, &failures, i] {
      try {
        execute("INSERT INTO sales(ref) VALUES (?)", {"writer " + std::to_string(i)});
      } catch (const CommandError& e) {
        failures[i] = e.what();
      }
    });
  }
  // The reads must be answered while the writers wait, and the uncommitted row must stay unseen;
  // they have to finish within the writers' busy timeout.
  for (int read = 0; read < 5; ++read) {
    EXPECT_EQ(select("SELECT ref FROM sales").dump(), R"([{"ref":"committed"}])");
  }
  // Committing frees the lock, so the waiting writers go ahead one after another.
  other.exec("COMMIT");
  for (auto& writer : writers) {
    writer.join();
  }

  for (const auto& failure : failures) {
    EXPECT_EQ(failure, "");
  }
  // The five rows are the committed sale, the other connection's row and the three writers' rows.
  EXPECT_EQ(select("SELECT count(*) AS n FROM sales").dump(), R"([{"n":5}])");
}

TEST_F(ConcurrencyTest, AWriterGivesUpWithDatabaseIsLocked) {
  RawDb other(db_file());
  other.exec("BEGIN IMMEDIATE; INSERT INTO sales(ref) VALUES ('other')");

  // Nothing frees the lock while this insert waits, so it runs out its busy timeout and fails with
  // SQLITE_BUSY.
  EXPECT_THAT(failure_of([&] { execute("INSERT INTO sales(ref) VALUES ('late')"); }),
              HasSubstr("SQLite error 5: database is locked"));

  // Rolling back drops the other row; the failed insert stored nothing, so only the first sale is
  // left.
  other.exec("ROLLBACK");
  EXPECT_EQ(select("SELECT ref FROM sales").dump(), R"([{"ref":"committed"}])");
}

// There are 8 threads × 40 sales, every tenth sent as a one-statement batch, and each is read back
// by its own thread right after its call returns.
TEST_F(ConcurrencyTest, ManyThreadsMixingCallsLoseNothing) {
  constexpr int kThreads = 8;
  constexpr int kSalesEach = 40;
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  std::vector<std::string> failures(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      try {
        for (int i = 0; i < kSalesEach; ++i) {
          const auto ref = std::to_string(t) + "-" + std::to_string(i);
          if (i % 10 == 0) {
            const json insert = {{"query", "INSERT INTO sales(ref) VALUES (?)"},
                                 {"values", json::array({ref})}};
            service_.batch({{"db", kDb}, {"statements", json::array({insert})}});
          } else {
            execute("INSERT INTO sales(ref) VALUES (?)", {ref});
          }
          const auto found = select("SELECT ref FROM sales WHERE ref = ?", {ref});
          if (found.size() != 1) {
            // This throws a CommandError so the read-back miss lands in failures through the same
            // catch as service errors.
            throw CommandError("sale " + ref + " not read back");
          }
        }
      } catch (const CommandError& e) {
        failures[static_cast<std::size_t>(t)] = e.what();
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (const auto& failure : failures) {
    EXPECT_EQ(failure, "");
  }
  // Distinct refs must be 1 + 8 × 40 = 321: no sale lost and none stored twice.
  EXPECT_EQ(select("SELECT count(DISTINCT ref) AS n FROM sales").dump(),
            "[{\"n\":" + std::to_string(1 + kThreads * kSalesEach) + "}]");
}

TEST_F(ConcurrencyTest, LoadAndCloseAmidCallsLeaveEveryCallAnAnswer) {
  std::vector<std::thread> readers;
  std::vector<std::string> failures(4);
  for (std::size_t r = 0; r < failures.size(); ++r) {
    readers.emplace_back([&, r] {
      for (int i = 0; i < 200; ++i) {
        try {
          // The table never changes here, so any answer other than one row is wrong.
          if (select("SELECT ref FROM sales").size() != 1) {
            failures[r] = "wrong rows";
          }
        } catch (const CommandError& e) {
          // A call that meets a closed database may fail with exactly that; nothing else.
          if (std::string(e.what()) != std::string("database ") + kDb + " is closed") {
            failures[r] = e.what();
          }
        }
      }
    });
  }
  // Twenty loads run while the readers are going; on i = 0, 4, 8, 12 and 16 an empty close() also
  // closes every database.
  for (int i = 0; i < 20; ++i) {
    load();
    if (i % 4 == 0) {
      service_.close(json::object());
    }
  }
  for (auto& reader : readers) {
    reader.join();
  }
  for (const auto& failure : failures) {
    EXPECT_EQ(failure, "");
  }
}

}  // namespace
}  // namespace tillora::sql::testing
