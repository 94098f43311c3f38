/*
 * Shows one month as a 7 × 6 grid of day cells under weekday headings, with a focus day, an
 * optional min/max range, and arrow-key and mouse navigation. The shown month lives in FYear,
 * FMonth and FFocusDay. Setters check the target day against the range before changing anything,
 * then call MarkCells to flag the grid and repaint. The next DrawBody runs UpdateCells to
 * recompute each cell's rectangle, date, text and disabled state, then paints. Mouse messages
 * track a hot cell and focus the pressed day; keys step the focus by days or weeks.
 */
#include "skin/extended/uQuarnCalendar.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/GdiText.h"
#include "platform/rtl/ComStrs.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/ControlMessages.h"

namespace qn {

namespace {
Int64 WholeDay(TDateTime D) { return Trunc(D); }
constexpr TDateTime kFirstDay = -693593;  // 0001-01-01
constexpr TDateTime kLastDay = 2958465;   // 9999-12-31
// A bound must be a day the calendar can show (0 opens the end): anything
// else raises the platform's "Invalid date value" before a field changes.
void CheckCalendarBound(TDate Value) {
  if (Value == 0) return;
  Word y, m, d;
  DecodeDate(Value, y, m, d);
}
// The day's date, or 0 (refused) when the day does not exist.
bool DayNumber(Word Y, Word M, Word D, Int64& Day) {
  TDateTime dt;
  // An impossible day such as 2023-02-29 returns false and leaves Day untouched.
  if (!TryEncodeDate(Y, M, D, dt)) return false;
  Day = WholeDay(dt);
  return true;
}
// Returns 0 for a month or year outside the calendar, for example month 13 or year 10000; callers
// take 0 as a refusal.
Word MonthLength(Word Y, Word M) { return (M >= 1 && M <= 12 && Y >= 1 && Y <= 9999) ? DaysInAMonth(Y, M) : 0; }
TColor32 CalendarColor(TColor C) { return Color32(ColorToRGB(C)) | 0xFF000000u; }
}  // namespace

TQuarnCalendar::TQuarnCalendar(TComponent* AOwner) : TQuarnCustomPanel(AOwner) {
  FHeaderFont = std::make_unique<TFont>();
  FHeaderFont->SetSize(9);
  FHeaderFont->SetColor(clBlack);
  FCellFont = std::make_unique<TFont>();
  FCellFont->SetSize(8);
  FCellFont->SetColor(clBlack);
  // Headings in column order: FTextSu heads column 0, which holds Sundays.
  FTextSu = u"日";
  FTextMo = u"一";
  FTextTu = u"二";
  FTextWe = u"三";
  FTextTh = u"四";
  FTextFr = u"五";
  FTextSa = u"六";
  Word d;
  DecodeDate(vcl::Date(), FYear, FMonth, d);
  FFocusDay = d;
  FAlpha = 0;
  FDoubleBorder = false;
  SetBounds(Left(), Top(), 232, 157);
}

TQuarnCalendar::~TQuarnCalendar() = default;

void TQuarnCalendar::MarkCells() {
  // The grid is recomputed lazily: the flag makes the next DrawBody run UpdateCells.
  FResetCells = true;
  Invalidate();
}

bool TQuarnCalendar::OutOfRange(Int64 D) const {
  // A bound of 0 is open; with FTruncMin 45000, day 44999 is out of range and 45000 is not.
  return (FTruncMin != 0 && FTruncMin > D) || (FTruncMax != 0 && FTruncMax < D);
}

void TQuarnCalendar::SetHolidayTextColor(TColor Value) {
  FHolidayTextColor = Value;
  Invalidate();
}

void TQuarnCalendar::SetHeaderColor(TColor Value) {
  FHeaderColor = Value;
  Invalidate();
}

TDate TQuarnCalendar::Date() const {
  TDateTime d = 0;
  TryEncodeDate(FYear, FMonth, FFocusDay, d);
  return d;
}

void TQuarnCalendar::SetDate(TDate Value) {
  if (Value == FDate) return;
  // Decoded first: a value outside the calendar raises and changes nothing.
  Word y, m, d;
  DecodeDate(Value, y, m, d);
  FDate = Value;
  FYear = y;
  FMonth = m;
  FFocusDay = d;
  MarkCells();
}

void TQuarnCalendar::GoToday() {
  Word y, m, d;
  DecodeDate(vcl::Date(), y, m, d);
  FYear = y;
  FMonth = m;
  // Only the month follows today; the focus day is kept and clamped, so 31 becomes 29 in February
  // 2024.
  FFocusDay = std::min(FFocusDay, DaysInAMonth(y, m));
  MarkCells();
}

void TQuarnCalendar::SetYear(Word Value) {
  // The focus day the year would show, 29 February becoming the 28th.
  const Word len = MonthLength(Value, FMonth);
  if (len == 0) return;
  const Word day = std::min(FFocusDay, len);
  Int64 target;
  if (!DayNumber(Value, FMonth, day, target) || OutOfRange(target)) return;
  if (Value == FYear) return;
  FYear = Value;
  FFocusDay = day;
  MarkCells();
}

void TQuarnCalendar::SetMonth(Word Value) {
  // The month the value means, stepping across the year at 0 and 13.
  Word y = FYear, m = Value;
  // A value of 0 means December of the year before, and any value above 12 means January of the
  // year after. From year 1 or year 9999 this step leaves the calendar, and MonthLength refuses
  // it.
  if (Value == 0) {
    y = Word(FYear - 1);
    m = 12;
  } else if (Value > 12) {
    y = Word(FYear + 1);
    m = 1;
  }
  const Word len = MonthLength(y, m);
  if (len == 0) return;
  if (FTruncMin != 0) {
    if (FFocusDay <= len) SetFocusDay(1);
    Int64 first;
    if (!DayNumber(y, m, 1, first) || FTruncMin > first) return;
  }
  if (FTruncMax != 0) {
    if (FFocusDay > len) SetFocusDay(len);
    Int64 day;
    // The maximum is tested on the focus day clamped to the new month's length.
    if (!DayNumber(y, m, std::min(FFocusDay, len), day) || FTruncMax < day) return;
  }
  if (y == FYear && m == FMonth) return;
  FYear = y;
  FMonth = m;
  FFocusDay = std::min(FFocusDay, len);
  MarkCells();
}

void TQuarnCalendar::SetFocusDay(Word Value) {
  const Word len = MonthLength(FYear, FMonth);
  // Any day outside the shown month, such as 0 or 32, becomes 1.
  if (Value < 1 || Value > len) Value = 1;
  Int64 day;
  if (!DayNumber(FYear, FMonth, Value, day) || OutOfRange(day)) return;
  if (Value == FFocusDay) return;
  FFocusDay = Value;
  // The month is unchanged, so the grid needs no recomputation, only a repaint.
  Invalidate();
}

void TQuarnCalendar::SetMaxDate(TDate Value) {
  CheckCalendarBound(Value);
  // 0 opens the end again, whatever the minimum.
  if (Value != 0 && FMinDate != 0 && Value < FMinDate)
    throw Exception(String(sDateTimeMin), {DateToStr(FMinDate)});
  if (Value == FMaxDate) return;
  SetRange(FMinDate, Value);
}

void TQuarnCalendar::SetMinDate(TDate Value) {
  CheckCalendarBound(Value);
  if (Value != 0 && FMaxDate != 0 && Value > FMaxDate)
    throw Exception(String(sDateTimeMax), {DateToStr(FMaxDate)});
  if (Value == FMinDate) return;
  SetRange(Value, FMaxDate);
}

void TQuarnCalendar::SetRange(TDate AMin, TDate AMax) {
  FMinDate = AMin;
  FMaxDate = AMax;
  FTruncMin = WholeDay(AMin);
  FTruncMax = WholeDay(AMax);
  const Int64 focus = WholeDay(Date());
  Word y, m, d;
  // A focus outside the new range jumps to the bound it crossed: focus 2024-03-10 with a minimum
  // of 2024-04-01 becomes 2024-04-01.
  if (FTruncMin != 0 && focus < FTruncMin) {
    DecodeDate(AMin, y, m, d);
    FYear = y;
    FMonth = m;
    FFocusDay = d;
  } else if (FTruncMax != 0 && focus > FTruncMax) {
    DecodeDate(AMax, y, m, d);
    FYear = y;
    FMonth = m;
    FFocusDay = d;
  }
  MarkCells();
}

// ---- the grid ---------------------------------------------------------------

void TQuarnCalendar::UpdateCells() {
  if (!FResetCells) return;
  FResetCells = false;
  const TDateTime first = EncodeDate(FYear, FMonth, 1);
  // DayOfTheWeek counts Monday as 1 through Sunday as 7, so % 7 puts Sunday in column 0.
  const Integer firstCol = Integer(DayOfTheWeek(first) % 7);
  const Integer days = DaysInAMonth(FYear, FMonth);
  // With the default 232 width, (232 - 8) / 7 = 32 pixels per cell; cells sit 1 pixel apart.
  FCellWidth = (Width() - 8) / 7;
  FCellHeight = (Height() - FHeaderHeight - 5) / 6;
  Integer next = 1, after = 0;
  // Cells are filled left to right, top to bottom; 42 cells always hold the 31 days a month can
  // have plus up to 6 leading ones.
  for (Integer row = 0; row < 6; ++row)
    for (Integer col = 0; col < 7; ++col) {
      TDayCell& c = FDayCells[size_t(col)][size_t(row)];
      const Integer x = FPadding + 1 + col * (FCellWidth + 1);
      const Integer y = FHeaderHeight + FPadding + 1 + row * (FCellHeight + 1);
      c.Rect = TRect(x, y, x + FCellWidth, y + FCellHeight);
      // Day 1 lands at row 0, column firstCol, and each later cell takes the next day until the
      // month ends.
      if ((row == 0 && col == firstCol) || (next > 1 && next <= days)) {
        c.Date = first + (next - 1);
        c.IsValidDayOfMonth = true;
        ++next;
      } else if (next > days) {
        // Cells after the month count on from its last day, so the first of them is first + days -
        // 1 + 1, the next month's 1st.
        c.Date = first + (days - 1) + (++after);
        c.IsValidDayOfMonth = false;
      } else {
        // Cells before day 1 count back: with firstCol 3, column 0 holds first - 3.
        c.Date = first + (col - firstCol);
        c.IsValidDayOfMonth = false;
      }
      // Before 0001-01-01 and after 9999-12-31 there is no day to show:
      // those cells stay blank and take no hover or click.
      if (WholeDay(c.Date) < WholeDay(kFirstDay) || WholeDay(c.Date) > WholeDay(kLastDay)) {
        c.Text = String();
        c.Disabled = true;
        continue;
      }
      c.Text = IntToStr(Integer(DayOf(c.Date)));
      // Days outside the min/max range are drawn grey and refuse hover and click.
      c.Disabled = OutOfRange(WholeDay(c.Date));
    }
  // Fires once per recomputation, not on every paint.
  if (FOnChanged) FOnChanged(this);
}

void TQuarnCalendar::DrawBody(TBitmap32* Buffer) {
  Buffer->BeginUpdate();
  // Cells are recomputed before the headings because the heading columns use FCellWidth.
  UpdateCells();
  FWeekTexts = {FTextSu, FTextMo, FTextTu, FTextWe, FTextTh, FTextFr, FTextSa};
  const Integer w = Width();
  FHeaderRect = TRect(0, 0, w, FHeaderHeight);
  Buffer->FillRectS(FHeaderRect, CalendarColor(FHeaderColor));
  Buffer->LineS(0, FHeaderHeight - 1, w, FHeaderHeight - 1, CalendarColor(FFrameColor));
  constexpr Cardinal kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  Buffer->Font()->Assign(FHeaderFont.get());
  Integer x = FPadding + 1;
  for (size_t i = 0; i < 7; ++i) {
    FHeaderCols[i] = TRect(x, 0, x + FCellWidth, FHeaderHeight);
    TRect r = FHeaderCols[i];
    Buffer->Textout(r, kCentred, FWeekTexts[i]);
    x += FCellWidth + 1;
  }
  const Int64 focus = WholeDay(Date());
  for (size_t col = 0; col < 7; ++col)
    for (size_t row = 0; row < 6; ++row) {
      TDayCell& c = FDayCells[col][row];
      // The focus day is filled solid. The hovered cell gets the focus colour at half alpha,
      // blended over the background. Every other cell takes the cell colour.
      if (WholeDay(c.Date) == focus) Buffer->FillRectS(c.Rect, CalendarColor(FCellFocusColor));
      else if (&c == FHotCell) Buffer->FillRectTS(c.Rect, (CalendarColor(FCellFocusColor) & 0xFFFFFFu) | 0x80000000u);
      else Buffer->FillRectS(c.Rect, CalendarColor(FCellColor));
      // Later rules win: weekend columns take the holiday colour, days of other months a grey, and
      // out-of-range days a lighter grey over all of these.
      TColor text = FCellFont->Color();
      if (col == 0 || col == 6) text = FHolidayTextColor;
      if (!c.IsValidDayOfMonth) text = TColor(0x00999999);
      if (c.Disabled) text = TColor(0x00C4C4C4);
      Buffer->Font()->Assign(FCellFont.get());
      Buffer->Font()->SetColor(text);
      TRect r = c.Rect;
      Buffer->Textout(r, kCentred, c.Text);
      if (FOnCellDrawing) FOnCellDrawing(this, Buffer->Canvas(), c);
    }
  Buffer->FrameRectS(0, 0, w, Height(), CalendarColor(FFrameColor));
  Buffer->EndUpdate();
}

// ---- keys -------------------------------------------------------------------

void TQuarnCalendar::StepFocus(Integer Days) {
  TDateTime from;
  if (!TryEncodeDate(FYear, FMonth, FFocusDay, from)) return;
  // Stepping in whole days crosses months and years: from 2024-01-31, a step of +1 gives
  // 2024-02-01.
  const Int64 to = WholeDay(from) + Days;
  // A step past either calendar end or outside the range is refused, and the focus stays.
  if (to < WholeDay(kFirstDay) || to > WholeDay(kLastDay) || OutOfRange(to)) return;
  Word y, m, d;
  DecodeDate(TDateTime(to), y, m, d);
  FYear = y;
  FMonth = m;
  FFocusDay = d;
  // The grid shown may still be a month a click left behind: it follows
  // the focus.
  MarkCells();
}

void TQuarnCalendar::KeyDown(Word& Key, TShiftState Shift) {
  TQuarnCustomPanel::KeyDown(Key, Shift);
  switch (Key) {
    case VK_LEFT: StepFocus(-1); break;
    case VK_RIGHT: StepFocus(1); break;
    case VK_UP: StepFocus(-7); break;
    case VK_DOWN: StepFocus(7); break;
    default: return;
  }
  // A handled arrow is consumed even when its step was refused; other keys pass on unchanged.
  Key = 0;
}

// ---- mouse ------------------------------------------------------------------

namespace {
PDayCell CellAt(TDayCells& Cells, TPoint P) {
  // Returns the first cell whose rectangle holds P; the 1-pixel gaps and the header yield nullptr.
  for (auto& column : Cells)
    for (TDayCell& c : column)
      if (PtInRect(c.Rect, P)) return &c;
  return nullptr;
}
}  // namespace

void TQuarnCalendar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE: {
      TQuarnCustomPanel::Dispatch(Message);
      PDayCell found = CellAt(FDayCells, TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
      // A disabled cell keeps the hot cell it found.
      if (found && found->Disabled) return;
      if (found != FHotCell) {
        FHotCell = found;
        Invalidate();
      }
      return;
    }
    // Asks the dialog manager to pass arrow keys to this control so that KeyDown sees them.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS; return;
    case WM_LBUTTONDOWN:
      TQuarnCustomPanel::Dispatch(Message);
      // The keys that follow move on from the day pressed.
      FocusIfAble(this);
      // The day pressed is the one under the press, however the pointer
      // came there: a pointer that enters and presses at once brings no
      // move over it first. A disabled day is no day pressed.
      if (PDayCell pressed = CellAt(FDayCells, TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
          pressed && !pressed->Disabled) {
        FHotCell = pressed;
        // The grid stays as shown: a neighbouring month's day is focused
        // inside it until the next recomputation.
        Word y, m, d;
        DecodeDate(FHotCell->Date, y, m, d);
        FYear = y;
        FMonth = m;
        FFocusDay = d;
        Invalidate();
        if (FOnCellClick) FOnCellClick(this, *FHotCell);
      }
      return;
    case CM_MOUSELEAVE:
      TQuarnCustomPanel::Dispatch(Message);
      FHotCell = nullptr;
      Invalidate();
      return;
    case WM_SIZE:
      TQuarnCustomPanel::Dispatch(Message);
      // Cell sizes come from Width and Height, so a resize recomputes the grid.
      MarkCells();
      return;
    default: TQuarnCustomPanel::Dispatch(Message);
  }
}

// Registers TQuarnCalendar so it can be found by its class name.
void InitQuarnCalendar() { RegisterClasses({TQuarnCalendar::StaticClass()}); }

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnCalendar)
