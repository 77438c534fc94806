/*
 * Turns a command's arguments into typed values and, on failure, into the error text the page
 * receives. read_value does the shared work: it refuses a bytes payload or unreadable JSON, looks
 * the key up in a top-level object, and otherwise reports the key as missing. read_text,
 * read_optional_text and read_u64 then check the type of what read_value found. Every failure is
 * wrapped by argument_error. Type and value errors describe the found value with found_text, which
 * uses debug_quoted for strings and shortest_double for floats.
 */
#include "main/arguments.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kavren {
namespace {

void append_escaped_code(std::string& out, std::uint32_t code) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(code));
  out += buffer;
}

// Double-quoted with backslash escapes: quote, backslash, NUL, tab, CR and LF
// by letter; other control characters and the line and paragraph separators
// as \u{hex}, so that an error text never holds a raw line break.
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Works on bytes, not code points: any other multibyte UTF-8 is copied through byte by byte.
    const auto byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\0':
        out += "\\0";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\n':
        out += "\\n";
        continue;
      default:
        break;
    }
    if (byte < 0x20 || byte == 0x7f) {
      append_escaped_code(out, byte);
    } else if (byte == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) < 0xa0) {
      // U+0080 to U+009F.
      append_escaped_code(out, static_cast<unsigned char>(text[i + 1]));
      ++i;
    } else if (byte == 0xe2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
               (text[i + 2] == '\xa8' || text[i + 2] == '\xa9')) {
      // The three bytes E2 80 A8 are U+2028 and E2 80 A9 are U+2029. One escape replaces all
      // three, and i skips the last two.
      append_escaped_code(out, text[i + 2] == '\xa8' ? 0x2028 : 0x2029);
      i += 2;
    } else {
      out += static_cast<char>(byte);
    }
  }
  out += '"';
  return out;
}

// Joined by read_value into e.g. "invalid args `ms` for command `pc_wait`: command pc_wait missing
// required key ms". Here the names are not in backticks.
std::string missing_key(std::string_view command, std::string_view key) {
  std::string reason = "command ";
  reason += command;
  reason += " missing required key ";
  reason += key;
  return reason;
}

std::string bytes_payload(std::string_view command, std::string_view key) {
  std::string reason = "command ";
  reason += command;
  reason += " expected a value for key ";
  reason += key;
  reason += " but the IPC call used a bytes payload";
  return reason;
}

}  // namespace

std::string shortest_double(double value) {
  // Shortest round-trip digits, then laid out with a decimal point for
  // moderate exponents and as dEn otherwise.
  char buffer[64];
  // Without a precision, scientific to_chars gives the shortest round-trip digits as d.ddde±XX,
  // which the code below reorders.
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (ec != std::errc()) return "0.0";
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  std::string out;
  if (!text.empty() && text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  // inf and nan carry no exponent and are returned as written, after the sign.
  const auto e = text.find('e');
  if (e == std::string_view::npos) return out + std::string(text);  // inf, nan
  std::string digits;
  for (char c : text.substr(0, e)) {
    if (c != '.') digits += c;
  }
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  const int length = static_cast<int>(digits.size());
  // For 1.5 the text is 1.5e+00: digits 15, exponent 0, point 1, k -1. That takes the second
  // branch and gives 1.5.
  const int point = exponent + 1;  // digits before the decimal point
  const int k = point - length;    // decimal exponent of the last digit
  // A whole number of at most 16 digits is padded with zeros and ends in .0: 2e+00 gives 2.0, and
  // 1e+15 gives 1000000000000000.0. 1e+16 (point 17) falls to the exponent form 1e16.
  if (k >= 0 && point <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (point > 0 && point <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  } else if (point > -5 && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(point - 1);
  }
  return out;
}

std::string found_text(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Type::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Type::number_float:
      return "floating point `" + shortest_double(value.get<double>()) + "`";
    case Type::string:
      return "string " + debug_quoted(value.get_ref<const std::string&>());
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
      return "byte array";
    case Type::discarded:
      break;
  }
  return "null";
}

std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
  return "invalid type: " + found_text(found) + ", expected " + std::string(expected);
}

std::string invalid_value(const nlohmann::json& found, std::string_view expected) {
  return "invalid value: " + found_text(found) + ", expected " + std::string(expected);
}

std::string argument_error(std::string_view command, std::string_view key,
                           std::string_view reason) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += reason;
  return text;
}

Result<const nlohmann::json*> read_value(const Arguments& arguments, std::string_view command,
                                         std::string_view key) {
  // A Bytes payload has no keys, so every key read on it fails with the same bytes-payload reason.
  const auto* json = std::get_if<JsonArguments>(&arguments);
  if (json == nullptr) return Error{argument_error(command, key, bytes_payload(command, key))};
  // Unreadable JSON fails every key with the parser's reason, before any lookup.
  if (json->malformed) return Error{argument_error(command, key, *json->malformed)};
  // A top-level array, number or null has no keys, so any key reads as missing rather than as a
  // type error.
  if (json->value.is_object()) {
    auto found = json->value.find(key);
    // Points into the arguments' own JSON; it is valid only while those arguments live unchanged.
    if (found != json->value.end()) return &*found;
  }
  return Error{argument_error(command, key, missing_key(command, key))};
}

Result<std::string> read_text(const Arguments& arguments, std::string_view command,
                              std::string_view key) {
  auto value = read_value(arguments, command, key);
  if (!value) return Error{value.error()};
  if (!(*value)->is_string()) {
    return Error{argument_error(command, key, invalid_type(**value, "a string"))};
  }
  return (*value)->get<std::string>();
}

Result<std::optional<std::string>> read_optional_text(const Arguments& arguments,
                                                      std::string_view command,
                                                      std::string_view key) {
  auto value = read_value(arguments, command, key);
  if (!value) {
    // Only a missing key counts as absent; a bytes payload or unreadable
    // text is still an error.
    const auto* json = std::get_if<JsonArguments>(&arguments);
    if (json == nullptr || json->malformed) return Error{value.error()};
    return std::optional<std::string>();
  }
  // An explicit null reads as absent, the same as a missing key.
  if ((*value)->is_null()) return std::optional<std::string>();
  if (!(*value)->is_string()) {
    return Error{argument_error(command, key, invalid_type(**value, "a string"))};
  }
  return std::optional<std::string>((*value)->get<std::string>());
}

Result<std::uint64_t> read_u64(const Arguments& arguments, std::string_view command,
                               std::string_view key) {
  auto value = read_value(arguments, command, key);
  if (!value) return Error{value.error()};
  const nlohmann::json& found = **value;
  // The JSON parser stores non-negative integers as unsigned, so this is the usual path. Negatives
  // reach the signed branch.
  if (found.is_number_unsigned()) return found.get<std::uint64_t>();
  if (found.is_number_integer()) {
    const auto number = found.get<std::int64_t>();
    if (number >= 0) return static_cast<std::uint64_t>(number);
    // -1 gives "invalid value: integer `-1`, expected u64" under the argument prefix. A float such
    // as 1.5 falls through to invalid type.
    return Error{argument_error(command, key, invalid_value(found, "u64"))};
  }
  return Error{argument_error(command, key, invalid_type(found, "u64"))};
}

}  // namespace kavren
