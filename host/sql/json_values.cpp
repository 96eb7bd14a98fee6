/*
 * Converts values between JSON and SQLite. bind_value turns a request's JSON into statement
 * parameters. column_value reads the current row's column as a tree node, and write_column_value
 * writes the same column as text into a JsonTextWriter. The two readers follow the same rules for
 * each storage class, so compact and object answers agree: an INTEGER stays whole, a REAL that is
 * not finite and TEXT that fails is_valid_utf8 become null, and a BLOB becomes a list of byte
 * numbers.
 */
#include "sql/json_values.hpp"

#include <cmath>
#include <cstdint>
#include <string>

namespace tillora::sql {

int bind_value(sqlite3_stmt* stmt, int index, const bridge::Json& value) {
  switch (value.type()) {
    case bridge::Json::value_t::null:
      return sqlite3_bind_null(stmt, index);
    case bridge::Json::value_t::number_integer:
    case bridge::Json::value_t::number_unsigned:
    case bridge::Json::value_t::number_float:
      // All three number kinds are bound as REAL, so a whole number such as 3 goes in as 3.0. A
      // column's INTEGER affinity then stores it as an integer again, which is why the tests read
      // an id sent as 1 back as 1.
      return sqlite3_bind_double(stmt, index, value.get<double>());
    case bridge::Json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      // SQLITE_STATIC lets SQLite point into the JSON string without copying it, so the string
      // must stay alive until Statement::finish clears the bindings.
      return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    default: {
      // This text is a local that dies on return, so SQLITE_TRANSIENT below makes SQLite take its
      // own copy.
      const auto text = bound_json_text(value);
      return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                 SQLITE_UTF8);
    }
  }
}

std::string bound_json_text(const bridge::Json& value) {
  // An indent of -1 gives compact text with no spaces, and the replace handler writes U+FFFD for
  // invalid UTF-8 instead of throwing.
  return value.dump(-1, ' ', false, bridge::Json::error_handler_t::replace);
}

Answer column_value(sqlite3_stmt* stmt, int index) {
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(stmt, index));
    case SQLITE_FLOAT: {
      const double number = sqlite3_column_double(stmt, index);
      // Answer() is JSON null: JSON has no form for infinity or NaN.
      return std::isfinite(number) ? Answer(number) : Answer();
    }
    case SQLITE_TEXT: {
      // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count is the length
      // of the UTF-8 text just fetched.
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
      const std::string_view text(bytes,
                                  static_cast<std::size_t>(sqlite3_column_bytes(stmt, index)));
      return is_valid_utf8(text) ? Answer(text) : Answer();
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, index));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, index));
      // For example, bytes 0x01 0xFF answer [1,255]. A zero-length BLOB never enters the loop and
      // answers [].
      auto list = Answer::array();
      list.get_ref<Answer::array_t&>().reserve(size);
      for (std::size_t i = 0; i < size; ++i) {
        list.push_back(bytes[i]);
      }
      return list;
    }
    default:
      // SQLITE_NULL lands here.
      return nullptr;
  }
}

void write_column_value(JsonTextWriter& out, sqlite3_stmt* stmt, int index) {
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER:
      out.integer(sqlite3_column_int64(stmt, index));
      return;
    case SQLITE_FLOAT:
      out.real(sqlite3_column_double(stmt, index));
      return;
    case SQLITE_TEXT: {
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
      const std::string_view text(bytes,
                                  static_cast<std::size_t>(sqlite3_column_bytes(stmt, index)));
      if (is_valid_utf8(text)) {
        out.string(text);
      } else {
        out.null();
      }
      return;
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, index));
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, index));
      // The commas go before every element but the first, so bytes 0x01 0xFF are written as
      // [1,255] and an empty BLOB as [].
      out.raw('[');
      for (std::size_t i = 0; i < size; ++i) {
        if (i > 0) {
          out.raw(',');
        }
        out.integer(bytes[i]);
      }
      out.raw(']');
      return;
    }
    default:
      out.null();
  }
}

// Decodes each sequence and rejects anything outside strict UTF-8. For example, C3 A9: the lead
// matches 110xxxxx, so length is 2 and code is 0x03; then (0x03<<6)|0x29 gives 0xE9, which is at
// least 0x80 and so is accepted. C0 80 decodes to 0, below 0x80, and is rejected as overlong.
bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1FU;
      smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0FU;
      smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07U;
      smallest = 0x10000;
    } else {
      return false;
    }
    // A sequence cut short by the end of the text.
    if (text.size() - i < length) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      // Each following byte must have the form 10xxxxxx.
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
    if (code < smallest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace tillora::sql
