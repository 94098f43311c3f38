// Expanding and collapsing: ToggleNode keeps the height and visible-count
// bookkeeping, asks the host through events, creates children on demand and
// afterwards lets the view follow; FullExpand and FullCollapse walk a
// subtree inside one batch. A toggle in view may be animated first
// (LazyTrees_qn_Animation.cpp).
#include <algorithm>
#include <cstddef>
#include <vector>

#include "treeview/LazyTrees_qn.h"
#include "treeview/LazyTrees_qn_Internal.h"

namespace qn {

using namespace lazytrees_internal;

bool TBaseLazyTree_qn::DoExpanding(PLazyNode Node) {
  bool allowed = true;
  if (Assigned(OnExpanding)) OnExpanding(this, Node, allowed);
  return allowed;
}

bool TBaseLazyTree_qn::DoCollapsing(PLazyNode Node) {
  bool allowed = true;
  if (Assigned(OnCollapsing)) OnCollapsing(this, Node, allowed);
  return allowed;
}

void TBaseLazyTree_qn::DoExpanded(PLazyNode Node) {
  if (Assigned(OnExpanded)) OnExpanded(this, Node);
}

void TBaseLazyTree_qn::DoCollapsed(PLazyNode Node) {
  if (Assigned(OnCollapsed)) OnCollapsed(this, Node);
}

// ---------------------------------------------------------------------------
// Heights during a full expand or collapse
//
// A toggle changes the total height of the node and of every ancestor it
// shows in, and asks whether the node is in view by looking at every
// ancestor: one walk to the root per toggle, so expanding or collapsing all
// of a chain a million deep took a million times a million steps. While a
// full walk runs, the path from the root to the node being walked is kept
// instead (TDeferredTotals): a toggle changes its own node's total at once
// and leaves the rest with the node, which hands it to its parent when the
// walk leaves it. The sums reach every ancestor once and end as they would
// have; only the ancestors of the node being walked lag behind until the
// walk passes them.

bool TBaseLazyTree_qn::FullyVisibleInWalk(PLazyNode Node) const {
  const TDeferredTotals* walk = FDeferredTotals;
  if (walk && walk->Walk && walk->Path.back().Node == Node) return walk->Path.back().FullyVisible;
  return GetFullyVisible(Node);
}

void TBaseLazyTree_qn::AdjustToggledHeight(PLazyNode Node, Integer Value, bool Relative) {
  TDeferredTotals* walk = FDeferredTotals;
  if (walk && walk->Walk) walk->Leave(Node, false);
  if (!walk || !walk->Walk || walk->Path.back().Node != Node) {
    AdjustTotalHeight(Node, Value, Relative);
    return;
  }
  Integer difference = Relative ? Value : Value - Integer(Node->TotalHeight);
  Node->TotalHeight += Cardinal(difference);
  // What the direct walk would hand no further stays with the node.
  if (Node->States.Contains(vsVisible) && Node != FRoot && Node->Parent->States.Contains(vsExpanded))
    walk->Path.back().PendingHeight += difference;
}

void TBaseLazyTree_qn::ToggleCollapse(PLazyNode Node, bool& NeedUpdate, Integer& HeightDelta,
                                      TToggleView& View) {
  if (!DoCollapsing(Node)) return;
  NeedUpdate = true;
  HeightDelta = Integer(OwnRowHeight(Node)) - Integer(Node->TotalHeight);
  if (View.Shown && FOptions->AnimationOptions().Contains(toAnimatedToggle) && !FStates.Contains(tsCollapsing))
    AnimateCollapse(Node, HeightDelta, View);
  InterruptValidation();
  AdjustToggledHeight(Node, Integer(OwnRowHeight(Node)), false);
  if (FullyVisibleInWalk(Node)) FVisibleCount -= CountVisibleChildren(Node);
  Node->States.Exclude(vsExpanded);
  DoCollapsed(Node);
  if (FOptions->AutoOptions().Contains(toAutoFreeOnCollapse) && Node->ChildCount > 0) {
    DeleteChildren(Node, false);
    // The node keeps its button and makes its children again when it is
    // next expanded.
    Node->States.Include(vsHasChildren);
  }
}

void TBaseLazyTree_qn::ToggleExpand(PLazyNode Node, bool& NeedUpdate, Integer& HeightDelta, TToggleView& View) {
  if (!DoExpanding(Node)) return;
  NeedUpdate = true;
  if (!Node->States.Contains(vsInitialized)) InitNode(Node);
  // Initializing may have expanded the node already (ivsExpanded).
  if (Node->States.Contains(vsExpanded)) return;
  if (Node->States.Contains(vsHasChildren) && Node->ChildCount == 0) InitChildren(Node);
  if (Node->ChildCount == 0) return;
  HeightDelta = 0;
  bool measure = FOptions->MiscOptions().Contains(toVariableNodeHeight);
  for (PLazyNode c = Node->FirstChild; c; c = c->NextSibling) {
    if (!c->States.Contains(vsVisible)) continue;
    // A host can only measure a node it has described.
    if (measure) GetNodeHeight(c);
    HeightDelta += Integer(c->TotalHeight);
  }
  if (View.Shown) {
    // How the children fit decides both the animation and where the view
    // goes afterwards.
    Integer ch = View.ClientHeight;
    View.Holdable = Integer(Node->NodeHeight) + HeightDelta <= ch;
    if (!FOptions->PaintOptions().Contains(toChildrenAbove)) {
      View.InView = View.Holdable;
      View.Fits = View.R.Bottom + HeightDelta <= ch;
    } else {
      View.InView = View.Holdable && FRangeY >= ch;
      View.Fits = View.R.Top - HeightDelta >= 0;
      View.BottomIn = View.R.Bottom <= ch;
    }
    if (View.R.Top < ch && !FStates.Contains(tsExpanding) && !FStates.Contains(tsPainting) &&
        FOptions->AnimationOptions().Contains(toAnimatedToggle))
      AnimateExpand(Node, HeightDelta, View);
  }
  if (AutoSortAllowed())
    Sort(Node, SortColumn(), SortDirection(), false);
  InterruptValidation();
  Node->States.Include(vsExpanded);
  AdjustToggledHeight(Node, HeightDelta, true);
  if (FullyVisibleInWalk(Node)) FVisibleCount += CountVisibleChildren(Node);
  DoExpanded(Node);
}

void TBaseLazyTree_qn::ToggleNode(PLazyNode Node) {
  TreeAssert(Node != nullptr, SNodeMustNotBeNil);
  // An expansion initialization asked for, carried out after the one that
  // asked: no animation, and the view follows once they all are done.
  bool quiet = FQuietToggle == Node;
  FQuietToggle = nullptr;
  if (Node->States.Contains(vsToggling) || Node->States.Contains(vsDeleting)) return;
  bool wasToggling = FStates.Contains(tsToggling);
  DoStateChange({tsToggling});
  Node->States.Include(vsToggling);
  struct TLeave {
    TBaseLazyTree_qn* T;
    PLazyNode N;
    bool WasToggling;
    ~TLeave() {
      N->States.Exclude(vsToggling);
      if (!WasToggling) T->DoStateChange({}, {tsToggling});
    }
  } leave{this, Node, wasToggling};

  bool needUpdate = false;
  Integer heightDelta = 0;
  bool expanding = !Node->States.Contains(vsExpanded);
  // Where the node sat before the change decides how the view follows.
  TToggleView view;
  view.Shown = !quiet && FUpdateCount == 0 && HandleAllocated() && Node != FRoot && GetFullyVisible(Node);
  if (view.Shown) {
    view.ClientHeight = ClientHeight();
    Integer top = 0;
    for (PLazyNode run = GetFirstVisibleNoInit(nullptr, true); run && run != Node; run = NextShownNoInit(run))
      top += Integer(run->NodeHeight);
    view.R = TRect(0, top + FOffsetY, ClientWidth(), top + FOffsetY + Integer(Node->NodeHeight));
  }
  if (expanding) ToggleExpand(Node, needUpdate, heightDelta, view);
  else ToggleCollapse(Node, needUpdate, heightDelta, view);
  if (!needUpdate) return;

  InvalidateCache();
  if (quiet) FHeldViewWork = true;
  if (FUpdateCount > 0 || quiet) {
    // A full expand or collapse toggles every node; measuring the rows in
    // view for the width after each one made expanding a million nodes take
    // seconds. The width is measured once when the walk ends (or when it is
    // asked for before then).
    if (quiet || FStates.Contains(tsExpanding) || FStates.Contains(tsCollapsing)) {
      UpdateVerticalRange();
      FRangeXPending = true;
    } else {
      UpdateRanges();
    }
    return;
  }
  ValidateCache();
  if (Node->ChildCount == 0) {
    InvalidateNode(Node);
    return;
  }
  Integer offsetBefore = FOffsetY;
  UpdateRanges();
  UpdateScrollBars(true);
  // A range that shrank under the view moved it: every row is elsewhere.
  bool fullRepaint = view.FullRepaint || FOffsetY != offsetBefore;
  if (view.Shown && !FStates.Contains(tsExpanding) && !FStates.Contains(tsPainting)) {
    bool childrenAbove = FOptions->PaintOptions().Contains(toChildrenAbove);
    bool autoScroll = FOptions->AutoOptions().Contains(toAutoScrollOnExpand);
    const TRect& r = view.R;
    Integer clientHeight = view.ClientHeight;
    if (Node->States.Contains(vsExpanded) && (autoScroll || childrenAbove)) {
      if (childrenAbove) {
        fullRepaint = true;
        if ((view.InView && view.Fits && r.Top < clientHeight) || !autoScroll) SetOffsetY(FOffsetY - heightDelta);
        else if (view.Holdable && r.Top < clientHeight) SetOffsetY(FOffsetY - heightDelta + r.Top);
        else SetBottomNode(Node);
      } else if (view.InView) {
        fullRepaint = ScrollIntoView(GetLastVisibleNoInit(Node, true), false, false) || fullRepaint;
      } else {
        SetTopNode(Node);
        fullRepaint = true;
      }
    } else if (childrenAbove) {
      SetOffsetY(FOffsetY - heightDelta);
      fullRepaint = true;
    }
  }
  if (HandleAllocated()) {
    if (fullRepaint) Invalidate();
    else InvalidateToBottom(Node);
  }
}

PLazyNode TBaseLazyTree_qn::NextSiblingOfSubtree(PLazyNode Node) const {
  for (PLazyNode run = Node; run && run != FRoot; run = run->Parent)
    if (run->NextSibling) return run->NextSibling;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Expansions asked for by initialization
//
// A host that starts nodes expanded has every expansion initialize the
// children (to sort them, or to measure them), and so ask for their
// expansions in turn: one nested call per level, which no stack holds for a
// deep tree. Only the outermost request is carried out at once; the others
// wait, and are carried out after it, depth first: a node's own requests
// before those of its later siblings, siblings in the order they asked. The
// walk keeps the path from the root like a full expand, so the totals reach
// each ancestor once, and the view is settled once at the end.

void TBaseLazyTree_qn::ExpandFromInit(PLazyNode Node) {
  if (FInitExpanding > 0) {
    FInitExpansions.push_back(Node);
    return;
  }
  ++FInitExpanding;
  TDeferredError err;
  err.Run([&] {
    // Inside a full expand the node is the walk's next one.
    if (FDeferredTotals && FDeferredTotals->Walk) FDeferredTotals->Forward(Node);
    ToggleNode(Node);
    if (FInitExpansions.empty()) return;
    TDeferredTotals walk(this, true);
    TDeferredError drain;
    // The expansions that follow belong to the first: the tree stays in
    // its toggle as it did while they were nested in it.
    bool wasToggling = FStates.Contains(tsToggling);
    if (!wasToggling) DoStateChange({tsToggling});
    drain.Run([&] {
      bool first = true;
      std::reverse(FInitExpansions.begin(), FInitExpansions.end());
      while (!FInitExpansions.empty()) {
        PLazyNode run = FInitExpansions.back();
        FInitExpansions.pop_back();
        // The host may have expanded it meanwhile.
        if (run->States.Contains(vsExpanded)) continue;
        size_t asked = FInitExpansions.size();
        if (first) walk.Rebuild(run);
        else walk.Forward(run);
        first = false;
        FQuietToggle = run;
        ToggleNode(run);
        std::reverse(FInitExpansions.begin() + std::ptrdiff_t(asked), FInitExpansions.end());
      }
    });
    FInitExpansions.clear();
    drain.Run([&] { walk.Finish(); });
    if (!wasToggling) drain.Run([&] { DoStateChange({}, {tsToggling}); });
    drain.RaiseIfAny();
  });
  // After a failure the rest stays collapsed, as the failure would have
  // left the nested calls.
  FInitExpansions.clear();
  FQuietToggle = nullptr;
  --FInitExpanding;
  if (FHeldViewWork) {
    FHeldViewWork = false;
    err.Run([&] {
      InvalidateCache();
      if (FUpdateCount > 0) {
        UpdateVerticalRange();
        FRangeXPending = true;
        return;
      }
      ValidateCache();
      UpdateRanges();
      UpdateScrollBars(true);
      if (HandleAllocated()) Invalidate();
    });
  }
  err.RaiseIfAny();
}

bool TBaseLazyTree_qn::HoldViewWork() {
  if (FInitExpanding == 0) return false;
  FHeldViewWork = true;
  return true;
}

void TBaseLazyTree_qn::FullExpand(PLazyNode Node) {
  SettleDeferredTotals();
  if (FRoot->TotalCount < 2) return;
  DoStateChange({tsExpanding});
  BeginUpdate();
  TDeferredError err;
  {
    TDeferredTotals heights(this, true);
    err.Run([&] {
      PLazyNode stop = nullptr;
      PLazyNode run;
      if (Node && Node != FRoot) {
        stop = NextSiblingOfSubtree(Node);
        run = Node;
      } else {
        run = FRoot->FirstChild;
      }
      if (run && !run->States.Contains(vsInitialized)) InitNode(run);
      if (run) heights.Rebuild(run);
      while (run && run != stop) {
        if (!run->States.Contains(vsExpanded)) ToggleNode(run);
        run = GetNext(run);
        if (run && run != stop) heights.Forward(run);
      }
    });
    err.Run([&] { heights.Finish(); });
  }
  // Measuring the rows in view may initialize (and expand) nodes: after the
  // walk, whose path no longer moves.
  err.Run([&] { SettleRangeX(); });
  err.Run([&] { EndUpdate(); });
  DoStateChange({}, {tsExpanding});
  err.RaiseIfAny();
}

void TBaseLazyTree_qn::FullCollapse(PLazyNode Node) {
  SettleDeferredTotals();
  if (FRoot->TotalCount < 2) return;
  PLazyNode stop = (!Node || Node == FRoot) ? nullptr : Node;
  DoStateChange({tsCollapsing});
  BeginUpdate();
  TDeferredError err;
  {
    TDeferredTotals heights(this, true);
    err.Run([&] {
      // From the last node of the subtree, shown or not: starting at the
      // last shown one left the nodes after it (inside a collapsed or
      // hidden last node) expanded.
      PLazyNode run = GetLastNoInit(stop, false);
      if (run) heights.Rebuild(run);
      while (run && run != stop) {
        if (run->States.Contains(vsExpanded) && run->States.Contains(vsHasChildren)) ToggleNode(run);
        run = GetPreviousNoInit(run);
        if (run) heights.Backward(run);
      }
      if (stop && stop->States.Contains(vsExpanded) && stop->States.Contains(vsHasChildren)) ToggleNode(stop);
    });
    err.Run([&] { heights.Finish(); });
  }
  err.Run([&] { SettleRangeX(); });
  err.Run([&] { EndUpdate(); });
  DoStateChange({}, {tsCollapsing});
  err.RaiseIfAny();
}

}  // namespace qn
