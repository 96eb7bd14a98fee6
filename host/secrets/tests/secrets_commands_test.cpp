/*
 * Tests get_secret, set_secret and delete_secret through two test stores: RecordingStore keeps
 * values in a map and logs each call, and BrokenStore throws from every method. Replies must
 * round-trip as JSON, and bad arguments must fail as a CommandError prefixed "secrets.<name>: "
 * before any store call. Store exceptions must surface with the same prefix. is_valid_secret_key
 * is checked on its own against accepted and refused names.
 */
#include "secrets/secrets_commands.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bridge/command_error.hpp"
#include "secrets/secret_key.hpp"

using nlohmann::json;
using tillora::CommandError;
namespace secrets = tillora::secrets;

namespace {

// Records every call, so a test can tell that a refused command never reached the store.
class RecordingStore final : public secrets::SecretStore {
 public:
  // Logs before the lookup, so a miss also shows up in calls.
  std::optional<std::string> get(const std::string& key) override {
    calls.push_back("get " + key);
    const auto found = values.find(key);
    // A missing key gives nullopt, which get_secret is expected to answer as JSON null.
    return found == values.end() ? std::nullopt : std::optional(found->second);
  }
  void set(const std::string& key, const std::string& value) override {
    calls.push_back("set " + key);
    values[key] = value;
  }
  void remove(const std::string& key) override {
    calls.push_back("remove " + key);
    values.erase(key);
  }
  [[nodiscard]] std::string description() const override { return "recording"; }

  // The stored secrets, keyed by name.
  std::map<std::string, std::string> values;
  // One "verb key" entry per call, in call order.
  std::vector<std::string> calls;
};

using Command = json (*)(secrets::SecretStore&, const json&);

// The text of the CommandError the command fails with; empty when it succeeds.
std::string failure_of(Command command, secrets::SecretStore& store, const json& args) {
  // Only CommandError is caught; any other exception escapes and fails the test.
  try {
    command(store, args);
  } catch (const CommandError& error) {
    return error.what();
  }
  // Empty means the command returned normally.
  return "";
}

TEST(SecretsCommands, SetGetDeleteRoundTrip) {
  RecordingStore store;
  // An absent key answers JSON null rather than an error.
  EXPECT_EQ(secrets::get_secret(store, {{"key", "auth_token"}}), json(nullptr));
  EXPECT_EQ(secrets::set_secret(store, {{"key", "auth_token"}, {"value", "abc"}}), json(true));
  EXPECT_EQ(secrets::get_secret(store, {{"key", "auth_token"}}), json("abc"));
  EXPECT_EQ(secrets::set_secret(store, {{"key", "auth_token"}, {"value", ""}}), json(true));
  EXPECT_EQ(secrets::get_secret(store, {{"key", "auth_token"}}), json(""))
      << "an empty text is a stored value, not an absent one";
  EXPECT_EQ(secrets::delete_secret(store, {{"key", "auth_token"}}), json(true));
  // A second delete of a key that is already gone still answers true.
  EXPECT_EQ(secrets::delete_secret(store, {{"key", "auth_token"}}), json(true));
  EXPECT_EQ(secrets::get_secret(store, {{"key", "auth_token"}}), json(nullptr));
}

TEST(SecretsCommands, BadArgumentsFailBeforeTheStoreIsTouched) {
  struct Case {
    const char* name;
    Command command;
    json args;
    const char* message;
  };
  // Each case gives the expected command prefix and a fragment of the message. For example, get
  // with {"key": 7} must fail with text starting "secrets.get: " and containing "argument key must
  // be a string".
  const Case cases[] = {
      {"get", secrets::get_secret, json::array({"auth_token"}), "arguments must be an object"},
      {"get", secrets::get_secret, json::object(), "missing argument key"},
      {"get", secrets::get_secret, {{"key", 7}}, "argument key must be a string"},
      {"get", secrets::get_secret, {{"key", nullptr}}, "argument key must be a string"},
      {"get", secrets::get_secret, {{"key", "../auth_token"}}, "invalid key"},
      {"set", secrets::set_secret, {{"value", "v"}}, "missing argument key"},
      {"set", secrets::set_secret, {{"key", "auth_token"}}, "missing argument value"},
      {"set", secrets::set_secret, {{"key", "auth_token"}, {"value", 1}}, "must be a string"},
      {"set", secrets::set_secret, {{"key", "a/b"}, {"value", "v"}}, "invalid key"},
      {"delete", secrets::delete_secret, nullptr, "arguments must be an object"},
      {"delete", secrets::delete_secret, {{"key", ""}}, "invalid key"},
  };
  for (const Case& c : cases) {
    // A fresh store per case, so calls holds only this case's calls.
    RecordingStore store;
    const std::string text = failure_of(c.command, store, c.args);
    // rfind from position 0 is a starts-with check: it returns 0 only when text begins with the
    // prefix.
    EXPECT_EQ(text.rfind(std::string("secrets.") + c.name + ": ", 0), 0u)
        << c.args.dump() << " -> " << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << c.args.dump() << " -> " << text;
    // Validation must finish before the store is used, so no call may be logged.
    EXPECT_TRUE(store.calls.empty()) << c.name << " " << c.args.dump();
  }
}

TEST(SecretsCommands, StoreFailuresReachThePageAsCommandErrors) {
  class BrokenStore final : public secrets::SecretStore {
   public:
    std::optional<std::string> get(const std::string&) override {
      throw std::runtime_error("keyring locked");
    }
    void set(const std::string&, const std::string&) override {
      throw std::runtime_error("keyring locked");
    }
    void remove(const std::string&) override { throw std::runtime_error("keyring locked"); }
    [[nodiscard]] std::string description() const override { return "broken"; }
  } store;
  // The runtime_error text is kept and prefixed with the command name.
  EXPECT_EQ(failure_of(secrets::set_secret, store, {{"key", "auth_token"}, {"value", "v"}}),
            "secrets.set: keyring locked");
  EXPECT_EQ(failure_of(secrets::get_secret, store, {{"key", "auth_token"}}),
            "secrets.get: keyring locked");
  EXPECT_EQ(failure_of(secrets::delete_secret, store, {{"key", "auth_token"}}),
            "secrets.delete: keyring locked");
}

TEST(SecretKey, OnlyPlainSettingNamesAreKeys) {
  // 64 characters are accepted and 65 (longest + "k") are refused, pinning the limit at exactly
  // 64.
  const std::string longest(64, 'k');
  for (const std::string& good :
       {std::string("auth_token"), std::string("b2b-draft.v2"), std::string("A9"), longest}) {
    EXPECT_TRUE(secrets::is_valid_secret_key(good)) << good;
  }
  for (const std::string& bad :
       {std::string(""), std::string("."), std::string(".."), std::string(".hidden"),
        std::string("a/b"), std::string("a\\b"), std::string("../x"), std::string("a b"),
        std::string("key\n"), std::string("nul\0x", 5), std::string("ключ"), longest + "k"}) {
    EXPECT_FALSE(secrets::is_valid_secret_key(bad)) << bad;
  }
}

}  // namespace
