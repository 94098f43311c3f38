// Header columns, the column collection with its position array and width
// rules, and the header object.
#include <algorithm>
#include <utility>
#include <cmath>
#include <cstring>

#include "platform/classes/Streaming.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Menus.h"
#include "treeview/LazyTrees_qn.h"

namespace qn {

namespace {
// Multiplies in 64 bits, then divides with the quotient rounded to nearest and halves rounded away
// from zero; a zero divisor gives -1. Example: MulDivI(10, 3, 4) takes r = 30 and (30 + 2) / 4 =
// 8, so 7.5 becomes 8; with A = -10 the signs differ and the result is -8.
Integer MulDivI(Integer A, Integer B, Integer C) {
  if (C == 0) return -1;
  long long r = static_cast<long long>(A) * B;
  // Rounded to nearest, as the platform's MulDiv does.
  long long q = (r >= 0) == (C >= 0) ? (std::llabs(r) + std::llabs(C) / 2) / std::llabs(C)
                                     : -((std::llabs(r) + std::llabs(C) / 2) / std::llabs(C));
  return Integer(q);
}
}  // namespace

// ---------------------------------------------------------------------------
// TLazyTreeColumn

TLazyTreeColumn::TLazyTreeColumn(TCollection* Collection) : TCollectionItem(Collection) {
  // The new column takes the owner's default width, and its position is Count() - 1, never below
  // 0. MinWidth is lowered when the default width is smaller, so MinWidth never exceeds the
  // starting width.
  TLazyTreeColumns* owner = Owner();
  if (owner) {
    FWidth = FLastWidth = owner->FDefaultWidth;
    FPosition = TColumnPosition(std::max(owner->Count() - 1, 0));
    FMinWidth = std::min(FMinWidth, FWidth);
  }
  // Picks up the tree's bidi mode and colour when the matching parent option is set; without a
  // tree both calls do nothing.
  ParentBiDiModeChanged();
  ParentColorChanged();
}

TLazyTreeColumns* TLazyTreeColumn::Owner() const { return static_cast<TLazyTreeColumns*>(Collection()); }

TBaseLazyTree_qn* TLazyTreeColumn::Tree() const {
  TLazyTreeColumns* o = Owner();
  return o ? o->Tree() : nullptr;
}

bool TLazyTreeColumn::TreeLoading() const {
  TBaseLazyTree_qn* t = Tree();
  return t && t->ComponentState().Contains(csLoading);
}

// Unless the whole collection is being cleared (FClearing), every index that points at a column is
// rewritten so it still names the same column once this one is gone: the removed index becomes
// NoColumn and higher ones drop by one. Example: removing index 2 turns a hover index of 3 into 2
// and a hover index of 2 into NoColumn.
void TLazyTreeColumn::BeforeDestruction() {
  TLazyTreeColumns* o = Owner();
  if (o && !o->FClearing) {
    TBaseLazyTree_qn* t = o->Tree();
    TVTHeader* h = o->FHeader;
    TColumnIndex index = Index();
    // The edit is cancelled first, because the edited node's column index is about to shift.
    if (t) t->CancelEditNode();
    // With -1 as the new index, IndexChanged removes this column from the position array and
    // renumbers the indices above it.
    o->IndexChanged(index, -1);
    auto adjust = [index](TColumnIndex& Value) {
      if (Value == index) Value = NoColumn;
      else if (Value > index) --Value;
    };
    adjust(o->FHoverIndex);
    adjust(o->FDownIndex);
    adjust(o->FTrackIndex);
    adjust(o->FClickIndex);
    // A column dragged or aimed at must not leave the drop pointing past
    // the collection: losing the dragged one ends the drag.
    if (o->FDragIndex == index && h->FStates.Contains(hsDragging)) h->EndColumnDrag();
    adjust(o->FDragIndex);
    adjust(o->FDropTarget);
    adjust(h->FAutoSizeIndex);
    adjust(h->FSortColumn);
    if (h->FMainColumn == index) {
      // The lowest other index takes over (none: no main column).
      h->FMainColumn = o->Count() > 1 ? (index == 0 ? 1 : 0) : NoColumn;
    }
    // Indices above the removed one move down by one.
    if (h->FMainColumn > index) --h->FMainColumn;
  }
  inherited::BeforeDestruction();
}

// Every property goes through its setter so that clamping and repaints run. The options are
// emptied while the setters run, so SetWidth uses plain min/max clamping rather than the
// fixed-area rules. Restoring the old options before SetOptions lets SetOptions compare the
// source's options with the real previous ones and react to each changed flag. It also undoes the
// parent flags that SetBiDiMode and SetColor exclude.
void TLazyTreeColumn::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TLazyTreeColumn*>(Source);
  if (!s) {
    inherited::Assign(Source);
    return;
  }
  TVTColumnOptions old = FOptions;
  FOptions = {};
  SetBiDiMode(s->BiDiMode());
  SetImageIndex(s->ImageIndex());
  SetLayout(s->Layout());
  SetMargin(s->Margin());
  SetMaxWidth(s->MaxWidth());
  SetMinWidth(s->MinWidth());
  SetPosition(s->Position());
  SetSpacing(s->Spacing());
  SetStyle(s->Style());
  SetText(s->Text());
  SetHint(s->Hint());
  SetWidth(s->Width());
  SetAlignment(s->Alignment());
  SetCaptionAlignment(s->CaptionAlignment());
  SetColor(s->Color());
  SetTag(s->Tag());
  FOptions = old;
  SetOptions(s->Options());
  Changed(false);
}

// Field by field, including text, hint and options; a null Other compares unequal.
bool TLazyTreeColumn::Equals(TLazyTreeColumn* Other) {
  return Other && FBiDiMode == Other->FBiDiMode && FImageIndex == Other->FImageIndex &&
         FLayout == Other->FLayout && FMargin == Other->FMargin && FMaxWidth == Other->FMaxWidth &&
         FMinWidth == Other->FMinWidth && FPosition == Other->FPosition && FSpacing == Other->FSpacing &&
         FStyle == Other->FStyle && FText == Other->FText && FHint == Other->FHint && FWidth == Other->FWidth &&
         FAlignment == Other->FAlignment && CaptionAlignment() == Other->CaptionAlignment() &&
         FColor == Other->FColor && FTag == Other->FTag && FOptions == Other->FOptions;
}

// Text containing any character above 0xFF is shown as "Column n" with the column's index; any
// other text is returned unchanged, the empty string included.
String TLazyTreeColumn::GetDisplayName() {
  for (Char c : FText)
    if (c > 0xFF) return Format(u"Column %d", {Index()});
  return FText;
}

// Unscrolled bounds taken straight from FLeft; the scroll offset is not applied.
void TLazyTreeColumn::GetAbsoluteBounds(Integer& Left, Integer& Right) const {
  Left = FLeft;
  Right = FLeft + FWidth;
}

// Visible fixed columns do not scroll, so they return FLeft as is; every other column is shifted
// left by the tree's effective horizontal offset. Without a tree the result is FLeft.
Integer TLazyTreeColumn::Left() const {
  TBaseLazyTree_qn* t = Tree();
  if (!t || (FOptions.Contains(coVisible) && FOptions.Contains(coFixed))) return FLeft;
  return FLeft - t->FEffectiveOffsetX;
}

// The header rectangle moved right by FLeft and cut to FWidth, with no scroll offset (Invalidate
// applies that); without a tree it starts from an empty rectangle.
TRect TLazyTreeColumn::GetRect() {
  TBaseLazyTree_qn* t = Tree();
  TRect r = t ? t->FHeaderRect : TRect();
  r.Left += FLeft;
  r.Right = r.Left + FWidth;
  return r;
}

// Copies the tree's bidi mode only when coParentBidiMode is set and the value differs, so the call
// can be repeated without raising Changed.
void TLazyTreeColumn::ParentBiDiModeChanged() {
  TBaseLazyTree_qn* t = Tree();
  if (t && FOptions.Contains(coParentBidiMode) && FBiDiMode != t->BiDiMode()) {
    FBiDiMode = t->BiDiMode();
    Changed(false);
  }
}

// Same rule as the bidi mode, applied to the colour under coParentColor.
void TLazyTreeColumn::ParentColorChanged() {
  TBaseLazyTree_qn* t = Tree();
  if (t && FOptions.Contains(coParentColor) && FColor != t->Color()) {
    FColor = t->Color();
    Changed(false);
  }
}

// FLastWidth holds the width before the last change, so calling this twice toggles. Example: after
// 80 becomes 120, the first call goes back to 80 and FLastWidth becomes 120.
void TLazyTreeColumn::RestoreLastWidth() {
  if (Owner()) Owner()->AnimatedResize(Index(), FLastWidth);
}

namespace {
// Repaints only when a window handle exists, so setters can run before the window is created.
void RepaintTree(TBaseLazyTree_qn* T) {
  if (T && T->HandleAllocated()) T->Invalidate();
}
}  // namespace

void TLazyTreeColumn::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Changed(false);
  RepaintTree(Tree());
}

void TLazyTreeColumn::SetBiDiMode(TBiDiMode Value) {
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  // An explicit bidi mode ends inheritance from the tree.
  FOptions.Exclude(coParentBidiMode);
  Changed(false);
  RepaintTree(Tree());
}

// The first call always applies, even with the same value, because it also turns on
// coUseCaptionAlignment. Only this column's part of the header is repainted, and Changed is not
// raised.
void TLazyTreeColumn::SetCaptionAlignment(TAlignment Value) {
  if (FOptions.Contains(coUseCaptionAlignment) && FCaptionAlignment == Value) return;
  FCaptionAlignment = Value;
  FOptions.Include(coUseCaptionAlignment);
  if (Owner()) Owner()->FHeader->Invalidate(this);
}

void TLazyTreeColumn::SetCheckBox(bool Value) {
  if (FCheckBox == Value) return;
  FCheckBox = Value;
  TBaseLazyTree_qn* t = Tree();
  // At design time, turning a check box on also turns on hoShowImages in the header options.
  if (Value && t && t->ComponentState().Contains(csDesigning))
    Owner()->FHeader->SetOptions(Owner()->FHeader->Options() + TVTHeaderOptions{hoShowImages});
  Changed(false);
}

