/*
 * Implements a panel that lays out a collection of icon buttons left to right, wrapping them into
 * rows. Each cell gets an image-list icon and an optional caption; in edit mode it also gets a
 * delete badge and a timer-driven shake. Item changes reach TQnIconButtonItems::Update, which
 * posts one deferred scroll-bar update and repaints the list. DrawBody lays out the visible items
 * and records each cell's rectangle. It redraws every visible cell, or, when single items were
 * queued by TQnIconButtonItem::Invalidate, only those cells, restoring the rest from a snapshot
 * LockBuffer took. Mouse handlers hit-test against the recorded rectangles for hot-tracking,
 * checking, clicking and deleting. With automatic drag in edit mode, a pressed item is hidden, a
 * placeholder item follows the pointer, and at the drop the source takes the placeholder's index
 * before the placeholder is freed.
 */
#include "skin/extended/uQuarnIconButtonList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/comctl/CommCtrl.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Forms.h"
#include "skin/foundation/uQnComm.h"
#include "skin/foundation/uQnPix32Lib.h"
#include "skin/foundation/uQuarnResManager.h"

namespace qn {

namespace {
// Posted once for any number of changes: the scroll bar measures the rows.
constexpr UINT CWM_UPDATESCROLLBAR = WM_APP + 0x42;


// Rect of Src copied opaquely to (DX, DY) of Dst; what lies outside either
// bitmap is left alone.
void CopyPixels(TBitmap32* Src, const TRect& R, TBitmap32* Dst, Integer DX, Integer DY) {
  // Clip the source rectangle against both bitmaps once, then copy rows.
  Integer l = std::max({R.Left, 0, R.Left - DX}), t = std::max({R.Top, 0, R.Top - DY});
  // The right edge is limited by the source width and by the source column that lands on the
  // destination's right edge. Example: R = (0,0,50,50), DX 30, destination width 60 gives r =
  // min(50, srcW, 30) = 30, so 30 columns land at x 30..59.
  Integer r = std::min({R.Right, Src->Width(), Dst->Width() - DX + R.Left});
  Integer b = std::min({R.Bottom, Src->Height(), Dst->Height() - DY + R.Top});
  // An intersection that is empty or lies off either bitmap copies nothing.
  if (l >= r || t >= b) return;
  // Rows are contiguous, so each row is one memcpy and overwrites pixels without blending.
  for (Integer y = t; y < b; ++y)
    std::memcpy(Dst->GetPixelPtr(DX + (l - R.Left), DY + (y - R.Top)), Src->GetPixelPtr(l, y),
                size_t(r - l) * sizeof(TColor32));
}

// Half-open: the right and bottom edges are outside.
bool InRect(const TRect& R, Integer X, Integer Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

// Columns (or rows) of cells of Pitch that fit Span, at most Count; the
// alignment's offset. Pitch <= 0 makes no grid, so the origin is 0.
Integer AlignedOrigin(Integer Span, Integer M, Integer Pitch, Integer Cell, Integer Count, bool Centre) {
  (void)Cell;
  // No grid when Pitch is not positive, or when one cell plus both margins does not fit inside
  // Span.
  if (Pitch <= 0 || !(Pitch + 2 * M < Span)) return 0;
  // Cells that fit, capped at Count so that a few items are aligned as a group.
  const Integer n = std::min((Span - 2 * M) / Pitch, Count);
  const Integer S = Pitch - Cell;
  // Example: Span 361, M 5, Cell 80, Pitch 90, Count 10 gives n = 3. Centred: (361-10-270+10)/2+5
  // = 50. Right-aligned: 361-(5+270-10) = 96, so the last cell ends at 96+180+80 = 356, which is
  // the width minus the margin.
  if (Centre) return ((Span - 2 * M - Pitch * n + S) / 2) + M;
  return Span - (M + Pitch * n - S);
}

}  // namespace

// ---------------------------------------------------------------------------
// Items

TQnIconButtonItem::TQnIconButtonItem(TCollection* Collection) : TCollectionItem(Collection) {
  // Random(6) gives 0..5, so angles start between -3 and 2 and shaking items are out of step.
  FAngle = Single(Random(6) - 3);
}

TQuarnCustomIconButtonList* TQnIconButtonItem::List() const {
  auto* items = dynamic_cast<TQnIconButtonItems*>(Collection());
  // Null when the item is not held by a TQnIconButtonItems, or that collection has no list.
  return items ? items->IconButtonList() : nullptr;
}

void TQnIconButtonItem::Assign(TPersistent* Source) {
  // Copies go through the setters, so each real change fires Changed. The click handler,
  // rectangles and shake angle are not copied.
  auto* s = dynamic_cast<TQnIconButtonItem*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  SetVisible(s->FVisible);
  SetEnabled(s->FEnabled);
  SetCaption(s->FCaption);
  SetCaptionHint(s->FCaptionHint);
  SetTag(s->FTag);
  SetChecked(s->FChecked);
  SetReadOnly(s->FReadOnly);
  SetOwnerDraw(s->FOwnerDraw);
  SetImageNormalIndex(s->FImageNormalIndex);
  SetImageHotIndex(s->FImageHotIndex);
  SetImagePressedIndex(s->FImagePressedIndex);
  SetImageDisibleIndex(s->FImageDisibleIndex);
}

void TQnIconButtonItem::SetIndexField(Integer& Field, Integer Value) {
  if (Field == Value) return;
  Field = Value;
  // Fires only on a real change. Changed(false) reaches TQnIconButtonItems::Update as an
  // item-level change.
  Changed(false);
}

void TQnIconButtonItem::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Changed(false);
}

void TQnIconButtonItem::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Changed(false);
}

