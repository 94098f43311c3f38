// Block, blend and stretch transfers between bitmaps, and the stretch
// routines the resamplers run.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "graphics/raster/Pix32_Blend_qn.h"
#include "graphics/raster/Pix32_LowLevel_qn.h"
#include "graphics/raster/Pix32_Math_qn.h"
#include "graphics/raster/Pix32_Resamplers_qn.h"
#include "graphics/raster/Pix32_ResamplersInternal.h"
#include "graphics/raster/Pix32_Transforms_qn.h"

namespace qn {

namespace {

// Runs EMMS() from its destructor, so each transfer that declares one runs it on every way out of
// the scope, including an exception thrown by a blend or a callback.
struct TTransferEMMSGuard {
  ~TTransferEMMSGuard() { EMMS(); }
};

// A rectangle with zero or negative width or height counts as empty; for example (5, 0, 5, 10) is
// empty. The transfers test clipped rectangles with this before touching any pixel.
inline bool IsEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }
// Moves all four sides by the same offset, so width and height are kept; the transfers use it to
// carry a rectangle between source and destination coordinates.
inline TRect ShiftedRect(const TRect& R, Integer Dx, Integer Dy) {
  return TRect(R.Left + Dx, R.Top + Dy, R.Right + Dx, R.Bottom + Dy);
}
// Returns IntersectRect's result by value; callers test it with IsEmpty rather than relying on the
// shape of a non-overlapping result.
inline TRect Intersect(const TRect& A, const TRect& B) {
  TRect r;
  Pix32_qn::IntersectRect(r, A, B);
  return r;
}
// Rounds with std::nearbyint, which follows the current rounding mode (ties to even by default:
// 2.5 gives 2, 3.5 gives 4), then converts through SaturatingCast.
inline Integer RoundSingle(Single V) { return vcl::detail::SaturatingCast<Integer>(std::nearbyint(V)); }

// The destination is checked first, so when both are null the destination error is the one thrown.
void CheckBitmaps(TCustomBitmap32* Dst, TCustomBitmap32* Src) {
  if (!Dst) throw EBitmapException(SDstNil);
  if (!Src) throw EBitmapException(SSrcNil);
}

// Writes one stretched colour by the combine operation.
class TPixelWriter {
 public:
  // Master alpha, outer colour and the blend routine for the source's combine mode are read once
  // here, so changes to Src after construction are not seen by this writer.
  TPixelWriter(TCustomBitmap32* Src, TDrawMode Op, const TPixelCombineEvent& CallBack)
      : FOp(Op), FCallBack(CallBack), FMaster(Src->MasterAlpha()), FOuter(Src->OuterColor()),
        FBlend(*BLEND_MEM_EX[static_cast<int>(Src->CombineMode())]) {}
  // Opaque overwrites, blend mixes with the captured master alpha, transparent writes only colours
  // other than the outer colour, and custom hands both pixels to the callback. Any other mode
  // leaves D unchanged.
  void operator()(TColor32 C, TColor32& D) const {
    switch (FOp) {
      case TDrawMode::dmOpaque: D = C; break;
      case TDrawMode::dmBlend: FBlend(C, D, FMaster); break;
      case TDrawMode::dmTransparent:
        if (C != FOuter) D = C;
        break;
      case TDrawMode::dmCustom: FCallBack(C, D, FMaster); break;
    }
  }

 private:
  TDrawMode FOp;
  // Held by reference, so the event passed in must outlive the writer; in this file each writer is
  // a local of the stretch that received the event.
  const TPixelCombineEvent& FCallBack;
  TColor32 FMaster, FOuter;
  TBlendMemEx* FBlend;
};

// The packed interpolator's arithmetic for two destination pixels at once:
// per 16-bit lane b + (a - b) * w / 256, rounded as that form rounds.
inline __m128i LerpWords(__m128i a, __m128i b, __m128i w) {
  // Computes (b * 256 + (a - b) * w + 128) >> 8, so w weights a. With a, b and w all at most 255
  // the true sum lies in 0..65408, so the 16-bit wraparound of the intermediate steps does not
  // change it. Example: a = 200, b = 100, w = 128 gives (25600 + 12800 + 128) >> 8 = 150.
  const __m128i d = _mm_mullo_epi16(_mm_sub_epi16(a, b), w);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(b, 8), d), _mm_set1_epi16(128)), 8);
}

// Eight 16-bit lanes, wrapped so that a vector of them keeps its alignment.
struct TLanes {
  __m128i v;
};

// Horizontal weights of pairs of destination pixels, laid out for the lanes
// of InterpolateRowSSE2.
std::vector<TLanes> PairWeights(const TPointRec* Map, Integer Count) {
  // Count / 2 entries, one per pair; an odd last pixel gets none and is interpolated on its own in
  // TPairRows::Row.
  std::vector<TLanes> w(static_cast<size_t>(Count / 2));
  for (Integer i = 0; i + 1 < Count; i += 2) {
    // Capped at 255 so LerpWords stays within its 16-bit range. _mm_set_epi16 lists lanes from
    // high to low, so lanes 0-3 carry the even pixel's weight and lanes 4-7 the odd pixel's,
    // matching the order Neighbours produces.
    const short w0 = short(Map[i].Weight > 255 ? 255 : Map[i].Weight);
    const short w1 = short(Map[i + 1].Weight > 255 ? 255 : Map[i + 1].Weight);
    w[static_cast<size_t>(i / 2)].v = _mm_set_epi16(w1, w1, w1, w1, w0, w0, w0, w0);
  }
  return w;
}

