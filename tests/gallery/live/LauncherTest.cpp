// The live gallery on a private X server: the launcher opens as a skinned
// form listing every section, and a person opens a form page, a picture page
// and a tree page from it, closes each with Esc and is back at the launcher.
// Skipped with a message where no Xvfb starts or the build has no X11 display.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <set>

#include "examples/gallery/ControlsForm.h"
#include "examples/gallery/Launcher.h"
#include "examples/gallery/SkinnedForm.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/Display.h"
#include "platform/ide/DesignIntf.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "skin/controls/uQuarnBoxCtrls_ComboBox.h"
#include "skin/controls/uQuarnButton.h"
#include "skin/controls/uQuarnEditTips.h"
#include "skin/controls/uQuarnExpandBox.h"
#include "skin/controls/uQuarnLabel.h"
#include "skin/controls/uQuarnRadioBox.h"
#include "skin/extended/uQuarnDatetimePicker.h"
#include "skin/extended/uQuarnDragFile.h"
#include "skin/controls/uQuarnSearchEdit.h"
#include "skin/extended/uQuarnHint.h"
#include "skin/extended/uQuarnIconButtonList.h"
#include "skin/extended/uQuarnPopupMessage.h"
#include "skin/extended/uQuarnTabset.h"
#include "skin/forms/uQuarnNCCtrlBase.h"
#include "treeview/LazyTrees_qn_Hints.h"
#include "treeview/LazyTrees_qn_StringTree.h"
// Last: the X headers it brings define names the host layer uses.
#include "tests/common/Xvfb.h"

