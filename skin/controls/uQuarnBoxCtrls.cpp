/*
 * Implements a group box that paints its own caption row and frame into the control's buffer, with
 * an optional check box in that row whose state enables or disables the hosted controls. The check
 * box object keeps its state and calls back into its owner: a changed Checked updates the children
 * when the check box is visible, and any change repaints. Painting picks one of four check box
 * frames, draws it, and records its hit rectangle. The mouse-move and left-press handlers use that
 * rectangle to track hover and toggle the box. The client area is made smaller by the caption row,
 * and by the border in box style.
 */
#include "skin/controls/uQuarnBoxCtrls.h"

#include <algorithm>

#include "gdiplus/Gdiplus_qn.h"
#include "platform/gdi/GdiText.h"
#include "platform/vcl/ControlMessages.h"

namespace qn {

namespace {

// Resolves system colours through ColorToRGB before converting to a 32-bit colour for the box
// frame lines.
TColor32 Opaque(TColor Color) { return Color32(ColorToRGB(Color)); }

}  // namespace

void TGroupBoxCheckBox::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TGroupBoxCheckBox*>(Source)) {
    SetVisible(s->FVisible);
    SetChecked(s->FChecked);
    SetPictures(s->FPictures);
    return;
  }
  TPersistent::Assign(Source);
}

void TGroupBoxCheckBox::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  DoChanged();
}

void TGroupBoxCheckBox::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  // Children follow Checked only while the check box is visible; a hidden check box changes its
  // state and leaves the children as they are.
  if (FVisible && FGroupBox) FGroupBox->EnabledControls(FChecked);
  DoChanged();
}

void TGroupBoxCheckBox::SetPictures(const TQnResID& Value) {
  if (FPictures == Value) return;
  FPictures = Value;
  DoChanged();
}

void TGroupBoxCheckBox::DoChanged() {
  if (FGroupBox) FGroupBox->Invalidate();
}

// ---------------------------------------------------------------------------

TQuarnCustomGroupBox::TQuarnCustomGroupBox(TComponent* AOwner) : TQuarnCustomControl(AOwner) {
  // Replaces the whole style set; csAcceptsControls lets other controls be placed inside.
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks});
  FCaption = u"Caption";
  FCaptionLight = std::make_unique<TQnLightClass>();
  FCheckBox = std::make_unique<TGroupBoxCheckBox>(this);
  SetBounds(Left(), Top(), 185, 105);
}

TQuarnCustomGroupBox::~TQuarnCustomGroupBox() = default;

// Each setter repaints only when the value actually differs.
void TQuarnCustomGroupBox::SetCaption(const String& Value) { Change(FCaption, Value); }
void TQuarnCustomGroupBox::SetCaptionAlignment(TAlignment Value) { Change(FCaptionAlignment, Value); }
void TQuarnCustomGroupBox::SetCaptionHeight(Integer Value) { Change(FCaptionHeight, Value); }
void TQuarnCustomGroupBox::SetLight(bool Value) { Change(FLight, Value); }
void TQuarnCustomGroupBox::SetLineStartColor(TColor Value) { Change(FLineStartColor, Value); }
void TQuarnCustomGroupBox::SetLineStopColor(TColor Value) { Change(FLineStopColor, Value); }

// Copies into the owned instance; a null argument changes nothing.
void TQuarnCustomGroupBox::SetCaptionLight(TQnLightClass* Value) {
  if (Value) FCaptionLight->Assign(Value);
}

void TQuarnCustomGroupBox::SetCheckBox(TGroupBoxCheckBox* Value) {
  if (Value) FCheckBox->Assign(Value);
}

void TQuarnCustomGroupBox::SetFrameStyle(TGroupBoxFrameStyle Value) {
  if (FFrameStyle == Value) return;
  FFrameStyle = Value;
  // The client area changes with the style; a new window re-aligns the
  // children to it.
  RecreateWnd();
}

void TQuarnCustomGroupBox::EnabledControls(bool Value) {
  // Only direct children are switched; their own children keep their state.
  for (Integer i = 0; i < ControlCount(); ++i) Controls(i)->SetEnabled(Value);
}

