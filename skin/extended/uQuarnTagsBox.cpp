/*
 * Lays out tags as rounded chips in rows that wrap at the box's width, and handles hover, click
 * and delete-button clicks on each chip. Each TQnTagsBoxItem lives in a TQnTagsBoxItems collection
 * whose Added, Deleting and Update hooks call back into the box to repaint and set
 * FResetScrollbarSize. DrawBody places every visible chip and records its FRect, its
 * FDeleteBtnRect and the range of drawn indices. HitTest, GetItemAt and CalcItemsHeight all rely
 * on those rectangles, so they reflect the last paint. A pending scroll-bar update runs at the end
 * of DrawBody, and a scroll change schedules a 5 ms timer whose message repaints.
 */
#include "skin/extended/uQuarnTagsBox.h"

#include <algorithm>
#include <cmath>

#include "graphics/vector/Pix32_Polygons_qn.h"
#include "graphics/vector/Pix32_VectorUtils_qn.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "skin/foundation/uQnComm.h"

namespace qn {

namespace {

// Half-open test: a point on a chip's right or bottom edge is outside it.
bool TagInRect(const TRect& R, Integer X, Integer Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

// Forces the alpha byte to 0xFF, so chips are always painted opaque.
TColor32 TagColor(TColor C) { return Color32(ColorToRGB(C)) | 0xFF000000u; }

}  // namespace

// ---------------------------------------------------------------------------
// Colours and items

void TTBItemColors::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TTBItemColors*>(Source);
  // Any other source falls back to the base class Assign.
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  SetColor(s->FColor);
  SetHotColor(s->FHotColor);
  SetFontColor(s->FFontColor);
  SetHotFontColor(s->FHotFontColor);
}

TQnTagsBoxItem::TQnTagsBoxItem(TCollection* Collection) : TCollectionItem(Collection) {
  FColors = std::make_unique<TTBItemColors>();
  // A change to any of the item's colours calls ColorsChanged on this item.
  FColors->SetOnChanged(TNotifyEvent(this, &TQnTagsBoxItem::ColorsChanged));
}

TQnTagsBoxItem::~TQnTagsBoxItem() = default;

// Returns null when the item is not in a TQnTagsBoxItems collection.
TQuarnCustomTagsBox* TQnTagsBoxItem::Box() const {
  auto* items = dynamic_cast<TQnTagsBoxItems*>(Collection());
  return items ? items->TagsBox() : nullptr;
}

void TQnTagsBoxItem::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TQnTagsBoxItem*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  // Copies only the colours and caption; visibility and enabled state are left as they are.
  FColors->Assign(s->FColors.get());
  SetCaption(s->FCaption);
}

void TQnTagsBoxItem::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Changed(false);
}

void TQnTagsBoxItem::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Changed(false);
}

void TQnTagsBoxItem::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Changed(false);
}

void TQnTagsBoxItem::Click() {
  if (FOnClick) FOnClick(this);
  // The item's own OnClick runs before the box's click event, which receives the item's index.
  if (TQuarnCustomTagsBox* b = Box()) b->DoClickItem(this, Index());
}

void TQnTagsBoxItem::Invalidate() {
  TQuarnCustomTagsBox* b = Box();
  // Without a window handle there is nothing to invalidate.
  if (!b || !b->HandleAllocated()) return;
  // Marks the box's buffer stale and invalidates only this chip's last painted rectangle, without
  // erasing the background.
  b->SetBufferValid(false);
  RECT r = FRect;
  InvalidateRect(b->Handle(), &r, false);
}

TQnTagsBoxItems::TQnTagsBoxItems(TQuarnCustomTagsBox* Box)
    : TCollection(TQnTagsBoxItemData::StaticClass()), FBox(Box) {}

TPersistent* TQnTagsBoxItems::GetOwner() { return FBox; }

// A given item is moved into this collection if it belongs elsewhere, and a null Item creates a
// new one. An Index out of range leaves the item where Add or SetCollection put it.
TQnTagsBoxItem* TQnTagsBoxItems::AddItem(TQnTagsBoxItem* Item, Integer Index) {
  TQnTagsBoxItem* item = Item ? Item : Add();
  if (item->Collection() != this) item->SetCollection(this);
  if (Index >= 0 && Index < Count()) item->SetIndex(Index);
  return item;
}

