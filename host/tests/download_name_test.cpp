/*
 * Checks two download helpers only through their results. safe_download_name turns a name
 * suggested by a page into one plain file name. free_download_path picks a path in a folder that a
 * caller-supplied predicate reports as not taken. It numbers the name before its last extension
 * until a path is free, and throws when none is. The path test adds each chosen path to the taken
 * set, so every case depends on the cases before it.
 */
#include "platform/download_name.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

// A download's file name comes from the page: whatever it suggests must land as one plain file in
// the download folder and never replace a file already there.
namespace {

using tillora::platform::free_download_path;
using tillora::platform::safe_download_name;

// One suggested name and the exact name expected back for it.
struct NameCase {
  const char* suggested;
  const char* saved;
};

class SafeDownloadName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeDownloadName, KeepsTheNameInsideTheFolder) {
  EXPECT_EQ(safe_download_name(GetParam().suggested), GetParam().saved);
}

// Slashes and backslashes become underscores, a doubled dot shrinks to one, and leading dots and
// trailing dots or spaces are dropped. Control characters become underscores, and a name with
// nothing left falls back to "download"; for example "../../.bashrc" comes out as "_._.bashrc".
INSTANTIATE_TEST_SUITE_P(
    Names, SafeDownloadName,
    ::testing::Values(NameCase{"sales-2026-12-16.csv", "sales-2026-12-16.csv"},
                      NameCase{"Day report, 16 Dec (₹).csv", "Day report, 16 Dec (₹).csv"},
                      NameCase{"../../.bashrc", "_._.bashrc"},
                      NameCase{"/etc/passwd", "_etc_passwd"},
                      NameCase{"..\\..\\boot.ini", "_._boot.ini"},
                      NameCase{"sales..csv", "sales.csv"}, NameCase{".hidden", "hidden"},
                      NameCase{"..", "download"}, NameCase{"", "download"},
                      NameCase{" . ", "download"}, NameCase{"line\nbreak\t.csv", "line_break_.csv"},
                      NameCase{"report. ", "report"}));

// 200 three-byte characters plus ".csv" make 604 bytes, well over the 240-byte cap asserted below.
// The cut must fall on a character boundary, so the stem still ends in a whole "₹", and the
// extension must survive the cut.
TEST(SafeDownloadNameLength, CutsALongNameAtACharacterAndKeepsItsExtension) {
  std::string stem;
  for (int i = 0; i < 200; ++i) {
    stem += "₹";  // three bytes each
  }
  const std::string saved = safe_download_name(stem + ".csv");
  EXPECT_LE(saved.size(), 240U);
  EXPECT_TRUE(saved.ends_with("₹.csv")) << saved;
}

TEST(FreeDownloadPath, NumbersTheNameUntilItIsFree) {
  const std::filesystem::path folder = "/home/till/Downloads";
  std::set<std::filesystem::path> taken;
  const auto is_taken = [&taken](const std::filesystem::path& path) {
    return taken.contains(path);
  };
  // Order matters: each expected name assumes the earlier paths were already inserted into taken,
  // so the second "sales.csv" gets " (1)" and the third " (2)". The number goes before the last
  // extension only, hence "stock.tar (1).gz"; a name with no extension takes it at the end.
  const std::pair<const char*, const char*> cases[] = {
      {"sales.csv", "sales.csv"},
      {"sales.csv", "sales (1).csv"},
      {"sales.csv", "sales (2).csv"},
      {"notes", "notes"},
      {"notes", "notes (1)"},
      {"stock.tar.gz", "stock.tar.gz"},
      {"stock.tar.gz", "stock.tar (1).gz"},
  };
  for (const auto& [name, expected] : cases) {
    const auto path = free_download_path(folder, name, is_taken);
    EXPECT_EQ(path, folder / expected) << name;
    taken.insert(path);
  }
}

// A predicate that calls every path taken leaves no free name, so the function must throw instead
// of returning a path to an existing file.
TEST(FreeDownloadPath, GivesUpRatherThanOverwriting) {
  EXPECT_THROW(free_download_path("/tmp", "x.csv", [](const auto&) { return true; }),
               std::runtime_error);
}

}  // namespace
