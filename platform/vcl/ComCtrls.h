// The ComCtrls unit of the host layer: the tab control and the page
// control with its tab sheets, over the common "SysTabControl32" class, and
// the list view over "SysListView32".
//
// Everything a tab control asks of its window goes through Perform, so a
// replaced WindowProc sees (and may rewrite) every TCM_* message: the
// rectangles of TabRect, the hit test of IndexOfTabAt and the display
// rectangle TCM_ADJUSTRECT gives, which bounds the sheets.
#pragma once
#include "platform/rtl/MacroShield.h"

#include <memory>
#include <vector>

#include "platform/classes/IndexCache.h"
#include "platform/classes/Strings.h"
#include "platform/comctl/ListView.h"
#include "platform/comctl/TabControl.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

namespace vcl {

// CreateParams indexes a style table by this order, so adding a position or reordering these needs
// that table changed too.
enum class TTabPosition : Byte { tpTop, tpBottom, tpLeft, tpRight };
QN_ENUM_NAMES(TTabPosition, tpTop, tpBottom, tpLeft, tpRight)
using enum TTabPosition;

// tsTabs adds no style bit, tsButtons adds TCS_BUTTONS, and tsFlatButtons adds both TCS_BUTTONS
// and TCS_FLATBUTTONS.
enum class TTabStyle : Byte { tsTabs, tsButtons, tsFlatButtons };
QN_ENUM_NAMES(TTabStyle, tsTabs, tsButtons, tsFlatButtons)
using enum TTabStyle;

// The tab strings, the sheet and the page control reach into one another's protected and private
// members through friend declarations.
class TCustomTabControl;
class TPageControl;
class TTabSheet;

using TTabChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;
using TDrawTabEvent = TEvent<void(TCustomTabControl* Control, Integer TabIndex, const TRect& Rect, bool Active)>;
using TTabGetImageEvent = TEvent<void(TObject* Sender, Integer TabIndex, Integer& ImageIndex)>;

// A tab control's Tabs: TCM_* messages through the control's window
// procedure, a string list of the control's while it has no window. The
// objects ride in the items' data.
class TTabStrings : public TStrings {
 public:
  // TabControl is not owned; the control owns these strings through FTabs, so the pointer lives as
  // long as they do.
  explicit TTabStrings(TCustomTabControl* ATabControl) : TabControl(ATabControl) {}
  // Like each override here, Insert writes FSaveTabs when the control has no window and sends a
  // TCM_* message otherwise. Of the indexed members, only Insert checks the index itself; the
  // others rely on the window refusing it.
  void Insert(Integer Index, const String& S) override;
  // An index the window refuses raises the list index error; when images follow indexes, the
  // images of the later tabs are then asked for again.
  void Delete(Integer Index) override;
  // Empties whichever side currently holds the tabs, the window or the saved list.
  void Clear() override;
  // Reads a caption into a buffer that grows fourfold until the text fits, with a limit of 1 << 20
  // characters.
  String Get(Integer Index) override;
  // Replaces only the text, then realigns the sheets.
  void Put(Integer Index, const String& S) override;
  TObject* GetObject(Integer Index) override;
  // Stores the object in the item's lParam; layout is untouched, so no realignment follows.
  void PutObject(Integer Index, TObject* AObject) override;
  // The window's item count, or the saved list's count without a window.
  Integer GetCount() override;

 protected:
  // While updating, redraw is off and alignment is held; both come back on at the end.
  void SetUpdateState(bool Updating) override;

 private:
  // Set once by the constructor and dereferenced by every member.
  TCustomTabControl* TabControl;
};

// A tab control whose tabs live in the window while there is one, and in FSaveTabs and
// FSaveTabIndex otherwise; CreateWnd and DestroyWnd move them between the two. Setters of
// properties that become window styles recreate the window, since CreateParams is the only place
// those styles are read.
class TCustomTabControl : public TWinControl {
  QN_CLASS(TCustomTabControl, TWinControl)
 public:
  // Sets the default size and tab stop, and creates the strings, the saved list, the canvas and
  // the image change link.
  explicit TCustomTabControl(TComponent* AOwner);
  // Unregisters from the image list and frees the canvas handle.
  ~TCustomTabControl() override;

  // The live list: its changes go straight to the window, or to the saved list when there is none.
  TStrings* Tabs() const { return FTabs.get(); }
  // Copies Value's strings into the existing list; the list object itself stays the same.
  void SetTabs(TStrings* Value) { FTabs->Assign(Value); }
  // The selected tab (TCM_GETCURSEL / TCM_SETCURSEL); -1 for none.
  Integer TabIndex();
  // Without a window the index is stored and applied when the window is created; setting it never
  // fires OnChanging or OnChange.
  void SetTabIndex(Integer Value);
  TTabPosition TabPosition() const { return FTabPosition; }
  // A change of position recreates the window.
  void SetTabPosition(TTabPosition Value);
  // Tabs on the left or right are always multi-line.
  bool MultiLine() const { return FMultiLine; }
  // A change recreates the window; SetScrollOpposite can also set this flag to true.
  void SetMultiLine(bool Value);
  // 0: computed from the font; the width applies to fixed-width tabs,
  // which a positive width asks for.
  SmallInt TabHeight() const { return FTabHeight; }
  // Negative heights are stored as 0, and the size is resent without a new window.
  void SetTabHeight(SmallInt Value);
  SmallInt TabWidth() const { return FTabWidth; }
  // Negative widths are stored as 0. A change between zero and a positive width recreates the
  // window; any other change only resends the size.
  void SetTabWidth(SmallInt Value);
  TTabStyle Style() const { return FStyle; }
  // Any change of style recreates the window.
  void SetStyle(TTabStyle Value);
  bool HotTrack() const { return FHotTrack; }
  // HotTrack, OwnerDraw and RaggedRight each recreate the window when they change.
  void SetHotTrack(bool Value);
  bool OwnerDraw() const { return FOwnerDraw; }
  // With OwnerDraw the window asks for each tab to be drawn, which Dispatch passes to DrawTab.
  void SetOwnerDraw(bool Value);
  bool RaggedRight() const { return FRaggedRight; }
  void SetRaggedRight(bool Value);
  bool ScrollOpposite() const { return FScrollOpposite; }
  // Setting it to true also sets MultiLine; setting it to false leaves MultiLine as it is.
  void SetScrollOpposite(bool Value);
  TCustomImageList* Images() const { return FImages; }
  // The control registers for the list's changes and its destruction; it does not own the list.
  void SetImages(TCustomImageList* Value);
  // Valid while a tab is drawn (OnDrawTab).
  TCanvas* Canvas() const { return FCanvas.get(); }

  // The tab under a client point (TCM_HITTEST), -1 for none.
  Integer IndexOfTabAt(Integer X, Integer Y);
  // TCM_GETITEMRECT; an empty rectangle for an index outside the tabs.
  TRect TabRect(Integer Index);
  // The client rectangle less the tabs and the frame (TCM_ADJUSTRECT).
  TRect DisplayRect();
  // Sent as TCM_GETROWCOUNT through TC, like every other tab message.
  Integer RowCount();

  // Fired by Change after TCN_SELCHANGE; TPageControl's Change shows the sheet of the new tab
  // before this event runs.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }
  // CanChange calls it with AllowChange set to true; setting it to false keeps the old tab
  // selected.
  const TTabChangingEvent& OnChanging() const { return FOnChanging; }
  void SetOnChanging(const TTabChangingEvent& Value) { FOnChanging = Value; }
  // When assigned, it replaces DrawTab's default drawing, and Canvas is bound to the tab's DC
  // while it runs.
  const TDrawTabEvent& OnDrawTab() const { return FOnDrawTab; }
  void SetOnDrawTab(const TDrawTabEvent& Value) { FOnDrawTab = Value; }
  // Receives the starting image index by reference and may change it; in a page control the start
  // is the sheet's ImageIndex.
  const TTabGetImageEvent& OnGetImageIndex() const { return FOnGetImageIndex; }
  void SetOnGetImageIndex(const TTabGetImageEvent& Value) { FOnGetImageIndex = Value; }

  // Handles the selection notifications and owner drawing, and realigns after a change of size or
  // font.
  void Dispatch(TMessage& Message) override;

