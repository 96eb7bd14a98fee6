#pragma once

#include <nlohmann/json.hpp>

#include "secrets/secret_store.hpp"

namespace tillora::secrets {

// The bridge's secrets.* commands. Each checks its arguments before touching the store and
// fails with tillora::CommandError; a store failure is passed on the same way.

// {key} -> the stored text, or null when nothing is stored under the key.
nlohmann::json get_secret(SecretStore& store, const nlohmann::json& args);
// {key, value} -> true
nlohmann::json set_secret(SecretStore& store, const nlohmann::json& args);
// {key} -> true, also when nothing was stored
nlohmann::json delete_secret(SecretStore& store, const nlohmann::json& args);

}  // namespace tillora::secrets