namespace t_launcher_test {

namespace {

using namespace vcl;
using namespace gallery;
namespace fs = std::filesystem;

// The launcher headless: which cards show for a section and for a search,
// and that a card far down is scrolled into view.
std::vector<std::string> Noop(const std::string&) { return {}; }

TEST(Gallery_Launcher, SectionsAndSearchChooseTheCardsAndFarCardsScrollIntoView) {
  std::vector<PageRun> runs;
  static std::vector<std::string> names;
  names.clear();
  for (int i = 0; i < 14; ++i) names.push_back("control" + std::to_string(i));
  for (int i = 0; i < 14; ++i) runs.push_back({Page{names[size_t(i)].c_str(), Noop, kControls, "A control", "Plain."}, {}});
  runs.push_back({Page{"lines", Noop, kGraphics, "Line kinds", "Rays in every line kind."}, {}});
  runs.push_back({Page{"tree", Noop, kTree, "The lazy tree", "Columns and check boxes."}, {}});
  runs.push_back({Page{"loose", Noop, nullptr, nullptr, nullptr}, {}});
  TLauncher launcher(runs);
  // Sections in reading order, empty ones left out, pages without one last.
  EXPECT_EQ(launcher.Sections(), (std::vector<std::string>{kGraphics, kControls, kTree, "More pages"}));
  EXPECT_EQ(launcher.SelectedSection(), kGraphics);
  EXPECT_EQ(launcher.CardCount(), 1u);
  launcher.SelectSection(kControls);
  EXPECT_EQ(launcher.CardCount(), 14u);
  EXPECT_THROW(launcher.SelectSection("Nowhere"), Exception);
  EXPECT_EQ(launcher.SelectedSection(), kControls);

  // A search runs over every section, in names, titles and sentences alike,
  // whatever the case; choosing a section ends it.
  launcher.Search("CHECK BOX");
  EXPECT_EQ(launcher.CardCount(), 1u);
  launcher.Search("line");
  EXPECT_EQ(launcher.CardCount(), 1u);
  launcher.Search("zzz");
  EXPECT_EQ(launcher.CardCount(), 0u);
  launcher.Search("");
  EXPECT_EQ(launcher.CardCount(), 14u);
  launcher.Search("a");
  launcher.SelectSection(kTree);
  EXPECT_EQ(launcher.CardCount(), 1u);
  EXPECT_TRUE(launcher.SearchEdit()->TextProp().empty());

  // The last of fourteen cards lies below the form until it is asked for.
  launcher.Form()->Show();
  const TRect form = launcher.Form()->BoundsRect();
  const TRect last = launcher.CardRect("control13");
  EXPECT_EQ(launcher.SelectedSection(), kControls);
  EXPECT_GE(last.Top, form.Top);
  EXPECT_LE(last.Bottom, form.Bottom);
  const TRect first = launcher.CardRect("control0");
  EXPECT_GT(first.Top, form.Top);
  EXPECT_LT(first.Bottom, last.Top);
  EXPECT_TRUE(launcher.CardRect("nothing").IsEmpty());
}

// Centred in the work area of any screen, growing with it up to a largest
// size; every column of cards it shows is whole.
TEST(Gallery_Launcher, GrowsWithTheScreenUpToItsLargestCentredWithWholeColumns) {
  std::vector<PageRun> runs;
  static std::vector<std::string> names;
  names.clear();
  for (int i = 0; i < 12; ++i) names.push_back("card" + std::to_string(i));
  for (const std::string& n : names) runs.push_back({Page{n.c_str(), Noop, kControls, "A card", "Plain."}, {}});
  struct TSize {
    Integer W, H;
  };
  const TSize screens[] = {{800, 600}, {1024, 768}, {1600, 1000}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
  std::vector<TRect> seen;
  for (const TSize& s : screens) {
    SetScreenSize(s.W, s.H);
    TLauncher launcher(runs);
    launcher.Form()->Show();
    const TRect f = launcher.Form()->BoundsRect();
    const TRect work = Screen->WorkAreaRect();
    const std::string at = std::to_string(s.W) + "x" + std::to_string(s.H);
    EXPECT_LE(std::abs((f.Left + f.Right) - (work.Left + work.Right)), 1) << at;
    EXPECT_LE(std::abs((f.Top + f.Bottom) - (work.Top + work.Bottom)), 1) << at;
    EXPECT_TRUE(f.Left >= work.Left && f.Top >= work.Top && f.Right <= work.Right && f.Bottom <= work.Bottom) << at;
    // The right-most card of the first row ends inside the view.
    const TPoint client = launcher.Form()->ClientToScreen(TPoint(launcher.Form()->ClientWidth(), 0));
    Integer right = 0;
    for (const std::string& n : names) {
      const TRect c = launcher.CardRect(n);
      if (c.Top == launcher.CardRect(names[0]).Top) right = std::max(right, c.Right);
    }
    EXPECT_LE(right, client.X - 8) << at;
    if (!seen.empty()) {
      EXPECT_GE(f.Width(), seen.back().Width()) << at;
      EXPECT_GE(f.Height(), seen.back().Height()) << at;
    }
    seen.push_back(f);
  }
  // The largest screens get the same, largest launcher, well inside them.
  EXPECT_EQ(seen[4].Width(), seen[5].Width());
  EXPECT_EQ(seen[4].Height(), seen[5].Height());
  EXPECT_LT(seen[5].Width(), 3840 / 2);
  // and the small screen a smaller one than the large.
  EXPECT_LT(seen[0].Width(), seen[4].Width());
  ResetScreenConfiguration();
}

#ifdef QN_HAVE_X11

// One page of each section, the three the person opens among them.
std::vector<Page> SomePages() {
  const std::set<std::string> names = {"lines", "skinutils", "buttons", "titlebar", "treeskinned", "design"};
  std::vector<Page> pages;
  for (const Page& p : AllPages())
    if (names.count(p.Name)) pages.push_back(p);
  return pages;
}

std::vector<HWND> ShownPageWindows(HWND launcher) {
  std::vector<HWND> v;
  std::pair<HWND, std::vector<HWND>*> ctx{launcher, &v};
  EnumWindows(
      [](HWND h, LPARAM p) {
        auto* c = reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(p);
        if (h != c->first && IsWindowVisible(h) && (GetWindowLongW(h, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
          c->second->push_back(h);
        return true;
      },
      reinterpret_cast<LPARAM>(&ctx));
  return v;
}

// Pixels of the rectangle on the screen that pass the test.
int Count(const TScreenImage& s, const TRect& r, const std::function<bool(uint32_t)>& is) {
  int n = 0;
  for (Integer y = std::max<Integer>(r.Top, 0); y < std::min(r.Bottom, s.Height); ++y)
    for (Integer x = std::max<Integer>(r.Left, 0); x < std::min(r.Right, s.Width); ++x)
      if (is(s.Pixel(x, y) & 0x00FFFFFF)) ++n;
  return n;
}

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }
bool Dark(uint32_t p) { return ((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) < 3 * 90; }

// The skinned title bar, not the host's classic caption: its band holds none
// of the classic caption's or face's colour.
void ExpectSkinnedTitle(const TScreenImage& screen, const TRect& frame, const char* what) {
  const TRect title(frame.Left + 150, frame.Top + 4, frame.Right - 60, frame.Top + 24);
  auto rgb = [](DWORD c) { return uint32_t((c & 255) << 16 | (c & 0xFF00) | (c >> 16 & 255)); };
  const uint32_t caption = rgb(GetSysColor(COLOR_ACTIVECAPTION)), face = rgb(GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(Count(screen, title, [&](uint32_t p) { return p == caption || p == face; }), 0) << what;
  // and it is not empty screen either
  EXPECT_GT(Count(screen, title, [](uint32_t p) { return p != 0; }), title.Width() * title.Height() / 2) << what;
}

TRect FrameOf(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return TRect(r.Left, r.Top, r.Right, r.Bottom);
}

// The first control under parent, depth first, that passes the test.
TControl* FindControlIn(TWinControl* parent, const std::function<bool(TControl*)>& is) {
  for (Integer i = 0; parent && i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (is(c)) return c;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (TControl* found = FindControlIn(w, is)) return found;
  }
  return nullptr;
}

// A held page's form that has such a control.
TControl* FindHeldControl(const std::function<bool(TControl*)>& is) {
  // A plain window of the page (one the gallery framed) holds its controls
  // in windows of their own.
  std::function<TControl*(HWND)> inside = [&](HWND parent) -> TControl* {
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
      auto* c = dynamic_cast<TWinControl*>(FindControl(h));
      if (TControl* found = !c ? inside(h) : is(c) ? c : FindControlIn(c, is)) return found;
    }
    return nullptr;
  };
  for (const THeldWindow& w : HeldWindows()) {
    if (TControl* c = FindControlIn(dynamic_cast<TWinControl*>(FindControl(w.Shown)), is)) return c;
    if (TControl* c = FindControl(w.Shown) ? nullptr : inside(w.Shown)) return c;
    if (TControl* c = FindControl(w.Placed) ? nullptr : inside(w.Placed)) return c;
  }
  return nullptr;
}

// A held page's windowed control of the kind that passes the test, in a
// form or in a host window the page parented its controls to.
template <class T>
T* FindHeld(const std::function<bool(T*)>& is = {}) {
  std::pair<const std::function<bool(T*)>*, T*> ctx{&is, nullptr};
  for (const THeldWindow& w : HeldWindows())
    EnumChildWindows(
        w.Shown,
        [](HWND h, LPARAM p) {
          auto* c = reinterpret_cast<std::pair<const std::function<bool(T*)>*, T*>*>(p);
          auto* t = dynamic_cast<T*>(FindControl(h));
          if (t && (!*c->first || (*c->first)(t))) c->second = t;
          return c->second == nullptr;
        },
        reinterpret_cast<LPARAM>(&ctx));
  return ctx.second;
}

TRect ScreenRectOf(TControl* c, TRect r) {
  const TPoint at = c->ClientToScreen(r.TopLeft());
  return TRect(at.X, at.Y, at.X + r.Width(), at.Y + r.Height());
}

String ClassOf(HWND h) {
  char16_t kind[64] = {};
  GetClassNameW(h, kind, 64);
  return kind;
}

String TextOf(HWND h) {
  char16_t text[200] = {};
  GetWindowTextW(h, text, 200);
  return text;
}

bool Showing(const char16_t* windowClass) {
  HWND h = FindWindowW(windowClass, nullptr);
  return h && IsWindowVisible(h);
}

class Gallery_Live : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("qn-gallery-live-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    std::string why;
    if (!Server.Start(why)) GTEST_SKIP() << "no X server for the live gallery: " << why;
  }
  void TearDown() override {
    PersonP.reset();
    StopDisplay();
    Server.Kill();
    ResetScreenConfiguration();
    RemoveWorkFolder();
    fs::remove_all(Dir);
  }
  // The display at 1024 x 768 on the real clock, and the person at it.
  void OpenDisplay() {
    SetVirtualClock(false);
    SetScreenSize(1024, 768);
    StartX11Display(Server.Name());
    Info = DisplayInfo();
    PersonP = std::make_unique<xtest::Person>(Server.Name());
    ASSERT_TRUE(PersonP->Ok());
  }
  void Click(const TRect& r) {
    PersonP->MoveTo(r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    PersonP->Button(1, true);
    PersonP->Button(1, false);
  }
  void Escape() {
    PersonP->Focus(Info.Window);
    PersonP->Key(0xff1b, true);
    PersonP->Key(0xff1b, false);
  }
  // What the X window shows is the composed screen once the changes the
  // display tracked are sent.
  void ExpectShowsScreen(const std::string& when) {
    PresentDisplay();
    const TScreenImage screen = CaptureScreen(), shown = PersonP->Read(Info.Window, Info.Width, Info.Height);
    ASSERT_EQ(screen.Pixels.size(), shown.Pixels.size()) << when;
    const TRect where = xtest::Difference(screen, shown);
    EXPECT_TRUE(where.IsEmpty()) << when << ": the X window differs in (" << where.Left << ", " << where.Top << ")-("
                                 << where.Right << ", " << where.Bottom << ")";
  }
  // The held page's windows keep their places beside each other where they
  // fit in the work area together, and their order; only those with a
  // caption bar wear a frame (a page without one may frame its borderless
  // form).
  static void ExpectLayoutKept(const std::string& name) {
    const std::vector<THeldWindow> held = HeldWindows();
    bool anyCaption = false;
    TRect laid;
    for (size_t i = 0; i < held.size(); ++i) {
      const TRect& r = held[i].At;
      anyCaption = anyCaption || held[i].Captioned;
      laid = i == 0 ? r
                    : TRect(std::min(laid.Left, r.Left), std::min(laid.Top, r.Top), std::max(laid.Right, r.Right),
                            std::max(laid.Bottom, r.Bottom));
    }
    const bool together = laid.Width() <= Screen->WorkAreaRect().Width() && laid.Height() <= Screen->WorkAreaRect().Height();
    std::vector<HWND> order;
    for (size_t i = 0; i < held.size(); ++i) {
      const THeldWindow& w = held[i];
      const TRect now = FrameOf(w.Shown), first = FrameOf(held[0].Shown);
      // A window docked to the screen's top edge stays there.
      const bool docked = w.At.Top <= 0 && now.Top <= 0;
      if (together) {
        EXPECT_EQ(std::make_pair(now.Left - w.At.Left, docked ? 0 : now.Top - w.At.Top),
                  std::make_pair(first.Left - held[0].At.Left, docked ? 0 : first.Top - held[0].At.Top))
            << name << ": window " << i << " moved apart from the others";
      }
      const bool framed = (GetWindowLongW(w.Shown, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
      EXPECT_TRUE(framed == w.Captioned || (framed && !anyCaption)) << name << ": window " << i << " framed: " << framed;
      // A window held on the page's backdrop moves with it: no longer in the stack.
      if (IsWindowVisible(w.Shown) && !(GetWindowLongW(w.Shown, GWL_STYLE) & WS_CHILD)) order.push_back(w.Shown);
    }
    std::pair<const std::vector<HWND>*, std::vector<HWND>> stack{&order, {}};
    EnumWindows(
        [](HWND h, LPARAM p) {
          auto* c = reinterpret_cast<std::pair<const std::vector<HWND>*, std::vector<HWND>>*>(p);
          if (std::find(c->first->begin(), c->first->end(), h) != c->first->end()) c->second.push_back(h);
          return true;
        },
        reinterpret_cast<LPARAM>(&stack));
    EXPECT_EQ(stack.second, order) << name << ": the windows' order changed";
  }
  // On the small screen no window of the page lies on another that the
  // page laid apart from it (a page too wide for the screen has its windows
  // arranged, not piled at its edge); a backdrop the page's windows stand
  // on, the tips that go with their fields and what is docked to the
  // screen's edge aside.
  static void ExpectNoneOnAnother(const std::string& name) {
    const std::vector<THeldWindow> held = HeldWindows();
    const TRect work = Screen->WorkAreaRect();
    const auto aside = [&](size_t i) {
      const THeldWindow& w = held[i];
      if (!IsWindowVisible(w.Shown) || FrameOf(w.Shown).Top < work.Top) return true;
      if (dynamic_cast<qn::TQuarnTipsWindow*>(FindControl(w.Shown))) return true;
      if (i + 1 != held.size() || w.Captioned) return false;
      for (size_t j = 0; j + 1 < held.size(); ++j) {
        TRect both;
        if (IntersectRect(both, held[j].At, w.At) && both == held[j].At) return true;
      }
      return false;
    };
    for (size_t i = 0; i < held.size(); ++i)
      for (size_t j = i + 1; j < held.size(); ++j) {
        TRect both;
        if (aside(i) || aside(j) || IntersectRect(both, held[i].At, held[j].At)) continue;
        EXPECT_FALSE(IntersectRect(both, FrameOf(held[i].Shown), FrameOf(held[j].Shown)))
            << name << ": \"" << ToUtf8(TextOf(held[i].Shown)) << "\" lies on \"" << ToUtf8(TextOf(held[j].Shown))
            << "\" at (" << both.Left << ", " << both.Top << ")-(" << both.Right << ", " << both.Bottom << ")";
      }
  }
  // Every window of the page shows its whole content or scrolls to it: each
  // control of it (of a control that fills it, too) lies within the client
  // area grown by the scroll range, and what scrolls shows its bars. And the
  // windows that stood on the page's backdrop stand where they stood on it:
  // its notes point at them.
  static void ExpectWhole(const std::string& name) {
    const std::vector<THeldWindow> held = HeldWindows();
    for (const THeldWindow& w : held)
      if (IsWindowVisible(w.Shown)) ExpectReaches(w.Shown, name + ": \"" + ToUtf8(TextOf(w.Shown)) + "\"");
    const THeldWindow* back = held.empty() || held.back().Captioned ? nullptr : &held.back();
    for (const THeldWindow& w : held) {
      TRect both;
      if (!back || &w == back || !IntersectRect(both, w.At, back->At) || both != w.At) continue;
      const TRect now = FrameOf(w.Shown), sheet = FrameOf(back->Shown);
      EXPECT_EQ(std::make_pair(now.Left - sheet.Left, now.Top - sheet.Top),
                std::make_pair(w.At.Left - back->At.Left, w.At.Top - back->At.Top))
          << name << ": \"" << ToUtf8(TextOf(w.Shown)) << "\" left its place on the backdrop";
    }
  }
  static void ExpectReaches(HWND h, const std::string& what) {
    RECT c;
    GetClientRect(h, &c);
    const LONG style = GetWindowLongW(h, GWL_STYLE);
    TPoint origin, reach(c.Right, c.Bottom);
    for (const int bar : {SB_HORZ, SB_VERT}) {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_ALL;
      if (!(style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) || !GetScrollInfo(h, bar, &si)) continue;
      (bar == SB_HORZ ? origin.X : origin.Y) = si.nPos - si.nMin;
      (bar == SB_HORZ ? reach.X : reach.Y) = std::max<Integer>(si.nMax - si.nMin + 1, bar == SB_HORZ ? c.Right : c.Bottom);
    }
    std::vector<std::pair<TRect, HWND>> parts;
    auto* form = dynamic_cast<TWinControl*>(FindControl(h));
    for (Integer i = 0; form && i < form->ControlCount(); ++i) {
      TControl* k = form->Controls(i);
      auto* w = dynamic_cast<TWinControl*>(k);
      if (k->Visible() && !(w && w->HandleAllocated() && !(GetWindowLongW(w->Handle(), GWL_STYLE) & WS_CHILD)))
        parts.push_back({k->BoundsRect(), w ? w->Handle() : nullptr});
    }
    for (HWND k = GetWindow(h, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT)) {
      RECT r;
      TWinControl* kc = FindControl(k);
      if (!IsWindowVisible(k) || (form && kc && kc->Parent() == form) || !GetWindowRect(k, &r)) continue;
      MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&r), 2);
      parts.push_back({TRect(r.Left, r.Top, r.Right, r.Bottom), k});
    }
    // Content beyond the client needs a bar shown: room for it between the
    // client and the frame.
    RECT frame, inner{0, 0, c.Right, c.Bottom};
    GetWindowRect(h, &frame);
    MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&inner), 2);
    bool wide = false, tall = false;
    for (const auto& [r, k] : parts) {
      EXPECT_TRUE(r.Right + origin.X <= reach.X && r.Bottom + origin.Y <= reach.Y)
          << what << " reaches (" << reach.X << ", " << reach.Y << "), its " << (k ? ToUtf8(ClassOf(k)) : "control")
          << " ends at (" << r.Right + origin.X << ", " << r.Bottom + origin.Y << ")";
      wide = wide || r.Right + origin.X > c.Right;
      tall = tall || r.Bottom + origin.Y > c.Bottom;
      // A control that fills the window holds the content in its turn.
      if (k && r.Width() >= c.Right && r.Height() >= c.Bottom) ExpectReaches(k, what);
    }
    if (wide) {
      EXPECT_GE(frame.Bottom - inner.Bottom, GetSystemMetrics(SM_CYHSCROLL)) << what << " scrolls without a bar";
    }
    if (tall) {
      EXPECT_GE(frame.Right - inner.Right, GetSystemMetrics(SM_CXVSCROLL)) << what << " scrolls without a bar";
    }
  }
  // A box or dialog on the page's way lies on none of the page's windows but
  // the one it belongs to.
  // One with no owner among them lies on one at most, the one it asks about.
  static void ExpectBoxApart(const std::string& name, HWND box, HWND launcher) {
    const std::vector<HWND> page = ShownPageWindows(launcher);
    const HWND owner = GetWindow(box, GW_OWNER);
    std::vector<std::string> under;
    for (HWND h : page) {
      TRect both;
      if (h != box && h != owner && IntersectRect(both, FrameOf(box), FrameOf(h)))
        under.push_back("\"" + ToUtf8(TextOf(h)) + "\"");
    }
    const bool owned = std::find(page.begin(), page.end(), owner) != page.end();
    EXPECT_LE(under.size(), owned ? 0u : 1u) << name << ": \"" << ToUtf8(TextOf(box)) << "\" lies on "
                                             << ::testing::PrintToString(under);
  }
  // The person's script: a step is taken once what it waits for is there,
  // one a tick, in the launcher's loop. Out of time with a page still open,
  // Esc ends it, so that the test names the step it waited for instead of
  // hanging in the page.
  struct TStep {
    const char* Waits;
    std::function<bool()> Ready;
    std::function<void()> Act;
  };
  void PlaySteps(TLauncher& launcher, const std::vector<TStep>& steps) {
    size_t next = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    TTimer timer(nullptr);
    timer.SetInterval(60);
    timer.SetOnTimer([&](TObject*) {
      if (next < steps.size() && steps[next].Ready()) steps[next++].Act();
      if (std::chrono::steady_clock::now() > until && PageOpen()) Escape();
    });
    RunLauncher(launcher, Dir.string(), [&] { return next == steps.size() || std::chrono::steady_clock::now() > until; });
    ASSERT_EQ(next, steps.size()) << "waited in vain for " << steps[std::min(next, steps.size() - 1)].Waits;
  }
  fs::path Dir;
  xtest::Xvfb Server;
  std::unique_ptr<xtest::Person> PersonP;
  TDisplayInfo Info;
};

TEST_F(Gallery_Live, LauncherOpensSkinnedWithEverySectionAndPagesOfEachKindReturnToIt) {
  // The thumbnails are drawn headless first, as the gallery does.
  const auto runs = RunPages(SomePages(), Dir.string());
  ASSERT_EQ(runs.size(), 6u);
  ASSERT_NO_FATAL_FAILURE(OpenDisplay());

  auto launcher = std::make_unique<TLauncher>(runs);
  const std::vector<std::string> sections = launcher->Sections();
  EXPECT_EQ(sections, (std::vector<std::string>{kGraphics, kSkin, kControls, kForms, kTree, kDesign}));
  HWND home = nullptr;
  TScreenImage opened;

  std::vector<HWND> page;
  std::vector<std::string> captions;
  TScreenImage treeBefore;
  auto onePageShows = [&] {
    page = ShownPageWindows(home);
    return !page.empty() && PageWaiting();
  };
  auto backHome = [&] {
    if (!PageOpen()) return true;
    // Esc until the page is gone: one closed list first where one is dropped.
    if (!ShownPageWindows(home).empty()) Escape();
    return false;
  };
  auto noteCaption = [&] {
    char16_t buf[200] = {};
    GetWindowTextW(page.front(), buf, 200);
    captions.push_back(ToUtf8(String(buf)));
  };
  std::vector<TStep> steps = {
      {"the launcher on the screen", [&] { return home && IsWindowVisible(home); },
       [&] {
         PresentDisplay(true);
         opened = CaptureScreen();
         const TScreenImage shown = PersonP->Read(Info.Window, Info.Width, Info.Height);
         const TRect frame = launcher->Form()->BoundsRect();
         // What the X server shows is the composed screen.
         int differ = 0;
         for (Integer y = frame.Top; y < frame.Bottom; y += 7)
           for (Integer x = frame.Left; x < frame.Right; x += 7)
             differ += (opened.Pixel(x, y) & 0xFFFFFF) != shown.Pixel(x, y);
         EXPECT_EQ(differ, 0);
         ExpectSkinnedTitle(opened, frame, "the launcher");
         // Every section is listed in readable ink; the chosen one on the
         // selection colour with white letters.
         for (const std::string& s : sections) {
           const TRect r = launcher->SectionRect(s);
           if (s == launcher->SelectedSection()) {
             EXPECT_GT(Count(opened, r, [](uint32_t p) { return p == Rgb(31, 95, 168); }), r.Width() * r.Height() / 2)
                 << s;
             EXPECT_GT(Count(opened, r, [](uint32_t p) { return p == 0xFFFFFF; }), 20) << s;
           } else {
             EXPECT_GT(Count(opened, r, Dark), 20) << s;
           }
         }
         Click(launcher->CardRect("buttons"));
       }},
      {"the buttons page's windows", onePageShows,
       [&] {
         noteCaption();
         PresentDisplay(true);
         ExpectSkinnedTitle(CaptureScreen(), FrameOf(page.front()), "the buttons page");
         Escape();
       }},
      // The picture page is found by typing into the search edit.
      {"the launcher again", backHome,
       [&] {
         auto* edit = launcher->SearchEdit();
         const TPoint at = edit->ClientToScreen(TPoint(0, 0));
         Click(TRect(at.X, at.Y, at.X + edit->Width(), at.Y + edit->Height()));
       }},
      {"the search edit focused", [&] { return launcher->SearchEdit()->Focused(); },
       [&] {
         PersonP->Focus(Info.Window);
         for (char ch : std::string("lines")) {
           PersonP->Key(uint32_t(ch), true);
           PersonP->Key(uint32_t(ch), false);
         }
       }},
      {"the one card that matches", [&] { return launcher->CardCount() == 1; },
       [&] { Click(launcher->CardRect("lines")); }},
      {"the picture viewer", onePageShows,
       [&] {
         noteCaption();
         EXPECT_EQ(page.size(), 1u);
         PresentDisplay(true);
         ExpectSkinnedTitle(CaptureScreen(), FrameOf(page.front()), "the picture viewer");
         Escape();
       }},
      {"the launcher again", backHome, [&] { Click(launcher->SectionRect(kTree)); }},
      {"the tree section", [&] { return launcher->SelectedSection() == kTree; },
       [&] { Click(launcher->CardRect("treeskinned")); }},
      {"the skinned tree page", onePageShows,
       [&] {
         noteCaption();
         // The tree is live: Down moves its focus, which the screen shows.
         treeBefore = CaptureWindow(page.front());
         PersonP->Focus(Info.Window);
         PersonP->Key(0xff54, true);  // Down
         PersonP->Key(0xff54, false);
       }},
      {"the tree answering Down", [&] { return CaptureWindow(page.front()).Pixels != treeBefore.Pixels; },
       [&] { Escape(); }},
      {"the launcher at the end", backHome, [] {}},
  };
  size_t next = 0;
  auto* timer = new TTimer(nullptr);
  timer->SetInterval(60);
  timer->SetOnTimer([&](TObject*) {
    if (next < steps.size() && steps[next].Ready()) {
      steps[next++].Act();
    }
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  home = launcher->Form()->Handle();
  RunLauncher(*launcher, Dir.string(),
              [&] { return next == steps.size() || std::chrono::steady_clock::now() > until; });
  delete timer;
  ASSERT_EQ(next, steps.size()) << "waited in vain for " << steps[std::min(next, steps.size() - 1)].Waits;
  ASSERT_EQ(captions.size(), 3u);
  EXPECT_EQ(captions[1], "Line kinds");  // the viewer names the picture's page
  EXPECT_EQ(captions[0], "Buttons");
  EXPECT_EQ(captions[2], "Skinned trees with the skin's own scroll bars");
  EXPECT_TRUE(ShownPageWindows(home).empty());
  EXPECT_TRUE(IsWindowVisible(home));
  launcher.reset();
}

// The keys reach the launcher as a display delivers them: through the
// input driver, the application's dialog-key handling and the focus.
TEST_F(Gallery_Live, UpAndDownChangeTheSectionAndTabGoesToTheSearchAndBack) {
  std::vector<PageRun> runs;
  runs.push_back({Page{"lines", Noop, kGraphics, "Line kinds", "Rays."}, {}});
  runs.push_back({Page{"skin", Noop, kSkin, "The skin", "Images."}, {}});
  runs.push_back({Page{"buttons", Noop, kControls, "Buttons", "Buttons."}, {}});
  ASSERT_NO_FATAL_FAILURE(OpenDisplay());
  TLauncher launcher(runs);
  HWND home = launcher.Form()->Handle();
  constexpr uint32_t kDown = 0xff54, kUp = 0xff52, kTab = 0xff09, kShift = 0xffe1, kControl = 0xffe3,
                     kBackspace = 0xff08;
  auto press = [&](uint32_t key, uint32_t modifier = 0) {
    PersonP->Focus(Info.Window);
    if (modifier) PersonP->Key(modifier, true);
    PersonP->Key(key, true);
    PersonP->Key(key, false);
    if (modifier) PersonP->Key(modifier, false);
  };
  auto in = [&](const char* section) { return [&launcher, section] { return launcher.SelectedSection() == section; }; };
  auto searching = [&] { return launcher.SearchEdit()->Focused(); };
  const std::vector<TStep> steps = {
      {"the launcher on the screen", [&] { return IsWindowVisible(home) && GetForegroundWindow() == home; },
       [&] { press(kDown); }},
      {"Down: the second section", in(kSkin), [&] { press(kDown); }},
      {"Down again: the third", in(kControls), [&] { press(kDown); }},
      // Down on the last section stays there; Up goes back.
      {"Down on the last section", in(kControls), [&] { press(kUp); }},
      {"Up: the second section", in(kSkin), [&] { press(kTab); }},
      {"Tab: the search edit", searching,
       [&] {
         for (char ch : std::string("but")) press(uint32_t(ch));
       }},
      // Ctrl+A selects the whole search, so Backspace empties it.
      {"the search typed", [&] { return launcher.SearchEdit()->TextProp() == u"but"; },
       [&] {
         press('a', kControl);
         press(kBackspace);
       }},
      {"Ctrl+A, Backspace: the search empty", [&] { return searching() && launcher.SearchEdit()->TextProp().empty(); },
       [&] { press(kTab, kShift); }},
      {"Shift+Tab: the cards again", [&] { return !searching(); }, [&] { press(kUp); }},
      {"Up: the first section", in(kGraphics), [] {}},
  };
  size_t next = 0;
  int settle = 0;
  TTimer timer(nullptr);
  timer.SetInterval(60);
  timer.SetOnTimer([&](TObject*) {
    // A step is taken once what it waits for holds for a few ticks, so that
    // a key that would go on too far shows.
    if (next >= steps.size()) return;
    if (!steps[next].Ready()) {
      settle = 0;
      return;
    }
    if (++settle < 3) return;
    settle = 0;
    steps[next++].Act();
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  RunLauncher(launcher, Dir.string(), [&] { return next == steps.size() || std::chrono::steady_clock::now() > until; });
  ASSERT_EQ(next, steps.size()) << "waited in vain for " << steps[std::min(next, steps.size() - 1)].Waits;
  EXPECT_FALSE(launcher.SearchEdit()->Focused());
  EXPECT_TRUE(launcher.SearchEdit()->TextProp().empty());
}

// The pages that only draw: the viewer shows them, and says so.
const std::set<std::string> kDrawnPages = {"processor", "gdi",         "text",      "lines",    "resample",
                                           "bitmap-text", "vector",    "geometry",  "fillers",  "paths",
                                           "gradients", "gdiplus",     "skin",      "easing",   "skinutils",
                                           "rasterizers", "transforms", "printing"};

TRect UnionOf(const std::vector<HWND>& windows) {
  TRect u;
  for (size_t i = 0; i < windows.size(); ++i) {
    const TRect r = FrameOf(windows[i]);
    u = i == 0 ? r
               : TRect(std::min(u.Left, r.Left), std::min(u.Top, r.Top), std::max(u.Right, r.Right),
                       std::max(u.Bottom, r.Bottom));
  }
  return u;
}

// Every page opened from the launcher in turn and closed with Esc: the page
// with components holds them live, one that only draws opens in the viewer;
// either shows centred over the launcher, its windows as the page laid them
// out, and once it is closed the screen is what it was before it opened (the
// screen set-up, the desktop colour and the hint window class are the
// launcher's again). The X window shows the composed screen all the way.
// The walk is shared out: every kShares-th page, from the share's first, is
// walked by a suite of its own, so that CTest runs the shares side by side,
// each in a process and under a time limit of its own, beside the
// launcher's tests.
constexpr size_t kShares = 4;

class Gallery_LivePages : public Gallery_Live {
 protected:
  void WalkPages(size_t Share);
};

void Gallery_LivePages::WalkPages(size_t Share) {
  ASSERT_NO_FATAL_FAILURE(OpenDisplay());
  // No thumbnails: the cards are not what this test looks at.
  std::vector<PageRun> runs;
  const std::vector<Page> pages = AllPages();
  for (size_t i = Share; i < pages.size(); i += kShares) runs.push_back({pages[i], {}});
  ASSERT_FALSE(runs.empty());
  TLauncher launcher(runs);
  HWND home = launcher.Form()->Handle();
  const TClass hintClass = HintWindowClass;
  const COLORREF desktop = GetDesktopColor();
  // A live page's modal loops wait for the person, as on a display.
  const TModalIdleHook idle = SetModalIdleHook(nullptr);

  enum class TPhase { Open, Wait, TipGone, Trying, Close, Settle, Done };
  TPhase phase = TPhase::Open;
  size_t index = 0;
  int ticks = 0;
  TScreenImage before;
  std::vector<std::string> opened;
  std::set<String> asked;
  std::set<HWND> atOpen;
  auto page = [&]() -> const Page& { return runs[index].Info; };
  auto escape = [&] {
    PersonP->Focus(Info.Window);
    PersonP->Key(0xff1b, true);
    PersonP->Key(0xff1b, false);
  };
  qn::TQuarnCustomEditTips* tips = nullptr;
  // What the person tries on some pages before closing them, and what must
  // come of it, as a rule within `Ticks` ticks. The person's keys and clicks
  // reach the display through the X server, another process: on a loaded
  // machine they arrive late, so a row fails only once it has waited
  // `kPatience` times that long; one that holds goes on at once.
  constexpr int kPatience = 10;
  struct TTry {
    std::set<std::string> Pages;
    const char* Expect;
    std::function<void()> Act;
    std::function<bool()> Holds;
    int Ticks = 10;
  };
  HWND dragged = nullptr, backdrop = nullptr;
  TEdit* field = nullptr;
  TRect from;
  TScreenImage viewed;
  bool pressed = false;
  TCheckBox* check = nullptr;
  const auto front = [&] { return ShownPageWindows(home).front(); };
  // The title bars' first rows of every held window, where the marquees run.
  const auto titleBars = [&] {
    const TScreenImage screen = CaptureScreen();
    std::vector<uint32_t> v;
    for (const THeldWindow& w : HeldWindows()) {
      const TRect r = FrameOf(w.Shown);
      for (Integer y = std::max<Integer>(r.Top, 0); y < std::min<Integer>(r.Top + 34, screen.Height); ++y)
        for (Integer x = std::max<Integer>(r.Left, 0); x < std::min<Integer>(r.Right, screen.Width); ++x)
          v.push_back(screen.Pixel(x, y));
    }
    return v;
  };
  std::vector<uint32_t> bars;
  auto startedAt = std::chrono::steady_clock::now();
  const auto secondsSince = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt).count();
  };
  // A person's script over several ticks: each step waits for what the last
  // one brought; the try holds once the last step is done.
  int stage = 0, since = 0;
  qn::TLazyStringTree_qn* tree = nullptr;
  qn::PLazyNode row = nullptr;
  const auto visibleHint = [&]() -> qn::TLazyTreeHintWindow* {
    auto* w = dynamic_cast<qn::TLazyTreeHintWindow*>(Application->ActiveHintWindow());
    return w && w->HandleAllocated() && IsWindowVisible(w->Handle()) ? w : nullptr;
  };
  const auto pointAt = [&](TControl* c, const TRect& r) {
    const TRect s = ScreenRectOf(c, r);
    PersonP->MoveTo(s.Left + 6, (s.Top + s.Bottom) / 2);
  };
  qn::TQuarnButton* disabled = nullptr;
  qn::TQuarnRadioBox* offRadio = nullptr;
  qn::TQuarnDatetimePicker* picker = nullptr;
  TPoint glideFrom, glideTo;
  bool glideSeen = false, glideLost = false;
  TScreenImage face;
  const auto press = [&](const std::vector<uint32_t>& keys) {
    PersonP->Focus(Info.Window);
    for (uint32_t k : keys) {
      PersonP->Key(k, true);
      PersonP->Key(k, false);
    }
  };
  const auto treeWith = [&](qn::TVTHintMode mode) {
    return static_cast<qn::TLazyStringTree_qn*>(FindHeldControl([mode](TControl* c) {
      auto* t = dynamic_cast<qn::TLazyStringTree_qn*>(c);
      return t && t->HintMode() == mode;
    }));
  };

  // The dropfiles page's panel bound to its drop target, and the label on
  // it that names what was dropped.
  const auto dropPanel = []() -> TWinControl* {
    for (const THeldWindow& w : HeldWindows())
      if (auto* f = dynamic_cast<TForm*>(FindControl(w.Shown)))
        for (Integer i = 0; i < f->ComponentCount(); ++i)
          if (auto* d = dynamic_cast<qn::TQuarnDragFile*>(f->Components(i))) return d->BindingControl();
    return nullptr;
  };
  const auto saysDropped = [](TControl* c) {
    auto* l = dynamic_cast<qn::TQuarnLabel*>(c);
    return l && l->Caption().rfind(u"Dropped: ", 0) == 0;
  };
  const std::vector<TTry> tries = {
      {{"desktop", "interaction"}, "a framed host window moves by its title, the one at the back too",
       [&] {
         for (const THeldWindow& w : HeldWindows())
           if (w.Captioned && w.Shown != w.Placed) dragged = w.Shown;
         from = FrameOf(dragged);
         PersonP->MoveTo(from.Left + 80, from.Top + 12);
         PersonP->Button(1, true);
         for (int i = 1; i <= 4; ++i) PersonP->MoveTo(from.Left + 80 + 10 * i, from.Top + 12 + 5 * i);
         PersonP->Button(1, false);
       },
       [&] { return FrameOf(dragged).Left == from.Left + 40 && FrameOf(dragged).Top == from.Top + 20; }},
      {{"combos", "stdctrls", "lists"}, "Esc closes the dropped list alone, the page stays", [&] { escape(); },
       [&] {
         bool frames = true, gone = false;
         for (const THeldWindow& w : HeldWindows()) {
           if (w.Captioned) frames = frames && IsWindowVisible(w.Shown);
           else gone = gone || !IsWindowVisible(w.Shown);
         }
         return frames && gone;
       }},
      {{"resample"}, "End scrolls a picture taller than the viewer",
       [&] { pressed = false; },
       [&] {
         // End once the viewer has the keys and has painted.
         if (!pressed) {
           const HWND focus = GetFocus();
           if (!focus || !IsChild(front(), focus) || GetUpdateRect(focus, nullptr, false)) return false;
           viewed = CaptureWindow(front());
           PersonP->Focus(Info.Window);
           PersonP->Key(0xff57, true);  // End
           PersonP->Key(0xff57, false);
           pressed = true;
           return false;
         }
         return CaptureWindow(front()).Pixels != viewed.Pixels;
       }},
      {{"design"}, "a click on the designed form's check box selects it instead of ticking it",
       [&] {
         for (const THeldWindow& w : HeldWindows())
           if (auto* f = dynamic_cast<TForm*>(FindControl(w.Shown)); f && f->Name() == u"Form1")
             for (Integer i = 0; i < f->ControlCount(); ++i)
               if (auto* c = dynamic_cast<TCheckBox*>(f->Controls(i))) check = c;
         const TPoint at = check->ClientToScreen(TPoint(8, check->Height() / 2));
         Click(TRect(at.X, at.Y, at.X + 1, at.Y + 1));
       },
       [&] {
         const TDesigner* d = TDesigner::Find(check);
         return d && d->Selection() == TDesignerSelections{check} && !check->Checked();
       }},
      {{"buttons"}, "the disabled push button under the pointer keeps its disabled face",
       [&] {
         disabled = static_cast<qn::TQuarnButton*>(FindHeldControl([](TControl* c) {
           return dynamic_cast<qn::TQuarnButton*>(c) && !c->Enabled() && c->Caption() == u"Button";
         }));
         face = CaptureWindow(disabled->Handle());
         pointAt(disabled, disabled->ClientRect());
       },
       [&] {
         // Once the button knows the pointer is over it, and it has painted
         // (a page that closed meanwhile has freed it).
         if (!PageWaiting() || !disabled->MouseIn() || GetUpdateRect(disabled->Handle(), nullptr, false)) return false;
         return !disabled->IsHot() && CaptureWindow(disabled->Handle()).Pixels == face.Pixels;
       },
       40},
      {{"buttons"}, "a disabled radio box under the pointer keeps its face, never the hot ring",
       [&] {
         offRadio = static_cast<qn::TQuarnRadioBox*>(FindHeldControl([](TControl* c) {
           auto* r = dynamic_cast<qn::TQuarnRadioBox*>(c);
           return r && !r->Enabled() && !r->Checked();
         }));
         face = CaptureWindow(offRadio->Handle());
         pointAt(offRadio, offRadio->ClientRect());
       },
       [&] {
         if (!PageWaiting() || !offRadio->MouseInControl() || GetUpdateRect(offRadio->Handle(), nullptr, false))
           return false;
         return CaptureWindow(offRadio->Handle()).Pixels == face.Pixels;
       },
       40},
      {{"treeedit"}, "Return keeps what was typed in the editor; Esc drops an edit and leaves the page open",
       [&] {
         stage = 0;
         tree = static_cast<qn::TLazyStringTree_qn*>(FindHeldControl([](TControl* c) {
           auto* t = dynamic_cast<qn::TLazyStringTree_qn*>(c);
           return t && t->Header()->Columns()->Count() == 3;
         }));
         row = tree->GetFirst()->NextSibling->NextSibling;
         tree->SetFocus();
         tree->SetFocusedNodeAndColumn(row, 0);
         press({0xffbf});  // F2
       },
       [&] {
         // A page closed by a key meant for the editor has freed its trees.
         if (!PageWaiting()) return false;
         switch (stage) {
           case 0:
           case 2:
             if (!tree->IsEditing()) return false;
             // Typed over the selected caption, then Return, later Esc.
             press(stage == 0 ? std::vector<uint32_t>{'f', 'r', 'e', 's', 'h', 0xff0d}
                              : std::vector<uint32_t>{'z', 'z', 0xff1b});
             ++stage;
             return false;
           case 1:
             if (tree->IsEditing() || tree->Text(row, 0) != u"fresh") return false;
             press({0xffbf});
             stage = 2;
             return false;
           default:
             // The page stays open for a while after the Esc.
             if (tree->IsEditing() || tree->Text(row, 0) != u"fresh" || !PageOpen()) return false;
             return ++stage > 8;
         }
       },
       60},
  };
  const std::vector<TTry> more = {
      {{"alphaform"}, "both title-bar marquees scroll: two captures a second apart differ",
       [&] {
         bars = titleBars();
         startedAt = std::chrono::steady_clock::now();
       },
       [&] { return secondsSince() >= 1 && titleBars() != bars; }, 40},
      {{"gauges", "slider", "ticker"}, "the page's animations run on the real clock",
       [&] { viewed = CaptureWindow(front()); },
       [&] { return CaptureWindow(front()).Pixels != viewed.Pixels; }, 120},
      {{"shapes"}, "the rounded form's corner shows the desktop, inside it the form",
       [] {},
       [&] {
         PresentDisplay();
         const TScreenImage x = PersonP->Read(Info.Window, Info.Width, Info.Height);
         for (const THeldWindow& w : HeldWindows()) {
           RECT box;
           if (GetWindowRgnBox(w.Shown, &box) == ERROR) continue;
           const TRect r = FrameOf(w.Shown);
           const COLORREF c = GetDesktopColor();
           const uint32_t desktop = uint32_t((c & 255) << 16 | (c & 0xFF00) | (c >> 16 & 255));
           return (x.Pixel(r.Right - 1, r.Top) & 0xFFFFFF) == desktop &&
                  (x.Pixel(r.Right - 1, r.Top + r.Height() / 2) & 0xFFFFFF) != desktop;
         }
         return false;
       }},
      {{"treehints"}, "the tooltip and the node hint come over the row under the pointer within the pause",
       [&] {
         // The pointer goes straight to the cut-off row, nothing hovered
         // before it; later over the header, then a row of the second tree.
         stage = 1;
         tree = treeWith(qn::hmTooltip);
         row = tree->GetFirst()->FirstChild->NextSibling;  // tree_hint_window_painting.cpp
         pointAt(tree, tree->GetDisplayRect(row, 0, true));
         startedAt = std::chrono::steady_clock::now();
       },
       [&] {
         qn::TLazyTreeHintWindow* w = visibleHint();
         switch (stage) {
           case 2:
             if (secondsSince() < 0.4) return false;
             tree = treeWith(qn::hmHint);
             row = tree->GetFirst()->FirstChild->NextSibling->NextSibling;  // notes.txt
             pointAt(tree, tree->GetDisplayRect(row, 0, true));
             startedAt = std::chrono::steady_clock::now();
             ++stage;
             return false;
           case 1: {
             // Tooltips come without the hint pause, exactly over the
             // cell's text.
             if (!w) return false;
             const TRect text = ScreenRectOf(tree, tree->GetDisplayRect(row, 0, true, true, true));
             if (FrameOf(w->Handle()).Left != text.Left - 1 || FrameOf(w->Handle()).Top != text.Top - 1) return false;
             tree = treeWith(qn::hmHint);
             const TPoint header = tree->ClientToScreen(TPoint(tree->ClientWidth() - 20, -8));
             PersonP->MoveTo(header.X, header.Y);
             startedAt = std::chrono::steady_clock::now();
             stage = 2;
             return false;
           }
           default: {
             if (!w || secondsSince() > 1.6 || w->HintData().Tree != tree) return false;
             const TRect r = ScreenRectOf(tree, tree->GetDisplayRect(row, qn::NoColumn, false));
             const TRect at = FrameOf(w->Handle());
             return w->HintData().Node == row && w->HintData().HintText.rfind(u"notes.txt", 0) == 0 &&
                    at.Top >= r.Bottom && at.Top <= r.Bottom + 30;
           }
         }
       },
       60},
      {{"treehints"}, "the tooltip comes after a glide from the left: twelve moves 60 ms apart onto the cut row",
       [&] {
         stage = 0;
         glideSeen = glideLost = false;
         tree = treeWith(qn::hmTooltip);
         row = tree->GetFirst()->FirstChild->NextSibling;
         const TRect text = ScreenRectOf(tree, tree->GetDisplayRect(row, 0, true, true, true));
         glideTo = TPoint(text.Left + 60, (text.Top + text.Bottom) / 2);
         glideFrom = TPoint(ScreenRectOf(tree, tree->ClientRect()).Left - 202 + 60, glideTo.Y);
         PersonP->MoveTo(glideFrom.X, glideFrom.Y);
         startedAt = std::chrono::steady_clock::now();
       },
       [&] {
         if (stage < 12) {
           if (secondsSince() < 0.06 * (stage + 1)) return false;
           // Once up over the cut text it stays while the pointer moves on
           // inside it: whether it shows must not hang on which move is last.
           if (visibleHint()) glideSeen = true;
           else glideLost = glideLost || glideSeen;
           ++stage;
           PersonP->MoveTo(glideFrom.X + (glideTo.X - glideFrom.X) * stage / 12, glideTo.Y);
           return false;
         }
         qn::TLazyTreeHintWindow* w = visibleHint();
         return !glideLost && w && w->HintData().Tree == tree && w->HintData().Node == row;
       },
       60},
      {{"hints"}, "closing the order asks whether to save it first",
       [&] { escape(); },
       [&] {
         const HWND box = GetForegroundWindow();
         bool order = false;
         for (const THeldWindow& w : HeldWindows()) order = order || (TextOf(w.Shown) == u"Order 1042" && IsWindowVisible(w.Shown));
         return order && ClassOf(box) == u"#32770" && TextOf(box) == u"Order 1042";
       }},
      {{"dropfiles"}, "a drag from report.pdf onto the panel shows the band, the tip and the drag picture, and drops",
       [&] {
         stage = 0;
         TControl* name = FindHeldControl([](TControl* c) {
           auto* l = dynamic_cast<qn::TQuarnLabel*>(c);
           return l && l->Caption() == u"report.pdf";
         });
         const TRect from = ScreenRectOf(name, name->ClientRect());
         PersonP->MoveTo(from.Left + 10, from.Top + from.Height() / 2);
         PersonP->Button(1, true);
         PersonP->MoveTo(from.Left + 30, from.Top + from.Height() / 2 + 6);
       },
       [&] {
         TWinControl* drop = dropPanel();
         if (!drop) return false;
         const TRect panel = ScreenRectOf(drop, drop->ClientRect());
         if (stage < 6) {
           // Over the panel in a few steps, the button held.
           ++stage;
           PersonP->MoveTo(panel.Left + 30 * stage, panel.Top + 25 * stage);
           return false;
         }
         if (stage == 6) {
           if (!Showing(u"SysDragImage") || !Showing(u"TDragFilesLayerForm")) return false;
           stage = 7;
           PersonP->Button(1, false);
           return false;
         }
         TControl* said = FindControlIn(drop, saysDropped);
         return said && !Showing(u"SysDragImage") &&
                static_cast<qn::TQuarnLabel*>(said)->Caption().find(u"report.pdf") != String::npos;
       },
       60},
  };
  // What the pages' cards and captions promise a person, tried live.
  bool done = false;
  std::vector<TForm*> notices;
  std::vector<Single> angles;
  TControl* card = nullptr;
  HWND notes = nullptr;
  TPoint corner;
  qn::TQuarnExpandBox* expand = nullptr;
  TBitmap cardBefore;
  const auto click = [&](TControl* c, const TPoint& at) {
    const TPoint s = c->ClientToScreen(at);
    Click(TRect(s.X, s.Y, s.X + 1, s.Y + 1));
  };
  const std::function<bool(qn::TQuarnIconButtonList*)> shaking = [](qn::TQuarnIconButtonList* l) {
    return l->ShakeInEdit();
  };
  const std::function<bool(qn::TQuarnToolbar*)> withMenu = [](qn::TQuarnToolbar* b) {
    for (Integer i = 0; i < b->Items()->Count(); ++i)
      if (b->Items()->Items(i)->DropdownMenu()) return true;
    return false;
  };
  const auto popups = [] {
    // The notifications on the screen, lowest first.
    std::vector<TForm*> v;
    for (Integer i = 0; i < Screen->FormCount(); ++i)
      if (auto* f = dynamic_cast<qn::TQuarnPopupForm*>(Screen->Forms(i)); f && f->Visible()) v.push_back(f);
    std::sort(v.begin(), v.end(), [](TForm* a, TForm* b) { return a->Top() > b->Top(); });
    return v;
  };
  const auto caption = [](TControl* c) {
    auto* p = dynamic_cast<TPanel*>(c);
    return p ? p->Caption() : String();
  };
  const std::vector<TTry> promised = {
      {{"tabset"}, "a tab's cross closes its tab",
       [&] {
         stage = 0;
         auto* tabs = FindHeld<qn::TQuarnTabset>();
         const TRect tab = tabs->Items()->Items(3)->Rect();
         click(tabs, TPoint((tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2));
       },
       [&] {
         auto* tabs = FindHeld<qn::TQuarnTabset>();
         qn::TQuarnToolbarItems* items = tabs->Items();
         if (stage == 0 && items->Count() == 5 && tabs->ShowsCloseButton(items->Items(3))) {
           const TRect cross = tabs->CloseButtonRect(items->Items(3));
           click(tabs, TPoint((cross.Left + cross.Right) / 2, (cross.Top + cross.Bottom) / 2));
           stage = 1;
         }
         bool weather = false;
         for (Integer i = 0; i < items->Count(); ++i) weather = weather || items->Items(i)->Text()->Text() == u"Weather";
         return stage == 1 && items->Count() == 4 && !weather;
       }},
      {{"toolbar", "tabset"}, "the Open item's arrow drops its menu down, Esc closes it",
       [&] {
         stage = 0;
         auto* bar = FindHeld<qn::TQuarnToolbar>(withMenu);
         for (Integer i = 0; i < bar->Items()->Count(); ++i)
           if (bar->Items()->Items(i)->DropdownMenu()) {
             const TRect arrow = bar->Items()->Items(i)->MenuButtonRect();
             click(bar, TPoint((arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2));
           }
       },
       [&] {
         if (stage == 0 && Showing(u"#32768")) {
           stage = 1;
           escape();
         }
         return stage == 1 && !Showing(u"#32768");
       }},
      {{"iconlist"}, "the list in edit mode shakes its items",
       [&] {
         auto* list = FindHeld<qn::TQuarnIconButtonList>(shaking);
         angles.clear();
         for (Integer i = 0; i < list->Items()->Count(); ++i) angles.push_back(list->Items()->Items(i)->Angle());
       },
       [&] {
         auto* list = FindHeld<qn::TQuarnIconButtonList>(shaking);
         for (Integer i = 0; i < list->Items()->Count() && size_t(i) < angles.size(); ++i)
           done = done || list->Items()->Items(i)->Angle() != angles[size_t(i)];
         return done;
       }},
      {{"dragdrop"}, "the order pressed is the one highlighted and the one whose card the drag shows",
       [&] {
         stage = 0;
         card = FindHeldControl([](TControl* c) { return c->GetDragImages() != nullptr; });
         card->GetDragImages()->GetBitmap(0, &cardBefore);
         const TPoint at = card->ClientToScreen(TPoint(40, 18));  // Order 1040
         PersonP->MoveTo(at.X, at.Y);
         PersonP->Button(1, true);
       },
       [&] {
         if (stage < 4) {
           ++stage;
           const TPoint at = card->ClientToScreen(TPoint(40 + 30 * stage, 18 + 10 * stage));
           PersonP->MoveTo(at.X, at.Y);
           return false;
         }
         if (stage == 4) {
           TBitmap now;
           card->GetDragImages()->GetBitmap(0, &now);
           const TScreenImage list = CaptureWindow(static_cast<TWinControl*>(card)->Handle());
           bool differs = false;
           for (Integer y = 0; y < now.Height() && !differs; ++y)
             for (Integer x = 0; x < now.Width() && !differs; ++x)
               differs = now.Canvas()->Pixels(x, y) != cardBefore.Canvas()->Pixels(x, y);
           const uint32_t chosen = Rgb(204, 226, 250);
           if (!Mouse->IsDragging() || !differs || (list.Pixel(10, 10) & 0xFFFFFF) != chosen ||
               (list.Pixel(10, 70) & 0xFFFFFF) == chosen)
             return false;
           stage = 5;
           PersonP->Button(1, false);
         }
         return !Mouse->IsDragging();
       },
       40},
      {{"tree-dragdrop"}, "all four trees are live: no painted pointer nor drop mark stays",
       [] {},
       [&] {
         int trees = 0;
         for (const THeldWindow& w : HeldWindows()) {
           auto* f = dynamic_cast<TWinControl*>(FindControl(w.Shown));
           for (Integer i = 0; f && i < f->ComponentCount(); ++i)
             trees += dynamic_cast<qn::TLazyStringTree_qn*>(f->Components(i)) != nullptr;
         }
         const int marks = Count(CaptureScreen(), FrameOf(front()), [](uint32_t p) { return p == Rgb(230, 120, 30); });
         return trees == 4 && marks == 0;
       }},
      {{"treehints"}, "the owner-drawn hint paints the row under the pointer",
       [&] {
         stage = 0;
         viewed = TScreenImage();
         tree = static_cast<qn::TLazyStringTree_qn*>(FindHeldControl([](TControl* c) {
           auto* t = dynamic_cast<qn::TLazyStringTree_qn*>(c);
           return t && t->OnDrawHint;
         }));
         row = tree->GetFirst()->FirstChild;  // main.cpp
         pointAt(tree, tree->GetDisplayRect(row, 0, true));
       },
       [&] {
         // Each hint comes on a fresh approach: the pointer leaves the tree
         // between the two rows.
         qn::TLazyTreeHintWindow* w = visibleHint();
         if (stage == 1) {
           if (w) return false;
           row = row->NextSibling->NextSibling;  // notes.txt
           pointAt(tree, tree->GetDisplayRect(row, 0, true));
           stage = 2;
           return false;
         }
         if (done || !w || w->HintData().Tree != tree || w->HintData().Node != row) return done;
         if (stage == 0) {
           viewed = CaptureWindow(w->Handle());
           const TPoint away = tree->ClientToScreen(TPoint(tree->Width() / 2, -40));
           PersonP->MoveTo(away.X, away.Y);
           stage = 1;
           return false;
         }
         done = CaptureWindow(w->Handle()).Pixels != viewed.Pixels;
         return done;
       },
       100},
      {{"dropfiles"}, "the names dropped wrap inside the drop panel",
       [] {},
       [&] {
         TWinControl* drop = dropPanel();
         TControl* said = FindControlIn(drop, saysDropped);
         if (!said) return false;
         const TRect in = said->BoundsRect(), room = drop->ClientRect();
         // Light letters on a second line: the names went on below.
         const TScreenImage panel = CaptureWindow(drop->Handle());
         const TRect second(in.Left, in.Top + 18, in.Right, in.Bottom);
         return in.Left >= 0 && in.Right <= room.Right && in.Bottom <= room.Bottom &&
                Count(panel, second, [](uint32_t p) { return !Dark(p); }) > 20;
       }},
      {{"dropfiles"}, "the docked \"Notes\" comes out from its strip in front of the page and stays while the pointer is on it",
       [&] {
         stage = 0;
         notes = nullptr;
         // The pointer goes back here at the end: left where the notes come
         // out, it would lie over the launcher's search box once the page
         // ends, and show it hot.
         POINT p;
         GetCursorPos(&p);
         glideFrom = TPoint(p.X, p.Y);
         for (const THeldWindow& w : HeldWindows())
           if (TextOf(w.Shown) == u"Notes") notes = w.Shown;
         const TRect r = FrameOf(notes);
         PersonP->MoveTo((r.Left + r.Right) / 2, std::max<Integer>(r.Bottom - 1, 0));
       },
       [&] {
         if (!PageWaiting()) return false;
         const TRect r = FrameOf(notes), work = Screen->WorkAreaRect();
         RECT inside;
         GetClientRect(notes, &inside);
         const TPoint middle = TPoint(r.Left + r.Width() / 2, r.Bottom - (inside.Bottom - inside.Top) / 2);
         const bool out = r.Top == work.Top, front = WindowFromPoint(POINT{middle.X, middle.Y}) == notes;
         switch (stage) {
           case 0:
             if (!out) return false;
             // Over its caption, then in it: it stays out all the while.
             PersonP->MoveTo(middle.X, r.Top + 10);
             since = ticks;
             stage = 1;
             return false;
           case 1:
             if (!out || !front || ticks - since < 8) return false;
             PersonP->MoveTo(middle.X, middle.Y);
             since = ticks;
             stage = 2;
             return false;
           default:
             if (!out || !front || ticks - since < 8) return false;
             PersonP->MoveTo(glideFrom.X, glideFrom.Y);
             return true;
         }
       },
       60},
      {{"shell"}, "the inbox waits for a drop, then counts the files dropped on it",
       [&] {
         stage = 0;
         card = FindHeldControl([&](TControl* c) { return caption(c).rfind(u"Inbox", 0) == 0; });
         EXPECT_NE(card, nullptr) << "the inbox says it received files before any drop";
         TControl* files = FindHeldControl([&](TControl* c) { return caption(c).find(u"report.pdf") != String::npos; });
         if (!card || !files) return;
         const TPoint at = files->ClientToScreen(TPoint(files->Width() / 2, files->Height() / 2));
         PersonP->MoveTo(at.X, at.Y);
         PersonP->Button(1, true);
       },
       [&] {
         if (!card) return false;
         if (stage < 5) {
           ++stage;
           const TPoint at = card->ClientToScreen(TPoint(card->Width() * stage / 10, card->Height() / 2));
           PersonP->MoveTo(at.X, at.Y);
           return false;
         }
         if (stage == 5) {
           stage = 6;
           PersonP->Button(1, false);
         }
         return caption(card) == u"3 files received";
       },
       100},
      {{"messages"}, "a notification closes after its pause and the ones above it move down",
       [&] {
         notices = popups();
         EXPECT_EQ(notices.size(), 3u);
       },
       [&] {
         // The middle one goes after its pause; the newest comes down on the oldest.
         const std::vector<TForm*> now = popups();
         return notices.size() == 3 && now.size() == 2 && now[1] == notices[2] &&
                now[1]->Top() + now[1]->Height() == notices[0]->Top() - 1;
       },
       400},
      {{"hints"}, "the page's windows lie inside the work area",
       [] {},
       [&] {
         std::vector<HWND> all;
         for (const THeldWindow& w : HeldWindows()) all.push_back(w.Shown);
         const TRect u = UnionOf(all), work = Screen->WorkAreaRect();
         return u.Left >= work.Left && u.Top >= work.Top && u.Right <= work.Right && u.Bottom <= work.Bottom;
       }},
      // The person's steps come a tick apart: the loops wait for them.
      {{"interaction"},
       "the notes move by their caption and size from their corner step by step; a right click shows the menu and "
       "Esc closes only the menu",
       [&] {
         stage = 0;
         for (const THeldWindow& w : HeldWindows())
           if (TextOf(w.Shown) == u"Session notes") dragged = w.Shown, notes = w.Placed;
         from = FrameOf(dragged);
         corner = TPoint(from.Left + 80, from.Top + 12);  // on the caption's text
         PersonP->MoveTo(corner.X, corner.Y);
         PersonP->Button(1, true);
       },
       [&] {
         if (!PageWaiting()) return false;
         const TRect now = FrameOf(dragged);
         const int step = stage % 10;
         if (stage < 20 && step < 6) {
           // Six steps from where the press was: (10, 8) each on the caption,
           // (12, 9) each from the corner.
           ++stage;
           PersonP->MoveTo(corner.X + (stage < 10 ? 10 : 12) * (step + 1), corner.Y + (stage < 10 ? 8 : 9) * (step + 1));
           return false;
         }
         if (stage == 6 || stage == 16) {
           const TRect to = stage == 6 ? TRect(from.Left + 60, from.Top + 48, from.Right + 60, from.Bottom + 48)
                                       : TRect(from.Left, from.Top, from.Right + 72, from.Bottom + 54);
           if (now != to) return false;
           PersonP->Button(1, false);
           from = now;
           stage = stage == 6 ? 7 : 20;
           return false;
         }
         if (stage == 7) {
           // Where the frame offers its corner to size it by.
           for (Integer k = 1; k <= 12 && stage == 7; ++k) {
             const POINT p{from.Right - k, from.Bottom - k};
             if (WindowFromPoint(p) != dragged || SendMessageW(dragged, WM_NCHITTEST, 0, MAKELPARAM(p.X, p.Y)) != HTBOTTOMRIGHT)
               continue;
             corner = TPoint(p.X, p.Y);
             PersonP->MoveTo(p.X, p.Y);
             PersonP->Button(1, true);
             stage = 10;
           }
           return false;
         }
         if (stage == 20) {
           // The notes fill their frame as it grows.
           RECT inside;
           GetClientRect(dragged, &inside);
           EXPECT_EQ(FrameOf(notes).Width(), inside.Right - inside.Left);
           EXPECT_EQ(FrameOf(notes).Height(), inside.Bottom - inside.Top);
           PersonP->MoveTo((now.Left + now.Right) / 2, (now.Top + now.Bottom) / 2);
           PersonP->Button(3, true);
           PersonP->Button(3, false);
           stage = 21;
           return false;
         }
         if (stage == 21 && Showing(u"#32768")) {
           escape();
           stage = 22;
         }
         if (stage == 21) return false;
         // The page stays open for a while after the menu is gone.
         return !Showing(u"#32768") && IsWindowVisible(dragged) && ++stage > 30;
       },
       100},
      {{"datetimepicker"}, "the drop-down the page opened lies under its edit, not over it",
       [&] {
         picker = FindHeld<qn::TQuarnDatetimePicker>([](qn::TQuarnDatetimePicker* p) { return p->DropDownForm(); });
         if (picker) return;
         // Closed on the page's way to the screen: the icon opens it again.
         picker = FindHeld<qn::TQuarnDatetimePicker>([](qn::TQuarnDatetimePicker* p) { return p->Kind() == qn::tkDateTime; });
         const TRect icon = picker->EdItems()->Items(0)->GetRect();
         click(picker, TPoint((icon.Left + icon.Right) / 2, (icon.Top + icon.Bottom) / 2));
       },
       [&] {
         qn::TQnDateTimePickerForm* drop = picker->DropDownForm();
         if (!drop || !drop->HandleAllocated() || !IsWindowVisible(drop->Handle())) return false;
         const TRect edit = FrameOf(picker->Handle()), under = FrameOf(drop->Handle());
         return under.Top >= edit.Bottom && under.Top <= edit.Bottom + 4 && std::abs(under.Left - edit.Left) <= 4;
       }},
      {{"datetimepicker"}, "with the drop-down open one Esc closes the drop-down alone; the page stays",
       [&] {
         stage = 0;
         picker = static_cast<qn::TQuarnDatetimePicker*>(
             FindHeldControl([](TControl* c) { return dynamic_cast<qn::TQuarnDatetimePicker*>(c) != nullptr; }));
         if (picker->DroppedDown()) return;
         const TRect icon = ScreenRectOf(picker, picker->EdItems()->Items(0)->GetRect());
         PersonP->MoveTo((icon.Left + icon.Right) / 2, (icon.Top + icon.Bottom) / 2);
         PersonP->Button(1, true);
         PersonP->Button(1, false);
       },
       [&] {
         if (stage == 0) {
           if (!picker->DroppedDown()) return false;
           escape();
           stage = 1;
           return false;
         }
         return !picker->DroppedDown() && PageOpen();
       },
       40},
      {{"datetimepicker"},
       "a drop-down opened from either picker's icon closes alone with one Esc from each control inside it; the page "
       "stays",
       [&] { stage = 0; },
       [&] {
         // The pickers in turn, so that no icon is pressed twice within the
         // double-click time; each time the keys go to the next control of
         // the drop-down, the pointer resting on the icon outside it.
         if (!PageWaiting()) return false;
         std::vector<qn::TQuarnDatetimePicker*> pickers;
         for (qn::TQnDateTimeKind kind : {qn::tkDate, qn::tkDateTime})
           pickers.push_back(FindHeld<qn::TQuarnDatetimePicker>(
               [kind](qn::TQuarnDatetimePicker* p) { return p->Kind() == kind; }));
         constexpr int kParts = 8;
         const int round = stage / 3;
         if (round == 2 * kParts) return true;
         picker = pickers[size_t(round % 2)];
         switch (stage % 3) {
           case 0: {
             if (picker->DroppedDown()) return false;
             const TRect icon = ScreenRectOf(picker, picker->EdItems()->Items(0)->GetRect());
             PersonP->MoveTo((icon.Left + icon.Right) / 2, (icon.Top + icon.Bottom) / 2);
             PersonP->Button(1, true);
             PersonP->Button(1, false);
             ++stage;
             return false;
           }
           case 1: {
             qn::TQnDateTimePickerForm* drop = picker->DropDownForm();
             if (!picker->DroppedDown() || GetActiveWindow() != drop->Handle()) return false;
             // The date-only picker's drop-down speaks the page's English.
             if (picker->Kind() == qn::tkDate) {
               EXPECT_EQ(drop->btnOK->Caption(), u"OK");
               EXPECT_EQ(drop->btnGoToday->Caption(), u"Today");
               EXPECT_EQ(drop->btnClear->Caption(), u"Clear");
               EXPECT_EQ(drop->qrnclndr1->TextSu(), u"Su");
               EXPECT_EQ(drop->qrnclndr1->TextSa(), u"Sa");
             }
             TWinControl* const parts[kParts] = {drop->btnDecYear, drop->btnAddYear, drop->btnDecMonth,
                                                 drop->btnAddMonth, drop->qrnclndr1,  drop->btnClear,
                                                 drop->btnGoToday, drop->btnOK};
             parts[round / 2]->SetFocus();
             if (GetFocus() != parts[round / 2]->Handle()) return false;
             escape();
             since = ticks;
             ++stage;
             return false;
           }
           default:
             // Closed, and the page still open a while after the Esc.
             if (picker->DroppedDown() || ticks - since < 12) return false;
             ++stage;
             return false;
         }
       },
       400},
      {{"design-package", "skinconfig", "resmanager"}, "a click on the backdrop leaves every window of the page in front of it",
       [&] {
         since = ticks;
         backdrop = nullptr;
         std::vector<HWND> shown;
         // (Those held in the backdrop lie in it.)
         for (const THeldWindow& w : HeldWindows())
           if (IsWindowVisible(w.Shown) && !(GetWindowLongW(w.Shown, GWL_STYLE) & WS_CHILD)) shown.push_back(w.Shown);
         for (HWND h = GetWindow(shown.front(), GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT))
           if (std::find(shown.begin(), shown.end(), h) != shown.end()) backdrop = h;
         EXPECT_NE(GetWindowLongW(backdrop, GWL_STYLE) & WS_CAPTION, WS_CAPTION) << "the page's back window has a caption";
         // A point of the backdrop itself that no window covers.
         const TRect r = FrameOf(backdrop);
         for (Integer y = r.Bottom - 6; y > r.Top; y -= 10)
           for (Integer x = r.Left + 6; x < r.Right; x += 10)
             if (WindowFromPoint(POINT{x, y}) == backdrop) {
               Click(TRect(x, y, x + 1, y + 1));
               return;
             }
         ADD_FAILURE() << "no part of the backdrop shows";
       },
       [&] {
         if (!backdrop || ticks - since < 8) return false;
         for (const THeldWindow& w : HeldWindows()) {
           if (w.Shown == backdrop || !IsWindowVisible(w.Shown) || GetParent(w.Shown) == backdrop) continue;
           bool above = false;
           for (HWND h = GetWindow(backdrop, GW_HWNDPREV); h && !above; h = GetWindow(h, GW_HWNDPREV)) above = h == w.Shown;
           if (!above) return false;
         }
         return PageOpen() && IsWindowVisible(backdrop);
       }},
      {{"panels"}, "the wheel scrolls the page made smaller than itself to fit the screen",
       [&] {
         // The page's window inside its frame, taller than the frame's room.
         dragged = HeldWindows().front().Placed;
         from = FrameOf(dragged);
         const TRect frame = FrameOf(HeldWindows().front().Shown);
         EXPECT_GT(from.Bottom, frame.Bottom) << "the page is not taller than its frame";
         PersonP->MoveTo((frame.Left + frame.Right) / 2, (frame.Top + frame.Bottom) / 2);
         for (int i = 0; i < 4; ++i) {
           PersonP->Button(5, true);
           PersonP->Button(5, false);
         }
       },
       [&] { return FrameOf(dragged).Top < from.Top; }},
      {{"tips"}, "the sign-up's user-name field takes a click and the keys typed",
       [&] {
         stage = 0;
         field = FindHeld<TEdit>([](TEdit* e) { return e->Text() == u"jo"; });
         ASSERT_NE(field, nullptr);
         Click(ScreenRectOf(field, field->ClientRect()));
       },
       [&] {
         if (!field) return false;
         if (stage == 0) {
           if (!field->Focused()) return false;
           PersonP->Focus(Info.Window);
           PersonP->Key(0xff57, true);  // End
           PersonP->Key(0xff57, false);
           PersonP->Key(0x78, true);  // x
           PersonP->Key(0x78, false);
           stage = 1;
           return false;
         }
         return field->Text() == u"jox";
       }},
      {{"combos"}, "a press on the form's background closes the colour list dropped beside the focused combo",
       [&] {
         // Dropped as the page drops it, the keys in another combo.
         stage = 0;
         auto* colours = FindHeld<qn::TQuarnColorComboBox>();
         card = colours;
         EXPECT_FALSE(colours->Focused());
         colours->DropDown();
       },
       [&] {
         if (!PageWaiting()) return false;
         auto* colours = static_cast<qn::TQuarnColorComboBox*>(card);
         if (stage == 0) {
           if (!colours->IsPopupVisible()) return false;
           // A point of the form that no control covers, beside the box.
           TWinControl* form = colours->Parent();
           for (Integer y = form->ClientHeight() - 8; y > 0 && stage == 0; y -= 8)
             for (Integer x = form->ClientWidth() - 8; x > 0 && stage == 0; x -= 8) {
               const TPoint s = form->ClientToScreen(TPoint(x, y));
               if (WindowFromPoint(POINT{s.X, s.Y}) != form->Handle() || form->ControlAtPos(TPoint(x, y), true))
                 continue;
               click(form, TPoint(x, y));
               stage = 1;
             }
           return false;
         }
         return !colours->IsPopupVisible() && !colours->Dropped();
       },
       40},
      {{"progress"}, "unfolding the folded box puts it under no other control",
       [&] {
         expand = static_cast<qn::TQuarnExpandBox*>(FindHeldControl([](TControl* c) {
           auto* e = dynamic_cast<qn::TQuarnExpandBox*>(c);
           return e && e->Title() == u"Folded";
         }));
         click(expand, TPoint(20, expand->TitleHeight() / 2));
       },
       [&] {
         if (!expand->Expand() || expand->Height() <= expand->TitleHeight() + 1) return false;
         TRect both;
         for (Integer i = 0; i < expand->Parent()->ControlCount(); ++i)
           if (TControl* c = expand->Parent()->Controls(i);
               c != expand && c->Visible() && IntersectRect(both, c->BoundsRect(), expand->BoundsRect()))
             return false;
         return true;
       }},
  };
  std::vector<const TTry*> queued;
  const TTry oneEscape{{"controls"}, "one Esc closes the page when nothing is dropped", [&] { escape(); },
                       [&] { return !PageOpen(); }};
  const TTry* trying = nullptr;
  // Begins the next of the page's tries; false when none is left.
  const auto tryNext = [&] {
    if (queued.empty()) return false;
    trying = queued.front();
    queued.erase(queued.begin());
    done = false;
    trying->Act();
    phase = TPhase::Trying;
    ticks = 0;
    return true;
  };
  // The page opens from a timer of its own: its loop runs inside that
  // timer's tick, and a timer does not tick again inside its own tick.
  TTimer opener(nullptr);
  opener.SetEnabled(false);
  opener.SetInterval(10);
  opener.SetOnTimer([&](TObject*) {
    opener.SetEnabled(false);
    launcher.OnOpen(page());
    // A page that closed while the person was still trying it ended early.
    if (phase == TPhase::Trying && trying != &oneEscape) ADD_FAILURE() << page().Name << " closed: " << trying->Expect;
    phase = TPhase::Settle;
    ticks = 0;
  });
  TTimer timer(nullptr);
  timer.SetInterval(50);
  timer.SetOnTimer([&](TObject*) {
    ++ticks;
    switch (phase) {
      case TPhase::Open: {
        if (index >= runs.size()) {
          phase = TPhase::Done;
          return;
        }
        if (ticks < 3) return;
        PresentDisplay(true);
        before = CaptureScreen();
        phase = TPhase::Wait;
        ticks = 0;
        opener.SetEnabled(true);
        return;
      }
      case TPhase::Wait: {
        if (!PageWaiting()) {
          // A page that asks a question on its way (the messages page's
          // box) has the person answer it with Enter.
          char16_t kind[64] = {};
          GetClassNameW(GetForegroundWindow(), kind, 64);
          if (String(kind) == u"#32770") {
            asked.insert(TextOf(GetForegroundWindow()));
            // A dialog on the way lies inside the work area, its buttons too.
            const TRect box = FrameOf(GetForegroundWindow()), work = Screen->WorkAreaRect();
            EXPECT_TRUE(box.Left >= work.Left && box.Top >= work.Top && box.Right <= work.Right &&
                        box.Bottom <= work.Bottom)
                << page().Name << ": " << ToUtf8(TextOf(GetForegroundWindow())) << " off the work area";
          }
          if ((String(kind) == u"#32770" || String(kind) == u"TQuarnMessageForm") && ticks % 20 == 18)
            ExpectBoxApart(page().Name, GetForegroundWindow(), home);
          if (ticks % 20 == 19 && (String(kind) == u"TQuarnMessageForm" || String(kind) == u"#32770")) {
            PersonP->Focus(Info.Window);
            PersonP->Key(0xff0d, true);
            PersonP->Key(0xff0d, false);
          }
          return;
        }
        const std::string name = page().Name;
        opened.push_back(name);
        if (name == "hints") {
          // Live, the question and the colour dialog of the picture come up
          // on the way, over the order, and wait for the person.
          EXPECT_EQ(asked, (std::set<String>{u"Order 1042", u"Color"})) << name;
        }
        asked.clear();
        atOpen.clear();
        EnumWindows(
            [](HWND h, LPARAM p) {
              reinterpret_cast<std::set<HWND>*>(p)->insert(h);
              return true;
            },
            reinterpret_cast<LPARAM>(&atOpen));
        EXPECT_EQ(PageHeld(), !kDrawnPages.count(name)) << name << (PageHeld() ? " is live" : " opens as a picture");
        const std::vector<HWND> shown = ShownPageWindows(home);
        ExpectShowsScreen(name + " open");
        std::vector<HWND> all = shown;
        // A page held modally shows its one form.
        if (PageHeld() && !HeldWindows().empty()) {
          all.clear();
          for (const THeldWindow& w : HeldWindows()) all.push_back(w.Shown);
          ExpectLayoutKept(name);
          ExpectNoneOnAnother(name);
          ExpectWhole(name);
        }
        EXPECT_FALSE(all.empty()) << name;
        if (!all.empty()) {
          const TRect u = UnionOf(all), l = FrameOf(home), work = Screen->WorkAreaRect();
          // Every window of the page comes up inside the work area, however
          // large the page laid it out (one docked to the screen's edge shows
          // its strip there).
          for (HWND h : all) {
            const TRect f = FrameOf(h);
            if (!IsWindowVisible(h) || f.Bottom <= work.Top + 2 || (GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) continue;
            EXPECT_TRUE(f.Left >= work.Left && f.Top >= work.Top && f.Right <= work.Right && f.Bottom <= work.Bottom)
                << name << ": \"" << ToUtf8(TextOf(h)) << "\" at (" << f.Left << ", " << f.Top << ")-(" << f.Right
                << ", " << f.Bottom << ")";
          }
          if (u.Width() <= work.Width() && u.Height() <= work.Height()) {
            // Centred over the launcher where the work area lets it be (the
            // messages page: its screen is, its windows lie on it as in its
            // picture).
            const Integer dx = std::clamp<Integer>((l.Left + l.Right - u.Width()) / 2, work.Left, work.Right - u.Width());
            const Integer dy = std::clamp<Integer>((l.Top + l.Bottom - u.Height()) / 2, work.Top, work.Bottom - u.Height());
            if (name != "messages") {
              EXPECT_LE(std::abs(u.Left - dx), 1) << name;
              EXPECT_LE(std::abs(u.Top - dy), 1) << name;
            }
          }
        }
        phase = TPhase::Close;
        if (name == "edits") {
          // The clear corners of every edit's frame show the sheet they sit
          // on, not the skin's gradient nor the picture's state of the edit.
          for (const THeldWindow& w : HeldWindows()) {
            auto* f = dynamic_cast<TWinControl*>(FindControl(w.Shown));
            for (Integer i = 0; f && i < f->ControlCount(); ++i) {
              if (auto* e = dynamic_cast<TWinControl*>(f->Controls(i))) {
                EXPECT_EQ(CaptureWindow(e->Handle()).Pixel(0, 0) & 0xFFFFFF, 0xF4F1EBu) << ToUtf8(e->ClassName());
              }
            }
          }
        }
        if (name == "messages") {
          // Its windows stood in their places before its box ran: holding
          // them moved nothing.
          for (const THeldWindow& w : HeldWindows()) {
            EXPECT_EQ(FrameOf(w.Shown).Left, w.At.Left) << name << " placed its windows after its box";
          }
        }
        // The page's tries one after the other, each once the last held.
        for (const std::vector<TTry>* table : {&tries, &more, &promised})
          for (const TTry& t : *table)
            if (t.Pages.count(name)) queued.push_back(&t);
        tryNext();
        if (name == "controls") {
          // The live form shows the state its last picture shows, its hints
          // in the skin's balloon, and the edit tip goes with the focus.
          auto* form = dynamic_cast<TControlsForm*>(FindControl(shown.front()));
          ASSERT_NE(form, nullptr);
          EXPECT_EQ(form->Get<qn::TQuarnComboBox>(u"CmbCity")->Text(), u"Ljubljana");
          EXPECT_EQ(HintWindowClass, qn::TQuarnHintWindow::StaticClass());
          tips = form->PasswordTips;
          EXPECT_EQ(tips->List()->Count(), 1);
          PersonP->Focus(Info.Window);
          PersonP->Key(0xff09, true);
          PersonP->Key(0xff09, false);
          phase = TPhase::TipGone;
          ticks = 0;
        }
        return;
      }
      case TPhase::TipGone:
        if (tips->List()->Count() == 0) {
          trying = &oneEscape;
          trying->Act();
          phase = TPhase::Trying;
          ticks = 0;
        } else if (ticks > 100 * kPatience) {
          ADD_FAILURE() << "the edit tip stays after its edit lost the focus";
          phase = TPhase::Close;
        }
        return;
      case TPhase::Trying:
        if (trying->Holds() || ticks > trying->Ticks * kPatience) {
          const bool held = trying->Holds();
          EXPECT_TRUE(held) << page().Name << ": " << trying->Expect << " (at step " << stage << "; the keys go to "
                            << ToUtf8(GetFocus() ? ClassOf(GetFocus()) : String(u"nothing")) << " in \""
                            << ToUtf8(TextOf(GetForegroundWindow())) << "\")";
          // A row that failed halfway lets go of the button it pressed, so
          // that the pages after it do not start under a held button.
          if (!held) PersonP->Button(1, false);
          if (!tryNext()) phase = TPhase::Close;
        }
        return;
      case TPhase::Close:
        // Esc until the page is gone: one closed list first where one is
        // dropped. A question on the way out (a box that was not there when
        // the page opened) is answered with Enter.
        if (PageOpen() && ticks % 4 == 0) {
          const HWND fg = GetForegroundWindow();
          if (ClassOf(fg) == u"#32770" && !atOpen.count(fg)) {
            PersonP->Focus(Info.Window);
            PersonP->Key(0xff0d, true);
            PersonP->Key(0xff0d, false);
          } else {
            escape();
          }
        }
        return;
      case TPhase::Settle: {
        if (ticks < 4) return;
        ExpectShowsScreen(std::string(page().Name) + " closed");
        const TScreenImage after = CaptureScreen();
        ASSERT_EQ(after.Pixels.size(), before.Pixels.size()) << page().Name << " changed the screen's size";
        const TRect where = xtest::Difference(before, after);
        EXPECT_TRUE(where.IsEmpty()) << page().Name << " changed the screen in (" << where.Left << ", " << where.Top
                                     << ")-(" << where.Right << ", " << where.Bottom << ")";
        EXPECT_EQ(HintWindowClass, hintClass) << page().Name;
        EXPECT_EQ(GetDesktopColor(), desktop) << page().Name;
        ++index;
        phase = TPhase::Open;
        ticks = 0;
        return;
      }
      case TPhase::Done:
        return;
    }
  });
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(20);
  RunLauncher(launcher, Dir.string(),
              [&] { return phase == TPhase::Done || std::chrono::steady_clock::now() > until; });
  SetModalIdleHook(idle);
  ASSERT_EQ(phase, TPhase::Done) << "stopped at page " << page().Name;
  std::string missing;
  for (const PageRun& r : runs)
    if (std::find(opened.begin(), opened.end(), r.Info.Name) == opened.end()) missing += std::string(" ") + r.Info.Name;
  EXPECT_EQ(missing, "") << "pages that never waited for the person";
}

class Gallery_LivePages1 : public Gallery_LivePages {};
class Gallery_LivePages2 : public Gallery_LivePages {};
class Gallery_LivePages3 : public Gallery_LivePages {};
class Gallery_LivePages4 : public Gallery_LivePages {};
static_assert(kShares == 4, "a suite for each share");

TEST_F(Gallery_LivePages1, EveryPageOpensLiveOrAsAPictureCentredAndLeavesTheScreenAsItWas) { WalkPages(0); }
TEST_F(Gallery_LivePages2, EveryPageOpensLiveOrAsAPictureCentredAndLeavesTheScreenAsItWas) { WalkPages(1); }
TEST_F(Gallery_LivePages3, EveryPageOpensLiveOrAsAPictureCentredAndLeavesTheScreenAsItWas) { WalkPages(2); }
TEST_F(Gallery_LivePages4, EveryPageOpensLiveOrAsAPictureCentredAndLeavesTheScreenAsItWas) { WalkPages(3); }

// A page ends whole when its main form closes by its close button, whatever
// it docked at the screen's edge: the dropfiles page's "Notes" strip and its
// label go with it, and the launcher's next card opens. On the way, the
// close button the pointer lit goes dark when the pointer leaves the display
// for another program's window.
TEST_F(Gallery_Live, APageClosedByItsCloseButtonEndsWithWhatItDockedAndTheNextCardOpens) {
  ASSERT_NO_FATAL_FAILURE(OpenDisplay());
  std::vector<PageRun> runs;
  for (const Page& p : AllPages())
    if (std::string(p.Name) == "dropfiles" || std::string(p.Name) == "buttons") runs.push_back({p, {}});
  ASSERT_EQ(runs.size(), 2u);
  TLauncher launcher(runs);
  HWND home = launcher.Form()->Handle();
  const TModalIdleHook idle = SetModalIdleHook(nullptr);
  const auto shown = [] {
    std::set<HWND> v;
    EnumWindows(
        [](HWND h, LPARAM p) {
          if (IsWindowVisible(h)) reinterpret_cast<std::set<HWND>*>(p)->insert(h);
          return true;
        },
        reinterpret_cast<LPARAM>(&v));
    return v;
  };
  std::set<HWND> before;
  qn::TQuarnSystemButton* closeButton = nullptr;
  TPoint closeAt;
  xcb_window_t other = 0;
  std::string caption;
  const std::vector<TStep> steps = {
      {"the launcher on the screen", [&] { return IsWindowVisible(home); },
       [&] {
         before = shown();
         Click(launcher.CardRect("dropfiles"));
       }},
      {"the dropfiles page with its docked strip",
       [&] {
         if (!PageWaiting()) return false;
         bool docked = false;
         for (const THeldWindow& w : HeldWindows()) docked = docked || (TextOf(w.Shown) == u"Notes" && FrameOf(w.Shown).Top < 0);
         return docked;
       },
       [&] {
         // The close button in the main form's title bar.
         for (const THeldWindow& w : HeldWindows()) {
           auto* form = dynamic_cast<TForm*>(FindControl(w.Shown));
           for (Integer i = 0; form && TextOf(w.Shown) != u"Notes" && i < form->ComponentCount(); ++i)
             if (auto* b = dynamic_cast<qn::TQuarnSystemButton*>(form->Components(i));
                 b && b->Kind() == qn::TQnSystemButtonKind::sbkClose) {
               const TRect r = b->GetRect(), frame = FrameOf(w.Shown);
               closeAt = TPoint(frame.Left + (r.Left + r.Right) / 2, frame.Top + (r.Top + r.Bottom) / 2);
               closeButton = b;
               PersonP->MoveTo(closeAt.X, closeAt.Y);
             }
         }
       }},
      // Lit, the button goes dark when the pointer leaves straight for
      // another program's window, and lights again when it comes back.
      {"the close button lit", [&] { return closeButton && closeButton->State() == qn::TNCButtonState::bsHot; },
       [&] {
         other = PersonP->Show(0, 700, 200, 60);
         PersonP->MoveTo(100, 730);
       }},
      {"the close button dark once the pointer left the display",
       [&] { return closeButton->State() == qn::TNCButtonState::bsNormal; },
       [&] {
         PersonP->Close(other);
         PersonP->MoveTo(closeAt.X, closeAt.Y);
       }},
      {"the pointer over the close button", [&] { return closeButton->State() == qn::TNCButtonState::bsHot; },
       [&] {
         PersonP->Button(1, true);
         PersonP->Button(1, false);
       }},
      {"the page ended", [] { return !PageOpen(); },
       [&] {
         std::set<HWND> left = shown();
         for (HWND h : before) left.erase(h);
         std::string names;
         for (HWND h : left) names += " \"" + ToUtf8(TextOf(h)) + "\" (" + ToUtf8(ClassOf(h)) + ")";
         EXPECT_EQ(names, "") << "windows the page left on the screen";
         Click(launcher.CardRect("buttons"));
       }},
      {"the next card's page", [] { return PageWaiting(); },
       [&] {
         caption = ToUtf8(TextOf(GetForegroundWindow()));
         Escape();
       }},
      {"the launcher again", [] { return !PageOpen(); }, [] {}},
  };
  PlaySteps(launcher, steps);
  SetModalIdleHook(idle);
  EXPECT_EQ(caption, "Buttons");
}

// A small page of one skinned form, so that the launcher's cards show beside
// it while it is held.
std::vector<std::string> SmallPage(const std::string&) {
  auto form = NewSkinnedForm(TRect(0, 0, 300, 180), u"Small page");
  form->Show();
  Hold();
  return {};
}

// A click on the launcher while a page is held leaves the page in front with
// the keys, and a card clicked then says why it opens nothing; once the page
// is ended, the card opens.
TEST_F(Gallery_Live, AClickOnTheLauncherLeavesTheHeldPageInFrontAndSaysWhyTheCardWaits) {
  ASSERT_NO_FATAL_FAILURE(OpenDisplay());
  TLauncher launcher({{Page{"held", SmallPage, kControls, "Held page", "One form."}, {}},
                      {Page{"next", SmallPage, kControls, "Next page", "One form."}, {}}});
  HWND home = launcher.Form()->Handle(), held = nullptr;
  int searchPresses = 0, pagePresses = 0;
  launcher.SearchEdit()->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, Integer, Integer) { ++searchPresses; });
  const auto searchBox = [&] { return ScreenRectOf(launcher.SearchEdit(), launcher.SearchEdit()->ClientRect()); };
  // A point of the card that no window of the page covers.
  const auto uncovered = [&](const TRect& r) {
    for (Integer y = r.Top + 4; y < r.Bottom; y += 8)
      for (Integer x = r.Left + 4; x < r.Right; x += 8)
        if (GetAncestor(WindowFromPoint(POINT{x, y}), GA_ROOT) == home) return TRect(x, y, x + 1, y + 1);
    return TRect();
  };
  const std::vector<TStep> steps = {
      {"the launcher on the screen", [&] { return GetForegroundWindow() == home; },
       [&] { Click(launcher.CardRect("held")); }},
      // A click in the launcher's search box, then one in the page: the box
      // is still drawn and still takes clicks.
      {"the held page",
       [&] {
         const std::vector<HWND> page = ShownPageWindows(home);
         held = page.empty() ? nullptr : page.front();
         return held && PageWaiting() && !uncovered(launcher.CardRect("next")).IsEmpty();
       },
       [&] { Click(searchBox()); }},
      {"the click in the search box", [&] { return searchPresses == 1 && GetForegroundWindow() == held; },
       [&] {
         auto* form = dynamic_cast<TForm*>(FindControl(held));
         ASSERT_NE(form, nullptr);
         form->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, Integer, Integer) { ++pagePresses; });
         const TPoint at = form->ClientToScreen(TPoint(form->ClientWidth() / 2, form->ClientHeight() / 2));
         Click(TRect(at.X, at.Y, at.X + 1, at.Y + 1));
       }},
      {"the click in the page", [&] { return pagePresses == 1; },
       [&] {
         const TRect box = searchBox();
         EXPECT_EQ(WindowFromPoint(POINT{box.Left + box.Width() / 2, box.Top + box.Height() / 2}),
                   launcher.SearchEdit()->Handle());
         PresentDisplay(true);
         const TScreenImage screen = CaptureScreen(), edit = CaptureWindow(launcher.SearchEdit()->Handle());
         int differ = 0;
         for (Integer y = 0; y < edit.Height; ++y)
           for (Integer x = 0; x < edit.Width; ++x)
             differ += ((screen.Pixel(box.Left + x, box.Top + y) ^ edit.Pixel(x, y)) & 0xFFFFFF) != 0;
         EXPECT_EQ(differ, 0) << "the search box is not what the screen shows where it lies";
         Click(uncovered(launcher.CardRect("next")));
       }},
      {"the launcher saying why the card opened nothing", [&] { return !launcher.Notice().empty(); },
       [&] {
         EXPECT_EQ(launcher.Notice(),
                   "\u201cHeld page\u201d is still open: end it (Esc or its close button) to open \u201cNext page\u201d.");
         // The page is in front of the launcher, with the keys, and alone.
         const TRect page = FrameOf(held);
         EXPECT_EQ(WindowFromPoint(POINT{(page.Left + page.Right) / 2, (page.Top + page.Bottom) / 2}), held);
         EXPECT_EQ(GetForegroundWindow(), held);
         EXPECT_EQ(ShownPageWindows(home), std::vector<HWND>{held});
         ExpectShowsScreen("the card clicked while a page is held");
         // Minimised, the page's window has no task bar to come back from:
         // the page's own card brings it back.
         ShowWindow(held, SW_MINIMIZE);
       }},
      {"the page's window minimised", [&] { return IsIconic(held); },
       [&] { Click(launcher.CardRect("held")); }},
      {"the page's window back from its card",
       [&] { return !IsIconic(held) && GetForegroundWindow() == held; },
       [&] {
         EXPECT_EQ(launcher.Notice(), "");
         const TRect page = FrameOf(held);
         EXPECT_EQ(WindowFromPoint(POINT{(page.Left + page.Right) / 2, (page.Top + page.Bottom) / 2}), held);
         Escape();
       }},
      {"the page ended", [] { return !PageOpen(); },
       [&] {
         EXPECT_EQ(launcher.Notice(), "");
         Click(uncovered(launcher.CardRect("next")));
       }},
      {"the next page", [] { return PageWaiting(); }, [&] { Escape(); }},
      {"the launcher again", [] { return !PageOpen(); }, [&] { Click(searchBox()); }},
      {"the search box taking the click", [&] { return launcher.SearchEdit()->Focused(); }, [] {}},
  };
  PlaySteps(launcher, steps);
}

// The page's windows on the screen now, as the picture's layout lists them.
std::vector<TLaidWindow> LiveLayout(HWND launcher) {
  std::pair<HWND, std::vector<TLaidWindow>> ctx{launcher, {}};
  EnumWindows(
      [](HWND h, LPARAM p) {
        auto* c = reinterpret_cast<std::pair<HWND, std::vector<TLaidWindow>>*>(p);
        if (h == c->first || !IsWindowVisible(h)) return true;
        char16_t kind[128] = {}, caption[256] = {};
        GetClassNameW(h, kind, 128);
        GetWindowTextW(h, caption, 256);
        c->second.push_back({ToUtf8(String(kind)), ToUtf8(String(caption)), FrameOf(h)});
        return true;
      },
      reinterpret_cast<LPARAM>(&ctx));
  return ctx.second;
}

// Finds each window of the picture live by its class and caption, in
// stacking order: the picture's frame and the live one of each found, and a
// message naming the first that is missing.
std::vector<std::pair<TLaidWindow, TRect>> MatchLayout(const std::vector<TLaidWindow>& picture,
                                                       const std::vector<TLaidWindow>& live, std::string& missing) {
  std::vector<std::pair<TLaidWindow, TRect>> found;
  std::vector<bool> used(live.size());
  for (const TLaidWindow& w : picture) {
    size_t i = 0;
    while (i < live.size() && (used[i] || live[i].Class != w.Class || live[i].Caption != w.Caption)) ++i;
    if (i == live.size()) {
      if (missing.empty()) missing = w.Class + " \"" + w.Caption + "\"";
      continue;
    }
    used[i] = true;
    found.push_back({w, live[i].At});
  }
  return found;
}

// Pages whose windows lie apart on their screen open live with every window
// where their picture has it beside the others, on a small screen and a
// large one: the tips beside their fields (moved once, with the fields), the
// message box centred over the form it asks about and the notifications in
// the form's corner, the docked form's label under its strip; and the page
// lies over the launcher (the Files form too: the taskbar across the screen
// is the screen's, not the page's).
TEST_F(Gallery_Live, PagesKeepTheirPicturesLayoutOnSmallAndLargeScreens) {
  const std::set<std::string> names = {"tips", "controls", "messages", "shell", "dropfiles"};
  std::vector<Page> pages;
  for (const Page& p : AllPages())
    if (names.count(p.Name)) pages.push_back(p);
  const auto runs = RunPages(pages, Dir.string());
  ASSERT_EQ(runs.size(), names.size());
  for (const auto& r : runs) EXPECT_FALSE(PictureLayout(r.Info.Name).empty()) << r.Info.Name;
  const TModalIdleHook idle = SetModalIdleHook(nullptr);
  for (const char* size : {"1024x768x24", "1600x1000x24"}) {
    const Integer w = std::atoi(size), h = std::atoi(std::strchr(size, 'x') + 1);
    if (w != 1024) {
      PersonP.reset();
      StopDisplay();
      Server.Kill();
      std::string why;
      ASSERT_TRUE(Server.Start(why, size)) << why;
    }
    SetVirtualClock(false);
    SetScreenSize(w, h);
    StartX11Display(Server.Name());
    Info = DisplayInfo();
    ASSERT_EQ(Info.Width, w);
    PersonP = std::make_unique<xtest::Person>(Server.Name());
    ASSERT_TRUE(PersonP->Ok());
    TLauncher launcher(runs);
    HWND home = launcher.Form()->Handle();
    size_t index = 0;
    int ticks = 0;
    bool opening = false, checked = false;
    auto check = [&](const std::string& name, const std::vector<TLaidWindow>& live, bool whole) {
      std::string missing;
      const std::vector<std::pair<TLaidWindow, TRect>> found = MatchLayout(PictureLayout(name), live, missing);
      if (whole && !missing.empty()) return false;
      const std::string at = name + " at " + size;
      EXPECT_EQ(missing, "") << at;
      TRect all;
      for (size_t i = 0; i < found.size(); ++i) {
        const auto& [was, now] = found[i];
        const TRect first = found[0].first.At;
        EXPECT_EQ(std::make_pair(now.Left - was.At.Left, now.Top - was.At.Top),
                  std::make_pair(found[0].second.Left - first.Left, found[0].second.Top - first.Top))
            << at << ": " << was.Class << " \"" << was.Caption << "\" moved apart from the others";
        all = i == 0 ? now
                     : TRect(std::min(all.Left, now.Left), std::min(all.Top, now.Top), std::max(all.Right, now.Right),
                             std::max(all.Bottom, now.Bottom));
      }
      // Over the launcher where the page fits beside it (the page on a
      // screen of its own: that screen is, so its windows are inside the
      // work area), from the work area's left edge where it does not.
      const TRect l = FrameOf(home), work = Screen->WorkAreaRect();
      if (all.Width() > work.Width()) {
        EXPECT_EQ(all.Left, work.Left) << at;
      } else if (name == "messages") {
        EXPECT_TRUE(all.Left >= work.Left && all.Top >= work.Top && all.Right <= work.Right &&
                    all.Bottom <= work.Bottom)
            << at;
      } else {
        EXPECT_LE(std::abs(all.Left + all.Right - l.Left - l.Right), 1) << at;
      }
      return true;
    };
    TTimer opener(nullptr);
    opener.SetEnabled(false);
    opener.SetInterval(10);
    opener.SetOnTimer([&](TObject*) {
      opener.SetEnabled(false);
      launcher.OnOpen(runs[index].Info);
      ++index;
      opening = false;
      ticks = 0;
    });
    TTimer timer(nullptr);
    timer.SetInterval(50);
    timer.SetOnTimer([&](TObject*) {
      ++ticks;
      if (index >= runs.size() && !PageOpen()) return;
      if (!PageOpen()) {
        if (!opening && ticks > 3) {
          opening = true;
          checked = false;
          opener.SetEnabled(true);
        }
        return;
      }
      const std::string name = runs[index].Info.Name;
      char16_t kind[64] = {};
      GetClassNameW(GetForegroundWindow(), kind, 64);
      if (!PageWaiting()) {
        // The messages page's box, over its form and notifications: checked,
        // then answered with Enter.
        if (String(kind) == u"TQuarnMessageForm" && ticks % 10 == 9) {
          if (!checked) checked = check(name, LiveLayout(home), ticks < 200);
          if (checked) {
            PersonP->Focus(Info.Window);
            PersonP->Key(0xff0d, true);
            PersonP->Key(0xff0d, false);
          }
        }
        return;
      }
      // Held: the tips that hide while their form is inactive are back once
      // it has the keys.
      if (!checked && name != "messages") {
        if (ticks % 5 != 4) return;
        checked = check(name, LiveLayout(home), ticks < 200);
        return;
      }
      if (!checked) {
        ADD_FAILURE() << name << ": its box never came up";
        checked = true;
      }
      if (ticks % 4 == 0) Escape();
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    RunLauncher(launcher, Dir.string(), [&] {
      return (index >= runs.size() && !PageOpen()) || std::chrono::steady_clock::now() > until;
    });
    EXPECT_EQ(index, runs.size()) << "stopped at " << size;
  }
  SetModalIdleHook(idle);
}

#else

TEST(Gallery_Live, NeedsTheX11Display) { GTEST_SKIP() << "this build has no X11 display"; }

#endif

}  // namespace

}  // namespace t_launcher_test
