// The X11 display against a private X server (Xvfb on a free display
// number): what the window shows, real input arriving as window messages,
// closing the window, and the server going away. Skipped with a message
// where no Xvfb starts or the build has no X11 display.
#include <gtest/gtest.h>

#include "platform/desktop/Display.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/common/Xvfb.h"
#include "tests/platform/user/UserTestSupport.h"

#ifdef QN_HAVE_X11
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "platform/desktop/DesktopInternal.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Dialogs.h"
#endif

namespace t_x11_display_test {

using namespace vcl;
using namespace usertest;

namespace {

#ifdef QN_HAVE_X11

using xtest::Person;
using xtest::Xvfb;

class Platform_X11Display : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    ResetInput();
    SetVirtualClock(false);
    SetScreenSize(640, 480);
    std::string why;
    if (!server_.Start(why)) GTEST_SKIP() << "no X server for the X11 display tests: " << why;
    StartX11Display(server_.Name());
    info_ = DisplayInfo();
    person_ = std::make_unique<Person>(server_.Name());
    ASSERT_TRUE(person_->Ok());
  }
  void TearDown() override {
    person_.reset();
    StopDisplay();
    server_.Kill();
    ReleaseCapture();
    SetFocus(nullptr);
    ResetInput();
    ResetScreenConfiguration();
    ServerTest::TearDown();
  }
  // Runs the message loop, waiting the way programs wait (on the display),
  // until done says so or two seconds have passed. Returns done's last word.
  bool RunUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      MsgWaitForMultipleObjects(0, nullptr, false, 50, QS_ALLINPUT);
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
          quit_ = int(m.wParam);
          continue;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
    return true;
  }
  // The window's pixels equal the composed screen's colours.
  void ExpectShowsScreen(const char* when) {
    TScreenImage screen = CaptureScreen();
    TScreenImage shown = person_->Read(info_.Window, info_.Width, info_.Height);
    ASSERT_EQ(shown.Width, screen.Width) << when;
    ASSERT_EQ(shown.Height, screen.Height) << when;
    const TRect wrong = xtest::Difference(screen, shown);
    EXPECT_TRUE(wrong.IsEmpty()) << when << ": differs in (" << wrong.Left << ", " << wrong.Top << ")-(" << wrong.Right
                                 << ", " << wrong.Bottom << ")";
  }
  Xvfb server_;
  std::unique_ptr<Person> person_;
  TDisplayInfo info_;
  int quit_ = -1;
};

// A dialog of 316x239 centred on the screen.
class TCentredForm : public TForm {
  QN_CLASS_CREATE(TCentredForm, TForm, TComponent)
 public:
  explicit TCentredForm(TComponent* AOwner) : TForm(AOwner) {}
  QN_PUBLISHED(TCentredForm) {}
};

const std::string kCentredForm = R"(object CentredForm: TCentredForm
  BorderStyle = bsDialog
  Width = 316
  Height = 239
  Position = poScreenCenter
  object Ok: TButton
    Left = 100
    Top = 60
    Width = 80
    Height = 30
    ModalResult = 1
  end
end
)";

void Fill(HWND h, COLORREF c) {
  SetHandler(h, [c](HWND w, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
    handled = false;
    if (msg != WM_PAINT) return 0;
    handled = true;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    HBRUSH b = CreateSolidBrush(c);
    RECT r;
    GetClientRect(w, &r);
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(w, &ps);
    return 0;
  });
}

