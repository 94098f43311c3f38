// Text forms of typed values: numbers, booleans, dates, Base64 and
// hexadecimal, and the character-set table.
#include <cmath>
#include <cstdio>

#include "platform/rtl/Kernel.h"
#include "xml/PlainXml_qn.h"

namespace qn {

// Process-wide format settings that sdFloatFromString reads with. Until InitPlainXml fills them in
// they are default-constructed, so parsing floats expects InitPlainXml to have run first.
TFormatSettings cXmlFormatSettings;

// Resets every field to a default object before setting the fixed separators and formats, so no
// earlier setting carries over. Then registers TPlainXml; DonePlainXml undoes that registration.
void InitPlainXml() {
  TFormatSettings& f = cXmlFormatSettings;
  f = TFormatSettings();
  f.DecimalSeparator = u'.';
  f.ThousandSeparator = u',';
  f.DateSeparator = u'/';
  f.TimeSeparator = u':';
  f.ListSeparator = u',';
  f.ShortDateFormat = u"m/d/yy";
  f.LongDateFormat = u"mmmm d, yyyy";
  f.TimeAMString = u"am";
  f.TimePMString = u"pm";
  f.ShortTimeFormat = u"h:mm AMPM";
  f.LongTimeFormat = u"h:mm:ss AMPM";
  f.CurrencyString = u"";
  f.CurrencyFormat = 0;
  RegisterClass(TPlainXml::StaticClass());
}

void DonePlainXml() { UnRegisterClass(TPlainXml::StaticClass()); }

// ---------------------------------------------------------------------------
// Numbers and booleans

UTF8String sdIntToString(Integer Value) { return ToUtf8(IntToStr(Value)); }
// Same decimal text as the 32-bit version, through the same IntToStr path.
UTF8String sdInt64ToString(Int64 Value) { return ToUtf8(IntToStr(Value)); }
Integer sdIntFromString(const UTF8String& Value) { return StrToInt(FromUtf8(Value)); }
Int64 sdInt64FromString(const UTF8String& Value) { return StrToInt64(FromUtf8(Value)); }
// Always writes the lowercase words; reading is left to StrToBool.
UTF8String sdBoolToString(bool Value) { return Value ? "true" : "false"; }
bool sdBoolFromString(const UTF8String& Value) { return StrToBool(FromUtf8(Value)); }

// Writes Value with at most SignificantDigits digits. It first scales Value by powers of ten into
// [10^(digits-1), 10^digits) while tracking e, the count of digits before the point. It then
// rounds to an integer mantissa, drops trailing zeros after the point, and places the point,
// padding zeros, or switches to an E exponent.
UTF8String sdFloatToString(double Value, Integer SignificantDigits, bool AllowScientific) {
  // The mantissa must fit an Int64 and the power of ten must be exact in a double; this check
  // keeps digits within 1 to 9.
  if (SignificantDigits < 1 || SignificantDigits > 9) throw Exception(u"significant digits out of range");
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  // Zero is answered here because the scaling loop below would never reach the lower bound for it.
  if (Value == 0) return "0";
  UTF8String sign;
  if (Value < 0) {
    sign = "-";
    Value = -Value;
  }
  Integer digits = SignificantDigits;
  // One rounding per step, in plain doubles, so every build writes the same
  // digits (the unit is compiled without contracted multiply-adds).
  double limit = 1;
  for (Integer i = 0; i < digits; ++i) limit *= 10;
  double tenth = limit / 10;
  // e starts at digits, since a value already in range has exactly that many digits before the
  // point. For example, 123.456 with 6 digits is multiplied three times to 123456, leaving e = 3.
  Integer e = digits;
  while (Value < tenth) {
    Value *= 10;
    --e;
  }
  while (Value >= limit) {
    Value *= 0.1;
    ++e;
  }
  // nearbyint rounds with the current rounding mode (ties to even by default). A value such as
  // 999999.7 rounds up to 1000000, which equals limit.
  Int64 m = static_cast<Int64>(std::nearbyint(Value));
  // The carry adds a digit, so divide back and move the point one place right. In the 999999.7
  // case m becomes 100000 with e = 7, and the padding loop later writes "1000000".
  if (m == static_cast<Int64>(limit)) {
    m /= 10;
    ++e;
  }
  // Only zeros after the point are dropped (digits > e). For 1200 with 6 digits, m = 120000 and e
  // = 4, so m shrinks to 1200 and the loop stops at digits = 4.
  while (m % 10 == 0 && digits > e) {
    m /= 10;
    --digits;
  }
  Integer x = 0;
  // Scientific form is used when the value would need more than one leading zero after the point,
  // or more than two padding zeros before it. For example, 1.5e-5 gives m = 15 with e = -4, so x =
  // -5 and the output is "1.5E-5".
  if (AllowScientific && (e < -1 || e > digits + 2)) {
    x = e - 1;
    e = 1;
  }
  // Now e is the position of the point within t. Trailing zeros are padded when the point lies
  // past the digits, and leading zeros when it lies before them.
  UTF8String t = std::to_string(m);
  while (digits < e) {
    t += '0';
    ++digits;
  }
  while (e < 0) {
    t.insert(t.begin(), '0');
    ++e;
  }
  // When e is 0 the text begins with the point and has no leading "0", as in ".5".
  if (e == 0) t.insert(t.begin(), '.');
  else if (digits > e) t.insert(static_cast<size_t>(e), 1, '.');
  UTF8String r = sign + t;
  if (x != 0) r += "E" + std::to_string(x);
  return r;
}

// Six significant digits with scientific form allowed.
UTF8String sdFloatToString(double Value) { return sdFloatToString(Value, 6, true); }

double sdFloatFromString(const UTF8String& Value) {
  // Read at double width: a number beyond it is refused, as the lenient
  // readers refuse it, not turned into an infinity.
  Double v;
  // The decimal separator comes from cXmlFormatSettings, so the host locale does not change how
  // text is read.
  if (!TryStrToFloat(FromUtf8(Value), v, cXmlFormatSettings))
    throw EConvertError(u"'" + FromUtf8(Value) + u"' is not a valid floating point value");
  return v;
}

// Turns every comma into a point, thousands separators included, so "1,5" becomes "1.5".
UTF8String sdCommaToDot(const UTF8String& Value) {
  UTF8String r = Value;
  for (char& c : r)
    if (c == ',') c = '.';
  return r;
}

// ---------------------------------------------------------------------------
// Dates and times

namespace {

// Moments as milliseconds on a straight line from 0001-01-01 00:00. A
// TDateTime counts its time of day forward even before 1899-12-30, so two
// of them cannot simply be subtracted; and a moment an offset away from the
// first or last day may lie in year 0 or 10000, which no TDateTime holds.
Int64 LinearMs(TDateTime dt) {
  // Date here counts days with 0001-01-01 as day 1, matching DayNumber, and Time counts
  // milliseconds into that day.
  const TTimeStamp ts = DateTimeToTimeStamp(dt);
  return Int64(ts.Date) * MSecsPerDay + ts.Time;
}

TDateTime FromLinearMs(Int64 ms) {
  // Floor division: a negative ms gives a negative remainder, which is moved into [0, MSecsPerDay)
  // by borrowing a day.
  Int64 days = ms / MSecsPerDay, rest = ms % MSecsPerDay;
  if (rest < 0) {
    rest += MSecsPerDay;
    --days;
  }
  // Days outside this range throw a conversion error. A moment pushed past the ends by a zone
  // offset fails here, and sdStringToDateTime turns that into BadDate.
  if (days < 1 || days > DateDelta + 2958465) throw EConvertError(u"Invalid date value");
  TTimeStamp ts;
  ts.Date = Integer(days);
  ts.Time = Integer(rest);
  return TimeStampToDateTime(ts);
}

// The proleptic calendar's day number of a date (0001-01-01 is day 1) and
// back, for any year the host's zone functions take.
Int64 DayNumber(Int64 y, Int64 m, Int64 d) {
  // Counts years from March, so the leap day falls at the end of the year. For example, (1,1,1)
  // gives y = 0, doy = 306, doe = 306, and 306 - 305 = 1; (1,3,1) gives doe = 365, hence day 60.
  y -= m <= 2;
  const Int64 era = (y >= 0 ? y : y - 399) / 400;
  const Int64 yoe = y - era * 400;
  const Int64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const Int64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 305;  // day 1 is 0001-01-01
}

// The inverse of DayNumber with the same March-based year, after the same floor split into days
// and milliseconds. Day 1 gives z = 306, mp = 10, month 1, day 1, year 1.
SYSTEMTIME SystemTimeOf(Int64 ms) {
  Int64 days = ms / MSecsPerDay, rest = ms % MSecsPerDay;
  if (rest < 0) {
    rest += MSecsPerDay;
    --days;
  }
  const Int64 z = days + 305;
  const Int64 era = (z >= 0 ? z : z - 146096) / 146097;
  const Int64 doe = z - era * 146097;
  const Int64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const Int64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const Int64 mp = (5 * doy + 2) / 153;
  const Int64 d = doy - (153 * mp + 2) / 5 + 1;
  const Int64 m = mp < 10 ? mp + 3 : mp - 9;
  SYSTEMTIME st{};
  // Years were counted from March, so January and February belong to the next calendar year.
  st.wYear = Word(yoe + era * 400 + (m <= 2));
  st.wMonth = Word(m);
  st.wDay = Word(d);
  st.wHour = Word(rest / 3600000);
  st.wMinute = Word(rest / 60000 % 60);
  st.wSecond = Word(rest / 1000 % 60);
  st.wMilliseconds = Word(rest % 1000);
  return st;
}

// Day number plus the time of day as fields. It is the inverse of SystemTimeOf for any SYSTEMTIME
// whose fields are in range.
Int64 LinearMs(const SYSTEMTIME& st) {
  return DayNumber(st.wYear, st.wMonth, st.wDay) * MSecsPerDay + st.wHour * 3600000 + st.wMinute * 60000 +
         st.wSecond * 1000 + st.wMilliseconds;
}

// The host knows zones from 1601 on; before it every zone keeps the
// earliest offset it has, its local mean time, so a day of 1601 answers.
constexpr Int64 kFirstZoneMs = Int64(584390) * MSecsPerDay;  // 1601-01-02

// Whole minutes, the text's own unit: local mean times have seconds, and
// the reader must land on the time the writer wrote.
Integer Minutes(Int64 ms) { return Integer(ms >= 0 ? (ms + 30000) / 60000 : -((-ms + 30000) / 60000)); }

// Minutes east of UTC at a moment given in UTC.
Integer OffsetAtUtc(Int64 utcMs) {
  // Moments before kFirstZoneMs are asked about at that day instead, so they get the zone's
  // earliest offset. The offset is local minus UTC.
  SYSTEMTIME u = SystemTimeOf(utcMs < kFirstZoneMs ? kFirstZoneMs : utcMs), l;
  // If the host refuses, the current bias is used. Bias counts minutes west, so it is negated to
  // give minutes east.
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &u, &l)) return -GetTimeZoneBias();
  return Minutes(LinearMs(l) - LinearMs(u));
}

