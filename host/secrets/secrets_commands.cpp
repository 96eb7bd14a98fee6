/*
 * Implements the secrets.get, secrets.set and secrets.delete commands. Arguments are checked first
 * and refused with a CommandError prefixed by the command name; only then does the store call run
 * inside with_store. with_store turns a store's runtime_error into a CommandError with the same
 * prefix.
 */
#include "secrets/secrets_commands.hpp"

#include <stdexcept>
#include <string>

#include "bridge/command_error.hpp"
#include "secrets/secret_key.hpp"

namespace tillora::secrets {

namespace {

using nlohmann::json;

// Checks run in order: the arguments must be an object, the name present, the value a string. For
// example, {"key":5} gives "secrets.get: argument key must be a string".
std::string text_argument(const char* command, const json& args, const char* name) {
  if (!args.is_object()) {
    throw CommandError(std::string(command) + ": arguments must be an object");
  }
  const auto found = args.find(name);
  if (found == args.end()) {
    throw CommandError(std::string(command) + ": missing argument " + name);
  }
  if (!found->is_string()) {
    throw CommandError(std::string(command) + ": argument " + name + " must be a string");
  }
  return found->get<std::string>();
}

std::string key_argument(const char* command, const json& args) {
  std::string key = text_argument(command, args, "key");
  if (!is_valid_secret_key(key)) {
    throw CommandError(std::string(command) +
                       ": invalid key (1 to 64 of A-Z a-z 0-9 _ - . not starting with .)");
  }
  return key;
}

// Only runtime_error is rewrapped; any other exception leaves unchanged.
template <typename Action>
json with_store(const char* command, Action action) {
  try {
    return action();
  } catch (const std::runtime_error& error) {
    throw CommandError(std::string(command) + ": " + error.what());
  }
}

}  // namespace

json get_secret(SecretStore& store, const json& args) {
  const std::string key = key_argument("secrets.get", args);
  return with_store("secrets.get", [&]() -> json {
    const auto value = store.get(key);
    // An absent key answers JSON null, not an error.
    return value ? json(*value) : json(nullptr);
  });
}

json set_secret(SecretStore& store, const json& args) {
  const std::string key = key_argument("secrets.set", args);
  // The value must only be a string; an empty one is accepted.
  const std::string value = text_argument("secrets.set", args, "value");
  return with_store("secrets.set", [&]() -> json {
    store.set(key, value);
    return true;
  });
}

json delete_secret(SecretStore& store, const json& args) {
  const std::string key = key_argument("secrets.delete", args);
  return with_store("secrets.delete", [&]() -> json {
    store.remove(key);
    return true;
  });
}

}  // namespace tillora::secrets
