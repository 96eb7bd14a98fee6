/*
 * Stores till orders once per till and offline reference, and turns each row id into an invoice
 * number. save works under the database lock in one transaction. A replayed order gets its stored
 * answer. A return is first checked by the caller's function against its bill and earlier returns.
 * A new order is inserted and lowers stock by each line's quantity. all lists every order by id,
 * and clear deletes orders without touching stock.
 */
#include "store/order_book.hpp"

#include <cstdio>
#include <stdexcept>
#include <utility>

#include "store/clock.hpp"

namespace hq {

std::string invoice_number_for(std::int64_t sequence) {
  char text[32];
  // Pads to six digits: id 42 gives INV-000042, and 1234567 gives INV-1234567.
  std::snprintf(text, sizeof text, "INV-%06lld", static_cast<long long>(sequence));
  return text;
}

SavedOrder OrderBook::save(const NewOrder& order, const ReturnCheck& check_return) {
  auto lock = db_.lock();
  Transaction transaction(db_);
  if (order.return_of) {
    // A replay is answered before the check, because a return already stored would otherwise count
    // among its own earlier returns and could be refused.
    if (auto replayed = stored(order.till_id, order.offline_ref)) {
      transaction.commit();
      return *replayed;
    }
    if (check_return) {
      if (auto refusal = check_return(return_basis(order.till_id, *order.return_of))) {
        // Returns without committing: nothing has been written, and the transaction's destructor
        // rolls back.
        return {"", std::nullopt, std::move(refusal)};
      }
    }
  }
  Statement insert(
      db_,
      "INSERT INTO orders (till_id, offline_ref, customer_id, customer_name, grand_total_paise, "
      "body, user_id, created_at, return_of) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT(till_id, offline_ref) DO NOTHING RETURNING id");
  insert.bind(1, order.till_id)
      .bind(2, order.offline_ref)
      .bind(3, order.customer_id)
      .bind(4, order.customer_name)
      .bind(5, order.grand_total_paise)
      .bind(6, order.body)
      .bind(7, order.user_id)
      .bind(8, utc_timestamp_now())
      .bind(9, order.return_of);
  // RETURNING yields a row only when the insert happened; a conflict on till and offline reference
  // yields none.
  if (insert.step()) {
    const std::int64_t id = insert.integer(0);
    // Finishes the insert statement before the stock updates and the commit.
    insert.run();
    // A line naming a product hq does not hold changes no row: its stock is simply not kept.
    // A return's negative quantities bring the stock back.
    Statement lower(db_, "UPDATE products SET stock_quantity = stock_quantity - ? WHERE id = ?");
    for (const SoldLine& line : order.lines) {
      // Both parameters are rebound for every line, since run resets the statement but keeps the
      // old bindings.
      lower.bind(1, line.qty).bind(2, line.product_id).run();
    }
    transaction.commit();
    return {invoice_number_for(id), std::nullopt, std::nullopt};
  }
  // The conflict path: this till sent the same reference before, so the first answer is returned
  // again.
  auto replayed = stored(order.till_id, order.offline_ref);
  if (!replayed) {
    // No row was inserted and none was found; the throw rolls the transaction back.
    throw std::runtime_error("order " + order.offline_ref + " neither stored nor found");
  }
  transaction.commit();
  return *replayed;
}

std::optional<SavedOrder> OrderBook::stored(const std::string& till_id,
                                            const std::string& offline_ref) {
  Statement existing(db_, "SELECT id, body FROM orders WHERE till_id = ? AND offline_ref = ?");
  existing.bind(1, till_id).bind(2, offline_ref);
  if (!existing.step()) {
    return std::nullopt;
  }
  // A replay carries the stored body and never a refusal.
  return SavedOrder{invoice_number_for(existing.integer(0)), existing.text(1), std::nullopt};
}

// A bill is returned on the till that sold it, so both the bill and its returns are looked up among
// that till's own orders.
ReturnBasis OrderBook::return_basis(const std::string& till_id, const std::string& bill_ref) {
  ReturnBasis basis;
  // A bill not found among this till's orders leaves bill_body as default-constructed.
  Statement bill(db_, "SELECT body FROM orders WHERE till_id = ? AND offline_ref = ?");
  bill.bind(1, till_id).bind(2, bill_ref);
  if (bill.step()) {
    basis.bill_body = bill.text(0);
  }
  // Earlier returns come in the order they were stored.
  Statement earlier(db_, "SELECT body FROM orders WHERE till_id = ? AND return_of = ? ORDER BY id");
  earlier.bind(1, till_id).bind(2, bill_ref);
  while (earlier.step()) {
    basis.earlier_returns.push_back(earlier.text(0));
  }
  return basis;
}

std::vector<StoredOrder> OrderBook::all() {
  auto lock = db_.lock();
  Statement query(db_,
                  "SELECT id, till_id, offline_ref, customer_id, customer_name, grand_total_paise, "
                  "created_at, body, return_of FROM orders ORDER BY id");
  std::vector<StoredOrder> orders;
  while (query.step()) {
    orders.push_back({invoice_number_for(query.integer(0)), query.text(1), query.text(2),
                      query.optional_integer(3), query.optional_text(4), query.integer(5),
                      query.text(6), query.text(7), query.optional_text(8)});
  }
  return orders;
}

void OrderBook::clear() {
  auto lock = db_.lock();
  db_.exec("DELETE FROM orders");
}

}  // namespace hq
