#include "skin/extended/uQuarnDatetimePicker.h"

#include <algorithm>
#include <array>

#include "platform/rtl/ComStrs.h"
#include "platform/rtl/DateUtils.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/user/CommonDialogs.h"

namespace qn {

namespace {

// Text written by FormatDateTime with a format of the picker's own, read
// back by that same format: what the format shows is read where the format
// put it, what it does not show is kept from the value the text was made
// of. The format's letters follow FormatDateTime's reading of them.
class TFormatReader {
 public:
  TFormatReader(const String& Text, const TFormatSettings& Fs) : FText(Text), FFs(Fs) {}

  bool Read(const String& Format, TDateTime Base, TDateTime& Value) {
    DecodeDateTime(Base, FYear, FMonth, FDay, FHour, FMin, FSec, FMSec);
    if (!Section(Format, 0)) return false;
    SkipBlanks();
    if (FPos != FText.size()) return false;
    // A day the format does not show is carried over from the value; in a
    // shorter month it is that month's last day, not a date refused.
    if (!FDayRead && FMonth >= 1 && FMonth <= 12 && FYear >= 1)
      FDay = std::min(FDay, DaysInAMonth(FYear, FMonth));
    Word hour = FHour;
    if (FMarker != 0) {
      if (hour < 1 || hour > 12) return false;
      hour = Word(hour % 12 + (FMarker == 2 ? 12 : 0));
    }
    TDateTime d, t;
    if (!TryEncodeDate(FYear, FMonth, FDay, d) || !TryEncodeTime(hour, FMin, FSec, FMSec, t)) return false;
    Value = ComposeDateTime(d, t);
    return true;
  }

 private:
  void SkipBlanks() {
    while (FPos < FText.size() && FText[FPos] == u' ') ++FPos;
  }
  // Up to MaxDigits digits, at least one.
  bool Number(size_t MaxDigits, Integer& V) {
    size_t n = 0;
    V = 0;
    while (n < MaxDigits && FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9') {
      V = V * 10 + (FText[FPos++] - u'0');
      ++n;
    }
    return n > 0;
  }
  bool Literal(Char C) {
    // A blank of the format stands for any run of blanks, none included:
    // the text was trimmed, and people type blanks loosely.
    if (C == u' ') {
      SkipBlanks();
      return true;
    }
    if (FPos >= FText.size() || UpCase(FText[FPos]) != UpCase(C)) return false;
    ++FPos;
    return true;
  }
  static Char UpCase(Char C) { return C >= u'a' && C <= u'z' ? Char(C - 32) : C; }
  // The longest of Names the text goes on with; its index.
  template <size_t N>
  bool Name(const std::array<String, N>& Names, Integer& Index) {
    size_t best = 0;
    for (size_t i = 0; i < N; ++i) {
      const String& n = Names[i];
      if (n.empty() || n.size() <= best || FText.size() - FPos < n.size()) continue;
      if (AnsiSameText(FText.substr(FPos, n.size()), n)) {
        best = n.size();
        Index = Integer(i);
      }
    }
    FPos += best;
    return best > 0;
  }
  bool Marker(const String& Am, const String& Pm) {
    const size_t rest = FText.size() - FPos;
    if (!Am.empty() && rest >= Am.size() && AnsiSameText(FText.substr(FPos, Am.size()), Am)) {
      FPos += Am.size();
      FMarker = 1;
      return true;
    }
    if (!Pm.empty() && rest >= Pm.size() && AnsiSameText(FText.substr(FPos, Pm.size()), Pm)) {
      FPos += Pm.size();
      FMarker = 2;
      return true;
    }
    return false;
  }
  static bool StartsWithNoCase(const String& S, size_t I, const char16_t* What) {
    for (size_t k = 0; What[k]; ++k)
      if (I + k >= S.size() || UpCase(S[I + k]) != What[k]) return false;
    return true;
  }
  bool Year(size_t Count) {
    Integer y;
    const size_t at = FPos;
    if (!Number(Count <= 2 ? 2 : 4, y)) return false;
    if (FPos - at <= 2) {
      // A year of one or two digits is placed by the platform's century
      // window. The format's own short year keeps the value's century (a
      // year the person left as shown is the year it was); a short year
      // typed where the format shows four digits is read as the platform's
      // date reading reads it, around today.
      const Integer pivot = Count <= 2 ? Integer(FYear) : Integer(YearOf(vcl::Now()));
      const Integer base = pivot - FFs.TwoDigitYearCenturyWindow;
      y += base / 100 * 100;
      if (FFs.TwoDigitYearCenturyWindow > 0 && y < base) y += 100;
    }
    if (y < 1 || y > 9999) return false;
    FYear = Word(y);
    return true;
  }
  bool Field(size_t MaxDigits, Integer Limit, Word& Out) {
    Integer v;
    if (!Number(MaxDigits, v) || v > Limit) return false;
    Out = Word(v);
    return true;
  }

