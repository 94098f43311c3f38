/*
 * Tests the lazy tree's node bookkeeping. A seeded random run drives a hosted tree and its host
 * model in step through thousands of structure, visibility, height, option and batch operations,
 * and checks tree invariants and model agreement after every step. Targeted tests then pin down
 * single behaviours: creation and notification order, insert positions, host-side filtering, what
 * a free handler sees, user and internal data sizing, read-only mode, height limits, handlers that
 * raise, visibility counting, deletion order, deep chains and very large node counts. The model's
 * child list for a node must be edited only after Materialize has made the tree ask for that
 * node's children.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

#include "tests/treeview/LazyTreeTestSupport.h"

namespace t_lazy_trees_qn_nodes_test {

using namespace treetest;

namespace {

// Exposes the tree's bookkeeping to the tests.
class TProbeTree : public TBaseLazyTree_qn {
 public:
  using TBaseLazyTree_qn::TBaseLazyTree_qn;
  using TBaseLazyTree_qn::AllocateInternalDataArea;
  using TBaseLazyTree_qn::Change;
  using TBaseLazyTree_qn::FCheckNode;
  using TBaseLazyTree_qn::FCurrentHotNode;
  using TBaseLazyTree_qn::FDropTargetNode;
  using TBaseLazyTree_qn::FLastChangedNode;
  using TBaseLazyTree_qn::FLastSearchNode;
  using TBaseLazyTree_qn::FLastSelected;
  using TBaseLazyTree_qn::FLastStructureChangeNode;
  using TBaseLazyTree_qn::FLastVCLDragTarget;
  using TBaseLazyTree_qn::InternalCacheNode;
  using TBaseLazyTree_qn::DoStateChange;
};

// Empty fixture; it only gives every test below the same suite name.
class LazyTrees_qn_Nodes : public ::testing::Test {};

// Makes sure a node's child list exists, so that structure operations on it
// keep tree and model in step (a host never adds children to a list it has
// not handed out yet).
void Materialize(TBaseLazyTree_qn* T, PLazyNode N) {
  // The root is skipped; its children are set through calls that take nullptr as the parent.
  if (N == T->RootNode()) return;
  // Initializing the node without recursion settles whether it has children; a node flagged with
  // children but holding none gets them created here, so a later model edit plus tree call adds to
  // a list the tree has already built.
  T->ValidateNode(N, false);
  if (N->States.Contains(vsHasChildren) && N->ChildCount == 0) T->ValidateChildren(N, false);
}

// The seed feeds both the model and the operation picker, so a failure message naming the seed and
// step can be replayed exactly.
void RunRandomized(uint32_t Seed, bool VariableHeights) {
  TTreeModel model(Seed);
  THostedTree host(model);
  TBaseLazyTree_qn* t = host.Tree;
  if (VariableHeights) {
    TVTMiscOptions m = t->TreeOptions()->MiscOptions();
    m.Include(toVariableNodeHeight);
    t->TreeOptions()->SetMiscOptions(m);
    // Measuring gives every node a height of its own, once.
    t->OnMeasureItem = [&](TBaseLazyTree_qn*, TCanvas*, PLazyNode N, Integer& H) {
      // Height is derived from the model id, between 10 and 26; an id of 20, for example, gives 10
      // + 3 = 13.
      H = Integer(10 + host.ModelOf(N)->Id % 17);
    };
  }
  std::mt19937 rng(Seed);
  // Returns a uniform value from 0 to n-1, so n must be at least 1.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // Number of BeginUpdate calls not yet matched by EndUpdate; it is kept between 0 and 3 and
  // drained after the loop.
  Cardinal depth = 0;
  {
    // The model gets its six root children before the tree's root count is set, so any later
    // initialization of those nodes finds matching model entries.
    auto& kids = model.Kids(model.Root());
    for (int i = 0; i < 6; ++i) kids.push_back(model.NewNode(model.Root()));
    t->SetRootNodeCount(6);
  }
  for (int step = 0; step < 10000; ++step) {
    std::vector<PLazyNode> all = AllNodes(t);
    // n is null only when the tree has no nodes.
    PLazyNode n = all.empty() ? nullptr : all[size_t(pick(int(all.size())))];
    int op = pick(20);
    // Deletions and resets are rarer than growth so the trees get big
    // enough to have deep, partly shown subtrees.
    if ((op == 3 || op == 10) && pick(3) != 0 && all.size() < 400) op = 1;
    std::ostringstream what;
    what << "seed " << Seed << " step " << step << " op " << op;
    // Every op except 0, 1, 12 and 13 needs a node; with an empty tree it falls back to op 0,
    // which then works on the root.
    if (!n && op != 0 && op != 1 && op != 12 && op != 13) op = 0;
    // Above 3000 nodes the ops that can grow or expand the tree become deletions; n is never null
    // here because the tree is not empty.
    if (all.size() > 3000 && (op == 0 || op == 1 || op == 8 || op == 14)) op = 3;
    switch (op) {
      case 0: {  // child count of a node (or the root)
        // Seven times in eight the chosen node, otherwise the root.
        PLazyNode p = (n && pick(8)) ? n : t->RootNode();
        Materialize(t, p);
        auto& kids = model.Kids(host.ModelOf(p));
        // The root may get up to 11 children, any other node up to 5. The model list is trimmed or
        // grown to k before the tree call, so both end up with k children.
        Cardinal k = Cardinal(pick(p == t->RootNode() ? 12 : 6));
        while (kids.size() > k) kids.pop_back();
        while (kids.size() < k) kids.push_back(model.NewNode(host.ModelOf(p)));
        // The tree names the root as nullptr.
        t->SetChildCount(p == t->RootNode() ? nullptr : p, k);
        break;
      }
      case 1: {
        PLazyNode p = (n && pick(2)) ? n : t->RootNode();
        Materialize(t, p);
        model.Kids(host.ModelOf(p)).push_back(model.NewNode(host.ModelOf(p)));
        PLazyNode added = t->AddChild(p == t->RootNode() ? nullptr : p);
        // AddChild appends, so the new node must be the parent's last child.
        ASSERT_EQ(added, p->LastChild) << what.str();
        break;
      }
      case 2: {
        // Picks one of the attach modes with values 1 to 4; the branches below treat them as
        // insert before, insert after, add as first child, or add as last child.
        auto mode = TVTNodeAttachMode(1 + pick(4));
        PLazyNode parent;
        Cardinal at;
        if (mode == amInsertBefore || mode == amInsertAfter) {
          parent = n->Parent;
          // For a sibling insert, the expected index is n's own index, or one past it for insert
          // after; n at index 2 with insert after gives 3.
          at = n->Index + (mode == amInsertAfter ? 1 : 0);
        } else {
          Materialize(t, n);
          parent = n;
          at = mode == amAddChildFirst ? 0 : Cardinal(model.Kids(host.ModelOf(n)).size());
        }
        auto& kids = model.Kids(host.ModelOf(parent));
        // The model entry goes in at the same position before the tree call, so the new node's
        // initialization lines up with it.
        kids.insert(kids.begin() + at, model.NewNode(host.ModelOf(parent)));
        PLazyNode added = t->InsertNode(n, mode);
        ASSERT_EQ(added->Parent, parent) << what.str();
        ASSERT_EQ(added->Index, at) << what.str();
        break;
      }
      case 3: {
        // The model child is removed at n's index before the tree drops n and its subtree.
        auto& kids = model.Kids(host.ModelOf(n->Parent));
        kids.erase(kids.begin() + n->Index);
        t->DeleteNode(n);
        break;
      }
      case 4:
        t->SetVisible(n, !n->States.Contains(vsVisible));
        break;
      case 5:
        t->SetFiltered(n, !n->States.Contains(vsFiltered));
        break;
      case 6:
        // One time in 50 the height is 70000, beyond 16 bits, which exercises the clamping tested
        // below; otherwise it is 0 to 39.
        t->SetNodeHeight(n, pick(50) == 0 ? 70000 : Cardinal(pick(40)));
        break;
      case 7:
      case 8:
        t->ToggleNode(n);
        break;
      case 9:
        // Reinitializes n, recursively half of the time.
        t->ReinitNode(n, pick(2) == 0);
        break;
      case 10:
        t->ResetNode(n);
        break;
      case 11:
        // Batches are nested at most three deep.
        if (depth < 3) {
          t->BeginUpdate();
          ++depth;
        }
        break;
      case 12:
      case 13:
        // EndUpdate is called only while a batch is open, so the begin and end calls stay
        // balanced.
        if (depth > 0) {
          t->EndUpdate();
          --depth;
        }
        break;
      case 14:
        // One time in four n is fully expanded; otherwise FullCollapse is called with n or with
        // nullptr.
        if (pick(4) == 0) t->FullExpand(n);
        else t->FullCollapse(pick(2) ? n : nullptr);
        break;
      case 15: {
        TVTPaintOptions p = t->TreeOptions()->PaintOptions();
        if (p.Contains(toShowFilteredNodes)) p.Exclude(toShowFilteredNodes);
        else p.Include(toShowFilteredNodes);
        t->TreeOptions()->SetPaintOptions(p);
        break;
      }
      case 16: {
        TVTAutoOptions a = t->TreeOptions()->AutoOptions();
        if (a.Contains(toAutoFreeOnCollapse)) a.Exclude(toAutoFreeOnCollapse);
        else a.Include(toAutoFreeOnCollapse);
        t->TreeOptions()->SetAutoOptions(a);
        break;
      }
      case 17:
        // Rarely the tree and the model's root list are both emptied; otherwise n is validated,
        // recursively one time in four.
        if (pick(60) == 0) {
          t->Clear();
          model.Kids(model.Root()).clear();
        } else {
          t->ValidateNode(n, pick(4) == 0);
        }
        break;
      case 18:
        t->SetExpanded(n, true);
        break;
      default:
        t->SetMultiline(n, true);
        t->SetDisabled(n, pick(2) == 0);
        break;
    }
    // Invariants and model agreement are checked after every step. Stopping at the first failure
    // keeps the report on the step that caused it.
    ExpectConsistent(t, what.str());
    ExpectMatchesModel(host, what.str());
    if (::testing::Test::HasFailure()) return;
  }
  // Size statistics are printed only when this environment variable is set.
  if (getenv("QN_TREE_STATS")) printf("nodes %zu visible %u inits %d\n", AllNodes(t).size(), t->VisibleCount(), host.InitNodeCalls);
  while (depth-- > 0) t->EndUpdate();
  ExpectConsistent(t, "after the batches");
  t->Clear();
  // After Clear only one node block remains live, and the root's total counts just the root.
  EXPECT_EQ(t->LiveNodeBlocks(), 1u);
  EXPECT_EQ(t->RootNode()->TotalCount, 1u);
  EXPECT_EQ(t->VisibleCount(), 0u);
}

// Two seeds, both with fixed node heights.
TEST_F(LazyTrees_qn_Nodes, RandomizedOperationsKeepTotalsLinksAndModel) {
  RunRandomized(1, false);
  RunRandomized(20261207, false);
}

TEST_F(LazyTrees_qn_Nodes, RandomizedWithMeasuredHeights) { RunRandomized(77, true); }

// One crChildAdded is reported for the root (as nullptr). The three new nodes are indexed 0 to 2
// and not yet initialized. The root's total counts itself, while the tree's TotalCount does not.
TEST_F(LazyTrees_qn_Nodes, NewTreeAndRootNodeCount) {
  std::vector<std::pair<PLazyNode, TChangeReason>> changes;
  int inits = 0;
  TBaseLazyTree_qn t(nullptr);
  EXPECT_EQ(t.RootNode()->TotalCount, 1u);
  EXPECT_EQ(t.TotalCount(), 0u);
  t.OnStructureChange = [&](TBaseLazyTree_qn*, PLazyNode N, TChangeReason R) { changes.push_back({N, R}); };
  t.OnInitNode = [&](TBaseLazyTree_qn*, PLazyNode, PLazyNode, TLazyNodeInitStates&) { ++inits; };
  t.SetRootNodeCount(3);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, nullptr);
  EXPECT_EQ(changes[0].second, crChildAdded);
  Cardinal i = 0;
  for (PLazyNode n = t.RootNode()->FirstChild; n; n = n->NextSibling, ++i) {
    EXPECT_EQ(n->Index, i);
    EXPECT_FALSE(n->States.Contains(vsInitialized));
  }
  EXPECT_EQ(i, 3u);
  EXPECT_EQ(inits, 0);
  EXPECT_EQ(t.TotalCount(), 3u);
  // Asking for the total initializes every node, so the init count goes from 0 to 3.
  EXPECT_EQ(inits, 3);  // the total initializes the whole tree
}

TEST_F(LazyTrees_qn_Nodes, ShrinkingDeletesLastFirstAndReportsChildAdded) {
  std::vector<Cardinal> freed;
  std::vector<TChangeReason> reasons;
  TBaseLazyTree_qn t(nullptr);
  t.SetRootNodeCount(5);
  // Each node's user data holds its index, so the free handler can tell the nodes apart.
  for (PLazyNode n = t.RootNode()->FirstChild; n; n = n->NextSibling) *t.GetNodeData<Cardinal>(n) = n->Index;
  t.OnFreeNode = [&](TBaseLazyTree_qn* S, PLazyNode N) { freed.push_back(*S->GetNodeData<Cardinal>(N)); };
  t.OnStructureChange = [&](TBaseLazyTree_qn*, PLazyNode, TChangeReason R) { reasons.push_back(R); };
  t.SetChildCount(nullptr, 2);
  // Shrinking from 5 to 2 frees the surplus from the last one backwards: indices 4, 3, 2.
  EXPECT_EQ(freed, (std::vector<Cardinal>{4, 3, 2}));
  ASSERT_FALSE(reasons.empty());
  EXPECT_EQ(reasons.back(), crChildAdded);
  ExpectConsistent(&t, "shrunk");
}

TEST_F(LazyTrees_qn_Nodes, InsertNodeModesAroundTheRootAndRenumbering) {
  TBaseLazyTree_qn t(nullptr);
  t.SetRootNodeCount(3);
  PLazyNode first = t.RootNode()->FirstChild;
  // With nullptr as the target, insert before adds a new first root child and insert after a new
  // last one.
  PLazyNode before = t.InsertNode(nullptr, amInsertBefore);
  EXPECT_EQ(t.RootNode()->FirstChild, before);
  PLazyNode after = t.InsertNode(nullptr, amInsertAfter);
  EXPECT_EQ(t.RootNode()->LastChild, after);
  // amNoWhere creates nothing and returns nullptr.
  EXPECT_EQ(t.InsertNode(first, amNoWhere), nullptr);
  PLazyNode x = t.InsertNode(before, amInsertBefore);
  EXPECT_EQ(x->Index, 0u);
  Cardinal i = 0;
  // Six root children, each renumbered to its position: the two inserts in front moved first from
  // index 0 to index 2.
  for (PLazyNode n = t.RootNode()->FirstChild; n; n = n->NextSibling) EXPECT_EQ(n->Index, i++);
  EXPECT_EQ(i, 6u);
  EXPECT_EQ(first->Index, 2u);
  ExpectConsistent(&t, "inserted");
}

TEST_F(LazyTrees_qn_Nodes, FilteredByTheHostLeavesCountAndHeight) {
  TBaseLazyTree_qn t(nullptr);
  // The host filters the node at index 1 while it is being initialized.
  t.OnInitNode = [](TBaseLazyTree_qn*, PLazyNode, PLazyNode N, TLazyNodeInitStates& S) {
    if (N->Index == 1) S.Include(ivsFiltered);
  };
  t.SetRootNodeCount(3);
  // Before initialization the filter is unknown, so all 3 rows count as visible.
  EXPECT_EQ(t.VisibleCount(), 3u);
  Cardinal before = t.RootNode()->TotalHeight;
  t.ValidateNode(nullptr, true);
  EXPECT_EQ(t.VisibleCount(), 2u);
  // Full initialization removes one row and exactly one default height from the root's total.
  EXPECT_EQ(t.RootNode()->TotalHeight, before - t.DefaultNodeHeight());
  // Initializing again must not take the row out a second time.
  t.ReinitNode(t.RootNode()->FirstChild->NextSibling, false);
  EXPECT_EQ(t.RootNode()->TotalHeight, before - t.DefaultNodeHeight());
  ExpectConsistent(&t, "filtered");

  // Initialized by the total count or a sort, which open no batch, a
  // filtered only child still leaves its parent with no child shown.
  for (bool sort : {false, true}) {
    // n1 gets one child, which is filtered because it has a parent; a second root node stays
    // unfiltered.
    TBaseLazyTree_qn u(nullptr);
    u.OnInitNode = [](TBaseLazyTree_qn*, PLazyNode Parent, PLazyNode, TLazyNodeInitStates& S) {
      if (Parent) S.Include(ivsFiltered);
    };
    PLazyNode n1 = u.AddChild(nullptr);
    u.AddChild(n1);
    u.AddChild(nullptr);
    // (Comparing earlier would have AddChild sort, and so initialize, n1's
    // children at once; without automatic sorting the tree sort enters
    // collapsed nodes too.)
    u.OnCompareNodes = [](TBaseLazyTree_qn*, PLazyNode, PLazyNode, TColumnIndex, Integer& R) { R = 0; };
    // Automatic sorting is switched off, so only the explicit SortTree below initializes the nodes
    // in that branch.
    u.TreeOptions()->SetAutoOptions(u.TreeOptions()->AutoOptions() - TVTAutoOptions{toAutoSort});
    if (sort) u.SortTree(NoColumn, sdAscending, true);
    else EXPECT_EQ(u.TotalCount(), 3u);
    EXPECT_TRUE(n1->States.Contains(vsAllChildrenHidden)) << (sort ? "sort" : "total count");
    EXPECT_FALSE(u.TreeStates().Contains(tsUpdateHiddenChildrenNeeded));
    ExpectConsistent(&u, sort ? "sort" : "total count");
  }
}

TEST_F(LazyTrees_qn_Nodes, FreeNodeSeesTheNodeUnlinkedAndForgotten) {
  bool seen = false;
  // The victim is validated, focused, stored in every internal node reference and paired with a
  // pending mouse check. The handler then verifies that all of them were cleared, and the node
  // unlinked, before it is announced.
  TProbeTree t(nullptr);
  t.SetRootNodeCount(3);
  PLazyNode victim = t.RootNode()->FirstChild->NextSibling;
  t.ValidateNode(victim, false);
  t.SetFocusedNode(victim);
  t.FLastChangedNode = t.FCurrentHotNode = t.FDropTargetNode = t.FLastStructureChangeNode = t.FCheckNode =
      t.FLastSearchNode = t.FLastVCLDragTarget = t.FLastSelected = victim;
  t.DoStateChange({tsMouseCheckPending});
  t.OnFreeNode = [&](TBaseLazyTree_qn* S, PLazyNode N) {
    seen = true;
    EXPECT_EQ(N, victim);
    for (PLazyNode c = S->RootNode()->FirstChild; c; c = c->NextSibling) EXPECT_NE(c, N);
    EXPECT_EQ(S->RootNode()->ChildCount, 2u);
    EXPECT_EQ(S->FocusedNode(), nullptr);
    EXPECT_EQ(t.FLastChangedNode, nullptr);
    EXPECT_EQ(t.FCurrentHotNode, nullptr);
    EXPECT_EQ(t.FDropTargetNode, nullptr);
    EXPECT_EQ(t.FLastStructureChangeNode, nullptr);
    EXPECT_EQ(t.FCheckNode, nullptr);
    EXPECT_EQ(t.FLastSearchNode, nullptr);
    EXPECT_EQ(t.FLastVCLDragTarget, nullptr);
    EXPECT_EQ(t.FLastSelected, nullptr);
    EXPECT_FALSE(S->TreeStates().Contains(tsMouseCheckPending));
  };
  t.DeleteNode(victim);
  EXPECT_TRUE(seen);
  // Any node the destructor frees later would fail the handler's check that only the victim is
  // freed, so the handler is removed first.
  t.OnFreeNode = nullptr;
}

TEST_F(LazyTrees_qn_Nodes, UserDataSizeAndInitialData) {
  TBaseLazyTree_qn t(nullptr);
  t.SetRootNodeCount(1);
  // A pointer fits in the default size.
  EXPECT_EQ(t.NodeDataSize(), Integer(sizeof(Pointer)));
  int anchor = 0;
  PLazyNode n = t.AddChild(nullptr, &anchor);
  // The data passed to AddChild is stored in the node's user data area, which is aligned for a
  // pointer.
  EXPECT_EQ(*t.GetNodeData<int*>(n), &anchor);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(t.GetNodeData(n)) % alignof(Pointer), 0u);

  TBaseLazyTree_qn small(nullptr);
  // A data size of 2 is too small to hold the pointer passed to AddChild.
  small.OnGetNodeDataSize = [](TBaseLazyTree_qn*, Integer& Size) { Size = 2; };
  try {
    small.AddChild(nullptr, &anchor);
    FAIL() << "no error for user data that does not fit";
  } catch (const ELazyTreeError& e) {
    // Help context 2008 together with SCannotSetUserData identifies this error.
    EXPECT_EQ(e.HelpContext, 2008);
    EXPECT_EQ(e.Message(), String(SCannotSetUserData));
  }
  EXPECT_EQ(small.RootNodeCount(), 1u);  // created and linked before the check
}

TEST_F(LazyTrees_qn_Nodes, RunTimeDataSizeRecreatesRootNodes) {
  int freed = 0;
  TBaseLazyTree_qn t(nullptr);
  t.SetRootNodeCount(10);
  t.ValidateNode(t.RootNode()->FirstChild, false);
  t.ValidateNode(t.RootNode()->LastChild, false);
  PLazyNode oldFirst = t.RootNode()->FirstChild;
  t.OnFreeNode = [&](TBaseLazyTree_qn*, PLazyNode) { ++freed; };
  // Changing the data size while nodes exist recreates all 10 root nodes uninitialized; only the 2
  // initialized old nodes are passed to OnFreeNode.
  t.SetNodeDataSize(64);
  EXPECT_EQ(freed, 2);  // only the initialized ones are announced
  EXPECT_EQ(t.RootNodeCount(), 10u);
  EXPECT_FALSE(t.RootNode()->FirstChild->States.Contains(vsInitialized));
  // Writing 64 bytes shows that the recreated nodes carry the new data size.
  std::memset(t.GetNodeData(t.RootNode()->LastChild), 0xAB, 64);
  (void)oldFirst;
  ExpectConsistent(&t, "recreated");
}

TEST_F(LazyTrees_qn_Nodes, InternalDataAreasAndTheirLimits) {
  TProbeTree t(nullptr);
  Cardinal a = t.AllocateInternalDataArea(3);
  Cardinal b = t.AllocateInternalDataArea(5);
  // Internal areas start right after the node structure and are rounded up to 8 bytes, so a 3-byte
  // area puts the next one 8 bytes further on.
  EXPECT_EQ(a, TreeNodeSize);
  EXPECT_EQ(b, TreeNodeSize + 8);
  EXPECT_EQ(t.UserDataOffset() % 8, 0u);
  t.SetRootNodeCount(2);
  // Once nodes exist, internal areas can no longer be allocated.
  EXPECT_THROW(t.AllocateInternalDataArea(4), EAssertionFailed);
}

TEST_F(LazyTrees_qn_Nodes, ReadOnlyTurnsStructureChangesIntoNoOps) {
  TBaseLazyTree_qn t(nullptr);
  t.SetRootNodeCount(2);
  PLazyNode n = t.RootNode()->FirstChild;
  t.SetNodeHeight(n, 30);
  TVTMiscOptions m = t.TreeOptions()->MiscOptions();
  m.Include(toReadOnly);
  t.TreeOptions()->SetMiscOptions(m);
  // In read-only mode AddChild returns nullptr, and none of the following structure or height
  // calls has any effect.
  EXPECT_EQ(t.AddChild(nullptr), nullptr);
  t.SetChildCount(nullptr, 5);
  t.DeleteNode(n);
  t.Clear();
  t.SetNodeHeight(n, 12);
  t.SetHasChildren(n, true);
  t.DeleteChildren(nullptr);
  EXPECT_EQ(t.RootNodeCount(), 2u);
  EXPECT_EQ(n->NodeHeight, 30);
  EXPECT_FALSE(n->States.Contains(vsHasChildren));
}

TEST_F(LazyTrees_qn_Nodes, HeightsAreClampedToSixteenBits) {
  TBaseLazyTree_qn t(nullptr);
  t.SetRootNodeCount(2);
  PLazyNode n = t.RootNode()->FirstChild;
  // Heights above 65535 are clamped.
  t.SetNodeHeight(n, 70000);
  EXPECT_EQ(n->NodeHeight, 65535);
  ExpectConsistent(&t, "clamped");
  // The default height is clamped too, and new nodes take the clamped value.
  t.SetDefaultNodeHeight(100000);
  EXPECT_EQ(t.DefaultNodeHeight(), 65535u);
  t.AddChild(nullptr);
  EXPECT_EQ(t.RootNode()->LastChild->NodeHeight, 65535);
  ExpectConsistent(&t, "default clamped");
  // A default height of 0 falls back to 18.
  t.SetDefaultNodeHeight(0);
  EXPECT_EQ(t.DefaultNodeHeight(), 18u);
}

TEST_F(LazyTrees_qn_Nodes, RaisingFreeHandlerLeavesNoBatchAndNoNodes) {
  TBaseLazyTree_qn t(nullptr);
  t.SetRootNodeCount(4);
  t.ValidateNode(nullptr, true);
  t.OnFreeNode = [](TBaseLazyTree_qn*, PLazyNode N) {
    // The handler raises partway through the clear, when it reaches the node at index 2.
    if (N->Index == 2) throw Exception(u"handler failed");
  };
  EXPECT_THROW(t.Clear(), Exception);
  // Although the exception escapes, Clear still frees every node, closes its batch and removes the
  // clearing flag, and the tree stays usable afterwards.
  EXPECT_EQ(t.UpdateCount(), 0u);
  EXPECT_FALSE(t.TreeStates().Contains(tsUpdating));
  EXPECT_FALSE(t.RootNode()->States.Contains(vsClearing));
  EXPECT_EQ(t.RootNodeCount(), 0u);
  EXPECT_EQ(t.LiveNodeBlocks(), 1u);
  ExpectConsistent(&t, "after a failing handler");
  t.OnFreeNode = nullptr;
  t.SetRootNodeCount(3);
  EXPECT_EQ(t.RootNodeCount(), 3u);
}

TEST_F(LazyTrees_qn_Nodes, TreeFromNodeAndScratchList) {
  TProbeTree t(nullptr);
  t.SetRootNodeCount(1);
  // TreeFromNode finds the owning tree from a grandchild as well as from the root; nullptr fails
  // an assertion.
  PLazyNode child = t.AddChild(t.AddChild(t.RootNode()->FirstChild));
  EXPECT_EQ(TreeFromNode(child), &t);
  EXPECT_EQ(TreeFromNode(t.RootNode()), &t);
  EXPECT_THROW(TreeFromNode(nullptr), EAssertionFailed);
  // Caching the same node 150 times must not raise.
  for (int i = 0; i < 150; ++i) t.InternalCacheNode(child);
}

TEST_F(LazyTrees_qn_Nodes, VisibilityAcrossCollapsedAndHiddenParents) {
  TBaseLazyTree_qn t(nullptr);
  t.SetRootNodeCount(2);
  PLazyNode a = t.RootNode()->FirstChild;
  t.SetChildCount(a, 3);
  // a's 3 children are not counted while a is collapsed; after expanding, 2 + 3 = 5.
  EXPECT_EQ(t.VisibleCount(), 2u);  // a is collapsed
  t.ToggleNode(a);
  EXPECT_EQ(t.VisibleCount(), 5u);
  t.SetVisible(a, false);
  // Hiding a hides its subtree too, leaving only b visible.
  EXPECT_EQ(t.VisibleCount(), 1u);
  t.SetVisible(a->FirstChild, false);
  t.SetVisible(a, true);
  // Showing a again brings back a, its two visible children and b: 4 rows.
  EXPECT_EQ(t.VisibleCount(), 4u);
  // Making the first child fully visible shows it again, bringing the count back to 5.
  t.SetFullyVisible(a->FirstChild, true);
  EXPECT_EQ(t.VisibleCount(), 5u);
  EXPECT_THROW(t.SetVisible(nullptr, true), EAssertionFailed);
  EXPECT_THROW(t.GetVisiblePath(t.RootNode()), EAssertionFailed);
  ExpectConsistent(&t, "visibility");
}

TEST_F(LazyTrees_qn_Nodes, DeletionFreesChildrenLastFirstBeforeTheirParent) {
  // a(a1(a11), a2), b; "f" frees a node, "s" reports a child deleted
  // under it (the root as "-") outside a batch.
  struct TCase {
    const char* Name;
    std::function<void(TBaseLazyTree_qn&, std::map<std::string, PLazyNode>&)> Run;
    std::vector<std::string> Events;
  };
  // In every case children are freed from the last one backwards, and each child's subtree goes
  // before the child itself. DeleteNode and DeleteChildren report the deletion; Clear and
  // destruction report none.
  const std::vector<TCase> cases = {
      {"Clear", [](TBaseLazyTree_qn& T, auto&) { T.Clear(); }, {"f b", "f a2", "f a11", "f a1", "f a"}},
      {"DeleteNode a",
       [](TBaseLazyTree_qn& T, auto& N) { T.DeleteNode(N["a"]); },
       {"s -", "f a2", "f a11", "f a1", "s a", "f a"}},
      {"DeleteNode a1",
       [](TBaseLazyTree_qn& T, auto& N) { T.DeleteNode(N["a1"]); },
       {"s a", "f a11", "s a1", "f a1"}},
      {"DeleteChildren a",
       [](TBaseLazyTree_qn& T, auto& N) { T.DeleteChildren(N["a"]); },
       {"f a2", "f a11", "f a1", "s a"}},
      {"DeleteChildren root",
       [](TBaseLazyTree_qn& T, auto&) { T.DeleteChildren(nullptr); },
       {"f b", "f a2", "f a11", "f a1", "f a", "s -"}},
      {"destruction", [](TBaseLazyTree_qn& T, auto&) { delete &T; }, {"f b", "f a2", "f a11", "f a1", "f a"}},
  };
  for (const TCase& c : cases) {
    auto* t = new TBaseLazyTree_qn(nullptr);
    t->SetNodeDataSize(Integer(sizeof(Pointer)));
    std::map<std::string, PLazyNode> nodes;
    // nullptr is named "-" so that reports about the root, which arrive as nullptr, get a readable
    // name.
    std::map<PLazyNode, std::string> names{{nullptr, "-"}};
    auto add = [&](const char* Name, const char* Parent) {
      PLazyNode n = t->AddChild(Parent ? nodes[Parent] : nullptr);
      // Every node is initialized, because only initialized nodes are passed to the free handler.
      t->ValidateNode(n, false);
      nodes[Name] = n;
      names[n] = Name;
    };
    add("a", nullptr);
    add("b", nullptr);
    add("a1", "a");
    add("a2", "a");
    add("a11", "a1");
    std::vector<std::string> events;
    t->OnFreeNode = [&](TBaseLazyTree_qn*, PLazyNode N) { events.push_back("f " + names[N]); };
    t->OnStructureChange = [&](TBaseLazyTree_qn*, PLazyNode N, TChangeReason R) {
      if (R == crChildDeleted) events.push_back("s " + names[N]);
    };
    c.Run(*t, nodes);
    EXPECT_EQ(events, c.Events) << c.Name;
    // In the destruction case the tree is already gone. In the others the handlers are removed
    // before deletion, so the destructor records nothing.
    if (std::string(c.Name) != "destruction") {
      ExpectConsistent(t, c.Name);
      t->OnFreeNode = nullptr;
      t->OnStructureChange = nullptr;
      delete t;
    }
  }
}

TEST_F(LazyTrees_qn_Nodes, DeepChainsAreDeletedWithoutNativeRecursion) {
  // A thread stack of 1 MB holds a few thousand levels of native frames;
  // the chains here are far deeper.
  constexpr size_t Depth = 200000;
  RunOnSmallStack([&] {
    TBaseLazyTree_qn t(nullptr);
    size_t freed = 0;
    t.OnFreeNode = [&](TBaseLazyTree_qn*, PLazyNode) { ++freed; };
    // The chain holds Depth nodes, starting at top and following first children.
    PLazyNode top = BuildChain(&t, Depth);
    for (PLazyNode n = top; n; n = n->FirstChild) t.ValidateNode(n, false);
    PLazyNode middle = top;
    for (size_t i = 0; i < Depth / 2; ++i) middle = middle->FirstChild;
    t.DeleteChildren(middle);
    // Everything below middle, Depth/2 - 1 nodes, is freed. What remains is the root, top and the
    // nodes down to middle: Depth/2 + 2.
    EXPECT_EQ(freed, Depth / 2 - 1);
    EXPECT_EQ(t.RootNode()->TotalCount, Depth / 2 + 2);
    t.DeleteNode(top->FirstChild);
    // Deleting top's first child frees the Depth/2 nodes down to middle, bringing the total freed
    // to Depth - 1. Only the root and top remain.
    EXPECT_EQ(freed, Depth - 1);
    EXPECT_EQ(t.LiveNodeBlocks(), 2u);

    // A handler raising deep down stops neither the other notifications nor
    // the freeing, and leaves no batch open.
    BuildChain(&t, Depth);
    freed = 0;
    t.OnFreeNode = [&](TBaseLazyTree_qn*, PLazyNode) {
      if (++freed == Depth / 3) throw Exception(u"handler failed");
    };
    // The new chain is validated so that all its nodes are announced; the old top node already
    // was.
    for (PLazyNode n = t.RootNode()->LastChild; n; n = n->FirstChild) t.ValidateNode(n, false);
    EXPECT_THROW(t.Clear(), Exception);
    // The exception does not stop the clear: all Depth new nodes and the old top are announced,
    // Depth + 1 in all.
    EXPECT_EQ(freed, Depth + 1);
    EXPECT_EQ(t.UpdateCount(), 0u);
    EXPECT_EQ(t.LiveNodeBlocks(), 1u);

    // The destructor takes a chain along.
    BuildChain(&t, Depth);
    // The handler captures freed, which is declared after t and so is destroyed before t's
    // destructor runs; the handler is therefore removed first.
    t.OnFreeNode = nullptr;
  });
}

}  // namespace

namespace {
TEST_F(LazyTrees_qn_Nodes, AMillionNodesFromTheSlabs) {
  // Enough nodes for the node pool to run through all its slab sizes.
  TBaseLazyTree_qn t(nullptr);
  // A million root nodes; walking back from the last one checks that every index matches its
  // position.
  t.SetRootNodeCount(1000000);
  Cardinal n = 0;
  for (PLazyNode run = t.RootNode()->LastChild; run; run = run->PrevSibling, ++n)
    ASSERT_EQ(run->Index, 999999u - n);
  EXPECT_EQ(n, 1000000u);
  // One block per node plus one for the root; shrinking to 10 leaves 11 blocks live.
  EXPECT_EQ(t.LiveNodeBlocks(), 1000001u);
  t.SetRootNodeCount(10);
  EXPECT_EQ(t.LiveNodeBlocks(), 11u);
}
}  // namespace

}  // namespace t_lazy_trees_qn_nodes_test
