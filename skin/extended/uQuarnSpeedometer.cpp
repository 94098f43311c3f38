/*
 * A dial control that shows an integer between MinValue and MaxValue. The setters clamp the value
 * into that range. DoAnimate then either jumps to the new value or starts a timer glide. Each
 * DoTimer tick walks an eased table of offsets, and AngleOf turns the needle's current value into
 * FStartAngle. DrawBody reads FStartAngle to draw the value arc and the needle. The colour set and
 * the tick font report their changes through SubChanged, which repaints the control. While a form
 * file is read, the setters store values without checks, and Loaded clamps and settles them once
 * every property is in.
 */
#include "skin/extended/uQuarnSpeedometer.h"

#include <algorithm>
#include <cmath>

#include "graphics/vector/Pix32_ColorGradients_qn.h"
#include "graphics/vector/Pix32_Polygons_qn.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

namespace qn {

namespace {

// The frame count passed to GenerateValues for each glide.
constexpr Integer GlideFrames = 15;
// The interval given to the timer between glide frames.
constexpr Cardinal GlideInterval = 30;

}  // namespace

// Does nothing when no handler is set.
void TSpeedometerColors::DoChanged() {
  if (FOnChanged) FOnChanged(this);
}

// Setting a colour to the value it already has is a no-op and sends no change notice.
void TSpeedometerColors::Store(TColor& Field, TColor Value) {
  if (Field == Value) return;
  Field = Value;
  DoChanged();
}

void TSpeedometerColors::SetCircleNormalColor(TColor Value) { Store(FCircleNormalColor, Value); }
void TSpeedometerColors::SetCircleProgressColor(TColor Value) { Store(FCircleProgressColor, Value); }
void TSpeedometerColors::SetArrowStartColor(TColor Value) { Store(FArrowStartColor, Value); }
void TSpeedometerColors::SetArrowEndColor(TColor Value) { Store(FArrowEndColor, Value); }

// Copies all four colours directly, bypassing Store, and then sends exactly one change notice,
// even if nothing differed.
void TSpeedometerColors::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TSpeedometerColors*>(Source)) {
    FCircleNormalColor = S->FCircleNormalColor;
    FCircleProgressColor = S->FCircleProgressColor;
    FArrowStartColor = S->FArrowStartColor;
    FArrowEndColor = S->FArrowEndColor;
    DoChanged();
    return;
  }
  // A source of any other type is passed to the base class.
  inherited::Assign(Source);
}

// ---------------------------------------------------------------------------

TQuarnCustomSpeedometer::TQuarnCustomSpeedometer(TComponent* AOwner)
    : TQuarnCustomControl(AOwner),
      FColors(std::make_unique<TSpeedometerColors>()),
      FFontTicks(std::make_unique<TFont>()),
      FTimer(std::make_unique<uSimpleTimer::TSimpleTimer>()) {
  // The control accepts child controls, captures the mouse and receives clicks and double-clicks.
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks});
  // Colour and tick-font changes both lead to SubChanged, which repaints the control.
  FColors->SetOnChanged(MakeEvent(this, &TQuarnCustomSpeedometer::SubChanged));
  FFontTicks->SetSize(11);
  FFontTicks->SetColor(static_cast<TColor>(0x00484848));
  FFontTicks->SetOnChange(MakeEvent(this, &TQuarnCustomSpeedometer::SubChanged));
  // The timer stays off until DoAnimate starts a glide.
  FTimer->SetEnabled(false);
  FTimer->SetInterval(GlideInterval);
  FTimer->SetOnTimer(MakeEvent(this, &TQuarnCustomSpeedometer::DoTimer));
  // Keeps the current position and sets the default size of 326 by 326.
  SetBounds(Left(), Top(), 326, 326);
  // Starts settled on the default value 50. With the range 0 to 100, AngleOf(50) = 300 -
  // 50*300/100 = 150.
  FCurValue = FValue;
  FOldValue = FValue;
  FStartAngle = AngleOf(FValue);
}

// Stops the timer and removes every handler before the owned members are destroyed, so none of
// them can call back into this object.
TQuarnCustomSpeedometer::~TQuarnCustomSpeedometer() {
  FDynAngle.clear();
  FTimer->SetEnabled(false);
  FTimer->SetOnTimer(nullptr);
  FFontTicks->SetOnChange(nullptr);
  FColors->SetOnChanged(nullptr);
}