  bool Section(const String& F, int Depth) {
    if (Depth > 3) return true;
    Char last = u' ';
    size_t i = 0;
    const size_t n = F.size();
    while (i < n) {
      const Char c = F[i];
      Char tok = UpCase(c);
      size_t count = 1;
      while (i + count < n && UpCase(F[i + count]) == tok && tok >= u'A' && tok <= u'Z') ++count;
      if (tok >= u'A' && tok <= u'Z') {
        if (tok == u'M' && last == u'H') tok = u'N';
        if (tok != u'A') last = tok;
      }
      bool ok = true;
      switch (tok) {
        case u'Y': ok = Year(count); i += count; break;
        case u'M':
          if (count <= 2) {
            ok = Field(2, 12, FMonth);
          } else {
            Integer m = 0;
            ok = count == 3 ? Name(FFs.ShortMonthNames, m) : Name(FFs.LongMonthNames, m);
            FMonth = Word(m + 1);
          }
          i += count;
          break;
        case u'D':
          if (count <= 2) {
            ok = Field(2, 31, FDay);
            FDayRead = true;
          } else if (count <= 4) {
            Integer ignored = 0;  // the weekday follows from the date
            ok = count == 3 ? Name(FFs.ShortDayNames, ignored) : Name(FFs.LongDayNames, ignored);
          } else {
            ok = Section(count == 5 ? FFs.ShortDateFormat : FFs.LongDateFormat, Depth + 1);
          }
          i += count;
          break;
        case u'H': ok = Field(2, 23, FHour); i += count; break;
        case u'N': ok = Field(2, 59, FMin); i += std::min<size_t>(count, 2); break;
        case u'S': ok = Field(2, 59, FSec); i += std::min<size_t>(count, 2); break;
        case u'Z': ok = Field(3, 999, FMSec); i += std::min<size_t>(count, 3); break;
        case u'T':
          ok = Section(count == 1 ? FFs.ShortTimeFormat : FFs.LongTimeFormat, Depth + 1);
          i += std::min<size_t>(count, 2);
          break;
        case u'C': {
          ok = Section(FFs.ShortDateFormat, Depth + 1);
          // The time follows only when the value had one: midnight stays.
          const size_t at = FPos;
          SkipBlanks();
          if (ok && FPos < FText.size() && FPos > at) {
            ok = Section(FFs.LongTimeFormat, Depth + 1);
          } else {
            FPos = at;
            if (ok) FHour = FMin = FSec = FMSec = 0;
          }
          i += 1;
          break;
        }
        case u'A':
          if (StartsWithNoCase(F, i, u"AMPM")) {
            ok = Marker(FFs.TimeAMString, FFs.TimePMString);
            i += 4;
          } else if (StartsWithNoCase(F, i, u"AM/PM")) {
            ok = Marker(u"am", u"pm");
            i += 5;
          } else if (StartsWithNoCase(F, i, u"A/P")) {
            ok = Marker(u"a", u"p");
            i += 3;
          } else {
            ok = Literal(c);
            i += 1;
          }
          break;
        case u'/':
          ok = !FFs.DateSeparator || Literal(FFs.DateSeparator);
          ++i;
          break;
        case u':':
          ok = !FFs.TimeSeparator || Literal(FFs.TimeSeparator);
          ++i;
          break;
        case u'\'':
        case u'"': {
          size_t j = i + 1;
          while (j < n && F[j] != c) ok = ok && Literal(F[j++]);
          i = j < n ? j + 1 : j;
          break;
        }
        default:
          ok = Literal(c);
          ++i;
          break;
      }
      if (!ok) return false;
    }
    return true;
  }