// Left and right neighbours of two source positions, as 16-bit lanes.
inline void Neighbours(const TColor32* Row, Integer P0, Integer P1, __m128i& L, __m128i& R) {
  // Each 64-bit load takes pixels P and P + 1, so P + 1 must lie in the row. The 32-bit unpack
  // gives Row[P0], Row[P1], Row[P0+1], Row[P1+1], and widening the low and high halves yields L as
  // the two left pixels and R as the two right ones, four channel lanes each.
  const __m128i x = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(Row + P0)),
                                       _mm_loadl_epi64(reinterpret_cast<const __m128i*>(Row + P1)));
  L = _mm_unpacklo_epi8(x, _mm_setzero_si128());
  R = _mm_unpackhi_epi8(x, _mm_setzero_si128());
}

// Opaque rows of the linear stretch in pairs of pixels. Each source row is
// interpolated horizontally once and kept while destination rows still
// use it; the arithmetic per pixel is the packed interpolator's.
class TPairRows {
 public:
  // Both row caches are sized to the pair count and start with row -1, so the first call to Row
  // computes both rows. Map is kept by pointer and must stay alive while this object is used.
  TPairRows(const TPointRec* Map, Integer Count, TCustomBitmap32* Src)
      : FMap(Map), FCount(Count), FSrc(Src), FWX(PairWeights(Map, Count)), FTop(FWX.size()), FBottom(FWX.size()) {}

  // Keeps FTop as the horizontally interpolated SrcRow and FBottom as SrcRow + 1. When the
  // destination moves down one source row, the old bottom becomes the new top by swap and only the
  // new bottom is computed. Example: after row 3, a call for row 4 swaps, then computes row 5 into
  // the buffer that held row 3.
  void Row(Integer SrcRow, Cardinal WY, PColor32 Dst) {
    if (FTopRow != SrcRow) {
      if (FBottomRow == SrcRow) {
        std::swap(FTop, FBottom);
        std::swap(FTopRow, FBottomRow);
      } else {
        Horizontal(SrcRow, FTop);
        FTopRow = SrcRow;
      }
    }
    // After a swap, FBottom holds the old top row, which is overwritten here.
    if (FBottomRow != SrcRow + 1) {
      Horizontal(SrcRow + 1, FBottom);
      FBottomRow = SrcRow + 1;
    }
    // The vertical weight goes to the top row; it is capped at 255 for the same lane range as the
    // horizontal weights.
    const __m128i wy = _mm_set1_epi16(static_cast<short>(WY > 255 ? 255 : WY));
    const size_t n = FWX.size();
    for (size_t k = 0; k < n; ++k) {
      const __m128i v = LerpWords(FTop[k].v, FBottom[k].v, wy);
      // Packing saturates the lanes to bytes in both halves; the low 64 bits written are the two
      // finished pixels of pair k.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(Dst + 2 * k), _mm_packus_epi16(v, v));
    }
    // An odd width leaves one pixel outside the pairs. It is interpolated directly, with the lower
    // row taken as Width pixels past the upper one's scan line.
    if (FCount & 1) {
      const TPointRec& e = FMap[FCount - 1];
      const TColor32* r0 = FSrc->GetScanLine(SrcRow);
      Dst[FCount - 1] = Interpolator_SSE2(static_cast<Cardinal>(e.Weight), WY, r0 + e.Pos, r0 + FSrc->Width() + e.Pos);
    }
  }

 private:
  // Interpolates each pair between its left and right neighbours with the pair's horizontal
  // weights. The result stays in 16-bit lanes, so the vertical step works on unrounded-to-byte
  // channel values.
  void Horizontal(Integer SrcRow, std::vector<TLanes>& Out) {
    const TColor32* row = FSrc->GetScanLine(SrcRow);
    for (size_t k = 0; k < FWX.size(); ++k) {
      __m128i l, r;
      Neighbours(row, FMap[2 * k].Pos, FMap[2 * k + 1].Pos, l, r);
      Out[k].v = LerpWords(l, r, FWX[k].v);
    }
  }

  const TPointRec* FMap;
  Integer FCount;
  TCustomBitmap32* FSrc;
  std::vector<TLanes> FWX, FTop, FBottom;
  // -1 means no source row is cached yet.
  Integer FTopRow = -1, FBottomRow = -1;
};

}  // namespace

// ---------------------------------------------------------------------------
// Block transfers

void BlockTransfer(TCustomBitmap32* Dst, Integer DstX, Integer DstY, TRect DstClip, TCustomBitmap32* Src,
                   TRect SrcRect, TDrawMode CombineOp, const TPixelCombineEvent& CombineCallBack) {
  // Empty bitmaps and a blend at zero master alpha return before Changed is called.
  CheckBitmaps(Dst, Src);
  if (Dst->Empty() || Src->Empty() || (CombineOp == TDrawMode::dmBlend && Src->MasterAlpha() == 0)) return;
  // The source origin is taken before clipping, because the offset between source and destination
  // comes from the rectangle as passed. Clipping its left edge must crop the image, not move it.
  const Integer SrcX = SrcRect.Left, SrcY = SrcRect.Top;
  DstClip = Intersect(DstClip, Dst->BoundsRect());
  SrcRect = Intersect(SrcRect, Src->BoundsRect());
  // The clipped source is moved into destination space and met with the clip. Example: SrcRect
  // (10,10,50,50) drawn at (0,0) from a 40x40 source clips to (10,10,40,40), shifts to
  // (0,0,30,30), meets DstClip, and is then shifted back by (10,10) to read the source.
  SrcRect = Intersect(ShiftedRect(SrcRect, DstX - SrcX, DstY - SrcY), DstClip);
  if (IsEmpty(SrcRect)) return;
  DstClip = SrcRect;
  SrcRect = ShiftedRect(SrcRect, SrcX - DstX, SrcY - DstY);
  // In measuring mode no pixel is written, but Changed still reports the area that would be
  // covered.
  if (!Dst->MeasuringMode()) {
    // A custom mode with no callback falls back to opaque.
    if (CombineOp == TDrawMode::dmCustom && !CombineCallBack) CombineOp = TDrawMode::dmOpaque;
    BlockCombine(Dst, DstClip, Src, SrcRect.Left, SrcRect.Top, CombineOp, CombineCallBack);
  }
  Dst->Changed(DstClip);
}

