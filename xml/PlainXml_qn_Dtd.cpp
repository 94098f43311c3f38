// The document type and the markup declarations of its internal subset:
// reading, writing, and the entity table they give.
#include <cstring>

#include "xml/PlainXml_qn.h"

namespace qn {

namespace {

// Decimal text of a stream position or line number for the messages below.
std::string DtdPos(Int64 v) { return std::to_string(v); }

// An empty view writes nothing, so WriteBuffer is never called with a zero length.
void DtdOut(TStream* S, std::string_view v) {
  if (!v.empty()) S->WriteBuffer(v.data(), static_cast<Integer>(v.size()));
}

std::string_view DtdTrim(std::string_view s) {
  // Blanks are tab, line feed, carriage return and space; "\t a b\r\n" trims to "a b".
  auto blank = [](char c) { return c == 9 || c == 10 || c == 13 || c == 32; };
  size_t a = 0, b = s.size();
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// The same four blank characters as DtdTrim uses.
bool DtdBlank(char c) { return c == 9 || c == 10 || c == 13 || c == 32; }

// Reports at wsWarn with the parser's position; the callers read no further into the declaration
// afterwards.
[[gnu::noinline]] void ReportIllegalTag(TXmlNode* n, const UTF8String& what, TsdXmlParser* P) {
  n->DoDebugOut(n, wsWarn, "illegal tag (\"" + what + "\") at pos " + DtdPos(P->GetPosition()));
}

// A zero character gives empty quotes, which is how an end of the stream is reported.
[[gnu::noinline]] void DtdReportEndTag(TXmlNode* n, TsdWarnStyle w, char c, TsdXmlParser* P) {
  n->DoDebugOut(n, w,
                "illegal end tag (\"" + (c ? UTF8String(1, c) : UTF8String()) + "\") at line " +
                    DtdPos(P->GetLineNumber()) + " (streampos " + DtdPos(P->GetPosition()) + ")");
}

// Marks the parser as ended early, then reports at wsFail.
[[gnu::noinline]] void DtdReportPremature(TXmlNode* n, TsdXmlParser* P) {
  P->FPrematureEnd = true;
  n->DoDebugOut(n, wsFail, "stream terminated prematurely at pos " + DtdPos(P->GetPosition()));
}

// A word of a declaration: up to a blank, a quote or the end of the
// declaration (at least the character already read, so reading always moves
// on).
UTF8String ReadWord(TsdXmlParser* P, char first, const char* stops) {
  UTF8String w(1, first);
  for (;;) {
    char c = P->NextChar();
    // At the end of the stream the word read so far is the result.
    if (c == 0 && P->EndOfStream()) return w;
    // The stopping character is pushed back for the caller to see. std::strchr also finds the
    // terminator for a zero character, so a zero read before the end of the stream ends the word
    // too.
    if (DtdBlank(c) || std::strchr(stops, c)) {
      P->MoveBack();
      return w;
    }
    w += c;
  }
}

// The character "&#...;" names at its '&' (S[At]), with the reference's
// length; -1 when it names none that XML text may hold.
Int64 CharacterReferenceAt(std::string_view s, size_t at, size_t& len) {
  // i points just past "&#".
  size_t i = at + 2;
  // "&#9;" is the shortest reference, four characters, so anything shorter, or a '&' not followed
  // by '#', names nothing; this also keeps s[i] below within the view.
  if (s.size() < at + 4 || s[at + 1] != '#') return -1;
  int base = 10;
  // Only a lowercase 'x' starts hex: "&#X41;" fails at 'X', which is no digit.
  if (s[i] == 'x') {
    base = 16;
    ++i;
  }
  // digits marks the first digit, so "&#;" and "&#x;" are rejected below.
  size_t digits = i;
  UInt64 v = 0;
  for (; i < s.size() && s[i] != ';'; ++i) {
    char c = s[i];
    int d = c >= '0' && c <= '9' ? c - '0'
            : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
    if (d < 0) return -1;
    v = v * static_cast<UInt64>(base) + static_cast<UInt64>(d);
    // Stopping once the value passes 0x10FFFF keeps a long digit run from overflowing UInt64.
    if (v > 0x10FFFF) return -1;
  }
  // No ';' before the end, or no digit at all, names nothing.
  if (i >= s.size() || i == digits) return -1;
  // The characters the XML Char production allows; surrogates, most control characters, 0xFFFE and
  // 0xFFFF are rejected.
  bool allowed = v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
                 v >= 0x10000;
  if (!allowed) return -1;
  // Example: "&#x41;" at 0 stops at ';' with i = 5, so len is 6 and the result is 65.
  len = i + 1 - at;
  return static_cast<Int64>(v);
}

// Encodes a code point as UTF-8 in one to four bytes; its caller passes only values
// CharacterReferenceAt accepted, at most 0x10FFFF.
void AppendCharacter(UTF8String& r, UInt64 c) {
  if (c < 0x80) {
    r += static_cast<char>(c);
  } else if (c < 0x800) {
    // Example: 0xE9 gives 0xC3 then 0xA9.
    r += static_cast<char>(0xC0 | (c >> 6));
    r += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    r += static_cast<char>(0xE0 | (c >> 12));
    r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    r += static_cast<char>(0xF0 | (c >> 18));
    r += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

UTF8String sdEntityReplacementText(std::string_view Literal) {
  // The character references of an entity's literal stand for their
  // characters from the declaration on: "&#60;" in it is markup where the
  // entity is used. References to other entities stay as they are written
  // until then.
  UTF8String r;
  // from is where the text not yet copied into r begins.
  size_t from = 0;
  for (size_t amp = Literal.find("&#"); amp != std::string_view::npos; amp = Literal.find("&#", amp + 1)) {
    size_t len = 0;
    Int64 c = CharacterReferenceAt(Literal, amp, len);
    // A "&#" that names no allowed character stays in the text as written.
    if (c < 0) continue;
    r.append(Literal.data() + from, amp - from);
    AppendCharacter(r, static_cast<UInt64>(c));
    from = amp + len;
    // The loop's find starts at amp + 1, so setting amp to from - 1 resumes right after the
    // reference: in "a&#60;b" amp is 1 and len 5, r becomes "a<" and the search goes on at 6.
    amp = from - 1;
  }
  // The tail after the last replaced reference, or the whole literal when none was replaced.
  r.append(Literal.data() + from, Literal.size() - from);
  return r;
}

// ---------------------------------------------------------------------------
// Document type

TXmlNode* TsdDocType::ParseStream(TsdXmlParser* P) {
  std::string_view b;
  // SkipBlanks returns the first non-blank character and hands the run it skipped back in b.
  char c = P->SkipBlanks(b);
  FBlanks[0] = UTF8String(b);
  // That character starts the name, so it is pushed back; a zero result is not.
  if (c) P->MoveBack();
  // The name is kept as a symbol id.
  FNameID = AddString(DtdTrim(P->ReadViewUntilBlankOrEndTag()));
  c = P->SkipBlanks(b);
  UTF8String afterName(b);
  // The stream ended after the name: reported, and the node stays as parsed so far.
  if (c == 0 && P->EndOfStream()) {
    DtdReportPremature(this, P);
    return this;
  }
  // Without an external id the blanks after the name go to FBlanks[4] instead, and FBlanks[1]
  // keeps a single space.
  FBlanks[1] = " ";
  // Anything but '>' or '[' after the name must be SYSTEM or PUBLIC.
  if (c != '>' && c != '[') {
    P->MoveBack();
    FBlanks[1] = afterName;
    bool isPublic = false;
    if (P->CheckString("SYSTEM")) {
      ExternalID()->SetCoreValue("SYSTEM");
    } else if (P->CheckString("PUBLIC")) {
      ExternalID()->SetCoreValue("PUBLIC");
      isPublic = true;
    } else {
      // An unknown keyword is read up to a blank, '>' or '[' for the message, and parsing of the
      // document type ends there.
      ReportIllegalTag(this, ReadWord(P, P->NextChar(), ">["), P);
      return this;
    }
    // FBlanks[2] holds the blanks between the keyword and the first literal.
    c = P->SkipBlanks(b);
    FBlanks[2] = UTF8String(b);
    if (c) P->MoveBack();
    // A public id comes before the system literal, with FBlanks[3] between them.
    if (isPublic) {
      PubIDLiteral()->ParseStream(P);
      c = P->SkipBlanks(b);
      FBlanks[3] = UTF8String(b);
      if (c) P->MoveBack();
    }
    SystemLiteral()->ParseStream(P);
    // FBlanks[4] holds the blanks after the last literal; c is then '[', '>' or anything else.
    c = P->SkipBlanks(b);
    FBlanks[4] = UTF8String(b);
  } else {
    FBlanks[4] = afterName;
  }
  // Cleared first, so a document type without a subset keeps no blanks from an earlier parse.
  FBlanks[5].clear();
  // Set even for an empty "[]", so a preserving writer can put the brackets back.
  FHasSubset = c == '[';
  if (c == '[') {
    // The kinds the internal subset may hold while parsing.
    static const TSet<TsdElementType> allowed{xeCharData,   xeComment,  xeDtdElement,  xeDtdAttList,
                                              xeDtdEntity, xeDtdNotation, xeInstruction};
    ParseElementList(P, allowed);
    // FBlanks[5] holds the blanks between the subset and the closing '>'.
    c = P->SkipBlanks(b);
    FBlanks[5] = UTF8String(b);
  }
  // Anything but '>' is reported: as a premature end when the stream is over, otherwise as an
  // illegal tag naming that character.
  if (c != '>') {
    if (c == 0 && P->EndOfStream()) DtdReportPremature(this, P);
    else ReportIllegalTag(this, UTF8String(1, c), P);
  }
  DoProgress(P->GetPosition());
  return this;
}

void TsdDocType::ParseIntermediateData(TsdXmlParser* P) {
  // Between the declarations: blanks (all kept when preserving, so that the
  // subset writes back unchanged) and stray words such as parameter-entity
  // references, up to the next "<" or "]" (consumed).
  bool keep = GetPreserveWhiteSpace();
  TPlainXml* doc = Document();
  for (;;) {
    std::string_view b;
    char c = P->SkipBlanks(b);
    // Without preserving, blank runs are dropped and the writer lays out the subset itself.
    if (!b.empty() && keep) {
      auto* w = new TsdWhiteSpace(doc);
      w->SetCoreView(b);
      AddParsed(w);
    }
    // At the end of the stream it returns without a report.
    if (c == 0 && P->EndOfStream()) return;
    if (c == '<' || c == ']') return;
    auto* t = new TsdCharData(doc);
    // Stray words stop at blanks, '<' and ']', so "%ents;" becomes one character-data node; only
    // word nodes get the DoNodeNew and DoNodeLoaded events here.
    t->SetCoreValue(ReadWord(P, c, "<]"));
    AddParsed(t);
    DoNodeNew(t);
    DoNodeLoaded(t);
  }
}

void TsdDocType::CheckParts(const UTF8String& Ext) {
  UTF8String name = GetName();
  // Messages quote at most the first 64 bytes of the offending text.
  if (!sdIsXmlName(name)) DoDebugOut(this, wsFail, "invalid name \"" + name.substr(0, 64) + "\"");
  // An empty id means the document type has no external id and is accepted.
  if (!Ext.empty() && Ext != "SYSTEM" && Ext != "PUBLIC")
    DoDebugOut(this, wsFail, "invalid external id \"" + Ext.substr(0, 64) + "\"");
  // A literal cannot hold its own quote; a public id only its few characters.
  auto literal = [&](TsdQuotedText* q, bool pub) {
    UTF8String v = q->GetCoreValue();
    // A literal passes when it holds no character of its own quote style and sdIsXmlText accepts
    // it.
    bool ok = v.find(q->QuoteStyle() == qsApos ? '\'' : '"') == UTF8String::npos && sdIsXmlText(v);
    // Each byte of a public id must be a letter, digit or one of the listed marks; the zero test
    // is needed because std::strchr would find the terminator for it.
    for (char c : v)
      if (pub && !(c != 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   std::strchr(" \r\n-'()+,./:=?;!*#@$_%", c))))
        ok = false;
    if (!ok) DoDebugOut(q, wsFail, pub ? "invalid public id" : "invalid system literal");
  };
  // The system literal is checked for both kinds of id, the public id only for PUBLIC.
  if (Ext == "SYSTEM" || Ext == "PUBLIC") literal(SystemLiteral(), false);
  if (Ext == "PUBLIC") literal(PubIDLiteral(), true);
  // The internal subset holds markup declarations, comments, instructions,
  // blanks and references to parameter entities ("%name;"), nothing else.
  for (Integer i = 0; i < FNodes.Count(); ++i) {
    TXmlNode* n = FNodes.GetItems(i);
    switch (n->ElementType()) {
      case xeDtdElement: case xeDtdAttList: case xeDtdEntity: case xeDtdNotation: case xeComment:
      case xeInstruction:
        break;
      case xeWhiteSpace: case xeCharData: {
        std::string_view v = static_cast<TsdCharData*>(n)->GetCoreView();
        // Example: "%ents;" is not blank, but it is 6 long, starts with '%', ends with ';' and
        // "ents" is an XML name, so it passes; "%;" fails.
        bool blank = v.find_first_not_of(" \t\r\n") == std::string_view::npos;
        bool reference = v.size() > 2 && v.front() == '%' && v.back() == ';' && sdIsXmlName(v.substr(1, v.size() - 2));
        if (!blank && !reference) DoDebugOut(n, wsFail, "text inside the document type");
        break;
      }
      default:
        // Other kinds are only reported here; WriteStream goes on to write them.
        DoDebugOut(n, wsFail, "cannot write " + UTF8String(n->ElementTypeName()) + " inside the document type");
    }
  }
}

void TsdDocType::WriteStream(TStream* S) {
  bool keep = GetPreserveWhiteSpace();
  auto blank = [&](int i, const char* standard) {
    // Preserving writes the parsed blanks with line ends in the document's style; otherwise the
    // standard text is written.
    return keep ? sdUnNormaliseEol(FBlanks[i], GetEolStyle()) : UTF8String(standard);
  };
  UTF8String out = GetIndent() + "<!DOCTYPE" + blank(0, " ") + GetName();
  // A missing external-id node reads as an empty id.
  UTF8String ext = FExternalID ? FExternalID->GetCoreValue() : UTF8String();
  // Checked before anything is written.
  CheckParts(ext);
  if (ext == "SYSTEM") {
    out += blank(1, " ") + "SYSTEM" + blank(2, " ") + SystemLiteral()->WriteToString();
  } else if (ext == "PUBLIC") {
    out += blank(1, " ") + "PUBLIC" + blank(2, " ") + PubIDLiteral()->WriteToString() + blank(3, " ") +
           SystemLiteral()->WriteToString();
  }
  // Example without preserving or external id: "<!DOCTYPE root " followed by "[" or ">".
  out += blank(4, " ");
  DtdOut(S, out);
  // An empty parsed subset is written as "[]" only when preserving.
  if (FNodes.Count() > 0 || (keep && FHasSubset)) {
    DtdOut(S, "[");
    // GetEndOfLine is empty unless the format is readable, so compact output puts the first
    // declaration right after "[".
    DtdOut(S, GetEndOfLine());
    for (Integer i = 0; i < FNodes.Count(); ++i) {
      TXmlNode* n = FNodes.GetItems(i);
      n->WriteStream(S);
      // Words between declarations stand on their own line when laid out.
      if (!keep && n->ElementType() == xeCharData) DtdOut(S, GetEndOfLine());
    }
    DtdOut(S, "]");
    // By default nothing stands between "]" and ">".
    DtdOut(S, blank(5, ""));
  }
  DtdOut(S, ">");
  DtdOut(S, GetEndOfLine());
}

TsdEntityMap TsdDocType::Entities() const {
  TsdEntityMap m;
  for (Integer i = 0; i < FNodes.Count(); ++i) {
    TXmlNode* n = FNodes.GetItems(i);
    // A node must both report xeDtdEntity and be a TsdDtdEntity; parameter entities, and external
    // ones without a literal, give no entry.
    if (n->ElementType() != xeDtdEntity || !n->Is<TsdDtdEntity>()) continue;
    auto* e = static_cast<TsdDtdEntity*>(n);
    if (e->IsParameter()) continue;
    // The value is the replacement text, with character references already turned into characters.
    if (TsdQuotedText* lit = e->Literal())
      m.emplace(e->EntityName(), sdEntityReplacementText(lit->GetCoreValue()));  // the first one counts
  }
  return m;
}

bool TsdDocType::HasExternalParts() const {
  // Any non-empty external id counts.
  if (FExternalID && !FExternalID->GetCoreValue().empty()) return true;
  for (Integer i = 0; i < FNodes.Count(); ++i) {
    TXmlNode* n = FNodes.GetItems(i);
    // A word in the subset beginning with '%' is a parameter-entity reference, which counts
    // whatever that entity holds.
    if (n->ElementType() == xeCharData) {
      std::string_view v = static_cast<TsdCharData*>(n)->GetCoreView();
      if (!v.empty() && v[0] == '%') return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Markup declarations

TXmlNode* TsdDtdElement::ParseStream(TsdXmlParser* P) {
  std::string_view b;
  char c = P->SkipBlanks(b);
  FBlanks[0] = UTF8String(b);
  if (c) P->MoveBack();
  // As for the document type: blanks before the name in FBlanks[0], the name as a symbol id,
  // blanks after it in FBlanks[1].
  FNameID = AddString(DtdTrim(P->ReadViewUntilBlankOrEndTag()));
  c = P->SkipBlanks(b);
  FBlanks[1] = UTF8String(b);
  if (c == 0 && P->EndOfStream()) {
    DtdReportPremature(this, P);
    return this;
  }
  // Puts back the first character of the content so ParseContent reads it.
  P->MoveBack();
  ParseContent(P);
  DoProgress(P->GetPosition());
  return this;
}

void TsdDtdElement::ParseContent(TsdXmlParser* P) {
  // Up to the ">" outside quotes: an attribute default may hold one.
  UTF8String text;
  // quote is the open quote character, zero outside quotes.
  char quote = 0;
  for (;;) {
    char c = P->NextChar();
    if (c == 0 && P->EndOfStream()) {
      DtdReportPremature(this, P);
      break;
    }
    if (quote) {
      // Only the same character closes: an apostrophe inside double quotes is plain text.
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      // The closing '>' is consumed and left out of the text.
      break;
    }
    text += c;
  }
  // Example: the content b CDATA "x>y"> gives one character-data node holding b CDATA "x>y"; an
  // empty content adds no node.
  if (!text.empty()) {
    auto* t = new TsdCharData(Document());
    t->SetCoreValue(text);
    AddParsed(t);
  }
}

void TsdDtdEntity::ParseContent(TsdXmlParser* P) { ParseQuotedTextList(P); }

void TsdDtdEntity::ParseQuotedTextList(TsdXmlParser* P) {
  bool keep = GetPreserveWhiteSpace();
  TPlainXml* doc = Document();
  for (;;) {
    std::string_view b;
    char c = P->SkipBlanks(b);
    // One space between two pieces is what the writer puts there; any other
    // run, and any blank before the end, is kept when preserving.
    bool last = c == '!' || c == '/' || c == '>' || (c == 0 && P->EndOfStream());
    // Example: in SYSTEM  "a.dtd" > the two spaces after SYSTEM draw a hint and the space before
    // '>' counts as last; both become white-space nodes only when preserving.
    if (!b.empty() && (b != " " || last)) {
      UTF8String blanks(b);
      if (b != " ")
        DoDebugOut(this, wsHint,
                   "non-default chardata at line " + DtdPos(P->GetLineNumber()) + " (pos " + DtdPos(P->GetPosition()) + ")");
      if (keep) {
        auto* w = new TsdWhiteSpace(doc);
        w->SetCoreValue(blanks);
        AddParsed(w);
      }
    }
    // The stream ended inside the declaration: reported as an illegal end tag with empty quotes.
    if (c == 0 && P->EndOfStream()) {
      DtdReportEndTag(this, wsFail, 0, P);
      return;
    }
    if (c == '!' || c == '/' || c == '>') {
      // '>' ends the declaration normally; '!' or '/' is reported first.
      if (c != '>') DtdReportEndTag(this, wsFail, c, P);
      return;
    }
    if (c == '"' || c == '\'') {
      // The quote is put back so TsdQuotedText::ParseStream reads the literal from its opening
      // quote.
      P->MoveBack();
      auto* q = new TsdQuotedText(doc);
      AddParsed(q);
      DoNodeNew(q);
      q->ParseStream(P);
      DoNodeLoaded(q);
    } else {
      // "%", SYSTEM, PUBLIC, NDATA and names stay as words.
      auto* w = new TsdCharData(doc);
      // Words stop at blanks, quotes, '>', '!' and '/'.
      w->SetCoreValue(ReadWord(P, c, "\"'>!/"));
      AddParsed(w);
      DoNodeNew(w);
      DoNodeLoaded(w);
    }
  }
}

void TsdDtdElement::WriteStream(TStream* S) {
  // Only the four declaration kinds can be written; any other kind throws EFilerError with the
  // stream position.
  switch (ElementType()) {
    case xeDtdElement:
    case xeDtdAttList:
    case xeDtdEntity:
    case xeDtdNotation: break;
    default:
      throw EFilerError(FromUtf8("unsupported tag (\"" + UTF8String(ElementTypeName()) + "\") at pos " +
                                 DtdPos(S->Position())));
  }
  bool keep = GetPreserveWhiteSpace();
  auto blank = [&](int i) { return keep ? sdUnNormaliseEol(FBlanks[i], GetEolStyle()) : UTF8String(" "); };
  // Without preserving, name "a" and one node "(b)*" give "<!", the keyword, " a (b)*>" and the
  // line end; with no nodes the blank after the name still stands before '>'.
  UTF8String out = GetIndent() + "<!" + Keyword() + blank(0) + GetName() + blank(1);
  TXmlNode* prev = nullptr;
  for (Integer i = 0; i < FNodes.Count(); ++i) {
    TXmlNode* n = FNodes.GetItems(i);
    // Words and literals of an entity stand one blank apart unless kept
    // white space lies between them.
    if (prev && prev->ElementType() != xeWhiteSpace && n->ElementType() != xeWhiteSpace) out += " ";
    out += n->WriteToString();
    prev = n;
  }
  out += ">";
  out += GetEndOfLine();
  DtdOut(S, out);
}

// The pieces joined as WriteStream joins them, without keyword, name or the blanks around the
// name.
UTF8String TsdDtdElement::GetValue() {
  UTF8String v;
  for (Integer i = 0; i < FNodes.Count(); ++i) {
    TXmlNode* n = FNodes.GetItems(i);
    if (i > 0 && n->ElementType() != xeWhiteSpace && FNodes.GetItems(i - 1)->ElementType() != xeWhiteSpace) v += " ";
    v += n->WriteToString();
  }
  return v;
}

// The base's data first, then the two blank runs when the source is a declaration too.
void TsdDtdElement::CopyOwnData(TXmlNode* ASource) {
  TsdElement::CopyOwnData(ASource);
  if (ASource->Is<TsdDtdElement>()) {
    auto* d = static_cast<TsdDtdElement*>(ASource);
    FBlanks[0] = d->FBlanks[0];
    FBlanks[1] = d->FBlanks[1];
  }
}

// A parameter entity has "%" where the name stands; its own name is then the first word node.
bool TsdDtdEntity::IsParameter() { return GetName() == "%"; }

UTF8String TsdDtdEntity::EntityName() {
  if (!IsParameter()) return GetName();
  // White-space nodes are passed over since only character data counts; with no word the name is
  // empty.
  for (Integer i = 0; i < FNodes.Count(); ++i)
    if (FNodes.GetItems(i)->ElementType() == xeCharData) return static_cast<TsdCharData*>(FNodes.GetItems(i))->GetCoreValue();
  return {};
}

TsdQuotedText* TsdDtdEntity::Literal() {
  // The first piece after the name (after the parameter entity's own name):
  // a literal for an internal entity, SYSTEM or PUBLIC for an external one.
  bool skipName = IsParameter();
  for (Integer i = 0; i < FNodes.Count(); ++i) {
    TXmlNode* n = FNodes.GetItems(i);
    TsdElementType t = n->ElementType();
    if (t == xeWhiteSpace) continue;
    if (skipName && t == xeCharData) {
      skipName = false;
      continue;
    }
    // The first piece left decides: for % p SYSTEM "x" the word p is skipped and SYSTEM, a word,
    // gives nullptr.
    return t == xeQuotedText ? static_cast<TsdQuotedText*>(n) : nullptr;
  }
  return nullptr;
}

UTF8String TsdDtdEntity::GetValue() {
  TsdQuotedText* lit = Literal();
  // An internal entity's value is its literal's core value as written, references unexpanded;
  // otherwise the pieces as the base joins them.
  return lit ? lit->GetCoreValue() : TsdDtdElement::GetValue();
}

// Builds the same map as TsdDocType::Entities from the given node list and replaces through the
// map overload; with duplicates the first declaration's text stays, as emplace keeps an existing
// key.
UTF8String sdReplaceString(const UTF8String& AValue, bool& HasNonStandardReferences, const TsdNodeList& DtdNodes) {
  TsdEntityMap m;
  for (Integer i = 0; i < DtdNodes.Count(); ++i) {
    TXmlNode* n = DtdNodes.GetItems(i);
    if (n->ElementType() != xeDtdEntity || !n->Is<TsdDtdEntity>()) continue;
    auto* e = static_cast<TsdDtdEntity*>(n);
    if (e->IsParameter()) continue;
    if (TsdQuotedText* lit = e->Literal()) m.emplace(e->EntityName(), sdEntityReplacementText(lit->GetCoreValue()));
  }
  return sdReplaceString(AValue, HasNonStandardReferences, m);
}

}  // namespace qn