  const String& FText;
  const TFormatSettings& FFs;
  size_t FPos = 0;
  Word FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMin = 0, FSec = 0, FMSec = 0;
  int FMarker = 0;  // 1 before noon, 2 after
  bool FDayRead = false;
};

}  // namespace

TQuarnDatetimePicker::TQuarnDatetimePicker(TComponent* AOwner) : TQuarnEdit(AOwner) {
  const TDateTime now = vcl::Now();
  FDateTime = now;
  FDate = DateOf(now);
  FTime = TimeOf(now);
  FMinuteText = u"分钟";
  FSecondsText = u"秒钟";
  FHourText = u"小时";
  FDefineTextTime = u"时间";
  FDefineTextClear = u"清空";
  FDefineTextOK = u"确认";
  FDefineTextToday = u"今天";
  FDefineSuText = u"日";
  FDefineTuText = u"二";
  FDefineThText = u"四";
  FDefineSaText = u"六";
  FDefineFrText = u"五";
  FDefineWeText = u"三";
  FDefineMoText = u"一";

  TQnEditItem* icon = FItems->Add();
  icon->Pos()->SetAlign(agRight);
  icon->Pos()->SetX(28);
  icon->Pos()->SetY(5);
  icon->SetImage(u"QuarnCalendar_18_N");
  icon->SetImageHot(u"QuarnCalendar_18_H");
  SetText(u" ");
  SetReadOnly(true);
  SetWidth(145);
}

TQuarnDatetimePicker::~TQuarnDatetimePicker() {
  // The form goes while this edit is whole: it notifies the edit, and
  // nothing of it is left to call back into a half-destroyed one.
  if (TQnDateTimePickerForm* f = FForm) delete f;
}

// ---------------------------------------------------------------------------
// Text

void TQuarnDatetimePicker::Rebuild() {
  FCheckText = false;
  try {
    ResetDateTimeText();
  } catch (...) {
    FCheckText = true;
    throw;
  }
  FCheckText = true;
}

void TQuarnDatetimePicker::ResetDateTimeText() {
  ++FChangedCount;
  String s;
  if (!FFormat.empty()) s = FormatDateTime(FFormat, DateTime());
  else if (FKind == tkDateTime) s = DateTimeToStr(DateTime());
  else s = DateToStr(FDate);
  SetText(s);
  FOwnText = FText;
  FOwnTextSet = true;
}

void TQuarnDatetimePicker::Split() {
  FDate = DateOf(FDateTime);
  FTime = TimeOf(FDateTime);
}

void TQuarnDatetimePicker::CheckText() {
  if (!FCheckText) return;
  const String s = Trim(FText);
  if (s.empty()) return;
  if (FOwnTextSet && FText == FOwnText) return;
  TDateTime dt = 0;
  if (!Trim(FFormat).empty()) {
    // Text in the picker's own format is read in that format, not in the
    // system's date order; text that does not fit it is left alone and the
    // last value stays.
    TFormatReader reader(s, FormatSettings);
    if (!reader.Read(FFormat, ComposeDateTime(DateOf(FDate), TimeOf(FTime)), dt)) return;
    FDateTime = dt;
    Split();
    FOwnText = FText;
    FOwnTextSet = true;
    return;
  }
  if (TryStrToDateTime(s, dt)) {
    FDateTime = dt;
    Split();
    FOwnText = FText;
    FOwnTextSet = true;
    return;
  }
  MessageBoxW(nullptr, sFailSetCalDateTime, u"Warning", MB_OK | MB_ICONEXCLAMATION);
  FDateTime = vcl::Now();
  Split();
  // The text that could not be read gives way to the value taken instead.
  Rebuild();
}

void TQuarnDatetimePicker::SetText(const String& Value) {
  TQuarnEdit::SetText(Value);
  if (FText != Value) CheckText();
}

void TQuarnDatetimePicker::Change() {
  // The text setter repaints by itself; only the report waits.
  if (FChangedCount > 2) TQuarnEdit::Change();
}

void TQuarnDatetimePicker::DoExit() {
  TQuarnEdit::DoExit();
  CheckText();
  // Text the picker's own format refused is not left standing over the
  // value it did not change: the value's own text comes back.
  if (FCheckText && !Trim(FFormat).empty() && !Trim(FText).empty() && !(FOwnTextSet && FText == FOwnText)) Rebuild();
}

// ---------------------------------------------------------------------------
// Value

TDateTime TQuarnDatetimePicker::DateTime() {
  CheckText();
  FDateTime = ComposeDateTime(DateOf(FDate), TimeOf(FTime));
  return FDateTime;
}

namespace {
// A value the picker takes must be a moment it can show: NaN, an infinity
// or a number beyond 9999-12-31 raises the platform's "Invalid date value"
// before anything is stored.
void CheckPickerValue(TDateTime Value) { DateTimeToTimeStamp(Value); }
}  // namespace

void TQuarnDatetimePicker::SetDateTime(TDateTime Value) {
  CheckPickerValue(Value);
  FCheckText = false;
  FDateTime = Value;
  Split();
  Rebuild();
}

void TQuarnDatetimePicker::SetKind(TQnDateTimeKind Value) {
  if (Value == FKind) return;
  FKind = Value;
  Rebuild();
}

void TQuarnDatetimePicker::SetFormat(const String& Value) {
  if (Value == FFormat) return;
  FFormat = Value;
  Rebuild();
}

void TQuarnDatetimePicker::SetDate(TDate Value) {
  CheckPickerValue(Value);
  if (Value == FDate) return;
  FDate = Value;
  Rebuild();
}

void TQuarnDatetimePicker::SetTime(TTime Value) {
  CheckPickerValue(Value);
  if (Value == FTime) return;
  FTime = Value;
  Rebuild();
}

void TQuarnDatetimePicker::SetMaxDate(TDate Value) {
  CheckPickerValue(Value);
  if (Value != 0 && FMinDate != 0 && Value < FMinDate)
    throw Exception(String(sDateTimeMin), {DateToStr(FMinDate)});
  FMaxDate = Value;
}

void TQuarnDatetimePicker::SetMinDate(TDate Value) {
  CheckPickerValue(Value);
  if (Value != 0 && FMaxDate != 0 && Value > FMaxDate)
    throw Exception(String(sDateTimeMax), {DateToStr(FMaxDate)});
  FMinDate = Value;
}

// ---------------------------------------------------------------------------
// The drop-down

TQnEditItem* TQuarnDatetimePicker::Item0() const { return FItems->Count() > 0 ? FItems->Items(0) : nullptr; }

void TQuarnDatetimePicker::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TQuarnEdit::MouseDown(Button, Shift, X, Y);
  // The right button keeps the edit's own menu and opens nothing.
  if (Button != mbLeft || ComponentState().Contains(csDesigning)) return;
  TQnEditItem* item = Item0();
  if (!item || !item->Visible() || !item->Enabled() || !PtInRect(item->GetRect(), TPoint(X, Y))) return;
  if (item->Tag() != 0) {
    item->SetTag(0);
    if (FForm) FForm->QnLikeMenuDlg1->Stop();
    return;
  }
  OpenForm();
}

