// The gallery on a real display (--live): the launcher lists the pages; a
// page chosen there builds its windows as it does for its pictures and then
// stays live (Hold) until its windows are closed. Pages that only draw
// pictures show them in a skinned viewer.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

#include "examples/gallery/Gallery.h"
#include "examples/gallery/Launcher.h"
#include "examples/gallery/SheetImage.h"
#include "examples/gallery/SkinnedForm.h"
#include "platform/desktop/Desktop.h"
#include "platform/comctl/CommCtrl.h"
#include "platform/desktop/Display.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/StdCtrls.h"
#include "skin/controls/uQuarnBoxCtrls_ComboBox.h"
#include "skin/controls/uQuarnBoxCtrls_ListBox.h"
#include "skin/controls/uQuarnTips.h"
#include "skin/foundation/uQuarnCtrls.h"
#include "skin/extended/uQnQQAlign.h"
#include "skin/forms/uQuarnForm.h"

namespace gallery {

using namespace vcl;

namespace {

bool gLive = false;
bool gHeld = false;
std::map<HWND, WNDPROC>& Subclassed() {
  static std::map<HWND, WNDPROC> m;
  return m;
}
HWND gLauncher = nullptr;
bool gWaiting = false;
// The page OpenPage runs, whose title names the windows it holds.
const Page* gPage = nullptr;

// Closing a page's window hides it: the page frees its windows itself once
// it is no longer held.
LRESULT HideOnClose(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = Subclassed().find(h);
  WNDPROC old = it == Subclassed().end() ? DefWindowProcW : it->second;
  if (msg == WM_CLOSE) {
    // A form may ask before it closes (unsaved changes) and stay open.
    if (auto* form = dynamic_cast<TCustomForm*>(FindControl(h)); form && !form->CloseQuery()) return 0;
    ShowWindow(h, SW_HIDE);
    return 0;
  }
  return CallWindowProcW(old, h, msg, wp, lp);
}

bool Captioned(HWND h) { return (GetWindowLongW(h, GWL_STYLE) & WS_CAPTION) == WS_CAPTION; }

// The top-level windows on the screen, front to back, and those that were
// there before the page opened (OpenPage): the page's own are the others.
std::vector<HWND> ShownTopLevelWindows() {
  std::vector<HWND> v;
  EnumWindows(
      [](HWND h, LPARAM p) {
        if (IsWindowVisible(h) && h != gLauncher) reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return true;
      },
      reinterpret_cast<LPARAM>(&v));
  return v;
}
std::set<HWND> gBefore;

std::vector<HWND> PageTopLevels() {
  std::vector<HWND> v = ShownTopLevelWindows();
  std::erase_if(v, [](HWND h) { return gBefore.count(h) != 0; });
  return v;
}

// The shown one of the windows nearest the top.
HWND FrontWindow(const std::vector<HWND>& windows) {
  std::pair<const std::vector<HWND>*, HWND> ctx{&windows, nullptr};
  EnumWindows(
      [](HWND h, LPARAM p) {
        auto* c = reinterpret_cast<std::pair<const std::vector<HWND>*, HWND>*>(p);
        if (!IsWindowVisible(h) || std::find(c->first->begin(), c->first->end(), h) == c->first->end()) return true;
        c->second = h;
        return false;
      },
      reinterpret_cast<LPARAM>(&ctx));
  return ctx.second;
}

// Puts the windows back in the order given (front to back).
void Restack(const std::vector<HWND>& frontToBack) {
  for (auto it = frontToBack.rbegin(); it != frontToBack.rend(); ++it)
    if (IsWindow(*it)) SetWindowPos(*it, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The launcher while a page is held: the page stays in front of it. A click
// on the launcher leaves the activation where it is (the launcher may still
// be browsed, and says why a card does not open); should the launcher be
// activated all the same (a control of it taking the focus), the page's
// windows come back in front of it at once.
struct THeldPage {
  std::vector<HWND> Closing, Windows;
  WNDPROC LauncherProc = nullptr;
};
THeldPage gHeldPage;

UINT BringForwardMessage() {
  static const UINT m = RegisterWindowMessageW(u"QnGalleryBringPageForward");
  return m;
}

// The held page's windows in front of the launcher, in the order they stand
// in now (the person may have brought one of them forward); the front one
// that ends the page has the keys unless one of the page's has them already.
// Restore brings back the windows the person minimised: there is no task
// bar to bring them back from, so the launcher's cards do.
void BringPageForward(bool Restore = false) {
  if (Restore)
    for (HWND h : gHeldPage.Windows)
      if (IsWindow(h) && IsIconic(h)) ShowWindow(h, SW_RESTORE);
  std::pair<const std::vector<HWND>*, std::vector<HWND>> order{&gHeldPage.Windows, {}};
  EnumWindows(
      [](HWND h, LPARAM p) {
        auto* c = reinterpret_cast<std::pair<const std::vector<HWND>*, std::vector<HWND>>*>(p);
        if (IsWindowVisible(h) && std::find(c->first->begin(), c->first->end(), h) != c->first->end())
          c->second.push_back(h);
        return true;
      },
      reinterpret_cast<LPARAM>(&order));
  if (order.second.empty()) return;
  const HWND active = GetForegroundWindow();
  if (std::find(order.second.begin(), order.second.end(), active) == order.second.end())
    if (HWND front = FrontWindow(gHeldPage.Closing)) SetForegroundWindow(front);
  Restack(order.second);
}

LRESULT LauncherWhileHeld(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  if (msg == BringForwardMessage()) {
    BringPageForward();
    return 0;
  }
  const LRESULT r = CallWindowProcW(gHeldPage.LauncherProc, h, msg, wp, lp);
  // Posted, so that the activation runs its course before it is undone.
  if (msg == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE) PostMessageW(h, BringForwardMessage(), 0, 0);
  return r;
}

// Guards the launcher for as long as the page's windows are held.
class TLauncherGuard {
 public:
  TLauncherGuard(const std::vector<HWND>& closing, const std::vector<HWND>& windows) {
    if (!gLauncher || !IsWindow(gLauncher) || gHeldPage.LauncherProc) return;
    gHeldPage.Closing = closing;
    gHeldPage.Windows = windows;
    gHeldPage.LauncherProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(gLauncher, GWLP_WNDPROC));
    SetWindowLongPtrW(gLauncher, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LauncherWhileHeld));
    FGuarding = gLauncher;
  }
  ~TLauncherGuard() {
    if (!FGuarding) return;
    if (IsWindow(FGuarding)) SetWindowLongPtrW(FGuarding, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gHeldPage.LauncherProc));
    gHeldPage = THeldPage();
  }
  TLauncherGuard(const TLauncherGuard&) = delete;
  TLauncherGuard& operator=(const TLauncherGuard&) = delete;

