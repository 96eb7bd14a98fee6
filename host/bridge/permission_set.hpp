#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tillora::bridge {

// Who sent a command: the window's label, the page's origin, and whether the page is the
// window's top frame. Transports fill this from what they can verify, never from the message.
struct Caller {
  std::string window;
  std::string origin;
  bool top_frame = false;
};

// The one permission set: which commands pages of the given origins in the given window may run.
class PermissionSet {
 public:
  PermissionSet(std::string window, std::vector<std::string> origins,
                std::set<std::string, std::less<>> commands);

  [[nodiscard]] bool allows(const Caller& caller, std::string_view command) const;

 private:
  std::string window_;
  std::vector<std::string> origins_;
  std::set<std::string, std::less<>> commands_;
};

// The commands granted to the main window.
std::set<std::string, std::less<>> granted_commands();

// The label of the only window; the permission set names it.
inline constexpr std::string_view kMainWindow = "main";

}  // namespace tillora::bridge
