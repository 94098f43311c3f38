// The brush collection and the solid, nested, stroke, grow and dashed brushes.
#include "graphics/vector/Pix32_Brushes_qn.h"

#include <algorithm>

#include "graphics/vector/Pix32_VectorUtils_qn.h"

namespace qn {

// ---- TBrushCollection ----

TBrushCollection::TBrushCollection(TPersistent* AOwner) : FOwner(AOwner) {}

// Each brush's destructor also takes it out of the list.
TBrushCollection::~TBrushCollection() { Clear(); }

// The collection later deletes the brush in Clear or in its own destructor.
TCustomBrush* TBrushCollection::Add(TBrushClass ItemClass) {
  // The virtual constructor joins the brush to this collection.
  auto* Brush = static_cast<TCustomBrush*>(ItemClass->Create(this));
  // Joining the collection appends the brush, so it is already last.
  Brush->SetIndex(Count() - 1);
  return Brush;
}

TCustomBrush* TBrushCollection::Insert(Integer Index, TBrushClass ItemClass) {
  BeginUpdate();
  TCustomBrush* Brush;
  try {
    Brush = Add(ItemClass);
    // Moves the new brush from the end to Index, clamped by SetIndex. The update bracket is closed
    // on failure too.
    Brush->SetIndex(Index);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return Brush;
}

// Every removal runs inside one BeginUpdate/EndUpdate pair.
void TBrushCollection::Clear() {
  BeginUpdate();
  // Each brush takes itself out of the list as it goes.
  while (FItems.Count() > 0) delete static_cast<TCustomBrush*>(FItems.Last());
  EndUpdate();
}

// The destructor removes the brush from FItems, so deleting it is enough.
void TBrushCollection::Delete(Integer Index) { delete GetItem(Index); }

TCustomBrush* TBrushCollection::GetItem(Integer Index) const { return static_cast<TCustomBrush*>(FItems.Get(Index)); }

// Copies Value's settings into the brush already at Index. The list keeps its own object.
void TBrushCollection::SetItem(Integer Index, TCustomBrush* Value) { GetItem(Index)->Assign(Value); }

// Only InsertItem and RemoveItem set the back pointer, so list membership and the pointer change
// together.
void TBrushCollection::InsertItem(TCustomBrush* Item) {
  BeginUpdate();
  FItems.Add(Item);
  Item->FBrushCollection = this;
  EndUpdate();
}

void TBrushCollection::RemoveItem(TCustomBrush* Item) {
  BeginUpdate();
  // The back pointer is cleared only if the brush was found.
  if (FItems.Remove(Item) >= 0) Item->FBrushCollection = nullptr;
  EndUpdate();
}

// ---- TCustomBrush ----

TCustomBrush::TCustomBrush(TBrushCollection* ABrushCollection) { SetBrushCollection(ABrushCollection); }

TCustomBrush::~TCustomBrush() { SetBrushCollection(nullptr); }

// Changes also propagate to the owning collection.
void TCustomBrush::Changed() {
  inherited::Changed();
  if (FBrushCollection) FBrushCollection->Changed();
}

// Leaves the old collection before joining the new one. FBrushCollection itself is set only by
// those two calls, and the constructor and destructor both come through here.
void TCustomBrush::SetBrushCollection(TBrushCollection* Value) {
  if (FBrushCollection == Value) return;
  if (FBrushCollection) FBrushCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

void TCustomBrush::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Changed();
}

// Returns -1 when detached; otherwise does a linear search.
Integer TCustomBrush::GetIndex() const { return FBrushCollection ? FBrushCollection->FItems.IndexOf(const_cast<TCustomBrush*>(this)) : -1; }

void TCustomBrush::SetIndex(Integer Value) {
  if (!FBrushCollection) return;
  const Integer Current = GetIndex();
  if (Value == Current) return;
  // With 3 brushes, 7 becomes 2 and -1 becomes 0. The second check catches a clamp that lands on
  // the current place.
  Value = std::clamp(Value, 0, std::max(0, FBrushCollection->Count() - 1));
  if (Value == Current) return;
  // Only a visible brush's move runs between BeginUpdate and EndUpdate. A hidden brush is moved
  // without them.
  const bool Bracket = FVisible;
  if (Bracket) FBrushCollection->BeginUpdate();
  FBrushCollection->FItems.Move(Current, Value);
  if (Bracket) FBrushCollection->EndUpdate();
}

void TCustomBrush::UpdateRenderer(TCustomPolygonRenderer*) {}

// Closed is unused here, and the points are drawn as given.
void TCustomBrush::PolyPolygonFS(TCustomPolygonRenderer* Renderer, const TArrayOfArrayOfFloatPoint& Points,
                                 const TFloatRect& ClipRect, TTransformation* Transformation, bool) {
  UpdateRenderer(Renderer);
  Renderer->PolyPolygonFS(Points, ClipRect, Transformation);
}

void TCustomBrush::PolygonFS(TCustomPolygonRenderer* Renderer, const TArrayOfFloatPoint& Points,
                             const TFloatRect& ClipRect, TTransformation* Transformation, bool Closed) {
  PolyPolygonFS(Renderer, TArrayOfArrayOfFloatPoint{Points}, ClipRect, Transformation, Closed);
}

// ---- TSolidBrush ----

TSolidBrush::TSolidBrush(TBrushCollection* ABrushCollection) : TCustomBrush(ABrushCollection) {}

void TSolidBrush::UpdateRenderer(TCustomPolygonRenderer* Renderer) {
  // Only 32-bit polygon renderers receive colour, fill mode and filler; other renderers keep their
  // own settings.
  auto* R = As<TPolygonRenderer32>(Renderer);
  if (!R) return;
  R->SetColor(FFillColor);
  R->SetFillMode(FFillMode);
  R->SetFiller(FFiller);
}

void TSolidBrush::SetFillColor(TColor32 Value) {
  // Every setter returns early on an equal value, so Changed fires only on a real change.
  if (FFillColor == Value) return;
  FFillColor = Value;
  Changed();
}

void TSolidBrush::SetFillMode(TPolyFillMode Value) {
  if (FFillMode == Value) return;
  FFillMode = Value;
  Changed();
}

void TSolidBrush::SetFiller(TCustomPolygonFiller* Value) {
  if (FFiller == Value) return;
  FFiller = Value;
  Changed();
}

// ---- TNestedBrush ----

TNestedBrush::TNestedBrush(TBrushCollection* ABrushCollection)
    : TSolidBrush(ABrushCollection), FBrushes(new TBrushCollection(this)) {}

// The nested collection is owned by this brush and deleted with it.
TNestedBrush::~TNestedBrush() { delete FBrushes; }

void TNestedBrush::PolyPolygonFS(TCustomPolygonRenderer* Renderer, const TArrayOfArrayOfFloatPoint& Points,
                                 const TFloatRect& ClipRect, TTransformation* Transformation, bool Closed) {
  // Visible children draw in collection order, so later ones paint over earlier ones. This brush's
  // own solid settings are not used.
  for (Integer I = 0; I < FBrushes->Count(); ++I) {
    TCustomBrush* B = FBrushes->GetItem(I);
    if (B->Visible()) B->PolyPolygonFS(Renderer, Points, ClipRect, Transformation, Closed);
  }
}

void TNestedBrush::PolygonFS(TCustomPolygonRenderer* Renderer, const TArrayOfFloatPoint& Points,
                             const TFloatRect& ClipRect, TTransformation* Transformation, bool Closed) {
  for (Integer I = 0; I < FBrushes->Count(); ++I) {
    TCustomBrush* B = FBrushes->GetItem(I);
    if (B->Visible()) B->PolygonFS(Renderer, Points, ClipRect, Transformation, Closed);
  }
}

// ---- TStrokeBrush ----

TStrokeBrush::TStrokeBrush(TBrushCollection* ABrushCollection) : TSolidBrush(ABrushCollection) {}

void TStrokeBrush::PolyPolygonFS(TCustomPolygonRenderer* Renderer, const TArrayOfArrayOfFloatPoint& Points,
                                 const TFloatRect& ClipRect, TTransformation* Transformation, bool Closed) {
  // Round joins and caps are stepped finely only where they can show.
  const TArrayOfArrayOfFloatPoint Outline = BuildPolyPolyLine(Points, Closed, FStrokeWidth, FJoinStyle, FEndStyle,
                                                              FMiterLimit, OutlineView(ClipRect, Transformation));
  // The stroke outline is filled with this brush's solid settings.
  TSolidBrush::PolyPolygonFS(Renderer, Outline, ClipRect, Transformation, Closed);
}

void TStrokeBrush::SetStrokeWidth(TFloat Value) {
  if (FStrokeWidth == Value) return;
  FStrokeWidth = Value;
  Changed();
}

void TStrokeBrush::SetJoinStyle(TJoinStyle Value) {
  if (FJoinStyle == Value) return;
  FJoinStyle = Value;
  Changed();
}

void TStrokeBrush::SetMiterLimit(TFloat Value) {
  if (FMiterLimit == Value) return;
  FMiterLimit = Value;
  Changed();
}

void TStrokeBrush::SetEndStyle(TEndStyle Value) {
  if (FEndStyle == Value) return;
  FEndStyle = Value;
  Changed();
}

// ---- TGrowBrush ----

TGrowBrush::TGrowBrush(TBrushCollection* ABrushCollection) : TNestedBrush(ABrushCollection) {}

void TGrowBrush::PolyPolygonFS(TCustomPolygonRenderer* Renderer, const TArrayOfArrayOfFloatPoint& Points,
                               const TFloatRect& ClipRect, TTransformation* Transformation, bool Closed) {
  TArrayOfArrayOfFloatPoint Grown(Points.size());
  const TFloatRect View = OutlineView(ClipRect, Transformation);
  for (size_t I = 0; I < Points.size(); ++I)
    Grown[I] = Grow(Points[I], BuildNormals(Points[I]), FGrowAmount, FJoinStyle, Closed, FMiterLimit, View);
  // Grown outlines are closed shapes, so the children always get Closed true.
  TNestedBrush::PolyPolygonFS(Renderer, Grown, ClipRect, Transformation, true);
}

void TGrowBrush::SetGrowAmount(TFloat Value) {
  if (FGrowAmount == Value) return;
  FGrowAmount = Value;
  Changed();
}

void TGrowBrush::SetJoinStyle(TJoinStyle Value) {
  if (FJoinStyle == Value) return;
  FJoinStyle = Value;
  Changed();
}

void TGrowBrush::SetMiterLimit(TFloat Value) {
  if (FMiterLimit == Value) return;
  FMiterLimit = Value;
  Changed();
}

// ---- TDashedBrush ----

void TDashedBrush::PolyPolygonFS(TCustomPolygonRenderer* Renderer, const TArrayOfArrayOfFloatPoint& Points,
                                 const TFloatRect& ClipRect, TTransformation* Transformation, bool Closed) {
  for (const TArrayOfFloatPoint& Outline : Points) {
    // Cuts each outline into dashes starting FDashOffset along it, then strokes each dash as an
    // open line.
    const TArrayOfArrayOfFloatPoint Dashes = BuildDashedLine(Outline, FDashArray, FDashOffset, Closed);
    TStrokeBrush::PolyPolygonFS(Renderer, Dashes, ClipRect, Transformation, false);
  }
}

void TDashedBrush::SetDashOffset(TFloat Value) {
  if (FDashOffset == Value) return;
  FDashOffset = Value;
  Changed();
}

void TDashedBrush::SetDashArray(const TArrayOfFloat& ADashArray) {
  // Always reports a change, since the arrays are not compared.
  FDashArray = ADashArray;
  Changed();
}

}  // namespace qn
