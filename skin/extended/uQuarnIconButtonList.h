// uQuarnIconButtonList: a grid of equal icon cells with captions on a
// translucent panel. Rows wrap at the control's width and scroll through an
// owned skinned scroll bar; presses check and focus, releases click. In
// edit mode every cell carries a delete badge, may shake, and can be
// dragged to a new place.
#pragma once
#include "platform/rtl/MacroShield.h"

#include <memory>

#include "platform/classes/Collection.h"
#include "platform/classes/Lists.h"
#include "platform/vcl/ImgList.h"
#include "skin/controls/uQuarnPanel.h"
#include "skin/controls/uQuarnScrollBar.h"

namespace qn {

// The forward declarations let the item refer to its list, and the draw event name the item data,
// before those classes are defined.
class TQuarnCustomIconButtonList;
class TQnIconButtonItem;
class TQnIconButtonItemData;

// Horizontal placement of the grid inside the control, kept in AlignWithItems. The
// using-declaration after it lets code write ihaLeft unqualified, as the published default below
// does.
enum class TQnItemHAlign { ihaLeft, ihaCenter, ihaRight };
QN_ENUM_NAMES(TQnItemHAlign, ihaLeft, ihaCenter, ihaRight)
using enum TQnItemHAlign;
// Vertical placement of the grid, kept in FAlignVWithItems and starting at ihavTop.
// TQuarnIconButtonList does not publish it.
enum class TQnItemVAlign { ihavTop, ihavCenter, ihavBottom };
QN_ENUM_NAMES(TQnItemVAlign, ihavTop, ihavCenter, ihavBottom)
using enum TQnItemVAlign;

using TItemIndexEvent = TEvent<void(TObject* Sender, Integer ItemIndex)>;
using TQnIconButtonItemDrawEnvent = TEvent<void(TObject* Sender, TBitmap32* Bmp32, TQnIconButtonItemData* ItemData)>;
using TItemDeleteEvent = TEvent<void(TObject* Sender, Integer ItemIndex, bool& CanDelete)>;
using TQnGetCursorEvent = TEvent<void(TObject* Sender, TCursor& Cursor)>;
using TItemHotIndexEvent = TEvent<void(TObject* Sender, Integer OldIndex, Integer NewIndex)>;
using TStateChangeIndexEvent = TEvent<void(TObject* Sender, Integer OldIndex, Integer NewIndex, bool& Allow)>;
using TQnFreeItemEvent = TEvent<void(TObject* Sender, TQnIconButtonItem* Item)>;

// The window timers on the list's own handle.
inline constexpr UINT_PTR QnIconListScrollTimerID = 7002;
// It differs from the scroll timer's ID, so a WM_TIMER handler can tell the two timers apart by
// the ID the message carries.
inline constexpr UINT_PTR QnIconListShakeTimerID = 7003;

// One cell of the list. It holds the settings a user edits and streams, a few runtime-only values
// (Data, Tag, OnClick), and the layout and shake values that only the list writes through its
// friendship.
class TQnIconButtonItem : public TCollectionItem {
  QN_CLASS_CREATE(TQnIconButtonItem, TCollectionItem, TCollection)
 public:
  // The item is created inside a collection and does not stand alone; the static_cast accessors on
  // TQnIconButtonItems rely on that.
  explicit TQnIconButtonItem(TCollection* Collection);

  void Assign(TPersistent* Source) override;
  // OnClick, then the list's DoClickItem.
  void Click();
  // Queues the cell for a partial repaint of only its rectangle.
  void Invalidate();

  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  const String& CaptionHint() const { return FCaptionHint; }
  void SetCaptionHint(const String& Value) { FCaptionHint = Value; }
  Integer Tag() const { return FTag; }
  void SetTag(Integer Value) { FTag = Value; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool OwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool Value) { FOwnerDraw = Value; }
  Integer ImageNormalIndex() const { return FImageNormalIndex; }
  // All four image setters go through SetIndexField, so a rule about image indexes lives in one
  // place. Each index starts at -1, which matches its published default.
  void SetImageNormalIndex(Integer Value) { SetIndexField(FImageNormalIndex, Value); }
  Integer ImageHotIndex() const { return FImageHotIndex; }
  void SetImageHotIndex(Integer Value) { SetIndexField(FImageHotIndex, Value); }
  Integer ImagePressedIndex() const { return FImagePressedIndex; }
  void SetImagePressedIndex(Integer Value) { SetIndexField(FImagePressedIndex, Value); }
  Integer ImageDisibleIndex() const { return FImageDisibleIndex; }
  void SetImageDisibleIndex(Integer Value) { SetIndexField(FImageDisibleIndex, Value); }
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& Value) { FOnClick = Value; }
  // An untyped pointer that is not published, so only code ever sets it. The item only stores the
  // address; nothing here frees or copies what it points to.
  Pointer Data() const { return FData; }
  void SetData(Pointer Value) { FData = Value; }

