// The tab control, the page control and the tab sheet.
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Menus.h"

#include <algorithm>

#include "platform/classes/Streaming.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Forms.h"

namespace vcl {

namespace {

// Both an index this code checks itself and a TCM_* message that reports failure end here, so the
// caller sees the same list error, naming the index, in either case.
void IndexError(Integer Index) {
  throw EStringListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

}  // namespace

// ---------------------------------------------------------------------------
// TTabStrings

void TTabStrings::Insert(Integer Index, const String& S) {
  // Without a window the tab and its object wait in FSaveTabs, which CreateWnd replays through
  // AddObject; this path does no bounds check of its own.
  if (!TabControl->HandleAllocated()) {
    TabControl->FSaveTabs->Insert(Index, S);
    return;
  }
  // Index may equal the count, which appends: with 3 tabs, 0 to 3 are accepted and 4 raises.
  if (Index < 0 || Index > GetCount()) IndexError(Index);
  TCITEMW it;
  it.mask = TCIF_TEXT | TCIF_IMAGE;
  it.pszText = const_cast<char16_t*>(S.c_str());
  // The new tab's image is asked for by the index it will hold; in a page control, UpdateTab has
  // already put the sheet into FTabPages at that index, so GetImageIndex finds the right sheet.
  it.iImage = TabControl->GetImageIndex(Index);
  // The window answers -1 when it cannot add the item, and that is reported as an out-of-resources
  // error rather than as an index error.
  if (TabControl->TC(TCM_INSERTITEMW, WPARAM(Index), reinterpret_cast<LPARAM>(&it)) < 0)
    throw EOutOfResources(u"Insufficient memory for this operation");
  // Later tabs moved up one: their images follow their new indexes.
  if (TabControl->TabImagesFollowIndexes()) TabControl->UpdateTabImages(Index + 1);
  // A new tab can add a row of tabs and so shrink the display rectangle the sheets are aligned to.
  TabControl->Realign();
}

void TTabStrings::Delete(Integer Index) {
  if (!TabControl->HandleAllocated()) {
    TabControl->FSaveTabs->Delete(Index);
    return;
  }
  // No bounds check here: the window refuses an unknown index, and that failure becomes the index
  // error.
  if (!TabControl->TC(TCM_DELETEITEM, WPARAM(Index), 0)) IndexError(Index);
  // Deleting tab 1 of 4 refreshes tabs 1 and 2, formerly tabs 2 and 3, whose indexes dropped by
  // one.
  if (TabControl->TabImagesFollowIndexes()) TabControl->UpdateTabImages(Index);
  TabControl->Realign();
}

void TTabStrings::Clear() {
  if (!TabControl->HandleAllocated()) {
    TabControl->FSaveTabs->Clear();
    return;
  }
  // No image refresh is needed, because no tab is left whose index could have moved.
  TabControl->TC(TCM_DELETEALLITEMS, 0, 0);
  TabControl->Realign();
}

// Inside an update the window lays its tabs out and the pages take the room
// the tabs leave once, at the end: sheets added meanwhile are not aligned
// one by one either.
void TTabStrings::SetUpdateState(bool Updating) {
  // Painting is switched off for the whole update and back on at its end; without a window only
  // the alignment is held back.
  if (TabControl->HandleAllocated()) TabControl->TC(WM_SETREDRAW, Updating ? 0 : 1, 0);
  if (Updating) {
    // DisableAlign here and EnableAlign below must pair, so every BeginUpdate needs its EndUpdate;
    // CreateWnd keeps that pairing even when an exception is thrown.
    TabControl->DisableAlign();
    return;
  }
  TabControl->EnableAlign();
}

String TTabStrings::Get(Integer Index) {
  if (!TabControl->HandleAllocated()) return TabControl->FSaveTabs->Strings(Index);
  // Grown until the text fits: the control has no length message.
  for (int cap = 256;; cap *= 4) {
    String buf(size_t(cap), u'\0');
    TCITEMW it;
    it.mask = TCIF_TEXT;
    it.pszText = buf.data();
    it.cchTextMax = cap;
    if (!TabControl->TC(TCM_GETITEMW, WPARAM(Index), reinterpret_cast<LPARAM>(&it))) IndexError(Index);
    // The window writes at most cap - 1 characters and a terminator, so a length below cap - 1
    // proves the whole text fit: with cap 256, a 300-character caption reads back as 255
    // characters and the loop retries with 1024.
    size_t n = std::char_traits<char16_t>::length(buf.c_str());
    // Growth stops at 1 << 20: the sizes run 256, 1024, 4096 and on up to 1048576, where the text
    // is returned as far as it fit instead of growing again.
    if (int(n) < cap - 1 || cap >= (1 << 20)) {
      buf.resize(n);
      return buf;
    }
  }
}

// Only TCIF_TEXT is in the mask, so the tab's image and object stay as they were.
void TTabStrings::Put(Integer Index, const String& S) {
  if (!TabControl->HandleAllocated()) {
    TabControl->FSaveTabs->SetStrings(Index, S);
    return;
  }
  TCITEMW it;
  it.mask = TCIF_TEXT;
  it.pszText = const_cast<char16_t*>(S.c_str());
  if (!TabControl->TC(TCM_SETITEMW, WPARAM(Index), reinterpret_cast<LPARAM>(&it))) IndexError(Index);
  // A longer or shorter caption can change the number of rows and, with it, the room left for the
  // sheets.
  TabControl->Realign();
}

// The object travels in the item's lParam, and the mask asks for nothing else.
TObject* TTabStrings::GetObject(Integer Index) {
  if (!TabControl->HandleAllocated()) return TabControl->FSaveTabs->Objects(Index);
  TCITEMW it;
  it.mask = TCIF_PARAM;
  if (!TabControl->TC(TCM_GETITEMW, WPARAM(Index), reinterpret_cast<LPARAM>(&it))) IndexError(Index);
  return reinterpret_cast<TObject*>(it.lParam);
}

// No Realign: the item's data has no part in the layout.
void TTabStrings::PutObject(Integer Index, TObject* AObject) {
  if (!TabControl->HandleAllocated()) {
    TabControl->FSaveTabs->SetObjects(Index, AObject);
    return;
  }
  TCITEMW it;
  it.mask = TCIF_PARAM;
  it.lParam = reinterpret_cast<LPARAM>(AObject);
  if (!TabControl->TC(TCM_SETITEMW, WPARAM(Index), reinterpret_cast<LPARAM>(&it))) IndexError(Index);
}

Integer TTabStrings::GetCount() {
  // FSaveTabs is only consulted without a window; CreateWnd empties it once the window exists.
  if (!TabControl->HandleAllocated()) return TabControl->FSaveTabs->Count();
  return Integer(TabControl->TC(TCM_GETITEMCOUNT, 0, 0));
}

// ---------------------------------------------------------------------------
// TCustomTabControl

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TWinControl(AOwner) {
  // csAcceptsControls lets controls be placed on the tab control itself; TPageControl's
  // constructor takes that flag away again.
  FControlStyle = TControlStyle{csAcceptsControls, csDoubleClicks, csOpaque};
  // Only the size changes: 289 by 193, at the current position.
  SetBounds(Left(), Top(), 289, 193);
  SetTabStop(true);
  // The strings keep a back pointer to this control; FSaveTabs must exist before the first Tabs
  // call made without a window, because that call is routed to it.
  FTabs = std::make_unique<TTabStrings>(this);
  FSaveTabs = std::make_unique<TStringList>();
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
  FImageChangeLink = std::make_unique<TChangeLink>();
  // Every change of the assigned image list arrives in ImageListChange through this link.
  FImageChangeLink->OnChange = TNotifyEvent(this, &TCustomTabControl::ImageListChange);
}

TCustomTabControl::~TCustomTabControl() {
  // The link is taken off the image list, so the list never reports a change to a link that is
  // about to be freed.
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  // Releases any device context the canvas still holds.
  FCanvas->FreeHandle();
}

void TCustomTabControl::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  InitCommonControls();
  // The window subclasses WC_TABCONTROL. The style bits below are read only here, at creation,
  // which is why each setter that affects them asks for a new window.
  CreateSubClass(Params, WC_TABCONTROL);
  // With WS_CLIPCHILDREN the tab control's painting leaves the sheets' area alone.
  Params.Style |= WS_CLIPCHILDREN;
  // The table is indexed by TTabPosition's order: tpLeft, value 2, gives TCS_VERTICAL, and tpRight
  // adds TCS_RIGHT to it. Reordering the enum breaks this mapping.
  static const DWORD positions[] = {0, TCS_BOTTOM, TCS_VERTICAL, TCS_VERTICAL | TCS_RIGHT};
  Params.Style |= positions[size_t(FTabPosition)];
  if (FMultiLine) Params.Style |= TCS_MULTILINE;
  if (FStyle == tsButtons) Params.Style |= TCS_BUTTONS;
  // Flat buttons need TCS_BUTTONS as well as TCS_FLATBUTTONS.
  if (FStyle == tsFlatButtons) Params.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
  if (FHotTrack) Params.Style |= TCS_HOTTRACK;
  if (FOwnerDraw) Params.Style |= TCS_OWNERDRAWFIXED;
  if (FRaggedRight) Params.Style |= TCS_RAGGEDRIGHT;
  // ScrollOpposite brings multi-line style with it, even when FMultiLine is false.
  if (FScrollOpposite) Params.Style |= TCS_SCROLLOPPOSITE | TCS_MULTILINE;
  // A positive width is what selects fixed-width tabs, so SetTabWidth recreates the window only
  // when the width crosses zero.
  if (FTabWidth > 0) Params.Style |= TCS_FIXEDWIDTH;
}

void TCustomTabControl::CreateWnd() {
  inherited::CreateWnd();
  // A new window starts without an image list, so the current one is handed over again.
  if (FImages && FImages->HandleAllocated()) TC(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FImages->Handle()));
  // The tab size is set before any saved tab is added.
  SetTabSize();
  if (FSaveTabs->Count() > 0) {
    // The saved tabs go in as messages too, so a WindowProc sees them; in
    // one update, so that the sheets take the room the tabs leave once.
    TStringList saved;
    // The saved tabs are copied out and FSaveTabs is emptied before the replay, because with a
    // window each AddObject now reaches the window rather than the saved list.
    saved.Assign(FSaveTabs.get());
    FSaveTabs->Clear();
    FTabs->BeginUpdate();
    try {
      for (Integer i = 0; i < saved.Count(); ++i) FTabs->AddObject(saved.Strings(i), saved.Objects(i));
    } catch (...) {
      FTabs->EndUpdate();
      throw;
    }
    FTabs->EndUpdate();
  }
  FSaveTabs->Clear();
  // The initial value, -1, leaves the window's own selection in place; a page control then sets
  // the selection from its active sheet.
  if (FSaveTabIndex >= 0) SetTabIndex(FSaveTabIndex);
  Realign();
}

