/*
 * Puts an icon in the notification area through Shell_NotifyIconW and turns the shell's callbacks
 * into component events. A hidden handler window, shared by the icons of the process and reference
 * counted, receives MM_TRAYNOTIFY and passes each callback by its id to the icon that registered
 * it. Each icon keeps one NOTIFYICONDATAW record that every shell call sends, so flags set for a
 * single call are cleared again afterwards. Timers cycle the icon through an image list, tell a
 * click from a double click and notice the pointer leaving. Hooks on the application's window and
 * on the owner form let minimising or closing hide the main form to the tray, and event handlers
 * may free the component, so callbacks check after each event that the id still names this icon.
 */
#include "skin/extended/uQnTrayIcon.h"

#include <algorithm>

#include "platform/comctl/Tooltip.h"
#include "platform/gdi/GdiIcon.h"
#include "platform/rtl/SysUtils.h"
#include "platform/user/OwnedWindows.h"
#include "platform/rtl/Units.h"
#include "platform/vcl/Controls.h"
#include "skin/foundation/uQnComm.h"

namespace qn {

namespace {

// Created by the first icon constructed; deleted when the last icon's reference goes, or by
// DoneQnTrayIcon, and set back to null by the handler's destructor in both cases.
TTrayIconHandler* gHandler = nullptr;
// Stays zero unless InitQnTrayIcon registers the message; HookAppProc tests it for zero before
// comparing message numbers.
UINT gTaskbarCreated = 0;
// Because ids are not reused, a callback still queued for a freed icon finds no icon rather than a
// newer one.
UINT gNextId = 1;  // ids are never handed out twice in a process

// Copies at most N - 1 characters and the terminator; a cut that would
// split a surrogate pair leaves the pair out.
template <size_t N>
void CopyText(char16_t (&to)[N], const String& from) {
  size_t n = std::min(from.size(), N - 1);
  // Example: N = 128 and a 200-character text give n = 127; if from[126] is a high surrogate, n
  // drops to 126 so no half pair is copied. The n < size test limits this to texts that are
  // actually cut.
  if (n > 0 && n < from.size() && from[n - 1] >= 0xD800 && from[n - 1] <= 0xDBFF) --n;
  // Zeroing the whole array leaves no tail of a longer earlier text and guarantees the terminator.
  std::fill(std::begin(to), std::end(to), u'\0');
  std::copy_n(from.begin(), n, to);
}

TPoint CursorPos() {
  POINT p;
  // A failed call gives a default-constructed point rather than an error.
  if (!GetCursorPos(&p)) return TPoint();
  return TPoint(p.X, p.Y);
}

// Gates the form hook and all main-form and taskbar handling below.
bool OwnerIsWindowed(TComponent* Owner) { return Owner && ::vcl::Is<TWinControl>(Owner); }

}  // namespace

// ---------------------------------------------------------------------------
// The handler

TTrayIconHandler::TTrayIconHandler() {
  FHandle = AllocateHWnd([this](TMessage& m) { HandleIconMessage(m); });
}

TTrayIconHandler::~TTrayIconHandler() {
  // The window exists from construction; the check covers a failed allocation.
  if (FHandle) DeallocateHWnd(FHandle);
  if (gHandler == this) gHandler = nullptr;
}

void TTrayIconHandler::Add() { ++FRefCount; }

void TTrayIconHandler::Remove() {
  // Never goes below zero, so an extra Remove cannot wrap the count.
  if (FRefCount > 0) --FRefCount;
}

UINT TTrayIconHandler::Register(TQnTrayIcon* Icon) {
  // Each registration takes a fresh id from the process counter, even for the same icon.
  UINT id = gNextId++;
  FIcons[id] = Icon;
  return id;
}

void TTrayIconHandler::Unregister(UINT Id) { FIcons.erase(Id); }

TQnTrayIcon* TTrayIconHandler::Find(UINT Id) const {
  auto it = FIcons.find(Id);
  return it == FIcons.end() ? nullptr : it->second;
}

void TTrayIconHandler::HandleIconMessage(TMessage& Message) {
  switch (Message.Msg) {
    case WM_DESTROY:
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
    case WM_QUIT:
    case WM_ENDSESSION:
    case WM_NCDESTROY:
      // These messages never reach DefWindowProcW, so default handling, such as closing on
      // WM_CLOSE, cannot destroy the shared window; only the destructor frees it.
      Message.Result = 1;
      return;
    case MM_TRAYNOTIFY:
      // An id nobody holds any more (the icon went with the callback still
      // queued) is dropped.
      if (TQnTrayIcon* icon = Find(UINT(Message.WParam))) {
        try {
          // The icon is looked up again after an exception because the notification handler may
          // have freed it.
          icon->HandleNotification(Message.LParam);
        } catch (...) {
          // The handler may have freed its icon: it is named only while held.
          HandleWindowProcException(Find(UINT(Message.WParam)));
        }
      }
      Message.Result = 0;
      return;
    default:
      Message.Result = DefWindowProcW(FHandle, Message.Msg, Message.WParam, Message.LParam);
  }
}

TTrayIconHandler* TrayIconHandler() { return gHandler; }

UINT TaskbarCreatedMessage() { return gTaskbarCreated; }

// ---------------------------------------------------------------------------
// Construction

TQnTrayIcon::TQnTrayIcon(TComponent* AOwner) : TComponent(AOwner) {
  // Each icon adds one reference to the shared handler; the destructor removes it and deletes the
  // handler at zero.
  if (!gHandler) gHandler = new TTrayIconHandler;
  gHandler->Add();
  FIconID = gHandler->Register(this);
  FIcon = std::make_unique<TIcon>();
  FIcon->SetOnChange(TNotifyEvent(this, &TQnTrayIcon::IconChanged));
  FIconData.cbSize = NOTIFYICONDATAW_V2_SIZE;
  FIconData.hWnd = gHandler->Handle();
  FIconData.uID = FIconID;
  FIconData.uFlags = NIF_MESSAGE | NIF_ICON;
  // The tip flag is kept only when the application has a title; InitIcon fills the tip text itself
  // from Hint.
  if (!Application->Title().empty()) FIconData.uFlags |= NIF_TIP;
  FIconData.uCallbackMessage = MM_TRAYNOTIFY;
  // Starts with interval 0; SetCycleIcons sets FCycleInterval before enabling it.
  CycleTimer = std::make_unique<uQnSimpleTimer::TSimpleTimer>(0, TNotifyEvent(this, &TQnTrayIcon::CycleTimerProc));
  // Runs for one double-click time after a left press, while OnDblClick is assigned; see the
  // WM_LBUTTONUP case.
  ClickTimer = std::make_unique<uQnSimpleTimer::TSimpleTimer>(GetDoubleClickTime(),
                                                               TNotifyEvent(this, &TQnTrayIcon::ClickTimerProc));
  // Polls every 20 ms for the pointer leaving, when SetWantEnterExitEvents enables it.
  ExitTimer = std::make_unique<uQnSimpleTimer::TSimpleTimer>(20, TNotifyEvent(this, &TQnTrayIcon::MouseExitTimerProc));
  // Outside the designer this only stores the flag; SetIconVisible runs only at design time.
  SetDesignPreview(FDesignPreview);
  if (!ComponentState().Contains(csDesigning)) {
    FAppHook = TWindowHook(this, &TQnTrayIcon::HookAppProc);
    Application->HookMainWindow(FAppHook);
    // The hook hears the shell's broadcasts through the application's
    // window, so that window must be there.
    Application->Handle();
    // HookForm reads the owner's Handle, so the owner must be a windowed control.
    if (OwnerIsWindowed(AOwner)) HookForm();
  }
}

TQnTrayIcon::~TQnTrayIcon() {
  // Deletes the shell's icon while the record and the handler window it names still exist.
  SetIconVisible(false);
  SetDesignPreview(false);
  CycleTimer.reset();
  ClickTimer.reset();
  ExitTimer.reset();
  // Freed after Finalize, the application and its hooks are gone already.
  if (FAppHook && Application) Application->UnhookMainWindow(FAppHook);
  UnhookForm();
  if (FIconList) FIconList->RemoveFreeNotification(this);
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  if (gHandler) {
    gHandler->Unregister(FIconID);
    gHandler->Remove();
    // The handler's destructor also sets gHandler to null, so later icons create a new handler.
    if (gHandler->RefCount() == 0) delete gHandler;
  }
  FIcon->SetOnChange(nullptr);
}

void TQnTrayIcon::Loaded() {
  TComponent::Loaded();
  if (!ComponentState().Contains(csDesigning) && OwnerIsWindowed(Owner())) {
    bool show = true;
    // OnStartup may set show to false to start with the main form hidden.
    if (FOnStartup) FOnStartup(this, show);
    if (!show) {
      Application->SetShowMainForm(false);
      HideMainForm();
    }
  }
  ModifyIcon();
  // The stored values take effect now that everything is read.
  bool visible = FIconVisible, cycle = FCycleIcons, enterExit = FWantEnterExitEvents;
  // Storing the opposite value makes SetIconVisible treat the stored value as a change, so its
  // shell call runs for either value.
  FIconVisible = !visible;
  SetIconVisible(visible);
  SetCycleIcons(cycle);
  SetWantEnterExitEvents(enterExit);
  // Sends NIM_SETVERSION for the behaviour read from the resource.
  SetBehavior(FBehavior);
}

void TQnTrayIcon::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Clearing the list also resets the index to 0.
  if (AComponent == FIconList) SetIconList(nullptr);
  if (AComponent == FPopupMenu) FPopupMenu = nullptr;
}

