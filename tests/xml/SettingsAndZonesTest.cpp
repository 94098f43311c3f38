// Numbers and dates as people have them: one table of a US, a German and a
// Turkish user's settings in the zones of Adelaide and New York, run
// through the real-number edit, the picker's text (the system's and a
// format of its own), XML typed values with the local bias, form-file
// floats written under one user's settings and read under another's, and
// the calendar's first and last months. The settings and the zone are set
// by each row, so the table means the same on every machine.
#include "tests/skin/extended/DateTimePickerTestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "platform/classes/FormText.h"
#include "platform/vcl/Clipbrd.h"
#include "skin/controls/uQuarnEdit.h"
#include "skin/controls/uQuarnSpinEdit.h"
#include "skin/extended/uQuarnCalendar.h"
#include "xml/PlainXml_qn.h"
#include "tests/common/TestSupport.h"
#include "tests/common/ZoneGuard.h"

namespace t_settings_and_zones_test {

using namespace qn;

namespace {

TFormatSettings German() {
  TFormatSettings f;
  f.DecimalSeparator = u',';
  f.ThousandSeparator = u'.';
  f.DateSeparator = u'.';
  f.ShortDateFormat = u"dd.MM.yyyy";
  f.LongDateFormat = u"dddd, d. MMMM yyyy";
  f.ShortTimeFormat = u"HH:mm";
  f.LongTimeFormat = u"HH:mm:ss";
  f.TimeAMString = f.TimePMString = u"";
  f.LongMonthNames = {u"Januar", u"Februar", u"M\u00E4rz",    u"April",   u"Mai",      u"Juni",
                      u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
  f.ShortMonthNames = {u"Jan", u"Feb", u"M\u00E4r", u"Apr", u"Mai", u"Jun",
                       u"Jul", u"Aug", u"Sep",      u"Okt", u"Nov", u"Dez"};
  return f;
}

TFormatSettings Turkish() {
  TFormatSettings f;
  f.DecimalSeparator = u',';
  f.ThousandSeparator = u'.';
  f.DateSeparator = u'.';
  f.ShortDateFormat = u"d.MM.yyyy";
  f.LongDateFormat = u"d MMMM yyyy dddd";
  f.ShortTimeFormat = u"HH:mm";
  f.LongTimeFormat = u"HH:mm:ss";
  f.TimeAMString = u"\u00D6\u00D6";
  f.TimePMString = u"\u00D6S";
  f.LongMonthNames = {u"Ocak",   u"\u015Eubat",  u"Mart",         u"Nisan",  u"May\u0131s",   u"Haziran",
                      u"Temmuz", u"A\u011Fustos", u"Eyl\u00FCl", u"Ekim", u"Kas\u0131m", u"Aral\u0131k"};
  f.ShortMonthNames = {u"Oca", u"\u015Eub", u"Mar", u"Nis", u"May", u"Haz",
                       u"Tem", u"A\u011Fu", u"Eyl", u"Eki", u"Kas", u"Ara"};
  return f;
}

struct TUser {
  const char* Name;
  TFormatSettings Settings;
};

using qntest::ZoneGuard;

class SettingsAndZones : public pickertest::PickerTest {
 protected:
  void TearDown() override {
    FormatSettings = FSaved;
    PickerTest::TearDown();
  }
  // Text typed over the whole edit (or pasted: the layout of the typing
  // has no keys for the month names of every language), then the focus
  // moved on.
  void Retype(TQuarnPngEdit* E, const String& Text, bool Paste = false) {
    Click(E);
    E->SelectAll();
    if (Paste) {
      Clipboard()->SetAsText(Text);
      InputKeyStroke('V', false, true);
      PumpKeys();
    } else {
      Type(Text);
    }
    Click(FOther);
  }

  // A new file at Path last changed at the local time D; false where the
  // file system cannot hold that time (many stop at 1901).
  static bool Touch(const std::string& Path, TDateTime D) {
    Word y, mo, d, h, mi, sec, ms;
    DecodeDateTime(D, y, mo, d, h, mi, sec, ms);
    std::tm tm{sec, mi, h, d, mo - 1, y - 1900, 0, 0, -1, 0, nullptr};
    const time_t t = mktime(&tm);
    const timespec ts[2] = {{t, long(ms) * 1000000}, {t, long(ms) * 1000000}};
    struct stat st {};
    std::ofstream(Path) << 'x';
    return utimensat(AT_FDCWD, Path.c_str(), ts, 0) == 0 && stat(Path.c_str(), &st) == 0 && st.st_mtime == t;
  }

  TFormatSettings FSaved = FormatSettings;
  TQuarnEdit* FOther = nullptr;
};

TEST_F(SettingsAndZones, NumbersAndDatesUnderEachUsersSettingsAndZone) {
  const TUser users[] = {{"US", TFormatSettings()}, {"German", German()}, {"Turkish", Turkish()}};
  const char* zones[] = {"Australia/Adelaide", "America/New_York"};
  // Dates at the ends of the range, before 1899-12-30 and in summer time.
  const TDateTime dates[] = {DT(2024, 3, 5, 13, 7, 9), DT(2024, 7, 1, 12), DT(1850, 6, 15, 12),
                             DT(1899, 12, 29, 23, 30), DT(1, 1, 1, 0, 0, 1), DT(9999, 12, 31, 23, 59, 59)};
  const double numbers[] = {1.5, -1234.25, 0.125, 12345.5, -0.0625};
  const std::string ageFiles[] = {qntest::MakeTempDir("file_age") + "/age",
                                  "/dev/shm/qn_file_age_" + std::to_string(getpid())};
  for (size_t u = 0; u < std::size(users); ++u)
    for (const char* zone : zones) {
      const TUser& user = users[u];
      SCOPED_TRACE(std::string(user.Name) + " in " + zone);
      FormatSettings = user.Settings;
      ZoneGuard z(zone);
      FOther = Make<TQuarnEdit>(20, 200, 100, 26);

      // The real-number edit: the user's own text, and a typed point, a
      // decimal point unless the user groups thousands with it.
      auto* e = Make<TQuarnEdit>(20, 100, 140, 26);
      e->SetTextKind(tkNumReal);
      for (double v : numbers) {
        e->SetText(FloatToStr(v));
        EXPECT_EQ(double(StrToFloat(e->Text())), v) << ToUtf8(e->Text());
      }
      Retype(e, u"-2.75");
      EXPECT_EQ(double(StrToFloat(e->Text())), FormatSettings.ThousandSeparator == u'.' ? -275 : -2.75) << ToUtf8(e->Text());
      // The user's thousands separators, typed or pasted, leave the number
      // meant; one that groups nothing is refused whole, as is hexadecimal
      // in the integer edit.
      const String g(1, FormatSettings.ThousandSeparator);
      auto* ie = Make<TQuarnEdit>(20, 140, 140, 26);
      ie->SetTextKind(tkNumInt);
      auto* se = Make<TQuarnSpinEdit>(20, 170, 140, 26);
      se->SetMaxValue(100000);
      const struct { TQuarnPngEdit* E; String Text, Want; } pastes[] = {
          {e, FormatFloat(u"#,##0.0", -1234567.5), FloatToStr(-1234567.5)}, {ie, FormatFloat(u"#,##0", 1234), u"1234"},
          {se, FormatFloat(u"#,##0", 12345), u"12345"},
          {e, u"1" + g + u"5", u""}, {e, u"12" + g + u"34" + g + u"567", u""}, {ie, u"0x10", u""},
          {ie, u"$10", u""}, {ie, u"0X7F", u""}, {ie, u"-$1F", u""}};
      for (const auto& r : pastes)
        for (bool paste : {true, false})
          if (paste || !r.Want.empty()) {
            Retype(r.E, r.Text, paste);
            EXPECT_EQ(r.E->Text(), r.Want) << ToUtf8(r.Text);
          }
      delete ie;
      delete se;

      // The picker: the system's text, and formats of its own.
      auto* p = MakePicker();
      p->SetReadOnly(false);
      for (size_t i = 0; i < std::size(dates); ++i) {
        const TDateTime shown = dates[i], typed = dates[(i + 1) % std::size(dates)];
        p->SetDateTime(shown);
        EXPECT_EQ(p->Text(), DateTimeToStr(shown));
        Retype(p, DateTimeToStr(typed));
        EXPECT_EQ(p->DateTime(), typed) << ToUtf8(DateTimeToStr(typed));
        for (const char16_t* format : {u"dd/mm/yyyy hh:nn:ss", u"d mmmm yyyy, hh:nn:ss", u"yyyy/m/d h:n:s"}) {
          p->SetFormat(format);
          p->SetDateTime(shown);
          EXPECT_EQ(p->Text(), FormatDateTime(format, shown));
          Retype(p, FormatDateTime(format, typed), true);
          EXPECT_EQ(p->DateTime(), typed) << ToUtf8(FormatDateTime(format, typed));
        }
        p->SetFormat(String());
      }
      // A year of one or two digits typed for the format's four is read as
      // the system's date reading reads it; the format's own two-digit year
      // keeps the value's century when only the hour changes; a day the
      // format does not show is the last of a shorter month; text the format
      // refuses gives way to the value's own when the edit is left.
      TFormatSettings reading = FormatSettings;
      reading.ShortDateFormat = u"dd/mm/yyyy";
      p->SetFormat(u"dd/mm/yyyy");
      for (const TDate date : {EncodeDate(2024, 3, 6), EncodeDate(2004, 3, 6), EncodeDate(1990, 12, 31)}) {
        Retype(p, FormatDateTime(u"d/m/yy", date));
        EXPECT_EQ(DateOf(p->DateTime()), StrToDate(FormatDateTime(u"d/m/yy", date), reading)) << ToUtf8(p->Text());
      }
      p->SetFormat(u"dd.mm.yy hh:nn");
      for (const TDateTime v : {DT(1960, 3, 5, 10), DT(2080, 3, 5, 10), DT(1, 2, 3, 4), DT(9999, 1, 2, 3)}) {
        p->SetDateTime(v);
        Retype(p, FormatDateTime(u"dd.mm.yy hh:nn", IncHour(v)));
        EXPECT_EQ(p->DateTime(), IncHour(v)) << ToUtf8(DateTimeToStr(v));
      }
      p->SetFormat(u"mmmm yyyy");
      p->SetDateTime(DT(2024, 1, 31, 9));
      Retype(p, FormatDateTime(u"mmmm yyyy", DT(2024, 2, 1)), true);
      EXPECT_EQ(p->DateTime(), DT(2024, 2, 29, 9));
      for (const char16_t* format : {u"dd/mm/yyyy", u"mmmm yyyy"}) {
        p->SetFormat(format);
        Retype(p, format[0] == u'd' ? FormatDateTime(format, DT(2024, 2, 28)).replace(0, 2, u"31") : u"x", true);
        EXPECT_EQ(p->DateTime(), DT(2024, 2, 29, 9)) << ToUtf8(format);
        EXPECT_EQ(p->Text(), FormatDateTime(format, DT(2024, 2, 29))) << ToUtf8(format);
      }
      p->SetFormat(String());
      EXPECT_TRUE(FBoxes.empty());

      // The drop-down starts from the picker's value, TDateTime 0 and
      // midnight too; OK keeps it. FileAge gives the local time a file was
      // last changed, before 1899-12-30 too (in memory where disks stop at 1901).
      for (const TDateTime v : {TDateTime(0), DT(2024, 3, 5), dates[2]}) {
        p->SetDateTime(v);
        TQnDateTimePickerForm* f = Open(p);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(DateOf(f->DateTime()), DateOf(v));
        Click(f->btnOK);
        EXPECT_EQ(Trunc(double(p->DateTime()) * 24), Trunc(double(v) * 24));
      }
      for (const TDateTime d : {DT(1850, 6, 15, 12, 0, 0, 250), dates[3], dates[0], DT(2200, 1, 1, 0, 0, 1, 999)})
        for (const std::string& path : ageFiles) {
          TDateTime age = 0;
          const bool held = Touch(path, d);
          EXPECT_TRUE(!held || (FileAge(FromUtf8(path), age) && age == d)) << ToUtf8(DateTimeToStr(age));
          std::remove(path.c_str());
          if (held) break;
        }

      // XML typed values with the local bias: each reads back as written.
      TPlainXml doc(nullptr);
      doc.SetUseLocalBias(true);
      TXmlNode* n = doc.Root()->NodeNew("v");
      for (TDateTime d : dates) {
        n->SetValueAsDateTime(d);
        EXPECT_EQ(n->GetValueAsDateTime(), d) << n->GetValue();
        EXPECT_EQ(doc.Root()->ReadDateTime("v", 42.0), d) << n->GetValue();
        n->SetValueAsDate(d);
        EXPECT_EQ(n->GetValueAsDateTime(), DateOf(d)) << n->GetValue();
      }
      for (double v : numbers) {
        n->SetValueAsFloat(v);
        EXPECT_EQ(n->GetValueAsFloat(), v) << n->GetValue();
      }
      n->SetValue("1e400");
      EXPECT_THROW(n->GetValueAsFloat(), EConvertError);
      EXPECT_EQ(doc.Root()->ReadFloat("v", 7.0), 7.0);

      // Form-file floats: written under this user's settings and zone,
      // read under the next user's in the other zone.
      p->SetMinDate(EncodeDate(1, 1, 1));
      p->SetMaxDate(EncodeDate(9999, 12, 31));
      p->SetDateTime(DT(1850, 6, 15, 12, 0, 0, 250));
      p->SetName(u"Picker1");
      const std::string text = ComponentToText(p);
      const TDateTime value = p->DateTime(), low = p->MinDate(), high = p->MaxDate();
      delete p;
      {
        FormatSettings = users[(u + 1) % std::size(users)].Settings;
        ZoneGuard other(zone == zones[0] ? zones[1] : zones[0]);
        auto* q = MakePicker(20, 60);
        TextToComponent(text, q);
        EXPECT_EQ(q->DateTime(), value) << text;
        EXPECT_EQ(q->MinDate(), low);
        EXPECT_EQ(q->MaxDate(), high);
        EXPECT_EQ(ComponentToText(q), text);
        delete q;
        FormatSettings = user.Settings;
      }

      // The calendar's first and last months paint, and its keys cross
      // month, year and century ends but not the ends of the range.
      auto* c = Make<TQuarnCalendar>(200, 20, 232, 157);
      struct Step {
        TDate From;
        int Vk;
        TDate To;
      };
      const Step steps[] = {{EncodeDate(9999, 12, 31), VK_RIGHT, EncodeDate(9999, 12, 31)},
                            {EncodeDate(9999, 12, 27), VK_DOWN, EncodeDate(9999, 12, 27)},
                            {EncodeDate(1, 1, 1), VK_LEFT, EncodeDate(1, 1, 1)},
                            {EncodeDate(1, 1, 6), VK_UP, EncodeDate(1, 1, 6)},
                            {EncodeDate(1999, 12, 31), VK_RIGHT, EncodeDate(2000, 1, 1)},
                            {EncodeDate(2000, 1, 1), VK_UP, EncodeDate(1999, 12, 25)}};
      for (const Step& s : steps) {
        c->SetDate(s.From);
        Picture(c);
        ClickCell(c, s.From);
        Key(s.Vk);
        EXPECT_EQ(c->Date(), s.To) << ToUtf8(DateToStr(s.From));
        Picture(c);
      }
      delete c;
      delete e;
      delete FOther;
    }
}

}  // namespace

}  // namespace t_settings_and_zones_test
