#include "main/call_json.h"

#include <string>
#include <utility>
#include <vector>

namespace kavren {
namespace {

using json = nlohmann::json;

// Builds the tree like nlohmann's own DOM reader, except that a repeated key
// neither replaces the first value nor passes silently.
class Reader : public nlohmann::json_sax<json> {
 public:
  explicit Reader(JsonArguments& out) : out_(out) {}

  bool null() override { return put(json(nullptr)); }
  bool boolean(bool value) override { return put(json(value)); }
  bool number_integer(number_integer_t value) override { return put(json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return put(json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return put(json(value)); }
  bool string(string_t& value) override { return put(json(std::move(value))); }
  bool binary(binary_t& value) override { return put(json::binary(std::move(value))); }

  bool start_object(std::size_t) override { return open(json::object()); }
  bool start_array(std::size_t) override { return open(json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& key) override {
    Level& level = stack_.back();
    if (skip_ == 0 && level.value->contains(key)) {
      out_.repeated.push_back({level.pointer, key});
      skip_next_ = true;
    }
    level.key = std::move(key);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    error_ = e.what();
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  struct Level {
    json* value;
    std::string pointer;
    std::string key;
  };

  // Where the next value goes, as a JSON pointer token.
  std::string child_pointer() const {
    const Level& level = stack_.back();
    std::string token = level.value->is_object() ? level.key : std::to_string(level.value->size());
    std::string escaped;
    for (char c : token) {
      if (c == '~')
        escaped += "~0";
      else if (c == '/')
        escaped += "~1";
      else
        escaped += c;
    }
    return level.pointer + "/" + escaped;
  }

  json* place(json value) {
    if (stack_.empty()) {
      out_.value = std::move(value);
      return &out_.value;
    }
    Level& level = stack_.back();
    if (level.value->is_object()) return &((*level.value)[level.key] = std::move(value));
    level.value->push_back(std::move(value));
    return &level.value->back();
  }

  bool put(json value) {
    if (skip_ > 0 || std::exchange(skip_next_, false)) return true;
    place(std::move(value));
    return true;
  }

  bool open(json empty) {
    if (skip_ > 0 || std::exchange(skip_next_, false)) {
      ++skip_;
      return true;
    }
    std::string pointer = stack_.empty() ? std::string() : child_pointer();
    json* value = place(std::move(empty));
    stack_.push_back({value, std::move(pointer), {}});
    return true;
  }

  bool close() {
    if (skip_ > 0) {
      --skip_;
      return true;
    }
    stack_.pop_back();
    return true;
  }

  JsonArguments& out_;
  std::vector<Level> stack_;
  std::size_t skip_ = 0;    // depth inside a value that is being dropped
  bool skip_next_ = false;  // the next value belongs to a repeated key
  std::string error_;
};

}  // namespace

Result<JsonArguments> parse_call_arguments(std::string_view text) {
  JsonArguments out;
  Reader reader(out);
  const bool ok = json::sax_parse(text.begin(), text.end(), &reader,
                                  nlohmann::detail::input_format_t::json, true, false);
  if (!ok) return Error{reader.error().empty() ? std::string("invalid JSON") : reader.error()};
  return out;
}

}  // namespace kavren
