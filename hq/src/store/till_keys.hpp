#pragma once

#include "store/database.hpp"

namespace hq {

// Creates the orders table when missing, keyed by till and offline reference.
void create_orders_table(Database& db);

// Files of earlier builds kept one order per offline reference across all tills; their orders
// become orders of no till (an empty till_id) under the key of till and reference.
void key_orders_by_till(Database& db);

}  // namespace hq
