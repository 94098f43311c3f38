/*
 * Provides the per-pixel helpers and transfers behind nearest-neighbour stretching and block
 * copies of 32-bit bitmaps. Per-channel accumulators unpack a TColor32 with blue in the low byte
 * and alpha in the high byte. Block averaging and two-by-two interpolation come in plain and SSE2
 * forms, and InitPix32Resamplers binds the BlockAverage and Interpolator pointers to one of these
 * forms through a registry. BlockCombine copies or blends rows of equal size, and NearestStretch
 * builds column and row index maps and hands equal-size work to BlockCombine. A reference count
 * lets InitPix32Resamplers and DonePix32Resamplers pair up, so the resampler and kernel class
 * lists exist only between the first Init and the last Done.
 */
#include "graphics/raster/Pix32_Resamplers_qn.h"

#include <emmintrin.h>

#include <vector>

#include "graphics/raster/Pix32_Bindings_qn.h"
#include "graphics/raster/Pix32_Blend_qn.h"
#include "graphics/raster/Pix32_LowLevel_qn.h"
#include "graphics/raster/Pix32_Math_qn.h"
#include "graphics/raster/Pix32_Transforms_qn.h"

namespace qn {

// These five globals stay null until InitPix32Resamplers runs, and DonePix32Resamplers clears them
// again. RegisterResampler and RegisterKernel create the two lists on first use.
TClassList* ResamplerList = nullptr;
TClassList* KernelList = nullptr;
TBlockAverageProc* BlockAverage = nullptr;
TInterpolatorProc* Interpolator = nullptr;
TFunctionRegistry* ResamplersRegistry = nullptr;

// ---------------------------------------------------------------------------
// Accumulators

void IncBuffer(TBufferEntry& Buffer, TColor32 Color) {
  // The four channels are summed into separate fields, so adding many pixels cannot carry one
  // channel into the next.
  Buffer.B += Color & 0xFF;
  Buffer.G += (Color >> 8) & 0xFF;
  Buffer.R += (Color >> 16) & 0xFF;
  Buffer.A += Color >> 24;
}

void MultiplyBuffer(TBufferEntry& Buffer, Integer W) {
  Buffer.B *= W;
  Buffer.G *= W;
  Buffer.R *= W;
  Buffer.A *= W;
}

void ShrBuffer(TBufferEntry& Buffer, Integer Shift) {
  Buffer.B = Shr(Buffer.B, Shift);
  Buffer.G = Shr(Buffer.G, Shift);
  Buffer.R = Shr(Buffer.R, Shift);
  Buffer.A = Shr(Buffer.A, Shift);
}

// Each channel is shifted and then masked to 8 bits without saturating, so callers must keep every
// shifted sum within 0..255. A sum of 256 after the shift comes out as 0.
TColor32 BufferToColor32(const TBufferEntry& Buffer, Integer Shift) {
  auto ch = [Shift](Integer v) { return static_cast<Cardinal>(Shr(v, Shift)) & 0xFFu; };
  return (ch(Buffer.A) << 24) | (ch(Buffer.R) << 16) | (ch(Buffer.G) << 8) | ch(Buffer.B);
}

// ---------------------------------------------------------------------------
// Block average and interpolation

TColor32 BlockAverage_Pas(Cardinal Dlx, Cardinal Dly, const TColor32* RowSrc, Cardinal OffSrc) {
  Cardinal sa = 0, sr = 0, sg = 0, sb = 0;
  const auto* row = reinterpret_cast<const Byte*>(RowSrc);
  for (Cardinal y = 0; y < Dly; ++y, row += OffSrc) {
    const auto* p = reinterpret_cast<const TColor32*>(row);
    for (Cardinal x = 0; x < Dlx; ++x) {
      const TColor32 c = p[x];
      sa += c >> 24;
      sr += (c >> 16) & 0xFF;
      sg += (c >> 8) & 0xFF;
      sb += c & 0xFF;
    }
  }
  // The product sum*k stays below 2^32, because every sum is at most 255*Dlx*Dly.
  const Cardinal k = 0x1000000u / (Dlx * Dly);
  return ((sa * k) & 0xFF000000u) | (((sr * k) >> 8) & 0xFF0000u) | (((sg * k) >> 16) & 0xFF00u) | ((sb * k) >> 24);
}

TColor32 BlockAverage_SSE2(Cardinal Dlx, Cardinal Dly, const TColor32* RowSrc, Cardinal OffSrc) {
  const __m128i zero = _mm_setzero_si128();
  __m128i sum = zero;  // four 32-bit channel sums, B G R A
  const auto* row = reinterpret_cast<const Byte*>(RowSrc);
  for (Cardinal y = 0; y < Dly; ++y, row += OffSrc) {
    const auto* p = reinterpret_cast<const TColor32*>(row);
    for (Cardinal x = 0; x < Dlx; ++x) {
      // Widens the pixel's four bytes into four 32-bit lanes, with B in lane 0 and A in lane 3.
      // This lets one add accumulate all channels. The final scaling is the same as in
      // BlockAverage_Pas, so both forms give identical results.
      const __m128i c = _mm_unpacklo_epi16(
          _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p[x])), zero), zero);
      sum = _mm_add_epi32(sum, c);
    }
  }
  alignas(16) Cardinal s[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(s), sum);
  const Cardinal k = 0x1000000u / (Dlx * Dly);
  return ((s[3] * k) & 0xFF000000u) | (((s[2] * k) >> 8) & 0xFF0000u) | (((s[1] * k) >> 16) & 0xFF00u) |
         ((s[0] * k) >> 24);
}

