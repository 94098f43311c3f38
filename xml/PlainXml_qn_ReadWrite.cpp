// How each node class reads itself from the parser and writes itself as
// XML text.
#include <cstring>
#include <memory>

#include "xml/PlainXml_qn.h"

namespace qn {

namespace {

std::string Pos(Int64 v) { return std::to_string(v); }

void Out(TStream* S, std::string_view v) {
  if (!v.empty()) S->WriteBuffer(v.data(), static_cast<Integer>(v.size()));
}

// Messages are built outside the recursive parse functions, so that each
// nesting level costs little stack.
[[gnu::noinline]] void ReportAt(TXmlNode* n, TsdWarnStyle w, const char* what, const UTF8String& a, TsdXmlParser* P,
                                bool withLine, const char* posWord = "pos ") {
  UTF8String m = what;
  m += a;
  if (withLine) m += "\") at line " + Pos(P->GetLineNumber()) + " (" + posWord + Pos(P->GetPosition()) + ")";
  else m += "\") at pos " + Pos(P->GetPosition());
  n->DoDebugOut(n, w, m);
}

[[gnu::noinline]] void ReportMismatch(TXmlNode* n, const UTF8String& endName, TsdXmlParser* P) {
  n->DoDebugOut(n, wsWarn,
                "begin and end tag mismatch: \"" + n->GetName() + "\" and \"" + endName + "\" at line " +
                    Pos(P->GetLineNumber()) + " (pos " + Pos(P->GetPosition()) + ")");
}

[[gnu::noinline]] void ReportLevel(TXmlNode* self, TXmlNode* n, TXmlNode* done, TsdXmlParser* P) {
  self->DoDebugOut(self, wsWarn,
                   "level mismatch between subnode \"" + n->GetName() + "\" and endnode \"" +
                       (done ? done->GetName() : UTF8String("nil")) + "\" at line " + Pos(P->GetLineNumber()) +
                       " (pos " + Pos(P->GetPosition()) + ")");
}

[[gnu::noinline]] void ReportNonDefault(TXmlNode* n, TsdXmlParser* P) {
  n->DoDebugOut(n, wsHint,
                "non-default chardata at line " + Pos(P->GetLineNumber()) + " (pos " + Pos(P->GetPosition()) + ")");
}

[[gnu::noinline]] void ReportPremature(TXmlNode* n, TsdXmlParser* P) {
  P->FPrematureEnd = true;
  n->DoDebugOut(n, wsFail, "stream terminated prematurely at pos " + Pos(P->GetPosition()));
}

// An element whose list the end of the text ends, not its end tag: said
// once per text, by the innermost one that is left open.
[[gnu::noinline]] void ReportOpenAtEnd(TXmlNode* n, TsdXmlParser* P) {
  if (!P->FPrematureEnd) ReportPremature(n, P);
}

// Tag names are trimmed of XML's blanks only: a name that starts with
// another control byte must keep it, or "<\x01?x>" would write back as an
// instruction.
std::string_view TrimBlanks(std::string_view s) {
  auto blank = [](char c) { return c == 9 || c == 10 || c == 13 || c == 32; };
  size_t a = 0, b = s.size();
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// True, with the end tag's name, when it does not close n (Plain: n is
// known to be a TsdElement).
bool ReadEndTag(TsdXmlParser* P, TXmlNode* n, UTF8String& endName, bool Plain) {
  std::string_view name = TrimBlanks(P->ReadViewUntilChar('>'));
  if (P->EndOfStream()) {
    // No '>': the text ends inside the end tag, and the element is open.
    ReportPremature(n, P);
    return false;
  }
  bool differs;
  if (Plain || (n->ElementType() == xeElement && n->Is<TsdElement>())) {
    TPlainXml* d = n->Document();
    differs = name != (d ? d->SymbolTable()->GetView(static_cast<TsdElement*>(n)->NameID()) : std::string_view());
  } else {
    differs = name != n->GetName();
  }
  if (differs) endName.assign(name.data(), name.size());
  return differs;
}

}  // namespace

UTF8String TXmlNode::GetContent() {
  TsdStringSink s;
  WriteContent(&s);
  return s.Take();
}

UTF8String TXmlNode::WriteToString() {
  TsdStringSink s;
  WriteStream(&s);
  return s.Take();
}

// ---------------------------------------------------------------------------
// Character data and its kin

void TsdCharData::WriteStream(TStream* S) { Out(S, GetPlatformValue()); }

namespace {
// What saves learn of a text, kept with its symbol (TsdSymbol::FWriteChecks):
// - as a name (kNameKnown): whether it is an XML name;
// - escaped in content, in a value in double quotes or in apostrophes (two
//   bits each from bit 2, see TsdWriteCheck): known, and known clean there;
//   with kLineFeedFree, it holds no line break;
// - written as it is stored (comments, sections, instructions; kRawKnown):
//   whether XML carries it there, without a CR (which would read back as
//   LF) and without "--" or a last "-" (which a comment cannot hold).
constexpr Word kNameKnown = 1, kNameOk = 2, kLineFeedFree = 0x100;
constexpr Word kRawKnown = 0x200, kRawCarried = 0x400, kRawNoCR = 0x800, kRawNoDashes = 0x1000;

// What is known of the stored text V of N, learnt now if not yet.
Word RawChecks(TsdCharData* n, std::string_view v) {
  TPlainXml* doc = n->Document();
  const TsdSymbol* s = doc && doc->SymbolTable() ? doc->SymbolTable()->Symbol(n->ValueID()) : nullptr;
  if (s && (s->FWriteChecks & kRawKnown)) return s->FWriteChecks;
  Word k = kRawKnown | (sdIsXmlText(v) ? kRawCarried : 0) | (v.find('\r') == std::string_view::npos ? kRawNoCR : 0) |
           (v.find("--") == std::string_view::npos && (v.empty() || v.back() != '-') ? kRawNoDashes : 0);
  if (s) s->FWriteChecks |= k;
  return k;
}

// Text written as it is stored, with what RawChecks found (K): what XML
// cannot carry there is reported.
void ReportRawText(TsdCharData* n, Word k) {
  if (!(k & kRawCarried)) n->DoDebugOut(n, wsFail, "character XML cannot carry");
  else if (!(k & kRawNoCR)) n->DoDebugOut(n, wsFail, "carriage return that reads back as a line feed");
}

// The stored text with its line breaks in the document's style; Broken
// keeps the text when it had to be made.
std::string_view WithEol(std::string_view v, TsdEolStyle Eol, UTF8String& Broken) {
  if (Eol == esLF || v.find('\n') == std::string_view::npos) return v;
  Broken = sdUnNormaliseEol(UTF8String(v), Eol);
  return Broken;
}

void OutRaw(TStream* S, std::string_view v, TsdEolStyle Eol) {
  UTF8String broken;
  Out(S, WithEol(v, Eol, broken));
}
}  // namespace

TXmlNode* TsdQuotedText::ParseStream(TsdXmlParser* P) {
  std::string_view blanks;
  char c = P->SkipBlanks(blanks);
  if (c == '"' || c == '\'') {
    FQuoteStyle = c == '"' ? qsQuote : qsApos;
    FValueID = AddString(P->ReadViewUntilChar(c));
  } else {
    DoDebugOut(this, wsWarn, "quote char expected at pos " + Pos(P->GetPosition()));
    if (Document() && Document()->FixStructuralErrors() && !(c == 0 && P->EndOfStream())) {
      P->MoveBack();
      SetCoreValue(P->ReadStringUntilChar(' '));
    }
  }
  DoProgress(P->GetPosition());
  return this;
}

void TsdQuotedText::WriteStream(TStream* S) {
  const char* q = FQuoteStyle == qsApos ? "'" : "\"";
  Out(S, q);
  Out(S, GetPlatformValue());
  Out(S, q);
}

TXmlNode* TsdComment::ParseStream(TsdXmlParser* P) {
  FValueID = AddString(P->ReadViewUntil("-->"));
  DoProgress(P->GetPosition());
  return this;
}

void TsdComment::WriteStream(TStream* S) {
  std::string_view v = GetCoreView();
  const Word k = RawChecks(this, v);
  if (!(k & kRawNoDashes)) DoDebugOut(this, wsFail, "comment contains \"--\"");
  ReportRawText(this, k);
  Out(S, "<!--");
  OutRaw(S, v, GetEolStyle());
  Out(S, "-->");
}

TXmlNode* TsdCData::ParseStream(TsdXmlParser* P) {
  FValueID = AddString(P->ReadViewUntil("]]>"));
  DoProgress(P->GetPosition());
  return this;
}

void TsdCData::WriteStream(TStream* S) {
  std::string_view v = GetCoreView();
  ReportRawText(this, RawChecks(this, v));
  UTF8String broken;
  v = WithEol(v, GetEolStyle(), broken);
  // "]]>" cannot stand inside a section: it is split over two.
  size_t from = 0;
  for (;;) {
    size_t hit = v.find("]]>", from);
    Out(S, "<![CDATA[");
    if (hit == std::string_view::npos) {
      Out(S, v.substr(from));
      Out(S, "]]>");
      return;
    }
    Out(S, v.substr(from, hit + 2 - from));
    Out(S, "]]>");
    from = hit + 2;
  }
}

TXmlNode* TsdInstruction::ParseStream(TsdXmlParser* P) {
  FValueID = AddString(P->ReadViewUntil("?>"));
  DoProgress(P->GetPosition());
  return this;
}

void TsdInstruction::WriteStream(TStream* S) {
  UTF8String v = GetCoreValue();
  if (v.find("?>") != UTF8String::npos) DoDebugOut(this, wsFail, "instruction contains \"?>\"");
  // The text starts with its target, a name other than "xml" in any case,
  // which the rest follows after a blank.
  std::string_view target = std::string_view(v).substr(0, v.find_first_of(" \t\n\r"));
  if (target.empty()) DoDebugOut(this, wsFail, "instruction without a target");
  else if (!sdIsXmlName(target)) DoDebugOut(this, wsFail, "invalid instruction target \"" + UTF8String(target.substr(0, 64)) + "\"");
  else if (target.size() == 3 && Utf8CompareText(target, "xml") == 0)
    DoDebugOut(this, wsFail, "instruction target \"" + UTF8String(target) + "\" is reserved");
  else if (FParent && target.size() >= 14 && Utf8CompareText(target.substr(0, 14), "xml-stylesheet") == 0)
    // Read back as a style sheet, which only the top level takes.
    DoDebugOut(this, wsFail, "instruction target \"" + UTF8String(target.substr(0, 64)) + "\" inside an element");
  ReportRawText(this, RawChecks(this, v));
  Out(S, GetIndent());
  Out(S, "<?");
  OutRaw(S, v, GetEolStyle());
  Out(S, "?>");
  Out(S, GetEndOfLine());
}

// ---------------------------------------------------------------------------
// Attributes

TXmlNode* TsdAttribute::ParseStream(TsdXmlParser* P) {
  FNameID = AddString(sdTrimView(P->ReadViewUntilChar('=')));
  CoreValue()->ParseStream(P);
  return this;
}

[[gnu::always_inline]] inline void TsdAttribute::SetParsed(TsdSymbolTable* Table, std::string_view AName,
                                                           char Quote, std::string_view AValue) {
  FNameID = Table->AddPadded(AName);
  FParsedQuote = Quote == '"' ? qsQuote : qsApos;
  FParsedValueID = Table->AddPadded(AValue);
}

void TsdAttribute::WriteStream(TStream* S) {
  Out(S, GetName());
  Out(S, "=");
  if (FCoreValue) {
    FCoreValue->WriteStream(S);
    return;
  }
  const char* q = FParsedQuote == qsApos ? "'" : "\"";
  Out(S, q);
  Out(S, sdUnNormaliseEol(UTF8String(ValueView()), GetEolStyle()));
  Out(S, q);
}

// ---------------------------------------------------------------------------
// Containers

char TsdContainerNode::ParseAttributeList(TsdXmlParser* P) {
  for (;;) {
    std::string_view blanks;
    char c = P->SkipBlanks(blanks);
    if (c == 0 && P->EndOfStream()) return 0;
    if (!blanks.empty() && blanks != " ") {
      UTF8String kept(blanks);  // the report may read on
      ReportNonDefault(this, P);
      if (GetPreserveWhiteSpace()) {
        auto* w = TsdNodeArena::Make<TsdWhiteSpace>(Document()->NodeArena(), Document());
        w->SetCoreValue(kept);
        FNodes.Insert(FDirectNodeCount, w);
        LinkParent(w, this);
        if (FValueIndex >= FDirectNodeCount) ++FValueIndex;
        ++FDirectNodeCount;
      }
    }
    if (c == '!' || c == '/' || c == '>' || c == '?') return c;
    if (c == '"' || c == '\'') {
      DoDebugOut(this, wsWarn, "illegal quote at pos " + Pos(P->GetPosition()));
      continue;
    }
    P->MoveBack();
    auto* a = TsdNodeArena::Make<TsdAttribute>(Document()->NodeArena(), Document());
    AddParsed(a, true);
    DoNodeNew(a);
    a->ParseStream(P);
    DoNodeLoaded(a);
  }
}

TXmlNode* TsdContainerNode::ParseElementList(TsdXmlParser* P, const TSet<TsdElementType>& Allowed) {
  // Plain elements read their content in TsdElement::ParseNested; this
  // serves the other containers.
  TXmlNode* result = this;
  TPlainXml* doc = Document();
  for (;;) {
    ParseIntermediateData(P);
    if (P->EndOfStream()) {
      ReportPremature(this, P);
      return result;
    }
    P->MoveBack();
    char c = P->NextChar();
    if (c == '<') {
      TsdElementType t = P->ReadOpenTag();
      if (t == xeError && P->EndOfStream()) {
        ReportOpenAtEnd(this, P);
        return result;
      }
      if (!Allowed.Contains(t)) {
        ReportAt(this, wsWarn, "illegal tag (\"", qn::ElementTypeName(t), P, false);
        return result;
      }
      if (t == xeEndTag) {
        FNodeClosingStyle = ncFull;
        UTF8String endName;
        if (ReadEndTag(P, this, endName, false)) {
          ReportMismatch(this, endName, P);
          if (doc && doc->FixStructuralErrors() && Is<TsdElement>())
            result = static_cast<TsdElement*>(this)->ParseFixStructuralErrors(endName);
        }
        return result;
      }
      if (t != xeElement && !cNodeClass(t)) {
        ReportAt(this, wsFail, "unsupported tag (\"", qn::ElementTypeName(t), P, false);
        return result;
      }
      // Elements, most of what a document holds, without the kind switch.
      TXmlNode* n = t == xeElement ? TsdNodeArena::Make<TsdElement>(doc ? doc->NodeArena() : nullptr, doc)
                                   : NewParsedNode(t, doc);
      AddParsed(n, false);
      if (t != xeElement) DoNodeNew(n);
      TXmlNode* done = n->ParseStream(P);
      if (done != n) {
        ReportLevel(this, n, done, P);
        return done;
      }
      // Only xeCData makes a TsdCData.
      if (t == xeCData && FValueIndex < 0) FValueIndex = NodeIndexOf(n);
      DoNodeLoaded(n);
    } else if (c == ']' && ElementType() == xeDocType) {
      return result;
    }
    if (doc && doc->AbortParsing()) return result;
    if (P->EndOfStream()) {
      ReportOpenAtEnd(this, P);
      return result;
    }
  }
}

void TsdContainerNode::WriteContent(TStream* S) {
  for (Integer i = FDirectNodeCount; i < FNodes.Count(); ++i) FNodes.GetItems(i)->WriteStream(S);
}

// ---------------------------------------------------------------------------
// Elements

namespace {
[[gnu::noinline]] void ReportEndTag(TXmlNode* n, char c, TsdXmlParser* P) {
  ReportAt(n, wsWarn, "illegal end tag (\"", c ? UTF8String(1, c) : UTF8String(), P, true, "streampos ");
}
void ReadElementName(TsdElement* n, TsdXmlParser* P) { n->SetNameView(TrimBlanks(P->ReadViewUntilBlankOrEndTag())); }
// What an element's content may hold.
constexpr TSet<TsdElementType> kElementContent{xeElement,     xeAttribute,  xeCharData,    xeComment, xeCData,
                                               xeInstruction, xeWhiteSpace, xeQuotedText, xeEndTag};
[[gnu::noinline]] TXmlNode* ParseChildren(TsdContainerNode* n, TsdXmlParser* P) {
  return n->ParseElementList(P, kElementContent);
}

}  // namespace

// The open elements of ParseNested: the first levels in place, so that a
// parse takes no heap block for them; deeper ones move to the heap.
class TsdOpenElements {
 public:
  TsdOpenElements() = default;
  TsdOpenElements(const TsdOpenElements&) = delete;
  TsdOpenElements& operator=(const TsdOpenElements&) = delete;
  void push_back(TsdElement* E) {
    if (FCount == FCapacity) Grow();
    FItems[FCount++] = E;
  }
  TsdElement* back() const { return FItems[FCount - 1]; }
  void pop_back() { --FCount; }
  bool empty() const { return FCount == 0; }

