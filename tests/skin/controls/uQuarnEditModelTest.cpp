// The library-drawn edit's model driven through the input driver on a
// focused form: random key sequences against a plain string model, the
// input filters against a reference, the length limit, the text messages
// with short and missing buffers, horizontal scrolling for random texts and
// widths; the in-box items and their anchor objects.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "platform/classes/FormText.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "skin/controls/uQuarnEdit.h"
#include "tests/platform/user/UserTestSupport.h"

namespace t_u_quarn_edit_model_test {

using namespace qn;

namespace {

// UTF-16 leading-half range (IsLow covers the trailing half); the tests use the two to treat a
// surrogate pair as one character when moving, deleting or checking the caret.
bool IsHigh(Char C) { return C >= 0xD800 && C <= 0xDBFF; }
bool IsLow(Char C) { return C >= 0xDC00 && C <= 0xDFFF; }

// Edit that counts its Invalidate calls in Repaints and sums the character counts passed to
// GetTextWidth in Measured, so tests can check repaints and how much text scrolling measures.
class TCountingEdit : public TQuarnEdit {
  QN_CLASS(TCountingEdit, TQuarnEdit)
 public:
  explicit TCountingEdit(TComponent* AOwner) : TQuarnEdit(AOwner) {}
  Integer Repaints = 0;
  // Characters measured for scrolling and the caret.
  Int64 Measured = 0;
  void Invalidate() override {
    ++Repaints;
    TQuarnEdit::Invalidate();
  }
  using TQuarnEdit::GetTextWidth;
  // A negative Count adds nothing to Measured. The using-declaration above keeps the base's other
  // GetTextWidth overloads visible next to this override.
  Integer GetTextWidth(Integer Start, Integer Count, const String& Text) override {
    Measured += std::max(0, Count);
    return TQuarnEdit::GetTextWidth(Start, Count, Text);
  }
};

// Fixture: a borderless 500x200 form at a designed position on a 1024x768 screen, holding a 200x26
// edit at (20,20). Pumping after Show and after SetFocus lets those messages be handled before any
// synthetic input is sent to the focused edit.
class EditTest : public usertest::InputServerTest {
 protected:
  void SetUp() override {
    usertest::InputServerTest::SetUp();
    SetScreenSize(1024, 768);
    FForm.reset(new TForm(nullptr));
    FForm->SetPosition(poDesigned);
    FForm->SetBorderStyle(bsNone);
    FForm->SetBounds(100, 100, 500, 200);
    FEdit = new TCountingEdit(FForm.get());
    FEdit->SetParent(FForm.get());
    FEdit->SetBounds(20, 20, 200, 26);
    FForm->Show();
    usertest::Pump();
    FEdit->SetFocus();
    usertest::Pump();
  }
  // The form owns the edit, so resetting it first destroys both before device contexts are freed
  // and the input server is torn down.
  void TearDown() override {
    FForm.reset();
    FreeDeviceContexts();
    usertest::InputServerTest::TearDown();
  }
  // Modifiers go down before the key and come up in reverse order; the final Pump lets the edit
  // handle every key before the caller checks its state.
  void Key(int Vk, bool Shift = false, bool Ctrl = false) {
    if (Ctrl) InputKeyDown(VK_CONTROL);
    if (Shift) InputKeyDown(VK_SHIFT);
    InputKeyDown(Vk);
    InputKeyUp(Vk);
    if (Shift) InputKeyUp(VK_SHIFT);
    if (Ctrl) InputKeyUp(VK_CONTROL);
    usertest::Pump();
  }
  // Characters as the window gets them from an input method, pairs too.
  void Chars(const String& S) {
    // WM_CHAR goes straight to the edit's window one UTF-16 unit at a time, so a pair arrives as
    // two messages.
    for (Char c : S) SendMessageW(FEdit->Handle(), WM_CHAR, WPARAM(c), 0);
    usertest::Pump();
  }
  // A high half must be followed by a low half, and the two are skipped together; any other low
  // half is lone. A fatal assertion here ends only this helper.
  static void NoLoneHalves(const String& S) {
    for (size_t i = 0; i < S.size(); ++i) {
      if (IsHigh(S[i])) {
        ASSERT_TRUE(i + 1 < S.size() && IsLow(S[i + 1])) << "lone high half at " << i;
        ++i;
      } else {
        ASSERT_FALSE(IsLow(S[i])) << "lone low half at " << i;
      }
    }
  }
  std::unique_ptr<TForm> FForm;
  TCountingEdit* FEdit = nullptr;
};

using uQuarnEdit_Model = EditTest;

// Typing (with pairs), arrows with and without Shift, Home, End,
// Backspace, Delete and paste against a string with a caret and an anchor.
TEST_F(uQuarnEdit_Model, RandomKeysMatchAStringModel) {
  // Fixed seed so a failing round and step can be replayed; 12 rounds of 40 random operations
  // each.
  std::mt19937 rng(20261207);
  const String pair = u"\U0001F600";
  for (int round = 0; round < 12; ++round) {
    FEdit->Clear();
    String text;
    // Model of the edit: the selection is always [lo, hi) between caret and anchor.
    Integer caret = 0, anchor = 0;
    auto lo = [&] { return std::min(caret, anchor); };
    auto hi = [&] { return std::max(caret, anchor); };
    // Steps back over a whole pair: in "a" plus the pair, p = 3 gives 1. Otherwise p - 1, never
    // below 0.
    auto left = [&](Integer p) { return p >= 2 && IsLow(text[p - 1]) && IsHigh(text[p - 2]) ? p - 2 : std::max(0, p - 1); };
    // Steps forward over a whole pair: in "a" plus the pair, p = 1 gives 3. At the end p stays at
    // n.
    auto right = [&](Integer p) {
      const Integer n = Integer(text.size());
      return p + 1 < n && IsHigh(text[p]) && IsLow(text[p + 1]) ? p + 2 : std::min(n, p + 1);
    };
    // Replaces the selection and collapses caret and anchor after the new text; an empty s just
    // deletes the selection.
    auto insert = [&](const String& s) {
      const Integer at = lo();
      text.erase(size_t(at), size_t(hi() - at));
      text.insert(size_t(at), s);
      caret = anchor = at + Integer(s.size());
    };
    for (int step = 0; step < 40; ++step) {
      // Ten equally likely ops: 0-1 type, 2 left, 3 right, 4 Home, 5 End, 6 Backspace, 7 Delete,
      // 8-9 paste.
      const int op = int(rng() % 10);
      switch (op) {
        case 0:
        case 1: {
          // One typed character in three is the pair, which Chars sends as two WM_CHAR messages.
          const String s = (rng() % 3 == 0) ? pair : String(1, Char(u'a' + rng() % 26));
          Chars(s);
          insert(s);
          break;
        }
        case 2: {
          const bool shift = rng() % 2;
          Key(VK_LEFT, shift);
          // With Shift the anchor stays where it was, so the selection grows or shrinks from the
          // caret.
          caret = caret > 0 ? left(caret) : caret;
          if (!shift) anchor = caret;
          break;
        }
        case 3: {
          const bool shift = rng() % 2;
          Key(VK_RIGHT, shift);
          caret = right(caret);
          if (!shift) anchor = caret;
          break;
        }
        case 4:
          Key(VK_HOME);
          caret = anchor = 0;
          break;
        case 5:
          Key(VK_END);
          caret = anchor = Integer(text.size());
          break;
        case 6:
          // With a selection Backspace deletes it; otherwise it removes the character before the
          // caret, a whole pair if there is one.
          Key(VK_BACK);
          if (hi() > lo()) {
            insert(String());
          } else if (caret > 0) {
            const Integer to = left(caret);
            text.erase(size_t(to), size_t(caret - to));
            caret = anchor = to;
          }
          break;
        case 7:
          Key(VK_DELETE);
          if (hi() > lo()) {
            insert(String());
          } else if (caret < Integer(text.size())) {
            // Delete without a selection removes the character after the caret and leaves the
            // caret where it is.
            text.erase(size_t(caret), size_t(right(caret) - caret));
          }
          break;
        default: {
          // The model expects a paste to keep only the text before the first CR: "q" for the
          // two-line text. When there is no CR, find gives npos and substr keeps the whole string.
          const String s = rng() % 2 ? String(u"xy") + pair : String(u"q\r\nsecond line");
          Clipboard()->SetAsText(s);
          Key('V', false, true);
          insert(s.substr(0, s.find(u'\r')));
          break;
        }
      }
      ASSERT_EQ(FEdit->Text(), text) << "round " << round << " step " << step << " op " << op;
      ASSERT_EQ(FEdit->CursorPos(), caret) << "round " << round << " step " << step << " op " << op;
      ASSERT_EQ(FEdit->SelStart(), lo());
      ASSERT_EQ(FEdit->SelLength(), hi() - lo());
      NoLoneHalves(FEdit->Text());
      // The caret never sits between the two halves of a pair.
      ASSERT_FALSE(caret > 0 && caret < Integer(text.size()) && IsHigh(text[caret - 1]));
    }
  }
}

TEST_F(uQuarnEdit_Model, WordStepsAndSelectionRules) {
  FEdit->SetText(u"alpha beta");
  FEdit->SetCursorPos(2);
  // A Ctrl-step from inside "alpha" stops at the start of "beta" (6), then at the end (10);
  // stepping back stops at 6 and then 0.
  Key(VK_RIGHT, false, true);
  EXPECT_EQ(FEdit->CursorPos(), 6);  // right after the space
  Key(VK_RIGHT, false, true);
  EXPECT_EQ(FEdit->CursorPos(), 10);
  Key(VK_LEFT, false, true);
  EXPECT_EQ(FEdit->CursorPos(), 6);
  Key(VK_LEFT, false, true);
  EXPECT_EQ(FEdit->CursorPos(), 0);
  // SelStart moves both points, SelLength is clamped to the text.
  FEdit->SetSelStart(3);
  // Clamped to the text: the selection runs from 3 to 10, "ha beta".
  FEdit->SetSelLength(50);
  EXPECT_EQ(FEdit->SelText(), u"ha beta");
  FEdit->SetSelLength(-4);
  EXPECT_EQ(FEdit->SelLength(), 0);
  FEdit->SetSelStart(99);
  EXPECT_EQ(FEdit->SelStart(), 10);
  FEdit->SelectAll();
  Char buf[4] = {u'#', u'#', u'#', u'#'};
  // With room for 3 the call copies "alp" and returns 3, and buf[3] keeps its '#'.
  EXPECT_EQ(FEdit->GetSelTextBuf(buf, 3), 3);
  EXPECT_EQ(String(buf, 4), u"alp#");
  // Read-only: no insert, no length change.
  FEdit->SetReadOnly(true);
  // The full selection from SelectAll stays, so SelLength is still 10.
  FEdit->SetSelLength(2);
  EXPECT_EQ(FEdit->SelLength(), 10);
  Chars(u"z");
  EXPECT_EQ(FEdit->Text(), u"alpha beta");
}

TEST_F(uQuarnEdit_Model, FiltersAgainstAReference) {
  std::mt19937 rng(7);
  // Mixes ASCII letters, digits, '-', '.', and characters both kinds refuse: '_', space, e-acute
  // and ','.
  const String alphabet = u"aZ09-.x_ \u00E9,";
  for (TQnTextKind kind : {tkEN, tkENandNum}) {
    FEdit->SetTextKind(kind);
    FEdit->Clear();
    String expected;
    for (int i = 0; i < 60; ++i) {
      String s;
      for (int n = 1 + int(rng() % 4); n > 0; --n) s.push_back(alphabet[rng() % alphabet.size()]);
      // SetSelText inserts from code, so the filter applies to inserted text as well as to keys.
      FEdit->SetSelText(s);
      for (Char c : s) {
        // Reference: tkEN keeps ASCII letters only; tkENandNum also keeps digits, '-' and '.'.
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool other = (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
        if (letter || (kind == tkENandNum && other)) expected.push_back(c);
      }
      ASSERT_EQ(FEdit->Text(), expected);
    }
  }
  // Integers: a minus only first and once; a paste with a letter inserts
  // nothing.
  FEdit->SetTextKind(tkNumInt);
  FEdit->Clear();
  // The letter is refused, and so is a minus after the first position.
  Chars(u"12a-3");
  EXPECT_EQ(FEdit->Text(), u"123");
  Key(VK_HOME);
  Chars(u"-");
  EXPECT_EQ(FEdit->Text(), u"-123");
  Key(VK_HOME);
  Chars(u"-");
  EXPECT_EQ(FEdit->Text(), u"-123");
  Clipboard()->SetAsText(u"12a");
  Key(VK_END);
  // The letter makes the whole paste refused, not just the letter.
  Key('V', false, true);
  EXPECT_EQ(FEdit->Text(), u"-123");
  // With all selected the text less the selection is empty: a minus goes.
  FEdit->SetText(u"5");
  FEdit->SetCursorPos(1);
  FEdit->SelectAll();
  Chars(u"-");
  EXPECT_EQ(FEdit->Text(), u"-");
  // Reals: a second point is refused.
  FEdit->SetTextKind(tkNumReal);
  FEdit->Clear();
  // The second point is dropped, giving "3.14".
  Chars(u"3.1.4");
  EXPECT_EQ(FEdit->Text(), u"3.14");
  // Reals take the decimal separator of the settings in force, and ".",
  // once per number, and keep either as the settings' separator: the text
  // is the number the same settings read.
  struct RealRow {
    Char Sep;
    const char16_t* Set;
    const char16_t* Typed;
    const char16_t* Pasted;
    const char16_t* Want;
    double Value;  // what the settings read from it
  };
  // Rows where Want is empty are refused outright, as "1,5" under '.', two commas pasted, or an
  // exponent. Under ',' a typed or set '.' is stored as ','. A paste whose characters are all
  // accepted is appended whole, so "-2" followed by "1,25" gives "-21,25".
  const RealRow reals[] = {
      {u'.', u"1.5", u"", u"", u"1.5", 1.5},        {u'.', u"1,5", u"", u"", u"", 0},
      {u',', u"1,5", u"", u"", u"1,5", 1.5},        {u',', u"1.5", u"", u"", u"1,5", 1.5},
      {u',', u"", u"3,1,4", u"", u"3,14", 3.14},    {u',', u"", u"3.1,4", u"", u"3,14", 3.14},
      {u',', u"", u"-2", u"1,25", u"-21,25", -21.25}, {u',', u"", u"7", u",5", u"7,5", 7.5},
      {u',', u"", u"", u"-0.75", u"-0,75", -0.75},  {u',', u"", u"", u"1,2,3", u"", 0},
      {u'.', u"1E15", u"", u"", u"", 0},            {u',', u"", u"4", u"2,5e-3", u"4", 4},
  };
  // FormatSettings is global, so its separator is saved here and put back after the loop.
  const Char oldSep = FormatSettings.DecimalSeparator;
  for (const RealRow& r : reals) {
    FormatSettings.DecimalSeparator = r.Sep;
    FEdit->Clear();
    FEdit->SetText(r.Set);
    Key(VK_END);
    Chars(r.Typed);
    Clipboard()->SetAsText(r.Pasted);
    // The clipboard is set for every row, but paste is pressed only when Pasted is not empty.
    if (*r.Pasted) Key('V', false, true);
    EXPECT_EQ(FEdit->Text(), r.Want) << ToUtf8(r.Set) << "|" << ToUtf8(r.Typed) << "|" << ToUtf8(r.Pasted);
    // Only a non-empty result is parsed, with the same settings in force.
    if (*r.Want) {
      EXPECT_EQ(double(StrToFloat(FEdit->Text())), r.Value) << ToUtf8(r.Want);
    }
  }
  FormatSettings.DecimalSeparator = oldSep;
  // Upper case changes ASCII letters only.
  FEdit->SetTextKind(tkAll);
  // Only ASCII letters are raised, so e-acute stays as typed.
  FEdit->SetCharCase(ecUpperCase);
  FEdit->Clear();
  Chars(u"caf\u00E9");
  EXPECT_EQ(FEdit->Text(), u"CAF\u00E9");
}

TEST_F(uQuarnEdit_Model, MaxLengthKeepsTheTextAfterTheCaret) {
  std::vector<Char> pressed;
  FEdit->SetOnKeyPress([&](TObject*, Char& K) { pressed.push_back(K); });
  // A negative limit is stored as 0.
  FEdit->SetMaxLength(-3);
  EXPECT_EQ(FEdit->MaxLength(), 0);
  FEdit->SetText(u"abcdef");
  // Lowering the limit cuts the existing text to four characters.
  FEdit->SetMaxLength(4);
  EXPECT_EQ(FEdit->Text(), u"abcd");
  // At the limit a typed character never reaches OnKeyPress.
  Key(VK_END);
  Chars(u"x");
  EXPECT_EQ(FEdit->Text(), u"abcd");
  EXPECT_TRUE(pressed.empty());
  // With a selection it replaces.
  Key(VK_LEFT, true);
  Chars(u"y");
  EXPECT_EQ(FEdit->Text(), u"abcy");
  EXPECT_EQ(pressed.size(), 1u);
  // A paste into a nearly full edit is cut, not the text after the caret.
  FEdit->SetMaxLength(6);
  FEdit->SetCursorPos(1);
  Clipboard()->SetAsText(u"123456");
  Key('V', false, true);
  EXPECT_EQ(FEdit->Text(), u"a12bcy");
  EXPECT_EQ(FEdit->CursorPos(), 3);
  // A cut inside a pair goes one unit earlier.
  FEdit->SetMaxLength(0);
  // "ab" under a limit of 3 leaves one unit, too little for a two-unit pair, so nothing is
  // inserted.
  FEdit->SetText(u"ab");
  FEdit->SetMaxLength(3);
  FEdit->SetCursorPos(2);
  FEdit->SetSelText(u"\U0001F600");
  EXPECT_EQ(FEdit->Text(), u"ab");
  FEdit->SetMaxLength(0);
  // "x", the pair and "y" are four units; a limit of 2 would end after the high half, so the cut
  // falls at 1, leaving "x".
  FEdit->SetText(u"x\U0001F600y");
  FEdit->SetMaxLength(2);
  EXPECT_EQ(FEdit->Text(), u"x");
}

TEST_F(uQuarnEdit_Model, TextMessages) {
  HWND h = FEdit->Handle();
  FEdit->SetText(u"hello");
  EXPECT_EQ(SendMessageW(h, WM_GETTEXTLENGTH, 0, 0), 5);
  Char small[4] = {u'#', u'#', u'#', u'#'};
  // A buffer of 3 gets two characters plus a terminator, and the call returns 2; the fourth slot
  // is untouched.
  EXPECT_EQ(SendMessageW(h, WM_GETTEXT, 3, LPARAM(small)), 2);
  EXPECT_EQ(String(small, 4), String(u"he\0#", 4));
  // A zero size and a null buffer both return 0.
  EXPECT_EQ(SendMessageW(h, WM_GETTEXT, 0, LPARAM(small)), 0);
  EXPECT_EQ(SendMessageW(h, WM_GETTEXT, 10, 0), 0);
  std::vector<Char> big(16, u'#');
  EXPECT_EQ(SendMessageW(h, WM_GETTEXT, 16, LPARAM(big.data())), 5);
  EXPECT_EQ(String(big.data()), u"hello");
  SendMessageW(h, WM_SETTEXT, 0, LPARAM(u"set"));
  EXPECT_EQ(FEdit->Text(), u"set");
  // WM_SETTEXT with a null text clears the edit.
  SendMessageW(h, WM_SETTEXT, 0, 0);
  EXPECT_EQ(FEdit->Text(), u"");
  EXPECT_EQ(SendMessageW(h, WM_GETDLGCODE, 0, 0), 0x81);
  // Blocked: all three are swallowed.
  FEdit->SetText(u"secret");
  FEdit->SetBlockWinMsg(true);
  EXPECT_EQ(SendMessageW(h, WM_GETTEXTLENGTH, 0, 0), 0);
  // Only out[0] is '#'; the rest start at zero, and the check shows nothing was written.
  Char out[8] = {u'#'};
  EXPECT_EQ(SendMessageW(h, WM_GETTEXT, 8, LPARAM(out)), 0);
  EXPECT_EQ(out[0], u'#');
  SendMessageW(h, WM_SETTEXT, 0, LPARAM(u"other"));
  EXPECT_EQ(FEdit->Text(), u"secret");
}

TEST_F(uQuarnEdit_Model, ScrollingKeepsTheCaretsCharacterShown) {
  std::mt19937 rng(99);
  // Narrow, wide, space, point, the pair and 'a'. k == 6 picks pool[7], 'a', because pool[5] and
  // pool[6] are the pair's halves, which k == 5 adds together.
  const String pool = u"iWm .\U0001F600a";
  for (int round = 0; round < 60; ++round) {
    String s;
    for (int n = 1 + int(rng() % 40); n > 0; --n) {
      const size_t k = rng() % 7;
      s += k == 5 ? String(u"\U0001F600") : String(1, pool[k == 6 ? 7 : k]);
    }
    // Widths from 0 to 119, so some are narrower than the 8 pixels of left and right margins.
    FEdit->SetWidth(Integer(rng() % 120));
    FEdit->SetText(s);
    const Integer len = Integer(s.size());
    Integer target = Integer(rng() % (len + 1));
    FEdit->SetCursorPos(target);
    // The target may fall between a pair's halves, so the caret the edit settled on is read back.
    const Integer caret = FEdit->CursorPos();
    // FirstDisplayChar is 1-based, so it is at least 1.
    const Integer first = FEdit->FirstDisplayChar();
    const Integer m = FEdit->Space()->Left() + FEdit->Space()->Right();
    ASSERT_GE(first, 1);
    if (caret >= 1) {
      // The 1-based start of the character before the caret.
      const Integer own = caret >= 2 && IsLow(s[caret - 1]) && IsHigh(s[caret - 2]) ? caret - 1 : caret;
      ASSERT_LE(first, own) << "width " << FEdit->Width() << " caret " << caret;
      const Integer w = FEdit->GetTextWidth(first, caret - first + 1, s);
      // Either the shown part fits, or the caret's character is the first.
      ASSERT_TRUE(w < FEdit->Width() - m || first == own)
          << "width " << FEdit->Width() << " caret " << caret << " first " << first;
      // And it is the earliest such character.
      if (first > 1) {
        // The 1-based start of the character just before first, stepping over a pair: with the
        // pair at units 2-3, first = 4 gives 2. Starting there must no longer fit.
        const Integer before = first >= 3 && IsLow(s[first - 2]) && IsHigh(s[first - 3]) ? first - 2 : first - 1;
        ASSERT_GE(FEdit->GetTextWidth(before, caret - before + 1, s), FEdit->Width() - m)
            << "width " << FEdit->Width() << " caret " << caret << " first " << first;
      }
    }
  }
}

// End in a long text, and typing after it, measure what shows: the
// characters measured do not grow with the text.
TEST_F(uQuarnEdit_Model, EndAndTypingInALongTextMeasureWhatShows) {
  // Rows are 1,000 and 10,000 characters; columns are End and typing.
  Int64 work[2][2] = {};
  for (int round = 0; round < 2; ++round) {
    FEdit->SetText(String(size_t(round == 0 ? 1000 : 10000), u'w'));
    // Reset after SetText, so only the work done by End and by typing is counted.
    FEdit->Measured = 0;
    Key(VK_END);
    work[round][0] = FEdit->Measured;
    Chars(u"abc");
    work[round][1] = FEdit->Measured - work[round][0];
  }
  for (int op = 0; op < 2; ++op) {
    EXPECT_GT(work[0][op], 0) << op;
    // Ten times the text may cost at most twice the measuring; the first check shows measuring
    // happened at all.
    EXPECT_LE(work[1][op], 2 * work[0][op]) << op;
  }
}

// ---------------------------------------------------------------------------

using uQnLocateObj = EditTest;

TEST_F(uQnLocateObj, ChangesOnlyOnEffectiveChangeAndCopies) {
  TQnLocateObj a, b;
  Integer changes = 0;
  a.SetOnChange([&](TObject*) { ++changes; });
  // X 0 and agLeft fire no change here, so they equal the current values.
  a.SetX(0);
  a.SetAlign(agLeft);
  EXPECT_EQ(changes, 0);
  a.SetX(5);
  a.SetX(5);
  EXPECT_EQ(changes, 1);
  b.SetX(5);
  b.SetY(7);
  b.SetAlign(agRight);
  // X is already 5, so only Y and Align change, which brings the count from 1 to 3.
  a.Assign(&b);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(a.Y(), 7);
  EXPECT_EQ(a.Align(), agRight);
  TQnSpaceSize s, t;
  t.SetActive(false);
  t.SetLeft(1);
  t.SetTop(2);
  t.SetRight(3);
  t.SetBottom(4);
  Integer spaceChanges = 0;
  s.SetOnChange([&](TObject*) { ++spaceChanges; });
  // Five events, one for each property t sets, so each differed from s.
  s.Assign(&t);
  EXPECT_EQ(spaceChanges, 5);
  EXPECT_FALSE(s.Active());
  EXPECT_EQ(s.Bottom(), 4);
  // The edit's own margins.
  EXPECT_EQ(FEdit->Space()->Left(), 4);
  EXPECT_EQ(FEdit->Space()->Top(), 6);
  EXPECT_EQ(FEdit->Space()->Right(), 4);
  EXPECT_EQ(FEdit->Space()->Bottom(), 6);
}

using uQnItemsInEdit = EditTest;

TEST_F(uQnItemsInEdit, RectsChangesRepaintsAndStreaming) {
  TQnEditItems* items = FEdit->EdItems();
  TQnEditItem* img = items->Add();
  img->SetKind(ikImage);
  img->SetImage(u"QuarnSearch_icon");
  img->Pos()->SetX(3);
  img->Pos()->SetY(4);
  // The found image gives a 14x14 rect at the item's position.
  EXPECT_EQ(img->GetRect(), TRect(3, 4, 3 + 14, 4 + 14));
  img->Pos()->SetAlign(agRight);
  img->Pos()->SetX(20);
  // With agRight, X counts back from the edit's 200-pixel width: 200 - 20 = 180.
  EXPECT_EQ(img->GetRect(), TRect(200 - 20, 4, 200 - 20 + 14, 4 + 14));
  TQnEditItem* button = items->Add();
  button->SetImage(u"NoSuchImage");
  button->Pos()->SetX(9);
  button->Pos()->SetY(2);
  // No image is found, so right and bottom stay 0 while left and top take the position.
  EXPECT_EQ(button->GetRect(), TRect(9, 2, 0, 0));
  TQnEditItem* text = items->Add();
  text->SetKind(ikText);
  text->Font()->SetSize(14);
  text->SetText(u"kg");
  TBitmap32 m;
  m.Font()->Assign(text->Font());
  // The reference is measured with a bitmap that uses the same font.
  EXPECT_EQ(text->GetRect(), TRect(0, 0, m.TextWidthW(u"kg"), m.TextHeightW(u"kg")));

  // Change events and repaints only on effective changes; the text of a
  // non-text item is stored silently.
  Integer changed = 0;
  img->SetOnChanged([&](TObject*) { ++changed; });
  FEdit->Repaints = 0;
  // Values equal to the current ones fire no event.
  img->SetImage(u"QuarnSearch_icon");
  img->SetVisible(true);
  EXPECT_EQ(changed, 0);
  img->SetText(u"silent");
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(FEdit->Repaints, 0);
  EXPECT_EQ(img->Text(), u"silent");
  // The first real change: one event and one repaint.
  img->SetVisible(false);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(FEdit->Repaints, 1);
  // Changes between BeginUpdate and EndUpdate repaint once, at EndUpdate.
  items->BeginUpdate();
  img->SetVisible(true);
  img->SetKind(ikButton);
  EXPECT_EQ(FEdit->Repaints, 1);
  items->EndUpdate();
  EXPECT_EQ(FEdit->Repaints, 2);
  // Removes the button; the items left are img and text.
  items->Delete(1);
  EXPECT_GT(FEdit->Repaints, 2);

  // Assign skips Enabled and the events.
  TQnEditItem* copy = items->Add();
  img->SetEnabled(false);
  img->SetCurosor(crHandPoint);
  img->SetTag(42);
  copy->Assign(img);
  EXPECT_TRUE(copy->Enabled());
  EXPECT_FALSE(Assigned(copy->OnChanged()));
  EXPECT_EQ(copy->Curosor(), crHandPoint);
  EXPECT_EQ(copy->Tag(), 42);
  EXPECT_EQ(copy->Pos()->Align(), agRight);
  EXPECT_EQ(items->HotIndex(), -1);
  // The new first item shifts the rest: inserted, img, text, copy, so the copy is index 3 and text
  // is index 2 below.
  TQnEditItem* inserted = items->Insert(0);
  EXPECT_EQ(inserted->Index(), 0);

  // The items, Curosor included, round-trip through a text form file.
  TQuarnEdit plain(nullptr);
  plain.SetName(u"Edit1");
  plain.SetEdItems(items);
  const std::string form = ComponentToText(&plain);
  // The form text uses the property name as spelled, Curosor.
  EXPECT_NE(form.find("Curosor = crHandPoint"), std::string::npos) << form;
  TQuarnEdit again(nullptr);
  TextToComponent(form, &again);
  ASSERT_EQ(again.EdItems()->Count(), items->Count());
  EXPECT_EQ(again.EdItems()->Items(3)->Curosor(), crHandPoint);
  EXPECT_EQ(again.EdItems()->Items(3)->Pos()->X(), 20);
  EXPECT_EQ(again.EdItems()->Items(2)->Text(), u"kg");
}

}  // namespace

}  // namespace t_u_quarn_edit_model_test
