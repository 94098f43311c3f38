/*
 * Checks the tree's selection, focus and click handling against invariants and expected outcomes.
 * TSelTree opens the protected click-selection helpers and counts add, remove and change events
 * through handlers set in its constructor. ExpectSelectionSound then compares the selection array
 * with the vsSelected flags and checks that the events balance. The random test drives sixteen
 * kinds of operations, including deletions and nested update batches, and checks soundness only
 * outside batches, because inside one the count is stale. The remaining tests pin down SelectAll,
 * level and sibling constraints, single selection, Shift and Ctrl clicks, ranges ending on rows no
 * walk meets, batches, focus events and auto-expansion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/treeview/LazyTreeTestSupport.h"

namespace t_lazy_trees_qn_selection_test {

using namespace treetest;

namespace {

// A tree that opens the click selection and counts the selection events.
class TSelTree : public TBaseLazyTree_qn {
 public:
  // The tree has no owner, so each test frees it through a unique_ptr holder; the counters let
  // ExpectSelectionSound require that Adds minus Removes equals SelectedCount.
  TSelTree() : TBaseLazyTree_qn(nullptr) {
    OnAddToSelection = [this](TBaseLazyTree_qn*, PLazyNode) { ++Adds; };
    OnRemoveFromSelection = [this](TBaseLazyTree_qn*, PLazyNode) { ++Removes; };
    OnChange = [this](TBaseLazyTree_qn*, PLazyNode Node) {
      ++Changes;
      // NilChanges counts changes reported without a node; SelectAllIsOneChange expects exactly
      // one such change from a bulk SelectAll.
      if (!Node) ++NilChanges;
    };
  }
  using TBaseLazyTree_qn::HandleClickSelection;
  using TBaseLazyTree_qn::ResetRangeAnchor;
  void SetMulti(TVTSelectionOptions Extra = {}) {
    // The selection options are replaced, not extended: only toMultiSelect and Extra stay on, and
    // switching multi-selection on clears any selection, as SingleSelectionAndSwitchingMultiSelect
    // checks.
    TreeOptions()->SetSelectionOptions(TVTSelectionOptions{toMultiSelect} + Extra);
  }
  int Adds = 0, Removes = 0, Changes = 0, NilChanges = 0;
};

// Every node: N roots with up to 3 children each, all expanded.
std::vector<PLazyNode> Build(TSelTree& T, Cardinal Roots, std::mt19937& Rng) {
  // Only the roots get children, so the tree is at most two levels deep; each root draws 0 to 3
  // children from Rng and is expanded only when it got some, so the same seed builds the same
  // tree.
  T.SetRootNodeCount(Roots);
  for (PLazyNode n = T.GetFirst(); n; n = T.GetNextSibling(n)) {
    Cardinal kids = std::uniform_int_distribution<Cardinal>(0, 3)(Rng);
    if (kids) {
      T.SetChildCount(n, kids);
      T.SetExpanded(n, true);
    }
  }
  return AllNodes(&T);
}

// The array's first SelectedCount entries are exactly the selected nodes,
// strictly ascending by address, and the events balance.
void ExpectSelectionSound(TSelTree& T, const std::string& Where) {
  // A std::set iterates in ascending order, so walking it beside the array checks both membership
  // and ascending address order at once.
  std::set<uintptr_t> flagged;
  for (PLazyNode n : AllNodes(&T))
    if (n->States.Contains(vsSelected)) flagged.insert(reinterpret_cast<uintptr_t>(n));
  ASSERT_EQ(size_t(T.SelectedCount()), flagged.size()) << Where;
  const TNodeArray& a = T.SelectionArray();
  // The array may hold more slots than SelectedCount, so only its first SelectedCount entries are
  // compared.
  ASSERT_GE(a.size(), flagged.size()) << Where;
  auto it = flagged.begin();
  for (Integer i = 0; i < T.SelectedCount(); ++i, ++it) {
    ASSERT_EQ(reinterpret_cast<uintptr_t>(a[size_t(i)]), *it) << Where << " entry " << i;
  }
  EXPECT_EQ(T.Adds - T.Removes, T.SelectedCount()) << Where;
}

TEST(LazyTrees_qn_Selection, RandomOperationsKeepTheArraySound) {
  // Five fixed seeds keep failures reproducible, and SCOPED_TRACE names the seed in every failure
  // message.
  for (uint32_t seed : {1u, 7u, 42u, 1234u, 99991u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    auto tHolder = std::make_unique<TSelTree>();
    TSelTree& t = *tHolder;
    t.SetMulti();
    std::vector<PLazyNode> nodes = Build(t, 40, rng);
    auto pick = [&]() -> PLazyNode {
      if (nodes.empty()) return nullptr;
      return nodes[std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(rng)];
    };
    auto refresh = [&] { nodes = AllNodes(&t); };
    // depth counts the open BeginUpdate calls, capped at 3 by op 11, so the checks below run only
    // when no batch is open.
    int depth = 0;
    for (int step = 0; step < 1500; ++step) {
      // Sixteen operations are drawn evenly; ops 0 and 1 share one case, so SetSelected comes
      // twice as often, and it selects with probability two in three.
      int op = std::uniform_int_distribution<int>(0, 15)(rng);
      PLazyNode a = pick(), b = pick();
      switch (op) {
        case 0: case 1:
          if (a) t.SetSelected(a, rng() % 3 != 0);
          break;
        // The batch of 1 to 12 nodes is sorted ascending when step % 3 is 1, descending when it is
        // 2 and left as drawn when it is 0, and it ends with a copy of its first entry, so
        // AddToSelection meets pre-sorted runs and a duplicate.
        case 2: {
          TNodeArray items;
          int n = std::uniform_int_distribution<int>(1, 12)(rng);
          for (int i = 0; i < n; ++i) items.push_back(pick());
          // Runs in address order or its reverse, as loads make them, skip the sort.
          if (step % 3 == 1) std::sort(items.begin(), items.end(), std::less<>());
          if (step % 3 == 2) std::sort(items.begin(), items.end(), std::greater<>());
          if (!items.empty() && items[0]) {
            items.push_back(items[0]);  // a duplicate
            t.AddToSelection(items, Integer(items.size()), false);
          }
          break;
        }
        case 3:
          if (a) t.RemoveFromSelection(a);
          break;
        case 4:
          if (a && b) t.ToggleSelection(a, b);
          break;
        case 5:
          if (a && b) t.SelectNodes(a, b, rng() % 2 == 0);
          break;
        case 6:
          if (a && b) t.UnselectNodes(a, b);
          break;
        case 7:
          t.InvertSelection(rng() % 2 == 0);
          break;
        case 8:
          if (rng() % 4 == 0) t.SelectAll(rng() % 2 == 0);
          break;
        case 9:
          t.ClearSelection();
          break;
        case 10:
          if (a) {
            // The deleted node and its subtree leave the tree, so nodes is rebuilt before pick can
            // return a freed pointer.
            t.DeleteNode(a);
            refresh();
          }
          break;
        case 11:
          if (depth < 3) {
            t.BeginUpdate();
            ++depth;
          }
          break;
        case 12:
          if (depth > 0) {
            t.EndUpdate();
            --depth;
          }
          break;
        case 13:
          // Only unselected nodes change their disabled state, so "never
          // enters while disabled" can be checked.
          if (a && !a->States.Contains(vsSelected)) t.SetDisabled(a, !t.GetDisabled(a));
          break;
        case 14:
          // Only nodes with children are toggled, so expanding and collapsing changes which rows
          // the range operations walk over.
          if (a && a->ChildCount > 0) t.ToggleNode(a);
          break;
        case 15:
          if (a && rng() % 3 == 0) {
            // The new child is a node the pick list must know about, hence the refresh.
            t.AddChild(a);
            refresh();
          }
          break;
      }
      if (depth == 0) {
        // The label names the step and the operation, so a failure points to the call that broke
        // the array.
        ExpectSelectionSound(t, "step " + std::to_string(step) + " op " + std::to_string(op));
        for (PLazyNode n : nodes) {
          if (n->States.Contains(vsSelected)) {
            ASSERT_FALSE(n->States.Contains(vsDisabled));
          }
        }
        // A fatal failure ends the test, so later steps do not run on a broken selection.
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
    while (depth-- > 0) t.EndUpdate();
    ExpectSelectionSound(t, "end");
    // Clearing the tree must remove every selected node through a remove event, so the counters
    // balance.
    t.Clear();
    EXPECT_EQ(t.SelectedCount(), 0);
    EXPECT_EQ(t.Adds, t.Removes);
  }
}

// Ten thousand roots, the first one disabled: SelectAll adds the other 9999 nodes but reports a
// single change with no node.
TEST(LazyTrees_qn_Selection, SelectAllIsOneChange) {
  auto tHolder = std::make_unique<TSelTree>();
  TSelTree& t = *tHolder;
  t.SetMulti();
  t.SetRootNodeCount(10000);
  PLazyNode disabled = t.GetFirst();
  t.SetDisabled(disabled, true);
  // The counters restart so that only the events of SelectAll are counted.
  t.Changes = t.NilChanges = 0;
  t.SelectAll(false);
  EXPECT_EQ(t.Adds, 9999);
  EXPECT_EQ(t.Changes, 1);
  EXPECT_EQ(t.NilChanges, 1);
  EXPECT_FALSE(t.GetSelected(disabled)) << "a disabled node never enters";
  const TNodeArray& a = t.SelectionArray();
  EXPECT_TRUE(std::is_sorted(a.begin(), a.begin() + t.SelectedCount(), [](PLazyNode x, PLazyNode y) {
    return reinterpret_cast<uintptr_t>(x) < reinterpret_cast<uintptr_t>(y);
  }));
  // Without multi-selection it does nothing.
  auto uHolder = std::make_unique<TSelTree>();
  TSelTree& u = *uHolder;
  u.SetRootNodeCount(5);
  // Without toMultiSelect, SelectAll selects nothing.
  u.SelectAll(false);
  EXPECT_EQ(u.SelectedCount(), 0);
}

// With toLevelSelectConstraint, nodes join the selection only on the level of the first node
// added, which is recorded in LastSelectionLevel.
TEST(LazyTrees_qn_Selection, LevelAndSiblingConstraints) {
  auto tHolder = std::make_unique<TSelTree>();
  TSelTree& t = *tHolder;
  t.SetMulti({toLevelSelectConstraint});
  t.SetRootNodeCount(3);
  PLazyNode r0 = t.GetFirst(), r1 = t.GetNextSibling(r0), r2 = t.GetNextSibling(r1);
  t.SetChildCount(r0, 2);
  t.SetChildCount(r1, 2);
  t.SetExpanded(r0, true);
  t.SetExpanded(r1, true);
  PLazyNode c00 = t.GetFirstChild(r0), c10 = t.GetFirstChild(r1);

  // A Shift range from a child to a later root node: only children (the
  // level of the first node added).
  t.HandleClickSelection(nullptr, c00, {}, false);
  // The range from c00 to r2 over the expanded rows is c00, c01, r1, c10, c11, r2; only the four
  // children share c00's level 1, so r1 and r2 stay unselected.
  t.HandleClickSelection(c00, r2, TShiftState{ssShift}, false);
  for (PLazyNode n : AllNodes(&t)) EXPECT_EQ(t.GetSelected(n), t.GetNodeLevel(n) == 1);
  EXPECT_EQ(t.LastSelectionLevel(), 1);
  // Resetting the anchor also clears the recorded level to -1.
  t.ResetRangeAnchor();
  EXPECT_EQ(t.LastSelectionLevel(), -1);
  t.ClearSelection();
  t.SetSelected(r1, true);
  EXPECT_TRUE(t.GetSelected(r1)) << "the level was cleared, so a root level may start";
  // r1 set the level to 0, so the child c10 on level 1 is refused.
  t.SetSelected(c10, true);
  EXPECT_FALSE(t.GetSelected(c10));

  auto sHolder = std::make_unique<TSelTree>();
  TSelTree& s = *sHolder;
  // With toSiblingSelectConstraint, a node joins only if it has the same parent as the range
  // anchor, which the first SetSelected sets.
  s.SetMulti({toSiblingSelectConstraint});
  s.SetRootNodeCount(2);
  PLazyNode p = s.GetFirst(), q = s.GetNextSibling(p);
  s.SetChildCount(p, 3);
  s.SetChildCount(q, 3);
  PLazyNode a = s.GetFirstChild(p), b = s.GetLastChild(p), c = s.GetFirstChild(q);
  s.SetSelected(a, true);
  EXPECT_EQ(s.RangeAnchor(), a);
  s.SetSelected(b, true);
  s.SetSelected(c, true);
  EXPECT_TRUE(s.GetSelected(b));
  EXPECT_FALSE(s.GetSelected(c)) << "another parent than the anchor's";
  EXPECT_EQ(s.SelectedCount(), 2);
}

TEST(LazyTrees_qn_Selection, SingleSelectionAndSwitchingMultiSelect) {
  auto tHolder = std::make_unique<TSelTree>();
  TSelTree& t = *tHolder;
  t.SetRootNodeCount(4);
  PLazyNode a = t.GetFirst(), b = t.GetNextSibling(a), c = t.GetNextSibling(b);
  // Without toMultiSelect, selecting a node first deselects the selected one, so at most one node
  // is ever selected.
  t.SetSelected(a, true);
  t.SetSelected(b, true);
  EXPECT_FALSE(t.GetSelected(a)) << "the other node is cleared first";
  EXPECT_TRUE(t.GetSelected(b));
  EXPECT_EQ(t.SelectedCount(), 1);

  t.SetMulti();
  EXPECT_EQ(t.SelectedCount(), 0) << "switching multi-selection on clears";
  for (PLazyNode n : {a, b, c}) t.SetSelected(n, true);
  EXPECT_EQ(t.SelectedCount(), 3);
  int removes = t.Removes;
  // Clearing the options switches multi-selection off, which deselects all three nodes with one
  // remove event each.
  t.TreeOptions()->SetSelectionOptions({});
  EXPECT_EQ(t.SelectedCount(), 0);
  EXPECT_EQ(t.Removes - removes, 3);
  for (PLazyNode n : {a, b, c}) EXPECT_FALSE(t.GetSelected(n));

  // A locked selection keeps still, and deleting a selected node still
  // takes it out of the array.
  t.SetMulti();
  t.SetSelected(a, true);
  t.SetSelected(b, true);
  // While the selection is locked, SetSelected(c) and ClearSelection leave the two selected nodes
  // in place, yet DeleteNode(a) still takes a out of the array.
  t.SetSelectionLocked(true);
  t.SetSelected(c, true);
  t.ClearSelection();
  EXPECT_EQ(t.SelectedCount(), 2);
  t.DeleteNode(a);
  EXPECT_EQ(t.SelectedCount(), 1);
  EXPECT_EQ(t.SelectionArray()[0], b);
  t.SetSelectionLocked(false);
  ExpectSelectionSound(t, "after the locked deletion");
}

TEST(LazyTrees_qn_Selection, ClickSelection) {
  auto tHolder = std::make_unique<TSelTree>();
  TSelTree& t = *tHolder;
  t.SetMulti();
  t.SetRootNodeCount(6);
  std::vector<PLazyNode> n = AllNodes(&t);

  // Ctrl on a selected node with a drag pending: kept, toggled later.
  t.HandleClickSelection(nullptr, n[1], {}, false);
  // A pending drag defers the Ctrl toggle: n[1] stays selected and tsToggleFocusedSelection marks
  // it for a later toggle.
  t.HandleClickSelection(n[1], n[1], TShiftState{ssCtrl}, true);
  EXPECT_TRUE(t.GetSelected(n[1]));
  EXPECT_TRUE(t.TreeStates().Contains(tsToggleFocusedSelection));
  // Without a drag the Ctrl-click toggles at once.
  t.HandleClickSelection(n[1], n[1], TShiftState{ssCtrl}, false);
  EXPECT_FALSE(t.GetSelected(n[1]));
  // A Ctrl-click on another node selects it and makes it the range anchor.
  t.HandleClickSelection(n[1], n[3], TShiftState{ssCtrl}, false);
  EXPECT_TRUE(t.GetSelected(n[3]));
  EXPECT_EQ(t.RangeAnchor(), n[3]);

  // Shift with no anchor takes the first root child as the anchor.
  auto uHolder = std::make_unique<TSelTree>();
  TSelTree& u = *uHolder;
  u.SetMulti();
  u.SetRootNodeCount(6);
  std::vector<PLazyNode> m = AllNodes(&u);
  // No anchor exists yet, so m[0] becomes the anchor and m[0] to m[4] is selected; the next
  // Shift-click to m[2] replaces that range with m[0] to m[2].
  u.HandleClickSelection(nullptr, m[4], TShiftState{ssShift}, false);
  EXPECT_EQ(u.RangeAnchor(), m[0]);
  u.HandleClickSelection(nullptr, m[2], TShiftState{ssShift}, false);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(u.GetSelected(m[size_t(i)]), i <= 2) << i;
  // A new Shift range replaces the selection; Ctrl+Shift adds one.
  u.HandleClickSelection(nullptr, m[5], {}, false);
  EXPECT_EQ(u.RangeAnchor(), m[5]);
  // With anchor m[5], a Shift-click to m[4] selects two nodes; Ctrl+Shift to m[1] adds m[1] to
  // m[5], five nodes in all, leaving m[0] out.
  u.HandleClickSelection(nullptr, m[4], TShiftState{ssShift}, false);
  EXPECT_EQ(u.SelectedCount(), 2);
  u.HandleClickSelection(nullptr, m[1], TShiftState{ssShift, ssCtrl}, false);
  EXPECT_EQ(u.SelectedCount(), 5);
  EXPECT_FALSE(u.GetSelected(m[0]));
  ExpectSelectionSound(u, "ranges");

  // The anchor is never toggled off by a toggled range.
  u.ClearSelection();
  u.SetSelected(m[2], true);
  EXPECT_EQ(u.RangeAnchor(), m[2]);
  // Toggling m[0] to m[4] turns on the four unselected nodes and skips the anchor m[2]; the second
  // toggle turns those four off again and leaves only m[2].
  u.ToggleSelection(m[0], m[4]);
  EXPECT_TRUE(u.GetSelected(m[2]));
  EXPECT_TRUE(u.GetSelected(m[1]));
  EXPECT_TRUE(u.GetSelected(m[0]));
  EXPECT_TRUE(u.GetSelected(m[3]));
  EXPECT_TRUE(u.GetSelected(m[4]));
  u.ToggleSelection(m[0], m[4]);
  EXPECT_EQ(u.SelectedCount(), 1);
  EXPECT_TRUE(u.GetSelected(m[2]));
}

TEST(LazyTrees_qn_Selection, RangeWalksEndAtAnEndTheyDoNotMeet) {
  // Six roots, the third with two collapsed children; the end of each range
  // is one no walk over the shown rows meets.
  enum TEnd { eHidden, eCollapsed, eFilteredOnInit };
  // eHidden hides r[3], eFilteredOnInit filters r[3] when it is initialized, and eCollapsed ends
  // at the last child of the collapsed r[2].
  for (TEnd kind : {eHidden, eCollapsed, eFilteredOnInit}) {
    auto holder = std::make_unique<TSelTree>();
    TSelTree& t = *holder;
    t.SetMulti();
    if (kind == eFilteredOnInit)
      t.OnInitNode = [](TBaseLazyTree_qn*, PLazyNode Parent, PLazyNode N, TLazyNodeInitStates& S) {
        if (!Parent && N->Index == 3) S.Include(ivsFiltered);
      };
    t.SetRootNodeCount(6);
    std::vector<PLazyNode> r;
    for (PLazyNode n = t.RootNode()->FirstChild; n; n = n->NextSibling) r.push_back(n);
    t.SetChildCount(r[2], 2);
    // r[2] is never expanded, so its children lie on no walk over the shown rows.
    PLazyNode end = kind == eCollapsed ? r[2]->LastChild : r[3];
    if (kind == eHidden) t.SetVisible(r[3], false);
    const std::string where = kind == eHidden ? "hidden" : kind == eCollapsed ? "collapsed" : "filtered on init";
    auto selectedRoots = [&] {
      std::string s;
      for (PLazyNode n : AllNodes(&t))
        if (t.GetSelected(n)) s += n->Parent == t.RootNode() ? char('0' + n->Index) : 'c';
      return s;
    };
    // Each range from r[0] stops at r[2], the last shown row before the end, so r[2]'s collapsed
    // children stay out.
    t.SelectNodes(r[0], end, false);
    EXPECT_EQ(selectedRoots(), "012") << where;
    t.SetSelected(r[4], true);
    t.SetSelected(r[5], true);
    // Before this call 0, 1, 2, 4 and 5 are selected; unselecting r[0] to end removes only 0 to 2.
    t.UnselectNodes(r[0], end);
    EXPECT_EQ(selectedRoots(), "45") << where;
    t.ClearSelection();
    t.SetSelected(r[0], true);
    // r[0] is the anchor, so the toggle keeps it and turns on r[1] and r[2].
    t.ToggleSelection(r[0], end);
    EXPECT_EQ(selectedRoots(), "012") << where;
    // As the earlier end it stands for the first shown row after it.
    t.SelectNodes(r[5], end, false);
    // With false the range replaces the selection: with r[3] as the end the range starts at r[4],
    // giving 45; with r[2]'s last child it starts at r[3], giving 345.
    EXPECT_EQ(selectedRoots(), kind == eCollapsed ? "345" : "45") << where;
    ExpectSelectionSound(t, where);
  }
}

TEST(LazyTrees_qn_Selection, BatchesLeaveTheCountStale) {
  auto tHolder = std::make_unique<TSelTree>();
  TSelTree& t = *tHolder;
  t.SetMulti();
  t.SetRootNodeCount(5);
  std::vector<PLazyNode> n = AllNodes(&t);
  for (PLazyNode x : n) t.SetSelected(x, true);
  t.BeginUpdate();
  t.DeleteNode(n[1]);
  t.DeleteNode(n[3]);
  // Inside an update batch SelectedCount still counts the two deleted nodes; EndUpdate brings it
  // to 3, and GetSortedSelection(false) lists the survivors in tree order.
  EXPECT_EQ(t.SelectedCount(), 5) << "stale inside the batch";
  t.EndUpdate();
  EXPECT_EQ(t.SelectedCount(), 3);
  ExpectSelectionSound(t, "after the batch");
  EXPECT_EQ(t.GetSortedSelection(false), (TNodeArray{n[0], n[2], n[4]}));
}

TEST(LazyTrees_qn_Selection, FocusEventsVetoAndDeletion) {
  auto tHolder = std::make_unique<TSelTree>();
  TSelTree& t = *tHolder;
  t.SetRootNodeCount(3);
  std::vector<PLazyNode> n = AllNodes(&t);
  std::vector<std::string> log;
  bool veto = false;
  // Each handler logs the indices it sees, with 99 standing for no node.
  t.OnFocusChanging = [&](TBaseLazyTree_qn*, PLazyNode Old, PLazyNode New, TColumnIndex, TColumnIndex,
                          bool& Allowed) {
    log.push_back("changing " + std::to_string(Old ? Old->Index : 99) + "->" + std::to_string(New ? New->Index : 99));
    if (veto) Allowed = false;
  };
  t.OnFocusChanged = [&](TBaseLazyTree_qn*, PLazyNode Node, TColumnIndex Column) {
    log.push_back("changed " + std::to_string(Node ? Node->Index : 99) + " col " + std::to_string(Column));
  };
  t.SetFocusedNode(n[0]);
  EXPECT_EQ(log, (std::vector<std::string>{"changing 99->0", "changed 0 col -1"}));
  log.clear();
  veto = true;
  // The veto leaves n[0] focused and fires only the changing event.
  t.SetFocusedNode(n[2]);
  EXPECT_EQ(t.FocusedNode(), n[0]);
  EXPECT_EQ(log, (std::vector<std::string>{"changing 0->2"}));
  veto = false;
  log.clear();
  t.SetFocusedNode(n[2]);
  // The first call logs a changing and a changed event; the repeat logs nothing.
  t.SetFocusedNode(n[2]);
  EXPECT_EQ(log.size(), 2u) << "focusing the same node again asks nothing";
  log.clear();
  // Deleting the focused node clears the focus with only a changed event for no node; no changing
  // event is raised.
  t.DeleteNode(n[2]);
  EXPECT_EQ(t.FocusedNode(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"changed 99 col -1"}));
  // Without columns the focused column cannot move away from -1.
  log.clear();
  t.SetFocusedColumn(2);
  EXPECT_EQ(t.FocusedColumn(), NoColumn);
  // EnsureNodeFocused focuses a node when none is focused, here the first root.
  t.EnsureNodeFocused();
  EXPECT_EQ(t.FocusedNode(), n[0]);
}

TEST(LazyTrees_qn_Selection, AutoExpandFollowsTheFocus) {
  auto tHolder = std::make_unique<TSelTree>();
  TSelTree& t = *tHolder;
  TVTAutoOptions a = t.TreeOptions()->AutoOptions();
  // With toAutoExpand, focusing a node expands it, and the previously focused sibling collapses.
  t.TreeOptions()->SetAutoOptions(a + TVTAutoOptions{toAutoExpand});
  t.SetRootNodeCount(3);
  std::vector<PLazyNode> roots = AllNodes(&t);
  for (PLazyNode r : roots) t.SetChildCount(r, 2);
  t.SetFocusedNode(roots[0]);
  EXPECT_TRUE(t.Expanded(roots[0]));
  t.SetFocusedNode(roots[1]);
  EXPECT_FALSE(t.Expanded(roots[0])) << "the old sibling collapses";
  EXPECT_TRUE(t.Expanded(roots[1]));
  PLazyNode child = t.GetFirstChild(roots[1]);
  // Focusing a child keeps its parent expanded.
  t.SetFocusedNode(child);
  EXPECT_TRUE(t.Expanded(roots[1])) << "a parent is no sibling";
  ExpectConsistent(&t, "auto expand");
}

}  // namespace

}  // namespace t_lazy_trees_qn_selection_test
