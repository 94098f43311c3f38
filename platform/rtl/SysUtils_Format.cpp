// Format and the floating-point conversions.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/rtl/SysUtils.h"

namespace vcl {

namespace {

// A value as decimal digits: value = 0.d1d2d3... * 10^Exponent. Digits holds
// no trailing zeros and is empty for zero.
struct TFloatRec {
  bool Negative = false;
  bool Nan = false;
  bool Inf = false;
  // Exponent is the decimal shift applied to the digits: Digits "125" with Exponent 2 is 12.5, and
  // an Exponent of 0 or below means the value is under 1.
  int Exponent = 0;
  std::string Digits;
};

// Prints |v| in the %Le form with 18 significant digits (d.ddd...e±XX), collects every digit
// before the 'e' while skipping the point, and reads the exponent after it. NaN returns with only
// its flag set, and an infinity keeps its sign.
TFloatRec FloatToDecimal(Extended v) {
  TFloatRec r;
  if (std::isnan(v)) { r.Nan = true; return r; }
  r.Negative = std::signbit(v);
  if (std::isinf(v)) { r.Inf = true; return r; }
  // Zero keeps empty Digits and Exponent 0, and its sign is dropped so -0.0 formats like 0.
  if (v == 0) { r.Negative = false; return r; }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(v));  // 18 significant digits, correctly rounded
  std::string d;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d += *p;
  // p stops at the 'e', so p + 1 starts the signed exponent.
  int e = std::atoi(p + 1);
  while (!d.empty() && d.back() == '0') d.pop_back();
  r.Digits = d;
  // The text means d.ddd x 10^e, which equals 0.dddd x 10^(e+1): 123.5 prints as
  // 1.23500000000000000e+02, giving Digits "1235" and Exponent 3.
  r.Exponent = e + 1;
  return r;
}

// Keeps `count` digits (count may be <= 0), rounding half away from zero.
void RoundDigits(TFloatRec& r, int count) {
  // A negative count puts every kept digit to the left of the first one, so the value becomes
  // zero. A count of 0 still rounds: 0.95 to zero decimals (Digits "95", Exponent 0, count 0 from
  // RoundDecimals) becomes "1" with Exponent 1.
  if (count < 0) {
    r.Digits.clear();
    r.Exponent = 0;
    return;
  }
  // There are no more digits than asked for, so there is nothing to round.
  if (static_cast<int>(r.Digits.size()) <= count) return;
  // Only the first dropped digit decides. A digit of '5' or above rounds the magnitude up, which
  // is away from zero.
  bool up = r.Digits[static_cast<size_t>(count)] >= '5';
  r.Digits.resize(static_cast<size_t>(count));
  if (up) {
    int i = count - 1;
    // Carry: trailing 9s become 0 until a digit can take the increment.
    while (i >= 0 && r.Digits[static_cast<size_t>(i)] == '9') {
      r.Digits[static_cast<size_t>(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++r.Digits[static_cast<size_t>(i)];
    } else {
      // Every kept digit was 9, so "999" rounded up becomes "1000", one digit longer. The exponent
      // grows by one (0.999 x 10^3 becomes 0.1 x 10^4), and the zeros are trimmed below.
      r.Digits.insert(r.Digits.begin(), '1');
      ++r.Exponent;
    }
  }
  while (!r.Digits.empty() && r.Digits.back() == '0') r.Digits.pop_back();
  // Keeps the zero form that FloatToDecimal produces, so callers can test Digits.empty() for zero.
  if (r.Digits.empty()) r.Exponent = 0;
}

// Rounding to a number of decimals.
void RoundDecimals(TFloatRec& r, int decimals) { RoundDigits(r, r.Exponent + decimals); }

// Positions outside Digits read as '0', so callers can index to the left of the first digit or
// past the last one.
char DigitAt(const TFloatRec& r, int i) {
  return i >= 0 && i < static_cast<int>(r.Digits.size()) ? r.Digits[static_cast<size_t>(i)] : '0';
}

// Widens each byte to one Char; here it is only applied to digit text.
String Ascii(const std::string& s) { return String(s.begin(), s.end()); }

String SpecialText(const TFloatRec& r) {
  if (r.Nan) return u"NAN";
  return r.Negative ? u"-INF" : u"INF";
}

// Writes the sign, then the magnitude left-padded with zeros to minDigits. For example, e = -5
// with minDigits 2 gives "-05", and e = 3 with alwaysSign and minDigits 0 gives "+3".
String ExponentText(int e, int minDigits, bool alwaysSign) {
  String s;
  if (e < 0) s += u'-';
  else if (alwaysSign) s += u'+';
  String d = IntToStr(e < 0 ? -e : e);
  if (Length(d) < minDigits) d.insert(0, static_cast<size_t>(minDigits - Length(d)), u'0');
  return s + d;
}

// Integer part digits (at least "0") and the fraction with `decimals` digits.
String FixedText(const TFloatRec& r, int decimals, Char decSep, Char thouSep, bool thousands) {
  // Does no rounding; callers round r to `decimals` first. An Exponent of 0 or below means there
  // are no integer digits, so "0" is used. Otherwise it takes the first Exponent digits, and
  // DigitAt supplies zeros past the end (Digits "12" with Exponent 4 gives "1200").
  String ip;
  if (r.Exponent <= 0) {
    ip = u"0";
  } else {
    for (int i = 0; i < r.Exponent; ++i) ip += static_cast<Char>(DigitAt(r, i));
  }
  if (thousands && thouSep) {
    String t;
    int n = Length(ip);
    for (int i = 0; i < n; ++i) {
      t += ip[static_cast<size_t>(i)];
      // left counts the digits still to come. A separator follows a digit when a multiple of three
      // digits remain, so "1234567" becomes "1,234,567".
      int left = n - 1 - i;
      if (left > 0 && left % 3 == 0) t += thouSep;
    }
    ip = t;
  }
  if (decimals > 0) {
    ip += decSep;
    // Fraction digits start at position Exponent; missing ones read as '0', which pads the text to
    // exactly `decimals` places.
    for (int i = 0; i < decimals; ++i) ip += static_cast<Char>(DigitAt(r, r.Exponent + i));
  }
  return ip;
}

// Takes r by copy, rounds it to `precision` significant digits, then prints one digit, the point
// and precision - 1 more digits. The exponent is Exponent - 1 because Digits is read as 0.ddd. For
// example, 1234.5 with precision 3 and digits 2 gives Digits "123", Exponent 4 and the text
// "1.23E+03".
String ExponentFormat(TFloatRec r, int precision, int digits, Char decSep) {
  RoundDigits(r, precision);
  String s;
  // A value that rounded to zero loses its sign and prints as zeros with exponent 0, e.g.
  // "0.00E+00".
  if (r.Negative && !r.Digits.empty()) s += u'-';
  s += static_cast<Char>(DigitAt(r, 0));
  if (precision > 1) {
    s += decSep;
    for (int i = 1; i < precision; ++i) s += static_cast<Char>(DigitAt(r, i));
  }
  s += u'E';
  s += ExponentText(r.Digits.empty() ? 0 : r.Exponent - 1, digits, true);
  return s;
}

// CurrencyFormat picks one of four positive layouts and NegCurrFormat one of sixteen negative
// layouts. Any value outside the listed cases gets the layout of 0: c + num, or "(" c num ")".
String CurrencyText(const String& num, bool negative, const TFormatSettings& fs) {
  const String& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 1: return num + c;
      case 2: return c + u" " + num;
      case 3: return num + u" " + c;
      default: return c + num;
    }
  }
  switch (fs.NegCurrFormat) {
    case 1: return u"-" + c + num;
    case 2: return c + u"-" + num;
    case 3: return c + num + u"-";
    case 4: return u"(" + num + c + u")";
    case 5: return u"-" + num + c;
    case 6: return num + u"-" + c;
    case 7: return num + c + u"-";
    case 8: return u"-" + num + u" " + c;
    case 9: return u"-" + c + u" " + num;
    case 10: return num + u" " + c + u"-";
    case 11: return c + u" " + num + u"-";
    case 12: return c + u" -" + num;
    case 13: return num + u"- " + c;
    case 14: return u"(" + c + u" " + num + u")";
    case 15: return u"(" + num + u" " + c + u")";
    default: return u"(" + c + num + u")";
  }
}

// Rounds and lays out one value for a TFloatFormat. precision (significant digits) is clamped to
// 1..18, and digits (exponent digits or decimals, depending on the format) to 0..18, so
// out-of-range requests never fail.
String FloatToText(Extended v, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
  TFloatRec r = FloatToDecimal(v);
  if (r.Nan || r.Inf) return SpecialText(r);
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  if (digits < 0) digits = 0;
  if (digits > 18) digits = 18;
  switch (format) {
    case TFloatFormat::ffExponent:
      // Exponent form shows at most four exponent digits.
      return ExponentFormat(r, precision, digits > 4 ? 4 : digits, fs.DecimalSeparator);
    case TFloatFormat::ffGeneral: {
      // General form keeps `precision` significant digits and shows no trailing zeros, because
      // RoundDigits trims them.
      RoundDigits(r, precision);
      if (r.Digits.empty()) return u"0";
      String s = r.Negative ? u"-" : u"";
      const int n = static_cast<int>(r.Digits.size());
      // Switches to scientific when the integer part needs more digits than the precision allows,
      // or when the value is below 0.0001. For example, 0.00001234 has Exponent -4 and prints
      // "0.00001234", while 0.000001234 has Exponent -5 and prints "1.234E-6".
      if (r.Exponent > precision || r.Exponent < -4) {
        s += static_cast<Char>(r.Digits[0]);
        if (n > 1) {
          s += fs.DecimalSeparator;
          s += Ascii(r.Digits.substr(1));
        }
        s += u'E';
        s += ExponentText(r.Exponent - 1, digits > 4 ? 4 : digits, false);
        return s;
      }
      // Below 1: "0", the separator, then -Exponent zeros before the digits.
      if (r.Exponent <= 0) {
        s += u'0';
        s += fs.DecimalSeparator;
        s.append(static_cast<size_t>(-r.Exponent), u'0');
        s += Ascii(r.Digits);
        return s;
      }
      // Writes the integer digits, with DigitAt padding zeros when Digits is shorter than Exponent
      // (1200 has Digits "12"). The separator appears only when digits remain after them.
      for (int i = 0; i < r.Exponent; ++i) s += static_cast<Char>(DigitAt(r, i));
      if (n > r.Exponent) {
        s += fs.DecimalSeparator;
        s += Ascii(r.Digits.substr(static_cast<size_t>(r.Exponent)));
      }
      return s;
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
      // Too many integer digits for the precision: scientific, as the platform does.
      if (r.Exponent > precision && format != TFloatFormat::ffCurrency)
        return ExponentFormat(r, precision, 3, fs.DecimalSeparator);
      // RoundDecimals keeps Exponent + digits significant digits, so 0.001 rounded to two decimals
      // becomes zero.
      RoundDecimals(r, digits);
      // Checked after rounding, so -0.001 with two decimals prints "0.00" with no sign.
      bool neg = r.Negative && !r.Digits.empty();
      // ffNumber and ffCurrency group thousands; ffFixed does not.
      String num = FixedText(r, digits, fs.DecimalSeparator, fs.ThousandSeparator, format != TFloatFormat::ffFixed);
      if (format == TFloatFormat::ffCurrency) return CurrencyText(num, neg, fs);
      return neg ? u"-" + num : num;
    }
  }
  // Reached only for a format value outside the cases above, and gives an empty string.
  return String();
}

// ---------------------------------------------------------------------------

[[noreturn]] void InvalidFormat(const String& fmt) {
  // The message carries the whole format string, not only the specifier that failed.
  throw EConvertError(u"Format '" + fmt + u"' invalid or incompatible with argument");
}
[[noreturn]] void ArgumentMissing(const String& fmt) { throw EConvertError(u"No argument for format '" + fmt + u"'"); }

// Pads with spaces to `width`: on the right when `left` is set (left-justified), otherwise on the
// left. Longer text is never cut.
String PadWidth(String s, int width, bool left) {
  if (width > Length(s)) {
    size_t pad = static_cast<size_t>(width - Length(s));
    if (left) s.append(pad, u' ');
    else s.insert(0, pad, u' ');
  }
  return s;
}

}  // namespace

