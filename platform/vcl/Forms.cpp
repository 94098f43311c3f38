/*
 * Runs the forms unit: InitForms creates the global Mouse, Screen and Application objects and
 * installs the hint, cursor and exception handlers, and DoneForms removes those handlers before
 * deleting the objects. TScreen keeps the form list, a cache of TMonitor objects that is
 * enumerated again on every monitor query, the hint and menu fonts, and a cursor table of stock
 * cursors plus two drawn split cursors. TApplication owns a hidden window whose procedure sends
 * each message through the registered hooks and then its own switch. It runs the message loop as
 * Run, then HandleMessage, then either ProcessMessage or Idle. Hints go from HintMouseMessage to a
 * single timer that alternates between show and hide modes, then to ActivateHint, and CancelHint
 * resets all hint state.
 */
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/classes/Streaming.h"
#include "platform/desktop/Display.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Icon.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Themes.h"

namespace vcl {

// InitForms fills these unit globals and DoneForms releases them, and every handler installed by
// InitForms checks them for null before use.
TUnitGlobal<TApplication> Application;
TUnitGlobal<TScreen> Screen;
TUnitGlobal<TMouse> Mouse;
// InitForms sets this to THintWindow, and HintWindowOf falls back to THintWindow when the class is
// null or does not descend from it.
TClass HintWindowClass = nullptr;

// ---------------------------------------------------------------------------
// TMouse

TPoint TMouse::CursorPos() const {
  POINT p;
  GetCursorPos(&p);
  return p;
}

// A nonzero metric means a wheel is present.
bool TMouse::WheelPresent() const { return GetSystemMetrics(SM_MOUSEWHEELPRESENT) != 0; }

// ---------------------------------------------------------------------------
// TMonitor

namespace {
// If the lookup fails, callers get a zeroed MONITORINFO, so they see empty rectangles and no
// primary flag.
MONITORINFO InfoOf(HMONITOR m) {
  MONITORINFO mi;
  if (!GetMonitorInfoW(m, &mi)) mi = MONITORINFO();
  return mi;
}
}  // namespace

// Nothing is cached here: each call asks the system again for the monitor behind FHandle.
TRect TMonitor::BoundsRect() const { return InfoOf(FHandle).rcMonitor; }
TRect TMonitor::WorkareaRect() const { return InfoOf(FHandle).rcWork; }
bool TMonitor::Primary() const { return (InfoOf(FHandle).dwFlags & MONITORINFOF_PRIMARY) != 0; }

// ---------------------------------------------------------------------------
// TScreen

namespace {

// The split cursors have no stock counterpart, so they are drawn here:
// two bars with an arrow pointing away from each, black with a white
// outline, 32 x 32 with the hotspot in the middle. Horizontal is the
// cursor of a splitter that moves left and right.
HCURSOR MakeSplitCursor(bool Horizontal) {
  constexpr int N = 32;
  bool black[N][N] = {};
  // Maps (along, across) onto [row][column], so for a horizontal splitter the arrows run along x
  // and the bars run along y.
  auto set = [&](int along, int across) {
    // along: the direction the arrows point; across: the bars' direction.
    if (Horizontal) black[across][along] = true;
    else black[along][across] = true;
  };
  for (int a = 8; a <= 24; ++a) {
    set(14, a);
    set(17, a);
  }
  // The arrow shafts on the middle line touch the bars: 7..13 reaches bar 14 and 18..24 starts
  // next to bar 17.
  for (int x = 7; x <= 13; ++x) set(x, 16);
  for (int x = 18; x <= 24; ++x) set(x, 16);
  // Arrowheads widen by one pixel on each side per step, from a one-pixel tip at 7 (and at 24) to
  // seven pixels (13..19) at 10 (and at 21).
  for (int d = 0; d <= 3; ++d)
    for (int a = 16 - d; a <= 16 + d; ++a) {
      set(7 + d, a);
      set(24 - d, a);
    }
  // Rows of 32 bits, most significant bit first; AND mask over XOR mask.
  std::vector<Byte> bits(size_t(N) * 2 * 4, 0);
  // Monochrome cursor rule: AND 1 with XOR 0 is transparent, AND 0 with XOR 1 is white (the
  // outline), and both 0 is black, so black pixels set no bit in either half.
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      bool outline = false;
      // The loop condition skips black pixels, so a pixel counts as outline only if it is not
      // black and one of its eight neighbours is.
      for (int dy = -1; dy <= 1 && !black[y][x]; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int yy = y + dy, xx = x + dx;
          if (yy >= 0 && yy < N && xx >= 0 && xx < N && black[yy][xx]) outline = true;
        }
      bool transparent = !black[y][x] && !outline;
      // Example: x = 10 gives bit 0x80 >> 2 = 0x20 in byte 10 >> 3 = 1 of its 4-byte row.
      Byte bit = Byte(0x80 >> (x & 7));
      if (transparent) bits[size_t(y) * 4 + size_t(x >> 3)] |= bit;
      // Row y + N lies in the lower half of the 64-row bitmap, which is the XOR mask.
      if (outline) bits[size_t(y + N) * 4 + size_t(x >> 3)] |= bit;
    }
  // The doubled height stacks the AND and XOR halves, and leaving hbmColor unset marks the cursor
  // as monochrome.
  HBITMAP mask = CreateBitmap(N, N * 2, 1, 1, bits.data());
  ICONINFO ii;
  // fIcon 0 makes this a cursor, so the hotspot fields are used.
  ii.fIcon = 0;
  ii.xHotspot = 16;
  ii.yHotspot = 16;
  ii.hbmMask = mask;
  HCURSOR c = CreateIconIndirect(&ii);
  // CreateIconIndirect makes its own copy of the bitmap, so the mask can be deleted here.
  DeleteObject(mask);
  return c;
}

}  // namespace