void TQnIconButtonItem::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Changed(false);
}

void TQnIconButtonItem::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  Changed(false);
}

void TQnIconButtonItem::Click() {
  if (FOnClick) FOnClick(this);
  // The item's own handler runs first, then the list's OnClickItem with this item's index.
  if (TQuarnCustomIconButtonList* l = List()) l->DoClickItem(this, Index());
}

void TQnIconButtonItem::Invalidate() {
  // Queues the cell for a partial redraw. LockBuffer snapshots the current buffer, so DrawBody can
  // keep every other cell as it is.
  TQuarnCustomIconButtonList* l = List();
  if (!l) return;
  // Each item is queued at most once.
  if (l->FRedrawItems->IndexOf(this) < 0) l->FRedrawItems->Add(this);
  l->LockBuffer();
  if (l->HandleAllocated()) {
    // The buffer is rebuilt, but only the cell reaches the window.
    l->SetBufferValid(false);
    // FRect is from the last DrawBody, in list client coordinates.
    RECT r = FRect;
    InvalidateRect(l->Handle(), &r, false);
  }
}

TQnIconButtonItems::TQnIconButtonItems(TQuarnCustomIconButtonList* List)
    : TCollection(TQnIconButtonItemData::StaticClass()), FIconButtonList(List) {}

TPersistent* TQnIconButtonItems::GetOwner() { return FIconButtonList; }

TQnIconButtonItem* TQnIconButtonItems::AddItem(TQnIconButtonItem* Item, Integer Index) {
  TQnIconButtonItem* item = Item;
  // A null Item creates a new one through the list, or through the collection when it has no list.
  // An out-of-range Index leaves the item where it was added.
  if (!item) item = FIconButtonList ? FIconButtonList->CreateIconButtonItem() : Add();
  if (item->Collection() != this) item->SetCollection(this);
  if (Index >= 0 && Index < Count()) item->SetIndex(Index);
  return item;
}

void TQnIconButtonItems::Update(TCollectionItem* Item) {
  TCollection::Update(Item);
  // Skipped inside BeginUpdate/EndUpdate and while the list is being destroyed.
  if (UpdateCount() != 0 || !FIconButtonList || FIconButtonList->ComponentState().Contains(csDestroying)) return;
  // Many changes post only one scroll-bar message; see ScrollBarLater.
  FIconButtonList->ScrollBarLater();
  FIconButtonList->Invalidate();
}

void TQnIconButtonItems::Deleting(TCollectionItem* Item) {
  TQuarnCustomIconButtonList* l = FIconButtonList;
  auto* item = static_cast<TQnIconButtonItem*>(Item);
  // OnFreeItem fires before the item leaves the collection, so the handler still sees it in place.
  if (l) l->DoFreeItem(l, item);
  TCollection::Deleting(Item);
  if (l && UpdateCount() == 0 && !l->ComponentState().Contains(csDestroying)) l->Invalidate();
}

// Items leave by Delete or by being freed on their own; either way a drag
// whose item or placeholder goes away must not touch it later.
void TQnIconButtonItems::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  TCollection::Notify(Item, Action);
  TQuarnCustomIconButtonList* l = FIconButtonList;
  if (!l || Action == cnAdded) return;
  auto* item = static_cast<TQnIconButtonItem*>(Item);
  if (l->FSourceDragButtonItem == item) l->FSourceDragButtonItem = nullptr;
  if (l->FDestDragButtonItem == item) l->FDestDragButtonItem = nullptr;
  // Dropping the item from the redraw queue keeps DrawBody from reading a freed item's rectangle.
  if (l->FRedrawItems) l->FRedrawItems->Remove(item);
}

// ---------------------------------------------------------------------------
// The drag object

TQnItemDragObject::TQnItemDragObject(TQuarnCustomIconButtonList* List) : FList(List) {}

TQnItemDragObject::~TQnItemDragObject() {
  // Clears the list's pointer to this object, so the list never reaches a freed drag object.
  if (FList) FList->ForgetDragObject(this);
}

TDragImageList* TQnItemDragObject::GetDragImages() {
  // Built once and cached.
  if (FDragImages || !FList) return FDragImages.get();
  TQnIconButtonItem* item = FList->FSourceDragButtonItem;
  if (!item) return nullptr;
  TCustomImageList* images = FList->FImages;
  const Integer w = images ? images->Width() : FList->FItemWidth;
  const Integer h = images ? images->Height() : FList->FItemHeight;
  // With no image list and a non-positive item size there is no drag image.
  if (w <= 0 || h <= 0) return nullptr;
  TBitmap bmp;
  bmp.SetPixelFormat(TPixelFormat::pf32bit);
  bmp.SetSize(w, h);
  bmp.Canvas()->Brush()->SetColor(clFuchsia);
  bmp.Canvas()->FillRect(TRect(0, 0, w, h));
  if (images) {
    // The hot image is preferred and the normal one used if there is none. Fuchsia fill becomes
    // the mask colour below, so unpainted pixels are transparent.
    const Integer index = item->ImageHotIndex() >= 0 ? item->ImageHotIndex() : item->ImageNormalIndex();
    if (index >= 0 && index < images->Count()) images->Draw(bmp.Canvas(), 0, 0, index, true);
  } else {
    // Without images, the cell's pixels are copied from the list's buffer at the item's last
    // rectangle.
    FList->Buffer()->DrawTo(bmp.Canvas()->Handle(), TRect(0, 0, w, h), item->Rect());
  }
  FDragImages = std::make_unique<TDragImageList>(nullptr);
  FDragImages->SetSize(w, h);
  FDragImages->AddMasked(&bmp, clFuchsia);
  return FDragImages.get();
}

