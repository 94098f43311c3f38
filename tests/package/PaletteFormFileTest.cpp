#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "design/uQnPalette.h"
#include "platform/classes/FormText.h"
#include "platform/user/User.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "skin/controls/uQuarnScrollBox.h"
#include "skin/controls/uQuarnTabs.h"
#include "xml/uQuarnRes.h"

namespace t_palette_form_file_test {

using namespace vcl;

// Components a form file holds inside another one, with that one's class.
std::vector<std::pair<TClass, TComponentClass>> Containers() {
  return {{qn::TQuarnTabSheet::StaticClass(), qn::TQuarnPageControl::StaticClass()},
          {TTabSheet::StaticClass(), TPageControl::StaticClass()},
          {TMenuItem::StaticClass(), TPopupMenu::StaticClass()},
          {TContainedAction::StaticClass(), TActionList::StaticClass()}};
}

// The palette, the other classes form files name, and the host's: each once.
std::vector<TComponentClass> NamedClasses() {
  std::vector<TComponentClass> all;
  for (const qn::TQnPaletteGroup& g : qn::QnPaletteGroups()) all.insert(all.end(), g.Classes.begin(), g.Classes.end());
  for (TComponentClass c : qn::QnFormFileClasses()) all.push_back(c);
  for (TClass c : RegisteredClasses())
    if (c->InheritsFrom(TComponent::StaticClass()) && c->CanCreate() &&
        std::find(all.begin(), all.end(), c) == all.end())
      all.push_back(c);
  return all;
}

bool IsRoot(TClass c) {
  return c->InheritsFrom(TCustomForm::StaticClass()) || c->InheritsFrom(TDataModule::StaticClass());
}

// Moved: every value another, and whatever its setter moved elsewhere set
// back after it, as a user who sets a kind and then the range it changed.
// Above, Below: every number 500 (or as far as its type goes) beyond the one
// it starts with, set twice, so that a value lies inside a range moved as far.
enum class TVariant { Other, Declared, Cleared, Moved, Above, Below };

bool IsFar(TVariant How) { return How == TVariant::Above || How == TVariant::Below; }

bool IsReference(TObject* v, const TPropType& t) {
  if (!t.ClassType->InheritsFrom(TComponent::StaticClass())) return false;
  auto* c = dynamic_cast<TComponent*>(v);
  return !c || !c->ComponentStyle().Contains(csSubComponent);
}

// A writable plain value of the probe, by property path.
struct TPlace {
  TPersistent* Obj;
  const TPropInfo* Info;
  TPropValue Value;
};

void Places(TPersistent* Obj, const std::string& Path, std::map<std::string, TPlace>& Out, int Depth = 0) {
  if (!Obj || Depth > 4) return;
  for (const TPropInfo* p : GetPropInfos(Obj)) {
    if (p->Kind() == tkMethod || p->Kind() == tkInterface) continue;
    try {
      TPropValue v = p->GetValue(Obj);
      if (p->Kind() != tkClass) {
        if (p->IsWritable()) Out.emplace(Path + ToUtf8(p->Name()), TPlace{Obj, p, v});
      } else if (auto* coll = dynamic_cast<TCollection*>(v.Object)) {
        for (Integer i = 0; i < coll->Count(); ++i)
          Places(coll->Items(i), Path + ToUtf8(p->Name()) + "[" + std::to_string(i) + "].", Out, Depth + 1);
      } else if (!IsReference(v.Object, p->PropType()) && !dynamic_cast<TStrings*>(v.Object)) {
        Places(dynamic_cast<TPersistent*>(v.Object), Path + ToUtf8(p->Name()) + ".", Out, Depth + 1);
      }
    } catch (const Exception&) {
    }
  }
}

bool IsBound(const std::string& Path) {
  const size_t dot = Path.rfind('.');
  const std::string name = dot == std::string::npos ? Path : Path.substr(dot + 1);
  return name == "Left" || name == "Top" || name == "Width" || name == "Height";
}

bool Same(const TPropValue& A, const TPropValue& B) {
  return A.Kind == B.Kind && A.Ordinal == B.Ordinal && A.Str == B.Str && (A.Float == B.Float || A.Float != A.Float);
}

// Sets every published value of Obj, its sub-objects and collection items
// (given one item at least) through RTTI; values a setter refuses are left.
class TVarier {
 public:
  TVarier(TComponent* Root, const std::vector<TComponentClass>& Classes) : FRoot(Root), FClasses(Classes) {}