// Any stock cursor that fails to load is left out of the table, and Cursors() then returns the
// default cursor for that id.
void TScreen::CreateCursors() {
  FArrowCursor = LoadCursorW(nullptr, IDC_ARROW);
  FDefaultCursor = FArrowCursor;
  const std::pair<TCursor, const char16_t*> stock[] = {
      {crArrow, IDC_ARROW},       {crCross, IDC_CROSS},       {crIBeam, IDC_IBEAM},
      {crSizeNESW, IDC_SIZENESW}, {crSizeNS, IDC_SIZENS},     {crSizeNWSE, IDC_SIZENWSE},
      {crSizeWE, IDC_SIZEWE},     {crUpArrow, IDC_UPARROW},   {crHourGlass, IDC_WAIT},
      {crNo, IDC_NO},             {crAppStart, IDC_APPSTARTING}, {crHelp, IDC_HELP},
      {crHandPoint, IDC_HAND},    {crSizeAll, IDC_SIZEALL},
  };
  for (auto& [id, name] : stock)
    if (HCURSOR h = LoadCursorW(nullptr, name)) FCursors.emplace_back(id, h);
  if (HCURSOR h = MakeSplitCursor(true)) FCursors.emplace_back(crHSplit, h);
  if (HCURSOR h = MakeSplitCursor(false)) FCursors.emplace_back(crVSplit, h);
}

// A missing screen DC or a non-positive DPI value leaves FPixelsPerInch at 96.
TScreen::TScreen(TComponent* AOwner)
    : TComponent(AOwner), FHintFont(std::make_unique<TFont>()), FMenuFont(std::make_unique<TFont>()) {
  HDC dc = GetDC(nullptr);
  if (dc) {
    FPixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
  }
  if (FPixelsPerInch <= 0) FPixelsPerInch = 96;
  ResetFonts();
  CreateCursors();
}

TScreen::~TScreen() {
  // The table owns every handle it holds: SetCursors also destroys a handle when it replaces it.
  for (auto& [id, h] : FCursors) DestroyCursor(h);
  FCursors.clear();
}

// These are the primary monitor's size only; DesktopRect covers all monitors.
Integer TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
Integer TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