 private:
  [[gnu::noinline]] void Grow() {
    std::vector<TsdElement*> more(FItems, FItems + FCount);
    more.resize(FCapacity * 2);
    FHeap.swap(more);
    FItems = FHeap.data();
    FCapacity = FHeap.size();
  }
  static constexpr size_t kInline = 32;
  TsdElement* FInline[kInline];
  TsdElement** FItems = FInline;
  size_t FCount = 0;
  size_t FCapacity = kInline;
  std::vector<TsdElement*> FHeap;
};
bool TsdElement::ParseOpen(TsdXmlParser* P) {
  TPlainXml* doc = Document();
  // Nesting is bounded: hostile input may nest without end, and the
  // element and repair reports name every level.
  if (doc && doc->FNestingLevel >= doc->FMaxNestingDepth) {
    DoDebugOut(this, wsFail, "maximum nesting depth exceeded");
    doc->SetAbortParsing(true);
    return false;
  }
  if (doc) ++doc->FNestingLevel;
  P->Flush();
  FValueIndex = -1;
  char c;
  switch (ParseStartTag(P, c)) {
    case stNone:
      ReadElementName(this, P);
      DoNodeNew(this);
      c = ParseAttributeList(P);
      break;
    case stPartial:
      c = ParseAttributeList(P);
      break;
    case stWhole:
      break;
  }
  return CloseStartTag(P, c);
}

bool TsdElement::CloseStartTag(TsdXmlParser* P, char c) {
  TPlainXml* doc = Document();
  if (c == '>') return true;
  if (c == '/') {
    char n = P->NextChar();
    if (n == '>') {
      FNodeClosingStyle = ncClose;
      DoProgress(P->GetPosition());
    } else if (n == 0 && P->EndOfStream()) {
      ReportPremature(this, P);
    } else {
      ReportEndTag(this, n, P);
    }
  } else if (c == 0 && P->EndOfStream()) {
    ReportPremature(this, P);
  } else {
    ReportEndTag(this, c, P);
  }
  if (doc) --doc->FNestingLevel;
  return false;
}

TXmlNode* TsdElement::ParseStream(TsdXmlParser* P) {
  if (!ParseOpen(P)) return this;
  if (ClassType() == TsdElement::StaticClass()) return ParseNested(P);
  // A kind of element of its own reads its text its own way; its children
  // are plain elements again.
  TXmlNode* r = ParseChildren(this, P);
  DoProgress(P->GetPosition());
  if (TPlainXml* doc = Document()) --doc->FNestingLevel;
  return r;
}

TXmlNode* TsdElement::ParseNested(TsdXmlParser* P) {
  // The element list of each open element, as the containers read theirs,
  // with the levels on a stack of their own: a level costs a pointer, not
  // a recursion through the node classes. Every element made here is a
  // plain one, so the text step and the end tag need no virtual call.
  TPlainXml* doc = Document();
  // Elements made here come from the document's arena: when this one does
  // as well, every element on the stack is known to share the arena of its
  // children, and they join their lists without the check.
  TsdNodeArena* arena = doc ? doc->NodeArena() : nullptr;
  const bool oneArena = arena && InArena() && TsdNodeArena::Of(this) == arena;
  TsdOpenElements stack;
  stack.push_back(this);
  // A child element of the top level that has just been completed, with
  // what its parse returned (another node after a repair).
  TsdElement* child = nullptr;
  TXmlNode* childDone = nullptr;
  // Whether ParseRun may take the next steps.
  auto runnable = [&] { return oneArena && !doc->HasNodeHandlers() && !doc->AbortParsing() && !P->EndOfStream(); };
  for (;;) {
    TsdElement* e = stack.back();
    TXmlNode* result = nullptr;  // set when e's list ends
    if (child) {
      if (childDone != child) {
        ReportLevel(e, child, childDone, P);
        result = childDone;
      } else {
        e->DoNodeLoaded(child);
        if ((doc && doc->AbortParsing()) || P->EndOfStream()) result = e;
        if (P->EndOfStream()) ReportOpenAtEnd(e, P);
      }
      child = nullptr;
    }
    if (!result && runnable()) {
      bool completed;
      e = ParseRun(P, stack, doc, arena, completed);
      if (!e) return this;
      if (completed && (doc->AbortParsing() || P->EndOfStream())) result = e;
      if (completed && P->EndOfStream()) ReportOpenAtEnd(e, P);
    }
    // One step of the loop at a time, where ParseRun stopped.
    bool opened = false, again = false;
    while (!result) {
      // Mostly the next tag follows at once.
      bool tag = P->SkipChar('<');
      // The text before a tag at hand ends with its '<' consumed.
      bool known = tag || e->ReadText(P);
      tag = known;
      if (P->EndOfStream()) {
        ReportPremature(e, P);
        result = e;
        break;
      }
      if (!known) {
        P->MoveBack();
        tag = P->NextChar() == '<';
      }
      if (tag) {
        TsdElementType t = P->ReadOpenTag();
        if (t == xeError && P->EndOfStream()) {
          // A '<' and nothing behind it.
          ReportOpenAtEnd(e, P);
          result = e;
          break;
        }
        if (!kElementContent.Contains(t)) {
          ReportAt(e, wsWarn, "illegal tag (\"", qn::ElementTypeName(t), P, false);
          result = e;
          break;
        }
        if (t == xeEndTag) {
          e->FNodeClosingStyle = ncFull;
          result = e;
          // The end tag mostly repeats the name: compared in place.
          const TsdSymbol* name = doc ? doc->SymbolTable()->Symbol(e->FNameID) : nullptr;
          if (name && P->SkipEndTagOfSymbol(name->View())) break;
          UTF8String endName;
          if (ReadEndTag(P, e, endName, true)) {
            ReportMismatch(e, endName, P);
            if (doc && doc->FixStructuralErrors()) result = e->ParseFixStructuralErrors(endName);
          }
          break;
        }
        if (t == xeElement) {
          auto* n = TsdNodeArena::Make<TsdElement>(arena, doc);
          if (oneArena) e->AddArenaChild(n);
          else e->AddParsedChild(n);
          if (n->ParseOpen(P)) {
            if (!n->ReadLeaf(P, doc)) {
              stack.push_back(n);
              opened = true;
              break;
            }
            // The rest of the leaf's own parse, as when its list ends, and
            // its report as loaded.
            if (doc->HasNodeHandlers()) n->DoProgress(P->GetPosition());
            --doc->FNestingLevel;
            if (doc->HasNodeHandlers()) e->DoNodeLoaded(n);
          } else {
            e->DoNodeLoaded(n);
          }
        } else {
          // Null exactly for a kind without a node class.
          TXmlNode* n = NewParsedNode(t, doc);
          if (!n) {
            ReportAt(e, wsFail, "unsupported tag (\"", qn::ElementTypeName(t), P, false);
            result = e;
            break;
          }
          e->AddParsed(n, false);
          e->DoNodeNew(n);
          TXmlNode* done = n->ParseStream(P);
          if (done != n) {
            ReportLevel(e, n, done, P);
            result = done;
            break;
          }
          // Only xeCData makes a TsdCData.
          if (t == xeCData && e->FValueIndex < 0) e->FValueIndex = e->NodeIndexOf(n);
          e->DoNodeLoaded(n);
        }
      }
      if ((doc && doc->AbortParsing()) || P->EndOfStream()) result = e;
      if (P->EndOfStream()) ReportOpenAtEnd(e, P);
      if (!result && runnable()) {
        again = true;
        break;
      }
    }
    if (opened || again) continue;
    // The rest of e's own parse, once its list has ended.
    e->DoProgress(P->GetPosition());
    if (doc) --doc->FNestingLevel;
    stack.pop_back();
    if (stack.empty()) return result;
    child = e;
    childDone = result;
  }
}

namespace {
// Blanks, '/', '>' and '[': where a tag name ends.
struct TElementNameStops {
  bool Stop[256] = {};
  constexpr TElementNameStops() {
    for (unsigned char c : {9, 10, 13, 32, 47, 62, 91}) Stop[c] = true;
  }
};
constexpr TElementNameStops kElementNameStops;
bool IsBlankChar(char c) { return c == 9 || c == 10 || c == 13 || c == 32; }

// The first byte in [p, end) that ends a tag name, or end. Bytes up to 32,
// '/', '>' and '[' are candidates, found 16 at a time; a candidate that is
// a control byte other than a blank belongs to the name.
[[gnu::always_inline]] inline const char* FindNameStop(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i k32 = _mm_set1_epi8(32), kSlash = _mm_set1_epi8('/'), kGt = _mm_set1_epi8('>'),
                kBracket = _mm_set1_epi8('[');
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i c = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, k32), v), _mm_cmpeq_epi8(v, kSlash)),
                             _mm_or_si128(_mm_cmpeq_epi8(v, kGt), _mm_cmpeq_epi8(v, kBracket)));
    for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(c)); m; m &= m - 1) {
      const char* h = p + __builtin_ctz(m);
      if (kElementNameStops.Stop[static_cast<unsigned char>(*h)]) return h;
    }
    p += 16;
  }
