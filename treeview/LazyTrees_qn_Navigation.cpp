// Walks over the nodes: first, last, next and previous in several senses,
// each in an initializing form and a NoInit form that never calls the host;
// pre-order, or post-order (children before their parent) with
// toChildrenAbove and ConsiderChildrenAbove. Subtree iteration, positions
// and the node enumerations sit on top of them.
#include "treeview/LazyTrees_qn.h"

namespace qn {

// True only when the caller asks for the setting and the paint options contain toChildrenAbove.
// Every public walk turns its ConsiderChildrenAbove flag into the post-order switch through this,
// so passing false always gives pre-order.
bool TBaseLazyTree_qn::ChildrenAbove(bool Consider) const {
  return Consider && FOptions->PaintOptions().Contains(toChildrenAbove);
}

// With Init false the body compiles away, which is how each NoInit walk avoids calling InitNode.
// Null, the hidden root and nodes that already carry vsInitialized are skipped.
template <bool Init>
void TBaseLazyTree_qn::Touch(PLazyNode Node) {
  if constexpr (Init) {
    if (Node && Node != FRoot && !Node->States.Contains(vsInitialized)) InitNode(Node);
  }
}

// Creates children only for a node that says it has some (vsHasChildren) but has none yet
// (ChildCount 0); a node whose children exist is left alone. Unlike Touch, Node must not be null
// here. The root is never populated through this.
template <bool Init>
void TBaseLazyTree_qn::Populate(PLazyNode Node) {
  if constexpr (Init) {
    if (Node != FRoot && Node->States.Contains(vsHasChildren) && Node->ChildCount == 0) InitChildren(Node);
  }
}

// ---------------------------------------------------------------------------
// Plain walks

template <bool Init>
PLazyNode TBaseLazyTree_qn::WalkFirst(bool Above) {
  // Pre-order starts at the root's first child. In post-order the first node is found by following
  // first children down as far as they go. Each node on the way is populated so that lazily
  // created children are not missed. An empty tree gives nullptr either way.
  PLazyNode result = FRoot->FirstChild;
  Touch<Init>(result);
  if (Above) {
    while (result) {
      Populate<Init>(result);
      if (!result->FirstChild) break;
      result = result->FirstChild;
      Touch<Init>(result);
    }
  }
  return result;
}

// Pre-order: a node's first child follows it; otherwise the next sibling of the nearest
// ancestor-or-self that has one follows, and nullptr comes after the tree's last node. Post-order:
// the next sibling's deepest first descendant follows; otherwise the parent does, and a last
// top-level node has no successor.
template <bool Init>
PLazyNode TBaseLazyTree_qn::WalkNext(PLazyNode Node, bool Above) {
  PLazyNode result = nullptr;
  if (!Above) {
    // Node is populated first so its lazily created first child is reached in pre-order.
    Populate<Init>(Node);
    if (Node->FirstChild) {
      result = Node->FirstChild;
    } else {
      // Climbs until some node on the path has a next sibling. Reaching the root means Node was
      // the last node in pre-order, so result stays null.
      for (PLazyNode run = Node; run != FRoot; run = run->Parent)
        if (run->NextSibling) {
          result = run->NextSibling;
          break;
        }
    }
    // Touch skips null, so the end of the tree needs no special case here.
    Touch<Init>(result);
  } else if (Node->NextSibling) {
    result = Node->NextSibling;
    Touch<Init>(result);
    // A post-order subtree starts at its leftmost deepest node. Example: if sibling S has first
    // child S1, which has first child S11 and no children below it, result goes S, S1, S11.
    for (;;) {
      Populate<Init>(result);
      if (!result->FirstChild) break;
      result = result->FirstChild;
      Touch<Init>(result);
    }
  } else if (Node->Parent != FRoot) {
    result = Node->Parent;
    Touch<Init>(result);
  }
  return result;
}

// Mirror of WalkNext. In pre-order the predecessor is the previous sibling's deepest last
// descendant, else the parent. In post-order it is the node's last child, else the previous
// sibling of the nearest ancestor-or-self that has one.
template <bool Init>
PLazyNode TBaseLazyTree_qn::WalkPrevious(PLazyNode Node, bool Above) {
  PLazyNode result = nullptr;
  if (!Above) {
    if (Node->PrevSibling) {
      result = Node->PrevSibling;
      Touch<Init>(result);
      for (;;) {
        Populate<Init>(result);
        if (!result->LastChild) break;
        result = result->LastChild;
        Touch<Init>(result);
      }
    } else if (Node->Parent != FRoot) {
      result = Node->Parent;
    }
  } else {
    // Populating first lets lazily created children count as the node's predecessors in
    // post-order.
    Populate<Init>(Node);
    if (Node->LastChild) {
      result = Node->LastChild;
    } else {
      for (PLazyNode run = Node; run != FRoot; run = run->Parent)
        if (run->PrevSibling) {
          result = run->PrevSibling;
          break;
        }
    }
  }
  // Covers the branches above that assign without touching: the parent, the last child and an
  // ancestor's sibling. For a node already marked vsInitialized it does nothing.
  Touch<Init>(result);
  return result;
}

// Node null means the whole tree. In post-order a subtree ends with Node's last child, since each
// parent comes after its children, so no descent is needed. In pre-order the last node is the
// deepest last descendant. Returns nullptr when Node has no children even after populating.
template <bool Init>
PLazyNode TBaseLazyTree_qn::WalkLast(PLazyNode Node, bool Above) {
  if (!Node) Node = FRoot;
  // Node is initialized before Populate, so its vsHasChildren state is read after InitNode has
  // run.
  Touch<Init>(Node);
  Populate<Init>(Node);
  PLazyNode result = Node->LastChild;
  if (!result) return nullptr;
  Touch<Init>(result);
  if (Above) return result;
  for (;;) {
    Populate<Init>(result);
    if (!result->LastChild) break;
    result = result->LastChild;
    Touch<Init>(result);
  }
  return result;
}

PLazyNode TBaseLazyTree_qn::GetFirst(bool ConsiderChildrenAbove) { return WalkFirst<true>(ChildrenAbove(ConsiderChildrenAbove)); }

PLazyNode TBaseLazyTree_qn::GetFirstNoInit(bool ConsiderChildrenAbove) {
  return WalkFirst<false>(ChildrenAbove(ConsiderChildrenAbove));
}

// Null in gives null out. Passing the hidden root trips TreeAssert with SNodeIsHiddenRoot.
PLazyNode TBaseLazyTree_qn::GetNext(PLazyNode Node, bool ConsiderChildrenAbove) {
  if (!Node) return nullptr;
  TreeAssert(Node != FRoot, SNodeIsHiddenRoot);
  return WalkNext<true>(Node, ChildrenAbove(ConsiderChildrenAbove));
}

// Same walk with Init false: children not yet created are not reached, and returned nodes may lack
// vsInitialized.
PLazyNode TBaseLazyTree_qn::GetNextNoInit(PLazyNode Node, bool ConsiderChildrenAbove) {
  if (!Node) return nullptr;
  TreeAssert(Node != FRoot, SNodeIsHiddenRoot);
  return WalkNext<false>(Node, ChildrenAbove(ConsiderChildrenAbove));
}

PLazyNode TBaseLazyTree_qn::GetPrevious(PLazyNode Node, bool ConsiderChildrenAbove) {
  if (!Node) return nullptr;
  TreeAssert(Node != FRoot, SNodeIsHiddenRoot);
  return WalkPrevious<true>(Node, ChildrenAbove(ConsiderChildrenAbove));
}

PLazyNode TBaseLazyTree_qn::GetPreviousNoInit(PLazyNode Node, bool ConsiderChildrenAbove) {
  if (!Node) return nullptr;
  TreeAssert(Node != FRoot, SNodeIsHiddenRoot);
  return WalkPrevious<false>(Node, ChildrenAbove(ConsiderChildrenAbove));
}

// Node null walks the whole tree; otherwise the result lies inside Node's subtree.
PLazyNode TBaseLazyTree_qn::GetLast(PLazyNode Node, bool ConsiderChildrenAbove) {
  return WalkLast<true>(Node, ChildrenAbove(ConsiderChildrenAbove));
}

PLazyNode TBaseLazyTree_qn::GetLastNoInit(PLazyNode Node, bool ConsiderChildrenAbove) {
  return WalkLast<false>(Node, ChildrenAbove(ConsiderChildrenAbove));
}

// Null means the root, so this returns the first top-level node. The parent is initialized and
// populated before its child is initialized and returned.
PLazyNode TBaseLazyTree_qn::GetFirstChild(PLazyNode Node) {
  if (!Node) Node = FRoot;
  Touch<true>(Node);
  Populate<true>(Node);
  Touch<true>(Node->FirstChild);
  return Node->FirstChild;
}

// Reads only existing links, so a node whose children are not created yet gives nullptr.
PLazyNode TBaseLazyTree_qn::GetFirstChildNoInit(PLazyNode Node) { return (Node ? Node : FRoot)->FirstChild; }

PLazyNode TBaseLazyTree_qn::GetLastChild(PLazyNode Node) {
  if (!Node) Node = FRoot;
  Touch<true>(Node);
  Populate<true>(Node);
  Touch<true>(Node->LastChild);
  return Node->LastChild;
}

PLazyNode TBaseLazyTree_qn::GetLastChildNoInit(PLazyNode Node) { return (Node ? Node : FRoot)->LastChild; }

// Only the sibling is initialized; its own children are not created.
PLazyNode TBaseLazyTree_qn::GetNextSibling(PLazyNode Node) {
  if (!Node) return nullptr;
  TreeAssert(Node != FRoot, SNodeIsHiddenRoot);
  Touch<true>(Node->NextSibling);
  return Node->NextSibling;
}

PLazyNode TBaseLazyTree_qn::GetNextSiblingNoInit(PLazyNode Node) {
  if (!Node) return nullptr;
  TreeAssert(Node != FRoot, SNodeIsHiddenRoot);
  return Node->NextSibling;
}

PLazyNode TBaseLazyTree_qn::GetPreviousSibling(PLazyNode Node) {
  if (!Node) return nullptr;
  TreeAssert(Node != FRoot, SNodeIsHiddenRoot);
  Touch<true>(Node->PrevSibling);
  return Node->PrevSibling;
}

PLazyNode TBaseLazyTree_qn::GetPreviousSiblingNoInit(PLazyNode Node) {
  if (!Node) return nullptr;
  TreeAssert(Node != FRoot, SNodeIsHiddenRoot);
  return Node->PrevSibling;
}

// ---------------------------------------------------------------------------
// Visible walks. A node is shown when it has vsVisible and every ancestor
// below the root is expanded and has vsVisible; the walks step through the
// shown nodes in display order and then skip rows that are filtered out.

template <bool Init>
PLazyNode TBaseLazyTree_qn::FirstShownChild(PLazyNode Node) {
  // Returns the first child with vsVisible, initializing children as it passes them when Init.
  // Whether Node is expanded is not checked here; callers test vsExpanded before calling.
  Populate<Init>(Node);
  for (PLazyNode c = Node->FirstChild; c; c = c->NextSibling) {
    Touch<Init>(c);
    if (c->States.Contains(vsVisible)) return c;
  }
  return nullptr;
}

template <bool Init>
PLazyNode TBaseLazyTree_qn::LastShownChild(PLazyNode Node) {
  // Same scan, run backwards from the last child.
  Populate<Init>(Node);
  for (PLazyNode c = Node->LastChild; c; c = c->PrevSibling) {
    Touch<Init>(c);
    if (c->States.Contains(vsVisible)) return c;
  }
  return nullptr;
}

template <bool Init>
PLazyNode TBaseLazyTree_qn::NextShownSibling(PLazyNode Node) {
  // Any run of siblings without vsVisible is skipped; nullptr when no shown sibling follows.
  for (PLazyNode s = Node->NextSibling; s; s = s->NextSibling) {
    Touch<Init>(s);
    if (s->States.Contains(vsVisible)) return s;
  }
  return nullptr;
}

template <bool Init>
PLazyNode TBaseLazyTree_qn::PrevShownSibling(PLazyNode Node) {
  for (PLazyNode s = Node->PrevSibling; s; s = s->PrevSibling) {
    Touch<Init>(s);
    if (s->States.Contains(vsVisible)) return s;
  }
  return nullptr;
}

// Pre-order: the first shown node after Node's whole subtree.
template <bool Init>
PLazyNode TBaseLazyTree_qn::ShownAfterSubtree(PLazyNode Node) {
  // Tries the next shown sibling of Node, then of each ancestor upward. The root ends the climb,
  // so the end of the shown top level returns nullptr.
  for (PLazyNode run = Node; run != FRoot; run = run->Parent)
    if (PLazyNode s = NextShownSibling<Init>(run)) return s;
  return nullptr;
}

// Post-order: the last shown node before Node's whole subtree.
template <bool Init>
PLazyNode TBaseLazyTree_qn::ShownBeforeSubtree(PLazyNode Node) {
  for (PLazyNode run = Node; run != FRoot; run = run->Parent)
    if (PLazyNode s = PrevShownSibling<Init>(run)) return s;
  return nullptr;
}

// Post-order: the first shown node of a shown node's subtree.
template <bool Init>
PLazyNode TBaseLazyTree_qn::ShownDescend(PLazyNode Node) {
  // Stops at a collapsed node, or at an expanded one with no shown child; that node is then the
  // first of the subtree.
  while (Node->States.Contains(vsExpanded)) {
    PLazyNode c = FirstShownChild<Init>(Node);
    if (!c) break;
    Node = c;
  }
  return Node;
}

// Steps from a node that is itself shown. Pre-order: the first shown child of an expanded node,
// else whatever follows the subtree. Post-order: the first post-order node of the next shown
// sibling's subtree, else the parent, or nullptr at top level.
template <bool Init>
PLazyNode TBaseLazyTree_qn::ShownNext(PLazyNode Node, bool Above) {
  if (!Above) {
    if (Node->States.Contains(vsExpanded))
      if (PLazyNode c = FirstShownChild<Init>(Node)) return c;
    return ShownAfterSubtree<Init>(Node);
  }
  if (PLazyNode s = NextShownSibling<Init>(Node)) return ShownDescend<Init>(s);
  return Node->Parent == FRoot ? nullptr : Node->Parent;
}

// Pre-order predecessor: the previous shown sibling's last shown descendant, reached through
// expanded nodes, else the parent. Post-order predecessor of an expanded node: its last shown
// child, else the shown node before its subtree.
template <bool Init>
PLazyNode TBaseLazyTree_qn::ShownPrevious(PLazyNode Node, bool Above) {
  if (!Above) {
    if (PLazyNode p = PrevShownSibling<Init>(Node)) {
      while (p->States.Contains(vsExpanded)) {
        PLazyNode c = LastShownChild<Init>(p);
        if (!c) break;
        p = c;
      }
      return p;
    }
    return Node->Parent == FRoot ? nullptr : Node->Parent;
  }
  if (Node->States.Contains(vsExpanded))
    if (PLazyNode c = LastShownChild<Init>(Node)) return c;
  return ShownBeforeSubtree<Init>(Node);
}

// Shown becomes the nearest ancestor for which GetFullyVisible holds, or FRoot if none does. Below
// becomes the ancestor-or-self of Node that is Shown's direct child. Example: with root > A > B >
// C and B fully visible but collapsed, the climb stops at B at once, so Shown is B and Below is C.
void TBaseLazyTree_qn::FindShownAnchor(PLazyNode Node, PLazyNode& Shown, PLazyNode& Below) const {
  PLazyNode run = Node->Parent;
  while (run != FRoot && !GetFullyVisible(run)) run = run->Parent;
  Shown = run;
  Below = Node;
  while (Below->Parent != Shown) Below = Below->Parent;
}

// Also accepts nodes that are not shown, by resuming from the shown part of the tree. It then
// skips every result that GetEffectivelyFiltered reports.
template <bool Init>
PLazyNode TBaseLazyTree_qn::VisibleNext(PLazyNode Node, bool Above) {
  PLazyNode result;
  if (!GetFullyVisible(Node)) {
    // Continue after the part of the tree that is not shown: below a
    // collapsed ancestor, or under a hidden one.
    PLazyNode shown, below;
    FindShownAnchor(Node, shown, below);
    // The root counts as expanded. Under it, Below is the top-level node that holds Node, and the
    // walk resumes relative to Below.
    bool collapsed = shown != FRoot && !shown->States.Contains(vsExpanded);
    // Pre-order: nothing inside a collapsed anchor is shown, so the walk continues after the
    // anchor's subtree; otherwise after the subtree of Below, the unshown branch holding Node.
    // Post-order: a collapsed anchor is itself next, since it follows its hidden children;
    // otherwise the walk steps on from Below as if it were shown.
    if (!Above) result = ShownAfterSubtree<Init>(collapsed ? shown : below);
    else result = collapsed ? shown : ShownNext<Init>(below, true);
  } else {
    result = ShownNext<Init>(Node, Above);
  }
  while (result && GetEffectivelyFiltered(result)) result = ShownNext<Init>(result, Above);
  // Filtered nodes are stepped over in the same order, so the result is the next shown, unfiltered
  // node or nullptr.
  return result;
}

// Always honours toChildrenAbove and never initializes. It calls ShownNext directly without
// finding an anchor, so Node must itself be shown.
PLazyNode TBaseLazyTree_qn::NextShownNoInit(PLazyNode Node) {
  const bool above = ChildrenAbove(true);
  PLazyNode result = ShownNext<false>(Node, above);
  while (result && GetEffectivelyFiltered(result)) result = ShownNext<false>(result, above);
  return result;
}

template <bool Init>
PLazyNode TBaseLazyTree_qn::VisiblePrevious(PLazyNode Node, bool Above) {
  PLazyNode result;
  if (!GetFullyVisible(Node)) {
    PLazyNode shown, below;
    FindShownAnchor(Node, shown, below);
    bool collapsed = shown != FRoot && !shown->States.Contains(vsExpanded);
    // Pre-order: a collapsed anchor precedes everything under it, so the anchor is the answer;
    // otherwise the walk steps back from Below. Post-order: the shown node before the anchor's or
    // Below's subtree.
    if (!Above) result = collapsed ? shown : ShownPrevious<Init>(below, false);
    else result = ShownBeforeSubtree<Init>(collapsed ? shown : below);
  } else {
    result = ShownPrevious<Init>(Node, Above);
  }
  while (result && GetEffectivelyFiltered(result)) result = ShownPrevious<Init>(result, Above);
  return result;
}

// Node null means the root. Post-order descends to the first node of the first shown child's
// subtree. Unless IncludeFiltered, a filtered result is replaced by the next visible unfiltered
// node in the same order.
template <bool Init>
PLazyNode TBaseLazyTree_qn::VisibleFirst(PLazyNode Node, bool Above, bool IncludeFiltered) {
  if (!Node) Node = FRoot;
  Touch<Init>(Node);
  PLazyNode result = FirstShownChild<Init>(Node);
  if (!result) return nullptr;
  if (Above) result = ShownDescend<Init>(result);
  if (!IncludeFiltered && GetEffectivelyFiltered(result)) result = VisibleNext<Init>(result, Above);
  return result;
}

template <bool Init>
PLazyNode TBaseLazyTree_qn::VisibleLast(PLazyNode Node, bool Above, bool IncludeFiltered) {
  if (!Node) Node = FRoot;
  // A collapsed Node has no shown children, so it gives nullptr at once; the root counts as
  // expanded.
  if (Node != FRoot && !Node->States.Contains(vsExpanded)) return nullptr;
  PLazyNode result = LastShownChild<Init>(Node);
  if (!result) return nullptr;
  // In pre-order the last shown node is reached through last shown children of expanded nodes. In
  // post-order it is simply the last shown child, which follows its own subtree.
  if (!Above) {
    while (result->States.Contains(vsExpanded)) {
      PLazyNode c = LastShownChild<Init>(result);
      if (!c) break;
      result = c;
    }
  }
  if (!IncludeFiltered && GetEffectivelyFiltered(result)) result = VisiblePrevious<Init>(result, Above);
  return result;
}

// Scans Node's children from either end. It returns the first child that has vsVisible and, unless
// IncludeFiltered, is not filtered. Node's own expansion is not consulted.
template <bool Init>
PLazyNode TBaseLazyTree_qn::VisibleChild(PLazyNode Node, bool Last, bool IncludeFiltered) {
  if (!Node) Node = FRoot;
  Touch<Init>(Node);
  Populate<Init>(Node);
  for (PLazyNode c = Last ? Node->LastChild : Node->FirstChild; c; c = Last ? c->PrevSibling : c->NextSibling) {
    Touch<Init>(c);
    if (c->States.Contains(vsVisible) && (IncludeFiltered || !GetEffectivelyFiltered(c))) return c;
  }
  return nullptr;
}

template <bool Init>
PLazyNode TBaseLazyTree_qn::VisibleSibling(PLazyNode Node, bool Forward, bool IncludeFiltered) {
  // Node must be a real node: null or the root trips TreeAssert with SInvalidParameter, unlike the
  // walks that return nullptr for null.
  TreeAssert(Node != nullptr && Node != FRoot, SInvalidParameter);
  for (PLazyNode s = Forward ? Node->NextSibling : Node->PrevSibling; s; s = Forward ? s->NextSibling : s->PrevSibling) {
    Touch<Init>(s);
    if (s->States.Contains(vsVisible) && (IncludeFiltered || !GetEffectivelyFiltered(s))) return s;
  }
  return nullptr;
}

PLazyNode TBaseLazyTree_qn::GetFirstVisible(PLazyNode Node, bool ConsiderChildrenAbove, bool IncludeFiltered) {
  return VisibleFirst<true>(Node, ChildrenAbove(ConsiderChildrenAbove), IncludeFiltered);
}

PLazyNode TBaseLazyTree_qn::GetFirstVisibleNoInit(PLazyNode Node, bool ConsiderChildrenAbove, bool IncludeFiltered) {
  return VisibleFirst<false>(Node, ChildrenAbove(ConsiderChildrenAbove), IncludeFiltered);
}

// Null in gives null. Node need not be shown; the anchor logic in VisibleNext handles hidden and
// collapsed branches.
PLazyNode TBaseLazyTree_qn::GetNextVisible(PLazyNode Node, bool ConsiderChildrenAbove) {
  if (!Node) return nullptr;
  TreeAssert(Node != FRoot, SNodeIsHiddenRoot);
  return VisibleNext<true>(Node, ChildrenAbove(ConsiderChildrenAbove));
}

PLazyNode TBaseLazyTree_qn::GetNextVisibleNoInit(PLazyNode Node, bool ConsiderChildrenAbove) {
  if (!Node) return nullptr;
  TreeAssert(Node != FRoot, SNodeIsHiddenRoot);
  return VisibleNext<false>(Node, ChildrenAbove(ConsiderChildrenAbove));
}

PLazyNode TBaseLazyTree_qn::GetPreviousVisible(PLazyNode Node, bool ConsiderChildrenAbove) {
  if (!Node) return nullptr;
  TreeAssert(Node != FRoot, SNodeIsHiddenRoot);
  return VisiblePrevious<true>(Node, ChildrenAbove(ConsiderChildrenAbove));
}

PLazyNode TBaseLazyTree_qn::GetPreviousVisibleNoInit(PLazyNode Node, bool ConsiderChildrenAbove) {
  if (!Node) return nullptr;
  TreeAssert(Node != FRoot, SNodeIsHiddenRoot);
  return VisiblePrevious<false>(Node, ChildrenAbove(ConsiderChildrenAbove));
}

PLazyNode TBaseLazyTree_qn::GetLastVisible(PLazyNode Node, bool ConsiderChildrenAbove, bool IncludeFiltered) {
  return VisibleLast<true>(Node, ChildrenAbove(ConsiderChildrenAbove), IncludeFiltered);
}

PLazyNode TBaseLazyTree_qn::GetLastVisibleNoInit(PLazyNode Node, bool ConsiderChildrenAbove, bool IncludeFiltered) {
  return VisibleLast<false>(Node, ChildrenAbove(ConsiderChildrenAbove), IncludeFiltered);
}

PLazyNode TBaseLazyTree_qn::GetFirstVisibleChild(PLazyNode Node, bool IncludeFiltered) {
  return VisibleChild<true>(Node, false, IncludeFiltered);
}
PLazyNode TBaseLazyTree_qn::GetFirstVisibleChildNoInit(PLazyNode Node, bool IncludeFiltered) {
  return VisibleChild<false>(Node, false, IncludeFiltered);
}
PLazyNode TBaseLazyTree_qn::GetLastVisibleChild(PLazyNode Node, bool IncludeFiltered) {
  return VisibleChild<true>(Node, true, IncludeFiltered);
}
PLazyNode TBaseLazyTree_qn::GetLastVisibleChildNoInit(PLazyNode Node, bool IncludeFiltered) {
  return VisibleChild<false>(Node, true, IncludeFiltered);
}
PLazyNode TBaseLazyTree_qn::GetNextVisibleSibling(PLazyNode Node, bool IncludeFiltered) {
  return VisibleSibling<true>(Node, true, IncludeFiltered);
}
PLazyNode TBaseLazyTree_qn::GetNextVisibleSiblingNoInit(PLazyNode Node, bool IncludeFiltered) {
  return VisibleSibling<false>(Node, true, IncludeFiltered);
}
PLazyNode TBaseLazyTree_qn::GetPreviousVisibleSibling(PLazyNode Node, bool IncludeFiltered) {
  return VisibleSibling<true>(Node, false, IncludeFiltered);
}
PLazyNode TBaseLazyTree_qn::GetPreviousVisibleSiblingNoInit(PLazyNode Node, bool IncludeFiltered) {
  return VisibleSibling<false>(Node, false, IncludeFiltered);
}

// Climbs until an ancestor is fully visible and, unless IncludeFiltered, not filtered. When none
// qualifies it returns FRoot itself rather than nullptr.
PLazyNode TBaseLazyTree_qn::GetVisibleParent(PLazyNode Node, bool IncludeFiltered) {
  TreeAssert(Node != nullptr, SNodeMustNotBeNil);
  TreeAssert(Node != FRoot, SNodeIsHiddenRoot);
  PLazyNode run = Node->Parent;
  while (run != FRoot && !(GetFullyVisible(run) && (IncludeFiltered || !GetEffectivelyFiltered(run))))
    run = run->Parent;
  return run;
}

// ---------------------------------------------------------------------------
// Filtered scans

PLazyNode TBaseLazyTree_qn::GetFirstLeaf() { return GetNextLeaf(nullptr); }

// A leaf is any node without vsHasChildren. The walk is the initializing pre-order one whatever
// toChildrenAbove says, so children are created and checked as reached. Null or the root starts
// the search at the first node.
PLazyNode TBaseLazyTree_qn::GetNextLeaf(PLazyNode Node) {
  PLazyNode run = (!Node || Node == FRoot) ? GetFirst(false) : GetNext(Node, false);
  while (run && run->States.Contains(vsHasChildren)) run = GetNext(run, false);
  return run;
}

// Backwards counterpart: it starts at the tree's last pre-order node when Node is null or the
// root.
PLazyNode TBaseLazyTree_qn::GetPreviousLeaf(PLazyNode Node) {
  PLazyNode run = (!Node || Node == FRoot) ? GetLast(nullptr, false) : GetPrevious(Node, false);
  while (run && run->States.Contains(vsHasChildren)) run = GetPrevious(run, false);
  return run;
}

PLazyNode TBaseLazyTree_qn::GetFirstLevel(Cardinal NodeLevel) {
  PLazyNode run = GetFirst(false);
  // The first node is top-level, level 0, so it is returned directly only for level 0; otherwise
  // the search goes on from it.
  if (!run || GetNodeLevel(run) == NodeLevel) return run;
  return GetNextLevel(run, NodeLevel);
}

// The level moves with the walk (one down to a child, one up per parent
// left) rather than being counted from the root at every node, which on a
// deep chain made a search quadratic in its depth.
PLazyNode TBaseLazyTree_qn::GetNextLevel(PLazyNode Node, Cardinal NodeLevel) {
  if (!Node || Node == FRoot) return nullptr;
  PLazyNode run = Node;
  Cardinal level = GetNodeLevel(run);
  for (;;) {
    PLazyNode from = run;
    // Still above the target level, so take the next pre-order node, which may step down into
    // children and initialize them.
    if (level < NodeLevel) {
      run = GetNext(run, false);
    } else {
      // Nothing below a node at or beyond the level can be on it.
      PLazyNode up = run;
      while (up != FRoot && !up->NextSibling) up = up->Parent;
      // No ancestor-or-self has a next sibling, so no later node exists.
      if (up == FRoot) return nullptr;
      run = GetNextSibling(up);
    }
    if (!run) return nullptr;
    // One step down to a child adds one level. Otherwise run is a sibling of from or of one of its
    // ancestors, and each parent climbed from from until the shared parent takes one off. Example:
    // from at level 3 and run the next sibling of from's grandparent gives two climbs, so level 3
    // becomes 1.
    if (run->Parent == from) {
      ++level;
    } else {
      for (PLazyNode p = from; p->Parent != run->Parent; p = p->Parent) --level;
    }
    if (level == NodeLevel) return run;
  }
}

// Walks back in pre-order from the node before Node, tracking the level, and returns the nearest
// earlier node on NodeLevel. Null or the root gives nullptr.
PLazyNode TBaseLazyTree_qn::GetPreviousLevel(PLazyNode Node, Cardinal NodeLevel) {
  if (!Node || Node == FRoot) return nullptr;
  PLazyNode run = GetPrevious(Node, false);
  if (!run) return nullptr;
  Cardinal level = GetNodeLevel(run);
  while (run) {
    if (level == NodeLevel) return run;
    if (level > NodeLevel) {
      // The ancestor on the level comes right before its whole subtree.
      for (; level > NodeLevel; --level) run = run->Parent;
      return run;
    }
    PLazyNode from = run;
    run = GetPrevious(run, false);
    if (!run) return nullptr;
    // Stepping back from a first child lands on its parent, one level up. Example for the other
    // case: from at level 1 and its previous sibling's last descendant at level 3 means two
    // parents are climbed, so level goes from 1 to 3.
    if (run == from->Parent) {
      --level;
    } else {
      // The last descendant of an earlier sibling: its depth below the
      // sibling's parent.
      for (PLazyNode p = run; p->Parent != from->Parent; p = p->Parent) ++level;
    }
  }
  return nullptr;
}

// Uses the NoInit walk, so scanning never creates or initializes nodes. If the first node lacks
// vsInitialized, the search goes on from it.
PLazyNode TBaseLazyTree_qn::GetFirstInitialized(bool ConsiderChildrenAbove) {
  PLazyNode run = GetFirstNoInit(ConsiderChildrenAbove);
  if (run && !run->States.Contains(vsInitialized)) run = GetNextInitialized(run, ConsiderChildrenAbove);
  return run;
}

// Passes over nodes that exist but lack vsInitialized. Children that were never created are not
// visited at all.
PLazyNode TBaseLazyTree_qn::GetNextInitialized(PLazyNode Node, bool ConsiderChildrenAbove) {
  PLazyNode run = GetNextNoInit(Node, ConsiderChildrenAbove);
  while (run && !run->States.Contains(vsInitialized)) run = GetNextNoInit(run, ConsiderChildrenAbove);
  return run;
}

PLazyNode TBaseLazyTree_qn::GetPreviousInitialized(PLazyNode Node, bool ConsiderChildrenAbove) {
  PLazyNode run = GetPreviousNoInit(Node, ConsiderChildrenAbove);
  while (run && !run->States.Contains(vsInitialized)) run = GetPreviousNoInit(run, ConsiderChildrenAbove);
  return run;
}

// Node null means the whole tree. When the last node is not initialized, the search continues
// backwards from it.
PLazyNode TBaseLazyTree_qn::GetLastInitialized(PLazyNode Node, bool ConsiderChildrenAbove) {
  PLazyNode run = GetLastNoInit(Node, ConsiderChildrenAbove);
  if (run && !run->States.Contains(vsInitialized)) run = GetPreviousInitialized(run, ConsiderChildrenAbove);
  return run;
}

namespace {
// Scans with the NoInit walk; only the node found is initialized.
template <class Match>
PLazyNode ScanNext(TBaseLazyTree_qn* Tree, PLazyNode Node, bool Above, bool Forward, Match&& match) {
  // Null or the hidden root starts at the tree's first node going forward, or its last node going
  // back. Otherwise the scan starts after Node, so Node itself is never matched. Match is also
  // tested on uninitialized nodes, reading whatever state they carry.
  PLazyNode run;
  if (!Node || Node == Tree->RootNode())
    run = Forward ? Tree->GetFirstNoInit(Above) : Tree->GetLastNoInit(nullptr, Above);
  else
    run = Forward ? Tree->GetNextNoInit(Node, Above) : Tree->GetPreviousNoInit(Node, Above);
  while (run && !match(run)) run = Forward ? Tree->GetNextNoInit(run, Above) : Tree->GetPreviousNoInit(run, Above);
  // Only the found node is passed to ValidateNode, with false; nodes passed over stay as they
  // were.
  if (run && !run->States.Contains(vsInitialized)) Tree->ValidateNode(run, false);
  return run;
}
}  // namespace

PLazyNode TBaseLazyTree_qn::GetFirstSelected(bool ConsiderChildrenAbove) {
  return GetNextSelected(nullptr, ConsiderChildrenAbove);
}

PLazyNode TBaseLazyTree_qn::GetNextSelected(PLazyNode Node, bool ConsiderChildrenAbove) {
  // With no selection counted, no walk is made at all.
  if (FSelectionCount < 1) return nullptr;
  return ScanNext(this, Node, ConsiderChildrenAbove, true, [](PLazyNode n) { return n->States.Contains(vsSelected); });
}

PLazyNode TBaseLazyTree_qn::GetPreviousSelected(PLazyNode Node, bool ConsiderChildrenAbove) {
  if (FSelectionCount < 1) return nullptr;
  return ScanNext(this, Node, ConsiderChildrenAbove, false, [](PLazyNode n) { return n->States.Contains(vsSelected); });
}

PLazyNode TBaseLazyTree_qn::GetFirstChecked(TCheckState State, bool ConsiderChildrenAbove) {
  return GetNextChecked(nullptr, State, ConsiderChildrenAbove);
}

// State must equal CheckState exactly. With no count to check, a scan that finds nothing covers
// the rest of the tree.
PLazyNode TBaseLazyTree_qn::GetNextChecked(PLazyNode Node, TCheckState State, bool ConsiderChildrenAbove) {
  return ScanNext(this, Node, ConsiderChildrenAbove, true, [State](PLazyNode n) { return n->CheckState == State; });
}

PLazyNode TBaseLazyTree_qn::GetPreviousChecked(PLazyNode Node, TCheckState State, bool ConsiderChildrenAbove) {
  return ScanNext(this, Node, ConsiderChildrenAbove, false, [State](PLazyNode n) { return n->CheckState == State; });
}

PLazyNode TBaseLazyTree_qn::GetFirstCutCopy(bool ConsiderChildrenAbove) {
  return GetNextCutCopy(nullptr, ConsiderChildrenAbove);
}

PLazyNode TBaseLazyTree_qn::GetNextCutCopy(PLazyNode Node, bool ConsiderChildrenAbove) {
  return ScanNext(this, Node, ConsiderChildrenAbove, true, [](PLazyNode n) { return n->States.Contains(vsCutOrCopy); });
}

PLazyNode TBaseLazyTree_qn::GetPreviousCutCopy(PLazyNode Node, bool ConsiderChildrenAbove) {
  return ScanNext(this, Node, ConsiderChildrenAbove, false, [](PLazyNode n) { return n->States.Contains(vsCutOrCopy); });
}

// ---------------------------------------------------------------------------
// Positions

Cardinal TBaseLazyTree_qn::GetNodeLevel(PLazyNode Node) const {
  // Counts ancestors below the root, so top-level nodes are level 0; null and the root also give
  // 0.
  Cardinal level = 0;
  if (!Node || Node == FRoot) return 0;
  for (PLazyNode run = Node->Parent; run != FRoot; run = run->Parent) ++level;
  return level;
}

// True only if PotentialParent is a proper ancestor of Node, so a node is not its own parent.
// Passing the root as PotentialParent gives true for any other node, since the climb ends on the
// root.
bool TBaseLazyTree_qn::HasAsParent(PLazyNode Node, PLazyNode PotentialParent) const {
  if (!Node || !PotentialParent || Node == PotentialParent || Node == FRoot) return false;
  PLazyNode run = Node->Parent;
  while (run != FRoot && run != PotentialParent) run = run->Parent;
  return run == PotentialParent;
}

// Each previous sibling adds its TotalCount and each ancestor below the root adds one. Example:
// Node is the second child of top-level node A, first child B has TotalCount 3, and A has no
// previous sibling. B adds 3, A adds 1, then the root ends the loop, so the result is 4.
Cardinal TBaseLazyTree_qn::AbsoluteIndex(PLazyNode Node) {
  if (!Node || Node == FRoot) return 0;
  Touch<true>(Node);
  // Totals are settled first because the loop reads TotalCount of every previous sibling on the
  // way up.
  SettleDeferredTotals();
  Cardinal result = 0;
  PLazyNode run = Node;
  for (;;) {
    if (run->PrevSibling) {
      run = run->PrevSibling;
      result += run->TotalCount;
    } else {
      run = run->Parent;
      if (run == FRoot) break;
      ++result;
    }
  }
  return result;
}

// Only the sign matters: negative when Node1 comes first. An ancestor comes before its descendants
// in pre-order and after them in post-order. Otherwise both nodes are lifted to equal depth, then
// together until they are siblings, and their Index values decide.
Integer TBaseLazyTree_qn::CompareNodePositions(PLazyNode Node1, PLazyNode Node2, bool ConsiderChildrenAbove) const {
  TreeAssert(Node1 != nullptr && Node2 != nullptr, SNodesNeverNil);
  if (Node1 == Node2) return 0;
  bool above = ChildrenAbove(ConsiderChildrenAbove);
  if (HasAsParent(Node1, Node2)) return above ? -1 : 1;
  if (HasAsParent(Node2, Node1)) return above ? 1 : -1;
  Cardinal l1 = GetNodeLevel(Node1), l2 = GetNodeLevel(Node2);
  PLazyNode a = Node1, b = Node2;
  for (; l1 > l2; --l1) a = a->Parent;
  for (; l2 > l1; --l2) b = b->Parent;
  while (a->Parent != b->Parent) {
    a = a->Parent;
    b = b->Parent;
  }
  // Example: Node1 under a top-level node with Index 2 and Node2 under one with Index 5. The
  // ancestors meet at top level, giving 2 - 5 = -3. The Integer casts let the difference go
  // negative.
  return Integer(a->Index) - Integer(b->Index);
}

// Positive when Node2 is deeper than Node1. Levels are cast before subtracting so the result can
// be negative.
Integer TBaseLazyTree_qn::CountLevelDifference(PLazyNode Node1, PLazyNode Node2) const {
  TreeAssert(Node1 != nullptr && Node2 != nullptr, SBothNodesAssigned);
  return Integer(GetNodeLevel(Node2)) - Integer(GetNodeLevel(Node1));
}

// ---------------------------------------------------------------------------
// Subtree iteration

PLazyNode TBaseLazyTree_qn::IterateSubtree(PLazyNode Node, const TVTGetNodeProc& Callback, Pointer Data,
                                           TLazyNodeStates Filter, bool DoInit, bool ChildNodesOnly) {
  // Visits Node and what follows it in pre-order, or the whole tree when Node is null. Callback
  // runs for each node whose states include every flag in Filter; an empty Filter matches all.
  // Returns the node at which the callback set abort, or nullptr after a full pass.
  TreeAssert(Node != FRoot, SNodeIsHiddenRoot);
  // Remembering the earlier state lets a nested iteration keep tsIterating set until the outermost
  // one ends.
  bool wasIterating = FStates.Contains(tsIterating);
  DoStateChange({tsIterating});
  // A raising callback must not leave the tree marked as iterating: every
  // later deletion would fail.
  struct TLeave {
    TBaseLazyTree_qn* T;
    bool Was;
    ~TLeave() {
      if (!Was) T->DoStateChange({}, {tsIterating});
    }
  } leave{this, wasIterating};
  // DoInit picks the initializing walk, which creates children as it goes; otherwise only nodes
  // already present are visited.
  auto step = [&](PLazyNode n) { return DoInit ? GetNext(n, false) : GetNextNoInit(n, false); };
  PLazyNode run, stop = nullptr;
  if (Node) {
    if (DoInit) Touch<true>(Node);
    // The walk stops on reaching the node NextSiblingOfSubtree returns for Node. With Node null,
    // stop stays null and the walk runs until the tree ends.
    stop = NextSiblingOfSubtree(Node);
    run = Node;
  } else {
    run = GetFirstNoInit(false);
  }
  if (run && DoInit) Touch<true>(run);
  // ChildNodesOnly leaves Node itself out: the walk starts at the node after it. If that node is
  // not a descendant, nothing is visited. Without DoInit, only children already created count.
  if (ChildNodesOnly && Node) {
    bool hasChildren = Node->ChildCount > 0 || (DoInit && Node->States.Contains(vsHasChildren));
    run = hasChildren ? step(Node) : nullptr;
    if (run && !HasAsParent(run, Node)) run = nullptr;
  }
  while (run && run != stop) {
    // Filter <= run->States is a subset test: every flag in Filter must be set on the node.
    if (Filter.Empty() || Filter <= run->States) {
      bool abort = false;
      Callback(this, run, Data, abort);
      // leave's destructor still clears tsIterating on this early return.
      if (abort) return run;
    }
    run = step(run);
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Enumerations

TVTLazyNodeEnumerator TVTLazyNodeEnumeration::GetEnumerator() const {
  // The enumerator keeps only a pointer to the enumeration, so the enumeration must outlive the
  // loop that uses it.
  TVTLazyNodeEnumerator e;
  e.FEnumeration = this;
  return e;
}

// Each call asks the enumeration for the node after FNode, with null meaning the first. Once a
// step returns null, FCanModeNext stays false, so later calls report the end instead of restarting
// from the first node.
bool TVTLazyNodeEnumerator::MoveNext() {
  if (!FCanModeNext) return false;
  FNode = FEnumeration->GetNext(FNode);
  FCanModeNext = FNode != nullptr;
  return FCanModeNext;
}

// Node null asks for the mode's first node; otherwise it asks for the node after Node. FNode is
// the start node given when the enumeration was made, used as the parent by the child modes and as
// the search start by the visible modes.
PLazyNode TVTLazyNodeEnumeration::GetNext(PLazyNode Node) const {
  TBaseLazyTree_qn* t = FTree;
  bool c = FConsiderChildrenAbove;
  switch (FMode) {
    case vneAll:
      return Node ? t->GetNext(Node, c) : t->GetFirst(c);
    case vneChecked:
      return Node ? t->GetNextChecked(Node, FState, c) : t->GetFirstChecked(FState, c);
    case vneChild:
      // Lists FNode's children in order; with FNode null, GetFirstChild yields the top-level
      // nodes.
      return Node ? t->GetNextSibling(Node) : t->GetFirstChild(FNode);
    case vneCutCopy:
      return Node ? t->GetNextCutCopy(Node, c) : t->GetFirstCutCopy(c);
    case vneInitialized:
      return Node ? t->GetNextInitialized(Node, c) : t->GetFirstInitialized(c);
    case vneLeaf:
      return Node ? t->GetNextLeaf(Node) : t->GetFirstLeaf();
    case vneLevel:
      return Node ? t->GetNextLevel(Node, FNodeLevel) : t->GetFirstLevel(FNodeLevel);
    case vneNoInit:
      return Node ? t->GetNextNoInit(Node, c) : t->GetFirstNoInit(c);
    case vneSelected:
      return Node ? t->GetNextSelected(Node, c) : t->GetFirstSelected(c);
    case vneVisible: {
      // Only the first visible node depends on FNode. Later steps call GetNextVisible, which takes
      // no start or bound.
      if (Node) return t->GetNextVisible(Node, c);
      PLazyNode first = t->GetFirstVisible(FNode, c, FIncludeFiltered);
      if (first && !FIncludeFiltered && t->GetEffectivelyFiltered(first)) first = t->GetNextVisible(first, c);
      return first;
    }
    case vneVisibleChild:
      return Node ? t->GetNextVisibleSibling(Node, FIncludeFiltered) : t->GetFirstVisibleChild(FNode, FIncludeFiltered);
    case vneVisibleNoInitChild:
      return Node ? t->GetNextVisibleSiblingNoInit(Node, FIncludeFiltered)
                  : t->GetFirstVisibleChildNoInit(FNode, FIncludeFiltered);
    case vneVisibleNoInit: {
      if (Node) return t->GetNextVisibleNoInit(Node, c);
      PLazyNode first = t->GetFirstVisibleNoInit(FNode, c, FIncludeFiltered);
      if (first && !FIncludeFiltered && t->GetEffectivelyFiltered(first)) first = t->GetNextVisibleNoInit(first, c);
      return first;
    }
  }
  // Reached only for a mode value outside the cases, which ends the enumeration.
  return nullptr;
}

namespace {
// Fills every field. The defaults suit modes that ignore the start node, level, check state or
// filtering.
TVTLazyNodeEnumeration MakeEnumeration(TBaseLazyTree_qn* Tree, TVZLazyNodeEnumerationMode Mode, bool Above,
                                       PLazyNode Node = nullptr, Cardinal Level = 0,
                                       TCheckState State = csCheckedNormal, bool IncludeFiltered = false) {
  TVTLazyNodeEnumeration e;
  e.FMode = Mode;
  e.FTree = Tree;
  e.FConsiderChildrenAbove = Above;
  e.FNode = Node;
  e.FNodeLevel = Level;
  e.FState = State;
  e.FIncludeFiltered = IncludeFiltered;
  return e;
}
}  // namespace

// Every node in tree order, initializing nodes as it reaches them.
TVTLazyNodeEnumeration TBaseLazyTree_qn::Nodes(bool ConsiderChildrenAbove) {
  return MakeEnumeration(this, vneAll, ConsiderChildrenAbove);
}
TVTLazyNodeEnumeration TBaseLazyTree_qn::CheckedNodes(TCheckState State, bool ConsiderChildrenAbove) {
  return MakeEnumeration(this, vneChecked, ConsiderChildrenAbove, nullptr, 0, State);
}
// Children of Node, or of the root when Node is null. This mode ignores the order flag, so false
// is passed.
TVTLazyNodeEnumeration TBaseLazyTree_qn::ChildNodes(PLazyNode Node) {
  return MakeEnumeration(this, vneChild, false, Node);
}
TVTLazyNodeEnumeration TBaseLazyTree_qn::CutCopyNodes(bool ConsiderChildrenAbove) {
  return MakeEnumeration(this, vneCutCopy, ConsiderChildrenAbove);
}
TVTLazyNodeEnumeration TBaseLazyTree_qn::InitializedNodes(bool ConsiderChildrenAbove) {
  return MakeEnumeration(this, vneInitialized, ConsiderChildrenAbove);
}
// Leaf and level scans walk only in pre-order, so no order flag is stored for them.
TVTLazyNodeEnumeration TBaseLazyTree_qn::LeafNodes() { return MakeEnumeration(this, vneLeaf, false); }
TVTLazyNodeEnumeration TBaseLazyTree_qn::LevelNodes(Cardinal NodeLevel) {
  return MakeEnumeration(this, vneLevel, false, nullptr, NodeLevel);
}
// The same walk as Nodes without initializing, so children not yet created are skipped.
TVTLazyNodeEnumeration TBaseLazyTree_qn::NoInitNodes(bool ConsiderChildrenAbove) {
  return MakeEnumeration(this, vneNoInit, ConsiderChildrenAbove);
}
TVTLazyNodeEnumeration TBaseLazyTree_qn::SelectedNodes(bool ConsiderChildrenAbove) {
  return MakeEnumeration(this, vneSelected, ConsiderChildrenAbove);
}
// Node, if given, picks where the first visible node is looked for; IncludeFiltered applies only
// to that first node.
TVTLazyNodeEnumeration TBaseLazyTree_qn::VisibleNodes(PLazyNode Node, bool ConsiderChildrenAbove,
                                                      bool IncludeFiltered) {
  return MakeEnumeration(this, vneVisible, ConsiderChildrenAbove, Node, 0, csCheckedNormal, IncludeFiltered);
}
TVTLazyNodeEnumeration TBaseLazyTree_qn::VisibleChildNodes(PLazyNode Node, bool IncludeFiltered) {
  return MakeEnumeration(this, vneVisibleChild, false, Node, 0, csCheckedNormal, IncludeFiltered);
}
// Visible children of Node from the existing links only, with no children created.
TVTLazyNodeEnumeration TBaseLazyTree_qn::VisibleChildNoInitNodes(PLazyNode Node, bool IncludeFiltered) {
  return MakeEnumeration(this, vneVisibleNoInitChild, false, Node, 0, csCheckedNormal, IncludeFiltered);
}
TVTLazyNodeEnumeration TBaseLazyTree_qn::VisibleNoInitNodes(PLazyNode Node, bool ConsiderChildrenAbove,
                                                            bool IncludeFiltered) {
  return MakeEnumeration(this, vneVisibleNoInit, ConsiderChildrenAbove, Node, 0, csCheckedNormal, IncludeFiltered);
}

}  // namespace qn
