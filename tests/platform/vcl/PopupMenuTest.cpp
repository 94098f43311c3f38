// Pop-up menus: the responder as the user, OnPopup before the menu is
// built, clicks at the next retrieval, radio groups, the built menu kept in
// step with the items, context menus from mouse and keyboard, shortcuts,
// owner drawing, and items or menus freed at awkward moments.
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "platform/classes/FormText.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/FormsTestSupport.h"

namespace t_popup_menu_test {

using namespace vcl;
using namespace formstest;

namespace {

class Platform_PopupMenu : public FormsTest {
 protected:
  void TearDown() override {
    // Clears the responder so that a later test's menu loop is not answered by a lambda holding
    // this test's locals, which are gone by then.
    SetMenuResponder(nullptr);
    FormsTest::TearDown();
  }
};

// Answers every menu loop with the command of `item` (nullptr: cancel) and
// lets `during` look at the open menu first.
void Respond(TMenuItem* item, std::function<void(HMENU)> during = nullptr) {
  // The command is read when the responder is installed, so it is still sent if the item is freed
  // after the loop. Passing nullptr sends 0.
  UINT command = item ? item->Command() : 0;
  SetMenuResponder([command, item, during](HMENU menu, UINT& chosen) {
    if (during) during(menu);
    chosen = command;
    // Returning false reports a cancelled loop. `chosen` is still set, to 0 in that case.
    return item != nullptr;
  });
}

// Makes an item owned by `owner`, which frees it with itself. With `log`, a click appends "click "
// and the caption read at click time, so a renamed item logs its new name.
TMenuItem* Item(TComponent* owner, const String& caption, std::vector<std::string>* log = nullptr) {
  auto* i = new TMenuItem(owner);
  i->SetCaption(caption);
  if (log)
    i->SetOnClick([log](TObject* s) { log->push_back("click " + ToUtf8(static_cast<TMenuItem*>(s)->Caption())); });
  return i;
}

TForm* MakeForm(Integer x, Integer y, Integer w, Integer h) {
  auto* f = new TForm(nullptr);
  // poDesigned keeps the bounds given below instead of letting the form place itself.
  f->SetPosition(poDesigned);
  f->SetBorderStyle(bsSingle);
  f->SetBounds(x, y, w, h);
  return f;
}

TEST_F(Platform_PopupMenu, ResponderChoosesASubmenuItemWhoseClickRunsAtTheNextRetrieval) {
  TPopupMenu pm(nullptr);
  std::vector<std::string> log;
  TMenuItem* leaf = nullptr;
  bool builtBeforePopup = true;
  pm.SetOnPopup([&](TObject*) {
    // Records whether the menu was built before OnPopup ran. The test expects false, so the items
    // added here are the ones that reach the built menu.
    builtBeforePopup = pm.Items()->HandleAllocated();
    log.push_back("popup");
    // The menu is made here, as a control rebuilding its menu each time does.
    pm.Items()->Clear();
    pm.Items()->Add(Item(&pm, u"&Open", &log));
    TMenuItem* more = Item(&pm, u"More");
    more->SetOnClick([&log](TObject*) { log.push_back("more opens"); });
    TMenuItem* deeper = Item(&pm, u"Deeper");
    leaf = Item(&pm, u"Leaf", &log);
    deeper->Add(leaf);
    more->Add(Item(&pm, u"Sibling", &log));
    more->Add(deeper);
    pm.Items()->Add(more);
  });
  SetMenuResponder([&](HMENU, UINT& command) {
    log.push_back("loop");
    // `leaf` is set in OnPopup, which runs before the loop, so it is not null by the time this
    // runs.
    command = leaf->Command();
    return true;
  });
  pm.Popup(100, 100);
  // The expected log shows More's OnClick running during the loop as its submenu opens on the way
  // to Leaf. Leaf's own click runs only once the queue is pumped.
  EXPECT_FALSE(builtBeforePopup);
  // The loop has ended; the choice waits in the queue as a WM_COMMAND.
  EXPECT_EQ(log, (std::vector<std::string>{"popup", "loop", "more opens"}));
  // "#32768" is the standard class of popup menu windows, so the menu window is already gone when
  // Popup returns.
  EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr);
  Application->ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"popup", "loop", "more opens", "click Leaf"}));
  // PopupPoint keeps the screen point passed to Popup.
  EXPECT_EQ(pm.PopupPoint(), TPoint(100, 100));
}

