/*
 * Design-time component and property editors. A component editor registers with a TDesigner and
 * offers verbs; property editors turn a property's value on each selected component into inspector
 * text and back. Reads go through GetComponent and InfoOf, and writes go through SetPropValueAll,
 * which sets every selected component or puts back the ones already set. GetProperties gives
 * sub-editors for set elements and object members. Font dialogs and collection editors go through
 * process-wide hooks kept in function-local statics, and every collection-editor request is also
 * logged for later reading and clearing.
 */
#include "platform/ide/DesignEditors.h"

#include <algorithm>
#include <mutex>

#include "platform/classes/Collection.h"
#include "platform/classes/Streaming.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Cursors.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

namespace {

// The shared rejection for text that does not parse or a value of the wrong kind. Because it is
// noreturn, callers may leave a variable unset on that path.
[[noreturn]] void InvalidValue() { throw EPropertyError(u"Invalid property value"); }

// Created on first use. While it is empty, TFontProperty drops its dialog attribute and Edit does
// nothing.
TFontEditHook& FontHook() {
  static TFontEditHook h;
  return h;
}

// Pairs the collection-editor hook with a log of every request; both are shared by the whole
// process.
struct TCollectionCalls {
  TCollectionEditorHook Hook;
  TCallLog<TCollectionEditorCall> Calls;
};
TCollectionCalls& Collections() {
  static TCollectionCalls c;
  return c;
}

// The component whose published methods events are bound to: the
// designer's root, else the owner of the edited component.
TObject* MethodRoot(IDesigner* Designer, TPersistent* Instance) {
  if (Designer && Designer->Root()) return Designer->Root();
  // A component with no owner is its own root.
  if (auto* c = dynamic_cast<TComponent*>(Instance)) return c->Owner() ? c->Owner() : c;
  return Instance;
}

// Empty tag type, used only to pick the TPublisher specialization below.
struct TMethodLister {};

}  // namespace

// The published-class table lists its methods only to its publishers; the
// inspector's drop-down of handlers reads them through one of its own.
template <>
class TPublisher<TMethodLister> {
 public:
  // Returns raw pointers into Class->FMethods, for that class alone; callers walk Parent() to
  // include inherited methods.
  static std::vector<const TMethodInfo*> Own(const TPublishedClass* Class) {
    std::vector<const TMethodInfo*> r;
    for (auto& m : Class->FMethods) r.push_back(m.get());
    return r;
  }
};

// ---------------------------------------------------------------------------
// Component editors

TComponentEditor::TComponentEditor(TComponent* AComponent, IDesigner* ADesigner)
    : FComponent(AComponent), FDesigner(ADesigner) {
  // The editor registers only with a designer that is a TDesigner.
  if (auto* d = dynamic_cast<TDesigner*>(ADesigner)) d->AddEditor(this);
}

TComponentEditor::~TComponentEditor() {
  // Unregisters from a watching designer, so the designer keeps no pointer to a destroyed editor.
  if (FWatchedBy) FWatchedBy->RemoveEditor(this);
}

Integer TComponentEditor::GetVerbCount() { return 0; }
String TComponentEditor::GetVerb(Integer) { return String(); }
void TComponentEditor::ExecuteVerb(Integer) {}

void TComponentEditor::Edit() {
  // Runs the first verb, if there is one; the base class has no verbs, so this does nothing unless
  // a subclass adds some.
  if (FComponent && GetVerbCount() > 0) ExecuteVerb(0);
}

// Picks the first of OnCreate, OnChange or OnClick that the component has, else its first event.
// It then records a request naming the component, the event and a handler, for example Button1
// with OnClick gives Button1Click.
void TDefaultEditor::Edit() {
  TComponent* c = Component();
  if (!c) return;
  auto events = GetPropList(c, {tkMethod});
  if (events.empty()) return;
  const TPropInfo* chosen = events[0];
  for (const char16_t* name : {u"OnCreate", u"OnChange", u"OnClick"}) {
    auto it = std::find_if(events.begin(), events.end(), [&](const TPropInfo* p) { return SameText(p->Name(), name); });
    if (it != events.end()) {
      chosen = *it;
      break;
    }
  }
  String event = chosen->Name();
  // "On" is stripped only from longer names, so an event called just "On" keeps its name.
  String stem = event.size() > 2 && SameText(event.substr(0, 2), u"On") ? event.substr(2) : event;
  RecordDefaultEventRequest({c->Name(), event, c->Name() + stem});
}