  // Start: a new object of Obj's class, whose values "other" is measured from
  // (what one setter did to another property is no value of the user's).
  void Vary(TPersistent* Obj, TPersistent* Start, TVariant How, int Depth = 0, const std::string& Path = "") {
    if (!Obj || Depth > 4) return;
    if (Depth == 0) {
      FTop = Obj;
      FKept.clear();
      FSnap.clear();
    }
    for (const TPropInfo* p : GetPropInfos(Obj)) {
      const TPropType& t = p->PropType();
      const std::string path = Path + ToUtf8(p->Name());
      if (!Settable(*p) || FKept.count(path)) continue;
      // Declared and moved values undo what each plain value's setter (or a
      // list's) did to the others; the values after one step are the next
      // step's before.
      const bool watch = (How == TVariant::Declared || How == TVariant::Moved) &&
                         (p->Kind() != tkClass || t.ClassType->InheritsFrom(TStrings::StaticClass()));
      if (!watch) FSnap.clear();
      else if (FSnap.empty()) Places(FTop, "", FSnap);
      bool linked = false;
      try {
        TPropValue v = p->GetValue(Obj);
        TPropValue s = Start && Start->ClassType() == Obj->ClassType() ? p->GetValue(Start) : v;
        if (p->Kind() == tkClass) {
          if (IsReference(v.Object, t)) {
            linked = true;
            // What a reference links (an action's caption and state) is the
            // plain values' concern, not the moved ones'.
            if (p->IsWritable())
              p->SetValue(Obj, TPropValue::FromObject(How == TVariant::Other ? Helper(t.ClassType) : nullptr));
          } else if (auto* coll = dynamic_cast<TCollection*>(v.Object)) {
            if (coll->Count() == 0) coll->Add();
            for (Integer i = 0; i < coll->Count(); ++i)
              Vary(coll->Items(i), nullptr, How, Depth + 1, path + "[" + std::to_string(i) + "].");
          } else if (auto* list = dynamic_cast<TStrings*>(v.Object)) {
            // Declared: one empty line (an empty item a selection could land on).
            list->Clear();
            if (How != TVariant::Cleared) list->Add(How == TVariant::Declared ? String() : How == TVariant::Moved ? p->Name() : u"x");
          } else {
            Vary(dynamic_cast<TPersistent*>(v.Object), dynamic_cast<TPersistent*>(s.Object), How, Depth + 1, path + ".");
          }
        } else if (p->IsWritable()) {
          p->SetValue(Obj, Changed(*p, s.Kind == v.Kind ? s : v, How));
        }
      } catch (const Exception&) {
        // Refused: the value stays what it was, and is compared as that.
      }
      if (!watch || linked) {
        FSnap.clear();
        continue;
      }
      std::map<std::string, TPlace> after;
      Places(FTop, "", after);
      for (auto& [at, was] : FSnap) {
        auto it = after.find(at);
        // Bounds follow alignment and sizing rules, not a sibling's value.
        if (at == path || at.starts_with(path + ".") || at.starts_with(path + "[") || it == after.end() ||
            Same(it->second.Value, was.Value) || IsBound(at))
          continue;
        try {
          was.Info->SetValue(was.Obj, was.Value);
          FKept.insert(at);
        } catch (const Exception&) {
          continue;
        }
        it->second.Value = was.Value;
      }
      FSnap = std::move(after);
    }
    FSnap.clear();
  }

  static bool Settable(const TPropInfo& p) {
    return p.Kind() != tkMethod && p.Kind() != tkInterface && p.PropType().Name != u"TComponentName";
  }

