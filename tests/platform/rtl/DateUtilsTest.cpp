/*
 * Tests the date and time routines, where a TDateTime's whole part counts days from 1899-12-30 and
 * its fraction is the time of day. The tests cover encoding known dates, rejecting invalid input
 * with EConvertError, round trips over every day of two centuries, rounding to the millisecond,
 * formatting patterns and settings, parsing and calendar arithmetic. ClockGuard installs a fixed
 * clock through SetNowHook so that Now, Date and year-less parsing give fixed results, and its
 * destructor clears the hook so that later code reads the system clock again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/DateUtils.h"

namespace t_date_utils_test {

using namespace vcl;

namespace {
// gtest prints std::string mismatches readably, so EXPECT_USTR compares both sides as UTF-8.
std::string U8(const String& s) { return ToUtf8(s); }
#define EXPECT_USTR(a, b) EXPECT_EQ(U8(a), U8(b))

// Restores the system clock after a test that set a hook.
struct ClockGuard {
  // The lambda captures the value by copy, so the hook stays valid after the constructor returns;
  // passing nullptr in the destructor restores the real clock that the test body relies on after
  // its guard's scope ends.
  explicit ClockGuard(TDateTime fixed) { SetNowHook([fixed] { return fixed; }); }
  ~ClockGuard() { SetNowHook(nullptr); }
};
}  // namespace

TEST(Platform_DateUtils, KnownDates) {
  // Day 0 is 1899-12-30, so 1899-12-31 is day 1 and 1900-01-01 is day 2.
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
  // UnixDateDelta is the day number of 1970-01-01, which is 25569.
  EXPECT_EQ(EncodeDate(1970, 1, 1), UnixDateDelta);
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  // Before day 0 the time is not subtracted: day -1 plus six hours is written as -(1 + 0.25) =
  // -1.25, not -1 + 0.25 = -0.75.
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);  // the time counts forward
  Word y, m, d, h, n, s, z;
  // Decoding reads that convention back: -1.25 gives 1899-12-29 at 06:00.
  DecodeDateTime(-1.25, y, m, d, h, n, s, z);
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, z}), (std::vector<int>{1899, 12, 29, 6, 0, 0, 0}));

  // 2000-01-01 was a Saturday, 2024-02-29 a Thursday, 1900-01-01 a Monday.
  EXPECT_EQ(DayOfWeek(EncodeDate(2000, 1, 1)), 7);
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2000, 1, 1)), DaySaturday);
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 2, 29)), 5);
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2024, 2, 29)), DayThursday);
  EXPECT_EQ(DayOfWeek(EncodeDate(1900, 1, 1)), 2);
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2023, 1, 1)), DaySunday);
  // Day 0 itself fell on a Saturday: 2000-01-01 is 36526 days later, a whole number of weeks (7 x
  // 5218).
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);

  EXPECT_TRUE(IsLeapYear(2000));
  // 1900 is divisible by 100 but not by 400, so it is no leap year; 2000 is divisible by 400, so
  // it is one.
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_EQ(DaysInAMonth(2024, 2), 29);
  EXPECT_EQ(DaysInAMonth(2023, 2), 28);
  // The first index 1 selects the leap-year row, and the second index 1 is February, so months
  // count from 0 in this table.
  EXPECT_EQ(MonthDays[1][1], 29);
  EXPECT_EQ(DayOfTheYear(EncodeDate(2024, 12, 31)), 366);
}

TEST(Platform_DateUtils, InvalidDatesRaise) {
  // Each triple fails for its own reason: February 29 in 2023 and 1900, month 13 or 0, day 0, year
  // 0 or 10000 (outside 1 to 9999), and April 31.
  for (auto [y, m, d] : std::vector<std::array<int, 3>>{
           {2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {2024, 1, 0}, {0, 1, 1}, {10000, 1, 1}, {2024, 4, 31}}) {
    EXPECT_FALSE(IsValidDate(Word(y), Word(m), Word(d))) << y << "-" << m << "-" << d;
    EXPECT_THROW(EncodeDate(Word(y), Word(m), Word(d)), EConvertError);
  }
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
  EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
  // IsValidTime accepts 24:00:00.000, while EncodeTime rejects hour 24 just above.
  EXPECT_TRUE(IsValidTime(24, 0, 0, 0));
  Word y, m, d;
  EXPECT_THROW(DecodeDate(std::nan(""), y, m, d), EConvertError);
  EXPECT_THROW(DecodeDate(1e300, y, m, d), EConvertError);
  // -700000 lies before day -693593 (0001-01-01), so formatting raises as well.
  EXPECT_THROW(FormatDateTime(u"yyyy", -700000.0), EConvertError);

  // A count beyond the whole range of dates raises, however it would scale
  // (a wrapped product once landed on an ordinary date); the last count
  // that fits still steps.
  const TDateTime base = EncodeDate(2000, 1, 1);
  // Days from 0001-01-01 to 9999-12-31 inclusive: 2958465 - (-693593) + 1 = 3652059.
  const Int64 rangeDays = 3652059;
  for (Int64 sign : {1, -1}) {
    // 18446744073709552 x 1000 is 2^64 + 384, so a product that wrapped in 64 bits would look like
    // a mere 384 ms; INT64_MAX / 1000 + 1 is the first count whose milliseconds exceed Int64.
    EXPECT_THROW(UnixToDateTime(sign * 18446744073709552), EConvertError) << sign;
    EXPECT_THROW(UnixToDateTime(sign * (INT64_MAX / 1000 + 1)), EConvertError) << sign;
    EXPECT_THROW(IncMilliSecond(base, sign * INT64_MAX), EConvertError) << sign;
    EXPECT_THROW(IncSecond(base, sign * 18446744073709552), EConvertError) << sign;
    EXPECT_THROW(IncSecond(base, sign * (INT64_MAX / 1000 + 1)), EConvertError) << sign;
    // Each unit's threshold is INT64_MAX divided by that unit's milliseconds, plus one: 60000 per
    // minute and 3600000 per hour.
    EXPECT_THROW(IncMinute(base, sign * (INT64_MAX / 60000 + 1)), EConvertError) << sign;
    EXPECT_THROW(IncHour(base, sign * (INT64_MAX / 3600000 + 1)), EConvertError) << sign;
    // rangeDays x 24 hours is one day more than the range spans, so it leaves 0001 to 9999 from
    // any start without overflowing.
    EXPECT_THROW(IncHour(base, sign * rangeDays * 24), EConvertError) << sign;
    EXPECT_THROW(IncYear(base, Integer(sign) * (1 << 30)), EConvertError) << sign;
    EXPECT_THROW(IncYear(base, Integer(sign) * 10000), EConvertError) << sign;
    EXPECT_THROW(IncDay(base, Integer(sign) * MaxInt), EConvertError) << sign;
    EXPECT_THROW(IncWeek(base, Integer(sign) * MaxInt), EConvertError) << sign;
  }
  // MaxInt months is far more than the 119988 months (9999 x 12) that the range holds.
  EXPECT_THROW(IncMonth(base, MaxInt), EConvertError);
  // (rangeDays - 1) x 86400 seconds is exactly the distance from the first day to the last one, so
  // both ends of the range are reachable.
  EXPECT_DOUBLE_EQ(IncSecond(EncodeDate(1, 1, 1), (rangeDays - 1) * 86400), EncodeDate(9999, 12, 31));
  EXPECT_DOUBLE_EQ(IncHour(EncodeDate(9999, 12, 31), -(rangeDays - 1) * 24), EncodeDate(1, 1, 1));
  EXPECT_DOUBLE_EQ(IncYear(EncodeDate(1, 6, 1), 9998), EncodeDate(9999, 6, 1));
  // (2958465 - 25569) x 86400 = 253402214400 seconds after the epoch, which is 9999-12-31.
  EXPECT_DOUBLE_EQ(UnixToDateTime(253402214400), EncodeDate(9999, 12, 31));
}

// Every day from 1900 to 2100 encodes and decodes to itself, consecutive days
// are consecutive numbers, and the week days cycle.
TEST(Platform_DateUtils, RoundTripOverAllDays) {
  // expected advances by exactly 1 per day, so EncodeDate must give consecutive numbers with no
  // gaps at month or year ends.
  TDateTime expected = EncodeDate(1900, 1, 1);
  Word dow = DayOfWeek(expected);
  for (Word y = 1900; y <= 2100; ++y)
    for (Word m = 1; m <= 12; ++m)
      for (Word d = 1; d <= DaysInAMonth(y, m); ++d) {
        TDateTime dt = EncodeDate(y, m, d);
        ASSERT_EQ(dt, expected) << y << "-" << m << "-" << d;
        Word yy, mm, dd;
        // Adding 0.75 (18:00) checks that DecodeDate drops the time rather than rounding into the
        // next day.
        DecodeDate(dt + 0.75, yy, mm, dd);
        ASSERT_TRUE(yy == y && mm == m && dd == d) << y << "-" << m << "-" << d;
        ASSERT_EQ(DayOfWeek(dt), dow);
        // The count cycles 1 to 7: 7 % 7 + 1 wraps Saturday back to Sunday.
        dow = dow % 7 + 1;
        expected += 1;
      }
}

TEST(Platform_DateUtils, TimesRoundToTheMillisecond) {
  // A 64-bit linear congruential generator with a fixed seed makes the run reproducible; different
  // shifts of the state pick each field.
  UInt64 st = 5;
  for (int i = 0; i < 2000; ++i) {
    st = st * 6364136223846793005ULL + 1442695040888963407ULL;
    Word h = Word(st % 24), n = Word((st >> 8) % 60), s = Word((st >> 16) % 60), z = Word((st >> 24) % 1000);
    // Day is limited to 1 to 28, so it is valid in every month of every year.
    Word y = Word(1 + (st >> 32) % 9999), m = Word(1 + (st >> 44) % 12), d = Word(1 + (st >> 50) % 28);
    TDateTime dt = EncodeDateTime(y, m, d, h, n, s, z);
    Word y2, m2, d2, h2, n2, s2, z2;
    DecodeDateTime(dt, y2, m2, d2, h2, n2, s2, z2);
    ASSERT_EQ((std::array<int, 7>{y, m, d, h, n, s, z}), (std::array<int, 7>{y2, m2, d2, h2, n2, s2, z2}));
  }
  // Just before midnight rounds up to the next day, never to 24:00.
  TDateTime almost = EncodeDate(2000, 1, 1) - 1e-10;
  Word y, m, d, h, n, s, z;
  DecodeDateTime(almost, y, m, d, h, n, s, z);
  EXPECT_EQ((std::array<int, 7>{y, m, d, h, n, s, z}), (std::array<int, 7>{2000, 1, 1, 0, 0, 0, 0}));
  // Formatting rounds the same way, so it never prints 24:00 or the previous date.
  EXPECT_USTR(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", almost), u"2000-01-01 00:00:00.000");
}

TEST(Platform_DateUtils, FormatDateTimePatterns) {
  const TDateTime dt = EncodeDateTime(2024, 2, 29, 13, 5, 9, 42);
  EXPECT_USTR(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", dt), u"2024-02-29 13:05:09.042");
  EXPECT_USTR(FormatDateTime(u"dddd, mmmm d, yyyy", dt), u"Thursday, February 29, 2024");
  // yy keeps the last two digits of the year; ddd and mmm take the short day and month names.
  EXPECT_USTR(FormatDateTime(u"ddd mmm yy", dt), u"Thu Feb 24");
  EXPECT_USTR(FormatDateTime(u"d/m/y", dt), u"29/2/24");
  // mm right after an h is read as minutes, not month; an am/pm marker switches to the 12-hour
  // clock (13 shows as 1) and keeps the case written in the pattern.
  EXPECT_USTR(FormatDateTime(u"h:mm am/pm", dt), u"1:05 pm");   // mm after h is minutes
  EXPECT_USTR(FormatDateTime(u"hh:nn AM/PM", dt), u"01:05 PM");
  EXPECT_USTR(FormatDateTime(u"h:n:s a/p", dt), u"1:5:9 p");
  EXPECT_USTR(FormatDateTime(u"hh:nn ampm", dt), u"01:05 PM");
  EXPECT_USTR(FormatDateTime(u"h:nn", std::trunc(dt) + EncodeTime(0, 7, 0, 0)), u"0:07");
  // On the 12-hour clock midnight shows as 12, not 0.
  EXPECT_USTR(FormatDateTime(u"h am/pm", std::trunc(dt)), u"12 am");
  // A single z prints the milliseconds unpadded, while zzz pads them to three digits (042).
  EXPECT_USTR(FormatDateTime(u"z", dt), u"42");
  // c writes the short date and then the long time, and drops the time entirely when the fraction
  // is zero.
  EXPECT_USTR(FormatDateTime(u"c", dt), u"2/29/2024 1:05:09 PM");
  EXPECT_USTR(FormatDateTime(u"c", std::trunc(dt)), u"2/29/2024");
  EXPECT_USTR(FormatDateTime(u"t|tt", dt), u"1:05 PM|1:05:09 PM");
  EXPECT_USTR(FormatDateTime(u"ddddd|dddddd", dt), u"2/29/2024|Thursday, February 29, 2024");
  // Text in double or single quotes is copied literally, so d and m inside it are not tokens.
  EXPECT_USTR(FormatDateTime(u"\"Day\" d 'of' mmm", dt), u"Day 29 of Feb");
  EXPECT_USTR(FormatDateTime(u"YYYY.MM.DD", dt), u"2024.02.29");
  // yyyy pads year 33 to four digits.
  EXPECT_USTR(FormatDateTime(u"yyyy", EncodeDate(33, 1, 1)), u"0033");

  TFormatSettings fs;
  fs.DateSeparator = u'-';
  fs.TimeSeparator = u'.';
  // LongMonthNames counts from 0, so index 1 is February.
  fs.LongMonthNames[1] = u"Februar";
  // The / and : in a pattern are written as the settings' DateSeparator and TimeSeparator.
  EXPECT_USTR(FormatDateTime(u"m/d/yy h:nn", dt, fs), u"2-29-24 13.05");
  EXPECT_USTR(FormatDateTime(u"mmmm", dt, fs), u"Februar");
  EXPECT_USTR(DateToStr(dt), u"2/29/2024");
  EXPECT_USTR(TimeToStr(dt), u"1:05:09 PM");
  EXPECT_USTR(DateTimeToStr(dt), u"2/29/2024 1:05:09 PM");
  TFormatSettings inv = TFormatSettings::Invariant();
  // The invariant settings pad month and day to two digits and use the 24-hour clock.
  EXPECT_USTR(DateTimeToStr(dt, inv), u"02/29/2024 13:05:09");
}

TEST(Platform_DateUtils, ParsingDatesAndTimes) {
  // The clock is fixed to 2026-06-15, so a date without a year takes 2026, and with it two-digit
  // 30 reads as 2030 and 80 as 1980.
  ClockGuard clock(EncodeDateTime(2026, 6, 15, 10, 0, 0, 0));
  EXPECT_EQ(StrToDate(u"2/29/2024"), EncodeDate(2024, 2, 29));
  EXPECT_EQ(StrToDate(u" 12/31/1999 "), EncodeDate(1999, 12, 31));
  EXPECT_EQ(StrToDate(u"3/4"), EncodeDate(2026, 3, 4));  // this year
  EXPECT_EQ(StrToDate(u"1/2/30"), EncodeDate(2030, 1, 2));  // two-digit years in the window
  EXPECT_EQ(StrToDate(u"1/2/80"), EncodeDate(1980, 1, 2));
  // A four-digit year is taken as written, even year 30.
  EXPECT_EQ(StrToDate(u"1/2/0030"), EncodeDate(30, 1, 2));
  // 1-2-2024 fails because the separator must be the settings' DateSeparator, and 1/2/2024x fails
  // on its trailing text.
  for (const char16_t* bad : {u"2/30/2024", u"13/1/2024", u"", u"2024", u"1/2/3/4", u"a/b/c", u"1-2-2024", u"1/2/2024x"}) {
    // The output is preset to 5 to show that a failed parse leaves it untouched.
    TDateTime dt = 5;
    EXPECT_FALSE(TryStrToDate(bad, dt)) << U8(bad);
    EXPECT_EQ(dt, 5);
  }
  try {
    StrToDate(u"2/30/2024");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_USTR(e.Message(), u"'2/30/2024' is not a valid date");
  }
  TFormatSettings de;
  // The order of fields comes from ShortDateFormat, so dd.MM.yyyy reads the day first.
  de.ShortDateFormat = u"dd.MM.yyyy";
  de.DateSeparator = u'.';
  EXPECT_EQ(StrToDate(u"29.02.2024", de), EncodeDate(2024, 2, 29));
  TFormatSettings iso;
  iso.ShortDateFormat = u"yyyy-mm-dd";
  iso.DateSeparator = u'-';
  EXPECT_EQ(StrToDate(u"2024-02-29", iso), EncodeDate(2024, 2, 29));

  EXPECT_DOUBLE_EQ(StrToTime(u"13:05"), EncodeTime(13, 5, 0, 0));
  EXPECT_DOUBLE_EQ(StrToTime(u"1:05:09 PM"), EncodeTime(13, 5, 9, 0));
  // 12 am is midnight and 12 pm is noon.
  EXPECT_DOUBLE_EQ(StrToTime(u"12:00 am"), 0);
  EXPECT_DOUBLE_EQ(StrToTime(u"12:30 PM"), EncodeTime(12, 30, 0, 0));
  EXPECT_DOUBLE_EQ(StrToTime(u"7 AM"), EncodeTime(7, 0, 0, 0));
  EXPECT_DOUBLE_EQ(StrToTime(u"1:02:03.456"), EncodeTime(1, 2, 3, 456));
  // Parsing rejects 24:00 even though IsValidTime accepts it, rejects an hour above 12 that
  // carries a marker, and rejects a bare 7 while 7 AM parses.
  for (const char16_t* bad : {u"24:00", u"13:00 PM", u"1:60", u"7", u"", u"1:2:3:4"}) {
    TDateTime t;
    EXPECT_FALSE(TryStrToTime(bad, t)) << U8(bad);
  }
  EXPECT_THROW(StrToTime(u"x"), EConvertError);

  EXPECT_DOUBLE_EQ(StrToDateTime(u"2/29/2024 1:05:09 PM"), EncodeDateTime(2024, 2, 29, 13, 5, 9, 0));
  EXPECT_DOUBLE_EQ(StrToDateTime(u"2/29/2024"), EncodeDate(2024, 2, 29));
  EXPECT_DOUBLE_EQ(StrToDateTime(u"13:05"), EncodeTime(13, 5, 0, 0));
  // Parsing builds negative values with the same convention as EncodeDateTime.
  EXPECT_DOUBLE_EQ(StrToDateTime(u"12/29/1899 6:00"), -1.25);
  EXPECT_THROW(StrToDateTime(u"2/29/2024 25:00"), EConvertError);
  // What DateTimeToStr writes, StrToDateTime reads.
  for (TDateTime dt : {EncodeDateTime(2001, 9, 9, 1, 46, 40, 0), EncodeDateTime(1950, 12, 31, 23, 59, 59, 0), EncodeDate(2100, 1, 1)})
    EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(dt)), dt);
}

TEST(Platform_DateUtils, ClockHookAndArithmetic) {
  {
    // The guard's scope ends before the real clock is read below.
    ClockGuard clock(EncodeDateTime(2024, 1, 31, 18, 30, 0, 0));
    EXPECT_EQ(Now(), EncodeDateTime(2024, 1, 31, 18, 30, 0, 0));
    EXPECT_EQ(Date(), EncodeDate(2024, 1, 31));
    // Time is compared within 1e-9 days (about 86 microseconds).
    EXPECT_NEAR(Time(), EncodeTime(18, 30, 0, 0), 1e-9);
    EXPECT_TRUE(IsToday(EncodeDate(2024, 1, 31) + 0.1));
    EXPECT_EQ(Tomorrow(), EncodeDate(2024, 2, 1));
  }
  TDateTime sys = Now();
  EXPECT_GT(sys, EncodeDate(2020, 1, 1));
  EXPECT_LT(sys, EncodeDate(2200, 1, 1));

  const TDateTime jan31 = EncodeDateTime(2023, 1, 31, 8, 0, 0, 0);
  // IncMonth clamps the day to the length of the target month and keeps the time: January 31 gives
  // February 28 in 2023, February 29 thirteen months on in leap 2024, and November 30 two months
  // back.
  EXPECT_DOUBLE_EQ(IncMonth(jan31), EncodeDateTime(2023, 2, 28, 8, 0, 0, 0));
  EXPECT_DOUBLE_EQ(IncMonth(jan31, 13), EncodeDateTime(2024, 2, 29, 8, 0, 0, 0));
  EXPECT_DOUBLE_EQ(IncMonth(jan31, -2), EncodeDateTime(2022, 11, 30, 8, 0, 0, 0));
  EXPECT_DOUBLE_EQ(IncYear(EncodeDate(2024, 2, 29)), EncodeDate(2025, 2, 28));
  EXPECT_DOUBLE_EQ(IncDay(jan31, 1), EncodeDateTime(2023, 2, 1, 8, 0, 0, 0));
  // Four hours back from 02:00 on day 0 crosses into the negative days and lands on 22:00 the day
  // before.
  EXPECT_DOUBLE_EQ(IncHour(EncodeDateTime(1899, 12, 30, 2, 0, 0, 0), -4), EncodeDateTime(1899, 12, 29, 22, 0, 0, 0));
  // The arguments are in reverse order yet the count is positive: 29 days of February 2024.
  EXPECT_EQ(DaysBetween(EncodeDate(2024, 3, 1), EncodeDate(2024, 2, 1)), 29);
  // As raw values these are -1.9583 and 0.0417, 2.0 apart, which would give 2880 minutes; the 120
  // minutes shows that the count follows real time across day 0.
  EXPECT_EQ(MinutesBetween(EncodeDateTime(1899, 12, 29, 23, 0, 0, 0), EncodeDateTime(1899, 12, 30, 1, 0, 0, 0)), 120);
  EXPECT_EQ(YearOf(jan31), 2023);
  EXPECT_EQ(MonthOf(jan31), 1);
  EXPECT_EQ(DayOf(jan31), 31);
  EXPECT_EQ(HourOf(jan31), 8);
  EXPECT_DOUBLE_EQ(StartOfTheMonth(jan31), EncodeDate(2023, 1, 1));
  // The end of the month is its last millisecond, 23:59:59.999.
  EXPECT_DOUBLE_EQ(EndOfTheMonth(EncodeDate(2024, 2, 3)), EncodeDateTime(2024, 2, 29, 23, 59, 59, 999));
  EXPECT_DOUBLE_EQ(DateOf(jan31), EncodeDate(2023, 1, 31));
  EXPECT_DOUBLE_EQ(TimeOf(jan31), EncodeTime(8, 0, 0, 0));
  EXPECT_TRUE(SameDate(jan31, EncodeDate(2023, 1, 31)));
  // One millisecond is enough to order the two values.
  EXPECT_EQ(CompareDateTime(jan31, IncMilliSecond(jan31)), -1);
  // One billion seconds after the epoch is 2001-09-09 01:46:40.
  EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2001, 9, 9, 1, 46, 40, 0)), 1000000000);
  EXPECT_DOUBLE_EQ(UnixToDateTime(0), EncodeDate(1970, 1, 1));
  // -86401 is one day and one second before the epoch, so negative Unix times round trip too.
  EXPECT_EQ(DateTimeToUnix(UnixToDateTime(-86401)), -86401);
}

}  // namespace t_date_utils_test
