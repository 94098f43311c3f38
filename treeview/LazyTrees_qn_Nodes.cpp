// Node allocation and on-demand initialization, the structure operations
// (child counts, add, insert, delete, clear), the running totals every node
// keeps, and the per-node property accessors.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "treeview/LazyTrees_qn.h"
#include "treeview/LazyTrees_qn_Internal.h"

namespace qn {

using namespace lazytrees_internal;

namespace {

// Heights are kept in 16 bits, so larger values saturate rather than wrap: 70000 becomes 65535,
// and 500 stays 500.
Word ClampHeight(Cardinal Value) { return Word(std::min<Cardinal>(Value, 65535)); }

// What the nodes of one tree may take together. A count or a data size past
// it is refused before anything changes, rather than found out by the
// allocator halfway through making the nodes.
constexpr UInt64 kTreeNodeBytes = UInt64(1) << 30;

void CheckNodeBytes(UInt64 Nodes, UInt64 BlockSize) {
  // The product is taken in 64 bits against 2^30 bytes. For example, 1,000,000 nodes of 1,200
  // bytes come to 1.2e9, which is over the limit, so the exception names both numbers and nothing
  // has been touched yet.
  if (Nodes * BlockSize <= kTreeNodeBytes) return;
  throw EOutOfMemory(u"Out of memory: " + FromUtf8(std::to_string(Nodes)) + u" nodes of " +
                     FromUtf8(std::to_string(BlockSize)) + u" bytes");
}

}  // namespace

// ---------------------------------------------------------------------------
// Allocation

PLazyNode TBaseLazyTree_qn::MakeNewNode() {
  // A size of -1 means the data size is still undecided. The first node made outside design time
  // asks for it once, and a negative answer is stored as 0, so later nodes skip this step.
  if (!ComponentState().Contains(csDesigning) && FNodeDataSize == -1) {
    Integer size = FNodeDataSize;
    ValidateNodeDataSize(size);
    FNodeDataSize = std::max(size, 0);
  }
  // The block comes from the tree's pool at the current block size, so every node freed later must
  // be given back with that same size.
  auto* node = static_cast<PLazyNode>(FNodePool.Allocate(NodeBlockSize()));
  // A fresh node counts only itself. Its total height is its own row, clamped from the default,
  // and it starts visible with no other state, so nothing below it is made until it is
  // initialized.
  node->TotalCount = 1;
  node->NodeHeight = ClampHeight(FDefaultNodeHeight);
  node->TotalHeight = node->NodeHeight;
  node->States = TLazyNodeStates{vsVisible};
  node->Align = 50;
  return node;
}

void TBaseLazyTree_qn::FreeNodeBlock(PLazyNode Node) { FNodePool.Free(Node, NodeBlockSize()); }

// The root block is the node header plus every internal data area, with no user data. Growing it
// with realloc keeps the old bytes and zeroes only the new tail, while a first root starts zeroed
// by calloc.
void TBaseLazyTree_qn::InitRootNode(Cardinal OldSize) {
  Cardinal size = TreeNodeSize + FTotalInternalDataSize;
  if (FRoot) {
    auto* p = static_cast<Byte*>(std::realloc(static_cast<void*>(FRoot), size));
    if (!p) throw EOutOfMemory(u"Out of memory");
    if (size > OldSize) std::memset(p + OldSize, 0, size - OldSize);
    FRoot = reinterpret_cast<PLazyNode>(p);
  } else {
    FRoot = static_cast<PLazyNode>(std::calloc(1, size));
    if (!FRoot) throw EOutOfMemory(u"Out of memory");
  }
  FRootSize = size;
  // The root's sibling links point back to itself, and its Parent field holds the tree object
  // rather than a node. It is always initialized, expanded, visible and marked as having children,
  // so walks treat it as the open top level.
  FRoot->PrevSibling = FRoot;
  FRoot->NextSibling = FRoot;
  FRoot->Parent = reinterpret_cast<PLazyNode>(this);
  FRoot->States = TLazyNodeStates{vsInitialized, vsExpanded, vsHasChildren, vsVisible};
  FRoot->TotalCount = 1;
  FRoot->NodeHeight = ClampHeight(FDefaultNodeHeight);
  FRoot->TotalHeight = FRoot->NodeHeight;
  FRoot->Align = 50;
  // No node exists yet (see AllocateInternalDataArea): a path held back
  // holds the root alone.
  for (TDeferredTotals* d = FDeferredTotals; d; d = d->Outer) d->Path.front().Node = FRoot;
}

Cardinal TBaseLazyTree_qn::AllocateInternalDataArea(Cardinal Size) {
  // Areas may only be added while the root has no children, because each one shifts the layout of
  // every node block that follows.
  TreeAssert(FRoot == nullptr || FRoot->FirstChild == nullptr, SInternalDataTooLate);
  // The returned offset is where the new area starts. With Size 5 the total grows by 8, and a
  // later call with Size 12 returns the old offset plus 8 and grows the total by 16.
  Cardinal result = TreeNodeSize + FTotalInternalDataSize;
  // Rounded to 8 so that the user data behind the areas stays aligned for
  // the pointers hosts keep there.
  FTotalInternalDataSize += (Size + 7) & ~Cardinal(7);
  // The old size is passed so that only the newly added bytes of the root are zeroed.
  InitRootNode(FRootSize);
  return result;
}

void TBaseLazyTree_qn::ValidateNodeDataSize(Integer& Size) {
  // Whatever the caller passed is replaced by the size of one pointer. The host event may then
  // change it, and MakeNewNode clamps a negative answer to 0.
  Size = Integer(sizeof(Pointer));
  if (Assigned(OnGetNodeDataSize)) OnGetNodeDataSize(this, Size);
}

Pointer TBaseLazyTree_qn::GetNodeData(PLazyNode Node) {
  TreeAssert(FNodeDataSize > 0, SNodeDataSizeNotSet);
  // Neither a null node nor the hidden root has user data, so both return null.
  if (!Node || Node == FRoot) return nullptr;
  // Handing out the data marks the node, so OnFreeNode runs for it on deletion even if it was
  // never initialized.
  Node->States.Include(vsOnFreeNodeCallRequired);
  // User data sits right after the node header and all internal areas.
  return reinterpret_cast<Byte*>(Node) + TreeNodeSize + FTotalInternalDataSize;
}

void TBaseLazyTree_qn::SetNodeDataSize(Integer Value) {
  // Anything below -1 is treated as -1, the undecided size that MakeNewNode resolves later.
  if (Value < -1) Value = -1;
  if (Value == FNodeDataSize) return;
  TComponentState cs = ComponentState();
  if (!cs.Contains(csLoading) && !cs.Contains(csDesigning)) {
    // The nodes go with the size they were made with, then come back fresh.
    // Read-only guards the user's nodes from the user, not from this: a node
    // kept would later be freed with the new size.
    const Cardinal data = Value > 0 ? Cardinal(Value) : 0;
    // The check runs before Clear, so a refused size leaves the existing nodes as they are. It
    // assumes at least one node and the block rounded to 8; for example, 64 header-and-area bytes
    // plus 12 data bytes come to (64+12+7)&~7 = 80.
    CheckNodeBytes(std::max<Cardinal>(GetRootNodeCount(), 1),
                   (UInt64(TreeNodeSize) + FTotalInternalDataSize + data + 7) & ~UInt64(7));
    const TVTMiscOptions misc = FOptions->MiscOptions();
    const bool readOnly = misc.Contains(toReadOnly);
    // Clear and SetChildCount do nothing under toReadOnly, so the option is lifted for the rebuild
    // and restored on both the normal and the exception path.
    if (readOnly) FOptions->SetMiscOptions(misc - TVTMiscOptions{toReadOnly});
    const Cardinal count = GetRootNodeCount();
    try {
      // Only the top-level count survives. The nodes come back fresh and uninitialized, and the
      // host fills them again when they are reached.
      Clear();
      FNodeDataSize = Value;
      SetRootNodeCount(count);
    } catch (...) {
      if (readOnly) FOptions->SetMiscOptions(FOptions->MiscOptions() + TVTMiscOptions{toReadOnly});
      throw;
    }
    if (readOnly) FOptions->SetMiscOptions(FOptions->MiscOptions() + TVTMiscOptions{toReadOnly});
  } else {
    // While loading or designing, no nodes are rebuilt; only the value is stored.
    FNodeDataSize = Value;
  }
}

// ---------------------------------------------------------------------------
// Initialization

void TBaseLazyTree_qn::DoInitNode(PLazyNode Parent, PLazyNode Node, TLazyNodeInitStates& InitStates) {
  if (Assigned(OnInitNode)) OnInitNode(this, Parent, Node, InitStates);
}

void TBaseLazyTree_qn::DoInitChildren(PLazyNode Node, Cardinal& ChildCount) {
  if (Assigned(OnInitChildren)) OnInitChildren(this, Node, ChildCount);
}

void TBaseLazyTree_qn::InitNode(PLazyNode Node) {
  TLazyNodeInitStates init;
  // A node that was initialized before tells the host this is a re-initialization.
  if (Node->States.Contains(vsInitialized)) init.Include(ivsReInit);
  // The flag is set before the event, so calls the host makes on this node, such as GetVisible or
  // SetFiltered, see it as initialized and do not start a second InitNode.
  Node->States.Include(vsInitialized);
  // Top-level nodes are reported with a null parent; the hidden root is never passed out.
  DoInitNode(Node->Parent == FRoot ? nullptr : Node->Parent, Node, init);
  if (init.Contains(ivsDisabled)) Node->States.Include(vsDisabled);
  if (init.Contains(ivsHasChildren)) Node->States.Include(vsHasChildren);
  if (init.Contains(ivsSelected)) {
    // The one-element array lets a single node go through the same selection path that arrays of
    // nodes use.
    FSingletonNodeArray[0] = Node;
    InternalAddToSelection(FSingletonNodeArray, 1, false);
  }
  if (init.Contains(ivsMultiline)) Node->States.Include(vsMultiline);
  // A node the host filters again on re-initialization is already out of the
  // totals; taking its row out twice would corrupt them.
  if (init.Contains(ivsFiltered) && !Node->States.Contains(vsFiltered)) {
    Node->States.Include(vsFiltered);
    if (!FOptions->PaintOptions().Contains(toShowFilteredNodes)) {
      InterruptValidation();
      AdjustTotalHeight(Node, -Integer(Node->NodeHeight), true);
      if (GetFullyVisible(Node)) --FVisibleCount;
      if (Node->Parent != FRoot) {
        if (FUpdateCount > 0) DoStateChange({tsUpdateHiddenChildrenNeeded});
        else DetermineHiddenChildrenFlag(Node->Parent);
      }
      InvalidateCache();
      UpdateScrollBars(true);
    }
  }
  // The host's wish and the node's state are compared. A wish to expand expands the node; a node
  // already expanded without that wish only gets its children made.
  if (Node->States.Contains(vsExpanded) != init.Contains(ivsExpanded)) {
    if (init.Contains(ivsExpanded)) ExpandFromInit(Node);
    else if (Node->States.Contains(vsHasChildren)) InitChildren(Node);
  }
}

void TBaseLazyTree_qn::InitChildren(PLazyNode Node) {
  // Null, the root and nodes without children are left alone. The host may answer with any count.
  if (!Node || Node == FRoot || !Node->States.Contains(vsHasChildren)) return;
  Cardinal count = Node->ChildCount;
  DoInitChildren(Node, count);
  // A changed answer goes through SetChildCount. For example, 0 becoming 3 makes three
  // uninitialized children, and 5 becoming 2 deletes the last three.
  if (count != Node->ChildCount) SetChildCount(Node, count);
  // An answer of 0 means the node is a leaf, so the expand mark goes.
  if (count == 0) Node->States.Exclude(vsHasChildren);
}

// The deep walks below follow the links (first child, next sibling, parent)
// instead of recursing: a tree may be a million levels deep, and a frame per
// level overflows any thread's stack long before that. Each keeps the order
// in which the recursive description visits the nodes and reads the links at
// the same moments, so the host sees the same calls.

void TBaseLazyTree_qn::ValidateSubtree(PLazyNode Node) {
  // Node is initialized already; its descendants in pre-order.
  if (Node->States.Contains(vsHasChildren) && Node->ChildCount == 0) InitChildren(Node);
  // Each node is initialized and its children are made before the walk goes below it; returning
  // true lets the walk descend into every node.
  WalkSubtree(Node, [this](PLazyNode N) {
    if (!N->States.Contains(vsInitialized)) InitNode(N);
    if (N->States.Contains(vsHasChildren) && N->ChildCount == 0) InitChildren(N);
    return true;
  });
}

void TBaseLazyTree_qn::ValidateNode(PLazyNode Node, bool Recursive) {
  // Null stands for the root, which is already initialized and is never passed to InitNode here.
  if (!Node) Node = FRoot;
  else if (!Node->States.Contains(vsInitialized)) InitNode(Node);
  if (Recursive) ValidateSubtree(Node);
}

void TBaseLazyTree_qn::ValidateChildren(PLazyNode Node, bool Recursive) {
  if (!Node) Node = FRoot;
  if (Recursive) {
    ValidateSubtree(Node);
    return;
  }
  // Without recursion, only the direct children are made and initialized; grandchildren stay lazy.
  if (Node->States.Contains(vsHasChildren) && Node->ChildCount == 0) InitChildren(Node);
  for (PLazyNode c = Node->FirstChild; c; c = c->NextSibling)
    if (!c->States.Contains(vsInitialized)) InitNode(c);
}

void TBaseLazyTree_qn::ReinitOne(PLazyNode Node) {
  // Clearing vsHeightMeasured makes the next height request ask the host again. InitNode then sees
  // vsInitialized and passes ivsReInit.
  Node->States -= TLazyNodeStates{vsChecking, vsCutOrCopy, vsDeleting, vsHeightMeasured};
  InitNode(Node);
}

void TBaseLazyTree_qn::ReinitSubtree(PLazyNode Node) {
  // Each node's next sibling is taken before the node is re-initialized (the
  // host may change what follows it), so the walk keeps one per level.
  std::vector<PLazyNode> following;
  // The stack holds, per level, the sibling to resume with. For children A (with child A1) and B,
  // the order is A, A1, then B, the same pre-order a recursion would give.
  InitChildren(Node);
  PLazyNode run = Node->FirstChild;
  for (;;) {
    if (!run) {
      if (following.empty()) return;
      run = following.back();
      following.pop_back();
      continue;
    }
    // The next sibling is read before ReinitOne, because the host's events may add or remove
    // siblings after this node.
    PLazyNode next = run->NextSibling;
    ReinitOne(run);
    InitChildren(run);
    following.push_back(next);
    run = run->FirstChild;
  }
}

void TBaseLazyTree_qn::ReinitNode(PLazyNode Node, bool Recursive) {
  // The root itself is never re-initialized, but a null or root node still has its whole subtree
  // redone when Recursive is set.
  if (Node && Node != FRoot) ReinitOne(Node);
  if (Recursive) ReinitSubtree(Node ? Node : FRoot);
}

void TBaseLazyTree_qn::ReinitChildren(PLazyNode Node, bool Recursive) {
  if (!Node) Node = FRoot;
  if (Recursive) {
    ReinitSubtree(Node);
    return;
  }
  InitChildren(Node);
  PLazyNode c = Node->FirstChild;
  while (c) {
    // The next sibling is taken before the child is re-initialized, for the same reason as in
    // ReinitSubtree.
    PLazyNode next = c->NextSibling;
    ReinitNode(c, false);
    c = next;
  }
}

void TBaseLazyTree_qn::DoReset(PLazyNode Node) {
  if (Assigned(OnResetNode)) OnResetNode(this, Node);
}

void TBaseLazyTree_qn::ResetNode(PLazyNode Node) {
  AbandonEdit();
  // Resetting the root, or passing null, empties the whole tree instead.
  if (!Node || Node == FRoot) {
    Clear();
    return;
  }
  // The host hears of the reset first, while the node still has its children, and they are deleted
  // after that.
  DoReset(Node);
  DeleteChildren(Node, false);
  if (Node->States.Contains(vsExpanded)) {
    // A reset node shows only its own row.
    Node->States.Exclude(vsExpanded);
    // An expanded node's total height included its children, so it is set back to its own row, or
    // 0 if the row is filtered away. The change passes up to the ancestors.
    AdjustTotalHeight(Node, Integer(OwnRowHeight(Node)), false);
  }
  // Dropping vsInitialized and vsHasChildren makes the next access initialize the node again, as
  // if it were new.
  Node->States -= TLazyNodeStates{vsInitialized, vsChecking, vsCutOrCopy, vsDeleting, vsHasChildren,
                                  vsExpanded, vsHeightMeasured};
  InvalidateNode(Node);
}

// ---------------------------------------------------------------------------
// Structure

Cardinal TBaseLazyTree_qn::GetRootNodeCount() const { return FRoot ? FRoot->ChildCount : 0; }

Cardinal TBaseLazyTree_qn::GetChildCount(PLazyNode Node) const {
  if (!Node) Node = FRoot;
  // Null means the root, and a tree with no root yet reports 0.
  return Node ? Node->ChildCount : 0;
}

void TBaseLazyTree_qn::SetRootNodeCount(Cardinal Value) {
  // While loading, only the number is stored and the update is flagged for later; no nodes are
  // made.
  if (ComponentState().Contains(csLoading)) {
    FRoot->ChildCount = Value;
    DoStateChange({tsNeedRootCountUpdate});
    return;
  }
  if (FRoot->ChildCount == Value) return;
  // The batch keeps views and sorting quiet while the nodes are made, and EndUpdate runs on both
  // the normal and the exception path.
  BeginUpdate();
  try {
    InterruptValidation();
    SetChildCount(FRoot, Value);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TBaseLazyTree_qn::SetChildCount(PLazyNode Node, Cardinal NewChildCount) {
  // Read-only trees ignore count changes. Null means the root.
  if (FOptions->MiscOptions().Contains(toReadOnly)) return;
  if (!Node) Node = FRoot;
  if (NewChildCount == 0) {
    // A count of 0 deletes the children but keeps vsHasChildren, so the node can be asked again
    // later.
    DeleteChildren(Node, false);
    return;
  }
  if (NewChildCount == Node->ChildCount) return;
  if (NewChildCount > Node->ChildCount)
    CheckNodeBytes(UInt64(FNodePool.LiveCount()) + (NewChildCount - Node->ChildCount), NodeBlockSize());
  InterruptValidation();
  if (NewChildCount > Node->ChildCount) {
    // New children are appended with indices continuing from the last child. For example, children
    // 0 and 1 grown to 5 get indices 2, 3 and 4.
    Cardinal index = 0;
    if (Node->LastChild) index = Node->LastChild->Index + 1;
    else Node->States.Include(vsHasChildren);
    Node->States -= TLazyNodeStates{vsAllChildrenHidden, vsHeightMeasured};
    Cardinal added = NewChildCount - Node->ChildCount;
    // Heights are summed in 64 bits and applied once, instead of walking up the ancestors for each
    // new child.
    Int64 heights = 0;
    for (Cardinal i = 0; i < added; ++i) {
      PLazyNode child = MakeNewNode();
      child->Index = index++;
      child->PrevSibling = Node->LastChild;
      child->Parent = Node;
      if (Node->LastChild) Node->LastChild->NextSibling = child;
      else Node->FirstChild = child;
      Node->LastChild = child;
      heights += child->NodeHeight;
    }
    if (Node->States.Contains(vsExpanded)) {
      AdjustTotalHeight(Node, Integer(heights), true);
      // New nodes are visible and unfiltered, so each one adds a row only when the parent is
      // expanded and itself in view.
      if (GetFullyVisible(Node)) FVisibleCount += added;
    }
    // The totals move by the number added before ChildCount takes the new value.
    AdjustTotalCount(Node, Integer(added), true);
    Node->ChildCount = NewChildCount;
    if (FUpdateCount == 0 && AutoSortAllowed())
      Sort(Node, SortColumn(), SortDirection(), true);
    InvalidateCache();
  } else {
    while (Node->ChildCount > NewChildCount) DeleteNode(Node->LastChild, true);
  }
  // View refresh happens only outside batches; inside one, the batch's end does it.
  if (FUpdateCount == 0 && !HoldViewWork()) {
    ValidateCache();
    UpdateScrollBars(true);
    if (HandleAllocated()) Invalidate();
  }
  // The hidden root is reported as null.
  StructureChange(Node == FRoot ? nullptr : Node, crChildAdded);
}

PLazyNode TBaseLazyTree_qn::AddChild(PLazyNode Parent, Pointer UserData) {
  if (FOptions->MiscOptions().Contains(toReadOnly)) return nullptr;
  CancelEditNode();
  if (!Parent) Parent = FRoot;
  // The parent is initialized first, so the host's init for it runs before it gets a child.
  if (!Parent->States.Contains(vsInitialized)) InitNode(Parent);
  {
    // Raising the update count keeps SetChildCount from refreshing the view and sorting. Both
    // happen once below, after the user data is in place.
    TUpdateCountGuard batch(FUpdateCount);
    SetChildCount(Parent, Parent->ChildCount + 1);
    Parent->States.Exclude(vsAllChildrenHidden);
  }
  PLazyNode result = Parent->LastChild;
  if (UserData) {
    // A pointer of user data needs a data area at least one pointer wide.
    if (FNodeDataSize < Integer(sizeof(Pointer))) throw ELazyTreeError(SCannotSetUserData, hcTFECannotSetUserData);
    // The pointer's own bytes are copied into the node's user area, and the node is marked so
    // OnFreeNode runs for it.
    std::memcpy(reinterpret_cast<Byte*>(result) + UserDataOffset(), &UserData, sizeof(Pointer));
    result->States.Include(vsOnFreeNodeCallRequired);
  }
  InvalidateCache();
  if (FUpdateCount == 0) {
    ValidateCache();
    // A structure change held back during SetChildCount's batch is reported now.
    if (FStates.Contains(tsStructureChangePending)) StructureChange(Parent == FRoot ? nullptr : Parent, crChildAdded);
    if (AutoSortAllowed())
      Sort(Parent, SortColumn(), SortDirection(), true);
    InvalidateToBottom(Parent);
    UpdateScrollBars(true);
  }
  return result;
}

PLazyNode TBaseLazyTree_qn::InsertNode(PLazyNode Node, TVTNodeAttachMode Mode, Pointer UserData) {
  // amNoWhere makes no node at all.
  if (Mode == amNoWhere) return nullptr;
  CancelEditNode();
  if (!Node) Node = FRoot;
  PLazyNode result = MakeNewNode();
  if (Node == FRoot) {
    // The root has no siblings, so placing before or after it means first or last child.
    if (Mode == amInsertBefore) Mode = amAddChildFirst;
    else if (Mode == amInsertAfter) Mode = amAddChildLast;
  }
  // Only the child modes need the target initialized, since it becomes a parent. If that init
  // throws, the new block is not linked yet and is simply freed.
  if ((Mode == amAddChildFirst || Mode == amAddChildLast) && !Node->States.Contains(vsInitialized)) {
    try {
      InitNode(Node);
    } catch (...) {
      FreeNodeBlock(result);
      throw;
    }
  }
  // The worker may be walking the list the new node joins.
  InterruptValidation();
  InternalConnectNode(result, Node, this, Mode);
  InvalidateCache();
  if (UserData) {
    if (FNodeDataSize < Integer(sizeof(Pointer))) throw ELazyTreeError(SCannotSetUserData, hcTFECannotSetUserData);
    std::memcpy(reinterpret_cast<Byte*>(result) + UserDataOffset(), &UserData, sizeof(Pointer));
    result->States.Include(vsOnFreeNodeCallRequired);
  }
  if (FUpdateCount == 0) {
    if (AutoSortAllowed()) {
      // For sibling modes the new node's parent is sorted; for child modes, Node itself.
      PLazyNode target = (Mode == amInsertBefore || Mode == amInsertAfter) ? Node->Parent : Node;
      Sort(target, SortColumn(), SortDirection(), true);
    }
    ValidateCache();
    UpdateScrollBars(true);
    // Repainting starts at the new node when it went before Node, since Node's row moved down;
    // otherwise it starts at Node.
    InvalidateToBottom(Mode == amInsertBefore ? result : Node);
  }
  StructureChange(result, crNodeAdded);
  return result;
}

// Links the node in by its mode and keeps indices, counts, heights and the visible count
// consistent. Totals and the visible count are kept on Target, which need not be this tree.
void TBaseLazyTree_qn::InternalConnectNode(PLazyNode Node, PLazyNode Destination, TBaseLazyTree_qn* Target,
                                           TVTNodeAttachMode Mode) {
  PLazyNode parent = nullptr;
  switch (Mode) {
    case amNoWhere:
      return;
    case amInsertBefore:
      parent = Destination->Parent;
      Node->PrevSibling = Destination->PrevSibling;
      Node->NextSibling = Destination;
      Destination->PrevSibling = Node;
      if (Node->PrevSibling) Node->PrevSibling->NextSibling = Node;
      else parent->FirstChild = Node;
      // The new node takes Destination's index and shifts the rest. For example, inserting before
      // index 1 of 0, 1, 2 gives the new node 1 and the old ones 2 and 3.
      Node->Index = Destination->Index;
      for (PLazyNode s = Destination; s; s = s->NextSibling) ++s->Index;
      break;
    case amInsertAfter:
      parent = Destination->Parent;
      Node->NextSibling = Destination->NextSibling;
      Node->PrevSibling = Destination;
      Destination->NextSibling = Node;
      if (Node->NextSibling) Node->NextSibling->PrevSibling = Node;
      else parent->LastChild = Node;
      // After: the new node takes Destination's index plus 1, and every later sibling moves up by
      // one.
      Node->Index = Destination->Index + 1;
      for (PLazyNode s = Node->NextSibling; s; s = s->NextSibling) ++s->Index;
      break;
    case amAddChildFirst:
      parent = Destination;
      Node->PrevSibling = nullptr;
      Node->NextSibling = parent->FirstChild;
      if (parent->FirstChild) parent->FirstChild->PrevSibling = Node;
      else parent->LastChild = Node;
      parent->FirstChild = Node;
      // As first child it takes index 0, and all former children move up by one.
      Node->Index = 0;
      for (PLazyNode s = Node->NextSibling; s; s = s->NextSibling) ++s->Index;
      break;
    case amAddChildLast:
      parent = Destination;
      Node->NextSibling = nullptr;
      Node->PrevSibling = parent->LastChild;
      // As last child it takes the next index, or 0 in an empty list, and nothing is renumbered.
      Node->Index = parent->LastChild ? parent->LastChild->Index + 1 : 0;
      if (parent->LastChild) parent->LastChild->NextSibling = Node;
      else parent->FirstChild = Node;
      parent->LastChild = Node;
      break;
  }
  Node->Parent = parent;
  ++parent->ChildCount;
  parent->States.Include(vsHasChildren);
  // The parent's count grows by the node's whole subtree, not by 1.
  Target->AdjustTotalCount(parent, Integer(Node->TotalCount), true);
  // The parent's height holds every visible child while it is expanded,
  // whether or not the parent itself can be seen now.
  if (parent->States.Contains(vsExpanded) && Node->States.Contains(vsVisible))
    Target->AdjustTotalHeight(parent, Integer(Node->TotalHeight), true);
  // In view, the node brings its visible descendants plus its own row, unless that row is filtered
  // away.
  if (Target->GetFullyVisible(Node))
    Target->FVisibleCount += Target->CountVisibleChildren(Node) + (Target->GetEffectivelyVisible(Node) ? 1 : 0);
  Node->States -= TLazyNodeStates{vsChecking, vsCutOrCopy, vsDeleting, vsClearing};
  // A shown node clears the all-hidden mark. A hidden node sets it only when it is the parent's
  // one child.
  if (parent != Target->FRoot) {
    if (Target->GetEffectivelyVisible(Node)) parent->States.Exclude(vsAllChildrenHidden);
    else if (parent->ChildCount == 1) parent->States.Include(vsAllChildrenHidden);
  }
}

void TBaseLazyTree_qn::InternalDisconnectNode(PLazyNode Node, bool KeepFocus, bool Reindex) {
  TreeAssert(Node != nullptr && Node != FRoot, SNodeNilOrRoot);
  TDeferredError err;
  // Focus is moved off a node being unlinked. Handler errors are held in err, so the unlinking
  // still completes and the error is raised at the end.
  if (Node == FFocusedNode && !KeepFocus) {
    err.Run([&] {
      DoFocusNode(nullptr, false);
      DoFocusChange(FFocusedNode, FFocusedColumn);
    });
    // A focus change that an edit refused still must not keep a node
    // that is going away.
    if (FFocusedNode == Node) FFocusedNode = nullptr;
  }
  if (Node == FRangeAnchor) ResetRangeAnchor();
  PLazyNode parent = Node->Parent;
  // A node marked vsDeleting was already unlinked by DeleteChildren, which also resets the
  // parent's totals, so only the focus work above applies.
  if (Node->States.Contains(vsDeleting)) {
    err.RaiseIfAny();
    return;
  }
  Node->States.Exclude(vsChecking);
  LeaveDeferredTotals(Node, true);
  // Measured before the parent may collapse below: a node seen until now
  // leaves the visible count even when it was its parent's last child.
  Cardinal seen = 0;
  if (GetFullyVisible(Node)) seen = CountVisibleChildren(Node) + (GetEffectivelyVisible(Node) ? 1 : 0);
  --parent->ChildCount;
  // Read before the parent may lose vsExpanded below, so removing its last child still takes its
  // height out.
  bool wasVisible = parent->States.Contains(vsExpanded) && Node->States.Contains(vsVisible);
  // A parent left with no children is no longer marked as having any, and collapses unless it is
  // the root.
  if (parent->ChildCount == 0) {
    parent->States -= TLazyNodeStates{vsAllChildrenHidden, vsHasChildren};
    if (parent != FRoot) parent->States.Exclude(vsExpanded);
  }
  AdjustTotalCount(parent, -Integer(Node->TotalCount), true);
  if (wasVisible) AdjustTotalHeight(parent, -Integer(Node->TotalHeight), true);
  FVisibleCount -= seen;
  if (Node->PrevSibling) Node->PrevSibling->NextSibling = Node->NextSibling;
  else parent->FirstChild = Node->NextSibling;
  if (Node->NextSibling) {
    Node->NextSibling->PrevSibling = Node->PrevSibling;
    // Later siblings are renumbered from the removed node's index. For example, removing 1 from 0
    // to 3 renumbers the old 2 and 3 to 1 and 2.
    if (Reindex) {
      Cardinal index = Node->Index;
      for (PLazyNode s = Node->NextSibling; s; s = s->NextSibling) s->Index = index++;
    }
  } else {
    parent->LastChild = Node->PrevSibling;
  }
  Node->PrevSibling = nullptr;
  Node->NextSibling = nullptr;
  // Judged after the node left the list, so the flag reflects the children
  // that remain.
  if (parent != FRoot && !parent->States.Contains(vsClearing)) {
    if (FUpdateCount == 0) DetermineHiddenChildrenFlag(parent);
    else DoStateChange({tsUpdateHiddenChildrenNeeded});
  }
  err.RaiseIfAny();
}

// A subtree goes level by level on a stack of its own, whatever its depth:
// a chain of nodes may be far deeper than the native stack allows frames.
// The steps and the events are those of deleting each node's children,
// last to first, before the node itself.

// One node going: what is held between deleting its children and freeing it.
struct TBaseLazyTree_qn::TNodeDeletion {
  // The node going and its parent, kept because the node is unlinked before the end step runs.
  PLazyNode Node = nullptr;
  PLazyNode Parent = nullptr;
  // Whether the parent is being cleared; if so, per-child events, validation interruption and view
  // work are left to that clearing.
  bool ParentClearing = false;
  // The scroll offset at the start; a different offset at the end means the whole control is
  // repainted.
  TPoint OldOffset;
  // Collects errors from each step, so later steps still run and the first error is raised at the
  // end.
  TDeferredError Err;
};

// One node's children going, last to first, each with its own subtree.
struct TBaseLazyTree_qn::TChildDeletion {
  PLazyNode Node = nullptr;
  // Whether the node also loses vsHasChildren, applied even when it has no children to delete.
  bool ResetHasChildren = false;
  // Whether this node's children have rows that count in FVisibleCount.
  bool ParentVisible = false;
  // Holds one of the update count while the children go.
  bool Batched = false;
  TPoint OldOffset;
  TDeferredError Err;
  // The child to go next, and the one going now.
  PLazyNode Next = nullptr;
  TNodeDeletion Child;
};

bool TBaseLazyTree_qn::BeginNodeDeletion(TNodeDeletion& Step) {
  PLazyNode Node = Step.Node;
  // Returns false with nothing changed for null, the root or a read-only tree.
  if (!Node || Node == FRoot || FOptions->MiscOptions().Contains(toReadOnly)) return false;
  TreeAssert(!FStates.Contains(tsIterating), SDeleteWhileIterating);
  PLazyNode parent = Step.Parent = Node->Parent;
  bool parentClearing = Step.ParentClearing = parent->States.Contains(vsClearing);
  TDeferredError& err = Step.Err;
  if (FEditNode && (FEditNode == Node || HasAsParent(FEditNode, Node))) err.Run([&] { AbandonEdit(); });
  // A parent being cleared reports one structure change at its end instead of one per child.
  if (!parentClearing) err.Run([&] { StructureChange(parent == FRoot ? nullptr : parent, crChildDeleted); });
  Step.OldOffset = TPoint(-FEffectiveOffsetX, FOffsetY);
  // An unselected node only needs a repaint. A selected one is removed in synch mode outside
  // batches, while inside a batch only the internal removal runs.
  if (!Node->States.Contains(vsSelected)) {
    InvalidateToBottom(parent);
  } else if (FUpdateCount == 0) {
    bool wasSynch = FStates.Contains(tsSynchMode);
    DoStateChange({tsSynchMode});
    err.Run([&] { RemoveSelectedNode(Node); });
    if (!wasSynch) DoStateChange({}, {tsSynchMode});
    InvalidateToBottom(parent);
  } else {
    InternalRemoveFromSelection(Node);
  }
  if (FStates.Contains(tsHint)) CancelHintAndLeave();
  if (!parentClearing) InterruptValidation();
  return true;
}

// The node is unlinked, then freed. Each step is caught separately, so the block is freed even
// when unlinking reports an error.
void TBaseLazyTree_qn::EndNodeDeletion(TNodeDeletion& Step, bool Reindex) {
  PLazyNode Node = Step.Node, parent = Step.Parent;
  TDeferredError& err = Step.Err;
  err.Run([&] { InternalDisconnectNode(Node, false, Reindex); });
  err.Run([&] { DoFreeNode(Node); });
  if (!Step.ParentClearing) {
    DetermineHiddenChildrenFlag(parent);
    InvalidateCache();
    if (FUpdateCount == 0) {
      ValidateCache();
      UpdateScrollBars(true);
      if (TPoint(-FEffectiveOffsetX, FOffsetY) != Step.OldOffset && HandleAllocated()) Invalidate();
    }
  }
  err.RaiseIfAny();
}

void TBaseLazyTree_qn::DeleteNode(PLazyNode Node, bool Reindex) {
  TNodeDeletion step;
  step.Node = Node;
  if (!BeginNodeDeletion(step)) return;
  // The whole subtree is gone before the node itself is unlinked and freed.
  step.Err.Run([&] { DeleteChildren(Node, false); });
  EndNodeDeletion(step, Reindex);
}

void TBaseLazyTree_qn::ClearReferencesTo(PLazyNode Node) {
  // Every field that may point at a node is cleared, so none of them refers to the freed block.
  if (FLastChangedNode == Node) FLastChangedNode = nullptr;
  if (FCurrentHotNode == Node) FCurrentHotNode = nullptr;
  if (FDropTargetNode == Node) FDropTargetNode = nullptr;
  if (FLastStructureChangeNode == Node) FLastStructureChangeNode = nullptr;
  if (FLastSearchNode == Node) FLastSearchNode = nullptr;
  if (FLastVCLDragTarget == Node) FLastVCLDragTarget = nullptr;
  // All occurrences are erased from the lists. Temp cache slots are nulled in place, so
  // FTempNodeCount does not change.
  if (!FDragSelection.empty()) std::erase(FDragSelection, Node);
  if (FLastSelected == Node) FLastSelected = nullptr;
  if (FFocusedNode == Node) FFocusedNode = nullptr;
  if (FRangeAnchor == Node) FRangeAnchor = nullptr;
  if (FEditNode == Node) FEditNode = nullptr;
  if (FCheckNode == Node) {
    FCheckNode = nullptr;
    DoStateChange({}, {tsKeyCheckPending, tsMouseCheckPending});
  }
  if (FHeightTrackNode == Node) {
    FHeightTrackNode = nullptr;
    DoStateChange({}, {tsNodeHeightTracking, tsNodeHeightTrackPending});
  }
  for (Cardinal i = 0; i < FTempNodeCount; ++i)
    if (FTempNodeCache[i] == Node) FTempNodeCache[i] = nullptr;
  if (!FInitExpansions.empty()) std::erase(FInitExpansions, Node);
  if (FQuietToggle == Node) FQuietToggle = nullptr;
}

void TBaseLazyTree_qn::DoFreeNode(PLazyNode Node) {
  TDeferredError err;
  // An editor never outlives its node.
  if (FEditNode == Node) err.Run([&] { AbandonEdit(); });
  ClearReferencesTo(Node);
  // OnFreeNode runs only for nodes the host has seen: initialized, or whose data was handed out.
  if (Node->States.Contains(vsInitialized) || Node->States.Contains(vsOnFreeNodeCallRequired)) {
    if (Assigned(OnFreeNode)) err.Run([&] { OnFreeNode(this, Node); });
  }
  FreeNodeBlock(Node);
  err.RaiseIfAny();
}

bool TBaseLazyTree_qn::BeginChildDeletion(TChildDeletion& Frame, const TChildDeletion* Outer) {
  PLazyNode Node = Frame.Node;
  // Nothing to do for a childless node or a read-only tree; ResetHasChildren is still applied in
  // either case.
  if (Node->ChildCount == 0 || FOptions->MiscOptions().Contains(toReadOnly)) {
    if (Frame.ResetHasChildren) Node->States.Exclude(vsHasChildren);
    return false;
  }
  TreeAssert(!FStates.Contains(tsIterating), SDeleteWhileIterating);
  // Below the first level everything goes with the first level's node.
  if (!Outer) LeaveDeferredTotals(Node, false);
  // Each level holds one update count. Batched records this, so the count is given back exactly
  // once.
  ++FUpdateCount;
  Frame.Batched = true;
  try {
    InterruptValidation();
  } catch (...) {
    if (FUpdateCount > 0) --FUpdateCount;
    Frame.Batched = false;
    throw;
  }
  Frame.OldOffset = TPoint(-FEffectiveOffsetX, FOffsetY);
  // Below the first level the path up is the one just walked down: looking
  // it up again for every level would cost the depth each time.
  if (Outer)
    Frame.ParentVisible = Outer->ParentVisible && Node->States.Contains(vsVisible) && Node->States.Contains(vsExpanded);
  else
    Frame.ParentVisible = Node == FRoot || (GetFullyVisible(Node) && Node->States.Contains(vsExpanded));
  // vsClearing tells each child's deletion to skip its per-child events and fixes.
  Node->States.Include(vsClearing);
  Frame.Next = Node->LastChild;
  return true;
}

void TBaseLazyTree_qn::EndChildDeletion(TChildDeletion& Frame) {
  struct TRelease {
    TBaseLazyTree_qn* Tree;
    TChildDeletion& Frame;
    void operator()() {
      if (Frame.Batched && Tree->FUpdateCount > 0) --Tree->FUpdateCount;
      Frame.Batched = false;
    }
    // The destructor gives the update count back even when a step below throws.
    ~TRelease() { (*this)(); }
  } release{this, Frame};
  PLazyNode Node = Frame.Node;
  TDeferredError& err = Frame.Err;
  Node->States.Exclude(vsClearing);
  if (Frame.ResetHasChildren) Node->States.Exclude(vsHasChildren);
  if (Node != FRoot) Node->States.Exclude(vsExpanded);
  Node->ChildCount = 0;
  // The root goes back to its own height and a count of 1 for itself.
  if (Node == FRoot) {
    FRoot->TotalHeight = FRoot->NodeHeight;
    FRoot->TotalCount = 1;
    UpdateVerticalRange();
  } else if (!Node->States.Contains(vsDeleting)) {
    // The change is absolute and passes up. For example, a total of 90 with an own row of 18 sends
    // -72 to the expanded, visible ancestors.
    AdjustTotalHeight(Node, Integer(OwnRowHeight(Node)), false);
    AdjustTotalCount(Node, 1, false);
  }
  Node->FirstChild = nullptr;
  Node->LastChild = nullptr;
  // The count is given back before the check below, so the view refresh happens once no level
  // holds one.
  release();
  InvalidateCache();
  if (FUpdateCount == 0) {
    Integer n = PackArray();
    // A negative result leaves the selection count as it was.
    if (n >= 0) FSelectionCount = n;
    ValidateCache();
    UpdateScrollBars(true);
    if (HandleAllocated()) {
      if (TPoint(-FEffectiveOffsetX, FOffsetY) == Frame.OldOffset) InvalidateToBottom(Node);
      else Invalidate();
    }
  }
  // The hidden root is never handed to handlers.
  err.Run([&] { StructureChange(Node == FRoot ? nullptr : Node, crChildDeleted); });
  err.RaiseIfAny();
}

void TBaseLazyTree_qn::DeleteChildren(PLazyNode Node, bool ResetHasChildren) {
  if (!Node) Node = FRoot;
  TChildDeletion first;
  first.Node = Node;
  first.ResetHasChildren = ResetHasChildren;
  if (!BeginChildDeletion(first, nullptr)) return;

  std::vector<TChildDeletion> stack;
  // Only running out of memory leaves the loop early: every level still
  // held gives back its part of the update count.
  struct TUnwind {
    TBaseLazyTree_qn* Tree;
    TChildDeletion& First;
    std::vector<TChildDeletion>& Stack;
    ~TUnwind() {
      auto release = [&](TChildDeletion& f) {
        if (f.Batched && Tree->FUpdateCount > 0) --Tree->FUpdateCount;
        f.Batched = false;
      };
      release(First);
      for (TChildDeletion& f : Stack) release(f);
    }
  } unwind{this, first, stack};
  stack.push_back(std::move(first));
  first.Batched = false;

  for (;;) {
    TChildDeletion& f = stack.back();
    // Each child is unlinked from the end of its parent's list before anything is freed. It is
    // marked vsDeleting so InternalDisconnectNode skips it.
    if (PLazyNode child = f.Next) {
      PLazyNode prev = child->PrevSibling;
      // Because the disconnect is skipped, the child's own row leaves the visible count here. Its
      // descendants are counted by the deeper frame.
      if (f.ParentVisible && GetEffectivelyVisible(child)) --FVisibleCount;
      child->States.Include(vsDeleting);
      if (prev) prev->NextSibling = nullptr;
      // Kept current so that no link ever points at a freed node, even while
      // a handler looks at the tree from OnFreeNode.
      f.Node->LastChild = prev;
      if (!prev) f.Node->FirstChild = nullptr;
      f.Next = prev;
      f.Child = TNodeDeletion{};
      f.Child.Node = child;
      bool begun = false;
      f.Err.Run([&] { begun = BeginNodeDeletion(f.Child); });
      if (!begun) continue;
      TChildDeletion inner;
      inner.Node = child;
      bool deeper = false;
      // A child with children gets a frame of its own. Otherwise it is finished at once.
      f.Child.Err.Run([&] { deeper = BeginChildDeletion(inner, &f); });
      if (deeper) {
        // f is not used after the push, which may move the stack's elements. Clearing Batched on
        // the moved-from frame keeps the unwind from releasing twice.
        stack.push_back(std::move(inner));
        inner.Batched = false;
        continue;
      }
      f.Err.Run([&] { EndNodeDeletion(f.Child, true); });
      continue;
    }
    // A frame with no children left is finished. Errors from the inner level are held on the outer
    // child's step, and raising that step records them on the outer frame.
    TChildDeletion done = std::move(f);
    f.Batched = false;
    stack.pop_back();
    if (stack.empty()) {
      EndChildDeletion(done);
      return;
    }
    TChildDeletion& outer = stack.back();
    outer.Child.Err.Run([&] { EndChildDeletion(done); });
    outer.Err.Run([&] { EndNodeDeletion(outer.Child, true); });
  }
}

void TBaseLazyTree_qn::DeleteSelectedNodes() {
  if (FSelectionCount <= 0 || FOptions->MiscOptions().Contains(toReadOnly)) return;
  BeginUpdate();
  try {
    TNodeArray nodes = GetSortedSelection(true);
    // Selected nodes go back to front. Renumbering happens only at the last deletion in a run of
    // siblings, the first in sorted order, which renumbers all later siblings in one pass.
    for (size_t i = nodes.size(); i-- > 1;) DeleteNode(nodes[i], nodes[i]->Parent != nodes[i - 1]->Parent);
    if (!nodes.empty()) DeleteNode(nodes[0], true);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TBaseLazyTree_qn::Clear() {
  // Read-only holds, except while the component is being destroyed.
  if (FOptions->MiscOptions().Contains(toReadOnly) && !ComponentState().Contains(csDestroying)) return;
  BeginUpdate();
  TDeferredError err;
  InterruptValidation();
  err.Run([&] { CancelEditNode(); });
  if (FStates.Contains(tsCopyPending) || FStates.Contains(tsCutPending)) {
    err.Run([&] { ReleaseClipboardObject(); });
    EmptyClipboardMarks();
    DoStateChange({}, {tsCopyPending, tsCutPending});
  }
  err.Run([&] { ClearSelection(); });
  // References are dropped before the nodes are freed.
  FFocusedNode = FLastSelected = FCurrentHotNode = FDropTargetNode = FLastChangedNode = FRangeAnchor = FCheckNode =
      FLastVCLDragTarget = FLastSearchNode = nullptr;
  err.Run([&] { DeleteChildren(FRoot, true); });
  FOffsetX = 0;
  FOffsetY = 0;
  // Each step is caught, so EndUpdate always runs before the first error is raised.
  err.Run([&] { EndUpdate(); });
  err.RaiseIfAny();
}

// ---------------------------------------------------------------------------
// Totals

void TBaseLazyTree_qn::AdjustTotalCount(PLazyNode Node, Integer Value, bool Relative) {
  TDeferredTotals* held = FDeferredTotals;
  // Inside a batch the ancestors get their counts when it ends: a chain
  // built node under node would otherwise walk up the whole chain for each.
  if (!held && FStates.Contains(tsUpdating)) held = FBatchTotals = new TDeferredTotals(this, false);
  // With the path ending at Node, its own count is exact.
  if (held) held->Reach(Node);
  // An absolute value is turned into a difference. For example, Value 1 on a TotalCount of 6 gives
  // -5.
  Integer difference = Relative ? Value : Value - Integer(Node->TotalCount);
  if (difference == 0) return;
  // Unsigned wrap-around makes adding the cast negative difference a subtraction.
  Node->TotalCount += Cardinal(difference);
  // When held back, the difference waits at the end of the path instead of walking every ancestor
  // up to the root now.
  if (held) held->Path.back().PendingCount += difference;
  else AddCountToAncestors(Node, difference);
}

void TBaseLazyTree_qn::AddCountToAncestors(PLazyNode Node, Integer Difference) {
  // Every ancestor, the root included, gets the difference.
  for (PLazyNode run = Node; run != FRoot;) {
    run = run->Parent;
    run->TotalCount += Cardinal(Difference);
  }
}

void TBaseLazyTree_qn::SettleDeferredTotals() {
  for (TDeferredTotals* d = FDeferredTotals; d; d = d->Outer) d->Settle();
}

void TBaseLazyTree_qn::LeaveDeferredTotals(PLazyNode Node, bool Self) {
  for (TDeferredTotals* d = FDeferredTotals; d; d = d->Outer) d->Leave(Node, Self);
}

void TBaseLazyTree_qn::DropBatchTotals() {
  delete std::exchange(FBatchTotals, nullptr);
}

void TBaseLazyTree_qn::AdjustTotalHeight(PLazyNode Node, Integer Value, bool Relative) {
  // The node's own total always changes. The change climbs only while the node is visible and its
  // parent is expanded, and stops after the root.
  Integer difference = Relative ? Value : Value - Integer(Node->TotalHeight);
  if (difference != 0) {
    PLazyNode run = Node;
    for (;;) {
      run->TotalHeight += Cardinal(difference);
      if (!run->States.Contains(vsVisible) || run == FRoot || !run->Parent->States.Contains(vsExpanded)) break;
      run = run->Parent;
    }
  }
  // The vertical range is refreshed even when nothing changed.
  UpdateVerticalRange();
}

namespace {
// Adds each node's total to its parent's once the node's own subtree is
// done: a post-order walk of Node's descendants over the links.
template <class Add>
void SumUpSubtree(PLazyNode Node, Add AddToParent) {
  // Walks down first children to a leaf, adds each node to its parent on the way back up, then
  // moves to the next sibling; it stops on returning to Node.
  PLazyNode run = Node->FirstChild;
  if (!run) return;
  for (;;) {
    if (run->FirstChild) {
      run = run->FirstChild;
      continue;
    }
    for (;;) {
      AddToParent(run->Parent, run);
      if (run->NextSibling) {
        run = run->NextSibling;
        break;
      }
      run = run->Parent;
      if (run == Node) return;
    }
  }
}
}  // namespace

void TBaseLazyTree_qn::FixupTotalCount(PLazyNode Node) {
  SumUpSubtree(Node, [](PLazyNode Parent, PLazyNode Child) { Parent->TotalCount += Child->TotalCount; });
}

void TBaseLazyTree_qn::FixupTotalHeight(PLazyNode Node) {
  SumUpSubtree(Node, [](PLazyNode Parent, PLazyNode Child) {
    // Only visible children of expanded parents add their height, matching AdjustTotalHeight.
    if (Parent->States.Contains(vsExpanded) && Child->States.Contains(vsVisible))
      Parent->TotalHeight += Child->TotalHeight;
  });
}

Cardinal TBaseLazyTree_qn::GetTotalCount() {
  {
    TUpdateCountGuard batch(FUpdateCount);
    // Every node is initialized, which can call the host for each one; the guard keeps that quiet.
    ValidateNode(FRoot, true);
  }
  SettleHiddenChildren();
  SettleDeferredTotals();
  // The root counts itself, so 1 is taken off. For example, 3 children with 2 each give 10 at the
  // root and a result of 9.
  return FRoot->TotalCount - 1;
}

Cardinal TBaseLazyTree_qn::CountVisibleChildren(PLazyNode Node) {
  // A collapsed node shows no children.
  if (!Node->States.Contains(vsExpanded)) return 0;
  // Down through visible, expanded nodes only: what a collapsed or hidden
  // node holds is not in view.
  Cardinal result = 0;
  WalkSubtree(Node, [&](PLazyNode N) {
    // A hidden node hides its whole subtree. A filtered but visible node adds no row, yet its
    // expanded children are still counted.
    if (!N->States.Contains(vsVisible)) return false;
    if (GetEffectivelyVisible(N)) ++result;
    return N->States.Contains(vsExpanded);
  });
  return result;
}

void TBaseLazyTree_qn::DetermineHiddenChildrenFlag(PLazyNode Node) {
  // With children, the mark is set only when none is effectively visible. Without children, it
  // follows whether the node is marked as having any.
  if (Node->ChildCount > 0) {
    bool anyShown = false;
    for (PLazyNode c = Node->FirstChild; c && !anyShown; c = c->NextSibling) anyShown = GetEffectivelyVisible(c);
    if (anyShown) Node->States.Exclude(vsAllChildrenHidden);
    else Node->States.Include(vsAllChildrenHidden);
  } else if (!Node->States.Contains(vsHasChildren)) {
    Node->States.Include(vsAllChildrenHidden);
  } else {
    Node->States.Exclude(vsAllChildrenHidden);
  }
}

void TBaseLazyTree_qn::SettleHiddenChildren() {
  // Only runs outside any batch and only when a fix was flagged; it walks every node without
  // initializing any.
  if (FUpdateCount > 0 || FStates.Contains(tsUpdating) || !FStates.Contains(tsUpdateHiddenChildrenNeeded)) return;
  DetermineHiddenChildrenFlagAllNodes();
  DoStateChange({}, {tsUpdateHiddenChildrenNeeded});
}

void TBaseLazyTree_qn::DetermineHiddenChildrenFlagAllNodes() {
  for (PLazyNode n = GetFirstNoInit(false); n; n = GetNextNoInit(n, false)) DetermineHiddenChildrenFlag(n);
}

void TBaseLazyTree_qn::InternalCacheNode(PLazyNode Node) {
  if (FTempNodeCount == FTempNodeCache.size()) {
    size_t len = FTempNodeCache.size();
    // The cache grows to 100 first, then by a tenth: 100, 110, 121.
    FTempNodeCache.resize(len < 100 ? 100 : len + len / 10);
  }
  FTempNodeCache[FTempNodeCount++] = Node;
}

void TBaseLazyTree_qn::ClearTempCache() {
  FTempNodeCache.clear();
  FTempNodeCount = 0;
}

Cardinal TBaseLazyTree_qn::OwnRowHeight(PLazyNode Node) const {
  // A row filtered out of view adds no height.
  return GetEffectivelyFiltered(Node) ? 0 : Node->NodeHeight;
}

// ---------------------------------------------------------------------------
// Node properties

bool TBaseLazyTree_qn::GetVisible(PLazyNode Node) {
  if (!Node) Node = FRoot;
  // Reading visibility initializes the node, so the host may still change it.
  if (!Node->States.Contains(vsInitialized)) InitNode(Node);
  return Node->States.Contains(vsVisible);
}

void TBaseLazyTree_qn::SetVisible(PLazyNode Node, bool Value) {
  TreeAssert(Node != nullptr && Node != FRoot, SInvalidParameter);
  if (Node->States.Contains(vsVisible) == Value) return;
  InterruptValidation();
  PLazyNode parent = Node->Parent;
  bool needRepaint = false;
  // When showing, the flag is set before counting; when hiding, counting is done before clearing
  // it, because both counts read vsVisible.
  if (Value) {
    Node->States.Include(vsVisible);
    // The node's subtree height moves in or out of the parent's total only when the parent is
    // expanded.
    if (parent->States.Contains(vsExpanded)) AdjustTotalHeight(parent, Integer(Node->TotalHeight), true);
    if (GetVisiblePath(Node)) {
      FVisibleCount += CountVisibleChildren(Node) + (GetEffectivelyVisible(Node) ? 1 : 0);
      needRepaint = true;
    }
    if (!GetEffectivelyFiltered(Node)) parent->States.Exclude(vsAllChildrenHidden);
  } else {
    if (parent->States.Contains(vsExpanded)) AdjustTotalHeight(parent, -Integer(Node->TotalHeight), true);
    if (GetVisiblePath(Node)) {
      FVisibleCount -= CountVisibleChildren(Node) + (GetEffectivelyVisible(Node) ? 1 : 0);
      needRepaint = true;
    }
    Node->States.Exclude(vsVisible);
    if (FUpdateCount > 0) DoStateChange({tsUpdateHiddenChildrenNeeded});
    else DetermineHiddenChildrenFlag(parent);
  }
  InvalidateCache();
  if (needRepaint && FUpdateCount == 0) {
    ValidateCache();
    UpdateScrollBars(true);
    if (HandleAllocated()) Invalidate();
  }
}

bool TBaseLazyTree_qn::GetFiltered(PLazyNode Node) const { return Node && Node->States.Contains(vsFiltered); }

void TBaseLazyTree_qn::SetFiltered(PLazyNode Node, bool Value) {
  TreeAssert(Node != nullptr && Node != FRoot, SInvalidParameter);
  if (!Node->States.Contains(vsInitialized)) InitNode(Node);
  if (Node->States.Contains(vsFiltered) == Value) return;
  InterruptValidation();
  bool show = FOptions->PaintOptions().Contains(toShowFilteredNodes);
  // Measured while the flag is unchanged: measuring adjusts the totals of
  // an unfiltered row itself, and must not be counted twice.
  Cardinal height = show ? 0 : GetNodeHeight(Node);
  PLazyNode parent = Node->Parent;
  bool needRepaint = false;
  if (!Value) {
    Node->States.Exclude(vsFiltered);
    if (!show) {
      // The node's own total and its ancestors move by its row. Its children's rows stay counted
      // either way.
      AdjustTotalHeight(Node, Integer(height), true);
      if (GetFullyVisible(Node)) {
        ++FVisibleCount;
        needRepaint = true;
      }
    }
    // A visible node coming back means the parent has a shown child.
    if (Node->States.Contains(vsVisible)) parent->States.Exclude(vsAllChildrenHidden);
  } else {
    Node->States.Include(vsFiltered);
    if (!show) {
      AdjustTotalHeight(Node, -Integer(height), true);
      if (GetFullyVisible(Node)) {
        --FVisibleCount;
        needRepaint = true;
      }
    }
    if (FUpdateCount > 0) DoStateChange({tsUpdateHiddenChildrenNeeded});
    else DetermineHiddenChildrenFlag(parent);
  }
  InvalidateCache();
  if (needRepaint && FUpdateCount == 0) {
    ValidateCache();
    UpdateScrollBars(true);
    if (HandleAllocated()) Invalidate();
  }
}

bool TBaseLazyTree_qn::GetDisabled(PLazyNode Node) const { return Node && Node->States.Contains(vsDisabled); }

void TBaseLazyTree_qn::SetDisabled(PLazyNode Node, bool Value) {
  if (!Node || Node->States.Contains(vsDisabled) == Value) return;
  if (Value) Node->States.Include(vsDisabled);
  else Node->States.Exclude(vsDisabled);
  // Inside a batch, the repaint is left to the batch's end.
  if (FUpdateCount == 0) InvalidateNode(Node);
}

bool TBaseLazyTree_qn::GetMultiline(PLazyNode Node) const {
  return Node && Node != FRoot && Node->States.Contains(vsMultiline);
}

void TBaseLazyTree_qn::SetMultiline(PLazyNode Node, bool Value) {
  if (!Node || Node == FRoot || Node->States.Contains(vsMultiline) == Value) return;
  if (Value) Node->States.Include(vsMultiline);
  else Node->States.Exclude(vsMultiline);
  if (FUpdateCount == 0) InvalidateNode(Node);
}

bool TBaseLazyTree_qn::GetHasChildren(PLazyNode Node) const {
  if (!Node) Node = FRoot;
  return Node->States.Contains(vsHasChildren);
}

void TBaseLazyTree_qn::SetHasChildren(PLazyNode Node, bool Value) {
  if (!Node || FOptions->MiscOptions().Contains(toReadOnly)) return;
  if (Value) {
    Node->States.Include(vsHasChildren);
  } else {
    Node->States.Exclude(vsHasChildren);
    // Clearing the mark deletes any existing children as well.
    DeleteChildren(Node, false);
  }
}

Cardinal TBaseLazyTree_qn::GetNodeHeight(PLazyNode Node) {
  if (!Node || Node == FRoot) return 0;
  // Only variable heights are measured. Nodes being deleted keep their stored height, so no host
  // call reaches them.
  if (FOptions->MiscOptions().Contains(toVariableNodeHeight) && !Node->States.Contains(vsDeleting)) {
    if (!Node->States.Contains(vsInitialized)) InitNode(Node);
    MeasureItemHeight(Canvas(), Node);
  }
  return Node->NodeHeight;
}

void TBaseLazyTree_qn::DoMeasureItem(TCanvas* TargetCanvas, PLazyNode Node, Integer& NodeHeight) {
  if (Assigned(OnMeasureItem)) OnMeasureItem(this, TargetCanvas, Node, NodeHeight);
}

void TBaseLazyTree_qn::MeasureItemHeight(TCanvas* Canvas, PLazyNode Node) {
  // Each node is measured once until vsHeightMeasured is cleared, as ReinitOne does.
  if (Node->States.Contains(vsHeightMeasured)) return;
  Node->States.Include(vsHeightMeasured);
  if (!FOptions->MiscOptions().Contains(toVariableNodeHeight)) return;
  Integer height = Node->NodeHeight;
  if (GetCurrentThreadId() != MainThreadID()) {
    // The host's measure event always runs on the main thread.
    TThread::Synchronize(nullptr, TThreadMethod([&] { DoMeasureItem(Canvas, Node, height); }));
  } else {
    DoMeasureItem(Canvas, Node, height);
  }
  // A negative answer is stored as 0.
  if (height != Integer(Node->NodeHeight)) SetNodeHeight(Node, Cardinal(std::max(height, 0)));
}

void TBaseLazyTree_qn::SetNodeHeight(PLazyNode Node, Cardinal Value) {
  if (!Node || Node == FRoot || FOptions->MiscOptions().Contains(toReadOnly)) return;
  // Heights are stored in 16 bits; the totals move by what was stored.
  Word stored = ClampHeight(Value);
  // For example, 18 set to 40 stores 40 and moves the totals by 22, while 70000 stores 65535.
  if (stored == Node->NodeHeight) return;
  bool filtered = GetEffectivelyFiltered(Node);
  bool shown = GetFullyVisible(Node) && !filtered;
  // The worker reads heights while it walks; it lets go of the tree first.
  if (shown) InterruptValidation();
  Integer difference = Integer(stored) - Integer(Node->NodeHeight);
  Node->NodeHeight = stored;
  // A filtered-out row is not in the totals, so only its stored height changes.
  if (!filtered) {
    AdjustTotalHeight(Node, difference, true);
    UpdateEditBounds();
  }
  if (shown) {
    InvalidateCache();
    if (FUpdateCount == 0 && !FStates.Contains(tsPainting) && !FStates.Contains(tsSizing)) {
      // Inside a measure walk, view refresh is only flagged, and EndMeasureWalk does it once.
      if (FMeasureWalks > 0) {
        FMeasuredViewWork = true;
        return;
      }
      ValidateCache();
      InvalidateToBottom(Node);
      UpdateScrollBars(true);
    }
  }
}

void TBaseLazyTree_qn::EndMeasureWalk() {
  if (FMeasureWalks > 0) --FMeasureWalks;
  // Only the outermost walk settles the flagged refresh.
  if (FMeasureWalks > 0) return;
  // The scroll bars look for the rows in view again, and may measure rows
  // that were not measured yet: they are settled in another round here, not
  // in a walk nested in this one.
  while (FMeasuredViewWork) {
    FMeasuredViewWork = false;
    if (FUpdateCount > 0) return;
    ++FMeasureWalks;
    try {
      ValidateCache();
      if (HandleAllocated()) Invalidate();
      UpdateScrollBars(true);
    } catch (...) {
      --FMeasureWalks;
      throw;
    }
    --FMeasureWalks;
  }
}

void TBaseLazyTree_qn::MeasureRowsTo(PLazyNode Node) {
  ++FMeasureWalks;
  try {
    // Measures each row from the first visible one down to Node, then Node itself, so the heights
    // above it are known.
    for (PLazyNode run = GetFirstVisibleNoInit(nullptr, true); run && run != Node; run = NextShownNoInit(run))
      GetNodeHeight(run);
    GetNodeHeight(Node);
  } catch (...) {
    --FMeasureWalks;
    throw;
  }
  EndMeasureWalk();
}

void TBaseLazyTree_qn::SetDefaultNodeHeight(Cardinal Value) {
  // A height of 0 means the default 18. Larger values are clamped to 16 bits.
  if (Value == 0) Value = 18;
  Value = ClampHeight(Value);
  if (Value == FDefaultNodeHeight) return;
  Integer difference = Integer(Value) - Integer(FDefaultNodeHeight);
  // Only the root shifts by the difference; existing nodes keep their heights. For example, 18 to
  // 24 adds 6 to the root.
  FRoot->NodeHeight = Word(Integer(FRoot->NodeHeight) + difference);
  FRoot->TotalHeight += Cardinal(difference);
  FDefaultNodeHeight = Value;
  InvalidateCache();
  if (FUpdateCount == 0 && HandleAllocated() && !ComponentState().Contains(csLoading)) {
    ValidateCache();
    UpdateScrollBars(true);
    ScrollIntoView(FFocusedNode, FOptions->SelectionOptions().Contains(toCenterScrollIntoView), true);
    Invalidate();
  }
}

PLazyNode TBaseLazyTree_qn::GetNodeParent(PLazyNode Node) const {
  // Top-level nodes report no parent; the hidden root is never returned.
  if (!Node || Node->Parent == FRoot) return nullptr;
  return Node->Parent;
}

bool TBaseLazyTree_qn::GetVisiblePath(PLazyNode Node) const {
  TreeAssert(Node != nullptr && Node != FRoot, SInvalidParameters);
  PLazyNode run = Node->Parent;
  while (run != FRoot && run->States.Contains(vsExpanded) && run->States.Contains(vsVisible)) run = run->Parent;
  return run == FRoot;
}

void TBaseLazyTree_qn::SetVisiblePath(PLazyNode Node, bool Value) {
  TreeAssert(Node != nullptr && Node != FRoot, SInvalidParameter);
  // False changes nothing. True expands each collapsed ancestor but leaves their visibility alone.
  if (!Value) return;
  for (PLazyNode run = Node->Parent; run != FRoot; run = run->Parent)
    if (!run->States.Contains(vsExpanded)) ToggleNode(run);
}

bool TBaseLazyTree_qn::GetFullyVisible(PLazyNode Node) const {
  TreeAssert(Node != nullptr, SInvalidParameter);
  // The root is judged by its own flag alone.
  return Node->States.Contains(vsVisible) && (Node == FRoot || GetVisiblePath(Node));
}

void TBaseLazyTree_qn::SetFullyVisible(PLazyNode Node, bool Value) {
  TreeAssert(Node != nullptr && Node != FRoot, SInvalidParameter);
  SetVisible(Node, Value);
  if (!Value) return;
  // After the node itself, each ancestor is both expanded and made visible.
  for (PLazyNode run = Node->Parent; run != FRoot; run = run->Parent) {
    if (!run->States.Contains(vsExpanded)) ToggleNode(run);
    if (!run->States.Contains(vsVisible)) SetVisible(run, true);
  }
}

bool TBaseLazyTree_qn::GetEffectivelyFiltered(PLazyNode Node) const {
  return Node && Node->States.Contains(vsFiltered) && !FOptions->PaintOptions().Contains(toShowFilteredNodes);
}

bool TBaseLazyTree_qn::GetEffectivelyVisible(PLazyNode Node) const {
  return Node->States.Contains(vsVisible) && !GetEffectivelyFiltered(Node);
}

bool TBaseLazyTree_qn::GetChildrenInitialized(PLazyNode Node) const {
  // True for leaves, and for nodes whose children have already been made.
  return !Node->States.Contains(vsHasChildren) || Node->ChildCount > 0;
}

bool TBaseLazyTree_qn::GetExpanded(PLazyNode Node) const { return Node && Node->States.Contains(vsExpanded); }

void TBaseLazyTree_qn::SetExpanded(PLazyNode Node, bool Value) {
  if (Node && Node != FRoot && Node->States.Contains(vsExpanded) != Value) ToggleNode(Node);
}

void TBaseLazyTree_qn::SetNodeParent(PLazyNode Node, PLazyNode Value) {
  // Moves the node to be its new parent's last child; the same parent, or a null node or parent,
  // does nothing.
  if (Node && Value && Value != Node->Parent) MoveTo(Node, Value, amAddChildLast, false);
}

}  // namespace qn
