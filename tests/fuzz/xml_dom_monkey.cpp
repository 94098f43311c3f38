// A careless programmer at the XML node model: a document built, edited,
// moved about and reformatted by a stream of calls with typical, boundary
// and hostile arguments, then saved. A vcl::Exception out of a call is an
// answer; a crash, a standard-library exception or a broken tree is a
// finding, and so is a save without a failure report (or a substitution
// warning) whose text another processor refuses or which reads back as
// another tree.
//
// Byte format (a read past the end gives 0, so any input is complete):
//   [0] settings: bits 0-1 format (compact, readable, preserve), bits 2-3
//       line breaks, bits 4-5 closing style, bits 6-7 encoding of the saves
//       (UTF-8, UTF-16LE, UTF-16BE, windows-1252)
//   then ops, each an opcode byte (modulo kOpCount) and its arguments:
//    0 set name      N S          1 set value    N S        2 set core value N S
//    3 node new      N S          4 attribute add N S S     5 node add       N N
//    6 node insert   N I N        7 node delete  N I        8 node extract   N N
//    9 node exchange N I I       10 free node    T S S     11 typed value   N K V
//   12 format        F V         13 closing style N B      14 named write   N K S V
//   15 attribute set N K S S     16 clears       N K       17 delete        N
//   18 copy or sort  N N K       19 wide text    N K W     20 binary        N L
//   21 save and check            22 top level    K N I     23 quote style   N B
//   N picks a node of the tree or one of the free nodes (modulo their count),
//   S a string (below 200 one of kStrings, else a byte count and that many
//   bytes of input), W a wide string (lone surrogates among them), I an index
//   (small, or one of the edge integers), V a number (integer edges, NaN,
//   infinities), T an element type, K and F a choice, B a byte, L a length.
//   Op 12's encoding choice with V of 128 or more takes the name of a row of
//   the charset table, picked by one more byte, for the saves.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#if __has_include(<libxml/parser.h>) && defined(QN_HAVE_LIBXML2)
#include <libxml/parser.h>
#include <libxml/tree.h>
#define QN_PEER 1
#endif

#include "tests/fuzz/FuzzSupport.h"
#include "xml/PlainXml_qn.h"

using namespace qn;