TEST_F(Platform_PopupMenu, CancelSeparatorsDisabledAndUnknownCommandsRunNothing) {
  TPopupMenu pm(nullptr);
  std::vector<std::string> log;
  TMenuItem* a = Item(&pm, u"A", &log);
  TMenuItem* line = Item(&pm, u"-", &log);
  TMenuItem* off = Item(&pm, u"Off", &log);
  off->SetEnabled(false);
  TMenuItem* hidden = Item(&pm, u"Hidden", &log);
  hidden->SetVisible(false);
  pm.Items()->Add({a, line, off, hidden});
  // Owned by nothing, so it is freed by hand once the loop is done.
  TMenuItem* stray = Item(nullptr, u"Stray", &log);  // in no menu
  // Each pick must run nothing: nullptr cancels, and the others are a separator, a disabled item,
  // a hidden item and an item outside the menu. Pumping after each pick handles any posted command
  // before the next popup.
  for (TMenuItem* pick : {static_cast<TMenuItem*>(nullptr), line, off, hidden, stray}) {
    Respond(pick);
    pm.Popup(50, 50);
    Application->ProcessMessages();
  }
  EXPECT_TRUE(log.empty());
  delete stray;
  // The same menu still works for a real choice.
  Respond(a);
  pm.Popup(50, 50);
  Application->ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"click A"}));
}

TEST_F(Platform_PopupMenu, RadioItemsOfAGroupCheckOneAtATimeInTheBuiltMenuToo) {
  TPopupMenu pm(nullptr);
  std::vector<TMenuItem*> g1, g2;
  for (int i = 0; i < 3; ++i) {
    TMenuItem* r = Item(&pm, u"One" + IntToStr(i));
    r->SetRadioItem(true);
    r->SetAutoCheck(true);
    r->SetGroupIndex(1);
    g1.push_back(r);
    pm.Items()->Add(r);
  }
  TMenuItem* other = Item(&pm, u"Two");
  other->SetRadioItem(true);
  other->SetGroupIndex(2);
  other->SetChecked(true);
  pm.Items()->Add(other);
  // Checked after `other`, to show that two groups keep separate checks: both stay checked.
  g1[0]->SetChecked(true);
  HMENU h = pm.Handle();
  // Reads the check mark in the built menu by position. All four items are visible, so positions 0
  // to 2 are `g1` and 3 is `other`.
  auto checked = [&](int pos) { return (GetMenuState(h, UINT(pos), MF_BYPOSITION) & MF_CHECKED) != 0; };
  // Picking 1 twice shows that choosing the checked radio item leaves it checked rather than
  // toggling it off. After pick 2, only g1[2] is checked in both the items and the built menu.
  for (int pick : {2, 1, 1, 0}) {
    Respond(g1[size_t(pick)]);
    pm.Popup(10, 10);
    Application->ProcessMessages();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(g1[size_t(i)]->Checked(), i == pick) << pick;
      EXPECT_EQ(checked(i), i == pick) << pick;
    }
    EXPECT_TRUE(other->Checked());  // another group is left alone
    EXPECT_TRUE(checked(3));
  }
  // The radio look reaches the server as MFT_RADIOCHECK.
  MENUITEMINFOW mi;
  mi.fMask = MIIM_FTYPE;
  // `true` asks by position, so this is g1[0].
  ASSERT_TRUE(GetMenuItemInfoW(h, 0, true, &mi));
  EXPECT_TRUE(mi.fType & MFT_RADIOCHECK);
}

