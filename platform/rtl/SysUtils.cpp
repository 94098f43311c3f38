/*
 * Delphi-style string, integer and boolean helpers over UTF-16 Strings, with positions counted
 * from 1. Positions and counts outside the text are clamped or answered with an empty string or 0;
 * they never throw. Two comparison families coexist: CompareStr and CompareText compare code
 * units, with ASCII-only case folding; AnsiCompareStr and AnsiCompareText order text
 * linguistically over canonical decompositions and count their calls per thread. Integer parsing
 * goes through one ParseInt: the Str* forms throw EConvertError, the Try* forms return false and
 * the *Def forms return the default. Boolean text goes through the global TrueBoolStrs and
 * FalseBoolStrs lists.
 */
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/CompareCount.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/rtl/Character.h"
#include "platform/rtl/Character_Canonical.h"

namespace vcl {

// When a bool list is empty, "True" or "False" stands in for it. Otherwise the list's first entry
// is what BoolToStr writes, and any entry is accepted when parsing.
TFormatSettings FormatSettings;
std::vector<String> TrueBoolStrs;
std::vector<String> FalseBoolStrs;

// It starts from a default-constructed TFormatSettings and changes only the currency sign (the
// generic sign U+00A4) and the four date and time formats.
TFormatSettings TFormatSettings::Invariant() {
  TFormatSettings fs;
  fs.CurrencyString = u"\u00A4";
  fs.ShortDateFormat = u"MM/dd/yyyy";
  fs.LongDateFormat = u"dddd, dd MMMM yyyy";
  fs.ShortTimeFormat = u"HH:mm";
  fs.LongTimeFormat = u"HH:mm:ss";
  return fs;
}

// ---------------------------------------------------------------------------
// 1-based routines.

String Copy(const String& s, Integer index, Integer count) {
  // An index below 1 is moved to 1, and the count is trimmed to what remains. For example,
  // Copy("Hello", 4, 10) has avail = 5 - 4 + 1 = 2 and gives "lo"; Copy("Hello", 0, 2) gives "He".
  if (index < 1) index = 1;
  Integer len = Length(s);
  if (count < 1 || index > len) return String();
  Integer avail = len - index + 1;
  return s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(std::min(count, avail)));
}

Integer Pos(const String& sub, const String& s, Integer offset) { return PosEx(sub, s, offset); }

Integer PosEx(const String& sub, const String& s, Integer offset) {
  // An empty sub, or an offset outside 1..Length(s), answers 0 without searching. For example,
  // PosEx("l", "Hello", 4) finds index 3 and returns 4.
  if (sub.empty() || offset < 1 || offset > Length(s)) return 0;
  size_t p = s.find(sub, static_cast<size_t>(offset - 1));
  return p == String::npos ? 0 : static_cast<Integer>(p) + 1;
}

// An index outside the text or a count below 1 leaves s unchanged. A count past the end is trimmed
// to the tail.
void Delete(String& s, Integer index, Integer count) {
  Integer len = Length(s);
  if (index < 1 || index > len || count < 1) return;
  s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(std::min(count, len - index + 1)));
}

// The index is clamped into 1..Length + 1, so 0 prepends and anything past the end appends.
void Insert(const String& source, String& s, Integer index) {
  if (index < 1) index = 1;
  if (index > Length(s)) index = Length(s) + 1;
  s.insert(static_cast<size_t>(index - 1), source);
}

String StringOfChar(Char c, Integer count) { return count > 0 ? String(static_cast<size_t>(count), c) : String(); }

// Every code unit up to U+0020 counts as blank, control characters included. Non-ASCII spaces are
// kept.
String Trim(const String& s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] <= u' ') ++a;
  while (b > a && s[b - 1] <= u' ') --b;
  return s.substr(a, b - a);
}
String TrimLeft(const String& s) {
  size_t a = 0;
  while (a < s.size() && s[a] <= u' ') ++a;
  return s.substr(a);
}
String TrimRight(const String& s) {
  size_t b = s.size();
  while (b > 0 && s[b - 1] <= u' ') --b;
  return s.substr(0, b);
}

namespace {
// Only a-z and A-Z change here. UpperCase, LowerCase and CompareText use these, while the Ansi
// forms map each code unit through ToUpper and ToLower.
inline Char AsciiUpper(Char c) { return c >= u'a' && c <= u'z' ? c - 32 : c; }
inline Char AsciiLower(Char c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }
}  // namespace

