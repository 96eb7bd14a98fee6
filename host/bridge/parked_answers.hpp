#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tillora::bridge {

// A request for a parked answer, as the window's scheme handler sees it.
struct AnswerRequest {
  std::string_view method;
  // What follows the answer path: the answer's id.
  std::string_view id;
  // The request's Origin header; empty when it sent none (a same-origin GET sends none).
  std::string_view requester;
  // The origin of the page the window shows now.
  std::string_view page;
  // Whether the request comes from the window whose page holds the bridge script.
  bool from_bridge_view = false;
};

struct AnswerReply {
  int status = 0;
  std::vector<std::uint8_t> body;
  std::string content_type;
};

// Large answers waiting for the page that asked to fetch them: the message reply then carries
// only an id, and the engine reads the bytes as a response, off the message path. Each answer is
// handed out once, under an id drawn from the kernel's random source, and only to a page of
// `origin` in the bridge's window. Used from one thread only.
class ParkedAnswers {
 public:
  explicit ParkedAnswers(std::string origin) : origin_(std::move(origin)) {}

  // Keeps `text` (JSON) and answers the id under which it is handed out.
  std::string park(std::vector<std::uint8_t> text);

  // The answer to `request`: the text, removed as it is handed out, or a refusal that takes
  // nothing away.
  AnswerReply answer(const AnswerRequest& request);

  // The page that asked is gone (the window navigated): nobody can fetch what is left.
  void clear() { waiting_.clear(); }

  [[nodiscard]] std::size_t size() const { return waiting_.size(); }

 private:
  std::string origin_;
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> waiting_;
};

}  // namespace tillora::bridge