void TQuarnDatetimePicker::OpenForm() {
  if (!Parent()) return;
  // One drop-down for the whole process: another edit's is closed first,
  // through its dialog, so that edit hears of it.
  if (QnDateTimePickerForm && QnDateTimePickerForm != FForm) QnDateTimePickerForm->QnLikeMenuDlg1->Stop();
  if (FForm) {
    // Still on its way out after a close.
    TQnDateTimePickerForm* old = FForm;
    FForm = nullptr;
    delete old;
  }
  const TPoint at = Parent()->ClientToScreen(TPoint(Left() + 1, Top() + Height() + 1));
  const TDateTime value = DateTime();
  TQnDateTimePickerForm* f = TCustomForm::Create<TQnDateTimePickerForm>(this);
  FForm = f;
  f->FreeNotification(this);
  try {
    f->SetFormStyle(fsStayOnTop);
    f->SetOnSelected(TNotifyEvent(this, &TQuarnDatetimePicker::DoSelected));
    f->SetAutoClose(FAutoClose);
    f->SetBounds(at.X, at.Y, f->Width(), f->Height());
    f->SetKind(FKind);
    f->SetMaxDate(FMaxDate);
    f->SetMinDate(FMinDate);
    f->SetDateTime(value);
    f->SetTextHour(FHourText);
    f->SetTextMinute(FMinuteText);
    f->SetTextSecond(FSecondsText);
    f->SetTextClear(FDefineTextClear);
    f->SetTextToday(FDefineTextToday);
    f->SetTextOK(FDefineTextOK);
    f->SetTextTime(FDefineTextTime);
    f->SetTextSu(FDefineSuText);
    f->SetTextMo(FDefineMoText);
    f->SetTextTu(FDefineTuText);
    f->SetTextWe(FDefineWeText);
    f->SetTextTh(FDefineThText);
    f->SetTextFr(FDefineFrText);
    f->SetTextSa(FDefineSaText);
    QnDateTimePickerForm = f;
    f->Show();
  } catch (...) {
    FForm = nullptr;
    delete f;
    throw;
  }
  if (TQnEditItem* item = Item0()) item->SetTag(1);
  f->QnLikeMenuDlg1->SetOnMouseClickOutside(TNotifyEvent(this, &TQuarnDatetimePicker::DoMouseClickOutside));
  f->QnLikeMenuDlg1->Capture(f);
}