namespace {

constexpr int kOpCount = 24;
constexpr int kMaxOps = 160;

const char* const kStrings[] = {
    "a", "item", "x:y", "_n", "\xC3\xA9l\xC3\xA9ment", "\xE6\x97\xA5\xE6\x9C\xAC", "r", "b-c.d", "", "1abc",
    "a b", "<", ">", "&", "&amp;", "&lt;x&gt;", "&foo;", "&#0;", "&#65;", "&#X41;", "&#x1F600;", "&#xD800;",
    "\"", "'", "\"'", "--", "a--b", "x-", "?>", "a?>b", "]]>", "a]]>b", "]]", "xml", "XmL", "xml-stylesheet",
    "pi data", "t  d", "\xED\xA0\x80", "\xED\xB0\x80x", "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xF4\x90\x80\x80",
    "\xC0\xAF", "\xFF", "\x01", "a\x1Fz", "\x7F", "line\r\nbreak\rcr", "\r", "\n", "\t", " lead", "trail ",
    "  ", "a\tb", "=", "/", "!", "<!--", "<![CDATA[", "&#13;", "&#10;", "&#9;", "1.0", "utf-8", "yes", "no",
    "version", "encoding", "standalone", "SYSTEM", "PUBLIC", "x.dtd", "-//A//B", "\xC2\xB7", "\xCC\x80", "a:",
    ":", "-a", ".a", "\xE2\x80\xBF", "0", "-1", "2147483647", "-2147483648", "1e30", "NAN", "INF", "true",
    "$7FFFFFFF", "2010-03-07T14:05:09Z", "/>", " />", "\t\t", "x"};

const char16_t* const kWide[] = {u"a", u"\xD800", u"x\xDC00y", u"\xD83D\xDE00", u"\xFFFE", u"\x0001", u"\r\n",
                                 u"\xD83D", u"", u"\x00E9t\x00E9"};

constexpr Int64 kEdge[] = {0, -1, 1, 2, 7, 255, 256, 32767, 32768, 65535, 65536, INT32_MAX, INT32_MIN, INT64_MAX,
                           INT64_MIN, -2, 100000};

class TBytes8 : public fuzz::TStepBytes {
 public:
  using TStepBytes::TStepBytes;
  Int64 Value() { return Edge(kEdge); }
  Integer Index() { return static_cast<Integer>(Value()); }
  UTF8String Str() {
    uint8_t b = Byte();
    if (b < 200) return kStrings[b % std::size(kStrings)];
    if (b == 255) return UTF8String(4000, static_cast<char>('a' + Byte() % 26));
    uint8_t n = Byte() % 24;
    UTF8String s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(Byte());
    return s;
  }
  String Wide() {
    uint8_t b = Byte();
    return kWide[b % std::size(kWide)];
  }
  double Number() {
    uint8_t b = Byte();
    switch (b % 8) {
      case 0: return std::numeric_limits<double>::quiet_NaN();
      case 1: return std::numeric_limits<double>::infinity();
      case 2: return -std::numeric_limits<double>::infinity();
      case 3: return 1e30;
      case 4: return -1e-300;
      case 5: return 4.9e-324;
      default: return static_cast<double>(Value());
    }
  }

};

[[noreturn]] void Finding(const char* What, const std::string& Detail = "") {
  fuzz::Finding("xml_dom_monkey", What, Detail);
}

void Check(bool Ok, const char* What) {
  if (!Ok) Finding(What);
}

// Every node of the tree has its parent set right, and every container's
// counters fit its list.
void Whole(TXmlNode* Top) {
  std::vector<TXmlNode*> todo{Top};
  while (!todo.empty()) {
    TXmlNode* n = todo.back();
    todo.pop_back();
    for (Integer i = 0; i < n->GetNodeCount(); ++i) {
      Check(n->GetNodes(i)->Parent() == n, "a child names another parent");
      todo.push_back(n->GetNodes(i));
    }
    if (n->Is<TsdContainerNode>()) {
      auto* c = static_cast<TsdContainerNode*>(n);
      Check(c->GetDirectNodeCount() >= 0 && c->GetDirectNodeCount() <= c->GetNodeCount(), "start-tag count");
      for (Integer i = 0; i < c->GetDirectNodeCount(); ++i)
        Check(c->GetNodes(i)->Is<TsdAttribute>() || c->GetNodes(i)->ElementType() == xeWhiteSpace,
              "a child in the start tag");
      Check(c->ValueIndex() < c->GetNodeCount(), "value index");
      if (c->ValueIndex() >= 0) Check(c->GetNodes(c->ValueIndex())->Is<TsdCharData>(), "value node");
    }
  }
}

UTF8String TrimBlanks(const UTF8String& s) { return sdTrim(s); }

// Text as compared where white space is layout (compact and readable
// output, which indent and break lines between children): without blanks.
std::string Unblank(const std::string& s) {
  std::string r;
  for (char c : s)
    if (static_cast<unsigned char>(c) > 32) r += c;
  return r;
}

// The tree as a reader sees it: names, attributes, runs of text merged
// (trimmed and dropped when blank unless white space is kept), sections
// merged, comments and instructions. Peer: the form another processor gives,
// where attribute blanks are normalised and text is only compared when kept.
void Canon(TXmlNode* n, bool keep, bool peer, std::string& out) {
  struct Item {
    TXmlNode* N;
    Integer Next;
  };
  std::vector<Item> stack;
  auto open = [&](TXmlNode* e) {
    out += "<" + e->GetName();
    for (Integer i = 0; i < e->GetDirectNodeCount(); ++i) {
      TXmlNode* a = e->GetNodes(i);
      if (!a->Is<TsdAttribute>()) continue;
      std::string v = a->GetValue();
      if (peer)
        for (char& c : v)
          if (c == '\t' || c == '\n' || c == '\r') c = ' ';
      out += " " + a->GetName() + "=[" + v + "]";
    }
    out += ">";
    stack.push_back({e, e->GetDirectNodeCount()});
  };
  open(n);
  std::string text, section;
  auto flushText = [&] {
    std::string t = keep ? text : Unblank(text);
    if (!t.empty() && (keep || !peer)) out += "T[" + t + "]";
    text.clear();
  };
  auto flushSection = [&] {
    if (!section.empty()) out += "C[" + section + "]";
    section.clear();
  };
  while (!stack.empty()) {
    Item& it = stack.back();
    if (it.Next >= it.N->GetNodeCount()) {
      flushText();
      flushSection();
      out += "</>";
      stack.pop_back();
      continue;
    }
    TXmlNode* c = it.N->GetNodes(it.Next++);
    TsdElementType t = c->ElementType();
    if (t == xeCharData || t == xeWhiteSpace) {
      // Blank text between sections is dropped by a reader that keeps no
      // white space, so that sections meet.
      std::string v = sdReplaceString(static_cast<TsdCharData*>(c)->GetCoreValue());
      if (!keep && TrimBlanks(v).empty()) continue;
      flushSection();
      text += v;
      continue;
    }
    if (t == xeCData) {
      flushText();
      section += static_cast<TsdCharData*>(c)->GetCoreValue();
      continue;
    }
    flushText();
    flushSection();
    if (t == xeElement) {
      open(c);
    } else if (t == xeComment) {
      out += "M[" + static_cast<TsdCharData*>(c)->GetCoreValue() + "]";
    } else if (t == xeInstruction) {
      std::string v = static_cast<TsdCharData*>(c)->GetCoreValue();
      size_t b = v.find_first_of(" \t\n\r");
      std::string target = v.substr(0, b);
      std::string rest = b == std::string::npos ? "" : v.substr(v.find_first_not_of(" \t\n\r", b) == std::string::npos
                                                                  ? v.size()
                                                                  : v.find_first_not_of(" \t\n\r", b));
      out += "P[" + target + (peer ? "" : "|" + rest) + "]";
    }
  }
}

#ifdef QN_PEER
void PeerCanon(xmlNodePtr e, bool keep, std::string& out) {
  out += "<" + std::string(reinterpret_cast<const char*>(e->name));
  if (e->ns && e->ns->prefix) out.insert(out.size() - std::strlen(reinterpret_cast<const char*>(e->name)),
                                         std::string(reinterpret_cast<const char*>(e->ns->prefix)) + ":");
  for (xmlAttrPtr a = e->properties; a; a = a->next) {
    xmlChar* v = xmlNodeListGetString(e->doc, a->children, 1);
    std::string name = reinterpret_cast<const char*>(a->name);
    if (a->ns && a->ns->prefix) name = std::string(reinterpret_cast<const char*>(a->ns->prefix)) + ":" + name;
    std::string value = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    for (char& c : value)
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    out += " " + name + "=[" + value + "]";
  }
  out += ">";
  std::string text, section;
  auto flushText = [&] {
    if (!text.empty() && keep) out += "T[" + text + "]";
    text.clear();
  };
  auto flushSection = [&] {
    if (!section.empty()) out += "C[" + section + "]";
    section.clear();
  };
  for (xmlNodePtr c = e->children; c; c = c->next) {
    const char* content = c->content ? reinterpret_cast<const char*>(c->content) : "";
    if (c->type == XML_TEXT_NODE) {
      if (!keep && sdTrim(content).empty()) continue;
      flushSection();
      text += content;
      continue;
    }
    if (c->type == XML_CDATA_SECTION_NODE) {
      flushText();
      section += content;
      continue;
    }
    flushText();
    flushSection();
    if (c->type == XML_ELEMENT_NODE) PeerCanon(c, keep, out);
    else if (c->type == XML_COMMENT_NODE) out += "M[" + std::string(content) + "]";
    else if (c->type == XML_PI_NODE) out += "P[" + std::string(reinterpret_cast<const char*>(c->name)) + "]";
  }
  flushText();
  flushSection();
  out += "</>";
}
#endif

struct TMonkey {
  std::unique_ptr<TPlainXml> Doc;
  std::vector<TXmlNode*> Free;  // nodes made or taken out and not in any list
  Integer Encoding = 65001;
  UTF8String Charset;  // when set, saves take it instead of Encoding