void TCustomTabControl::DestroyWnd() {
  // Tabs and selection are read while the window still exists; after inherited::DestroyWnd,
  // TabIndex, Strings and Objects answer from FSaveTabIndex and FSaveTabs.
  FSaveTabIndex = TabIndex();
  TStringList tabs;
  Integer n = FTabs->Count();
  for (Integer i = 0; i < n; ++i) tabs.AddObject(FTabs->Strings(i), FTabs->Objects(i));
  inherited::DestroyWnd();
  // FSaveTabs is filled only after the window is gone, from the copy taken while it existed.
  FSaveTabs->Assign(&tabs);
}

Integer TCustomTabControl::TabIndex() {
  // Without a window the stored index is answered, including one that CreateWnd has not applied
  // yet.
  if (!HandleAllocated()) return FSaveTabIndex;
  return Integer(TC(TCM_GETCURSEL, 0, 0));
}

void TCustomTabControl::SetTabIndex(Integer Value) {
  if (!HandleAllocated()) {
    FSaveTabIndex = Value;
    return;
  }
  // TCM_SETCURSEL raises no TCN_SELCHANGING or TCN_SELCHANGE, so setting the index from code fires
  // neither OnChanging nor OnChange.
  TC(TCM_SETCURSEL, WPARAM(Value), 0);
}