void TQuarnCustomGroupBox::AdjustClientRect(TRect& Rect) {
  TQuarnCustomControl::AdjustClientRect(Rect);
  // With caption height 15 and box style, a 185 by 105 client becomes 1,15 to 184,104.
  Rect.Top += FCaptionHeight;
  if (FFrameStyle == fsBox) {
    Rect.Left += 1;
    Rect.Right -= 1;
    Rect.Bottom -= 1;
  }
}

void TQuarnCustomGroupBox::Notification(TComponent* AComponent, TOperation Operation) {
  TQuarnCustomControl::Notification(AComponent, Operation);
}

void TQuarnCustomGroupBox::DoPaintBuffer() { TQuarnCustomControl::DoPaintBuffer(); }

void TQuarnCustomGroupBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOVE: WMMove(Message); return;
    case WM_MOUSEMOVE: WMMouseMove(Message); return;
    case WM_LBUTTONDOWN: WMLButtonDown(Message); return;
    case CM_CONTROLCHANGE: CMControlChange(Message); return;
    default: TQuarnCustomControl::Dispatch(Message);
  }
}

void TQuarnCustomGroupBox::WMMove(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  // Repaints after a move only when FAutoInvalidate is set.
  if (FAutoInvalidate) Invalidate();
}

void TQuarnCustomGroupBox::WMMouseMove(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  if (!FCheckBox->FVisible) return;
  const TPoint p(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  const TRect& r = FCheckBox->FRect;
  // Uses the hit rectangle from the last paint and only updates the flag; the hover frame appears
  // on the next repaint.
  FCheckBox->FMouseInControl = p.X >= r.Left && p.Y >= r.Top && p.X < r.Right && p.Y < r.Bottom;
}

void TQuarnCustomGroupBox::WMLButtonDown(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  // Toggles through SetChecked, so the children and the repaint follow.
  if (FCheckBox->FVisible && FCheckBox->FMouseInControl) FCheckBox->SetChecked(!FCheckBox->FChecked);
}

void TQuarnCustomGroupBox::CMControlChange(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  // Only a nonzero LParam with a visible check box makes the control in WParam take Checked as its
  // Enabled.
  if (Message.LParam == 0 || !FCheckBox->FVisible) return;
  if (auto* c = reinterpret_cast<TControl*>(Message.WParam)) c->SetEnabled(FCheckBox->FChecked);
}

void TQuarnCustomGroupBox::LineBand(TBitmap32* Buffer, Integer X1, Integer X2, Integer Y, TColor From,
                                    TColor To) {
  // An empty or reversed span draws nothing, including no glow.
  if (X2 - X1 <= 0) return;
  FillGradient(Buffer, From, To, TRect(X1, Y, X2, Y + 1), true);
  // The device context leaves the band's alpha at 0; the line is opaque.
  if (Y >= 0 && Y < Buffer->Height()) {
    PColor32Array row = Buffer->ScanLine(Y);
    for (Integer x = std::max(X1, 0); x < std::min(X2, Buffer->Width()); ++x) row[x] |= 0xFF000000u;
  }
  // The glow is skipped when Light is off and in the designer.
  if (!FLight || ComponentState().Contains(csDesigning)) return;
  // Seven ever wider strokes of a faint white build a soft glow that is
  // strongest on the line itself.
  TGpGraphics g(Buffer->Canvas()->Handle());
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  for (Integer w = 1; w <= 7; ++w) {
    TGpPen pen(Argb(18, 255, 255, 255), Single(w));
    pen.SetLineJoin(vcl::LineJoinRound);
    TGpGraphicsPath path;
    path.AddLine(X1, Y, X2, Y + 1);
    g.DrawPath(&pen, &path);
  }
}

void TQuarnCustomGroupBox::DrawBody(TBitmap32* Buffer) {
  const Integer h = GetDPIScaledPixels(this, FCaptionHeight);
  const Integer w = Width();
  // Returns before BeginUpdate, so the EndUpdate at the end always stays paired with it.
  if (w <= 0 || h <= 0) return;
  Buffer->BeginUpdate();
  Buffer->Font()->Assign(Font());
  Buffer->Canvas()->Font()->Assign(Font());
  Buffer->Canvas()->TextExtent(String());
  const Integer tw = CalcTextWidthW(Buffer->Canvas()->Handle(), FCaption);
  // Box style starts the caption 20 pixels in, so the frame line is visible before it; line style
  // starts at the edge.
  Integer x0 = FFrameStyle == fsLine ? 0 : 20;
  Integer cw = 0;

  if (FCheckBox->FVisible) {
    TDynQuarnImage frames;
    SpliteImg(TQuarnResManagerObj()->GetImageByName(FCheckBox->FPictures), 4, frames);
    // Frames are unchecked, unchecked-hot, checked and checked-hot; an image that does not split
    // into four draws no check box and leaves the old hit rectangle in place.
    if (frames.size() == 4) {
      const bool hot = FCheckBox->FMouseInControl && Enabled();
      TQuarnImage* f = frames[FCheckBox->FChecked ? (hot ? 3 : 2) : (hot ? 1 : 0)];
      // Centres the box in the caption row: a row of 15 and a frame 13 tall give y = 7 - 6 = 1.
      const Integer y = h / 2 - f->Height() / 2;
      x0 += 3;
      cw = f->Width();
      Integer bx = 0;
      switch (FCaptionAlignment) {
        case taLeftJustify:
          bx = x0;
          x0 += cw + 3;
          break;
        case taRightJustify:
          bx = w - x0 - cw - tw;
          x0 -= 3;
          break;
        // Centred, the check box and the caption are placed together as one block.
        case taCenter: bx = (w - cw - tw) / 2; break;
      }
      f->DrawTo(Buffer, bx, y);
      FCheckBox->FRect = TRect(bx, y, bx + x0 + cw, y + f->Height());
    }
    FreeDynImg(frames);
  }

  TRect r(0, 0, 0, h);
  switch (FCaptionAlignment) {
    case taLeftJustify: r.Left = x0; r.Right = x0 + tw; break;
    case taRightJustify: r.Left = w - tw - x0; r.Right = w - x0; break;
    case taCenter:
      // The caption follows the box: w 185, box 13 and text 40 give Left (185-13-40)/2+13 = 79 and
      // Right 119.
      r.Left = (w - cw - tw) / 2 + cw;
      r.Right = r.Left + tw;
      break;
  }
  // The glow goes down first so the plain text covers it.
  if (FCaptionLight->Active() && !FCaption.empty())
    DrawEffectText(Buffer->Canvas(), r, FCaption, DT_VCENTER | DT_SINGLELINE, 0, FCaptionLight->Color(),
                   FCaptionLight->BlurRadius(), false);
  {
    TRect t = r;
    Buffer->Textout(t, DT_VCENTER | DT_SINGLELINE, FCaption);
  }

  // The line runs through the middle of the caption row: a height of 15 gives 7.
  const Integer y = (h - 1) / 2;
  if (FFrameStyle == fsLine) {
    switch (FCaptionAlignment) {
      case taLeftJustify: LineBand(Buffer, r.Right + 5, w, y, FLineStartColor, FLineStopColor); break;
      // Arguments swapped so the start colour still sits next to the caption.
      case taRightJustify: LineBand(Buffer, 0, r.Left - 5 - cw, y, FLineStopColor, FLineStartColor); break;
      case taCenter: {
        // m is where the centred block begins; the two bands stop 5 pixels short of it on each
        // side.
        const Integer m = (w - tw - cw) / 2;
        LineBand(Buffer, 0, m - 5, y, FLineStopColor, FLineStartColor);
        LineBand(Buffer, m + 5 + tw + cw, w, y, FLineStartColor, FLineStopColor);
        break;
      }
    }
  } else {
    const TColor32 c = Opaque(FLineStartColor);
    const Integer bw = Buffer->Width(), bh = Buffer->Height();
    // Top edge on both sides of the caption with a 5-pixel gap, then the sides from the line down
    // to the bottom row.
    Buffer->LineTS(r.Right + 5, y, w, y, c);
    Buffer->LineTS(w - 1, y, w - 1, h, c);
    Buffer->LineTS(0, y, r.Left - 5 - cw, y, c);
    Buffer->LineTS(0, y, 0, h, c);
    Buffer->LineTS(0, h, 0, bh - 1, c);
    Buffer->LineTS(bw - 1, h, bw - 1, bh - 1, c);
    Buffer->LineTS(0, bh - 1, bw, bh - 1, c);
  }
  Buffer->EndUpdate();
}

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TGroupBoxCheckBox)
QN_PUBLISHED_IMPL(qn::TQuarnGroupBox)
