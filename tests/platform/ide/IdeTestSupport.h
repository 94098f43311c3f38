// Components for the design-host tests: a small class family with
// properties of the types editors are registered for, and a fixture that
// leaves no registration behind.
#pragma once

#include <gtest/gtest.h>

#include "platform/ide/DesignEditors.h"
#include "platform/ide/Inspector.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/FormsTestSupport.h"

namespace idetest {

using namespace vcl;

// A one-value enumeration, so the About property has an enumerated type for editors to handle.
enum class TAboutTag { atPackage };
QN_ENUM_NAMES(TAboutTag, atPackage)

class TPart : public TComponent {
  QN_CLASS_CREATE(TPart, TComponent, TComponent)
 public:
  explicit TPart(TComponent* AOwner) : TComponent(AOwner) {}
  String ResID() const { return FResID; }
  void SetResID(const String& v) { FResID = v; }
  String Image() const { return FImage; }
  void SetImage(const String& v) { FImage = v; }
  String Caption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  // The getter always returns atPackage and the setter ignores its argument, so About reads the
  // same whatever is written to it.
  TAboutTag About() const { return TAboutTag::atPackage; }
  void SetAbout(TAboutTag) {}
  Integer Level() const { return FLevel; }
  void SetLevel(Integer v) { FLevel = v; }
  TNotifyEvent OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& v) { FOnChange = v; }
  TNotifyEvent OnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& v) { FOnClick = v; }

  // OnClick is published before OnChange; the default-event test relies on this order.
  QN_PUBLISHED(TPart) {
    // Published as QnResID rather than ResID; both this property and Image carry the type name
    // TQnResID, so an editor registered for that type name can match either one.
    P.Property(u"QnResID", &TPart::ResID, &TPart::SetResID).TypeName(u"TQnResID");
    QN_PROP(Image).TypeName(u"TQnResID");
    QN_PROP(Caption);
    QN_PROP(About);
    // The default of 0 matches FLevel's initial value.
    QN_PROP(Level).Default(0);
    QN_PROP(OnClick);
    QN_PROP(OnChange);
  }

 private:
  String FResID, FImage, FCaption;
  Integer FLevel = 0;
  TNotifyEvent FOnChange, FOnClick;
};

// Together with TLeafPart, forms a chain of subclasses of TPart that adds no members.
class TMidPart : public TPart {
  QN_CLASS_CREATE(TMidPart, TPart, TComponent)
 public:
  using TPart::TPart;
};

class TLeafPart : public TMidPart {
  QN_CLASS_CREATE(TLeafPart, TMidPart, TComponent)
 public:
  using TMidPart::TMidPart;
};

// Editors that only tell which one was picked.
#define IDETEST_PROPERTY_EDITOR(Name)                                         \
  class Name : public TStringProperty {                                       \
    QN_CLASS_CREATE(Name, TStringProperty, TPropertyEditorArgs)               \
   public:                                                                    \
    using TStringProperty::TStringProperty;                                   \
  };
// Four editors that differ only in class, so a test can tell which registration was chosen.
IDETEST_PROPERTY_EDITOR(TEditorA)
IDETEST_PROPERTY_EDITOR(TEditorB)
IDETEST_PROPERTY_EDITOR(TEditorC)
IDETEST_PROPERTY_EDITOR(TEditorD)

// A component editor with two verbs that counts what it ran.
class TPartEditor : public TComponentEditor {
  QN_CLASS_CREATE(TPartEditor, TComponentEditor, TComponentEditorArgs)
 public:
  using TComponentEditor::TComponentEditor;
  // Verbs exist only while the editor still has a component, so the count drops to 0 once that
  // component is freed.
  Integer GetVerbCount() override { return Component() ? 2 : 0; }
  String GetVerb(Integer Index) override { return Index == 0 ? u"Raise level" : u"Reset"; }
  // Verb 0 raises Level by one and any other index sets it back to 0; the designer is told of the
  // change only when there is one.
  void ExecuteVerb(Integer Index) override {
    // Assumes the editor was registered for TPart or one of its subclasses.
    auto* p = static_cast<TPart*>(Component());
    if (!p) return;
    p->SetLevel(Index == 0 ? p->Level() + 1 : 0);
    if (Designer()) Designer()->Modified();
  }
};
class TOtherPartEditor : public TPartEditor {
  QN_CLASS_CREATE(TOtherPartEditor, TPartEditor, TComponentEditorArgs)
 public:
  using TPartEditor::TPartEditor;
};

// Records what every designer tells, as "Event:Name" lines.
class TRecorder : public IDesignNotification {
 public:
  // Registering in the constructor and unregistering in the destructor limit the log to
  // notifications sent while this recorder is alive.
  TRecorder() { RegisterDesignNotification(this); }
  ~TRecorder() override { UnregisterDesignNotification(this); }
  std::vector<std::string> Log;
  std::function<void(TPersistent*)> OnDeleted;
  void ItemInserted(IDesigner*, TPersistent* AItem) override { Log.push_back("Inserted:" + NameOf(AItem)); }
  void ItemDeleted(IDesigner*, TPersistent* AItem) override {
    Log.push_back("Deleted:" + NameOf(AItem));
    // Called after the line is logged, so the callback sees the "Deleted" entry already in Log.
    if (OnDeleted) OnDeleted(AItem);
  }
  void ItemsModified(IDesigner*) override { Log.push_back("Modified"); }
  void SelectionChanged(IDesigner*, const TDesignerSelections& S) override {
    Log.push_back("Selection:" + std::to_string(S.size()));
  }
  void DesignerOpened(IDesigner*, bool) override { Log.push_back("Opened"); }
  void DesignerClosed(IDesigner*, bool) override { Log.push_back("Closed"); }
  // Items that are not components are logged as "?".
  static std::string NameOf(TPersistent* p) {
    auto* c = dynamic_cast<TComponent*>(p);
    return c ? ToUtf8(c->Name()) : "?";
  }
};

// Registrations are reset both before and after each test, so no test inherits editors registered
// by another.
class IdeTest : public formstest::FormsTest {
 protected:
  void SetUp() override {
    FormsTest::SetUp();
    ResetRegistrations();
  }
  void TearDown() override {
    ResetRegistrations();
    FormsTest::TearDown();
  }
  // Reports a missing property by name but still returns null, so the caller must not dereference
  // the result without checking it.
  static const TPropInfo* Prop(TObject* o, const char16_t* name) {
    const TPropInfo* p = GetPropInfo(o, name);
    EXPECT_NE(p, nullptr) << ToUtf8(name);
    return p;
  }
  // The host's requests (default events, collection editors, modal runs).
  TCallRecording Recording;
};

}  // namespace idetest
