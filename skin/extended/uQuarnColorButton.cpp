/*
 * Paints a flat button face whose colour follows its state (disabled grey, hot, pressed, normal)
 * at the button's own alpha, then the image, the dropdown part, the caption and the focus frame.
 * Painting goes through a temporary bitmap copied from the buffer, filled there and drawn back
 * opaque. Rounded corners come two ways: with SmoothRound the face is a smoothed rounded polygon,
 * otherwise a window region clips the window itself. UpdateRegion keeps that region in step with
 * the handle, the size and the shape settings.
 */
#include "skin/extended/uQuarnColorButton.h"

#include <algorithm>

#include "graphics/vector/Pix32_Polygons_qn.h"
#include "graphics/vector/Pix32_VectorUtils_qn.h"
#include "platform/gdi/GdiText.h"
#include "platform/vcl/ControlMessages.h"
#include "skin/foundation/uQnComm.h"

namespace qn {

TQuarnCustomColorButton::TQuarnCustomColorButton(TComponent* AOwner) : TQuarnCustomButton(AOwner) {
  FNormalColor = TColor(0x003854FF);
  FHotColor = TColor(0x004343E0);
  FPressedColor = TColor(0x00DA9956);
  FBorderColor = TColor(0x00DFCBBB);
  FCaptionVisible = true;
  // The position is kept and 80 x 30 is the default size; both fonts start white.
  SetBounds(Left(), Top(), 80, 30);
  Font()->SetColor(TColor(0x00FFFFFF));
  FHotFont->SetColor(TColor(0x00FFFFFF));
}

// Each of these setters repaints only on a real change.
void TQuarnCustomColorButton::SetAlpha(Byte Value) {
  if (FAlpha == Value) return;
  FAlpha = Value;
  Invalidate();
}

void TQuarnCustomColorButton::SetNormalColor(TColor Value) {
  if (FNormalColor == Value) return;
  FNormalColor = Value;
  Invalidate();
}

void TQuarnCustomColorButton::SetHotColor(TColor Value) {
  if (FHotColor == Value) return;
  FHotColor = Value;
  Invalidate();
}

void TQuarnCustomColorButton::SetPressedColor(TColor Value) {
  if (FPressedColor == Value) return;
  FPressedColor = Value;
  Invalidate();
}

void TQuarnCustomColorButton::SetBorderSides(TSides Value) {
  if (FBorderSides == Value) return;
  FBorderSides = Value;
  Invalidate();
}

void TQuarnCustomColorButton::SetRoundFrame(bool Value) {
  if (FRoundFrame == Value) return;
  FRoundFrame = Value;
  // The shape setters refresh the region before the repaint so the clip matches the new shape.
  UpdateRegion();
  Invalidate();
}

void TQuarnCustomColorButton::SetRoundSize(Integer Value) {
  if (FRoundSize == Value) return;
  FRoundSize = Value;
  UpdateRegion();
  Invalidate();
}

void TQuarnCustomColorButton::SetSmoothRound(bool Value) {
  if (FSmoothRound == Value) return;
  FSmoothRound = Value;
  UpdateRegion();
  Invalidate();
}

void TQuarnCustomColorButton::SetImage(const TQnResID& Value) {
  if (FImage == Value) return;
  FImage = Value;
  Invalidate();
}

void TQuarnCustomColorButton::SetHotImage(const TQnResID& Value) {
  if (FHotImage == Value) return;
  FHotImage = Value;
  Invalidate();
}

Integer TQuarnCustomColorButton::DrawRoundSize() const {
  // The radius is held between 0 and half the smaller side: 80 x 30 with RoundSize 20 gives 15.
  // The inner max keeps the upper bound from falling below 0.
  return std::clamp(FRoundSize, 0, std::max(0, std::min(Width(), Height()) / 2));
}

TColor TQuarnCustomColorButton::FaceColor() const {
  // The order decides overlaps: disabled beats all, and a face both hot and pressed shows the hot
  // colour.
  if (!Enabled()) return TColor(0x00D3D3D3);
  if (FaceHot()) return FHotColor;
  if (FacePressed()) return FPressedColor;
  return FNormalColor;
}

// ---- window region and messages ---------------------------------------------

void TQuarnCustomColorButton::CreateHandle() {
  // The base creates the window first; the region needs its handle.
  TQuarnCustomButton::CreateHandle();
  // A new window starts without a region.
  FHasRegion = false;
  UpdateRegion();
}

void TQuarnCustomColorButton::UpdateRegion() {
  // Without a handle there is no window to clip; CreateHandle applies the region later.
  if (!HandleAllocated()) return;
  // A hard region is set only for rounded corners without smoothing; the smooth shape is drawn,
  // not clipped.
  if (FRoundFrame && !FSmoothRound) {
    const Integer r = DrawRoundSize();
    // The window owns the region from here on, the old one included.
    SetWindowRgn(Handle(), CreateRoundRectRgn(0, 0, Width(), Height(), r, r), true);
    FHasRegion = true;
  } else if (FHasRegion) {
    SetWindowRgn(Handle(), nullptr, true);
    FHasRegion = false;
  }
}

void TQuarnCustomColorButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE:
      // The base handles the resize first, then the region is rebuilt at the new size.
      TQuarnCustomButton::Dispatch(Message);
      UpdateRegion();
      return;
    case CM_FOCUSCHANGED:
      TQuarnCustomButton::Dispatch(Message);
      // The frame depends on focus, so a focus change repaints only when the frame is shown.
      if (FShowFocusFrame) Invalidate();
      return;
    default: TQuarnCustomButton::Dispatch(Message);
  }
}

// ---- drawing ----------------------------------------------------------------