TRect TScreen::WorkAreaRect() const {
  RECT r;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

// The virtual screen can start at negative coordinates. Example: a 1920-pixel monitor left of a
// 1920-pixel primary gives x = -1920 and right = -1920 + 3840 = 1920.
TRect TScreen::DesktopRect() const {
  Integer x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return TRect(x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

// Lazy cache keyed by handle. TMonitor objects stay in FMonitorStore for the screen's lifetime, so
// pointers handed out stay valid even after their monitor leaves FMonitors. A null handle (the
// mdNull case) returns null.
TMonitor* TScreen::FindMonitor(HMONITOR Handle) {
  if (!Handle) return nullptr;
  for (auto& m : FMonitorStore)
    if (m->FHandle == Handle) return m.get();
  FMonitorStore.push_back(std::make_unique<TMonitor>());
  FMonitorStore.back()->FHandle = Handle;
  return FMonitorStore.back().get();
}

// Rebuilds FMonitors in enumeration order; the callback returns true so enumeration continues.
void TScreen::RefreshMonitors() {
  std::vector<HMONITOR> handles;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR m, HDC, RECT*, LPARAM p) {
        reinterpret_cast<std::vector<HMONITOR>*>(p)->push_back(m);
        return true;
      },
      reinterpret_cast<LPARAM>(&handles));
  FMonitors.clear();
  for (HMONITOR h : handles) {
    TMonitor* m = FindMonitor(h);
    // FMonitorNum is the position in the latest enumeration and can change between refreshes.
    m->FMonitorNum = static_cast<Integer>(FMonitors.size());
    FMonitors.push_back(m);
  }
}

// Each query enumerates again, so the count follows monitors that are attached or removed.
Integer TScreen::MonitorCount() {
  RefreshMonitors();
  return static_cast<Integer>(FMonitors.size());
}

TMonitor* TScreen::Monitors(Integer Index) {
  RefreshMonitors();
  if (Index < 0 || Index >= static_cast<Integer>(FMonitors.size()))
    throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FMonitors[static_cast<size_t>(Index)];
}

// Falls back to the first monitor when none is flagged primary; returns null only when enumeration
// found none.
TMonitor* TScreen::PrimaryMonitor() {
  RefreshMonitors();
  for (TMonitor* m : FMonitors)
    if (m->Primary()) return m;
  return FMonitors.empty() ? nullptr : FMonitors.front();
}

namespace {
// Every value other than mdNull and mdPrimary maps to the nearest monitor.
DWORD MonitorFlags(TMonitorDefaultTo d) {
  switch (d) {
    case mdNull: return MONITOR_DEFAULTTONULL;
    case mdPrimary: return MONITOR_DEFAULTTOPRIMARY;
    default: return MONITOR_DEFAULTTONEAREST;
  }
}
}  // namespace

TMonitor* TScreen::MonitorFromPoint(const TPoint& Point, TMonitorDefaultTo Default) {
  RefreshMonitors();
  // The refresh numbers the enumerated monitors first, so FindMonitor returns the same cached
  // object that Monitors() lists for this handle.
  return FindMonitor(vcl::MonitorFromPoint(Point, MonitorFlags(Default)));
}

TMonitor* TScreen::MonitorFromRect(const TRect& Rect, TMonitorDefaultTo Default) {
  RefreshMonitors();
  RECT r = Rect;
  return FindMonitor(vcl::MonitorFromRect(&r, MonitorFlags(Default)));
}

TMonitor* TScreen::MonitorFromWindow(HWND Handle, TMonitorDefaultTo Default) {
  RefreshMonitors();
  return FindMonitor(vcl::MonitorFromWindow(Handle, MonitorFlags(Default)));
}

// If the system metrics cannot be read, both fonts keep their handles, but their colours are set
// either way.
void TScreen::ResetFonts() {
  NONCLIENTMETRICSW ncm;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0)) {
    FHintFont->SetHandle(CreateFontIndirectW(&ncm.lfStatusFont));
    FMenuFont->SetHandle(CreateFontIndirectW(&ncm.lfMenuFont));
  }
  FHintFont->SetColor(clInfoText);
  FMenuFont->SetColor(clMenuText);
}

void TScreen::SetCursor(TCursor Value) {
  // Setting the current value again does nothing, not even reapplying the handle.
  if (Value == FCursor) return;
  FCursor = Value;
  if (Value == crDefault) {
    // Let the window under the pointer choose its own cursor again.
    POINT p;
    GetCursorPos(&p);
    HWND h = WindowFromPoint(p);
    // Only windows of the calling thread are asked, so both sends run synchronously on this
    // thread; other windows fall through to the default handle below.
    if (h && GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId()) {
      // The hit-test code goes in the low word of WM_SETCURSOR's lParam and the triggering mouse
      // message in the high word, as the system sends it.
      LRESULT code = SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(p.X, p.Y));
      SendMessageW(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(static_cast<int>(code), WM_MOUSEMOVE));
      return;
    }
  }
  ::vcl::SetCursor(Cursors(Value));
}

// crNone yields no cursor. crDefault and any id missing from the table yield FDefaultCursor.
HCURSOR TScreen::Cursors(Integer Index) const {
  if (Index == crNone) return nullptr;
  if (Index != crDefault)
    for (auto& [id, h] : FCursors)
      if (id == Index) return h;
  return FDefaultCursor;
}

// Example: SetCursors(crHSplit, nullptr) destroys the drawn cursor and drops its entry, so
// Cursors(crHSplit) then returns the default. For crDefault, a null handle restores the arrow.
void TScreen::SetCursors(Integer Index, HCURSOR Handle) {
  if (Index == crDefault) {
    FDefaultCursor = Handle ? Handle : FArrowCursor;
    return;
  }
  if (Index == crNone) return;
  auto it = std::find_if(FCursors.begin(), FCursors.end(), [&](auto& e) { return e.first == Index; });
  if (it != FCursors.end()) {
    // Re-setting the same handle must not destroy the cursor that stays in use.
    if (it->second == Handle) return;
    DestroyCursor(it->second);
    FCursors.erase(it);
  }
  if (Handle) FCursors.emplace_back(Index, Handle);
}