// The built menu against a reference made from the items: the visible
// children in order, their text (caption, tab, shortcut), state and
// submenus.
void ExpectMirrors(TMenuItem* item, HMENU h, const std::string& where) {
  // Hidden items are left out of the built menu, so positions there count only the visible
  // children.
  std::vector<TMenuItem*> visible;
  for (Integer i = 0; i < item->Count(); ++i)
    if (item->Items(i)->Visible()) visible.push_back(item->Items(i));
  // A failed ASSERT returns from this call only. The caller wraps it in ASSERT_NO_FATAL_FAILURE to
  // stop the test.
  ASSERT_EQ(GetMenuItemCount(h), int(visible.size())) << where;
  for (size_t k = 0; k < visible.size(); ++k) {
    TMenuItem* c = visible[k];
    UINT state = GetMenuState(h, UINT(k), MF_BYPOSITION);
    if (c->IsLine()) {
      EXPECT_TRUE(state & MF_SEPARATOR) << where;
      continue;
    }
    char16_t buf[256];
    GetMenuStringW(h, UINT(k), buf, 256, MF_BYPOSITION);
    String want = c->Caption();
    // The expected text is the caption, then a tab and the shortcut's text when there is one.
    if (c->ShortCut()) want += u"\t" + ShortCutToText(c->ShortCut());
    EXPECT_EQ(String(buf), want) << where;
    EXPECT_EQ((state & MF_GRAYED) != 0, !c->Enabled()) << where;
    EXPECT_EQ((state & MF_CHECKED) != 0, c->Checked()) << where;
    HMENU sub = GetSubMenu(h, int(k));
    EXPECT_EQ(sub != nullptr, c->Count() > 0) << where;
    // Recurses with the caption path added, so a failure names the submenu it came from.
    if (sub) ExpectMirrors(c, sub, where + "/" + ToUtf8(c->Caption()));
  }
}

TEST_F(Platform_PopupMenu, TheBuiltMenuFollowsRandomEditsOfTheItems) {
  // A fixed seed makes the 400 edits the same on every run.
  std::mt19937 rng(31);
  TPopupMenu pm(nullptr);
  // Every live item, root included, is a candidate target. Freed items must be taken out of this
  // list.
  std::vector<TMenuItem*> all{pm.Items()};
  HMENU h = pm.Handle();  // built first: every edit below must reach it
  int serial = 0;
  for (int step = 0; step < 400; ++step) {
    TMenuItem* target = all[rng() % all.size()];
    // Seven cases with two of them inserting, so about 2 in 7 steps add an item.
    switch (rng() % 7) {
      case 0:
      case 1: {
        // Every ninth new item is a separator: serials 0, 9, 18 and so on.
        TMenuItem* n = Item(&pm, serial % 9 == 0 ? String(u"-") : u"Item" + IntToStr(serial));
        ++serial;
        // The position is drawn from 0 to Count. Count appends the item at the end.
        target->Insert(Integer(rng() % (target->Count() + 1)), n);
        all.push_back(n);
        break;
      }
      case 2:
        if (target->Count() > 0) {
          TMenuItem* gone = target->Items(Integer(rng() % target->Count()));
          // Everything below it goes with it.
          std::vector<TMenuItem*> doomed{gone};
          for (size_t i = 0; i < doomed.size(); ++i)
            for (Integer k = 0; k < doomed[i]->Count(); ++k) doomed.push_back(doomed[i]->Items(k));
          target->Delete(gone->MenuIndex());
          for (TMenuItem* d : doomed) all.erase(std::find(all.begin(), all.end(), d));
        }
        break;
      case 3:
        // The root is never hidden or disabled. Only its children are edited this way.
        if (target != pm.Items()) target->SetVisible(!target->Visible());
        break;
      case 4:
        if (target != pm.Items()) target->SetEnabled(!target->Enabled());
        break;
      case 5:
        // Separators keep their caption and shortcut, so they stay lines for the comparison.
        if (target != pm.Items() && !target->IsLine())
          target->SetShortCut(rng() % 2 ? ShortCut(Word('A' + rng() % 26), TShiftState{ssCtrl}) : 0);
        break;
      case 6:
        if (target != pm.Items() && !target->IsLine()) {
          target->SetCaption(u"Renamed" + IntToStr(step));
          target->SetChecked(!target->Checked());
        }
        break;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectMirrors(pm.Items(), h, "step " + std::to_string(step)));
  }
}

