#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "assets/asset_table.hpp"
#include "serve/serve_server.hpp"

namespace tillora::serve {

// Blocks SIGINT and SIGTERM in the calling thread and every thread started after it, so that
// run_serve can wait for them; call it before anything starts a thread.
void block_stop_signals();

// Serves on 127.0.0.1:port until SIGINT or SIGTERM, announcing the address on `out` once it
// accepts connections. Throws when the port cannot be bound.
void run_serve(int port, const std::string& server_url, assets::AssetTable assets,
               RouterFactory make_router, std::ostream& out,
               std::optional<int> test_reference_draw = std::nullopt);

}  // namespace tillora::serve