 private:
  static TPropValue Changed(const TPropInfo& p, const TPropValue& v, TVariant How) {
    const TPropType& t = p.PropType();
    switch (p.Kind()) {
      case tkFloat:
        if (IsFar(How)) return TPropValue::FromFloat(v.Float + (How == TVariant::Above ? 500.25 : -500.25));
        return TPropValue::FromFloat(How == TVariant::Other || How == TVariant::Moved ? v.Float + 1.5 : 0);
      case tkString: case tkLString: case tkWString: case tkUString:
        if (How == TVariant::Moved) return TPropValue::FromString(v.Str + p.Name());
        return TPropValue::FromString(How == TVariant::Other ? v.Str + u"x" : String());
      case tkSet:
        if (How == TVariant::Moved) return TPropValue::FromOrdinal(v.Ordinal ^ 2);
        return TPropValue::FromOrdinal(How == TVariant::Other ? v.Ordinal ^ 1 : How == TVariant::Declared ? p.Default() : 0);
      default:
        if (How == TVariant::Cleared) return TPropValue::FromOrdinal(0);
        if (How == TVariant::Declared) return TPropValue::FromOrdinal(p.HasDefault() ? p.Default() : v.Ordinal);
        if (How == TVariant::Above && (p.Kind() == tkInteger || p.Kind() == tkInt64))
          return TPropValue::FromOrdinal(std::min(v.Ordinal + 500, std::max(t.MaxValue - 1, v.Ordinal)));
        if (How == TVariant::Below && (p.Kind() == tkInteger || p.Kind() == tkInt64))
          return TPropValue::FromOrdinal(std::max(v.Ordinal - 500, std::min(t.MinValue + 1, v.Ordinal)));
        if (v.Ordinal + 1 > t.MaxValue) return TPropValue::FromOrdinal(t.MinValue);
        return TPropValue::FromOrdinal(v.Ordinal + 1);
    }
  }

  // A component of the form a reference of class C can point to.
  TComponent* Helper(TClass C) {
    for (Integer i = 0; i < FRoot->ComponentCount(); ++i)
      if (FRoot->Components(i)->Name().starts_with(u"Ref") && FRoot->Components(i)->InheritsFrom(C))
        return FRoot->Components(i);
    for (TComponentClass c : FClasses) {
      if (!c->InheritsFrom(C) || IsRoot(c)) continue;
      TComponent* h = CreateComponent(c, FRoot);
      h->SetName(u"Ref" + IntToStr(FRoot->ComponentCount()));
      if (auto* control = dynamic_cast<TControl*>(h)) control->SetParent(dynamic_cast<TWinControl*>(FRoot));
      return h;
    }
    return nullptr;
  }

  TComponent* FRoot;
  const std::vector<TComponentClass>& FClasses;
  TPersistent* FTop = nullptr;
  // Values set back after a setter moved them: what the user left there.
  std::set<std::string> FKept;
  std::map<std::string, TPlace> FSnap;
};

// The values of Obj by property path: those a form file keeps (Stored), or all.
void Collect(TPersistent* Obj, const std::string& Path, std::map<std::string, std::string>& Out, bool Stored,
             int Depth = 0) {
  if (!Obj || Depth > 4) return;
  for (const TPropInfo* p : GetPropInfos(Obj)) {
    if (p->Kind() == tkMethod || p->Kind() == tkInterface || (Stored && !p->IsStored(Obj))) continue;
    const std::string name = Path + ToUtf8(p->Name());
    TPropValue v = p->GetValue(Obj);
    switch (v.Kind) {
      case TPropValue::TKind::Ordinal: Out[name] = std::to_string(v.Ordinal); break;
      case TPropValue::TKind::Str: Out[name] = "'" + ToUtf8(v.Str) + "'"; break;
      case TPropValue::TKind::Float: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.21Lg", v.Float);
        Out[name] = buf;
        break;
      }
      case TPropValue::TKind::Object:
        if (IsReference(v.Object, p->PropType())) {
          auto* c = static_cast<TComponent*>(v.Object);
          Out[name] = !c ? "nil" : c->Owner() && !c->Owner()->Owner() ? ToUtf8(c->Name()) : "inner " + ToUtf8(c->ClassName());
        } else if (auto* coll = dynamic_cast<TCollection*>(v.Object)) {
          Out[name] = std::to_string(coll->Count()) + " items";
          for (Integer i = 0; i < coll->Count(); ++i)
            Collect(coll->Items(i), name + "[" + std::to_string(i) + "].", Out, Stored, Depth + 1);
        } else if (auto* list = dynamic_cast<TStrings*>(v.Object)) {
          Out[name] = ToUtf8(list->Text());
        } else {
          Collect(dynamic_cast<TPersistent*>(v.Object), name + ".", Out, Stored, Depth + 1);
        }
        break;
      default: break;
    }
  }
}

// The form a probe lies on is a designed one: its place is the file's, not
// one the system chooses for each new window.
std::unique_ptr<TComponent> NewRoot(TComponentClass C) {
  if (IsRoot(C)) return std::unique_ptr<TComponent>(CreateComponent(C, nullptr));
  auto form = std::make_unique<TForm>(nullptr);
  form->SetPosition(poDesigned);
  return form;
}

