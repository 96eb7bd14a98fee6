#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tillora::support {

// What a shop sends to its support: nothing in it names a customer or carries a secret.
struct BundleSources {
  std::string version;               // "Tillora POS 1.0.0"
  std::filesystem::path database;    // the till's SQLite file (it may not exist yet)
  std::filesystem::path log_folder;  // where the till keeps its log files
  std::vector<std::pair<std::string, std::string>> settings;  // the run's own, name and value
};

inline constexpr std::size_t kBundleLogLines = 2000;

// The database's integrity check and its tables' row counts, and its `meta` settings with any
// secret-looking value hidden. Table rows themselves never appear.
std::string database_report(const std::filesystem::path& database);

// Writes the bundle as a tar.gz: version.txt, log.txt (the last lines the till logged),
// database.txt and settings.txt.
void write_support_bundle(const std::filesystem::path& file, const BundleSources& sources);

}  // namespace tillora::support