void TLazyTreeColumn::SetCheckState(TCheckState Value) {
  if (FCheckState == Value) return;
  FCheckState = Value;
  Changed(false);
}

void TLazyTreeColumn::SetCheckType(TCheckType Value) {
  if (FCheckType == Value) return;
  FCheckType = Value;
  Changed(false);
}

void TLazyTreeColumn::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  // An explicit colour ends inheritance of the tree's colour.
  FOptions.Exclude(coParentColor);
  Changed(false);
  RepaintTree(Tree());
}

void TLazyTreeColumn::SetImageIndex(TImageIndex Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  Changed(false);
}

void TLazyTreeColumn::SetLayout(TVTHeaderColumnLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Changed(false);
}

void TLazyTreeColumn::SetMargin(Integer Value) {
  // Negative margins fall back to 4.
  if (Value < 0) Value = 4;
  if (FMargin == Value) return;
  FMargin = Value;
  Changed(false);
}

// The maximum is raised to at least MinWidth, and SetWidth then reclamps the current width to the
// new limit. There is no early return, so the same value still reclamps.
void TLazyTreeColumn::SetMaxWidth(Integer Value) {
  if (Value < FMinWidth) Value = FMinWidth;
  FMaxWidth = Value;
  SetWidth(FWidth);
}

// Clamped into [0, FMaxWidth] before the current width is reclamped.
void TLazyTreeColumn::SetMinWidth(Integer Value) {
  if (Value < 0) Value = 0;
  if (Value > FMaxWidth) Value = FMaxWidth;
  FMinWidth = Value;
  SetWidth(FWidth);
}

void TLazyTreeColumn::SetSpacing(Integer Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  Changed(false);
}

void TLazyTreeColumn::SetStyle(TLazyTreeColumnStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Changed(false);
}

void TLazyTreeColumn::SetText(const String& Value) {
  if (FText == Value) return;
  FText = Value;
  FCaptionText.clear();
  Changed(false);
}

// Only the flags that changed are acted on, split into those switched on and those switched off.
void TLazyTreeColumn::SetOptions(TVTColumnOptions Value) {
  if (FOptions == Value) return;
  TVTColumnOptions set = Value - FOptions, cleared = FOptions - Value;
  FOptions = Value;
  if (set.Contains(coParentBidiMode)) ParentBiDiModeChanged();
  if (set.Contains(coParentColor)) ParentColorChanged();
  // A column that becomes a spring starts with no fractional pixels carried from earlier header
  // resizes.
  if (set.Contains(coAutoSpring)) FSpringRest = 0;
  // Switching coFixed on a visible column changes the width of the fixed area, so the header is
  // rescaled and the fixed-area constraints apply again.
  if ((set + cleared).Contains(coFixed) && Value.Contains(coVisible) && Owner()) Owner()->FHeader->RescaleHeader();
  Changed(false);
  TBaseLazyTree_qn* t = Tree();
  // The tree is repainted only outside loading and tree updates, with a handle, and only when
  // visibility changed or colour inheritance was switched on; only a visibility change updates the
  // scroll bar.
  if (t && !t->ComponentState().Contains(csLoading) && t->UpdateCount() == 0 && t->HandleAllocated() &&
      ((set + cleared).Contains(coVisible) || set.Contains(coParentColor))) {
    t->Invalidate();
    if ((set + cleared).Contains(coVisible)) t->UpdateHorizontalScrollBar(false);
  }
}

void TLazyTreeColumn::SetPosition(TColumnPosition Value) {
  TLazyTreeColumns* o = Owner();
  // While loading, or without a collection, the raw position is stored without clamping;
  // FixPositions later builds the position array from these values.
  if (TreeLoading() || !o) {
    FPosition = Value;
    return;
  }
  // Example: with three columns, a requested position of 7 becomes 2.
  if (Value >= TColumnPosition(o->Count())) Value = TColumnPosition(o->Count() - 1);
  if (Value != FPosition) {
    // The array is resized to the column count before AdjustPosition reads it.
    o->InitializePositionArray();
    if (TBaseLazyTree_qn* t = Tree()) t->CancelEditNode();
    o->AdjustPosition(this, Value);
    Changed(false);
    if (o->UpdateCount() == 0 && Tree() && Tree()->HandleAllocated()) {
      o->FHeader->Invalidate(this);
      Tree()->Invalidate();
    }
  }
  // A column takes the fixed state of its neighbour, so the fixed columns
  // stay one block at the left.
  o->UpdatePositions(true);
  // The layout above has already refreshed FPosition, so the neighbour lookups use the new order.
  // Example: a fixed column moved to position 3 while position 2 is not fixed loses coFixed; an
  // unfixed column whose next neighbour is fixed gains coFixed.
  TColumnIndex neighbour = InvalidColumn;
  if (FOptions.Contains(coFixed) && FPosition > 0) neighbour = o->ColumnFromPosition(FPosition - 1);
  else neighbour = o->ColumnFromPosition(FPosition + 1);
  if (o->IsValidColumn(neighbour)) {
    bool fixed = o->Items(neighbour)->FOptions.Contains(coFixed);
    if (fixed != FOptions.Contains(coFixed))
      SetOptions(fixed ? FOptions + TVTColumnOptions{coFixed} : FOptions - TVTColumnOptions{coFixed});
  }
}

// While the header is scaling (hsScaling), the value is taken exactly, so RescaleHeader and
// ResizeColumns can set the widths they computed. Otherwise a visible fixed column is held within
// MinWidth and MaxWidth and also within the fixed-area percentages of the client width, after
// subtracting the other fixed columns (vfw - FWidth). Any other column is only held within
// MinWidth and MaxWidth.
void TLazyTreeColumn::SetWidth(Integer Value) {
  TLazyTreeColumns* o = Owner();
  TVTHeader* h = o ? o->FHeader : nullptr;
  TBaseLazyTree_qn* t = Tree();
  Integer newWidth = Value;
  if (!h || !h->FStates.Contains(hsScaling)) {
    if (h && t && FOptions.Contains(coVisible) && FOptions.Contains(coFixed)) {
      TVTFixedAreaConstraints* c = h->FFixedAreaConstraints.get();
      Integer cw = t->ClientWidth(), vfw = o->GetVisibleFixedWidth();
      Integer sumMax = 0, sumMin = 0;
      for (Integer i = 0; i < o->Count(); ++i) {
        TLazyTreeColumn* col = o->Items(i);
        if (col->FOptions.Contains(coVisible) && col->FOptions.Contains(coFixed)) {
          sumMax += col->FMaxWidth;
          sumMin += col->FMinWidth;
        }
      }
      // A maximum percentage lowers the summed minimum, and a minimum percentage raises the summed
      // maximum, so the percentages win over the columns' own limits.
      if (c->MaxWidthPercent() > 0) sumMin = std::min(cw * c->MaxWidthPercent() / 100, sumMin);
      if (c->MinWidthPercent() > 0) sumMax = std::max(cw * c->MinWidthPercent() / 100, sumMax);
      Integer upper = std::min(sumMax - (vfw - FWidth), FMaxWidth);
      Integer lower = std::max(sumMin - (vfw - FWidth), FMinWidth);
      newWidth = std::min(std::max(Value, lower), upper);
      if (c->MinWidthPercent() > 0) newWidth = std::max(cw * c->MinWidthPercent() / 100 - vfw + FWidth, newWidth);
      // Example: client width 500 with MaxWidthPercent 40 allows 200 for the fixed area. If
      // another fixed column is 120 and this one is 60, vfw is 180, so a request of 150 ends at
      // 200 - 180 + 60 = 80.
      if (c->MaxWidthPercent() > 0) newWidth = std::min(cw * c->MaxWidthPercent() / 100 - vfw + FWidth, newWidth);
    } else {
      newWidth = std::min(std::max(Value, FMinWidth), FMaxWidth);
    }
  }
  // An unchanged width returns before FLastWidth is touched, so RestoreLastWidth still finds the
  // older width.
  if (newWidth == FWidth) return;
  FLastWidth = FWidth;
  // FBonusPixel survives only while ResizeColumns applies its widths (hsResizing); it marks which
  // columns got the odd pixels.
  if (!h || !h->FStates.Contains(hsResizing)) FBonusPixel = false;
  // The auto-size column's width is not stored here: under hoAutoResize, AdjustAutoSize gives it
  // whatever client width the other columns leave.
  bool autoSized = h && h->FOptions.Contains(hoAutoResize) && o && Index() == h->FAutoSizeIndex;
  if (!autoSized) {
    FWidth = newWidth;
    if (o) o->UpdatePositions(false);
  }
  // Auto-size and the resize event run only outside loading and outside a collection update.
  if (t && !t->ComponentState().Contains(csLoading) && o && o->UpdateCount() == 0) {
    if (h->FOptions.Contains(hoAutoResize)) o->AdjustAutoSize(Index());
    t->DoColumnResize(Index());
  }
}

// Text and hint are also streamed as the extra properties WideText and WideHint, and each is
// written only when it is non-empty.
void TLazyTreeColumn::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  Filer->DefineProperty(
      u"WideText", [this](TReader* R) { ReadText(R); }, [this](TWriter* W) { WriteText(W); }, !FText.empty());
  Filer->DefineProperty(
      u"WideHint", [this](TReader* R) { ReadHint(R); }, [this](TWriter* W) { WriteHint(W); }, !FHint.empty());
}

void TLazyTreeColumn::ReadText(TReader* Reader) {
  // 8-bit strings of older forms and wide strings alike.
  SetText(Reader->ReadString());
}

void TLazyTreeColumn::WriteText(TWriter* Writer) { Writer->WriteWideString(FText); }

// Stored straight into the field, so reading a hint raises no Changed.
void TLazyTreeColumn::ReadHint(TReader* Reader) { FHint = Reader->ReadString(); }

void TLazyTreeColumn::WriteHint(TWriter* Writer) { Writer->WriteWideString(FHint); }

// ---------------------------------------------------------------------------
// TLazyTreeColumns