[[noreturn]] void BadDate(const UTF8String& s) {
  throw EConvertError(u"'" + FromUtf8(s) + u"' is not a valid date and time");
}

// Cursor over a date string, held by reference, so the string must outlive the reader. Each failed
// check raises through BadDate with the whole string.
struct TDateReader {
  const UTF8String& S;
  size_t I = 0;
  bool AtEnd() const { return I >= S.size(); }
  // Returns a NUL at the end, so Expect at the end of the text always fails.
  char Peek() const { return AtEnd() ? '\0' : S[I]; }
  // Reads exactly count ASCII digits, failing on a short or non-digit run.
  Integer Digits(size_t count) {
    Integer v = 0;
    for (size_t k = 0; k < count; ++k) {
      if (AtEnd() || S[I] < '0' || S[I] > '9') BadDate(S);
      v = v * 10 + (S[I++] - '0');
    }
    return v;
  }
  void Expect(char c) {
    if (Peek() != c) BadDate(S);
    ++I;
  }
};

}  // namespace

// Current bias in minutes west of UTC, including the daylight or standard part that is active now.
// An invalid answer from the host gives 0.
Integer GetTimeZoneBias() {
  TIME_ZONE_INFORMATION tzi;
  switch (GetTimeZoneInformation(&tzi)) {
    case TIME_ZONE_ID_UNKNOWN: return tzi.Bias;
    case TIME_ZONE_ID_STANDARD: return tzi.Bias + tzi.StandardBias;
    case TIME_ZONE_ID_DAYLIGHT: return tzi.Bias + tzi.DaylightBias;
    default: return 0;
  }
}

