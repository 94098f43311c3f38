// Region algebra against simple references.
#include <gtest/gtest.h>

#include <random>

#include "tests/platform/gdi/GdiTestSupport.h"

namespace t_gdi_region_test {

using namespace vcl;

namespace {

// Owns one region handle and deletes it when the scope ends; copying is deleted so no handle is
// freed twice. The HRGN conversion lets a TRgn be passed straight to the GDI calls.
struct TRgn {
  HRGN H;
  explicit TRgn(HRGN h) : H(h) {}
  ~TRgn() { DeleteObject(H); }
  TRgn(const TRgn&) = delete;
  TRgn& operator=(const TRgn&) = delete;
  operator HRGN() const { return H; }
};

// PtInRegion returns an int, so it is turned into a bool here; ASSERT_EQ can then compare it with
// a bool reference.
bool In(HRGN r, int x, int y) { return PtInRegion(r, x, y) != 0; }

// Pixel (x, y) by pixel centres: crossings at height y of half-open edges
// lying at or left of x.
bool PolygonReference(const std::vector<POINT>& pts, int fillMode, int x, int y) {
  int crossings = 0, winding = 0;
  size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    POINT a = pts[i], b = pts[(i + 1) % n];
    // Horizontal edges never cross a row, so they add nothing to either count.
    if (a.Y == b.Y) continue;
    // Direction is taken before the swap below, so the winding sign still follows the edge's drawn
    // order after its endpoints are sorted by Y.
    int dir = a.Y < b.Y ? 1 : -1;
    if (a.Y > b.Y) std::swap(a, b);
    // Each edge covers Y in [a.Y, b.Y), so a vertex shared by two edges is counted once and not
    // twice.
    if (y < a.Y || y >= b.Y) continue;
    // crossing x = a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y) <= x, exactly
    Int64 lhs = Int64(a.X) * (b.Y - a.Y) + Int64(y - a.Y) * (b.X - a.X);
    // Both sides are multiplied by b.Y - a.Y, which is positive after the swap, so the comparison
    // keeps its sense and no division rounds. For a=(0,0), b=(4,8), y=2: lhs = 2*4 = 8, and at x=1
    // the right side is also 8, so the crossing at x=1 counts.
    if (lhs <= Int64(x) * (b.Y - a.Y)) {
      ++crossings;
      winding += dir;
    }
  }
  // ALTERNATE fills on an odd number of crossings, and WINDING fills on any nonzero signed sum.
  return fillMode == ALTERNATE ? (crossings & 1) : winding != 0;
}

}  // namespace

TEST(Platform_GdiRegion, RoundRectRowsAreSymmetricAndEdgesExclusive) {
  std::mt19937 rng(7);
  for (int i = 0; i < 60; ++i) {
    // Corner sizes reach up to 49, beyond the box size, so corners that overrun the rectangle are
    // covered too.
    int w = 1 + int(rng() % 40), h = 1 + int(rng() % 40), ew = int(rng() % 50), eh = int(rng() % 50);
    TRgn r(CreateRoundRectRgn(5, 6, 5 + w, 6 + h, ew, eh));
    SCOPED_TRACE(testing::Message() << w << "x" << h << " corner " << ew << "x" << eh);
    RECT box;
    ASSERT_NE(GetRgnBox(r, &box), ERROR);
    // Rounded corners do not shrink the bounding box: it stays the requested rectangle.
    EXPECT_EQ(box, TRect(5, 6, 5 + w, 6 + h));
    for (int y = 6; y < 6 + h; ++y) {
      int first = -1, last = -1, count = 0;
      for (int x = 5; x < 5 + w; ++x)
        if (In(r, x, y)) {
          if (first < 0) first = x;
          last = x;
          ++count;
        }
      ASSERT_GT(count, 0);
      // The count equals the span only when the row's pixels form one gap-free run.
      EXPECT_EQ(count, last - first + 1);        // one run per row
      EXPECT_EQ(first - 5, 5 + w - 1 - last);    // symmetric left/right
      // Row y maps to its mirror; with h=10, row 6 maps to 15.
      int mirror = 6 + h - 1 - (y - 6);          // and top/bottom
      EXPECT_EQ(In(r, first, mirror), true);
      EXPECT_FALSE(In(r, first - 1, mirror));
    }
    // The right and bottom coordinates lie outside the region.
    EXPECT_FALSE(In(r, 5 + w, 6 + h / 2));
    EXPECT_FALSE(In(r, 5 + w / 2, 6 + h));
  }
}