TLazyTreeColumns::TLazyTreeColumns(TVTHeader* AOwner)
    : TCollection(AOwner->Treeview()->GetColumnClass()), FHeader(AOwner) {}

// FClearing is set first so that each column's BeforeDestruction skips its index bookkeeping while
// the items are freed.
TLazyTreeColumns::~TLazyTreeColumns() {
  FClearing = true;
  TCollection::Clear();
}

// Marks the collection as clearing, so the columns freed during destruction skip their index
// adjustments.
void TLazyTreeColumns::BeforeDestruction() {
  FClearing = true;
  inherited::BeforeDestruction();
}

TBaseLazyTree_qn* TLazyTreeColumns::Tree() const { return FHeader->Treeview(); }

TPersistent* TLazyTreeColumns::GetOwner() { return FHeader; }

TLazyTreeColumn* TLazyTreeColumns::Add() { return static_cast<TLazyTreeColumn*>(TCollection::Add()); }

// An empty collection returns at once. With FClearing set, the items skip their own index fixes,
// and every stored index is reset here in one pass instead.
void TLazyTreeColumns::Clear() {
  if (Count() == 0) return;
  FClearing = true;
  try {
    Tree()->CancelEditNode();
    // No gesture outlives the columns it works on.
    if (FHeader->FStates.Contains(hsDragging)) FHeader->EndColumnDrag();
    // Any pending or active drag, width track or height track is ended, and the mouse capture is
    // released only when the tree window holds it.
    if (!(FHeader->FStates * THeaderStates{hsDragPending, hsColumnWidthTracking, hsColumnWidthTrackPending,
                                            hsHeightTracking, hsHeightTrackPending})
             .Empty()) {
      FHeader->FStates -= THeaderStates{hsDragPending, hsColumnWidthTracking, hsColumnWidthTrackPending,
                                        hsHeightTracking, hsHeightTrackPending};
      if (Tree()->HandleAllocated() && GetCapture() == Tree()->Handle()) ReleaseCapture();
    }
    FHoverIndex = FDownIndex = FTrackIndex = FClickIndex = FDragIndex = FDropTarget = NoColumn;
    FCheckBoxHit = false;
    // While the header reads its columns (hsLoading), the auto-size, main and sort indices are
    // kept, because they were read for the columns that are about to be loaded.
    if (!FHeader->FStates.Contains(hsLoading)) {
      FHeader->FAutoSizeIndex = NoColumn;
      FHeader->FMainColumn = NoColumn;
      FHeader->FSortColumn = NoColumn;
    }
    // The focused column survives only while the tree itself is loading.
    if (!Tree()->ComponentState().Contains(csLoading)) Tree()->FFocusedColumn = NoColumn;
    TCollection::Clear();
    FPositionToIndex.clear();
  } catch (...) {
    FClearing = false;
    throw;
  }
  FClearing = false;
}

// Once the inherited copy has rebuilt the items, the source's order is copied too and laid out
// with Force, which also ends any pending position fix.
void TLazyTreeColumns::Assign(TPersistent* Source) {
  inherited::Assign(Source);
  if (auto* s = dynamic_cast<TLazyTreeColumns*>(Source)) {
    FPositionToIndex = s->FPositionToIndex;
    FNeedPositionsFix = false;
    UpdatePositions(true);
  }
}

// Counts must match, then the position arrays, then each pair of columns with the same index.
bool TLazyTreeColumns::Equals(TLazyTreeColumns* Other) {
  if (!Other || Count() != Other->Count()) return false;
  // Arrays of different lengths differ; comparing over this array's length
  // alone would read past a shorter one.
  if (FPositionToIndex != Other->FPositionToIndex) return false;
  for (Integer i = 0; i < Count(); ++i)
    if (!Items(i)->Equals(Other->Items(i))) return false;
  return true;
}

// Deleting or extracting the focused column clears the tree's focus column, except while loading.
void TLazyTreeColumns::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  if ((Action == TCollectionNotification::cnExtracting || Action == TCollectionNotification::cnDeleting) &&
      !Tree()->ComponentState().Contains(csLoading) && Item->Index() == Tree()->FFocusedColumn)
    Tree()->FFocusedColumn = NoColumn;
  // Outside an update the collection's Update follows at once.
  FAppended = Action == TCollectionNotification::cnAdded && UpdateCount() == 0 && Item->Index() == Count() - 1 &&
              FPositionToIndex.size() + 1 == size_t(Count());
  inherited::Notify(Item, Action);
}

void TLazyTreeColumns::Update(TCollectionItem* Item) {
  // The appended flag is read and reset at once, so it applies only to the Update that follows its
  // Notify.
  const bool appended = std::exchange(FAppended, false);
  InitializePositionArray();
  TBaseLazyTree_qn* t = Tree();
  bool loading = t->ComponentState().Contains(csLoading);
  // A column still at the position it was laid out at moved none before it,
  // and an added one none at all: laying out every column at each change
  // made adding them one by one quadratic.
  auto* column = static_cast<TLazyTreeColumn*>(Item);
  // While the tree loads, a single FixPositions later replaces the per-change layout. An appended
  // column lays out only the last position, and a column still at its recorded slot lays out from
  // there; any other change lays out every column. Example: adding 100 columns one at a time walks
  // about 100 positions instead of about 5000.
  if (loading) FNeedPositionsFix = true;
  else if (appended) UpdatePositionsFrom(TColumnPosition(Count() - 1));
  else if (column && column->FPosition < FPositionToIndex.size() &&
           FPositionToIndex[column->FPosition] == column->Index())
    UpdatePositionsFrom(column->FPosition);
  else UpdatePositions(false);
  // The main column becomes 0 once any column exists and none is set.
  if (Count() > 0 && FHeader->FMainColumn < 0) FHeader->FMainColumn = 0;
  if (!loading && !FHeader->FStates.Contains(hsLoading)) {
    if (FHeader->FOptions.Contains(hoAutoResize)) AdjustAutoSize(InvalidColumn);
    // A change to one item repaints only that column. A change to the whole collection (null item)
    // updates the scroll bar and repaints header and tree, and only when a handle exists.
    if (Item) {
      FHeader->Invalidate(static_cast<TLazyTreeColumn*>(Item));
    } else if (t->HandleAllocated()) {
      t->UpdateHorizontalScrollBar(false);
      FHeader->Invalidate(nullptr);
      t->Invalidate();
    }
    if (!t->ComponentState().Contains(csUpdating)) t->UpdateDesigner();
  }
}

// When the array grows, each new slot holds its own index, so new columns go to the end positions.
// When it shrinks, the array is cut to the count, and any entry naming an index no longer present
// is lowered by one on each pass until every entry is below the count.
void TLazyTreeColumns::InitializePositionArray() {
  size_t count = size_t(Count());
  if (FPositionToIndex.size() == count) return;
  size_t old = FPositionToIndex.size();
  if (count > old) {
    FPositionToIndex.resize(count);
    for (size_t i = old; i < count; ++i) FPositionToIndex[i] = TColumnIndex(i);
  } else {
    FPositionToIndex.resize(count);
    bool changed = true;
    while (changed) {
      changed = false;
      for (TColumnIndex& e : FPositionToIndex)
        if (e >= TColumnIndex(count)) {
          --e;
          changed = true;
        }
    }
  }
}

// Entries between the old and the new position slide one place toward the old one, and the
// column's index goes into the freed slot. Example: [0,1,2,3] with the column at position 1 moved
// to 3 becomes [0,2,3,1]. FPosition itself is left to the next layout; a position out of range, or
// the same position, changes nothing.
void TLazyTreeColumns::AdjustPosition(TLazyTreeColumn* Column, TColumnPosition Position) {
  TColumnPosition old = Column->FPosition;
  if (Position == old || old >= FPositionToIndex.size() || Position >= FPositionToIndex.size()) return;
  if (Position > old) {
    for (TColumnPosition p = old; p < Position; ++p) FPositionToIndex[p] = FPositionToIndex[p + 1];
  } else {
    for (TColumnPosition p = old; p > Position; --p) FPositionToIndex[p] = FPositionToIndex[p - 1];
  }
  FPositionToIndex[Position] = Column->Index();
}

// Only removals (NewIndex -1) are handled: the entry is erased and higher indices drop by one.
// Example: [2,0,1] after removing index 0 becomes [1,0].
void TLazyTreeColumns::IndexChanged(Integer OldIndex, Integer NewIndex) {
  if (NewIndex != -1) return;
  auto it = std::find(FPositionToIndex.begin(), FPositionToIndex.end(), OldIndex);
  if (it == FPositionToIndex.end()) return;
  FPositionToIndex.erase(it);
  for (TColumnIndex& e : FPositionToIndex)
    if (e > OldIndex) --e;
}

// Skipped while a position fix is pending, and inside a collection update unless forced.
void TLazyTreeColumns::UpdatePositions(bool Force) {
  if (FNeedPositionsFix || (!Force && UpdateCount() > 0)) return;
  LayOutFrom(0, 0);
}

// Walks the array from First, giving each valid column its position and the running left edge.
// Hidden columns get a left edge but add no width. Example: widths 50, 30 (hidden) and 40 give
// lefts 0, 50 and 50.
void TLazyTreeColumns::LayOutFrom(size_t First, Integer Left, bool StopWhenPlaced) {
  size_t p = First;
  for (; p < FPositionToIndex.size(); ++p) {
    TColumnIndex i = FPositionToIndex[p];
    if (!IsValidColumn(i)) continue;
    TLazyTreeColumn* c = Items(i);
    // The rest were placed by the last lay-out and nothing before moved them.
    if (StopWhenPlaced && p > First && c->FPosition == TColumnPosition(p) && c->FLeft == Left) break;
    c->FPosition = TColumnPosition(p);
    c->FLeft = Left;
    if (c->FOptions.Contains(coVisible)) Left += c->FWidth;
  }
  // Counts the positions walked, with relaxed atomic ordering because the count is only a tally.
  if (p > First) FColumnsLaidOut.fetch_add(Int64(p - First), std::memory_order_relaxed);
}

