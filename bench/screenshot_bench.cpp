// The screenshot paths on frames of synthetic screen content: the whole
// preview of pc_screenshot, its stages, and the full-size PNG of pc_shot_full.
//
//   build/linux/bench/screenshot_bench --benchmark_repetitions=15
//       --benchmark_report_aggregates_only=true
//   build/linux/bench/screenshot_bench --write-frames=DIR   (raw RGBA for preview_pillow.py)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "codec/codec_image_encoder.h"
#include "codec/jpeg_encode.h"
#include "codec/png_encode.h"
#include "core/base64.h"
#include "main/bridge_entry.h"
#include "pc/baseline_jpeg.h"
#include "pc/image.h"
#include "pc/screenshot.h"
#include "platform/fake/fake_screen.h"

namespace {

using kavren::RgbaFrame;

void fill(RgbaFrame& f, int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g,
          std::uint8_t b) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min<int>(x1, static_cast<int>(f.width));
  y1 = std::min<int>(y1, static_cast<int>(f.height));
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* p = &f.pixels[(static_cast<std::size_t>(y) * f.width + x0) * 4];
    for (int x = x0; x < x1; ++x, p += 4) {
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = 255;
    }
  }
}

// A desktop: a gradient wallpaper, a task bar, two windows with title bars,
// lines of small dark glyphs on light panels, and a photo-like region of
// smooth shapes with grain.
RgbaFrame screen_content(std::uint32_t w, std::uint32_t h) {
  RgbaFrame f{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* p = &f.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(20 + 60 * x / w);
      p[1] = static_cast<std::uint8_t>(40 + 80 * y / h);
      p[2] = static_cast<std::uint8_t>(120 + 100 * (x + y) / (w + h));
      p[3] = 255;
    }
  }
  const int W = static_cast<int>(w), H = static_cast<int>(h);
  const int bar = H / 22;
  fill(f, 0, H - bar, W, H, 32, 32, 36);
  for (int i = 0; i < 12; ++i)
    fill(f, 8 + i * bar * 3 / 2, H - bar + 6, 8 + i * bar * 3 / 2 + bar - 12, H - 6, 90 + i * 10,
         140, 200 - i * 8);
  std::mt19937 random(42);
  auto text_panel = [&](int x0, int y0, int x1, int y1) {
    fill(f, x0, y0, x1, y1, 250, 250, 250);
    fill(f, x0, y0, x1, y0 + bar, 225, 228, 235);
    const int line = std::max(12, H / 60);
    const int glyph = line * 6 / 10;
    for (int y = y0 + bar + line; y + line < y1; y += line * 3 / 2) {
      int x = x0 + 16;
      const int end =
          x1 - 16 - static_cast<int>(random() % static_cast<unsigned>((x1 - x0) / 3 + 1));
      while (x + glyph < end) {
        if (random() % 7 == 0) {
          x += glyph;  // a space
          continue;
        }
        const int gw =
            glyph / 2 + static_cast<int>(random() % static_cast<unsigned>(glyph / 2 + 1));
        // A glyph: a few strokes of anti-aliased dark grey.
        for (int s = 0; s < 3; ++s) {
          const int sx = x + static_cast<int>(random() % static_cast<unsigned>(gw));
          const int sy = y + static_cast<int>(random() % static_cast<unsigned>(glyph));
          const std::uint8_t ink = static_cast<std::uint8_t>(30 + random() % 120);
          if (s == 0)
            fill(f, sx, y, sx + 2, y + glyph, ink, ink, ink + 10);
          else
            fill(f, x, sy, x + gw, sy + 2, ink, ink, ink + 10);
        }
        x += gw + 2;
      }
    }
  };
  text_panel(W / 20, H / 12, W * 11 / 20, H * 10 / 12);
  text_panel(W * 12 / 20, H / 2, W * 19 / 20, H * 9 / 10);
  // The photo.
  const int px0 = W * 12 / 20, py0 = H / 10, px1 = W * 19 / 20, py1 = H * 45 / 100;
  for (int y = py0; y < py1; ++y) {
    for (int x = px0; x < px1; ++x) {
      const float u = static_cast<float>(x - px0) / static_cast<float>(px1 - px0);
      const float v = static_cast<float>(y - py0) / static_cast<float>(py1 - py0);
      const float sky = v < 0.55f ? 1.0f : 0.0f;
      const float hill = 0.5f + 0.5f * std::sin(u * 9.0f + std::cos(v * 7.0f) * 2.0f);
      const int grain = static_cast<int>(random() % 17) - 8;
      std::uint8_t* p = &f.pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      p[0] = static_cast<std::uint8_t>(
          std::clamp(sky * (120 + 100 * v) + (1 - sky) * (60 + 90 * hill) + grain, 0.0f, 255.0f));
      p[1] = static_cast<std::uint8_t>(
          std::clamp(sky * (160 + 70 * v) + (1 - sky) * (110 + 100 * hill) + grain, 0.0f, 255.0f));
      p[2] = static_cast<std::uint8_t>(
          std::clamp(sky * 235 + (1 - sky) * (40 + 50 * hill) + grain, 0.0f, 255.0f));
      p[3] = 255;
    }
  }
  return f;
}

