// The native list view, driven by messages and the input driver on the
// virtual clock with a parent that logs WM_NOTIFY: the header it makes and
// lays out, scroll information per view, hit tests and item rectangles,
// selection (vetoed, extended, keyboard, type-ahead), check boxes, label
// editing, sorting and finding, and the picture by probes.
#include <gtest/gtest.h>

#include "platform/comctl/ListView.h"
#include "platform/desktop/Desktop.h"
#include "platform/rtl/SysUtils.h"
#include "tests/platform/user/UserTestSupport.h"

namespace t_list_view_test {

using namespace vcl;
using namespace usertest;

namespace {

// Pumps with translation, so typed keys arrive as characters too.
void Drain(int limit = 2000) {
  // Dispatches at most limit messages and stops at the first empty queue, so a window that keeps
  // posting to itself cannot hang a test. Translation is what turns the InputType and Key strokes
  // into WM_CHAR for type-ahead and the label edit box.
  MSG m;
  for (int n = 0; n < limit && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// Fixture giving each test a top-level parent whose handler records the view's notifications and
// answers the ones a test wants to steer: selection vetoes, label-edit begin and end. The helpers
// build views as children of that parent and drive them through messages or the input driver.
class Platform_ListView : public InputServerTest {
 protected:
  // Common controls are registered before any WC_LISTVIEW window is made. The parent is activated
  // so that input from the driver reaches its children.
  void SetUp() override {
    InputServerTest::SetUp();
    InitCommonControls();
    Parent = MakeTop(50, 50, 600, 500);
    SetActiveWindow(Parent);
    // handled stays false for everything but WM_NOTIFY, so other messages still get the parent's
    // default processing. Every notification code is appended to Notes before the specific cases,
    // so Notes keeps the full order the view sent them in.
    SetHandler(Parent, [this](HWND, UINT msg, WPARAM wp, LPARAM lp, bool& handled) -> LRESULT {
      handled = false;
      // The view's child creations, such as its header, arrive here as WM_PARENTNOTIFY with the
      // new window in lp.
      if (msg == WM_PARENTNOTIFY && LOWORD(wp) == WM_CREATE) Created.push_back(reinterpret_cast<HWND>(lp));
      if (msg != WM_NOTIFY) return 0;
      auto* nm = reinterpret_cast<NMHDR*>(lp);
      handled = true;
      Notes.push_back(nm->code);
      // The NMLISTVIEW is copied by value because the structure behind lp only lives for this
      // call.
      if (nm->code == LVN_ITEMCHANGED) Changed.push_back(*reinterpret_cast<NMLISTVIEW*>(lp));
      if (nm->code == LVN_COLUMNCLICK) Column = reinterpret_cast<NMLISTVIEW*>(lp)->iSubItem;
      // A null text, which the view sends when an edit is cancelled, is recorded as "<nil>". The
      // returned AcceptEdit (1 by default) tells the view to take the typed text.
      if (nm->code == LVN_ENDLABELEDITW) {
        auto* d = reinterpret_cast<NMLVDISPINFOW*>(lp);
        EndTexts.push_back(d->item.pszText ? String(d->item.pszText) : String(u"<nil>"));
        EndItems.push_back(d->item.iItem);
        return AcceptEdit;
      }
      if (nm->code == LVN_ITEMCHANGING) {
        auto* c = reinterpret_cast<NMLISTVIEW*>(lp);
        // Only a change that gains LVIS_SELECTED is refused; returning 1 vetoes it. Losing
        // selection or gaining focus alone still passes, so a vetoed click can still clear other
        // items. For example, old 0 and new LVIS_SELECTED returns 1.
        return (VetoSelect && (c->uNewState & LVIS_SELECTED) && !(c->uOldState & LVIS_SELECTED)) ? 1 : 0;
      }
      // A nonzero VetoEdit refuses the edit, so LVM_EDITLABELW then returns no edit window.
      if (nm->code == LVN_BEGINLABELEDITW) return VetoEdit;
      return 0;
    });
  }
  // Every view gets control id 5 and sits at (10,10) in the parent.
  HWND Make(DWORD style, int w = 300, int h = 200) {
    HWND v = CreateWindowExW(0, WC_LISTVIEW, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, Parent,
                             reinterpret_cast<HMENU>(intptr_t(5)), nullptr, nullptr);
    // The stock GUI font is set so that row heights, column widths and string widths follow one
    // known font.
    SendMessageW(v, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    return v;
  }
  // Columns are inserted in order at index 0, 1, ... and titled "Column 0", "Column 1", and so on.
  void Columns(HWND v, std::initializer_list<int> widths) {
    int i = 0;
    for (int w : widths) {
      LVCOLUMNW c;
      c.mask = LVCF_WIDTH | LVCF_TEXT;
      c.cx = w;
      String t = u"Column " + IntToStr(i);
      // t only has to outlive the LVM_INSERTCOLUMNW send that reads it.
      c.pszText = t.data();
      SendMessageW(v, LVM_INSERTCOLUMNW, WPARAM(i++), reinterpret_cast<LPARAM>(&c));
    }
  }
  // The item is requested at the current count, that is, appended.
  void Add(HWND v, const String& text, LPARAM param = 0, std::initializer_list<String> subs = {}) {
    LVITEMW it;
    it.mask = LVIF_TEXT | LVIF_PARAM;
    // The requested index is the current count, but a sorting style may place the item elsewhere.
    it.iItem = int(SendMessageW(v, LVM_GETITEMCOUNT, 0, 0));
    it.pszText = const_cast<char16_t*>(text.c_str());
    it.lParam = param;
    // The sub-items are set on the index the insert actually returned, so under LVS_SORTASCENDING
    // they follow their item.
    int i = int(SendMessageW(v, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it)));
    int s = 1;
    // Sub-item numbering starts at 1, because sub-item 0 is the item's own label.
    for (const String& t : subs) {
      LVITEMW sub;
      sub.iSubItem = s++;
      sub.pszText = const_cast<char16_t*>(t.c_str());
      SendMessageW(v, LVM_SETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&sub));
    }
  }
  // Items are "Item 0", "Item 1", ... with lParam equal to the index. The owner-draw test reads
  // that lParam back as itemData.
  void AddMany(HWND v, int n) {
    for (int i = 0; i < n; ++i) Add(v, u"Item " + IntToStr(i), i);
  }
  // Left carries the LVIR_ code in. The other fields start at -7, so a refused request is visible
  // as Top still -7.
  RECT ItemRect(HWND v, int i, int code = LVIR_BOUNDS) {
    RECT r{code, -7, -7, -7};
    SendMessageW(v, LVM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  // SIF_ALL returns range, page and position together.
  SCROLLINFO Info(HWND v, int bar) {
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    GetScrollInfo(v, bar, &si);
    return si;
  }
  // By default the returned state is masked to selection and focus, so a selected and focused item
  // compares equal to LVIS_SELECTED | LVIS_FOCUSED.
  UINT State(HWND v, int i, UINT mask = LVIS_SELECTED | LVIS_FOCUSED) {
    return UINT(SendMessageW(v, LVM_GETITEMSTATE, WPARAM(i), LPARAM(mask)));
  }
  String Text(HWND v, int i) {
    // The buffer is zeroed, so a request that writes nothing yields an empty string.
    char16_t buf[64] = {};
    LVITEMW it;
    it.pszText = buf;
    it.cchTextMax = 64;
    SendMessageW(v, LVM_GETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&it));
    return buf;
  }
  // The input driver takes screen coordinates, so the client point is converted first. Queued
  // input is then drained so the view has acted on it before the test checks.
  void Click(HWND v, POINT p, bool dbl = false) {
    ClientToScreen(v, &p);
    InputMouseMove(p.X, p.Y);
    InputMouseDown(VK_LBUTTON);
    InputMouseUp(VK_LBUTTON);
    // The second press follows with no clock advance in between.
    if (dbl) {
      InputMouseDown(VK_LBUTTON);
      InputMouseUp(VK_LBUTTON);
    }
    Drain();
  }
  // Aims at the centre of the label rectangle, clear of any check box or icon at the row's start.
  POINT LabelPoint(HWND v, int i) {
    RECT r = ItemRect(v, i, LVIR_LABEL);
    return POINT((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // The modifier is held around the key and released after it.
  void Key(int vk, int mod = 0) {
    if (mod) InputKeyDown(mod);
    InputKeyDown(vk);
    InputKeyUp(vk);
    if (mod) InputKeyUp(mod);
    Drain();
  }
  HWND Parent = nullptr;
  // Every WM_NOTIFY code the parent saw, in arrival order.
  std::vector<UINT> Notes;
  // Copies of each LVN_ITEMCHANGED.
  std::vector<NMLISTVIEW> Changed;
  // Child windows announced to the parent as created.
  std::vector<HWND> Created;
  // Per LVN_ENDLABELEDITW, the text (or "<nil>") and the item it named, kept in step with
  // EndItems.
  std::vector<String> EndTexts;
  std::vector<int> EndItems;
  // The sub-item of the last LVN_COLUMNCLICK; -1 means no column click yet.
  int Column = -1;
  // Answers to the end and begin of a label edit.
  LRESULT AcceptEdit = 1, VetoEdit = 0;
  // When true, every attempt to newly select an item is refused.
  bool VetoSelect = false;
};

// A header procedure standing in for a host that reshapes it: wider by 25 as
// it is placed, and laid out 27 pixels tall.
WNDPROC gHeaderProc = nullptr;
// WM_WINDOWPOSCHANGING is widened by 25 and returned without reaching the original procedure.
// HDM_LAYOUT goes through the original first, and then its computed height and the remaining
// rectangle's top are overwritten with 27. The view must use what comes back.
LRESULT ReshapedHeader(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_WINDOWPOSCHANGING) {
    reinterpret_cast<WINDOWPOS*>(lp)->cx += 25;
    return 0;
  }
  // gHeaderProc must hold the header's own procedure before this is installed.
  LRESULT r = CallWindowProcW(gHeaderProc, h, msg, wp, lp);
  if (msg == HDM_LAYOUT) {
    auto* l = reinterpret_cast<HDLAYOUT*>(lp);
    l->pwpos->cy = 27;
    l->prc->Top = 27;
  }
  return r;
}

// Counts the headers a view's procedure hears of through WM_PARENTNOTIFY.
WNDPROC gViewProc = nullptr;
// Reset by the test before the view is subclassed.
int gHeaderNotices = 0;
// Compares the class name of each announced child with "SysHeader32" and forwards every message to
// the saved procedure, so the view behaves as before.
LRESULT CountingView(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PARENTNOTIFY && LOWORD(wp) == WM_CREATE) {
    char16_t cls[50] = {};
    GetClassNameW(reinterpret_cast<HWND>(lp), cls, 50);
    if (String(cls) == u"SysHeader32") ++gHeaderNotices;
  }
  return CallWindowProcW(gViewProc, h, msg, wp, lp);
}

TEST_F(Platform_ListView, HeaderIsMadeForReportViewAndLaidOutThroughItsProcedure) {
  HWND v = Make(LVS_LIST);
  // A list-style view reports no header at all.
  EXPECT_EQ(SendMessageW(v, LVM_GETHEADER, 0, 0), 0);
  // The view's own procedure is saved so CountingView can forward to it and the test can restore
  // it.
  gViewProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(v, GWLP_WNDPROC));
  gHeaderNotices = 0;
  SetWindowLongPtrW(v, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingView));
  // The header arrives when the view first enters report style, announced
  // once to the view's procedure (and on up to its parent).
  SetWindowLongW(v, GWL_STYLE, (GetWindowLongW(v, GWL_STYLE) & ~LONG(LVS_TYPEMASK)) | LONG(LVS_REPORT));
  // After the switch to report style, the header now exists.
  HWND hdr = reinterpret_cast<HWND>(SendMessageW(v, LVM_GETHEADER, 0, 0));
  ASSERT_NE(hdr, nullptr);
  // Exactly one announcement reaches the view's procedure.
  EXPECT_EQ(gHeaderNotices, 1);
  // The parent hears of the same header once, through the notice passed on.
  EXPECT_EQ(std::count(Created.begin(), Created.end(), hdr), 1);
  EXPECT_EQ(GetParent(hdr), v);
  // Leaving report style hides the header rather than destroying it.
  SetWindowLongW(v, GWL_STYLE, (GetWindowLongW(v, GWL_STYLE) & ~LONG(LVS_TYPEMASK)) | LONG(LVS_LIST));
  EXPECT_FALSE(IsWindowVisible(hdr));
  SetWindowLongW(v, GWL_STYLE, (GetWindowLongW(v, GWL_STYLE) & ~LONG(LVS_TYPEMASK)) | LONG(LVS_REPORT));
  // Re-entering report style reuses the same header and announces nothing new.
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(v, LVM_GETHEADER, 0, 0)), hdr);
  EXPECT_EQ(gHeaderNotices, 1);
  EXPECT_TRUE(IsWindowVisible(hdr));
  // Restored here because CountingView relies on gViewProc.
  SetWindowLongPtrW(v, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gViewProc));

