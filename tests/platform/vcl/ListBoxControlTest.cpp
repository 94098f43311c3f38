/*
 * Tests a list box, and a combo box for sorting, against real windows: items added before and
 * after the handle exists, re-sorting through a new window, keyboard selection and type-ahead
 * search, owner drawing, virtual lists, and tab and scroll styles. Each test gets a fresh form
 * owning one list box from SetUp, and TearDown frees both. TListLog serves as a window-procedure
 * hook and as the target of the list's events, recording what it sees for the checks.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/rtl/CompareCount.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/FormsTestSupport.h"

namespace t_list_box_control_test {

using namespace vcl;
using namespace formstest;

namespace {

// Old must hold the list's previous window procedure before Hook is installed, because Hook passes
// every message on to it.
class TListLog : public TObject {
 public:
  std::vector<UINT> Sent;
  TWndMethod Old;
  int Clicks = 0;
  std::vector<std::pair<Integer, TOwnerDrawState>> Drawn;
  void Hook(TMessage& m) {
    // Only the three item-changing messages are recorded, so each Add, Insert or Delete can be
    // checked to go out as exactly one message.
    if (m.Msg == LB_ADDSTRING || m.Msg == LB_INSERTSTRING || m.Msg == LB_DELETESTRING) Sent.push_back(m.Msg);
    Old(m);
  }
  void Click(TObject*) { ++Clicks; }
  void Draw(TWinControl*, Integer Index, TRect, TOwnerDrawState State) { Drawn.emplace_back(Index, State); }
  // Item Index gets height 10 + Index, so items 0, 1 and 2 are 10, 11 and 12 high, and item 3
  // starts at 33.
  void Measure(TWinControl*, Integer Index, Integer& Height) { Height = 10 + Index; }
  void Data(TWinControl*, Integer Index, String& S) { S = u"row " + IntToStr(Index); }
};

class Platform_VclListBox : public FormsTest {
 protected:
  // The list box is owned by the form, so resetting Form frees it as well.
  void SetUp() override {
    FormsTest::SetUp();
    Form.reset(new TForm(nullptr));
    Form->SetBounds(100, 100, 400, 300);
    List = new TListBox(Form.get());
    List->SetParent(Form.get());
    List->SetBounds(10, 10, 150, 120);
  }
  void TearDown() override {
    Form.reset();
    FormsTest::TearDown();
  }
  // Reads every item back through Items(), so the same check works with or without a window.
  std::vector<String> Texts() {
    std::vector<String> v;
    for (Integer i = 0; i < List->Items()->Count(); ++i) v.push_back(List->Items()->Strings(i));
    return v;
  }
  std::unique_ptr<TForm> Form;
  TListBox* List = nullptr;
};

TEST_F(Platform_VclListBox, ItemsGoThroughTheWindowProcedureAndSurviveNewWindows) {
  TListLog log;
  TObject tag;
  List->Items()->Add(u"cherry");
  List->Items()->AddObject(u"apple", &tag);
  List->Items()->Insert(0, u"banana");
  EXPECT_EQ(Texts(), (std::vector<String>{u"banana", u"cherry", u"apple"}));
  List->SetItemIndex(1);
  List->HandleNeeded();
  // The hook goes in only after HandleNeeded, so loading the earlier items into the new window is
  // not logged.
  log.Old = List->WindowProc();
  List->SetWindowProc(TWndMethod([&log](TMessage& m) { log.Hook(m); }));
  EXPECT_EQ(Texts(), (std::vector<String>{u"banana", u"cherry", u"apple"}));
  EXPECT_EQ(List->Items()->Objects(2), &tag);
  EXPECT_EQ(List->ItemIndex(), 1);
  List->Items()->Add(u"date");
  List->Items()->Insert(1, u"elder");
  // After Add and Insert the list is banana, elder, cherry, apple, date; deleting index 0 removes
  // banana.
  List->Items()->Delete(0);
  EXPECT_EQ(log.Sent, (std::vector<UINT>{LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING}));
  List->Items()->SetStrings(0, u"ELDER");
  EXPECT_EQ(Texts(), (std::vector<String>{u"ELDER", u"cherry", u"apple", u"date"}));
  // With four items, index 9 is out of range.
  EXPECT_THROW(List->Items()->Strings(9), EStringListError);
  // A new window (sorted now) gets the items again, as messages.
  log.Sent.clear();
  // Sorting makes a new window, so all four items are sent again as LB_ADDSTRING. The order
  // ignores case, which puts ELDER after date, and each object moves with its string, so apple's
  // tag ends at index 0.
  List->SetSorted(true);
  EXPECT_EQ(Texts(), (std::vector<String>{u"apple", u"cherry", u"date", u"ELDER"}));
  EXPECT_EQ(log.Sent, (std::vector<UINT>(4, LB_ADDSTRING)));
  EXPECT_EQ(List->Items()->Objects(0), &tag);
  // In a sorted list Add places the item by order: banana lands between apple and cherry.
  List->Items()->Add(u"banana");
  EXPECT_EQ(List->Items()->Strings(1), u"banana");
  List->SetWindowProc(log.Old);
}

// Sorted := true on a list box and a combo box with a window: the items end
// in the order one insert after another would give (a stable sort by the
// same comparison), with N log N comparisons, not N squared.
TEST_F(Platform_VclListBox, SortingManyItemsComparesNLogNTimes) {
  // A fixed seed gives the same words on every run.
  std::mt19937 rng(7);
  for (int kind = 0; kind < 2; ++kind)
    for (int n : {300, 3000}) {
      TListBox* list = kind == 0 ? new TListBox(Form.get()) : nullptr;
      TComboBox* combo = kind == 1 ? new TComboBox(Form.get()) : nullptr;
      TWinControl* c = list ? static_cast<TWinControl*>(list) : combo;
      TStrings* items = list ? list->Items() : combo->Items();
      c->SetParent(Form.get());
      c->HandleNeeded();
      // Few distinct words in two cases: most compare equal to others.
      std::vector<std::pair<String, Integer>> expect;
      for (int i = 0; i < n; ++i) {
        // Only 50 words, half of them upper-cased: w7 and W7 compare equal, so ties are frequent
        // and the sort must keep insertion order among them.
        String s = u"w" + IntToStr(Integer(rng() % 50));
        if (rng() % 2) s = AnsiUpperCase(s);
        // The object is the 1-based insert number held as a pointer value, never null, so after
        // sorting each item's original position can be checked.
        items->AddObject(s, reinterpret_cast<TObject*>(intptr_t(i + 1)));
        expect.emplace_back(s, i + 1);
      }
      std::stable_sort(expect.begin(), expect.end(),
                       [](const auto& a, const auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
      // Taking the counter just before SetSorted makes the difference count only the comparisons
      // the sort makes.
      const UInt64 before = AnsiCompareCount();
      if (list) list->SetSorted(true);
      else combo->SetSorted(true);
      // For n = 3000 the bound is about 4 * 3000 * 11.55 ≈ 138,600 comparisons, against 9,000,000
      // for n squared.
      EXPECT_LE(double(AnsiCompareCount() - before), 4 * n * std::log2(n)) << kind << " " << n;
      ASSERT_EQ(items->Count(), n);
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(items->Strings(i), expect[size_t(i)].first) << kind << " " << i;
        ASSERT_EQ(items->Objects(i), reinterpret_cast<TObject*>(intptr_t(expect[size_t(i)].second))) << kind << " " << i;
      }
      delete c;
    }
}

TEST_F(Platform_VclListBox, SelectionClicksAndAutoComplete) {
  TListLog log;
  for (auto s : {u"apple", u"banana", u"cherry", u"cranberry", u"date"}) List->Items()->Add(s);
  List->SetOnClick(TNotifyEvent(&log, &TListLog::Click));
  Form->Show();
  List->SetFocus();
  Application->ProcessMessages();
  // One Down key selects index 1 and fires OnClick once; SelCount gives -1 while MultiSelect is
  // off.
  InputKeyDown(VK_DOWN);
  InputKeyUp(VK_DOWN);
  Application->ProcessMessages();
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(log.Clicks, 1);
  EXPECT_EQ(List->SelCount(), -1);
  // Typed quickly, c then r search for the prefix "cr", which skips cherry and matches cranberry
  // at index 3.
  InputType(u"cr");
  Application->ProcessMessages();
  EXPECT_EQ(List->ItemIndex(), 3);
  // Moving the clock on 1000 ms ends the typed prefix, so d starts a fresh search and finds date.
  AdvanceClock(1000);
  InputType(u"d");
  Application->ProcessMessages();
  EXPECT_EQ(List->ItemIndex(), 4);
  // Positions.
  TRect r = List->ItemRect(2);
  EXPECT_EQ(List->ItemAtPos(TPoint(5, r.Top + 1), true), 2);
  // A point past the last item gives -1 when an existing item is required, and the item count, 5,
  // otherwise.
  EXPECT_EQ(List->ItemAtPos(TPoint(5, 110), true), -1);
  EXPECT_EQ(List->ItemAtPos(TPoint(5, 110), false), 5);
  List->DeleteSelected();
  EXPECT_EQ(List->Items()->Count(), 4);
  // Multiple selection.
  List->SetMultiSelect(true);
  List->SelectAll();
  EXPECT_EQ(List->SelCount(), 4);
  // Deselecting banana and deleting the rest leaves banana alone.
  List->SetSelected(1, false);
  List->DeleteSelected();
  EXPECT_EQ(Texts(), std::vector<String>{u"banana"});
  List->ClearSelection();
  EXPECT_EQ(List->SelCount(), 0);
}

TEST_F(Platform_VclListBox, OwnerDrawMeasuresAndDrawsWithStates) {
  TListLog log;
  List->SetStyle(lbOwnerDrawFixed);
  List->SetItemHeight(22);
  // The negative height is dropped and 22 stays, as LB_GETITEMHEIGHT then shows.
  List->SetItemHeight(-3);  // ignored
  List->SetOnDrawItem(TDrawItemEvent(&log, &TListLog::Draw));
  for (auto s : {u"one", u"two", u"three"}) List->Items()->Add(s);
  Form->Show();
  Application->ProcessMessages();
  EXPECT_EQ(SendMessageW(List->Handle(), LB_GETITEMHEIGHT, 0, 0), 22);
  // At a fixed 22 per row, item 2 starts at 2 * 22 = 44.
  EXPECT_EQ(List->ItemRect(2).Top, 44);
  List->SetFocus();
  List->SetItemIndex(1);
  log.Drawn.clear();
  List->Repaint();
  bool found = false;
  for (auto& [i, st] : log.Drawn)
    if (i == 1) found = st.Contains(odSelected) && st.Contains(odFocused);
  EXPECT_TRUE(found);
  // Variable heights from OnMeasureItem, one per item.
  List->SetOnMeasureItem(TMeasureItemEvent(&log, &TListLog::Measure));
  // The variable style makes a new window that asks OnMeasureItem once per item, giving heights 10
  // to 13.
  List->SetStyle(lbOwnerDrawVariable);
  List->Items()->Add(u"four");
  EXPECT_EQ(List->ItemRect(3).Top, 10 + 11 + 12);
  EXPECT_EQ(List->ItemRect(3).Height(), 13);
  // The list draws its focus away when the form goes, after the log.
  List->SetOnDrawItem(TDrawItemEvent());
  List->SetOnMeasureItem(TMeasureItemEvent());
}

TEST_F(Platform_VclListBox, VirtualListsAskForTheirTexts) {
  TListLog log;
  List->SetStyle(lbVirtual);
  List->SetOnData(TLBGetDataEvent(&log, &TListLog::Data));
  // The count is set with no strings stored; texts come from OnData on request.
  List->SetCount(1000);
  Form->Show();
  Application->ProcessMessages();
  EXPECT_EQ(SendMessageW(List->Handle(), LB_GETCOUNT, 0, 0), 1000);
  EXPECT_EQ(List->Count(), 1000);
  EXPECT_EQ(List->Items()->Strings(42), u"row 42");
  List->SetTopIndex(999);  // the last page stays full
  // TopIndex is clamped so the last page is full: if 8 whole rows fit, top becomes 992.
  EXPECT_EQ(List->TopIndex(), 1000 - List->ClientHeight() / List->ItemHeight());
  // A list box that is not virtual rejects SetCount.
  EXPECT_THROW(TListBox(nullptr).SetCount(3), EListError);
  // Objects and searches of a virtual list come from its events.
  TObject tag;
  List->SetOnDataObject(TLBGetDataObjectEvent([&tag](TWinControl*, Integer Index, TObject*& O) {
    O = Index == 7 ? &tag : nullptr;
  }));
  // IndexOf goes to OnDataFind, which parses the number after "row " and gives -1 for anything
  // else.
  List->SetOnDataFind(TLBFindDataEvent([](TWinControl*, String S) -> Integer {
    return S.rfind(u"row ", 0) == 0 ? StrToInt(S.substr(4)) : -1;
  }));
  EXPECT_EQ(List->Items()->Objects(7), &tag);
  EXPECT_EQ(List->Items()->Objects(8), nullptr);
  // Index 1000 equals the count, so it is out of range even though OnDataObject would answer.
  EXPECT_THROW(List->Items()->Objects(1000), EStringListError);
  EXPECT_EQ(List->Items()->IndexOf(u"row 512"), 512);
  EXPECT_EQ(List->Items()->IndexOf(u"column"), -1);
  List->SetOnDataObject(TLBGetDataObjectEvent());
}

TEST_F(Platform_VclListBox, TabWidthAndScrollWidthShapeTheWindow) {
  List->Items()->Add(u"Name\tValue");
  // A non-zero tab width and scroll width set LBS_USETABSTOPS and WS_HSCROLL in the window's
  // style.
  List->SetTabWidth(40);
  List->SetScrollWidth(500);
  Form->Show();
  Application->ProcessMessages();
  LONG st = GetWindowLongW(List->Handle(), GWL_STYLE);
  EXPECT_TRUE(st & LBS_USETABSTOPS);
  EXPECT_TRUE(st & WS_HSCROLL);
  EXPECT_EQ(List->ScrollWidth(), 500);
  // Once the window exists, a new scroll width goes to it as the horizontal extent.
  List->SetScrollWidth(300);
  EXPECT_EQ(SendMessageW(List->Handle(), LB_GETHORIZONTALEXTENT, 0, 0), 300);
  // Zero for both clears both style bits, while the tabbed text stays as stored.
  List->SetTabWidth(0);
  List->SetScrollWidth(0);
  st = GetWindowLongW(List->Handle(), GWL_STYLE);
  EXPECT_FALSE(st & (LBS_USETABSTOPS | WS_HSCROLL));
  EXPECT_EQ(List->Items()->Strings(0), u"Name\tValue");
}

}  // namespace

}  // namespace t_list_box_control_test
