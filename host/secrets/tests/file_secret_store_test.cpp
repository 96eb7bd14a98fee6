/*
 * Exercises FileSecretStore in a fresh temporary folder per test. The tests cover values kept
 * across instances, file modes and no leftover copies, replacement by rename, refusal of unsafe or
 * damaged files without touching them, and no lost keys under concurrent writers, both within one
 * store and across separate stores. A last test checks that open_secret_store falls back to the
 * file when no session bus answers.
 */
#include "secrets/file_secret_store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "secrets/open_secret_store.hpp"

namespace fs = std::filesystem;
using tillora::secrets::FileSecretStore;

namespace {

class FileSecretStoreTest : public ::testing::Test {
 protected:
  // The file lives under a "data" subfolder that does not exist yet, so the store itself must
  // create the parent.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tillora-secrets-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path file() const { return folder_ / "data" / "secrets.json"; }

  fs::path folder_;
};

using namespace std::string_literals;
// The s suffix keeps the embedded NUL in the length; the value checks that a tab, a NUL and a
// non-ASCII sign all survive JSON.
const std::string kOddValue = "tab\there, nul\0inside, ₹ sign"s;

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  // Masking with 07777 keeps the permission and special bits and drops the file type.
  return info.st_mode & 07777;
}

TEST_F(FileSecretStoreTest, KeepsValuesAcrossInstancesAndForgetsRemovedOnes) {
  {
    FileSecretStore store(file());
    EXPECT_EQ(store.get("auth_token"), std::nullopt);
    store.set("auth_token", "first");
    store.set("auth_token", "second");
    store.set("other", kOddValue);
    // Removing a key never stored must not throw.
    store.remove("never-stored");
  }
  FileSecretStore reopened(file());
  EXPECT_EQ(reopened.get("auth_token"), "second");
  EXPECT_EQ(reopened.get("other"), kOddValue);
  reopened.remove("auth_token");
  EXPECT_EQ(FileSecretStore(file()).get("auth_token"), std::nullopt);
  EXPECT_EQ(FileSecretStore(file()).get("other"), kOddValue);
}

TEST_F(FileSecretStoreTest, FileIsPrivateWhateverTheUmaskAndLeavesNoTemporaryCopies) {
  // With umask 0, default creation would make the files readable by others; both must still be
  // 0600.
  const mode_t old_mask = ::umask(0);
  FileSecretStore store(file());
  store.set("auth_token", "t1");
  store.set("auth_token", "t2");
  ::umask(old_mask);

  EXPECT_EQ(mode_of(file()), 0600);
  EXPECT_EQ(mode_of(fs::path(file()) += ".lock"), 0600);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(file().parent_path())) {
    names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  // Exactly these two names means no temporary copy was left behind.
  EXPECT_EQ(names, (std::vector<std::string>{"secrets.json", "secrets.json.lock"}));
}

TEST_F(FileSecretStoreTest, ReplacesTheFileRatherThanRewritingItInPlace) {
  FileSecretStore store(file());
  store.set("auth_token", "old");
  // A reader holding the old file keeps seeing complete old contents.
  std::ifstream before(file());
  store.set("auth_token", "new");
  std::stringstream old_text;
  old_text << before.rdbuf();
  EXPECT_EQ(old_text.str(), R"({"auth_token":"old"})");
  EXPECT_EQ(store.get("auth_token"), "new");
}

TEST_F(FileSecretStoreTest, RefusesFilesOthersCanReadOrThatAreDamaged) {
  fs::create_directories(file().parent_path());
  struct Case {
    const char* contents;
    fs::perms perms;
    const char* message;
  };
  // The first case has group and other read bits set; the other two are truncated JSON and an
  // array.
  const Case cases[] = {
      {R"({"auth_token":"x"})",
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
           fs::perms::others_read,
       "not a private file"},
      {"{\"auth_token\":", fs::perms::owner_read | fs::perms::owner_write, "damaged"},
      {"[1,2]", fs::perms::owner_read | fs::perms::owner_write, "damaged"},
  };
  for (const Case& c : cases) {
    std::ofstream(file(), std::ios::trunc) << c.contents;
    // Modes are set explicitly, since ofstream's modes depend on the umask.
    fs::permissions(file(), c.perms);
    FileSecretStore store(file());
    try {
      store.set("auth_token", "y");
      ADD_FAILURE() << "accepted " << c.contents;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    std::ifstream kept(file());
    std::stringstream text;
    text << kept.rdbuf();
    // The refusal happens in read_all, before any write, so the contents stay as they were.
    EXPECT_EQ(text.str(), c.contents) << "the refused file must stay as it was";
  }
}

// Eight threads each write 5 keys into one shared store, 40 keys in all; all 40 must be readable
// afterwards.
TEST_F(FileSecretStoreTest, ConcurrentWritersLoseNoKey) {
  FileSecretStore store(file());
  std::vector<std::thread> writers;
  writers.reserve(8);
  for (int i = 0; i < 8; ++i) {
    writers.emplace_back([&store, i] {
      for (int j = 0; j < 5; ++j) {
        store.set("k" + std::to_string(i) + "-" + std::to_string(j), std::to_string(i * j));
      }
    });
  }
  for (auto& writer : writers) {
    writer.join();
  }
  FileSecretStore reopened(file());
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 5; ++j) {
      EXPECT_EQ(reopened.get("k" + std::to_string(i) + "-" + std::to_string(j)),
                std::to_string(i * j));
    }
  }
}

// Two tills on one data folder each open their own store: only a lock on the file itself keeps
// one's change from being written over by the other's.
TEST_F(FileSecretStoreTest, StoresOfSeparateTillsOnOneFileLoseNoKey) {
  constexpr int kTills = 4;
  constexpr int kKeys = 6;
  std::vector<std::thread> tills;
  tills.reserve(kTills);
  for (int i = 0; i < kTills; ++i) {
    // Each thread has its own store and therefore its own mutex, so only the lock file keeps the 4
    // × 6 = 24 keys from being lost.
    tills.emplace_back([this, i] {
      FileSecretStore own(file());
      for (int j = 0; j < kKeys; ++j) {
        own.set("till" + std::to_string(i) + "-" + std::to_string(j), std::to_string(j));
      }
    });
  }
  for (auto& till : tills) {
    till.join();
  }
  FileSecretStore reopened(file());
  for (int i = 0; i < kTills; ++i) {
    for (int j = 0; j < kKeys; ++j) {
      EXPECT_EQ(reopened.get("till" + std::to_string(i) + "-" + std::to_string(j)),
                std::to_string(j));
    }
  }
}

TEST_F(FileSecretStoreTest, WithoutASecretServiceTheFileStoreIsChosenAndNamedInTheLog) {
  // No process of this test binary has spoken to a bus yet, so this address is the one used.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tillora-test-bus", 1);
  std::ostringstream log;
  auto store = tillora::secrets::open_secret_store(folder_ / "data", log);
  store->set("auth_token", "from-factory");

  EXPECT_EQ(FileSecretStore(file()).get("auth_token"), "from-factory");
  const std::string line = log.str();
  EXPECT_NE(line.find("no Secret Service reachable"), std::string::npos) << line;
  EXPECT_NE(line.find(file().string()), std::string::npos) << line;
  // The newline must be both the first and the last one, so the log holds exactly one line.
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
}

}  // namespace
