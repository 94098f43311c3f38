// The picker edit: the drop-down opened under the edit by its icon and
// closed by a second icon press, a press outside, a pick or an automatic
// close; the value coming back with its text and one report; the text
// rebuilds and their change events; typed text read back, with the warning
// for unreadable text; and edits or forms freed while the other is open.
#include "tests/skin/extended/DateTimePickerTestSupport.h"

#include <memory>

#include "platform/classes/FormText.h"
#include "platform/rtl/ComStrs.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/StdCtrls.h"

namespace t_u_quarn_datetime_picker_test {

using namespace qn;
using pickertest::TCounter;

namespace {

class uQuarnDatetimePicker : public pickertest::PickerTest {
 protected:
  // Runs the posted release of a closed form.
  void Settle() { Wait(5); }
};

TEST_F(uQuarnDatetimePicker, NewPickerShowsABlankAndItsIcon) {
  auto* p = MakePicker();
  EXPECT_EQ(p->Text(), u" ");
  EXPECT_TRUE(p->ReadOnly());
  EXPECT_EQ(p->Width(), 145);
  EXPECT_EQ(p->ChangedCount(), 0);
  ASSERT_EQ(p->EdItems()->Count(), 1);
  TQnEditItem* icon = p->EdItems()->Items(0);
  EXPECT_EQ(icon->Image(), u"QuarnCalendar_18_N");
  EXPECT_EQ(icon->ImageHot(), u"QuarnCalendar_18_H");
  // Anchored 28 pixels from the right edge; the picture is 18 x 18.
  EXPECT_EQ(icon->GetRect(), TRect(145 - 28, 5, 145 - 10, 23));
  EXPECT_EQ(icon->Tag(), 0);
  EXPECT_EQ(p->DefineOKText(), u"确认");
  EXPECT_EQ(p->DefineSuText(), u"日");
  EXPECT_EQ(p->DefineMoText(), u"一");
  // The value starts as now.
  EXPECT_NEAR(double(p->DateTime()), double(vcl::Now()), 1.0 / 86400);
}

TEST_F(uQuarnDatetimePicker, IconOpensTheFormUnderTheEditAndASecondPressClosesIt) {
  auto* p = MakePicker(30, 50);
  p->SetDateTime(DT(2026, 12, 10, 10, 20, 30));
  TQnDateTimePickerForm* f = Open(p);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(QnDateTimePickerForm, f);
  EXPECT_TRUE(f->Visible());
  EXPECT_EQ(f->Owner(), p);
  EXPECT_EQ(f->FormStyle(), fsStayOnTop);
  EXPECT_TRUE(GetWindowLongW(f->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  const TPoint at = FRoot->ClientToScreen(TPoint(30 + 1, 50 + p->Height() + 1));
  EXPECT_EQ(f->Left(), at.X);
  EXPECT_EQ(f->Top(), at.Y);
  EXPECT_EQ(p->EdItems()->Items(0)->Tag(), 1);
  EXPECT_EQ(f->QnLikeMenuDlg1->DestWin(), f);
  // The form shows the edit's value and its texts.
  EXPECT_EQ(f->qrnclndr1->Date(), EncodeDate(2026, 12, 10));
  EXPECT_EQ(f->lblMinute->Caption(), u"20");
  EXPECT_EQ(f->btnOK->Caption(), u"确认");
  EXPECT_EQ(f->qrnclndr1->TextMo(), u"一");

  // The pointer rests on the icon, outside the form: the form's dialog
  // holds the pointer, so the second press reaches the form first.
  Wait(30);
  EXPECT_TRUE(f->QnLikeMenuDlg1->Captured());
  ClickIcon(p);
  Settle();
  EXPECT_EQ(p->DropDownForm(), nullptr);
  EXPECT_EQ(QnDateTimePickerForm, nullptr);
  EXPECT_EQ(p->EdItems()->Items(0)->Tag(), 0);
  // So the next press opens it again.
  Wait(600);
  ClickIcon(p, -6);
  f = p->DropDownForm();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->Visible());
  // Before the dialog holds the pointer the edit gets the press itself (a
  // little to the right, so it is no double click).
  EXPECT_FALSE(f->QnLikeMenuDlg1->Captured());
  ClickIcon(p, 6);
  Settle();
  EXPECT_EQ(p->DropDownForm(), nullptr);
  EXPECT_EQ(p->EdItems()->Items(0)->Tag(), 0);
  EXPECT_EQ(Open(p) != nullptr, true);
  Wait(30);
  ClickIcon(p);
  Settle();
}

TEST_F(uQuarnDatetimePicker, PressesElsewhereCloseTheForm) {
  auto* p = MakePicker();
  TCounter picks;
  p->SetOnPickDone(TNotifyEvent(&picks, &TCounter::Hit));
  TQnDateTimePickerForm* f = Open(p);
  ASSERT_NE(f, nullptr);
  // A press on the edit's text, away from the icon.
  MoveTo(p, 10, 10);
  Wait(30);
  Press();
  Release();
  Settle();
  EXPECT_EQ(p->DropDownForm(), nullptr);
  EXPECT_EQ(p->EdItems()->Items(0)->Tag(), 0);
  // And one on the root form.
  f = Open(p);
  ASSERT_NE(f, nullptr);
  MoveTo(FRoot.get(), 450, 250);
  Wait(30);
  Press();
  Release();
  Settle();
  EXPECT_EQ(p->DropDownForm(), nullptr);
  EXPECT_EQ(picks.Count, 0);
  // A right press on the icon opens nothing (the edit's menu comes up and
  // Escape closes it).
  const TRect r = p->EdItems()->Items(0)->GetRect();
  MoveTo(p, r.Left + 5, r.Top + 5);
  InputMouseDown(VK_RBUTTON);
  InputMouseUp(VK_RBUTTON);
  InputKeyDown(VK_ESCAPE);
  InputKeyUp(VK_ESCAPE);
  PumpKeys();
  EXPECT_EQ(p->DropDownForm(), nullptr);
}

// With the drop-down open, Esc closes the drop-down and nothing else, the
// keys in the drop-down or still in the edit; with it closed, Esc is the
// form's again (its Cancel button).
TEST_F(uQuarnDatetimePicker, EscClosesTheDropDownAlone) {
  auto* p = MakePicker();
  auto* cancel = Make<TButton>(300, 20, 75, 25);
  cancel->SetCancel(true);
  TCounter cancels;
  cancel->SetOnClick(TNotifyEvent(&cancels, &TCounter::Hit));
  auto esc = [] {
    InputKeyDown(VK_ESCAPE);
    InputKeyUp(VK_ESCAPE);
    Application->ProcessMessages();
  };
  TQnDateTimePickerForm* f = Open(p);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Perform(CM_WANTSPECIALKEY, VK_ESCAPE, 0), 1);
  EXPECT_EQ(p->Perform(CM_WANTSPECIALKEY, VK_ESCAPE, 0), 1);
  esc();
  Settle();
  EXPECT_EQ(p->DropDownForm(), nullptr);
  EXPECT_EQ(p->EdItems()->Items(0)->Tag(), 0);
  EXPECT_EQ(cancels.Count, 0);
  EXPECT_TRUE(FRoot->Visible());
  EXPECT_EQ(p->Perform(CM_WANTSPECIALKEY, VK_ESCAPE, 0), 0);
  Wait(600);
  ASSERT_NE(Open(p), nullptr);
  p->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
  Settle();
  EXPECT_EQ(p->DropDownForm(), nullptr);
  EXPECT_EQ(cancels.Count, 0);
  p->SetFocus();
  esc();
  EXPECT_EQ(cancels.Count, 1);
  // Whichever control of the drop-down has the keys (the calendar after a
  // press on a day that does not close it), Esc closes the drop-down alone.
  p->SetAutoClose(false);
  Wait(600);
  f = Open(p);
  ASSERT_NE(f, nullptr);
  ClickAt(f->qrnclndr1, f->qrnclndr1->Width() / 2, f->qrnclndr1->Height() / 2);
  ASSERT_TRUE(f->qrnclndr1->Focused());
  ASSERT_EQ(p->DropDownForm(), f);
  esc();
  Settle();
  EXPECT_EQ(p->DropDownForm(), nullptr);
  EXPECT_EQ(cancels.Count, 1);
  EXPECT_TRUE(FRoot->Visible());
}

// Whichever control of the drop-down has the keys, however the drop-down
// came up (a click on the icon, or the press sent by code with the pointer
// elsewhere) and wherever the pointer rests (over the drop-down, or outside
// it, where the drop-down's dialog holds it), one Esc closes the drop-down
// and nothing else; in the year editor it applies the typed year first.
TEST_F(uQuarnDatetimePicker, EscFromAnyControlOfTheDropDownClosesItAlone) {
  auto* p = MakePicker();
  auto* cancel = Make<TButton>(300, 20, 75, 25);
  cancel->SetCancel(true);
  TCounter cancels;
  cancel->SetOnClick(TNotifyEvent(&cancels, &TCounter::Hit));
  p->SetDateTime(DT(2026, 12, 10, 10, 20, 30));
  using TPart = TWinControl* (*)(TQuarnDatetimePicker*, TQnDateTimePickerForm*);
  const std::pair<const char*, TPart> parts[] = {
      {"as opened", [](TQuarnDatetimePicker*, TQnDateTimePickerForm*) -> TWinControl* { return nullptr; }},
      {"btnDecYear", [](TQuarnDatetimePicker*, TQnDateTimePickerForm* F) -> TWinControl* { return F->btnDecYear; }},
      {"btnAddYear", [](TQuarnDatetimePicker*, TQnDateTimePickerForm* F) -> TWinControl* { return F->btnAddYear; }},
      {"btnDecMonth", [](TQuarnDatetimePicker*, TQnDateTimePickerForm* F) -> TWinControl* { return F->btnDecMonth; }},
      {"btnAddMonth", [](TQuarnDatetimePicker*, TQnDateTimePickerForm* F) -> TWinControl* { return F->btnAddMonth; }},
      {"the calendar", [](TQuarnDatetimePicker*, TQnDateTimePickerForm* F) -> TWinControl* { return F->qrnclndr1; }},
      {"btnClear", [](TQuarnDatetimePicker*, TQnDateTimePickerForm* F) -> TWinControl* { return F->btnClear; }},
      {"btnGoToday", [](TQuarnDatetimePicker*, TQnDateTimePickerForm* F) -> TWinControl* { return F->btnGoToday; }},
      {"btnOK", [](TQuarnDatetimePicker*, TQnDateTimePickerForm* F) -> TWinControl* { return F->btnOK; }},
  };
  const auto esc = [] {
    InputKeyDown(VK_ESCAPE);
    InputKeyUp(VK_ESCAPE);
    Application->ProcessMessages();
  };
  for (const bool byCode : {false, true})
    for (const bool pointerInside : {true, false})
      for (const auto& [name, part] : parts) {
        const std::string row = std::string(byCode ? "by code, " : "by a click, ") +
                                (pointerInside ? "pointer on the drop-down, " : "pointer outside, ") + name;
        Wait(600);
        const TRect icon = p->EdItems()->Items(0)->GetRect();
        if (byCode) {
          MoveTo(FRoot.get(), 450, 250);
          p->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((icon.Left + icon.Right) / 2, (icon.Top + icon.Bottom) / 2));
          p->Perform(WM_LBUTTONUP, 0, MAKELPARAM((icon.Left + icon.Right) / 2, (icon.Top + icon.Bottom) / 2));
          usertest::Pump();
        } else {
          ClickIcon(p);
        }
        TQnDateTimePickerForm* f = p->DropDownForm();
        ASSERT_NE(f, nullptr) << row;
        // The drop-down has the activation: the focus moves among its
        // controls (the edit under it would take the activation, which
        // closes the drop-down like a press outside).
        ASSERT_EQ(GetActiveWindow(), f->Handle()) << row;
        if (TWinControl* c = part(p, f)) {
          c->SetFocus();
          usertest::Pump();
          ASSERT_EQ(GetFocus(), c->Handle()) << row;
        }
        if (pointerInside) MoveTo(f, f->Width() / 2, f->pnlTime->Top() + 3);
        else MoveTo(FRoot.get(), 450, 250);
        // The dialog takes or gives back the pointer on its next tick.
        Wait(30);
        ASSERT_EQ(f->QnLikeMenuDlg1->Captured(), !pointerInside) << row;
        esc();
        Settle();
        EXPECT_EQ(p->DropDownForm(), nullptr) << row;
        EXPECT_EQ(QnDateTimePickerForm, nullptr) << row;
        EXPECT_EQ(p->EdItems()->Items(0)->Tag(), 0) << row;
        EXPECT_EQ(cancels.Count, 0) << row;
        EXPECT_TRUE(FRoot->Visible()) << row;
        if (p->DropDownForm()) {
          p->DropDownForm()->QnLikeMenuDlg1->Stop();
          Settle();
        }
      }