  // Written by the paint: the cell and its badge in control coordinates.
  const TRect& Rect() const { return FRect; }
  const TRect& DeleteBtnRect() const { return FDeleteBtnRect; }
  // Angle and AngleReverse have no public setters; the list, as a friend, writes them while cells
  // shake in edit mode.
  Single Angle() const { return FAngle; }
  bool AngleReverse() const { return FAngleReverse; }

  // The streamed item properties. The layout rectangles, Angle and Data are left out because they
  // are runtime-only. Each default equals its field initializer, for example -1 for every image
  // index.
  QN_PUBLISHED_DECL(TQnIconButtonItem) {
    QN_PROP(Visible).Default(true);
    QN_PROP(Enabled).Default(true);
    QN_PROP(Caption);
    QN_PROP(CaptionHint);
    QN_PROP(Tag).Default(0);
    QN_PROP(Checked).Default(false);
    QN_PROP(ReadOnly);
    QN_PROP(OwnerDraw).Default(false);
    QN_PROP(ImageNormalIndex).Default(-1);
    QN_PROP(ImageHotIndex).Default(-1);
    QN_PROP(ImagePressedIndex).Default(-1);
    QN_PROP(ImageDisibleIndex).Default(-1);
    QN_PROP(OnClick).TypeName(u"TNotifyEvent");
  }

 protected:
  // The friendship gives the list direct write access to FRect, FDeleteBtnRect, FAngle and
  // FAngleReverse during painting and shaking.
  friend class TQuarnCustomIconButtonList;
  TQuarnCustomIconButtonList* List() const;
  // Field is taken by reference, so one body serves the normal, hot, pressed and disable image
  // indexes.
  void SetIndexField(Integer& Field, Integer Value);

  // Caption and CaptionHint start as placeholder text, not empty strings; a fresh cell therefore
  // shows a caption before anything is assigned.
  String FCaption = u"Caption";
  bool FEnabled = true;
  bool FVisible = true;
  Integer FTag = 0;
  // Layout output, not input: FRect is rewritten by each paint, so it is only meaningful after one
  // has run.
  TRect FRect;
  TNotifyEvent FOnClick;
  String FCaptionHint = u"CaptionHint";
  bool FChecked = false;
  Integer FImageNormalIndex = -1;
  Pointer FData = nullptr;
  Integer FImageDisibleIndex = -1;
  Integer FImagePressedIndex = -1;
  Integer FImageHotIndex = -1;
  Single FAngle = 0;
  bool FAngleReverse = false;
  TRect FDeleteBtnRect;
  bool FReadOnly = false;
  bool FOwnerDraw = false;
};

// The item type the draw event names.
class TQnIconButtonItemData : public TQnIconButtonItem {
  QN_CLASS_CREATE(TQnIconButtonItemData, TQnIconButtonItem, TCollection)
 public:
  explicit TQnIconButtonItemData(TCollection* Collection) : TQnIconButtonItem(Collection) {}
};

// The collection of cells, which the list owns through FItems. It passes collection events on to
// its list, which it keeps as FIconButtonList.
class TQnIconButtonItems : public TCollection {
  QN_CLASS(TQnIconButtonItems, TCollection)
 public:
  // List becomes FIconButtonList and is never owned; the list's unique_ptr owns this collection,
  // not the other way round.
  explicit TQnIconButtonItems(TQuarnCustomIconButtonList* List);

  // The static_cast assumes every item this collection makes is a TQnIconButtonItem.
  TQnIconButtonItem* Add() { return static_cast<TQnIconButtonItem*>(TCollection::Add()); }
  // Item (or, when nil, one the list makes) moved into this collection at
  // Index (the end when Index < 0).
  TQnIconButtonItem* AddItem(TQnIconButtonItem* Item, Integer Index);
  // Passing nullptr makes the list build the item. For example, Insert(0) puts a new cell first,
  // and Insert(-1) appends one.
  TQnIconButtonItem* Insert(Integer Index) { return AddItem(nullptr, Index); }
  TQnIconButtonItem* Items(Integer Index) const { return static_cast<TQnIconButtonItem*>(GetItem(Index)); }
  TQnIconButtonItem* operator[](Integer Index) const { return Items(Index); }
  TQuarnCustomIconButtonList* IconButtonList() const { return FIconButtonList; }
  TPersistent* GetOwner() override;

