// A model-based check of the string tree: random operation sequences on two
// trees (structure, moves and copies within and between them, expansion,
// filtering, hiding, checks, range selection, focus, sorting, batches and
// streams) applied to the trees and to a plain model of nodes and flags,
// which are compared after every step, with the counts and totals the tree
// keeps recomputed from its links. Shared by the model test (fixed seeds,
// shrinking a failure to its shortest sequence) and the fuzz target (ops
// decoded from bytes). Failures come back as text, not as test macros.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/classes/Streams.h"
#include "platform/vcl/Forms.h"
#include "treeview/LazyTrees_qn.h"
#include "treeview/LazyTrees_qn_StringTree.h"

namespace treemodel {

using namespace qn;

enum TOpKind : uint8_t {
  okAdd, okInsert, okDelete, okDeleteChildren, okMove, okCopy, okExpand, okCollapse, okFullExpand, okFullCollapse,
  okFilter, okHide, okCheck, okSelectRange, okToggleRange, okUnselectRange, okSelect, okFocus, okSort, okSortTree,
  okBeginUpdate, okEndUpdate, okSaveLoad, okAddFromStream, okShowFiltered, okDeleteSelected, okClear, okTotalCount,
  okKinds
};

inline const char* const kOpNames[okKinds] = {
    "Add", "Insert", "Delete", "DeleteChildren", "Move", "Copy", "Expand", "Collapse", "FullExpand",
    "FullCollapse", "Filter", "Hide", "Check", "SelectRange", "ToggleRange", "UnselectRange", "Select", "Focus",
    "Sort", "SortTree", "BeginUpdate", "EndUpdate", "SaveLoad", "AddFromStream", "ShowFiltered",
    "DeleteSelected", "Clear", "TotalCount"};

// How often each operation comes, out of 256: the trees must grow faster
// than deletions, moves to the other tree and clearing take them apart.
inline TOpKind KindOf(uint8_t Byte) {
  // The weights sum to 256, so every byte value from 0 to 255 falls into one bucket inside the
  // loop. For example, byte 80 passes Add (80 − 44 = 36) and Insert (36 − 30 = 6), then stops at
  // Delete because 6 < 8.
  static const uint8_t weights[okKinds] = {44, 30, 8, 3, 14, 10, 16, 8, 4, 4, 12, 10, 6, 12,
                                           8,  6,  8, 12, 6, 3,  6, 6, 3, 4, 3,  3,  1, 6};
  unsigned left = Byte;
  for (uint8_t k = 0; k < okKinds; ++k) {
    if (left < weights[k]) return TOpKind(k);
    left -= weights[k];
  }
  return okAdd;
}

// A and B pick nodes (modulo the node count plus one; the extra value is
// nil, the root), C the tree (bit 0), the other tree (bit 1), a mode (bits
// 2-3) and a flag (bit 4).
struct TOp {
  uint8_t Kind = okAdd;
  uint8_t A = 0, B = 0, C = 0;
};

// Kind is taken modulo okKinds here, as in Step and Run, so any byte value names an operation; the
// output lists each op with its raw A, B and C bytes so a failing sequence can be replayed.
inline std::string Describe(const std::vector<TOp>& Ops) {
  std::ostringstream s;
  for (const TOp& op : Ops)
    s << kOpNames[op.Kind % okKinds] << "(" << int(op.A) << "," << int(op.B) << "," << int(op.C) << ") ";
  return s.str();
}

// The host's rule for initialization: every fifth label is filtered out.
inline bool FilteredOnInit(uintptr_t Label) { return Label % 5 == 4; }
// Tree 1 has rows of variable height, measured from the label.
inline Integer MeasuredHeight(uintptr_t Label) { return Integer(14 + Label % 4 * 6); }

// Mirror of one tree node: its label, its place among its parent's Kids in sibling order, and the
// states Check compares with the tree node's flags.
struct MNode {
  uintptr_t Label = 0;
  MNode* Parent = nullptr;
  std::vector<MNode*> Kids;
  // Init turns true only through Initialized, which also applies the filtering rule at that
  // moment, as the tree's init handler does.
  bool Init = false, Visible = true, Filtered = false, Expanded = false, Selected = false;
  TCheckState Check = csUncheckedNormal;
  TCheckType CheckType = ctNone;
};

// Root stands for the tree's hidden root and is never compared as a node; Batch counts the open
// BeginUpdate calls the model has made on its tree.
struct MTree {
  MNode Root;
  MNode* Focused = nullptr;
  bool ShowFiltered = false;
  int Batch = 0;
};

class THarness {
 public:
  // Per-tree cap checked before adds, inserts, copies and stream loads, so random sequences stay
  // small enough to check after every step.
  static constexpr size_t kMaxNodes = 400;

