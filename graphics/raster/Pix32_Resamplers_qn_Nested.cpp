// Pix32_Resamplers_qn: nested samplers (transformer, super-samplers,
// pattern sampler) and the kernel samplers with their whole-bitmap filters.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "graphics/raster/Pix32_Blend_qn.h"
#include "graphics/raster/Pix32_Containers_qn.h"
#include "graphics/raster/Pix32_LowLevel_qn.h"
#include "graphics/raster/Pix32_Math_qn.h"
#include "graphics/raster/Pix32_Rasterizers_qn.h"
#include "graphics/raster/Pix32_Resamplers_qn.h"
#include "graphics/raster/Pix32_Transforms_qn.h"
#include "platform/rtl/Math.h"

namespace qn {

// ---------------------------------------------------------------------------
// TNestedSampler

void TNestedSampler::SetSampler(TCustomSampler* Value) {
  // Binds the three sampling events to the inner sampler once, so derived samplers can call them
  // directly. A null Value is stored but leaves the events untouched; Inner() then throws on the
  // forwarding calls.
  FSampler = Value;
  if (Value) {
    FGetSampleInt = MakeEvent(Value, &TCustomSampler::GetSampleInt);
    FGetSampleFixed = MakeEvent(Value, &TCustomSampler::GetSampleFixed);
    FGetSampleFloat = MakeEvent(Value, &TCustomSampler::GetSampleFloat);
  }
}

// Throws ENestedException when no inner sampler is set. Every forwarding method below goes through
// here.
TCustomSampler* TNestedSampler::Inner() {
  if (!FSampler) throw ENestedException(SSamplerNil);
  return FSampler;
}

void TNestedSampler::PrepareSampling() { Inner()->PrepareSampling(); }
void TNestedSampler::FinalizeSampling() { Inner()->FinalizeSampling(); }
bool TNestedSampler::HasBounds() { return Inner()->HasBounds(); }
TFloatRect TNestedSampler::GetSampleBounds() { return Inner()->GetSampleBounds(); }

// Nested samplers copy each other with SmartAssign; any other destination is handled by the base
// class.
void TNestedSampler::AssignTo(TPersistent* Dst) {
  if (dynamic_cast<TNestedSampler*>(Dst)) SmartAssign(this, Dst);
  else inherited::AssignTo(Dst);
}

// ---------------------------------------------------------------------------
// TTransformer

TTransformer::TTransformer(TCustomSampler* ASampler, TTransformation* ATransformation) : TNestedSampler(ASampler) {
  SetTransformation(ATransformation);
}

// Caches member pointers to the three reverse transforms, which the GetSample methods call
// through.
void TTransformer::SetTransformation(TTransformation* Value) {
  FTransformation = Value;
  if (Value) {
    FTransformationReverseTransformInt = &TTransformation::ReverseTransformInt;
    FTransformationReverseTransformFixed = &TTransformation::ReverseTransformFixed;
    FTransformationReverseTransformFloat = &TTransformation::ReverseTransformFloat;
  }
}

// Throws if there is no transformation. The inner sampler is prepared first, then the
// transformation if its state is not valid. A row fast path is chosen only when three things hold:
// the fast-path switch is on, the transformation's class is exactly affine or plain 3 x 3 without
// perspective, and the inner sampler's class is exactly one of the known resamplers. Subclasses
// take the general path.
void TTransformer::PrepareSampling() {
  if (!FTransformation) throw ETransformError(u"The transformer has no Transformation");
  inherited::PrepareSampling();
  if (!FTransformation->TransformValid) FTransformation->PrepareTransform();
  FRowKind = TRowKind::None;
  const TClass t = FTransformation->ClassType();
  if (!TransformFastPath ||
      (t != TAffineTransformation::StaticClass() && t != T3x3Transformation::StaticClass()))
    return;
  // A plain 3 x 3 matrix may carry perspective, which the row steps do not.
  const TFloatMatrix& m = static_cast<T3x3Transformation*>(FTransformation)->Matrix();
  if (m[0][2] != 0 || m[1][2] != 0 || m[2][2] != 1) return;
  const TClass s = FSampler->ClassType();
  const auto* r = dynamic_cast<TCustomResampler*>(FSampler);
  // Only the safe access mode has a dedicated row reader. A nearest resampler in any other mode is
  // sampled pixel by pixel. A linear one steps 16.16 coordinates through its own sampler.
  const bool safe = r && r->PixelAccessMode() == TPixelAccessMode::pamSafe;
  if (s == TNearestResampler::StaticClass()) {
    FRowKind = safe ? TRowKind::NearestSafe : TRowKind::Other;
  } else if (s == TLinearResampler::StaticClass() || s == TDraftResampler::StaticClass()) {
    FRowKind = safe ? TRowKind::LinearSafe : TRowKind::Linear;
  } else if (s == TKernelResampler::StaticClass()) {
    auto* k = static_cast<TKernelResampler*>(FSampler);
    FKernelW = static_cast<Integer>(std::ceil(k->Kernel()->GetWidth()));
    // The phase cache holds 65536 phases of 2W + 1 weights each, e.g. 7 · 65536 integers for W =
    // 3. Wider kernels keep the general path.
    if (FKernelW < 0 || FKernelW > 16) return;
    FPhaseWeights.assign(size_t(65536) * size_t(2 * FKernelW + 1), 0);
    FPhaseKnown.assign(65536, 0);
    FRowKind = TRowKind::Kernel;
  }
}

// Drops the row mode and empties the phase caches, so the next pass re-evaluates weights for
// whatever kernel is then in place.
void TTransformer::FinalizeSampling() {
  FRowKind = TRowKind::None;
  FPhaseWeights = {};
  FPhaseKnown = {};
  inherited::FinalizeSampling();
}

namespace {

// The steps i in [0, Count) at which Start + i * Step lies in [Lo, Hi), all
// in exact 64-bit arithmetic; the steps of a line form one run.
void NarrowRun(Int64 Start, Int64 Step, Int64 Lo, Int64 Hi, Int64& First, Int64& Last) {
  // Ceiling division for operands of any sign: ceilDiv(7, 2) = 4 and ceilDiv(-7, 2) = -3. C++
  // division truncates toward zero, so only an inexact positive quotient needs one more.
  auto ceilDiv = [](Int64 a, Int64 b) { return a / b + ((a % b != 0) && ((a < 0) == (b < 0))); };
  // With a zero step every i sees the same value, so the run is either all of [First, Last) or
  // empty.
  if (Step == 0) {
    if (Start < Lo || Start >= Hi) Last = First;
    return;
  }
  Int64 a, b;  // Start + i * Step >= Lo for i >= a (or <= a), < Hi for i < b (or > b)
  // Example: Start = 0, Step = 3, Lo = 5 and Hi = 11 give a = 2 and b = 4, so steps 2 and 3
  // (values 6 and 9) lie in range. For a negative step the bounds swap roles, and the + 1 turns
  // strict integer inequalities into ceilings.
  if (Step > 0) {
    a = ceilDiv(Lo - Start, Step);
    b = ceilDiv(Hi - Start, Step);
  } else {
    a = ceilDiv(Start - Hi + 1, -Step);
    b = ceilDiv(Start - Lo + 1, -Step);
  }
  // The result is intersected with the caller's [First, Last), so two calls narrow one run by both
  // coordinates. An empty run is stored as Last = First.
  First = std::max(First, a);
  Last = std::min(Last, b);
  if (Last < First) Last = First;
}

// The nearest resampler's clipped read (GetPixelS) along a row.
void NearestRow(const TCustomBitmap32* B, TFixed U, TFixed V, TFixed DU, TFixed DV, Integer Count, TColor32* Out) {
  const TRect& c = B->ClipRect();
  const Cardinal cw = static_cast<Cardinal>(std::max(c.Right - c.Left, 0));
  const Cardinal ch = static_cast<Cardinal>(std::max(c.Bottom - c.Top, 0));
  const TColor32* bits = B->Bits();
  const NativeInt pitch = B->Width();
  const TColor32 outer = B->OuterColor();
  auto inside = [&](Integer x, Integer y) {
    return static_cast<Cardinal>(x - c.Left) < cw && static_cast<Cardinal>(y - c.Top) < ch;
  };
  // A row whose rounded coordinates stay inside 32 bits steps exactly as the
  // wrapping 16.16 sums do: the run of steps that land in the clip is then
  // found once, and read without a test per pixel.
  const Int64 u0 = Int64(U) + 0x7FFF, v0 = Int64(V) + 0x7FFF;
  const Int64 un = u0 + Int64(DU) * (Count - 1), vn = v0 + Int64(DV) * (Count - 1);
  auto fits = [](Int64 a, Int64 b) {
    return std::min(a, b) >= INT32_MIN && std::max(a, b) <= INT32_MAX;
  };
  Integer first = 0, last = 0;
  if (Count > 0 && cw && ch && fits(u0, un) && fits(v0, vn)) {
    Int64 f = 0, l = Count;
    // A pixel column lies in [Left, Right) exactly when the rounded 16.16 value lies in [Left ·
    // 65536, Right · 65536), so the run can be solved on the raw sums.
    NarrowRun(u0, DU, Int64(c.Left) * 65536, Int64(c.Right) * 65536, f, l);
    NarrowRun(v0, DV, Int64(c.Top) * 65536, Int64(c.Bottom) * 65536, f, l);
    first = static_cast<Integer>(f);
    last = static_cast<Integer>(l);
    auto at = [&](Integer i) {
      return inside(FixedRound(U + TFixed(Cardinal(DU) * Cardinal(i))), FixedRound(V + TFixed(Cardinal(DV) * Cardinal(i))));
    };
    // The run's ends are checked against the per-pixel test, so a rounding
    // slip in the division can cost a test, never a wrong pixel.
    while (first < last && !at(first)) ++first;
    while (last > first && !at(last - 1)) --last;
    while (first > 0 && at(first - 1)) --first;
    while (last < Count && at(last)) ++last;
    // An empty run collapses to 0, so the first per-pixel loop then covers the whole row.
    if (first >= last) first = last = 0;
  }
  Integer i = 0;
  for (; i < first; ++i, U += DU, V += DV) {
    const Integer x = FixedRound(U), y = FixedRound(V);
    Out[i] = inside(x, y) ? bits[x + y * pitch] : outer;
  }
  // ur and vr carry the rounding offset, so the sum shifted right by 16 is the rounded pixel
  // coordinate. They wrap in unsigned arithmetic just like the 16.16 sums, which the fits test
  // proved equal to the exact values.
  Cardinal ur = Cardinal(U) + 0x7FFFu, vr = Cardinal(V) + 0x7FFFu;
  for (; i + 1 < last; i += 2) {
    const TColor32 a = bits[(Integer(ur) >> 16) + (Integer(vr) >> 16) * pitch];
    ur += Cardinal(DU), vr += Cardinal(DV);
    const TColor32 b = bits[(Integer(ur) >> 16) + (Integer(vr) >> 16) * pitch];
    ur += Cardinal(DU), vr += Cardinal(DV);
    Out[i] = a;
    Out[i + 1] = b;
  }
  for (; i < last; ++i, ur += Cardinal(DU), vr += Cardinal(DV))
    Out[i] = bits[(Integer(ur) >> 16) + (Integer(vr) >> 16) * pitch];
  // Removing the offset again restores U and V at step last for the tail loop.
  U = TFixed(ur - 0x7FFFu), V = TFixed(vr - 0x7FFFu);
  for (; i < Count; ++i, U += DU, V += DV) {
    const Integer x = FixedRound(U), y = FixedRound(V);
    Out[i] = inside(x, y) ? bits[x + y * pitch] : outer;
  }
}

}  // namespace

// Maps the pixel centre, offset by 0x7FFF (just under half a pixel), through the inverse
// transformation, removes the offset, and then steps by the inverse matrix's first column.
// PrepareSampling must have set FRowKind first. Without a fast path, each pixel goes through
// GetSampleInt.
void TTransformer::SampleRow(Integer X, Integer Y, Integer Count, TColor32* Out) {
  TFixed u, v;
  FTransformation->ReverseTransformFixed(static_cast<TFixed>((static_cast<Cardinal>(X) << 16) | 0x7FFF),
                                         static_cast<TFixed>((static_cast<Cardinal>(Y) << 16) | 0x7FFF), u, v);
  // One pixel to the right adds 65536 to the input, which adds exactly the
  // matrix's first column to the 16.16 products: stepping equals mapping.
  const TFixedMatrix& f = static_cast<T3x3Transformation*>(FTransformation)->InverseFixedMatrix();
  const TFixed du = f[0][0], dv = f[0][1];
  u -= 0x7FFF;
  v -= 0x7FFF;
  switch (FRowKind) {
    case TRowKind::NearestSafe:
      NearestRow(static_cast<TCustomResampler*>(FSampler)->Bitmap(), u, v, du, dv, Count, Out);
      break;
    case TRowKind::LinearSafe:
      LinearTransformRow(static_cast<TCustomResampler*>(FSampler)->Bitmap(), u, v, du, dv, Count, Out);
      break;
    case TRowKind::Kernel: KernelRow(u, v, du, dv, Count, Out); break;
    case TRowKind::Linear:
    case TRowKind::Other:
      for (Integer i = 0; i < Count; ++i, u += du, v += dv) Out[i] = FSampler->GetSampleFixed(u, v);
      break;
    case TRowKind::None:
      for (Integer i = 0; i < Count; ++i) Out[i] = GetSampleInt(X + i, Y);
      break;
  }
}

// Samples the kernel resampler along a row, with one weight cache shared by both axes. The weights
// for a phase are computed on first use and kept for the rest of the pass. Example: U = 0x18000
// gives x = 1.5, cx = 2, phase 0.5 and cache index 32768.
void TTransformer::KernelRow(TFixed U, TFixed V, TFixed DU, TFixed DV, Integer Count, TColor32* Out) {
  auto* k = static_cast<TKernelResampler*>(FSampler);
  const Integer W = FKernelW, n = 2 * W + 1;
  // The sample point as the base conversion hands it to the kernel
  // resampler; its phase before the next whole pixel is a multiple of
  // 2^-16 (the point came from 16.16), so the phase indexes the cache.
  auto weights = [&](Single Frac) -> const Integer* {
    // The phase lies in [0, 1), so the index stays in [0, 65535].
    const Integer idx = static_cast<Integer>(Frac * 65536.0f);
    Integer* w = &FPhaseWeights[static_cast<size_t>(idx) * static_cast<size_t>(n)];
    if (!FPhaseKnown[static_cast<size_t>(idx)]) {
      k->Weights(Frac, W, w);
      FPhaseKnown[static_cast<size_t>(idx)] = 1;
    }
    return w;
  };
  constexpr Single kScale = 1.0f / 65536;
  for (Integer i = 0; i < Count; ++i, U += DU, V += DV) {
    const Single x = static_cast<Single>(U) * kScale, y = static_cast<Single>(V) * kScale;
    const Integer cx = static_cast<Integer>(std::ceil(x)), cy = static_cast<Integer>(std::ceil(y));
    Out[i] = k->SampleTaps(cx, cy, W, weights(static_cast<Single>(cx) - x), weights(static_cast<Single>(cy) - y));
  }
}

// The integer pixel's centre is mapped, and the half-pixel offset is taken off again, so the inner
// sampler sees 16.16 coordinates based on the pixel's top-left corner.
TColor32 TTransformer::GetSampleInt(Integer X, Integer Y) {
  TFixed u, v;
  (FTransformation->*FTransformationReverseTransformFixed)(
      static_cast<TFixed>((static_cast<Cardinal>(X) << 16) | 0x7FFF),
      static_cast<TFixed>((static_cast<Cardinal>(Y) << 16) | 0x7FFF), u, v);
  return FGetSampleFixed(u - 0x7FFF, v - 0x7FFF);
}

// Same centre convention for a 16.16 position.
TColor32 TTransformer::GetSampleFixed(TFixed X, TFixed Y) {
  TFixed u, v;
  (FTransformation->*FTransformationReverseTransformFixed)(X + 0x7FFF, Y + 0x7FFF, u, v);
  return FGetSampleFixed(u - 0x7FFF, v - 0x7FFF);
}

// Same convention in floating point, with an exact half pixel.
TColor32 TTransformer::GetSampleFloat(Single X, Single Y) {
  Single u, v;
  (FTransformation->*FTransformationReverseTransformFloat)(X + 0.5f, Y + 0.5f, u, v);
  return FGetSampleFloat(u - 0.5f, v - 0.5f);
}

// Reports bounds only when both the transformation and the inner sampler do.
bool TTransformer::HasBounds() { return FTransformation->HasTransformedBounds() && inherited::HasBounds(); }

// The inner sampler's bounds are cut to the transformation's source rectangle before being mapped
// forward.
TFloatRect TTransformer::GetSampleBounds() {
  TFloatRect r;
  IntersectRect(r, inherited::GetSampleBounds(), FTransformation->SrcRect());
  return FTransformation->GetTransformedBounds(r);
}

// ---------------------------------------------------------------------------
// TSuperSampler

TSuperSampler::TSuperSampler(TCustomSampler* ASampler) : TNestedSampler(ASampler) {
  // A 4 x 4 grid by default.
  SetSamplingX(4);
  SetSamplingY(4);
}

// Example: 4 x 4 samples give a scale of 1/16.
void TSuperSampler::UpdateScale() { FScale = 1.0 / (static_cast<Double>(FSamplingX) * FSamplingY); }

// Values below 1 become 1. The samples sit at the centres of n equal strips of one pixel: n = 4
// gives a step of 0.25 and a start of -0.375, so the offsets are -0.375, -0.125, 0.125 and 0.375.
void TSuperSampler::SetSamplingX(Integer Value) {
  FSamplingX = std::max(Value, 1);
  FDistanceX = Fixed(1.0f / static_cast<Single>(FSamplingX));
  FOffsetX = Fixed((1.0f / static_cast<Single>(FSamplingX) - 1) * 0.5f);
  UpdateScale();
}

void TSuperSampler::SetSamplingY(Integer Value) {
  FSamplingY = std::max(Value, 1);
  FDistanceY = Fixed(1.0f / static_cast<Single>(FSamplingY));
  FOffsetY = Fixed((1.0f / static_cast<Single>(FSamplingY) - 1) * 0.5f);
  UpdateScale();
}

// Averages the grid's colours channel by channel without premultiplying, truncating the scaled
// sums. Example: 16 samples whose red adds up to 4000 give 250.
TColor32 TSuperSampler::GetSampleFixed(TFixed X, TFixed Y) {
  Int64 b = 0, g = 0, r = 0, a = 0;
  TFixed y = Y + FOffsetY;
  for (Integer j = 0; j < FSamplingY; ++j, y += FDistanceY) {
    TFixed x = X + FOffsetX;
    for (Integer i = 0; i < FSamplingX; ++i, x += FDistanceX) {
      const TColor32 c = FGetSampleFixed(x, y);
      b += c & 0xFF;
      g += (c >> 8) & 0xFF;
      r += (c >> 16) & 0xFF;
      a += c >> 24;
    }
  }
  auto ch = [this](Int64 sum) { return static_cast<Cardinal>(static_cast<Int64>(static_cast<Double>(sum) * FScale)) & 0xFF; };
  return (ch(a) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

// ---------------------------------------------------------------------------
// TAdaptiveSuperSampler

TAdaptiveSuperSampler::TAdaptiveSuperSampler(TCustomSampler* ASampler) : TNestedSampler(ASampler) {
  // By default, recursion reaches 1/16 pixel and the tolerance is 256.
  SetLevel(4);
  FTolerance = 256;
}

// The level is clamped to [0, 16] and sets the smallest offset at which recursion continues,
// 2^-level pixel. Level 4 gives 4096 in 16.16. Level 0 gives 65536, which is above the first
// offset of 0x4000, so no quadrant is ever refined.
void TAdaptiveSuperSampler::SetLevel(Integer Value) {
  FLevel = Clamp(Value, 0, 16);
  FMinOffset = Fixed(1.0f / static_cast<Single>(1 << FLevel));
}

// True when the colours differ by more than the tolerance, measured as the sum of the red, green
// and blue differences; alpha is not compared.
bool TAdaptiveSuperSampler::CompareColors(TColor32 C1, TColor32 C2) {
  const TColor32 d = ColorDifference(C1, C2);
  EMMS();
  return static_cast<Integer>(((d >> 16) & 0xFF) + ((d >> 8) & 0xFF) + (d & 0xFF)) > FTolerance;
}

// Samples the four corners half a pixel from (X, Y) and the centre, then lets DoRecurse refine the
// quadrants, starting at a quarter pixel.
TColor32 TAdaptiveSuperSampler::GetSampleFixed(TFixed X, TFixed Y) {
  const TColor32 A = FGetSampleFixed(X - 0x8000, Y - 0x8000);
  const TColor32 B = FGetSampleFixed(X + 0x8000, Y - 0x8000);
  const TColor32 C = FGetSampleFixed(X + 0x8000, Y + 0x8000);
  const TColor32 D = FGetSampleFixed(X - 0x8000, Y + 0x8000);
  const TColor32 E = FGetSampleFixed(X, Y);
  const TColor32 r = DoRecurse(X, Y, 0x4000, A, B, C, D, E);
  EMMS();
  return r;
}

// A, B, C and D are the top-left, top-right, bottom-right and bottom-left corners, and E is the
// centre. Each quadrant is described by the two colours on its diagonal and is centred Offset away
// from (X, Y). The result is the mean of the four quadrant colours.
TColor32 TAdaptiveSuperSampler::DoRecurse(TFixed X, TFixed Y, TFixed Offset, TColor32 A, TColor32 B, TColor32 C,
                                          TColor32 D, TColor32 E) {
  const TColor32 C1 = QuadrantColor(A, E, X - Offset, Y - Offset, Offset, &TAdaptiveSuperSampler::RecurseAC);
  const TColor32 C2 = QuadrantColor(B, E, X + Offset, Y - Offset, Offset, &TAdaptiveSuperSampler::RecurseBD);
  const TColor32 C3 = QuadrantColor(E, C, X + Offset, Y + Offset, Offset, &TAdaptiveSuperSampler::RecurseAC);
  const TColor32 C4 = QuadrantColor(E, D, X - Offset, Y + Offset, Offset, &TAdaptiveSuperSampler::RecurseBD);
  return ColorAverage(ColorAverage(C1, C2), ColorAverage(C3, C4));
}

// A quadrant is refined only while its diagonal colours differ and Offset has not dropped below
// FMinOffset. Otherwise its colour is the mean of the two.
TColor32 TAdaptiveSuperSampler::QuadrantColor(TColor32 C1, TColor32 C2, TFixed X, TFixed Y, TFixed Offset,
                                              TRecurseProc Proc) {
  if (CompareColors(C1, C2) && Offset >= FMinOffset) return (this->*Proc)(X, Y, Offset, C1, C2);
  return ColorAverage(C1, C2);
}

// The known colours lie on the top-left to bottom-right diagonal. The other two corners and the
// centre are sampled, then the square is split with half the offset.
TColor32 TAdaptiveSuperSampler::RecurseAC(TFixed X, TFixed Y, TFixed Offset, TColor32 A, TColor32 C) {
  EMMS();
  const TColor32 B = FGetSampleFixed(X + Offset, Y - Offset);
  const TColor32 D = FGetSampleFixed(X - Offset, Y + Offset);
  const TColor32 E = FGetSampleFixed(X, Y);
  return DoRecurse(X, Y, Offset >> 1, A, B, C, D, E);
}

// Mirror of RecurseAC, for a top-right to bottom-left diagonal.
TColor32 TAdaptiveSuperSampler::RecurseBD(TFixed X, TFixed Y, TFixed Offset, TColor32 B, TColor32 D) {
  EMMS();
  const TColor32 A = FGetSampleFixed(X - Offset, Y - Offset);
  const TColor32 C = FGetSampleFixed(X + Offset, Y + Offset);
  const TColor32 E = FGetSampleFixed(X, Y);
  return DoRecurse(X, Y, Offset >> 1, A, B, C, D, E);
}

// ---------------------------------------------------------------------------
// TPatternSampler and jittered patterns

namespace {
// Power-of-two sizes get the power-of-two wrap.
TWrapProc WrapFor(size_t Count) {
  return IsPowerOf2(static_cast<Integer>(Count)) ? &WrapPow2Proc : &WrapProc;
}
}  // namespace

// Refuses a null or empty pattern, or one with any empty row, and keeps the previous pattern.
// Otherwise it shares ownership and picks the row wrap for the pattern's height. The column wrap
// depends on each row's length and is chosen per sample.
void TPatternSampler::SetPattern(std::shared_ptr<const TFixedSamplePattern> Value) {
  if (!Value || Value->empty()) return;
  for (const auto& row : *Value)
    if (row.empty()) return;
  FPattern = std::move(Value);
  WrapProcVert = WrapFor(FPattern->size());
}

// The pixel's row and column pick a cell of the pattern, wrapped so that the pattern tiles. The
// samples at the cell's offsets are then averaged channel by channel; without a pattern, the point
// is sampled directly. Example: four offsets give k = 16384, and four reds of 200 give 800 · 16384
// >> 16 = 200.
TColor32 TPatternSampler::GetSampleFixed(TFixed X, TFixed Y) {
  if (!FPattern) return FGetSampleFixed(X, Y);
  const TFixedSamplePattern& p = *FPattern;
  const auto& row = p[static_cast<size_t>(WrapProcVert(Y >> 16, static_cast<Integer>(p.size()) - 1))];
  const TWrapProc wrapH = WrapFor(row.size());
  const TArrayOfFixedPoint& cell = row[static_cast<size_t>(wrapH(X >> 16, static_cast<Integer>(row.size()) - 1))];
  // A cell without offsets has nothing to average: the point itself.
  if (cell.empty()) return FGetSampleFixed(X, Y);
  Int64 b = 0, g = 0, r = 0, a = 0;
  for (const TFixedPoint& o : cell) {
    const TColor32 c = FGetSampleFixed(X + o.X, Y + o.Y);
    b += c & 0xFF;
    g += (c >> 8) & 0xFF;
    r += (c >> 16) & 0xFF;
    a += c >> 24;
  }
  const Int64 k = 65536 / static_cast<Int64>(cell.size());
  auto ch = [k](Int64 sum) { return static_cast<Cardinal>((sum * k) >> 16) & 0xFF; };
  return (ch(a) << 24) | (ch(r) << 16) | (ch(g) << 8) | ch(b);
}

// Stratified jitter: one random offset in each of XRes · YRes equal cells of a pixel, stored row
// by row at i + j · XRes. Each offset is centred by -32768, so the tile spans [-0.5, 0.5).
// Example: XRes = 2 puts column 0 in [-0.5, 0) and column 1 in [0, 0.5). Negative sizes count as 0
// and give an empty tile.
TArrayOfFixedPoint RandomJitterTile(Integer XRes, Integer YRes) {
  XRes = std::max(XRes, 0);
  YRes = std::max(YRes, 0);
  TArrayOfFixedPoint r(static_cast<size_t>(XRes) * static_cast<size_t>(YRes));
  for (Integer j = 0; j < YRes; ++j)
    for (Integer i = 0; i < XRes; ++i) {
      const Integer r1 = Random(65536), r2 = Random(65536);
      r[static_cast<size_t>(i + j * XRes)] =
          TFixedPoint((r1 + i * 65536) / XRes - 32768, (r2 + j * 65536) / YRes - 32768);
    }
  return r;
}

// Builds a TileHeight x TileWidth grid of cells, each with its own jitter tile. Zero sizes give a
// pattern that SetPattern refuses.
TFixedSamplePattern CreateJitteredPattern(Integer TileWidth, Integer TileHeight, Integer SamplesX,
                                          Integer SamplesY) {
  TFixedSamplePattern p(static_cast<size_t>(std::max(TileHeight, 0)));
  for (auto& row : p) {
    row.resize(static_cast<size_t>(std::max(TileWidth, 0)));
    for (auto& cell : row) cell = RandomJitterTile(SamplesX, SamplesY);
  }
  return p;
}

// ---------------------------------------------------------------------------
// Kernel samplers

TKernelSampler::TKernelSampler(TCustomSampler* ASampler) : TNestedSampler(ASampler), FKernel(new TIntegerMap) {}

// The sampler owns its weight map.
TKernelSampler::~TKernelSampler() { delete FKernel; }

// Copies the weights into the owned map; the caller keeps Value.
void TKernelSampler::SetKernel(TIntegerMap* Value) {
  if (!Value || Value == FKernel) return;
  FKernel->Assign(Value);
}

// Starts from FStartEntry and feeds every kernel cell (i, j) the pixel (X + CenterX - i, Y +
// CenterY - j), so the kernel is applied mirrored. The derived class's UpdateBuffer and
// ConvertBuffer decide what is computed. Example: CenterX = 1, width 3 and X = 10 read columns 11,
// 10 and 9.
TColor32 TKernelSampler::GetSampleInt(Integer X, Integer Y) {
  X += FCenterX;
  Y += FCenterY;
  TBufferEntry buffer = FStartEntry;
  const Integer w = FKernel->Width(), h = FKernel->Height();
  for (Integer i = 0; i < w; ++i)
    for (Integer j = 0; j < h; ++j) UpdateBuffer(buffer, FGetSampleInt(X - i, Y - j), FKernel->Value(i, j));
  return ConvertBuffer(buffer);
}

// Same walk on 16.16 positions, moving by whole pixels.
TColor32 TKernelSampler::GetSampleFixed(TFixed X, TFixed Y) {
  X += static_cast<TFixed>(static_cast<Cardinal>(FCenterX) << 16);
  Y += static_cast<TFixed>(static_cast<Cardinal>(FCenterY) << 16);
  TBufferEntry buffer = FStartEntry;
  const Integer w = FKernel->Width(), h = FKernel->Height();
  for (Integer i = 0; i < w; ++i)
    for (Integer j = 0; j < h; ++j)
      UpdateBuffer(buffer,
                   FGetSampleFixed(X - static_cast<TFixed>(static_cast<Cardinal>(i) << 16),
                                   Y - static_cast<TFixed>(static_cast<Cardinal>(j) << 16)),
                   FKernel->Value(i, j));
  return ConvertBuffer(buffer);
}

// Weights are taken as multiples of 1/256: each channel sum is clamped to [0, 65535] and shifted
// right by 8. Example: weight 256 on a channel of 200 gives 51200, then 200.
TColor32 TKernelSampler::ConvertBuffer(TBufferEntry& Buffer) {
  auto ch = [](Integer v) { return static_cast<Cardinal>(Clamp(v, 0, 65535)) >> 8; };
  return (ch(Buffer.A) << 24) | (ch(Buffer.R) << 16) | (ch(Buffer.G) << 8) | ch(Buffer.B);
}

namespace {
// The channels of a colour in the accumulator's order B, G, R, A.
inline void Channels(TColor32 C, Integer (&Out)[4]) {
  Out[0] = static_cast<Integer>(C & 0xFF);
  Out[1] = static_cast<Integer>((C >> 8) & 0xFF);
  Out[2] = static_cast<Integer>((C >> 16) & 0xFF);
  Out[3] = static_cast<Integer>(C >> 24);
}
// Returns a pointer to the accumulator field for channel i, in the same B, G, R, A order as
// Channels, so loops can index the fields.
inline Integer* Slots(TBufferEntry& B, Integer i) {
  Integer* s[4] = {&B.B, &B.G, &B.R, &B.A};
  return s[i];
}
}  // namespace

// Plain weighted sum per channel on straight, not premultiplied, colour.
void TConvolver::UpdateBuffer(TBufferEntry& Buffer, TColor32 Color, Integer Weight) {
  Buffer.B += static_cast<Integer>(Color & 0xFF) * Weight;
  Buffer.G += static_cast<Integer>((Color >> 8) & 0xFF) * Weight;
  Buffer.R += static_cast<Integer>((Color >> 16) & 0xFF) * Weight;
  Buffer.A += static_cast<Integer>(Color >> 24) * Weight;
}

// The centre colour is taken and the per-channel weight sums are reset before the base walk, since
// UpdateBuffer compares each sample with FRefColor.
TColor32 TSelectiveConvolver::GetSampleInt(Integer X, Integer Y) {
  FRefColor = FGetSampleInt(X, Y);
  FWeightSum = EMPTY_ENTRY;
  return inherited::GetSampleInt(X, Y);
}

TColor32 TSelectiveConvolver::GetSampleFixed(TFixed X, TFixed Y) {
  FRefColor = FGetSampleFixed(X, Y);
  FWeightSum = EMPTY_ENTRY;
  return inherited::GetSampleFixed(X, Y);
}

// A channel contributes only when it lies within FDelta of the centre's channel, and its weight is
// counted per channel.
void TSelectiveConvolver::UpdateBuffer(TBufferEntry& Buffer, TColor32 Color, Integer Weight) {
  Integer c[4], r[4];
  Channels(Color, c);
  Channels(FRefColor, r);
  for (Integer i = 0; i < 4; ++i)
    if (std::abs(c[i] - r[i]) <= FDelta) {
      *Slots(Buffer, i) += c[i] * Weight;
      *Slots(FWeightSum, i) += Weight;
    }
}

// Each channel is divided by its own weight sum, so the kernel's scale cancels out. Example:
// weights 1 and 1 on values 100 and 110 give 105.
TColor32 TSelectiveConvolver::ConvertBuffer(TBufferEntry& Buffer) {
  Integer r[4];
  Channels(FRefColor, r);
  Cardinal out[4];
  for (Integer i = 0; i < 4; ++i) {
    const Integer sum = *Slots(FWeightSum, i);
    // No neighbour within Delta and no weight on the centre: the centre's
    // own channel stands.
    out[i] = sum == 0 ? static_cast<Cardinal>(r[i]) : static_cast<Cardinal>(*Slots(Buffer, i) / sum) & 0xFF;
  }
  return (out[3] << 24) | (out[2] << 16) | (out[1] << 8) | out[0];
}

// Morphological buffers hold channel values, not weighted sums, so they are clamped without the
// 8-bit shift.
TColor32 TMorphologicalSampler::ConvertBuffer(TBufferEntry& Buffer) {
  auto ch = [](Integer v) { return static_cast<Cardinal>(Clamp(v, 0, 255)); };
  return (ch(Buffer.A) << 24) | (ch(Buffer.R) << 16) | (ch(Buffer.G) << 8) | ch(Buffer.B);
}

// Takes the maximum of channel plus weight over the kernel.
void TDilater::UpdateBuffer(TBufferEntry& Buffer, TColor32 Color, Integer Weight) {
  Integer c[4];
  Channels(Color, c);
  for (Integer i = 0; i < 4; ++i) *Slots(Buffer, i) = std::max(*Slots(Buffer, i), c[i] + Weight);
}

// Starts every channel at 65535, so the first minimum takes the sample.
TEroder::TEroder(TCustomSampler* ASampler) : TMorphologicalSampler(ASampler) {
  FStartEntry = TBufferEntry{65535, 65535, 65535, 65535};
}

// Takes the minimum of channel minus weight over the kernel.
void TEroder::UpdateBuffer(TBufferEntry& Buffer, TColor32 Color, Integer Weight) {
  Integer c[4];
  Channels(Color, c);
  for (Integer i = 0; i < 4; ++i) *Slots(Buffer, i) = std::min(*Slots(Buffer, i), c[i] - Weight);
}

// Takes the maximum of channel times weight over the kernel.
void TExpander::UpdateBuffer(TBufferEntry& Buffer, TColor32 Color, Integer Weight) {
  Integer c[4];
  Channels(Color, c);
  for (Integer i = 0; i < 4; ++i) *Slots(Buffer, i) = std::max(*Slots(Buffer, i), c[i] * Weight);
}

// Finds the largest kernel weight, clamps it to [0, 255] and turns it into a colour with Gray32.
// An empty kernel leaves the integer minimum, which is clamped to 0.
void TContracter::PrepareSampling() {
  inherited::PrepareSampling();
  Integer w = std::numeric_limits<Integer>::min();
  const Integer n = FKernel->Width() * FKernel->Height();
  for (Integer i = 0; i < n; ++i) w = std::max(w, FKernel->Bits()[i]);
  w = Clamp(w, 0, 255);
  FMaxWeight = Gray32(static_cast<Byte>(w), static_cast<Byte>(w));
}

// Expands the complemented colour.
void TContracter::UpdateBuffer(TBufferEntry& Buffer, TColor32 Color, Integer Weight) {
  inherited::UpdateBuffer(Buffer, ~Color, Weight);
}

// The expansion of the complement is subtracted from the colour of the largest weight.
TColor32 TContracter::GetSampleInt(Integer X, Integer Y) {
  const TColor32 r = ColorSub(FMaxWeight, inherited::GetSampleInt(X, Y));
  EMMS();
  return r;
}

TColor32 TContracter::GetSampleFixed(TFixed X, TFixed Y) {
  const TColor32 r = ColorSub(FMaxWeight, inherited::GetSampleFixed(X, Y));
  EMMS();
  return r;
}

namespace {

// Sizes Dst like Src, wraps Src's resampler in a sampler S with the given weights and centre, and
// rasterises Dst through it with the default rasterizer, which is freed on return.
template <class S>
void ApplyKernelSampler(TCustomBitmap32* Src, TCustomBitmap32* Dst, TIntegerMap* Kernel, Integer CenterX,
                        Integer CenterY) {
  std::unique_ptr<TRasterizer> rasterizer(static_cast<TRasterizer*>(DefaultRasterizerClass->Create(nullptr)));
  Dst->SetSizeFrom(Src);
  // The sampler works on its own copy of the weights, so the caller's map
  // stays the caller's.
  S sampler(Src->Resampler());
  sampler.SetKernel(Kernel);
  sampler.SetCenterX(CenterX);
  sampler.SetCenterY(CenterY);
  rasterizer->SetSampler(&sampler);
  rasterizer->Rasterize(Dst);
}

}  // namespace

// Each of these entry points runs the shared helper with one sampler type.
void Convolve(TCustomBitmap32* Src, TCustomBitmap32* Dst, TIntegerMap* Kernel, Integer CenterX, Integer CenterY) {
  ApplyKernelSampler<TConvolver>(Src, Dst, Kernel, CenterX, CenterY);
}
void Dilate(TCustomBitmap32* Src, TCustomBitmap32* Dst, TIntegerMap* Kernel, Integer CenterX, Integer CenterY) {
  ApplyKernelSampler<TDilater>(Src, Dst, Kernel, CenterX, CenterY);
}
void Erode(TCustomBitmap32* Src, TCustomBitmap32* Dst, TIntegerMap* Kernel, Integer CenterX, Integer CenterY) {
  ApplyKernelSampler<TEroder>(Src, Dst, Kernel, CenterX, CenterY);
}
void Expand(TCustomBitmap32* Src, TCustomBitmap32* Dst, TIntegerMap* Kernel, Integer CenterX, Integer CenterY) {
  ApplyKernelSampler<TExpander>(Src, Dst, Kernel, CenterX, CenterY);
}
void Contract(TCustomBitmap32* Src, TCustomBitmap32* Dst, TIntegerMap* Kernel, Integer CenterX, Integer CenterY) {
  ApplyKernelSampler<TContracter>(Src, Dst, Kernel, CenterX, CenterY);
}

}  // namespace qn
