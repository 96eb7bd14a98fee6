#include "http/body_fields.hpp"
#include "http/json_io.hpp"
#include "routes/routes.hpp"
#include "shifts/shift_check.hpp"

namespace hq {
namespace {

nlohmann::json shift_json(const StoredShift& shift) {
  return {
      {"id", shift.id},
      {"till_id", shift.till_id.empty() ? nlohmann::json(nullptr) : nlohmann::json(shift.till_id)},
      {"shift_ref", shift.shift_ref},
      {"user_id", shift.user_id},
      {"received_at", shift.received_at},
      {"body", parse_json(shift.body).value_or(nlohmann::json(shift.body))}};
}

}  // namespace

// A till's closed shift, kept once per till and shift reference: a till that got no answer sends
// it again and gets the record stored the first time; another till's shift of the same reference
// is a shift of its own.
void add_shift_routes(Routes& routes, Services& services) {
  routes.post(
      "/api/v1/pos/shifts", Access::session,
      [&services](const httplib::Request& req, httplib::Response& res, const Caller& caller) {
        const nlohmann::json body = object_body(req);
        const bool names_till = body.contains("till_id") && !body.at("till_id").is_null();
        const std::string till_id = names_till ? reference_field(body, "till_id") : "";
        const std::string shift_ref = reference_field(body, "shift_ref");
        text_field(body, "opened_at");
        text_field(body, "closed_at");
        check_shift_figures(body);
        const StoredShift stored =
            services.shifts.save(till_id, shift_ref, req.body, caller.user_id);
        send_json(res, 200, {{"data", {{"shift", shift_json(stored)}}}});
      });
}

void add_shift_test_routes(Routes& routes, Services& services) {
  routes.get("/__test__/shifts", Access::this_machine,
             [&services](const httplib::Request&, httplib::Response& res, const Caller&) {
               nlohmann::json shifts = nlohmann::json::array();
               for (const StoredShift& shift : services.shifts.all()) {
                 shifts.push_back(shift_json(shift));
               }
               send_json(res, 200, {{"data", {{"shifts", std::move(shifts)}}}});
             });
}

}  // namespace hq
