// TControl: geometry, size negotiation, text, appearance, windowless mouse
// handling and hover tracking; the margins and constraints objects; the
// unit's global state (window-to-control map, capture, hover, canvases).
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/classes/Streaming.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Units.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ControlsInternal.h"
#include "platform/vcl/Menus.h"

namespace vcl {

// ---------------------------------------------------------------------------
// Unit state

namespace controls_detail {

TState& State() {
  static TState s;
  return s;
}

// Registering a handle that is already in the map replaces the control it pointed to.
void RegisterHandle(HWND h, TWinControl* c) {
  std::lock_guard<std::mutex> lk(State().Lock);
  State().Windows[h] = c;
}

// Erasing a handle that was never registered leaves the map unchanged.
void UnregisterHandle(HWND h) {
  std::lock_guard<std::mutex> lk(State().Lock);
  State().Windows.erase(h);
}

// Returns nullptr for a handle with no registered control. The lock is released only after the
// iterator has been read.
TWinControl* LookUp(HWND h) {
  std::lock_guard<std::mutex> lk(State().Lock);
  auto it = State().Windows.find(h);
  return it == State().Windows.end() ? nullptr : it->second;
}

// Forgets a control that goes: capture, hover and the canvases pointing at it.
void ControlDestroyed(TControl* c) {
  // This can run twice for one control, from BeforeDestruction and again from the destructor. By
  // the second call the capture and hover fields no longer name the control, so only the drag
  // hand-off repeats.
  TState& s = State();
  if (s.CaptureControl == c) {
    // The parent's window holds the capture on its behalf: let it go.
    s.CaptureControl = nullptr;
    ReleaseCapture();
  }
  // Hover is dropped without sending CM_MOUSELEAVE, because the control is going away.
  if (s.MouseControl == c) s.MouseControl = nullptr;
  DragControlDestroyed(c);
}

}  // namespace controls_detail

using namespace controls_detail;

void SetApplicationHandleException(std::function<void(TObject* Sender)> Handler) {
  // The handler replaces any earlier one. The mouse-move path checks that a handler is set before
  // calling it, so an empty function switches hints off.
  State().HandleException = std::move(Handler);
}

void SetControlCursorHandler(std::function<bool(TCursor Cursor)> Handler) {
  State().CursorHandler = std::move(Handler);
}

void SetHintMouseHandler(std::function<void(TControl* Control, TMessage& Message)> Handler) {
  State().HintMouseHandler = std::move(Handler);
}

// Each aligned side keeps the anchors of the parent edges it touches, so it stretches with the
// parent along them. For example, alTop gives left, top and right, and the control widens with its
// parent. alNone and any other value fall back to left and top.
TAnchors AnchorAlign(TAlign Align) {
  switch (Align) {
    case alTop: return TAnchors{akLeft, akTop, akRight};
    case alBottom: return TAnchors{akLeft, akRight, akBottom};
    case alLeft: return TAnchors{akLeft, akTop, akBottom};
    case alRight: return TAnchors{akRight, akTop, akBottom};
    case alClient: return TAnchors{akLeft, akTop, akRight, akBottom};
    default: return TAnchors{akLeft, akTop};
  }
}

// The mouse-message key flags carry Shift, Ctrl and the buttons but not Alt, so Alt is read from
// the key state. For example, MK_SHIFT | MK_LBUTTON gives {ssShift, ssLeft}, plus ssAlt if Alt is
// down. A negative GetKeyState means the key is down.
TShiftState KeysToShiftState(Word Keys) {
  TShiftState s;
  if (Keys & MK_SHIFT) s.Include(ssShift);
  if (Keys & MK_CONTROL) s.Include(ssCtrl);
  if (Keys & MK_LBUTTON) s.Include(ssLeft);
  if (Keys & MK_RBUTTON) s.Include(ssRight);
  if (Keys & MK_MBUTTON) s.Include(ssMiddle);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

// For keyboard messages, Shift and Ctrl come from the key state. Alt comes from a bit of the
// message's key data rather than from GetKeyState. Mouse buttons are never included.
TShiftState KeyDataToShiftState(Integer KeyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (KeyData & 0x20000000) s.Include(ssAlt);
  return s;
}

// Reads every modifier and button from GetKeyState. This gives the state as of the message being
// handled, not the live hardware state.
TShiftState KeyboardStateToShiftState() {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) s.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) s.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) s.Include(ssMiddle);
  return s;
}

bool IsAccel(Word VK, const String& Str) {
  // The loop stops one before the end, so a trailing '&' is never taken as a marker. An empty or
  // one-character string returns false.
  for (size_t i = 0; i + 1 < Str.size(); ++i) {
    if (Str[i] != u'&') continue;
    // "&&" stands for a literal ampersand, so both characters are skipped.
    if (Str[i + 1] == u'&') {
      ++i;
      continue;
    }
    // Only the first single '&' decides the result, compared case-insensitively. For example,
    // "Save && &Exit" skips the pair and then compares 'E' with VK.
    return AnsiUpperCase(String(1, Str[i + 1])) == AnsiUpperCase(String(1, static_cast<Char>(VK)));
  }
  return false;
}

// ---------------------------------------------------------------------------
// TMargins

TMargins::TMargins(TControl* Control) : FControl(Control) {}

void TMargins::Assign(TPersistent* Source) {
  // Copies all four sides and fires one Change, even when every value was already equal. Any other
  // source type goes to the inherited Assign.
  if (auto* m = dynamic_cast<TMargins*>(Source)) {
    FLeft = m->FLeft;
    FTop = m->FTop;
    FRight = m->FRight;
    FBottom = m->FBottom;
    Change();
    return;
  }
  inherited::Assign(Source);
}

void TMargins::AssignTo(TPersistent* Dest) {
  // Copying into other margins goes through the destination's Assign, so it is the destination's
  // OnChange that fires.
  if (auto* m = dynamic_cast<TMargins*>(Dest)) {
    m->Assign(this);
    return;
  }
  inherited::AssignTo(Dest);
}

// The margins report their control as owner.
TPersistent* TMargins::GetOwner() { return FControl; }

void TMargins::Change() {
  if (OnChange) OnChange(this);
}

// Writing the value a side already has fires no Change.
void TMargins::SetMargin(Integer& Field, Integer Value) {
  if (Field == Value) return;
  Field = Value;
  Change();
}

void TMargins::SetBounds(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom) {
  // All four sides change under a single Change, so a listener realigns once rather than four
  // times.
  if (FLeft == ALeft && FTop == ATop && FRight == ARight && FBottom == ABottom) return;
  FLeft = ALeft;
  FTop = ATop;
  FRight = ARight;
  FBottom = ABottom;
  Change();
}

Integer TMargins::ControlLeft() const {
  // With AlignWithMargins, these four give the outer box that includes the margins. The sum is
  // done in Int64 before LayoutCoord. For example, Left 10 and left margin 3 give 7, and Width 100
  // with margins 3 and 4 gives 107. Without it they return the plain bounds.
  return FControl->AlignWithMargins() ? LayoutCoord(Int64(FControl->Left()) - FLeft) : FControl->Left();
}
Integer TMargins::ControlTop() const {
  return FControl->AlignWithMargins() ? LayoutCoord(Int64(FControl->Top()) - FTop) : FControl->Top();
}
Integer TMargins::ControlWidth() const {
  return FControl->AlignWithMargins() ? LayoutCoord(Int64(FControl->Width()) + FLeft + FRight) : FControl->Width();
}
Integer TMargins::ControlHeight() const {
  return FControl->AlignWithMargins() ? LayoutCoord(Int64(FControl->Height()) + FTop + FBottom) : FControl->Height();
}

// ---------------------------------------------------------------------------
// TSizeConstraints

TSizeConstraints::TSizeConstraints(TControl* Control) : FControl(Control) {}

void TSizeConstraints::Assign(TPersistent* Source) {
  // Like the margins, all four limits are copied under one Change.
  if (auto* c = dynamic_cast<TSizeConstraints*>(Source)) {
    FMinHeight = c->FMinHeight;
    FMaxHeight = c->FMaxHeight;
    FMinWidth = c->FMinWidth;
    FMaxWidth = c->FMaxWidth;
    Change();
    return;
  }
  inherited::Assign(Source);
}

void TSizeConstraints::AssignTo(TPersistent* Dest) {
  if (auto* c = dynamic_cast<TSizeConstraints*>(Dest)) {
    c->Assign(this);
    return;
  }
  inherited::AssignTo(Dest);
}

TPersistent* TSizeConstraints::GetOwner() { return FControl; }

