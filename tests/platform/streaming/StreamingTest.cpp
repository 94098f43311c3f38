/*
 * Tests the form streaming layer end to end: components built in code or read from text forms are
 * written to text or binary and read back. The tests check the written text, load order, reference
 * fixups, error messages, and that a failed read leaves the target as it was. Each test starts
 * from the fixture, which registers the test classes and empties the shared journal so Journal()
 * holds only that test's entries. Tests that register a global finder, named constants or form
 * resources unregister them before they end, so later tests do not see them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/rtl/SysUtils.h"
#include "tests/platform/streaming/TestClasses.h"

namespace t_streaming_test {

using namespace vcl;
using namespace strtest;

namespace {

// Ends every line with CRLF, the ending the writer output is compared against byte for byte; for
// example, Lines({"a", "b"}) gives "a\r\nb\r\n".
std::string Lines(std::initializer_list<const char*> lines) {
  std::string r;
  for (const char* l : lines) r += std::string(l) + "\r\n";
  return r;
}

class Platform_Streaming : public ::testing::Test {
 protected:
  // Registration runs before each test so class names in forms resolve. Clearing is needed because
  // Journal() is one function-static vector shared by every test.
  void SetUp() override {
    RegisterTestClasses();
    Journal().clear();
  }
};

// Only Big appears for W: Hidden is never stored, Counter 7 fails IsCounterStored, and Width 100
// equals TWidget's default. WW's Width 100 differs from TWideWidget's default of 200, so it is
// written. Big has no default, so its 0 is written.
TEST_F(Platform_Streaming, DefaultsAndUnstoredValuesAreNotWritten) {
  TPanelForm form(nullptr);
  form.SetName(u"F");
  auto* w = new TWidget(&form);
  w->SetName(u"W");
  w->SetHidden(5);    // stored false
  w->SetCounter(7);   // the predicate says no for 7
  auto* ww = new TWideWidget(&form);
  ww->SetName(u"WW");
  ww->SetWidth(100);  // TWidget's default, not TWideWidget's: written
  EXPECT_EQ(ComponentToText(&form), Lines({"object F: TPanelForm", "  object W: TWidget", "    Big = 0", "  end",
                                           "  object WW: TWideWidget", "    Width = 100", "    Big = 0", "  end",
                                           "end"}));
  // Counter 8 passes the predicate and differs from its default of 0, so it is now written.
  w->SetCounter(8);
  EXPECT_NE(ComponentToText(&form).find("Counter = 8"), std::string::npos);
}

// The expected journal shows each Width set happening while csLoading is on, and Loaded being
// called for all three children only after C's values are assigned.
TEST_F(Platform_Streaming, LoadedRunsAfterTheWholeTreeWithStateDuringAssignment) {
  std::unique_ptr<TComponent> root(LoadText(Lines({
      "object Panel: TPanelForm",
      "  object A: TWidget",
      "    Width = 1",
      "    Buddy = C",
      "  end",
      "  object B: TWidget",
      "    Width = 2",
      "  end",
      "  object C: TWidget",
      "    Width = 3",
      "  end",
      "end",
  })));
  EXPECT_EQ(Journal(), (std::vector<std::string>{"set Width loading A", "set Width loading B", "set Width loading C",
                                                 "loaded A", "loaded B", "loaded C"}));
  // The reference to a component defined later in the file is fixed up.
  auto* a = dynamic_cast<TWidget*>(root->FindComponent(u"A"));
  // A names C before C is read, so Buddy can only be set by the fixup run once the whole tree
  // exists.
  EXPECT_EQ(a->Buddy(), root->FindComponent(u"C"));
  // No child, nor the root, may keep csLoading or csReading after the load finishes.
  for (Integer i = 0; i < root->ComponentCount(); ++i) {
    EXPECT_FALSE(root->Components(i)->ComponentState().Contains(csLoading));
    EXPECT_FALSE(root->Components(i)->ComponentState().Contains(csReading));
  }
  EXPECT_FALSE(root->ComponentState().Contains(csLoading));
}

// gOtherForm is the only form FindOther can return. It matches by case-insensitive name and
// returns null otherwise, which leaves the reference pending.
TComponent* gOtherForm = nullptr;
TComponent* FindOther(const String& name) {
  return gOtherForm && SameText(gOtherForm->Name(), name) ? gOtherForm : nullptr;
}

// Second.Target cannot resolve while First loads, so it waits in the pending fixup list until
// GlobalFixupReferences runs after Second exists.
TEST_F(Platform_Streaming, ReferencesToFormsReadLaterAreFixedUpThen) {
  RegisterFindGlobalComponentProc(&FindOther);
  std::unique_ptr<TComponent> first(LoadText(Lines({
      "object First: TPanelForm",
      "  object A: TWidget",
      "    Buddy = Second.Target",
      "  end",
      "end",
  })));
  auto* a = dynamic_cast<TWidget*>(first->FindComponent(u"A"));
  EXPECT_EQ(a->Buddy(), nullptr);
  EXPECT_EQ(PendingFixupCount(), 1);
  {
    std::unique_ptr<TComponent> second(LoadText(Lines({"object Second: TPanelForm", "  object Target: TWidget",
                                                        "  end", "end"})));
    gOtherForm = second.get();
    // FindOther now returns Second, so the pending entry resolves and is removed.
    GlobalFixupReferences();
    EXPECT_EQ(a->Buddy(), second->FindComponent(u"Target"));
    EXPECT_EQ(PendingFixupCount(), 0);
    // Written back as a cross-form reference.
    EXPECT_NE(ComponentToText(first.get()).find("Buddy = Second.Target"), std::string::npos);
    gOtherForm = nullptr;
  }
  // Destroying Second frees Target, whose removal notice reaches A's Notification and clears
  // FBuddy.
  EXPECT_EQ(a->Buddy(), nullptr);  // freed with its form

  // A form freed while its reference waits takes the entry with it.
  std::unique_ptr<TComponent> third(LoadText(Lines({"object Third: TPanelForm", "  object A: TWidget",
                                                    "    Buddy = Nowhere.X", "  end", "end"})));
  EXPECT_EQ(PendingFixupCount(), 1);
  // Freeing Third drops its unresolved Nowhere.X entry, taking the count from 1 to 0.
  third.reset();
  EXPECT_EQ(PendingFixupCount(), 0);
  // Unregistered so later tests never reach FindOther.
  UnregisterFindGlobalComponentProc(&FindOther);
}

TEST_F(Platform_Streaming, UnknownPropertyRaisesUnlessOnErrorAcceptsIt) {
  std::string text = Lines({"object P: TPanelForm", "  object A: TWidget", "    Width = 5", "    Hue = 3",
                            "    Shade = shDeep", "  end", "end"});
  try {
    std::unique_ptr<TComponent> c(LoadText(text));
    ADD_FAILURE() << "accepted";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), u"Error reading A.Hue: Property Hue does not exist on line 4");
  }
  // From a binary form the message says where the property starts.
  TMemoryStream in, bin;
  in.WriteBuffer(text.data(), static_cast<Integer>(text.size()));
  in.SetPosition(0);
  // The same form is converted to binary, where the error position is a byte offset instead of a
  // line.
  ObjectTextToBinary(&in, &bin);
  bin.SetPosition(0);
  try {
    delete bin.ReadComponent(nullptr);
    ADD_FAILURE() << "accepted";
  } catch (const EReadError& e) {
    std::string bytes(static_cast<const char*>(bin.Memory()), static_cast<size_t>(bin.Size()));
    // The expected offset is found by searching the binary for the bytes that begin the Hue
    // record.
    size_t at = bytes.find("\x03Hue");
    EXPECT_EQ(e.Message(), u"Error reading A.Hue: Property Hue does not exist at offset " +
                               FromUtf8(std::to_string(at)));
  }
  // The handler sees the message and lets the read go on past the value.
  bin.SetPosition(0);
  TReader reader(&bin);
  std::vector<String> seen;
  // Setting handled lets the reader skip Hue's value and go on. Shade, which follows Hue, still
  // being read and seen holding one message prove the read continued and reported once.
  reader.OnError = [&](TReader*, const String& msg, bool& handled) {
    seen.push_back(msg);
    handled = true;
  };
  std::unique_ptr<TComponent> root(reader.ReadRootComponent(nullptr));
  auto* a = dynamic_cast<TWidget*>(root->FindComponent(u"A"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Width(), 5);
  EXPECT_EQ(a->Shade(), shDeep);
  EXPECT_EQ(seen.size(), 1u);
}

// Every way a form can be wrong, read into an existing root that must stay
// as it was, with nothing leaked (the sanitizer build checks the latter).
TEST_F(Platform_Streaming, MalformedFormsLeaveAnExistingRootUnchanged) {
  // The good form sets a value of many kinds, so the truncation loop and the faults below reach
  // many different reader paths.
  const std::string good = Lines({
      "object P: TPanelForm",
      "  Tag = 9",
      "  object A: TWidget",
      "    Width = 5",
      "    Caption = 'Wide '#1234",
      "    Ratio = 2.5",
      "    Columns = <",
      "      item",
      "        Title = 'x'",
      "      end>",
      "    Blob = {0102}",
      "    Big = 5000000000",
      "    Scale = 2s",
      "    Price = 5c",
      "    When = 3d",
      "    Shades = [shDark]",
      "  end",
      "  object B: TWidget",
      "    Buddy = A",
      "    OnClick = WidgetClick",
      "  end",
      "end",
  });
  std::string bin = TextToBinary(good);
  // A form class without a class reference of its own.
  struct TUnmarkedPanelForm : TPanelForm {
    using TPanelForm::TPanelForm;
  };
  bool unmarked = false;
  // Builds the root every failed read starts from, with Tag 1 and one child Keep of Width 33.
  // These are the values check expects to find unchanged.
  auto fresh = [&unmarked] {
    std::unique_ptr<TPanelForm> form(unmarked ? new TUnmarkedPanelForm(nullptr) : new TPanelForm(nullptr));
    form->SetName(u"P");
    form->SetTag(1);
    auto* keep = new TWidget(form.get());
    keep->SetName(u"Keep");
    keep->SetWidth(33);
    return form;
  };
  // After each failed read, the root must still hold only Keep, keep its Tag, Name and Keep's
  // Width, and have csLoading cleared.
  auto check = [](TPanelForm* form, const std::string& what) {
    EXPECT_EQ(form->ComponentCount(), 1) << what;
    EXPECT_EQ(form->Tag(), 1) << what;
    EXPECT_EQ(form->Name(), u"P") << what;
    EXPECT_EQ(dynamic_cast<TWidget*>(form->Components(0))->Width(), 33) << what;
    EXPECT_FALSE(form->ComponentState().Contains(csLoading)) << what;
  };
  // Every truncation: each value tag cut short somewhere.
  for (size_t n = 0; n < bin.size(); ++n) {
    auto form = fresh();
    TMemoryStream ms;
    if (n) ms.WriteBuffer(bin.data(), static_cast<Integer>(n));
    ms.SetPosition(0);
    EXPECT_THROW(ms.ReadComponent(form.get()), EReadError) << n;
    check(form.get(), "truncated at " + std::to_string(n));
  }
  // Semantic faults found after components were created and values assigned.
  // A third column is what the message says, the line of the text included.
  const char* faults[][3] = {
      {"OnClick = WidgetClick", "OnClick = NoSuchMethod"},
      {"Buddy = A", "Buddy = Nobody"},
      {"Shades = [shDark]", "Shades = [shBlue]"},
      {"Width = 5", "Width = 'five'"},
      {"Ratio = 2.5", "Oops = 1"},
      {"Ratio = 2.5", "Ratio = 1E400"},
      {"Width = 5", "Width = 5000000000"},
      {"object B: TWidget", "object B: TNoSuchClass"},
      {"object B: TWidget", "object A: TWidget"},
      {"object B: TWidget", "inherited B: TWidget"},
      {"Title = 'x'", "Tilte = 'x'"},
      {"Blob = {0102}", "Blob = 5"},
      // A file of another class: it is read into the class it names.
      {"object P: TPanelForm", "object P: TWidget",
       "Form of class TWidget cannot be read into a TPanelForm (the form file is for a TWidget: read it into a "
       "TWidget, made by CreateForm or by its constructor) at offset 4 on line 1"},
      // The instance is of the C++ class the file names, which answers to its
      // parent's name: the class reference is what it lacks.
      {"object P: TPanelForm", "object P: TUnmarkedPanelForm",
       "Form of class TUnmarkedPanelForm cannot be read into a TPanelForm (the C++ class TUnmarkedPanelForm answers "
       "to the name TPanelForm: it needs QN_CLASS_CREATE(TUnmarkedPanelForm, TPanelForm, TComponent) first in its "
       "body) at offset 4 on line 1"},
  };
  for (auto& f : faults) {
    std::string text = good;
    // Only the first occurrence is replaced; for example, "Width = 5" first occurs under A.
    text.replace(text.find(f[0]), std::strlen(f[0]), f[1]);
    // Rows that name TUnmarkedPanelForm need the root built as that class, so fresh reads this
    // flag.
    unmarked = std::strstr(f[1], "TUnmarkedPanelForm") != nullptr;
    auto form = fresh();
    try {
      TextToComponent(text, form.get());
      ADD_FAILURE() << "accepted: " << f[1];
    } catch (const EFilerError& e) {
      if (f[2]) {
        EXPECT_NE(std::string(e.what()).find(f[2]), std::string::npos) << e.what();
      }
    }
    check(form.get(), f[1]);
  }
  // The good form does read.
  unmarked = false;
  // The good form reads into an identical fresh root: Keep stays and A and B are added, giving 3
  // components, and Tag becomes 9.
  auto form = fresh();
  TextToComponent(good, form.get());
  EXPECT_EQ(form->ComponentCount(), 3);
  EXPECT_EQ(form->Tag(), 9);
}

// Each string or binary tag is followed by a length far beyond the three bytes after it. The read
// must fail on that length with EReadError rather than allocate it.
TEST_F(Platform_Streaming, HugeLengthsAreRejectedBeforeAllocation) {
  // head is the first 14 bytes of a minimal TWidget form's binary, reused as the prefix for each
  // crafted stream.
  std::string head = TextToBinary(Lines({"object A: TWidget", "end"})).substr(0, 4 + 8 + 2);
  for (char tag : {'\x0C', '\x12', '\x14', '\x0A'}) {  // vaLString, vaWString, vaUTF8String, vaBinary
    std::string bin = head + "\x07" "Caption" + tag + std::string("\xFF\xFF\xFF\x7F", 4) + "abc";
    TMemoryStream ms;
    ms.WriteBuffer(bin.data(), static_cast<Integer>(bin.size()));
    ms.SetPosition(0);
    try {
      delete ms.ReadComponent(nullptr);
      ADD_FAILURE() << "accepted tag " << int(tag);
    } catch (const EReadError& e) {
      // The 14 bytes of head, the 8 bytes of "\x07" "Caption" and the tag byte put the length
      // field at offset 23.
      EXPECT_NE(std::string(e.what()).find("at offset 23"), std::string::npos) << e.what();
    }
  }
  // Nesting deeper than the guard allows.
  std::string deep = head + "\x04List" + std::string(1000, '\x01') + std::string(1000, '\x00') + std::string(2, '\0');
  TMemoryStream ms;
  ms.WriteBuffer(deep.data(), static_cast<Integer>(deep.size()));
  ms.SetPosition(0);
  EXPECT_THROW(delete ms.ReadComponent(nullptr), EReadError);
  EXPECT_THROW(BinaryToText(deep), EReadError);
}

// An unregistered class raises EClassNotFound whether it names the root or a child.
TEST_F(Platform_Streaming, UnknownClassRaisesClassNotFound) {
  EXPECT_THROW(delete LoadText(Lines({"object A: TNotRegistered", "end"})), EClassNotFound);
  EXPECT_THROW(delete LoadText(Lines({"object P: TPanelForm", "  object X: TNotRegistered", "  end", "end"})),
               EClassNotFound);
}

// Inherited forms: the ancestor's resource first, then the descendant's.
class TBaseModule : public TDataModule {
  QN_CLASS_CREATE(TBaseModule, TDataModule, TComponent)
 public:
  using TDataModule::TDataModule;
  // Counts calls to ModuleCreate, which the base form binds to OnCreate; the inherited-form test
  // expects exactly 1.
  Integer Created = 0;
  void ModuleCreate(TObject*) { ++Created; }
  // Exists so the derived form's OnClick = WidgetClick resolves to a method of the module.
  void WidgetClick(TObject*) {}
  QN_PUBLISHED(TBaseModule) {
    QN_METHOD(ModuleCreate);
    QN_METHOD(WidgetClick);
  }
};

// Adds only its own class, so CreateFromForm looks up the TDerivedModule resource on top of
// TBaseModule's.
class TDerivedModule : public TBaseModule {
  QN_CLASS_CREATE(TDerivedModule, TBaseModule, TComponent)
 public:
  using TBaseModule::TBaseModule;
};

const char kBaseForm[] =
    "object BaseModule: TBaseModule\n"
    "  OnCreate = ModuleCreate\n"
    "  object Header: TWidget\n"
    "    Width = 10\n"
    "    Caption = 'Base'\n"
    "  end\n"
    "  object Footer: TWidget\n"
    "    Width = 20\n"
    "  end\n"
    "end\n";

// Uses CRLF, unlike kBaseForm, because it is compared byte for byte with the writer's output.
const char kDerivedForm[] =
    "inherited DerivedModule: TDerivedModule\r\n"
    "  inherited Header: TWidget\r\n"
    "    Caption = 'Derived'\r\n"
    "    OnClick = WidgetClick\r\n"
    "  end\r\n"
    "  object Extra: TWidget\r\n"
    "    Big = 0\r\n"
    "    Buddy = Footer\r\n"
    "  end\r\n"
    "end\r\n";

// CreateFromForm reads the base resource, then the derived one. Header keeps Width 10 from the
// base while its Caption is overridden, and Extra's Buddy resolves to Footer, which only the base
// form defines.
TEST_F(Platform_Streaming, InheritedFormsReadInOrderAndWriteOnlyDifferences) {
  RegisterFormResource(u"TBaseModule", kBaseForm);
  RegisterFormResource(u"TDerivedModule", kDerivedForm);
  std::unique_ptr<TDerivedModule> m(CreateFromForm<TDerivedModule>(nullptr));
  EXPECT_EQ(m->Name(), u"DerivedModule");
  EXPECT_EQ(m->Created, 1);
  ASSERT_EQ(m->ComponentCount(), 3);
  auto* header = dynamic_cast<TWidget*>(m->FindComponent(u"Header"));
  auto* extra = dynamic_cast<TWidget*>(m->FindComponent(u"Extra"));
  ASSERT_TRUE(header && extra);
  EXPECT_EQ(header->Width(), 10);
  EXPECT_EQ(header->Caption(), u"Derived");
  EXPECT_EQ(extra->Buddy(), m->FindComponent(u"Footer"));

  std::unique_ptr<TBaseModule> base(CreateFromForm<TBaseModule>(nullptr));
  // Writing m against base as its ancestor emits only differences, so Header's Width of 10 is left
  // out and the text equals kDerivedForm.
  std::string text = ComponentToText(m.get(), base.get());
  EXPECT_EQ(text, kDerivedForm);
  // Converting to binary and back must reproduce the same text.
  EXPECT_EQ(BinaryToText(TextToBinary(text)), text);

  UnregisterResource(u"TDerivedModule", u"#10");
  UnregisterResource(u"TBaseModule", u"#10");
}

// Maps clRed to 1 and clBlue to 2, ignoring case; any other name returns false and leaves v
// untouched.
bool TestIdentToInt(const String& ident, Integer& v) {
  if (SameText(ident, u"clRed")) v = 1;
  else if (SameText(ident, u"clBlue")) v = 2;
  else return false;
  return true;
}
// Reverse of TestIdentToInt; values other than 1 and 2 return false, so the writer falls back to a
// number.
bool TestIntToIdent(Integer v, String& ident) {
  if (v == 1) ident = u"clRed";
  else if (v == 2) ident = u"clBlue";
  else return false;
  return true;
}

TEST_F(Platform_Streaming, NamedIntegerValuesUseTheirTypesNames) {
  // Registered under TTestColour, the type name TWidget gives Colour, so Colour reads and writes
  // these names.
  RegisterIntegerConsts(u"TTestColour", &TestIdentToInt, &TestIntToIdent);
  TWidget w(nullptr);
  w.SetName(u"W");
  w.SetColour(2);
  EXPECT_NE(ComponentToText(&w).find("Colour = clBlue"), std::string::npos);
  // 7 has no name, so it is written as a plain number.
  w.SetColour(7);
  EXPECT_NE(ComponentToText(&w).find("Colour = 7"), std::string::npos);
  TextToComponent(Lines({"object W: TWidget", "  Colour = clRed", "end"}), &w);
  EXPECT_EQ(w.Colour(), 1);
  // clGreen is unknown, so the read fails and Colour keeps its earlier value of 1.
  EXPECT_THROW(TextToComponent(Lines({"object W: TWidget", "  Colour = clGreen", "end"}), &w), EReadError);
  EXPECT_EQ(w.Colour(), 1);
  UnregisterIntegerConsts(u"TTestColour");
  // With the constants unregistered, even clRed no longer resolves.
  EXPECT_THROW(TextToComponent(Lines({"object W: TWidget", "  Colour = clRed", "end"}), &w), EReadError);
}

// The list includes an empty string and an embedded quote; 'th'#39'ird' must read as th'ird and be
// written back the same way.
TEST_F(Platform_Streaming, StringListsStreamAsLists) {
  std::string text = Lines({"object W: TWidget", "  Big = 0", "  Lines.Strings = (", "    'first'",
                            "    ''", "    'th'#39'ird')", "end"});
  std::unique_ptr<TComponent> c(LoadText(text));
  auto* w = dynamic_cast<TWidget*>(c.get());
  ASSERT_EQ(w->Lines()->Count(), 3);
  EXPECT_EQ(w->Lines()->Strings(2), u"th'ird");
  EXPECT_EQ(ComponentToText(w), text);
  // A failed read puts the lines back.
  std::string bad = text;
  // Inserts an unknown property before the final end, so the read fails after Lines was already
  // assigned.
  bad.replace(bad.find("end"), 3, "  Nope = 1\r\nend");
  EXPECT_THROW(TextToComponent(bad, w), EReadError);
  EXPECT_EQ(ComponentToText(w), text);
  // The rollback restores the lines the widget held before the read, not the file's lines, so
  // after Clear a failed read leaves 0.
  w->Lines()->Clear();
  EXPECT_THROW(TextToComponent(bad, w), EReadError);
  EXPECT_EQ(w->Lines()->Count(), 0);
}

TEST_F(Platform_Streaming, StreamReadAndWriteComponent) {
  TPanelForm form(nullptr);
  form.SetName(u"F");
  auto* w = new TWidget(&form);
  w->SetName(u"W");
  w->SetCaption(u"\u00E9t\u00E9");
  w->SetWhen(123.5);
  w->Blob = {1, 2, 3};
  // Widths are 64 (the default) when i % 3 is nonzero and i otherwise; for example, column 3 gets
  // 3 and column 4 gets 64.
  for (Integer i = 0; i < 50; ++i) static_cast<TColumn*>(w->Columns()->Add())->SetWidth(i % 3 ? 64 : i);
  TMemoryStream ms;
  // Each item is measured against one added to the start's collection, all
  // of them inside one update, as the reader adds them.
  const int outside = TColumn::AddedOutsideAnUpdate;
  ms.WriteComponent(&form);
  EXPECT_EQ(TColumn::AddedOutsideAnUpdate, outside);
  ms.SetPosition(0);
  // The written stream must be recognised as binary.
  EXPECT_EQ(TestStreamFormat(&ms), sofBinary);
  TPanelForm copy(nullptr);
  ms.ReadComponent(&copy);
  // The reader must consume exactly the bytes the writer produced.
  EXPECT_EQ(ms.Position(), ms.Size());
  auto* w2 = dynamic_cast<TWidget*>(copy.FindComponent(u"W"));
  ASSERT_NE(w2, nullptr);
  EXPECT_EQ(w2->Caption(), w->Caption());
  EXPECT_EQ(w2->When(), 123.5);
  EXPECT_EQ(w2->Blob, w->Blob);
  ASSERT_EQ(w2->Columns()->Count(), 50);
  for (Integer i = 0; i < 50; ++i)
    EXPECT_EQ(static_cast<TColumn*>(w2->Columns()->Items(i))->Width(), i % 3 ? 64 : i) << i;
  EXPECT_EQ(copy.Name(), u"F");
}

}  // namespace

}  // namespace t_streaming_test
