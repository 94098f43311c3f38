// uQuarnSplitter: a thin bar aligned beside another aligned control that
// resizes it by dragging. While the button is held only an inverted line
// follows the pointer over the parent; the sibling takes its new size on
// release. Escape, through the key handler the splitter borrows from the
// form's active control, ends the drag without a change.
#pragma once
#include "platform/rtl/MacroShield.h"

#include "platform/vcl/Forms.h"
#include "skin/foundation/uQuarnCtrls.h"

namespace qn {

using TSplitterCanResizeEvent = TEvent<void(TObject* Sender, Integer& NewSize, bool& Accept)>;

// The values are registered by name so that ResizeType can be streamed.
enum class TQnResizeType : Byte { rtDot, rtNone };
QN_ENUM_NAMES(TQnResizeType, rtDot, rtNone)
using enum TQnResizeType;

// The splitter sizes a sibling aligned on the same side. While dragging, it keeps the sibling, the
// proposed size and the drawn line as state, and the sibling is changed only when the drag ends.
class TQuarnSplitter : public TQuarnCustomControl {
  QN_CLASS_CREATE(TQuarnSplitter, TQuarnCustomControl, TComponent)
 public:
  explicit TQuarnSplitter(TComponent* AOwner);
  ~TQuarnSplitter() override;

  bool AutoSnap() const { return FAutoSnap; }
  void SetAutoSnap(bool Value) { FAutoSnap = Value; }
  Integer MinSize() const { return FMinSize; }
  // Sizes start at 1: a smaller one is taken as 1.
  void SetMinSize(Integer Value) { FMinSize = Value < 1 ? 1 : Value; }
  TQnResizeType ResizeType() const { return FResizeType; }
  void SetResizeType(TQnResizeType Value);
  TColor DotColor() const { return FDotColor; }
  void SetDotColor(TColor Value);
  const TSplitterCanResizeEvent& OnCanResize() const { return FOnCanResize; }
  void SetOnCanResize(const TSplitterCanResizeEvent& Value) { FOnCanResize = Value; }
  const TNotifyEvent& OnMoved() const { return FOnMoved; }
  void SetOnMoved(const TNotifyEvent& Value) { FOnMoved = Value; }

  // The drag's state, for tests and descendants.
  TControl* SizedControl() const { return FControl; }
  bool LineVisible() const { return FLineVisible; }
  Integer MaxSize() const { return FMaxSize; }
  Integer NewSize() const { return FNewSize; }
  Integer Split() const { return FSplit; }

  QN_PUBLISHED_DECL(TQuarnSplitter) {
    // Each Default must equal the matching field initializer below (MinSize 30, AutoSnap true,
    // ResizeType rtDot, the dot colour). A value equal to its default is not written, so reading
    // it back leaves whatever the initializer set.
    P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alLeft);
    QN_PROP(AutoSnap).Default(true);
    QN_PROP(ResizeType).Default(rtDot);
    P.Property(u"Cursor", &TControl::Cursor, &TControl::SetCursor).TypeName(u"TCursor").Default(crHSplit);
    QN_PROP(MinSize).Default(30);
    P.Property(u"Width", &TControl::Width, &TControl::SetWidth).Default(3);
    QN_PROP(DotColor).TypeName(u"TColor").Default(static_cast<TColor>(0x00E18C29));
    QN_PROP(Color).TypeName(u"TColor").Default(clWhite);
    P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});
    P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    P.Property(u"Hint", &TControl::Hint, &TControl::SetHint);
    P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored).Default(false);
    P.Property(u"OnClick", &TControl::OnClick, &TControl::SetOnClick);
    P.Property(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
    P.Property(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);
    P.Property(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
    P.Property(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);
    P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
    P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
    P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
    P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
    P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
    P.Property(u"OnResize", &TControl::OnResize, &TControl::SetOnResize);
    QN_PROP(OnCanResize).TypeName(u"TSplitterCanResizeEvent");
    QN_PROP(OnMoved).TypeName(u"TNotifyEvent");
  }

 protected:
  using TQuarnCustomControl::CanResize;
  using TQuarnCustomControl::DoCanResize;
  virtual bool CanResize(Integer& NewSize);
  virtual bool DoCanResize(Integer& NewSize);
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  virtual void StopSizing();
  void RequestAlign() override;
  void DrawBody(TBitmap32* Buffer) override;

  // The form's active control whose key handler is borrowed during a drag; FOldKeyDown keeps its
  // previous handler so it can be put back.
  TWinControl* FActiveControl = nullptr;
  bool FAutoSnap = true;
  // The sibling being sized; SizedControl exposes it.
  TControl* FControl = nullptr;
  // Where the pointer was pressed, which later moves are measured from.
  TPoint FDownPos;
  Integer FMinSize = 30;
  // The bounds and result of the current drag: the largest allowed size and the size proposed so
  // far.
  Integer FMaxSize = 0;
  Integer FNewSize = 0;
  TKeyEvent FOldKeyDown;
  Integer FOldSize = -1;
  HBRUSH FPrevBrush = nullptr;
  // Exposed by Split() for tests and descendants.
  Integer FSplit = 0;
  // Receives the proposed size by reference together with an Accept flag, so the handler can
  // adjust the size or refuse it.
  TSplitterCanResizeEvent FOnCanResize;
  TNotifyEvent FOnMoved;
  TQnResizeType FResizeType = rtDot;
  TColor FDotColor = static_cast<TColor>(0x00E18C29);
  // The DC the inverted line is drawn on. Drawing an inverted line again at the same place erases
  // it, so FLineVisible records whether one is currently shown.
  HDC FLineDC = nullptr;
  bool FLineVisible = false;
  std::unique_ptr<TBrush> FBrush;

 private:
  bool Designing() const { return ComponentState().Contains(csDesigning); }
  // Left or right alignment means the splitter moves sideways and sizes the sibling's width; top
  // or bottom alignment sizes its height.
  bool Horizontal() const { return Align() == alLeft || Align() == alRight; }
  TControl* FindControl();
  // Turns a pointer position into the sibling's proposed size and the matching split, returning
  // both through the reference arguments.
  void CalcSplitSize(Integer X, Integer Y, Integer& NewSize, Integer& Split);
  void UpdateSize(Integer X, Integer Y);
  void UpdateControlSize();
  void AllocateLineDC();
  void ReleaseLineDC();
  void DrawLine();
  // Installed on the borrowed active control during a drag.
  void FocusKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  HBITMAP FPatternBitmap = nullptr;
};

void InitQuarnSplitter();

}  // namespace qn

#include "platform/rtl/MacroShieldEnd.h"