// A linear map from MinValue to 300 and from MaxValue to 0. With the range 0 to 100, the value 25
// gives 300 - 75 = 225. It takes a Double so that fractional values during a glide move the needle
// smoothly. Values outside the range give angles outside 0 to 300.
Double TQuarnCustomSpeedometer::AngleOf(Double V) const {
  // Equal ends leave nothing to divide by: the arc is never drawn then.
  if (FMaxValue == FMinValue) return 0;
  return 300.0 - (V - FMinValue) * 300.0 / (Double(FMaxValue) - FMinValue);
}

// Returns eleven values, Min + K*Step for K from 0 to 10, using integer division for Step. For 0
// to 100 that is 0, 10, …, 100. For 0 to 95, Step is 9 and the last label is 90.
std::vector<Integer> TQuarnCustomSpeedometer::TickValues() const {
  const Integer Step = (FMaxValue - FMinValue) / 10;
  std::vector<Integer> Values;
  for (Integer K = 0; K <= 10; ++K) Values.push_back(K * Step + FMinValue);
  return Values;
}

// A negative width throws before anything changes; an unchanged width does not repaint.
void TQuarnCustomSpeedometer::SetArrowWidth(Integer Value) {
  if (Value < 0) throw Exception(u"Arrow width cannot be negative: " + IntToStr(Value));
  if (FArrowWidth == Value) return;
  FArrowWidth = Value;
  Invalidate();
}

void TQuarnCustomSpeedometer::SetCircleThickness(Integer Value) {
  if (Value < 0) throw Exception(u"Circle thickness cannot be negative: " + IntToStr(Value));
  if (FCircleThickness == Value) return;
  FCircleThickness = Value;
  Invalidate();
}

// Turning the switch on has no immediate effect; it only changes how the next SetValue behaves.
void TQuarnCustomSpeedometer::SetActiveAnimate(bool Value) {
  if (FActiveAnimate == Value) return;
  FActiveAnimate = Value;
  if (!Value && FTimer->Enabled()) {
    // A glide cut short ends where it was going.
    FTimer->SetEnabled(false);
    FCurValue = FValue;
    FStartAngle = AngleOf(FValue);
    Invalidate();
  }
}

// A form file may hold the value before its range: while it is read the
// value and the ends are stored as they come, and the value meets its range
// once all are in (Loaded).
void TQuarnCustomSpeedometer::SetValue(Integer Value) {
  if (ComponentState().Contains(csLoading)) {
    FValue = Value;
    return;
  }
  // Clamps first and compares afterwards. With the range 0 to 100 and the value at 100,
  // SetValue(150) becomes 100 and does nothing, not even OnChanged.
  if (Value > FMaxValue) Value = FMaxValue;
  else if (Value < FMinValue) Value = FMinValue;
  if (Value != FValue) DoAnimate(Value);
}

// The new end is not checked against MinValue. A value above the new maximum is pulled down to it
// without firing OnChanged.
void TQuarnCustomSpeedometer::SetMaxValue(Integer Value) {
  FMaxValue = Value;
  if (ComponentState().Contains(csLoading)) return;
  if (Value < FValue) FValue = Value;
  // The frames of a glide were worked out on the old scale: settle instead.
  FTimer->SetEnabled(false);
  FCurValue = FValue;
  FStartAngle = AngleOf(FValue);
  Invalidate();
}

// Mirrors SetMaxValue: the new end is not checked against MaxValue, and the value is raised
// silently if needed.
void TQuarnCustomSpeedometer::SetMinValue(Integer Value) {
  FMinValue = Value;
  if (ComponentState().Contains(csLoading)) return;
  if (Value > FValue) FValue = Value;
  FTimer->SetEnabled(false);
  FCurValue = FValue;
  FStartAngle = AngleOf(FValue);
  Invalidate();
}

// Runs once every streamed property is in. It clamps the stored value into its range and settles
// on it without a glide and without OnChanged.
void TQuarnCustomSpeedometer::Loaded() {
  TQuarnCustomControl::Loaded();
  if (FValue > FMaxValue) FValue = FMaxValue;
  else if (FValue < FMinValue) FValue = FMinValue;
  FTimer->SetEnabled(false);
  FCurValue = FValue;
  FStartAngle = AngleOf(FValue);
  Invalidate();
}

