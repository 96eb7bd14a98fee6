/*
 * Validates a posted sale or return body field by field and reports the first failure as a
 * readable message. sale_problem walks the fields in a fixed order, so which message comes back
 * depends on that order. Item lines go through item_problem, and every number goes through
 * number_problem. The range test, within, is shared with the payment check. A body carrying
 * return_of is treated as a return, which lets item quantities go negative.
 */
#include "sales/sale_check.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

#include "http/json_io.hpp"

namespace hq {
namespace {

constexpr std::size_t kMaxReferenceLength = 64;
// ₹1,000 crore: far beyond any sale or invoice, and in paise still well inside 64 bits.
constexpr double kLargestAmount = 1e10;
// These texts spell kLargestAmount out by hand, so any change to it must be made here too.
const std::string kAmountRange = "from -10000000000 to 10000000000";
const std::string kQuantityRange = "from 0 to 10000000000";

// A key set to null counts as absent, so optional fields may be sent as null.
bool absent(const nlohmann::json& body, std::string_view field) {
  const auto found = body.find(field);
  return found == body.end() || found->is_null();
}

// A non-finite value fails here, before within ever compares it.
bool is_number(const nlohmann::json& value) {
  return value.is_number() && std::isfinite(value.get<double>());
}

// Both ends are inclusive: low itself passes, and so does exactly 1e10.
bool within(const nlohmann::json& value, double low) {
  const double number = value.get<double>();
  return number >= low && number <= kLargestAmount;
}

// The problem with a number field, or nothing: "<what> must be a number[ from … to …]."
std::optional<std::string> number_problem(const nlohmann::json& value, const std::string& what,
                                          bool quantity = false) {
  if (!is_number(value)) {
    return what + " must be a number.";
  }
  // Quantities start at 0 and amounts at minus the largest amount; e.g. qty -2 on a sale gives
  // "Item 1: qty must be a number from 0 to 10000000000."
  if (!within(value, quantity ? 0 : -kLargestAmount)) {
    return what + " must be a number " + (quantity ? kQuantityRange : kAmountRange) + ".";
  }
  return std::nullopt;
}

// A return's quantities are negative: they range as amounts do.
std::optional<std::string> item_problem(const nlohmann::json& item, std::size_t position,
                                        bool is_return) {
  // position is 1-based as sale_problem passes it, so the first line reads "Item 1".
  const std::string label = "Item " + std::to_string(position);
  if (!item.is_object()) {
    return label + " must be an object.";
  }
  for (const char* field : {"qty", "unit_price", "subtotal"}) {
    if (absent(item, field)) {
      continue;
    }
    const bool quantity = std::string_view(field) == "qty" && !is_return;
    if (auto problem = number_problem(item.at(field), label + ": " + field, quantity)) {
      return problem;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> sale_problem(const nlohmann::json& body) {
  if (!body.is_object()) {
    return "The request body must be a JSON object.";
  }
  // A missing, null or empty offline_ref all give the required message; a non-string falls through
  // to the next test instead.
  if (absent(body, "offline_ref") ||
      (body.at("offline_ref").is_string() &&
       body.at("offline_ref").get_ref<const std::string&>().empty())) {
    return "The offline_ref field is required.";
  }
  const auto& reference = body.at("offline_ref");
  if (!reference.is_string() ||
      reference.get_ref<const std::string&>().size() > kMaxReferenceLength) {
    return "The offline_ref field must be a text of at most 64 characters.";
  }
  // till_id is optional, but when given it must be a non-empty text.
  if (!absent(body, "till_id") &&
      (!body.at("till_id").is_string() ||
       body.at("till_id").get_ref<const std::string&>().empty() ||
       body.at("till_id").get_ref<const std::string&>().size() > kMaxReferenceLength)) {
    return "The till_id field must be a text of 1 to 64 characters.";
  }
  if (absent(body, "items") || !body.at("items").is_array()) {
    return "The items field must be a list.";
  }
  const auto& items = body.at("items");
  // Any non-null return_of makes this a return, whatever its value.
  const bool is_return = !absent(body, "return_of");
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (auto problem = item_problem(items[i], i + 1, is_return)) {
      return problem;
    }
  }
  if (!absent(body, "payments")) {
    const auto& payments = body.at("payments");
    if (!payments.is_array()) {
      return "The payments field must be a list.";
    }
    for (std::size_t i = 0; i < payments.size(); ++i) {
      const auto& payment = payments[i];
      const std::string label = "Payment " + std::to_string(i + 1);
      // Unlike item fields, which are skipped when absent, every payment must carry an amount.
      if (!payment.is_object() || absent(payment, "amount") || !is_number(payment.at("amount"))) {
        return label + " must have a numeric amount.";
      }
      if (!within(payment.at("amount"), -kLargestAmount)) {
        std::string problem = label;
        problem.append(" must have an amount ").append(kAmountRange).append(".");
        return problem;
      }
    }
  }
  // grand_total alone is required; the loop below then checks its value along with the optional
  // totals.
  if (absent(body, "grand_total")) {
    return "The grand_total field must be a number.";
  }
  for (const char* field : {"grand_total", "subtotal", "discount", "shipping", "tax_amount"}) {
    if (absent(body, field)) {
      continue;
    }
    if (auto problem = number_problem(body.at(field), std::string("The ") + field + " field")) {
      return problem;
    }
  }
  // whole_number decides what counts here; a null customer_id skips the test.
  if (!absent(body, "customer_id") && !whole_number(body.at("customer_id"))) {
    return "The customer_id field must be a whole number or null.";
  }
  if (!absent(body, "customer_name") && !body.at("customer_name").is_string()) {
    return "The customer_name field must be a text.";
  }
  return std::nullopt;
}

}  // namespace hq
