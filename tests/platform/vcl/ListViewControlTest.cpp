// The list view control over the native view: the header announced to its
// WindowProc once per window, items, columns and states kept across a new
// window, the change events (a veto included), column clicks, label edits,
// sorting and deletion notices.
#include <memory>
#include <vector>

#include "platform/desktop/Desktop.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "tests/platform/vcl/FormsTestSupport.h"

namespace t_list_view_control_test {

using namespace vcl;
using namespace formstest;

namespace {

// Records the view's events as strings so each test can compare their order in one check. The
// handlers are bound to the view as method events.
class TViewLog : public TObject {
 public:
  std::vector<String> Events;
  int HeaderNotices = 0;
  bool AllowSelect = true;
  void Changing(TObject*, TListItem* Item, TItemChange Change, bool& Allow) {
    // The veto covers only state changes to an item not yet selected. Clearing a selection still
    // passes while AllowSelect is false.
    if (Change == ctState && !AllowSelect && !Item->Selected()) Allow = false;
  }
  void Selected(TObject*, TListItem* Item, bool On) { Events.push_back(u"select " + Item->Caption() + (On ? u" on" : u" off")); }
  void Checked(TObject*, TListItem* Item) { Events.push_back(u"check " + Item->Caption()); }
  void ColumnClick(TObject*, TListColumn* Column) { Events.push_back(u"column " + Column->Caption()); }
  void Deleted(TObject*, TListItem* Item) { Events.push_back(u"delete " + Item->Caption()); }
  // Logs the index rather than the caption, since the test adds an item before setting its
  // caption.
  void Inserted(TObject*, TListItem* Item) { Events.push_back(u"insert " + IntToStr(Item->Index())); }
  // Appends "!" so the test can see that the handler's change to S reaches the item: typing "date"
  // leaves the caption "date!".
  void Edited(TObject*, TListItem*, String& S) { S = S + u"!"; }
  void Compare(TObject*, TListItem* A, TListItem* B, Integer, Integer& R) {
    // Orders items by caption length. With pear (4), date! (5) and banana (6), the sort gives
    // pear, date!, banana.
    R = Integer(A->Caption().size()) - Integer(B->Caption().size());
  }
};

// Builds a report-style view with columns Name and Size at 120 pixels each, and three items whose
// one subitem is the caption length as text.
class Platform_ListViewControl : public FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    Form.reset(new TForm(nullptr));
    Form->SetBounds(100, 100, 500, 400);
    View = new TListView(Form.get());
    View->SetParent(Form.get());
    View->SetBounds(10, 10, 400, 300);
    View->SetViewStyle(vsReport);
    for (const char16_t* c : {u"Name", u"Size"}) {
      TListColumn* col = View->Columns()->Add();
      col->SetCaption(c);
      col->SetWidth(120);
    }
    for (const char16_t* n : {u"pear", u"fig", u"banana"}) {
      TListItem* it = View->Items()->Add();
      it->SetCaption(n);
      it->SubItems()->Add(IntToStr(Integer(String(n).size())));
    }
  }
  void TearDown() override {
    Form.reset();
    FormsTest::TearDown();
  }
  // Wraps the current WindowProc to count header creations, then passes every message on. The
  // lambda holds log by reference, so the window procedure must be reset before log goes out of
  // scope.
  void Hook(TViewLog& log) {
    TWndMethod old = View->WindowProc();
    View->SetWindowProc([&log, old](TMessage& m) {
      // With WM_CREATE in the low word of WParam, LParam carries the new child's HWND, whose class
      // name identifies the header.
      if (m.Msg == WM_PARENTNOTIFY && LOWORD(m.WParam) == WM_CREATE) {
        char16_t cls[50] = {};
        GetClassNameW(reinterpret_cast<HWND>(m.LParam), cls, 50);
        if (String(cls) == u"SysHeader32") ++log.HeaderNotices;
      }
      old(m);
    });
  }
  // Reads the text from the native control through LVM_GETITEMTEXTW, not from the item objects, so
  // it checks what the window really holds. It returns at most 31 characters.
  String SubText(Integer i, Integer sub) {
    char16_t buf[32] = {};
    LVITEMW it;
    it.iSubItem = sub;
    it.pszText = buf;
    it.cchTextMax = 32;
    View->LV(LVM_GETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&it));
    return buf;
  }
  std::unique_ptr<TForm> Form;
  TListView* View = nullptr;
};

