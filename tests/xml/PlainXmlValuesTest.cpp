/*
 * Checks how the plain XML library turns typed values into text and back: floats, integers,
 * booleans, date-times with and without a local time-zone bias, Base64 and hex data, and its
 * charset-to-code-page table. Each test first pins exact strings for chosen inputs, then runs
 * seeded random values through a write and a read, so any failure repeats on every run. The date
 * tests set the process time zone with ZoneGuard for their scope, so the biases follow the named
 * zone and not the machine. Dt builds a TDateTime from fields and Ms turns it into whole
 * milliseconds, so times compare exactly and not as doubles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "platform/rtl/DateUtils.h"
#include "xml/PlainXml_qn.h"
#include "tests/common/ZoneGuard.h"

namespace t_plain_xml_values_test {

using namespace qn;

namespace {

using qntest::ZoneGuard;

// Joins a date part and a time part into one TDateTime; each field is narrowed to Word, so it must
// be within what EncodeDate and EncodeTime take.
TDateTime Dt(int y, int m, int d, int h, int n, int s, int ms) {
  return ComposeDateTime(EncodeDate(Word(y), Word(m), Word(d)), EncodeTime(Word(h), Word(n), Word(s), Word(ms)));
}

// Milliseconds since the epoch of TDateTime, for exact comparisons.
Int64 Ms(TDateTime v) { return std::llround(v * MSecsPerDay); }

}  // namespace

TEST(PlainXml_qn_Values, FloatText) {
  // For magnitudes below one the zero before the point is left out, as with -0.25 here and 0.5
  // below.
  EXPECT_EQ(sdFloatToString(-0.25), "-.25");
  EXPECT_EQ(sdFloatToString(100), "100");
  // The second argument is the count of significant digits and the third asks for the exponent
  // form: 123456789 rounded to six digits is 1.23457 times ten to the eighth.
  EXPECT_EQ(sdFloatToString(123456789, 6, true), "1.23457E8");
  EXPECT_EQ(sdFloatToString(123456789, 6, false), "123457000");
  // Even with the exponent form asked for, a value whose exponent fits within the digits is
  // written plainly: 1234567 to six digits gives 1234570.
  EXPECT_EQ(sdFloatToString(1234567, 6, true), "1234570");
  EXPECT_EQ(sdFloatToString(0.5), ".5");
  EXPECT_EQ(sdFloatToString(0.05), ".05");
  // The short form switches to an exponent below .05, so 0.005 becomes 5E-3 rather than .005.
  EXPECT_EQ(sdFloatToString(0.005), "5E-3");
  EXPECT_EQ(sdFloatToString(12.5), "12.5");
  // The exponent form keeps every requested digit, trailing zeros included.
  EXPECT_EQ(sdFloatToString(1e10, 6, true), "1.00000E10");
  EXPECT_EQ(sdFloatToString(0), "0");
  EXPECT_EQ(sdFloatToString(999999.5), "1000000");  // rounds up into the next decade
  // Infinities and NaN have fixed spellings, and the reader takes the same spellings back.
  EXPECT_EQ(sdFloatToString(INFINITY), "INF");
  EXPECT_EQ(sdFloatToString(-INFINITY), "-INF");
  EXPECT_EQ(sdFloatToString(NAN), "NAN");
  EXPECT_TRUE(std::isinf(sdFloatFromString("INF")));
  EXPECT_LT(sdFloatFromString("-INF"), 0);
  EXPECT_TRUE(std::isnan(sdFloatFromString("NAN")));
  // Digit counts of 0 and 10 are both refused.
  EXPECT_THROW(sdFloatToString(1.0, 0, true), Exception);
  EXPECT_THROW(sdFloatToString(1.0, 10, true), Exception);
  // The strict reader takes only a dot as the decimal separator; a comma must first go through
  // sdCommaToDot, as on the last line of this test.
  EXPECT_THROW(sdFloatFromString("1,5"), EConvertError);
  // Beyond a double the strict reader refuses, as the lenient ones do.
  for (const char* huge : {"1e400", "-1e400", "1.8e308"}) {
    EXPECT_THROW(sdFloatFromString(huge), EConvertError) << huge;
    Double ignored;
    // TryStrToFloat with cXmlFormatSettings is the lenient reader compared against; it signals
    // overflow by returning false.
    EXPECT_FALSE(TryStrToFloat(FromUtf8(huge), ignored, cXmlFormatSettings)) << huge;
  }
  // Underflow is no error: a value below the smallest double reads as zero, while the largest
  // finite double reads back exactly.
  EXPECT_EQ(sdFloatFromString("1e-400"), 0.0);
  EXPECT_EQ(sdFloatFromString("1.7976931348623157e308"), 1.7976931348623157e308);
  EXPECT_EQ(sdFloatFromString(sdCommaToDot("1,5")), 1.5);
}

TEST(PlainXml_qn_Values, RandomFloatsParseBackWithinTheirDigits) {
  // Fixed seed, so the same 100000 values run every time.
  std::mt19937_64 rng(17);
  for (int i = 0; i < 100000; ++i) {
    double v;
    // Random bit patterns cover every exponent; NaN, infinities, nonzero values below 1e-300 and
    // values above 1e307 are drawn again.
    do {
      UInt64 bits = rng();
      std::memcpy(&v, &bits, sizeof v);
    } while (!std::isfinite(v) || (v != 0 && std::fabs(v) < 1e-300) || std::fabs(v) > 1e307);
    // Between 1 and 9 significant digits, never the refused 0 or 10.
    Integer digits = 1 + static_cast<Integer>(rng() % 9);
    bool sci = rng() % 2;
    if (!sci && std::fabs(v) > 1e30) sci = true;  // plain form of huge values is only long, not wrong
    // Tiny values are likewise forced into the exponent form.
    if (!sci && v != 0 && std::fabs(v) < 1e-30) sci = true;
    UTF8String s = sdFloatToString(v, digits, sci);
    double back = sdFloatFromString(s);
    // The text holds `digits` significant digits: the error is at most half
    // a unit in the last of them, plus the error of the scaling steps.
    double tol = std::fabs(v) * (0.5 * std::pow(10.0, 1 - digits) + 1e-12);
    // For example, with 3 digits and v = 1234, tol is about 1234 * 0.005 = 6.17, so the text 1230
    // passes.
    ASSERT_LE(std::fabs(back - v), tol) << v << " -> " << s;
  }
}

TEST(PlainXml_qn_Values, IntegersAndBooleans) {
  // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
  EXPECT_EQ(sdIntToString(-2147483647 - 1), "-2147483648");
  // 9007199254740993 is one past 2 to the 53rd, which a double cannot hold, so an exact result
  // shows the 64-bit path keeps every digit.
  EXPECT_EQ(sdInt64ToString(9007199254740993LL), "9007199254740993");
  EXPECT_EQ(sdIntFromString("-42"), -42);
  EXPECT_EQ(sdInt64FromString("123456789012"), 123456789012LL);
  EXPECT_THROW(sdIntFromString("12x"), EConvertError);
  // An empty string is refused like trailing junk and is not read as zero.
  EXPECT_THROW(sdIntFromString(""), EConvertError);
  EXPECT_EQ(sdBoolToString(true), "true");
  EXPECT_EQ(sdBoolToString(false), "false");
  // Reading ignores case and takes -1 and 0 as numeric forms, but any other word throws.
  EXPECT_TRUE(sdBoolFromString("TRUE"));
  EXPECT_FALSE(sdBoolFromString("false"));
  EXPECT_TRUE(sdBoolFromString("-1"));
  EXPECT_FALSE(sdBoolFromString("0"));
  EXPECT_THROW(sdBoolFromString("yes please"), EConvertError);
}

TEST(PlainXml_qn_Values, DateTimeText) {
  // Berlin is one hour ahead in winter and two in summer, which the +01:00 and +02:00 expectations
  // rely on.
  ZoneGuard z("Europe/Berlin");
  TDateTime v = Dt(2010, 3, 7, 14, 5, 9, 120);
  // The flags after the value select the date part, the time part, the count of fraction digits
  // and whether to write the local bias; without the bias the time ends in Z.
  EXPECT_EQ(sdDateTimeToString(v, true, false), "2010-03-07");
  EXPECT_EQ(sdDateTimeToString(v), "2010-03-07T14:05:09Z");
  EXPECT_EQ(sdDateTimeToString(v, true, true, 3, true), "2010-03-07T14:05:09.120+01:00");
  // Two fraction digits cut 120 ms to .12.
  EXPECT_EQ(sdDateTimeToString(v, false, true, 2), "14:05:09.12Z");
  // Summer dates carry the summer bias, whatever today is.
  EXPECT_EQ(sdDateTimeToString(Dt(2010, 7, 1, 8, 0, 0, 0), true, true, 0, true), "2010-07-01T08:00:00+02:00");

  EXPECT_EQ(sdStringToDateTime("2010-03-07"), EncodeDate(2010, 3, 7));
  // The reader accepts a time without seconds and a space in place of the T.
  EXPECT_EQ(Ms(sdStringToDateTime("2010-03-07T14:05")), Ms(Dt(2010, 3, 7, 14, 5, 0, 0)));
  EXPECT_EQ(Ms(sdStringToDateTime("2010-03-07 14:05:09.1")), Ms(Dt(2010, 3, 7, 14, 5, 9, 100)));
  // Digits beyond milliseconds are cut, not rounded: .98765 gives 987 ms.
  EXPECT_EQ(Ms(sdStringToDateTime("2010-03-07T14:05:09.98765Z")), Ms(Dt(2010, 3, 7, 14, 5, 9, 987)));
  // With the bias: the zone of the text says what the time is relative to.
  EXPECT_EQ(Ms(sdStringToDateTime("2010-03-07T14:05:09Z", true)), Ms(Dt(2010, 3, 7, 15, 5, 9, 0)));
  // An offset without a colon is accepted: 08:00 at four hours west is 12:00 UTC, which is 14:00
  // in Berlin's summer.
  EXPECT_EQ(Ms(sdStringToDateTime("2010-07-01T08:00:00-0400", true)), Ms(Dt(2010, 7, 1, 14, 0, 0, 0)));
  EXPECT_EQ(Ms(sdStringToDateTime("2010-07-01T08:00:00+02:00", true)), Ms(Dt(2010, 7, 1, 8, 0, 0, 0)));
  // Each text throws from the strict reader and yields the given default from the Def form: a bare
  // year, unpadded fields, an impossible day, a wrong separator, hour 25, missing minutes, an
  // empty fraction, a one-digit offset and trailing junk.
  for (const char* bad : {"", "2010", "2010-3-7", "2010-02-30", "2010-03-07X14:05", "2010-03-07T25:00",
                          "2010-03-07T14", "2010-03-07T14:05:09.", "2010-03-07T14:05+1", "2010-03-07T14:05Zjunk"}) {
    EXPECT_THROW(sdStringToDateTime(bad), EConvertError) << bad;
    EXPECT_EQ(sdStringToDateTimeDef(bad, 42.0), 42.0);
  }
}

TEST(PlainXml_qn_Values, DateTimeRoundTrips) {
  // One zone without offset and two whose summer times fall in opposite directions from UTC.
  for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York"}) {
    ZoneGuard z(zone);
    std::mt19937 rng(31);
    for (int i = 0; i < 400; ++i) {
      // Winter and summer dates; hours away from the changes.
      int month = (i % 2) ? 1 + int(rng() % 2) : 6 + int(rng() % 3);
      TDateTime v = Dt(1980 + int(rng() % 50), month, 1 + int(rng() % 28), 4 + int(rng() % 19), int(rng() % 60),
                       int(rng() % 60), int(rng() % 1000));
      for (Integer digits = 0; digits <= 3; ++digits) {
        for (bool bias : {false, true}) {
          UTF8String s = sdDateTimeToString(v, true, true, digits, bias);
          // unit is the milliseconds one written digit stands for; for example 14:05:09.987 with
          // one digit is written .9 and must read back as 14:05:09.900.
          Int64 unit = digits == 0 ? 1000 : digits == 1 ? 100 : digits == 2 ? 10 : 1;
          Int64 kept = Ms(v) - Ms(v) % unit;  // the digits not written are cut, not rounded
          ASSERT_EQ(Ms(sdStringToDateTime(s, bias)), kept) << zone << " " << s;
        }
      }
    }
  }
  // Every day of the range, before 1899-12-30 (where the time of day counts
  // forward below 0) and at both ends, in zones of every kind.
  for (const char* zone : {"UTC", "America/New_York", "Australia/Adelaide", "Asia/Kolkata", "Pacific/Apia"}) {
    ZoneGuard z(zone);
    std::mt19937 rng(7);
    // Fixed cases: the first and last second of years 1 and 9999, noon and late evening of the day
    // before TDateTime zero, and an 1850 date.
    std::vector<TDateTime> values{Dt(1, 1, 1, 0, 0, 0, 0), Dt(1, 1, 1, 23, 59, 59, 0), Dt(9999, 12, 31, 0, 0, 0, 0),
                                  Dt(9999, 12, 31, 23, 59, 59, 0), Dt(1899, 12, 29, 12, 0, 0, 0),
                                  Dt(1899, 12, 29, 23, 30, 0, 0), Dt(1850, 6, 15, 12, 0, 0, 0)};
    // 300 random dates over the whole range, in whole seconds because no fraction digits are
    // written below.
    for (int i = 0; i < 300; ++i)
      values.push_back(Dt(1 + int(rng() % 9999), 1 + int(rng() % 12), 1 + int(rng() % 28), 4 + int(rng() % 19),
                          int(rng() % 60), int(rng() % 60), 0));
    for (TDateTime v : values) {
      if (std::string(zone) == "Pacific/Apia" && YearOf(v) == 2011) continue;  // the day the zone skipped
      const UTF8String s = sdDateTimeToString(v, true, true, 0, true);
      // GetTimeZoneBias returns minutes; every bias met must lie within 15 hours either way.
      const Integer bias = GetTimeZoneBias(v);
      ASSERT_LE(std::abs(bias), 15 * 60) << zone << " " << s;
      // Writing with the bias and reading with it must give back the same millisecond, from both
      // the throwing and the defaulting reader.
      ASSERT_EQ(Ms(sdStringToDateTime(s, true)), Ms(v)) << zone << " " << s;
      ASSERT_EQ(sdStringToDateTimeDef(s, 42.0, true), v) << zone << " " << s;
      // A day alone is a day in every zone.
      const TDateTime day = DateOf(v);
      ASSERT_EQ(sdStringToDateTime(sdDateTimeToString(day, true, false), true), day) << zone << " " << s;
    }
  }
  {
    ZoneGuard z("America/New_York");
    // Local mean time, 4:56:02 behind: the bias is west, whole minutes.
    EXPECT_EQ(sdDateTimeToString(Dt(1850, 6, 15, 12, 0, 0, 0), true, true, 0, true), "1850-06-15T12:00:00-04:56");
    // The offset form and the matching UTC time both read back as local noon, so reading uses the
    // same whole-minute bias that writing used.
    EXPECT_EQ(Ms(sdStringToDateTime("1850-06-15T12:00:00-04:56", true)), Ms(Dt(1850, 6, 15, 12, 0, 0, 0)));
    EXPECT_EQ(Ms(sdStringToDateTime("1850-06-15T16:56:00Z", true)), Ms(Dt(1850, 6, 15, 12, 0, 0, 0)));
    // A date without a time reads back as midnight of that date even with the bias on.
    EXPECT_EQ(sdStringToDateTime("2024-05-06", true), EncodeDate(2024, 5, 6));
    // A moment whose local time falls before the first day is no date.
    EXPECT_THROW(sdStringToDateTime("0001-01-01T01:00:00+05:00", true), EConvertError);
    EXPECT_EQ(sdStringToDateTimeDef("0001-01-01T01:00:00+05:00", 42.0, true), 42.0);
  }
  {
    ZoneGuard z("Australia/Adelaide");
    // The second case is year 1, where the zone's offset is +09:14 and no longer the standard half
    // hour.
    EXPECT_EQ(sdDateTimeToString(Dt(1899, 12, 29, 12, 0, 0, 0), true, true, 0, true), "1899-12-29T12:00:00+09:30");
    EXPECT_EQ(sdDateTimeToString(Dt(1, 1, 1, 0, 0, 0, 0), true, true, 0, true), "0001-01-01T00:00:00+09:14");
  }
  {
    ZoneGuard z("Asia/Kolkata");
    EXPECT_EQ(sdStringToDateTime("2024-05-06", true), EncodeDate(2024, 5, 6));
  }
  ZoneGuard z("America/New_York");
  // Bias is the minutes added to local time to give UTC: New York is 300 in winter and 240 in
  // summer.
  EXPECT_EQ(GetTimeZoneBias(Dt(2010, 1, 10, 12, 0, 0, 0)), 300);
  EXPECT_EQ(GetTimeZoneBias(Dt(2010, 7, 10, 12, 0, 0, 0)), 240);
  // Without an argument the bias is for the current moment, so either season's value passes.
  Integer now = GetTimeZoneBias();
  EXPECT_TRUE(now == 300 || now == 240);
}

TEST(PlainXml_qn_Values, Base64AndHex) {
  // RFC 4648 test vectors.
  const char* plain[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar"};
  const char* coded[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(EncodeBase64(plain[i]), coded[i]);
    EXPECT_EQ(DecodeBase64(coded[i]), plain[i]);
  }
  // White space between the groups is skipped.
  EXPECT_EQ(DecodeBase64("Zm9v\r\n YmFy\t"), "foobar");
  // Each of these throws: an incomplete group, a character outside the alphabet, padding at the
  // start or inside, three pads, and five characters split by a space.
  for (const char* bad : {"Zm9", "Zm9v!A==", "Z=9v", "Zg=A", "=Zg=", "Zm9vY===", "Zm 9vY"}) {
    EXPECT_THROW(DecodeBase64(bad), EFilerError) << bad;
  }
  std::mt19937 rng(2);
  for (int i = 0; i < 300; ++i) {
    // Lengths from 0 to 39 bytes, the empty string included.
    std::string bytes(rng() % 40, '\0');
    for (auto& c : bytes) c = static_cast<char>(rng());
    UTF8String enc = EncodeBase64(bytes);
    // Four characters per started group of three bytes: 39 bytes give 13 groups, 52 characters.
    ASSERT_EQ(enc.size(), (bytes.size() + 2) / 3 * 4);
    ASSERT_EQ(DecodeBase64(enc), bytes);
    // The buffer form decodes exactly Count bytes and wants enough groups.
    UTF8String src = enc;
    std::string buf(bytes.size(), '\0');
    if (!bytes.empty()) {
      DecodeBase64Buf(src, buf.data(), static_cast<Integer>(buf.size()));
      ASSERT_EQ(buf, bytes);
      // Without the last group too few characters remain for Count bytes, and that must throw
      // instead of leaving the buffer short.
      UTF8String shortSrc = enc.substr(0, enc.size() - 4);
      EXPECT_THROW(DecodeBase64Buf(shortSrc, buf.data(), static_cast<Integer>(buf.size())), EFilerError);
    }
  }
  // Lines of 76 characters with a break string between them, none at the end.
  std::string raw(200, 'x');
  // 200 bytes give 268 Base64 characters, so lines of 76 make 4 lines and 3 breaks of 4 characters
  // each.
  UTF8String wrapped = sdAddControlChars(EncodeBase64(raw), "\r\n  ", 76);
  EXPECT_EQ(wrapped.substr(76, 4), "\r\n  ");
  EXPECT_EQ(wrapped.size(), 268u + 3 * 4);
  EXPECT_NE(wrapped.substr(wrapped.size() - 2), "  ");
  // The inserted breaks are white space, so decoding ignores them.
  EXPECT_EQ(DecodeBase64(wrapped), raw);
  // An empty break string leaves the text unchanged.
  EXPECT_EQ(sdAddControlChars("abc", "", 1), "abc");

  // Hex decoding takes either case and skips the space; an odd count of digits or a non-hex digit
  // throws.
  EXPECT_EQ(DecodeBinHex("00FFa1 7e"), std::string("\x00\xFF\xA1\x7E", 4));
  EXPECT_THROW(DecodeBinHex("ABC"), EFilerError);
  EXPECT_THROW(DecodeBinHex("ZZ"), EFilerError);
  UTF8String hex = "0102";
  Byte two[2];
  // The buffer form must be given the exact byte count; asking for 1 byte from four hex digits
  // throws.
  DecodeBinhexBuf(hex, two, 2);
  EXPECT_EQ(two[1], 2);
  hex = "0102";
  EXPECT_THROW(DecodeBinhexBuf(hex, two, 1), EFilerError);
}

TEST(PlainXml_qn_Values, CharacterSets) {
  Integer count = 0;
  // cCharsetTable returns the rows and sets count through its argument.
  const TsdCharsetRow* rows = cCharsetTable(count);
  EXPECT_EQ(count, 143);
  EXPECT_STREQ(rows[0].Name, "IBM037");
  EXPECT_STREQ(rows[count - 1].Name, "utf-8");
  // Lookup ignores case, and the second argument comes back when no name matches.
  EXPECT_EQ(sdCharsetToCodePage("WINDOWS-1252", 0), 1252);
  EXPECT_EQ(sdCharsetToCodePage("Shift_JIS", 0), 932);
  EXPECT_EQ(sdCharsetToCodePage("x-iscii-pa", 0), 57011);
  EXPECT_EQ(sdCharsetToCodePage("IBM01145", 0), 1145);
  EXPECT_EQ(sdCharsetToCodePage("no-such-set", 77), 77);
  EXPECT_EQ(sdCodepageToCharset(709), "ASMO-449+");
  EXPECT_EQ(sdCodepageToCharset(50222), "iso-2022-jp");
  // A code page with no row maps back to utf-8.
  EXPECT_EQ(sdCodepageToCharset(12345), "utf-8");
  // UTF-16 means little-endian, unicodeFFFE big-endian, unknown names UTF-8, and iso-8859-1 the
  // ANSI encoding.
  EXPECT_EQ(sdCharsetToStringEncoding("UTF-16"), seUTF16LE);
  EXPECT_EQ(sdCharsetToStringEncoding("unicodeFFFE"), seUTF16BE);
  EXPECT_EQ(sdCharsetToStringEncoding("whatever"), seUTF8);
  EXPECT_EQ(sdCharsetToStringEncoding("iso-8859-1"), seAnsi);
  // Names are found case-blind, the first of equal names winning.
  for (Integer i = 0; i < count; ++i) {
    // first is the earliest row whose name equals row i's, ignoring case; looking up any duplicate
    // must give that row's code page, and the default -1 would show a miss.
    Integer first = i;
    for (Integer j = 0; j < i; ++j)
      if (Utf8CompareText(rows[j].Name, rows[i].Name) == 0) { first = j; break; }
    EXPECT_EQ(sdCharsetToCodePage(rows[i].Name, -1), rows[first].CodePage) << rows[i].Name;
  }
}

}  // namespace t_plain_xml_values_test