TCustomForm* TScreen::Forms(Integer Index) const {
  if (Index < 0 || Index >= FormCount()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FForms[static_cast<size_t>(Index)];
}

// Returns -1 when the form is not listed.
Integer TScreen::IndexOfForm(TCustomForm* AForm) const {
  auto it = std::find(FForms.begin(), FForms.end(), AForm);
  return it == FForms.end() ? -1 : static_cast<Integer>(it - FForms.begin());
}

// There is no duplicate check; RemoveForm erases every occurrence.
void TScreen::AddForm(TCustomForm* AForm) { FForms.push_back(AForm); }

// Also drops the form from the saved-focus list and clears the active and focused references.
// OnActiveFormChange fires only when the active form changed and the screen is not being
// destroyed.
void TScreen::RemoveForm(TCustomForm* AForm) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), AForm), FForms.end());
  FSaveFocusedList.erase(std::remove(FSaveFocusedList.begin(), FSaveFocusedList.end(), AForm),
                         FSaveFocusedList.end());
  bool changed = false;
  if (FActiveForm == AForm) {
    FActiveForm = nullptr;
    FActiveControl = nullptr;
    changed = true;
  }
  if (FFocusedForm == AForm) FFocusedForm = nullptr;
  if (changed && OnActiveFormChange && !ComponentState().Contains(csDestroying)) OnActiveFormChange(this);
}

// ---------------------------------------------------------------------------
// TApplication

namespace {
constexpr const char16_t* kAppClass = u"TApplication";
// Registration happens once per process, in CreateHandle, and DoneForms undoes it.
bool gAppClassRegistered = false;
// One timer id serves both hint timer modes, so starting either mode replaces the other.
constexpr UINT_PTR kHintTimer = 0x4854;

// How far below the pointer's hot spot its picture reaches, so that a hint
// placed under the pointer is not covered by it.
Integer CursorHeightMargin() {
  HCURSOR c = GetCursor();
  ICONINFO ii;
  if (!c || !GetIconInfo(c, &ii)) return GetSystemMetrics(SM_CYCURSOR);
  BITMAP bm;
  Integer bottom = -1;
  if (ii.hbmMask && GetObjectW(ii.hbmMask, sizeof bm, &bm)) {
    // Monochrome cursors stack the AND mask over the XOR mask; a pixel
    // shows where AND is 0 or XOR is 1.
    Integer h = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ii.hbmMask);
    // Rows are scanned from the bottom, and the scan stops at the first row that has a visible
    // pixel.
    for (Integer y = h - 1; y >= 0 && bottom < 0; --y)
      for (Integer x = 0; x < bm.bmWidth; ++x) {
        bool andClear = (GetPixel(dc, x, y) & 0xFFFFFF) == 0;
        bool xorSet = !ii.hbmColor && (GetPixel(dc, x, y + h) & 0xFFFFFF) != 0;
        if (andClear || xorSet) {
          bottom = y;
          break;
        }
      }
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  // GetIconInfo creates bitmaps that the caller must delete.
  if (ii.hbmMask) DeleteObject(ii.hbmMask);
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  if (bottom < 0) return GetSystemMetrics(SM_CYCURSOR);
  return bottom - Integer(ii.yHotspot) + 1;
}
}  // namespace

// Example: an executable named Editor.exe gives the title "Editor".
TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
  FTitle = ChangeFileExt(ExtractFileName(ParamStr(0)), u"");
  FActive = GetActiveWindow() != nullptr;
}

TApplication::~TApplication() {
  // The hint goes first, because stopping its timer needs FHandle, which DestroyHandle clears.
  CancelHint();
  DestroyHandle();
}

LRESULT TApplication::AppWndProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // Before CreateHandle stores the pointer, for example during CreateWindowExW, messages take the
  // default procedure.
  auto* app = reinterpret_cast<TApplication*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!app) return DefWindowProcW(h, msg, wp, lp);
  // Result starts at 0, so a message that nothing sets a result for returns 0.
  TMessage m{msg, wp, lp, 0};
  // Exceptions are reported here, so none crosses back into the system's dispatch.
  try {
    app->WndProc(m);
  } catch (...) {
    app->HandleException(app);
  }
  return m.Result;
}