  THarness() {
    FForm = new TForm(nullptr);
    FForm->SetBounds(0, 0, 420, 300);
    for (int i = 0; i < 2; ++i) {
      TLazyStringTree_qn* t = new TLazyStringTree_qn(FForm);
      t->SetParent(FForm);
      t->SetBounds(i * 210, 0, 200, 120);
      // Each node's data holds one label, read back through LabelOf and written by OnLoadNode.
      t->SetNodeDataSize(Integer(sizeof(uintptr_t)));
      auto* o = t->TreeOptions();
      // Multi-selection is needed by the range operations; auto-sort is turned off so new nodes
      // stay where the model's Attach puts them.
      o->SetSelectionOptions(o->SelectionOptions() + TVTSelectionOptions{toMultiSelect});
      o->SetAutoOptions(o->AutoOptions() - TVTAutoOptions{toAutoSort});
      if (i == 1) o->SetMiscOptions(o->MiscOptions() + TVTMiscOptions{toVariableNodeHeight});
      // Applies the same filtering rule as the model and marks the known model node initialized;
      // nodes made during the current step are not yet in FMap and are caught up by Check.
      t->OnInitNode = [this, i](TBaseLazyTree_qn*, PLazyNode, PLazyNode Node, TLazyNodeInitStates& S) {
        if (FilteredOnInit(LabelOf(i, Node))) S.Include(ivsFiltered);
        auto it = FMap.find(Node);
        if (it != FMap.end()) Initialized(it->second);
      };
      // Dropping freed nodes keeps a reused node address from mapping to a stale model node.
      t->OnFreeNode = [this](TBaseLazyTree_qn*, PLazyNode Node) { FMap.erase(Node); };
      // Orders by label, as the model's stable sort does.
      t->OnCompareNodes = [this, i](TBaseLazyTree_qn*, PLazyNode N1, PLazyNode N2, TColumnIndex, Integer& R) {
        uintptr_t a = LabelOf(i, N1), b = LabelOf(i, N2);
        R = a < b ? -1 : a > b ? 1 : 0;
      };
      t->OnMeasureItem = [this, i](TBaseLazyTree_qn*, TCanvas*, PLazyNode Node, Integer& H) {
        H = MeasuredHeight(LabelOf(i, Node));
      };
      t->OnSaveNode = [this, i](TBaseLazyTree_qn*, PLazyNode Node, TStream* S) {
        uintptr_t label = LabelOf(i, Node);
        S->WriteBuffer(&label, sizeof label);
      };
      // Restores the label written by OnSaveNode, so loaded and added nodes carry the same labels
      // as the model's clones.
      t->OnLoadNode = [this, i](TBaseLazyTree_qn*, PLazyNode Node, TStream* S) {
        uintptr_t label = 0;
        S->ReadBuffer(&label, sizeof label);
        std::memcpy(FTree[i]->GetNodeData(Node), &label, sizeof label);
      };
      FTree[i] = t;
    }
    FForm->Show();
  }
  // The handlers capture this. Clearing them first means freeing the trees with the form calls
  // nothing back into the harness.
  ~THarness() {
    for (TLazyStringTree_qn* t : FTree) {
      t->OnFreeNode = {};
      t->OnInitNode = {};
    }
    delete FForm;
  }
  THarness(const THarness&) = delete;
  THarness& operator=(const THarness&) = delete;

  // Empties both trees and the model for the next sequence.
  void Reset() {
    // Open batches are closed first, so every BeginUpdate made by the last sequence is balanced
    // before the tree is cleared.
    for (int t = 0; t < 2; ++t) {
      while (FModel[t].Batch > 0) {
        --FModel[t].Batch;
        FTree[t]->EndUpdate();
      }
      FTree[t]->Clear();
      auto* o = FTree[t]->TreeOptions();
      o->SetPaintOptions(o->PaintOptions() - TVTPaintOptions{toShowFilteredNodes});
      // The model is rebuilt from scratch; the pool is cleared below, which frees the old model
      // nodes only after nothing points at them.
      FModel[t] = MTree();
    }
    FMap.clear();
    FPool.clear();
    FNextLabel = 0;
  }

  // Runs the sequence on empty trees; the first disagreement as text, with
  // its step, or an empty string.
  std::string Run(const std::vector<TOp>& Ops) {
    // Remap pairs nothing yet but fills FNodes and FReal, so the first step's picks see empty
    // trees and only the nil root.
    Reset();
    Remap();
    for (size_t i = 0; i < Ops.size(); ++i) {
      std::string error = Step(Ops[i]);
      // Every step that itself reports no error is followed by a full comparison of both trees
      // with their models.
      if (error.empty()) error = CheckBoth();
      if (!error.empty()) return "step " + std::to_string(i) + " " + kOpNames[Ops[i].Kind % okKinds] + ": " + error;
    }
    // Batches left open are ended before the final check, because Check skips the total-count,
    // selected-count and all-children-hidden checks while a batch is open.
    for (int t = 0; t < 2; ++t)
      while (FModel[t].Batch > 0) {
        --FModel[t].Batch;
        FTree[t]->EndUpdate();
      }
    std::string error = CheckBoth();
    return error.empty() ? error : "after the last step: " + error;
  }