// C11 and C21 each point at two horizontally adjacent pixels, the upper and lower pair. The code
// blends each pair by WX_256 and then blends the two results by WY_256. Weights above 255 are
// clamped to 255.
TColor32 Interpolator_Pas(Cardinal WX_256, Cardinal WY_256, const TColor32* C11, const TColor32* C21) {
  if (WX_256 > 255) WX_256 = 255;
  if (WY_256 > 255) WY_256 = 255;
  return CombineReg(CombineReg(C11[0], C11[1], WX_256), CombineReg(C21[0], C21[1], WX_256), WY_256);
}

namespace {
// a * w + b * (255 - w), per 16-bit lane, rounded the way the packed blend
// forms round: (b * 256 + 128 + (a - b) * w) shr 8.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i w) {
  // The product (a-b)*w may wrap in a 16-bit lane. This is harmless because the true total
  // b*(256-w)+a*w+128 always lies between 0 and 65408. For a=200, b=100, w=128, the total is
  // 25600+12800+128 = 38528, and 38528 shr 8 = 150.
  const __m128i d = _mm_mullo_epi16(_mm_sub_epi16(a, b), w);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(b, 8), d), _mm_set1_epi16(128)), 8);
}
}  // namespace

TColor32 Interpolator_SSE2(Cardinal WX_256, Cardinal WY_256, const TColor32* C11, const TColor32* C21) {
  if (WX_256 > 255) WX_256 = 255;
  if (WY_256 > 255) WY_256 = 255;
  const __m128i zero = _mm_setzero_si128();
  // Lanes 0..3 the upper row, 4..7 the lower row.
  const __m128i left = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(C11[0])), _mm_cvtsi32_si128(static_cast<int>(C21[0]))),
      zero);
  const __m128i right = _mm_unpacklo_epi8(
      _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(C11[1])), _mm_cvtsi32_si128(static_cast<int>(C21[1]))),
      zero);
  // Blends left and right for both rows at once. Lanes 0..3 of h hold the upper row's blend and
  // lanes 4..7 the lower row's.
  const __m128i h = Lerp16(left, right, _mm_set1_epi16(static_cast<short>(WX_256)));
  // unpackhi moves the lower row's blend into lanes 0..3, so the vertical blend lands in lanes
  // 0..3. Packing then saturates the result to bytes, and the low 32 bits are the result pixel.
  const __m128i v = Lerp16(h, _mm_unpackhi_epi64(h, h), _mm_set1_epi16(static_cast<short>(WY_256)));
  return static_cast<TColor32>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
}

