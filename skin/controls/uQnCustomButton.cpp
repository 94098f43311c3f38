/*
 * Implements a skinned button that turns Windows mouse, key and focus messages into a Down state,
 * clicks, a drop-down menu and a hold-to-repeat, and paints its face from picture strips into an
 * off-screen buffer. Dispatch routes messages to the WM_ and CM_ handlers, which update FMouseIn,
 * FMouseDown, FDown and the drop-down flags and call Invalidate. DrawBody later reads those flags
 * through IsHot and IsPressed to pick each strip's frame. A press starts the hold timer, which
 * hands over to the repeat timer; the release stops both and decides whether Click runs. Mouse
 * clicks, Space, Enter, Escape and accelerators all end in Click, which also passes the modal
 * result to a modal parent form.
 */
#include "skin/controls/uQnCustomButton.h"

#include "platform/gdi/GdiText.h"
#include "platform/vcl/ControlMessages.h"
#include "skin/foundation/uQnComm.h"

namespace qn {

// Copies another offset through SetX and SetY, so the owner repaints on each real change; any
// other source type goes to TPersistent::Assign.
void TQnBtnItemOffset::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TQnBtnItemOffset*>(Source)) {
    SetX(s->FX);
    SetY(s->FY);
    return;
  }
  TPersistent::Assign(Source);
}

// Stores X and repaints the owner, if there is one; an unchanged value returns before either, so
// re-assigning the same offset costs no repaint.
void TQnBtnItemOffset::SetX(Integer Value) {
  if (FX == Value) return;
  FX = Value;
  if (FOwner) FOwner->Invalidate();
}

void TQnBtnItemOffset::SetY(Integer Value) {
  if (FY == Value) return;
  FY = Value;
  if (FOwner) FOwner->Invalidate();
}

// ---------------------------------------------------------------------------

TQuarnCustomButton::TQuarnCustomButton(TComponent* AOwner) : TQuarnCustomControl(AOwner) {
  // No automatic click events: the button's own handlers decide when a
  // press is a click.
  SetControlStyle(TControlStyle{csCaptureMouse, csSetCaption, csDoubleClicks, csReplicatable, csReflector});
  FHotFont = std::make_unique<TFont>();
  // Both the Layers and Pictures strips report changes through PictureChanged, so loading or
  // editing their pictures repaints the face.
  FLayers = std::make_unique<TPngPictures>();
  FLayers->SetPicturesChanged(TNotifyEvent(this, &TQuarnCustomButton::PictureChanged));
  FPictures = std::make_unique<TPngPictures>();
  FPictures->SetPicturesChanged(TNotifyEvent(this, &TQuarnCustomButton::PictureChanged));
  FDropdownMenuPictures = std::make_unique<TPngPictures>();
  // The arrow strip is loaded from the named resource and split into 4 frames, read back through
  // its normal, hot and pressed getters in DrawDropdownMenu.
  FDropdownMenuPictures->SetImage(u"QuarnDropdownMenu");
  FDropdownMenuPictures->SetCount(4);
  SetTabStop(true);
  SetAutoInvalidate(true);
  // Keeps the current position and gives the default size of 75 by 25.
  SetBounds(Left(), Top(), 75, 25);
  // The offsets get this button as owner, so changing their X or Y repaints it.
  FImageOffset = std::make_unique<TQnBtnItemOffset>(this);
  FCaptionOffset = std::make_unique<TQnBtnItemOffset>(this);
  FLayersOffset = std::make_unique<TQnBtnItemOffset>(this);
  FDropdownMenuOffset = std::make_unique<TQnDropdownOffset>(this);
  // FTimer fires OnCycleDownClick at interval 10 while a press is held; FActiveCycleDown waits 300
  // after the press and then starts FTimer, see HoldTimer.
  FTimer = std::make_unique<uSimpleTimer::TSimpleTimer>();
  FTimer->SetInterval(10);
  FTimer->SetOnTimer(TNotifyEvent(this, &TQuarnCustomButton::RepeatTimer));
  FActiveCycleDown = std::make_unique<uSimpleTimer::TSimpleTimer>();
  FActiveCycleDown->SetInterval(300);
  FActiveCycleDown->SetOnTimer(TNotifyEvent(this, &TQuarnCustomButton::HoldTimer));
}

