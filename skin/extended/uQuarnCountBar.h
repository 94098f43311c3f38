// uQuarnCountBar: a pager built on the icon button list: cells for "first",
// "previous", a window of page numbers, a "..." skip cell with the last
// page, "next" and "last". The focused number cell is the current page.
#pragma once
#include "platform/rtl/MacroShield.h"

#include <memory>

#include "skin/extended/uQuarnIconButtonList.h"

namespace qn {

// ckNum cells carry a page and can take focus. The other kinds are commands: their cells refuse
// focus and run an action.
enum class TCountKind { ckNum, ckPrevious, ckNext, ckSkip, ckFirst, ckLast };
QN_ENUM_NAMES(TCountKind, ckNum, ckPrevious, ckNext, ckSkip, ckFirst, ckLast)
using enum TCountKind;
using TCountKinds = TSet<TCountKind>;
QN_TYPE_NAME(TCountKinds)

// One per cell, hung on the cell's data pointer and freed with it.
struct TCountDataRec {
  String Caption;
  // The page for a ckNum cell; AddCell gives -1 to every command cell.
  Integer Value = -1;
  TCountKind Kind = ckNum;
};

class TQuarnCustomCountBar : public TQuarnCustomIconButtonList {
  QN_CLASS_CREATE(TQuarnCustomCountBar, TQuarnCustomIconButtonList, TComponent)
 public:
  explicit TQuarnCustomCountBar(TComponent* AOwner);
  // Clears the cells before the base destructor runs, so each record is deleted.
  ~TQuarnCustomCountBar() override;

  // Makes page Value current; False, doing nothing, outside 1 .. NumCount.
  bool SkipTo(Integer Value);
  // Rebuilds the cells around page Value; True when it got a number cell.
  bool ResetBar(Integer Value, bool Flag = false);
  // Returns the index of the first number cell holding page Value, or -1 when no cell does.
  Integer IndexOfValue(Integer Value);
  // Each runs the same action and raises the same event as pressing the matching cell.
  void FirstClick() { DoFirstClick(); }
  void PreviousClick() { DoPreviousClick(); }
  void NextClick() { DoNextClick(); }
  void LastClick() { DoLastClick(); }
  // The cell's record, or nil.
  static TCountDataRec* Rec(TQnIconButtonItem* Item) { return static_cast<TCountDataRec*>(Item->Data()); }

  TCountKinds Kinds() const { return FKinds; }
  // Rebuilds the bar from page 1 when the set changes.
  void SetKinds(TCountKinds Value);
  Cardinal NumCount() const { return FNumCount; }
  // Stores the count and rebuilds from page 1. The constructor sets 5.
  void SetNumCount(Cardinal Value);
  TFont* FontFocus() const { return FFontFocus.get(); }
  // Copies the given font's settings into the bar's own font; the bar keeps ownership of its font.
  void SetFontFocus(TFont* Value) { FFontFocus->Assign(Value); }
  TColor ColorNormal() const { return FColorNormal; }
  // Only stored: the next paint shows it. SetColorFocus works the same way.
  void SetColorNormal(TColor Value) { FColorNormal = Value; }
  TColor ColorFocus() const { return FColorFocus; }
  void SetColorFocus(TColor Value) { FColorFocus = Value; }
  Integer MaxItems() const { return FMaxItems; }
  // A value of 0 or less leaves the number window as wide as the bar allows; a positive value caps
  // its width. Either change rebuilds from page 1.
  void SetMaxItems(Integer Value);
  // The current page. It can be set without any number cell when the bar has no room for one.
  Cardinal FocusNum() const { return FFocusNum; }
  // The first and last pages of the number window, not counting the last-page cell after "...". A
  // NumEnd of 0 means no window was laid out.
  Cardinal NumBegin() const { return FNumBegin; }
  Cardinal NumEnd() const { return FNumEnd; }

  const TNotifyEvent& OnNextClick() const { return FOnNextClick; }
  void SetOnNextClick(const TNotifyEvent& Value) { FOnNextClick = Value; }
  const TNotifyEvent& OnPreviousClick() const { return FOnPreviousClick; }
  void SetOnPreviousClick(const TNotifyEvent& Value) { FOnPreviousClick = Value; }
  // Only reports the press; the bar itself does not move.
  const TNotifyEvent& OnSkipClick() const { return FOnSkipClick; }
  void SetOnSkipClick(const TNotifyEvent& Value) { FOnSkipClick = Value; }
  // Raised when a number cell takes focus, or when SkipTo stores a page that has no cell.
  const TNotifyEvent& OnNumChanged() const { return FOnNumChanged; }
  void SetOnNumChanged(const TNotifyEvent& Value) { FOnNumChanged = Value; }
  const TNotifyEvent& OnFirstClick() const { return FOnFirstClick; }
  void SetOnFirstClick(const TNotifyEvent& Value) { FOnFirstClick = Value; }
  const TNotifyEvent& OnLastClick() const { return FOnLastClick; }
  void SetOnLastClick(const TNotifyEvent& Value) { FOnLastClick = Value; }

