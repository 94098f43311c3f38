/*
 * Reads and writes component trees in a binary form stream, and keeps the registries those reads
 * and writes consult. TReader first walks the whole form without changing anything
 * (ValidateComponent). It then reads the form into a new or an existing root, queuing component
 * references as fixups that are resolved once the tree is built; references to forms not read yet
 * go to a process-wide pending list that GlobalFixupReferences retries. A failed read frees what
 * it created and puts an existing root back from a snapshot. TWriter collects bytes in a buffer
 * and writes a property only when it differs from an ancestor or from a freshly made start
 * instance of the same class, then reads its own output back to force out values that would
 * otherwise be lost. The integer-constant and global-finder registries share one mutex;
 * TComponent, TStrings and TDataModule add defined properties for design positions, string lists
 * and design sizes.
 */
#include "platform/classes/Streaming.h"

#include "platform/classes/ClassesInternal.h"

#include "platform/classes/Strings.h"
#include "platform/rtl/Character.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace vcl {

namespace {
// The C++ class of an object without its namespaces, as the compiler names
// it, or "" when the name cannot be read.
String CppClassName(const TObject& Object) {
  int status = 0;
  // __cxa_demangle returns a malloc'ed buffer and a nonzero status when the name cannot be
  // demangled; the buffer is copied into a std::string and released with free.
  char* name = abi::__cxa_demangle(typeid(Object).name(), nullptr, nullptr, &status);
  if (status != 0 || !name) return String();
  std::string full(name);
  std::free(name);
  // Only the text after the last "::" is kept, so "vcl::TForm1" gives "TForm1".
  size_t colon = full.rfind("::");
  return FromUtf8(colon == std::string::npos ? full : full.substr(colon + 2));
}
}  // namespace

using namespace classes_detail;

namespace {

// Puts a field back as it was when the scope ends, thrown out of or not.
template <class T>
class TKeep {
 public:
  // The field's value is copied on construction and written back by the destructor, so the restore
  // also happens while an exception unwinds the scope; copying is deleted so exactly one restore
  // happens per scope.
  explicit TKeep(T& Field) : FField(Field), FOld(Field) {}
  ~TKeep() { FField = FOld; }
  TKeep(const TKeep&) = delete;
  TKeep& operator=(const TKeep&) = delete;

 private:
  T& FField;
  T FOld;
};

// Names and short strings are stored a byte per character; bytes map to the
// first 256 code points both ways so nothing is lost in a round trip.
String FromBytes(const std::string& s) {
  String r;
  r.reserve(s.size());
  // Iterating as unsigned char keeps bytes of 0x80 and above from sign-extending, so byte 0xE9
  // becomes U+00E9 and not a negative value.
  for (unsigned char c : s) r.push_back(c);
  return r;
}

// The four integer tags that ReadInt64 accepts and WriteInteger produces.
bool IsIntTag(TValueType t) { return t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64; }

// The property's value as a comparable thing (ancestor comparison).
bool SameValue(const TPropInfo& Info, const TPropValue& a, const TPropValue& b) {
  // Different kinds never compare equal, so Empty and an Ordinal of 0 count as different.
  if (a.Kind != b.Kind) return false;
  switch (a.Kind) {
    case TPropValue::TKind::Empty: return true;
    case TPropValue::TKind::Ordinal: return a.Ordinal == b.Ordinal;
    // Two NaNs count as the same value, so a NaN property that matches its ancestor is not written
    // again.
    case TPropValue::TKind::Float: return a.Float == b.Float || (std::isnan(a.Float) && std::isnan(b.Float));
    case TPropValue::TKind::Str: return a.Str == b.Str;
    case TPropValue::TKind::Object: return a.Object == b.Object;
    // Method values are compared by the property info, which knows the event type held in the
    // value.
    case TPropValue::TKind::Method: return Info.SameMethod(a.Method, b.Method);
    // Interfaces compare by the identity of the pointed-to object.
    case TPropValue::TKind::Interface: return a.Intf.get() == b.Intf.get();
  }
  return false;
}

// Whether a sub-component is written in place as a part of Holder, the
// object whose property holds it (within Writing, the component written):
// anywhere else (a form's focused control inside a composite) it is a
// reference like any other component.
bool IsPartOf(TComponent* Part, TComponent* Writing, TPersistent* Holder) {
  // Only csSubComponent components can be parts; any other component held by a property is always
  // a reference.
  if (!Part->ComponentStyle().Contains(csSubComponent)) return false;
  TComponent* owner = Part->Owner();
  // An ownerless part, or one owned by the component being written or by the holder itself, is
  // written inline; a subcomponent owned by some other form is written as a reference.
  return !owner || owner == Writing || owner == dynamic_cast<TComponent*>(Holder);
}

// ---- 80-bit extended values (sign, 15-bit exponent, 64-bit mantissa with
// an explicit integer bit), converted through long double arithmetic so any
// host's long double works.

Extended ExtendedFromBytes(const Byte* b) {
  UInt64 mant = 0;
  // Bytes 0 to 7 are the mantissa, lowest byte first; the loop runs from byte 7 down so that byte
  // 7 ends up in the top bits.
  for (int i = 7; i >= 0; --i) mant = (mant << 8) | b[i];
  // Bytes 8 and 9 hold the sign in the top bit and the 15-bit biased exponent below it.
  unsigned se = static_cast<unsigned>(b[8]) | (static_cast<unsigned>(b[9]) << 8);
  bool neg = (se & 0x8000) != 0;
  int exp = static_cast<int>(se & 0x7FFF);
  Extended v;
  if (exp == 0x7FFF) {
    // With the exponent all ones, the shift drops the explicit integer bit: a zero fraction means
    // infinity, and anything else means NaN.
    v = (mant << 1) == 0 ? std::numeric_limits<Extended>::infinity() : std::numeric_limits<Extended>::quiet_NaN();
  } else {
    // Denormals use the minimum exponent without the implicit bit; the
    // integer bit is explicit, so one formula covers both.
    int e = (exp == 0 ? 1 : exp) - 16383 - 63;
    // The value is mant × 2^(exp−16383−63); for 1.0 the exponent is 16383 and the mantissa 2^63,
    // giving 2^63 × 2^−63 = 1.
    v = std::ldexp(static_cast<Extended>(mant), e);
  }
  // The sign is applied last, so a stored negative zero comes back as −0.0.
  return neg ? -v : v;
}

void ExtendedToBytes(Extended v, Byte* b) {
  UInt64 mant = 0;
  // signbit also catches the sign of −0.0 and of a negative NaN, so both survive the round trip.
  unsigned se = std::signbit(v) ? 0x8000u : 0u;
  if (std::isnan(v)) {
    se |= 0x7FFF;
    // NaN is written as the integer bit plus the top fraction bit, a quiet NaN.
    mant = 0xC000000000000000ull;
  } else if (std::isinf(v)) {
    se |= 0x7FFF;
    // Infinity is written as the integer bit alone with the all-ones exponent.
    mant = 0x8000000000000000ull;
  } else if (v != 0) {
    int e = 0;
    Extended f = std::frexp(std::fabs(v), &e);  // f in [0.5, 1)
    // frexp gives |v| = f·2^e, so the biased exponent is e−1+16383; for v = 1, f = 0.5 and e = 1,
    // giving 16383.
    int exp = e - 1 + 16383;
    if (exp <= 0) {
      // Denormal: scale to the minimum exponent.
      mant = static_cast<UInt64>(std::ldexp(std::fabs(v), 16382 + 63));
      exp = 0;
    } else if (exp >= 0x7FFF) {
      // A host long double too large for 15 exponent bits becomes infinity with its sign kept.
      exp = 0x7FFF;
      mant = 0x8000000000000000ull;
    } else {
      // f·2^64 puts f's leading bit (worth 0.5) into bit 63, the explicit integer bit; f = 0.5
      // gives 0x8000000000000000.
      mant = static_cast<UInt64>(std::ldexp(f, 64));
    }
    se |= static_cast<unsigned>(exp);
  }
  // Written lowest byte first, the order ExtendedFromBytes reads back; zero leaves the mantissa
  // and exponent at 0 with only the sign bit possibly set.
  for (int i = 0; i < 8; ++i) b[i] = static_cast<Byte>(mant >> (8 * i));
  b[8] = static_cast<Byte>(se);
  b[9] = static_cast<Byte>(se >> 8);
}

// ---- Registries.

struct TIntConsts {
  // Matched with SameIdent, so lookups by type name ignore case.
  String TypeName;
  TIdentToInt ToInt;
  TIntToIdent ToIdent;
};

// One mutex guards both registries; it and the vectors are function-local statics, so they exist
// on first use whatever the order of static initialisation.
std::mutex& RegistryLock() {
  static std::mutex m;
  return m;
}
std::vector<TIntConsts>& IntConsts() {
  static std::vector<TIntConsts> v;
  return v;
}
std::vector<TFindGlobalComponent>& GlobalFinders() {
  static std::vector<TFindGlobalComponent> v;
  return v;
}

}  // namespace

void RegisterIntegerConsts(const String& TypeName, TIdentToInt IdentToInt, TIntToIdent IntToIdent) {
  std::lock_guard<std::mutex> g(RegistryLock());
  // Duplicates are appended and not replaced; the Find functions return the first match, so the
  // earliest registration for a name wins.
  IntConsts().push_back({TypeName, IdentToInt, IntToIdent});
}

void UnregisterIntegerConsts(const String& TypeName) {
  std::lock_guard<std::mutex> g(RegistryLock());
  auto& v = IntConsts();
  // Removes every entry registered under that name, in any case.
  v.erase(std::remove_if(v.begin(), v.end(), [&](const TIntConsts& c) { return SameIdent(c.TypeName, TypeName); }),
          v.end());
}

TIdentToInt FindIdentToInt(const String& TypeName) {
  std::lock_guard<std::mutex> g(RegistryLock());
  for (auto& c : IntConsts())
    if (SameIdent(c.TypeName, TypeName)) return c.ToInt;
  // Callers get nullptr when no type matches: the reader then refuses an identifier value, and the
  // writer writes the plain integer.
  return nullptr;
}

TIntToIdent FindIntToIdent(const String& TypeName) {
  std::lock_guard<std::mutex> g(RegistryLock());
  for (auto& c : IntConsts())
    if (SameIdent(c.TypeName, TypeName)) return c.ToIdent;
  return nullptr;
}

void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
  std::lock_guard<std::mutex> g(RegistryLock());
  GlobalFinders().push_back(Proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
  std::lock_guard<std::mutex> g(RegistryLock());
  auto& v = GlobalFinders();
  // Removes every registered copy of the procedure.
  v.erase(std::remove(v.begin(), v.end(), Proc), v.end());
}

TComponent* FindGlobalComponent(const String& Name) {
  std::vector<TFindGlobalComponent> finders;
  {
    std::lock_guard<std::mutex> g(RegistryLock());
    // The finders are copied under the lock and called outside it, so a finder may register,
    // unregister or search again without deadlocking on the non-recursive mutex.
    finders = GlobalFinders();
  }
  // The first finder in registration order that returns a component decides.
  for (auto f : finders)
    if (TComponent* c = f(Name)) return c;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Pending references: "Form2.Button1" read before Form2 exists. Each entry
// is watched through free notification, so a form freed before the
// reference resolves takes its entries with it.

namespace {

// One cross-form reference waiting for its root form to exist.
struct TPendingFixup {
  TComponent* Holder;    // the component whose (sub-object) property waits
  // The object whose property Info receives the component; it may be a sub-object of Holder.
  TPersistent* Instance;
  const TPropInfo* Info;
  // The form name that FindGlobalComponent must find before Path is followed from it.
  String RootName;
  String Path;           // the rest after the root name
};

// Owns nothing; its only role is to receive free notifications for the Holders of pending entries.
class TFixupWatcher : public TComponent {
  QN_CLASS(TFixupWatcher, TComponent)
 public:
  TFixupWatcher() : TComponent(nullptr) {}
  std::vector<TPendingFixup> Pending;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    inherited::Notification(AComponent, Operation);
    // Only removals matter: entries whose Holder is going away are dropped, so the component is
    // never written into after being freed.
    if (Operation != opRemove) return;
    Pending.erase(std::remove_if(Pending.begin(), Pending.end(),
                                 [&](const TPendingFixup& f) { return f.Holder == AComponent; }),
                  Pending.end());
  }
};

std::recursive_mutex& FixupLock() {
  // Recursive, so that code reached from a property setter while GlobalFixupReferences holds the
  // lock may take it again on the same thread.
  static std::recursive_mutex m;
  return m;
}

TFixupWatcher& Watcher() {
  // Lives for the process: entries may outlive any one reader.
  static TFixupWatcher* w = new TFixupWatcher();
  return *w;
}

// Follows "A.B.C" through FindComponent from Start.
TComponent* FindPath(TComponent* Start, const String& Path) {
  // "Owner" steps to the current component's owner, or stays put when there is none; for example
  // "Panel1.Owner.Edit1" from Form1 goes to Panel1, back to Form1, then to Edit1.
  TComponent* c = Start;
  size_t from = 0;
  // The walk stops as soon as a part is not found (c becomes null), and null is returned.
  while (c && from <= Path.size()) {
    size_t dot = Path.find(u'.', from);
    String part = Path.substr(from, dot == String::npos ? String::npos : dot - from);
    if (SameIdent(part, u"Owner")) c = c->Owner() ? c->Owner() : c;
    else c = c->FindComponent(part);
    // The last part has no dot after it, so the walk ends after resolving it.
    if (dot == String::npos) break;
    from = dot + 1;
  }
  return c;
}

}  // namespace

