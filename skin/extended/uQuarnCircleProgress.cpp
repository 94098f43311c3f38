/*
 * Draws a value as a ring: a full track, a value arc and a dot at the arc's moving end are each
 * filled as polygons, then the percentage and the caption are written in the middle. The Value,
 * MinValue and MaxValue setters keep the value inside its range and recompute FStartAngle, which
 * DrawBody reads for both the arc and the dot. While a form is loading those setters only store,
 * and Loaded clamps once all three are in. The colour and caption objects report changes through
 * SubChanged, which only repaints.
 */
#include "skin/extended/uQuarnCircleProgress.h"

#include <algorithm>
#include <cmath>

#include "graphics/vector/Pix32_Polygons_qn.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

namespace qn {

namespace {

// The buffer's change notifications held back for one drawing pass.
class TBufferUpdate {
 public:
  // The bracket opens here and closes in the destructor, so every return path out of DrawBody
  // closes it.
  explicit TBufferUpdate(TBitmap32* B) : FB(B) { FB->BeginUpdate(); }
  ~TBufferUpdate() { FB->EndUpdate(); }
  TBufferUpdate(const TBufferUpdate&) = delete;
  TBufferUpdate& operator=(const TBufferUpdate&) = delete;

 private:
  TBitmap32* FB;
};

}  // namespace

TArrayOfFloatPoint GaugeRotate(const TArrayOfFloatPoint& Points, TFloat Cx, TFloat Cy, Integer A) {
  // The points go to 16.16 fixed point, scaled by 65536 and rounded, because RotatePoints works on
  // that form; the result is converted back to floats.
  TArrayOfFixedPoint P = FixedPoints(Points);
  const TFixedPoint Origin{static_cast<TFixed>(Round(Double(Cx) * 65536.0)),
                           static_cast<TFixed>(Round(Double(Cy) * 65536.0))};
  // The angle is negated so that a positive A turns clockwise on a y-down screen: A = 90 gives
  // -π/2 radians.
  RotatePoints(P, Origin, static_cast<Single>(M_PI * -Double(A) / 180.0));
  return FloatPoints(P);
}

TArrayOfFloatPoint GaugeArcOutline(const TFloatRect& Rect, Single StartAngle, Single EndAngle, TFloat Width,
                                   TEndStyle Ends) {
  const TArrayOfFloatPoint Arc = FloatPoints(GetArcPoints(Rect, StartAngle, EndAngle));
  // The arc's points are stroked Width wide with mitred joins and a miter limit of 4.
  return BuildPolyline(Arc, Width, TJoinStyle::jsMiter, Ends, 4.0f);
}

Integer GaugeRingSide(Integer W, Integer H, Integer T) {
  // Example: W = H = 180 and T = 14 give 180 - 14 - Round(11.2) = 155.
  return std::min(W, H) - T - static_cast<Integer>(Round(0.8 * T));
}

// ColorToRGB resolves system colours first; the OR forces the top byte to FF, so the fill is
// opaque whatever that byte held.
TColor32 GaugeColor32(TColor C) { return Color32(ColorToRGB(C)) | 0xFF000000u; }

// ---------------------------------------------------------------------------

void TCircleProgressColors::DoChanged() {
  // Nothing is reported when no handler is assigned.
  if (FOnChanged) FOnChanged(this);
}

// Each colour setter reports only a real change.
void TCircleProgressColors::SetCircleNormalColor(TColor Value) {
  if (FCircleNormalColor == Value) return;
  FCircleNormalColor = Value;
  DoChanged();
}

void TCircleProgressColors::SetCircleProgressColor(TColor Value) {
  if (FCircleProgressColor == Value) return;
  FCircleProgressColor = Value;
  DoChanged();
}

void TCircleProgressColors::SetPointColor(TColor Value) {
  if (FPointColor == Value) return;
  FPointColor = Value;
  DoChanged();
}

void TCircleProgressColors::Assign(TPersistent* Source) {
  // Copying from another colour set sets all three fields first and reports once; other sources go
  // to the base class.
  if (auto* S = dynamic_cast<TCircleProgressColors*>(Source)) {
    // One report for the three colours.
    FCircleNormalColor = S->FCircleNormalColor;
    FCircleProgressColor = S->FCircleProgressColor;
    FPointColor = S->FPointColor;
    DoChanged();
    return;
  }
  inherited::Assign(Source);
}

// ---------------------------------------------------------------------------

TQuarnCustomCircleProgress::TQuarnCustomCircleProgress(TComponent* AOwner)
    : TQuarnCustomControl(AOwner),
      FCaption(std::make_unique<TQnCaption>()),
      FColors(std::make_unique<TCircleProgressColors>()) {
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks});
  // Keeps the position and gives a 180 x 180 default size.
  SetBounds(Left(), Top(), 180, 180);
  FCaption->SetText(u"%");
  FCaption->Font()->SetSize(27);
  FCaption->Font()->SetColor(static_cast<TColor>(0x00484848));
  // Both sub-objects route their changes to SubChanged, so a caption or colour change repaints but
  // fires no OnChanged.
  FCaption->SetOnChanged(MakeEvent(this, &TQuarnCustomCircleProgress::SubChanged));
  FColors->SetOnChanged(MakeEvent(this, &TQuarnCustomCircleProgress::SubChanged));
  // With the defaults (0..100, value 50) this gives 359 - 50 * 359 / 100 = 179.5.
  CalcStartAngle();
}

