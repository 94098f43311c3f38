// Handles, object lifetime, stock objects, surfaces and the DC objects.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
// Defined only in address-sanitizer builds, so that held surface blocks can be poisoned. This
// branch covers compilers that predefine the macro; the next one covers those that report the
// sanitizer through __has_feature.
#define QN_SURFACE_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QN_SURFACE_POISON 1
#endif
#endif
#ifdef QN_SURFACE_POISON
#include <sanitizer/asan_interface.h>
#endif

#include "platform/gdi/FontEngine.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Units.h"

namespace vcl {

using namespace gdi;

// ---------------------------------------------------------------------------
// Surfaces

namespace gdi {

namespace {

// Below this a block comes from the allocator's own bins, which hand freed
// memory out again anyway.
constexpr size_t kSurfacePooledFrom = size_t(16) << 10;
// About four full-HD surfaces, or a few dozen controls' paint bitmaps.
constexpr size_t kSurfaceHeldBytesMax = size_t(32) << 20;
// A second bound beside the byte cap. Thirty-two small blocks are dropped by count long before
// they reach the byte limit.
constexpr size_t kSurfaceHeldBlocksMax = 32;

// A block waiting in the pool. Its size is kept because a request is served only by a block of
// exactly the same size, and because HeldBytes must drop by it when it leaves.
struct THeldSurfaceBlock {
  void* Memory;
  size_t Bytes;
};

// Under the address sanitizer a held block stays unreadable until it is
// handed out again, so that pixels written through a bitmap already
// deleted are still caught.
void SetSurfaceBlockHeld(void* memory, size_t bytes, bool held) {
#ifdef QN_SURFACE_POISON
  // A poisoned block makes any read or write of it fail under the sanitizer until SurfaceMemory
  // hands it out again and unpoisons it.
  if (held) ASAN_POISON_MEMORY_REGION(memory, bytes);
  else ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
#else
  (void)memory;
  (void)bytes;
  (void)held;
#endif
}

// All fields are guarded by Lock. Held is ordered from oldest to newest, so eviction takes from
// the front. Taken and Reused count only requests of the pooled size range.
struct TSurfacePool {
  std::mutex Lock;
  std::vector<THeldSurfaceBlock> Held;  // the most recently given back last
  size_t HeldBytes = 0;
  Int64 Taken = 0;
  Int64 Reused = 0;
};

// Deliberately leaked. A block freed after static destructors have run still finds a live pool and
// mutex.
TSurfacePool& SurfacePool() {
  // Never destroyed: surfaces may be freed during static destruction.
  static auto* p = new TSurfacePool;
  return *p;
}

// The deleter of every block from SurfaceMemory. Blocks below kSurfacePooledFrom, or larger than
// the whole byte cap, go straight back to the C library, since they could never be pooled or held.
void GiveBackSurfaceMemory(void* memory, size_t bytes) {
  if (bytes < kSurfacePooledFrom || bytes > kSurfaceHeldBytesMax) {
    std::free(memory);
    return;
  }
  // Blocks evicted here are collected and freed after the lock is released, so free() never runs
  // under the pool's mutex.
  std::vector<THeldSurfaceBlock> spare;
  // Poisoned before it becomes visible in Held. A thread that takes it at once therefore unpoisons
  // a block that is already poisoned, and a late poison cannot land on memory it is using.
  SetSurfaceBlockHeld(memory, bytes, true);
  {
    TSurfacePool& p = SurfacePool();
    std::lock_guard<std::mutex> lk(p.Lock);
    p.Held.push_back({memory, bytes});
    p.HeldBytes += bytes;
    size_t drop = 0;
    // Drops the oldest blocks until both limits hold. Held.size() - drop counts what stays. The
    // new block is at most the byte cap, so it is never dropped itself. Example: 31 blocks of 1
    // MiB are held and a 2 MiB block comes back. That makes 33 MiB over 32 blocks, so the oldest 1
    // MiB block is dropped, leaving 32 MiB in 31 blocks.
    while (p.HeldBytes > kSurfaceHeldBytesMax || p.Held.size() - drop > kSurfaceHeldBlocksMax) {
      p.HeldBytes -= p.Held[drop].Bytes;
      spare.push_back(p.Held[drop]);
      ++drop;
    }
    // One erase for all the dropped blocks, rather than shifting the vector once per block.
    p.Held.erase(p.Held.begin(), p.Held.begin() + NativeInt(drop));
  }
  // Each evicted block is made addressable again before free(), so the allocator gets it back in
  // the state it handed it out in.
  for (const THeldSurfaceBlock& b : spare) {
    SetSurfaceBlockHeld(b.Memory, b.Bytes, false);
    std::free(b.Memory);
  }
}

}  // namespace

// A zero-byte request is raised to one byte, so calloc still yields a distinct block that the
// deleter can give back. Only requests of at least kSurfacePooledFrom are counted and matched
// against the pool.
std::shared_ptr<void> SurfaceMemory(size_t bytes) {
  if (bytes == 0) bytes = 1;
  void* memory = nullptr;
  if (bytes >= kSurfacePooledFrom) {
    TSurfacePool& p = SurfacePool();
    std::lock_guard<std::mutex> lk(p.Lock);
    ++p.Taken;
    // Searches from the newest end, so the most recently returned block of that size is taken,
    // while older ones stay at the front to be evicted first.
    for (size_t i = p.Held.size(); i-- > 0;)
      if (p.Held[i].Bytes == bytes) {
        memory = p.Held[i].Memory;
        p.Held.erase(p.Held.begin() + NativeInt(i));
        p.HeldBytes -= bytes;
        ++p.Reused;
        break;
      }
  }
  // A reused block holds the previous owner's pixels. Clearing it keeps the promise that every
  // block starts zero-filled.
  if (memory) {
    SetSurfaceBlockHeld(memory, bytes, false);
    // Touching pages already in place costs what writing the pixels costs.
    std::memset(memory, 0, bytes);
  } else {
    // Fresh pages from the system come zeroed; calloc knows not to clear them.
    memory = std::calloc(1, bytes);
    // A failed allocation throws rather than returning null, so callers never see a surface
    // without memory.
    if (!memory) throw EOutOfMemory(u"Out of memory");
  }
  // The size is captured in the deleter because the pool matches blocks by exact size. The block
  // returns to the pool when the last owner of this shared pointer lets go.
  return std::shared_ptr<void>(memory, [bytes](void* m) { GiveBackSurfaceMemory(m, bytes); });
}

// A consistent snapshot: all four values are read under the same lock.
TSurfaceMemoryUsage SurfaceMemoryUsage() {
  TSurfacePool& p = SurfacePool();
  std::lock_guard<std::mutex> lk(p.Lock);
  return {p.Taken, p.Reused, p.Held.size(), p.HeldBytes};
}

}  // namespace gdi

// Refuses negative sizes and any surface over 2^31 bytes, comparing by division so the product
// cannot overflow. Example: for width 1000 the limit is 2^31 / 4 / 1000 = 536870 rows. A zero
// width skips the test and ends up with a one-byte block.
std::shared_ptr<TGdiSurface> TGdiSurface::Create(Integer width, Integer height) {
  if (width < 0 || height < 0 || (width > 0 && Int64(height) > (Int64(1) << 31) / 4 / width))
    throw EOutOfMemory(u"Out of memory");
  auto s = std::make_shared<TGdiSurface>();
  s->Width = width;
  s->Height = height;
  // Rows are packed at four bytes per pixel with no padding.
  s->Stride = NativeInt(width) * 4;
  s->Storage = gdi::SurfaceMemory(size_t(width) * size_t(height) * 4);
  s->Bits = static_cast<Byte*>(s->Storage.get());
  return s;
}

// The caller's pixels are used in place with the stride given. storage only keeps whatever owns
// them alive; nothing is allocated or copied.
std::shared_ptr<TGdiSurface> TGdiSurface::Wrap(Byte* bits, Integer width, Integer height, NativeInt stride,
                                               std::shared_ptr<void> storage) {
  auto s = std::make_shared<TGdiSurface>();
  s->Width = width;
  s->Height = height;
  s->Stride = stride;
  s->Bits = bits;
  s->Storage = std::move(storage);
  return s;
}

namespace gdi {

// ---------------------------------------------------------------------------
// Regions

TRect TRegion::Box() const {
  // An empty region returns the empty rectangle, rather than whatever extents pixman reports for
  // it.
  if (Empty()) return {};
  auto* b = pixman_region32_extents(mut());
  return {b->x1, b->y1, b->x2, b->y2};
}

// The rectangles come back in pixman's band order, top to bottom and left to right within a band.
std::vector<TRect> TRegion::Rects() const {
  int n = 0;
  auto* b = pixman_region32_rectangles(mut(), &n);
  std::vector<TRect> out;
  out.reserve(size_t(n));
  for (int i = 0; i < n; ++i) out.emplace_back(b[i].x1, b[i].y1, b[i].x2, b[i].y2);
  return out;
}

// An empty rectangle simply empties the region, with no temporary region built for it.
void TRegion::IntersectRect(const TRect& r) {
  if (r.IsEmpty()) { Clear(); return; }
  TRegion box(r);
  pixman_region32_intersect(&R, &R, box.get());
}

// Passing runs of one row each (see TSpanList) lets pixman merge them into bands.
TRegion TRegion::FromRects(const std::vector<pixman_box32_t>& boxes) {
  TRegion r;
  if (boxes.empty()) return r;
  // pixman wants y-x banded input for init_rects to be cheap; it validates
  // (and so accepts) any order, overlaps included.
  pixman_region32_fini(&r.R);
  // init_rects initialises the region anew, so the empty region made above is finalised first
  // rather than overwritten.
  pixman_region32_init_rects(&r.R, reinterpret_cast<const pixman_box32_t*>(boxes.data()), int(boxes.size()));
  return r;
}

// ---------------------------------------------------------------------------
// Handle table. A handle encodes slot index, a generation and the object
// type, so stale handles are refused and small integers (COLOR_* + 1 passed
// as brushes) never collide with real ones.

namespace {
// Gen is bumped each time the slot gets a new object. A handle issued for an earlier occupant then
// no longer matches.
struct TSlot {
  TObjectPtr Obj;
  uint32_t Gen = 0;
};
// Slot 0 is never handed out, which makes index 0 in Decode mean "not a handle". Free holds the
// indices of emptied slots, reused most recent first.
struct THandleTable {
  std::mutex Lock;
  std::vector<TSlot> Slots{TSlot{}};  // slot 0 unused
  std::vector<uint32_t> Free;
};
THandleTable& Table() {
  static THandleTable t;
  return t;
}

// Handle layout on 64-bit: bits 0 to 7 hold the kind, bits 8 to 31 the slot index and bits 32 to
// 63 the generation. On 32-bit: kind in bits 0 to 7, a 16-bit index and an 8-bit generation.
// Values such as 5 or 0x100 decode to index 0 or generation 0 and are refused. The kind bits are
// not checked here; callers compare the object's Kind instead.
bool Decode(HGDIOBJ h, uint32_t& index, uint32_t& gen) {
  auto v = reinterpret_cast<uintptr_t>(h);
  if constexpr (sizeof(uintptr_t) >= 8) {
    index = uint32_t((v >> 8) & 0xFFFFFF);
    gen = uint32_t(uint64_t(v) >> 32);
  } else {
    index = uint32_t((v >> 8) & 0xFFFF);
    gen = uint32_t(v >> 24);
  }
  return index != 0 && gen != 0;
}
}  // namespace

// Reuses a freed slot if there is one, else appends a slot. Then it bumps the generation and packs
// the handle. Example on 64-bit: slot 3, generation 1 and a Brush (2) give 0x100000302.
HGDIOBJ AddObject(TObjectPtr obj) {
  auto& t = Table();
  std::lock_guard g(t.Lock);
  uint32_t index;
  if (!t.Free.empty()) {
    index = t.Free.back();
    t.Free.pop_back();
  } else {
    // Keeps the index within the field that Decode reads: 24 bits on 64-bit, 16 bits on 32-bit.
    if (t.Slots.size() >= (sizeof(uintptr_t) >= 8 ? 0xFFFFFFu : 0xFFFFu)) throw EOutOfMemory(u"Out of GDI handles");
    index = uint32_t(t.Slots.size());
    t.Slots.push_back({});
  }
  auto& slot = t.Slots[index];
  uint32_t limit = sizeof(uintptr_t) >= 8 ? 0xFFFFFFFFu : 0xFFu;
  // The generation wraps to 1, never to 0, which Decode refuses. On 32-bit there are only 255
  // generations per slot.
  slot.Gen = slot.Gen >= limit ? 1 : slot.Gen + 1;
  uintptr_t v;
  if constexpr (sizeof(uintptr_t) >= 8)
    v = (uintptr_t(slot.Gen) << 32) | (uintptr_t(index) << 8) | uintptr_t(obj->Kind);
  else
    v = (uintptr_t(slot.Gen) << 24) | (uintptr_t(index) << 8) | uintptr_t(obj->Kind);
  // The handle is stored in the object, so GetStockObject, SelectObject and GetCurrentObject can
  // hand it back.
  obj->Handle = reinterpret_cast<HGDIOBJ>(v);
  slot.Obj = std::move(obj);
  return slot.Obj->Handle;
}

// A slot emptied by TakeObject keeps its generation until reuse, so a handle to a deleted object
// still passes the check here but finds Obj empty and yields null.
TObjectPtr Lookup(HGDIOBJ h) {
  uint32_t index, gen;
  if (!Decode(h, index, gen)) return nullptr;
  auto& t = Table();
  std::lock_guard g(t.Lock);
  if (index >= t.Slots.size() || t.Slots[index].Gen != gen) return nullptr;
  return t.Slots[index].Obj;
}

// Takes an object (of the given kind, when one is given) out of the table,
// the handle failing from then on; the object lives on with its caller.
static TObjectPtr TakeObject(HGDIOBJ h, std::optional<TKind> kind = std::nullopt) {
  uint32_t index, gen;
  if (!Decode(h, index, gen)) return nullptr;
  auto& t = Table();
  std::lock_guard g(t.Lock);
  if (index >= t.Slots.size() || t.Slots[index].Gen != gen || !t.Slots[index].Obj ||
      (kind && t.Slots[index].Obj->Kind != *kind))
    return nullptr;
  // The slot is emptied and put on Free, but its generation stays until AddObject reuses it.
  TObjectPtr o = std::move(t.Slots[index].Obj);
  t.Slots[index].Obj.reset();
  t.Free.push_back(index);
  return o;
}

// The object taken out is released here, outside the table's lock.
static bool RemoveObject(HGDIOBJ h) { return TakeObject(h) != nullptr; }

// Both screen-style and memory DCs are accepted, since all DC calls work on either.
std::shared_ptr<TDCObj> LookupDC(HDC dc) {
  auto o = Lookup(dc);
  if (!o || (o->Kind != TKind::DC && o->Kind != TKind::MemDC)) return nullptr;
  return std::static_pointer_cast<TDCObj>(o);
}
// LookupAs refuses a live handle of another kind, e.g. a brush passed where a region is expected.
std::shared_ptr<TRegionObj> LookupRgn(HRGN r) { return LookupAs<TRegionObj>(r, TKind::Region); }
std::shared_ptr<TBitmapObj> LookupBitmap(HBITMAP b) { return LookupAs<TBitmapObj>(b, TKind::Bitmap); }
std::shared_ptr<TBrushObj> LookupBrush(HBRUSH b) { return LookupAs<TBrushObj>(b, TKind::Brush); }
std::shared_ptr<TPenObj> LookupPen(HPEN p) { return LookupAs<TPenObj>(p, TKind::Pen); }

// ---------------------------------------------------------------------------
// Stock objects, made on first use.

namespace {
// Objects is indexed by the stock index constants. The default bitmap is kept apart because no
// GetStockObject index reaches it.
struct TStock {
  std::array<TObjectPtr, 20> Objects;
  std::shared_ptr<TBitmapObj> Bitmap;
};

// make_shared value-initialises the object, so the LOGBRUSH fields not set here, such as lbHatch,
// are zero.
std::shared_ptr<TBrushObj> NewBrush(UINT style, COLORREF c) {
  auto b = std::make_shared<TBrushObj>();
  b->Kind = TKind::Brush;
  b->Log.lbStyle = style;
  b->Log.lbColor = c;
  return b;
}
// Only the width's X is used; Y stays 0, as in a LOGPEN.
std::shared_ptr<TPenObj> NewPen(UINT style, int width, COLORREF c) {
  auto p = std::make_shared<TPenObj>();
  p->Kind = TKind::Pen;
  p->Log.lopnStyle = style;
  p->Log.lopnWidth = {width, 0};
  p->Log.lopnColor = c;
  return p;
}
// The name is copied up to LF_FACESIZE - 1 characters. The zeroed LOGFONTW supplies the
// terminator.
std::shared_ptr<TFontObj> NewFont(const char16_t* face, int height, int weight, BYTE pitch) {
  auto f = std::make_shared<TFontObj>();
  f->Kind = TKind::Font;
  f->Log.lfHeight = height;
  f->Log.lfWeight = weight;
  f->Log.lfPitchAndFamily = pitch;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) f->Log.lfFaceName[i] = face[i];
  return f;
}

// Built once on first use, thread-safely as a function-local static, and leaked like the pool.
// Each object is marked Stock before AddObject: DeleteObject then succeeds without removing it,
// and GdiObjectCount skips it. The objects are then kept in Objects so they stay alive.
TStock& Stock() {
  static TStock* s = [] {
    auto* st = new TStock;
    auto put = [&](int i, TObjectPtr o) {
      o->Stock = true;
      AddObject(o);
      st->Objects[size_t(i)] = std::move(o);
    };
    put(WHITE_BRUSH, NewBrush(BS_SOLID, RGB(255, 255, 255)));
    put(LTGRAY_BRUSH, NewBrush(BS_SOLID, RGB(192, 192, 192)));
    put(GRAY_BRUSH, NewBrush(BS_SOLID, RGB(128, 128, 128)));
    put(DKGRAY_BRUSH, NewBrush(BS_SOLID, RGB(64, 64, 64)));
    put(BLACK_BRUSH, NewBrush(BS_SOLID, RGB(0, 0, 0)));
    put(NULL_BRUSH, NewBrush(BS_NULL, 0));
    put(WHITE_PEN, NewPen(PS_SOLID, 0, RGB(255, 255, 255)));
    put(BLACK_PEN, NewPen(PS_SOLID, 0, RGB(0, 0, 0)));
    put(NULL_PEN, NewPen(PS_NULL, 0, 0));
    put(OEM_FIXED_FONT, NewFont(u"Terminal", 12, 400, 1));
    put(ANSI_FIXED_FONT, NewFont(u"Courier", 13, 400, 1));
    put(ANSI_VAR_FONT, NewFont(u"MS Sans Serif", 13, 400, 2));
    put(SYSTEM_FONT, NewFont(u"System", 16, 700, 2));
    put(DEVICE_DEFAULT_FONT, NewFont(u"System", 16, 700, 2));
    // The default palette is built from the fixed table below, one entry per row with flags 0.
    auto pal = std::make_shared<TPaletteObj>();
    pal->Kind = TKind::Palette;
    const Byte base[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                              {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                              {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                              {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                              {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (auto& e : base) pal->Entries.push_back({e[0], e[1], e[2], 0});
    put(DEFAULT_PALETTE, pal);
    put(SYSTEM_FIXED_FONT, NewFont(u"Fixedsys", 15, 400, 1));
    put(DEFAULT_GUI_FONT, NewFont(u"MS Shell Dlg", -11, 400, 0));
    // DC_BRUSH and DC_PEN are flagged so that painting takes the colour from the DC's DCBrushColor
    // and DCPenColor instead of the Log colour.
    auto dcb = NewBrush(BS_SOLID, RGB(255, 255, 255));
    dcb->DCBrush = true;
    put(DC_BRUSH, dcb);
    auto dcp = NewPen(PS_SOLID, 0, 0);
    dcp->DCPen = true;
    put(DC_PEN, dcp);
    // The 1x1 monochrome bitmap every new memory DC holds. It is four bytes, below
    // kSurfacePooledFrom, so it comes straight from calloc.
    auto bmp = std::make_shared<TBitmapObj>();
    bmp->Kind = TKind::Bitmap;
    bmp->Surface = TGdiSurface::Create(1, 1);
    bmp->Surface->Monochrome = true;
    bmp->BitCount = 1;
    bmp->Stock = true;
    AddObject(bmp);
    st->Bitmap = bmp;
    return st;
  }();
  return *s;
}
}  // namespace

// Out-of-range indices give null, and so does any index inside the range that no put above filled.
TObjectPtr StockObject(int index) {
  if (index < 0 || index >= 20) return nullptr;
  return Stock().Objects[size_t(index)];
}
std::shared_ptr<TBitmapObj> DefaultBitmap() { return Stock().Bitmap; }

// ---------------------------------------------------------------------------
// DC objects

TGdiSurface* TDCObj::Surface() const {
  // A surface DC draws on its Target. A memory DC draws on its selected bitmap's surface, or on
  // nothing when it holds no bitmap.
  if (!Memory) return Target.get();
  auto* b = Bitmap();
  return b ? b->Surface.get() : nullptr;
}

// State.Bitmap is only set from bitmap-kind objects (NewDC, SelectObject's bitmap case, restored
// copies), so the static_cast matches the object's type.
TBitmapObj* TDCObj::Bitmap() const {
  return Memory && State.Bitmap ? static_cast<TBitmapObj*>(State.Bitmap.get()) : nullptr;
}

// Rebuilt lazily after InvalidateClip. VisRgn is already in surface coordinates and is cut to the
// surface bounds. ClipRgn is in device coordinates and is shifted by DeviceOrigin. Example: origin
// (10, 20) and clip (0, 0, 50, 50) give (10, 20, 60, 70) on the surface. Viewport and window
// origins play no part, so changing them needs no invalidation.
const TRegion& TDCObj::EffectiveClip() {
  if (ClipValid) return Clip;
  auto* s = Surface();
  TRect bounds = s ? s->BoundsRect() : TRect{};
  if (VisRgn) {
    Clip = *VisRgn;
    Clip.IntersectRect(bounds);
  } else {
    Clip = TRegion(bounds);
  }
  if (State.ClipRgn) {
    TRegion c = *State.ClipRgn;
    c.Translate(DeviceOrigin.X, DeviceOrigin.Y);
    Clip.Intersect(c);
  }
  ClipValid = true;
  return Clip;
}

// Fill is called only with the part of area that lies on the surface, and not at all when none of
// it does.
void TDCObj::FillArea(const TRect& area) const {
  if (!Fill) return;
  const TGdiSurface* s = Surface();
  TRect r;
  if (s && IntersectRect(r, area, s->BoundsRect())) Fill(r);
}

// Only the outermost writing scope resets AreaNoted, so a nested call's noting counts for the
// outer one. A writer fills only the clip's bounding box, where drawing can land. A reader fills
// the whole surface, since it may read anywhere.
TDrawScope::TDrawScope(HDC dc, bool writes) : DC(LookupDC(dc)), Writes(writes) {
  if (!DC) return;
  if (writes && DC->WriteScopes++ == 0) DC->AreaNoted = false;
  S = DC->Surface();
  Bmp = DC->Bitmap();
  if (Bmp && Bmp->Shadowed()) Bmp->SyncIn();
  if (DC->Fill && S) DC->FillArea(writes ? DC->EffectiveClip().Box() : S->BoundsRect());
}

// First is the surface row, i.e. the logical y shifted by the DC offset. Only that row is
// converted in, and the destructor converts the same one row back.
TDrawScope::TDrawScope(HDC dc, bool writes, int x, int y) : DC(LookupDC(dc)), Writes(writes) {
  if (!DC) return;
  if (writes && DC->WriteScopes++ == 0) DC->AreaNoted = false;
  S = DC->Surface();
  Bmp = DC->Bitmap();
  First = y + DC->Offset().Y;
  Last = First + 1;
  if (Bmp && Bmp->Shadowed()) Bmp->SyncIn(First, Last);
  FillLogical(x, y, Int64(x) + 1, Int64(y) + 1);
}

// The shadow is converted whole here (First and Last keep their defaults), but only the
// rectangle's part of a filled-on-demand DC is filled.
TDrawScope::TDrawScope(HDC dc, bool writes, Int64 x0, Int64 y0, Int64 x1, Int64 y1)
    : DC(LookupDC(dc)), Writes(writes) {
  if (!DC) return;
  if (writes && DC->WriteScopes++ == 0) DC->AreaNoted = false;
  S = DC->Surface();
  Bmp = DC->Bitmap();
  if (Bmp && Bmp->Shadowed()) Bmp->SyncIn();
  FillLogical(x0, y0, x1, y1);
}

// Corners are ordered and shifted in 64-bit, then clamped to half the int range, so a huge logical
// rectangle still gives a TRect whose width and height fit in an int. Writers are limited to the
// clip box; readers fill the whole rectangle.
void TDrawScope::FillLogical(Int64 x0, Int64 y0, Int64 x1, Int64 y1) {
  if (!DC->Fill) return;
  const TPoint o = DC->Offset();
  auto near = [](Int64 v) { return int(std::clamp<Int64>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  TRect r(near(std::min(x0, x1) + o.X), near(std::min(y0, y1) + o.Y), near(std::max(x0, x1) + o.X),
          near(std::max(y0, y1) + o.Y));
  if (Writes) IntersectRect(r, r, DC->EffectiveClip().Box());
  DC->FillArea(r);
}

// Converts back only after writing. When the outermost writing scope closes and no call noted a
// narrower area, the whole clip is noted for the window server, once per clip via ClipWritten.
TDrawScope::~TDrawScope() {
  if (Bmp && Bmp->Shadowed() && Writes) Bmp->SyncOut(First, Last);
  if (DC && Writes && --DC->WriteScopes == 0 && !DC->AreaNoted) DC->NoteWrite();
}

}  // namespace gdi

// ---------------------------------------------------------------------------
// Public object functions

HGDIOBJ GetStockObject(int index) {
  auto o = StockObject(index);
  return o ? o->Handle : nullptr;
}

// An 8x8 one-bit bitmap at two bytes per row, matching the 16-bit row padding GetObject reports
// for bitmaps that are not DIBs. Each row's bits alternate, and odd rows are the even rows shifted
// by one pixel, giving a checkerboard.
HBITMAP AllocPatternBitmap() {
  Byte bits[16];
  for (int y = 0; y < 8; ++y) {
    bits[y * 2] = (y & 1) ? 0x55 : 0xAA;
    bits[y * 2 + 1] = 0;
  }
  return CreateBitmap(8, 8, 1, 1, bits);
}

// Bits outside PS_STYLE_MASK are dropped, and styles past PS_INSIDEFRAME are refused. Example:
// PS_DASH at width 3 becomes PS_SOLID, while PS_DASH at width 1 stays dashed. A negative width
// becomes 0, a cosmetic pen. The colour loses its top byte.
HPEN CreatePen(int style, int width, COLORREF color) {
  UINT st = UINT(style) & PS_STYLE_MASK;
  if (st > PS_INSIDEFRAME) return nullptr;
  // Styled lines exist only for cosmetic pens; wider ones draw solid.
  if (width > 1 && st >= PS_DASH && st <= PS_DASHDOTDOT) st = PS_SOLID;
  return static_cast<HPEN>(AddObject(NewPen(st, width < 0 ? 0 : width, color & 0x00FFFFFF)));
}

// Only lopnWidth.X is used, and the usual style and width rules apply.
HPEN CreatePenIndirect(const LOGPEN* lp) {
  return lp ? CreatePen(int(lp->lopnStyle), lp->lopnWidth.X, lp->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  return static_cast<HBRUSH>(AddObject(NewBrush(BS_SOLID, color & 0x00FFFFFF)));
}

// lbHatch carries the hatch index, which GetObject returns in the LOGBRUSH.
HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto b = NewBrush(BS_HATCHED, color & 0x00FFFFFF);
  b->Log.lbHatch = ULONG_PTR(hatch);
  return static_cast<HBRUSH>(AddObject(b));
}

// The pattern is sampled once, here. Later drawing on the bitmap does not change the brush. A
// shadowed DIB is converted first, so the caller's latest bits are read. lbHatch keeps the
// bitmap's handle only as GetObject's answer.
HBRUSH CreatePatternBrush(HBITMAP bmp) {
  auto bo = LookupBitmap(bmp);
  if (!bo) return nullptr;
  if (bo->Shadowed()) bo->SyncIn();
  auto b = NewBrush(BS_PATTERN, 0);
  b->Log.lbHatch = ULONG_PTR(bmp);
  auto& s = *bo->Surface;
  // A 1-bit DIB section paints in its own colours; only a monochrome DDB
  // takes the text and background colours of the DC it paints in.
  b->MonoPattern = s.Monochrome && !s.MonoTable;
  // Smaller bitmaps repeat, as the platform tiles them.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Bitmaps smaller than 8x8 repeat. Example: a 3x2 bitmap gives pattern cell (7, 5) its pixel
      // (1, 1). A zero-sized bitmap gives an all-black pattern. The alpha byte is dropped.
      uint32_t v = (s.Width && s.Height) ? s.Pixel(x % s.Width, y % s.Height) & 0x00FFFFFF : 0;
      // A 1-bit DIB section's pixel is 0 or not. It is replaced by the matching table colour, so
      // the brush needs no DC colours.
      if (s.Monochrome && s.MonoTable) v = s.MonoColors[v ? 1 : 0];
      b->Pattern[size_t(y * 8 + x)] = v;
    }
  return static_cast<HBRUSH>(AddObject(b));
}

// BS_PATTERN8X8 is treated like BS_PATTERN, with lbHatch taken as the bitmap handle. Unknown
// styles give null.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(AddObject(NewBrush(BS_NULL, 0)));
    case BS_HATCHED: return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    case BS_PATTERN:
    case BS_PATTERN8X8: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default: return nullptr;
  }
}

// The whole LOGFONTW is copied. The last name character is forced to 0, so an unterminated name
// from the caller still ends inside the array.
HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) return nullptr;
  auto f = std::make_shared<TFontObj>();
  f->Kind = TKind::Font;
  f->Log = *lf;
  f->Log.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(AddObject(f));
}

// Entries are copied, so the caller's LOGPALETTE can be freed at once. An empty palette is
// refused.
HPALETTE CreatePalette(const LOGPALETTE* lp) {
  if (!lp || lp->palNumEntries == 0) return nullptr;
  auto p = std::make_shared<TPaletteObj>();
  p->Kind = TKind::Palette;
  p->Entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return static_cast<HPALETTE>(AddObject(p));
}

// The kind's number is returned as it is, so TKind's values are the object types callers compare
// against. An unknown or deleted handle gives 0.
DWORD GetObjectType(HGDIOBJ obj) {
  auto o = Lookup(obj);
  return o ? DWORD(o->Kind) : 0;
}

// Counts live objects in the table, leaving out stock ones. Type 0 counts every kind. A parked DC
// is out of the table and is not counted.
int GdiObjectCount(DWORD type) {
  auto& t = gdi::Table();
  std::lock_guard g(t.Lock);
  int n = 0;
  for (auto& s : t.Slots)
    if (s.Obj && !s.Obj->Stock && (type == 0 || DWORD(s.Obj->Kind) == type)) ++n;
  return n;
}

// With no buffer, returns the size the object's structure needs. With a buffer, it copies at most
// size bytes and returns how many. A palette answers with its entry count as a WORD.
int GetObject(HGDIOBJ obj, int size, void* buffer) {
  auto o = Lookup(obj);
  if (!o) return 0;
  auto put = [&](const void* src, int n) {
    if (!buffer) return n;
    if (size <= 0) return 0;
    int c = std::min(size, n);
    std::memcpy(buffer, src, size_t(c));
    return c;
  };
  switch (o->Kind) {
    case TKind::Pen: return put(&static_cast<TPenObj&>(*o).Log, sizeof(LOGPEN));
    case TKind::Brush: return put(&static_cast<TBrushObj&>(*o).Log, sizeof(LOGBRUSH));
    case TKind::Font: return put(&static_cast<TFontObj&>(*o).Log, sizeof(LOGFONTW));
    case TKind::Palette: {
      WORD n = WORD(static_cast<TPaletteObj&>(*o).Entries.size());
      return put(&n, sizeof n);
    }
    case TKind::Bitmap: {
      auto& b = static_cast<TBitmapObj&>(*o);
      DIBSECTION ds;
      auto& s = *b.Surface;
      ds.dsBm.bmType = 0;
      ds.dsBm.bmWidth = s.Width;
      ds.dsBm.bmHeight = s.Height;
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = WORD(b.BitCount);
      if (b.IsDIB) {
        // DIB rows are padded to 32 bits, other bitmaps to 16. Example: 10 pixels at 24 bpp gives
        // (240 + 31) / 32 * 4 = 32 bytes for a DIB. A one-bit bitmap 10 wide gives (10 + 15) / 16
        // * 2 = 2 bytes.
        ds.dsBm.bmWidthBytes = ((s.Width * b.BitCount + 31) / 32) * 4;
        // The bits the caller sees: the shadow buffer for depths other than 32, else the surface
        // itself. For a bottom-up DIB that is the surface's last row, since the DIB's first row in
        // memory is its bottom one.
        ds.dsBm.bmBits = b.Shadowed() ? b.UserBits : (b.Info.biHeight < 0 ? static_cast<void*>(s.Bits) : static_cast<void*>(s.Scanline(s.Height - 1)));
        ds.dsBmih = b.Info;
        ds.dsBmih.biSizeImage = DWORD(ds.dsBm.bmWidthBytes) * DWORD(s.Height);
        std::memcpy(ds.dsBitfields, b.Masks, sizeof ds.dsBitfields);
        ds.dshSection = b.Section;
        ds.dsOffset = b.Offset;
        // The full DIBSECTION is written only when the buffer can take it; a smaller buffer gets
        // the BITMAP part.
        if (buffer && size >= int(sizeof(DIBSECTION))) return put(&ds, sizeof(DIBSECTION));
        return put(&ds.dsBm, sizeof(BITMAP));
      }
      ds.dsBm.bmWidthBytes = ((s.Width * b.BitCount + 15) / 16) * 2;
      return put(&ds.dsBm, sizeof(BITMAP));
    }
    default: return 0;
  }
}

// Stock objects report success but stay. DCs must go through DeleteDC. A bitmap still selected
// somewhere is refused. Pens, brushes and fonts can be deleted while selected: the DC's shared
// pointer keeps the object alive, though its handle stops working.
BOOL DeleteObject(HGDIOBJ obj) {
  auto o = Lookup(obj);
  if (!o) return 0;
  if (o->Stock) return 1;
  if (o->Kind == TKind::DC || o->Kind == TKind::MemDC) return 0;
  if (o->Kind == TKind::Bitmap && o->SelectCount > 0) return 0;
  return RemoveObject(obj) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// DCs

// The state of a new DC but for a memory DC's bitmap.
static const TDCState& DefaultDCState() {
  // Built once, after the stock objects it refers to. Each new DC copies it.
  static const TDCState s = [] {
    TDCState st;
    st.Pen = StockObject(BLACK_PEN);
    st.Brush = StockObject(WHITE_BRUSH);
    st.Font = StockObject(SYSTEM_FONT);
    st.Palette = StockObject(DEFAULT_PALETTE);
    return st;
  }();
  return s;
}

// A memory DC starts with the stock bitmap and takes a select count on it, which
// ReleaseStateBitmap later gives back.
static std::shared_ptr<TDCObj> NewDC(bool memory) {
  auto d = std::make_shared<TDCObj>();
  d->Kind = memory ? TKind::MemDC : TKind::DC;
  d->Memory = memory;
  d->State = DefaultDCState();
  if (memory) {
    d->State.Bitmap = DefaultBitmap();
    d->State.Bitmap->SelectCount++;
  }
  return d;
}

// Each state holding a bitmap, current or saved, holds one count on it, so a bitmap stays
// undeletable while any of them refer to it.
static void ReleaseStateBitmap(TDCState& st) {
  if (st.Bitmap) st.Bitmap->SelectCount--;
}

// A non-null dc must be a valid DC, but it is not otherwise used. The new DC is always 32-bit
// style, with the stock monochrome bitmap.
HDC CreateCompatibleDC(HDC dc) {
  if (dc && !LookupDC(dc)) return nullptr;
  return static_cast<HDC>(AddObject(NewDC(true)));
}

// The visible region is copied, so the caller keeps and frees its own. A bad region handle drops
// the new DC and returns null.
HDC CreateSurfaceDC(TGdiSurfacePtr surface, TPoint deviceOrigin, HRGN visibleRegion) {
  if (!surface) return nullptr;
  auto d = NewDC(false);
  d->Target = std::move(surface);
  d->DeviceOrigin = deviceOrigin;
  if (visibleRegion) {
    auto r = LookupRgn(visibleRegion);
    if (!r) return nullptr;
    d->VisRgn = r->Rgn;
  }
  return static_cast<HDC>(AddObject(d));
}

HDC CreateSurfaceDC(TGdiSurfacePtr surface, TPoint deviceOrigin, const TRect& visibleRect) {
  if (!surface) return nullptr;
  auto d = NewDC(false);
  d->Target = std::move(surface);
  d->DeviceOrigin = deviceOrigin;
  d->VisRgn.emplace(visibleRect);
  return static_cast<HDC>(AddObject(d));
}

// A null region removes the visible region, making the whole surface visible. The clip cache is
// cleared because it depends on both origin and region.
BOOL SetSurfaceDCOrigin(HDC dc, TPoint deviceOrigin, HRGN visibleRegion) {
  auto d = LookupDC(dc);
  if (!d || d->Memory) return 0;
  if (visibleRegion) {
    auto r = LookupRgn(visibleRegion);
    if (!r) return 0;
    d->VisRgn = r->Rgn;
  } else {
    d->VisRgn.reset();
  }
  d->DeviceOrigin = deviceOrigin;
  d->InvalidateClip();
  return 1;
}

// The origin is set first because it also checks the region, so a bad region leaves the old
// surface in place. The clip is invalidated again because the surface bounds changed.
BOOL SetSurfaceDCSurface(HDC dc, TGdiSurfacePtr surface, TPoint deviceOrigin, HRGN visibleRegion) {
  auto d = LookupDC(dc);
  if (!d || d->Memory || !surface) return 0;
  if (!SetSurfaceDCOrigin(dc, deviceOrigin, visibleRegion)) return 0;
  d->Target = std::move(surface);
  d->InvalidateClip();
  return 1;
}

// Takes a surface DC out of the table for reuse, so its handle fails from then on; memory DCs are
// refused. Its state goes back to the defaults, while Target, origin, visible region, Fill and,
// where still valid, the clip cache are kept. Saved states are dropped without count changes,
// because a surface DC's states never hold a bitmap.
TParkedDC ParkSurfaceDC(HDC dc) {
  auto o = TakeObject(dc, TKind::DC);
  if (!o) return nullptr;
  auto d = std::static_pointer_cast<TDCObj>(std::move(o));
  // The clip depends on the DC's own clip region only among the states
  // reset here; the surface, origin and visible region it also depends on stay.
  if (d->State.ClipRgn) d->InvalidateClip();
  // Assigning the same stock objects back costs no reference counting.
  d->State = DefaultDCState();
  d->Saved.clear();
  d->Written.Clear();
  d->ClipWritten = false;
  return d;
}

// The parked DC gets a fresh handle: a new generation, or a new slot.
HDC UnparkSurfaceDC(TParkedDC dc) {
  if (!dc) return nullptr;
  return static_cast<HDC>(AddObject(std::move(dc)));
}

// Hands the gathered area over and starts afresh. ClipWritten is cleared so the next drawing call
// notes its clip again. An empty area, a memory DC or a bad handle gives false, and the region is
// left untouched.
bool TakeDCWrittenRegion(HDC dc, HRGN rgn) {
  auto d = LookupDC(dc);
  auto r = LookupRgn(rgn);
  if (!d || !r || d->Memory || d->Written.Empty()) return false;
  r->Rgn = d->Written;
  d->Written.Clear();
  d->ClipWritten = false;
  return true;
}

// An empty function turns filling off, since FillArea checks Fill first.
BOOL SetSurfaceDCFill(HDC dc, std::function<void(const TRect& area)> fill) {
  auto d = LookupDC(dc);
  if (!d || d->Memory) return 0;
  d->Fill = std::move(fill);
  return 1;
}

bool IsSurfaceDC(HDC dc) {
  auto d = LookupDC(dc);
  return d && !d->Memory;
}

// filled makes a surface DC fill its whole target before returning it. A memory DC converts a
// shadowed DIB in, so the surface shows the caller's bits.
TGdiSurfacePtr GetDCSurface(HDC dc, bool filled) {
  auto d = LookupDC(dc);
  if (!d) return nullptr;
  if (!d->Memory) {
    if (filled && d->Fill && d->Target) d->FillArea(d->Target->BoundsRect());
    return d->Target;
  }
  auto* b = d->Bitmap();
  if (!b) return nullptr;
  if (b->Shadowed()) b->SyncIn();
  return b->Surface;
}

TPoint GetDCDeviceOrigin(HDC dc) {
  auto d = LookupDC(dc);
  return d ? d->DeviceOrigin : TPoint{};
}

TGdiSurfacePtr GetBitmapSurface(HBITMAP bmp) {
  auto b = LookupBitmap(bmp);
  if (!b) return nullptr;
  if (b->Shadowed()) b->SyncIn();
  return b->Surface;
}

// The surface is shared, not copied. The bitmap is not a DIB, and its depth follows Monochrome.
HBITMAP CreateBitmapFromSurface(TGdiSurfacePtr surface) {
  if (!surface) return nullptr;
  auto b = std::make_shared<TBitmapObj>();
  b->Kind = TKind::Bitmap;
  b->BitCount = surface->Monochrome ? 1 : 32;
  b->Surface = std::move(surface);
  return static_cast<HBITMAP>(AddObject(b));
}

// Gives back the counts of the current and saved states, then clears them so selected objects are
// released now, before the handle is removed. Works for both DC kinds.
BOOL DeleteDC(HDC dc) {
  auto d = LookupDC(dc);
  if (!d) return 0;
  ReleaseStateBitmap(d->State);
  for (auto& s : d->Saved) ReleaseStateBitmap(s);
  d->State = TDCState{};
  d->Saved.clear();
  return gdi::RemoveObject(dc) ? 1 : 0;
}

// Returns the handle previously in the slot. A region is not held; it becomes the clip, and the
// region type is returned in place of a handle.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  auto d = LookupDC(dc);
  auto o = Lookup(obj);
  if (!d || !o) return nullptr;
  auto& st = d->State;
  auto swap = [&](TObjectPtr& slot) -> HGDIOBJ {
    HGDIOBJ old = slot ? slot->Handle : nullptr;
    slot = o;
    return old;
  };
  switch (o->Kind) {
    case TKind::Pen: return swap(st.Pen);
    case TKind::Brush: return swap(st.Brush);
    case TKind::Font: return swap(st.Font);
    case TKind::Palette: return swap(st.Palette);
    case TKind::Bitmap: {
      // Only memory DCs hold bitmaps, and a bitmap lives in one DC at a time.
      if (!d->Memory) return nullptr;
      // Selecting the current bitmap again returns it without a second count.
      if (st.Bitmap == o) return obj;
      auto* bo = static_cast<TBitmapObj*>(o.get());
      // A bitmap already selected in another DC is refused, except the stock one that every new
      // memory DC shares. SelectedIn is updated before the old bitmap's count is given back, and
      // the clip cache is cleared because the surface bounds may have changed.
      if (o->SelectCount > 0 && bo->SelectedIn != d.get() && !o->Stock) return nullptr;
      o->SelectCount++;
      bo->SelectedIn = d.get();
      ReleaseStateBitmap(st);
      HGDIOBJ old = swap(st.Bitmap);
      d->InvalidateClip();
      return old;
    }
    case TKind::Region: {
      int r = SelectClipRgn(dc, static_cast<HRGN>(obj));
      return reinterpret_cast<HGDIOBJ>(intptr_t(r));
    }
    default: return nullptr;
  }
}

// Regions are not kept as objects, so there is no OBJ_REGION case. Types not listed give null.
HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  auto d = LookupDC(dc);
  if (!d) return nullptr;
  auto& st = d->State;
  TObjectPtr o;
  switch (type) {
    case OBJ_PEN: o = st.Pen; break;
    case OBJ_BRUSH: o = st.Brush; break;
    case OBJ_FONT: o = st.Font; break;
    case OBJ_PAL: o = st.Palette; break;
    case OBJ_BITMAP: o = st.Bitmap; break;
    default: return nullptr;
  }
  return o ? o->Handle : nullptr;
}

// The saved copy holds its own count on the bitmap. The return value is the new depth, which
// RestoreDC takes as a level.
int SaveDC(HDC dc) {
  auto d = LookupDC(dc);
  if (!d) return 0;
  d->Saved.push_back(d->State);
  if (d->State.Bitmap) d->State.Bitmap->SelectCount++;
  return int(d->Saved.size());
}

// A negative level counts back from the top. Example: with 3 saved states, -1 picks 3 and -2 picks
// 2. The restored state and every one above it are popped, each giving back its count. The
// restored state then takes one again, because it now lives in State.
BOOL RestoreDC(HDC dc, int level) {
  auto d = LookupDC(dc);
  if (!d) return 0;
  int n = int(d->Saved.size());
  int target = level < 0 ? n + level + 1 : level;
  if (target < 1 || target > n) return 0;
  ReleaseStateBitmap(d->State);
  d->State = d->Saved[size_t(target - 1)];
  for (int i = target - 1; i < n; ++i) ReleaseStateBitmap(d->Saved[size_t(i)]);
  if (d->State.Bitmap) d->State.Bitmap->SelectCount++;
  d->Saved.resize(size_t(target - 1));
  d->InvalidateClip();
  return 1;
}

// Declares d and st for the DC functions below, returning ret when the handle is not a DC.
#define QN_DC_OR(ret)     \
  auto d = LookupDC(dc); \
  if (!d) return ret;    \
  auto& st = d->State

// Origins take effect through Offset() on each call. The clip is kept in device coordinates, so
// none of these setters invalidates it.
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  QN_DC_OR(0);
  if (old) *old = st.ViewportOrg;
  st.ViewportOrg = {x, y};
  return 1;
}
BOOL GetViewportOrgEx(HDC dc, POINT* p) {
  QN_DC_OR(0);
  if (p) *p = st.ViewportOrg;
  return 1;
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* old) {
  QN_DC_OR(0);
  if (old) *old = st.ViewportOrg;
  st.ViewportOrg.X += dx;
  st.ViewportOrg.Y += dy;
  return 1;
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* old) {
  QN_DC_OR(0);
  if (old) *old = st.WindowOrg;
  st.WindowOrg = {x, y};
  return 1;
}
BOOL GetWindowOrgEx(HDC dc, POINT* p) {
  QN_DC_OR(0);
  if (p) *p = st.WindowOrg;
  return 1;
}
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* old) {
  QN_DC_OR(0);
  if (old) *old = st.WindowOrg;
  st.WindowOrg.X += dx;
  st.WindowOrg.Y += dy;
  return 1;
}
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* old) {
  QN_DC_OR(0);
  if (old) *old = st.BrushOrg;
  st.BrushOrg = {x, y};
  return 1;
}
BOOL GetBrushOrgEx(HDC dc, POINT* p) {
  QN_DC_OR(0);
  if (p) *p = st.BrushOrg;
  return 1;
}
// Only the origins are applied, since the sole mapping mode is MM_TEXT. DeviceOrigin is not added,
// so device points stay relative to the DC.
BOOL LPtoDP(HDC dc, POINT* pts, int count) {
  QN_DC_OR(0);
  for (int i = 0; i < count; ++i) {
    pts[i].X += st.ViewportOrg.X - st.WindowOrg.X;
    pts[i].Y += st.ViewportOrg.Y - st.WindowOrg.Y;
  }
  return 1;
}
BOOL DPtoLP(HDC dc, POINT* pts, int count) {
  QN_DC_OR(0);
  for (int i = 0; i < count; ++i) {
    pts[i].X -= st.ViewportOrg.X - st.WindowOrg.X;
    pts[i].Y -= st.ViewportOrg.Y - st.WindowOrg.Y;
  }
  return 1;
}
BOOL GetCurrentPositionEx(HDC dc, POINT* p) {
  QN_DC_OR(0);
  if (p) *p = st.CurPos;
  return 1;
}

