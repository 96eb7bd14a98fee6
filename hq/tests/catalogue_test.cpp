/*
 * Tests the product catalogue and customer list endpoints against a server that the HqTest fixture
 * starts fresh for each test. CatalogueTest signs in during SetUp and keeps the bearer token in
 * token_. products() sends that token to POST /api/v1/pos/products and unwraps data.products.
 * Tests that call start() with another config sign in again and overwrite token_ before their
 * first request. CustomerListTest reuses that setup and adds customers() for GET /api/v1/customers
 * with a raw query string.
 */
#include <map>
#include <set>

#include "hq_fixture.hpp"

namespace hq::testing {
namespace {

using nlohmann::json;

class CatalogueTest : public HqTest {
 protected:
  // The base SetUp must run first, because client() only exists once start() has built it.
  void SetUp() override {
    HqTest::SetUp();
    token_ = client().sign_in();
  }
  json products() {
    // An empty JSON object is the whole request; a reply without data.products makes at() throw,
    // which fails the test.
    const Reply reply = client().post("/api/v1/pos/products", json::object(), token_);
    EXPECT_EQ(reply.status, 200);
    return reply.body.at("data").at("products");
  }
  std::string token_;
};

TEST_F(CatalogueTest, DemoProductsCarryWhatTheTillReads) {
  const json list = products();
  // The demo seed is checked for a range of 140 to 160 products, not for an exact count.
  ASSERT_GE(list.size(), 140U);
  ASSERT_LE(list.size(), 160U);

  std::set<std::string> categories;
  std::set<std::string> units;
  std::set<int> rates;
  // Counts the edge cases the seed must contain; every key checked after the loop must reach at
  // least one.
  std::map<std::string, int> notable;
  for (const json& product : list) {
    // Prints the whole product alongside any failure raised in this iteration.
    SCOPED_TRACE(product.dump());
    EXPECT_FALSE(product.at("name").get<std::string>().empty());
    for (const char* field : {"unit_price", "mrp", "tax_rate", "stock_quantity"}) {
      EXPECT_TRUE(product.at(field).is_number()) << field;
    }
    EXPECT_LE(product.at("unit_price").get<double>(), product.at("mrp").get<double>());
    // The unit's short name appears both nested and flat, and the two copies must agree.
    EXPECT_EQ(product.at("unit").at("short_name"), product.at("unit_short_name"));
    EXPECT_TRUE(product.at("tax_type") == "exclusive" || product.at("tax_type") == "inclusive");
    for (const char* field : {"barcode", "sku", "brand_name", "category_name", "image_url"}) {
      EXPECT_TRUE(product.contains(field)) << field;
    }
    // category_id and category_name are either both null or both set.
    EXPECT_EQ(product.at("category_id").is_null(), product.at("category_name").is_null());
    if (product.at("category_name").is_string()) {
      categories.insert(product.at("category_name").get<std::string>());
    } else {
      notable["no category"] += 1;
    }
    units.insert(product.at("unit_short_name").get<std::string>());
    rates.insert(product.at("tax_rate").get<int>());
    const double stock = product.at("stock_quantity").get<double>();
    // Buckets by stock: for example -1 is "negative stock", 0 is "no stock", 3 is "low stock", and
    // 5 or more is "ok".
    notable[stock < 0    ? "negative stock"
            : stock == 0 ? "no stock"
            : stock < 5  ? "low stock"
                         : "ok"] += 1;
    const double price = product.at("unit_price").get<double>();
    // Truncating through long drops the fraction, so 225.5 becomes 225 and is counted as having
    // paise, while 225.0 compares equal and is not.
    if (price != static_cast<double>(static_cast<long>(price))) {
      notable["paise"] += 1;
    }
  }
  EXPECT_GE(categories.size(), 8U);
  EXPECT_LE(categories.size(), 10U);
  EXPECT_EQ(units, (std::set<std::string>{"pcs", "kg", "ltr", "pack"}));
  EXPECT_EQ(rates, (std::set<int>{0, 5, 12, 18, 28}));
  // operator[] inserts 0 for a key never seen, so a missing bucket fails here as 0.
  for (const char* kind : {"no category", "negative stock", "no stock", "low stock", "paise"}) {
    EXPECT_GT(notable[kind], 0) << kind;
  }
  // The same store on every run.
  EXPECT_EQ(products(), list);
}

TEST_F(CatalogueTest, ProductPicturesAreServedByTheServerItself) {
  const json list = products();
  int pictures = 0;
  for (const json& product : list) {
    // Products without a picture have a null image_url and are skipped.
    if (product.at("image_url").is_null()) {
      continue;
    }
    const std::string url = product.at("image_url").get<std::string>();
    // The URL must name loopback and this server's own port; only the path after that root is
    // requested.
    const std::string root = "http://127.0.0.1:" + std::to_string(port());
    ASSERT_TRUE(url.starts_with(root)) << url;
    httplib::Client http("127.0.0.1", port());
    const auto picture = http.Get(url.substr(root.size()));
    // A false Result means no answer came, so the remaining checks are abandoned.
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/svg+xml");
    EXPECT_TRUE(picture->body.starts_with("<svg"));
    // Names with "&" must still make well-formed XML.
    EXPECT_EQ(picture->body.find("& "), std::string::npos) << product.at("name");
    pictures += 1;
  }
  // More than 100 products must carry a picture.
  EXPECT_GT(pictures, 100);
  // Pictures are fetched without a token above; this request asks for an id that matches no
  // product.
  EXPECT_EQ(client().get("/images/products/99999.svg").status, 404);
}

TEST_F(CatalogueTest, SyntheticCatalogueHasTheAskedSize) {
  ServerConfig config = test_config();
  // start() replaces the SetUp server, so the test signs in again against the new one.
  config.synthetic_products = 2500;
  start(config);
  token_ = client().sign_in();
  const json list = products();
  ASSERT_EQ(list.size(), 2500U);
  std::set<std::string> barcodes;
  for (const json& product : list) {
    // get<std::string> throws on a null barcode, and the set's size of 2500 proves that every
    // barcode is distinct.
    barcodes.insert(product.at("barcode").get<std::string>());
  }
  EXPECT_EQ(barcodes.size(), 2500U);
}

TEST_F(CatalogueTest, NoSeedMeansAnEmptyStoreThatStillSignsIn) {
  ServerConfig config = test_config();
  config.seed_demo = false;
  start(config);
  token_ = client().sign_in();
  EXPECT_TRUE(products().empty());
  // The customer list nests its rows in data.data and is empty as well.
  EXPECT_TRUE(client()
                  .get("/api/v1/customers?type=customer&limit=500", token_)
                  .body.at("data")
                  .at("data")
                  .empty());
}

class CustomerListTest : public CatalogueTest {
 protected:
  Reply customers(const std::string& query) {
    // The query is appended as given, so it must start with "?" or be empty.
    return client().get("/api/v1/customers" + query, token_);
  }
};

TEST_F(CustomerListTest, ListsDemoCustomersWithTheirFields) {
  const Reply reply = customers("?type=customer&limit=500");
  ASSERT_EQ(reply.status, 200);
  const json& list = reply.body.at("data").at("data");
  // The limit of 500 is above the 60 demo customers, so every customer is returned and the total
  // also reads 60.
  ASSERT_EQ(list.size(), 60U);
  EXPECT_EQ(reply.body.at("data").at("total"), 60);
  int without_phone = 0;
  std::set<std::string> phones;
  for (const json& customer : list) {
    SCOPED_TRACE(customer.dump());
    EXPECT_TRUE(customer.at("id").is_number_integer());
    EXPECT_FALSE(customer.at("name").get<std::string>().empty());
    EXPECT_TRUE(customer.at("order_count").is_number_integer());
    for (const char* field : {"email", "address"}) {
      EXPECT_TRUE(customer.contains(field)) << field;
    }
    // Customers without a phone skip the phone checks and are counted apart.
    if (customer.at("phone").is_null()) {
      without_phone += 1;
      continue;
    }
    const std::string phone = customer.at("phone").get<std::string>();
    // A phone must be ten digits with a first digit other than zero.
    EXPECT_EQ(phone.size(), 10U);
    EXPECT_EQ(phone.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_NE(phone[0], '0');
    phones.insert(phone);
  }
  EXPECT_GT(without_phone, 0);
  EXPECT_LT(without_phone, 10);
  // No two customers share a phone: the set's size equals the number of customers that have one.
  EXPECT_EQ(phones.size(), list.size() - static_cast<std::size_t>(without_phone));
}

TEST_F(CustomerListTest, HonoursLimitAndRefusesBadQueries) {
  const json first_five = customers("?type=customer&limit=5").body.at("data").at("data");
  ASSERT_EQ(first_five.size(), 5U);
  // The first row of a limited page is customer 1.
  EXPECT_EQ(first_five[0].at("id"), 1);
  // With no query at all, all 60 customers still come back.
  EXPECT_EQ(customers("").body.at("data").at("data").size(), 60U);

  // Zero, above 1000, non-numeric, trailing junk, and a type other than customer are each refused
  // with 422 and a message.
  for (const char* query :
       {"?limit=0", "?limit=1001", "?limit=ten", "?limit=5x", "?type=supplier"}) {
    SCOPED_TRACE(query);
    const Reply reply = customers(query);
    EXPECT_EQ(reply.status, 422);
    EXPECT_TRUE(reply.body.at("message").is_string());
  }
}

TEST_F(CustomerListTest, OrderCountGrowsWithSavedOrders) {
  // Reads order_count of the first customer, which the previous test shows is id 1.
  const auto count_of_first = [this] {
    return customers("?limit=1").body.at("data").at("data")[0].at("order_count").get<int>();
  };
  const int before = count_of_first();
  json body = sale("OFF-20261214-3001");
  body["customer_id"] = 1;
  // The same body with the same offline_ref is saved twice; the count grows by exactly one, so the
  // second save adds no order.
  ASSERT_EQ(client().post("/api/v1/pos/save", body, token_).status, 200);
  ASSERT_EQ(client().post("/api/v1/pos/save", body, token_).status, 200);
  EXPECT_EQ(count_of_first(), before + 1);
}

}  // namespace
}  // namespace hq::testing
