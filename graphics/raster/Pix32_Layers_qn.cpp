/*
 * Keeps an ordered stack of layers for a host control and handles their change reports, kept paint
 * rectangles, mouse routing and painting. TLayerCollection owns the layers: a layer joins or
 * leaves through SetLayerCollection, which calls InsertItem or RemoveItem, and deleting a layer
 * takes it out of the list. Each layer sends its changes through Changing/Changed to the
 * collection, which forwards them to the host's handlers. BeginUpdate/EndUpdate pairs group those
 * changes so the host hears Changing and Changed once. Mouse events go to the topmost layer that
 * passes the hit test, or to the layer holding the capture. TPositionedLayer, TBitmapLayer and
 * TRubberbandLayer add a location rectangle, bitmap drawing and an interactive resize frame.
 */
#include "graphics/raster/Pix32_Layers_qn.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "graphics/raster/Pix32_RepaintOpt_qn.h"
#include "graphics/raster/Pix32_Resamplers_qn.h"
#include "platform/rtl/Math.h"
#include "platform/vcl/Forms.h"

namespace qn {

// Optional global hook; while it is null, a cropped bitmap layer paints without a crop rectangle.
TLayerCropRectFunc LayerCropHook = nullptr;

namespace {

// Maps a mouse button to the layer state bit kept while that button is down; any button other than
// right or middle counts as left.
TLayerState ButtonState(TMouseButton Button) {
  switch (Button) {
    case TMouseButton::mbRight: return lsMouseRight;
    case TMouseButton::mbMiddle: return lsMouseMiddle;
    default: return lsMouseLeft;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TLayerEnum

bool TLayerEnum::MoveNext() {
  // Steps forward while another item exists: with 3 layers FIndex goes up to 2, and the next call
  // returns false without moving.
  if (FIndex < FLayerCollection->Count() - 1) {
    ++FIndex;
    return true;
  }
  return false;
}

// Reads the live collection, so the enumerator sees layers added or removed during a loop.
TCustomLayer* TLayerEnum::GetCurrent() const { return FLayerCollection->Items(FIndex); }

// ---------------------------------------------------------------------------
// TLayerCollection

TLayerCollection::TLayerCollection(TPersistent* AOwner) : FOwner(AOwner) {}

// An update count of 1 keeps Clear's BeginUpdate from calling Changing, and its EndUpdate only
// drops the count back to 1, so Changed never fires while the host may already be gone.
TLayerCollection::~TLayerCollection() {
  // Layers freed with the collection report nothing to the host.
  FUpdateCount = 1;
  // Deleting a layer makes it leave this collection, so Clear's loop shrinks FItems and ends.
  Clear();
}

// The layer's constructor inserts it into this collection, which appends it and sends
// lnLayerAdded. It is already last when it returns, so SetIndex(Count() - 1) leaves it in place.
TCustomLayer* TLayerCollection::Add(TLayerClass ItemClass) {
  if (!ItemClass || !ItemClass->InheritsFrom(TCustomLayer::StaticClass()))
    throw EInvalidCast(u"Invalid class type");
  // Owned by the collection from here on; it is freed by Delete, Clear or the collection's
  // destructor.
  auto* layer = static_cast<TCustomLayer*>(ItemClass->Create(this));
  layer->SetIndex(Count() - 1);
  Notify(lnLayerAdded, layer, layer->Index());
  return layer;
}

// The bracket turns the add, the move and both notifications into one Changing/Changed pair for
// the host. The catch closes the bracket before it rethrows so the count stays paired.
TCustomLayer* TLayerCollection::Insert(Integer Index, TLayerClass ItemClass) {
  BeginUpdate();
  TCustomLayer* layer = nullptr;
  try {
    layer = Add(ItemClass);
    // SetIndex clamps Index to the list bounds, while the notification carries Index unclamped.
    layer->SetIndex(Index);
    Notify(lnLayerInserted, layer, Index);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return layer;
}

// The layer's destructor removes it from the list and notifies, so nothing else is needed here.
void TLayerCollection::Delete(Integer Index) { delete Items(Index); }

void TLayerCollection::Clear() {
  BeginUpdate();
  while (!FItems.empty()) delete FItems.back();
  Notify(lnCleared, nullptr, 0);
  EndUpdate();
}

// A source of another type goes to the inherited Assign. Assigning the collection to itself
// returns early, because the clearing loop would otherwise delete the source's layers before
// copying them.
void TLayerCollection::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TLayerCollection*>(Source);
  if (!src) {
    inherited::Assign(Source);
    return;
  }
  if (src == this) return;
  BeginUpdate();
  try {
    while (!FItems.empty()) delete FItems.back();
    // Each copy is created with the source layer's own class, so descendants come out as the same
    // type before their fields are copied.
    for (TCustomLayer* s : src->FItems) Add(s->ClassType())->Assign(s);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Raises the list's out-of-bounds error with the bad index.
void TLayerCollection::IndexError(Integer Index) { TList::Error(u"List index out of bounds (%d)", Index); }

void TLayerCollection::SetItem(Integer Index, TCustomLayer* Value) { Items(Index)->Assign(Value); }

// Lets FIndexes read and write the position kept in each layer's FIndex field.
Integer& TLayerCollection::IndexSlot(TCustomLayer* Layer) { return Layer->FIndex; }

Integer TLayerCollection::IndexOf(const TCustomLayer* Layer) const {
  return FIndexes.Find(FItems, Layer, IndexSlot);
}

// Only the outermost BeginUpdate calls Changing; nested calls just count.
void TLayerCollection::BeginUpdate() {
  if (FUpdateCount == 0) Changing();
  ++FUpdateCount;
}

// Changed fires only when the count returns to exactly 0. A count below zero shows an EndUpdate
// with no matching BeginUpdate.
void TLayerCollection::EndUpdate() {
  --FUpdateCount;
  if (FUpdateCount == 0) Changed();
  Assert(FUpdateCount >= 0, u"Unpaired EndUpdate");
}

void TLayerCollection::Changing() {
  if (Assigned(FOnChanging)) FOnChanging(this);
}

void TLayerCollection::Changed() {
  if (Assigned(FOnChange)) FOnChange(this);
}

// Held back completely while a bracket is open; GDI-only changes inside a bracket are not reported
// later.
void TLayerCollection::GDIUpdate() {
  if (FUpdateCount == 0 && Assigned(FOnGDIUpdate)) FOnGDIUpdate(this);
}

// Reports the rectangle with AREA_RECT_FLAG and then the general change, so a host that handles
// only OnChange still repaints.
void TLayerCollection::DoUpdateArea(const TRect& Rect) {
  if (Assigned(FOnAreaUpdated)) FOnAreaUpdated(this, Rect, AREA_RECT_FLAG);
  Changed();
}

void TLayerCollection::DoUpdateLayer(TCustomLayer* Layer) {
  if (Assigned(FOnLayerUpdated)) FOnLayerUpdated(this, Layer);
  Changed();
}

// Any place change empties the kept paint places, since every later index now refers to a
// different array.
void TLayerCollection::InsertItem(TCustomLayer* Item) {
  BeginUpdate();
  PlacesChanged();
  FItems.push_back(Item);
  // Lets FIndexes take in the new last entry before anything looks up its index.
  FIndexes.Appended(FItems, IndexSlot);
  Item->FLayerCollection = this;
  Notify(lnLayerAdded, Item, Count() - 1);
  EndUpdate();
}

// When the layer is not in the list, nothing is removed, but the bracket still calls Changing and
// Changed.
void TLayerCollection::RemoveItem(TCustomLayer* Item) {
  BeginUpdate();
  const Integer index = IndexOf(Item);
  if (index >= 0) {
    PlacesChanged();
    FItems.erase(FItems.begin() + index);
    // Positions from the removed index on have shifted down by one.
    FIndexes.Moved(static_cast<size_t>(index));
    Item->FLayerCollection = nullptr;
    Notify(lnLayerDeleted, Item, index);
  }
  EndUpdate();
}

void TLayerCollection::Notify(TLayerListNotification Action, TCustomLayer* Layer, Integer Index) {
  if (Assigned(FOnListNotify)) FOnListNotify(this, Action, Layer, Index);
}

// Searches from the top of the stack (highest index) down, so the frontmost match wins. A layer
// qualifies if any bit of OptionsMask is set in its options and its HitTest passes.
TCustomLayer* TLayerCollection::FindLayerAtPos(Integer X, Integer Y, Cardinal OptionsMask) {
  for (Integer i = Count() - 1; i >= 0; --i) {
    TCustomLayer* layer = FItems[static_cast<size_t>(i)];
    if ((layer->FLayerOptions & OptionsMask) != 0 && layer->HitTest(X, Y)) return layer;
  }
  return nullptr;
}

// The stamp moves on every change, even while the places are invalid and nothing is queued.
void TLayerCollection::PlaceChanged(TCustomLayer* Layer) {
  ++FPlacesStamp;
  if (!FPlacesValid) return;
  // A layer moved many times between two paints is looked up once per
  // entry; past one entry per layer the whole array is cheaper.
  if (FChangedPlaces.size() >= FItems.size()) {
    // Example: with 3 layers and 3 queued entries, a 4th change drops the kept places and
    // PaintPlaces rebuilds the whole array once.
    PlacesChanged();
    return;
  }
  FChangedPlaces.push_back(Layer);
}

void TLayerCollection::PlacesChanged() {
  ++FPlacesStamp;
  FPlacesValid = false;
  FChangedPlaces.clear();
}

// Refreshes one entry of FPlaces from the layer at the same index; FPlaces must already have
// FItems' size.
void TLayerCollection::UpdatePlace(size_t Index) {
  TCustomLayer* layer = FItems[Index];
  TPaintPlace& place = FPlaces[Index];
  // Only the plain class (by its type, not its class reference, which a
  // descendant need not declare): a descendant may paint anywhere.
  place.Known = typeid(*layer) == typeid(TBitmapLayer) && !Assigned(layer->FOnPaint);
  if (!place.Known) return;
  auto* bitmapLayer = static_cast<TBitmapLayer*>(layer);
  // Rounded the same way TBitmapLayer::Paint rounds its destination, so a skip decided from this
  // place matches the layer's own clip test.
  place.Rect = MakeRect(bitmapLayer->GetAdjustedLocation(), TRectRounding::rrClosest);
  // Only ever set to true here; a full rebuild in PaintPlaces clears it first.
  if (bitmapLayer->Scaled()) FPlacesScaled = true;
}

// Returns one paint rectangle per layer, in FItems order. The pointer addresses FPlaces, so it is
// good only until the next full rebuild resizes that array.
const TLayerCollection::TPaintPlace* TLayerCollection::PaintPlaces() {
  // Places are rounded in the current rounding mode.
  const Cardinal rounding = _mm_getcsr() & 0x6000u;
  Single viewport[4] = {};
  // A list that grew or shrank without a place report still forces a full rebuild.
  if (FPlacesValid && (rounding != FPlacesRounding || FPlaces.size() != FItems.size())) FPlacesValid = false;
  if (FPlacesValid && FPlacesScaled) {
    GetViewportScale(viewport[0], viewport[1]);
    GetViewportShift(viewport[2], viewport[3]);
    // The viewport is compared bitwise as four floats; any change in scale or shift invalidates
    // every scaled place.
    if (std::memcmp(viewport, FPlacesViewport, sizeof(viewport)) != 0) FPlacesValid = false;
  }
  if (FPlacesValid) {
    // Incremental path: only the layers reported through PlaceChanged are refreshed. A reported
    // layer that has since left the collection gets an index of -1 and is skipped.
    for (TCustomLayer* layer : FChangedPlaces) {
      const Integer i = IndexOf(layer);
      if (i >= 0) UpdatePlace(static_cast<size_t>(i));
    }
    FChangedPlaces.clear();
    return FPlaces.data();
  }
  // Full rebuild: queued entries are dropped because every place is recomputed below.
  FChangedPlaces.clear();
  FPlaces.resize(FItems.size());
  FPlacesScaled = false;
  for (size_t i = 0; i < FItems.size(); ++i) UpdatePlace(i);
  FPlacesRounding = rounding;
  // A scaled layer's place follows the viewport: it is compared on every
  // call while one is kept.
  if (FPlacesScaled) {
    GetViewportScale(FPlacesViewport[0], FPlacesViewport[1]);
    GetViewportShift(FPlacesViewport[2], FPlacesViewport[3]);
  }
  FPlacesValid = true;
  return FPlaces.data();
}

// Without a handler the viewport is unscaled: scale 1 on both axes.
void TLayerCollection::GetViewportScale(Single& ScaleX, Single& ScaleY) {
  if (Assigned(FOnGetViewportScale)) {
    FOnGetViewportScale(this, ScaleX, ScaleY);
  } else {
    ScaleX = 1;
    ScaleY = 1;
  }
}

// Without a handler the viewport has no shift.
void TLayerCollection::GetViewportShift(Single& ShiftX, Single& ShiftY) {
  if (Assigned(FOnGetViewportShift)) {
    FOnGetViewportShift(this, ShiftX, ShiftY);
  } else {
    ShiftX = 0;
    ShiftY = 0;
  }
}

// Example: with scale 2 and shift 10, local X 5 becomes 5 * 2 + 10 = 20. An unscaled point passes
// through unchanged.
TFloatPoint TLayerCollection::LocalToViewport(const TFloatPoint& APoint, bool AScaled) {
  if (!AScaled) return APoint;
  Single sx, sy, dx, dy;
  GetViewportScale(sx, sy);
  GetViewportShift(dx, dy);
  return TFloatPoint(APoint.X * sx + dx, APoint.Y * sy + dy);
}

// Undoes LocalToViewport: viewport X 20 with scale 2 and shift 10 gives (20 - 10) / 2 = 5.
TFloatPoint TLayerCollection::ViewportToLocal(const TFloatPoint& APoint, bool AScaled) {
  if (!AScaled) return APoint;
  Single sx, sy, dx, dy;
  GetViewportScale(sx, sy);
  GetViewportShift(dx, dy);
  return TFloatPoint((APoint.X - dx) / sx, (APoint.Y - dy) / sy);
}

TCustomLayer* TLayerCollection::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // While a layer holds the capture it gets every event; otherwise the topmost layer that accepts
  // mouse events and passes its hit test.
  TCustomLayer* layer = FMouseListener ? FMouseListener : FindLayerAtPos(X, Y, LAYER_OPT_MOUSE_EVENTS);
  // The hit layer takes the capture unless it is flagged LAYER_OPT_NO_CAPTURE. Such a layer is
  // returned, but with no listener set it receives no MouseDown call here.
  if (layer != FMouseListener && (!layer || (layer->FLayerOptions & LAYER_OPT_NO_CAPTURE) == 0))
    SetMouseListener(layer);
  if (FMouseListener) {
    // Records the pressed button on the capturing layer; MouseUp releases the capture only after
    // every recorded button has come up.
    FMouseListener->FLayerStates.Include(ButtonState(Button));
    FMouseListener->MouseDown(Button, Shift, X, Y);
  }
  return layer;
}

TCustomLayer* TLayerCollection::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomLayer* layer = FMouseListener ? FMouseListener : FindLayerAtPos(X, Y, LAYER_OPT_MOUSE_EVENTS);
  if (layer) {
    layer->MouseMove(Shift, X, Y);
  } else if (auto* control = dynamic_cast<TControl*>(FOwner)) {
    TCustomLayer::SetScreenCursor(control->Cursor());
  }
  return layer;
}

TCustomLayer* TLayerCollection::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomLayer* layer = FMouseListener ? FMouseListener : FindLayerAtPos(X, Y, LAYER_OPT_MOUSE_EVENTS);
  if (layer) {
    // Clears the released button's state bit before the layer's handler runs.
    layer->FLayerStates.Exclude(ButtonState(Button));
    layer->MouseUp(Button, Shift, X, Y);
  }
  // Example: left and right pressed, left released, right still recorded, so the capture holds
  // until right comes up too.
  if (FMouseListener && FMouseListener->FLayerStates.Empty()) SetMouseListener(nullptr);
  return layer;
}

void TLayerCollection::SetMouseListener(TCustomLayer* Value) {
  if (Value == FMouseListener) return;
  // The old listener's button states are cleared so a later capture starts clean.
  if (FMouseListener) FMouseListener->FLayerStates = TLayerStates{};
  FMouseListener = Value;
}

// Any capture in progress is dropped whichever way the switch goes.
void TLayerCollection::SetMouseEvents(bool Value) {
  FMouseEvents = Value;
  SetMouseListener(nullptr);
}

// ---------------------------------------------------------------------------
// TCustomLayer

TCustomLayer::TCustomLayer(TLayerCollection* ALayerCollection) {
  // Joins the collection before the options are set, so insertion happens while the options still
  // hold their initial value; after that the layer is visible by default.
  SetLayerCollection(ALayerCollection);
  FLayerOptions = LAYER_OPT_VISIBLE;
}

// Called from both BeforeDestruction and the destructor; FLeft makes the second call do nothing.
void TCustomLayer::LeaveAll() {
  if (FLeft) return;
  FLeft = true;
  if (FFreeNotifies) {
    // A partner may unregister itself while being told; work on a copy.
    const std::vector<TCustomLayer*> partners = *FFreeNotifies;
    // Partners are told in reverse order of registration, and the list is released afterwards, so
    // the notified layers need not unregister.
    for (auto it = partners.rbegin(); it != partners.rend(); ++it) (*it)->Notification(this);
    FFreeNotifies.reset();
  }
  SetLayerCollection(nullptr);
}

// OnDestroy runs while the layer is still fully in its collection; only then are partners told and
// the layer taken out.
void TCustomLayer::BeforeDestruction() {
  if (Assigned(FOnDestroy)) FOnDestroy(this);
  LeaveAll();
  inherited::BeforeDestruction();
}

TCustomLayer::~TCustomLayer() {
  // Tells a DoPaint still running on this layer that it must touch nothing more of it.
  if (FFreedInPaint) *FFreedInPaint = true;
  LeaveAll();
}

void TCustomLayer::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TCustomLayer*>(Source);
  if (!src) {
    inherited::Assign(Source);
    return;
  }
  // Changing before the fields are overwritten and Changed after, so the host sees both the old
  // and the new state.
  Changing();
  // Reported before it takes the source's place and options: a copy that
  // ends up hidden reports nothing afterwards, and a descendant's update
  // bracket holds back the reports of this part. The mark of a change
  // pending with the optimizer is this layer's own, not the source's: taken
  // over, it would hide this layer's changes from the optimizer for good.
  if ((FLayerOptions & LAYER_OPT_NO_UPDATE) == 0) Update();
  FCursor = src->FCursor;
  FTag = src->FTag;
  // Every option comes from the source except LAYER_OPT_INVALID, which keeps this layer's own
  // value.
  FLayerOptions = (src->FLayerOptions & ~LAYER_OPT_INVALID) | (FLayerOptions & LAYER_OPT_INVALID);
  FOnHitTest = src->FOnHitTest;
  FOnMouseDown = src->FOnMouseDown;
  FOnMouseMove = src->FOnMouseMove;
  FOnMouseUp = src->FOnMouseUp;
  FOnPaint = src->FOnPaint;
  FOnDblClick = src->FOnDblClick;
  FOnClick = src->FOnClick;
  Changed();
}

void TCustomLayer::AddNotification(TCustomLayer* ALayer) {
  // The list is allocated on first use, and a partner is registered at most once.
  if (!FFreeNotifies) FFreeNotifies = std::make_unique<std::vector<TCustomLayer*>>();
  if (std::find(FFreeNotifies->begin(), FFreeNotifies->end(), ALayer) == FFreeNotifies->end())
    FFreeNotifies->push_back(ALayer);
}

void TCustomLayer::RemoveNotification(TCustomLayer* ALayer) {
  if (!FFreeNotifies) return;
  auto it = std::find(FFreeNotifies->begin(), FFreeNotifies->end(), ALayer);
  if (it != FFreeNotifies->end()) FFreeNotifies->erase(it);
  // The list is freed once empty, so a non-null list always holds at least one partner.
  if (FFreeNotifies->empty()) FFreeNotifies.reset();
}

// Only visible layers announce a coming change, and only outside their own update bracket, when in
// a collection and without LAYER_OPT_NO_UPDATE.
void TCustomLayer::Changing() {
  if (FUpdateCount == 0 && Visible() && FLayerCollection && (FLayerOptions & LAYER_OPT_NO_UPDATE) == 0)
    FLayerCollection->Changing();
}

void TCustomLayer::Changed() {
  // Every change of place (location, scaling, a copied layer) ends here,
  // whether or not it is reported on.
  if (FLayerCollection) FLayerCollection->PlaceChanged(this);
  // Update always runs here when reports are allowed: while hidden it only sends a report if
  // LAYER_OPT_FORCE_UPDATE is set.
  if (FUpdateCount == 0 && FLayerCollection && (FLayerOptions & LAYER_OPT_NO_UPDATE) == 0) {
    // A visible layer also raises the collection's Changed. A hidden layer drawn as a GDI overlay
    // asks only for a GDI repaint.
    Update();
    if (Visible())
      FLayerCollection->Changed();
    else if (FLayerOptions & LAYER_OPT_GDI_OVERLAY)
      FLayerCollection->GDIUpdate();
  }
  inherited::Changed();
}

// Reports just the given area instead of the whole layer and leaves the kept paint places alone,
// since an area change inside the layer does not move it.
void TCustomLayer::Changed(const TRect& Rect) {
  if (FUpdateCount == 0 && FLayerCollection && (FLayerOptions & LAYER_OPT_NO_UPDATE) == 0) {
    Update(Rect);
    if (Visible())
      FLayerCollection->Changed();
    else if (FLayerOptions & LAYER_OPT_GDI_OVERLAY)
      FLayerCollection->GDIUpdate();
  }
  inherited::Changed();
}

// Sends the layer-level report when the layer is visible or a report is being forced; see
// SetVisible.
void TCustomLayer::Update() {
  if (FLayerCollection && (FLayerOptions & (LAYER_OPT_VISIBLE | LAYER_OPT_FORCE_UPDATE)) != 0)
    FLayerCollection->DoUpdateLayer(this);
}

// Sends the area with no visibility check; callers such as Changed(Rect) apply the other checks
// first.
void TCustomLayer::Update(const TRect& Rect) {
  if (FLayerCollection) FLayerCollection->DoUpdateArea(Rect);
}

// The handler receives the computed result and may overturn it in either direction.
bool TCustomLayer::HitTest(Integer X, Integer Y) {
  bool passed = DoHitTest(X, Y);
  if (Assigned(FOnHitTest)) FOnHitTest(this, X, Y, passed);
  return passed;
}

// The base layer counts as hit anywhere while it is visible.
bool TCustomLayer::DoHitTest(Integer, Integer) { return Visible(); }

void TCustomLayer::DoPaint(TBitmap32* Buffer) {
  // The layer's paint may free it (a handler of its control's): nothing of
  // it is touched after that. An outer paint of the same layer hears of it.
  struct TFreedFlag {
    // The layer being painted, the enclosing DoPaint's flag (null at the outermost level), and
    // whether this layer was freed during the paint.
    TCustomLayer* Layer;
    bool* Outer;
    bool Freed = false;
    ~TFreedFlag() {
      // On exit the enclosing paint's flag is restored on the layer; after a free the news is
      // passed outward instead, because the layer no longer exists.
      if (!Freed) Layer->FFreedInPaint = Outer;
      else if (Outer) *Outer = true;
    }
  } flag{this, FFreedInPaint};
  FFreedInPaint = &flag.Freed;
  Paint(Buffer);
  if (!flag.Freed && Assigned(FOnPaint)) {
    // Copied into a local first, so the call does not depend on the layer's field staying valid if
    // the handler frees the layer.
    TPaintLayerEvent onPaint = FOnPaint;
    onPaint(this, Buffer);
  }
}

void TCustomLayer::Paint(TBitmap32*) {}
void TCustomLayer::PaintGDI(TCanvas*) {}
void TCustomLayer::Notification(TCustomLayer*) {}

// -1 while the layer is in no collection.
Integer TCustomLayer::Index() const { return FLayerCollection ? FLayerCollection->IndexOf(this) : -1; }

// Example: with 5 layers, a Value of 9 is clamped to 4. Moving to its current position, or a layer
// not in the list, does nothing.
void TCustomLayer::SetIndex(Integer Value) {
  if (!FLayerCollection) return;
  const Integer current = Index();
  auto& items = FLayerCollection->FItems;
  Value = std::clamp<Integer>(Value, 0, static_cast<Integer>(items.size()) - 1);
  if (Value == current || current < 0) return;
  const bool bracket = Visible();
  // The bracket and the repaint report are used only for a visible layer; a hidden one is
  // reordered silently.
  if (bracket) FLayerCollection->BeginUpdate();
  FLayerCollection->PlacesChanged();
  items.erase(items.begin() + current);
  items.insert(items.begin() + Value, this);
  // Every position from the lower of the old and new index onward has changed, so FIndexes is told
  // from there.
  FLayerCollection->FIndexes.Moved(static_cast<size_t>(std::min(current, Value)));
  // What lay above or below it now shows differently: the host repaints
  // the layer's area.
  if (bracket) {
    Update();
    FLayerCollection->EndUpdate();
  }
}

void TCustomLayer::BringToFront() {
  // Count() is one past the end and is clamped to the last index, the front of the stack.
  if (FLayerCollection) SetIndex(FLayerCollection->Count());
}

void TCustomLayer::SendToBack() { SetIndex(0); }

// Leaving a collection first drops the mouse capture if this layer holds it, so the old collection
// keeps no listener that is no longer in its list.
void TCustomLayer::SetLayerCollection(TLayerCollection* Value) {
  if (Value == FLayerCollection) return;
  if (FLayerCollection) {
    if (FLayerCollection->FMouseListener == this) FLayerCollection->SetMouseListener(nullptr);
    FLayerCollection->RemoveItem(this);
  }
  if (Value) Value->InsertItem(this);
}

// Changing before and Changed after frame the change, whatever options are set, and even when the
// value is unchanged.
void TCustomLayer::SetLayerOptions(Cardinal Value) {
  Changing();
  FLayerOptions = Value;
  Changed();
}

void TCustomLayer::SetMouseEvents(bool Value) {
  SetLayerOptions(Value ? FLayerOptions | LAYER_OPT_MOUSE_EVENTS : FLayerOptions & ~LAYER_OPT_MOUSE_EVENTS);
}

void TCustomLayer::SetVisible(bool Value) {
  if (Value) {
    // Showing: Changing sees the layer still hidden and stays silent; Changed then sees it visible
    // and reports.
    SetLayerOptions(FLayerOptions | LAYER_OPT_VISIBLE);
  } else {
    // A hidden layer reports nothing; force this one report so the host
    // repaints the area it covered.
    SetForceUpdate(true);
    SetLayerOptions(FLayerOptions & ~LAYER_OPT_VISIBLE);
    SetForceUpdate(false);
  }
}

// Only sets or clears the bit; nothing is reported.
void TCustomLayer::SetInvalid(bool Value) {
  FLayerOptions = Value ? FLayerOptions | LAYER_OPT_INVALID : FLayerOptions & ~LAYER_OPT_INVALID;
}

// Only sets or clears the bit; Update reads it to report a layer that is hidden.
void TCustomLayer::SetForceUpdate(bool Value) {
  FLayerOptions = Value ? FLayerOptions | LAYER_OPT_FORCE_UPDATE : FLayerOptions & ~LAYER_OPT_FORCE_UPDATE;
}

void TCustomLayer::SetScreenCursor(TCursor Value) {
  if (Screen) Screen->SetCursor(Value);
}

// The screen cursor changes right away only while this layer holds the mouse capture; otherwise
// the new cursor appears on the next MouseMove.
void TCustomLayer::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  FCursor = Value;
  if (FLayerCollection && FLayerCollection->FMouseListener == this) SetScreenCursor(Value);
}

// Takes the capture when the layer is in a collection; the cursor is set either way.
void TCustomLayer::SetAsMouseListener() {
  if (FLayerCollection) FLayerCollection->SetMouseListener(this);
  SetScreenCursor(FCursor);
}

void TCustomLayer::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // A left press flagged as a double click fires DblClick, which clears FClicked, so the following
  // release raises no Click.
  if (Button == TMouseButton::mbLeft) {
    if (Shift.Contains(ssDouble))
      DblClick();
    else
      FClicked = true;
  }
  if (Assigned(FOnMouseDown)) FOnMouseDown(this, Button, Shift, X, Y);
}