  // In the year editor Esc applies the year typed; the drop-down stays, and
  // the next Esc closes it, the pointer inside or out.
  for (const bool pointerInside : {true, false}) {
    Wait(600);
    TQnDateTimePickerForm* f = Open(p);
    ASSERT_NE(f, nullptr);
    ClickAt(f->lblYear, f->lblYear->Width() / 2, f->lblYear->Height() / 2);
    ASSERT_TRUE(f->Editor()->Focused());
    Type(u"2031");
    if (pointerInside) MoveTo(f, f->Width() / 2, f->pnlTime->Top() + 3);
    else MoveTo(FRoot.get(), 450, 250);
    Wait(30);
    esc();
    Settle();
    ASSERT_EQ(p->DropDownForm(), f);
    EXPECT_FALSE(f->Editor()->Visible());
    EXPECT_EQ(f->qrnclndr1->Year(), 2031);
    esc();
    Settle();
    EXPECT_EQ(p->DropDownForm(), nullptr);
    EXPECT_EQ(cancels.Count, 0);
  }
}

TEST_F(uQuarnDatetimePicker, NeighbouringMonthDayPicksAtOnce) {
  auto* p = MakePicker();
  p->SetFormat(u"yyyy-mm-dd hh:nn:ss.zzz");
  p->SetDateTime(DT(2026, 12, 10, 10, 20, 30));
  TCounter picks;
  p->SetOnPickDone(TNotifyEvent(&picks, &TCounter::Hit));
  TQnDateTimePickerForm* f = Open(p);
  ASSERT_NE(f, nullptr);
  // 2 January 2027 is greyed in the last row of December.
  const TDayCell* cell = CellOf(f->qrnclndr1, EncodeDate(2027, 1, 2));
  ASSERT_NE(cell, nullptr);
  EXPECT_FALSE(cell->IsValidDayOfMonth);
  // From the edit (where the drop-down holds the pointer, to learn of a
  // press outside) onto the day, pressed in the same instant as a quick
  // hand does: the move and the press come in one go.
  MoveTo(p, 20, 13);
  AdvanceClock(50);
  usertest::Pump();
  ASSERT_EQ(GetCapture(), f->Handle());
  const TPoint at = f->qrnclndr1->ClientToScreen(
      TPoint((cell->Rect.Left + cell->Rect.Right) / 2, (cell->Rect.Top + cell->Rect.Bottom) / 2));
  InputMouseMove(at.X, at.Y);
  InputMouseDown(VK_LBUTTON);
  InputMouseUp(VK_LBUTTON);
  usertest::Pump();
  EXPECT_EQ(picks.Count, 1);
  EXPECT_EQ(p->DateTime(), DT(2027, 1, 2, 10, 20, 30, 1));
  EXPECT_EQ(p->Text(), u"2027-01-02 10:20:30.001");
  Settle();
  EXPECT_EQ(p->DropDownForm(), nullptr);
  EXPECT_EQ(p->EdItems()->Items(0)->Tag(), 0);

  // Without AutoClose a day only moves the focus.
  p->SetAutoClose(false);
  f = Open(p);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->AutoClose());
  ClickCell(f->qrnclndr1, EncodeDate(2027, 1, 20));
  Settle();
  EXPECT_EQ(picks.Count, 1);
  EXPECT_EQ(p->DropDownForm(), f);
  EXPECT_EQ(f->qrnclndr1->Date(), EncodeDate(2027, 1, 20));
  Click(f->btnOK);
  Settle();
  EXPECT_EQ(picks.Count, 2);
  EXPECT_EQ(p->DateTime(), DT(2027, 1, 20, 10, 20, 30, 1));
}

