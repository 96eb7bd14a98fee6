#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace tillora::printing {

// A network receipt printer for tests: listens on 127.0.0.1, records every byte it is sent
// (one connection at a time, like a real one) and answers DLE EOT from a scripted state.
class FakePrinter {
 public:
  enum class State : std::uint8_t { ready, paper_near_end, paper_out, cover_open, offline };

  // Listens on a free port.
  FakePrinter();
  ~FakePrinter();
  FakePrinter(const FakePrinter&) = delete;
  FakePrinter& operator=(const FakePrinter&) = delete;

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string received() const;
  // What was received once at least `bytes` have come, or what came within `limit`.
  [[nodiscard]] std::string received_at_least(std::size_t bytes,
                                              std::chrono::milliseconds limit) const;
  void clear();
  // When the last byte that was not a status query came (the epoch; zero before any came).
  [[nodiscard]] std::chrono::system_clock::time_point last_printed() const;

  void set_state(State state);
  // Status queries go unanswered.
  void set_silent(bool silent);
  // Each connection is accepted only after this long (the backlog holds it meanwhile).
  void set_accept_delay(std::chrono::milliseconds delay);
  // The next connection is closed once this many bytes have come; 0 never.
  void drop_after(std::size_t bytes);

  // The one byte the printer answers to DLE EOT n in the state.
  static std::uint8_t reply(State state, unsigned which);

 private:
  void serve();
  void serve_connection(int descriptor);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::string received_;
  std::chrono::system_clock::time_point last_printed_{};
  State state_ = State::ready;
  bool silent_ = false;
  std::chrono::milliseconds accept_delay_{0};
  std::size_t drop_after_ = 0;
  std::thread thread_;
};

// "ready", "near_end", "paper_out", "cover_open", "offline"; throws std::invalid_argument.
FakePrinter::State fake_state_named(const std::string& name);

}  // namespace tillora::printing
