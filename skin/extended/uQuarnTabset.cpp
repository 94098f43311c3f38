/*
 * Turns the toolbar into a row of tabs, each with an optional close button and the ability to be
 * dragged to a new position. Mouse messages pass through Dispatch. A move works out which close
 * button is hot. When dragging is allowed and the pointer has gone more than 10 pixels from where
 * it was pressed, the tab is hidden, a drag starts with a TQnTabsetItemDragObject, and DragOver
 * inserts a blank placeholder item. When the drag ends, the drag object calls DoOnDragFinished,
 * which moves the hidden tab to the placeholder's index and frees the placeholder. The tab set and
 * the drag object hold raw pointers to each other, and both destructors clear them.
 */
#include "skin/extended/uQuarnTabset.h"

#include <cstdlib>

#include "platform/comctl/CommCtrl.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/ControlMessages.h"

namespace qn {

namespace {

// Half-open test: a point on the Right or Bottom edge is outside, so tabs that touch edge to edge
// never both claim a point.
bool TabHolds(const TRect& R, const TPoint& P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }

// Casting each 16-bit half to int16_t sign-extends it, so a point left of or above the control
// stays negative: a low word of 0xFFFB gives X = -5.
TPoint TabMessagePoint(const TMessage& Message) {
  return TPoint(static_cast<int16_t>(Message.LParam & 0xFFFF), static_cast<int16_t>((Message.LParam >> 16) & 0xFFFF));
}

// Serves both as the drag bitmap's fill for pixels with no source and as the mask colour that
// AddMasked makes transparent.
constexpr TColor DragMaskColour = static_cast<TColor>(0x00FF00FF);

}  // namespace

// ---------------------------------------------------------------------------
// TQnTabsetItemDragObject

TQnTabsetItemDragObject::TQnTabsetItemDragObject(TQuarnCustomTabset* Tabset) : FTabset(Tabset) {}

// Clears the tab set's pointer only if it still refers to this object, so a newer drag object is
// left alone.
TQnTabsetItemDragObject::~TQnTabsetItemDragObject() {
  if (FTabset && FTabset->FDragObject == this) FTabset->FDragObject = nullptr;
}

TDragImageList* TQnTabsetItemDragObject::GetDragImages() {
  // The image is built once and cached for the rest of the drag.
  if (FDragImages) return FDragImages.get();
  if (!FTabset) return nullptr;
  const Integer index = FTabset->FDragItemIndex;
  // The index is checked against the live item count because application code may have deleted
  // tabs since the drag began.
  if (index < 0 || index >= FTabset->Items()->Count()) return nullptr;
  const TRect r = FTabset->Items()->Items(index)->Rect();
  if (r.Width() <= 0 || r.Height() <= 0) return nullptr;
  // The back buffer has not been repainted since the tab was hidden: it
  // still shows the tab.
  TBitmap bmp;
  bmp.SetPixelFormat(TPixelFormat::pf32bit);
  bmp.SetSize(r.Width(), r.Height());
  bmp.Canvas()->Brush()->SetColor(DragMaskColour);
  TBitmap32* buffer = FTabset->Buffer();
  // Copies the tab's area pixel by pixel from the tab set's back buffer, and any pixel outside the
  // buffer gets the mask colour.
  for (Integer y = 0; y < r.Height(); ++y)
    for (Integer x = 0; x < r.Width(); ++x) {
      const Integer sx = r.Left + x, sy = r.Top + y;
      const TColor32 c = sx >= 0 && sy >= 0 && sx < buffer->Width() && sy < buffer->Height()
                             ? buffer->GetPixel(sx, sy)
                             : Color32(ColorToRGB(DragMaskColour));
      // TColor32 keeps red in bits 16 to 23, green in bits 8 to 15 and blue in bits 0 to 7, and
      // RGB() reassembles those bytes as a TColor.
      bmp.Canvas()->SetPixels(x, y, static_cast<TColor>(RGB(Byte(c >> 16), Byte(c >> 8), Byte(c))));
    }
  FDragImages = std::make_unique<TDragImageList>(nullptr);
  FDragImages->SetSize(r.Width(), r.Height());
  FDragImages->SetMasked(true);
  FDragImages->AddMasked(&bmp, DragMaskColour);
  return FDragImages.get();
}

void TQnTabsetItemDragObject::HideDragImage() {
  if (TDragImageList* images = GetDragImages()) images->HideDragImage();
}

void TQnTabsetItemDragObject::ShowDragImage() {
  if (TDragImageList* images = GetDragImages()) images->ShowDragImage();
}

void TQnTabsetItemDragObject::Finished(TObject* Target, Integer X, Integer Y, bool Accepted) {
  // The base class runs first, then OnFinished, which the tab set points at DoOnDragFinished and
  // its destructor clears.
  TDragObjectEx::Finished(Target, X, Y, Accepted);
  if (FOnFinished) FOnFinished(this);
}

// ---------------------------------------------------------------------------
// TQuarnCustomTabset

TQuarnCustomTabset::TQuarnCustomTabset(TComponent* AOwner) : TQuarnCustomToolbar(AOwner) {
  const TNotifyEvent repaint(this, &TQuarnCustomTabset::RepaintOnChange);
  FCloseButton = std::make_unique<TPngPictures>();
  // The strip holds two frames: frame 0 is normal, and hot and pressed share frame 1.
  FCloseButton->SetImage(u"QuarnMini_close_btn");
  FCloseButton->SetCount(2);
  FCloseButton->SetNormal(0);
  FCloseButton->SetHot(1);
  FCloseButton->SetPressed(1);
  FCloseButton->SetActive(true);
  FCloseButton->SetPicturesChanged(repaint);
  FCloseButtonOffset = std::make_unique<TQnCloseButtonOffset>();
  FCloseButtonOffset->SetOnChanged(repaint);
  FButtonImage->SetImage(u"QuarnColor_tabs");
  FCBHotIndex = -1;
  SetAlpha(255);
  SetBorderSides(TSides{});
  SetSpaceSize(0);
  SetButtonWidth(110);
  SetButtonHeight(38);
  SetHeight(38);
  Font()->SetSize(9);
  Font()->SetColor(static_cast<TColor>(0x00181818));
  FFontHot->SetSize(9);
  FFontHot->SetColor(static_cast<TColor>(0x005146E3));
  FFontDown->SetSize(9);
  FFontDown->SetColor(static_cast<TColor>(0x00FFFFFF));
  FCloseButtonVisible = false;
  FMousePressed = false;
  FAllowDragTab = false;
  FMouseHooked = false;
}

TQuarnCustomTabset::~TQuarnCustomTabset() {
  // A drag still under way must not reach back into a freed tab set.
  if (FDragObject) {
    FDragObject->FTabset = nullptr;
    FDragObject->SetOnFinished(TNotifyEvent());
  }
  FSourceDragToolbarItem = FDestDragToolbarItem = nullptr;
}

void TQuarnCustomTabset::SetCloseButtonVisible(bool Value) {
  if (FCloseButtonVisible == Value) return;
  FCloseButtonVisible = Value;
  Invalidate();
}

bool TQuarnCustomTabset::IsItem(const TQuarnToolbarItem* Item) const {
  if (!Item) return false;
  for (Integer i = 0; i < FItems->Count(); ++i)
    if (FItems->GetItems(i) == Item) return true;
  return false;
}

// The base class's own bookkeeping runs before the drag pointers are checked.
void TQuarnCustomTabset::ItemDestroying(TQuarnToolbarItem* Item) {
  TQuarnCustomToolbar::ItemDestroying(Item);
  // Application code may delete tabs in the middle of a drag.
  if (Item == FSourceDragToolbarItem) FSourceDragToolbarItem = nullptr;
  if (Item == FDestDragToolbarItem) FDestDragToolbarItem = nullptr;
}

void TQuarnCustomTabset::FreePlaceholder() {
  // The field is cleared before the delete, so it never holds a freed item, whatever the deletion
  // calls back into.
  TQuarnToolbarItem* p = FDestDragToolbarItem;
  FDestDragToolbarItem = nullptr;
  delete p;
}

// Anchored to the tab's top-right corner: a tab with Right 110 and Top 0, a 16×16 frame and offset
// (4,3) gives (90,3,106,19).
TRect TQuarnCustomTabset::CloseButtonRect(const TQuarnToolbarItem* Item) {
  const TRect& r = Item->Rect();
  const Integer w = FCloseButton->GetSingleWidth(), h = FCloseButton->GetSingleHeight();
  const Integer ox = FCloseButtonOffset->X(), oy = FCloseButtonOffset->Y();
  return TRect(r.Right - ox - w, r.Top + oy, r.Right - ox, r.Top + oy + h);
}

// The same test gates both painting and mouse hit-testing, so a tab that OnPaintCloseButton vetoes
// has no clickable close button.
bool TQuarnCustomTabset::ShowsCloseButton(TQuarnToolbarItem* Item) {
  if (!FCloseButtonVisible) return false;
  bool show = true;
  if (FOnPaintCloseButton) FOnPaintCloseButton(this, Item, show);
  return show;
}

Integer TQuarnCustomTabset::GetExWidth() {
  if (!FCloseButtonVisible) return 0;
  return FCloseButton->GetSingleWidth() + FCloseButtonOffset->X();
}

void TQuarnCustomTabset::DoButtonWidthChanged(TObject* Sender, Integer& Width) {
  // The fixed 22 is added before the base class and its event see the width.
  if (FCloseButtonVisible) Width += 22;
  TQuarnCustomToolbar::DoButtonWidthChanged(Sender, Width);
}

void TQuarnCustomTabset::DoDrawItem(TBitmap32* Buffer, TQuarnToolbarItemData* ItemData) {
  // The base class paints the tab first and the close button goes on top; nothing is drawn at
  // design time.
  TQuarnCustomToolbar::DoDrawItem(Buffer, ItemData);
  if (Designing()) return;
  if (!ShowsCloseButton(ItemData)) return;
  const Integer index = ItemData->Index();
  Integer frame = FCloseButton->Normal();
  // Only the tab whose button is under the mouse changes frame, and it shows the pressed frame
  // while the button is held.
  if (index == FCBHotIndex) frame = FMousePressed ? FCloseButton->Pressed() : FCloseButton->Hot();
  TQuarnImage* strip = nullptr;
  TRect src;
  // Nothing is drawn when FrameRect cannot supply the frame.
  if (FCloseButton->FrameRect(frame, strip, src)) {
    const TRect at = CloseButtonRect(ItemData);
    strip->DrawTo(Buffer, at.Left, at.Top, src);
  }
}

// The parameter is unused: the handler gets FCBHotIndex. FMouseHooked marks the press as consumed,
// so Dispatch leaves FMousePressed false and no tab drag can start from it; without a handler the
// press counts as an ordinary one.
void TQuarnCustomTabset::DoOnCloseButtonClick(Integer) {
  if (!FOnCloseButtonClick) return;
  FMouseHooked = true;
  FOnCloseButtonClick(this, FCBHotIndex);
}

void TQuarnCustomTabset::MouseEnter() { TQuarnCustomToolbar::MouseEnter(); }

void TQuarnCustomTabset::MouseLeave() {
  FCBHotIndex = -1;
  FMousePressed = false;
  TQuarnCustomToolbar::MouseLeave();
}

void TQuarnCustomTabset::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE: {
      // The base class runs first so FHotItemIndex already reflects the new point.
      TQuarnCustomToolbar::WMMouseMove(Message);
      const TPoint p = TabMessagePoint(Message);
      Integer c = -1;
      // A close button becomes hot only while no other toolbar button (FHotOtherBtn) is hot.
      if (FCloseButtonVisible && FHotOtherBtn == gbNone && FHotItemIndex >= 0 && FHotItemIndex < FItems->Count()) {
        TQuarnToolbarItem* hot = FItems->GetItems(FHotItemIndex);
        if (ShowsCloseButton(hot) && TabHolds(CloseButtonRect(hot), p)) c = FHotItemIndex;
      }
      if (c != FCBHotIndex) {
        FCBHotIndex = c;
        Invalidate();
      }
      // The drag threshold is more than 10 pixels on either axis from the press point: pressed at
      // (50,10) and moved to (61,12) gives dx = 11, so a drag starts.
      if (FAllowDragTab && !FDragObject && FMousePressed && FHotItemIndex >= 0 && FHotItemIndex < FItems->Count() &&
          !FMouseHooked && (std::abs(p.X - FOldMouseDownPt.X) > 10 || std::abs(p.Y - FOldMouseDownPt.Y) > 10)) {
        FDragItemIndex = FHotItemIndex;
        TQuarnToolbarItem* item = FItems->GetItems(FDragItemIndex);
        // The tab is hidden before BeginDrag so hit-testing skips it, while the back buffer still
        // holds its picture for the drag image.
        item->SetVisible(false);
        FSourceDragToolbarItem = item;
        BeginDrag(false, -1);
        if (FDragObject)
          if (TDragImageList* images = FDragObject->GetDragImages())
            ImageList_SetDragCursorImage(images->Handle(), 0, 0, 0);
        bool accept = false;
        // A null Source marks this as the tab set's own call, which places the first placeholder
        // at once instead of waiting for the framework's first DragOver.
        DragOver(nullptr, p.X, p.Y, dsDragMove, accept);
      }
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      FMouseHooked = false;
      // Only the first press of a sequence records the drag origin.
      if (!FMousePressed) FOldMouseDownPt = TabMessagePoint(Message);
      FocusIfAble(this);
      // A press on a hot close button goes to the close handler instead of the toolbar's
      // button-down handling.
      if (FCloseButtonVisible && FCBHotIndex >= 0 && FCBHotIndex < FItems->Count()) {
        const Integer count = FItems->Count();
        DoOnCloseButtonClick(FCBHotIndex);
        FMousePressed = !FMouseHooked;
        // The handler took tabs away: the one under the pointer is another.
        if (FItems->Count() != count) FCBHotIndex = -1;
      } else {
        TQuarnCustomToolbar::WMLButtonDown(Message);
        FMousePressed = !FMouseHooked;
      }
      return;
    }
    case WM_LBUTTONUP:
      // Both flags are cleared after the base class handles the release.
      TQuarnCustomToolbar::WMLButtonUp(Message);
      FMouseHooked = false;
      FMousePressed = false;
      return;
    default: TQuarnCustomToolbar::Dispatch(Message);
  }
}

