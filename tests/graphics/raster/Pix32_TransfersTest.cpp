/*
 * Tests for copying, blending and stretching 32-bit bitmaps: block transfers with clipping, draw
 * modes and change reports, sub-pixel placement, two-source blends, and the nearest, linear,
 * box-average and kernel stretches, each checked against a hand-computed mapping, a flat colour or
 * an unclipped run. The helpers fill bitmaps with seeded random or position-coded pixels, record
 * the rectangles a bitmap reports as changed, and count how often a resampler is asked to draw.
 * Tests that switch the global FullEdge rule save it first and restore it at the end. The
 * huge-rectangle test resets the StretchWork counters before each draw and reads them right after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "graphics/raster/Pix32_Blend_qn.h"
#include "graphics/raster/Pix32_Resamplers_qn.h"
#include "graphics/raster/Pix32_ResamplersInternal.h"
#include "graphics/raster/Pix32_Transforms_qn.h"

namespace t_pix32_transfers_test {

using namespace qn;

namespace {

// Seeded with the same value, the mt19937 stream gives the same picture every time, so a failing
// case can be repeated.
void Fill(TCustomBitmap32& b, Cardinal seed, bool opaque = false) {
  std::mt19937 rng(seed);
  // Without opaque the alpha byte is random as well, so blends and combine callbacks see every
  // kind of alpha.
  for (Integer i = 0; i < b.Width() * b.Height(); ++i) b.Bits()[i] = rng() | (opaque ? 0xFF000000u : 0);
}

// Every index pixel (x, y) = x | y << 8 | opaque.
void FillIndex(TCustomBitmap32& b) {
  // The pixel value encodes its own position, so a test can tell which source pixel landed where;
  // positions stay distinct only while width and height are at most 256.
  for (Integer y = 0; y < b.Height(); ++y)
    for (Integer x = 0; x < b.Width(); ++x) b.SetPixel(x, y, 0xFF000000u | Cardinal(x) | Cardinal(y) << 8);
}

// Keeps every rectangle the bitmap reports through OnAreaChanged, in call order, so a test can
// check both how many reports came and what they covered.
struct TAreas {
  std::vector<TRect> List;
  void Attach(TCustomBitmap32& b) {
    b.SetOnAreaChanged([this](TObject*, const TRect& r, Cardinal) { List.push_back(r); });
  }
};

// Counts Resample calls and otherwise does nothing.
class TCountingResampler : public TCustomResampler {
  QN_CLASS_CREATE(TCountingResampler, TCustomResampler, TCustomBitmap32)
 public:
  explicit TCountingResampler(TCustomBitmap32* B = nullptr) : TCustomResampler(B) {}
  // Ignores all arguments and draws nothing: Calls only shows whether StretchTransfer reached the
  // resampler at all.
  void Resample(TCustomBitmap32*, const TRect&, const TRect&, TCustomBitmap32*, const TRect&, TDrawMode,
                const TPixelCombineEvent&) override {
    ++Calls;
  }
  int Calls = 0;
};

}  // namespace

TEST(Pix32_Resamplers_qn, BlockTransferClipsAndNotifies) {
  TCustomBitmap32 src, dst;
  src.SetSize(10, 10);
  dst.SetSize(20, 20);
  FillIndex(src);
  dst.Clear(0xFF000000u);
  TAreas areas;
  areas.Attach(dst);
  // At offset (-5, -5) only the source's lower-right 5x5 quarter falls inside dst: dst (x, y)
  // receives src (x + 5, y + 5), and the single report covers just that part.
  BlockTransfer(&dst, -5, -5, dst.BoundsRect(), &src, src.BoundsRect(), TDrawMode::dmOpaque);
  ASSERT_EQ(areas.List.size(), 1u);
  EXPECT_EQ(areas.List[0], TRect(0, 0, 5, 5));
  // Every other pixel must keep the clear colour, which proves the clip wrote nothing outside.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(dst.GetPixel(x, y), x < 5 && y < 5 ? src.GetPixel(x + 5, y + 5) : 0xFF000000u) << x << "," << y;

  // Master alpha 0 with dmBlend: nothing drawn, nothing reported.
  areas.List.clear();
  // With master alpha 0 a blend would change nothing, and the check below shows it is not reported
  // either.
  src.SetMasterAlpha(0);
  BlockTransfer(&dst, 8, 8, dst.BoundsRect(), &src, src.BoundsRect(), TDrawMode::dmBlend);
  EXPECT_TRUE(areas.List.empty());
  EXPECT_EQ(dst.GetPixel(10, 10), 0xFF000000u);
  src.SetMasterAlpha(255);

  // Entirely outside: silent.
  BlockTransfer(&dst, 30, 0, dst.BoundsRect(), &src, src.BoundsRect(), TDrawMode::dmOpaque);
  // Offset 30 lies past the right edge of the 20-wide target, so nothing is drawn and nothing is
  // reported.
  EXPECT_TRUE(areas.List.empty());

  // dmCustom without a callback copies.
  BlockTransfer(&dst, 10, 10, dst.BoundsRect(), &src, TRect(2, 3, 6, 7), TDrawMode::dmCustom);
  // The 4x4 source rectangle from (2, 3) lands at (10, 10)..(13, 13); pixel (14, 14) lies past its
  // end and keeps the clear colour.
  EXPECT_EQ(dst.GetPixel(10, 10), src.GetPixel(2, 3));
  EXPECT_EQ(dst.GetPixel(13, 13), src.GetPixel(5, 6));
  EXPECT_EQ(dst.GetPixel(14, 14), 0xFF000000u);

  // dmCustom with a callback sees F, B and the master alpha.
  int calls = 0;
  // The destination clip TRect(0, 0, 2, 1) limits the draw to two pixels, hence two callback
  // calls; M is the master alpha 255, so B = F ^ 255 flips the low byte.
  BlockTransfer(&dst, 0, 0, TRect(0, 0, 2, 1), &src, src.BoundsRect(), TDrawMode::dmCustom,
                [&](TColor32 F, TColor32& B, TColor32 M) {
                  ++calls;
                  B = F ^ M;
                });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(dst.GetPixel(1, 0), src.GetPixel(1, 0) ^ 255u);

  // dmTransparent skips the outer colour.
  src.SetOuterColor(src.GetPixel(0, 0));
  dst.Clear(0);
  BlockTransfer(&dst, 0, 0, dst.BoundsRect(), &src, src.BoundsRect(), TDrawMode::dmTransparent);
  EXPECT_EQ(dst.GetPixel(0, 0), 0u);
  EXPECT_EQ(dst.GetPixel(1, 0), src.GetPixel(1, 0));

  // A null target or a null source raises EBitmapException instead of drawing.
  EXPECT_THROW(BlockTransfer(nullptr, 0, 0, TRect(), &src, TRect(), TDrawMode::dmOpaque), EBitmapException);
  EXPECT_THROW(BlockTransfer(&dst, 0, 0, TRect(), nullptr, TRect(), TDrawMode::dmOpaque), EBitmapException);
}

// Source and target are the same bitmap with random, often overlapping rectangles; the reference
// draws the same rectangle from an untouched copy, so equality means the overlap never reads
// pixels already overwritten.
TEST(Pix32_Resamplers_qn, SelfCombineWithOverlapActsOnACopy) {
  std::mt19937 rng(5);
  for (TDrawMode mode : {TDrawMode::dmOpaque, TDrawMode::dmBlend, TDrawMode::dmCustom}) {
    for (int n = 0; n < 60; ++n) {
      TCustomBitmap32 b, copy, ref;
      b.SetSize(24, 20);
      Fill(b, rng());
      copy.Assign(&b);
      ref.Assign(&b);
      const int w = 1 + rng() % 16, h = 1 + rng() % 14;
      const int sx = rng() % (24 - w + 1), sy = rng() % (20 - h + 1);
      const int dx = rng() % (24 - w + 1), dy = rng() % (20 - h + 1);
      // F + B depends on the old target pixel too, so reading a pixel after it was written would
      // change the dmCustom result.
      TPixelCombineEvent cb = [](TColor32 F, TColor32& B, TColor32) { B = F + B; };
      BlockTransfer(&b, dx, dy, b.BoundsRect(), &b, TRect(sx, sy, sx + w, sy + h), mode, cb);
      BlockTransfer(&ref, dx, dy, ref.BoundsRect(), &copy, TRect(sx, sy, sx + w, sy + h), mode, cb);
      ASSERT_TRUE(b.Equal(&ref)) << int(mode) << " " << sx << "," << sy << " -> " << dx << "," << dy << " " << w << "x"
                                 << h;
    }
  }
}

TEST(Pix32_Resamplers_qn, BlockTransferXShiftsBySubPixels) {
  TCustomBitmap32 src, dst;
  src.SetSize(4, 4);
  src.Clear(0xFFFF0000u);
  dst.SetSize(10, 10);
  // Whole-pixel positions copy exactly.
  dst.Clear(0xFF0000FFu);
  // The 4x4 source at whole position (2, 3) covers columns 2..5 and rows 3..6; (6, 6) and (1, 3)
  // lie just outside and stay blue.
  BlockTransferX(&dst, Fixed(2), Fixed(3), &src, src.BoundsRect(), TDrawMode::dmBlend);
  EXPECT_EQ(dst.GetPixel(2, 3), 0xFFFF0000u);
  EXPECT_EQ(dst.GetPixel(5, 6), 0xFFFF0000u);
  EXPECT_EQ(dst.GetPixel(6, 6), 0xFF0000FFu);
  EXPECT_EQ(dst.GetPixel(1, 3), 0xFF0000FFu);
  // Half a pixel right: the edge columns are half covered, the inside full.
  dst.Clear(0xFF0000FFu);
  // Adding 0x8000 moves the source half a pixel right: it spans 2.5..6.5, so columns 2 and 6 are
  // each half red, about 128 red and 127 blue, column 7 is untouched.
  BlockTransferX(&dst, Fixed(2) + 0x8000, Fixed(3), &src, src.BoundsRect(), TDrawMode::dmBlend);
  EXPECT_EQ(dst.GetPixel(3, 4), 0xFFFF0000u);
  const TColor32 l = dst.GetPixel(2, 4), r = dst.GetPixel(6, 4);
  EXPECT_NEAR(int((l >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR(int(l & 0xFF), 127, 2);
  EXPECT_NEAR(int((r >> 16) & 0xFF), 128, 2);
  EXPECT_EQ(dst.GetPixel(7, 4), 0xFF0000FFu);
  // A quarter pixel left of the origin: pixel 0 is three quarters covered
  // (floor takes the integer part; truncation would put it one pixel off).
  dst.Clear(0xFF0000FFu);
  // At -0x4000, a quarter pixel left, the source spans -0.25..3.75: columns 0..2 are fully red and
  // column 3 is three quarters covered, 0.75 * 255 giving about 191.
  BlockTransferX(&dst, -0x4000, 0, &src, src.BoundsRect(), TDrawMode::dmBlend);
  EXPECT_EQ(dst.GetPixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(dst.GetPixel(2, 0), 0xFFFF0000u);
  const TColor32 e = dst.GetPixel(3, 0);
  EXPECT_NEAR(int((e >> 16) & 0xFF), 191, 2);
  EXPECT_EQ(dst.GetPixel(4, 0), 0xFF0000FFu);
}

TEST(Pix32_Resamplers_qn, BlendTransferFollowsEachSourcesOffset) {
  TCustomBitmap32 f, b, d;
  f.SetSize(8, 8);
  b.SetSize(8, 8);
  d.SetSize(8, 8);
  FillIndex(f);
  FillIndex(b);
  d.Clear(0);
  TAreas areas;
  areas.Attach(d);
  // Takes the x byte from F and the y byte from B, so each result shows which pixel of each source
  // was read.
  static TColor32 (*const pick)(TColor32, TColor32) = [](TColor32 F, TColor32 B) { return (F & 0xFF) | (B & 0xFF00); };
  BlendTransfer(&d, 1, 1, d.BoundsRect(), &f, TRect(2, 0, 8, 8), &b, TRect(0, 3, 8, 8), pick);
  // Destination (x, y) reads F at (x + 1, y - 1) and B at (x - 1, y + 2).
  EXPECT_EQ(d.GetPixel(1, 1), 0x0302u);
  // Traced: d(4, 3) reads F at (5, 2), low byte 5, and B at (3, 5), second byte 5, giving 0x0505.
  EXPECT_EQ(d.GetPixel(4, 3), (4u + 1) | (3u + 2) << 8);
  // The F rectangle is 6x8 and the B rectangle 8x5; the blend covers their common 6x5 size placed
  // at (1, 1), reported once as TRect(1, 1, 7, 6).
  ASSERT_EQ(areas.List.size(), 1u);
  EXPECT_EQ(areas.List[0], TRect(1, 1, 7, 6));
  // This overload passes the master value, 7 here, to the callback as its third argument.
  static TColor32 (*const ex)(TColor32, TColor32, TColor32) = [](TColor32 F, TColor32, TColor32 M) { return F ^ M; };
  BlendTransfer(&d, 0, 0, d.BoundsRect(), &f, f.BoundsRect(), &b, b.BoundsRect(), ex, 7);
  EXPECT_EQ(d.GetPixel(2, 2), f.GetPixel(2, 2) ^ 7u);
  // A null first source raises EBitmapException.
  EXPECT_THROW(BlendTransfer(&d, 0, 0, d.BoundsRect(), nullptr, TRect(), &b, TRect(), pick), EBitmapException);
}

TEST(Pix32_Resamplers_qn, StretchTransferCutsTheSourceAndSkipsTheResamplerForEqualSizes) {
  TCustomBitmap32 src, dst;
  src.SetSize(10, 10);
  dst.SetSize(40, 20);
  FillIndex(src);
  dst.Clear(0);
  TAreas areas;
  areas.Attach(dst);
  TNearestResampler nearest;
  // The source rectangle is 20 wide but its left half lies outside src, so only src columns 0..9
  // are drawn, stretched twice as wide into target columns 20..39; columns 0..19 keep 0.
  StretchTransfer(&dst, TRect(0, 0, 40, 20), dst.BoundsRect(), &src, TRect(-10, 0, 10, 10), &nearest,
                  TDrawMode::dmOpaque);
  EXPECT_EQ(dst.GetPixel(19, 5), 0u);
  EXPECT_EQ(dst.GetPixel(20, 0), src.GetPixel(0, 0));
  EXPECT_EQ(dst.GetPixel(39, 19), src.GetPixel(9, 9));
  ASSERT_EQ(areas.List.size(), 1u);
  EXPECT_EQ(areas.List[0], TRect(20, 0, 40, 20));

  auto* counting = new TCountingResampler;
  TCustomBitmap32 holder;
  holder.SetResampler(counting);
  // A 10x10 target for a 10x10 source needs no resampling, so the pixels are copied one to one and
  // Resample is never called.
  StretchTransfer(&dst, TRect(3, 3, 13, 13), dst.BoundsRect(), &src, src.BoundsRect(), counting, TDrawMode::dmOpaque);
  EXPECT_EQ(counting->Calls, 0);
  EXPECT_EQ(dst.GetPixel(3, 3), src.GetPixel(0, 0));
  EXPECT_EQ(dst.GetPixel(12, 12), src.GetPixel(9, 9));
  // One column wider makes the sizes differ, so the resampler is called once; it draws nothing.
  StretchTransfer(&dst, TRect(3, 3, 14, 13), dst.BoundsRect(), &src, src.BoundsRect(), counting, TDrawMode::dmOpaque);
  EXPECT_EQ(counting->Calls, 1);
}

TEST(Pix32_Resamplers_qn, NearestStretchOnePixelWideTakesTheMiddleColumn) {
  TCustomBitmap32 src, dst;
  src.SetSize(9, 4);
  dst.SetSize(1, 4);
  FillIndex(src);
  // For a one-pixel-wide target the middle source column is taken: (0 + 0 + 9 - 1) / 2 = 4; the
  // target rectangle's 8 rows are clipped to dst's 4.
  NearestStretch(&dst, TRect(0, 0, 1, 8), dst.BoundsRect(), &src, src.BoundsRect(), TDrawMode::dmOpaque, {});
  EXPECT_EQ(dst.GetPixel(0, 0) & 0xFF, 4u);
}

// Nearest stretching against the pixel-by-pixel mapping (the centre rule,
// or the edge rule when FullEdge is set), on random rectangles, clips and
// both opaque and blended draws: the row loops pick the same pixels.
TEST(Pix32_Resamplers_qn, NearestStretchPicksThePixelsOfItsMapping) {
  std::mt19937 rng(29);
  // FullEdge is a global switch read by the stretch code; it is restored after the loop.
  const bool savedEdge = FullEdge;
  for (int trial = 0; trial < 300; ++trial) {
    // Every third trial uses the edge rule, the others the centre rule.
    FullEdge = trial % 3 == 0;
    TBitmap32 src, dst, want;
    src.SetSize(1 + Integer(rng() % 90), 1 + Integer(rng() % 60));
    dst.SetSize(1 + Integer(rng() % 90), 1 + Integer(rng() % 60));
    for (Integer i = 0; i < src.Width() * src.Height(); ++i) src.Bits()[i] = rng();
    for (Integer i = 0; i < dst.Width() * dst.Height(); ++i) dst.Bits()[i] = rng() | 0xFF000000u;
    want.Assign(&dst);
    const Integer sl = Integer(rng() % unsigned(src.Width())), st = Integer(rng() % unsigned(src.Height()));
    const TRect sr(sl, st, sl + 1 + Integer(rng() % unsigned(src.Width() - sl)),
                   st + 1 + Integer(rng() % unsigned(src.Height() - st)));
    // Target and clip rectangles may start up to 10 and 5 pixels before the bitmap, and may extend
    // past its far edges.
    const Integer dl = Integer(rng() % 40) - 10, dt = Integer(rng() % 30) - 10;
    const TRect dr(dl, dt, dl + 1 + Integer(rng() % 120), dt + 1 + Integer(rng() % 80));
    const Integer cl = Integer(rng() % 50) - 5, ct = Integer(rng() % 40) - 5;
    const TRect clip(cl, ct, cl + Integer(rng() % 100), ct + Integer(rng() % 70));
    const TDrawMode mode = rng() % 2 ? TDrawMode::dmOpaque : TDrawMode::dmBlend;
    NearestStretch(&dst, dr, clip, &src, sr, mode, TPixelCombineEvent());
    // Reference mapping: a target side of one pixel takes the source middle; with FullEdge it is
    // trunc((i - dLo) * s / d + sLo), else round((i - dLo) * (s - 1) / (d - 1) + sLo), clamped
    // into the source; e.g. s = 4, d = 7, i - dLo = 3 gives trunc(1.71) = 1 with FullEdge.
    auto map = [](Integer i, Integer dLo, Integer d, Integer sLo, Integer s) -> Integer {
      if (d <= 1) return (sLo + sLo + s - 1) / 2;
      Integer v;
      if (FullEdge) v = static_cast<Integer>(Trunc(static_cast<Single>(i - dLo) * (static_cast<Single>(s) / d) + sLo));
      else v = static_cast<Integer>(Round(static_cast<Single>(i - dLo) * (static_cast<Single>(s - 1) / (d - 1)) + sLo));
      return std::clamp(v, sLo, sLo + s - 1);
    };
    // Equal sizes are a plain offset copy, with no mapping.
    const bool sameSize = sr.Width() == dr.Width() && sr.Height() == dr.Height();
    for (Integer y = 0; y < want.Height(); ++y)
      for (Integer x = 0; x < want.Width(); ++x) {
        // Only pixels inside both the target rectangle and the clip are expected to change.
        if (x < dr.Left || x >= dr.Right || y < dr.Top || y >= dr.Bottom) continue;
        if (x < clip.Left || x >= clip.Right || y < clip.Top || y >= clip.Bottom) continue;
        const Integer sx = sameSize ? sr.Left + x - dr.Left : map(x, dr.Left, dr.Width(), sr.Left, sr.Width());
        const Integer sy = sameSize ? sr.Top + y - dr.Top : map(y, dr.Top, dr.Height(), sr.Top, sr.Height());
        const TColor32 s = src.GetPixel(sx, sy);
        TColor32& d = want.Bits()[y * want.Width() + x];
        // Opaque copies the source pixel; blend mixes it in through BlendLine, one pixel at a
        // time.
        if (mode == TDrawMode::dmOpaque) d = s;
        else BlendLine(&s, &d, 1);
      }
    EMMS();
    ASSERT_EQ(std::vector<TColor32>(dst.Bits(), dst.Bits() + dst.Width() * dst.Height()),
              std::vector<TColor32>(want.Bits(), want.Bits() + want.Width() * want.Height()))
        << "trial " << trial;
  }
  FullEdge = savedEdge;
}

TEST(Pix32_Resamplers_qn, KernelMappingClustersSumTo256) {
  std::mt19937 rng(77);
  TBoxKernel box;
  TLinearKernel linear;
  TMitchellKernel mitchell;
  TLanczosKernel lanczos;
  TGaussianKernel gauss;
  TSinshKernel sinsh;
  TCustomKernel* kernels[] = {&box, &linear, &mitchell, &lanczos, &gauss, &sinsh};
  const bool saved = FullEdge;
  for (int n = 0; n < 1000; ++n) {
    // FullEdge is off every fifth iteration and on otherwise.
    FullEdge = n % 5 != 0;
    const int srcW = 1 + rng() % 300, dstW = 1 + rng() % 300;
    const int srcLo = int(rng() % 20), dstLo = int(rng() % 20) - 10;
    // The clip starts inside the target span and ends after its start and no later than the
    // target's end, so it is never empty.
    const int clipLo = dstLo + int(rng() % dstW);
    const int clipHi = clipLo + 1 + int(rng() % (dstLo + dstW - clipLo));
    TCustomKernel* k = kernels[n % 6];
    // The table must hold one cluster per clipped target pixel; each must be non-empty, stay
    // within the source span and have weights summing to 256.
    const TMappingTable t = BuildKernelMapping(dstLo, dstLo + dstW, clipLo, clipHi, srcLo, srcLo + srcW, k);
    ASSERT_EQ(t.size(), size_t(clipHi - clipLo)) << n;
    for (const auto& cl : t) {
      ASSERT_FALSE(cl.empty());
      int sum = 0;
      for (const auto& p : cl) {
        sum += p.Weight;
        ASSERT_GE(p.Pos, srcLo);
        ASSERT_LT(p.Pos, srcLo + srcW);
      }
      // The class name's length stands in for the kernel's identity in the failure message.
      ASSERT_EQ(sum, 256) << n << " " << k->ClassName().size() << " " << srcW << "->" << dstW;
    }
  }
  FullEdge = saved;
}

TEST(Pix32_Resamplers_qn, BoxAverageEqualsBlockMeans) {
  TCustomBitmap32 src, dst;
  src.SetSize(100, 100);
  dst.SetSize(10, 10);
  Fill(src, 9);
  TLinearKernel k;
  // Shrinking 100 to 10 on both sides: each target pixel should equal the per-channel mean of its
  // 10x10 source block, within 1.
  BoxAverageStretch(&dst, dst.BoundsRect(), dst.BoundsRect(), &src, src.BoundsRect(), &k, TDrawMode::dmOpaque, {});
  for (int by = 0; by < 10; ++by)
    for (int bx = 0; bx < 10; ++bx) {
      int sum[4] = {};
      for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
          const TColor32 c = src.GetPixel(bx * 10 + x, by * 10 + y);
          for (int ch = 0; ch < 4; ++ch) sum[ch] += (c >> (8 * ch)) & 0xFF;
        }
      const TColor32 d = dst.GetPixel(bx, by);
      for (int ch = 0; ch < 4; ++ch) ASSERT_NEAR(int((d >> (8 * ch)) & 0xFF), sum[ch] / 100, 1) << bx << "," << by;
    }
  // A draft resampler takes the same road through StretchTransfer.
  TCustomBitmap32 dst2;
  dst2.SetSize(10, 10);
  auto* draft = new TDraftResampler(&src);
  // Going through StretchTransfer with a draft resampler must give exactly the same bitmap as the
  // direct box average.
  StretchTransfer(&dst2, dst2.BoundsRect(), dst2.BoundsRect(), &src, src.BoundsRect(), draft, TDrawMode::dmOpaque);
  EXPECT_TRUE(dst2.Equal(&dst));
}

// A destination whose width or height overflows an int (a side near the
// integer range's start, the other past zero) is clipped by every
// resampler: the part inside the target shows the flat source, nothing else
// changes, and nothing stops the process.
TEST(Pix32_Resamplers_qn, DestinationsWiderThanTheIntegerRangeAreClipped) {
  // Each of these rows has a width or height of at least 2147483647 + 40, more than an int holds;
  // the last spans the whole integer range on both axes.
  const TRect rows[] = {{-2147483647, 0, 55, 40}, {-2147483647, 0, 821, 40}, {0, -2147483647, 40, 55},
                        {-2147483647, -2147483647, 821, 821}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}};
  // Four resamplers, each driven through both DrawTo and Draw.
  for (const char16_t* name : {u"TNearestResampler", u"TLinearResampler", u"TDraftResampler", u"TKernelResampler"})
    for (const TRect& r : rows)
      for (int way = 0; way < 2; ++way) {
        TCustomBitmap32 src, dst;
        src.SetSize(64, 48);
        src.Clear(0xFF336699u);
        src.SetResamplerClassName(name);
        dst.SetSize(64, 48);
        dst.Clear(0);
        if (way == 0) src.DrawTo(&dst, r);
        else dst.Draw(r, src.BoundsRect(), &src);
        for (int y = 0; y < 48; ++y)
          for (int x = 0; x < 64; ++x) {
            const bool inside = x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
            // Inside the target the flat source colour must appear within 1 per channel; outside,
            // 0 must remain.
            const TColor32 want = inside ? 0xFF336699u : 0u, got = dst.GetPixel(x, y);
            for (int ch = 0; ch < 4; ++ch)
              ASSERT_NEAR(int((got >> (8 * ch)) & 0xFF), int((want >> (8 * ch)) & 0xFF), 1)
                  << int(name[1]) << " " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << " " << way
                  << " at " << x << "," << y;
          }
      }
}

TEST(Pix32_Resamplers_qn, StretchesKeepFlatColoursAndReachBothEdges) {
  TCustomBitmap32 src;
  src.SetSize(16, 12);
  src.Clear(0xFF336699u);
  TLanczosKernel lanczos;
  TMitchellKernel mitchell;
  TLinearKernel linear;
  // One enlargement, one reduction on both sides, and one wider but shorter target.
  for (auto [w, h] : {std::pair{37, 29}, std::pair{5, 4}, std::pair{40, 7}}) {
    TCustomBitmap32 dst;
    dst.SetSize(w, h);
    for (TCustomKernel* k : std::initializer_list<TCustomKernel*>{&lanczos, &mitchell, &linear}) {
      dst.Clear(0);
      KernelStretch(&dst, dst.BoundsRect(), dst.BoundsRect(), &src, src.BoundsRect(), k, TDrawMode::dmOpaque, {});
      // Kernel stretches of a flat colour must give that colour exactly, with no drift at the
      // edges.
      for (int i = 0; i < w * h; ++i) ASSERT_EQ(dst.Bits()[i], 0xFF336699u) << k->ClassName().size() << " " << i;
    }
    // LinearStretch is checked only when both sides grow, allowing 1 in the blue byte.
    if (w > 16 && h > 12) {
      dst.Clear(0);
      LinearStretch(&dst, dst.BoundsRect(), dst.BoundsRect(), &src, src.BoundsRect(), TDrawMode::dmOpaque, {});
      for (int i = 0; i < w * h; ++i) ASSERT_NEAR(int(dst.Bits()[i] & 0xFF), 0x99, 1);
    }
  }
  // A horizontal ramp enlarged keeps its ends and grows monotonically.
  TCustomBitmap32 ramp, big;
  ramp.SetSize(8, 2);
  // Both rows hold the same ramp 0, 32, ..., 224.
  for (int x = 0; x < 8; ++x) ramp.SetPixel(x, 0, Gray32(Byte(x * 32))), ramp.SetPixel(x, 1, Gray32(Byte(x * 32)));
  big.SetSize(64, 4);
  LinearStretch(&big, big.BoundsRect(), big.BoundsRect(), &ramp, ramp.BoundsRect(), TDrawMode::dmOpaque, {});
  // The enlarged ramp may level off but must never fall from left to right.
  for (int x = 1; x < 64; ++x) ASSERT_GE(big.GetPixel(x, 1) & 0xFF, big.GetPixel(x - 1, 1) & 0xFF) << x;
  // The left end stays within 2 of 0 and the right end within 2 of 224.
  EXPECT_LE(big.GetPixel(0, 0) & 0xFF, 2u);
  EXPECT_GE(big.GetPixel(63, 3) & 0xFF, 7u * 32 - 2);
}

TEST(Pix32_Resamplers_qn, LinearResamplerChoosesTheStretch) {
  // A strict enlargement interpolates (the first column blends towards the
  // second), anything else runs the linear kernel.
  TCustomBitmap32 src;
  src.SetSize(10, 10);
  FillIndex(src);
  auto& r = *new TLinearResampler(&src);
  TCustomBitmap32 a, b, c;
  a.SetSize(20, 20);
  b.SetSize(20, 20);
  // 10x10 to 20x20 grows on both sides, so the resampler must match LinearStretch exactly.
  r.Resample(&a, a.BoundsRect(), a.BoundsRect(), &src, src.BoundsRect(), TDrawMode::dmOpaque, {});
  LinearStretch(&b, b.BoundsRect(), b.BoundsRect(), &src, src.BoundsRect(), TDrawMode::dmOpaque, {});
  EXPECT_TRUE(a.Equal(&b));
  // 20x10 keeps the height, so the change is not a strict enlargement and must match a stretch
  // with TLinearKernel.
  a.SetSize(20, 10);
  c.SetSize(20, 10);
  TLinearKernel k;
  r.Resample(&a, a.BoundsRect(), a.BoundsRect(), &src, src.BoundsRect(), TDrawMode::dmOpaque, {});
  KernelStretch(&c, c.BoundsRect(), c.BoundsRect(), &src, src.BoundsRect(), &k, TDrawMode::dmOpaque, {});
  EXPECT_TRUE(a.Equal(&c));
}

TEST(Pix32_Resamplers_qn, LinearStretchRowsMatchTheInterpolator) {
  // The opaque rows may run a packed loop; every pixel must still be the
  // bound interpolator's value at its map entry.
  TCustomBitmap32 src, a;
  src.SetSize(13, 9);
  Fill(src, 21);
  a.SetSize(41, 30);
  // Opaque 13x9 to 41x30.
  LinearStretch(&a, a.BoundsRect(), a.BoundsRect(), &src, src.BoundsRect(), TDrawMode::dmOpaque, {});
  TCustomBitmap32 b;
  b.SetSize(41, 30);
  b.Clear(0);
  // dmCustom copying through a callback takes the per-pixel road.
  LinearStretch(&b, b.BoundsRect(), b.BoundsRect(), &src, src.BoundsRect(), TDrawMode::dmCustom,
                [](TColor32 F, TColor32& B, TColor32) { B = F; });
  EXPECT_TRUE(a.Equal(&b));
}

TEST(Pix32_Resamplers_qn, ClippedStretchesMatchTheWholeStretch) {
  // A clip rectangle only selects pixels: each stretch draws inside it what
  // the unclipped stretch draws there. Without full edges and at twice the
  // size, a clip starting on an even column begins with a cluster of one
  // tap while the next cluster reaches further left.
  TCustomBitmap32 src;
  src.SetSize(12, 10);
  Fill(src, 31, true);
  TLanczosKernel lanczos;
  TMitchellKernel mitchell;
  const bool saved = FullEdge;
  for (bool full : {false, true}) {
    FullEdge = full;
    for (int kind = 0; kind < 3; ++kind) {
      // 23x19 enlarges the 12x10 source, 7x5 reduces it.
      for (auto [sw, sh] : {std::pair{23, 19}, std::pair{7, 5}}) {
        const int w = sw, h = sh;
        auto run = [&](TCustomBitmap32& d, const TRect& clip) {
          if (kind == 0)
            KernelStretch(&d, d.BoundsRect(), clip, &src, src.BoundsRect(), &lanczos, TDrawMode::dmOpaque, {});
          else if (kind == 1)
            KernelStretch(&d, d.BoundsRect(), clip, &src, src.BoundsRect(), &mitchell, TDrawMode::dmOpaque, {});
          else if (w > 12)
            LinearStretch(&d, d.BoundsRect(), clip, &src, src.BoundsRect(), TDrawMode::dmOpaque, {});
          else
            NearestStretch(&d, d.BoundsRect(), clip, &src, src.BoundsRect(), TDrawMode::dmOpaque, {});
        };
        TCustomBitmap32 whole, part;
        whole.SetSize(w, h);
        part.SetSize(w, h);
        whole.Clear(0);
        run(whole, whole.BoundsRect());
        // The clip starts at a third of each side rounded down to even: 23 x 19 gives TRect(6, 6,
        // 22, 18), 7 x 5 gives TRect(2, 0, 6, 4).
        const TRect clip(w / 3 & ~1, h / 3 & ~1, w - 1, h - 1);
        part.Clear(0);
        run(part, clip);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const bool inside = x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom;
            // Pixels outside the clip must keep 0, pixels inside must equal the unclipped run's.
            ASSERT_EQ(part.GetPixel(x, y), inside ? whole.GetPixel(x, y) : 0u)
                << full << " " << kind << " " << w << " " << x << "," << y;
          }
      }
    }
  }
  FullEdge = saved;
}

// A bitmap drawn into a rectangle far larger than its target: each row
// (a resampler, with its kernel) stretches a flat source into ten million
// pixels square, of which a column or a row of the target shows. The taps
// worked out and held follow the target, not the rectangle.
TEST(Pix32_Resamplers_qn, StretchesIntoAHugeRectangleCostWhatTheyWrite) {
  struct TRow {
    const char* Name;
    const char16_t *Resampler, *Kernel;
  };
  const TRow rows[] = {
      {"nearest", u"TNearestResampler", nullptr},
      {"linear", u"TLinearResampler", nullptr},
      {"draft", u"TDraftResampler", nullptr},
      {"box kernel", u"TKernelResampler", u"TBoxKernel"},
      {"Lanczos kernel", u"TKernelResampler", u"TLanczosKernel"},
      {"Mitchell kernel", u"TKernelResampler", u"TMitchellKernel"},
  };
  for (const TRow& row : rows) {
    TCustomBitmap32 src;
    src.SetSize(100, 2);
    src.Clear(0xFF336699u);
    src.SetResamplerClassName(row.Resampler);
    // Only the kernel rows name a kernel, and they use TKernelResampler, so this cast always has a
    // resampler to reach.
    if (row.Kernel) dynamic_cast<TKernelResampler*>(src.Resampler())->SetKernelClassName(row.Kernel);
    for (auto [w, h] : {std::pair{1, 100000}, std::pair{100000, 1}}) {
      SCOPED_TRACE(testing::Message() << row.Name << " " << w << "x" << h);
      TCustomBitmap32 dst;
      dst.SetSize(w, h);
      dst.Clear(0);
      // Counts of taps computed and held, reset so the figures belong to this draw alone.
      StretchWork() = {};
      // The 10,000,000-pixel square is clipped to a 1 x 100000 or 100000 x 1 target.
      src.DrawTo(&dst, TRect(0, 0, 10000000, 10000000));
      const TStretchWork work = StretchWork();
      for (Integer i = 0; i < w * h; ++i) ASSERT_EQ(dst.Bits()[i], 0xFF336699u) << i;
      // A few taps a pixel of the target's side and a row's worth at most.
      EXPECT_LE(work.Taps, 8 * Int64(w + h));
      EXPECT_LE(work.TapsHeld, 8 * Int64(w + 1));
    }
  }
}

TEST(Pix32_Resamplers_qn, StretchCombineModesAndMeasuring) {
  TCustomBitmap32 src, dst;
  src.SetSize(6, 6);
  src.Clear(0xFF00FF00u);
  src.SetMasterAlpha(128);
  dst.SetSize(15, 15);
  TColor32 expect = 0xFF0000FFu;
  // The expected pixel is green blended over blue at master alpha 128, computed by BlendMemEx
  // itself.
  BlendMemEx(0xFF00FF00u, expect, 128);
  TLanczosKernel k;
  for (int kind = 0; kind < 3; ++kind) {
    dst.Clear(0xFF0000FFu);
    if (kind == 0) KernelStretch(&dst, dst.BoundsRect(), dst.BoundsRect(), &src, src.BoundsRect(), &k, TDrawMode::dmBlend, {});
    if (kind == 1) LinearStretch(&dst, dst.BoundsRect(), dst.BoundsRect(), &src, src.BoundsRect(), TDrawMode::dmBlend, {});
    if (kind == 2) {
      TCustomBitmap32 big;
      big.SetSize(30, 30);
      big.Clear(0xFF00FF00u);
      big.SetMasterAlpha(128);
      // A 30x30 source shrunk to 15x15 sends the box average through the same dmBlend check.
      BoxAverageStretch(&dst, dst.BoundsRect(), dst.BoundsRect(), &big, big.BoundsRect(), &k, TDrawMode::dmBlend, {});
    }
    // Every kind must give exactly the BlendMemEx result in every pixel.
    for (int i = 0; i < 15 * 15; ++i) ASSERT_EQ(dst.Bits()[i], expect) << kind << " " << i;
  }
  // dmTransparent leaves the outer colour out.
  src.SetOuterColor(0xFF00FF00u);
  dst.Clear(0xFF0000FFu);
  // The outer colour now equals the whole source, so every sample is left out and the blue target
  // shows through.
  KernelStretch(&dst, dst.BoundsRect(), dst.BoundsRect(), &src, src.BoundsRect(), &k, TDrawMode::dmTransparent, {});
  EXPECT_EQ(dst.GetPixel(7, 7), 0xFF0000FFu);
  // Measuring: nothing drawn, DstRect reported.
  TRect seen;
  // While measuring, a draw only reports the target rectangle through the callback.
  dst.BeginMeasuring([&](TObject*, const TRect& r, Cardinal) { seen = r; });
  auto* n = new TNearestResampler(&src);
  StretchTransfer(&dst, TRect(1, 2, 9, 10), dst.BoundsRect(), &src, src.BoundsRect(), n, TDrawMode::dmOpaque);
  dst.EndMeasuring();
  EXPECT_EQ(seen, TRect(1, 2, 9, 10));
  // Pixel (3, 3) lies inside the reported rectangle yet keeps the earlier blue: nothing was drawn.
  EXPECT_EQ(dst.GetPixel(3, 3), 0xFF0000FFu);
}

TEST(Pix32_Resamplers_qn, KernelResamplerWrapsAndBlendsTheOuterColour) {
  TCustomBitmap32 b;
  b.SetSize(5, 5);
  b.Clear(0xFF808080u);
  b.SetOuterColor(0xFF808080u);
  auto* r = new TKernelResampler(&b);
  r->SetKernel(new TLanczosKernel);
  // Sampling must sit between PrepareSampling and FinalizeSampling; settings change only outside
  // such a pair.
  r->PrepareSampling();
  // Near the edge the window leaves the bitmap; an outer colour equal to
  // the picture keeps the sample flat.
  EXPECT_EQ(r->GetSampleFloat(0.3f, 0.6f), 0xFF808080u);
  r->FinalizeSampling();
  for (int x = 0; x < 5; ++x) b.SetPixel(x, 2, 0xFFFF0000u);
  r->SetPixelAccessMode(TPixelAccessMode::pamWrap);
  b.SetWrapMode(TWrapMode::wmRepeat);
  r->PrepareSampling();
  // Whole-pixel positions repeat with the bitmap's period.
  EXPECT_EQ(r->GetSampleFloat(1, 2), r->GetSampleFloat(6, 7));
  // -4 wraps to column 1 of row 2, which was set to red.
  EXPECT_EQ(r->GetSampleFloat(-4, 2), 0xFFFF0000u);
  r->FinalizeSampling();
}

}  // namespace t_pix32_transfers_test
