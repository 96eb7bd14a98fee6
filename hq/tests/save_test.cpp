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
  EXPECT_EQ(invoice_of(save(first)), "INV-000001");
  EXPECT_EQ(invoice_of(save(sale("OFF-20261214-4822"))), "INV-000002");

  const json orders = stored_orders();
  ASSERT_EQ(orders.size(), 2U);
  EXPECT_EQ(orders[0].at("offline_ref"), "OFF-20261214-4821");
  EXPECT_EQ(orders[0].at("body"), first);
  EXPECT_EQ(orders[0].at("customer_name"), "Walk-in Customer");
}

TEST_F(SaveTest, AcceptsEveryShapeTheTillSends) {
  json queued_row = sale("OFF-20261214-5000");
  queued_row.update({{"id", 7},
                     {"server_invoice_number", nullptr},
                     {"warehouse_id", nullptr},
                     {"staff_user_id", nullptr},
                     {"synced", 0},
                     {"sync_failed", 1},
                     {"sync_error", "Network Error"},
                     {"created_at", "2026-12-14T10:00:00.000Z"}});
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

  for (const Reply& reply : replies) {
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(invoice_of(reply), "INV-000001");
  }
  EXPECT_EQ(stored_orders().size(), 1U);
}

TEST_F(SaveTest, ManyClientsAtOnceGetDistinctNumbers) {
  constexpr int kClients = 6;
  constexpr int kEach = 20;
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
    EXPECT_EQ(reply.status, 422);
    EXPECT_EQ(reply.body, json({{"message", c.message}}));
  }
  EXPECT_TRUE(stored_orders().empty());
  // A refused body uses no number: the next good sale is still the first.
  EXPECT_EQ(invoice_of(save(sale("OFF-20261214-9001"))), "INV-000001");
}

}  // namespace
}  // namespace hq::testing