TQuarnCustomButton::~TQuarnCustomButton() {
  // Stops both timers before the owned members are destroyed.
  FTimer->SetEnabled(false);
  FActiveCycleDown->SetEnabled(false);
}

// Flags the change and repaints; called by the Pictures and Layers strips.
void TQuarnCustomButton::PictureChanged(TObject*) {
  FPictureChanged = true;
  Invalidate();
}

void TQuarnCustomButton::SetCaptionVisible(bool Value) {
  FCaptionVisible = Value;
  Invalidate();
}

// Changing the group does not touch Down, so a button already Down stays Down even if its new
// group has another Down button.
void TQuarnCustomButton::SetGroupIndex(Integer Value) {
  FGroupIndex = Value;
  Invalidate();
}

void TQuarnCustomButton::SetLayerMode(bool Value) {
  if (FLayerMode == Value) return;
  FLayerMode = Value;
  Invalidate();
}

void TQuarnCustomButton::SetStreach(bool Value) {
  if (FStreach == Value) return;
  FStreach = Value;
  Invalidate();
}

void TQuarnCustomButton::SetShowFocusFrame(bool Value) {
  if (FShowFocusFrame == Value) return;
  FShowFocusFrame = Value;
  Invalidate();
}

// Copies the values, not the pointer, so the caller keeps ownership of Value; a null Value only
// repaints.
void TQuarnCustomButton::SetImageOffset(TQnBtnItemOffset* Value) {
  if (Value) FImageOffset->Assign(Value);
  Invalidate();
}

void TQuarnCustomButton::SetCaptionOffset(TQnBtnItemOffset* Value) {
  if (Value) FCaptionOffset->Assign(Value);
  Invalidate();
}

void TQuarnCustomButton::SetLayersOffset(TQnBtnItemOffset* Value) {
  // Copies only when X or Y differs, but repaints in every case.
  if (Value && (Value->X() != FLayersOffset->X() || Value->Y() != FLayersOffset->Y())) FLayersOffset->Assign(Value);
  Invalidate();
}

// Moves the free notification from the old menu to the new one, so Notification can drop the
// pointer if the menu is destroyed, then recomputes the arrow area.
void TQuarnCustomButton::SetDropdownMenu(TPopupMenu* Value) {
  if (FDropdownMenu == Value) return;
  if (FDropdownMenu) FDropdownMenu->RemoveFreeNotification(this);
  FDropdownMenu = Value;
  if (FDropdownMenu) FDropdownMenu->FreeNotification(this);
  ResetDropdownMenuRect();
  Invalidate();
}

// The arrow area is the full-height right strip of the client rect, one arrow frame plus 2 pixels
// wide: a 75-wide button with a 13-wide frame gets Left = 75 - 13 - 2 = 60, so the area spans 60
// to 75 and DropdownMenuWidth returns 15. Without a menu it is empty.
void TQuarnCustomButton::ResetDropdownMenuRect() {
  if (!FDropdownMenu) {
    FDropdownMenuRect = TRect();
    return;
  }
  FDropdownMenuRect = ClientRect();
  FDropdownMenuRect.Left = FDropdownMenuRect.Right - FDropdownMenuPictures->GetSingleWidth() - 2;
}

Integer TQuarnCustomButton::DropdownMenuWidth() const {
  return FDropdownMenu ? FDropdownMenuRect.Right - FDropdownMenuRect.Left : 0;
}