void TQnItemDragObject::Finished(TObject* Target, Integer X, Integer Y, bool Accepted) {
  TDragObjectEx::Finished(Target, X, Y, Accepted);
  // The list's DragFinished runs only while this object still knows its list.
  if (FList && FOnFinished) FOnFinished(this);
}

void TQnItemDragObject::ForgetControl(TControl* C) {
  TDragObjectEx::ForgetControl(C);
  // Once the list is forgotten, neither GetDragImages nor Finished touches it.
  if (C == FList) FList = nullptr;
}

// ---------------------------------------------------------------------------
// The list

TQuarnCustomIconButtonList::TQuarnCustomIconButtonList(TComponent* AOwner) : TQuarnCustomPanel(AOwner) {
  FImagesChangeLink = std::make_unique<TChangeLink>();
  FImagesChangeLink->OnChange = TNotifyEvent(this, &TQuarnCustomIconButtonList::ImagesChange);
  FItems = std::make_unique<TQnIconButtonItems>(this);
  FRedrawItems = std::make_unique<TRedrawList>();
  FDispOffset = TPoint(FMarginBorderSize, FMarginBorderSize);
  // Default size 361×281.
  SetBounds(Left(), Top(), 361, 281);
}

TQuarnCustomIconButtonList::~TQuarnCustomIconButtonList() {
  if (FDragObject) {
    // The drag object drops its list pointer, so Finished and its destructor do not call back into
    // this dying list.
    FDragObject->ForgetControl(this);
    FDragObject = nullptr;
  }
  FSourceDragButtonItem = FDestDragButtonItem = nullptr;
  // Items are freed while FRedrawItems still exists, because Notify removes each item from it. The
  // drag pointers were already cleared above.
  FItems.reset();
  FRedrawItems.reset();
  // Unregistered before the change link is freed, so the image list keeps no pointer to it.
  if (FImages) FImages->UnRegisterChanges(FImagesChangeLink.get());
  FImagesChangeLink.reset();
}

TQnIconButtonItem* TQuarnCustomIconButtonList::CreateIconButtonItem() {
  return static_cast<TQnIconButtonItem*>(FItems->Add());
}

void TQuarnCustomIconButtonList::SetImages(TCustomImageList* Value) {
  // The change link and free notification move from the old image list to the new one;
  // Notification clears FImages if the list is freed.
  if (FImages == Value) return;
  if (FImages) {
    FImages->UnRegisterChanges(FImagesChangeLink.get());
    FImages->RemoveFreeNotification(this);
  }
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImagesChangeLink.get());
    FImages->FreeNotification(this);
  }
  Invalidate();
}

void TQuarnCustomIconButtonList::ImagesChange(TObject*) { Update(); }

void TQuarnCustomIconButtonList::Notification(TComponent* AComponent, TOperation Operation) {
  TQuarnCustomPanel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) {
    FImages = nullptr;
    Invalidate();
  }
}

void TQuarnCustomIconButtonList::SetItemWidth(Integer Value) {
  // Widths below 1 are ignored.
  if (Value < 1) return;
  Change(FItemWidth, Value);
}

void TQuarnCustomIconButtonList::SetItemHeight(Integer Value) {
  if (Value < 1) return;
  FItemHeight = Value;
}

void TQuarnCustomIconButtonList::SetItemSpaceSize(Integer Value) { Change(FItemSpaceSize, Value); }

void TQuarnCustomIconButtonList::SetMarginBorderSize(Integer Value) {
  if (FMarginBorderSize == Value) return;
  FMarginBorderSize = Value;
  // The display offset returns to the margin, which drops any scroll offset it held.
  FDispOffset = TPoint(Value, Value);
  Invalidate();
}

void TQuarnCustomIconButtonList::SetAlignWithItems(TQnItemHAlign Value) { Change(FAlignWithItems, Value); }
void TQuarnCustomIconButtonList::SetCaptionVisible(bool Value) { Change(FCaptionVisible, Value); }
void TQuarnCustomIconButtonList::SetCaptionWordWarp(bool Value) { Change(FCaptionWordwarp, Value); }
void TQuarnCustomIconButtonList::SetItemHotImage(const TQnResID& Value) { Change(FItemHotImage, Value); }
void TQuarnCustomIconButtonList::SetShakeInEdit(bool Value) { Change(FShakeInEdit, Value); }

void TQuarnCustomIconButtonList::EnterEdit() {
  FEditing = true;
  // Ticks every 10 ms. Without a window no timer starts here; CreateHandle starts it later.
  if (FShakeInEdit && HandleAllocated()) SetTimer(Handle(), QnIconListShakeTimerID, 10, nullptr);
  Invalidate();
}

void TQuarnCustomIconButtonList::ExitEdit() {
  FEditing = false;
  if (FShakeInEdit && HandleAllocated()) KillTimer(Handle(), QnIconListShakeTimerID);
  Invalidate();
}

void TQuarnCustomIconButtonList::SetFocusItemIndex(Integer Value) {
  if (Value == FFocusItemIndex) return;
  bool allow = true;
  // OnFocusChanging may veto the change by clearing allow.
  DoFocusChanging(this, FFocusItemIndex, Value, allow);
  if (!allow) return;
  FFocusItemIndex = Value;
  Invalidate();
}

TQnIconButtonItem* TQuarnCustomIconButtonList::GetItemAt(const TPoint& P) {
  // Searches only the index range the last DrawBody found on screen. A range past the current
  // count, left after items were deleted, gives null.
  if (FItemBeginIndex < 0 || FItems->Count() <= FItemEndIndex) return nullptr;
  for (Integer i = FItemBeginIndex; i <= FItemEndIndex; ++i) {
    TQnIconButtonItem* item = FItems->Items(i);
    if (InRect(item->FRect, P.X, P.Y)) return item;
  }
  return nullptr;
}

