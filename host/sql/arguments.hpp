#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/json_input.hpp"

namespace tillora::sql {

// The commands' named arguments, checked for presence and type before anything runs. Each
// reader throws CommandError naming the argument.

struct StatementArgs {
  const std::string& query;
  const bridge::Json& values;
};

const std::string& text_argument(const bridge::Json& args, std::string_view name);

// `db` may also be absent or null, meaning every loaded database.
std::optional<std::string> optional_text_argument(const bridge::Json& args, std::string_view name);

// A true/false option; absent or null is false.
bool flag_argument(const bridge::Json& args, std::string_view name);

// `query` and `values` of execute and select.
StatementArgs statement_arguments(const bridge::Json& args);

// The `statements` list of batch, every element checked.
std::vector<StatementArgs> batch_statements(const bridge::Json& args);

}  // namespace tillora::sql
