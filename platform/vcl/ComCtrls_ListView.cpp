// The list view control, its items and columns.
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ControlMessages.h"

namespace vcl {

namespace {

// Posted to itself once the header has applied a dragged column's order.
constexpr UINT kColumnDragged = WM_USER + 0x3A1;

// Raises EListError carrying the bad index in its message. Item and Delete call it for any index
// outside 0..Count()-1; for example, Item(5) on a list of five items throws here.
void ListViewIndexError(Integer Index) {
  throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

// Bundles the view, an optional caller compare procedure and that procedure's data so that one
// pointer can travel through LVM_SORTITEMS to CALLBACK_DefaultCompare. It lives on CustomSort's
// stack only while the sort runs.
struct SortContext {
  TCustomListView* View;
  PFNLVCOMPARE Proc;
  LPARAM Data;
};

}  // namespace

// A list item's SubItems: every change goes to the window as it happens.
class TSubItems : public TStringList {
 public:
  explicit TSubItems(TListItem* AOwner) : FOwner(AOwner) {}

 protected:
  // After the base class's notice, the whole item is pushed to the window again through
  // UpdateItem. This is skipped when there is no window, and while the item is being deleted, so
  // the row being removed is not rewritten.
  void Changed() override {
    TStringList::Changed();
    TCustomListView* lv = FOwner->ListView();
    if (lv && lv->HandleAllocated() && !FOwner->FDeleting) lv->UpdateItem(FOwner);
  }

 private:
  TListItem* FOwner;
};

// ---------------------------------------------------------------------------
// TListColumn

TListColumn::TListColumn(TCollection* Collection) : TCollectionItem(Collection) {}

// Other source types go to the base class. Width is read through Width(), so a live report-view
// column hands over its current window width rather than its possibly stale FWidth. A single
// Changed(false) at the end refreshes the column once.
void TListColumn::Assign(TPersistent* Source) {
  auto* c = dynamic_cast<TListColumn*>(Source);
  if (!c) {
    inherited::Assign(Source);
    return;
  }
  FCaption = c->FCaption;
  FWidth = c->Width();
  FAlignment = c->FAlignment;
  FImageIndex = c->FImageIndex;
  FAutoSize = c->FAutoSize;
  FMinWidth = c->FMinWidth;
  FMaxWidth = c->FMaxWidth;
  FTag = c->FTag;
  Changed(false);
}

// The view is reached through the owning collection; the result is null when the column sits in
// anything but a TListColumns.
TCustomListView* TListColumn::ListView() const {
  auto* cols = dynamic_cast<TListColumns*>(Collection());
  return cols ? cols->Owner() : nullptr;
}

// In report view with a window, the width comes live from LVM_GETCOLUMNWIDTH because the user can
// drag the header. In every other case the stored FWidth is used.
Integer TListColumn::Width() const {
  TCustomListView* lv = ListView();
  if (lv && lv->HandleAllocated() && lv->ViewStyle() == vsReport)
    return Integer(lv->LV(LVM_GETCOLUMNWIDTH, WPARAM(Index()), 0));
  return FWidth;
}

void TListColumn::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Changed(false);
}

// Each limit counts only when it is above zero. With min 40 and max 200, a value of 30 becomes 40
// and 250 becomes 200. The early return needs both the live and the stored width to equal the
// value, so a stored width that differs from the window is still written.
void TListColumn::SetWidth(Integer Value) {
  if (FMinWidth > 0 && Value < FMinWidth) Value = FMinWidth;
  if (FMaxWidth > 0 && Value > FMaxWidth) Value = FMaxWidth;
  if (Value == Width() && Value == FWidth) return;
  FWidth = Value;
  Changed(false);
}

void TListColumn::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Changed(false);
}

void TListColumn::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  Changed(false);
}

// No Changed notice is sent here; the view instead shares the client width out again among its
// auto-sized columns.
void TListColumn::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  if (TCustomListView* lv = ListView()) lv->ResizeAutoColumns();
}

// A negative value becomes 0, which means no limit. A column already narrower than the new minimum
// is widened at once.
void TListColumn::SetMinWidth(Integer Value) {
  FMinWidth = std::max(0, Value);
  if (FMinWidth > 0 && Width() < FMinWidth) SetWidth(FMinWidth);
}

// A negative value becomes 0, which means no limit. A column already wider than the new maximum is
// narrowed at once.
void TListColumn::SetMaxWidth(Integer Value) {
  FMaxWidth = std::max(0, Value);
  if (FMaxWidth > 0 && Width() > FMaxWidth) SetWidth(FMaxWidth);
}

TListColumns::TListColumns(TCustomListView* AOwner)
    : TOwnedCollection(AOwner, TListColumn::StaticClass()), FListView(AOwner) {}

// std::exchange reads and clears FAppendApplied, so the flag serves only the one Update that
// follows an append. With an item, only that column is resent and its counted width corrected.
// With no item, a fresh append adds only the last column to the cached sums; otherwise every
// column is resent and the widths are recounted. The flag is cleared even when there is no window.
void TListColumns::Update(TCollectionItem* Item) {
  const bool appended = std::exchange(FAppendApplied, false);
  if (!FListView->HandleAllocated()) return;
  if (Item) {
    FListView->UpdateColumn(Item->Index());
    FListView->ColumnResized(static_cast<TListColumn*>(Item));
  }
  // A column added at the end moved no other: setting them all again made
  // adding columns one by one quadratic.
  else if (appended) FListView->ResizeAutoColumns(static_cast<TListColumn*>(GetItem(Count() - 1)));
  else FListView->UpdateColumns();
}

// Any action other than an add invalidates the cached auto-size sums, even without a window,
// because the set of columns changed. With a window, deleting or extracting removes the window
// column at the same index while the item still holds that index.
void TListColumns::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  inherited::Notify(Item, Action);
  if (Action != cnAdded) FListView->FAutoColumnsKnown = false;
  if (!FListView->HandleAllocated()) return;
  if (Action == cnAdded) {
    LVCOLUMNW c;
    c.mask = LVCF_WIDTH | LVCF_SUBITEM;
    c.cx = static_cast<TListColumn*>(Item)->FWidth;
    c.iSubItem = Item->Index();
    // The header column is inserted at the item's index with its stored width; UpdateColumn then
    // sets the caption, format and image. Adding a fourth column to three gives index 3, which
    // equals Count()-1, so the flag below becomes true.
    FListView->LV(LVM_INSERTCOLUMNW, WPARAM(Item->Index()), reinterpret_cast<LPARAM>(&c));
    FListView->UpdateColumn(Item->Index());
    // Outside an update the collection's own Update follows at once.
    FAppendApplied = UpdateCount() == 0 && Item->Index() == Count() - 1;
  } else if (Action == cnDeleting || Action == cnExtracting) {
    FListView->LV(LVM_DELETECOLUMN, WPARAM(Item->Index()), 0);
  }
}

// ---------------------------------------------------------------------------
// TListItem

TListItem::TListItem(TListItems* AOwner) : FOwner(AOwner), FSubItems(std::make_unique<TSubItems>(this)) {}

// The unique_ptr frees the sub-item list along with the item.
TListItem::~TListItem() = default;

