// Saves posted to the back-office server over loopback: 1,000 one after another on one
// connection, then 8 clients posting 500 each at the same time, then 20 tills posting 250 each at
// the same time under one set of offline references. Checks afterwards that every sale was stored
// exactly once. Rewrites the "## Back-office server (hq)" section of RESULTS_FILE.
//
//   bench_hq RESULTS_FILE
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/figures.hpp"
#include "common/results_file.hpp"
#include "server/hq_server.hpp"

namespace {

using namespace tillora::bench;

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;

const char* const kSection = "## Back-office server (hq)";
// The expected stored total is 1,000 + 8 × 500 + 20 × 250 = 10,000, which stored_check compares
// against.
constexpr int kSequential = 1000;
constexpr int kClients = 8;
constexpr int kEach = 500;
constexpr int kTills = 20;
constexpr int kTillEach = 250;

// One measured run: a latency per post, the wall time of the whole run and the number of failed
// posts.
struct Run {
  std::vector<double> latencies_ms;
  double wall_ms = 0;
  int failures = 0;
};

// `till_id` empty: a body without one, as an older till sends.
std::string sale_body(const std::string& offline_ref, const std::string& till_id) {
  // Every sale is the same two-line document; only offline_ref, and till_id when one is given,
  // differ between posts.
  const nlohmann::json sale = {{"offline_ref", offline_ref},
                               {"customer_id", nullptr},
                               {"customer_name", "Walk-in Customer"},
                               {"items",
                                {{{"product_id", 3},
                                  {"name", "Toor Dal 1 kg"},
                                  {"qty", 2},
                                  {"unit_price", 162.5},
                                  {"tax_rate", 5},
                                  {"subtotal", 325},
                                  {"category_name", "Groceries & Staples"}},
                                 {{"product_id", 18},
                                  {"name", "Toned Milk 500 ml"},
                                  {"qty", 1},
                                  {"unit_price", 27},
                                  {"tax_rate", 0},
                                  {"subtotal", 27},
                                  {"category_name", "Dairy & Bakery"}}}},
                               {"payments", {{{"mode", "cash"}, {"amount", 400}}}},
                               {"discount", 0},
                               {"shipping", 0},
                               {"subtotal", 352},
                               {"tax_amount", 0},
                               {"grand_total", 352}};
  if (till_id.empty()) {
    return sale.dump();
  }
  nlohmann::json with_till = sale;
  with_till["till_id"] = till_id;
  return with_till.dump();
}

// Who posts: its references are `prefix` + a count from `first`.
struct Sender {
  std::string prefix;
  int first = 0;
  std::string till_id{};
};

// Posts `count` sales with references made from the client's prefix on one kept-alive connection.
void post_sales(int port, const std::string& token, const Sender& sender, int count,
                std::vector<double>& latencies_ms, int& failures) {
  // Each sender gets its own client, so concurrent senders never share a connection.
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  const httplib::Headers headers{{"Authorization", "Bearer " + token}};
  for (int i = 0; i < count; ++i) {
    // The body is built before the clock starts, so the latency covers only the Post.
    const std::string body =
        sale_body(sender.prefix + std::to_string(sender.first + i), sender.till_id);
    const auto start = Clock::now();
    const auto result = client.Post("/api/v1/pos/save", headers, body, "application/json");
    // Latency is recorded for failed posts as well.
    latencies_ms.push_back(Millis(Clock::now() - start).count());
    // No reply, or any status other than 200, counts as a failure.
    if (!result || result->status != 200) {
      failures += 1;
    }
  }
}

Run sequential(int port, const std::string& token) {
  Run run;
  const auto start = Clock::now();
  post_sales(port, token, {.prefix = "OFF-SEQ-"}, kSequential, run.latencies_ms, run.failures);
  run.wall_ms = Millis(Clock::now() - start).count();
  return run;
}

// Every client posts `each` sales at the same time as the others.
Run concurrent(int port, const std::string& token, const std::vector<Sender>& senders, int each) {
  // Each thread writes only its own slot, so no locking is needed; the slots are merged after
  // every thread has joined.
  std::vector<std::vector<double>> latencies(senders.size());
  std::vector<int> failures(senders.size(), 0);
  std::vector<std::thread> clients;
  const auto start = Clock::now();
  for (std::size_t slot = 0; slot < senders.size(); ++slot) {
    // slot is captured by value, everything else by reference, which stays valid until the joins
    // below.
    clients.emplace_back([&, slot] {
      post_sales(port, token, senders[slot], each, latencies[slot], failures[slot]);
    });
  }
  for (auto& thread : clients) {
    thread.join();
  }
  Run run;
  // Wall time runs from before the first thread starts to after the last join.
  run.wall_ms = Millis(Clock::now() - start).count();
  for (std::size_t c = 0; c < latencies.size(); ++c) {
    run.latencies_ms.insert(run.latencies_ms.end(), latencies[c].begin(), latencies[c].end());
    run.failures += failures[c];
  }
  return run;
}

std::string sign_in(int port) {
  httplib::Client client("127.0.0.1", port);
  // Signs in with the demo credentials and returns the bearer token from data.token; any reply
  // other than 200 throws.
  const auto result = client.Post("/api/v1/auth/login",
                                  R"({"email":"cashier@tillora.test","password":"tillora-demo"})",
                                  "application/json");
  if (!result || result->status != 200) {
    throw std::runtime_error("sign-in failed");
  }
  return nlohmann::json::parse(result->body).at("data").at("token").get<std::string>();
}

// Clients with their own reference prefixes and no till, as an older till sends.
std::vector<Sender> shop_clients() {
  std::vector<Sender> senders;
  senders.reserve(kClients);
  for (int c = 0; c < kClients; ++c) {
    // Prefixes differ per client, so none of these 4,000 references repeats.
    senders.push_back({.prefix = "OFF-C" + std::to_string(c) + "-"});
  }
  return senders;
}

// Tills with ids of their own that all draw the same references: only the till keeps their sales
// apart at hq.
std::vector<Sender> shop_tills() {
  std::vector<Sender> senders;
  senders.reserve(kTills);
  for (int t = 0; t < kTills; ++t) {
    char till_id[33];
    // The till id is t + 1 as 32 zero-padded hex digits, so t = 0 gives 31 zeros followed by 1.
    std::snprintf(till_id, sizeof till_id, "%032x", t + 1);
    // Every till uses the same prefix and starts at 1000, so each of the 250 references is sent by
    // all 20 tills.
    senders.push_back({.prefix = "OFF-20261217-", .first = 1000, .till_id = till_id});
  }
  return senders;
}

// Every stored order once under its till and reference, with distinct invoice numbers.
std::string stored_check(int port, std::size_t expected) {
  httplib::Client client("127.0.0.1", port);
  const auto result = client.Get("/__test__/orders");
  const auto orders = nlohmann::json::parse(result->body).at("data").at("orders");
  std::set<std::string> references;
  std::set<std::string> numbers;
  for (const auto& order : orders) {
    const auto& till = order.at("till_id");
    // The key joins till and reference; a null till becomes an empty string, so the first
    // sequential sale's key is " OFF-SEQ-0".
    references.insert((till.is_null() ? std::string() : till.get<std::string>()) + " " +
                      order.at("offline_ref").get<std::string>());
    numbers.insert(order.at("invoice_number").get<std::string>());
  }
  // The check passes only when the order count, the distinct (till, reference) keys and the
  // distinct invoice numbers all equal expected; any duplicate shrinks a set below the count.
  const bool sound =
      orders.size() == expected && references.size() == expected && numbers.size() == expected;
  return std::to_string(orders.size()) + " stored of " + std::to_string(expected) + " sent" +
         (sound ? ", none lost, none doubled" : ", MISMATCH");
}

std::string machine() {
  return std::to_string(std::thread::hardware_concurrency()) + " cores (" + cpu_model("unknown") +
         "), load average at the start " + load_average();
}

std::string row(const std::string& name, const Run& run, int saves) {
  char text[256];
  // Median, p95 and p99 use percentile's nearest-below index; saves per second is saves over wall
  // seconds, so 4,000 saves in 2,000 ms gives 2000.
  std::snprintf(text, sizeof text, "| %s | %d | %.2f | %.2f | %.2f | %.0f | %.0f | %d |",
                name.c_str(), saves, percentile(run.latencies_ms, 0.5),
                percentile(run.latencies_ms, 0.95), percentile(run.latencies_ms, 0.99), run.wall_ms,
                saves / (run.wall_ms / 1000.0), run.failures);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: bench_hq RESULTS_FILE\n", stderr);
    return 2;
  }
  // The machine line is taken before the server starts, so its load average is the one before the
  // bench ran.
  const std::string started_on = machine();
  // The request log would measure the terminal; it goes nowhere here.
  if (std::freopen("/dev/null", "w", stderr) == nullptr) {
    return 1;
  }