// Half-open test: with the area spanning 60 to 75, X = 60 hits and X = 75 misses; without a menu
// it is false.
bool TQuarnCustomButton::InDropdownRect(Integer X, Integer Y) const {
  const TRect& r = FDropdownMenuRect;
  return FDropdownMenu && X >= r.Left && Y >= r.Top && X < r.Right && Y < r.Bottom;
}

// Setting Down first raises the other buttons of the same group via TurnSiblingsOff; clearing it
// touches no other button.
void TQuarnCustomButton::SetDown(bool Value) {
  if (FDown == Value) return;
  FDown = Value;
  if (Value) TurnSiblingsOff();
  Invalidate();
}

// Clears Down on each button of this class under the same parent whose group index equals this
// one's; SetDown(false) does not call back here, so there is no recursion.
void TQuarnCustomButton::TurnSiblingsOff() {
  TWinControl* p = Parent();
  if (!p) return;
  for (Integer i = 0; i < p->ControlCount(); ++i) {
    auto* b = dynamic_cast<TQuarnCustomButton*>(p->Controls(i));
    if (b && b != this && b->FGroupIndex == FGroupIndex) b->SetDown(false);
  }
}

// Stores the flag even before the window exists; CreateWnd then copies it into FActive.
void TQuarnCustomButton::SetDefault(bool Value) {
  FDefault = Value;
  if (!HandleAllocated() || !FCanFocused) return;
  // Every button of the form re-decides which one Enter clicks.
  if (TCustomForm* f = GetParentForm(this))
    f->Perform(CM_FOCUSCHANGED, 0, ControlParam(f->ActiveControl()));
}

// Enter belongs to the Default button until the first CM_FOCUSCHANGED recomputes FActive.
void TQuarnCustomButton::CreateWnd() {
  TQuarnCustomControl::CreateWnd();
  FActive = FDefault;
}

// Scaling changes the client rect, so the arrow area is recomputed.
void TQuarnCustomButton::ScaleControlsForDpi(Integer NewPPI) {
  TQuarnCustomControl::ScaleControlsForDpi(NewPPI);
  ResetDropdownMenuRect();
}

void TQuarnCustomButton::Notification(TComponent* AComponent, TOperation Operation) {
  TQuarnCustomControl::Notification(AComponent, Operation);
  // The menu is being destroyed: drop the pointer so nothing pops it up or draws its arrow.
  if (Operation == opRemove && AComponent == FDropdownMenu) {
    FDropdownMenu = nullptr;
    ResetDropdownMenuRect();
    Invalidate();
  }
}

// Records the time for the accelerator throttle in CMDialogChar, and clears FSkipNextClick so the
// next press is not swallowed after a keyboard click.
void TQuarnCustomButton::Click() {
  FLastClick = GetTickCount64();
  if (FCanFocused) {
    TCustomForm* f = GetParentForm(this);
    if (f && f->FormState().Contains(fsModal)) f->SetModalResult(FModalResult);
  }
  FSkipNextClick = false;
  TQuarnCustomControl::Click();
}

// ---- mouse ----------------------------------------------------------------

void TQuarnCustomButton::Dispatch(TMessage& Message) {
  // Each handled message goes to its handler, which calls the base Dispatch itself; everything
  // else goes straight to the base.
  switch (Message.Msg) {
    case WM_MOUSEMOVE: WMMouseMove(Message); return;
    case WM_LBUTTONDOWN: WMLButtonDown(Message); return;
    case WM_LBUTTONUP: WMLButtonUp(Message); return;
    case WM_SIZE: WMSize(Message); return;
    case CM_MOUSEENTER: CMMouseEnter(Message); return;
    case CM_MOUSELEAVE: CMMouseLeave(Message); return;
    case CM_FONTCHANGED: CMFONTCHANGED(Message); return;
    case CM_DIALOGCHAR: CMDialogChar(Message); return;
    case CM_DIALOGKEY: CMDialogKey(Message); return;
    case CM_FOCUSCHANGED: CMFocusChanged(Message); return;
    default: TQuarnCustomControl::Dispatch(Message);
  }
}