// A probe of class C on a form, as a designer puts it there.
TComponent* Place(TComponent* Root, TComponentClass C, const String& Name) {
  if (IsRoot(C)) return Root;
  TComponent* parent = Root;
  for (auto [inner, container] : Containers())
    if (C->InheritsFrom(inner)) {
      parent = Root->FindComponent(u"Holder");
      if (parent) break;
      parent = CreateComponent(container, Root);
      parent->SetName(u"Holder");
      if (auto* control = dynamic_cast<TControl*>(parent)) control->SetParent(static_cast<TWinControl*>(Root));
      break;
    }
  TComponent* probe = CreateComponent(C, Root);
  probe->SetName(Name);
  if (auto* control = dynamic_cast<TControl*>(probe)) control->SetBounds(8, 8, 120, 60);
  probe->SetParentComponent(parent);
  return probe;
}

std::string Differences(const std::map<std::string, std::string>& Set, const std::map<std::string, std::string>& Read) {
  std::string r;
  for (const auto& [name, value] : Set) {
    auto it = Read.find(name);
    const std::string back = it == Read.end() ? "(none)" : it->second;
    if (back != value) r += "  " + name + ": set " + value + ", read " + back + "\n";
  }
  return r;
}

std::string Bytes(TMemoryStream& S) { return std::string(static_cast<const char*>(S.Memory()), size_t(S.Size())); }

// The deepest control of Probe that can take the focus (a composite's inner
// editor), given it.
void FocusDeepest(TControl* Probe) {
  auto* w = dynamic_cast<TWinControl*>(Probe);
  if (!w) return;
  for (Integer i = 0; i < w->ControlCount(); ++i) {
    auto* inner = dynamic_cast<TWinControl*>(w->Controls(i));
    if (inner && inner->CanFocus()) {
      FocusDeepest(inner);
      return;
    }
  }
  if (w->CanFocus()) w->SetFocus();
}