void TCustomTabControl::SetTabPosition(TTabPosition Value) {
  if (FTabPosition == Value) return;
  FTabPosition = Value;
  RecreateWnd();
}

void TCustomTabControl::SetMultiLine(bool Value) {
  if (FMultiLine == Value) return;
  FMultiLine = Value;
  RecreateWnd();
}

void TCustomTabControl::SetTabHeight(SmallInt Value) {
  if (FTabHeight == Value) return;
  // The early return compares the raw value: setting -5 while the height is 0 still stores 0 and
  // resends the size.
  FTabHeight = std::max<SmallInt>(0, Value);
  SetTabSize();
}

void TCustomTabControl::SetTabWidth(SmallInt Value) {
  if (FTabWidth == Value) return;
  // Crossing between zero and a positive width toggles TCS_FIXEDWIDTH, which needs a new window: 0
  // to 80 recreates it, while 80 to 100 only resends the size.
  bool fixedChanged = (FTabWidth > 0) != (Value > 0);
  FTabWidth = std::max<SmallInt>(0, Value);
  if (fixedChanged) RecreateWnd();
  else SetTabSize();
}

void TCustomTabControl::SetTabSize() {
  if (!HandleAllocated()) return;
  // The width goes in the low word and the height in the high word; both are non-negative because
  // the setters clamp them.
  TC(TCM_SETITEMSIZE, 0, MAKELPARAM(WORD(FTabWidth), WORD(FTabHeight)));
  Realign();
}

void TCustomTabControl::SetStyle(TTabStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  RecreateWnd();
}

void TCustomTabControl::SetHotTrack(bool Value) {
  if (FHotTrack == Value) return;
  FHotTrack = Value;
  RecreateWnd();
}

void TCustomTabControl::SetOwnerDraw(bool Value) {
  if (FOwnerDraw == Value) return;
  FOwnerDraw = Value;
  RecreateWnd();
}

void TCustomTabControl::SetRaggedRight(bool Value) {
  if (FRaggedRight == Value) return;
  FRaggedRight = Value;
  RecreateWnd();
}

void TCustomTabControl::SetScrollOpposite(bool Value) {
  if (FScrollOpposite == Value) return;
  FScrollOpposite = Value;
  // MultiLine is set to match the style CreateParams adds; switching ScrollOpposite off later
  // leaves MultiLine true.
  if (Value) FMultiLine = true;
  RecreateWnd();
}