  hq::ServerConfig config;
  // Port 0 leaves the choice of port to the server; server.port() then gives the one in use.
  config.port = 0;
  config.test_controls = true;
  hq::HqServer server(config);
  server.start();
  const std::string token = sign_in(server.port());

  // The three runs go one after another against the same server and database, so the final check
  // counts all of them.
  const Run one_by_one = sequential(server.port(), token);
  const Run together = concurrent(server.port(), token, shop_clients(), kEach);
  const Run tills = concurrent(server.port(), token, shop_tills(), kTillEach);
  const std::string check =
      stored_check(server.port(), kSequential + kClients * kEach + kTills * kTillEach);
  server.stop();

  std::ostringstream section;
  section << kSection << "\n\n"
          << "Measured " << today() << " on " << started_on
          << " (`bench_hq`, RelWithDebInfo). The server runs in the bench's own process on "
             "127.0.0.1 with a fresh temporary database (WAL, synchronous=FULL, one commit per "
             "sale); each client keeps one connection open and posts a two-line sale document "
             "with a new `offline_ref`. Latency is per save, as the client sees it. The 20 tills "
             "each send a `till_id` of their own and all the same 250 references, so every save "
             "meets 19 other tills' orders under its reference.\n\n"
          << "| Run | Saves | Median ms | p95 ms | p99 ms | Wall ms | Saves/s | Failed |\n"
          << "|---|---:|---:|---:|---:|---:|---:|---:|\n"
          << row("1 client, one after another", one_by_one, kSequential) << "\n"
          << row("8 clients × 500 at once", together, kClients * kEach) << "\n"
          << row("20 tills × 250 at once, shared references", tills, kTills * kTillEach) << "\n\n"
          << "Afterwards: " << check << ".\n";
  write_section(argv[1], kSection, section.str());
  std::fputs(section.str().c_str(), stdout);
  return 0;
}
