#pragma once

#include <filesystem>
#include <memory>
#include <ostream>

#include "secrets/secret_store.hpp"

namespace tillora::secrets {

// The OS credential store when one is reachable, else a private file in the application data
// folder; writes one line to `log` saying which.
std::unique_ptr<SecretStore> open_secret_store(const std::filesystem::path& data_dir,
                                               std::ostream& log);

}  // namespace tillora::secrets