void TCustomLayer::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  SetScreenCursor(FCursor);
  if (Assigned(FOnMouseMove)) FOnMouseMove(this, Shift, X, Y);
}

void TCustomLayer::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Each release resets the screen cursor; a Click is raised only when a plain left press came
  // before it on this layer.
  SetScreenCursor(crDefault);
  if (Button == TMouseButton::mbLeft && FClicked) Click();
  if (Assigned(FOnMouseUp)) FOnMouseUp(this, Button, Shift, X, Y);
}

void TCustomLayer::Click() {
  FClicked = false;
  if (Assigned(FOnClick)) FOnClick(this);
}

void TCustomLayer::DblClick() {
  FClicked = false;
  if (Assigned(FOnDblClick)) FOnDblClick(this);
}

// ---------------------------------------------------------------------------
// TPositionedLayer

TPositionedLayer::TPositionedLayer(TLayerCollection* ALayerCollection) : TCustomLayer(ALayerCollection) {
  // Default place: a 64 by 64 rectangle at the origin. These layers take mouse events from the
  // start.
  FLocation = TFloatRect(0, 0, 64, 64);
  FLayerOptions = LAYER_OPT_VISIBLE | LAYER_OPT_MOUSE_EVENTS;
}

// Inside the bracket, the inherited Assign and the copy of the location and scaling report
// nothing. The single Changed after EndUpdate reports the finished copy, so a failed copy still
// closes the bracket.
void TPositionedLayer::Assign(TPersistent* Source) {
  BeginUpdate();
  try {
    inherited::Assign(Source);
    if (auto* src = dynamic_cast<TPositionedLayer*>(Source)) {
      FLocation = src->FLocation;
      FScaled = src->FScaled;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  Changed();
}

// Goes through the virtual DoSetLocation so descendants can pass the new rectangle on to other
// layers inside the same report.
void TPositionedLayer::SetLocation(const TFloatRect& Value) {
  Changing();
  DoSetLocation(Value);
  Changed();
}

void TPositionedLayer::DoSetLocation(const TFloatRect& NewLocation) { FLocation = NewLocation; }

// Unchanged values return early without any report.
void TPositionedLayer::SetScaled(bool Value) {
  if (Value == FScaled) return;
  Changing();
  FScaled = Value;
  Changed();
}

// Example: with scale 2 and shift 10 on both axes, (0, 0, 64, 64) becomes (10, 10, 138, 138).
// Unscaled layers, or layers in no collection, keep their local rectangle.
TFloatRect TPositionedLayer::GetAdjustedRect(const TFloatRect& R) {
  if (!FScaled || !FLayerCollection) return R;
  Single sx, sy, dx, dy;
  FLayerCollection->GetViewportScale(sx, sy);
  FLayerCollection->GetViewportShift(dx, dy);
  return TFloatRect(R.Left * sx + dx, R.Top * sy + dy, R.Right * sx + dx, R.Bottom * sy + dy);
}

bool TPositionedLayer::DoHitTest(Integer X, Integer Y) {
  const TFloatRect a = GetAdjustedRect(FLocation);
  const TFloat x = static_cast<TFloat>(X), y = static_cast<TFloat>(Y);
  // Left and top are inclusive and right and bottom exclusive: with Right 64, X 63 hits and X 64
  // misses.
  return a.Left <= x && x < a.Right && a.Top <= y && y < a.Bottom && inherited::DoHitTest(X, Y);
}

// ---------------------------------------------------------------------------
// TBitmapLayer

TBitmapLayer::TBitmapLayer(TLayerCollection* ALayerCollection)
    : TPositionedLayer(ALayerCollection), FBitmap(std::make_unique<TBitmap32>()) {
  // Every change to the bitmap's pixels comes back through BitmapAreaChanged as a repaint request
  // for the matching screen area.
  FBitmap->SetOnAreaChanged(MakeEvent(this, &TBitmapLayer::BitmapAreaChanged));
}

// Unhooked in the destructor body, before the bitmap itself is destroyed with the layer's members.
TBitmapLayer::~TBitmapLayer() {
  // The bitmap must not call back into a layer that is half gone.
  FBitmap->SetOnAreaChanged({});
}

void TBitmapLayer::Assign(TPersistent* Source) {
  BeginUpdate();
  try {
    inherited::Assign(Source);
    if (auto* src = dynamic_cast<TBitmapLayer*>(Source)) {
      FBitmap->Assign(src->FBitmap.get());
      FAlphaHit = src->FAlphaHit;
      FCropped = src->FCropped;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  Changed();
}

void TBitmapLayer::SetBitmap(TBitmap32* Value) { FBitmap->Assign(Value); }

void TBitmapLayer::SetCropped(bool Value) {
  if (Value == FCropped) return;
  FCropped = Value;
  Changed();
}

void TBitmapLayer::BitmapAreaChanged(TObject*, const TRect& Area, Cardinal) {
  // Nothing is reported for an empty bitmap, a layer in no collection or one with
  // LAYER_OPT_NO_UPDATE.
  if (FBitmap->Empty() || !FLayerCollection || (FLayerOptions & LAYER_OPT_NO_UPDATE) != 0) return;
  const TFloatRect l = GetAdjustedLocation();
  // Screen pixels per bitmap pixel: a 100-pixel-wide bitmap placed across 0..200 gives sx = 2.
  const Double sx = (Double(l.Right) - l.Left) / FBitmap->Width();
  const Double sy = (Double(l.Bottom) - l.Top) / FBitmap->Height();
  // Bitmap columns 10..20 map to the screen span floor(20)..ceil(40); floor and ceil widen the
  // span so no touched pixel is missed.
  TRect t(Floor(Area.Left * sx + l.Left), Floor(Area.Top * sy + l.Top), Ceil(Area.Right * sx + l.Left),
          Ceil(Area.Bottom * sy + l.Top));
  Integer grow = 1;
  // A resampler spreads each pixel over its filter width: a width of 2.5 grows the area by 3
  // pixels on every side, and without a resampler by 1. In the example above 20..40 becomes
  // 17..43.
  if (TCustomResampler* r = FBitmap->Resampler()) grow = static_cast<Integer>(Trunc(r->GetWidth())) + 1;
  InflateArea(t, grow, grow);
  Changed(t);
}

// First the rectangle test; then, with FAlphaHit, only pixels whose alpha byte is nonzero count as
// hits.
bool TBitmapLayer::DoHitTest(Integer X, Integer Y) {
  if (!inherited::DoHitTest(X, Y)) return false;
  if (!FAlphaHit) return true;
  if (FBitmap->Empty()) return false;
  const TFloatRect a = GetAdjustedLocation();
  const Int64 w = Round(Double(a.Right) - a.Left), h = Round(Double(a.Bottom) - a.Top);
  // A layer rounded to less than one pixel wide or high cannot be hit.
  if (w < 1 || h < 1) return false;
  // Maps the viewport point to a bitmap pixel: with location 0..200 and a 100-pixel bitmap, X 50
  // gives round(50 * 100 / 200) = 25.
  const Integer bx = static_cast<Integer>(Round((X - Double(a.Left)) * FBitmap->Width() / Double(w)));
  const Integer by = static_cast<Integer>(Round((Y - Double(a.Top)) * FBitmap->Height() / Double(h)));
  return (FBitmap->GetPixelS(bx, by) & 0xFF000000u) != 0;
}

void TBitmapLayer::Paint(TBitmap32* Buffer) {
  // A partial repaint asks every layer, and most lie outside the rectangle
  // being repainted: that shows from the layer's own place, before its
  // bitmap and the bitmap's backend are looked at.
  const TRect dst = MakeRect(GetAdjustedLocation(), TRectRounding::rrClosest);
  TRect clip = Buffer->ClipRect();
  TRect visible;
  // The kept places of the collection skip a layer by this same test.
  if (!vcl::IntersectRect(visible, dst, clip)) return;
  if (FBitmap->Empty()) return;
  // The whole bitmap is the source; scaling comes from the size of dst.
  const TRect src(0, 0, FBitmap->Width(), FBitmap->Height());
  if (FCropped && FLayerCollection && LayerCropHook) {
    if (dst.Right - dst.Left < 1 || dst.Bottom - dst.Top < 1) return;
    TRect crop;
    // The hook may narrow the clip to a crop rectangle; if it returns false the clip stays as it
    // was. A crop that does not overlap the clip draws nothing.
    if (LayerCropHook(FLayerCollection->Owner(), crop) && !IntersectRect(clip, clip, crop)) return;
  }
  // The bitmap's own resampler, draw mode and pixel-combine handler decide how it is stretched
  // onto the buffer.
  StretchTransfer(Buffer, dst, clip, FBitmap.get(), src, FBitmap->Resampler(), FBitmap->DrawMode(),
                  FBitmap->OnPixelCombine());
}

// ---------------------------------------------------------------------------
// TRubberbandPassMouse

TPersistent* TRubberbandPassMouse::GetOwner() { return FOwner; }

// Copies the four pass-on settings from another instance of the same class; any other source goes
// to the inherited Assign.
void TRubberbandPassMouse::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TRubberbandPassMouse*>(Source)) {
    FEnabled = src->FEnabled;
    FToChild = src->FToChild;
    FLayerUnderCursor = src->FLayerUnderCursor;
    FCancelIfPassed = src->FCancelIfPassed;
    return;
  }
  inherited::Assign(Source);
}

// ---------------------------------------------------------------------------
// TRubberbandLayer

TRubberbandLayer::TRubberbandLayer(TLayerCollection* ALayerCollection)
    : TPositionedLayer(ALayerCollection),
      FFrameStipplePattern{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u},
      FPassMouse(std::make_unique<TRubberbandPassMouse>(this)) {
  // Like any positioned layer it is visible and takes mouse events; it needs the events to drive
  // dragging.
  FLayerOptions = LAYER_OPT_VISIBLE | LAYER_OPT_MOUSE_EVENTS;
}

TRubberbandLayer::~TRubberbandLayer() {
  // The child outlives a rubber band freed first and must not call back.
  if (FChildLayer) FChildLayer->RemoveNotification(this);
  FChildLayer = nullptr;
}

// The band takes over the child's place and scaling. Its own SetLocation passes the place back to
// the child through DoSetLocation, and registering with the child lets Notification clear the
// pointer when the child is freed.
void TRubberbandLayer::SetChildLayer(TPositionedLayer* Value) {
  if (FChildLayer) FChildLayer->RemoveNotification(this);
  FChildLayer = Value;
  if (Value) {
    SetLocation(Value->Location());
    SetScaled(Value->Scaled());
    Value->AddNotification(this);
  }
}

// Every move of the band, whether dragged or set in code, moves the child to the same rectangle.
void TRubberbandLayer::DoSetLocation(const TFloatRect& NewLocation) {
  inherited::DoSetLocation(NewLocation);
  if (FChildLayer) FChildLayer->SetLocation(NewLocation);
}

// Called by a partner that is being freed; only the child is tracked, so other partners are
// ignored.
void TRubberbandLayer::Notification(TCustomLayer* ALayer) {
  if (ALayer == FChildLayer) FChildLayer = nullptr;
}

// Only the frame's handles and, with rhCenter, its inside count as hits; visibility is not checked
// here.
bool TRubberbandLayer::DoHitTest(Integer X, Integer Y) { return GetDragState(X, Y) != dsNone; }

void TRubberbandLayer::DoResizing(const TFloatRect& OldLocation, TFloatRect& NewLocation, TRBDragState DragState,
                                  TShiftState Shift) {
  if (Assigned(FOnResizing)) FOnResizing(this, OldLocation, NewLocation, DragState, Shift);
}

void TRubberbandLayer::DoConstrain(const TFloatRect& OldLocation, TFloatRect& NewLocation, TRBDragState DragState,
                                   TShiftState Shift) {
  if (Assigned(FOnConstrain)) FOnConstrain(this, OldLocation, NewLocation, DragState, Shift);
}

void TRubberbandLayer::SetLayerOptions(Cardinal Value) {
  // Its frame must always be repainted when it moves.
  inherited::SetLayerOptions(Value & ~LAYER_OPT_NO_UPDATE);
}

// Values below 1 raise an exception, because Quantize and MouseMove divide by this step.
void TRubberbandLayer::SetQuantized(Integer Value) {
  if (Value < 1) throw Exception(u"Value must be larger than zero!");
  FQuantized = Value;
}

void TRubberbandLayer::Quantize() {
  const Double q = FQuantized;
  // Example: with a step of 8, 13 becomes round(1.625) * 8 = 16. SetLocation reports the snapped
  // place as one change.
  auto snap = [q](TFloat v) { return static_cast<TFloat>(Round(v / q) * q); };
  SetLocation(TFloatRect(snap(FLocation.Left), snap(FLocation.Top), snap(FLocation.Right), snap(FLocation.Bottom)));
}

void TRubberbandLayer::SetHandleFill(TColor32 Value) {
  if (Value == FHandleFill) return;
  FHandleFill = Value;
  // Handle and frame styling asks only for a GDI repaint and raises no Changed.
  if (FLayerCollection) FLayerCollection->GDIUpdate();
}

void TRubberbandLayer::SetHandleFrame(TColor32 Value) {
  if (Value == FHandleFrame) return;
  FHandleFrame = Value;
  if (FLayerCollection) FLayerCollection->GDIUpdate();
}

void TRubberbandLayer::SetHandles(TRBHandles Value) {
  if (Value == FHandles) return;
  FHandles = Value;
  if (FLayerCollection) FLayerCollection->GDIUpdate();
}

void TRubberbandLayer::SetHandleSize(Integer Value) {
  // Sizes below 1 become 1.
  if (Value < 1) Value = 1;
  if (Value == FHandleSize) return;
  FHandleSize = Value;
  if (FLayerCollection) FLayerCollection->GDIUpdate();
}

void TRubberbandLayer::SetFrameStippleStep(Single Value) {
  if (Value == FFrameStippleStep) return;
  FFrameStippleStep = Value;
  if (FLayerCollection) FLayerCollection->GDIUpdate();
}

void TRubberbandLayer::SetFrameStippleCounter(Single Value) {
  if (Value == FFrameStippleCounter) return;
  FFrameStippleCounter = Value;
  if (FLayerCollection) FLayerCollection->GDIUpdate();
}

// Replaces the pattern without asking for a repaint; it shows on the next Paint.
void TRubberbandLayer::SetFrameStipple(const TArrayOfColor32& Value) { FFrameStipplePattern = Value; }

// Starting a drag records the place at the press and, for a move, the offset of the pointer from
// the frame's top-left corner in viewport pixels, so the frame keeps its grip point.
void TRubberbandLayer::SetDragState(TRBDragState Value, Integer X, Integer Y) {
  FDragState = Value;
  FIsDragging = Value != dsNone;
  if (!FIsDragging) return;
  FOldLocation = FLocation;
  if (Value == dsMove) {
    const TFloatRect a = GetAdjustedLocation();
    FMouseShift = TFloatPoint(X - a.Left, Y - a.Top);
  } else {
    FMouseShift = TFloatPoint(0, 0);
  }
}

TRBDragState TRubberbandLayer::GetDragState(Integer X, Integer Y) {
  // Right and bottom are pulled in by one so they name the last covered pixel, matching where
  // Paint draws the handles.
  TRect a = MakeRect(GetAdjustedLocation(), TRectRounding::rrClosest);
  --a.Right;
  --a.Bottom;
  // A handle grabs within FHandleSize + 1 pixels: with size 3 and a frame over 10..110, a.Right is
  // 109 and any X from 105 to 113 counts as near the right edge.
  const Integer d = FHandleSize + 1;
  const bool nl = std::abs(a.Left - X) <= d, nr = std::abs(a.Right - X) <= d;
  const bool ncx = std::abs((a.Left + a.Right) / 2 - X) <= d;
  const bool nt = std::abs(a.Top - Y) <= d, nb = std::abs(a.Bottom - Y) <= d;
  const bool ncy = std::abs((a.Top + a.Bottom) / 2 - Y) <= d;
  const bool corners = FHandles.Contains(rhCorners), sides = FHandles.Contains(rhSides);
  // Corners are tested before sides and sides before the inside, so where handles overlap on a
  // small frame the corner wins.
  if (nr && nb && corners && !FHandles.Contains(rhNotBRCorner)) return dsSizeBR;
  if (nl && nb && corners && !FHandles.Contains(rhNotBLCorner)) return dsSizeBL;
  if (nr && nt && corners && !FHandles.Contains(rhNotTRCorner)) return dsSizeTR;
  if (nl && nt && corners && !FHandles.Contains(rhNotTLCorner)) return dsSizeTL;
  if (nr && ncy && sides && !FHandles.Contains(rhNotRightSide)) return dsSizeR;
  if (ncx && nb && sides && !FHandles.Contains(rhNotBottomSide)) return dsSizeB;
  if (nl && ncy && sides && !FHandles.Contains(rhNotLeftSide)) return dsSizeL;
  if (nt && ncx && sides && !FHandles.Contains(rhNotTopSide)) return dsSizeT;
  // Only with rhCenter does a press inside the frame move it; otherwise the inside is not a hit.
  if (FHandles.Contains(rhCenter) && PtInRect(a, TPoint(X, Y))) return dsMove;
  return dsNone;
}

bool TRubberbandLayer::PassMouse(bool Down, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (!FPassMouse->Enabled()) return false;
  // By default the press goes to the child; with ToLayerUnderCursor it goes to the topmost other
  // positioned layer under the pointer that accepts mouse events, and the child is kept only if it
  // is that layer.
  TCustomLayer* target = FChildLayer;
  if (FPassMouse->ToLayerUnderCursor() && FLayerCollection) {
    target = nullptr;
    for (Integer i = FLayerCollection->Count() - 1; i >= 0; --i) {
      TCustomLayer* l = FLayerCollection->Items(i);
      // Never itself: passing a press to itself would never end.
      if (l != this && (l->LayerOptions() & LAYER_OPT_MOUSE_EVENTS) != 0 && l->Is<TPositionedLayer>() &&
          l->HitTest(X, Y)) {
        target = l;
        break;
      }
    }
  }
  // The child is told first when ToChild is set; with CancelIfPassed the band then skips its own
  // handling.
  if (FPassMouse->ToChild() && FChildLayer) {
    if (Down)
      static_cast<TCustomLayer*>(FChildLayer)->MouseDown(Button, Shift, X, Y);
    else
      static_cast<TCustomLayer*>(FChildLayer)->MouseUp(Button, Shift, X, Y);
    if (FPassMouse->CancelIfPassed()) return true;
  }
  // A target other than the child gets the event too, so the child is never told twice.
  if (target && target != FChildLayer) {
    if (Down)
      target->MouseDown(Button, Shift, X, Y);
    else
      target->MouseUp(Button, Shift, X, Y);
    if (FPassMouse->CancelIfPassed()) return true;
  }
  return false;
}

void TRubberbandLayer::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (PassMouse(true, Button, Shift, X, Y)) return;
  // Presses that come while a drag is running do not restart it or move the grip point.
  if (!FIsDragging) SetDragState(GetDragState(X, Y), X, Y);
  inherited::MouseDown(Button, Shift, X, Y);
}

void TRubberbandLayer::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (PassMouse(false, Button, Shift, X, Y)) return;
  // Ends any drag; FDragState keeps its last value until the next MouseMove.
  FIsDragging = false;
  inherited::MouseUp(Button, Shift, X, Y);
}