// Bias in effect at a given local time, found by converting that local moment to UTC and taking
// UTC minus local. A time that cannot be placed on the line falls back to the bias in effect now.
Integer GetTimeZoneBias(TDateTime LocalTime) {
  Int64 local;
  try {
    local = LinearMs(LocalTime);
  } catch (const EConvertError&) {
    return GetTimeZoneBias();
  }
  // The same 1601 clamp as OffsetAtUtc, so early dates use the earliest offset.
  if (local < kFirstZoneMs) local = kFirstZoneMs;
  SYSTEMTIME l = SystemTimeOf(local), u;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &l, &u)) return GetTimeZoneBias();
  return Minutes(LinearMs(u) - LinearMs(l));
}

// Writes the ISO 8601 form yyyy-mm-ddThh:nn:ss. A zone is added only when the time is written, as
// local offset or Z. A date alone carries no zone.
UTF8String sdDateTimeToString(TDateTime ADate, bool UseDate, bool UseTime, Integer SplitSecondDigits,
                              bool UseLocalBias) {
  char buf[64];
  UTF8String r;
  if (UseDate) {
    Word y, m, d;
    DecodeDate(ADate, y, m, d);
    // Years are zero-padded to four digits, for example 0033-01-05.
    snprintf(buf, sizeof buf, "%.4d-%.2d-%.2d", y, m, d);
    r = buf;
    if (UseTime) r += 'T';
  }
  if (UseTime) {
    Word h, n, s, ms;
    DecodeTime(ADate, h, n, s, ms);
    snprintf(buf, sizeof buf, "%.2d:%.2d:%.2d", h, n, s);
    r += buf;
    // The fraction is cut, not rounded: ms = 45 prints "045", and 2 digits gives ".04". More than
    // 3 digits are written as 3.
    if (SplitSecondDigits >= 1) {
      snprintf(buf, sizeof buf, "%.3d", ms);
      r += '.';
      r.append(buf, static_cast<size_t>(SplitSecondDigits < 3 ? SplitSecondDigits : 3));
    }
    if (UseLocalBias) {
      Integer bias = GetTimeZoneBias(ADate);
      Integer a = bias < 0 ? -bias : bias;
      // Bias is minutes west, so a bias of -60 (an hour east of UTC) writes "+01:00". A bias of 0
      // writes "+00:00", not Z.
      snprintf(buf, sizeof buf, "%s%.2d:%.2d", bias <= 0 ? "+" : "-", a / 60, a % 60);
      r += buf;
    } else {
      r += 'Z';
    }
  }
  return r;
}

