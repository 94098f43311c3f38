/*
 * A skinned toolbar whose buttons and spacers live in an owned item collection and are laid out on
 * every paint. An item may follow an action through its link, open a drop-down menu and show
 * images from an image list; the toolbar holds the free notifications for these and clears its
 * references in Notification. DrawBody steps through the visible items along a row, or a column
 * when multi-line, writes each rectangle and paints those in view with frames sliced once per size
 * from a picture strip, then adds scroll buttons when the content is too long. Each finished
 * picture is copied into FBodyBuffer for reuse while painting is held back.
 */
#include "skin/extended/uQuarnToolbar.h"

#include <algorithm>
#include <cstring>

#include "platform/vcl/ControlMessages.h"
#include "skin/foundation/uQuarnResManager.h"

namespace qn {

// ---------------------------------------------------------------------------
// TToolbarItemActionLink

TToolbarItemActionLink::TToolbarItemActionLink(TObject* AClient) : TActionLink(AClient) { AssignClient(AClient); }

// Only a TQuarnToolbarItem is kept; for any other client FClient stays null, every IsXLinked test
// below fails and the setters do nothing.
void TToolbarItemActionLink::AssignClient(TObject* AClient) { FClient = dynamic_cast<TQuarnToolbarItem*>(AClient); }

// The item follows the action's caption only while its own text equals the action's Caption, so an
// item whose text was set apart from the action stops taking the action's captions.
bool TToolbarItemActionLink::IsCaptionLinked() {
  return TActionLink::IsCaptionLinked() && FClient && FClient->Text()->Text() == CustomAction()->Caption();
}

bool TToolbarItemActionLink::IsEnabledLinked() {
  return TActionLink::IsEnabledLinked() && FClient && FClient->Enabled() == CustomAction()->Enabled();
}

bool TToolbarItemActionLink::IsVisibleLinked() {
  return TActionLink::IsVisibleLinked() && FClient && FClient->Visible() == CustomAction()->Visible();
}

// Linked only while the item's OnClick is the same event as the action's OnExecute; an item given
// its own click handler keeps it.
bool TToolbarItemActionLink::IsOnExecuteLinked() {
  return TActionLink::IsOnExecuteLinked() && FAction && FClient && FClient->OnClick() == FAction->OnExecute();
}

void TToolbarItemActionLink::SetCaption(const String& Value) {
  if (IsCaptionLinked()) FClient->SetTextString(Value);
}

void TToolbarItemActionLink::SetEnabled(bool Value) {
  if (IsEnabledLinked()) FClient->SetEnabled(Value);
}

void TToolbarItemActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked()) FClient->SetVisible(Value);
}

void TToolbarItemActionLink::SetOnExecute(const TNotifyEvent& Value) {
  if (IsOnExecuteLinked()) FClient->SetOnClick(Value);
}

// ---------------------------------------------------------------------------
// TQuarnToolbarItem

TQuarnToolbarItem::TQuarnToolbarItem(TCollection* Collection) : TCollectionItem(Collection) {
  // A new item's text is the literal Text, and every change of the text object comes back through
  // TextChanged as Changed(true).
  FText = std::make_unique<TQnTextObj>();
  FText->SetText(u"Text");
  FText->SetOnChanged(TNotifyEvent(this, &TQuarnToolbarItem::TextChanged));
}

// Runs while the item is still in its collection (a deleted item leaves it
// before its destructors run).
void TQuarnToolbarItem::BeforeDestruction() {
  // The toolbar is told only while its current FItems is this item's collection; while FItems is
  // being reset the test fails, since unique_ptr::reset clears the stored pointer before deleting.
  // Dropping the menu here, while GetToolbar still finds the toolbar, lets it lose the menu's free
  // notification when no other item uses that menu; the destructor's second call then finds
  // FDropdownMenu already null and returns at once.
  if (TQuarnCustomToolbar* bar = GetToolbar(); bar && bar->FItems.get() == Collection()) bar->ItemDestroying(this);
  SetDropdownMenu(nullptr);
  TCollectionItem::BeforeDestruction();
}

// The text object's change event is cut so that no later notice from it reaches this item while it
// is being destroyed.
TQuarnToolbarItem::~TQuarnToolbarItem() {
  FActionLink.reset();
  SetDropdownMenu(nullptr);
  FText->SetOnChanged(TNotifyEvent());
}

// Null when the item sits in some other kind of collection or in none; every caller checks for
// this.
TQuarnCustomToolbar* TQuarnToolbarItem::GetToolbar() const {
  auto* items = dynamic_cast<TQuarnToolbarItems*>(Collection());
  return items ? items->Toolbar() : nullptr;
}

// Shared by the plain setters: an equal value does nothing, otherwise the field is stored and
// Changed(true) reports a change that concerns the whole collection, which repaints the toolbar
// through TQuarnToolbarItems::Update.
template <class T>
void TQuarnToolbarItem::Change(T& Field, const T& Value) {
  if (Field == Value) return;
  Field = Value;
  Changed(true);
}

void TQuarnToolbarItem::TextChanged(TObject*) { Changed(true); }

void TQuarnToolbarItem::SetTextString(const String& Value) { FText->SetText(Value); }

void TQuarnToolbarItem::SetEnabled(bool Value) { Change(FEnabled, Value); }
void TQuarnToolbarItem::SetImageIndex(Integer Value) { Change(FImageIndex, Value); }
void TQuarnToolbarItem::SetImageHotIndex(Integer Value) { Change(FImageHotIndex, Value); }
void TQuarnToolbarItem::SetImageDownIndex(Integer Value) { Change(FImageDownIndex, Value); }
void TQuarnToolbarItem::SetImageDisableIndex(Integer Value) { Change(FImageDisableIndex, Value); }
void TQuarnToolbarItem::SetKind(TToolbarItemKind Value) { Change(FKind, Value); }
void TQuarnToolbarItem::SetLineColor(TColor Value) { Change(FLineColor, Value); }
void TQuarnToolbarItem::SetTextLayout(TToolbarItemLayout Value) { Change(FTextLayout, Value); }
void TQuarnToolbarItem::SetVisible(bool Value) { Change(FVisible, Value); }