String FloatToStrF(Extended v, TFloatFormat format, Integer precision, Integer digits, const TFormatSettings& fs) {
  return FloatToText(v, format, precision, digits, fs);
}
String FloatToStrF(Extended v, TFloatFormat format, Integer precision, Integer digits) {
  return FloatToText(v, format, precision, digits, FormatSettings);
}
// Uses the general form with 15 significant digits and no minimum exponent width.
String FloatToStr(Extended v, const TFormatSettings& fs) { return FloatToText(v, TFloatFormat::ffGeneral, 15, 0, fs); }
String FloatToStr(Extended v) { return FloatToStr(v, FormatSettings); }
String CurrToStr(Extended v) {
  // A currency value is a count of ten-thousandths in 64 bits: up to 19
  // significant digits, one more than a float's text keeps. The whole part
  // and the fraction are scaled apart, so that neither rounding reaches a
  // digit of the other.
  if (!(v >= -922337203685477.5808L && v <= 922337203685477.5807L))
    return FloatToText(v, TFloatFormat::ffGeneral, 19, 0, FormatSettings);
  // For example, -1.5 gives whole -1 and fraction llround(-5000) = -5000, which is made positive
  // below.
  const Extended whole = std::trunc(v);
  Int64 fraction = std::llround((v - whole) * 10000);
  // Negates in unsigned arithmetic; the range check above keeps whole within Int64.
  UInt64 units = whole < 0 ? UInt64(0) - static_cast<UInt64>(static_cast<Int64>(whole)) : static_cast<UInt64>(whole);
  if (fraction < 0) fraction = -fraction;
  if (fraction == 10000) {  // .99995 and above: the next unit
    // For 2.99996, fraction is llround(9999.6) = 10000, so units goes from 2 to 3 and the text is
    // "3".
    ++units;
    fraction = 0;
  }
  // The sign shows only when something nonzero is printed, so -0.00001 gives "0".
  String s = (v < 0 && (units != 0 || fraction != 0)) ? u"-" : u"";
  s += IntToStr(units);
  if (fraction != 0) {
    String f = IntToStr(fraction);
    // Left-pads to four places so that 50 ten-thousandths reads "0050"; the trailing zeros are
    // then removed, giving ".005".
    f.insert(0, 4 - f.size(), u'0');
    while (f.back() == u'0') f.pop_back();
    s += FormatSettings.DecimalSeparator;
    s += f;
  }
  return s;
}