 protected:
  // TTabStrings reaches FSaveTabs and TC through this friendship.
  friend class TTabStrings;
  // Turns TabPosition, MultiLine, Style, HotTrack, OwnerDraw, RaggedRight, ScrollOpposite and a
  // positive TabWidth into window styles.
  void CreateParams(TCreateParams& Params) override;
  // Hands the window the image list, the tab size, the saved tabs and the saved selection, then
  // realigns.
  void CreateWnd() override;
  // Saves the tabs, their objects and the selection before the window goes.
  void DestroyWnd() override;
  // Gives the sheets the display rectangle whenever a window exists.
  void AdjustClientRect(TRect& Rect) override;
  // Drops Images when that list is destroyed.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Asked before the user changes the tab (TCN_SELCHANGING): OnChanging.
  virtual bool CanChange();
  // After the user changed it (TCN_SELCHANGE): OnChange.
  virtual void Change();
  // The default drawing is a brush fill plus the caption at 3, 2 from the tab's corner.
  virtual void DrawTab(Integer TabIndex, const TRect& Rect, bool Active);
  // The image of a tab: OnGetImageIndex, starting from the tab's index.
  virtual Integer GetImageIndex(Integer TabIndex);
  // Whether a tab's image follows its index, so that the tabs an insertion
  // or deletion moved are given theirs again. An override of GetImageIndex
  // that reads the index answers true here.
  virtual bool TabImagesFollowIndexes() { return true; }
  // The images of the tabs from From on, the ones an insertion or deletion
  // moved.
  void UpdateTabImages(Integer From = 0);
  // TCM_SETITEMSIZE from TabWidth and TabHeight.
  void SetTabSize();
  // Returns Perform's result unchanged; callers that depend on a window test HandleAllocated
  // before calling it, as TTabStrings does.
  LRESULT TC(UINT Msg, WPARAM WParam, LPARAM LParam) { return Perform(Msg, WParam, LParam); }

