#include "main/action_reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "main/arguments.h"

namespace kavren {
namespace {

using json = nlohmann::json;

constexpr std::string_view COMMAND = "pc_act";
constexpr std::string_view KEY = "action";

std::string invalid_length(std::size_t count, std::string_view expected) {
  return "invalid length " + std::to_string(count) + ", expected " + std::string(expected);
}

Result<std::string> text_of(const json& value) {
  if (!value.is_string()) return Error{invalid_type(value, "a string")};
  return value.get<std::string>();
}

Result<std::int32_t> i32_of(const json& value) {
  constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(high)) return Error{invalid_value(value, "i32")};
    return static_cast<std::int32_t>(number);
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < low || number > high) return Error{invalid_value(value, "i32")};
    return static_cast<std::int32_t>(number);
  }
  return Error{invalid_type(value, "i32")};
}

template <class T, class Read>
Result<std::optional<T>> optional_of(const json& value, Read read) {
  if (value.is_null()) return std::optional<T>();
  auto read_value = read(value);
  if (!read_value) return Error{read_value.error()};
  return std::optional<T>(std::move(*read_value));
}

using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;

Result<Points> points_of(const json& value) {
  if (!value.is_array()) return Error{invalid_type(value, "a sequence")};
  Points points;
  for (const json& element : value) {
    if (!element.is_array()) return Error{invalid_type(element, "an array of length 2")};
    std::int32_t pair[2] = {0, 0};
    for (std::size_t i = 0; i < 2; ++i) {
      if (i >= element.size()) return Error{invalid_length(i, "an array of length 2")};
      auto number = i32_of(element[i]);
      if (!number) return Error{number.error()};
      pair[i] = *number;
    }
    if (element.size() > 2) return Error{invalid_length(element.size(), "fewer elements in array")};
    points.emplace_back(pair[0], pair[1]);
  }
  return points;
}

enum class Field { type, x, y, text, keys, dy, points };

// Reads one field's value into the record, or gives the reason it cannot.
Result<void> read_field(Field field, const json& value, Action& action) {
  auto assign = [](auto read, auto& target) -> Result<void> {
    if (!read) return Error{read.error()};
    target = std::move(*read);
    return {};
  };
  switch (field) {
    case Field::type: {
      auto read = text_of(value);
      if (!read) return Error{read.error()};
      action.type = std::move(*read);
      return {};
    }
    case Field::x:
      return assign(optional_of<std::int32_t>(value, i32_of), action.x);
    case Field::y:
      return assign(optional_of<std::int32_t>(value, i32_of), action.y);
    case Field::text:
      return assign(optional_of<std::string>(value, text_of), action.text);
    case Field::keys:
      return assign(optional_of<std::string>(value, text_of), action.keys);
    case Field::dy:
      return assign(optional_of<std::int32_t>(value, i32_of), action.dy);
    case Field::points:
      return assign(optional_of<Points>(value, points_of), action.points);
  }
  return {};
}

std::optional<Field> field_named(std::string_view key) {
  if (key == "type") return Field::type;
  if (key == "x") return Field::x;
  if (key == "y") return Field::y;
  if (key == "text") return Field::text;
  if (key == "keys") return Field::keys;
  if (key == "dy") return Field::dy;
  if (key == "points") return Field::points;
  return std::nullopt;
}

Result<Action> from_object(const json& object, const std::vector<std::string>& repeated) {
  Action action;
  bool has_type = false;
  // The object iterates in ascending byte order of its keys.
  for (const auto& [key, value] : object.items()) {
    const auto field = field_named(key);
    if (!field) continue;
    if (auto read = read_field(*field, value, action); !read) return Error{read.error()};
    if (std::find(repeated.begin(), repeated.end(), key) != repeated.end()) {
      return Error{"duplicate field `" + key + "`"};
    }
    if (*field == Field::type) has_type = true;
  }
  if (!has_type) return Error{"missing field `type`"};
  return action;
}

Result<Action> from_array(const json& array) {
  constexpr Field order[] = {Field::type, Field::x,  Field::y,     Field::text,
                             Field::keys, Field::dy, Field::points};
  Action action;
  const std::size_t present = std::min<std::size_t>(array.size(), 7);
  for (std::size_t i = 0; i < present; ++i) {
    if (auto read = read_field(order[i], array[i], action); !read) return Error{read.error()};
  }
  if (array.size() < 6) {
    return Error{invalid_length(array.size(), "struct Action with 7 elements")};
  }
  if (array.size() > 7) return Error{invalid_length(array.size(), "fewer elements in array")};
  return action;
}

}  // namespace

Result<Action> action_from_json(const json& value, const std::vector<std::string>& repeated) {
  if (value.is_object()) return from_object(value, repeated);
  if (value.is_array()) return from_array(value);
  return Error{invalid_type(value, "struct Action")};
}

Result<Action> read_action(const Arguments& arguments) {
  auto value = read_value(arguments, COMMAND, KEY);
  if (!value) return Error{value.error()};
  std::vector<std::string> repeated;
  for (const auto& entry : std::get<JsonArguments>(arguments).repeated) {
    if (entry.object == "/action") repeated.push_back(entry.key);
  }
  auto action = action_from_json(**value, repeated);
  if (!action) return Error{argument_error(COMMAND, KEY, action.error())};
  return action;
}

}  // namespace kavren