// ---------------------------------------------------------------------------
// Shell calls

bool TQnTrayIcon::InitIcon() {
  // At design time the shell is called only for the preview.
  bool allowed = !ComponentState().Contains(csDesigning) || FDesignPreview || SettingPreview;
  if (!allowed) return false;
  // An empty icon is sent as a null handle.
  FIconData.hIcon = FIcon->Empty() ? nullptr : FIcon->Handle();
  // The tip is cleared unless there is a hint and ShowHint is on.
  if (!FHint.empty() && FShowHint) CopyText(FIconData.szTip, FHint);
  else CopyText(FIconData.szTip, String());
  return true;
}

bool TQnTrayIcon::ShowIcon() {
  // A preview does not change the stored IconVisible value.
  if (!SettingPreview) FIconVisible = true;
  if (!InitIcon()) return false;
  return Shell_NotifyIconW(NIM_ADD, &FIconData);
}

bool TQnTrayIcon::HideIcon() {
  if (!SettingPreview) FIconVisible = false;
  if (!InitIcon()) return false;
  return Shell_NotifyIconW(NIM_DELETE, &FIconData);
}

bool TQnTrayIcon::ModifyIcon() {
  if (!InitIcon()) return false;
  return Shell_NotifyIconW(NIM_MODIFY, &FIconData);
}

