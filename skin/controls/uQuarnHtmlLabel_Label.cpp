// The HTML label: the skinned label's body with its caption drawn by the
// markup renderer, laid out as one block, with hot links.
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Cursors.h"
#include "skin/controls/uQuarnHtmlLabel.h"

namespace qn {

namespace {

// Styles come only from the markup: a bold label font would otherwise make
// every word bold and no </B> could end it. Measuring, hit-testing and
// drawing all start from the same font, taken again before every pass:
// the renderer leaves the size an unclosed FONT tag set, and the next pass
// would otherwise start from that size.
void TakeFont(TCanvas* Canvas, TFont* Font) {
  Canvas->Font()->Assign(Font);
  Canvas->Font()->SetStyle(TFontStyles());
}

}  // namespace

// The ratio is copied from the global at construction, so later changes to
// DefaultSuperSubScriptRatio do not reach existing labels. The stored check compares against the
// global as it is at write time, so such a label then gets its ratio written.
TQuarnCustomHtmlLabel::TQuarnCustomHtmlLabel(TComponent* AOwner)
    : TQuarnCustomLabel(AOwner), FSuperSubScriptRatio(DefaultSuperSubScriptRatio) {}

// Exact comparison: only a changed ratio triggers a repaint.
void TQuarnCustomHtmlLabel::SetSuperSubScriptRation(Double Value) {
  if (FSuperSubScriptRatio == Value) return;
  FSuperSubScriptRatio = Value;
  Invalidate();
}

bool TQuarnCustomHtmlLabel::ISuperSuperSubScriptRatioStored() const {
  return FSuperSubScriptRatio != DefaultSuperSubScriptRatio;
}

// The base stores the flag and calls AdjustBounds when it is turned on. When it is turned off,
// AdjustBounds returns at its !FAutoSize check, so the label keeps its current size.
void TQuarnCustomHtmlLabel::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  TQuarnCustomLabel::SetAutoSize(Value);
  AdjustBounds();
}

void TQuarnCustomHtmlLabel::AdjustBounds() {
  // While a form file is being read, with auto-size off, or with a rounded background, the bounds
  // stay as they are.
  if (ComponentState().Contains(csReading) || !FAutoSize || FRoundBackground) return;
  // The buffer, or a 1x1 bitmap when the buffer is empty; only its canvas font matters for
  // measuring.
  TCanvas* c = MeasuringBitmap()->Canvas();
  TakeFont(c, Font());
  const String text = Caption();
  const Integer w = ItemHTWidth(c, TRect(0, 0, 0, 0), TOwnerDrawState(), text, FSuperSubScriptRatio,
                                FHyperLinkFontHotColor);
  TakeFont(c, Font());
  const Integer h = ItemHTHeight(c, text, FSuperSubScriptRatio, FHyperLinkFontHotColor);
  // Left and Top are kept. The width is the widest rendered line. The height includes the
  // renderer's extra pixel, and an empty caption still gets one line.
  SetFittedBounds(Left(), Top(), w, h);
}

void TQuarnCustomHtmlLabel::Loaded() {
  TQuarnCustomLabel::Loaded();
  AdjustBounds();
}

// Unlike the other passes, this one measures with whatever font the canvas already holds. It keeps
// a copy and restores it after each pass, so both passes start alike and the caller's font comes
// back unchanged.
TRect TQuarnCustomHtmlLabel::ComputeLayoutRect(TBitmap32* Buffer) {
  TRect r = ClientRect();
  TCanvas* c = Buffer->Canvas();
  const String text = Caption();
  TFont keep;
  keep.Assign(c->Font());
  const Integer tw = ItemHTWidth(c, TRect(0, 0, 0, 0), TOwnerDrawState(), text, FSuperSubScriptRatio,
                                 FHyperLinkFontHotColor);
  c->Font()->Assign(&keep);
  const Integer th = ItemHTHeight(c, text, FSuperSubScriptRatio, FHyperLinkFontHotColor);
  c->Font()->Assign(&keep);
  // Only Left and Top move; Right and Bottom stay at the client edges. Example: client width 200,
  // text width 120: centred gives Left 40, right-justified gives Left 80. Text wider than the
  // client gives a negative Left.
  switch (FAlignmentHorizontal) {
    case taRightJustify: r.Left = r.Width() - tw; break;
    case taCenter: r.Left = (r.Width() - tw) / 2; break;
    case taLeftJustify: break;
  }
  switch (FAlignmentVertical) {
    // Example: client height 50, text height 18: bottom gives Top 32, centred gives Top 16.
    case taAlignBottom: r.Top = r.Height() - th; break;
    case taVerticalCenter: r.Top = (r.Height() - th) / 2; break;
    case taAlignTop: break;
  }
  // The mouse handlers hit-test against this rect, so they use the layout from the last paint.
  FLayoutRect = r;
  return r;
}

