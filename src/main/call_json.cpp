#include "main/call_json.h"

#include <optional>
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

  // The library's own text stays here: only where reading stopped is kept.
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    stopped_at_ = position;
    return false;
  }

  // How many bytes were read when reading stopped, the offending one last.
  std::size_t stopped_at() const { return stopped_at_; }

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
  std::size_t stopped_at_ = 0;
};

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The code of the \uXXXX escape at `at`, if there is one.
std::optional<unsigned> escape_code(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  unsigned code = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    if (!is_hex(text[i])) return std::nullopt;
    const char c = text[i];
    code = code * 16 + static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  }
  return code;
}

// Where the first \u escape of half a surrogate pair starts inside a string:
// a high half not followed by an escaped low half, or a low half alone.
std::optional<std::size_t> unpaired_surrogate(std::string_view text) {
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_string) {
      in_string = c == '"';
      continue;
    }
    if (c == '"') {
      in_string = false;
    } else if (c == '\\') {
      const auto code = escape_code(text, i);
      if (!code) {
        ++i;  // the escaped character
        continue;
      }
      if (*code >= 0xDC00 && *code <= 0xDFFF) return i;
      if (*code >= 0xD800 && *code <= 0xDBFF) {
        const auto low = escape_code(text, i + 6);
        if (!low || *low < 0xDC00 || *low > 0xDFFF) return i;
        i += 6;
      }
      i += 5;
    }
  }
  return std::nullopt;
}

// Offsets count bytes of the text from 0.
std::string malformed_reason(std::string_view text, std::size_t stopped_at) {
  const std::size_t offset = stopped_at > 0 ? stopped_at - 1 : 0;
  std::string reason = "the arguments are not valid JSON: ";
  if (const auto at = unpaired_surrogate(text); at && *at <= offset) {
    reason += "unpaired surrogate `";
    reason += text.substr(*at, 6);
    reason += "` at offset ";
    reason += std::to_string(*at);
  } else if (offset >= text.size()) {
    reason += "the text ends at offset " + std::to_string(text.size());
  } else {
    reason += "unexpected text at offset " + std::to_string(offset);
  }
  return reason;
}

}  // namespace

JsonArguments parse_call_arguments(std::string_view text) {
  JsonArguments out;
  Reader reader(out);
  const bool ok = json::sax_parse(text.begin(), text.end(), &reader,
                                  nlohmann::detail::input_format_t::json, true, false);
  if (!ok) {
    JsonArguments unreadable;
    unreadable.value = nullptr;
    unreadable.malformed = malformed_reason(text, reader.stopped_at());
    return unreadable;
  }
  return out;
}

}  // namespace kavren