void TQuarnCustomIconButtonList::LockBuffer() {
  // FItemsBuffer becomes a copy of the current buffer and replaces any earlier snapshot.
  TBitmap32* b = Buffer();
  auto copy = std::make_unique<TBitmap32>();
  copy->SetSize(b->Width(), b->Height());
  CopyPixels(b, TRect(0, 0, b->Width(), b->Height()), copy.get(), 0, 0);
  FItemsBuffer = std::move(copy);
}

bool TQuarnCustomIconButtonList::DragRunning() const { return Dragging(); }

// ---------------------------------------------------------------------------
// Layout

TPoint TQuarnCustomIconButtonList::GridOrigin() {
  const Integer W = GetDPIScaledPixels(this, FItemWidth), H = GetDPIScaledPixels(this, FItemHeight);
  const Integer S = GetDPIScaledPixels(this, FItemSpaceSize), M = GetDPIScaledPixels(this, FMarginBorderSize);
  const Integer n = FItems->Count();
  TPoint o;
  // Left and top alignment use FDispOffset, which carries the scroll offset. The other alignments
  // are computed from the control's size and item count only.
  o.X = FAlignWithItems == ihaLeft ? FDispOffset.X : AlignedOrigin(Width(), M, S + W, W, n, FAlignWithItems == ihaCenter);
  o.Y = FAlignVWithItems == ihavTop ? FDispOffset.Y
                                    : AlignedOrigin(Height(), M, S + H, H, n, FAlignVWithItems == ihavCenter);
  return o;
}

Integer TQuarnCustomIconButtonList::CalcItemsHeight() {
  const Integer W = GetDPIScaledPixels(this, FItemWidth), H = GetDPIScaledPixels(this, FItemHeight);
  const Integer S = GetDPIScaledPixels(this, FItemSpaceSize), M = GetDPIScaledPixels(this, FMarginBorderSize);
  // Each wrap adds one row pitch to rows. Example: M 5, H 80, S 10 with two rows gives rows = 95
  // and a result of 5+95+90-10 = 180.
  Integer x = M, rows = M, last = 0;
  bool any = false;
  for (TCollectionItem* ci : *FItems) {
    auto* item = static_cast<TQnIconButtonItem*>(ci);
    if (!item->FVisible) continue;
    any = true;
    if (x + W >= Width() - M) {
      rows += H + S;
      x = M;
    }
    last = H + S;
    x += W + S;
  }
  // Nothing shown has no height, so the bar goes.
  if (!any) return 0;
  return M + rows + last - S;
}

// ---------------------------------------------------------------------------
// Scroll bar

void TQuarnCustomIconButtonList::UpdateScrollBar() {
  // With no items, or the bar turned off, the bar is removed and the offset reset.
  if (FItems->Count() == 0 || FHideScrollbar) {
    DoHideScrollBar();
    return;
  }
  const Integer total = CalcItemsHeight();
  // A zero client height counts as 1, so the division below cannot divide by zero.
  const Integer c = ClientHeight() == 0 ? 1 : ClientHeight();
  // Integer division shows the bar only when content is at least one client height. Example: total
  // 280 with client 281 gives 0, so the bar is hidden.
  if (total / c < 1) {
    DoHideScrollBar();
    return;
  }
  DoShowScrollBar();
  FScrollBar->SetSmallChange(FScrollSize);
  FScrollBar->SetLargeChange(2 * FScrollSize);
  // At position zero the margin is passed as a negative value; otherwise the current scroll comes
  // from the offset.
  const Integer p = FScrollBar->Position() == 0 ? -FMarginBorderSize : std::abs(FDispOffset.Y);
  FScrollBar->SetRange(0, total, p, ClientHeight());
}

void TQuarnCustomIconButtonList::ScrollBarLater() {
  // A list without a window gets its bar when the window is made.
  if (!HandleAllocated() || std::exchange(FScrollBarPending, true)) return;
  // std::exchange sets the flag and returns its old value, so while a message is queued later
  // calls post nothing. Dispatch clears the flag when it handles the message.
  PostMessageW(Handle(), CWM_UPDATESCROLLBAR, 0, 0);
}

void TQuarnCustomIconButtonList::DoShowScrollBar() {
  if (FScrollBar) return;
  // The bar is owned and parented by the list, aligned right, 10 pixels wide.
  FScrollBar = new TQuarnScrollBar(this);
  FScrollBar->SetKind(sbVertical);
  FScrollBar->SetWidth(10);
  FScrollBar->SetPageSize(0);
  FScrollBar->SetMin(0);
  FScrollBar->SetPosition(0);
  FScrollBar->SetOnChange(TNotifyEvent(this, &TQuarnCustomIconButtonList::ScrollBarChange));
  FScrollBar->SetParent(this);
  FScrollBar->SetAlign(alRight);
  FScrollBar->SetVisible(true);
}

void TQuarnCustomIconButtonList::DoHideScrollBar() {
  // The offset is reset even when there is no bar, so the content returns to the top.
  FDispOffset = TPoint(FMarginBorderSize, FMarginBorderSize);
  if (!FScrollBar) return;
  TQuarnScrollBar* bar = FScrollBar;
  // The pointer is cleared before delete, so ScrollBarChange returns early if it runs during
  // teardown.
  FScrollBar = nullptr;
  bar->SetVisible(false);
  delete bar;
}