  // A reshaping procedure on the header decides its place and the rows.
  Columns(v, {100, 80});
  AddMany(v, 3);
  // The header is subclassed only now, after it exists and its columns are set.
  gHeaderProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hdr, GWLP_WNDPROC));
  SetWindowLongPtrW(hdr, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReshapedHeader));
  // Resizing the view makes it place and lay out the header again, through ReshapedHeader.
  SetWindowPos(v, nullptr, 0, 0, 320, 200, SWP_NOMOVE | SWP_NOZORDER);
  RECT c, hr;
  GetClientRect(v, &c);
  GetClientRect(hdr, &hr);
  // The header is 25 wider than the view's client area, from the WINDOWPOS change.
  EXPECT_EQ(hr.Right, c.Right + 25);
  EXPECT_EQ(hr.Bottom, 27);
  // The rows start where the layout answer's rectangle said, at 27 rather than the header's own
  // height.
  EXPECT_EQ(ItemRect(v, 0).Top, 27);
  // The header's procedure is put back so it is not left pointing at ReshapedHeader.
  SetWindowLongPtrW(hdr, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gHeaderProc));
}

TEST_F(Platform_ListView, ReportScrollInformationInRows) {
  HWND v = Make(LVS_REPORT);
  Columns(v, {120, 120});
  AddMany(v, 100);
  // rh is one row's height; top is where the first row starts, just under the header.
  int rh = ItemRect(v, 0).Bottom - ItemRect(v, 0).Top;
  int top = ItemRect(v, 0).Top;
  // Ten whole rows and a bit.
  SetWindowPos(v, nullptr, 0, 0, 300, top + 10 * rh + rh / 2, SWP_NOMOVE | SWP_NOZORDER);
  // The extra half row does not count: ten whole rows fit.
  EXPECT_EQ(SendMessageW(v, LVM_GETCOUNTPERPAGE, 0, 0), 10);
  SCROLLINFO si = Info(v, SB_VERT);
  EXPECT_EQ(si.nMin, 0);
  // Vertical scrolling is in rows: 100 items give a range of 0..99 with a page of 10.
  EXPECT_EQ(si.nMax, 99);
  EXPECT_EQ(si.nPage, 10u);
  EXPECT_EQ(si.nPos, 0);
  // LVM_SCROLL takes pixels, so 3*rh moves exactly three rows and item 3 lands at the old top.
  SendMessageW(v, LVM_SCROLL, 0, 3 * rh);
  EXPECT_EQ(SendMessageW(v, LVM_GETTOPINDEX, 0, 0), 3);
  EXPECT_EQ(Info(v, SB_VERT).nPos, 3);
  EXPECT_EQ(ItemRect(v, 3).Top, top);
  // Scroll codes, the end and the wheel.
  SendMessageW(v, WM_VSCROLL, SB_BOTTOM, 0);
  // SB_BOTTOM leaves the last page showing: 100 - 10 = 90.
  EXPECT_EQ(SendMessageW(v, LVM_GETTOPINDEX, 0, 0), 90);
  SendMessageW(v, WM_VSCROLL, SB_LINEUP, 0);
  // One line up is one row: 89.
  EXPECT_EQ(SendMessageW(v, LVM_GETTOPINDEX, 0, 0), 89);
  SendMessageW(v, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  // One wheel notch of 120 moves three rows here: 89 to 86.
  EXPECT_EQ(SendMessageW(v, LVM_GETTOPINDEX, 0, 0), 86);
  SendMessageW(v, LVM_ENSUREVISIBLE, 20, 0);
  // Item 20 is above the top (86), so ensuring it visible makes it the top row.
  EXPECT_EQ(SendMessageW(v, LVM_GETTOPINDEX, 0, 0), 20);
  // Horizontal information in pixels over the columns.
  SendMessageW(v, LVM_SETCOLUMNWIDTH, 1, 280);
  // Column widths are now 120 + 280 = 400 pixels, so the horizontal range ends at 399.
  RECT c;
  GetClientRect(v, &c);
  si = Info(v, SB_HORZ);
  // Horizontally the units are pixels, and the page equals the client width.
  EXPECT_EQ(si.nMax, 399);
  EXPECT_EQ(int(si.nPage), int(c.Right));
  // The vertical page is recomputed from the current client height: whole rows below the header.
  EXPECT_EQ(Info(v, SB_VERT).nPage, UINT((c.Bottom - top) / rh));
  // The thumb position travels in the high word of wParam.
  SendMessageW(v, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50), 0);
  EXPECT_EQ(Info(v, SB_HORZ).nPos, 50);
  // A horizontal position of 50 shifts every row's left edge to -50.
  EXPECT_EQ(ItemRect(v, 20).Left, -50);
}

