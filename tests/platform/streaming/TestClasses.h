// Classes with published properties of every kind, shared by the streaming
// tests and the form-file fuzz targets.
#pragma once

#include <string>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/classes/FormText.h"
#include "platform/classes/PropInfo.h"
#include "platform/classes/Streaming.h"

namespace strtest {

using namespace vcl;

// QN_ENUM_NAMES gives the values the identifiers that text forms use, such as shDeep in Shade =
// shDeep.
enum class TShade { shNone, shLight, shDark, shDeep };
QN_ENUM_NAMES(TShade, shNone, shLight, shDark, shDeep)
using enum TShade;
using TShades = TSet<TShade>;
QN_TYPE_NAME(TShades)

// Loaded order and the state each component was in while it was assigned.
inline std::vector<std::string>& Journal() {
  // One vector shared by every test and widget; the fixture's SetUp empties it.
  static std::vector<std::string> j;
  return j;
}

// A sub-object streamed as Font.Size = ... .
class TStyle : public TPersistent {
  QN_CLASS(TStyle, TPersistent)
 public:
  Integer Size() const { return FSize; }
  void SetSize(Integer v) { FSize = v; }
  String Face() const { return FFace; }
  void SetFace(const String& v) { FFace = v; }
  // Copies both fields from another TStyle and leaves other sources to the inherited Assign.
  // SetStyle goes through here, so a widget keeps its own TStyle object.
  void Assign(TPersistent* Source) override {
    if (auto* s = dynamic_cast<TStyle*>(Source)) {
      FSize = s->FSize;
      FFace = s->FFace;
      return;
    }
    inherited::Assign(Source);
  }

  QN_PUBLISHED(TStyle) {
    // The default equals FSize's initial 8, so an untouched Size is not written.
    QN_PROP(Size).Default(8);
    QN_PROP(Face);
  }

 private:
  Integer FSize = 8;
  String FFace;
};

class TColumn : public TCollectionItem {
  QN_CLASS_CREATE(TColumn, TCollectionItem, TCollection)
 public:
  // Counts columns created while their collection has no update open. The binary round-trip test
  // checks that writing leaves this count unchanged.
  explicit TColumn(TCollection* Collection) : TCollectionItem(Collection) {
    if (Collection && Collection->UpdateCount() == 0) ++AddedOutsideAnUpdate;
  }
  // Columns added where each add updates the collection (a layout, in a
  // real control).
  static inline int AddedOutsideAnUpdate = 0;
  Integer Width() const { return FWidth; }
  void SetWidth(Integer v) { FWidth = v; }
  String Title() const { return FTitle; }
  void SetTitle(const String& v) { FTitle = v; }
  QN_PUBLISHED(TColumn) {
    // The default matches FWidth's initial 64, so only other widths appear in a form.
    QN_PROP(Width).Default(64);
    QN_PROP(Title);
  }

 private:
  Integer FWidth = 64;
  String FTitle;
};

// A sub-object of kept values only.
class TKeptBox : public TKeptPersistent {
  QN_CLASS(TKeptBox, TKeptPersistent)
 public:
  QN_PUBLISHED(TKeptBox) {
    QN_KEPT(Integer, Left).Default(0);
    QN_KEPT(String, Label);
  }
};

class TWidget : public TComponent {
  QN_CLASS_CREATE(TWidget, TComponent, TComponent)
 public:
  // Each widget owns its Style object and a Columns collection owned by this widget and holding
  // TColumn items.
  explicit TWidget(TComponent* AOwner)
      : TComponent(AOwner), FStyle(std::make_unique<TStyle>()),
        FColumns(std::make_unique<TOwnedCollection>(this, TColumn::StaticClass())) {}
  // Clearing Buddy first removes the free-notification link from the partner before this widget
  // goes away.
  ~TWidget() override { SetBuddy(nullptr); }

  TStrings* Lines() const { return FLines.get(); }
  // The setters for Lines, Columns and Style copy through Assign, so the objects the widget owns
  // are never replaced.
  void SetLines(TStrings* v) { FLines->Assign(v); }
  TCollection* Columns() const { return FColumns.get(); }
  void SetColumns(TCollection* v) { FColumns->Assign(v); }
  // Streamed through DefineProperties, not published.
  TBytes Blob;
  std::vector<String> Notes;