TEST_F(uQuarnDatetimePicker, ClearThenOkPicksMidnightWithOneMillisecond) {
  auto* p = MakePicker();
  p->SetFormat(u"yyyy/mm/dd hh:nn:ss.zzz");
  p->SetDateTime(DT(2025, 5, 17, 21, 45, 12));
  TCounter picks, changes;
  p->SetOnPickDone(TNotifyEvent(&picks, &TCounter::Hit));
  p->SetOnChange(TNotifyEvent(&changes, &TCounter::Hit));
  TQnDateTimePickerForm* f = Open(p);
  ASSERT_NE(f, nullptr);
  Click(f->btnClear);
  EXPECT_EQ(p->DropDownForm(), f);
  Click(f->btnOK);
  Settle();
  EXPECT_EQ(picks.Count, 1);
  EXPECT_EQ(changes.Count, 1);
  EXPECT_EQ(p->DateTime(), DT(2025, 5, 17, 0, 0, 0, 1));
  EXPECT_EQ(p->Time(), EncodeTime(0, 0, 0, 1));
  EXPECT_EQ(p->Date(), EncodeDate(2025, 5, 17));
  EXPECT_EQ(p->Text(), u"2025/05/17 00:00:00.001");
  EXPECT_EQ(p->DropDownForm(), nullptr);
  // Leaving the read-only edit reads nothing back: the value keeps its
  // millisecond.
  p->SetFocus();
  FRoot->SetFocus();
  usertest::Pump();
  EXPECT_EQ(p->DateTime(), DT(2025, 5, 17, 0, 0, 0, 1));

  // The hour box's pick travels the same way.
  f = Open(p);
  ASSERT_NE(f, nullptr);
  Click(f->lblHour);
  TQuarnTimeBox* box = f->TimeBox();
  ASSERT_NE(box, nullptr);
  box->UpdateCells();
  const TRect seven = box->HourCell(2, 1).Rect;
  ClickAt(box, (seven.Left + seven.Right) / 2, (seven.Top + seven.Bottom) / 2);
  EXPECT_EQ(f->lblHour->Caption(), u"07");
  Click(f->btnOK);
  Settle();
  EXPECT_EQ(p->Text(), u"2025/05/17 07:00:00.001");
}