void TCustomTabControl::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) {
    FImages->UnRegisterChanges(FImageChangeLink.get());
    // The free notification is dropped along with the old list and requested from the new one, so
    // Notification hears only of the list held in FImages.
    FImages->RemoveFreeNotification(this);
  }
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink.get());
    FImages->FreeNotification(this);
  }
  if (HandleAllocated()) {
    // Passing nullptr takes the image list off the window.
    TC(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FImages ? FImages->Handle() : nullptr));
    // Every tab's image is asked for again, starting from index 0.
    UpdateTabImages();
    Realign();
  }
}

void TCustomTabControl::ImageListChange(TObject*) {
  if (!HandleAllocated()) return;
  // The change is treated like a newly assigned list: the handle is resent and every tab's image
  // is asked for again before the sheets are realigned.
  TC(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FImages ? FImages->Handle() : nullptr));
  UpdateTabImages();
  Realign();
}

void TCustomTabControl::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Clearing through SetImages also unregisters the change link from the list being destroyed, so
  // FImages never points at a freed list.
  if (Operation == opRemove && AComponent == FImages) SetImages(nullptr);
}

Integer TCustomTabControl::GetImageIndex(Integer TabIndex) {
  // Without an OnGetImageIndex handler, the image index is the tab index: tab 2 shows image 2.
  Integer i = TabIndex;
  if (FOnGetImageIndex) FOnGetImageIndex(this, TabIndex, i);
  return i;
}

void TCustomTabControl::UpdateTabImages(Integer From) {
  if (!HandleAllocated()) return;
  Integer n = Integer(TC(TCM_GETITEMCOUNT, 0, 0));
  // A negative From counts as 0. Only TCIF_IMAGE is set, so the texts stay as they are.
  for (Integer i = std::max(From, 0); i < n; ++i) {
    TCITEMW it;
    it.mask = TCIF_IMAGE;
    it.iImage = GetImageIndex(i);
    TC(TCM_SETITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&it));
  }
}

Integer TCustomTabControl::IndexOfTabAt(Integer X, Integer Y) {
  TCHITTESTINFO ht;
  ht.pt = POINT(X, Y);
  // The window's answer is returned as is: -1 when no tab lies under the point.
  return Integer(TC(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)));
}

TRect TCustomTabControl::TabRect(Integer Index) {
  RECT r{0, 0, 0, 0};
  if (!TC(TCM_GETITEMRECT, WPARAM(Index), reinterpret_cast<LPARAM>(&r))) return TRect(0, 0, 0, 0);
  return r;
}

TRect TCustomTabControl::DisplayRect() {
  RECT r = GetClientRect();
  // With wParam 0, TCM_ADJUSTRECT turns the given window rectangle into the display area inside
  // it.
  TC(TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&r));
  return r;
}

Integer TCustomTabControl::RowCount() { return Integer(TC(TCM_GETROWCOUNT, 0, 0)); }

void TCustomTabControl::AdjustClientRect(TRect& Rect) {
  // The sheets fill what the window answers, rewrites included.
  if (HandleAllocated()) Rect = DisplayRect();
  // Without a window the rectangle reaches the inherited adjustment unchanged.
  inherited::AdjustClientRect(Rect);
}

bool TCustomTabControl::CanChange() {
  // The change is allowed unless an OnChanging handler sets AllowChange to false.
  bool allow = true;
  if (FOnChanging) FOnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() {
  if (FOnChange) FOnChange(this);
}

void TCustomTabControl::DrawTab(Integer TabIndex, const TRect& Rect, bool Active) {
  if (FOnDrawTab) {
    FOnDrawTab(this, TabIndex, Rect, Active);
    return;
  }
  // The default drawing fills the rectangle with the brush copied from the control in Dispatch and
  // writes the caption 3 pixels right of and 2 below the corner; an index past the tabs draws an
  // empty caption.
  FCanvas->FillRect(Rect);
  String s = TabIndex < FTabs->Count() ? FTabs->Strings(TabIndex) : String();
  FCanvas->TextOut(Rect.Left + 3, Rect.Top + 2, s);
}

void TCustomTabControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(Message.LParam);
      if (nm->code == TCN_SELCHANGING) {
        // A nonzero result tells the window to refuse the change, so a veto in CanChange keeps the
        // old tab selected.
        Message.Result = CanChange() ? 0 : 1;
        return;
      }
      if (nm->code == TCN_SELCHANGE) {
        Change();
        Message.Result = 0;
        return;
      }
      break;
    }
    case CN_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
      // The canvas is locked and bound, with the control's font and brush, to the DC the window
      // gives for this item, and only for as long as DrawTab runs.
      FCanvas->Lock();
      FCanvas->FreeHandle();
      FCanvas->SetHandle(di->hDC);
      FCanvas->Font()->Assign(Font());
      FCanvas->Brush()->Assign(Brush());
      TRect r(di->rcItem.Left, di->rcItem.Top, di->rcItem.Right, di->rcItem.Bottom);
      try {
        DrawTab(Integer(di->itemID), r, (di->itemState & ODS_SELECTED) != 0);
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
    case WM_SIZE:
    case CM_FONTCHANGED:
      inherited::Dispatch(Message);
      // A new size or font changes the display rectangle, so the sheets are aligned again after
      // the inherited handling.
      if (HandleAllocated()) Realign();
      return;
    default:
      break;
  }
  inherited::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  // A sheet starts hidden and fills its parent's client area; ChangeActivePage shows the sheet
  // that becomes active.
  FControlStyle = TControlStyle{csAcceptsControls, csNoDesignVisible, csParentBackground};
  SetAlign(alClient);
  SetVisible(false);
}

