// Transform, the transformation classes and RasterizeTransformation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "graphics/raster/Pix32_Bindings_qn.h"
#include "graphics/raster/Pix32_Rasterizers_qn.h"
#include "graphics/raster/Pix32_Resamplers_qn.h"
#include "graphics/raster/Pix32_Transforms_qn.h"
#include "graphics/raster/Pix32_VectorMaps_qn.h"
#include "tests/common/Golden.h"
#include "tests/graphics/raster/RasterTestSupport.h"

namespace t_pix32_transform_render_test {

using namespace qn;

namespace {

// Builds a W by H test picture: a checkerboard of 8-pixel squares whose two colours each fade
// across x and y. With Alpha set, alpha falls from 255 at the left edge toward about 128 at the
// right. For example, W=20 and x=19 gives 255 - 242/2 = 134.
std::unique_ptr<TBitmap32> TestImage(Integer W, Integer H, bool Alpha) {
  auto b = std::make_unique<TBitmap32>();
  b->SetSize(W, H);
  for (Integer y = 0; y < H; ++y)
    for (Integer x = 0; x < W; ++x) {
      // The square index (x/8) XOR (y/8) is odd on alternate squares, so neighbouring 8x8 blocks
      // take the other colour.
      const bool check = ((x / 8) ^ (y / 8)) & 1;
      const Byte a = Alpha ? Byte(255 - (x * 255 / W) / 2) : 255;
      b->SetPixel(x, y, check ? Color32(Byte(40 + x * 200 / W), 60, Byte(200 - y * 150 / H), a)
                              : Color32(240, Byte(220 - x * 100 / W), Byte(60 + y * 150 / H), a));
    }
  return b;
}

// Checks both coordinates against the expected point within tol, so rounding in float or fixed
// mappings does not fail the test.
void ExpectPoint(const TFloatPoint& p, Single x, Single y, Single tol = 1e-3f) {
  EXPECT_NEAR(p.X, x, tol);
  EXPECT_NEAR(p.Y, y, tol);
}

}  // namespace

// Checks how the destination clip rectangle limits drawing and change reports, and how measuring
// mode behaves.
TEST(Pix32_Transforms_qn, TransformClipAndMeasuring) {
  auto src = TestImage(20, 20, false);
  src->SetOuterColor(0);
  TBitmap32 dst;
  dst.SetSize(30, 30);
  dst.Clear(0xFF123456);
  std::vector<TRect> reports;
  dst.SetOnAreaChanged([&](TObject*, const TRect& a, Cardinal) { reports.push_back(a); });
  TAffineTransformation t;
  t.SetSrcRect(FloatRect(src->BoundsRect()));
  // The clip (40,40,60,60) lies wholly outside the 30x30 destination, so the expectations below
  // demand no pixel change and no area report.
  Transform(&dst, src.get(), &t, TRect(40, 40, 60, 60));
  EXPECT_TRUE(reports.empty());
  EXPECT_EQ(dst.GetPixel(0, 0), 0xFF123456u);

  // In measuring mode the clipped area is reported through the given callback, but the expectation
  // on (5,5) shows that no pixels are written.
  dst.BeginMeasuring([&](TObject*, const TRect& a, Cardinal) { reports.push_back(a); });
  Transform(&dst, src.get(), &t, TRect(2, 3, 12, 13));
  dst.EndMeasuring();
  EXPECT_EQ(reports, std::vector<TRect>{TRect(2, 3, 12, 13)});
  EXPECT_EQ(dst.GetPixel(5, 5), 0xFF123456u);

  // Identity: the source lands unchanged, nothing outside its bounds.
  Transform(&dst, src.get(), &t);
  EXPECT_EQ(dst.GetPixel(7, 9), src->GetPixel(7, 9));
  // (25,25) is outside the 20x20 source mapped by the identity, so it keeps the clear colour.
  EXPECT_EQ(dst.GetPixel(25, 25), 0xFF123456u);
}

// A source without pixels draws nothing, whatever the resampler, its access
// mode (the checking ones: pamUnsafe is the caller's promise), the
// transformation (singular ones included) and its source rectangle.
TEST(Pix32_Transforms_qn, EmptySourceDrawsNothing) {
  // Runs 4 resamplers, 3 access modes, 3 empty sizes and 3 transformation kinds, which gives 108
  // cases in all.
  const TCustomResamplerClass resamplers[] = {TNearestResampler::StaticClass(), TLinearResampler::StaticClass(),
                                              TDraftResampler::StaticClass(), TKernelResampler::StaticClass()};
  const TPixelAccessMode modes[] = {TPixelAccessMode::pamSafe, TPixelAccessMode::pamWrap,
                                    TPixelAccessMode::pamTransparentEdge};
  const Integer sizes[][2] = {{0, 100}, {0, 0}, {100, 0}};
  for (TCustomResamplerClass rc : resamplers)
    for (TPixelAccessMode mode : modes)
      for (const auto& size : sizes)
        for (int kind = 0; kind < 3; ++kind) {
          TBitmap32 src, dst;
          src.SetSize(size[0], size[1]);
          // Magenta outer colour and repeat wrapping would show up at once if any edge or wrap
          // path sampled the empty source.
          src.SetOuterColor(0xFFFF00FFu);
          src.SetWrapMode(TWrapMode::wmRepeat);
          // Creating the resampler attaches it to src, so src.Resampler() on the next line returns
          // it.
          rc->Create(&src);
          src.Resampler()->SetPixelAccessMode(mode);
          dst.SetSize(8, 8);
          dst.Clear(0xFF123456u);
          Integer reports = 0;
          dst.SetOnAreaChanged([&](TObject*, const TRect&, Cardinal) { ++reports; });
          std::unique_ptr<TTransformation> t;
          // Kind 2 is a projective map with one corner moved, kind 0 is a rotation, and kind 1 is
          // an affine map scaled to zero, which has no inverse.
          if (kind == 2) {
            auto* p = new TProjectiveTransformation;
            p->SetX2(-5);
            t.reset(p);
          } else {
            auto* a = new TAffineTransformation;
            if (kind == 0) a->Rotate(3, 4, 30);
            else a->Scale(0, 0);  // singular
            // The source rectangle is non-empty on purpose, so only the pixel-less bitmap can stop
            // the drawing.
            a->SetSrcRect(TFloatRect(-10, -10, 50, 50));
            t.reset(a);
          }
          Transform(&dst, &src, t.get());
          for (Integer i = 0; i < 64; ++i) ASSERT_EQ(dst.Bits()[i], 0xFF123456u) << int(mode) << " " << kind;
          EXPECT_EQ(reports, 0);
        }
}

// The per-row affine path gives the general pipeline's pixels, for random
// matrices, every resampler kind and draw mode.
TEST(Pix32_Transforms_qn, FastPathEqualsGeneralPath) {
  auto src = TestImage(37, 29, true);
  // A fixed seed makes each failing case number reproducible.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> d(-1, 1);
  for (Integer n = 0; n < 200; ++n) {
    TAffineTransformation t;
    t.SetSrcRect(FloatRect(src->BoundsRect()));
    t.Rotate(18, 14, d(rng) * 180);
    t.Scale(1 + d(rng) * 0.7f, 1 + d(rng) * 0.7f);
    t.Skew(d(rng) * 0.3f, d(rng) * 0.3f);
    t.Translate(d(rng) * 10 + 5, d(rng) * 10 + 5);
    // Far off and huge: rows that leave the 16.16 range part-way, and rows
    // that cross the source's clip at a slant.
    if (n % 9 == 0) t.Translate(d(rng) * 40000, d(rng) * 40000);
    // A scale of up to 900 in either sign makes source steps so large that rows leave fixed-point
    // range.
    if (n % 9 == 3) t.Scale(900 * d(rng), 900 * d(rng));
    src->ResetClipRect();
    if (n % 5 == 2) src->SetClipRect(TRect(3, 2, 30, 25));
    // Cycles the resampler by n % 3. Kernel cases further alternate the kernel by the parity of n.
    switch (n % 3) {
      case 0: new TNearestResampler(src.get()); break;
      case 1: new TLinearResampler(src.get()); break;
      case 2: {
        auto* k = new TKernelResampler(src.get());
        k->SetKernelClassName(n % 2 ? u"TLanczosKernel" : u"TMitchellKernel");
        break;
      }
    }
    // Blend mode is used on every fourth case, so both the blending and the opaque store paths are
    // compared.
    src->SetDrawMode(n % 4 == 1 ? TDrawMode::dmBlend : TDrawMode::dmOpaque);
    TBitmap32 fast, slow;
    for (TBitmap32* b : {&fast, &slow}) {
      b->SetSize(48, 40);
      b->Clear(0xFF204060);
    }
    Transform(&fast, src.get(), &t);
    // Turning off the global TransformFastPath sends the same call through the general pipeline.
    // It is switched back on so later code uses the fast path again.
    TransformFastPath = false;
    Transform(&slow, src.get(), &t);
    TransformFastPath = true;
    // All 1920 pixels must match bit for bit, not just nearly.
    for (Integer i = 0; i < 48 * 40; ++i)
      ASSERT_EQ(fast.Bits()[i], slow.Bits()[i]) << "case " << n << " pixel " << i;
  }
  src->ResetClipRect();
  // Both bilinear row loops agree.
  auto variants = rastertest::Variants(TransformsRegistry, FID_LINEARTRANSFORMROW);
  ASSERT_GE(variants.size(), 1u);
  std::vector<std::vector<TColor32>> rows;
  for (auto* v : variants) {
    rastertest::ForceVariant f(TransformsRegistry, v);
    std::vector<TColor32> out(300);
    src->ResetClipRect();
    // Start and step are in 16.16 units: x starts near -3 and moves about 2.64 per pixel, and y
    // starts near 2 and moves about 0.10. Over 300 pixels the row runs from left of the 37-wide
    // image, across it, and far past its right edge.
    LinearTransformRow(src.get(), -Fixed(3) + 777, Fixed(2) + 4321, 0x2A3B1, 0x1A00, 300, out.data());
    rows.push_back(out);
  }
  for (auto& r : rows) EXPECT_EQ(r, rows[0]);

  // Kernel tap rows: every variant gives the premultiplied weighted sums.
  std::uniform_int_distribution<int> px(0, 255), wt(-2048, 2048), len(1, 33);
  for (Integer n = 0; n < 500; ++n) {
    const Integer count = len(rng);
    std::vector<TColor32> c(size_t(count) + 1);
    std::vector<Integer> w(size_t(count) + 1);
    Int64 ref[4] = {};
    for (Integer i = 0; i < count; ++i) {
      // One case in three is fully opaque (alpha 255), and the rest have random alpha.
      const Cardinal a = n % 3 ? Cardinal(px(rng)) : 255;
      c[size_t(i)] = a << 24 | Cardinal(px(rng)) << 16 | Cardinal(px(rng)) << 8 | Cardinal(px(rng));
      w[size_t(i)] = wt(rng);
      // The reference premultiplies each colour channel by alpha with integer division by 255
      // before weighting, and channel 0 is the lowest byte. For example, channel 200 with alpha
      // 128 gives 100, which is then multiplied by the weight.
      for (Integer ch = 0; ch < 3; ++ch) ref[ch] += Int64((c[size_t(i)] >> (8 * ch) & 255) * a / 255) * w[size_t(i)];
      ref[3] += Int64(a) * w[size_t(i)];
    }
    for (auto* v : rastertest::Variants(TransformsRegistry, FID_KERNELROWTAPS)) {
      rastertest::ForceVariant f(TransformsRegistry, v);
      Integer sums[4];
      KernelRowTaps(c.data(), w.data(), count, sums);
      // Every variant must match the reference exactly on all four channels, alpha included.
      for (Integer ch = 0; ch < 4; ++ch) ASSERT_EQ(sums[ch], ref[ch]) << v->Name << " " << n;
    }
  }
}

TEST(Pix32_Transforms_qn, RotateAndScaleGolden) {
  auto src = TestImage(96, 64, false);
  new TLinearResampler(src.get());
  // Blended, so the outer colour beyond the picture leaves the white alone.
  src->SetDrawMode(TDrawMode::dmBlend);
  TBitmap32 dst;
  dst.SetSize(128, 96);
  dst.Clear(0xFFFFFFFF);
  TAffineTransformation t;
  t.SetSrcRect(FloatRect(src->BoundsRect()));
  // Moves the 96x64 source centre (48,32) to the origin, rotates 30 degrees and scales by 1.2
  // around it, then places it at the centre (64,48) of the 128x96 destination.
  t.Translate(-48, -32);
  t.Rotate(30);
  t.Scale(1.2f);
  t.Translate(64, 48);
  Transform(&dst, src.get(), &t);
  vcl::TScreenImage img;
  img.Width = 128;
  img.Height = 96;
  img.Pixels.assign(dst.Bits(), dst.Bits() + 128 * 96);
  qntest::ExpectMatchesGolden(img, "transform-rotate-scale", 2, 8);
}

TEST(Pix32_Transforms_qn, MappingCases) {
  TBitmap32 b;
  b.SetSize(5, 5);
  b.Clear(0xFF808080);
  Integer changes = 0;
  b.SetOnChange([&](TObject*) { ++changes; });
  // A rectangle of zero width changes nothing, so no change event fires.
  SetBorderTransparent(&b, TRect(2, 2, 2, 4));
  EXPECT_EQ(changes, 0);
  // A 1x1 rectangle has only one border pixel. Its alpha is cleared while its colour bits stay
  // 0x808080.
  SetBorderTransparent(&b, TRect(1, 1, 2, 2));
  EXPECT_EQ(b.GetPixel(1, 1), 0x00808080u);
  EXPECT_EQ(b.GetPixel(2, 1), 0xFF808080u);
  EXPECT_EQ(changes, 1);
  // The rectangle is clipped to the 5x5 bitmap, so its edge rows and columns turn transparent
  // while the inside keeps full alpha.
  SetBorderTransparent(&b, TRect(-3, 0, 9, 5));
  EXPECT_EQ(b.GetPixel(0, 3), 0x00808080u);
  EXPECT_EQ(b.GetPixel(4, 4), 0x00808080u);
  EXPECT_EQ(b.GetPixel(2, 2), 0xFF808080u);

  TProjectiveTransformation p;
  p.SetSrcRect(TFloatRect(10, 20, 110, 70));
  // Corners equal to the source rectangle's corners make the projective map the identity.
  p.SetX0(10), p.SetY0(20), p.SetX1(110), p.SetY1(20), p.SetX2(110), p.SetY2(70), p.SetX3(10), p.SetY3(70);
  ExpectPoint(p.Transform(TFloatPoint(33, 44)), 33, 44, 1e-2f);
  ExpectPoint(p.ReverseTransform(TFloatPoint(99, 21)), 99, 21, 1e-2f);
  p.SetX2(150);  // a true quadrilateral: forward then reverse returns
  const TFloatPoint q = p.Transform(TFloatPoint(60, 40));
  ExpectPoint(p.ReverseTransform(q), 60, 40, 0.05f);
  // The transformed bounds span the extreme corners: x from 10 to 150 and y from 20 to 70.
  EXPECT_TRUE(EqualRect(p.GetTransformedBounds(), TFloatRect(10, 20, 150, 70)));
  // Two corners collapse onto (10,20). The test asks only for finite output and for the
  // fixed-point reverse call to return.
  p.SetX2(10), p.SetY2(20), p.SetX1(10), p.SetY1(20);  // degenerate
  const TFloatPoint z = p.Transform(TFloatPoint(60, 40));
  EXPECT_TRUE(std::isfinite(z.X) && std::isfinite(z.Y));
  const TFixedPoint zf = p.ReverseTransform(TFixedPoint(Fixed(3), Fixed(4)));
  (void)zf;

  TTwirlTransformation tw;
  tw.SetSrcRect(TFloatRect(0, 0, 100, 50));
  tw.SetTwirl(0);
  ExpectPoint(tw.ReverseTransform(TFloatPoint(12, 34)), 12, 34, 1e-3f);
  const TFloatRect tb = tw.GetTransformedBounds();
  EXPECT_NEAR(tb.Right - tb.Left, 157.08f, 0.01f);
  EXPECT_NEAR(tb.Bottom - tb.Top, 157.08f, 0.01f);
  // A twirl supports only the reverse direction, and the forward call raises
  // ETransformNotImplemented.
  EXPECT_THROW(tw.Transform(TFloatPoint(1, 1)), ETransformNotImplemented);

  TFishEyeTransformation fe;
  fe.SetSrcRect(TFloatRect(0, 0, 100, 60));
  ExpectPoint(fe.ReverseTransform(TFloatPoint(50, 30)), 50, 30);
  ExpectPoint(fe.ReverseTransform(TFloatPoint(98, 2)), 98, 2);
  // A point 10 pixels right of the centre maps back to a source x nearer the centre, which is the
  // fish-eye magnifying its middle.
  const TFloatPoint in = fe.ReverseTransform(TFloatPoint(60, 30));
  EXPECT_GT(in.X, 50.5f);
  EXPECT_LT(in.X, 60);

  TPathTransformation path;
  path.SetSrcRect(TFloatRect(0, 0, 10, 10));
  // Without curves, the forward map raises ETransformError.
  EXPECT_THROW(path.Transform(TFloatPoint(1, 1)), ETransformError);
  path.SetTopCurve({TFloatPoint(0, 0), TFloatPoint(100, 20)});
  path.SetBottomCurve({TFloatPoint(0, 50)});
  // Source x = 5 is halfway across the 10-wide rectangle, so the top edge lands at the midpoint
  // (50,10) of the curve from (0,0) to (100,20).
  ExpectPoint(path.Transform(TFloatPoint(5, 0)), 50, 10);
  ExpectPoint(path.Transform(TFloatPoint(5, 10)), 0, 50);  // a one-point curve is that point

  TRemapTransformation rm;
  // SrcRect is checked before MappingRect, so each empty rectangle gives its own message in that
  // order.
  try {
    rm.ReverseTransform(TFloatPoint(1, 1));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"SrcRect is empty!");
  }
  rm.SetSrcRect(TFloatRect(0, 0, 10, 10));
  try {
    rm.ReverseTransform(TFloatPoint(1, 1));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"MappingRect is empty!");
  }
  rm.SetMappingRect(TFloatRect(0, 0, 10, 10));
  // An 11x11 map over the 10x10 mapping rectangle puts cell (5,5) at point (5,5). Its vector
  // (2,-1) sends that point back to (7,4), while zero cells leave points unchanged.
  rm.VectorMap()->SetSize(11, 11);
  rm.VectorMap()->SetFloatVector(5, 5, TFloatPoint(2, -1));
  ExpectPoint(rm.ReverseTransform(TFloatPoint(5, 5)), 7, 4);
  ExpectPoint(rm.ReverseTransform(TFloatPoint(1, 2)), 1, 2);
  EXPECT_FALSE(rm.HasTransformedBounds());

  // Twice vcmAdd doubles; vcmReplace twice is once; custom progression 0 .. 1.
  TAffineTransformation sh;
  sh.Translate(-2, 3);
  TVectorMap vm(4, 3);
  // The stored vector is the reverse mapping's offset, here (2,-3). Adding it twice gives (4,-6).
  RasterizeTransformation(&vm, &sh, vm.BoundsRect(), TVectorCombineMode::vcmAdd, nullptr);
  RasterizeTransformation(&vm, &sh, vm.BoundsRect(), TVectorCombineMode::vcmAdd, nullptr);
  EXPECT_EQ(vm.GetFixedVector(3, 2), TFixedPoint(Fixed(4), Fixed(-6)));
  RasterizeTransformation(&vm, &sh, vm.BoundsRect(), TVectorCombineMode::vcmReplace, nullptr);
  EXPECT_EQ(vm.GetFixedVector(1, 1), TFixedPoint(Fixed(2), Fixed(-3)));
  std::vector<TFixedPoint> prog;
  // One column over three rows gives three callbacks. Progress runs from 0 on the first row to
  // about 1.0 (0x10000) on the last, and X stays 0.
  RasterizeTransformation(&vm, &sh, TRect(1, 0, 2, 3), TVectorCombineMode::vcmCustom,
                          [&](const TFixedPoint&, const TFixedPoint& P, TFixedPoint&) { prog.push_back(P); });
  ASSERT_EQ(prog.size(), 3u);
  EXPECT_EQ(prog[0], TFixedPoint(0, 0));
  EXPECT_EQ(prog[2].X, 0);
  EXPECT_NEAR(prog[2].Y, 0x10000, 2);
}