TEST_F(uQuarnDatetimePicker, DateKindShowsAndPicksTheDateAlone) {
  auto* p = MakePicker();
  p->SetDateTime(DT(2024, 2, 29, 16, 0, 0));
  p->SetKind(tkDate);
  EXPECT_EQ(p->Text(), DateToStr(EncodeDate(2024, 2, 29)));
  TQnDateTimePickerForm* f = Open(p);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Kind(), tkDate);
  EXPECT_FALSE(f->pnl4->Visible());
  EXPECT_FALSE(f->pnlTime->Visible());
  Click(f->btnOK);
  Settle();
  EXPECT_EQ(p->DateTime(), DT(2024, 2, 29, 0, 0, 0, 1));
  EXPECT_EQ(p->Text(), DateToStr(EncodeDate(2024, 2, 29)));
}

TEST_F(uQuarnDatetimePicker, RangeReachesTheCalendarAndCrossedEndsAreRefused) {
  auto* p = MakePicker();
  p->SetMaxDate(EncodeDate(2030, 6, 30));
  p->SetMinDate(EncodeDate(2030, 6, 1));
  EXPECT_THROW(p->SetMinDate(EncodeDate(2030, 7, 1)), Exception);
  EXPECT_THROW(p->SetMaxDate(EncodeDate(2030, 5, 1)), Exception);
  EXPECT_EQ(p->MinDate(), EncodeDate(2030, 6, 1));
  EXPECT_EQ(p->MaxDate(), EncodeDate(2030, 6, 30));
  // A value before the range opens the calendar inside it; the days
  // outside cannot be picked.
  p->SetDateTime(DT(2030, 5, 20, 12));
  TQnDateTimePickerForm* f = Open(p);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->qrnclndr1->MinDate(), EncodeDate(2030, 6, 1));
  EXPECT_GE(f->qrnclndr1->Date(), EncodeDate(2030, 6, 1));
  EXPECT_LE(f->qrnclndr1->Date(), EncodeDate(2030, 6, 30));
  TCounter picks;
  p->SetOnPickDone(TNotifyEvent(&picks, &TCounter::Hit));
  ClickCell(f->qrnclndr1, EncodeDate(2030, 5, 31));
  EXPECT_EQ(picks.Count, 0);
  ClickCell(f->qrnclndr1, EncodeDate(2030, 6, 12));
  Settle();
  EXPECT_EQ(picks.Count, 1);
  EXPECT_EQ(p->DateTime(), DT(2030, 6, 12, 12, 0, 0, 1));
  // Both ends opened again.
  p->SetMinDate(0);
  p->SetMaxDate(0);
  EXPECT_NO_THROW(p->SetMinDate(EncodeDate(2040, 1, 1)));

  // What is no date is refused before anything changes, by every setter.
  p->SetMinDate(0);
  p->SetMaxDate(EncodeDate(2031, 1, 1));
  p->SetDateTime(DT(2030, 6, 12, 12));
  const String text = p->Text();
  const double nan = std::nan(""), inf = HUGE_VAL;
  for (double bad : {nan, inf, -inf, 1e300, -1e300, 2958466.0, -693594.0}) {
    EXPECT_THROW(p->SetDate(bad), EConvertError) << bad;
    EXPECT_THROW(p->SetTime(bad), EConvertError) << bad;
    EXPECT_THROW(p->SetDateTime(bad), EConvertError) << bad;
    EXPECT_THROW(p->SetMinDate(bad), EConvertError) << bad;
    EXPECT_THROW(p->SetMaxDate(bad), EConvertError) << bad;
  }
  EXPECT_EQ(p->DateTime(), DT(2030, 6, 12, 12));
  EXPECT_EQ(p->Text(), text);
  EXPECT_EQ(p->MinDate(), 0);
  EXPECT_EQ(p->MaxDate(), EncodeDate(2031, 1, 1));
  // The icon still opens the drop-down, in the first and last months too.
  p->SetMaxDate(0);
  for (TDateTime v : {DT(2030, 6, 12, 12), DT(9999, 12, 15, 8), DT(1, 1, 15, 8)}) {
    p->SetDateTime(v);
    TQnDateTimePickerForm* again = Open(p);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->qrnclndr1->Date(), DateOf(v));
    ClickIcon(p);
    Settle();
    EXPECT_EQ(p->DropDownForm(), nullptr);
  }
}