// Draws Src at a 16.16 fixed-point position, spreading each source pixel over up to four
// destination pixels by the fractional offset. Every mode blends with the source's combine mode
// and master alpha, and the callback is not used.
void BlockTransferX(TCustomBitmap32* Dst, TFixed DstX, TFixed DstY, TCustomBitmap32* Src, TRect SrcRect,
                    TDrawMode CombineOp, const TPixelCombineEvent&) {
  CheckBitmaps(Dst, Src);
  if (Dst->Empty() || Src->Empty() || Src->MasterAlpha() == 0) return;
  (void)CombineOp;  // every mode blends
  // Floor, so that a position just left of or above the origin lands on
  // pixel -1 with the matching fraction.
  const Integer ix = DstX >> 16, iy = DstY >> 16;
  // The top eight bits of each fraction give a weight in 0..255. Example: DstX = 2.5 (0x00028000)
  // gives ix = 2 and fx = 128; DstX = -0.25 gives ix = -1 and fx = 192.
  const Cardinal fx = (static_cast<Cardinal>(DstX) & 0xFFFF) >> 8, fy = (static_cast<Cardinal>(DstY) & 0xFFFF) >> 8;
  SrcRect = Intersect(SrcRect, Src->BoundsRect());
  if (IsEmpty(SrcRect)) return;
  const Integer sw = SrcRect.Right - SrcRect.Left, sh = SrcRect.Bottom - SrcRect.Top;
  // Destination pixel (ix + i, iy + j) takes source columns i - 1 and i
  // (weights fx and 255 - fx) and rows j - 1 and j likewise; a missing
  // neighbour lowers the pixel's coverage instead.
  const Integer extraX = fx ? 1 : 0, extraY = fy ? 1 : 0;
  // A nonzero fraction makes the last source column (row) spill into one more destination pixel,
  // hence the extra column (row). The area is then clipped to the destination's ClipRect.
  const TRect area = Intersect(TRect(ix, iy, ix + sw + extraX, iy + sh + extraY), Dst->ClipRect());
  if (IsEmpty(area)) return;
  if (!Dst->MeasuringMode()) {
    TTransferEMMSGuard emms;
    TBlendMemEx* blend = *BLEND_MEM_EX[static_cast<int>(Src->CombineMode())];
    TBlendMem* blendFull = *BLEND_MEM[static_cast<int>(Src->CombineMode())];
    // Capped so that the product below never exceeds 255.
    const Cardinal master = Src->MasterAlpha() > 255 ? 255 : Src->MasterAlpha();
    for (Integer y = area.Top; y < area.Bottom; ++y) {
      const Integer j = y - iy;
      // up means source row j - 1 contributes and cur means row j exists; j is never negative,
      // since the area starts at iy. Coverage is full when both rows take part, 255 - fy (fy ^ 255
      // for values in 0..255) on the first row, and fy on the extra last row. Example: fy = 64
      // gives 191 on the first row and 64 on the last.
      const bool up = j - 1 >= 0 && fy != 0, cur = j < sh;
      const Cardinal covY = up && cur ? 255 : cur ? (fy ^ 255) : fy;
      for (Integer x = area.Left; x < area.Right; ++x) {
        const Integer i = x - ix;
        const bool left = i - 1 >= 0 && fx != 0, here = i < sw;
        const Cardinal covX = left && here ? 255 : here ? (fx ^ 255) : fx;
        // Pixels are read relative to the clipped source rectangle. Each row mixes columns i and i
        // - 1 with weight fx ^ 255 given for column i; at the edges, the one column present is
        // used alone.
        auto px = [&](Integer ci, Integer rj) { return Src->GetPixel(SrcRect.Left + ci, SrcRect.Top + rj); };
        auto rowMix = [&](Integer rj) {
          if (left && here) return CombineReg(px(i, rj), px(i - 1, rj), fx ^ 255);
          return here ? px(i, rj) : px(i - 1, rj);
        };
        TColor32 c;
        if (up && cur) c = CombineReg(rowMix(j), rowMix(j - 1), fy ^ 255);
        else c = cur ? rowMix(j) : rowMix(j - 1);
        // Example: an interior pixel at master 255 gets 255 * 255 * 255 / 65025 = 255, and an edge
        // pixel with covX 191 gets 191. A result of 0 writes nothing.
        const Cardinal a = (covX * covY * master) / (255 * 255);
        // At full coverage the plain blend routine is used, with no master alpha; otherwise the
        // extended one takes a as its master.
        if (a == 255) blendFull(c, *Dst->GetPixelPtr(x, y));
        else if (a) blend(c, *Dst->GetPixelPtr(x, y), a);
      }
    }
  }
  // Reported even in measuring mode.
  Dst->Changed(area);
}