// Other source types go to the base class. Assigning the sub-items already fires
// TSubItems::Changed; the final UpdateItem also covers the case where the sub-items stayed the
// same.
void TListItem::Assign(TPersistent* Source) {
  auto* it = dynamic_cast<TListItem*>(Source);
  if (!it) {
    inherited::Assign(Source);
    return;
  }
  FCaption = it->FCaption;
  FImageIndex = it->FImageIndex;
  FStateIndex = it->FStateIndex;
  FOverlayIndex = it->FOverlayIndex;
  FData = it->FData;
  FSubItems->Assign(it->FSubItems.get());
  if (TCustomListView* lv = ListView(); lv && lv->HandleAllocated()) lv->UpdateItem(this);
}

TCustomListView* TListItem::ListView() const { return FOwner ? FOwner->Owner() : nullptr; }

// The position comes from the owner's IndexOf lookup. It is -1 for an item that has no owner list.
Integer TListItem::Index() const { return FOwner ? FOwner->IndexOf(this) : -1; }

// Only the main text, sub-item 0, is sent; the pointer into FCaption is used just for the duration
// of the call. Under stText or stBoth the list is sorted again straight away, which also reorders
// FItems through SyncOrder.
void TListItem::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  TCustomListView* lv = ListView();
  if (!lv || !lv->HandleAllocated()) return;
  LVITEMW it;
  it.iSubItem = 0;
  it.pszText = const_cast<char16_t*>(FCaption.c_str());
  lv->LV(LVM_SETITEMTEXTW, WPARAM(Index()), reinterpret_cast<LPARAM>(&it));
  if (lv->SortType() == stText || lv->SortType() == stBoth) lv->AlphaSort();
}

void TListItem::SetSubItems(TStrings* Value) { FSubItems->Assign(Value); }

// An unchanged value does nothing; otherwise the window row is refreshed. The state and overlay
// setters below follow the same pattern.
void TListItem::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  if (TCustomListView* lv = ListView(); lv && lv->HandleAllocated()) lv->UpdateItem(this);
}

void TListItem::SetStateIndex(Integer Value) {
  if (FStateIndex == Value) return;
  FStateIndex = Value;
  if (TCustomListView* lv = ListView(); lv && lv->HandleAllocated()) lv->UpdateItem(this);
}

void TListItem::SetOverlayIndex(Integer Value) {
  if (FOverlayIndex == Value) return;
  FOverlayIndex = Value;
  if (TCustomListView* lv = ListView(); lv && lv->HandleAllocated()) lv->UpdateItem(this);
}

// There is no equality check, so every call resorts when the sort uses data (stData or stBoth).
// Without a window the sort returns false and the order stays as it is.
void TListItem::SetData(Pointer Value) {
  FData = Value;
  if (TCustomListView* lv = ListView(); lv && (lv->SortType() == stData || lv->SortType() == stBoth)) lv->AlphaSort();
}

// All state bits are read from the window. Without a window the result is 0, and callers fall back
// to their own fields.
UINT TListItem::WindowState() const {
  TCustomListView* lv = ListView();
  if (!lv || !lv->HandleAllocated()) return 0;
  return UINT(lv->LV(LVM_GETITEMSTATE, WPARAM(Index()), LPARAM(0xFFFF)));
}

// Only the bits in Mask change: Value true sets them to State, and Value false clears them.
// Without a window nothing happens, and callers keep the state in their fields instead.
void TListItem::SetWindowState(UINT State, UINT Mask, bool Value) {
  TCustomListView* lv = ListView();
  if (!lv || !lv->HandleAllocated()) return;
  LVITEMW it;
  it.stateMask = Mask;
  it.state = Value ? State : 0;
  lv->LV(LVM_SETITEMSTATE, WPARAM(Index()), reinterpret_cast<LPARAM>(&it));
}

// While a window exists it is the authority on selection. Otherwise FSelected holds it, and
// DestroyWnd copies the window's state back into that field.
bool TListItem::Selected() const {
  TCustomListView* lv = ListView();
  return lv && lv->HandleAllocated() ? (WindowState() & LVIS_SELECTED) != 0 : FSelected;
}

// The field is set first, so the choice survives while there is no window and SendItem replays it
// when the window is created.
void TListItem::SetSelected(bool Value) {
  FSelected = Value;
  SetWindowState(LVIS_SELECTED, LVIS_SELECTED, Value);
}

bool TListItem::Focused() const {
  TCustomListView* lv = ListView();
  return lv && lv->HandleAllocated() ? (WindowState() & LVIS_FOCUSED) != 0 : FFocused;
}

void TListItem::SetFocused(bool Value) {
  FFocused = Value;
  SetWindowState(LVIS_FOCUSED, LVIS_FOCUSED, Value);
}

// The state image index sits in bits 12 to 15. With list-view checkboxes, index 2 is the checked
// box and index 1 the unchecked one.
bool TListItem::Checked() const {
  TCustomListView* lv = ListView();
  if (lv && lv->HandleAllocated() && lv->Checkboxes()) return ((WindowState() & LVIS_STATEIMAGEMASK) >> 12) == 2;
  return FChecked;
}

// Writes state image 2 for checked or 1 for unchecked. Without checkboxes only the field changes,
// and without a window SetWindowState does nothing.
void TListItem::SetChecked(bool Value) {
  FChecked = Value;
  TCustomListView* lv = ListView();
  if (lv && lv->Checkboxes()) SetWindowState(INDEXTOSTATEIMAGEMASK(Value ? 2 : 1), LVIS_STATEIMAGEMASK, true);
}

// LVM_GETITEMRECT reads which part of the item to measure from the rectangle's left field, so Code
// goes there. Having no window, or a failed query, yields an empty rectangle.
TRect TListItem::DisplayRect(TDisplayCode Code) const {
  TCustomListView* lv = ListView();
  RECT r{LONG(Code), 0, 0, 0};
  if (!lv || !lv->HandleAllocated() || !lv->LV(LVM_GETITEMRECT, WPARAM(Index()), reinterpret_cast<LPARAM>(&r)))
    return TRect(0, 0, 0, 0);
  return r;
}

// The view is focused before the label edit starts. The result tells whether the window returned
// an edit control.
bool TListItem::EditCaption() {
  TCustomListView* lv = ListView();
  if (!lv) return false;
  if (!lv->Focused()) lv->SetFocus();
  return lv->LV(LVM_EDITLABELW, WPARAM(Index()), 0) != 0;
}

void TListItem::CancelEdit() {
  if (TCustomListView* lv = ListView(); lv && lv->HandleAllocated()) lv->LV(LVM_CANCELEDITLABEL, 0, 0);
}

// PartialOK becomes the message's flag that lets a partly visible item count as visible.
void TListItem::MakeVisible(bool PartialOK) {
  if (TCustomListView* lv = ListView(); lv && lv->HandleAllocated())
    lv->LV(LVM_ENSUREVISIBLE, WPARAM(Index()), PartialOK ? 1 : 0);
}

// Deletion goes through the owner by current index, which destroys this object; a detached item
// does nothing. Callers must not touch the item afterwards.
void TListItem::Delete() {
  if (FOwner) FOwner->Delete(Index());
}

// ---------------------------------------------------------------------------
// TListItems

TListItems::~TListItems() {
  // Frees every item the list owns; no window messages are sent from here.
  for (TListItem* it : FItems) delete it;
}