void TSizeConstraints::Change() {
  if (OnChange) OnChange(this);
}

// A maximum below the minimum pulls the minimum down with it, and the other
// way round, so the pair always describes a size that exists.
void TSizeConstraints::SetMaxHeight(TConstraintSize Value) {
  // Negative limits are clamped to 0, and 0 means no limit. For example, with a minimum of 50,
  // SetMaxHeight(30) makes both 30. SetMaxHeight(0) clears the maximum and leaves the minimum
  // alone.
  if (Value < 0) Value = 0;
  if (Value == FMaxHeight) return;
  FMaxHeight = Value;
  if (Value > 0 && Value < FMinHeight) FMinHeight = Value;
  Change();
}
void TSizeConstraints::SetMaxWidth(TConstraintSize Value) {
  if (Value < 0) Value = 0;
  if (Value == FMaxWidth) return;
  FMaxWidth = Value;
  if (Value > 0 && Value < FMinWidth) FMinWidth = Value;
  Change();
}
void TSizeConstraints::SetMinHeight(TConstraintSize Value) {
  if (Value < 0) Value = 0;
  if (Value == FMinHeight) return;
  FMinHeight = Value;
  // A minimum above a set maximum lifts the maximum with it. For example, with a maximum of 60,
  // SetMinHeight(80) makes both 80. With no maximum (0) nothing is lifted.
  if (FMaxHeight > 0 && Value > FMaxHeight) FMaxHeight = Value;
  Change();
}
void TSizeConstraints::SetMinWidth(TConstraintSize Value) {
  if (Value < 0) Value = 0;
  if (Value == FMinWidth) return;
  FMinWidth = Value;
  if (FMaxWidth > 0 && Value > FMaxWidth) FMaxWidth = Value;
  Change();
}

// ---------------------------------------------------------------------------
// TControl

namespace {
// A control lives on the units' window server, fonts and application; a
// program that forgot qn::Initialize hears so before the control joins its
// owner.
TComponent* InitializedOwner(TComponent* AOwner) {
  // Called inside the base-class initializer, so the check runs before TComponent's constructor
  // registers the control with its owner.
  RequireUnitsInitialized();
  return AOwner;
}
}  // namespace

TControl::TControl(TComponent* AOwner) : TComponent(InitializedOwner(AOwner)) {
  // The default window procedure goes straight to WndProc. SetWindowProc can replace it, and
  // Perform always goes through it.
  FWindowProc = [this](TMessage& m) { WndProc(m); };
  FMargins = std::make_unique<TMargins>(this);
  // Margins, constraints and font each report changes back to the control. Any font change also
  // marks the font as the control's own (see FontChanged).
  FMargins->OnChange = TNotifyEvent(this, &TControl::MarginsChanged);
  FConstraints = std::make_unique<TSizeConstraints>(this);
  FConstraints->OnChange = TNotifyEvent(this, &TControl::ConstraintsChanged);
  FFont = std::make_unique<TFont>();
  FFont->OnChange = TNotifyEvent(this, &TControl::FontChanged);
}

void TControl::BeforeDestruction() {
  // Releases capture and hover and leaves the parent while the derived parts of the object still
  // exist. The destructor repeats both steps, which then find nothing left to do.
  inherited::BeforeDestruction();
  ControlDestroyed(this);
  if (FParent) SetParent(nullptr);
}

// Pushes the watch onto the head of the control's singly linked list of watches.
TControl::TFreeWatch::TFreeWatch(TControl* Control) : FControl(Control), FNext(Control->FFreeWatches) {
  Control->FFreeWatches = this;
}

TControl::TFreeWatch::~TFreeWatch() {
  // A watch whose control was destroyed has nothing to unlink. The control's destructor nulls
  // FControl in every watch.
  if (!FControl) return;
  // The walk uses a pointer to the link, so removing the head and removing a middle node are the
  // same step.
  for (TFreeWatch** w = &FControl->FFreeWatches; *w; w = &(*w)->FNext)
    if (*w == this) {
      *w = FNext;
      break;
    }
}

TControl::~TControl() {
  // Watches are cut loose first, so any paint or handler still running further up the stack can
  // see that the control is gone.
  for (TFreeWatch* w = FFreeWatches; w; w = w->FNext) w->FControl = nullptr;
  FFreeWatches = nullptr;
  ControlDestroyed(this);
  if (FParent) FParent->RemoveControl(this);
  // The owned objects are destroyed after this body. Unhooking their OnChange first keeps anything
  // they do while dying from calling back into this control.
  FFont->OnChange = nullptr;
  FMargins->OnChange = nullptr;
  FConstraints->OnChange = nullptr;
}

void TControl::SetWindowProc(TWndMethod Value) {
  // An empty value puts back the default route to WndProc.
  if (Value) FWindowProc = std::move(Value);
  else FWindowProc = [this](TMessage& m) { WndProc(m); };
}

// Delivers the message synchronously through FWindowProc, so a replaced window procedure sees it
// as well. Result starts at 0 and is whatever the chain leaves in it.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m;
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  m.Result = 0;
  FWindowProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& Message) {
  UINT msg = Message.Msg;
  // The wheel messages sit inside the mouse range but carry no click state, so they skip this
  // pre-handling.
  if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL && msg != WM_MOUSEHWHEEL) {
    // Without csDoubleClicks a second press is just a press.
    if (!FControlStyle.Contains(csDoubleClicks)) {
      // Each button's double-click message is two above its press message. Subtracting the
      // left-button distance therefore maps all three, for example WM_RBUTTONDBLCLK to
      // WM_RBUTTONDOWN.
      if (msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK)
        Message.Msg = msg - (WM_LBUTTONDBLCLK - WM_LBUTTONDOWN);
    }
    switch (Message.Msg) {
      case WM_MOUSEMOVE:
        // Every move is the application's chance to start, move or cancel a hint.
        if (!ComponentState().Contains(csDesigning) && State().HintMouseHandler)
          State().HintMouseHandler(this, Message);
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // An automatic drag takes the press over.
        if (FDragMode == dmAutomatic && FDragKind == dkDrag && !ComponentState().Contains(csDesigning)) {
          // Returning here means the press never reaches Dispatch, so there is no capture, no
          // click flag and no MouseDown for it.
          BeginAutoDrag();
          return;
        }
        // csLButtonDown records that the left button is held. WM_CANCELMODE uses it to send a
        // closing button-up.
        FControlState.Include(csLButtonDown);
        break;
      case WM_LBUTTONUP:
        FControlState.Exclude(csLButtonDown);
        break;
      default:
        break;
    }
  }
  // Every message, mouse or not, continues to Dispatch. Dispatch sees the message already
  // rewritten when double-clicks are off.
  Dispatch(Message);
}

void TControl::DoMouseDown(TMessage& Message, TMouseButton Button, TShiftState Shift) {
  // csNoStdEvents suppresses the MouseDown event but not capture, clicks or double-clicks, which
  // Dispatch handles before this call.
  if (FControlStyle.Contains(csNoStdEvents)) return;
  TWMMouse m(Message);
  // The Shift passed in (ssDouble for a double-click) is merged with the state decoded from the
  // message's key flags.
  MouseDown(Button, KeysToShiftState(static_cast<Word>(m.Keys())) + Shift, m.XPos(), m.YPos());
}

void TControl::DoMouseUp(TMessage& Message, TMouseButton Button) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  TWMMouse m(Message);
  MouseUp(Button, KeysToShiftState(static_cast<Word>(m.Keys())), m.XPos(), m.YPos());
}

void TControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The flag is read before anything else, because handlers called below may change
      // Message.Msg.
      bool dbl = Message.Msg == WM_LBUTTONDBLCLK;
      // Ends any mode elsewhere in the window tree, such as another control's capture, before this
      // control takes the mouse.
      SendCancelMode(this);
      DefaultHandler(Message);
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
      // A double-click runs DblClick and then MouseDown with ssDouble. It sets no csClicked, so
      // its release does not call Click.
      if (dbl) {
        if (FControlStyle.Contains(csClickEvents)) DblClick();
        DoMouseDown(Message, mbLeft, TShiftState{ssDouble});
      } else {
        if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
        DoMouseDown(Message, mbLeft, TShiftState());
      }
      return;
    }
    case WM_LBUTTONUP: {
      DefaultHandler(Message);
      // Capture is released before Click and MouseUp run, so their handlers already see the mouse
      // as free.
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
      if (FControlState.Contains(csClicked)) {
        FControlState.Exclude(csClicked);
        // A release outside the control is a change of mind, not a click.
        if (PtInRect(ClientRect(), TWMMouse(Message).Pos())) Click();
      }
      // MouseUp comes after Click, so a Click handler runs while the release is still being
      // handled.
      DoMouseUp(Message, mbLeft);
      return;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      SendCancelMode(this);
      DefaultHandler(Message);
      DoMouseDown(Message, mbRight, Message.Msg == WM_RBUTTONDBLCLK ? TShiftState{ssDouble} : TShiftState());
      return;
    case WM_RBUTTONUP:
      DefaultHandler(Message);
      DoMouseUp(Message, mbRight);
      return;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      SendCancelMode(this);
      DefaultHandler(Message);
      DoMouseDown(Message, mbMiddle, Message.Msg == WM_MBUTTONDBLCLK ? TShiftState{ssDouble} : TShiftState());
      return;
    case WM_MBUTTONUP:
      DefaultHandler(Message);
      DoMouseUp(Message, mbMiddle);
      return;
    case WM_MOUSEMOVE: {
      DefaultHandler(Message);
      if (!FControlStyle.Contains(csNoStdEvents)) {
        TWMMouse m(Message);
        MouseMove(KeysToShiftState(static_cast<Word>(m.Keys())), m.XPos(), m.YPos());
      }
      return;
    }
    case WM_MOUSEWHEEL: {
      // The wheel is forwarded as CM_MOUSEWHEEL through Perform, so a replaced window procedure
      // sees it too. A result of 0 means nobody took it.
      Message.Result = Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
      if (Message.Result == 0) DefaultHandler(Message);
      return;
    }
    case CM_MOUSEWHEEL: {
      TWMMouseWheel m(Message);
      TShiftState shift = KeysToShiftState(static_cast<Word>(m.Keys()));
      Message.Result = 0;
      // An unhandled wheel climbs the parent chain until a control handles it. A root without a
      // parent ends with a result of 0.
      if (DoMouseWheel(shift, m.WheelDelta(), m.Pos())) Message.Result = 1;
      else if (FParent) Message.Result = FParent->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
      return;
    }
    case WM_CANCELMODE:
      if (MouseCapture()) {
        // The synthetic release goes through Perform and WndProc, which also clears csLButtonDown.
        // Click is allowed only for a release inside ClientRect, so Click has no call here unless
        // that point falls inside the client area. MouseUp handlers still run.
        SetMouseCapture(false);
        if (FControlState.Contains(csLButtonDown)) Perform(WM_LBUTTONUP, 0, MAKELPARAM(-1, -1));
      } else {
        // Without capture, only the held-button flag is dropped. No button-up is sent.
        FControlState.Exclude(csLButtonDown);
      }
      // Any pending click is cancelled on every path, so a release that arrives later does not
      // call Click.
      FControlState.Exclude(csClicked);
      return;
    case WM_CONTEXTMENU: {
      // A result that is already nonzero when the message arrives ends the handling here.
      if (Message.Result != 0) return;
      TPoint pos(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
      // The position -1,-1 marks a menu requested from the keyboard. It is passed to
      // DoContextPopup unconverted.
      bool keyboard = pos.X == -1 && pos.Y == -1;
      TPoint client = keyboard ? pos : ScreenToClient(pos);
      bool handled = false;
      DoContextPopup(client, handled);
      if (handled) {
        Message.Result = 1;
        return;
      }
      if (ComponentState().Contains(csDesigning)) return;
      TPopupMenu* menu = GetPopupMenu();
      if (menu && menu->AutoPopup()) {
        // Cancels modes across the whole tree, with no sender, before the menu takes over the
        // mouse.
        SendCancelMode(nullptr);
        menu->SetPopupComponent(this);
        // From the keyboard the menu opens at the control's centre.
        if (keyboard) {
          TRect r = ClientRect();
          pos = ClientToScreen(TPoint(r.Width() / 2, r.Height() / 2));
        }
        menu->Popup(pos.X, pos.Y);
        Message.Result = 1;
        return;
      }
      // With no handler and no auto-popup menu, the message goes to DefaultHandler, which for
      // TControl leaves a result of 0.
      DefaultHandler(Message);
      return;
    }
    case CM_DRAG:
      CMDrag(Message);
      return;
    case CM_MOUSEACTIVATE:
      CMMouseActivate(Message);
      return;
    case CM_MOUSEENTER:
      HandleMouseEnterLeave(Message, true);
      return;
    case CM_MOUSELEAVE:
      HandleMouseEnterLeave(Message, false);
      return;
    case CM_HITTEST:
      Message.Result = HTCLIENT;
      return;
    case CM_VISIBLECHANGED:
      // Erasing is requested unless the control is visible and opaque. Hiding therefore lets the
      // parent's background cover the vacated area, while showing an opaque control needs no erase
      // because it covers that area itself.
      InvalidateControl(true, FVisible && FControlStyle.Contains(csOpaque));
      return;
    case CM_ENABLEDCHANGED:
      Invalidate();
      return;
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_TEXTCHANGED:
    case CM_BORDERCHANGED:
      Invalidate();
      return;
    case CM_PARENTFONTCHANGED:
      CMParentFontChanged(Message);
      return;
    case CM_PARENTCOLORCHANGED:
      CMParentColorChanged(Message);
      return;
    case CM_PARENTSHOWHINTCHANGED:
      // A container passes what it took on to its own children.
      if (FParentShowHint && FParent && FShowHint != FParent->ShowHint()) {
        FShowHint = FParent->ShowHint();
        Perform(CM_SHOWHINTCHANGED, 0, 0);
      }
      return;
    case CM_PARENTBIDIMODECHANGED:
      if (FParentBiDiMode && FParent) {
        FBiDiMode = FParent->BiDiMode();
        FParentBiDiMode = true;
        Perform(CM_BIDIMODECHANGED, 0, 0);
      }
      return;
    case CM_SYSCOLORCHANGE:
    case CM_BIDIMODECHANGED:
      Invalidate();
      return;
    case WM_WINDOWPOSCHANGED:
      DefaultHandler(Message);
      return;
    default:
      DefaultHandler(Message);
  }
}

// A TControl has no window of its own, so the text messages are served from FText here. Every
// other message gets a result of 0.
void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<Char*>(Message.LParam);
      Integer size = static_cast<Integer>(Message.WParam);
      // A null buffer or a size of 0 or less copies nothing and returns 0.
      if (!buf || size <= 0) {
        Message.Result = 0;
        return;
      }
      // WParam counts the terminator. For example, with text "Hello" and size 4, "Hel" is copied,
      // terminated, and 3 is returned.
      Integer n = std::min<Integer>(size - 1, static_cast<Integer>(FText.size()));
      std::copy_n(FText.data(), n, buf);
      buf[n] = 0;
      Message.Result = n;
      return;
    }
    case WM_GETTEXTLENGTH:
      Message.Result = static_cast<LRESULT>(FText.size());
      return;
    case WM_SETTEXT: {
      auto* s = reinterpret_cast<const Char*>(Message.LParam);
      // A null string clears the text. The result is always 1.
      FText = s ? String(s) : String();
      Message.Result = 1;
      return;
    }
    default:
      Message.Result = 0;
  }
}

void TControl::CMMouseActivate(TMessage& Message) {
  auto* rec = reinterpret_cast<TMouseActivateRec*>(Message.LParam);
  // A null record leaves Result as it came in.
  if (!rec) return;
  Message.Result = LRESULT(MouseActivate(rec->Button, rec->ShiftState, rec->MousePos.X, rec->MousePos.Y, rec->HitTest));
}

TMouseActivate TControl::MouseActivate(TMouseButton Button, TShiftState Shift, Integer X, Integer Y, Integer HitTest) {
  // maDefault stands unless the OnMouseActivate handler changes it.
  TMouseActivate result = maDefault;
  if (FOnMouseActivate) FOnMouseActivate(this, Button, Shift, X, Y, HitTest, result);
  return result;
}

void TControl::SetHelpContext(THelpContext Value) {
  FHelpContext = Value;
  // Outside loading, setting a help context or keyword switches the help type. While loading, the
  // type read from the stream is kept.
  if (!ComponentState().Contains(csLoading)) FHelpType = htContext;
}

void TControl::SetHelpKeyword(const String& Value) {
  FHelpKeyword = Value;
  if (!ComponentState().Contains(csLoading)) FHelpType = htKeyword;
}

