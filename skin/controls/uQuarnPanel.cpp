/*
 * Paints a skinned panel into a 32-bit back buffer, always in the same order: a gradient, or a
 * colour fill with an optional background image, then the caption, the user hook and last the
 * border. Every drawing property goes through Change, which stores the value and invalidates only
 * when it differs. The border panel draws something else at run time: the parent's picture under
 * it, an optional tint, and a two-pixel skin frame chosen by Hot(). Mouse enter and leave
 * messages, and UpdateFrame calls from a host, set the flags that drive Hot(). Its client area is
 * the control inset by NCSize on every side.
 */
#include "skin/controls/uQuarnPanel.h"

#include <memory>

#include "platform/rtl/Math.h"
#include "platform/vcl/ControlMessages.h"
#include "skin/foundation/uQnPix32Lib.h"

namespace qn {

namespace {

// The colour's bytes (system colours taken as they are) with Alpha on top.
TColor32 WithAlpha(TColor Color, Byte Alpha) {
  Byte r, g, b;
  TColor2RGB(Color, r, g, b);
  return Color32(r, g, b, Alpha);
}

}  // namespace

TQuarnCustomPanel::TQuarnCustomPanel(TComponent* AOwner) : TQuarnCustomControl(AOwner) {
  // The style set replaces whatever the base constructor set. The default height is 185 × 0.618 =
  // 114.33, which becomes 114.
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks});
  // The golden section of the width.
  SetBounds(Left(), Top(), 185, Integer(185 * 0.618));
}

// Each setter goes through Change, so setting the current value again causes no repaint.
void TQuarnCustomPanel::SetBorderSides(TSides Value) { Change(FBorderSides, Value); }
void TQuarnCustomPanel::SetAlpha(Byte Value) { Change(FAlpha, Value); }
void TQuarnCustomPanel::SetColor(TColor Value) { Change(FColor, Value); }
void TQuarnCustomPanel::SetBorderColor(TColor Value) { Change(FBorderColor, Value); }
void TQuarnCustomPanel::SetDoubleBorder(bool Value) { Change(FDoubleBorder, Value); }
void TQuarnCustomPanel::SetAlignment(TAlignment Value) { Change(FAlignment, Value); }
void TQuarnCustomPanel::SetBackgroundImage(const TQnResID& Value) { Change(FBackgroundImage, Value); }
void TQuarnCustomPanel::SetBorderAlpha(Byte Value) { Change(FBorderAlpha, Value); }
void TQuarnCustomPanel::SetBackgroundFillType(TQnPngFillType Value) { Change(FBackgroundFillType, Value); }
void TQuarnCustomPanel::SetCaptionVisible(bool Value) { Change(FCaptionVisible, Value); }
void TQuarnCustomPanel::SetGradientSize(Integer Value) { Change(FGradientSize, Value); }
void TQuarnCustomPanel::SetGradientStartColor(TColor Value) { Change(FGradientStartColor, Value); }
void TQuarnCustomPanel::SetGradientEndColor(TColor Value) { Change(FGradientEndColor, Value); }
void TQuarnCustomPanel::SetGradientAlign(TGradientAlign Value) { Change(FGradientAlign, Value); }
void TQuarnCustomPanel::SetGradientDirection(TGradientDirection Value) { Change(FGradientDirection, Value); }

// Each bordered side takes one pixel, or two with DoubleBorder, which matches the lines DrawBorder
// draws. For example, all four sides with a double border turn a 100×60 rect into (2,2,98,58).
void TQuarnCustomPanel::AdjustClientRect(TRect& Rect) {
  TQuarnCustomControl::AdjustClientRect(Rect);
  const Integer d = FDoubleBorder ? 2 : 1;
  if (FBorderSides.Contains(sdLeft)) Rect.Left += d;
  if (FBorderSides.Contains(sdTop)) Rect.Top += d;
  if (FBorderSides.Contains(sdRight)) Rect.Right -= d;
  if (FBorderSides.Contains(sdBottom)) Rect.Bottom -= d;
}

// Only CM_FONTCHANGED is taken here; every other message goes on to the base class unchanged.
void TQuarnCustomPanel::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_FONTCHANGED) {
    CMFONTCHANGED(Message);
    return;
  }
  TQuarnCustomControl::Dispatch(Message);
}