// Without animation, sets the value, the needle position and the angle at once. In every case
// OnChanged fires once, when the change starts.
void TQuarnCustomSpeedometer::DoAnimate(Integer NewValue) {
  if (!FActiveAnimate) {
    FValue = NewValue;
    FCurValue = NewValue;
    FStartAngle = AngleOf(NewValue);
    Invalidate();
  } else {
    // A new target during a glide starts the next glide from where the needle is now, not from the
    // last target.
    if (FTimer->Enabled()) {
      FOldValue = FCurValue;
      FTimer->SetEnabled(false);
    } else {
      FOldValue = FValue;
    }
    // N is the distance to travel. From 50 to 80 it is 30, and each table entry is an offset from
    // FOldValue toward the target.
    const Integer N = static_cast<Integer>(Round(std::fabs(Double(NewValue) - FOldValue)));
    // -1 so that the first tick, which increments first, reads entry 0.
    FAngleIndex = -1;
    FDynAngle = TQnAnimateEasing::GenerateValues(N, GlideFrames, etCircEaseOut);
    FTimer->SetEnabled(true);
    // FValue holds the target from now on, so Value() reports the target while the needle is still
    // moving.
    FValue = NewValue;
  }
  if (FOnChanged) FOnChanged(this);
}

void TQuarnCustomSpeedometer::DoTimer(TObject*) {
  ++FAngleIndex;
  if (FAngleIndex >= 0 && FAngleIndex < static_cast<Integer>(FDynAngle.size())) {
    const Double Offset = static_cast<Double>(FDynAngle[static_cast<size_t>(FAngleIndex)]);
    // The sign follows the direction. Gliding from 50 to 80 with an offset of 12 gives 62, which
    // is angle 300 - 62*3 = 114 on a 0 to 100 range.
    FCurValue = FValue > FOldValue ? FOldValue + Offset : FOldValue - Offset;
  } else {
    // The eased table stops one step short of the change; the last frame
    // puts the needle on the value itself.
    FTimer->SetEnabled(false);
    FCurValue = FValue;
  }
  // Every tick, including the final one, recomputes the angle and repaints.
  FStartAngle = AngleOf(FCurValue);
  Invalidate();
}

