// Helpers shared by the tree's source files (not part of the unit's
// interface).
#pragma once

#include <exception>
#include <utility>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/ExtCtrls.h"
#include "treeview/LazyTrees_qn.h"

namespace qn {
class TVTDataObject;

// A change of a node's totals reaches the node at once; what its ancestors
// owe waits with it on a path from the root down to the node changed last,
// and is handed up a level when the path leaves that level. A walk down a
// chain, or a batch that builds one, so pays for each level once instead of
// a walk to the root per change. Counts reach every ancestor; a height goes
// on only while its node is visible and its parent expanded, judged when
// the level is left (the walks that hold heights back change only the node
// at the path's end). Nodes on the path keep their place: whatever unlinks
// or frees one takes the path back above it first (LeaveDeferredTotals).
struct TBaseLazyTree_qn::TDeferredTotals {
  struct TLevel {
    PLazyNode Node;
    Integer PendingHeight;  // added to Node already, not yet to its ancestors
    Integer PendingCount;
    bool FullyVisible;  // Node and every ancestor shown (read on entry)
  };
  TBaseLazyTree_qn* Tree;
  TDeferredTotals* Outer;
  // A walk holds heights back too; a batch only counts.
  bool Walk;
  std::vector<TLevel> Path;

  TDeferredTotals(TBaseLazyTree_qn* T, bool IsWalk) : Tree(T), Outer(T->FDeferredTotals), Walk(IsWalk) {
    Path.push_back({T->FRoot, 0, 0, true});
    T->FDeferredTotals = this;
  }
  // Whatever was held back after the last Finish (a host's handler may
  // have changed totals since) goes up now.
  ~TDeferredTotals() {
    Settle();
    if (Tree->FDeferredTotals == this) {
      Tree->FDeferredTotals = Outer;
      return;
    }
    for (TDeferredTotals* d = Tree->FDeferredTotals; d; d = d->Outer)
      if (d->Outer == this) d->Outer = Outer;
  }
  TDeferredTotals(const TDeferredTotals&) = delete;
  TDeferredTotals& operator=(const TDeferredTotals&) = delete;

  void Push(PLazyNode Node) {
    const TLevel& top = Path.back();
    bool shown = Node->States.Contains(vsVisible) && top.FullyVisible &&
                 (top.Node == Tree->FRoot || top.Node->States.Contains(vsExpanded));
    Path.push_back({Node, 0, 0, shown});
  }
  void Pop() {
    TLevel left = Path.back();
    Path.pop_back();
    PLazyNode n = left.Node;
    // Only a host that moved the node behind the path's back leaves it
    // under another parent than the level above.
    bool linked = Path.back().Node == n->Parent;
    if (left.PendingCount != 0) {
      if (linked) {
        n->Parent->TotalCount += Cardinal(left.PendingCount);
        Path.back().PendingCount += left.PendingCount;
      } else {
        Tree->AddCountToAncestors(n, left.PendingCount);
      }
    }
    if (left.PendingHeight == 0 || !n->States.Contains(vsVisible) || !n->Parent->States.Contains(vsExpanded)) return;
    if (linked) {
      n->Parent->TotalHeight += Cardinal(left.PendingHeight);
      Path.back().PendingHeight += left.PendingHeight;
    } else {
      Tree->AdjustTotalHeight(n->Parent, left.PendingHeight, true);
    }
  }
  void Settle() {
    while (Path.size() > 1) Pop();
  }
  // Makes the path end at Node, built from the root down.
  void Rebuild(PLazyNode Node) {
    Settle();
    std::vector<PLazyNode> chain;
    for (PLazyNode run = Node; run != Tree->FRoot; run = run->Parent) chain.push_back(run);
    for (size_t i = chain.size(); i-- > 0;) Push(chain[i]);
  }
  // The path's end becomes Node: at once when it is there or is Node's
  // parent, else through the root.
  void Reach(PLazyNode Node) {
    if (Path.back().Node == Node) return;
    if (Node != Tree->FRoot && Node->Parent == Path.back().Node) Push(Node);
    else Rebuild(Node);
  }
  // The walk went on in pre-order from the path's end to Next: to a child,
  // or to the next sibling of the end or of one of its ancestors.
  void Forward(PLazyNode Next) {
    while (Path.size() > 1 && Path.back().Node != Next->Parent) Pop();
    if (Path.back().Node == Next->Parent) Push(Next);
    else Rebuild(Next);
  }
  // The walk went back in pre-order from the path's end to Previous: to the
  // parent, or to the last node of an earlier sibling's subtree.
  void Backward(PLazyNode Previous) {
    PLazyNode from = Path.back().Node;
    if (Path.size() > 1) Pop();
    if (Previous == from->Parent && Path.back().Node == Previous) return;
    std::vector<PLazyNode> chain;
    PLazyNode run = Previous;
    for (; run != Tree->FRoot && run != Path.back().Node; run = run->Parent) chain.push_back(run);
    if (run != Path.back().Node) {
      Rebuild(Previous);
      return;
    }
    for (size_t i = chain.size(); i-- > 0;) Push(chain[i]);
  }
  // When Node lies on the path, the levels below it (with Self, Node's too)
  // leave it: Node is about to go, or a toggle of Node that changed its
  // children ends there.
  void Leave(PLazyNode Node, bool Self) {
    if (Node == Tree->FRoot) {
      if (!Self) Settle();
      return;
    }
    for (size_t i = Path.size(); i-- > 1;)
      if (Path[i].Node == Node) {
        size_t keep = Self ? i : i + 1;
        while (Path.size() > keep) Pop();
        return;
      }
  }
  void Finish() {
    Settle();
    Tree->UpdateVerticalRange();
  }
};

}  // namespace qn