#endif
  while (p < end && !kElementNameStops.Stop[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

// The first byte above 32 in [p, end), or end: the end of the blanks and
// control bytes that text is trimmed of. Byte by byte, for the blanks in
// front of a tag: mostly a line break and an indentation that repeats,
// which a loop whose branches are foreseen passes while the work on the
// tag goes on, where a vector search would hold the read position back
// until its load and compare are done.
[[gnu::always_inline]] inline const char* SkipControlBytesScalar(const char* p, const char* end) {
  while (p < end && static_cast<unsigned char>(*p) <= 32) ++p;
  return p;
}
// The same 16 bytes at a time, for runs of any length.
[[gnu::always_inline]] inline const char* SkipControlBytes(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i k32 = _mm_set1_epi8(32);
  while (end - p >= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, k32), v))) ^ 0xFFFFu;
    if (m) return p + __builtin_ctz(m);
    p += 16;
  }
#endif
  while (p < end && static_cast<unsigned char>(*p) <= 32) ++p;
  return p;
}
}  // namespace

bool TsdContainerNode::ScanAttributes(TsdXmlParser* P, const char* q, char& Stop) {
  P->SetCurrent(ScanAttributesAt<false>(P, q, P->TextEnd(), Stop));
  return Stop != 0;
}

template <bool Known>
const char* TsdContainerNode::ScanAttributesAt(TsdXmlParser* P, const char* q, const char* end, char& Stop) {
  TPlainXml* doc = Document();
  for (;;) {
    // q < end: behind the name or an attribute's closing quote.
    const char* at = q;
    // One space or none before each attribute and the end of the tag.
    if (*q == ' ') ++q;
    if (q < end && !IsBlankChar(*q)) {
      char c = *q++;
      if (c == '>' || c == '/') {
        Stop = c;
        return q;
      }
      if (c != '!' && c != '?' && c != '"' && c != '\'') {
        const char* from = q - 1;
        // Byte by byte, as SkipControlBytesScalar: names are short.
        const char* eq = from;
        while (eq < end && *eq != '=') ++eq;
        const char* v = eq < end ? eq + 1 : end;
        while (v < end && IsBlankChar(*v)) ++v;
        const char* close = v < end && (*v == '"' || *v == '\'') ? sdFindByte(v + 1, end, *v) : end;
        if (close + 1 < end) {
          const char* n0 = from;
          const char* n1 = eq;
          while (n0 < n1 && static_cast<unsigned char>(*n0) <= 32) ++n0;
          while (n1 > n0 && static_cast<unsigned char>(n1[-1]) <= 32) --n1;
          auto* a = TsdNodeArena::Make<TsdAttribute>(doc->NodeArena(), doc);
          if (Known) AddArenaAttribute(a);
          else AddParsedAttribute(a);
          if (!Known && doc->HasNodeHandlers()) DoNodeNew(a);
          a->SetParsed(doc->SymbolTable(), std::string_view(n0, static_cast<size_t>(n1 - n0)), *v,
                       std::string_view(v + 1, static_cast<size_t>(close - v - 1)));
          q = close + 1;
          if (!Known && doc->HasNodeHandlers()) {
            DoProgress(P->PositionAt(q));
            DoNodeLoaded(a);
          }
          continue;
        }
      }
    }
    Stop = 0;
    return at;
  }
}