TEST_F(Platform_PopupMenu, AnItemFreedBeforeItsCommandArrivesDoesNothingAndClicksMayClearTheMenu) {
  TPopupMenu pm(nullptr);
  std::vector<std::string> log;
  TMenuItem* a = Item(&pm, u"A", &log);
  TMenuItem* b = Item(&pm, u"B", &log);
  pm.Items()->Add({a, b});
  Respond(a);
  pm.Popup(20, 20);
  // Freed after the loop has posted A's command but before the queue is pumped. The expectation
  // below is that nothing is logged.
  delete a;  // before the posted WM_COMMAND is retrieved
  Application->ProcessMessages();
  EXPECT_TRUE(log.empty());
  // An item whose click empties the very menu it is in.
  b->SetOnClick([&](TObject*) {
    // B is one of the items cleared, so it is freed inside its own click. The handle must end up
    // empty too.
    pm.Items()->Clear();
    log.push_back("cleared");
  });
  Respond(b);
  pm.Popup(20, 20);
  Application->ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"cleared"}));
  EXPECT_EQ(pm.Items()->Count(), 0);
  EXPECT_EQ(GetMenuItemCount(pm.Handle()), 0);
}

TEST_F(Platform_PopupMenu, AMenuFreedWhileItsLoopRunsCancelsTheLoop) {
  // On the heap because the idle hook frees it while Popup is still running.
  auto* pm = new TPopupMenu(nullptr);
  std::vector<std::string> log;
  TMenuItem* a = Item(pm, u"A", &log);
  pm->Items()->Add(a);
  HMENU h = pm->Handle();
  // The loop waits for input; meanwhile something frees the menu.
  SetModalIdleHook([&] {
    if (pm) {
      delete pm;
      pm = nullptr;
      return true;
    }
    return false;
  });
  // Keeps the pointer for the call, since the hook sets `pm` to null.
  TPopupMenu* running = pm;
  running->Popup(30, 30);
  EXPECT_EQ(pm, nullptr);
  // The freed menu's handle is destroyed and the loop has ended with no window left.
  EXPECT_FALSE(IsMenu(h));
  EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr);
  Application->ProcessMessages();
  EXPECT_TRUE(log.empty());
}

