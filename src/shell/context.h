// The application's identity and configuration, fixed when it is built.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "shell/access.h"
#include "shell/assets.h"

namespace kavren {

inline constexpr std::string_view PRODUCT_NAME = "Kavren AI";
inline constexpr std::string_view VERSION_TEXT = "1.7.4";

// A semantic version: MAJOR.MINOR.PATCH[-PRE][+BUILD].
struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;
  std::vector<std::string> build;
};

Result<Version> parse_version(std::string_view text);
std::string version_text(const Version& version);

// The service domain's labels reversed, then "desktop": "uz.kavren.desktop".
std::string app_identifier(std::string_view service_domain);

struct AppIdentity {
  std::string product_name;
  Version version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct BuiltInConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::string front_end_folder;
  std::vector<std::string> bundle_icons;
};

// One picture of the default window icon: straight-alpha RGBA, rows top to
// bottom, width * height * 4 bytes.
struct WindowIconImage {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The platform's way to the default window icon: its pictures, or none.
using WindowIconLoader = std::function<std::vector<WindowIconImage>()>;

struct AppContext {
  BuiltInConfig config;
  std::unique_ptr<const AssetSource> assets;
  // Given to every window built without an icon of its own; empty when the
  // platform could not load it, which is no error.
  std::vector<WindowIconImage> default_window_icon;
  AppIdentity identity;
  AccessTable access;
};

// Built once at start-up; a built-in value that does not take form ends the
// process. The icon loader runs once, here, after the configuration values.
AppContext generated_context(std::unique_ptr<const AssetSource> assets,
                             const WindowIconLoader& load_window_icon = {});

}  // namespace kavren