namespace {
// Writes Blend(front, back) over each destination pixel, with both source rectangles anchored at
// (DstX, DstY); the old destination value is never read. A missing callback returns before
// Changed. In measuring mode nothing is clipped, so Changed receives DstClip as passed.
template <class Op>
void BlendTransferT(TCustomBitmap32* Dst, Integer DstX, Integer DstY, TRect DstClip, TCustomBitmap32* SrcF,
                    TRect SrcRectF, TCustomBitmap32* SrcB, TRect SrcRectB, bool HaveCallback, Op Blend) {
  if (!Dst) throw EBitmapException(SDstNil);
  if (!SrcF || !SrcB) throw EBitmapException(SSrcNil);
  if (Dst->Empty() || SrcF->Empty() || SrcB->Empty() || !HaveCallback) return;
  if (!Dst->MeasuringMode()) {
    // Each offset maps a destination pixel to its pixel in that source. Both clipped sources are
    // moved into destination space and met with the clip, so every written pixel has a front and a
    // back pixel.
    const Integer fX = SrcRectF.Left - DstX, fY = SrcRectF.Top - DstY;
    const Integer bX = SrcRectB.Left - DstX, bY = SrcRectB.Top - DstY;
    DstClip = Intersect(DstClip, Dst->BoundsRect());
    SrcRectF = ShiftedRect(Intersect(SrcRectF, SrcF->BoundsRect()), -fX, -fY);
    SrcRectB = ShiftedRect(Intersect(SrcRectB, SrcB->BoundsRect()), -bX, -bY);
    DstClip = Intersect(DstClip, Intersect(SrcRectF, SrcRectB));
    if (!IsEmpty(DstClip)) {
      TTransferEMMSGuard emms;
      for (Integer y = DstClip.Top; y < DstClip.Bottom; ++y) {
        const TColor32* f = SrcF->GetPixelPtr(DstClip.Left + fX, y + fY);
        const TColor32* b = SrcB->GetPixelPtr(DstClip.Left + bX, y + bY);
        PColor32 d = Dst->GetPixelPtr(DstClip.Left, y);
        for (Integer x = 0; x < DstClip.Right - DstClip.Left; ++x) d[x] = Blend(f[x], b[x]);
      }
    }
  }
  Dst->Changed(DstClip);
}
}  // namespace

// A null callback means no pixels are written and Changed is not called.
void BlendTransfer(TCustomBitmap32* Dst, Integer DstX, Integer DstY, TRect DstClip, TCustomBitmap32* SrcF,
                   TRect SrcRectF, TCustomBitmap32* SrcB, TRect SrcRectB, TBlendReg* BlendCallback) {
  BlendTransferT(Dst, DstX, DstY, DstClip, SrcF, SrcRectF, SrcB, SrcRectB, BlendCallback != nullptr,
                 [BlendCallback](TColor32 F, TColor32 B) { return BlendCallback(F, B); });
}

// MasterAlpha is handed to the callback with every pixel, converted to TColor32.
void BlendTransfer(TCustomBitmap32* Dst, Integer DstX, Integer DstY, TRect DstClip, TCustomBitmap32* SrcF,
                   TRect SrcRectF, TCustomBitmap32* SrcB, TRect SrcRectB, TBlendRegEx* BlendCallback,
                   Integer MasterAlpha) {
  BlendTransferT(Dst, DstX, DstY, DstClip, SrcF, SrcRectF, SrcB, SrcRectB, BlendCallback != nullptr,
                 [BlendCallback, MasterAlpha](TColor32 F, TColor32 B) {
                   return BlendCallback(F, B, static_cast<TColor32>(MasterAlpha));
                 });
}