void TRubberbandLayer::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  // Not dragging: only the cursor follows the handle under the pointer, and a move handle shows
  // the layer's own cursor.
  if (!FIsDragging) {
    FDragState = GetDragState(X, Y);
    TCursor cursor = crDefault;
    switch (FDragState) {
      case dsMove: cursor = FCursor; break;
      case dsSizeL: case dsSizeR: cursor = crSizeWE; break;
      case dsSizeT: case dsSizeB: cursor = crSizeNS; break;
      case dsSizeTL: case dsSizeBR: cursor = crSizeNWSE; break;
      case dsSizeTR: case dsSizeBL: cursor = crSizeNESW; break;
      case dsNone: break;
    }
    SetScreenCursor(cursor);
    return;
  }

  // The pointer minus the grip offset is in viewport pixels. For a scaled band it is mapped back
  // into local coordinates through the current adjusted rectangle, and an empty adjusted rectangle
  // stops the move to avoid a division by zero.
  Double mx = X - Double(FMouseShift.X), my = Y - Double(FMouseShift.Y);
  if (FScaled) {
    const TFloatRect a = GetAdjustedLocation();
    if (IsRectEmpty(a)) return;
    mx = (mx - a.Left) / (Double(a.Right) - a.Left) * (Double(FLocation.Right) - FLocation.Left) + FLocation.Left;
    my = (my - a.Top) / (Double(a.Bottom) - a.Top) * (Double(FLocation.Bottom) - FLocation.Top) + FLocation.Top;
  }

  // Every step starts from the place at the press, not the last place, so rounding does not build
  // up during a drag.
  Double l = FOldLocation.Left, t = FOldLocation.Top, r = FOldLocation.Right, b = FOldLocation.Bottom;
  const Double w = r - l, h = b - t;
  // Holding Alt turns snapping off for the current move.
  const bool quantize = FOptions.Contains(roQuantized) && !Shift.Contains(ssAlt);
  const Double q = FQuantized;
  auto snap = [&](Double v) { return quantize ? Double(Round(v / q)) * q : v; };

  // A move snaps the top-left corner and keeps the width and height from the press.
  if (FDragState == dsMove) {
    l = snap(mx);
    t = snap(my);
    r = l + w;
    b = t + h;
  } else {
    const TRBDragState s = FDragState;
    // A maximum below the minimum, or 0 (the default), means none; with a
    // minimum of 0 a zero maximum would otherwise pin the extent at 0.
    const bool maxW = FMaxWidth > 0 && FMaxWidth >= FMinWidth;
    const bool maxH = FMaxHeight > 0 && FMaxHeight >= FMinHeight;
    if (s == dsSizeL || s == dsSizeTL || s == dsSizeBL) {
      // Example: with r = 100, FMinWidth 20 and the pointer at 90, r - l would be 10, so l becomes
      // 80; the maximum is applied next, and snapping last.
      l = mx;
      if (r - l < FMinWidth) l = r - FMinWidth;
      if (maxW && r - l > FMaxWidth) l = r - FMaxWidth;
      l = snap(l);
    }
    if (s == dsSizeR || s == dsSizeTR || s == dsSizeBR) {
      r = mx;
      if (r - l < FMinWidth) r = l + FMinWidth;
      if (maxW && r - l > FMaxWidth) r = l + FMaxWidth;
      r = snap(r);
    }
    if (s == dsSizeT || s == dsSizeTL || s == dsSizeTR) {
      t = my;
      if (b - t < FMinHeight) t = b - FMinHeight;
      if (maxH && b - t > FMaxHeight) t = b - FMaxHeight;
      t = snap(t);
    }
    if (s == dsSizeB || s == dsSizeBL || s == dsSizeBR) {
      b = my;
      if (b - t < FMinHeight) b = t + FMinHeight;
      if (maxH && b - t > FMaxHeight) b = t + FMaxHeight;
      b = snap(b);
    }
  }

  TFloatRect n(static_cast<TFloat>(l), static_cast<TFloat>(t), static_cast<TFloat>(r), static_cast<TFloat>(b));
  // The constrain handler sees and may change the rectangle before the proportional fix and before
  // the resize handler.
  if (FOptions.Contains(roConstrained)) DoConstrain(FOldLocation, n, FDragState, Shift);
  if (FOptions.Contains(roProportional)) {
    const TFloatRect& o = FOldLocation;
    const Double ow = Double(o.Right) - o.Left, oh = Double(o.Bottom) - o.Top;
    // A frame that started with no width or height has no proportion to keep.
    switch (FDragState) {
      case dsSizeL:
      case dsSizeTR:
        // Left or top-right: the top moves so height keeps the ratio to the new width, anchored at
        // the old bottom.
        if (ow != 0) n.Top = static_cast<TFloat>(o.Bottom - oh * (Double(n.Right) - n.Left) / ow);
        break;
      case dsSizeT:
      case dsSizeTL:
        if (oh != 0) n.Left = static_cast<TFloat>(o.Right - ow * (Double(n.Bottom) - n.Top) / oh);
        break;
      case dsSizeR:
      case dsSizeBL:
        // Example: with an old place (0, 0, 100, 50), dragging the right edge to 200 sets the
        // bottom to 50 * 200 / 100 + 0 = 100.
        if (ow != 0) n.Bottom = static_cast<TFloat>(oh * (Double(n.Right) - n.Left) / ow + o.Top);
        break;
      case dsSizeB:
      case dsSizeBR:
        if (oh != 0) n.Right = static_cast<TFloat>(ow * (Double(n.Bottom) - n.Top) / oh + o.Left);
        break;
      default: break;
    }
  }
  DoResizing(FOldLocation, n, FDragState, Shift);
  // A drag that ends where the frame already is causes no report and no OnUserChange.
  if (n.Left == FLocation.Left && n.Top == FLocation.Top && n.Right == FLocation.Right &&
      n.Bottom == FLocation.Bottom)
    return;
  SetLocation(n);
  if (Assigned(FOnUserChange)) FOnUserChange(this);
}