void TQuarnCustomButton::CMMouseEnter(TMessage& Message) {
  // The base handling runs first, even when the button then ignores the message.
  TQuarnCustomControl::Dispatch(Message);
  if (FIgnoreMouse || Designing()) return;
  // Forwarded notifications of hosted controls are not this button's.
  if (Message.LParam && MessageControl(Message) != this) return;
  FMouseIn = true;
  Invalidate();
}

// Leaving ends every pointer state, including a press in progress and the arrow's hot and pressed
// looks.
void TQuarnCustomButton::CMMouseLeave(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  if (FIgnoreMouse || Designing()) return;
  if (Message.LParam && MessageControl(Message) != this) return;
  FMouseDown = false;
  FMouseIn = false;
  FMouseInDropdownMenuRect = false;
  FPressedInDropdownMenuRect = false;
  Invalidate();
}

void TQuarnCustomButton::WMMouseMove(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  // Tracks the arrow area only when there is a menu; when the pointer crosses its edge, only that
  // area is invalidated, without erasing.
  if (FIgnoreMouse || !FDropdownMenu) return;
  const bool in = InDropdownRect(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
  if (in == FMouseInDropdownMenuRect) return;
  FMouseInDropdownMenuRect = in;
  if (HandleAllocated()) {
    RECT r = FDropdownMenuRect;
    InvalidateRect(Handle(), &r, false);
  }
}

// Draws the arrow pressed, then pops the menu up below the button's left edge moved by
// FDropdownMenuOffset, converted from the parent's client coordinates to the screen. With the
// default -4, -4 on a button at 10, 20 that is 25 high, the point is 6, 41 in the parent.
void TQuarnCustomButton::OpenDropdownMenu() {
  FPressedInDropdownMenuRect = true;
  Invalidate();
  TPoint p(Left() + FDropdownMenuOffset->X(), Top() + Height() + FDropdownMenuOffset->Y());
  if (TWinControl* parent = Parent()) p = parent->ClientToScreen(p);
  // Blocks until the menu closes; the press that opened it is spent.
  if (FDropdownMenu) FDropdownMenu->Popup(p.X, p.Y);
  // Raising the button here means a group-0 button's WMLButtonUp sees wasDown false and does not
  // click; FSkipNextClick makes the next WMLButtonDown only clear the flag instead of pressing.
  FSkipNextClick = true;
  SetDown(false);
}

// Three cases: a pointer already tracked over the arrow opens the menu; a press on the face
// presses the button, unless a menu left FSkipNextClick; a press in the arrow area that
// WMMouseMove has not yet marked, or a skipped press, only clears FSkipNextClick.
void TQuarnCustomButton::WMLButtonDown(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  if (FIgnoreMouse) return;
  const Integer x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
  if (FMouseInDropdownMenuRect) {
    OpenDropdownMenu();
  } else if (!InDropdownRect(x, y) && !FSkipNextClick) {
    // A button with a menu but no OnClick handler opens the menu from anywhere on its face.
    const bool menu = !OnClick() && FDropdownMenu;
    // Starts the hold timer; if the press outlasts it, HoldTimer hands over to the repeat timer.
    FActiveCycleDown->SetEnabled(true);
    FMouseDown = true;
    // Outside a group there is nothing for AllowAllUp to toggle; honouring
    // it would leave the press without Down and so the release without a
    // click.
    const bool allowAllUp = FAllowAllUp && FGroupIndex != 0;
    // For example, a grouped button with AllowAllUp leaves Down alone here and WMLButtonUp toggles
    // it; any other raised button goes down now.
    if (!FDown && !allowAllUp) {
      FMouseIn = true;
      SetDown(true);
    }
    if (menu) OpenDropdownMenu();
  } else {
    FSkipNextClick = false;
  }
}

// Grouped buttons without AllowAllUp go down on the press; a group index below 1 is left to the
// message handlers.
void TQuarnCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TQuarnCustomControl::MouseDown(Button, Shift, X, Y);
  if (FGroupIndex > 0 && !FDown && !FAllowAllUp) SetDown(true);
}

void TQuarnCustomButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TQuarnCustomControl::MouseUp(Button, Shift, X, Y);
}

// Stops both timers and ends the press. Because the mouse is captured, the release may come from
// anywhere, so FMouseIn is recomputed from the window under the cursor.
void TQuarnCustomButton::WMLButtonUp(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  if (FIgnoreMouse) return;
  FTimer->SetEnabled(false);
  FActiveCycleDown->SetEnabled(false);
  FMouseDown = false;
  const bool wasDown = FDown;
  POINT cursor;
  GetCursorPos(&cursor);
  FMouseIn = HandleAllocated() && WindowFromPoint(cursor) == Handle();
  // Group 0: released over the button, it rises and clicks only if it was down at release;
  // released outside, Down is cleared directly, without SetDown, and no click runs.
  if (FGroupIndex == 0) {
    if (FMouseIn) {
      SetDown(false);
      if (wasDown) Click();
    } else {
      FDown = false;
    }
  } else if (FMouseIn) {
    SetDown(FAllowAllUp ? !FDown : true);
    Click();
  }
  // The press is over, so a skip left by a menu no longer applies.
  FSkipNextClick = false;
  if (HandleAllocated() && Visible()) Invalidate();
  if (FDropdownMenu) {
    FPressedInDropdownMenuRect = false;
    Invalidate();
  }
}

// Resizing moves the right edge, so the arrow area is recomputed.
void TQuarnCustomButton::WMSize(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  ResetDropdownMenuRect();
}

// Runs once per hold: it stops itself and starts the repeat timer, which runs until WMLButtonUp
// stops it.
void TQuarnCustomButton::HoldTimer(TObject*) {
  FActiveCycleDown->SetEnabled(false);
  FTimer->SetEnabled(true);
}

// Each tick fires OnCycleDownClick only while CycleDownClick is set.
void TQuarnCustomButton::RepeatTimer(TObject*) {
  if (FCycleDownClick && FOnCycleDownClick) FOnCycleDownClick(this);
}

// ---- keys and focus -------------------------------------------------------

void TQuarnCustomButton::WndProc(TMessage& Message) {
  // Focus and key handling come after the base WndProc and apply only to focusable buttons.
  TQuarnCustomControl::WndProc(Message);
  if (!FCanFocused) return;
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A click on an unfocused button first takes focus, with FClicksDisabled set while focusing.
      if (!FIgnoreMouse && !Designing() && !Focused()) {
        FClicksDisabled = true;
        FocusIfAble(this);
        FClicksDisabled = false;
      }
      break;
    case WM_KEYDOWN:
      // Space presses on key-down and clicks on key-up; Enter clicks on key-down.
      if (Message.WParam == VK_SPACE) SetDown(true);
      else if (Message.WParam == VK_RETURN) Click();
      break;
    case WM_KEYUP:
      if (Message.WParam == VK_SPACE) {
        SetDown(false);
        Click();
      }
      break;
    default: break;
  }
}

void TQuarnCustomButton::CMDialogChar(TMessage& Message) {
  TWMKey key(Message);
  // An accelerator in the caption clicks a focusable button, and Result 1 marks the message
  // handled.
  if (IsAccel(key.CharCode(), Caption()) && CanFocus() && FCanFocused) {
    // A held accelerator repeats; only one click per 100 ms gets through
    // unless the button repeats on purpose.
    const UInt64 now = GetTickCount64();
    // For example, with the last click at tick 5000, a repeat at 5050 gives 50, which is not over
    // 100, and is dropped; one at 5120 clicks.
    if (now - FLastClick > 100 || FCycleDownClick) Click();
    Message.Result = 1;
    return;
  }
  TQuarnCustomControl::Dispatch(Message);
}

