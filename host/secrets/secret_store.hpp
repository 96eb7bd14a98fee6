#pragma once

#include <optional>
#include <string>

namespace tillora::secrets {

// Where the till keeps its secrets (the session token). One implementation per kind of
// credential store; callers see only this interface. Keys are validated before they get here.
class SecretStore {
 public:
  SecretStore() = default;
  SecretStore(const SecretStore&) = delete;
  SecretStore& operator=(const SecretStore&) = delete;
  SecretStore(SecretStore&&) = delete;
  SecretStore& operator=(SecretStore&&) = delete;
  virtual ~SecretStore() = default;

  // Each operation is safe to call from several threads at once; failures throw
  // std::runtime_error with a message that names the store and the cause.
  virtual std::optional<std::string> get(const std::string& key) = 0;
  virtual void set(const std::string& key, const std::string& value) = 0;
  // Removing a key that is not stored is not an error.
  virtual void remove(const std::string& key) = 0;

  // For the diagnostic log line that says which store is in use.
  [[nodiscard]] virtual std::string description() const = 0;
};

}  // namespace tillora::secrets