void TRubberbandLayer::Paint(TBitmap32* Buffer) {
  const TRect c = MakeRect(GetAdjustedLocation(), TRectRounding::rrClosest);
  if (FHandles.Contains(rhFrame)) {
    // Draws the frame with the band's stipple pattern, counter and step. The counter is reset to 0
    // before the step is set, then set to the band's stored value.
    Buffer->SetStipple(FFrameStipplePattern);
    Buffer->SetStippleCounter(0);
    Buffer->SetStippleStep(FFrameStippleStep);
    Buffer->SetStippleCounter(FFrameStippleCounter);
    Buffer->FrameRectTSP(c.Left, c.Top, c.Right, c.Bottom);
  }
  const Integer s = FHandleSize;
  // Each handle is a square reaching FHandleSize pixels each way from its point, filled and then
  // outlined.
  auto handle = [&](Integer x, Integer y) {
    Buffer->FillRectTS(x - s, y - s, x + s, y + s, FHandleFill);
    Buffer->FrameRectTS(x - s, y - s, x + s, y + s, FHandleFrame);
  };
  if (FHandles.Contains(rhCorners)) {
    if (!FHandles.Contains(rhNotTLCorner)) handle(c.Left, c.Top);
    if (!FHandles.Contains(rhNotTRCorner)) handle(c.Right, c.Top);
    if (!FHandles.Contains(rhNotBLCorner)) handle(c.Left, c.Bottom);
    if (!FHandles.Contains(rhNotBRCorner)) handle(c.Right, c.Bottom);
  }
  if (FHandles.Contains(rhSides)) {
    // Side handles sit at the midpoints, found with the same integer halving GetDragState uses to
    // detect them.
    const Integer cx = (c.Left + c.Right) / 2, cy = (c.Top + c.Bottom) / 2;
    if (!FHandles.Contains(rhNotTopSide)) handle(cx, c.Top);
    if (!FHandles.Contains(rhNotLeftSide)) handle(c.Left, cy);
    if (!FHandles.Contains(rhNotRightSide)) handle(c.Right, cy);
    if (!FHandles.Contains(rhNotBottomSide)) handle(cx, c.Bottom);
  }
}

}  // namespace qn