TEST_F(Platform_ListViewControl, HeaderAnnouncedOncePerWindowAndEverythingKeptAcrossNewWindows) {
  TViewLog log;
  Hook(log);
  View->SetCheckboxes(true);
  View->SetMultiSelect(true);
  View->HandleNeeded();
  // The first window announces its header once.
  EXPECT_EQ(log.HeaderNotices, 1);
  View->Items()->Item(0)->SetSelected(true);
  View->Items()->Item(2)->SetSelected(true);
  View->Items()->Item(1)->SetChecked(true);
  View->Items()->Item(1)->SetFocused(true);
  HWND hdr = reinterpret_cast<HWND>(View->LV(LVM_GETHEADER, 0, 0));
  // This width and the column order below are set straight on the window, so the control must read
  // them back before the window is destroyed.
  View->LV(LVM_SETCOLUMNWIDTH, 1, 77);
  // A dragged header order too.
  int order[] = {1, 0};
  View->LV(LVM_SETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order));

  // RecreateWnd destroys the window and HandleNeeded makes a new one. The new window announces a
  // second header with a different HWND.
  View->RecreateWnd();
  View->HandleNeeded();
  EXPECT_EQ(log.HeaderNotices, 2);
  EXPECT_NE(reinterpret_cast<HWND>(View->LV(LVM_GETHEADER, 0, 0)), hdr);
  ASSERT_EQ(View->Items()->Count(), 3);
  EXPECT_EQ(View->LV(LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_TRUE(View->Items()->Item(0)->Selected());
  // Item 1 stays focused and checked but not selected.
  EXPECT_FALSE(View->Items()->Item(1)->Selected());
  EXPECT_TRUE(View->Items()->Item(2)->Selected());
  EXPECT_TRUE(View->Items()->Item(1)->Checked());
  EXPECT_FALSE(View->Items()->Item(0)->Checked());
  EXPECT_EQ(View->ItemFocused(), View->Items()->Item(1));
  EXPECT_EQ(View->SelCount(), 2);
  EXPECT_EQ(View->Column(1)->Width(), 77);
  // "6" is the length of "banana", set as its subitem in SetUp.
  EXPECT_EQ(SubText(2, 1), u"6");
  int after[2] = {};
  View->LV(LVM_GETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(after));
  EXPECT_EQ(after[0], 1);
  EXPECT_EQ(after[1], 0);
  // Removes the hook before the local log it captures is destroyed.
  View->SetWindowProc(nullptr);
}

TEST_F(Platform_ListViewControl, ChangeEventsVetoAndChecks) {
  TViewLog log;
  View->SetCheckboxes(true);
  View->SetOnChanging(TLVChangingEvent(&log, &TViewLog::Changing));
  View->SetOnSelectItem(TLVSelectItemEvent(&log, &TViewLog::Selected));
  View->SetOnItemChecked(TLVCheckedItemEvent(&log, &TViewLog::Checked));
  View->HandleNeeded();
  log.AllowSelect = false;
  // Item 1 is not selected, so Changing vetoes the change: the item stays unselected and no select
  // event fires.
  View->Items()->Item(1)->SetSelected(true);
  EXPECT_FALSE(View->Items()->Item(1)->Selected());
  EXPECT_TRUE(log.Events.empty());
  log.AllowSelect = true;
  // Moving the selection from fig to banana first reports fig off, then banana on.
  View->SetSelected(View->Items()->Item(1));
  View->SetSelected(View->Items()->Item(2));
  View->Items()->Item(0)->SetChecked(true);
  EXPECT_EQ(log.Events, (std::vector<String>{u"select fig on", u"select fig off", u"select banana on",
                                             u"check pear"}));
  // A click on the box checks through the same road.
  log.Events.clear();
  TRect b = View->Items()->Item(2)->DisplayRect(drBounds);
  // Aims 8 pixels in from the item's left edge, at its vertical middle. The form must be shown for
  // synthetic input to reach it.
  TPoint p = View->ClientToScreen(TPoint(b.Left + 8, (b.Top + b.Bottom) / 2));
  Form->Show();
  InputMouseMove(p.X, p.Y);
  InputMouseDown(VK_LBUTTON);
  InputMouseUp(VK_LBUTTON);
  Application->ProcessMessages();
  EXPECT_EQ(log.Events, (std::vector<String>{u"check banana"}));
  EXPECT_TRUE(View->Items()->Item(2)->Checked());
}

TEST_F(Platform_ListViewControl, ColumnsEditsSortingAndDeletion) {
  TViewLog log;
  View->SetOnColumnClick(TLVColumnClickEvent(&log, &TViewLog::ColumnClick));
  View->SetOnDeletion(TLVDeletedEvent(&log, &TViewLog::Deleted));
  View->SetOnInsert(TLVDeletedEvent(&log, &TViewLog::Inserted));
  View->SetOnEdited(TLVEditedEvent(&log, &TViewLog::Edited));
  Form->Show();
  Application->ProcessMessages();
  HWND hdr = reinterpret_cast<HWND>(View->LV(LVM_GETHEADER, 0, 0));
  // In header client coordinates, x = 150 is past the first column's 120 pixels, so the press
  // lands on "Size".
  POINT p{150, 5};
  ClientToScreen(hdr, &p);
  InputMouseMove(p.X, p.Y);
  InputMouseDown(VK_LBUTTON);
  InputMouseUp(VK_LBUTTON);
  Application->ProcessMessages();
  EXPECT_EQ(log.Events, (std::vector<String>{u"column Size"}));

  // An edit ends through OnEdited, which may change the text.
  ASSERT_TRUE(View->Items()->Item(1)->EditCaption());
  EXPECT_TRUE(View->IsEditing());
  HWND e = reinterpret_cast<HWND>(View->LV(LVM_GETEDITCONTROL, 0, 0));
  SetWindowTextW(e, u"date");
  // Return ends the edit, and OnEdited changes "date" to "date!" before it is stored.
  InputKeyDown(VK_RETURN);
  InputKeyUp(VK_RETURN);
  Application->ProcessMessages();
  EXPECT_FALSE(View->IsEditing());
  EXPECT_EQ(View->Items()->Item(1)->Caption(), u"date!");
  // Read-only views refuse edits.
  View->SetReadOnly(true);
  // With ReadOnly set, EditCaption returns false and no edit starts.
  EXPECT_FALSE(View->Items()->Item(1)->EditCaption());

  // Sorting by OnCompare reorders the objects with the window.
  View->SetOnCompare(TLVCompareEvent(&log, &TViewLog::Compare));
  // By length the order is pear, date!, banana. SubText(2, 0) confirms the window's rows moved
  // with the objects.
  View->AlphaSort();
  EXPECT_EQ(View->Items()->Item(0)->Caption(), u"pear");
  EXPECT_EQ(View->Items()->Item(2)->Caption(), u"banana");
  EXPECT_EQ(SubText(2, 0), u"banana");
  View->SetOnCompare(TLVCompareEvent());
  // Without OnCompare, stText sorts by caption text, so banana comes first. New items are then
  // placed in order, so "apple" lands at index 0.
  View->SetSortType(stText);
  EXPECT_EQ(View->Items()->Item(0)->Caption(), u"banana");
  TListItem* added = View->Items()->Add();
  added->SetCaption(u"apple");
  EXPECT_EQ(View->Items()->Item(0), added);

  log.Events.clear();
  // After the sort the order is apple, banana, date!, pear, so Delete(1) removes banana. Clear
  // then reports the rest in index order.
  View->Items()->Delete(1);
  View->Items()->Clear();
  EXPECT_EQ(log.Events, (std::vector<String>{u"delete banana", u"delete apple", u"delete date!", u"delete pear"}));
  EXPECT_EQ(View->Items()->Count(), 0);
  EXPECT_EQ(View->Selected(), nullptr);
}

// Adding columns one at a time costs their count, not its square, and every
// column still ends up as set: appended, inserted in the middle, moved.
// Beside an auto-sized column, each column added asks for no other's width,
// and selecting one item asks no other item's state: the messages grow with
// the columns and items.
TEST_F(Platform_ListViewControl, AutoSizedColumnsAndSelectionCostWorkInProportion) {
  Form->Show();
  // Column 0 (Name) takes the width the fixed columns leave.
  View->Columns()->Items(0)->SetAutoSize(true);
  Integer asked = 0;
  TWndMethod old = View->WindowProc();
  View->SetWindowProc([&asked, old](TMessage& m) {
    // Counts width and item-state queries, the messages that would grow faster than the columns
    // and items if each addition asked about all the others.
    asked += m.Msg == LVM_GETCOLUMNWIDTH || m.Msg == LVM_GETITEMSTATE;
    old(m);
  });
  auto work = [&](Integer n) {
    asked = 0;
    for (Integer i = 0; i < n; ++i) View->Columns()->Add()->SetWidth(5);
    for (Integer i = 0; i < n; ++i) View->Items()->Add()->SetCaption(u"i" + IntToStr(i));
    View->SetSelected(View->Items()->Item(View->Items()->Count() - 1));
    return asked;
  };
  // The second run adds 400 of each on top of the first run's 40. Its queries may be at most ten
  // times the first run's, plus 20.
  const Integer small = work(40), large = work(400);
  View->SetWindowProc(old);
  EXPECT_LE(large, 10 * small + 20);
  RECT cr;
  GetClientRect(View->Handle(), &cr);
  // The fixed columns hold Size's 120 plus 440 × 5 pixels, far beyond a client area at most 400
  // wide. The auto-sized width therefore clamps to 0.
  EXPECT_EQ(View->LV(LVM_GETCOLUMNWIDTH, 0, 0), std::max<LONG>(0, cr.Right - 120 - 440 * 5));
  EXPECT_EQ(View->SelCount(), 1);
}

TEST_F(Platform_ListViewControl, ColumnsAddedOneByOneCostTheirCount) {
  Form->Show();
  Integer sets = 0;
  TWndMethod old = View->WindowProc();
  View->SetWindowProc([&sets, old](TMessage& m) {
    // Counts LVM_SETCOLUMNW messages. Below, each added column may cost at most four.
    sets += m.Msg == LVM_SETCOLUMNW;
    old(m);
  });
  const Integer n = 300;
  for (Integer i = 0; i < n; ++i) {
    TListColumn* c = View->Columns()->Add();
    c->SetCaption(u"c" + IntToStr(i));
    c->SetWidth(10 + i % 7);
  }
  View->SetWindowProc(old);
  EXPECT_LE(sets, 4 * n);
  auto caption = [this](Integer i) {
    char16_t buf[16] = {};
    LVCOLUMNW c;
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    c.pszText = buf;
    c.cchTextMax = 16;
    View->LV(LVM_GETCOLUMNW, WPARAM(i), reinterpret_cast<LPARAM>(&c));
    return String(buf) + u"/" + IntToStr(c.cx);
  };
  // Index 2 is the first added column, since Name and Size hold 0 and 1. Its width is 10 + 0 % 7 =
  // 10.
  EXPECT_EQ(caption(2), u"c0/10");
  // The last column sits at n + 1 = 301 and reads "c299" with width 10 + 299 % 7 = 15.
  EXPECT_EQ(caption(n + 1), u"c" + IntToStr(n - 1) + u"/" + IntToStr(10 + (n - 1) % 7));
  auto* mid = static_cast<TListColumn*>(View->Columns()->Insert(1));
  mid->SetCaption(u"mid");
  mid->SetWidth(33);
  // After the insert the order is Name, mid, Size, c0, c1, c2. Moving index 5 (c2, width 10 + 2 %
  // 7 = 12) to the front gives c2, Name, mid, Size.
  View->Columns()->Items(5)->SetIndex(0);
  EXPECT_EQ(caption(0), u"c2/12");
  EXPECT_EQ(caption(1), u"Name/120");
  EXPECT_EQ(caption(2), u"mid/33");
  EXPECT_EQ(caption(3), u"Size/120");
  EXPECT_EQ(caption(n + 2), u"c" + IntToStr(n - 1) + u"/" + IntToStr(10 + (n - 1) % 7));
  // An auto-sized column still takes what the fixed ones leave.
  View->Columns()->Clear();
  View->Columns()->Add()->SetWidth(100);
  View->Columns()->Add()->SetAutoSize(true);
  View->Columns()->Add()->SetWidth(50);
  RECT cr;
  GetClientRect(View->Handle(), &cr);
  // The fixed columns take 100 + 50 = 150 pixels, so the auto-sized middle column gets the client
  // width minus 150.
  EXPECT_EQ(View->LV(LVM_GETCOLUMNWIDTH, 1, 0), cr.Right - 150);
}

}  // namespace

}  // namespace t_list_view_control_test