void TControl::HandleMouseEnterLeave(TMessage& Message, bool Enter) {
  // An LParam of 0 means the message is about this control itself, so only then do its own enter
  // and leave events fire. A nonzero LParam names a descendant and is just passed on. For example,
  // hovering a button in a panel gives the button MouseEnter, while the panel and the form above
  // it only forward the message with the button attached.
  TControl* which = Message.LParam ? MessageControl(Message) : this;
  if (Message.LParam == 0) {
    if (Enter) MouseEnter();
    else MouseLeave();
  }
  if (FParent) FParent->Perform(Enter ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, ControlParam(which));
}

void TControl::MouseEnter() {
  if (FOnMouseEnter) FOnMouseEnter(this);
}

void TControl::MouseLeave() {
  if (FOnMouseLeave) FOnMouseLeave(this);
}

void TControl::CMParentFontChanged(TMessage& Message) {
  // Only a control that takes its font from its parent follows. A nonzero WParam means LParam
  // carries the font to use; otherwise the parent's font is used.
  if (!FParentFont) return;
  TFont* src = Message.WParam ? reinterpret_cast<TFont*>(Message.LParam) : (FParent ? FParent->Font() : nullptr);
  if (!src) return;
  // Assign fires FontChanged, which clears FParentFont. The next line sets it again.
  FFont->Assign(src);
  FParentFont = true;
}

void TControl::CMParentColorChanged(TMessage& Message) {
  // The color follows the same rule as the font. Without a parent the control's own color is
  // reused, which changes nothing but the flag that SetColor clears and the next line restores.
  if (!FParentColor) return;
  TColor c = Message.WParam ? static_cast<TColor>(Message.LParam) : (FParent ? FParent->Color() : FColor);
  SetColor(c);
  FParentColor = true;
}

// --- Geometry

TRect TControl::GetClientRect() { return TRect(0, 0, FWidth, FHeight); }

TPoint TControl::GetClientOrigin() {
  // The control's screen origin is its parent's client origin plus its own Left and Top. Without a
  // parent there is nothing to measure from, so this raises.
  if (!FParent) throw EInvalidOperation::CreateFmt(u"Control '%s' has no parent window", {Name()});
  TPoint p = FParent->ClientOrigin();
  return TPoint(p.X + FLeft, p.Y + FTop);
}

void TControl::SetClientSize(const TPoint& Value) {
  // Keeps whatever the bounds hold outside the client area. For example, Width 100 with a 96-wide
  // client and Value.X 200 gives 204. For a plain TControl the two are equal.
  TRect r = ClientRect();
  SetBounds(FLeft, FTop, FWidth - r.Width() + Value.X, FHeight - r.Height() + Value.Y);
}

TPoint TControl::ClientToScreen(const TPoint& Point) {
  TPoint o = ClientOrigin();
  return TPoint(Point.X + o.X, Point.Y + o.Y);
}

TPoint TControl::ScreenToClient(const TPoint& Point) {
  TPoint o = ClientOrigin();
  return TPoint(Point.X - o.X, Point.Y - o.Y);
}

TPoint TControl::ClientToParent(const TPoint& Point, TWinControl* AParent) {
  // With no AParent the direct parent is used. Without one, this raises.
  if (!AParent) AParent = FParent;
  if (!AParent) throw EInvalidOperation::CreateFmt(u"Control '%s' has no parent window", {Name()});
  TPoint p = Point;
  TControl* c = this;
  // Each level adds its own Left and Top, and levels above the first also add their client
  // rectangle's offset. For example, point (5,5) in a control at (10,20) inside a panel at (30,40)
  // whose client rectangle starts at (0,0) comes out at (45,65) in the form. If AParent is not an
  // ancestor, the walk runs off the top and raises.
  while (c && c != AParent) {
    if (c != this) {
      TPoint o = c->ClientRect().TopLeft();
      p.X += o.X;
      p.Y += o.Y;
    }
    p.X += c->FLeft;
    p.Y += c->FTop;
    c = c->FParent;
  }
  if (!c) throw EInvalidOperation::CreateFmt(u"Control '%s' has no parent window", {Name()});
  return p;
}

TPoint TControl::ParentToClient(const TPoint& Point, TWinControl* AParent) {
  // The inverse of ClientToParent: the position of this control's (0,0) in AParent is subtracted.
  TPoint z = ClientToParent(TPoint(0, 0), AParent);
  return TPoint(Point.X - z.X, Point.Y - z.Y);
}

bool TControl::CanResize(Integer& NewWidth, Integer& NewHeight) {
  // The OnCanResize handler may veto the resize or change the proposed size.
  bool ok = true;
  if (FOnCanResize) FOnCanResize(this, NewWidth, NewHeight, ok);
  return ok;
}

// A plain control has no content to measure, so the proposal is accepted unchanged. Subclasses
// override this.
bool TControl::CanAutoSize(Integer& NewWidth, Integer& NewHeight) { return true; }

void TControl::ConstrainedResize(Integer& MinWidth, Integer& MinHeight, Integer& MaxWidth, Integer& MaxHeight) {
  if (FOnConstrainedResize) FOnConstrainedResize(this, MinWidth, MinHeight, MaxWidth, MaxHeight);
}

void TControl::DoConstrainedResize(Integer& NewWidth, Integer& NewHeight) {
  // Copies of the limits go to the OnConstrainedResize event, so whatever it changes applies to
  // this resize only.
  Integer minW = FConstraints->MinWidth(), minH = FConstraints->MinHeight();
  Integer maxW = FConstraints->MaxWidth(), maxH = FConstraints->MaxHeight();
  ConstrainedResize(minW, minH, maxW, maxH);
  // A limit of 0 is ignored, and the maximum is checked before the minimum. With a maximum of 100
  // and a minimum of 50, width 120 becomes 100 and width 30 becomes 50.
  if (maxW > 0 && NewWidth > maxW) NewWidth = maxW;
  else if (minW > 0 && NewWidth < minW) NewWidth = minW;
  if (maxH > 0 && NewHeight > maxH) NewHeight = maxH;
  else if (minH > 0 && NewHeight < minH) NewHeight = minH;
}

bool TControl::DoCanResize(Integer& NewWidth, Integer& NewHeight) {
  // A veto stops the resize before the constraints are applied.
  if (!CanResize(NewWidth, NewHeight)) return false;
  DoConstrainedResize(NewWidth, NewHeight);
  return true;
}

bool TControl::DoCanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  Integer w = NewWidth, h = NewHeight;
  // alClient ignores the content size, and so does a CanAutoSize that refuses. Both still return
  // true, so the resize itself goes on.
  if (FAlign == alClient || !CanAutoSize(w, h)) return true;
  // An aligned side belongs to the parent's layout, not to the content.
  if (FAlign != alTop && FAlign != alBottom) NewWidth = w;
  if (FAlign != alLeft && FAlign != alRight) NewHeight = h;
  return true;
}

bool TControl::CheckNewSize(Integer& NewWidth, Integer& NewHeight) {
  Integer w = NewWidth, h = NewHeight;
  // Example: a proposal of 300 by 10 with a maximum width of 200 becomes 200 by 10. An autosizing
  // control whose content wants 120 by 24 ends at 120 by 24, after that size has passed the checks
  // again.
  if (!DoCanResize(w, h)) return false;
  // While the control is read its size is the one stored: the content's
  // size waits for Loaded, once the text and font are final.
  if (FAutoSize && !FControlState.Contains(csAligning) && !ComponentState().Contains(csLoading)) {
    Integer w2 = w, h2 = h;
    if (!DoCanAutoSize(w2, h2)) return false;
    if (w2 != w || h2 != h) {
      // The content wants another size: that one passes the checks again.
      if (!DoCanResize(w2, h2)) return false;
    }
    w = w2;
    h = h2;
  }
  NewWidth = w;
  NewHeight = h;
  return true;
}

void TControl::ChangeScale(Integer M, Integer D) {
  // A zero or negative multiplier or divisor raises. An equal pair scales nothing.
  if (M <= 0 || D <= 0) throw EArgumentOutOfRangeException(u"Scaling needs a positive multiplier and divisor.");
  if (M == D) return;
  // The limits first, so that they do not hold the new bounds to the old
  // scale.
  TSizeConstraints limits(this);
  limits.SetMaxWidth(MulDiv(FConstraints->MaxWidth(), M, D));
  limits.SetMinWidth(MulDiv(FConstraints->MinWidth(), M, D));
  limits.SetMaxHeight(MulDiv(FConstraints->MaxHeight(), M, D));
  limits.SetMinHeight(MulDiv(FConstraints->MinHeight(), M, D));
  // One Assign fires a single ConstraintsChanged, which runs the old bounds through the new
  // limits.
  FConstraints->Assign(&limits);
  TMargins* m = Margins();
  m->SetBounds(MulDiv(m->Left(), M, D), MulDiv(m->Top(), M, D), MulDiv(m->Right(), M, D), MulDiv(m->Bottom(), M, D));
  // Example: with M=3 and D=2, Left 10 and Width 100 become 15 and 150.
  SetBounds(MulDiv(FLeft, M, D), MulDiv(FTop, M, D), MulDiv(FWidth, M, D), MulDiv(FHeight, M, D));
  // A font of its own is measured in pixels too; one taken from the parent
  // follows the parent's.
  if (!FParentFont) FFont->SetHeight(MulDiv(FFont->Height(), M, D));
}