TEST(Platform_GdiRegion, XorIsUnionMinusIntersection) {
  std::mt19937 rng(11);
  for (int i = 0; i < 40; ++i) {
    auto rnd = [&](int n) { return int(rng() % unsigned(n)); };
    // Odd rounds use an ellipse and even rounds a rectangle, each against a random rounded
    // rectangle.
    TRgn a(i % 2 ? CreateEllipticRgn(rnd(20), rnd(20), 20 + rnd(30), 20 + rnd(30))
                 : CreateRectRgn(rnd(20), rnd(20), 20 + rnd(30), 20 + rnd(30)));
    TRgn b(CreateRoundRectRgn(rnd(30), rnd(30), 25 + rnd(25), 25 + rnd(25), rnd(20), rnd(20)));
    // CombineRgn writes into an existing region, so each destination starts as an empty one.
    TRgn x(CreateRectRgn(0, 0, 0, 0)), u(CreateRectRgn(0, 0, 0, 0)), n(CreateRectRgn(0, 0, 0, 0)),
        d(CreateRectRgn(0, 0, 0, 0));
    CombineRgn(x, a, b, RGN_XOR);
    CombineRgn(u, a, b, RGN_OR);
    CombineRgn(n, a, b, RGN_AND);
    CombineRgn(d, u, n, RGN_DIFF);
    EXPECT_TRUE(EqualRgn(x, d));
    // The grid starts at -1 and passes 49, the largest coordinate used, so it also samples points
    // outside both shapes.
    for (int y = -1; y < 52; y += 3)
      for (int xx = -1; xx < 52; xx += 2) {
        bool pa = In(a, xx, y), pb = In(b, xx, y);
        ASSERT_EQ(In(x, xx, y), pa != pb);
        ASSERT_EQ(In(u, xx, y), pa || pb);
        ASSERT_EQ(In(n, xx, y), pa && pb);
      }
  }
}