// Gives keyboard focus to the icon through the shell.
bool TQnTrayIcon::SetFocus() { return Shell_NotifyIconW(NIM_SETFOCUS, &FIconData); }

void TQnTrayIcon::IconChanged(TObject*) {
  // While SetIconIndex loads a picture it sets FSettingIndex and calls ModifyIcon itself
  // afterwards, so the change event sends no second NIM_MODIFY.
  if (!FSettingIndex) ModifyIcon();
}

void TQnTrayIcon::ShowBalloonHint(const String& Title, const String& Text, TBalloonHintIcon Icon,
                                  TBalloonHintTimeOut TimeOut) {
  // Example: TimeOut 30 passes and becomes uTimeout 30000 ms; 0 or 61 throw before the record is
  // touched.
  if (TimeOut < 1 || TimeOut > 60)
    throw EArgumentOutOfRangeException(u"A balloon's time-out is 1 to 60 seconds, not " + IntToStr(TimeOut));
  // Any balloon already shown is removed first.
  HideBalloonHint();
  CopyText(FIconData.szInfo, Text);
  CopyText(FIconData.szInfoTitle, Title);
  FIconData.uTimeout = UINT(TimeOut) * 1000;
  FIconData.dwInfoFlags = DWORD(Icon);
  // The balloon goes with this call only: were NIF_INFO left in the
  // record, every later change of the icon (a cycle step) would show the
  // balloon again.
  FIconData.uFlags |= NIF_INFO;
  ModifyIcon();
  FIconData.uFlags &= ~NIF_INFO;
}

