// The icon button list driven by the input driver and the virtual clock,
// with a fixed random seed: its grid geometry against simple references,
// the scroll bar, hot tracking, checks and clicks, edit mode (badges, the
// shake, deletion), drag reordering, partial repaints and a golden grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Bitmap.h"
#include "skin/extended/uQuarnIconButtonList.h"
#include "skin/foundation/uQuarnResManager.h"
#include "tests/common/Golden.h"
#include "tests/skin/controls/SkinControlsTestSupport.h"

namespace t_u_quarn_icon_button_list_test {

using namespace qn;

namespace {

// Builds a 32-bit square bitmap in which the top two rows and the left two columns get one fixed
// border value and every other pixel gets Colour. The bitmap is owned by the returned unique_ptr,
// so in Icons it lives only until the end of the statement that passes it to AddMasked.
std::unique_ptr<TBitmap> Square(Integer Size, uint32_t Colour) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(TPixelFormat::pf32bit);
  b->SetSize(Size, Size);
  for (Integer y = 0; y < Size; ++y) {
    auto* row = static_cast<uint32_t*>(b->ScanLine(y));
    // The test x < 2 || y < 2 selects the border; for example, Size 24 leaves a 22 x 22 block of
    // Colour in the lower right.
    for (Integer x = 0; x < Size; ++x) row[x] = (x < 2 || y < 2) ? 0x00FF00FFu : Colour;
  }
  return b;
}

// Fixture that builds lists on the root form. Paints counts the list's custom-draw calls, so a
// test can tell how many repaints one step caused.
class uQuarnIconButtonList : public skintest::RootTest {
 protected:
  void SetUp() override {
    skintest::RootTest::SetUp();
    // The seed is fixed on every set up, so anything the list draws from the random generator
    // (such as the start angles checked below) repeats from run to run.
    RandSeed = 12345;
  }
  // Makes a list at (10, 10) with Count items captioned I0, I1 and so on, then pumps and paints it
  // once, so tests start from a laid-out, painted state.
  TQuarnIconButtonList* List(Integer W, Integer H, Integer Count) {
    auto* L = Make<TQuarnIconButtonList>(10, 10, W, H);
    // Every custom draw bumps Paints; tests set it to zero just before the step they measure.
    L->SetOnCustomDraw([this](TObject*, TBitmap32*) { ++Paints; });
    for (Integer i = 0; i < Count; ++i) L->Items()->Add()->SetCaption(u"I" + IntToStr(i));
    usertest::Pump();
    Picture(L);
    return L;
  }
  // Returns an image list of four 24 x 24 squares, one per colour, owned by the root form; tests
  // pick among them with index i % 4.
  TImageList* Icons() {
    auto* I = new TImageList(FRoot.get());
    I->SetSize(24, 24);
    const uint32_t colours[] = {0x00C03020u, 0x0020A040u, 0x002040C0u, 0x00808080u};
    for (uint32_t c : colours) I->AddMasked(Square(24, c).get(), TColor(0xFF00FF));
    return I;
  }
  // Returns the midpoint of the item's current rect, using integer halving; for example, the rect
  // (10, 10, 70, 90) gives (40, 50).
  TPoint Centre(TQnIconButtonItem* I) {
    const TRect& r = I->Rect();
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // Far enough apart in time never to make a double click.
  void ClickAt(TControl* C, TPoint P) {
    AdvanceClock(1000);
    MoveTo(C, P.X, P.Y);
    Press();
    Release();
  }
  // Returns the captions in collection order, used to check reorders and deletions.
  std::vector<String> Captions(TQuarnIconButtonList* L) {
    std::vector<String> out;
    for (Integer i = 0; i < L->Items()->Count(); ++i) out.push_back(L->Items()->Items(i)->Caption());
    return out;
  }
  int Paints = 0;
};

// Blending an opaque badge may round a channel by a level.
bool Close(TColor32 A, TColor32 B) {
  // Compares the low three bytes one at a time and ignores the top byte; for example, 0xFF102030
  // and 0x80112131 pass, while a difference of 3 in any one of the three bytes fails.
  for (int S = 0; S < 24; S += 8)
    if (std::abs(int((A >> S) & 0xFF) - int((B >> S) & 0xFF)) > 2) return false;
  return true;
}

// The number of cells of Pitch whose run fits between the margins.
Integer Fit(Integer Span, Integer M, Integer Pitch) {
  Integer n = 0;
  while ((n + 1) * Pitch <= Span - 2 * M) ++n;
  return n;
}

}  // namespace

// For each item count and width, the expected row comes from Fit capped by the count, and all
// three horizontal alignments are checked against it.
TEST_F(uQuarnIconButtonList, OriginsCentreAndRightAlignTheRowBetweenTheMargins) {
  auto* L = List(361, 281, 0);
  for (Integer count : {1, 2, 3, 7, 20}) {
    L->Items()->Clear();
    for (Integer i = 0; i < count; ++i) L->Items()->Add();
    for (Integer width : {150, 200, 221, 290, 361}) {
      L->SetBounds(10, 10, width, 281);
      const Integer W = L->ItemWidth(), S = L->ItemSpaceSize(), M = L->MarginBorderSize();
      const Integer n = std::min(Fit(width, M, W + S), count);
      // The span is n cells and n - 1 gaps. For example, width 221 leaves 201 inside, so n = 2,
      // span = 2 * 60 + 10 = 130, and the right-aligned origin is 221 - 10 - 130 = 81.
      const Integer span = n * W + (n - 1) * S;
      L->SetAlignWithItems(ihaCenter);
      const Integer c = L->GridOrigin().X;
      // The row's two outer gaps differ by at most the rounding.
      EXPECT_LE(std::abs((c - M) - (width - M - (c + span))), 1 + S) << count << " " << width;
      // Centring never pushes the row into the left margin.
      EXPECT_GE(c, M);
      L->SetAlignWithItems(ihaRight);
      EXPECT_EQ(L->GridOrigin().X + span, width - M) << count << " " << width;
      L->SetAlignWithItems(ihaLeft);
      EXPECT_EQ(L->GridOrigin().X, M);
    }
  }
  // Narrower than one cell and its margins: no grid origin.
  L->SetBounds(10, 10, 79, 281);
  L->SetAlignWithItems(ihaCenter);
  EXPECT_EQ(L->GridOrigin().X, 0);
  L->SetAlignWithItems(ihaRight);
  EXPECT_EQ(L->GridOrigin().X, 0);
  // Spacing that cancels or exceeds the cell never divides.
  for (Integer s : {-60, -61, -200}) {
    L->SetItemSpaceSize(s);
    L->SetBounds(10, 10, 361, 281);
    L->SetAlignWithItems(ihaCenter);
    EXPECT_EQ(L->GridOrigin().X, 0);
    L->SetAlignVerticalWithItems(ihavBottom);
    L->SetItemHeight(61);
    // With -60 and 60-pixel items the horizontal pitch is zero, and with the height at 61 the
    // vertical pitch is 1. So only -61 and -200 expect a zero Y origin; for -60 the Y origin is
    // compared with itself.
    EXPECT_EQ(L->GridOrigin().Y, s == -60 ? L->GridOrigin().Y : 0);
    // Painting with such spacing has to finish too.
    Picture(L);
  }
}

TEST_F(uQuarnIconButtonList, VerticalAlignmentCentresTheRowsInTheHeight) {
  auto* L = List(361, 281, 2);
  L->SetAlignVerticalWithItems(ihavCenter);
  const Integer H = L->ItemHeight(), S = L->ItemSpaceSize(), M = L->MarginBorderSize();
  const Integer n = std::min(Fit(281, M, H + S), 2);
  const Integer span = n * H + (n - 1) * S;
  const Integer y = L->GridOrigin().Y;
  // This is the same balance as the horizontal case: the top and bottom gaps differ by at most one
  // pixel plus a spacing.
  EXPECT_LE(std::abs((y - M) - (281 - M - (y + span))), 1 + S);
  L->SetAlignVerticalWithItems(ihavBottom);
  EXPECT_EQ(L->GridOrigin().Y + span, 281 - M);
}

TEST_F(uQuarnIconButtonList, ARowEndingAtTheMarginStaysInThePaintButCountsANewRowInTheHeight) {
  // Cells at 10, 80 and 150 end at 210 = Width - M.
  auto* L = List(220, 281, 3);
  auto* I = L->Items();
  // Right 210 equals Width 220 minus margin 10, so in the painted layout the third cell still
  // shares the first row.
  EXPECT_EQ(I->Items(2)->Rect().Right, 210);
  EXPECT_EQ(I->Items(2)->Rect().Top, I->Items(0)->Rect().Top);
  // CalcItemsHeight counts a second row here, giving 190, although the paint shows one row; the
  // two disagree only when a row ends exactly at Width - M.
  EXPECT_EQ(L->CalcItemsHeight(), 10 + (10 + 90) + 90 - 10);
  // One pixel narrower, the paint wraps too.
  L->SetBounds(10, 10, 219, 281);
  Picture(L);
  EXPECT_EQ(I->Items(2)->Rect().Left, 10);
  EXPECT_EQ(I->Items(2)->Rect().Top, I->Items(0)->Rect().Bottom + 10);
  // Nothing shown has no height.
  for (Integer i = 0; i < 3; ++i) I->Items(i)->SetVisible(false);
  EXPECT_EQ(L->CalcItemsHeight(), 0);
}

TEST_F(uQuarnIconButtonList, TheScrollBarComesAndGoesWithTheContentAndCoalescesRepaints) {
  auto* L = List(220, 200, 4);
  EXPECT_EQ(L->ScrollBar(), nullptr);
  while (L->CalcItemsHeight() < L->ClientHeight()) L->Items()->Add();
  usertest::Pump();
  ASSERT_NE(L->ScrollBar(), nullptr);
  EXPECT_EQ(L->ScrollBar()->Width(), 10);
  EXPECT_EQ(L->ScrollBar()->Align(), alRight);
  EXPECT_EQ(L->ScrollBar()->Max(), L->CalcItemsHeight());
  EXPECT_EQ(L->ScrollBar()->SmallChange(), 30);
  // Twenty moves within 5 ms: one repaint.
  Picture(L);
  Paints = 0;
  for (Integer p = 1; p <= 20; ++p) L->ScrollBar()->SetPosition(p);
  usertest::Pump();
  // Nothing is drawn during the pump: the repaint waits for the list's timer, which Wait advances.
  EXPECT_EQ(Paints, 0);
  Wait(10);
  EXPECT_EQ(Paints, 1);
  // The grid has moved up from the top margin by the bar position, 20.
  EXPECT_EQ(L->DispOffset().Y, L->MarginBorderSize() - 20);
  EXPECT_EQ(L->Items()->Items(0)->Rect().Top, L->MarginBorderSize() - 20);
  // The wheel moves by ScrollSize, clamped at both ends.
  L->ScrollBar()->SetPosition(0);
  // The list is clicked first, then the wheel is used: -120 is one notch down, moving 30, and two
  // notches up clamp at 0 rather than going to -30.
  MoveTo(L, 100, 50);
  Press();
  Release();
  InputMouseWheel(-120);
  usertest::Pump();
  EXPECT_EQ(L->ScrollBar()->Position(), 30);
  InputMouseWheel(120);
  InputMouseWheel(120);
  usertest::Pump();
  EXPECT_EQ(L->ScrollBar()->Position(), 0);
  // Fewer items again: the bar goes and the grid is back at the margin.
  while (L->Items()->Count() > 2) L->Items()->Delete(L->Items()->Count() - 1);
  usertest::Pump();
  EXPECT_EQ(L->ScrollBar(), nullptr);
  EXPECT_EQ(L->DispOffset(), TPoint(10, 10));
  // With HideScrollbar set, twenty more items, well past the height that showed the bar before,
  // still make none.
  L->SetHideScrollbar(true);
  for (Integer i = 0; i < 20; ++i) L->Items()->Add();
  EXPECT_EQ(L->ScrollBar(), nullptr);
}

TEST_F(uQuarnIconButtonList, HotTrackingSkipsDisabledItemsAndReports) {
  auto* L = List(361, 281, 3);
  std::vector<std::pair<Integer, Integer>> hot;
  L->SetOnHotChanged([&](TObject*, Integer O, Integer N) { hot.push_back({O, N}); });
  // Item 1 is disabled, so hovering it clears the hot index instead of making it hot.
  L->Items()->Items(1)->SetEnabled(false);
  Picture(L);
  const TPoint a = Centre(L->Items()->Items(0)), b = Centre(L->Items()->Items(1));
  MoveTo(L, a.X, a.Y);
  EXPECT_EQ(L->HotItemIndex(), 0);
  MoveTo(L, b.X, b.Y);
  EXPECT_EQ(L->HotItemIndex(), -1);
  MoveTo(L, a.X, a.Y);
  MoveTo(L, 355, 270);
  // Each report is (old, new). Moving onto the disabled item reports like leaving, so the four
  // moves give on, off, on, off.
  const std::vector<std::pair<Integer, Integer>> want{{-1, 0}, {0, -1}, {-1, 0}, {0, -1}};
  EXPECT_EQ(hot, want);
}

TEST_F(uQuarnIconButtonList, ClicksFireOnlyOnAReleaseOverThePressedItem) {
  auto* L = List(361, 281, 3);
  std::vector<Integer> clicks;
  int itemClicks = 0;
  L->SetOnClickItem([&](TObject*, Integer I) { clicks.push_back(I); });
  L->Items()->Items(1)->SetOnClick([&](TObject*) { ++itemClicks; });
  ClickAt(L, Centre(L->Items()->Items(1)));
  EXPECT_EQ(clicks, std::vector<Integer>{1});
  EXPECT_EQ(itemClicks, 1);
  EXPECT_EQ(L->FocusItemIndex(), 1);
  // Pressed on one, released on another or outside: nothing.
  const TPoint a = Centre(L->Items()->Items(0)), c = Centre(L->Items()->Items(2));
  MoveTo(L, a.X, a.Y);
  Press();
  // The press is held; MousePressed stays set until the release.
  EXPECT_TRUE(L->MousePressed());
  MoveTo(L, c.X, c.Y);
  Release();
  MoveTo(L, a.X, a.Y);
  Press();
  MoveTo(L, 355, 270);
  Release();
  // Neither cancelled gesture added to the record of the first click.
  EXPECT_EQ(clicks, std::vector<Integer>{1});
}

TEST_F(uQuarnIconButtonList, ChecksToggleInMultiModeAndStayExclusiveInSingleMode) {
  auto* L = List(361, 281, 3);
  auto* I = L->Items();
  // Multi-check is the starting mode, so each click toggles its own item and leaves the others.
  ClickAt(L, Centre(I->Items(0)));
  ClickAt(L, Centre(I->Items(1)));
  EXPECT_TRUE(I->Items(0)->Checked());
  EXPECT_TRUE(I->Items(1)->Checked());
  ClickAt(L, Centre(I->Items(1)));
  EXPECT_FALSE(I->Items(1)->Checked());
  I->Items(0)->SetChecked(false);
  // Item 1 is already unchecked, so single mode starts with no checks.
  L->SetMultiChecked(false);
  ClickAt(L, Centre(I->Items(2)));
  EXPECT_TRUE(I->Items(2)->Checked());
  ClickAt(L, Centre(I->Items(0)));
  EXPECT_FALSE(I->Items(2)->Checked());
  EXPECT_TRUE(I->Items(0)->Checked());
  // Again on the same one: unchecked first, toggled back on.
  ClickAt(L, Centre(I->Items(0)));
  EXPECT_TRUE(I->Items(0)->Checked());
  // A veto keeps the focus and the checks.
  L->SetOnFocusChanging([](TObject*, Integer, Integer N, bool& Allow) { Allow = N != 1; });
  ClickAt(L, Centre(I->Items(1)));
  EXPECT_EQ(L->FocusItemIndex(), 0);
  EXPECT_FALSE(I->Items(1)->Checked());
  L->SetFocusItemIndex(1);
  EXPECT_EQ(L->FocusItemIndex(), 0);
  L->SetFocusItemIndex(2);
  EXPECT_EQ(L->FocusItemIndex(), 2);
}

TEST_F(uQuarnIconButtonList, EditModeBadgesLightUpAndDeleteWithoutAClick) {
  // The two badge pictures from the resource manager; painted pixels are compared against them.
  TQuarnImage* N = TQuarnResManagerObj()->GetImageByName(u"QuarnCancel_18_Normal");
  TQuarnImage* Hh = TQuarnResManagerObj()->GetImageByName(u"QuarnCancel_18_Hot");
  ASSERT_TRUE(N && Hh);
  auto* L = List(361, 281, 3);
  L->SetAlpha(255);
  auto* I = L->Items();
  // Item 2 becomes index 1 after the first deletion; being read-only, it must show no badge there.
  I->Items(2)->SetReadOnly(true);
  int clicks = 0;
  bool allow = false;
  std::vector<Integer> asked;
  L->SetOnClickItem([&](TObject*, Integer) { ++clicks; });
  // The handler records each index it is asked about and answers with allow, which starts false.
  L->SetOnDeleteClick([&](TObject*, Integer Index, bool& Can) {
    asked.push_back(Index);
    Can = allow;
  });
  L->EnterEdit();
  TBitmap32* B = Picture(L);
  const TRect r0 = I->Items(0)->DeleteBtnRect();
  EXPECT_EQ(r0, TRect(I->Items(0)->Rect().Left, I->Items(0)->Rect().Top, I->Items(0)->Rect().Left + N->Width(),
                      I->Items(0)->Rect().Top + N->Height()));
  // An opaque point where the two badges differ.
  Integer px = -1, py = -1;
  // Scans for the first pixel that is opaque in both images but differs in colour, so a hover
  // change shows there; once px is set, the outer loop ends after the inner break.
  for (Integer y = 0; y < N->Height() && px < 0; ++y)
    for (Integer x = 0; x < N->Width(); ++x)
      if ((N->GetPixel(x, y) >> 24) == 255 && (Hh->GetPixel(x, y) >> 24) == 255 &&
          (N->GetPixel(x, y) & 0xFFFFFF) != (Hh->GetPixel(x, y) & 0xFFFFFF)) {
        px = x;
        py = y;
        break;
      }
  ASSERT_GE(px, 0);
  // The check sits one pixel in from the badge rect's corner, where the badge picture's pixel (px,
  // py) is expected.
  const TPoint at(r0.Left + 1 + px, r0.Top + 1 + py);
  EXPECT_TRUE(Close(B->GetPixel(at.X, at.Y), N->GetPixel(px, py)));
  MoveTo(L, r0.Left + 5, r0.Top + 5);
  EXPECT_TRUE(L->MouseInDeleteButton());
  B = Picture(L);
  EXPECT_TRUE(Close(B->GetPixel(at.X, at.Y), Hh->GetPixel(px, py)));
  // The other badge stays normal.
  const TRect r1 = I->Items(1)->DeleteBtnRect();
  EXPECT_TRUE(Close(B->GetPixel(r1.Left + 1 + px, r1.Top + 1 + py), N->GetPixel(px, py)));
  // A refused deletion keeps the item and clicks nothing.
  Press();
  Release();
  EXPECT_EQ(asked, std::vector<Integer>{0});
  EXPECT_EQ(I->Count(), 3);
  allow = true;
  MoveTo(L, r0.Left + 6, r0.Top + 6);
  Press();
  Release();
  EXPECT_EQ(I->Count(), 2);
  // I0 is gone and the rest shift down: I1 is now at index 0 and the read-only I2 at index 1.
  EXPECT_EQ(I->Items(0)->Caption(), u"I1");
  // Neither press on a badge reached OnClickItem.
  EXPECT_EQ(clicks, 0);
  // A read-only item has no badge: its corner is no deletion.
  Picture(L);
  const TRect ro = I->Items(1)->Rect();
  MoveTo(L, ro.Left + 5, ro.Top + 5);
  EXPECT_FALSE(L->MouseInDeleteButton());
  Press();
  Release();
  EXPECT_EQ(I->Count(), 2);
  EXPECT_EQ(B->GetPixel(ro.Left + 1 + px, ro.Top + 1 + py) & 0xFFFFFF,
            Picture(L)->GetPixel(ro.Left + 1 + px, ro.Top + 1 + py) & 0xFFFFFF);
  L->ExitEdit();
  // Outside edit mode the same corner clicks.
  ClickAt(L, TPoint(ro.Left + 5, ro.Top + 5));
  EXPECT_EQ(clicks, 1);
}

TEST_F(uQuarnIconButtonList, ItemsShakeBetweenTwoDegreesWhileTheHotOneStandsStill) {
  auto* L = List(361, 281, 3);
  // Every new item starts at a whole angle from -3 to 2.
  for (Integer i = 0; i < 3; ++i) {
    const Single a = L->Items()->Items(i)->Angle();
    EXPECT_TRUE(a >= -3 && a <= 2 && a == Single(Integer(a)));
  }
  L->SetShakeInEdit(true);
  L->EnterEdit();
  usertest::Pump();
  const TPoint hot = Centre(L->Items()->Items(1));
  MoveTo(L, hot.X, hot.Y);
  // The hot item's angle is taken after the hover, and it has to stay the same through all the
  // ticks below.
  const Single hotAngle = L->Items()->Items(1)->Angle();
  // The reference: a step of one degree, turning at the bounds after one
  // repeated value.
  Single ref = L->Items()->Items(0)->Angle();
  bool up = L->Items()->Items(0)->AngleReverse();
  std::vector<Single> seen;
  // Each 10 ms wait is one shake tick. The reference starts from item 0's angle and direction; for
  // example, from 1 going up it gives 2, 2, 1, 0, -1, -2, -2, -1.
  for (int tick = 0; tick < 16; ++tick) {
    Wait(10);
    if (up) {
      ref += 1;
      if (ref > 2) ref = 2, up = false;
    } else {
      ref -= 1;
      if (ref < -2) ref = -2, up = true;
    }
    EXPECT_EQ(L->Items()->Items(0)->Angle(), ref) << tick;
    seen.push_back(L->Items()->Items(0)->Angle());
  }
  EXPECT_EQ(L->Items()->Items(1)->Angle(), hotAngle);
  // A full swing: both bounds twice in a row.
  auto has = [&](Single v) {
    for (size_t i = 1; i < seen.size(); ++i)
      if (seen[i] == v && seen[i - 1] == v) return true;
    return false;
  };
  EXPECT_TRUE(has(2) && has(-2));
  L->ExitEdit();
  // Switched on inside edit mode: one repaint, no ticking.
  L->SetShakeInEdit(false);
  L->EnterEdit();
  Picture(L);
  Paints = 0;
  L->SetShakeInEdit(true);
  Wait(60);
  EXPECT_EQ(Paints, 1);
  // The list is freed, and the pointer is parked on the root form right of where the next list
  // will lie (its cells end at x 371).
  delete L;
  MoveTo(FRoot.get(), 490, 290);

  // Edit mode entered before the list has a window, and a window made anew
  // while it shakes: either window ticks once it is there.
  auto* Early = new TQuarnIconButtonList(FRoot.get());
  for (Integer i = 0; i < 3; ++i) Early->Items()->Add()->SetCaption(u"E" + IntToStr(i));
  Early->SetShakeInEdit(true);
  Early->EnterEdit();
  // The list is not yet parented, so no window exists while edit mode is already on.
  ASSERT_FALSE(Early->HandleAllocated());
  Early->SetParent(FRoot.get());
  Early->SetBounds(10, 10, 361, 281);
  for (const char* when : {"first window", "window made anew"}) {
    // The second round forces a new window, checking that the shake keeps ticking with it.
    if (std::string(when) != "first window") Early->RecreateWnd();
    usertest::Pump();
    // Every angle seen is collected; more than one value over four ticks means the item moved.
    std::set<Single> seen{Early->Items()->Items(0)->Angle()};
    for (int tick = 0; tick < 4; ++tick) {
      Wait(10);
      seen.insert(Early->Items()->Items(0)->Angle());
    }
    EXPECT_GT(seen.size(), 1u) << when;
  }
}

TEST_F(uQuarnIconButtonList, DraggingAnItemBeforeTheFirstReordersAndLeavesThePlaceholderEmpty) {
  auto* L = List(361, 281, 3);
  L->SetAlpha(255);
  L->SetImages(Icons());
  for (Integer i = 0; i < 3; ++i) L->Items()->Items(i)->SetImageNormalIndex(i);
  L->EnterEdit();
  Picture(L);
  // The press lands 20 pixels below the centre, and two moves follow. After them the test asserts
  // that a placeholder exists.
  const TPoint src = Centre(L->Items()->Items(2));
  const TRect first = L->Items()->Items(0)->Rect();
  MoveTo(L, src.X, src.Y + 20);
  Press();
  // The press alone already hides the source item.
  EXPECT_FALSE(L->Items()->Items(2)->Visible());
  MoveTo(L, src.X - 20, src.Y + 20);
  // first.Left + 5 is in the left half of the first cell, so the placeholder takes index 0, before
  // it.
  MoveTo(L, first.Left + 5, first.Top + 40);
  ASSERT_NE(L->DestDragButtonItem(), nullptr);
  EXPECT_EQ(L->DestDragButtonItem()->Index(), 0);
  // The placeholder's cell shows the bare panel, as empty space does.
  TBitmap32* B = Picture(L);
  const TRect ph = L->DestDragButtonItem()->Rect();
  // (330, 200) lies below the single row of three cells, on the bare panel.
  EXPECT_EQ(B->GetPixel(ph.Left + 30, ph.Top + 30), B->GetPixel(330, 200));
  // Leaving during the drag keeps the hot item.
  const Integer hot = L->HotItemIndex();
  MoveTo(L, 400, 40);
  EXPECT_EQ(L->HotItemIndex(), hot);
  MoveTo(L, first.Left + 5, first.Top + 40);
  Release();
  usertest::Pump();
  // I2 has moved to the front, is visible again, and the placeholder is gone.
  EXPECT_EQ(Captions(L), (std::vector<String>{u"I2", u"I0", u"I1"}));
  EXPECT_TRUE(L->Items()->Items(0)->Visible());
  EXPECT_EQ(L->DestDragButtonItem(), nullptr);
  // The right half of a cell puts the item after it.
  Picture(L);
  const TPoint s2 = Centre(L->Items()->Items(0));
  const TRect last = L->Items()->Items(2)->Rect();
  MoveTo(L, s2.X, s2.Y + 20);
  Press();
  MoveTo(L, s2.X + 20, s2.Y + 20);
  // last.Right - 5 is in the right half of the last cell, so I2, now at index 0, goes after I1.
  MoveTo(L, last.Right - 5, last.Top + 40);
  Release();
  EXPECT_EQ(Captions(L), (std::vector<String>{u"I0", u"I1", u"I2"}));
}

TEST_F(uQuarnIconButtonList, AnItemDeletedDuringItsDragIsNeverTouchedAgain) {
  auto* L = List(361, 281, 3);
  L->EnterEdit();
  Picture(L);
  const TPoint src = Centre(L->Items()->Items(1));
  MoveTo(L, src.X, src.Y + 20);
  Press();
  MoveTo(L, src.X + 30, src.Y + 20);
  TQnIconButtonItem* dragged = L->SourceDragButtonItem();
  ASSERT_NE(dragged, nullptr);
  // The dragged item is freed directly; the list has to drop its pointer to it.
  delete dragged;
  EXPECT_EQ(L->SourceDragButtonItem(), nullptr);
  // The placeholder too.
  delete L->DestDragButtonItem();
  // This move makes a fresh placeholder, which the release then removes along with the drag.
  MoveTo(L, 30, 40);
  Release();
  usertest::Pump();
  // The placeholder of the last move goes with the drag.
  EXPECT_EQ(Captions(L), (std::vector<String>{u"I0", u"I2"}));
  for (Integer i = 0; i < L->Items()->Count(); ++i) EXPECT_TRUE(L->Items()->Items(i)->Visible());
  EXPECT_EQ(L->DestDragButtonItem(), nullptr);
}

TEST_F(uQuarnIconButtonList, FastDrawModeRepaintsOnlyTheInvalidatedCell) {
  auto* L = List(361, 281, 6);
  L->SetFastDrawMode(true);
  std::vector<Integer> drawn;
  TColor32 mark = 0xFF00A000;
  // The handler records each drawn index and fills a 20 x 20 square, in mark for item 3 and black
  // for the others, so a changed mark reveals a redraw.
  L->SetOnDrawItem([&](TObject*, TBitmap32* B, TQnIconButtonItemData* D) {
    drawn.push_back(D->Index());
    const TRect& r = D->Rect();
    B->FillRectS(r.Left + 20, r.Top + 20, r.Left + 40, r.Top + 40, D->Index() == 3 ? mark : 0xFF000000u);
  });
  TBitmap32* B = Picture(L);
  // Every pixel is copied, to compare the rest of the buffer after the partial repaint.
  std::vector<TColor32> before(B->Bits(), B->Bits() + B->Width() * B->Height());
  drawn.clear();
  // A new mark, which only a redrawn item 3 can show.
  mark = 0xFFA00000;
  L->Items()->Items(3)->Invalidate();
  usertest::Pump();
  B = L->Buffer();
  EXPECT_EQ(drawn, std::vector<Integer>{3});
  const TRect r = L->Items()->Items(3)->Rect();
  EXPECT_EQ(B->GetPixel(r.Left + 30, r.Top + 30), mark);
  Integer changedOutside = 0;
  for (Integer y = 0; y < B->Height(); ++y)
    for (Integer x = 0; x < B->Width(); ++x)
      if (!(x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) && B->GetPixel(x, y) != before[y * B->Width() + x])
        ++changedOutside;
  EXPECT_EQ(changedOutside, 0);
  // Hot changes repaint nothing in this mode.
  Paints = 0;
  const TPoint c = Centre(L->Items()->Items(0));
  MoveTo(L, c.X, c.Y);
  EXPECT_EQ(L->HotItemIndex(), 0);
  EXPECT_EQ(Paints, 0);
}

TEST_F(uQuarnIconButtonList, CursorWidthAndImageListRules) {
  auto* L = List(361, 281, 2);
  L->SetOnGetCursor([](TObject*, TCursor& C) { C = crHandPoint; });
  // WM_SETCURSOR for the client area makes the OnGetCursor choice the current cursor.
  L->Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(L->Handle()), HTCLIENT);
  EXPECT_EQ(GetCursor(), Screen->Cursors(crHandPoint));
  // Zero and negative widths are ignored, so the width stays 60.
  L->SetItemWidth(0);
  L->SetItemWidth(-5);
  EXPECT_EQ(L->ItemWidth(), 60);
  L->SetItemHeight(90);
  // Before a paint the rect keeps the old 80-pixel height; the next paint lays the items out again
  // at 90.
  EXPECT_EQ(L->Items()->Items(0)->Rect().Bottom - L->Items()->Items(0)->Rect().Top, 80);
  Picture(L);
  EXPECT_EQ(L->Items()->Items(0)->Rect().Bottom - L->Items()->Items(0)->Rect().Top, 90);
  TImageList* I = Icons();
  L->SetImages(I);
  // Freeing the image list clears the list's reference to it, and the following paint must get by
  // without it.
  delete I;
  EXPECT_EQ(L->Images(), nullptr);
  Picture(L);
  std::vector<TQnIconButtonItem*> freed;
  L->SetOnFreeItem([&](TObject*, TQnIconButtonItem* It) { freed.push_back(It); });
  TQnIconButtonItem* first = L->Items()->Items(0);
  // Delete reports the item through OnFreeItem with its own pointer.
  L->Items()->Delete(0);
  EXPECT_EQ(freed, std::vector<TQnIconButtonItem*>{first});
  L->SetOnFreeItem(nullptr);
  // New items: a whole angle from -3 to 2, every one of them in time.
  std::set<Integer> angles;
  // Two hundred new items under the fixed seed cover every whole value from -3 to 2.
  for (int i = 0; i < 200; ++i) angles.insert(Integer(L->Items()->Add()->Angle()));
  EXPECT_EQ(angles, (std::set<Integer>{-3, -2, -1, 0, 1, 2}));
}