 private:
  HWND FGuarding = nullptr;
};

// Closes every list a combo box of the windows has dropped, and a drop-down
// list shown on its own; whether there was one.
bool CloseDroppedLists(const std::vector<HWND>& windows) {
  bool closed = false;
  std::function<void(TWinControl*)> walk = [&](TWinControl* parent) {
    for (Integer i = 0; i < parent->ControlCount(); ++i) {
      auto* w = dynamic_cast<TWinControl*>(parent->Controls(i));
      if (!w) continue;
      if (auto* q = dynamic_cast<qn::TQuarnCustomComboBox*>(w); q && q->Dropped() && q->ListBox()->Visible()) {
        q->CloseUp(false);
        closed = true;
      } else if (auto* c = dynamic_cast<TCustomComboBox*>(w); c && c->HandleAllocated() && c->DroppedDown()) {
        c->SetDroppedDown(false);
        closed = true;
      } else if (auto* l = dynamic_cast<qn::TQnPopupListBox*>(w); l && l->HandleAllocated() && IsWindowVisible(l->Handle())) {
        l->Hide();
        closed = true;
      }
      walk(w);
    }
  };
  for (HWND h : windows)
    if (TWinControl* c = FindControl(h)) walk(c);
  return closed;
}

// Whether the window with the keys asks for Esc itself, as a control tells
// its form: an in-place editor (Esc drops the edit), a dropped list.
bool WantsEscape(HWND Focus, const MSG& Msg) {
  if (TWinControl* c = FindControl(Focus))
    return c->Perform(CM_WANTSPECIALKEY, VK_ESCAPE, Msg.lParam) != 0 ||
           (c->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS) != 0;
  return Focus && (SendMessageW(Focus, WM_GETDLGCODE, VK_ESCAPE, reinterpret_cast<LPARAM>(&Msg)) &
                   (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
}

// Runs the loop while any of the closing windows shows. Esc closes what the
// page has open first (the control with the keys, where it asks for Esc; its
// dropped lists), then the whole page.
void RunWhileShown(const std::vector<HWND>& windows, const std::vector<HWND>& page = {}) {
  for (HWND h : windows) {
    if (Subclassed().count(h)) continue;
    Subclassed()[h] = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC));
    SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HideOnClose));
  }
  gWaiting = true;
  auto shown = [&] {
    size_t n = 0;
    for (HWND h : windows) n += IsWindow(h) && IsWindowVisible(h);
    return n;
  };
  size_t showing = shown();
  // The display hands a key over inside whatever loop waits at that moment
  // (a control's animation pumping messages among them): Esc is caught
  // wherever the application takes it from the queue for one of the page's
  // windows, not only when it is queued before this loop looks.
  const std::vector<HWND>& held = page.empty() ? windows : page;
  const TLauncherGuard guard(windows, held);
  bool escape = false;
  // The control Esc was last left to. One that still has the keys at the
  // next Esc had no use for it (a memo asks for every key): that one closes
  // the page, so no control keeps a page open.
  HWND leftTo = nullptr;
  // A window the page brought up while held (a drop-down form, a pop-up of
  // its own) that has the keys is asked first whatever control of it has
  // them: Esc is its own, as its form's Cancel.
  const auto popUp = [&](HWND root) {
    return root && root != gLauncher && !gBefore.count(root) &&
           std::find(held.begin(), held.end(), root) == held.end() && IsWindowVisible(root);
  };
  const auto pageTakes = [&](const MSG& Msg) {
    return Msg.hwnd == leftTo || !(popUp(GetAncestor(Msg.hwnd, GA_ROOT)) || WantsEscape(Msg.hwnd, Msg));
  };
  const TMessageEvent before = Application->OnMessage;
  Application->OnMessage = [&](MSG& Msg, bool& Handled) {
    if (Msg.message == WM_KEYDOWN && Msg.wParam == VK_ESCAPE && Msg.hwnd) {
      const HWND root = GetAncestor(Msg.hwnd, GA_ROOT);
      if (IsWindowEnabled(root) && (std::find(held.begin(), held.end(), root) != held.end() || popUp(root))) {
        if (pageTakes(Msg)) {
          leftTo = nullptr;
          escape = Handled = true;
          return;
        }
        leftTo = Msg.hwnd;
      }
    } else if (Msg.message == WM_KEYDOWN || Msg.message == WM_LBUTTONDOWN) {
      leftTo = nullptr;
    }
    if (before) before(Msg, Handled);
  };
  while (showing && !Application->Terminated()) {
    MSG m;
    // An Esc waiting behind other messages closes the page before they run,
    // unless the control with the keys is to have it: that one gets it in
    // its turn, through the application.
    if (PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && m.wParam == VK_ESCAPE && pageTakes(m)) {
      PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
      leftTo = nullptr;
      escape = true;
    }
    if (escape) {
      escape = false;
      if (!CloseDroppedLists(held))
        for (HWND h : windows)
          if (IsWindow(h) && IsWindowVisible(h)) PostMessageW(h, WM_CLOSE, 0, 0);
      continue;
    }
    Application->HandleMessage();
    // Once a window the person closed is gone, the page's next window has
    // the keys (not a pop-up that happens to be next on the screen).
    if (const size_t now = shown(); now != showing) {
      showing = now;
      const HWND active = GetForegroundWindow();
      if (std::find(windows.begin(), windows.end(), active) == windows.end() || !IsWindowVisible(active))
        if (HWND front = FrontWindow(windows)) SetForegroundWindow(front);
    }
  }
  Application->OnMessage = before;
  gWaiting = false;
  for (HWND h : windows) {
    auto it = Subclassed().find(h);
    if (it == Subclassed().end()) continue;
    if (IsWindow(h)) SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second));
    Subclassed().erase(it);
  }
}

// The pictures a page wrote, one at a time, named under them; a click or
// Right shows the next, Left the one before. A picture wider than the viewer
// is scaled to its width; one taller than that scrolls (the wheel, Up, Down,
// Page Up, Page Down, Home, End) instead of shrinking to a sliver.
class TPictureView : public TCustomControl {
 public:
  TPictureView(TComponent* AOwner, const Page& page) : TCustomControl(AOwner), FPage(page) { SetTabStop(true); }
  std::vector<TScreenImage> Pictures;
  std::vector<std::string> Names;
  size_t Current = 0;

 protected:
  void Paint() override {
    const Integer w = ClientWidth(), h = ClientHeight();
    if (w <= 0 || h <= 0) return;
    TBitmap sheet;
    sheet.SetPixelFormat(TPixelFormat::pf32bit);
    sheet.SetSize(w, h);
    TCanvas* c = sheet.Canvas();
    c->Brush()->SetColor(TColor(RGB(243, 244, 246)));
    c->FillRect(TRect(0, 0, w, h));
    if (!Pictures.empty()) {
      const TScreenImage& p = Pictures[Current];
      const auto [pw, ph] = Shown();
      FScroll = std::clamp<Integer>(FScroll, 0, std::max<Integer>(0, ph - Room()));
      const Integer x = (w - pw) / 2, y = 12 + (ph > Room() ? -FScroll : (Room() - ph) / 2);
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = sizeof bi.bmiHeader;
      bi.bmiHeader.biWidth = p.Width;
      bi.bmiHeader.biHeight = -p.Height;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      SetStretchBltMode(c->Handle(), HALFTONE);
      StretchDIBits(c->Handle(), x, y, pw, ph, 0, 0, p.Width, p.Height, p.Pixels.data(), &bi, DIB_RGB_COLORS,
                    SRCCOPY);
      if (ph > Room()) {
        // Where the view stands in the picture: a thumb on a thin track.
        const Integer track = h - kBand - 24, thumb = std::max<Integer>(24, track * Room() / ph);
        const Integer top = 12 + (track - thumb) * FScroll / std::max<Integer>(1, ph - Room());
        c->Brush()->SetColor(TColor(RGB(222, 226, 232)));
        c->FillRect(TRect(w - 9, 12, w - 4, 12 + track));
        c->Brush()->SetColor(TColor(RGB(140, 150, 164)));
        c->FillRect(TRect(w - 9, top, w - 4, top + thumb));
      }
    }
    const Integer band = kBand;
    c->Brush()->SetColor(TColor(RGB(251, 251, 252)));
    c->FillRect(TRect(0, h - band, w, h));
    c->Brush()->SetColor(TColor(RGB(208, 213, 220)));
    c->FillRect(TRect(0, h - band, w, h - band + 1));
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    c->Font()->SetName(u"DejaVu Sans");
    c->Font()->SetSize(8);
    c->Font()->SetColor(TColor(RGB(72, 80, 92)));
    std::string name = FPage.Title ? FPage.Title : FPage.Name;
    if (!Names.empty()) name += "  \u00b7  " + Names[Current];
    if (Pictures.size() > 1)
      name += "  \u00b7  picture " + std::to_string(Current + 1) + " of " + std::to_string(Pictures.size()) +
              " (click or Right for the next)";
    const String text = FromUtf8(name);
    // Every page with controls stays live; the viewer shows the pages that
    // only draw, and says so, lest the person look for something to click.
    const String note = u"A picture only: this page draws, it has no controls to try";
    const Integer noteWidth = c->TextWidth(note);
    RECT n{w - 12 - noteWidth, h - band, w - 12, h};
    DrawText(c->Handle(), note.c_str(), int(note.size()), &n, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    RECT r{12, h - band, w - 24 - noteWidth, h};
    DrawText(c->Handle(), text.c_str(), int(text.size()), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    BitBlt(Canvas()->Handle(), 0, 0, w, h, c->Handle(), 0, 0, SRCCOPY);
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    SetFocus();
    if (Button == TMouseButton::mbLeft) Step(1);
  }
  void KeyDown(Word& Key, TShiftState Shift) override {
    TCustomControl::KeyDown(Key, Shift);
    const Integer line = 40, page = std::max<Integer>(line, Room() - line);
    switch (Key) {
      case VK_RIGHT: case VK_SPACE: Step(1); break;
      case VK_LEFT: Step(-1); break;
      case VK_DOWN: ScrollBy(line); break;
      case VK_UP: ScrollBy(-line); break;
      case VK_NEXT: ScrollBy(page); break;
      case VK_PRIOR: ScrollBy(-page); break;
      case VK_HOME: ScrollBy(-Shown().second); break;
      case VK_END: ScrollBy(Shown().second); break;
      default: break;
    }
  }
  // The arrows scroll and step through the pictures; the form's dialog keys
  // do not take them to move the focus.
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_GETDLGCODE) {
      Message.Result = DLGC_WANTARROWS;
      return;
    }
    TCustomControl::WndProc(Message);
  }
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override {
    if (!TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) ScrollBy(-WheelDelta * 120 / WHEEL_DELTA);
    return true;
  }

