// Drawing on the screen. A screen DC draws on a copy of the composed screen;
// what it changed there becomes the overlay, which the composition shows on
// top of the windows. A window that puts pixels on the screen overwrites it
// there, as on a real screen, even with the very pixels it showed before: a
// paint takes it back where the painting DC could draw, a top-level window
// moving, sizing, showing or hiding where it was and where it is. Besides,
// each overlay pixel remembers what the windows showed beneath it when it
// was drawn, and goes as soon as they show something else there (a change
// of z-order, a layered picture, a scroll).
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/user/ServerInput.h"

namespace vcl::server {

namespace {

struct TOverlay {
  Integer Width = 0, Height = 0;  // the virtual screen it was made for
  std::vector<uint32_t> Value;    // shown colour, 0x00RRGGBB
  std::vector<uint32_t> Under;    // the windows' colour beneath when drawn
  std::vector<uint8_t> Set;
  TRect Dirty;                    // bounds of the set pixels
  bool Empty() const { return Dirty.IsEmpty(); }
  void Reset() {
    Width = Height = 0;
    Value.clear();
    Under.clear();
    Set.clear();
    Dirty = TRect();
  }
  void Fit(Integer w, Integer h) {
    if (w == Width && h == Height) return;
    Reset();
    Width = w;
    Height = h;
  }
  void Allocate() {
    if (!Set.empty()) return;
    size_t n = size_t(Width) * size_t(Height);
    Value.assign(n, 0);
    Under.assign(n, 0);
    Set.assign(n, 0);
  }
};

// A screen DC's surface is the virtual screen, made where it is first read
// or drawn on: opening one costs nothing, and reading a part composes that
// part. Composed is the part made so far; each piece of it keeps what was
// composed there, which tells what the DC drew since.
struct TPiece {
  TRect Area;
  std::vector<uint32_t> Pixels;
  const uint32_t* Row(Integer y) const { return Pixels.data() + size_t(y - Area.Top) * size_t(Area.Width()); }
  uint32_t* Row(Integer y) { return Pixels.data() + size_t(y - Area.Top) * size_t(Area.Width()); }
};

struct TLiveDC {
  HDC DC = nullptr;
  TGdiSurfacePtr Surface;
  std::vector<TPiece> Base;
  HRGN Composed = nullptr;  // surface coordinates; owned
};

TOverlay& Overlay() {
  static auto* o = new TOverlay;
  return *o;
}
std::vector<TLiveDC>& Live() {
  static auto* v = new std::vector<TLiveDC>;
  return *v;
}

TRect VirtualScreenLocked() {
  TRect vs;
  for (auto& m : S().Monitors) UnionRect(vs, vs, m.Bounds);
  return vs;
}

// Takes the surface's pixels into the piece.
void Keep(const TGdiSurface& s, TPiece& p) {
  for (Integer y = p.Area.Top; y < p.Area.Bottom; ++y) std::copy_n(s.Scanline(y) + p.Area.Left, p.Area.Width(), p.Row(y));
}

// The next read composes afresh whatever it reads.
void Forget(TLiveDC& l) {
  SetRectRgn(l.Composed, 0, 0, 0, 0);
  l.Base.clear();
}

void Free(TLiveDC& l) {
  if (l.Composed) DeleteObject(l.Composed);
  l.Composed = nullptr;
  l.Base.clear();
}

// Whether the DC changed a pixel of what was composed for it.
bool Drew(const TLiveDC& l) {
  for (const TPiece& p : l.Base)
    for (Integer y = p.Area.Top; y < p.Area.Bottom; ++y)
      if (std::memcmp(l.Surface->Scanline(y) + p.Area.Left, p.Row(y), size_t(p.Area.Width()) * 4) != 0) return true;
  return false;
}

// Takes the pixels a DC changed since its base into the overlay.
void Commit(TLiveDC& l) {
  const TGdiSurface& s = *l.Surface;
  TOverlay& o = Overlay();
  o.Fit(s.Width, s.Height);
  TRect damage;
  for (TPiece& p : l.Base)
    for (Integer y = p.Area.Top; y < p.Area.Bottom; ++y) {
      const uint32_t* row = s.Scanline(y);
      const uint32_t* base = p.Row(y) - p.Area.Left;
      // Most DCs only read, or draw on a few rows.
      if (std::memcmp(row + p.Area.Left, base + p.Area.Left, size_t(p.Area.Width()) * 4) == 0) continue;
      for (Integer x = p.Area.Left; x < p.Area.Right; ++x) {
        uint32_t now = row[x] & 0xFFFFFFu;
        if (now == (base[x] & 0xFFFFFFu)) continue;
        o.Allocate();
        size_t i = size_t(y) * size_t(s.Width) + size_t(x);
        // Beneath is what the windows showed: the base unless the base was
        // already overlay.
        uint32_t under = o.Set[i] ? o.Under[i] : base[x] & 0xFFFFFFu;
        if (now == under) {
          o.Set[i] = 0;  // put back what was there
        } else {
          o.Set[i] = 1;
          o.Value[i] = now;
          o.Under[i] = under;
          UnionRect(o.Dirty, o.Dirty, TRect(x, y, x + 1, y + 1));
        }
        UnionRect(damage, damage, TRect(x, y, x + 1, y + 1));
      }
    }
  if (!damage.IsEmpty()) {
    const TRect vs = VirtualScreenLocked();
    OffsetRect(damage, vs.Left, vs.Top);
    ScreenDamaged(damage);
  }
  for (TPiece& p : l.Base) Keep(s, p);
}

bool Alive(const TLiveDC& l) { return GetDCSurface(l.DC, false) == l.Surface; }

// Composes what of area the DC has not made yet, in whole blocks of the
// screen, so that many small reads (pixel by pixel) make few pieces.
void ComposeFor(TLiveDC& l, const TRect& area) {
  constexpr Integer kBlock = 64;
  const TGdiSurface& s = *l.Surface;
  auto up = [](Integer v, Integer limit) { return std::min(limit, (v + kBlock - 1) / kBlock * kBlock); };
  HRGN missing = CreateRectRgn(area.Left / kBlock * kBlock, area.Top / kBlock * kBlock, up(area.Right, s.Width),
                               up(area.Bottom, s.Height));
  CombineRgn(missing, missing, l.Composed, RGN_DIFF);
  // A DC opened before the screen changed its size keeps what it has.
  const TRect vs = VirtualScreenLocked();
  const bool fits = vs.Width() == s.Width && vs.Height() == s.Height;
  for (const TRect& r : GetRegionRects(missing)) {
    if (S().Hook.ComposeArea && fits) S().Hook.ComposeArea(l.Surface, r);
    TPiece p{r, std::vector<uint32_t>(size_t(r.Width()) * size_t(r.Height()))};
    Keep(*l.Surface, p);
    l.Base.push_back(std::move(p));
  }
  CombineRgn(l.Composed, l.Composed, missing, RGN_OR);
  DeleteObject(missing);
}

// Forgets the DCs deleted without being released.
void DropDeadLocked() {
  auto& live = Live();
  for (auto& l : live)
    if (!Alive(l)) Free(l);
  live.erase(std::remove_if(live.begin(), live.end(), [](const TLiveDC& l) { return !l.Composed; }), live.end());
}

// GDI asks before a call reads or draws on the part area of a screen DC;
// the lock is not held.
void FillScreenDC(HDC dc, const TRect& area) {
  std::lock_guard<std::mutex> lk(S().Lock);
  for (auto& l : Live())
    if (l.DC == dc && Alive(l)) {
      ComposeFor(l, area);
      return;
    }
}

}  // namespace

void ApplyScreenOverlayLocked(const TGdiSurfacePtr& out, const TRect& area) {
  TOverlay& o = Overlay();
  if (o.Empty()) return;
  if (out->Width != o.Width || out->Height != o.Height) {
    o.Reset();  // the screen was reconfigured
    return;
  }
  TRect r;
  if (!IntersectRect(r, area, o.Dirty)) return;
  for (Integer y = r.Top; y < r.Bottom; ++y) {
    uint32_t* row = out->Scanline(y);
    for (Integer x = r.Left; x < r.Right; ++x) {
      size_t i = size_t(y) * size_t(o.Width) + size_t(x);
      if (!o.Set[i]) continue;
      if ((row[x] & 0xFFFFFFu) != o.Under[i]) {
        o.Set[i] = 0;  // the window beneath shows something new here
        continue;
      }
      row[x] = o.Value[i] | 0xFF000000u;
    }
  }
}

bool ScreenOverlayInUseLocked() { return !Overlay().Empty() || !Live().empty(); }

void ScreenPaintedLocked(HRGN screenRgn) {
  // What the DCs still open drew so far was drawn before this paint.
  for (auto& l : Live())
    if (Alive(l)) Commit(l);
  TOverlay& o = Overlay();
  if (o.Empty()) return;
  const TRect vs = VirtualScreenLocked();
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(r, screenRgn, nullptr, RGN_COPY);
  OffsetRgn(r, -vs.Left, -vs.Top);
  TRect damage;
  for (const TRect& b : GetRegionRects(r)) {
    TRect part;
    if (!IntersectRect(part, b, o.Dirty)) continue;
    for (Integer y = part.Top; y < part.Bottom; ++y) {
      uint8_t* set = o.Set.data() + size_t(y) * size_t(o.Width);
      if (std::find(set + part.Left, set + part.Right, uint8_t(1)) == set + part.Right) continue;
      std::fill(set + part.Left, set + part.Right, uint8_t(0));
      UnionRect(damage, damage, TRect(part.Left, y, part.Right, y + 1));
    }
  }
  DeleteObject(r);
  if (!damage.IsEmpty()) {
    OffsetRect(damage, vs.Left, vs.Top);
    ScreenDamaged(damage);
  }
}

TGdiSurfacePtr NewScreenSurfaceLocked(Integer width, Integer height) {
  // The last surface released is taken again: its pages are in place, where
  // new ones would each cost a fault and clearing as a read first touches
  // them (a 16 x 16 read spans 16 rows of the screen). What it holds from
  // before is never read: a DC composes what it reads first.
  static auto* spare = new TGdiSurfacePtr;
  TGdiSurfacePtr& s = *spare;
  if (s && s.use_count() == 1 && s->Width == width && s->Height == height) return s;
  // Pages the system gives zeroed, and only as they are touched.
  const size_t bytes = size_t(width) * size_t(height) * 4;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return TGdiSurface::Create(width, height);
  std::shared_ptr<void> pages(p, [bytes](void* q) { munmap(q, bytes); });
  TGdiSurfacePtr made = TGdiSurface::Wrap(static_cast<Byte*>(p), width, height, NativeInt(width) * 4, std::move(pages));
  if (!s || s.use_count() == 1) s = made;
  return made;
}

void TrackScreenDCLocked(HDC dc, const TGdiSurfacePtr& surface) {
  TLiveDC l{dc, surface, {}, CreateRectRgn(0, 0, 0, 0)};
  Live().push_back(std::move(l));
  SetSurfaceDCFill(dc, [dc](const TRect& area) { FillScreenDC(dc, area); });
}

void SyncScreenDCsLocked() {
  auto& live = Live();
  if (live.empty()) return;
  // A DC deleted without being released still drew what it drew.
  for (auto& l : live) Commit(l);
  DropDeadLocked();
  // The DCs still open see the screen as it is now, their own drawing
  // included, as they read it next.
  for (auto& l : live) Forget(l);
}

void RefreshReadingScreenDCsLocked() {
  // A DC that drew keeps its copy until it is released: what it drew is
  // measured against that copy (a drag picture restores what it saved).
  for (auto& l : Live())
    if (Alive(l) && !Drew(l)) Forget(l);
}

void ReleaseScreenDCLocked(HDC dc) {
  auto& live = Live();
  for (auto it = live.begin(); it != live.end(); ++it)
    if (it->DC == dc && Alive(*it)) {
      Commit(*it);
      Free(*it);
      live.erase(it);
      // The DCs still open see what this one drew.
      SyncScreenDCsLocked();
      return;
    }
}

bool IsScreenDCLocked(HDC dc) {
  for (const auto& l : Live())
    if (l.DC == dc && Alive(l)) return true;
  return false;
}

void ClearScreenOverlayLocked() {
  Overlay().Reset();
  for (auto& l : Live()) Free(l);
  Live().clear();
}

}  // namespace vcl::server
