// A person with only a keyboard on every palette control: each on a form
// between two edits, with a Default and a Cancel button, walked by Tab and
// Shift+Tab, given the keys as the form's ActiveControl, pressed with Space
// held down, its drop-down opened and closed by Enter and Esc, its pop-up
// menu asked for by Shift+F10.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "design/uQnPalette.h"
#include "platform/classes/FormText.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "skin/controls/uQuarnBoxCtrls_ComboBox.h"
#include "skin/controls/uQuarnExpandBox.h"
#include "skin/extended/uQuarnDatetimePicker.h"
#include "tests/platform/user/UserTestSupport.h"

namespace t_palette_keyboard_test {

using namespace vcl;

class Package_PaletteKeys : public usertest::InputServerTest {};

constexpr int kF10 = VK_F1 + 9;

void Press(int Vk, int Repeats = 0) {
  for (int i = 0; i <= Repeats; ++i) InputKeyDown(Vk);
  InputKeyUp(Vk);
  Application->ProcessMessages();
}

void ShiftPress(int Vk) {
  InputKeyDown(VK_SHIFT);
  Press(Vk);
  InputKeyUp(VK_SHIFT);
  Application->ProcessMessages();
}

bool Within(TWinControl* C, HWND H) {
  return H && C->HandleAllocated() && (H == C->Handle() || IsChild(C->Handle(), H));
}

// The drop-downs a key opens and Enter or Esc close.
struct TDropRow {
  TClass Class;
  std::function<void(TControl*)> Open;
  std::function<bool(TControl*)> IsOpen;
};

std::vector<TDropRow> DropRows() {
  const auto combo = [](TControl* C) { return static_cast<qn::TQuarnCustomComboBox*>(C); };
  const auto picker = [](TControl* C) { return static_cast<qn::TQuarnDatetimePicker*>(C); };
  return {{qn::TQuarnCustomComboBox::StaticClass(),
           [combo](TControl* C) {
             if (combo(C)->Items()->Count() == 0) combo(C)->Items()->Add(u"One"), combo(C)->Items()->Add(u"Two");
             InputKeyDown(VK_MENU);
             Press(VK_DOWN);
             InputKeyUp(VK_MENU);
             Press(VK_DOWN);  // a step in the open list
           },
           [combo](TControl* C) { return combo(C)->IsPopupVisible(); }},
          // The picker drops by a press on its icon.
          {qn::TQuarnDatetimePicker::StaticClass(),
           [picker](TControl* C) {
             const TRect r = picker(C)->EdItems()->Items(0)->GetRect();
             const LPARAM at = MAKELPARAM((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
             C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
             C->Perform(WM_LBUTTONUP, 0, at);
           },
           [picker](TControl* C) { return picker(C)->DroppedDown(); }}};
}

// A composite's state as a form file holds it, to see what a key changed.
std::string State(TComponent* C) {
  try {
    return ComponentToText(C);
  } catch (const Exception&) {
    return {};
  }
}

// What a keyboard user relies on, for each palette control that takes keys.
TEST_F(Package_PaletteKeys, EveryControlAnswersTheKeyboard) {
  Integer menus = 0, withKeys = 0;
  SetMenuResponder([&menus](HMENU, UINT&) {
    ++menus;
    return false;
  });
  std::vector<std::pair<TClass, String>> variants;
  for (const qn::TQnPaletteGroup& g : qn::QnPaletteGroups())
    for (TComponentClass c : g.Classes) {
      if (!c->InheritsFrom(TWinControl::StaticClass()) || c->InheritsFrom(TCustomForm::StaticClass())) continue;
      variants.push_back({c, {}});
      if (c == qn::TQuarnComboBox::StaticClass()) variants.push_back({c, u"csDropDownList"});
      if (c == qn::TQuarnExpandBox::StaticClass()) variants.push_back({c, u"folded"});
    }
  for (const auto& [c, variant] : variants) {
    const std::string row = ToUtf8(c->ClassName()) + " " + ToUtf8(variant);
    SCOPED_TRACE(row);
    auto form = std::make_unique<TForm>(nullptr);
    form->SetPosition(poDesigned);
    form->SetBounds(30, 30, 600, 420);
    Integer oks = 0, cancels = 0;
    const auto put = [&form](TControl* C, TWinControl* Parent, Integer X, Integer Y, Integer W, Integer H) {
      C->SetParent(Parent ? Parent : form.get());
      C->SetBounds(X, Y, W, H);
      return C;
    };
    auto* first = static_cast<TEdit*>(put(new TEdit(form.get()), nullptr, 8, 8, 120, 24));
    auto* probe = static_cast<TWinControl*>(put(static_cast<TControl*>(CreateComponent(c, form.get())), nullptr, 8,
                                                40, 220, 150));
    probe->SetName(u"Probe");
    auto* last = static_cast<TEdit*>(put(new TEdit(form.get()), nullptr, 8, 200, 120, 24));
    auto* ok = static_cast<TButton*>(put(new TButton(form.get()), nullptr, 300, 300, 75, 25));
    auto* cancel = static_cast<TButton*>(put(new TButton(form.get()), nullptr, 400, 300, 75, 25));
    ok->SetDefault(true);
    ok->SetOnClick([&oks](TObject*) { ++oks; });
    cancel->SetCancel(true);
    cancel->SetOnClick([&cancels](TObject*) { ++cancels; });
    // A container holds an edit of its own, out of sight while folded.
    TEdit* inner = nullptr;
    if (probe->ControlStyle().Contains(csAcceptsControls))
      inner = static_cast<TEdit*>(put(new TEdit(form.get()), probe, 10, 60, 100, 24));
    if (variant == u"csDropDownList") static_cast<qn::TQuarnComboBox*>(probe)->SetStyle(qn::csDropDownList);
    auto* menu = new TPopupMenu(form.get());
    menu->Items()->Add(new TMenuItem(menu));
    menu->Items()->Items(0)->SetCaption(u"Item");
    probe->SetPopupMenu(menu);
    try {
      form->Show();
      Application->ProcessMessages();
    } catch (const Exception&) {
      continue;  // a control that cannot be shown on its own
    }
    if (variant == u"folded") static_cast<qn::TQuarnExpandBox*>(probe)->SetExpand(false);
    Application->ProcessMessages();
    first->SetFocus();
    Application->ProcessMessages();

    // Two rounds each way: every stop once a round, the probe's run of
    // stops entered once, and every focused window shown and enabled.
    for (const bool back : {false, true}) {
      std::vector<HWND> seen;
      while (seen.size() < 40 && std::count(seen.begin(), seen.end(), first->Handle()) < 3) {
        if (back) ShiftPress(VK_TAB);
        else Press(VK_TAB);
        const HWND f = GetFocus();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(IsWindowVisible(f) && IsWindowEnabled(f));
        seen.push_back(f);
      }
      ASSERT_EQ(std::count(seen.begin(), seen.end(), first->Handle()), 3);
      const auto one = std::find(seen.begin(), seen.end(), first->Handle());
      const auto two = std::find(one + 1, seen.end(), first->Handle());
      const std::vector<HWND> a(one, two), b(two, std::find(two + 1, seen.end(), first->Handle()));
      EXPECT_EQ(a, b) << (back ? "Shift+Tab" : "Tab") << ": rounds differ";
      for (HWND h : a) EXPECT_EQ(std::count(a.begin(), a.end(), h), 1) << "a stop reached twice in a round";
      for (TWinControl* w : std::initializer_list<TWinControl*>{first, last, ok, cancel})
        EXPECT_EQ(std::count(a.begin(), a.end(), w->Handle()), 1);
      // The probe's stops come one after another.
      Integer runs = 0;
      for (size_t i = 0; i < a.size(); ++i)
        if (Within(probe, a[i]) && (i == 0 || !Within(probe, a[i - 1]))) ++runs;
      EXPECT_LE(runs, 1);
      if (variant == u"folded") {
        EXPECT_EQ(std::count(a.begin(), a.end(), inner->Handle()), 0) << "a stop out of sight";
      }
    }
    EXPECT_EQ(oks + cancels, 0);

    // Given the focus as the form's active control, the probe (or its inner
    // part) has the keys.
    form->SetActiveControl(nullptr);
    first->SetFocus();
    Application->ProcessMessages();
    bool takesKeys = false;
    try {
      if (probe->CanFocus()) {
        form->SetActiveControl(probe);
        Application->ProcessMessages();
        takesKeys = Within(probe, GetFocus());
      }
    } catch (const Exception&) {
    }
    if (!takesKeys) continue;
    ++withKeys;
    // A composite frame hands the focus on; it does not keep it.
    if (GetFocus() == probe->Handle() && probe->ControlCount() > 0 && IsWindowVisible(GetWindow(probe->Handle(), GW_CHILD)))
      for (HWND h = GetWindow(probe->Handle(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        TWinControl* part = FindControl(h);
        if (part && part->TabStop() && part->CanFocus() && part != inner)
          ADD_FAILURE() << "the frame kept the focus from " << ToUtf8(part->ClassName());
      }

    // Space, held with repeats, acts as one press: a toggle that a press
    // flips and a second press flips back shows the same after a held press
    // as after one. Nothing else on the form changes.
    const String firstText = first->Text(), lastText = last->Text();
    const std::string s0 = State(probe);
    Press(VK_SPACE);
    const std::string s1 = State(probe);
    Press(VK_SPACE);
    const std::string s2 = State(probe);
    if (s1 != s0 && s2 == s0) {
      Press(VK_SPACE, 3);  // an even count of key-downs: each a flip would end unchanged
      EXPECT_EQ(State(probe), s1) << "a held Space toggled more than once";
      Press(VK_SPACE);
    }
    EXPECT_EQ(first->Text(), firstText);
    EXPECT_EQ(last->Text(), lastText);
    EXPECT_EQ(oks + cancels, 0);

    // Enter and Esc with the drop-down open close it and do nothing else.
    for (const TDropRow& d : DropRows()) {
      if (!c->InheritsFrom(d.Class)) continue;
      for (const int key : {VK_RETURN, VK_ESCAPE}) {
        if (!Within(probe, GetFocus())) probe->SetFocus();
        Application->ProcessMessages();
        const HWND at = GetFocus();
        d.Open(probe);
        Application->ProcessMessages();
        if (!d.IsOpen(probe)) {
          ADD_FAILURE() << "the drop-down did not open, for " << key;
          continue;
        }
        if (Within(probe, at) && GetActiveWindow() == form->Handle()) SetFocus(at);
        Press(key);
        EXPECT_FALSE(d.IsOpen(probe)) << key;
        EXPECT_EQ(oks + cancels, 0) << key;
        EXPECT_TRUE(form->Visible()) << key;
      }
    }

    // Shift+F10 opens one pop-up menu, the probe's or its part's own.
    if (!Within(probe, GetFocus())) continue;
    menus = 0;
    ShiftPress(kF10);
    EXPECT_EQ(menus, 1) << "Shift+F10";
    EXPECT_EQ(oks + cancels, 0);
  }
  SetMenuResponder(nullptr);
  EXPECT_GT(withKeys, 20);
}

}  // namespace t_palette_keyboard_test