// Reads a trimmed yyyy-mm-dd, optionally followed by T, t or a space, hh:nn, an optional :ss and
// fraction, and an optional zone. Anything left over fails.
TDateTime sdStringToDateTime(const UTF8String& ADate, bool UseLocalBias) {
  UTF8String s = sdTrim(ADate);
  TDateReader rd{s};
  // Exactly four year digits; TryEncodeDate then rejects impossible dates such as a 30 February.
  Integer year = rd.Digits(4);
  rd.Expect('-');
  Integer month = rd.Digits(2);
  rd.Expect('-');
  Integer day = rd.Digits(2);
  TDateTime date;
  if (!TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), date)) BadDate(s);
  Integer h = 0, n = 0, sec = 0, ms = 0;
  Integer zoneMinutes = 0;  // east of UTC
  // Whatever follows the date must start a time, so text after the date always enters this branch.
  const bool hasTime = !rd.AtEnd();
  if (hasTime) {
    char sep = rd.Peek();
    if (sep != 'T' && sep != 't' && sep != ' ') BadDate(s);
    ++rd.I;
    h = rd.Digits(2);
    rd.Expect(':');
    n = rd.Digits(2);
    if (rd.Peek() == ':') {
      ++rd.I;
      sec = rd.Digits(2);
      // The fraction may follow seconds only, and a comma is accepted as its mark.
      if (rd.Peek() == '.' || rd.Peek() == ',') {
        ++rd.I;
        Integer count = 0, scale = 100;
        while (!rd.AtEnd() && rd.Peek() >= '0' && rd.Peek() <= '9') {
          // Only the first three fraction digits count and the rest are skipped, so ".1239" is 123
          // ms. A point with no digits fails.
          if (count < 3) ms += (rd.Peek() - '0') * scale;
          scale /= 10;
          ++count;
          ++rd.I;
        }
        if (count == 0) BadDate(s);
      }
    }
    char z = rd.Peek();
    if (z == 'Z' || z == 'z') {
      ++rd.I;
    } else if (z == '+' || z == '-') {
      ++rd.I;
      Integer zh = rd.Digits(2);
      // The colon in the zone is optional, so both +0130 and +01:30 read as 90 minutes east.
      if (rd.Peek() == ':') ++rd.I;
      Integer zm = rd.Digits(2);
      if (zh > 23 || zm > 59) BadDate(s);
      zoneMinutes = (zh * 60 + zm) * (z == '-' ? -1 : 1);
    }
    // Anything after the zone, or an unknown zone letter, lands here.
    if (!rd.AtEnd()) BadDate(s);
  }
  TDateTime time;
  // Checks the time fields; TryEncodeTime rejects values such as hour 24 or minute 60.
  if (!TryEncodeTime(static_cast<Word>(h), static_cast<Word>(n), static_cast<Word>(sec), static_cast<Word>(ms), time))
    BadDate(s);
  TDateTime v = ComposeDateTime(date, time);
  // A date without a time of day is a day, in no zone: it reads as written.
  if (!UseLocalBias || !hasTime) return v;
  // The text's time is UTC unless it names its zone; the result is local.
  const Int64 utc = LinearMs(v) - Int64(zoneMinutes) * 60000;
  try {
    // Adds the local offset in effect at that UTC moment. For example, 12:00+02:00 becomes 10:00
    // UTC, then moves to local time. Without UseLocalBias, the zone is parsed but ignored and the
    // wall time comes back as written.
    return FromLinearMs(utc + Int64(OffsetAtUtc(utc)) * 60000);
  } catch (const EConvertError&) {
    BadDate(s);
  }
}