// ---------------------------------------------------------------------------
// Kernels and registries

void TCustomKernel::Changed() {
  if (FObserver) FObserver->Changed();
}

void TCustomKernel::AssignTo(TPersistent* Dst) {
  // Kernel-to-kernel assignment goes through SmartAssign. Any other destination type falls back to
  // the inherited AssignTo.
  if (dynamic_cast<TCustomKernel*>(Dst)) SmartAssign(this, Dst);
  else inherited::AssignTo(Dst);
}

void RegisterResampler(TCustomResamplerClass ResamplerClass) {
  if (!ResamplerList) ResamplerList = new TClassList;
  ResamplerList->Add(ResamplerClass);
}

void RegisterKernel(TCustomKernelClass KernelClass) {
  if (!KernelList) KernelList = new TClassList;
  KernelList->Add(KernelClass);
}

// ---------------------------------------------------------------------------
// TNearestResampler

namespace {
TColor32 ReadUnsafe(TNearestResampler* S, Integer X, Integer Y) { return S->Bitmap()->GetPixel(X, Y); }
TColor32 ReadSafe(TNearestResampler* S, Integer X, Integer Y) { return S->Bitmap()->GetPixelS(X, Y); }
TColor32 ReadWrap(TNearestResampler* S, Integer X, Integer Y) { return S->Bitmap()->GetPixelW(X, Y); }
TColor32 ReadEdge(TNearestResampler* S, Integer X, Integer Y) { return S->GetPixelTransparentEdge(X, Y); }
}  // namespace

// Chooses the pixel reader once per sampling run, so each GetSample call is one indirect call with
// no switch on the access mode.
void TNearestResampler::PrepareSampling() {
  inherited::PrepareSampling();
  switch (FPixelAccessMode) {
    case TPixelAccessMode::pamUnsafe: FGetSampleInt = ReadUnsafe; break;
    case TPixelAccessMode::pamSafe: FGetSampleInt = ReadSafe; break;
    case TPixelAccessMode::pamWrap: FGetSampleInt = ReadWrap; break;
    case TPixelAccessMode::pamTransparentEdge: FGetSampleInt = ReadEdge; break;
  }
}

TColor32 TNearestResampler::GetSampleInt(Integer X, Integer Y) { return FGetSampleInt(this, X, Y); }

TColor32 TNearestResampler::GetSampleFixed(TFixed X, TFixed Y) {
  // FixedRound takes a fixed-point coordinate to the nearest whole pixel before the read.
  return FGetSampleInt(this, FixedRound(X), FixedRound(Y));
}

TColor32 TNearestResampler::GetSampleFloat(Single X, Single Y) {
  return FGetSampleInt(this, static_cast<Integer>(Round(X)), static_cast<Integer>(Round(Y)));
}

// Outside the clip rectangle, this returns the nearest edge pixel with its alpha byte cleared.
// With clip columns 0..9, X = -3 reads column 0 as transparent. An empty clip gives 0.
TColor32 TNearestResampler::GetPixelTransparentEdge(Integer X, Integer Y) {
  const TRect& r = FBitmap->ClipRect();
  if (FBitmap->ClipEmpty()) return 0;
  const Integer i = Clamp(X, r.Left, r.Right - 1);
  const Integer j = Clamp(Y, r.Top, r.Bottom - 1);
  const TColor32 c = FBitmap->GetPixel(i, j);
  return i != X || j != Y ? c & 0x00FFFFFFu : c;
}

void TNearestResampler::Resample(TCustomBitmap32* Dst, const TRect& DstRect, const TRect& DstClip,
                                 TCustomBitmap32* Src, const TRect& SrcRect, TDrawMode CombineOp,
                                 const TPixelCombineEvent& CombineCallBack) {
  NearestStretch(Dst, DstRect, DstClip, Src, SrcRect, CombineOp, CombineCallBack);
}

// ---------------------------------------------------------------------------
// Transfers