void TQuarnCustomHtmlLabel::PaintText(TBitmap32* Buffer) {
  Buffer->Font()->Assign(Font());
  TCanvas* c = Buffer->Canvas();
  TakeFont(c, Font());
  // A clear brush stops the text runs from painting over the body drawn beneath them.
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  const TRect r = ComputeLayoutRect(Buffer);
  const String text = Caption();
  if (Enabled()) {
    // Links under the last known mouse point are drawn in the hot colour.
    ItemHTDrawHL(c, r, TOwnerDrawState(), text, FMouseX, FMouseY, FSuperSubScriptRatio, FHyperLinkFontHotColor, 100);
    return;
  }
  // An embossed look: a highlight copy shifted by (1,1), then the shadow copy in place. The colour
  // is set after TakeFont because TakeFont brings back the label font's colour.
  const TOwnerDrawState disabled{TOwnerDrawStateItem::odDisabled};
  TRect shifted = r;
  OffsetRect(shifted, 1, 1);
  c->Font()->SetColor(clBtnHighlight);
  ItemHTDraw(c, shifted, disabled, text, FSuperSubScriptRatio, FHyperLinkFontHotColor, 100);
  TakeFont(c, Font());
  c->Font()->SetColor(clBtnShadow);
  ItemHTDraw(c, r, disabled, text, FSuperSubScriptRatio, FHyperLinkFontHotColor, 100);
}

// Measures on the window canvas, locked for the pass and unlocked on both the normal and the
// exception path.
bool TQuarnCustomHtmlLabel::HitLink(Integer X, Integer Y, String& Link) {
  TCanvas* c = Canvas();
  c->Lock();
  bool hit = false;
  try {
    TakeFont(c, Font());
    hit = IsHyperLink(c, FLayoutRect, Caption(), X, Y, Link, FHyperLinkFontHotColor);
  } catch (...) {
    c->Unlock();
    throw;
  }
  c->Unlock();
  return hit;
}

void TQuarnCustomHtmlLabel::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  FMouseX = X;
  FMouseY = Y;
  TQuarnCustomLabel::MouseMove(Shift, X, Y);
  String link;
  const bool hovered = HitLink(X, Y, link);
  SetCursor(hovered ? crHandPoint : crDefault);
  // Repaints only when the hover state or the link name changes. Moving within one link does not
  // repaint; moving straight onto another link does.
  if (hovered != FHyperlinkHovered || link != FOldLinkName) {
    FHyperlinkHovered = hovered;
    FOldLinkName = link;
    Invalidate();
  }
}

void TQuarnCustomHtmlLabel::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FMouseX = X;
  FMouseY = Y;
  TQuarnCustomLabel::MouseUp(Button, Shift, X, Y);
  // The base handler runs first, so its mouse-up handling happens even for buttons that are not
  // listed here.
  if (!FHyperLinkMouseButtons.Contains(Button)) return;
  String link;
  // Only the release point is tested: a press outside a link that is released over one still
  // fires.
  if (HitLink(X, Y, link) && Assigned(FOnHyperLinkClick)) FOnHyperLinkClick(this, link);
}

void TQuarnCustomHtmlLabel::CMMouseLeave(TMessage& Message) {
  FMouseX = 0;
  FMouseY = 0;
  TQuarnCustomLabel::Dispatch(Message);
  if (FHyperlinkHovered) {
    FHyperlinkHovered = false;
    // Cleared so that coming back onto the same link counts as a change.
    FOldLinkName.clear();
    Invalidate();
  }
}

void TQuarnCustomHtmlLabel::Dispatch(TMessage& Message) {
  // Only the mouse-leave message is intercepted here; everything else goes to the base label's
  // dispatcher, which handles font and text changes.
  if (Message.Msg == CM_MOUSELEAVE) {
    CMMouseLeave(Message);
    return;
  }
  TQuarnCustomLabel::Dispatch(Message);
}

}  // namespace qn

namespace qn {

void InitQuarnHtmlLabel() { RegisterClasses({TQuarnHtmlLabel::StaticClass()}); }

}  // namespace qn
