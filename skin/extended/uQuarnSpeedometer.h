// uQuarnSpeedometer: a value on a dial — a 300-degree track open at the
// bottom, end marks, eleven tick labels inside, the arc of the value and a
// needle filled with a colour gradient. With ActiveAnimate on, the needle
// glides to a new value in 15 eased frames and then settles on it.
#pragma once
#include "platform/rtl/MacroShield.h"

#include <memory>

#include "skin/extended/uQuarnCircleProgress.h"
#include "skin/foundation/uQnAnimateEasing.h"
#include "skin/foundation/uSimpleTimer.h"

namespace qn {

// Four dial colours. Each setter notifies only on a real change, and Assign copies all four with
// one notice. The speedometer hooks OnChanged to repaint itself.
class TSpeedometerColors : public TPersistent {
  QN_CLASS(TSpeedometerColors, TPersistent)
 public:
  TSpeedometerColors() = default;
  void Assign(TPersistent* Source) override;

  TColor CircleNormalColor() const { return FCircleNormalColor; }
  void SetCircleNormalColor(TColor Value);
  TColor CircleProgressColor() const { return FCircleProgressColor; }
  void SetCircleProgressColor(TColor Value);
  TColor ArrowStartColor() const { return FArrowStartColor; }
  void SetArrowStartColor(TColor Value);
  TColor ArrowEndColor() const { return FArrowEndColor; }
  void SetArrowEndColor(TColor Value);
  const TNotifyEvent& OnChanged() const { return FOnChanged; }
  // Holds a single handler. Setting it replaces the owning speedometer's repaint hook.
  void SetOnChanged(const TNotifyEvent& Value) { FOnChanged = Value; }

  QN_PUBLISHED_DECL(TSpeedometerColors) {
    // The defaults must stay equal to the field initializers below; a value equal to its default
    // is not stored in form files.
    QN_PROP(CircleNormalColor).TypeName(u"TColor").Default(static_cast<TColor>(0x008FE6FF));
    QN_PROP(CircleProgressColor).TypeName(u"TColor").Default(static_cast<TColor>(0x00F5A542));
    QN_PROP(ArrowStartColor).TypeName(u"TColor").Default(static_cast<TColor>(0x00D8A3FF));
    QN_PROP(ArrowEndColor).TypeName(u"TColor").Default(static_cast<TColor>(0x00F5A542));
  }

 protected:
  // Virtual so that subclasses can react to colour changes; it calls OnChanged when one is set.
  virtual void DoChanged();

 private:
  // Assigns and notifies only when the value differs.
  void Store(TColor& Field, TColor Value);
  TColor FCircleNormalColor = static_cast<TColor>(0x008FE6FF);
  TColor FCircleProgressColor = static_cast<TColor>(0x00F5A542);
  TColor FArrowEndColor = static_cast<TColor>(0x00F5A542);
  TColor FArrowStartColor = static_cast<TColor>(0x00D8A3FF);
  TNotifyEvent FOnChanged;
};

// A dial that clamps an integer into MinValue..MaxValue and can glide its needle to each new
// value. It owns its colours, tick font and glide timer.
class TQuarnCustomSpeedometer : public TQuarnCustomControl {
  QN_CLASS_CREATE(TQuarnCustomSpeedometer, TQuarnCustomControl, TComponent)
 public:
  explicit TQuarnCustomSpeedometer(TComponent* AOwner);
  ~TQuarnCustomSpeedometer() override;

