/*
 * Finds the server-side socket of an httplib request by walking /proc/self/fd and comparing each
 * descriptor's peer and local address and port with the ones the request records.
 * drop_connection() shuts that socket down, and caller_left() peeks at it without taking any data.
 */
#include "http/connection_drop.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace hq {
namespace {

struct Endpoint {
  std::string address;
  int port = 0;
};

// Copied out with memcpy rather than read through a cast of the storage; families other than IPv4
// and IPv6 give nothing.
std::optional<Endpoint> endpoint_of(const sockaddr_storage& storage) {
  char text[INET6_ADDRSTRLEN] = {};
  if (storage.ss_family == AF_INET) {
    sockaddr_in in{};
    std::memcpy(&in, &storage, sizeof in);
    inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    return Endpoint{text, ntohs(in.sin_port)};
  }
  if (storage.ss_family == AF_INET6) {
    sockaddr_in6 in6{};
    std::memcpy(&in6, &storage, sizeof in6);
    inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    return Endpoint{text, ntohs(in6.sin6_port)};
  }
  return std::nullopt;
}

std::optional<Endpoint> local_end(int fd) {
  sockaddr_storage storage{};
  socklen_t size = sizeof storage;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &size) != 0) {
    return std::nullopt;
  }
  return endpoint_of(storage);
}

std::optional<Endpoint> peer_end(int fd) {
  sockaddr_storage storage{};
  socklen_t size = sizeof storage;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&storage), &size) != 0) {
    return std::nullopt;
  }
  return endpoint_of(storage);
}

bool same(const std::optional<Endpoint>& end, const std::string& address, int port) {
  return end && end->address == address && end->port == port;
}

// The server's end of the request's connection: our address is the request's local one, the
// peer is the caller.
std::optional<int> connection_of(const httplib::Request& req) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const std::string name = entry.path().filename().string();
    int fd = -1;
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc{}) {
      continue;
    }
    // Descriptors that are not sockets, and the listening socket with no peer, fail getpeername
    // and never match; requiring both ends picks out the one accepted connection.
    if (same(peer_end(fd), req.remote_addr, req.remote_port) &&
        same(local_end(fd), req.local_addr, req.local_port)) {
      return fd;
    }
  }
  return std::nullopt;
}

}  // namespace

void drop_connection(const httplib::Request& req) {
  const auto fd = connection_of(req);
  if (!fd) {
    throw std::runtime_error("connection to drop not found");
  }
  // shutdown ends the connection both ways but leaves the descriptor open, so httplib still owns
  // it and closes it later.
  shutdown(*fd, SHUT_RDWR);
}

bool caller_left(const httplib::Request& req) {
  const auto fd = connection_of(req);
  if (!fd) {
    // When no matching socket is found, the caller is taken to have gone.
    return true;
  }
  // A closed connection reads as its end (0) or an error; a live one has nothing to read yet.
  char next = 0;
  // MSG_PEEK leaves any byte for httplib and MSG_DONTWAIT keeps the probe from blocking; a pending
  // byte counts as still connected.
  const ssize_t peeked = recv(*fd, &next, 1, MSG_PEEK | MSG_DONTWAIT);
  return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

}  // namespace hq