TEST_F(uQuarnDatetimePicker, FormNearTheBottomOfAnOffsetWorkAreaMovesUp) {
  TMonitorConfig a, b;
  a.Bounds = TRect(0, 0, 1024, 768);
  a.Primary = true;
  b.Bounds = TRect(1024, 200, 2048, 968);
  b.WorkArea = TRect(1024, 200, 2048, 928);
  SetScreenConfiguration({a, b});
  FRoot->SetBounds(1300, 650, 500, 250);
  usertest::Pump();
  auto* p = MakePicker(20, 150);
  TQnDateTimePickerForm* f = Open(p);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Top(), 928 - 232);
  EXPECT_EQ(f->Left(), 1300 + 20 + 1);
  Wait(30);
  ClickIcon(p);
  Settle();
}

TEST_F(uQuarnDatetimePicker, TextRebuildsAndTheirChangeEvents) {
  auto* p = MakePicker();
  TCounter changes;
  p->SetOnChange(TNotifyEvent(&changes, &TCounter::Hit));
  const TDateTime v = DT(2026, 3, 4, 5, 6, 7);
  p->SetDateTime(v);
  EXPECT_EQ(p->Text(), DateTimeToStr(v));
  EXPECT_EQ(changes.Count, 0);
  p->SetFormat(u"yyyy/mm/dd hh:nn");
  EXPECT_EQ(p->Text(), u"2026/03/04 05:06");
  EXPECT_EQ(changes.Count, 0);
  EXPECT_EQ(p->ChangedCount(), 2);
  // The third rebuild is the first one heard.
  p->SetTime(EncodeTime(23, 59, 0, 0));
  EXPECT_EQ(p->Text(), u"2026/03/04 23:59");
  EXPECT_EQ(changes.Count, 1);
  p->SetDate(EncodeDate(2030, 1, 1));
  EXPECT_EQ(p->Text(), u"2030/01/01 23:59");
  EXPECT_EQ(changes.Count, 2);
  // Unchanged values rebuild nothing.
  p->SetDate(EncodeDate(2030, 1, 1));
  p->SetFormat(u"yyyy/mm/dd hh:nn");
  EXPECT_EQ(changes.Count, 2);
  // Date-only without a format: the system's date text, the time kept.
  p->SetFormat(u"");
  p->SetKind(tkDate);
  EXPECT_EQ(p->Text(), DateToStr(EncodeDate(2030, 1, 1)));
  EXPECT_EQ(p->DateTime(), DT(2030, 1, 1, 23, 59));
}