// Clips SrcRect to the source bitmap and pulls DstRect in by the same share. A same-size result
// goes to BlockCombine, and any other size goes to the resampler. With no resampler nothing is
// drawn, but Changed is still called.
void StretchTransfer(TCustomBitmap32* Dst, TRect DstRect, TRect DstClip, TCustomBitmap32* Src, TRect SrcRect,
                     TCustomResampler* Resampler, TDrawMode CombineOp, const TPixelCombineEvent& CombineCallBack) {
  CheckBitmaps(Dst, Src);
  if (SrcRect.Left < 0 || SrcRect.Top < 0 || SrcRect.Right > Src->Width() || SrcRect.Bottom > Src->Height()) {
    // The sides and the shifts may leave the integer range (or be no
    // number at all, for an empty source rectangle): worked out wide and
    // held to it.
    auto wide = [](Integer A, Integer B) { return static_cast<Single>(Int64(B) - A); };
    // Adds in double and clamps to the integer range; a NaN shift leaves the side where it was.
    auto held = [](Integer V, Single D) {
      const double r = static_cast<double>(V) + D;
      if (std::isnan(r)) return V;
      return static_cast<Integer>(std::clamp(r, -2147483648.0, 2147483647.0));
    };
    const Single sx = wide(DstRect.Left, DstRect.Right) / wide(SrcRect.Left, SrcRect.Right);
    const Single sy = wide(DstRect.Top, DstRect.Bottom) / wide(SrcRect.Top, SrcRect.Bottom);
    if (SrcRect.Left < 0) {
      // Left and top edges move in by the ceiling and right and bottom edges by the floor, so the
      // destination shrinks to whole pixels. Example: SrcRect (-10,0,90,100) onto DstRect
      // (0,0,200,200) from a source 80 wide gives sx = 2, Left 0 + 20 = 20 and Right 200 - 20 =
      // 180.
      DstRect.Left = held(DstRect.Left, std::ceil(-static_cast<Single>(SrcRect.Left) * sx));
      SrcRect.Left = 0;
    }
    if (SrcRect.Top < 0) {
      DstRect.Top = held(DstRect.Top, std::ceil(-static_cast<Single>(SrcRect.Top) * sy));
      SrcRect.Top = 0;
    }
    if (SrcRect.Right > Src->Width()) {
      DstRect.Right = held(DstRect.Right, -std::floor(wide(Src->Width(), SrcRect.Right) * sx));
      SrcRect.Right = Src->Width();
    }
    if (SrcRect.Bottom > Src->Height()) {
      DstRect.Bottom = held(DstRect.Bottom, -std::floor(wide(Src->Height(), SrcRect.Bottom) * sy));
      SrcRect.Bottom = Src->Height();
    }
  }
  // These returns skip Changed.
  if (Src->Empty() || Dst->Empty() || (CombineOp == TDrawMode::dmBlend && Src->MasterAlpha() == 0) ||
      IsEmpty(SrcRect))
    return;
  if (!Dst->MeasuringMode()) {
    // The clip is narrowed only when pixels are written; in measuring mode it is not used at all.
    DstClip = Intersect(Intersect(DstClip, Dst->BoundsRect()), DstRect);
    if (IsEmpty(DstClip)) return;
    if (CombineOp == TDrawMode::dmCustom && !CombineCallBack) CombineOp = TDrawMode::dmOpaque;
    // When the sizes match, the source start is offset by how far the clip lies inside DstRect.
    // Example: DstRect.Left 10, DstClip.Left 15 and SrcRect.Left 0 read from source column 5.
    if (DstRect.Right - DstRect.Left == SrcRect.Right - SrcRect.Left &&
        DstRect.Bottom - DstRect.Top == SrcRect.Bottom - SrcRect.Top)
      BlockCombine(Dst, DstClip, Src, SrcRect.Left + DstClip.Left - DstRect.Left,
                   SrcRect.Top + DstClip.Top - DstRect.Top, CombineOp, CombineCallBack);
    else if (Resampler)
      Resampler->Resample(Dst, DstRect, DstClip, Src, SrcRect, CombineOp, CombineCallBack);
  }
  // Reports the whole adjusted DstRect, not just the clipped part.
  Dst->Changed(DstRect);
}

// ---------------------------------------------------------------------------
// Kernel mapping

namespace {

// One axis of a kernel stretch: the taps of a destination index, worked
// out when asked for, so that a stretch holds the taps of what it is
// writing and not those of the whole destination.
class TKernelAxis {
 public:
  // A destination may be wider than the integer range (a left edge near its
  // start and a right one past zero): its width and offsets are worked out
  // wide.
  TKernelAxis(Integer DstLo, Integer DstHi, Integer SrcLo, Integer SrcHi, TCustomKernel* Kernel)
      : FSrcLo(SrcLo), FSrcHi(SrcHi), FKernel(Kernel) {
    // With FullEdge the scale compares pixel spans (DstW / SrcW); otherwise it compares distances
    // between the first and last pixel centres. Example: 4 source to 8 destination pixels gives
    // 2.0 or 7/3. A source of at most one pixel, or a scale of zero or less, leaves FScale at 0
    // for Cluster's special cases.
    const Integer SrcW = SrcHi - SrcLo;
    const Int64 DstW = Int64(DstHi) - DstLo;
    FDstLo = DstLo;
    if (SrcW <= 1) return;
    if (FullEdge) FScale = static_cast<Single>(DstW) / SrcW;
    else FScale = DstW > 1 ? static_cast<Single>(DstW - 1) / (SrcW - 1) : 0;
    if (FScale <= 0) return;
    FWidth = Kernel->GetWidth();
    FEnlarge = FScale >= 1;
    // On enlargement the kernel reaches its own width in source pixels. On reduction it is
    // stretched by 1 / FScale, so width 2 at scale 0.5 reaches 4 source pixels.
    FReach = FEnlarge ? FWidth : FWidth / FScale;
  }
  bool Empty() const { return FSrcHi <= FSrcLo; }
  // The taps of destination index Pos (absolute), weights summing to 256.
  void Cluster(Integer Pos, TCluster& cl) const {
    // c is the source-space centre of the destination pixel. Taps run from floor(c - reach) to
    // ceil(c + reach) and are clamped to the source span, so edge pixels can appear more than
    // once. On reduction the kernel is sampled at dist * FScale and scaled by FScale.
    cl.clear();
    const Integer SrcW = FSrcHi - FSrcLo;
    if (SrcW == 1) {
      cl.push_back({FSrcLo, 256});
    } else if (FScale <= 0) {
      // A source wider than one pixel but with no usable scale maps every destination pixel to the
      // middle source pixel.
      cl.push_back({(FSrcLo + FSrcHi) / 2, 256});
    } else {
      const Int64 d = Int64(Pos) - FDstLo;
      const Single c = FullEdge ? (static_cast<Single>(FSrcLo) - 0.5f) + (static_cast<Single>(d) + 0.5f) / FScale
                                : static_cast<Single>(FSrcLo) + static_cast<Single>(d) / FScale;
      const Integer lo = static_cast<Integer>(std::floor(c - FReach)), hi = static_cast<Integer>(std::ceil(c + FReach));
      for (Integer J = lo; J <= hi; ++J) {
        const Single dist = c - static_cast<Single>(J);
        const Integer w = FEnlarge ? RoundSingle(FKernel->Filter(dist) * 256)
                                   : RoundSingle(FKernel->Filter(dist * FScale) * 256 * FScale);
        if (w != 0) cl.push_back({Clamp(J, FSrcLo, FSrcHi - 1), w});
      }
      // When every weight rounds to zero, the nearest lower source pixel takes all of the weight.
      if (cl.empty()) cl.push_back({Clamp(static_cast<Integer>(std::floor(c)), FSrcLo, FSrcHi - 1), 256});
      Integer sum = 0;
      for (const auto& t : cl) sum += t.Weight;
      // The rounding error is folded into the middle tap so the weights sum to exactly 256.
      // Example: three taps of 85 sum to 255, and tap 1 becomes 86.
      cl[(cl.size() - 1) / 2].Weight -= sum - 256;
    }
    // Counts the taps into this thread's statistics.
    StretchWork().Taps += Int64(cl.size());
  }