void TQuarnToolbarItem::SetDropdownMenu(TPopupMenu* Value) {
  // Returning on the same menu keeps the toolbar from being registered for that menu's free
  // notification a second time.
  if (FDropdownMenu == Value) return;
  TQuarnCustomToolbar* bar = GetToolbar();
  // The toolbar holds one free notification per menu, however many items
  // share it, so it is dropped only with the last user.
  if (FDropdownMenu && bar && !bar->MenuInUse(FDropdownMenu, this)) FDropdownMenu->RemoveFreeNotification(bar);
  FDropdownMenu = Value;
  if (FDropdownMenu && bar) FDropdownMenu->FreeNotification(bar);
  Changed(true);
}

// Setting true goes on even when the item is already down: focus moves here, and DoSetItemDown
// raises the other items of the same group before OnItemDown is raised with this item's index.
void TQuarnToolbarItem::SetDown(bool Value) {
  if (FDown != Value) {
    FDown = Value;
    Changed(true);
  }
  if (!Value) return;
  TQuarnCustomToolbar* bar = GetToolbar();
  if (!bar) return;
  bar->SetFocusItemIndex(Index());
  if (bar->FOnItemDown) bar->FOnItemDown(this, Index());
}

TBasicAction* TQuarnToolbarItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

// A null action drops the link. Otherwise a link of GetActionLinkClass is made once, so that class
// must derive from TToolbarItemActionLink. While the toolbar is loading, ActionChanged copies only
// into properties still at their defaults, so streamed values survive. The free notification lets
// Notification drop the link when the action is freed.
void TQuarnToolbarItem::SetAction(TBasicAction* Value) {
  TQuarnCustomToolbar* bar = GetToolbar();
  if (!Value) {
    FActionLink.reset();
    Changed(false);
    return;
  }
  if (!FActionLink) {
    TObject* link = GetActionLinkClass()->Create(this);
    FActionLink.reset(static_cast<TToolbarItemActionLink*>(link));
  }
  FActionLink->SetAction(Value);
  FActionLink->OnChange = TNotifyEvent(this, &TQuarnToolbarItem::DoActionChange);
  const bool loading = bar && bar->ComponentState().Contains(csLoading);
  ActionChanged(Value, loading);
  if (bar) Value->FreeNotification(bar);
  Changed(false);
}

void TQuarnToolbarItem::DoActionChange(TObject* Sender) {
  // The linked properties have already come through the link's setters;
  // copying them all again here would overwrite what the item set itself.
  if (Sender && Sender == Action()) Changed(false);
}

// With CheckDefaults false every value is copied; with it true only where the item holds a
// default. Example: an item loaded with Enabled false keeps false, because SetEnabled runs only
// while FEnabled is true.
void TQuarnToolbarItem::ActionChanged(TObject* Action, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Action);
  if (!a) return;
  if (!CheckDefaults || FText->Text().empty()) SetTextString(a->Caption());
  if (!CheckDefaults || FEnabled) SetEnabled(a->Enabled());
  if (!CheckDefaults || FVisible) SetVisible(a->Visible());
  if (!CheckDefaults || !FOnClick) SetOnClick(a->OnExecute());
  Changed(false);
}

// Called from the toolbar's InitiateAction for each item; Update lets the linked action refresh
// its state and pass it through the link's setters.
void TQuarnToolbarItem::InitiateAction() {
  if (FActionLink) FActionLink->Update();
}

// Does nothing without a toolbar. The focus index is written directly, so no item changes its down
// state. An OnClick handler takes the place of the drop-down menu; the menu pops up only when
// there is none, at the item's bottom-left plus the offset, in screen coordinates. Example: FRect
// Left 10, Bottom 48 and offset (0, 2) give client point (10, 50). DoItemClick is raised either
// way.
void TQuarnToolbarItem::Click() {
  TQuarnCustomToolbar* bar = GetToolbar();
  if (!bar) return;
  const Integer index = Index();
  bar->FFocusItemIndex = index;
  if (FOnClick) {
    FOnClick(this);
  } else if (FDropdownMenu) {
    const TPoint p = bar->ClientToScreen(TPoint(FRect.Left + bar->FDropdownMenuOffset->X(),
                                                FRect.Bottom + bar->FDropdownMenuOffset->Y()));
    FDropdownMenu->Popup(p.X, p.Y);
  }
  bar->DoItemClick(index);
}

// The action goes first: ActionChanged copies the action's caption, state and handler, and the
// setters after it then write the source item's own values over them. SetDown(true) also moves the
// target toolbar's focus.
void TQuarnToolbarItem::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TQuarnToolbarItem*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  SetAction(s->Action());
  SetAllowAllUp(s->AllowAllUp());
  SetTag(s->Tag());
  SetDown(s->Down());
  SetDropdownMenu(s->DropdownMenu());
  SetImageIndex(s->ImageIndex());
  SetImageHotIndex(s->ImageHotIndex());
  SetImageDownIndex(s->ImageDownIndex());
  SetImageDisableIndex(s->ImageDisableIndex());
  SetKind(s->Kind());
  SetVisible(s->Visible());
  SetEnabled(s->Enabled());
  FText->Assign(s->Text());
  SetTextLayout(s->TextLayout());
  SetLineColor(s->LineColor());
  SetGroupIndex(s->GroupIndex());
}

// An item with empty text falls back to the collection item's default name.
String TQuarnToolbarItem::GetDisplayName() {
  const String t = FText->Text();
  return t.empty() ? TCollectionItem::GetDisplayName() : t;
}

// ---------------------------------------------------------------------------
// TQuarnToolbarItems

TQuarnToolbarItems::TQuarnToolbarItems(TQuarnCustomToolbar* Toolbar)
    : TOwnedCollection(Toolbar, Toolbar ? Toolbar->GetToolbarItemClass() : TQuarnToolbarItem::StaticClass()),
      FToolbar(Toolbar) {}

// Reports the toolbar as the collection's owner, so the name path of items runs through it.
TPersistent* TQuarnToolbarItems::GetOwner() { return FToolbar; }

// False while the toolbar is being destroyed or while this is not the collection it currently
// holds; unique_ptr::reset clears FItems before deleting, so the hooks below stay silent while the
// items are freed.
bool TQuarnToolbarItems::ToolbarAlive() const {
  return FToolbar && !FToolbar->ComponentState().Contains(csDestroying) && FToolbar->FItems.get() == this;
}

