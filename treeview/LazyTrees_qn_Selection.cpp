// Selection and focus. The selection is an array of node links kept in
// ascending address order, so membership is a binary search and adding many
// nodes is one sort of the newcomers and one merge. Inside a batch, removed
// entries are only marked (the link plus 1; node records are 8-aligned, so
// a real link never has the low bit) and one pack at the end drops them.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "treeview/LazyTrees_qn.h"

namespace qn {

namespace {
inline constexpr const char16_t* SNodeNotNil = u"Node must not be nil!";
inline constexpr const char16_t* SEndNodeNotNil = u"EndNode must not be nil!";

inline uintptr_t Address(PLazyNode Node) { return reinterpret_cast<uintptr_t>(Node); }
inline bool IsMarked(PLazyNode Node) { return (Address(Node) & 1) != 0; }
inline PLazyNode Marked(PLazyNode Node) { return reinterpret_cast<PLazyNode>(Address(Node) | 1); }
}  // namespace

// ---------------------------------------------------------------------------
// The array

bool TBaseLazyTree_qn::FindNodeInSelection(PLazyNode P, Integer& Index, Integer LowBound, Integer HighBound) {
  // A negative bound stands for the matching end of the selection: LowBound -1 means 0, and
  // HighBound -1 means FSelectionCount - 1.
  Integer low = LowBound < 0 ? 0 : LowBound;
  Integer high = HighBound < 0 ? FSelectionCount - 1 : HighBound;
  bool result = false;
  // An empty range is reported as not found, with low as the insert position; an empty selection
  // gives Index 0.
  if (high < low) {
    Index = low;
    return false;
  }
  uintptr_t key = Address(P);
  // This is a lower-bound search, so low ends at the first entry not below key. For example, with
  // entries at 16, 32 and 48 and key 40: mid 1 (32 < 40) gives low 2; mid 2 (48 >= 40) gives high
  // 1; the result is Index 2 and false.
  while (low <= high) {
    Integer mid = low + (high - low) / 2;
    uintptr_t at = Address(FSelection[size_t(mid)]);
    // A marked entry keeps its place in the order, since link + 1 still lies below the next
    // 8-aligned link. It no longer equals its node's link, though, so a node whose entry was
    // marked is not found.
    if (at >= key) {
      high = mid - 1;
      if (at == key) result = true;
    } else {
      low = mid + 1;
    }
  }
  Index = low;
  return result;
}

// Compacts the first Count entries in place, keeping unmarked ones in their order, and returns how
// many stayed. It returns -1 for an empty array or a Count of zero or less. Slots past the kept
// count are not cleared or resized, so callers must store the result as the new count.
Integer TBaseLazyTree_qn::PackArray(TNodeArray& TheArray, Integer Count) {
  if (TheArray.empty() || Count <= 0) return -1;
  Count = std::min(Count, Integer(TheArray.size()));
  Integer kept = 0;
  for (Integer i = 0; i < Count; ++i) {
    PLazyNode n = TheArray[size_t(i)];
    if (!IsMarked(n)) TheArray[size_t(kept++)] = n;
  }
  return kept;
}

// Sends one node through the array form with a reused one-element array, so single and batch adds
// share the checks and the merge.
bool TBaseLazyTree_qn::InternalAddToSelection(PLazyNode Node, bool ForceInsert) {
  TreeAssert(Node != nullptr, SNodeNotNil);
  FSingletonNodeArray.resize(1);
  FSingletonNodeArray[0] = Node;
  return InternalAddToSelection(FSingletonNodeArray, 1, ForceInsert);
}

bool TBaseLazyTree_qn::InternalAddToSelection(const TNodeArray& NewItems, Integer NewLength, bool ForceInsert) {
  // NewLength is clamped to the array's size; a length of zero or less adds nothing and returns
  // false.
  NewLength = std::min(NewLength, Integer(NewItems.size()));
  if (NewLength <= 0) return false;
  // The caller's array stays as it was: the items are marked in a copy.
  TNodeArray items(NewItems.begin(), NewItems.begin() + NewLength);
  TVTSelectionOptions options = FOptions->SelectionOptions();
  // ForceInsert skips every check below: each item is flagged selected and reported as given.
  if (ForceInsert) {
    for (PLazyNode n : items) {
      n->States.Include(vsSelected);
      if (Assigned(OnAddToSelection)) OnAddToSelection(this, n);
    }
  } else {
    bool level = options.Contains(toLevelSelectConstraint);
    bool sibling = options.Contains(toSiblingSelectConstraint);
    // The first item fixes the level and sibling constraints when none is set yet, that is, when
    // FLastSelectionLevel is below zero or there is no anchor.
    if (level && FLastSelectionLevel < 0 && items[0]) FLastSelectionLevel = Integer(GetNodeLevel(items[0]));
    if (sibling && !FRangeAnchor) FRangeAnchor = items[0];
    for (PLazyNode& n : items) {
      // Because accepted nodes are flagged at once, the same node listed twice is refused the
      // second time, as already selected.
      bool refuse = !n || n == FRoot || n->States.Contains(vsSelected) || n->States.Contains(vsDisabled) ||
                    (level && Integer(GetNodeLevel(n)) != FLastSelectionLevel) ||
                    (sibling && FRangeAnchor && n->Parent != FRangeAnchor->Parent);
      if (refuse) {
        // The refused item is marked in the copy, so the pack drops it. A nil becomes the link 1,
        // which is marked too.
        n = Marked(n);
        continue;
      }
      n->States.Include(vsSelected);
      if (Assigned(OnAddToSelection)) OnAddToSelection(this, n);
    }
  }
  // Only what was really added joins the array (and the count).
  Integer count = PackArray(items, NewLength);
  // When everything was refused, the selection array is left untouched and false is returned.
  if (count <= 0) return false;
  items.resize(size_t(count));
  // Nodes made one after another, as a load makes them, mostly come from the
  // node slabs in address order or in its reverse: a look costs less than
  // a sort.
  auto before = [](PLazyNode a, PLazyNode b) { return Address(a) < Address(b); };
  // Input in reverse address order is flipped in linear time; only input in neither order is
  // sorted. For example, links 48, 32, 16 test as sorted backwards and become 16, 32, 48.
  if (std::is_sorted(items.rbegin(), items.rend(), before)) std::reverse(items.begin(), items.end());
  else if (!std::is_sorted(items.begin(), items.end(), before)) std::sort(items.begin(), items.end(), before);

  size_t total = size_t(FSelectionCount) + size_t(count);
  // The array grows to fit old and new entries and is never shrunk here.
  if (FSelection.size() <= total) FSelection.resize(total);
  // Merge from the top: every block of existing entries above the next new
  // item moves up once, by the number of new items still to place.
  Integer pending = count;
  Integer existing = FSelectionCount;
  // For example, with existing 10, 30, 50 and new 20, 40: 40 belongs at index 2, so 50 moves up
  // two to index 4 and 40 goes to index 3. Next, 20 belongs at index 1 among the two entries left,
  // so 30 moves up one to index 2 and 20 goes to index 1. The result is 10, 20, 30, 40, 50.
  while (pending > 0) {
    PLazyNode item = items[size_t(pending - 1)];
    if (existing == 0) {
      // Once no existing entry lies below, the remaining new items, already in order, go to the
      // front in one move.
      std::memmove(&FSelection[0], &items[0], size_t(pending) * sizeof(PLazyNode));
      break;
    }
    Integer at;
    // The search covers only the entries not yet moved, since everything above existing is already
    // placed.
    FindNodeInSelection(item, at, 0, existing - 1);
    if (at < existing)
      std::memmove(&FSelection[size_t(at + pending)], &FSelection[size_t(at)],
                   size_t(existing - at) * sizeof(PLazyNode));
    FSelection[size_t(at + pending - 1)] = item;
    existing = at;
    --pending;
  }
  FSelectionCount += count;
  // Because items were sorted, this is the highest-addressed added node, not the last one passed
  // in.
  FLastSelected = items.back();
  return true;
}

// Does nothing while the selection is locked; the node is repainted and reported only when it
// really joined.
void TBaseLazyTree_qn::AddToSelection(PLazyNode Node) {
  if (FSelectionLocked) return;
  TreeAssert(Node != nullptr, SNodeNotNil);
  if (InternalAddToSelection(Node, false)) {
    InvalidateNode(Node);
    Change(Node);
  }
}

// One item repaints its own row and reports that node; more repaint the whole control (when it has
// a window) and report nil.
void TBaseLazyTree_qn::AddToSelection(const TNodeArray& NewItems, Integer NewLength, bool ForceInsert) {
  if (!InternalAddToSelection(NewItems, NewLength, ForceInsert)) return;
  if (NewLength == 1) {
    InvalidateNode(NewItems[0]);
    Change(NewItems[0]);
  } else {
    if (HandleAllocated()) Invalidate();
    Change(nullptr);
  }
}

void TBaseLazyTree_qn::DoRemoveFromSelection(PLazyNode Node) {
  if (Assigned(OnRemoveFromSelection)) OnRemoveFromSelection(this, Node);
}

// Removes the entry at once and closes the gap with one move. A node not flagged selected is left
// alone.
void TBaseLazyTree_qn::RemoveSelectedNode(PLazyNode Node) {
  if (!Node->States.Contains(vsSelected)) return;
  Node->States.Exclude(vsSelected);
  Integer index;
  // The flag is cleared and the events fire even when the node is missing from the array.
  if (FindNodeInSelection(Node, index, -1, -1)) {
    std::memmove(&FSelection[size_t(index)], &FSelection[size_t(index + 1)],
                 size_t(FSelectionCount - index - 1) * sizeof(PLazyNode));
    --FSelectionCount;
    FSelection.resize(size_t(FSelectionCount));
  }
  if (FLastSelected == Node) FLastSelected = nullptr;
  // When the selection becomes empty, the anchor falls back to the focused node.
  if (FSelectionCount == 0) ResetRangeAnchor();
  DoRemoveFromSelection(Node);
  Change(Node);
}

void TBaseLazyTree_qn::RemoveFromSelection(PLazyNode Node) {
  if (FSelectionLocked) return;
  TreeAssert(Node != nullptr, SNodeNotNil);
  RemoveSelectedNode(Node);
}

// This is the batch form. The entry is only marked, so positions and FSelectionCount stay as they
// are and later searches in the same batch still work. The caller must pack afterwards and store
// the kept count. A node missing from the array is ignored, even if flagged.
void TBaseLazyTree_qn::InternalRemoveFromSelection(PLazyNode Node) {
  Integer index;
  if (!FindNodeInSelection(Node, index, -1, -1)) return;
  Node->States.Exclude(vsSelected);
  FSelection[size_t(index)] = Marked(Node);
  if (FLastSelected == Node) FLastSelected = nullptr;
  DoRemoveFromSelection(Node);
  AdviseChangeEvent(false, Node, crIgnore);
}

void TBaseLazyTree_qn::InternalClearSelection() {
  // Marked entries are links plus one; they must go before the nodes are
  // touched.
  Integer kept = PackArray();
  // A result of -1 (empty array) leaves the count as it is.
  if (kept >= 0) FSelectionCount = kept;
  // The nodes are released from the top of the array down, each one unflagged and reported.
  while (FSelectionCount > 0) {
    PLazyNode n = FSelection[size_t(--FSelectionCount)];
    n->States.Exclude(vsSelected);
    DoRemoveFromSelection(n);
  }
  ResetRangeAnchor();
  FSelection.clear();
  FSelectionCount = 0;
  FLastSelected = nullptr;
  DoStateChange({}, {tsClearPending});
}

void TBaseLazyTree_qn::ClearSelection() {
  // Nothing happens while locked, with an empty selection, or while the component is being
  // destroyed.
  if (FSelectionLocked || FSelectionCount <= 0 || ComponentState().Contains(csDestroying)) return;
  if (FUpdateCount == 0 && HandleAllocated() && FVisibleCount > 0) {
    // Only the rows of selected nodes inside the client area are repainted.
    Integer top = 0;
    PLazyNode n = GetNodeAt(0, 0, true, top);
    Integer bottom = ClientHeight(), met = 0;
    // The walk stops at the bottom edge or once FSelectionCount selected rows were met, so the
    // rows below a full screen are not walked.
    while (n && top < bottom && met < FSelectionCount) {
      if (n->States.Contains(vsSelected)) {
        InvalidateNode(n);
        ++met;
      }
      top += Integer(OwnRowHeight(n));
      n = GetNextVisibleNoInit(n, true);
    }
  }
  InternalClearSelection();
  Change(nullptr);
}

// The anchor becomes the focused node (possibly nil) and the level constraint is lifted, so the
// next added node sets it again.
void TBaseLazyTree_qn::ResetRangeAnchor() {
  FRangeAnchor = FFocusedNode;
  FLastSelectionLevel = -1;
}

// ---------------------------------------------------------------------------
// Selecting

void TBaseLazyTree_qn::SetSelected(PLazyNode Node, bool Value) {
  // Nil, the root, a locked selection, or a value the node already has, all change nothing.
  if (FSelectionLocked || !Node || Node == FRoot || Value == Node->States.Contains(vsSelected)) return;
  if (Value) {
    // The first selected node becomes the anchor. Without multi-select, an existing selection is
    // cleared first, so only this node remains.
    if (FSelectionCount == 0) FRangeAnchor = Node;
    else if (!FOptions->SelectionOptions().Contains(toMultiSelect)) ClearSelection();
    AddToSelection(Node);
    TColumnIndex main = HeaderMainColumn();
    // When no visible column has focus, focus goes to the main column if it is visible and
    // focusable, otherwise to the first visible focusable column.
    if ((FFocusedColumn == NoColumn || !HeaderColumnVisible(FFocusedColumn)) && main > NoColumn) {
      if (HeaderColumnVisible(main) && HeaderAllowsFocus(main)) FFocusedColumn = main;
      else FFocusedColumn = HeaderFirstVisibleFocusColumn();
    }
    if (!FRangeAnchor) FRangeAnchor = Node;
  } else {
    RemoveFromSelection(Node);
    if (FSelectionCount == 0) ResetRangeAnchor();
  }
  if (GetFullyVisible(Node) && !GetEffectivelyFiltered(Node)) InvalidateNode(Node);
}

// The walks over a range step from shown node to shown node and stop at the
// later end, so that end must be one they meet: an end that is hidden, under
// a collapsed parent or filtered out (perhaps only by its own initialization,
// which the walk would run) stands for the last shown node before it, or, as
// the earlier end, for the first shown node after it. A start node that is
// not shown stands for the shown node before it, as it always did.
bool TBaseLazyTree_qn::ShownRangeEnds(PLazyNode& StartNode, PLazyNode& EndNode) {
  // The test may run InitNode, so resolving the ends can change node state.
  auto shown = [this](PLazyNode Node) {
    if (!Node->States.Contains(vsInitialized)) InitNode(Node);
    return GetFullyVisible(Node) && !GetEffectivelyFiltered(Node);
  };
  // A nil or hidden start becomes the shown node before it, or the tree's first shown node when
  // there is none before it.
  if (!StartNode || !shown(StartNode)) {
    PLazyNode previous = StartNode ? GetPreviousVisible(StartNode, true) : nullptr;
    StartNode = previous ? previous : GetFirstVisible(nullptr, true);
  }
  if (!StartNode) return false;
  // endFirst is taken before EndNode is replaced, so a hidden end is moved toward the start:
  // forward when it lies before the start, backward otherwise.
  bool endFirst = CompareNodePositions(StartNode, EndNode, true) > 0;
  if (!shown(EndNode)) EndNode = endFirst ? GetNextVisible(EndNode, true) : GetPreviousVisible(EndNode, true);
  if (!EndNode) return false;
  if (endFirst) std::swap(StartNode, EndNode);
  // After the swap, StartNode is the earlier end. This compare rejects a range that the
  // replacement turned inside out.
  return CompareNodePositions(StartNode, EndNode, true) <= 0;
}

void TBaseLazyTree_qn::SelectNodes(PLazyNode StartNode, PLazyNode EndNode, bool AddOnly) {
  TreeAssert(EndNode != nullptr, SEndNodeNotNil);
  if (FSelectionLocked) return;
  ClearTempCache();
  // The anchor is saved because clearing resets it to the focused node. It is restored only if it
  // ended up selected.
  PLazyNode anchor = FRangeAnchor;
  bool any = ShownRangeEnds(StartNode, EndNode);
  // The old selection goes even when the range turns out empty, as long as a start node was found.
  if (!AddOnly && (any || StartNode)) InternalClearSelection();
  if (!any) return;
  // Every shown node from start to end is cached; the non-forced add then applies the level and
  // sibling constraints to each.
  for (PLazyNode n = StartNode; n; n = GetNextVisible(n, true)) {
    InternalCacheNode(n);
    if (n == EndNode) break;
  }
  AddToSelection(FTempNodeCache, Integer(FTempNodeCount), false);
  ClearTempCache();
  if (anchor && anchor->States.Contains(vsSelected)) FRangeAnchor = anchor;
}

void TBaseLazyTree_qn::ToggleSelection(PLazyNode StartNode, PLazyNode EndNode) {
  TreeAssert(EndNode != nullptr, SEndNodeNotNil);
  if (FSelectionLocked) return;
  // A nil start means the first top-level node. A range of one node is ignored here, but one that
  // becomes a single node after resolving is still handled below.
  if (!StartNode) StartNode = FRoot->FirstChild;
  if (!StartNode || StartNode == EndNode) return;
  if (!ShownRangeEnds(StartNode, EndNode)) return;
  ClearTempCache();
  PLazyNode anchor = FRangeAnchor;
  // A selected node is marked for removal and any other is cached for adding; one pack follows the
  // walk.
  auto toggle = [this](PLazyNode n) {
    if (n->States.Contains(vsSelected)) InternalRemoveFromSelection(n);
    else InternalCacheNode(n);
  };
  if (StartNode == EndNode) {
    if (StartNode != anchor) toggle(StartNode);
  } else {
    // An end is toggled only when it lies beyond the anchor on its own side. For example, with the
    // anchor at row 3 and the range at rows 3 to 7, row 3 stays, rows 4 to 6 toggle, and row 7
    // toggles.
    if (!anchor || CompareNodePositions(StartNode, anchor, true) < 0) toggle(StartNode);
    for (PLazyNode n = GetNextVisible(StartNode, true); n && n != EndNode; n = GetNextVisible(n, true)) {
      // The anchor itself is never toggled off.
      if (n != anchor) toggle(n);
    }
    if (!anchor || CompareNodePositions(EndNode, anchor, true) > 0) toggle(EndNode);
  }
  Integer kept = PackArray();
  if (kept >= 0) FSelectionCount = kept;
  // An anchor left unselected joins the nodes being added, so it stays selected.
  if (anchor && !anchor->States.Contains(vsSelected)) InternalCacheNode(anchor);
  AddToSelection(FTempNodeCache, Integer(FTempNodeCount), false);
  ClearTempCache();
}

void TBaseLazyTree_qn::UnselectNodes(PLazyNode StartNode, PLazyNode EndNode) {
  TreeAssert(EndNode != nullptr, SEndNodeNotNil);
  if (FSelectionLocked) return;
  if (!StartNode) StartNode = FRoot->FirstChild;
  if (!StartNode || !ShownRangeEnds(StartNode, EndNode)) return;
  // Every selected node in the range is only marked, then a single pack drops them all.
  for (PLazyNode n = StartNode; n; n = GetNextVisible(n, true)) {
    if (n->States.Contains(vsSelected)) InternalRemoveFromSelection(n);
    if (n == EndNode) break;
  }
  Integer kept = PackArray();
  if (kept >= 0) FSelectionCount = kept;
}

void TBaseLazyTree_qn::SelectAll(bool VisibleOnly) {
  // Only with multi-select. VisibleOnly walks the shown nodes, initializing them; otherwise every
  // node is walked. Constraints still apply through the non-forced add.
  if (FSelectionLocked || !FOptions->SelectionOptions().Contains(toMultiSelect)) return;
  ClearTempCache();
  PLazyNode n = VisibleOnly ? GetFirstVisible(nullptr, true) : GetFirst();
  while (n) {
    if (!n->States.Contains(vsSelected)) InternalCacheNode(n);
    n = VisibleOnly ? GetNextVisible(n, true) : GetNext(n);
  }
  if (FTempNodeCount > 0) AddToSelection(FTempNodeCache, Integer(FTempNodeCount), false);
  ClearTempCache();
  if (HandleAllocated()) Invalidate();
}

void TBaseLazyTree_qn::InvertSelection(bool VisibleOnly) {
  if (FSelectionLocked || !FOptions->SelectionOptions().Contains(toMultiSelect)) return;
  ClearTempCache();
  // The NoInit walks leave uninitialized nodes as they are.
  PLazyNode n = VisibleOnly ? GetFirstVisibleNoInit(nullptr, true) : FRoot->FirstChild;
  while (n) {
    if (n->States.Contains(vsSelected)) InternalRemoveFromSelection(n);
    else InternalCacheNode(n);
    n = VisibleOnly ? GetNextVisibleNoInit(n, true) : GetNextNoInit(n);
  }
  Integer kept = PackArray();
  if (kept >= 0) FSelectionCount = kept;
  bool added = FTempNodeCount > 0;
  if (added) AddToSelection(FTempNodeCache, Integer(FTempNodeCount), false);
  ClearTempCache();
  if (HandleAllocated()) Invalidate();
  // When nothing was cached to add, the removals alone are reported here.
  if (!added) Change(nullptr);
}

void TBaseLazyTree_qn::HandleClickSelection(PLazyNode LastFocused, PLazyNode NewNode, TShiftState Shift,
                                            bool DragPending) {
  (void)LastFocused;
  bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
  // Ctrl+Shift adds the range from the anchor (or from the first shown node) to NewNode. Ctrl
  // toggles NewNode. Shift replaces the selection with the range from the anchor. A plain click
  // adds NewNode and makes it the anchor.
  if (ctrl && shift) {
    if (FRangeAnchor) SelectNodes(FRangeAnchor, NewNode, true);
    else SelectNodes(nullptr, NewNode, true);
    if (HandleAllocated()) Invalidate();
  } else if (ctrl) {
    // Under the sibling constraint the anchor's parent decides which nodes may join, so the anchor
    // is kept.
    if (!FOptions->SelectionOptions().Contains(toSiblingSelectConstraint)) FRangeAnchor = NewNode;
    if (DragPending) {
      // Toggled when the button goes up without a drag.
      DoStateChange({tsToggleFocusedSelection});
    } else if (NewNode->States.Contains(vsSelected)) {
      RemoveFromSelection(NewNode);
    } else {
      AddToSelection(NewNode);
    }
    if (HandleAllocated()) Invalidate();
  } else if (shift) {
    // Without an anchor, Shift only sets the anchor to the first top-level node and selects
    // nothing.
    if (!FRangeAnchor) {
      FRangeAnchor = FRoot->FirstChild;
    } else {
      SelectNodes(FRangeAnchor, NewNode, false);
      if (HandleAllocated()) Invalidate();
    }
  } else {
    if (!NewNode->States.Contains(vsSelected)) {
      AddToSelection(NewNode);
      InvalidateNode(NewNode);
    }
    FRangeAnchor = NewNode;
  }
}

TNodeArray TBaseLazyTree_qn::GetSortedSelection(bool Resolve) {
  TNodeArray result;
  result.reserve(size_t(std::max(FSelectionCount, 0)));
  Integer found = 0;
  // The walk goes in tree order without initializing nodes, so the result follows the tree, not
  // the array's address order. It stops once FSelectionCount selected nodes were met.
  for (PLazyNode n = GetFirstNoInit(false); n && found < FSelectionCount;) {
    if (n->States.Contains(vsSelected)) {
      result.push_back(n);
      ++found;
      if (Resolve) {
        // Only the topmost selected node of a subtree: its descendants go
        // with it.
        PLazyNode next = nullptr;
        // Resume at the nearest next sibling up the parent chain. For example, with selected C the
        // last child of B, and D after B: C has no next sibling, B gives D, so the walk continues
        // at D.
        for (PLazyNode run = n; run && run != FRoot && !next; run = run->Parent) next = run->NextSibling;
        n = next;
        continue;
      }
    }
    n = GetNextNoInit(n, false);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Focus

bool TBaseLazyTree_qn::DoFocusChanging(PLazyNode OldNode, PLazyNode NewNode, TColumnIndex OldColumn,
                                       TColumnIndex NewColumn) {
  // Staying in the same column is always allowed; a move needs a focusable target. The handler may
  // overrule either way.
  bool allowed = OldColumn == NewColumn || HeaderAllowsFocus(NewColumn);
  if (Assigned(OnFocusChanging)) OnFocusChanging(this, OldNode, NewNode, OldColumn, NewColumn, allowed);
  return allowed;
}

void TBaseLazyTree_qn::DoFocusChange(PLazyNode Node, TColumnIndex Column) {
  if (Assigned(OnFocusChanged)) OnFocusChanged(this, Node, Column);
  if (HasAccessibleItem() && HandleAllocated()) {
    for (DWORD event : {0x800Bu, 0x800Cu, 0x800Eu, 0x800Au, 0x8006u, 0x8005u})
      NotifyWinEvent(event, Handle(), OBJID_CLIENT, CHILDID_SELF);
  }
}

void TBaseLazyTree_qn::DoFocusNode(PLazyNode Node, bool Ask) {
  // A running edit must end first; if it cannot, focus stays where it is.
  if (FStates.Contains(tsEditing) && !EndEditNode()) return;
  if (Node == FRoot) Node = nullptr;
  TVTAutoOptions autoOptions = FOptions->AutoOptions();
  bool autoExpand = autoOptions.Contains(toAutoExpand);
  if (Node != FFocusedNode && (!Ask || DoFocusChanging(FFocusedNode, Node, FFocusedColumn, FFocusedColumn))) {
    if (FFocusedNode) {
      // Under auto-expand, the old node collapses when it is expanded and the new node is its
      // sibling; otherwise its row is just repainted.
      if (autoExpand && Node && FFocusedNode->Parent == Node->Parent && FFocusedNode->States.Contains(vsExpanded))
        ToggleNode(FFocusedNode);
      else
        InvalidateNode(FFocusedNode);
    }
    FFocusedNode = Node;
  }
  if (FFocusedNode) {
    // An invalid focused column falls back to the main column. Auto-expand opens the focused node
    // when it has children or is flagged as having some.
    if (HeaderUsesColumns() && !HeaderColumnValid(FFocusedColumn)) FFocusedColumn = HeaderMainColumn();
    if (autoExpand && !FFocusedNode->States.Contains(vsExpanded) &&
        (FFocusedNode->ChildCount > 0 || FFocusedNode->States.Contains(vsHasChildren)))
      ToggleNode(FFocusedNode);
    InvalidateNode(FFocusedNode);
    if (FUpdateCount == 0 && !autoOptions.Contains(toDisableAutoscrollOnFocus)) {
      TVTSelectionOptions sel = FOptions->SelectionOptions();
      bool buttons = FStates.Contains(tsLeftButtonDown) || FStates.Contains(tsMiddleButtonDown) ||
                     FStates.Contains(tsRightButtonDown);
      // Centering applies only while no mouse button is held down.
      ScrollIntoView(FFocusedNode, sel.Contains(toCenterScrollIntoView) && !buttons, !sel.Contains(toFullRowSelect));
    }
  }
  // With nothing selected, the anchor follows the new focus.
  if (FSelectionCount == 0) ResetRangeAnchor();
}

void TBaseLazyTree_qn::SetFocusedNode(PLazyNode Node) {
  if (Node == FRoot) Node = nullptr;
  PLazyNode was = FFocusedNode;
  DoFocusNode(Node, true);
  // OnFocusChanged fires only when focus really moved to the requested node, not when a handler
  // refused it.
  if (FFocusedNode != was && FFocusedNode == Node) DoFocusChange(Node, FFocusedColumn);
}

void TBaseLazyTree_qn::SetFocusedColumn(TColumnIndex Value) {
  // A refused change leaves everything as it was; otherwise the edit is cancelled and both columns
  // are repainted before the value changes.
  if (Value == FFocusedColumn || !DoFocusChanging(FFocusedNode, FFocusedNode, FFocusedColumn, Value)) return;
  CancelEditNode();
  InvalidateColumn(FFocusedColumn);
  InvalidateColumn(Value);
  FFocusedColumn = Value;
  if (FFocusedNode && !FOptions->AutoOptions().Contains(toDisableAutoscrollOnFocus)) {
    if (ScrollIntoView(FFocusedNode, FOptions->SelectionOptions().Contains(toCenterScrollIntoView), true))
      InvalidateNode(FFocusedNode);
  }
  if (FDropTargetNode) InvalidateNode(FDropTargetNode);
  DoFocusChange(FFocusedNode, FFocusedColumn);
}

void TBaseLazyTree_qn::SetFocusedNodeAndColumn(PLazyNode Node, TColumnIndex Column) {
  if (Node == FRoot) Node = nullptr;
  // A column that cannot take focus is replaced by the current one.
  TColumnIndex column = HeaderAllowsFocus(Column) ? Column : FFocusedColumn;
  bool changed = Node != FFocusedNode || column != FFocusedColumn;
  TColumnIndex previous = FFocusedColumn;
  // The column is set before DoFocusNode, so its column fix-up and scrolling see it. When the node
  // change is refused, the previous column comes back.
  FFocusedColumn = column;
  DoFocusNode(Node, true);
  if (FFocusedNode == Node) {
    CancelEditNode();
    if (changed) DoFocusChange(FFocusedNode, FFocusedColumn);
  } else {
    FFocusedColumn = previous;
  }
}

void TBaseLazyTree_qn::EnsureNodeFocused() {
  // Focuses the first shown node only when nothing has focus yet.
  if (!FFocusedNode) SetFocusedNode(GetFirstVisible(nullptr, true));
}

}  // namespace qn