TQuarnCustomCircleProgress::~TQuarnCustomCircleProgress() {
  // Unhooked before the owned objects are freed after this body, so they no longer hold a handler
  // into this control.
  FCaption->SetOnChanged(nullptr);
  FColors->SetOnChanged(nullptr);
}

// Example: for 0..100 and value 25 the angle is 359 - 25 * 359 / 100 = 269.25; at MaxValue it is
// 0.
void TQuarnCustomCircleProgress::CalcStartAngle() {
  // Equal ends leave nothing to divide by: the arc is never drawn then.
  if (FMaxValue == FMinValue) FStartAngle = 0;
  else FStartAngle = 359.0 - (Double(FValue) - FMinValue) * 359.0 / (Double(FMaxValue) - FMinValue);
}

String TQuarnCustomCircleProgress::PercentText() const {
  // Example: for 0..200 and value 50 the text is "25".
  if (FMaxValue == FMinValue) return u"0";
  return IntToStr(Round((Double(FValue) - FMinValue) / (Double(FMaxValue) - FMinValue) * 100.0));
}

void TQuarnCustomCircleProgress::SetCircleThickness(Integer Value) {
  // Zero is accepted: it leaves no track width and no dot.
  if (Value < 0) throw Exception(u"Circle thickness cannot be negative: " + IntToStr(Value));
  if (FCircleThickness == Value) return;
  FCircleThickness = Value;
  Invalidate();
}

void TQuarnCustomCircleProgress::SetCaption(TQnCaption* Value) {
  FCaption->Assign(Value);
  Invalidate();
}

// A form file may hold the value before its range: while it is read the
// value and the ends are stored as they come, and the value meets its range
// once all are in (Loaded).
void TQuarnCustomCircleProgress::SetValue(Integer Value) {
  if (ComponentState().Contains(csLoading)) {
    FValue = Value;
    return;
  }
  // The value is clamped into the range, and OnChanged fires only on a real change with no
  // BeginUpdate bracket open, after the repaint request.
  if (Value > FMaxValue) Value = FMaxValue;
  else if (Value < FMinValue) Value = FMinValue;
  if (Value == FValue) return;
  FValue = Value;
  CalcStartAngle();
  Invalidate();
  if (FUpdateCount == 0 && FOnChanged) FOnChanged(this);
}

void TQuarnCustomCircleProgress::SetMaxValue(Integer Value) {
  // The new end is stored even when it is below MinValue; pulling the value down here fires no
  // OnChanged.
  FMaxValue = Value;
  if (ComponentState().Contains(csLoading)) return;
  if (Value < FValue) FValue = Value;
  CalcStartAngle();
  Invalidate();
}

void TQuarnCustomCircleProgress::SetMinValue(Integer Value) {
  FMinValue = Value;
  if (ComponentState().Contains(csLoading)) return;
  // Raising the value here fires no OnChanged either.
  if (Value > FValue) FValue = Value;
  CalcStartAngle();
  Invalidate();
}

