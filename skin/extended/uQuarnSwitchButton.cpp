/*
 * An on/off toggle. A left-button press flips Checked at once, and the pressed frame shows until
 * release. Mouse enter and leave set the hover state, and Space flips the switch while CanFocused
 * is set. DrawBody takes the ON or OFF strip according to Checked and splits its image into Count
 * frames. It draws the pressed frame, else the hot one while enabled, else the normal one, and
 * then calls CustomDraw. The split frames are freed on every path out. Dispatch routes four
 * messages to handlers, and each handler calls the base first.
 */
#include "skin/extended/uQuarnSwitchButton.h"

#include "platform/vcl/ControlMessages.h"
#include "skin/foundation/uQnComm.h"

namespace qn {

namespace {

// Builds a strip of three frames from a named resource image: normal is 0, hot is 1 and pressed is
// 2.
std::unique_ptr<TPngPictures> Strip(const TQnResID& Image) {
  auto P = std::make_unique<TPngPictures>();
  P->SetImage(Image);
  P->SetCount(3);
  P->SetNormal(0);
  P->SetHot(1);
  P->SetPressed(2);
  P->SetActive(true);
  return P;
}

}  // namespace

TQuarnSwitchButton::TQuarnSwitchButton(TComponent* AOwner) : TQuarnCustomControl(AOwner) {
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks});
  FImageOFF = Strip(u"QuarnSwitch_off");
  FImageON = Strip(u"QuarnSwitch_on");
  // Keeps the position and sets the default size of 34 by 18.
  SetBounds(Left(), Top(), 34, 18);
  // The switch is a tab stop by default, the same as its published default.
  SetTabStop(true);
}

TQuarnSwitchButton::~TQuarnSwitchButton() = default;

// Setting the current state again does nothing and fires no event.
void TQuarnSwitchButton::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  DoChange();
}

// Repaints before OnChanged, so a handler sees the new state already invalidated.
void TQuarnSwitchButton::DoChange() {
  Invalidate();
  if (FOnChanged) FOnChanged(this);
}

void TQuarnSwitchButton::DrawBody(TBitmap32* Buffer) {
  TPngPictures* Pictures = FChecked ? FImageON.get() : FImageOFF.get();
  // A strip with no image name or no resource draws nothing, and CustomDraw is not called either.
  TQuarnImage* Image = Pictures->Image().empty() ? nullptr : TQuarnResManagerObj()->GetImageByName(Pictures->Image());
  if (!Image) return;
  TDynQuarnImage Frames;
  SpliteImg(Image, Pictures->Count(), Frames);
  if (Frames.empty()) return;
  // Pressed wins over hover, and hover shows only while the control is enabled.
  const Integer Index = FMouseDown ? Pictures->Pressed() : FMouseIn && Enabled() ? Pictures->Hot() : Pictures->Normal();
  try {
    if (Index >= 0 && Index < static_cast<Integer>(Frames.size())) {
      Frames[static_cast<size_t>(Index)]->SetDrawMode(TDrawMode::dmBlend);
      Frames[static_cast<size_t>(Index)]->DrawTo(Buffer, 0, 0);
    }
    if (FCustomDraw) FCustomDraw(this, Buffer);
  } catch (...) {
    FreeDynImg(Frames);
    throw;
  }
  FreeDynImg(Frames);
}

// Space handling and focus-on-click both apply only while CanFocused is set. The message always
// goes on to the base afterwards.
void TQuarnSwitchButton::WndProc(TMessage& Message) {
  if (FCanFocused) {
    if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_SPACE) {
      // A held key repeats its key-down (bit 30 set): one press, one toggle,
      // reported as a click as the mouse's toggle is.
      if (!(Message.LParam & (1 << 30))) {
        SetChecked(!FChecked);
        Click();
      }
    } else if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) &&
               !ComponentState().Contains(csDesigning)) {
      // A click outside design mode takes the focus, so that Space works afterwards.
      if (HandleAllocated() && GetFocus() != Handle()) ::vcl::SetFocus(Handle());
    }
  }
  TQuarnCustomControl::WndProc(Message);
}

void TQuarnSwitchButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(Message); return;
    case WM_LBUTTONUP: WMLButtonUp(Message); return;
    case CM_MOUSEENTER: CMMouseEnter(Message); return;
    case CM_MOUSELEAVE: CMMouseLeave(Message); return;
    default: TQuarnCustomControl::Dispatch(Message);
  }
}

// The switch toggles on press rather than on release, after the base has handled the message.
void TQuarnSwitchButton::WMLButtonDown(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  FMouseDown = true;
  SetChecked(!FChecked);
}

// Only clears the pressed look; the state was already flipped on press.
void TQuarnSwitchButton::WMLButtonUp(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  FMouseDown = false;
  Invalidate();
}

void TQuarnSwitchButton::CMMouseEnter(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  FMouseIn = true;
  Invalidate();
}

void TQuarnSwitchButton::CMMouseLeave(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  FMouseIn = false;
  Invalidate();
}

void InitQuarnSwitchButton() { RegisterClasses({TQuarnSwitchButton::StaticClass()}); }

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnSwitchButton)