// Any Exception while parsing, including a malformed date, yields ADefault.
TDateTime sdStringToDateTimeDef(const UTF8String& ADate, TDateTime ADefault, bool UseLocalBias) {
  try {
    return sdStringToDateTime(ADate, UseLocalBias);
  } catch (const Exception&) {
    return ADefault;
  }
}

// ---------------------------------------------------------------------------
// Base64 and hexadecimal

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

[[noreturn]] void StreamLengthError() { throw EFilerError(u"error while calculating streamlength"); }

// Inverse of kBase64; -1 marks a character outside the alphabet.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Decodes groups [0, groups) of s into out (at most limit bytes); "=" is
// only accepted in the last two places of s, and counts as zero bits.
size_t DecodeGroups(const UTF8String& s, size_t groups, Byte* out, size_t limit) {
  // The caller must make s at least 4 * groups characters long, since s is indexed without a
  // check.
  size_t n = 0;
  for (size_t g = 0; g < groups; ++g) {
    Cardinal v = 0;
    for (size_t k = 0; k < 4; ++k) {
      size_t pos = 4 * g + k;
      char c = s[pos];
      int d;
      if (c == '=') {
        // A "=" before the last two places fails. A "=" in the second-to-last place must be
        // followed by another, so "AB=C" is refused.
        if (pos + 2 < s.size()) StreamLengthError();
        if (pos + 1 < s.size() && s[pos + 1] != '=') StreamLengthError();
        d = 0;
      } else {
        d = Base64Value(c);
        if (d < 0) StreamLengthError();
      }
      v = v << 6 | static_cast<Cardinal>(d);
    }
    // Each group yields three bytes, high byte first, until limit stops it. This drops the zero
    // bytes that padding produced.
    for (int k = 2; k >= 0 && n < limit; --k) out[n++] = static_cast<Byte>(v >> (8 * k));
  }
  return n;
}

}  // namespace

// Every 3 bytes become 4 characters. A final group of 1 or 2 bytes is padded with "==" or "=", so
// Count 4 gives 8 characters ending in "==".
UTF8String EncodeBase64Buf(const void* Buffer, Integer Count) {
  if (Count <= 0) return {};
  const Byte* p = static_cast<const Byte*>(Buffer);
  UTF8String r;
  r.reserve(static_cast<size_t>((Count + 2) / 3) * 4);
  for (Integer i = 0; i < Count; i += 3) {
    Cardinal v = Cardinal(p[i]) << 16;
    if (i + 1 < Count) v |= Cardinal(p[i + 1]) << 8;
    if (i + 2 < Count) v |= p[i + 2];
    r += kBase64[(v >> 18) & 63];
    r += kBase64[(v >> 12) & 63];
    r += i + 1 < Count ? kBase64[(v >> 6) & 63] : '=';
    r += i + 2 < Count ? kBase64[v & 63] : '=';
  }
  return r;
}

