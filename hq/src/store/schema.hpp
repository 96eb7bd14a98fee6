#pragma once

#include "store/database.hpp"

namespace hq {

// Creates the tables on first use; a file from an earlier run keeps its rows.
void apply_schema(Database& db);

}  // namespace hq