TsdElement::TStartTagRead TsdElement::ParseStartTag(TsdXmlParser* P, char& Stop) {
  // Out of ParseOpen, so that its room on the stack is given back before
  // the children are read. The same steps as the element's name,
  // ParseAttributeList, the attribute and its quoted text, over the decoded
  // text at hand, making the nodes and events in the same order; where one
  // of those reads would report or read on, the scan stops at the last
  // attribute it completed and leaves the rest to them.
  const char* p = P->Current();
  const char* end = P->TextEnd();
  const char* q = FindNameStop(p, end);
  if (q >= end) return stNone;
  // A document always has its table.
  TPlainXml* doc = Document();
  FNameID = doc ? doc->SymbolTable()->AddPadded(std::string_view(p, static_cast<size_t>(q - p))) : 0;
  if (doc && doc->HasNodeHandlers()) DoNodeNew(this);
  return ScanAttributes(P, q, Stop) ? stWhole : stPartial;
}

void TsdElement::ParseIntermediateData(TsdXmlParser* P) { ReadText(P); }

bool TsdElement::ReadText(TsdXmlParser* P) {
  // Blanks up to the next tag, the usual text between tags, in the text at
  // hand: one white-space node at most, without a search and a trim.
  const char* from = P->Current();
  const char* end = P->TextEnd();
  const char* q = SkipControlBytes(from, end);
  if (q < end && *q == '<') {
    AddTextAtHand(P, from, q, q);
    return true;
  }
  // Text up to a '<' at hand: it starts at q, and only its end is trimmed.
  const char* lt = q < end ? sdFindByte(q, end, '<') : end;
  if (lt < end) {
    AddTextAtHand(P, from, q, lt);
    return true;
  }
  std::string_view text = P->ReadViewUntilChar('<');
  if (text.empty()) return false;
  std::string_view core = sdTrimView(text);
  size_t a = core.empty() ? text.size() : static_cast<size_t>(core.data() - text.data());
  std::string_view pre = text.substr(0, a), post = text.substr(a + core.size());
  bool keep = GetPreserveWhiteSpace();
  TPlainXml* doc = Document();
  if (keep && !pre.empty()) {
    auto* w = TsdNodeArena::Make<TsdWhiteSpace>(doc->NodeArena(), doc);
    w->SetCoreView(pre);
    AddParsed(w, false);
  }
  if (!core.empty()) {
    auto* c = TsdNodeArena::Make<TsdCharData>(doc->NodeArena(), doc);
    c->SetCoreView(core);
    Integer at = AddParsed(c, false);
    if (FValueIndex < 0) FValueIndex = at;
    DoNodeNew(c);
    DoNodeLoaded(c);
  }
  if (keep && !post.empty()) {
    auto* w = TsdNodeArena::Make<TsdWhiteSpace>(doc->NodeArena(), doc);
    w->SetCoreView(post);
    AddParsed(w, false);
  }
  return false;
}