UTF8String EncodeBase64(const RawByteString& Source) {
  return EncodeBase64Buf(Source.data(), static_cast<Integer>(Source.size()));
}

// Spaces and line breaks are removed first, so wrapped text decodes. What remains must be whole
// groups of four.
RawByteString DecodeBase64(const UTF8String& Source) {
  UTF8String s = sdRemoveControlChars(Source);
  if (s.size() % 4 != 0) StreamLengthError();
  if (s.empty()) return {};
  // s has at least four characters here, so both indexes are valid. With "==" at the end of 8
  // characters, size is 6 - 2 = 4 bytes.
  size_t pads = s[s.size() - 1] == '=' ? (s[s.size() - 2] == '=' ? 2 : 1) : 0;
  size_t size = s.size() / 4 * 3 - pads;
  RawByteString r(size, '\0');
  DecodeGroups(s, s.size() / 4, reinterpret_cast<Byte*>(r.data()), size);
  return r;
}

// Source is rewritten in place without whitespace. Exactly Count bytes are filled and any text
// beyond the needed groups is ignored.
void DecodeBase64Buf(UTF8String& Source, void* Buffer, Integer Count) {
  Source = sdRemoveControlChars(Source);
  if (Count <= 0) return;
  // Count 5 needs 2 groups, that is 8 characters.
  size_t groups = (static_cast<size_t>(Count) + 2) / 3;
  if (Source.size() / 4 < groups) throw EFilerError(u"missing data in binary stream");
  DecodeGroups(Source, groups, static_cast<Byte*>(Buffer), static_cast<size_t>(Count));
}

// Two hex characters per byte after whitespace is removed. An odd length fails before conversion.
RawByteString DecodeBinHex(const UTF8String& Source) {
  UTF8String s = sdRemoveControlChars(Source);
  if (s.size() % 2 != 0) StreamLengthError();
  RawByteString r(s.size() / 2, '\0');
  // A count short of the buffer size means HexToBin stopped early, which is raised as a length
  // error.
  Integer n = HexToBin(s.c_str(), reinterpret_cast<Byte*>(r.data()), static_cast<Integer>(r.size()));
  if (static_cast<size_t>(n) != r.size()) StreamLengthError();
  return r;
}

// Source is rewritten in place, and its stripped length must be exactly 2 * Count.
void DecodeBinhexBuf(UTF8String& Source, void* Buffer, Integer Count) {
  Source = sdRemoveControlChars(Source);
  if (Count < 0 || Source.size() != 2 * static_cast<size_t>(Count)) StreamLengthError();
  if (HexToBin(Source.c_str(), static_cast<Byte*>(Buffer), Count) != Count) StreamLengthError();
}

UTF8String sdRemoveControlChars(const UTF8String& AValue) {
  // Returns the input as is when there is nothing to remove, so no second string is built.
  if (AValue.find_first_of("\t\n\r ") == UTF8String::npos) return AValue;
  UTF8String r;
  r.reserve(AValue.size());
  for (char c : AValue)
    if (c != '\t' && c != '\n' && c != '\r' && c != ' ') r += c;
  return r;
}

// Inserts Chars between chunks of Interval characters, never before the first or after the last.
// Ten characters at Interval 4 give abcd, Chars, efgh, Chars, ij.
UTF8String sdAddControlChars(const UTF8String& AValue, const UTF8String& Chars, Integer Interval) {
  // Empty Chars, a non-positive Interval, or text that fits in one chunk are returned unchanged.
  if (Chars.empty() || Interval <= 0 || AValue.size() <= static_cast<size_t>(Interval)) return AValue;
  UTF8String r;
  r.reserve(AValue.size() + (AValue.size() / static_cast<size_t>(Interval)) * Chars.size());
  for (size_t i = 0; i < AValue.size(); i += static_cast<size_t>(Interval)) {
    if (i) r += Chars;
    r.append(AValue, i, static_cast<size_t>(Interval));
  }
  return r;
}

// ---------------------------------------------------------------------------
// Character sets