void TQuarnCustomTabset::DoStartDrag(TDragObject*& DragObject) {
  // With tab dragging off, the toolbar's own drag behaviour applies.
  if (!FAllowDragTab) {
    TQuarnCustomToolbar::DoStartDrag(DragObject);
    return;
  }
  // The object goes to the drag framework through DragObject, and FDragObject keeps only a
  // non-owning copy.
  auto* o = new TQnTabsetItemDragObject(this);
  o->SetAlwaysShowDragImages(true);
  o->SetOnFinished(TNotifyEvent(this, &TQuarnCustomTabset::DoOnDragFinished));
  DragObject = o;
  FDragObject = o;
  // Removes any placeholder left over from an earlier drag.
  FreePlaceholder();
}

// Makes the first visible tab containing the point hot; the hidden source tab never matches, and a
// point on no tab leaves the hot index unchanged.
void TQuarnCustomTabset::GetHitTest(Integer X, Integer Y) {
  for (Integer i = 0; i < FItems->Count(); ++i) {
    TQuarnToolbarItem* it = FItems->GetItems(i);
    if (it->Visible() && TabHolds(it->Rect(), TPoint(X, Y))) {
      if (FHotItemIndex != i) {
        FHotItemIndex = i;
        Invalidate();
      }
      return;
    }
  }
}