void TApplication::CreateHandle() {
  if (!gAppClassRegistered) {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = &TApplication::AppWndProc;
    wc.lpszClassName = kAppClass;
    RegisterClassExW(&wc);
    gAppClassRegistered = true;
  }
  // Zero-sized in the middle of the screen: it stands for the application
  // without ever covering a pixel.
  Integer x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
  // The caption, system menu and minimize box give the window minimize and restore commands, which
  // arrive as WM_SYSCOMMAND.
  FHandle = CreateWindowExW(0, kAppClass, FTitle.c_str(),
                            WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0,
                            nullptr, nullptr, nullptr, nullptr);
  if (!FHandle) throw EOSError(u"Error creating window", GetLastError());
  SetWindowLongPtrW(FHandle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void TApplication::DestroyHandle() {
  if (!FHandle) return;
  // FHandle and the user data are cleared before DestroyWindow, so messages during destruction
  // take the default procedure instead of reaching WndProc.
  HWND h = FHandle;
  FHandle = nullptr;
  if (IsWindow(h)) {
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    DestroyWindow(h);
  }
}

HWND TApplication::Handle() {
  // Someone else may have destroyed the window (tests sweep up top-level
  // windows); a new one stands in.
  if (!FHandle || !IsWindow(FHandle)) CreateHandle();
  return FHandle;
}

void TApplication::SetTitle(const String& Value) {
  FTitle = Value;
  // A title set before the window exists is applied when CreateHandle creates it.
  if (FHandle && IsWindow(FHandle)) SetWindowTextW(FHandle, FTitle.c_str());
}

void TApplication::WndProc(TMessage& Message) {
  // The newest hook first. A hook may unhook itself or another while it
  // runs: the walk goes over a copy, and a hook that left meanwhile is
  // skipped.
  auto hooks = FWindowHooks;
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
    if (std::find(FWindowHooks.begin(), FWindowHooks.end(), *it) == FWindowHooks.end()) continue;
    // A hook that returns true consumes the message, and Message.Result keeps whatever the hook
    // set.
    if ((*it)(Message)) return;
  }
  switch (Message.Msg) {
    case WM_NCDESTROY:
      // This happens when the window was destroyed elsewhere; Handle() then creates a new one.
      if (FHandle && !IsWindow(FHandle)) FHandle = nullptr;
      break;
    case WM_CLOSE:
      // Closing goes through the main form; returning skips DefWindowProcW, so the application
      // window is not destroyed here.
      if (FMainForm) FMainForm->Close();
      return;
    case WM_ACTIVATEAPP:
      FActive = Message.WParam != 0;
      if (!FActive) CancelHint();
      break;
    case WM_TIMER:
      if (Message.WParam == kHintTimer) {
        HintTimerExpired();
        return;
      }
      break;
    case WM_THEMECHANGED:
      // The theme handles of the old look are stale.
      ThemeServices()->ApplyThemeChange();
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command value, so they are masked off.
      switch (Message.WParam & 0xFFF0) {
        case SC_MINIMIZE: Minimize(); return;
        case SC_RESTORE: Restore(); return;
        default: break;
      }
      break;
    default: break;
  }
  Message.Result = DefWindowProcW(FHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TApplication::HookMainWindow(const TWindowHook& Hook) {
  // Null hooks are ignored and duplicates are allowed; UnhookMainWindow removes only the first
  // matching entry.
  if (Hook) FWindowHooks.push_back(Hook);
}

void TApplication::UnhookMainWindow(const TWindowHook& Hook) {
  for (auto it = FWindowHooks.begin(); it != FWindowHooks.end(); ++it)
    if (*it == Hook) {
      FWindowHooks.erase(it);
      return;
    }
}

// WM_QUIT is only posted here; ProcessMessage sets FTerminated when it retrieves it, which ends
// Run's loop.
void TApplication::Terminate() { PostQuitMessage(0); }

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FMainForm) FMainForm = nullptr;
  if (AComponent == FHintControl) {
    // The control goes while its hint is pending or up.
    FHintControl = nullptr;
    CancelHint();
  }
  // Hint windows are owned by the application, so their removal comes through here.
  auto it = std::find(FHintWindows.begin(), FHintWindows.end(), AComponent);
  if (it != FHintWindows.end()) {
    FHintWindows.erase(it);
    if (FHintWindow == AComponent) FHintWindow = nullptr;
    if (FActiveHintWindow == AComponent) FActiveHintWindow = nullptr;
  }
}

// ---------------------------------------------------------------------------
// Hints

void TApplication::SetHintControl(TControl* Control) {
  // The free notification keeps FHintControl from outliving its control, and the previous
  // control's registration is removed.
  if (FHintControl == Control) return;
  if (FHintControl) FHintControl->RemoveFreeNotification(this);
  FHintControl = Control;
  if (Control) Control->FreeNotification(this);
}

// Each exact class has one window, which is reused; a new window takes the current hint colour.
THintWindow* TApplication::HintWindowOf(TClass Class) {
  if (!Class || !Class->InheritsFrom(THintWindow::StaticClass())) Class = THintWindow::StaticClass();
  for (THintWindow* w : FHintWindows)
    if (w->ClassType() == Class) return w;
  auto* w = static_cast<THintWindow*>(Class->Create(this));
  w->SetColor(FHintColor);
  FHintWindows.push_back(w);
  return w;
}

void TApplication::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  if (Value) {
    // Turning hints on creates a window of the current class straight away.
    FHintWindow = HintWindowOf(HintWindowClass);
    return;
  }
  CancelHint();
  // Every hint window goes; the next ones are made of the class current then.
  std::vector<THintWindow*> windows;
  // The list is swapped out before deleting, so the Notification calls caused by each delete find
  // nothing left to erase.
  windows.swap(FHintWindows);
  FHintWindow = FActiveHintWindow = nullptr;
  for (THintWindow* w : windows) delete w;
}

void TApplication::SetHint(const String& Value) {
  if (FHint == Value) return;
  FHint = Value;
  // OnHint fires only when the text changes.
  if (OnHint) OnHint(this);
}

