/*
 * Unit tests for the runtime library layer: metaclasses and the class registry, checked casts,
 * event delegates, enum sets, rounding and integer helpers, UTF-8 and system-name conversion,
 * exceptions, and rectangle helpers. Each test builds small local values and checks results with
 * gtest expectations. The registry test unregisters what it registers, so later lookups do not see
 * TDog.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "platform/rtl/Math.h"
#include "platform/rtl/System.h"
#include "platform/rtl/SystemNames.h"

namespace t_system_test {

using namespace vcl;

namespace {

// Holds the owner passed to its constructor, so Create(&dog) can be checked to forward its
// argument. Handler and Other add different amounts, so the call count shows which bound method
// ran.
class TAnimal : public TObject {
  QN_CLASS_CREATE(TAnimal, TObject, TObject)
 public:
  explicit TAnimal(TObject* owner) : Owner(owner) {}
  TObject* Owner;
  int Calls = 0;
  void Handler(TObject*) { ++Calls; }
  void Other(TObject*) { Calls += 10; }
};

class TDog : public TAnimal {
  QN_CLASS_CREATE(TDog, TAnimal, TObject)
 public:
  using TAnimal::TAnimal;
};

// ckFar = 200 puts one member far past the first three, so the set must hold values outside a
// small bit range.
enum class TColorKind { ckRed, ckGreen, ckBlue, ckFar = 200 };

}  // namespace

TEST(Platform_System, MetaclassesCarryNameParentAndConstructor) {
  TDog dog(nullptr);
  EXPECT_EQ(dog.ClassName(), u"TDog");
  EXPECT_EQ(dog.ClassParent(), TAnimal::StaticClass());
  EXPECT_TRUE(dog.InheritsFrom(TObject::StaticClass()));
  EXPECT_FALSE(TAnimal::StaticClass()->InheritsFrom(TDog::StaticClass()));

  TClass cls = TDog::StaticClass();
  std::unique_ptr<TObject> made(cls->Create(&dog));
  EXPECT_EQ(made->ClassType(), TDog::StaticClass());
  EXPECT_EQ(static_cast<TDog*>(made.get())->Owner, &dog);
  EXPECT_THROW(TObject::StaticClass()->Create(), EAbstractError);
}

TEST(Platform_System, ClassRegistryFindsByExactName) {
  RegisterClass(TDog::StaticClass());
  EXPECT_EQ(GetClass(u"TDog"), TDog::StaticClass());
  EXPECT_EQ(GetClass(u"tdog"), nullptr);
  EXPECT_THROW(FindClass(u"TCat"), EClassNotFound);
  UnRegisterClass(TDog::StaticClass());
  EXPECT_EQ(GetClass(u"TDog"), nullptr);
}

TEST(Platform_System, CheckedCasts) {
  TDog dog(nullptr);
  TObject* o = &dog;
  EXPECT_EQ(As<TAnimal>(o), &dog);
  EXPECT_THROW(As<Exception>(o), EInvalidCast);
  EXPECT_EQ(As<TAnimal>(static_cast<TObject*>(nullptr)), nullptr);
  EXPECT_TRUE(Is<TAnimal>(o));
  EXPECT_FALSE(Is<Exception>(o));
}

TEST(Platform_System, EventsCompareByObjectAndMethod) {
  TAnimal a(nullptr), b(nullptr);
  TNotifyEvent e1(&a, &TAnimal::Handler), e2 = MakeEvent(&a, &TAnimal::Handler);
  TNotifyEvent e3(&b, &TAnimal::Handler), e4(&a, &TAnimal::Other), none;
  EXPECT_TRUE(e1 == e2);
  EXPECT_FALSE(e1 == e3);
  EXPECT_FALSE(e1 == e4);
  EXPECT_FALSE(Assigned(none));
  EXPECT_TRUE(none == nullptr);
  e1(nullptr);
  e4(nullptr);
  // e1 adds 1 and e4 adds 10, both on the same object a, giving 11.
  EXPECT_EQ(a.Calls, 11);

  int hits = 0;
  // Two lambdas with identical bodies compare unequal, while a copy compares equal to its source.
  // Only the copy is called, so hits ends at 1.
  TNotifyEvent l1([&](TObject*) { ++hits; }), l2([&](TObject*) { ++hits; });
  TNotifyEvent l1copy = l1;
  EXPECT_TRUE(l1 == l1copy);
  EXPECT_FALSE(l1 == l2);
  l1copy(nullptr);
  EXPECT_EQ(hits, 1);
}

TEST(Platform_System, SetsOfEnumerations) {
  using S = TSet<TColorKind>;
  S a{TColorKind::ckRed, TColorKind::ckBlue}, b{TColorKind::ckBlue, TColorKind::ckFar};
  EXPECT_TRUE(a.Contains(TColorKind::ckRed));
  EXPECT_FALSE(a.Contains(TColorKind::ckGreen));
  // The union is {red, blue, far}; blue is in both sets and counts once.
  EXPECT_EQ((a + b).Count(), 3);
  EXPECT_EQ(a * b, S{TColorKind::ckBlue});
  EXPECT_EQ(a - b, S{TColorKind::ckRed});
  EXPECT_TRUE(S{TColorKind::ckBlue} <= a);
  EXPECT_FALSE(b <= a);
  // ckRed is 0 and ckBlue is 2, so bits 0 and 2 give 0b101. FromBits(0b110) sets bits 1 and 2,
  // which are green and blue.
  EXPECT_EQ(a.Bits(), 0b101u);
  EXPECT_EQ(S::FromBits(0b110), (S{TColorKind::ckGreen, TColorKind::ckBlue}));
  std::vector<TColorKind> seen(b.begin(), b.end());
  ASSERT_EQ(seen.size(), 2u);
  // Iteration runs in value order, so ckFar comes after ckBlue.
  EXPECT_EQ(seen[1], TColorKind::ckFar);
  EXPECT_TRUE(S{}.empty());
}

TEST(Platform_System, RoundingRulesAreDefinedEverywhere) {
  // Ties go to the even neighbour: 2.5 gives 2, -2.5 gives -2 and 3.5 gives 4.
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(-2.5), -2);
  EXPECT_EQ(Round(3.5), 4);
  // This is the largest double below 0.5, so it must give 0. Adding 0.5 and then flooring would
  // give 1.
  EXPECT_EQ(Round(0.49999999999999994), 0);
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Floor(-2.5), -3);
  EXPECT_EQ(Ceil(-2.5), -2);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN and out-of-range values saturate to the Int64 limits, with NaN going to the minimum. Floor
  // saturates the same way, but to the Integer limits.
  EXPECT_EQ(Round(nan), std::numeric_limits<Int64>::min());
  EXPECT_EQ(Round(1e30), std::numeric_limits<Int64>::max());
  EXPECT_EQ(Round(-1e30), std::numeric_limits<Int64>::min());
  EXPECT_EQ(Floor(1e30), std::numeric_limits<Integer>::max());
  EXPECT_EQ(Floor(nan), std::numeric_limits<Integer>::min());
  // Shr shifts in zeros, so 32 one-bits shifted right by 28 leave 15. Sar keeps the sign, so -16
  // becomes -4. Div truncates toward zero and Mod takes the sign of the dividend.
  EXPECT_EQ(Shr(-1, 28), 15);
  EXPECT_EQ(Sar(-16, 2), -4);
  EXPECT_EQ(Div(-7, 2), -3);
  EXPECT_EQ(Mod(-7, 2), -1);
  EXPECT_THROW(Div(1, 0), EDivByZero);
}

TEST(Platform_System, Utf8RoundTripAndRepair) {
  String s = u"A\u00e9\u4e2d\U0001F600";
  EXPECT_EQ(FromUtf8(ToUtf8(s)), s);
  // A lone high surrogate encodes as U+FFFD, whose bytes are EF BF BD.
  EXPECT_EQ(ToUtf8(String(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(FromUtf8(std::string("\xC3")), u"\uFFFD");
  // Text keeps repairing what is not UTF-8; names keep every byte.
  EXPECT_EQ(FromUtf8(std::string("bad\xE9" "dir")), u"bad\uFFFDdir");
  // These bytes would encode surrogate D800, so the whole sequence becomes one U+FFFD.
  EXPECT_EQ(FromUtf8(std::string("\xED\xA0\x80")), u"\uFFFD");
  // Each byte that is not valid UTF-8 becomes U+DC00 plus the byte, so E9 becomes DCE9.
  EXPECT_EQ(FromSystemName("bad\xE9" "dir"), u"bad\xDCE9" u"dir");
  EXPECT_EQ(FromSystemName("\xED\xA0\x80"), u"\xDCED\xDCA0\xDC80");
  EXPECT_EQ(FromSystemName("\xFF\xC3\xA9\xE2\x82" "a\xF0\x9F\x98\x80"), u"\xDCFF\u00E9\xDCE2\xDC82" u"a\U0001F600");
  std::string bytes = "x";
  // On failure, ToSystemName returns false and empties its output.
  EXPECT_FALSE(ToSystemName(u"a\xD800", bytes));  // half a pair names no bytes
  EXPECT_EQ(bytes, "");
  // DC7F is below the DC80–DCFF escape range, so it names no byte.
  EXPECT_FALSE(ToSystemName(u"\xDC7F", bytes));
}

// Random byte strings, most of them near UTF-8: every name encodes back to
// its bytes, valid UTF-8 reads as text does, and a byte of anything else
// stands as U+DC80 + the byte.
TEST(Platform_System, SystemNamesRoundTripEveryByte) {
  // The fixed seed makes every run test the same strings.
  std::mt19937 rng(20261214);
  const std::string pieces[] = {"a", "/", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xE9", "\xFF", "\xC0\x80",
                                "\xED\xA0\x80", "\xED\xB2\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80", "\xF8"};
  for (int round = 0; round < 3000; ++round) {
    std::string b;
    for (int n = int(rng() % 12); n > 0; --n) {
      // rng() % 255 + 1 yields bytes 1 to 255, so no string contains NUL.
      if (rng() % 4 == 0) b += static_cast<char>(rng() % 255 + 1);
      else b += pieces[rng() % std::size(pieces)];
    }
    const String name = FromSystemName(b);
    std::string back;
    ASSERT_TRUE(ToSystemName(name, back)) << round;
    ASSERT_EQ(back, b) << round;
    // b is valid UTF-8 exactly when its repaired text encodes back to the same bytes.
    const bool valid = ToUtf8(FromUtf8(b)) == b;
    ASSERT_EQ(valid, name == FromUtf8(b)) << round;
    ASSERT_EQ(valid, std::none_of(name.begin(), name.end(), [](char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }));
  }
}

TEST(Platform_System, ExceptionsCarryMessages) {
  try {
    throw EConvertError(u"bad \u00e9");
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"bad \u00e9");
    // what() returns the message as UTF-8, where é is C3 A9.
    EXPECT_STREQ(e.what(), "bad \xC3\xA9");
    EXPECT_EQ(e.ClassName(), u"EConvertError");
  }
  EXPECT_THROW(Assert(false, u"x"), EAssertionFailed);
  EXPECT_NO_THROW(Assert(true));
}

TEST(Platform_Rect, Win32Helpers) {
  TRect r;
  // The rectangles only touch at x = 10, and the right edge is exclusive, so they do not intersect
  // and r is set to empty.
  EXPECT_FALSE(IntersectRect(r, Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)));
  EXPECT_EQ(r, TRect());
  EXPECT_TRUE(IntersectRect(r, Rect(0, 0, 10, 10), Rect(5, -5, 20, 5)));
  EXPECT_EQ(r, Rect(5, 0, 10, 5));
  // The empty rectangle adds nothing, so the union is just the second one.
  EXPECT_TRUE(UnionRect(r, Rect(0, 0, 0, 0), Rect(1, 1, 2, 2)));
  EXPECT_EQ(r, Rect(1, 1, 2, 2));
  EXPECT_TRUE(PtInRect(Rect(0, 0, 10, 10), Point(0, 9)));
  EXPECT_FALSE(PtInRect(Rect(0, 0, 10, 10), Point(10, 5)));
  // Bounds takes left, top, width and height: 2 + 4 gives 6 and 3 + 5 gives 8.
  EXPECT_EQ(Bounds(2, 3, 4, 5), Rect(2, 3, 6, 8));
}

}  // namespace t_system_test