// Other source types go to the base class. The copy runs inside BeginUpdate, so redraw stays off
// during the Clear and the Adds. Each copy is made through CreateListItem, so the item class hook
// applies.
void TListItems::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TListItems*>(Source);
  if (!src) {
    inherited::Assign(Source);
    return;
  }
  BeginUpdate();
  Clear();
  for (TListItem* it : src->FItems) Add()->Assign(it);
  EndUpdate();
}

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(Integer Index) { return AddItem(nullptr, Index); }

// An out-of-range index, -1 included, is clamped to the end: with 3 items, index 7 becomes 3. The
// source is copied before insertion so the window receives complete data. With a window,
// LVN_INSERTITEM raises InsertItem; without one it is called directly, so OnInsert fires either
// way. A sort afterwards may move the item, which is why a pointer is returned rather than an
// index.
TListItem* TListItems::AddItem(TListItem* Item, Integer Index) {
  if (Index < 0 || Index > Count()) Index = Count();
  TListItem* it = FOwner->CreateListItem();
  if (Item) it->Assign(Item);
  FItems.insert(FItems.begin() + Index, it);
  // An insert at the end only extends the index lookup; an insert anywhere else has it rebuilt
  // from that position onward.
  if (Index == Count() - 1) FIndexes.Appended(FItems, ListItemSlot);
  else Reordered(size_t(Index));
  if (FOwner->HandleAllocated()) {
    FOwner->SendItem(it, Index);
    if (FOwner->SortType() == stText || FOwner->SortType() == stBoth) FOwner->AlphaSort();
  } else {
    FOwner->InsertItem(it);
  }
  return it;
}

// FDeleting makes the change notices and sub-item updates ignore the item from here on. With a
// window, LVM_DELETEITEM produces LVN_DELETEITEM, which fires OnDeletion; without one, OnDeletion
// is fired directly.
void TListItems::Delete(Integer Index) {
  if (Index < 0 || Index >= Count()) ListViewIndexError(Index);
  TListItem* it = FItems[size_t(Index)];
  it->FDeleting = true;
  if (FOwner->HandleAllocated()) FOwner->LV(LVM_DELETEITEM, WPARAM(Index), 0);
  else FOwner->Delete(it);
  // The window's notice may have run code that moved the items.
  const Integer pos = IndexOf(it);
  // The position is looked up again and only an item still present is erased; the object is freed
  // in every case.
  if (pos >= 0) {
    FItems.erase(FItems.begin() + pos);
    Reordered(size_t(pos));
  }
  delete it;
}

// With a window, every item is marked as being deleted and one LVM_DELETEALLITEMS removes all
// rows. The window's per-item LVN_DELETEITEM notices then fire OnDeletion. Without a window,
// OnDeletion is fired for each item directly.
void TListItems::Clear() {
  if (FOwner->HandleAllocated()) {
    for (TListItem* it : FItems) it->FDeleting = true;
    FOwner->LV(LVM_DELETEALLITEMS, 0, 0);
  } else {
    for (TListItem* it : FItems) FOwner->Delete(it);
  }
  // The vector is emptied before any item is freed, so lookups made while items are freed see an
  // empty list.
  std::vector<TListItem*> gone;
  gone.swap(FItems);
  Reordered(0);
  for (TListItem* it : gone) delete it;
}

TListItem* TListItems::Item(Integer Index) const {
  if (Index < 0 || Index >= Count()) ListViewIndexError(Index);
  return FItems[size_t(Index)];
}

// The lookup goes through FIndexes. A result of -1 means the item is absent, and callers test for
// a value below 0.
Integer TListItems::IndexOf(const TListItem* Value) const { return FIndexes.Find(FItems, Value, ListItemSlot); }

// Calls nest. Only the outermost call turns redraw off with WM_SETREDRAW.
void TListItems::BeginUpdate() {
  if (FUpdateCount++ == 0 && FOwner->HandleAllocated()) FOwner->LV(WM_SETREDRAW, 0, 0);
}

// An extra EndUpdate at zero is ignored. The outermost call turns redraw back on and invalidates
// the whole client area, erasing it, since nothing was drawn while redraw was off.
void TListItems::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FOwner->HandleAllocated()) {
    FOwner->LV(WM_SETREDRAW, 1, 0);
    InvalidateRect(FOwner->Handle(), nullptr, true);
  }
}

// ---------------------------------------------------------------------------
// TIconOptions

void TIconOptions::Assign(TPersistent* Source) {
  // Every icon option is a window style read in CreateParams, so any change recreates the window.
  // DestroyWnd saves the item and column state so the new window gets it back.
  auto* o = dynamic_cast<TIconOptions*>(Source);
  if (!o) {
    inherited::Assign(Source);
    return;
  }
  FArrangement = o->FArrangement;
  FAutoArrange = o->FAutoArrange;
  FWrapText = o->FWrapText;
  FListView->RecreateWnd();
}

void TIconOptions::SetArrangement(TIconArrangement Value) {
  if (FArrangement == Value) return;
  FArrangement = Value;
  FListView->RecreateWnd();
}

void TIconOptions::SetAutoArrange(bool Value) {
  if (FAutoArrange == Value) return;
  FAutoArrange = Value;
  FListView->RecreateWnd();
}

void TIconOptions::SetWrapText(bool Value) {
  if (FWrapText == Value) return;
  FWrapText = Value;
  FListView->RecreateWnd();
}

// ---------------------------------------------------------------------------
// TCustomListView

TCustomListView::TCustomListView(TComponent* AOwner) : TWinControl(AOwner) {
  // The size defaults to 250x150 at the current position. Items, columns and icon options exist
  // before any window, because CreateParams and CreateWnd read them. The change link routes image
  // list notices to ImageListChange, and the canvas serves owner drawing.
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  SetBounds(Left(), Top(), 250, 150);
  SetTabStop(true);
  SetColor(clWindow);
  SetParentColor(false);
  FListItems = std::make_unique<TListItems>(this);
  FListColumns = std::make_unique<TListColumns>(this);
  FListColumns->SetPropName(u"Columns");
  FIconOptions = std::make_unique<TIconOptions>(this);
  FImageChangeLink = std::make_unique<TChangeLink>();
  FImageChangeLink->OnChange = TNotifyEvent(this, &TCustomListView::ImageListChange);
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
}

// Unregistering from each image list keeps those lists from calling back into a view that is being
// destroyed.
TCustomListView::~TCustomListView() {
  for (TCustomImageList* l : {FSmallImages, FLargeImages, FStateImages})
    if (l) l->UnRegisterChanges(FImageChangeLink.get());
  FCanvas->FreeHandle();
  // The items go without their window; no notice reaches a half-gone view.
  if (HandleAllocated()) DestroyHandle();
}

