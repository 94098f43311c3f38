/*
 * Supplies the runtime's core services: checking metaclass inheritance and building objects
 * through a stored factory, converting between UTF-16 String and UTF-8, a mutex-guarded registry
 * from class name to class, interface lookup with reference counting, GUID text and random GUIDs,
 * and integer Div and Mod. FromSystemName and ToSystemName work as a pair. Bytes that are not
 * valid UTF-8 become the lone code units U+DC80..U+DCFF on the way in and turn back into the same
 * bytes on the way out. ToUtf8 and FromUtf8 instead replace bad input with U+FFFD. All UTF-8
 * decoding goes through Utf8At, which rejects overlong forms and surrogates, so each code point
 * has only one accepted encoding.
 */
#include "platform/rtl/System.h"

#include <map>
#include <mutex>
#include <random>

#include "platform/rtl/Math.h"
#include "platform/rtl/SystemNames.h"

namespace vcl {

static const TMetaClass TObjectClass(u"TObject", nullptr);
TClass TObject::StaticClass() noexcept { return &TObjectClass; }

// Walks the parent chain upward from this class, so a class inherits from itself and a null other
// never matches.
bool TMetaClass::InheritsFrom(TClass other) const {
  for (TClass c = this; c; c = c->FParent)
    if (c == other) return true;
  return false;
}

// FCreate is the factory stored in the metaclass; without one, the class cannot be built through
// its metaclass and EAbstractError is thrown.
TObject* TMetaClass::Create(TObject* arg) const {
  if (!FCreate) throw EAbstractError(u"Abstract Error: " + ClassName() + u" has no virtual constructor");
  return FCreate(arg);
}

namespace {

// One code point as UTF-8.
void PutUtf8(uint32_t c, std::string& out) {
  // The range picks 1 to 4 bytes; for example, U+00E9 gives C3 A9. The callers in this file never
  // pass a surrogate.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point of the UTF-8 sequence at s[i], with its length in Len; 0
// in Len where no valid sequence starts there (a stray or missing
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
uint32_t Utf8At(const std::string& s, size_t i, size_t& len) {
  const size_t n = s.size();
  auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  const unsigned char b = static_cast<unsigned char>(s[i]);
  uint32_t c = 0;
  len = 0;
  if (b < 0x80) {
    c = b;
    len = 1;
  } else if ((b & 0xE0) == 0xC0 && cont(i + 1)) {
    c = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3F);
    // Rejects overlong two-byte forms, since anything below U+0080 has a one-byte form.
    len = c < 0x80 ? 0 : 2;
  } else if ((b & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
    c = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3F);
    len = c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) ? 0 : 3;
  } else if ((b & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
    c = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3F);
    len = c < 0x10000 || c > 0x10FFFF ? 0 : 4;
  }
  return c;
}

void PutUtf16(uint32_t c, String& out) {
  // Above the BMP, writes a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving D83D then
  // DE00.
  if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

}  // namespace

std::string ToUtf8(const String& s) {
  std::string out;
  // reserve is only a lower bound, since non-ASCII characters take two to four bytes.
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    // A high surrogate followed by a low one is combined into one code point; any other surrogate
    // becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    PutUtf8(c, out);
  }
  return out;
}

String FromUtf8(const std::string& s) {
  String out;
  out.reserve(s.size());
  // A malformed sequence costs one U+FFFD: a lead byte with its
  // continuation bytes where they are all there, else one byte.
  for (size_t i = 0, len; i < s.size(); i += len) {
    const uint32_t c = Utf8At(s, i, len);
    if (len) {
      PutUtf16(c, out);
      continue;
    }
    const unsigned char b = static_cast<unsigned char>(s[i]);
    // Reads the expected length from the lead byte; a stray continuation byte or an invalid lead
    // counts as one byte.
    const size_t want = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
    len = 1;
    while (len < want && i + len < s.size() && (static_cast<unsigned char>(s[i + len]) & 0xC0) == 0x80) ++len;
    // With fewer continuation bytes than the lead asks for, only the lead is replaced: E2 82 41
    // yields U+FFFD, U+FFFD, 'A', because 82 then stands alone. A complete but rejected sequence,
    // such as the surrogate form ED A0 80, costs one U+FFFD.
    if (len < want) len = 1;
    out += char16_t(0xFFFD);
  }
  return out;
}

String FromSystemName(const std::string& s) {
  String out;
  out.reserve(s.size());
  for (size_t i = 0, len; i < s.size(); i += len) {
    const uint32_t c = Utf8At(s, i, len);
    if (len) {
      PutUtf16(c, out);
    } else {
      // Each byte that Utf8At rejects is kept as U+DC00 + byte. Bytes below 0x80 always decode, so
      // these land in U+DC80..U+DCFF.
      out += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(s[i]));
      len = 1;
    }
  }
  return out;
}

bool ToSystemName(const String& s, std::string& out) {
  out.clear();
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      out += static_cast<char>(c - 0xDC00);
      continue;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // Any other unpaired surrogate has no byte form, so out is cleared and the call fails.
      out.clear();
      return false;
    }
    PutUtf8(c, out);
  }
  return true;
}

namespace {
// Guards one map from class name to metaclass, in which names are unique keys.
struct ClassRegistry {
  std::mutex lock;
  std::map<String, TClass> classes;
};
ClassRegistry& Registry() {
  // Built on first use; C++ makes this initialisation thread-safe, and every access afterwards
  // takes the lock.
  static ClassRegistry r;
  return r;
}
}  // namespace

