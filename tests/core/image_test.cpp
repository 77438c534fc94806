#include "pc/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numbers>
#include <random>
#include <thread>

#include "pc/resample_passes.h"

namespace kavren {
namespace {

TEST(FitPreview, Examples) {
  struct Case {
    std::uint32_t w, h;
    bool limit_height;
    std::uint32_t iw, ih;
  };
  for (const Case& c : std::vector<Case>{{1920, 1080, true, 1600, 900},
                                         {1920, 1080, false, 1600, 900},
                                         {2560, 1440, true, 1600, 900},
                                         {3840, 2160, false, 1600, 900},
                                         {1280, 1024, true, 1250, 1000},
                                         {1280, 1024, false, 1280, 1024},
                                         {1080, 1920, true, 563, 1000},
                                         {1080, 1920, false, 1080, 1920},
                                         {3000, 2000, true, 1500, 1000},
                                         {3000, 2000, false, 1600, 1067},
                                         {1366, 768, true, 1366, 768},
                                         {1600, 1000, true, 1600, 1000},
                                         {0, 0, true, 1, 1},
                                         {100000, 1, true, 1600, 1}}) {
    const PreviewSize size = fit_preview(c.w, c.h, c.limit_height);
    EXPECT_EQ(size.width, c.iw) << c.w << "x" << c.h << " " << c.limit_height;
    EXPECT_EQ(size.height, c.ih) << c.w << "x" << c.h << " " << c.limit_height;
  }
  EXPECT_EQ(fit_preview(1366, 768, true).scale, 1.0f);
  EXPECT_LT(fit_preview(1920, 1080, true).scale, 1.0f);
}

// The resampling formula written out plainly, sample by sample, as a check
// on the blocked and vectorised one.
float reference_kernel(float x, bool lanczos) {
  if (!lanczos) return std::fabs(x) < 1.0f ? 1.0f - std::fabs(x) : 0.0f;
  if (!(std::fabs(x) < 3.0f)) return 0.0f;
  auto sinc = [](float t) {
    if (t == 0.0f) return 1.0f;
    float a = t * std::numbers::pi_v<float>;
    return std::sin(a) / a;
  };
  return sinc(x) * sinc(x / 3.0f);
}

struct Weights {
  std::int64_t left;
  std::vector<float> w;
};

Weights reference_weights(std::uint32_t n, std::uint32_t m, std::uint32_t o, bool lanczos) {
  float ratio = static_cast<float>(n) / static_cast<float>(m);
  float sratio = std::max(ratio, 1.0f);
  float reach = (lanczos ? 3.0f : 1.0f) * sratio;
  float centre = (static_cast<float>(o) + 0.5f) * ratio;
  std::int64_t left = static_cast<std::int64_t>(std::floor(centre - reach));
  left = std::min<std::int64_t>(std::max<std::int64_t>(left, 0), n - 1);
  std::int64_t right = static_cast<std::int64_t>(std::ceil(centre + reach));
  right = std::min<std::int64_t>(std::max<std::int64_t>(right, left + 1), n);
  Weights weights{left, {}};
  float sum = 0.0f;
  for (std::int64_t i = left; i < right; ++i) {
    float w = reference_kernel((static_cast<float>(i) - (centre - 0.5f)) / sratio, lanczos);
    weights.w.push_back(w);
    sum += w;
  }
  for (float& w : weights.w) w /= sum;
  return weights;
}

std::vector<std::uint8_t> reference_resample(const Image& src, std::uint32_t mw, std::uint32_t mh,
                                             bool lanczos) {
  const std::uint32_t c = src.channels;
  std::vector<float> mid(std::size_t{src.width} * mh * c);
  for (std::uint32_t y = 0; y < mh; ++y) {
    Weights ws = reference_weights(src.height, mh, y, lanczos);
    for (std::uint32_t x = 0; x < src.width; ++x) {
      for (std::uint32_t ch = 0; ch < c; ++ch) {
        float t = 0.0f;
        for (std::size_t k = 0; k < ws.w.size(); ++k) {
          t += static_cast<float>(src.pixels[((ws.left + k) * src.width + x) * c + ch]) * ws.w[k];
        }
        mid[(std::size_t{y} * src.width + x) * c + ch] = t;
      }
    }
  }
  std::vector<std::uint8_t> out(std::size_t{mw} * mh * c);
  for (std::uint32_t x = 0; x < mw; ++x) {
    Weights ws = reference_weights(src.width, mw, x, lanczos);
    for (std::uint32_t y = 0; y < mh; ++y) {
      for (std::uint32_t ch = 0; ch < c; ++ch) {
        float t = 0.0f;
        for (std::size_t k = 0; k < ws.w.size(); ++k) {
          t += mid[(std::size_t{y} * src.width + ws.left + k) * c + ch] * ws.w[k];
        }
        out[(std::size_t{y} * mw + x) * c + ch] =
            static_cast<std::uint8_t>(std::round(std::min(std::max(t, 0.0f), 255.0f)));
      }
    }
  }
  return out;
}

Image random_image(std::mt19937& random, std::uint32_t w, std::uint32_t h, std::uint32_t c) {
  Image image{w, h, c, std::vector<std::uint8_t>(std::size_t{w} * h * c)};
  // Mostly hard edges and extremes, where overshoot and clamping show.
  for (auto& b : image.pixels) {
    const auto r = random() % 4;
    b = r == 0 ? 0 : r == 1 ? 255 : static_cast<std::uint8_t>(random());
  }
  return image;
}

TEST(Resample, MatchesThePlainFormulaOnRandomImages) {
  for (ResampleInstructions limit :
       {ResampleInstructions::best, ResampleInstructions::sse2, ResampleInstructions::plain}) {
    limit_resample_instructions(limit);
    std::mt19937 random(2024);
    for (int round = 0; round < 200; ++round) {
      const std::uint32_t channels = std::vector<std::uint32_t>{1, 3, 4}[random() % 3];
      const std::uint32_t w = 1 + random() % 40, h = 1 + random() % 40;
      const std::uint32_t mw = 1 + random() % 40, mh = 1 + random() % 40;
      const bool lanczos = random() % 2 == 0;
      if (mw == w && mh == h) continue;
      const Image src = random_image(random, w, h, channels);
      const Image out = resample(src.view(), mw, mh,
                                 lanczos ? ResampleFilter::lanczos3 : ResampleFilter::triangle);
      ASSERT_EQ(out.pixels, reference_resample(src, mw, mh, lanczos))
          << w << "x" << h << "x" << channels << " -> " << mw << "x" << mh << " lanczos " << lanczos
          << " instructions " << static_cast<int>(limit);
    }
  }
  limit_resample_instructions(ResampleInstructions::best);
}

TEST(Resample, PreviewSizesMatchThePlainFormula) {
  std::mt19937 random(5);
  // Wide enough for the vector paths and the row blocks, with the real ratio.
  const Image src = random_image(random, 96, 54, 4);
  const Image out = resample(src.view(), 80, 45, ResampleFilter::lanczos3);
  EXPECT_EQ(out.pixels, reference_resample(src, 80, 45, true));
  const Image rgb = resample_channels(src.view(), 80, 45, ResampleFilter::lanczos3, 3);
  ASSERT_EQ(rgb.channels, 3u);
  EXPECT_EQ(rgb.pixels, rgba_to_rgb(out.view()).pixels);
  const Image sig = resample(rgba_to_rgb(out.view()).view(), 32, 18, ResampleFilter::triangle);
  EXPECT_EQ(sig.pixels, reference_resample(rgba_to_rgb(out.view()), 32, 18, false));
}

TEST(Resample, SameSizeIsAnExactCopyAndEmptyIsZeros) {
  std::mt19937 random(9);
  const Image src = random_image(random, 17, 9, 4);
  EXPECT_EQ(resample(src.view(), 17, 9, ResampleFilter::lanczos3).pixels, src.pixels);
  EXPECT_EQ(resample_channels(src.view(), 17, 9, ResampleFilter::lanczos3, 3).pixels,
            rgba_to_rgb(src.view()).pixels);
  const Image empty{0, 5, 4, {}};
  const Image zeros = resample(empty.view(), 3, 2, ResampleFilter::triangle);
  EXPECT_EQ(zeros.pixels, std::vector<std::uint8_t>(3 * 2 * 4, 0));
}

TEST(Resample, RowsAreReportedWhenFinal) {
  std::mt19937 random(77);
  for (auto [w, h, mw, mh] :
       {std::array<std::uint32_t, 4>{96, 300, 80, 250}, std::array<std::uint32_t, 4>{40, 7, 13, 3},
        std::array<std::uint32_t, 4>{17, 9, 17, 9},
        std::array<std::uint32_t, 4>{64, 900, 50, 700}}) {
    const Image src = random_image(random, w, h, 4);
    const Image expected = resample_channels(src.view(), mw, mh, ResampleFilter::lanczos3, 3);
    // Split into parts made at once on as many threads: the rows above the
    // lowest mark any part has reported are as they end up.
    for (std::uint32_t parts : {1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message()
                   << w << "x" << h << " -> " << mw << "x" << mh << " in " << parts);
      Image target{mw, mh, 3, std::vector<std::uint8_t>(std::size_t{mw} * mh * 3)};
      std::mutex mutex;
      std::vector<std::uint32_t> marks(parts, 0);
      std::vector<std::vector<std::uint32_t>> reports(parts);
      bool final = true;
      {
        std::vector<std::jthread> threads;
        for (std::uint32_t part = 0; part < parts; ++part) {
          threads.emplace_back([&, part] {
            resample_into(
                src.view(), target, ResampleFilter::lanczos3,
                [&](std::uint32_t rows) {
                  std::lock_guard lock(mutex);
                  marks[part] = rows;
                  reports[part].push_back(rows);
                  const std::uint32_t done = *std::min_element(marks.begin(), marks.end());
                  const auto end = target.pixels.begin() + std::ptrdiff_t{done} * mw * 3;
                  final = final && std::equal(target.pixels.begin(), end, expected.pixels.begin());
                },
                part, parts);
          });
        }
      }
      EXPECT_TRUE(final);
      for (const auto& made : reports) {
        ASSERT_FALSE(made.empty());
        EXPECT_TRUE(std::is_sorted(made.begin(), made.end()));
        EXPECT_EQ(made.back(), mh);
      }
      EXPECT_EQ(target.pixels, expected.pixels);
    }
  }
}

TEST(Resample, UniformStaysUniform) {
  const Image white{64, 40, 3, std::vector<std::uint8_t>(64 * 40 * 3, 255)};
  const Image out = resample(white.view(), 32, 18, ResampleFilter::triangle);
  EXPECT_TRUE(std::all_of(out.pixels.begin(), out.pixels.end(), [](auto b) { return b == 255; }));
}

TEST(Grey, LumaWeightsAndPrimaries) {
  const LumaWeights k = bt709_luma_weights();
  EXPECT_NEAR(k.r, 0.2126390f, 2e-7);
  EXPECT_NEAR(k.g, 0.7151688f, 2e-7);
  EXPECT_NEAR(k.b, 0.0721923f, 2e-7);
  const Image rgb{
      6, 1, 3, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 128, 128, 128}};
  EXPECT_EQ(rgb_to_grey(rgb.view()).pixels, (std::vector<std::uint8_t>{54, 182, 18, 0, 255, 128}));
}

TEST(RgbaToRgb, DropsAlphaWithoutBlending) {
  const Image rgba{2, 1, 4, {1, 2, 3, 0, 4, 5, 6, 255}};
  EXPECT_EQ(rgba_to_rgb(rgba.view()).pixels, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace kavren