  // Nodes a call may be made on: the tree's, the free ones and theirs.
  std::vector<TXmlNode*> All() {
    std::vector<TXmlNode*> r, todo;
    for (Integer i = 0; i < Doc->RootNodeCount(); ++i) todo.push_back(Doc->RootNodes(i));
    for (TXmlNode* f : Free) todo.push_back(f);
    while (!todo.empty()) {
      TXmlNode* n = todo.back();
      todo.pop_back();
      r.push_back(n);
      for (Integer i = n->GetNodeCount() - 1; i >= 0; --i) todo.push_back(n->GetNodes(i));
    }
    return r;
  }
  TXmlNode* Pick(TBytes8& R) {
    std::vector<TXmlNode*> all = All();
    uint8_t b = R.Byte();
    return all.empty() ? nullptr : all[b % all.size()];
  }
  bool InRoots(TXmlNode* n) const {
    TsdNodeList* l = Doc->RootNodeList();
    return l && l->IndexOf(n) >= 0;
  }
  // A free node that joined a list is no longer ours to free.
  void Sweep() {
    std::vector<TXmlNode*> keep;
    for (TXmlNode* f : Free)
      if (!f->Parent() && !InRoots(f)) keep.push_back(f);
    Free.swap(keep);
  }
  void Adopt(TXmlNode* n) {
    if (n && !n->Parent() && !InRoots(n)) {
      for (TXmlNode* f : Free)
        if (f == n) return;
      Free.push_back(n);
    }
  }

