/*
 * Exercises the sale save route: invoice numbers from one sequence, the body stored as sent, one
 * order per offline_ref even under concurrent copies, validation messages for malformed bodies and
 * out-of-range numbers, totals rounded to the paisa, a data file whose table keeps totals as REAL
 * rupees, and a nesting depth limit. SaveTest signs in once in SetUp and posts with that token;
 * stored_orders reads rows through a test-only route, and the tests index them in the order saved.
 * A refused body stores nothing and takes no invoice number.
 */
#include <latch>
#include <set>
#include <thread>
#include <vector>

#include "hq_fixture.hpp"

namespace hq::testing {
namespace {

using nlohmann::json;

class SaveTest : public HqTest {
 protected:
  void SetUp() override {
    HqTest::SetUp();
    token_ = client().sign_in();
  }
  Reply save(const json& body) { return client().post("/api/v1/pos/save", body, token_); }
  json stored_orders() { return client().get("/__test__/orders").body.at("data").at("orders"); }
  static std::string invoice_of(const Reply& reply) {
    return reply.body.at("data").at("order").at("invoice_number").get<std::string>();
  }
  std::string token_;
};

TEST_F(SaveTest, NumbersInvoicesFromOneSequenceAndKeepsTheBody) {
  const json first = sale("OFF-20261214-4821");
  // Numbers are INV- followed by six digits, starting at 1.
  EXPECT_EQ(invoice_of(save(first)), "INV-000001");
  EXPECT_EQ(invoice_of(save(sale("OFF-20261214-4822"))), "INV-000002");

  const json orders = stored_orders();
  ASSERT_EQ(orders.size(), 2U);
  EXPECT_EQ(orders[0].at("offline_ref"), "OFF-20261214-4821");
  EXPECT_EQ(orders[0].at("body"), first);
  EXPECT_EQ(orders[0].at("customer_name"), "Walk-in Customer");
}

TEST_F(SaveTest, AcceptsEveryShapeTheTillSends) {
  // A row as the till queues it locally, carrying its own bookkeeping fields, must be accepted
  // despite fields a sale does not use.
  json queued_row = sale("OFF-20261214-5000");
  queued_row.update({{"id", 7},
                     {"server_invoice_number", nullptr},
                     {"warehouse_id", nullptr},
                     {"staff_user_id", nullptr},
                     {"synced", 0},
                     {"sync_failed", 1},
                     {"sync_error", "Network Error"},
                     {"created_at", "2026-12-14T10:00:00.000Z"}});
  // A sale with a total of -12 and a reference not starting with OFF, and below it a sale with an
  // empty item list, must be accepted as well.
  json b2b = sale("B2B-1765749909123", -12);
  b2b.update({{"customer_id", 7},
              {"customer_name", "Rohan Iyer"},
              {"place_of_supply", "Karnataka"},
              {"gr_rr_no", ""},
              {"reverse_charge", "No"},
              {"order_status", "ordered"},
              {"sales_date", "2026-12-14T22:05:09"}});
  b2b["items"][0].update({{"sku", "GRO-005"}, {"discount", 10}, {"details", ""}, {"unit", "pcs"}});
  json empty_cart = sale("OFF-20261214-5001", 30);
  empty_cart["items"] = json::array();

  for (const json& body : {queued_row, b2b, empty_cart}) {
    SCOPED_TRACE(body.at("offline_ref"));
    EXPECT_EQ(save(body).status, 200);
  }
  EXPECT_EQ(stored_orders().size(), 3U);
}

TEST_F(SaveTest, SameReferenceTwiceStoresOneOrder) {
  const Reply first = save(sale("OFF-20261214-4821"));
  save(sale("OFF-20261214-4822"));
  // A retry whose first answer was lost may carry a changed body; the first one stays.
  const Reply again = save(sale("OFF-20261214-4821", 999));

  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(invoice_of(again), invoice_of(first));
  const json orders = stored_orders();
  ASSERT_EQ(orders.size(), 2U);
  // 450 is the fixture sale's own total; the retry's 999 is not stored.
  EXPECT_EQ(orders[0].at("grand_total"), 450);
}

TEST_F(SaveTest, SameReferenceAtTheSameMomentStoresOneOrder) {
  constexpr int kClients = 8;
  std::latch ready(kClients);
  std::vector<Reply> replies(kClients);
  std::vector<std::thread> clients;
  clients.reserve(kClients);
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      HqClient own(port());
      // Every copy waits for the others, so they reach the server together.
      ready.arrive_and_wait();
      replies[static_cast<std::size_t>(i)] =
          own.post("/api/v1/pos/save", sale("OFF-20261214-7777"), token_);
    });
  }
  for (auto& thread : clients) {
    thread.join();
  }

  // All eight copies carry the same reference, so each reply names the single order, INV-000001.
  for (const Reply& reply : replies) {
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(invoice_of(reply), "INV-000001");
  }
  EXPECT_EQ(stored_orders().size(), 1U);
}

