/*
 * Exercises the window manager through the ServerTest fixture and the helpers of UserTestSupport:
 * MakeTop and MakeChild create windows of the test class, and handlers given by SetHandler or
 * DefaultHandler answer chosen messages themselves by setting handled. A shared message log
 * records what every window receives. Tests clear it before the step they check, then read it back
 * through MessagesOf, which keeps one window's messages of the listed kinds in arrival order, or
 * through Log under LogLock when several windows matter. Besides message order they check frame
 * and client geometry, z-order bands, parent and owner links, scroll-bar clamping, metric and
 * locale overrides and a pretended monitor layout.
 */
#include "tests/platform/user/UserTestSupport.h"

namespace t_window_test {

using namespace vcl;
using namespace usertest;

namespace {

class Platform_Window : public ServerTest {};

TEST_F(Platform_Window, CreationSendsTheMessagesInOrder) {
  HWND h = MakeTop(10, 20, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_TRUE(h);
  // Only the listed kinds are compared, so other messages sent during creation do not disturb the
  // order; WM_GETMINMAXINFO comes before WM_NCCREATE and the show and position messages follow
  // WM_CREATE.
  std::vector<UINT> want = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                            WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED};
  auto got = MessagesOf(h, {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
                            WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED});
  EXPECT_EQ(got, want);
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(GetWindowText(h), u"top");
  EXPECT_EQ(GetClassName(h), u"QnTestWnd");
  // The overlapped frame: thick border of 8 and a 23-pixel caption.
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  EXPECT_EQ(wr, TRect(10, 20, 210, 120));
  // The client is 200 less two borders of 8, giving 184 wide, and 100 less two borders and the
  // 23-pixel caption, giving 61 high.
  EXPECT_EQ(cr, TRect(0, 0, 184, 61));
  POINT p(0, 0);
  ClientToScreen(h, &p);
  // The client origin sits one border in from the left, 10 + 8 = 18, and one border and the
  // caption down from the top, 20 + 8 + 23 = 51.
  EXPECT_EQ(p, TPoint(18, 51));
  RECT adj(0, 0, 184, 61);
  AdjustWindowRectEx(&adj, WS_OVERLAPPEDWINDOW, false, 0);
  // AdjustWindowRectEx runs the same arithmetic backwards: 8 out on the left, right and bottom,
  // and 8 + 23 = 31 above.
  EXPECT_EQ(adj, TRect(-8, -31, 192, 69));
}

TEST_F(Platform_Window, CreateFailsWhenTheProcedureRefuses) {
  // The handler claims only WM_CREATE and returns -1 from it, which makes creation fail and
  // MakeTop return null; every other message still gets default processing.
  DefaultHandler() = [](HWND, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
    handled = msg == WM_CREATE;
    return -1;
  };
  EXPECT_EQ(MakeTop(0, 0, 10, 10), nullptr);
  // The default handler is cleared at once, or every later test-class window would refuse creation
  // too.
  DefaultHandler() = nullptr;
  // An unregistered class name fails creation with ERROR_CANNOT_FIND_WND_CLASS.
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(Platform_Window, SetWindowPosHonoursAWritableWindowPos) {
  HWND h = MakeTop(0, 0, 100, 100);
  // The handler edits the WINDOWPOS it receives with WM_WINDOWPOSCHANGING, and SetWindowPos
  // applies the edited width instead of the 300 it was asked for.
  SetHandler(h, [](HWND, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
    handled = msg == WM_WINDOWPOSCHANGING;
    if (handled) reinterpret_cast<WINDOWPOS*>(lp)->cx = 77;  // the window keeps its width in check
    return 0;
  });
  ClearLog();
  ASSERT_TRUE(SetWindowPos(h, nullptr, 5, 6, 300, 40, SWP_NOZORDER | SWP_NOACTIVATE));
  // After the notice of the coming change come the client recalculation, the notice of the change
  // made, then WM_MOVE and WM_SIZE.
  std::vector<UINT> want = {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE};
  EXPECT_EQ(MessagesOf(h, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}), want);
  RECT r;
  GetWindowRect(h, &r);
  // Width 77 from the handler and height 40 as asked: 5 + 77 = 82 and 6 + 40 = 46.
  EXPECT_EQ(r, TRect(5, 6, 82, 46));
  // WM_SIZE carries the client size.
  std::lock_guard<std::mutex> lk(LogLock());
  for (auto& l : Log())
    if (l.Hwnd == h && l.Msg == WM_SIZE) {
      // The client size equals the window size here, so the window MakeTop makes with its default
      // style has no frame.
      EXPECT_EQ(l.LParam, MAKELPARAM(77, 40));
    }
}

// Overlapped and sizable top-level windows are held to the largest tracking
// size however they are sized; pop-ups without a sizing frame and children
// are not. The smallest tracking size is left to the window.
TEST_F(Platform_Window, TopLevelSizesAreHeldToTheLargestTrackingSize) {
  // The limits are read from the metrics, so the expectations follow whatever the tracking sizes
  // are.
  const int mx = GetSystemMetrics(SM_CXMAXTRACK), my = GetSystemMetrics(SM_CYMAXTRACK);
  // Held rows expect mx and unheld rows expect huge, so 1 << 20, which is 1,048,576, must exceed
  // the tracking size for the test to tell them apart.
  const int huge = 1 << 20;
  struct Row {
    const char* Name;
    DWORD Style;
    bool Held;
  };
  // The minimized row shows that minimizing does not free an overlapped window from the limit.
  const Row rows[] = {
      {"overlapped", WS_OVERLAPPEDWINDOW, true},
      {"sizable pop-up", WS_POPUP | WS_THICKFRAME, true},
      {"plain pop-up", WS_POPUP, false},
      {"minimized", WS_OVERLAPPEDWINDOW | WS_MINIMIZE, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Creation itself applies the limit, before any SetWindowPos.
    HWND h = MakeTop(10, 10, huge, huge, row.Style);
    ASSERT_TRUE(h);
    RECT r;
    GetWindowRect(h, &r);
    EXPECT_EQ(r.Right - r.Left, row.Held ? mx : huge);
    EXPECT_EQ(r.Bottom - r.Top, row.Held ? my : huge);
    SetWindowPos(h, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The huge width is cut to mx for held rows while the height of 150 passes unchanged, giving
    // bottom 5 + 150 = 155.
    MoveWindow(h, 5, 5, huge, 150, false);
    GetWindowRect(h, &r);
    EXPECT_EQ(r, TRect(5, 5, 5 + (row.Held ? mx : huge), 155));
    // Zero width and height pass unchanged for every row, leaving an empty rectangle at 5,5.
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(h, &r);
    EXPECT_EQ(r, TRect(5, 5, 5, 5));
    DestroyWindow(h);
  }
  // A child is not held: the width it is moved to stays huge.
  HWND top = MakeTop(0, 0, 100, 100, WS_OVERLAPPEDWINDOW);
  HWND child = MakeChild(top, 0, 0, 10, 10);
  MoveWindow(child, 0, 0, huge, 20, false);
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.Right - r.Left, huge);
}

TEST_F(Platform_Window, DestroyOrderAndParentNotify) {
  HWND p = MakeTop(0, 0, 100, 100);
  // The last argument becomes the control id that GetDlgCtrlID and GetDlgItem read back.
  HWND c = MakeChild(p, 0, 0, 10, 10, WS_CHILD | WS_VISIBLE, 7);
  HWND g = MakeChild(c, 0, 0, 5, 5);
  EXPECT_EQ(MessagesOf(p, {WM_PARENTNOTIFY}).size(), 2u);  // c, and g through c
  EXPECT_EQ(GetDlgCtrlID(c), 7);
  EXPECT_EQ(GetDlgItem(p, 7), c);
  EXPECT_TRUE(IsChild(p, g));
  ClearLog();
  // Destroying p takes its descendants along: WM_DESTROY goes from the parent downwards,
  // WM_NCDESTROY comes back up from the deepest window, as want lists.
  ASSERT_TRUE(DestroyWindow(p));
  std::vector<std::pair<HWND, UINT>> seq;
  {
    std::lock_guard<std::mutex> lk(LogLock());
    for (auto& l : Log())
      if (l.Msg == WM_DESTROY || l.Msg == WM_NCDESTROY) seq.emplace_back(l.Hwnd, l.Msg);
  }
  std::vector<std::pair<HWND, UINT>> want = {{p, WM_DESTROY}, {c, WM_DESTROY}, {g, WM_DESTROY},
                                             {g, WM_NCDESTROY}, {c, WM_NCDESTROY}, {p, WM_NCDESTROY}};
  EXPECT_EQ(seq, want);
  EXPECT_FALSE(IsWindow(p));
  EXPECT_FALSE(IsWindow(c));
  EXPECT_FALSE(IsWindow(g));
  // Destroying a child alone tells its parent.
  HWND p2 = MakeTop(0, 0, 100, 100);
  HWND c2 = MakeChild(p2, 0, 0, 10, 10, WS_CHILD | WS_VISIBLE, 9);
  ClearLog();
  DestroyWindow(c2);
  std::lock_guard<std::mutex> lk(LogLock());
  int notes = 0;
  for (auto& l : Log())
    if (l.Hwnd == p2 && l.Msg == WM_PARENTNOTIFY && l.WParam == MAKEWPARAM(WM_DESTROY, 9) && l.LParam == HwndValue(c2)) ++notes;
  EXPECT_EQ(notes, 1);
}

TEST_F(Platform_Window, DefaultProcedureBubblesWheelAndContextMenu) {
  HWND p = MakeTop(0, 0, 100, 100);
  HWND c = MakeChild(p, 0, 0, 10, 10);
  ClearLog();
  // The child does not handle wheel or context-menu messages, so default processing passes each
  // one to the parent, where it is logged.
  SendMessageW(c, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(5, 5));
  SendMessageW(c, WM_CONTEXTMENU, WPARAM(HwndValue(c)), MAKELPARAM(5, 5));
  EXPECT_EQ(MessagesOf(p, {WM_MOUSEWHEEL, WM_CONTEXTMENU}), (std::vector<UINT>{WM_MOUSEWHEEL, WM_CONTEXTMENU}));
  // This value is only stored by WM_SETICON and handed back by WM_GETICON in this test.
  HICON icon = reinterpret_cast<HICON>(uintptr_t(0x1234));
  // WM_SETICON returns the previous icon of that kind, none yet; with kind 1 set, WM_GETICON for
  // kind 0 still returns none, so the two kinds are kept apart.
  EXPECT_EQ(SendMessageW(p, WM_SETICON, 1, reinterpret_cast<LPARAM>(icon)), 0);
  EXPECT_EQ(SendMessageW(p, WM_GETICON, 1, 0), reinterpret_cast<LRESULT>(icon));
  EXPECT_EQ(SendMessageW(p, WM_GETICON, 0, 0), 0);
  HDC dc = GetDC(p);
  // Default WM_CTLCOLOREDIT returns the window-colour system brush and, as the next check shows,
  // sets that colour as the background of the passed device context.
  EXPECT_EQ(SendMessageW(p, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0),
            reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW)));
  EXPECT_EQ(GetBkColor(dc), GetSysColor(COLOR_WINDOW));
  ReleaseDC(p, dc);
}

TEST_F(Platform_Window, ZOrderKeepsTheTopmostBandInFront) {
  HWND a = MakeTop(0, 0, 10, 10);
  HWND t = MakeTop(0, 0, 10, 10, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
  HWND b = MakeTop(0, 0, 10, 10);
  // t is created second but comes first: the topmost band lies in front, and the newer b sits
  // above the older a in the other band.
  EXPECT_EQ(GetTopWindow(nullptr), t);
  EXPECT_EQ(GetWindow(t, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
  // HWND_TOP lifts a only to the top of its own band, right under t.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(t, GW_HWNDNEXT), a);
  // HWND_NOTOPMOST moves t out of the topmost band and clears WS_EX_TOPMOST from its extended
  // style.
  SetWindowPos(t, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(GetWindowLongPtrW(t, GWL_EXSTYLE) & WS_EX_TOPMOST);
  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // b is now the only topmost window, so moving a to HWND_TOP still leaves b first.
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetTopWindow(nullptr), b);
  // Children: creation order is z-order from the top; HWND_BOTTOM moves last.
  HWND c1 = MakeChild(a, 0, 0, 1, 1), c2 = MakeChild(a, 0, 0, 1, 1);
  EXPECT_EQ(GetWindow(a, GW_CHILD), c1);
  SetWindowPos(c1, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // c1, sent to the bottom, is no longer the first child; c2 now is.
  EXPECT_EQ(GetWindow(a, GW_CHILD), c2);
  EXPECT_EQ(GetAncestor(c1, GA_ROOT), a);
  // A top-level window's GA_PARENT is the desktop window, while GA_ROOT of a child stops at the
  // top-level window a.
  EXPECT_EQ(GetAncestor(a, GA_PARENT), GetDesktopWindow());
}

TEST_F(Platform_Window, ParentsOwnersAndCoordinates) {
  HWND owner = MakeTop(100, 100, 300, 200);
  HWND popup = CreateWindowExW(0, TestClass(), u"pop", WS_POPUP, 0, 0, 50, 50, owner, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
  EXPECT_EQ(GetParent(popup), owner);  // a pop-up's parent is its owner
  HWND child = MakeChild(owner, 10, 20, 30, 40);
  POINT pts[2] = {{0, 0}, {5, 5}};
  // The child at 10,20 inside an owner at 100,100 maps to 110,120, so the owner's client starts at
  // its window corner.
  MapWindowPoints(child, nullptr, pts, 2);
  EXPECT_EQ(pts[0], TPoint(110, 120));
  EXPECT_EQ(pts[1], TPoint(115, 125));
  HWND other = MakeTop(0, 0, 100, 100);
  // SetParent returns the old parent; the child keeps its offset 10,20 in the new parent, which
  // sits at 0,0, so its origin maps to 10,20.
  EXPECT_EQ(SetParent(child, other), owner);
  EXPECT_EQ(GetParent(child), other);
  POINT p(0, 0);
  ClientToScreen(child, &p);
  EXPECT_EQ(p, TPoint(10, 20));
  EXPECT_EQ(SetParent(other, child), nullptr);  // no cycles
  // Destroying the owner takes its owned windows along.
  DestroyWindow(owner);
  // The owned pop-up goes with its owner, while the child, now under other, survives.
  EXPECT_FALSE(IsWindow(popup));
  EXPECT_TRUE(IsWindow(child));
}

TEST_F(Platform_Window, TextLongsAndSubclassing) {
  HWND h = MakeTop(0, 0, 10, 10);
  EXPECT_TRUE(SetWindowTextW(h, u"Hello"));
  char16_t buf[4];
  // The count 4 includes room for the terminator, so three characters are copied and 3 returned,
  // while the length reports all 5.
  EXPECT_EQ(GetWindowTextW(h, buf, 4), 3);
  EXPECT_EQ(String(buf), u"Hel");
  EXPECT_EQ(GetWindowTextLengthW(h), 5);
  SetWindowLongPtrW(h, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), 1234);
  // A method subclasses the window and passes on what it does not handle.
  auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC));
  int seen = 0;
  // MakeObjectInstance turns the lambda into a window procedure; it answers WM_USER + 1 with 42
  // and hands every other message to old through CallWindowProcW.
  WNDPROC sub = MakeObjectInstance([&](TMessage& m) {
    if (m.Msg == WM_USER + 1) {
      ++seen;
      m.Result = 42;
      return;
    }
    m.Result = CallWindowProcW(old, h, m.Msg, m.WParam, m.LParam);
  });
  // Setting GWLP_WNDPROC returns the procedure it replaces, which is old.
  EXPECT_EQ(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sub)), reinterpret_cast<LONG_PTR>(old));
  EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 42);
  EXPECT_EQ(GetWindowText(h), u"Hello");  // WM_GETTEXT went through to the old procedure
  EXPECT_EQ(seen, 1);
  // The old procedure is put back before the instance is freed, so the window never calls into
  // freed code.
  SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  FreeObjectInstance(sub);
  // Style changes announce themselves.
  ClearLog();
  SetWindowLongPtrW(h, GWL_STYLE, LONG_PTR(WS_POPUP | WS_VISIBLE | WS_BORDER));
  EXPECT_EQ(MessagesOf(h, {WM_STYLECHANGING, WM_STYLECHANGED}), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
  EXPECT_TRUE(GetWindowLongPtrW(h, GWL_STYLE) & WS_BORDER);
}

TEST_F(Platform_Window, UtilityWindowsAndRegisteredMessages) {
  // Names are matched without regard to case, so both spellings get the same number, from 0xC000
  // up.
  UINT a = RegisterWindowMessageW(u"QnPing"), b = RegisterWindowMessageW(u"qnping");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(a, b);
  EXPECT_NE(RegisterWindowMessageW(u"QnPong"), a);
  std::vector<UINT> got;
  // Every message reaches the lambda, which answers 5 to all and records those from WM_USER up;
  // the registered number a lies above WM_USER and is recorded.
  HWND u = AllocateHWnd([&](TMessage& m) {
    if (m.Msg >= WM_USER) got.push_back(m.Msg);
    m.Result = 5;
  });
  ASSERT_TRUE(u);
  EXPECT_EQ(SendMessageW(u, a, 0, 0), 5);
  // A posted message is recorded only once Pump dispatches it.
  PostMessageW(u, WM_USER + 3, 0, 0);
  Pump();
  EXPECT_EQ(got, (std::vector<UINT>{a, WM_USER + 3}));
  // Utility windows are not top-level windows: broadcasts and EnumWindows skip them.
  std::vector<HWND> tops;
  EnumWindows(EnumCollect, reinterpret_cast<LPARAM>(&tops));
  EXPECT_EQ(std::count(tops.begin(), tops.end(), u), 0);
  HWND t = MakeTop(0, 0, 1, 1);
  ClearLog();
  SendMessageW(HWND_BROADCAST, a, 1, 2);
  // The broadcast reaches the top-level window t once, and got stays at two, so the utility window
  // did not receive it.
  EXPECT_EQ(MessagesOf(t, {a}).size(), 1u);
  EXPECT_EQ(got.size(), 2u);
  DeallocateHWnd(u);
  EXPECT_FALSE(IsWindow(u));
  // The test window is found by its class and the title "top" that MakeTop gives it.
  EXPECT_EQ(FindWindowW(u"QnTestWnd", u"top"), t);
}

TEST_F(Platform_Window, ShowStatesAndEmptyNonClientAnswer) {
  HWND h = MakeTop(100, 100, 300, 200, WS_OVERLAPPEDWINDOW);
  // ShowWindow returns whether the window was visible before: false here, as it was created
  // without WS_VISIBLE, and true for SW_HIDE below.
  EXPECT_FALSE(ShowWindow(h, SW_SHOWNA));
  EXPECT_TRUE(IsWindowVisible(h));
  ShowWindow(h, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(h));
  RECT r, work;
  GetWindowRect(h, &r);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // A maximized window overhangs the work area by its 8-pixel border on every side.
  EXPECT_EQ(r, TRect(work.Left - 8, work.Top - 8, work.Right + 8, work.Bottom + 8));
  ShowWindow(h, SW_RESTORE);
  GetWindowRect(h, &r);
  // Restoring brings back the place and size from before maximizing: 100 + 300 = 400 and 100 + 200
  // = 300.
  EXPECT_EQ(r, TRect(100, 100, 400, 300));
  ShowWindow(h, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(h));
  ShowWindow(h, SW_RESTORE);
  EXPECT_TRUE(ShowWindow(h, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(h));
  // A window that answers WM_NCCALCSIZE by doing nothing has client = window.
  HWND bare = MakeTop(0, 0, 120, 80, WS_OVERLAPPEDWINDOW | WS_VSCROLL);
  // The handler claims WM_NCCALCSIZE and returns 0 without touching the rectangle, and
  // SWP_FRAMECHANGED makes the frame be worked out again, so the client becomes the full 120 by 80
  // despite the frame and WS_VSCROLL.
  SetHandler(bare, [](HWND, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
    handled = msg == WM_NCCALCSIZE;
    return 0;
  });
  SetWindowPos(bare, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  GetClientRect(bare, &r);
  EXPECT_EQ(r, TRect(0, 0, 120, 80));
  EnableWindow(bare, false);
  EXPECT_FALSE(IsWindowEnabled(bare));
  // Disabling sends exactly one WM_ENABLE.
  EXPECT_EQ(MessagesOf(bare, {WM_ENABLE}).size(), 1u);
}

TEST_F(Platform_Window, ScrollBarStateKeepsThePlatformsConventions) {
  HWND h = MakeTop(0, 0, 200, 200, WS_POPUP | WS_VISIBLE);
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 30;
  si.nPos = 95;
  // The largest position is nMax - nPage + 1 = 99 - 30 + 1 = 70, so 95 is clamped and 70 returned.
  EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si, true), 70);  // the position stops a page before the end
  EXPECT_TRUE(GetWindowLongPtrW(h, GWL_STYLE) & WS_VSCROLL);  // a range to scroll shows the bar
  RECT cr;
  GetClientRect(h, &cr);
  // The shown vertical bar takes its width off the client.
  EXPECT_EQ(cr.Right, 200 - GetSystemMetrics(SM_CXVSCROLL));
  si.nPage = 500;  // larger than the range: clamped, and nothing left to scroll
  si.fMask = SIF_PAGE;
  SetScrollInfo(h, SB_VERT, &si, true);
  SCROLLINFO got;
  got.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &got));
  // The range 0..99 holds 100 units, so the page is clamped to 100 and the largest position
  // becomes 99 - 100 + 1 = 0, moving the position to 0 and hiding the bar.
  EXPECT_EQ(got.nPage, 100u);
  EXPECT_EQ(got.nPos, 0);
  EXPECT_FALSE(GetWindowLongPtrW(h, GWL_STYLE) & WS_VSCROLL);
  // SetScrollPos returns the previous position, 0 for a bar never set.
  EXPECT_EQ(SetScrollPos(h, SB_HORZ, 5, false), 0);
  SetScrollRange(h, SB_HORZ, 10, 20, false);
  int mn, mx;
  GetScrollRange(h, SB_HORZ, &mn, &mx);
  EXPECT_EQ(mn, 10);
  EXPECT_EQ(mx, 20);
  // Setting the range 10..20 pulls the earlier position of 5 up to the new minimum.
  EXPECT_EQ(GetScrollPos(h, SB_HORZ), 10);
  EXPECT_TRUE(EnableScrollBar(h, SB_HORZ, ESB_DISABLE_BOTH));
  // The second call returns false because the bar is already disabled and nothing changes.
  EXPECT_FALSE(EnableScrollBar(h, SB_HORZ, ESB_DISABLE_BOTH));
}