TTabSheet::~TTabSheet() {
  // Leaving the page control removes the sheet's tab and page entry. If the sheet was active, the
  // next sheet with a tab is shown, unless the control itself is being destroyed.
  if (FPageControl) SetPageControl(nullptr);
}

void TTabSheet::SetPageControl(TPageControl* APageControl) {
  if (FPageControl == APageControl) return;
  // RemovePage runs while the sheet still has its old parent. InsertPage runs after SetParent, so
  // the sheet is already a child of the new control when its tab is added.
  if (FPageControl) FPageControl->RemovePage(this);
  SetParent(APageControl);
  if (APageControl) APageControl->InsertPage(this);
}

void TTabSheet::ReadState(TReader* Reader) {
  inherited::ReadState(Reader);
  // Only a page control as the reader's parent makes the sheet join it; any other parent is left
  // to the inherited reading.
  if (auto* pc = dynamic_cast<TPageControl*>(Reader->Parent())) SetPageControl(pc);
}

void TTabSheet::SetParentComponent(TComponent* Value) {
  if (auto* pc = dynamic_cast<TPageControl*>(Value)) SetPageControl(pc);
  else inherited::SetParentComponent(Value);
}

Integer TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  // The page control's cache finds the sheet in FPages through the sheet's FPageSlot.
  return FPageControl->FPageIndexes.Find(FPageControl->FPages, this, TPageControl::PageSlot);
}

void TTabSheet::SetPageIndex(Integer Value) {
  if (FPageControl) FPageControl->MovePage(this, Value);
}

Integer TTabSheet::TabIndex() const {
  // Checked before the cache is asked, so a sheet without a tab is never looked up in FTabPages.
  if (!FTabShowing || !FPageControl) return -1;
  return FPageControl->FTabIndexes.Find(FPageControl->FTabPages, this, TPageControl::TabSlot);
}

void TTabSheet::SetTabVisible(bool Value) {
  if (FTabVisible == Value) return;
  FTabVisible = Value;
  // UpdateTab adds or removes the tab and then reselects the active sheet's tab, whose index may
  // have moved.
  if (FPageControl) FPageControl->UpdateTab(this);
}

void TTabSheet::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  // Every tab's image is asked for again, because a page control takes each tab's image from its
  // sheet.
  if (FPageControl && FPageControl->HandleAllocated()) FPageControl->UpdateTabImages();
}

void TTabSheet::SetHighlighted(bool Value) {
  if (FHighlighted == Value) return;
  FHighlighted = Value;
  // Without a tab, TabIndex answers -1 and nothing is sent; UpdateTab sends the highlight when the
  // tab appears. A t of 0 or more also means that FPageControl is set.
  Integer t = TabIndex();
  if (t >= 0 && FPageControl->HandleAllocated())
    FPageControl->Perform(TCM_HIGHLIGHTITEM, WPARAM(t), MAKELPARAM(Value ? 1 : 0, 0));
}

void TTabSheet::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
      inherited::Dispatch(Message);
      // After the text changes, UpdateTab renames the sheet's tab.
      if (FPageControl) FPageControl->UpdateTab(this);
      return;
    case CM_SHOWINGCHANGED:
      inherited::Dispatch(Message);
      // Checked after the inherited handling, so Showing already reflects the new state when
      // OnShow or OnHide runs.
      if (Showing()) {
        if (FOnShow) FOnShow(this);
      } else if (FOnHide) {
        FOnHide(this);
      }
      return;
    default:
      break;
  }
  inherited::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// TPageControl

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) {
  // Unlike a plain tab control, a page control does not accept child controls in its own right;
  // its sheets do.
  FControlStyle.Exclude(csAcceptsControls);
}

// Each sheet's FPageControl is cleared here, so a sheet destroyed afterwards skips
// SetPageControl(nullptr) in its destructor and never calls back into this control.
TPageControl::~TPageControl() {
  // The sheets outlive this part of the control while the window control
  // frees them; they forget it first.
  for (TTabSheet* p : FPages) p->FPageControl = nullptr;
  FPages.clear();
  FTabPages.clear();
  FActivePage = nullptr;
}

