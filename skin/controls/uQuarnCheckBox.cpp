/*
 * Draws and drives the skinned check box. DrawStateBoxFace cuts frame Index out of a four-frame
 * strip, draws it at the left or right edge, and draws the caption with an optional glow beside
 * it. StateBoxMessage handles the hover, focus and accelerator messages. TQuarnCheckBox::Dispatch
 * sends each window message it knows to a handler of its own. Those handlers toggle FChecked on a
 * left-button press or on a non-repeated Space key-down, and update FMouseInControl. FrameIndex
 * then turns FChecked, FMouseInControl and FPressed into the frame that DrawBody paints.
 */
#include "skin/controls/uQuarnCheckBox.h"

#include <cstring>
#include <mutex>

#include "platform/gdi/GdiText.h"
#include "platform/vcl/ControlMessages.h"
#include "skin/foundation/uQnComm.h"

namespace qn {

namespace {

// Frame Index of a strip of Count frames side by side, copied into one
// picture every box shares, held under StripLock until it is drawn:
// splitting the whole strip on each paint made and freed a picture per
// frame. Null where SpliteImg would give no frames.
TQuarnImage* StripFrame(const TQuarnImage* Strip, Integer Count, Integer Index) {
  // A missing or empty strip, or an Index outside 0..Count-1, gives no frame, so callers draw
  // nothing.
  if (!Strip || Strip->Empty() || Index < 0 || Index >= Count) return nullptr;
  // Frame width is the strip width divided by Count, rounded down. For example, a 64-pixel strip
  // with Count 4 gives fw 16, and Index 2 copies columns 32 to 47. Any columns left over after
  // Count*fw are never used.
  const Integer fw = Strip->Width() / Count, h = Strip->Height();
  // A strip narrower than Count pixels gives fw 0, which is no frame.
  if (fw <= 0) return nullptr;
  // There is one frame picture for the whole process and it is never freed. Every call reuses it,
  // so the returned pointer only holds its pixels until the next call, which is why callers keep
  // StripLock until they have drawn it.
  static TQuarnImage* const frame = new TQuarnImage();
  frame->SetSize(fw, h);
  for (Integer y = 0; y < h; ++y)
    std::memcpy(frame->ScanLine(y), Strip->ScanLine(y) + Index * fw, static_cast<size_t>(fw) * sizeof(TColor32));
  return frame;
}

// Windows of other threads may paint boxes at the same time.
std::mutex StripLock;

}  // namespace

void DrawStateBoxFace(TControl* Control, TBitmap32* Buffer, const TQnResID& Pictures, Integer Index,
                      TQnLightClass* Light) {
  const Integer w = Control->Width(), h = Control->Height();
  const bool rtl = Control->UseRightToLeftAlignment();
  // The strip is looked up by name on every paint, so a change of Pictures shows at the next
  // repaint.
  const TQuarnImage* strip = TQuarnResManagerObj()->GetImageByName(Pictures);
  Integer fw;
  {
    // The lock covers both the crop and the draw, because the frame picture is shared by every
    // caller.
    std::lock_guard<std::mutex> hold(StripLock);
    TQuarnImage* f = StripFrame(strip, 4, Index);
    if (!f) return;
    // The width is saved while the lock is held, because the caption's layout after the block
    // needs it.
    fw = f->Width();
    // The frame is centred vertically. For example, h 17 and a 13-pixel frame give y = 8 - 6 = 2.
    // Right-to-left puts it flush with the right edge at w - fw.
    f->DrawTo(Buffer, rtl ? w - fw : 0, h / 2 - f->Height() / 2);
  }
  // The text gets a 3-pixel gap after the frame. With fw 13 the left-to-right rectangle starts at
  // x 16, and the right-to-left one ends at w - 16.
  TRect r = rtl ? TRect(0, 0, w - fw - 3, h) : TRect(fw + 3, 0, w, h);
  const Cardinal format = rtl ? DT_VCENTER | DT_SINGLELINE | DT_RIGHT : DT_VCENTER | DT_SINGLELINE;
  const String text = Control->Caption();
  Buffer->Font()->Assign(Control->Font());
  // The glow is drawn first, with the canvas font, so the plain caption lands on top of it.
  if (Light && Light->Active()) {
    Buffer->Canvas()->Font()->Assign(Control->Font());
    DrawEffectText(Buffer->Canvas(), r, text, format, 0, Light->Color(), Light->BlurRadius(), false);
  }
  // Disabling changes only the colour of the final caption; the glow has already been drawn in its
  // own colour.
  if (!Control->Enabled()) Buffer->Font()->SetColor(static_cast<TColor>(0x00D1D1D1));
  Buffer->Textout(r, format, text);
}

// The base class is called by its qualified name because the box's own Dispatch routes these
// messages here, and a virtual call would loop.
void StateBoxMessage(TQuarnCustomControl* Box, TMessage& Message, bool& MouseInControl, bool Pressed) {
  switch (Message.Msg) {
    case CM_DIALOGCHAR:
      // When the caption's accelerator matches and the box takes the focus, Result 1 marks the
      // message handled. Otherwise it goes on to the base unchanged.
      if (IsAccel(TWMKey(Message).CharCode(), Box->Caption()) && FocusIfAble(Box)) {
        Message.Result = 1;
        return;
      }
      Box->TQuarnCustomControl::Dispatch(Message);
      return;
    case WM_MOUSEMOVE:
      Box->TQuarnCustomControl::Dispatch(Message);
      // A move repaints only while Pressed is set; plain hovering repaints on enter and leave.
      if (Pressed) Box->Invalidate();
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      Box->TQuarnCustomControl::Dispatch(Message);
      // Enter sets the hover flag and leave clears it. The flag is taken by reference, so the
      // box's field is the one updated.
      MouseInControl = Message.Msg == CM_MOUSEENTER;
      Box->Invalidate();
      return;
    default:
      // Focus gain and loss fall here and just repaint, so the face follows the focus.
      Box->TQuarnCustomControl::Dispatch(Message);
      Box->Invalidate();
  }
}

TQuarnCheckBox::TQuarnCheckBox(TComponent* AOwner) : TQuarnCustomControl(AOwner) {
  // The style is set to exactly these four flags, not added to what the base already set.
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
  FLight = std::make_unique<TQnLightClass>();
  SetTabStop(true);
  // Keeps the current position and gives a new box a 113 x 17 size.
  SetBounds(Left(), Top(), 113, 17);
}

void TQuarnCheckBox::SetChecked(bool Value) {
  // Setting the same value does nothing, so OnChanged fires only on a real change, after the
  // repaint has been asked for.
  if (FChecked == Value) return;
  FChecked = Value;
  Invalidate();
  DoChanged();
}

void TQuarnCheckBox::SetPictures(const TQnResID& Value) {
  if (FPictures == Value) return;
  FPictures = Value;
  Invalidate();
}

void TQuarnCheckBox::DoChanged() {
  if (FOnChanged) FOnChanged(this);
}

void TQuarnCheckBox::CreateWnd() {
  TQuarnCustomControl::CreateWnd();
  // The state is sent to the new window as BM_SETCHECK. That message comes back through Dispatch
  // to BMSetCheck, which only answers and repaints.
  SendMessageW(Handle(), BM_SETCHECK, FChecked ? 1 : 0, 0);
}

void TQuarnCheckBox::Click() { TQuarnCustomControl::Click(); }

// Checked and hot gives 3, checked 2, unchecked and hot 1, unchecked 0. A press shows 3 whatever
// the state. A disabled box is never hot.
Integer TQuarnCheckBox::FrameIndex() const {
  if (FPressed) return 3;
  const bool hot = FMouseInControl && Enabled();
  if (FChecked) return hot ? 3 : 2;
  return hot ? 1 : 0;
}

// Messages not named here go straight to the base class.
void TQuarnCheckBox::Dispatch(TMessage& Message) {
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
    default: TQuarnCustomControl::Dispatch(Message);
  }
}

