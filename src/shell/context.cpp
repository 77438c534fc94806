/*
 * Parses and writes semantic versions and assembles the application's fixed context. parse_version
 * splits off the build part at the first "+", then the pre-release part at the first "-", then
 * reads three numbers. generated_context fills the configuration, runs the icon loader, parses the
 * built-in version and builds the access table.
 */
#include "shell/context.h"

#include <cstdlib>

#include "shell/origins.h"

namespace kavren {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

Result<std::uint64_t> number(std::string_view text) {
  if (text.empty()) return error("empty version number");
  // "0" alone is allowed; "01" is refused.
  if (text.size() > 1 && text[0] == '0') return error("leading zero in version number");
  std::uint64_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return error("unexpected character in version number");
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checks before multiplying that value * 10 + digit fits in 64 bits, so the value never wraps.
    if (value > (UINT64_MAX - digit) / 10) return error("version number overflows 64 bits");
    value = value * 10 + digit;
  }
  return value;
}

// Each dot-separated identifier must be non-empty and use only ASCII letters, digits and "-". With
// numeric_rule, all-digit identifiers may not start with zero: pre-release "-01" is refused, but
// build "+01" passes.
Result<std::vector<std::string>> identifiers(std::string_view text, bool numeric_rule) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const auto dot = text.find('.', start);
    const std::string_view part =
        text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty()) return error("empty identifier in version");
    bool all_digits = true;
    for (char c : part) {
      if (!is_ident_char(c)) return error("unexpected character in version identifier");
      all_digits = all_digits && is_digit(c);
    }
    if (numeric_rule && all_digits && part.size() > 1 && part[0] == '0') {
      return error("leading zero in numeric pre-release identifier");
    }
    out.emplace_back(part);
    if (dot == std::string_view::npos) return out;
    start = dot + 1;
  }
}

}  // namespace

Result<Version> parse_version(std::string_view text) {
  Version v;
  std::string_view rest = text;
  std::string_view build, pre;
  // The build part is split off first because "+" ends the pre-release part. In
  // "1.0.0-rc.1+exp-2", the "-" inside the build is therefore never taken as the pre-release
  // start.
  if (const auto plus = rest.find('+'); plus != std::string_view::npos) {
    build = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    auto list = identifiers(build, false);
    if (!list) return Error{list.error()};
    v.build = std::move(*list);
  }
  if (const auto dash = rest.find('-'); dash != std::string_view::npos) {
    pre = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    auto list = identifiers(pre, true);
    if (!list) return Error{list.error()};
    v.pre = std::move(*list);
  }
  std::uint64_t* fields[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    const auto dot = rest.find('.');
    if ((i < 2) != (dot != std::string_view::npos)) return error("version needs three numbers");
    auto n = number(rest.substr(0, dot));
    if (!n) return Error{n.error()};
    *fields[i] = *n;
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  }
  return v;
}

std::string version_text(const Version& v) {
  std::string text = std::to_string(v.major);
  text.append(".").append(std::to_string(v.minor)).append(".").append(std::to_string(v.patch));
  // The first pre-release identifier follows a "-", the first build identifier a "+", and later
  // ones a ".", giving the form parse_version reads.
  for (std::size_t i = 0; i < v.pre.size(); ++i) text.append(i ? "." : "-").append(v.pre[i]);
  for (std::size_t i = 0; i < v.build.size(); ++i) text.append(i ? "." : "+").append(v.build[i]);
  return text;
}

std::string app_identifier(std::string_view domain) {
  std::string id;
  while (!domain.empty()) {
    // Takes labels from the right. "kavren.uz" gives "uz." then "kavren.", and an empty domain
    // yields just "desktop".
    const auto dot = domain.rfind('.');
    id += domain.substr(dot == std::string_view::npos ? 0 : dot + 1);
    id += '.';
    domain = dot == std::string_view::npos ? std::string_view() : domain.substr(0, dot);
  }
  return id + "desktop";
}

AppContext generated_context(std::unique_ptr<const AssetSource> assets,
                             const WindowIconLoader& load_window_icon) {
  AppContext context;
  context.config.product_name = std::string(PRODUCT_NAME);
  context.config.version = std::string(VERSION_TEXT);
  context.config.identifier = app_identifier(SERVICE_DOMAIN);
  context.config.front_end_folder = "../offline";
  context.config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                 "icons/icon.ico"};
  context.assets = std::move(assets);
  // With no loader, or an empty result, the default icon stays empty.
  if (load_window_icon) context.default_window_icon = load_window_icon();

  auto version = parse_version(context.config.version);
  // The version text is built in, so failing to parse it ends the process instead of returning an
  // error.
  if (!version) std::abort();
  context.identity.product_name = std::string(PRODUCT_NAME);
  context.identity.version = std::move(*version);
  context.identity.authors = "";
  context.identity.description = "Kavren AI \xE2\x80\x94 kompyuter ilovasi";
  context.identity.package_name = "kavren-ai";

  context.access = build_access_table();
  return context;
}

}  // namespace kavren