void GlobalFixupReferences() {
  std::lock_guard<std::recursive_mutex> g(FixupLock());
  auto& pending = Watcher().Pending;
  // i only advances when an entry stays; erasing shifts the next entry into slot i, and the size
  // is checked afresh each turn.
  for (size_t i = 0; i < pending.size();) {
    // The entry is copied because it is erased before it is applied.
    TPendingFixup f = pending[i];
    TComponent* root = FindGlobalComponent(f.RootName);
    TComponent* target = root ? FindPath(root, f.Path) : nullptr;
    if (!target) {
      ++i;
      continue;
    }
    // The entry is removed before SetValue, so a setter that re-enters this function on the same
    // thread cannot apply it a second time.
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
    try {
      // A setter that throws leaves the reference unset, and it is not retried because the entry
      // is already gone.
      f.Info->SetValue(f.Instance, TPropValue::FromObject(target));
    } catch (const Exception&) {
      // The property refused the component; the reference stays unset.
    }
  }
}

// How many cross-form references are still waiting for their root forms.
Integer PendingFixupCount() {
  std::lock_guard<std::recursive_mutex> g(FixupLock());
  return static_cast<Integer>(Watcher().Pending.size());
}

void RemoveFixupReferences(TComponent* Root, const String& RootName) {
  std::lock_guard<std::recursive_mutex> g(FixupLock());
  auto& p = Watcher().Pending;
  p.erase(std::remove_if(p.begin(), p.end(),
                         [&](const TPendingFixup& f) {
                           // An empty RootName matches every entry; otherwise only entries for
                           // that form name are considered.
                           if (!RootName.empty() && !SameIdent(f.RootName, RootName)) return false;
                           // A null Root removes all matching entries; for example (nullptr, "")
                           // clears the whole list.
                           if (!Root) return true;
                           // Otherwise an entry goes when Root is its Holder or any owner up the
                           // Holder's owner chain, such as everything held by a form's components.
                           for (TComponent* c = f.Holder; c; c = c->Owner())
                             if (c == Root) return true;
                           return false;
                         }),
          p.end());
}

// ---------------------------------------------------------------------------

TFiler::TFiler(TStream* Stream) : FStream(Stream) {
  // Refusing a null stream here means neither the reader nor the writer has to check it again.
  if (!Stream) throw EFilerError(u"No stream");
}

// ---------------------------------------------------------------------------
// TReader

struct TReader::TFixup {
  // The component being read (FCurrent) when the reference was met.
  TComponent* Holder;
  TPersistent* Instance;
  const TPropInfo* Info;
  // The identifier as written, either a plain name or a dotted path such as "Form2.Button1".
  String Name;
  String Path;  // for messages
  // FItemStart of the property line, so a reference that cannot be resolved is reported where it
  // was read.
  Int64 Offset;
};

// The published values of an existing root and its components, put back
// when a read fails part-way.
struct TReader::TSnapshot {
  struct TEntry {
    TPersistent* Instance;
    const TPropInfo* Info;
    TPropValue Value;
  };
  // Plain property values to set back; sub-objects, collections and string lists are captured by
  // content instead.
  std::vector<TEntry> Entries;
  // Index-aligned with DesignInfos; CaptureTree pushes to both together.
  std::vector<TComponent*> Components;
  std::vector<Integer> DesignInfos;
  TComponent* Root = nullptr;
  String RootName;

  void Capture(TPersistent* obj, int depth) {
    // The depth cap of 8 stops recursion through sub-objects that lead back to one another.
    if (!obj || depth > 8) return;
    for (const TPropInfo* p : GetPropInfos(obj)) {
      // Read-only class properties are still visited, because the contents of their sub-objects
      // can change during a read.
      if (!p->IsWritable() && p->Kind() != tkClass) continue;
      try {
        TPropValue v = p->GetValue(obj);
        if (p->Kind() == tkClass) {
          auto* sub = dynamic_cast<TPersistent*>(v.Object);
          // A component that is not a subcomponent is only a reference: its pointer is saved and
          // its contents are not.
          bool reference = dynamic_cast<TComponent*>(sub) &&
                           !static_cast<TComponent*>(sub)->ComponentStyle().Contains(csSubComponent);
          // Collections are saved as written bytes and string lists as their lines, and never by
          // pointer.
          if (auto* coll = dynamic_cast<TCollection*>(sub)) CaptureCollection(coll);
          else if (auto* strings = dynamic_cast<TStrings*>(sub)) CaptureStrings(strings);
          else if (sub && !reference) Capture(sub, depth + 1);
          // For a sub-object or a read-only property only the contents are saved; a writable
          // reference or nil pointer falls through and is stored.
          if (!p->IsWritable() || (sub && !reference)) continue;
        }
        // Component names are not stored as values; the root's name is restored through SetName.
        if (p->Name() == u"Name" && dynamic_cast<TComponent*>(obj)) continue;
        Entries.push_back({obj, p, std::move(v)});
      } catch (const Exception&) {
      }
    }
  }
  // Collections are kept as the bytes the writer makes of them.
  struct TCollectionEntry {
    TCollection* Collection;
    TMemoryStream Data;
  };
  std::vector<std::unique_ptr<TCollectionEntry>> Collections;
  void CaptureCollection(TCollection* c) {
    auto e = std::make_unique<TCollectionEntry>();
    e->Collection = c;
    // The collection is serialised with its own writer; Restore reads it back with a reader whose
    // root is the snapshot's root.
    TWriter w(&e->Data);
    w.WriteCollection(c);
    // The explicit flush lets a stream failure surface as an exception here, instead of being
    // swallowed by the writer's destructor.
    w.FlushBuffer();
    Collections.push_back(std::move(e));
  }
  std::vector<std::pair<TStrings*, std::vector<String>>> Lines;
  void CaptureStrings(TStrings* s) {
    std::vector<String> lines;
    for (Integer i = 0; i < s->Count(); ++i) lines.push_back(s->Get(i));
    Lines.emplace_back(s, std::move(lines));
  }
  void CaptureTree(TComponent* c, int depth) {
    if (depth > 32) return;
    // Components and DesignInfos grow together so that Restore can pair them by index.
    Components.push_back(c);
    DesignInfos.push_back(c->DesignInfo());
    Capture(c, 0);
    for (Integer i = 0; i < c->ComponentCount(); ++i) CaptureTree(c->Components(i), depth + 1);
  }
  void Restore() {
    // The order is collections, then string lists, then plain values, then design info, then the
    // root's name.
    for (auto& c : Collections) {
      try {
        c->Collection->Clear();
        c->Data.SetPosition(0);
        TReader r(&c->Data);
        r.SetRoot(Root);
        // Consumes the vaCollection tag that WriteCollection wrote, since ReadCollection starts
        // just after it.
        r.ReadValue();
        r.ReadCollection(c->Collection);
      } catch (...) {
      }
    }
    for (auto& [strings, lines] : Lines) {
      try {
        strings->BeginUpdate();
        strings->Clear();
        for (auto& l : lines) strings->Add(l);
        strings->EndUpdate();
      } catch (...) {
      }
    }
    for (auto& e : Entries) {
      try {
        e.Info->SetValue(e.Instance, e.Value);
      } catch (...) {
      }
    }
    // Design info is set directly, not through properties, so that Left and Top come back exactly.
    for (size_t i = 0; i < Components.size(); ++i) Components[i]->SetDesignInfo(DesignInfos[i]);
    // Renamed only when the name changed, since SetName can throw on a clash.
    if (Root && Root->Name() != RootName) {
      try {
        Root->SetName(RootName);
      } catch (...) {
      }
    }
  }
};

TReader::TReader(TStream* Stream) : TFiler(Stream) {
  // FPosition counts from FStart, so every offset in a message is relative to where the read
  // began, not to the start of the stream.
  FStart = Stream->Position();
  FSize = Stream->Size() - FStart;
  // A stream positioned past its end gives a size of 0, so the first read fails with a read error.
  if (FSize < 0) FSize = 0;
}

TReader::~TReader() = default;

void TReader::ReadError(const String& Message) {
  // Always throws; the offset is wherever FPosition stands, which callers first move back to the
  // faulty item.
  throw EReadError(Message + u" at offset " + IntStr(FPosition));
}

void TReader::Enter() {
  // Depth is bounded by MaxDepth; the counter is stepped back before the throw so it stays
  // matched.
  if (++FDepth > MaxDepth) {
    --FDepth;
    ReadError(u"Form nested too deeply");
  }
}

void TReader::Read(void* Buf, Integer Count) {
  if (Count <= 0) return;
  // Checked against FSize before the stream is asked, so a resource header that limits FSize also
  // limits what can be read.
  if (Count > FSize - FPosition) ReadError(u"Stream read error");
  // A short read from the stream is reported the same way as reading past the end.
  if (FStream->Read(Buf, Count) != Count) ReadError(u"Stream read error");
  FPosition += Count;
}

Byte TReader::PeekByte() {
  Byte b = 0;
  if (FPosition >= FSize || FStream->Read(&b, 1) != 1) ReadError(u"Stream read error");
  // The stream is moved back one byte and FPosition is left alone, so peeking consumes nothing.
  FStream->Seek(-1, soCurrent);
  return b;
}

int32_t TReader::ReadLength() {
  int32_t n = 0;
  Read(&n, 4);
  // Checked against what is left before anything is allocated for it.
  if (n < 0 || n > FSize - FPosition) {
    // Moved back so the message points at the length itself.
    FPosition -= 4;
    ReadError(u"Invalid stream format");
  }
  return n;
}

TValueType TReader::ReadValue() {
  Byte b = 0;
  Read(&b, 1);
  // Tags above vaLastValue are refused, and the offset is moved back to point at the bad tag.
  if (b > vaLastValue) {
    --FPosition;
    ReadError(u"Invalid stream format");
  }
  return static_cast<TValueType>(b);
}

TValueType TReader::NextValue() {
  // Looks at the next tag without consuming it, so callers can choose a reading path first.
  Byte b = PeekByte();
  if (b > vaLastValue) ReadError(u"Invalid stream format");
  return static_cast<TValueType>(b);
}

void TReader::CheckValue(TValueType Value) {
  if (ReadValue() != Value) {
    // The offset is moved back to the tag that did not match.
    --FPosition;
    ReadError(u"Invalid property value");
  }
}

// The zero byte that ends a list; ReadListEnd consumes it as vaNull.
bool TReader::EndOfList() { return PeekByte() == 0; }
void TReader::ReadListBegin() { CheckValue(vaList); }
void TReader::ReadListEnd() { CheckValue(vaNull); }