  void Step(uint8_t Op, TBytes8& R);
  void SaveAndCheck();
};

void TMonkey::Step(uint8_t Op, TBytes8& R) {
  TXmlNode* n = Pick(R);
  if (!n && Op != 10 && Op != 12 && Op != 21 && Op != 22) return;
  switch (Op) {
    case 0: n->SetName(R.Str()); break;
    case 1: n->SetValue(R.Str()); break;
    case 2: {
      UTF8String s = R.Str();
      if (n->Is<TsdCharData>()) static_cast<TsdCharData*>(n)->SetCoreValue(s);
      else if (n->Is<TsdAttribute>()) static_cast<TsdAttribute*>(n)->CoreValue()->SetCoreValue(s);
      break;
    }
    case 3: n->NodeNew(R.Str()); break;
    case 4: {
      UTF8String a = R.Str();
      n->AttributeAdd(a, R.Str());
      break;
    }
    case 5: {
      TXmlNode* m = Pick(R);
      n->NodeAdd(m);
      break;
    }
    case 6: {
      Integer i = R.Index();
      n->NodeInsert(i, Pick(R));
      break;
    }
    case 7: n->NodeDelete(R.Index()); break;
    case 8: {
      TXmlNode* m = Pick(R);
      Adopt(n->NodeExtract(m));
      break;
    }
    case 9: {
      Integer i = R.Index();
      n->NodeExchange(i, R.Index());
      break;
    }
    case 10: {
      auto t = static_cast<TsdElementType>(R.Byte() % 18);
      UTF8String a = R.Str();
      Adopt(Doc->NodeNewTextType(a, R.Str(), t));
      break;
    }
    case 11: {
      uint8_t k = R.Byte();
      switch (k % 7) {
        case 0: n->SetValueAsInteger(static_cast<Integer>(R.Value())); break;
        case 1: n->SetValueAsInt64(R.Value()); break;
        case 2: n->SetValueAsFloat(R.Number()); break;
        case 3: n->SetValueAsBool(R.Byte() & 1); break;
        case 4: n->SetValueAsDateTime(R.Number()); break;
        case 5: n->SetValueAsDate(R.Number()); break;
        default: n->SetValueAsTime(R.Number()); break;
      }
      break;
    }
    case 12: {
      uint8_t k = R.Byte(), v = R.Byte();
      switch (k % 6) {
        case 0: Doc->SetXmlFormat(static_cast<TXmlFormatType>(v % 3)); break;
        case 1: Doc->SetEolStyle(static_cast<TsdEolStyle>(v % 3)); break;
        case 2: Doc->SetNodeClosingStyle(static_cast<TsdNodeClosingStyle>(v % 3)); break;
        case 3: Doc->SetIndentString(R.Str()); break;
        case 4: Doc->SetDirectCloseTag(R.Str()); break;
        default: {
          static constexpr Integer kPages[] = {65001, 1200, 1201, 1252};
          Encoding = kPages[v % 4];
          Charset.clear();
          // Or any name of the table, through the setter that takes names.
          if (v >= 128) {
            Integer count = 0;
            const TsdCharsetRow* rows = cCharsetTable(count);
            Charset = rows[R.Byte() % count].Name;
          }
          break;
        }
      }
      break;
    }
    case 13:
      if (n->Is<TsdContainerNode>())
        static_cast<TsdContainerNode*>(n)->SetNodeClosingStyle(static_cast<TsdNodeClosingStyle>(R.Byte() % 3));
      break;
    case 14: {
      uint8_t k = R.Byte();
      UTF8String name = R.Str();
      switch (k % 8) {
        case 0: n->WriteInteger(name, static_cast<Integer>(R.Value())); break;
        case 1: n->WriteString(name, R.Str()); break;
        case 2: n->WriteFloat(name, R.Number()); break;
        case 3: n->WriteHex(name, static_cast<Integer>(R.Value()), R.Byte() % 12); break;
        case 4: n->WriteAttributeString(name, R.Str()); break;
        case 5: n->WriteAttributeInteger(name, static_cast<Integer>(R.Value())); break;
        case 6: n->WriteAttributeFloat(name, R.Number()); break;
        default: n->WriteAttributeDateTime(name, R.Number()); break;
      }
      break;
    }
    case 15: {
      uint8_t k = R.Byte();
      UTF8String a = R.Str(), b = R.Str();
      switch (k % 3) {
        case 0: n->SetAttributeValueByName(a, b); break;
        case 1: n->SetAttributeName(static_cast<Integer>(k / 3 % 4), a); break;
        default: n->SetAttributeValue(static_cast<Integer>(k / 3 % 4), b); break;
      }
      break;
    }
    case 16: {
      uint8_t k = R.Byte();
      switch (k % 6) {
        case 0: n->NodesClear(); break;
        case 1: n->AttributesClear(); break;
        case 2: n->ElementsClear(); break;
        case 3: n->DeleteEmptyNodes(); break;
        case 4: n->Clear(); break;
        default: Doc->RemoveWhitespace(); break;
      }
      break;
    }
    case 17: {
      // A free node without a parent is ours: Delete asks a parent only.
      if (n->Parent()) n->Delete();
      break;
    }
    case 18: {
      TXmlNode* m = Pick(R);
      uint8_t k = R.Byte();
      if (k % 3 == 0) n->SortChildNodes();
      else if (m && m->ClassType() == n->ClassType()) n->CopyFrom(m);
      else if (k % 3 == 2) n->CopyFrom(Doc.get());
      break;
    }
    case 19: {
      uint8_t k = R.Byte();
      if (k & 1) n->SetNameWide(R.Wide());
      else n->SetValueWide(R.Wide());
      break;
    }
    case 20: {
      std::string data(R.Byte() * 16u, '\0');
      for (char& c : data) c = static_cast<char>(R.Byte());
      n->BufferWrite(data.data(), static_cast<Integer>(data.size()));
      break;
    }
    case 21: SaveAndCheck(); break;
    case 22: {
      uint8_t k = R.Byte();
      TsdNodeList* l = Doc->RootNodeList();
      if (k % 2 == 0 && n && !n->Parent() && !InRoots(n)) l->Add(n);
      else if (k % 2 == 1 && l->Count() > 1) l->Delete(static_cast<Integer>(R.Byte() % l->Count()));
      break;
    }
    default:
      if (n->Is<TsdQuotedText>()) static_cast<TsdQuotedText*>(n)->SetQuoteStyle(R.Byte() & 1 ? qsApos : qsQuote);
      else if (n->Is<TsdAttribute>())
        static_cast<TsdAttribute*>(n)->CoreValue()->SetQuoteStyle(R.Byte() & 1 ? qsApos : qsQuote);
      break;
  }
}

void TMonkey::SaveAndCheck() {
  for (Integer i = 0; i < Doc->RootNodeCount(); ++i) Whole(Doc->RootNodes(i));
  for (TXmlNode* f : Free) Whole(f);
  TsdWarnStyle worst = wsInfo;
  std::string why;
  Doc->SetOnDebugOut(TsdDebugEvent([&](TObject*, TsdWarnStyle w, const UTF8String& m) {
    if (w >= wsWarn && worst < wsWarn) why = m;
    if (w > worst) worst = w;
  }));
  if (Charset.empty()) Doc->SetExternalCodepage(Encoding);
  else Doc->SetCharset(Charset);
  std::string bytes;
  try {
    bytes = Doc->WriteToString();
  } catch (const vcl::Exception&) {
    Doc->SetOnDebugOut(nullptr);
    return;
  }
  Doc->SetOnDebugOut(nullptr);
  // This library reads back whatever it saved, reported or not.
  TPlainXml back(nullptr);
  back.SetXmlFormat(Doc->XmlFormat());
  back.SetEolStyle(Doc->EolStyle());
  TsdWarnStyle backWorst = wsInfo;
  back.SetOnDebugOut(TsdDebugEvent([&](TObject*, TsdWarnStyle w, const UTF8String&) {
    if (w > backWorst) backWorst = w;
  }));
  back.ReadFromString(bytes);
  for (Integer i = 0; i < back.RootNodeCount(); ++i) Whole(back.RootNodes(i));
  if (worst >= wsWarn) return;
  const bool keep = Doc->XmlFormat() == xfPreserve;
  TsdElement* root = Doc->Root();
  if (!root) Finding("a save without root element was not reported", bytes);
  // EBCDIC this library writes for others but does not read.
  if (bytes.compare(0, 4, "\x4C\x6F\xA7\x94") != 0) {
    if (backWorst >= wsWarn) Finding("a save without report reads back with a warning", bytes);
    std::string mine, theirs;
    Canon(root, keep, false, mine);
    if (!back.Root()) Finding("a save without report reads back without root", bytes);
    Canon(back.Root(), keep, false, theirs);
    if (mine != theirs) Finding("a save without report reads back as another tree", mine + "\n" + theirs + "\n" + bytes);
  }
#ifdef QN_PEER
  xmlDocPtr d = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "saved.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!d) {
    const xmlError* e = xmlGetLastError();
    Finding("another processor refuses a save without report",
            std::string(e && e->message ? e->message : "") + "\n" + bytes);
  }
  std::string peer, ours;
  if (xmlNodePtr r = xmlDocGetRootElement(d)) PeerCanon(r, keep, peer);
  xmlFreeDoc(d);
  Canon(root, keep, true, ours);
  if (peer != ours) Finding("another processor reads a save as another tree", ours + "\n" + peer + "\n" + bytes);
#endif
}

