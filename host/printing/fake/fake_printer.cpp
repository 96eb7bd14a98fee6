/*
 * Runs a loopback TCP listener on a background thread that serves one connection at a time. It
 * appends every byte it reads to a shared record under the mutex and wakes waiters on the
 * condition variable. Incoming bytes are split into commands with command_length. A three-byte DLE
 * EOT n query gets the one-byte reply for the scripted state unless the printer is silent, and
 * every other command stamps last_printed. Settings changed from the test thread are read under
 * the same mutex. The destructor sets stopping_, which every wait loop checks at each tick, then
 * joins the thread.
 */
#include "printing/fake/fake_printer.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "printing/fake/escpos_transcript.hpp"

namespace tillora::printing {
namespace {

// The bits every answer carries, bits 1 and 4, which is_status_byte checks for; reply ORs the
// state's own bits onto them.
constexpr std::uint8_t kFixedBits = 0x12;
// Poll and sleep step in milliseconds, and so the longest time stopping_ can go unseen by the
// serve loops.
constexpr int kTick = 50;

// True only when data or a connection is waiting; a timeout and a poll error both give false, so
// callers simply loop again.
bool readable(int descriptor, int milliseconds) {
  pollfd entry{.fd = descriptor, .events = POLLIN, .revents = 0};
  return poll(&entry, 1, milliseconds) > 0;
}

}  // namespace

FakePrinter::State fake_state_named(const std::string& name) {
  if (name == "ready") {
    return FakePrinter::State::ready;
  }
  if (name == "near_end") {
    return FakePrinter::State::paper_near_end;
  }
  if (name == "paper_out") {
    return FakePrinter::State::paper_out;
  }
  if (name == "cover_open") {
    return FakePrinter::State::cover_open;
  }
  if (name == "offline") {
    return FakePrinter::State::offline;
  }
  throw std::invalid_argument("unknown printer state " + name);
}

// The bits match what decode_status reads. For paper_out, DLE EOT 1 gets 0x1A (bit 3: offline), 2
// gets 0x32 (bit 5: paper out) and 4 gets 0x72 (bits 5 and 6: out). Ready answers a plain 0x12 to
// every n, which decodes as online with paper.
std::uint8_t FakePrinter::reply(State state, unsigned which) {
  unsigned bits = 0;
  switch (state) {
    case State::ready:
      break;
    case State::paper_near_end:
      // Near end sets bits 2 and 3 only in the DLE EOT 4 answer, giving 0x1E, which decode_status
      // reads as near_end.
      bits = which == 4 ? 0x0CU : 0U;
      break;
    case State::paper_out:
      bits = which == 1 ? 0x08U : (which == 2 ? 0x20U : (which == 4 ? 0x60U : 0U));
      break;
    case State::cover_open:
      bits = which == 1 ? 0x08U : (which == 2 ? 0x04U : 0U);
      break;
    case State::offline:
      bits = which == 1 ? 0x08U : 0U;
      break;
  }
  return static_cast<std::uint8_t>(kFixedBits | bits);
}

FakePrinter::FakePrinter() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname reads the chosen one back into the same
  // address.
  address.sin_port = 0;
  socklen_t size = sizeof(address);
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API's own cast
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  // A failure in any step throws before the serve thread starts.
  if (listener_ < 0 || bind(listener_, generic, size) != 0 || listen(listener_, 4) != 0 ||
      getsockname(listener_, generic, &size) != 0) {
    throw std::runtime_error("the fake printer cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, once listener_ and port_ are set, because serve polls listener_ at once.
  thread_ = std::thread([this] { serve(); });
}

FakePrinter::~FakePrinter() {
  // Must come before join: serve and serve_connection leave their loops only when they see it,
  // within one tick. The listener is closed only once the thread can no longer poll it.
  stopping_ = true;
  thread_.join();
  close(listener_);
}

std::string FakePrinter::received() const {
  const std::lock_guard lock(mutex_);
  return received_;
}

std::string FakePrinter::received_at_least(std::size_t bytes,
                                           std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // Rechecks the size on each notify from serve_connection. On timeout it returns whatever came,
  // which may be fewer bytes than asked.
  arrived_.wait_for(lock, limit, [&] { return received_.size() >= bytes; });
  return received_;
}

std::chrono::system_clock::time_point FakePrinter::last_printed() const {
  const std::lock_guard lock(mutex_);
  return last_printed_;
}

void FakePrinter::clear() {
  const std::lock_guard lock(mutex_);
  // Empties only the record; last_printed_ and the settings stay as they were.
  received_.clear();
}

void FakePrinter::set_state(State state) {
  const std::lock_guard lock(mutex_);
  state_ = state;
}

void FakePrinter::set_silent(bool silent) {
  const std::lock_guard lock(mutex_);
  silent_ = silent;
}

void FakePrinter::set_accept_delay(std::chrono::milliseconds delay) {
  const std::lock_guard lock(mutex_);
  accept_delay_ = delay;
}

void FakePrinter::drop_after(std::size_t bytes) {
  const std::lock_guard lock(mutex_);
  drop_after_ = bytes;
}

void FakePrinter::serve() {
  while (!stopping_) {
    if (!readable(listener_, kTick)) {
      continue;
    }
    // Copied under the lock, then slept off in ticks so that stopping_ still ends it within one
    // tick. For example, 120 ms sleeps three ticks, 150 ms in all.
    std::chrono::milliseconds delay{};
    {
      const std::lock_guard lock(mutex_);
      delay = accept_delay_;
    }
    for (auto waited = std::chrono::milliseconds(0); waited < delay && !stopping_;
         waited += std::chrono::milliseconds(kTick)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kTick));
    }
    // Connections are served one after another on this thread; others wait in the backlog of 4
    // meanwhile.
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection >= 0) {
      serve_connection(connection);
      close(connection);
    }
  }
}

