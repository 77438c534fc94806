// The filters the resampler knows, apart from the resampler itself, so that
// its passes and its front need not include each other.
#pragma once

namespace kavren {

enum class ResampleFilter { lanczos3, triangle };

}  // namespace kavren
