/*
 * Builds and runs a pager on the icon button list. ResetBar clears the cells and lays them out
 * again: the command cells named in Kinds, a window of page numbers sized to the bar's long side
 * and, when that window stops short of the last page, a "..." cell followed by the last page. Each
 * cell carries a TCountDataRec that AddCell allocates and DoFreeItem deletes. Focus changes pass
 * through DoFocusChanging: a number cell takes focus and becomes the current page, while any other
 * cell refuses focus and runs its command, which goes through SkipTo and may rebuild the bar.
 */
#include "skin/extended/uQuarnCountBar.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "skin/foundation/uQnComm.h"

namespace qn {

TQuarnCustomCountBar::TQuarnCustomCountBar(TComponent* AOwner) : TQuarnCustomIconButtonList(AOwner) {
  Font()->SetSize(10);
  SetBounds(Left(), Top(), 390, 34);
  FAlpha = 255;
  FItemWidth = 28;
  FItemHeight = 28;
  FColor = clWhite;
  FMarginBorderSize = 3;
  FDispOffset = TPoint(3, 3);
  FItemSpaceSize = 3;
  FAlignWithItems = ihaCenter;
  FAlignVWithItems = ihavTop;
  FHideScrollbar = true;
  FBorderSides = TSides{};
  FFontFocus = std::make_unique<TFont>();
  FFontFocus->SetColor(clWhite);
  FFontFocus->SetSize(10);
  SetNumCount(5);
}

TQuarnCustomCountBar::~TQuarnCustomCountBar() {
  // The records go while this class's DoFreeItem still answers.
  FItems->Clear();
}

// From here the cell owns the record; DoFreeItem deletes it when the cell is freed.
void TQuarnCustomCountBar::AddCell(const String& Caption, Integer Value, TCountKind Kind) {
  TQnIconButtonItem* item = FItems->Add();
  auto* rec = new TCountDataRec{Caption, Value, Kind};
  item->SetData(rec);
  item->SetOwnerDraw(true);
}

// Takes the first number cell in list order that holds Value, so the last-page cell after "..." is
// found too; command cells hold -1 and never match a page of 1 or more.
Integer TQuarnCustomCountBar::IndexOfValue(Integer Value) {
  for (Integer i = 0; i < FItems->Count(); ++i) {
    TCountDataRec* r = Rec(FItems->Items(i));
    if (r && r->Kind == ckNum && r->Value == Value) return i;
  }
  return -1;
}

bool TQuarnCustomCountBar::ResetBar(Integer Value, bool) {
  bool result = false;
  FItems->BeginUpdate();
  try {
    FItems->Clear();
    // Cells are measured along the long side: ItemWidth on a bar wider than it is tall, ItemHeight
    // otherwise, scaled for the DPI.
    const bool across = Width() > Height();
    const Int64 S = GetDPIScaledPixels(this, across ? FItemWidth : FItemHeight);
    const Int64 step = S + FItemSpaceSize;
    Int64 fixed = 0;
    // Each command kind in Kinds reserves one step, ckSkip included, whether or not its cell is
    // laid out.
    for (TCountKind k : {ckPrevious, ckNext, ckSkip, ckFirst, ckLast})
      if (FKinds.Contains(k)) fixed += step;
    // A step of nothing or less leaves no room to count number cells in.
    Int64 K = 0;
    if (step > 0) {
      // Cells past the screen can never be seen: a bar wider than it lays out
      // only what the screen could show, not millions of cells.
      const Int64 screen = std::max(GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
      const Int64 L = std::min<Int64>(Height() < Width() ? Width() : Height(), std::max<Int64>(screen, 1));
      // With the defaults (390 by 34, 28-pixel cells at 96 DPI, spacing 3, margin 3, four kinds)
      // and a screen wider than 390: step is 31, fixed is 93, N = (390 - 93 - 6) / 31 = 9 and K =
      // 10.
      Int64 N = (L - fixed - 2 * Int64(FMarginBorderSize)) / step;
      if (FMaxItems > 0 && FMaxItems < N) N = FMaxItems;
      K = N + 1;
    }
    if (FKinds.Contains(ckFirst)) AddCell(u"|<", -1, ckFirst);
    if (FKinds.Contains(ckPrevious)) AddCell(u"<", -1, ckPrevious);
    const Int64 C = FNumCount, V = Value;
    Int64 first, last, current;
    bool skip = false;
    // The window comes from K, the page count C and the asked page V. With K 10: C 5 shows 1..5
    // with page 1 current; C 100 and V 1 show 1..8, then "..." and 100; C 100 and V 95 show
    // 91..100 with 95 current.
    if (step <= 0) {
      first = 1, last = 0, current = std::clamp<Int64>(V, 1, std::max<Int64>(C, 1));
    } else if (K >= C) {
      first = 1, last = C, current = 1;
    } else if (V + K - 1 == C) {
      first = V, last = C, current = V;
    } else if (V + K - 1 > C) {
      first = C - K + 1, last = C, current = V;
    } else {
      first = V, last = V + K - 3, current = V;
      skip = true;
    }
    // Bounds below 0 are stored as 0 in the unsigned fields.
    FNumBegin = Cardinal(std::max<Int64>(first, 0));
    FNumEnd = Cardinal(std::max<Int64>(last, 0));
    FFocusNum = Cardinal(std::max<Int64>(current, 0));
    // Focus is dropped before the number cells exist and is set again only when the current page
    // got a cell; the result reports exactly that.
    ResetFocusItemIndex();
    if (FKinds.Contains(ckNum)) {
      for (Int64 p = first; p <= last; ++p) AddCell(IntToStr(Integer(p)), Integer(p), ckNum);
      const Integer at = IndexOfValue(Integer(current));
      if (at >= 0) {
        SetFocusItemIndex(at);
        result = true;
      }
    }
    if (skip && FKinds.Contains(ckSkip)) {
      AddCell(u"...", -1, ckSkip);
      AddCell(IntToStr(Integer(C)), Integer(C), ckNum);
    }
    if (FKinds.Contains(ckNext)) AddCell(u">", -1, ckNext);
    if (FKinds.Contains(ckLast)) AddCell(u">|", -1, ckLast);
  } catch (...) {
    FItems->EndUpdate();
    throw;
  }
  FItems->EndUpdate();
  Invalidate();
  return result;
}

bool TQuarnCustomCountBar::SkipTo(Integer Value) {
  // Compared in Int64 so that a negative Value cannot wrap against the unsigned count.
  if (Value < 1 || Int64(Value) > Int64(FNumCount)) return false;
  const Integer at = IndexOfValue(Value);
  if (at >= 0) {
    SetFocusItemIndex(at);
  } else if (!ResetBar(Value)) {
    FFocusNum = Cardinal(Value);
    if (FOnNumChanged) FOnNumChanged(this);
  }
  return true;
}

// A change of kinds, like a change of MaxItems, rebuilds from page 1, so the current page is not
// kept.
void TQuarnCustomCountBar::SetKinds(TCountKinds Value) {
  if (FKinds == Value) return;
  FKinds = Value;
  ResetBar(1);
}

void TQuarnCustomCountBar::SetMaxItems(Integer Value) {
  if (FMaxItems == Value) return;
  FMaxItems = Value;
  ResetBar(1);
}

void TQuarnCustomCountBar::SetNumCount(Cardinal Value) {
  // The list's cell count includes the command cells. An unchanged count therefore still rebuilds
  // while the bar holds fewer cells than there are pages.
  if (Value == FNumCount && Int64(FItems->Count()) >= Int64(Value)) return;
  FNumCount = Value;
  ResetBar(1);
}

void TQuarnCustomCountBar::ScaleControlsForDpi(Integer NewPPI) {
  TQuarnCustomIconButtonList::ScaleControlsForDpi(NewPPI);
  // The cell extent is DPI-scaled, so the layout is rebuilt, again from page 1.
  ResetBar(1);
}

void TQuarnCustomCountBar::DoFirstClick() {
  if (FNumCount > 0) SkipTo(1);
  if (FOnFirstClick) FOnFirstClick(this);
}

void TQuarnCustomCountBar::DoPreviousClick() {
  // Int64 keeps a page of 0 from wrapping. On page 1 nothing moves, but the event still fires;
  // DoNextClick does the same on the last page.
  if (Int64(FFocusNum) - 1 > 0) SkipTo(Integer(FFocusNum) - 1);
  if (FOnPreviousClick) FOnPreviousClick(this);
}

void TQuarnCustomCountBar::DoNextClick() {
  if (Int64(FFocusNum) + 1 <= Int64(FNumCount)) SkipTo(Integer(FFocusNum) + 1);
  if (FOnNextClick) FOnNextClick(this);
}

void TQuarnCustomCountBar::DoLastClick() {
  // SkipTo takes an Integer, so counts past INT32_MAX land on INT32_MAX; a count of 0 makes SkipTo
  // refuse.
  SkipTo(Integer(std::min<Cardinal>(FNumCount, Cardinal(INT32_MAX))));
  if (FOnLastClick) FOnLastClick(this);
}

void TQuarnCustomCountBar::DoDrawItem(TBitmap32* Buffer, TQnIconButtonItem* Item) {
  TCountDataRec* rec = Rec(Item);
  if (!rec) return;
  const bool focused = Item->Index() == FocusItemIndex();
  const TRect& r = Item->Rect();
  // The alpha byte is forced to full, so the fill is opaque whatever the colour holds.
  Buffer->FillRectS(r.Left, r.Top, r.Right, r.Bottom,
                    Color32(ColorToRGB(focused ? FColorFocus : FColorNormal)) | 0xFF000000u);
  Buffer->Font()->Assign(focused ? FFontFocus.get() : Font());
  TRect tr = r;
  Buffer->Textout(tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE, rec->Caption);
}

void TQuarnCustomCountBar::DoFreeItem(TObject* Sender, TQnIconButtonItem* Item) {
  delete Rec(Item);
  Item->SetData(nullptr);
  TQuarnCustomIconButtonList::DoFreeItem(Sender, Item);
}

void TQuarnCustomCountBar::DoFocusChanging(TObject* Sender, Integer OldIndex, Integer NewIndex, bool& Allow) {
  // The base answers first. A number cell then takes focus as far as the base allowed, while every
  // command cell refuses it.
  TQuarnCustomIconButtonList::DoFocusChanging(Sender, OldIndex, NewIndex, Allow);
  if (!ValidIndex(NewIndex)) return;
  TCountDataRec* rec = Rec(FItems->Items(NewIndex));
  if (!rec) return;
  switch (rec->Kind) {
    case ckNum:
      FFocusNum = Cardinal(std::max(rec->Value, 0));
      if (FOnNumChanged) FOnNumChanged(Sender);
      return;
    case ckPrevious: Allow = false; DoPreviousClick(); return;
    case ckNext: Allow = false; DoNextClick(); return;
    case ckSkip:
      Allow = false;
      if (FOnSkipClick) FOnSkipClick(Sender);
      return;
    case ckFirst: Allow = false; DoFirstClick(); return;
    case ckLast: Allow = false; DoLastClick(); return;
  }
}

void TQuarnCustomCountBar::DoGetCursor(TCursor& Cursor) {
  POINT p;
  GetCursorPos(&p);
  TQnIconButtonItem* item = GetItemAt(ScreenToClient(TPoint(p.X, p.Y)));
  // Over a cell, the cursor is a hand only for the hot one; outside every cell, the cursor passed
  // in is kept.
  if (item) Cursor = item->Index() == HotItemIndex() ? crHandPoint : crDefault;
}

void InitQuarnCountBar() { RegisterClasses({TQuarnCountBar::StaticClass()}); }

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnCountBar)
