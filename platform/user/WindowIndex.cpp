// Indexes over the window tree. A form of thousands of controls is resized
// by moving some of them: each move exposes a little of the parent and each
// moved control paints, and neither may cost a look at every sibling. The
// children of a parent with many of them are filed in a grid of square
// cells by their rectangles; every window counts the windows of its subtree
// that wait for a paint, so the search for the next paint passes over
// subtrees with none.
#include <algorithm>

#include "platform/user/Server.h"

namespace vcl::server {

namespace {

// Below this many children a walk over them is cheaper than the grid.
constexpr size_t kGridFrom = 64;
constexpr int kCellShift = 6;  // 64-pixel cells
// A child over more cells than this is kept among the wide ones, looked at
// by every search.
constexpr Int64 kMostCells = 16;

unsigned gMark = 0;

}  // namespace

struct ChildGrid {
  std::unordered_map<UInt64, std::vector<Window*>> Cells;
  std::vector<Window*> Wide;
};

TWindowWork& WindowWork() {
  thread_local TWindowWork work;
  return work;
}

void ChildGridDeleter::operator()(ChildGrid* g) const { delete g; }

namespace {

UInt64 CellKey(int cx, int cy) { return (UInt64(uint32_t(cx)) << 32) | uint32_t(cy); }

struct CellSpan {
  int X0, Y0, X1, Y1;
  Int64 Count() const { return (Int64(X1) - X0 + 1) * (Int64(Y1) - Y0 + 1); }
};

CellSpan SpanOf(const TRect& r) {
  return {r.Left >> kCellShift, r.Top >> kCellShift, (r.Right - 1) >> kCellShift, (r.Bottom - 1) >> kCellShift};
}

bool Empty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

void Unfile(ChildGrid& g, Window* c) {
  if (c->WideSlot != SIZE_MAX) {
    Window* last = g.Wide.back();
    g.Wide[c->WideSlot] = last;
    last->WideSlot = c->WideSlot;
    g.Wide.pop_back();
    c->WideSlot = SIZE_MAX;
  } else if (!Empty(c->GridRect)) {
    const CellSpan s = SpanOf(c->GridRect);
    for (int y = s.Y0; y <= s.Y1; ++y)
      for (int x = s.X0; x <= s.X1; ++x) {
        auto it = g.Cells.find(CellKey(x, y));
        if (it == g.Cells.end()) continue;
        auto& v = it->second;
        auto at = std::find(v.begin(), v.end(), c);
        if (at != v.end()) {
          *at = v.back();
          v.pop_back();
        }
        if (v.empty()) g.Cells.erase(it);
      }
  }
  c->GridRect = TRect();
}

void File(ChildGrid& g, Window* c) {
  c->GridRect = c->Rect;
  if (Empty(c->GridRect)) return;  // shares no pixel with anything
  const CellSpan s = SpanOf(c->GridRect);
  if (s.Count() > kMostCells) {
    c->WideSlot = g.Wide.size();
    g.Wide.push_back(c);
    return;
  }
  for (int y = s.Y0; y <= s.Y1; ++y)
    for (int x = s.X0; x <= s.X1; ++x) g.Cells[CellKey(x, y)].push_back(c);
}

// Adds d waiting paints to w and its ancestors; a subtree that had none
// makes its parent's search start no later than it.
void AddPaints(Window* w, int d) {
  for (Window* p = w; p; p = p->Parent) {
    p->PaintsBelow += d;
    if (d > 0 && p->PaintsBelow == d && p->Parent)
      p->Parent->PaintScanFrom = std::min(p->Parent->PaintScanFrom, p->ZIndex);
  }
}

}  // namespace

std::vector<Window*>& SiblingList(Window* w) {
  Server& s = S();
  if (w->Parent) return w->Parent->Children;
  return w->MessageOnly ? s.MessageOnly : s.TopLevels;
}

void SiblingsReordered(Window* w, size_t From, bool Joined) {
  auto& v = SiblingList(w);
  for (size_t i = From; i < v.size(); ++i) v[i]->ZIndex = i;
  Window* p = w->Parent;
  if (!p) return;
  p->PaintScanFrom = std::min(p->PaintScanFrom, From);
  if (!Joined) return;
  if (w->PaintsBelow) AddPaints(p, w->PaintsBelow);
  if (p->Grid) {
    File(*p->Grid, w);
  } else if (v.size() >= kGridFrom) {
    p->Grid.reset(new ChildGrid);
    for (Window* c : v) File(*p->Grid, c);
  }
}

void RemoveFromSiblings(Window* w) {
  if (Window* p = w->Parent) {
    if (w->PaintsBelow) AddPaints(p, -w->PaintsBelow);
    if (p->Grid) Unfile(*p->Grid, w);
  }
  auto& v = SiblingList(w);
  auto it = std::find(v.begin(), v.end(), w);
  const size_t at = size_t(it - v.begin());
  if (it != v.end()) v.erase(it);
  SiblingsReordered(w, at, false);
  VisibilityChanged();
}

void WindowRectChanged(Window* w) {
  Window* p = w->Parent;
  if (!p || !p->Grid || w->GridRect == w->Rect) return;
  Unfile(*p->Grid, w);
  File(*p->Grid, w);
}

void PaintStateChanged(Window* w) {
  const bool now = NeedsPaint(w);
  if (now == w->PaintCounted) return;
  w->PaintCounted = now;
  AddPaints(w, now ? 1 : -1);
}

bool ChildrenNear(const Window* p, const TRect& box, std::vector<Window*>& out) {
  if (!p->Grid || Empty(box)) return false;
  const CellSpan s = SpanOf(box);
  // A box over as many cells as hold children (a parent's whole repaint)
  // finds about all of them: the walk serves it faster.
  const ChildGrid& g = *p->Grid;
  if (s.Count() >= Int64(g.Cells.size())) return false;
  const unsigned mark = ++gMark;
  auto take = [&](Window* c) {
    if (c->GridMark == mark) return;
    c->GridMark = mark;
    out.push_back(c);
  };
  for (int y = s.Y0; y <= s.Y1; ++y)
    for (int x = s.X0; x <= s.X1; ++x) {
      auto it = g.Cells.find(CellKey(x, y));
      if (it != g.Cells.end())
        for (Window* c : it->second) take(c);
    }
  for (Window* c : g.Wide) take(c);
  return true;
}

}  // namespace vcl::server