void TQuarnCustomCircleProgress::Loaded() {
  TQuarnCustomControl::Loaded();
  // All three values are now in, so the value is clamped once and the angle follows it.
  if (FValue > FMaxValue) FValue = FMaxValue;
  else if (FValue < FMinValue) FValue = FMinValue;
  CalcStartAngle();
  Invalidate();
}

void TQuarnCustomCircleProgress::DrawBody(TBitmap32* Buffer) {
  // The base paints first, so the ring lies on top of it.
  TQuarnCustomControl::DrawBody(Buffer);
  TBufferUpdate Guard(Buffer);
  const Integer W = Width(), H = Height(), T = FCircleThickness;
  const Integer D = GaugeRingSide(W, H, T);
  // The ring square is centred: with 180 x 180 and D = 155, L = Tp = 12.5.
  const Single L = (W - D) / 2.0f, Tp = (H - D) / 2.0f;
  const TFloatRect R(L, Tp, L + D, Tp + D);
  const TFloat Cx = W / 2.0f, Cy = H / 2.0f;

  const TArrayOfFloatPoint Track = GaugeArcOutline(R, 0, 359, T, TEndStyle::esRound);
  if (Track.empty()) return;
  const TColor32 Normal = GaugeColor32(FColors->CircleNormalColor());
  SimpleFill(Buffer, Track, Normal, Normal, TPolyFillMode::pfNonZero);

  // When MaxValue was set below MinValue the value can lie outside its range; then only the track
  // is drawn.
  if (FValue < FMinValue || FValue > FMaxValue) return;

  // At MinValue the arc would run from 359 to 359, so it is skipped. The -90 turn moves the arc's
  // three o'clock end to twelve.
  if (FValue > FMinValue) {
    const TArrayOfFloatPoint Arc =
        GaugeRotate(GaugeArcOutline(R, static_cast<Single>(FStartAngle), 359, T, TEndStyle::esRound), Cx, Cy, -90);
    const TColor32 Progress = GaugeColor32(FColors->CircleProgressColor());
    SimpleFill(Buffer, Arc, Progress, Progress, TPolyFillMode::pfNonZero);
  }

  const Double Radius = 0.58 * T / 2.0;
  // The polygon gets enough sides that each chord strays at most 0.125 px from the circle.
  // Example: T = 14 gives radius 4.06, acos(4.06 / 4.185) ≈ 0.245, and π / 0.245 ≈ 12.8, so 12
  // steps.
  const Integer Steps =
      Radius > 0 ? TruncI(M_PI / ArcCos(std::fabs(Radius) / (std::fabs(Radius) + 0.125))) : 0;
  if (Steps > 2) {
    const TArrayOfFloatPoint Dot =
        GaugeRotate(Circle(Cx, Cy + D / 2.0f, static_cast<TFloat>(Radius), Steps), Cx, Cy,
                    static_cast<Integer>(Round((359.0 - FStartAngle) + 180.0)));
    const TColor32 Point = GaugeColor32(FColors->PointColor());
    SimpleFill(Buffer, Dot, Point, Point, TPolyFillMode::pfNonZero);
  }

  if (!FCaption->Visible()) return;
  const String N = PercentText();
  const String C = FCaption->Text();
  TFont* F = Buffer->Font();
  F->Assign(FCaption->Font());
  const TSize SN = Buffer->TextExtent(N);
  const Integer Size = F->Size();
  // The caption is measured at 40% of the number's size; size 27 gives 11. Both widths centre the
  // pair as one block.
  F->SetSize(static_cast<Integer>(Round(Size * 0.4)));
  const Integer WC = C.empty() ? 0 : Buffer->TextWidth(C);
  const Integer X = (W - SN.cx - WC) / 2, Y = (H - SN.cy) / 2;
  F->SetSize(Size);
  Buffer->Textout(X, Y, N);
  if (!C.empty()) {
    F->SetSize(static_cast<Integer>(Round(Size * 0.4)));
    // The caption goes 1 px after the number at the same top.
    Buffer->Textout(X + SN.cx + 1, Y, C);
  }
}

// Only the published class is registered.
void InitQuarnCircleProgress() { RegisterClasses({TQuarnCircleProgress::StaticClass()}); }

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TCircleProgressColors)
QN_PUBLISHED_IMPL(qn::TQuarnCircleProgress)