// The views table is indexed by FViewStyle, so its order must match icon, small icon, list,
// report. Several flags are inverted: for example, MultiSelect off adds LVS_SINGLESEL, and
// ReadOnly off adds LVS_EDITLABELS.
void TCustomListView::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  InitCommonControls();
  CreateSubClass(Params, WC_LISTVIEW);
  static const DWORD views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
  Params.Style |= WS_CLIPCHILDREN | LVS_SHAREIMAGELISTS | views[size_t(FViewStyle)];
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
  if (!FMultiSelect) Params.Style |= LVS_SINGLESEL;
  if (!FHideSelection) Params.Style |= LVS_SHOWSELALWAYS;
  if (!FReadOnly) Params.Style |= LVS_EDITLABELS;
  if (!FShowColumnHeaders) Params.Style |= LVS_NOCOLUMNHEADER;
  if (!FColumnClick) Params.Style |= LVS_NOSORTHEADER;
  if (FOwnerDraw) Params.Style |= LVS_OWNERDRAWFIXED;
  if (FIconOptions->Arrangement() == iaLeft) Params.Style |= LVS_ALIGNLEFT;
  if (FIconOptions->AutoArrange()) Params.Style |= LVS_AUTOARRANGE;
  if (!FIconOptions->WrapText()) Params.Style |= LVS_NOLABELWRAP;
}

// These bits can be changed on a live window, which is why their setters call UpdateExtendedStyle
// instead of recreating the window.
DWORD TCustomListView::ExtendedStyle() const {
  DWORD ex = 0;
  if (FGridLines) ex |= LVS_EX_GRIDLINES;
  if (FRowSelect) ex |= LVS_EX_FULLROWSELECT;
  if (FCheckboxes) ex |= LVS_EX_CHECKBOXES;
  if (FFullDrag) ex |= LVS_EX_HEADERDRAGDROP;
  if (FHotTrack) ex |= LVS_EX_TRACKSELECT;
  if (FFlatScrollBars) ex |= LVS_EX_FLATSB;
  return ex;
}

void TCustomListView::UpdateExtendedStyle() {
  // A wParam of 0 makes the window take every extended bit from lParam, so cleared options are
  // turned off too.
  if (HandleAllocated()) LV(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(ExtendedStyle()));
}

// Rebuilds the window from the objects in order: colors, image lists, columns, the saved column
// order, the items, then the auto widths. CLR_NONE makes the text background transparent over the
// view's background color.
void TCustomListView::CreateWnd() {
  inherited::CreateWnd();
  UpdateExtendedStyle();
  LV(LVM_SETBKCOLOR, 0, LPARAM(ColorToRGB(Color())));
  LV(LVM_SETTEXTBKCOLOR, 0, LPARAM(CLR_NONE));
  LV(LVM_SETTEXTCOLOR, 0, LPARAM(ColorToRGB(Font()->Color())));
  if (FLargeImages) LV(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(FLargeImages->Handle()));
  if (FSmallImages) LV(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(FSmallImages->Handle()));
  if (FStateImages) LV(LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(FStateImages->Handle()));
  for (Integer c = 0; c < FListColumns->Count(); ++c) {
    LVCOLUMNW col;
    col.mask = LVCF_WIDTH | LVCF_SUBITEM;
    col.cx = FListColumns->Items(c)->FWidth;
    col.iSubItem = c;
    LV(LVM_INSERTCOLUMNW, WPARAM(c), reinterpret_cast<LPARAM>(&col));
    UpdateColumn(c);
  }
  // The saved order is applied only when the column count is unchanged: three saved entries with
  // four columns now are dropped. Either way the saved order is cleared.
  if (Integer(FSavedOrder.size()) == FListColumns->Count() && !FSavedOrder.empty())
    LV(LVM_SETCOLUMNORDERARRAY, WPARAM(FSavedOrder.size()), reinterpret_cast<LPARAM>(FSavedOrder.data()));
  FSavedOrder.clear();
  // FRestoring keeps OnInsert from firing for items that already existed and are only being
  // resent.
  FRestoring = true;
  for (Integer i = 0; i < FListItems->Count(); ++i) SendItem(FListItems->FItems[size_t(i)], i);
  FRestoring = false;
  ResizeAutoColumns();
}

// Runs while the window still exists. Selection, focus, checks, column widths and column order are
// copied into fields so CreateWnd can replay them. The auto-size sums are invalidated because they
// belong to the window.
void TCustomListView::DestroyWnd() {
  FAutoColumnsKnown = false;
  // What only the window knew goes back into the objects.
  for (TListItem* it : FListItems->FItems) {
    UINT st = it->WindowState();
    it->FSelected = st & LVIS_SELECTED;
    it->FFocused = st & LVIS_FOCUSED;
    if (FCheckboxes) it->FChecked = ((st & LVIS_STATEIMAGEMASK) >> 12) == 2;
  }
  for (Integer c = 0; c < FListColumns->Count(); ++c) FListColumns->Items(c)->FWidth = FListColumns->Items(c)->Width();
  Integer n = FListColumns->Count();
  FSavedOrder.assign(size_t(n), 0);
  // If the order query fails, the saved order is dropped and the next window keeps the natural
  // order.
  if (n > 0 && !LV(LVM_GETCOLUMNORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(FSavedOrder.data())))
    FSavedOrder.clear();
  // Whatever the window says on its way out is not a deletion of items.
  FInDestroyWnd = true;
  // FInDestroyWnd is reset on an exception as well, because Dispatch uses it to ignore item
  // changes and to skip OnDeletion.
  try {
    inherited::DestroyWnd();
  } catch (...) {
    FInDestroyWnd = false;
    throw;
  }
  FInDestroyWnd = false;
}

// The row carries the item pointer as lParam, which ItemOf maps back in notices and sorting.
// Overlay and state indices are 0-based in the objects, with -1 meaning none, but 1-based in the
// window: FOverlayIndex 0 is sent as overlay 1. With checkboxes, the check box image replaces
// FStateIndex.
void TCustomListView::SendItem(TListItem* Item, Integer Index) {
  GetImageIndex(Item);
  LVITEMW it;
  it.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  it.iItem = Index;
  it.pszText = const_cast<char16_t*>(Item->FCaption.c_str());
  it.iImage = Item->FImageIndex;
  it.lParam = reinterpret_cast<LPARAM>(Item);
  it.stateMask = LVIS_SELECTED | LVIS_FOCUSED | LVIS_OVERLAYMASK | LVIS_STATEIMAGEMASK;
  it.state = (Item->FSelected ? LVIS_SELECTED : 0) | (Item->FFocused ? LVIS_FOCUSED : 0) |
             (Item->FOverlayIndex >= 0 ? INDEXTOOVERLAYMASK(UINT(Item->FOverlayIndex + 1)) : 0);
  if (FCheckboxes) it.state |= INDEXTOSTATEIMAGEMASK(Item->FChecked ? 2 : 1);
  else if (Item->FStateIndex >= 0) it.state |= INDEXTOSTATEIMAGEMASK(UINT(Item->FStateIndex + 1));
  // The previous FSending is restored afterwards, so a nested send keeps the outer value. While it
  // is set, change notices for the row being built are ignored.
  bool was = FSending;
  FSending = true;
  LV(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
  for (Integer s = 0; s < Item->FSubItems->Count(); ++s) {
    LVITEMW sub;
    sub.iSubItem = s + 1;
    // The copy keeps the text alive while the message that reads it is sent.
    String text = Item->FSubItems->Strings(s);
    sub.pszText = text.data();
    LV(LVM_SETITEMTEXTW, WPARAM(Index), reinterpret_cast<LPARAM>(&sub));
  }
  FSending = was;
}

// Refreshes image, overlay, state image and sub-item texts. The state mask leaves selection and
// focus alone, and with checkboxes it leaves the state image alone, so the check state is not
// reset. An item not in the list does nothing.
void TCustomListView::UpdateItem(TListItem* Item) {
  Integer i = Item->Index();
  if (i < 0 || !HandleAllocated()) return;
  GetImageIndex(Item);
  LVITEMW it;
  it.mask = LVIF_IMAGE | LVIF_STATE;
  it.iItem = i;
  it.iImage = Item->FImageIndex;
  it.stateMask = LVIS_OVERLAYMASK;
  it.state = Item->FOverlayIndex >= 0 ? INDEXTOOVERLAYMASK(UINT(Item->FOverlayIndex + 1)) : 0;
  if (!FCheckboxes) {
    it.stateMask |= LVIS_STATEIMAGEMASK;
    if (Item->FStateIndex >= 0) it.state |= INDEXTOSTATEIMAGEMASK(UINT(Item->FStateIndex + 1));
  }
  LV(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&it));
  for (Integer s = 0; s < Item->FSubItems->Count(); ++s) {
    LVITEMW sub;
    sub.iSubItem = s + 1;
    String text = Item->FSubItems->Strings(s);
    sub.pszText = text.data();
    LV(LVM_SETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&sub));
  }
  // Sub-items that were removed show empty.
  for (Integer s = Item->FSubItems->Count(); s < FListColumns->Count(); ++s) {
    LVITEMW sub;
    sub.iSubItem = s + 1;
    sub.pszText = const_cast<char16_t*>(u"");
    LV(LVM_SETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&sub));
  }
}

