#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "bridge/json_input.hpp"
#include "bridge/permission_set.hpp"
#include "bridge/worker_pool.hpp"

namespace tillora::bridge {

// Answers keep object keys in the order the command wrote them (a row's keys follow its columns).
using Answer = nlohmann::ordered_json;

// What a command answered: its value, or the error text the page sees.
struct Outcome {
  bool ok = false;
  Answer value;
  std::string error;

  // The envelope both transports hand to the page: {"ok":true,"value":…} or {"ok":false,"error":…}.
  [[nodiscard]] Answer to_json() const;
  // The same envelope as text; a value already written as JSON text goes in unchanged.
  [[nodiscard]] std::string to_text() const;
};

// A command's body: named arguments in, one JSON value out; fails by throwing CommandError.
using Handler = std::function<Answer(const Json& args)>;

// The command registry behind both transports. Every call passes the permission check first; a
// refused call runs nothing.
class Router {
 public:
  // `workers` threads run dispatched commands; they are joined before the handlers go away.
  Router(PermissionSet permissions, std::size_t workers);

  void add(std::string command, Handler handler);

  // Runs the command on the calling thread.
  [[nodiscard]] Outcome run(const Caller& caller, std::string_view command, const Json& args) const;

  // Runs the command on the worker pool and hands its outcome to `done` there.
  void dispatch(const Caller& caller, std::string command, Json args,
                std::function<void(Outcome)> done) const;

 private:
  // The handler, or the refusal the caller gets instead.
  [[nodiscard]] const Handler* admit(const Caller& caller, std::string_view command,
                                     const Json& args, Outcome& refusal) const;
  static Outcome call(const Handler& handler, const Json& args);

  PermissionSet permissions_;
  std::map<std::string, Handler, std::less<>> handlers_;
  // Last, so its threads finish their queue while the handlers still exist.
  mutable WorkerPool pool_;
};

}  // namespace tillora::bridge