void TReader::ReadResHeader() {
  // Any mismatch moves back to where the header began before the error is reported.
  const Int64 at = FPosition;
  auto bad = [&] {
    FPosition = at;
    ReadError(u"Invalid stream format");
  };
  Byte b = 0;
  Word w = 0;
  Read(&b, 1);
  if (b != 0xFF) bad();
  // The type, as an ordinal: form resources are RCDATA (10).
  Read(&w, 2);
  // Type 10 is the only resource type accepted.
  if (w != 10) bad();
  // The name: an ordinal (0xFF and a word) or bytes up to a zero.
  Read(&b, 1);
  if (b == 0xFF) {
    Read(&w, 2);
  } else {
    // A zero-terminated name is read byte by byte, and a name longer than 255 bytes is refused.
    for (int n = 0; b != 0; ++n) {
      if (n >= 255) bad();
      Read(&b, 1);
    }
  }
  Read(&w, 2);  // memory flags: nothing to do with them
  int32_t size = 0;
  Read(&size, 4);
  // The size must cover at least the 4-byte signature and fit in what is left of the stream.
  if (size < 4 || size > FSize - FPosition) {
    FPosition -= 4;
    ReadError(u"Invalid stream format");
  }
  // The form ends where the resource does, whatever follows it.
  FSize = FPosition + size;
}

void TReader::ReadSignature() {
  // A leading 0xFF byte means a resource header, which is consumed before the signature.
  if (FPosition < FSize && PeekByte() == 0xFF) ReadResHeader();
  char sig[4];
  Read(sig, 4);
  // The stream must start with the FilerSignature bytes; on a mismatch the offset points back at
  // them.
  if (std::memcmp(sig, FilerSignature, 4) != 0) {
    FPosition -= 4;
    ReadError(u"Invalid stream format");
  }
}

void TReader::ReadPrefix(TFilerFlags& Flags, Integer& AChildPos) {
  Flags = TFilerFlags();
  AChildPos = 0;
  Byte b = PeekByte();
  // A byte whose high four bits are all set marks flags; the writer keeps class-name lengths below
  // 0xF0 so a length byte is never taken for one.
  if ((b & 0xF0) == 0xF0) {
    Read(&b, 1);
    // Only the low three bits are flags; a prefix with bit 3 set is refused.
    if (b & 0x08) {
      --FPosition;
      ReadError(u"Invalid stream format");
    }
    Flags = TFilerFlags::FromBits(b & 0x07);
    // The child position follows as an integer value only when ffChildPos is set; otherwise
    // AChildPos stays 0.
    if (Flags.Contains(ffChildPos)) AChildPos = ReadInteger();
  }
}

// A length byte and that many bytes, with no tag; used for class and component names, property
// paths and set elements. A zero length gives the empty string.
String TReader::ReadStr() {
  Byte len = 0;
  Read(&len, 1);
  std::string s(len, '\0');
  Read(s.data(), len);
  return FromBytes(s);
}

Integer TReader::ReadInteger() {
  switch (ReadValue()) {
    // The payloads are read in host byte order, as WriteInteger wrote them; vaInt64 is refused
    // here and accepted only by ReadInt64.
    case vaInt8: { int8_t v; Read(&v, 1); return v; }
    case vaInt16: { int16_t v; Read(&v, 2); return v; }
    case vaInt32: { int32_t v; Read(&v, 4); return v; }
    default:
      --FPosition;
      ReadError(u"Invalid property value");
  }
}

Int64 TReader::ReadInt64() {
  // Peeking first lets any other tag fall through to ReadInteger, with its own error handling.
  if (NextValue() == vaInt64) {
    ReadValue();
    Int64 v;
    Read(&v, 8);
    return v;
  }
  return ReadInteger();
}

bool TReader::ReadBoolean() {
  TValueType t = ReadValue();
  if (t == vaTrue) return true;
  if (t == vaFalse) return false;
  --FPosition;
  ReadError(u"Invalid property value");
}

Char TReader::ReadChar() {
  Int64 at = FPosition;
  // An integer form must lie in 0..0xFFFF (65 gives 'A'; 70000 is refused); a string form must be
  // exactly one UTF-16 unit.
  if (IsIntTag(NextValue())) {
    Int64 v = ReadInt64();
    if (v < 0 || v > 0xFFFF) {
      FPosition = at;
      ReadError(u"Invalid property value");
    }
    return static_cast<Char>(v);
  }
  String s = ReadString();
  if (s.size() != 1) {
    FPosition = at;
    ReadError(u"Invalid property value");
  }
  return s[0];
}

Extended TReader::ReadFloat() {
  // Any numeric tag is accepted; for example, vaInt8 holding 5 gives 5.0, and vaCurrency comes
  // back already divided by 10000.
  switch (NextValue()) {
    case vaExtended: {
      ReadValue();
      Byte b[10];
      Read(b, 10);
      return ExtendedFromBytes(b);
    }
    case vaSingle: return ReadSingle();
    case vaDouble: return ReadDouble();
    case vaDate: return ReadDate();
    case vaCurrency: return ReadCurrency();
    case vaInt8: case vaInt16: case vaInt32: case vaInt64: return static_cast<Extended>(ReadInt64());
    default:
      ReadError(u"Invalid property value");
  }
}

Single TReader::ReadSingle() {
  // Any other tag goes through ReadFloat and is narrowed; there is no loop, because ReadFloat
  // calls back here only for vaSingle.
  if (NextValue() != vaSingle) return static_cast<Single>(ReadFloat());
  ReadValue();
  Single v;
  Read(&v, 4);
  return v;
}

Double TReader::ReadDouble() {
  if (NextValue() != vaDouble) return static_cast<Double>(ReadFloat());
  ReadValue();
  Double v;
  Read(&v, 8);
  return v;
}

Int64 TReader::ReadCurrencyRaw() {
  // Currency is stored as an Int64 scaled by 10000.
  if (NextValue() == vaCurrency) {
    ReadValue();
    Int64 v;
    Read(&v, 8);
    return v;
  }
  // Other numbers are scaled, so 1.5 becomes 15000.
  Extended f = ReadFloat() * 10000;
  // The negated range test also refuses NaN, which fails both comparisons.
  if (!(f >= -9.2233720368547758e18L && f <= 9.2233720368547758e18L)) ReadError(u"Invalid property value");
  // llround rounds halves away from zero, so 0.00005 stored as a float becomes 1.
  return static_cast<Int64>(std::llround(f));
}

Extended TReader::ReadCurrency() { return static_cast<Extended>(ReadCurrencyRaw()) / 10000; }

TDateTime TReader::ReadDate() {
  // Any numeric tag other than vaDate is read as a float and taken as the date-time value.
  if (NextValue() != vaDate) return static_cast<TDateTime>(ReadFloat());
  ReadValue();
  Double v;
  Read(&v, 8);
  return v;
}

String TReader::ReadString() {
  TValueType t = ReadValue();
  switch (t) {
    // vaString has a one-byte length and vaLString a four-byte one; both widen each byte to one
    // character.
    case vaString: case vaLString: {
      int32_t n = 0;
      if (t == vaString) {
        Byte b;
        Read(&b, 1);
        n = b;
      } else {
        n = ReadLength();
      }
      std::string s(static_cast<size_t>(n), '\0');
      Read(s.data(), n);
      return FromBytes(s);
    }
    case vaWString: {
      int32_t n = ReadLength();  // characters: the byte check below is exact
      // The length counts UTF-16 units of two bytes each, so it must fit in half of what is left;
      // 10 bytes left allows at most 5.
      if (n > (FSize - FPosition) / 2) {
        FPosition -= 4;
        ReadError(u"Invalid stream format");
      }
      String s(static_cast<size_t>(n), u'\0');
      // Read straight into the String's buffer, in host byte order.
      Read(s.data(), n * 2);
      return s;
    }
    case vaUTF8String: {
      int32_t n = ReadLength();
      std::string s(static_cast<size_t>(n), '\0');
      Read(s.data(), n);
      return FromUtf8(s);
    }
    default:
      --FPosition;
      ReadError(u"Invalid property value");
  }
}

String TReader::ReadIdent() {
  TValueType t = ReadValue();
  switch (t) {
    case vaIdent: {
      Byte len;
      Read(&len, 1);
      std::string s(len, '\0');
      Read(s.data(), len);
      return FromBytes(s);
    }
    // These four tags carry no text; their fixed names are returned instead.
    case vaFalse: return u"False";
    case vaTrue: return u"True";
    case vaNil: return u"nil";
    case vaNull: return u"Null";
    default:
      --FPosition;
      ReadError(u"Invalid property value");
  }
}

std::vector<String> TReader::ReadSetNames() {
  // The vaSet tag is optional; names follow until an empty one ends the set.
  if (NextValue() == vaSet) ReadValue();
  std::vector<String> r;
  for (;;) {
    String s = ReadStr();
    if (s.empty()) break;
    // At most one entry per remaining byte, so this cannot grow unbounded.
    r.push_back(std::move(s));
  }
  return r;
}

TBytes TReader::ReadBinary() {
  CheckValue(vaBinary);
  // ReadLength has already checked that the data fits in the stream.
  int32_t n = ReadLength();
  TBytes b(static_cast<size_t>(n));
  Read(b.data(), n);
  return b;
}

void TReader::SkipValue() {
  // Enter bounds the nesting of lists and collections being skipped.
  Enter();
  TValueType t = NextValue();
  switch (t) {
    case vaNull: ReadValue(); break;
    case vaList:
      ReadValue();
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    // Small values are simply read and dropped, which also checks their tags.
    case vaInt8: case vaInt16: case vaInt32: case vaInt64: ReadInt64(); break;
    case vaExtended: case vaSingle: case vaDouble: case vaDate: ReadFloat(); break;
    case vaCurrency: ReadCurrencyRaw(); break;
    case vaString: case vaLString: case vaWString: case vaUTF8String: {
      // Skipped without building the string.
      ReadValue();
      Int64 n;
      if (t == vaString) {
        Byte b;
        Read(&b, 1);
        n = b;
      } else {
        n = ReadLength();
        if (t == vaWString) {
          // The same half-of-what-is-left check as ReadString, after which the count is turned
          // into bytes.
          if (n > (FSize - FPosition) / 2) ReadError(u"Invalid stream format");
          n *= 2;
        }
      }
      if (n > FSize - FPosition) ReadError(u"Stream read error");
      // Strings are passed over by seeking, so no memory is allocated for skipped text.
      FStream->Seek(n, soCurrent);
      FPosition += n;
      break;
    }
    case vaIdent: case vaFalse: case vaTrue: case vaNil: ReadIdent(); break;
    case vaBinary: {
      ReadValue();
      int32_t n = ReadLength();
      // ReadLength has already checked that n bytes remain.
      FStream->Seek(n, soCurrent);
      FPosition += n;
      break;
    }
    case vaSet:
      ReadValue();
      // Set names are consumed until the empty one that ends the set.
      while (!ReadStr().empty()) {
      }
      break;
    // Each item is an optional index followed by a list of name and value pairs; a zero byte ends
    // the items.
    case vaCollection:
      ReadValue();
      while (!EndOfList()) {
        if (IsIntTag(NextValue())) ReadInt64();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      break;
  }
  Leave();
}

// Walks a component and its children checking prefixes, class names, property names and values,
// without creating or changing anything.
void TReader::ValidateComponent(int depth) {
  Enter();
  // Records where the current item begins, for error messages.
  FItemStart = FPosition;
  TFilerFlags flags;
  Integer pos;
  ReadPrefix(flags, pos);
  Int64 at = FPosition;
  String cls = ReadStr();
  ReadStr();
  // The root's class is the instance's own; children that exist already
  // (inherited) need no registration either.
  if (depth > 0 && !flags.Contains(ffInherited)) {
    TClass c = GetClass(cls);
    // Thrown directly rather than through ReadError, so the message carries the offset of the
    // class name.
    if (!c) throw EClassNotFound(u"Class " + cls + u" not found at offset " + IntStr(at));
    if (!c->InheritsFrom(TComponent::StaticClass()) || !c->CanCreate()) {
      FPosition = at;
      ReadError(u"Class " + cls + u" is not a component class");
    }
  }
  while (!EndOfList()) {
    FItemStart = FPosition;
    // A property line must have a non-empty name.
    if (ReadStr().empty()) ReadError(u"Invalid property path");
    SkipValue();
  }
  ReadListEnd();
  while (!EndOfList()) ValidateComponent(depth + 1);
  ReadListEnd();
  Leave();
}

// A component gives its name, or its class name when it is unnamed; any other object gives its
// name path.
String TReader::NameOf(TPersistent* Instance) const {
  if (auto* c = dynamic_cast<TComponent*>(Instance)) {
    if (!c->Name().empty()) return c->Name();
    return c->ClassName();
  }
  return Instance ? Instance->GetNamePath() : String();
}

bool TReader::HandleError(const String& Message) {
  // An OnError handler sets handled to true to go on reading past the fault; without a handler,
  // every fault is thrown.
  if (!OnError) return false;
  bool handled = false;
  OnError(this, Message, handled);
  return handled;
}

void TReader::PropertyError(TPersistent* Instance, const String& PropPath, const String& Message) {
  // ReadProperty recognises an already-reported fault by the "Error reading " prefix built here.
  String msg = u"Error reading " + NameOf(Instance) + u"." + PropPath + u": " + Message;
  if (!HandleError(msg)) throw EReadError(msg);
}

void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
  // Only the first defined property whose name matches FPropName is used, once per property line;
  // the others the object declares are ignored.
  if (FPropDone || !ReadData || !SameIdent(Name, FPropName)) return;
  FPropDone = true;
  ReadData(this);
}