// ---------------------------------------------------------------------------
// Property editors

TPropertyEditor::TPropertyEditor(IDesigner* ADesigner, const TDesignerSelections& ASelection,
                                 const TPropInfo* APropInfo)
    : FDesigner(ADesigner), FSelection(ASelection), FPropInfo(APropInfo) {
  // An editor needs at least one selected component and a property.
  if (FSelection.empty() || !FPropInfo) throw EInvalidOperation(u"A property editor needs a property to edit");
}

// By default a property is read-only, and SetValue throws.
TPropertyAttributes TPropertyEditor::GetAttributes() { return {paRevertable, paReadOnly}; }
String TPropertyEditor::GetValue() { return u"(unknown)"; }
void TPropertyEditor::SetValue(const String&) { InvalidValue(); }
void TPropertyEditor::GetValues(const std::function<void(const String&)>&) {}
void TPropertyEditor::Edit() {}
void TPropertyEditor::GetProperties(const TGetPropProc&) {}
String TPropertyEditor::GetName() { return FPropInfo->Name(); }

// Builds a fresh editor of the same class for each further component and compares the text it
// shows with the first component's text.
bool TPropertyEditor::AllEqual() {
  if (FSelection.size() < 2) return true;
  String first = GetValue();
  // Compared through each one's own text, as the inspector would show it.
  for (size_t i = 1; i < FSelection.size(); ++i) {
    TPropertyEditorArgs args;
    args.Designer = FDesigner;
    args.Selection = {FSelection[i]};
    // Each component's own property info is looked up by name, since components of different
    // classes have different infos.
    args.PropInfo = InfoOf(Integer(i));
    std::unique_ptr<TPropertyEditor> one(static_cast<TPropertyEditor*>(ClassType()->Create(&args)));
    if (one->GetValue() != first) return false;
  }
  return true;
}