// The base class handles the message first, then the repaint draws the caption with the new Font.
void TQuarnCustomPanel::CMFONTCHANGED(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  Invalidate();
}

// A missing or unknown BackgroundImage leaves image null, and then only the fill is drawn.
void TQuarnCustomPanel::DrawBody(TBitmap32* Buffer) {
  TQuarnImage* image = TQuarnResManagerObj()->GetImageByName(FBackgroundImage);
  // The user hook sees only the translucent run-time look: at design time
  // or fully opaque the panel paints itself alone.
  const bool translucent = !Designing() && FAlpha < 255;
  // A gradient fill replaces both the colour fill and the background image.
  if (FBackgroundFillType == ftGradient) {
    DrawGradient(Buffer);
  } else {
    // At run time Alpha 0 draws no fill, and 1..254 blends Color over what is already in the
    // buffer. In the designer any Alpha other than 0 gives a fully opaque fill, and Alpha 0 gives
    // no fill.
    if (translucent) {
      if (FAlpha > 0) Buffer->FillRectTS(0, 0, ClientWidth(), ClientHeight(), WithAlpha(FColor, FAlpha));
    } else if (!(Designing() && FAlpha == 0)) {
      Buffer->FillRectS(0, 0, ClientWidth(), ClientHeight(), Color32(ColorToRGB(FColor)));
    }
    if (image) {
      // Only ftNormal uses the offsets and draws the image at its own size; every other fill type
      // is handled by DrawImage.
      if (FBackgroundFillType == ftNormal) image->DrawTo(Buffer, FBackgroundOffsetX, FBackgroundOffsetY);
      else DrawImage(image, Buffer, FBackgroundFillType);
    }
  }
  DrawCaption(Buffer);
  // The hook runs after the caption and before the border, so the border always ends up on top of
  // whatever it draws.
  if (translucent && FOnCustomDraw) FOnCustomDraw(this, Buffer);
  DrawBorder(Buffer);
}

void TQuarnCustomPanel::DrawCaption(TBitmap32* Buffer) {
  // The caption is centred on the whole control size, not the client rect. Integer halving gives a
  // negative x when the text is wider than the panel.
  if (!FCaptionVisible) return;
  Buffer->Font()->Assign(Font());
  SetDPIScaledFont(this, Buffer->Font());
  const String text = Caption();
  const TSize size = Buffer->TextExtent(text);
  Buffer->Textout((Width() - size.cx) / 2, (Height() - size.cy) / 2, text);
}

void TQuarnCustomPanel::DrawGradient(TBitmap32* Buffer) {
  TCanvas* canvas = Buffer->Canvas();
  const TColor s = FGradientStartColor, e = FGradientEndColor;
  const Integer w = Width(), h = Height();
  // A size of any percentage reaches past the panel without wrapping; the
  // fill only walks what is visible of it.
  if (FGradientDirection == gdHorizontal) {
    // g is the gradient's length in pixels. With w = 200 and a size of 60, g = 120. Centred, that
    // gives fills over −20..100 and 99..220; ClampToInteger only guards the Integer range.
    const Int64 g = Trunc(FGradientSize / 100.0 * w);
    // bottom equals h when h ≥ 2, and 2 for a panel one pixel high or less.
    const Integer bottom = std::max(1, h - 1) + 1;
    switch (FGradientAlign) {
      case gaCenter: {
        const Integer m = w / 2;
        // The two halves mirror each other: the start colour sits at the centre and the end colour
        // at both edges, and the halves share column m−1.
        FillGradient(canvas, e, s, TRect(ClampToInteger(m - g), 0, m, bottom), true);
        FillGradient(canvas, s, e, TRect(m - 1, 0, ClampToInteger(m + g), bottom), true);
        break;
      }
      // gaLeft begins with the start colour at the left edge; gaRight ends with it at the right
      // edge.
      case gaLeft: FillGradient(canvas, s, e, TRect(0, 0, ClampToInteger(g), bottom), true); break;
      case gaRight: FillGradient(canvas, e, s, TRect(ClampToInteger(w - g), 0, w, bottom), true); break;
    }
  } else {
    // This is the same scheme along the height, with top in place of left.
    const Int64 g = Trunc(FGradientSize / 100.0 * h);
    const Integer right = std::max(1, w - 1) + 1;
    switch (FGradientAlign) {
      case gaCenter: {
        const Integer m = h / 2;
        FillGradient(canvas, e, s, TRect(0, ClampToInteger(m - g), right, m), false);
        FillGradient(canvas, s, e, TRect(0, m - 1, right, h), false);
        break;
      }
      case gaLeft: FillGradient(canvas, s, e, TRect(0, 0, right, ClampToInteger(g)), false); break;
      case gaRight: FillGradient(canvas, e, s, TRect(0, ClampToInteger(h - g), right, h), false); break;
    }
  }
}