void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // A vetoed or adjusted size is decided before anything changes. A veto leaves even the position
  // where it was.
  if (!CheckNewSize(AWidth, AHeight)) return;
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  // The old area is invalidated before the fields change, and the new one afterwards, so both get
  // repainted.
  InvalidateControl(IsVisible(), false);
  const TPoint oldPos(FLeft, FTop), oldSize(FWidth, FHeight);
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  if (FParent) FParent->ChildMoved(this);
  // Only the directions that actually moved or resized retake their anchor rules.
  UpdateAnchorRules(oldPos, oldSize);
  Invalidate();
  RequestAlign();
  // Resize fires even when only the position changed.
  Resize();
}

void TControl::Resize() {
  if (FOnResize) FOnResize(this);
}

void TControl::ConstraintsChanged(TObject*) {
  // Puts the current bounds back through CheckNewSize, so new limits take effect at once.
  SetBounds(FLeft, FTop, FWidth, FHeight);
}

void TControl::MarginsChanged(TObject*) {
  // Margins affect layout only when the control aligns with them.
  if (FAlignWithMargins) RequestAlign();
}

void TControl::RequestAlign() {
  // Without a parent there is no layout to redo.
  if (FParent) FParent->AlignControl(this);
}

// Retakes the rules in both directions, as a change of anchors, align or parent needs.
void TControl::UpdateAnchorRules() { TakeAnchorRules(true, true); }

// Each direction's rule is worked out against the parent's size in that
// direction alone. A change that leaves a direction alone (a control
// fitting its width to its text) keeps that direction's rule as it was:
// taken again against the size now, a centred place would be rounded anew
// at each change and creep over resizes.
void TControl::UpdateAnchorRules(const TPoint& OldPos, const TPoint& OldSize) {
  TakeAnchorRules(OldPos.X != FLeft || OldSize.X != FWidth, OldPos.Y != FTop || OldSize.Y != FHeight);
}

void TControl::TakeAnchorRules(bool Horz, bool Vert) {
  // The left-top default needs no rules. A parent size of (0,0) marks that no rules have been
  // taken, and that is also what the has-rules checks below test.
  if (FAnchorMove || ComponentState().Contains(csLoading)) return;
  if (FAnchors == TAnchors{akLeft, akTop}) {
    FOriginalParentSize = TPoint();
    return;
  }
  const bool had = FParent && FOriginalParentSize.X != 0 && FOriginalParentSize.Y != 0;
  if (had && FFitStart) {
    FitAnchorRules(Horz, Vert);
    return;
  }
  // A parent with no room (a page not laid out yet, a window squeezed to
  // nothing) tells nothing of where the control belongs: the rules it has
  // bring it back when the parent grows.
  if (had) {
    const TRect room = FParent->ClientRect();
    if (room.Width() <= 0 || room.Height() <= 0) return;
  } else {
    Horz = Vert = true;
  }
  const TPoint size = FParent ? FParent->ClientRect().BottomRight() : TPoint();
  if (Horz) {
    // With both anchors of a direction the rule is the size, and with only the far anchor it is
    // the near position. Otherwise it is the centre. For example, Left 10 and Width 51 with
    // neither side anchored give a rule of 35.
    if (FAnchors.Contains(akRight))
      FAnchorRules.X = FAnchors.Contains(akLeft) ? FWidth : FLeft;
    else
      FAnchorRules.X = FLeft + FWidth / 2;
    // Without a parent the rules are taken, but no parent size is recorded, so they count as not
    // yet taken.
    if (FParent) FOriginalParentSize.X = size.X;
  }
  if (Vert) {
    if (FAnchors.Contains(akBottom))
      FAnchorRules.Y = FAnchors.Contains(akTop) ? FHeight : FTop;
    else
      FAnchorRules.Y = FTop + FHeight / 2;
    if (FParent) FOriginalParentSize.Y = size.Y;
  }
}

// A fit keeps the rules against the parent's size they were taken at and
// moves them by what it changed of the control: a far side's place by the
// fit's move, a centre by the centre's (a side between two anchors has its
// rule from SetFittedBounds). Worked out from the bounds and rules the fit
// started from, so that the second report of a window's move changes
// nothing.
void TControl::FitAnchorRules(bool Horz, bool Vert) {
  const TRect& from = FFitStart->Bounds;
  // Example: a far-only rule taken as 200 at Left 190, with the fit moving Left to 180, gives 190.
  // For a centre rule of 100 taken at position 80 and size 40, a fit to 70 and 60 gives 100 + 100
  // - 100 = 100, so the centre stays put.
  auto fit = [](bool Near, bool Far, Integer Pos, Integer Size, Integer Pos0, Integer Size0, Integer Rule0,
                Integer& Rule) {
    if (Far && !Near) Rule = LayoutCoord(Int64(Rule0) + Pos - Pos0);
    else if (!Far && !Near) Rule = LayoutCoord(Int64(Rule0) + Pos + Size / 2 - Pos0 - Size0 / 2);
  };
  if (Horz) fit(FAnchors.Contains(akLeft), FAnchors.Contains(akRight), FLeft, FWidth, from.Left, from.Width(),
                FFitStart->Rules.X, FAnchorRules.X);
  if (Vert) fit(FAnchors.Contains(akTop), FAnchors.Contains(akBottom), FTop, FHeight, from.Top, from.Height(),
                FFitStart->Rules.Y, FAnchorRules.Y);
}

void TControl::SetFittedBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  const bool had = FParent && FOriginalParentSize.X != 0 && FOriginalParentSize.Y != 0;
  // Applies only to a control that already has rules, is not loading or being anchor-moved, and is
  // anchored beyond left and top.
  if (had && !FAnchorMove && !ComponentState().Contains(csLoading) && FAnchors != TAnchors{akLeft, akTop}) {
    // A side the fit sizes between two anchors: the fitted size is its size
    // at the rule's parent size, and it takes now the size the anchors give
    // it from there, as the layout will (a link fits at every paint). Taken
    // against the parent's size now, as any change's, a stretched side came
    // back with the parent's change added to its fitted size (nothing at all
    // once squeezed to 0, where a link never painted to fit again), and a
    // centred place was rounded anew at each fit.
    const TPoint room = FParent->ClientRect().BottomRight();
    // Example: with rules taken at parent width 300, a parent now 400 wide and a fitted width of
    // 120, the rule becomes 120 and the width 220. A parent with no room keeps the current size.
    // The result never drops below 0.
    auto stretch = [](bool Both, Integer& Size, Integer Now, Integer Room, Integer& Rule, Integer RuleRoom) {
      if (!Both || Size == Now) return;
      Rule = Size;
      Size = Room > 0 ? std::max(0, LayoutCoord(Int64(Size) + Room - RuleRoom)) : Now;
    };
    stretch(FAnchors.Contains(akLeft) && FAnchors.Contains(akRight), AWidth, FWidth, room.X, FAnchorRules.X,
            FOriginalParentSize.X);
    stretch(FAnchors.Contains(akTop) && FAnchors.Contains(akBottom), AHeight, FHeight, room.Y, FAnchorRules.Y,
            FOriginalParentSize.Y);
  }
  // The rules and bounds from before the fit are kept on the stack for FitAnchorRules. An outer
  // fit's record is saved and put back, so fits can nest.
  const TFitStart start{FAnchorRules, BoundsRect()};
  const TFitStart* outer = FFitStart;
  FFitStart = &start;
  try {
    // The pointer names a local, so it is reset on both the normal path and the exception path
    // before this frame ends.
    SetBounds(ALeft, ATop, AWidth, AHeight);
  } catch (...) {
    FFitStart = outer;
    throw;
  }
  FFitStart = outer;
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  // Setting an align overwrites any anchors set by hand with the ones that align implies.
  FAlign = Value;
  FAnchors = AnchorAlign(Value);
  UpdateAnchorRules();
  RequestAlign();
}

