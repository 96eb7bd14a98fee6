#pragma once

#include <string>
#include <string_view>

namespace tillora::log {

// The socket journald reads native messages on.
inline constexpr const char* kJournalSocket = "/run/systemd/journal/socket";

// Whether standard error is the journal's stream: systemd sets JOURNAL_STREAM to "device:inode"
// of the stream it connected, which a redirected or inherited stderr no longer matches.
bool stderr_is_journal(const char* journal_stream);

// One entry as journald's native protocol carries it: a field per line, a value with a line
// break in the length-prefixed form.
std::string journal_entry(int priority, std::string_view component, std::string_view message);

// Sends one entry as a datagram to `socket_path`; false when nothing there took it.
bool send_to_journal(const std::string& socket_path, const std::string& entry);

}  // namespace tillora::log
