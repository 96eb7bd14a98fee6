#include "bridge/parked_answers.hpp"

#include <utility>

#include "bridge/random_token.hpp"

namespace tillora::bridge {
namespace {

AnswerReply refusal(int status, std::string_view why) {
  return {.status = status, .body = {why.begin(), why.end()}, .content_type = "text/plain"};
}

}  // namespace

std::string ParkedAnswers::park(std::vector<std::uint8_t> text) {
  auto id = random_token();
  waiting_.insert_or_assign(id, std::move(text));
  return id;
}

AnswerReply ParkedAnswers::answer(const AnswerRequest& request) {
  // Refusals are checked before the lookup, so a refused request cannot spend an answer that
  // its page is about to fetch.
  if (!request.from_bridge_view || request.page != origin_ ||
      (!request.requester.empty() && request.requester != origin_)) {
    return refusal(403, "not this window's bridge");
  }
  if (request.method != "GET") {
    return refusal(405, "answers are fetched with GET");
  }
  const auto found = waiting_.find(request.id);
  if (found == waiting_.end()) {
    return refusal(404, "no such answer");
  }
  AnswerReply reply{
      .status = 200, .body = std::move(found->second), .content_type = "application/json"};
  waiting_.erase(found);
  return reply;
}

}  // namespace tillora::bridge