[[gnu::always_inline]] inline void TsdElement::AddTextAtHand(TsdXmlParser* P, const char* From, const char* Q,
                                                             const char* Lt) {
  P->SetCurrent(Lt + 1);
  AddTextNodes<false>(Document(), GetPreserveWhiteSpace(), From, Q, Lt);
}

template <bool Known>
[[gnu::always_inline]] inline void TsdElement::AddTextNodes(TPlainXml* doc, bool keep, const char* From,
                                                            const char* Q, const char* Lt) {
  if (Q == Lt) {
    // Blanks only: one white-space node at most.
    if (Lt > From && keep) {
      auto* w = TsdNodeArena::Make<TsdWhiteSpace>(doc->NodeArena(), doc);
      w->SetCoreView(doc->SymbolTable(), std::string_view(From, static_cast<size_t>(Lt - From)));
      AddTextChild<Known>(w);
    }
    return;
  }
  const char* e = Lt;
  while (static_cast<unsigned char>(e[-1]) <= 32) --e;
  if (keep && Q > From) {
    auto* w = TsdNodeArena::Make<TsdWhiteSpace>(doc->NodeArena(), doc);
    w->SetCoreView(doc->SymbolTable(), std::string_view(From, static_cast<size_t>(Q - From)));
    AddTextChild<Known>(w);
  }
  auto* c = TsdNodeArena::Make<TsdCharData>(doc->NodeArena(), doc);
  c->SetCoreView(doc->SymbolTable(), std::string_view(Q, static_cast<size_t>(e - Q)));
  Integer at = AddTextChild<Known>(c);
  if (FValueIndex < 0) FValueIndex = at;
  if (!Known && doc->HasNodeHandlers()) {
    DoNodeNew(c);
    DoNodeLoaded(c);
  }
  if (keep && Lt > e) {
    auto* w = TsdNodeArena::Make<TsdWhiteSpace>(doc->NodeArena(), doc);
    w->SetCoreView(doc->SymbolTable(), std::string_view(e, static_cast<size_t>(Lt - e)));
    AddTextChild<Known>(w);
  }
}

inline bool TsdElement::ReadLeaf(TsdXmlParser* P, TPlainXml* Doc) {
  // What the element loop would do for the element's text and its end tag,
  // in the same order, when both stand in the text at hand.
  if (!Doc || P->EndOfStream()) return false;
  const char* from = P->Current();
  const char* end = P->TextEnd();
  const char* q = SkipControlBytes(from, end);
  const char* lt = q < end && *q != '<' ? sdFindByte(q, end, '<') : q;
  if (end - lt < 2 || lt[1] != '/') return false;
  return ReadLeafEnd(P, Doc, from, q, lt);
}

bool TsdElement::ReadLeafEnd(TsdXmlParser* P, TPlainXml* Doc, const char* from, const char* q, const char* lt) {
  const char* end = P->TextEnd();
  const TsdSymbol* name = Doc->SymbolTable()->Symbol(FNameID);
  if (!name || !TsdXmlParser::EndTagOfSymbolAt(lt + 2, end, name->View())) return false;
  AddTextAtHand(P, from, q, lt);
  P->SetCurrent(lt + 3 + name->View().size());
  FNodeClosingStyle = ncFull;
  return true;
}

const char* TsdElement::ReadMarkAtHand(TPlainXml* doc, TsdNodeArena* arena, bool keep, const char* from,
                                       const char* q, const char* lt, const char* end) {
  // As ReadOpenTag tells them (seven bytes at hand behind the '!') and
  // their ParseStream reads them.
  if (end - lt < 9) return nullptr;
  const bool comment = lt[2] == '-' && lt[3] == '-';
  if (!comment && std::memcmp(lt + 2, "[CDATA[", 7) != 0) return nullptr;
  const char* body = lt + (comment ? 4 : 9);
  const char* scan = body;
  const char* close = TsdXmlParser::FindAtHand(scan, end, comment ? "-->" : "]]>");
  if (!close) return nullptr;
  AddTextNodes<true>(doc, keep, from, q, lt);
  TsdComment* n = comment ? TsdNodeArena::Make<TsdComment>(arena, doc) : TsdNodeArena::Make<TsdCData>(arena, doc);
  Integer at = AddArenaChild(n);
  n->SetCoreView(doc->SymbolTable(), std::string_view(body, static_cast<size_t>(close - body)));
  if (!comment && FValueIndex < 0) FValueIndex = at;
  return close + 3;
}