 private:
  TForm* FForm;
  TLazyStringTree_qn* FTree[2];
  MTree FModel[2];
  // A deque keeps node addresses stable as more are added. Removed nodes stay in it until Reset,
  // so pointers to them held elsewhere stay valid.
  std::deque<MNode> FPool;
  uintptr_t FNextLabel = 0;
  // Every node of the trees before the step, with its model node.
  std::unordered_map<PLazyNode, MNode*> FMap;
  // Both lists are in pre-order, and index i of one pairs with index i of the other.
  std::vector<PLazyNode> FReal[2];
  std::vector<MNode*> FNodes[2];

  // Copies the label out of the node data byte by byte, making no alignment assumption about the
  // data block.
  uintptr_t LabelOf(int T, PLazyNode Node) {
    uintptr_t label = 0;
    std::memcpy(&label, FTree[T]->GetNodeData(Node), sizeof label);
    return label;
  }
  // Safe to call twice; the filtering rule is applied only on the first initialization.
  static void Initialized(MNode* M) {
    if (M->Init) return;
    M->Init = true;
    if (FilteredOnInit(M->Label)) M->Filtered = true;
  }
  MNode* NewNode(uintptr_t Label) {
    FPool.emplace_back();
    FPool.back().Label = Label;
    return &FPool.back();
  }

  // --- Model walks ---------------------------------------------------------

  static void PreOrder(MNode* N, std::vector<MNode*>& Out) {
    for (MNode* k : N->Kids) {
      Out.push_back(k);
      PreOrder(k, Out);
    }
  }
  static std::vector<MNode*> All(MTree& M) {
    std::vector<MNode*> out;
    PreOrder(&M.Root, out);
    return out;
  }
  // A node shows only if it is visible, is not filtered out (unless filtered nodes are shown), and
  // every ancestor below the root is expanded and visible.
  static bool Shown(const MTree& M, const MNode* N) {
    if (!N->Visible || (N->Filtered && !M.ShowFiltered)) return false;
    for (const MNode* p = N->Parent; p != &M.Root; p = p->Parent)
      if (!p->Expanded || !p->Visible) return false;
    return true;
  }
  // Counts N itself as within its own subtree.
  static bool Within(const MNode* N, const MNode* Ancestor) {
    for (const MNode* p = N; p; p = p->Parent)
      if (p == Ancestor) return true;
    return false;
  }
  static size_t Size(MNode* N) {
    size_t n = 1;
    for (MNode* k : N->Kids) n += Size(k);
    return n;
  }
  // The copy carries over every flag, including Init, Selected and Expanded, and then gets its own
  // cloned children. A clone is never the focused node, since focus lives in MTree.
  MNode* Clone(const MNode* N) {
    MNode* c = NewNode(N->Label);
    MNode* keep = c;
    *c = *N;
    c = keep;
    c->Kids.clear();
    c->Parent = nullptr;
    for (const MNode* k : N->Kids) {
      MNode* kc = Clone(k);
      kc->Parent = c;
      c->Kids.push_back(kc);
    }
    return c;
  }
  // Precondition: N is linked under its Parent; the loop erases that one entry.
  static void Unlink(MNode* N) {
    auto& kids = N->Parent->Kids;
    kids.erase(std::find(kids.begin(), kids.end(), N));
  }
  // Links N to Target with Mode; the root takes the insert modes as adds.
  static void Attach(MTree& M, MNode* N, MNode* Target, TVTNodeAttachMode Mode) {
    // The root has no parent to insert beside, so inserting before becomes adding as first child
    // and inserting after becomes adding as last child.
    if (Target == &M.Root) Mode = Mode == amInsertBefore ? amAddChildFirst : Mode == amInsertAfter ? amAddChildLast : Mode;
    MNode* parent = (Mode == amInsertBefore || Mode == amInsertAfter) ? Target->Parent : Target;
    auto& kids = parent->Kids;
    auto at = kids.end();
    if (Mode == amAddChildFirst) at = kids.begin();
    else if (Mode == amInsertBefore) at = std::find(kids.begin(), kids.end(), Target);
    else if (Mode == amInsertAfter) at = std::find(kids.begin(), kids.end(), Target) + 1;
    kids.insert(at, N);
    N->Parent = parent;
  }
  // What is left of a parent whose children went.
  static void Emptied(MTree& M, MNode* Parent) {
    // The root never takes the expanded flag, so only other parents are collapsed here.
    if (Parent != &M.Root && Parent->Kids.empty()) Parent->Expanded = false;
  }
  void Remove(MTree& M, MNode* N) {
    MNode* parent = N->Parent;
    Unlink(N);
    // Focus is dropped when it was on N or anywhere beneath it.
    if (M.Focused && Within(M.Focused, N)) M.Focused = nullptr;
    Emptied(M, parent);
  }

