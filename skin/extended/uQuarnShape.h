// uQuarnShape: a control that draws one anti-aliased figure — circle,
// ellipse, rectangle, rounded rectangle or square, square, or SVG path data —
// filled with a translucent brush and outlined with a solid, dotted or
// dashed pen.
#pragma once
#include "platform/rtl/MacroShield.h"

#include <memory>

#include "skin/extended/uQuarnGraphics.h"
#include "skin/foundation/uQuarnCtrls.h"

namespace qn {

// The kinds a shape can take. Only skSVG draws from SvgPath; BuildOutline returns an empty outline
// for it.
enum class TQnShapeKind { skCircle, skEllipse, skRectangle, skRoundRect, skRoundSquare, skSquare, skSVG };
QN_ENUM_NAMES(TQnShapeKind, skCircle, skEllipse, skRectangle, skRoundRect, skRoundSquare, skSquare, skSVG)
using enum TQnShapeKind;

// Holds the figure's settings and owns its pen and brush; TQuarnShape below only publishes them.
class TQuarnCustomShape : public TQuarnCustomControl {
  QN_CLASS_CREATE(TQuarnCustomShape, TQuarnCustomControl, TComponent)
 public:
  explicit TQuarnCustomShape(TComponent* AOwner);
  ~TQuarnCustomShape() override;

  // A Byte, so the range is 0 to 255; it starts at 255, the same as the published default.
  Byte Alpha() const { return FAlpha; }
  void SetAlpha(Byte Value);
  TQnShapeKind Shape() const { return FShape; }
  void SetShape(TQnShapeKind Value);
  // The owned settings; the setters copy into them.
  TQnBrush* Brush() const { return FBrush.get(); }
  // Copies Value's settings into the owned brush and keeps the pointer it already had, so callers
  // keep ownership of Value.
  void SetBrush(TQnBrush* Value);
  TQnPen* Pen() const { return FPen.get(); }
  // Copies into the owned pen, the same way SetBrush does.
  void SetPen(TQnPen* Value);
  Integer RoundRadius() const { return FRoundRadius; }
  // Values below 1 become 1; repaints only a rounded kind.
  void SetRoundRadius(Integer Value);
  const String& SvgPath() const { return FSvgPath; }
  // Repaints only the SVG kind.
  void SetSvgPath(const String& Value);

  // The outline of the current kind at the control's size, as DrawBody
  // fills and strokes it; empty for the SVG kind.
  TArrayOfFloatPoint BuildOutline() const;

 protected:
  // Paints the figure into the control's back buffer.
  void DrawBody(TBitmap32* Buffer) override;
  void DrawSvg(TBitmap32* Buffer);
  // Has the notify-event signature, so it can be set as a change handler.
  void StyleChanged(TObject* Sender);

  // These initial values match the Default() values published in TQuarnShape. A value equal to its
  // default is not written to the form file, so the two must change together.
  TQnShapeKind FShape = skCircle;
  Byte FAlpha = 255;
  // The pen and brush belong to the control and are destroyed with it.
  std::unique_ptr<TQnPen> FPen;
  std::unique_ptr<TQnBrush> FBrush;
  // Used only by the rounded kinds; kept at 1 or more by SetRoundRadius.
  Integer FRoundRadius = 8;
  String FSvgPath;
};

// The form-ready shape: it adds no behaviour and lists the properties that are streamed and shown
// at design time.
class TQuarnShape : public TQuarnCustomShape {
  QN_CLASS_CREATE(TQuarnShape, TQuarnCustomShape, TComponent)
 public:
  explicit TQuarnShape(TComponent* AOwner) : TQuarnCustomShape(AOwner) {}

  QN_PUBLISHED_DECL(TQuarnShape) {
    QN_PROP(Alpha).Default(255);
    QN_PROP(Shape).Default(skCircle);
    QN_PROP(Brush);
    QN_PROP(Pen);
    QN_PROP(RoundRadius).Default(8);
    QN_PROP(SvgPath);
    // Color is published with clWhite as its default.
    QN_PROP(Color).TypeName(u"TColor").Default(clWhite);
    P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    // The anchors are written only when IsAnchorsStored allows it; akLeft and akTop together are
    // the default.
    P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});
    P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    P.Property(u"Hint", &TControl::Hint, &TControl::SetHint);
    P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored).Default(false);
    P.Property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu<TPopupMenu>);
    P.Property(u"DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered);
    P.Property(u"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Default(crDrag);
    P.Property(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Property(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
    P.Property(u"OnCanResize", &TControl::OnCanResize, &TControl::SetOnCanResize);
    P.Property(u"OnClick", &TControl::OnClick, &TControl::SetOnClick);
    P.Property(u"OnConstrainedResize", &TControl::OnConstrainedResize, &TControl::SetOnConstrainedResize);
    P.Property(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
    P.Property(u"OnDockDrop", &TWinControl::OnDockDrop, &TWinControl::SetOnDockDrop);
    P.Property(u"OnDockOver", &TWinControl::OnDockOver, &TWinControl::SetOnDockOver);
    P.Property(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);
    P.Property(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);
    P.Property(u"OnEndDock", &TControl::OnEndDock, &TControl::SetOnEndDock);
    P.Property(u"OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
    P.Property(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
    P.Property(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);
    P.Property(u"OnGetSiteInfo", &TWinControl::OnGetSiteInfo, &TWinControl::SetOnGetSiteInfo);
    P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
    P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
    P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
    P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
    P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
    P.Property(u"OnResize", &TControl::OnResize, &TControl::SetOnResize);
    P.Property(u"OnStartDock", &TControl::OnStartDock, &TControl::SetOnStartDock);
    P.Property(u"OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
    P.Property(u"OnUnDock", &TWinControl::OnUnDock, &TWinControl::SetOnUnDock);
  }
};

void InitQuarnShape();

}  // namespace qn

#include "platform/rtl/MacroShieldEnd.h"