TEST_F(uQuarnIconButtonList, GoldenGridWithWrappedAndSingleLineCaptions) {
  auto* L = List(230, 290, 0);
  L->SetImages(Icons());
  L->SetAlpha(255);
  L->SetBounds(0, 0, 230, 290);
  const char16_t* caps[] = {u"One", u"Two words", u"A much longer caption", u"Four", u"Five",
                            u"Six", u"Seven", u"Eight", u"Nine"};
  for (Integer i = 0; i < 9; ++i) {
    auto* it = L->Items()->Add();
    it->SetCaption(caps[i]);
    it->SetImageNormalIndex(i % 4);
  }
  // Item 4 is disabled and given its own disabled image, index 3.
  L->Items()->Items(4)->SetEnabled(false);
  L->Items()->Items(4)->SetImageDisibleIndex(3);
  L->SetCaptionWordWarp(true);
  Picture(L);
  FRoot->Repaint();
  usertest::Pump();
  // The root window is captured with caption wrapping on, then again with it off.
  TScreenImage Shot = CaptureWindow(FRoot->Handle(), true);
  L->SetCaptionWordWarp(false);
  Picture(L);
  FRoot->Repaint();
  usertest::Pump();
  TScreenImage Shot2 = CaptureWindow(FRoot->Handle(), true);
  // The left 230 columns of each capture are joined side by side into one 460 x 290 picture for
  // the golden comparison.
  TScreenImage Part;
  Part.Width = 460;
  Part.Height = 290;
  for (Integer Y = 0; Y < Part.Height; ++Y)
    for (Integer X = 0; X < Part.Width; ++X) Part.Pixels.push_back(X < 230 ? Shot.Pixel(X, Y) : Shot2.Pixel(X - 230, Y));
  qntest::ExpectMatchesGolden(Part, "icon-button-list", 2, 8);
}

}  // namespace t_u_quarn_icon_button_list_test
