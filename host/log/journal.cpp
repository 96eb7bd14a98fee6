#include "log/journal.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstring>

namespace tillora::log {
namespace {

void add_field(std::string& entry, std::string_view name, std::string_view value) {
  if (value.find('\n') == std::string_view::npos) {
    entry.append(name).append("=").append(value).append("\n");
    return;
  }
  entry.append(name).append("\n");
  auto size = static_cast<std::uint64_t>(value.size());
  for (int byte = 0; byte < 8; ++byte) {  // little-endian, as the protocol asks
    entry.push_back(static_cast<char>(size & 0xFFU));
    size >>= 8U;
  }
  entry.append(value).append("\n");
}

}  // namespace

bool stderr_is_journal(const char* journal_stream) {
  if (journal_stream == nullptr) {
    return false;
  }
  const std::string_view text(journal_stream);
  const auto colon = text.find(':');
  unsigned long long device = 0;
  unsigned long long inode = 0;
  if (colon == std::string_view::npos ||
      std::from_chars(text.data(), text.data() + colon, device).ptr != text.data() + colon ||
      std::from_chars(text.data() + colon + 1, text.data() + text.size(), inode).ptr !=
          text.data() + text.size()) {
    return false;
  }
  struct stat info {};
  if (fstat(STDERR_FILENO, &info) != 0) {
    return false;
  }
  return static_cast<unsigned long long>(info.st_dev) == device &&
         static_cast<unsigned long long>(info.st_ino) == inode;
}

std::string journal_entry(int priority, std::string_view component, std::string_view message) {
  std::string entry;
  add_field(entry, "MESSAGE", message);
  add_field(entry, "PRIORITY", std::to_string(priority));
  add_field(entry, "TILLORA_COMPONENT", component);
  add_field(entry, "SYSLOG_IDENTIFIER", "tillora-pos");
  return entry;
}

bool send_to_journal(const std::string& socket_path, const std::string& entry) {
  sockaddr_un address{};
  if (socket_path.size() >= sizeof(address.sun_path)) {
    return false;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return false;
  }
  const auto sent = sendto(fd, entry.data(), entry.size(), MSG_NOSIGNAL,
                           reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  close(fd);
  return sent == static_cast<ssize_t>(entry.size());
}

}  // namespace tillora::log
