/*
 * Tests timers, the application object, the screen and the mouse against the test fixture's
 * virtual clock and window server. Timer tests move time with AdvanceClock and then run the
 * message loop, either with ProcessMessages for one round or with HandleMessage, which waits for
 * the next due timer. Application tests post or send messages to the hidden application window and
 * watch the hooks, OnMessage, OnIdle and OnException. Screen tests set a two-monitor
 * configuration, then check the geometry, the monitor lookups, the cursor table and the cursor
 * names.
 */
#include <vector>

#include "platform/classes/Streaming.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/platform/vcl/FormsTestSupport.h"

namespace t_application_test {

using namespace vcl;
using namespace formstest;

namespace {

class Platform_Timer : public FormsTest {};
class Platform_Application : public FormsTest {};
class Platform_Screen : public FormsTest {};

// Records the clock at every tick, relative to a start.
struct TTickLog {
  // Ticks are recorded relative to construction, so a 100 ms timer records 100, 200, 300 rather
  // than absolute clock values.
  DWORD Start = GetTickCount();
  std::vector<DWORD> At;
  void Tick(TObject*) { At.push_back(GetTickCount() - Start); }
};

TEST_F(Platform_Timer, TicksEveryIntervalOnTheVirtualClock) {
  TTickLog log;
  TTimer t(nullptr);
  t.SetInterval(100);
  t.SetOnTimer(TNotifyEvent(&log, &TTickLog::Tick));
  // Idling waits for the next due timer, which moves the virtual clock.
  while (log.At.size() < 3) Application->HandleMessage();
  EXPECT_EQ(log.At, (std::vector<DWORD>{100, 200, 300}));
}

TEST_F(Platform_Timer, ReEnablingAndChangesRestartTheInterval) {
  TTickLog log;
  TTimer t(nullptr);
  t.SetInterval(100);
  t.SetOnTimer(TNotifyEvent(&log, &TTickLog::Tick));
  // At 60 the timer is not yet due (that is at 100), so this round calls nothing.
  AdvanceClock(60);
  Application->ProcessMessages();
  t.SetEnabled(false);
  t.SetEnabled(true);  // a whole interval from 60
  while (log.At.size() < 1) Application->HandleMessage();
  // Switching off and on at 60 restarts the period, so the tick comes at 60 + 100 = 160, not at
  // 100.
  EXPECT_EQ(log.At.back(), 160u);
  AdvanceClock(30);
  Application->ProcessMessages();
  // The clock is at 160 + 30 = 190, and a new interval counts from there, so the next tick is due
  // at 240.
  t.SetInterval(50);  // restarts at 190
  while (log.At.size() < 2) Application->HandleMessage();
  EXPECT_EQ(log.At.back(), 240u);
  // Setting the same value again is no change and keeps the phase.
  AdvanceClock(20);
  t.SetInterval(50);
  t.SetEnabled(true);
  while (log.At.size() < 3) Application->HandleMessage();
  // The same interval and an Enabled that is already true change nothing: the tick stays at 240 +
  // 50 = 290, not 260 + 50 = 310.
  EXPECT_EQ(log.At.back(), 290u);
}

TEST_F(Platform_Timer, RunsOnlyEnabledWithAnIntervalAndAHandler) {
  TTickLog log;
  TTimer t(nullptr);
  t.SetInterval(10);
  AdvanceClock(100);
  // The timer ticks later without SetEnabled(true) being called before it, so it is enabled from
  // construction; only the missing handler keeps it quiet here.
  Application->ProcessMessages();  // no handler yet: nothing to call
  t.SetEnabled(false);
  t.SetOnTimer(TNotifyEvent(&log, &TTickLog::Tick));
  AdvanceClock(100);
  Application->ProcessMessages();
  t.SetEnabled(true);
  t.SetInterval(0);
  AdvanceClock(100);
  Application->ProcessMessages();
  EXPECT_TRUE(log.At.empty());
  t.SetInterval(10);
  AdvanceClock(10);
  Application->ProcessMessages();
  // Exactly one tick follows the final 10 ms, so the 300 ms during which the timer could not run
  // is not made up by extra ticks.
  EXPECT_EQ(log.At.size(), 1u);
}

// A handler that takes longer than its timer's period (80 ms of 50) leaves
// the timer due again as it returns: processing the messages serves each
// timer once and comes back, where it would go round for as long as the
// machine stays that busy (here 20 ticks, so that it ends at all).
TEST_F(Platform_Timer, ProcessingMessagesServesATimerSlowerThanItsPeriodOnce) {
  int slow = 0, other = 0;
  TTimer t(nullptr), u(nullptr);
  t.SetInterval(50);
  t.SetOnTimer(TNotifyEvent([&](TObject*) {
    if (++slow < 20) AdvanceClock(80);
  }));
  u.SetInterval(30);
  u.SetOnTimer(TNotifyEvent([&](TObject*) { ++other; }));
  AdvanceClock(100);
  Application->ProcessMessages();
  // Although t is due again after its 80 ms handler, one round calls each timer once and returns.
  EXPECT_EQ(slow, 1);
  EXPECT_EQ(other, 1);
  // The next round serves them again.
  Application->ProcessMessages();
  EXPECT_EQ(slow, 2);
  EXPECT_EQ(other, 2);
}

TEST_F(Platform_Timer, FreeingStopsItAndHandlerErrorsGoToTheApplication) {
  int ticks = 0;
  String seen;
  Application->OnException = [&](TObject* Sender, Exception* E) {
    // The Sender passed to OnException is the timer whose handler threw.
    EXPECT_TRUE(Is<TTimer>(Sender));
    seen = E->Message();
  };
  {
    TTimer t(nullptr);
    t.SetInterval(10);
    t.SetOnTimer([&](TObject*) {
      ++ticks;
      throw EConvertError(u"bad tick");
    });
    AdvanceClock(10);
    Application->ProcessMessages();
    // The throw ends the handler but not the loop; the exception reaches OnException instead of
    // escaping ProcessMessages.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(seen, u"bad tick");
    // The timer is 5 ms into its period when it is destroyed; the 55 ms that follow would make it
    // due again if it were still running.
    AdvanceClock(5);
  }
  AdvanceClock(50);
  Application->ProcessMessages();
  EXPECT_EQ(ticks, 1);
}

TEST_F(Platform_Timer, OwnerFreesItAndItStreamsItsProperties) {
  auto* owner = new TComponent(nullptr);
  auto* t = new TTimer(owner);
  EXPECT_TRUE(IsPublishedProp(t, u"Interval"));
  SetOrdProp(t, u"Interval", 250);
  // Enabled is a bool set through its ordinal value, with 0 meaning false.
  SetOrdProp(t, u"Enabled", 0);
  EXPECT_EQ(t->Interval(), 250u);
  EXPECT_FALSE(t->Enabled());
  // Only the owner is deleted; t goes with it, so deleting t as well would free it twice.
  delete owner;
}


// Both hooks act only on WM_USER + 7, log themselves and set Result. One never stops the chain;
// Two stops it when StopAt2 is set.
struct THookLog {
  std::vector<int> Order;
  bool StopAt2 = false;
  bool One(TMessage& m) {
    if (m.Msg != WM_USER + 7) return false;
    Order.push_back(1);
    m.Result = 1;
    return false;
  }
  bool Two(TMessage& m) {
    if (m.Msg != WM_USER + 7) return false;
    Order.push_back(2);
    m.Result = 2;
    return StopAt2;
  }
};

TEST_F(Platform_Application, HooksSeeTheApplicationWindowsMessagesNewestFirst) {
  THookLog log;
  Application->HookMainWindow(TWindowHook(&log, &THookLog::One));
  Application->HookMainWindow(TWindowHook(&log, &THookLog::Two));
  HWND h = Application->Handle();
  ASSERT_TRUE(IsWindow(h));
  // The application window exists but is never shown.
  EXPECT_FALSE(IsWindowVisible(h));
  SendMessageW(h, WM_USER + 7, 0, 0);
  // The hook added last runs first.
  EXPECT_EQ(log.Order, (std::vector<int>{2, 1}));
  log.Order.clear();
  log.StopAt2 = true;
  // Two stops the chain, so One never runs and Two's Result is the value SendMessageW returns.
  EXPECT_EQ(SendMessageW(h, WM_USER + 7, 0, 0), 2);
  EXPECT_EQ(log.Order, (std::vector<int>{2}));
  // Unhooking finds the hook by its object and method.
  Application->UnhookMainWindow(TWindowHook(&log, &THookLog::Two));
  log.Order.clear();
  SendMessageW(h, WM_USER + 7, 0, 0);
  EXPECT_EQ(log.Order, (std::vector<int>{1}));
}

TEST_F(Platform_Application, TitleIsTheWindowTextAndTheHandleComesBack) {
  Application->SetTitle(u"Shop");
  HWND h = Application->Handle();
  EXPECT_EQ(GetWindowText(h), u"Shop");
  // The window is destroyed behind the application's back; Handle() creates a new one and puts the
  // stored title on it.
  DestroyWindow(h);
  HWND again = Application->Handle();
  EXPECT_TRUE(IsWindow(again));
  EXPECT_EQ(GetWindowText(again), u"Shop");
}

TEST_F(Platform_Application, MessagesPassOnMessageAndTerminateEndsTheLoop) {
  HWND h = Application->Handle();
  std::vector<UINT> seen, dispatched;
  Application->HookMainWindow([&](TMessage& m) {
    if (m.Msg >= WM_USER) dispatched.push_back(m.Msg);
    return false;
  });
  Application->OnMessage = [&](MSG& m, bool& handled) {
    seen.push_back(m.message);
    // Marking WM_USER + 2 handled keeps it from being dispatched, so the window hook never sees
    // it.
    handled = m.message == WM_USER + 2;
  };
  PostMessageW(h, WM_USER + 1, 0, 0);
  PostMessageW(h, WM_USER + 2, 0, 0);
  PostMessageW(h, WM_USER + 3, 0, 0);
  Application->ProcessMessages();
  EXPECT_EQ(dispatched, (std::vector<UINT>{WM_USER + 1, WM_USER + 3}));
  EXPECT_FALSE(Application->Terminated());
  Application->Terminate();
  // Terminate does not set Terminated at once; it becomes true only when the loop processes
  // messages again.
  EXPECT_FALSE(Application->Terminated());
  Application->ProcessMessages();
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(Platform_Application, IdleRunsOnIdleAndWaitsOnlyWhenDone) {
  int idles = 0;
  Application->OnIdle = [&](TObject* Sender, bool& Done) {
    EXPECT_EQ(Sender, Application);
    ++idles;
    // HandleMessage calls OnIdle only when the queue is empty, and waits only if Done is left
    // true.
    Done = false;  // no waiting: HandleMessage returns at once
  };
  Application->HandleMessage();
  EXPECT_EQ(idles, 1);
  // With a message waiting there is no idle.
  PostMessageW(Application->Handle(), WM_USER, 0, 0);
  Application->HandleMessage();
  // The posted message is handled instead of idling, so the count stays at 1.
  EXPECT_EQ(idles, 1);
}

TEST_F(Platform_Application, HandleExceptionReportsAllButAbort) {
  std::vector<String> seen;
  Application->OnException = [&](TObject*, Exception* E) { seen.push_back(E->Message()); };
  try {
    Abort();
  } catch (...) {
    // The silent exception from Abort is not reported to OnException.
    Application->HandleException(nullptr);
  }
  try {
    throw EConvertError(u"one");
  } catch (...) {
    Application->HandleException(nullptr);
  }
  try {
    throw std::runtime_error("two");
  } catch (...) {
    // A std::exception is reported too, with its what() text as the Message.
    Application->HandleException(nullptr);
  }
  Application->HandleException(nullptr);  // outside a handler: nothing
  EXPECT_EQ(seen, (std::vector<String>{u"one", u"two"}));
}

TEST_F(Platform_Screen, SizesAndMonitorsFollowTheServer) {
  // The primary monitor is 1024 x 768 at the origin; the second is 800 x 600 to its right, at x =
  // 1024.
  SetScreenConfiguration({{TRect(0, 0, 1024, 768), TRect(), true}, {TRect(1024, 0, 1824, 600), TRect(), false}});
  EXPECT_EQ(Screen->Width(), 1024);
  EXPECT_EQ(Screen->Height(), 768);
  EXPECT_EQ(Screen->WorkAreaRect(), TRect(0, 0, 1024, 728));
  // The desktop is the union of the monitors: 1024 + 800 = 1824 wide and the taller height, 768.
  EXPECT_EQ(Screen->DesktopRect(), TRect(0, 0, 1824, 768));
  ASSERT_EQ(Screen->MonitorCount(), 2);
  TMonitor* second = Screen->MonitorFromPoint(TPoint(1500, 100));
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->Primary());
  EXPECT_EQ(second->BoundsRect(), TRect(1024, 0, 1824, 600));
  EXPECT_EQ(second->Width(), 800);
  EXPECT_EQ(Screen->Monitors(second->MonitorNum()), second);
  EXPECT_TRUE(Screen->PrimaryMonitor()->Primary());
  EXPECT_EQ(Screen->MonitorFromPoint(TPoint(5000, 5000), mdNull), nullptr);
  // The rectangle covers 24 px of the primary monitor and 276 px of the second, so the second
  // monitor wins.
  EXPECT_EQ(Screen->MonitorFromRect(TRect(1000, 10, 1300, 50)), second);
  // With two monitors only indexes 0 and 1 exist; 2 throws.
  EXPECT_THROW(Screen->Monitors(2), EListError);
  EXPECT_EQ(Screen->PixelsPerInch(), 96);
  EXPECT_FALSE(Screen->HintFont()->Name().empty());
  EXPECT_FALSE(Screen->MenuFont()->Name().empty());
}

TEST_F(Platform_Screen, CursorIdsTakeOverTheirHandles) {
  auto make = [] {
    // A cursor's monochrome mask is twice the cursor's height, so this mask gives a 16 x 16
    // cursor.
    HBITMAP mask = CreateBitmap(16, 32, 1, 1, nullptr);
    ICONINFO ii;
    ii.fIcon = 0;
    ii.hbmMask = mask;
    HCURSOR c = CreateIconIndirect(&ii);
    // The mask can be deleted once the cursor exists, because the cursor holds its own bitmaps.
    DeleteObject(mask);
    return c;
  };
  int before = IconObjectCount();
  HCURSOR a = make(), b = make();
  Screen->SetCursors(5, a);
  EXPECT_EQ(Screen->Cursors(5), a);
  Screen->SetCursors(5, b);  // the replaced one is destroyed
  EXPECT_EQ(Screen->Cursors(5), b);
  // Replacing a destroyed it, so of the two cursors made only b still counts.
  EXPECT_EQ(IconObjectCount(), before + 1);
  EXPECT_EQ(Screen->Cursors(crNone), nullptr);
  // An id with no cursor falls back to the default cursor; crNone instead gives null.
  EXPECT_EQ(Screen->Cursors(77), Screen->Cursors(crDefault));
  Screen->SetCursor(5);
  EXPECT_EQ(GetCursor(), b);
  EXPECT_EQ(Screen->Cursor(), 5);
  Screen->SetCursors(5, nullptr);
  // Clearing the slot destroys b, which brings the count back to where it started.
  EXPECT_EQ(IconObjectCount(), before);
  // The default cursor is restored so that later tests do not start with the custom id.
  Screen->SetCursor(crDefault);
}

TEST_F(Platform_Screen, CursorNamesRoundTrip) {
  EXPECT_EQ(CursorToString(crHandPoint), u"crHandPoint");
  EXPECT_EQ(StringToCursor(u"crSizeWE"), crSizeWE);
  // An id without a name is written as its decimal number and read back the same way.
  EXPECT_EQ(CursorToString(12), u"12");
  EXPECT_EQ(StringToCursor(u"12"), 12);
  EXPECT_THROW(StringToCursor(u"crNothing"), EConvertError);
  Integer v = 0;
  ASSERT_NE(FindIdentToInt(u"TCursor"), nullptr);
  EXPECT_TRUE(FindIdentToInt(u"TCursor")(u"crHSplit", v));
  EXPECT_EQ(v, crHSplit);
}

TEST_F(Platform_Screen, MouseReadsThePointer) {
  InputMouseMove(123, 45);
  EXPECT_EQ(Mouse->CursorPos(), TPoint(123, 45));
  EXPECT_EQ(Mouse->DragThreshold(), 5);
  EXPECT_TRUE(Mouse->WheelPresent());
}

}  // namespace

}  // namespace t_application_test