void TQuarnCustomIconButtonList::ScrollBarChange(TObject*) {
  if (!FScrollBar) return;
  // Example: margin 5 and position 100 give an offset of -95, which moves the grid up.
  FDispOffset.Y = FMarginBorderSize - FScrollBar->Position();
  if (!HandleAllocated()) return;
  // The repaint waits for a 5 ms timer that restarts on every change, so rapid scrolling ends in
  // one Invalidate.
  KillTimer(Handle(), QnIconListScrollTimerID);
  SetTimer(Handle(), QnIconListScrollTimerID, 5, nullptr);
}

// ---------------------------------------------------------------------------
// Painting

void TQuarnCustomIconButtonList::DrawItemFace(TBitmap32* Work, TQnIconButtonItem* Item, Integer Index,
                                              const TRect& R) {
  // Work is cell-sized and already holds the background at R. R supplies only the cell size and
  // the delete badge's list coordinates.
  const Integer W = R.Right - R.Left, H = R.Bottom - R.Top;
  if (!Item->FOwnerDraw) {
    Integer textH = 0;
    if (FCaptionVisible) {
      Work->Font()->Assign(Font());
      textH = Work->TextHeight(u"Aa");
    }
    const Integer imgH = FImages ? FImages->Height() : 0;
    Integer iconX = 0, iconY = 0;
    const bool hot = Index == FHotItemIndex;
    if (hot) {
      if (TQuarnImage* hotImage = TQuarnResManagerObj()->GetImageByName(FItemHotImage))
        DrawImage(hotImage, Work, ftAutoStretch);
    }
    if (FImages && Item->FImageNormalIndex >= 0 && Item->FImageNormalIndex < FImages->Count()) {
      iconX = (W - FImages->Width()) / 2;
      // With a caption, icon and text are centred together. Example: H 80, icon 48, text 16 give
      // iconY (80-48-16)/2 = 8.
      iconY = FCaptionVisible ? (H - FImages->Height() - textH) / 2 : (H - FImages->Height()) / 2;
      Integer index;
      // Disabled items use the disabled image; the hot item, when not dragging, uses the hot image
      // or, while pressed, the pressed image shifted by FPressedOffset. A negative choice falls
      // back to the normal image.
      if (!Item->FEnabled) {
        index = Item->FImageDisibleIndex;
      } else if (hot && !DragRunning()) {
        index = Item->FImageHotIndex;
        if (FMousePressed) {
          iconX += FPressedOffset;
          iconY += FPressedOffset;
          index = Item->FImagePressedIndex >= 0 ? Item->FImagePressedIndex : Item->FImageHotIndex;
        }
      } else {
        index = Item->FImageNormalIndex;
      }
      if (index < 0) index = Item->FImageNormalIndex;
      if (index >= 0 && index < FImages->Count()) FImages->Draw(Work->Canvas(), iconX, iconY, index, true);
    }
    if (FCaptionVisible) {
      if (!FCaptionWordwarp) {
        TRect tr(0, iconY + imgH + 3, W, iconY + imgH + 3 + textH + 1);
        Work->Textout(tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE, Item->FCaption);
      } else {
        Work->Canvas()->Font()->Assign(Work->Font());
        // The caption's wrapped height is measured within W-10, then the caption is bottom-aligned
        // with 5-pixel side margins.
        RECT m(0, 0, W - 10, 0);
        String t = Item->FCaption;
        DrawTextW(Work->Canvas()->Handle(), t.data(), Integer(t.size()), &m, DT_CALCRECT | DT_WORDBREAK);
        const Integer h = m.Bottom - m.Top;
        TRect tr(5, H - h, W - 5, H);
        Work->Textout(tr, DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL, Item->FCaption);
      }
    }
  }
  // The badge and the shake are drawn only in edit mode for items that are not owner-drawn.
  if (!FEditing || Item->FOwnerDraw) return;
  if (!Item->FReadOnly) {
    // Only the badge under the pointer lights up.
    const bool hotBadge = FMouseInDeleteButton && Index == FHotItemIndex;
    TQuarnImage* badge = TQuarnResManagerObj()->GetImageByName(hotBadge ? FPngDeleteHot : FPngDeleteNormal);
    if (badge) {
      const Integer at = FMousePressed ? 2 : 1;
      badge->DrawTo(Work, at, at);
      // Stored in list coordinates at the cell's top-left, and read by GetHitTest.
      Item->FDeleteBtnRect = TRect(R.Left, R.Top, R.Left + badge->Width(), R.Top + badge->Height());
    } else {
      Item->FDeleteBtnRect = TRect();
    }
  }
  // The angle steps by 1 per paint and bounces between -2 and 2. The hot item stays still, and so
  // does every item during a drag.
  if (FShakeInEdit && Index != FHotItemIndex && !DragRunning()) {
    if (Item->FAngleReverse) {
      Item->FAngle += 1.0f;
      if (Item->FAngle > 2.0f) {
        Item->FAngle = 2.0f;
        Item->FAngleReverse = false;
      }
    } else {
      Item->FAngle -= 1.0f;
      if (Item->FAngle < -2.0f) {
        Item->FAngle = -2.0f;
        Item->FAngleReverse = true;
      }
    }
    ShakeBitmap(Work, Item->FAngle);
  }
}