  // The range walks: shown nodes between the ends as the tree orders them.
  struct TRange {
    std::vector<MNode*> All;
    std::unordered_map<MNode*, size_t> Pos;
  };
  // Pre-order over the whole model with each node's position, so range walks can compare order and
  // step over hidden nodes.
  TRange Order(MTree& M) {
    TRange r;
    r.All = All(M);
    for (size_t i = 0; i < r.All.size(); ++i) r.Pos[r.All[i]] = i;
    return r;
  }
  static MNode* ShownBefore(const MTree& M, const TRange& R, MNode* N) {
    // The post-decrement loop walks from the node just before N down to index 0 without unsigned
    // wrap-around.
    for (size_t i = R.Pos.at(N); i-- > 0;)
      if (Shown(M, R.All[i])) return R.All[i];
    return nullptr;
  }
  static MNode* ShownAfter(const MTree& M, const TRange& R, MNode* N) {
    for (size_t i = R.Pos.at(N) + 1; i < R.All.size(); ++i)
      if (Shown(M, R.All[i])) return R.All[i];
    return nullptr;
  }
  // Normalizes a range's two ends. A missing or hidden start becomes the nearest shown node before
  // it, or else the first shown node. A hidden end moves toward the start, and the ends are
  // swapped so Start comes first. Returns false when either end has no shown substitute.
  static bool RangeEnds(const MTree& M, const TRange& R, MNode*& Start, MNode*& End) {
    if (!Start || !Shown(M, Start)) {
      MNode* before = Start ? ShownBefore(M, R, Start) : nullptr;
      Start = before;
      if (!Start)
        for (MNode* n : R.All)
          if (Shown(M, n)) {
            Start = n;
            break;
          }
    }
    if (!Start) return false;
    // Compared before End moves: an end lying before the start is pushed forward, one after it is
    // pushed back.
    bool endFirst = R.Pos.at(Start) > R.Pos.at(End);
    if (!Shown(M, End)) End = endFirst ? ShownAfter(M, R, End) : ShownBefore(M, R, End);
    if (!End) return false;
    if (endFirst) std::swap(Start, End);
    return R.Pos.at(Start) <= R.Pos.at(End);
  }
  template <class F>
  static void EachShown(const MTree& M, const TRange& R, MNode* From, MNode* To, F&& Visit) {
    // Inclusive of both ends; hidden nodes inside the span are skipped.
    for (size_t i = R.Pos.at(From); i <= R.Pos.at(To); ++i)
      if (Shown(M, R.All[i])) Visit(R.All[i]);
  }

  // --- One step --------------------------------------------------------------

  PLazyNode RealOf(int T, MNode* M) {
    // Linear search over the index-paired pre-order lists built by Remap.
    for (size_t i = 0; i < FNodes[T].size(); ++i)
      if (FNodes[T][i] == M) return FReal[T][i];
    return nullptr;
  }
  // The node a byte picks: nil (the root) for the value past the last node.
  MNode* Pick(int T, uint8_t V) {
    size_t n = FNodes[T].size();
    // For example, with 3 nodes the byte 7 gives 7 % 4 = 3 (nil, the root), and the byte 5 gives
    // index 1.
    size_t i = V % (n + 1);
    return i < n ? FNodes[T][i] : nullptr;
  }
  static TVTNodeAttachMode ModeOf(uint8_t C) {
    static const TVTNodeAttachMode modes[] = {amInsertBefore, amInsertAfter, amAddChildFirst, amAddChildLast};
    // Bits 2–3 of C pick the mode; C = 8 gives index 2, adding as first child.
    return modes[(C >> 2) & 3];
  }