// Walks fmt once, copying text and expanding each specifier %[index:][-][width][.precision]type.
// The index, width and precision may each be "*", which takes the next argument as an integer.
// next is the running argument index; an index: resets it, so later specifiers continue from
// there.
String Format(const String& fmt, const TVarRec* args, size_t count, const TFormatSettings& fs) {
  String out;
  size_t next = 0;
  const size_t n = fmt.size();
  size_t i = 0;
  // Every consumed argument passes through here; running past count throws EConvertError.
  auto takeArg = [&]() -> const TVarRec& {
    if (next >= count) ArgumentMissing(fmt);
    return args[next++];
  };
  // A number or "*" (taken from the arguments); nothing when absent.
  auto readNumber = [&]() -> std::optional<Int64> {
    if (i < n && fmt[i] == u'*') {
      ++i;
      const TVarRec& a = takeArg();
      if (!a.IsInteger()) InvalidFormat(fmt);
      return a.AsInt64();
    }
    if (i >= n || fmt[i] < u'0' || fmt[i] > u'9') return std::nullopt;
    Int64 v = 0;
    while (i < n && fmt[i] >= u'0' && fmt[i] <= u'9') {
      v = v * 10 + (fmt[i] - u'0');
      if (v > 100000) InvalidFormat(fmt);  // no real format pads further; bounds the output
      ++i;
    }
    return v;
  };
  while (i < n) {
    Char c = fmt[i++];
    if (c != u'%') {
      out += c;
      continue;
    }
    // A lone % at the end is invalid, and %% emits one %.
    if (i >= n) InvalidFormat(fmt);
    if (fmt[i] == u'%') {
      out += u'%';
      ++i;
      continue;
    }
    bool left = false;
    Int64 width = 0, prec = -1;
    // The first number is ambiguous: it is an index if a ':' follows, otherwise it is the width.
    std::optional<Int64> num = readNumber();
    if (i < n && fmt[i] == u':') {
      ++i;
      // A negative index counts as 0. After "%1:", this specifier and the ones after it take
      // arguments 1, 2, and so on.
      next = static_cast<size_t>(std::max<Int64>(0, num.value_or(0)));
      num.reset();
    }
    // '-' is only looked for when no width has been read yet, as in "%-8s" or "%0:-8s".
    if (!num) {
      if (i < n && fmt[i] == u'-') {
        left = true;
        ++i;
      }
      num = readNumber();
    }
    width = num.value_or(0);
    if (width < 0) {  // a negative width from "*" left-justifies
      left = true;
      width = -width;
    }
    // prec stays -1 when no '.' appears, and each type reads -1 as its own default.
    if (i < n && fmt[i] == u'.') {
      ++i;
      prec = readNumber().value_or(0);  // a bare "." is precision 0, as on the platform
      // A negative "*" precision means no precision.
      if (prec < 0) prec = -1;
    }
    if (i >= n) InvalidFormat(fmt);
    Char type = fmt[i++];
    // Lower-case type letters are folded to upper case by the ASCII offset.
    if (type >= u'a' && type <= u'z') type -= 32;
    const TVarRec& a = takeArg();
    String s;
    switch (type) {
      case u'D':
      case u'U':
      case u'X': {
        if (!a.IsInteger()) InvalidFormat(fmt);
        Int64 v = a.AsInt64();
        bool neg = false;
        UInt64 mag;
        if (type == u'D') {
          neg = v < 0;
          mag = neg ? UInt64(0) - static_cast<UInt64>(v) : static_cast<UInt64>(v);
        } else if (a.VType == TVarRec::vtInteger) {
          mag = static_cast<Cardinal>(v);
        } else {
          mag = static_cast<UInt64>(v);
        }
        s = type == u'X' ? IntToHex64(mag, 0) : IntToStr(mag);
        // Precision is a minimum digit count, padded before the sign is added: %.5d of -42 gives
        // "-00042".
        if (prec > Length(s)) s.insert(0, static_cast<size_t>(prec - Length(s)), u'0');
        if (neg) s.insert(s.begin(), u'-');
        break;
      }
      case u'E':
      case u'F':
      case u'G':
      case u'N':
      case u'M': {
        // The float types accept only vtExtended arguments; an integer argument is rejected, not
        // converted.
        if (a.VType != TVarRec::vtExtended) InvalidFormat(fmt);
        switch (type) {
          // Without a precision, E and G show 15 significant digits, F and N show two decimals,
          // and M shows CurrencyDecimals. F, N and M pass precision 18, so the scientific fallback
          // in FloatToText only starts past 18 integer digits.
          case u'E': s = FloatToText(a.VExtended, TFloatFormat::ffExponent, prec < 0 ? 15 : int(prec), 3, fs); break;
          case u'G': s = FloatToText(a.VExtended, TFloatFormat::ffGeneral, prec < 0 ? 15 : int(prec), 0, fs); break;
          case u'F': s = FloatToText(a.VExtended, TFloatFormat::ffFixed, 18, prec < 0 ? 2 : int(prec), fs); break;
          case u'N': s = FloatToText(a.VExtended, TFloatFormat::ffNumber, 18, prec < 0 ? 2 : int(prec), fs); break;
          default:
            s = FloatToText(a.VExtended, TFloatFormat::ffCurrency, 18, prec < 0 ? fs.CurrencyDecimals : int(prec), fs);
        }
        break;
      }
      case u'P': {
        const void* p;
        switch (a.VType) {
          case TVarRec::vtPointer: p = a.VPointer; break;
          case TVarRec::vtObject: p = a.VObject; break;
          case TVarRec::vtClass: p = a.VClass; break;
          case TVarRec::vtPChar: p = a.VPChar; break;
          case TVarRec::vtPWideChar: p = a.VPWideChar; break;
          // InvalidFormat never returns, so p is set on every path that continues.
          default: InvalidFormat(fmt);
        }
        // Writes two hex digits per pointer byte, zero-padded to the full pointer width.
        s = IntToHex64(reinterpret_cast<UInt64>(p), sizeof(void*) * 2);
        if (prec > Length(s)) s.insert(0, static_cast<size_t>(prec - Length(s)), u'0');
        break;
      }
      case u'S': {
        if (!a.IsString()) InvalidFormat(fmt);
        s = a.AsString();
        // Precision caps the string's length; a negative precision means no cap.
        if (prec >= 0 && prec < Length(s)) s.resize(static_cast<size_t>(prec));
        break;
      }
      default:
        InvalidFormat(fmt);
    }
    // Width applies to every type after its own formatting; a width below the text length changes
    // nothing.
    out += PadWidth(std::move(s), static_cast<int>(width), left);
  }
  return out;
}

