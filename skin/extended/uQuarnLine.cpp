/*
 * Draws a thin horizontal or vertical separator line. DrawBody fills the control solidly, or
 * strokes dots or dashes along its long side, and then may lay a two-colour gradient over it with
 * DrawGradient. WMSize keeps the line's thickness at 3 when AutoSize is on, and at no less than 1
 * otherwise. SetKind swaps width and height so the long side follows the new kind. Every other
 * setter repaints only when its value changes.
 */
#include "skin/extended/uQuarnLine.h"

#include <algorithm>
#include <utility>

#include "graphics/raster/Pix32_qn_Routines.h"
#include "graphics/vector/Pix32_Polygons_qn.h"
#include "graphics/vector/Pix32_VectorUtils_qn.h"
#include "platform/rtl/Math.h"
#include "skin/foundation/uQnComm.h"

namespace qn {

TQuarnLine::TQuarnLine(TComponent* AOwner) : TQuarnCustomControl(AOwner) {
  SetBounds(Left(), Top(), 255, 3);
  // A move must repaint over the background at the new place.
  SetAutoInvalidate(true);
}

void TQuarnLine::SetKind(TLineKind Value) {
  if (FKind != Value) {
    FKind = Value;
    Invalidate();
  }
  // A form file holds the bounds the line had with its kind.
  if (ComponentState().Contains(csLoading)) return;
  const Integer W = Width(), H = Height();
  // Example: a horizontal line of 255 × 3 switched to vertical has W > H, so it becomes 3 wide and
  // 255 tall. A line that already fits its kind keeps its bounds.
  if ((FKind == lkHorizontal && H > W) || (FKind == lkVertical && W > H)) SetBounds(Left(), Top(), H, W);
}

void TQuarnLine::SetStyle(TQnPenStyle Value) { Change(FStyle, Value); }
void TQuarnLine::SetColor(TColor Value) { Change(FColor, Value); }
void TQuarnLine::SetActiveGradient(bool Value) { Change(FActiveGradient, Value); }
void TQuarnLine::SetGradientStartColor(TColor Value) { Change(FGradientStartColor, Value); }
void TQuarnLine::SetGradientEndColor(TColor Value) { Change(FGradientEndColor, Value); }
void TQuarnLine::SetGradientAlign(TGradientAlign Value) { Change(FGradientAlign, Value); }

void TQuarnLine::SetGradientSize(Integer Value) {
  if (FGradientSize == Value) return;
  // A value outside 0..100 is dropped, yet the control still repaints.
  if (Value >= 0 && Value <= 100) FGradientSize = Value;
  Invalidate();
}

void TQuarnLine::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_SIZE) {
    WMSize(Message);
    return;
  }
  TQuarnCustomControl::Dispatch(Message);
}

void TQuarnLine::WMSize(TMessage& Message) {
  // The base class handles the size first, so Width and Height are already the new ones. When the
  // thickness already matches, the return ends the work; a horizontal AutoSize line of height 10
  // becomes 3 and then stays at 3.
  TQuarnCustomControl::Dispatch(Message);
  const bool Horizontal = FKind == lkHorizontal;
  const Integer Thickness = Horizontal ? Height() : Width();
  Integer Wanted = Thickness;
  if (FAutoSize)
    Wanted = 3;
  else if (Thickness < 1)
    Wanted = 1;
  if (Wanted == Thickness) return;
  if (Horizontal)
    SetFittedBounds(Left(), Top(), Width(), Wanted);
  else
    SetFittedBounds(Left(), Top(), Wanted, Height());
}

void TQuarnLine::DrawBody(TBitmap32* Buffer) {
  // The catch ends the update before it rethrows, so BeginUpdate and EndUpdate stay paired on
  // every way out.
  Buffer->BeginUpdate();
  try {
    const Integer W = Width(), H = Height();
    const TColor32 C = Color32(FColor);
    if (FStyle == psSolid) {
      Buffer->FillRectS(0, 0, W, H, C);
    } else {
      const bool Horizontal = FKind == lkHorizontal;
      const Integer Length = Horizontal ? W : H;
      // A line of no length has no dashes to stroke.
      if (Length > 0) {
        const TFloat T = static_cast<TFloat>(Horizontal ? H : W);
        const TArrayOfFloatPoint Line{FloatPoint(0, 0), Horizontal ? FloatPoint(static_cast<TFloat>(W), 0)
                                                                   : FloatPoint(0, static_cast<TFloat>(H))};
        // Each pattern gives the on and off lengths in turn.
        const TArrayOfFloat Pattern = FStyle == psDot ? TArrayOfFloat{4, 2, 4, 2} : TArrayOfFloat{21, 7, 21, 7};
        for (const TArrayOfFloatPoint& Dash : BuildDashedLine(Line, Pattern, 0, false))
          PolylineFS(Buffer, Dash, C, false, T + 1, TJoinStyle::jsMiter, TEndStyle::esButt, 4.0f);
      }
    }
    if (FActiveGradient) DrawGradient(Buffer);
  } catch (...) {
    Buffer->EndUpdate();
    throw;
  }
  Buffer->EndUpdate();
}

void TQuarnLine::DrawGradient(TBitmap32* Buffer) {
  TCanvas* Canvas = Buffer->Canvas();
  const TColor S = FGradientStartColor, E = FGradientEndColor;
  const Integer W = Width(), H = Height();
  if (FKind == lkHorizontal) {
    // Example: W = 255 at size 60 gives G = 153 and M = 127. End→start colour fills -26..127, and
    // start→end fills 126..280. The two halves overlap by one column at M - 1.
    const Int64 G = Trunc(FGradientSize / 100.0 * W);
    // This gives H when H is 2 or more, and 2 when H is 1 or less.
    const Integer Bottom = std::max(1, H - 1) + 1;
    switch (FGradientAlign) {
      case TGradientAlign::gaCenter: {
        const Integer M = W / 2;
        FillGradient(Canvas, E, S, TRect(ClampToInteger(M - G), 0, M, Bottom), true);
        FillGradient(Canvas, S, E, TRect(M - 1, 0, ClampToInteger(M + G), Bottom), true);
        break;
      }
      case TGradientAlign::gaLeft: FillGradient(Canvas, S, E, TRect(0, 0, ClampToInteger(G), Bottom), true); break;
      case TGradientAlign::gaRight: FillGradient(Canvas, E, S, TRect(ClampToInteger(W - G), 0, W, Bottom), true); break;
    }
  } else {
    const Int64 G = Trunc(FGradientSize / 100.0 * H);
    const Integer Right = std::max(1, W - 1) + 1;
    switch (FGradientAlign) {
      case TGradientAlign::gaCenter: {
        const Integer M = H / 2;
        FillGradient(Canvas, E, S, TRect(0, ClampToInteger(M - G), Right, M), false);
        FillGradient(Canvas, S, E, TRect(0, M - 1, Right, H), false);
        break;
      }
      case TGradientAlign::gaLeft: FillGradient(Canvas, S, E, TRect(0, 0, Right, ClampToInteger(G)), false); break;
      case TGradientAlign::gaRight: FillGradient(Canvas, E, S, TRect(0, ClampToInteger(H - G), Right, H), false); break;
    }
  }
}

// Registering the class lets form files name TQuarnLine.
void InitQuarnLine() { RegisterClasses({TQuarnLine::StaticClass()}); }

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnLine)
