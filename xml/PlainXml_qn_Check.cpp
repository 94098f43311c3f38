// What XML text may hold: names, characters, and the stored text of a node
// written where it stands (content or an attribute value), with whatever
// XML can carry escaped and the rest reported.
#include <array>
#include <cstring>

#include "xml/PlainXml_qn.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qn {

namespace {

// The character of the UTF-8 sequence at S (N bytes readable) and its length,
// or -1 for a stray, overlong or cut-off sequence, a surrogate or a value
// past U+10FFFF.
Int64 DecodeUtf8(const unsigned char* s, size_t n, size_t& len) {
  unsigned c = s[0];
  len = 1;
  if (c < 0x80) return c;
  if (c < 0xC2 || c > 0xF4) return -1;
  size_t l = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  if (n < l) return -1;
  unsigned lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
  unsigned hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
  if (s[1] < lo || s[1] > hi) return -1;
  Int64 v = c & (0x7F >> l);
  for (size_t k = 1; k < l; ++k) {
    if ((s[k] & 0xC0) != 0x80) return -1;
    v = (v << 6) | (s[k] & 0x3F);
  }
  len = l;
  return v;
}

bool IsNameStart(Int64 c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(Int64 c) {
  if (IsNameStart(c)) return true;
  return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
         (c >= 0x203F && c <= 0x2040);
}

bool IsCharOf10(Int64 c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// The bytes among the 16 at P that writing must look at: a control but tab
// and LF, '<', '&' and Extra (']' in content, the quote in an attribute).
#if defined(__SSE2__)
[[gnu::always_inline]] inline unsigned Marks16(const char* p, char Extra) {
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Signed, so that bytes past ASCII (negative) are left out.
  __m128i low = _mm_and_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpgt_epi8(v, _mm_set1_epi8(-1)));
  __m128i ok = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
  __m128i m = _mm_andnot_si128(ok, low);
  m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
  m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8('&')));
  m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8(Extra)));
  return static_cast<unsigned>(_mm_movemask_epi8(m));
}
#endif

inline bool Marked(unsigned char c, char Extra) {
  return (c < 0x20 && c != '\t' && c != '\n') || c == '<' || c == '&' || c == static_cast<unsigned char>(Extra);
}

// UTF-8 without U+FFFE and U+FFFF, the two characters of the BMP that
// UTF-8 encodes but XML does not take.
bool Utf8CharsOk(std::string_view S) {
  if (!sdIsUtf8(S.data(), S.size())) return false;
  for (size_t at = S.find('\xEF'); at != std::string_view::npos; at = S.find('\xEF', at + 1))
    if (at + 2 < S.size() && S[at + 1] == '\xBF' && (S[at + 2] == '\xBE' || S[at + 2] == '\xBF')) return false;
  return true;
}

}  // namespace

bool sdIsXmlName(std::string_view S) {
  const auto* s = reinterpret_cast<const unsigned char*>(S.data());
  size_t n = S.size();
  if (n == 0) return false;
  // ASCII names, nearly all, by table: 1 may start a name, 2 may go on.
  static constexpr auto kAscii = [] {
    std::array<Byte, 128> t{};
    for (int c = 0; c < 128; ++c) {
      bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
      bool go = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
      t[static_cast<size_t>(c)] = static_cast<Byte>((start ? 1 : 0) | (go ? 2 : 0));
    }
    return t;
  }();
  size_t a = 0;
  while (a < n && s[a] < 0x80 && (kAscii[s[a]] & (a == 0 ? 1 : 2))) ++a;
  if (a == n) return true;
  if (s[a] < 0x80) return false;
  for (size_t i = a; i < n;) {
    size_t len;
    Int64 c = DecodeUtf8(s + i, n - i, len);
    if (c < 0 || !(i == 0 ? IsNameStart(c) : IsNameChar(c))) return false;
    i += len;
  }
  return true;
}

void sdCheckXmlName(const UTF8String& Name) {
  if (Name.empty() || sdIsXmlName(Name)) return;
  UTF8String shown = Name.size() > 64 ? Name.substr(0, 64) + "..." : Name;
  throw Exception(u"\"" + sdUtf8ToWide(shown) +
                  u"\" is not an XML name: use a name that starts with a letter, \"_\" or \":\" and goes on "
                  u"with letters, digits, \".\", \"-\", \"_\" or \":\"");
}

bool sdIsXmlText(std::string_view S) {
  // Controls but tab, LF and CR, then the characters.
  const char* p = S.data();
  const char* end = p + S.size();
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i low = _mm_and_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpgt_epi8(v, _mm_set1_epi8(-1)));
    __m128i ok = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                              _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
    if (_mm_movemask_epi8(_mm_andnot_si128(ok, low))) return false;
  }