 private:
  // FDstLo is the start of the whole destination rectangle; Cluster measures positions from it, so
  // clipped pixels get the same taps as unclipped ones.
  Integer FSrcLo, FSrcHi, FDstLo = 0;
  TCustomKernel* FKernel;
  Single FScale = 0, FWidth = 0, FReach = 0;
  bool FEnlarge = false;
};

}  // namespace

// One instance per thread, created on first use; the counters accumulate across every stretch run
// on that thread.
TStretchWork& StretchWork() {
  thread_local TStretchWork work;
  return work;
}

// Entry i holds the taps of destination index ClipLo + i. An empty source span or an empty clip
// yields an empty table.
TMappingTable BuildKernelMapping(Integer DstLo, Integer DstHi, Integer ClipLo, Integer ClipHi, Integer SrcLo,
                                 Integer SrcHi, TCustomKernel* Kernel) {
  const Integer ClipW = ClipHi - ClipLo;
  TMappingTable result;
  const TKernelAxis axis(DstLo, DstHi, SrcLo, SrcHi, Kernel);
  if (axis.Empty() || ClipW <= 0) return result;
  result.resize(static_cast<size_t>(ClipW));
  for (Integer i = 0; i < ClipW; ++i) axis.Cluster(ClipLo + i, result[static_cast<size_t>(i)]);
  return result;
}

// ---------------------------------------------------------------------------
// Stretches

void LinearStretch(TCustomBitmap32* Dst, TRect DstRect, TRect DstClip, TCustomBitmap32* Src, TRect SrcRect,
                   TDrawMode CombineOp, const TPixelCombineEvent& CombineCallBack) {
  // A custom mode with no callback falls back to opaque.
  if (CombineOp == TDrawMode::dmCustom && !CombineCallBack) CombineOp = TDrawMode::dmOpaque;
  DstClip = Intersect(Intersect(DstClip, Dst->BoundsRect()), DstRect);
  if (IsEmpty(DstClip)) return;
  TTransferEMMSGuard emms;
  // One axis: the left (upper) source index and its weight for a
  // destination index. Entries reach the last source index only as the
  // right neighbour of the one before (x grows with the index).
  auto entry = [](Integer Pos, Integer DstLo, Int64 DstW, Integer SrcLo, Integer SrcHi, Integer SrcSize) {
    const Integer SrcW = SrcHi - SrcLo;
    Single x;
    if (FullEdge) {
      const Single f = static_cast<Single>(SrcW) / DstW;
      x = (static_cast<Single>(SrcLo) - 0.5f) + (static_cast<Single>(Int64(Pos) - DstLo) + 0.5f) * f;
    } else {
      const Single f = DstW > 1 ? static_cast<Single>(SrcW - 1) / (DstW - 1) : 0;
      x = static_cast<Single>(SrcLo) + static_cast<Single>(Int64(Pos) - DstLo) * f;
    }
    if (x < 0) x = 0;
    if (x > static_cast<Single>(SrcSize - 1)) x = static_cast<Single>(SrcSize - 1);
    const Single fl = std::floor(x);
    TPointRec e{static_cast<Integer>(fl), 256 - RoundSingle((x - fl) * 256)};
    if (e.Pos >= SrcHi - 1) e = {SrcHi - 2, 0};
    return e;
  };
  const Int64 dstW = Int64(DstRect.Right) - DstRect.Left, dstH = Int64(DstRect.Bottom) - DstRect.Top;
  // The columns' entries are held, one per clip column; a row's is worked
  // out when the row is written.
  std::vector<TPointRec> mapX(static_cast<size_t>(DstClip.Right - DstClip.Left));
  for (size_t i = 0; i < mapX.size(); ++i)
    mapX[i] = entry(DstClip.Left + Integer(i), DstRect.Left, dstW, SrcRect.Left, SrcRect.Right, Src->Width());
  // Statistics: one tap per column here and one per row below; TapsHeld records the largest number
  // held at once.
  StretchWork().Taps += Int64(mapX.size());
  StretchWork().TapsHeld = std::max(StretchWork().TapsHeld, Int64(mapX.size()) + 1);
  const TPixelWriter write(Src, CombineOp, CombineCallBack);
  TInterpolatorProc* interp = Interpolator;
  const Integer w = DstClip.Right - DstClip.Left;
  std::unique_ptr<TPairRows> pairs;
  // A blend at full master alpha interpolates a whole row first and blends
  // it in one pass, as a block transfer of the same pixels would.
  const bool rowBlend = CombineOp == TDrawMode::dmBlend && interp == Interpolator_SSE2 && Src->MasterAlpha() >= 255;
  std::vector<TColor32> rowBuf(rowBlend ? static_cast<size_t>(w) : 0);
  for (Integer j = 0; j < DstClip.Bottom - DstClip.Top; ++j) {
    const TPointRec ey = entry(DstClip.Top + j, DstRect.Top, dstH, SrcRect.Top, SrcRect.Bottom, Src->Height());
    ++StretchWork().Taps;
    // The lower neighbour row is taken as Width pixels past the upper one.
    const TColor32* row0 = Src->GetScanLine(ey.Pos);
    const TColor32* row1 = row0 + Src->Width();
    PColor32 d = Dst->GetPixelPtr(DstClip.Left, DstClip.Top + j);
    const Cardinal wy = static_cast<Cardinal>(ey.Weight);
    // The pair path is taken only when the active interpolator is Interpolator_SSE2, so its
    // results match those of the per-pixel path. It is built once and reused, keeping its row
    // cache across destination rows.
    if (CombineOp == TDrawMode::dmOpaque && interp == Interpolator_SSE2) {
      if (!pairs) pairs = std::make_unique<TPairRows>(mapX.data(), w, Src);
      pairs->Row(ey.Pos, wy, d);
    } else if (rowBlend) {
      if (!pairs) pairs = std::make_unique<TPairRows>(mapX.data(), w, Src);
      pairs->Row(ey.Pos, wy, rowBuf.data());
      (*BLEND_LINE[static_cast<int>(Src->CombineMode())])(rowBuf.data(), d, w);
    } else if (CombineOp == TDrawMode::dmOpaque) {
      // Opaque with another interpolator: each pixel is interpolated and stored directly.
      for (Integer i = 0; i < w; ++i) {
        const TPointRec ex = mapX[static_cast<size_t>(i)];
        d[i] = interp(static_cast<Cardinal>(ex.Weight), wy, row0 + ex.Pos, row1 + ex.Pos);
      }
    } else {
      // Every other mode goes through TPixelWriter.
      for (Integer i = 0; i < w; ++i) {
        const TPointRec ex = mapX[static_cast<size_t>(i)];
        write(interp(static_cast<Cardinal>(ex.Weight), wy, row0 + ex.Pos, row1 + ex.Pos), d[i]);
      }
    }
  }
}

