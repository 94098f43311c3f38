// The document's surface beyond loading and saving: top-level content, white
// space removal, walks, node and attribute factories and Base64 helpers.
#include <cstdio>

#include "xml/PlainXml_qn.h"

namespace qn {

// Walks the tree depth-first, visiting each node before its children and in list order. If Visit
// returns false, that node's children are skipped but the walk goes on with its siblings. The walk
// only descends into TsdContainerNode instances that have nodes. Example: Roots [A(B, C), D]
// visits A, B, C, D; if Visit(A) returns false, it visits A, D.
void sdWalkNodes(const TsdNodeList& Roots, const std::function<bool(TXmlNode*)>& Visit) {
  // Positions in each open list instead of asking a node for its next
  // sibling, which costs a search of the parent's list.
  struct Level {
    const TsdNodeList* List;
    // Index of the next item of List to visit; it is never moved back.
    Integer Next;
  };
  std::vector<Level> stack{{&Roots, 0}};
  while (!stack.empty()) {
    // The reference l is used only before the push_back, because a push may move the vector's
    // storage.
    Level& l = stack.back();
    // This list is finished, so pop it; the parent level resumes at its own saved Next.
    if (l.Next >= l.List->Count()) {
      stack.pop_back();
      continue;
    }
    // Next is advanced before the push, so on return to this level the walk continues with the
    // following sibling.
    TXmlNode* n = l.List->GetItems(l.Next++);
    if (Visit(n) && n->GetNodeCount() > 0 && n->Is<TsdContainerNode>())
      stack.push_back({&static_cast<TsdContainerNode*>(n)->Nodes(), 0});
  }
}

// ---------------------------------------------------------------------------
// Top-level content

TsdStyleSheet* TPlainXml::StyleSheet() {
  // Returns the first top-level stylesheet, or creates one. A new one goes at index 1 when a
  // top-level node exists, otherwise at index 0: with 0 roots it is inserted at 0, with 3 roots at
  // 1.
  if (TXmlNode* n = FRootNodes->ByType(xeStylesheet)) return static_cast<TsdStyleSheet*>(n);
  auto* s = new TsdStyleSheet(this);
  FRootNodes->Insert(FRootNodes->Count() < 1 ? FRootNodes->Count() : 1, s);
  return s;
}

UTF8String TPlainXml::CommentString() const {
  TXmlNode* c = FRootNodes->ByType(xeComment);
  // With no top-level comment the result is an empty string.
  return c ? c->GetValue() : UTF8String();
}

void TPlainXml::SetCommentString(const UTF8String& Value) {
  // An existing comment takes the new value even when it is empty, so setting "" clears it but
  // keeps the node.
  if (TXmlNode* c = FRootNodes->ByType(xeComment)) {
    c->SetValue(Value);
    return;
  }
  // An empty value never creates a comment. A new one is placed like a new stylesheet, so
  // whichever of the two is added later lands in front of the other.
  if (Value.empty()) return;
  auto* c = new TsdComment(this);
  c->SetValue(Value);
  FRootNodes->Insert(FRootNodes->Count() < 1 ? FRootNodes->Count() : 1, c);
}

TsdContainerNode* TPlainXml::GetRootContainers(Integer Index) const {
  // Index counts only top-level TsdContainerNode items; the short-circuit decrements it only on
  // those. A negative Index or one past the last container yields nullptr. Example: roots [X, E1,
  // E2] with X not a container gives Index 1 → E2.
  for (Integer i = 0; i < FRootNodes->Count(); ++i) {
    TXmlNode* n = FRootNodes->GetItems(i);
    if (n->Is<TsdContainerNode>() && Index-- == 0) return static_cast<TsdContainerNode*>(n);
  }
  return nullptr;
}

// Counts with the same test as GetRootContainers, so indexes 0 to count-1 always find a container.
Integer TPlainXml::GetRootContainerCount() const {
  Integer n = 0;
  for (Integer i = 0; i < FRootNodes->Count(); ++i)
    if (FRootNodes->GetItems(i)->Is<TsdContainerNode>()) ++n;
  return n;
}

bool TPlainXml::IsEmpty() const {
  TsdElement* r = Root();
  // The document counts as empty when it has no root element or when the root reports IsClear.
  return !r || r->IsClear();
}

// CRLF is used only for the readable format; every other format uses LF.
UTF8String TPlainXml::LineFeed() const { return FXmlFormat == xfReadable ? "\r\n" : "\n"; }

void TPlainXml::SetXmlFormat(TXmlFormatType Value) {
  if (Value == FXmlFormat) return;
  // Leaving xfPreserve strips white space once. Switching back to xfPreserve does not restore what
  // was removed.
  if (FXmlFormat == xfPreserve) RemoveWhitespace();
  FXmlFormat = Value;
}

void TPlainXml::SetPreserveWhiteSpace(bool Value) {
  // Passing false changes nothing; only true switches the format.
  if (Value) SetXmlFormat(xfPreserve);
}

void TPlainXml::RemoveWhitespace() {
  // Each list is compacted in one pass: deleting nodes one by one from the
  // middle of a long list would cost its length every time.
  auto compact = [](TsdContainerNode* c) {
    TsdNodeList& list = c->Nodes();
    Integer n = list.Count();
    // The first direct items of the list count as direct nodes, and value is the position of the
    // value node. Both are recomputed so they still point at the same surviving nodes.
    Integer direct = c->GetDirectNodeCount(), value = c->ValueIndex();
    Integer newDirect = 0, newValue = -1, kept = 0;
    std::vector<TXmlNode*> dropped;
    // Items are written back in place. Since kept never exceeds i, a write never overtakes the
    // read position.
    TXmlNode** items = list.List();
    for (Integer i = 0; i < n; ++i) {
      TXmlNode* x = items[i];
      bool drop = false;
      TClass cls = x->ClassType();
      // ClassType is compared exactly, so this catches only TsdWhiteSpace itself and not other
      // classes.
      if (cls == TsdWhiteSpace::StaticClass()) {
        drop = true;
      } else if (cls == TsdCharData::StaticClass()) {
        auto* t = static_cast<TsdCharData*>(x);
        // Text that is blank after trimming is dropped; other text keeps its trimmed core.
        // Example: list [ws, " a ", elem] with direct 2 and value 1 becomes ["a", elem] with kept
        // 2, newDirect 1, newValue 0.
        const std::string_view v = t->GetCoreView(), core = sdTrimView(v);
        if (core.empty()) drop = true;
        else if (core.size() < v.size()) t->SetCoreValue(UTF8String(core));
      }
      if (drop) {
        dropped.push_back(x);
        continue;
      }
      if (i < direct) ++newDirect;
      // If the value node is dropped, newValue stays -1.
      if (i == value) newValue = kept;
      items[kept++] = x;
    }
    c->SetCounters(kept, newDirect, newValue);
    // Dropped nodes are deleted only after the list and counters no longer refer to them.
    for (TXmlNode* x : dropped) delete x;
  };
  // All containers are gathered before any compacting. Compacting rewrites the lists the walk
  // reads and deletes nodes.
  std::vector<TsdContainerNode*> containers;
  sdWalkNodes(*FRootNodes, [&](TXmlNode* n) {
    if (n->Is<TsdContainerNode>()) containers.push_back(static_cast<TsdContainerNode*>(n));
    return true;
  });
  for (TsdContainerNode* c : containers) compact(c);
  // Top-level text goes as a whole.
  Integer kept = 0;
  std::vector<TXmlNode*> dropped;
  TXmlNode** items = FRootNodes->List();
  // At top level, any character data or white space is removed whole, not trimmed, and the list is
  // cut to the kept count.
  for (Integer i = 0, n = FRootNodes->Count(); i < n; ++i) {
    TXmlNode* x = items[i];
    if (x->ClassType() == TsdCharData::StaticClass() || x->ClassType() == TsdWhiteSpace::StaticClass()) dropped.push_back(x);
    else items[kept++] = x;
  }
  FRootNodes->Truncate(kept);
  for (TXmlNode* x : dropped) delete x;
}

void TPlainXml::ForEach(TObject* Sender, const TsdXmlNodeEvent& Method) {
  // Does nothing without a handler or a sender. Otherwise every node is passed in walk order,
  // because the visitor always returns true.
  if (!Assigned(Method) || !Sender) return;
  sdWalkNodes(*FRootNodes, [&](TXmlNode* n) {
    Method(Sender, n);
    return true;
  });
}

void TPlainXml::MoveSubNodes(const std::vector<TXmlNode*>& List, TXmlNode* FromNode, TXmlNode* ToNode) {
  // Both ends must be containers.
  if (List.empty() || !FromNode || !ToNode || !FromNode->Is<TsdContainerNode>() || !ToNode->Is<TsdContainerNode>()) return;
  auto* from = static_cast<TsdContainerNode*>(FromNode);
  auto* to = static_cast<TsdContainerNode*>(ToNode);
  std::vector<TXmlNode*> moving;
  for (TXmlNode* n : List)
    if (n && n->Parent() == FromNode && n != ToNode) moving.push_back(n);
  if (moving.empty()) return;
  // Taken out of the source list in one pass, then added in list order.
  std::sort(moving.begin(), moving.end());
  moving.erase(std::unique(moving.begin(), moving.end()), moving.end());
  std::vector<TXmlNode*> order;
  TsdNodeList& list = from->Nodes();
  // The direct and value counters of the source are recomputed as in RemoveWhitespace, so they
  // keep pointing at the nodes that remain.
  Integer direct = from->GetDirectNodeCount(), value = from->ValueIndex();
  Integer kept = 0, newDirect = 0, newValue = -1;
  TXmlNode** items = list.List();
  for (Integer i = 0, n = list.Count(); i < n; ++i) {
    TXmlNode* x = items[i];
    if (std::binary_search(moving.begin(), moving.end(), x)) {
      order.push_back(x);
      continue;
    }
    if (i < direct) ++newDirect;
    if (i == value) newValue = kept;
    items[kept++] = x;
  }
  from->SetCounters(kept, newDirect, newValue);
  // Keep the caller's order of the list.
  std::vector<TXmlNode*> byList;
  // Rebuilds the caller's order and skips repeats. Example: List [c, a, c], both children of
  // FromNode, appends c then a to ToNode.
  for (TXmlNode* n : List)
    if (std::find(order.begin(), order.end(), n) != order.end() &&
        std::find(byList.begin(), byList.end(), n) == byList.end())
      byList.push_back(n);
  for (TXmlNode* n : byList) {
    // Each node is passed to Unlink and then to NodeAdd, which appends it at the end of ToNode.
    TsdContainerNode::Unlink(n);
    to->NodeAdd(n);
  }
}

// ---------------------------------------------------------------------------
// Node factories

TXmlNode* TPlainXml::NodeNewTextTypeAttr(const UTF8String& AName, const UTF8String& AValue, TsdElementType AType,
                                          const TAttributeArray& Attributes, const TNodeArray& SubNodes) {
  // Types that cNodeClass cannot map raise an exception naming the type.
  TClass cls = cNodeClass(AType);
  if (!cls) throw Exception(u"cannot create node of type " + FromUtf8(ElementTypeName(AType)));
  // The unique_ptr frees the node if a later step throws. Release hands ownership to the caller.
  std::unique_ptr<TXmlNode> n(static_cast<TXmlNode*>(cls->Create(this)));
  n->SetName(AName);
  // An empty AValue leaves the new node's value untouched. Null attributes and sub-nodes are
  // skipped.
  if (!AValue.empty()) n->SetValue(AValue);
  for (TsdAttribute* a : Attributes)
    if (a) n->AttributeAdd(a);
  for (TXmlNode* s : SubNodes)
    if (s) n->NodeAdd(s);
  return n.release();
}

// Every NodeNew variant funnels into NodeNewTextTypeAttr. Unless given, they use element type
// xeElement, an empty value and no attributes.
TXmlNode* TPlainXml::NodeNew(const UTF8String& AName, const TNodeArray& SubNodes) {
  return NodeNewTextTypeAttr(AName, "", xeElement, {}, SubNodes);
}
TXmlNode* TPlainXml::NodeNewType(const UTF8String& AName, TsdElementType AType, const TNodeArray& SubNodes) {
  return NodeNewTextTypeAttr(AName, "", AType, {}, SubNodes);
}
TXmlNode* TPlainXml::NodeNewAttr(const UTF8String& AName, const TAttributeArray& Attributes, const TNodeArray& SubNodes) {
  return NodeNewTextTypeAttr(AName, "", xeElement, Attributes, SubNodes);
}
TXmlNode* TPlainXml::NodeNewText(const UTF8String& AName, const UTF8String& AValue, const TNodeArray& SubNodes) {
  return NodeNewTextTypeAttr(AName, AValue, xeElement, {}, SubNodes);
}
TXmlNode* TPlainXml::NodeNewTextType(const UTF8String& AName, const UTF8String& AValue, TsdElementType AType,
                                     const TNodeArray& SubNodes) {
  return NodeNewTextTypeAttr(AName, AValue, AType, {}, SubNodes);
}
TXmlNode* TPlainXml::NodeNewTextAttr(const UTF8String& AName, const UTF8String& AValue,
                                     const TAttributeArray& Attributes, const TNodeArray& SubNodes) {
  return NodeNewTextTypeAttr(AName, AValue, xeElement, Attributes, SubNodes);
}
// Integer variants pass the text from sdIntToString as the value.
TXmlNode* TPlainXml::NodeNewInt(const UTF8String& AName, Integer AValue, const TNodeArray& SubNodes) {
  return NodeNewTextTypeAttr(AName, sdIntToString(AValue), xeElement, {}, SubNodes);
}
TXmlNode* TPlainXml::NodeNewIntType(const UTF8String& AName, Integer AValue, TsdElementType AType,
                                    const TNodeArray& SubNodes) {
  return NodeNewTextTypeAttr(AName, sdIntToString(AValue), AType, {}, SubNodes);
}
TXmlNode* TPlainXml::NodeNewIntAttr(const UTF8String& AName, Integer AValue, const TAttributeArray& Attributes,
                                    const TNodeArray& SubNodes) {
  return NodeNewTextTypeAttr(AName, sdIntToString(AValue), xeElement, Attributes, SubNodes);
}
TXmlNode* TPlainXml::NodeNewIntTypeAttr(const UTF8String& AName, Integer AValue, TsdElementType AType,
                                        const TAttributeArray& Attributes, const TNodeArray& SubNodes) {
  return NodeNewTextTypeAttr(AName, sdIntToString(AValue), AType, Attributes, SubNodes);
}

// Ex variants also store the new node in ANode, so a caller can keep hold of a node built inside a
// nested SubNodes list. The return value is the same pointer.
TXmlNode* TPlainXml::NodeNewEx(const UTF8String& AName, TXmlNode*& ANode, const TNodeArray& SubNodes) {
  return ANode = NodeNew(AName, SubNodes);
}
TXmlNode* TPlainXml::NodeNewTypeEx(const UTF8String& AName, TsdElementType AType, TXmlNode*& ANode,
                                   const TNodeArray& SubNodes) {
  return ANode = NodeNewType(AName, AType, SubNodes);
}
TXmlNode* TPlainXml::NodeNewAttrEx(const UTF8String& AName, const TAttributeArray& Attributes, TXmlNode*& ANode,
                                   const TNodeArray& SubNodes) {
  return ANode = NodeNewAttr(AName, Attributes, SubNodes);
}
TXmlNode* TPlainXml::NodeNewTextEx(const UTF8String& AName, const UTF8String& AValue, TXmlNode*& ANode,
                                   const TNodeArray& SubNodes) {
  return ANode = NodeNewText(AName, AValue, SubNodes);
}
TXmlNode* TPlainXml::NodeNewTextTypeEx(const UTF8String& AName, const UTF8String& AValue, TsdElementType AType,
                                       TXmlNode*& ANode, const TNodeArray& SubNodes) {
  return ANode = NodeNewTextType(AName, AValue, AType, SubNodes);
}
TXmlNode* TPlainXml::NodeNewTextAttrEx(const UTF8String& AName, const UTF8String& AValue,
                                       const TAttributeArray& Attributes, TXmlNode*& ANode,
                                       const TNodeArray& SubNodes) {
  return ANode = NodeNewTextAttr(AName, AValue, Attributes, SubNodes);
}
TXmlNode* TPlainXml::NodeNewTextTypeAttrEx(const UTF8String& AName, const UTF8String& AValue, TsdElementType AType,
                                           const TAttributeArray& Attributes, TXmlNode*& ANode,
                                           const TNodeArray& SubNodes) {
  return ANode = NodeNewTextTypeAttr(AName, AValue, AType, Attributes, SubNodes);
}
TXmlNode* TPlainXml::NodeNewIntEx(const UTF8String& AName, Integer AValue, TXmlNode*& ANode,
                                  const TNodeArray& SubNodes) {
  return ANode = NodeNewInt(AName, AValue, SubNodes);
}
TXmlNode* TPlainXml::NodeNewIntTypeEx(const UTF8String& AName, Integer AValue, TsdElementType AType, TXmlNode*& ANode,
                                      const TNodeArray& SubNodes) {
  return ANode = NodeNewIntType(AName, AValue, AType, SubNodes);
}
TXmlNode* TPlainXml::NodeNewIntAttrEx(const UTF8String& AName, Integer AValue, const TAttributeArray& Attributes,
                                      TXmlNode*& ANode, const TNodeArray& SubNodes) {
  return ANode = NodeNewIntAttr(AName, AValue, Attributes, SubNodes);
}
TXmlNode* TPlainXml::NodeNewIntTypeAttrEx(const UTF8String& AName, Integer AValue, TsdElementType AType,
                                          const TAttributeArray& Attributes, TXmlNode*& ANode,
                                          const TNodeArray& SubNodes) {
  return ANode = NodeNewIntTypeAttr(AName, AValue, AType, Attributes, SubNodes);
}

// ---------------------------------------------------------------------------
// Attribute factories

TsdAttribute* TPlainXml::AttrText(const UTF8String& AName, const UTF8String& AValue) {
  // The unique_ptr frees the attribute if setting its name or value throws; the caller owns the
  // result.
  auto a = std::make_unique<TsdAttribute>(this);
  a->SetName(AName);
  a->SetValue(AValue);
  return a.release();
}

TsdAttribute* TPlainXml::AttrInt(const UTF8String& AName, Integer AValue) { return AttrText(AName, sdIntToString(AValue)); }

TsdAttribute* TPlainXml::AttrInt64(const UTF8String& AName, Int64 AValue) {
  return AttrText(AName, sdInt64ToString(AValue));
}

namespace {
// Formats v as uppercase hex, left-padded with zeros to digits (capped at 64), after a "$".
// Example: v 255 with digits 4 gives "$00FF"; v 0x12345 with digits 2 is not cut and gives
// "$12345".
UTF8String HexText(UInt64 v, Integer digits) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
  UTF8String d = buf;
  if (digits > 64) digits = 64;
  if (static_cast<Integer>(d.size()) < digits) d.insert(0, static_cast<size_t>(digits) - d.size(), '0');
  return "$" + d;
}
}  // namespace