// Without an item one is created through the toolbar, and without a toolbar the result is null.
// The index is clamped after the item joins: with 5 items after adding, Index 9 gives 4, Index -1
// gives 4 and Index 2 gives 2.
TQuarnToolbarItem* TQuarnToolbarItems::AddItem(TQuarnToolbarItem* Item, Integer Index) {
  if (!Item && FToolbar) Item = FToolbar->CreateToolbarItem();
  if (!Item) return nullptr;
  Item->SetCollection(this);
  Item->SetIndex(Index < 0 ? Count() - 1 : std::min(Index, Count() - 1));
  return Item;
}

void TQuarnToolbarItems::Added(TCollectionItem* Item) {
  TOwnedCollection::Added(Item);
  if (ToolbarAlive()) FToolbar->DoItemsChanged();
}

void TQuarnToolbarItems::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  TOwnedCollection::Notify(Item, Action);
}

// Repaints and reports only outside BeginUpdate and EndUpdate; an empty list resets the scroll
// offset even inside an update.
void TQuarnToolbarItems::Update(TCollectionItem* Item) {
  TOwnedCollection::Update(Item);
  if (!ToolbarAlive()) return;
  if (UpdateCount() == 0) {
    FToolbar->Invalidate();
    FToolbar->DoItemsChanged();
  }
  if (Count() == 0) FToolbar->ResetDispOffset();
}

// When the view is scrolled, the lengths of the remaining visible items from the last paint are
// summed with the spacing; if the control is now longer than that, the offset goes back to the
// start. Example: two items 48 wide, space 3: 96 + 3 x 3 = 105, and a width of 200 resets it.
void TQuarnToolbarItems::Deleting(TCollectionItem* Item) {
  TOwnedCollection::Deleting(Item);
  if (!ToolbarAlive()) return;
  TQuarnCustomToolbar* bar = FToolbar;
  const bool multi = bar->FMultiLine;
  if (multi ? bar->FDispOffset.Y < 0 : bar->FDispOffset.X < 0) {
    Integer n = 0, s = 0;
    for (Integer i = 0; i < Count(); ++i) {
      TQuarnToolbarItem* it = GetItems(i);
      if (it == Item || !it->Visible()) continue;
      ++n;
      s += multi ? it->FRect.Height() : it->FRect.Width();
    }
    if (bar->FSpaceSize > 0) s += (n + 1) * bar->FSpaceSize;
    if ((multi ? bar->Height() : bar->Width()) > s) bar->ResetDispOffset();
  }
  bar->Invalidate();
  bar->DoItemsChanged();
}

// ---------------------------------------------------------------------------
// TQuarnCustomToolbar

namespace {

constexpr Cardinal FmtTop = 0x21;      // centred, single line
constexpr Cardinal FmtBottom = 0x29;   // centred, bottom, single line
constexpr Cardinal FmtRight = 0x26;    // right, centred vertically
constexpr Cardinal FmtLeft = 0x24;     // left, centred vertically
constexpr Cardinal FmtCentre = 0x25;   // centred both ways
constexpr TColor DisabledTextColor = static_cast<TColor>(0x00D1D1D1);
constexpr TColor32 DesignFrameColor = 0xFFF3AB4Bu;

// The opaque ARGB form of a platform colour.
TColor32 ToolbarColor(TColor C) { return Color32(ColorToRGB(C)) | 0xFF000000u; }

}  // namespace

// Scratch for one paint: iw is the current button width and r the pixels left over when the width
// is split evenly; imgW and imgH are the image list's size; L sums the length laid out so far;
// Arrow is one image reused for every drop-down arrow.
struct TQuarnCustomToolbar::TPaintState {
  Integer iw = 0, r = 0;
  Integer imgW = 0, imgH = 0;
  Integer L = 0;
  Integer Count = 0;
  // The font last put on the buffer in this paint, so that items in one
  // font do not rebuild the buffer's font for every item.
  TFont* BufferFont = nullptr;
  std::unique_ptr<TQuarnImage> Arrow;
};

TQuarnCustomToolbar::TQuarnCustomToolbar(TComponent* AOwner) : TQuarnCustomPanel(AOwner) {
  TControlStyle style = ControlStyle();
  style.Include(csActionClient);
  SetControlStyle(style);

  const TNotifyEvent repaint(this, &TQuarnCustomToolbar::ButtonImageChanged);
  FButtonImage = std::make_unique<TPngPictures>();
  FButtonImage->SetImage(u"QuarnFlatBtn");
  FButtonImage->SetCount(3);
  FButtonImage->SetNormal(0);
  FButtonImage->SetHot(1);
  FButtonImage->SetPressed(2);
  FButtonImage->SetActive(true);
  FButtonImage->SetPicturesChanged(repaint);

  FDropdownMenuPictures = std::make_unique<TPngPictures>();
  FDropdownMenuPictures->SetImage(u"QuarnDropdownMenu");
  FDropdownMenuPictures->SetCount(4);

  // Builds a four-frame strip with the given frame numbers for the normal, hot, pressed and
  // disabled states; the front and down strips read the same frames in reverse order.
  auto strip = [](const char16_t* Image, bool Stacked, Integer N, Integer H, Integer P, Integer D) {
    auto s = std::make_unique<TPngPictures>();
    s->SetImage(Image);
    s->SetCount(4);
    s->SetNormal(N);
    s->SetHot(H);
    s->SetPressed(P);
    s->SetDisable(D);
    s->SetMultiLineMode(Stacked);
    return s;
  };
  FGoBackBtnPng = strip(u"QuarnBrower_back", false, 0, 1, 2, 3);
  FGoFrontBtnPng = strip(u"QuarnBrower_front", false, 3, 2, 1, 0);
  FGoUpBtnPng = strip(u"QuarnBrower_up", true, 0, 1, 2, 3);
  FGoDownBtnPng = strip(u"QuarnBrower_down", true, 3, 2, 1, 0);

  FTextOffset = std::make_unique<TQnBtnItemOffset>(this, 0, 0);
  FAutoButtonWidth = false;
  FBodyBuffer = std::make_unique<TBitmap32>();
  FDropdownMenuOffset = std::make_unique<TQnDropdownOffset>(this);
  CreateItems();
  FImagesChangeLink = std::make_unique<TChangeLink>();
  FImagesChangeLink->OnChange = TNotifyEvent(this, &TQuarnCustomToolbar::ImagesChange);
  FTimer = std::make_unique<uSimpleTimer::TSimpleTimer>();
  // Created disabled, with a 10 ms interval; each tick scrolls one step while a scroll button is
  // hot.
  FTimer->SetEnabled(false);
  FTimer->SetInterval(10);
  FTimer->SetOnTimer(TNotifyEvent(this, &TQuarnCustomToolbar::DoOnTimer));
  FFontDown = std::make_unique<TFont>();
  FFontHot = std::make_unique<TFont>();
  FStopScroll = false;
  FMenuBtnWidth = 16;
  SetHeight(52);
  FButtonWidth = FButtonHeight = 48;
  FSpaceSize = 3;
  FMarginTextSize = 2;
  FHotItemIndex = FFocusItemIndex = -1;
  FHotOtherBtn = gbNone;
  FScrollSize = 15;
  FScrollButtonVisible = true;
  SetDelayRefresh(true);
  FDispOffset = TPoint(0, 0);
  FMarginSize = 20;
  FMultiLine = false;
  SetAlign(alTop);
  FAllowArrowKeys = false;
  FRezieButtonImage = true;
  // An empty set of sides, so the toolbar starts with no border.
  FBorderSides = TSides{};
}

