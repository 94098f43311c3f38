// The notification area: icons, the taskbar window, tips and balloons.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/comctl/Tooltip.h"
#include "platform/shell/ShellAPI.h"
#include "platform/shell/ShellInternal.h"
#include "platform/user/Notify.h"

namespace vcl {

namespace {

// Each shown icon takes a CellSize-wide cell, and the icon itself is drawn IconSize square in the
// middle of it. RightMargin pixels stay free at the strip's right end.
constexpr int CellSize = 24, IconSize = 16, RightMargin = 8;
// Timer ids on the tray window: the tip timer delays a tip by the hover time, and the balloon
// timer ends a balloon.
constexpr UINT_PTR TipTimer = 1, BalloonTimer = 2;
// Requested balloon timeouts are clamped into this range, so 0 or 5000 become 10000.
constexpr DWORD BalloonMinMs = 10000, BalloonMaxMs = 30000;

// One record per (Wnd, Id) pair. A Callback of 0 means nothing is posted to the owner, and Version
// picks the message layout Notify uses.
struct TrayIcon {
  HWND Wnd = nullptr;
  UINT Id = 0;
  UINT Callback = 0;
  HICON Icon = nullptr;
  String Tip;
  bool ShowTip = false;
  bool Hidden = false;
  UINT Version = 0;
};

// TipFor, BalloonFor and Focused point into Icons, so DropIcon clears each of them before the
// record is freed. The tray window and the CBT hook exist only while Icons is non-empty. Fail
// makes every Shell_NotifyIconW call fail.
struct TrayState {
  std::vector<std::unique_ptr<TrayIcon>> Icons;  // in the order they came
  HWND Tray = nullptr, Tip = nullptr, Balloon = nullptr;
  TrayIcon* TipFor = nullptr;      // the icon whose tip shows or is due
  TrayIcon* BalloonFor = nullptr;  // the icon whose balloon shows
  HICON BalloonIcon = nullptr;     // our copy of a user balloon icon
  TrayIcon* Focused = nullptr;
  HHOOK Cbt = nullptr;
  bool Fail = false;
  TCallLog<TNotifyIconCall> Log;
};

TrayState& T() {
  static TrayState s;
  return s;
}

String ReadText(const char16_t* a, size_t capacity) {
  // An unterminated text ends one short of its capacity, where the
  // terminator belongs.
  size_t n = 0;
  while (n + 1 < capacity && a[n]) ++n;
  return String(a, n);
}

TrayIcon* FindIcon(HWND h, UINT id) {
  for (auto& i : T().Icons)
    if (i->Wnd == h && i->Id == id) return i.get();
  return nullptr;
}

// The strip is the part of the primary monitor outside its work area, tried at the bottom, top,
// right and left in that order. A monitor bottom of 1080 with a work-area bottom of 1040 gives the
// band from 1040 to 1080. When the work area covers the whole monitor, a 40-pixel band along the
// bottom is used.
RECT StripRect() {
  MONITORINFO mi;
  GetMonitorInfoW(MonitorFromPoint(POINT(0, 0), MONITOR_DEFAULTTOPRIMARY), &mi);
  RECT m = mi.rcMonitor, w = mi.rcWork;
  if (w.Bottom < m.Bottom) return RECT{m.Left, w.Bottom, m.Right, m.Bottom};
  if (w.Top > m.Top) return RECT{m.Left, m.Top, m.Right, w.Top};
  if (w.Right < m.Right) return RECT{w.Right, m.Top, m.Right, m.Bottom};
  if (w.Left > m.Left) return RECT{m.Left, m.Top, w.Left, m.Bottom};
  return RECT{m.Left, m.Bottom - 40, m.Right, m.Bottom};
}

// Hidden icons keep their record but get no cell, so they are neither painted nor hit-tested.
std::vector<TrayIcon*> Shown() {
  std::vector<TrayIcon*> v;
  for (auto& i : T().Icons)
    if (!i->Hidden) v.push_back(i.get());
  return v;
}

// The cell of a shown icon in the taskbar's client coordinates.
bool CellOf(const TrayIcon* icon, RECT* r) {
  RECT strip = StripRect();
  int k = 0;
  for (TrayIcon* i : Shown()) {
    if (i == icon) {
      // Cells run right to left in the order the icons were added. With a strip 1920 wide, the
      // first shown icon spans 1888 to 1912 and the second 1864 to 1888. A hidden or unknown icon
      // gets no cell, and the function returns false.
      int right = strip.Width() - RightMargin - k * CellSize;
      *r = RECT{right - CellSize, 0, right, strip.Height()};
      return true;
    }
    ++k;
  }
  return false;
}

TrayIcon* IconAt(POINT client) {
  for (TrayIcon* i : Shown()) {
    RECT r;
    if (CellOf(i, &r) && client.X >= r.Left && client.X < r.Right && client.Y >= r.Top && client.Y < r.Bottom)
      return i;
  }
  return nullptr;
}

// Gives the screen point at the centre of the icon's cell, or the origin when there is no tray
// window or the icon is hidden.
POINT Anchor(const TrayIcon* i) {
  RECT r;
  if (!T().Tray || !CellOf(i, &r)) return POINT();
  POINT p((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  ClientToScreen(T().Tray, &p);
  return p;
}

// Messages are posted, never sent. Version 4 and later put the screen point in wParam, and the
// event in the low word and the icon id in the high word of lParam. Older versions pass the id as
// wParam and the event as lParam. Nothing is posted without a callback message or a live owner
// window.
void Notify(const TrayIcon* i, UINT event, POINT screen) {
  if (!i->Callback || !IsWindow(i->Wnd)) return;
  if (i->Version >= NOTIFYICON_VERSION_4)
    PostMessageW(i->Wnd, i->Callback, MAKEWPARAM(screen.X, screen.Y), MAKELPARAM(int(event), int(i->Id)));
  else
    PostMessageW(i->Wnd, i->Callback, i->Id, LPARAM(event));
}

void HideTip() {
  TrayState& s = T();
  s.TipFor = nullptr;
  // Killing the timer also cancels a tip that was only due.
  if (s.Tray) KillTimer(s.Tray, TipTimer);
  if (s.Tip && IsWindowVisible(s.Tip)) ShowWindow(s.Tip, SW_HIDE);
}

// Ends the balloon; with an event, its owner hears of it.
void HideBalloon(UINT event) {
  TrayState& s = T();
  // The owner is taken before the state is cleared, so it can still be told after the balloon
  // window and its icon copy are gone.
  TrayIcon* owner = s.BalloonFor;
  s.BalloonFor = nullptr;
  if (s.Tray) KillTimer(s.Tray, BalloonTimer);
  if (s.Balloon) {
    DestroyWindow(s.Balloon);
    s.Balloon = nullptr;
  }
  if (s.BalloonIcon) {
    DestroyIcon(s.BalloonIcon);
    s.BalloonIcon = nullptr;
  }
  if (owner && event) Notify(owner, event, Anchor(owner));
}

void Relayout();

// Clears the balloon, tip and focus that refer to the record before erasing it, and frees its icon
// copy; callers redo the layout afterwards. The window-destroy hook passes false, so no
// balloon-hide message is posted to a window that is being destroyed.
void DropIcon(TrayIcon* i, bool tellBalloon) {
  TrayState& s = T();
  if (s.BalloonFor == i) HideBalloon(tellBalloon ? NIN_BALLOONHIDE : 0);
  if (s.TipFor == i) HideTip();
  if (s.Focused == i) s.Focused = nullptr;
  if (i->Icon) DestroyIcon(i->Icon);
  s.Icons.erase(std::find_if(s.Icons.begin(), s.Icons.end(), [&](auto& p) { return p.get() == i; }));
}

// Icons of a window that goes leave with it, before anything else could be
// posted to it.
LRESULT CALLBACK_TrayCbt(int code, WPARAM wp, LPARAM lp) {
  if (code == HCBT_DESTROYWND) {
    HWND dying = reinterpret_cast<HWND>(wp);
    bool any = false;
    // Walks backwards because DropIcon erases from Icons, which keeps the indices still to visit
    // valid. The layout is redone once, after all of the window's icons are gone.
    for (size_t k = T().Icons.size(); k-- > 0;)
      if (T().Icons[k]->Wnd == dying) {
        DropIcon(T().Icons[k].get(), false);
        any = true;
      }
    if (any) Relayout();
  }
  return CallNextHookEx(T().Cbt, code, wp, lp);
}

// Fills the strip, draws a one-pixel line along its top, shades the focused icon's cell and
// centres each icon in its cell. A cell starting at 1888 draws its icon at x 1892.
void PaintTray(HWND h) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT rc;
  GetClientRect(h, &rc);
  HBRUSH bg = CreateSolidBrush(RGB(32, 38, 50));
  FillRect(dc, &rc, bg);
  DeleteObject(bg);
  HBRUSH edge = CreateSolidBrush(RGB(70, 82, 104));
  RECT top{0, 0, rc.Right, 1};
  FillRect(dc, &top, edge);
  DeleteObject(edge);
  for (TrayIcon* i : Shown()) {
    RECT c;
    if (!CellOf(i, &c)) continue;
    if (i == T().Focused) {
      HBRUSH f = CreateSolidBrush(RGB(58, 68, 88));
      FillRect(dc, &c, f);
      DeleteObject(f);
    }
    if (i->Icon)
      DrawIconEx(dc, c.Left + (CellSize - IconSize) / 2, (c.Top + c.Bottom - IconSize) / 2, i->Icon, IconSize,
                 IconSize, 0, nullptr, DI_NORMAL);
  }
  EndPaint(h, &ps);
}

// The tooltip window is made once and reused. It is centred over the icon, clamped so it stays
// within the strip horizontally, and placed 2 pixels above the strip's top.
void ShowTipFor(TrayIcon* i) {
  TrayState& s = T();
  if (!s.Tip) {
    s.Tip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, u"", WS_POPUP | TTS_ALWAYSTIP, 0, 0,
                            10, 10, s.Tray, nullptr, nullptr, nullptr);
  }
  SetWindowTextW(s.Tip, i->Tip.c_str());
  SIZE sz = TooltipContentSize(s.Tip);
  POINT a = Anchor(i);
  RECT strip = StripRect();
  int x = std::clamp<int>(a.X - sz.cx / 2, strip.Left, strip.Right - sz.cx);
  SetWindowPos(s.Tip, HWND_TOPMOST, x, strip.Top - sz.cy - 2, sz.cx, sz.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(s.Tip, nullptr, true);
}

LRESULT TrayProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  TrayState& s = T();
  switch (msg) {
    // Clicks on the tray never take activation away from the program's windows.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
      PaintTray(h);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: {
      POINT p(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      TrayIcon* i = IconAt(p);
      if (msg == WM_MOUSEMOVE) {
        // Leave tracking is requested on each move so that WM_MOUSELEAVE arrives to hide the tip.
        TRACKMOUSEEVENT t;
        t.dwFlags = TME_LEAVE;
        t.hwndTrack = h;
        TrackMouseEvent(&t);
        // A tip restarts only when the hovered icon changes. Version 4 icons need NIF_SHOWTIP,
        // while older ones show any non-empty tip. The hover time stays at 400 ms when the system
        // query leaves it unchanged.
        if (i != s.TipFor) {
          HideTip();
          bool wantsTip = i && !i->Tip.empty() && (i->Version < NOTIFYICON_VERSION_4 || i->ShowTip);
          if (wantsTip) {
            s.TipFor = i;
            UINT hover = 400;
            SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hover, 0);
            SetTimer(h, TipTimer, hover, nullptr);
          }
        }
      } else {
        HideTip();
      }
      // Every mouse message over an icon, moves included, reaches its owner with the raw message
      // id as the event.
      if (!i) return 0;
      POINT screen = p;
      ClientToScreen(h, &screen);
      Notify(i, msg, screen);
      // From NOTIFYICON_VERSION on, a left button-up is followed by NIN_SELECT and a right
      // button-up by WM_CONTEXTMENU.
      if (i->Version >= NOTIFYICON_VERSION) {
        // The record may be gone once the posts above ran a nested loop:
        // look it up again.
        if (msg == WM_LBUTTONUP) Notify(i, NIN_SELECT, screen);
        if (msg == WM_RBUTTONUP) Notify(i, WM_CONTEXTMENU, screen);
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      HideTip();
      return 0;
    case WM_KEYDOWN:
      // Enter or Space acts on the icon given focus through NIM_SETFOCUS.
      if ((wp == WPARAM(VK_RETURN) || wp == WPARAM(VK_SPACE)) && s.Focused &&
          s.Focused->Version >= NOTIFYICON_VERSION)
        Notify(s.Focused, NIN_KEYSELECT, Anchor(s.Focused));
      return 0;
    case WM_TIMER:
      if (wp == TipTimer) {
        // The tip timer fires once. The tip shows only while TipFor is still set, which mouse
        // leave and button messages clear.
        KillTimer(h, TipTimer);
        if (s.TipFor) ShowTipFor(s.TipFor);
      } else if (wp == BalloonTimer) {
        HideBalloon(NIN_BALLOONTIMEOUT);
      }
      return 0;
    case WM_NOTIFY: {
      auto* n = reinterpret_cast<const NMHDR*>(lp);
      if (n && n->hwndFrom == s.Balloon && n->code == NM_CLICK) {
        // A click on the balloon closes it without a hide event and then tells its owner
        // NIN_BALLOONUSERCLICK.
        TrayIcon* owner = s.BalloonFor;
        s.BalloonFor = nullptr;
        HideBalloon(0);
        if (owner) Notify(owner, NIN_BALLOONUSERCLICK, Anchor(owner));
      }
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

void EnsureClass() {
  // The static initializer registers the classes once per process. The tooltip class is registered
  // too, because the tray creates tooltip windows it owns. CS_DBLCLKS lets the double-click cases
  // in TrayProc arrive.
  static bool done = [] {
    RegisterTooltipClass();
    WNDCLASSEXW wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = TrayProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = u"Shell_TrayWnd";
    return RegisterClassExW(&wc) != 0;
  }();
  (void)done;
}

// With no icons left, tears down the tip, the balloon, the tray window and the hook. The first
// icon creates the tray window over the strip and installs a CBT hook on the current thread, so
// icons leave with their windows. Every call repaints the tray.
void Relayout() {
  TrayState& s = T();
  if (s.Icons.empty()) {
    HideTip();
    HideBalloon(0);
    if (s.Tip) DestroyWindow(s.Tip);
    if (s.Tray) DestroyWindow(s.Tray);
    s.Tip = s.Tray = nullptr;
    if (s.Cbt) UnhookWindowsHookEx(s.Cbt);
    s.Cbt = nullptr;
    return;
  }
  RECT strip = StripRect();
  if (!s.Tray) {
    EnsureClass();
    s.Tray = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, u"Shell_TrayWnd", u"", WS_POPUP,
                             strip.Left, strip.Top, strip.Width(), strip.Height(), nullptr, nullptr, nullptr, nullptr);
    SetWindowPos(s.Tray, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    s.Cbt = SetWindowsHookExW(WH_CBT, CALLBACK_TrayCbt, nullptr, GetCurrentThreadId());
  }
  InvalidateRect(s.Tray, nullptr, true);
}

// Renders the icon into a cleared 16 by 16 top-down 32-bit DIB, then keeps the pixels with the
// alpha byte masked off. A null icon or a failed DIB gives an empty vector.
std::vector<uint32_t> IconPixels(HICON icon) {
  std::vector<uint32_t> px;
  if (!icon) return px;
  BITMAPINFO bi;
  bi.bmiHeader.biWidth = IconSize;
  bi.bmiHeader.biHeight = -IconSize;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bmp && bits) {
    HGDIOBJ old = SelectObject(dc, bmp);
    std::memset(bits, 0, IconSize * IconSize * 4);
    DrawIconEx(dc, 0, 0, icon, IconSize, IconSize, 0, nullptr, DI_NORMAL);
    px.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + IconSize * IconSize);
    for (uint32_t& p : px) p &= 0x00FFFFFF;
    SelectObject(dc, old);
  }
  if (bmp) DeleteObject(bmp);
  DeleteDC(dc);
  return px;
}

void ShowBalloon(TrayIcon* i, const NOTIFYICONDATAW& d, const String& text, bool full) {
  TrayState& s = T();
  // Only one balloon exists at a time; replacing it tells the previous owner NIN_BALLOONHIDE.
  if (s.BalloonFor || s.Balloon) HideBalloon(NIN_BALLOONHIDE);
  String title = ReadText(d.szInfoTitle, 64);
  WPARAM kind = TTI_NONE;
  switch (d.dwInfoFlags & NIIF_ICON_MASK) {
    case NIIF_INFO: kind = TTI_INFO; break;
    case NIIF_WARNING: kind = TTI_WARNING; break;
    case NIIF_ERROR: kind = TTI_ERROR; break;
    case NIIF_USER: {
      // hBalloonIcon is read only from a full-size structure; otherwise the icon's own image is
      // used. Either is copied, so the caller may free its icon.
      HICON src = (full && d.hBalloonIcon) ? d.hBalloonIcon : i->Icon;
      if (src) s.BalloonIcon = CopyIcon(src);
      if (s.BalloonIcon) kind = reinterpret_cast<WPARAM>(s.BalloonIcon);
      break;
    }
    default: break;
  }
  s.Balloon = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASSW, text.c_str(),
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON, 0, 0, 10, 10, s.Tray, nullptr,
                              nullptr, nullptr);
  SendMessageW(s.Balloon, TTM_SETTITLEW, kind, reinterpret_cast<LPARAM>(title.c_str()));
  SIZE sz = TooltipContentSize(s.Balloon);
  POINT a = Anchor(i);
  RECT strip = StripRect();
  // The balloon's right edge sits 24 pixels right of the icon's centre, clamped within the strip,
  // and 4 pixels above the strip.
  int x = std::clamp<int>(a.X - sz.cx + 24, strip.Left, strip.Right - sz.cx);
  SetWindowPos(s.Balloon, HWND_TOPMOST, x, strip.Top - sz.cy - 4, sz.cx, sz.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  s.BalloonFor = i;
  SetTimer(s.Tray, BalloonTimer, std::clamp<DWORD>(d.uTimeout, BalloonMinMs, BalloonMaxMs), nullptr);
  Notify(i, NIN_BALLOONSHOW, a);
}

bool Apply(TrayIcon* i, const NOTIFYICONDATAW& d, bool full) {
  // Only the fields named in uFlags change, except ShowTip, which every call resets from
  // NIF_SHOWTIP.
  if (d.uFlags & NIF_MESSAGE) i->Callback = d.uCallbackMessage;
  if (d.uFlags & NIF_ICON) {
    if (i->Icon) DestroyIcon(i->Icon);
    i->Icon = d.hIcon ? CopyIcon(d.hIcon) : nullptr;
  }
  if (d.uFlags & NIF_TIP) i->Tip = ReadText(d.szTip, 128);
  i->ShowTip = (d.uFlags & NIF_SHOWTIP) != 0;
  // Hidden changes only when NIS_HIDDEN is in the state mask. Hiding also drops a tip showing for
  // the icon.
  if (d.uFlags & NIF_STATE) {
    bool hide = (d.dwStateMask & NIS_HIDDEN) && (d.dwState & NIS_HIDDEN);
    if (d.dwStateMask & NIS_HIDDEN) i->Hidden = hide;
    if (hide && T().TipFor == i) HideTip();
  }
  // The layout runs before the balloon so that the tray window exists to parent and anchor it.
  Relayout();
  if (d.uFlags & NIF_INFO) {
    String text = ReadText(d.szInfo, 256);
    // An empty info text removes this icon's balloon, and a hidden icon gets no new balloon.
    if (text.empty()) {
      if (T().BalloonFor == i) HideBalloon(NIN_BALLOONHIDE);
    } else if (!i->Hidden) {
      ShowBalloon(i, d, text, full);
    }
  }
  return true;
}

// Copies the input before Run so the log shows what was asked; a null structure records only the
// action.
TNotifyIconCall Record(DWORD action, const NOTIFYICONDATAW* d) {
  TNotifyIconCall c;
  c.Action = action;
  if (!d) return c;
  c.Size = d->cbSize;
  c.Wnd = d->hWnd;
  c.Id = d->uID;
  c.Flags = d->uFlags;
  c.CallbackMessage = d->uCallbackMessage;
  c.Tip = ReadText(d->szTip, 128);
  c.Info = ReadText(d->szInfo, 256);
  c.InfoTitle = ReadText(d->szInfoTitle, 64);
  c.State = d->dwState;
  c.StateMask = d->dwStateMask;
  c.TimeoutOrVersion = d->uTimeout;
  c.InfoFlags = d->dwInfoFlags;
  if (d->uFlags & NIF_ICON) c.IconPixels = IconPixels(d->hIcon);
  return c;
}

bool Run(DWORD action, const NOTIFYICONDATAW* d) {
  TrayState& s = T();
  if (s.Fail || !d) return false;
  // Only the full structure size and the version 2 size are accepted.
  bool full = d->cbSize == sizeof(NOTIFYICONDATAW);
  if (!full && d->cbSize != NOTIFYICONDATAW_V2_SIZE) return false;
  TrayIcon* i = FindIcon(d->hWnd, d->uID);
  switch (action) {
    case NIM_ADD: {
      // Adding fails for a pair already present or for a dead owner window. The record is stored
      // before Apply so that Relayout sees it.
      if (i || !IsWindow(d->hWnd)) return false;
      auto n = std::make_unique<TrayIcon>();
      n->Wnd = d->hWnd;
      n->Id = d->uID;
      TrayIcon* added = n.get();
      s.Icons.push_back(std::move(n));
      return Apply(added, *d, full);
    }
    case NIM_MODIFY: return i && Apply(i, *d, full);
    case NIM_DELETE:
      if (!i) return false;
      DropIcon(i, true);
      Relayout();
      return true;
    case NIM_SETFOCUS:
      if (!i || i->Hidden) return false;
      s.Focused = i;
      SetFocus(s.Tray);
      InvalidateRect(s.Tray, nullptr, true);
      return true;
    // Only 0, NOTIFYICON_VERSION and NOTIFYICON_VERSION_4 are accepted.
    case NIM_SETVERSION:
      if (!i || (d->uVersion != 0 && d->uVersion != NOTIFYICON_VERSION && d->uVersion != NOTIFYICON_VERSION_4))
        return false;
      i->Version = d->uVersion;
      return true;
    default: return false;
  }
}

}  // namespace

bool Shell_NotifyIconW(DWORD dwMessage, const NOTIFYICONDATAW* lpData) {
  std::optional<TNotifyIconCall> c;
  // The record is made only while recording is on, and it gets its outcome after Run.
  if (CallRecording()) c = Record(dwMessage, lpData);
  bool succeeded = Run(dwMessage, lpData);
  if (c) {
    c->Succeeded = succeeded;
    T().Log.Add(std::move(*c));
  }
  return succeeded;
}

HRESULT Shell_NotifyIconGetRect(const NOTIFYICONIDENTIFIER* identifier, RECT* iconLocation) {
  // cbSize must match the structure exactly. Both corners of the cell are converted to screen
  // coordinates.
  if (!identifier || !iconLocation || identifier->cbSize != sizeof(NOTIFYICONIDENTIFIER)) return E_INVALIDARG;
  TrayIcon* i = FindIcon(identifier->hWnd, identifier->uID);
  RECT r;
  if (!i || !T().Tray || !CellOf(i, &r)) return E_FAIL;
  POINT tl(r.Left, r.Top), br(r.Right, r.Bottom);
  ClientToScreen(T().Tray, &tl);
  ClientToScreen(T().Tray, &br);
  *iconLocation = RECT{tl.X, tl.Y, br.X, br.Y};
  return S_OK;
}

std::vector<TNotifyIconCall> TakeShellNotifyLog() { return T().Log.Take(); }

void SetShellNotifyFailure(bool fail) { T().Fail = fail; }

// Drops every icon without telling the owners and lets Relayout tear down the tray once the list
// is empty. It then broadcasts the registered TaskbarCreated message so programs can add their
// icons again.
void RestartShell() {
  TrayState& s = T();
  HideTip();
  HideBalloon(0);
  for (auto& i : s.Icons)
    if (i->Icon) DestroyIcon(i->Icon);
  s.Icons.clear();
  s.Focused = nullptr;
  Relayout();
  PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(u"TaskbarCreated"), 0, 0);
}

// Each returns null while that window does not exist.
HWND ShellTrayWindow() { return T().Tray; }
HWND ShellTooltipWindow() { return T().Tip; }
HWND ShellBalloonWindow() { return T().Balloon; }

}  // namespace vcl