void TQnTagsBoxItems::Added(TCollectionItem* Item) {
  TCollection::Added(Item);
  // Inside BeginUpdate/EndUpdate no change is reported for each item.
  if (UpdateCount() == 0 && FBox) FBox->DoChanged();
}

void TQnTagsBoxItems::Deleting(TCollectionItem* Item) {
  // Whether to repaint is decided up front, but DoFreeItem fires even during an update or while
  // the box is being destroyed.
  const bool live = UpdateCount() == 0 && FBox && !FBox->ComponentState().Contains(csDestroying);
  if (FBox) FBox->DoFreeItem(FBox, static_cast<TQnTagsBoxItem*>(Item));
  TCollection::Deleting(Item);
  if (!live) return;
  FBox->Invalidate();
  FBox->DoChanged();
}

void TQnTagsBoxItems::Update(TCollectionItem* Item) {
  TCollection::Update(Item);
  if (UpdateCount() != 0 || !FBox || FBox->ComponentState().Contains(csDestroying)) return;
  // The scroll bar follows at the next paint (DoChanged asks for it), which
  // measures the chips anyway: adding tags one by one measured them all at
  // every add.
  FBox->Invalidate();
  FBox->DoChanged();
}

// ---------------------------------------------------------------------------
// The box

TQuarnCustomTagsBox::TQuarnCustomTagsBox(TComponent* AOwner) : TQuarnCustomPanel(AOwner) {
  // FDispOffset is the top-left where layout starts; scrolling moves only its Y, and it begins at
  // the margin.
  FItems = std::make_unique<TQnTagsBoxItems>(this);
  FDeleteButton = std::make_unique<TQuarnColorControls_DeleteButton>();
  FDeleteButton->SetOnChanged(TNotifyEvent(this, &TQuarnCustomTagsBox::DeleteButtonChanged));
  FDispOffset = TPoint(FMarginBorderSize, FMarginBorderSize);
  FAlpha = 255;
  SetTransparent(false);
  SetBounds(Left(), Top(), 300, 116);
}

TQuarnCustomTagsBox::~TQuarnCustomTagsBox() {
  // Items are freed explicitly first, while the rest of the box is still intact, because each
  // deletion calls DoFreeItem on the box and reads its component state.
  FItems.reset();
  FDeleteButton.reset();
}

// With strict delimiters only commas separate entries, so tags containing spaces come back as
// single entries; TStringList quotes them as needed.
String TQuarnCustomTagsBox::Text() {
  TStringList list;
  list.SetStrictDelimiter(true);
  for (Integer i = 0; i < FItems->Count(); ++i) list.Add(FItems->Items(i)->Caption());
  return list.CommaText();
}

void TQuarnCustomTagsBox::SetText(const String& Value) {
  TStringList list;
  list.SetStrictDelimiter(true);
  list.SetCommaText(Value);
  // Batching the refill means the collection does not report a change for every tag added.
  FItems->BeginUpdate();
  try {
    FItems->Clear();
    for (Integer i = 0; i < list.Count(); ++i)
      if (!Trim(list[i]).empty()) FItems->Add()->SetCaption(list[i]);
  } catch (...) {
    FItems->EndUpdate();
    throw;
  }
  FItems->EndUpdate();
}

void TQuarnCustomTagsBox::SetMarginBorderSize(Integer Value) {
  if (FMarginBorderSize == Value) return;
  FMarginBorderSize = Value;
  // The layout origin is reset to the new margin, which also drops any scroll offset.
  FDispOffset = TPoint(Value, Value);
  Invalidate();
}

void TQuarnCustomTagsBox::SetHideScrollbar(bool Value) {
  FHideScrollbar = Value;
  // Forces the scroll bar to be re-evaluated at the next paint.
  FResetScrollbarSize = true;
  Invalidate();
}

void TQuarnCustomTagsBox::SetFocusItemIndex(Integer Value) {
  if (Value == FFocusItemIndex) return;
  bool allow = true;
  // The focus-changing handler can veto the change by clearing allow.
  DoFocusChanging(this, FFocusItemIndex, Value, allow);
  if (!allow) return;
  FFocusItemIndex = Value;
  Invalidate();
}