TsdElement* TsdElement::ParseRun(TsdXmlParser* P, TsdOpenElements& Stack, TPlainXml* doc, TsdNodeArena* arena,
                                 bool& Completed) {
  // The steps of the element loop, ParseOpen and ReadLeaf for the usual
  // markup, in their order, with what they would only find false (node
  // handlers, an aborted parse, the end of the stream) left out: the loop
  // calls this only while they are.
  TsdElement* e = Stack.back();
  const char* p = P->Current();
  const char* const end = P->TextEnd();
  TsdSymbolTable* const table = doc->SymbolTable();
  const bool keep = doc->XmlFormat() == xfPreserve;
  // The nesting count in a register, the document's kept up to date where
  // anything else may read it.
  Integer level = doc->FNestingLevel;
  const Integer deepest = doc->FMaxNestingDepth;
  Completed = false;
  for (;;) {
    const char* from = p;
    const char* q = SkipControlBytesScalar(p, end);
    if (q >= end) break;
    const char* lt = *q == '<' ? q : sdFindByte(q, end, '<');
    if (end - lt < 2) break;
    const char c = lt[1];
    if (c == '/') {
      const TsdSymbol* name = table->Symbol(e->FNameID);
      if (!name || !TsdXmlParser::EndTagOfSymbolAt(lt + 2, end, name->View())) break;
      e->AddTextNodes<true>(doc, keep, from, q, lt);
      e->FNodeClosingStyle = ncFull;
      p = lt + 3 + name->View().size();
      --level;
      Stack.pop_back();
      if (Stack.empty()) {
        doc->FNestingLevel = level;
        P->SetCurrent(p);
        return nullptr;
      }
      e = Stack.back();
      continue;
    }
    if (c == '!') {
      const char* past = e->ReadMarkAtHand(doc, arena, keep, from, q, lt, end);
      if (!past) break;
      p = past;
      continue;
    }
    if (c == '?' || c == 0 || level >= deepest) break;
    const char* nameEnd = FindNameStop(lt + 1, end);
    if (nameEnd >= end) break;
    e->AddTextNodes<true>(doc, keep, from, q, lt);
    auto* n = TsdNodeArena::Make<TsdElement>(arena, doc);
    e->AddArenaChild(n);
    const std::string_view name(lt + 1, static_cast<size_t>(nameEnd - lt - 1));
    n->FNameID = table->AddPadded(name);
    char stop;
    p = n->ScanAttributesAt<true>(P, nameEnd, end, stop);
    if (stop == '>') {
      // A leaf: its text and its end tag at hand. The name is compared as
      // it stands in the text (with room behind it as a symbol's has),
      // which is the symbol's.
      const char* tf = p;
      const char* tq = SkipControlBytesScalar(p, end);
      const char* tl = tq < end && *tq != '<' ? sdFindByte(tq, end, '<') : tq;
      if (end - tl >= 2 && tl[1] == '/' && !name.empty() && TsdXmlParser::EndTagOfSymbolAt(tl + 2, end, name)) {
        n->AddTextNodes<true>(doc, keep, tf, tq, tl);
        n->FNodeClosingStyle = ncFull;
        p = tl + 3 + name.size();
        continue;
      }
      ++level;
      Stack.push_back(n);
      e = n;
      continue;
    }
    if (stop == '/' && p < end && *p == '>') {
      n->FNodeClosingStyle = ncClose;
      ++p;
      continue;
    }
    // The rest of the start tag read piece by piece, and the element ended
    // as the element loop ends it.
    doc->FNestingLevel = level + 1;
    P->SetCurrent(p);
    if (n->CloseStartTag(P, stop ? stop : n->ParseAttributeList(P))) {
      if (!n->ReadLeaf(P, doc)) {
        Stack.push_back(n);
        return n;
      }
      if (doc->HasNodeHandlers()) n->DoProgress(P->GetPosition());
      --doc->FNestingLevel;
      if (doc->HasNodeHandlers()) e->DoNodeLoaded(n);
    } else {
      e->DoNodeLoaded(n);
    }
    Completed = true;
    return e;
  }
  doc->FNestingLevel = level;
  P->SetCurrent(p);
  P->Flush();
  return e;
}

TXmlNode* TsdElement::ParseFixStructuralErrors(const UTF8String& AEndTagName) {
  TPlainXml* doc = Document();
  TStringList* single = doc ? doc->SingleTagNames() : nullptr;
  auto remember = [&](const UTF8String& name) {
    if (!single) return;
    Integer idx;
    if (!single->Find(FromUtf8(name), idx)) single->Add(FromUtf8(name));
  };
  for (Integer k = 0;; ++k) {
    TXmlNode* parent = FParent;
    UTF8String p = parent ? parent->GetName() : UTF8String();
    if (parent && p == AEndTagName) {
      DoDebugOut(this, wsWarn,
                 "parent" + std::to_string(k) + " = \"" + p + "\", this endtag = \"" + AEndTagName + "\": maybe \"" +
                     GetName() + "\" should be closed");
      remember(GetName());
      return parent;
    }
    TXmlNode* grand = parent ? parent->Parent() : nullptr;
    if (!grand) return parent ? parent : this;  // nowhere further to go
    DoDebugOut(this, wsWarn,
               "moving node \"" + GetName() + "\" from parent \"" + p + "\" to grandparent \"" + grand->GetName() + "\"");
    remember(p);
    parent->NodeExtract(this);
    grand->NodeAdd(this);
  }
}

namespace {

// Pieces of output gathered into one block before they go to the stream:
// one stream write per block instead of one per name, quote and bracket.
class TXmlOut {
 public:
  // Size: the bytes gathered before they go to the stream.
  explicit TXmlOut(TStream* S, size_t Size = kBlock)
      : FStream(S), FSize(Size), FBuf(new char[Size]), FPos(FBuf.get()) {}
  ~TXmlOut() {
    try {
      Flush();
    } catch (...) {
      // Only reached when the write already failed; WriteStream's callers
      // see that failure from the explicit Flush.
    }
  }
  [[gnu::always_inline]] void Put(std::string_view v) {
    if (v.size() <= Room()) [[likely]] {
      // (An empty view may have no data at all.)
      if (!v.empty()) std::memcpy(FPos, v.data(), v.size());
      FPos += v.size();
    } else {
      PutLong(v);
    }
  }
  [[gnu::always_inline]] void Put(char c) {
    if (Room() == 0) [[unlikely]] Flush();
    *FPos++ = c;
  }
  // Stored text with its LF breaks written in the document's style.
  void PutText(std::string_view v, TsdEolStyle Eol) {
    if (Eol == esLF) {
      Put(v);
      return;
    }
    for (;;) {
      size_t lf = v.find('\n');
      Put(v.substr(0, lf));
      if (lf == std::string_view::npos) return;
      Put(Eol == esCRLF ? std::string_view("\r\n") : std::string_view("\r"));
      v.remove_prefix(lf + 1);
    }
  }
  void Flush() {
    if (FPos == FBuf.get()) return;
    const auto n = static_cast<Integer>(FPos - FBuf.get());
    FPos = FBuf.get();
    FStream->WriteBuffer(FBuf.get(), n);
  }
  // For a node that writes itself: everything gathered goes first.
  TStream* Direct() {
    Flush();
    return FStream;
  }

 private:
  static constexpr size_t kBlock = 32 * 1024;
  size_t Room() const { return FSize - static_cast<size_t>(FPos - FBuf.get()); }
  [[gnu::noinline]] void PutLong(std::string_view v) {
    Flush();
    if (v.size() > FSize) {
      FStream->WriteBuffer(v.data(), static_cast<Integer>(v.size()));
      return;
    }
    std::memcpy(FPos, v.data(), v.size());
    FPos += v.size();
  }
  TStream* FStream;
  size_t FSize;
  std::unique_ptr<char[]> FBuf;
  char* FPos;
};

bool IsPlainText(TXmlNode* n) {
  TClass c = n->ClassType();
  return c == TsdCharData::StaticClass() || c == TsdWhiteSpace::StaticClass();
}

bool AllBlank(std::string_view v) {
  for (char c : v)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  return true;
}

UTF8String Shown(std::string_view v) {
  return v.size() > 64 ? UTF8String(v.substr(0, 64)) + "..." : UTF8String(v);
}

// The reports of a save, out of the way of the writing loops (the messages
// are built only when something is wrong).
[[gnu::cold, gnu::noinline]] void ReportUnwritable(TXmlNode* n, const char* What) { n->DoDebugOut(n, wsFail, What); }

[[gnu::cold, gnu::noinline]] void ReportName(TXmlNode* n, std::string_view Name, const char* Kind) {
  n->DoDebugOut(n, wsFail,
                Name.empty() ? UTF8String(Kind) + " without a name" : "invalid name \"" + Shown(Name) + "\"");
}

[[gnu::cold, gnu::noinline]] void ReportDuplicate(TXmlNode* n, std::string_view Name) {
  n->DoDebugOut(n, wsFail, "duplicate attribute \"" + Shown(Name) + "\"");
}

[[gnu::cold, gnu::noinline]] void ReportPlace(TXmlNode* n, const char* Where) {
  n->DoDebugOut(n, wsFail, "cannot write " + UTF8String(n->ElementTypeName()) + Where);
}

}  // namespace

