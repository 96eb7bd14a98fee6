/*
 * Installs a GLib structured-log writer that turns each GLib log record into a line of the till's
 * log. For each record it takes the domain and message fields, drops what GLib's default writer
 * would drop, and maps the GLib level to a till priority.
 */
#include <glib.h>

#include <string>

#include "log/log.hpp"
#include "platform/window.hpp"

namespace tillora::platform {
namespace {

// Flags are tested from most severe down, so a level carrying several flags gets the most severe
// priority. A level with none of these four flags, such as G_LOG_LEVEL_DEBUG, ends at debug.
log::Priority priority_of(GLogLevelFlags level) {
  if ((level & G_LOG_LEVEL_ERROR) != 0) {
    return log::Priority::error;
  }
  if ((level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0) {
    return log::Priority::warning;
  }
  if ((level & G_LOG_LEVEL_MESSAGE) != 0) {
    return log::Priority::notice;
  }
  if ((level & G_LOG_LEVEL_INFO) != 0) {
    return log::Priority::info;
  }
  return log::Priority::debug;
}

GLogWriterOutput write_toolkit_line(GLogLevelFlags level, const GLogField* fields, gsize count,
                                    gpointer /*data*/) {
  std::string domain;
  std::string message;
  for (gsize i = 0; i < count; ++i) {
    const std::string key = fields[i].key;
    const auto* value = static_cast<const char*>(fields[i].value);
    if (value == nullptr) {
      continue;
    }
    // A negative length marks a nul-terminated value; otherwise exactly that many bytes are taken.
    const std::string text = fields[i].length < 0
                                 ? std::string(value)
                                 : std::string(value, static_cast<std::size_t>(fields[i].length));
    if (key == "GLIB_DOMAIN") {
      domain = text;
    } else if (key == "MESSAGE") {
      message = text;
    }
  }
  // Debug and info lines only when G_MESSAGES_DEBUG asks for them, as GLib's own writer does.
  if (g_log_writer_default_would_drop(level, domain.empty() ? nullptr : domain.c_str()) != FALSE) {
    return G_LOG_WRITER_HANDLED;
  }
  // A record without a domain is logged under "glib". Every record is reported handled, whether
  // dropped or not, so GLib prints nothing of its own.
  log::write(priority_of(level), domain.empty() ? "glib" : domain, message);
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

void route_toolkit_logs() { g_log_set_writer_func(write_toolkit_line, nullptr, nullptr); }

}  // namespace tillora::platform