// Starts the running left edge from the column just before First: its left plus its width if
// visible. Example: left 50, width 40 and visible gives a start of 90. When First lies past the
// array, or the predecessor is invalid, every column is laid out instead.
void TLazyTreeColumns::UpdatePositionsFrom(TColumnPosition First) {
  if (FNeedPositionsFix || UpdateCount() > 0) return;
  if (First == 0) {
    LayOutFrom(0, 0, true);
    return;
  }
  if (First > FPositionToIndex.size() || !IsValidColumn(FPositionToIndex[First - 1])) {
    UpdatePositions(false);
    return;
  }
  TLazyTreeColumn* before = Items(FPositionToIndex[First - 1]);
  LayOutFrom(First, before->FLeft + (before->FOptions.Contains(coVisible) ? before->FWidth : 0), true);
}

// Rebuilds the array from each column's stored FPosition. Out-of-range positions are ignored, and
// their slots keep the entries InitializePositionArray gave them. The pending flag is then cleared
// and the columns are laid out.
void TLazyTreeColumns::FixPositions() {
  InitializePositionArray();
  for (Integer i = 0; i < Count(); ++i) {
    TColumnPosition p = Items(i)->FPosition;
    if (p < FPositionToIndex.size()) FPositionToIndex[p] = i;
  }
  FNeedPositionsFix = false;
  UpdatePositions(true);
}

void TLazyTreeColumns::ReorderColumns(bool RTL) {
  InitializePositionArray();
  Integer n = Count();
  // Right to left reverses the order. Example: three columns give [2,1,0]; otherwise the order
  // follows the indices.
  for (Integer p = 0; p < n; ++p) FPositionToIndex[size_t(p)] = RTL ? n - 1 - p : p;
  UpdatePositions(true);
}

Integer TLazyTreeColumns::GetVisibleFixedWidth() {
  Integer sum = 0;
  for (Integer i = 0; i < Count(); ++i) {
    TLazyTreeColumn* c = Items(i);
    if (c->FOptions.Contains(coVisible) && c->FOptions.Contains(coFixed)) sum += c->FWidth;
  }
  return sum;
}

// The average width of the visible unfixed columns, rounded to nearest; with none of them, the
// tree's indent. Example: widths 100 and 51 give 75.5, which rounds to 76.
Integer TLazyTreeColumns::GetScrollWidth() {
  Integer sum = 0, n = 0;
  for (Integer i = 0; i < Count(); ++i) {
    TLazyTreeColumn* c = Items(i);
    if (c->FOptions.Contains(coVisible) && !c->FOptions.Contains(coFixed)) {
      sum += c->FWidth;
      ++n;
    }
  }
  if (n == 0) return Integer(Tree()->Indent());
  return Integer(std::nearbyint(double(sum) / n));
}

// The right edge of the last visible column in position order; a hidden last column falls back to
// the previous visible one, and with no visible column the result is 0.
Integer TLazyTreeColumns::TotalWidth() {
  if (Count() == 0) return 0;
  TColumnIndex last = ColumnFromPosition(TColumnPosition(FPositionToIndex.size() - 1));
  if (!IsValidColumn(last)) return 0;
  if (!Items(last)->FOptions.Contains(coVisible)) last = GetPreviousVisibleColumn(last);
  if (!IsValidColumn(last)) return 0;
  return Items(last)->FLeft + Items(last)->FWidth;
}

// A position past the array gives NoColumn.
TColumnIndex TLazyTreeColumns::ColumnFromPosition(TColumnPosition PositionIndex) {
  if (PositionIndex >= FPositionToIndex.size()) return NoColumn;
  return FPositionToIndex[PositionIndex];
}

// Points left of or above the tree, or below its height, give InvalidColumn. The widths of the
// visible columns are summed in position order, and the first column whose right edge passes X
// wins. Relative mode removes the scroll offset only for points past the fixed area. Example:
// widths 50 and 40 with X = 60 give the second column.
TColumnIndex TLazyTreeColumns::ColumnFromPosition(const TPoint& P, bool Relative) {
  TBaseLazyTree_qn* t = Tree();
  if (P.X < 0 || P.Y < 0 || P.Y > t->Height()) return InvalidColumn;
  Integer sum = (Relative && P.X > GetVisibleFixedWidth()) ? -t->FEffectiveOffsetX : 0;
  if (t->UseRightToLeftAlignment()) sum += t->ComputeRTLOffset(true);
  for (TColumnIndex i : FPositionToIndex) {
    TLazyTreeColumn* c = Items(i);
    if (!c->FOptions.Contains(coVisible)) continue;
    sum += c->FWidth;
    if (P.X < sum) return i;
  }
  return InvalidColumn;
}

// Same walk as the hit test, but it also returns the column's edges and checks no Y range; here a
// point exactly at the fixed width already counts as scrolled.
TColumnIndex TLazyTreeColumns::GetColumnAndBounds(const TPoint& P, Integer& ColumnLeft, Integer& ColumnRight,
                                                  bool Relative) {
  TBaseLazyTree_qn* t = Tree();
  Integer sum = (Relative && P.X >= GetVisibleFixedWidth()) ? -t->FEffectiveOffsetX : 0;
  if (t->UseRightToLeftAlignment()) sum += t->ComputeRTLOffset(true);
  for (TColumnIndex i : FPositionToIndex) {
    TLazyTreeColumn* c = Items(i);
    if (!c->FOptions.Contains(coVisible)) continue;
    if (P.X >= sum && P.X < sum + c->FWidth) {
      ColumnLeft = sum;
      ColumnRight = sum + c->FWidth;
      return i;
    }
    sum += c->FWidth;
  }
  return InvalidColumn;
}

// NoColumn, or any invalid index, yields the whole client width. Otherwise the column's scrolled
// left edge is used, moved by the right-to-left offset when that alignment is active.
void TLazyTreeColumns::GetColumnBounds(TColumnIndex Column, Integer& Left, Integer& Right) {
  TBaseLazyTree_qn* t = Tree();
  if (Column <= NoColumn || !IsValidColumn(Column)) {
    Left = 0;
    Right = t->ClientWidth();
    return;
  }
  Left = Items(Column)->Left();
  Right = Left + Items(Column)->FWidth;
  if (t->UseRightToLeftAlignment()) {
    Integer o = t->ComputeRTLOffset(true);
    Left += o;
    Right += o;
  }
}

// The first position's column, visible or not; an empty array gives InvalidColumn.
TColumnIndex TLazyTreeColumns::GetFirstColumn() {
  return FPositionToIndex.empty() ? InvalidColumn : FPositionToIndex[0];
}

// Works through the column's own FPosition, so the result is correct only after a layout.
TColumnIndex TLazyTreeColumns::GetNextColumn(TColumnIndex Column) {
  if (Column < 0 || !IsValidColumn(Column)) return InvalidColumn;
  TColumnPosition p = Items(Column)->FPosition + 1;
  return p < FPositionToIndex.size() ? FPositionToIndex[p] : InvalidColumn;
}

TColumnIndex TLazyTreeColumns::GetPreviousColumn(TColumnIndex Column) {
  if (Column < 0 || !IsValidColumn(Column)) return InvalidColumn;
  TColumnPosition p = Items(Column)->FPosition;
  return p > 0 && p - 1 < FPositionToIndex.size() ? FPositionToIndex[p - 1] : InvalidColumn;
}

namespace {
// Visible, and with ConsiderAllowFocus also focusable.
bool Qualifies(TLazyTreeColumn* C, bool ConsiderAllowFocus) {
  return C->Options().Contains(coVisible) && (!ConsiderAllowFocus || C->Options().Contains(coAllowFocus));
}
}  // namespace

TColumnIndex TLazyTreeColumns::GetFirstVisibleColumn(bool ConsiderAllowFocus) {
  for (TColumnIndex i : FPositionToIndex)
    if (Qualifies(Items(i), ConsiderAllowFocus)) return i;
  return InvalidColumn;
}

TColumnIndex TLazyTreeColumns::GetLastVisibleColumn(bool ConsiderAllowFocus) {
  for (auto it = FPositionToIndex.rbegin(); it != FPositionToIndex.rend(); ++it)
    if (Qualifies(Items(*it), ConsiderAllowFocus)) return *it;
  return InvalidColumn;
}

TColumnIndex TLazyTreeColumns::GetNextVisibleColumn(TColumnIndex Column, bool ConsiderAllowFocus) {
  for (Column = GetNextColumn(Column); Column != InvalidColumn; Column = GetNextColumn(Column))
    if (Qualifies(Items(Column), ConsiderAllowFocus)) return Column;
  return InvalidColumn;
}

TColumnIndex TLazyTreeColumns::GetPreviousVisibleColumn(TColumnIndex Column, bool ConsiderAllowFocus) {
  for (Column = GetPreviousColumn(Column); Column != InvalidColumn; Column = GetPreviousColumn(Column))
    if (Qualifies(Items(Column), ConsiderAllowFocus)) return Column;
  return InvalidColumn;
}

TColumnsArray TLazyTreeColumns::GetVisibleColumns() {
  TColumnsArray result;
  for (TColumnIndex i : FPositionToIndex)
    if (Items(i)->FOptions.Contains(coVisible)) result.push_back(Items(i));
  return result;
}

// The first parameter is not read. An auto-size index out of range falls back to the last index,
// not the last position. The column receives the client width (the full width without a handle)
// minus every other visible column, clamped to its limits. Example: client width 500 with others
// of 120 and 80 gives 300.
void TLazyTreeColumns::AdjustAutoSize(TColumnIndex, bool Force) {
  if (Count() == 0) return;
  TColumnIndex index = FHeader->FAutoSizeIndex;
  if (index < 0 || index >= Count()) index = Count() - 1;
  TBaseLazyTree_qn* t = Tree();
  Integer value = t->HandleAllocated() ? t->ClientWidth() : t->Width();
  for (Integer i = 0; i < Count(); ++i)
    if (i != index && Items(i)->FOptions.Contains(coVisible)) value -= Items(i)->FWidth;
  TLazyTreeColumn* c = Items(index);
  value = std::min(std::max(value, c->FMinWidth), c->FMaxWidth);
  // Force writes and notifies even when the width is unchanged. FWidth is set directly, so
  // SetWidth's auto-size handling does not run again.
  if (!Force && value == c->FWidth) return;
  c->FWidth = value;
  UpdatePositions(false);
  // The Updating/Updated bracket is added only when the tree is not already updating.
  bool updating = t->ComponentState().Contains(csUpdating);
  if (!updating) t->Updating();
  t->DoColumnResize(index);
  if (!updating) t->Updated();
}