void TQuarnCustomPanel::DrawBorder(TBitmap32* Buffer) {
  // The BeginUpdate and EndUpdate calls wrap every line drawn, in both the design and run
  // branches.
  Buffer->BeginUpdate();
  const Integer w = Width(), h = Height();
  if (Designing()) {
    // A faint outline so an otherwise invisible panel can be found.
    const TColor32 c = 0xB017B4BBu;
    if (FBorderSides.Contains(sdLeft)) Buffer->LineAS(0, 0, 0, h, c);
    if (FBorderSides.Contains(sdTop)) Buffer->LineAS(0, 0, w, 0, c);
    if (FBorderSides.Contains(sdRight)) Buffer->LineAS(w - 1, 0, w - 1, h, c);
    if (FBorderSides.Contains(sdBottom)) Buffer->LineAS(0, h - 1, w, h - 1, c);
  } else {
    // outer is BorderColor at BorderAlpha. inner is a white line at the same alpha, one pixel
    // inside, drawn only with DoubleBorder.
    const TColor32 outer = WithAlpha(FBorderColor, FBorderAlpha);
    const TColor32 inner = Color32(255, 255, 255, FBorderAlpha);
    if (FBorderSides.Contains(sdLeft)) {
      Buffer->LineAS(0, 0, 0, h, outer);
      if (FDoubleBorder) Buffer->LineAS(1, 1, 1, h, inner);
    }
    if (FBorderSides.Contains(sdTop)) {
      Buffer->LineAS(0, 0, w, 0, outer);
      if (FDoubleBorder) Buffer->LineAS(1, 1, w, 1, inner);
    }
    // The guards keep a tiny panel's far lines from landing on the near ones.
    if (FBorderSides.Contains(sdRight)) {
      // For example, with w = 2 and a double border the inner right line would fall on x = 0, over
      // the left line, so it needs w ≥ 3.
      if (w > 1) Buffer->LineAS(w - 1, 0, w - 1, h, outer);
      if (FDoubleBorder && w >= 3 && h >= 2) Buffer->LineAS(w - 2, 1, w - 2, h - 1, inner);
    }
    if (FBorderSides.Contains(sdBottom)) {
      if (w >= 2 && h >= 2) Buffer->LineAS(0, h - 1, w, h - 1, outer);
      if (FDoubleBorder && w >= 3 && h >= 3) Buffer->LineAS(1, h - 2, w - 1, h - 2, inner);
    }
  }
  Buffer->EndUpdate();
}

// ---------------------------------------------------------------------------

TQuarnBorderPanel::TQuarnBorderPanel(TComponent* AOwner) : TQuarnPanel(AOwner) {
  // The border panel starts with no tint (Alpha 0) and with all four sides set.
  FAlpha = 0;
  FBorderSides = TSides{sdLeft, sdTop, sdRight, sdBottom};
}

// These three setters invalidate only on a real change.
void TQuarnBorderPanel::SetInControl(bool Value) {
  if (FInControl == Value) return;
  FInControl = Value;
  Invalidate();
}

void TQuarnBorderPanel::SetOverControl(bool Value) {
  if (FOverControl == Value) return;
  FOverControl = Value;
  Invalidate();
}

void TQuarnBorderPanel::SetActiveHotFrame(bool Value) {
  if (FActiveHotFrame == Value) return;
  FActiveHotFrame = Value;
  Invalidate();
}