  Integer ArrowWidth() const { return FArrowWidth; }
  void SetArrowWidth(Integer Value);
  Integer CircleThickness() const { return FCircleThickness; }
  void SetCircleThickness(Integer Value);
  TSpeedometerColors* Colors() const { return FColors.get(); }
  // Copies into the owned colour set and keeps ownership of the argument with the caller. The
  // copy's change notice repaints the dial.
  void SetColors(TSpeedometerColors* Value) { FColors->Assign(Value); }
  Integer Value() const { return FValue; }
  // Clamps into the range, except while a form is loading.
  void SetValue(Integer Value);
  TFont* FontTicks() const { return FFontTicks.get(); }
  // Copies into the owned tick font; its change handler repaints the dial.
  void SetFontTicks(TFont* Value) { FFontTicks->Assign(Value); }
  Integer MaxValue() const { return FMaxValue; }
  void SetMaxValue(Integer Value);
  Integer MinValue() const { return FMinValue; }
  void SetMinValue(Integer Value);
  const TNotifyEvent& OnChanged() const { return FOnChanged; }
  // OnChanged fires from DoAnimate for each accepted new value. It does not fire when a change of
  // range moves the value.
  void SetOnChanged(const TNotifyEvent& Value) { FOnChanged = Value; }
  // The glide switch; off after construction. Turning it off mid-glide
  // settles the needle on the value at once.
  bool ActiveAnimate() const { return FActiveAnimate; }
  void SetActiveAnimate(bool Value);
  // Where the value arc and the needle stand now, degrees before the dial
  // is turned: 300 at MinValue down to 0 at MaxValue.
  Double StartAngle() const { return FStartAngle; }
  // True while the needle glides.
  bool Gliding() const { return FTimer->Enabled(); }
  // The label values around the dial, from the lowest to the highest.
  std::vector<Integer> TickValues() const;

 protected:
  void DrawBody(TBitmap32* Buffer) override;
  void Loaded() override;
  // Jumps or starts a glide toward NewValue, which must already be within range.
  void DoAnimate(Integer NewValue);
  // One glide frame per timer tick.
  void DoTimer(TObject* Sender);
  Double AngleOf(Double V) const;
  // Shared change handler for the colours and the tick font.
  void SubChanged(TObject*) { Invalidate(); }

  Integer FCircleThickness = 23;
  Integer FMinValue = 0;
  // The target value: Value() returns it, and drawing tests it for the marks and labels.
  Integer FValue = 50;
  Integer FMaxValue = 100;
  Integer FArrowWidth = 15;
  std::unique_ptr<TSpeedometerColors> FColors;
  std::unique_ptr<TFont> FFontTicks;
  bool FActiveAnimate = false;
  // While this timer is running, a glide is in progress.
  std::unique_ptr<uSimpleTimer::TSimpleTimer> FTimer;
  // The angle that drawing uses, derived from FCurValue.
  Double FStartAngle = 0;
  // The needle's position in value units. It can be fractional during a glide.
  Double FCurValue = 0;
  // The value the current glide started from.
  Double FOldValue = 0;
  // Eased offsets from FOldValue, one per tick.
  TResultArray FDynAngle;
  // -1 before the first tick of a glide.
  Integer FAngleIndex = -1;
  TNotifyEvent FOnChanged;
};

// The form-ready speedometer: it adds no behaviour and publishes the dial properties along with
// the usual control properties.
class TQuarnSpeedometer : public TQuarnCustomSpeedometer {
  QN_CLASS_CREATE(TQuarnSpeedometer, TQuarnCustomSpeedometer, TComponent)
 public:
  explicit TQuarnSpeedometer(TComponent* AOwner) : TQuarnCustomSpeedometer(AOwner) {}

  QN_PUBLISHED_DECL(TQuarnSpeedometer) {
    QN_PROP(ArrowWidth).Default(15);
    QN_PROP(CircleThickness).Default(23);
    QN_PROP(Colors);
    // Value is published before its range ends. Loading stays correct because the setters defer
    // clamping to Loaded.
    QN_PROP(Value).Default(50);
    QN_PROP(FontTicks);
    QN_PROP(MaxValue).Default(100);
    QN_PROP(MinValue).Default(0);
    // The handler for the speedometer's own OnChanged, fired by DoAnimate.
    QN_PROP(OnChanged).TypeName(u"TNotifyEvent");
    P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});
    P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    P.Property(u"Hint", &TControl::Hint, &TControl::SetHint);
    P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored).Default(false);
    P.Property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu<TPopupMenu>);
    P.Property(u"OnClick", &TControl::OnClick, &TControl::SetOnClick);
    P.Property(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);
    P.Property(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
    P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
    P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
    P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
    P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
    P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
  }
};

void InitQuarnSpeedometer();

}  // namespace qn

#include "platform/rtl/MacroShieldEnd.h"