namespace {
// Name to code page rows. Lookups walk the table in order and take the first match, so for a code
// page listed under two names, sdCodepageToCharset answers with the earlier one.
const TsdCharsetRow kCharsets[] = {
    {"IBM037", 37}, {"IBM437", 437}, {"IBM500", 500}, {"ASMO-708", 708}, {"ASMO-449+", 709},
    {"BCON V4", 709}, {"Arabic", 710}, {"DOS-720", 720}, {"ibm737", 737}, {"ibm775", 775}, {"ibm850", 850},
    {"ibm852", 852}, {"IBM855", 855}, {"ibm857", 857}, {"IBM00858", 858}, {"IBM860", 860}, {"ibm861", 861},
    {"DOS-862", 862}, {"IBM863", 863}, {"IBM864", 864}, {"IBM865", 865}, {"cp866", 866}, {"ibm869", 869},
    {"IBM870", 870}, {"windows-874", 874}, {"cp875", 875}, {"shift_jis", 932}, {"gb2312", 936},
    {"ks_c_5601-1987", 949}, {"big5", 950}, {"IBM1026", 1026}, {"IBM01047", 1047}, {"IBM01140", 1140},
    {"IBM01141", 1141}, {"IBM01142", 1142}, {"IBM01143", 1143}, {"IBM01144", 1144}, {"IBM01145", 1145},
    {"IBM01146", 1146}, {"IBM01147", 1147}, {"IBM01148", 1148}, {"IBM01149", 1149}, {"utf-16", 1200},
    {"unicodeFFFE", 1201}, {"windows-1250", 1250}, {"windows-1251", 1251}, {"windows-1252", 1252},
    {"windows-1253", 1253}, {"windows-1254", 1254}, {"windows-1255", 1255}, {"windows-1256", 1256},
    {"windows-1257", 1257}, {"windows-1258", 1258}, {"Johab", 1361}, {"macintosh", 10000},
    {"x-mac-japanese", 10001}, {"x-mac-chinesetrad", 10002}, {"x-mac-korean", 10003},
    {"x-mac-arabic", 10004}, {"x-mac-hebrew", 10005}, {"x-mac-greek", 10006}, {"x-mac-cyrillic", 10007},
    {"x-mac-chinesesimp", 10008}, {"x-mac-romanian", 10010}, {"x-mac-ukrainian", 10017},
    {"x-mac-thai", 10021}, {"x-mac-ce", 10029}, {"x-mac-icelandic", 10079}, {"x-mac-turkish", 10081},
    {"x-mac-croatian", 10082}, {"utf-32", 12000}, {"utf-32BE", 12001}, {"x-Chinese_CNS", 20000},
    {"x-cp20001", 20001}, {"x_Chinese-Eten", 20002}, {"x-cp20003", 20003}, {"x-cp20004", 20004},
    {"x-cp20005", 20005}, {"x-IA5", 20105}, {"x-IA5-German", 20106}, {"x-IA5-Swedish", 20107},
    {"x-IA5-Norwegian", 20108}, {"us-ascii", 20127}, {"x-cp20261", 20261}, {"x-cp20269", 20269},
    {"IBM273", 20273}, {"IBM277", 20277}, {"IBM278", 20278}, {"IBM280", 20280}, {"IBM284", 20284},
    {"IBM285", 20285}, {"IBM290", 20290}, {"IBM297", 20297}, {"IBM420", 20420}, {"IBM423", 20423},
    {"IBM424", 20424}, {"x-EBCDIC-KoreanExtended", 20833}, {"IBM-Thai", 20838}, {"koi8-r", 20866},
    {"IBM871", 20871}, {"IBM880", 20880}, {"IBM905", 20905}, {"IBM00924", 20924}, {"EUC-JP", 20932},
    {"x-cp20936", 20936}, {"x-cp20949", 20949}, {"cp1025", 21025}, {"koi8-u", 21866}, {"iso-8859-1", 28591},
    {"iso-8859-2", 28592}, {"iso-8859-3", 28593}, {"iso-8859-4", 28594}, {"iso-8859-5", 28595},
    {"iso-8859-6", 28596}, {"iso-8859-7", 28597}, {"iso-8859-8", 28598}, {"iso-8859-9", 28599},
    {"iso-8859-13", 28603}, {"iso-8859-15", 28605}, {"x-Europa", 29001}, {"iso-8859-8-i", 38598},
    {"iso-2022-jp", 50220}, {"csISO2022JP", 50221}, {"iso-2022-jp", 50222}, {"iso-2022-kr", 50225},
    {"x-cp50227", 50227}, {"euc-jp", 51932}, {"EUC-CN", 51936}, {"euc-kr", 51949}, {"hz-gb-2312", 52936},
    {"GB18030", 54936}, {"x-iscii-de", 57002}, {"x-iscii-be", 57003}, {"x-iscii-ta", 57004},
    {"x-iscii-te", 57005}, {"x-iscii-as", 57006}, {"x-iscii-or", 57007}, {"x-iscii-ka", 57008},
    {"x-iscii-ma", 57009}, {"x-iscii-gu", 57010}, {"x-iscii-pa", 57011}, {"utf-7", 65000}, {"utf-8", 65001},
};

// Pages whose name in the table other XML processors do not know, or know
// as another page: a save declares the name they know for the bytes
// written, and loads read it as well.
const TsdCharsetRow kInterchangeNames[] = {
    {"GBK", 936},           {"MacUkrainian", 10017}, {"MAC-IS", 10079}, {"EUC-TW", 20000},
    {"T.61-8BIT", 20261},   {"ISO_6937", 20269},     {"IBM1160", 20838}, {"GB2312", 20936},
    {"EUC-KR", 20949},      {"ISO-2022-CN", 50227},
};
}  // namespace