// The fmts table is indexed by alignment, in the order left, right, center. The image flag is
// added only for an image index of 0 or more. Out-of-range indices are ignored.
void TCustomListView::UpdateColumn(Integer Index) {
  if (!HandleAllocated() || Index < 0 || Index >= FListColumns->Count()) return;
  TListColumn* c = FListColumns->Items(Index);
  LVCOLUMNW col;
  col.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_IMAGE;
  static const int fmts[] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER};
  col.fmt = fmts[size_t(c->FAlignment)] | (c->FImageIndex >= 0 ? LVCFMT_IMAGE : 0);
  col.cx = c->FWidth;
  col.pszText = const_cast<char16_t*>(c->FCaption.c_str());
  col.iImage = c->FImageIndex;
  LV(LVM_SETCOLUMNW, WPARAM(Index), reinterpret_cast<LPARAM>(&col));
}

void TCustomListView::UpdateColumns() {
  if (!HandleAllocated()) return;
  for (Integer c = 0; c < FListColumns->Count(); ++c) UpdateColumn(c);
  ResizeAutoColumns();
}

// The client width left over after the fixed columns is split equally among the auto-sized
// columns, each clamped to its own limits. Client width 500 with fixed columns of 100 and 150
// gives two auto columns 125 each, or 140 for one with a minimum of 140. Outside report view, or
// without a window, the sums are only marked stale.
void TCustomListView::ResizeAutoColumns(TListColumn* Appended) {
  if (!HandleAllocated() || FViewStyle != vsReport) {
    FAutoColumnsKnown = false;
    return;
  }
  // The sums of the last resize stand while only columns were added since:
  // summing every column's width at each add made adding them quadratic.
  auto count = [this](TListColumn* c) {
    if (c->FAutoSize) {
      FAutoColumns.push_back(c);
      c->FCountedWidth = -1;
    } else {
      c->FCountedWidth = c->Width();
      FFixedWidth += c->FCountedWidth;
    }
  };
  // The fast path counts only the appended column, and only while the cached sums are valid;
  // otherwise every column is counted from zero.
  if (Appended && FAutoColumnsKnown) {
    count(Appended);
  } else {
    FFixedWidth = 0;
    FAutoColumns.clear();
    for (TCollectionItem* c : *FListColumns) count(static_cast<TListColumn*>(c));
    FAutoColumnsKnown = true;
  }
  if (FAutoColumns.empty()) return;
  // A negative remainder becomes 0 before the per-column limits apply.
  Integer each = std::max(0, (ClientWidth() - FFixedWidth) / Integer(FAutoColumns.size()));
  // The loop runs over a copy, so nested calls that rebuild FAutoColumns while widths are being
  // set do not disturb it.
  for (TListColumn* col : std::vector<TListColumn*>(FAutoColumns)) {
    Integer w = std::max(each, col->FMinWidth);
    if (col->FMaxWidth > 0) w = std::min(w, col->FMaxWidth);
    col->FWidth = w;
    LV(LVM_SETCOLUMNWIDTH, WPARAM(col->Index()), LPARAM(w));
  }
}

// Corrects FFixedWidth by the width change of one fixed column, without redistributing the auto
// columns: counted 100, now 130, adds 30. If the auto flag no longer matches the -1 marker, the
// sums are marked stale instead.
void TCustomListView::ColumnResized(TListColumn* Column) {
  if (!FAutoColumnsKnown) return;
  // A column that turned auto-sized or back is counted anew with the rest.
  if (Column->FAutoSize != (Column->FCountedWidth < 0)) {
    FAutoColumnsKnown = false;
    return;
  }
  if (Column->FAutoSize) return;
  const Integer w = Column->Width();
  FFixedWidth += w - Column->FCountedWidth;
  Column->FCountedWidth = w;
}

// After a sort, the lParam of each window row is read back to rebuild FItems in window order.
// FItems is replaced only when every row was read and the count matches, so a partial read keeps
// the old order.
void TCustomListView::SyncOrder() {
  if (!HandleAllocated()) return;
  Integer n = Integer(LV(LVM_GETITEMCOUNT, 0, 0));
  std::vector<TListItem*> order;
  for (Integer i = 0; i < n; ++i) {
    LVITEMW it;
    it.mask = LVIF_PARAM;
    it.iItem = i;
    if (LV(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&it))) order.push_back(ItemOf(it.lParam));
  }
  if (Integer(order.size()) == FListItems->Count()) {
    FListItems->FItems = order;
    FListItems->Reordered(0);
  }
}

// The view style is changed in place instead of recreating the window. LVS_TYPEMASK clears the old
// view bits, and the table must match the one in CreateParams. Auto widths are redone because they
// apply only in report view.
void TCustomListView::SetViewStyle(TViewStyle Value) {
  if (FViewStyle == Value) return;
  FViewStyle = Value;
  if (!HandleAllocated()) return;
  // The window changes its view in place.
  static const DWORD views[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
  LONG st = GetWindowLongW(Handle(), GWL_STYLE);
  SetWindowLongW(Handle(), GWL_STYLE, LONG((DWORD(st) & ~LVS_TYPEMASK) | views[size_t(Value)]));
  ResizeAutoColumns();
}

// This style and those of the setters below that call RecreateWnd are read only in CreateParams,
// so a change needs a new window.
void TCustomListView::SetShowColumnHeaders(bool Value) {
  if (FShowColumnHeaders == Value) return;
  FShowColumnHeaders = Value;
  RecreateWnd();
}

void TCustomListView::SetColumnClick(bool Value) {
  if (FColumnClick == Value) return;
  FColumnClick = Value;
  RecreateWnd();
}

// There is no equality check here; each call rewrites all extended bits from the fields.
void TCustomListView::SetFullDrag(bool Value) {
  FFullDrag = Value;
  UpdateExtendedStyle();
}

void TCustomListView::SetGridLines(bool Value) {
  FGridLines = Value;
  UpdateExtendedStyle();
}

void TCustomListView::SetRowSelect(bool Value) {
  FRowSelect = Value;
  UpdateExtendedStyle();
}

void TCustomListView::SetCheckboxes(bool Value) {
  if (FCheckboxes == Value) return;
  FCheckboxes = Value;
  RecreateWnd();
}

void TCustomListView::SetHotTrack(bool Value) {
  FHotTrack = Value;
  UpdateExtendedStyle();
}

void TCustomListView::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  RecreateWnd();
}