void TControl::SetAlignWithMargins(bool Value) {
  if (FAlignWithMargins == Value) return;
  FAlignWithMargins = Value;
  RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
  if (FAnchors == Value) return;
  // Changing the anchors only retakes the rules. It does not move the control or realign.
  FAnchors = Value;
  UpdateAnchorRules();
}

void TControl::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  // Turning AutoSize on fits the content at once. Turning it off keeps the size the control has.
  if (Value) AdjustSize();
}

void TControl::AdjustSize() {
  // The current bounds go through SetFittedBounds and so through CheckNewSize, which applies the
  // content size. While loading this is skipped, and Loaded calls it later.
  if (!ComponentState().Contains(csLoading)) SetFittedBounds(FLeft, FTop, FWidth, FHeight);
}

// --- Parent and visibility

void TControl::SetParent(TWinControl* AParent) {
  // Setting the same parent does nothing, and setting the control as its own parent raises. The
  // old parent lets go before the new one takes the control, and a null AParent only detaches it.
  if (FParent == AParent) return;
  if (AParent == this) throw EInvalidOperation(u"A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) {
    AParent->InsertControl(this);
    UpdateAnchorRules();
  }
}

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  // VisibleChanging runs before the field changes. CM_VISIBLECHANGED then carries 1 or 0 in
  // WParam.
  VisibleChanging();
  FVisible = Value;
  Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
  RequestAlign();
}

void TControl::Show() {
  // Showing a control shows its parent first, and so on up the chain.
  if (FParent) FParent->Show();
  SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

bool TControl::IsVisible() const {
  // A control counts as visible only when it and all its ancestors are. A visible control without
  // a parent counts as visible.
  if (!FVisible) return false;
  if (!FParent) return true;
  return FParent->IsVisible();
}

void TControl::SetEnabledValue(bool Value) {
  // Only a real change sends CM_ENABLEDCHANGED, which invalidates the control.
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

// --- Text

String TControl::GetText() const {
  // The text is read through the messages, so an overridden text handler serves it. One more
  // character is made room for the terminator, and a negative count gives an empty string.
  Integer len = GetTextLen();
  String s(size_t(len) + 1, u'\0');
  Integer n = GetTextBuf(s.data(), len + 1);
  s.resize(size_t(std::max<Integer>(0, n)));
  return s;
}

Integer TControl::GetTextLen() const {
  // Perform is not const, so the const_cast lets the const text getters send messages.
  return static_cast<Integer>(const_cast<TControl*>(this)->Perform(WM_GETTEXTLENGTH, 0, 0));
}

Integer TControl::GetTextBuf(Char* Buffer, Integer BufSize) const {
  return static_cast<Integer>(
      const_cast<TControl*>(this)->Perform(WM_GETTEXT, static_cast<WPARAM>(BufSize), reinterpret_cast<LPARAM>(Buffer)));
}

void TControl::SetTextBuf(const Char* Buffer) {
  // CM_TEXTCHANGED follows the store, which by default repaints the control.
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Buffer));
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetText(const TCaption& Value) {
  // Setting the text it already has sends no messages.
  if (GetText() == Value) return;
  SetTextBuf(Value.c_str());
}

// --- Appearance

void TControl::FontChanged(TObject*) {
  // Any change to the font, including one assigned from the parent, marks the font as the
  // control's own. CMParentFontChanged restores the flag for inherited fonts.
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  // Turning the flag on pulls the parent's font at once. While the control is being read,
  // ReadState sends this later instead.
  if (FParent && Value && !ComponentState().Contains(csReading)) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
  // Setting a color explicitly, even the current one, ends the inheritance from the parent.
  if (FColor == Value) {
    FParentColor = false;
    return;
  }
  FColor = Value;
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  if (FParent && Value && !ComponentState().Contains(csReading)) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
  // As with color, an explicit ShowHint ends the inheritance from the parent, whether or not the
  // value changes.
  FParentShowHint = false;
  if (FShowHint == Value) return;
  FShowHint = Value;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  // Turning the flag on takes the parent's setting at once through CM_PARENTSHOWHINTCHANGED.
  if (FParent && Value) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetBiDiMode(TBiDiMode Value) {
  // An explicit BiDiMode ends the inheritance from the parent, whether or not the value changes.
  FParentBiDiMode = false;
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool Value) {
  if (FParentBiDiMode == Value) return;
  FParentBiDiMode = Value;
  if (FParent && Value) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

void TControl::ChangeName(const TComponentName& NewName) {
  auto loading = [](TComponent* c) { return c && c->ComponentState().Contains(csLoading); };
  // Decided before the rename, while Name still holds the old value. The caption follows only if
  // it equals the old name and neither the control nor an owning control is loading. For example,
  // renaming Button1 to OkButton with caption "Button1" changes the caption, but caption "OK"
  // stays.
  bool follow = FControlStyle.Contains(csSetCaption) && !loading(this) && Name() == GetText() &&
                !(dynamic_cast<TControl*>(Owner()) && loading(Owner()));
  inherited::ChangeName(NewName);
  if (follow) SetText(NewName);
}

void TControl::SetPopupMenuComponent(TComponent* Component, TPopupMenu* Menu) {
  // The free notification moves from the old component to the new one, so the removal of the
  // component clears both fields.
  if (FPopupMenuComponent == Component) return;
  if (FPopupMenuComponent) FPopupMenuComponent->RemoveFreeNotification(this);
  FPopupMenuComponent = Component;
  FPopupMenu = Menu;
  if (Component) Component->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupMenuComponent) {
    FPopupMenuComponent = nullptr;
    FPopupMenu = nullptr;
  }
  // An action that goes has cleared its links already; the link is left empty.
  if (Operation == opRemove && FActionLink && (!FActionLink->Action() || AComponent == FActionLink->Action())) {
    FActionLink.reset();
    FControlStyle.Exclude(csActionClient);
  }
}

// --- Mouse

void TControl::Click() {
  TBasicAction* a = Action();
  // A copy keeps the handler alive should it free this control.
  TNotifyEvent onClick = FOnClick;
  // The control's own handler when it is not the action's; else the action.
  if (onClick && a && !(onClick == a->OnExecute())) onClick(this);
  else if (!ComponentState().Contains(csDesigning) && FActionLink && a) FActionLink->Execute(this);
  else if (onClick) onClick(this);
}

TPopupMenu* TControl::GetPopupMenu() { return FPopupMenu; }

TBasicAction* TControl::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

// A property that is linked to the action is not stored, because the action supplies it when
// loaded.
bool TControl::IsCaptionStored() const { return !FActionLink || !FActionLink->IsCaptionLinked(); }
bool TControl::IsEnabledStored() const { return !FActionLink || !FActionLink->IsEnabledLinked(); }
bool TControl::IsHintStored() const { return !FActionLink || !FActionLink->IsHintLinked(); }
bool TControl::IsVisibleStored() const { return !FActionLink || !FActionLink->IsVisibleLinked(); }
bool TControl::IsOnClickStored() const { return !FActionLink || !FActionLink->IsOnExecuteLinked(); }

// The caller owns the returned link. SetAction keeps it in FActionLink.
TControlActionLink* TControl::CreateActionLink() { return new TControlActionLink(this); }

void TControl::SetAction(TBasicAction* Value) {
  // A null action drops the link and its free notification and ends the action-client style.
  if (!Value) {
    if (FActionLink) {
      if (TBasicAction* a = FActionLink->Action()) a->RemoveFreeNotification(this);
      FActionLink.reset();
    }
    FControlStyle.Exclude(csActionClient);
    return;
  }
  if (!FActionLink) FActionLink.reset(CreateActionLink());
  // The link is created on first use. Setting the action it already holds does nothing further.
  if (FActionLink->Action() == Value) return;
  if (TBasicAction* a = FActionLink->Action()) a->RemoveFreeNotification(this);
  FActionLink->SetAction(Value);
  FActionLink->OnChange = TNotifyEvent(this, &TControl::DoActionChange);
  // When loading, ActionChange runs with CheckDefaults, so values read from the stream are kept.
  ActionChange(Value, ComponentState().Contains(csLoading));
  Value->FreeNotification(this);
  FControlStyle.Include(csActionClient);
}

void TControl::DoActionChange(TObject*) {
  // Each property reached the control through its link already.
}

void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  if (!a) return;
  // With CheckDefaults, only values still at their defaults take the action's. A caption that is
  // empty or equal to the name, a control still enabled, an empty hint, a visible control and a
  // missing OnClick are each replaced.
  if (!CheckDefaults || Caption().empty() || Caption() == Name()) SetCaption(a->Caption());
  if (!CheckDefaults || Enabled()) SetEnabled(a->Enabled());
  if (!CheckDefaults || FHint.empty()) SetHint(a->Hint());
  if (!CheckDefaults || FVisible) SetVisible(a->Visible());
  if (!CheckDefaults || !FOnClick) FOnClick = a->OnExecute();
}

void TControl::InitiateAction() {
  // Asks the link to refresh the action's state, which then reaches the control through the link.
  if (FActionLink) FActionLink->Update();
}

void TControl::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseDown) FOnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseMove) FOnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseUp) FOnMouseUp(this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  bool handled = false;
  // The general wheel handler comes first. The direction-specific ones run only if it did not
  // handle the wheel, chosen by the sign of the delta, and a delta of 0 reaches neither.
  if (FOnMouseWheel) FOnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  if (!handled) {
    if (WheelDelta < 0) handled = DoMouseWheelDown(Shift, MousePos);
    else if (WheelDelta > 0) handled = DoMouseWheelUp(Shift, MousePos);
  }
  return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (FOnMouseWheelDown) FOnMouseWheelDown(this, Shift, MousePos, handled);
  return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool handled = false;
  if (FOnMouseWheelUp) FOnMouseWheelUp(this, Shift, MousePos, handled);
  return handled;
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (FOnContextPopup) FOnContextPopup(this, MousePos, Handled);
}

