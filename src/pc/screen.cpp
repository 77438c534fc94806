#include "pc/screen.h"

#include <cstdio>

namespace kavren {

std::string capture_error_text(const CaptureError& error) {
  if (error.kind == CaptureError::Kind::message) return error.text;
  std::string message = error.text;
  while (!message.empty()) {
    const char last = message.back();
    if (last == ' ' || last == '\t' || (last >= '\n' && last <= '\r')) {
      message.pop_back();
    } else {
      break;
    }
  }
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(error.code));
  if (message.empty()) return code;
  return message + " (" + code + ")";
}

std::uint32_t hresult_from_win32(std::uint32_t code) {
  if (static_cast<std::int32_t>(code) <= 0) return code;
  return (code & 0xFFFF) | 0x80070000u;
}

Result<MonitorId> primary_monitor(std::span<const MonitorEntry> monitors) {
  if (monitors.empty()) return error(std::string(NO_MONITOR));
  for (const MonitorEntry& monitor : monitors) {
    if (monitor.flags && *monitor.flags == MONITORINFOF_PRIMARY) return monitor.id;
  }
  return monitors.front().id;
}

Result<MonitorId> primary_monitor(const Screen& screen) {
  Result<std::vector<MonitorEntry>> monitors = screen.monitors();
  if (!monitors) return error(monitors.error());
  return primary_monitor(std::span<const MonitorEntry>(*monitors));
}

std::optional<std::uint32_t> parse_build_number(std::u16string_view registry_text) {
  std::u16string_view text = registry_text.substr(0, registry_text.find(u'\0'));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return std::nullopt;
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    }
  }
  if (!text.empty() && text.front() == u'+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char16_t unit : text) {
    if (unit < u'0' || unit > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(unit - u'0');
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

bool alpha_stays(std::optional<std::uint32_t> build) { return build && *build >= ALPHA_FIX_BUILD; }

void bgra_to_rgba(std::span<std::uint8_t> pixels, bool keep_alpha) {
  std::uint8_t* p = pixels.data();
  const std::size_t count = pixels.size() / 4;
  for (std::size_t i = 0; i < count; ++i, p += 4) {
    const std::uint8_t blue = p[0];
    p[0] = p[2];
    p[2] = blue;
    if (!keep_alpha && p[3] == 0) p[3] = 255;
  }
}

}  // namespace kavren