#endif
  for (; p < end; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return Utf8CharsOk(S);
}

bool sdIsXmlChars(std::string_view S) { return Utf8CharsOk(S); }

size_t sdScanXmlText(std::string_view S, char Extra, bool& High) {
  const char* b = S.data();
  const char* p = b;
  const char* end = p + S.size();
  unsigned highs = 0;
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    highs |= static_cast<unsigned>(_mm_movemask_epi8(v));
    if (unsigned m = Marks16(p, Extra)) {
      High = highs != 0;
      return static_cast<size_t>(p - b) + static_cast<size_t>(__builtin_ctz(m));
    }
  }
#endif
  for (; p < end; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    highs |= c & 0x80;
    if (Marked(c, Extra)) break;
  }
  High = highs != 0;
  return static_cast<size_t>(p - b);
}

TsdXmlTextRepair sdRepairXmlText(std::string_view S, char Quote, const TsdReferenceTest& Declared,
                                 const std::function<void(std::string_view)>& Put) {
  // Quote is 0 for content, where "]]>" must not stand; in an attribute
  // value the quote must not.
  const char extra = Quote ? Quote : ']';
  TsdXmlTextRepair r;
  const auto* s = reinterpret_cast<const unsigned char*>(S.data());
  const size_t n = S.size();
  size_t run = 0;
  auto flush = [&](size_t to) {
    if (to > run) Put(S.substr(run, to - run));
  };
  r.Unwritable = !Utf8CharsOk(S);
  bool high;
  size_t i = sdScanXmlText(S, extra, high);
  while (i < n) {
    const unsigned char c = s[i];
    if (!Marked(c, extra)) {
      i += sdScanXmlText(S.substr(i), extra, high);
      continue;
    }
    if (c == ']') {
      if (i + 2 < n && s[i + 1] == ']' && s[i + 2] == '>') {
        flush(i + 2);
        Put("&gt;");
        r.Escaped = true;
        run = i += 3;
      } else {
        ++i;
      }
      continue;
    }
    if (c == '&') {
      // The five named references, most of those met, without a search.
      auto is = [&](const char* ref, size_t len) { return n - i >= len && std::memcmp(s + i, ref, len) == 0; };
      if (size_t len = is("&amp;", 5) || is("&quot;", 6) || is("&apos;", 6) ? (s[i + 1] == 'a' && s[i + 2] == 'm' ? 5 : 6)
                       : is("&lt;", 4) || is("&gt;", 4)                  ? 4
                                                                         : 0) {
        i += len;
        continue;
      }
      // A reference stays when a reader resolves it as this library's does;
      // any other ampersand is text, and written as such.
      size_t j = i + 1;
      while (j < n && s[j] != ';' && s[j] != '&') ++j;
      std::string_view body = j < n && s[j] == ';' ? S.substr(i + 1, j - i - 1) : std::string_view();
      bool keep = false;
      if (!body.empty()) {
        if (body == "amp" || body == "lt" || body == "gt" || body == "apos" || body == "quot") {
          keep = true;
        } else if (body[0] == '#') {
          Int64 v = -1;
          size_t k = 1;
          int base = 10;
          if (body.size() > 1 && (body[1] == 'x' || body[1] == 'X')) base = 16, k = 2;
          if (k < body.size()) {
            v = 0;
            for (; k < body.size() && v >= 0; ++k) {
              char d = body[k];
              int x = d >= '0' && d <= '9' ? d - '0'
                      : base == 16 && d >= 'a' && d <= 'f' ? d - 'a' + 10
                      : base == 16 && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                          : -1;
              v = x < 0 ? -1 : v * base + x;
              if (v > 0x10FFFF) v = -1;
            }
          }
          if (v >= 0 && IsCharOf10(v)) {
            keep = true;
            if (body[1] == 'X') {
              // Read here, but XML spells the hexadecimal mark in lower case.
              flush(i);
              Put("&#x");
              Put(body.substr(2));
              Put(";");
              r.Escaped = true;
              run = i = j + 1;
              continue;
            }
          }
        } else if (sdIsXmlName(body)) {
          keep = Declared && Declared(body);
          r.Declared = r.Declared || keep;
        }
      }
      if (keep) {
        i = j + 1;
        continue;
      }
      flush(i);
      Put("&amp;");
      r.Escaped = true;
      run = ++i;
      continue;
    }
    const char* with = nullptr;
    if (c == '<') with = "&lt;";
    else if (c == '\r') with = "&#13;";
    else if (c == '"') with = "&quot;";
    else if (c == '\'') with = "&apos;";
    if (!with) {
      r.Unwritable = true;  // a control character
      ++i;
      continue;
    }
    flush(i);
    Put(with);
    r.Escaped = true;
    run = ++i;
  }
  flush(n);
  return r;
}

}  // namespace qn