// The target is clamped to the column's limits, and an unchanged width returns. The animation
// scrolls the header strip and the client area to the right of the column in 32 steps of a
// thirty-second of the change; SetWidth then sets the exact width. Example: 100 to 164 scrolls 2
// pixels 32 times, while 100 to 120 gives a step of 0 and no animation.
void TLazyTreeColumns::AnimatedResize(TColumnIndex Column, Integer NewWidth) {
  if (!IsValidColumn(Column)) return;
  TLazyTreeColumn* c = Items(Column);
  NewWidth = std::min(std::max(NewWidth, c->FMinWidth), c->FMaxWidth);
  if (NewWidth == c->FWidth) return;
  TBaseLazyTree_qn* t = Tree();
  if (!FHeader->FOptions.Contains(hoDisableAnimatedResize) && !c->FOptions.Contains(coDisableAnimatedResize) &&
      t->HandleAllocated()) {
    Integer step = (NewWidth - c->FWidth) / 32;
    HDC dc = GetWindowDC(t->Handle());
    try {
      TRect header = t->FHeaderRect;
      TRect clip = header;
      clip.Top = header.Bottom;
      clip.Bottom = header.Bottom + t->ClientHeight();
      clip.Right = header.Left + t->ClientWidth();
      clip.Left += c->FLeft + c->FWidth;
      TRect scroll = header;
      scroll.Left = clip.Left;
      scroll.Right = clip.Right;
      // When growing, the strip that opens is first filled with the tree colour; when shrinking,
      // both rectangles start step pixels further left, step being negative.
      if (step > 0) {
        TRect band(clip.Left, clip.Top, clip.Left + step, clip.Bottom);
        HBRUSH brush = CreateSolidBrush(ColorToRGB(t->Color()));
        FillRect(dc, &band, brush);
        DeleteObject(brush);
      } else {
        clip.Left += step;
        scroll.Left += step;
      }
      for (int i = 0; i < 32 && step != 0; ++i) {
        ScrollDC(dc, step, 0, &scroll, &scroll, nullptr, nullptr);
        scroll.Left += step;
        ScrollDC(dc, step, 0, &clip, &clip, nullptr, nullptr);
        clip.Left += step;
        Sleep(1);
      }
    } catch (...) {
      // The window DC is released on both the normal and the exception path.
      ReleaseDC(t->Handle(), dc);
      throw;
    }
    ReleaseDC(t->Handle(), dc);
  }
  c->SetWidth(NewWidth);
}

// Resizable and visible is the default answer, and the tree's event may change it.
bool TLazyTreeColumns::CanSplitterResize(TPoint P, TColumnIndex Column) {
  bool allowed = IsValidColumn(Column) && Items(Column)->FOptions.Contains(coResizable) &&
                 Items(Column)->FOptions.Contains(coVisible);
  DoCanSplitterResize(P, Column, allowed);
  return allowed;
}

void TLazyTreeColumns::DoCanSplitterResize(TPoint P, TColumnIndex Column, bool& Allowed) {
  TBaseLazyTree_qn* t = Tree();
  if (Assigned(t->OnCanSplitterResizeColumn)) t->OnCanSplitterResizeColumn(FHeader, P, Column, Allowed);
}

// ---------------------------------------------------------------------------
// Fixed-area constraints

TPersistent* TVTFixedAreaConstraints::GetOwner() { return FHeader; }

// Indices 0 to 2 pick max height, max width and min height; any other index picks min width.
TVTConstraintPercent TVTFixedAreaConstraints::GetConstraint(Integer Index) const {
  switch (Index) {
    case 0: return FMaxHeightPercent;
    case 1: return FMaxWidthPercent;
    case 2: return FMinHeightPercent;
    default: return FMinWidthPercent;
  }
}

// A maximum of 0 means no maximum, so minimums are checked only against a nonzero maximum.
// Example: setting MaxWidthPercent to 30 while the minimum is 50 lowers the minimum to 30, and
// setting the minimum to 60 under a maximum of 40 raises the maximum to 60. Change fires only on a
// real change.
void TVTFixedAreaConstraints::SetConstraints(Integer Index, TVTConstraintPercent Value) {
  switch (Index) {
    case 0:
      if (Value == FMaxHeightPercent) return;
      FMaxHeightPercent = Value;
      if (Value > 0 && Value < FMinHeightPercent) FMinHeightPercent = Value;
      break;
    case 1:
      if (Value == FMaxWidthPercent) return;
      FMaxWidthPercent = Value;
      if (Value > 0 && Value < FMinWidthPercent) FMinWidthPercent = Value;
      break;
    case 2:
      if (Value == FMinHeightPercent) return;
      FMinHeightPercent = Value;
      if (FMaxHeightPercent > 0 && Value > FMaxHeightPercent) FMaxHeightPercent = Value;
      break;
    default:
      if (Value == FMinWidthPercent) return;
      FMinWidthPercent = Value;
      if (FMaxWidthPercent > 0 && Value > FMaxWidthPercent) FMaxWidthPercent = Value;
      break;
  }
  Change();
}

void TVTFixedAreaConstraints::Change() {
  if (OnChange) OnChange(this);
}

void TVTFixedAreaConstraints::Assign(TPersistent* Source) {
  // Copies all four percentages, then fires one Change.
  if (auto* s = dynamic_cast<TVTFixedAreaConstraints*>(Source)) {
    FMaxHeightPercent = s->FMaxHeightPercent;
    FMaxWidthPercent = s->FMaxWidthPercent;
    FMinHeightPercent = s->FMinHeightPercent;
    FMinWidthPercent = s->FMinWidthPercent;
    Change();
    return;
  }
  inherited::Assign(Source);
}

// ---------------------------------------------------------------------------
// TVTHeader

TVTHeader::TVTHeader(TBaseLazyTree_qn* AOwner) : FOwner(AOwner) {
  FFont.reset(new TFont);
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  FImageChangeLink.reset(new TChangeLink);
  FImageChangeLink->OnChange = [this](TObject* Sender) { ImageListChange(Sender); };
  FDragImage.reset(new TVTDragImage(AOwner));
  FDragImage->SetTransparency(140);
  FDragImage->SetPreBlendBias(-50);
  FDragImage->SetPostBlendBias(0);
  FDragImage->SetFade(false);
  FFixedAreaConstraints.reset(new TVTFixedAreaConstraints(this));
  FFixedAreaConstraints->OnChange = [this](TObject* Sender) { FixedAreaConstraintsChanged(Sender); };
  // A creatable columns class other than the base one is instantiated through its class reference;
  // otherwise the base collection is created.
  TClass cls = GetColumnsClass();
  if (cls != TLazyTreeColumns::StaticClass() && cls->CanCreate())
    FColumns.reset(static_cast<TLazyTreeColumns*>(cls->Create(this)));
  else
    FColumns.reset(new TLazyTreeColumns(this));
}

TVTHeader::~TVTHeader() {
  // The image change link is unregistered only when it has a sender; the columns are freed in the
  // body, before the members are destroyed.
  if (FImages) FImageChangeLink->Sender() ? FImages->UnRegisterChanges(FImageChangeLink.get()) : void();
  FColumns.reset();
}

TPersistent* TVTHeader::GetOwner() { return FOwner; }

bool TVTHeader::TreeLoading() const { return FOwner->ComponentState().Contains(csLoading); }

// Copied through the setters so clamping and repaints apply, and the header is then rescaled so
// the copied constraints take effect.
void TVTHeader::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TVTHeader*>(Source);
  if (!s) {
    inherited::Assign(Source);
    return;
  }
  SetAutoSizeIndex(s->AutoSizeIndex());
  SetBackground(s->Background());
  SetColumns(s->Columns());
  SetFont(s->Font());
  SetFixedAreaConstraints(s->FixedAreaConstraints());
  SetHeight(s->Height());
  SetImages(s->Images());
  SetMainColumn(s->MainColumn());
  SetOptions(s->Options());
  SetParentFont(s->ParentFont());
  FPopupMenu = s->PopupMenu();
  SetSortColumn(s->SortColumn());
  SetSortDirection(s->SortDirection());
  SetStyle(s->Style());
  RescaleHeader();
}

// The font is scaled only when it is not inherited from the tree. Example: M = 144 and D = 96 turn
// a height of 20 into 30.
void TVTHeader::ChangeScale(Integer M, Integer D) {
  if (!FParentFont) FFont->SetSize(MulDivI(FFont->Size(), M, D));
  SetHeight(MulDivI(FHeight, M, D));
}

// Finds the column whose right border (left border when right to left) is under P and can be
// resized, stores it in FTrackIndex and its opposite edge in FTrackPoint. Visible columns are
// walked from the far end of the scroll range. Fixed columns add the offset back because they do
// not scroll; unfixed ones count only beyond the fixed area. Example: range 200, offset 0 and last
// column width 80 put the first border at 200, hit for X between 197 and 205.
bool TVTHeader::DetermineSplitterIndex(const TPoint& P) {
  FColumns->FTrackIndex = NoColumn;
  if (FColumns->Count() == 0) return false;
  TBaseLazyTree_qn* t = FOwner;
  Integer vfw = FColumns->GetVisibleFixedWidth();
  Integer offset = t->FEffectiveOffsetX;
  auto near = [&](TLazyTreeColumn* c, Integer split, Integer left, Integer right) {
    if (c->FOptions.Contains(coFixed)) {
      Integer sp = split + offset;
      return sp - left < P.X && P.X < sp + right;
    }
    return P.X > vfw && split - left < P.X && P.X < split + right;
  };
  if (!t->UseRightToLeftAlignment()) {
    Integer split = t->FRangeX - offset;
    for (auto it = FColumns->FPositionToIndex.rbegin(); it != FColumns->FPositionToIndex.rend(); ++it) {
      TLazyTreeColumn* c = FColumns->Items(*it);
      if (!c->FOptions.Contains(coVisible)) continue;
      if (near(c, split, 3, 5) && FColumns->CanSplitterResize(P, *it)) {
        FColumns->FTrackIndex = *it;
        FTrackPoint = TPoint(split - c->FWidth + (c->FOptions.Contains(coFixed) ? offset : 0), P.Y);
        return true;
      }
      split -= c->FWidth;
    }
  } else {
    Integer split = -offset;
    // When the client is wider than the scroll range, right-to-left columns begin shifted right by
    // the surplus.
    if (t->ClientWidth() > t->FRangeX) split += t->ClientWidth() - t->FRangeX;
    for (TColumnIndex i : FColumns->FPositionToIndex) {
      TLazyTreeColumn* c = FColumns->Items(i);
      if (!c->FOptions.Contains(coVisible)) continue;
      if (near(c, split, 5, 3) && FColumns->CanSplitterResize(P, i)) {
        FColumns->FTrackIndex = i;
        FTrackPoint = TPoint(split + c->FWidth + (c->FOptions.Contains(coFixed) ? offset : 0), P.Y);
        return true;
      }
      split += c->FWidth;
    }
  }
  return false;
}