String UpperCase(const String& s) {
  String r(s);
  for (auto& c : r) c = AsciiUpper(c);
  return r;
}
String LowerCase(const String& s) {
  String r(s);
  for (auto& c : r) c = AsciiLower(c);
  return r;
}
String AnsiUpperCase(const String& s) {
  String r(s);
  for (auto& c : r) c = ToUpper(c);
  return r;
}
String AnsiLowerCase(const String& s) {
  String r(s);
  for (auto& c : r) c = ToLower(c);
  return r;
}

// The sign is what matters: it is the difference of the first differing code units, else of the
// lengths. "abc" against "abd" gives -1, and "ab" against "abc" gives -1.
Integer CompareStr(const String& a, const String& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<Integer>(a[i]) - static_cast<Integer>(b[i]);
  return static_cast<Integer>(a.size()) - static_cast<Integer>(b.size());
}
// Folding to upper case decides the order against the punctuation between the two alphabets. "a"
// against "_" compares 65 with 95 and is negative, although 'a' itself is 97.
Integer CompareText(const String& a, const String& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    Char x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
    if (x != y) return static_cast<Integer>(x) - static_cast<Integer>(y);
  }
  return static_cast<Integer>(a.size()) - static_cast<Integer>(b.size());
}
bool SameStr(const String& a, const String& b) { return a == b; }
bool SameText(const String& a, const String& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

namespace {
// It is counted per thread, so AnsiCompareCount reports only the calling thread's comparisons.
thread_local UInt64 tLinguisticCompares = 0;

// A mark weighs nothing at the first level: every character with a combining
// class (accents, Hebrew and Arabic points) and the combining diacritical
// blocks, whose few class-0 members (U+034F) are no letters either.
bool IsWeightlessMark(char32_t c) {
  if (c < 0x300) return false;
  return (c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || detail::CombiningClass(c) != 0;
}
// Code points above U+FFFF are left unfolded and never count as upper case, since ToLower and
// IsUpper take a single UTF-16 unit.
char32_t LowerPoint(char32_t c) { return c <= 0xFFFF ? ToLower(static_cast<Char>(c)) : c; }
bool IsUpperPoint(char32_t c) { return c <= 0xFFFF && IsUpper(static_cast<Char>(c)); }

// The first level of a decomposed text, one weight at a time: marks skipped,
// case and the accents that are part of their letter (o with a stroke, d
// with a bar) folded, sharp s weighing as "ss".
template <class Seq>
struct PrimaryWeights {
  const Seq& S;
  size_t I = 0;
  bool SecondS = false;
  bool Next(char32_t& w) {
    if (SecondS) {
      SecondS = false;
      w = u's';
      return true;
    }
    while (I < S.size()) {
      char32_t c = S[I++];
      if (IsWeightlessMark(c)) continue;
      if (c <= 0xFFFF) c = ToLower(detail::BaseLetter(static_cast<Char>(c)));
      if (c == 0xDF || c == 0x1E9E) {
        SecondS = true;
        c = u's';
      }
      w = c;
      return true;
    }
    return false;
  }
};

// Three levels over decomposed texts: base letters, then letters with their
// accents (case folded), then case with lower case first and the code point
// last. Each level is a lexicographic order of a key made from the text
// alone, so the whole is a total order and texts with one decomposition
// compare equal.
template <class Seq>
Integer CompareDecomposed(const Seq& a, const Seq& b, bool ignoreCase) {
  // The first differing weight decides. A text whose weights run out first sorts before the other.
  PrimaryWeights<Seq> pa{a}, pb{b};
  for (;;) {
    char32_t x = 0, y = 0;
    bool hx = pa.Next(x), hy = pb.Next(y);
    if (!hx || !hy) {
      if (hx != hy) return hx ? 1 : -1;
      break;
    }
    if (x != y) return x < y ? -1 : 1;
  }
  // The second level compares the decomposed points, lowered, position by position, so accents now
  // count. "resume" against "résumé" meets 's' (0x73) against U+0301 at index 2, so "resume" sorts
  // first.
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char32_t x = LowerPoint(a[i]), y = LowerPoint(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // With ignoreCase the comparison stops here, so texts that differ only in case compare equal.
  if (ignoreCase) return 0;
  // The first differing unit decides. Lower case sorts before upper case, so ("A", "a") answers 1.
  // Otherwise the code points decide.
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    bool ua = IsUpperPoint(a[i]), ub = IsUpperPoint(b[i]);
    if (ua != ub) return ua ? 1 : -1;
    return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

Integer LinguisticCompare(const String& a, const String& b, bool ignoreCase) {
  ++tLinguisticCompares;
  // The texts' common start weighs the same in both: compare from where they
  // differ, backed up to a split before an ASCII character (or the end) in
  // both, where no mark can reorder across and the decompositions join.
  size_t n = std::min(a.size(), b.size());
  // For example, "café" against "cafe" followed by U+0301 share "caf", so k = 3. Position 3 is not
  // ASCII in the first text, so k backs up to 2. Both remainders then decompose to "fe" plus
  // U+0301 and compare equal.
  size_t k = 0;
  while (k < n && a[k] == b[k]) ++k;
  if (k == a.size() && k == b.size()) return 0;
  auto clean = [](const String& s, size_t at) { return at == s.size() || s[at] < 0x80; };
  while (k > 0 && !(clean(a, k) && clean(b, k))) --k;
  std::u16string_view ra = std::u16string_view(a).substr(k), rb = std::u16string_view(b).substr(k);
  // ASCII text is its own decomposition.
  if (IsAscii(ra) && IsAscii(rb)) return CompareDecomposed(ra, rb, ignoreCase);
  // These per-thread buffers are reused from call to call.
  thread_local std::vector<char32_t> da, db;
  detail::CanonicalDecompose(ra, da);
  detail::CanonicalDecompose(rb, db);
  return CompareDecomposed(da, db, ignoreCase);
}
}  // namespace

// AnsiSameStr and AnsiSameText compare code unit by code unit, not by the linguistic order. A
// composed and a decomposed "é" compare 0 under AnsiCompareText, yet AnsiSameText answers false
// because their lengths differ.
Integer AnsiCompareStr(const String& a, const String& b) { return LinguisticCompare(a, b, false); }
Integer AnsiCompareText(const String& a, const String& b) { return LinguisticCompare(a, b, true); }
UInt64 AnsiCompareCount() { return tLinguisticCompares; }
bool AnsiSameStr(const String& a, const String& b) { return a == b; }
bool AnsiSameText(const String& a, const String& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToLower(a[i]) != ToLower(b[i])) return false;
  return true;
}

// AnsiUpperCase maps unit for unit, so a match position in h is the same position in s. Replaced
// text is copied from s and keeps its case. The search resumes after each match, so "aaa" with
// "aa" → "b" under rfReplaceAll gives "ba".
String StringReplace(const String& s, const String& oldPattern, const String& newPattern, TReplaceFlags flags) {
  if (oldPattern.empty()) return s;
  const bool all = flags.Contains(TReplaceFlag::rfReplaceAll);
  const bool ic = flags.Contains(TReplaceFlag::rfIgnoreCase);
  const String hay = ic ? AnsiUpperCase(s) : String();
  const String pat = ic ? AnsiUpperCase(oldPattern) : String();
  const String& h = ic ? hay : s;
  const String& p = ic ? pat : oldPattern;
  String r;
  size_t from = 0;
  for (;;) {
    size_t at = h.find(p, from);
    if (at == String::npos) break;
    r.append(s, from, at - from);
    r += newPattern;
    from = at + p.size();
    if (!all) break;
  }
  r.append(s, from, String::npos);
  return r;
}

String QuotedStr(const String& s) { return AnsiQuotedStr(s, u'\''); }

// Each quote inside is doubled: "it's" becomes "'it''s'".
String AnsiQuotedStr(const String& s, Char quote) {
  String r(1, quote);
  for (Char c : s) {
    r += c;
    if (c == quote) r += c;
  }
  r += quote;
  return r;
}

// p is left just past the closing quote. For example, "'a''b'x" returns "a'b" with p at "x". If p
// does not start with the quote, p is untouched and the result is empty. Without a closing quote,
// reading stops at the terminator.
String AnsiExtractQuotedStr(const Char*& p, Char quote) {
  if (!p || *p != quote) return String();
  ++p;
  String r;
  while (*p) {
    if (*p == quote) {
      if (p[1] == quote) {
        r += quote;
        p += 2;
        continue;
      }
      ++p;
      break;
    }
    r += *p++;
  }
  return r;
}

String AnsiDequotedStr(const String& s, Char quote) {
  // By index rather than through AnsiExtractQuotedStr, so that a NUL inside
  // the text does not end it.
  String r;
  size_t i = 0;
  if (!s.empty() && s[0] == quote) {
    for (i = 1; i < s.size(); ++i) {
      if (s[i] != quote) {
        r += s[i];
      } else if (i + 1 < s.size() && s[i + 1] == quote) {
        r += quote;
        ++i;
      } else {
        ++i;
        break;
      }
    }
  }
  // For example, "'abc'" ends the scan past its closing quote with both ends quoted and gives
  // "abc", while "abc" is returned as it is.
  if ((r.empty() || i >= s.size()) && !s.empty() && (s.front() != quote || s.back() != quote)) return s;
  return r;
}

// It returns the 1-based position of the last unit found in delimiters, or 0. LastDelimiter(".",
// "a.b.c") gives 4.
Integer LastDelimiter(const String& delimiters, const String& s) {
  for (size_t i = s.size(); i-- > 0;)
    if (delimiters.find(s[i]) != String::npos) return static_cast<Integer>(i) + 1;
  return 0;
}

bool IsDelimiter(const String& delimiters, const String& s, Integer index) {
  if (index < 1 || index > Length(s)) return false;
  return delimiters.find(s[static_cast<size_t>(index - 1)]) != String::npos;
}

// Lone CR, lone LF and CRLF each become one CRLF. "\r\r\n" gives two breaks, and so does "\n\r".
String AdjustLineBreaks(const String& s) {
  String r;
  r.reserve(s.size() + s.size() / 16);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r') {
      r += u"\r\n";
      if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
    } else if (s[i] == u'\n') {
      r += u"\r\n";
    } else {
      r += s[i];
    }
  }
  return r;
}

// A null pointer gives an empty string. The length form copies len units even across an embedded
// NUL.
String WideCharToString(const WideChar* s) { return s ? String(s) : String(); }
String WideCharLenToString(const WideChar* s, Integer len) {
  return s && len > 0 ? String(s, static_cast<size_t>(len)) : String();
}

// ---------------------------------------------------------------------------
// Integers.

String IntToHex64(UInt64 v, Integer digits) {
  // Digits are built from the lowest nibble upward. The do-while makes 0 give "0". digits only
  // pads, never truncates: IntToHex64(255, 4) gives "00FF".
  static const char16_t hex[] = u"0123456789ABCDEF";
  String s;
  do {
    s.insert(s.begin(), hex[v & 15]);
    v >>= 4;
  } while (v);
  if (digits > Length(s)) s.insert(0, static_cast<size_t>(digits - Length(s)), u'0');
  return s;
}

namespace {
template <class Ch>
int HexDigit(Ch c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
// It converts pairs until bufSize bytes are written or a character is not hex, and returns the
// count. text[1] is read only when text[0] is a digit, so a terminator stops it. "1aG0" gives one
// byte, 0x1A.
template <class Ch>
Integer HexToBinImpl(const Ch* text, Byte* buffer, Integer bufSize) {
  Integer n = 0;
  if (!text || !buffer) return 0;
  while (n < bufSize) {
    int hi = HexDigit(text[0]);
    if (hi < 0) break;
    int lo = HexDigit(text[1]);
    if (lo < 0) break;
    buffer[n++] = static_cast<Byte>(hi << 4 | lo);
    text += 2;
  }
  return n;
}
}  // namespace

Integer HexToBin(const char* text, Byte* buffer, Integer bufSize) { return HexToBinImpl(text, buffer, bufSize); }
Integer HexToBin(const Char* text, Byte* buffer, Integer bufSize) { return HexToBinImpl(text, buffer, bufSize); }

// It writes exactly 2 * bufSize upper-case characters, with no terminator.
void BinToHex(const Byte* buffer, char* text, Integer bufSize) {
  static const char hex[] = "0123456789ABCDEF";
  for (Integer i = 0; i < bufSize; ++i) {
    text[2 * i] = hex[buffer[i] >> 4];
    text[2 * i + 1] = hex[buffer[i] & 15];
  }
}

namespace {
// Parses [sign] (digits | "$" hex | "0x" hex). Decimal must fit in
// [-(maxPos+1), maxPos]; hexadecimal may use the whole unsigned range of
// `bits` and is then read as two's complement.
bool ParseInt(const String& s, int bits, Int64& out) {
  // The check at 851 keeps v * base + d within umax. For example, "$FFFFFFFF" at 32 bits exceeds
  // smax, is sign-extended and yields -1. "2147483648" fails, but "-2147483648" passes through the
  // extra 1. "-$80000000" becomes -2147483648, negates to 2147483648, and is wrapped back to
  // -2147483648.
  size_t i = 0, n = s.size();
  bool neg = false;
  if (i < n && (s[i] == u'-' || s[i] == u'+')) neg = s[i++] == u'-';
  bool hex = false;
  if (i < n && s[i] == u'$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i >= n) return false;
  const UInt64 umax = bits == 64 ? ~UInt64(0) : (UInt64(1) << bits) - 1;
  const UInt64 smax = umax >> 1;
  UInt64 v = 0;
  for (; i < n; ++i) {
    Char c = s[i];
    unsigned d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (hex && (c | 32) >= u'a' && (c | 32) <= u'f') d = (c | 32) - u'a' + 10;
    else return false;
    const UInt64 base = hex ? 16 : 10;
    if (v > (umax - d) / base) return false;
    v = v * base + d;
  }
  if (!hex && v > smax + (neg ? 1 : 0)) return false;
  if (hex && bits < 64 && v > smax) v |= ~umax;  // sign-extend the two's complement
  Int64 sv = static_cast<Int64>(v);
  out = neg ? static_cast<Int64>(UInt64(0) - static_cast<UInt64>(sv)) : sv;
  if (bits == 32 && (out < std::numeric_limits<Integer>::min() || out > std::numeric_limits<Integer>::max()))
    out = static_cast<Integer>(static_cast<Cardinal>(out));
  return true;
}

// The message quotes the rejected text, for example "'12a' is not a valid integer value".
[[noreturn]] void InvalidInteger(const String& s) { throw EConvertError(u"'" + s + u"' is not a valid integer value"); }
}  // namespace

bool TryStrToInt(const String& s, Integer& v) {
  Int64 x;
  if (!ParseInt(s, 32, x)) return false;
  v = static_cast<Integer>(x);
  return true;
}
Integer StrToInt(const String& s) {
  Integer v;
  if (!TryStrToInt(s, v)) InvalidInteger(s);
  return v;
}
Integer StrToIntDef(const String& s, Integer def) {
  Integer v;
  return TryStrToInt(s, v) ? v : def;
}
bool TryStrToInt64(const String& s, Int64& v) { return ParseInt(s, 64, v); }
Int64 StrToInt64(const String& s) {
  Int64 v;
  if (!TryStrToInt64(s, v)) InvalidInteger(s);
  return v;
}
Int64 StrToInt64Def(const String& s, Int64 def) {
  Int64 v;
  return TryStrToInt64(s, v) ? v : def;
}
// A leading '-' is refused outright and only '+' may precede the digits. The whole 64-bit range is
// accepted: "18446744073709551615" passes, one more fails. v is untouched on failure.
bool TryStrToUInt64(const String& s, UInt64& v) {
  if (s.empty() || s[0] == u'-') return false;
  size_t i = s[0] == u'+' ? 1 : 0;
  bool hex = false;
  if (i < s.size() && s[i] == u'$') { hex = true; ++i; }
  else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] | 32) == u'x') { hex = true; i += 2; }
  if (i >= s.size()) return false;
  UInt64 r = 0;
  const UInt64 base = hex ? 16 : 10;
  for (; i < s.size(); ++i) {
    Char c = s[i];
    unsigned d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (hex && (c | 32) >= u'a' && (c | 32) <= u'f') d = (c | 32) - u'a' + 10;
    else return false;
    if (r > (~UInt64(0) - d) / base) return false;
    r = r * base + d;
  }
  v = r;
  return true;
}

