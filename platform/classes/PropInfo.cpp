/*
 * Implements the runtime half of published properties: the per-class property and method tables,
 * the conversions between TPropValue and typed values with their range checks, kept values for
 * properties with nothing behind them, the get and set functions by name, and copying properties
 * between objects. TPublisher builds one TPublishedClass per class, seeded with its parent's
 * property list. Every look-up by instance goes through GetPublishedClass, which asks the object's
 * virtual PublishedClass. Typed setters call back into the detail conversions here. Kept values
 * live in a TKeptValues that a TComponent or TKeptPersistent makes on first write.
 */
#include "platform/classes/PropInfo.h"

#include "platform/classes/ClassesInternal.h"

#include "platform/classes/Component.h"

namespace vcl {

using namespace classes_detail;

namespace {

// A shared empty list, so GetPropInfos can return a reference even for an object with no published
// class.
const std::vector<const TPropInfo*>& NoProps() {
  static const std::vector<const TPropInfo*> none;
  return none;
}

// Every by-name accessor below goes through this, so an unknown name always raises EPropertyError
// rather than returning a null pointer.
const TPropInfo& RequireProp(const TObject* Instance, const String& PropName) {
  const TPropInfo* p = GetPropInfo(Instance, PropName);
  if (!p) throw EPropertyError(u"Unknown property: " + PropName);
  return *p;
}

// tkSet is not listed here; GetOrdProp admits it separately, because sets also travel as Ordinal
// bits.
bool IsOrdinalKind(TTypeKind k) {
  return k == tkInteger || k == tkChar || k == tkWChar || k == tkEnumeration || k == tkInt64;
}

bool IsStringKind(TTypeKind k) { return k == tkString || k == tkLString || k == tkWString || k == tkUString; }

}  // namespace

namespace detail {

// Only a float or a String property changes with its name. A double named TDate becomes IsDate,
// one named Currency becomes ftCurr, and a String named WideString becomes tkWString. Every other
// kind just records the name.
void ApplyTypeName(TPropInfo& Info, const String& Name) {
  Info.FType.Name = Name;
  if (Info.FType.Kind == tkFloat) {
    if (SameIdent(Name, u"TDateTime") || SameIdent(Name, u"TDate") || SameIdent(Name, u"TTime"))
      Info.FType.IsDate = true;
    else if (SameIdent(Name, u"Currency"))
      Info.FType.FloatType = ftCurr;
  } else if (Info.FType.Kind == tkUString && SameIdent(Name, u"WideString")) {
    Info.FType.Kind = tkWString;
  }
}

void RaiseConvertError(const TPropInfo& Info) {
  throw EPropertyConvertError(u"Invalid property type: " + Info.PropType().Name);
}

// Takes an Ordinal as it is, an enumeration name through EnumType->ValueOf (a negative answer
// means an unknown name), or a one-character string for char kinds. Anything else raises a convert
// error.
Int64 OrdinalFromValue(const TPropInfo& Info, const TPropValue& v) {
  const TPropType& t = Info.PropType();
  Int64 r = 0;
  if (v.Kind == TPropValue::TKind::Ordinal) {
    r = v.Ordinal;
  } else if (v.Kind == TPropValue::TKind::Str && t.Kind == tkEnumeration && t.EnumType) {
    r = t.EnumType->ValueOf(v.Str);
    if (r < 0) throw EPropertyConvertError(u"Invalid enumeration value: " + v.Str);
  } else if (v.Kind == TPropValue::TKind::Str && (t.Kind == tkChar || t.Kind == tkWChar) && v.Str.size() == 1) {
    r = v.Str[0];
  } else {
    RaiseConvertError(Info);
  }
  // 64-bit types skip the check because MinValue and MaxValue cannot hold the unsigned range. For
  // a Byte property (0..255), 300 raises ERangeError.
  if (t.OrdType != otUQWord && t.OrdType != otSQWord && (r < t.MinValue || r > t.MaxValue))
    throw ERangeError(u"Range check error: " + Info.Name());
  return r;
}

// Sets arrive as element bits or as a string parsed by StringToSet. Bits above the element count
// are rejected: with 3 elements, 0b1000 >> 3 is 1, so this raises ERangeError. With 64 or more
// elements the shift would overflow, so the check is skipped.
Int64 SetBitsFromValue(const TPropInfo& Info, const TPropValue& v) {
  const TPropType& t = Info.PropType();
  UInt64 bits = 0;
  if (v.Kind == TPropValue::TKind::Ordinal) bits = static_cast<UInt64>(v.Ordinal);
  else if (v.Kind == TPropValue::TKind::Str && t.EnumType) bits = StringToSet(t.EnumType, v.Str);
  else RaiseConvertError(Info);
  if (t.EnumType && t.EnumType->Count() < 64 && (bits >> t.EnumType->Count()) != 0)
    throw ERangeError(u"Range check error: " + Info.Name());
  return static_cast<Int64>(bits);
}

// Ordinals widen to floats, so an integer value can be assigned to a float property.
Extended FloatFromValue(const TPropInfo& Info, const TPropValue& v) {
  if (v.Kind == TPropValue::TKind::Float) return v.Float;
  if (v.Kind == TPropValue::TKind::Ordinal) return static_cast<Extended>(v.Ordinal);
  RaiseConvertError(Info);
}

String StringFromValue(const TPropInfo& Info, const TPropValue& v) {
  if (v.Kind == TPropValue::TKind::Str) return v.Str;
  RaiseConvertError(Info);
}

}  // namespace detail

// A predicate, when present, decides; Stored(bool) resets the predicate, so the last modifier
// wins.
bool TPropInfo::IsStored(TObject* Instance) const {
  if (FStored) return FStored->IsStored(Instance);
  return FStoredConst;
}

// An ordinal or set equals its default only when one was declared. Without a default it is never
// reported as default, so it is always written. Floats count as default at 0, strings when empty,
// objects and events when nil, and other kinds never.
bool TPropInfo::IsDefaultValue(TObject* Instance) const {
  TPropValue v = GetValue(Instance);
  switch (FType.Kind) {
    case tkInteger: case tkChar: case tkWChar: case tkEnumeration: case tkInt64: case tkSet:
      return FHasDefault && v.Ordinal == FDefault;
    case tkFloat:
      return v.Float == 0;
    case tkString: case tkLString: case tkWString: case tkUString:
      return v.Str.empty();
    case tkClass:
      return v.Object == nullptr;
    case tkMethod:
      return !v.Method.has_value();
    case tkInterface:
      return !v.Intf;
    default:
      return false;
  }
}

// The read-only check runs first; a wrong-kind value raises from inside the access object's Set.
void TPropInfo::SetValue(TObject* Instance, const TPropValue& Value) const {
  if (!IsWritable()) throw EPropertyError(u"Property " + FName + u" is read-only");
  FAccess->Set(Instance, *this, Value);
}

// ---------------------------------------------------------------------------

TPublishedClass::TPublishedClass(TClass AClass, const TPublishedClass* AParent)
    : FClass(AClass), FParent(AParent) {
  // Copying the parent's list puts the inherited properties first, in the parent's order.
  if (FParent) FAll = FParent->FAll;
}

// A name already in the list (case per SameIdent) has its slot replaced, so a redeclaration keeps
// the inherited position. FOwn keeps ownership of every added property.
void TPublishedClass::AddProperty(std::unique_ptr<TPropInfo> p) {
  const TPropInfo* raw = p.get();
  FOwn.push_back(std::move(p));
  for (auto& slot : FAll)
    if (SameIdent(slot->Name(), raw->Name())) {
      slot = raw;
      return;
    }
  FAll.push_back(raw);
}

void TPublishedClass::AddMethod(std::unique_ptr<TMethodInfo> m) { FMethods.push_back(std::move(m)); }

// Linear search of the merged list; the first match wins.
const TPropInfo* TPublishedClass::FindProperty(const String& Name) const {
  for (const TPropInfo* p : FAll)
    if (SameIdent(p->Name(), Name)) return p;
  return nullptr;
}

// Methods are not merged, so the chain is walked from this class upwards and a derived class's
// method shadows a parent's of the same name.
const TMethodInfo* TPublishedClass::FindMethod(const String& Name) const {
  for (const TPublishedClass* c = this; c; c = c->FParent)
    for (auto& m : c->FMethods)
      if (SameIdent(m->Name(), Name)) return m.get();
  return nullptr;
}

// A candidate must have the same TEvent type and, through Matches, be bound to Instance itself. An
// empty any means a nil event and yields the empty name.
String TPublishedClass::MethodName(const std::any& Event, TObject* Instance) const {
  if (!Event.has_value()) return String();
  for (const TPublishedClass* c = this; c; c = c->FParent)
    for (auto& m : c->FMethods)
      if (m->EventType() == Event.type() && m->Matches(Event, Instance)) return m->Name();
  return String();
}

// The root table, with no parent and no properties.
const TPublishedClass* TPersistent::StaticPublished() {
  static const TPublishedClass pc(TPersistent::StaticClass(), nullptr);
  return &pc;
}

const TPublishedClass* TPersistent::PublishedClass() const { return StaticPublished(); }

// Create is ignored, so KeptOf raises for a plain persistent that is asked to keep a value.
TKeptValues* TPersistent::KeptValues(bool Create) {
  (void)Create;
  return nullptr;
}

TKeptValues* TComponent::KeptValues(bool Create) {
  if (!FKept && Create) FKept = std::make_unique<TKeptValues>();
  return FKept.get();
}

// ---------------------------------------------------------------------------
// Kept values

struct TKeptValues::TEntry {
  // Owned is set only for kept sub-objects; Make is remembered so Assign can build a matching
  // object in another TKeptValues.
  String Name;
  TPropValue Value;
  std::unique_ptr<TPersistent> Owned;
  TPersistent* (*Make)() = nullptr;
};

TKeptValues::TKeptValues() = default;
TKeptValues::~TKeptValues() = default;

// Names are compared exactly here, unlike property look-up, and the search is linear.
const TPropValue* TKeptValues::Find(const String& Name) const {
  for (const auto& e : FEntries)
    if (e->Name == Name) return &e->Value;
  return nullptr;
}

// Replaces the value of an existing entry of that name, or appends a new one.
void TKeptValues::Set(const String& Name, TPropValue Value) {
  for (auto& e : FEntries)
    if (e->Name == Name) {
      e->Value = std::move(Value);
      return;
    }
  FEntries.push_back(std::make_unique<TEntry>(TEntry{Name, std::move(Value), nullptr, nullptr}));
}

// Only an entry that owns an object is reused. The new object is both owned and recorded in Value,
// so Find answers the same pointer.
TPersistent* TKeptValues::Object(const String& Name, TPersistent* (*Make)()) {
  for (auto& e : FEntries)
    if (e->Name == Name && e->Owned) return e->Owned.get();
  std::unique_ptr<TPersistent> made(Make());
  TPersistent* raw = made.get();
  FEntries.push_back(std::make_unique<TEntry>(TEntry{Name, TPropValue::FromObject(raw), std::move(made), Make}));
  return raw;
}

// Owned sub-objects are left alone. A plain reference is set to a nil object rather than removed,
// so Get then answers nil instead of falling back to the default.
void TKeptValues::Forget(const TObject* Object) {
  for (auto& e : FEntries)
    if (!e->Owned && e->Value.Kind == TPropValue::TKind::Object && e->Value.Object == Object)
      e->Value = TPropValue::FromObject(nullptr);
}

// Source's sub-objects are assigned into ours, made with Source's Make when we lack them, and its
// plain values are copied. Entries only we hold are kept.
void TKeptValues::Assign(const TKeptValues& Source) {
  for (const auto& e : Source.FEntries) {
    if (e->Owned) {
      Object(e->Name, e->Make)->Assign(e->Owned.get());
    } else {
      Set(e->Name, e->Value);
    }
  }
}

TKeptPersistent::TKeptPersistent() = default;
TKeptPersistent::~TKeptPersistent() = default;

TKeptValues* TKeptPersistent::KeptValues(bool Create) {
  if (!FKept && Create) FKept = std::make_unique<TKeptValues>();
  return FKept.get();
}

// A nil source or one of another class goes to TPersistent::Assign, and so to AssignTo or
// EConvertError. For a source of the same class that keeps nothing, our kept values are dropped.
void TKeptPersistent::Assign(TPersistent* Source) {
  if (!Source || Source->ClassType() != ClassType()) {
    inherited::Assign(Source);
    return;
  }
  if (TKeptValues* theirs = Source->KeptValues(false)) KeptValues(true)->Assign(*theirs);
  else FKept.reset();
}

namespace detail {

// An object that is not a TPersistent has no kept values. Asking to create them raises
// EPropertyError.
TKeptValues* KeptOf(TObject* Instance, const TPropInfo& Info, bool Create) {
  auto* p = dynamic_cast<TPersistent*>(Instance);
  TKeptValues* k = p ? p->KeptValues(Create) : nullptr;
  if (!k && Create) throw EPropertyError(u"Cannot keep property " + Info.Name());
  return k;
}

// Before a component reference is stored, Instance registers with FreeNotification so it hears
// when the referenced component goes.
void KeptSet(TObject* Instance, const TPropInfo& Info, TPropValue Value) {
  if (Value.Kind == TPropValue::TKind::Object)
    if (auto* self = dynamic_cast<TComponent*>(Instance))
      if (auto* other = dynamic_cast<TComponent*>(Value.Object)) self->FreeNotification(other);
  KeptOf(Instance, Info, true)->Set(Info.Name(), std::move(Value));
}

}  // namespace detail

// Built once, in a function-local static. Name is never stored as a property, and Tag has a
// default of 0, so a zero Tag is not written.
const TPublishedClass* TComponent::StaticPublished() {
  static const std::unique_ptr<const TPublishedClass> pc([] {
    auto* c = new TPublishedClass(TComponent::StaticClass(), TPersistent::StaticPublished());
    TPublisher<TComponent> P(*c);
    P.Property(u"Name", &TComponent::Name, &TComponent::SetName).Stored(false).TypeName(u"TComponentName");
    P.Property(u"Tag", &TComponent::Tag, &TComponent::SetTag).Default(0).TypeName(u"NativeInt");
    return c;
  }());
  return pc.get();
}

const TPublishedClass* TComponent::PublishedClass() const { return StaticPublished(); }

// ---------------------------------------------------------------------------

const TPublishedClass* GetPublishedClass(const TObject* Instance) {
  // Non-persistent objects have no table, so every look-up below answers empty or null for them.
  auto* p = dynamic_cast<const TPersistent*>(Instance);
  return p ? p->PublishedClass() : nullptr;
}

const std::vector<const TPropInfo*>& GetPropInfos(const TObject* Instance) {
  const TPublishedClass* c = GetPublishedClass(Instance);
  return c ? c->Properties() : NoProps();
}

const TPropInfo* GetPropInfo(const TObject* Instance, const String& PropName) {
  const TPublishedClass* c = GetPublishedClass(Instance);
  return c ? c->FindProperty(PropName) : nullptr;
}

// Results keep Instance's property order; the break adds each property once, even if its kind is
// listed twice.
std::vector<const TPropInfo*> GetPropList(const TObject* Instance, std::initializer_list<TTypeKind> Kinds) {
  std::vector<const TPropInfo*> r;
  for (const TPropInfo* p : GetPropInfos(Instance))
    for (TTypeKind k : Kinds)
      if (p->Kind() == k) {
        r.push_back(p);
        break;
      }
  return r;
}

bool IsPublishedProp(const TObject* Instance, const String& PropName) { return GetPropInfo(Instance, PropName) != nullptr; }

bool PropIsType(const TObject* Instance, const String& PropName, TTypeKind Kind) {
  return RequireProp(Instance, PropName).Kind() == Kind;
}

TTypeKind PropType(const TObject* Instance, const String& PropName) { return RequireProp(Instance, PropName).Kind(); }

bool IsStoredProp(TObject* Instance, const String& PropName) { return RequireProp(Instance, PropName).IsStored(Instance); }

TPropValue GetPropValue(TObject* Instance, const String& PropName) {
  return RequireProp(Instance, PropName).GetValue(Instance);
}

void SetPropValue(TObject* Instance, const String& PropName, const TPropValue& Value) {
  RequireProp(Instance, PropName).SetValue(Instance, Value);
}

Int64 GetOrdProp(TObject* Instance, const String& PropName) {
  const TPropInfo& p = RequireProp(Instance, PropName);
  // Sets are accepted too, and come back as their element bits.
  if (!IsOrdinalKind(p.Kind()) && p.Kind() != tkSet) detail::RaiseConvertError(p);
  return p.GetValue(Instance).Ordinal;
}

void SetOrdProp(TObject* Instance, const String& PropName, Int64 Value) {
  SetPropValue(Instance, PropName, TPropValue::FromOrdinal(Value));
}

Int64 GetInt64Prop(TObject* Instance, const String& PropName) { return GetOrdProp(Instance, PropName); }
void SetInt64Prop(TObject* Instance, const String& PropName, Int64 Value) { SetOrdProp(Instance, PropName, Value); }

String GetEnumProp(TObject* Instance, const String& PropName) {
  const TPropInfo& p = RequireProp(Instance, PropName);
  if (p.Kind() != tkEnumeration) detail::RaiseConvertError(p);
  return GetEnumName(p.PropType().EnumType, static_cast<Integer>(p.GetValue(Instance).Ordinal));
}

void SetEnumProp(TObject* Instance, const String& PropName, const String& Value) {
  // The name travels as a string and is resolved to its ordinal by OrdinalFromValue through the
  // property's EnumType.
  SetPropValue(Instance, PropName, TPropValue::FromString(Value));
}

String GetSetProp(TObject* Instance, const String& PropName, bool Brackets) {
  const TPropInfo& p = RequireProp(Instance, PropName);
  if (p.Kind() != tkSet) detail::RaiseConvertError(p);
  return SetToString(p.PropType().EnumType, static_cast<UInt64>(p.GetValue(Instance).Ordinal), Brackets);
}

// The kind is checked before the string is handed to the setter, which parses it with StringToSet.
void SetSetProp(TObject* Instance, const String& PropName, const String& Value) {
  const TPropInfo& p = RequireProp(Instance, PropName);
  if (p.Kind() != tkSet) detail::RaiseConvertError(p);
  p.SetValue(Instance, TPropValue::FromString(Value));
}

String GetStrProp(TObject* Instance, const String& PropName) {
  const TPropInfo& p = RequireProp(Instance, PropName);
  if (!IsStringKind(p.Kind())) detail::RaiseConvertError(p);
  return p.GetValue(Instance).Str;
}

void SetStrProp(TObject* Instance, const String& PropName, const String& Value) {
  SetPropValue(Instance, PropName, TPropValue::FromString(Value));
}

Extended GetFloatProp(TObject* Instance, const String& PropName) {
  const TPropInfo& p = RequireProp(Instance, PropName);
  if (p.Kind() != tkFloat) detail::RaiseConvertError(p);
  return p.GetValue(Instance).Float;
}

void SetFloatProp(TObject* Instance, const String& PropName, Extended Value) {
  SetPropValue(Instance, PropName, TPropValue::FromFloat(Value));
}

TObject* GetObjectProp(TObject* Instance, const String& PropName) {
  const TPropInfo& p = RequireProp(Instance, PropName);
  if (p.Kind() != tkClass) detail::RaiseConvertError(p);
  return p.GetValue(Instance).Object;
}

void SetObjectProp(TObject* Instance, const String& PropName, TObject* Value) {
  SetPropValue(Instance, PropName, TPropValue::FromObject(Value));
}

// A nil event comes back as an empty any.
std::any GetMethodProp(TObject* Instance, const String& PropName) {
  const TPropInfo& p = RequireProp(Instance, PropName);
  if (p.Kind() != tkMethod) detail::RaiseConvertError(p);
  return p.GetValue(Instance).Method;
}

void SetMethodProp(TObject* Instance, const String& PropName, const std::any& Value) {
  SetPropValue(Instance, PropName, TPropValue::FromMethod(Value));
}

TIntf<IInterface> GetInterfaceProp(TObject* Instance, const String& PropName) {
  const TPropInfo& p = RequireProp(Instance, PropName);
  if (p.Kind() != tkInterface) detail::RaiseConvertError(p);
  return p.GetValue(Instance).Intf;
}

void SetInterfaceProp(TObject* Instance, const String& PropName, const TIntf<IInterface>& Value) {
  SetPropValue(Instance, PropName, TPropValue::FromInterface(Value));
}

const TMethodInfo* MethodAddress(const TObject* Instance, const String& Name) {
  const TPublishedClass* c = GetPublishedClass(Instance);
  return c ? c->FindMethod(Name) : nullptr;
}

String MethodName(const TObject* Instance, const std::any& Event) {
  const TPublishedClass* c = GetPublishedClass(Instance);
  // Matches takes a mutable instance, so the constness is cast away here.
  return c ? c->MethodName(Event, const_cast<TObject*>(Instance)) : String();
}

namespace {

// All string kinds copy into one another, as do Integer and Int64. For example, a tkUString source
// can fill a tkLString destination.
bool KindsMatch(TTypeKind a, TTypeKind b) {
  if (a == b) return true;
  if (IsStringKind(a) && IsStringKind(b)) return true;
  return (a == tkInteger || a == tkInt64) && (b == tkInteger || b == tkInt64);
}

// Depth stops at 16, ending recursion through sub-objects that reach each other. Events and
// tkUnknown are never copied. Source's kind must be in Kinds, and Dest must publish the name with
// a matching kind.
Integer CopyProps(TPersistent* Source, TPersistent* Dest, const TTypeKinds& Kinds, int depth) {
  if (!Source || !Dest || depth > 16) return 0;
  Integer copied = 0;
  for (const TPropInfo* sp : GetPropInfos(Source)) {
    if (sp->Kind() == tkMethod || sp->Kind() == tkUnknown || !Kinds.Contains(sp->Kind())) continue;
    const TPropInfo* dp = GetPropInfo(Dest, sp->Name());
    if (!dp || !KindsMatch(sp->Kind(), dp->Kind())) continue;
    // The name identifies a component within its owner; copying it would clash.
    if (Source->Is<TComponent>() && SameIdent(sp->Name(), u"Name")) continue;
    try {
      TPropValue v = sp->GetValue(Source);
      if (sp->Kind() == tkClass) {
        auto* dstObj = dynamic_cast<TPersistent*>(dp->GetValue(Dest).Object);
        auto* srcObj = dynamic_cast<TPersistent*>(v.Object);
        // A component that is not a csSubComponent is a reference and is copied as a pointer.
        // Other objects are owned values and are copied into Dest's own object.
        bool reference = dynamic_cast<TComponent*>(v.Object) != nullptr &&
                         !static_cast<TComponent*>(v.Object)->ComponentStyle().Contains(csSubComponent);
        // When Assign does not know the pair, the sub-object is copied property by property, and
        // counts as copied either way. A nil sub-object on either side, or a shared one, falls
        // through to a plain set when Dest's property is writable.
        if (!reference && dstObj && srcObj && dstObj != srcObj) {
          try {
            dstObj->Assign(srcObj);
          } catch (const EConvertError&) {
            CopyProps(srcObj, dstObj, Kinds, depth + 1);
          }
          ++copied;
          continue;
        }
        if (!dp->IsWritable()) continue;
      }
      if (!dp->IsWritable()) continue;
      dp->SetValue(Dest, v);
      ++copied;
    } catch (const Exception&) {
      // A value the destination does not accept is left as it was.
    }
  }
  return copied;
}

}  // namespace

// tkProperties is every kind but events and tkUnknown.
Integer CopyPublishedProperties(TPersistent* Source, TPersistent* Dest) {
  return CopyPublishedProperties(Source, Dest, tkProperties);
}

Integer CopyPublishedProperties(TPersistent* Source, TPersistent* Dest, const TTypeKinds& Kinds) {
  // Copying an object onto itself is a no-op that reports zero properties copied.
  if (Source == Dest) return 0;
  return CopyProps(Source, Dest, Kinds, 0);
}

}  // namespace vcl