TEST(Pix32_Transforms_qn, NestedTransformation) {
  TNestedTransformation n;
  // Add returns the new item, which is cast back to set its own matrix.
  auto* a = static_cast<TAffineTransformation*>(n.Add(TAffineTransformation::StaticClass()));
  auto* s = static_cast<TAffineTransformation*>(n.Add(TAffineTransformation::StaticClass()));
  // Items start as identities, built by their own constructor.
  ExpectPoint(n.Transform(TFloatPoint(3, 4)), 3, 4);
  a->Translate(1, 0);
  s->Scale(2);
  // Items apply in order: translate gives (2,0), then scale gives (4,0).
  ExpectPoint(n.Transform(TFloatPoint(1, 0)), 4, 0);
  ExpectPoint(n.ReverseTransform(TFloatPoint(4, 0)), 1, 0);
  // An inserted remap item comes with a vector map already made. Delete then restores the two-item
  // chain used below.
  n.Insert(0, TRemapTransformation::StaticClass());
  EXPECT_EQ(n.Count(), 3);
  EXPECT_NE(static_cast<TRemapTransformation*>(n.Items(0))->VectorMap(), nullptr);
  n.Delete(0);
  TNestedTransformation empty;
  // A nested transformation with no items maps each point to itself.
  ExpectPoint(empty.ReverseTransform(TFloatPoint(7, 8)), 7, 8);

  // Random chains: the reverse undoes the forward.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> d(-1, 1);
  for (Integer k = 0; k < 50; ++k) {
    TNestedTransformation c;
    for (Integer i = 0; i < 3; ++i) {
      auto* t = static_cast<TAffineTransformation*>(c.Add(TAffineTransformation::StaticClass()));
      t->Rotate(d(rng) * 90);
      t->Scale(1.2f + d(rng) * 0.5f);
      t->Translate(d(rng) * 20, d(rng) * 20);
    }
    const TFloatPoint p(d(rng) * 50, d(rng) * 50);
    ExpectPoint(c.ReverseTransform(c.Transform(p)), p.X, p.Y, 1e-2f);
  }

  // Drawing through [translate, scale] equals drawing through the product.
  auto src = TestImage(24, 18, false);
  TAffineTransformation single;
  single.SetSrcRect(FloatRect(src->BoundsRect()));
  single.Translate(1, 0);
  single.Scale(2);
  n.SetSrcRect(FloatRect(src->BoundsRect()));
  TBitmap32 x, y;
  for (TBitmap32* b : {&x, &y}) {
    b->SetSize(60, 40);
    b->Clear(0);
  }
  TRegularRasterizer r;
  Transform(&x, src.get(), &single, &r);
  // The nested class reports no bounds of its own: draw over the whole area.
  Transform(&y, src.get(), &n, &r);
  // The source, shifted 1 and scaled 2, covers x 2..49 and y 0..35, so exactly that area is
  // compared.
  for (Integer yy = 0; yy < 36; ++yy)
    for (Integer xx = 2; xx < 50; ++xx) ASSERT_EQ(x.GetPixel(xx, yy), y.GetPixel(xx, yy)) << xx << "," << yy;
}

}  // namespace t_pix32_transform_render_test