TEST_F(SaveTest, ManyClientsAtOnceGetDistinctNumbers) {
  constexpr int kClients = 6;
  constexpr int kEach = 20;
  // 6 clients × 20 sales give 120 numbers; 120 distinct entries with no failure and INV-000120
  // among them show none was issued twice.
  std::vector<std::vector<std::string>> numbers(kClients);
  std::vector<std::thread> clients;
  clients.reserve(kClients);
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      HqClient own(port());
      for (int n = 0; n < kEach; ++n) {
        const Reply reply =
            own.post("/api/v1/pos/save",
                     sale("OFF-C" + std::to_string(c) + "-" + std::to_string(n)), token_);
        // A refused save is recorded as failed, which the set would hold once and the check below
        // catches.
        numbers[static_cast<std::size_t>(c)].push_back(reply.status == 200 ? invoice_of(reply)
                                                                           : "failed");
      }
    });
  }
  for (auto& thread : clients) {
    thread.join();
  }

  std::set<std::string> distinct;
  for (const auto& list : numbers) {
    distinct.insert(list.begin(), list.end());
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kClients * kEach));
  EXPECT_FALSE(distinct.contains("failed"));
  EXPECT_TRUE(distinct.contains("INV-000120"));
  EXPECT_EQ(stored_orders().size(), static_cast<std::size_t>(kClients * kEach));
}