// A user sets every published value of a component a form file can name (to
// another value, to the declared default, cleared, another value with what
// each setter moved set back after it, or, on the palette's classes, every
// number far above or below its start, inside ranges moved as far), saves the
// form as text and as binary,
// and reads it into a fresh form: every value is back, and the form read
// writes the same file again. A form that was shown, with the component's
// innermost part focused, is saved and read the same way.
TEST(Package_Palette, EveryPublishedValueReadsBackAsSet) {
  const std::vector<TComponentClass> classes = NamedClasses();
  EXPECT_GE(classes.size(), 72u + qn::QnFormFileClasses().size());
  // The program's skin has its configuration file, as an installed one
  // does: without it, a TQuarnRes read from a form re-skins every form with
  // its first-start settings, over the skin values the form file holds.
  qn::TQuarnRes(nullptr).Save();
  // Shown forms whose focus went to a part inside the component.
  int focusedParts = 0;
  for (TComponentClass c : classes) {
    // A root that makes its own components is read by its constructor.
    if (IsRoot(c) && NewRoot(c)->ComponentCount() > 0) continue;
    for (auto [how, shown] : {std::pair{TVariant::Other, false}, {TVariant::Declared, false},
                              {TVariant::Cleared, false}, {TVariant::Moved, false}, {TVariant::Above, false},
                              {TVariant::Below, false}, {TVariant::Declared, true}}) {
      const char* variant = how == TVariant::Other      ? "other"
                            : how == TVariant::Declared ? "declared default"
                            : how == TVariant::Cleared  ? "cleared"
                            : how == TVariant::Above    ? "far above"
                            : how == TVariant::Below    ? "far below"
                                                        : "moved back";
      if (IsFar(how) && !std::any_of(qn::QnPaletteGroups().begin(), qn::QnPaletteGroups().end(),
                                               [c](const auto& g) { return std::count(g.Classes.begin(), g.Classes.end(), c); }))
        continue;
      SCOPED_TRACE(ToUtf8(c->ClassName()) + ", " + variant + (shown ? ", shown" : ""));
      std::unique_ptr<TComponent> form = NewRoot(c);
      TComponent* probe = Place(form.get(), c, u"Probe1");
      std::unique_ptr<TComponent> startForm = NewRoot(c);
      {
        // A value a setter questions (a date picker's unreadable text) is
        // answered as a user would; reading the form must ask nothing.
        TModalIdleHook asking = SetModalIdleHook([] { return false; });
        TPersistent* start = IsRoot(c) ? startForm.get() : CreateComponent(c, startForm.get());
        TVarier(form.get(), classes).Vary(probe, start, how);
        if (IsFar(how)) TVarier(form.get(), classes).Vary(probe, start, how);
        SetModalIdleHook(asking);
      }
      // The parent lays its children out as it does when the form is read
      // (a page control gives each sheet its area).
      if (auto* control = dynamic_cast<TControl*>(probe); control && control->Parent()) control->Parent()->Realign();
      if (auto* composite = dynamic_cast<TWinControl*>(probe)) composite->Realign();
      if (auto* shownForm = dynamic_cast<TCustomForm*>(form.get()); shown && shownForm) {
        try {
          // A designed form keeps its place; one the system places anew for
          // each window holds no place of the user's.
          shownForm->SetPosition(poDesigned);
          shownForm->Show();
          FocusDeepest(dynamic_cast<TControl*>(probe));
          Application->ProcessMessages();
          if (TWinControl* active = shownForm->ActiveControl(); active && active != probe) ++focusedParts;
        } catch (const Exception&) {
          // A form set up so that it cannot be shown is no file's concern.
          continue;
        }
      }
      std::map<std::string, std::string> set;
      Collect(probe, "", set, true);

      const std::string text = ComponentToText(form.get());
      TMemoryStream binary;
      binary.WriteComponent(form.get());
      for (bool asText : {true, false}) {
        std::unique_ptr<TComponent> again = NewRoot(c);
        try {
          if (asText) {
            TextToComponent(text, again.get());
          } else {
            binary.SetPosition(0);
            binary.ReadComponent(again.get());
          }
        } catch (const Exception& e) {
          ADD_FAILURE() << ToUtf8(e.Message()) << "\n" << text;
          continue;
        }
        TComponent* read = IsRoot(c) ? again.get() : again->FindComponent(u"Probe1");
        ASSERT_NE(read, nullptr) << text;
        std::map<std::string, std::string> back;
        Collect(read, "", back, false);
        EXPECT_EQ(Differences(set, back), "") << (asText ? "text\n" : "binary\n") << text;
        if (asText) {
          EXPECT_EQ(ComponentToText(again.get()), text);
        } else {
          TMemoryStream second;
          second.WriteComponent(again.get());
          EXPECT_EQ(Bytes(second), Bytes(binary));
        }
      }
    }
  }
  EXPECT_GT(focusedParts, 0);
}

// The hand-written stored rules of Obj and its sub-objects that keep a new
// component's value (not a declared default) out of the file: a rule that
// leaves out some value other than the one the component starts with.
void RulesAgainstStart(TPersistent* Obj, const std::string& Path, std::vector<std::string>& Out, int Depth = 0) {
  if (!Obj || Depth > 4) return;
  for (const TPropInfo* p : GetPropInfos(Obj)) {
    if (p->Kind() == tkMethod || p->Kind() == tkInterface) continue;
    try {
      // A rule that follows a Parent... switch leaves out no value of its own.
      if (p->HasStoredRule() && p->Kind() != tkClass && p->IsStored(Obj) && !p->IsDefaultValue(Obj) &&
          !GetPropInfo(Obj, u"Parent" + p->Name()))
        Out.push_back(Path + ToUtf8(p->Name()));
      if (p->Kind() != tkClass) continue;
      TObject* sub = p->GetValue(Obj).Object;
      if (!IsReference(sub, p->PropType()) && !dynamic_cast<TCollection*>(sub) && !dynamic_cast<TStrings*>(sub))
        RulesAgainstStart(dynamic_cast<TPersistent*>(sub), Path + ToUtf8(p->Name()) + ".", Out, Depth + 1);
    } catch (const Exception&) {
    }
  }
}

// A new component writes nothing a stored rule of its own decides: each rule
// leaves out the value the component starts with (a page control starting
// clBtnFace with a rule of "not clWindow" lost a user's clWindow).
TEST(Package_Palette, StoredRulesLeaveOutTheStartValue) {
  for (TComponentClass c : NamedClasses()) {
    if (IsRoot(c) && NewRoot(c)->ComponentCount() > 0) continue;
    std::unique_ptr<TComponent> form = NewRoot(c);
    std::vector<std::string> kept;
    // Unnamed: a name would be its caption.
    RulesAgainstStart(IsRoot(c) ? form.get() : CreateComponent(c, form.get()), "", kept);
    std::string names;
    for (const std::string& k : kept) names += " " + k;
    EXPECT_EQ(names, "") << ToUtf8(c->ClassName());
  }
}

