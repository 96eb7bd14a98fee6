#pragma once

#include <array>
#include <string>
#include <string_view>

namespace hq {

// libsodium must be initialised once before any of these; throws when it cannot be.
void init_crypto();

// argon2id, in libsodium's self-describing text form (salt and limits included).
std::string hash_password(std::string_view password);
bool password_matches(const std::string& hash, std::string_view password);

// A new bearer token: 256 random bits as 64 lower-case hex characters.
std::string new_token();

// What the database keeps instead of the token itself.
using TokenDigest = std::array<unsigned char, 32>;
TokenDigest token_digest(std::string_view token);

}  // namespace hq
