#pragma once

#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/json_input.hpp"

namespace tillora::sql {

// The commands' named arguments, checked for presence and type before anything runs. Each
// reader throws CommandError naming the argument.

// A statement's query and its values: a list in the argument tree, or the text of one when the
// bridge kept the batch's statement list as text. Both point into the arguments (or into the
// StatementList that holds them).
struct StatementArgs {
  std::string_view query;
  const bridge::Json* values = nullptr;
  std::string_view values_text;
};

// The statements of a batch and what their views point into besides the arguments.
struct StatementList {
  std::vector<StatementArgs> statements;
  // Queries whose text had escapes, decoded.
  std::deque<std::string> queries;
  // The list as a tree, when its text had a statement of another shape to report on.
  bridge::Json tree;
};

const std::string& text_argument(const bridge::Json& args, std::string_view name);

// `db` may also be absent or null, meaning every loaded database.
std::optional<std::string> optional_text_argument(const bridge::Json& args, std::string_view name);

// A true/false option; absent or null is false.
bool flag_argument(const bridge::Json& args, std::string_view name);

// `query` and `values` of execute and select.
StatementArgs statement_arguments(const bridge::Json& args);

// The `statements` list of batch, every element checked.
StatementList batch_statements(const bridge::Json& args);

}  // namespace tillora::sql