// What a save checks as it writes: each name and each text once (they are
// symbols, shared by every node that has them; most documents repeat their
// names, blanks and many values) and the entities the document declares,
// looked up when a text first refers to one. What is learnt of a text stays
// with its symbol, so a document saved again is checked only where it
// changed.
class TsdWriteCheck {
 public:
  explicit TsdWriteCheck(TPlainXml* Doc) : FDoc(Doc), FTable(Doc ? Doc->SymbolTable() : nullptr) {}
  // The symbol of ID, which holds what was learnt; null for an id that
  // names none.
  const TsdSymbol* Symbol(Integer ID) const { return FTable ? FTable->Symbol(ID) : nullptr; }
  static std::string_view View(const TsdSymbol* S) { return S ? S->View() : std::string_view(); }
  static bool NameOk(const TsdSymbol* S) {
    if (!S) return false;
    Word& k = S->FWriteChecks;
    if (!(k & kNameKnown)) k |= kNameKnown | (sdIsXmlName(S->View()) ? kNameOk : 0);
    return k & kNameOk;
  }
  // Places: 0 content, 1 a value in double quotes, 2 in apostrophes.
  // Whether the text is known to need neither escapes nor a report there:
  // 0 when not, else kClean, with kNoLineFeed when it holds no line break
  // (written as it is in any line-end style).
  static constexpr unsigned kClean = 1, kNoLineFeed = 2;
  static unsigned KnownClean(const TsdSymbol* S, int Place) {
    if (!S || (S->FWriteChecks >> (2 + 2 * Place) & 3) != 3) return 0;
    return kClean | (S->FWriteChecks & kLineFeedFree ? kNoLineFeed : 0);
  }
  static void Learn(const TsdSymbol* S, int Place, bool Clean) {
    if (!S) return;
    S->FWriteChecks |= static_cast<Word>((Clean ? 3 : 1) << (2 + 2 * Place));
    if (S->View().find('\n') == std::string_view::npos) S->FWriteChecks |= kLineFeedFree;
  }
  bool Declared(std::string_view Name) {
    if (!FEntitiesRead) {
      FEntitiesRead = true;
      if (TsdDocType* t = FDoc ? FDoc->DocType() : nullptr) {
        FEntities = t->Entities();
        // Entities of an external subset or a parameter entity's text are
        // not known here: every name may be one of them.
        FExternal = t->HasExternalParts();
      }
    }
    return FExternal || FEntities.count(UTF8String(Name)) > 0;
  }
  TsdReferenceTest Test() {
    return [this](std::string_view n) { return Declared(n); };
  }

 private:
  TPlainXml* FDoc;
  TsdSymbolTable* FTable;
  bool FEntitiesRead = false;
  bool FExternal = false;
  TsdEntityMap FEntities;
};

namespace {

// Stored text (the symbol ID) as it must stand in content (Quote 0) or in
// an attribute value in that quote; false when it holds a character XML
// cannot carry.
[[gnu::noinline]] bool PutNewXmlText(TXmlOut& o, const TsdSymbol* s, std::string_view v, TsdEolStyle eol, char Quote,
                                    TsdWriteCheck& chk, int place) {
  bool high;
  if (sdScanXmlText(v, Quote ? Quote : ']', high) == v.size()) {
    o.PutText(v, eol);
    bool ok = !high || sdIsXmlChars(v);
    chk.Learn(s, place, ok);
    return ok;
  }
  TsdXmlTextRepair r = sdRepairXmlText(v, Quote, chk.Test(), [&](std::string_view p) { o.PutText(p, eol); });
  // Text whose marks are all references written as they are (most) is
  // written as it is next time too.
  // (Not one whose references stand for entities a later save may no
  // longer declare.)
  chk.Learn(s, place, !r.Escaped && !r.Unwritable && !r.Declared);
  return !r.Unwritable;
}

[[gnu::always_inline]] inline bool PutXmlText(TXmlOut& o, const TsdSymbol* s, std::string_view v, TsdEolStyle eol, char Quote,
                                              TsdWriteCheck& chk) {
  const int place = Quote == 0 ? 0 : Quote == '"' ? 1 : 2;
  if (unsigned k = chk.KnownClean(s, place)) [[likely]] {
    if (k & TsdWriteCheck::kNoLineFeed) o.Put(v);
    else o.PutText(v, eol);
    return true;
  }
  return PutNewXmlText(o, s, v, eol, Quote, chk, place);
}

// The duplicates among the attributes from the First-th on (the ones
// before were compared pairwise).
[[gnu::noinline]] void CheckDuplicates(TsdContainerNode* e, Integer Count, TsdSymbolTable* symbols, size_t First) {
  TsdNodeList& nodes = e->Nodes();
  std::vector<std::pair<Integer, TsdAttribute*>> ids;
  std::vector<size_t> ordinal;
  for (Integer i = 0; i < Count; ++i)
    if (TXmlNode* n = nodes.GetItems(i); n->Is<TsdAttribute>())
      ids.push_back({static_cast<TsdAttribute*>(n)->NameID(), static_cast<TsdAttribute*>(n)});
  for (size_t i = 0; i < ids.size(); ++i) ordinal.push_back(i);
  std::stable_sort(ordinal.begin(), ordinal.end(), [&](size_t a, size_t b) { return ids[a].first < ids[b].first; });
  for (size_t k = 1; k < ordinal.size(); ++k)
    if (size_t i = ordinal[k]; ids[i].first == ids[ordinal[k - 1]].first && ids[i].first > 0 && i >= First)
      ReportDuplicate(ids[i].second, symbols ? symbols->GetView(ids[i].first) : std::string_view());
}

// The start tag's part: attributes as ` name="value"` with their stored
// quote (no blank after preserved white space), and that white space.
void PutAttributes(TXmlOut& o, TsdContainerNode* e, Integer Count, TsdSymbolTable* symbols, TsdEolStyle eol,
                   TsdWriteCheck& chk) {
  TsdNodeList& nodes = e->Nodes();
  if (Count > nodes.Count()) Count = nodes.Count();
  // Names are symbols: equal names have equal ids. Most tags have a few
  // attributes, whose ids are compared pairwise.
  constexpr Integer kFew = 16;
  Integer ids[kFew];
  Integer attributes = 0;
  // Preserved white space stands in for the blank before an attribute.
  bool afterBlank = false;
  for (Integer i = 0; i < Count; ++i) {
    TXmlNode* n = nodes.GetItems(i);
    if (n->Is<TsdAttribute>()) {
      auto* a = static_cast<TsdAttribute*>(n);
      if (attributes < kFew) {
        Integer id = a->NameID();
        for (Integer k = 0; k < attributes; ++k)
          if (ids[k] == id && id > 0) {
            ReportDuplicate(a, symbols->GetView(id));
            break;
          }
        ids[attributes] = id;
      }
      ++attributes;
      if (!afterBlank) o.Put(' ');
      afterBlank = false;
      const TsdSymbol* named = chk.Symbol(a->NameID());
      std::string_view name = chk.View(named);
      if (!chk.NameOk(named))
        ReportName(a, name, "attribute");
      o.Put(name);
      o.Put('=');
      char quote = a->ValueQuote() == qsApos ? '\'' : '"';
      o.Put(quote);
      const TsdSymbol* value = chk.Symbol(a->ValueID());
      if (!PutXmlText(o, value, value ? value->View() : a->ValueView(), eol, quote, chk))
        ReportUnwritable(a, "character XML cannot carry");
      o.Put(quote);
    } else if (n->Is<TsdCharData>()) {
      std::string_view v = static_cast<TsdCharData*>(n)->GetCoreView();
      if (!AllBlank(v)) ReportUnwritable(n, "text inside a start tag");
      o.PutText(v, eol);
      afterBlank = !v.empty();
    } else {
      ReportPlace(n, " inside a start tag");
      afterBlank = false;
    }
  }
  if (attributes > kFew) CheckDuplicates(e, Count, symbols, kFew);
}

}  // namespace