String Format(const String& fmt, std::initializer_list<TVarRec> args) {
  return Format(fmt, args.begin(), args.size(), FormatSettings);
}
String Format(const String& fmt, std::initializer_list<TVarRec> args, const TFormatSettings& fs) {
  return Format(fmt, args.begin(), args.size(), fs);
}
String Format(const String& fmt, const std::vector<TVarRec>& args) {
  return Format(fmt, args.data(), args.size(), FormatSettings);
}

// Formats with the global FormatSettings before the message reaches the delegated constructor.
Exception::Exception(const String& fmt, std::initializer_list<TVarRec> args) : Exception(Format(fmt, args)) {}

// ---------------------------------------------------------------------------
// FormatFloat.

namespace {

// Splits f on ';' outside single or double quotes into the positive, negative and zero sections.
// Quote characters stay in the section text for the later passes, and text from a third ';' onward
// is dropped.
std::vector<String> SplitSections(const String& f) {
  std::vector<String> out(1);
  Char quote = 0;
  for (Char c : f) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u';') {
      if (out.size() == 3) break;
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

struct TPattern {
  int IntPlaceholders = 0;  // 0 and # before the decimal point
  int IntZeros = 0;         // placeholders from the first 0 on
  int DecZeros = 0;         // 0 after the point (minimum decimals)
  int DecPlaceholders = 0;  // 0 and # after the point (maximum decimals)
  bool HasPoint = false;
  bool Thousands = false;
  bool Scientific = false;
  bool ExpAlwaysSign = false;
  int ExpDigits = 0;
};

// Makes one scan, counting placeholders outside quotes. IntZeros counts integer placeholders from
// the first '0' on, so "#0#" gives IntPlaceholders 3 and IntZeros 2. DecZeros is the position of
// the last '0' after the point, so ".0#0#" gives DecPlaceholders 4 and DecZeros 3.
TPattern Analyse(const String& f) {
  TPattern p;
  Char quote = 0;
  bool seenZero = false;
  for (size_t i = 0; i < f.size(); ++i) {
    Char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == u'"' || c == u'\'') { quote = c; continue; }
    // Once an exponent marker is found, nothing after it counts as a placeholder.
    if (p.Scientific) continue;
    switch (c) {
      case u'0':
      case u'#':
        if (p.HasPoint) {
          ++p.DecPlaceholders;
          if (c == u'0') p.DecZeros = p.DecPlaceholders;
        } else {
          ++p.IntPlaceholders;
          if (c == u'0') seenZero = true;
          if (seenZero) ++p.IntZeros;
        }
        break;
      case u'.':
        p.HasPoint = true;
        break;
      case u',':
        // A ',' anywhere before the point turns on grouping; where it stands does not matter.
        if (!p.HasPoint) p.Thousands = true;
        break;
      case u'E':
      case u'e':
        // E or e counts as an exponent only when a sign follows it. ExpDigits is the run of '0'
        // right after the sign, which is the minimum exponent width.
        if (i + 1 < f.size() && (f[i + 1] == u'+' || f[i + 1] == u'-')) {
          p.Scientific = true;
          p.ExpAlwaysSign = f[i + 1] == u'+';
          for (size_t k = i + 2; k < f.size() && f[k] == u'0'; ++k) ++p.ExpDigits;
        }
        break;
      default:
        break;
    }
  }
  return p;
}

// Rounds its copy of r for the pattern and builds the integer and fraction digit strings. It then
// walks f again, replacing placeholders with digits and copying the other characters.
String ApplyPattern(const String& f, const TPattern& p, TFloatRec r, const TFormatSettings& fs) {
  // The digits to place: integer part (padded to IntZeros) and fraction.
  int exponent = 0;
  if (p.Scientific) {
    // Scientific keeps ints + DecPlaceholders significant digits and puts exactly `ints` of them
    // before the point; the rest of the shift goes to the printed exponent. For example,
    // "0.00E+00" on 12345 gives Digits "123" and Exponent 5, so the exponent is 4 and the text is
    // "1.23E+04".
    int ints = p.IntPlaceholders > 0 ? p.IntPlaceholders : 1;
    if (!r.Digits.empty()) {
      RoundDigits(r, ints + p.DecPlaceholders);
      exponent = r.Exponent - ints;
      r.Exponent = ints;
    }
  } else {
    RoundDecimals(r, p.DecPlaceholders);
  }
  std::string ip;
  for (int i = 0; i < r.Exponent; ++i) ip += DigitAt(r, i);
  // The integer digits are empty below 1 and are left-padded with '0' to IntZeros, so 0.5 with
  // "0.0" gets "0".
  if (static_cast<int>(ip.size()) < p.IntZeros) ip.insert(0, static_cast<size_t>(p.IntZeros) - ip.size(), '0');
  std::string fp;
  // Takes up to DecPlaceholders fraction digits, then trims trailing zeros but never below
  // DecZeros. For example, 1.5 with "0.0##" builds "500" and keeps "5".
  for (int i = 0; i < p.DecPlaceholders; ++i) fp += DigitAt(r, r.Exponent + i);
  while (static_cast<int>(fp.size()) > p.DecZeros && !fp.empty() && fp.back() == '0') fp.pop_back();

  String out;
  Char quote = 0;
  int intSeen = 0, decSeen = 0;
  bool inFraction = false, expDone = false;
  const int ipLen = static_cast<int>(ip.size());
  // Emits the digit at idx. When grouping, it adds a separator after the digit whenever a multiple
  // of three digits follows, wherever the ',' stood in the pattern.
  auto emitInt = [&](int idx) {  // idx: position of the digit from the left
    out += static_cast<Char>(ip[static_cast<size_t>(idx)]);
    int fromRight = ipLen - 1 - idx;
    if (p.Thousands && fromRight > 0 && fromRight % 3 == 0) out += fs.ThousandSeparator;
  };
  for (size_t i = 0; i < f.size(); ++i) {
    Char c = f[i];
    // Quoted text is copied without its quote marks.
    if (quote) {
      if (c == quote) quote = 0;
      else out += c;
      continue;
    }
    if (c == u'"' || c == u'\'') { quote = c; continue; }
    // After the exponent, its '0' placeholders are already covered by ExponentText and are
    // skipped; anything else is copied literally.
    if (expDone) {
      if (c == u'0') continue;
      out += c;
      continue;
    }
    // ++i consumes the sign character after E; ExponentText decides the printed sign from
    // ExpAlwaysSign.
    if ((c == u'E' || c == u'e') && p.Scientific && i + 1 < f.size() && (f[i + 1] == u'+' || f[i + 1] == u'-')) {
      out += c;
      out += ExponentText(exponent, p.ExpDigits, p.ExpAlwaysSign);
      ++i;
      expDone = true;
      continue;
    }
    if (c == u'0' || c == u'#') {
      if (!inFraction) {
        // Placeholders fill from the right; the first one takes any excess digits.
        int slot = intSeen++;
        // Placeholders are matched to digits from the right. With ip "12345" and "##0", slot 0
        // emits digits 0..2 ("123"), and slots 1 and 2 emit "4" and "5". With ip "5", only the
        // last slot (firstDigit 0) emits anything.
        int firstDigit = ipLen - (p.IntPlaceholders - slot);
        if (slot == 0)
          for (int k = 0; k < firstDigit; ++k) emitInt(k);
        if (firstDigit >= 0) emitInt(firstDigit);
      } else {
        // Fraction placeholders beyond the trimmed fp print nothing.
        if (decSeen < static_cast<int>(fp.size())) out += static_cast<Char>(fp[static_cast<size_t>(decSeen)]);
        ++decSeen;
      }
      continue;
    }
    if (c == u'.') {
      if (!inFraction) {
        // With no integer placeholders (the pattern starts with "."), the integer digits, if any,
        // are written at the point.
        if (p.IntPlaceholders == 0)
          for (int k = 0; k < ipLen; ++k) emitInt(k);
        inFraction = true;
        // There is no separator when every fraction digit was trimmed, so 3 with "0.##" gives "3".
        if (!fp.empty()) out += fs.DecimalSeparator;
      }
      continue;
    }
    // emitInt handles grouping, so the pattern's own ',' prints nothing.
    if (c == u',') continue;
    out += c;
  }
  return out;
}

}  // namespace