void TQnTrayIcon::HideBalloonHint() {
  // Sending NIF_INFO with an empty szInfo removes the balloon; the flag is cleared again
  // afterwards, as in ShowBalloonHint.
  FIconData.uFlags |= NIF_INFO;
  CopyText(FIconData.szInfo, String());
  ModifyIcon();
  FIconData.uFlags &= ~NIF_INFO;
}

// ---------------------------------------------------------------------------
// Properties

void TQnTrayIcon::SetDesignPreview(bool Value) {
  FDesignPreview = Value;
  // Both shell wrappers read SettingPreview so that the preview leaves IconVisible alone.
  SettingPreview = true;
  if (ComponentState().Contains(csDesigning)) {
    // Loads a stock picture only for an empty icon without a handle, and only when LoadDefaultIcon
    // agrees.
    if (!FIcon->HandleAllocated() && FIcon->Empty() && LoadDefaultIcon())
      FIcon->SetHandle(LoadIconW(nullptr, IDI_WINLOGO));
    SetIconVisible(Value);
  }
  SettingPreview = false;
}

void TQnTrayIcon::SetIcon(TIcon* Value) {
  // The change event is detached during Assign so that the icon sends only the single ModifyIcon
  // below.
  TNotifyEvent keep = FIcon->OnChange;
  FIcon->SetOnChange(nullptr);
  FIcon->Assign(Value);
  FIcon->SetOnChange(keep);
  ModifyIcon();
}

void TQnTrayIcon::SetIconVisible(bool Value) {
  // An icon that is not there is not deleted again (a preview being turned
  // off is there while IconVisible may say otherwise).
  if (Value) ShowIcon();
  else if (FIconVisible || SettingPreview) HideIcon();
}

void TQnTrayIcon::SetHint(const String& Value) {
  FHint = Value;
  ModifyIcon();
}

void TQnTrayIcon::SetShowHint(bool Value) {
  FShowHint = Value;
  ModifyIcon();
}

void TQnTrayIcon::SetIconList(TCustomImageList* Value) {
  if (FIconList == Value) return;
  if (FIconList) FIconList->RemoveFreeNotification(this);
  FIconList = Value;
  // Registers for a free notification, so Notification can drop the list when it is freed.
  if (FIconList) FIconList->FreeNotification(this);
  // Each change of list starts again at index 0.
  SetIconIndex(0);
}

void TQnTrayIcon::SetIconIndex(Integer Value) {
  if (FIconList && FIconList->Count() > 0) {
    // Example: with 5 icons, 7 becomes 4 and -2 becomes 0.
    FIconIndex = std::clamp<Integer>(Value, 0, FIconList->Count() - 1);
    FSettingIndex = true;
    try {
      FIconList->GetIcon(FIconIndex, FIcon.get());
    } catch (...) {
      // The flag is reset before the exception passes on, so later change events are not silenced.
      FSettingIndex = false;
      throw;
    }
    FSettingIndex = false;
  } else {
    // Without a usable list the index is 0 and the current picture stays.
    FIconIndex = 0;
  }
  ModifyIcon();
}

void TQnTrayIcon::SetCycleIcons(bool Value) {
  FCycleIcons = Value;
  if (!Value) {
    CycleTimer->SetEnabled(false);
    return;
  }
  // Cycling always restarts at the first image.
  SetIconIndex(0);
  CycleTimer->SetInterval(FCycleInterval);
  CycleTimer->SetEnabled(true);
}

void TQnTrayIcon::SetCycleInterval(Cardinal Value) {
  if (Value == FCycleInterval) return;
  FCycleInterval = Value;
  // Applies the new interval by restarting the cycle; when cycling is off this only stops the
  // timer again.
  SetCycleIcons(FCycleIcons);
}

void TQnTrayIcon::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

void TQnTrayIcon::SetWantEnterExitEvents(bool Value) {
  FWantEnterExitEvents = Value;
  ExitTimer->SetEnabled(Value);
}

