/*
 * Classifies and case-maps single UTF-16 code units and builds canonical decompositions for the
 * linguistic comparisons. LowerOf and UpperOf are hand-written mirror tables covering block by
 * block, and every case query, including IsLetter, is answered through them. Range tables give the
 * letters that have no case and the decimal digits. In detail, BaseLetter strips accents through
 * two index tables. CanonicalDecompose joins surrogate pairs, expands each code point recursively
 * through the generated pair table (Hangul by arithmetic), and keeps the marks in canonical order
 * using CombiningClass.
 */
#include "platform/rtl/Character.h"
#include "platform/rtl/Character_Canonical.h"

#include <algorithm>

namespace vcl {

namespace {

// Upper -> lower for one code unit; returns c when it has no lower case.
Char LowerOf(Char c) {
  // In ASCII only 'A'..'Z' change, by +32, so 'A' (0x41) becomes 'a' (0x61).
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? c + 32 : c;
  // Latin-1 upper forms sit 32 below their lower forms; 0xD7 lies inside the range but is not a
  // letter, so it is skipped.
  if (c < 0x100) return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 32 : c;
  // In Latin Extended-A each pair sits in adjacent code units. In some ranges the upper form is
  // even and lowers by +1 (0x100 -> 0x101). In others it is odd (0x139 -> 0x13A).
  if (c < 0x180) {
    if (c == 0x130) return u'i';
    if (c == 0x178) return 0xFF;
    // Pairs whose upper form is even: an odd code unit is already lower and is returned as it is.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
      return (c & 1) ? c : c + 1;
    // Pairs whose upper form is odd: an even code unit is already lower.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    return c;
  }
  // Latin Extended-B; anything here that is not listed maps to itself.
  if (c < 0x250) {
    // Latin Extended-B: the regular pairs only.
    if ((c >= 0x1CD && c <= 0x1DC)) return (c & 1) ? c + 1 : c;
    if ((c >= 0x1DE && c <= 0x1EF) || (c >= 0x1F8 && c <= 0x21F) || (c >= 0x222 && c <= 0x233) ||
        (c >= 0x246 && c <= 0x24F))
      return (c & 1) ? c : c + 1;
    // Letters with three forms: the first form lowers by +2 and the middle form by +1, so 0x1C4
    // and 0x1C5 both give 0x1C6.
    if (c == 0x1C4 || c == 0x1C7 || c == 0x1CA || c == 0x1F1) return c + 2;
    if (c == 0x1C5 || c == 0x1C8 || c == 0x1CB || c == 0x1F2) return c + 1;
    return c;
  }
  // Greek capitals lower by +32 (0x391 -> 0x3B1). 0x3A2 has no character to map, so it is skipped.
  // The accented capitals use the fixed offsets below.
  if (c >= 0x370 && c < 0x400) {
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x3D8 && c <= 0x3EF) return (c & 1) ? c : c + 1;
    return c;
  }
  if (c >= 0x400 && c < 0x530) {
    // Cyrillic: 0x400..0x40F lower by +80 (to 0x450..0x45F) and 0x410..0x42F by +32; the later
    // blocks are even/odd pairs.
    if (c <= 0x40F) return c + 80;
    if (c <= 0x42F) return c + 32;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
      return (c & 1) ? c : c + 1;
    if (c == 0x4C0) return 0x4CF;
    if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) ? c + 1 : c;
    return c;
  }
  // Armenian capitals sit 48 below their lower forms.
  if (c >= 0x531 && c <= 0x556) return c + 48;
  // The Latin extended-additional block is all even-upper pairs, except 0x1E96..0x1E9F, which are
  // left alone.
  if (c >= 0x1E00 && c <= 0x1EFF) {
    if (c >= 0x1E96 && c <= 0x1E9F) return c;
    return (c & 1) ? c : c + 1;
  }
  // Full-width Latin capitals lower by +32.
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
  return c;
}