 protected:
  // These three overrides are the collection's hooks into its list for changed, removed and added
  // or removed items.
  void Update(TCollectionItem* Item) override;
  void Deleting(TCollectionItem* Item) override;
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

  TQuarnCustomIconButtonList* FIconButtonList = nullptr;
};

// Items waiting for a repaint of only their cells.
class TRedrawList : public TList {
  QN_CLASS(TRedrawList, TList)
};

// The drag source for reordering cells. It points back at its list through FList, while the list
// keeps it in FDragObject; both are raw pointers, so each side must be cleared before the other is
// gone.
class TQnItemDragObject : public TDragObjectEx {
  QN_CLASS(TQnItemDragObject, TDragObjectEx)
 public:
  explicit TQnItemDragObject(TQuarnCustomIconButtonList* List);
  // It is declared so FDragImages, a unique_ptr, is released along with the object.
  ~TQnItemDragObject() override;

  TQuarnCustomIconButtonList* List() const { return FList; }
  // The dragged cell, built once per drag.
  TDragImageList* GetDragImages() override;
  const TNotifyEvent& OnFinished() const { return FOnFinished; }
  void SetOnFinished(const TNotifyEvent& Value) { FOnFinished = Value; }

 protected:
  // The drag framework calls this when a drag ends. DragFinished on the list has the TNotifyEvent
  // shape, so it can be the handler in FOnFinished.
  void Finished(TObject* Target, Integer X, Integer Y, bool Accepted) override;
  void ForgetControl(TControl* C) override;

  friend class TQuarnCustomIconButtonList;
  TQuarnCustomIconButtonList* FList = nullptr;
  // The image list is owned here, built on first request and freed with the drag object.
  std::unique_ptr<TDragImageList> FDragImages;
  TNotifyEvent FOnFinished;
};

// The list control itself. FItems holds the cells, and FImages, a pointer the list does not own,
// supplies their icons. Hot and focus state are item indexes, with -1 meaning none. Partial
// repaints go through FRedrawItems and FItemsBuffer, and reorder drags through FDragObject.
class TQuarnCustomIconButtonList : public TQuarnCustomPanel {
  QN_CLASS_CREATE(TQuarnCustomIconButtonList, TQuarnCustomPanel, TComponent)
 public:
  explicit TQuarnCustomIconButtonList(TComponent* AOwner);
  ~TQuarnCustomIconButtonList() override;

  void EnterEdit();
  void ExitEdit();
  void SetFocusItemIndex(Integer Value);
  // This only writes -1: it raises no OnFocusChanging and requests no repaint, unlike
  // SetFocusItemIndex.
  void ResetFocusItemIndex() { FFocusItemIndex = -1; }
  TQnIconButtonItem* GetItemAt(const TPoint& P);
  void LockBuffer();
  Integer CalcItemsHeight();
  void UpdateScrollBar();
  // UpdateScrollBar once the messages of the current changes are through.
  void ScrollBarLater();
  void DoShowScrollBar();
  void DoHideScrollBar();
  void GetHitTest(Integer X, Integer Y);
  // The factory that AddItem falls back on when it is given nullptr.
  TQnIconButtonItem* CreateIconButtonItem();
  // The grid's origin for the current size and alignments.
  TPoint GridOrigin();

