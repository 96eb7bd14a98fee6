/*
 * Keeps tills' closed shifts. save inserts a shift unless its till and reference are already
 * stored, then reads back whichever row holds that pair. A repeated upload therefore answers the
 * first record, with its first body and received_at, and writes nothing; all lists every shift by
 * id.
 */
#include "store/shift_book.hpp"

#include <stdexcept>

#include "store/clock.hpp"

namespace hq {
namespace {

// The column order must match both SELECTs below: id, till_id, shift_ref, user_id, received_at,
// body.
StoredShift read_shift(const Statement& row) {
  return {row.integer(0), row.text(1), row.text(2), row.integer(3), row.text(4), row.text(5)};
}

}  // namespace

StoredShift ShiftBook::save(const std::string& till_id, const std::string& shift_ref,
                            const std::string& body, std::int64_t user_id) {
  auto lock = db_.lock();
  Transaction transaction(db_);
  Statement insert(db_,
                   "INSERT INTO shifts (till_id, shift_ref, user_id, received_at, body) "
                   "VALUES (?, ?, ?, ?, ?) ON CONFLICT(till_id, shift_ref) DO NOTHING");
  insert.bind(1, till_id)
      .bind(2, shift_ref)
      .bind(3, user_id)
      .bind(4, utc_timestamp_now())
      .bind(5, body)
      .run();
  // The read runs in the same transaction as the insert, so a repeat finds the row stored first
  // rather than the values just sent.
  Statement stored(db_,
                   "SELECT id, till_id, shift_ref, user_id, received_at, body FROM shifts "
                   "WHERE till_id = ? AND shift_ref = ?");
  stored.bind(1, till_id).bind(2, shift_ref);
  // Reached only if the insert neither added a row nor met the stored pair.
  if (!stored.step()) {
    throw std::runtime_error("shift " + shift_ref + " neither stored nor found");
  }
  StoredShift shift = read_shift(stored);
  transaction.commit();
  return shift;
}

std::vector<StoredShift> ShiftBook::all() {
  auto lock = db_.lock();
  Statement query(
      db_, "SELECT id, till_id, shift_ref, user_id, received_at, body FROM shifts ORDER BY id");
  std::vector<StoredShift> shifts;
  while (query.step()) {
    shifts.push_back(read_shift(query));
  }
  return shifts;
}

}  // namespace hq