// A form the library wrote reads back, and read and shown again keeps each
// control where it was: a control of every class that lies on a form, on
// a shown form that scrolls, written and read in turn (the form read shows
// as its file says). Rows: where the probe lies and its anchors (low on
// the form, a vertical bar; far right, a horizontal one), or a size set to
// the largest value once shown (no buffer can hold it; the file still reads).
struct TPlacedRow {
  TAnchors Anchors;
  Integer Left, Top;
  void (*Set)(TControl*);
};

// Every control class on a shown form whose client shows scroll bars, written,
// read and written again: a probe for each row, all on one form, so that each
// class costs one shown form however many rows there are.
void ReadsBackInPlace(const std::vector<TPlacedRow>& rows) {
  Integer forms = 0;
  const auto contained = Containers();
  const auto name = [](size_t i) { return u"Probe" + IntToStr(Integer(i + 1)); };
  for (TComponentClass c : NamedClasses()) {
    if (IsRoot(c) || !c->InheritsFrom(TControl::StaticClass()) ||
        std::any_of(contained.begin(), contained.end(), [c](auto p) { return c->InheritsFrom(p.first); }))
      continue;
    SCOPED_TRACE(ToUtf8(c->ClassName()));
    std::unique_ptr<TComponent> form = NewRoot(c);
    static_cast<TForm*>(form.get())->SetClientWidth(544);
    static_cast<TForm*>(form.get())->SetClientHeight(386);
    std::vector<TControl*> probes;
    for (size_t i = 0; i < rows.size(); ++i) {
      auto* probe = static_cast<TControl*>(Place(form.get(), c, name(i)));
      probe->SetBounds(rows[i].Left, rows[i].Top, probe->Width(), probe->Height());
      probe->SetAnchors(rows[i].Anchors);
      probes.push_back(probe);
    }
    try {
      static_cast<TForm*>(form.get())->Show();
      for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Set) rows[i].Set(probes[i]);
      Application->ProcessMessages();
    } catch (const Exception&) {
      continue;  // a control that cannot be shown or take the value
    }
    ++forms;
    std::vector<TPoint> at;
    for (TControl* probe : probes) at.push_back(probe->BoundsRect().TopLeft());
    std::string text = ComponentToText(form.get()), second;
    for (int pass = 0; pass < 2; ++pass) {
      std::unique_ptr<TComponent> again = NewRoot(c);
      try {
        TextToComponent(text, again.get());
        Application->ProcessMessages();
      } catch (const Exception& e) {
        ADD_FAILURE() << ToUtf8(e.Message()) << "\n" << text;
        break;
      }
      // A size the control could not hold reads back; a place is kept from
      // one read to the next.
      for (size_t i = 0; i < rows.size(); ++i) {
        auto* read = static_cast<TControl*>(again->FindComponent(name(i)));
        ASSERT_NE(read, nullptr);
        if (!rows[i].Set) {
          EXPECT_EQ(read->BoundsRect().TopLeft(), at[i]) << "row " << i << ", pass " << pass;
        }
      }
      text = ComponentToText(again.get());
      if (pass == 0) second = text;
      else EXPECT_EQ(text, second);
    }
  }
  EXPECT_GT(forms, 40);
}

TEST(Package_Palette, FormsWrittenReadBackInPlace) {
  ReadsBackInPlace({
      {{akRight}, 400, 700, nullptr},
      {{}, 24, 700, nullptr},
      {{akLeft, akRight}, 24, 700, nullptr},
      {{}, 900, 24, nullptr},
  });
}

TEST(Package_Palette, SizesAtTheIntegerMaximumReadBack) {
  ReadsBackInPlace({
      {{akLeft, akTop}, 8, 8, [](TControl* P) { P->SetWidth(MaxInt); }},
      {{akLeft, akTop}, 8, 8, [](TControl* P) { P->SetHeight(MaxInt); }},
      {{akLeft, akTop}, 8, 8, [](TControl* P) { P->Constraints()->SetMinWidth(MaxInt); }},
      {{akLeft, akTop}, 8, 8, [](TControl* P) { P->Constraints()->SetMinHeight(MaxInt); }},
  });
}