  TQnIconButtonItems* Items() const { return FItems.get(); }
  // Value is copied in through Assign and not adopted; the list keeps its own collection, and the
  // caller still owns Value.
  void SetItems(TQnIconButtonItems* Value) { FItems->Assign(Value); }
  TCustomImageList* Images() const { return FImages; }
  // The image list is held by pointer only. FImagesChangeLink and ImagesChange are the list's
  // route for hearing about changes to it.
  void SetImages(TCustomImageList* Value);
  Integer ItemWidth() const { return FItemWidth; }
  void SetItemWidth(Integer Value);
  Integer ItemHeight() const { return FItemHeight; }
  void SetItemHeight(Integer Value);
  Integer ItemSpaceSize() const { return FItemSpaceSize; }
  void SetItemSpaceSize(Integer Value);
  Integer MarginBorderSize() const { return FMarginBorderSize; }
  void SetMarginBorderSize(Integer Value);
  TQnItemHAlign AlignWithItems() const { return FAlignWithItems; }
  void SetAlignWithItems(TQnItemHAlign Value);
  TQnItemVAlign AlignVerticalWithItems() const { return FAlignVWithItems; }
  // This and the other inline setters below, such as MultiChecked, ScrollSize and PressedOffset,
  // only store the value; none of them asks for a repaint.
  void SetAlignVerticalWithItems(TQnItemVAlign Value) { FAlignVWithItems = Value; }
  bool CaptionVisible() const { return FCaptionVisible; }
  void SetCaptionVisible(bool Value);
  bool CaptionWordWarp() const { return FCaptionWordwarp; }
  void SetCaptionWordWarp(bool Value);
  TQnResID ItemHotImage() const { return FItemHotImage; }
  void SetItemHotImage(const TQnResID& Value);
  bool MultiChecked() const { return FMultiChecked; }
  void SetMultiChecked(bool Value) { FMultiChecked = Value; }
  bool ShakeInEdit() const { return FShakeInEdit; }
  void SetShakeInEdit(bool Value);
  Integer ScrollSize() const { return FScrollSize; }
  void SetScrollSize(Integer Value) { FScrollSize = Value; }
  Integer PressedOffset() const { return FPressedOffset; }
  void SetPressedOffset(Integer Value) { FPressedOffset = Value; }
  bool HideScrollbar() const { return FHideScrollbar; }
  void SetHideScrollbar(bool Value) { FHideScrollbar = Value; }
  bool AutoDrag() const { return FAutoDrag; }
  void SetAutoDrag(bool Value) { FAutoDrag = Value; }
  bool FastDrawMode() const { return FFastDrawMode; }
  void SetFastDrawMode(bool Value) { FFastDrawMode = Value; }
  Integer FocusItemIndex() const { return FFocusItemIndex; }
  Integer HotItemIndex() const { return FHotItemIndex; }
  bool Editing() const { return FEditing; }
  bool MousePressed() const { return FMousePressed; }
  TRedrawList* RedrawItems() const { return FRedrawItems.get(); }
  TQuarnScrollBar* ScrollBar() const { return FScrollBar; }
  TPoint DispOffset() const { return FDispOffset; }
  // Both start at -1, before any layout has run.
  Integer ItemBeginIndex() const { return FItemBeginIndex; }
  Integer ItemEndIndex() const { return FItemEndIndex; }
  bool MouseInDeleteButton() const { return FMouseInDeleteButton; }
  // The running reorder drag's item and placeholder, nil outside one.
  TQnIconButtonItem* SourceDragButtonItem() const { return FSourceDragButtonItem; }
  // The placeholder that marks a cell's new place during a reorder drag.
  TQnIconButtonItem* DestDragButtonItem() const { return FDestDragButtonItem; }

  const TItemIndexEvent& OnClickItem() const { return FOnClickItem; }
  void SetOnClickItem(const TItemIndexEvent& Value) { FOnClickItem = Value; }
  const TQnIconButtonItemDrawEnvent& OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(const TQnIconButtonItemDrawEnvent& Value) { FOnDrawItem = Value; }
  const TItemDeleteEvent& OnDeleteClick() const { return FOnDeleteClick; }
  void SetOnDeleteClick(const TItemDeleteEvent& Value) { FOnDeleteClick = Value; }
  const TQnGetCursorEvent& OnGetCursor() const { return FOnGetCursor; }
  void SetOnGetCursor(const TQnGetCursorEvent& Value) { FOnGetCursor = Value; }
  const TItemHotIndexEvent& OnHotChanged() const { return FOnHotChanged; }
  void SetOnHotChanged(const TItemHotIndexEvent& Value) { FOnHotChanged = Value; }
  const TStateChangeIndexEvent& OnFocusChanging() const { return FOnFocusChanging; }
  void SetOnFocusChanging(const TStateChangeIndexEvent& Value) { FOnFocusChanging = Value; }
  const TQnFreeItemEvent& OnFreeItem() const { return FOnFreeItem; }
  void SetOnFreeItem(const TQnFreeItemEvent& Value) { FOnFreeItem = Value; }

  void Dispatch(TMessage& Message) override;

 protected:
  friend class TQnIconButtonItem;
  friend class TQnIconButtonItems;
  friend class TQnItemDragObject;

