/*
 * Keeps command handlers by name and runs one only after three checks in turn: the permission set,
 * a registered handler, and object-shaped args. A refusal yields an `Outcome` with only error
 * text. `dispatch` moves its inputs into a pool task that calls `run` on a worker thread, and
 * `done` runs there too.
 */
#include "bridge/router.hpp"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "bridge/command_error.hpp"
#include "bridge/json_text.hpp"

namespace tillora::bridge {

Answer Outcome::to_json() const {
  if (ok) {
    return {{"ok", true}, {"value", value}};
  }
  return {{"ok", false}, {"error", error}};
}

std::string Outcome::to_text() const {
  std::string storage;
  if (!ok) {
    return std::string(json_text(to_json(), storage));
  }
  // The value's text is spliced between a fixed head and a closing brace, so the value is
  // serialized only once: the value [1,2] gives {"ok":true,"value":[1,2]}.
  const auto body = json_text(value, storage);
  constexpr std::string_view kHead = R"({"ok":true,"value":)";
  std::string text;
  text.reserve(kHead.size() + body.size() + 1);
  text.append(kHead).append(body).push_back('}');
  return text;
}

Router::Router(PermissionSet permissions, std::size_t workers)
    : permissions_(std::move(permissions)), pool_(workers) {}

void Router::add(std::string command, Handler handler) {
  handlers_.insert_or_assign(std::move(command), std::move(handler));
}

const Handler* Router::admit(const Caller& caller, std::string_view command, const Json& args,
                             Outcome& refusal) const {
  if (!permissions_.allows(caller, command)) {
    // The permission check runs before the lookup, so a refused caller learns nothing about
    // whether the command exists.
    refusal.error = "Command " + std::string(command) + " not allowed by ACL";
    return nullptr;
  }
  const auto found = handlers_.find(command);
  if (found == handlers_.end()) {
    refusal.error = "Command " + std::string(command) + " not found";
    return nullptr;
  }
  if (!args.is_object()) {
    refusal.error = "invalid args for command " + std::string(command) + ": expected an object";
    return nullptr;
  }
  return &found->second;
}

Outcome Router::call(const Handler& handler, const Json& args) {
  try {
    // Only `std::exception` throws become failed `Outcome`s; anything else propagates out of
    // `call`.
    return {.ok = true, .value = handler(args), .error = {}};
  } catch (const std::exception& error) {
    return {.ok = false, .value = {}, .error = error.what()};
  }
}

Outcome Router::run(const Caller& caller, std::string_view command, const Json& args) const {
  Outcome refusal;
  const Handler* handler = admit(caller, command, args, refusal);
  return handler != nullptr ? call(*handler, args) : refusal;
}

void Router::dispatch(const Caller& caller, std::string command, Json args,
                      std::function<void(Outcome)> done) const {
  // Everything except `this` is captured by value, so the task keeps its own copies after
  // `dispatch` returns.
  pool_.post([this, caller, command = std::move(command), args = std::move(args),
              done = std::move(done)] { done(run(caller, command, args)); });
}

}  // namespace tillora::bridge
