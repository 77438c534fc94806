/*
 * Checks the generated application context: its fixed identity and configuration values, that a
 * given window icon loader is called exactly once, and that the identifier is the domain's labels
 * reversed plus a suffix. Version parsing must accept strict semantic versions, including
 * prerelease and build parts, and refuse anything else.
 */
#include "shell/context.h"

#include <gtest/gtest.h>

#include "shell/origins.h"

namespace kavren {
namespace {

// Serves no assets and lists no keys, so these tests depend on no bundled files.
class NoAssets final : public AssetSource {
 public:
  std::optional<std::vector<std::uint8_t>> read(std::string_view) const override {
    return std::nullopt;
  }
  std::vector<std::string> keys() const override { return {}; }
};

TEST(Context, IdentityAndConfiguration) {
  const AppContext c = generated_context(std::make_unique<NoAssets>());
  EXPECT_EQ(c.identity.product_name, "Kavren AI");
  EXPECT_EQ(version_text(c.identity.version), "1.7.4");
  EXPECT_EQ(c.identity.version.major, 1u);
  EXPECT_EQ(c.identity.version.minor, 7u);
  EXPECT_EQ(c.identity.version.patch, 4u);
  // 31 is a byte count: the three bytes between the name and the rest count as three, so the text
  // is 10 + 3 + 18 bytes.
  EXPECT_EQ(c.identity.description.size(), 31u);
  EXPECT_EQ(c.identity.description, "Kavren AI \xE2\x80\x94 kompyuter ilovasi");
  EXPECT_EQ(c.identity.package_name, "kavren-ai");
  EXPECT_EQ(c.identity.authors, "");
  EXPECT_EQ(c.config.identifier, app_identifier(SERVICE_DOMAIN));
  EXPECT_EQ(c.config.front_end_folder, "../offline");
  EXPECT_EQ(c.config.bundle_icons.size(), 4u);
  EXPECT_TRUE(c.assets);
  EXPECT_FALSE(c.access.empty());
}

TEST(Context, TheWindowIconComesFromThePlatformsLoaderOnce) {
  // Without a loader the icon list stays empty; with one, its images pass through unchanged.
  EXPECT_TRUE(generated_context(std::make_unique<NoAssets>()).default_window_icon.empty());
  int calls = 0;
  const AppContext c = generated_context(std::make_unique<NoAssets>(), [&calls] {
    ++calls;
    return std::vector<WindowIconImage>{{std::vector<std::uint8_t>(16, 7), 2, 2}};
  });
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(c.default_window_icon.size(), 1u);
  EXPECT_EQ(c.default_window_icon[0].width, 2u);
  EXPECT_EQ(c.default_window_icon[0].pixels, std::vector<std::uint8_t>(16, 7));
}

TEST(Context, IdentifierReversesTheDomain) {
  EXPECT_EQ(app_identifier("kavren.uz"), "uz.kavren.desktop");
  EXPECT_EQ(app_identifier("a.b.c"), "c.b.a.desktop");
  EXPECT_EQ(app_identifier("localhost"), "localhost.desktop");
}

TEST(Version, ParsesSemanticVersions) {
  const auto full = parse_version("10.0.3-rc.1+build.5");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->major, 10u);
  EXPECT_EQ(full->pre, (std::vector<std::string>{"rc", "1"}));
  EXPECT_EQ(full->build, (std::vector<std::string>{"build", "5"}));
  EXPECT_EQ(version_text(*full), "10.0.3-rc.1+build.5");
  // The largest 64-bit value still parses as a number part.
  EXPECT_TRUE(parse_version("18446744073709551615.0.0"));
  // Refused: too few or too many parts, a leading zero in a number or numeric prerelease part,
  // empty prerelease or build parts, one past the 64-bit maximum, and a leading space or letter.
  for (const char* bad :
       {"", "1", "1.7", "1.7.4.1", "01.7.4", "1.7.x", "1.7.4-", "1.7.4+", "1.7.4-01", "1.7.4-a..b",
        "18446744073709551616.0.0", " 1.7.4", "v1.7.4"}) {
    EXPECT_FALSE(parse_version(bad)) << bad;
  }
  // Leading zeros are refused only in numbers and prerelease parts, so this build part passes.
  EXPECT_TRUE(parse_version("1.7.4+001"));  // build metadata may lead with zero
}

}  // namespace
}  // namespace kavren