// Codes outside R2_BLACK..R2_WHITE give 0 and leave the mode unchanged.
int SetROP2(HDC dc, int rop2) {
  QN_DC_OR(0);
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  int old = st.Rop2;
  st.Rop2 = rop2;
  return old;
}
int GetROP2(HDC dc) {
  QN_DC_OR(0);
  return st.Rop2;
}
// The top byte is cleared, so flag bits in the caller's COLORREF are not kept.
COLORREF SetTextColor(HDC dc, COLORREF c) {
  QN_DC_OR(CLR_INVALID);
  COLORREF old = st.TextColor;
  st.TextColor = c & 0x00FFFFFF;
  return old;
}
COLORREF GetTextColor(HDC dc) {
  QN_DC_OR(CLR_INVALID);
  return st.TextColor;
}
COLORREF SetBkColor(HDC dc, COLORREF c) {
  QN_DC_OR(CLR_INVALID);
  COLORREF old = st.BkColor;
  st.BkColor = c & 0x00FFFFFF;
  return old;
}
COLORREF GetBkColor(HDC dc) {
  QN_DC_OR(CLR_INVALID);
  return st.BkColor;
}
int SetBkMode(HDC dc, int mode) {
  QN_DC_OR(0);
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  int old = st.BkMode;
  st.BkMode = mode;
  return old;
}
int GetBkMode(HDC dc) {
  QN_DC_OR(0);
  return st.BkMode;
}
int SetStretchBltMode(HDC dc, int mode) {
  QN_DC_OR(0);
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int old = st.StretchMode;
  st.StretchMode = mode;
  return old;
}
int GetStretchBltMode(HDC dc) {
  QN_DC_OR(0);
  return st.StretchMode;
}
int SetPolyFillMode(HDC dc, int mode) {
  QN_DC_OR(0);
  if (mode != ALTERNATE && mode != WINDING) return 0;
  int old = st.PolyFillMode;
  st.PolyFillMode = mode;
  return old;
}
int GetPolyFillMode(HDC dc) {
  QN_DC_OR(0);
  return st.PolyFillMode;
}
// Only MM_TEXT exists. Any other mode gives 0 and nothing changes.
int SetMapMode(HDC dc, int mode) {
  QN_DC_OR(0);
  (void)st;
  return mode == MM_TEXT ? MM_TEXT : 0;
}
int GetMapMode(HDC dc) {
  QN_DC_OR(0);
  (void)st;
  return MM_TEXT;
}
// The DC's device origin on its surface.
BOOL GetDCOrgEx(HDC dc, POINT* p) {
  QN_DC_OR(0);
  (void)st;
  if (p) *p = d->DeviceOrigin;
  return 1;
}