// Reads as a printer does: command by command, so that a raster's bytes are never taken
// for a status query.
void FakePrinter::serve_connection(int descriptor) {
  // bytes holds this connection's stream for splitting, and parsed is where the next unsplit
  // command starts. A command cut across two reads is split once its rest arrives.
  std::string bytes;
  std::size_t parsed = 0;
  std::size_t limit = 0;
  {
    const std::lock_guard lock(mutex_);
    // Taken and reset to zero, so the limit applies to this one connection only.
    limit = drop_after_;
    drop_after_ = 0;
  }
  std::array<char, 4096> buffer{};
  while (!stopping_) {
    if (!readable(descriptor, kTick)) {
      continue;
    }
    std::size_t wanted = buffer.size();
    if (limit > 0) {
      // Reads never pass the limit. With limit 10 and 7 bytes so far, at most 3 are read, so
      // exactly 10 are recorded before the connection ends.
      wanted = std::min(wanted, limit - bytes.size());
    }
    const ssize_t got = read(descriptor, buffer.data(), wanted);
    // 0 means the client closed; a read error also ends the connection.
    if (got <= 0) {
      return;
    }
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
    {
      const std::lock_guard lock(mutex_);
      // Recorded before parsing, so received() includes status queries too.
      received_.append(buffer.data(), static_cast<std::size_t>(got));
    }
    arrived_.notify_all();
    // Returns before parsing this last chunk, so no status query in it is answered.
    if (limit > 0 && bytes.size() >= limit) {
      return;
    }
    while (parsed < bytes.size()) {
      const std::size_t length = command_length(bytes, parsed);
      // The bytes end inside a command: wait for more before splitting further.
      if (length == 0) {
        break;
      }
      // Only exactly DLE EOT n counts as a status query; every other command, text included,
      // stamps last_printed.
      if (length != 3 || bytes[parsed] != '\x10' || bytes[parsed + 1] != '\x04') {
        const std::lock_guard lock(mutex_);
        last_printed_ = std::chrono::system_clock::now();
      } else {
        const std::lock_guard lock(mutex_);
        // A silent printer still consumes the query, so parsing moves past it.
        if (!silent_) {
          const std::uint8_t answer = reply(state_, static_cast<unsigned char>(bytes[parsed + 2]));
          // MSG_NOSIGNAL turns a closed client into a failed send rather than SIGPIPE, and the
          // connection ends.
          if (send(descriptor, &answer, 1, MSG_NOSIGNAL) != 1) {
            return;
          }
        }
      }
      parsed += length;
    }
  }
}

}  // namespace tillora::printing