TEST(Platform_GdiRegion, ResultCodesAndEdges) {
  TRgn a(CreateRectRgn(0, 0, 10, 10)), b(CreateRectRgn(20, 0, 30, 10)), r(CreateRectRgn(0, 0, 0, 0));
  // The rectangles are disjoint, so AND is empty, OR and XOR give two rectangles, and DIFF leaves
  // a whole.
  EXPECT_EQ(CombineRgn(r, a, b, RGN_AND), NULLREGION);
  EXPECT_EQ(CombineRgn(r, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(CombineRgn(r, a, b, RGN_XOR), COMPLEXREGION);
  EXPECT_EQ(CombineRgn(r, a, b, RGN_DIFF), SIMPLEREGION);
  EXPECT_EQ(CombineRgn(r, a, nullptr, RGN_COPY), SIMPLEREGION);
  // RGN_COPY ignores the second source, but RGN_OR with no second source fails.
  EXPECT_EQ(CombineRgn(r, a, nullptr, RGN_OR), ERROR);
  // Left and top edges belong to a region, right and bottom do not.
  EXPECT_TRUE(In(a, 0, 0));
  EXPECT_TRUE(In(a, 9, 0));
  EXPECT_FALSE(In(a, 10, 0));
  EXPECT_FALSE(In(a, 0, 10));
  EXPECT_FALSE(In(a, -1, 5));
  // `in` shares pixel (9,9) with a; `out` touches a only at its excluded corner.
  RECT in{9, 9, 12, 12}, out{10, 10, 12, 12};
  EXPECT_TRUE(RectInRegion(a, &in));
  EXPECT_FALSE(RectInRegion(a, &out));
  EXPECT_EQ(OffsetRgn(a, 5, -5), SIMPLEREGION);
  RECT box;
  GetRgnBox(a, &box);
  EXPECT_EQ(box, TRect(5, -5, 15, 5));
  SetRectRgn(a, 10, 10, 0, 0);  // normalised
  GetRgnBox(a, &box);
  EXPECT_EQ(box, TRect(0, 0, 10, 10));
  // A zero-width rectangle makes an empty region whose box is all zero.
  TRgn e(CreateRectRgn(5, 5, 5, 20));
  EXPECT_EQ(GetRgnBox(e, &box), NULLREGION);
  EXPECT_EQ(box, TRect());
}

TEST(Platform_GdiRegion, PolygonRegionsMatchTheCrossingRule) {
  std::mt19937 rng(3);
  for (int i = 0; i < 30; ++i) {
    // Three to eight random vertices, which often cross each other, so ALTERNATE and WINDING
    // disagree.
    std::vector<POINT> pts(3 + rng() % 6);
    for (auto& p : pts) p = {int(rng() % 40), int(rng() % 40)};
    for (int mode : {ALTERNATE, WINDING}) {
      TRgn r(CreatePolygonRgn(pts.data(), int(pts.size()), mode));
      for (int y = -1; y < 41; ++y)
        for (int x = -1; x < 41; ++x)
          ASSERT_EQ(In(r, x, y), PolygonReference(pts, mode, x, y)) << "polygon " << i << " mode " << mode << " at " << x << "," << y;
    }
  }
  // Two polygons, the second inside the first: a hole with ALTERNATE, filled with WINDING.
  POINT two[8] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
  // Two rings of four points each, both drawn clockwise, so inside the inner ring the winding is 2
  // while the crossing count is even.
  int counts[2] = {4, 4};
  TRgn alt(CreatePolyPolygonRgn(two, counts, 2, ALTERNATE)), wind(CreatePolyPolygonRgn(two, counts, 2, WINDING));
  EXPECT_FALSE(In(alt, 10, 10));
  EXPECT_TRUE(In(wind, 10, 10));
  EXPECT_TRUE(In(alt, 2, 2));
  // A fill mode that is neither ALTERNATE nor WINDING is refused.
  EXPECT_EQ(CreatePolygonRgn(two, 4, 7), nullptr);
}

TEST(Platform_GdiRegion, EllipticRegionIsTheDrawnEllipse) {
  TRgn r(CreateEllipticRgn(1, 1, 6, 6));
  const char* rows[5] = {".###.", "#####", "#####", "#####", ".###."};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(In(r, x + 1, y + 1), rows[y][x] == '#') << x << "," << y;
  // The background has alpha 0xFF; drawing writes 0x00FFFFFF, so a pixel equal to that was touched
  // by Ellipse.
  gditest::TDib dib(40, 30, 0xFF000000u);
  SelectObject(dib.DC, GetStockObject(WHITE_PEN));
  SelectObject(dib.DC, GetStockObject(WHITE_BRUSH));
  Ellipse(dib.DC, 3, 2, 36, 27);
  TRgn e(CreateEllipticRgn(3, 2, 36, 27));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) EXPECT_EQ(In(e, x, y), dib.At(x, y) == 0x00FFFFFFu) << x << "," << y;
}

TEST(Platform_GdiRegion, RegionDataRoundTripAndBadData) {
  TRgn a(CreateEllipticRgn(0, 0, 30, 20));
  DWORD size = GetRegionData(a, 0, nullptr);
  ASSERT_GT(size, sizeof(RGNDATAHEADER));
  // Rounding up to whole uint64_t words aligns RGNDATA to 8 bytes; a size of 100 gives 13 words,
  // which is 104 bytes.
  std::vector<uint64_t> buf((size + 7) / 8);
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  // A buffer one byte short is refused with 0.
  EXPECT_EQ(GetRegionData(a, size - 1, data), 0u);
  ASSERT_EQ(GetRegionData(a, size, data), size);
  EXPECT_EQ(data->rdh.nCount, (size - sizeof(RGNDATAHEADER)) / sizeof(RECT));
  EXPECT_EQ(data->rdh.rcBound, TRect(0, 0, 30, 20));
  TRgn b(ExtCreateRegion(nullptr, size, data));
  ASSERT_NE(b.H, nullptr);
  EXPECT_TRUE(EqualRgn(a, b));
  // A count that does not fit the buffer, a wrong header size or type.
  EXPECT_EQ(ExtCreateRegion(nullptr, size - 16, data), nullptr);
  data->rdh.nCount = 0x7FFFFFFF;
  EXPECT_EQ(ExtCreateRegion(nullptr, size, data), nullptr);
  data->rdh.nCount = 1;
  data->rdh.dwSize = 12;
  EXPECT_EQ(ExtCreateRegion(nullptr, size, data), nullptr);
  // Four bytes cannot even hold the header.
  EXPECT_EQ(ExtCreateRegion(nullptr, 4, data), nullptr);
}

TEST(Platform_GdiRegion, FillFrameAndInvertRegions) {
  gditest::TDib dib(20, 20, 0xFF000000u);
  TRgn r(CreateRectRgn(2, 2, 12, 10));
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // The frame is 2 wide and 1 high, so only the inner rectangle 4..10 by 3..9 is left untouched.
  FrameRgn(dib.DC, r, red, 2, 1);
  auto changed = dib.Changed(0xFF000000u);
  auto inner = gditest::RectSet(4, 3, 10, 9);
  auto all = gditest::RectSet(2, 2, 12, 10);
  for (auto& p : all) EXPECT_EQ(changed.count(p) == 1, inner.count(p) == 0) << p.first << "," << p.second;
  EXPECT_EQ(changed.size(), all.size() - inner.size());
  InvertRgn(dib.DC, r);
  // Inversion flips all four bytes: red 0x00FF0000 becomes 0xFF00FFFF, and black 0xFF000000
  // becomes 0x00FFFFFF.
  EXPECT_EQ(dib.At(2, 2), 0xFF00FFFFu);
  EXPECT_EQ(dib.At(5, 5), 0x00FFFFFFu);
  // The viewport origin moves the region by 5 in each direction, to 7..17 by 7..15, so (16,14) is
  // its last pixel.
  SetViewportOrgEx(dib.DC, 5, 5, nullptr);
  FillRgn(dib.DC, r, red);
  EXPECT_EQ(dib.At(7, 7), 0x00FF0000u);
  EXPECT_EQ(dib.At(16, 14), 0x00FF0000u);
  EXPECT_EQ(dib.At(17, 14), 0xFF000000u);
  EXPECT_EQ(dib.At(16, 15), 0xFF000000u);
  DeleteObject(red);
}

// A region's frame: its pixels with one outside it up to width across or
// height up or down; as wide as the device space, the whole region.
TEST(Platform_GdiRegion, FrameRgnIsThePixelsNearTheOutside) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  TRgn shape(CreateEllipticRgn(3, 2, 30, 25));
  TRgn notch(CreateRectRgn(10, 0, 16, 12));
  // The notch cuts into the ellipse from the top, making a concave shape with inner corners.
  CombineRgn(shape, shape, notch, RGN_DIFF);
  for (auto [w, h] : {std::pair{1, 1}, {3, 0}, {0, 5}, {4, 7}, {13, 2}, {40, 40}}) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    gditest::TDib dib(34, 28, 0xFF000000u);
    FrameRgn(dib.DC, shape, red, w, h);
    for (int y = 0; y < 28; ++y)
      for (int x = 0; x < 34; ++x) {
        bool rim = false;
        if (PtInRegion(shape, x, y)) {
          // A pixel is rim if any pixel up to w to either side, or h above or below, lies outside
          // the shape.
          for (int d = -w; d <= w; ++d) rim = rim || !PtInRegion(shape, x + d, y);
          for (int d = -h; d <= h; ++d) rim = rim || !PtInRegion(shape, x, y + d);
        }
        ASSERT_EQ(dib.At(x, y) == 0x00FF0000u, rim) << x << "," << y;
      }
  }
  gditest::TDib dib(20, 20, 0xFF000000u);
  // A region and widths of 2^27 reach far past the 20x20 bitmap, so every one of its 400 pixels
  // must be framed.
  TRgn huge(CreateRectRgn(-(1 << 27), -(1 << 27), 1 << 27, 1 << 27));
  EXPECT_TRUE(FrameRgn(dib.DC, huge, red, 1 << 27, 1 << 27));
  EXPECT_EQ(dib.Changed(0xFF000000u).size(), 400u);
  DeleteObject(red);
}

}  // namespace t_gdi_region_test