namespace {
// The bytes of a binary property where they already lie in memory, read only.
class TBinaryView : public TCustomMemoryStream {
 public:
  // The view reads the memory stream's own bytes in place, so it is valid only while that buffer
  // is unchanged, which is during the ReadData call.
  TBinaryView(const Byte* Data, Int64 Size) { SetPointer(const_cast<Byte*>(Data), Size); }
  using TStream::Write;
  Integer Write(const void*, Integer) override { throw EStreamError(u"Can't write to a read-only stream"); }
};
}  // namespace

void TReader::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc&, bool) {
  if (FPropDone || !ReadData || !SameIdent(Name, FPropName)) return;
  FPropDone = true;
  // Pictures come this way: from a memory stream the data is lent in place
  // instead of copied twice.
  if (auto* mem = dynamic_cast<TCustomMemoryStream*>(FStream)) {
    // ReadLength checks the length before a view is made over it.
    CheckValue(vaBinary);
    const int32_t n = ReadLength();
    // The position just after the length is where the data begins.
    const Int64 at = mem->Position();
    TBinaryView view(static_cast<const Byte*>(mem->Memory()) + at, n);
    // The stream is advanced past the data before the callback runs, so the callback sees only the
    // view.
    FStream->Seek(n, soCurrent);
    FPosition += n;
    ReadData(&view);
    return;
  }
  // Any other stream gets a copy in a memory stream, rewound to its start.
  TBytes data = ReadBinary();
  TMemoryStream ms;
  if (!data.empty()) ms.WriteBuffer(data.data(), static_cast<Integer>(data.size()));
  ms.SetPosition(0);
  ReadData(&ms);
}

void TReader::ReadProperty(TPersistent* AInstance) {
  // A path such as "Font.Style" walks through the sub-object Font and reads Style on it.
  FItemStart = FPosition;
  String path = ReadStr();
  TPersistent* instance = AInstance;
  size_t from = 0;
  const TPropInfo* info = nullptr;
  String last;
  for (;;) {
    size_t dot = path.find(u'.', from);
    last = path.substr(from, dot == String::npos ? String::npos : dot - from);
    // Null when there is no published property by that name; that is allowed only for the last
    // part, which may then be a defined property.
    info = GetPropInfo(instance, last);
    if (dot == String::npos) break;
    // A dotted path goes through a sub-object, never through a reference.
    TPersistent* sub = nullptr;
    if (info && info->Kind() == tkClass) {
      sub = dynamic_cast<TPersistent*>(info->GetValue(instance).Object);
      // A component that is not a subcomponent is a reference, and a dotted path never walks
      // through it.
      if (auto* c = dynamic_cast<TComponent*>(sub); c && !c->ComponentStyle().Contains(csSubComponent)) sub = nullptr;
    }
    if (!sub) {
      // The value is skipped before the fault is reported, so reading can go on if the handler
      // accepts it.
      SkipValue();
      PropertyError(AInstance, path, u"Property " + last + u" does not exist");
      return;
    }
    // A part read with its owner is being read as much as the owner: its
    // setters see csLoading until the tree is in place.
    if (auto* c = dynamic_cast<TComponent*>(sub); c && !c->ComponentState().Contains(csLoading)) {
      c->IncludeState(csLoading);
      // Recorded so that EndParts can clear csLoading after references are fixed up.
      FParts.push_back(c);
    }
    instance = sub;
    from = dot + 1;
  }
  if (info) {
    ReadPropValue(instance, *info, path);
    return;
  }
  // Saved because DefineProperties may read nested properties that re-enter this function and
  // reuse these fields.
  String oldName = FPropName;
  bool oldDone = FPropDone;
  FPropName = last;
  FPropDone = false;
  // Both counters are saved so the value can be skipped from its start after a partial read.
  const Int64 valueAt = FPosition;
  const Int64 streamAt = FStream->Position();
  try {
    instance->DefineProperties(this);
  } catch (const Exception& e) {
    FPropName = oldName;
    FPropDone = oldDone;
    // Already reported (a property read inside this one) or out of memory:
    // nothing to add.
    if (dynamic_cast<const EOutOfMemory*>(&e) || e.Message().starts_with(u"Error reading ")) throw;
    // The defined property refused its value like a published one would:
    // the value was checked when the component was, so it can be skipped
    // from its start and the handler asked.
    String message = e.Message();
    // The stream and the counter are both rewound to the value's start before it is skipped.
    FStream->SetPosition(streamAt);
    FPosition = valueAt;
    SkipValue();
    PropertyError(AInstance, path, message);
    return;
  } catch (...) {
    FPropName = oldName;
    FPropDone = oldDone;
    throw;
  }
  bool done = FPropDone;
  FPropName = oldName;
  FPropDone = oldDone;
  // No defined property claimed the name, so the value is skipped and reported as unknown.
  if (!done) {
    SkipValue();
    PropertyError(AInstance, path, u"Property " + last + u" does not exist");
  }
}

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo& Info, const String& PropPath) {
  const TPropType& t = Info.PropType();
  TValueType next = NextValue();
  TPropValue value;
  String bad;  // why the value does not fit, once it has been skipped
  // refuse is for values not yet consumed; cases that have already read their value set bad
  // directly.
  auto refuse = [&](const String& why) {
    SkipValue();
    bad = why;
  };
  switch (t.Kind) {
    case tkInteger: case tkInt64:
      if (next == vaIdent) {
        Int64 at = FPosition;
        String ident = ReadIdent();
        Integer v = 0;
        // An identifier is turned into a number through the IdentToInt registered for the
        // property's type name.
        TIdentToInt conv = FindIdentToInt(t.Name);
        if (conv && conv(ident, v)) value = TPropValue::FromOrdinal(v);
        else { (void)at; bad = u"Invalid property value"; }
      } else if (IsIntTag(next)) {
        value = TPropValue::FromOrdinal(ReadInt64());
      } else {
        refuse(u"Invalid property value");
      }
      break;
    case tkChar: case tkWChar:
      if (IsIntTag(next) || next == vaString || next == vaLString || next == vaWString || next == vaUTF8String) {
        Int64 at = FPosition;
        String s;
        // A character is accepted as an integer code or as a one-character string.
        if (IsIntTag(next)) value = TPropValue::FromOrdinal(ReadInt64());
        else {
          s = ReadString();
          if (s.size() == 1) value = TPropValue::FromOrdinal(s[0]);
          else { (void)at; bad = u"Invalid property value"; }
        }
      } else {
        refuse(u"Invalid property value");
      }
      break;
    case tkEnumeration:
      if (next == vaIdent || next == vaFalse || next == vaTrue) {
        String ident = ReadIdent();
        // ValueOf returns a negative number for unknown names, and that is refused.
        Integer v = t.EnumType ? t.EnumType->ValueOf(ident) : -1;
        if (v < 0) bad = u"Invalid property value";
        else value = TPropValue::FromOrdinal(v);
      } else {
        refuse(u"Invalid property value");
      }
      break;
    case tkSet:
      if (next == vaSet) {
        UInt64 bits = 0;
        for (const String& n : ReadSetNames()) {
          Integer v = t.EnumType ? t.EnumType->ValueOf(n) : -1;
          // Ordinals above 63 cannot fit the 64-bit mask; for example, elements with ordinals 0
          // and 2 give 0b101 = 5.
          if (v < 0 || v >= 64) bad = u"Invalid property value";
          else bits |= UInt64(1) << v;
        }
        value = TPropValue::FromOrdinal(static_cast<Int64>(bits));
      } else {
        refuse(u"Invalid property value");
      }
      break;
    case tkFloat:
      if (IsIntTag(next) || next == vaExtended || next == vaSingle || next == vaDouble || next == vaDate ||
          next == vaCurrency) {
        // ReadCurrency rounds to four decimals, so 1.23456 becomes 1.2346.
        if (t.FloatType == ftCurr) value = TPropValue::FromFloat(ReadCurrency());
        else value = TPropValue::FromFloat(ReadFloat());
        // A finite value the property's type cannot hold is refused, not
        // turned into an infinity.
        if (std::isfinite(value.Float) &&
            ((t.FloatType == ftSingle && !std::isfinite(static_cast<Single>(value.Float))) ||
             ((t.FloatType == ftDouble || t.IsDate) && !std::isfinite(static_cast<Double>(value.Float)))))
          bad = u"Invalid property value";
      } else {
        refuse(u"Invalid property value");
      }
      break;
    case tkString: case tkLString: case tkWString: case tkUString:
      if (next == vaString || next == vaLString || next == vaWString || next == vaUTF8String)
        value = TPropValue::FromString(ReadString());
      else
        refuse(u"Invalid property value");
      break;
    case tkClass:
      if (next == vaNil) {
        ReadValue();
        value = TPropValue::FromObject(nullptr);
      } else if (next == vaIdent) {
        // A component reference is queued as a fixup with the current component and the item's
        // offset; nothing is set until FixupReferences runs.
        String name = ReadIdent();
        FFixups.push_back(std::make_unique<TFixup>(TFixup{FCurrent, Instance, &Info, name, PropPath, FItemStart}));
        return;
      } else if (next == vaCollection) {
        // A collection is read into the object the property already holds, without calling the
        // setter.
        auto* coll = dynamic_cast<TCollection*>(Info.GetValue(Instance).Object);
        if (!coll) {
          refuse(u"Invalid property value");
          break;
        }
        ReadValue();
        ReadCollection(coll);
        return;
      } else {
        refuse(u"Invalid property value");
      }
      break;
    case tkMethod:
      if (next == vaNil) {
        ReadValue();
        value = TPropValue::FromMethod(std::any());
      } else if (next == vaIdent) {
        String name = ReadIdent();
        std::any ev;
        // Method names are looked up on the lookup root, or on the root when none is set.
        TComponent* root = FLookupRoot ? FLookupRoot : FRoot;
        if (const TMethodInfo* m = MethodAddress(root, name)) ev = m->MakeEvent(root);
        // OnFindMethod can supply an event when the root publishes no method of that name.
        if (!ev.has_value() && OnFindMethod) OnFindMethod(this, name, ev);
        if (!ev.has_value()) bad = u"Method '" + name + u"' not found";
        else if (t.MethodType && ev.type() != *t.MethodType) bad = u"Method '" + name + u"' does not fit the event";
        else value = TPropValue::FromMethod(std::move(ev));
      } else {
        refuse(u"Invalid property value");
      }
      break;
    default:
      refuse(u"Invalid property value");
      break;
  }
  // The fault is reported after the value has been consumed, so the stream already stands at the
  // next property.
  if (!bad.empty()) {
    PropertyError(Instance, PropPath, bad);
    return;
  }
  try {
    Info.SetValue(Instance, value);
  } catch (const EReadError&) {
    throw;
  } catch (const Exception& e) {
    PropertyError(Instance, PropPath, e.Message());
  }
}

