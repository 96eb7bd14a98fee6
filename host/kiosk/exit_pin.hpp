#pragma once

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tillora::kiosk {

// The PIN that lets a cashier close the kiosk window. Only its salted slow hash (argon2id) is
// kept, in a file only the user may read; the PIN itself is never stored.
class ExitPin {
 public:
  explicit ExitPin(std::filesystem::path file);

  [[nodiscard]] bool is_set() const;
  // False when no PIN is set.
  [[nodiscard]] bool matches(std::string_view pin) const;
  // Sets a new PIN, or removes it when `pin` is empty. While one is set, `current` must match
  // it. Throws CommandError with the text the settings screen shows.
  void change(std::string_view pin, std::string_view current);

 private:
  [[nodiscard]] std::string stored_hash() const;

  std::filesystem::path file_;
  mutable std::mutex lock_;
};

// The bridge commands of the settings screen: exit_pin.status {} → {set}, and
// exit_pin.change {pin, current} → true. There is no command that checks a PIN.
nlohmann::json exit_pin_status(const ExitPin& pin);
nlohmann::json change_exit_pin(ExitPin& pin, const nlohmann::json& args);

}  // namespace tillora::kiosk