void TApplication::SetHintColor(TColor Value) {
  FHintColor = Value;
  for (THintWindow* w : FHintWindows) w->SetColor(Value);
}

void TApplication::StartHintTimer(Integer Value, THintTimerMode Mode) {
  StopHintTimer();
  FHintTimerMode = Mode;
  // Negative delays clamp to 0. If SetTimer fails, the expiry runs at once so the hint still moves
  // to its next state; Handle() creates the window if needed.
  if (SetTimer(Handle(), kHintTimer, UINT(std::max<Integer>(Value, 0)), nullptr)) FHintTimerRunning = true;
  else HintTimerExpired();
}

void TApplication::StopHintTimer() {
  if (!FHintTimerRunning) return;
  FHintTimerRunning = false;
  // The timer is killed only while the window it belongs to still exists.
  if (FHandle && IsWindow(FHandle)) KillTimer(FHandle, kHintTimer);
}

void TApplication::HintTimerExpired() {
  StopHintTimer();
  // In Show mode the hint opens at the current pointer position, or at the origin when Mouse is
  // gone.
  if (FHintTimerMode == THintTimerMode::Hide) HideHint();
  else ActivateHint(Mouse ? Mouse->CursorPos() : TPoint());
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
  if (!FShowHint || !Control) return;
  TPoint screen = Control->ClientToScreen(TWMMouse(Message).Pos());
  // The nearest control with ShowHint set, counting ancestors, owns the hint; controls being
  // designed get none.
  TControl* c = FindDragTarget(screen, true);
  while (c && !c->ShowHint()) c = c->Parent();
  if (c && c->ComponentState().Contains(csDesigning)) c = nullptr;
  if (!c) {
    CancelHint();
    return;
  }
  // Until ActivateHint fills FHintCursorRect it is empty, so every move over the control restarts
  // the pause. Afterwards, moves inside that rectangle keep the hint.
  if (c == FHintControl && PtInRect(FHintCursorRect, c->ScreenToClient(screen))) return;
  bool wasActive = FHintActive;
  // A hint shown recently selects the short pause, and the control may change the pause through
  // CM_HINTSHOWPAUSE. CancelHint clears FHintActive, so it is put back after the call.
  Integer pause = wasActive ? FHintShortPause : FHintPause;
  c->Perform(CM_HINTSHOWPAUSE, wasActive ? 1 : 0, reinterpret_cast<LPARAM>(&pause));
  CancelHint();
  FHintActive = wasActive;
  SetHintControl(c);
  FHintCursorRect = TRect();
  StartHintTimer(pause, THintTimerMode::Show);
}

void TApplication::ActivateHint(const TPoint& CursorPos) {
  StopHintTimer();
  if (!FShowHint || !FHintControl) return;
  // The pointer may have left the control while the pause ran.
  TControl* under = FindDragTarget(CursorPos, true);
  while (under && !under->ShowHint()) under = under->Parent();
  if (under != FHintControl || !FHintControl->ShowHint()) {
    CancelHint();
    return;
  }
  TControl* control = FHintControl;
  THintInfo info;
  info.HintControl = control;
  info.HintWindowClass = HintWindowClass;
  // Puts the hint below the pointer's visible picture rather than at the hotspot.
  info.HintPos = TPoint(CursorPos.X, CursorPos.Y + CursorHeightMargin());
  info.HintMaxWidth = Screen ? Screen->Width() : GetSystemMetrics(SM_CXSCREEN);
  info.HintColor = FHintColor;
  info.CursorRect = control->ClientRect();
  info.CursorPos = control->ScreenToClient(CursorPos);
  info.HintStr = GetShortHint(GetHint(control));
  info.ReshowTimeout = 0;
  info.HideTimeout = FHintHidePause;
  info.HintData = nullptr;
  // The control first, so the application's handler sees what it filled in.
  bool canShow = control->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
  if (canShow && OnShowHint) OnShowHint(info.HintStr, canShow, info);
  // A handler may have freed the control.
  if (FHintControl != control) return;
  FHintActive = canShow;
  FHintCursorRect = info.CursorRect;
  // Only hidden: FHintControl and the cursor rectangle stay, so moves inside that rectangle do not
  // restart the pause.
  if (!canShow || info.HintStr.empty()) {
    HideHint();
    return;
  }
  THintWindow* w = HintWindowOf(info.HintWindowClass);
  // When the window class changes, the previous window releases its handle.
  if (FActiveHintWindow && FActiveHintWindow != w) FActiveHintWindow->ReleaseHandle();
  FActiveHintWindow = w;
  w->SetColor(TColor(info.HintColor));
  TRect r = w->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
  // CalcHintRect sizes the hint at the origin. Example: (0,0,120,20) moved to HintPos (300,419)
  // gives (300,419,420,439).
  OffsetRect(r, info.HintPos.X, info.HintPos.Y);
  w->ActivateHintData(r, info.HintStr, info.HintData);
  // A reshow timeout runs ActivateHint again, which rechecks the pointer; otherwise the hint hides
  // after HideTimeout.
  if (info.ReshowTimeout > 0) StartHintTimer(info.ReshowTimeout, THintTimerMode::Show);
  else StartHintTimer(info.HideTimeout, THintTimerMode::Hide);
}