// A box that takes the focus and logs the keys it sees.
class TFocusBox : public TCustomControl {
  QN_CLASS(TFocusBox, TCustomControl)
 public:
  // A tab stop lets it take the focus through SetActiveControl.
  explicit TFocusBox(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
  // Keys taken as shortcuts never arrive here. Only keys that pass through are logged.
  std::vector<Word> Keys;

 protected:
  // Logs before calling the inherited handler, so every key that reaches the box is recorded.
  void KeyDown(Word& Key, TShiftState Shift) override {
    Keys.push_back(Key);
    inherited::KeyDown(Key, Shift);
  }
};

TEST_F(Platform_PopupMenu, AShortcutReachesThePopupMenuOfTheFocusedControlOrItsParents) {
  std::unique_ptr<TForm> f(MakeForm(50, 50, 300, 200));
  auto* panel = new TPanel(f.get());
  panel->SetParent(f.get());
  panel->SetBounds(10, 10, 200, 150);
  auto* box = new TFocusBox(f.get());
  box->SetParent(panel);
  box->SetBounds(10, 10, 100, 50);
  auto* pm = new TPopupMenu(f.get());
  std::vector<std::string> log;
  TMenuItem* find = Item(f.get(), u"Find", &log);
  find->SetShortCut(ShortCut('K', TShiftState{ssCtrl}));
  TMenuItem* sub = Item(f.get(), u"Sub");
  TMenuItem* deep = Item(f.get(), u"Deep", &log);
  // VK_F1 + 4 is F5.
  deep->SetShortCut(ShortCut(VK_F1 + 4, TShiftState()));
  sub->Add(deep);
  TMenuItem* off = Item(f.get(), u"Off", &log);
  off->SetShortCut(ShortCut('J', TShiftState{ssCtrl}));
  off->SetEnabled(false);
  pm->Items()->Add({find, sub, off});
  // The menu belongs to the panel, not the box, so the shortcut must be found by walking up from
  // the focused box.
  panel->SetPopupMenu(pm);
  f->SetActiveControl(box);
  f->Show();
  Application->ProcessMessages();
  ASSERT_TRUE(box->Focused());
  InputKeyDown(VK_CONTROL);
  InputKeyDown('K');
  InputKeyUp('K');
  InputKeyDown('J');  // a disabled item lets its key through
  InputKeyUp('J');
  InputKeyUp(VK_CONTROL);
  InputKeyDown(VK_F1 + 4);  // an item in a submenu
  InputKeyUp(VK_F1 + 4);
  InputKeyDown('Q');  // no item has it
  InputKeyUp('Q');
  Application->ProcessMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"click Find", "click Deep"}));
  // Ctrl, J and Q reach the box. Ctrl+K and F5 are taken by their items.
  EXPECT_EQ(box->Keys, (std::vector<Word>{VK_CONTROL, 'J', 'Q'}));
}

// A windowless control.
class TSpot : public TGraphicControl {
  QN_CLASS(TSpot, TGraphicControl)
 public:
  using TGraphicControl::TGraphicControl;
};

TEST_F(Platform_PopupMenu, ContextMenuFromMouseAndKeyboardNamesItsControlAndPlace) {
  std::unique_ptr<TForm> f(MakeForm(40, 40, 320, 220));
  auto* box = new TFocusBox(f.get());
  box->SetParent(f.get());
  box->SetBounds(20, 30, 120, 80);
  auto* label = new TSpot(f.get());
  label->SetParent(f.get());
  label->SetBounds(180, 30, 80, 20);
  auto* boxMenu = new TPopupMenu(f.get());
  boxMenu->Items()->Add(Item(f.get(), u"For the box"));
  auto* labelMenu = new TPopupMenu(f.get());
  labelMenu->Items()->Add(Item(f.get(), u"For the label"));
  box->SetPopupMenu(boxMenu);
  label->SetPopupMenu(labelMenu);
  f->Show();
  Application->ProcessMessages();
  TRect at;
  std::vector<TComponent*> shownFor;
  // Records where the menu window opened and cancels, so no item runs.
  SetMenuResponder([&](HMENU, UINT&) {
    GetWindowRect(FindWindowW(u"#32768", nullptr), &at);
    return false;
  });
  // The keyboard's context key: the menu opens at the control's centre.
  boxMenu->SetOnPopup([&](TObject*) { shownFor.push_back(boxMenu->PopupComponent()); });
  labelMenu->SetOnPopup([&](TObject*) { shownFor.push_back(labelMenu->PopupComponent()); });
  // An lParam of (-1, -1) marks a keyboard request. The box is 120 by 80, so the menu opens at
  // client point (60, 40).
  SendMessageW(box->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box->Handle()), MAKELPARAM(-1, -1));
  TPoint centre = box->ClientToScreen(TPoint(60, 40));
  EXPECT_EQ(at.TopLeft(), centre);
  EXPECT_EQ(boxMenu->PopupPoint(), centre);
  // A right click on the windowless label shows the label's own menu.
  TPoint onLabel = label->ClientToScreen(TPoint(5, 5));
  InputMouseMove(onLabel.X, onLabel.Y);
  InputMouseDown(VK_RBUTTON);
  InputMouseUp(VK_RBUTTON);
  Application->ProcessMessages();
  EXPECT_EQ(at.TopLeft(), onLabel);
  EXPECT_EQ(shownFor, (std::vector<TComponent*>{box, label}));
  // The menu key and Shift+F10, held with repeats, each open the focused
  // control's menu once, placed by the control.
  box->SetFocus();
  InputKeyDown(VK_APPS);
  // The second press stands for a key repeat and must not open a second menu.
  InputKeyDown(VK_APPS);
  InputKeyUp(VK_APPS);
  InputKeyDown(VK_SHIFT);
  // VK_F1 + 9 is F10. Three presses with Shift held count as one request.
  for (int i = 0; i < 3; ++i) InputKeyDown(VK_F1 + 9);
  InputKeyUp(VK_F1 + 9);
  InputKeyUp(VK_SHIFT);
  InputKeyDown(VK_F1 + 9);  // alone, F10 asks for no menu
  InputKeyUp(VK_F1 + 9);
  Application->ProcessMessages();
  EXPECT_EQ(shownFor, (std::vector<TComponent*>{box, label, box, box}));
  EXPECT_EQ(at.TopLeft(), centre);
  // Drops the two menus from this part, leaving the first two entries for the last check.
  shownFor.resize(2);
  // OnContextPopup may take the message over.
  box->SetOnContextPopup([](TObject*, TPoint, bool& handled) { handled = true; });
  SendMessageW(box->Handle(), WM_CONTEXTMENU, 0, MAKELPARAM(-1, -1));
  EXPECT_EQ(shownFor.size(), 2u);
}