 private:
  // Resends the list to the window and refreshes every tab's image; it does nothing without a
  // window.
  void ImageListChange(TObject* Sender);
  // Created by the constructor and kept for the control's whole life.
  std::unique_ptr<TTabStrings> FTabs;
  // Emptied by CreateWnd and refilled by DestroyWnd, objects included.
  std::unique_ptr<TStringList> FSaveTabs;  // the tabs while there is no window
  // -1 means none; CreateWnd applies the value only when it is 0 or more.
  Integer FSaveTabIndex = -1;
  // Bound to a DC, and locked, only while a tab is being drawn.
  std::unique_ptr<TControlCanvas> FCanvas;
  std::unique_ptr<TChangeLink> FImageChangeLink;
  // Not owned; Notification clears it when the list is destroyed.
  TCustomImageList* FImages = nullptr;
  // These initial values are the published defaults: tpTop, tsTabs, 0 for both sizes, and false
  // for every flag.
  TTabPosition FTabPosition = tpTop;
  TTabStyle FStyle = tsTabs;
  // Never negative, because the setters clamp to 0.
  SmallInt FTabHeight = 0, FTabWidth = 0;
  bool FMultiLine = false, FHotTrack = false, FOwnerDraw = false, FRaggedRight = false, FScrollOpposite = false;
  // Copied in by the setters; an unassigned event is skipped wherever it is used.
  TNotifyEvent FOnChange;
  TTabChangingEvent FOnChanging;
  TDrawTabEvent FOnDrawTab;
  TTabGetImageEvent FOnGetImageIndex;
};

// The published properties shared by TTabControl and TPageControl. The defaults of the tab
// control's own properties equal its initial field values, and TabStop's true equals the
// constructor's SetTabStop(true); keep each pair equal when changing either side.
#define QN_TAB_CONTROL_PROPS(C)                                                                              \
  P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);                                        \
  P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});                 \
  P.Property(u"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored(&TControl::IsBiDiModeStored);           \
  P.Property(u"Constraints", &TControl::Constraints, &TControl::SetConstraints);                                      \
  QN_KEPT(TComponent*, CustomHint);                                                                                   \
  P.Property(u"DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite).Default(false);                          \
  P.Property(u"DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false);        \
  P.Property(u"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).TypeName(u"TCursor").Default(crDrag);    \
  P.Property(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);                               \
  P.Property(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);                             \
  P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true).Stored(&TControl::IsEnabledStored); \
  P.Property(u"Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);                           \
  P.Property(u"HotTrack", &TCustomTabControl::HotTrack, &TCustomTabControl::SetHotTrack).Default(false);              \
  P.Property(u"Images", &TCustomTabControl::Images, &TCustomTabControl::SetImages);                                   \
  P.Property(u"MultiLine", &TCustomTabControl::MultiLine, &TCustomTabControl::SetMultiLine).Default(false);           \
  P.Property(u"OwnerDraw", &TCustomTabControl::OwnerDraw, &TCustomTabControl::SetOwnerDraw).Default(false);           \
  P.Property(u"ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground)                  \
      .Stored(&TWinControl::IsParentBackgroundStored);                                                                \
  P.Property(u"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);               \
  QN_KEPT(bool, ParentCustomHint).Default(true);                                                                      \
  QN_KEPT(bool, ParentDoubleBuffered).Default(true);                                                                  \
  P.Property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);                           \
  P.Property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);               \
  P.Property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu<TPopupMenu>);                                \
  P.Property(u"RaggedRight", &TCustomTabControl::RaggedRight, &TCustomTabControl::SetRaggedRight)                     \
      .Default(false);                                                                                                \
  P.Property(u"ScrollOpposite", &TCustomTabControl::ScrollOpposite, &TCustomTabControl::SetScrollOpposite)            \
      .Default(false);                                                                                                \
  P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);           \
  P.Property(u"Style", &TCustomTabControl::Style, &TCustomTabControl::SetStyle).Default(tsTabs);                      \
  QN_KEPT(TStyleElements, StyleElements).Default(AllStyleElements);                                                   \
  QN_KEPT(String, StyleName);                                                                                         \
  P.Property(u"TabHeight", &TCustomTabControl::TabHeight, &TCustomTabControl::SetTabHeight).Default(0);               \
  P.Property(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);                             \
  P.Property(u"TabPosition", &TCustomTabControl::TabPosition, &TCustomTabControl::SetTabPosition)                     \
      .Default(tpTop);                                                                                                \
  P.Property(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);                              \
  P.Property(u"TabWidth", &TCustomTabControl::TabWidth, &TCustomTabControl::SetTabWidth).Default(0);                  \
  QN_KEPT_OBJECT(TTouchManager, Touch);                                                                               \
  P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true).Stored(&TControl::IsVisibleStored); \
  P.Property(u"OnChange", &TCustomTabControl::OnChange, &TCustomTabControl::SetOnChange);                             \
  P.Property(u"OnChanging", &TCustomTabControl::OnChanging, &TCustomTabControl::SetOnChanging);                       \
  P.Property(u"OnClick", &TControl::OnClick, &TControl::SetOnClick).Stored(&TControl::IsOnClickStored);               \
  P.Property(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);                             \
  P.Property(u"OnDockDrop", &TWinControl::OnDockDrop, &TWinControl::SetOnDockDrop);                                   \
  P.Property(u"OnDockOver", &TWinControl::OnDockOver, &TWinControl::SetOnDockOver);                                   \
  P.Property(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);                                         \
  P.Property(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);                                         \
  P.Property(u"OnDrawTab", &TCustomTabControl::OnDrawTab, &TCustomTabControl::SetOnDrawTab);                          \
  P.Property(u"OnEndDock", &TControl::OnEndDock, &TControl::SetOnEndDock);                                            \
  P.Property(u"OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);                                            \
  P.Property(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);                                            \
  P.Property(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);                                               \
  QN_KEPT(TGestureEvent, OnGesture);                                                                                  \
  P.Property(u"OnGetImageIndex", &TCustomTabControl::OnGetImageIndex, &TCustomTabControl::SetOnGetImageIndex);        \
  P.Property(u"OnGetSiteInfo", &TWinControl::OnGetSiteInfo, &TWinControl::SetOnGetSiteInfo);                          \
  P.Property(u"OnMouseActivate", &TControl::OnMouseActivate, &TControl::SetOnMouseActivate);                          \
  P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);                                      \
  P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);                                   \
  P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);                                   \
  P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);                                      \
  P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);                                            \
  P.Property(u"OnResize", &TControl::OnResize, &TControl::SetOnResize);                                               \
  P.Property(u"OnStartDock", &TControl::OnStartDock, &TControl::SetOnStartDock);                                      \
  P.Property(u"OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);                                      \
  P.Property(u"OnUnDock", &TWinControl::OnUnDock, &TWinControl::SetOnUnDock);

// The plain tab control adds the tab list and the selected tab to the shared published properties;
// TPageControl publishes ActivePage instead, because its tabs come from its sheets.
class TTabControl : public TCustomTabControl {
  QN_CLASS_CREATE(TTabControl, TCustomTabControl, TComponent)
 public:
  explicit TTabControl(TComponent* AOwner) : TCustomTabControl(AOwner) {}

  QN_PUBLISHED_DECL(TTabControl) {
    QN_TAB_CONTROL_PROPS(TTabControl)
    P.Property(u"Tabs", &TCustomTabControl::Tabs, &TCustomTabControl::SetTabs);
    // The default of -1 matches FSaveTabIndex's initial value, which is what TabIndex answers
    // without a window.
    P.Property(u"TabIndex", &TCustomTabControl::TabIndex, &TCustomTabControl::SetTabIndex).Default(-1);
  }
};

// ---------------------------------------------------------------------------
// Page control

class TTabSheet : public TWinControl {
  QN_CLASS_CREATE(TTabSheet, TWinControl, TComponent)
 public:
  // A new sheet starts hidden and aligned to fill its parent.
  explicit TTabSheet(TComponent* AOwner);
  // The sheet leaves its page control first, which removes its tab.
  ~TTabSheet() override;

  // nullptr outside a page control.
  TPageControl* PageControl() const { return FPageControl; }
  // Moves the sheet from its page control to another one, or out of any with nullptr; the sheet's
  // parent follows.
  void SetPageControl(TPageControl* APageControl);
  // The sheet's place among the pages.
  Integer PageIndex() const;
  // Goes through MovePage, which clamps the index into range; outside a page control nothing
  // happens.
  void SetPageIndex(Integer Value);
  // Whether the sheet has a tab; a sheet without one can still be active.
  bool TabVisible() const { return FTabVisible; }
  // Adds or removes the tab through UpdateTab; the sheet keeps its page index either way.
  void SetTabVisible(bool Value);
  // The index of the sheet's tab among the visible tabs; -1 without one.
  Integer TabIndex() const;
  // TPageControl::GetImageIndex reads this for the sheet's tab.
  Integer ImageIndex() const { return FImageIndex; }
  // Refreshes every tab's image when the page control has a window.
  void SetImageIndex(Integer Value);
  // Sent to the window as TCM_HIGHLIGHTITEM on the sheet's tab, either at once or when the tab is
  // added.
  bool Highlighted() const { return FHighlighted; }
  void SetHighlighted(bool Value);

  // OnShow and OnHide fire after CM_SHOWINGCHANGED, chosen by Showing.
  const TNotifyEvent& OnShow() const { return FOnShow; }
  void SetOnShow(const TNotifyEvent& Value) { FOnShow = Value; }
  const TNotifyEvent& OnHide() const { return FOnHide; }
  void SetOnHide(const TNotifyEvent& Value) { FOnHide = Value; }

  // Renames the tab on a text change, and fires OnShow or OnHide when the sheet's showing state
  // changes.
  void Dispatch(TMessage& Message) override;
  // Placed in a page control (as a designer or a reader places it) the
  // sheet is one of its pages, laid out and shown by it.
  void SetParentComponent(TComponent* Value) override;

  // The defaults below equal the fields' initial values: Highlighted false, ImageIndex 0 and
  // TabVisible true.
  QN_PUBLISHED_DECL(TTabSheet) {
    P.Property(u"BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth).Default(0);
    // A caption change reaches the tab through CM_TEXTCHANGED in Dispatch.
    P.Property(u"Caption", &TControl::Caption, &TControl::SetCaption).TypeName(u"TCaption").Stored(&TControl::IsCaptionStored);
    P.Property(u"Constraints", &TControl::Constraints, &TControl::SetConstraints);
    QN_KEPT(TComponent*, CustomHint);
    P.Property(u"DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false);
    P.Property(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
    P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true).Stored(&TControl::IsEnabledStored);
    P.Property(u"Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
    QN_PROP(Highlighted).Default(false);
    // A sheet's image starts at 0, whereas a list column's starts at -1.
    QN_PROP(ImageIndex).Default(0);
    QN_KEPT(String, ImageName);
    QN_KEPT_OBJECT(TPadding, Padding);
    P.Property(u"ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground)
        .Stored(&TWinControl::IsParentBackgroundStored);
    QN_KEPT(bool, ParentCustomHint).Default(true);
    QN_KEPT(bool, ParentDoubleBuffered).Default(true);
    P.Property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    P.Property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu<TPopupMenu>);
    P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);
    QN_KEPT(TStyleElements, StyleElements).Default(AllStyleElements);
    QN_KEPT(String, StyleName);
    QN_PROP(TabVisible).Default(true);
    QN_KEPT_OBJECT(TTouchManager, Touch);
    P.Property(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);
    P.Property(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);
    P.Property(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);
    P.Property(u"OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
    P.Property(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
    P.Property(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);
    QN_KEPT(TGestureEvent, OnGesture);
    QN_PROP(OnHide);
    P.Property(u"OnMouseActivate", &TControl::OnMouseActivate, &TControl::SetOnMouseActivate);
    P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
    P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
    P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
    P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
    P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
    P.Property(u"OnResize", &TControl::OnResize, &TControl::SetOnResize);
    QN_PROP(OnShow);
    P.Property(u"OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
  }

 protected:
  // TPageControl reads and writes the tab flags, the slots and FPageControl directly.
  friend class TPageControl;
  // A sheet read from a form file inside a page control joins its pages.
  void ReadState(TReader* Reader) override;
  // Set by InsertPage and cleared by RemovePage or by the page control's destructor; the sheet's
  // own code never writes it.
  TPageControl* FPageControl = nullptr;
  // UpdateTab brings FTabShowing in line with this flag.
  bool FTabVisible = true;
  // Set through ShowTab and HideTab, except that RemovePage clears it for every sheet at once
  // while the page control is being destroyed.
  bool FTabShowing = false;  // it has a tab in the control now
  // Kept by the page control's index caches.
  Integer FPageSlot = -1, FTabSlot = -1;
  // Not checked against any image list; whatever value is stored becomes the tab's image.
  Integer FImageIndex = 0;
  bool FHighlighted = false;
  // Fired from Dispatch; an unassigned event is skipped.
  TNotifyEvent FOnShow, FOnHide;
};

// A tab control whose tabs stand for the sheets in FPages. FTabPages lists the sheets that have a
// tab, in page order, so tab i belongs to FTabPages[i], and two index caches find a sheet's page
// and tab positions through slots kept in the sheet. The window's selection follows FActivePage,
// and a user's click comes back through Change to ChangeActivePage.
class TPageControl : public TCustomTabControl {
  QN_CLASS_CREATE(TPageControl, TCustomTabControl, TComponent)
 public:
  // Takes csAcceptsControls away from the inherited control style.
  explicit TPageControl(TComponent* AOwner);
  // Detaches every sheet without freeing it.
  ~TPageControl() override;

  // Counts every sheet, with or without a tab.
  Integer PageCount() const { return Integer(FPages.size()); }
  // Raises EListError for an index outside the pages.
  TTabSheet* Pages(Integer Index) const;
  TTabSheet* ActivePage() const { return FActivePage; }
  // Ignores a sheet of another control. Otherwise it shows the sheet and hides the old one without
  // asking OnChanging or firing OnChange.
  void SetActivePage(TTabSheet* Page);
  // The active sheet's position among the pages, or -1 when there is none.
  Integer ActivePageIndex() const;
  // Any index outside the pages leaves the control without an active page.
  void SetActivePageIndex(Integer Value);
  // The page after (or before) CurPage, round the end; with CheckTabVisible
  // only pages that have a tab. nullptr when there is none.
  TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible);
  // Moves to the next page as the user would: CanChange decides, Change
  // follows.
  void SelectNextPage(bool GoForward, bool CheckTabVisible = true);

  // Turns Ctrl+Tab and Ctrl+Shift+Tab into SelectNextPage when the focus is on the control or
  // inside it.
  void Dispatch(TMessage& Message) override;

  // Unlike TTabControl, it publishes no Tabs or TabIndex, because the tabs follow the sheets.
  QN_PUBLISHED_DECL(TPageControl) {
    QN_TAB_CONTROL_PROPS(TPageControl)
    P.Property(u"ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
  }

 protected:
  // TTabSheet calls InsertPage, RemovePage, MovePage and UpdateTab, and uses the caches, through
  // this friendship.
  friend class TTabSheet;
  // Sheets are written in page order, not in the order their windows are
  // stacked, so a page control read back has its tabs in the same order.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // Sets the window's selection from the active sheet once the tabs are back in.
  void CreateWnd() override;
  // Shows the sheet of the selected tab before OnChange fires.
  void Change() override;
  // Starts from the sheet's ImageIndex, then lets OnGetImageIndex change it.
  Integer GetImageIndex(Integer TabIndex) override;
  // A tab shows its sheet's image, which moves with it, unless
  // OnGetImageIndex is told the index.
  bool TabImagesFollowIndexes() override { return bool(OnGetImageIndex()); }
  // Draws the sheet's caption unless OnDrawTab is assigned.
  void DrawTab(Integer TabIndex, const TRect& Rect, bool Active) override;
  // Every sheet has the room of the pages, the hidden ones too, so that
  // the controls anchored on them are laid out before they are shown.
  void AlignControls(TControl* AControl, TRect& Rect) override;
  // Appends the sheet, points it at this control and gives it a tab if it is tab-visible.
  void InsertPage(TTabSheet* Page);
  // Removes the sheet's tab and its page entry. If the sheet was active, the next sheet with a tab
  // is shown, unless the whole control is being destroyed.
  void RemovePage(TTabSheet* Page);
  // Moves a sheet to a clamped index, taking its tab out and back in so it lands in page order:
  // with pages A, B, C, D and only B untabbed, moving D to 0 takes its tab from position 2 to
  // position 0.
  void MovePage(TTabSheet* Page, Integer NewIndex);
  // Gives the sheet its tab, takes it away, or renames it.
  void UpdateTab(TTabSheet* Page);
  // Shows Page, hides the old active sheet, moves focus between them if it was in the old one, and
  // selects Page's tab; OnChanging and OnChange do not fire.
  void ChangeActivePage(TTabSheet* Page);
  // The sheet whose tab is the visible tab TabIndex.
  TTabSheet* PageForTab(Integer TabIndex) const;

 private:
  // FTabShowing is set through these, which keep FTabPages in page order.
  void ShowTab(TTabSheet* Page);
  // Takes the sheet out of FTabPages and does nothing for a sheet without a tab: with tabs A, C
  // and D, hiding C erases position 1, and D's tab index becomes 1.
  void HideTab(TTabSheet* Page);
  // These give the caches a sheet's slot fields by reference; MovePage also writes PageSlot
  // directly for the sheet it moves.
  static Integer& PageSlot(TTabSheet* Page) { return Page->FPageSlot; }
  static Integer& TabSlot(TTabSheet* Page) { return Page->FTabSlot; }
  // Every sheet, in page order; the sheets are not freed through this vector.
  std::vector<TTabSheet*> FPages;
  // The sheets that have a tab, in tab order: a tab's sheet and a sheet's
  // tab are found without counting the sheets before it.
  std::vector<TTabSheet*> FTabPages;
  // mutable because the const PageIndex and TabIndex of a sheet use them; each cache is told where
  // its vector's order changed.
  mutable TIndexCache FPageIndexes, FTabIndexes;
  // May be a sheet without a tab; nullptr leaves the window with no selection.
  TTabSheet* FActivePage = nullptr;
};


// ---------------------------------------------------------------------------
// List view
//
// Items live in TListItems as objects; the window holds a copy of what it
// shows (texts, images, states) with the item object in each item's lParam.
// While there is no window the objects keep their selection, focus and
// check state, so items and columns survive RecreateWnd.

enum class TViewStyle : Byte { vsIcon, vsSmallIcon, vsList, vsReport };
// vsIcon is both FViewStyle's initial value and the published default.
QN_ENUM_NAMES(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport)
using enum TViewStyle;

// stNone is both FSortType's initial value and the published default.
enum class TSortType : Byte { stNone, stData, stText, stBoth };
QN_ENUM_NAMES(TSortType, stNone, stData, stText, stBoth)
using enum TSortType;

// Passed to TListItem::DisplayRect to choose which part of the item is measured.
enum class TDisplayCode : Byte { drBounds, drIcon, drLabel, drSelectBounds };
using enum TDisplayCode;

// The kind of change that OnChange and OnChanging report for an item.
enum class TItemChange : Byte { ctText, ctImage, ctState };
using enum TItemChange;

// iaTop is both the options' initial arrangement and the published default.
enum class TIconArrangement : Byte { iaTop, iaLeft };
QN_ENUM_NAMES(TIconArrangement, iaTop, iaLeft)
using enum TIconArrangement;

// Members of THotTrackStyles; SetHotTrackStyles only stores that set.
enum class THotTrackStyle : Byte { htHandPoint, htUnderlineCold, htUnderlineHot };
QN_ENUM_NAMES(THotTrackStyle, htHandPoint, htUnderlineCold, htUnderlineHot)
using enum THotTrackStyle;
using THotTrackStyles = TSet<THotTrackStyle>;
// The empty set is the published default, as it is the field's initial value.
QN_TYPE_NAME(THotTrackStyles)

enum class TCustomDrawStage : Byte { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
using enum TCustomDrawStage;
// Members of TCustomDrawState, the set that the custom-draw events receive.
enum class TCustomDrawStateItem : Byte {
  cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot, cdsMarked, cdsIndeterminate
};
using enum TCustomDrawStateItem;
using TCustomDrawState = TSet<TCustomDrawStateItem>;

// The kind of search that OnDataFind is asked to make.
enum class TItemFind : Byte { ifData, ifPartialString, ifExactString, ifNearest };
using enum TItemFind;
// The direction that OnDataFind is given along with its search.
enum class TSearchDirection : Byte { sdLeft, sdRight, sdAbove, sdBelow, sdAll };
// Members of TItemStates, passed as the old and the new state to OnDataStateChange.
enum class TItemStateItem : Byte { isNone, isCut, isDropHilited, isFocused, isSelected, isActivating };
using TItemStates = TSet<TItemStateItem>;

class TCustomListView;
class TListItems;
class TListItem;
using TListItemClass = TClass;

using TLVChangeEvent = TEvent<void(TObject* Sender, TListItem* Item, TItemChange Change)>;
using TLVChangingEvent = TEvent<void(TObject* Sender, TListItem* Item, TItemChange Change, bool& AllowChange)>;
using TLVSelectItemEvent = TEvent<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVCheckedItemEvent = TEvent<void(TObject* Sender, TListItem* Item)>;
using TLVDeletedEvent = TEvent<void(TObject* Sender, TListItem* Item)>;
using TLVNotifyEvent = TEvent<void(TObject* Sender, TListItem* Item)>;
using TLVColumnClickEvent = TEvent<void(TObject* Sender, class TListColumn* Column)>;
using TLVColumnRClickEvent = TEvent<void(TObject* Sender, class TListColumn* Column, TPoint Point)>;
using TLVEditingEvent = TEvent<void(TObject* Sender, TListItem* Item, bool& AllowEdit)>;
using TLVEditedEvent = TEvent<void(TObject* Sender, TListItem* Item, String& S)>;
using TLVCompareEvent =
    TEvent<void(TObject* Sender, TListItem* Item1, TListItem* Item2, Integer Data, Integer& Compare)>;
using TLVDrawItemEvent = TEvent<void(TCustomListView* Sender, TListItem* Item, TRect Rect, TOwnerDrawState State)>;
using TLVSubItemImageEvent = TEvent<void(TObject* Sender, TListItem* Item, Integer SubItem, Integer& ImageIndex)>;
using TLVCreateItemClassEvent = TEvent<void(TCustomListView* Sender, TListItemClass& ItemClass)>;
using TLVInfoTipEvent = TEvent<void(TObject* Sender, TListItem* Item, String& InfoTip)>;
using TLVOwnerDataEvent = TEvent<void(TObject* Sender, TListItem* Item)>;
using TLVOwnerDataFindEvent =
    TEvent<void(TObject* Sender, TItemFind Find, const String& FindString, const TPoint& FindPosition,
                Pointer FindData, Integer StartIndex, TSearchDirection Direction, bool Wrap, Integer& Index)>;
using TLVOwnerDataHintEvent = TEvent<void(TObject* Sender, Integer StartIndex, Integer EndIndex)>;
using TLVOwnerDataStateChangeEvent =
    TEvent<void(TObject* Sender, Integer StartIndex, Integer EndIndex, TItemStates OldState, TItemStates NewState)>;
using TLVCustomDrawEvent = TEvent<void(TCustomListView* Sender, const TRect& ARect, bool& DefaultDraw)>;
using TLVCustomDrawItemEvent =
    TEvent<void(TCustomListView* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw)>;
using TLVCustomDrawSubItemEvent = TEvent<void(TCustomListView* Sender, TListItem* Item, Integer SubItem,
                                              TCustomDrawState State, bool& DefaultDraw)>;
using TLVAdvancedCustomDrawEvent =
    TEvent<void(TCustomListView* Sender, const TRect& ARect, TCustomDrawStage Stage, bool& DefaultDraw)>;
using TLVAdvancedCustomDrawItemEvent = TEvent<void(TCustomListView* Sender, TListItem* Item, TCustomDrawState State,
                                                   TCustomDrawStage Stage, bool& DefaultDraw)>;
using TLVAdvancedCustomDrawSubItemEvent =
    TEvent<void(TCustomListView* Sender, TListItem* Item, Integer SubItem, TCustomDrawState State,
                TCustomDrawStage Stage, bool& DefaultDraw)>;

// A column kept in a TListColumns collection; TCustomListView and TListColumns reach its fields as
// friends.
class TListColumn : public TCollectionItem {
  QN_CLASS_CREATE(TListColumn, TCollectionItem, TCollection)
 public:
  explicit TListColumn(TCollection* Collection);
  void Assign(TPersistent* Source) override;

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  // The window's width while there is one: the user may have dragged it.
  Integer Width() const;
  // FWidth starts at 50, the published default.
  void SetWidth(Integer Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  // Widens to fill the view's width left over by the other columns.
  bool AutoSize() const { return FAutoSize; }
  // Whether ResizeAutoColumns gives this column part of the width left by the others.
  void SetAutoSize(bool Value);
  // 0: no bound.
  Integer MinWidth() const { return FMinWidth; }
  void SetMinWidth(Integer Value);
  Integer MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(Integer Value);
  Integer Tag() const { return FTag; }
  // Only stores the value; nothing goes to the window.
  void SetTag(Integer Value) { FTag = Value; }
  TCustomListView* ListView() const;

  // The defaults equal the fields' initial values: left-justified, not auto-sized, image -1, both
  // width bounds 0, tag 0 and width 50.
  QN_PUBLISHED_DECL(TListColumn) {
    QN_PROP(Alignment).Default(taLeftJustify);
    QN_PROP(AutoSize).Default(false);
    QN_PROP(Caption);
    QN_PROP(ImageIndex).Default(-1);
    QN_PROP(MaxWidth).Default(0);
    QN_PROP(MinWidth).Default(0);
    QN_PROP(Tag).Default(0);
    QN_PROP(Width).Default(50);
  }

 protected:
  // An empty caption falls back to the inherited display name.
  String GetDisplayName() override { return FCaption.empty() ? inherited::GetDisplayName() : FCaption; }

 private:
  friend class TCustomListView;
  friend class TListColumns;
  String FCaption;
  Integer FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  Integer FImageIndex = -1;
  bool FAutoSize = false;
  Integer FMinWidth = 0, FMaxWidth = 0, FTag = 0;
  // The width the view's sum of fixed columns counted; -1 for none.
  Integer FCountedWidth = -1;
};

// The columns collection, owned by the list view it keeps in FListView.
class TListColumns : public TOwnedCollection {
  QN_CLASS(TListColumns, TOwnedCollection)
 public:
  explicit TListColumns(TCustomListView* AOwner);
  // Add and Items static_cast the base collection's items to TListColumn.
  TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
  TListColumn* Items(Integer Index) const { return static_cast<TListColumn*>(GetItem(Index)); }
  // Answers the list view given to the constructor.
  TCustomListView* Owner() const { return FListView; }

 protected:
  void Update(TCollectionItem* Item) override;
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;

 private:
  TCustomListView* FListView;
  bool FAppendApplied = false;
};

// A list view item as an object: caption, sub-items, image indexes and data, plus the selection,
// focus and check state kept while there is no window.
class TListItem : public TPersistent {
  QN_CLASS(TListItem, TPersistent)
 public:
  explicit TListItem(TListItems* AOwner);
  ~TListItem() override;
  void Assign(TPersistent* Source) override;

  TListItems* Owner() const { return FOwner; }
  TCustomListView* ListView() const;
  Integer Index() const;
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  // The sub-item strings are held by the item through FSubItems.
  TStrings* SubItems() const { return FSubItems.get(); }
  void SetSubItems(TStrings* Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  // 1-based index into the state images; -1 none.
  Integer StateIndex() const { return FStateIndex; }
  void SetStateIndex(Integer Value);
  Integer OverlayIndex() const { return FOverlayIndex; }
  void SetOverlayIndex(Integer Value);
  // Selected, Focused and Checked are out-of-line methods rather than plain field reads like
  // Caption and the image indexes.
  bool Selected() const;
  void SetSelected(bool Value);
  bool Focused() const;
  void SetFocused(bool Value);
  bool Checked() const;
  void SetChecked(bool Value);
  Pointer Data() const { return FData; }
  void SetData(Pointer Value);
  // Takes one of the TDisplayCode parts.
  TRect DisplayRect(TDisplayCode Code) const;
  // Opens the in-place editor on the caption.
  bool EditCaption();
  void CancelEdit();
  void MakeVisible(bool PartialOK);
  void Delete();

 private:
  // TListItems, TCustomListView and TSubItems use the private members below.
  friend class TListItems;
  friend class TCustomListView;
  friend class TSubItems;
  // WindowState gives the item's state bits; SetWindowState takes state bits, a mask of the bits
  // concerned, and whether to set or clear them.
  UINT WindowState() const;
  void SetWindowState(UINT State, UINT Mask, bool Value);
  // The TListItems given to the constructor.
  TListItems* FOwner;
  String FCaption;
  std::unique_ptr<TStringList> FSubItems;
  // Initial values: image 0, state -1 and overlay -1.
  Integer FImageIndex = 0, FStateIndex = -1, FOverlayIndex = -1;
  Pointer FData = nullptr;
  Integer FIndex = -1;  // kept by the owner's index cache
  // Kept while there is no window.
  bool FSelected = false, FFocused = false, FChecked = false;
  bool FDeleting = false;
};

// The items of a list view, kept as objects in FItems; FIndexes finds an item's position through
// the item's FIndex slot, as TPageControl's caches do for sheets.
class TListItems : public TPersistent {
  QN_CLASS(TListItems, TPersistent)
 public:
  explicit TListItems(TCustomListView* AOwner) : FOwner(AOwner) {}
  ~TListItems() override;
  void Assign(TPersistent* Source) override;

  TListItem* Add();
  TListItem* Insert(Integer Index);
  // Takes an existing item and a position, -1 by default.
  TListItem* AddItem(TListItem* Item, Integer Index = -1);
  void Delete(Integer Index);
  void Clear();
  Integer Count() const { return Integer(FItems.size()); }
  // The same as Item.
  TListItem* Item(Integer Index) const;
  TListItem* operator[](Integer Index) const { return Item(Index); }
  Integer IndexOf(const TListItem* Value) const;
  void BeginUpdate();
  void EndUpdate();
  TCustomListView* Owner() const { return FOwner; }

 private:
  friend class TCustomListView;
  friend class TListItem;
  // Every change of FItems's order tells FIndexes where it began.
  void Reordered(size_t From) { FIndexes.Moved(From); }
  // Gives FIndexes an item's FIndex slot by reference.
  static Integer& ListItemSlot(TListItem* Item) { return Item->FIndex; }
  TCustomListView* FOwner;
  std::vector<TListItem*> FItems;
  // mutable, so the const members can use it.
  mutable TIndexCache FIndexes;
  Integer FUpdateCount = 0;
};

// Icon view settings belonging to the one list view held in FListView.
class TIconOptions : public TPersistent {
  QN_CLASS(TIconOptions, TPersistent)
 public:
  explicit TIconOptions(TCustomListView* AOwner) : FListView(AOwner) {}
  void Assign(TPersistent* Source) override;
  TIconArrangement Arrangement() const { return FArrangement; }
  void SetArrangement(TIconArrangement Value);
  bool AutoArrange() const { return FAutoArrange; }
  void SetAutoArrange(bool Value);
  bool WrapText() const { return FWrapText; }
  void SetWrapText(bool Value);

  // The defaults equal the initial values: iaTop, no auto-arrange, and wrapped text.
  QN_PUBLISHED_DECL(TIconOptions) {
    QN_PROP(Arrangement).Default(iaTop);
    QN_PROP(AutoArrange).Default(false);
    QN_PROP(WrapText).Default(true);
  }

 private:
  TCustomListView* FListView;
  TIconArrangement FArrangement = iaTop;
  bool FAutoArrange = false, FWrapText = true;
};

// The list view. Items, columns and icon options are objects held by unique pointers and changed
// through Assign; the three image lists are plain pointers that share one change link.
class TCustomListView : public TWinControl {
  QN_CLASS(TCustomListView, TWinControl)
 public:
  explicit TCustomListView(TComponent* AOwner);
  ~TCustomListView() override;

  TListItems* Items() const { return FListItems.get(); }
  // SetItems, SetColumns and SetIconOptions copy into the existing objects through Assign.
  void SetItems(TListItems* Value) { FListItems->Assign(Value); }
  TListColumns* Columns() const { return FListColumns.get(); }
  void SetColumns(TListColumns* Value) { FListColumns->Assign(Value); }
  TListColumn* Column(Integer Index) const { return FListColumns->Items(Index); }
  TViewStyle ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TViewStyle Value);
  TCustomImageList* SmallImages() const { return FSmallImages; }
  // The three image setters differ only in the field and the window's list kind: LVSIL_SMALL,
  // LVSIL_NORMAL or LVSIL_STATE.
  void SetSmallImages(TCustomImageList* Value) { SetImageList(FSmallImages, Value, LVSIL_SMALL); }
  TCustomImageList* LargeImages() const { return FLargeImages; }
  void SetLargeImages(TCustomImageList* Value) { SetImageList(FLargeImages, Value, LVSIL_NORMAL); }
  TCustomImageList* StateImages() const { return FStateImages; }
  void SetStateImages(TCustomImageList* Value) { SetImageList(FStateImages, Value, LVSIL_STATE); }
  bool ShowColumnHeaders() const { return FShowColumnHeaders; }
  void SetShowColumnHeaders(bool Value);
  bool ColumnClick() const { return FColumnClick; }
  void SetColumnClick(bool Value);
  bool FullDrag() const { return FFullDrag; }
  void SetFullDrag(bool Value);
  bool GridLines() const { return FGridLines; }
  void SetGridLines(bool Value);
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool Value);
  bool Checkboxes() const { return FCheckboxes; }
  void SetCheckboxes(bool Value);
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value);
  THotTrackStyles HotTrackStyles() const { return FHotTrackStyles; }
  // Only stores the set; this setter sends nothing to the window.
  void SetHotTrackStyles(THotTrackStyles Value) { FHotTrackStyles = Value; }
  Cardinal HoverTime() const { return FHoverTime; }
  // Only stores the value; the initial Cardinal(-1) is also the published default.
  void SetHoverTime(Cardinal Value) { FHoverTime = Value; }
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  TSortType SortType() const { return FSortType; }
  void SetSortType(TSortType Value);
  bool OwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool Value);
  bool OwnerData() const { return FOwnerData; }
  // SetOwnerData, SetShowWorkAreas and SetFlatScrollBars only store their flag.
  void SetOwnerData(bool Value) { FOwnerData = Value; }
  bool ShowWorkAreas() const { return FShowWorkAreas; }
  void SetShowWorkAreas(bool Value) { FShowWorkAreas = Value; }
  bool FlatScrollBars() const { return FFlatScrollBars; }
  void SetFlatScrollBars(bool Value) { FFlatScrollBars = Value; }
  TIconOptions* IconOptions() const { return FIconOptions.get(); }
  void SetIconOptions(TIconOptions* Value) { FIconOptions->Assign(Value); }
  // A capacity hint; the window grows as it needs.
  Integer AllocBy() const { return FAllocBy; }
  // Negative values are stored as 0: -5 gives 0, and 10 stays 10.
  void SetAllocBy(Integer Value) { FAllocBy = std::max(0, Value); }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  // Starts as bsSingle, the published default.
  void SetBorderStyle(TBorderStyle Value);

  // Sorts by OnCompare, or by caption without one.
  bool AlphaSort();
  // Sorts by SortProc (nullptr: as AlphaSort) with lParam the items.
  bool CustomSort(PFNLVCOMPARE SortProc, LPARAM lParam);
  void Scroll(Integer DX, Integer DY);
  TListItem* TopItem();
  Integer VisibleRowCount();
  TListItem* GetItemAt(Integer X, Integer Y);
  TListItem* Selected();
  void SetSelected(TListItem* Value);
  TListItem* ItemFocused();
  void SetItemFocused(TListItem* Value);
  Integer SelCount();
  bool IsEditing();
  TListItem* FindCaption(Integer StartIndex, const String& Value, bool Partial, bool Inclusive, bool Wrap);
  TListItem* FindData(Integer StartIndex, Pointer Value, bool Inclusive, bool Wrap);
  void ClearSelection();
  void SelectAll();
  // Valid while OnDrawItem runs.
  TCanvas* Canvas() const { return FCanvas.get(); }

  // Events.
  const TLVChangeEvent& OnChange() const { return FOnChange; }
  // Each event setter copies the event in; none of them touches the window.
  void SetOnChange(const TLVChangeEvent& V) { FOnChange = V; }
  const TLVChangingEvent& OnChanging() const { return FOnChanging; }
  void SetOnChanging(const TLVChangingEvent& V) { FOnChanging = V; }
  const TLVSelectItemEvent& OnSelectItem() const { return FOnSelectItem; }
  void SetOnSelectItem(const TLVSelectItemEvent& V) { FOnSelectItem = V; }
  const TLVCheckedItemEvent& OnItemChecked() const { return FOnItemChecked; }
  void SetOnItemChecked(const TLVCheckedItemEvent& V) { FOnItemChecked = V; }
  const TLVColumnClickEvent& OnColumnClick() const { return FOnColumnClick; }
  void SetOnColumnClick(const TLVColumnClickEvent& V) { FOnColumnClick = V; }
  const TLVColumnRClickEvent& OnColumnRightClick() const { return FOnColumnRightClick; }
  void SetOnColumnRightClick(const TLVColumnRClickEvent& V) { FOnColumnRightClick = V; }
  const TNotifyEvent& OnColumnDragged() const { return FOnColumnDragged; }
  void SetOnColumnDragged(const TNotifyEvent& V) { FOnColumnDragged = V; }
  // OnInsert uses the same event type as OnDeletion: the view and the item.
  const TLVDeletedEvent& OnInsert() const { return FOnInsert; }
  void SetOnInsert(const TLVDeletedEvent& V) { FOnInsert = V; }
  const TLVDeletedEvent& OnDeletion() const { return FOnDeletion; }
  void SetOnDeletion(const TLVDeletedEvent& V) { FOnDeletion = V; }
  const TLVEditingEvent& OnEditing() const { return FOnEditing; }
  void SetOnEditing(const TLVEditingEvent& V) { FOnEditing = V; }
  const TLVEditedEvent& OnEdited() const { return FOnEdited; }
  void SetOnEdited(const TLVEditedEvent& V) { FOnEdited = V; }
  const TLVCompareEvent& OnCompare() const { return FOnCompare; }
  void SetOnCompare(const TLVCompareEvent& V) { FOnCompare = V; }
  const TLVDrawItemEvent& OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(const TLVDrawItemEvent& V) { FOnDrawItem = V; }
  const TLVNotifyEvent& OnGetImageIndex() const { return FOnGetImageIndex; }
  void SetOnGetImageIndex(const TLVNotifyEvent& V) { FOnGetImageIndex = V; }
  const TLVSubItemImageEvent& OnGetSubItemImage() const { return FOnGetSubItemImage; }
  void SetOnGetSubItemImage(const TLVSubItemImageEvent& V) { FOnGetSubItemImage = V; }
  const TLVCreateItemClassEvent& OnCreateItemClass() const { return FOnCreateItemClass; }
  void SetOnCreateItemClass(const TLVCreateItemClassEvent& V) { FOnCreateItemClass = V; }
  const TLVInfoTipEvent& OnInfoTip() const { return FOnInfoTip; }
  void SetOnInfoTip(const TLVInfoTipEvent& V) { FOnInfoTip = V; }
  const TLVOwnerDataEvent& OnData() const { return FOnData; }
  void SetOnData(const TLVOwnerDataEvent& V) { FOnData = V; }
  const TLVOwnerDataFindEvent& OnDataFind() const { return FOnDataFind; }
  void SetOnDataFind(const TLVOwnerDataFindEvent& V) { FOnDataFind = V; }
  const TLVOwnerDataHintEvent& OnDataHint() const { return FOnDataHint; }
  void SetOnDataHint(const TLVOwnerDataHintEvent& V) { FOnDataHint = V; }
  const TLVOwnerDataStateChangeEvent& OnDataStateChange() const { return FOnDataStateChange; }
  void SetOnDataStateChange(const TLVOwnerDataStateChangeEvent& V) { FOnDataStateChange = V; }
  const TLVCustomDrawEvent& OnCustomDraw() const { return FOnCustomDraw; }
  void SetOnCustomDraw(const TLVCustomDrawEvent& V) { FOnCustomDraw = V; }
  const TLVCustomDrawItemEvent& OnCustomDrawItem() const { return FOnCustomDrawItem; }
  void SetOnCustomDrawItem(const TLVCustomDrawItemEvent& V) { FOnCustomDrawItem = V; }
  const TLVCustomDrawSubItemEvent& OnCustomDrawSubItem() const { return FOnCustomDrawSubItem; }
  void SetOnCustomDrawSubItem(const TLVCustomDrawSubItemEvent& V) { FOnCustomDrawSubItem = V; }
  const TLVAdvancedCustomDrawEvent& OnAdvancedCustomDraw() const { return FOnAdvancedCustomDraw; }
  void SetOnAdvancedCustomDraw(const TLVAdvancedCustomDrawEvent& V) { FOnAdvancedCustomDraw = V; }
  const TLVAdvancedCustomDrawItemEvent& OnAdvancedCustomDrawItem() const { return FOnAdvancedCustomDrawItem; }
  void SetOnAdvancedCustomDrawItem(const TLVAdvancedCustomDrawItemEvent& V) { FOnAdvancedCustomDrawItem = V; }
  const TLVAdvancedCustomDrawSubItemEvent& OnAdvancedCustomDrawSubItem() const { return FOnAdvancedCustomDrawSubItem; }
  void SetOnAdvancedCustomDrawSubItem(const TLVAdvancedCustomDrawSubItemEvent& V) {
    FOnAdvancedCustomDrawSubItem = V;
  }

  void Dispatch(TMessage& Message) override;
  // Like the tab control's TC, this sends through Perform, so the control's WindowProc sees each
  // list-view message.
  LRESULT LV(UINT Msg, WPARAM WParam, LPARAM LParam) { return Perform(Msg, WParam, LParam); }

 protected:
  // The item, column and options classes call the view's protected members through these friends.
  friend class TListItems;
  friend class TListItem;
  friend class TListColumns;
  friend class TListColumn;
  friend class TIconOptions;
  friend class TSubItems;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // LVN_ITEMCHANGING: OnChanging.
  virtual bool CanChange(TListItem* Item, TItemChange Change);
  // LVN_ITEMCHANGED: OnChange, then OnSelectItem or OnItemChecked.
  virtual void Change(TListItem* Item, TItemChange Change);
  virtual bool CanEdit(TListItem* Item);
  virtual void Edit(const LVITEMW& Item);
  virtual void InsertItem(TListItem* Item);
  virtual void Delete(TListItem* Item);
  virtual void ColClick(TListColumn* Column);
  virtual void DrawItem(TListItem* Item, const TRect& Rect, TOwnerDrawState State);
  virtual TListItem* CreateListItem();
  // OnGetImageIndex, asked as an item goes to the window.
  virtual void GetImageIndex(TListItem* Item);
  DWORD ExtendedStyle() const;
  void UpdateExtendedStyle();
  void UpdateColumns();
  void UpdateColumn(Integer Index);
  void UpdateItem(TListItem* Item);
  void SendItem(TListItem* Item, Integer Index);
  // Reads an lParam back as the TListItem* the window was given for that item.
  TListItem* ItemOf(LPARAM Param) const { return reinterpret_cast<TListItem*>(Param); }
  // Re-reads the window's order of items after it sorted them.
  void SyncOrder();

 private:
  // Receives the field by reference, so one body serves all three image lists.
  void SetImageList(TCustomImageList*& Field, TCustomImageList* Value, WPARAM Kind);
  void ImageListChange(TObject* Sender);
  // Gives the auto-sized columns the width the others leave; Appended: the
  // one change since the last call was that column's addition.
  void ResizeAutoColumns(TListColumn* Appended = nullptr);
  // Column's width may have changed: the others' sum follows.
  void ColumnResized(TListColumn* Column);
  // What the last ResizeAutoColumns summed, while FAutoColumnsKnown.
  std::vector<TListColumn*> FAutoColumns;
  Integer FFixedWidth = 0;
  bool FAutoColumnsKnown = false;
  // The items, columns, icon options, change link and canvas are held by unique pointers.
  std::unique_ptr<TListItems> FListItems;
  std::unique_ptr<TListColumns> FListColumns;
  std::unique_ptr<TIconOptions> FIconOptions;
  std::unique_ptr<TChangeLink> FImageChangeLink;
  std::unique_ptr<TControlCanvas> FCanvas;
  std::vector<Integer> FSavedOrder;  // column order while there is no window
  // Plain pointers, like the tab control's FImages; Notification is overridden here as well.
  TCustomImageList *FSmallImages = nullptr, *FLargeImages = nullptr, *FStateImages = nullptr;
  TViewStyle FViewStyle = vsIcon;
  TSortType FSortType = stNone;
  TBorderStyle FBorderStyle = bsSingle;
  THotTrackStyles FHotTrackStyles;
  Cardinal FHoverTime = Cardinal(-1);
  Integer FAllocBy = 0;
  // The initial values equal the published defaults: column headers shown, column click on,
  // selection hidden, and every other flag off.
  bool FShowColumnHeaders = true, FColumnClick = true, FFullDrag = false, FGridLines = false, FRowSelect = false,
       FCheckboxes = false, FHotTrack = false, FMultiSelect = false, FHideSelection = true, FReadOnly = false,
       FOwnerDraw = false, FOwnerData = false, FShowWorkAreas = false, FFlatScrollBars = false;
  bool FSending = false;  // items going to the window: no OnChange
  bool FInDestroyWnd = false;
  bool FRestoring = false;  // CreateWnd hands the window the items it already had
  TLVChangeEvent FOnChange;
  TLVChangingEvent FOnChanging;
  TLVSelectItemEvent FOnSelectItem;
  TLVCheckedItemEvent FOnItemChecked;
  TLVColumnClickEvent FOnColumnClick;
  TLVColumnRClickEvent FOnColumnRightClick;
  TNotifyEvent FOnColumnDragged;
  TLVDeletedEvent FOnInsert, FOnDeletion;
  TLVEditingEvent FOnEditing;
  TLVEditedEvent FOnEdited;
  TLVCompareEvent FOnCompare;
  TLVDrawItemEvent FOnDrawItem;
  TLVNotifyEvent FOnGetImageIndex;
  TLVSubItemImageEvent FOnGetSubItemImage;
  TLVCreateItemClassEvent FOnCreateItemClass;
  TLVInfoTipEvent FOnInfoTip;
  TLVOwnerDataEvent FOnData;
  TLVOwnerDataFindEvent FOnDataFind;
  TLVOwnerDataHintEvent FOnDataHint;
  TLVOwnerDataStateChangeEvent FOnDataStateChange;
  TLVCustomDrawEvent FOnCustomDraw;
  TLVCustomDrawItemEvent FOnCustomDrawItem;
  TLVCustomDrawSubItemEvent FOnCustomDrawSubItem;
  TLVAdvancedCustomDrawEvent FOnAdvancedCustomDraw;
  TLVAdvancedCustomDrawItemEvent FOnAdvancedCustomDrawItem;
  TLVAdvancedCustomDrawSubItemEvent FOnAdvancedCustomDrawSubItem;
};

// The list view's published properties, for its descendants to publish.
#define QN_LIST_VIEW_PROPS(C)                                                                                         \
  P.Property(u"Action", &TControl::Action, &TControl::SetAction);                                                                     \
  P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);                                                        \
  P.Property(u"AllocBy", &TCustomListView::AllocBy, &TCustomListView::SetAllocBy).Default(0);                                         \
  P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});                                 \
  P.Property(u"BevelEdges", &TWinControl::BevelEdges, &TWinControl::SetBevelEdges)                                                    \
      .Default(TBevelEdges{beLeft, beTop, beRight, beBottom});                                                                        \
  P.Property(u"BevelInner", &TWinControl::BevelInner, &TWinControl::SetBevelInner).Default(bvRaised);                                 \
  P.Property(u"BevelKind", &TWinControl::BevelKind, &TWinControl::SetBevelKind).Default(bkNone);                                      \
  P.Property(u"BevelOuter", &TWinControl::BevelOuter, &TWinControl::SetBevelOuter).Default(bvLowered);                                \
  P.Property(u"BevelWidth", &TWinControl::BevelWidth, &TWinControl::SetBevelWidth).Default(1);                                        \
  P.Property(u"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored(&TControl::IsBiDiModeStored);                           \
  P.Property(u"BorderStyle", &TCustomListView::BorderStyle, &TCustomListView::SetBorderStyle).Default(bsSingle);                      \
  P.Property(u"BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth).Default(0);                                     \
  P.Property(u"Checkboxes", &TCustomListView::Checkboxes, &TCustomListView::SetCheckboxes).Default(false);                            \
  P.Property(u"Color", &TControl::Color, &TControl::SetColor).Stored(&TControl::IsColorStored).TypeName(u"TColor").Default(clWindow); \
  P.Property(u"Columns", &TCustomListView::Columns, &TCustomListView::SetColumns);                                                    \
  P.Property(u"ColumnClick", &TCustomListView::ColumnClick, &TCustomListView::SetColumnClick).Default(true);                          \
  P.Property(u"Constraints", &TControl::Constraints, &TControl::SetConstraints);                                                      \
  P.Property(u"Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Stored(&TWinControl::IsCtl3DStored);                              \
  QN_KEPT(TComponent*, CustomHint);                                                                                                   \
  P.Property(u"DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false);                        \
  P.Property(u"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).TypeName(u"TCursor").Default(crDrag);                    \
  P.Property(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);                                               \
  P.Property(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);                                             \
  P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true).Stored(&TControl::IsEnabledStored);                 \
  P.Property(u"Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);                                           \
  P.Property(u"FlatScrollBars", &TCustomListView::FlatScrollBars, &TCustomListView::SetFlatScrollBars)                                \
      .Default(false);                                                                                                                \
  P.Property(u"FullDrag", &TCustomListView::FullDrag, &TCustomListView::SetFullDrag).Default(false);                                  \
  P.Property(u"GridLines", &TCustomListView::GridLines, &TCustomListView::SetGridLines).Default(false);                               \
  QN_KEPT(TCustomImageList*, GroupHeaderImages);                                                                                      \
  QN_KEPT(bool, GroupView).Default(false);                                                                                            \
  P.Property(u"HideSelection", &TCustomListView::HideSelection, &TCustomListView::SetHideSelection).Default(true);                    \
  P.Property(u"HotTrack", &TCustomListView::HotTrack, &TCustomListView::SetHotTrack).Default(false);                                  \
  P.Property(u"HotTrackStyles", &TCustomListView::HotTrackStyles, &TCustomListView::SetHotTrackStyles)                                \
      .Default(THotTrackStyles{});                                                                                                    \
  P.Property(u"HoverTime", &TCustomListView::HoverTime, &TCustomListView::SetHoverTime).Default(Cardinal(-1));                        \
  P.Property(u"IconOptions", &TCustomListView::IconOptions, &TCustomListView::SetIconOptions);                                        \
  P.Property(u"LargeImages", &TCustomListView::LargeImages, &TCustomListView::SetLargeImages);                                        \
  P.Property(u"MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect).Default(false);                         \
  P.Property(u"OwnerData", &TCustomListView::OwnerData, &TCustomListView::SetOwnerData).Default(false);                               \
  P.Property(u"OwnerDraw", &TCustomListView::OwnerDraw, &TCustomListView::SetOwnerDraw).Default(false);                               \
  P.Property(u"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);                               \
  P.Property(u"ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(true);                                  \
  QN_KEPT(bool, ParentCustomHint).Default(true);                                                                                      \
  QN_KEPT(bool, ParentDoubleBuffered).Default(true);                                                                                  \
  P.Property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);                               \
  P.Property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu<TPopupMenu>);                                                \
  P.Property(u"ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly).Default(false);                                  \
  P.Property(u"RowSelect", &TCustomListView::RowSelect, &TCustomListView::SetRowSelect).Default(false);                               \
  P.Property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);                                       \
  P.Property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);                                           \
  P.Property(u"ShowColumnHeaders", &TCustomListView::ShowColumnHeaders, &TCustomListView::SetShowColumnHeaders)                       \
      .Default(true);                                                                                                                 \
  P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);                           \
  P.Property(u"ShowWorkAreas", &TCustomListView::ShowWorkAreas, &TCustomListView::SetShowWorkAreas).Default(false);                   \
  P.Property(u"SmallImages", &TCustomListView::SmallImages, &TCustomListView::SetSmallImages);                                        \
  P.Property(u"SortType", &TCustomListView::SortType, &TCustomListView::SetSortType).Default(stNone);                                 \
  P.Property(u"StateImages", &TCustomListView::StateImages, &TCustomListView::SetStateImages);                                        \
  QN_KEPT(TStyleElements, StyleElements).Default(AllStyleElements);                                                                   \
  QN_KEPT(String, StyleName);                                                                                                         \
  P.Property(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);                                             \
  P.Property(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);                                              \
  QN_KEPT_OBJECT(TTouchManager, Touch);                                                                                               \
  P.Property(u"ViewStyle", &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle).Default(vsIcon);                              \
  P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true).Stored(&TControl::IsVisibleStored);                 \
  P.Property(u"OnAdvancedCustomDraw", &TCustomListView::OnAdvancedCustomDraw,                                                         \
      &TCustomListView::SetOnAdvancedCustomDraw);                                                                                     \
  P.Property(u"OnAdvancedCustomDrawItem", &TCustomListView::OnAdvancedCustomDrawItem,                                                 \
      &TCustomListView::SetOnAdvancedCustomDrawItem);                                                                                 \
  P.Property(u"OnAdvancedCustomDrawSubItem", &TCustomListView::OnAdvancedCustomDrawSubItem,                                           \
      &TCustomListView::SetOnAdvancedCustomDrawSubItem);                                                                              \
  P.Property(u"OnChange", &TCustomListView::OnChange, &TCustomListView::SetOnChange);                                                 \
  P.Property(u"OnChanging", &TCustomListView::OnChanging, &TCustomListView::SetOnChanging);                                           \
  P.Property(u"OnClick", &TControl::OnClick, &TControl::SetOnClick).Stored(&TControl::IsOnClickStored);                               \
  P.Property(u"OnColumnClick", &TCustomListView::OnColumnClick, &TCustomListView::SetOnColumnClick);                                  \
  P.Property(u"OnColumnDragged", &TCustomListView::OnColumnDragged, &TCustomListView::SetOnColumnDragged);                            \
  P.Property(u"OnColumnRightClick", &TCustomListView::OnColumnRightClick, &TCustomListView::SetOnColumnRightClick);                   \
  P.Property(u"OnCompare", &TCustomListView::OnCompare, &TCustomListView::SetOnCompare);                                              \
  P.Property(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);                                             \
  P.Property(u"OnCustomDraw", &TCustomListView::OnCustomDraw, &TCustomListView::SetOnCustomDraw);                                     \
  P.Property(u"OnCustomDrawItem", &TCustomListView::OnCustomDrawItem, &TCustomListView::SetOnCustomDrawItem);                         \
  P.Property(u"OnCustomDrawSubItem", &TCustomListView::OnCustomDrawSubItem,                                                           \
      &TCustomListView::SetOnCustomDrawSubItem);                                                                                      \
  P.Property(u"OnCreateItemClass", &TCustomListView::OnCreateItemClass, &TCustomListView::SetOnCreateItemClass);                      \
  P.Property(u"OnData", &TCustomListView::OnData, &TCustomListView::SetOnData);                                                       \
  P.Property(u"OnDataFind", &TCustomListView::OnDataFind, &TCustomListView::SetOnDataFind);                                           \
  P.Property(u"OnDataHint", &TCustomListView::OnDataHint, &TCustomListView::SetOnDataHint);                                           \
  P.Property(u"OnDataStateChange", &TCustomListView::OnDataStateChange, &TCustomListView::SetOnDataStateChange);                      \
  P.Property(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);                                                         \
  P.Property(u"OnDeletion", &TCustomListView::OnDeletion, &TCustomListView::SetOnDeletion);                                           \
  P.Property(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);                                                         \
  P.Property(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);                                                         \
  P.Property(u"OnDrawItem", &TCustomListView::OnDrawItem, &TCustomListView::SetOnDrawItem);                                           \
  P.Property(u"OnEdited", &TCustomListView::OnEdited, &TCustomListView::SetOnEdited);                                                 \
  P.Property(u"OnEditing", &TCustomListView::OnEditing, &TCustomListView::SetOnEditing);                                              \
  P.Property(u"OnEndDock", &TControl::OnEndDock, &TControl::SetOnEndDock);                                                            \
  P.Property(u"OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);                                                            \
  P.Property(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);                                                            \
  P.Property(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);                                                               \
  QN_KEPT(TGestureEvent, OnGesture);                                                                                                  \
  P.Property(u"OnGetImageIndex", &TCustomListView::OnGetImageIndex, &TCustomListView::SetOnGetImageIndex);                            \
  P.Property(u"OnGetSubItemImage", &TCustomListView::OnGetSubItemImage, &TCustomListView::SetOnGetSubItemImage);                      \
  P.Property(u"OnInfoTip", &TCustomListView::OnInfoTip, &TCustomListView::SetOnInfoTip);                                              \
  P.Property(u"OnInsert", &TCustomListView::OnInsert, &TCustomListView::SetOnInsert);                                                 \
  P.Property(u"OnItemChecked", &TCustomListView::OnItemChecked, &TCustomListView::SetOnItemChecked);                                  \
  P.Property(u"OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown);                                                      \
  P.Property(u"OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress);                                                   \
  P.Property(u"OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp);                                                            \
  P.Property(u"OnMouseActivate", &TControl::OnMouseActivate, &TControl::SetOnMouseActivate);                                          \
  P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);                                                      \
  P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);                                                   \
  P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);                                                   \
  P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);                                                      \
  P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);                                                            \
  P.Property(u"OnSelectItem", &TCustomListView::OnSelectItem, &TCustomListView::SetOnSelectItem);                                     \
  P.Property(u"OnStartDock", &TControl::OnStartDock, &TControl::SetOnStartDock);                                                      \
  P.Property(u"OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);

// The list view with every property of QN_LIST_VIEW_PROPS published and nothing else added.
class TListView : public TCustomListView {
  QN_CLASS_CREATE(TListView, TCustomListView, TComponent)
 public:
  explicit TListView(TComponent* AOwner) : TCustomListView(AOwner) {}

  QN_PUBLISHED_DECL(TListView) { QN_LIST_VIEW_PROPS(TListView) }
};

}  // namespace vcl

#include "platform/rtl/MacroShieldEnd.h"