void KernelStretch(TCustomBitmap32* Dst, TRect DstRect, TRect DstClip, TCustomBitmap32* Src, TRect SrcRect,
                   TCustomKernel* Kernel, TDrawMode CombineOp, const TPixelCombineEvent& CombineCallBack) {
  // A custom mode with no callback falls back to opaque.
  if (CombineOp == TDrawMode::dmCustom && !CombineCallBack) CombineOp = TDrawMode::dmOpaque;
  if (CombineOp == TDrawMode::dmBlend && Src->MasterAlpha() == 0) return;
  DstClip = Intersect(Intersect(DstClip, Dst->BoundsRect()), DstRect);
  if (IsEmpty(DstClip)) return;
  // Both axes span the full DstRect, so a clipped pixel gets the same taps it would have in an
  // unclipped stretch.
  const TKernelAxis axisX(DstRect.Left, DstRect.Right, SrcRect.Left, SrcRect.Right, Kernel);
  const TKernelAxis axisY(DstRect.Top, DstRect.Bottom, SrcRect.Top, SrcRect.Bottom, Kernel);
  if (axisX.Empty() || axisY.Empty()) return;
  TTransferEMMSGuard emms;
  // The columns' taps are held, all in one array (column i's from
  // startX[i]); a row's are worked out when the row is written.
  const Integer w = DstClip.Right - DstClip.Left;
  std::vector<TPointRec> tapsX;
  // w + 1 starts, so column i's taps are tapsX[startX[i]] up to but not including tapsX[startX[i +
  // 1]].
  std::vector<size_t> startX(static_cast<size_t>(w) + 1);
  TCluster cl;
  for (Integer i = 0; i < w; ++i) {
    axisX.Cluster(DstClip.Left + i, cl);
    startX[static_cast<size_t>(i)] = tapsX.size();
    tapsX.insert(tapsX.end(), cl.begin(), cl.end());
  }
  startX[static_cast<size_t>(w)] = tapsX.size();
  // The buffer spans every tap of every column: with kernels that vanish at
  // whole pixels, an early cluster may start to the right of a later one.
  Integer lo = tapsX.front().Pos, hi = lo;
  for (const auto& t : tapsX) {
    if (t.Pos < lo) lo = t.Pos;
    if (t.Pos > hi) hi = t.Pos;
  }
  const size_t n = static_cast<size_t>(hi - lo + 1);
  // Four sums per source column from lo to hi, holding this destination row's vertical pass. Byte
  // k of each pixel goes to entry k, read as blue, green, red and alpha to match the shifts in the
  // packed result.
  std::vector<Integer> buf(n * 4);
  const bool rangeCheck = Kernel->RangeCheck();
  const TPixelWriter write(Src, CombineOp, CombineCallBack);
  auto channel = [rangeCheck](Integer s) -> Cardinal {
    // Both passes use weights summing to 256, so results are scaled by 65536. Example: byte 200
    // becomes 200 * 256 * 256 = 0xC80000, giving 200 after >> 16. With RangeCheck, sums are first
    // held to 0..0xFF0000; otherwise only the low byte after the shift is kept.
    if (rangeCheck) s = s < 0 ? 0 : s > 0xFF0000 ? 0xFF0000 : s;
    return (static_cast<Cardinal>(s) >> 16) & 0xFF;
  };
  TCluster cy;
  for (Integer j = 0; j < DstClip.Bottom - DstClip.Top; ++j) {
    axisY.Cluster(DstClip.Top + j, cy);
    // Counts this row's vertical taps together with all the column taps held for the stretch.
    StretchWork().TapsHeld = std::max(StretchWork().TapsHeld, Int64(tapsX.size() + cy.size()));
    std::fill(buf.begin(), buf.end(), 0);
    for (const auto& t : cy) {
      // Reads n pixels of source row t.Pos, starting at column lo.
      const Byte* s = reinterpret_cast<const Byte*>(Src->GetPixelPtr(lo, t.Pos));
      const Integer wt = t.Weight;
      Integer* b = buf.data();
      for (size_t x = 0; x < n * 4; ++x) b[x] += s[x] * wt;
    }
    PColor32 d = Dst->GetPixelPtr(DstClip.Left, DstClip.Top + j);
    for (Integer i = 0; i < w; ++i) {
      Integer sb = 0, sg = 0, sr = 0, sa = 0;
      for (size_t k = startX[static_cast<size_t>(i)]; k < startX[static_cast<size_t>(i) + 1]; ++k) {
        const TPointRec& t = tapsX[k];
        const Integer* e = &buf[static_cast<size_t>(t.Pos - lo) * 4];
        sb += e[0] * t.Weight;
        sg += e[1] * t.Weight;
        sr += e[2] * t.Weight;
        sa += e[3] * t.Weight;
      }
      const TColor32 c = (channel(sa) << 24) | (channel(sr) << 16) | (channel(sg) << 8) | channel(sb);
      if (CombineOp == TDrawMode::dmOpaque) d[i] = c;
      else write(c, d[i]);
    }
  }
}

