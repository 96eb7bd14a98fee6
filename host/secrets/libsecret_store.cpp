/*
 * Keeps secrets in the Secret Service through libsecret's blocking calls. Each item is found by
 * the schema and a single string attribute, "key", which Attributes builds anew on every call;
 * ErrorSlot owns any GError a call fills in. connect checks for a reachable service and a default
 * collection before a store is made, and get, set and remove each hold mutex_ around their one
 * call.
 */
#include "secrets/libsecret_store.hpp"

#include <libsecret/secret.h>

#include <stdexcept>

namespace tillora::secrets {

namespace {

const SecretSchema& schema() {
  // Built once, on first use; the zero-filled entries after attributes[0] end the attribute list.
  static const SecretSchema kSchema = [] {
    SecretSchema built{};
    built.name = "com.tillora.pos";
    built.flags = SECRET_SCHEMA_NONE;
    built.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return built;
  }();
  return kSchema;
}

// Owns the GError a libsecret call may fill in and turns it into an exception with its text.
class ErrorSlot {
 public:
  ErrorSlot() = default;
  ErrorSlot(const ErrorSlot&) = delete;
  ErrorSlot& operator=(const ErrorSlot&) = delete;
  ErrorSlot(ErrorSlot&&) = delete;
  ErrorSlot& operator=(ErrorSlot&&) = delete;
  ~ErrorSlot() {
    if (error_ != nullptr) {
      g_error_free(error_);
    }
  }
  GError** out() { return &error_; }
  [[nodiscard]] bool is_set() const { return error_ != nullptr; }
  [[nodiscard]] std::string text() const {
    // Falls back to a fixed text when the call failed without setting a GError.
    return error_ != nullptr ? error_->message : "unknown error";
  }
  void throw_if_set(const std::string& action) const {
    if (error_ != nullptr) {
      throw std::runtime_error("Secret Service: cannot " + action + ": " + error_->message);
    }
  }

 private:
  GError* error_ = nullptr;
};

// The single attribute that identifies an item of our schema.
class Attributes {
 public:
  // The table has no free functions for its entries, and it points at key's characters without
  // copying them. The caller's string must therefore outlive the Attributes, which each method
  // ensures by keeping key for the whole call.
  explicit Attributes(const std::string& key) : table_(g_hash_table_new(g_str_hash, g_str_equal)) {
    g_hash_table_insert(table_, const_cast<char*>("key"), const_cast<char*>(key.c_str()));
  }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;
  Attributes(Attributes&&) = delete;
  Attributes& operator=(Attributes&&) = delete;
  ~Attributes() { g_hash_table_unref(table_); }
  [[nodiscard]] GHashTable* get() const { return table_; }

 private:
  GHashTable* table_;
};

}  // namespace

std::unique_ptr<LibsecretStore> LibsecretStore::connect(std::string& why_not) {
  ErrorSlot error;
  SecretService* service =
      secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.out());
  if (service == nullptr) {
    why_not = error.text();
    return nullptr;
  }
  // Without a default collection every store would ask the user to create a keyring first;
  // a machine set up like that is treated as having no credential store.
  ErrorSlot lookup;
  SecretCollection* collection = secret_collection_for_alias_sync(
      service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, lookup.out());
  // The service is released once the lookup is done; the collection only has to be shown to exist.
  g_object_unref(service);
  if (collection == nullptr) {
    // Null with no error means no default alias is set.
    why_not = lookup.is_set() ? lookup.text() : "it has no default keyring";
    return nullptr;
  }
  g_object_unref(collection);
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<LibsecretStore>(new LibsecretStore());
}

std::optional<std::string> LibsecretStore::get(const std::string& key) {
  const std::scoped_lock lock(mutex_);
  const Attributes attributes(key);
  ErrorSlot error;
  SecretValue* found =
      secret_password_lookupv_binary_sync(&schema(), attributes.get(), nullptr, error.out());
  // Checked before the null test: null with no error means no stored item, and get answers
  // nullopt.
  error.throw_if_set("read " + key);
  if (found == nullptr) {
    return std::nullopt;
  }
  gsize length = 0;
  const gchar* bytes = secret_value_get(found, &length);
  // The length is passed explicitly, so bytes such as an embedded NUL survive.
  std::string value(bytes, length);
  secret_value_unref(found);
  return value;
}

void LibsecretStore::set(const std::string& key, const std::string& value) {
  const std::scoped_lock lock(mutex_);
  const Attributes attributes(key);
  // The label is the name an item shows under in keyring tools.
  const std::string label = "Tillora POS: " + key;
  SecretValue* secret =
      secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
  ErrorSlot error;
  secret_password_storev_binary_sync(&schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                     label.c_str(), secret, nullptr, error.out());
  // The value is released before the error check, so a thrown error does not leave it unreleased.
  secret_value_unref(secret);
  error.throw_if_set("store " + key);
}

void LibsecretStore::remove(const std::string& key) {
  const std::scoped_lock lock(mutex_);
  const Attributes attributes(key);
  ErrorSlot error;
  // Answers false when nothing matched, which is not a failure for us.
  secret_password_clearv_sync(&schema(), attributes.get(), nullptr, error.out());
  error.throw_if_set("remove " + key);
}

std::string LibsecretStore::description() const {
  return "Secret Service (libsecret, schema com.tillora.pos)";
}

}  // namespace tillora::secrets
