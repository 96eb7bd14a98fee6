/*
 * Reads the shift's money fields and its movements list, sums the pay-in and pay-out movements,
 * then compares four figures with the ones sent, each within half a paisa. The first mismatch
 * throws a 422 that names it, so later checks are not reached.
 */
#include "shifts/shift_check.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "http/body_fields.hpp"
#include "http/http_error.hpp"

namespace hq {
namespace {

constexpr double kLowest = -1e10;
// The till sums rupee doubles; two sums of the same amounts agree well within half a paisa.
constexpr double kHalfPaisa = 0.005;

// Strict less-than: sums 0.004 rupees apart pass, while sums one paisa (0.01) apart fail.
bool same_money(double a, double b) { return std::fabs(a - b) < kHalfPaisa; }

[[noreturn]] void refuse(const std::string& why) {
  throw HttpError(422, "The shift's figures do not add up: " + why + ".");
}

}  // namespace

void check_shift_figures(const nlohmann::json& body) {
  const double opening_float = number_field(body, "opening_float", 0);
  const double cash_sales = number_field(body, "cash_sales", 0);
  const double cash_refunds = number_field(body, "cash_refunds", 0);
  const double pay_ins = number_field(body, "pay_ins", 0);
  const double pay_outs = number_field(body, "pay_outs", 0);
  const double expected = number_field(body, "expected_cash", kLowest);
  const double counted = number_field(body, "counted_cash", 0);
  const double difference = number_field(body, "difference", kLowest);

  const auto movements = body.find("movements");
  if (movements == body.end() || !movements->is_array()) {
    throw HttpError(422, "The movements field must be a list.");
  }
  double moved_in = 0;
  double moved_out = 0;
  // drawer_open movements are accepted but add nothing to either sum; any other kind refuses the
  // whole body.
  for (const nlohmann::json& movement : *movements) {
    if (!movement.is_object()) {
      throw HttpError(422, "Each movement must be an object.");
    }
    const std::string kind = text_field(movement, "kind");
    const double amount = number_field(movement, "amount", 0);
    if (kind == "pay_in") {
      moved_in += amount;
    } else if (kind == "pay_out") {
      moved_out += amount;
    } else if (kind != "drawer_open") {
      throw HttpError(422, "A movement's kind must be pay_in, pay_out or drawer_open.");
    }
  }

  if (!same_money(moved_in, pay_ins)) {
    refuse("pay_ins is not the sum of its pay-ins");
  }
  if (!same_money(moved_out, pay_outs)) {
    refuse("pay_outs is not the sum of its pay-outs");
  }
  // Example: float 1000 + cash sales 500 − refunds 50 + pay-ins 100 − pay-outs 200 gives 1350, so
  // expected_cash must be 1350.
  if (!same_money(opening_float + cash_sales - cash_refunds + pay_ins - pay_outs, expected)) {
    refuse("expected_cash is not float + cash sales - refunds + pay-ins - pay-outs");
  }
  // With counted 1340 and expected 1350, difference must be −10, so a shortfall is negative.
  if (!same_money(counted - expected, difference)) {
    refuse("difference is not counted_cash - expected_cash");
  }
}

}  // namespace hq