void TReader::ReadCollection(TCollection* Collection) {
  Enter();
  Collection->BeginUpdate();
  try {
    // The list replaces the items, an empty one too: a collection that
    // starts with items is written empty when its items were all deleted.
    // References read for the items about to go must not outlive them.
    FFixups.erase(std::remove_if(FFixups.begin(), FFixups.end(),
                                 [&](const std::unique_ptr<TFixup>& f) {
                                   TPersistent* p = f->Instance;
                                   for (int i = 0; p && i < 64; ++i, p = p->GetOwner())
                                     if (p == Collection) return true;
                                   return false;
                                 }),
                  FFixups.end());
    Collection->Clear();
    while (!EndOfList()) {
      // The index is read and ignored; items are appended in the order they come.
      if (IsIntTag(NextValue())) ReadInt64();  // the item's position: items come in order
      TCollectionItem* item = Collection->Add();
      ReadListBegin();
      while (!EndOfList()) ReadProperty(item);
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    // EndUpdate and Leave also run on failure, keeping the update count and the depth counter
    // matched.
    Collection->EndUpdate();
    Leave();
    throw;
  }
  Collection->EndUpdate();
  Leave();
}

void TReader::ReadData(TComponent* Instance) {
  TComponent* oldCurrent = FCurrent;
  // FCurrent is the Holder that fixups record while this component's properties are read.
  FCurrent = Instance;
  while (!EndOfList()) ReadProperty(Instance);
  ReadListEnd();
  FCurrent = oldCurrent;
  TComponent* oldParent = FParent;
  TComponent* oldOwner = FOwner;
  // Children are read with this component's child parent and owner, and the owner falls back to
  // the root.
  FParent = Instance->GetChildParent();
  FOwner = Instance->GetChildOwner();
  if (!FOwner) FOwner = FRoot;
  try {
    while (!EndOfList()) ReadComponent(nullptr);
    ReadListEnd();
  } catch (...) {
    FParent = oldParent;
    FOwner = oldOwner;
    throw;
  }
  FParent = oldParent;
  FOwner = oldOwner;
}

TComponent* TReader::ReadComponent(TComponent* Component) {
  Enter();
  FItemStart = FPosition;
  TFilerFlags flags;
  Integer pos = 0;
  ReadPrefix(flags, pos);
  Int64 at = FPosition;
  String cls = ReadStr();
  String name = ReadStr();
  TComponent* result = Component;
  if (!result) {
    if (flags.Contains(ffInherited)) {
      // An inherited child already exists in the owner and is found by name.
      result = FOwner ? FOwner->FindComponent(name) : nullptr;
      if (!result) {
        FPosition = at;
        ReadError(u"Ancestor for '" + name + u"' not found");
      }
    } else {
      TClass c = FindClass(cls);
      if (!c->InheritsFrom(TComponent::StaticClass()) || !c->CanCreate()) {
        FPosition = at;
        ReadError(u"Class " + cls + u" is not a component class");
      }
      result = CreateComponent(c, FOwner);
      // FCreated keeps creation order, so a failed read can free these components newest first.
      FCreated.push_back(result);
      // csLoading is set before SetName, so the component's setters already see the load.
      result->IncludeState(csLoading);
      try {
        result->SetName(name);
      } catch (const EComponentError& e) {
        FPosition = at;
        ReadError(e.Message());
      }
    }
  }
  result->IncludeState(csLoading);
  result->IncludeState(csReading);
  if (flags.Contains(ffInline)) result->SetInline(true);
  // Each component is listed once, so its Loaded runs once per read.
  if (std::find(FLoaded.begin(), FLoaded.end(), result) == FLoaded.end()) FLoaded.push_back(result);
  result->ReadState(this);
  result->ExcludeState(csReading);
  // The child order is applied after the child has been read.
  if (flags.Contains(ffChildPos) && FParent) FParent->SetChildOrder(result, pos);
  Leave();
  return result;
}

void TReader::EndParts() {
  // Parts marked loading by ReadProperty leave that state together, after the fixups.
  for (TComponent* c : FParts) c->ExcludeState(csLoading);
  FParts.clear();
}

void TReader::FixupReferences() {
  std::vector<std::unique_ptr<TFixup>> fixups;
  // Swapped out so the reader's list is empty afterwards, and anything queued while resolving is
  // kept apart.
  fixups.swap(FFixups);
  for (auto& f : fixups) {
    // Faults are reported at the offset of the property that held the reference.
    FItemStart = f->Offset;
    TComponent* target = nullptr;
    size_t dot = f->Name.find(u'.');
    String first = f->Name.substr(0, dot);
    // A reference is local when it has no dot, or when its first part is the root's own name or
    // "Owner".
    bool local = dot == String::npos || SameIdent(first, FRoot->Name()) || SameIdent(first, u"Owner");
    if (dot == String::npos) {
      // "Owner" means the root; any other plain name is looked up among the root's components,
      // such as "Button1".
      target = SameIdent(f->Name, u"Owner") ? FRoot : FRoot->FindComponent(f->Name);
      // A plain name equal to the root's own name refers to the root.
      if (!target && SameIdent(f->Name, FRoot->Name())) target = FRoot;
    } else if (local) {
      // "Form1.Panel1.Button1", with Form1 the root, follows "Panel1.Button1" from the root.
      target = FindPath(FRoot, f->Name.substr(dot + 1));
    } else if (TComponent* other = FindGlobalComponent(first)) {
      target = FindPath(other, f->Name.substr(dot + 1));
    } else {
      // Another form, not read yet: resolved when it is.
      std::lock_guard<std::recursive_mutex> g(FixupLock());
      Watcher().Pending.push_back({f->Holder, f->Instance, f->Info, first, f->Name.substr(dot + 1)});
      // Free notification removes the entry if its Holder is freed before the other form appears.
      f->Holder->FreeNotification(&Watcher());
      continue;
    }
    if (!target) {
      // An unresolved local reference is reported, and the handler may let the read continue.
      PropertyError(f->Instance, f->Path, u"Invalid reference '" + f->Name + u"'");
      continue;
    }
    try {
      f->Info->SetValue(f->Instance, TPropValue::FromObject(target));
    } catch (const Exception& e) {
      PropertyError(f->Instance, f->Path, e.Message());
    }
  }
}

namespace {
// The reads of this thread whose Loaded calls run, innermost last (a Loaded
// may read a tree of its own), each with what waits for its end.
std::vector<std::vector<std::function<void()>>*>& LoadingPasses() {
  // Per thread: each entry points at a vector on the stack of a running ReadRootComponent.
  thread_local std::vector<std::vector<std::function<void()>>*> passes;
  return passes;
}
}  // namespace

void WhenLoadedWhole(std::function<void()> Proc) {
  // Outside any Loaded pass the procedure runs at once; inside one it waits until the innermost
  // read's Loaded calls are all done.
  if (LoadingPasses().empty()) Proc();
  else LoadingPasses().back()->push_back(std::move(Proc));
}

TComponent* TReader::ReadRootComponent(TComponent* Root) {
  return GuardOutOfMemory([&]() -> TComponent* {
    Int64 streamStart = FStream->Position();
    Int64 start = FPosition;
    // Everything is checked before anything is touched.
    ReadSignature();
    // The validation pass runs first; then both the stream and the counter are rewound, so a
    // malformed form fails before any root is created or changed.
    ValidateComponent(0);
    FStream->SetPosition(streamStart);
    FPosition = start;

    // Read again, including any resource header, which sets FSize the same way as before.
    ReadSignature();
    // Validation left the item at the form's last one; a fault of the root
    // is one of its object line.
    FItemStart = FPosition;
    TFilerFlags flags;
    Integer pos;
    ReadPrefix(flags, pos);
    Int64 at = FPosition;
    String cls = ReadStr();
    String name = ReadStr();

    std::unique_ptr<TSnapshot> snapshot;
    bool createdRoot = false;
    if (!Root) {
      TClass c = FindClass(cls);
      if (!c->InheritsFrom(TComponent::StaticClass()) || !c->CanCreate()) {
        FPosition = at;
        ReadError(u"Class " + cls + u" is not a component class");
      }
      Root = CreateComponent(c, nullptr);
      createdRoot = true;
    } else {
      bool fits = false;
      // The root's class, or any of its parent classes, must carry the form's class name.
      for (TClass c = Root->ClassType(); c && !fits; c = c->ClassParent()) fits = SameIdent(c->ClassName(), cls);
      if (!fits) {
        FPosition = at;
        // A C++ class without a class reference of its own answers to its
        // parent's name, which is how a right instance reaches this: only
        // then is the class reference the remedy.
        if (SameIdent(CppClassName(*Root), cls))
          ReadError(u"Form of class " + cls + u" cannot be read into a " + Root->ClassName() + u" (the C++ class " +
                    cls + u" answers to the name " + Root->ClassName() + u": it needs QN_CLASS_CREATE(" + cls + u", " +
                    Root->ClassName() + u", TComponent) first in its body)");
        else
          ReadError(u"Form of class " + cls + u" cannot be read into a " + Root->ClassName() +
                    u" (the form file is for a " + cls + u": read it into a " + cls +
                    u", made by CreateForm or by its constructor)");
      }
      // The snapshot is taken before anything is changed, so a failure can put the root back as it
      // was.
      snapshot = std::make_unique<TSnapshot>();
      snapshot->Root = Root;
      snapshot->RootName = Root->Name();
      snapshot->CaptureTree(Root, 0);
    }

    // Per-read state is reset, so one reader may read several roots in turn.
    FRoot = Root;
    FLookupRoot = Root;
    FOwner = Root;
    FLoaded.clear();
    FCreated.clear();
    FFixups.clear();
    FParts.clear();
    try {
      // The root is renamed whenever the text differs, even if only in case.
      if (!SameIdent(Root->Name(), name) || Root->Name() != name) {
        try {
          Root->SetName(name);
        } catch (const EComponentError& e) {
          FPosition = at;
          ReadError(e.Message());
        }
      }
      // The root goes first in FLoaded, so its Loaded runs before its children's.
      FLoaded.push_back(Root);
      Root->IncludeState(csLoading);
      Root->IncludeState(csReading);
      Root->ReadState(this);
      Root->ExcludeState(csReading);
      // Fixups run only after the whole tree is read, so references to components read later are
      // resolved.
      FixupReferences();
      EndParts();
      // Loaded runs once the whole tree and its references are in place: the
      // root first, then the others in the order they were read. What a
      // Loaded leaves for the whole tree runs after the last.
      std::vector<TComponent*> loaded;
      loaded.swap(FLoaded);
      std::vector<std::function<void()>> whole;
      {
        LoadingPasses().push_back(&whole);
        // The pass is popped even when a Loaded throws.
        struct TPassEnd {
          ~TPassEnd() { LoadingPasses().pop_back(); }
        } passEnd;
        for (TComponent* c : loaded) c->Loaded();
      }
      // These run after the pop, so a procedure that calls WhenLoadedWhole again queues to an
      // outer read, or runs at once when there is none.
      for (auto& proc : whole) proc();
    } catch (...) {
      // Queued references and loading parts are dropped first, so nothing writes into components
      // about to be freed.
      FFixups.clear();
      EndParts();
      // Free what this read created (children before the owners they were
      // created after), then restore what it changed.
      for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it) {
        TComponent* c = *it;
        RemoveFixupReferences(c, u"");
        delete c;
      }
      FCreated.clear();
      if (createdRoot) {
        RemoveFixupReferences(Root, u"");
        delete Root;
      } else {
        // An existing root's tree leaves the loading and reading states before the snapshot's
        // values are set back.
        for (TComponent* c : snapshot->Components) {
          c->ExcludeState(csLoading);
          c->ExcludeState(csReading);
        }
        snapshot->Restore();
      }
      FLoaded.clear();
      throw;
    }
    FCreated.clear();
    // The form just read may be the one that other forms' references were waiting for, so they are
    // retried.
    GlobalFixupReferences();
    return Root;
  });
}

// ---------------------------------------------------------------------------
// TWriter

// The components the writer measures start values against, one per class.
struct TWriter::TStarts {
  struct TMade {
    std::unique_ptr<TComponent> Component;
    bool Tried = false;
  };
  // One start per class; Tried stops a class that failed to be created from being tried again.
  std::map<TClass, TMade> Made;
  // Whose properties are being written, and whether writing them changed
  // its start (a collection's items replaced): it is made again then.
  TClass Current = nullptr;
  bool Spoiled = false;
  // While DefineProperties is asked against the start: the names with data.
  std::vector<String>* Probing = nullptr;
};

TWriter::TWriter(TStream* Stream) : TFiler(Stream) {}

TWriter::~TWriter() {
  try {
    // The destructor flushes whatever is still buffered and swallows any failure.
    FlushBuffer();
  } catch (...) {
    // A failing stream was reported by the call that filled the buffer last.
  }
}

