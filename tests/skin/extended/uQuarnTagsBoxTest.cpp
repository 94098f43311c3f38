// The tags box driven by the input driver and the virtual clock: chip widths
// against measured text, wrapping, the comma text against the string list's
// own, deletion through the round button, hot tracking over gaps, the
// scroll bar, and the delete button's pixels.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/classes/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "skin/controls/uQuarnBoxCtrls.h"
#include "skin/controls/uQuarnEdit.h"
#include "skin/controls/uQuarnRadioBox.h"
#include "skin/extended/uQuarnCalendar.h"
#include "skin/extended/uQuarnIconButtonList.h"
#include "skin/extended/uQuarnTabset.h"
#include "skin/extended/uQuarnTagsBox.h"
#include "tests/common/Golden.h"
#include "tests/skin/controls/SkinControlsTestSupport.h"

namespace t_u_quarn_tags_box_test {

using namespace qn;

namespace {

// Fixture for the tags box tests; Paints counts every call of the custom-draw hook so the scroll
// test can check how many repaints ran.
class uQuarnTagsBox : public skintest::RootTest {
 protected:
  // Makes a box at (10,10), counts its custom-draw calls in Paints, adds one chip per caption in
  // order, and paints once before returning, so tests can read chip rectangles straight away.
  TQuarnTagsBox* Box(Integer W, Integer H, std::initializer_list<const char16_t*> Captions) {
    auto* B = Make<TQuarnTagsBox>(10, 10, W, H);
    B->SetOnCustomDraw([this](TObject*, TBitmap32*) { ++Paints; });
    for (const char16_t* c : Captions) B->Items()->Add()->SetCaption(c);
    Picture(B);
    return B;
  }
  // Measures with a throwaway 4x4 bitmap given a copy of the box's font, giving the same text
  // width the chip width is built from.
  Integer TextWidth(TQuarnTagsBox* B, const String& S) {
    TBitmap32 b;
    b.SetSize(4, 4);
    b.Font()->Assign(B->Font());
    return b.TextWidth(S);
  }
  // Integer midpoint, so odd spans round down: (3,0,20,17) gives (11,8).
  TPoint Centre(const TRect& R) { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }
  int Paints = 0;
};

}  // namespace

TEST_F(uQuarnTagsBox, ChipWidthsFollowTheMeasuredTextAndTheMinimum) {
  auto* B = Box(400, 116, {u"a", u"A rather long tag", u"Medium tag"});
  EXPECT_EQ(B->DeleteButtonSize(), 17);
  for (Integer i = 0; i < 3; ++i) {
    const TQnTagsBoxItem* it = B->Items()->Items(i);
    // Text width plus 25 of padding plus half the 17-pixel button (17/2 is 8), floored at 60; if
    // "a" measured 7 it would be 7+25+8=40, raised to 60.
    const Integer want = std::max(TextWidth(B, it->Caption()) + 25 + 17 / 2, 60);
    EXPECT_EQ(it->Rect().Right - it->Rect().Left, want) << i;
    EXPECT_EQ(it->Rect().Bottom - it->Rect().Top, 25);
    // The button sits centred in the chip's right end.
    const TRect d = it->DeleteBtnRect();
    EXPECT_EQ(d.Right - d.Left, 17);
    // With the button 17 wide, its right edge lands at the chip's Right-3.
    EXPECT_EQ(d.Left, it->Rect().Right - 12 - 8);
    // A 25-high chip with a 17-high button leaves 4 rows above and 4 below, so the button sits
    // centred vertically.
    EXPECT_EQ(d.Top, it->Rect().Top + 4);
  }
  EXPECT_EQ(B->Items()->Items(0)->Rect().Right - B->Items()->Items(0)->Rect().Left, 60);
  // With the delete button hidden the half-button term drops out of the width.
  B->DeleteButton()->SetVisible(false);
  Picture(B);
  const TQnTagsBoxItem* it = B->Items()->Items(1);
  EXPECT_EQ(it->Rect().Right - it->Rect().Left, TextWidth(B, it->Caption()) + 25);
  // Zero is not taken as a new minimum; the width floor stays at 60.
  B->SetItemMinWidth(0);
  EXPECT_EQ(B->ItemMinWidth(), 60);
}

TEST_F(uQuarnTagsBox, TheFirstChipNeverWrapsAndAWideOneStandsAlone) {
  auto* B = Box(120, 116, {u"A caption far wider than the whole box", u"b", u"A second caption far too wide"});
  auto* I = B->Items();
  EXPECT_EQ(I->Items(0)->Rect().Left, 10);
  EXPECT_EQ(I->Items(0)->Rect().Top, 10);
  EXPECT_GT(I->Items(0)->Rect().Right, 120);
  // Rows are 25 high with a 10-pixel gap, so the second row starts at 45 and the third at 80; "b"
  // cannot join the first row, and the third chip takes a row of its own.
  EXPECT_EQ(I->Items(1)->Rect().Top, 10 + 25 + 10);
  EXPECT_EQ(I->Items(2)->Rect().Top, 10 + 2 * (25 + 10));
  EXPECT_EQ(I->Items(2)->Rect().Left, 10);
  // Hidden first items do not make the next one wrap.
  I->Items(0)->SetVisible(false);
  // Repaint so the layout runs again with the first chip hidden.
  Picture(B);
  EXPECT_EQ(I->Items(1)->Rect().Top, 10);
}

TEST_F(uQuarnTagsBox, TextRoundTripsAgainstTheStrictCommaTextOfTheStringList) {
  auto* B = Box(300, 116, {});
  // A fixed seed makes the 200 random rounds the same on every run.
  std::mt19937 rng(7);
  // The alphabet holds a space, a comma and both quote marks, so captions need quoting in comma
  // text.
  const char16_t alphabet[] = u"ab ,\"'xyz";
  for (int round = 0; round < 200; ++round) {
    std::vector<String> captions;
    const int n = 1 + int(rng() % 5);
    for (int k = 0; k < n; ++k) {
      String c;
      const int len = 1 + int(rng() % 7);
      // rng() % 9 picks one of the nine characters before the terminating zero.
      for (int j = 0; j < len; ++j) c += alphabet[rng() % 9];
      // An all-blank caption gets a "q", because blank parts make no chip and would break the
      // count check.
      if (Trim(c).empty()) c += u"q";
      captions.push_back(c);
    }
    B->Items()->Clear();
    for (const auto& c : captions) B->Items()->Add()->SetCaption(c);
    TStringList ref;
    // With a strict delimiter only commas split, so spaces inside a caption survive the round
    // trip.
    ref.SetStrictDelimiter(true);
    for (const auto& c : captions) ref.Add(c);
    const String text = B->Text();
    ASSERT_EQ(text, ref.CommaText()) << round;
    B->SetText(text);
    // The text must split back into exactly the captions written, in the same order.
    ASSERT_EQ(B->Items()->Count(), Integer(captions.size())) << ToUtf8(text);
    for (Integer i = 0; i < B->Items()->Count(); ++i) ASSERT_EQ(B->Items()->Items(i)->Caption(), captions[i]);
  }
  // A blank middle part makes no chip; blanks around the others stay.
  int changes = 0;
  B->SetOnChanged([&](TObject*) { ++changes; });
  B->SetText(u" red ,  , blue");
  ASSERT_EQ(B->Items()->Count(), 2);
  EXPECT_EQ(B->Items()->Items(0)->Caption(), u" red ");
  EXPECT_EQ(B->Items()->Items(1)->Caption(), u" blue");
  // One SetText call reports one change, however many chips it replaces.
  EXPECT_EQ(changes, 1);
}

TEST_F(uQuarnTagsBox, TheDeleteButtonAsksAndDeletesWithoutAClick) {
  auto* B = Box(400, 116, {u"one", u"two", u"three"});
  int clicks = 0;
  bool allow = false;
  std::vector<Integer> asked;
  B->SetOnClickItem([&](TObject*, Integer) { ++clicks; });
  B->SetOnDeleteClick([&](TObject*, Integer I, bool& Can) {
    asked.push_back(I);
    Can = allow;
  });
  const TPoint del = Centre(B->Items()->Items(1)->DeleteBtnRect());
  MoveTo(B, del.X, del.Y);
  EXPECT_TRUE(B->MouseInDeleteButton());
  Press();
  Release();
  // The handler is asked once, with the index of the chip whose button was pressed.
  EXPECT_EQ(asked, std::vector<Integer>{1});
  // Can was left false, so nothing is deleted.
  EXPECT_EQ(B->Items()->Count(), 3);
  EXPECT_EQ(clicks, 0);
  allow = true;
  AdvanceClock(1000);
  Press();
  Release();
  // Can is now true, so the second chip goes.
  EXPECT_EQ(B->Items()->Count(), 2);
  // Deleting index 1 moves "three" down into index 1.
  EXPECT_EQ(B->Items()->Items(1)->Caption(), u"three");
  EXPECT_EQ(clicks, 0);
  // Off the button the chip clicks.
  Picture(B);
  const TRect r = B->Items()->Items(0)->Rect();
  // Eight pixels in from the chip's left edge, well clear of the delete button at its right end.
  MoveTo(B, r.Left + 8, r.Top + 12);
  AdvanceClock(1000);
  Press();
  Release();
  EXPECT_EQ(clicks, 1);
}

// Presses on controls that move the focus to themselves, where the focus
// cannot go (their form hidden, or the control disabled): nothing raises
// and the focus stays. Shown and enabled again, a right press focuses. The
// edit's right press opens its menu instead: it gets the left one alone.
TEST_F(uQuarnTagsBox, APressWhereTheFocusCannotGoIsIgnored) {
  auto* tags = Box(200, 60, {u"one", u"two"});
  auto* combo = Make<TQuarnComboBox>(220, 10, 120, 26);
  combo->SetStyle(csDropDownList);
  const std::vector<TWinControl*> pressed = {tags,
                                             Make<TQuarnIconButtonList>(10, 80, 120, 40),
                                             Make<TQuarnRadioBox>(140, 80, 80, 17),
                                             Make<TQuarnCheckBox>(140, 100, 80, 17),
                                             Make<TQuarnEdit>(230, 80, 100, 24),
                                             combo,
                                             Make<TQuarnTabset>(10, 130, 200, 30),
                                             Make<TQuarnCalendar>(250, 120, 232, 157)};
  // The point (6,6) in client coordinates, packed into one LPARAM as mouse messages expect.
  const LPARAM at = MAKELPARAM(6, 6);
  auto pressAll = [&](const char* How) {
    for (TWinControl* c : pressed)
      for (UINT down : {UINT(WM_RBUTTONDOWN), UINT(WM_LBUTTONDOWN)}) {
        // The edit's right press opens its menu, so only the left press is sent to it.
        if (down == WM_RBUTTONDOWN && dynamic_cast<TQuarnEdit*>(c)) continue;
        EXPECT_NO_THROW(c->Perform(down, 0, at)) << ToUtf8(c->ClassName()) << " " << How;
        // Each button-up message is the value after its button-down, so down + 1 releases the same
        // button.
        c->Perform(down + 1, 0, at);
        EXPECT_FALSE(c->Focused()) << ToUtf8(c->ClassName()) << " " << How;
      }
  };
  FRoot->Hide();
  usertest::Pump();
  pressAll("on a hidden form");
  FRoot->Show();
  usertest::Pump();
  // Every control is disabled, tags included; only tags is enabled again below.
  for (TWinControl* c : pressed) c->SetEnabled(false);
  pressAll("disabled");
  tags->SetEnabled(true);
  tags->Perform(WM_RBUTTONDOWN, 0, at);
  tags->Perform(WM_RBUTTONUP, 0, at);
  EXPECT_TRUE(tags->Focused());
}

TEST_F(uQuarnTagsBox, AGapKeepsTheHotChipAndLeavingClearsIt) {
  auto* B = Box(400, 116, {u"one", u"two"});
  std::vector<std::pair<Integer, Integer>> hot;
  B->SetOnHotChanged([&](TObject*, Integer O, Integer N) { hot.push_back({O, N}); });
  const TRect a = B->Items()->Items(0)->Rect();
  MoveTo(B, a.Left + 5, a.Top + 5);
  EXPECT_EQ(B->HotItemIndex(), 0);
  // Just beyond the first chip's right edge, in the gap, the first chip stays hot.
  MoveTo(B, a.Right + 4, a.Top + 5);
  EXPECT_EQ(B->HotItemIndex(), 0);
  MoveTo(B, 480, 200);
  EXPECT_EQ(B->HotItemIndex(), -1);
  // Only the entry into the first chip was recorded, so clearing the hot chip by leaving the box
  // raised no OnHotChanged.
  EXPECT_EQ(hot, (std::vector<std::pair<Integer, Integer>>{{-1, 0}}));
}

TEST_F(uQuarnTagsBox, TheScrollBarComesGoesScrollsAndCoalescesRepaints) {
  auto* B = Box(200, 116, {});
  // Translucent, so every paint reaches the custom-draw hook counted here.
  B->SetAlpha(200);
  EXPECT_EQ(B->ScrollBar(), nullptr);
  for (int i = 0; i < 12; ++i) B->Items()->Add()->SetCaption(u"tag " + IntToStr(i));
  Picture(B);
  Picture(B);
  ASSERT_NE(B->ScrollBar(), nullptr);
  EXPECT_EQ(B->ScrollBar()->Max(), B->CalcItemsHeight());
  Paints = 0;
  // Twenty position changes in a row, then a check that they produce a single paint.
  for (Integer p = 1; p <= 20; ++p) B->ScrollBar()->SetPosition(p);
  usertest::Pump();
  // No paint yet, even after pumping messages.
  EXPECT_EQ(Paints, 0);
  Wait(10);
  // Ten milliseconds on, the twenty changes have produced one paint.
  EXPECT_EQ(Paints, 1);
  // Chips move up by the scroll position: 10 - 20 = -10.
  EXPECT_EQ(B->Items()->Items(0)->Rect().Top, 10 - 20);
  B->ScrollBar()->SetPosition(0);
  MoveTo(B, 50, 50);
  // The click gives the box the focus before the wheel is turned.
  Press();
  Release();
  InputMouseWheel(-120);
  usertest::Pump();
  // One wheel notch down (-120) from position 0 scrolls by 30.
  EXPECT_EQ(B->ScrollBar()->Position(), 30);
  B->SetText(u"one");
  Picture(B);
  // One tag fits, so the scroll bar is removed.
  EXPECT_EQ(B->ScrollBar(), nullptr);
}

TEST_F(uQuarnTagsBox, DeleteButtonPixels) {
  TQuarnColorControls_DeleteButton btn;
  int changed = 0;
  btn.SetOnChanged([&](TObject*) { ++changed; });
  // Setting the colour it already has reports no change.
  btn.SetColor(btn.Color());
  EXPECT_EQ(changed, 0);
  btn.SetXColor(TColor(0x00EAEAEA));
  btn.SetHotColor(TColor(0x000000FF));
  // Setting the cross colour and the hot colour reports no change either.
  EXPECT_EQ(changed, 0);
  TBitmap32 pic;
  pic.SetSize(88, 34);
  // Opaque white, so untouched pixels can be checked exactly.
  pic.Clear(0xFFFFFFFFu);
  // Normal at 17x17, hot 20 pixels to the right, then normal again at double size (34x34).
  btn.Draw(&pic, TRect(0, 0, 17, 17));
  btn.SetState(bsHot);
  btn.Draw(&pic, TRect(20, 0, 37, 17));
  btn.SetState(bsNormal);
  btn.Draw(&pic, TRect(40, 0, 74, 34));
  EXPECT_EQ(changed, 0);
  // The cross at the centre, the circle between the arms.
  EXPECT_EQ(pic.GetPixel(8, 8) & 0xFFFFFF, 0xEAEAEAu);
  EXPECT_EQ(pic.GetPixel(8, 3) & 0xFFFFFF, 0x6A6A6Au);
  EXPECT_EQ(pic.GetPixel(28, 8) & 0xFFFFFF, 0xFFFFFFu);
  // The hot colour given as TColor 0x000000FF reads back as 0xFF0000, since TColor stores its red
  // channel in the low byte and TColor32 in the third.
  EXPECT_EQ(pic.GetPixel(28, 3) & 0xFFFFFF, 0xFF0000u);
  // The corner lies outside the circle and keeps the background, alpha included.
  EXPECT_EQ(pic.GetPixel(0, 0), 0xFFFFFFFFu);
  TScreenImage shot;
  shot.Width = pic.Width();
  shot.Height = pic.Height();
  for (Integer y = 0; y < pic.Height(); ++y)
    for (Integer x = 0; x < pic.Width(); ++x) shot.Pixels.push_back(pic.GetPixel(x, y));
  qntest::ExpectMatchesGolden(shot, "tags-delete-button", 2, 4);
  // Copying takes the five published values.
  TQuarnColorControls_DeleteButton other;
  other.SetVisible(false);
  other.SetXHotColor(clLime);
  // Assign copies Visible and XHotColor from the other button.
  btn.Assign(&other);
  EXPECT_FALSE(btn.Visible());
  EXPECT_EQ(btn.XHotColor(), clLime);
}

}  // namespace t_u_quarn_tags_box_test
