// The children of a control with many of them, filed by where they lie. A
// paint draws the windowless children over the area it paints, and a
// skinned control asks its parent for the picture under it at each of its
// own paints: neither may look at every child of a form of thousands. The
// children are filed in a grid of square cells once a paint asks, and kept
// filed as they move, come and go.
#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "platform/vcl/ControlsInternal.h"

namespace vcl {

namespace {

// Below this many children a walk over them is cheaper than the grid.
constexpr Integer kChildGridFrom = 64;
constexpr int kChildCellShift = 6;  // 64-pixel cells
// A child over more cells than this is kept among the wide ones, looked at
// by every search.
constexpr Int64 kChildMostCells = 16;

std::atomic<UInt64> gChildGridMark{0};
// Paint orders: a child joining or brought to the front takes the next one
// up, a child sent to the back the next one down.
std::atomic<Int64> gFrontOrder{0}, gBackOrder{0};

UInt64 ChildCellKey(int cx, int cy) { return (UInt64(uint32_t(cx)) << 32) | uint32_t(cy); }

struct TChildCells {
  int X0, Y0, X1, Y1;
  Int64 Count() const { return (Int64(X1) - X0 + 1) * (Int64(Y1) - Y0 + 1); }
};

TChildCells ChildCellsOf(const TRect& r) {
  return {r.Left >> kChildCellShift, r.Top >> kChildCellShift, (r.Right - 1) >> kChildCellShift,
          (r.Bottom - 1) >> kChildCellShift};
}

}  // namespace

struct TWinControl::TChildGrid {
  std::unordered_map<UInt64, std::vector<TControl*>> Cells;
  std::vector<TControl*> Wide;
};

controls_detail::TControlWork& controls_detail::ControlWork() {
  static TControlWork work;
  return work;
}

void TWinControl::FileChild(TControl* C) {
  TChildGrid& g = *FChildGrid;
  C->FGridRect = C->BoundsRect();
  if (C->Width() <= 0 || C->Height() <= 0) return;  // shares no pixel with anything
  const TRect& r = C->FGridRect;
  // One whose edge lies beyond the coordinates is looked at by every search.
  const bool wraps = r.Right < r.Left || r.Bottom < r.Top;
  if (wraps || ChildCellsOf(r).Count() > kChildMostCells) {
    C->FGridSlot = g.Wide.size();
    g.Wide.push_back(C);
    return;
  }
  const TChildCells s = ChildCellsOf(r);
  for (int y = s.Y0; y <= s.Y1; ++y)
    for (int x = s.X0; x <= s.X1; ++x) g.Cells[ChildCellKey(x, y)].push_back(C);
}

void TWinControl::UnfileChild(TControl* C) {
  TChildGrid& g = *FChildGrid;
  if (C->FGridSlot != SIZE_MAX) {
    TControl* last = g.Wide.back();
    g.Wide[C->FGridSlot] = last;
    last->FGridSlot = C->FGridSlot;
    g.Wide.pop_back();
    C->FGridSlot = SIZE_MAX;
  } else if (!C->FGridRect.IsEmpty()) {
    const TChildCells s = ChildCellsOf(C->FGridRect);
    for (int y = s.Y0; y <= s.Y1; ++y)
      for (int x = s.X0; x <= s.X1; ++x) {
        auto it = g.Cells.find(ChildCellKey(x, y));
        if (it == g.Cells.end()) continue;
        auto& v = it->second;
        if (auto at = std::find(v.begin(), v.end(), C); at != v.end()) {
          *at = v.back();
          v.pop_back();
        }
        if (v.empty()) g.Cells.erase(it);
      }
  }
  C->FGridRect = TRect();
}

void TWinControl::TChildGridDeleter::operator()(TChildGrid* G) const { delete G; }

void TWinControl::ChildJoined(TControl* C, bool Front) {
  C->FPaintOrder = Front ? gFrontOrder.fetch_add(1) + 1 : gBackOrder.fetch_sub(1) - 1;
  if (FChildGrid) {
    UnfileChild(C);
    FileChild(C);
  }
}

void TWinControl::ChildLeft(TControl* C) {
  if (FChildGrid) UnfileChild(C);
}

void TWinControl::ChildMoved(TControl* C) {
  if (FChildGrid && C->FGridRect != C->BoundsRect()) {
    UnfileChild(C);
    FileChild(C);
  }
}

bool TWinControl::ChildrenNear(const TRect& Box, std::vector<TControl*>& Out) {
  if (ControlCount() < kChildGridFrom || Box.IsEmpty()) return false;
  if (!FChildGrid) {
    FChildGrid.reset(new TChildGrid);
    for (TControl* c : FControls) FileChild(c);
    for (TControl* c : FWinControls) FileChild(c);
  }
  const TChildCells s = ChildCellsOf(Box);
  // A box over as many cells as hold children (the whole repaint of the
  // parent) finds about all of them: the walk serves it faster.
  if (s.Count() >= Int64(FChildGrid->Cells.size())) return false;
  const UInt64 mark = gChildGridMark.fetch_add(1) + 1;
  auto take = [&](TControl* c) {
    if (c->FGridMark == mark) return;
    c->FGridMark = mark;
    Out.push_back(c);
  };
  for (int y = s.Y0; y <= s.Y1; ++y)
    for (int x = s.X0; x <= s.X1; ++x) {
      auto it = FChildGrid->Cells.find(ChildCellKey(x, y));
      if (it != FChildGrid->Cells.end())
        for (TControl* c : it->second) take(c);
    }
  for (TControl* c : FChildGrid->Wide) take(c);
  controls_detail::ControlWork().Looks += Int64(Out.size());
  return true;
}

void TWinControl::ControlsOver(HDC DC, TControl* First, std::vector<TControl*>& Out) {
  // Nothing shows where the clip is empty, nor on a DC that is none.
  RECT clip{};
  if (GetClipBox(DC, &clip) <= NULLREGION) return;
  std::vector<TControl*> near;
  if (ChildrenNear(clip, near)) {
    for (TControl* c : near)
      if (c->FParent == this && !dynamic_cast<TWinControl*>(c) && (!First || c->FPaintOrder >= First->FPaintOrder))
        Out.push_back(c);
    std::sort(Out.begin(), Out.end(), [](TControl* a, TControl* b) { return a->FPaintOrder < b->FPaintOrder; });
    return;
  }
  auto from = First ? std::find(FControls.begin(), FControls.end(), First) : FControls.begin();
  if (from == FControls.end()) from = FControls.begin();
  Out.assign(from, FControls.end());
  controls_detail::ControlWork().Looks += Int64(Out.size());
}

}  // namespace vcl