TPersistent* TPropertyEditor::GetComponent(Integer Index) const {
  // The index is checked against PropCount before FSelection is read.
  if (Index < 0 || Index >= PropCount()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FSelection[size_t(Index)];
}

const TPropInfo* TPropertyEditor::InfoOf(Integer Index) const {
  TPersistent* p = GetComponent(Index);
  // Index 0 uses the editor's own info; other components are looked up by name, and a component
  // without the property throws.
  if (Index == 0) return FPropInfo;
  const TPropInfo* info = vcl::GetPropInfo(p, FPropInfo->Name());
  if (!info) throw EPropertyError(u"Unknown property: " + FPropInfo->Name());
  return info;
}

void TPropertyEditor::Modified() {
  ++FModifiedCount;
  if (FDesigner) FDesigner->Modified();
}

void TPropertyEditor::RemoveComponent(TPersistent* Instance) {
  // Removes every occurrence of the instance.
  FSelection.erase(std::remove(FSelection.begin(), FSelection.end(), Instance), FSelection.end());
}

TPropValue TPropertyEditor::GetPropValueAt(Integer Index) { return InfoOf(Index)->GetValue(GetComponent(Index)); }

Int64 TPropertyEditor::GetOrdValueAt(Integer Index) {
  TPropValue v = GetPropValueAt(Index);
  // Each typed getter throws InvalidValue when the stored value is of another kind.
  if (v.Kind != TPropValue::TKind::Ordinal) InvalidValue();
  return v.Ordinal;
}
String TPropertyEditor::GetStrValueAt(Integer Index) {
  TPropValue v = GetPropValueAt(Index);
  if (v.Kind != TPropValue::TKind::Str) InvalidValue();
  return v.Str;
}
Extended TPropertyEditor::GetFloatValueAt(Integer Index) {
  TPropValue v = GetPropValueAt(Index);
  if (v.Kind != TPropValue::TKind::Float) InvalidValue();
  return v.Float;
}
TObject* TPropertyEditor::GetObjectValueAt(Integer Index) {
  TPropValue v = GetPropValueAt(Index);
  if (v.Kind != TPropValue::TKind::Object) InvalidValue();
  return v.Object;
}

void TPropertyEditor::SetOrdValue(Int64 Value) { SetPropValueAll(TPropValue::FromOrdinal(Value)); }
void TPropertyEditor::SetStrValue(const String& Value) { SetPropValueAll(TPropValue::FromString(Value)); }
void TPropertyEditor::SetFloatValue(Extended Value) { SetPropValueAll(TPropValue::FromFloat(Value)); }
void TPropertyEditor::SetObjectValue(TObject* Value) { SetPropValueAll(TPropValue::FromObject(Value)); }

void TPropertyEditor::SetPropValueAll(const TPropValue& Value) {
  if (!FPropInfo->IsWritable()) throw EPropertyError(u"Property " + FPropInfo->Name() + u" is read-only");
  // All or nothing: a component that refuses the value puts back the ones
  // already set.
  std::vector<TPropValue> old;
  // Every old value is saved before any write, so rollback has them all.
  for (Integer i = 0; i < PropCount(); ++i) old.push_back(GetPropValueAt(i));
  Integer done = 0;
  try {
    for (; done < PropCount(); ++done) InfoOf(done)->SetValue(GetComponent(done), Value);
  } catch (...) {
    // Only components already set, those with index below done, are put back. Errors during
    // rollback are swallowed, so the first exception is the one rethrown.
    for (Integer i = 0; i < done; ++i) {
      try {
        InfoOf(i)->SetValue(GetComponent(i), old[size_t(i)]);
      } catch (...) {
      }
    }
    throw;
  }
  // Reached only when every component took the value, and then signals once.
  Modified();
}

// --- Ordinals

TPropertyAttributes TOrdinalProperty::GetAttributes() { return {paMultiSelect, paRevertable}; }

// Integer types whose values have names (charsets, say) show and take the
// names the form files use.
String TIntegerProperty::GetValue() {
  // Shows the name when the type has a converter that knows the value, else the decimal number.
  Int64 v = GetOrdValue();
  String ident;
  if (TIntToIdent toIdent = FindIntToIdent(PropType().Name); toIdent && toIdent(Integer(v), ident)) return ident;
  return IntToStr(v);
}

void TIntegerProperty::SetValue(const String& Value) {
  Int64 v;
  Integer named;
  // Names are tried before numbers. The range is checked only when MinValue < MaxValue; for
  // example, with 0..255 the text "300" is rejected.
  if (TIdentToInt toInt = FindIdentToInt(PropType().Name); toInt && toInt(Trim(Value), named)) v = named;
  else if (!TryStrToInt64(Trim(Value), v)) InvalidValue();
  const TPropType& t = PropType();
  if (t.MinValue < t.MaxValue && (v < t.MinValue || v > t.MaxValue))
    throw EPropertyError(Format(u"Value must be between %d and %d", {t.MinValue, t.MaxValue}));
  SetOrdValue(v);
}

String TCharProperty::GetValue() {
  Int64 c = GetOrdValue();
  // Printable characters above space, other than DEL and below the surrogate range, are shown as
  // themselves; anything else shows as "#code", so a space shows as "#32".
  if (c > 32 && c != 127 && c < 0xD800) return String(1, Char(c));
  return u"#" + IntToStr(c);
}

void TCharProperty::SetValue(const String& Value) {
  Int64 c;
  // One character is taken as itself, even "#", while "#65" is read as code 65.
  if (Value.size() == 1) c = Value[0];
  else if (Value.size() > 1 && Value[0] == u'#' && TryStrToInt64(Value.substr(1), c)) {
  } else {
    InvalidValue();
  }
  // The code must also be within the type's MaxValue.
  if (c < 0 || c > PropType().MaxValue) InvalidValue();
  SetOrdValue(c);
}

TPropertyAttributes TEnumProperty::GetAttributes() { return {paMultiSelect, paValueList, paSortList, paRevertable}; }

String TEnumProperty::GetValue() {
  Int64 v = GetOrdValue();
  String n = PropType().EnumType ? GetEnumName(PropType().EnumType, Integer(v)) : String();
  // Falls back to the number when there is no enum type or the value has no name.
  return n.empty() ? IntToStr(v) : n;
}

void TEnumProperty::SetValue(const String& Value) {
  if (!PropType().EnumType) InvalidValue();
  Integer v = GetEnumValue(PropType().EnumType, Trim(Value));
  // A negative result means the name is not one of the enum's names.
  if (v < 0) InvalidValue();
  SetOrdValue(v);
}

void TEnumProperty::GetValues(const std::function<void(const String&)>& Proc) {
  if (!PropType().EnumType) return;
  for (const String& n : PropType().EnumType->Names()) Proc(n);
}

TPropertyAttributes TInt64Property::GetAttributes() { return {paMultiSelect, paRevertable}; }
String TInt64Property::GetValue() { return IntToStr(GetInt64Value()); }
void TInt64Property::SetValue(const String& Value) {
  Int64 v;
  if (!TryStrToInt64(Trim(Value), v)) InvalidValue();
  SetInt64Value(v);
}

TPropertyAttributes TFloatProperty::GetAttributes() { return {paMultiSelect, paRevertable}; }
String TFloatProperty::GetValue() { return FloatToStr(GetFloatValue()); }
void TFloatProperty::SetValue(const String& Value) {
  Extended v;
  if (!TryStrToFloat(Trim(Value), v)) InvalidValue();
  SetFloatValue(v);
}
// Compares numbers rather than text, so values that print alike but differ still count as
// different.
bool TFloatProperty::AllEqual() {
  Extended first = GetFloatValue();
  for (Integer i = 1; i < PropCount(); ++i)
    if (GetFloatValueAt(i) != first) return false;
  return true;
}

TPropertyAttributes TStringProperty::GetAttributes() { return {paMultiSelect, paRevertable}; }
String TStringProperty::GetValue() { return GetStrValue(); }
void TStringProperty::SetValue(const String& Value) { SetStrValue(Value); }

TPropertyAttributes TComponentNameProperty::GetAttributes() { return {paRevertable}; }

// --- Sets

TPropertyAttributes TSetProperty::GetAttributes() {
  return {paMultiSelect, paSubProperties, paReadOnly, paRevertable};
}

String TSetProperty::GetValue() {
  if (!PropType().EnumType) return String();
  return SetToString(PropType().EnumType, UInt64(GetOrdValue()), true);
}

void TSetProperty::SetValue(const String& Value) {
  if (!PropType().EnumType) InvalidValue();
  UInt64 bits;
  try {
    bits = StringToSet(PropType().EnumType, Value);
  } catch (EConvertError&) {
    InvalidValue();
  }
  SetOrdValue(Int64(bits));
}

void TSetProperty::GetProperties(const TGetPropProc& Proc) {
  if (!PropType().EnumType) return;
  // One sub-editor for each element index, sharing this editor's selection and property info.
  for (Integer e = 0; e < PropType().EnumType->Count(); ++e)
    Proc(std::make_unique<TSetElementProperty>(Designer(), Selection(), GetPropInfo(), e));
}

TSetElementProperty::TSetElementProperty(IDesigner* ADesigner, const TDesignerSelections& ASelection,
                                         const TPropInfo* APropInfo, Integer AElement)
    : TPropertyEditor(ADesigner, ASelection, APropInfo), FElement(AElement) {}

TPropertyAttributes TSetElementProperty::GetAttributes() { return {paMultiSelect, paValueList, paSortList}; }
String TSetElementProperty::GetName() { return GetEnumName(PropType().EnumType, FElement); }
// Reads bit FElement of the ordinal.
String TSetElementProperty::GetValue() { return (GetOrdValue() >> FElement) & 1 ? u"True" : u"False"; }

void TSetElementProperty::SetValue(const String& Value) {
  bool on;
  if (SameText(Value, u"True")) on = true;
  else if (SameText(Value, u"False")) on = false;
  else InvalidValue();
  // Each component keeps its other elements.
  bool changed = false;
  for (Integer i = 0; i < PropCount(); ++i) {
    Int64 bits = GetOrdValueAt(i);
    // Sets or clears only this element's bit for each component; for example, setting element 1 on
    // 0b0101 gives 0b0111.
    Int64 nb = on ? bits | (Int64(1) << FElement) : bits & ~(Int64(1) << FElement);
    if (nb == bits) continue;
    // Writes straight to each component, since each gets its own new bits; components whose bits
    // do not change are not written, and Modified runs only if one changed.
    InfoOf(i)->SetValue(GetComponent(i), TPropValue::FromOrdinal(nb));
    changed = true;
  }
  if (changed) Modified();
}

void TSetElementProperty::GetValues(const std::function<void(const String&)>& Proc) {
  Proc(u"False");
  Proc(u"True");
}

bool TSetElementProperty::AllEqual() {
  Int64 first = (GetOrdValue() >> FElement) & 1;
  for (Integer i = 1; i < PropCount(); ++i)
    if (((GetOrdValueAt(i) >> FElement) & 1) != first) return false;
  return true;
}

// --- Objects

TPropertyAttributes TClassProperty::GetAttributes() { return {paMultiSelect, paSubProperties, paReadOnly}; }

String TClassProperty::GetValue() {
  TObject* o = GetObjectValue();
  return o ? u"(" + o->ClassName() + u")" : String();
}

void TClassProperty::GetProperties(const TGetPropProc& Proc) {
  TDesignerSelections objects;
  for (Integer i = 0; i < PropCount(); ++i) {
    auto* p = dynamic_cast<TPersistent*>(GetObjectValueAt(i));
    // If any selected object is null or not a TPersistent, no sub-properties are listed.
    if (!p) return;
    objects.push_back(p);
  }
  // Lists the first object's non-event properties that every other object also has, with the same
  // kind.
  for (const TPropInfo* info : GetPropInfos(objects[0])) {
    if (info->Kind() == tkMethod) continue;
    bool common = std::all_of(objects.begin() + 1, objects.end(), [&](TPersistent* o) {
      const TPropInfo* other = vcl::GetPropInfo(o, info->Name());
      return other && other->Kind() == info->Kind();
    });
    if (common) Proc(CreatePropertyEditor(Designer(), objects, info));
  }
}

TPropertyAttributes TComponentProperty::GetAttributes() { return {paMultiSelect, paValueList, paSortList, paRevertable}; }

String TComponentProperty::GetValue() {
  auto* c = dynamic_cast<TComponent*>(GetObjectValue());
  if (!c) return String();
  TComponent* root = Designer() ? Designer()->Root() : nullptr;
  // A component owned by something other than the designer's root is shown as Owner.Name.
  if (root && c->Owner() != root && c != root && c->Owner()) return c->Owner()->Name() + u"." + c->Name();
  return c->Name();
}

void TComponentProperty::SetValue(const String& Value) {
  String name = Trim(Value);
  if (name.empty()) {
    SetObjectValue(nullptr);
    return;
  }
  TComponent* c = Designer() ? Designer()->GetComponent(name) : nullptr;
  // The name is looked up through the designer and must inherit from the property's class; without
  // a designer, any nonempty name is rejected.
  if (!c || !c->InheritsFrom(PropType().ClassType)) InvalidValue();
  SetObjectValue(c);
}

void TComponentProperty::GetValues(const std::function<void(const String&)>& Proc) {
  TComponent* root = Designer() ? Designer()->Root() : nullptr;
  if (!root) return;
  std::vector<String> names;
  // The root comes first, then the components it owns, each only if its class matches and it has a
  // name.
  if (root->InheritsFrom(PropType().ClassType) && !root->Name().empty()) names.push_back(root->Name());
  for (Integer i = 0; i < root->ComponentCount(); ++i) {
    TComponent* c = root->Components(i);
    if (c->InheritsFrom(PropType().ClassType) && !c->Name().empty()) names.push_back(c->Name());
  }
  for (const String& n : names) Proc(n);
}

TPropertyAttributes TMethodProperty::GetAttributes() { return {paMultiSelect, paValueList, paSortList, paRevertable}; }

String TMethodProperty::GetValue() {
  // Only the first component's handler is read.
  TPropValue v = GetPropValueAt(0);
  if (v.Kind != TPropValue::TKind::Method || !v.Method.has_value()) return String();
  return MethodName(MethodRoot(Designer(), GetComponent(0)), v.Method);
}

void TMethodProperty::SetValue(const String& Value) {
  String name = Trim(Value);
  if (name.empty()) {
    // Empty text clears the handler on every selected component by storing an empty std::any.
    SetPropValueAll(TPropValue::FromMethod(std::any()));
    return;
  }
  TObject* root = MethodRoot(Designer(), GetComponent(0));
  const TMethodInfo* m = MethodAddress(root, name);
  // The handler must be a published method of the root whose event type matches the property's.
  if (!m || m->EventType() != *PropType().MethodType) InvalidValue();
  SetPropValueAll(TPropValue::FromMethod(m->MakeEvent(root)));
}

void TMethodProperty::GetValues(const std::function<void(const String&)>& Proc) {
  TObject* root = MethodRoot(Designer(), GetComponent(0));
  // Walks from the root's published class up through its parents, listing each method whose event
  // type matches.
  for (const TPublishedClass* pc = GetPublishedClass(root); pc; pc = pc->Parent())
    for (const TMethodInfo* m : TPublisher<TMethodLister>::Own(pc))
      if (PropType().MethodType && m->EventType() == *PropType().MethodType) Proc(m->Name());
}

// --- Colours, cursors, fonts

TPropertyAttributes TColorProperty::GetAttributes() {
  return {paMultiSelect, paDialog, paValueList, paRevertable};
}

String TColorProperty::GetValue() { return ColorToString(TColor(GetOrdValue())); }

void TColorProperty::SetValue(const String& Value) {
  TColor c;
  try {
    c = StringToColor(Trim(Value));
  } catch (EConvertError&) {
    // Conversion errors are turned into the common property error.
    InvalidValue();
  }
  SetOrdValue(Int64(c));
}

void TColorProperty::GetValues(const std::function<void(const String&)>& Proc) {
  GetColorValues([&](const String& s) { Proc(s); });
}

void TColorProperty::Edit() {
  // The dialog starts from the first component's colour, and the result is applied to all only
  // when the user accepts.
  TColorDialog dlg(nullptr);
  dlg.SetColor(TColor(GetOrdValue()));
  if (dlg.Execute()) SetOrdValue(Int64(dlg.Color()));
}

TPropertyAttributes TCursorProperty::GetAttributes() { return {paMultiSelect, paValueList, paSortList, paRevertable}; }
String TCursorProperty::GetValue() { return CursorToString(TCursor(GetOrdValue())); }

void TCursorProperty::SetValue(const String& Value) {
  Integer c;
  // Cursor names are tried before numbers, and the result must fit a signed 16-bit range.
  if (!IdentToCursor(Trim(Value), c) && !TryStrToInt(Trim(Value), c)) InvalidValue();
  if (c < -32768 || c > 32767) InvalidValue();
  SetOrdValue(c);
}

void TCursorProperty::GetValues(const std::function<void(const String&)>& Proc) {
  // Offers a name for each cursor value from 0 down to -32 that has one.
  for (Integer c = 0; c >= -32; --c) {
    String id;
    if (CursorToIdent(c, id)) Proc(id);
  }
}

TPropertyAttributes TFontProperty::GetAttributes() {
  TPropertyAttributes a = TClassProperty::GetAttributes();
  // The dialog is offered only while a font hook is installed.
  if (FontHook()) a.Include(paDialog);
  return a;
}

void TFontProperty::Edit() {
  auto* first = dynamic_cast<TFont*>(GetObjectValue());
  if (!first || !FontHook()) return;
  // The hook edits a copy, so a cancelled edit leaves the fonts as they were; an accepted font is
  // assigned to every selected font object.
  TFont font;
  font.Assign(first);
  if (!FontHook()(&font)) return;
  for (Integer i = 0; i < PropCount(); ++i)
    if (auto* f = dynamic_cast<TFont*>(GetObjectValueAt(i))) f->Assign(&font);
  Modified();
}

TFontEditHook SetFontEditHook(TFontEditHook Hook) {
  // Swaps in the new hook and returns the previous one, so the caller can restore it.
  TFontEditHook old = std::move(FontHook());
  FontHook() = std::move(Hook);
  return old;
}

// ---------------------------------------------------------------------------
// Collections

void ShowCollectionEditorClass(IDesigner* ADesigner, TClass CollectionEditorClass, TComponent* AComponent,
                               TCollection* ACollection, const String& PropertyName, TColOptions ColOptions) {
  if (!AComponent || !ACollection) throw EInvalidOperation(u"A collection editor needs a collection");
  TCollectionEditorCall call{ADesigner, CollectionEditorClass, AComponent, ACollection, PropertyName, ColOptions};
  // Every request is logged before the hook runs, even when no hook is installed.
  Collections().Calls.Add(call);
  if (Collections().Hook) Collections().Hook(call);
}

TCollectionEditorHook SetCollectionEditorHook(TCollectionEditorHook Hook) {
  TCollectionEditorHook old = std::move(Collections().Hook);
  Collections().Hook = std::move(Hook);
  return old;
}

// Returns the logged calls as a vector, by value.
std::vector<TCollectionEditorCall> CollectionEditorCalls() { return Collections().Calls.Items(); }
void ClearCollectionEditorCalls() { Collections().Calls.Clear(); }

}  // namespace vcl
