// The two screenshot bodies behind pc_screenshot and pc_shot_full. Each
// returns one JSON object (keys in ascending byte order) or an error text.
// Blocking-pool thread; nothing is kept between calls.
#pragma once

#include <nlohmann/json.hpp>

#include "core/result.h"
#include "pc/clock.h"
#include "pc/environment.h"
#include "pc/files.h"
#include "pc/image_encoder.h"
#include "pc/screen.h"

namespace kavren {

inline constexpr std::uint32_t SIGNATURE_WIDTH = 32;
inline constexpr std::uint32_t SIGNATURE_HEIGHT = 18;

// {"h", "ih", "image", "iw", "scale", "sig", "w"}: a preview that fits
// 1600 x 1000 as base64 JPEG, a 32 x 18 grey signature, the sizes and the
// primary monitor's scale factor (null when not finite).
Result<nlohmann::json> capture_preview(const Screen& screen, const ImageEncoder& encoder);

// {"h", "image", "saved", "w"}: saves the full capture as PNG under
// pictures/Screenshots ("saved" is "" on any failure of that) and returns a
// preview at most 1600 wide as base64 JPEG.
Result<nlohmann::json> capture_full(const Screen& screen, const ImageEncoder& encoder,
                                    const Environment& env, const Files& files, const Clock& clock);

}  // namespace kavren
