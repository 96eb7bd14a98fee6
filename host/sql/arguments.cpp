/*
 * Reads the commands' named arguments out of a JSON tree and throws CommandError naming the
 * argument when one is missing or has the wrong type. find resolves a name, treating null
 * arguments as all absent, and typed adds the presence and type checks that the public readers
 * build on. batch_statements first reads the statement list straight from its kept text with a
 * cursor, copying decoded queries into the list's deque. It falls back to parsing a tree only when
 * a statement has another shape, so that the tree reader reports the error.
 */
#include "sql/arguments.hpp"

#include <string>

#include "bridge/command_error.hpp"
#include "bridge/json_reader.hpp"
#include "bridge/json_text.hpp"

namespace tillora::sql {
namespace {

std::string quoted(std::string_view name) { return "`" + std::string(name) + "`"; }

// The argument's value, or null when it is absent. A call without arguments may come as null.
const bridge::Json& find(const bridge::Json& args, std::string_view name) {
  // One shared null is returned for every absent name, so callers can keep a reference to the
  // result.
  static const bridge::Json absent;
  if (args.is_null()) {
    return absent;
  }
  if (!args.is_object()) {
    throw CommandError(std::string("arguments must be an object, not ") + args.type_name());
  }
  const auto it = args.find(name);
  return it == args.end() ? absent : *it;
}

const bridge::Json& typed(const bridge::Json& args, std::string_view name,
                          bridge::Json::value_t type, const char* type_label) {
  const auto& value = find(args, name);
  // Tells an absent member from one sent as null: {"query": null} gets "must be a string, not
  // null", while {} gets "missing argument `query`".
  if (value.is_null() && (args.is_null() || !args.contains(name))) {
    throw CommandError("missing argument " + quoted(name));
  }
  if (value.type() != type) {
    throw CommandError("argument " + quoted(name) + " must be " + type_label + ", not " +
                       value.type_name());
  }
  return value;
}

}  // namespace

const std::string& text_argument(const bridge::Json& args, std::string_view name) {
  // The reference points into args, so it is valid only as long as the argument tree.
  return typed(args, name, bridge::Json::value_t::string, "a string").get_ref<const std::string&>();
}

std::optional<std::string> optional_text_argument(const bridge::Json& args, std::string_view name) {
  const auto& value = find(args, name);
  if (value.is_null()) {
    return std::nullopt;
  }
  if (!value.is_string()) {
    throw CommandError("argument " + quoted(name) + " must be a string or null, not " +
                       value.type_name());
  }
  return value.get<std::string>();
}

bool flag_argument(const bridge::Json& args, std::string_view name) {
  const auto& value = find(args, name);
  if (value.is_null()) {
    return false;
  }
  if (!value.is_boolean()) {
    throw CommandError("argument " + quoted(name) + " must be true or false, not " +
                       value.type_name());
  }
  return value.get<bool>();
}

// Both fields refer into args; values_text stays empty because the values come from the tree.
StatementArgs statement_arguments(const bridge::Json& args) {
  return {.query = text_argument(args, "query"),
          .values = &typed(args, "values", bridge::Json::value_t::array, "an array"),
          .values_text = {}};
}

namespace {

void read_tree(const bridge::Json& list, StatementList& statements) {
  statements.statements.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    try {
      // Each element's error gets its index put in front, for example "statement 2: missing
      // argument `values`".
      statements.statements.push_back(statement_arguments(list[i]));
    } catch (const CommandError& e) {
      throw CommandError("statement " + std::to_string(i) + ": " + e.what());
    }
  }
}

// A statement of the usual shape, {"query": "...", "values": [...]} with any other members;
// false for anything else, which the tree reading then reports on.
bool read_statement(bridge::JsonCursor& cursor, StatementList& statements) {
  if (cursor.peek() != '{') {
    return false;
  }
  StatementArgs statement;
  bool has_query = false;
  bool has_values = false;
  std::string storage;
  cursor.enter();
  while (cursor.more()) {
    const auto name = cursor.key(storage);
    if (name == "query") {
      if (cursor.peek() != '"') {
        return false;
      }
      statement.query = cursor.string(storage);
      // A query without escapes is a view into the text itself. A decoded query lives in storage,
      // which the next key reuses, so it is copied into the deque, whose elements stay in place as
      // more are added.
      if (statement.query.data() == storage.data()) {
        statement.query = statements.queries.emplace_back(storage);
      }
      has_query = true;
    } else if (name == "values") {
      if (cursor.peek() != '[') {
        return false;
      }
      // The values array is skipped over unparsed and kept as its raw JSON text.
      statement.values_text = cursor.skip();
      has_values = true;
    } else {
      cursor.skip();
    }
  }
  // A statement that lacks either member falls back to the tree, so the error names the one that
  // is missing.
  if (!has_query || !has_values) {
    return false;
  }
  statements.statements.push_back(statement);
  return true;
}

}  // namespace

StatementList batch_statements(const bridge::Json& args) {
  const auto& argument = find(args, "statements");
  StatementList statements;
  // When argument_text_of gives text, the list is read from that text; otherwise the tree path at
  // the end is taken.
  if (const auto text = bridge::argument_text_of(argument); !text.empty()) {
    bridge::JsonCursor cursor(text);
    cursor.enter();
    while (cursor.more()) {
      if (!read_statement(cursor, statements)) {
        // The whole list is parsed again from its start and the statements already read are
        // discarded. The tree is stored in the list first, so views into it last as long as the
        // list, and read_tree then reports the first bad element by its index.
        statements =
            StatementList{.statements = {}, .queries = {}, .tree = bridge::Json::parse(text)};
        read_tree(statements.tree, statements);
        break;
      }
    }
    return statements;
  }
  // On the tree path, a statements member that is missing or is not an array throws here.
  read_tree(typed(args, "statements", bridge::Json::value_t::array, "an array"), statements);
  return statements;
}

}  // namespace tillora::sql
