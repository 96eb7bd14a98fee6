#pragma once

#include <filesystem>
#include <mutex>

#include "secrets/secret_store.hpp"

namespace tillora::secrets {

// Secrets in one JSON file that only the user can read (mode 0600), for machines without an OS
// credential store. Every change writes a new file beside the old one and renames it over, so
// a crash leaves either the old or the new contents, never a torn file. A change holds a lock on
// a file beside it (`<file>.lock`) from its read to its write, across processes too.
class FileSecretStore final : public SecretStore {
 public:
  explicit FileSecretStore(std::filesystem::path file);

  std::optional<std::string> get(const std::string& key) override;
  void set(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
  [[nodiscard]] std::string description() const override;

 private:
  std::filesystem::path file_;
  std::mutex mutex_;
};

}  // namespace tillora::secrets
