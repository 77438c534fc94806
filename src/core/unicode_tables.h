// Unicode property and case tables, generated into unicode_tables.cpp by
// scripts/gen-unicode-tables. Each table is sorted by code point.
#pragma once

#include <cstdint>
#include <span>

namespace kavren::unicode {

// Code points first..last, both included.
struct CodeRange {
  char32_t first;
  char32_t last;
};

// Code points first, first + step, ... up to last lower-case to themselves
// plus delta.
struct LowerRun {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  std::uint32_t step;
};

// A code point whose lower case is several code points (U+0130).
struct LowerExpansion {
  char32_t code;
  std::uint32_t size;
  char32_t lower[3];
};

extern const std::span<const CodeRange> WHITE_SPACE;
extern const std::span<const CodeRange> CASED;
extern const std::span<const CodeRange> CASE_IGNORABLE;
extern const std::span<const LowerRun> LOWER_RUNS;
extern const std::span<const LowerExpansion> LOWER_EXPANSIONS;

}  // namespace kavren::unicode
