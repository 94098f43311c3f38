/*
 * Tests for the text form of component streams: converting between text and the binary "TPF0"
 * form, loading components from text, and writing them back. Most tests require byte-identical
 * round trips: text to binary to text, and binary to text to binary. The tests also check the
 * exact binary tags, float spellings, and that the program's locale changes nothing. Syntax errors
 * must name their line. Hex data is checked against HexReference, a simple pair-by-pair decoder,
 * on random and damaged inputs. The fixture registers the test classes and clears the journal
 * before every test.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>

#include "tests/common/TestSupport.h"
#include "tests/platform/streaming/TestClasses.h"

namespace t_form_text_test {

using namespace vcl;
using namespace strtest;

namespace {

// Joins the lines with CRLF, the line end the writer produces, so built text can be compared byte
// for byte with converter output.
std::string Lines(std::initializer_list<const char*> lines) {
  std::string r;
  for (const char* l : lines) r += std::string(l) + "\r\n";
  return r;
}

// A form with nested components and a value of every kind, in the layout
// the writer produces.
std::string FullForm() {
  // Two parts of this text are checked against the loaded values. W2's caption is written as two
  // quoted pieces joined by "+", and reads back as 64 'a's then "bbb". W1's Blob spans two lines
  // and holds 34 bytes: 00 to 1F, then FF and 80.
  return Lines({
      "object Panel1: TPanelForm",
      "  Tag = 3",
      "  object W1: TWidget",
      "    Width = 120",
      "    Big = 5000000000",
      "    Shade = shDark",
      "    Shades = [shNone, shDeep]",
      "    Visible = False",
      "    Ratio = 0.1",
      "    Scale = 1.5s",
      "    When = 45000.25d",
      "    Price = 12345c",
      "    Caption = 'Gr'#252#223'e '#1055#1088#1080#1074#1077#1090' '#39'q'#39",
      "    Hot = 'x'",
      "    Style.Size = 12",
      "    Style.Face = 'Mono'",
      "    Columns = <",
      "      item",
      "        Width = 10",
      "        Title = 'First'",
      "      end",
      "      item",
      "        Title = 'Second'",
      "      end>",
      "    Buddy = W2",
      "    OnClick = WidgetClick",
      "    EdgeTop = -300",
      "    Glow = 3",
      "    Note = 'kept'",
      "    Tint = []",
      "    Partner = W2",
      "    Box.Left = 4",
      "    Box.Label = 'in a box'",
      "    OnSpin = WidgetClick",
      "    Blob = {",
      "      000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F",
      "      FF80}",
      "    Notes = (",
      "      'one'",
      "      'two')",
      "  end",
      "  object W2: TWideWidget",
      "    Big = 0",
      "    Caption = ",
      "      'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' +",
      "      'bbb'",
      "    Blob = {0A0B}",
      "  end",
      "end",
  });
}

class Platform_FormText : public ::testing::Test {
 protected:
  // Journal is cleared so that entries from an earlier test cannot appear in this one.
  void SetUp() override {
    RegisterTestClasses();
    Journal().clear();
  }
};

TEST_F(Platform_FormText, TextBinaryTextIsByteIdentical) {
  std::string text = FullForm();
  std::string bin = TextToBinary(text);
  // Every binary form starts with the four-byte signature "TPF0".
  ASSERT_EQ(bin.substr(0, 4), "TPF0");
  EXPECT_EQ(BinaryToText(bin), text);
  // And the binary form survives the text form unchanged.
  EXPECT_EQ(TextToBinary(BinaryToText(bin)), bin);

  // Identifiers as a designer's binary form holds them come out as they are
  // and read back to the same bytes, with the resource header too.
  std::string refs = Lines({"object W1: TWidget", "  PopupMenu = .Owner", "  Buddy = Frame1..Edit.", "end"});
  std::string refsBin = TextToBinary(refs);
  EXPECT_NE(refsBin.find(".Owner"), std::string::npos);
  EXPECT_EQ(BinaryToText(refsBin), refs);
  TMemoryStream in, res;
  in.WriteBuffer(refs.data(), static_cast<Integer>(refs.size()));
  in.SetPosition(0);
  ObjectTextToResource(&in, &res);
  std::string resBytes(static_cast<const char*>(res.Memory()), static_cast<size_t>(res.Size()));
  EXPECT_EQ(resBytes.substr(resBytes.size() - refsBin.size()), refsBin);
  // BinaryToText also accepts the form with the resource header in front and yields the same text.
  EXPECT_EQ(BinaryToText(resBytes), refs);
}

TEST_F(Platform_FormText, ComponentsReadFromTextWriteTheSameText) {
  std::unique_ptr<TComponent> root(LoadText(FullForm()));
  auto* form = dynamic_cast<TPanelForm*>(root.get());
  ASSERT_NE(form, nullptr);
  auto* w1 = dynamic_cast<TWidget*>(form->FindComponent(u"W1"));
  auto* w2 = dynamic_cast<TWideWidget*>(form->FindComponent(u"W2"));
  ASSERT_TRUE(w1 && w2);
  EXPECT_EQ(form->Tag(), 3);
  EXPECT_EQ(w1->Width(), 120);
  EXPECT_EQ(w1->Big(), 5000000000LL);
  EXPECT_EQ(w1->Shade(), shDark);
  EXPECT_EQ(w1->Shades(), (TShades{shNone, shDeep}));
  EXPECT_FALSE(w1->Visible());
  EXPECT_EQ(w1->Ratio(), 0.1);
  EXPECT_EQ(w1->Scale(), 1.5f);
  EXPECT_EQ(w1->When(), 45000.25);
  EXPECT_DOUBLE_EQ(w1->Price(), 1.2345);
  EXPECT_EQ(w1->Caption(), u"Gr\u00FC\u00DFe \u041F\u0440\u0438\u0432\u0435\u0442 'q'");
  EXPECT_EQ(w1->Hot(), u'x');
  EXPECT_EQ(w1->Style()->Size(), 12);
  EXPECT_EQ(w1->Style()->Face(), u"Mono");
  ASSERT_EQ(w1->Columns()->Count(), 2);
  EXPECT_EQ(static_cast<TColumn*>(w1->Columns()->Items(0))->Width(), 10);
  EXPECT_EQ(static_cast<TColumn*>(w1->Columns()->Items(1))->Width(), 64);
  EXPECT_EQ(static_cast<TColumn*>(w1->Columns()->Items(1))->Title(), u"Second");
  EXPECT_EQ(w1->Buddy(), w2);
  ASSERT_TRUE(Assigned(w1->OnClick()));
  // OnClick was read as the name WidgetClick and bound on the form, so calling it raises the
  // form's Clicks counter.
  w1->OnClick()(w1);
  EXPECT_EQ(form->Clicks, 1);
  // The text property EdgeTop lands in Edge(1).
  EXPECT_EQ(w1->Edge(1), -300);
  ASSERT_EQ(w1->Blob.size(), 34u);
  EXPECT_EQ(w1->Blob[31], 0x1F);
  EXPECT_EQ(w1->Blob[32], 0xFF);
  EXPECT_EQ(w1->Notes, (std::vector<String>{u"one", u"two"}));
  // W2's text has no Width, so 200 is what a TWideWidget holds without one.
  EXPECT_EQ(w2->Width(), 200);
  EXPECT_EQ(w2->Caption(), String(64, u'a') + u"bbb");

  EXPECT_EQ(ComponentToText(form), FullForm());

  // Values kept without behaviour read as any others, copy with their
  // object, and a kept reference goes with the component it names.
  EXPECT_EQ(GetOrdProp(w1, u"Glow"), 3);
  // Glow appears only under W1, so W2 reports -1, the value it holds when the stream gives none.
  EXPECT_EQ(GetOrdProp(w2, u"Glow"), -1);
  EXPECT_EQ(GetStrProp(w1, u"Note"), u"kept");
  EXPECT_EQ(GetSetProp(w1, u"Tint"), u"");
  auto* box = dynamic_cast<TKeptBox*>(GetObjectProp(w1, u"Box"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(GetStrProp(box, u"Label"), u"in a box");
  TKeptBox copy;
  copy.Assign(box);
  EXPECT_EQ(GetOrdProp(&copy, u"Left"), 4);
  // Glow refuses a value outside its range with ERangeError rather than truncating it.
  EXPECT_THROW(SetOrdProp(w1, u"Glow", INT64_MAX), ERangeError);
  EXPECT_EQ(GetObjectProp(w1, u"Partner"), w2);
  // Deleting W2 clears W1's Partner reference to nullptr instead of leaving it pointing at the
  // freed component.
  delete w2;
  EXPECT_EQ(GetObjectProp(w1, u"Partner"), nullptr);
}

// A program that set a locale of its own with setlocale (a comma for the
// decimal point) still reads and writes form files with a point.
TEST_F(Platform_FormText, TheProgramsLocaleChangesNoNumber) {
  const std::string text = FullForm();
  const std::string bin = TextToBinary(text);
  for (const char* name : qntest::kOtherLocales) {
    SCOPED_TRACE(name);
    // TProgramLocale switches the program's locale by name. Ok() is false when the machine does
    // not have that locale, and the test stops there.
    qntest::TProgramLocale locale(name);
    ASSERT_TRUE(locale.Ok()) << "the machine lacks the locale (scripts/setup generates it)";
    // Under each locale, conversion, loading and writing must give the same bytes as with the
    // default locale, so a comma decimal point must never leak in.
    EXPECT_EQ(TextToBinary(text), bin);
    EXPECT_EQ(BinaryToText(bin), text);
    std::unique_ptr<TComponent> root(LoadText(text));
    auto* w1 = dynamic_cast<TWidget*>(root->FindComponent(u"W1"));
    ASSERT_NE(w1, nullptr);
    EXPECT_EQ(w1->Ratio(), 0.1);
    EXPECT_EQ(w1->Scale(), 1.5f);
    EXPECT_EQ(ComponentToText(root.get()), text);
  }
}

TEST_F(Platform_FormText, LayoutOfEmptyAndShortValues) {
  // Covers the header forms "inherited" with an index, "inline" and an object without a name. It
  // also covers empty collections, lists, sets, strings and binary data, nested lists, extreme
  // integers and several float spellings.
  std::string text = Lines({
      "inherited Form1: TForm1 [2]",
      "  Items = <>",
      "  List = ()",
      "  Nested = (",
      "    (",
      "      1",
      "      2)",
      "    ())",
      "  Set = []",
      "  Empty = ''",
      "  Data = {}",
      "  Id = Form2.Button1",
      "  Tags = <",
      "    item [3]",
      "    end>",
      "  Flag = True",
      "  Nothing = nil",
      "  Huge = -9223372036854775808",
      "  Exact = 0.3333333333333333333",
      "  Tiny = 1.5E-7",
      "  Large = 1E20",
      "  NegZero = -0.0",
      "  inline Frame1: TFrame",
      "  end",
      "  object TBareClass",
      "  end",
      "end",
  });
  // Passing means each of these spellings survives text to binary and back unchanged, including
  // "-0.0" and the 19 decimals of Exact.
  EXPECT_EQ(BinaryToText(TextToBinary(text)), text);
}

TEST_F(Platform_FormText, BinaryValueTagsAreThePlatformsTags) {
  // In the expected bytes, each string has a length byte first: 02 "TB", 01 "A". 1000 does not fit
  // one byte, so it takes tag 03 then E8 03, low byte first. 'x' takes tag 06 and length 1. True
  // is the single tag 09. The two zero bytes end the property list and the child list.
  std::string bin = TextToBinary(Lines({"object A: TB", "  I = 1000", "  S = 'x'", "  F = True", "end"}));
  const char expected[] =
      "TPF0\x02TB\x01" "A"
      "\x01I\x03\xE8\x03"
      "\x01S\x06\x01x"
      "\x01" "F\x09"
      "\x00\x00";
  EXPECT_EQ(bin, std::string(expected, sizeof expected - 1));
  // 1.0 as a 10-byte extended: mantissa 8000000000000000, exponent 3FFF.
  std::string f = TextToBinary(Lines({"object A: TB", "  V = 1.0", "end"}));
  const unsigned char one[] = {5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  // Offset 11 skips "TPF0" (4 bytes), 02 "TB" (3), 01 "A" (2) and 01 "V" (2). Next come tag 5 and
  // ten bytes: the eight mantissa bytes low first, then the exponent 3FFF as FF 3F.
  EXPECT_EQ(f.substr(11, 11), std::string(reinterpret_cast<const char*>(one), 11));
  std::string w = TextToBinary(Lines({"object A: TB", "  V = #1234", "  C = 5c", "  P = [a]", "end"}));
  // #1234 is one wide character: 1234 is 0x04D2, so the tag is followed by a 32-bit length of 1
  // and then D2 04.
  EXPECT_NE(w.find(std::string("\x12\x01\x00\x00\x00\xD2\x04", 7)), std::string::npos);  // vaWString
  // "5c" stores the written number itself as the raw 64-bit currency value: 5, not 5 × 10000. This
  // matches Price = 12345c reading as 1.2345.
  EXPECT_NE(w.find(std::string("\x10\x05\x00\x00\x00\x00\x00\x00\x00", 9)), std::string::npos);  // vaCurrency
  // A set is stored as its tag, then each member as a length-prefixed name ("a" is 01 61), then a
  // zero.
  EXPECT_NE(w.find(std::string("\x0B\x01" "a\x00", 4)), std::string::npos);  // vaSet
}

TEST_F(Platform_FormText, FloatsSurviveTheTextForm) {
  // A fixed seed makes every run draw the same 500 values, so a failure can be repeated.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mant(-1, 1);
  std::uniform_int_distribution<int> exp(-300, 300);
  for (int i = 0; i < 500; ++i) {
    TMemoryStream ms;
    Extended hi = static_cast<Extended>(mant(rng));
    // The part scaled by 1e-17 lies below double precision, so only an extended that keeps all its
    // digits through the text form passes.
    Extended lo = static_cast<Extended>(mant(rng)) * 1e-17L;
    Extended x = std::ldexp(hi + lo, exp(rng) % 60);
    double dm = mant(rng);
    double d = std::ldexp(dm, exp(rng));
    double sm = mant(rng);
    // The exponent stays within -99 to 99, so every single lies well inside float range and none
    // overflows.
    float s = static_cast<float>(std::ldexp(sm, exp(rng) % 100));
    {
      // Writes a minimal form by hand: signature, class "T", an empty name, three properties, then
      // two list ends (properties, then children).
      TWriter w(&ms);
      w.WriteSignature();
      w.WriteStr(u"T");
      w.WriteStr(u"");
      w.WriteStr(u"X");
      w.WriteFloat(x);
      w.WriteStr(u"D");
      w.WriteDate(d);
      w.WriteStr(u"S");
      w.WriteSingle(s);
      w.WriteListEnd();
      w.WriteListEnd();
    }
    std::string bin(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
    std::string text = BinaryToText(bin);
    // Every value comes back the same, and with the same value type.
    std::string back = TextToBinary(text);
    TMemoryStream bs;
    bs.WriteBuffer(back.data(), static_cast<Integer>(back.size()));
    bs.SetPosition(0);
    TReader r(&bs);
    r.ReadSignature();
    TFilerFlags flags;
    Integer pos;
    // The reads must follow the written order: prefix, class name, object name, property name,
    // then the value, with each value name skipped before its value.
    r.ReadPrefix(flags, pos);
    r.ReadStr();
    r.ReadStr();
    r.ReadStr();
    ASSERT_EQ(r.ReadFloat(), x) << text;
    r.ReadStr();
    ASSERT_EQ(r.ReadDate(), d) << text;
    r.ReadStr();
    ASSERT_EQ(r.ReadSingle(), s) << text;
    // Besides the values matching, the whole binary form must come back byte for byte, so the
    // value tags are kept too.
    ASSERT_EQ(back, bin) << text;
  }
  // Infinities and NaN, which setters take: the text the writer spells for
  // them reads back as the same values of the same types.
  const Extended inf = std::numeric_limits<Extended>::infinity(), nan = std::numeric_limits<Extended>::quiet_NaN();
  for (Extended v : {inf, -inf, nan}) {
    TMemoryStream ms;
    {
      TWriter w(&ms);
      w.WriteSignature();
      w.WriteStr(u"T");
      w.WriteStr(u"");
      w.WriteStr(u"X");
      w.WriteFloat(v);
      w.WriteStr(u"D");
      w.WriteDate(static_cast<TDateTime>(v));
      w.WriteStr(u"S");
      w.WriteSingle(static_cast<Single>(v));
      w.WriteListEnd();
      w.WriteListEnd();
    }
    std::string bin(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
    std::string text = BinaryToText(bin);
    const std::string name = std::isnan(v) ? "NAN" : v < 0 ? "-INF" : "INF";
    EXPECT_NE(text.find("X = " + name + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("D = " + name + "d\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("S = " + name + "s\r\n"), std::string::npos) << text;
    ASSERT_EQ(TextToBinary(text), bin) << text;
  }
  // A component holding them is written and read back whole.
  {
    TWidget w(nullptr);
    w.SetName(u"W");
    w.SetRatio(-static_cast<double>(inf));
    w.SetScale(static_cast<float>(1e39));
    w.SetWhen(static_cast<double>(nan));
    const std::string text = ComponentToText(&w);
    std::unique_ptr<TComponent> c(LoadText(text));
    auto* back = dynamic_cast<TWidget*>(c.get());
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(back->Ratio(), -static_cast<double>(inf));
    EXPECT_EQ(back->Scale(), static_cast<float>(inf));
    EXPECT_TRUE(std::isnan(back->When()));
    EXPECT_EQ(ComponentToText(back), text);
  }
  // Names that only look like them stay names; a sign before any other
  // name is no value.
  for (const char* value : {"INFINITY", "NANs2", "INFx", "Inf"}) {
    // These are plain identifiers: only the exact spellings count as special values.
    std::string text = Lines({"object A: TB", std::string("  X = ").append(value).c_str(), "end"});
    std::string bin = TextToBinary(text);
    EXPECT_EQ(BinaryToText(bin), text) << value;
  }
  for (const char* value : {"-NAN", "-Foo", "-INFINITY", "-"}) {
    std::string text = Lines({"object A: TB", std::string("  X = ").append(value).c_str(), "end"});
    // A minus sign is accepted only before a number or one of those exact special spellings;
    // anything else throws EParserError.
    EXPECT_THROW(TextToBinary(text), EParserError) << value;
  }
}

// Whole-number floats are where a text form most easily turns a float into
// an integer; both directions must be lossless, value type included.
TEST_F(Platform_FormText, WholeNumberFloatsKeepTheirValueType) {
  // 1e17, 999999999999999999, 1e18 and 1e19 sit around the point where a whole number might be
  // spelled with an exponent or read back as an integer.
  const Extended values[] = {0.0L, 1.0L, -1.0L, 43002.0L, 1e17L, 999999999999999999.0L, 1e18L, -1e18L,
                             1e19L, 1e25L, 1e300L, 0.5L, -2.25L, 1.0L / 3, 12345678.125L};
  for (Extended v : values) {
    TMemoryStream ms;
    {
      TWriter w(&ms);
      w.WriteSignature();
      w.WriteStr(u"T");
      w.WriteStr(u"");
      w.WriteStr(u"X");
      w.WriteFloat(v);
      w.WriteStr(u"S");
      // Values of 1e38 or more do not fit a Single, so 1.0f stands in for them there.
      w.WriteSingle(std::fabs(v) < 1e38L ? static_cast<Single>(v) : 1.0f);
      w.WriteStr(u"W");
      w.WriteDate(static_cast<Double>(v));
      w.WriteStr(u"C");
      // fmod keeps the raw currency below 9e18, inside Int64 range, which ends near 9.22e18.
      w.WriteCurrencyRaw(static_cast<Int64>(std::fmod(v, 9e18L)));
      w.WriteListEnd();
      w.WriteListEnd();
    }
    std::string bin(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size()));
    std::string text = BinaryToText(bin);
    std::string again = TextToBinary(text);
    ASSERT_EQ(again, bin) << text;
    EXPECT_EQ(BinaryToText(again), text);
    EXPECT_EQ(TextToBinary(BinaryToText(again)), bin) << text;
    // No suffixed whole number below 1E18 is spelled with an exponent.
    if (v == std::trunc(v) && std::fabs(v) < 1e17L) {
      for (const char* suffix : {"s\r", "d\r"}) {
        // Finds the first single ("s") and date ("d") values. The token between the preceding
        // blank and the suffix must contain no 'E'; for 43002, "43002s" passes.
        size_t end = text.find(suffix);
        ASSERT_NE(end, std::string::npos) << text;
        size_t start = text.rfind(' ', end);
        EXPECT_EQ(text.substr(start + 1, end - start - 1).find('E'), std::string::npos) << text;
      }
    }
  }
  // The platform's spelling of a whole extended value.
  TMemoryStream ms;
  {
    TWriter w(&ms);
    w.WriteSignature();
    w.WriteStr(u"T");
    w.WriteStr(u"");
    w.WriteStr(u"X");
    w.WriteFloat(1);
    w.WriteStr(u"W");
    w.WriteDate(34700);
    w.WriteListEnd();
    w.WriteListEnd();
  }
  std::string text = BinaryToText(std::string(static_cast<const char*>(ms.Memory()), static_cast<size_t>(ms.Size())));
  // A whole extended is spelled with eighteen decimals; a whole date is spelled with none.
  EXPECT_NE(text.find("X = 1.000000000000000000\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("W = 34700d\r\n"), std::string::npos) << text;
}

TEST_F(Platform_FormText, SyntaxErrorsNameTheLine) {
  struct Case { std::string text; const char* line; };
  const Case cases[] = {
      {Lines({"object A: TB", "  X = 'open", "end"}), "on line 2"},
      {Lines({"object A: TB", "  X = 1", "  Y = =", "end"}), "on line 3"},
      // The text ends inside an object: the object whose 'end' is missing.
      {Lines({"object A: TB", "  X = 1"}), "An 'end' is missing for the object opened on line 1"},
      {Lines({"object A: TB", "  X = 1", "  object C: TB", "    Y = 2", "  end"}),
       "An 'end' is missing for the object opened on line 1"},
      {Lines({"object A: TB", "  object C: TB", "    X = 1"}), "An 'end' is missing for the object opened on line 2"},
      {Lines({"object A: TB", "  X = {0G}", "end"}), "on line 2"},
      {Lines({"object A: TB", "  X = (1 2", "end"}), "on line 4"},
      {Lines({"object A: TB", "  X = <", "  itm", "end>", "end"}), "on line 3"},
      {Lines({"object A: TB", "  X = #99999", "end"}), "on line 2"},
      {Lines({"object A: TB", "  X = 99999999999999999999", "end"}), "on line 2"},
      {Lines({"thing A: TB", "end"}), "on line 1"},
      {Lines({"object A: TB", "  X = [a b]", "end"}), "on line 2"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // A class name whose length byte would read as a prefix.
  all.push_back({"object A: T" + std::string(239, 'x') + "\r\nend\r\n", "on line 1"});
  // Over-long names are reported where they start, not where the parser
  // stood when the name was complete.
  const std::string longName(300, 'n');
  all.push_back({"object " + longName + ": TB\r\n  X = 1\r\nend\r\n", "on line 1"});
  all.push_back({"object A: TB\r\n  " + longName + "\r\n  = 1\r\nend\r\n", "on line 2"});
  all.push_back({"object A: TB\r\n  Font." + longName + "\r\n  = 1\r\nend\r\n", "on line 2"});
  all.push_back({"object A: TB\r\n  S = [a,\r\n  " + longName + "\r\n  ]\r\nend\r\n", "on line 3"});
  // Each text must throw EParserError, and the message must contain the expected phrase.
  for (const Case& c : all) {
    try {
      TextToBinary(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EParserError& e) {
      EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos) << e.what() << " for " << c.text;
    }
  }
}

TEST_F(Platform_FormText, ReadsLineFeedsUtf8AndBom) {
  std::string text = "\xEF\xBB\xBFobject W: TWidget\n  Caption = 'Gr\xC3\xBC\xC3\x9F" "e'\n  Width = $10\nend\n";
  std::unique_ptr<TComponent> c(LoadText(text));
  auto* w = dynamic_cast<TWidget*>(c.get());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Caption(), u"Gr\u00FC\u00DFe");
  EXPECT_EQ(w->Width(), 16);
  EXPECT_EQ(ComponentToText(w), Lines({"object W: TWidget", "  Width = 16", "  Big = 0",
                                       "  Caption = 'Gr'#252#223'e'", "end"}));
}

}  // namespace

namespace {
// Binary data read pair by pair, blanks between pairs: the bytes, or the
// line of the pair that is wrong.
std::pair<TBytes, Integer> HexReference(const std::string& t) {
  TBytes r;
  Integer line = 1;
  size_t p = 1;  // after "{"
  auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  for (;;) {
    while (p < t.size() && static_cast<unsigned char>(t[p]) <= ' ') line += t[p++] == '\n';
    if (p >= t.size()) return {{}, line};
    if (t[p] == '}') return {r, 0};
    if (p + 1 >= t.size() || !hex(t[p]) || !hex(t[p + 1])) return {{}, line};
    r.push_back(static_cast<Byte>(std::stoi(t.substr(p, 2), nullptr, 16)));
    p += 2;
  }
}
}  // namespace

TEST_F(Platform_FormText, BinaryDataReadsLikePairByPair) {
  std::mt19937 rng(138);
  const char alphabet[] = "0123456789abcdefABCDEF";
  for (int round = 0; round < 3000; ++round) {
    std::string t = "{";
    // Up to 199 pairs, with blanks or line breaks only between pairs, never inside one.
    const int pairs = int(rng() % 200);
    for (int i = 0; i < pairs; ++i) {
      t += alphabet[rng() % 22];
      t += alphabet[rng() % 22];
      if (rng() % 16 == 0) t += rng() % 2 ? "\r\n  " : " ";
    }
    t += "}\n";
    // Some texts are spoiled: an odd digit, a character that is no digit,
    // a lost brace.
    switch (rng() % 5) {
      case 0: t.insert(1 + rng() % (t.size() - 1), 1, 'a'); break;
      case 1: t[1 + rng() % (t.size() - 1)] = "g}\n "[rng() % 4]; break;
      case 2: t.erase(t.find('}')); break;
      default: break;
    }
    const auto [bytes, line] = HexReference(t);
    try {
      TParser p(t);
      const TBytes got = p.HexToBinary();
      // The parser and the reference must agree. Either both accept with the same bytes, or both
      // reject naming the same line.
      EXPECT_EQ(line, 0) << t;
      EXPECT_EQ(got, bytes) << t;
    } catch (const EParserError& e) {
      EXPECT_NE(line, 0) << e.what() << " for " << t;
      EXPECT_EQ(std::string(e.what()), "Invalid binary value on line " + std::to_string(line)) << t;
    }
  }
}

// Pictures come as long runs of digits, 64 to a line: decoded many digits
// at a time, in place from text the parser does not own (kept here in a
// buffer of its exact size, so a read past its end is caught), and through
// the form converter, which fills the binary value where it stands.
TEST_F(Platform_FormText, LongBinaryRunsReadLikePairByPair) {
  std::mt19937 rng(1380);
  const char alphabet[] = "0123456789abcdefABCDEF";
  for (int round = 0; round < 600; ++round) {
    std::string t = "{";
    const int pairs = int(rng() % 700);
    // Two rounds in three use 32 pairs per line, the 64 digits the writer puts on a line; the rest
    // use 1 to 40 pairs.
    const int perLine = rng() % 3 ? 32 : int(1 + rng() % 40);
    for (int i = 0; i < pairs; ++i) {
      if (i % perLine == 0) t += "\r\n      ";
      t += alphabet[rng() % 22];
      t += alphabet[rng() % 22];
    }
    t += "}";
    switch (rng() % 6) {
      case 0: t[1 + rng() % (t.size() - 1)] = "g}\n x"[rng() % 5]; break;
      case 1: t.insert(1 + rng() % (t.size() - 1), 1, 'F'); break;
      case 2: t.pop_back(); break;  // no closing brace, the text just ends
      default: break;
    }
    const auto [bytes, line] = HexReference(t);
    std::unique_ptr<char[]> exact(new char[t.size()]);
    std::memcpy(exact.get(), t.data(), t.size());
    try {
      TParser p(exact.get(), t.size());
      std::vector<Byte> got(p.HexCapacity() + 1, 0xEE);
      const size_t n = p.HexToBinary(got.data());
      EXPECT_EQ(line, 0) << t;
      EXPECT_LE(n, got.size() - 1) << t;
      EXPECT_EQ(got[got.size() - 1], 0xEE) << "written past the room it asked for: " << t;
      got.resize(n);
      EXPECT_EQ(TBytes(got.begin(), got.end()), bytes) << t;
    } catch (const EParserError& e) {
      EXPECT_NE(line, 0) << e.what() << " for " << t;
      EXPECT_EQ(std::string(e.what()), "Invalid binary value on line " + std::to_string(line)) << t;
    }
    // Only texts that decode cleanly and whose sole '}' is the last character go into a form. A
    // '}' placed earlier decodes cleanly but leaves trailing characters.
    if (line != 0 || t.find('}') != t.size() - 1) continue;
    // The same value inside a form: tag, length, bytes.
    const std::string bin = TextToBinary("object A: TB\r\n  Blob = " + t + "\r\nend\r\n");
    // The property name is preceded by its length byte 4 and followed by the vaBinary tag; a
    // 4-byte length and the raw bytes come next.
    const std::string head = std::string("\x04" "Blob", 5) + char(vaBinary);
    const size_t at = bin.find(head);
    ASSERT_NE(at, std::string::npos);
    int32_t len = 0;
    std::memcpy(&len, bin.data() + at + head.size(), 4);
    ASSERT_EQ(size_t(len), bytes.size());
    EXPECT_EQ(bin.substr(at + head.size() + 4, bytes.size()), std::string(bytes.begin(), bytes.end()));
    // The +2 is the two zero bytes ending the property list and the child list, so nothing else is
    // written after the data.
    EXPECT_EQ(bin.size(), at + head.size() + 4 + bytes.size() + 2) << "the list ends follow the bytes";
  }
}

}  // namespace t_form_text_test