void TQuarnCustomIconButtonList::DrawBody(TBitmap32* Buffer) {
  // Partial mode is decided before the base panel repaints the buffer.
  const bool partial = FRedrawItems->Count() > 0 && FItemsBuffer;
  TQuarnCustomPanel::DrawBody(Buffer);
  if (partial) {
    // Everything but the queued cells comes back from the snapshot; those
    // cells start again from the fresh panel.
    TBitmap32 fresh;
    fresh.SetSize(Buffer->Width(), Buffer->Height());
    CopyPixels(Buffer, TRect(0, 0, Buffer->Width(), Buffer->Height()), &fresh, 0, 0);
    CopyPixels(FItemsBuffer.get(), TRect(0, 0, FItemsBuffer->Width(), FItemsBuffer->Height()), Buffer, 0, 0);
    for (Integer k = 0; k < FRedrawItems->Count(); ++k) {
      const TRect r = static_cast<TQnIconButtonItem*>(FRedrawItems->Get(k))->FRect;
      CopyPixels(&fresh, r, Buffer, r.Left, r.Top);
    }
  }
  // The snapshot serves one paint only.
  FItemsBuffer.reset();
  Buffer->BeginUpdate();
  const TPoint origin = GridOrigin();
  const Integer W = GetDPIScaledPixels(this, FItemWidth), H = GetDPIScaledPixels(this, FItemHeight);
  const Integer S = GetDPIScaledPixels(this, FItemSpaceSize), M = GetDPIScaledPixels(this, FMarginBorderSize);
  Integer x = origin.X, y = origin.Y;
  TBitmap32 work;
  work.SetSize(W, H);
  // Start values that any on-screen item narrows. If none is on screen, the begin index ends up
  // greater than the end index.
  FItemBeginIndex = FItems->Count() - 1;
  FItemEndIndex = -1;
  const bool dragging = DragRunning();
  Integer laid = 0;
  for (Integer i = 0; i < FItems->Count(); ++i) {
    TQnIconButtonItem* item = FItems->Items(i);
    if (!item->FVisible) continue;
    // The first cell shown never wraps, whatever its index.
    if (Width() - M < x + W && laid > 0) {
      x = origin.X;
      y += H + S;
    }
    ++laid;
    const TRect R(x, y, x + W, y + H);
    item->FRect = R;
    // The placeholder keeps its space in the layout but is drawn blank.
    if (dragging && item == FDestDragButtonItem) {
      x += W + S;
      continue;
    }
    // Only cells that overlap the control vertically count as shown and get drawn.
    if (R.Bottom >= 0 && Height() >= R.Top) {
      FItemBeginIndex = std::min(FItemBeginIndex, i);
      FItemEndIndex = std::max(FItemEndIndex, i);
      // In partial mode only queued cells are drawn; the rest came from the snapshot.
      const bool wanted = !partial || FRedrawItems->IndexOf(item) >= 0;
      if (wanted) {
        work.Clear(0);
        // The panel background under the cell goes into work first, so the face is drawn over it.
        CopyPixels(Buffer, R, &work, 0, 0);
        DrawItemFace(&work, item, i, R);
        CopyPixels(&work, TRect(0, 0, W, H), Buffer, R.Left, R.Top);
        // OnDrawItem receives the whole buffer after the face is in place.
        DoDrawItem(Buffer, item);
      }
    }
    x += W + S;
  }
  FRedrawItems->Clear();
  DrawBorder(Buffer);
  Buffer->EndUpdate();
}

// ---------------------------------------------------------------------------
// Virtual events

void TQuarnCustomIconButtonList::DoDrawItem(TBitmap32* Buffer, TQnIconButtonItem* Item) {
  // Receives null when the item is not a TQnIconButtonItemData.
  if (FOnDrawItem) FOnDrawItem(this, Buffer, dynamic_cast<TQnIconButtonItemData*>(Item));
}

void TQuarnCustomIconButtonList::DoHotChanged(Integer OldIndex, Integer NewIndex) {
  if (FOnHotChanged) FOnHotChanged(this, OldIndex, NewIndex);
}

void TQuarnCustomIconButtonList::DoClickItem(TObject* Sender, Integer Index) {
  if (FOnClickItem) FOnClickItem(Sender, Index);
}

void TQuarnCustomIconButtonList::DoFreeItem(TObject* Sender, TQnIconButtonItem* Item) {
  if (FOnFreeItem) FOnFreeItem(Sender, Item);
}

void TQuarnCustomIconButtonList::DoFocusChanging(TObject* Sender, Integer OldIndex, Integer NewIndex, bool& Allow) {
  if (FOnFocusChanging) FOnFocusChanging(Sender, OldIndex, NewIndex, Allow);
}

void TQuarnCustomIconButtonList::DoGetCursor(TCursor& Cursor) {
  if (FOnGetCursor) FOnGetCursor(this, Cursor);
}

// ---------------------------------------------------------------------------
// Mouse

void TQuarnCustomIconButtonList::GetHitTest(Integer X, Integer Y) {
  const Integer old = FHotItemIndex;
  Integer hit = -1;
  // The first enabled, visible item whose last painted rectangle holds the point. The hidden drag
  // source never matches.
  for (Integer i = 0; i < FItems->Count(); ++i) {
    TQnIconButtonItem* item = FItems->Items(i);
    if (item->FEnabled && item->FVisible && InRect(item->FRect, X, Y)) {
      hit = i;
      break;
    }
  }
  if (hit >= 0) {
    if (hit != FHotItemIndex) {
      FHotItemIndex = hit;
      DoHotChanged(old, hit);
      // Moving to another item cancels the press.
      FMousePressed = false;
    }
    TQnIconButtonItem* item = FItems->Items(hit);
    FMouseInDeleteButton = FEditing && !item->FReadOnly && InRect(item->FDeleteBtnRect, X, Y);
  } else if (FHotItemIndex >= 0 && !DragRunning()) {
    FHotItemIndex = -1;
    FMouseInDeleteButton = false;
    DoHotChanged(old, -1);
  }
  // Repaints only on a hot change, and not while a partial redraw is queued or in fast-draw mode.
  if (FHotItemIndex != old && FRedrawItems->Count() == 0 && !FFastDrawMode) Invalidate();
}