void TQnTrayIcon::SetBehavior(TBehavior Value) {
  FBehavior = Value;
  // bhWin2000 asks for NOTIFYICON_VERSION and the other behaviours for 0, which decides whether a
  // right release arrives as WM_RBUTTONUP or as WM_CONTEXTMENU/NIN_KEYSELECT below.
  FIconData.uVersion = Value == bhWin2000 ? NOTIFYICON_VERSION : 0;
  Shell_NotifyIconW(NIM_SETVERSION, &FIconData);
}

// ---------------------------------------------------------------------------
// Callbacks

void TQnTrayIcon::HandleNotification(LPARAM Event) {
  // A handler may free this component: after each event, go on only while
  // the id still names it.
  const UINT id = FIconID;
  auto alive = [id, this] { return gHandler && gHandler->Find(id) == this; };
  // The pointer and shift state are read once, when the callback arrives.
  const TPoint at = CursorPos();
  const TShiftState shift = KeyboardStateToShiftState();
  // The menu pops up only when it is set to AutoPopup.
  auto withMenu = [this] { return FPopupMenu && FPopupMenu->AutoPopup(); };
  switch (UINT(Event)) {
    case WM_MOUSEMOVE:
      if (!FEnabled) return;
      // FDidExit is set by MouseExitTimerProc, so the first move after a reported exit reports an
      // enter.
      if (FWantEnterExitEvents && FDidExit) {
        FDidExit = false;
        MouseEnter();
        if (!alive()) return;
      }
      // MouseExitTimerProc compares the pointer against this position.
      LastMoveX = at.X;
      LastMoveY = at.Y;
      MouseMove(shift, at.X, at.Y);
      return;
    case WM_LBUTTONDOWN:
      if (!FEnabled) return;
      // Restarting the timer opens a new double-click window for each press.
      if (FOnDblClick) {
        ClickTimer->SetEnabled(false);
        ClickTimer->SetInterval(GetDoubleClickTime());
        ClickTimer->SetEnabled(true);
      }
      FClickStart = true;
      MouseDown(mbLeft, shift + ssLeft, at.X, at.Y);
      if (!alive()) return;
      if (FLeftPopup && withMenu()) {
        // The handler window is brought to the foreground before the menu opens from it.
        SetForegroundWindow(gHandler->Handle());
        PopupAtCursor();
      }
      return;
    case WM_LBUTTONUP:
      if (!FEnabled) return;
      if (FClickStart) {
        FClickReady = true;
        // Without OnDblClick the timer never runs, so the click fires on release; otherwise
        // FClickReady lets ClickTimerProc fire it when the double-click time ends, unless a double
        // click came first.
        if (!ClickTimer->Enabled()) {
          FClickStart = FClickReady = false;
          Click();
          if (!alive()) return;
        }
      }
      FClickStart = false;
      MouseUp(mbLeft, shift + ssLeft, at.X, at.Y);
      return;
    case WM_LBUTTONDBLCLK:
      if (!FEnabled) return;
      // Clearing these cancels the single click still waiting on ClickTimer.
      FClickReady = false;
      IsDblClick = true;
      DblClick();
      if (!alive()) return;
      // A double click runs the menu's default item when the menu belongs to the right button.
      if (withMenu() && !FLeftPopup) {
        TMenuItem* items = FPopupMenu->Items();
        for (Integer i = 0; i < items->Count(); ++i)
          if (items->Items(i)->Default()) {
            items->Items(i)->Click();
            break;
          }
      }
      return;
    case WM_RBUTTONDOWN:
      if (!FEnabled) return;
      MouseDown(mbRight, shift + ssRight, at.X, at.Y);
      if (!alive()) return;
      if (withMenu()) {
        SetForegroundWindow(gHandler->Handle());
        PopupAtCursor();
      }
      return;
    case WM_RBUTTONUP:
      // Under bhWin95 the right release is reported here; under bhWin2000 it comes as
      // WM_CONTEXTMENU or NIN_KEYSELECT.
      if (FBehavior == bhWin95 && FEnabled) MouseUp(mbRight, shift + ssRight, at.X, at.Y);
      return;
    case NIN_SELECT:
      // A left click's selection: its press and release were reported as
      // such already, and it is no right-button release.
      return;
    case WM_CONTEXTMENU:
    case NIN_KEYSELECT:
      if (FBehavior == bhWin2000 && FEnabled) MouseUp(mbRight, shift + ssRight, at.X, at.Y);
      return;
    case WM_MBUTTONDOWN:
      if (FEnabled) MouseDown(mbMiddle, shift + ssMiddle, at.X, at.Y);
      return;
    case WM_MBUTTONUP:
      if (FEnabled) MouseUp(mbMiddle, shift + ssMiddle, at.X, at.Y);
      return;
    case NIN_BALLOONSHOW:
      if (FOnBalloonHintShow) FOnBalloonHintShow(this);
      return;
    case NIN_BALLOONHIDE:
      if (FOnBalloonHintHide) FOnBalloonHintHide(this);
      return;
    case NIN_BALLOONTIMEOUT:
      if (FOnBalloonHintTimeout) FOnBalloonHintTimeout(this);
      return;
    case NIN_BALLOONUSERCLICK:
      if (FOnBalloonHintClick) FOnBalloonHintClick(this);
      return;
    default: return;
  }
}