TTabSheet* TPageControl::Pages(Integer Index) const {
  // An index outside 0 to PageCount() - 1 raises here, whereas PageForTab answers nullptr.
  if (Index < 0 || Index >= PageCount()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FPages[size_t(Index)];
}

void TPageControl::InsertPage(TTabSheet* Page) {
  FPages.push_back(Page);
  // The sheet goes at the end, and the cache is told about the new last slot.
  FPageIndexes.Appended(FPages, PageSlot);
  Page->FPageControl = this;
  // The sheet gets its tab if TabVisible is set; by now its parent is already this control.
  UpdateTab(Page);
}

void TPageControl::RemovePage(TTabSheet* Page) {
  // Going as a whole, the tabs go at once and no next page is shown: each
  // shown in turn took every other index and tab along with it.
  const bool whole = ComponentState().Contains(csDestroying);
  TTabSheet* next = nullptr;
  if (Page == FActivePage && !whole) {
    // The next page is looked for while the sheet is still listed, among sheets with a tab. When
    // the sheet is the only candidate, FindNextPage comes back to it, and that counts as none.
    next = FindNextPage(Page, true, true);
    if (next == Page) next = nullptr;
  }
  if (whole && !FTabPages.empty()) {
    // All tabs go in one pass: every sheet loses its tab flag, the tab cache is told the change
    // began at 0, and the window's tabs are cleared.
    for (TTabSheet* p : FTabPages) p->FTabShowing = false;
    FTabPages.clear();
    FTabIndexes.Moved(0);
    Tabs()->Clear();
  } else if (Page->FTabShowing) {
    // The index is read before HideTab, because once FTabShowing is false TabIndex answers -1.
    Integer t = Page->TabIndex();
    HideTab(Page);
    Tabs()->Delete(t);
  }
  if (Integer at = Page->PageIndex(); at >= 0) {
    FPages.erase(FPages.begin() + at);
    // The cache is told that the page order changed from position at onward.
    FPageIndexes.Moved(size_t(at));
  }
  // Cleared only now, because the PageIndex and TabIndex calls above need it.
  Page->FPageControl = nullptr;
  if (Page == FActivePage) {
    FActivePage = nullptr;
    // With next set to nullptr, the control is left without an active page.
    if (!whole) ChangeActivePage(next);
  } else if (FActivePage && !whole) {
    // The active sheet's tab may have moved down one place when an earlier tab went, so the
    // window's selection is set from it again.
    SetTabIndex(FActivePage->TabIndex());
  }
}

void TPageControl::MovePage(TTabSheet* Page, Integer NewIndex) {
  const Integer at = Page->PageIndex();
  if (at < 0) return;
  // With 5 pages, 9 becomes 4 and -2 becomes 0.
  NewIndex = std::clamp<Integer>(NewIndex, 0, PageCount() - 1);
  // The tab leaves and comes back: the sheets take the room the tabs leave
  // once, when it is back, not after each half of the move; and not at all
  // when the tabs leave them the room they had, as one row of tabs does.
  const bool pending = FControlState.Contains(csAlignmentNeeded);
  // The room for the sheets: the client rectangle less the tabs, as AdjustClientRect gives it.
  const auto room = [this] {
    TRect r = GetClientRect();
    AdjustClientRect(r);
    return r;
  };
  const TRect before = room();
  // Alignment is held back for the whole move, and the catch below keeps DisableAlign and
  // EnableAlign paired.
  DisableAlign();
  try {
    bool had = Page->FTabShowing;
    // The tab index is read before HideTab, which makes TabIndex answer -1.
    if (had) {
      // The sheet leaves the tab list first: the images of the tabs after it
      // are asked of the sheets that keep them.
      const Integer tab = Page->TabIndex();
      HideTab(Page);
      Tabs()->Delete(tab);
    }
    FPages.erase(FPages.begin() + at);
    FPages.insert(FPages.begin() + NewIndex, Page);
    // Everything from the lower of the two positions on has moved: taking page 4 to position 1
    // shifts pages 1 to 4.
    FPageIndexes.Moved(size_t(std::min(at, NewIndex)));
    // The moved sheet knows its place: a slot that points at its item holds.
    PageSlot(Page) = NewIndex;
    // UpdateTab puts the tab back after the tabs of the sheets that now come before it, and
    // reselects the active sheet's tab.
    if (had) UpdateTab(Page);
    // This also covers a sheet without a tab, for which UpdateTab, the other place that reselects,
    // does not run.
    if (FActivePage) SetTabIndex(FActivePage->TabIndex());
    // An alignment already pending before the move is always kept; only one set during the move is
    // dropped, and only when the room is exactly the same as before.
    if (!pending && room() == before) FControlState.Exclude(csAlignmentNeeded);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
}

void TPageControl::UpdateTab(TTabSheet* Page) {
  // Three cases: a tab is wanted but missing, a tab is shown but no longer wanted, or a tab is
  // shown and kept, in which case only its caption is refreshed.
  if (Page->FTabVisible && !Page->FTabShowing) {
    // Its place among the tabs: after the visible sheets before it.
    ShowTab(Page);
    // After ShowTab, TabIndex is the position where the tab goes in.
    Integer t = Page->TabIndex();
    Tabs()->InsertObject(t, Page->Caption(), Page);
    // A new window item starts without a highlight, so a highlighted sheet sends it again.
    if (Page->FHighlighted && HandleAllocated()) TC(TCM_HIGHLIGHTITEM, WPARAM(t), MAKELPARAM(1, 0));
  } else if (!Page->FTabVisible && Page->FTabShowing) {
    // The index has to be taken while the tab still counts as showing.
    Integer t = Page->TabIndex();
    HideTab(Page);
    Tabs()->Delete(t);
  } else if (Page->FTabShowing) {
    Tabs()->Put(Page->TabIndex(), Page->Caption());
  }
  // The native selection follows the active sheet, none without one.
  SetTabIndex(FActivePage ? FActivePage->TabIndex() : -1);
}

void TPageControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // Sheets come first, in page order. The other owned children follow, skipping this control's
  // sheets so that none is written twice.
  for (TTabSheet* page : FPages)
    if (page->Owner() == Root) Proc(page);
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    auto* sheet = dynamic_cast<TTabSheet*>(c);
    if (c->Owner() == Root && !(sheet && sheet->FPageControl == this)) Proc(c);
  }
}