// Asks GetCaptureControl, so a windowless control counts as capturing while its parent's window
// holds the capture for it.
bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
  // Releasing when not capturing, or capturing again, does nothing.
  if (MouseCapture() == Value) return;
  SetCaptureControl(Value ? this : nullptr);
}

void TControl::SendCancelMode(TControl* Sender) {
  // The cancel goes to the root of the tree. A root that is not a TWinControl gets nothing.
  TWinControl* root = GetRootControl(this);
  if (root) root->CancelMode(Sender);
}

// --- Painting

void TControl::InvalidateControl(bool IsVisible, bool IsOpaque) {
  // A hidden control, or one whose parent has no window yet, invalidates nothing.
  if (!IsVisible || !FParent || !FParent->HandleAllocated()) return;
  TRect r = BoundsRect();
  // The bounds are already in the parent's client coordinates. The background is erased unless the
  // control or its parent is opaque.
  InvalidateRect(FParent->WindowHandle(), &r, !(IsOpaque || FParent->ControlStyle().Contains(csOpaque)));
}

void TControl::Invalidate() { InvalidateControl(IsVisible(), FControlStyle.Contains(csOpaque)); }

void TControl::Update() {
  // A windowless control paints through its parent's window, so updating means updating the
  // parent.
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
  // An opaque control is painted at once through the parent, on a DC clipped to its own bounds.
  // SaveDC and RestoreDC undo the clip before the DC goes back.
  if (FControlStyle.Contains(csOpaque)) {
    HDC dc = GetDC(FParent->WindowHandle());
    int saved = SaveDC(dc);
    IntersectClipRect(dc, FLeft, FTop, FLeft + FWidth, FTop + FHeight);
    FParent->PaintControls(dc, this);
    RestoreDC(dc, saved);
    ReleaseDC(FParent->WindowHandle(), dc);
  } else {
    // A transparent control needs what lies beneath it repainted too, so its area is invalidated
    // and the parent updated.
    Invalidate();
    Update();
  }
}

void TControl::SetZOrder(bool TopMost) {
  if (!FParent) return;
  // The end of the parent's list is the top of the stacking order. A control missing from the list
  // stays put.
  auto& v = FParent->FControls;
  auto it = std::find(v.begin(), v.end(), this);
  if (it == v.end()) return;
  v.erase(it);
  if (TopMost) v.push_back(this);
  else v.insert(v.begin(), this);
  FParent->ChildJoined(this, TopMost);
  Invalidate();
}

// CM_CHANGED carries the control itself in LParam.
void TControl::Changed() { Perform(CM_CHANGED, 0, ControlParam(this)); }

HDC TControl::GetDeviceContext(HWND& WindowHandle) {
  // Starts from the parent's DC, moves its origin to the control's top-left and clips it to the
  // control's size. Without a parent, this raises.
  if (!FParent) throw EInvalidOperation::CreateFmt(u"Control '%s' has no parent window", {Name()});
  HDC dc = FParent->GetDeviceContext(WindowHandle);
  SetViewportOrgEx(dc, FLeft, FTop, nullptr);
  IntersectClipRect(dc, 0, 0, FWidth, FHeight);
  return dc;
}

// --- Component plumbing

TComponent* TControl::GetParentComponent() { return FParent; }
// Always true: a control is always streamed as a child of another component.
bool TControl::HasParent() { return true; }

void TControl::SetParentComponent(TComponent* Value) {
  // A parent component that is not a TWinControl is ignored.
  if (auto* w = dynamic_cast<TWinControl*>(Value)) SetParent(w);
}

void TControl::Loaded() {
  inherited::Loaded();
  // Sizing to the content waited for the text and font the control ends
  // with (a parent's font arrives after the control's own values).
  if (FAutoSize) AdjustSize();
  // The rules are taken once the control's final bounds are known, since TakeAnchorRules skips
  // them while loading.
  UpdateAnchorRules();
  // Parts read with the control (a composite's inner editor) get no Loaded
  // of their own, and their anchors kept the rules of their constructor
  // while they were read: they take the bounds the file gave them here.
  if (auto* w = dynamic_cast<TWinControl*>(this))
    for (Integer i = 0; i < w->ControlCount(); ++i)
      if (TControl* c = w->Controls(i); c->Owner() == this && c->ComponentStyle().Contains(csSubComponent))
        c->UpdateAnchorRules();
  // Anchors were laid out against the parent's size in the designer: the
  // difference to its size now moves the control as a resize would.
  if (FParent && FParent->FDesignSize.X > 0 && FParent->FDesignSize.Y > 0 && FAnchors != TAnchors{akLeft, akTop})
    FOriginalParentSize = FParent->FDesignSize;
  // Realigns once everything above has been settled.
  RequestAlign();
}

void TControl::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineProperty(
      u"IsControl", [this](TReader* Reader) { FIsControl = Reader->ReadBoolean(); },
      [this](TWriter* Writer) { Writer->WriteBoolean(FIsControl); }, FIsControl);
  // Each explicit bound is written only when it holds a value other than INT32_MIN and differs
  // from the current bound. For example, ExplicitWidth 120 with Width now 200 is written, but with
  // Width 120 it is not. The comparison uses the bounds as they are when the properties are
  // defined.
  static const char16_t* const kNames[4] = {u"ExplicitLeft", u"ExplicitTop", u"ExplicitWidth", u"ExplicitHeight"};
  const Integer bounds[4] = {FLeft, FTop, FWidth, FHeight};
  for (int i = 0; i < 4; ++i) {
    Filer->DefineProperty(
        kNames[i], [this, i](TReader* Reader) { FExplicit[i] = Reader->ReadInteger(); },
        [this, i](TWriter* Writer) { Writer->WriteInteger(FExplicit[i]); },
        FExplicit[i] != INT32_MIN && FExplicit[i] != bounds[i]);
  }
}

void TControl::ReadState(TReader* Reader) {
  // csReadingState holds for the whole read and is cleared on both the normal and the exception
  // path.
  FControlState.Include(csReadingState);
  try {
    // The parent comes from the reader before the properties are read, so they are read with the
    // control already in place.
    if (auto* p = dynamic_cast<TWinControl*>(Reader->Parent())) SetParent(p);
    inherited::ReadState(Reader);
  } catch (...) {
    FControlState.Exclude(csReadingState);
    throw;
  }
  FControlState.Exclude(csReadingState);
  // The parent was set while the control was being read, which hands
  // nothing down; with its own values in, it takes what it still shares
  // with the parent. Its children were read (and notified) first: they
  // follow through the change notifications this sends.
  if (FParent) {
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Perform(CM_PARENTFONTCHANGED, 0, 0);
    Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
  }
}

// ---------------------------------------------------------------------------
// TControlCanvas

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* Value) {
  // Moving to another control releases the DC taken for the old one.
  if (FControl == Value) return;
  FreeHandle();
  FControl = Value;
}