TEST_F(uQuarnDatetimePicker, SilentRebuildsAreStillDrawn) {
  auto* p = MakePicker();
  usertest::Pump();
  auto ink = [&] {
    Integer n = 0;
    TBitmap32* b = p->Buffer();
    for (Integer y = 4; y < p->Height() - 4; ++y)
      for (Integer x = 4; x < 100; ++x) n += (b->GetPixel(x, y) & 0xFFu) < 0x80u;
    return n;
  };
  EXPECT_EQ(ink(), 0);
  p->SetDateTime(DT(2026, 3, 4, 5, 6, 7));
  usertest::Pump();
  EXPECT_GT(ink(), 30);
}

TEST_F(uQuarnDatetimePicker, TypedTextIsReadBackWhenLeaving) {
  auto* p = MakePicker();
  auto* other = Make<TQuarnEdit>(20, 100, 100, 26);
  p->SetReadOnly(false);
  p->SetDateTime(DT(2001, 2, 3, 4, 5, 6));
  // Readable text becomes the value.
  Click(p);
  p->SelectAll();
  Type(u"12/25/2026 10:30:00");
  Click(other);
  EXPECT_TRUE(FBoxes.empty());
  EXPECT_EQ(p->DateTime(), DT(2026, 12, 25, 10, 30, 0));

  // Unreadable text: the warning, and now in its place.
  Click(p);
  p->SelectAll();
  Type(u"abc");
  const TDateTime before = vcl::Now();
  Click(other);
  ASSERT_EQ(FBoxes.size(), 1u);
  EXPECT_EQ(FBoxes[0].Owner, nullptr);
  EXPECT_EQ(FBoxes[0].Text, String(sFailSetCalDateTime));
  EXPECT_EQ(FBoxes[0].Caption, u"Warning");
  EXPECT_EQ(FBoxes[0].Flags, UINT(MB_OK | MB_ICONEXCLAMATION));
  EXPECT_NEAR(double(p->DateTime()), double(before), 2.0 / 86400);
  EXPECT_EQ(p->Text(), DateTimeToStr(p->DateTime()));

  // With a format of its own, unreadable text gives way to the value's own.
  p->SetFormat(u"dd.mm.yyyy");
  p->SetDateTime(DT(2010, 10, 10));
  Click(p);
  p->SelectAll();
  Type(u"xyz");
  Click(other);
  EXPECT_EQ(FBoxes.size(), 1u);
  EXPECT_EQ(p->DateTime(), DT(2010, 10, 10));
  EXPECT_EQ(p->Text(), u"10.10.2010");

  // Text in the picker's own format is read in that format, whatever the
  // system's date order; what the format does not show stays as it was,
  // and text the format cannot read is refused with the value kept.
  struct Row {
    const char16_t* Format;
    TDateTime Before;
    const char16_t* Shown;
    const char16_t* Typed;
    TDateTime After;
  };
  const Row rows[] = {
      {u"dd/mm/yyyy", DT(2024, 3, 5, 10, 20, 30), u"05/03/2024", u"06/03/2024", DT(2024, 3, 6, 10, 20, 30)},
      {u"dd/mm/yyyy", DT(2024, 3, 5), u"05/03/2024", u"13/12/2024", DT(2024, 12, 13)},
      {u"dd/mm/yyyy", DT(2024, 3, 5), u"05/03/2024", u"31/02/2024", DT(2024, 3, 5)},
      {u"dd/mm/yyyy", DT(2024, 3, 5), u"05/03/2024", u"03/2024", DT(2024, 3, 5)},
      {u"yyyy-mm-dd hh:nn", DT(2001, 1, 1, 1, 1, 7), u"2001-01-01 01:01", u"2023-12-31 23:59",
       DT(2023, 12, 31, 23, 59, 7)},
      {u"d mmmm yyyy", DT(2020, 1, 2), u"2 January 2020", u"7 april 2025", DT(2025, 4, 7)},
      {u"ddd, d mmm yy", DT(2020, 1, 2), u"Thu, 2 Jan 20", u"Mon, 9 Feb 26", DT(2026, 2, 9)},
      {u"h:nn am/pm", DT(2020, 1, 2, 9, 5), u"9:05 am", u"3:07 pm", DT(2020, 1, 2, 15, 7)},
      {u"h:nn am/pm", DT(2020, 1, 2, 9, 5), u"9:05 am", u"13:07 pm", DT(2020, 1, 2, 9, 5)},
      {u"'day' d 'of' m, yyyy", DT(2020, 1, 2), u"day 2 of 1, 2020", u"day 30 of 6, 0001", DT(1, 6, 30)},
      {u"yyyymmddhhnnsszzz", DT(2020, 1, 2), u"20200102000000000", u"99991231235958999",
       DT(9999, 12, 31, 23, 59, 58, 999)},
  };
  for (const Row& r : rows) {
    p->SetFormat(r.Format);
    p->SetDateTime(r.Before);
    EXPECT_EQ(p->Text(), r.Shown) << ToUtf8(r.Format);
    Click(p);
    p->SelectAll();
    Type(r.Typed);
    Click(other);
    EXPECT_EQ(FBoxes.size(), 1u);
    EXPECT_EQ(p->DateTime(), r.After) << ToUtf8(r.Format) << " " << ToUtf8(r.Typed);
  }
}