int SetArcDirection(HDC dc, int dir) {
  QN_DC_OR(0);
  if (dir != AD_COUNTERCLOCKWISE && dir != AD_CLOCKWISE) return 0;
  int old = st.ArcDirection;
  st.ArcDirection = dir;
  return old;
}
int GetArcDirection(HDC dc) {
  QN_DC_OR(0);
  return st.ArcDirection;
}

// Printer DCs answer from their printer. Others describe their surface at 96 DPI. Example: a
// 960-pixel-wide surface reports 254 mm.
int GetDeviceCaps(HDC dc, int index) {
  auto d = LookupDC(dc);
  if (!d) return 0;
  if (d->Printer) return PrinterDeviceCaps(*d->Printer, index);
  auto* s = d->Surface();
  bool mono = s && s->Monochrome;
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return s ? s->Width : 0;
    case VERTRES: return s ? s->Height : 0;
    case HORZSIZE: return s ? s->Width * 254 / 960 : 0;   // millimetres at 96 DPI
    case VERTSIZE: return s ? s->Height * 254 / 960 : 0;
    case BITSPIXEL: return mono ? 1 : 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case SHADEBLENDCAPS: return SB_CONST_ALPHA | SB_PIXEL_ALPHA | SB_PREMULT_ALPHA;
    default: return 0;
  }
}

