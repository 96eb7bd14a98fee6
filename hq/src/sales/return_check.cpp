/*
 * Checks a return in two stages. return_shape_problem looks only at the signs in the return's own
 * body. over_return_problem weighs the return against the bill and its earlier returns, taken from
 * a ReturnBasis. That second stage totals quantities per product key with count_lines: sold lines
 * and earlier returns go into one map, and the new return goes into another, which is then
 * compared against the first. Each function answers with the first problem it finds as text, or
 * with nothing.
 */
#include "sales/return_check.hpp"

#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "http/json_io.hpp"

namespace hq {
namespace {

constexpr std::size_t kMaxReferenceLength = 64;
// Quantities may be fractional (kilograms): a double's last bits must not refuse a whole return.
constexpr double kQuantitySlack = 1e-9;

// A field set to JSON null counts as missing, the same as a key that is not there.
bool present(const nlohmann::json& body, const char* field) {
  const auto found = body.find(field);
  return found != body.end() && !found->is_null();
}

// Gives true only for a number above zero, so zero, null, a missing field and a non-number all
// pass the sign checks that use it.
bool positive_at(const nlohmann::json& record, const char* field) {
  return present(record, field) && record.at(field).is_number() &&
         record.at(field).get<double>() > 0;
}

// A line's product: its product_id (as JSON text, absent as null) and its name.
using ProductKey = std::pair<std::string, std::string>;

// Running total for one product key; the name is kept so the over-return message can name the
// product.
struct Counted {
  double qty = 0;
  std::string name;
};

// Adds each line's quantity to its product's count.
void count_lines(const nlohmann::json& body, std::map<ProductKey, Counted>& counts) {
  const auto items = body.find("items");
  if (items == body.end() || !items->is_array()) {
    return;
  }
  for (const nlohmann::json& item : *items) {
    // Lines that are not objects or lack a numeric qty add nothing to any count.
    if (!item.is_object() || !present(item, "qty") || !item.at("qty").is_number()) {
      continue;
    }
    const std::string name = present(item, "name") && item.at("name").is_string()
                                 ? item.at("name").get<std::string>()
                                 : "";
    const auto product = item.find("product_id");
    // dump() keeps the JSON type in the key, so product_id 5 and "5" count as different products,
    // while a null or missing id both become "null".
    const std::string id = product == item.end() ? "null" : product->dump();
    Counted& counted = counts[{id, name}];
    counted.qty += item.at("qty").get<double>();
    counted.name = name;
  }
}

}  // namespace

std::optional<std::string> return_shape_problem(const nlohmann::json& body) {
  // at throws when return_of or, below, items is missing, so the body must already carry both.
  const auto& bill = body.at("return_of");
  if (!bill.is_string() || bill.get_ref<const std::string&>().empty() ||
      bill.get_ref<const std::string&>().size() > kMaxReferenceLength) {
    return "The return_of field must be a text of 1 to 64 characters.";
  }
  for (const char* field : {"grand_total", "subtotal"}) {
    if (positive_at(body, field)) {
      return std::string("A return's ") + field + " must not be positive.";
    }
  }
  for (const nlohmann::json& item : body.at("items")) {
    if (positive_at(item, "qty")) {
      return "A return's quantities must be negative.";
    }
  }
  if (present(body, "payments")) {
    for (const nlohmann::json& payment : body.at("payments")) {
      if (positive_at(payment, "amount")) {
        return "A return's payments must not be positive.";
      }
    }
  }
  return std::nullopt;
}

std::optional<std::string> over_return_problem(const std::string& bill_ref,
                                               const ReturnBasis& basis,
                                               const nlohmann::json& body) {
  // A missing bill body and one that does not parse to an object both give the same not-found
  // message.
  const auto bill = basis.bill_body ? parse_json(*basis.bill_body) : std::nullopt;
  if (!bill || !bill->is_object()) {
    return "Bill " + bill_ref + " not found";
  }
  // Returning a return is refused before any counting starts.
  if (present(*bill, "return_of")) {
    return "Bill " + bill_ref + " is itself a return";
  }
  std::map<ProductKey, Counted> left;
  count_lines(*bill, left);
  // Earlier returns hold negative quantities, so adding them lowers what is left: 3 sold plus an
  // earlier -1 leaves 2.
  for (const std::string& earlier : basis.earlier_returns) {
    if (const auto parsed = parse_json(earlier); parsed && parsed->is_object()) {
      count_lines(*parsed, left);
    }
  }
  std::map<ProductKey, Counted> back;
  // The new return's lines are summed per product first, so splitting one product over several
  // lines is checked as its total.
  count_lines(body, back);
  for (const auto& [key, returned] : back) {
    const auto sold = left.find(key);
    // A product the bill never sold has 0 available, so any negative quantity of it is refused; a
    // zero quantity still passes.
    const double available = sold == left.end() ? 0 : sold->second.qty;
    // Example: 1.2 kg sold and 0.4 kg returned earlier can sum to a hair under 0.8, and a return
    // of 0.8 then passes only because of the slack.
    if (-returned.qty > available + kQuantitySlack) {
      return "Return of " + bill_ref + " exceeds the quantity sold of " + returned.name;
    }
  }
  return std::nullopt;
}

}  // namespace hq