TQnTagsBoxItem* TQuarnCustomTagsBox::GetItemAt(const TPoint& P) {
  // FItemBeginIndex is -1 when there are no items, and the range comes from the last paint.
  if (FItemBeginIndex < 0 || FItems->Count() <= FItemEndIndex) return nullptr;
  for (Integer i = FItemBeginIndex; i <= FItemEndIndex; ++i)
    if (TagInRect(FItems->Items(i)->FRect, P.X, P.Y)) return FItems->Items(i);
  return nullptr;
}

Integer TQuarnCustomTagsBox::DeleteButtonSize() {
  if (!FDeleteButton->Visible()) return 0;
  // Two thirds of the DPI-scaled item height: 24 gives 16, and 0 is returned when the button is
  // hidden.
  return Integer(std::lround(2.0 * GetDPIScaledPixels(this, FItemHeight) / 3));
}

Integer TQuarnCustomTagsBox::CalcItemsHeight() {
  const Integer H = GetDPIScaledPixels(this, FItemHeight), S = GetDPIScaledPixels(this, FItemSpaceSize);
  const Integer M = GetDPIScaledPixels(this, FMarginBorderSize);
  // The chip widths come from the last DrawBody, so the result is only as current as the last
  // paint.
  Integer x = M, rows = M, last = 0;
  bool any = false;
  for (Integer i = 0; i < FItems->Count(); ++i) {
    TQnTagsBoxItem* item = FItems->Items(i);
    if (!item->FVisible) continue;
    any = true;
    const Integer w = item->FRect.Right - item->FRect.Left;
    // Wraps before any chip that would reach the right margin, adding one row of item height plus
    // spacing.
    if (w + x >= Width() - M) {
      rows += H + S;
      x = M;
    }
    last = H + S;
    x += w + S;
  }
  // Nothing shown has no height.
  if (!any) return 0;
  // The top margin, the rows before the last one, the last row and the bottom margin: with M=8,
  // H=24, S=6 and two rows, rows = 8 + 30 = 38 and the result is 8 + 38 + 30 - 6 = 70.
  return M + rows + last - S;
}

void TQuarnCustomTagsBox::UpdateScrollBar() {
  if (FItems->Count() == 0 || FHideScrollbar) {
    DoHideScrollBar();
    return;
  }
  const Integer total = CalcItemsHeight();
  // A zero client height is treated as 1 so the division cannot fail.
  const Integer c = ClientHeight() == 0 ? 1 : ClientHeight();
  // Integer division: content of 100 in a client of 116 gives 0, so the bar hides; the bar shows
  // only once the content is at least the client height.
  if (total / c < 1) {
    DoHideScrollBar();
    return;
  }
  DoShowScrollBar();
  FScrollBar->SetSmallChange(FScrollSize);
  FScrollBar->SetLargeChange(2 * FScrollSize);
  // At the top the margin is passed as a negative position; otherwise the current scroll distance
  // is taken from FDispOffset.
  const Integer p = FScrollBar->Position() == 0 ? -FMarginBorderSize : std::abs(FDispOffset.Y);
  FScrollBar->SetRange(0, total, p, ClientHeight());
  FResetScrollbarSize = false;
}

void TQuarnCustomTagsBox::DoShowScrollBar() {
  if (FScrollBar) return;
  // A bar hidden earlier is reused and scrolled back to the top instead of creating another one.
  if (FHiddenScrollBar) {
    FScrollBar = FHiddenScrollBar;
    FHiddenScrollBar = nullptr;
    FScrollBar->SetPosition(0);
    FScrollBar->SetVisible(true);
    return;
  }
  // The box owns and parents the bar, and it is docked to the right edge 10 pixels wide.
  FScrollBar = new TQuarnScrollBar(this);
  FScrollBar->SetKind(sbVertical);
  FScrollBar->SetWidth(10);
  FScrollBar->SetPageSize(0);
  FScrollBar->SetMin(0);
  FScrollBar->SetPosition(0);
  FScrollBar->SetOnChange(TNotifyEvent(this, &TQuarnCustomTagsBox::ScrollBarChange));
  FScrollBar->SetParent(this);
  FScrollBar->SetAlign(alRight);
  FScrollBar->SetVisible(true);
}