void TQnTrayIcon::Click() {
  if (FOnClick) FOnClick(this);
}

void TQnTrayIcon::DblClick() {
  if (FOnDblClick) FOnDblClick(this);
}

void TQnTrayIcon::CycleIcon(Integer NextIndex) {
  if (FOnCycle) FOnCycle(this, NextIndex);
}

void TQnTrayIcon::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseDown) FOnMouseDown(this, Button, Shift, X, Y);
}

void TQnTrayIcon::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseUp) FOnMouseUp(this, Button, Shift, X, Y);
}

void TQnTrayIcon::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FOnMouseMove) FOnMouseMove(this, Shift, X, Y);
}

void TQnTrayIcon::MouseEnter() {
  if (FOnMouseEnter) FOnMouseEnter(this);
}

void TQnTrayIcon::MouseExit() {
  if (FOnMouseExit) FOnMouseExit(this);
}

void TQnTrayIcon::DoMinimizeToTray() {
  if (FOnMinimizeToTray) FOnMinimizeToTray(this);
  HideMainForm();
  SetIconVisible(true);
}

// ---------------------------------------------------------------------------
// Timers

void TQnTrayIcon::CycleTimerProc(TObject*) {
  // Nothing cycles without images in the list.
  if (!FIconList || FIconList->Count() == 0) return;
  const UINT id = FIconID;
  // Example: with 3 icons, index 2 wraps to 0.
  Integer next = FIconIndex + 1 >= FIconList->Count() ? 0 : FIconIndex + 1;
  CycleIcon(next);
  // OnCycle may free the component, so the index is set only while the id still names it.
  if (gHandler && gHandler->Find(id) == this) SetIconIndex(next);
}

void TQnTrayIcon::ClickTimerProc(TObject*) {
  ClickTimer->SetEnabled(false);
  // A click fires only after a release, and never when a double click came in the meantime.
  bool click = !IsDblClick && FClickReady;
  FClickReady = false;
  IsDblClick = false;
  if (click) Click();
}

void TQnTrayIcon::MouseExitTimerProc(TObject*) {
  if (FDidExit) return;
  TPoint p = CursorPos();
  // Any distance from the last position a move reported counts as leaving; the next move then
  // reports an enter.
  if (p.X != LastMoveX || p.Y != LastMoveY) {
    FDidExit = true;
    MouseExit();
  }
}

// ---------------------------------------------------------------------------
// The menu, the main form and the taskbar

void TQnTrayIcon::Popup(Integer X, Integer Y) {
  if (!FPopupMenu) return;
  if (gHandler) SetForegroundWindow(gHandler->Handle());
  const UINT id = FIconID;
  // Pending messages run first, and they may free the icon or clear the menu, so both are checked
  // again.
  Application->ProcessMessages();
  if (!gHandler || gHandler->Find(id) != this || !FPopupMenu) return;
  FPopupMenu->SetPopupComponent(this);
  FPopupMenu->Popup(X, Y);
  if (gHandler && gHandler->Find(id) == this && OwnerIsWindowed(Owner())) {
    auto* owner = static_cast<TWinControl*>(Owner());
    // Posts WM_NULL to the owner window once the menu has returned and the icon still exists.
    if (owner->HandleAllocated()) PostMessageW(owner->Handle(), WM_NULL, 0, 0);
  }
}