void TQuarnCustomColorButton::DrawFocusFrame(TBitmap32* Buffer) {
  if (!FShowFocusFrame || !Focused()) return;
  TRect r = ClientRect();
  // The focus rectangle sits 1 px inside the edge.
  InflateRect(r, -1, -1);
  TCanvas* c = Buffer->Canvas();
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  c->DrawFocusRect(r);
}

void TQuarnCustomColorButton::DrawContent(TBitmap32* Temp, bool DropDownPart, bool FocusFrame) {
  const bool hot = FaceHot(), pressed = FacePressed();
  TPoint image(FImageOffset->X(), FImageOffset->Y());
  TRect caption = ClientRect();
  caption.Left += FCaptionOffset->X();
  caption.Top += FCaptionOffset->Y();
  // Pressing shifts the caption rectangle and the image by the same offset, e.g. 1 moves both one
  // pixel down and right.
  if (pressed) {
    caption.Left += FPressedOffset;
    caption.Top += FPressedOffset;
    caption.Right += FPressedOffset;
    caption.Bottom += FPressedOffset;
    image.X += FPressedOffset;
    image.Y += FPressedOffset;
  }
  // The hot image is used when hot or pressed and set; otherwise the normal one. An empty id or an
  // unknown name draws no image.
  const TQnResID& id = (hot || pressed) && !FHotImage.empty() ? FHotImage : FImage;
  if (!id.empty())
    if (TQuarnImage* img = TQuarnResManagerObj()->GetImageByName(id)) img->DrawTo(Temp, image.X, image.Y);
  if (DropDownPart) DrawDropdownMenu(Temp);
  if (FCaptionVisible) {
    TFont* font = hot || pressed ? FHotFont.get() : Font();
    Temp->Font()->Assign(font);
    if (!Enabled()) Temp->Font()->SetColor(TColor(0x008C8C8C));
    // The dropdown part's width is cut from the right, so the caption centres in what remains.
    caption.Right -= DropdownMenuWidth();
    Cardinal format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORDBREAK;
    const String text = Caption();
    if (FWordWrap) {
      format = DT_CENTER | DT_VCENTER | DT_WORDBREAK;
      // Measured in the font it is written in, so the block is centred
      // whatever the hot font's size.
      Temp->Canvas()->Font()->Assign(Temp->Font());
      Temp->Canvas()->TextExtent(String());
      RECT m(0, 0, caption.Right - caption.Left, 0);
      String t = text;
      // DT_CALCRECT only measures the wrapped block at the caption's width. Its height then
      // centres it: a 30 px face with a 16 px block gives Top = 7.
      DrawTextW(Temp->Canvas()->Handle(), t.data(), Integer(t.size()), &m, format | DT_CALCRECT);
      caption.Top = ((caption.Bottom - caption.Top) - (m.Bottom - m.Top)) / 2;
    }
    Temp->Textout(caption, format, text);
  }
  FinishFace(Temp, FocusFrame);
}

void TQuarnCustomColorButton::DrawBody(TBitmap32* Buffer) {
  const Integer w = Width(), h = Height();
  TBitmap32 temp;
  temp.BeginUpdate();
  // The copy starts from the buffer, so a face with alpha below 255 blends over what is already
  // there.
  temp.Assign(Buffer);
  // Copied back as it is: the buffer's own draw mode must not blend it.
  temp.SetDrawMode(TDrawMode::dmOpaque);
  Byte r, g, b;
  TColor2RGB(FaceColor(), r, g, b);
  // The face colour is split into channels and rebuilt with FAlpha as its alpha.
  const TColor32 fill = Color32(r, g, b, FAlpha);
  if (FRoundFrame && FSmoothRound) {
    const TFloat rs = TFloat(DrawRoundSize());
    // The shrunk rectangle grown back with round joins; kept a hair wide so
    // a radius of half the side still leaves an outline to grow.
    const TFloat x2 = std::max(TFloat(w) - rs, rs + 0.01f), y2 = std::max(TFloat(h) - rs, rs + 0.01f);
    const TArrayOfFloatPoint inner = {FloatPoint(rs, rs), FloatPoint(x2, rs), FloatPoint(x2, y2), FloatPoint(rs, y2)};
    // Growing the inner rectangle by the radius with round joins gives the rounded outline.
    const TArrayOfFloatPoint outline = Grow(inner, rs, TJoinStyle::jsRound, true, 4.0f);
    if (!outline.empty()) PolygonFS(&temp, outline, fill, TPolyFillMode::pfEvenOdd);
  } else {
    // The copy is the buffer's size, which may be less than the control's.
    temp.FillRectTS(0, 0, w, h, fill);
    if (!FRoundFrame) {
      // The border lines are always opaque.
      const TColor32 line = Color32(ColorToRGB(FBorderColor)) | 0xFF000000u;
      if (FBorderSides.Contains(sdLeft)) temp.LineS(0, 0, 0, h, line);
      if (FBorderSides.Contains(sdTop)) temp.LineS(0, 0, w, 0, line);
      // The right and bottom lines lie at w - 1 and h - 1 so they stay inside the control.
      if (FBorderSides.Contains(sdRight)) temp.LineS(w - 1, 0, w - 1, h, line);
      if (FBorderSides.Contains(sdBottom)) temp.LineS(0, h - 1, w, h - 1, line);
    }
  }
  DrawContent(&temp, true, true);
  temp.EndUpdate();
  // Copied back at the origin, opaque as set above.
  temp.DrawTo(Buffer, 0, 0);
}

void InitQuarnColorButton() { RegisterClasses({TQuarnColorButton::StaticClass()}); }

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnColorButton)