TQuarnCustomToolbar::~TQuarnCustomToolbar() {
  // The items go first: their drop-down menus still drop their free
  // notifications to this toolbar.
  FItems.reset();
  FTimer.reset();
  if (FImages) FImages->UnRegisterChanges(FImagesChangeLink.get());
}

void TQuarnCustomToolbar::CreateItems() {
  TClass cls = GetToolbarItemsClass();
  // The class comes from GetToolbarItemsClass and the result is cast, so that class must derive
  // from TQuarnToolbarItems.
  FItems.reset(static_cast<TQuarnToolbarItems*>(cls->Create(this)));
  FItems->SetPropName(u"Items");
}

TClass TQuarnCustomToolbar::GetToolbarItemsClass() const { return TQuarnToolbarItems::StaticClass(); }

void TQuarnCustomToolbar::Assign(TPersistent* Source) { TQuarnCustomPanel::Assign(Source); }

TQuarnToolbarItem* TQuarnCustomToolbar::CreateToolbarItem() {
  // Created with FItems as its collection, so the new item already belongs to this toolbar's list.
  return static_cast<TQuarnToolbarItem*>(GetToolbarItemClass()->Create(FItems.get()));
}

void TQuarnCustomToolbar::SetItems(TQuarnToolbarItems* Value) { FItems->Assign(Value); }

Integer TQuarnCustomToolbar::VisibleItemCount() const {
  Integer n = 0;
  for (Integer i = 0; i < FItems->Count(); ++i)
    if (FItems->GetItems(i)->Visible()) ++n;
  return n;
}

void TQuarnCustomToolbar::SetImages(TCustomImageList* Value) {
  // There is no equality test: setting the same list unregisters and registers it again, then
  // repaints.
  if (FImages) FImages->UnRegisterChanges(FImagesChangeLink.get());
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImagesChangeLink.get());
    FImages->FreeNotification(this);
  }
  Invalidate();
}

void TQuarnCustomToolbar::ImagesChange(TObject* Sender) {
  // Only a change from the current list repaints; notices from any other list are ignored.
  if (Sender && Sender == FImages) Update();
}

void TQuarnCustomToolbar::ButtonImageChanged(TObject*) {
  // New frames must be sliced before the next paint can use them.
  FRezieButtonImage = true;
  Invalidate();
}

// Always stored and repainted, and the frame cache is marked for rebuilding since frames are sized
// to the buttons. Zero means the width is split evenly among the visible items.
void TQuarnCustomToolbar::SetButtonWidth(Integer Value) {
  FButtonWidth = Value;
  FRezieButtonImage = true;
  Invalidate();
}

namespace {

template <class T>
void StoreAndRepaint(TControl* C, T& Field, const T& Value) {
  if (Field == Value) return;
  Field = Value;
  C->Invalidate();
}

}  // namespace

void TQuarnCustomToolbar::SetButtonHeight(Integer Value) { StoreAndRepaint(this, FButtonHeight, Value); }
void TQuarnCustomToolbar::SetSpaceSize(Integer Value) { StoreAndRepaint(this, FSpaceSize, Value); }
void TQuarnCustomToolbar::SetMarginSize(Integer Value) { StoreAndRepaint(this, FMarginSize, Value); }
void TQuarnCustomToolbar::SetMarginTextSize(Integer Value) { StoreAndRepaint(this, FMarginTextSize, Value); }
void TQuarnCustomToolbar::SetMultiLine(bool Value) { StoreAndRepaint(this, FMultiLine, Value); }
void TQuarnCustomToolbar::SetScrollButtonVisible(bool Value) { StoreAndRepaint(this, FScrollButtonVisible, Value); }
void TQuarnCustomToolbar::SetAutoButtonWidth(bool Value) { StoreAndRepaint(this, FAutoButtonWidth, Value); }

void TQuarnCustomToolbar::SetFocusItemIndex(Integer Value) {
  // Any value is stored; DoSetItemDown ignores indexes outside the list.
  FFocusItemIndex = Value;
  DoSetItemDown();
}

// The focused item goes down and every other item with the same group index goes up, group 0
// included: with items 0, 1 and 2 all in group 0, focusing 1 raises 0 and 2. Fields are written
// directly inside BeginUpdate and EndUpdate, so the collection hears one change at the end.
void TQuarnCustomToolbar::DoSetItemDown() {
  const Integer count = FItems->Count();
  if (FFocusItemIndex < 0 || count == 0 || FFocusItemIndex >= count) return;
  TQuarnToolbarItem* focus = FItems->GetItems(FFocusItemIndex);
  focus->FDown = true;
  FItems->BeginUpdate();
  for (Integer i = 0; i < count; ++i) {
    TQuarnToolbarItem* it = FItems->GetItems(i);
    if (it != focus && it->FGroupIndex == focus->FGroupIndex) it->FDown = false;
  }
  FItems->EndUpdate();
  if (FOnItemDown) FOnItemDown(focus, FFocusItemIndex);
  Invalidate();
  if (FOnItemFocusChanged) FOnItemFocusChanged(this);
}

void TQuarnCustomToolbar::DoDrawItem(TBitmap32* Buffer, TQuarnToolbarItemData* ItemData) {
  if (FOnDrawItem) FOnDrawItem(this, Buffer, ItemData);
}

