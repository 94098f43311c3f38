// The spin edit: bounds, steps by buttons, keys and a repeat timer, and the
// typed text taken as the value on Enter and on leaving.
#include "skin/controls/uQuarnSpinEdit.h"

#include <algorithm>
#include <cstdint>

#include "platform/rtl/SysUtils.h"
#include "skin/foundation/uQuarnResManager.h"

namespace qn {

namespace {

// One of the two spin buttons: its vertical place in the edit and the resource names of its
// normal, hot and pressed pictures.
struct TSpinButton {
  Integer Y;
  const char16_t* Image;
  const char16_t* ImageHot;
  const char16_t* ImagePress;
};

// Up comes first and down second. MouseDown treats item 0 as the up button and item 1 as the down
// button, and WMSize stacks item 1 under item 0, so this order decides which button steps which
// way.
constexpr TSpinButton kButtons[2] = {
    {1, u"QuarnSpin_normal_up", u"QuarnSpin_highlight_up", u"QuarnSpin_pushed_up"},
    {13, u"QuarnSpin_normal_down", u"QuarnSpin_highlight_down", u"QuarnSpin_pushed_down"}};

// Stored as the repeat timer's tag at a press, so DoTimer knows which way the held button steps.
constexpr NativeInt kUp = 0, kDown = 1;

}  // namespace

// The repeat timer ticks every 150 ms but stays off until a button is pressed. Both buttons are
// placed 24 pixels in from the right edge, at the Y of their kButtons entry.
TQuarnSpinEdit::TQuarnSpinEdit(TComponent* AOwner) : TQuarnPngEdit(AOwner) {
  FTimer = std::make_unique<uSimpleTimer::TSimpleTimer>();
  FTimer->SetInterval(150);
  FTimer->SetEnabled(false);
  FTimer->SetOnTimer(TNotifyEvent(this, &TQuarnSpinEdit::DoTimer));
  for (const TSpinButton& b : kButtons) {
    TQnEditItem* item = FItems->Add();
    item->SetKind(ikButton);
    item->Pos()->SetAlign(agRight);
    item->Pos()->SetX(24);
    item->Pos()->SetY(b.Y);
    item->SetImage(b.Image);
    item->SetImageHot(b.ImageHot);
    item->SetImagePress(b.ImagePress);
  }
  SetAutoSelect(false);
  FKeyInput = false;
  // Both bounds are 0 here, so this value is taken unbounded.
  FMinValue = FMaxValue = 0;
  SetValue(0);
  // The bounds are written straight to the fields, so nothing re-checks the value against them; 0
  // already lies within 0..100.
  FMaxValue = 100;
  FMinValue = 0;
  FStepSize = 1;
}

TQuarnSpinEdit::~TQuarnSpinEdit() {
  // The repeat must not tick into a half-destroyed edit.
  FTimer.reset();
}

// Equal bounds mean no limits. With bounds 0..100, 150 becomes 100 and -5 becomes 0; with both
// bounds 0, 150 stays 150.
Integer TQuarnSpinEdit::CheckValue(Integer V) const {
  if (FMinValue == FMaxValue) return V;
  if (V < FMinValue) return FMinValue;
  if (V > FMaxValue) return FMaxValue;
  return V;
}

void TQuarnSpinEdit::SetValue(Integer V) {
  FValue = CheckValue(V);
  SetText(IntToStr(FValue));
}

// A pasted number may group its thousands as the settings write them:
// "1.234" under German settings is 1234, not 0.
Integer TQuarnSpinEdit::TextValue() const {
  String number;
  Integer v = 0;
  // If the grouped reading does not give an integer, the plain text is parsed instead, and text
  // that still does not parse gives 0.
  if (Ungrouped(FText, FormatSettings.ThousandSeparator, Char(0), number) && TryStrToInt(number, v)) return v;
  return StrToIntDef(FText, 0);
}

// Typed text becomes the value only once after typing; the next call returns the stored value. The
// typed number is not clamped here, only by a later SetValue.
Integer TQuarnSpinEdit::GetValue() {
  if (FKeyInput) {
    FValue = TextValue();
    FKeyInput = false;
  }
  return FValue;
}

void TQuarnSpinEdit::SetMinValue(Integer Value) {
  FMinValue = Value;
  // GetValue runs first, so text typed but not yet committed is what gets compared. For example,
  // value 80 with the minimum raised to 90 becomes 90.
  if (GetValue() < FMinValue) SetValue(FMinValue);
}

void TQuarnSpinEdit::SetMaxValue(Integer Value) {
  FMaxValue = Value;
  // Lowering the maximum pulls the value down with it: value 80 with the maximum set to 50 becomes
  // 50.
  if (GetValue() > FMaxValue) SetValue(FMaxValue);
}

// The sum is taken in 64 bits and clamped to the 32-bit range, so stepping past INT32_MAX stops
// there instead of wrapping; SetValue then clamps to the bounds.
Integer TQuarnSpinEdit::Stepped(Int64 Delta) {
  const Int64 v = Int64(GetValue()) + Delta;
  return Integer(std::clamp<Int64>(v, INT32_MIN, INT32_MAX));
}

// A step that would pass the maximum is refused, not clamped: value 99, step 5, maximum 100 stays
// 99. The up handler fires only when a step is actually taken.
void TQuarnSpinEdit::spin_upClick(TObject*) {
  const Int64 v = Int64(GetValue()) + FStepSize;
  if (v > FMaxValue) return;
  SetValue(Integer(v));
  if (Assigned(FOnUpButtonClick)) FOnUpButtonClick(this);
}

// Mirrors the up click: a step below the minimum is refused, and the down handler fires only on a
// real step.
void TQuarnSpinEdit::spin_downClick(TObject*) {
  const Int64 v = Int64(GetValue()) - FStepSize;
  if (v < FMinValue) return;
  SetValue(Integer(v));
  if (Assigned(FOnDownButtonClick)) FOnDownButtonClick(this);
}

// Enter commits the typed text before the base edit sees the key. Up and Down step through Stepped
// and never reach the base. Every other key marks the text as typed.
void TQuarnSpinEdit::KeyDown(Word& Key, TShiftState Shift) {
  switch (Key) {
    case VK_RETURN:
      SetValue(TextValue());
      TQuarnPngEdit::KeyDown(Key, Shift);
      return;
    case VK_UP: SetValue(Stepped(FStepSize)); return;
    case VK_DOWN: SetValue(Stepped(-Int64(FStepSize))); return;
    default:
      FKeyInput = true;
      TQuarnPngEdit::KeyDown(Key, Shift);
  }
}

void TQuarnSpinEdit::KeyPress(Char& Key) {
  // Digits, the two signs and control characters such as Backspace (all below 32) pass. Any other
  // character is swallowed by zeroing Key.
  const bool accepted = (Key >= u'0' && Key <= u'9') || Key == u'+' || Key == u'-' || Key < 32;
  if (!accepted) {
    Key = 0;
    return;
  }
  FKeyInput = true;
  TQuarnPngEdit::KeyPress(Key);
}

void TQuarnSpinEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TQuarnPngEdit::MouseDown(Button, Shift, X, Y);
  if (FItems->Count() < 2) return;
  const TPoint p(X, Y);
  // A press steps once at once; the timer then repeats the step every 150 ms until MouseUp turns
  // it off.
  if (PtInRect(FItems->Items(0)->GetRect(), p)) {
    spin_upClick(this);
    FTimer->SetTag(kUp);
    FTimer->SetEnabled(true);
  } else if (PtInRect(FItems->Items(1)->GetRect(), p)) {
    spin_downClick(this);
    FTimer->SetTag(kDown);
    FTimer->SetEnabled(true);
  }
}

void TQuarnSpinEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TQuarnPngEdit::MouseUp(Button, Shift, X, Y);
  // Releasing the button anywhere ends the repeat.
  FTimer->SetEnabled(false);
}

void TQuarnSpinEdit::DoTimer(TObject*) {
  // The timer steps through Stepped, which clamps to the bounds, while the button clicks refuse a
  // step that passes them.
  if (FTimer->Tag() == kUp) SetValue(Stepped(FStepSize));
  else SetValue(Stepped(-Int64(FStepSize)));
}

void TQuarnSpinEdit::DoEnter() {
  TQuarnPngEdit::DoEnter();
  // The value on entry, which DoExit compares against.
  FOldValue = FValue;
}

void TQuarnSpinEdit::DoExit() {
  TQuarnPngEdit::DoExit();
  SetValue(TextValue());
  // Change fires only when leaving has actually altered the value.
  if (FOldValue != FValue) Change();
}

void TQuarnSpinEdit::Dispatch(TMessage& Message) {
  // WM_SIZE goes to WMSize, which lets the base edit handle the resize before the buttons are
  // placed again.
  if (Message.Msg == WM_SIZE) {
    WMSize(Message);
    return;
  }
  TQuarnPngEdit::Dispatch(Message);
}

void TQuarnSpinEdit::WMSize(TMessage& Message) {
  TQuarnPngEdit::Dispatch(Message);
  // With fixed margins the buttons keep their places; otherwise the pair is
  // centred in the height.
  if (FSpace->Active() || FItems->Count() < 2) return;
  TQuarnResManager* store = TQuarnResManagerObj();
  const auto height = [&](TQnEditItem* Item) {
    TQuarnImage* img = Item->Image().empty() ? nullptr : store->GetImageByName(Item->Image());
    return img ? img->Height() : 0;
  };
  const Integer h0 = height(FItems->Items(0)), h1 = height(FItems->Items(1));
  // A missing picture counts as height 0. For example, height 24 with two 10-pixel pictures gives
  // y = 2: up at 2, down at 12.
  const Integer y = (Height() - h0 - h1) / 2;
  FItems->Items(0)->Pos()->SetY(y);
  FItems->Items(1)->Pos()->SetY(y + h0);
}

void InitQuarnSpinEdit() { RegisterClasses({TQuarnSpinEdit::StaticClass()}); }

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnSpinEdit)