  std::string Step(const TOp& Op) {
    // For example, C = 22 (binary 10110) gives tree 0, other tree 1, inserting after (mode index
    // 1) and the flag set.
    const int t = Op.C & 1, u = (Op.C >> 1) & 1;
    TLazyStringTree_qn* T = FTree[t];
    MTree& M = FModel[t];
    MNode* a = Pick(t, Op.A);
    MNode* b = Pick(t, Op.B);
    // Real nodes are found through the model, so nil (the tree's root) stands for the root on both
    // sides.
    PLazyNode ra = a ? RealOf(t, a) : nullptr;
    PLazyNode rb = b ? RealOf(t, b) : nullptr;
    const bool flag = (Op.C >> 4) & 1;
    const TVTNodeAttachMode mode = ModeOf(Op.C);
    try {
      switch (Op.Kind % okKinds) {
        case okAdd: {
          // At the cap the step does nothing on either side, so tree and model stay equal.
          if (FNodes[t].size() >= kMaxNodes) break;
          uintptr_t label = ++FNextLabel;
          T->AddChild(ra, reinterpret_cast<Pointer>(label));
          MNode* n = NewNode(label);
          Attach(M, n, a ? a : &M.Root, amAddChildLast);
          break;
        }
        case okInsert: {
          if (FNodes[t].size() >= kMaxNodes) break;
          uintptr_t label = ++FNextLabel;
          T->InsertNode(ra, mode, reinterpret_cast<Pointer>(label));
          Attach(M, NewNode(label), a ? a : &M.Root, mode);
          break;
        }
        case okDelete:
          T->DeleteNode(ra);
          // Deleting nil changes nothing in the model; only a picked node's subtree is unlinked.
          if (a) Remove(M, a);
          break;
        case okDeleteChildren: {
          T->DeleteChildren(ra, false);
          MNode* n = a ? a : &M.Root;
          // Focus on the parent itself survives; focus anywhere below it is cleared.
          if (M.Focused && M.Focused != n && Within(M.Focused, n)) M.Focused = nullptr;
          n->Kids.clear();
          Emptied(M, n);
          break;
        }
        case okMove:
        case okCopy: {
          if (!a) break;
          const bool copy = Op.Kind % okKinds == okCopy;
          const bool children = flag;
          MTree& D = FModel[u];
          MNode* target = Pick(u, Op.B);
          PLazyNode rt = target ? RealOf(u, target) : nullptr;
          // Streams carry states as they are, unsettled ones too.
          if (u != t && (M.Batch > 0 || D.Batch > 0)) break;
          // A copy adds Size(a) nodes, or one fewer when only the children are copied; for
          // example, a node with 4 descendants copies 5 nodes, or 4 as children only.
          if (copy && FNodes[u].size() + (children ? Size(a) - 1 : Size(a)) > kMaxNodes) break;
          // A target inside a's subtree, other than a itself, must make MoveTo raise
          // ELazyTreeError; if it does not, that is reported as a disagreement, and if it does,
          // the model is left untouched.
          const bool into = u == t && target && target != a && Within(target, a);
          if (!copy && into) {
            bool raised = false;
            try {
              T->MoveTo(ra, rt, mode, children);
            } catch (const ELazyTreeError&) {
              raised = true;
            }
            if (!raised) return "a move into the moved node's own subtree was let through";
            break;
          }
          // A move of a node onto itself is skipped unless its children are moved beside it.
          if (!copy && u == t && target == a && !(children && (mode == amInsertBefore || mode == amInsertAfter)))
            break;
          if (copy) {
            if (rt) T->CopyTo(ra, rt, mode, children);
            else T->CopyTo(ra, FTree[u], mode, children);
          } else {
            if (rt) T->MoveTo(ra, rt, mode, children);
            else T->MoveTo(ra, FTree[u], mode, children);
          }
          MNode* dest = target ? target : &D.Root;
          TVTNodeAttachMode effective = mode;
          // Both the root and the other tree's root follow Attach's rule, so the insert modes
          // become adds here too.
          if (dest == &D.Root)
            effective = mode == amInsertBefore ? amAddChildFirst : mode == amInsertAfter ? amAddChildLast : mode;
          std::vector<MNode*> list;
          // Copies the child list by value, so unlinking in the loops below does not disturb the
          // walk.
          if (children) list = a->Kids;
          else list.push_back(a);
          // Attached one after the other with the mode; a move takes the
          // children last first when each becomes the first child.
          if (!copy && effective == amAddChildFirst) std::reverse(list.begin(), list.end());
          // Copies and moves to the other tree attach clones, made before any removal. A move
          // between trees then removes the originals, which also drops focus held in them.
          if (copy || u != t) {
            std::vector<MNode*> clones;
            for (MNode* n : list) clones.push_back(Clone(n));
            if (!copy) {
              if (children) {
                for (MNode* n : list) Remove(M, n);
              } else {
                Remove(M, a);
              }
            }
            // Each clone is attached with the same mode in turn; adding as first child therefore
            // reverses the clones' order, while a same-tree move undid that by reversing the list.
            for (MNode* c : clones) Attach(D, c, dest, effective);
          } else {
            // A parent left without children is collapsed, even when the
            // node comes back to it.
            for (MNode* n : list) {
              // Each moved node is unlinked and its old parent checked for emptiness before
              // re-attaching, so a parent left empty is collapsed before the node returns to it.
              MNode* parent = n->Parent;
              Unlink(n);
              Emptied(M, parent);
              Attach(D, n, dest, effective);
            }
          }
          break;
        }
        case okExpand:
        case okCollapse: {
          const bool expand = Op.Kind % okKinds == okExpand;
          T->SetExpanded(ra, expand);
          // A childless node never counts as expanded, and nil (the root) changes nothing in the
          // model.
          if (a) a->Expanded = expand && !a->Kids.empty();
          break;
        }
        case okFullExpand:
          T->FullExpand();
          // Every node with children ends expanded, hidden or filtered ones included.
          for (MNode* n : All(M)) n->Expanded = !n->Kids.empty();
          break;
        case okFullCollapse:
          T->FullCollapse();
          for (MNode* n : All(M)) n->Expanded = false;
          break;
        case okFilter:
          // The root cannot be filtered, hidden or checked, so a nil pick does nothing on either
          // side.
          if (!a) break;
          T->SetFiltered(ra, flag);
          a->Filtered = flag;
          break;
        case okHide:
          if (!a) break;
          T->SetVisible(ra, flag);
          a->Visible = flag;
          break;
        case okCheck:
          if (!a) break;
          // The check type is set before the state, so the state applies to a checkbox.
          T->SetCheckType(ra, ctCheckBox);
          T->SetCheckState(ra, flag ? csCheckedNormal : csUncheckedNormal);
          a->CheckType = ctCheckBox;
          a->Check = flag ? csCheckedNormal : csUncheckedNormal;
          break;
        case okSelectRange:
        case okToggleRange:
        case okUnselectRange: {
          if (!b) break;
          MNode* anchor = nullptr;
          // The anchor is read before the selection call, which may move it, and is mapped through
          // FMap as it stood before the step.
          if (PLazyNode ranchor = T->RangeAnchor()) {
            auto it = FMap.find(ranchor);
            if (it == FMap.end()) return "the range anchor is no node of the tree";
            anchor = it->second;
          }
          const TOpKind kind = TOpKind(Op.Kind % okKinds);
          if (kind == okSelectRange) T->SelectNodes(ra, rb, flag);
          else if (kind == okToggleRange) T->ToggleSelection(ra, rb);
          else T->UnselectNodes(ra, rb);
          TRange r = Order(M);
          MNode* start = a;
          MNode* end = b;
          if (kind == okSelectRange) {
            bool any = RangeEnds(M, r, start, end);
            // Without the flag the selection is replaced: everything is cleared first, but only
            // when a shown start was found.
            if (!flag && start)
              for (MNode* n : r.All) n->Selected = false;
            if (any) EachShown(M, r, start, end, [](MNode* n) { n->Selected = true; });
            break;
          }
          // Toggling or unselecting from nil starts at the root's first child.
          if (!start) start = M.Root.Kids.empty() ? nullptr : M.Root.Kids.front();
          // Toggling a node against itself does nothing, and neither does a range with no shown
          // ends.
          if (!start || (kind == okToggleRange && start == end) || !RangeEnds(M, r, start, end)) break;
          if (kind == okUnselectRange) {
            EachShown(M, r, start, end, [](MNode* n) { n->Selected = false; });
            break;
          }
          auto flip = [](MNode* n) { n->Selected = !n->Selected; };
          if (start == end) {
            // The anchor is never flipped and is set selected at the end. Start is flipped only
            // when it lies before the anchor, and end only when it lies after it.
            if (start != anchor) flip(start);
          } else {
            if (!anchor || r.Pos.at(start) < r.Pos.at(anchor)) flip(start);
            EachShown(M, r, start, end, [&](MNode* n) {
              if (n != start && n != end && n != anchor) flip(n);
            });
            if (!anchor || r.Pos.at(end) > r.Pos.at(anchor)) flip(end);
          }
          if (anchor) anchor->Selected = true;
          break;
        }
        case okSelect:
          T->SetSelected(ra, flag);
          if (a) a->Selected = flag;
          break;
        case okFocus:
          T->SetFocusedNode(ra);
          // Outside a batch the focused node is scrolled into view (again,
          // when it had the focus already), which opens its ancestors.
          if (a && M.Batch == 0)
            for (MNode* p = a->Parent; p != &M.Root; p = p->Parent) p->Expanded = true;
          // Focusing nil clears the model's focus.
          M.Focused = a;
          break;
        case okSort:
        case okSortTree: {
          const TSortDirection dir = flag ? sdDescending : sdAscending;
          auto sortKids = [dir](MNode* n) {
            // Labels repeat only through copies and loads, and the stable sort keeps such equal
            // nodes in their current order.
            std::stable_sort(n->Kids.begin(), n->Kids.end(), [dir](const MNode* x, const MNode* y) {
              return dir == sdAscending ? x->Label < y->Label : x->Label > y->Label;
            });
          };
          if (Op.Kind % okKinds == okSort) {
            T->Sort(ra, NoColumn, dir, true);
            sortKids(a ? a : &M.Root);
          } else {
            T->SortTree(NoColumn, dir, true);
            // With fewer than two nodes there is nothing to reorder, so the model is left as it
            // stands.
            if (All(M).size() >= 2) {
              sortKids(&M.Root);
              for (MNode* n : All(M)) sortKids(n);
            }
          }
          break;
        }
        case okBeginUpdate:
          // Nesting is capped at two in the model, so random sequences cannot pile up unbalanced
          // batches.
          if (M.Batch >= 2) break;
          ++M.Batch;
          T->BeginUpdate();
          break;
        case okEndUpdate:
          if (M.Batch == 0) break;
          --M.Batch;
          T->EndUpdate();
          break;
        case okSaveLoad:
        case okAddFromStream: {
          // Like moves between trees, stream transfers are skipped while either tree is in a
          // batch.
          if (M.Batch > 0 || FModel[u].Batch > 0) break;
          MTree& D = FModel[u];
          const bool whole = Op.Kind % okKinds == okSaveLoad;
          if (!whole && !a) break;
          size_t incoming = whole ? All(M).size() : Size(a);
          // Loading the whole tree replaces the destination, so only the incoming count matters;
          // adding counts the destination's existing nodes too.
          if ((whole ? 0 : FNodes[u].size()) + incoming > kMaxNodes) break;
          MNode* target = Pick(u, Op.B);
          TMemoryStream stream;
          // Nil saves the whole tree; otherwise only a's subtree is saved.
          T->SaveToStream(&stream, whole ? nullptr : ra);
          stream.SetPosition(0);
          std::vector<MNode*> clones;
          // Clones are made before the destination is cleared, since with t equal to u that
          // clearing would otherwise empty the source's own child list.
          if (whole)
            for (MNode* k : M.Root.Kids) clones.push_back(Clone(k));
          else
            clones.push_back(Clone(a));
          if (whole) {
            FTree[u]->LoadFromStream(&stream);
            D.Root.Kids.clear();
            D.Focused = nullptr;
            for (MNode* c : clones) Attach(D, c, &D.Root, amAddChildLast);
          } else {
            PLazyNode rt = target ? RealOf(u, target) : nullptr;
            FTree[u]->AddFromStream(&stream, rt);
            for (MNode* c : clones) Attach(D, c, target ? target : &D.Root, amAddChildLast);
          }
          break;
        }
        case okShowFiltered: {
          auto* o = T->TreeOptions();
          M.ShowFiltered = !M.ShowFiltered;
          // Filtered nodes start counting as shown, which Check and Shown both read from the
          // model's ShowFiltered.
          if (M.ShowFiltered) o->SetPaintOptions(o->PaintOptions() + TVTPaintOptions{toShowFilteredNodes});
          else o->SetPaintOptions(o->PaintOptions() - TVTPaintOptions{toShowFilteredNodes});
          break;
        }
        case okDeleteSelected: {
          T->DeleteSelectedNodes();
          std::vector<MNode*> top;
          for (MNode* n : All(M)) {
            bool under = false;
            // Only the topmost selected nodes are removed; their selected descendants go with
            // them.
            for (MNode* p = n->Parent; p != &M.Root && !under; p = p->Parent) under = p->Selected;
            if (n->Selected && !under) top.push_back(n);
          }
          for (MNode* n : top) Remove(M, n);
          break;
        }
        case okClear:
          T->Clear();
          M.Root.Kids.clear();
          // Clearing also drops the model's focus, as any deletion of the focused node does.
          M.Focused = nullptr;
          break;
        case okTotalCount: {
          Cardinal count = T->TotalCount();
          // The count initializes every node; the model learns of each.
          if (count != All(M).size())
            return "TotalCount " + std::to_string(count) + ", the model holds " + std::to_string(All(M).size());
          break;
        }
        default: break;
      }
    } catch (const std::exception& e) {
      return std::string("raised ") + e.what();
    }
    return {};
  }