TEST_F(Platform_Window, SystemInformationAndOverrides) {
  // These are the defaults of the test platform's single screen; SetSystemMetric below replaces
  // one value for later calls.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
  EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 23);
  SetSystemMetric(SM_CXVSCROLL, 20);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 20);
  UINT lines = 0;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
  EXPECT_EQ(lines, 3u);
  int32_t fade = 0;
  SystemParametersInfoW(SPI_GETSELECTIONFADE, 0, &fade, 0);
  EXPECT_EQ(fade, 1);
  // SPI_SETSELECTIONFADE takes its new value from the pointer argument, so nullptr turns the
  // effect off.
  SystemParametersInfoW(SPI_SETSELECTIONFADE, 0, nullptr, 0);
  SystemParametersInfoW(SPI_GETSELECTIONFADE, 0, &fade, 0);
  EXPECT_EQ(fade, 0);
  EXPECT_EQ(HIWORD(GetComCtlVersion()), 6);
  NONCLIENTMETRICSW ncm;
  // The record's size goes both in cbSize and as the second argument; a size of 12, as below, is
  // refused.
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0));
  EXPECT_EQ(ncm.iScrollWidth, 20);  // follows the override above
  // The caption height here is one less than SM_CYCAPTION, 22 against 23.
  EXPECT_EQ(ncm.iCaptionHeight + 1, GetSystemMetrics(SM_CYCAPTION));
  EXPECT_EQ(String(ncm.lfMessageFont.lfFaceName), u"Segoe UI");
  ncm.cbSize = 12;
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 12, &ncm, 0));
  EXPECT_EQ(GetSystemDefaultLCID(), 0x0409u);
  EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, u"?"), u".");
  // The decimal separator follows the locale set here, and an entry set with SetLocaleInfo then
  // replaces the locale's own short date format.
  SetSystemLocale(0x0407);
  EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, u"?"), u",");
  SetLocaleInfo(LOCALE_SSHORTDATE, u"yyyy-MM-dd");
  EXPECT_EQ(GetLocaleStr(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, u""), u"yyyy-MM-dd");
  char16_t small[2];
  // Two characters cannot hold the long date format, so 0 is returned and
  // ERROR_INSUFFICIENT_BUFFER set.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLONGDATE, small, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  HWND h = MakeTop(0, 0, 10, 10);
  DWORD pid = 0;
  // The window belongs to the thread that created it, the test's own thread.
  EXPECT_EQ(GetWindowThreadProcessId(h, &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, GetCurrentProcessId());
}

