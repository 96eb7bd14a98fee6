#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "sql/json_text_writer.hpp"
#include "sql/query_text.hpp"
#include "sql/sql_service.hpp"

namespace tillora::sql {

// Rows as select documents them: a list of objects, one key per result column.
class RowObjects : public RowSink {
 public:
  void add(const Statement& statement) override { rows_.push_back(statement.row()); }
  [[nodiscard]] Answer take() { return std::move(rows_); }

 private:
  Answer rows_ = Answer::array();
};

// Rows written as JSON text with each statement's column names once:
// [{"columns":[name,...],"rows":[[value,...],...]},...], one block per statement that yields
// rows, so a row object is the block's names paired with the row's values in order.
class CompactRows : public RowSink {
 public:
  CompactRows() { out_.raw('['); }
  void add(const Statement& statement) override;
  [[nodiscard]] std::vector<std::uint8_t> take();

 private:
  JsonTextWriter out_;
  const Statement* block_ = nullptr;
};

}  // namespace tillora::sql