void TVTHeader::DoAfterAutoFitColumn(TColumnIndex Column) {
  if (Assigned(FOwner->OnAfterAutoFitColumn)) FOwner->OnAfterAutoFitColumn(this, Column);
}

void TVTHeader::DoAfterColumnWidthTracking(TColumnIndex Column) {
  if (Assigned(FOwner->OnAfterColumnWidthTracking)) FOwner->OnAfterColumnWidthTracking(this, Column);
}

void TVTHeader::DoAfterHeightTracking() {
  if (Assigned(FOwner->OnAfterHeaderHeightTracking)) FOwner->OnAfterHeaderHeightTracking(this);
}

bool TVTHeader::DoBeforeAutoFitColumn(TColumnIndex Column, TSmartAutoFitType SmartAutoFitType) {
  bool allowed = true;
  if (Assigned(FOwner->OnBeforeAutoFitColumn)) FOwner->OnBeforeAutoFitColumn(this, Column, SmartAutoFitType, allowed);
  return allowed;
}

void TVTHeader::DoBeforeColumnWidthTracking(TColumnIndex Column, TShiftState Shift) {
  if (Assigned(FOwner->OnBeforeColumnWidthTracking)) FOwner->OnBeforeColumnWidthTracking(this, Column, Shift);
}

void TVTHeader::DoBeforeHeightTracking(TShiftState Shift) {
  if (Assigned(FOwner->OnBeforeHeaderHeightTracking)) FOwner->OnBeforeHeaderHeightTracking(this, Shift);
}

void TVTHeader::DoCanSplitterResize(TPoint P, bool& Allowed) {
  if (Assigned(FOwner->OnCanSplitterResizeHeader)) FOwner->OnCanSplitterResizeHeader(this, P, Allowed);
}

bool TVTHeader::DoColumnWidthDblClickResize(TColumnIndex Column, TPoint P, TShiftState Shift) {
  bool allowed = true;
  if (Assigned(FOwner->OnColumnWidthDblClickResize)) FOwner->OnColumnWidthDblClickResize(this, Column, Shift, P, allowed);
  return allowed;
}

bool TVTHeader::DoColumnWidthTracking(TColumnIndex Column, TShiftState Shift, TPoint& TrackPoint, TPoint P) {
  bool allowed = true;
  if (Assigned(FOwner->OnColumnWidthTracking)) FOwner->OnColumnWidthTracking(this, Column, Shift, TrackPoint, P, allowed);
  return allowed;
}

TPopupMenu* TVTHeader::DoGetPopupMenu(TColumnIndex Column, TPoint Position) {
  TPopupMenu* menu = nullptr;
  bool askParent = true;
  // The handler may supply a menu; with no handler, or one that leaves the menu unset, the result
  // is null.
  if (Assigned(FOwner->OnGetPopupMenu)) FOwner->OnGetPopupMenu(FOwner, nullptr, Column, Position, askParent, menu);
  return menu;
}

bool TVTHeader::DoHeightTracking(TPoint& P, TShiftState Shift) {
  bool allowed = true;
  if (Assigned(FOwner->OnHeaderHeightTracking)) FOwner->OnHeaderHeightTracking(this, P, Shift, allowed);
  return allowed;
}

bool TVTHeader::DoHeightDblClickResize(TPoint& P, TShiftState Shift) {
  bool allowed = true;
  if (Assigned(FOwner->OnHeaderHeightDblClickResize)) FOwner->OnHeaderHeightDblClickResize(this, P, Shift, allowed);
  return allowed;
}

void TVTHeader::DoSetSortColumn(TColumnIndex Value) {
  // The value is clamped to [NoColumn, Count() - 1]. The old and the new sort column are
  // repainted, and the tree is sorted under auto sort outside tree updates.
  Value = std::min(std::max(Value, NoColumn), FColumns->Count() - 1);
  if (Value == FSortColumn) return;
  if (FSortColumn >= 0) Invalidate(FColumns->Items(FSortColumn));
  FSortColumn = Value;
  if (FSortColumn >= 0) Invalidate(FColumns->Items(FSortColumn));
  if ((FOwner->TreeOptions()->AutoOptions().Contains(toAutoSort) || FOptions.Contains(hoHeaderClickAutoSort)) &&
      FOwner->UpdateCount() == 0)
    FOwner->SortTree(FSortColumn, FSortDirection, true);
}

void TVTHeader::RecalculateHeader() {
  if (!FOwner->HandleAllocated()) return;
  FOwner->UpdateHeaderRect();
  // SWP_FRAMECHANGED makes the system recompute the window frame without moving, resizing or
  // activating the window, so the header's new size is applied.
  SetWindowPos(FOwner->Handle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING | SWP_NOSIZE |
                   SWP_NOZORDER);
}

void TVTHeader::AutoFitColumns(bool Animated, TSmartAutoFitType SmartAutoFitType, Integer RangeStartCol,
                               Integer RangeEndCol) {
  // The range is given in positions. The start is clamped at 0, and an end at or below NoColumn
  // means the last position.
  Integer start = std::max(RangeStartCol, 0);
  Integer end = RangeEndCol <= NoColumn ? FColumns->Count() - 1 : std::min(RangeEndCol, FColumns->Count() - 1);
  if (start > end) return;
  // The operation bracket is closed on both the normal and the exception path.
  FOwner->StartOperation(okAutoFitColumns);
  try {
    if (Assigned(FOwner->OnBeforeAutoFitColumns)) FOwner->OnBeforeAutoFitColumns(this, SmartAutoFitType);
    for (Integer p = start; p <= end; ++p) {
      TColumnIndex i = FColumns->ColumnFromPosition(TColumnPosition(p));
      if (!FColumns->IsValidColumn(i)) continue;
      TLazyTreeColumn* c = FColumns->Items(i);
      if (!c->FOptions.Contains(coResizable) || !c->FOptions.Contains(coVisible)) continue;
      // Columns vetoed by the before event are skipped, and once the operation is cancelled each
      // remaining column is skipped too.
      if (!DoBeforeAutoFitColumn(i, SmartAutoFitType) || FOwner->OperationCanceled()) continue;
      bool smart = SmartAutoFitType == smaAllColumns ||
                   (SmartAutoFitType == smaUseColumnOption && c->FOptions.Contains(coSmartResize));
      Integer width = FOwner->GetMaxColumnWidth(i, smart);
      if (Animated) FColumns->AnimatedResize(i, width);
      else c->SetWidth(width);
      DoAfterAutoFitColumn(i);
    }
    if (Assigned(FOwner->OnAfterAutoFitColumns)) FOwner->OnAfterAutoFitColumns(this);
  } catch (...) {
    FOwner->EndOperation(okAutoFitColumns);
    throw;
  }
  FOwner->EndOperation(okAutoFitColumns);
}

namespace {
// The header rectangle in client coordinates.
TRect ClientHeaderRect(TBaseLazyTree_qn* T, TRect R) {
  // R is in window coordinates: the window's screen origin is added and the corners are converted
  // to client coordinates.
  RECT wr;
  GetWindowRect(T->Handle(), &wr);
  POINT pts[2] = {{R.Left + wr.Left, R.Top + wr.Top}, {R.Right + wr.Left, R.Bottom + wr.Top}};
  ScreenToClient(T->Handle(), &pts[0]);
  ScreenToClient(T->Handle(), &pts[1]);
  return TRect(pts[0].X, pts[0].Y, pts[1].X, pts[1].Y);
}
}  // namespace

bool TVTHeader::InHeader(const TPoint& P) {
  if (!FOwner->HandleAllocated()) return false;
  return PtInRect(ClientHeaderRect(FOwner, FOwner->FHeaderRect), P);
}

bool TVTHeader::InHeaderSplitterArea(TPoint P) {
  // Only points within 2 pixels of the client top count, with the header visible; the header
  // rectangle is extended 2 pixels downward for the test.
  if (P.Y < -2 || P.Y > 2 || !FOptions.Contains(hoVisible) || !FOwner->HandleAllocated()) return false;
  TRect r = FOwner->FHeaderRect;
  r.Bottom += 2;
  return PtInRect(ClientHeaderRect(FOwner, r), P);
}