// ---------------------------------------------------------------------------
// Booleans.

String BoolToStr(bool b, bool useBoolStrs) {
  // Without useBoolStrs, true is written as "-1".
  if (!useBoolStrs) return b ? u"-1" : u"0";
  const auto& list = b ? TrueBoolStrs : FalseBoolStrs;
  return list.empty() ? String(b ? u"True" : u"False") : list.front();
}

// The true list is tried first, then the false list, then any number TryStrToFloat accepts, with
// nonzero meaning true. So "-1" and "0.5" give true and "0" gives false. An empty list is matched
// by its default word with ASCII-only case folding.
bool TryStrToBool(const String& s, bool& v) {
  auto match = [&](const std::vector<String>& list, const char16_t* def) {
    if (list.empty()) return SameText(s, def);
    return std::any_of(list.begin(), list.end(), [&](const String& x) { return SameText(s, x); });
  };
  if (match(TrueBoolStrs, u"True")) { v = true; return true; }
  if (match(FalseBoolStrs, u"False")) { v = false; return true; }
  Extended f;
  if (TryStrToFloat(s, f)) {
    v = f != 0;
    return true;
  }
  return false;
}
bool StrToBool(const String& s) {
  bool v;
  if (!TryStrToBool(s, v)) throw EConvertError(u"'" + s + u"' is not a valid boolean value");
  return v;
}
bool StrToBoolDef(const String& s, bool def) {
  bool v;
  return TryStrToBool(s, v) ? v : def;
}

}  // namespace vcl