  // The virtual Do* methods are the overridable points behind the OnDrawItem, OnHotChanged,
  // OnClickItem, OnFreeItem, OnFocusChanging and OnGetCursor events.
  virtual void DoDrawItem(TBitmap32* Buffer, TQnIconButtonItem* Item);
  virtual void DoHotChanged(Integer OldIndex, Integer NewIndex);
  virtual void DoClickItem(TObject* Sender, Integer Index);
  virtual void DoFreeItem(TObject* Sender, TQnIconButtonItem* Item);
  // Allow is passed by reference, so a handler can veto moving focus from OldIndex to NewIndex.
  virtual void DoFocusChanging(TObject* Sender, Integer OldIndex, Integer NewIndex, bool& Allow);
  virtual void DoGetCursor(TCursor& Cursor);

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateHandle() override;
  void MouseLeave() override;
  void DrawBody(TBitmap32* Buffer) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DoStartDrag(TDragObject*& DragObject) override;
  // Accept is an out-parameter: the override decides whether Source may be dropped at X, Y.
  void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;

  void WMMouseMove(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMTimer(TMessage& Message);
  void WMSetCursor(TMessage& Message);

  // One cell's icon, caption, badge and shake on the work bitmap.
  void DrawItemFace(TBitmap32* Work, TQnIconButtonItem* Item, Integer Index, const TRect& R);
  // A sentinel of -1 always fails this test. With three items, ValidIndex(2) is true and
  // ValidIndex(3) is false.
  bool ValidIndex(Integer Index) const { return Index >= 0 && Index < FItems->Count(); }
  bool DragRunning() const;
  // ScrollBarChange, ImagesChange and DragFinished share the TNotifyEvent signature, so they can
  // be attached as handlers to the scroll bar, the image change link and the drag object.
  void ScrollBarChange(TObject* Sender);
  void ImagesChange(TObject* Sender);
  void DragFinished(TObject* Sender);
  void StartItemDrag(Integer Index, Integer X, Integer Y);
  // This takes the specific drag object, so the list can drop its FDragObject pointer for that
  // object.
  void ForgetDragObject(TQnItemDragObject* O);

  // It is owned here and links the list to whatever image list FImages points at.
  std::unique_ptr<TChangeLink> FImagesChangeLink;
  std::unique_ptr<TQnIconButtonItems> FItems;
  TCustomImageList* FImages = nullptr;
  Integer FItemSpaceSize = 10;
  // A new cell is 60 pixels wide and 80 high, with 10 pixels between cells and a 10-pixel margin.
  Integer FItemHeight = 80, FItemWidth = 60;
  Integer FHotItemIndex = -1;
  Integer FFocusItemIndex = -1;
  Integer FItemBeginIndex = -1, FItemEndIndex = -1;
  // The index of the cell a drag starts from, -1 when no drag is running.
  Integer FDragItemIndex = -1;
  bool FMouseInDeleteButton = false;
  // Reached through ScrollBar() but not freed by any unique_ptr here, unlike FItems and
  // FItemsBuffer.
  TQuarnScrollBar* FScrollBar = nullptr;
  TPoint FDispOffset;
  bool FMousePressed = false;
  bool FCaptionVisible = true;
  bool FEditing = false;
  Integer FMarginBorderSize = 10;
  // The delete badge's normal and hot images, named by resource ID.
  TQnResID FPngDeleteNormal = u"QuarnCancel_18_Normal";
  TQnResID FPngDeleteHot = u"QuarnCancel_18_Hot";
  TQnItemDragObject* FDragObject = nullptr;
  bool FAutoDrag = true;
  TQnIconButtonItem* FSourceDragButtonItem = nullptr;
  TQnIconButtonItem* FDestDragButtonItem = nullptr;
  bool FShakeInEdit = false;
  bool FMultiChecked = true;
  Integer FScrollSize = 30;
  // FItemsBuffer is the off-screen bitmap for the cells. FRedrawItems queues the items whose
  // rectangles alone need repainting.
  std::unique_ptr<TBitmap32> FItemsBuffer;
  std::unique_ptr<TRedrawList> FRedrawItems;
  bool FFastDrawMode = false;
  TQnItemHAlign FAlignWithItems = ihaLeft;
  bool FHideScrollbar = false;
  bool FScrollBarPending = false;
  bool FCaptionWordwarp = true;
  TQnResID FItemHotImage;
  Integer FPressedOffset = 1;
  TQnItemVAlign FAlignVWithItems = ihavTop;

  TItemIndexEvent FOnClickItem;
  TQnIconButtonItemDrawEnvent FOnDrawItem;
  TItemDeleteEvent FOnDeleteClick;
  TQnGetCursorEvent FOnGetCursor;
  TItemHotIndexEvent FOnHotChanged;
  TStateChangeIndexEvent FOnFocusChanging;
  TQnFreeItemEvent FOnFreeItem;

 private:
  // Change compares, stores, then invalidates the whole control. For example, if FItemWidth is
  // already 60, Change(FItemWidth, 60) returns without a repaint, while 72 stores the value and
  // invalidates. T needs operator==.
  template <class T>
  void Change(T& Field, const T& Value) {
    if (Field == Value) return;
    Field = Value;
    Invalidate();
  }
};

// The publishing class. It adds nothing but the streamed property list and passes AOwner through
// to the custom list.
class TQuarnIconButtonList : public TQuarnCustomIconButtonList {
  QN_CLASS_CREATE(TQuarnIconButtonList, TQuarnCustomIconButtonList, TComponent)
 public:
  explicit TQuarnIconButtonList(TComponent* AOwner) : TQuarnCustomIconButtonList(AOwner) {}