// Lower -> upper; returns c when it has no upper case.
Char UpperOf(Char c) {
  // Mirrors LowerOf step for step. Some mappings go only one way: UpperOf(0x131) is 'I' but
  // LowerOf('I') is 'i', so lowering an uppered code unit need not give it back.
  if (c < 0x80) return c >= u'a' && c <= u'z' ? c - 32 : c;
  if (c < 0x100) {
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    // 0xFF is the one Latin-1 lower form whose upper form lies outside Latin-1, at 0x178.
    if (c == 0xFF) return 0x178;
    return c;
  }
  if (c < 0x180) {
    if (c == 0x131) return u'I';
    if (c == 0x17F) return u'S';
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
      return (c & 1) ? c - 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
    return c;
  }
  if (c < 0x250) {
    if ((c >= 0x1CD && c <= 0x1DC)) return (c & 1) ? c : c - 1;
    if ((c >= 0x1DE && c <= 0x1EF) || (c >= 0x1F8 && c <= 0x21F) || (c >= 0x222 && c <= 0x233) ||
        (c >= 0x246 && c <= 0x24F))
      return (c & 1) ? c - 1 : c;
    // The third form of a three-form letter uppers by -2 and the middle form by -1, so both give
    // the first form.
    if (c == 0x1C6 || c == 0x1C9 || c == 0x1CC || c == 0x1F3) return c - 2;
    if (c == 0x1C5 || c == 0x1C8 || c == 0x1CB || c == 0x1F2) return c - 1;
    return c;
  }
  if (c >= 0x370 && c < 0x400) {
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if (c >= 0x3B1 && c <= 0x3CB) return c - 32;
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return c - 37;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 63;
    if (c >= 0x3D8 && c <= 0x3EF) return (c & 1) ? c - 1 : c;
    return c;
  }
  if (c >= 0x400 && c < 0x530) {
    // Cyrillic lower forms: 0x430..0x44F upper by -32 and 0x450..0x45F by -80.
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
      return (c & 1) ? c - 1 : c;
    if (c == 0x4CF) return 0x4C0;
    if (c >= 0x4C1 && c <= 0x4CE) return (c & 1) ? c : c - 1;
    return c;
  }
  if (c >= 0x561 && c <= 0x586) return c - 48;
  if (c >= 0x1E00 && c <= 0x1EFF) {
    if (c >= 0x1E96 && c <= 0x1E9F) return c;
    return (c & 1) ? c - 1 : c;
  }
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 32;
  return c;
}

// An inclusive range of code units.
struct TRange {
  Char from, to;
};

// A linear scan, so a table need not be sorted; kUncasedLetters is not.
bool InRanges(Char c, const TRange* r, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (c >= r[i].from && c <= r[i].to) return true;
  return false;
}

// Letters without case (or whose case the tables leave alone).
constexpr TRange kUncasedLetters[] = {
    {0xAA, 0xAA},     {0xBA, 0xBA},     {0xDF, 0xDF},     {0x138, 0x138},   {0x149, 0x149},
    {0x180, 0x24F},   {0x250, 0x2AF},   {0x2B0, 0x2C1},   {0x5D0, 0x5EA},   {0x5F0, 0x5F2},
    {0x620, 0x64A},   {0x671, 0x6D3},   {0x904, 0x939},   {0xE01, 0xE30},   {0x10A0, 0x10FF},
    {0x1100, 0x11FF}, {0x3041, 0x3096}, {0x30A1, 0x30FA}, {0x3105, 0x312F}, {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFF66, 0xFF9D}, {0x3B0, 0x3B0},
    {0x390, 0x390},   {0x3D0, 0x3D7},   {0x587, 0x587},   {0x1E96, 0x1E9F}, {0x3F0, 0x3FF}};

constexpr TRange kDigits[] = {{u'0', u'9'},     {0x660, 0x669},   {0x6F0, 0x6F9},
                              {0x966, 0x96F},   {0xE50, 0xE59},   {0xFF10, 0xFF19}};

}  // namespace

Char ToUpper(Char c) { return UpperOf(c); }
Char ToLower(Char c) { return LowerOf(c); }
// A code unit counts as upper when lowering changes it.
bool IsUpper(Char c) { return LowerOf(c) != c || c == 0x130; }
// 0xDF has no single-unit upper form in UpperOf, so it is named here to count as lower.
bool IsLower(Char c) { return UpperOf(c) != c || c == 0xDF; }

bool IsLetter(Char c) {
  // OR-ing 32 folds 'A'..'Z' onto 'a'..'z'; no other ASCII code lands in that range.
  if (c < 0x80) return (c | 32) >= u'a' && (c | 32) <= u'z';
  // Anything with a case mapping either way is a letter; only uncased letters need the range
  // table.
  if (LowerOf(c) != c || UpperOf(c) != c) return true;
  return InRanges(c, kUncasedLetters, std::size(kUncasedLetters));
}

bool IsDigit(Char c) {
  if (c < 0x80) return c >= u'0' && c <= u'9';
  return InRanges(c, kDigits, std::size(kDigits));
}

// The digits plus six Latin-1 code points listed here.
bool IsNumber(Char c) { return IsDigit(c) || c == 0xB2 || c == 0xB3 || c == 0xB9 || (c >= 0xBC && c <= 0xBE); }
bool IsLetterOrDigit(Char c) { return IsLetter(c) || IsDigit(c); }