void TQuarnCustomIconButtonList::MouseLeave() {
  TQuarnCustomPanel::MouseLeave();
  FMousePressed = false;
  if (FHotItemIndex >= 0 && !DragRunning()) {
    FHotItemIndex = -1;
    FMouseInDeleteButton = false;
    if (!FFastDrawMode) Invalidate();
  }
}

void TQuarnCustomIconButtonList::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TQuarnCustomPanel::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft && Button != mbRight) return;
  FocusIfAble(this);
  GetHitTest(X, Y);
  if (FHotItemIndex < 0) return;
  bool allow = true;
  // OnFocusChanging may veto the click entirely.
  DoFocusChanging(this, FFocusItemIndex, FHotItemIndex, allow);
  if (!allow) return;
  if (Button == mbLeft && !FEditing) FMousePressed = true;
  const Integer oldFocus = FFocusItemIndex;
  FFocusItemIndex = FHotItemIndex;
  if (!ValidIndex(FFocusItemIndex)) return;
  TQnIconButtonItem* item = FItems->Items(FFocusItemIndex);
  if (!item->FEnabled) return;
  if (!FEditing) {
    // In single-check mode the previous focus is unchecked first. Clicking the checked focused
    // item unchecks it and then toggles it back to checked, so it stays checked.
    if (!FMultiChecked && ValidIndex(oldFocus)) FItems->Items(oldFocus)->SetChecked(false);
    item->SetChecked(!item->FChecked);
  } else if (FAutoDrag && !FMouseInDeleteButton && Button == mbLeft) {
    // The drag path returns without the repaint below.
    StartItemDrag(FFocusItemIndex, X, Y);
    return;
  }
  // Fast-draw mode repaints only this cell.
  if (FFastDrawMode) item->Invalidate();
  else Invalidate();
}

void TQuarnCustomIconButtonList::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TQuarnCustomPanel::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FMousePressed = false;
  // Acts only when the button is released over the item it was pressed on.
  if (ValidIndex(FFocusItemIndex) && FFocusItemIndex == FHotItemIndex) {
    TQnIconButtonItem* item = FItems->Items(FHotItemIndex);
    if (item->FEnabled) {
      if (FEditing && FMouseInDeleteButton && !item->FOwnerDraw) {
        bool canDelete = true;
        if (FOnDeleteClick) FOnDeleteClick(this, FHotItemIndex, canDelete);
        // The index is checked again, because the OnDeleteClick handler may have changed the
        // items.
        if (canDelete && ValidIndex(FHotItemIndex)) {
          FMouseInDeleteButton = false;
          // Delete fires OnFreeItem through Deleting and repaints the list.
          FItems->Delete(FHotItemIndex);
        }
      } else if (!FEditing || item->FOwnerDraw) {
        item->Click();
      }
      // The focus index may no longer be valid after a delete.
      if (FFastDrawMode && ValidIndex(FFocusItemIndex)) FItems->Items(FFocusItemIndex)->Invalidate();
    }
  }
  if (!FFastDrawMode) Invalidate();
}

// ---------------------------------------------------------------------------
// Drag reordering

void TQuarnCustomIconButtonList::StartItemDrag(Integer Index, Integer X, Integer Y) {
  FDragItemIndex = Index;
  TQnIconButtonItem* item = FItems->Items(Index);
  FSourceDragButtonItem = item;
  // The source is hidden, so the layout closes its gap; the placeholder opens the gap where it
  // would drop.
  item->SetVisible(false);
  BeginDrag(false, -1);
  if (!Dragging()) {
    // No drag came of it (another one runs): the item shows again.
    if (FSourceDragButtonItem) FSourceDragButtonItem->SetVisible(true);
    FSourceDragButtonItem = nullptr;
    return;
  }
  if (FDragObject) {
    if (TDragImageList* images = FDragObject->GetDragImages())
      ImageList_SetDragCursorImage(images->Handle(), 0, 0, 0);
  }
  bool accept = false;
  // A first DragOver with a null source places the placeholder at the pointer.
  DragOver(nullptr, X, Y, dsDragMove, accept);
}

void TQuarnCustomIconButtonList::DoStartDrag(TDragObject*& DragObject) {
  TQuarnCustomPanel::DoStartDrag(DragObject);
  if (!FAutoDrag) return;
  auto* o = new TQnItemDragObject(this);
  o->SetAlwaysShowDragImages(true);
  o->SetOnFinished(TNotifyEvent(this, &TQuarnCustomIconButtonList::DragFinished));
  // This object replaces whatever the base class set.
  DragObject = o;
  FDragObject = o;
  // A placeholder left from earlier is freed before the new drag starts.
  if (FDestDragButtonItem) {
    TQnIconButtonItem* p = FDestDragButtonItem;
    FDestDragButtonItem = nullptr;
    delete p;
  }
}