namespace {

// Runs EMMS when the transfer ends, by return or by exception.
struct TEMMSGuard {
  // EMMS clears the MMX state that the blend routines may leave behind. The guard makes this
  // happen on every exit path.
  ~TEMMSGuard() { EMMS(); }
};

// Dst[i] = Src[Cols[i]]: the row step of nearest stretching.
void GatherRow(const TColor32* Src, const Integer* Cols, PColor32 Dst, Integer Count) {
  for (Integer i = 0; i < Count; ++i) Dst[i] = Src[Cols[i]];
}

// Two or four source rows through the same columns at once. A reduction's
// reads mostly miss the cache; independent reads of several rows per column
// keep that many more of them in flight (plain loads do this better than
// vector gathers).
void GatherRows2(const TColor32* Src0, const TColor32* Src1, const Integer* Cols, PColor32 Dst0, PColor32 Dst1,
                 Integer Count) {
  for (Integer i = 0; i < Count; ++i) {
    const Integer k = Cols[i];
    Dst0[i] = Src0[k];
    Dst1[i] = Src1[k];
  }
}

void GatherRows4(const TColor32* const Src[4], const Integer* Cols, PColor32 const Dst[4], Integer Count) {
  for (Integer i = 0; i < Count; ++i) {
    const Integer k = Cols[i];
    Dst[0][i] = Src[0][k];
    Dst[1][i] = Src[1][k];
    Dst[2][i] = Src[2][k];
    Dst[3][i] = Src[3][k];
  }
}

// dmBlend picks its line routine by the source bitmap's combine mode, and uses the master-alpha
// variant only below 255. dmTransparent writes only pixels that differ from the source's
// OuterColor.
void CombineRow(const TColor32* Src, PColor32 Dst, Integer Count, TCustomBitmap32* SrcBmp, TDrawMode CombineOp,
                const TPixelCombineEvent& CombineCallBack) {
  switch (CombineOp) {
    case TDrawMode::dmOpaque: MoveLongword(Src, Dst, Count); break;
    case TDrawMode::dmBlend: {
      const int m = static_cast<int>(SrcBmp->CombineMode());
      if (SrcBmp->MasterAlpha() >= 255) (*BLEND_LINE[m])(Src, Dst, Count);
      else (*BLEND_LINE_EX[m])(Src, Dst, Count, SrcBmp->MasterAlpha());
      break;
    }
    case TDrawMode::dmTransparent: {
      const TColor32 outer = SrcBmp->OuterColor();
      for (Integer i = 0; i < Count; ++i)
        if (Src[i] != outer) Dst[i] = Src[i];
      break;
    }
    case TDrawMode::dmCustom:
      for (Integer i = 0; i < Count; ++i) CombineCallBack(Src[i], Dst[i], SrcBmp->MasterAlpha());
      break;
  }
}

}  // namespace