// NaN and infinities ignore the pattern, and an empty pattern falls back to the general form with
// 15 digits.
String FormatFloat(const String& format, Extended v, const TFormatSettings& fs) {
  TFloatRec r = FloatToDecimal(v);
  if (r.Nan || r.Inf) return SpecialText(r);
  if (format.empty()) return FloatToText(v, TFloatFormat::ffGeneral, 15, 0, fs);
  std::vector<String> sections = SplitSections(format);
  bool neg = r.Negative;
  // The sections format magnitudes; the sign is handled below.
  r.Negative = false;
  // Which section: by the value as the positive section would show it.
  TPattern p0 = Analyse(sections[0]);
  // Zero is judged after rounding by the first section's pattern, so 0.001 with "0.00;-0.00;zero"
  // selects the zero section.
  TFloatRec probe = r;
  if (p0.Scientific) RoundDigits(probe, (p0.IntPlaceholders > 0 ? p0.IntPlaceholders : 1) + p0.DecPlaceholders);
  else RoundDecimals(probe, p0.DecPlaceholders);
  const bool zero = probe.Digits.empty();
  size_t sec = 0;
  if (zero) {
    if (sections.size() >= 3 && !sections[2].empty()) sec = 2;
    // A value that rounds to zero never gets a '-'.
    neg = false;
  } else if (neg && sections.size() >= 2 && !sections[1].empty()) {
    sec = 1;
  }
  const String& f = sections[sec];
  // The chosen section is analysed on its own, because its placeholders may differ from the first
  // section's.
  String s = ApplyPattern(f, Analyse(f), r, fs);
  // A negative section supplies its own sign text, so '-' is only added when the first section is
  // used.
  if (neg && sec == 0) s.insert(s.begin(), u'-');
  return s;
}
String FormatFloat(const String& format, Extended v) { return FormatFloat(format, v, FormatSettings); }

