/*
 * Tests how sales, stock additions and new products change the stock listed by the products route.
 * StockTest signs in, posts under /api/v1 with its token and finds a product by scanning the whole
 * list; addition builds a stock upload keyed by stock_ref, and sale_of replaces the fixture sale's
 * lines. Replays must not count twice, sale lines naming no known product must leave stock alone,
 * and a new product is created once per reference or barcode.
 */
#include "hq_fixture.hpp"

namespace hq::testing {
namespace {

using nlohmann::json;

class StockTest : public HqTest {
 protected:
  void SetUp() override {
    HqTest::SetUp();
    token_ = client().sign_in();
  }
  Reply post(const std::string& path, const json& body) {
    return client().post("/api/v1" + path, body, token_);
  }
  // Returns null when the id is not listed, so stock() on a missing product throws from at().
  json product(std::int64_t id) {
    const Reply reply = post("/pos/products", json::object());
    for (const json& listed : reply.body.at("data").at("products")) {
      if (listed.at("id") == id) {
        return listed;
      }
    }
    return nullptr;
  }
  double stock(std::int64_t id) { return product(id).at("stock_quantity").get<double>(); }
  static json addition(const std::string& ref, std::int64_t product_id, double qty) {
    return {{"stock_ref", ref},
            {"product_id", product_id},
            {"product_name", "Toor Dal"},
            {"qty_added", qty},
            {"supplier", "INV-2031"},
            {"reason", "New Purchase"},
            {"synced", 0},
            {"created_at", "2026-12-14T10:00:00.000Z"}};
  }
  static json with(json body, const json& changes) {
    body.update(changes);
    return body;
  }
  static json sale_of(const std::string& ref, const json& lines) {
    json body = sale(ref);
    body["items"] = lines;
    return body;
  }
  std::string token_;
};

TEST_F(StockTest, SalesLowerAndAdditionsRaiseTheListedStockOnce) {
  const double before = stock(3);

  // Two lines of the same product, 2 and 0.5, lower its stock by 2.5 together.
  ASSERT_EQ(post("/pos/save", sale_of("OFF-20261214-1001", {{{"product_id", 3}, {"qty", 2}},
                                                            {{"product_id", 3}, {"qty", 0.5}}}))
                .status,
            200);
  EXPECT_DOUBLE_EQ(stock(3), before - 2.5);

  const Reply added = post("/pos/stock", addition("STK-0123456789ab", 3, 10));
  ASSERT_EQ(added.status, 200);
  // before - 2.5 + 10 gives before + 7.5, the stock the addition reports.
  EXPECT_EQ(added.body.at("data").at("stock").at("stock_quantity"), before + 7.5);

  // A sale or an addition whose answer was lost comes again: neither counts twice.
  EXPECT_EQ(
      post("/pos/save", sale_of("OFF-20261214-1001", {{{"product_id", 3}, {"qty", 2}}})).status,
      200);
  // The replayed sale had only one line of 2, yet stock stays at before + 7.5, so a known
  // reference changes nothing however its lines differ.
  const Reply replayed = post("/pos/stock", addition("STK-0123456789ab", 3, 10));
  EXPECT_EQ(replayed.status, 200);
  EXPECT_EQ(replayed.body.at("data").at("stock").at("stock_quantity"), before + 7.5);
  EXPECT_DOUBLE_EQ(stock(3), before + 7.5);
}

TEST_F(StockTest, SaleNamingAnUnknownProductIsAcceptedAndChangesNoStock) {
  const json before = post("/pos/products", json::object()).body;
  // Lines name a product id not in the catalogue, the id 3 as text, and no product at all; the
  // whole product list must come back unchanged.
  const Reply saved =
      post("/pos/save", sale_of("OFF-20261214-1002", {{{"product_id", 1765749909123}, {"qty", 1}},
                                                      {{"product_id", "3"}, {"qty", 1}},
                                                      {{"name", "no product named"}, {"qty", 1}}}));
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(post("/pos/products", json::object()).body, before);
}

TEST_F(StockTest, RefusesAdditionsItCannotCount) {
  const double before = stock(3);
  struct Case {
    json body;
    std::string message;
  };
  json no_ref = addition("", 3, 1);
  no_ref.erase("stock_ref");
  // Cases in turn: an unknown product, no reference, a 65-character reference, a negative
  // quantity, a quantity as text and a fractional product id.
  const Case cases[] = {
      {addition("STK-aaaaaaaaaaaa", 999999, 5), "Product 999999 is not in the catalogue."},
      {no_ref, "The stock_ref field is required."},
      {addition(std::string(65, 'x'), 3, 1),
       "The stock_ref field must be a text of at most 64 characters."},
      {addition("STK-bbbbbbbbbbbb", 3, -4),
       "The qty_added field must be a number from 0 to 10000000000."},
      {with(addition("STK-cccccccccccc", 3, 1), {{"qty_added", "4"}}),
       "The qty_added field must be a number from 0 to 10000000000."},
      {with(addition("STK-dddddddddddd", 3, 1), {{"product_id", 3.5}}),
       "The product_id field must be a whole number."},
  };
  for (const Case& refused : cases) {
    SCOPED_TRACE(refused.body.dump());
    const Reply reply = post("/pos/stock", refused.body);
    EXPECT_EQ(reply.status, 422);
    EXPECT_EQ(reply.body.at("message"), refused.message);
  }
  // No refused addition moved the stock.
  EXPECT_DOUBLE_EQ(stock(3), before);
}

TEST_F(StockTest, NewProductJoinsTheCatalogueOnceAndAKnownBarcodeAnswersItsProduct) {
  // The empty category_id comes back as null, sales_price is listed as unit_price, unit as
  // unit_short_name, and current_stock as the starting stock.
  const json made = {{"product_ref", "PRD-0123456789ab"},
                     {"name", "Millet Flour 1 kg"},
                     {"barcode", "8909990001112"},
                     {"category_id", ""},
                     {"unit", "box"},
                     {"cost_price", 40},
                     {"sales_price", 62.5},
                     {"current_stock", 12}};
  const Reply first = post("/pos/products/new", made);
  ASSERT_EQ(first.status, 200);
  const std::int64_t id = first.body.at("data").at("product").at("id").get<std::int64_t>();
  const json listed = product(id);
  ASSERT_FALSE(listed.is_null());
  EXPECT_EQ(listed.at("name"), "Millet Flour 1 kg");
  EXPECT_EQ(listed.at("unit_price"), 62.5);
  EXPECT_EQ(listed.at("stock_quantity"), 12);
  EXPECT_EQ(listed.at("unit_short_name"), "box");
  EXPECT_TRUE(listed.at("category_id").is_null());

  const std::size_t count = post("/pos/products", json::object()).body["data"]["products"].size();
  const Reply again = post("/pos/products/new", made);
  EXPECT_EQ(again.body.at("data").at("product").at("id"), id);
  json other_till = made;
  other_till["product_ref"] = "PRD-ba9876543210";
  other_till["current_stock"] = 5;
  // Another reference with the same barcode answers the existing product; its current_stock of 5
  // is not applied, so stock stays 12 and the list does not grow.
  const Reply same_barcode = post("/pos/products/new", other_till);
  EXPECT_EQ(same_barcode.body.at("data").at("product").at("id"), id);
  EXPECT_EQ(post("/pos/products", json::object()).body["data"]["products"].size(), count);
  EXPECT_EQ(product(id).at("stock_quantity"), 12);

  // From now on the product keeps stock like any other.
  EXPECT_EQ(
      post("/pos/save", sale_of("OFF-20261214-1003", {{{"product_id", id}, {"qty", 2}}})).status,
      200);
  // 12 - 2 = 10: the sale lowered the new product's stock.
  EXPECT_EQ(product(id).at("stock_quantity"), 10);
}

TEST_F(StockTest, RefusesANewProductWithoutReferenceOrName) {
  // Each body lacks one of the two required fields.
  const Reply no_name = post("/pos/products/new", {{"product_ref", "PRD-0123456789ab"}});
  EXPECT_EQ(no_name.status, 422);
  EXPECT_EQ(no_name.body.at("message"), "The name field is required.");
  const Reply no_ref = post("/pos/products/new", {{"name", "Millet Flour"}});
  EXPECT_EQ(no_ref.status, 422);
  EXPECT_EQ(no_ref.body.at("message"), "The product_ref field is required.");
}

TEST_F(StockTest, StockCallsNeedASession) {
  // Both routes get the same addition body without a token and answer 401 either way.
  for (const char* path : {"/api/v1/pos/stock", "/api/v1/pos/products/new"}) {
    EXPECT_EQ(client().post(path, addition("STK-0123456789ab", 3, 1)).status, 401) << path;
  }
}

}  // namespace
}  // namespace hq::testing