// The palette is stored without counts. The background flag is ignored.
HPALETTE SelectPalette(HDC dc, HPALETTE pal, BOOL) {
  auto d = LookupDC(dc);
  auto p = LookupAs<TPaletteObj>(pal, TKind::Palette);
  if (!d || !p) return nullptr;
  HGDIOBJ old = d->State.Palette ? d->State.Palette->Handle : nullptr;
  d->State.Palette = p;
  return static_cast<HPALETTE>(old);
}

// Nothing is mapped: 0 for any DC, UINT(-1) for a bad handle.
UINT RealizePalette(HDC dc) { return LookupDC(dc) ? 0 : UINT(-1); }

COLORREF SetDCBrushColor(HDC dc, COLORREF c) {
  QN_DC_OR(CLR_INVALID);
  COLORREF old = st.DCBrushColor;
  st.DCBrushColor = c & 0x00FFFFFF;
  return old;
}
COLORREF SetDCPenColor(HDC dc, COLORREF c) {
  QN_DC_OR(CLR_INVALID);
  COLORREF old = st.DCPenColor;
  st.DCPenColor = c & 0x00FFFFFF;
  return old;
}

// ---------------------------------------------------------------------------
// Clipping

int GetClipBox(HDC dc, RECT* rc) {
  // The clip's box is turned from surface back to logical coordinates. An empty clip reports the
  // empty rectangle, unshifted. The return value is the clip's region type.
  auto d = LookupDC(dc);
  if (!d || !rc) return ERROR;
  const TRegion& c = d->EffectiveClip();
  TRect b = c.Box();
  TPoint off = d->Offset();
  if (!b.IsEmpty()) OffsetRect(b, -off.X, -off.Y);
  *rc = b;
  return c.Kind();
}

