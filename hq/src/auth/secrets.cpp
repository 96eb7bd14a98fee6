/*
 * Wraps libsodium for passwords and bearer tokens: passwords are hashed into argon2id strings and
 * checked against them, while tokens are random hex that is stored only as a keyless 32-byte
 * BLAKE2b digest.
 */
#include "auth/secrets.hpp"

#include <sodium.h>

#include <stdexcept>

namespace hq {

void init_crypto() {
  if (sodium_init() < 0) {
    throw std::runtime_error("libsodium could not be initialised");
  }
}

std::string hash_password(std::string_view password) {
  std::string hash(crypto_pwhash_STRBYTES, '\0');
  if (crypto_pwhash_str(hash.data(), password.data(), password.size(),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw std::runtime_error("out of memory while hashing a password");
  }
  // libsodium writes a zero-terminated string into the fixed-size buffer; cutting at the first
  // zero leaves just the text.
  hash.resize(hash.find('\0'));
  return hash;
}

bool password_matches(const std::string& hash, std::string_view password) {
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string new_token() {
  std::array<unsigned char, 32> random{};
  randombytes_buf(random.data(), random.size());
  // One extra byte for the terminator that sodium_bin2hex writes, removed again by pop_back().
  std::string hex(random.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
  hex.pop_back();
  return hex;
}

TokenDigest token_digest(std::string_view token) {
  TokenDigest digest{};
  crypto_generichash(digest.data(), digest.size(),
                     reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr,
                     0);
  return digest;
}

}  // namespace hq
