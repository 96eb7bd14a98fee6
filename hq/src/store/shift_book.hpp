#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/database.hpp"

namespace hq {

// A till's closed shift as hq keeps it: the body as received, under the till's reference.
struct StoredShift {
  std::int64_t id = 0;
  std::string till_id;  // empty for a till that names none
  std::string shift_ref;
  std::int64_t user_id = 0;
  std::string received_at;
  std::string body;
};

class ShiftBook {
 public:
  explicit ShiftBook(Database& db) : db_(db) {}

  // Stores the shift once per till and reference; a repeat answers the record stored first.
  StoredShift save(const std::string& till_id, const std::string& shift_ref,
                   const std::string& body, std::int64_t user_id);
  std::vector<StoredShift> all();

 private:
  Database& db_;
};

}  // namespace hq