void TQuarnCustomIconButtonList::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  TQuarnCustomPanel::DragOver(Source, X, Y, State, Accept);
  if (!FAutoDrag) return;
  auto* itemSource = dynamic_cast<TQnItemDragObject*>(Source);
  // Accepted when the point is inside the client area and the source is either null (the first
  // call) or a drag object of this list.
  Accept = InRect(ClientRect(), X, Y) && (!Source || (itemSource && itemSource->List() == this));
  GetHitTest(X, Y);
  Integer target = FItems->Count();
  if (ValidIndex(FHotItemIndex)) {
    const TRect& r = FItems->Items(FHotItemIndex)->FRect;
    // Example: six items with the pointer on the right half of item 2 give target 3; on the left
    // half, with a source, the target is 1.
    if (X < r.Left + (r.Right - r.Left) / 2 && Source) target = std::max(FHotItemIndex - 1, 0);
    else target = FHotItemIndex + 1 < FItems->Count() ? FHotItemIndex + 1 : FItems->Count();
  }
  // While the pointer is over the placeholder itself, the placeholder stays where it is.
  if (FDestDragButtonItem && FDestDragButtonItem->Index() == FHotItemIndex) return;
  if (FDestDragButtonItem) {
    TQnIconButtonItem* p = FDestDragButtonItem;
    FDestDragButtonItem = nullptr;
    delete p;
  }
  if (!Accept) return;
  target = std::clamp(target, 0, FItems->Count());
  // A target equal to the count is passed as -1.
  FDestDragButtonItem = FItems->Insert(target < FItems->Count() ? target : -1);
}

void TQuarnCustomIconButtonList::DragFinished(TObject*) {
  FDragObject = nullptr;
  TQnIconButtonItem* source = FSourceDragButtonItem;
  TQnIconButtonItem* dest = FDestDragButtonItem;
  FSourceDragButtonItem = FDestDragButtonItem = nullptr;
  FDragItemIndex = -1;
  if (source) {
    source->SetVisible(true);
    // The source takes the placeholder's index while the placeholder is still in the collection;
    // only then is the placeholder freed.
    if (dest) source->SetIndex(dest->Index());
  }
  delete dest;
  Invalidate();
}

void TQuarnCustomIconButtonList::ForgetDragObject(TQnItemDragObject* O) {
  if (FDragObject == O) FDragObject = nullptr;
}

// ---------------------------------------------------------------------------
// Messages

void TQuarnCustomIconButtonList::CreateHandle() {
  TQuarnCustomPanel::CreateHandle();
  // Messages posted to an earlier window are gone with it, so the pending flag starts fresh and
  // the bar is measured now.
  FScrollBarPending = false;
  UpdateScrollBar();
  // Edit mode entered before the window existed, or a window made anew,
  // has no timer of its own yet: the items would stand still.
  if (FEditing && FShakeInEdit) SetTimer(Handle(), QnIconListShakeTimerID, 10, nullptr);
}

void TQuarnCustomIconButtonList::WMMouseMove(TMessage& Message) {
  TQuarnCustomPanel::Dispatch(Message);
  // The coordinates are signed 16-bit values, so points left of or above the window come out
  // negative.
  GetHitTest(static_cast<SHORT>(LOWORD(Message.LParam)), static_cast<SHORT>(HIWORD(Message.LParam)));
}

void TQuarnCustomIconButtonList::WMMouseWheel(TMessage& Message) {
  if (!FScrollBar) {
    TQuarnCustomPanel::Dispatch(Message);
    return;
  }
  const auto delta = static_cast<SHORT>(HIWORD(Message.WParam));
  // A positive wheel delta scrolls up by FScrollSize. The sum is computed in 64 bits and clamped,
  // so it cannot overflow.
  const Int64 p = Int64(FScrollBar->Position()) + (delta >= 0 ? -Int64(FScrollSize) : Int64(FScrollSize));
  FScrollBar->SetPosition(static_cast<Integer>(std::clamp<Int64>(p, INT32_MIN, INT32_MAX)));
  // A result of 1 marks the message as handled.
  Message.Result = 1;
}

void TQuarnCustomIconButtonList::WMSize(TMessage& Message) {
  TQuarnCustomPanel::Dispatch(Message);
  // A new size can change how many rows there are.
  UpdateScrollBar();
}

void TQuarnCustomIconButtonList::WMTimer(TMessage& Message) {
  TQuarnCustomPanel::Dispatch(Message);
  if (Message.WParam == QnIconListScrollTimerID) {
    // The scroll timer fires once per burst of changes.
    KillTimer(Handle(), QnIconListScrollTimerID);
    Invalidate();
  } else if (Message.WParam == QnIconListShakeTimerID) {
    // The shake timer keeps running; each tick repaints unless a drag is running.
    if (FShakeInEdit && !DragRunning()) Invalidate();
  }
}

void TQuarnCustomIconButtonList::WMSetCursor(TMessage& Message) {
  // Only for this window, outside design mode, and while the screen cursor is the default;
  // OnGetCursor picks the cursor.
  if (reinterpret_cast<HWND>(Message.WParam) == Handle() && !Designing() && Screen && Screen->Cursor() == crDefault) {
    TCursor cursor = crDefault;
    DoGetCursor(cursor);
    ::vcl::SetCursor(Screen->Cursors(cursor));
    Message.Result = 1;
    return;
  }
  TQuarnCustomPanel::Dispatch(Message);
}

void TQuarnCustomIconButtonList::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE: WMMouseMove(Message); return;
    case WM_MOUSEWHEEL: WMMouseWheel(Message); return;
    case WM_SIZE: WMSize(Message); return;
    case WM_TIMER: WMTimer(Message); return;
    case WM_SETCURSOR: WMSetCursor(Message); return;
    case CWM_UPDATESCROLLBAR:
      // Updates only if still pending, and clears the flag, so a duplicate message does nothing.
      if (std::exchange(FScrollBarPending, false)) UpdateScrollBar();
      return;
    default: TQuarnCustomPanel::Dispatch(Message);
  }
}

void InitQuarnIconButtonList() {
  RegisterClasses({TQuarnIconButtonList::StaticClass(), TQnIconButtonItem::StaticClass(),
                   TQnIconButtonItemData::StaticClass()});
}

}  // namespace qn
QN_PUBLISHED_IMPL(qn::TQnIconButtonItem)
QN_PUBLISHED_IMPL(qn::TQuarnIconButtonList)