void TCustomListView::SetHideSelection(bool Value) {
  if (FHideSelection == Value) return;
  FHideSelection = Value;
  RecreateWnd();
}

void TCustomListView::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  RecreateWnd();
}

void TCustomListView::SetOwnerDraw(bool Value) {
  if (FOwnerDraw == Value) return;
  FOwnerDraw = Value;
  RecreateWnd();
}

void TCustomListView::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

// Switching to stNone keeps the current order; any other type sorts at once.
void TCustomListView::SetSortType(TSortType Value) {
  if (FSortType == Value) return;
  FSortType = Value;
  if (Value != stNone) AlphaSort();
}

// Serves all three image slots, with Kind choosing the window's slot. The change link and free
// notification move from the old list to the new one, so Notification can clear the field if the
// list is destroyed. A null list detaches that slot from the window.
void TCustomListView::SetImageList(TCustomImageList*& Field, TCustomImageList* Value, WPARAM Kind) {
  if (Field == Value) return;
  if (Field) {
    Field->UnRegisterChanges(FImageChangeLink.get());
    Field->RemoveFreeNotification(this);
  }
  Field = Value;
  if (Field) {
    Field->RegisterChanges(FImageChangeLink.get());
    Field->FreeNotification(this);
  }
  if (HandleAllocated()) LV(LVM_SETIMAGELIST, Kind, reinterpret_cast<LPARAM>(Field ? Field->Handle() : nullptr));
}

// A changed list may have a new handle, so it is set on the window again. A list used in several
// slots is resent for each of them.
void TCustomListView::ImageListChange(TObject* Sender) {
  if (!HandleAllocated()) return;
  if (Sender == FLargeImages)
    LV(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(FLargeImages->Handle()));
  if (Sender == FSmallImages) LV(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(FSmallImages->Handle()));
  if (Sender == FStateImages) LV(LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(FStateImages->Handle()));
}

void TCustomListView::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FSmallImages) SetSmallImages(nullptr);
  if (AComponent == FLargeImages) SetLargeImages(nullptr);
  if (AComponent == FStateImages) SetStateImages(nullptr);
}

namespace {

// A caller's procedure decides alone. Otherwise OnCompare decides, with Data passed as Integer.
// Otherwise captions are compared without regard to case, and a negative result puts the first
// item first.
int CALLBACK_DefaultCompare(LPARAM a, LPARAM b, LPARAM ctx) {
  auto* c = reinterpret_cast<SortContext*>(ctx);
  auto* i1 = reinterpret_cast<TListItem*>(a);
  auto* i2 = reinterpret_cast<TListItem*>(b);
  if (c->Proc) return c->Proc(a, b, c->Data);
  Integer r = 0;
  if (c->View->OnCompare()) c->View->OnCompare()(c->View, i1, i2, Integer(c->Data), r);
  else r = AnsiCompareText(i1->Caption(), i2->Caption());
  return r;
}

}  // namespace

// Without a window the result is false and FItems stays unchanged. The context's address travels
// in wParam. SyncOrder runs even when the sort reports failure.
bool TCustomListView::CustomSort(PFNLVCOMPARE SortProc, LPARAM lParam) {
  if (!HandleAllocated()) return false;
  SortContext ctx{this, SortProc, lParam};
  bool ok = LV(LVM_SORTITEMS, WPARAM(&ctx), reinterpret_cast<LPARAM>(&CALLBACK_DefaultCompare)) != 0;
  SyncOrder();
  return ok;
}

bool TCustomListView::AlphaSort() { return CustomSort(nullptr, 0); }

// The intptr_t cast keeps the sign of a negative DX.
void TCustomListView::Scroll(Integer DX, Integer DY) {
  if (HandleAllocated()) LV(LVM_SCROLL, WPARAM(intptr_t(DX)), LPARAM(DY));
}

// The window's top index is checked against the item count before it is used.
TListItem* TCustomListView::TopItem() {
  if (!HandleAllocated() || FListItems->Count() == 0) return nullptr;
  Integer i = Integer(LV(LVM_GETTOPINDEX, 0, 0));
  return i >= 0 && i < FListItems->Count() ? FListItems->Item(i) : nullptr;
}

// In list view, the client height is divided by the first row's height, with a minimum of 1:
// height 200 and row 18 give 11. Without items or a row rectangle, the count per page is used.
// Icon views report every item.
Integer TCustomListView::VisibleRowCount() {
  if (!HandleAllocated()) return 0;
  if (FViewStyle == vsReport || FViewStyle == vsList) {
    Integer n = Integer(LV(LVM_GETCOUNTPERPAGE, 0, 0));
    if (FViewStyle == vsList) {
      RECT r{LVIR_BOUNDS, 0, 0, 0};
      if (FListItems->Count() > 0 && LV(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)) && r.Bottom > r.Top)
        return std::max(1, ClientHeight() / Integer(r.Bottom - r.Top));
    }
    return n;
  }
  return FListItems->Count();
}

TListItem* TCustomListView::GetItemAt(Integer X, Integer Y) {
  if (!HandleAllocated()) return nullptr;
  LVHITTESTINFO ht;
  ht.pt = POINT(X, Y);
  Integer i = Integer(LV(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)));
  return i >= 0 && i < FListItems->Count() ? FListItems->Item(i) : nullptr;
}