// SrcX and SrcY are the source pixel that lands on DstRect's top-left corner. A dmCustom request
// without a callback is treated as a plain copy.
void BlockCombine(TCustomBitmap32* Dst, const TRect& DstRect, TCustomBitmap32* Src, Integer SrcX, Integer SrcY,
                  TDrawMode CombineOp, const TPixelCombineEvent& CombineCallBack) {
  if (CombineOp == TDrawMode::dmCustom && !CombineCallBack) CombineOp = TDrawMode::dmOpaque;
  TEMMSGuard emms;
  const Integer w = DstRect.Right - DstRect.Left;
  if (w <= 0) return;
  const Integer h = DstRect.Bottom - DstRect.Top;
  // A bitmap combined onto itself behaves as if the source were copied
  // first: rows run bottom-up when the destination lies below the source,
  // and each row is read before it is written.
  const bool self = Src == Dst;
  if (!self && (CombineOp == TDrawMode::dmOpaque || CombineOp == TDrawMode::dmBlend)) {
    // The common cases pick their row routine once and step the row
    // pointers: a partial repaint copies and blends many short rows, where
    // choosing the routine and working out the addresses again for each
    // row costs a good part of the row itself.
    const TColor32* s = Src->GetPixelPtr(SrcX, SrcY);
    PColor32 d = Dst->GetPixelPtr(DstRect.Left, DstRect.Top);
    // The strides are counted in pixels, because they step TColor32 pointers.
    const size_t sStride = static_cast<size_t>(Src->Width()), dStride = static_cast<size_t>(Dst->Width());
    if (CombineOp == TDrawMode::dmOpaque) {
      MoveLongwordRows(s, sStride, d, dStride, w, h);
    } else if (Src->MasterAlpha() >= 255) {
      TBlendLine* const blend = *BLEND_LINE[static_cast<int>(Src->CombineMode())];
      for (Integer k = 0; k < h; ++k, s += sStride, d += dStride) blend(s, d, w);
    } else {
      TBlendLineEx* const blend = *BLEND_LINE_EX[static_cast<int>(Src->CombineMode())];
      const Cardinal m = Src->MasterAlpha();
      for (Integer k = 0; k < h; ++k, s += sStride, d += dStride) blend(s, d, w, m);
    }
    return;
  }
  // When copying a bitmap onto itself with the destination lower down, going top-down would
  // overwrite source rows before they are read. For example, copying rows 0..9 to rows 2..11 would
  // overwrite row 2 before it is used for row 4. Running bottom-up avoids this.
  const bool upward = self && DstRect.Top > SrcY;
  // The row buffer is used only for self-combining other than opaque. Each source row is copied
  // into it first, so blending never reads pixels that the same pass has already written.
  std::vector<TColor32> row(self && CombineOp != TDrawMode::dmOpaque ? static_cast<size_t>(w) : 0);
  for (Integer k = 0; k < h; ++k) {
    const Integer r = upward ? h - 1 - k : k;
    const TColor32* s = Src->GetPixelPtr(SrcX, SrcY + r);
    if (!row.empty()) {
      MoveLongword(s, row.data(), w);
      s = row.data();
    }
    CombineRow(s, Dst->GetPixelPtr(DstRect.Left, DstRect.Top + r), w, Src, CombineOp, CombineCallBack);
  }
}

