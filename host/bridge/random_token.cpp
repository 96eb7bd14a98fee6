/*
 * Makes random hex tokens from `getrandom` and compares two tokens without stopping at the first
 * difference, so the time spent does not show where they differ.
 */
#include "bridge/random_token.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace tillora::bridge {

std::string random_token(std::size_t bytes) {
  std::vector<unsigned char> buffer(bytes);
  std::size_t filled = 0;
  while (filled < bytes) {
    // `getrandom` may return fewer bytes than asked, so the loop keeps filling from `filled`. A
    // signal interruption (`EINTR`) retries, and any other error throws.
    const ssize_t got = getrandom(buffer.data() + filled, bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      throw std::runtime_error("cannot read random bytes");
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  std::string token;
  token.reserve(bytes * 2);
  for (const unsigned char byte : buffer) {
    // Each byte becomes two digits, high nibble first: 0x3c gives "3c", so the default 32 bytes
    // make 64 characters.
    token += kHex.at(byte >> 4U);
    token += kHex.at(byte & 0x0FU);
  }
  return token;
}

bool same_token(const std::string& expected, const std::string& given) {
  if (expected.size() != given.size()) {
    return false;
  }
  // Every byte pair is folded in, even after a difference is found, so each equal-length
  // comparison does the same work.
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    difference |= static_cast<unsigned char>(expected[i] ^ given[i]);
  }
  return difference == 0;
}

}  // namespace tillora::bridge
