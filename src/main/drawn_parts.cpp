#include "main/drawn_parts.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kavren {
namespace {

// Far beyond any screen, and small enough for a mask's arithmetic.
constexpr double LARGEST_LENGTH = 16384;

std::optional<double> number(const nlohmann::json& part, const char* key, bool required) {
  const auto found = part.find(key);
  if (found == part.end()) return required ? std::nullopt : std::optional<double>(0.0);
  if (!found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  if (!std::isfinite(value) || std::abs(value) > LARGEST_LENGTH) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::vector<DrawnPart>> read_drawn_parts(std::string_view json) {
  const auto parsed = nlohmann::json::parse(json, nullptr, false);
  if (!parsed.is_array() || parsed.size() > MAX_DRAWN_PARTS) return std::nullopt;
  std::vector<DrawnPart> parts;
  for (const auto& item : parsed) {
    if (!item.is_object()) return std::nullopt;
    const auto x = number(item, "x", true), y = number(item, "y", true);
    const auto width = number(item, "width", true), height = number(item, "height", true);
    const auto radius = number(item, "radius", false), band = number(item, "band", false);
    if (!x || !y || !width || !height || !radius || !band || *width < 0 || *height < 0)
      return std::nullopt;
    parts.push_back(
        DrawnPart{*x, *y, *width, *height, std::max(*radius, 0.0), std::max(*band, 0.0)});
  }
  return parts;
}

}  // namespace kavren