TEST_F(SaveTest, RefusesInvalidBodiesSayingWhatIsWrong) {
  // with and without change one field of an otherwise valid sale, so each case has a single fault.
  const auto with = [](const char* field, const json& value) {
    json body = sale("OFF-20261214-9000");
    body[field] = value;
    return body.dump();
  };
  const auto without = [](const char* field) {
    json body = sale("OFF-20261214-9000");
    body.erase(field);
    return body.dump();
  };
  json bad_item = sale("OFF-20261214-9000");
  bad_item["items"].push_back({{"name", "Tomato"}, {"qty", "2"}});
  json bad_payment = sale("OFF-20261214-9000");
  bad_payment["payments"][0]["amount"] = "500";

  // An array and a truncated text both fail as non-objects; items given as the string "[]" is not
  // a list; items and payments are numbered from 1, so the pushed second item reports Item 2.
  const struct {
    std::string body;
    std::string message;
  } cases[] = {
      {"[]", "The request body must be a JSON object."},
      {"{\"offline_ref\":", "The request body must be a JSON object."},
      {without("offline_ref"), "The offline_ref field is required."},
      {with("offline_ref", ""), "The offline_ref field is required."},
      {with("offline_ref", 4821), "The offline_ref field must be a text of at most 64 characters."},
      {with("offline_ref", std::string(65, 'X')),
       "The offline_ref field must be a text of at most 64 characters."},
      {without("items"), "The items field must be a list."},
      {with("items", "[]"), "The items field must be a list."},
      {with("items", json::array({"Tomato"})), "Item 1 must be an object."},
      {bad_item.dump(), "Item 2: qty must be a number."},
      {with("payments", json::object()), "The payments field must be a list."},
      {bad_payment.dump(), "Payment 1 must have a numeric amount."},
      {with("grand_total", "450.00"), "The grand_total field must be a number."},
      {without("grand_total"), "The grand_total field must be a number."},
      {with("discount", "10%"), "The discount field must be a number."},
      {with("customer_id", 7.5), "The customer_id field must be a whole number or null."},
      {with("customer_id", "7"), "The customer_id field must be a whole number or null."},
      {with("customer_name", 7), "The customer_name field must be a text."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const Reply reply = client().post_text("/api/v1/pos/save", c.body, token_);
    // The reply body must be exactly the message, with no other fields.
    EXPECT_EQ(reply.status, 422);
    EXPECT_EQ(reply.body, json({{"message", c.message}}));
  }
  EXPECT_TRUE(stored_orders().empty());
  // A refused body uses no number: the next good sale is still the first.
  EXPECT_EQ(invoice_of(save(sale("OFF-20261214-9001"))), "INV-000001");
}

TEST_F(SaveTest, RefusesNumbersNoSaleCanHold) {
  // Builds raw body text: the field at where is set to 0 and dumped, then the first "key":0 for
  // its last key is replaced by value, so /grand_total with 1e308 yields "grand_total":1e308
  // exactly as written.
  const auto with = [](const json::json_pointer& where, const std::string& value) {
    json body = sale("OFF-20261214-9100");
    body[where] = 0;
    // Spliced in as text: some of these do not survive a round trip through a double.
    std::string text = body.dump();
    const std::string zero = "\"" + where.back() + "\":0";
    text.replace(text.find(zero), zero.size(), "\"" + where.back() + "\":" + value);
    return text;
  };
  // Money fields are bounded at ±10000000000; quantities are bounded at 0 below.
  const std::string amounts = " must be a number from -10000000000 to 10000000000.";
  // 9223372036854775808 is one past the largest 64-bit signed integer and 18446744073709551617 is
  // beyond the unsigned range too; -10000000000.01 lies one paisa below the lower bound; a
  // quantity of -1 is below 0.
  const struct {
    std::string body;
    std::string message;
  } cases[] = {
      {with(json::json_pointer("/customer_id"), "9223372036854775808"),
       "The customer_id field must be a whole number or null."},
      {with(json::json_pointer("/customer_id"), "18446744073709551617"),
       "The customer_id field must be a whole number or null."},
      {with(json::json_pointer("/grand_total"), "1e308"), "The grand_total field" + amounts},
      {with(json::json_pointer("/grand_total"), "-10000000000.01"),
       "The grand_total field" + amounts},
      {with(json::json_pointer("/discount"), "1e20"), "The discount field" + amounts},
      {with(json::json_pointer("/items/0/qty"), "-1"),
       "Item 1: qty must be a number from 0 to 10000000000."},
      {with(json::json_pointer("/items/0/unit_price"), "1e300"), "Item 1: unit_price" + amounts},
      {with(json::json_pointer("/payments/0/amount"), "-1e12"),
       "Payment 1 must have an amount from -10000000000 to 10000000000."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const Reply reply = client().post_text("/api/v1/pos/save", c.body, token_);
    EXPECT_EQ(reply.status, 422);
    EXPECT_EQ(reply.body, json({{"message", c.message}}));
  }
  EXPECT_TRUE(stored_orders().empty());

  // The largest id a customer can have is kept exactly.
  const Reply largest = client().post_text(
      "/api/v1/pos/save", with(json::json_pointer("/customer_id"), "9223372036854775807"), token_);
  EXPECT_EQ(largest.status, 200);
  // 9223372036854775807, the largest 64-bit signed integer, comes back unchanged, which a trip
  // through a double would not allow.
  EXPECT_EQ(stored_orders()[0].at("customer_id"), 9223372036854775807LL);
}

TEST_F(SaveTest, KeepsTotalsToThePaisa) {
  save(sale("OFF-20261214-9200", 0.1 + 0.2));
  save(sale("OFF-20261214-9201", -12.345));
  const json orders = stored_orders();
  // 0.1 + 0.2 is slightly above 0.3 as a double and is kept as 0.3; -12.345 is kept as -12.35.
  EXPECT_EQ(orders[0].at("grand_total"), 0.3);
  EXPECT_EQ(orders[1].at("grand_total"), -12.35);
  // The body stays exactly as the till sent it.
  EXPECT_EQ(orders[0].at("body").at("grand_total"), 0.1 + 0.2);
}

// Builds a data file by hand with an orders table keeping grand_total as REAL rupees and one row
// of 450.5, then starts a server on it with test controls and port 0, which lets the system pick a
// free port.
TEST(OrderFileTest, TotalsKeptInRupeesByAnEarlierBuildBecomePaise) {
  const TempFolder folder;
  {
    // Scoped so this handle is closed before the server opens the same file.
    Database db(folder.file("hq.db"));
    db.exec(R"sql(
CREATE TABLE orders (id INTEGER PRIMARY KEY, offline_ref TEXT NOT NULL UNIQUE,
  customer_id INTEGER, customer_name TEXT, grand_total REAL NOT NULL, body TEXT NOT NULL,
  user_id INTEGER NOT NULL, created_at TEXT NOT NULL);
INSERT INTO orders VALUES (1, 'OFF-20261214-4821', NULL, 'Walk-in Customer', 450.5, '{}', 1,
  '2026-12-14T10:02:03.456Z');
)sql");
  }
  ServerConfig config;
  config.port = 0;
  config.test_controls = true;
  config.data_file = folder.file("hq.db");
  HqServer server(config);
  server.start();
  HqClient client(server.port());
  const std::string token = client.sign_in();
  const Reply next = client.post("/api/v1/pos/save", sale("OFF-20261214-4822", 99.99), token);
  // The number continues after the existing row, whose id is 1.
  EXPECT_EQ(next.body.at("data").at("order").at("invoice_number"), "INV-000002");

  const json orders = client.get("/__test__/orders").body.at("data").at("orders");
  ASSERT_EQ(orders.size(), 2U);
  // The existing total reads back as 450.5 beside the new 99.99.
  EXPECT_EQ(orders[0].at("grand_total"), 450.5);
  EXPECT_EQ(orders[1].at("grand_total"), 99.99);
}

TEST_F(SaveTest, RefusesJsonNestedTooDeeplyAndKeepsAnswering) {
  // Drops the sale's closing brace and appends an extra field of levels nested arrays, so
  // nested(63) together with the body itself makes 64 levels.
  const auto nested = [](std::size_t levels) {
    std::string body = sale("OFF-20261214-9300").dump();
    body.pop_back();
    return body + ",\"extra\":" + std::string(levels, '[') + std::string(levels, ']') + "}";
  };
  // The body itself is the first level.
  EXPECT_EQ(client().post_text("/api/v1/pos/save", nested(63), token_).status, 200);
  // 64 arrays make 65 levels and are refused; 100000 checks that a very deep body is still
  // answered, and sign-in applies the same limit without a session.
  const struct {
    std::string path;
    std::size_t levels;
    std::optional<std::string> token;
  } cases[] = {{"/api/v1/pos/save", 64, token_},
               {"/api/v1/pos/save", 100000, token_},
               {"/api/v1/auth/login", 64, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + std::to_string(c.levels));
    const Reply reply = client().post_text(c.path, nested(c.levels), c.token);
    EXPECT_EQ(reply.status, 422);
    EXPECT_EQ(reply.body,
              json({{"message", "The request body must not nest more than 64 levels deep."}}));
  }
  // Everything stored can be written out again.
  EXPECT_EQ(stored_orders().size(), 1U);
}

}  // namespace
}  // namespace hq::testing