 private:
  static constexpr Integer kBand = 30;
  // The height the picture has above the name band.
  Integer Room() { return ClientHeight() - kBand - 24; }
  // The current picture's size on the screen: as it is, or scaled to the
  // viewer's width.
  std::pair<Integer, Integer> Shown() {
    const TScreenImage& p = Pictures[Current];
    const double scale = std::min(double(ClientWidth() - 24) / p.Width, 1.0);
    return {std::max<Integer>(1, Integer(p.Width * scale)), std::max<Integer>(1, Integer(p.Height * scale))};
  }
  void ScrollBy(Integer by) {
    if (Pictures.empty()) return;
    const Integer to = std::clamp<Integer>(FScroll + by, 0, std::max<Integer>(0, Shown().second - Room()));
    if (to == FScroll) return;
    FScroll = to;
    Invalidate();
  }
  void Step(int by) {
    if (Pictures.size() < 2) return;
    Current = (Current + Pictures.size() + size_t(by + int(Pictures.size()))) % Pictures.size();
    FScroll = 0;
    Invalidate();
  }
  Integer FScroll = 0;
  Page FPage;
};

TScreenImage LoadPicture(const std::string& path) {
  TPngImage png;
  png.LoadFromFile(FromUtf8(path));
  TBitmap sheet;
  sheet.SetPixelFormat(TPixelFormat::pf32bit);
  sheet.SetSize(png.Width(), png.Height());
  sheet.Canvas()->Brush()->SetColor(TColor(RGB(243, 244, 246)));
  sheet.Canvas()->FillRect(TRect(0, 0, png.Width(), png.Height()));
  sheet.Canvas()->Draw(0, 0, &png);
  return BitmapImage(sheet.Canvas()->Handle(), sheet.Handle(), png.Width(), png.Height());
}

void ShowPictures(const Page& page, const std::vector<std::string>& paths) {
  const String title = FromUtf8(page.Title ? page.Title : page.Name);
  auto form = NewSkinnedForm(TRect(120, 60, 120 + 860, 60 + 640), title);
  if (gLauncher && IsWindow(gLauncher)) {
    RECT home;
    GetWindowRect(gLauncher, &home);
    form->SetLeft((home.Left + home.Right - form->Width()) / 2);
    form->SetTop(std::max<Integer>(0, (home.Top + home.Bottom - form->Height()) / 2));
  }
  auto* view = new TPictureView(form.get(), page);
  view->SetParent(form.get());
  view->SetAlign(TAlign::alClient);
  for (const std::string& p : paths) {
    if (p.size() < 4 || p.compare(p.size() - 4, 4, ".png") != 0) continue;
    try {
      view->Pictures.push_back(LoadPicture(p));
      view->Names.push_back(std::filesystem::path(p).filename().string());
    } catch (...) {
      // A picture that does not read back is left out of the viewer.
    }
  }
  if (view->Pictures.empty()) return;
  form->Show();
  // The viewer has the keys, not the launcher it was opened from.
  SetForegroundWindow(form->Handle());
  view->SetFocus();
  RunWhileShown({form->Handle()});
}

}  // namespace

bool Live() { return gLive; }