// The hot id is stored in the field named for mouse-down drawing; BorderEffectHot reads that same
// field back.
void TQuarnBorderPanel::SetBorderEffectHot(const TQnResID& Value) {
  if (FframeBorderEffect_mouseDownDraw == Value) return;
  FframeBorderEffect_mouseDownDraw = Value;
  Invalidate();
}

void TQuarnBorderPanel::SetBorderEffectNormal(const TQnResID& Value) {
  if (FframeBorderEffect_normalDraw == Value) return;
  FframeBorderEffect_normalDraw = Value;
  Invalidate();
}

// The frame is hot only if ActiveHotFrame and Enabled both hold, plus at least one of: inner
// control, pointer, or focus.
bool TQuarnBorderPanel::Hot() { return (FInControl || FOverControl || Focused()) && FActiveHotFrame && Enabled(); }

// Over selects the pointer flag; otherwise the inner-control flag is set. The panel always
// invalidates, even when the flag does not change.
void TQuarnBorderPanel::UpdateFrame(bool Over, bool Value) {
  if (Designing()) return;
  if (Over) FOverControl = Value;
  else FInControl = Value;
  Invalidate();
}

// The base rect is replaced outright. With the default NCSize of 2, a 120×80 panel gets
// (2,2,118,78), exactly inside the two-pixel frame.
void TQuarnBorderPanel::AdjustClientRect(TRect& Rect) {
  Rect = TRect(FNCSize, FNCSize, Width() - FNCSize, Height() - FNCSize);
}

void TQuarnBorderPanel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER: CMMouseEnter(Message); return;
    case CM_MOUSELEAVE: CMMouseLeave(Message); return;
    case WM_SIZE: WMSize(Message); return;
    default: TQuarnPanel::Dispatch(Message);
  }
}

// Both the panel's own notifications and those forwarded from a hosted
// child come here, so the frame stays hot while the pointer moves from the
// panel onto the child: the leave is followed by the child's enter.
void TQuarnBorderPanel::CMMouseEnter(TMessage& Message) {
  TQuarnPanel::Dispatch(Message);
  // While CMMouse is on, every enter sets the pointer flag. Once a host clears it, an enter sets
  // the flag only while InControl is false.
  if (FCMMouse || !FInControl) UpdateFrame(true, true);
}

void TQuarnBorderPanel::CMMouseLeave(TMessage& Message) {
  TQuarnPanel::Dispatch(Message);
  // With CMMouse cleared, a leave leaves OverControl as it is.
  if (FCMMouse) UpdateFrame(true, false);
}

// The size message goes straight to the panel base.
void TQuarnBorderPanel::WMSize(TMessage& Message) { TQuarnPanel::Dispatch(Message); }

void TQuarnBorderPanel::DrawBody(TBitmap32* Buffer) {
  // In the designer the border panel looks like a plain panel.
  if (Designing()) {
    TQuarnPanel::DrawBody(Buffer);
    return;
  }
  const Integer w = Width(), h = Height();
  if (!Transparent()) {
    // The parent is drawn for the rectangle this panel covers in the parent's coordinates.
    DrawParentImage(this, Buffer, TRect(Left(), Top(), Left() + w, Top() + h));
    // The tint stops two pixels in from each edge, where the frame image will be drawn.
    if (FAlpha > 0) Buffer->FillRectTS(2, 2, w - 2, h - 2, WithAlpha(FColor, FAlpha));
  }
  // With a background image set, the full panel body is drawn over this: fill at Alpha, image,
  // caption, hook and plain border.
  if (!FBackgroundImage.empty()) TQuarnPanel::DrawBody(Buffer);
  // The frame image is looked up by id at each paint; if the lookup fails, no frame is drawn.
  TQuarnImage* frame = TQuarnResManagerObj()->GetImageByName(Hot() ? FframeBorderEffect_mouseDownDraw
                                                                   : FframeBorderEffect_normalDraw);
  if (!frame) return;
  // Only the two-pixel frame is drawn; the inside (the hosted control's
  // place) keeps what the buffer had, whatever the client inset is.
  StretchBitmapEdges(frame, Buffer, TRect(0, 0, w, h), 2);
}


}  // namespace qn

// These macros provide the published property tables declared in the header.
QN_PUBLISHED_IMPL(qn::TQuarnPanel)
QN_PUBLISHED_IMPL(qn::TQuarnBorderPanel)