void TPageControl::CreateWnd() {
  inherited::CreateWnd();
  // This runs after the inherited CreateWnd has applied the saved index, so the active sheet
  // decides the final selection.
  SetTabIndex(FActivePage ? FActivePage->TabIndex() : -1);
}

void TPageControl::AlignControls(TControl* AControl, TRect& Rect) {
  // The room for the pages is taken from Rect before the inherited call, which receives Rect by
  // reference.
  TRect pages = Rect;
  AdjustClientRect(pages);
  inherited::AlignControls(AControl, Rect);
  // A sheet already in place is not asked again to take the room it has.
  const TRect room(pages.Left, pages.Top, pages.Left + std::max(0, pages.Width()),
                   pages.Top + std::max(0, pages.Height()));
  // Only hidden alClient sheets are sized here. A negative width or height counts as 0, so a
  // display area of -4 by 100 sizes them 0 by 100.
  for (TTabSheet* p : FPages)
    if (!p->Visible() && p->Align() == alClient && p->BoundsRect() != room)
      p->SetBounds(room.Left, room.Top, room.Width(), room.Height());
}

TTabSheet* TPageControl::PageForTab(Integer TabIndex) const {
  // Any index outside the tabs, -1 included, answers nullptr.
  return TabIndex >= 0 && TabIndex < Integer(FTabPages.size()) ? FTabPages[size_t(TabIndex)] : nullptr;
}

void TPageControl::ShowTab(TTabSheet* Page) {
  if (Page->FTabShowing) return;
  // After the tabs of the sheets before it: for the last sheet, all of them.
  const Integer at = Page->PageIndex();
  size_t tab = FTabPages.size();
  // For the last sheet, every existing tab comes before it. Otherwise the earlier sheets with a
  // tab are counted: with A and C tabbed and B not, showing B gives position 1.
  if (at != PageCount() - 1) {
    tab = 0;
    for (Integer i = 0; i < at; ++i) tab += FPages[size_t(i)]->FTabShowing ? 1 : 0;
  }
  Page->FTabShowing = true;
  FTabPages.insert(FTabPages.begin() + std::ptrdiff_t(tab), Page);
  TabSlot(Page) = Integer(tab);
  // A tab added at the end only extends the cache. One added in the middle shifts the tabs after
  // it, so the cache is told the change began there.
  if (tab + 1 == FTabPages.size()) FTabIndexes.Appended(FTabPages, TabSlot);
  else FTabIndexes.Moved(tab);
}

void TPageControl::HideTab(TTabSheet* Page) {
  if (!Page->FTabShowing) return;
  const Integer tab = Page->TabIndex();
  Page->FTabShowing = false;
  if (tab < 0) return;
  FTabPages.erase(FTabPages.begin() + tab);
  // The cache is told that the tab order changed from this tab onward.
  FTabIndexes.Moved(size_t(tab));
}