namespace {

// A page that shows its skinned controls in a bare host window gets a
// skinned frame while it is live: the window moves into a skinned form as
// its client, and back out before the page frees it.
struct TDressed {
  HWND Window = nullptr;
  LONG Style = 0;
  RECT Bounds{};
  std::unique_ptr<TForm> Frame;
};

std::unique_ptr<TDressed> Dress(HWND h) {
  auto d = std::make_unique<TDressed>();
  d->Window = h;
  d->Style = GetWindowLongW(h, GWL_STYLE);
  GetWindowRect(h, &d->Bounds);
  RECT client;
  GetClientRect(h, &client);
  char16_t caption[256] = {};
  GetWindowTextW(h, caption, 256);
  // Its content: the client, or its child windows where they reach further
  // (the window server holds a window to the screen's height).
  Integer cw = client.Right - client.Left, ch = client.Bottom - client.Top;
  for (HWND k = GetWindow(h, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) {
    RECT r;
    if (!IsWindowVisible(k) || !GetWindowRect(k, &r)) continue;
    MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&r), 2);
    cw = std::max<Integer>(cw, r.Right);
    ch = std::max<Integer>(ch, r.Bottom);
  }
  const TRect bounds(d->Bounds.Left, d->Bounds.Top, d->Bounds.Right, d->Bounds.Bottom);
  // A window larger than the work area keeps its size inside a frame that
  // scrolls it (the host's frame: the skin's has no scroll bars), by its
  // bars and by the wheel.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const bool fits = bounds.Width() + cw - (client.Right - client.Left) <= work.Right - work.Left &&
                    bounds.Height() + ch - (client.Bottom - client.Top) <= work.Bottom - work.Top;
  if (fits) {
    d->Frame = NewSkinnedForm(bounds, String(caption));
  } else {
    d->Frame = std::make_unique<TForm>(nullptr);
    d->Frame->SetPosition(poDesigned);
    d->Frame->SetBorderStyle(bsSizeable);
    d->Frame->SetBoundsRect(bounds);
    d->Frame->SetCaption(String(caption));
  }
  TForm* frame = d->Frame.get();
  frame->SetClientWidth(cw);
  frame->SetClientHeight(ch);
  SetWindowLongW(h, GWL_STYLE, LONG((DWORD(d->Style) & ~DWORD(WS_CAPTION | WS_THICKFRAME | WS_POPUP)) | WS_CHILD));
  if (fits) {
    SetParent(h, frame->Handle());
    // The window fills its frame as the person sizes it.
    frame->SetOnResize([h, frame](TObject*) {
      if (IsWindow(h) && GetParent(h) == frame->Handle())
        SetWindowPos(h, nullptr, 0, 0, frame->ClientWidth(), frame->ClientHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
    });
  } else {
    // A control of the window's size gives the frame its scroll range.
    auto* holder = new TPanel(frame);
    holder->SetBevelOuter(bvNone);
    holder->SetBounds(0, 0, cw, ch);
    holder->SetParent(frame);
    SetParent(h, holder->Handle());
    frame->SetAutoScroll(true);
    frame->SetOnMouseWheel([frame](TObject*, TShiftState, Integer Delta, TPoint, bool& Handled) {
      for (Integer i = 0; i < 3; ++i) frame->Perform(WM_VSCROLL, Delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
      Handled = true;
    });
  }
  SetWindowPos(h, nullptr, 0, 0, cw, ch, SWP_NOZORDER | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  d->Frame->Show();
  return d;
}

void Undress(TDressed& d) {
  if (IsWindow(d.Window)) {
    ShowWindow(d.Window, SW_HIDE);
    SetParent(d.Window, nullptr);
    SetWindowLongW(d.Window, GWL_STYLE, LONG(DWORD(d.Style) & ~DWORD(WS_VISIBLE)));
    SetWindowPos(d.Window, nullptr, d.Bounds.Left, d.Bounds.Top, d.Bounds.Right - d.Bounds.Left,
                 d.Bounds.Bottom - d.Bounds.Top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  d.Frame.reset();
}

// The screen's own windows, not a page's: a strip along the screen's whole
// width without a caption (the taskbar a page's tray icons bring up) stays
// where the screen has it. A page's form as wide as a small screen is the
// page's.
bool SpansScreen(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r.Right - r.Left >= GetSystemMetrics(SM_CXSCREEN) && !Captioned(h) &&
         r.Bottom - r.Top < GetSystemMetrics(SM_CYSCREEN) / 4;
}

// A tip tied to a control moves with its control by itself: moved with the
// page as well, it would move twice.
qn::TQuarnTipsWindow* Follower(HWND h) {
  auto* tip = dynamic_cast<qn::TQuarnTipsWindow*>(FindControl(h));
  return tip && tip->ParentControl() ? tip : nullptr;
}

// Docked against the screen's top edge, hidden to its strip above it.
bool DockedAtTop(HWND h) {
  RECT r, work;
  GetWindowRect(h, &r);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return r.Top < work.Top;
}

// A form the page docked to a screen edge: it belongs to the page, but the
// page ends when its own forms close, whatever it left docked.
bool DockedToEdge(HWND h) {
  if (DockedAtTop(h)) return true;
  auto* form = dynamic_cast<TCustomForm*>(FindControl(h));
  for (Integer i = 0; form && i < form->ComponentCount(); ++i)
    if (auto* dock = dynamic_cast<qn::TQnQQAlign*>(form->Components(i)); dock && !dock->CurAnchors().empty())
      return true;
  return false;
}

// Where a rectangle of the given size goes: centred over the launcher, inside
// the work area where it fits (its top-left corner where it does not).
TPoint OverLauncher(Integer w, Integer h) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT home = work;
  if (gLauncher && IsWindow(gLauncher)) GetWindowRect(gLauncher, &home);
  const Integer x = (home.Left + home.Right - w) / 2, y = (home.Top + home.Bottom - h) / 2;
  return TPoint(std::max<Integer>(work.Left, std::min<Integer>(x, work.Right - w)),
                std::max<Integer>(work.Top, std::min<Integer>(y, work.Bottom - h)));
}

// The page's screen on the display, once the page laid its windows out on
// it (PageScreen); empty while the page lays them out on the display's own.
TRect gPageScreen;
HHOOK gCentring = nullptr;
std::set<HWND> gActivated;

// A window the library centres on the screen (a message box, a dialog) is
// centred on the page's screen instead, the first time it comes up.
LRESULT CentreOnPage(int code, WPARAM wp, LPARAM lp) {
  const HWND h = reinterpret_cast<HWND>(wp);
  if (code == HCBT_ACTIVATE && !gPageScreen.IsEmpty() && h != gLauncher && !gBefore.count(h) &&
      gActivated.insert(h).second) {
    RECT r;
    GetWindowRect(h, &r);
    const TRect work = Screen->WorkAreaRect(), page = PageWorkArea();
    const Integer w = r.Right - r.Left, ht = r.Bottom - r.Top;
    if (std::abs(r.Left + r.Right - work.Left - work.Right) <= 1 &&
        std::abs(r.Top + r.Bottom - work.Top - work.Bottom) <= 1)
      SetWindowPos(h, nullptr, page.Left + (page.Width() - w) / 2, page.Top + (page.Height() - ht) / 2, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return CallNextHookEx(gCentring, code, wp, lp);
}

void LeavePageScreen() {
  if (gCentring) UnhookWindowsHookEx(gCentring);
  gCentring = nullptr;
  gActivated.clear();
  gPageScreen = TRect();
}

// A page opened from the launcher shows its windows centred over it, as they
// lie to each other, and inside the work area where they fit: every window
// moves by the same offset, but for the screen's own strips, tips that go
// with their controls, and the distance from the screen's top edge of a page
// that docks a window there.
void CentreOverLauncher(const std::vector<HWND>& windows) {
  // A page laid out on its own screen is in its place already.
  if (!gLauncher || !IsWindow(gLauncher) || !gPageScreen.IsEmpty()) return;
  std::vector<HWND> own(windows);
  std::erase_if(own, SpansScreen);
  if (own.empty()) return;
  RECT all{};
  bool first = true, docked = false;
  for (HWND h : own) {
    RECT r;
    GetWindowRect(h, &r);
    if (first) all = r;
    all = RECT{std::min(all.Left, r.Left), std::min(all.Top, r.Top), std::max(all.Right, r.Right),
               std::max(all.Bottom, r.Bottom)};
    first = false;
    docked = docked || DockedAtTop(h);
  }
  const TPoint to = OverLauncher(all.Right - all.Left, all.Bottom - all.Top);
  const Integer dx = to.X - all.Left, dy = docked ? 0 : to.Y - all.Top;
  if (dx == 0 && dy == 0) return;
  std::vector<qn::TQuarnTipsWindow*> followers;
  for (HWND win : own) {
    if (auto* tip = Follower(win)) {
      followers.push_back(tip);
      continue;
    }
    RECT r;
    GetWindowRect(win, &r);
    SetWindowPos(win, nullptr, r.Left + dx, r.Top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The tips catch up with their controls now, not a tick later.
  for (qn::TQuarnTipsWindow* tip : followers) tip->DoOnTimer(nullptr);
}

bool HasSkin(TComponent* form) {
  for (Integer i = 0; i < form->ComponentCount(); ++i)
    if (dynamic_cast<qn::TQuarnForm*>(form->Components(i))) return true;
  return false;
}

// The controls of a form that lie in its client (a pop-up list it holds is
// a window of its own).
std::vector<TControl*> ClientControls(TWinControl* parent) {
  std::vector<TControl*> v;
  for (Integer i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w || !w->HandleAllocated() || (GetWindowLongW(w->Handle(), GWL_STYLE) & WS_CHILD)) v.push_back(c);
  }
  return v;
}

// What a skinned form shows when it is made smaller than its controls: the
// skin's frame has no scroll bars, so the controls move into this box, which
// fills the client and scrolls them by bars of its own.
class TScrollHolder : public TCustomControl {
 public:
  explicit TScrollHolder(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
  }
  void UpdateBars() {
    if (!HandleAllocated() || FUpdating) return;
    FUpdating = true;
    const HWND h = Handle();
    Integer right = 0, bottom = 0;
    for (TControl* c : ClientControls(this)) {
      right = std::max(right, c->Left() + c->Width() + FOffset.X);
      bottom = std::max(bottom, c->Top() + c->Height() + FOffset.Y);
    }
    RECT cr;
    ::vcl::GetClientRect(h, &cr);
    const DWORD style = DWORD(GetWindowLongW(h, GWL_STYLE));
    const Integer cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    const Integer fullW = cr.Right + ((style & WS_VSCROLL) ? cx : 0), fullH = cr.Bottom + ((style & WS_HSCROLL) ? cy : 0);
    bool needV = bottom > fullH;
    const bool needH = right > fullW - (needV ? cx : 0);
    needV = needV || (needH && bottom > fullH - cy);
    const Integer pageW = fullW - (needV ? cx : 0), pageH = fullH - (needH ? cy : 0);
    const TPoint to(needH ? std::clamp<Integer>(FOffset.X, 0, std::max<Integer>(0, right - pageW)) : 0,
                    needV ? std::clamp<Integer>(FOffset.Y, 0, std::max<Integer>(0, bottom - pageH)) : 0);
    ScrollBy(FOffset.X - to.X, FOffset.Y - to.Y);
    FOffset = to;
    for (const auto& [bar, need, end, page, pos] :
         {std::tuple{SB_HORZ, needH, right, pageW, to.X}, std::tuple{SB_VERT, needV, bottom, pageH, to.Y}}) {
      if (need) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        si.nMax = end - 1;
        si.nPage = UINT(std::max<Integer>(0, page));
        si.nPos = pos;
        SetScrollInfo(h, bar, &si, true);
      }
      ShowScrollBar(h, bar, need);
    }
    FUpdating = false;
  }
  // Scrolled back to the start: the controls where the page put them.
  void Home() {
    ScrollBy(FOffset.X, FOffset.Y);
    FOffset = TPoint();
  }

 protected:
  void WndProc(TMessage& Message) override {
    if ((Message.Msg == WM_HSCROLL || Message.Msg == WM_VSCROLL) && Message.LParam == 0) {
      ScrollByBar(this, Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(Message.WParam), FOffset);
      return;
    }
    TCustomControl::WndProc(Message);
    if (Message.Msg == WM_SIZE) UpdateBars();
  }
  void Paint() override {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
  }

 private:
  TPoint FOffset;
  bool FUpdating = false;
};

// The skinned forms whose controls scroll in a box while the page is held.
std::vector<std::pair<TCustomForm*, TScrollHolder*>> gBoxed;

// Moves and sizes a form of the page; one that no longer shows all of its
// client scrolls. The skin's frame has no scroll bars: a skinned form made
// smaller than its controls' extent gets a scrolling box filling its client,
// which holds them until the page ends (Unbox).
void SetFormBounds(TCustomForm* form, const TRect& r) {
  const Integer roomW = r.Width() - (form->Width() - form->ClientWidth());
  const Integer roomH = r.Height() - (form->Height() - form->ClientHeight());
  TRect extent;
  for (TControl* c : ClientControls(form)) {
    const TRect b = c->BoundsRect();
    extent = TRect(0, 0, std::max(extent.Right, b.Right), std::max(extent.Bottom, b.Bottom));
  }
  const bool boxed = std::any_of(gBoxed.begin(), gBoxed.end(), [&](const auto& b) { return b.first == form; });
  if (HasSkin(form) && !boxed && (extent.Right > roomW || extent.Bottom > roomH)) {
    std::vector<TControl*> ordered = ClientControls(form);
    auto* box = new TScrollHolder(form);
    box->SetParent(form);
    box->SetAlign(alClient);
    // In the page's tab order, so that Tab goes on as it did.
    const auto tabOrder = [](TControl* c) {
      auto* w = dynamic_cast<TWinControl*>(c);
      return w ? Integer(w->TabOrder()) : -1;  // drawn controls first, as they were
    };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](TControl* a, TControl* b) { return tabOrder(a) < tabOrder(b); });
    // Moved, a control loses the keys: the one that had them has them back.
    TWinControl* active = form->ActiveControl();
    for (TControl* c : ordered) c->SetParent(box);
    if (active && active->CanFocus()) form->SetActiveControl(active);
    gBoxed.push_back({form, box});
  } else if (!HasSkin(form)) {
    form->SetAutoScroll(true);
  }
  form->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  for (auto& [boxed, box] : gBoxed)
    if (boxed == form) box->UpdateBars();
}

// The boxed forms' controls back where the page put them.
void Unbox() {
  for (auto& [form, box] : gBoxed) {
    bool alive = false;
    for (Integer i = 0; i < Screen->FormCount() && !alive; ++i) alive = Screen->Forms(i) == form;
    if (!alive) continue;
    box->Home();
    for (TControl* c : ClientControls(box)) c->SetParent(form);
    delete box;
  }
  gBoxed.clear();
}

// A page laid out for a larger screen than the one it opens on comes up
// inside the work area all the same: a window larger than the work area is
// made as large as it (a form scrolls what no longer shows), and a window
// that would run off it comes in, its close button with it. The windows
// that fit together keep their places beside each other (CentreOverLauncher
// put them inside already); the screen's strips, the tips that follow their
// controls and the forms docked to an edge stay where they are.
void FitInWorkArea(const std::vector<HWND>& windows) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const Integer workW = work.Right - work.Left, workH = work.Bottom - work.Top;
  for (HWND h : windows) {
    if (SpansScreen(h) || Follower(h) || DockedToEdge(h)) continue;
    RECT r;
    GetWindowRect(h, &r);
    const Integer w = std::min<Integer>(r.Right - r.Left, workW), ht = std::min<Integer>(r.Bottom - r.Top, workH);
    const Integer x = std::clamp<Integer>(r.Left, work.Left, work.Right - w);
    const Integer y = std::clamp<Integer>(r.Top, work.Top, work.Bottom - ht);
    if (x == r.Left && y == r.Top && w == r.Right - r.Left && ht == r.Bottom - r.Top) continue;
    if (auto* form = dynamic_cast<TCustomForm*>(FindControl(h))) {
      SetFormBounds(form, TRect(x, y, x + w, y + ht));
    } else {
      SetWindowPos(h, nullptr, x, y, w, ht, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

// A page's backdrop: the window at the back of the page that has no caption
// and holds another window of the page wholly inside it (a sheet of notes
// the page's forms stand on). It stays behind the page's other windows
// whatever is clicked: raised, it would hide them all.
HWND Backdrop(const std::vector<HWND>& frontToBack) {
  if (frontToBack.size() < 2) return nullptr;
  const HWND back = frontToBack.back();
  if (Captioned(back) || SpansScreen(back)) return nullptr;
  RECT b;
  GetWindowRect(back, &b);
  for (HWND h : frontToBack) {
    RECT r;
    if (h == back || !GetWindowRect(h, &r)) continue;
    if (r.Left >= b.Left && r.Top >= b.Top && r.Right <= b.Right && r.Bottom <= b.Bottom) return back;
  }
  return nullptr;
}

std::vector<HWND> gFronts;

// The backdrop's moves in the stack go below the lowest of the page's
// other windows that is not topmost (below a topmost one it would become
// topmost itself).
LRESULT KeepBehind(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_WINDOWPOSCHANGING && lp) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    if (!(pos->flags & SWP_NOZORDER)) {
      HWND lowest = nullptr;
      for (HWND w = GetWindow(h, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT))
        if (w != h && IsWindowVisible(w) && !(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) &&
            std::find(gFronts.begin(), gFronts.end(), w) != gFronts.end())
          lowest = w;
      if (lowest) pos->hwndInsertAfter = lowest;
    }
  }
  return DefSubclassProc(h, msg, wp, lp);
}

// Moves and sizes a window of the page; a form that no longer shows all of
// its client scrolls.
void PlaceWindow(HWND h, const TRect& r) {
  RECT now;
  GetWindowRect(h, &now);
  if (now.Left == r.Left && now.Top == r.Top && now.Right == r.Right && now.Bottom == r.Bottom) return;
  if (auto* form = dynamic_cast<TCustomForm*>(FindControl(h))) {
    if (r.Width() < now.Right - now.Left || r.Height() < now.Bottom - now.Top) SetFormBounds(form, r);
    else form->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  } else {
    SetWindowPos(h, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// A page whose windows do not fit into the work area as the page laid them
// out gets them arranged apart instead of piled on each other at its edge.
// Windows that overlap as the page laid them out (a dialog over its form)
// go together as one block that keeps its shape. The blocks are packed
// tallest first, each at the highest, then leftmost, free place; where that
// leaves one out, the blocks keep the page's rows, side by side, and the
// windows of a row too wide or of rows too tall are made smaller (they
// scroll). The backdrop, the screen's strips, the tips that follow their
// controls and the forms docked to an edge are not arranged.
void ArrangeInWorkArea(const std::vector<HWND>& windows, HWND backdrop) {
  RECT wa{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
  const TRect work(wa.Left, wa.Top, wa.Right, wa.Bottom);
  struct TBlock {
    std::vector<std::pair<HWND, TRect>> Windows;
    TRect At;
  };
  std::vector<TBlock> blocks;
  for (HWND h : windows) {
    if (h == backdrop || !IsWindowVisible(h) || SpansScreen(h) || Follower(h) || DockedToEdge(h)) continue;
    RECT r;
    GetWindowRect(h, &r);
    TBlock b;
    b.Windows.push_back({h, TRect(r.Left, r.Top, r.Right, r.Bottom)});
    b.At = b.Windows[0].second;
    blocks.push_back(b);
  }
  // Overlapping windows join one block, until no two blocks overlap.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < blocks.size() && !joined; ++i)
      for (size_t j = i + 1; j < blocks.size() && !joined; ++j) {
        TRect both;
        if (!IntersectRect(both, blocks[i].At, blocks[j].At)) continue;
        const TRect a = blocks[i].At, b = blocks[j].At;
        blocks[i].At = TRect(std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                             std::max(a.Bottom, b.Bottom));
        blocks[i].Windows.insert(blocks[i].Windows.end(), blocks[j].Windows.begin(), blocks[j].Windows.end());
        blocks.erase(blocks.begin() + Integer(j));
        joined = true;
      }
  }
  if (blocks.size() < 2) return;
  TRect all = blocks[0].At;
  for (const TBlock& b : blocks)
    all = TRect(std::min(all.Left, b.At.Left), std::min(all.Top, b.At.Top), std::max(all.Right, b.At.Right),
                std::max(all.Bottom, b.At.Bottom));
  if (all.Width() <= work.Width() && all.Height() <= work.Height()) return;

  // Where each block goes (its size may shrink), by one of the two ways.
  std::vector<TRect> to(blocks.size());
  const auto packed = [&] {
    std::vector<size_t> order(blocks.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return blocks[a].At.Height() != blocks[b].At.Height() ? blocks[a].At.Height() > blocks[b].At.Height()
                                                            : blocks[a].At.Left < blocks[b].At.Left;
    });
    std::vector<TRect> placed;
    std::vector<TPoint> corners{work.TopLeft()};
    for (size_t i : order) {
      const Integer w = blocks[i].At.Width(), h = blocks[i].At.Height();
      // A block taller than the work area alone is made as tall as it.
      const Integer ht = blocks[i].Windows.size() == 1 ? std::min(h, work.Height()) : h;
      std::sort(corners.begin(), corners.end(),
                [](const TPoint& a, const TPoint& b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
      bool found = false;
      for (const TPoint& c : corners) {
        const TRect r(c.X, c.Y, c.X + w, c.Y + ht);
        if (r.Right > work.Right || r.Bottom > work.Bottom) continue;
        TRect both;
        if (std::any_of(placed.begin(), placed.end(), [&](const TRect& p) { return IntersectRect(both, p, r); }))
          continue;
        to[i] = r;
        placed.push_back(r);
        corners.push_back(TPoint(r.Right, r.Top));
        corners.push_back(TPoint(r.Left, r.Bottom));
        found = true;
        break;
      }
      if (!found) return false;
    }
    return true;
  };
  const auto rows = [&] {
    // The page's rows: a block starts a new row once it lies below every
    // block of the row so far.
    std::vector<size_t> order(blocks.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return blocks[a].At.Top != blocks[b].At.Top ? blocks[a].At.Top < blocks[b].At.Top
                                                  : blocks[a].At.Left < blocks[b].At.Left;
    });
    std::vector<std::vector<size_t>> lines;
    Integer bottom = 0;
    for (size_t i : order) {
      if (lines.empty() || blocks[i].At.Top >= bottom) {
        lines.push_back({});
        bottom = blocks[i].At.Bottom;
      }
      lines.back().push_back(i);
      bottom = std::max(bottom, blocks[i].At.Bottom);
    }
    Integer total = 0;
    for (auto& line : lines) {
      std::sort(line.begin(), line.end(), [&](size_t a, size_t b) { return blocks[a].At.Left < blocks[b].At.Left; });
      Integer h = 0;
      for (size_t i : line) h = std::max(h, blocks[i].At.Height());
      total += h;
    }
    Integer y = work.Top;
    for (const auto& line : lines) {
      Integer width = 0, h = 0;
      for (size_t i : line) {
        width += blocks[i].At.Width();
        h = std::max(h, blocks[i].At.Height());
      }
      const double sx = std::min(1.0, double(work.Width()) / width), sy = std::min(1.0, double(work.Height()) / total);
      Integer x = work.Left;
      for (size_t i : line) {
        const Integer w = Integer(blocks[i].At.Width() * sx), ht = Integer(blocks[i].At.Height() * sy);
        to[i] = TRect(x, y, x + w, y + ht);
        x += w;
      }
      y += Integer(h * sy);
    }
  };
  if (!packed()) rows();
  // The arrangement centred over the launcher, as a page that fits is.
  TRect laid = to[0];
  for (const TRect& r : to)
    laid = TRect(std::min(laid.Left, r.Left), std::min(laid.Top, r.Top), std::max(laid.Right, r.Right),
                 std::max(laid.Bottom, r.Bottom));
  const TPoint centred = OverLauncher(laid.Width(), laid.Height());
  for (TRect& r : to) OffsetRect(r, centred.X - laid.Left, centred.Y - laid.Top);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const TBlock& b = blocks[i];
    if (b.Windows.size() == 1) {
      PlaceWindow(b.Windows[0].first, to[i]);
      continue;
    }
    // A block of several windows keeps their shape; moved as a whole.
    const Integer dx = to[i].Left - b.At.Left, dy = to[i].Top - b.At.Top;
    for (const auto& [h, r] : b.Windows) {
      TRect moved = r;
      OffsetRect(moved, dx, dy);
      PlaceWindow(h, moved);
    }
  }
}

bool HoldsLibraryControls(TWinControl* parent) {
  for (Integer i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (dynamic_cast<qn::TQuarnCustomControl*>(c)) return true;
    if (auto* w = dynamic_cast<TWinControl*>(c); w && HoldsLibraryControls(w)) return true;
  }
  return false;
}

}  // namespace

std::vector<THeldWindow> gHeldWindows;
// A sheet larger than the room it is held in (HoldSheet): it keeps the
// host's frame, whose scroll bars scroll it.
TForm* gScrolledSheet = nullptr;

namespace {

// A window of the page standing on its backdrop, held in the backdrop.
struct TEmbedded {
  TCustomForm* Form = nullptr;
  TRect At;  // where it stood on the screen
};

// A page whose backdrop does not fit the work area keeps its windows where
// they stand on the backdrop (its notes point at them): the forms lying
// wholly on it become its children, so that the backdrop, made as large as
// the work area, scrolls them with the rest of it. Their windows are made
// anew: the lists that name them are brought up to date.
std::vector<TEmbedded> Embed(HWND backdrop, std::vector<HWND>& page, std::vector<HWND>& closing) {
  auto* sheet = dynamic_cast<TCustomForm*>(FindControl(backdrop));
  RECT work{}, b{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(backdrop, &b);
  if (!sheet || (b.Right - b.Left <= work.Right - work.Left && b.Bottom - b.Top <= work.Bottom - work.Top)) return {};
  const TPoint origin = sheet->ClientOrigin();
  std::vector<TEmbedded> v;
  // Back to front, so that the front one ends on top.
  for (auto it = page.rbegin(); it != page.rend(); ++it) {
    auto* form = dynamic_cast<TCustomForm*>(FindControl(*it));
    RECT r;
    if (*it == backdrop || !form || !GetWindowRect(*it, &r) || r.Left < b.Left || r.Top < b.Top || r.Right > b.Right ||
        r.Bottom > b.Bottom)
      continue;
    const HWND was = *it;
    form->SetParent(sheet);
    form->RecreateWnd();  // a child window now
    form->SetBounds(r.Left - origin.X, r.Top - origin.Y, r.Right - r.Left, r.Bottom - r.Top);
    form->BringToFront();
    const HWND now = form->Handle();
    std::replace(page.begin(), page.end(), was, now);
    std::replace(closing.begin(), closing.end(), was, now);
    for (THeldWindow& held : gHeldWindows)
      if (held.Shown == was) held.Shown = now;
    v.push_back({form, TRect(r.Left, r.Top, r.Right, r.Bottom)});
  }
  return v;
}

void Unembed(const std::vector<TEmbedded>& embedded) {
  for (const TEmbedded& e : embedded) {
    bool alive = false;
    for (Integer i = 0; i < Screen->FormCount() && !alive; ++i) alive = Screen->Forms(i) == e.Form;
    if (!alive) continue;
    e.Form->SetParent(nullptr);
    e.Form->SetBounds(e.At.Left, e.At.Top, e.At.Width(), e.At.Height());
  }
}

}  // namespace

void PlaceLive() {
  if (gLive) CentreOverLauncher(PageTopLevels());
}

void Hold() {
  if (!gLive) {
    NoteLayout();
    return;
  }
  gHeld = true;
  std::vector<std::unique_ptr<TDressed>> dressed;
  // The skins laid on, with the form they are on: a page may free a form
  // while it is live (a drop-down that closes), and its skin with it.
  std::vector<std::pair<TForm*, std::vector<TComponent*>>> skins;
  // Every window of the page keeps its place beside the others and its
  // place in the stack; only those with a caption bar are framed, and they
  // are what Esc and the close buttons end the page by. A page without any
  // (shaped windows, a borderless form) ends with all of its windows, and a
  // borderless form of library controls is given a frame with the page's
  // title.
  // The screen's own strips the page brought up are not the page's.
  std::vector<HWND> placed = PageTopLevels();
  std::erase_if(placed, SpansScreen);
  const bool anyCaption = std::any_of(placed.begin(), placed.end(), Captioned);
  std::vector<HWND> closing, page;
  gHeldWindows.clear();
  for (HWND h : placed) {
    RECT at;
    GetWindowRect(h, &at);
    THeldWindow held{h, TRect(at.Left, at.Top, at.Right, at.Bottom), h, Captioned(h)};
    auto* form = dynamic_cast<TForm*>(FindControl(h));
    // The frame grows around the form's client, which stays where the page
    // put it and as large: what the page opened beside its controls (a
    // drop-down under its edit) is still beside them.
    std::optional<TRect> client;
    if (!anyCaption && form && form->BorderStyle() == bsNone && HoldsLibraryControls(form)) {
      const TPoint origin = form->ClientOrigin();
      client = TRect(origin.X, origin.Y, origin.X + form->ClientWidth(), origin.Y + form->ClientHeight());
      form->SetBorderStyle(bsSizeable);
      form->SetCaption(FromUtf8(gPage ? (gPage->Title ? gPage->Title : gPage->Name) : ""));
      h = held.Shown = form->Handle();
    }
    if (Captioned(h)) {
      if (form) {
        if (!HasSkin(form) && form != gScrolledSheet && HoldsLibraryControls(form))
          skins.push_back({form, SkinForm(form, form->Caption())});
      } else if (!FindControl(h)) {
        dressed.push_back(Dress(h));
        h = held.Shown = dressed.back()->Frame->Handle();
      }
      if (!DockedToEdge(h)) closing.push_back(h);
    }
    if (client) {
      form->SetClientWidth(client->Width());
      form->SetClientHeight(client->Height());
      // Not above the work area, though, where it would read as docked to
      // the screen's top edge.
      RECT work{};
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      const TPoint origin = form->ClientOrigin();
      form->SetBounds(form->Left() + client->Left - origin.X,
                      std::max<Integer>(work.Top, form->Top() + client->Top - origin.Y), form->Width(), form->Height());
      // Its frame is where the page's layout puts it now.
      GetWindowRect(h, &at);
      held.At = TRect(at.Left, at.Top, at.Right, at.Bottom);
    }
    page.push_back(h);
    gHeldWindows.push_back(held);
  }
  if (closing.empty()) closing = page;
  const HWND backdrop = Backdrop(page);
  const std::vector<TEmbedded> embedded = backdrop ? Embed(backdrop, page, closing) : std::vector<TEmbedded>{};
  std::vector<HWND> loose = page;
  for (const TEmbedded& e : embedded) std::erase(loose, e.Form->Handle());
  if (backdrop) {
    gFronts = page;
    std::erase(gFronts, backdrop);
    SetWindowSubclass(backdrop, &KeepBehind, 1, 0);
  }
  // A skinned form cut short of its controls (the skin's frame takes more
  // than the frame it was laid out in) grows to show them: it has no bars.
  for (HWND h : loose)
    if (auto* form = dynamic_cast<TCustomForm*>(FindControl(h)); form && HasSkin(form))
      for (TControl* c : ClientControls(form)) {
        if (c->Align() != alNone) continue;
        form->SetClientWidth(std::max(form->ClientWidth(), c->Left() + c->Width()));
        form->SetClientHeight(std::max(form->ClientHeight(), c->Top() + c->Height()));
      }
  CentreOverLauncher(loose);
  ArrangeInWorkArea(loose, backdrop);
  FitInWorkArea(loose);
  // The page's front window has the keys, not the launcher it was opened
  // from nor a pop-up the page made last; the frames shown on the way and
  // the activation leave the stack as the page made it.
  const HWND front = FrontWindow(closing);
  if (front && std::find(closing.begin(), closing.end(), GetForegroundWindow()) == closing.end())
    SetForegroundWindow(front);
  Restack(page);
  RunWhileShown(closing, page);
  if (backdrop && IsWindow(backdrop)) RemoveWindowSubclass(backdrop, &KeepBehind, 1);
  gFronts.clear();
  gHeldWindows.clear();
  Unembed(embedded);
  Unbox();
  for (auto& d : dressed) Undress(*d);
  for (auto& [form, made] : skins) {
    bool alive = false;
    for (Integer i = 0; i < Screen->FormCount() && !alive; ++i) alive = Screen->Forms(i) == form;
    if (alive)
      for (TComponent* c : made) delete c;
  }
}

std::vector<THeldWindow> HeldWindows() { return gHeldWindows; }

TRect PageScreen(Integer Width, Integer Height) {
  if (!gLive) {
    SetScreenSize(Width, Height);
    return TRect(0, 0, Width, Height);
  }
  const TPoint at = OverLauncher(Width, Height);
  gPageScreen = TRect(at.X, at.Y, at.X + Width, at.Y + Height);
  if (!gCentring) gCentring = SetWindowsHookExW(WH_CBT, &CentreOnPage, nullptr, GetCurrentThreadId());
  return gPageScreen;
}

TRect PageWorkArea() {
  const TRect work = Screen->WorkAreaRect();
  if (gPageScreen.IsEmpty()) return work;
  // The display's strips along its edges, along the page's screen's edges.
  const Integer w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  return TRect(gPageScreen.Left + work.Left, gPageScreen.Top + work.Top, gPageScreen.Right - (w - work.Right),
               gPageScreen.Bottom - (h - work.Bottom));
}

namespace {

std::vector<TLaidWindow> gNoted;

std::map<std::string, std::vector<TLaidWindow>>& Layouts() {
  static std::map<std::string, std::vector<TLaidWindow>> m;
  return m;
}

}  // namespace

void NoteLayout() {
  if (gLive) return;
  gNoted.clear();
  for (HWND h : ShownTopLevelWindows()) {
    if (SpansScreen(h)) continue;
    char16_t kind[128] = {}, caption[256] = {};
    GetClassNameW(h, kind, 128);
    GetWindowTextW(h, caption, 256);
    RECT r;
    GetWindowRect(h, &r);
    gNoted.push_back({ToUtf8(String(kind)), ToUtf8(String(caption)), TRect(r.Left, r.Top, r.Right, r.Bottom)});
  }
}

void KeepLayout(const Page& page) {
  Layouts()[page.Name] = std::move(gNoted);
  gNoted.clear();
}

std::vector<TLaidWindow> PictureLayout(const std::string& Name) {
  const auto it = Layouts().find(Name);
  return it == Layouts().end() ? std::vector<TLaidWindow>{} : it->second;
}

namespace {

// A sheet's picture under its live controls: the headings and notes the
// sheet drew stay where they were, and the controls take input over the
// places they were drawn at.
class TSheetBackdrop : public TGraphicControl {
 public:
  TSheetBackdrop(TComponent* AOwner, const TScreenImage& Picture) : TGraphicControl(AOwner), FPicture(Picture) {}

 protected:
  void Paint() override { BlitImage(Canvas()->Handle(), FPicture, 0, 0); }

 private:
  TScreenImage FPicture;
};

}  // namespace

void HoldSheet(TForm* Form, const TScreenImage& Picture) {
  if (!gLive || !Form) return;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  auto* backdrop = new TSheetBackdrop(Form, Picture);
  backdrop->SetParent(Form);
  backdrop->SetBounds(0, 0, Picture.Width, Picture.Height);
  backdrop->SendToBack();
  const String caption = FromUtf8(gPage ? (gPage->Title ? gPage->Title : gPage->Name) : "");
  Form->SetBorderStyle(bsSizeable);
  Form->SetCaption(caption);
  const Integer roomW = work.Right - work.Left - 16, roomH = work.Bottom - work.Top - 40;
  // A picture larger than the room scrolls in its form. The skin's frame
  // has no scroll bars: such a form keeps the host's frame, which has.
  const bool fits = Picture.Width <= roomW && Picture.Height <= roomH;
  std::vector<TComponent*> skin;
  if (!HasSkin(Form) && fits) {
    skin = SkinForm(Form, caption);
    // The picture is the form's background, under every control: the
    // controls' clear edges show it, not the skin's gradient.
    for (TComponent* c : skin)
      if (auto* f = dynamic_cast<qn::TQuarnForm*>(c)) f->SetEraseBackGround(false);
  }
  Form->SetAutoScroll(true);
  Form->SetClientWidth(std::min<Integer>(Picture.Width, roomW));
  Form->SetClientHeight(std::min<Integer>(Picture.Height, roomH));
  Form->Show();
  if (!fits) gScrolledSheet = Form;
  Hold();
  gScrolledSheet = nullptr;
  for (TComponent* c : skin) delete c;
  delete backdrop;
}

void HoldModal(TForm* Form) {
  if (!gLive || !Form) return;
  gHeld = true;
  CentreOverLauncher({Form->Handle()});
  FitInWorkArea({Form->Handle()});
  gWaiting = true;
  Form->ShowModal();
  gWaiting = false;
}

namespace {
bool gBusy = false;

// What a page may change for the whole program on its way (the screen, the
// desktop colour, the hint window class and the application's hint settings,
// the clock, the locale, the drag threshold), taken before it opens and put
// back once it is closed, so that the next page and the launcher start from
// the same screen.
class TGlobalState {
 public:
  TGlobalState() {
    EnumDisplayMonitors(
        nullptr, nullptr,
        [](HMONITOR m, HDC, RECT*, LPARAM p) {
          MONITORINFO info{};
          info.cbSize = sizeof info;
          GetMonitorInfoW(m, &info);
          reinterpret_cast<std::vector<TMonitorConfig>*>(p)->push_back(
              {TRect(info.rcMonitor.Left, info.rcMonitor.Top, info.rcMonitor.Right, info.rcMonitor.Bottom),
               TRect(info.rcWork.Left, info.rcWork.Top, info.rcWork.Right, info.rcWork.Bottom),
               (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
          return true;
        },
        reinterpret_cast<LPARAM>(&FMonitors));
    FDesktop = GetDesktopColor();
    FHintClass = HintWindowClass;
    FShowHint = Application->ShowHint();
    FHintColor = Application->HintColor();
    FHintPause = Application->HintPause();
    FHintShortPause = Application->HintShortPause();
    FHintHidePause = Application->HintHidePause();
    FHintShortCuts = Application->HintShortCuts();
    FHintFont.Assign(Screen->HintFont());
    FCursor = Screen->Cursor();
    FVirtualClock = IsVirtualClock();
    FLocale = GetSystemDefaultLCID();
    FDragThreshold = Mouse ? Mouse->DragThreshold() : 0;
  }

  void Restore() {
    Application->CancelHint();
    // A hint window class the page installed goes with the windows made of it.
    Application->SetShowHint(false);
    HintWindowClass = FHintClass;
    Application->SetShowHint(FShowHint);
    Application->SetHintColor(FHintColor);
    Application->SetHintPause(FHintPause);
    Application->SetHintShortPause(FHintShortPause);
    Application->SetHintHidePause(FHintHidePause);
    Application->SetHintShortCuts(FHintShortCuts);
    Screen->SetHintFont(&FHintFont);
    Screen->SetCursor(FCursor);
    if (Mouse) Mouse->SetDragThreshold(FDragThreshold);
    if (GetSystemDefaultLCID() != FLocale) SetSystemLocale(FLocale);
    SetVirtualClock(FVirtualClock);
    ResetInput();
    if (!FMonitors.empty()) SetScreenConfiguration(FMonitors);
    SetDesktopColor(FDesktop);
  }

 private:
  std::vector<TMonitorConfig> FMonitors;
  COLORREF FDesktop = 0;
  TClass FHintClass = nullptr;
  bool FShowHint = true, FHintShortCuts = true, FVirtualClock = false;
  TColor FHintColor = clInfoBk;
  Integer FHintPause = 0, FHintShortPause = 0, FHintHidePause = 0, FDragThreshold = 0;
  TFont FHintFont;
  TCursor FCursor = crDefault;
  LCID FLocale = 0;
};

}  // namespace

bool PageOpen() { return gBusy; }
bool PageWaiting() { return gBusy && gWaiting; }
bool PageHeld() { return gBusy && gHeld; }

void OpenPage(const Page& page, const std::string& outDir) {
  // One page at a time: its windows are live until closed.
  bool& busy = gBusy;
  if (busy) return;
  busy = true;
  const bool wasLive = gLive;
  gLive = true;
  gHeld = false;
  gPage = &page;
  TGlobalState before;
  const std::vector<HWND> shown = ShownTopLevelWindows();
  gBefore = std::set<HWND>(shown.begin(), shown.end());
  try {
    auto paths = page.Run(outDir);
    CaptionPictures(page, paths);
    if (!gHeld && !Application->Terminated()) ShowPictures(page, paths);
  } catch (Exception& e) {
    std::fprintf(stderr, "gallery page %s failed: %s\n", page.Name, ToUtf8(e.Message()).c_str());
  } catch (std::exception& e) {
    std::fprintf(stderr, "gallery page %s failed: %s\n", page.Name, e.what());
  }
  LeavePageScreen();
  before.Restore();
  gPage = nullptr;
  gLive = wasLive;
  busy = false;
}

void RunLauncher(TLauncher& Launcher, const std::string& outDir, const std::function<bool()>& Stop) {
  TForm* form = Launcher.Form();
  bool closed = false;
  Launcher.OnOpen = [&](const Page& page) {
    // One page at a time: a card chosen while one is open says so, and the
    // open page is in front of the launcher, where the person can end it.
    if (PageOpen()) {
      const auto title = [](const Page* p) {
        return p ? "\u201c" + std::string(p->Title ? p->Title : p->Name) + "\u201d" : std::string("A page");
      };
      // The open page's own card brings it back, minimised windows too;
      // another card says why it waits.
      const bool own = gPage && std::string(gPage->Name) == page.Name;
      Launcher.SetNotice(own ? std::string()
                             : title(gPage) + " is still open: end it (Esc or its close button) to open " + title(&page) +
                                   ".");
      BringPageForward(true);
      return;
    }
    OpenPage(page, outDir);
    Launcher.SetNotice("");
    // Back to the launcher the page was opened from.
    if (IsWindow(form->Handle())) {
      SetForegroundWindow(form->Handle());
      form->SetFocus();
    }
  };
  form->SetOnClose([&closed](TObject*, TCloseAction& Action) {
    closed = true;
    Action = caHide;
  });
  form->Show();
  gLauncher = form->Handle();
  while (!closed && !Application->Terminated() && !(Stop && Stop())) Application->HandleMessage();
  gLauncher = nullptr;
  Launcher.OnOpen = nullptr;
}

int RunLive(const std::string& outDir) {
  // Asked for a display: a clear message when none opens.
  if (!std::getenv("QN_DISPLAY")) setenv("QN_DISPLAY", "x11", 1);
  if (std::string(std::getenv("QN_DISPLAY")) == "headless") {
    std::fprintf(stderr, "gallery --live needs a display: QN_DISPLAY says headless\n");
    return 1;
  }
  try {
    if (ChooseDisplay() != TDisplayKind::X11) {
      std::fprintf(stderr, "gallery --live needs a display: QN_DISPLAY says headless\n");
      return 1;
    }
  } catch (Exception& e) {
    std::fprintf(stderr, "gallery --live: %s\n", ToUtf8(e.Message()).c_str());
    return 1;
  }
  // The thumbnails come from the pages drawn headless, as the gallery draws
  // them, so the display waits until they are done.
  StopDisplay();
  std::printf("drawing the pages for the launcher's thumbnails...\n");
  const auto runs = RunPages(AllPages(), outDir);
  // Pages may leave a screen of their own size behind; the display shows
  // the usual one.
  ResetScreenConfiguration();
  SetVirtualClock(false);
  try {
    StartX11Display();
  } catch (Exception& e) {
    std::fprintf(stderr, "gallery --live: %s\n", ToUtf8(e.Message()).c_str());
    return 1;
  }
  {
    TLauncher launcher(runs);
    RunLauncher(launcher, outDir);
  }
  return DisplayError().empty() ? 0 : 1;
}

}  // namespace gallery
