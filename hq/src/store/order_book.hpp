#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/database.hpp"

namespace hq {

// A sale line that names a product: its quantity leaves that product's stock.
struct SoldLine {
  std::int64_t product_id = 0;
  double qty = 0;
};

struct NewOrder {
  // The till that made the sale; empty for a till that names none.
  std::string till_id;
  std::string offline_ref;
  std::optional<std::int64_t> customer_id;
  std::optional<std::string> customer_name;
  std::int64_t grand_total_paise = 0;
  std::string body;  // the JSON body as received
  std::int64_t user_id = 0;
  std::vector<SoldLine> lines;
};

struct SavedOrder {
  std::string invoice_number;
  // The body stored first when the reference was already stored; nothing new was written then.
  std::optional<std::string> replayed_body;
};

struct StoredOrder {
  std::string invoice_number;
  std::string till_id;
  std::string offline_ref;
  std::optional<std::int64_t> customer_id;
  std::optional<std::string> customer_name;
  std::int64_t grand_total_paise = 0;
  std::string created_at;
  std::string body;
};

// "INV-" and the order's sequence number, at least six digits.
std::string invoice_number_for(std::int64_t sequence);

class OrderBook {
 public:
  explicit OrderBook(Database& db) : db_(db) {}

  // Stores the order once per till and offline reference, and lowers the stock of the products its
  // lines name in the same transaction; a repeat answers the number already given and changes
  // nothing.
  SavedOrder save(const NewOrder& order);
  std::vector<StoredOrder> all();
  // Deletes every order; the invoice sequence starts again at 1.
  void clear();

 private:
  Database& db_;
};

}  // namespace hq
