// Canonical decomposition (the D form of Unicode normalisation) for the
// linguistic comparisons: two texts that are canonically equivalent, such as
// U+00E9 and 'e' followed by U+0301, decompose to the same code points. The
// tables are generated (scripts/unicode-tables).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vcl::detail {

// A code point and the one or two it decomposes to (Second is 0 for one).
struct CanonicalPair {
  char32_t Cp, First, Second;
};
// Code points First..Last share the canonical combining class Class.
struct CombiningRange {
  char32_t First, Last;
  uint8_t Class;
};
extern const CanonicalPair kCanonicalPairs[];
extern const size_t kCanonicalPairCount;
extern const CombiningRange kCombiningRanges[];
extern const size_t kCombiningRangeCount;

uint8_t CombiningClass(char32_t c);
// Out gets the canonical decomposition of the UTF-16 text s, marks in
// canonical order; a lone surrogate stays one code point of its own.
void CanonicalDecompose(std::u16string_view s, std::vector<char32_t>& Out);

}  // namespace vcl::detail