TEST_F(uQuarnDatetimePicker, StoredInFormFilesWithoutItsText) {
  auto* p = MakePicker();
  p->SetName(u"Picker1");
  p->SetFormat(u"yyyy-mm-dd");
  p->SetDateTime(DT(2022, 8, 9, 10, 11, 12));
  p->SetDefineOKText(u"OK");
  p->SetKind(tkDate);
  const std::string text = ComponentToText(p);
  EXPECT_EQ(text.find("  Text = "), std::string::npos) << text;
  EXPECT_NE(text.find("Kind = tkDate"), std::string::npos) << text;
  EXPECT_NE(text.find("DefineOKText = 'OK'"), std::string::npos);
  EXPECT_EQ(text.find("ReadOnly"), std::string::npos);
  EXPECT_EQ(text.find("AutoClose"), std::string::npos);
  // Read back into a new picker: the value and its text come with it.
  delete p;
  auto* q = MakePicker(20, 80);
  TextToComponent(text, q);
  EXPECT_EQ(q->Kind(), tkDate);
  EXPECT_EQ(q->Format(), u"yyyy-mm-dd");
  EXPECT_EQ(q->DefineOKText(), u"OK");
  EXPECT_TRUE(q->ReadOnly());
  EXPECT_EQ(q->DateTime(), DT(2022, 8, 9, 10, 11, 12));
  EXPECT_EQ(q->Text(), u"2022-08-09");
}

