// Containers: the node list with its start-tag part and value node, elements,
// declarations and the document type; copying, comparing and sorting trees
// without recursion.
#include "xml/PlainXml_qn.h"

namespace qn {


TsdContainerNode::~TsdContainerNode() = default;

// Detaches ANode from wherever it sits before a container takes it: from its parent through
// NodeExtract, or else from the document's top-level list. It throws if ANode is this node or one
// of its ancestors, and it does so before anything is moved.
void TsdContainerNode::AdoptNode(TXmlNode* ANode) {
  // Only a node with children can be an ancestor; fresh nodes skip the walk,
  // so building a deep chain stays linear.
  if (ANode == this) throw Exception(u"cannot add a node below itself");
  if (ANode->GetNodeCount() > 0)
    for (TXmlNode* p = FParent; p; p = p->FParent)
      if (p == ANode) throw Exception(u"cannot add a node below itself");
  if (TXmlNode* old = ANode->FParent) {
    old->NodeExtract(ANode);
  } else if (TPlainXml* d = ANode->Document()) {
    // A root-level node has no parent but sits in the document's list.
    TsdNodeList* roots = d->RootNodeList();
    if (roots && roots->IndexOf(ANode) >= 0) {
      // The node is moving, not being discarded, so the list stops owning objects just for this
      // Remove and owns them again right after.
      roots->SetOwnsObjects(false);
      roots->Remove(ANode);
      roots->SetOwnsObjects(true);
    }
  }
}

// Returns the node's index, or -1 for a null node or one made for another document; a refused node
// is left untouched. FNodes holds the start-tag part (attributes) in [0, FDirectNodeCount) and the
// children after it. FValueIndex is the index of the value node, or -1.
Integer TsdContainerNode::NodeAdd(TXmlNode* ANode) {
  if (!ANode) return -1;
  if (ANode->Document() != Document()) {
    // Its ids belong to another string table.
    DoDebugOut(this, wsFail, "XML owner is not assigned");
    return -1;
  }
  AdoptNode(ANode);
  if (ANode->Is<TsdAttribute>()) {
    // An attribute belongs to the start tag: among the children it would be
    // written, and read back, as text.
    Integer at = FDirectNodeCount;
    FNodes.Insert(at, ANode);
    ANode->FParent = this;
    // Example: with two attributes and the value node at 2, a new attribute goes to 2, the value
    // moves to 3 and FDirectNodeCount becomes 3.
    if (FValueIndex >= at) ++FValueIndex;
    ++FDirectNodeCount;
    return at;
  }
  Integer i = FNodes.Add(ANode);
  ANode->FParent = this;
  return i;
}

// Clamps Index into [0, Count] and then to the node's own part. Example: with two attributes, an
// element inserted at 0 lands at 2, and an attribute inserted at 5 lands at 2.
void TsdContainerNode::NodeInsert(Integer Index, TXmlNode* ANode) {
  if (!ANode) return;
  if (ANode->Document() != Document()) {
    DoDebugOut(this, wsFail, "XML owner is not assigned");
    return;
  }
  AdoptNode(ANode);
  Integer count = FNodes.Count();
  if (Index < 0) Index = 0;
  if (Index > count) Index = count;
  // Attributes join the start tag; anything else stays after it.
  if (ANode->Is<TsdAttribute>()) {
    if (Index > FDirectNodeCount) Index = FDirectNodeCount;
    ++FDirectNodeCount;
  } else if (Index < FDirectNodeCount) {
    Index = FDirectNodeCount;
  }
  FNodes.Insert(Index, ANode);
  ANode->FParent = this;
  // The test is >=, so a value node that sat at Index moves one place right along with the nodes
  // after it.
  if (FValueIndex >= Index) ++FValueIndex;
}

// Must run before the removal, while Index still names the departing node. Example: with the value
// at 4, removing 2 moves it to 3, and removing 4 sets it to -1.
void TsdContainerNode::DropFromCounters(Integer Index) {
  if (Index < FDirectNodeCount) --FDirectNodeCount;
  if (FValueIndex == Index) FValueIndex = -1;
  else if (FValueIndex > Index) --FValueIndex;
}

void TsdContainerNode::NodeDelete(Integer Index) {
  // An index out of range is ignored without a message.
  if (Index < 0 || Index >= FNodes.Count()) return;
  DropFromCounters(Index);
  FNodes.Delete(Index);
}

// Returns nullptr when ANode is not in this list. Otherwise it returns ANode with no parent, for
// the caller to place or dispose of.
TXmlNode* TsdContainerNode::NodeExtract(TXmlNode* ANode) {
  Integer i = FNodes.IndexOf(ANode);
  if (i < 0) return nullptr;
  DropFromCounters(i);
  FNodes.SetOwnsObjects(false);
  FNodes.Delete(i);
  FNodes.SetOwnsObjects(true);
  ANode->FParent = nullptr;
  return ANode;
}

void TsdContainerNode::NodeExchange(Integer Index1, Integer Index2) {
  Integer n = FNodes.Count();
  if (Index1 < 0 || Index2 < 0 || Index1 >= n || Index2 >= n || Index1 == Index2) return;
  // A swap across the end of the start tag would put a child among the
  // attributes: refused.
  if ((Index1 < FDirectNodeCount) != (Index2 < FDirectNodeCount)) return;
  FNodes.Exchange(Index1, Index2);
  // The value index follows its node through the swap.
  if (FValueIndex == Index1) FValueIndex = Index2;
  else if (FValueIndex == Index2) FValueIndex = Index1;
}

void TsdContainerNode::NodesClear() {
  for (Integer i = FNodes.Count() - 1; i >= 0; --i) FNodes.Delete(i);
  FDirectNodeCount = 0;
  FValueIndex = -1;
}

void TsdContainerNode::Clear() {
  FNodes.Clear();
  FDirectNodeCount = 0;
  FValueIndex = -1;
}

// The new node's class comes from this container's element type. If SetName throws or NodeAdd
// refuses, the unique_ptr frees the node.
TXmlNode* TsdContainerNode::NodeNew(const UTF8String& AName) {
  TClass cls = cNodeClass(ElementType());
  if (!cls) return nullptr;
  std::unique_ptr<TXmlNode> n(static_cast<TXmlNode*>(cls->Create(Document())));
  n->SetName(AName);
  if (NodeAdd(n.get()) < 0) return nullptr;
  return n.release();
}

TXmlNode* TsdContainerNode::NodeNewAtIndex(Integer Index, const UTF8String& AName) {
  TClass cls = cNodeClass(ElementType());
  if (!cls) return nullptr;
  std::unique_ptr<TXmlNode> n(static_cast<TXmlNode*>(cls->Create(Document())));
  n->SetName(AName);
  NodeInsert(Index, n.get());
  // NodeInsert reports nothing, so a node that got no parent is how a refusal shows; the node is
  // then freed.
  if (n->Parent() != this) return nullptr;
  return n.release();
}

TsdAttribute* TsdContainerNode::AttributeAdd(TsdAttribute* AAttribute) {
  if (!AAttribute) return nullptr;
  if (AAttribute->Document() != Document()) {
    DoDebugOut(this, wsFail, "XML owner is not assigned");
    return nullptr;
  }
  // Works like the attribute path of NodeAdd, but returns the attribute, or nullptr on a null
  // attribute or one from another document.
  AdoptNode(AAttribute);
  FNodes.Insert(FDirectNodeCount, AAttribute);
  AAttribute->FParent = this;
  if (FValueIndex >= FDirectNodeCount) ++FValueIndex;
  ++FDirectNodeCount;
  return AAttribute;
}

bool TsdContainerNode::HasSubContainers() const {
  TXmlNode* const* items = FNodes.List();
  // Only children are scanned; attributes are never sub-containers.
  for (Integer i = FDirectNodeCount, n = FNodes.Count(); i < n; ++i) {
    switch (items[i]->ElementType()) {
      case xeElement: case xeDeclaration: case xeStylesheet: case xeDocType:
      case xeDtdElement: case xeDtdAttList: case xeDtdEntity: case xeDtdNotation:
        return true;
      default: break;
    }
  }
  return false;
}

TsdNodeClosingStyle TsdContainerNode::GetNodeClosingStyle() const {
  TPlainXml* d = Document();
  // A document setting other than ncDefault overrides each node's own style.
  if (d && d->NodeClosingStyle() != ncDefault) return d->NodeClosingStyle();
  return FNodeClosingStyle;
}

void TsdContainerNode::CopyOwnData(TXmlNode* ASource) {
  if (ASource->Is<TsdContainerNode>()) FNodeClosingStyle = static_cast<TsdContainerNode*>(ASource)->FNodeClosingStyle;
}

// ---------------------------------------------------------------------------
// Elements

void TsdElement::SetName(const UTF8String& Value) {
  // The check runs before AddString, so a refused name throws and leaves FNameID as it was. An
  // empty name passes the check.
  sdCheckXmlName(Value);
  FNameID = AddString(Value);
}

TsdCharData* TsdElement::ValueNode() const {
  TXmlNode* n = FNodes.GetItems(FValueIndex);
  // A node of another class at FValueIndex gives nullptr, so GetValue returns empty for it.
  return n && n->Is<TsdCharData>() ? static_cast<TsdCharData*>(n) : nullptr;
}

UTF8String TsdElement::GetValue() {
  TsdCharData* v = ValueNode();
  return v ? v->GetValue() : UTF8String();
}

void TsdElement::SetValue(const UTF8String& Value) {
  TsdCharData* v = ValueNode();
  if (Value.empty()) {
    // NodeDelete resets FValueIndex to -1 through DropFromCounters.
    if (v) NodeDelete(FValueIndex);
    return;
  }
  if (v) {
    v->SetValue(Value);
    return;
  }
  auto c = std::make_unique<TsdCharData>(Document());
  c->SetValue(Value);
  // A new value node goes first among the children, right after the attributes.
  Integer at = FDirectNodeCount;
  FNodes.Insert(at, c.get());
  LinkParent(c.release(), this);
  if (FValueIndex >= at) ++FValueIndex;
  FValueIndex = at;
}

void TsdElement::CopyOwnData(TXmlNode* ASource) {
  TsdContainerNode::CopyOwnData(ASource);
  // A copy takes the name as it is, checked or not: the save reports it.
  FNameID = AddString(ASource->GetName());
}

// ---------------------------------------------------------------------------
// Document type

TsdDocType::~TsdDocType() = default;

void TsdDocType::SetName(const UTF8String& Value) {
  sdCheckXmlName(Value);
  FNameID = AddString(Value);
}

void TsdDocType::MakeParts() {
  // FExternalID stands for all three parts: they are made together, once. They are not in FNodes,
  // though each one's parent is this node.
  if (FExternalID) return;
  FExternalID = std::make_unique<TsdCharData>(Document());
  FSystemLiteral = std::make_unique<TsdQuotedText>(Document());
  FPubIDLiteral = std::make_unique<TsdQuotedText>(Document());
  FExternalID->FParent = this;
  FSystemLiteral->FParent = this;
  FPubIDLiteral->FParent = this;
}

// Each accessor creates the parts on first use, so reading one allocates.
TsdCharData* TsdDocType::ExternalID() {
  MakeParts();
  return FExternalID.get();
}
TsdQuotedText* TsdDocType::SystemLiteral() {
  MakeParts();
  return FSystemLiteral.get();
}
TsdQuotedText* TsdDocType::PubIDLiteral() {
  MakeParts();
  return FPubIDLiteral.get();
}

void TsdDocType::CopyOwnData(TXmlNode* ASource) {
  TsdContainerNode::CopyOwnData(ASource);
  if (!ASource->Is<TsdDocType>()) return;
  auto* d = static_cast<TsdDocType*>(ASource);
  FNameID = AddString(d->GetName());
  // The accessors create the parts on both sides if they do not exist yet, so a copy always ends
  // with all three.
  static_cast<TXmlNode*>(ExternalID())->CopyOwnData(d->ExternalID());
  static_cast<TXmlNode*>(SystemLiteral())->CopyOwnData(d->SystemLiteral());
  static_cast<TXmlNode*>(PubIDLiteral())->CopyOwnData(d->PubIDLiteral());
  for (int i = 0; i < 6; ++i) FBlanks[i] = d->FBlanks[i];
  FHasSubset = d->FHasSubset;
}

// ---------------------------------------------------------------------------
// Copy, compare, sort

void TXmlNode::Assign(TPersistent* Source) {
  if (Source && Source->Is<TXmlNode>()) CopyFrom(Source);
  else TDebugPersistent::Assign(Source);
}

void TXmlNode::CopyFrom(TObject* ASource) {
  if (!ASource || !ASource->Is<TXmlNode>()) throw Exception(u"CopyFrom can only be used with TXmlNode descendants");
  auto* src = static_cast<TXmlNode*>(ASource);
  // Copying a node onto itself does nothing.
  if (src == this) return;
  // Clearing this node would change (or free) a source above or below it:
  // copy a snapshot.
  bool related = false;
  for (TXmlNode* p = FParent; p && !related; p = p->FParent) related = p == src;
  for (TXmlNode* p = src->FParent; p && !related; p = p->FParent) related = p == this;
  if (related) {
    // The snapshot is not related to this node, so the inner CopyFrom takes the plain path below.
    std::unique_ptr<TXmlNode> snap(static_cast<TXmlNode*>(src->ClassType()->Create(src->Document())));
    snap->CopyFrom(src);
    CopyFrom(snap.get());
    return;
  }
  // Clear empties this node before the source's data and children come in.
  Clear();
  CopyOwnData(src);
  if (!Is<TsdContainerNode>() || !src->Is<TsdContainerNode>()) return;
  // An explicit work stack replaces recursion, so a deep tree cannot overflow the call stack. Each
  // pair copies one level, and containers among the new nodes are pushed for later.
  std::vector<std::pair<TsdContainerNode*, TsdContainerNode*>> work{
      {static_cast<TsdContainerNode*>(src), static_cast<TsdContainerNode*>(this)}};
  while (!work.empty()) {
    auto [from, to] = work.back();
    work.pop_back();
    for (Integer i = 0; i < from->FNodes.Count(); ++i) {
      TXmlNode* s = from->FNodes.GetItems(i);
      // Nodes are made in this node's document, and CopyOwnData re-adds names through AddString,
      // so a source from another document can be copied.
      auto* n = static_cast<TXmlNode*>(s->ClassType()->Create(to->Document()));
      // Nodes are appended in source order, without NodeAdd, so the layout is copied as it stands.
      // The counters are then copied over unchanged.
      to->FNodes.Add(n);
      n->FParent = to;
      n->CopyOwnData(s);
      if (s->Is<TsdContainerNode>()) work.push_back({static_cast<TsdContainerNode*>(s), static_cast<TsdContainerNode*>(n)});
    }
    to->FDirectNodeCount = from->FDirectNodeCount;
    to->FValueIndex = from->FValueIndex;
  }
}

bool TXmlNode::IsEqualTo(TXmlNode* ANode, TXmlCompareOptions Options, std::vector<TXmlNode*>* MismatchNodes) {
  if (!ANode) return false;
  bool subStage = Options.Contains(xcAttribNames) || Options.Contains(xcAttribValues) ||
                  Options.Contains(xcChildNames) || Options.Contains(xcChildValues);
  bool result = true;
  // Only nodes on this side are recorded. A node that exists only in ANode's tree is never
  // visited.
  auto mismatch = [&](TXmlNode* n) {
    if (MismatchNodes) MismatchNodes->push_back(n);
    result = false;
  };
  // Each frame compares one pair: the node stage first, then its sub-nodes
  // one at a time, descending (with xcRecursive) before the next sub-node,
  // exactly as a recursive comparison would.
  struct Frame {
    TXmlNode* A;
    TXmlNode* B;
    Integer Next;
  };
  std::vector<Frame> stack;
  auto start = [&](TXmlNode* a, TXmlNode* b) {
    bool ok = true;
    if (Options.Contains(xcNodeName) && Utf8CompareText(a->GetName(), b->GetName()) != 0) ok = false;
    if (ok && Options.Contains(xcNodeType) && a->ElementType() != b->ElementType()) ok = false;
    if (ok && Options.Contains(xcNodeValue) && Utf8CompareText(a->GetValue(), b->GetValue()) != 0) ok = false;
    if (ok && Options.Contains(xcAttribCount) && a->GetAttributeCount() != b->GetAttributeCount()) ok = false;
    if (ok && Options.Contains(xcChildCount) && a->GetContainerCount() != b->GetContainerCount()) ok = false;
    if (!ok) mismatch(a);
    if (subStage) stack.push_back({a, b, 0});
  };
  start(this, ANode);
  while (!stack.empty()) {
    // f is not used after start(s, o), which may grow the stack and move its frames.
    Frame& f = stack.back();
    if (f.Next >= f.A->GetNodeCount()) {
      stack.pop_back();
      continue;
    }
    TXmlNode* s = f.A->GetNodes(f.Next++);
    bool isAttr = s->ElementType() == xeAttribute, isElem = s->ElementType() == xeElement;
    // Only attributes and elements are compared below the node stage.
    if (!isAttr && !isElem) continue;
    // The k-th node of a name is matched with the other's k-th of that name,
    // so repeated names (list items) compare pairwise, not all against the first.
    UTF8String sname = s->GetName();
    // Example: with this side's nodes b, c, b, the second b has k = 1 and is paired with the
    // second node named b on the other side.
    Integer k = 0;
    for (Integer i = 0; i < f.Next - 1; ++i)
      if (Utf8CompareText(f.A->GetNodes(i)->GetName(), sname) == 0) ++k;
    TXmlNode* o = nullptr;
    for (Integer i = 0; i < f.B->GetNodeCount() && !o; ++i)
      if (Utf8CompareText(f.B->GetNodes(i)->GetName(), sname) == 0 && k-- == 0) o = f.B->GetNodes(i);
    if (!o) {
      // A node with no counterpart counts as a mismatch only under a name option.
      if (Options.Contains(xcAttribNames) || Options.Contains(xcChildNames)) mismatch(s);
      continue;
    }
    if ((Options.Contains(xcAttribValues) || Options.Contains(xcChildValues)) &&
        Utf8CompareText(s->GetValue(), o->GetValue()) != 0)
      mismatch(s);
    if (Options.Contains(xcRecursive)) start(s, o);
  }
  return result;
}

void TXmlNode::SortChildNodes(const TXmlNodeCompareFunction& Compare) {
  // Only a container has children to sort, and only the part after the attributes is sorted.
  // Compare returns a negative, zero or positive number.
  if (!Is<TsdContainerNode>()) return;
  auto* c = static_cast<TsdContainerNode*>(this);
  TsdNodeList& list = c->FNodes;
  Integer first = c->FDirectNodeCount;
  Integer last = list.Count() - 1;
  // Fewer than two children leaves the list as it is.
  if (last - first < 1) return;
  // The value node is held by pointer, since sorting moves it, and its index is found again at the
  // end.
  TXmlNode* valueNode = list.GetItems(c->FValueIndex);
  auto cmp = [&](Integer i, Integer j) {
    TXmlNode* a = list.GetItems(i);
    TXmlNode* b = list.GetItems(j);
    return Compare ? Compare(a, b) : Utf8CompareText(a->GetName(), b->GetName());
  };
  // Hoare partitioning around the middle item, the pivot index following
  // its item; the larger part waits on a stack, the smaller is sorted first.
  struct Range {
    Integer L, R;
  };
  std::vector<Range> todo{{first, last}};
  while (!todo.empty()) {
    Range r = todo.back();
    todo.pop_back();
    while (r.L < r.R) {
      Integer i = r.L, j = r.R, p = (r.L + r.R) / 2;
      do {
        while (cmp(i, p) < 0) ++i;
        while (cmp(j, p) > 0) --j;
        if (i <= j) {
          if (i != j) list.Exchange(i, j);
          // The pivot is an index, so after a swap that moves the pivot item, p must follow that
          // item to its new slot.
          if (p == i) p = j;
          else if (p == j) p = i;
          ++i;
          --j;
        }
      } while (i <= j);
      // Pushing the larger part and looping on the smaller keeps the stack depth near log2 of the
      // child count.
      if (j - r.L < r.R - i) {
        if (i < r.R) todo.push_back({i, r.R});
        r.R = j;
      } else {
        if (r.L < j) todo.push_back({r.L, j});
        r.L = i;
      }
    }
  }
  if (valueNode) c->FValueIndex = list.IndexOf(valueNode);
}

}  // namespace qn