void TQuarnCustomTagsBox::DoHideScrollBar() {
  // With no scroll bar the content goes back to the unscrolled origin.
  FDispOffset = TPoint(FMarginBorderSize, FMarginBorderSize);
  if (!FScrollBar) return;
  // Hidden, not freed: this runs from the box's paint, which the bar's own
  // paint may have asked for (its background is the box's picture), and a
  // paint must not free the control being painted. The box frees it.
  FHiddenScrollBar = FScrollBar;
  FScrollBar = nullptr;
  FHiddenScrollBar->SetVisible(false);
}

void TQuarnCustomTagsBox::ScrollBarChange(TObject*) {
  if (!FScrollBar) return;
  // The origin moves up by the bar's position: margin 8 and position 30 give Y = -22.
  FDispOffset.Y = FMarginBorderSize - FScrollBar->Position();
  if (!HandleAllocated()) return;
  KillTimer(Handle(), QnIconListScrollTimerID);
  // Restarting the 5 ms timer on each change lets a burst of scroll changes produce a single
  // repaint when the timer fires in Dispatch.
  SetTimer(Handle(), QnIconListScrollTimerID, 5, nullptr);
}

// ---------------------------------------------------------------------------
// Painting

void TQuarnCustomTagsBox::DrawBody(TBitmap32* Buffer) {
  TQuarnCustomPanel::DrawBody(Buffer);
  Buffer->BeginUpdate();
  const Integer H = GetDPIScaledPixels(this, FItemHeight), MinW = GetDPIScaledPixels(this, FItemMinWidth);
  const Integer S = GetDPIScaledPixels(this, FItemSpaceSize), M = GetDPIScaledPixels(this, FMarginBorderSize);
  const Integer D = DeleteButtonSize();
  const Integer x0 = FDispOffset.X;
  Integer x = x0, y = FDispOffset.Y;
  // Starting with begin at the last index and end at -1 means an empty drawn range stays begin >
  // end after the loop.
  FItemBeginIndex = FItems->Count() - 1;
  FItemEndIndex = -1;
  Buffer->Font()->Assign(Font());
  Integer laid = 0;
  for (Integer i = 0; i < FItems->Count(); ++i) {
    TQnTagsBoxItem* item = FItems->Items(i);
    if (!item->FVisible) continue;
    Buffer->Font()->Assign(Font());
    // Width is the caption width plus one item height plus half the delete button, but at least
    // MinW: text 40, H 24 and D 16 give 72.
    const Integer W = std::max(Buffer->TextWidth(item->FCaption) + H + D / 2, MinW);
    // The first chip shown never wraps, whatever its index.
    if (Width() - M - 10 < x + W && laid > 0) {
      x = x0;
      y += H + S;
    }
    ++laid;
    const TRect R(x, y, x + W, y + H);
    item->FRect = R;
    // The delete button is centred vertically and sits half an item height plus half its own size
    // in from the right edge.
    const Integer dx = R.Right - H / 2 - D / 2, dy = R.Top + (H - D) / 2;
    item->FDeleteBtnRect = TRect(dx, dy, dx + D, dy + D);
    // Chips scrolled out of view still get their rectangles but are not painted or counted in the
    // drawn range.
    if (R.Bottom >= 0 && R.Top <= Height()) {
      FItemBeginIndex = std::min(FItemBeginIndex, i);
      FItemEndIndex = std::max(FItemEndIndex, i);
      const bool hot = i == FHotItemIndex;
      TTBItemColors* colors = item->FColors.get();
      const TFloat r = TFloat(FRoundRadius);
      // The corners are inset by the radius and Grow pushes them back out by it with round joins,
      // which gives the chip its rounded corners.
      const TArrayOfFloatPoint corners{TFloatPoint(R.Left + r, R.Top + r), TFloatPoint(R.Right - r, R.Top + r),
                                       TFloatPoint(R.Right - r, R.Bottom - r), TFloatPoint(R.Left + r, R.Bottom - r)};
      const TArrayOfFloatPoint chip = Grow(corners, r, TJoinStyle::jsRound, true, 4.0f);
      if (!chip.empty()) PolygonFS(Buffer, chip, TagColor(hot ? colors->HotColor() : colors->Color()));
      TRect text = R;
      if (FDeleteButton->Visible()) {
        // Text space stops short of the delete button; the vertical growth by D on both sides
        // keeps the text centred.
        text.Right -= H / 2;
        FDeleteButton->SetState(hot && FMouseInDeleteButton ? bsHot : bsNormal);
        FDeleteButton->Draw(Buffer, item->FDeleteBtnRect);
        text.Top -= D;
        text.Bottom += D;
      }
      Buffer->Font()->SetColor(hot ? colors->HotFontColor() : colors->FontColor());
      Buffer->Textout(text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, item->FCaption);
      DoDrawItem(Buffer, item);
    }
    x += W + S;
  }
  // Runs after layout so the scroll bar sees the chip rectangles just computed.
  if (FResetScrollbarSize) UpdateScrollBar();
  Buffer->EndUpdate();
}

