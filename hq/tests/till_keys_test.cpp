#include "hq_fixture.hpp"

// Orders keyed by the till that made them: every till draws its offline references from the same
// few thousand a day, so a reference names one sale only within its till.
namespace hq::testing {
namespace {

using nlohmann::json;

constexpr const char* kTillA = "3f9c2a7e5b1d4c8e9a0f6b2d7c4e1a93";
constexpr const char* kTillB = "b7e41c0d9a2f4e6b8c3d5a1f0e9b7c26";

json till_sale(const char* till_id, const std::string& offline_ref, double grand_total = 450) {
  json body = sale(offline_ref, grand_total);
  body["till_id"] = till_id;
  return body;
}

class TillKeysTest : public HqTest {
 protected:
  void SetUp() override {
    HqTest::SetUp();
    token_ = client().sign_in();
  }
  Reply save(const json& body) { return client().post("/api/v1/pos/save", body, token_); }
  std::string invoice_of(const json& body) {
    const Reply reply = save(body);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.body.at("data").at("order").at("invoice_number").get<std::string>();
  }
  json stored_orders() { return client().get("/__test__/orders").body.at("data").at("orders"); }
  double stock_of(int product_id) {
    const Reply listed = client().post("/api/v1/pos/products", json::object(), token_);
    for (const json& product : listed.body.at("data").at("products")) {
      if (product.at("id") == product_id) {
        return product.at("stock_quantity").get<double>();
      }
    }
    ADD_FAILURE() << "no product " << product_id;
    return 0;
  }
  std::string token_;
};

TEST_F(TillKeysTest, TwoTillsWithOneReferenceMakeTwoOrders) {
  const double stock = stock_of(3);
  EXPECT_EQ(invoice_of(till_sale(kTillA, "OFF-20261217-4242", 450)), "INV-000001");
  EXPECT_EQ(invoice_of(till_sale(kTillB, "OFF-20261217-4242", 120)), "INV-000002");
  // Each till's repeat answers its own order and stores nothing.
  EXPECT_EQ(invoice_of(till_sale(kTillB, "OFF-20261217-4242", 120)), "INV-000002");
  EXPECT_EQ(invoice_of(till_sale(kTillA, "OFF-20261217-4242", 450)), "INV-000001");

  const json orders = stored_orders();
  ASSERT_EQ(orders.size(), 2U);
  EXPECT_EQ(orders[0].at("till_id"), kTillA);
  EXPECT_EQ(orders[0].at("grand_total"), 450);
  EXPECT_EQ(orders[1].at("till_id"), kTillB);
  EXPECT_EQ(orders[1].at("grand_total"), 120);
  // Both sales took their items from the stock, the repeats nothing.
  EXPECT_EQ(stock_of(3), stock - 4);
}

TEST_F(TillKeysTest, ABodyWithoutTillIdKeepsOneOrderPerReference) {
  EXPECT_EQ(invoice_of(sale("OFF-20261217-5000")), "INV-000001");
  EXPECT_EQ(invoice_of(sale("OFF-20261217-5000", 999)), "INV-000001");
  // An older till's orders are the orders of no till: a till that names itself is apart from them.
  EXPECT_EQ(invoice_of(till_sale(kTillA, "OFF-20261217-5000")), "INV-000002");
  json named_null = sale("OFF-20261217-5000");
  named_null["till_id"] = nullptr;
  EXPECT_EQ(invoice_of(named_null), "INV-000001");

  const json orders = stored_orders();
  ASSERT_EQ(orders.size(), 2U);
  EXPECT_EQ(orders[0].at("till_id"), nullptr);
  EXPECT_EQ(orders[0].at("grand_total"), 450);
}

TEST_F(TillKeysTest, RefusesATillIdThatIsNoShortText) {
  for (const json& till_id : {json(7), json(""), json(std::string(65, 'a')), json::array()}) {
    SCOPED_TRACE(till_id.dump());
    json body = sale("OFF-20261217-6000");
    body["till_id"] = till_id;
    const Reply reply = save(body);
    EXPECT_EQ(reply.status, 422);
    EXPECT_EQ(reply.body,
              json({{"message", "The till_id field must be a text of 1 to 64 characters."}}));
  }
  EXPECT_TRUE(stored_orders().empty());
}

TEST(TillKeysFileTest, OrdersOfAnEarlierBuildBecomeOrdersOfNoTill) {
  const TempFolder folder;
  {
    Database db(folder.file("hq.db"));
    // The users table is made by the server at its start, as the demo cashier's.
    db.exec(R"sql(
PRAGMA foreign_keys=OFF;
CREATE TABLE orders (id INTEGER PRIMARY KEY, offline_ref TEXT NOT NULL UNIQUE,
  customer_id INTEGER, customer_name TEXT, grand_total_paise INTEGER NOT NULL,
  body TEXT NOT NULL, user_id INTEGER NOT NULL REFERENCES users(id), created_at TEXT NOT NULL);
CREATE INDEX orders_by_customer ON orders(customer_id);
INSERT INTO orders VALUES (1, 'OFF-20261214-4821', NULL, 'Walk-in Customer', 45050, '{}', 1,
  '2026-12-14T10:02:03.456Z');
INSERT INTO orders VALUES (2, 'OFF-20261214-4822', 7, 'Rohan Iyer', 12000, '{}', 1,
  '2026-12-14T10:05:00.000Z');
)sql");
  }
  ServerConfig config;
  config.port = 0;
  config.test_controls = true;
  config.data_file = folder.file("hq.db");
  // Opened twice: the second start finds the file already keyed by till and changes nothing.
  for (const int start : {1, 2}) {
    SCOPED_TRACE(start);
    HqServer server(config);
    server.start();
    HqClient client(server.port());
    const std::string token = client.sign_in();
    const auto invoice = [&](const json& body) {
      return client.post("/api/v1/pos/save", body, token)
          .body.at("data")
          .at("order")
          .at("invoice_number");
    };
    // An earlier order answers a body without till_id as before; a till's own is new.
    EXPECT_EQ(invoice(sale("OFF-20261214-4822")), "INV-000002");
    EXPECT_EQ(invoice(till_sale(kTillA, "OFF-20261214-4822")), "INV-000003");

    const json orders = client.get("/__test__/orders").body.at("data").at("orders");
    ASSERT_EQ(orders.size(), 3U);
    EXPECT_EQ(orders[0].at("till_id"), nullptr);
    EXPECT_EQ(orders[0].at("grand_total"), 450.5);
    EXPECT_EQ(orders[1].at("customer_name"), "Rohan Iyer");
    EXPECT_EQ(orders[2].at("till_id"), kTillA);
    server.stop();
  }
}

}  // namespace
}  // namespace hq::testing