void Judge(std::exception_ptr E) { fuzz::Judge("xml_dom_monkey", E); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool init = (InitPlainXml(),
#ifdef QN_PEER
                      xmlInitParser(),
#endif
                      true);
  (void)init;
  TBytes8 r(data, size);
  TMonkey m;
  const uint8_t settings = r.Byte();
  m.Doc = std::make_unique<TPlainXml>("r", nullptr);
  m.Doc->SetXmlFormat(static_cast<TXmlFormatType>(settings % 3));
  m.Doc->SetEolStyle(static_cast<TsdEolStyle>((settings >> 2) % 3));
  m.Doc->SetNodeClosingStyle(static_cast<TsdNodeClosingStyle>((settings >> 4) % 3));
  static constexpr Integer kPages[] = {65001, 1200, 1201, 1252};
  m.Encoding = kPages[settings >> 6];
  for (int i = 0; i < kMaxOps && r.More(); ++i) {
    const uint8_t op = r.Byte() % kOpCount;
    try {
      m.Step(op, r);
    } catch (...) {
      Judge(std::current_exception());
    }
    m.Sweep();
  }
  try {
    m.SaveAndCheck();
  } catch (...) {
    Judge(std::current_exception());
  }
  for (TXmlNode* f : m.Free) delete f;
  m.Free.clear();
  return 0;
}