bool IsWhiteSpace(Char c) {
  return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool IsControl(Char c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool IsPunctuation(Char c) {
  // ASCII '!'..'/' except '$' and '+', plus the listed symbols; '<', '=', '>', '^', '`', '|' and
  // '~' are excluded.
  if (c < 0x80)
    return (c >= u'!' && c <= u'/' && c != u'$' && c != u'+') || c == u':' || c == u';' || c == u'?' ||
           c == u'@' || c == u'[' || c == u'\\' || c == u']' || c == u'_' || c == u'{' || c == u'}';
  return c == 0xA1 || c == 0xA7 || c == 0xAB || c == 0xB6 || c == 0xB7 || c == 0xBB || c == 0xBF ||
         (c >= 0x2010 && c <= 0x2027) || (c >= 0x2030 && c <= 0x205E) || (c >= 0x3001 && c <= 0x3003) ||
         (c >= 0x3008 && c <= 0x3011);
}

namespace detail {

Char BaseLetter(Char c) {
  // Latin-1 letters by their base; the multiplication sign, division sign,
  // sharp s, eth and thorn stay themselves.
  static constexpr char kLatin1[] =
      "AAAAAAACEEEEIIII" "DNOOOOO*OUUUUY**"
      "aaaaaaaceeeeiiii" "dnooooo*ouuuuy*y";
  // The table is indexed by c - 0xC0, and '*' entries keep c. The five code units tested next keep
  // themselves whatever their table entry holds.
  if (c >= 0xC0 && c <= 0xFF) {
    char b = kLatin1[c - 0xC0];
    if (c == 0xD0 || c == 0xF0 || c == 0xDE || c == 0xFE || c == 0xDF) return c;
    return b == '*' ? c : static_cast<Char>(b);
  }
  // Latin Extended-A, in pairs of (upper, lower) from U+0100.
  static constexpr char kExtA[] =
      "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg" "GgGgHhHhIiIiIiIi" "Ii**JjKk*LlLlLlL"
      "lLlNnNnNn***OoOo" "Oo**RrRrRrSsSsSs" "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZz*";
  // The table is indexed by c - 0x100 over 128 entries, and '*' keeps c.
  if (c >= 0x100 && c <= 0x17F) {
    char b = kExtA[c - 0x100];
    return b == '*' ? c : static_cast<Char>(b);
  }
  return c;
}

namespace {
void AppendDecomposed(char32_t c, std::vector<char32_t>& Out) {
  // Hangul syllables decompose by arithmetic into their two or three jamo.
  constexpr char32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
  // There are 21 vowels and 28 trailing forms (one of them 'none'), so 588 syllables share each
  // leading jamo. For example, 0xAC01 gives s = 1, which yields 0x1100, 0x1161 and a trailing
  // 0x11A8. 0xAC00 has s % 28 == 0, so it gets no trailing jamo.
  constexpr char32_t kVCount = 21, kTCount = 28, kSCount = 11172;
  if (c >= kSBase && c < kSBase + kSCount) {
    char32_t s = c - kSBase;
    Out.push_back(kLBase + s / (kVCount * kTCount));
    Out.push_back(kVBase + s % (kVCount * kTCount) / kTCount);
    if (s % kTCount) Out.push_back(kTBase + s % kTCount);
    return;
  }
  const CanonicalPair* end = kCanonicalPairs + kCanonicalPairCount;
  // Binary search, so kCanonicalPairs must be sorted by Cp.
  const CanonicalPair* p =
      std::lower_bound(kCanonicalPairs, end, c, [](const CanonicalPair& e, char32_t v) { return e.Cp < v; });
  // A code point without an entry is its own decomposition.
  if (p == end || p->Cp != c) {
    Out.push_back(c);
    return;
  }
  // One level per entry; the first part may decompose again (U+1E69 is
  // U+1E63 and a dot above, U+1E63 is 's' and a dot below).
  AppendDecomposed(p->First, Out);
  // Second is 0 for a one-part decomposition.
  if (p->Second) AppendDecomposed(p->Second, Out);
}
}  // namespace

// Returns 0 (a starter) for anything outside the ranges; everything below 0x300 is answered
// without a search.
uint8_t CombiningClass(char32_t c) {
  if (c < 0x300) return 0;
  const CombiningRange* end = kCombiningRanges + kCombiningRangeCount;
  // Finds the first range that starts after c. The one before it is the only range that can hold
  // c, so the ranges must be sorted by First and must not overlap.
  const CombiningRange* r =
      std::upper_bound(kCombiningRanges, end, c, [](char32_t v, const CombiningRange& e) { return v < e.First; });
  if (r == kCombiningRanges) return 0;
  --r;
  return c <= r->Last ? r->Class : 0;
}

void CanonicalDecompose(std::u16string_view s, std::vector<char32_t>& Out) {
  Out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (IsHighSurrogate(s[i]) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
      // For example, 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    }
    size_t from = Out.size();
    // Code points below 0xC0 have no decomposition, so the table search is skipped for them.
    if (c < 0xC0)
      Out.push_back(c);
    else
      AppendDecomposed(c, Out);
    // Canonical order: a run of marks sorted by combining class, stably; a
    // mark of class 0 (a starter) ends the run.
    for (size_t k = from; k < Out.size(); ++k) {
      uint8_t cc = CombiningClass(Out[k]);
      if (!cc) continue;
      // Each new mark bubbles back past marks of higher class. The walk is not limited to this
      // character's output, so marks from earlier input join the same run. It stops at an equal or
      // lower class (a starter's 0 always stops it), which keeps equal classes in input order.
      for (size_t j = k; j > 0; --j) {
        uint8_t prev = CombiningClass(Out[j - 1]);
        if (prev <= cc) break;
        std::swap(Out[j - 1], Out[j]);
      }
    }
  }
}

}  // namespace detail

}  // namespace vcl