  // --- Comparison ------------------------------------------------------------

  std::string CheckBoth() {
    // The second tree is checked only when the first agrees. Remap runs either way, so the next
    // step picks from the trees as they now stand.
    std::string error = Check(0);
    if (error.empty()) error = Check(1);
    Remap();
    return error;
  }

  std::string Check(int T) {
    TLazyStringTree_qn* tree = FTree[T];
    MTree& M = FModel[T];
    // Inside a batch the tree's totals may lag behind, so the total-count, selected-count and
    // all-children-hidden checks are skipped while the model has a batch open.
    const bool batch = M.Batch > 0;
    const bool showFiltered = M.ShowFiltered;
    PLazyNode root = tree->RootNode();
    std::ostringstream err;
    // Keeps only the first disagreement; the walk stops as soon as one is recorded.
    auto fail = [&](const std::string& what, uintptr_t label) {
      if (err.tellp() == 0) err << "tree " << T << ", node " << label << ": " << what;
    };
    auto filteredOut = [&](PLazyNode n) { return n->States.Contains(vsFiltered) && !showFiltered; };
    Cardinal visibleCount = 0, selected = 0;
    std::unordered_map<PLazyNode, MNode*> pairs;
    // Children before parents: totals are summed bottom-up.
    std::function<void(PLazyNode, MNode*, bool)> walk = [&](PLazyNode r, MNode* m, bool path) {
      Cardinal count = 0, total = 1;
      // A node's total height is its own height, or 0 when filtered out, plus the total heights of
      // its visible children when it is expanded. The root always keeps its own height.
      Cardinal height = r == root || !filteredOut(r) ? r->NodeHeight : 0;
      bool anyShown = false;
      PLazyNode prev = nullptr;
      // A child-count mismatch is reported before walking, since the model's Kids are indexed by
      // the tree's child position.
      if (r->ChildCount != m->Kids.size()) return fail("child count " + std::to_string(r->ChildCount), m->Label);
      for (PLazyNode c = r->FirstChild; c; c = c->NextSibling, ++count) {
        MNode* mc = m->Kids[count];
        pairs[c] = mc;
        const uintptr_t label = LabelOf(T, c);
        if (label != mc->Label) return fail("holds label " + std::to_string(label), mc->Label);
        if (c->Parent != r || c->PrevSibling != prev || c->Index != count) return fail("links or index", label);
        // Nodes made in the step were initialized without being known.
        if (c->States.Contains(vsInitialized) && !mc->Init) Initialized(mc);
        if (c->States.Contains(vsInitialized) != mc->Init) return fail("initialized differs", label);
        if (c->States.Contains(vsVisible) != mc->Visible) return fail("visible differs", label);
        if (c->States.Contains(vsFiltered) != mc->Filtered) return fail("filtered differs", label);
        if (c->States.Contains(vsExpanded) != mc->Expanded) return fail("expanded differs", label);
        if (c->States.Contains(vsSelected) != mc->Selected) return fail("selected differs", label);
        if (c->CheckState != mc->Check || c->CheckType != mc->CheckType) return fail("check differs", label);
        if (c->ChildCount > 0 && !c->States.Contains(vsHasChildren)) return fail("children without the flag", label);
        const bool shownPath = path && c->States.Contains(vsVisible);
        if (shownPath && !filteredOut(c)) ++visibleCount;
        if (c->States.Contains(vsSelected)) ++selected;
        // The path flag passed down stays true only while every node above is visible and
        // expanded, so visibleCount counts exactly the rows a full expansion would show.
        walk(c, mc, shownPath && c->States.Contains(vsExpanded));
        if (err.tellp() != 0) return;
        total += c->TotalCount;
        if (r->States.Contains(vsExpanded) && c->States.Contains(vsVisible)) height += c->TotalHeight;
        if (c->States.Contains(vsVisible) && !filteredOut(c)) anyShown = true;
        prev = c;
      }
      if (r->LastChild != prev) return fail("last child link", m->Label);
      // For example, a parent with two leaf children must hold a total count of 3, itself
      // included.
      if (!batch && r->TotalCount != total) return fail("total count " + std::to_string(r->TotalCount), m->Label);
      if (r->TotalHeight != height) return fail("total height " + std::to_string(r->TotalHeight), m->Label);
      // Checked for non-root parents with children, and only when neither the model nor the tree
      // is inside an update.
      if (r != root && count > 0 && !batch && tree->UpdateCount() == 0 &&
          r->States.Contains(vsAllChildrenHidden) != !anyShown)
        return fail(anyShown ? "all children hidden, though one shows" : "children shown, though none shows",
                    m->Label);
    };
    walk(root, &M.Root, true);
    if (err.tellp() != 0) return err.str();
    if (tree->VisibleCount() != visibleCount)
      return "tree " + std::to_string(T) + ": visible count " + std::to_string(tree->VisibleCount()) + ", counted " +
             std::to_string(visibleCount);
    if (!batch && Cardinal(tree->SelectedCount()) != selected)
      return "tree " + std::to_string(T) + ": selected count " + std::to_string(tree->SelectedCount()) +
             ", flagged " + std::to_string(selected);
    PLazyNode focused = tree->FocusedNode();
    // The focused tree node is mapped through this walk's pairs; a focus on no known node counts
    // as a mismatch.
    MNode* mf = focused ? (pairs.count(focused) ? pairs[focused] : nullptr) : nullptr;
    if ((focused && !mf) || mf != M.Focused)
      return "tree " + std::to_string(T) + ": focused node differs";
    // The rows shown, in order, as the walks over visible nodes give them.
    std::vector<MNode*> rows;
    for (PLazyNode n = tree->GetFirstVisibleNoInit(nullptr, true); n; n = tree->GetNextVisibleNoInit(n, true)) {
      // Stops a walk that yields more rows than the tree has nodes, or a node the walk did not
      // meet.
      if (!pairs.count(n) || rows.size() > pairs.size()) return "tree " + std::to_string(T) + ": walk left the tree";
      rows.push_back(pairs[n]);
    }
    std::vector<MNode*> expected;
    for (MNode* n : All(M))
      if (Shown(M, n)) expected.push_back(n);
    if (rows != expected)
      return "tree " + std::to_string(T) + ": " + std::to_string(rows.size()) + " rows shown, the model shows " +
             std::to_string(expected.size());
    return {};
  }