void NearestStretch(TCustomBitmap32* Dst, TRect DstRect, TRect DstClip, TCustomBitmap32* Src, TRect SrcRect,
                    TDrawMode CombineOp, const TPixelCombineEvent& CombineCallBack) {
  // DstClip is cut first to the destination bitmap and then to DstRect. If either intersection is
  // empty, nothing is drawn.
  if (!Pix32_qn::IntersectRect(DstClip, DstClip, Dst->BoundsRect())) return;
  if (!Pix32_qn::IntersectRect(DstClip, DstClip, DstRect)) return;
  if (SrcRect.Left < 0 || SrcRect.Top < 0 || SrcRect.Right > Src->Width() || SrcRect.Bottom > Src->Height())
    throw Exception(u"Invalid SrcRect");
  if (CombineOp == TDrawMode::dmCustom && !CombineCallBack) CombineOp = TDrawMode::dmOpaque;
  const Integer srcW = SrcRect.Right - SrcRect.Left, srcH = SrcRect.Bottom - SrcRect.Top;
  const Integer dstW = DstRect.Right - DstRect.Left, dstH = DstRect.Bottom - DstRect.Top;
  if (srcW <= 0 || srcH <= 0) return;
  if (srcW == dstW && srcH == dstH) {
    // The source offset follows the clip. With DstRect.Left 10, DstClip.Left 15 and SrcRect.Left
    // 0, the copy starts at source column 5.
    BlockCombine(Dst, DstClip, Src, SrcRect.Left + DstClip.Left - DstRect.Left,
                 SrcRect.Top + DstClip.Top - DstRect.Top, CombineOp, CombineCallBack);
    return;
  }
  TEMMSGuard emms;
  // Source index of a destination index along one axis; the step is
  // worked out once per axis (the same single-precision quotient each time).
  const bool fullEdge = FullEdge;
  auto step = [fullEdge](Integer d, Integer s) -> Single {
    if (d <= 1) return 0;
    // With FullEdge, each source pixel covers an equal span (step s/d, truncated later). Without
    // it, the first and last pixels line up (step (s-1)/(d-1), rounded). For s=4 and d=8, FullEdge
    // gives step 0.5, and index 7 maps to trunc(3.5) = 3. Otherwise the step is 3/7, and index 7
    // maps to 3.
    return fullEdge ? static_cast<Single>(s) / d : static_cast<Single>(s - 1) / (d - 1);
  };
  auto map = [fullEdge](Integer i, Integer dLo, Integer d, Integer sLo, Integer s, Single k) -> Integer {
    // A destination one pixel wide or tall takes the middle source index. With sLo=2 and s=5, this
    // gives (2+2+4)/2 = 4.
    if (d <= 1) return (sLo + sLo + s - 1) / 2;
    Integer v;
    if (fullEdge) v = static_cast<Integer>(Trunc(static_cast<Single>(i - dLo) * k + sLo));
    else v = static_cast<Integer>(Round(static_cast<Single>(i - dLo) * k + sLo));
    // The clamp keeps rounding error in the single-precision product from stepping outside
    // SrcRect.
    return Clamp(v, sLo, sLo + s - 1);
  };
  const Single stepX = step(dstW, srcW), stepY = step(dstH, srcH);
  const Integer clipW = DstClip.Right - DstClip.Left;
  // The column map is built once for the clipped width and shared by every destination row.
  std::vector<Integer> mapX(static_cast<size_t>(clipW));
  for (Integer i = 0; i < clipW; ++i)
    mapX[static_cast<size_t>(i)] = map(DstClip.Left + i, DstRect.Left, dstW, SrcRect.Left, srcW, stepX);
  std::vector<TColor32> buffer(static_cast<size_t>(clipW));
  // When neighbouring destination rows map to the same source row, as in enlargement, the previous
  // result is reused. Opaque drawing copies lastDstRow, and the other modes keep the gathered
  // buffer.
  Integer lastSrcY = -1;
  PColor32 lastDstRow = nullptr;
  for (Integer y = DstClip.Top; y < DstClip.Bottom; ++y) {
    const Integer sy = map(y, DstRect.Top, dstH, SrcRect.Top, srcH, stepY);
    PColor32 dstRow = Dst->GetPixelPtr(DstClip.Left, y);
    if (CombineOp == TDrawMode::dmOpaque) {
      // A reduction reads a new source row for each destination row; up to
      // four such rows go together (not onto itself, where a row written
      // first may be a row read next).
      if (sy != lastSrcY && y + 1 < DstClip.Bottom && Src != Dst) {
        Integer rows[4] = {sy, 0, 0, 0};
        Integer n = 1;
        while (n < 4 && y + n < DstClip.Bottom) {
          const Integer next = map(y + n, DstRect.Top, dstH, SrcRect.Top, srcH, stepY);
          if (next == rows[n - 1]) break;
          rows[n++] = next;
        }
        if (n > 1) {
          const TColor32* src[4];
          PColor32 dst[4];
          for (Integer k = 0; k < n; ++k) {
            src[k] = Src->GetScanLine(rows[k]);
            dst[k] = Dst->GetPixelPtr(DstClip.Left, y + k);
          }
          if (n == 4) {
            GatherRows4(src, mapX.data(), dst, clipW);
          } else {
            GatherRows2(src[0], src[1], mapX.data(), dst[0], dst[1], clipW);
            if (n == 3) GatherRow(src[2], mapX.data(), dst[2], clipW);
          }
          lastDstRow = dst[n - 1];
          lastSrcY = rows[n - 1];
          // The loop's own increment then moves y past all n rows that were just written. lastSrcY
          // and lastDstRow point at the last of them, so the next row can still reuse it.
          y += n - 1;
          continue;
        }
      }
      if (sy == lastSrcY && lastDstRow) {
        MoveLongword(lastDstRow, dstRow, clipW);
      } else {
        GatherRow(Src->GetScanLine(sy), mapX.data(), dstRow, clipW);
      }
      lastDstRow = dstRow;
    } else {
      // In the non-opaque modes, the buffer holds the gathered source row until sy changes, and
      // each destination row blends from it.
      if (sy != lastSrcY) {
        GatherRow(Src->GetScanLine(sy), mapX.data(), buffer.data(), clipW);
      }
      CombineRow(buffer.data(), dstRow, clipW, Src, CombineOp, CombineCallBack);
    }
    lastSrcY = sy;
  }
}

