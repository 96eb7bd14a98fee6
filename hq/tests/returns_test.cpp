/*
 * Checks returns saved through the sale route with return_of naming a bill: an accepted return
 * puts its quantity back into stock, returns are capped at what the bill sold, a repeated
 * reference is answered with its first order, and returns that don't fit the bill are refused with
 * a message. Each test signs in, saves the fixture's sale, posts returns built by return_of, and
 * reads stock through the product list and stored orders through a test-only route. The last test
 * sends two returns of the final unit at once from separate connections.
 */
#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

#include "hq_fixture.hpp"

namespace hq::testing {
namespace {

using nlohmann::json;

constexpr const char* kBill = "OFF-20261214-4821";

class ReturnsTest : public HqTest {
 protected:
  void SetUp() override {
    HqTest::SetUp();
    token_ = client().sign_in();
  }
  Reply save(const json& body) { return client().post("/api/v1/pos/save", body, token_); }
  json stored_orders() { return client().get("/__test__/orders").body.at("data").at("orders"); }
  // Scans the product list for id 3 and returns -1 when it is missing, so later comparisons fail
  // instead of throwing.
  double stock_of_toor_dal() {
    const Reply reply = client().post("/api/v1/pos/products", json::object(), token_);
    for (const json& listed : reply.body.at("data").at("products")) {
      if (listed.at("id") == 3) {
        return listed.at("stock_quantity").get<double>();
      }
    }
    return -1;
  }
  // The fixture's sale sells 2 of Toor Dal 1 kg at 225; this takes `qty` of them back.
  static json return_of(const std::string& bill, const std::string& ref, double qty) {
    // For qty 1 the line subtotal, order subtotal, grand total and single cash payment all become
    // -225.
    json body = sale(ref, -225 * qty);
    body["return_of"] = bill;
    body["items"][0]["qty"] = -qty;
    body["items"][0]["subtotal"] = -225 * qty;
    body["subtotal"] = -225 * qty;
    body["payments"] = {{{"mode", "cash"}, {"amount", -225 * qty}}};
    return body;
  }
  static std::string invoice_of(const Reply& reply) {
    return reply.body.at("data").at("order").at("invoice_number").get<std::string>();
  }
  std::string token_;
};

TEST_F(ReturnsTest, TakesReturnsUpToWhatTheBillSoldAndKeepsTheLink) {
  ASSERT_EQ(save(sale(kBill)).status, 200);
  const double sold = stock_of_toor_dal();

  const Reply first = save(return_of(kBill, "OFF-20261214-5001", 1));
  ASSERT_EQ(first.status, 200) << first.body.dump();
  EXPECT_EQ(stock_of_toor_dal(), sold + 1);
  EXPECT_EQ(save(return_of(kBill, "OFF-20261214-5002", 1)).status, 200);

  // Two were sold and two returned, so a third return exceeds the bill and stock stays at sold +
  // 2.
  const Reply third = save(return_of(kBill, "OFF-20261214-5003", 1));
  EXPECT_EQ(third.status, 422);
  EXPECT_EQ(third.body.at("message"),
            "Return of OFF-20261214-4821 exceeds the quantity sold of Toor Dal 1 kg");
  EXPECT_EQ(stock_of_toor_dal(), sold + 2);

  // A repeat of a return already taken answers the same order, even with nothing left to return.
  const Reply repeat = save(return_of(kBill, "OFF-20261214-5001", 1));
  ASSERT_EQ(repeat.status, 200);
  // The repeat succeeds although nothing is left to return, so a known reference is answered from
  // the stored order rather than checked again.
  EXPECT_EQ(invoice_of(repeat), invoice_of(first));

  const json orders = stored_orders();
  ASSERT_EQ(orders.size(), 3U);
  EXPECT_EQ(orders[0].at("return_of"), nullptr);
  EXPECT_EQ(orders[1].at("return_of"), kBill);
  EXPECT_EQ(orders[2].at("return_of"), kBill);
  EXPECT_EQ(orders[1].at("grand_total"), -225);
}

TEST_F(ReturnsTest, RefusesWhatIsNoReturnOfABillItHolds) {
  ASSERT_EQ(save(sale(kBill)).status, 200);
  ASSERT_EQ(save(return_of(kBill, "OFF-20261214-5001", 1)).status, 200);
  json positive = return_of(kBill, "OFF-20261214-5004", 1);
  positive["items"][0]["qty"] = 1;
  json refund_in = return_of(kBill, "OFF-20261214-5005", 1);
  refund_in["payments"][0]["amount"] = 225;
  json other_product = return_of(kBill, "OFF-20261214-5006", 1);
  other_product["items"][0]["name"] = "Basmati Rice 5 kg";

  // Cases in turn: an unknown bill, a bill that is itself a return, 2 more when only 1 remains, a
  // positive quantity, a positive payment, and a product the bill never sold, which is reported as
  // exceeding a sold quantity.
  const std::vector<std::pair<json, std::string>> cases = {
      {return_of("OFF-20261214-9999", "OFF-20261214-5002", 1), "Bill OFF-20261214-9999 not found"},
      {return_of("OFF-20261214-5001", "OFF-20261214-5003", 1),
       "Bill OFF-20261214-5001 is itself a return"},
      {return_of(kBill, "OFF-20261214-5007", 2),
       "Return of OFF-20261214-4821 exceeds the quantity sold of Toor Dal 1 kg"},
      {positive, "A return's quantities must be negative."},
      {refund_in, "A return's payments must not be positive."},
      {other_product, "Return of OFF-20261214-4821 exceeds the quantity sold of Basmati Rice 5 kg"},
  };
  for (const auto& [body, message] : cases) {
    const Reply reply = save(body);
    EXPECT_EQ(reply.status, 422) << message;
    EXPECT_EQ(reply.body.value("message", ""), message);
  }
  EXPECT_EQ(stored_orders().size(), 2U);
}

TEST_F(ReturnsTest, TwoReturnsOfTheLastUnitAtOnceTakeOne) {
  ASSERT_EQ(save(sale(kBill)).status, 200);
  ASSERT_EQ(save(return_of(kBill, "OFF-20261214-5001", 1)).status, 200);
  std::vector<int> statuses(2);
  std::latch start(2);
  std::vector<std::thread> tills;
  tills.reserve(2);
  // Both clients connect before the latch releases them, so the two posts reach the server
  // together; a failed connection yields 0, which fails the comparison.
  for (int i = 0; i < 2; ++i) {
    tills.emplace_back([&, i] {
      HqClient till(port());
      start.arrive_and_wait();
      statuses[i] = till.post("/api/v1/pos/save",
                              return_of(kBill, "OFF-20261214-600" + std::to_string(i), 1), token_)
                        .status.value_or(0);
    });
  }
  for (auto& till : tills) {
    till.join();
  }
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::vector<int>{200, 422}));
}

}  // namespace
}  // namespace hq::testing
