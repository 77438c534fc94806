/*
 * Checks Base64 in both directions: fixed text and encoding pairs, a round trip over random bytes
 * of every length from 0 to 69, and near-miss inputs that decoding must refuse rather than repair.
 */
#include "core/base64.h"

#include <gtest/gtest.h>

#include <random>

namespace kavren {
namespace {

// Copies each char into one byte, so the vectors can be written as string literals.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, StandardVectors) {
  const std::vector<std::pair<std::string, std::string>> vectors = {{"", ""},
                                                                    {"f", "Zg=="},
                                                                    {"fo", "Zm8="},
                                                                    {"foo", "Zm9v"},
                                                                    {"foob", "Zm9vYg=="},
                                                                    {"fooba", "Zm9vYmE="},
                                                                    {"foobar", "Zm9vYmFy"},
                                                                    {"\xfb\xff", "+/8="}};
  for (const auto& [plain, encoded] : vectors) {
    EXPECT_EQ(base64_encode(bytes_of(plain)), encoded);
    EXPECT_EQ(base64_decode(encoded), bytes_of(plain)) << encoded;
  }
}

TEST(Base64, RoundTripOfRandomBytes) {
  // A fixed seed gives the same bytes, and so the same failure, on every run.
  std::mt19937 random(7);
  for (std::size_t size = 0; size < 70; ++size) {
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    EXPECT_EQ(base64_decode(base64_encode(bytes)), bytes);
  }
}

TEST(Base64, RefusesEverythingNotCanonical) {
  // Padding that is missing, extra or inside the text, nonzero leftover bits in the last
  // character, whitespace, the URL-safe alphabet, a prefix and non-ASCII bytes are all refused.
  for (const char* text : {"Zg", "Zg=", "Zg===", "Zh==", "Zm9=", "Zm8", "Z===", "====", "Zm9v\n",
                           " Zm9v", "Zm 9v", "Zm9v====", "Zg==Zg==", "Zm-_",
                           "Zm9v=", "Z=g=", "data:image/png;base64,Zm9v", "Zm\xc3\xa9v"}) {
    EXPECT_FALSE(base64_decode(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace kavren