namespace qn::lazytrees_internal {

// The live trees of the process under 32-bit tokens that are never reused,
// so a reference to a tree that is gone resolves to nothing. Forgetting a
// tree detaches the data objects made from it.
void RememberLiveTree(TBaseLazyTree_qn* Tree);
void ForgetLiveTree(TBaseLazyTree_qn* Tree);
vcl::Cardinal LiveTreeToken(const TBaseLazyTree_qn* Tree);
TBaseLazyTree_qn* LiveTreeOfToken(vcl::Cardinal Token);
bool AttachDataObject(TBaseLazyTree_qn* Tree, TVTDataObject* DataObject);
void DetachDataObject(TBaseLazyTree_qn* Tree, TVTDataObject* DataObject);

// Raises what an event handler threw only after the structure is whole
// again, so a failing handler cannot leave links or counters half changed.
class TDeferredError {
 public:
  template <class F>
  void Run(F&& f) {
    try {
      f();
    } catch (...) {
      if (!FError) FError = std::current_exception();
    }
  }
  void RaiseIfAny() {
    if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
  }

 private:
  std::exception_ptr FError;
};

// Holds the update count raised for one operation and gives it back however
// the operation ends.
class TUpdateCountGuard {
 public:
  explicit TUpdateCountGuard(vcl::Cardinal& Count) : FCount(Count) { ++FCount; }
  ~TUpdateCountGuard() { Release(); }
  void Release() {
    if (FHeld && FCount > 0) --FCount;
    FHeld = false;
  }

 private:
  vcl::Cardinal& FCount;
  bool FHeld = true;
};

// Visits Node's descendants in pre-order over the links (first child, next
// sibling, parent) instead of a call per level, since a tree may be far
// deeper than any stack. Visit(run) says whether to go down into run's
// children; the links are read after it, so it may make them.
template <class NodePtr, class Visit>
void WalkSubtree(NodePtr Node, Visit&& Enter) {
  NodePtr run = Node->FirstChild;
  while (run) {
    if (Enter(run) && run->FirstChild) {
      run = run->FirstChild;
      continue;
    }
    while (!run->NextSibling) {
      run = run->Parent;
      if (run == Node) return;
    }
    run = run->NextSibling;
  }
}

// Right-to-left cells mirror the horizontal alignment.
inline vcl::TAlignment ChangeBiDiModeAlignment(vcl::TAlignment A) {
  using enum vcl::TAlignment;
  return A == taLeftJustify ? taRightJustify : A == taRightJustify ? taLeftJustify : A;
}

}  // namespace qn::lazytrees_internal
