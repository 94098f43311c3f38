/*
 * Tests the string routines with 1-based indexes, Unicode case mapping and linguistic comparison,
 * number and boolean conversion, character classes, path helpers that accept both separators, and
 * file system wrappers that include Windows-style calls reporting through GetLastError. Randomized
 * tests compare Copy, Delete and Pos with std::u16string, and the linguistic comparisons with a
 * model of letters that have several canonically equivalent spellings. The file tests run twice,
 * in a temporary folder and in one whose name is not valid UTF-8, converting names through
 * FromSystemName and ToSystemName. Process-wide state (the temp path override, the current folder,
 * TMPDIR and the module name override) is changed and then set back, and the last test runs the
 * test program again from a Latin-1 folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/Character.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Kernel.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/SystemNames.h"
#include "tests/common/TestSupport.h"
#include "tests/common/RunCommand.h"

namespace t_sys_utils_test {

using namespace vcl;

namespace {
std::string U8(const String& s) { return ToUtf8(s); }
#define EXPECT_USTR(a, b) EXPECT_EQ(U8(a), U8(b))
}  // namespace

TEST(Platform_SysUtils, OneBasedRoutinesAtTheirEdges) {
  const String s = u"abcdef";
  // Copy treats an index below 1 as 1, returns whatever exists when the count runs past the end,
  // and returns empty for a count of zero or less.
  EXPECT_USTR(Copy(s, 2, 3), u"bcd");
  EXPECT_USTR(Copy(s, 5, 100), u"ef");   // past the end: what is there
  EXPECT_USTR(Copy(s, 7, 1), u"");
  EXPECT_USTR(Copy(s, 0, 2), u"ab");     // index 0 counts from 1
  EXPECT_USTR(Copy(s, -5, 2), u"ab");
  EXPECT_USTR(Copy(s, 2, -1), u"");
  EXPECT_USTR(Copy(s, 3), u"cdef");
  EXPECT_USTR(Copy(s, 1, MaxInt), s);
  EXPECT_EQ(Pos(u"cd", s), 3);
  // An empty substring is never found, so Pos returns 0 rather than 1.
  EXPECT_EQ(Pos(u"", s), 0);
  EXPECT_EQ(Pos(u"x", s), 0);
  EXPECT_EQ(Pos(u"a", u""), 0);
  // PosEx starts at the 1-based offset, so from 3 in banana it finds the a at 4; an offset of 0 or
  // past the end gives 0.
  EXPECT_EQ(PosEx(u"a", u"banana", 3), 4);
  EXPECT_EQ(PosEx(u"a", u"banana", 7), 0);
  EXPECT_EQ(PosEx(u"a", u"banana", 0), 0);
  String d = s;
  Delete(d, 2, 2);
  EXPECT_USTR(d, u"adef");
  d = s;
  Delete(d, 5, 100);
  EXPECT_USTR(d, u"abcd");
  d = s;
  // Unlike Copy, Delete does nothing when the index is outside 1 to Length or the count is 0, so
  // these three calls leave d unchanged.
  Delete(d, 7, 1);
  Delete(d, 0, 3);
  Delete(d, 2, 0);
  EXPECT_USTR(d, s);
  String ins = u"ac";
  Insert(u"b", ins, 2);
  EXPECT_USTR(ins, u"abc");
  // Insert clamps its index: a negative one inserts at the start and one past the end appends.
  Insert(u"<", ins, -3);
  Insert(u">", ins, 99);
  EXPECT_USTR(ins, u"<abc>");
  EXPECT_USTR(StringOfChar(u'x', 3), u"xxx");
  EXPECT_USTR(StringOfChar(u'x', -1), u"");
  EXPECT_EQ(Length(s), 6);
  String sl = s;
  SetLength(sl, 2);
  EXPECT_USTR(sl, u"ab");
  // The result is the 1-based position of the last character from the set: the / at 6 in a/b.c/d.
  EXPECT_EQ(LastDelimiter(u"/.", u"a/b.c/d"), 6);
  EXPECT_EQ(LastDelimiter(u";", u"abc"), 0);
}

// Copy, Pos and Delete against std::u16string on random arguments.
TEST(Platform_SysUtils, OneBasedRoutinesMatchAReference) {
  UInt64 st = 99;
  // next(n) draws from 0 to n - 1 using the high bits of a linear congruential generator.
  auto next = [&](int n) {
    st = st * 6364136223846793005ULL + 1;
    return static_cast<int>((st >> 33) % static_cast<UInt64>(n));
  };
  for (int iter = 0; iter < 2000; ++iter) {
    String s;
    int len = next(8);
    for (int i = 0; i < len; ++i) s += static_cast<Char>(u'a' + next(3));
    // Index and count range from -3 to 8, covering negative, zero and past-the-end values.
    int index = next(12) - 3, count = next(12) - 3;
    // Reference: clip index to >= 1, then take what exists.
    String ref;
    // The reference follows Copy: it raises the index to 1, and substr cuts the count at the end.
    int from = index < 1 ? 1 : index;
    if (count > 0 && from <= len) ref = s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count));
    EXPECT_EQ(Copy(s, index, count), ref);
    String del = s, refDel = s;
    Delete(del, index, count);
    // The Delete reference erases only for an index from 1 to len, without clipping it.
    if (index >= 1 && index <= len && count > 0) refDel.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
    EXPECT_EQ(del, refDel);
    String sub = s.substr(0, static_cast<size_t>(next(3)));
    size_t f = sub.empty() ? String::npos : s.find(sub);
    EXPECT_EQ(Pos(sub, s), f == String::npos ? 0 : static_cast<Integer>(f) + 1);
  }
}

TEST(Platform_SysUtils, TrimAndCase) {
  // Trim removes the control characters (\x01) and the space, but not the no-break space.
  EXPECT_USTR(Trim(u" \t\r\nab c \x01"), u"ab c");
  EXPECT_USTR(TrimLeft(u"  a "), u"a ");
  EXPECT_USTR(TrimRight(u"  a "), u"  a");
  EXPECT_USTR(Trim(u"\u00A0a"), u"\u00A0a");  // only control characters and the space
  // UpperCase and LowerCase map only ASCII, while the Ansi forms map every script shown: sharp s
  // stays as it is, and the final sigma uppercases to capital sigma.
  EXPECT_USTR(UpperCase(u"abc\u00e9"), u"ABC\u00e9");
  EXPECT_USTR(LowerCase(u"ABC\u00c9"), u"abc\u00c9");
  EXPECT_USTR(AnsiUpperCase(u"stra\u00dfe \u00e9\u00ff \u0161 \u03b1\u03c2 \u0436\u0451 \u0563"),
              u"STRA\u00dfE \u00c9\u0178 \u0160 \u0391\u03a3 \u0416\u0401 \u0533");
  EXPECT_USTR(AnsiLowerCase(u"\u00c0\u0178\u0130\u0141\u0391\u038f\u0416\u0401\u04c1\uff21"),
              u"\u00e0\u00ffi\u0142\u03b1\u03ce\u0436\u0451\u04c2\uff41");
  // Case mapping round trips on every cased letter of the tables.
  for (Char c = 0x20; c < 0x2000; ++c) {
    Char u = ToUpper(c), l = ToLower(c);
    // The excluded characters do not map back to themselves: dotless i uppercases to I, which
    // lowercases to i, and the titlecase digraphs map to a different upper and lower form.
    if (u != c && c != 0x131 && c != 0x17F && c != 0x3C2 && c != 0x1C5 && c != 0x1C8 && c != 0x1CB && c != 0x1F2) {
      EXPECT_EQ(ToLower(u), c) << std::hex << int(c);
    }
    if (l != c && c != 0x130 && c != 0x1C5 && c != 0x1C8 && c != 0x1CB && c != 0x1F2) {
      EXPECT_EQ(ToUpper(l), c) << std::hex << int(c);
    }
  }
}

TEST(Platform_SysUtils, Comparisons) {
  EXPECT_TRUE(CompareStr(u"a", u"b") < 0);
  // The comparison is by code unit, and B (0x42) is below a (0x61).
  EXPECT_TRUE(CompareStr(u"B", u"a") < 0);  // ordinal
  EXPECT_EQ(CompareStr(u"abc", u"ab"), 1);
  EXPECT_EQ(CompareText(u"ABC", u"abc"), 0);
  EXPECT_TRUE(CompareText(u"a", u"B") < 0);
  EXPECT_TRUE(SameText(u"Hello", u"hELLO"));
  // SameText folds only ASCII, so é and É differ.
  EXPECT_FALSE(SameText(u"\u00e9", u"\u00c9"));  // ASCII only
  EXPECT_TRUE(AnsiSameText(u"\u00e9t\u00e9", u"\u00c9T\u00c9"));
  EXPECT_EQ(AnsiCompareText(u"\u00c9cole", u"\u00e9COLE"), 0);
  // Case is folded, but the accent still counts: É sorts after e.
  EXPECT_EQ(AnsiCompareText(u"\u00c9cole", u"ecole"), 1);  // accents still count
  EXPECT_EQ(AnsiCompareText(u"\u00c9cole", u"f"), -1);
  EXPECT_EQ(AnsiCompareText(u"abc", u"ABD"), -1);
  // Linguistic order: accents sort with their letter, case breaks ties lower first.
  EXPECT_EQ(AnsiCompareStr(u"\u00e9", u"f"), -1);
  // An accented letter sorts after its plain letter but before the next letter, and lower case
  // comes before upper.
  EXPECT_EQ(AnsiCompareStr(u"e", u"\u00e9"), -1);
  EXPECT_EQ(AnsiCompareStr(u"a", u"A"), -1);
  EXPECT_EQ(AnsiCompareStr(u"A", u"b"), -1);
  EXPECT_EQ(AnsiCompareStr(u"x", u"x"), 0);
  // Decomposed, precomposed and sharp s: a mark weighs nothing at the first
  // level, canonically equivalent texts are equal, and sharp s weighs as ss.
  struct Row {
    const char16_t *A, *B;
    int Text, Str;
  };
  const Row rows[] = {
      {u"e\u0301clair", u"ezra", -1, -1},                // decomposed: with its letter, not after z
      {u"e\u0301clair", u"\u00e9clair", 0, 0},          // decomposed = precomposed
      {u"E\u0301CLAIR", u"\u00e9clair", 0, 1},          // and case still breaks the tie
      {u"e\u0301clair", u"eclair", 1, 1},                // the accent still counts after the letters
      {u"e\u0301a", u"ea\u0301", 1, 1},                 // ... from the first accented letter on
      {u"\u1ec7", u"e\u0302\u0323", 0, 0},             // marks in either order: one canonical order
      {u"\u00c5ngstr\u00f6m", u"\u212bngstro\u0308m", 0, 0},  // a singleton decomposition
      {u"\ud55c", u"\u1112\u1161\u11ab", 0, 0},         // a Hangul syllable and its jamo
      {u"stra\u00dfe", u"strasse", 1, 1},               // sharp s next to ss ...
      {u"stra\u00dfe", u"strast", -1, -1},              // ... and before st, not after z
      {u"\u00df", u"sr", 1, 1},
      {u"\u00df", u"sz", -1, -1},
      {u"\u00f8", u"p", -1, -1},                         // a letter with a stroke sorts with its letter
  };
  // Each row is checked in both directions, which also tests that the results are antisymmetric.
  for (const Row& r : rows) {
    EXPECT_EQ(AnsiCompareText(r.A, r.B), r.Text) << U8(r.A) << " / " << U8(r.B);
    EXPECT_EQ(AnsiCompareText(r.B, r.A), -r.Text) << U8(r.A) << " / " << U8(r.B);
    EXPECT_EQ(AnsiCompareStr(r.A, r.B), r.Str) << U8(r.A) << " / " << U8(r.B);
    EXPECT_EQ(AnsiCompareStr(r.B, r.A), -r.Str) << U8(r.A) << " / " << U8(r.B);
  }
}

// Texts made of letters that each have several canonically equivalent
// spellings: the comparisons against what the letters are (their base
// letters, their case-folded identity), and as orders for sorting.
TEST(Platform_SysUtils, LinguisticComparisonsMatchAReference) {
  // Spellings are canonically equivalent ways to write one letter, Base is its first-level weight,
  // and Folded is equal only for a letter and its case partner, so accents stay distinct.
  struct Letter {
    std::vector<String> Spellings;
    std::u32string Base;  // first-level weight: base letters, folded
    int Folded;           // the same for the upper and lower case letter
  };
  // The spellings include the Angstrom sign for Å, a Hangul syllable and its jamo, a character
  // that needs a surrogate pair, and sharp s weighing as ss.
  const std::vector<Letter> letters = {
      {{u"a"}, U"a", 0}, {{u"A"}, U"a", 0}, {{u"e"}, U"e", 1}, {{u"E"}, U"e", 1},
      {{u"\u00e9", u"e\u0301"}, U"e", 2}, {{u"\u00c9", u"E\u0301"}, U"e", 2},
      {{u"\u1ec7", u"e\u0323\u0302", u"e\u0302\u0323", u"\u1eb9\u0302", u"\u00ea\u0323"}, U"e", 3},
      {{u"\u00c5", u"A\u030a", u"\u212b"}, U"a", 4}, {{u"\u00e5", u"a\u030a"}, U"a", 4},
      {{u"\u00df"}, U"ss", 5}, {{u"s"}, U"s", 6}, {{u"S"}, U"s", 6}, {{u"z"}, U"z", 7},
      {{u"\u00f1", u"n\u0303"}, U"n", 8}, {{u"\u00f8"}, U"o", 9}, {{u"o"}, U"o", 10},
      {{u"\ud55c", u"\u1112\u1161\u11ab"}, U"\u1112\u1161\u11ab", 11},
      {{u"\U0001D11E"}, U"\U0001D11E", 12}, {{u"-"}, U"-", 13},
  };
  UInt64 st = 7;
  auto next = [&](size_t n) {
    st = st * 6364136223846793005ULL + 1;
    return static_cast<size_t>((st >> 33) % n);
  };
  // sign reduces a compare result to -1, 0 or 1.
  auto sign = [](auto v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  struct Text {
    std::vector<size_t> Letters;
    std::u32string Base;
    std::vector<int> Folded;
  };
  // make draws from 0 to 5 letters and records their indexes, their Base concatenated and their
  // Folded ids.
  auto make = [&] {
    Text t;
    for (size_t n = next(6); n > 0; --n) {
      t.Letters.push_back(next(letters.size()));
      t.Base += letters[t.Letters.back()].Base;
      t.Folded.push_back(letters[t.Letters.back()].Folded);
    }
    return t;
  };
  // spell picks a random spelling for each letter, so one text yields different code units from
  // call to call.
  auto spell = [&](const Text& t) {
    String s;
    for (size_t l : t.Letters) s += letters[l].Spellings[next(letters[l].Spellings.size())];
    return s;
  };
  for (int iter = 0; iter < 3000; ++iter) {
    // When iter is a multiple of 3, y is x, so equal texts come up often.
    Text x = make(), y = iter % 3 ? make() : x;
    String x1 = spell(x), x2 = spell(x), y1 = spell(y);
    EXPECT_EQ(AnsiCompareStr(x1, x2), 0) << U8(x1) << " / " << U8(x2);
    // Text comparison is equal exactly when the folded ids match: case is ignored but accents are
    // not.
    EXPECT_EQ(AnsiCompareText(x1, y1) == 0, x.Folded == y.Folded) << U8(x1) << " / " << U8(y1);
    // Str comparison is equal exactly when the letters match, in whatever spelling.
    EXPECT_EQ(AnsiCompareStr(x1, y1) == 0, x.Letters == y.Letters) << U8(x1) << " / " << U8(y1);
    // When the bases differ, the first level decides both comparisons in the code point order of
    // Base.
    if (x.Base != y.Base) {
      EXPECT_EQ(AnsiCompareText(x2, y1), sign(x.Base.compare(y.Base))) << U8(x2) << " / " << U8(y1);
      EXPECT_EQ(AnsiCompareStr(x2, y1), sign(x.Base.compare(y.Base))) << U8(x2) << " / " << U8(y1);
    }
  }
  // As orders: antisymmetric and transitive, also over stray marks, lone
  // surrogates and marks with no letter before them. Sorted, every pair is
  // in order.
  const Char units[] = {u'a', u'B', u's', 0xDF, 0xE9, 0xC9, 0x301, 0x302, 0x323, 0x327, 0x5B0, 0x34F,
                        0x130, 0x131, 0xD834, 0xDD1E, 0x212B, 0xAC00, 0x1100, 0x1161, 0x11AB, u'-'};
  std::vector<String> pool;
  for (int i = 0; i < 200; ++i) {
    String s;
    if (i % 2) {
      s = spell(make());
    } else {
      // Even entries are random code units and odd entries are spelled texts.
      for (size_t n = next(6); n > 0; --n) s += units[next(std::size(units))];
    }
    pool.push_back(s);
  }
  for (auto* compare : {&AnsiCompareText, &AnsiCompareStr}) {
    std::vector<String> v = pool;
    // std::sort needs a strict weak order, which the checks below then confirm.
    std::sort(v.begin(), v.end(), [&](const String& a, const String& b) { return compare(a, b) < 0; });
    for (size_t i = 0; i < v.size(); ++i)
      for (size_t j = i; j < v.size(); ++j) {
        ASSERT_LE(compare(v[i], v[j]), 0) << U8(v[i]) << " / " << U8(v[j]);
        ASSERT_EQ(compare(v[j], v[i]), -compare(v[i], v[j])) << U8(v[i]) << " / " << U8(v[j]);
      }
  }
}

TEST(Platform_SysUtils, ReplaceAndQuote) {
  using F = TReplaceFlag;
  // Without flags only the first match is replaced, and case counts, so X is skipped.
  EXPECT_USTR(StringReplace(u"aXbxc", u"x", u"-", {}), u"aXb-c");
  EXPECT_USTR(StringReplace(u"aXbxc", u"x", u"-", {F::rfIgnoreCase}), u"a-bxc");
  EXPECT_USTR(StringReplace(u"aXbxc", u"x", u"-", {F::rfReplaceAll, F::rfIgnoreCase}), u"a-b-c");
  // Matches are replaced left to right without overlapping, so aaa gives ba.
  EXPECT_USTR(StringReplace(u"aaa", u"aa", u"b", {F::rfReplaceAll}), u"ba");
  // An empty pattern leaves the text unchanged.
  EXPECT_USTR(StringReplace(u"abc", u"", u"x", {F::rfReplaceAll}), u"abc");
  // rfIgnoreCase folds non-ASCII letters as well.
  EXPECT_USTR(StringReplace(u"\u00e9t\u00c9", u"\u00e9", u"e", {F::rfReplaceAll, F::rfIgnoreCase}), u"ete");
  EXPECT_USTR(ReplaceText(u"One one", u"ONE", u"1"), u"1 1");
  EXPECT_USTR(QuotedStr(u"it's"), u"'it''s'");
  EXPECT_USTR(AnsiQuotedStr(u"say \"hi\"", u'"'), u"\"say \"\"hi\"\"\"");
  EXPECT_USTR(AnsiDequotedStr(u"'it''s'", u'\''), u"it's");
  EXPECT_USTR(AnsiDequotedStr(u"'abc", u'\''), u"'abc");     // not closed: unchanged
  EXPECT_USTR(AnsiDequotedStr(u"abc", u'\''), u"abc");
  // Dequoting stops at the closing quote and drops what follows.
  EXPECT_USTR(AnsiDequotedStr(u"'ab'c", u'\''), u"ab");
  EXPECT_USTR(AnsiDequotedStr(u"''", u'\''), u"");
  for (const char16_t* t : {u"", u"'", u"''''", u"a'b", u"x y"})
    EXPECT_USTR(AnsiDequotedStr(QuotedStr(t), u'\''), t);
  // AnsiExtractQuotedStr moves p past the closing quote.
  const Char* p = u"'a''b' rest";
  EXPECT_USTR(AnsiExtractQuotedStr(p, u'\''), u"a'b");
  EXPECT_USTR(String(p), u" rest");
  // CR, LF and CRLF each become CRLF.
  EXPECT_USTR(AdjustLineBreaks(u"a\rb\nc\r\nd"), u"a\r\nb\r\nc\r\nd");
}

TEST(Platform_SysUtils, StrUtils) {
  EXPECT_USTR(LeftStr(u"abcdef", 2), u"ab");
  EXPECT_USTR(RightStr(u"abcdef", 2), u"ef");
  EXPECT_USTR(RightStr(u"ab", 5), u"ab");
  EXPECT_USTR(MidStr(u"abcdef", 3, 2), u"cd");
  EXPECT_TRUE(StartsText(u"AB", u"abc"));
  EXPECT_FALSE(StartsStr(u"AB", u"abc"));
  EXPECT_TRUE(EndsText(u"C", u"abc"));
  EXPECT_FALSE(EndsStr(u"abcd", u"bcd"));
  EXPECT_TRUE(ContainsText(u"Hello", u"LL"));
  EXPECT_EQ(IndexText(u"b", {u"A", u"B"}), 1);
  // The index is 0-based, and IndexStr, which compares case-sensitively, returns -1 when nothing
  // matches.
  EXPECT_EQ(IndexStr(u"b", {u"A", u"B"}), -1);
  EXPECT_USTR(DupeString(u"ab", 3), u"ababab");
  // The surrogate pair keeps its order when the string is reversed.
  EXPECT_USTR(ReverseString(u"ab\U0001F600c"), u"c\U0001F600ba");
  // Each delimiter character splits, and adjacent ones leave an empty part: a, empty, b and c.
  auto parts = SplitString(u"a,,b;c", u",;");
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_USTR(parts[1], u"");
  EXPECT_USTR(parts[3], u"c");
}

TEST(Platform_SysUtils, IntegerConversions) {
  // $, 0x and 0X mark hex, and $FFFFFFFF wraps to -1 in 32 bits, while decimal 2147483648 is
  // rejected.
  EXPECT_EQ(StrToInt(u"$1F"), 31);
  EXPECT_EQ(StrToInt(u"0x1F"), 31);
  EXPECT_EQ(StrToInt(u"0X1f"), 31);
  EXPECT_EQ(StrToInt(u"-12"), -12);
  EXPECT_EQ(StrToInt(u"+7"), 7);
  EXPECT_EQ(StrToInt(u"-$10"), -16);
  EXPECT_EQ(StrToInt(u"$FFFFFFFF"), -1);
  EXPECT_EQ(StrToInt(u"2147483647"), 2147483647);
  EXPECT_EQ(StrToInt(u"-2147483648"), -2147483647 - 1);
  // Spaces, signs without digits, overflow and the fullwidth digit one are all rejected.
  for (const char16_t* bad : {u" 1", u"1 ", u"", u"--1", u"-", u"$", u"0x", u"1.0", u"2147483648", u"$100000000",
                              u"12a", u"+-1", u"\uff11"}) {
    // v is preset to 77 to show that a failed parse leaves it untouched.
    Integer v = 77;
    EXPECT_FALSE(TryStrToInt(bad, v)) << U8(bad);
    EXPECT_EQ(v, 77);
    EXPECT_EQ(StrToIntDef(bad, -9), -9);
  }
  try {
    StrToInt(u" 1");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_USTR(e.Message(), u"' 1' is not a valid integer value");
  }
  EXPECT_EQ(StrToInt64(u"-9223372036854775808"), std::numeric_limits<Int64>::min());
  EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64(u"4294967296"), 4294967296LL);
  EXPECT_THROW(StrToInt64(u"9223372036854775808"), EConvertError);
  UInt64 u;
  EXPECT_TRUE(TryStrToUInt64(u"18446744073709551615", u));
  EXPECT_EQ(u, ~UInt64(0));
  EXPECT_FALSE(TryStrToUInt64(u"18446744073709551616", u));
  EXPECT_USTR(IntToStr(-2147483647 - 1), u"-2147483648");
  EXPECT_USTR(IntToStr(std::numeric_limits<Int64>::min()), u"-9223372036854775808");
  EXPECT_USTR(IntToStr(Cardinal(4294967295u)), u"4294967295");
  // IntToHex pads to at least the given digits, writes an Integer -1 as 8 digits and a Byte with
  // only the digits it needs, and with no count pads an Integer to 8.
  EXPECT_USTR(IntToHex(-1, 4), u"FFFFFFFF");
  EXPECT_USTR(IntToHex(255, 4), u"00FF");
  EXPECT_USTR(IntToHex(Int64(-1), 1), u"FFFFFFFFFFFFFFFF");
  EXPECT_USTR(IntToHex(Byte(10), 1), u"A");
  EXPECT_USTR(IntToHex(0x1234), u"00001234");
  // Round trip through decimal and hexadecimal text.
  UInt64 st = 7;
  for (int i = 0; i < 1000; ++i) {
    st = st * 6364136223846793005ULL + 1442695040888963407ULL;
    Integer v = static_cast<Integer>(st >> 32);
    EXPECT_EQ(StrToInt(IntToStr(v)), v);
    // Negative values go out as two's-complement hex and come back through the 32-bit wrap.
    EXPECT_EQ(StrToInt(u"$" + IntToHex(v, 1)), v);
    Int64 w = static_cast<Int64>(st);
    EXPECT_EQ(StrToInt64(IntToStr(w)), w);
  }
}

TEST(Platform_SysUtils, FloatAndBoolConversions) {
  EXPECT_DOUBLE_EQ(StrToFloat(u"1.5"), 1.5);
  EXPECT_DOUBLE_EQ(StrToFloat(u" -2.5e3 "), -2500);
  EXPECT_DOUBLE_EQ(StrToFloat(u".5"), 0.5);
  EXPECT_DOUBLE_EQ(StrToFloat(u"5."), 5);
  // An underflow gives 0, but an overflow such as 1e99999 fails.
  EXPECT_DOUBLE_EQ(StrToFloat(u"1E-400"), 0);
  EXPECT_TRUE(std::isinf(StrToFloat(u"-INF")));
  EXPECT_TRUE(std::isnan(StrToFloat(u"nan")));
  for (const char16_t* bad : {u"", u"1,5", u"e5", u"1e", u"1.5x", u"--1", u"1 2", u".", u"1e99999", u"-NAN"}) {
    Extended v = 3;
    EXPECT_FALSE(TryStrToFloat(bad, v)) << U8(bad);
    EXPECT_EQ(v, 3);
  }
  Double dv;
  // The Double overload fails when the value does not fit a Double.
  EXPECT_FALSE(TryStrToFloat(u"1e400", dv));  // beyond Double
  try {
    StrToFloat(u"abc");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_USTR(e.Message(), u"'abc' is not a valid floating point value");
  }
  TFormatSettings fs;
  fs.DecimalSeparator = u',';
  EXPECT_DOUBLE_EQ(StrToFloat(u"1,25", fs), 1.25);
  // With a comma as the decimal separator, a dot is rejected.
  EXPECT_FALSE(TryStrToFloat(u"1.25", dv, fs));
  EXPECT_DOUBLE_EQ(StrToFloatDef(u"x", 4.5), 4.5);
  // FloatToStr then StrToFloat gives the value back to 15 digits.
  UInt64 st = 3;
  for (int i = 0; i < 500; ++i) {
    st = st * 6364136223846793005ULL + 1442695040888963407ULL;
    // An Int64 times a power of ten from 10^-30 to 10^9 covers a wide range of magnitudes.
    double v = static_cast<double>(static_cast<Int64>(st)) * std::pow(10.0, static_cast<int>(st % 40) - 30);
    double back = static_cast<double>(StrToFloat(FloatToStr(v)));
    // The tolerance is relative, 1e-14, matching the 15 significant digits that FloatToStr keeps.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << U8(FloatToStr(v));
  }

  // Without the second argument true writes -1; with it, the word True.
  EXPECT_USTR(BoolToStr(true), u"-1");
  EXPECT_USTR(BoolToStr(false), u"0");
  EXPECT_USTR(BoolToStr(true, true), u"True");
  EXPECT_TRUE(StrToBool(u"true"));
  EXPECT_FALSE(StrToBool(u"FALSE"));
  EXPECT_TRUE(StrToBool(u"-1"));
  // Any nonzero number reads as true.
  EXPECT_TRUE(StrToBool(u"2"));
  EXPECT_FALSE(StrToBool(u"0"));
  EXPECT_THROW(StrToBool(u"yes"), EConvertError);
  EXPECT_TRUE(StrToBoolDef(u"?", true));
}

TEST(Platform_SysUtils, Characters) {
  EXPECT_TRUE(CharInSet(u'b', {'a', 'b'}));
  // The whole code unit is compared, so U+0162 does not match b (0x62).
  EXPECT_FALSE(CharInSet(u'\u0162', {'b'}));  // 0x162 is not 'b' (0x62)
  constexpr TSysCharSet digits = TSysCharSet::Range('0', '9');
  EXPECT_TRUE(CharInSet(u'7', digits));
  EXPECT_FALSE(CharInSet(u'a', digits));
  EXPECT_TRUE(CharInSet(u'a', digits + TSysCharSet{'a'}));
  EXPECT_TRUE(IsDigit(u'5'));
  // IsDigit accepts any Unicode decimal digit, here Arabic-Indic three.
  EXPECT_TRUE(IsDigit(u'\u0663'));
  EXPECT_FALSE(IsDigit(u'a'));
  EXPECT_TRUE(IsLetter(u'\u00e9'));
  EXPECT_TRUE(IsLetter(u'\u4e2d'));
  EXPECT_TRUE(IsLetter(u'\u0416'));
  EXPECT_FALSE(IsLetter(u'1'));
  // The multiplication sign is a symbol, not a letter.
  EXPECT_FALSE(IsLetter(u'\u00d7'));
  EXPECT_TRUE(IsUpper(u'\u0416'));
  EXPECT_TRUE(IsLower(u'\u00df'));
  EXPECT_TRUE(IsWhiteSpace(u'\u3000'));
  EXPECT_TRUE(IsPunctuation(u','));
  EXPECT_USTR(WideCharToString(u"abc"), u"abc");
  EXPECT_USTR(WideCharToString(nullptr), u"");
  EXPECT_USTR(WideCharLenToString(u"abcdef", 2), u"ab");
  EXPECT_USTR(UTF8ToString(UTF8Encode(u"\u00e9\U0001F600")), u"\u00e9\U0001F600");
}

TEST(Platform_SysUtils, PathRoutinesAcceptBothSeparators) {
  // Both separators are accepted, and the result keeps the ones in the input.
  EXPECT_USTR(ExtractFilePath(u"C:\\dir\\sub\\file.txt"), u"C:\\dir\\sub\\");
  EXPECT_USTR(ExtractFilePath(u"/a/b/c.txt"), u"/a/b/");
  EXPECT_USTR(ExtractFilePath(u"a\\b/c"), u"a\\b/");
  EXPECT_USTR(ExtractFilePath(u"file"), u"");
  EXPECT_USTR(ExtractFileName(u"dir\\sub/file.tar.gz"), u"file.tar.gz");
  EXPECT_USTR(ExtractFileName(u"dir\\"), u"");
  EXPECT_USTR(ExtractFileDir(u"dir\\sub\\file"), u"dir\\sub");
  EXPECT_USTR(ExtractFileDir(u"/file"), u"/");
  EXPECT_USTR(ExtractFileDir(u"file"), u"");
  EXPECT_USTR(ExtractFileExt(u"a\\b.c\\file.tar.gz"), u".gz");
  EXPECT_USTR(ExtractFileExt(u"a.b\\file"), u"");
  // A trailing dot counts as the extension.
  EXPECT_USTR(ExtractFileExt(u"file."), u".");
  EXPECT_USTR(ChangeFileExt(u"a.b\\file", u".txt"), u"a.b\\file.txt");
  EXPECT_USTR(ChangeFileExt(u"dir/file.bmp", u".png"), u"dir/file.png");
  EXPECT_USTR(ChangeFileExt(u"file.bmp", u""), u"file");
  // A '/' is added only when neither delimiter is already there, and an empty path becomes '/'.
  EXPECT_USTR(IncludeTrailingPathDelimiter(u"a\\b"), u"a\\b/");
  EXPECT_USTR(IncludeTrailingPathDelimiter(u"a\\b\\"), u"a\\b\\");
  EXPECT_USTR(IncludeTrailingPathDelimiter(u""), u"/");
  EXPECT_USTR(ExcludeTrailingPathDelimiter(u"a\\b\\"), u"a\\b");
  // Only one trailing delimiter is removed.
  EXPECT_USTR(ExcludeTrailingPathDelimiter(u"a/b//"), u"a/b/");
  EXPECT_USTR(HostPath(u"a\\b\\c"), u"a/b/c");
  // ExpandFileName turns '\' into '/' and resolves . and ..; a .. at the root stays at '/'.
  EXPECT_USTR(ExpandFileName(u"/a/./b/../c\\d"), u"/a/c/d");
  EXPECT_USTR(ExpandFileName(u"/.."), u"/");
  EXPECT_USTR(ExpandFileName(u""), u"");
  EXPECT_TRUE(IsPathDelimiter(u"a\\b", 2));
  EXPECT_FALSE(IsPathDelimiter(u"a\\b", 4));
}

// Every file routine, in a folder named in UTF-8 and in one named in Latin-1
// (as folders from older systems and archives are): a name the system gave
// reaches its file, and a name no file can have reaches none.
TEST(Platform_SysUtils, FilesAndFolders) {
  const std::string base = qntest::MakeTempDir("sysutils");
  // The second root holds the byte 0xE9, which is not valid UTF-8 on its own.
  for (const std::string& rootBytes : {base, base + "/bad\xE9" "dir"}) {
    SCOPED_TRACE(rootBytes);
    ::mkdir(rootBytes.c_str(), 0777);
    // FromSystemName maps the raw bytes to a String, and ToSystemName maps them back below, so
    // names with such bytes still reach their files.
    const String root = FromSystemName(rootBytes);
    const String winRoot = StringReplace(root, u"/", u"\\", {TReplaceFlag::rfReplaceAll});
    EXPECT_TRUE(DirectoryExists(root));
    EXPECT_TRUE(DirectoryExists(winRoot));
    EXPECT_FALSE(FileExists(root));  // a folder is no file

    const String deep = winRoot + u"\\one\\two\\three";
    EXPECT_TRUE(ForceDirectories(deep));
    EXPECT_TRUE(DirectoryExists(root + u"/one/two/three"));
    // An existing folder counts as success, while an empty path raises.
    EXPECT_TRUE(ForceDirectories(deep + u"\\"));  // already there
    EXPECT_THROW(ForceDirectories(u""), EInOutError);

    const String file = deep + u"\\data.txt";
    EXPECT_FALSE(FileExists(file));
    EXPECT_EQ(FileSize(file), -1);
    WriteAllText(file, u"h\u00e9llo", true);
    EXPECT_TRUE(FileExists(file));
    // Six bytes of UTF-8 text (é takes two) plus three more that the true flag adds.
    EXPECT_EQ(FileSize(file), 3 + 6);
    EXPECT_USTR(ReadAllText(file), u"h\u00e9llo");
    TDateTime age;
    EXPECT_TRUE(FileAge(file, age));
    // FileAge returns the modification time, within a day of Now, and returns false for a folder.
    EXPECT_LT(std::fabs(age - Now()), 1.0);
    EXPECT_FALSE(FileAge(deep, age));

    // UTF-16 files with a byte order mark are read too.
    WriteAllBytes(file, TBytes{0xFF, 0xFE, 'h', 0, 0xE9, 0});
    EXPECT_USTR(ReadAllText(file), u"h\u00e9");
    WriteAllBytes(file, TBytes{0xFE, 0xFF, 0, 'h', 0x04, 0x16});
    EXPECT_USTR(ReadAllText(file), u"h\u0416");

    const String moved = deep + u"/moved.txt";
    EXPECT_TRUE(RenameFile(file, moved));
    EXPECT_FALSE(FileExists(file));
    WriteAllText(file, u"x");
    // RenameFile never overwrites an existing target.
    EXPECT_FALSE(RenameFile(file, moved));  // no replacing
    // Moving with replacement: only when asked, never over a folder.
    EXPECT_FALSE(MoveFileExW(file.c_str(), moved.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(MoveFileExW(file.c_str(), deep.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_TRUE(MoveFileExW(file.c_str(), moved.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_USTR(ReadAllText(moved), u"x");
    EXPECT_FALSE(MoveFileExW(file.c_str(), moved.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    WriteAllText(file, u"x");
    EXPECT_TRUE(DeleteFile(file));
    EXPECT_FALSE(DeleteFile(file));
    // DeleteFile refuses a folder and RemoveDir refuses a folder that is not empty; a trailing
    // delimiter is accepted.
    EXPECT_FALSE(DeleteFile(deep));          // folders are not files
    EXPECT_FALSE(RemoveDir(deep));           // not empty
    EXPECT_TRUE(DeleteFile(moved));
    EXPECT_TRUE(RemoveDir(deep + u"\\"));
    EXPECT_TRUE(CreateDir(deep));
    EXPECT_FALSE(CreateDir(deep));
    // Both a missing file and a folder raise EFOpenError, and writing under missing folders raises
    // EFCreateError.
    EXPECT_THROW(ReadAllText(deep + u"/missing"), EFOpenError);
    EXPECT_THROW(ReadAllText(deep), EFOpenError);
    EXPECT_THROW(WriteAllText(root + u"/no/such/dir/f", u"x"), EFCreateError);

    // The override is given with backslashes, but GetTempPath returns it with '/' and a trailing
    // delimiter; an empty string clears it.
    SetTempPathOverride(winRoot);
    EXPECT_USTR(GetTempPath(), root + u"/");
    // Each call gives a new name and leaves the file in place, with the given prefix and a .tmp
    // extension.
    const String t1 = GetTempFileName(), t2 = GetTempFileName(u"", u"abc");
    EXPECT_NE(t1, t2);
    EXPECT_TRUE(FileExists(t1));
    EXPECT_USTR(ExtractFilePath(t1), root + u"/");
    EXPECT_TRUE(StartsStr(u"abc", ExtractFileName(t2)));
    EXPECT_USTR(ExtractFileExt(t2), u".tmp");
    SetTempPathOverride(u"");
    EXPECT_NE(GetTempPath(), root + u"/");

    // The current folder is process-wide, so it is saved here and set back below.
    const String cwd = GetCurrentDir();
    EXPECT_TRUE(SetCurrentDir(winRoot));
    EXPECT_EQ(GetCurrentDir(), root);
    // Relative paths expand against the current folder.
    EXPECT_EQ(ExpandFileName(u"x\\y"), GetCurrentDir() + u"/x/y");
    WriteAllText(u"here.txt", u"x");
    EXPECT_TRUE(FileExists(GetCurrentDir() + u"/here.txt"));
    EXPECT_TRUE(SetCurrentDir(cwd));

    // The temporary folder the environment names.
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string oldTmp = tmpdir ? tmpdir : "";
    ::setenv("TMPDIR", rootBytes.c_str(), 1);
    EXPECT_EQ(GetTempPath(), root + u"/");
    const String t3 = GetTempFileName();
    if (tmpdir) ::setenv("TMPDIR", oldTmp.c_str(), 1);
    else ::unsetenv("TMPDIR");
    EXPECT_TRUE(FileExists(t3));
    std::string t3Bytes;
    ASSERT_TRUE(ToSystemName(t3, t3Bytes));
    // The bytes of t3 begin with rootBytes, including the non-UTF-8 byte, so the file is in the
    // folder the environment named.
    EXPECT_EQ(t3Bytes.substr(0, rootBytes.size() + 1), rootBytes + "/");
    EXPECT_TRUE(std::filesystem::exists(t3Bytes));

    // Half a pair is no name a file can have: nothing is made, read or found,
    // and what throws says so.
    const String half = root + u"/h\xD800lf";
    EXPECT_FALSE(ForceDirectories(half + u"/deeper"));
    EXPECT_FALSE(CreateDir(half));
    EXPECT_FALSE(MoveFileExW(t3.c_str(), half.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_FALSE(CopyFileW(t3.c_str(), half.c_str(), false));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
    try {
      WriteAllText(half, u"x");
      ADD_FAILURE() << "written";
    } catch (const EFCreateError& e) {
      EXPECT_NE(e.Message().find(SysErrorMessage(EILSEQ)), String::npos) << U8(e.Message());
    }
    EXPECT_THROW(ReadAllText(half), EFOpenError);
    size_t entries = 0;
    // Counting the subfolders of root shows that the calls with the half name created none: only
    // "one" remains.
    for (const auto& entry : std::filesystem::directory_iterator(rootBytes)) entries += entry.is_directory() ? 1 : 0;
    EXPECT_EQ(entries, 1u);  // "one" alone
  }
  std::filesystem::remove_all(base);
}

TEST(Platform_SysUtils, ModuleFileNameCanBeOverridden) {
  const String real = GetModuleFileName();
  EXPECT_TRUE(FileExists(real));
  EXPECT_USTR(ParamStr(0), real);
  EXPECT_GE(ParamCount(), 0);
  SetModuleFileNameOverride(u"C:\\apps\\demo.exe");
  // The override's backslashes come back as '/'.
  EXPECT_USTR(ParamStr(0), u"C:/apps/demo.exe");
  EXPECT_USTR(ExtractFilePath(GetModuleFileName()), u"C:/apps/");
  // Without an override the name is the executable's own (the test program
  // runs under a link to it).
  SetModuleFileNameOverride(u"");
  // The expected name is the canonical path, since the program runs through a link.
  EXPECT_USTR(GetModuleFileName(), FromUtf8(std::filesystem::canonical(ToUtf8(real)).string()));
  SetModuleFileNameOverride(real);
  // Indexes below 0 or past the arguments give an empty string.
  EXPECT_USTR(ParamStr(-1), u"");
  EXPECT_USTR(ParamStr(100000), u"");
}

// A program run from a folder named in Latin-1, given a file named so: its
// own path and its argument name the files that are there. The test runs
// itself again from such a folder.
TEST(Platform_SysUtils, TheProgramsPathAndArgumentsKeepTheirBytes) {
  // The child run is told apart by this environment variable, which the parent sets to the Latin-1
  // folder.
  if (const char* dir = std::getenv("QN_TEST_LATIN1_FOLDER")) {
    const String given = GetModuleFileName();
    // The override is cleared just long enough to read the real path, then set back.
    SetModuleFileNameOverride(u"");
    // The last argument is the Latin-1 file path that the parent passed.
    const String self = ParamStr(0), arg = ParamStr(ParamCount());
    SetModuleFileNameOverride(given);
    std::string selfBytes, argBytes;
    ASSERT_TRUE(ToSystemName(self, selfBytes));
    ASSERT_TRUE(ToSystemName(arg, argBytes));
    EXPECT_EQ(selfBytes, std::string(dir) + "/program");
    EXPECT_EQ(argBytes, std::string(dir) + "/d\xE9j\xE0.txt");
    EXPECT_TRUE(FileExists(self));
    EXPECT_EQ(ReadAllText(arg), u"found");
    EXPECT_EQ(ExtractFilePath(self), FromSystemName(dir) + u"/");
    return;
  }
  namespace fs = std::filesystem;
  const fs::path real = fs::read_symlink("/proc/self/exe");
  // Beside the program, so a link to it is on the same file system.
  const std::string base = real.parent_path().string() + "/qn-names-" + std::to_string(::getpid());
  const std::string dir = base + "/caf\xE9";
  fs::create_directories(dir);
  std::error_code ec;
  // A hard link needs the same file system; when making it fails, the program is copied instead.
  fs::create_hard_link(real, dir + "/program", ec);
  if (ec) fs::copy_file(real, dir + "/program");
  std::ofstream(dir + "/d\xE9j\xE0.txt") << "found";
  // The command sets the variable, runs only this test through the filter, passes the file path,
  // and merges stderr into the captured output.
  const std::string command = "QN_TEST_LATIN1_FOLDER='" + dir + "' '" + dir +
                              "/program' --gtest_filter=Platform_SysUtils.TheProgramsPathAndArgumentsKeepTheirBytes '" +
                              dir + "/d\xE9j\xE0.txt' 2>&1";
  const qntest::TCommandResult run = qntest::RunCommand(command);
  // A status of -1 means the command could not be run at all.
  ASSERT_NE(run.Status, -1);
  const std::string& output = run.Output;
  const int status = run.Status;
  // The folder is removed before the checks, so a failed check does not leave it behind.
  fs::remove_all(base);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  // Exactly one passed test shows that the filter matched and that the child branch ran.
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace t_sys_utils_test