bool TQuarnDatetimePicker::DroppedDown() const { return FForm && FForm->HandleAllocated() && FForm->Visible(); }

void TQuarnDatetimePicker::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_WANTSPECIALKEY && (Message.WParam == VK_ESCAPE || Message.WParam == VK_RETURN) &&
      DroppedDown()) {
    Message.Result = 1;
    return;
  }
  TQuarnEdit::Dispatch(Message);
}

void TQuarnDatetimePicker::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE && DroppedDown()) {
    Key = 0;
    FForm->QnLikeMenuDlg1->Stop();
    return;
  }
  // Enter with the drop-down open takes the day it shows, as its OK does.
  if (Key == VK_RETURN && DroppedDown()) {
    Key = 0;
    FForm->btnOKClick(FForm);
    return;
  }
  TQuarnEdit::KeyDown(Key, Shift);
}

void TQuarnDatetimePicker::DoMouseClickOutside(TObject*) {
  TQnEditItem* item = Item0();
  if (item && HandleAllocated()) {
    POINT p;
    GetCursorPos(&p);
    const TPoint c = ScreenToClient(TPoint(p.X, p.Y));
    // A press on the icon itself leaves the toggle to MouseDown.
    if (!PtInRect(item->GetRect(), c)) item->SetTag(0);
  }
  if (FForm) FForm->Close();
}

void TQuarnDatetimePicker::DoSelected(TObject* Sender) {
  auto* f = dynamic_cast<TQnDateTimePickerForm*>(Sender);
  if (!f) return;
  FCheckText = false;
  SetDateTime(f->DateTime());
  FCheckText = true;
  if (FOnPickDone) FOnPickDone(this);
}

void TQuarnDatetimePicker::Notification(TComponent* AComponent, TOperation Operation) {
  TQuarnEdit::Notification(AComponent, Operation);
  if (Operation != opRemove || AComponent != FForm || !FForm) return;
  // The form went by itself (picked, pressed outside, closed by code): the
  // icon opens it again at the next press.
  FForm = nullptr;
  if (TQnEditItem* item = Item0()) item->SetTag(0);
}

void InitQuarnDatetimePicker() { RegisterClasses({TQuarnDatetimePicker::StaticClass()}); }

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnDatetimePicker)