void TQnTrayIcon::PopupAtCursor() {
  POINT p;
  if (GetCursorPos(&p)) Popup(p.X, p.Y);
}

void TQnTrayIcon::HideMainForm() {
  if (!OwnerIsWindowed(Owner()) || !Application->MainForm()) return;
  Application->MainForm()->SetVisible(false);
  HideTaskbarIcon();
}

void TQnTrayIcon::ShowMainForm() {
  if (!OwnerIsWindowed(Owner()) || !Application->MainForm()) return;
  Application->Restore();
  TCustomForm* form = Application->MainForm();
  // A minimised main form is set back to normal before it is shown.
  if (form->WindowState() == wsMinimized) form->SetWindowState(wsNormal);
  form->SetVisible(true);
  SetForegroundWindow(Application->Handle());
}

void TQnTrayIcon::HideTaskbarIcon() {
  if (!OwnerIsWindowed(Owner()) || !Application->MainForm()) return;
  // Hides the application's window; ShowTaskbarIcon shows it again.
  if (IsWindowVisible(Application->Handle())) ShowWindow(Application->Handle(), SW_HIDE);
}

void TQnTrayIcon::ShowTaskbarIcon() {
  if (!OwnerIsWindowed(Owner()) || !Application->MainForm()) return;
  if (!IsWindowVisible(Application->Handle())) ShowWindow(Application->Handle(), SW_SHOW);
}

// ---------------------------------------------------------------------------
// Hooks

bool TQnTrayIcon::HookAppProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE:
      if (Message.WParam == SIZE_MINIMIZED && FMinimizeToTray) DoMinimizeToTray();
      break;
    case WM_WINDOWPOSCHANGED:
      // The start-up question for forms whose Loaded never asks it; this
      // host has no MDI frame forms, so nothing remains to ask.
      SettingMDIForm = false;
      break;
    case WM_SYSCOMMAND:
      // The low four bits of a WM_SYSCOMMAND code belong to the system and are masked off before
      // comparing.
      if ((Message.WParam & 0xFFF0) == SC_RESTORE) {
        if (TCustomForm* form = Application->MainForm(); form && form->WindowState() == wsMinimized) {
          form->SetWindowState(wsNormal);
          form->SetVisible(true);
        }
      }
      break;
    default:
      // When the shell broadcasts TaskbarCreated, an icon that should be visible is added again.
      if (gTaskbarCreated && Message.Msg == gTaskbarCreated && FIconVisible) ShowIcon();
  }
  // Returning false lets the application go on handling each message.
  return false;
}

void TQnTrayIcon::HookForm() {
  auto* owner = static_cast<TWinControl*>(Owner());
  HWND h = owner->Handle();
  // The subclass is keyed by the icon id and carries this icon as its data; FHookedForm is set
  // only when the subclass was installed.
  if (h && SetWindowSubclass(h, FormSubclassProc, FIconID, reinterpret_cast<DWORD_PTR>(this))) FHookedForm = h;
}

void TQnTrayIcon::UnhookForm() {
  // The node left by itself when the window was destroyed.
  if (FHookedForm && IsWindow(FHookedForm)) RemoveWindowSubclass(FHookedForm, FormSubclassProc, FIconID);
  FHookedForm = nullptr;
}

// The owner form's subclass node: the tray icon is its data, alive for as
// long as the node is on (a removed node is never called again).
LRESULT TQnTrayIcon::FormSubclassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  TMessage m;
  m.Msg = msg;
  m.WParam = wp;
  m.LParam = lp;
  auto* icon = reinterpret_cast<TQnTrayIcon*>(data);
  bool handled = false;
  GuardedWindowProc(icon, [&] { handled = icon->HookFormProc(m); });
  if (handled) return m.Result;
  return DefSubclassProc(h, msg, wp, lp);
}