  // Rebuilds the layout after the base has scaled, since the cell extent depends on the DPI.
  void ScaleControlsForDpi(Integer NewPPI) override;

 protected:
  // Overriding replaces both the page move and the event raised after it.
  virtual void DoNextClick();
  virtual void DoPreviousClick();
  virtual void DoFirstClick();
  virtual void DoLastClick();

  void DoDrawItem(TBitmap32* Buffer, TQnIconButtonItem* Item) override;
  void DoFreeItem(TObject* Sender, TQnIconButtonItem* Item) override;
  void DoFocusChanging(TObject* Sender, Integer OldIndex, Integer NewIndex, bool& Allow) override;
  void DoGetCursor(TCursor& Cursor) override;

  void AddCell(const String& Caption, Integer Value, TCountKind Kind);

  // Owned by the bar; it is used for the focused cell's caption.
  std::unique_ptr<TFont> FFontFocus;
  TColor FColorFocus = static_cast<TColor>(0x004966FE);
  TColor FColorNormal = static_cast<TColor>(0x00EEEEEE);
  TNotifyEvent FOnSkipClick, FOnPreviousClick, FOnNextClick;
  // 0 until the constructor sets 5, so that first SetNumCount call always rebuilds.
  Cardinal FNumCount = 0;
  // The first ResetBar replaces these starting values.
  Cardinal FNumBegin = 1, FNumEnd = 5;
  Cardinal FFocusNum = 1;
  TNotifyEvent FOnNumChanged;
  // Matches the published default of Kinds.
  TCountKinds FKinds{ckNum, ckPrevious, ckNext, ckSkip};
  Integer FMaxItems = 0;
  TNotifyEvent FOnLastClick, FOnFirstClick;
};

class TQuarnCountBar : public TQuarnCustomCountBar {
  QN_CLASS_CREATE(TQuarnCountBar, TQuarnCustomCountBar, TComponent)
 public:
  explicit TQuarnCountBar(TComponent* AOwner) : TQuarnCustomCountBar(AOwner) {}

  // The defaults here repeat the values the constructor sets, among them NumCount 5, cells of 28
  // and a white Color, so unchanged values are not written.
  QN_PUBLISHED_DECL(TQuarnCountBar) {
    QN_PROP(Kinds).Default(TCountKinds{ckNum, ckPrevious, ckNext, ckSkip});
    QN_PROP(NumCount).Default(5);
    QN_PROP(FontFocus);
    QN_PROP(ColorNormal).TypeName(u"TColor").Default(static_cast<TColor>(0x00EEEEEE));
    QN_PROP(ColorFocus).TypeName(u"TColor").Default(static_cast<TColor>(0x004966FE));
    QN_PROP(AlignWithItems).Default(ihaCenter);
    QN_PROP(AlignVerticalWithItems).Default(ihavTop);
    QN_PROP(CaptionVisible).Default(true);
    QN_PROP(ItemWidth).Default(28);
    QN_PROP(ItemHeight).Default(28);
    QN_PROP(ItemSpaceSize).Default(3);
    QN_PROP(MarginBorderSize).Default(3);
    QN_PROP(BorderSides).Default(TSides{});
    // Declared with what the constructor sets, so every other value is
    // written and read back.
    QN_PROP(Alpha).Default(255);
    QN_PROP(BorderColor).TypeName(u"TColor").Default(static_cast<TColor>(0x00D9CBBA));
    QN_PROP(Color).TypeName(u"TColor").Default(clWhite);
    QN_PROP(BackgroundImage).TypeName(u"TQnResID");
    QN_PROP(BackgroundOffsetX).Default(0);
    QN_PROP(BackgroundOffsetY).Default(0);
    QN_PROP(DoubleBorder).Default(true);
    QN_PROP(Font);
    QN_PROP(OnNextClick).TypeName(u"TNotifyEvent");
    QN_PROP(OnPreviousClick).TypeName(u"TNotifyEvent");
    QN_PROP(OnSkipClick).TypeName(u"TNotifyEvent");
    QN_PROP(OnNumChanged).TypeName(u"TNotifyEvent");
    QN_PROP(OnDrawItem).TypeName(u"TQnIconButtonItemDrawEnvent");
    QN_PROP(OnGetCursor).TypeName(u"TQnGetCursorEvent");
    QN_PROP(OnHotChanged).TypeName(u"TItemHotIndexEvent");
    QN_PROP(OnFocusChanging).TypeName(u"TStateChangeIndexEvent");
    // These are published straight from TControl's own getters and setters.
    P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});
    P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  }
};

// Registers the published class so it can be found by its name.
void InitQuarnCountBar();

}  // namespace qn

#include "platform/rtl/MacroShieldEnd.h"