  Integer Width() const { return FWidth; }
  void SetWidth(Integer v) {
    // Records only while csLoading is set, producing the "set Width loading X" entries the
    // load-order test expects.
    if (ComponentState().Contains(csLoading)) Journal().push_back("set Width loading " + ToUtf8(Name()));
    FWidth = v;
  }
  Int64 Big() const { return FBig; }
  void SetBig(Int64 v) { FBig = v; }
  TShade Shade() const { return FShade; }
  void SetShade(TShade v) { FShade = v; }
  TShades Shades() const { return FShades; }
  void SetShades(TShades v) { FShades = v; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  double Ratio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  float Scale() const { return FScale; }
  void SetScale(float v) { FScale = v; }
  double When() const { return FWhen; }
  void SetWhen(double v) { FWhen = v; }
  double Price() const { return FPrice; }
  void SetPrice(double v) { FPrice = v; }
  String Caption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  Char Hot() const { return FHot; }
  void SetHot(Char v) { FHot = v; }
  TStyle* Style() const { return FStyle.get(); }
  void SetStyle(TStyle* v) { FStyle->Assign(v); }
  TWidget* Buddy() const { return FBuddy; }
  // Moves the free notification from the old buddy to the new one, so whichever buddy is freed
  // clears FBuddy; setting the same value does nothing.
  void SetBuddy(TWidget* v) {
    if (FBuddy == v) return;
    if (FBuddy) FBuddy->RemoveFreeNotification(this);
    FBuddy = v;
    if (v) v->FreeNotification(this);
  }
  TNotifyEvent OnClick() const { return FOnClick; }
  void SetOnClick(const TNotifyEvent& v) { FOnClick = v; }
  Integer Hidden() const { return FHidden; }
  void SetHidden(Integer v) { FHidden = v; }
  Integer Counter() const { return FCounter; }
  void SetCounter(Integer v) { FCounter = v; }
  // Makes a Counter of 7 never written, whatever the default.
  bool IsCounterStored() const { return FCounter != 7; }
  Integer Colour() const { return FColour; }
  void SetColour(Integer v) { FColour = v; }
  // Edge and SetEdge back the indexed EdgeLeft (index 0) and EdgeTop (index 1) properties below.
  Integer Edge(Integer i) const { return FEdges[i]; }
  void SetEdge(Integer i, Integer v) { FEdges[i] = v; }

  QN_PUBLISHED(TWidget) {
    QN_PROP(Width).Default(100);
    QN_PROP(Big);
    QN_PROP(Shade).Default(shNone);
    QN_PROP(Shades).Default(TShades{shLight});
    QN_PROP(Visible).Default(true);
    QN_PROP(Ratio);
    QN_PROP(Scale);
    QN_PROP(When).TypeName(u"TDateTime");
    QN_PROP(Price).TypeName(u"Currency");
    QN_PROP(Caption).TypeName(u"TCaption");
    QN_PROP(Hot).Default(u'\0');
    QN_PROP(Style);
    QN_PROP(Columns);
    QN_PROP(Lines);
    QN_PROP(Buddy);
    QN_PROP(OnClick);
    // Hidden is never written, whatever its value.
    QN_PROP(Hidden).Stored(false);
    QN_PROP(Counter).Stored(&TWidget::IsCounterStored).Default(0);
    // The type name links Colour to the constants registered as TTestColour.
    QN_PROP(Colour).Default(0).TypeName(u"TTestColour");
    P.Property(u"EdgeLeft", &TWidget::Edge, &TWidget::SetEdge).Index(0).Default(0);
    P.Property(u"EdgeTop", &TWidget::Edge, &TWidget::SetEdge).Index(1).Default(0);
    QN_KEPT(Integer, Glow).Default(-1);
    QN_KEPT(String, Note);
    QN_KEPT(TShades, Tint).Default(TShades{shLight});
    QN_KEPT(TWidget*, Partner);
    QN_KEPT_OBJECT(TKeptBox, Box);
    QN_KEPT(TNotifyEvent, OnSpin);
  }

  // Called after the whole tree is read; each call appends "loaded Name" so tests can see the
  // order.
  void Loaded() override {
    inherited::Loaded();
    Journal().push_back("loaded " + ToUtf8(Name()));
  }

 protected:
  // Blob and Notes are streamed through these callbacks and written only when non-empty, as the
  // last argument of each call says.
  void DefineProperties(TFiler* Filer) override {
    inherited::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        u"Blob",
        [this](TStream* s) {
          // Sizes Blob to the stream's length, and reads only when that length is non-zero.
          Blob.resize(static_cast<size_t>(s->Size()));
          if (!Blob.empty()) s->ReadBuffer(Blob.data(), static_cast<Integer>(Blob.size()));
        },
        [this](TStream* s) { s->WriteBuffer(Blob.data(), static_cast<Integer>(Blob.size())); }, !Blob.empty());
    Filer->DefineProperty(
        u"Notes",
        [this](TReader* r) {
          // Clearing first makes a read replace the notes instead of appending to them.
          Notes.clear();
          r->ReadListBegin();
          while (!r->EndOfList()) Notes.push_back(r->ReadString());
          r->ReadListEnd();
        },
        [this](TWriter* w) {
          w->WriteListBegin();
          for (auto& n : Notes) w->WriteString(n);
          w->WriteListEnd();
        },
        !Notes.empty());
  }