void TWriter::FlushBuffer() {
  if (FBuffer.empty()) return;
  std::vector<Byte> b;
  // The buffer is taken out first, so it is empty afterwards even if WriteBuffer throws.
  b.swap(FBuffer);
  FStream->WriteBuffer(b.data(), static_cast<Integer>(b.size()));
  FFlushed += static_cast<Int64>(b.size());
}

void TWriter::Write(const void* Buf, Integer Count) {
  if (Count <= 0) return;
  auto* p = static_cast<const Byte*>(Buf);
  // Nothing reaches the stream before FlushBuffer, which lets the writer drop bytes it has already
  // written.
  FBuffer.insert(FBuffer.end(), p, p + Count);
}

void TWriter::WriteValue(TValueType Value) {
  Byte b = static_cast<Byte>(Value);
  Write(&b, 1);
}

void TWriter::WriteSignature() { Write(FilerSignature, 4); }

void TWriter::WritePrefix(TFilerFlags Flags, Integer AChildPos) {
  // With no flags no prefix byte is written at all.
  if (Flags.Empty()) return;
  // High four bits set plus the three flag bits, as ReadPrefix expects.
  Byte b = static_cast<Byte>(0xF0 | (Flags.Bits() & 0x07));
  Write(&b, 1);
  if (Flags.Contains(ffChildPos)) WriteInteger(AChildPos);
}

void TWriter::WriteInteger(Int64 Value) {
  // The smallest tag that holds the value is used: -100 takes vaInt8, 200 takes vaInt16, 70000
  // takes vaInt32.
  if (Value >= -128 && Value <= 127) {
    WriteValue(vaInt8);
    int8_t v = static_cast<int8_t>(Value);
    Write(&v, 1);
  } else if (Value >= -32768 && Value <= 32767) {
    WriteValue(vaInt16);
    int16_t v = static_cast<int16_t>(Value);
    Write(&v, 2);
  } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
    WriteValue(vaInt32);
    int32_t v = static_cast<int32_t>(Value);
    Write(&v, 4);
  } else {
    WriteValue(vaInt64);
    Write(&Value, 8);
  }
}

// Written as a one-character string, which ReadChar accepts.
void TWriter::WriteChar(Char Value) { WriteString(String(1, Value)); }

void TWriter::WriteFloat(Extended Value) {
  WriteValue(vaExtended);
  Byte b[10];
  ExtendedToBytes(Value, b);
  Write(b, 10);
}

void TWriter::WriteSingle(Single Value) {
  WriteValue(vaSingle);
  Write(&Value, 4);
}

void TWriter::WriteDouble(Double Value) {
  WriteValue(vaDouble);
  Write(&Value, 8);
}

void TWriter::WriteCurrencyRaw(Int64 Value) {
  WriteValue(vaCurrency);
  Write(&Value, 8);
}

void TWriter::WriteCurrency(Extended Value) {
  // Scaled and rounded by the current rounding mode (to nearest by default), so 1.23456 gives
  // 12345.6 and then 12346.
  Extended scaled = std::nearbyint(Value * 10000);
  // NaN is refused; infinities fall into the clamps below.
  if (std::isnan(scaled)) throw EWriteError(u"Currency value out of range");
  // The ends of the range come back from doubles a rounding step beyond it.
  if (scaled >= 9.2233720368547758e18L) WriteCurrencyRaw(INT64_MAX);
  else if (scaled <= -9.2233720368547758e18L) WriteCurrencyRaw(INT64_MIN);
  else WriteCurrencyRaw(static_cast<Int64>(scaled));
}

void TWriter::WriteDate(TDateTime Value) {
  WriteValue(vaDate);
  Write(&Value, 8);
}

