/*
 * Bundles references to the stores, the login throttle and the fault switches with the server's
 * port, and declares the function that adds each group of routes. Handlers capture Services by
 * reference, so everything it refers to must outlive them.
 */
#pragma once

#include <httplib.h>

#include <cstdint>

#include "auth/login_throttle.hpp"
#include "faults/fault_switches.hpp"
#include "store/accounts.hpp"
#include "store/order_book.hpp"
#include "store/shift_book.hpp"
#include "store/shop.hpp"

namespace hq {

// What the routes work with; owned by the server, shared by every request thread.
struct Services {
  Accounts& accounts;
  Shop& shop;
  OrderBook& orders;
  ShiftBook& shifts;
  LoginThrottle& throttle;
  FaultSwitches& faults;
  // Used by the gate's Host check and to build product image URLs.
  int port;
};

class Routes;

void add_auth_routes(Routes& routes, Services& services);
void add_sales_routes(Routes& routes, Services& services);
void add_product_routes(Routes& routes, Services& services);
void add_new_product_routes(Routes& routes, Services& services);
void add_stock_routes(Routes& routes, Services& services);
void add_customer_routes(Routes& routes, Services& services);
void add_image_routes(Routes& routes, Services& services);
void add_test_control_routes(Routes& routes, Services& services);
void add_shift_routes(Routes& routes, Services& services);
void add_shift_test_routes(Routes& routes, Services& services);

}  // namespace hq