const RgbaFrame& frame_of(std::uint32_t w, std::uint32_t h) {
  static std::map<std::pair<std::uint32_t, std::uint32_t>, RgbaFrame> frames;
  auto found = frames.find({w, h});
  if (found == frames.end()) found = frames.emplace(std::pair{w, h}, screen_content(w, h)).first;
  return found->second;
}

void label(benchmark::State& state) {
  state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
}

// The whole pc_screenshot body on a fake screen: the frame copy a real
// capture hands over, Lanczos to the preview, RGB, signature, JPEG, Base64.
void BM_Preview(benchmark::State& state) {
  kavren::fake::FakeScreen screen;
  screen.frames[1] = frame_of(static_cast<std::uint32_t>(state.range(0)),
                              static_cast<std::uint32_t>(state.range(1)));
  kavren::CodecImageEncoder encoder;
  for (auto _ : state) {
    auto shot = kavren::capture_preview(screen, encoder);
    benchmark::DoNotOptimize(shot);
  }
  label(state);
}

// The answer's text for the page: the envelope around the preview's object.
void BM_PreviewReply(benchmark::State& state) {
  kavren::fake::FakeScreen screen;
  screen.frames[1] = frame_of(static_cast<std::uint32_t>(state.range(0)),
                              static_cast<std::uint32_t>(state.range(1)));
  kavren::CodecImageEncoder encoder;
  const auto shot = kavren::capture_preview(screen, encoder);
  std::size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto outcome = shot;
    state.ResumeTiming();
    const std::string text = kavren::bridge_reply(std::move(outcome));
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  label(state);
}

void BM_PreviewResample(benchmark::State& state) {
  const RgbaFrame& frame = frame_of(static_cast<std::uint32_t>(state.range(0)),
                                    static_cast<std::uint32_t>(state.range(1)));
  const kavren::PreviewSize size = kavren::fit_preview(frame.width, frame.height, true);
  for (auto _ : state) {
    auto preview = kavren::resample_channels(frame.view(), size.width, size.height,
                                             kavren::ResampleFilter::lanczos3, 3);
    benchmark::DoNotOptimize(preview);
  }
  label(state);
}

using JpegWriter = kavren::Result<std::vector<std::uint8_t>> (*)(kavren::ImageView, int);

void preview_jpeg(benchmark::State& state, JpegWriter write) {
  const RgbaFrame& frame = frame_of(static_cast<std::uint32_t>(state.range(0)),
                                    static_cast<std::uint32_t>(state.range(1)));
  const kavren::PreviewSize size = kavren::fit_preview(frame.width, frame.height, true);
  const kavren::Image preview = kavren::resample_channels(frame.view(), size.width, size.height,
                                                          kavren::ResampleFilter::lanczos3, 3);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto jpeg = write(preview.view(), kavren::JPEG_QUALITY);
    bytes = jpeg->size();
    benchmark::DoNotOptimize(jpeg);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  label(state);
}

// libjpeg-turbo, the Linux build's writer.
void BM_PreviewJpeg(benchmark::State& state) {
  preview_jpeg(
      state, [](kavren::ImageView rgb, int quality) { return kavren::encode_jpeg(rgb, quality); });
}

// The program's own baseline writer, the Windows build's.
void BM_PreviewBaselineJpeg(benchmark::State& state) {
  preview_jpeg(state, [](kavren::ImageView rgb, int quality) {
    return kavren::encode_baseline_jpeg(rgb, quality);
  });
}

void BM_FullPng(benchmark::State& state) {
  const RgbaFrame& frame = frame_of(static_cast<std::uint32_t>(state.range(0)),
                                    static_cast<std::uint32_t>(state.range(1)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto png = kavren::encode_png(frame.view());
    bytes = png->size();
    benchmark::DoNotOptimize(png);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  label(state);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Args({1920, 1080})->Args({2560, 1440})->Args({3840, 2160})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Preview)->Apply(sizes);
BENCHMARK(BM_PreviewReply)->Apply(sizes);
BENCHMARK(BM_PreviewResample)->Apply(sizes);
BENCHMARK(BM_PreviewJpeg)->Apply(sizes);
BENCHMARK(BM_PreviewBaselineJpeg)->Apply(sizes);
BENCHMARK(BM_FullPng)->Apply(sizes);

// Writes the benchmark frames as raw RGBA files named WxH.rgba.
int write_frames(const std::string& dir) {
  for (auto [w, h] : {std::pair{1920u, 1080u}, std::pair{2560u, 1440u}, std::pair{3840u, 2160u}}) {
    const RgbaFrame& frame = frame_of(w, h);
    std::ofstream out(dir + "/" + std::to_string(w) + "x" + std::to_string(h) + ".rgba",
                      std::ios::binary);
    out.write(reinterpret_cast<const char*>(frame.pixels.data()),
              static_cast<std::streamsize>(frame.pixels.size()));
    if (!out) return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--write-frames=", 15) == 0) return write_frames(argv[i] + 15);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