void TsdElement::WriteStream(TStream* S) {
  // An explicit stack: trees built through the API may be deeper than any
  // parse would allow.
  struct Frame {
    TsdElement* E;
    Integer Next;
    bool Sub;
  };
  TPlainXml* doc = Document();
  TsdSymbolTable* symbols = doc ? doc->SymbolTable() : nullptr;
  TsdEolStyle eolStyle = GetEolStyle();
  bool readable = GetXmlFormat() == xfReadable;
  bool progress = doc && Assigned(doc->OnProgress());
  UTF8String eol = GetEndOfLine();
  std::string_view directClose = doc ? std::string_view(doc->DirectCloseTag()) : std::string_view("/>");
  auto nameOf = [&](TsdElement* e) {
    return symbols ? symbols->GetView(e->FNameID) : std::string_view();
  };
  TsdWriteCheck chk(doc);
  TXmlOut o(S);
  std::vector<Frame> stack;
  auto open = [&](TsdElement* e) -> bool {
    bool sub = e->HasSubContainers();
    if (readable) o.Put(e->GetIndent());
    o.Put('<');
    const TsdSymbol* named = chk.Symbol(e->FNameID);
    std::string_view name = chk.View(named);
    if (!chk.NameOk(named))
      ReportName(e, name, "element");
    o.Put(name);
    PutAttributes(o, e, e->FDirectNodeCount, symbols, eolStyle, chk);
    // A nameless element's short form "</>" would read back as an end tag.
    if (e->FNodes.Count() <= e->FDirectNodeCount && e->GetNodeClosingStyle() == ncClose && e->FNameID != 0) {
      o.Put(directClose);
      o.Put(eol);
      return false;
    }
    o.Put('>');
    stack.push_back({e, e->FDirectNodeCount, sub});
    return true;
  };
  open(this);
  while (!stack.empty()) {
    Frame& f = stack.back();
    TsdElement* e = f.E;
    if (f.Next >= e->FNodes.Count()) {
      if (f.Sub && readable) o.Put(e->GetIndent());
      o.Put("</");
      o.Put(nameOf(e));
      o.Put('>');
      o.Put(eol);
      if (progress) {
        TStream* d = o.Direct();
        e->DoProgress(d->Position());
      }
      stack.pop_back();
      continue;
    }
    Integer i = f.Next++;
    bool sub = f.Sub;
    TXmlNode* n = static_cast<TXmlNode*>(e->FNodes.List()[i]);
    TsdElementType t = n->ElementType();
    // Text and white space, not comments, sections or instructions.
    bool isChar = t == xeCharData || t == xeWhiteSpace || t == xeQuotedText;
    if (i == e->FDirectNodeCount && !isChar) o.Put(eol);
    if (isChar && i > e->FDirectNodeCount && sub && readable) o.Put(e->GetIndent());
    if (t == xeElement && n->Is<TsdElement>()) {
      open(static_cast<TsdElement*>(n));
    } else if (IsPlainText(n)) {
      auto* c = static_cast<TsdCharData*>(n);
      const TsdSymbol* text = chk.Symbol(c->ValueID());
      if (!PutXmlText(o, text, text ? text->View() : c->GetCoreView(), eolStyle, 0, chk))
        ReportUnwritable(n, "character XML cannot carry");
    } else {
      switch (t) {
        case xeComment: case xeCData: case xeInstruction: break;
        default:
          // Reads back as another kind of node, or not at all.
          ReportPlace(n, " inside an element");
      }
      n->WriteStream(o.Direct());
    }
    if (isChar && sub) o.Put(eol);
  }
  o.Flush();
}

// ---------------------------------------------------------------------------
// Declarations and the document type

void TsdDeclaration::SetPseudoAttribute(const UTF8String& AName, const UTF8String& AValue) {
  if (TsdAttribute* a = GetAttributeByName(AName)) {
    a->SetValue(AValue);
    return;
  }
  TsdAttribute* a = AttributeAdd(AName, AValue);
  if (!a) return;
  auto rank = [](const UTF8String& n) { return n == "version" ? 0 : n == "encoding" ? 1 : n == "standalone" ? 2 : 3; };
  const int mine = rank(AName);
  const Integer at = NodeIndexOf(a);
  Integer target = at;
  for (Integer i = 0; i < at && target == at; ++i) {
    TXmlNode* n = FNodes.GetItems(i);
    if (n->ElementType() == xeAttribute && rank(n->GetName()) > mine) target = i;
  }
  for (Integer i = at; i > target; --i) NodeExchange(i, i - 1);
}

TXmlNode* TsdDeclaration::ParseStream(TsdXmlParser* P) {
  // The attributes at hand in one go, as an element's (the rest, from the
  // first that would report or read on, piece by piece).
  char c;
  if (!(Document() && P->Current() < P->TextEnd() && ScanAttributes(P, P->Current(), c))) c = ParseAttributeList(P);
  char n = c == '?' ? P->NextChar() : c;
  if (c == '?' && n == '>') {
    // One line break after the declaration belongs to it (it writes one).
    if (ElementType() == xeDeclaration) {
      char x = P->NextChar();
      if (x != '\n' && !(x == 0 && P->EndOfStream())) P->MoveBack();
    }
  } else {
    DoDebugOut(this, wsWarn,
               "illegal end tag (\"" + UTF8String(n ? UTF8String(1, n) : UTF8String()) + "\") at line " +
                   Pos(P->GetLineNumber()) + " (streampos " + Pos(P->GetPosition()) + ")");
  }
  DoProgress(P->GetPosition());
  return this;
}

void TsdContainerNode::WriteAttributeList(TStream* S, Integer Count) {
  TPlainXml* doc = Document();
  TsdWriteCheck chk(doc);
  TXmlOut o(S, 256);
  PutAttributes(o, this, Count, doc ? doc->SymbolTable() : nullptr, GetEolStyle(), chk);
  o.Flush();
}

namespace {
// A declaration other processors take: version, then encoding and
// standalone when present, each in its form.
void CheckDeclaration(TsdDeclaration* d) {
  int last = -1;
  for (Integer i = 0; i < d->GetDirectNodeCount(); ++i) {
    TXmlNode* n = d->GetNodes(i);
    if (!n->Is<TsdAttribute>()) continue;
    UTF8String name = n->GetName(), v = n->GetValue();
    int rank = name == "version" ? 0 : name == "encoding" ? 1 : name == "standalone" ? 2 : 3;
    bool ok = rank < 3 && rank > last && (rank == 0 || last >= 0);
    auto is = [&](auto pred, size_t from) {
      for (size_t k = from; k < v.size(); ++k)
        if (!pred(v[k])) return false;
      return v.size() > from;
    };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    auto encChar = [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    };
    if (rank == 0) ok = ok && v.size() > 2 && v.compare(0, 2, "1.") == 0 && is(digit, 2);
    else if (rank == 1) ok = ok && is(encChar, 0) && ((v[0] >= 'a' && v[0] <= 'z') || (v[0] >= 'A' && v[0] <= 'Z'));
    else if (rank == 2) ok = ok && (v == "yes" || v == "no");
    if (!ok) {
      d->DoDebugOut(n, wsFail, "invalid declaration: " + Shown(name) + "=\"" + Shown(v) + "\"");
      return;
    }
    last = rank;
  }
  if (last < 0) d->DoDebugOut(d, wsFail, "invalid declaration: no version");
}
}  // namespace

void TsdDeclaration::WriteStream(TStream* S) {
  if (ElementType() == xeDeclaration) CheckDeclaration(this);
  Out(S, GetIndent());
  Out(S, "<?xml");
  WriteAttributeList(S, FDirectNodeCount);
  Out(S, "?>");
  Out(S, GetSeparator());
}

void TsdStyleSheet::WriteStream(TStream* S) {
  Out(S, GetIndent());
  Out(S, "<?xml-stylesheet");
  WriteAttributeList(S, FDirectNodeCount);
  Out(S, "?>");
  Out(S, GetEndOfLine());
}

}  // namespace qn