// ---------------------------------------------------------------------------
// StrToFloat.

bool TryStrToFloat(const String& s, Extended& v, const TFormatSettings& fs) {
  // Trims any character up to ' ' at both ends; the text fails if nothing is left.
  size_t i = 0, n = s.size();
  while (i < n && s[i] <= u' ') ++i;
  while (n > i && s[n - 1] <= u' ') --n;
  if (i >= n) return false;
  std::string a;
  // Copies at most one sign into a, the ASCII buffer that from_chars reads.
  if (s[i] == u'+' || s[i] == u'-') a += static_cast<char>(s[i++]);
  String rest = UpperCase(s.substr(i, n - i));
  // NAN and INF match case-insensitively against the rest of the text; NAN refuses a sign, while
  // INF takes one.
  if (rest == u"NAN") {
    if (!a.empty()) return false;
    v = std::numeric_limits<Extended>::quiet_NaN();
    return true;
  }
  if (rest == u"INF") {
    v = a == "-" ? -std::numeric_limits<Extended>::infinity() : std::numeric_limits<Extended>::infinity();
    return true;
  }
  // Digits before and after DecimalSeparator are both optional, but mantissaDigits counts both, so
  // "." alone fails.
  int mantissaDigits = 0;
  while (i < n && s[i] >= u'0' && s[i] <= u'9') { a += static_cast<char>(s[i++]); ++mantissaDigits; }
  // The configured separator is rewritten as '.' for from_chars.
  if (i < n && s[i] == fs.DecimalSeparator) {
    a += '.';
    ++i;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') { a += static_cast<char>(s[i++]); ++mantissaDigits; }
  }
  if (mantissaDigits == 0) return false;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    a += 'e';
    ++i;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) a += static_cast<char>(s[i++]);
    int expDigits = 0;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') { a += static_cast<char>(s[i++]); ++expDigits; }
    // An 'e' needs at least one exponent digit, so "1e" and "1e+" fail.
    if (expDigits == 0) return false;
  }
  // Any character left over, such as a second separator or an inner space, fails the whole parse.
  if (i != n) return false;
  const char* first = a.data();
  // from_chars accepts a leading '-' but not '+', so the '+' is skipped.
  if (*first == '+') ++first;
  Extended x;
  auto res = std::from_chars(first, a.data() + a.size(), x);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow is an error; underflow reads as zero.
    bool expNeg = a.find("e-") != std::string::npos;
    // a holds "e-" only when the exponent is negative, which marks underflow; anything else out of
    // range is overflow.
    if (!expNeg) return false;
    x = 0;
  } else if (res.ec != std::errc() || res.ptr != a.data() + a.size()) {
    return false;
  }
  v = x;
  return true;
}