int SelectClipRgn(HDC dc, HRGN rgn) { return ExtSelectClipRgn(dc, rgn, RGN_COPY); }

// A null region only removes the clip, and only with RGN_COPY. The region is copied, so the caller
// keeps its own. The result is the type of the effective clip.
int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode) {
  auto d = LookupDC(dc);
  if (!d) return ERROR;
  auto& st = d->State;
  if (!rgn) {
    if (mode != RGN_COPY) return ERROR;
    st.ClipRgn.reset();
  } else {
    auto r = LookupRgn(rgn);
    if (!r) return ERROR;
    // Without a clip region the DC's whole device area takes part.
    TRegion cur;
    if (st.ClipRgn) {
      cur = *st.ClipRgn;
    } else if (auto* s = d->Surface()) {
      cur = TRegion(s->BoundsRect());
      cur.Translate(-d->DeviceOrigin.X, -d->DeviceOrigin.Y);
    }
    TRegion res;
    switch (mode) {
      case RGN_COPY: res = r->Rgn; break;
      case RGN_AND: pixman_region32_intersect(res.get(), cur.get(), r->Rgn.mut()); break;
      case RGN_OR: pixman_region32_union(res.get(), cur.get(), r->Rgn.mut()); break;
      case RGN_DIFF: pixman_region32_subtract(res.get(), cur.get(), r->Rgn.mut()); break;
      // XOR is built as (cur minus r) united with (r minus cur).
      case RGN_XOR: {
        TRegion a, b;
        pixman_region32_subtract(a.get(), cur.get(), r->Rgn.mut());
        pixman_region32_subtract(b.get(), r->Rgn.mut(), cur.get());
        pixman_region32_union(res.get(), a.get(), b.get());
        break;
      }
      default: return ERROR;
    }
    st.ClipRgn = std::move(res);
  }
  d->InvalidateClip();
  return d->EffectiveClip().Kind();
}