  // Properties the list declares come through QN_PROP. Ones inherited from TControl and
  // TWinControl are bound through P.Property with explicit getter and setter members, and Anchors
  // and ShowHint also carry Stored predicates.
  QN_PUBLISHED_DECL(TQuarnIconButtonList) {
    QN_PROP(Items);
    QN_PROP(Images);
    QN_PROP(ItemWidth);
    QN_PROP(ItemHeight);
    QN_PROP(ItemSpaceSize).Default(10);
    QN_PROP(MarginBorderSize).Default(10);
    QN_PROP(AlignWithItems).Default(ihaLeft);
    QN_PROP(CaptionVisible).Default(true);
    QN_PROP(CaptionWordWarp).Default(true);
    QN_PROP(ItemHotImage).TypeName(u"TQnResID");
    QN_PROP(MultiChecked).Default(true);
    QN_PROP(ShakeInEdit).Default(false);
    QN_PROP(ScrollSize).Default(30);
    QN_PROP(PressedOffset).Default(1);
    QN_PROP(HideScrollbar).Default(false);
    QN_PROP(AutoDrag).Default(true);
    QN_PROP(OnClickItem).TypeName(u"TItemIndexEvent");
    QN_PROP(OnDrawItem).TypeName(u"TQnIconButtonItemDrawEnvent");
    QN_PROP(OnDeleteClick).TypeName(u"TItemDeleteEvent");
    QN_PROP(OnGetCursor).TypeName(u"TQnGetCursorEvent");
    QN_PROP(OnHotChanged).TypeName(u"TItemHotIndexEvent");
    QN_PROP(OnFocusChanging).TypeName(u"TStateChangeIndexEvent");
    QN_PROP(Font);
    QN_PROP(Alpha).Default(192);
    // The default border covers all four sides.
    QN_PROP(BorderSides).Default(TSides{sdLeft, sdTop, sdRight, sdBottom});
    QN_PROP(BorderColor).TypeName(u"TColor").Default(static_cast<TColor>(0x00D9CBBA));
    QN_PROP(Color).TypeName(u"TColor").Default(clWhite);
    QN_PROP(BackgroundImage).TypeName(u"TQnResID");
    QN_PROP(BackgroundOffsetX).Default(0);
    QN_PROP(BackgroundOffsetY).Default(0);
    QN_PROP(DoubleBorder).Default(true);
    // Align, Anchors, TabOrder and the other base members are named by their owning class
    // (TControl or TWinControl), so their inherited accessors are bound directly.
    P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});
    P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    P.Property(u"Hint", &TControl::Hint, &TControl::SetHint);
    P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored).Default(false);
    P.Property(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Property(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
    P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    P.Property(u"OnClick", &TControl::OnClick, &TControl::SetOnClick);
    P.Property(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
    P.Property(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);
    P.Property(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);
    P.Property(u"OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
    P.Property(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
    P.Property(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);
    P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
    P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
    P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
    P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
    P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
    P.Property(u"OnResize", &TControl::OnResize, &TControl::SetOnResize);
    P.Property(u"OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
  }
};

void InitQuarnIconButtonList();

}  // namespace qn

#include "platform/rtl/MacroShieldEnd.h"