TEST_F(Platform_ListView, ListViewScrollsByColumns) {
  HWND v = Make(LVS_LIST, 300, 120);
  AddMany(v, 40);
  // In list view this returns the width shared by all list columns.
  int colW = int(SendMessageW(v, LVM_GETCOLUMNWIDTH, 0, 0));
  RECT b = ItemRect(v, 0), c;
  EXPECT_EQ(b.Right - b.Left, colW);
  GetClientRect(v, &c);
  // Whole rows per column; a partial row at the bottom does not count.
  int perCol = c.Bottom / (b.Bottom - b.Top);
  EXPECT_EQ(SendMessageW(v, LVM_GETCOUNTPERPAGE, 0, 0), perCol * (c.Right / colW));
  SCROLLINFO si = Info(v, SB_HORZ);
  // The horizontal range counts columns. For example, with 6 per column, 40 items need ceil(40/6)
  // = 7 columns, so nMax is 6.
  EXPECT_EQ(si.nMax, (40 + perCol - 1) / perCol - 1);
  EXPECT_EQ(int(si.nPage), int(c.Right / colW));
  // Item perCol starts the second column.
  EXPECT_EQ(ItemRect(v, perCol).Left, colW);
  // One line right scrolls one whole column, so item perCol becomes the top index and moves to x
  // 0.
  SendMessageW(v, WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(Info(v, SB_HORZ).nPos, 1);
  EXPECT_EQ(SendMessageW(v, LVM_GETTOPINDEX, 0, 0), perCol);
  EXPECT_EQ(ItemRect(v, perCol).Left, 0);
  // A fixed column width, and the hit test on a later column.
  SendMessageW(v, LVM_SETCOLUMNWIDTH, 0, 90);
  // Back at the left edge, with columns now 90 wide, the second column starts at 90.
  SendMessageW(v, WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(ItemRect(v, perCol).Left, 90);
  LVHITTESTINFO ht;
  // x 95 falls in the second column and y 3 in its first row, which is item perCol.
  ht.pt = POINT(95, 3);
  EXPECT_EQ(SendMessageW(v, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), perCol);
}

// The widest text is kept as items come, change and go: inserting N items
// measures O(N) texts in every view (once more in all for a view change or a
// new font), and the list column follows a reference maximum throughout.
TEST_F(Platform_ListView, WidestTextIsKeptAsItemsComeChangeAndGo) {
  // Each view gets 600 items, and the counter of text measurements must rise by at most 2n + 10.
  const int n = 600;
  for (DWORD view : {DWORD(LVS_LIST), DWORD(LVS_SMALLICON), DWORD(LVS_REPORT), DWORD(LVS_ICON)}) {
    HWND v = Make(view, 300, 200);
    const Int64 before = ListViewTextMeasurements();
    AddMany(v, n);
    // The measurement count is read from the control's counter around the inserts alone.
    EXPECT_LE(ListViewTextMeasurements() - before, 2 * n + 10) << "view " << view;
    DestroyWindow(v);
  }
  HWND v = Make(LVS_LIST, 300, 200);
  // The width lambda measures a string with the view's own font.
  auto width = [&](const String& s) { return int(SendMessageW(v, LVM_GETSTRINGWIDTHW, 0, LPARAM(s.c_str()))); };
  // The padding around a text, from one wide item.
  Add(v, u"MMMMMMMMMMMM");
  // pad is what the list column adds around its widest text, taken from a single item. Deleting
  // that item leaves the view empty to match ref.
  const int pad = int(SendMessageW(v, LVM_GETCOLUMNWIDTH, 0, 0)) - width(u"MMMMMMMMMMMM");
  SendMessageW(v, LVM_DELETEITEM, 0, 0);
  std::vector<String> ref;
  // ref mirrors the view's texts. The expected column width is pad plus the widest text, with 20
  // as a floor; an empty list gives max(20, pad).
  auto check = [&](int step) {
    int widest = 0;
    for (const String& s : ref) widest = std::max(widest, width(s));
    // ASSERT stops at the first mismatching step, which the message names.
    ASSERT_EQ(SendMessageW(v, LVM_GETCOLUMNWIDTH, 0, 0), std::max(20, pad + widest)) << "step " << step;
  };
  // A fixed-seed linear congruential sequence, so every run performs the same 300 operations.
  uint32_t seed = 12345;
  auto next = [&](uint32_t m) {
    seed = seed * 1103515245u + 12345u;
    // The low 8 bits of the state are dropped before the modulus.
    return (seed >> 8) % m;
  };
  for (int step = 0; step < 300; ++step) {
    // Values 0 and 1 insert, 2 deletes and 3 changes a text; an empty ref always inserts.
    const uint32_t op = next(4);
    // Each text is 1 to 12 copies of one letter from a to z, so widths vary with both length and
    // letter.
    const String text = String(size_t(1 + next(12)), char16_t(u'a' + next(26)));
    if (op < 2 || ref.empty()) {
      // The position ranges over 0..size, so appending at the end is included.
      const int at = int(next(uint32_t(ref.size() + 1)));
      LVITEMW it;
      it.mask = LVIF_TEXT;
      it.iItem = at;
      it.pszText = const_cast<char16_t*>(text.c_str());
      SendMessageW(v, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
      ref.insert(ref.begin() + at, text);
    } else if (op == 2) {
      const int at = int(next(uint32_t(ref.size())));
      SendMessageW(v, LVM_DELETEITEM, WPARAM(at), 0);
      ref.erase(ref.begin() + at);
    } else {
      const int at = int(next(uint32_t(ref.size())));
      LVITEMW it;
      it.iSubItem = 0;
      it.pszText = const_cast<char16_t*>(text.c_str());
      SendMessageW(v, LVM_SETITEMTEXTW, WPARAM(at), reinterpret_cast<LPARAM>(&it));
      ref[size_t(at)] = text;
    }
    // Checked after every single change, so a stale maximum cannot hide behind later steps.
    check(step);
  }
  // A larger font measures every text again, once.
  HFONT big = CreateFontW(-30, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
  // The baseline count is taken after the font is set, so only the measuring caused by the width
  // query is counted.
  SendMessageW(v, WM_SETFONT, reinterpret_cast<WPARAM>(big), 0);
  const Int64 before = ListViewTextMeasurements();
  // The width query is what measures every text again: at most one per item, plus 10.
  SendMessageW(v, LVM_GETCOLUMNWIDTH, 0, 0);
  EXPECT_LE(ListViewTextMeasurements() - before, Int64(ref.size()) + 10);
  check(-1);
  // Emptying the view must bring the width back to the floor.
  SendMessageW(v, LVM_DELETEALLITEMS, 0, 0);
  ref.clear();
  check(-2);
  // The view is destroyed before the font it was given is deleted.
  DestroyWindow(v);
  DeleteObject(big);
}

TEST_F(Platform_ListView, IconViewsScrollInPixels) {
  // 32-pixel normal icons, which set the icon cell size.
  HIMAGELIST big = ImageList_Create(32, 32, ILC_COLOR32, 4, 4);
  HWND v = Make(LVS_ICON, 300, 150);
  SendMessageW(v, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(big));
  AddMany(v, 30);
  RECT b0 = ItemRect(v, 0), b1 = ItemRect(v, 1);
  int cw = b0.Right - b0.Left, ch = b0.Bottom - b0.Top;
  // Icon cells are 75 wide, and the second item sits in the next cell to the right.
  EXPECT_EQ(cw, 75);
  EXPECT_EQ(b1.Left, cw);
  RECT c;
  GetClientRect(v, &c);
  // Whole cells across give the columns; rows is the count rounded up, e.g. 4 columns give 8 rows
  // for 30 items.
  int cols = c.Right / cw, rows = (30 + cols - 1) / cols;
  SCROLLINFO v1 = Info(v, SB_VERT);
  // Icon view scrolls vertically in pixels: range rows*ch - 1, page equal to the client height.
  EXPECT_EQ(v1.nMax, rows * ch - 1);
  EXPECT_EQ(v1.nPage, UINT(c.Bottom));
  // The count per page reported here is 30, the item count.
  EXPECT_EQ(SendMessageW(v, LVM_GETCOUNTPERPAGE, 0, 0), 30);
  // A 40-pixel scroll shows both as an origin of 40 and as item 0 drawn at y -40.
  SendMessageW(v, LVM_SCROLL, 0, 40);
  POINT o;
  ASSERT_TRUE(SendMessageW(v, LVM_GETORIGIN, 0, reinterpret_cast<LPARAM>(&o)));
  EXPECT_EQ(o.Y, 40);
  EXPECT_EQ(ItemRect(v, 0).Top, -40);
  RECT vr;
  ASSERT_TRUE(SendMessageW(v, LVM_GETVIEWRECT, 0, reinterpret_cast<LPARAM>(&vr)));
  EXPECT_EQ(vr.Bottom - vr.Top, rows * ch);
  // Icon and label stack in the cell; the label is centred under the icon.
  RECT ic = ItemRect(v, 2, LVIR_ICON), lb = ItemRect(v, 2, LVIR_LABEL);
  // The icon is 32 wide, the label lies below it, and their centres agree within a pixel.
  EXPECT_EQ(ic.Right - ic.Left, 32);
  EXPECT_GE(lb.Top, ic.Bottom);
  EXPECT_NEAR((lb.Left + lb.Right) / 2.0, (ic.Left + ic.Right) / 2.0, 1.0);
  // Small icons: rows of cells, pixels too; out-of-range rectangles refused.
  SetWindowLongW(v, GWL_STYLE, (GetWindowLongW(v, GWL_STYLE) & ~LONG(LVS_TYPEMASK)) | LONG(LVS_SMALLICON));
  // In small-icon view the first row is at y 0 even though the icon view had been scrolled by 40.
  RECT s0 = ItemRect(v, 0);
  EXPECT_EQ(s0.Top, 0);
  EXPECT_EQ(ItemRect(v, 1).Left, s0.Right);
  // Index 30 is one past the last of 30 items, so the request is refused and the -7 sentinel stays
  // in Top.
  RECT keep = ItemRect(v, 30);
  EXPECT_EQ(keep.Top, -7);
  // The view goes before the image list it uses.
  DestroyWindow(v);
  ImageList_Destroy(big);
}

TEST_F(Platform_ListView, ColumnOrderFollowsAHeaderDrag) {
  HWND v = Make(LVS_REPORT, 400, 200);
  // The mask argument is 0 here and the style is passed in lParam.
  SendMessageW(v, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_HEADERDRAGDROP);
  Columns(v, {100, 100, 100});
  Add(v, u"a", 0, {u"b", u"c"});
  HWND hdr = reinterpret_cast<HWND>(SendMessageW(v, LVM_GETHEADER, 0, 0));
  // a is the middle of column 0 (0..100); b is at 280, inside the third column (200..300).
  POINT a{50, 5}, b{280, 5};
  ClientToScreen(hdr, &a);
  ClientToScreen(hdr, &b);
  InputMouseMove(a.X, a.Y);
  InputMouseDown(VK_LBUTTON);
  // The pointer travels in two moves, 60 pixels over and then onto b, before release.
  InputMouseMove(a.X + 60, a.Y);
  InputMouseMove(b.X, b.Y);
  InputMouseUp(VK_LBUTTON);
  Drain();
  int order[3] = {};
  // Dropping column 0 after the others gives the display order 1, 2, 0.
  ASSERT_TRUE(SendMessageW(v, LVM_GETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 2);
  EXPECT_EQ(order[2], 0);
  // The first column's label now sits after the others.
  EXPECT_EQ(ItemRect(v, 0, LVIR_LABEL).Right, 300);
  // A drag is not reported as a column click.
  EXPECT_EQ(Column, -1);
  // A plain click on a column reports it.
  POINT c{150, 5};
  // x 150 is the second display slot (100..200), which now holds column 2.
  ClientToScreen(hdr, &c);
  InputMouseMove(c.X, c.Y);
  InputMouseDown(VK_LBUTTON);
  InputMouseUp(VK_LBUTTON);
  Drain();
  // The click reports the column by its index (2), not by its display position (1).
  EXPECT_EQ(Column, 2);
  // Counts past the columns are refused.
  int guard[4] = {-9, -9, -9, -9};
  // Asking for 4 entries when there are 3 columns fails and writes nothing.
  EXPECT_FALSE(SendMessageW(v, LVM_GETCOLUMNORDERARRAY, 4, reinterpret_cast<LPARAM>(guard)));
  EXPECT_EQ(guard[0], -9);
}

TEST_F(Platform_ListView, SelectionVetoExtendedAndKeyboard) {
  HWND v = Make(LVS_REPORT, 300, 300);
  Columns(v, {200});
  // Indices 0 to 5 are apple, banana, cherry, apricot, blueberry, avocado.
  for (const char16_t* s : {u"apple", u"banana", u"cherry", u"apricot", u"blueberry", u"avocado"}) Add(v, s);
  // A veto keeps the item unselected.
  VetoSelect = true;
  // The parent vetoes the selection this click would make.
  Click(v, LabelPoint(v, 1));
  EXPECT_EQ(State(v, 1, LVIS_SELECTED), 0u);
  VetoSelect = false;
  Click(v, LabelPoint(v, 1));
  EXPECT_EQ(State(v, 1), LVIS_SELECTED | LVIS_FOCUSED);
  ASSERT_FALSE(Changed.empty());
  EXPECT_EQ(Changed.back().iItem, 1);
  // Shift extends from the anchor, Ctrl toggles.
  POINT p = LabelPoint(v, 3);
  ClientToScreen(v, &p);
  // Shift is held across the press, so the selection runs from the anchor item 1 to item 3: three
  // items.
  InputKeyDown(VK_SHIFT);
  InputMouseMove(p.X, p.Y);
  InputMouseDown(VK_LBUTTON);
  InputMouseUp(VK_LBUTTON);
  InputKeyUp(VK_SHIFT);
  Drain();
  EXPECT_EQ(SendMessageW(v, LVM_GETSELECTEDCOUNT, 0, 0), 3);
  p = LabelPoint(v, 2);
  ClientToScreen(v, &p);
  // Ctrl toggles item 2 off, leaving 1 and 3 selected, while focus moves to 2.
  InputKeyDown(VK_CONTROL);
  InputMouseMove(p.X, p.Y);
  InputMouseDown(VK_LBUTTON);
  InputMouseUp(VK_LBUTTON);
  InputKeyUp(VK_CONTROL);
  Drain();
  EXPECT_EQ(State(v, 2, LVIS_SELECTED), 0u);
  EXPECT_EQ(SendMessageW(v, LVM_GETSELECTEDCOUNT, 0, 0), 2);
  // Focus follows the Ctrl+click even though that item was deselected.
  EXPECT_EQ(SendMessageW(v, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 2);
  // Keys move the focus and the selection with it.
  Key(VK_DOWN);
  // A plain arrow moves focus from 2 to 3 and selects only that item.
  EXPECT_EQ(SendMessageW(v, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(State(v, 3), LVIS_SELECTED | LVIS_FOCUSED);
  // End moves focus and selection to the last item, 5.
  Key(VK_END);
  EXPECT_EQ(SendMessageW(v, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), 5);
  // Shift+Home extends from the anchor 5 back to 0, selecting all six and focusing 0.
  Key(VK_HOME, VK_SHIFT);
  EXPECT_EQ(SendMessageW(v, LVM_GETSELECTEDCOUNT, 0, 0), 6);
  EXPECT_NE(std::find(Notes.begin(), Notes.end(), LVN_KEYDOWN), Notes.end());
  // Type-ahead: a prefix typed quickly, then a repeated letter stepping on.
  InputType(u"ap");
  // Focus is on 0. The expected 3 is apricot, the first item after it whose text starts with "ap".
  Drain();
  EXPECT_EQ(SendMessageW(v, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 3);
  // Advancing the virtual clock by 1500 ends the typed prefix, so "bb" starts a fresh search.
  AdvanceClock(1500);
  InputType(u"bb");
  Drain();
  // A repeated letter steps through the items starting with it: from 3 to blueberry at 4, then
  // wrapping round to banana at 1.
  EXPECT_EQ(SendMessageW(v, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 1);
  // A click on empty space clears the selection.
  Click(v, POINT(250, 280));
  EXPECT_EQ(SendMessageW(v, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  // Single selection keeps one.
  HWND s = Make(LVS_REPORT | LVS_SINGLESEL, 300, 200);
  Columns(s, {200});
  AddMany(s, 3);
  LVITEMW st;
  st.stateMask = st.state = LVIS_SELECTED;
  SendMessageW(s, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&st));
  SendMessageW(s, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&st));
  EXPECT_EQ(SendMessageW(s, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(State(s, 2, LVIS_SELECTED), LVIS_SELECTED);
}

TEST_F(Platform_ListView, CheckBoxesToggleByClickAndSpace) {
  HWND v = Make(LVS_REPORT, 300, 200);
  SendMessageW(v, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  Columns(v, {200});
  AddMany(v, 3);
  // State image 1 is the unchecked box and 2 the checked one; a new item starts at 1.
  EXPECT_EQ(State(v, 1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
  RECT b = ItemRect(v, 1);
  Changed.clear();
  // x b.Left + 8 lands on the check box at the start of the row.
  Click(v, POINT(b.Left + 8, (b.Top + b.Bottom) / 2));
  EXPECT_EQ(State(v, 1, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
  // The toggle produces exactly one LVN_ITEMCHANGED, carrying the new state image.
  ASSERT_EQ(Changed.size(), 1u);
  EXPECT_EQ(Changed[0].uNewState & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
  // The click on the box selects nothing; Space toggles the focused item.
  EXPECT_EQ(State(v, 1, LVIS_SELECTED), 0u);
  // The click on item 2's label focuses it, so Space toggles that item's box, 1 to 2 and back
  // again.
  Click(v, LabelPoint(v, 2));
  Key(VK_SPACE);
  EXPECT_EQ(State(v, 2, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
  Key(VK_SPACE);
  EXPECT_EQ(State(v, 2, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
}

TEST_F(Platform_ListView, LabelEditCommittedCancelledVetoedAndDeleted) {
  HWND v = Make(LVS_REPORT | LVS_EDITLABELS, 300, 200);
  Columns(v, {200});
  AddMany(v, 3);
  // Committed by Enter: the answer takes the text.
  HWND e = reinterpret_cast<HWND>(SendMessageW(v, LVM_EDITLABELW, 1, 0));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(v, LVM_GETEDITCONTROL, 0, 0)), e);
  EXPECT_EQ(GetFocus(), e);
  InputType(u"Renamed");
  // Enter ends the edit. With AcceptEdit 1 the typed text replaces the label, the edit window is
  // destroyed and focus returns to the view.
  Key(VK_RETURN);
  EXPECT_FALSE(IsWindow(e));
  EXPECT_EQ(EndTexts.back(), u"Renamed");
  EXPECT_EQ(Text(v, 1), u"Renamed");
  EXPECT_EQ(GetFocus(), v);
  // Escape cancels with a nil text.
  e = reinterpret_cast<HWND>(SendMessageW(v, LVM_EDITLABELW, 0, 0));
  InputType(u"zzz");
  // Escape ends with a null text, so the label keeps "Item 0".
  Key(VK_ESCAPE);
  EXPECT_EQ(EndTexts.back(), u"<nil>");
  EXPECT_EQ(Text(v, 0), u"Item 0");
  // A refused begin opens nothing.
  VetoEdit = 1;
  // A refused begin returns no window.
  EXPECT_EQ(SendMessageW(v, LVM_EDITLABELW, 0, 0), 0);
  VetoEdit = 0;
  // A second click on the focused, selected label edits after the
  // double-click time.
  Click(v, LabelPoint(v, 2));
  // The first click selects and focuses item 2. The clock then passes the double-click time, so
  // the next click counts as a new single click.
  AdvanceClock(GetDoubleClickTime() + 10);
  Click(v, LabelPoint(v, 2));
  // The edit is not opened by the click itself.
  EXPECT_EQ(SendMessageW(v, LVM_GETEDITCONTROL, 0, 0), 0);
  // It opens only after another double-click time has passed and the queue is drained.
  AdvanceClock(GetDoubleClickTime() + 10);
  Drain();
  e = reinterpret_cast<HWND>(SendMessageW(v, LVM_GETEDITCONTROL, 0, 0));
  ASSERT_NE(e, nullptr);
  // Deleting the item under edit ends the edit, cancelled, naming it while
  // it still exists; the deletion notice follows.
  size_t before = Notes.size();
  // Deleting the item under edit ends that edit as cancelled.
  SendMessageW(v, LVM_DELETEITEM, 2, 0);
  EXPECT_FALSE(IsWindow(e));
  EXPECT_EQ(EndTexts.back(), u"<nil>");
  EXPECT_EQ(EndItems.back(), 2);
  // Only the notifications sent since the deletion began are looked at.
  std::vector<UINT> tail(Notes.begin() + std::ptrdiff_t(before), Notes.end());
  auto end = std::find(tail.begin(), tail.end(), LVN_ENDLABELEDITW);
  auto del = std::find(tail.begin(), tail.end(), LVN_DELETEITEM);
  // The end-edit notice comes before the deletion notice, while item 2 still exists.
  EXPECT_LT(end - tail.begin(), del - tail.begin());
  EXPECT_EQ(SendMessageW(v, LVM_GETITEMCOUNT, 0, 0), 2);
}

// Compares lParams in reverse: for params pear 1, Apple 2 and fig 3, the order becomes fig, Apple,
// pear.
int CALLBACK_ByParamDesc(LPARAM a, LPARAM b, LPARAM) { return int(b - a); }

TEST_F(Platform_ListView, SortingFindingAndSubItems) {
  // With LVS_SORTASCENDING, items land in text order whatever the insertion order: Apple, fig,
  // pear.
  HWND v = Make(LVS_REPORT | LVS_SORTASCENDING, 300, 200);
  Columns(v, {100, 100});
  // pear goes in first; each later insert may land before it, which is why Add uses the returned
  // index.
  Add(v, u"pear", 1, {u"green"});
  Add(v, u"Apple", 2, {u"red"});
  Add(v, u"fig", 3);
  EXPECT_EQ(Text(v, 0), u"Apple");
  EXPECT_EQ(Text(v, 2), u"pear");
  LVITEMW sub;
  char16_t buf[16] = {};
  sub.iSubItem = 1;
  sub.pszText = buf;
  sub.cchTextMax = 16;
  // Sub-item 1 of item 0 is "red": the sub-item followed Apple to its sorted place.
  SendMessageW(v, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&sub));
  EXPECT_EQ(String(buf), u"red");
  // LVM_SORTITEMS passes each item's lParam to the callback.
  SendMessageW(v, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(&CALLBACK_ByParamDesc));
  EXPECT_EQ(Text(v, 0), u"fig");
  EXPECT_EQ(Text(v, 2), u"pear");
  LVFINDINFOW fi;
  // Start -1 searches from the first item. "AP" matches Apple as a partial match despite the case
  // difference.
  fi.flags = LVFI_STRING | LVFI_PARTIAL;
  fi.psz = u"AP";
  EXPECT_EQ(SendMessageW(v, LVM_FINDITEMW, WPARAM(-1), reinterpret_cast<LPARAM>(&fi)), 1);
  // lParam 1 belongs to pear, now at index 2.
  fi.flags = LVFI_PARAM;
  fi.lParam = 1;
  EXPECT_EQ(SendMessageW(v, LVM_FINDITEMW, WPARAM(-1), reinterpret_cast<LPARAM>(&fi)), 2);
  fi.flags = LVFI_STRING;
  fi.psz = u"fig";
  // Start 0 searches after item 0, so without wrapping "fig" at 0 is not found.
  EXPECT_EQ(SendMessageW(v, LVM_FINDITEMW, 0, reinterpret_cast<LPARAM>(&fi)), -1);
  fi.flags = LVFI_STRING | LVFI_WRAP;
  // With LVFI_WRAP the search comes round to item 0.
  EXPECT_EQ(SendMessageW(v, LVM_FINDITEMW, 0, reinterpret_cast<LPARAM>(&fi)), 0);
  // Deleting everything notices each item unless the parent declines.
  Notes.clear();
  // The parent answers 0 to LVN_DELETEALLITEMS, so each of the three items still gets its own
  // LVN_DELETEITEM.
  SendMessageW(v, LVM_DELETEALLITEMS, 0, 0);
  EXPECT_EQ(std::count(Notes.begin(), Notes.end(), LVN_DELETEITEM), 3);
  EXPECT_EQ(SendMessageW(v, LVM_GETITEMCOUNT, 0, 0), 0);
  // With no items left, the request fails and leaves the sentinel rectangle unchanged.
  RECT r{LVIR_BOUNDS, 1, 2, 3};
  EXPECT_FALSE(SendMessageW(v, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(r.Top, 1);
}

TEST_F(Platform_ListView, PaintsSelectedRowsGridLinesAndOwnerDrawnRows) {
  HWND v = Make(LVS_REPORT | LVS_SHOWSELALWAYS, 300, 200);
  SendMessageW(v, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  Columns(v, {120, 120});
  AddMany(v, 4);
  // The view has focus, so its selection is drawn in COLOR_HIGHLIGHT.
  SetFocus(v);
  LVITEMW st;
  st.stateMask = st.state = LVIS_SELECTED;
  SendMessageW(v, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&st));
  UpdateWindow(Parent);
  HDC dc = GetDC(v);
  RECT b = ItemRect(v, 1);
  // The whole row is highlighted, the sub-item column included.
  EXPECT_EQ(GetPixel(dc, 230, b.Top + 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(GetPixel(dc, 230, ItemRect(v, 2).Top + 2), GetSysColor(COLOR_WINDOW));
  // Grid lines under each row and at each column's right edge.
  EXPECT_EQ(GetPixel(dc, 60, ItemRect(v, 2).Bottom - 1), GetSysColor(COLOR_BTNFACE));
  // x 119 is the last pixel of the first 120-wide column, where the vertical grid line runs.
  EXPECT_EQ(GetPixel(dc, 119, 180), GetSysColor(COLOR_BTNFACE));
  ReleaseDC(v, dc);

  // Owner-drawn rows go to the parent as WM_DRAWITEM.
  std::vector<DRAWITEMSTRUCT> draws;
  // This handler replaces the logging one for the rest of the test and answers TRUE to
  // WM_DRAWITEM, copying each structure.
  SetHandler(Parent, [&](HWND, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
    handled = msg == WM_DRAWITEM;
    if (handled) draws.push_back(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
    return handled;
  });
  HWND o = Make(LVS_REPORT | LVS_OWNERDRAWFIXED, 300, 200);
  Columns(o, {120});
  AddMany(o, 2);
  UpdateWindow(Parent);
  // One WM_DRAWITEM per row; itemData carries the lParam AddMany gave the row.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].CtlType, ODT_LISTVIEW);
  EXPECT_EQ(draws[1].itemID, 1u);
  EXPECT_EQ(draws[1].itemData, 1u);
}

}  // namespace

}  // namespace t_list_view_test