// ---------------------------------------------------------------------------
// Unit set-up

namespace {
// Counts nested InitPix32Resamplers calls. Only the first call builds the lists and bindings, and
// only the matching last DonePix32Resamplers call releases them.
Integer ResamplersInitCount = 0;
}

void InitPix32Resamplers() {
  if (ResamplersInitCount++ > 0) return;
  ResamplersRegistry = NewRegistry(u"Pix32_Resamplers_qn bindings");
  // Each function id gets a plain candidate with no CPU requirement and an SSE2 candidate tagged
  // ciSSE2. RebindAll then sets the BlockAverage and Interpolator pointers from these
  // registrations.
  ResamplersRegistry->RegisterBinding(FID_BLOCKAVERAGE, &BlockAverage, "BlockAverage");
  ResamplersRegistry->RegisterBinding(FID_INTERPOLATOR, &Interpolator, "Interpolator");
  ResamplersRegistry->Add(FID_BLOCKAVERAGE, &BlockAverage_Pas, {}, 0, "plain");
  ResamplersRegistry->Add(FID_INTERPOLATOR, &Interpolator_Pas, {}, 0, "plain");
  ResamplersRegistry->Add(FID_BLOCKAVERAGE, &BlockAverage_SSE2, {TCPUInstructionSet::ciSSE2}, 0, "SSE2");
  ResamplersRegistry->Add(FID_INTERPOLATOR, &Interpolator_SSE2, {TCPUInstructionSet::ciSSE2}, 0, "SSE2");
  ResamplersRegistry->RebindAll();
  // The other resamplers and the kernels join these lists, in their fixed
  // order, with the unit that defines them.
  RegisterResampler(TNearestResampler::StaticClass());
  RegisterResampler(TLinearResampler::StaticClass());
  RegisterResampler(TDraftResampler::StaticClass());
  RegisterResampler(TKernelResampler::StaticClass());
  for (TClass k : {TBoxKernel::StaticClass(), TLinearKernel::StaticClass(), TCosineKernel::StaticClass(),
                   TSplineKernel::StaticClass(), TCubicKernel::StaticClass(), TMitchellKernel::StaticClass(),
                   TAlbrechtKernel::StaticClass(), TLanczosKernel::StaticClass(), TGaussianKernel::StaticClass(),
                   TBlackmanKernel::StaticClass(), THannKernel::StaticClass(), THammingKernel::StaticClass(),
                   TSinshKernel::StaticClass(), THermiteKernel::StaticClass()})
    RegisterKernel(k);
}

void DonePix32Resamplers() {
  // A Done call with no earlier Init does nothing, so the count never goes below zero.
  if (ResamplersInitCount == 0 || --ResamplersInitCount > 0) return;
  FreeAndNil(ResamplerList);
  FreeAndNil(KernelList);
  ResamplersRegistry = nullptr;
  BlockAverage = nullptr;
  Interpolator = nullptr;
}

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TCubicKernel)
QN_PUBLISHED_IMPL(qn::THermiteKernel)
QN_PUBLISHED_IMPL(qn::TWindowedSincKernel)
QN_PUBLISHED_IMPL(qn::TAlbrechtKernel)
QN_PUBLISHED_IMPL(qn::TGaussianKernel)
QN_PUBLISHED_IMPL(qn::TSinshKernel)
QN_PUBLISHED_IMPL(qn::TKernelResampler)
QN_PUBLISHED_IMPL(qn::TNestedSampler)
QN_PUBLISHED_IMPL(qn::TTransformer)
QN_PUBLISHED_IMPL(qn::TSuperSampler)
QN_PUBLISHED_IMPL(qn::TAdaptiveSuperSampler)
QN_PUBLISHED_IMPL(qn::TKernelSampler)
QN_PUBLISHED_IMPL(qn::TSelectiveConvolver)
