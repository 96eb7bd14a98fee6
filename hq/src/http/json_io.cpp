/*
 * Sends JSON answers and reads JSON input in two passes. DepthCheck first scans the text through
 * the SAX interface and builds nothing. Only text that passed that scan is parsed for real.
 * whole_number() and bearer_token() pull typed values out of parsed bodies and headers.
 */
#include "http/json_io.hpp"

#include <cmath>
#include <limits>

#include "http/http_error.hpp"

namespace hq {
namespace {

// Beyond this a double no longer holds every whole number.
constexpr double kLargestExactWhole = 9007199254740992.0;

// Reads the text without building anything and stops at the first level too deep.
class DepthCheck : public nlohmann::json_sax<nlohmann::json> {
 public:
  [[nodiscard]] bool too_deep() const { return too_deep_; }

  bool null() override { return true; }
  bool boolean(bool /*value*/) override { return true; }
  bool number_integer(number_integer_t /*value*/) override { return true; }
  bool number_unsigned(number_unsigned_t /*value*/) override { return true; }
  bool number_float(number_float_t /*value*/, const string_t& /*text*/) override { return true; }
  bool string(string_t& /*value*/) override { return true; }
  bool binary(binary_t& /*value*/) override { return true; }
  bool start_object(std::size_t /*elements*/) override { return enter(); }
  bool key(string_t& /*value*/) override { return true; }
  bool end_object() override { return leave(); }
  bool start_array(std::size_t /*elements*/) override { return enter(); }
  bool end_array() override { return leave(); }
  // Returning false makes sax_parse() report failure for malformed text.
  bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                   const nlohmann::detail::exception& /*error*/) override {
    return false;
  }

 private:
  bool enter() {
    // Stays set once set. Depth 64 is still allowed, so 64 nested arrays pass and the 65th opening
    // bracket stops the scan.
    too_deep_ = too_deep_ || ++depth_ > kMaxJsonDepth;
    return !too_deep_;
  }
  bool leave() {
    --depth_;
    return true;
  }
  std::size_t depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace

void send_json(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void send_message(httplib::Response& res, int status, const std::string& message) {
  send_json(res, status, {{"message", message}});
}

std::optional<nlohmann::json> parse_json(std::string_view text) {
  DepthCheck check;
  if (!nlohmann::json::sax_parse(text, &check)) {
    return std::nullopt;
  }
  // Reached only after the scan has accepted the same text.
  return nlohmann::json::parse(text);
}

nlohmann::json object_body(const httplib::Request& req) {
  DepthCheck check;
  const bool readable = nlohmann::json::sax_parse(req.body, &check);
  // Checked before readability because stopping at a level that is too deep also makes sax_parse()
  // return false, so deep input gets its own message instead of the generic one.
  if (check.too_deep()) {
    throw HttpError(422, "The request body must not nest more than " +
                             std::to_string(kMaxJsonDepth) + " levels deep.");
  }
  if (!readable) {
    throw HttpError(422, "The request body must be a JSON object.");
  }
  auto body = nlohmann::json::parse(req.body);
  // Valid JSON that is an array, string or number is refused here.
  if (!body.is_object()) {
    throw HttpError(422, "The request body must be a JSON object.");
  }
  return body;
}

std::optional<std::int64_t> whole_number(const nlohmann::json& value) {
  // Non-negative integers parse as unsigned, so values above the int64 maximum, such as
  // 9223372036854775808, are refused here.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) {
    return value.get<std::int64_t>();
  }
  if (!value.is_number_float()) {
    return std::nullopt;
  }
  const double number = value.get<double>();
  // Floats are taken only when they are whole and within 2^53: 3.0 gives 3, while 3.5 and 1e17
  // give nothing.
  if (!std::isfinite(number) || number != std::trunc(number) ||
      std::fabs(number) > kLargestExactWhole) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(number);
}

std::optional<std::string> bearer_token(const httplib::Request& req) {
  constexpr std::string_view kScheme = "Bearer ";
  const std::string header = req.get_header_value("Authorization");
  // The scheme is matched case-sensitively, together with its space. A missing header, or one that
  // is just "Bearer ", gives nothing, and "Bearer abc" gives "abc".
  if (header.size() <= kScheme.size() || header.compare(0, kScheme.size(), kScheme) != 0) {
    return std::nullopt;
  }
  return header.substr(kScheme.size());
}

}  // namespace hq