void TQuarnCustomSpeedometer::DrawBody(TBitmap32* Buffer) {
  // The base control paints first, and the dial is drawn over it.
  TQuarnCustomControl::DrawBody(Buffer);
  Buffer->BeginUpdate();
  // Pairs BeginUpdate with EndUpdate for every exit, including the early returns and any
  // exception.
  struct TEnd {
    TBitmap32* B;
    ~TEnd() { B->EndUpdate(); }
  } End{Buffer};

  const Integer W = Width(), H = Height(), T = FCircleThickness, A = FArrowWidth;
  // D is the side of the square ring rectangle, which is centred in the control by L and Tp.
  const Integer D = GaugeRingSide(W, H, T);
  const Single L = (W - D) / 2.0f, Tp = (H - D) / 2.0f;
  const TFloatRect R(L, Tp, L + D, Tp + D);
  const TFloat Cx = W / 2.0f, Cy = H / 2.0f;
  // R0 is the ring radius, used for the label radius and the needle length.
  const Integer R0 = D / 2;
  const TColor32 Normal = GaugeColor32(FColors->CircleNormalColor());
  const TColor32 Progress = GaugeColor32(FColors->CircleProgressColor());
  // Each arc is built from angles, rotated 60 degrees about the centre and filled solid.
  auto Arc = [&](const TFloatRect& Rect, Single From, Single To, TFloat Width, TColor32 Color) {
    const TArrayOfFloatPoint P = GaugeRotate(GaugeArcOutline(Rect, From, To, Width, TEndStyle::esButt), Cx, Cy, 60);
    SimpleFill(Buffer, P, Color, Color, TPolyFillMode::pfNonZero);
  };

  // The full 300-degree track in the normal colour.
  Arc(R, 0, 300, T, Normal);
  // The end marks sit on a rectangle inset by T/1.7 and are half as thick as the track.
  const TFloat Shrink = T / 1.7f;
  const TFloatRect Marks(R.Left + Shrink, R.Top + Shrink, R.Right - Shrink, R.Bottom - Shrink);
  // The mark at the 0-degree end stands for MaxValue and lights only when the value is there. The
  // mark at the 300-degree end lights as soon as the value is above MinValue.
  Arc(Marks, -0.12f, 4, T / 2.0f, FValue == FMaxValue ? Progress : Normal);
  Arc(Marks, 296, 300.12f, T / 2.0f, FValue > FMinValue ? Progress : Normal);

  const Integer Step = (FMaxValue - FMinValue) / 10;
  TFont* F = Buffer->Font();
  F->Assign(FFontTicks.get());
  const TColor TickColor = FFontTicks->Color();
  // The labels are pulled inward by the width of the wider of the two end labels, so that the
  // widest label stays inside the ring.
  const Integer LW = std::max(Buffer->TextWidth(IntToStr(FMaxValue)), Buffer->TextWidth(IntToStr(FMinValue)));
  // There are twelve positions 30 degrees apart. Position 6 lies at 90 degrees, straight below the
  // centre because y grows downward, which is the gap in the ring. Skipping it leaves eleven
  // labels.
  for (Integer I = 1; I <= 12; ++I) {
    if (I == 6) continue;
    const Double Theta = M_PI * ((I - 1) * 30.0 - 60.0) / 180.0;
    // Maps positions to TickValues indices. I = 7 (120 degrees) gives K = 0, which is MinValue; I
    // = 5 (60 degrees) gives K = 10, which is MaxValue; I = 1 gives 6.
    const Integer K = I <= 5 ? I + 5 : I - 7;
    const Integer Label = K * Step + FMinValue;
    const String Text = IntToStr(Label);
    const Double X = std::cos(Theta) * (R0 - LW) + W / 2.0;
    const Double Y = std::sin(Theta) * (R0 - LW) + H / 2.0;
    const TSize S = Buffer->TextExtent(Text);
    Double OX = (-S.cx) / 2, OY = (-S.cy) / 2;
    // The two labels beside the gap are raised by half the track thickness.
    if (I == 5 || I == 7) OY -= T / 2.0;
    // A label is lit once the value has reached it. At MinValue no label is lit, not even the
    // first.
    F->SetColor(FValue >= Label && FValue > FMinValue ? FColors->CircleProgressColor() : TickColor);
    Buffer->Textout(static_cast<Integer>(Round(X + OX)), static_cast<Integer>(Round(Y + OY)), Text);
  }
  // Puts the buffer font back to the tick colour.
  F->SetColor(TickColor);

  // A value outside the range draws only the track, the marks and the labels.
  if (FValue < FMinValue || FValue > FMaxValue) return;

  // The value arc runs from the needle's current angle to 300, so it follows the glide.
  if (FValue > FMinValue) Arc(R, static_cast<Single>(FStartAngle), 300, T, Progress);

  // The needle is a line from the centre straight down, two thirds of the radius long and widened
  // to ArrowWidth. It is then rotated by (300 - angle) + 30. At MinValue the rotation is 30, at
  // MaxValue it is 330, and at 150 it is 180, pointing straight up.
  const TArrayOfFloatPoint Needle = GaugeRotate(
      BuildPolyline(Line(Cx, Cy, Cx, Cy + R0 * 2.0f / 3.0f), static_cast<TFloat>(A), TJoinStyle::jsMiter,
                    TEndStyle::esButt, 4.0f),
      Cx, Cy, static_cast<Integer>(Round((300.0 - FStartAngle) + 30.0)));
  if (Needle.size() < 2) return;
  // The gradient runs between the needle outline's first two points, with the end colours held
  // beyond the stops.
  TColor32Gradient Gradient;
  Gradient.AddColorStop(0.2f, GaugeColor32(FColors->ArrowStartColor()));
  Gradient.AddColorStop(0.8f, GaugeColor32(FColors->ArrowEndColor()));
  TLinearGradientPolygonFiller Filler(&Gradient);
  Filler.SetUseLookUpTable(false);
  Filler.SetWrapMode(TWrapMode::wmClamp);
  Filler.SetStartPoint(Needle[0]);
  Filler.SetEndPoint(Needle[1]);
  PolygonFS(Buffer, Needle, &Filler, TPolyFillMode::pfEvenOdd);
}

// Registers the published class so it can be created by name when a form is read.
void InitQuarnSpeedometer() { RegisterClasses({TQuarnSpeedometer::StaticClass()}); }

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TSpeedometerColors)
QN_PUBLISHED_IMPL(qn::TQuarnSpeedometer)
