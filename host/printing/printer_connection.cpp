/*
 * Opens one printer connection, either a non-blocking TCP socket or a non-blocking device file,
 * and moves bytes over it with poll-based waits bounded by a time limit. write_all loops until
 * every byte is taken, and read_byte takes a single byte. Both set closed_ when the other end is
 * gone, so callers can tell a lost connection from a timeout. Errors surface as CommandError with
 * text for the cashier.
 */
#include "printing/printer_connection.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bridge/command_error.hpp"

namespace tillora::printing {
namespace {

// Returns the revents mask when ready, 0 on timeout and -1 on an error other than EINTR. An
// interrupted poll restarts with the full limit.
int poll_for(int descriptor, short events, std::chrono::milliseconds limit) {
  pollfd entry{.fd = descriptor, .events = events, .revents = 0};
  int ready = 0;
  do {
    ready = poll(&entry, 1, static_cast<int>(limit.count()));
  } while (ready < 0 && errno == EINTR);
  return ready > 0 ? entry.revents : ready;
}

// A non-blocking connect to the first address that answers within the limit.
int connect_tcp(const PrinterTarget& target, std::chrono::milliseconds limit) {
  addrinfo hints{};
  // AF_UNSPEC lets a host name resolve to both IPv4 and IPv6 addresses, tried in the order
  // getaddrinfo gives them.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(target.port);
  if (getaddrinfo(target.host.c_str(), port.c_str(), &hints, &found) != 0) {
    return -1;
  }
  int connected = -1;
  for (const addrinfo* each = found; each != nullptr && connected < 0; each = each->ai_next) {
    const int descriptor = socket(each->ai_family, each->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                  each->ai_protocol);
    if (descriptor < 0) {
      continue;
    }
    int error = 0;
    if (connect(descriptor, each->ai_addr, each->ai_addrlen) != 0) {
      error = errno;
      // A non-blocking connect usually reports EINPROGRESS, and once the socket is writable
      // SO_ERROR holds the outcome. A timeout leaves error at EINPROGRESS, so that address is
      // closed and the next is tried, each with the full limit.
      if (error == EINPROGRESS && (poll_for(descriptor, POLLOUT, limit) & POLLOUT) != 0) {
        socklen_t size = sizeof(error);
        getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size);
      }
    }
    if (error == 0) {
      connected = descriptor;
    } else {
      close(descriptor);
    }
  }
  // The connected descriptor stays open for the caller; only the address list is freed.
  freeaddrinfo(found);
  return connected;
}

}  // namespace

PrinterConnection::PrinterConnection(const PrinterTarget& target, std::chrono::milliseconds limit)
    : socket_(target.kind == PrinterTarget::Kind::tcp), limit_(limit) {
  if (socket_) {
    descriptor_ = connect_tcp(target, limit);
    if (descriptor_ < 0) {
      throw CommandError("Printer not reachable at " + target.name());
    }
    return;
  }
  // Any target that is not TCP is opened as a device path. O_NOCTTY keeps it from becoming the
  // controlling terminal, and O_NONBLOCK lets poll bound every wait.
  descriptor_ = open(target.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor_ < 0) {
    throw CommandError("Printer not reachable at " + target.name() + ": " + std::strerror(errno));
  }
}

PrinterConnection::~PrinterConnection() {
  if (descriptor_ >= 0) {
    close(descriptor_);
  }
}

std::string PrinterConnection::no_answer() const {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit_).count();
  // Whole seconds, never below 1: 10000 ms gives "10 s", 500 ms gives "1 s".
  return "Printer did not answer within " + std::to_string(seconds < 1 ? 1 : seconds) + " s";
}

void PrinterConnection::write_all(std::string_view bytes) {
  std::size_t written = 0;
  // A refused write means the printer is gone as surely as a read that found the end.
  const auto lost = [&]() {
    closed_ = true;
    return CommandError("Printer connection lost after " + std::to_string(written) + " of " +
                        std::to_string(bytes.size()) + " bytes");
  };
  while (written < bytes.size()) {
    const int ready = poll_for(descriptor_, POLLOUT, limit_);
    // A timeout throws without setting closed_, since the printer may still be there.
    if (ready == 0) {
      throw CommandError(no_answer());
    }
    // ready < 0 is a poll error, and POLLERR or POLLHUP mean the other end is gone.
    if (ready < 0 || (ready & (POLLERR | POLLHUP)) != 0) {
      throw lost();
    }
    const ssize_t sent =
        socket_ ? send(descriptor_, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL)
                : write(descriptor_, bytes.data() + written, bytes.size() - written);
    if (sent < 0) {
      // EAGAIN or an interrupted call just polls again; a partial send advances written and loops
      // for the rest.
      if (errno == EAGAIN || errno == EINTR) {
        continue;
      }
      throw lost();
    }
    written += static_cast<std::size_t>(sent);
  }
}

std::optional<std::uint8_t> PrinterConnection::read_byte(std::chrono::milliseconds limit) {
  const int ready = poll_for(descriptor_, POLLIN, limit);
  // A hang-up with nothing left to read marks closed_; data still readable is read first.
  if (ready > 0 && (ready & (POLLERR | POLLHUP)) != 0 && (ready & POLLIN) == 0) {
    closed_ = true;
  }
  if (ready <= 0 || (ready & POLLIN) == 0) {
    return std::nullopt;
  }
  std::uint8_t reply = 0;
  const ssize_t got = read(descriptor_, &reply, 1);
  if (got == 1) {
    return reply;
  }
  // Reading 0 bytes is end of stream, while EAGAIN and EINTR leave the connection open for another
  // try.
  if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
    closed_ = true;
  }
  return std::nullopt;
}

}  // namespace tillora::printing