  // Pairs every node of both trees with its model node for the next step.
  void Remap() {
    FMap.clear();
    for (int t = 0; t < 2; ++t) {
      FReal[t].clear();
      FNodes[t] = All(FModel[t]);
      // The full pre-order walk without initialization must list nodes in the same order as the
      // model's All, which is what pairs them by index.
      for (PLazyNode n = FTree[t]->GetFirstNoInit(false); n; n = FTree[t]->GetNextNoInit(n, false))
        FReal[t].push_back(n);
      // On a size mismatch the tree is left out of FMap; Check has already reported the
      // difference.
      if (FReal[t].size() != FNodes[t].size()) continue;  // reported by the check already
      for (size_t i = 0; i < FReal[t].size(); ++i) FMap[FReal[t][i]] = FNodes[t][i];
    }
  }
};

// Ops from bytes, four to an op.
inline std::vector<TOp> Decode(const uint8_t* Data, size_t Size) {
  std::vector<TOp> ops;
  // Trailing bytes that do not fill four are ignored; 10 bytes give 2 ops.
  for (size_t i = 0; i + 4 <= Size; i += 4) ops.push_back({KindOf(Data[i]), Data[i + 1], Data[i + 2], Data[i + 3]});
  return ops;
}

}  // namespace treemodel