void TQuarnCustomTabset::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  TQuarnCustomToolbar::DragOver(Source, X, Y, State, Accept);
  if (!FAllowDragTab) return;
  auto* tabsetDrag = dynamic_cast<TQnTabsetItemDragObject*>(Source);
  // Accepts only points inside the client area, and only the tab set's own call (null Source) or a
  // drag object belonging to this tab set.
  Accept = TabHolds(ClientRect(), TPoint(X, Y)) && (!Source || (tabsetDrag && tabsetDrag->Tabset() == this));
  GetHitTest(X, Y);
  const Integer target = FHotItemIndex >= 0 && FHotItemIndex < FItems->Count() ? FHotItemIndex : -1;
  if (FDestDragToolbarItem) {
    // The placeholder stays where it is while it already sits at the hot index.
    if (FDestDragToolbarItem->Index() == FHotItemIndex) return;
    FreePlaceholder();
  }
  if (!Accept) return;
  // Inserts at the hot tab's index, pushing that tab right, or appends when no tab is hot.
  TQuarnToolbarItem* p = target >= 0 ? FItems->Insert(target) : FItems->Add();
  if (FSourceDragToolbarItem) p->Text()->SetText(FSourceDragToolbarItem->Text()->Text());
  // The placeholder takes the dragged tab's caption but hides it, so it shows as a blank tab.
  p->Text()->SetVisible(false);
  FDestDragToolbarItem = p;
}