void TQuarnCustomToolbar::DoItemClick(Integer Index) {
  if (FOnItemClick) FOnItemClick(this, Index);
}

// Only with an automatic button width do the widths depend on the item count, so only then must
// the frames be sliced again.
void TQuarnCustomToolbar::DoItemsChanged() {
  if (FButtonWidth == 0) FRezieButtonImage = true;
}

void TQuarnCustomToolbar::DoButtonWidthChanged(TObject* Sender, Integer& Width) {
  if (FOnButtonWidthChanged) FOnButtonWidthChanged(Sender, Width);
}

void TQuarnCustomToolbar::ScaleControlsForDpi(Integer NewPPI) {
  TQuarnCustomPanel::ScaleControlsForDpi(NewPPI);
  // Frames are sized in pixels, so a DPI change marks them for slicing again.
  FRezieButtonImage = true;
}

void TQuarnCustomToolbar::InitiateAction() {
  TQuarnCustomPanel::InitiateAction();
  for (Integer i = 0; i < FItems->Count(); ++i) FItems->GetItems(i)->InitiateAction();
}

bool TQuarnCustomToolbar::MenuInUse(TPopupMenu* Menu, const TQuarnToolbarItem* Except) const {
  // Answers false when there is no list, which is the case while FItems is being reset.
  if (!FItems) return false;
  for (Integer i = 0; i < FItems->Count(); ++i) {
    const TQuarnToolbarItem* it = FItems->GetItems(i);
    if (it != Except && it->FDropdownMenu == Menu) return true;
  }
  return false;
}

void TQuarnCustomToolbar::Notification(TComponent* AComponent, TOperation Operation) {
  TQuarnCustomPanel::Notification(AComponent, Operation);
  // Ignored while the toolbar is being destroyed, for anything but a removal, and when there is no
  // item list.
  if (ComponentState().Contains(csDestroying) || Operation != opRemove || !FItems) return;
  if (AComponent == FImages) {
    // The list has already let go of its links; it is past talking to.
    FImages = nullptr;
    Invalidate();
  }
  for (Integer i = 0; i < FItems->Count(); ++i) {
    TQuarnToolbarItem* it = FItems->GetItems(i);
    if (it->FDropdownMenu == AComponent) {
      // Cleared directly rather than through SetDropdownMenu, so nothing is called on the
      // departing menu.
      it->FDropdownMenu = nullptr;
      it->Changed(true);
    }
    // A freed action has cut its links before this notice; the link goes.
    if (it->FActionLink && (it->Action() == AComponent || !it->Action())) it->SetAction(nullptr);
  }
}

void TQuarnCustomToolbar::MouseEnter() { TQuarnCustomPanel::MouseEnter(); }

void TQuarnCustomToolbar::MouseLeave() {
  TQuarnCustomPanel::MouseLeave();
  // Repaints only when an item or a scroll button was hot.
  if (FHotItemIndex != -1 || FHotOtherBtn != gbNone) {
    FHotItemIndex = -1;
    FHotOtherBtn = gbNone;
    Invalidate();
  }
}

// Uses the rectangles written by the last paint, right and bottom edges excluded; hidden items are
// skipped and -1 means no item.
Integer TQuarnCustomToolbar::GetItemAt(const TPoint& P) const {
  for (Integer i = 0; i < FItems->Count(); ++i) {
    const TQuarnToolbarItem* it = FItems->GetItems(i);
    const TRect& r = it->FRect;
    if (it->Visible() && P.X >= r.Left && P.X < r.Right && P.Y >= r.Top && P.Y < r.Bottom) return i;
  }
  return -1;
}

// Moves the view back by FScrollSize while it is scrolled. Returns false only when FStopScroll is
// set, which DrawBody does once the hot direction can go no further.
bool TQuarnCustomToolbar::DoClickGoBackButton() {
  if (FStopScroll) return false;
  if (FMultiLine) {
    if (FDispOffset.Y < 0) FDispOffset.Y += FScrollSize;
  } else if (FDispOffset.X < 0) {
    FDispOffset.X += FScrollSize;
  }
  Invalidate();
  return true;
}

bool TQuarnCustomToolbar::DoClickGoFrontButton() {
  if (FStopScroll) return false;
  if (FMultiLine) {
    // FDispX and FDispY hold where the last paint's content ended, so the view moves on while that
    // end lies past the control's edge.
    if (FDispY > Height()) FDispOffset.Y -= FScrollSize;
  } else if (FDispX > Width()) {
    FDispOffset.X -= FScrollSize;
  }
  Invalidate();
  return true;
}

void TQuarnCustomToolbar::ScrollBack() {
  FHotItemIndex = -1;
  FHotOtherBtn = gbBack;
  // The hot scroll button is set first, so even a stopped scroll repaints to show it hot.
  if (!DoClickGoBackButton()) Invalidate();
}

void TQuarnCustomToolbar::ScrollFront() {
  FHotItemIndex = -1;
  FHotOtherBtn = gbFront;
  if (!DoClickGoFrontButton()) Invalidate();
}

void TQuarnCustomToolbar::DoOnTimer(TObject*) {
  // Nothing scrolls while the scroll buttons are hidden.
  if (!FScrollButtonVisible) return;
  if (FHotOtherBtn == gbBack) DoClickGoBackButton();
  else if (FHotOtherBtn == gbFront) DoClickGoFrontButton();
}

void TQuarnCustomToolbar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE: WMSize(Message); return;
    case WM_MOUSEMOVE: WMMouseMove(Message); return;
    // A quick second click is a second press, not a lost one.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: WMLButtonDown(Message); return;
    case WM_LBUTTONUP: WMLButtonUp(Message); return;
    case CM_HINTSHOW: CMHintShow(Message); return;
    default: TQuarnCustomPanel::Dispatch(Message);
  }
}

void TQuarnCustomToolbar::WMSize(TMessage& Message) {
  // An automatic width depends on the control's width, so a resize marks the frames for slicing
  // again.
  if (FButtonWidth == 0) FRezieButtonImage = true;
  TQuarnCustomPanel::Dispatch(Message);
  // Every resize returns the view to its start before the scroll buttons are placed again.
  FDispOffset = TPoint(0, 0);
  PlaceScrollButtons();
}