TEST_F(Platform_Window, MonitorsFollowTheScreenConfiguration) {
  TMonitorConfig a, b;
  // a gives no work area, and the primary's work area comes back as 0,0,1000,760, 40 pixels
  // shorter than its bounds; b gives its own.
  a.Bounds = TRect(0, 0, 1000, 800);
  a.Primary = true;
  b.Bounds = TRect(1000, 0, 1800, 600);
  b.WorkArea = TRect(1000, 0, 1800, 580);
  SetScreenConfiguration({a, b});
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  // The virtual screen spans the union of both monitors, 0 to 1800.
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1800);
  HMONITOR m2 = MonitorFromPoint(TPoint(1500, 10), MONITOR_DEFAULTTONULL);
  ASSERT_TRUE(m2);
  MONITORINFOEXW mi;
  ASSERT_TRUE(GetMonitorInfoW(m2, &mi));
  EXPECT_EQ(mi.rcWork, TRect(1000, 0, 1800, 580));
  // dwFlags is zero because b is not the primary monitor.
  EXPECT_EQ(mi.dwFlags, 0u);
  EXPECT_EQ(String(mi.szDevice), u"\\\\.\\DISPLAY2");
  EXPECT_EQ(MonitorFromPoint(TPoint(5000, 5000), MONITOR_DEFAULTTONULL), nullptr);
  // A point off every monitor gives null with MONITOR_DEFAULTTONULL and the closest monitor, b,
  // with MONITOR_DEFAULTTONEAREST.
  EXPECT_EQ(MonitorFromPoint(TPoint(5000, 10), MONITOR_DEFAULTTONEAREST), m2);
  HWND h = MakeTop(900, 0, 400, 100);  // mostly on the second monitor
  // The window spans 900 to 1300: 100 pixels on a and 300 on b, so b has the larger share.
  EXPECT_EQ(MonitorFromWindow(h, MONITOR_DEFAULTTONULL), m2);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_EQ(work, TRect(0, 0, 1000, 760));
  std::vector<TRect> seen;
  EnumDisplayMonitors(nullptr, nullptr, [](HMONITOR, HDC, RECT* r, LPARAM p) {
    reinterpret_cast<std::vector<TRect>*>(p)->push_back(*r);
    return true;
  }, reinterpret_cast<LPARAM>(&seen));
  // Monitors are enumerated in configuration order, each with its bounds.
  EXPECT_EQ(seen, (std::vector<TRect>{a.Bounds, b.Bounds}));
  // Resetting returns to the single default screen.
  ResetScreenConfiguration();
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
}

}  // namespace

}  // namespace t_window_test