TEST_F(Platform_PopupMenu, OwnerDrawnItemsAreMeasuredAndDrawnThroughTheirEvents) {
  TPopupMenu pm(nullptr);
  TMenuItem* plain = Item(&pm, u"Plain");
  TMenuItem* swatch = Item(&pm, u"Swatch");
  int measures = 0;
  std::vector<std::pair<TRect, bool>> draws;
  // Sets the size asked for. The menu measures the item only once.
  swatch->SetOnMeasureItem([&](TObject*, TCanvas*, Integer& w, Integer& h) {
    ++measures;
    w = 150;
    h = 37;
  });
  swatch->SetOnAdvancedDrawItem([&](TObject*, TCanvas* c, TRect r, TOwnerDrawState s) {
    draws.emplace_back(r, s.Contains(odSelected));
    // TColor keeps blue in its high byte, so 0x0000FF is the red the last check reads off the
    // screen.
    c->Brush()->SetColor(s.Contains(odSelected) ? TColor(0x00FF00) : TColor(0x0000FF));
    c->FillRect(r);
  });
  pm.Items()->Add({plain, swatch});
  COLORREF before = 0;
  TRect menuRect;
  // Runs while the loop is open, before the choice takes effect. It samples 5 pixels inside the
  // last drawn rectangle, offset by the menu window's screen position.
  Respond(swatch, [&](HMENU) {
    HWND w = FindWindowW(u"#32768", nullptr);
    GetWindowRect(w, &menuRect);
    // A failed ASSERT here returns from the lambda only.
    ASSERT_FALSE(draws.empty());
    TRect r = draws.back().first;
    HDC dc = GetDC(nullptr);
    before = GetPixel(dc, menuRect.Left + r.Left + 5, menuRect.Top + r.Top + 5);
    ReleaseDC(nullptr, dc);
  });
  // After the responder picks it, the item is drawn selected.
  SetModalIdleHook([&] { return false; });
  pm.Popup(60, 60);
  EXPECT_EQ(measures, 1);
  ASSERT_GE(draws.size(), 2u);
  EXPECT_EQ(draws.front().first.Height(), 37);
  // At least 150 wide, because the menu may make the item wider than measured.
  EXPECT_GE(draws.front().first.Width(), 150);
  EXPECT_FALSE(draws.front().second);
  EXPECT_TRUE(draws.back().second);
  EXPECT_EQ(before, RGB(255, 0, 0));  // the unselected fill, read off the screen
}