void TWriter::WriteString(const String& Value) {
  // Any non-ASCII character sends the whole string as UTF-16, so no unit is lost.
  if (!IsAscii(Value)) {
    WriteWideString(Value);
    return;
  }
  // ASCII text of up to 255 characters takes vaString; longer text takes vaLString with a
  // four-byte length.
  if (Value.size() <= 255) {
    WriteValue(vaString);
    Byte n = static_cast<Byte>(Value.size());
    Write(&n, 1);
  } else {
    if (Value.size() > static_cast<size_t>(INT32_MAX)) throw EWriteError(u"String too long");
    WriteValue(vaLString);
    int32_t n = static_cast<int32_t>(Value.size());
    Write(&n, 4);
  }
  // Each character is known to be ASCII here, so narrowing it to one byte keeps it.
  std::string bytes(Value.begin(), Value.end());
  Write(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TWriter::WriteWideString(const String& Value) {
  // The limit keeps n * 2 within a 32-bit count.
  if (Value.size() > static_cast<size_t>(INT32_MAX / 2)) throw EWriteError(u"String too long");
  WriteValue(vaWString);
  int32_t n = static_cast<int32_t>(Value.size());
  Write(&n, 4);
  Write(Value.data(), n * 2);
}

void TWriter::WriteUTF8Str(const String& Value) {
  std::string u = ToUtf8(Value);
  if (u.size() > static_cast<size_t>(INT32_MAX)) throw EWriteError(u"String too long");
  WriteValue(vaUTF8String);
  int32_t n = static_cast<int32_t>(u.size());
  Write(&n, 4);
  Write(u.data(), n);
}

void TWriter::WriteIdent(const String& Ident) {
  // The four special names are written as their own tags and matched in any case, so "true" comes
  // back as "True".
  if (SameIdent(Ident, u"False")) WriteValue(vaFalse);
  else if (SameIdent(Ident, u"True")) WriteValue(vaTrue);
  else if (SameIdent(Ident, u"nil")) WriteValue(vaNil);
  else if (SameIdent(Ident, u"Null")) WriteValue(vaNull);
  else {
    WriteValue(vaIdent);
    WriteStr(Ident);
  }
}

void TWriter::WriteStr(const String& Value) {
  // Names have a one-byte length, so anything over 255 characters is refused.
  if (Value.size() > 255) throw EWriteError(u"Name too long: " + Value.substr(0, 32) + u"...");
  Byte n = static_cast<Byte>(Value.size());
  Write(&n, 1);
  std::string bytes;
  bytes.reserve(Value.size());
  // Only one byte per character is stored, so characters above 0xFF are written as '?'.
  for (char16_t c : Value) bytes.push_back(static_cast<char>(c <= 0xFF ? c : u'?'));
  Write(bytes.data(), n);
}

void TWriter::WriteSet(const std::vector<String>& Names) {
  WriteValue(vaSet);
  for (const String& n : Names) WriteStr(n);
  // The empty name ends the set, as ReadSetNames expects.
  WriteStr(String());
}

void TWriter::WriteBinary(const void* Data, Integer Count) {
  WriteValue(vaBinary);
  // The count is written in host byte order, as ReadLength reads it.
  Write(&Count, 4);
  Write(Data, Count);
}

Byte* TWriter::BeginBinary(Integer Capacity) {
  WriteValue(vaBinary);
  const Integer none = 0;
  // A zero length is a placeholder that EndBinary patches once the real count is known.
  Write(&none, 4);
  FBinaryAt = FBuffer.size();
  FBuffer.resize(FBinaryAt + static_cast<size_t>(std::max(Capacity, 0)));
  // The pointer points into FBuffer, so nothing else may be written before EndBinary.
  return FBuffer.data() + FBinaryAt;
}

void TWriter::EndBinary(Integer Count) {
  // The length sits in the four bytes just before the data; the buffer is then cut or extended to
  // exactly Count bytes.
  std::memcpy(FBuffer.data() + FBinaryAt - 4, &Count, 4);
  FBuffer.resize(FBinaryAt + static_cast<size_t>(Count));
}

std::vector<Byte> TWriter::TakeBuffer() {
  std::vector<Byte> b;
  b.swap(FBuffer);
  // Handed-out bytes count as flushed, just as in FlushBuffer.
  FFlushed += static_cast<Int64>(b.size());
  return b;
}

// The prefix makes dotted paths such as "Font.Size", which ReadProperty walks.
void TWriter::WritePropName(const String& PropName) { WriteStr(FPropPath + PropName); }

namespace {

// Whether a defined property is written: when it has data, or has data
// against the start (StartData). While asked against the start (Probing),
// the names with data are noted and nothing is written.
bool WritesDefined(std::vector<String>* Probing, const std::vector<String>* StartData, const String& Name,
                   bool HasData) {
  // While probing, names with data are only noted, and nothing is written.
  if (Probing) {
    if (HasData) Probing->push_back(Name);
    return false;
  }
  // Otherwise a defined property is written when it has data, or when the probe found it differs
  // from the start.
  return HasData || (StartData && std::find(StartData->begin(), StartData->end(), Name) != StartData->end());
}

}  // namespace

void TWriter::DefineProperty(const String& Name, const TReaderProc&, const TWriterProc& WriteData, bool HasData) {
  if (!WritesDefined(FStarts ? FStarts->Probing : nullptr, FStartData, Name, HasData) || !WriteData) return;
  WritePropName(Name);
  WriteData(this);
}

void TWriter::DefineBinaryProperty(const String& Name, const TStreamProc&, const TStreamProc& WriteData,
                                   bool HasData) {
  if (!WritesDefined(FStarts ? FStarts->Probing : nullptr, FStartData, Name, HasData) || !WriteData) return;
  TMemoryStream ms;
  // The data is collected first, so its length is known before the binary value is written.
  WriteData(&ms);
  WritePropName(Name);
  WriteBinary(ms.Memory(), static_cast<Integer>(ms.Size()));
}

String TWriter::ReferenceName(TComponent* C) const {
  if (!C) return String();
  // A component owned by the lookup root is named plainly, such as "Button1".
  if (C->Owner() == FLookupRoot && FLookupRoot) return C->Name();
  // The lookup root itself is named "Owner".
  if (C == FLookupRoot) return u"Owner";
  if (C->Owner() && !C->Owner()->Name().empty() && !C->Name().empty())
    return C->Owner()->Name() + u"." + C->Name();
  // A named component without a named owner becomes "Name.Owner"; with no usable name an empty
  // string comes back, and nothing is written.
  if (!C->Name().empty()) return C->Name() + u".Owner";
  return String();
}

void TWriter::WriteCollection(TCollection* Value) { WriteItems(Value, nullptr); }

void TWriter::WriteItems(TCollection* Value, TCollection* Start) {
  // The tag is always written; a null collection is written as an empty list.
  WriteValue(vaCollection);
  if (Value) {
    TKeep<String> path(FPropPath), items(FItemPath);
    TKeep<TPersistent*> ancestor(FAncestor), start(FStart);
    const String itemsAt = FItemPath;
    // Item properties have no path prefix and no ancestor of their own.
    FPropPath.clear();
    FAncestor = nullptr;
    // The reader empties the collection and adds the items one by one inside
    // an update; the start's collection goes the same way, so each item is
    // measured against what an item added there starts with, and adding
    // them does not lay the start out once per item. It is left empty again
    // after.
    if (Start && Start->Count() > 0) FStarts->Spoiled = true;
    struct TLeaveEmpty {
      TCollection* Items;
      TStarts* Starts;
      ~TLeaveEmpty() {
        if (!Items) return;
        try {
          Items->Clear();
        } catch (...) {
          Starts->Spoiled = true;
        }
        try {
          Items->EndUpdate();
        } catch (...) {
          Starts->Spoiled = true;
        }
      }
    } leaveEmpty{nullptr, FStarts.get()};
    // The start is emptied inside an update, and TLeaveEmpty clears it and ends the update on
    // every exit; a failure there marks the start spoiled.
    if (Start) {
      Start->BeginUpdate();
      leaveEmpty.Items = Start;
      Start->Clear();
    }
    for (Integer i = 0; i < Value->Count(); ++i) {
      FStart = nullptr;
      if (Start) {
        try {
          // Each written item is measured against an item newly added to the start; if adding
          // fails, its declared defaults alone decide.
          FStart = Start->Add();
        } catch (const Exception&) {
        }
      }
      // For example "Items[2].", the prefix under which this item's forced properties are keyed.
      FItemPath = itemsAt + u"[" + IntStr(i) + u"].";
      WriteListBegin();
      WriteProperties(Value->Items(i));
      WriteListEnd();
    }
  }
  WriteListEnd();
}

TPersistent* TWriter::StartOf(TComponent* Instance) {
  TClass c = Instance->ClassType();
  // One start per class, created unowned; a class that cannot be created is left with none.
  TStarts::TMade& m = FStarts->Made[c];
  if (!m.Tried) {
    m.Tried = true;
    // A class that cannot be made on its own (one that must be owned by a
    // form, say) is measured by its declared defaults alone.
    try {
      if (c->CanCreate()) m.Component.reset(CreateComponent(c, nullptr));
    } catch (const Exception&) {
    }
  }
  return m.Component.get();
}

bool TWriter::IsStartValue(const TPropInfo& Info, const TPropValue& Value) const {
  // With no start, the declared-default check alone decides.
  if (!FStart) return true;
  const TPropInfo* s = &Info;
  // When the start's class lacks the declaring class, the property is looked up by name; if it is
  // missing or of another kind, the value counts as the start's.
  if (!FStart->InheritsFrom(Info.DeclaringClass())) {
    s = GetPropInfo(FStart, Info.Name());
    if (!s || s->Kind() != Info.Kind()) return true;
  }
  return SameValue(Info, Value, s->GetValue(FStart));
}

namespace {

// The bytes WriteCollection would write, for comparing with the ancestor's.
std::vector<Byte> CollectionBytes(TCollection* c, TComponent* lookupRoot) {
  // Each collection is written by a fresh writer, so two collections can be compared byte for
  // byte.
  TMemoryStream ms;
  {
    TWriter w(&ms);
    w.SetRoot(lookupRoot);
    w.WriteCollection(c);
    w.FlushBuffer();
  }
  auto* p = static_cast<const Byte*>(ms.Memory());
  return std::vector<Byte>(p, p + ms.Size());
}

}  // namespace

void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo& Info) {
  const TPropType& t = Info.PropType();
  TPropValue v = Info.GetValue(Instance);
  // The ancestor's property is found by name and used only when it is of the same kind.
  const TPropInfo* ancInfo = FAncestor ? GetPropInfo(FAncestor, Info.Name()) : nullptr;
  TPropValue anc;
  bool hasAnc = false;
  if (ancInfo && ancInfo->Kind() == Info.Kind()) {
    anc = ancInfo->GetValue(FAncestor);
    hasAnc = true;
  }
  switch (t.Kind) {
    case tkInteger: case tkInt64: case tkChar: case tkWChar: case tkEnumeration: case tkSet:
    case tkFloat: case tkString: case tkLString: case tkWString: case tkUString: {
      // With an ancestor, the value is written when it differs from the ancestor's; without one,
      // it is skipped when it is the declared default, equals the start and is not forced.
      if (hasAnc ? SameValue(Info, v, anc)
                 : Info.IsDefaultValue(Instance) && IsStartValue(Info, v) &&
                       !(FForced && FForced->count(FItemPath + FPropPath + Info.Name())))
        return;
      WritePropName(Info.Name());
      switch (t.Kind) {
        case tkInteger: case tkInt64: {
          String ident;
          TIntToIdent conv = FindIntToIdent(t.Name);
          // Only values in the 32-bit range are offered to IntToIdent; anything else is written as
          // a number.
          if (conv && v.Ordinal >= INT32_MIN && v.Ordinal <= INT32_MAX && conv(static_cast<Integer>(v.Ordinal), ident))
            WriteIdent(ident);
          else
            WriteInteger(v.Ordinal);
          break;
        }
        case tkChar: case tkWChar: WriteChar(static_cast<Char>(v.Ordinal)); break;
        case tkEnumeration:
          // Booleans are written as the vaTrue and vaFalse tags.
          if (t.EnumType == QnEnumTypeInfo(static_cast<bool*>(nullptr))) WriteBoolean(v.Ordinal != 0);
          else if (t.EnumType && v.Ordinal >= 0 && v.Ordinal <= t.EnumType->MaxValue())
            WriteIdent(t.EnumType->NameOf(static_cast<Integer>(v.Ordinal)));
          else
            WriteInteger(v.Ordinal);
          break;
        case tkSet: {
          std::vector<String> names;
          for (Integer i = 0; i < 64; ++i)
            if ((static_cast<UInt64>(v.Ordinal) >> i) & 1) names.push_back(t.EnumType ? t.EnumType->NameOf(i) : IntStr(i));
          WriteSet(names);
          break;
        }
        case tkFloat:
          if (t.FloatType == ftCurr) WriteCurrency(v.Float);
          else if (t.IsDate) WriteDate(static_cast<TDateTime>(v.Float));
          else if (t.FloatType == ftSingle) WriteSingle(static_cast<Single>(v.Float));
          else if (t.FloatType == ftDouble) {
            // A double goes out as the extended value with the same shortest
            // decimal form, so its text reads as written ("0.1", not
            // "0.1000000000000000055511151231257827").
            Double d = static_cast<Double>(v.Float);
            std::string text;
            // The smallest precision from 1 to 17 whose text parses back to the same double is
            // used; 0.1 stops at one digit.
            for (int prec = 1; prec <= 17; ++prec) {
              text = FormatFloatC(d, std::chars_format::general, prec);
              if (ParseFloatC<Double>(text.c_str()) == d) break;
            }
            Extended e = ParseFloatC<Extended>(text.c_str());
            // The extended nearest to that text is written if it narrows back to the double;
            // otherwise the double itself is written.
            WriteFloat(static_cast<Double>(e) == d ? e : static_cast<Extended>(d));
          } else {
            WriteFloat(v.Float);
          }
          break;
        // A WideString property is always written as UTF-16, even when it is ASCII.
        case tkWString: WriteWideString(v.Str); break;
        default: WriteString(v.Str); break;
      }
      return;
    }
    case tkClass: {
      TObject* obj = v.Object;
      auto* comp = dynamic_cast<TComponent*>(obj);
      // A component is either written in place as a part or named as a reference.
      bool reference = comp && !IsPartOf(comp, FWriting, Instance);
      // What the start holds there: nil for a reference written as nil, the
      // counterpart of a sub-object or collection.
      TObject* start = nullptr;
      // The start's counterpart is used only when there is no ancestor.
      if (!hasAnc && FStart) {
        const TPropInfo* s = GetPropInfo(FStart, Info.Name());
        if (s && s->Kind() == tkClass) start = s->GetValue(FStart).Object;
      }
      if (!obj) {
        auto* startComp = dynamic_cast<TComponent*>(start);
        // nil is written when the ancestor held an object, or when the start held a reference, so
        // the reader clears it.
        if (hasAnc ? anc.Object != nullptr : startComp && !startComp->ComponentStyle().Contains(csSubComponent)) {
          WritePropName(Info.Name());
          WriteValue(vaNil);
        }
        return;
      }
      if (reference) {
        String name = ReferenceName(comp);
        if (name.empty()) return;
        if (hasAnc) {
          auto* ancComp = dynamic_cast<TComponent*>(anc.Object);
          TComponent* oldLookup = FLookupRoot;
          // The ancestor's reference is named against the root ancestor, so two references both
          // named "Button1" count as the same.
          FLookupRoot = FRootAncestor ? FRootAncestor : FLookupRoot;
          String ancName = ReferenceName(ancComp);
          FLookupRoot = oldLookup;
          if (ancComp && SameIdent(ancName, name)) return;
        }
        WritePropName(Info.Name());
        WriteIdent(name);
        return;
      }
      if (auto* coll = dynamic_cast<TCollection*>(obj)) {
        auto* startColl = dynamic_cast<TCollection*>(start);
        if (hasAnc) {
          auto* ancColl = dynamic_cast<TCollection*>(anc.Object);
          // Collections are compared with the ancestor's by their written bytes.
          if (ancColl && CollectionBytes(coll, FLookupRoot) == CollectionBytes(ancColl, FLookupRoot)) return;
        } else if (coll->Count() == 0 && (!startColl || startColl->Count() == 0)) {
          return;
        }
        WritePropName(Info.Name());
        TKeep<String> items(FItemPath);
        FItemPath += FPropPath + Info.Name();
        // The start's collection is passed only when it is a different object from the one being
        // written.
        WriteItems(coll, startColl != coll ? startColl : nullptr);
        return;
      }
      if (auto* sub = dynamic_cast<TPersistent*>(obj)) {
        TKeep<String> path(FPropPath);
        TKeep<TPersistent*> ancestor(FAncestor), oldStart(FStart);
        // A sub-object is written under a dotted prefix, against its ancestor or start
        // counterpart.
        FPropPath += Info.Name() + u".";
        FAncestor = hasAnc ? dynamic_cast<TPersistent*>(anc.Object) : nullptr;
        FStart = start != sub ? dynamic_cast<TPersistent*>(start) : nullptr;
        WriteProperties(sub);
      }
      return;
    }
    case tkMethod: {
      if (!v.Method.has_value()) {
        // A nil event is written only to clear one that the ancestor has.
        if (hasAnc && anc.Method.has_value()) {
          WritePropName(Info.Name());
          WriteValue(vaNil);
        }
        return;
      }
      String name = MethodName(FLookupRoot, v.Method);
      // Bound to something the root does not publish: nothing to name.
      if (name.empty()) return;
      // An event naming the same method as the ancestor's is left to the ancestor.
      if (hasAnc && anc.Method.has_value() && FRootAncestor &&
          SameIdent(MethodName(FRootAncestor, anc.Method), name))
        return;
      WritePropName(Info.Name());
      WriteIdent(name);
      return;
    }
    default:
      return;
  }
}

void TWriter::WriteProperties(TPersistent* Instance) {
  // IsStored decides which published properties are considered at all.
  for (const TPropInfo* p : GetPropInfos(Instance))
    if (p->IsStored(Instance)) WriteProperty(Instance, *p);
  // A defined property is written when it has data, or when it differs from
  // the start's: asked first with the start as the ancestor.
  std::vector<String> startData;
  TKeep<std::vector<String>*> data(FStartData);
  FStartData = nullptr;
  // The probe runs DefineProperties with the start as the ancestor and only notes names that
  // differ; the real call then writes those names too.
  if (FStart && !FAncestor) {
    TKeep<TPersistent*> ancestor(FAncestor);
    TKeep<std::vector<String>*> probing(FStarts->Probing);
    FAncestor = FStart;
    FStarts->Probing = &startData;
    Instance->DefineProperties(this);
    FStartData = &startData;
  }
  Instance->DefineProperties(this);
}

void TWriter::WriteReadableProperties(TComponent* Instance) {
  // All of these fields are restored on every exit from this function.
  TKeep<const std::set<String>*> keepForced(FForced);
  TKeep<TComponent*> writing(FWriting);
  TKeep<String> items(FItemPath);
  FWriting = Instance;
  FItemPath.clear();
  // Forced: written though left out by the rule. Hopeless: forced once and
  // still read otherwise (a value read later replaces it), so left out again.
  std::set<String> forced, hopeless;
  FForced = &forced;
  // Where this component's properties begin in the buffer; each new round truncates back to here.
  const size_t from = FBuffer.size();
  // Each round writes what the last one found lost; a value forced in may
  // move others in turn, so a few rounds are allowed.
  for (int round = 0;; ++round) {
    {
      TKeep<TPersistent*> start(FStart);
      TKeep<TClass> current(FStarts->Current);
      // Starts are used only when no ancestor is given.
      FStart = FAncestor ? nullptr : StartOf(Instance);
      FStarts->Current = Instance->ClassType();
      FStarts->Spoiled = false;
      // A start whose items the write replaced is made again for the next one.
      struct TForgetSpoiled {
        TStarts* Starts;
        ~TForgetSpoiled() {
          // A spoiled start is discarded, so StartOf makes a fresh one for the next component of
          // the class.
          if (Starts->Spoiled) Starts->Made.erase(Starts->Current);
          Starts->Spoiled = false;
        }
      } forget{FStarts.get()};
      WriteProperties(Instance);
    }
    // Writes against an ancestor are not read back, and at most eight rounds of rewriting follow
    // the first write.
    if (FAncestor || round == 8) return;
    bool changed = false;
    for (const String& p : ReadBackDifferences(Instance, from)) {
      // A path lost again after being forced becomes hopeless and is not forced in later rounds;
      // for example, Width forced in round 1 and still lost in round 2 is left out in round 3.
      if (forced.erase(p)) hopeless.insert(p);
      else if (hopeless.count(p)) continue;
      else forced.insert(p);
      changed = true;
    }
    if (!changed) return;
    // The round's bytes are discarded and the properties are written again with the new forced
    // set.
    FBuffer.resize(from);
  }
}

namespace {

// The stored values of Obj that are their declared defaults and differ from
// Read's, by the paths the writer names them with.
void DefaultsReadOtherwise(TComponent* Writing, TPersistent* Obj, TPersistent* Read, const String& Path,
                           std::set<String>& Out, int Depth) {
  if (!Obj || !Read || Depth > 8) return;
  for (const TPropInfo* p : GetPropInfos(Obj)) {
    // Events, interfaces and unstored properties are not compared.
    if (p->Kind() == tkMethod || p->Kind() == tkInterface || !p->IsStored(Obj)) continue;
    // The same property info is used when Read's class has the declaring class; otherwise the
    // property is found by name.
    const TPropInfo* r = Read->InheritsFrom(p->DeclaringClass()) ? p : GetPropInfo(Read, p->Name());
    if (!r || r->Kind() != p->Kind()) continue;
    try {
      const TPropValue v = p->GetValue(Obj);
      if (p->Kind() != tkClass) {
        // Only values at their declared default, which the writer may leave out, are compared with
        // what came back.
        if (p->IsDefaultValue(Obj) && !SameValue(*p, v, r->GetValue(Read))) Out.insert(Path + p->Name());
        continue;
      }
      // References are skipped; only parts are walked into.
      if (auto* comp = dynamic_cast<TComponent*>(v.Object); comp && !IsPartOf(comp, Writing, Obj)) continue;
      TObject* other = r->GetValue(Read).Object;
      if (auto* coll = dynamic_cast<TCollection*>(v.Object)) {
        auto* otherColl = dynamic_cast<TCollection*>(other);
        // Collections of different sizes are not compared item by item.
        if (!otherColl || otherColl->Count() != coll->Count()) continue;
        for (Integer i = 0; i < coll->Count(); ++i)
          DefaultsReadOtherwise(Writing, coll->Items(i), otherColl->Items(i), Path + p->Name() + u"[" + IntStr(i) + u"].",
                                Out, Depth + 1);
      } else {
        DefaultsReadOtherwise(Writing, dynamic_cast<TPersistent*>(v.Object), dynamic_cast<TPersistent*>(other),
                              Path + p->Name() + u".", Out, Depth + 1);
      }
    } catch (const Exception&) {
      // A value that cannot be had is not compared.
    }
  }
}

}  // namespace

// The properties written from From on are read into a new component of
// Instance's class, as the reader will read them (before Loaded settles
// anything); what comes back otherwise is returned.
std::set<String> TWriter::ReadBackDifferences(TComponent* Instance, size_t From) {
  std::set<String> out;
  std::unique_ptr<TComponent> read;
  try {
    if (!Instance->ClassType()->CanCreate()) return out;
    read.reset(CreateComponent(Instance->ClassType(), nullptr));
  } catch (const Exception&) {
    return out;
  }
  TMemoryStream bytes;
  bytes.WriteBuffer(FBuffer.data() + From, static_cast<Integer>(FBuffer.size() - From));
  const Byte ends[2] = {static_cast<Byte>(vaNull), static_cast<Byte>(vaNull)};
  // The two zero bytes end the property list and the empty child list that ReadData expects after
  // it.
  bytes.WriteBuffer(ends, 2);
  bytes.SetPosition(0);
  try {
    TReader reader(&bytes);
    // Events and references name the form's methods and components: the
    // copy takes none of them.
    reader.SetRoot(read.get());
    // Every fault is treated as handled, so the copy is read as far as it can be.
    reader.OnError = [](TReader*, const String&, bool& Handled) { Handled = true; };
    read->IncludeState(csLoading);
    read->IncludeState(csReading);
    read->ReadState(&reader);
    read->ExcludeState(csReading);
    read->ExcludeState(csLoading);
  } catch (const Exception&) {
    // If the copy cannot be read, no differences are reported.
    return out;
  }
  DefaultsReadOtherwise(Instance, Instance, read.get(), String(), out, 0);
  return out;
}

bool TWriter::WriteComponentBody(TComponent* Instance, TFilerFlags Flags, bool Optional) {
  size_t headerAt = FBuffer.size();
  // A length byte of F0 or more would read as a prefix.
  if (Instance->ClassName().size() >= 0xF0) throw EWriteError(u"Class name too long: " + Instance->ClassName());
  WritePrefix(Flags, 0);
  WriteStr(Instance->ClassName());
  WriteStr(Instance->Name());
  // Used to tell whether any property was written at all.
  size_t propsAt = FBuffer.size();
  // Starts are created on the first component written and kept for the writer's lifetime.
  if (!FStarts) FStarts = std::make_unique<TStarts>();
  WriteReadableProperties(Instance);
  bool wrote = FBuffer.size() != propsAt;
  WriteListEnd();
  if (!FIgnoreChildren) {
    TKeep<TPersistent*> ancestor(FAncestor);
    TComponent* childOwnerAncestor = FRootAncestor;
    Instance->GetChildren(
        [&](TComponent* Child) {
          // Each child's ancestor is the root ancestor's component with the same name, or none.
          FAncestor = childOwnerAncestor ? childOwnerAncestor->FindComponent(Child->Name()) : nullptr;
          size_t before = FBuffer.size();
          WriteComponent(Child);
          if (FBuffer.size() != before) wrote = true;
        },
        FRoot);
  }
  WriteListEnd();
  if (Optional && !wrote) {
    // An optional component with nothing written is cut from the buffer; this works because
    // nothing has been flushed yet.
    FBuffer.resize(headerAt);
    return false;
  }
  return true;
}

void TWriter::WriteData(TComponent* Instance) {
  TFilerFlags flags;
  // With an ancestor, the component is flagged as inherited so the reader looks it up instead of
  // creating it.
  if (FAncestor) flags.Include(ffInherited);
  if (Instance->ComponentState().Contains(csInline)) flags.Include(ffInline);
  // An inherited child that differs in nothing is left to the ancestor.
  WriteComponentBody(Instance, flags, FAncestor != nullptr && Instance != FRoot);
}

void TWriter::WriteComponent(TComponent* Component) {
  // The writing state is cleared only if this call set it, so nested writes of the same component
  // keep it.
  bool had = Component->ComponentState().Contains(csWriting);
  Component->IncludeState(csWriting);
  try {
    Component->WriteState(this);
  } catch (...) {
    if (!had) Component->ExcludeState(csWriting);
    throw;
  }
  if (!had) Component->ExcludeState(csWriting);
}

void TWriter::WriteDescendent(TComponent* Root, TComponent* Ancestor) {
  // A null ancestor means properties are compared against starts instead.
  FRootAncestor = Ancestor;
  FAncestor = Ancestor;
  FRoot = Root;
  FLookupRoot = Root;
  WriteSignature();
  WriteComponent(Root);
  FlushBuffer();
}

// ---------------------------------------------------------------------------
// Component and stream entry points.

void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }

void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }

void TComponent::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Integer ancestor = 0;
  // Without a component ancestor, each half is compared against 0.
  if (auto* a = dynamic_cast<TComponent*>(Filer->Ancestor())) ancestor = a->FDesignInfo;
  // Each half is a signed 16-bit number; the other half stays as it is.
  auto half = [this](int shift) {
    // For example, FDesignInfo 0xFFFF0010 gives Left 16 and Top −1.
    return static_cast<Integer>(static_cast<int16_t>(static_cast<Cardinal>(FDesignInfo) >> shift));
  };
  auto setHalf = [this](int shift, Integer v) {
    const Cardinal mask = Cardinal(0xFFFF) << shift;
    // For example, setHalf(16, 5) on 0x00000010 gives 0x00050010.
    FDesignInfo = static_cast<Integer>((static_cast<Cardinal>(FDesignInfo) & ~mask) |
                                       ((static_cast<Cardinal>(v) & 0xFFFF) << shift));
  };
  // Left and Top are each written only when their own half differs from the ancestor's.
  const Cardinal diff = static_cast<Cardinal>(FDesignInfo) ^ static_cast<Cardinal>(ancestor);
  Filer->DefineProperty(
      u"Left", [setHalf](TReader* Reader) { setHalf(0, Reader->ReadInteger()); },
      [half](TWriter* Writer) { Writer->WriteInteger(half(0)); }, (diff & 0xFFFF) != 0);
  Filer->DefineProperty(
      u"Top", [setHalf](TReader* Reader) { setHalf(16, Reader->ReadInteger()); },
      [half](TWriter* Writer) { Writer->WriteInteger(half(16)); }, (diff >> 16) != 0);
}

TComponent* TStream::ReadComponent(TComponent* Instance) {
  return GuardOutOfMemory([&]() -> TComponent* {
    // Faults that carry no offset get the reader's item offset appended; for example, an unknown
    // property reported by PropertyError.
    TReader reader(this);
    try {
      return reader.ReadRootComponent(Instance);
    } catch (EFilerError& e) {
      // Faults of meaning (a property that does not exist) say where, too.
      if (e.Message().find(u" at offset ") == String::npos)
        e.SetMessage(e.Message() + u" at offset " + IntStr(reader.ItemOffset()));
      throw;
    }
  });
}

void TStream::WriteComponent(TComponent* Instance) { WriteDescendent(Instance, nullptr); }

void TStream::WriteDescendent(TComponent* Instance, TComponent* Ancestor) {
  TWriter writer(this);
  writer.WriteDescendent(Instance, Ancestor);
}

void TStrings::DefineProperties(TFiler* Filer) {
  bool hasData;
  // Against an ancestor list, data is written when the contents differ; without one, when the list
  // is not empty.
  if (auto* anc = dynamic_cast<TStrings*>(Filer->Ancestor())) hasData = !Equals(anc);
  else hasData = Count() > 0;
  Filer->DefineProperty(
      u"Strings",
      [this](TReader* Reader) {
        Reader->ReadListBegin();
        BeginUpdate();
        try {
          Clear();
          // Added together, so that a list that keeps its items as one text
          // sizes it once.
          std::vector<String> lines;
          try {
            while (!Reader->EndOfList()) lines.push_back(Reader->ReadString());
            Reader->ReadListEnd();
          } catch (...) {
            AddStrings(lines);
            throw;
          }
          AddStrings(lines);
        } catch (...) {
          // EndUpdate also runs on failure, keeping the update count matched.
          EndUpdate();
          throw;
        }
        EndUpdate();
      },
      [this](TWriter* Writer) {
        Writer->WriteListBegin();
        for (Integer i = 0; i < Count(); ++i) Writer->WriteString(Get(i));
        Writer->WriteListEnd();
      },
      hasData);
}

// ---------------------------------------------------------------------------
// TDataModule

void TDataModule::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (Integer i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    // Only components without a parent are listed here; those with a parent are left out.
    if (!c->HasParent()) Proc(c);
  }
}

void TDataModule::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  auto* ancestor = dynamic_cast<TDataModule*>(Filer->Ancestor());
  // Index-aligned with kNames, so index 0 is FDesignSize.Y written as "Height".
  Integer* const values[4] = {&FDesignSize.Y, &FDesignOffset.X, &FDesignOffset.Y, &FDesignSize.X};
  const Integer ancestorValues[4] = {
      ancestor ? ancestor->FDesignSize.Y : 0, ancestor ? ancestor->FDesignOffset.X : 0,
      ancestor ? ancestor->FDesignOffset.Y : 0, ancestor ? ancestor->FDesignSize.X : 0};
  static const char16_t* const kNames[4] = {u"Height", u"HorizontalOffset", u"VerticalOffset", u"Width"};
  for (int i = 0; i < 4; ++i) {
    Integer* v = values[i];
    Filer->DefineProperty(
        kNames[i], [v](TReader* Reader) { *v = Reader->ReadInteger(); },
        [v](TWriter* Writer) { Writer->WriteInteger(*v); }, *v != ancestorValues[i]);
  }
}

void TDataModule::DoCreate() {
  if (FOnCreate) FOnCreate(this);
}

void TDataModule::BeforeDestruction() {
  if (FOnDestroy) {
    try {
      // Exceptions from OnDestroy are swallowed, so the inherited BeforeDestruction still runs.
      FOnDestroy(this);
    } catch (...) {
    }
  }
  inherited::BeforeDestruction();
}

}  // namespace vcl

QN_PUBLISHED_IMPL(vcl::TDataModule)