TEST_F(uQuarnDatetimePicker, EditFreedWhileItsFormIsOpen) {
  auto* p = MakePicker();
  TQnDateTimePickerForm* f = Open(p);
  ASSERT_NE(f, nullptr);
  Wait(30);
  delete p;
  EXPECT_EQ(QnDateTimePickerForm, nullptr);
  Wait(30);
  auto* q = MakePicker(20, 60);
  f = Open(q);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(QnDateTimePickerForm, f);
  // Closed by OK, then the edit goes before the form's release runs.
  Click(f->btnOK);
  delete q;
  Settle();
  EXPECT_EQ(QnDateTimePickerForm, nullptr);
}

TEST_F(uQuarnDatetimePicker, OneDropDownForTheProcess) {
  auto* p = MakePicker(20, 20);
  auto* q = MakePicker(250, 20);
  TQnDateTimePickerForm* f = Open(p);
  ASSERT_NE(f, nullptr);
  // Opened from code while the first is up: the first closes and its
  // edit's icon is ready to open it again.
  q->SetDateTime(DT(2000, 1, 1));
  const TRect r = q->EdItems()->Items(0)->GetRect();
  SendMessageW(q->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  SendMessageW(q->Handle(), WM_LBUTTONUP, 0, MAKELPARAM((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  TQnDateTimePickerForm* g = q->DropDownForm();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(QnDateTimePickerForm, g);
  Settle();
  EXPECT_EQ(p->DropDownForm(), nullptr);
  EXPECT_EQ(p->EdItems()->Items(0)->Tag(), 0);
  EXPECT_EQ(q->EdItems()->Items(0)->Tag(), 1);
  EXPECT_EQ(QnDateTimePickerForm, g);
  Click(g->btnOK);
  Settle();
  EXPECT_EQ(q->DateTime(), DT(2000, 1, 1, 0, 0, 0, 1));
}

}  // namespace

}  // namespace t_u_quarn_datetime_picker_test