bool TryStrToFloat(const String& s, Extended& v) { return TryStrToFloat(s, v, FormatSettings); }
bool TryStrToFloat(const String& s, Double& v, const TFormatSettings& fs) {
  Extended x;
  if (!TryStrToFloat(s, x, fs)) return false;
  // Finite values beyond Double's range fail instead of becoming infinity; an explicit INF still
  // passes.
  if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<Double>::max()) return false;
  v = static_cast<Double>(x);
  return true;
}
bool TryStrToFloat(const String& s, Double& v) { return TryStrToFloat(s, v, FormatSettings); }
bool TryStrToFloat(const String& s, Single& v) {
  Extended x;
  if (!TryStrToFloat(s, x, FormatSettings)) return false;
  // Same range rule as the Double overload, applied with the global FormatSettings.
  if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<Single>::max()) return false;
  v = static_cast<Single>(x);
  return true;
}
Extended StrToFloat(const String& s, const TFormatSettings& fs) {
  Extended v;
  // The message quotes the input as given, before trimming.
  if (!TryStrToFloat(s, v, fs)) throw EConvertError(u"'" + s + u"' is not a valid floating point value");
  return v;
}
Extended StrToFloat(const String& s) { return StrToFloat(s, FormatSettings); }
Extended StrToFloatDef(const String& s, Extended def, const TFormatSettings& fs) {
  Extended v;
  // Returns def for any text TryStrToFloat rejects, including overflow.
  return TryStrToFloat(s, v, fs) ? v : def;
}
Extended StrToFloatDef(const String& s, Extended def) { return StrToFloatDef(s, def, FormatSettings); }

}  // namespace vcl
