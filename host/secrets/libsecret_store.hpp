#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "secrets/secret_store.hpp"

namespace tillora::secrets {

// Secrets in the desktop's Secret Service (GNOME Keyring, KWallet) through libsecret: items of
// the schema "com.tillora.pos" with one attribute, "key", in the default collection.
class LibsecretStore final : public SecretStore {
 public:
  // Connects to the Secret Service on the session bus; null with the reason in `why_not` when
  // none is reachable or it has no default collection to keep items in.
  static std::unique_ptr<LibsecretStore> connect(std::string& why_not);

  std::optional<std::string> get(const std::string& key) override;
  void set(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
  [[nodiscard]] std::string description() const override;

 private:
  LibsecretStore() = default;
  std::mutex mutex_;
};

}  // namespace tillora::secrets
