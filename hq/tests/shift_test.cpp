/*
 * Tests the shift upload route: a closed shift is stored once per till and reference, a repeat
 * answers the record stored first, figures that do not reconcile are refused with a message, and a
 * session is required. closed_shift builds a consistent shift, and with overlays changes on a
 * copy, so each case alters just the fields it names.
 */
#include "hq_fixture.hpp"

namespace hq::testing {
namespace {

using nlohmann::json;

// A closed shift as the till uploads it: float 2000, cash sales 1040, a refund of 120, a pay-in of
// 500 and a pay-out of 150 make 3270 expected; 3265 counted is 5 short.
json closed_shift(const std::string& ref) {
  // The denominations add to the counted cash, 6 × 500 + 200 + 50 + 3 × 5 = 3265; the movements'
  // pay-in of 500 and pay-out of 150 match pay_ins and pay_outs, and drawer_open carries 0.
  return {{"shift_ref", ref},
          {"opened_at", "2026-12-17T04:00:00.000Z"},
          {"opened_by", 1},
          {"opening_float", 2000},
          {"closed_at", "2026-12-17T12:00:00.000Z"},
          {"closed_by", 1},
          {"cash_sales", 1040},
          {"cash_refunds", 120},
          {"pay_ins", 500},
          {"pay_outs", 150},
          {"expected_cash", 3270},
          {"counted_cash", 3265},
          {"difference", -5},
          {"denominations", {{"note_500", 6}, {"note_200", 1}, {"note_50", 1}, {"coin_5", 3}}},
          {"note", nullptr},
          {"movements",
           {{{"kind", "pay_in"}, {"amount", 500}, {"reason", "Float top-up"}},
            {{"kind", "pay_out"}, {"amount", 150}, {"reason", "Expense"}},
            {{"kind", "drawer_open"}, {"amount", 0}, {"reason", "No Sale"}}}}};
}

// Takes the body by value and overwrites its top-level keys with the changes.
json with(json body, const json& changes) {
  body.update(changes);
  return body;
}

class ShiftTest : public HqTest {
 protected:
  void SetUp() override {
    HqTest::SetUp();
    token_ = client().sign_in();
  }
  Reply post(const json& body) { return client().post("/api/v1/pos/shifts", body, token_); }
  json stored() { return client().get("/__test__/shifts").body.at("data").at("shifts"); }
  std::string token_;
};

TEST_F(ShiftTest, KeepsAShiftOnceHoweverOftenItIsSent) {
  const Reply first = post(closed_shift("SHIFT-20261217-093000-0042"));
  ASSERT_EQ(first.status, 200) << first.body.dump();
  const json record = first.body.at("data").at("shift");
  EXPECT_EQ(record.at("shift_ref"), "SHIFT-20261217-093000-0042");
  EXPECT_EQ(record.at("body").at("difference"), -5);

  // A repeat, even one whose copy differs, answers the record stored first.
  const Reply again =
      post(with(closed_shift("SHIFT-20261217-093000-0042"), {{"note", "sent twice"}}));
  ASSERT_EQ(again.status, 200);
  // The whole stored record comes back, so its note stays null.
  EXPECT_EQ(again.body.at("data").at("shift"), record);

  ASSERT_EQ(post(closed_shift("SHIFT-20261217-180000-0007")).status, 200);
  const json shifts = stored();
  ASSERT_EQ(shifts.size(), 2U);
  EXPECT_EQ(shifts.at(0).at("shift_ref"), "SHIFT-20261217-093000-0042");
  EXPECT_EQ(shifts.at(0).at("body").at("movements").size(), 3U);
}

TEST_F(ShiftTest, KeysAShiftByItsTillAndReference) {
  const std::string ref = "SHIFT-20261217-093000-0042";
  // The same reference from tills a1 and b2 and from no till makes three shifts; resending a1's
  // copy adds none, and a till_id given as a number is refused.
  const json first = with(closed_shift(ref), {{"till_id", "a1"}});
  ASSERT_EQ(post(first).status, 200);
  ASSERT_EQ(post(with(closed_shift(ref), {{"till_id", "b2"}})).status, 200);
  ASSERT_EQ(post(first).status, 200);
  ASSERT_EQ(post(closed_shift(ref)).status, 200);
  const json shifts = stored();
  ASSERT_EQ(shifts.size(), 3U);
  EXPECT_EQ(shifts.at(0).at("till_id"), "a1");
  EXPECT_EQ(shifts.at(1).at("till_id"), "b2");
  EXPECT_TRUE(shifts.at(2).at("till_id").is_null());
  EXPECT_EQ(post(with(closed_shift(ref), {{"till_id", 7}})).status, 422);
}

TEST_F(ShiftTest, RefusesFiguresThatDoNotAddUp) {
  // In turn: expected cash that misses the sum, a difference with the wrong sign, pay-outs of 100
  // that reconcile among the totals but not with the 150 pay-out movement, movements whose pay-ins
  // total 400 against 500, an unknown kind, movements that are not a list, negative counted cash,
  // an empty reference and no closing time.
  const json cases[] = {
      {{"expected_cash", 3275}, {"difference", -10}},
      {{"difference", 5}},
      {{"pay_outs", 100}, {"expected_cash", 3320}, {"difference", -55}},
      {{"movements", json::array({{{"kind", "pay_in"}, {"amount", 400}},
                                  {{"kind", "pay_out"}, {"amount", 150}}})}},
      {{"movements", json::array({{{"kind", "loan"}, {"amount", 1}}})}},
      {{"movements", "none"}},
      {{"counted_cash", -1}},
      {{"shift_ref", ""}},
      {{"closed_at", nullptr}},
  };
  for (const json& change : cases) {
    const Reply refused = post(with(closed_shift("SHIFT-20261217-093000-0099"), change));
    EXPECT_EQ(refused.status, 422) << change.dump();
    EXPECT_TRUE(refused.body.at("message").is_string()) << change.dump();
  }
  EXPECT_TRUE(stored().empty());

  // Sums of doubles that miss by a fraction of a paisa still add up.
  const Reply close_enough = post(with(
      closed_shift("SHIFT-20261217-093000-0100"),
      {{"cash_sales", 1040.1 + 0.2}, {"expected_cash", 3270.3}, {"difference", 3265 - 3270.3}}));
  // 2000 + 1040.3 - 120 + 500 - 150 = 3270.3, and 3265 - 3270.3 = -5.3, each within a paisa of
  // what the doubles give.
  EXPECT_EQ(close_enough.status, 200) << close_enough.body.dump();
}

TEST_F(ShiftTest, AsksForASession) {
  EXPECT_EQ(client().post("/api/v1/pos/shifts", closed_shift("SHIFT-20261217-093000-0001")).status,
            401);
}

}  // namespace
}  // namespace hq::testing