// A null column repaints the whole header. Otherwise the column's rectangle gets the scroll offset
// (not for fixed columns) and the right-to-left offset. ExpandToBorder stretches it to the
// header's right edge, its left edge when right to left, or both edges under
// hoFullRepaintOnResize, so the columns shifted by a width change are repainted too.
void TVTHeader::Invalidate(TLazyTreeColumn* Column, bool ExpandToBorder) {
  if (!FOptions.Contains(hoVisible) || !FOwner->HandleAllocated()) return;
  TRect r;
  if (!Column) {
    r = FOwner->FHeaderRect;
  } else {
    r = Column->GetRect();
    if (!Column->FOptions.Contains(coFixed)) OffsetRect(r, -FOwner->FEffectiveOffsetX, 0);
    if (FOwner->UseRightToLeftAlignment()) OffsetRect(r, FOwner->ComputeRTLOffset(false), 0);
    if (ExpandToBorder) {
      if (FOptions.Contains(hoFullRepaintOnResize)) {
        r.Left = FOwner->FHeaderRect.Left;
        r.Right = FOwner->FHeaderRect.Right;
      } else if (FOwner->UseRightToLeftAlignment()) {
        r.Left = FOwner->FHeaderRect.Left;
      } else {
        r.Right = FOwner->FHeaderRect.Right;
      }
    }
  }
  TRect c = ClientHeaderRect(FOwner, r);
  RECT rc = c;
  // RDW_FRAME is passed because the header area is in window coordinates, outside the client area.
  RedrawWindow(FOwner->Handle(), &rc, nullptr,
               RDW_FRAME | RDW_INVALIDATE | RDW_VALIDATE | RDW_NOINTERNALPAINT | RDW_NOERASE | RDW_NOCHILDREN);
  FOwner->NoteHeaderInvalidated(r);
}

bool TVTHeader::CanSplitterResize(TPoint P) {
  bool allowed = FOptions.Contains(hoHeightResize);
  DoCanSplitterResize(P, allowed);
  return allowed;
}

bool TVTHeader::AllowFocus(TColumnIndex ColumnIndex) {
  return FColumns->IsValidColumn(ColumnIndex) && FColumns->Items(ColumnIndex)->FOptions.Contains(coAllowFocus);
}

// Spreads ChangeBy over the columns in the index range whose options include every flag in
// Options, never past MaxWidth when growing or MinWidth when shrinking. Widths are worked out on
// copies and applied at the end; the result is the change actually applied.
Integer TVTHeader::ResizeColumns(Integer ChangeBy, TColumnIndex RangeStartCol, TColumnIndex RangeEndCol,
                                 TVTColumnOptions Options) {
  if (ChangeBy == 0) return 0;
  Integer n = FColumns->Count();
  RangeStartCol = std::max(RangeStartCol, 0);
  RangeEndCol = std::min(RangeEndCol, n - 1);
  if (RangeStartCol > RangeEndCol) return 0;
  bool growing = ChangeBy > 0;
  Integer sign = growing ? 1 : -1;
  TColumnIndex startCol = growing ? RangeStartCol : RangeEndCol;
  Integer remaining = std::abs(ChangeBy);
  Integer len = RangeEndCol - RangeStartCol + 1;
  std::vector<Integer> widths(static_cast<size_t>(len)), limits(static_cast<size_t>(len));
  auto matches = [&](Integer i) { return Options <= FColumns->Items(i)->FOptions; };
  for (Integer i = RangeStartCol; i <= RangeEndCol; ++i) {
    TLazyTreeColumn* c = FColumns->Items(i);
    widths[size_t(i - RangeStartCol)] = c->FWidth;
    limits[size_t(i - RangeStartCol)] = growing ? c->FMaxWidth : c->FMinWidth;
  }
  auto room = [&](Integer i) {
    Integer w = widths[size_t(i - RangeStartCol)], l = limits[size_t(i - RangeStartCol)];
    return growing ? l - w : w - l;
  };
  // Counts the matching columns with room left and sums that room into MaxDelta.
  auto count = [&](Integer& MaxDelta) {
    Integer candidates = 0;
    MaxDelta = 0;
    for (Integer i = RangeStartCol; i <= RangeEndCol; ++i)
      if (matches(i) && room(i) > 0) {
        ++candidates;
        MaxDelta += room(i);
      }
    return candidates;
  };
  do {
    Integer maxDelta = 0;
    Integer candidates = count(maxDelta);
    // Only when scaling and shrinking by more than the room left: the minimum of the widest
    // matching column, by current width, is cut by a tenth repeatedly, until there is enough room
    // or that minimum is 10 or less.
    while (std::abs(ChangeBy) > maxDelta && FStates.Contains(hsScaling) && !growing) {
      Integer widest = -1;
      for (Integer i = RangeStartCol; i <= RangeEndCol; ++i)
        if (matches(i) && (widest < 0 || FColumns->Items(i)->FWidth > FColumns->Items(widest)->FWidth)) widest = i;
      if (widest < 0 || limits[size_t(widest - RangeStartCol)] <= 10) break;
      limits[size_t(widest - RangeStartCol)] -= limits[size_t(widest - RangeStartCol)] / 10;
      candidates = count(maxDelta);
    }
    if (candidates == 0) break;
    remaining = std::min(remaining, maxDelta);
    // Each candidate gets an even share, up to its room, and the leftover pixels go out one by
    // one. Example: 10 pixels over 3 columns give 3 each with 1 left.
    Integer part = remaining / candidates, rest = remaining % candidates;
    if (part > 0) {
      for (Integer i = RangeStartCol; i <= RangeEndCol; ++i) {
        if (!matches(i) || room(i) <= 0) continue;
        Integer move = std::min(part, room(i));
        widths[size_t(i - RangeStartCol)] += move * sign;
        remaining -= move;
      }
    }
    Integer i = startCol;
    int flips = 0;
    // Leftover pixels go from the first column when growing and from the last when shrinking, each
    // only to a column whose FBonusPixel is not yet set for this direction. When the walk leaves
    // the range, every matching flag flips and the walk restarts, at most three times, so odd
    // pixels rotate across calls instead of always going to the same column.
    while (rest > 0 && flips < 3) {
      if (i < RangeStartCol || i > RangeEndCol) {
        for (Integer k = RangeStartCol; k <= RangeEndCol; ++k)
          if (matches(k)) FColumns->Items(k)->FBonusPixel = !FColumns->Items(k)->FBonusPixel;
        i = startCol;
        ++flips;
        continue;
      }
      TLazyTreeColumn* c = FColumns->Items(i);
      if (matches(i) && room(i) > 0 && c->FBonusPixel != growing) {
        widths[size_t(i - RangeStartCol)] += sign;
        c->FBonusPixel = growing;
        --rest;
        --remaining;
      }
      i += sign;
    }
    if (rest > 0) break;
  } while (remaining > 0);
  // hsResizing makes SetWidth keep the FBonusPixel flags set above.
  FStates.Include(hsResizing);
  Integer result = 0;
  try {
    for (Integer i = RangeStartCol; i <= RangeEndCol; ++i) {
      if (!matches(i)) continue;
      TLazyTreeColumn* c = FColumns->Items(i);
      Integer before = c->FWidth;
      c->SetWidth(widths[size_t(i - RangeStartCol)]);
      // SetWidth may clamp again, so the result sums the real width changes.
      result += c->FWidth - before;
    }
  } catch (...) {
    FStates.Exclude(hsResizing);
    throw;
  }
  FStates.Exclude(hsResizing);
  return result;
}

void TVTHeader::RestoreColumns() {
  // Walks the positions from last to first, restoring each visible resizable column.
  for (auto it = FColumns->FPositionToIndex.rbegin(); it != FColumns->FPositionToIndex.rend(); ++it) {
    TLazyTreeColumn* c = FColumns->Items(*it);
    if (c->FOptions.Contains(coResizable) && c->FOptions.Contains(coVisible)) c->RestoreLastWidth();
  }
}

void TVTHeader::RescaleHeader() {
  TComponentState cs = FOwner->ComponentState();
  // Skipped during streaming, loading or destruction, and without a handle.
  if (cs.Contains(csLoading) || cs.Contains(csReading) || cs.Contains(csWriting) || cs.Contains(csDestroying) ||
      FStates.Contains(hsLoading) || !FOwner->HandleAllocated())
    return;
  // hsScaling lets SetWidth take the computed widths unclamped and keeps SetHeight from
  // recalculating the header; RecalculateHeader is called here instead.
  FStates.Include(hsScaling);
  try {
    SetHeight(FHeight);
    RecalculateHeader();
    TVTFixedAreaConstraints* c = FFixedAreaConstraints.get();
    if (c->MinHeightPercent() > 0 || c->MaxHeightPercent() > 0) {
      for (Integer i = 0; i < FColumns->Count(); ++i) {
        TLazyTreeColumn* col = FColumns->Items(i);
        if (col->FOptions.Contains(coVisible) && col->FOptions.Contains(coFixed) && col->FWidth < col->FMinWidth)
          col->FWidth = col->FMinWidth;
      }
      Integer fixed = FColumns->GetVisibleFixedWidth();
      Integer minFixed = FOwner->ClientWidth() * c->MinWidthPercent() / 100;
      Integer maxFixed = FOwner->ClientWidth() * c->MaxWidthPercent() / 100;
      // Example: client width 500 with MaxWidthPercent 40 and 260 pixels of fixed columns resizes
      // them by -60.
      if (c->MaxWidthPercent() > 0 && fixed > maxFixed)
        ResizeColumns(maxFixed - fixed, 0, FColumns->Count() - 1, {coVisible, coFixed});
      else if (c->MinWidthPercent() > 0 && fixed < minFixed)
        ResizeColumns(minFixed - fixed, 0, FColumns->Count() - 1, {coVisible, coFixed});
      FColumns->UpdatePositions(false);
    }
  } catch (...) {
    // hsNeedScaling is cleared together with hsScaling, on the exception path too.
    FStates -= THeaderStates{hsScaling, hsNeedScaling};
    throw;
  }
  FStates -= THeaderStates{hsScaling, hsNeedScaling};
}

void TVTHeader::UpdateMainColumn() {
  if (FColumns->Count() == 0) {
    FMainColumn = NoColumn;
    return;
  }
  // With columns present, the main column is clamped into [0, Count() - 1].
  FMainColumn = std::min(std::max(FMainColumn, 0), FColumns->Count() - 1);
}