TEST_F(Platform_X11Display, WindowShowsTheComposedScreenThroughPaintsMovesAndLayers) {
  EXPECT_EQ(info_.Width, 640);
  EXPECT_EQ(info_.Height, 480);
  HWND a = MakeTop(20, 30, 200, 150, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND b = MakeTop(150, 100, 180, 120);
  Fill(b, RGB(200, 40, 40));
  HWND child = MakeChild(b, 10, 10, 60, 30);
  Fill(child, RGB(30, 160, 60));
  Pump();
  PresentDisplay();
  ExpectShowsScreen("after painting");

  // Only what changed travels: a moved window shows where it went and
  // uncovers what it hid.
  SetWindowPos(b, nullptr, 300, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  int64_t sent = PresentDisplay();
  EXPECT_LT(sent, 640 * 480 / 2);
  ExpectShowsScreen("after a move");

  // A repaint of one child sends about that child.
  Fill(child, RGB(250, 220, 0));
  InvalidateRect(child, nullptr, true);
  Pump();
  sent = PresentDisplay();
  EXPECT_LE(sent, 60 * 30 * 2);
  ExpectShowsScreen("after a child repainted");

  // A layered window at half opacity, then a new picture.
  HWND l = MakeTop(60, 60, 120, 90, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED);
  Fill(l, RGB(0, 0, 255));
  SetLayeredWindowAttributes(l, 0, 128, LWA_ALPHA);
  Pump();
  PresentDisplay();
  ExpectShowsScreen("after a layered window appeared");
  SetLayeredWindowAttributes(l, 0, 40, LWA_ALPHA);
  Pump();
  PresentDisplay();
  ExpectShowsScreen("after the layered window faded");
  DestroyWindow(l);
  DestroyWindow(a);
  Pump();
  PresentDisplay();
  ExpectShowsScreen("after windows went");

  // A shaped window keeps its shape where it moves: its corners show the
  // desktop, its middle its own colour.
  HWND round = MakeTop(400, 40, 160, 100);
  Fill(round, RGB(250, 248, 240));
  SetWindowRgn(round, CreateRoundRectRgn(0, 0, 161, 101, 40, 40), true);
  Pump();
  SetWindowPos(round, nullptr, 60, 330, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump();
  PresentDisplay();
  ExpectShowsScreen("after a shaped window moved");
  {
    const TScreenImage x = person_->Read(info_.Window, info_.Width, info_.Height);
    const COLORREF d = GetDesktopColor();
    const uint32_t desktop = uint32_t((d & 255) << 16 | (d & 0xFF00) | (d >> 16 & 255));
    for (const TPoint corner : {TPoint(60, 330), TPoint(219, 330), TPoint(60, 429), TPoint(219, 429)})
      EXPECT_EQ(x.Pixel(corner.X, corner.Y) & 0xFFFFFF, desktop) << corner.X << ", " << corner.Y;
    EXPECT_EQ(x.Pixel(140, 380) & 0xFFFFFF, 0xFAF8F0u);
  }
  DestroyWindow(round);
  Pump();

  // A page's desktop colour, shown with its window and put back once the
  // window is gone: the colour covers the whole screen each time.
  const COLORREF desktop = GetDesktopColor();
  HWND page = nullptr;
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"after a new desktop colour", [] { SetDesktopColor(RGB(46, 62, 84)); }},
      {"after a window on the new colour", [&] { page = MakeTop(40, 40, 120, 300); }},
      {"after the window went", [&] { DestroyWindow(page); }},
      {"after the colour came back", [&] { SetDesktopColor(desktop); }},
  };
  for (auto& [when, step] : steps) {
    step();
    // The frames the loop shows by itself, not one asked for.
    const auto later = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    RunUntil([&] { return std::chrono::steady_clock::now() > later; });
    ExpectShowsScreen(when);
  }
  SetDesktopColor(0xFFFFFFFF);
}

TEST_F(Platform_X11Display, WithoutSharedMemoryFramesGoThroughPutImage) {
  EXPECT_TRUE(info_.SharedMemory);  // Xvfb offers it
  StopDisplay();
  setenv("QN_X11_NO_SHM", "1", 1);
  StartX11Display(server_.Name());
  unsetenv("QN_X11_NO_SHM");
  info_ = DisplayInfo();
  EXPECT_FALSE(info_.SharedMemory);
  HWND a = MakeTop(100, 80, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Fill(MakeChild(a, 20, 20, 100, 50), RGB(10, 120, 200));
  Pump();
  PresentDisplay();
  ExpectShowsScreen("through PutImage");
  SetWindowPos(a, nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Pump();
  PresentDisplay();
  ExpectShowsScreen("through PutImage after a move");
}

TEST_F(Platform_X11Display, PointerAndKeysArriveAsTheMessagesOfTheWindowsUnderThem) {
  auto* form = new TForm(Application);
  form->SetPosition(poDesigned);
  form->SetBounds(40, 40, 300, 200);
  int clicks = 0;
  auto* button = new TButton(form);
  button->SetParent(form);
  button->SetCaption(u"Press");
  button->SetBounds(20, 20, 100, 30);
  button->SetOnClick([&](TObject*) { ++clicks; });
  form->Show();
  Pump();

  // A click through the X server fires the button.
  TPoint at = button->ClientToScreen(TPoint(50, 15));
  person_->MoveTo(at.X, at.Y);
  person_->Button(1, true);
  person_->Button(1, false);
  EXPECT_TRUE(RunUntil([&] { return clicks == 1; }));

  // Typing "Ab" into a focused window: keys, then characters, in order.
  HWND edit = MakeChild(form->Handle(), 20, 80, 200, 24);
  SetFocus(edit);
  Pump();
  ClearLog();
  person_->Focus(info_.Window);
  person_->Key(0xffe1, true);  // Shift_L
  person_->Key('a', true);
  person_->Key('a', false);
  person_->Key(0xffe1, false);
  person_->Key('b', true);
  person_->Key('b', false);
  auto typed = [&] {
    std::vector<std::pair<UINT, WPARAM>> v;
    std::lock_guard<std::mutex> lk(LogLock());
    for (auto& m : Log())
      if (m.Hwnd == edit && (m.Msg == WM_KEYDOWN || m.Msg == WM_CHAR)) v.push_back({m.Msg, m.WParam});
    return v;
  };
  EXPECT_TRUE(RunUntil([&] { return typed().size() >= 5; }));
  std::vector<std::pair<UINT, WPARAM>> want = {
      {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'A'}, {WM_CHAR, 'A'}, {WM_KEYDOWN, 'B'}, {WM_CHAR, 'b'}};
  EXPECT_EQ(typed(), want);

  // A loop whose timer is always due (its tick outlasts its period) and
  // that never waits still gets the keys: input comes before timers.
  ClearLog();
  SetTimer(form->Handle(), 77, 5,
           [](HWND, UINT, UINT_PTR, DWORD) { std::this_thread::sleep_for(std::chrono::milliseconds(15)); });
  person_->Key('c', true);
  person_->Key('c', false);
  int ticks = 0;
  while (ticks < 300 && typed().empty()) {
    MSG m;
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) continue;
    if (m.message == WM_TIMER) ++ticks;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  KillTimer(form->Handle(), 77);
  EXPECT_FALSE(typed().empty()) << "the key never came through " << ticks << " ticks";

  // The wheel turns for the focus window.
  ClearLog();
  person_->Button(4, true);
  person_->Button(4, false);
  person_->Button(5, true);
  person_->Button(5, false);
  auto wheels = [&] {
    std::vector<int> v;
    std::lock_guard<std::mutex> lk(LogLock());
    for (auto& m : Log())
      if (m.Hwnd == edit && m.Msg == WM_MOUSEWHEEL) v.push_back(int(int16_t(HIWORD(m.WParam))));
    return v;
  };
  EXPECT_TRUE(RunUntil([&] { return wheels().size() >= 2; }));
  EXPECT_EQ(wheels(), (std::vector<int>{WHEEL_DELTA, -WHEEL_DELTA}));
  delete form;
}

// A title-bar button lit while the pointer is on it goes dark when the
// pointer leaves the display's window straight from it, onto the root window
// or onto another program's window: no motion follows such a leave, and the
// pointer then lies on no window of ours until it comes back.
TEST_F(Platform_X11Display, ATitleButtonLitByThePointerGoesDarkWhenThePointerLeavesTheDisplay) {
  HWND top = MakeTop(440, 60, 200, 120);  // its close button at the window's right edge
  bool hot = false;
  SetHandler(top, [&](HWND h, UINT msg, WPARAM wp, LPARAM lp, bool& handled) -> LRESULT {
    handled = true;
    if (msg == WM_NCHITTEST) {
      POINT p(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      ScreenToClient(h, &p);
      return p.Y >= 24 ? HTCLIENT : p.X >= 170 ? HTCLOSE : HTCAPTION;
    }
    if (msg == WM_NCMOUSEMOVE || msg == WM_NCMOUSELEAVE) {
      TRACKMOUSEEVENT t{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_NONCLIENT, h, 0};
      if (msg == WM_NCMOUSEMOVE) TrackMouseEvent(&t);
      if (hot != (msg == WM_NCMOUSEMOVE && wp == HTCLOSE)) InvalidateRect(h, nullptr, false);
      hot = msg == WM_NCMOUSEMOVE && wp == HTCLOSE;
      return 0;
    }
    if (msg != WM_PAINT) {
      handled = false;
      return 0;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH b = CreateSolidBrush(hot ? RGB(220, 40, 40) : RGB(90, 100, 120));
    RECT r{170, 0, 200, 24};
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  });
  Pump();
  const auto shown = [&] {
    PresentDisplay();
    return person_->Read(info_.Window, info_.Width, info_.Height).Pixel(625, 72);
  };
  const std::pair<const char*, std::function<void()>> exits[] = {
      {"onto the root window", [&] { person_->MoveTo(800, 72); }},
      {"onto another program's window", [&] {
         person_->Show(100, 300, 300, 150);
         person_->MoveTo(200, 350);
       }},
  };
  for (const auto& [where, leave] : exits) {
    person_->MoveTo(625, 72);
    EXPECT_TRUE(RunUntil([&] { return hot; })) << where;
    EXPECT_EQ(shown(), 0xDC2828u) << where;
    leave();
    EXPECT_TRUE(RunUntil([&] { return !hot; })) << "left " << where;
    EXPECT_EQ(shown(), 0x5A6478u) << "left " << where;
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(WindowFromPoint(p), nullptr) << "left " << where;
  }
}

// The same keys, by where they sit, type what the layout of the moment
// says: a layout set while the program runs (setxkbmap) and a switch
// between the layouts of one keyboard (as a desktop's layout indicator
// makes it) reach the keys that follow.
TEST_F(Platform_X11Display, KeysTypeWhatTheLayoutOfTheMomentPutsOnThem) {
  HWND top = MakeTop(40, 40, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND edit = MakeChild(top, 20, 20, 200, 24);
  SetFocus(edit);
  Pump();
  person_->Focus(info_.Window);
  std::string why;
  if (!server_.SetLayout("us", why)) GTEST_SKIP() << why;
  std::vector<uint8_t> keys;
  for (uint32_t sym : {'y', 'z', '[', '-'}) keys.push_back(person_->KeycodeOf(sym));
  ASSERT_EQ(std::count(keys.begin(), keys.end(), 0), 0);
  auto typed = [&] {
    std::u16string v;
    std::lock_guard<std::mutex> lk(LogLock());
    for (auto& m : Log())
      if (m.Hwnd == edit && m.Msg == WM_CHAR) v += char16_t(m.WParam);
    return v;
  };
  const struct {
    std::string Layouts;  // empty: as they were
    int Group;            // -1: as setxkbmap leaves it
    std::u16string Want;
  } steps[] = {
      {"us", -1, u"yz[-"}, {"de", -1, u"zy\u00fc\u00df"}, {"us", -1, u"yz[-"},
      {"us,de", 1, u"zy\u00fc\u00df"}, {"", 0, u"yz[-"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Layouts + " group " + std::to_string(s.Group));
    if (!s.Layouts.empty()) {
      ASSERT_TRUE(server_.SetLayout(s.Layouts, why)) << why;
    }
    if (s.Group >= 0) {
      ASSERT_TRUE(person_->LockGroup(uint8_t(s.Group)));
    }
    ClearLog();
    for (uint8_t k : keys) {
      person_->KeyAt(k, true);
      person_->KeyAt(k, false);
    }
    EXPECT_TRUE(RunUntil([&] { return typed().size() >= s.Want.size(); }));
    EXPECT_EQ(ToUtf8(typed()), ToUtf8(s.Want));
  }
}

TEST_F(Platform_X11Display, ClosingTheWindowClosesTheFormsAndEndsTheLoop) {
  HWND a = MakeTop(10, 10, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND b = MakeTop(250, 10, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND hiddenForm = MakeTop(10, 200, 200, 100, WS_OVERLAPPEDWINDOW);
  Pump();
  ClearLog();
  person_->AskToClose(info_.Window);
  EXPECT_TRUE(RunUntil([&] { return quit_ >= 0; }));
  EXPECT_EQ(quit_, 0);
  EXPECT_EQ(MessagesOf(a, {WM_CLOSE}).size(), 1u);
  EXPECT_EQ(MessagesOf(b, {WM_CLOSE}).size(), 1u);
  EXPECT_TRUE(MessagesOf(hiddenForm, {WM_CLOSE}).empty());
  // The default answer to WM_CLOSE destroys the window.
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(b));
}

TEST_F(Platform_X11Display, ALostServerEndsTheLoopWithItsMessage) {
  MakeTop(10, 10, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  Pump();
  testing::internal::CaptureStderr();
  server_.Kill();
  bool ended = RunUntil([&] { return quit_ >= 0; });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ended);
  EXPECT_EQ(quit_, 1);
  EXPECT_EQ(CurrentDisplay(), TDisplayKind::Headless);
  EXPECT_NE(DisplayError().find("lost the connection to the X display"), std::string::npos);
  EXPECT_NE(err.find("lost the connection"), std::string::npos);
  // The program goes on headless: its windows still paint and compose.
  Pump();
  EXPECT_EQ(CaptureScreen().Width, 640);
}

// The first window a program shows is on the display Run would choose,
// whether it is a modal form or a message box shown before any Run: it
// comes up on the X screen, and a click through the X server ends it. Each
// route starts from a program that has not chosen yet, with DISPLAY naming
// the private server and QN_DISPLAY not set.
TEST_F(Platform_X11Display, AModalFormOrABoxBeforeRunComesUpOnTheDisplayAndEndsByAClick) {
  struct TEnv {
    std::string Display, Want;
    bool HadWant;
    TEnv() : Display(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ""), HadWant(std::getenv("QN_DISPLAY")) {
      if (HadWant) Want = std::getenv("QN_DISPLAY");
    }
    ~TEnv() {
      StopDisplay();
      desktop::StopDisplayAtExit();
      if (Display.empty()) unsetenv("DISPLAY");
      else setenv("DISPLAY", Display.c_str(), 1);
      if (HadWant) setenv("QN_DISPLAY", Want.c_str(), 1);
    }
  } env;
  auto unchosen = [&] {
    StopDisplay();
    desktop::StopDisplayAtExit();  // forgets the choice made
    setenv("DISPLAY", server_.Name().c_str(), 1);
    unsetenv("QN_DISPLAY");
    ASSERT_EQ(CurrentDisplay(), TDisplayKind::Headless);
  };
  // Only the click may end a loop: a loop short of input waits for it (5 s
  // at most, then gives up and the test fails).
  int gaveUp = 0;
  IdleHook idle([&](int) {
    if (MsgWaitForMultipleObjects(0, nullptr, false, 5000, QS_ALLINPUT) != WAIT_TIMEOUT) return true;
    ++gaveUp;
    return false;
  });
  // On the X screen and shown there, then clicked at a point of the screen.
  auto clickOnScreen = [&](const char* what, TPoint at) {
    EXPECT_EQ(CurrentDisplay(), TDisplayKind::X11) << what;
    info_ = DisplayInfo();
    ASSERT_NE(info_.Window, 0u) << what;
    Pump();
    PresentDisplay(true);
    ExpectShowsScreen(what);
    person_->MoveTo(at.X, at.Y);
    person_->Button(1, true);
    person_->Button(1, false);
  };

  unchosen();
  std::unique_ptr<TForm> login(new TForm(nullptr));
  login->SetPosition(poDesigned);
  login->SetBounds(60, 60, 280, 160);
  auto* ok = new TButton(login.get());
  ok->SetParent(login.get());
  ok->SetBounds(100, 60, 80, 30);
  ok->SetModalResult(mrOk);
  SetModalScript([&](TCustomForm*) { clickOnScreen("the modal form", ok->ClientToScreen(TPoint(40, 15))); });
  EXPECT_EQ(login->ShowModal(), mrOk);
  EXPECT_EQ(gaveUp, 0);

  unchosen();
  SetMessageBoxResponder([&](const TMessageBoxCall&) {
    // The box's one button sits at the right of its bottom strip.
    HWND box = ActiveDialogWindow();
    RECT c;
    GetClientRect(box, &c);
    POINT p{c.Right - 12 - 44, c.Bottom - 24};
    ClientToScreen(box, &p);
    clickOnScreen("the message box", p);
    return 0;
  });
  ShowMessage(u"Welcome");
  SetMessageBoxResponder(nullptr);
  EXPECT_EQ(gaveUp, 0);
  EXPECT_EQ(ActiveDialogWindow(), nullptr);

  // A display smaller than the screen a program starts with (1920x1080):
  // a centred form shown before Run, by each route, is centred on the
  // display's work area, whole, and a click there reaches it.
  person_.reset();
  StopDisplay();
  server_.Kill();
  std::string why;
  ASSERT_TRUE(server_.Start(why, "800x600x24")) << why;
  person_ = std::make_unique<Person>(server_.Name());
  ASSERT_TRUE(person_->Ok());
  RegisterClasses({TCentredForm::StaticClass(), TButton::StaticClass()});
  static const std::string hidden = kCentredForm, shown = "object CentredForm: TCentredForm\n  Visible = True\n" +
                                                          kCentredForm.substr(kCentredForm.find('\n') + 1);
  auto centred = [](TCustomForm* f) {
    EXPECT_EQ(CurrentDisplay(), TDisplayKind::X11);
    EXPECT_EQ(Screen->WorkAreaRect(), TRect(0, 0, 800, 560));
    EXPECT_EQ(f->BoundsRect(), TRect(242, 160, 242 + 316, 160 + 239));
  };
  const struct {
    const char* Name;
    std::function<void(TCentredForm*&)> Show;
  } routes[] = {
      {"Show",
       [&](TCentredForm*& f) {
         f = TCustomForm::Create<TCentredForm>(nullptr);
         f->Show();
         centred(f);
       }},
      {"ShowModal",
       [&](TCentredForm*& f) {
         f = TCustomForm::Create<TCentredForm>(nullptr);
         SetModalScript([&](TCustomForm* modal) {
           centred(modal);
           auto* ok = dynamic_cast<TControl*>(modal->FindComponent(u"Ok"));
           clickOnScreen("the centred modal form", ok->ClientToScreen(TPoint(40, 15)));
         });
         EXPECT_EQ(f->ShowModal(), mrOk);
       }},
      {"CreateForm of a form read visible",
       [&](TCentredForm*& f) {
         RegisterFormResource(u"TCentredForm", shown.c_str());
         Application->CreateForm(f);
         Application->RemoveComponent(f);
         EXPECT_TRUE(IsWindowVisible(f->Handle()));
         centred(f);
       }},
  };
  RegisterFormResource(u"TCentredForm", hidden.c_str());
  for (const auto& r : routes) {
    SCOPED_TRACE(r.Name);
    unchosen();
    ResetScreenConfiguration();
    TCentredForm* raw = nullptr;
    r.Show(raw);
    std::unique_ptr<TCentredForm> f(raw);
  }
  EXPECT_EQ(gaveUp, 0);
}

// The save dialog as a person uses it through the X server: Enter with no
// name leaves it open, a double click on a folder goes into it, a click on
// the name field and typing give the name.
TEST_F(Platform_X11Display, AFileDialogTakesClicksAndTypingThroughTheServer) {
  const String dir =
      IncludeTrailingPathDelimiter(GetTempPath() + u"qn_x11_filedialog_" + IntToStr(Integer(::getpid())));
  ForceDirectories(dir + u"sub");
  int gaveUp = 0;
  IdleHook idle([&](int) {
    if (MsgWaitForMultipleObjects(0, nullptr, false, 5000, QS_ALLINPUT) != WAIT_TIMEOUT) return true;
    ++gaveUp;
    return false;
  });
  auto click = [&](HWND w, POINT p, int times) {
    ClientToScreen(w, &p);
    person_->MoveTo(p.X, p.Y);
    for (int i = 0; i < times; ++i) {
      person_->Button(1, true);
      person_->Button(1, false);
    }
  };
  auto key = [&](uint32_t sym) {
    person_->Key(sym, true);
    person_->Key(sym, false);
  };
  SetFileDialogResponder([&](TFileDialogCall&) {
    HWND d = ActiveDialogWindow();
    Pump();
    PresentDisplay(true);
    ExpectShowsScreen("the save dialog");
    person_->Focus(info_.Window);
    key(0xff0d);  // Return, nothing typed
    HWND list = GetDlgItem(d, lst1);
    const int row = int(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    click(list, POINT{8, row / 2}, 2);  // sub/
    click(GetDlgItem(d, edt1), POINT{20, 10}, 1);
    for (uint32_t c : {'m', 'e', 'm', 'o'}) key(c);
    key(0xff0d);
    return false;  // the person answers
  });
  TSaveDialog save(nullptr);
  save.SetInitialDir(dir);
  save.SetDefaultExt(u"txt");
  EXPECT_TRUE(save.Execute());
  SetFileDialogResponder(nullptr);
  EXPECT_EQ(ToUtf8(save.FileName()), ToUtf8(dir + u"sub/memo.txt"));
  EXPECT_EQ(gaveUp, 0);
  RemoveDir(dir + u"sub");
  RemoveDir(dir);
}

#endif

TEST(Platform_DisplayChoice, HeadlessUnlessAskedAndNoX11CodeRunsInTests) {
  // The test programs keep the display headless whatever DISPLAY says.
  EXPECT_EQ(ChooseDisplay(), TDisplayKind::Headless);
  EXPECT_EQ(CurrentDisplay(), TDisplayKind::Headless);
  EXPECT_EQ(PresentDisplay(), 0);
  EXPECT_EQ(DisplayInfo().Window, 0u);
  // A virtual clock never runs on a display.
  SetVirtualClock(true);
  EXPECT_THROW(StartX11Display(":0"), EDisplayError);
  SetVirtualClock(false);
}

}  // namespace

}  // namespace t_x11_display_test