void TApplication::HideHint() {
  // The window and FActiveHintWindow remain so the next hint can reuse them.
  if (FActiveHintWindow && FActiveHintWindow->HandleAllocated() && IsWindowVisible(FActiveHintWindow->Handle()))
    ShowWindow(FActiveHintWindow->Handle(), SW_HIDE);
}

void TApplication::CancelHint() {
  HideHint();
  StopHintTimer();
  FHintActive = false;
  SetHintControl(nullptr);
  FHintCursorRect = TRect();
}

void TApplication::SetMainFormOnTaskBar(bool Value) {
  if (FMainFormOnTaskBar == Value) return;
  FMainFormOnTaskBar = Value;
  // The main form's owner window and taskbar style change with it.
  if (FMainForm && FMainForm->HandleAllocated()) FMainForm->RecreateWnd();
}

void TApplication::ChooseProgramDisplay() {
  // A real display when there is one and nobody asked for headless. Every
  // route to the screen asks, so the first window is where the rest go.
  try {
    ChooseDisplay();
  } catch (EDisplayError& e) {
    // A display error is printed and the process exits with failure; it is not reported through
    // HandleException.
    std::fprintf(stderr, "Quarn: %s\n", ToUtf8(e.Message()).c_str());
    std::exit(EXIT_FAILURE);
  }
}

// Without a main form it returns at once. Otherwise the loop runs until WM_QUIT sets FTerminated,
// and an exception is reported and the loop goes on.
void TApplication::Run() {
  if (!FMainForm) return;
  ChooseProgramDisplay();
  if (FShowMainForm) {
    // A form stored as minimized is minimized before it is shown.
    if (FMainForm->WindowState() == wsMinimized) Minimize();
    FMainForm->SetVisible(true);
  }
  do {
    try {
      HandleMessage();
    } catch (...) {
      HandleException(this);
    }
  } while (!FTerminated);
}

void TApplication::Minimize() {
  // With the main form on the taskbar, the form itself minimizes; otherwise the application window
  // does. OnMinimize fires in both cases.
  if (FMainForm && FMainFormOnTaskBar) {
    if (FMainForm->HandleAllocated()) ShowWindow(FMainForm->Handle(), SW_MINIMIZE);
  } else {
    ShowWindow(Handle(), SW_MINIMIZE);
  }
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  if (FMainForm && FMainFormOnTaskBar) {
    if (FMainForm->HandleAllocated() && IsIconic(FMainForm->Handle())) ShowWindow(FMainForm->Handle(), SW_RESTORE);
  } else if (FHandle && IsIconic(FHandle)) {
    ShowWindow(FHandle, SW_RESTORE);
  }
  if (OnRestore) OnRestore(this);
}