// Enlarging on either axis is handed on: a source under 2 pixels on either axis to KernelStretch,
// otherwise to LinearStretch. When shrinking, each destination pixel averages a block of source
// pixels.
void BoxAverageStretch(TCustomBitmap32* Dst, TRect DstRect, TRect DstClip, TCustomBitmap32* Src, TRect SrcRect,
                       TCustomKernel* Kernel, TDrawMode CombineOp, const TPixelCombineEvent& CombineCallBack) {
  const Integer SrcW = SrcRect.Right - SrcRect.Left, SrcH = SrcRect.Bottom - SrcRect.Top;
  // Wide: a destination wider than the integer range is an enlargement, not
  // a negative width.
  const Int64 DstW = Int64(DstRect.Right) - DstRect.Left, DstH = Int64(DstRect.Bottom) - DstRect.Top;
  if (SrcW < DstW || SrcH < DstH) {
    if (SrcW < 2 || SrcH < 2) KernelStretch(Dst, DstRect, DstClip, Src, SrcRect, Kernel, CombineOp, CombineCallBack);
    else LinearStretch(Dst, DstRect, DstClip, Src, SrcRect, CombineOp, CombineCallBack);
    return;
  }
  if (CombineOp == TDrawMode::dmCustom && !CombineCallBack) CombineOp = TDrawMode::dmOpaque;
  DstClip = Intersect(Intersect(DstClip, Dst->BoundsRect()), DstRect);
  if (IsEmpty(DstClip)) return;
  TTransferEMMSGuard emms;
  const Single f = static_cast<Single>(SrcW) / DstW, fy = static_cast<Single>(SrcH) / DstH;
  // Truncated to the source column (row) under the clip's first pixel.
  const Integer cx = static_cast<Integer>(static_cast<Single>(DstClip.Left - DstRect.Left) * f);
  const Integer cy = static_cast<Integer>(static_cast<Single>(DstClip.Top - DstRect.Top) * fy);
  const TFixed sr = static_cast<TFixed>(65536 * f), sc = static_cast<TFixed>(65536 * fy);
  const TPixelWriter write(Src, CombineOp, CombineCallBack);
  TBlockAverageProc* average = BlockAverage;
  // The source row step in bytes, given as Width times four.
  const Cardinal stride = static_cast<Cardinal>(Src->Width()) * 4;
  const TColor32* rowPtr = Src->GetPixelPtr(SrcRect.Left + cx, SrcRect.Top + cy);
  // Block edges are the running products of the index with the scale. With f = 2.5, blocks are 2,
  // 3, 2, 3 … pixels wide, keeping close to 2.5 on average.
  Integer c1 = 0, c2 = static_cast<Integer>(fy);
  const Integer clipW = DstClip.Right - DstClip.Left, clipH = DstClip.Bottom - DstClip.Top;
  for (Integer J = 2; J <= clipH + 1; ++J) {
    const Integer dy = c2 - c1;
    c1 = c2;
    c2 = FixedMul(J, sc);
    Integer r1 = 0, r2 = static_cast<Integer>(f);
    const TColor32* block = rowPtr;
    PColor32 d = Dst->GetPixelPtr(DstClip.Left, DstClip.Top + J - 2);
    for (Integer I = 2; I <= clipW + 1; ++I) {
      const Integer dx = r2 - r1;
      r1 = r2;
      r2 = FixedMul(I, sr);
      // Every mode, opaque included, is written through TPixelWriter; block then moves right by
      // this block's width.
      write(average(static_cast<Cardinal>(dx), static_cast<Cardinal>(dy), block, stride), d[I - 2]);
      block += dx;
    }
    // Moves down by this row's block height to the next row of blocks.
    rowPtr += static_cast<size_t>(dy) * static_cast<size_t>(Src->Width());
  }
}

}  // namespace qn