void TControlCanvas::CreateHandle() {
  // A canvas without a control gets no handle.
  if (!FControl) return;
  // The DC is taken once and reused until freed. Registering it lets FreeDeviceContexts find it
  // later.
  if (!FDeviceContext) {
    FDeviceContext = FControl->GetDeviceContext(FWindowHandle);
    controls_detail::State().Canvases.push_back(this);
  }
  SetHandle(FDeviceContext);
}

void TControlCanvas::FreeHandle() {
  // Holds the lock while the handle is dropped and the DC released, then removes the canvas from
  // the registry.
  if (!FDeviceContext) return;
  Lock();
  SetHandle(nullptr);
  ReleaseDC(FWindowHandle, FDeviceContext);
  FDeviceContext = nullptr;
  FWindowHandle = nullptr;
  auto& v = controls_detail::State().Canvases;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  Unlock();
}

void FreeDeviceContexts() {
  // Works on a copy, because FreeHandle erases entries from the live list. Locked canvases, which
  // are in use, keep their DCs.
  auto v = State().Canvases;
  for (TControlCanvas* c : v)
    if (c->LockCount() == 0) c->FreeHandle();
}

// ---------------------------------------------------------------------------
// TGraphicControl and TCustomControl

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
  // The canvas draws through the parent's DC, shifted and clipped by GetDeviceContext.
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() { FCanvas->FreeHandle(); }

void TGraphicControl::Dispatch(TMessage& Message) {
  // Paints on the DC the message brings, and ignores a paint with no DC. The lock keeps
  // FreeDeviceContexts away during the paint, and any DC the canvas held is released first.
  if (Message.Msg == WM_PAINT) {
    TWMPaint m(Message);
    if (!m.DC()) return;
    FCanvas->Lock();
    FCanvas->FreeHandle();
    FCanvas->SetHandle(m.DC());
    try {
      Paint();
    } catch (...) {
      // The borrowed DC is detached and the lock dropped even when Paint throws.
      FCanvas->SetHandle(nullptr);
      FCanvas->Unlock();
      throw;
    }
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
    return;
  }
  inherited::Dispatch(Message);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() { FCanvas->FreeHandle(); }

void TCustomControl::PaintWindow(HDC DC) {
  // The same borrowing as TGraphicControl's paint, for the DC passed to the windowed paint.
  FCanvas->Lock();
  FCanvas->FreeHandle();
  FCanvas->SetHandle(DC);
  // Paint handlers can free the control, and the canvas with it. The watch tells afterwards
  // whether the canvas may still be touched.
  TFreeWatch watch(this);
  try {
    Paint();
  } catch (...) {
    // After the control has been freed, the canvas no longer exists, so the exception goes on
    // without touching it.
    if (watch.Freed()) throw;
    FCanvas->SetHandle(nullptr);
    FCanvas->Unlock();
    throw;
  }
  if (watch.Freed()) return;  // a paint handler freed the control, canvas and all
  FCanvas->SetHandle(nullptr);
  FCanvas->Unlock();
}

// ---------------------------------------------------------------------------
// Capture, hover and look-ups

TWinControl* FindControl(HWND Handle) { return Handle ? LookUp(Handle) : nullptr; }

TWinControl* FindVCLWindow(const TPoint& Pos) {
  // Starts at the window under the point and climbs to the nearest window that has a control.
  // Returns nullptr if none does.
  HWND h = WindowFromPoint(Pos);
  while (h) {
    if (TWinControl* c = FindControl(h)) return c;
    h = GetParent(h);
  }
  return nullptr;
}

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
  TWinControl* w = FindVCLWindow(Pos);
  if (!w) return nullptr;
  // Prefers the child control at that point inside the window, passing AllowDisabled along, and
  // falls back to the window itself.
  TControl* c = w->ControlAtPos(w->ScreenToClient(Pos), AllowDisabled);
  return c ? c : w;
}

TWinControl* GetRootControl(TControl* Control) {
  if (!Control) return nullptr;
  TControl* c = Control;
  while (c->Parent()) c = c->Parent();
  return dynamic_cast<TWinControl*>(c);
}

TCustomForm* GetParentForm(TControl* Control, bool TopForm) {
  TCustomForm* found = nullptr;
  // With TopForm false the nearest form is returned. With true the walk continues and the
  // outermost form wins.
  for (TControl* c = Control; c; c = c->Parent()) {
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      if (TCustomForm* f = w->AsCustomForm()) {
        found = f;
        if (!TopForm) return found;
      }
    }
  }
  return found;
}

TControl* GetCaptureControl() {
  TControl* c = FindControl(GetCapture());
  TControl* cc = State().CaptureControl;
  // A recorded windowless control counts only while its parent's window holds the capture.
  // Otherwise the window itself is returned.
  if (c && cc && cc->Parent() == c) return cc;
  return c;
}

void SetCaptureControl(TControl* Control) {
  // Any earlier capture is released first, so a null Control just releases.
  State().CaptureControl = nullptr;
  ReleaseCapture();
  if (!Control) return;
  TWinControl* w = dynamic_cast<TWinControl*>(Control);
  if (!w) {
    // A windowless control captures through its parent's window. Without a parent it gets no
    // capture.
    if (!Control->Parent()) return;
    State().CaptureControl = Control;
    w = Control->Parent();
  }
  SetCapture(w->Handle());
}

// The control last found under the pointer, as SetMouseControl keeps it.
TControl* MouseControl() { return State().MouseControl; }

namespace controls_detail {

void SetMouseControl(TControl* Control) {
  TState& s = State();
  // The field is updated before the leave message, so handlers already see the new hovered
  // control.
  if (s.MouseControl == Control) return;
  TControl* old = s.MouseControl;
  s.MouseControl = Control;
  if (old) old->Perform(CM_MOUSELEAVE, 0, 0);
  // The leave handler may have moved things; enter only what is still hovered.
  if (Control && s.MouseControl == Control) Control->Perform(CM_MOUSEENTER, 0, 0);
}

void TrackMouseAt(const TPoint& ScreenPos) {
  // Disabled controls are allowed, so they still count as hovered.
  TControl* c = FindDragTarget(ScreenPos, true);
  if (c) {
    // Ask the window to report when the pointer leaves it, so leaving every
    // window is noticed without waiting for idle.
    TControl* wc = c;
    while (wc && !dynamic_cast<TWinControl*>(wc)) wc = wc->Parent();
    if (auto* w = dynamic_cast<TWinControl*>(wc); w && w->HandleAllocated()) {
      TRACKMOUSEEVENT tme;
      tme.dwFlags = TME_LEAVE;
      tme.hwndTrack = w->Handle();
      TrackMouseEvent(&tme);
    }
  }
  // A point over no control makes the hover nullptr, which sends leave to the old control.
  SetMouseControl(c);
}

}  // namespace controls_detail

void DoMouseIdle() {
  POINT p;
  // If the cursor position cannot be read, the hover stays as it was.
  if (!GetCursorPos(&p)) return;
  TrackMouseAt(p);
}

bool IsControlKeyMsg(MSG& Msg) {
  // Anything other than a keyboard message is not handled here.
  if (Msg.message < WM_KEYFIRST || Msg.message > WM_KEYLAST) return false;
  if (CurrentDragObject()) {
    // While a drag runs its keys are the drag's, before any dialog key
    // handling sees them.
    TMessage m;
    m.Msg = Msg.message;
    m.WParam = Msg.wParam;
    m.LParam = Msg.lParam;
    m.Result = 0;
    DragKeyMessage(m);
    // The key counts as handled, so nothing else processes it.
    return true;
  }
  HWND h = GetCapture();
  if (h) {
    // A capturing window that belongs to no control keeps its keys.
    if (!FindControl(h)) return false;
  } else {
    h = Msg.hwnd;
    // The nearest window of a control: a foreign window inside one would
    // not know the reflected messages.
    while (h && !FindControl(h)) h = GetParent(h);
    if (!h) return false;
  }
  // The key is reflected to the control's window as CN_BASE plus the message. A nonzero result
  // means the control used it.
  return SendMessageW(h, CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
}

// Nothing needs setting up here: the unit's state is created on first use.
void InitControls() {}

// The drag manager is shut down first, then the cached DCs of unlocked canvases are released, and
// finally the classes are unregistered.
void DoneControls() {
  DoneDragManager();
  FreeDeviceContexts();
  UnregisterControlClasses();
}

}  // namespace vcl

QN_PUBLISHED_IMPL(vcl::TMargins)
QN_PUBLISHED_IMPL(vcl::TPadding)
QN_PUBLISHED_IMPL(vcl::TTouchManager)
QN_PUBLISHED_IMPL(vcl::TSizeConstraints)
QN_PUBLISHED_IMPL(vcl::TControl)