void TQuarnCustomButton::CMDialogKey(TMessage& Message) {
  TWMKey key(Message);
  // Enter clicks the button that currently owns it, the one with FActive, if it is enabled.
  if (key.CharCode() == VK_RETURN && FActive && Enabled()) {
    Click();
    Message.Result = 1;
    return;
  }
  // Escape clicks a Cancel button only when no shift key is held.
  if (key.CharCode() == VK_ESCAPE && FCancel && FCanFocused && KeyDataToShiftState(key.KeyData()).Empty() &&
      CanFocus()) {
    Click();
    Message.Result = 1;
    return;
  }
  TQuarnCustomControl::Dispatch(Message);
}

// The message carries the newly focused control: if it is a button of this class, Enter belongs to
// it, otherwise Enter goes back to the Default button. A default button that loses Enter to
// another button also loses its hover look.
void TQuarnCustomButton::CMFocusChanged(TMessage& Message) {
  TControl* c = MessageControl(Message);
  auto* button = dynamic_cast<TQuarnCustomButton*>(c);
  FActive = button ? button == this : FDefault;
  if (FCanFocused && FDefault) {
    if (button && button != this && FMouseIn) {
      FMouseIn = false;
      Invalidate();
    } else if (!button && !FMouseIn) {
      Invalidate();
    }
  }
  TQuarnCustomControl::Dispatch(Message);
}

// Repaints after the base has taken the new font.
void TQuarnCustomButton::CMFONTCHANGED(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  Invalidate();
}

// ---- drawing --------------------------------------------------------------

namespace {
// Frame index for the button's state, checked in the order hot, disabled, pressed, normal; -1 when
// the strip is not active. IsHot already requires Enabled, so a disabled button reaches the
// disabled frame; with UseDisabled false it shows pressed or normal instead.
Integer StateIndex(const TQuarnCustomButton* Button, TPngPictures* Strip, bool UseDisabled) {
  if (!Strip->Active()) return -1;
  if (Button->IsHot()) return Strip->Hot();
  if (UseDisabled && !Button->Enabled()) return Strip->Disable();
  if (Button->IsPressed()) return Strip->Pressed();
  return Strip->Normal();
}
}  // namespace

// Copies that frame into Image; false when the strip is off or GetFrame fails.
bool TQuarnCustomButton::StateFrame(TPngPictures* Strip, TQuarnImage* Image, bool UseDisabled) {
  const Integer i = StateIndex(this, Strip, UseDisabled);
  return i >= 0 && Strip->GetFrame(i, Image);
}

bool TQuarnCustomButton::StateFrameRect(TPngPictures* Strip, TQuarnImage*& Source, TRect& Rect, bool UseDisabled) {
  const Integer i = StateIndex(this, Strip, UseDisabled);
  return i >= 0 && Strip->FrameRect(i, Source, Rect);
}

// The hot font applies only while IsHot holds; a disabled caption gets a fixed colour over
// whichever font was chosen.
void TQuarnCustomButton::DrawStateCaption(TBitmap32* Buffer, TRect R) {
  TFont* font = IsHot() ? FHotFont.get() : Font();
  Buffer->Font()->Assign(font);
  if (!Enabled()) Buffer->Font()->SetColor(static_cast<TColor>(0x00B2B2B2));
  Cardinal format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORDBREAK;
  const String text = Caption();
  // With word wrap, the text is measured with DT_CALCRECT at the rectangle's width and Top is set
  // to half the spare height: a 25-high rectangle with 13 pixels of text gets Top = (25 - 13) / 2
  // = 6.
  if (FWordWrap) {
    format = DT_CENTER | DT_VCENTER | DT_WORDBREAK;
    Buffer->Canvas()->Font()->Assign(Buffer->Font());
    Buffer->Canvas()->TextExtent(String());
    RECT m(0, 0, R.Right - R.Left, 0);
    String t = text;
    DrawTextW(Buffer->Canvas()->Handle(), t.data(), Integer(t.size()), &m, format | DT_CALCRECT);
    R.Top = ((R.Bottom - R.Top) - (m.Bottom - m.Top)) / 2;
  }
  Buffer->Textout(R, format, text);
}