void TPageControl::ChangeActivePage(TTabSheet* Page) {
  // Asking for the same sheet again only resends its tab as the selection; nothing is shown or
  // hidden.
  if (FActivePage == Page) {
    if (Page) SetTabIndex(Page->TabIndex());
    return;
  }
  TCustomForm* form = GetParentForm(this);
  // Focus counts as inside the old sheet when the form's active control is that sheet or a control
  // within it.
  bool hadFocus = form && FActivePage && form->ActiveControl() &&
                  (form->ActiveControl() == FActivePage || FActivePage->ContainsControl(form->ActiveControl()));
  if (Page) {
    // The new sheet is raised and shown before the old one is hidden.
    Page->BringToFront();
    Page->SetVisible(true);
    if (hadFocus) {
      // The focus leaves the sheet being hidden for the new one.
      if (Page->CanFocus()) form->SetActiveControl(Page);
      Page->SelectFirst();
    }
  }
  if (FActivePage) FActivePage->SetVisible(false);
  FActivePage = Page;
  SetTabIndex(Page ? Page->TabIndex() : -1);
  // When no sheet is left to take it, focus that was in the old sheet goes to the page control.
  if (hadFocus && form && !Page) form->SetActiveControl(this);
}

void TPageControl::SetActivePage(TTabSheet* Page) {
  // A sheet of another page control is ignored; nullptr hides the active sheet and leaves none
  // active.
  if (Page && Page->FPageControl != this) return;
  ChangeActivePage(Page);
}

Integer TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(Integer Value) {
  // An index outside the pages means no active page rather than an error.
  SetActivePage(Value >= 0 && Value < PageCount() ? FPages[size_t(Value)] : nullptr);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
  Integer n = PageCount();
  if (n == 0) return nullptr;
  Integer start = CurPage ? CurPage->PageIndex() : -1;
  // Without a usable start, a forward search begins at the last page and a backward one at the
  // first, so the first step lands on page 0 or on the last page.
  if (start < 0 || start >= n) start = GoForward ? n - 1 : 0;
  Integer i = start;
  for (Integer k = 0; k < n; ++k) {
    // The search wraps: with 4 pages, forward from 3 gives 0 and backward from 0 gives 3. The n-th
    // step returns to the start, so CurPage itself is the answer when no other sheet qualifies.
    i = GoForward ? (i + 1) % n : (i + n - 1) % n;
    TTabSheet* p = FPages[size_t(i)];
    if (!CheckTabVisible || p->FTabVisible) return p;
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
  TTabSheet* p = FindNextPage(FActivePage, GoForward, CheckTabVisible);
  // Nothing happens when there is no other page or OnChanging vetoes the change; otherwise Change
  // runs as it would for a user's click.
  if (p && p != FActivePage && CanChange()) {
    SetActivePage(p);
    Change();
  }
}

void TPageControl::Change() {
  // A user's choice of tab shows the sheet of that tab.
  if (HandleAllocated()) {
    // The selected tab's sheet becomes active. After SelectNextPage the sheet is already active,
    // so only OnChange follows.
    TTabSheet* p = PageForTab(TabIndex());
    if (p && p != FActivePage) ChangeActivePage(p);
  }
  inherited::Change();
}

Integer TPageControl::GetImageIndex(Integer TabIndex) {
  TTabSheet* p = PageForTab(TabIndex);
  // A tab shows its sheet's ImageIndex, and an index without a sheet falls back to itself;
  // OnGetImageIndex may still change either one.
  Integer i = p ? p->ImageIndex() : TabIndex;
  if (OnGetImageIndex()) OnGetImageIndex()(this, TabIndex, i);
  return i;
}

void TPageControl::DrawTab(Integer TabIndex, const TRect& Rect, bool Active) {
  if (OnDrawTab()) {
    OnDrawTab()(this, TabIndex, Rect, Active);
    return;
  }
  TTabSheet* p = PageForTab(TabIndex);
  Canvas()->FillRect(Rect);
  // Drawn as the base class draws, but with the sheet's caption instead of the Tabs text.
  Canvas()->TextOut(Rect.Left + 3, Rect.Top + 2, p ? p->Caption() : String());
}

void TPageControl::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_DIALOGKEY) {
    TWMKey key(Message);
    TCustomForm* form = GetParentForm(this);
    TWinControl* active = form ? form->ActiveControl() : nullptr;
    // Ctrl+Tab is acted on only when the focus is on the page control or inside it; elsewhere on
    // the form it is left alone.
    bool holds = Focused() || (active && ContainsControl(active));
    if (holds && key.CharCode() == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
      // A negative GetKeyState means the key is down: Ctrl+Tab goes forward and Ctrl+Shift+Tab
      // goes back.
      SelectNextPage(GetKeyState(VK_SHIFT) >= 0, true);
      // A result of 1 marks the key as handled, and the inherited handling is skipped.
      Message.Result = 1;
      return;
    }
  }
  inherited::Dispatch(Message);
}

}  // namespace vcl

// Each class listed here declares its published properties with QN_PUBLISHED_DECL in the header.
QN_PUBLISHED_IMPL(vcl::TTabControl)
QN_PUBLISHED_IMPL(vcl::TTabSheet)
QN_PUBLISHED_IMPL(vcl::TPageControl)
QN_PUBLISHED_IMPL(vcl::TListColumn)
QN_PUBLISHED_IMPL(vcl::TIconOptions)
QN_PUBLISHED_IMPL(vcl::TListView)