TEST_F(Platform_PopupMenu, ShortCutTextRoundTripsForEveryNamedKeyAndModifier) {
  int named = 0;
  // Tries keys 1 to 255 with five sets of modifiers: none, each one alone, and all three.
  for (Word key = 1; key < 256; ++key)
    for (TShortCut mods : {TShortCut(0), scShift, scCtrl, scAlt, TShortCut(scShift | scCtrl | scAlt)}) {
      TShortCut sc = TShortCut(key | mods);
      String text = ShortCutToText(sc);
      // Keys with no name give empty text and are skipped.
      if (text.empty()) continue;
      ++named;
      EXPECT_EQ(TextToShortCut(text), sc) << ToUtf8(text);
      // Modifier names are read in any case.
      String lower = text;
      // Lowercases ASCII capitals only (adding 32), which is enough for key and modifier names.
      for (auto& c : lower)
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
      EXPECT_EQ(TextToShortCut(lower), sc) << ToUtf8(lower);
      Word k;
      TShiftState s;
      ShortCutToKey(sc, k, s);
      EXPECT_EQ(ShortCut(k, s), sc);
    }
  // More than 300 named shortcuts, that is more than 60 keys per modifier set on average.
  EXPECT_GT(named, 5 * 60);
  EXPECT_EQ(ShortCutToText(ShortCut('S', TShiftState{ssCtrl, ssShift})), u"Shift+Ctrl+S");
  // A modifier with no key, or an unknown modifier name, yields 0.
  EXPECT_EQ(TextToShortCut(u"Ctrl+"), 0);
  EXPECT_EQ(TextToShortCut(u"Hyper+S"), 0);
}

}  // namespace

namespace {

// Items written inside a menu, and inside an item, come back there in order
// with their properties, and write the same text again.
TEST_F(Platform_PopupMenu, AMenuReadFromAFormFileHoldsItsItemsAndSubmenus) {
  const std::string text =
      "object Host: TForm\n"
      "  object Menu1: TPopupMenu\n"
      "    object MiOpen: TMenuItem\n"
      "      Caption = 'Open'\n"
      "    end\n"
      "    object MiRecent: TMenuItem\n"
      "      Caption = 'Recent'\n"
      "      object MiFirst: TMenuItem\n"
      "        Caption = 'First'\n"
      "      end\n"
      "      object MiSecond: TMenuItem\n"
      "        Caption = 'Second'\n"
      "        Checked = True\n"
      "      end\n"
      "    end\n"
      "  end\n"
      "end\n";
  // Registers the classes so the reader can create each object from its class name.
  RegisterClasses({TForm::StaticClass(), TPopupMenu::StaticClass(), TMenuItem::StaticClass()});
  auto form = std::make_unique<TForm>(nullptr);
  // Reads into the existing form, which becomes the owner of Menu1 and its items.
  TextToComponent(text, form.get());
  auto* menu = dynamic_cast<TPopupMenu*>(form->FindComponent(u"Menu1"));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Items()->Count(), 2);
  EXPECT_EQ(menu->Items()->Items(0)->Caption(), u"Open");
  TMenuItem* recent = menu->Items()->Items(1);
  ASSERT_EQ(recent->Count(), 2);
  EXPECT_EQ(recent->Items(1)->Caption(), u"Second");
  EXPECT_TRUE(recent->Items(1)->Checked());
  // A nested item's parent component is its item, while a top-level item's is the menu itself.
  // This is what keeps the nesting when the form is written back.
  EXPECT_EQ(recent->Items(0)->GetParentComponent(), recent);
  EXPECT_EQ(menu->Items()->Items(0)->GetParentComponent(), menu);
  std::string back = ComponentToText(form.get());
  // Removes carriage returns so the search below works with either line ending.
  std::erase(back, '\r');
  // The written text nests MiFirst inside MiRecent at the same indentation as the source.
  EXPECT_NE(back.find("    object MiRecent: TMenuItem\n      Caption = 'Recent'\n      object MiFirst: TMenuItem"),
            std::string::npos)
      << back;
}

}  // namespace

}  // namespace t_popup_menu_test
