/*
 * Implements a skinned radio button that draws one of four frames from a picture strip and keeps
 * at most one box checked per group among its parent's controls. A box is checked through
 * SetChecked (from code, the space key or a native click notification) or through a left press.
 * Both paths uncheck same-group siblings and raise OnChanged on each box that changes. FChecked
 * and FOldChecked keep a change apart from its report. SetChecked moves both, so it never raises
 * Click, while a press moves only FChecked, so the click after the release reports it.
 */
#include "skin/controls/uQuarnRadioBox.h"

#include "platform/vcl/ControlMessages.h"

namespace qn {

// Mouse capture and click events give the press-then-release click that the press handler counts
// on; 113 by 17 is the default size.
TQuarnRadioBox::TQuarnRadioBox(TComponent* AOwner) : TQuarnCustomControl(AOwner) {
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
  FLight = std::make_unique<TQnLightClass>();
  SetTabStop(true);
  SetBounds(Left(), Top(), 113, 17);
}

// Repaints even when the value is unchanged. Unchecking never touches siblings, so a group can end
// up with no box checked.
void TQuarnRadioBox::SetChecked(bool Value) {
  if (FChecked != Value) {
    FChecked = Value;
    FOldChecked = Value;
    if (Value) {
      TurnSiblingsOff();
      // Old and new state agree, so this reports nothing: only a press
      // clicks.
      Click();
    }
    DoChanged();
  }
  Invalidate();
}

void TQuarnRadioBox::SetPictures(const TQnResID& Value) {
  if (FPictures == Value) return;
  FPictures = Value;
  Invalidate();
}

void TQuarnRadioBox::DoChanged() {
  if (FOnChanged) FOnChanged(this);
}

// Only boxes with the same parent and the same FGroupIndex count. A sibling that is already
// unchecked only repaints; one that was checked raises its own OnChanged.
void TQuarnRadioBox::TurnSiblingsOff() {
  TWinControl* p = Parent();
  if (!p) return;
  for (Integer i = 0; i < p->ControlCount(); ++i) {
    auto* r = dynamic_cast<TQuarnRadioBox*>(p->Controls(i));
    if (r && r != this && r->FGroupIndex == FGroupIndex) r->SetChecked(false);
  }
}

// Forwards to the inherited click only when FChecked has moved since the last report, and then
// marks it reported, so each change is reported once.
void TQuarnRadioBox::Click() {
  if (FChecked == FOldChecked) return;
  FOldChecked = FChecked;
  TQuarnCustomControl::Click();
}

// Hands the current state to the new window; the message comes back through BMSetCheck.
void TQuarnRadioBox::CreateWnd() {
  TQuarnCustomControl::CreateWnd();
  SendMessageW(Handle(), BM_SETCHECK, FChecked ? 1 : 0, 0);
}

// Frames: 0 idle unchecked, 1 checked or pressed, 2 hot checked, 3 hot unchecked; a disabled box
// is never hot. Example: the pointer over an enabled, checked, unpressed box gives 2.
Integer TQuarnRadioBox::FrameIndex() const {
  if (FPressed) return 1;
  const bool hot = FMouseInControl && Enabled();
  if (FChecked) return hot ? 2 : 1;
  return hot ? 3 : 0;
}

void TQuarnRadioBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case BM_SETCHECK: BMSetCheck(Message); return;
    case WM_LBUTTONDOWN: WMLButtonDown(Message); return;
    case WM_LBUTTONUP: WMLButtonUp(Message); return;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(Message); return;
    case WM_KEYDOWN: WMKeyDown(Message); return;
    case WM_KEYUP: WMKeyUp(Message); return;
    case WM_MOUSEMOVE: WMMouseMove(Message); return;
    case CM_MOUSEENTER: CMMouseEnter(Message); return;
    case CM_MOUSELEAVE: CMMouseLeave(Message); return;
    case WM_SETFOCUS: WMSetFocus(Message); return;
    case WM_KILLFOCUS: WMKillFocus(Message); return;
    case CM_DIALOGCHAR: CMDialogChar(Message); return;
    case CN_COMMAND: CNCommand(Message); return;
    default: TQuarnCustomControl::Dispatch(Message);
  }
}

// The base class handles the message first, then the reply is the box's own state.
void TQuarnRadioBox::BMSetCheck(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  Message.Result = FChecked ? 1 : 0;
  Invalidate();
}

// A press checks, never unchecks; the click that follows the release
// reports the change.
void TQuarnRadioBox::WMLButtonDown(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  FocusIfAble(this);
  // A press on a box that is already checked changes nothing and raises no OnChanged.
  if (FChecked) return;
  FChecked = true;
  TurnSiblingsOff();
  DoChanged();
  Invalidate();
}

void TQuarnRadioBox::WMLButtonUp(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  FPressed = false;
  Invalidate();
}

void TQuarnRadioBox::WMLButtonDblClk(TMessage& Message) { TQuarnCustomControl::Dispatch(Message); }

void TQuarnRadioBox::WMKeyDown(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  // Space checks through SetChecked, so keyboard checking raises OnChanged but not Click.
  if (Message.WParam == VK_SPACE) SetChecked(true);
}

void TQuarnRadioBox::WMKeyUp(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  if (Message.WParam == VK_SPACE) Invalidate();
}

// The hover and press flags that FrameIndex reads go to StateBoxMessage here and in the five
// handlers below.
void TQuarnRadioBox::WMMouseMove(TMessage& Message) { StateBoxMessage(this, Message, FMouseInControl, FPressed); }

void TQuarnRadioBox::CMMouseEnter(TMessage& Message) { StateBoxMessage(this, Message, FMouseInControl, FPressed); }

void TQuarnRadioBox::CMMouseLeave(TMessage& Message) { StateBoxMessage(this, Message, FMouseInControl, FPressed); }

void TQuarnRadioBox::WMSetFocus(TMessage& Message) { StateBoxMessage(this, Message, FMouseInControl, FPressed); }

void TQuarnRadioBox::WMKillFocus(TMessage& Message) { StateBoxMessage(this, Message, FMouseInControl, FPressed); }

void TQuarnRadioBox::CMDialogChar(TMessage& Message) { StateBoxMessage(this, Message, FMouseInControl, FPressed); }

// The notifications of a native button: clicked checks, double-clicked
// reports a double click.
void TQuarnRadioBox::CNCommand(TMessage& Message) {
  // The notification code sits in the high word of WParam.
  switch (HIWORD(Message.WParam)) {
    case 0: SetChecked(true); break;
    case 4: DblClick(); break;
    default: break;
  }
}

void TQuarnRadioBox::DrawBody(TBitmap32* Buffer) {
  Buffer->BeginUpdate();
  // The frame comes from FrameIndex, drawn with the light object made in the constructor.
  DrawStateBoxFace(this, Buffer, FPictures, FrameIndex(), FLight.get());
  Buffer->EndUpdate();
}

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnRadioBox)