TsdAttribute* TPlainXml::AttrHex(const UTF8String& AName, Integer AValue, Integer ADigits) {
  // AValue goes through Cardinal, so a negative value prints as that unsigned type rather than as
  // a sign-extended 64-bit number.
  return AttrText(AName, HexText(static_cast<Cardinal>(AValue), ADigits));
}

TsdAttribute* TPlainXml::AttrHex(const UTF8String& AName, Int64 AValue, Integer ADigits) {
  // The full 64 bits are kept, so -1 prints as sixteen F digits.
  return AttrText(AName, HexText(static_cast<UInt64>(AValue), ADigits));
}

TsdAttribute* TPlainXml::AttrFloat(const UTF8String& AName, double AValue) {
  // Defaults to 6 significant digits with scientific notation allowed.
  return AttrText(AName, sdFloatToString(AValue, 6, true));
}

TsdAttribute* TPlainXml::AttrFloat(const UTF8String& AName, double AValue, Integer SignificantDigits,
                                   bool AllowScientific) {
  return AttrText(AName, sdFloatToString(AValue, SignificantDigits, AllowScientific));
}

TsdAttribute* TPlainXml::AttrDateTime(const UTF8String& AName, TDateTime AValue) {
  // Uses the document's FSplitSecondDigits and FUseLocalBias, so all date attributes of one
  // document are formatted alike.
  return AttrText(AName, sdDateTimeToString(AValue, true, true, FSplitSecondDigits, FUseLocalBias));
}

TsdAttribute* TPlainXml::AttrBool(const UTF8String& AName, bool AValue) { return AttrText(AName, sdBoolToString(AValue)); }

// ---------------------------------------------------------------------------
// Base64

UTF8String TPlainXml::EncodeBase64(const RawByteString& Source, const UTF8String& ControlChars) {
  // The encoded text, ControlChars and a width of 76 are passed to sdAddControlChars.
  return sdAddControlChars(qn::EncodeBase64(Source), ControlChars, 76);
}

RawByteString TPlainXml::DecodeBase64(const UTF8String& Source, const TsdDebugEvent& OnDebug) {
  try {
    // Only EFilerError is caught: it gives an empty result and, when a handler is set, a wsFail
    // report with a null sender. Other exceptions propagate.
    return qn::DecodeBase64(Source);
  } catch (const EFilerError&) {
    if (Assigned(OnDebug)) OnDebug(nullptr, wsFail, "error while calculating streamlength");
    return {};
  }
}

}  // namespace qn