// Logical to device coordinates, without DeviceOrigin, and with corners ordered so that a reversed
// rectangle still clips.
static TRect DeviceRect(TDCObj& d, int l, int t, int r, int b) {
  TPoint o{d.State.ViewportOrg.X - d.State.WindowOrg.X, d.State.ViewportOrg.Y - d.State.WindowOrg.Y};
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return {l + o.X, t + o.Y, r + o.X, b + o.Y};
}

// Goes through a temporary region, which is deleted once ExtSelectClipRgn has copied it.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  auto d = LookupDC(dc);
  if (!d) return ERROR;
  HRGN r = CreateRectRgnIndirect(nullptr);
  TRect dr = DeviceRect(*d, left, top, right, bottom);
  SetRectRgn(r, dr.Left, dr.Top, dr.Right, dr.Bottom);
  int res = ExtSelectClipRgn(dc, r, RGN_AND);
  DeleteObject(r);
  return res;
}

// Same as IntersectClipRect, but the rectangle is subtracted from the current clip.
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  auto d = LookupDC(dc);
  if (!d) return ERROR;
  HRGN r = CreateRectRgnIndirect(nullptr);
  TRect dr = DeviceRect(*d, left, top, right, bottom);
  SetRectRgn(r, dr.Left, dr.Top, dr.Right, dr.Bottom);
  int res = ExtSelectClipRgn(dc, r, RGN_DIFF);
  DeleteObject(r);
  return res;
}

