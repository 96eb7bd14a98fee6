/*
 * Chooses the secret store: the Secret Service when connect succeeds, otherwise secrets.json in
 * data_dir. Either way it writes exactly one log line naming the store through its description().
 */
#include "secrets/open_secret_store.hpp"

#include <string>

#include "secrets/file_secret_store.hpp"
#include "secrets/libsecret_store.hpp"

namespace tillora::secrets {

std::unique_ptr<SecretStore> open_secret_store(const std::filesystem::path& data_dir,
                                               std::ostream& log) {
  std::string why_not;
  std::unique_ptr<SecretStore> store = LibsecretStore::connect(why_not);
  if (store) {
    log << "secrets: kept in the " << store->description() << '\n';
    return store;
  }
  // why_not carries connect's reason into the log line.
  store = std::make_unique<FileSecretStore>(data_dir / "secrets.json");
  log << "secrets: no Secret Service reachable (" << why_not << "); kept in the "
      << store->description() << '\n';
  return store;
}

}  // namespace tillora::secrets
