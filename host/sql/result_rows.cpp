/*
 * Builds the compact answer: a new block opens when rows come from a different statement than the
 * last one, and take closes whatever block is open.
 */
#include "sql/result_rows.hpp"

namespace tillora::sql {

void CompactRows::add(const Statement& statement) {
  if (&statement != block_) {
    out_.raw(block_ == nullptr ? R"({"columns":)" : R"(]},{"columns":)");
    statement.write_columns(out_);
    out_.raw(R"(,"rows":[)");
    block_ = &statement;
  } else {
    out_.raw(',');
  }
  statement.write_values(out_);
}

std::vector<std::uint8_t> CompactRows::take() {
  // With no rows at all the answer is just [].
  out_.raw(block_ == nullptr ? "]" : "]}]");
  return out_.take();
}

}  // namespace tillora::sql
