// Batches (BeginUpdate/EndUpdate), synchronous mode, the two change events
// and their delay timers, tree states and long operations.
#include "treeview/LazyTrees_qn.h"
#include "treeview/LazyTrees_qn_Internal.h"

namespace qn {

using namespace lazytrees_internal;

namespace {
// Groups tree changes into nested batches and nested synchronous sections, each tracked by a
// counter where only the first entry and the last exit do the real work. Change events are
// reported either at once or after a shared delay timer. StructureChange and Change record the
// pending node and reason through AdviseChangeEvent; inside a batch they only record, and the
// outermost EndUpdate or the first BeginSynch delivers them through DoStructureChange and
// DoChange. Every state flag passes through DoStateChange, which notifies only on real
// transitions. Long operations keep their own nesting count and a cancel flag that counts only
// while one runs.
bool IsDestroying(const TBaseLazyTree_qn* Tree) { return Tree->ComponentState().Contains(csDestroying); }
}  // namespace

void TBaseLazyTree_qn::DoUpdating(TVTUpdateState State) {
  if (Assigned(OnUpdating)) OnUpdating(this, State);
}

void TBaseLazyTree_qn::SetUpdateState(bool Updating) {
  // The count check makes redraw toggle only at the outermost level: BeginUpdate calls this before
  // incrementing, and EndUpdate calls it after the count has dropped to zero.
  if (Visible() && HandleAllocated() && FUpdateCount == 0)
    SendMessageW(Handle(), WM_SETREDRAW, Updating ? 0 : 1, 0);
}

void TBaseLazyTree_qn::BeginUpdate() {
  if (!IsDestroying(this)) {
    if (FUpdateCount == 0) {
      DoUpdating(usBegin);
      SetUpdateState(true);
    } else {
      DoUpdating(usUpdate);
    }
  }
  // The count rises even while destroying, so the matching EndUpdate still balances it.
  ++FUpdateCount;
  DoStateChange({tsUpdating});
}

void TBaseLazyTree_qn::EndUpdate() {
  // The guard keeps an unmatched EndUpdate from driving the count below zero.
  if (FUpdateCount > 0) --FUpdateCount;
  if (IsDestroying(this)) return;
  // Every step runs even when a handler raises, so that redrawing is
  // switched back on and the batch really ends.
  TDeferredError err;
  // tsUpdating is set by every BeginUpdate, so this block runs once when the outermost batch
  // closes, not on nested exits.
  if (FUpdateCount == 0 && FStates.Contains(tsUpdating)) {
    DropBatchTotals();
    if (FStates.Contains(tsUpdateHiddenChildrenNeeded)) {
      DetermineHiddenChildrenFlagAllNodes();
      DoStateChange({}, {tsUpdateHiddenChildrenNeeded});
    }
    DoStateChange({}, {tsUpdating});
    Integer n = PackArray();
    // A negative result from PackArray leaves the selection count unchanged.
    if (n >= 0) FSelectionCount = n;
    InvalidateCache();
    ValidateCache();
    if (HandleAllocated()) UpdateScrollBars(false);
    // Events held back during the batch are delivered here, before any automatic sort and before
    // redraw resumes.
    if (FStates.Contains(tsStructureChangePending))
      err.Run([&] { DoStructureChange(FLastStructureChangeNode, FLastStructureChangeReason); });
    if (FStates.Contains(tsChangePending)) err.Run([&] { DoChange(FLastChangedNode); });
    if (AutoSortAllowed()) err.Run([&] { SortTree(SortColumn(), SortDirection(), true); });
    SetUpdateState(false);
    if (HandleAllocated()) Invalidate();
    UpdateDesigner();
  }
  // The outermost exit reports usEnd and nested exits report usUpdate; a tree being destroyed
  // returned earlier and reports nothing.
  err.Run([&] { DoUpdating(FUpdateCount == 0 ? usEnd : usUpdate); });
  err.RaiseIfAny();
}

void TBaseLazyTree_qn::BeginSynch() {
  if (!IsDestroying(this)) {
    if (FSynchUpdateCount == 0) {
      DoUpdating(usBeginSynch);
      for (UINT_PTR id : {ChangeTimer, StructureChangeTimer, ExpandTimer, EditTimer, HeaderTimer, ScrollTimer,
                          SearchTimer})
        StopTimer(id);
      // With its timer stopped nothing else would forget the typed text, and
      // the next key would extend a search the host has long left.
      FSearchBuffer.clear();
      FLastSearchNode = nullptr;
      // Stopping the timers would strand these states, so they are dropped here.
      DoStateChange({}, {tsEditPending, tsScrollPending, tsScrolling, tsIncrementalSearching});
      // The delay timers are now stopped, so any events still pending are delivered at once
      // instead of being lost.
      if (FStates.Contains(tsStructureChangePending))
        DoStructureChange(FLastStructureChangeNode, FLastStructureChangeReason);
      if (FStates.Contains(tsChangePending)) DoChange(FLastChangedNode);
    } else {
      DoUpdating(usSynch);
    }
  }
  ++FSynchUpdateCount;
  DoStateChange({tsSynchMode});
}

void TBaseLazyTree_qn::EndSynch() {
  if (FSynchUpdateCount > 0) --FSynchUpdateCount;
  if (IsDestroying(this)) return;
  if (FSynchUpdateCount == 0) {
    DoStateChange({}, {tsSynchMode});
    DoUpdating(usEndSynch);
  } else {
    DoUpdating(usSynch);
  }
}

void TBaseLazyTree_qn::StopTimer(UINT_PTR ID) {
  if (HandleAllocated()) KillTimer(Handle(), ID);
}

void TBaseLazyTree_qn::StructureChange(PLazyNode Node, TChangeReason Reason) {
  AdviseChangeEvent(true, Node, Reason);
  // Inside a batch the event is only recorded; the outermost EndUpdate reports it.
  if (FUpdateCount != 0) return;
  // A tree without a window has no timer to wait for; it reports at once.
  if (FChangeDelay > 0 && !FStates.Contains(tsSynchMode) && HandleAllocated())
    SetTimer(Handle(), StructureChangeTimer, FChangeDelay, nullptr);
  else
    DoStructureChange(Node, Reason);
}

void TBaseLazyTree_qn::Change(PLazyNode Node) {
  AdviseChangeEvent(false, Node, crIgnore);
  if (FUpdateCount != 0) return;
  if (FChangeDelay > 0 && !FStates.Contains(tsSynchMode) && HandleAllocated())
    SetTimer(Handle(), ChangeTimer, FChangeDelay, nullptr);
  else
    DoChange(Node);
}

void TBaseLazyTree_qn::AdviseChangeEvent(bool StructureChange, PLazyNode Node, TChangeReason Reason) {
  if (StructureChange) {
    if (FStates.Contains(tsStructureChangePending)) StopTimer(StructureChangeTimer);
    else DoStateChange({tsStructureChangePending});
    // Only the latest node is kept, so a merged event reports the last changed node.
    FLastStructureChangeNode = Node;
    // Reasons merge. For example, crIgnore then X gives X, and X then Y gives crAccumulated, even
    // when Y equals X. X then crIgnore keeps X.
    if (FLastStructureChangeReason == crIgnore) FLastStructureChangeReason = Reason;
    else if (Reason != crIgnore) FLastStructureChangeReason = crAccumulated;
  } else {
    if (FStates.Contains(tsChangePending)) StopTimer(ChangeTimer);
    else DoStateChange({tsChangePending});
    FLastChangedNode = Node;
  }
}

void TBaseLazyTree_qn::DoStructureChange(PLazyNode Node, TChangeReason Reason) {
  StopTimer(StructureChangeTimer);
  // The pending state is cleared even when the handler raises, or the next
  // change would be folded into one that was already reported.
  struct TReset {
    TBaseLazyTree_qn* T;
    ~TReset() {
      T->DoStateChange({}, {tsStructureChangePending});
      T->FLastStructureChangeNode = nullptr;
      T->FLastStructureChangeReason = crIgnore;
    }
  } reset{this};
  if (Assigned(OnStructureChange)) OnStructureChange(this, Node, Reason);
}

void TBaseLazyTree_qn::DoChange(PLazyNode Node) {
  StopTimer(ChangeTimer);
  struct TReset {
    TBaseLazyTree_qn* T;
    ~TReset() {
      T->DoStateChange({}, {tsChangePending});
      T->FLastChangedNode = nullptr;
    }
  } reset{this};
  if (Assigned(OnChange)) OnChange(this, Node);
}

void TBaseLazyTree_qn::DoStateChange(TLazyTreeStates Enter, TLazyTreeStates Leave) {
  // The handler fires only when some flag actually flips. For example, entering tsUpdating while
  // it is already set and leaving nothing notifies no one. The handler sees FStates before the
  // change.
  if (Assigned(OnStateChange) && !((Enter - FStates) + (Leave * FStates)).Empty())
    OnStateChange(this, Enter, Leave);
  FStates = FStates + Enter - Leave;
  // tsStopValidation is mirrored into an atomic flag, readable without touching FStates.
  if (Enter.Contains(tsStopValidation)) FStopValidation.store(true);
  else if (Leave.Contains(tsStopValidation)) FStopValidation.store(false);
}

// ---------------------------------------------------------------------------
// Long operations

void TBaseLazyTree_qn::DoStartOperation(TVTOperationKind OperationKind) {
  if (Assigned(OnStartOperation)) OnStartOperation(this, OperationKind);
}

void TBaseLazyTree_qn::DoEndOperation(TVTOperationKind OperationKind) {
  if (Assigned(OnEndOperation)) OnEndOperation(this, OperationKind);
}

void TBaseLazyTree_qn::StartOperation(TVTOperationKind OperationKind) {
  ++FOperationCount;
  DoStartOperation(OperationKind);
  // The cancel flag resets only when the outermost operation starts, after the handler has run; a
  // cancel set during nested operations survives.
  if (FOperationCount == 1) FOperationCanceled = false;
}

void TBaseLazyTree_qn::EndOperation(TVTOperationKind OperationKind) {
  // Unbalanced calls are caught here before the count can go negative.
  TreeAssert(FOperationCount > 0, SEndOperationUnbalanced);
  --FOperationCount;
  DoEndOperation(OperationKind);
}

void TBaseLazyTree_qn::CancelOperation() {
  // A cancel with no operation running is ignored.
  if (FOperationCount > 0) FOperationCanceled = true;
}

// A flag left set after the last operation ended reads as not canceled.
bool TBaseLazyTree_qn::GetOperationCanceled() const { return FOperationCanceled && FOperationCount > 0; }

}  // namespace qn