// Moves the clip region in device units. Without one there is nothing to move, but the effective
// clip's type is still reported.
int OffsetClipRgn(HDC dc, int dx, int dy) {
  auto d = LookupDC(dc);
  if (!d) return ERROR;
  if (d->State.ClipRgn) d->State.ClipRgn->Translate(dx, dy);
  d->InvalidateClip();
  return d->EffectiveClip().Kind();
}

// Copies the clip region in device coordinates: 1 when there is one, 0 when there is none, -1 for
// bad handles.
int GetClipRgn(HDC dc, HRGN rgn) {
  auto d = LookupDC(dc);
  auto r = LookupRgn(rgn);
  if (!d || !r) return -1;
  if (!d->State.ClipRgn) return 0;
  r->Rgn = *d->State.ClipRgn;
  return 1;
}

// The logical point is moved to the surface by Offset() before testing it against the effective
// clip.
BOOL PtVisible(HDC dc, int x, int y) {
  auto d = LookupDC(dc);
  if (!d) return 0;
  TPoint o = d->Offset();
  return pixman_region32_contains_point(d->EffectiveClip().mut(), x + o.X, y + o.Y, nullptr) ? 1 : 0;
}

// The rectangle is ordered and shifted to the surface. Any overlap with the clip counts as
// visible, and an empty rectangle never does.
BOOL RectVisible(HDC dc, const RECT* rc) {
  auto d = LookupDC(dc);
  if (!d || !rc) return 0;
  TPoint o = d->Offset();
  TRect r = *rc;
  if (r.Right < r.Left) std::swap(r.Left, r.Right);
  if (r.Bottom < r.Top) std::swap(r.Top, r.Bottom);
  OffsetRect(r, o.X, o.Y);
  if (r.IsEmpty()) return 0;
  pixman_box32_t b{r.Left, r.Top, r.Right, r.Bottom};
  return pixman_region32_contains_rectangle(d->EffectiveClip().mut(), &b) != PIXMAN_REGION_OUT ? 1 : 0;
}

// Returns success and does nothing else.
BOOL GdiFlush() { return 1; }

// The Gdi unit's start routine touches a stock object, so the stock table is built then. The
// GdiText unit's finalizer shuts the font engine down.
void RegisterGdiUnits() {
  RegisterUnit({"Gdi", {"SysUtils"}, [] { (void)GetStockObject(WHITE_BRUSH); }, nullptr});
  RegisterUnit({"GdiText", {"Gdi"}, nullptr, FinalizeFontEngine});
}

}  // namespace vcl