// Draws the design-time outline, then the focus frame, then OnCustomPaint, so the hook draws over
// everything else.
void TQuarnCustomButton::FinishFace(TBitmap32* Buffer, bool FocusFrame) {
  if (Designing()) Buffer->FrameRectTS(0, 0, Width(), Height(), 0xB017B4BBu);
  if (FocusFrame) DrawFocusFrame(Buffer);
  if (FOnCustomPaint) FOnCustomPaint(this, Buffer);
}

// Builds the face between BeginUpdate and EndUpdate: state frame, layers in LayerMode, arrow,
// caption, then FinishFace.
void TQuarnCustomButton::DrawBody(TBitmap32* Buffer) {
  Buffer->BeginUpdate();
  TRect image = ClientRect(), caption = ClientRect();
  image.Left += FImageOffset->X();
  image.Top += FImageOffset->Y();
  caption.Left += FCaptionOffset->X();
  caption.Top += FCaptionOffset->Y();
  TQuarnImage frame;
  const bool got = StateFrame(FPictures.get(), &frame);
  // The pressed shift needs the button enabled, pressed and not hot. With PressedOffset 1 the
  // image moves 1 right, the caption's left edge moves 2 and its bottom edge moves 1.
  if (!IsHot() && Enabled() && IsPressed()) {
    image.Left += FPressedOffset;
    caption.Left += FPressedOffset + 1;
    caption.Bottom += FPressedOffset;
  }
  if (got) {
    // Streach fills the whole client rect and ignores both the image offset and the pressed shift.
    if (FStreach) frame.DrawTo(Buffer, ClientRect());
    else frame.DrawTo(Buffer, image.Left, image.Top);
  }
  if (FLayerMode) DrawLayers(Buffer);
  DrawDropdownMenu(Buffer);
  if (FCaptionVisible) DrawStateCaption(Buffer, caption);
  FinishFace(Buffer, true);
  Buffer->EndUpdate();
}

// Layers move by FLayersOffset, plus PressedOffset on both axes when the button is pressed and not
// hot.
void TQuarnCustomButton::DrawLayers(TBitmap32* Buffer) {
  TQuarnImage frame;
  if (!StateFrame(FLayers.get(), &frame)) return;
  Integer x = FLayersOffset->X(), y = FLayersOffset->Y();
  if (IsPressed() && !IsHot()) {
    x += FPressedOffset;
    y += FPressedOffset;
  }
  frame.DrawTo(Buffer, x, y);
}

// The arrow frame is pressed while the menu is open, hot while the pointer is over the arrow, and
// normal otherwise.
void TQuarnCustomButton::DrawDropdownMenu(TBitmap32* Buffer) {
  if (!FDropdownMenu) return;
  TQuarnImage frame;
  bool got;
  if (FPressedInDropdownMenuRect) got = FDropdownMenuPictures->GetPressedImage(&frame);
  else if (FMouseInDropdownMenuRect) got = FDropdownMenuPictures->GetHotImage(&frame);
  else got = FDropdownMenuPictures->GetNormalImage(&frame);
  if (!got) return;
  // The piece cut from the frame is owned here and freed after drawing; it is centred vertically
  // at the arrow area's left edge, so a piece 21 high on a 25-high button lands at y = 2.
  std::unique_ptr<TQuarnImage> band(SpliteImgCenterPart(&frame, Height() - 4, frame.Width()));
  if (!band) return;
  band->DrawTo(Buffer, FDropdownMenuRect.Left, (Height() - band->Height()) / 2);
}

}  // namespace qn

// Pairs with the QN_PUBLISHED_DECL blocks of the two offset classes in the header.
QN_PUBLISHED_IMPL(qn::TQnBtnItemOffset)
QN_PUBLISHED_IMPL(qn::TQnDropdownOffset)
