#include "kiosk/exit_pin.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "bridge/command_error.hpp"

namespace tillora::kiosk {
namespace {

constexpr std::size_t kShortest = 4;
constexpr std::size_t kLongest = 12;

bool digits_only(std::string_view pin) {
  return std::ranges::all_of(pin, [](char c) { return c >= '0' && c <= '9'; });
}

std::string hash_of(std::string_view pin) {
  std::array<char, crypto_pwhash_STRBYTES> hash{};
  if (crypto_pwhash_str(hash.data(), pin.data(), pin.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw CommandError("The PIN could not be kept: out of memory");
  }
  return hash.data();
}

// Written whole to a new file that only the user may read, then moved over the old one.
void write_private(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  const auto part = file.string() + ".part";
  const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw CommandError("The PIN could not be kept: " + std::string(std::strerror(errno)));
  }
  const bool written =
      write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  close(fd);
  if (!written || std::rename(part.c_str(), file.c_str()) != 0) {
    throw CommandError("The PIN could not be kept: " + std::string(std::strerror(errno)));
  }
}

std::string text_argument(const nlohmann::json& args, const char* name) {
  if (!args.is_object()) {
    throw CommandError("exit_pin.change: arguments must be an object");
  }
  const auto found = args.find(name);
  if (found == args.end() || found->is_null()) {
    return "";
  }
  if (!found->is_string()) {
    throw CommandError(std::string("exit_pin.change: argument ") + name + " must be a string");
  }
  return found->get<std::string>();
}

}  // namespace

ExitPin::ExitPin(std::filesystem::path file) : file_(std::move(file)) {
  if (sodium_init() < 0) {
    throw std::runtime_error("libsodium could not start");
  }
}

std::string ExitPin::stored_hash() const {
  std::ifstream in(file_);
  std::string hash;
  std::getline(in, hash);
  return hash;
}

bool ExitPin::is_set() const {
  const std::scoped_lock guard(lock_);
  return !stored_hash().empty();
}

bool ExitPin::matches(std::string_view pin) const {
  std::string hash;
  {
    const std::scoped_lock guard(lock_);
    hash = stored_hash();
  }
  return !hash.empty() && crypto_pwhash_str_verify(hash.c_str(), pin.data(), pin.size()) == 0;
}

void ExitPin::change(std::string_view pin, std::string_view current) {
  if (!pin.empty() && (pin.size() < kShortest || pin.size() > kLongest || !digits_only(pin))) {
    throw CommandError("The PIN must be 4 to 12 digits.");
  }
  if (is_set() && !matches(current)) {
    throw CommandError("The current PIN is not right.");
  }
  const std::string hash = pin.empty() ? std::string() : hash_of(pin);
  const std::scoped_lock guard(lock_);
  if (hash.empty()) {
    std::error_code gone;
    std::filesystem::remove(file_, gone);
    if (gone) {
      throw CommandError("The PIN could not be removed: " + gone.message());
    }
  } else {
    write_private(file_, hash + "\n");
  }
}

nlohmann::json exit_pin_status(const ExitPin& pin) { return {{"set", pin.is_set()}}; }

nlohmann::json change_exit_pin(ExitPin& pin, const nlohmann::json& args) {
  pin.change(text_argument(args, "pin"), text_argument(args, "current"));
  return true;
}

}  // namespace tillora::kiosk