bool TApplication::ProcessMessage(MSG& Msg) {
  // Returns false only when the queue is empty, which sends HandleMessage to Idle.
  if (!PeekMessageW(&Msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (Msg.message == WM_QUIT) {
    // WM_QUIT is not dispatched; it only ends the loops.
    FTerminated = true;
    return true;
  }
  // A message that the active hint window counts as a hint message cancels the hint before
  // dispatch.
  if (FActiveHintWindow && FHintControl && FActiveHintWindow->IsHintMsg(Msg)) CancelHint();
  bool handled = false;
  if (OnMessage) OnMessage(Msg, handled);
  // Keys go to their control first (CN_KEYDOWN...), which routes the ones
  // it does not want to its form.
  if (!handled && !IsControlKeyMsg(Msg)) {
    TranslateMessage(&Msg);
    DispatchMessageW(&Msg);
  }
  return true;
}

void TApplication::ProcessMessages() {
  // A timer whose handler takes longer than its period is due again each
  // time the handler returns, and the queue never empties: a handler that
  // processes messages on a busy machine would never come back. A tick of a
  // timer already served here belongs to the next round of processing.
  std::vector<std::pair<HWND, WPARAM>> ticked;
  MSG m;
  for (;;) {
    // Example: timer (h, 1) is served and recorded. If the next queued message is that same tick
    // again, the method returns and leaves it for the next call.
    if (!ticked.empty() && PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message == WM_TIMER &&
        std::find(ticked.begin(), ticked.end(), std::make_pair(m.hwnd, m.wParam)) != ticked.end())
      return;
    if (!ProcessMessage(m)) return;
    if (m.message == WM_TIMER) ticked.emplace_back(m.hwnd, m.wParam);
  }
}

void TApplication::Idle(const MSG&) {
  // The pointer may have moved onto another control without a message
  // saying so (a window moved under it, a control was shown or freed). The
  // enter and leave handlers this fires are reported like those a message
  // fires: a modal loop idling here goes on.
  try {
    DoMouseIdle();
  } catch (...) {
    HandleException(this);
  }
  TControl* hovered = MouseControl();
  if (FShowHint && !hovered) CancelHint();
  // The long part of the hovered control's hint becomes the application hint, firing OnHint on a
  // change.
  SetHint(GetLongHint(GetHint(hovered)));
  bool done = true;
  try {
    // OnIdle may clear done to be called again without waiting.
    if (OnIdle) OnIdle(this, done);
    // Where the actions of the visible forms bring themselves up to date.
    if (done && Screen) {
      // The list is copied and each form checked again, because CM_UPDATEACTIONS handlers may add
      // or free forms.
      std::vector<TCustomForm*> forms;
      for (Integer i = 0; i < Screen->FormCount(); ++i) forms.push_back(Screen->Forms(i));
      for (TCustomForm* f : forms)
        if (Screen->IndexOfForm(f) >= 0 && f->Visible()) f->Perform(CM_UPDATEACTIONS, 0, 0);
    }
  } catch (...) {
    HandleException(this);
  }
  // When the idle work is not done, returning makes the loop call Idle again without waiting.
  if (!done) return;
  // A modal loop waits through the window server's modal idle, which a
  // test's idle hook may end (the loop then cancels) instead of blocking.
  if (FModalLevel > 0) {
    if (!ModalIdle()) FModalIdleGaveUp = true;
  } else {
    WaitMessage();
  }
}

void TApplication::HandleMessage() {
  MSG m;
  if (!ProcessMessage(m)) Idle(m);
}

void TApplication::HandleException(TObject* Sender) {
  // Cancels any mouse capture, so an interrupted drag does not keep the mouse.
  if (HWND c = GetCapture()) SendMessageW(c, WM_CANCELMODE, 0, 0);
  std::exception_ptr ep = std::current_exception();
  if (!ep) return;
  auto report = [&](Exception& e) {
    if (OnException) OnException(Sender, &e);
    else ShowException(&e);
  };
  try {
    std::rethrow_exception(ep);
  } catch (EAbort&) {
  } catch (Exception& e) {
    report(e);
  } catch (std::exception& e) {
    Exception x(FromUtf8(e.what()));
    report(x);
  } catch (...) {
    Exception x(u"Unknown exception");
    report(x);
  }
}

void TApplication::ShowException(Exception* E) {
  String msg = E ? E->Message() : String();
  // A period is added only when the last character sorts above '.'. Example: "File not found"
  // gains one, while "Done." and "Stop!" stay as they are.
  if (!msg.empty() && msg.back() > u'.') msg += u'.';
  std::fprintf(stderr, "%s: %s\n", ToUtf8(FTitle).c_str(), ToUtf8(msg).c_str());
}

// ---------------------------------------------------------------------------
// The unit

void InitForms() {
  // Mouse and Screen are created before Application, whose hint code uses both.
  RegisterCursorIdents();
  RegisterClasses({TForm::StaticClass()});
  Mouse = new TMouse;
  Screen = new TScreen(nullptr);
  Application = new TApplication(nullptr);
  SetApplicationHandleException([](TObject* Sender) {
    if (Application) Application->HandleException(Sender);
  });
  HintWindowClass = THintWindow::StaticClass();
  SetHintMouseHandler([](TControl* Control, TMessage& Message) {
    if (Application) Application->HintMouseMessage(Control, Message);
  });
  // Returns true when it set a cursor; false lets the window's class cursor apply. Example: a
  // screen cursor of crHourGlass overrides a control's crIBeam.
  SetControlCursorHandler([](TCursor Cursor) {
    if (!Screen) return false;
    // The screen's cursor overrides every control's; crDefault leaves the
    // window's class cursor.
    TCursor c = Screen->Cursor() != crDefault ? Screen->Cursor() : Cursor;
    if (c == crDefault) return false;
    ::vcl::SetCursor(Screen->Cursors(c));
    return true;
  });
}

void DoneForms() {
  // The handlers go first, so no callback reaches the objects being deleted below.
  SetHintMouseHandler(nullptr);
  SetControlCursorHandler(nullptr);
  SetApplicationHandleException(nullptr);
  // Application is deleted before Screen and Mouse, reversing creation order; its destructor
  // destroys its window, so the class can be unregistered afterwards.
  delete Application.Release();
  delete Screen.Release();
  delete Mouse.Release();
  UnregisterIntegerConsts(u"TCursor");
  if (gAppClassRegistered) {
    UnregisterClassW(kAppClass, nullptr);
    gAppClassRegistered = false;
  }
}

}  // namespace vcl

QN_PUBLISHED_IMPL(vcl::TControlScrollBar)
QN_PUBLISHED_IMPL(vcl::TGlassFrame)
QN_PUBLISHED_IMPL(vcl::TTitleBar)
QN_PUBLISHED_IMPL(vcl::TForm)