// Every control of a form, its parts too, by its place in the tree; a
// hidden one lies nowhere.
void AllBounds(TWinControl* Parent, std::vector<std::pair<TControl*, TRect>>& Out) {
  for (Integer i = 0; i < Parent->ControlCount(); ++i) {
    TControl* c = Parent->Controls(i);
    Out.emplace_back(c, c->Visible() ? c->BoundsRect() : TRect(-1, -1, -1, -1));
    if (auto* w = dynamic_cast<TWinControl*>(c)) AllBounds(w, Out);
  }
}

std::string RectText(const TRect& R) {
  return std::to_string(R.Left) + "," + std::to_string(R.Top) + " " + std::to_string(R.Width()) + "x" +
         std::to_string(R.Height());
}

// The controls of Form not where Was has them.
std::string Moved(TWinControl* Form, const std::vector<std::pair<TControl*, TRect>>& Was) {
  std::vector<std::pair<TControl*, TRect>> now;
  AllBounds(Form, now);
  if (now.size() != Was.size()) return "  the controls changed\n";
  std::string r;
  for (size_t i = 0; i < now.size(); ++i)
    if (now[i].second != Was[i].second)
      r += "  " + ToUtf8(now[i].first->Name().empty() ? now[i].first->ClassName() : now[i].first->Name()) + " " +
           RectText(Was[i].second) + " -> " + RectText(now[i].second) + "\n";
  return r;
}

// A probe for each alignment, and unaligned ones with a set of anchors; one
// lies below the client area, so that a form with AutoScroll shows a bar,
// and its bars come and go as the form is resized.
struct TResizeProbe {
  TAlign Align;
  TAnchors Anchors;
  Integer Left, Top;
};
const TResizeProbe kResizeProbes[] = {
    {alTop, {}, 0, 0},
    {alBottom, {}, 0, 0},
    {alLeft, {}, 0, 0},
    {alRight, {}, 0, 0},
    {alClient, {}, 0, 0},
    {alCustom, {}, 200, 30},
    {alNone, {akLeft, akTop}, 24, 420},
    {alNone, {akTop, akRight}, 400, 60},
    {alNone, {akRight, akBottom}, 400, 300},
    {alNone, {}, 200, 200},
    {alNone, {akLeft, akTop, akRight}, 24, 150},
    {alNone, {akLeft, akTop, akBottom}, 300, 40},
    {alNone, {akLeft, akTop, akRight, akBottom}, 150, 120},
};

