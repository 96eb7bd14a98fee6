#pragma once

#include <cstdint>
#include <functional>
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
  // A return: the offline reference of the bill it takes goods back from.
  std::optional<std::string> return_of;
};

struct SavedOrder {
  std::string invoice_number;
  // The body stored first when the reference was already stored; nothing new was written then.
  std::optional<std::string> replayed_body;
  // Why a return was not taken; nothing was written then.
  std::optional<std::string> refusal;
};

// What a return is checked against: its bill's stored body (nothing when hq holds no order under
// that reference) and the bodies of the bill's returns stored before it.
struct ReturnBasis {
  std::optional<std::string> bill_body;
  std::vector<std::string> earlier_returns;
};

// Answers why a return cannot be taken against what hq holds of its bill, or nothing.
using ReturnCheck = std::function<std::optional<std::string>(const ReturnBasis&)>;

struct StoredOrder {
  std::string invoice_number;
  std::string till_id;
  std::string offline_ref;
  std::optional<std::int64_t> customer_id;
  std::optional<std::string> customer_name;
  std::int64_t grand_total_paise = 0;
  std::string created_at;
  std::string body;
  std::optional<std::string> return_of;
};

// "INV-" and the order's sequence number, at least six digits.
std::string invoice_number_for(std::int64_t sequence);

class OrderBook {
 public:
  explicit OrderBook(Database& db) : db_(db) {}

  // Stores the order once per till and offline reference, and lowers the stock of the products its
  // lines name in the same transaction; a repeat answers the number already given and changes
  // nothing. A return is checked by `check_return` inside that transaction, after the repeat, so
  // two returns of one bill at once are checked one after the other.
  SavedOrder save(const NewOrder& order, const ReturnCheck& check_return = {});
  std::vector<StoredOrder> all();
  // Deletes every order; the invoice sequence starts again at 1.
  void clear();

 private:
  std::optional<SavedOrder> stored(const std::string& till_id, const std::string& offline_ref);
  ReturnBasis return_basis(const std::string& till_id, const std::string& bill_ref);

  Database& db_;
};

}  // namespace hq
