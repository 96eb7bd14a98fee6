/*
 * Exercises LibsecretStore against a real Secret Service. One test drives set, get and remove on a
 * store from connect. The other checks that open_secret_store picks the Secret Service over a file
 * in the data directory, and that a separate connection sees what it wrote. The fixture skips
 * every test when TILLORA_NO_KEYRING is set.
 */
#include "secrets/libsecret_store.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "secrets/open_secret_store.hpp"

// Runs under scripts/with-private-keyring.sh: a private session bus with an unlocked keyring.
namespace {

using namespace std::string_literals;
using tillora::secrets::LibsecretStore;

class LibsecretStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the variable's presence counts: any set value skips the test and is printed as the
    // reason.
    if (const char* why = std::getenv("TILLORA_NO_KEYRING")) {
      GTEST_SKIP() << "no private Secret Service for this test: " << why;
    }
  }
};

TEST_F(LibsecretStoreTest, StoresReadsReplacesAndRemovesItems) {
  std::string why_not;
  auto store = LibsecretStore::connect(why_not);
  ASSERT_NE(store, nullptr) << why_not;

  EXPECT_EQ(store->get("auth_token"), std::nullopt);
  store->set("auth_token", "first");
  store->set("auth_token", "second");
  // The s suffix keeps the embedded NUL, which a plain char literal would end the string at, so
  // the round trip also checks the bytes past it.
  const std::string odd = "tab\there, nul\0inside, ₹ sign"s;
  store->set("other", odd);
  EXPECT_EQ(store->get("auth_token"), "second");
  EXPECT_EQ(store->get("other"), odd);

  store->remove("auth_token");
  // Removing a key that is already gone must not throw.
  store->remove("auth_token");
  EXPECT_EQ(store->get("auth_token"), std::nullopt);
  EXPECT_EQ(store->get("other"), odd) << "removing one key leaves the others";
}

TEST_F(LibsecretStoreTest, ChosenOverTheFileWhenReachableAndSeenByALaterRun) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "tillora-secrets-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place through data(), so pattern becomes the path of the
  // created directory.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path data_dir = pattern;
  std::ostringstream log;
  tillora::secrets::open_secret_store(data_dir, log)->set("auth_token", "kept");

  EXPECT_NE(log.str().find("Secret Service"), std::string::npos) << log.str();
  // With the Secret Service chosen, nothing is written to the fallback file.
  EXPECT_FALSE(std::filesystem::exists(data_dir / "secrets.json"));
  std::string why_not;
  auto later_run = LibsecretStore::connect(why_not);
  ASSERT_NE(later_run, nullptr) << why_not;
  EXPECT_EQ(later_run->get("auth_token"), "kept");
  std::filesystem::remove_all(data_dir);
}

}  // namespace