// The change in header width since the last call is split evenly, in fractions, over the visible
// spring columns. Each column keeps its unspent fraction in FSpringRest. Example: growing by 5
// over two springs gives 2.5 each, applied as 2 with 0.5 kept; the next 5 pixels give 3. The first
// call only records the width.
void TVTHeader::UpdateSpringColumns() {
  Integer width = FOwner->FHeaderRect.Width();
  Integer changeBy = width - FLastWidth;
  if (FOptions.Contains(hoAutoSpring) && FLastWidth != 0 && changeBy != 0) {
    Integer sign = changeBy < 0 ? -1 : 1;
    Single rest = Single(std::abs(changeBy));
    Integer springs = 0;
    for (Integer i = 0; i < FColumns->Count(); ++i) {
      TVTColumnOptions o = FColumns->Items(i)->FOptions;
      if (o.Contains(coVisible) && o.Contains(coAutoSpring)) ++springs;
    }
    if (springs > 0) {
      Single part = rest / Single(springs);
      for (Integer i = 0; i < FColumns->Count(); ++i) {
        TLazyTreeColumn* c = FColumns->Items(i);
        if (!c->FOptions.Contains(coVisible) || !c->FOptions.Contains(coAutoSpring)) continue;
        Single difference = c->FSpringRest + part;
        if (difference >= 1.0f) c->SetWidth(c->FWidth + Integer(std::trunc(difference)) * sign);
        c->FSpringRest = difference - std::trunc(difference);
        rest -= part;
        if (rest < 0) break;
      }
    }
  }
  FLastWidth = width;
}

void TVTHeader::FixedAreaConstraintsChanged(TObject*) {
  // Without a handle, the rescale is deferred by marking hsNeedScaling.
  if (FOwner->HandleAllocated()) RescaleHeader();
  else FStates.Include(hsNeedScaling);
}

void TVTHeader::FontChanged(TObject*) {
  // A font read from a form file (ParentFont comes after Height) grows
  // nothing: the file's height is the one the header had with that font.
  if (!TreeLoading() && FOwner->TreeOptions()->AutoOptions().Contains(toAutoChangeScale)) {
    Integer maxSpacing = 0;
    for (Integer i = 0; i < FColumns->Count(); ++i) maxSpacing = std::max(maxSpacing, FColumns->Items(i)->FSpacing);
    std::unique_ptr<TBitmap> scratch(new TBitmap);
    scratch->Canvas()->Font()->Assign(FFont.get());
    // Example: spacing 4 and a text height of 16 give 4 + 2 + 16 = 22; the height only grows.
    Integer newHeight = maxSpacing + maxSpacing / 2 + scratch->Canvas()->TextHeight(u"Q");
    SetHeight(std::max(newHeight, FHeight));
  }
  Invalidate(nullptr);
}

void TVTHeader::ImageListChange(TObject*) {
  if (!FOwner->ComponentState().Contains(csDestroying)) Invalidate(nullptr);
}

TShiftState TVTHeader::GetShiftState() {
  TShiftState s;
  // GetKeyState is negative while the key is down.
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
  return s;
}

void TVTHeader::ReadColumns(TReader* Reader) {
  // hsLoading covers both the clear and the read, so Clear keeps the header's stored column
  // indices.
  FStates.Include(hsLoading);
  try {
    FColumns->Clear();
    // Consumes the stream's value marker before the collection items are read.
    Reader->ReadValue();
    Reader->ReadCollection(FColumns.get());
  } catch (...) {
    FStates.Exclude(hsLoading);
    throw;
  }
  FStates.Exclude(hsLoading);
}

void TVTHeader::WriteColumns(TWriter* Writer) { Writer->WriteCollection(FColumns.get()); }

void TVTHeader::SetAutoSizeIndex(TColumnIndex Value) {
  if (FAutoSizeIndex == Value) return;
  FAutoSizeIndex = Value;
  if (FOptions.Contains(hoAutoResize)) FColumns->AdjustAutoSize(InvalidColumn);
}

void TVTHeader::SetBackground(TColor Value) {
  if (FBackground == Value) return;
  FBackground = Value;
  Invalidate(nullptr);
}

// A header still at its default height follows the new default.
void TVTHeader::SetDefaultHeight(Integer Value) {
  // While the tree is read its limits may still follow in the file.
  if (!TreeLoading()) Value = std::min(std::max(Value, FMinHeight), FMaxHeight);
  if (FHeight == FDefaultHeight) SetHeight(Value);
  FDefaultHeight = Value;
}

void TVTHeader::SetFont(TFont* Value) {
  FFont->Assign(Value);
  FParentFont = false;
}

void TVTHeader::SetHeight(Integer Value) {
  TBaseLazyTree_qn* t = FOwner;
  // The limits and the tree's size in force while a form is read are not
  // yet the file's (MinHeight and MaxHeight come after Height): the height
  // is held as read and meets its limits when the header is next scaled.
  if (!t->HandleAllocated() || TreeLoading()) {
    FHeight = Value;
    FStates.Include(hsNeedScaling);
    return;
  }
  TVTFixedAreaConstraints* c = FFixedAreaConstraints.get();
  // The percentages refer to the client height plus the header. Example: client 380 and header 20
  // give 400, so a MaxHeightPercent of 10 caps a request of 60 at 40.
  Integer h = t->ClientHeight() + FHeight;
  Integer maxAbs = h * c->MaxHeightPercent() / 100, minAbs = h * c->MinHeightPercent() / 100;
  Integer lower = c->MaxHeightPercent() > 0 ? std::min(maxAbs, FMinHeight) : FMinHeight;
  Integer upper = c->MinHeightPercent() > 0 ? std::max(minAbs, FMaxHeight) : FMaxHeight;
  Value = std::min(std::max(Value, lower), upper);
  if (c->MinHeightPercent() > 0) Value = std::max(minAbs, Value);
  if (c->MaxHeightPercent() > 0) Value = std::min(maxAbs, Value);
  if (Value == FHeight) return;
  FHeight = Value;
  // During scaling, RescaleHeader recalculates the header itself.
  if (!TreeLoading() && !FStates.Contains(hsScaling)) RecalculateHeader();
  t->Invalidate();
  // Paints at once instead of waiting for the next paint message.
  UpdateWindow(t->Handle());
}

void TVTHeader::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  // The change link is detached from whichever list it is registered with, and the free
  // notification moves to the new list.
  if (FImageChangeLink->Sender()) FImageChangeLink->Sender()->UnRegisterChanges(FImageChangeLink.get());
  if (FImages) FImages->RemoveFreeNotification(FOwner);
  FImages = Value;
  if (Value) {
    Value->RegisterChanges(FImageChangeLink.get());
    Value->FreeNotification(FOwner);
  }
  if (!TreeLoading()) Invalidate(nullptr);
}

void TVTHeader::SetMainColumn(TColumnIndex Value) {
  if (TreeLoading()) {
    FMainColumn = Value;
    return;
  }
  // Clamped to the column range; with no columns the value ends at -1.
  if (Value < 0) Value = 0;
  if (Value > FColumns->Count() - 1) Value = FColumns->Count() - 1;
  if (Value == FMainColumn) return;
  FMainColumn = Value;
  FOwner->MainColumnChanged();
  // Without extended focus, the focused column follows the main column.
  if (!FOwner->TreeOptions()->SelectionOptions().Contains(toExtendedFocus)) FOwner->FFocusedColumn = FMainColumn;
  if (FOwner->HandleAllocated()) FOwner->Invalidate();
}

void TVTHeader::SetMaxHeight(Integer Value) {
  if (TreeLoading()) {
    FMaxHeight = Value;
    return;
  }
  // The maximum is kept at or above the minimum, and the current height is reclamped.
  if (Value < FMinHeight) Value = FMinHeight;
  FMaxHeight = Value;
  SetHeight(FHeight);
}

void TVTHeader::SetMinHeight(Integer Value) {
  if (TreeLoading()) {
    FMinHeight = std::max(Value, 0);
    return;
  }
  // The minimum is held within [0, FMaxHeight], and the current height is reclamped.
  if (Value < 0) Value = 0;
  if (Value > FMaxHeight) Value = FMaxHeight;
  FMinHeight = Value;
  SetHeight(FHeight);
}

void TVTHeader::SetOptions(TVTHeaderOptions Value) {
  if (FOptions == Value) return;
  TVTHeaderOptions set = Value - FOptions, cleared = FOptions - Value;
  FOptions = Value;
  TBaseLazyTree_qn* t = FOwner;
  // Toggling hoAutoResize resizes the auto-size column at once, and only switching it on repaints
  // the tree.
  if ((set + cleared).Contains(hoAutoResize) && FColumns->Count() > 0) {
    FColumns->AdjustAutoSize(InvalidColumn);
    if (t->HandleAllocated()) {
      t->UpdateHorizontalScrollBar(false);
      if (set.Contains(hoAutoResize)) t->Invalidate();
    }
  }
  if (!TreeLoading() && t->HandleAllocated()) {
    // Only a visibility change recalculates the window frame; any other change just repaints.
    if ((set + cleared).Contains(hoVisible)) RecalculateHeader();
    Invalidate(nullptr);
    t->Invalidate();
  }
}

void TVTHeader::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  // Switching on copies the tree's font; switching off keeps the current font.
  if (Value) {
    FFont->Assign(FOwner->Font());
    FParentFont = true;
  }
}

void TVTHeader::SetPopupMenu(TPopupMenu* Value) {
  // The free notification moves from the old menu to the new one.
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(FOwner);
  FPopupMenu = Value;
  if (Value) Value->FreeNotification(FOwner);
}

void TVTHeader::SetSortColumn(TColumnIndex Value) {
  // While loading, the raw value is stored, with no clamping, repaint or sorting.
  if (TreeLoading()) FSortColumn = Value;
  else DoSetSortColumn(Value);
}

void TVTHeader::SetSortDirection(TSortDirection Value) {
  if (Value == FSortDirection) return;
  FSortDirection = Value;
  Invalidate(nullptr);
  // A new direction repaints the header and re-sorts under the same auto-sort conditions as a sort
  // column change.
  if ((FOwner->TreeOptions()->AutoOptions().Contains(toAutoSort) || FOptions.Contains(hoHeaderClickAutoSort)) &&
      FOwner->UpdateCount() == 0)
    FOwner->SortTree(FSortColumn, FSortDirection, true);
}

void TVTHeader::SetStyle(TVTHeaderStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  if (!TreeLoading()) Invalidate(nullptr);
}

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TLazyTreeColumn)
QN_PUBLISHED_IMPL(qn::TVTFixedAreaConstraints)
QN_PUBLISHED_IMPL(qn::TVTHeader)