// Answers the state; the message never changes it.
void TQuarnCheckBox::BMSetCheck(TMessage& Message) {
  // WParam is never read, so sending 0 or 1 leaves FChecked as it was.
  TQuarnCustomControl::Dispatch(Message);
  Message.Result = FChecked ? 1 : 0;
  Invalidate();
}

void TQuarnCheckBox::WMLButtonDown(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  // The focus is taken before the toggle, so OnChanged handlers already see the box focused. The
  // toggle happens on press, not on release.
  FocusIfAble(this);
  SetChecked(!FChecked);
}

void TQuarnCheckBox::WMLButtonUp(TMessage& Message) { TQuarnCustomControl::Dispatch(Message); }
void TQuarnCheckBox::WMLButtonDblClk(TMessage& Message) { TQuarnCustomControl::Dispatch(Message); }
void TQuarnCheckBox::WMKeyUp(TMessage& Message) { TQuarnCustomControl::Dispatch(Message); }

void TQuarnCheckBox::WMKeyDown(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  // A held key repeats its key-down (bit 30 set): one press, one toggle.
  if (Message.WParam != VK_SPACE || (Message.LParam & (1 << 30))) return;
  SetChecked(!FChecked);
  Invalidate();
  // The keyboard's toggle is a click, as the mouse's is.
  Click();
}

// All six of these handlers pass the box's own flags by reference into the shared routine.
void TQuarnCheckBox::WMMouseMove(TMessage& Message) { StateBoxMessage(this, Message, FMouseInControl, FPressed); }

void TQuarnCheckBox::CMMouseEnter(TMessage& Message) { StateBoxMessage(this, Message, FMouseInControl, FPressed); }

void TQuarnCheckBox::CMMouseLeave(TMessage& Message) { StateBoxMessage(this, Message, FMouseInControl, FPressed); }

void TQuarnCheckBox::WMSetFocus(TMessage& Message) { StateBoxMessage(this, Message, FMouseInControl, FPressed); }

void TQuarnCheckBox::WMKillFocus(TMessage& Message) { StateBoxMessage(this, Message, FMouseInControl, FPressed); }

void TQuarnCheckBox::CMDialogChar(TMessage& Message) { StateBoxMessage(this, Message, FMouseInControl, FPressed); }

void TQuarnCheckBox::DrawBody(TBitmap32* Buffer) {
  // The update bracket keeps the buffer from reporting each part of the face on its own while it
  // is drawn.
  Buffer->BeginUpdate();
  DrawStateBoxFace(this, Buffer, FPictures, FrameIndex(), FLight.get());
  Buffer->EndUpdate();
}

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnCheckBox)