// On one row, the front button sits 2 px from the top at the right edge and the back button just
// left of it: width 300 and 16 x 16 frames give front 283 to 299 and back 266 to 282. Multi-line,
// both sit at the bottom right, back above front. A side whose strip has no frame keeps its
// earlier Left and Bottom.
void TQuarnCustomToolbar::PlaceScrollButtons() {
  TQuarnImage* strip = nullptr;
  TRect backFrame, frontFrame;
  const bool hasBack = FGoBackBtnPng->FrameRect(FGoBackBtnPng->Normal(), strip, backFrame);
  const bool hasFront = FGoFrontBtnPng->FrameRect(FGoFrontBtnPng->Normal(), strip, frontFrame);
  TRect& f = FGoFrontBtnRect;
  TRect& b = FGoBackBtnRect;
  if (!FMultiLine) {
    f.Top = 2;
    f.Right = Width() - 1;
    if (hasFront) {
      f.Left = f.Right - frontFrame.Width();
      f.Bottom = 2 + frontFrame.Height();
    }
    b.Top = 2;
    b.Right = f.Left - 1;
    if (hasBack) {
      b.Left = b.Right - backFrame.Width();
      b.Bottom = 2 + backFrame.Height();
    }
    return;
  }
  if (hasFront) {
    f.Top = Height() - frontFrame.Height() - 2;
    f.Bottom = f.Top + frontFrame.Height();
    f.Right = Width() - 1;
    f.Left = f.Right - frontFrame.Width();
  }
  if (hasBack) {
    b.Bottom = f.Top - 1;
    b.Top = b.Bottom - backFrame.Height();
    b.Left = f.Left;
    b.Right = f.Left + backFrame.Width();
  }
}

// ---- painting ---------------------------------------------------------------

void TQuarnCustomToolbar::SelectFont(TBitmap32* Buffer, TFont* AFont, TPaintState& S) {
  // Fonts are compared as objects: a new font is assigned whole, while the same font only has its
  // colour brought in line.
  if (S.BufferFont != AFont) {
    Buffer->Font()->Assign(AFont);
    S.BufferFont = AFont;
  } else if (Buffer->Font()->Color() != AFont->Color()) {
    Buffer->Font()->SetColor(AFont->Color());
  }
}

void TQuarnCustomToolbar::RebuildFrameCache(Integer W, Integer H) {
  FNormalImage.reset();
  FHotImage.reset();
  FDownImage.reset();
  FFrameSize = TSize(W, H);
  // Items of one size mostly show one state: each frame is sliced only when
  // an item first needs it.
  FFrameSliced[0] = FFrameSliced[1] = FFrameSliced[2] = false;
  // The cache now holds this size; CachedFrame slices each state on first use, and
  // FFrameCacheBuilds counts the rebuilds.
  FRezieButtonImage = false;
  ++FFrameCacheBuilds;
}

TQuarnImage* TQuarnCustomToolbar::CachedFrame(Integer Which) {
  // Which is 0 for normal, 1 for hot and 2 for pressed.
  std::unique_ptr<TQuarnImage>& slot = Which == 2 ? FDownImage : Which == 1 ? FHotImage : FNormalImage;
  if (!FFrameSliced[Which]) {
    // Marked before slicing, so a missing frame is not tried again until the next rebuild.
    FFrameSliced[Which] = true;
    if (!FFrameSource) FFrameSource = std::make_unique<TQuarnImage>();
    const Integer index = Which == 2 ? FButtonImage->Pressed() : Which == 1 ? FButtonImage->Hot() : FButtonImage->Normal();
    if (FButtonImage->GetFrame(index, FFrameSource.get())) {
      slot.reset(ResizeImg(FFrameSource.get(), FFrameSize.cx, FFrameSize.cy));
      if (slot) slot->SetDrawMode(TDrawMode::dmBlend);
    } else {
      slot.reset();
    }
  }
  return slot.get();
}

