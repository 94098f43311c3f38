/*
 * Tests Format, a printf-like routine that takes a pattern and a braced list of typed arguments
 * and raises EConvertError when a conversion and its argument do not match. It also tests the
 * float writers FloatToStr, FloatToStrF, CurrToStr and FormatFloat, and exception classes that
 * build their message through the same formatter. Output depends on a TFormatSettings passed in or
 * on the global FormatSettings, which one test changes and then sets back. Randomized loops check
 * fixed-point output against std::to_chars and currency output against exact integer arithmetic.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

#include "platform/rtl/SysUtils.h"

namespace t_format_test {

using namespace vcl;

namespace {
std::string U8(const String& s) { return ToUtf8(s); }
#define EXPECT_USTR(a, b) EXPECT_EQ(U8(a), U8(b))
}  // namespace

TEST(Platform_Format, IntegersWithWidthAndPrecision) {
  EXPECT_USTR(Format(u"%d", {42}), u"42");
  EXPECT_USTR(Format(u"%-5d|", {42}), u"42   |");
  EXPECT_USTR(Format(u"%5d|", {-42}), u"  -42|");
  // Precision on %d is a minimum digit count with the sign outside it (-5 gives -005), and a
  // precision smaller than the digits never truncates.
  EXPECT_USTR(Format(u"%.3d", {-5}), u"-005");
  EXPECT_USTR(Format(u"%6.3d|", {7}), u"   007|");
  EXPECT_USTR(Format(u"%.1d", {123}), u"123");
  // %u reads the Integer -1 as 32-bit unsigned: 2^32 - 1.
  EXPECT_USTR(Format(u"%u", {-1}), u"4294967295");
  EXPECT_USTR(Format(u"%u", {Cardinal(4000000000u)}), u"4000000000");
  EXPECT_USTR(Format(u"%d", {Cardinal(4000000000u)}), u"4000000000");  // Cardinal travels as Int64
  EXPECT_USTR(Format(u"%d", {Int64(-9223372036854775807LL - 1)}), u"-9223372036854775808");
  // The number of hex digits follows the argument's type: 8 for an Integer and 16 for an Int64, in
  // uppercase.
  EXPECT_USTR(Format(u"%x", {-1}), u"FFFFFFFF");
  EXPECT_USTR(Format(u"%X", {Int64(-1)}), u"FFFFFFFFFFFFFFFF");
  EXPECT_USTR(Format(u"%.5x", {255}), u"000FF");
  EXPECT_USTR(Format(u"%4x|", {10}), u"   A|");
  EXPECT_USTR(Format(u"%D", {7}), u"7");  // types are case-insensitive
}

TEST(Platform_Format, StarsIndexesAndPercent) {
  // * takes the width from the next argument, and a negative width left-justifies like the - flag.
  EXPECT_USTR(Format(u"%*d|", {5, 42}), u"   42|");
  EXPECT_USTR(Format(u"%-*d|", {4, 7}), u"7   |");
  EXPECT_USTR(Format(u"%*d|", {-4, 7}), u"7   |");
  // 2.25 is exact in binary, so this is a true tie, and it rounds away from zero to 2.3.
  EXPECT_USTR(Format(u"%.*f", {1, 2.25}), u"2.3");
  EXPECT_USTR(Format(u"%*.*f|", {7, 3, 3.14159}), u"  3.142|");
  EXPECT_USTR(Format(u"%1:s %0:s", {u"a", u"b"}), u"b a");
  // After the indexed %1:s, a plain %s takes argument 2, the one after the index used.
  EXPECT_USTR(Format(u"%1:s %s %0:s", {u"a", u"b", u"c"}), u"b c a");  // after an index the next argument follows it
  EXPECT_USTR(Format(u"%0:s-%0:s", {u"x"}), u"x-x");
  EXPECT_USTR(Format(u"100%%", {}), u"100%");
  // An index may skip arguments whose types would not suit the conversion.
  EXPECT_USTR(Format(u"%5:s", {1, 2, 3, 4, 5, u"six"}), u"six");
}

TEST(Platform_Format, StringsAndCharacters) {
  String s = u"abcdef";
  // The narrow string is decoded as UTF-8, as the é in the expected text shows.
  AnsiString a = "ansi \xC3\xA9";
  EXPECT_USTR(Format(u"%s", {s}), u"abcdef");
  EXPECT_USTR(Format(u"%.3s", {s}), u"abc");
  EXPECT_USTR(Format(u"%5s|%-5s|", {u"ab", u"cd"}), u"   ab|cd   |");
  EXPECT_USTR(Format(u"%s", {a}), u"ansi \u00e9");
  EXPECT_USTR(Format(u"%s", {"narrow"}), u"narrow");
  // A char16_t and a char each print as a single character.
  EXPECT_USTR(Format(u"%s%s", {u'W', 'c'}), u"Wc");
  EXPECT_USTR(Format(u"%s", {static_cast<const char16_t*>(nullptr)}), u"");
  // The String temporary lives until the end of the full expression, which includes the Format
  // call.
  EXPECT_USTR(Format(u"%s", {IntToStr(12)}), u"12");  // a temporary lives through the call
}

TEST(Platform_Format, FloatingPointConversions) {
  EXPECT_USTR(Format(u"%5.2f", {3.14159}), u" 3.14");
  // Without a precision, %f writes two decimals.
  EXPECT_USTR(Format(u"%f", {2.0}), u"2.00");
  EXPECT_USTR(Format(u"%.0f", {2.5}), u"3");     // half away from zero
  EXPECT_USTR(Format(u"%.f|%.s|", {1.5, u"abc"}), u"2||");
  EXPECT_USTR(Format(u"%.0f", {-2.5}), u"-3");
  EXPECT_USTR(Format(u"%.2f", {0.125}), u"0.13");
  // 2.675 is stored slightly below the tie, so it rounds down.
  EXPECT_USTR(Format(u"%.2f", {2.675}), u"2.67");  // 2.67499999999999982 in binary
  // A negative value that rounds to zero prints without its minus sign.
  EXPECT_USTR(Format(u"%.2f", {-0.001}), u"0.00");
  EXPECT_USTR(Format(u"%.3f", {1e-10}), u"0.000");
  EXPECT_USTR(Format(u"%f", {1.5f}), u"1.50");
  EXPECT_USTR(Format(u"%f", {2.5L}), u"2.50");
  // %e defaults to 15 significant digits and writes the exponent with its sign and at least three
  // digits.
  EXPECT_USTR(Format(u"%e", {1234.5}), u"1.23450000000000E+003");
  // The precision of %e counts significant digits (3 gives 1.23), and a width narrower than the
  // text does not truncate it.
  EXPECT_USTR(Format(u"%8.3e", {1234.5}), u"1.23E+003");
  EXPECT_USTR(Format(u"%12.3e|", {-1234.5}), u"  -1.23E+003|");
  EXPECT_USTR(Format(u"%.2e", {0.000123}), u"1.2E-004");
  EXPECT_USTR(Format(u"%e", {0.0}), u"0.00000000000000E+000");
  // %g writes the shorter form: E20 with no sign or padding, fixed notation for 0.0001, but an
  // exponent for 1e-6.
  EXPECT_USTR(Format(u"%g", {1e20}), u"1E20");
  EXPECT_USTR(Format(u"%g", {0.0001}), u"0.0001");
  EXPECT_USTR(Format(u"%g", {0.000001}), u"1E-6");
  EXPECT_USTR(Format(u"%g", {1.5}), u"1.5");
  EXPECT_USTR(Format(u"%g", {100.0}), u"100");
  EXPECT_USTR(Format(u"%.3g", {1234.5}), u"1.23E3");
  EXPECT_USTR(Format(u"%g", {1.0 / 3}), u"0.333333333333333");
  // %n groups thousands and defaults to two decimals.
  EXPECT_USTR(Format(u"%n", {1234567.891}), u"1,234,567.89");
  EXPECT_USTR(Format(u"%.0n", {-999.5}), u"-1,000");
  EXPECT_USTR(Format(u"%n", {12.0}), u"12.00");
  EXPECT_USTR(Format(u"%m", {1234.5}), u"$1,234.50");
  // With default settings %m puts a negative amount in parentheses.
  EXPECT_USTR(Format(u"%m", {-1234.5}), u"($1,234.50)");
  EXPECT_USTR(Format(u"%.0m", {7.0}), u"$7");
  EXPECT_USTR(Format(u"%f", {std::nan("")}), u"NAN");
  EXPECT_USTR(Format(u"%f", {-HUGE_VAL}), u"-INF");
}

TEST(Platform_Format, SettingsAreHonoured) {
  TFormatSettings fs;
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u'.';
  fs.CurrencyString = u"\u20AC";
  fs.CurrencyFormat = 3;
  fs.NegCurrFormat = 8;
  // As the expected strings show, with these settings the currency sign follows the amount after a
  // space and a negative amount keeps a leading minus.
  EXPECT_USTR(Format(u"%n", {1234567.891}, fs), u"1.234.567,89");
  EXPECT_USTR(Format(u"%m|%m", {1234.5, -2.0}, fs), u"1.234,50 \u20AC|-2,00 \u20AC");
  EXPECT_USTR(FloatToStr(0.5, fs), u"0,5");
}

TEST(Platform_Format, PointersAndBadArguments) {
  // %p writes 16 hex digits, so a null pointer gives sixteen zeros.
  EXPECT_USTR(Format(u"%p", {nullptr}), u"0000000000000000");
  int x = 0;
  EXPECT_EQ(Format(u"%p", {&x}), IntToHex(reinterpret_cast<UInt64>(&x), 16));

  try {
    Format(u"%d", {u"x"});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_USTR(e.Message(), u"Format '%d' invalid or incompatible with argument");
  }
  try {
    Format(u"%d %d", {1});
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_USTR(e.Message(), u"No argument for format '%d %d'");
  }
  // Arguments are not converted between kinds: an integer is refused by %f, and a float or a bool
  // by %s.
  EXPECT_THROW(Format(u"%f", {1}), EConvertError);   // integers are not floats, as on the platform
  EXPECT_THROW(Format(u"%s", {1.5}), EConvertError);
  EXPECT_THROW(Format(u"%s", {true}), EConvertError);
  EXPECT_THROW(Format(u"%y", {1}), EConvertError);
  // A lone % at the end of the pattern is invalid.
  EXPECT_THROW(Format(u"abc%", {}), EConvertError);
  // A * width must come from an integer argument.
  EXPECT_THROW(Format(u"%*d", {u"w", 1}), EConvertError);
  EXPECT_THROW(Format(u"%p", {1}), EConvertError);
}

TEST(Platform_Format, ExceptionsFormatTheirMessage) {
  try {
    // The constructor formats its message with the same rules as Format, and ClassName reports the
    // thrown class even when it is caught as the Exception base.
    throw EConvertError(u"'%s' is bad (%d)", {u"x", 3});
  } catch (const Exception& e) {
    EXPECT_USTR(e.Message(), u"'x' is bad (3)");
    EXPECT_EQ(e.ClassName(), u"EConvertError");
  }
  EXPECT_USTR(Exception::CreateFmt(u"%.2f", {1.0}).Message(), u"1.00");
  // CreateFmt on a derived class builds that class, so the throw is caught as EReadError.
  EXPECT_THROW(throw EReadError::CreateFmt(u"%d", {1}), EReadError);
  EXPECT_EQ(EOSError::CreateFmt(u"%s", {u"x"}).ClassName(), u"EOSError");
}

// Fixed formatting against the C library where both round the same way: the
// digits of values with few significant digits never hit a tie.
TEST(Platform_Format, FixedMatchesReferenceOnNonTies) {
  UInt64 state = 12345;
  for (int i = 0; i < 3000; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The value is a multiple of 1/1024 from -9000 up to just under 10531.25 (20000000 / 1024 -
    // 9000), so it is exact in a double.
    double v = static_cast<double>(static_cast<Int64>(state >> 20) % 20000000) / 1024.0 - 9000.0;
    // The precision is from 0 to 4 digits.
    int prec = static_cast<int>((state >> 8) % 5);
    // printf's %.*f as in the C locale, whatever locale the test runs under.
    char buf[64];
    // to_chars ignores the locale, which gives a C-locale reference.
    std::string ref(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, prec).ptr);
    // A value with at most 10 binary fraction digits is a tie only if its
    // decimal expansion ends exactly at a 5; skip those.
    double scaled = std::fabs(v) * std::pow(10.0, prec);
    // A fractional part of exactly .5 after scaling is a tie, where the two may round differently:
    // for example v = 0.125 at precision 2 scales to 12.5 and is skipped.
    if (std::fabs(scaled - std::floor(scaled) - 0.5) < 1e-9) continue;
    // to_chars keeps the minus on a value that rounds to zero (-0.00), while Format drops it, so
    // the reference drops it when only zeros, the point and the sign remain.
    if (ref == "-0" || ref.rfind("-0.", 0) == 0) {
      if (ref.find_first_not_of("-0.") == std::string::npos) ref = ref.substr(1);
    }
    EXPECT_EQ(U8(Format(u"%.*f", {prec, v})), ref) << v << " prec " << prec;
  }
}

TEST(Platform_Format, FloatToStrAndFloatToStrF) {
  EXPECT_USTR(FloatToStr(0.1), u"0.1");
  EXPECT_USTR(FloatToStr(100), u"100");
  EXPECT_USTR(FloatToStr(-1.5), u"-1.5");
  // FloatToStr writes fixed notation down to 1e-5 and switches to an exponent below it, with 15
  // significant digits at most.
  EXPECT_USTR(FloatToStr(1e-5), u"0.00001");  // 0.00001 is still written fixed
  EXPECT_USTR(FloatToStr(9e-6), u"9E-6");
  EXPECT_USTR(FloatToStr(0.00012), u"0.00012");
  EXPECT_USTR(FloatToStr(123456789012345678901.0), u"1.23456789012346E20");
  EXPECT_USTR(FloatToStr(0.0), u"0");
  // 0.1f widened to double shows the float's binary value to 15 digits.
  EXPECT_USTR(FloatToStr(0.1f), u"0.100000001490116");
  EXPECT_USTR(FloatToStrF(1234.5678, TFloatFormat::ffFixed, 15, 2), u"1234.57");
  EXPECT_USTR(FloatToStrF(1234.5678, TFloatFormat::ffNumber, 15, 1), u"1,234.6");
  // With more integer digits than the precision of 15, ffFixed falls back to exponent form.
  EXPECT_USTR(FloatToStrF(1e20, TFloatFormat::ffFixed, 15, 2), u"1.00000000000000E+020");
  // For ffExponent, 4 is the number of significant digits and 2 the minimum number of exponent
  // digits.
  EXPECT_USTR(FloatToStrF(1234.5, TFloatFormat::ffExponent, 4, 2), u"1.235E+03");
  EXPECT_USTR(FloatToStrF(0.5, TFloatFormat::ffCurrency, 15, 2), u"$0.50");
}

// A currency value is a count of ten-thousandths in 64 bits: CurrToStr
// writes every digit of it, against the count's own digits.
TEST(Platform_Format, CurrToStrKeepsEveryDigitOfTheScaledCount) {
  auto reference = [](Int64 scaled, Char sep) {
    // Working on the unsigned magnitude avoids overflow when negating INT64_MIN: 0 -
    // UInt64(scaled) gives 2^63.
    UInt64 u = scaled < 0 ? UInt64(0) - UInt64(scaled) : UInt64(scaled);
    std::string whole = std::to_string(u / 10000), frac = std::to_string(u % 10000);
    frac.insert(0, 4 - frac.size(), '0');
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    String s = String(scaled < 0 ? u"-" : u"") + String(whole.begin(), whole.end());
    if (!frac.empty()) s += sep + String(frac.begin(), frac.end());
    return s;
  };
  std::vector<Int64> counts{INT64_MAX, INT64_MIN, INT64_MAX - 1, INT64_MIN + 1, 0, 1, -1, 9999, 10000, -50000,
                            123456789012345678};
  UInt64 st = 11;
  for (int i = 0; i < 20000; ++i) {
    st = st * 6364136223846793005ULL + 1442695040888963407ULL;
    // Shifts of 0 to 39 bits spread the magnitudes from the full 64 bits downward, and the low bit
    // picks the sign.
    counts.push_back(Int64(st >> (st % 40)) * ((st & 1) ? -1 : 1));
  }
  // CurrToStr reads the global FormatSettings, so the separator is saved here and set back after
  // the loop.
  const Char old = FormatSettings.DecimalSeparator;
  for (Char sep : {u'.', u','}) {
    FormatSettings.DecimalSeparator = sep;
    for (Int64 c : counts) ASSERT_EQ(U8(CurrToStr(static_cast<Extended>(c) / 10000)), U8(reference(c, sep))) << c;
  }
  FormatSettings.DecimalSeparator = old;
  EXPECT_USTR(CurrToStr(922337203685477.5807L), u"922337203685477.5807");
  EXPECT_USTR(CurrToStr(-922337203685477.5808L), u"-922337203685477.5808");
  // 0.00004 is below the smallest unit of 0.0001, so it writes 0.
  EXPECT_USTR(CurrToStr(0.00004L), u"0");
}

TEST(Platform_Format, FormatFloatPatterns) {
  EXPECT_USTR(FormatFloat(u"0.00", 3.14159), u"3.14");
  EXPECT_USTR(FormatFloat(u"0.00", -3.145), u"-3.15");
  EXPECT_USTR(FormatFloat(u"#,##0.0", 1234567.89), u"1,234,567.9");
  EXPECT_USTR(FormatFloat(u"#,##0.0", 12.0), u"12.0");
  EXPECT_USTR(FormatFloat(u"#,##0", 0.0), u"0");
  // A # before the point drops the leading zero.
  EXPECT_USTR(FormatFloat(u"#.##", 0.5), u".5");
  EXPECT_USTR(FormatFloat(u"#.##", 2.0), u"2");
  EXPECT_USTR(FormatFloat(u"0.0#", 2.5), u"2.5");
  EXPECT_USTR(FormatFloat(u"0.0#", 2.567), u"2.57");
  EXPECT_USTR(FormatFloat(u"000", 7.0), u"007");
  EXPECT_USTR(FormatFloat(u"0", 1234567.0), u"1234567");
  // Sections are positive;negative;zero, and the negative section adds no minus sign of its own.
  EXPECT_USTR(FormatFloat(u"0.00;(0.00)", -1.5), u"(1.50)");
  EXPECT_USTR(FormatFloat(u"0;-0;'zero'", 0.0), u"zero");
  // The zero section is chosen after rounding by the first section: 0.04 at one decimal is 0.0.
  EXPECT_USTR(FormatFloat(u"0.0;-0.0;nil", 0.04), u"nil");  // zero after rounding
  EXPECT_USTR(FormatFloat(u"$#,##0.00", 1234.5), u"$1,234.50");
  EXPECT_USTR(FormatFloat(u"0.00 \"%\"", 12.345), u"12.35 %");
  // E+ always writes the exponent's sign and E- only a minus, and the 0s after it set the minimum
  // number of exponent digits.
  EXPECT_USTR(FormatFloat(u"0.00E+00", 1234.5), u"1.23E+03");
  EXPECT_USTR(FormatFloat(u"0.###E-0", 0.000123), u"1.23E-4");
  // Two integer digits in the pattern shift the exponent: 1234 becomes 12.34E+02.
  EXPECT_USTR(FormatFloat(u"00.00E+00", 1234.0), u"12.34E+02");
  // An empty pattern falls back to the general form of FloatToStr.
  EXPECT_USTR(FormatFloat(u"", 1.5), u"1.5");
}

}  // namespace t_format_test