void RegisterClass(TClass c) {
  auto& r = Registry();
  std::lock_guard g(r.lock);
  // emplace leaves an existing entry alone, so the first class registered under a name keeps that
  // name.
  r.classes.emplace(c->ClassName(), c);
}
void RegisterClasses(std::initializer_list<TClass> cs) {
  for (TClass c : cs) RegisterClass(c);
}
void UnRegisterClass(TClass c) {
  auto& r = Registry();
  std::lock_guard g(r.lock);
  auto it = r.classes.find(c->ClassName());
  // Erases only when the name maps to this very class, so unregistering a different class with the
  // same name leaves the registered one in place.
  if (it != r.classes.end() && it->second == c) r.classes.erase(it);
}
TClass GetClass(const String& name) {
  auto& r = Registry();
  std::lock_guard g(r.lock);
  auto it = r.classes.find(name);
  return it == r.classes.end() ? nullptr : it->second;
}
std::vector<TClass> RegisteredClasses() {
  auto& r = Registry();
  std::lock_guard g(r.lock);
  std::vector<TClass> all;
  all.reserve(r.classes.size());
  // The result comes out in name order, because std::map keeps its keys sorted.
  for (const auto& [name, c] : r.classes) all.push_back(c);
  return all;
}
TClass FindClass(const String& name) {
  TClass c = GetClass(name);
  if (!c) throw EClassNotFound(u"Class " + name + u" not found");
  return c;
}

bool TObject::GetInterface(const TGUID& iid, void** obj) {
  // Only the IInterface IID is recognised, found by dynamic_cast. obj may be null to test for
  // support without taking a reference.
  if (!(iid == IInterface::IID)) return false;
  auto* intf = dynamic_cast<IInterface*>(this);
  if (!intf) return false;
  if (obj) {
    // A successful lookup hands out a reference, which the caller must release.
    intf->_AddRef();
    *obj = intf;
  }
  return true;
}

HRESULT TInterfacedObject::QueryInterface(const TGUID& iid, void** obj) {
  // A null obj gives E_POINTER; otherwise *obj is nulled first, so a failed query leaves no stale
  // pointer.
  if (!obj) return E_POINTER;
  *obj = nullptr;
  return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

Integer TInterfacedObject::_Release() {
  // fetch_sub returns the count before the decrement, and acq_rel orders every earlier release
  // before the delete. The returned value comes from the local r, not from the deleted object.
  Integer r = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (r == 0) delete this;
  return r;
}

HRESULT TNoRefCountObject::QueryInterface(const TGUID& iid, void** obj) {
  // Same contract as TInterfacedObject::QueryInterface.
  if (!obj) return E_POINTER;
  *obj = nullptr;
  return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

// Writes upper-case hex in the form {8-4-4-4-12}; D4[0] and D4[1] make the fourth group, and
// D4[2..7] make the last.
String GUIDToString(const TGUID& g) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  String s = u"{";
  auto put = [&](UInt64 v, int digits) {
    for (int i = digits - 1; i >= 0; --i) s += hex[(v >> (4 * i)) & 15];
  };
  put(g.D1, 8);
  s += u'-';
  put(g.D2, 4);
  s += u'-';
  put(g.D3, 4);
  s += u'-';
  put(g.D4[0], 2);
  put(g.D4[1], 2);
  s += u'-';
  for (int i = 2; i < 8; ++i) put(g.D4[i], 2);
  s += u'}';
  return s;
}

bool TryStringToGUID(const String& s, TGUID& g) {
  TGUID r;
  if (!detail::ParseGuid(s.data(), s.size(), r)) return false;
  g = r;
  return true;
}

TGUID StringToGUID(const String& s) {
  TGUID g;
  if (!TryStringToGUID(s, g)) throw EConvertError(u"'" + s + u"' is not a valid GUID value");
  return g;
}

TGUID CreateGUID() {
  static std::mutex lock;
  // Seeded once from random_device; the mutex serialises draws from the shared generator.
  static std::mt19937_64 gen{std::random_device{}()};
  UInt64 a, b;
  {
    std::lock_guard g(lock);
    a = gen();
    b = gen();
  }
  TGUID g;
  g.D1 = static_cast<Cardinal>(a >> 32);
  g.D2 = static_cast<Word>(a >> 16);
  // D3 takes the low 12 bits of a with its top nibble set to 4, and D4[0] gets the top bits 10;
  // these are the version-4 and variant bits of a random GUID.
  g.D3 = static_cast<Word>((a & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) g.D4[i] = static_cast<Byte>(b >> (56 - 8 * i));
  g.D4[0] = static_cast<Byte>((g.D4[0] & 0x3F) | 0x80);
  return g;
}

String TVarRec::AsString() const {
  switch (VType) {
    case vtUnicodeString: return *VUnicodeString;
    case vtAnsiString: return FromUtf8(*VAnsiString);
    case vtPWideChar: return VPWideChar ? String(VPWideChar) : String();
    case vtPChar: return FromUtf8(VPChar);
    // vtChar is widened byte for byte rather than decoded as UTF-8, so 0xE9 becomes U+00E9.
    case vtChar: return String(1, static_cast<char16_t>(static_cast<unsigned char>(VChar)));
    case vtWideChar: return String(1, VWideChar);
    // Non-string kinds give an empty string.
    default: return String();
  }
}

void AssertionFailed(const String& msg) { throw EAssertionFailed(msg); }

void Abort() { throw EAbort(u"Operation aborted"); }

Integer Div(Integer a, Integer b) {
  if (b == 0) throw EDivByZero(u"Division by zero");
  if (b == -1) return -a;  // wraps for INT_MIN, as the platform does with overflow checks off
  return a / b;
}
Integer Mod(Integer a, Integer b) {
  if (b == 0) throw EDivByZero(u"Division by zero");
  // Any remainder by -1 is 0; returning early avoids INT_MIN % -1, which C++ leaves undefined.
  if (b == -1) return 0;
  return a % b;
}

}  // namespace vcl