void TQuarnCustomToolbar::DrawBody(TBitmap32* Buffer) {
  TQuarnCustomPanel::DrawBody(Buffer);
  // The held-back copy is used only outside design time.
  if (!Designing() && StopDrawBody()) {
    // The 10 ms after a resize show the last picture instead of laying out
    // the items for every intermediate size.
    FBodyBuffer->DrawTo(Buffer, 0, 0);
    return;
  }
  const Cardinal generation = TQuarnResManagerObj()->Generation();
  if (generation != FStoreGeneration) {
    // The skin was reloaded: the cached frames may show the old images.
    FStoreGeneration = generation;
    FRezieButtonImage = true;
  }
  Buffer->BeginUpdate();
  TPaintState S;
  S.Count = FItems->Count();
  if (FImages) {
    S.imgW = FImages->Width();
    S.imgH = FImages->Height();
  }
  // The first item starts one space in along the direction the items flow.
  if (FMultiLine) {
    FDispX = FDispOffset.X;
    FDispY = FDispOffset.Y + FSpaceSize;
  } else {
    FDispX = FDispOffset.X + FSpaceSize;
    FDispY = FDispOffset.Y;
  }
  // A fixed width is used as is; zero splits the width among the visible items. Example: width 200
  // and 3 visible items give iw 66 and r 2.
  if (FButtonWidth != 0) {
    S.iw = FButtonWidth;
    S.r = 0;
  } else {
    const Integer n = std::max(1, VisibleItemCount());
    S.iw = Width() / n;
    S.r = Width() % n;
  }
  S.L = 0;
  const Integer W = Width(), H = Height();
  for (Integer i = 0; i < S.Count; ++i) {
    TQuarnToolbarItem* item = FItems->GetItems(i);
    if (!item->Visible()) continue;
    SelectFont(Buffer, Font(), S);
    if (!FMultiLine && FAutoButtonWidth) {
      // Each item's width is its text width plus 14, with the image width and another 14 for a
      // side layout; the handler may change it.
      S.iw = Buffer->TextExtent(item->FText->Text()).cx + 14;
      if ((item->FTextLayout == ilLeft || item->FTextLayout == ilRight) && FImages) S.iw += S.imgW + 14;
      DoButtonWidthChanged(item, S.iw);
    } else if (i == S.Count - 1) {
      // The remainder goes to the item at the collection's last index, giving 68 in the example
      // above.
      S.iw += S.r;
    }
    // Items are centred across the direction they flow.
    if (FMultiLine) FDispX = (W - S.iw) / 2;
    else FDispY = (H - FButtonHeight) / 2;
    if (item->FKind == tkButton) {
      item->FRect = TRect(FDispX, FDispY, FDispX + S.iw, FDispY + FButtonHeight);
      if (item->FDropdownMenu) {
        item->FMenuButtonRect = item->FRect;
        // The menu part is the rightmost FMenuBtnWidth pixels of the button.
        item->FMenuButtonRect.Left = item->FMenuButtonRect.Right - FMenuBtnWidth;
      }
    } else if (FMultiLine) {
      // A spacer is a band one space long, inset by 1 px along the flow and 4 px across it.
      item->FRect = TRect(FDispX + 4, FDispY + 1, FDispX + S.iw - 4, FDispY + FSpaceSize - 1);
    } else {
      item->FRect = TRect(FDispX + 1, FDispY + 4, FDispX + FSpaceSize - 1, FDispY + FButtonHeight - 4);
    }
    // Only items that reach the buffer are drawn; the rest are laid out (the
    // item event still hears of each).
    const TRect& R = item->FRect;
    const bool seen = R.Right > 0 && R.Left < W && R.Bottom > 0 && R.Top < H;
    if (seen) PaintItem(Buffer, item, S);
    if (item->FKind == tkButton) {
      // A button advances the flow by its length plus one space, a spacer by two spaces: one row
      // of buttons 48 wide with space 3 advances 51 per button.
      const Integer step = FMultiLine ? FButtonHeight + FSpaceSize : item->FRect.Width() + FSpaceSize;
      (FMultiLine ? FDispY : FDispX) += step;
      S.L += step;
    } else {
      (FMultiLine ? FDispY : FDispX) += 2 * FSpaceSize;
      S.L += 2 * FSpaceSize;
    }
    DoDrawItem(Buffer, item);
    // The user may have changed the buffer's font.
    if (FOnDrawItem) S.BufferFont = nullptr;
  }
  // Scrolling is offered when the laid-out length exceeds the control's length in the direction of
  // flow.
  FEnabledScroll = FMultiLine ? H < S.L : W < S.L;
  if (FEnabledScroll) {
    const bool backCan = (FMultiLine ? FDispOffset.Y : FDispOffset.X) < 0;
    const bool frontCan = FMultiLine ? FDispY > H : FDispX > W;
    // Only the direction of the hot scroll button decides whether the timer's steps are stopped.
    if (FHotOtherBtn == gbBack) FStopScroll = !backCan;
    else if (FHotOtherBtn == gbFront) FStopScroll = !frontCan;
    PaintScrollButtons(Buffer);
  }
  if (FOnCustomDraw) FOnCustomDraw(this, Buffer);
  Buffer->EndUpdate();
  // The copy keeps its pixels' memory from one paint to the next.
  if (FBodyBuffer->Width() != Buffer->Width() || FBodyBuffer->Height() != Buffer->Height())
    FBodyBuffer->SetSize(Buffer->Width(), Buffer->Height());
  // Four bytes per pixel are copied, the buffer's whole size.
  if (Buffer->Bits() && FBodyBuffer->Bits())
    std::memcpy(FBodyBuffer->Bits(), Buffer->Bits(), size_t(Buffer->Width()) * size_t(Buffer->Height()) * 4);
}

void TQuarnCustomToolbar::PaintScrollButtons(TBitmap32* Buffer) {
  if (!FScrollButtonVisible) return;
  TPngPictures* back = FMultiLine ? FGoUpBtnPng.get() : FGoBackBtnPng.get();
  TPngPictures* front = FMultiLine ? FGoDownBtnPng.get() : FGoFrontBtnPng.get();
  const bool backCan = (FMultiLine ? FDispOffset.Y : FDispOffset.X) < 0;
  const bool frontCan = FMultiLine ? FDispY > Height() : FDispX > Width();
  // A direction that cannot scroll shows its disabled frame; otherwise the hot button shows
  // pressed while held and hot when not, and the other shows normal.
  auto draw = [&](TPngPictures* Strip, bool Can, TOtherButtonKind Kind, const TRect& At) {
    Integer index = Strip->Normal();
    if (!Can) index = Strip->Disable();
    else if (FHotOtherBtn == Kind && FDownOtherBtn) index = Strip->Pressed();
    else if (FHotOtherBtn == Kind) index = Strip->Hot();
    TQuarnImage* source = nullptr;
    TRect src;
    if (Strip->FrameRect(index, source, src)) source->DrawTo(Buffer, At.Left, At.Top, src);
  };
  draw(back, backCan, gbBack, FGoBackBtnRect);
  draw(front, frontCan, gbFront, FGoFrontBtnRect);
}