// Without a window, the first item whose field is set is returned. With one, LVM_GETNEXTITEM from
// -1 finds the first selected row.
TListItem* TCustomListView::Selected() {
  if (!HandleAllocated()) {
    for (TListItem* it : FListItems->FItems)
      if (it->FSelected) return it;
    return nullptr;
  }
  Integer i = Integer(LV(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
  return i >= 0 && i < FListItems->Count() ? FListItems->Item(i) : nullptr;
}

// Everything is deselected first; a null Value just leaves nothing selected.
void TCustomListView::SetSelected(TListItem* Value) {
  ClearSelection();
  if (Value) Value->SetSelected(true);
}

TListItem* TCustomListView::ItemFocused() {
  if (!HandleAllocated()) {
    for (TListItem* it : FListItems->FItems)
      if (it->FFocused) return it;
    return nullptr;
  }
  Integer i = Integer(LV(LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
  return i >= 0 && i < FListItems->Count() ? FListItems->Item(i) : nullptr;
}

// A null Value removes the focus from the current item, if there is one.
void TCustomListView::SetItemFocused(TListItem* Value) {
  if (Value) Value->SetFocused(true);
  else if (TListItem* f = ItemFocused()) f->SetFocused(false);
}

Integer TCustomListView::SelCount() {
  if (HandleAllocated()) return Integer(LV(LVM_GETSELECTEDCOUNT, 0, 0));
  Integer n = 0;
  for (TListItem* it : FListItems->FItems) n += it->FSelected ? 1 : 0;
  return n;
}

// The window has an edit control only while a label edit is running.
bool TCustomListView::IsEditing() { return HandleAllocated() && LV(LVM_GETEDITCONTROL, 0, 0) != 0; }

// The search starts after the wParam index, so Inclusive passes StartIndex-1: an inclusive search
// from 0 sends -1, which means from the beginning. Without a window the result is null.
TListItem* TCustomListView::FindCaption(Integer StartIndex, const String& Value, bool Partial, bool Inclusive,
                                        bool Wrap) {
  if (!HandleAllocated()) return nullptr;
  LVFINDINFOW fi;
  fi.flags = LVFI_STRING | (Partial ? LVFI_PARTIAL : 0) | (Wrap ? LVFI_WRAP : 0);
  fi.psz = Value.c_str();
  Integer i = Integer(LV(LVM_FINDITEMW, WPARAM(intptr_t(Inclusive ? StartIndex - 1 : StartIndex)),
                         reinterpret_cast<LPARAM>(&fi)));
  return i >= 0 && i < FListItems->Count() ? FListItems->Item(i) : nullptr;
}

// Walks the objects rather than the window, so it works without one. With five items, start 3, not
// inclusive, with wrap, it checks 4, 0, 1, 2, 3; without wrap it stops after 4. Negative positions
// are skipped.
TListItem* TCustomListView::FindData(Integer StartIndex, Pointer Value, bool Inclusive, bool Wrap) {
  Integer n = FListItems->Count();
  Integer from = Inclusive ? StartIndex : StartIndex + 1;
  for (Integer k = 0; k < n; ++k) {
    Integer i = from + k;
    if (i >= n) {
      if (!Wrap) break;
      i -= n;
    }
    if (i >= 0 && FListItems->Item(i)->Data() == Value) return FListItems->Item(i);
  }
  return nullptr;
}

void TCustomListView::ClearSelection() {
  // Selected items are collected first together with their positions, and only then deselected.
  std::vector<std::pair<size_t, TListItem*>> selected;
  const auto& items = FListItems->FItems;
  if (HandleAllocated()) {
    // The window walks its selection; asking every item would be a message each.
    for (Integer i = Integer(LV(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); i >= 0 && i < FListItems->Count();
         i = Integer(LV(LVM_GETNEXTITEM, WPARAM(i), LVNI_SELECTED)))
      selected.emplace_back(size_t(i), items[size_t(i)]);
  } else {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i]->FSelected) selected.emplace_back(i, items[i]);
  }
  // Code the deselection runs may delete or move items: only an item still
  // where it was is touched, compared by address, never read once gone.
  for (auto [at, it] : selected)
    if (at < items.size() && items[at] == it) it->SetSelected(false);
}

// Does nothing unless MultiSelect is on. It iterates over a copy because selection notices may
// change the list.
void TCustomListView::SelectAll() {
  if (!FMultiSelect) return;
  for (TListItem* it : std::vector<TListItem*>(FListItems->FItems)) it->SetSelected(true);
}

// Changes are allowed by default; OnChanging may veto one, and Dispatch turns the answer into the
// LVN_ITEMCHANGING result.
bool TCustomListView::CanChange(TListItem* Item, TItemChange Change) {
  bool allow = true;
  if (FOnChanging) FOnChanging(this, Item, Change, allow);
  return allow;
}

void TCustomListView::Change(TListItem* Item, TItemChange Change) {
  if (FOnChange) FOnChange(this, Item, Change);
}

bool TCustomListView::CanEdit(TListItem* Item) {
  bool allow = true;
  if (FOnEditing) FOnEditing(this, Item, allow);
  return allow;
}

// The item is checked against the list before and after OnEdited, because the handler may delete
// it. The handler may also change the text; SetCaption may then sort the list.
void TCustomListView::Edit(const LVITEMW& Item) {
  TListItem* it = ItemOf(Item.lParam);
  if (!it || FListItems->IndexOf(it) < 0) return;
  String s = Item.pszText ? String(Item.pszText) : String();
  if (FOnEdited) FOnEdited(this, it, s);
  if (FListItems->IndexOf(it) >= 0) it->SetCaption(s);
}

void TCustomListView::InsertItem(TListItem* Item) {
  if (FOnInsert) FOnInsert(this, Item);
}

void TCustomListView::Delete(TListItem* Item) {
  if (FOnDeletion) FOnDeletion(this, Item);
}

void TCustomListView::ColClick(TListColumn* Column) {
  if (FOnColumnClick) FOnColumnClick(this, Column);
}

// Without a handler, the rectangle is filled and the caption drawn 2 pixels in and 1 down.
void TCustomListView::DrawItem(TListItem* Item, const TRect& Rect, TOwnerDrawState State) {
  if (FOnDrawItem) {
    FOnDrawItem(this, Item, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  FCanvas->TextOut(Rect.Left + 2, Rect.Top + 1, Item->Caption());
}

// OnCreateItemClass may swap the class. The swap is used only for a creatable descendant of
// TListItem; anything else gives a plain TListItem. Either way the items list is the owner.
TListItem* TCustomListView::CreateListItem() {
  TListItemClass cls = TListItem::StaticClass();
  if (FOnCreateItemClass) FOnCreateItemClass(this, cls);
  // A descendant class is made by its own constructor from the items.
  if (cls && cls != TListItem::StaticClass() && cls->InheritsFrom(TListItem::StaticClass()) && cls->CanCreate())
    return static_cast<TListItem*>(cls->Create(FListItems.get()));
  return new TListItem(FListItems.get());
}

void TCustomListView::GetImageIndex(TListItem* Item) {
  if (FOnGetImageIndex) FOnGetImageIndex(this, Item);
}

// Handles the list view's own notices, header notices, owner drawing, resizing and color or font
// changes. Anything not finished here falls through to the base class.
void TCustomListView::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(Message.LParam);
      auto* lv = reinterpret_cast<NMLISTVIEW*>(Message.LParam);
      Message.Result = 0;
      switch (nm->code) {
        case LVN_ITEMCHANGING:
        case LVN_ITEMCHANGED: {
          TListItem* it = ItemOf(lv->lParam);
          // Notices for items being deleted, during SendItem, or during DestroyWnd are ignored.
          // The change kind is text, else image, else state.
          if (!it || it->FDeleting || FSending || FInDestroyWnd) return;
          TItemChange ch = (lv->uChanged & LVIF_TEXT) ? ctText : (lv->uChanged & LVIF_IMAGE) ? ctImage : ctState;
          if (nm->code == LVN_ITEMCHANGING) {
            // A nonzero result to LVN_ITEMCHANGING makes the window refuse the change.
            Message.Result = CanChange(it, ch) ? 0 : 1;
            return;
          }
          Change(it, ch);
          // OnSelectItem fires only when the selected bit actually flipped.
          if (ch == ctState && ((lv->uNewState ^ lv->uOldState) & LVIS_SELECTED) && FOnSelectItem)
            FOnSelectItem(this, it, (lv->uNewState & LVIS_SELECTED) != 0);
          // A zero old state image means the box is only being assigned, so OnItemChecked fires
          // only on a change between two real boxes.
          if (ch == ctState && FCheckboxes && ((lv->uNewState ^ lv->uOldState) & LVIS_STATEIMAGEMASK) &&
              (lv->uOldState & LVIS_STATEIMAGEMASK) && FOnItemChecked)
            FOnItemChecked(this, it);
          return;
        }
        case LVN_INSERTITEM:
          // FRestoring keeps OnInsert silent while CreateWnd resends rows.
          if (TListItem* it = ItemOf(lv->lParam); it && !FRestoring) InsertItem(it);
          return;
        case LVN_DELETEITEM:
          // Destroying the window removes rows but not the objects, so OnDeletion is skipped then.
          if (TListItem* it = ItemOf(lv->lParam); it && !FInDestroyWnd) Delete(it);
          return;
        case LVN_DELETEALLITEMS:
          // Returning 0 keeps the window's per-item LVN_DELETEITEM notices, which fire OnDeletion
          // for each item during Clear.
          return;
        case LVN_COLUMNCLICK:
          if (lv->iSubItem >= 0 && lv->iSubItem < FListColumns->Count()) ColClick(FListColumns->Items(lv->iSubItem));
          return;
        case LVN_BEGINLABELEDITW: {
          auto* d = reinterpret_cast<NMLVDISPINFOW*>(Message.LParam);
          TListItem* it = ItemOf(d->item.lParam);
          // A nonzero result cancels the label edit: for a read-only view, an unknown item, or an
          // OnEditing veto.
          Message.Result = (FReadOnly || !it || !CanEdit(it)) ? 1 : 0;
          return;
        }
        case LVN_ENDLABELEDITW: {
          auto* d = reinterpret_cast<NMLVDISPINFOW*>(Message.LParam);
          // pszText is null when the user cancelled the edit, so only accepted text reaches Edit.
          if (d->item.pszText) Edit(d->item);
          return;
        }
        case NM_CLICK:
          Click();
          return;
        case NM_DBLCLK:
          DblClick();
          return;
        default:
          return;
      }
    }
    case CN_DRAWITEM: {
      // The canvas is locked and bound to the item's DC. The view's font and brush are copied in,
      // with highlight colors for a selected item. On both paths the DC is detached and the lock
      // released before leaving, so the canvas never keeps the DC.
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
      TListItem* it = ItemOf(LPARAM(di->itemData));
      if (!it || FListItems->IndexOf(it) < 0) return;
      TOwnerDrawState st;
      if (di->itemState & ODS_SELECTED) st.Include(odSelected);
      if (di->itemState & ODS_FOCUS) st.Include(odFocused);
      FCanvas->Lock();
      FCanvas->FreeHandle();
      FCanvas->SetHandle(di->hDC);
      FCanvas->Font()->Assign(Font());
      FCanvas->Brush()->Assign(Brush());
      if (st.Contains(odSelected)) {
        FCanvas->Brush()->SetColor(clHighlight);
        FCanvas->Font()->SetColor(clHighlightText);
      }
      TRect r(di->rcItem.Left, di->rcItem.Top, di->rcItem.Right, di->rcItem.Bottom);
      try {
        DrawItem(it, r, st);
      } catch (...) {
        FCanvas->SetHandle(nullptr);
        FCanvas->Unlock();
        throw;
      }
      FCanvas->SetHandle(nullptr);
      FCanvas->Unlock();
      // A result of 1 tells the window the item was drawn.
      Message.Result = 1;
      return;
    }
    case WM_NOTIFY: {
      // The header's notices reach the view's own procedure first.
      auto* nm = reinterpret_cast<NMHDR*>(Message.LParam);
      HWND hdr = HandleAllocated() ? reinterpret_cast<HWND>(LV(LVM_GETHEADER, 0, 0)) : nullptr;
      // Only notices from this view's header are handled here; all others take the base path
      // below.
      if (!nm || !hdr || nm->hwndFrom != hdr) break;
      // The cursor position is mapped to the header's client area for HDM_HITTEST. The point is
      // then turned back into the view's client coordinates for OnColumnRightClick.
      if (nm->code == NM_RCLICK) {
        POINT p;
        GetCursorPos(&p);
        ::vcl::ScreenToClient(hdr, &p);
        HDHITTESTINFO ht;
        ht.pt = p;
        Integer c = Integer(SendMessageW(hdr, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)));
        if (c >= 0 && c < FListColumns->Count() && FOnColumnRightClick) {
          POINT q = p;
          ::vcl::ClientToScreen(hdr, &q);
          ::vcl::ScreenToClient(Handle(), &q);
          FOnColumnRightClick(this, FListColumns->Items(c), TPoint(q.X, q.Y));
        }
        Message.Result = 0;
        return;
      }
      inherited::Dispatch(Message);
      // A result of 0 to HDN_ENDDRAG lets the header apply the new order, but only after this
      // notice returns. The posted message therefore raises OnColumnDragged once the order is in
      // place.
      if (nm->code == HDN_ENDDRAG && Message.Result == 0) PostMessageW(Handle(), kColumnDragged, 0, 0);
      if (nm->code == HDN_ITEMCHANGEDW) {
        auto* hn = reinterpret_cast<NMHEADERW*>(Message.LParam);
        // A dragged width is clamped to the column's limits: with a minimum of 50, a drag to 30 is
        // set back to 50 in the window. ColumnResized then corrects the fixed-width sum.
        if (hn->iItem >= 0 && hn->iItem < FListColumns->Count() && hn->pitem && (hn->pitem->mask & HDI_WIDTH)) {
          TListColumn* c = FListColumns->Items(hn->iItem);
          Integer w = hn->pitem->cxy;
          if (c->FMinWidth > 0 && w < c->FMinWidth) w = c->FMinWidth;
          if (c->FMaxWidth > 0 && w > c->FMaxWidth) w = c->FMaxWidth;
          c->FWidth = w;
          if (w != hn->pitem->cxy) LV(LVM_SETCOLUMNWIDTH, WPARAM(hn->iItem), LPARAM(w));
          ColumnResized(c);
        }
      }
      return;
    }
    case WM_SIZE:
      inherited::Dispatch(Message);
      // The auto-sized columns are spread over the new client width.
      ResizeAutoColumns();
      return;
    case CM_COLORCHANGED:
      inherited::Dispatch(Message);
      if (HandleAllocated()) {
        // The window keeps its own background color, so a change of Color is passed on and the
        // view repainted.
        LV(LVM_SETBKCOLOR, 0, LPARAM(ColorToRGB(Color())));
        InvalidateRect(Handle(), nullptr, true);
      }
      return;
    case CM_FONTCHANGED:
      inherited::Dispatch(Message);
      if (HandleAllocated()) LV(LVM_SETTEXTCOLOR, 0, LPARAM(ColorToRGB(Font()->Color())));
      return;
    default:
      // Sent from the HDN_ENDDRAG branch above once the header has applied the new column order.
      if (Message.Msg == kColumnDragged) {
        if (FOnColumnDragged) FOnColumnDragged(this);
        return;
      }
      break;
  }
  inherited::Dispatch(Message);
}

}  // namespace vcl