  void Notification(TComponent* AComponent, TOperation Operation) override {
    inherited::Notification(AComponent, Operation);
    // Drops Buddy when that widget is removed, which leaves a freed buddy reading as null.
    if (Operation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
  }

 private:
  Integer FWidth = 100;
  Int64 FBig = 0;
  TShade FShade = shNone;
  TShades FShades{shLight};
  bool FVisible = true;
  double FRatio = 0, FWhen = 0, FPrice = 0;
  float FScale = 0;
  String FCaption;
  Char FHot = 0;
  std::unique_ptr<TStyle> FStyle;
  std::unique_ptr<TOwnedCollection> FColumns;
  std::unique_ptr<TStringList> FLines = std::make_unique<TStringList>();
  TWidget* FBuddy = nullptr;
  TNotifyEvent FOnClick;
  Integer FHidden = 0, FCounter = 0;
  Integer FEdges[2] = {0, 0};
  Integer FColour = 0;
};

// A widget that redeclares Width with another default.
class TWideWidget : public TWidget {
  QN_CLASS_CREATE(TWideWidget, TWidget, TComponent)
 public:
  // Starts at 200 to match the redeclared default, so an unchanged TWideWidget omits Width.
  explicit TWideWidget(TComponent* AOwner) : TWidget(AOwner) { SetWidth(200); }
  QN_PUBLISHED(TWideWidget) {
    QN_PROP(Width).Default(200);
  }
};

// A root that owns widgets and publishes event handlers.
class TPanelForm : public TComponent {
  QN_CLASS_CREATE(TPanelForm, TComponent, TComponent)
 public:
  using TComponent::TComponent;
  Integer Clicks = 0;
  void WidgetClick(TObject*) { ++Clicks; }
  void OtherClick(TObject*) { Clicks += 10; }
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    (void)Root;
    // Passes each owned component to Proc, so the writer emits them as children of the form.
    for (Integer i = 0; i < ComponentCount(); ++i) Proc(Components(i));
  }
  QN_PUBLISHED(TPanelForm) {
    QN_METHOD(WidgetClick);
    QN_METHOD(OtherClick);
  }
};

// Registered classes are the ones a form can name, both for the root and for children.
inline void RegisterTestClasses() {
  RegisterClasses({TWidget::StaticClass(), TWideWidget::StaticClass(), TPanelForm::StaticClass(),
                   TDataModule::StaticClass()});
}

// Reads a text form into a new component; the caller frees it.
inline TComponent* LoadText(const std::string& text, TComponent* into = nullptr) {
  return TextToComponent(text, into);
}

// Runs the text through ObjectTextToBinary and returns the binary bytes as a string.
inline std::string TextToBinary(const std::string& text) {
  TMemoryStream in, out;
  in.WriteBuffer(text.data(), static_cast<Integer>(text.size()));
  in.SetPosition(0);
  ObjectTextToBinary(&in, &out);
  return std::string(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

inline std::string BinaryToText(const std::string& bin) {
  TMemoryStream in, out;
  // An empty input skips WriteBuffer, so the converter sees an empty stream.
  if (!bin.empty()) in.WriteBuffer(bin.data(), static_cast<Integer>(bin.size()));
  in.SetPosition(0);
  ObjectBinaryToText(&in, &out);
  return std::string(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

}  // namespace strtest