void TQuarnCustomToolbar::PaintItem(TBitmap32* Buffer, TQuarnToolbarItem* Item, TPaintState& S) {
  const TRect R = Item->FRect;
  const Integer index = Item->Index();
  FFontColor = Font()->Color();
  TRect TR = R;
  OffsetRect(TR, FTextOffset->X(), FTextOffset->Y());

  // A spacer is only a line of its colour through its middle: a band 10 wide at x 20 puts the line
  // at x 24.
  if (Item->FKind == tkSpacer) {
    const TColor32 c = ToolbarColor(Item->FLineColor);
    if (FMultiLine) {
      const Integer y = R.Top + (R.Height() - 2) / 2;
      Buffer->LineAS(R.Left, y, R.Right, y, c);
    } else {
      const Integer x = R.Left + (R.Width() - 2) / 2;
      Buffer->LineAS(x, R.Top, x, R.Bottom, c);
    }
    return;
  }

  const bool active = FButtonImage->Active();
  // One frame size is cached, so it is rebuilt whenever the size changes: when marked, with an
  // automatic width, and for the first and last items when the split leaves a remainder. Example:
  // 66, 66, 68 rebuild at the first and last items.
  if (active && (FRezieButtonImage || (S.r != 0 && (index == 0 || index == S.Count - 1)) ||
                 (!FMultiLine && FAutoButtonWidth)))
    RebuildFrameCache(R.Width(), R.Height());

  const bool hot = FHotItemIndex == index;
  const bool overScroll = FHotOtherBtn == gbBack || FHotOtherBtn == gbFront;
  Integer which;
  TFont* font;
  // Down wins over hot, and a hot scroll button shows every item normal; each state has its own
  // font.
  if (Item->FDown) {
    which = 2;
    font = FFontDown.get();
  } else if (overScroll || !hot) {
    which = 0;
    font = Font();
  } else {
    which = 1;
    font = FFontHot.get();
  }
  if (active)
    if (TQuarnImage* frame = CachedFrame(which)) frame->DrawTo(Buffer, R.Left, R.Top);
  SelectFont(Buffer, font, S);
  FFontColor = font->Color();

  Integer ex = 0;
  if (Item->FDropdownMenu) {
    const TRect& MR = Item->FMenuButtonRect;
    Integer state = FDropdownMenuPictures->Normal();
    // The arrow shows hot or pressed only when this item is hot and the mouse is over its menu
    // part.
    if (hot && FHotOtherBtn == gbMenu) state = FDownOtherBtn ? FDropdownMenuPictures->Pressed() : FDropdownMenuPictures->Hot();
    if (!S.Arrow) S.Arrow = std::make_unique<TQuarnImage>();
    if (FDropdownMenuPictures->GetFrame(state, S.Arrow.get())) {
      // The strip frame is cut to a band 6 px shorter than the menu part and centred in it
      // vertically.
      std::unique_ptr<TQuarnImage> band(SpliteImgCenterPart(S.Arrow.get(), MR.Height() - 6, S.Arrow->Width()));
      if (band) {
        band->SetDrawMode(TDrawMode::dmBlend);
        band->DrawTo(Buffer, MR.Left, MR.Top + (MR.Height() - band->Height()) / 2);
      }
    }
    ex = FMenuBtnWidth;
  }
  // The menu width and GetExWidth are taken off the text area's right side.
  ex += GetExWidth();

  const TQnTextObj* textObj = Item->FText.get();
  const String text = textObj->Text();
  const bool textVisible = textObj->Visible();
  const Integer X = R.Left, Y = R.Top, RW = R.Width(), RH = R.Height();
  const Integer imgW = S.imgW, imgH = S.imgH;
  Integer ix = 0, iy = 0;
  Cardinal format = FmtCentre;
  // Text and image are centred as one group. Example for ilBottom: height 48, image 24 and text 16
  // high give the image at Y+4 and text from Y+30 with a text margin of 2; ilTop puts the image at
  // Y+20 and ends the text at Y+18.
  if (FImages && textVisible && Item->FImageIndex >= 0) {
    const TSize ts = Buffer->TextExtent(text);
    const Integer tw = ts.cx, th = ts.cy;
    TR.Right -= ex;
    InflateRect(TR, -1, -1);
    switch (Item->FTextLayout) {
      case ilBottom:
        ix = X + (RW - imgW - ex) / 2;
        iy = Y + (RH - imgH - th) / 2;
        format = FmtTop;
        TR.Top = iy + imgH + FMarginTextSize;
        break;
      case ilTop:
        ix = X + (RW - imgW - ex) / 2;
        iy = Y + (RH - imgH - th) / 2 + th;
        format = FmtBottom;
        TR.Bottom = iy - FMarginTextSize;
        break;
      case ilLeft:
        // Multi-line, the image goes to a fixed place inside the right margin; on one row it
        // follows the text in the centred group.
        ix = FMultiLine ? R.Right - imgW - FMarginSize - 2 - 16 : X + (RW - imgW - tw - ex) / 2 + tw;
        iy = Y + (RH - imgH) / 2;
        format = FmtRight;
        TR.Right = ix - FMarginTextSize;
        break;
      case ilRight:
        ix = FMultiLine ? R.Left + FMarginSize + 2 : X + (RW - imgW - tw - ex) / 2;
        iy = Y + (RH - imgH) / 2;
        format = FmtLeft;
        TR.Left = ix + imgW + FMarginTextSize;
        break;
    }
    InflateRect(TR, -2, -2);
  } else if (FImages && Item->FImageIndex >= 0) {
    // Hidden text: the image alone, centred.
    ix = X + (RW - imgW) / 2;
    iy = Y + (RH - imgH) / 2;
  }
  // The image never starts left of the item.
  if (ix < R.Left) ix = R.Left;

  // A down item of group 0 is nudged 1 px right and down with its text, only while no scroll or
  // menu part is hot and the item is hot or allows all up.
  if (Item->FGroupIndex == 0 && Item->FDown && FHotOtherBtn == gbNone && (hot || Item->FAllowAllUp)) {
    ++ix;
    ++iy;
    OffsetRect(TR, 1, 1);
  }

  // Negative indexes other than -1 name no image either.
  if (FImages && Item->FImageIndex >= 0) {
    if (Item->FEnabled) {
      Integer img = Item->FImageIndex;
      // The down image wins over the hot one; -1 means no special image and the normal one is
      // used.
      if (Item->FDown && Item->FImageDownIndex != -1) img = Item->FImageDownIndex;
      else if (hot && !overScroll && Item->FImageHotIndex != -1) img = Item->FImageHotIndex;
      FImages->Draw(Buffer->Canvas(), ix, iy, img, true);
    } else {
      const Integer img = Item->FImageDisableIndex != -1 ? Item->FImageDisableIndex : Item->FImageIndex;
      FImages->Draw(Buffer->Canvas(), ix, iy, img, dsFocus, itImage, true);
    }
  } else if (Designing()) {
    Buffer->FrameRectS(R, DesignFrameColor);
  }

  if (textVisible) {
    const TQnLightClass* light = textObj->Light();
    // The glow is drawn on the canvas first, outside design time, and the plain text over it.
    if (!Designing() && light->Active()) {
      Buffer->Canvas()->Font()->Assign(font);
      DrawEffectText(Buffer->Canvas(), TR, text, format, 0, light->Color(), light->BlurRadius(), false);
    }
    // Disabled items use a fixed grey rather than the font's colour.
    Buffer->Font()->SetColor(Item->FEnabled ? FFontColor : DisabledTextColor);
    TRect tr = TR;
    Buffer->Textout(tr, format, text);
  }
}

void InitQuarnToolbar() {
  // Registers the toolbar and item classes so streaming can find them by name.
  RegisterClasses({TQuarnToolbar::StaticClass(), TQuarnToolbarItem::StaticClass()});
}

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnToolbarItem)
QN_PUBLISHED_IMPL(qn::TQuarnToolbar)