// A person resizes a form: every palette control, with each alignment and
// unaligned with a set of anchors, on a shown form with AutoScroll on and
// off, squeezed to nothing, minimised, maximised and walked through seeded
// random sizes, each time brought back to its first size: every control of
// the form, the probes' parts too, is where it was, and a scrolling page
// beside them shows no bar it did not. Then, scrolled as far as
// it goes and written, the form reads back with its controls in reach:
// scrolled home, none lies before the client area, and each that came back
// its size is where it was with the first form home.
TEST(Package_PaletteResize, FormsBackAtTheirSizeShowEveryControlWhereItWas) {
  qn::TQuarnRes(nullptr).Save();
  std::mt19937 rng(20261214);
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const auto contained = Containers();
  Integer forms = 0;
  for (const qn::TQnPaletteGroup& g : qn::QnPaletteGroups())
    for (TComponentClass c : g.Classes) {
      if (IsRoot(c) || !c->InheritsFrom(TControl::StaticClass()) ||
          std::any_of(contained.begin(), contained.end(), [c](auto p) { return c->InheritsFrom(p.first); }))
        continue;
      for (bool autoScroll : {true, false}) {
        SCOPED_TRACE(ToUtf8(c->ClassName()) + (autoScroll ? ", AutoScroll" : ", no AutoScroll"));
        std::unique_ptr<TComponent> root = NewRoot(c);
        auto* form = static_cast<TForm*>(root.get());
        form->SetAutoScroll(autoScroll);
        form->SetBounds(30, 30, 560, 420);
        for (size_t i = 0; i < std::size(kResizeProbes); ++i) {
          const TResizeProbe& r = kResizeProbes[i];
          auto* probe = static_cast<TControl*>(Place(form, c, u"Probe" + IntToStr(Integer(i + 1))));
          // Aligned, then sized, as in a designer: a class that starts
          // aligned would keep the width its first alignment gave it.
          probe->SetAlign(r.Align);
          probe->SetBounds(r.Left, r.Top, 120, 60);
          if (r.Align == alNone) probe->SetAnchors(r.Anchors);
        }
        // A scrolling page as one is made: a scroll box between its two
        // bars, a page filling it and a button at the page's corner, all
        // growing with the form.
        auto* holder = new TPanel(form);
        holder->SetName(u"Scroller");
        holder->SetBounds(140, 250, 240, 110);
        holder->SetParent(form);
        holder->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
        auto* box = new qn::TQuarnScrollBox(form);
        box->SetParent(holder);
        box->SetAlign(alClient);
        auto* page = new TPanel(form);
        page->SetParent(box);
        page->SetAlign(alClient);
        auto* button = new TButton(form);
        button->SetParent(page);
        button->SetBounds(150, 60, 60, 24);
        button->SetAnchors(TAnchors{akRight, akBottom});
        for (TScrollBarKind kind : {sbHorizontal, sbVertical}) {
          auto* bar = new qn::TQuarnScrollBar(form);
          bar->SetKind(kind);
          bar->SetParent(holder);
          bar->SetAlign(kind == sbHorizontal ? alBottom : alRight);
          if (kind == sbHorizontal) box->SetHScrollBar(bar);
          else box->SetVScrollBar(bar);
        }
        try {
          form->Show();
          Application->ProcessMessages();
        } catch (const Exception&) {
          continue;  // a control that cannot be shown
        }
        ++forms;
        const TRect first = form->BoundsRect();
        std::vector<std::pair<TControl*, TRect>> was;
        AllBounds(form, was);
        auto back = [&](const char* Way) {
          form->SetWindowState(wsNormal);
          form->SetBoundsRect(first);
          Application->ProcessMessages();
          ASSERT_EQ(form->BoundsRect(), first) << Way;
          EXPECT_EQ(Moved(form, was), "") << Way;
        };
        auto size = [&](Integer W, Integer H) {
          form->SetBounds(first.Left, first.Top, W, H);
          Application->ProcessMessages();
        };
        size(0, 0);
        back("squeezed to nothing");
        form->SetWindowState(wsMinimized);
        Application->ProcessMessages();
        back("minimised");
        form->SetWindowState(wsMaximized);
        Application->ProcessMessages();
        back("maximised");
        for (int step = 0; step < 8; ++step) size(rnd(0, 900), rnd(0, 700));
        back("walked through sizes");
        if (!autoScroll) continue;

        ASSERT_TRUE(GetWindowLongW(form->Handle(), GWL_STYLE) & WS_VSCROLL);
        SendMessageW(form->Handle(), WM_VSCROLL, SB_BOTTOM, 0);
        SendMessageW(form->Handle(), WM_HSCROLL, SB_BOTTOM, 0);
        Application->ProcessMessages();
        ASSERT_GT(form->ScrollOffset().Y, 0);
        const std::string text = ComponentToText(form);
        std::unique_ptr<TComponent> again = NewRoot(c);
        try {
          TextToComponent(text, again.get());
          auto* read = static_cast<TForm*>(again.get());
          read->Show();
          Application->ProcessMessages();
          SendMessageW(read->Handle(), WM_VSCROLL, SB_TOP, 0);
          SendMessageW(read->Handle(), WM_HSCROLL, SB_TOP, 0);
          Application->ProcessMessages();
          // A control that sizes itself to its content when read may come
          // back another size, and its neighbours move for it.
          for (auto [control, at] : was) {
            if (control->Parent() != form || control->Name().empty()) continue;
            auto* copy = static_cast<TControl*>(read->FindComponent(control->Name()));
            ASSERT_NE(copy, nullptr);
            const TRect now = copy->BoundsRect();
            EXPECT_TRUE(now.Left >= 0 && now.Top >= 0) << ToUtf8(copy->Name()) << " " << RectText(now) << "\n" << text;
            if (now.Width() == at.Width() && now.Height() == at.Height()) {
              EXPECT_EQ(RectText(now), RectText(at)) << ToUtf8(copy->Name()) << "\n" << text;
            }
          }
        } catch (const Exception& e) {
          ADD_FAILURE() << ToUtf8(e.Message()) << "\n" << text;
        }
      }
    }
  EXPECT_GT(forms, 90);
}

}  // namespace t_palette_form_file_test

