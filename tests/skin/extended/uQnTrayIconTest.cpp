// The tray icon against the in-process shell: its calls read from the
// shell's log, its callbacks driven by clicks on the taskbar cell, timers on
// the virtual clock; the main form and the application window around it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/desktop/Desktop.h"
#include "platform/rtl/SysUtils.h"
#include "skin/extended/uQnTrayIcon.h"
#include "skin/forms/uQuarnForm.h"
#include "tests/platform/user/UserTestSupport.h"

namespace t_u_qn_tray_icon_test {

using namespace qn;

namespace {

// Packs a COLORREF into the 0xRRGGBB layout used by the shell log's icon pixels. For example,
// RGB(200, 40, 40) becomes 0xC82828, which tests compare against a pixel's low 24 bits.
uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

// Returns a new 16x16 32-bit bitmap filled with one colour, so the centre pixel at index 8 * 16 +
// 8 = 136 carries that colour. The caller owns the bitmap and frees it.
TBitmap* Square(COLORREF c) {
  auto* b = new TBitmap;
  b->SetPixelFormat(TPixelFormat::pf32bit);
  b->SetSize(16, 16);
  b->Canvas()->Brush()->SetColor(TColor(c));
  b->Canvas()->FillRect(TRect(0, 0, 16, 16));
  return b;
}

// Each test starts on a 1024x768 screen with Main shown at (100, 100), size 300x200. The shell log
// is emptied, so Calls only sees what the test itself causes.
class uQnTrayIcon : public usertest::InputServerTest {
 protected:
  TCallRecording Recording;
  void SetUp() override {
    InputServerTest::SetUp();
    SetScreenSize(1024, 768);
    Application->CreateForm(Main);
    Main->SetBounds(100, 100, 300, 200);
    Main->Show();
    usertest::Pump();
    // Drops the shell calls made while the form was set up.
    TakeShellNotifyLog();
  }
  void TearDown() override {
    SetMenuResponder(nullptr);
    SetShellNotifyFailure(false);
    delete Main;  // with its tray icons
    // Undoes the false that the startup test leaves behind.
    Application->SetShowMainForm(true);
    RestartShell();
    usertest::Pump();
    InputServerTest::TearDown();
  }
  // Builds an icon owned by Main from a solid square and shows it. The bitmap is freed at the end
  // of this scope. Pump lets the shell's add be handled before the test goes on.
  TQnTrayIcon* Make(COLORREF c = RGB(200, 40, 40)) {
    auto* t = new TQnTrayIcon(Main);
    std::unique_ptr<TBitmap> b(Square(c));
    TIcon icon;
    t->BitmapToIcon(b.get(), &icon, clFuchsia);
    t->SetIcon(&icon);
    t->SetIconVisible(true);
    usertest::Pump();
    return t;
  }
  // Asks the shell for the icon's cell by handler window and id, and returns its centre. For
  // example, a cell of (900, 740, 916, 756) gives (908, 748).
  POINT Cell(TQnTrayIcon* t) {
    NOTIFYICONIDENTIFIER ni;
    ni.hWnd = t->IconData().hWnd;
    ni.uID = t->IconID();
    RECT r;
    EXPECT_EQ(Shell_NotifyIconGetRect(&ni, &r), S_OK);
    return POINT((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // Press and release come at one point with no clock step between them, so two calls in a row
  // fall within the double-click time.
  void Click(POINT p, int button = VK_LBUTTON) {
    InputMouseMove(p.X, p.Y);
    InputMouseDown(button);
    InputMouseUp(button);
    usertest::Pump();
  }
  // Advances the virtual clock one millisecond at a time and pumps after each step, so a timer
  // fires in the step where it falls due rather than all timers at once.
  void Wait(Integer ms) {
    for (Integer i = 0; i < ms; ++i) {
      AdvanceClock(1);
      usertest::Pump();
    }
  }
  // Empties the whole shell log and keeps only the calls of one action. Calls of other actions are
  // lost, so each use sees only what happened since the previous take.
  static std::vector<TNotifyIconCall> Calls(DWORD action) {
    std::vector<TNotifyIconCall> v;
    for (auto& c : TakeShellNotifyLog())
      if (c.Action == action) v.push_back(c);
    return v;
  }
  TForm* Main = nullptr;
};

// Records mouse events as "down" or "up" followed by the button's ordinal: the tests expect 0 for
// the left button and 1 for the right.
struct TMouseLog {
  std::vector<std::string> Events;
  void Attach(TQnTrayIcon* t) {
    t->SetOnMouseDown([this](TObject*, TMouseButton b, TShiftState, Integer, Integer) {
      Events.push_back(std::string("down") + char('0' + int(b)));
    });
    t->SetOnMouseUp([this](TObject*, TMouseButton b, TShiftState, Integer, Integer) {
      Events.push_back(std::string("up") + char('0' + int(b)));
    });
    t->SetOnClick([this](TObject*) { Events.push_back("click"); });
  }
};

}  // namespace

// Two icons share one handler window (reference count 2) but have distinct ids, so a click on b's
// cell reaches only b, in the order down, click, up.
TEST_F(uQnTrayIcon, IconsShareOneHandlerAndHearOnlyTheirOwnId) {
  TQnTrayIcon* a = Make();
  TQnTrayIcon* b = Make(RGB(40, 60, 200));
  ASSERT_NE(TrayIconHandler(), nullptr);
  EXPECT_EQ(TrayIconHandler()->RefCount(), 2u);
  EXPECT_EQ(a->IconData().hWnd, b->IconData().hWnd);
  EXPECT_NE(a->IconID(), b->IconID());
  TMouseLog la, lb;
  la.Attach(a);
  lb.Attach(b);
  Click(Cell(b));
  EXPECT_TRUE(la.Events.empty());
  EXPECT_EQ(lb.Events, (std::vector<std::string>{"down0", "click", "up0"}));
  // A callback already queued for a goes nowhere once a is gone.
  PostMessageW(TrayIconHandler()->Handle(), MM_TRAYNOTIFY, a->IconID(), WM_LBUTTONDOWN);
  delete a;
  usertest::Pump();
  // The count drops to 1 and exactly one delete call reaches the shell. The queued callback was
  // pumped after a was freed.
  EXPECT_EQ(TrayIconHandler()->RefCount(), 1u);
  EXPECT_EQ(Calls(NIM_DELETE).size(), 1u);
  delete b;
  // Freeing the last icon frees the shared handler too.
  EXPECT_EQ(TrayIconHandler(), nullptr);
}

TEST_F(uQnTrayIcon, PropertiesBecomeShellCallsWithTheirFields) {
  const String title = Application->Title();
  Application->SetTitle(u"Tray test");
  auto* t = new TQnTrayIcon(Main);
  std::unique_ptr<TBitmap> red(Square(RGB(200, 40, 40))), blue(Square(RGB(40, 60, 200)));
  TIcon icon;
  t->BitmapToIcon(red.get(), &icon, clFuchsia);
  t->SetIcon(&icon);
  TakeShellNotifyLog();
  t->SetIconVisible(true);
  auto adds = Calls(NIM_ADD);
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_TRUE(adds[0].Succeeded);
  // The record goes out with the version-2 size, and the callback goes to the shared handler's
  // window under the icon's id.
  EXPECT_EQ(adds[0].Size, NOTIFYICONDATAW_V2_SIZE);
  EXPECT_EQ(adds[0].Wnd, TrayIconHandler()->Handle());
  EXPECT_EQ(adds[0].Id, t->IconID());
  EXPECT_EQ(adds[0].Flags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
  EXPECT_EQ(adds[0].CallbackMessage, MM_TRAYNOTIFY);
  ASSERT_EQ(adds[0].IconPixels.size(), 256u);
  // The centre pixel of the added icon is the red of the square.
  EXPECT_EQ(adds[0].IconPixels[8 * 16 + 8], Rgb(RGB(200, 40, 40)));
  t->SetHint(u"Backup running");
  auto mods = Calls(NIM_MODIFY);
  ASSERT_EQ(mods.size(), 1u);
  EXPECT_EQ(mods[0].Tip, u"Backup running");
  t->SetShowHint(false);
  // Turning the hint off sends an empty tip in the next modify.
  EXPECT_EQ(Calls(NIM_MODIFY).at(0).Tip, u"");
  t->BitmapToIcon(blue.get(), &icon, clFuchsia);
  t->SetIcon(&icon);
  EXPECT_EQ(Calls(NIM_MODIFY).at(0).IconPixels[8 * 16 + 8], Rgb(RGB(40, 60, 200)));
  t->SetBehavior(bhWin2000);
  auto versions = Calls(NIM_SETVERSION);
  ASSERT_EQ(versions.size(), 1u);
  // bhWin2000 sends a set-version call with NOTIFYICON_VERSION.
  EXPECT_EQ(versions[0].TimeoutOrVersion, NOTIFYICON_VERSION);
  EXPECT_TRUE(versions[0].Succeeded);
  t->SetIconVisible(false);
  auto deletes = Calls(NIM_DELETE);
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_TRUE(deletes[0].Succeeded);
  EXPECT_FALSE(t->IconVisible());
  // A shell that refuses.
  SetShellNotifyFailure(true);
  // ShowIcon reports false when the shell call fails.
  EXPECT_FALSE(t->ShowIcon());
  SetShellNotifyFailure(false);
  // Without a title the record carries no tip at all.
  Application->SetTitle(u"");
  auto* untitled = new TQnTrayIcon(Main);
  // The flags are fixed at construction, without NIF_TIP when the title is empty.
  EXPECT_EQ(untitled->IconData().uFlags, NIF_MESSAGE | NIF_ICON);
  Application->SetTitle(title);
}

TEST_F(uQnTrayIcon, ClickAgainstDoubleClickAndTheMenuDefault) {
  TQnTrayIcon* t = Make();
  TMouseLog log;
  log.Attach(t);
  // Without OnDblClick the click comes at the release.
  Click(Cell(t));
  EXPECT_EQ(log.Events, (std::vector<std::string>{"down0", "click", "up0"}));
  log.Events.clear();
  // A second of idle clock keeps the next press from pairing with this click as a double click.
  Wait(1000);
  // With it, one double-click time after the press.
  int dbl = 0, chosen = 0;
  t->SetOnDblClick([&](TObject*) { ++dbl; });
  Click(Cell(t));
  EXPECT_EQ(log.Events, (std::vector<std::string>{"down0", "up0"}));
  // With a double-click time of 500 ms, nothing comes by 480 ms, and the click arrives by 520 ms,
  // one double-click time after the press.
  Wait(Integer(GetDoubleClickTime()) - 20);
  EXPECT_EQ(log.Events.size(), 2u);
  Wait(40);
  EXPECT_EQ(log.Events, (std::vector<std::string>{"down0", "up0", "click"}));
  log.Events.clear();
  Wait(1000);
  // A double click: only OnDblClick, and the menu's default item.
  auto* menu = new TPopupMenu(Main);
  for (int i = 0; i < 3; ++i) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(u"Item " + IntToStr(i));
    // Item 1 is the default, so the double click below chooses it and sets chosen to 10 + 1 = 11.
    item->SetDefault(i == 1);
    item->SetOnClick([&chosen, i](TObject*) { chosen = 10 + i; });
    menu->Items()->Add(item);
  }
  t->SetPopupMenu(menu);
  Click(Cell(t));
  Click(Cell(t));
  // Waiting past the double-click time shows that no pending single click fires after the double
  // click.
  Wait(Integer(GetDoubleClickTime()) + 20);
  EXPECT_EQ(dbl, 1);
  EXPECT_EQ(chosen, 11);
  for (auto& e : log.Events) EXPECT_NE(e, "click");
}

TEST_F(uQnTrayIcon, DisabledIconsHearBalloonsOnlyAndRightButtonsByBehaviour) {
  TQnTrayIcon* t = Make();
  TMouseLog log;
  log.Attach(t);
  int shown = 0, hidden = 0, clicked = 0, timedOut = 0;
  // Counts only notifications whose sender is t itself.
  t->SetOnBalloonHintShow([&](TObject* s) { shown += s == t; });
  t->SetOnBalloonHintHide([&](TObject*) { ++hidden; });
  t->SetOnBalloonHintClick([&](TObject*) { ++clicked; });
  t->SetOnBalloonHintTimeout([&](TObject*) { ++timedOut; });
  // Disabled, the click is ignored but the balloon's show and timeout still arrive. A 10-second
  // balloon times out within Wait(10010).
  t->SetEnabled(false);
  Click(Cell(t));
  t->ShowBalloonHint(u"Title", u"Text", bitInfo, 10);
  usertest::Pump();
  EXPECT_TRUE(log.Events.empty());
  EXPECT_EQ(shown, 1);
  Wait(10010);
  EXPECT_EQ(timedOut, 1);
  t->SetEnabled(true);
  Wait(1000);
  // Version 0: the right release is reported as it comes.
  Click(Cell(t), VK_RBUTTON);
  EXPECT_EQ(log.Events, (std::vector<std::string>{"down1", "up1"}));
  log.Events.clear();
  Wait(1000);
  // Version 3: the context-menu notification stands for the release, and
  // a left click's selection is no right-button release.
  t->SetBehavior(bhWin2000);
  Click(Cell(t), VK_RBUTTON);
  EXPECT_EQ(log.Events, (std::vector<std::string>{"down1", "up1"}));
  log.Events.clear();
  Wait(1000);
  Click(Cell(t));
  EXPECT_EQ(log.Events, (std::vector<std::string>{"down0", "click", "up0"}));
  EXPECT_EQ(hidden + clicked, 0);
  // Shift comes from the keyboard as the callback is handled, the place
  // from the cursor.
  Wait(1000);
  TShiftState seen;
  TPoint where;
  t->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState s, Integer x, Integer y) {
    seen = s;
    where = TPoint(x, y);
  });
  const POINT p = Cell(t);
  InputKeyDown(VK_SHIFT);
  Click(p, VK_MBUTTON);
  InputKeyUp(VK_SHIFT);
  usertest::Pump();
  // ssShift is read from the keyboard while the callback is handled, and ssMiddle comes from the
  // button.
  EXPECT_EQ(seen, (TShiftState{ssShift, ssMiddle}));
  EXPECT_EQ(where, TPoint(p.X, p.Y));
}

TEST_F(uQnTrayIcon, TextsAreCutToTheirFieldsAndBalloonFieldsAsGiven) {
  TQnTrayIcon* t = Make();
  String hint;
  // 200 units mixing Cyrillic, CJK and ASCII; the tip is cut to 127 units, while Hint keeps all
  // 200.
  for (int i = 0; i < 200; ++i) hint += i % 3 == 0 ? u'ж' : i % 3 == 1 ? u'字' : u'a';
  TakeShellNotifyLog();
  t->SetHint(hint);
  EXPECT_EQ(Calls(NIM_MODIFY).at(0).Tip, hint.substr(0, 127));
  EXPECT_EQ(t->Hint(), hint);
  // A pair of UTF-16 units is never cut in half.
  String pairs;
  // Each emoji is a surrogate pair of two units. Cutting at 127 would split the 64th pair, so the
  // tip stops at 126.
  for (int i = 0; i < 100; ++i) pairs += u"\U0001F600";
  t->SetHint(pairs);
  EXPECT_EQ(Calls(NIM_MODIFY).at(0).Tip, pairs.substr(0, 126));
  // The title is cut from 100 units to 63, the text from 300 to 255, and 5 seconds is sent as 5000
  // ms with the warning flag.
  t->ShowBalloonHint(String(100, u'T'), String(300, u'x'), bitWarning, 5);
  auto mods = Calls(NIM_MODIFY);
  ASSERT_EQ(mods.size(), 2u);  // the old balloon hidden, the new one shown
  EXPECT_EQ(mods[0].Flags & NIF_INFO, NIF_INFO);
  EXPECT_EQ(mods[0].Info, u"");
  EXPECT_EQ(mods[1].InfoTitle, String(63, u'T'));
  EXPECT_EQ(mods[1].Info, String(255, u'x'));
  EXPECT_EQ(mods[1].TimeoutOrVersion, 5000u);
  EXPECT_EQ(mods[1].InfoFlags, NIIF_WARNING);
  // The balloon travels with its own call only: a later change of the icon
  // does not show it again.
  t->SetHint(u"x");
  EXPECT_EQ(Calls(NIM_MODIFY).at(0).Flags & NIF_INFO, 0u);
  // Timeouts of 0 and 61 seconds are rejected, and neither reaches the shell.
  EXPECT_THROW(t->ShowBalloonHint(u"T", u"x", bitInfo, 0), EArgumentOutOfRangeException);
  EXPECT_THROW(t->ShowBalloonHint(u"T", u"x", bitInfo, 61), EArgumentOutOfRangeException);
  EXPECT_TRUE(TakeShellNotifyLog().empty());
}

// After the shell restarts, only the icon still visible is added again, under its own id.
TEST_F(uQnTrayIcon, ShellRestartReAddsVisibleIconsOnly) {
  ASSERT_NE(TaskbarCreatedMessage(), 0u);
  TQnTrayIcon* shown = Make();
  TQnTrayIcon* hidden = Make();
  hidden->SetIconVisible(false);
  TakeShellNotifyLog();
  RestartShell();
  usertest::Pump();
  auto adds = Calls(NIM_ADD);
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_EQ(adds[0].Id, shown->IconID());
  EXPECT_TRUE(adds[0].Succeeded);
}

TEST_F(uQnTrayIcon, StartupAnsweringFalseHidesTheMainFormAndApplicationWindow) {
  Application->SetMainFormOnTaskBar(false);
  ShowWindow(Application->Handle(), SW_SHOW);
  auto* t = new TQnTrayIcon(Main);
  int asked = 0;
  t->SetOnStartup([&](TObject*, bool& show) {
    ++asked;
    show = false;
  });
  // Loaded asks OnStartup once. Answering false hides Main and the application window and clears
  // ShowMainForm.
  t->Loaded();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(Main->Visible());
  EXPECT_FALSE(IsWindowVisible(Application->Handle()));
  EXPECT_FALSE(Application->ShowMainForm());
  // ShowMainForm and ShowTaskbarIcon bring both back.
  t->ShowMainForm();
  t->ShowTaskbarIcon();
  EXPECT_TRUE(Main->Visible());
  EXPECT_TRUE(IsWindowVisible(Application->Handle()));
  ShowWindow(Application->Handle(), SW_HIDE);
  Application->SetMainFormOnTaskBar(true);
}

TEST_F(uQnTrayIcon, CyclingWrapsAndEachStepCarriesItsImage) {
  TQnTrayIcon* t = Make();
  const COLORREF colours[] = {RGB(220, 30, 30), RGB(30, 160, 60), RGB(30, 60, 220)};
  auto* list = new TCustomImageList(Main);
  list->SetSize(16, 16);
  for (COLORREF c : colours) {
    std::unique_ptr<TBitmap> b(Square(c));
    list->AddMasked(b.get(), clFuchsia);
  }
  std::vector<Integer> next;
  t->SetOnCycle([&](TObject*, Integer n) { next.push_back(n); });
  t->SetIconList(list);
  t->SetCycleInterval(100);
  t->SetCycleIcons(true);
  TakeShellNotifyLog();
  // With a 100 ms interval, 305 ms gives steps at 100, 200 and 300 ms. The index goes 1, 2 and
  // then wraps to 0, and modify i carries colours[(i + 1) % 3].
  Wait(305);
  EXPECT_EQ(next, (std::vector<Integer>{1, 2, 0}));
  auto mods = Calls(NIM_MODIFY);
  ASSERT_EQ(mods.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(mods[i].IconPixels.at(8 * 16 + 8), Rgb(colours[(i + 1) % 3]));
  // Once cycling is off, no further steps come, however long the wait.
  t->SetCycleIcons(false);
  Wait(200);
  EXPECT_EQ(next.size(), 3u);
  // The list going takes the index back to 0.
  delete list;
  EXPECT_EQ(t->IconList(), nullptr);
  EXPECT_EQ(t->IconIndex(), 0);
}

TEST_F(uQnTrayIcon, MinimisingGoesToTheTrayAndRestoreBringsTheFormBack) {
  auto* t = new TQnTrayIcon(Main);
  t->SetMinimizeToTray(true);
  int fired = 0;
  t->SetOnMinimizeToTray([&](TObject*) { ++fired; });
  TakeShellNotifyLog();
  // The form's own minimise command is swallowed.
  SendMessageW(Main->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(Main->Visible());
  EXPECT_FALSE(IsIconic(Main->Handle()));
  EXPECT_TRUE(t->IconVisible());
  EXPECT_EQ(Calls(NIM_ADD).size(), 1u);
  t->ShowMainForm();
  EXPECT_TRUE(Main->Visible());
  // The application minimised.
  SendMessageW(Application->Handle(), WM_SIZE, SIZE_MINIMIZED, 0);
  EXPECT_EQ(fired, 2);
  EXPECT_FALSE(Main->Visible());
  // SC_RESTORE to the application brings a minimised main form back.
  Main->SetWindowState(wsMinimized);
  SendMessageW(Application->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_EQ(Main->WindowState(), wsNormal);
  EXPECT_TRUE(Main->Visible());
  // Without MinimizeToTray the command goes on to the form.
  t->SetMinimizeToTray(false);
  SendMessageW(Main->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(fired, 2);
  EXPECT_TRUE(IsIconic(Main->Handle()));
}

// Entering is reported as soon as the pointer moves onto the cell.
TEST_F(uQnTrayIcon, EnterAndExitByTheTwentyMillisecondPoll) {
  TQnTrayIcon* t = Make();
  t->SetWantEnterExitEvents(true);
  int entered = 0, exited = 0;
  t->SetOnMouseEnter([&](TObject*) { ++entered; });
  t->SetOnMouseExit([&](TObject*) { ++exited; });
  POINT p = Cell(t);
  InputMouseMove(p.X, p.Y);
  usertest::Pump();
  EXPECT_EQ(entered, 1);
  Wait(100);
  EXPECT_EQ(exited, 0);
  // Leaving is only noticed by the 20 ms poll, so exited stays 0 until the clock has advanced.
  InputMouseMove(300, 300);
  usertest::Pump();
  Wait(20);
  EXPECT_EQ(exited, 1);
  InputMouseMove(p.X, p.Y);
  usertest::Pump();
  EXPECT_EQ(entered, 2);
}

TEST_F(uQnTrayIcon, TheMenuOpensAtTheCursorForTheIcon) {
  TQnTrayIcon* t = Make();
  auto* menu = new TPopupMenu(Main);
  auto* item = new TMenuItem(menu);
  item->SetCaption(u"Open");
  menu->Items()->Add(item);
  t->SetPopupMenu(menu);
  TComponent* seenBy = nullptr;
  int opened = 0;
  // Counts each opening and reads PopupComponent while the menu is open, to see which component
  // opened it.
  SetMenuResponder([&](HMENU, UINT&) {
    ++opened;
    seenBy = menu->PopupComponent();
    return false;
  });
  POINT p = Cell(t);
  Click(p, VK_RBUTTON);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(seenBy, t);
  // The popup point is the cell centre, where the pointer was when it was clicked.
  EXPECT_EQ(menu->PopupPoint(), TPoint(p.X, p.Y));
  // LeftPopup opens it on the left button too.
  Wait(1000);
  t->SetLeftPopup(true);
  Click(p);
  EXPECT_EQ(opened, 2);
  // The menu going clears the reference.
  delete menu;
  EXPECT_EQ(t->PopupMenu(), nullptr);
  Wait(1000);
  Click(p, VK_RBUTTON);
  EXPECT_EQ(opened, 2);
}

namespace {

// Counts minimise commands on the form and passes every message on through OldWndProc, so the
// chain continues past it.
class TCountingHook : public TQnHookWindowProc {
 public:
  using TQnHookWindowProc::TQnHookWindowProc;
  int Minimizes = 0;

 protected:
  void NewWndProc(TMessage& Message) override {
    // wParam is masked with 0xFFF0 because the low four bits of a system command are not part of
    // the command.
    if (Message.Msg == WM_SYSCOMMAND && (Message.WParam & 0xFFF0) == SC_MINIMIZE) ++Minimizes;
    OldWndProc(Message);
  }
};

}  // namespace

TEST_F(uQnTrayIcon, DestructionRemovesTheIconAndItsHooksInEitherOrder) {
  for (bool trayFirst : {true, false}) {
    SCOPED_TRACE(trayFirst ? "tray destroyed first" : "form hook destroyed first");
    // Restores the form, since the previous round leaves Main iconic.
    ShowWindow(Main->Handle(), SW_RESTORE);
    auto* hook = new TCountingHook(Main);
    TQnTrayIcon* t = Make();
    t->SetMinimizeToTray(true);
    // Installed after the tray icon's hook, so the tray's link sits between the two counting
    // hooks.
    auto* later = new TCountingHook(Main);
    TakeShellNotifyLog();
    if (trayFirst) {
      delete t;
      EXPECT_EQ(Calls(NIM_DELETE).size(), 1u);
      SendMessageW(Main->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
      // Both hooks still see the command once the tray's link is gone from between them.
      EXPECT_TRUE(IsIconic(Main->Handle()));  // nobody swallows it any more
      EXPECT_EQ(hook->Minimizes, 1);
      EXPECT_EQ(later->Minimizes, 1);
    } else {
      delete later;
      delete hook;
      SendMessageW(Main->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
      EXPECT_FALSE(IsIconic(Main->Handle()));  // the tray still takes it
      EXPECT_FALSE(Main->Visible());
      delete t;
      EXPECT_EQ(Calls(NIM_DELETE).size(), 1u);
      Main->Show();
      SendMessageW(Main->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
      EXPECT_TRUE(IsIconic(Main->Handle()));
      // Both were already freed, so the deletes after this branch act on null.
      hook = later = nullptr;
    }
    delete hook;
    delete later;
    usertest::Pump();
  }
}

TEST_F(uQnTrayIcon, BitmapToIconAndTheClientIconPosition) {
  auto* t = new TQnTrayIcon(Main);
  TBitmap b;
  b.SetPixelFormat(TPixelFormat::pf32bit);
  b.SetSize(16, 16);
  b.Canvas()->Brush()->SetColor(clFuchsia);
  b.Canvas()->FillRect(TRect(0, 0, 16, 16));
  b.Canvas()->Brush()->SetColor(TColor(RGB(0, 160, 60)));
  b.Canvas()->FillRect(TRect(4, 4, 12, 12));
  TIcon icon;
  EXPECT_TRUE(t->BitmapToIcon(&b, &icon, clFuchsia));
  std::vector<uint32_t> px = icon.Pixels();
  ASSERT_EQ(px.size(), 256u);
  // The fuchsia corner becomes fully transparent (alpha 0), while the green centre is opaque with
  // alpha 0xFF.
  EXPECT_EQ(px[0] >> 24, 0u);
  EXPECT_EQ(px[8 * 16 + 8], 0xFF000000u | Rgb(RGB(0, 160, 60)));
  // A point over the form, in its client coordinates, folded by the
  // caption height less one.
  const TPoint origin = Main->ClientToScreen(TPoint(0, 0));
  // If the caption is 23 pixels high, step is 22, and the client point (50, 71) gives (50 % 22 -
  // 1, 71 % 22 - 1) = (5, 4).
  const Integer step = GetSystemMetrics(SM_CYCAPTION) - 1;
  for (TPoint c : {TPoint(5, 7), TPoint(50, 71), TPoint(123, 45)}) {
    TPoint got = t->GetClientIconPos(origin.X + c.X, origin.Y + c.Y);
    EXPECT_EQ(got, TPoint(c.X % step - 1, c.Y % step - 1));
  }
}

TEST_F(uQnTrayIcon, TheShellsTipAndBalloonWindowsAreFound) {
  TQnTrayIcon* t = Make();
  EXPECT_EQ(t->GetTooltipHandle(), nullptr);
  EXPECT_EQ(t->GetBalloonHintHandle(), nullptr);
  t->SetHint(u"Sync: idle");
  POINT p = Cell(t);
  // Moving far off first makes the hover start fresh when the pointer lands on the cell.
  InputMouseMove(p.X - 200, p.Y - 200);
  usertest::Pump();
  InputMouseMove(p.X, p.Y);
  usertest::Pump();
  UINT hover = 400;
  SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hover, 0);
  // Waits the system hover time plus 5 ms. The value stays at 400 if the query fails.
  Wait(Integer(hover) + 5);
  ASSERT_NE(ShellTooltipWindow(), nullptr);
  EXPECT_EQ(t->GetTooltipHandle(), ShellTooltipWindow());
  EXPECT_EQ(GetWindowText(t->GetTooltipHandle()), u"Sync: idle");
  t->ShowBalloonHint(u"Done", u"All synced", bitInfo, 10);
  ASSERT_NE(ShellBalloonWindow(), nullptr);
  EXPECT_EQ(t->GetBalloonHintHandle(), ShellBalloonWindow());
  EXPECT_EQ(t->GetTooltipHandle(), ShellTooltipWindow());
  t->HideBalloonHint();
  // Hiding the balloon clears its handle.
  EXPECT_EQ(t->GetBalloonHintHandle(), nullptr);
}

TEST_F(uQnTrayIcon, AtDesignTimeOnlyThePreviewReachesTheShell) {
  std::unique_ptr<TForm> designed(new TForm(nullptr));
  designed->SetDesigning(true);
  auto* t = new TQnTrayIcon(designed.get());
  ASSERT_TRUE(t->ComponentState().Contains(csDesigning));
  TakeShellNotifyLog();
  t->SetIconVisible(true);
  t->SetHint(u"Designed");
  EXPECT_TRUE(t->IconVisible());
  // At design time, showing the icon and setting the hint change the properties but make no shell
  // calls.
  EXPECT_TRUE(TakeShellNotifyLog().empty());
  // The preview shows the system's logo icon.
  t->SetDesignPreview(true);
  auto adds = Calls(NIM_ADD);
  ASSERT_EQ(adds.size(), 1u);
  EXPECT_TRUE(adds[0].Succeeded);
  EXPECT_FALSE(adds[0].IconPixels.empty());
  // The preview loads an icon into Icon and adds it to the shell.
  EXPECT_TRUE(t->Icon()->HandleAllocated());
  t->SetDesignPreview(false);
  auto deletes = Calls(NIM_DELETE);
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_TRUE(deletes[0].Succeeded);
  // Switching the preview off deletes it from the shell.
  EXPECT_EQ(ShellTrayWindow(), nullptr);
  designed.reset();
  EXPECT_TRUE(Calls(NIM_ADD).empty());  // going, it adds nothing back
}

}  // namespace t_u_qn_tray_icon_test
