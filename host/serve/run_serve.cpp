/*
 * Runs the server until a stop signal arrives. block_stop_signals masks SIGINT and SIGTERM so that
 * no thread handles them by default. run_serve then starts the ServeServer, prints its address,
 * waits for either signal and stops the server.
 */
#include "serve/run_serve.hpp"

#include <pthread.h>

#include <csignal>
#include <stdexcept>
#include <utility>

namespace tillora::serve {
namespace {

sigset_t stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

void block_stop_signals() {
  const sigset_t signals = stop_signals();
  if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) {
    throw std::runtime_error("cannot block SIGINT and SIGTERM");
  }
}

void run_serve(int port, const std::string& server_url, assets::AssetTable assets,
               RouterFactory make_router, std::ostream& out,
               std::optional<int> test_reference_draw) {
  ServeServer server(assets, server_url, std::move(make_router), test_reference_draw);
  server.bind(port);
  server.start();
  // std::endl flushes, so the address line appears as soon as the server runs.
  out << "Tillora POS serving at " << server.address() << std::endl;

  const sigset_t signals = stop_signals();
  int received = 0;
  // sigwait only receives blocked signals, so block_stop_signals must have run first.
  sigwait(&signals, &received);
  server.stop();
}

}  // namespace tillora::serve