bool TQnTrayIcon::HookFormProc(TMessage& Message) {
  // A show through ShowWindow, which has LParam 0, puts the application and then the form in the
  // foreground.
  if (Message.Msg == WM_SHOWWINDOW && Message.WParam == 1 && Message.LParam == 0) {
    SetForegroundWindow(Application->Handle());
    if (FHookedForm) SetForegroundWindow(FHookedForm);
    return false;
  }
  // A hide because the parent closes counts only while the application is not terminating.
  bool parentClosing = Message.Msg == WM_SHOWWINDOW && Message.WParam == 0 && Message.LParam == SW_PARENTCLOSING &&
                       !Application->Terminated();
  bool minimize = Message.Msg == WM_SYSCOMMAND && (Message.WParam & 0xFFF0) == SC_MINIMIZE;
  if ((parentClosing || minimize) && FMinimizeToTray) {
    DoMinimizeToTray();
    // Returning true with result 1 keeps the message from the form, so it is hidden to the tray
    // instead of minimised.
    Message.Result = 1;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Utilities

bool TQnTrayIcon::BitmapToIcon(TBitmap* Bitmap, TIcon* Icon, TColor MaskColor) {
  // The bitmap goes through a 16x16 image list; the function returns true in every case.
  std::unique_ptr<TCustomImageList> list(TCustomImageList::CreateSize(16, 16));
  list->AddMasked(Bitmap, MaskColor);
  list->GetIcon(0, Icon);
  return true;
}

TPoint TQnTrayIcon::GetClientIconPos(Integer X, Integer Y) {
  POINT p(X, Y);
  if (HWND h = WindowFromPoint(p)) ScreenToClient(h, &p);
  Integer step = GetSystemMetrics(SM_CYCAPTION) - 1;
  if (step <= 0) return TPoint(p.X - 1, p.Y - 1);
  // Example: SM_CYCAPTION 23 gives step 22, and client point (50, 30) gives (5, 7).
  return TPoint(p.X % step - 1, p.Y % step - 1);
}

namespace {

struct TTipSearch {
  DWORD Process = 0;
  bool Balloon = false;
  HWND Found = nullptr;
};

bool FindTrayWindow(HWND h, LPARAM lp) {
  if (GetClassName(h) != u"Shell_TrayWnd") return true;
  // Stores the process of the first window of that class and stops the enumeration.
  GetWindowThreadProcessId(h, reinterpret_cast<DWORD*>(lp));
  return false;
}

bool FindTip(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<TTipSearch*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid != s->Process || GetClassName(h) != TOOLTIPS_CLASSW) return true;
  // Tip windows are split by style bit 0x2 and matched against the kind wanted.
  bool balloon = (GetWindowLongPtrW(h, GWL_STYLE) & 0x2) != 0;
  if (balloon != s->Balloon) return true;
  s->Found = h;
  return false;
}

HWND ShellTip(bool balloon) {
  TTipSearch s;
  s.Balloon = balloon;
  EnumWindows(FindTrayWindow, reinterpret_cast<LPARAM>(&s.Process));
  // Without that process there is no tip to find.
  if (!s.Process) return nullptr;
  EnumWindows(FindTip, reinterpret_cast<LPARAM>(&s));
  return s.Found;
}

}  // namespace

HWND TQnTrayIcon::GetTooltipHandle() { return ShellTip(false); }

HWND TQnTrayIcon::GetBalloonHintHandle() { return ShellTip(true); }

// ---------------------------------------------------------------------------
// The unit

void InitQnTrayIcon() {
  // When the version check fails, gTaskbarCreated stays zero and icons are never added again after
  // a TaskbarCreated broadcast.
  if (GetComCtlVersion() >= 0x40047) gTaskbarCreated = RegisterWindowMessageW(u"TaskbarCreated");
  RegisterClasses({TQnTrayIcon::StaticClass()});
}

void DoneQnTrayIcon() {
  // Deletes the handler whatever its count; icons freed later find gHandler null and skip the
  // unregistering.
  delete gHandler;
  gHandler = nullptr;
}

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQnTrayIcon)