// ---------------------------------------------------------------------------
// Events

void TQuarnCustomTagsBox::DoDrawItem(TBitmap32* Buffer, TQnTagsBoxItem* Item) {
  // The handler receives null when the item is not a TQnTagsBoxItemData.
  if (FOnDrawItem) FOnDrawItem(this, Buffer, dynamic_cast<TQnTagsBoxItemData*>(Item));
}
void TQuarnCustomTagsBox::DoHotChanged(Integer OldIndex, Integer NewIndex) {
  if (FOnHotChanged) FOnHotChanged(this, OldIndex, NewIndex);
}
void TQuarnCustomTagsBox::DoClickItem(TObject* Sender, Integer Index) {
  if (FOnClickItem) FOnClickItem(Sender, Index);
}
void TQuarnCustomTagsBox::DoFreeItem(TObject* Sender, TQnTagsBoxItem* Item) {
  if (FOnFreeItem) FOnFreeItem(Sender, Item);
}
void TQuarnCustomTagsBox::DoFocusChanging(TObject* Sender, Integer OldIndex, Integer NewIndex, bool& Allow) {
  if (FOnFocusChanging) FOnFocusChanging(Sender, OldIndex, NewIndex, Allow);
}
void TQuarnCustomTagsBox::DoChanged() {
  // The scroll bar is re-evaluated at the next paint rather than here.
  FResetScrollbarSize = true;
  if (FOnChanged) FOnChanged(this);
}
void TQuarnCustomTagsBox::DoGetCursor(TCursor& Cursor) {
  if (FOnGetCursor) FOnGetCursor(this, Cursor);
}

// ---------------------------------------------------------------------------
// Mouse

void TQuarnCustomTagsBox::HitTest(Integer X, Integer Y) {
  for (Integer i = 0; i < FItems->Count(); ++i) {
    TQnTagsBoxItem* item = FItems->Items(i);
    // The first enabled, visible chip under the point wins.
    if (!item->FEnabled || !item->FVisible || !TagInRect(item->FRect, X, Y)) continue;
    const bool inDelete = FDeleteButton->Visible() && TagInRect(item->FDeleteBtnRect, X, Y);
    bool changed = inDelete != FMouseInDeleteButton;
    FMouseInDeleteButton = inDelete;
    if (i != FHotItemIndex) {
      const Integer old = FHotItemIndex;
      FHotItemIndex = i;
      DoHotChanged(old, i);
      // Moving to another chip cancels a press that started on the previous one.
      FMousePressed = false;
      changed = true;
    }
    if (changed) Invalidate();
    return;
  }
  // Between chips the last one stays hot.
}

void TQuarnCustomTagsBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TQuarnCustomPanel::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft && Button != mbRight) return;
  FocusIfAble(this);
  HitTest(X, Y);
  // A press on empty space before any chip has been hot does nothing more.
  if (FHotItemIndex < 0) return;
  bool allow = true;
  DoFocusChanging(this, FFocusItemIndex, FHotItemIndex, allow);
  // A right click still asks the focus-changing handler, but only the left button takes focus and
  // starts a press.
  if (!allow || Button != mbLeft) return;
  FMousePressed = true;
  FFocusItemIndex = FHotItemIndex;
}

void TQuarnCustomTagsBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TQuarnCustomPanel::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FMousePressed = false;
  // A chip counts as clicked only when it is released on the same enabled chip that took focus on
  // the press.
  if (ValidIndex(FFocusItemIndex) && FFocusItemIndex == FHotItemIndex && FItems->Items(FHotItemIndex)->FEnabled) {
    if (!FMouseInDeleteButton) {
      FItems->Items(FHotItemIndex)->Click();
    } else {
      bool canDelete = true;
      if (FOnDeleteClick) FOnDeleteClick(this, FHotItemIndex, canDelete);
      // The index is checked again because the OnDeleteClick handler may have changed the items.
      if (canDelete && ValidIndex(FHotItemIndex)) {
        const Integer index = FHotItemIndex;
        FMouseInDeleteButton = false;
        // Hot state is cleared before Delete, whose Deleting hook repaints and raises events that
        // must not see the old index.
        FHotItemIndex = -1;
        FItems->Delete(index);
      }
    }
  }
  Invalidate();
}

void TQuarnCustomTagsBox::MouseLeave() {
  TQuarnCustomPanel::MouseLeave();
  FMousePressed = false;
  FMouseInDeleteButton = false;
  if (FHotItemIndex >= 0) FHotItemIndex = -1;
  Invalidate();
}

// ---------------------------------------------------------------------------
// Messages

void TQuarnCustomTagsBox::CreateHandle() {
  TQuarnCustomPanel::CreateHandle();
  // The scroll bar can be sized only once the window exists.
  UpdateScrollBar();
}

void TQuarnCustomTagsBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
      TQuarnCustomPanel::Dispatch(Message);
      // Coordinates are sign-extended so positions left of or above the box stay negative.
      HitTest(static_cast<SHORT>(LOWORD(Message.LParam)), static_cast<SHORT>(HIWORD(Message.LParam)));
      return;
    case WM_MOUSEWHEEL: {
      // Without a scroll bar the wheel goes to the base class.
      if (!FScrollBar) break;
      const auto delta = static_cast<SHORT>(HIWORD(Message.WParam));
      // Wheel up (delta >= 0) scrolls back by FScrollSize. The sum is done in 64 bits and clamped,
      // so it cannot overflow an Integer.
      const Int64 p = Int64(FScrollBar->Position()) + (delta >= 0 ? -Int64(FScrollSize) : Int64(FScrollSize));
      FScrollBar->SetPosition(static_cast<Integer>(std::clamp<Int64>(p, INT32_MIN, INT32_MAX)));
      Message.Result = 1;
      return;
    }
    case WM_SIZE:
      TQuarnCustomPanel::Dispatch(Message);
      // The new width can change wrapping, so the scroll bar is re-evaluated at the next paint.
      if (!Designing()) FResetScrollbarSize = true;
      return;
    case WM_TIMER:
      TQuarnCustomPanel::Dispatch(Message);
      if (Message.WParam == QnIconListScrollTimerID) {
        KillTimer(Handle(), QnIconListScrollTimerID);
        Invalidate();
      }
      return;
    case WM_SETCURSOR:
      // Only the box's own window is handled, and only while no screen-wide cursor is set; the
      // OnGetCursor handler then picks the cursor.
      if (reinterpret_cast<HWND>(Message.WParam) == Handle() && !Designing() && Screen &&
          Screen->Cursor() == crDefault) {
        TCursor cursor = crDefault;
        DoGetCursor(cursor);
        ::vcl::SetCursor(Screen->Cursors(cursor));
        Message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TQuarnCustomPanel::Dispatch(Message);
}

void InitQuarnTagsBox() {
  // Registers the published classes so streamed form files can create them by name.
  RegisterClasses({TQuarnTagsBox::StaticClass(), TQnTagsBoxItem::StaticClass(), TQnTagsBoxItemData::StaticClass(),
                   TTBItemColors::StaticClass()});
}

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TTBItemColors)
QN_PUBLISHED_IMPL(qn::TQnTagsBoxItem)
QN_PUBLISHED_IMPL(qn::TQuarnTagsBox)