void TQuarnCustomTabset::DoOnDragFinished(TObject*) {
  // Cleared first because the drag object belongs to the drag framework from here on.
  FDragObject = nullptr;
  if (!FAllowDragTab) return;
  // Either tab may have been deleted by application code during the drag;
  // ItemDestroying has forgotten it then.
  if (TQuarnToolbarItem* src = FSourceDragToolbarItem) {
    src->SetVisible(true);
    // Tabs A,B,C,D with B dragged and the placeholder P at 3 give A,B,C,P,D; moving B to 3 gives
    // A,C,P,B,D, and freeing P leaves A,C,B,D.
    if (FDestDragToolbarItem) src->SetIndex(FDestDragToolbarItem->Index());
  }
  FreePlaceholder();
  FSourceDragToolbarItem = nullptr;
  FDragItemIndex = -1;
  Invalidate();
}

void TQuarnCustomTabset::Notification(TComponent* AComponent, TOperation Operation) {
  TQuarnCustomToolbar::Notification(AComponent, Operation);
}

// Registers the published class so streamed form files can create it by name.
void InitQuarnTabset() { RegisterClasses({TQuarnTabset::StaticClass()}); }

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQnCloseButtonOffset)
QN_PUBLISHED_IMPL(qn::TQuarnTabset)