// Returns null when the page has no interchange name.
const char* sdInterchangeCharsetName(Integer ACodepage) {
  for (const auto& row : kInterchangeNames)
    if (row.CodePage == ACodepage) return row.Name;
  return nullptr;
}

namespace {
// Case-insensitive only for ASCII letters; equal length is required.
bool SameCharsetName(const char* n, const UTF8String& s) {
  size_t len = std::char_traits<char>::length(n);
  if (len != s.size()) return false;
  for (size_t i = 0; i < len; ++i) {
    char a = n[i], b = s[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
    if (a != b) return false;
  }
  return true;
}
}  // namespace

// Hands out the table itself with its row count through Count. The rows are static, so the pointer
// stays valid.
const TsdCharsetRow* cCharsetTable(Integer& Count) {
  Count = static_cast<Integer>(sizeof(kCharsets) / sizeof(kCharsets[0]));
  return kCharsets;
}

// Case-insensitive ASCII match of the whole name. An empty or unknown name gives ADefault.
Integer sdCharsetToCodePage(const UTF8String& ACharset, Integer ADefault) {
  if (ACharset.empty()) return ADefault;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // Every load asks: rows whose first letter differs are passed over
  // without measuring their names.
  // Nearly every declaration names UTF-8, near the end of the table: it is
  // answered before the walk.
  if (ACharset.size() == 5 && lower(ACharset[0]) == 'u' && lower(ACharset[1]) == 't' && lower(ACharset[2]) == 'f' &&
      ACharset[3] == '-' && ACharset[4] == '8')
    return 65001;
  // Rows are skipped cheaply when their first letter differs.
  const char first = lower(ACharset[0]);
  for (const auto& row : kCharsets) {
    const char* n = row.Name;
    if (lower(n[0]) != first) continue;
    size_t len = std::char_traits<char>::length(n);
    if (len != ACharset.size()) continue;
    bool same = true;
    for (size_t i = 0; i < len && same; ++i) {
      char a = n[i], b = ACharset[i];
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
      same = a == b;
    }
    if (same) return row.CodePage;
  }
  // Interchange names are tried only after the main table, so a name found in both answers from
  // the main table.
  for (const auto& row : kInterchangeNames)
    if (SameCharsetName(row.Name, ACharset)) return row.CodePage;
  return ADefault;
}

TsdStringEncoding sdCharsetToStringEncoding(const UTF8String& ACharset) {
  // An empty or unknown charset counts as UTF-8. For example, "utf-16" gives seUTF16LE, while any
  // other known page, such as windows-1252, gives seAnsi.
  switch (sdCharsetToCodePage(ACharset, 65001)) {
    case 1200: return seUTF16LE;
    case 1201: return seUTF16BE;
    case 65001: return seUTF8;
    default: return seAnsi;
  }
}

// Returns the first row's name for the page; pages not in the table are named "utf-8".
UTF8String sdCodepageToCharset(Integer ACodepage) {
  for (const auto& row : kCharsets)
    if (row.CodePage == ACodepage) return row.Name;
  return "utf-8";
}

}  // namespace qn
