// Exact pixel sets of the classic figures, pens and the alpha rule.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/gdi/GdiInternal.h"
#include "platform/vcl/ExtCtrls.h"
#include "tests/platform/gdi/GdiTestSupport.h"

namespace t_gdi_draw_test {

using namespace vcl;
using namespace gditest;

namespace {

// Checks the exact pixels that the GDI layer paints for rectangles, ellipses, round rects,
// polygons, lines, arcs and styled or wide pens, and also raster ops, brushes, DC state, clipping,
// object lifetime and huge coordinates. Most tests go through Draw, which paints on a TDib filled
// with kBack using a red pen and a blue brush, then sorts every changed pixel by its exact 32-bit
// value into pen, brush or other sets. Union, Minus, FromRows and Symmetric build expected shapes
// and check mirror symmetry. Drawn pixels carry a zero alpha byte while kBack is opaque, so every
// exact comparison also checks the alpha rule. Some tests reset gdi::DrawWork() before a draw and
// read LineSteps afterwards to bound the work a clipped or far-off line costs.
constexpr uint32_t kBack = 0xFF102030u;  // opaque background
constexpr COLORREF kPenColor = RGB(255, 0, 0), kBrushColor = RGB(0, 0, 255);
// Drawing leaves colours with a zero alpha byte, so these are the exact values the red pen and the
// blue brush produce in the DIB. kBack's 0xFF alpha keeps untouched pixels distinct from both.
constexpr uint32_t kPenPixel = 0x00FF0000u, kBrushPixel = 0x000000FFu;

using TPixels = std::set<std::pair<int, int>>;

// Changed pixels grouped by value: Pen holds kPenPixel, Brush holds kBrushPixel, and Other holds
// anything else that differs from kBack, such as a blended or wrongly coloured pixel.
struct TPainted {
  TPixels Pen, Brush, Other;
};

// Draws with a red pen (style, width) and a blue brush and sorts the touched pixels.
TPainted Draw(int w, int h, int penStyle, int penWidth, const std::function<void(HDC)>& f) {
  // The pen and brush are selected before f runs, and the previous objects are put back before
  // deletion, so neither is deleted while it is still selected in the DC.
  TDib dib(w, h, kBack);
  HPEN pen = CreatePen(penStyle, penWidth, kPenColor);
  HBRUSH brush = CreateSolidBrush(kBrushColor);
  HGDIOBJ op = SelectObject(dib.DC, pen), ob = SelectObject(dib.DC, brush);
  f(dib.DC);
  SelectObject(dib.DC, op);
  SelectObject(dib.DC, ob);
  DeleteObject(pen);
  DeleteObject(brush);
  TPainted p;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = dib.At(x, y);
      // Only pixels that differ from the background are sorted. A pixel that matches neither
      // colour exactly, alpha included, lands in Other.
      if (v == kBack) continue;
      (v == kPenPixel ? p.Pen : v == kBrushPixel ? p.Brush : p.Other).insert({x, y});
    }
  return p;
}

// Copies a and adds the points of b; duplicates collapse because the result is a set.
TPixels Union(const TPixels& a, const TPixels& b) {
  TPixels r = a;
  r.insert(b.begin(), b.end());
  return r;
}

// Set difference: for example, Minus({(1,1),(2,2)}, {(2,2)}) is {(1,1)}.
TPixels Minus(const TPixels& a, const TPixels& b) {
  TPixels r;
  for (auto& p : a)
    if (!b.count(p)) r.insert(p);
  return r;
}

// Turns a small picture into a pixel set: each '#' at column x of the k-th row becomes (x0 + x, y0
// + k), and any other character is empty. For example, {".#", "#."} at (1,1) gives (2,1) and
// (1,2).
TPixels FromRows(std::initializer_list<const char*> rows, int x0 = 0, int y0 = 0) {
  TPixels s;
  int y = y0;
  for (const char* r : rows) {
    for (int x = 0; r[x]; ++x)
      if (r[x] == '#') s.insert({x0 + x, y});
    ++y;
  }
  return s;
}

// True when mirroring s across the vertical and the horizontal centre of the half-open box [l,r) x
// [t,b) gives s again. x maps to l + r - 1 - x, so in the box 3..8 column 3 maps to 7. Both
// mirrors are checked for each point, and an empty set counts as symmetric.
bool Symmetric(const TPixels& s, int l, int t, int r, int b) {
  for (auto& p : s) {
    if (!s.count({l + r - 1 - p.first, p.second})) return false;
    if (!s.count({p.first, t + b - 1 - p.second})) return false;
  }
  return true;
}

}  // namespace

TEST(Platform_Gdi, RectangleLeavesOutRightAndBottomAndNullPenShrinksIt) {
  auto p = Draw(12, 10, PS_SOLID, 1, [](HDC dc) { Rectangle(dc, 2, 2, 8, 6); });
  // Right and bottom are exclusive: corners (2,2)-(8,6) paint columns 2..7 and rows 2..5. The
  // 1-pixel pen takes the outer ring, which leaves the brush columns 3..6 and rows 3..4.
  EXPECT_EQ(Union(p.Pen, p.Brush), RectSet(2, 2, 8, 6));
  // The brush must not overlap the outline; with Other empty as well, every pixel in the box is
  // either pen or brush.
  EXPECT_EQ(p.Brush, RectSet(3, 3, 7, 5));
  EXPECT_TRUE(p.Other.empty());
  // With PS_NULL the fill loses its right column and bottom row, covering columns 2..6 and rows
  // 2..4, and no pen pixel is drawn at all.
  auto n = Draw(12, 10, PS_NULL, 1, [](HDC dc) { Rectangle(dc, 2, 2, 8, 6); });
  EXPECT_TRUE(n.Pen.empty());
  EXPECT_EQ(n.Brush, RectSet(2, 2, 7, 5));
  // Swapped corners draw the same figure.
  auto s = Draw(12, 10, PS_SOLID, 1, [](HDC dc) { Rectangle(dc, 8, 6, 2, 2); });
  // The corners are normalised before drawing, so (8,6)-(2,2) yields the same outline.
  EXPECT_EQ(s.Pen, p.Pen);
}

TEST(Platform_Gdi, EllipseHasTheClassicShape) {
  auto p = Draw(8, 8, PS_SOLID, 1, [](HDC dc) { Ellipse(dc, 1, 1, 6, 6); });
  // A 5x5 box gives a disc without its four corner pixels; the one-pixel outline leaves the inner
  // 3x3 square, columns and rows 2..4, to the brush.
  EXPECT_EQ(Union(p.Pen, p.Brush), FromRows({".###.", "#####", "#####", "#####", ".###."}, 1, 1));
  EXPECT_EQ(p.Brush, RectSet(2, 2, 5, 5));
  // Odd and even sizes from 3 to 31, each as a square and as a flattened box of height size / 2 +
  // 2 (for size 10 that height is 7), so both circles and narrow ellipses are covered.
  for (int size : {3, 4, 7, 10, 15, 24, 31}) {
    for (int h : {size, size / 2 + 2}) {
      auto e = Draw(40, 40, PS_SOLID, 1, [&](HDC dc) { Ellipse(dc, 3, 4, 3 + size, 4 + h); });
      TPixels all = Union(e.Pen, e.Brush);
      SCOPED_TRACE(testing::Message() << size << "x" << h);
      // Symmetry is checked about the half-open box 3..3+size by 4..4+h, the same box that was
      // passed to Ellipse.
      EXPECT_TRUE(Symmetric(all, 3, 4, 3 + size, 4 + h));
      // It touches every side of its box and stays inside it.
      int minX = 99, maxX = -1, minY = 99, maxY = -1;
      for (auto& q : all) {
        minX = std::min(minX, q.first), maxX = std::max(maxX, q.first);
        minY = std::min(minY, q.second), maxY = std::max(maxY, q.second);
      }
      // The extremes must hit the first and last pixel of the box on each side; for size 7 the
      // columns run 3..9.
      EXPECT_EQ(minX, 3);
      EXPECT_EQ(maxX, 3 + size - 1);
      EXPECT_EQ(minY, 4);
      EXPECT_EQ(maxY, 4 + h - 1);
      // The outline is the border: every pen pixel has a 4-neighbour outside,
      // every brush pixel has none.
      for (auto& q : e.Pen) {
        // Counts the 4-neighbours that fall outside the figure. A pen pixel with none would be
        // buried inside the shape, which would mean an outline thicker than one pixel.
        int out = 0;
        for (auto d : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          out += !all.count({q.first + d.first, q.second + d.second});
        EXPECT_GT(out, 0);
      }
      for (auto& q : e.Brush)
        for (auto d : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          EXPECT_TRUE(all.count({q.first + d.first, q.second + d.second}));
      // With the null pen the figure is one pixel smaller each way.
      auto n = Draw(40, 40, PS_NULL, 1, [&](HDC dc) { Ellipse(dc, 3, 4, 3 + size, 4 + h); });
      // With the null pen the fill must be symmetric in the box shrunk by one pixel at the right
      // and bottom; for size 7 the columns run 3..8 instead of 3..9.
      EXPECT_TRUE(Symmetric(n.Brush, 3, 4, 3 + size - 1, 4 + h - 1));
      // Nothing may reach the dropped last column or row of the original box.
      for (auto& q : n.Brush) EXPECT_TRUE(q.first < 3 + size - 1 && q.second < 4 + h - 1);
    }
  }
}

TEST(Platform_Gdi, RoundRectCutsItsCornersSymmetrically) {
  auto p = Draw(30, 30, PS_SOLID, 1, [](HDC dc) { RoundRect(dc, 2, 3, 22, 17, 8, 6); });
  TPixels all = Union(p.Pen, p.Brush);
  // The corner cuts must match left to right and top to bottom in the 20 by 14 box.
  EXPECT_TRUE(Symmetric(all, 2, 3, 22, 17));
  // The box corner (2,3) is cut away, while the middles of the top edge (12,3) and the left edge
  // (2,10) stay. The bottom-right pixel (21,16) is also cut.
  EXPECT_FALSE(all.count({2, 3}));
  EXPECT_TRUE(all.count({12, 3}));
  EXPECT_TRUE(all.count({2, 10}));
  EXPECT_TRUE(all.count({21, 16}) == 0);
  // Without a corner ellipse it is the rectangle.
  auto r = Draw(30, 30, PS_SOLID, 1, [](HDC dc) { RoundRect(dc, 2, 3, 22, 17, 0, 0); });
  auto q = Draw(30, 30, PS_SOLID, 1, [](HDC dc) { Rectangle(dc, 2, 3, 22, 17); });
  // A zero-sized corner ellipse degenerates to Rectangle for both the outline and the fill.
  EXPECT_EQ(r.Pen, q.Pen);
  EXPECT_EQ(r.Brush, q.Brush);
  // Its filled shape is the round-rect region's.
  HRGN rgn = CreateRoundRectRgn(2, 3, 22, 17, 8, 6);
  // Every pixel of the 30x30 DIB, inside and outside the figure, must agree with the region. So
  // the pen and brush together cover exactly CreateRoundRectRgn's shape with the same arguments.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) EXPECT_EQ(bool(PtInRegion(rgn, x, y)), bool(all.count({x, y}))) << x << "," << y;
  DeleteObject(rgn);
}

TEST(Platform_Gdi, PolygonFillModes) {
  // A right triangle: rows shrink by one, right and bottom edges left out.
  POINT tri[3] = {{0, 0}, {8, 0}, {0, 8}};
  auto t = Draw(12, 12, PS_NULL, 1, [&](HDC dc) { Polygon(dc, tri, 3); });
  // Row y spans columns 0..7 - y. The hypotenuse from (8,0) to (0,8) is a right edge, so its
  // pixels are left out, which gives 8 + 7 + ... + 1 = 36 pixels.
  TPixels expect;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8 - y; ++x) expect.insert({x, y});
  EXPECT_EQ(t.Brush, expect);
  // With a pen the outline covers the vertices and the edges.
  auto o = Draw(12, 12, PS_SOLID, 1, [&](HDC dc) { Polygon(dc, tri, 3); });
  // The three corners and (4,4), the midpoint of the hypotenuse, must be on the outline.
  for (auto v : {std::pair{0, 0}, {8, 0}, {0, 8}, {4, 4}}) EXPECT_TRUE(o.Pen.count(v));

  // A five-pointed star drawn as one self-crossing path. Its inner pentagon is enclosed twice, so
  // ALTERNATE leaves it empty while WINDING fills it; the tips, such as (20,4), are enclosed once
  // and filled in both modes.
  POINT star[5] = {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}};
  auto alt = Draw(41, 40, PS_NULL, 1, [&](HDC dc) {
    SetPolyFillMode(dc, ALTERNATE);
    Polygon(dc, star, 5);
  });
  auto wind = Draw(41, 40, PS_NULL, 1, [&](HDC dc) {
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, star, 5);
  });
  EXPECT_FALSE(alt.Brush.count({20, 20}));
  EXPECT_TRUE(wind.Brush.count({20, 20}));
  EXPECT_TRUE(alt.Brush.count({20, 4}));
  EXPECT_TRUE(wind.Brush.count({20, 4}));
  // Everything the ALTERNATE mode fills, WINDING fills too.
  for (auto& q : alt.Brush) EXPECT_TRUE(wind.Brush.count(q));
  // The pentagon in the middle is the only difference.
  TPixels diff = Minus(wind.Brush, alt.Brush);
  // The extra pixels must form a real area, more than 50 of them, and lie in rows 14..29 around
  // the centre.
  EXPECT_GT(diff.size(), 50u);
  for (auto& q : diff) EXPECT_TRUE(q.second >= 14 && q.second < 30);
}

TEST(Platform_Gdi, LineToLeavesOutItsLastPoint) {
  // The assertion runs inside the draw callback, while the DC still holds the position set by
  // LineTo.
  auto h = Draw(10, 10, PS_SOLID, 1, [](HDC dc) {
    MoveToEx(dc, 1, 1, nullptr);
    LineTo(dc, 6, 1);
    POINT p;
    GetCurrentPositionEx(dc, &p);
    EXPECT_EQ(p, TPoint(6, 1));
  });
  // The horizontal line from x = 1 to x = 6 paints columns 1..5, and the end point (6,1) is left
  // out.
  EXPECT_EQ(h.Pen, RectSet(1, 1, 6, 2));
  auto d = Draw(10, 10, PS_SOLID, 1, [](HDC dc) {
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 4, 4);
  });
  // A 45-degree line steps one pixel diagonally per unit, and (4,4) is not painted.
  EXPECT_EQ(d.Pen, (TPixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
  // Steep and shallow lines in every direction: one pixel per step of the
  // major axis, 8-connected, starting at the start point.
  for (auto e : {std::pair{9, 3}, {3, 9}, {-7, 2}, {-2, -9}, {5, -8}, {0, -6}}) {
    auto l = Draw(30, 30, PS_SOLID, 1, [&](HDC dc) {
      MoveToEx(dc, 15, 15, nullptr);
      LineTo(dc, 15 + e.first, 15 + e.second);
    });
    // The pixel count equals the longer offset. For (9,3) the major axis is x, giving 9 pixels
    // with the start included and the end left out; (-2,-9) gives 9 along y.
    EXPECT_EQ(int(l.Pen.size()), std::max(std::abs(e.first), std::abs(e.second)));
    EXPECT_TRUE(l.Pen.count({15, 15}));
    EXPECT_FALSE(l.Pen.count({15 + e.first, 15 + e.second}));
  }
  // A line and its reverse cover the same pixels, apart from the end left out.
  std::mt19937 rng(9);
  // The fixed seed 9 makes the 200 random segments and clip boxes the same on every run.
  for (int i = 0; i < 200; ++i) {
    TPoint a(int(rng() % 30), int(rng() % 30)), b(int(rng() % 30), int(rng() % 30));
    // Zero-length segments are skipped.
    if (a == b) continue;
    auto fwd = Draw(30, 30, PS_SOLID, 1, [&](HDC dc) {
      MoveToEx(dc, a.X, a.Y, nullptr);
      LineTo(dc, b.X, b.Y);
    });
    auto back = Draw(30, 30, PS_SOLID, 1, [&](HDC dc) {
      MoveToEx(dc, b.X, b.Y, nullptr);
      LineTo(dc, a.X, a.Y);
    });
    // Each direction leaves out its own last point, so adding that point back gives both sets the
    // full segment. Equality then means both directions choose the same pixel at every rounding
    // tie.
    fwd.Pen.insert({b.X, b.Y});
    back.Pen.insert({a.X, a.Y});
    ASSERT_EQ(fwd.Pen, back.Pen) << a.X << "," << a.Y << " - " << b.X << "," << b.Y;
    // Clipped, a line (dashed too) covers there the pixels of the whole
    // line, in no more steps than the clip box is long.
    TRect c(int(rng() % 20), int(rng() % 20), 0, 0);
    // The clip box is 1..10 pixels wide and high, with its top-left corner at 0..19. For example,
    // Left 4 plus 1 + 6 gives Right 11.
    c.Right = c.Left + 1 + int(rng() % 10), c.Bottom = c.Top + 1 + int(rng() % 10);
    // Odd iterations use the dash pattern and even ones dash-dot, so both styles meet clipping.
    int style = i % 2 ? PS_DASH : PS_DASHDOT;
    Int64 steps = 0;
    auto line = [&](bool clip) {
      return Draw(30, 30, style, 1, [&](HDC dc) {
        if (clip) IntersectClipRect(dc, c.Left, c.Top, c.Right, c.Bottom);
        // The counter is reset after the clip is set and before MoveToEx, so it counts only the
        // work of this LineTo.
        gdi::DrawWork() = {};
        MoveToEx(dc, a.X, a.Y, nullptr);
        LineTo(dc, b.X, b.Y);
        steps = gdi::DrawWork().LineSteps;
      }).Pen;
    };
    // The declarators run in order, so steps holds the count from the clipped draw, which runs
    // second.
    TPixels whole = line(false), cut = line(true);
    // Minus(whole, Minus(whole, box)) is whole intersected with box. The clipped line must keep
    // exactly the unclipped pixels inside the clip, including the dash phase, so clipping must not
    // restart the pattern at the clip edge.
    ASSERT_EQ(cut, Minus(whole, Minus(whole, RectSet(c.Left, c.Top, c.Right, c.Bottom))));
    // The work is bounded by the longer side of the clip box plus 2, however long the segment is;
    // for example, a 3x7 box allows 9 steps.
    ASSERT_LE(steps, std::max(c.Width(), c.Height()) + 2);
  }
  // A polyline draws every vertex but the last.
  POINT pts[4] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  auto pl = Draw(10, 10, PS_SOLID, 1, [&](HDC dc) { Polyline(dc, pts, 4); });
  // Three 4-pixel sides of the square give 12 pixels. Each segment starts at the previous end
  // point, so shared vertices are painted once, and only the final vertex is missing.
  EXPECT_EQ(pl.Pen.size(), 12u);
  EXPECT_FALSE(pl.Pen.count({1, 5}));
}

TEST(Platform_Gdi, WidePensAreCentredAndInsideFrameStaysInside) {
  auto l = Draw(16, 12, PS_SOLID, 3, [](HDC dc) {
    MoveToEx(dc, 2, 5, nullptr);
    LineTo(dc, 10, 5);
  });
  // A width-3 line is centred on row 5, covering rows 4..6. It also reaches past both ends, to
  // columns 1..11, where a cosmetic line would stop at column 9.
  EXPECT_EQ(l.Pen, RectSet(1, 4, 12, 7));
  auto r = Draw(30, 30, PS_SOLID, 3, [](HDC dc) { Rectangle(dc, 10, 10, 20, 20); });
  // The width-3 outline is centred on the figure's one-pixel border (columns 10 and 19). It
  // spreads one pixel out and in, giving a ring from 9..20 that leaves 12..17 for the brush.
  EXPECT_EQ(r.Pen, Minus(RectSet(9, 9, 21, 21), RectSet(12, 12, 18, 18)));
  EXPECT_EQ(r.Brush, RectSet(12, 12, 18, 18));
  // PS_INSIDEFRAME keeps the whole width-5 outline inside 10..29, so the brush shrinks by 5 on
  // each side to 15..24.
  auto i = Draw(40, 40, PS_INSIDEFRAME, 5, [](HDC dc) { Rectangle(dc, 10, 10, 30, 30); });
  EXPECT_EQ(Union(i.Pen, i.Brush), RectSet(10, 10, 30, 30));
  EXPECT_EQ(i.Brush, RectSet(15, 15, 25, 25));
  auto e = Draw(40, 40, PS_INSIDEFRAME, 4, [](HDC dc) { Ellipse(dc, 5, 5, 35, 25); });
  // An inside-frame ellipse must also stay inside its box and stay mirror symmetric.
  for (auto& q : Union(e.Pen, e.Brush)) EXPECT_TRUE(q.first >= 5 && q.first < 35 && q.second >= 5 && q.second < 25);
  EXPECT_TRUE(Symmetric(Union(e.Pen, e.Brush), 5, 5, 35, 25));
  // An even width covers that many rows.
  auto w2 = Draw(16, 12, PS_SOLID, 2, [](HDC dc) {
    MoveToEx(dc, 2, 5, nullptr);
    LineTo(dc, 10, 5);
  });
  std::set<int> rows;
  for (auto& q : w2.Pen) rows.insert(q.second);
  // The test checks only the number of rows for width 2, not on which side of row 5 the extra row
  // falls.
  EXPECT_EQ(rows.size(), 2u);
}

TEST(Platform_Gdi, StyledPensAndTheirGaps) {
  TDib dib(40, 4, kBack);
  HPEN dot = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
  SelectObject(dib.DC, dot);
  SetBkColor(dib.DC, RGB(0, 255, 0));
  SetBkMode(dib.DC, OPAQUE);
  // Opaque mode paints the gaps of the dotted line with the background colour, green here, on row
  // 1.
  MoveToEx(dib.DC, 0, 1, nullptr);
  LineTo(dib.DC, 30, 1);
  SetBkMode(dib.DC, TRANSPARENT);
  // Transparent mode leaves the gaps untouched on row 2.
  MoveToEx(dib.DC, 0, 2, nullptr);
  LineTo(dib.DC, 30, 2);
  for (int x = 0; x < 30; ++x) {
    // The dot style alternates runs of 3 on and 3 off: columns 0..2 are on, 3..5 off, 6..8 on.
    bool on = (x / 3) % 2 == 0;
    EXPECT_EQ(dib.At(x, 1), on ? 0x00FF0000u : 0x0000FF00u) << x;
    EXPECT_EQ(dib.At(x, 2), on ? 0x00FF0000u : kBack) << x;
  }
  // The end point, column 30, is left out even with a styled pen.
  EXPECT_EQ(dib.At(30, 1), kBack);
  // The stock pen is selected first, so dot is not deleted while it is selected.
  SelectObject(dib.DC, GetStockObject(BLACK_PEN));
  DeleteObject(dot);
  // Styles exist for cosmetic pens only.
  HPEN wide = CreatePen(PS_DASH, 3, 0);
  LOGPEN lp;
  ASSERT_EQ(GetObject(wide, sizeof lp, &lp), int(sizeof lp));
  // A width-3 pen created with PS_DASH reports PS_SOLID through GetObject.
  EXPECT_EQ(lp.lopnStyle, PS_SOLID);
  DeleteObject(wide);
}

TEST(Platform_Gdi, ArcsPiesAndChords) {
  // A quarter arc from the right to the top stays in the top-right quadrant.
  auto a = Draw(40, 40, PS_SOLID, 1, [](HDC dc) { Arc(dc, 0, 0, 31, 31, 31, 15, 15, 0); });
  // The default counter-clockwise direction runs from the ray toward (31,15) to the ray toward
  // (15,0) around the centre (15,15), covering only the top-right quarter.
  ASSERT_FALSE(a.Pen.empty());
  for (auto& q : a.Pen) EXPECT_TRUE(q.first >= 15 && q.second <= 15) << q.first << "," << q.second;
  EXPECT_TRUE(a.Pen.count({30, 15}));
  EXPECT_TRUE(a.Pen.count({15, 0}));
  EXPECT_TRUE(a.Brush.empty());
  // The same rays the other way round give the other three quarters.
  auto b = Draw(40, 40, PS_SOLID, 1, [](HDC dc) { Arc(dc, 0, 0, 31, 31, 15, 0, 31, 15); });
  auto e = Draw(40, 40, PS_SOLID, 1, [](HDC dc) { Ellipse(dc, 0, 0, 31, 31); });
  // The two arcs must reproduce exactly the outline of Ellipse on the same box, with no gap or
  // extra pixel where they meet.
  EXPECT_EQ(Union(a.Pen, b.Pen), e.Pen);
  // A pie is filled between its radii, a chord on the arc's side of its chord.
  auto p = Draw(40, 40, PS_SOLID, 1, [](HDC dc) { Pie(dc, 0, 0, 31, 31, 31, 15, 15, 0); });
  // (20,10) lies in the top-right wedge and must be filled, while (10,20) in the opposite quarter
  // stays empty.
  EXPECT_TRUE(p.Brush.count({20, 10}));
  EXPECT_FALSE(p.Brush.count({10, 20}));
  // Both radii meet at the centre, so the pen passes through (15,15).
  EXPECT_TRUE(p.Pen.count({15, 15}));
  // Clockwise is the same curve with start and end exchanged.
  auto cw = Draw(40, 40, PS_SOLID, 1, [](HDC dc) {
    // In clockwise mode the start and end rays are swapped relative to the first arc, so the same
    // quarter should come out.
    SetArcDirection(dc, AD_CLOCKWISE);
    Arc(dc, 0, 0, 31, 31, 15, 0, 31, 15);
  });
  EXPECT_EQ(cw.Pen, a.Pen);
  // The chord runs from the right point to the left point counter-clockwise, over the top. So the
  // top half around (15,8) is filled and the bottom half around (15,22) is not.
  auto c = Draw(40, 40, PS_SOLID, 1, [](HDC dc) { Chord(dc, 0, 0, 31, 31, 31, 15, 0, 15); });
  EXPECT_TRUE(c.Brush.count({15, 8}));
  EXPECT_FALSE(c.Brush.count({15, 22}));
}

TEST(Platform_Gdi, AlphaRule) {
  // The opaque grey background makes any pixel whose alpha byte is cleared stand out.
  TDib dib(20, 20, 0xFF808080u);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  SelectObject(dib.DC, pen);
  MoveToEx(dib.DC, 2, 5, nullptr);
  LineTo(dib.DC, 12, 5);
  // Only columns 2..11 of row 5 change, and they get zero alpha; every other pixel keeps the 0xFF
  // alpha byte.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(dib.At(x, y), (y == 5 && x >= 2 && x < 12) ? 0x00010203u : 0xFF808080u) << x << "," << y;
  // Fills too; a copy carries the source's alpha.
  RECT r{0, 10, 4, 14};
  // FillRect with a stock brush writes zero alpha too.
  FillRect(dib.DC, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(dib.At(0, 10), 0x00FFFFFFu);
  TDib src(4, 4, 0x7F123456u);
  // A copy is the exception: BitBlt with SRCCOPY keeps the source's 0x7F alpha instead of clearing
  // it.
  BitBlt(dib.DC, 10, 10, 4, 4, src.DC, 0, 0, SRCCOPY);
  EXPECT_EQ(dib.At(10, 10), 0x7F123456u);
  // SetPixel follows the drawing rule and writes zero alpha.
  SetPixel(dib.DC, 19, 19, RGB(9, 9, 9));
  EXPECT_EQ(dib.At(19, 19), 0x00090909u);
  SelectObject(dib.DC, GetStockObject(BLACK_PEN));
  DeleteObject(pen);
}

TEST(Platform_Gdi, EveryRop2OnKnownPenAndDestination) {
  const uint32_t d = 0x00C3A55Au, pcol = 0x0096F00Fu;
  // Walks every two-operand raster code from R2_BLACK to R2_WHITE on a fresh DIB, so earlier
  // results cannot leak into later ones.
  for (int rop = R2_BLACK; rop <= R2_WHITE; ++rop) {
    TDib dib(4, 1, 0xFF000000u | d);
    HPEN pen = CreatePen(PS_SOLID, 1, PixelToColorRef(pcol));
    SelectObject(dib.DC, pen);
    SetROP2(dib.DC, rop);
    MoveToEx(dib.DC, 0, 0, nullptr);
    LineTo(dib.DC, 2, 0);
    // p and d are the raw 24-bit pen and destination colours; e is built with the bitwise formula
    // of each code and masked below.
    uint32_t p = pcol, e = 0;
    switch (rop) {
      case R2_BLACK: e = 0; break;
      case R2_NOTMERGEPEN: e = ~(p | d); break;
      case R2_MASKNOTPEN: e = ~p & d; break;
      case R2_NOTCOPYPEN: e = ~p; break;
      case R2_MASKPENNOT: e = p & ~d; break;
      case R2_NOT: e = ~d; break;
      case R2_XORPEN: e = p ^ d; break;
      case R2_NOTMASKPEN: e = ~(p & d); break;
      case R2_MASKPEN: e = p & d; break;
      case R2_NOTXORPEN: e = ~(p ^ d); break;
      case R2_NOP: e = d; break;
      case R2_MERGENOTPEN: e = ~p | d; break;
      case R2_COPYPEN: e = p; break;
      case R2_MERGEPENNOT: e = p | ~d; break;
      case R2_MERGEPEN: e = p | d; break;
      case R2_WHITE: e = ~0u; break;
    }
    // Every code except R2_NOP writes the pixel and clears its alpha, so the expected value is
    // masked to 24 bits. R2_NOP leaves the pixel alone, opaque alpha included.
    uint32_t expected = rop == R2_NOP ? (0xFF000000u | d) : (e & 0x00FFFFFFu);
    EXPECT_EQ(dib.At(0, 0), expected) << "rop2 " << rop;
    // Column 2 is the end point left out by LineTo and must stay unchanged for every code.
    EXPECT_EQ(dib.At(2, 0), 0xFF000000u | d);
    // The stock pen is selected first, so pen is not deleted while it is selected.
    SelectObject(dib.DC, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  }
}

TEST(Platform_Gdi, FocusRectAndPatInvertUndoThemselves) {
  TDib dib(24, 20, 0);
  // Each pixel gets a different value derived from its index, with a fixed 0x9E alpha byte. This
  // makes an XOR visible on every pixel and shows whether alpha is kept.
  for (int i = 0; i < 24 * 20; ++i) dib.Bits[i] = 0x9E000000u | uint32_t(i * 2654435761u >> 8);
  std::vector<uint32_t> before(dib.Bits, dib.Bits + 24 * 20);
  RECT r{3, 2, 19, 15};
  // The focus rectangle inverts the colour bits of every other pixel of its one-pixel frame.
  DrawFocusRect(dib.DC, &r);
  int changed = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x) {
      // The frame covers the ring of the half-open rect: columns 3 and 18, and rows 2 and 14.
      bool onFrame = (x >= 3 && x < 19 && y >= 2 && y < 15) && (x == 3 || x == 18 || y == 2 || y == 14);
      bool differs = dib.At(x, y) != before[size_t(y * 24 + x)];
      if (differs) {
        ++changed;
        EXPECT_TRUE(onFrame) << x << "," << y;
        // Only pixels with even x + y change.
        EXPECT_EQ((x + y) % 2, 0);
        // The inversion flips the 24 colour bits and keeps the 0x9E alpha byte.
        EXPECT_EQ(dib.At(x, y), before[size_t(y * 24 + x)] ^ 0x00FFFFFFu);
      }
    }
  // The 16 by 13 frame holds 2 * 16 + 2 * 11 = 54 pixels, and the dots on even x + y take exactly
  // half of them, 27.
  EXPECT_EQ(changed, (16 * 2 + 11 * 2) / 2);
  // Drawing the same focus rectangle again applies the same XOR and restores every pixel.
  DrawFocusRect(dib.DC, &r);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), dib.Bits));

  HBITMAP checker = AllocPatternBitmap();
  HBRUSH brush = CreatePatternBrush(checker);
  SelectObject(dib.DC, brush);
  // Shifting the brush origin by one column moves the pattern's phase. PATINVERT is an XOR, so two
  // identical calls restore the bits whatever the phase is.
  SetBrushOrgEx(dib.DC, 1, 0, nullptr);
  PatBlt(dib.DC, 1, 1, 20, 17, PATINVERT);
  EXPECT_FALSE(std::equal(before.begin(), before.end(), dib.Bits));
  PatBlt(dib.DC, 1, 1, 20, 17, PATINVERT);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), dib.Bits));
  SelectObject(dib.DC, GetStockObject(WHITE_BRUSH));
  DeleteObject(brush);
  DeleteObject(checker);
}

TEST(Platform_Gdi, BrushesHatchesAndPatterns) {
  TDib dib(16, 16, kBack);
  HBRUSH h = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
  SetBkColor(dib.DC, RGB(0, 0, 255));
  SetBkMode(dib.DC, TRANSPARENT);
  SelectObject(dib.DC, GetStockObject(NULL_PEN));
  SelectObject(dib.DC, h);
  // With the null pen, corners (0,0)-(9,9) fill columns and rows 0..7, which is exactly one 8x8
  // hatch cell.
  Rectangle(dib.DC, 0, 0, 9, 9);
  // A pixel that is neither red nor kBack adds 101 to other. So other = 49 = 64 - 15 holds only
  // when every gap keeps kBack. The 15 red pixels are one full row and one full column of the
  // cell, sharing one pixel.
  int red = 0, other = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) (dib.At(x, y) == 0x00FF0000u ? red : dib.At(x, y) == kBack ? other : other += 100)++;
  EXPECT_EQ(red, 15);
  EXPECT_EQ(other, 49);
  // Opaque mode fills the gaps with the background colour.
  SetBkMode(dib.DC, OPAQUE);
  Rectangle(dib.DC, 0, 0, 9, 9);
  // (0,0) is a gap pixel of the hatch, now painted with the blue background colour.
  EXPECT_EQ(dib.At(0, 0), 0x000000FFu);
  // The checker pattern takes the text and background colours.
  HBITMAP checker = AllocPatternBitmap();
  HBRUSH pb = CreatePatternBrush(checker);
  // A monochrome pattern brush takes its two colours from the DC at fill time: the text colour
  // (green) and the background colour (yellow).
  SetTextColor(dib.DC, RGB(0, 255, 0));
  SetBkColor(dib.DC, RGB(255, 255, 0));
  RECT r{8, 8, 16, 16};
  FillRect(dib.DC, &r, pb);
  // Pixels with odd x + y get the text colour and those with even x + y the background colour; the
  // exact assignment depends on the bitmap that AllocPatternBitmap returns.
  for (int y = 8; y < 16; ++y)
    for (int x = 8; x < 16; ++x) EXPECT_EQ(dib.At(x, y), (x + y) % 2 ? 0x0000FF00u : 0x00FFFF00u);
  SelectObject(dib.DC, GetStockObject(WHITE_BRUSH));
  DeleteObject(h);
  DeleteObject(pb);
  DeleteObject(checker);
  // System colour indexes work as brushes.
  RECT s{0, 0, 1, 1};
  // COLOR_BTNFACE + 1 passed as a brush handle selects the system colour, and the pixel must match
  // GetSysColor.
  FillRect(dib.DC, &s, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1)));
  EXPECT_EQ(PixelToColorRef(dib.At(0, 0)), GetSysColor(COLOR_BTNFACE));
}

TEST(Platform_Gdi, DCStateOriginsAndClipping) {
  TDib dib(30, 30, kBack);
  HDC dc = dib.DC;
  SetViewportOrgEx(dc, 10, 5, nullptr);
  SetWindowOrgEx(dc, 2, 1, nullptr);
  // Logical (2,1) maps to device (2 - 2 + 10, 1 - 1 + 5) = (10,5) through the window and viewport
  // origins.
  SetPixel(dc, 2, 1, RGB(255, 255, 255));
  EXPECT_EQ(dib.At(10, 5), 0x00FFFFFFu);
  // The first SaveDC returns level 1.
  int saved = SaveDC(dc);
  EXPECT_EQ(saved, 1);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetTextColor(dc, RGB(1, 2, 3));
  HBRUSH b = CreateSolidBrush(RGB(9, 9, 9));
  SelectObject(dc, b);
  IntersectClipRect(dc, 5, 5, 15, 15);
  ExcludeClipRect(dc, 8, 8, 10, 10);
  RECT box;
  // Excluding a hole makes the region complex, but the clip box still reports the outer bounds
  // 5..15.
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ(box, TRect(5, 5, 15, 15));
  RECT all{0, 0, 30, 30};
  FillRect(dc, &all, b);
  EXPECT_EQ(dib.At(5, 5), 0x00090909u);
  EXPECT_EQ(dib.At(4, 5), kBack);
  EXPECT_EQ(dib.At(8, 8), kBack);
  // (9,9) lies in the excluded 8..10 hole, and (14,14) is inside the clip.
  EXPECT_FALSE(PtVisible(dc, 9, 9));
  EXPECT_TRUE(PtVisible(dc, 14, 14));
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn reports 1 while a clip region exists; after the restore it reports 0, meaning no
  // clip.
  EXPECT_EQ(GetClipRgn(dc, got), 1);
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetClipRgn(dc, got), 0);
  // RestoreDC(-1) brings back the state saved at level 1: the default text colour, the previous
  // brush and the (10,5) viewport origin.
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_NE(GetCurrentObject(dc, OBJ_BRUSH), static_cast<HGDIOBJ>(b));
  POINT vo;
  GetViewportOrgEx(dc, &vo);
  EXPECT_EQ(vo, TPoint(10, 5));
  // No saved level is left, so a second restore fails.
  EXPECT_FALSE(RestoreDC(dc, -1));
  // b is no longer selected after the restore, so deleting it succeeds.
  EXPECT_TRUE(DeleteObject(b));
  DeleteObject(got);
}

TEST(Platform_Gdi, ClipRegionModes) {
  TDib dib(20, 10, kBack);
  HDC dc = dib.DC;
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 0, 15, 10), got = CreateRectRgn(0, 0, 0, 0);
  RECT box;
  // Without a clip region the whole device takes part.
  EXPECT_EQ(ExtSelectClipRgn(dc, a, RGN_XOR), SIMPLEREGION);
  GetClipBox(dc, &box);
  EXPECT_EQ(box, TRect(10, 0, 20, 10));
  // Selecting a region into a DC returns its region type as the handle, and sets the clip to a,
  // columns 0..10.
  EXPECT_EQ(SelectObject(dc, a), reinterpret_cast<HGDIOBJ>(intptr_t(SIMPLEREGION)));
  // Each step combines the current clip with b (columns 5..15): OR gives 0..15, then DIFF gives
  // 0..5, and AND with 5..15 leaves nothing.
  EXPECT_EQ(ExtSelectClipRgn(dc, b, RGN_OR), SIMPLEREGION);
  GetClipBox(dc, &box);
  EXPECT_EQ(box, TRect(0, 0, 15, 10));
  EXPECT_EQ(ExtSelectClipRgn(dc, b, RGN_DIFF), SIMPLEREGION);
  GetClipBox(dc, &box);
  EXPECT_EQ(box, TRect(0, 0, 5, 10));
  EXPECT_EQ(ExtSelectClipRgn(dc, b, RGN_AND), NULLREGION);
  // RGN_AND with a null region is rejected as ERROR, while SelectClipRgn with null clears the clip
  // and reports SIMPLEREGION.
  EXPECT_EQ(ExtSelectClipRgn(dc, nullptr, RGN_AND), ERROR);
  EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipRgn(dc, got), 0);
  // The clip region is in device units: a viewport origin does not move it.
  SelectClipRgn(dc, a);
  // The device clip 0..10 stays put, so in logical units the box moves to -5..5.
  SetViewportOrgEx(dc, 5, 0, nullptr);
  GetClipBox(dc, &box);
  EXPECT_EQ(box, TRect(-5, 0, 5, 10));
  // OffsetClipRgn moves the region in device units, from 0..10 to 2..12.
  EXPECT_EQ(OffsetClipRgn(dc, 2, 0), SIMPLEREGION);
  GetClipRgn(dc, got);
  GetRgnBox(got, &box);
  EXPECT_EQ(box, TRect(2, 0, 12, 10));
  RECT r{-5, 0, 15, 10};
  // Logical -5..15 is device 0..20, which overlaps the clip at 2..12. Logical 10..15 is device
  // 15..20 and misses it.
  EXPECT_TRUE(RectVisible(dc, &r));
  RECT off{10, 0, 15, 10};
  EXPECT_FALSE(RectVisible(dc, &off));
  for (HRGN h : {a, b, got}) DeleteObject(h);
}

TEST(Platform_Gdi, ObjectsSelectionAndLifetime) {
  // The object count is recorded first, so the final check catches any object this test leaves
  // behind.
  int before = GdiObjectCount();
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  // A fresh memory DC holds a 1x1 monochrome bitmap, so compatible bitmaps are monochrome.
  HBITMAP mono = CreateCompatibleBitmap(a, 5, 5);
  BITMAP bm;
  ASSERT_EQ(GetObject(mono, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // With a null DC the compatible bitmap is 32 bits per pixel.
  HBITMAP colour = CreateCompatibleBitmap(nullptr, 5, 5);
  GetObject(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  HGDIOBJ old = SelectObject(a, colour);
  EXPECT_EQ(GetObjectType(old), DWORD(OBJ_BITMAP));
  // A bitmap selected into a cannot be selected into b at the same time.
  EXPECT_EQ(SelectObject(b, colour), nullptr);  // already in a
  // A selected bitmap cannot be deleted; this differs from the pen below.
  EXPECT_FALSE(DeleteObject(colour));            // selected
  EXPECT_EQ(SelectObject(a, old), static_cast<HGDIOBJ>(colour));
  EXPECT_TRUE(DeleteObject(colour));
  // After deletion the handle has no type, and selecting it fails.
  EXPECT_EQ(GetObjectType(colour), 0u);
  EXPECT_EQ(SelectObject(a, colour), nullptr);  // stale handle
  // Stock objects survive deletion; a selected pen stays usable after its handle goes.
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), DWORD(OBJ_BRUSH));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
  SelectObject(a, pen);
  // A pen can be deleted while it is selected; the count check at the end requires it to be gone
  // by the time a is deleted.
  EXPECT_TRUE(DeleteObject(pen));
  LOGBRUSH lb;
  EXPECT_EQ(GetObject(GetStockObject(LTGRAY_BRUSH), sizeof lb, &lb), int(sizeof lb));
  EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
  LOGFONTW lf;
  EXPECT_EQ(GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), int(sizeof lf));
  EXPECT_EQ(GetObjectType(GetStockObject(SYSTEM_FONT)), DWORD(OBJ_FONT));
  EXPECT_EQ(GetObjectType(a), DWORD(OBJ_MEMDC));
  EXPECT_EQ(GetObject(nullptr, 0, nullptr), 0);
  EXPECT_EQ(GetStockObject(99), nullptr);
  DeleteObject(mono);
  DeleteDC(a);
  DeleteDC(b);
  // Every DC, bitmap and pen created here must be freed by now, including the pen deleted while it
  // was selected.
  EXPECT_EQ(GdiObjectCount(), before);
}

TEST(Platform_Gdi, FloodFillStopsAtBordersAndClip) {
  TDib dib(20, 20, 0xFFFFFFFFu);
  SelectObject(dib.DC, GetStockObject(NULL_BRUSH));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  SelectObject(dib.DC, pen);
  // The null brush leaves the inside of the black outline white, so the border fill has a closed
  // boundary.
  Rectangle(dib.DC, 2, 2, 12, 12);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dib.DC, red);
  EXPECT_TRUE(ExtFloodFill(dib.DC, 5, 5, RGB(0, 0, 0), FLOODFILLBORDER));
  // The black ring of the 10x10 outline is 36 pixels and the red inside is 8x8 = 64, giving 100
  // pixels changed from white.
  EXPECT_EQ(dib.Changed(0xFFFFFFFFu).size(), 100u);  // the outline and its inside
  for (auto& p : RectSet(3, 3, 11, 11)) EXPECT_EQ(dib.At(p.first, p.second), 0x00FF0000u);
  EXPECT_EQ(dib.At(2, 5), 0x00000000u);
  // The surface variant fills the connected pixels of one colour.
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(dib.DC, blue);
  // The clip stops the surface fill at column 15, even though the white area continues to column
  // 19.
  IntersectClipRect(dib.DC, 0, 0, 15, 20);
  EXPECT_TRUE(ExtFloodFill(dib.DC, 0, 0, RGB(255, 255, 255), FLOODFILLSURFACE));
  EXPECT_EQ(dib.At(14, 19), 0x000000FFu);
  EXPECT_EQ(dib.At(15, 0), 0xFFFFFFFFu);  // clipped
  // The black outline cuts the red inside off from the outer white area, so the surface fill does
  // not reach it.
  EXPECT_EQ(dib.At(5, 5), 0x00FF0000u);
  // A fill that starts on the border colour itself fails.
  EXPECT_FALSE(ExtFloodFill(dib.DC, 2, 2, RGB(0, 0, 0), FLOODFILLBORDER));
  // A fill whose start point lies outside the clip fails.
  EXPECT_FALSE(ExtFloodFill(dib.DC, 16, 0, RGB(255, 255, 255), FLOODFILLSURFACE));
  SelectObject(dib.DC, GetStockObject(BLACK_PEN));
  SelectObject(dib.DC, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(red);
  DeleteObject(blue);
}

TEST(Platform_Gdi, HugeFiguresCostOnlyTheirVisiblePart) {
  TDib dib(20, 20, kBack);
  HDC dc = dib.DC;
  HBRUSH brush = CreateSolidBrush(kBrushColor);
  SelectObject(dc, brush);
  // The middle of a huge ellipse covers the whole bitmap.
  EXPECT_TRUE(Ellipse(dc, -50000000, -50000000, 50000000, 50000000));
  EXPECT_EQ(dib.At(0, 0), kBrushPixel);
  EXPECT_EQ(dib.At(19, 19), kBrushPixel);
  HPEN wide = CreatePen(PS_SOLID, 5, kPenColor);
  HGDIOBJ old = SelectObject(dc, wide);
  EXPECT_TRUE(RoundRect(dc, -60000000, 10, 60000000, 60000000, 4000000, 4000000));
  // The wide pen is centred on the top edge at row 10, covering rows 8..12, so (10,10) is pen and
  // (10,15) is brush.
  EXPECT_EQ(dib.At(10, 10), kPenPixel);
  EXPECT_EQ(dib.At(10, 15), kBrushPixel);
  SelectObject(dc, old);
  HPEN dash = CreatePen(PS_DASH, 1, kPenColor);
  SelectObject(dc, dash);
  // The line spans 2 * 10^8 units but must paint only the 20 visible columns, with the dash phase
  // carried in from far to the left.
  MoveToEx(dc, -100000000, 3, nullptr);
  EXPECT_TRUE(LineTo(dc, 100000000, 3));
  int pen = 0;
  for (int x = 0; x < 20; ++x) pen += dib.At(x, 3) == kPenPixel;
  EXPECT_GT(pen, 10);  // mostly a dash: 18 on, 6 off
  POINT tri[3] = {{-90000000, -90000000}, {90000000, 0}, {-90000000, 90000000}};
  // The triangle and the pie reach about 9 * 10^7 and must still draw successfully.
  EXPECT_TRUE(Polygon(dc, tri, 3));
  EXPECT_TRUE(Pie(dc, -70000000, -70000000, 70000000, 70000000, 1, 0, 0, 1));
  // Beyond the 27-bit device space figures fail rather than overflow.
  EXPECT_FALSE(Rectangle(dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
  EXPECT_FALSE(Ellipse(dc, 0, 0, INT32_MAX, 10));
  MoveToEx(dc, INT32_MIN, 0, nullptr);
  EXPECT_FALSE(LineTo(dc, INT32_MAX, 0));
  TDib src(4, 4);
  // A destination of INT32_MAX pixels is beyond the device space, so StretchBlt fails.
  EXPECT_FALSE(StretchBlt(dc, 0, 0, INT32_MAX, INT32_MAX, src.DC, 0, 0, 4, 4, SRCCOPY));
  SetStretchBltMode(dc, HALFTONE);
  // A huge source rectangle is accepted and succeeds even though most of it lies outside the 4x4
  // source.
  EXPECT_TRUE(StretchBlt(dc, 0, 0, 20, 20, src.DC, 0, 0, 100000000, 100000000, SRCCOPY));  // nothing inside the source
  // An elliptic region of 10^8 units is refused and returns null.
  EXPECT_EQ(CreateEllipticRgn(0, 0, 100000000, 100000000), nullptr);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(wide);
  DeleteObject(dash);
  DeleteObject(brush);
}

// Lines and frames reaching the integer limits on a small DC: each row
// draws, and what shows and the steps taken are checked against a
// reference that lies near the DC (or nothing, with no step, when nothing
// can show).
TEST(Platform_Gdi, LinesAndFramesFarOutsideCostWhatTheyShow) {
  // k27 is 2^27, the edge of the device space the rows below reach toward.
  constexpr int kMin = INT32_MIN, kMax = INT32_MAX, k27 = 1 << 27;
  // Builds a callback that draws a Frame3D on dc through a temporary canvas and returns the
  // rectangle Frame3D leaves, which shrinks by width on each side. For (-21,-21,20,20) and width
  // 20 that is (-1,-1,0,0).
  auto frame = [](TRect r, int width) {
    return [r, width](HDC dc) {
      TCanvas c;
      c.SetHandle(dc);
      TRect rc = r;
      Frame3D(&c, rc, TColor(RGB(255, 0, 0)), TColor(RGB(0, 0, 255)), width);
      // The handle is detached before c is destroyed, so the canvas no longer refers to dc.
      c.SetHandle(nullptr);
      return rc;
    };
  };
  auto line = [](TPoint a, TPoint b) {
    return [a, b](HDC dc) {
      MoveToEx(dc, a.X, a.Y, nullptr);
      LineTo(dc, b.X, b.Y);
      return TRect();
    };
  };
  using TDraw = std::function<TRect(HDC)>;
  // Name labels failures via SCOPED_TRACE. Draw is the far-off figure, and Reference is a nearby
  // figure that should paint the same pixels in the same number of line steps. Rect is the
  // rectangle a frame must leave.
  struct TRow {
    const char* Name;
    TDraw Draw, Reference;  // no reference: nothing shows
    TRect Rect;             // the rectangle a frame leaves
  };
  // In the last row, kMin + 20 - kMax would go below INT32_MIN, so the expected right side is
  // kMin, where it stops. The top kMin... rather, the other sides add or subtract kMax without
  // passing the limits, for example 0 + kMax = kMax.
  const TRow rows[] = {
      {"a line from -2^31 to 2^31 - 1 (outside the device space)", line({kMin, 5}, {kMax, 5}), nullptr, {}},
      {"a shallow line passing above", line({-k27, -k27 / 2}, {k27, -k27 / 2 + 7}), nullptr, {}},
      {"a steep line passing to the left", line({-k27 / 2, k27}, {-k27 / 2 + 7, -k27}), nullptr, {}},
      {"a shallow line passing below, near the DC", line({-k27, 21}, {k27, 23}), nullptr, {}},
      {"a diagonal across the device space", line({-k27, -k27}, {k27, k27}), line({-2, -2}, {22, 22}), {}},
      {"a reversed diagonal across the device space", line({k27, k27}, {-k27, -k27}), line({22, 22}, {-2, -2}), {}},
      {"a frame of the integer range, 2^31 - 1 wide", frame({kMin, kMin, kMax, kMax}, kMax),
       frame({-21, -21, 20, 20}, 20), {-1, -1, 0, 0}},
      {"a frame 2^31 - 1 wide around the DC, 2^30 away", frame({-(1 << 30), -(1 << 30), (1 << 30) + 20, (1 << 30) + 20}, kMax),
       frame({0, 0, 20, 20}, 40), {(1 << 30) - 1, (1 << 30) - 1, -(1 << 30) + 21, -(1 << 30) + 21}},
      // Its right side would lie past the integers: it stops at their end.
      {"a frame far to the left, 2^31 - 1 wide", frame({kMin, 0, kMin + 20, 20}, kMax), nullptr,
       {-1, kMax, kMin, 20 - kMax}},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    TDib dib(20, 20, kBack), ref(20, 20, kBack);
    // Resetting the counter before each draw isolates the steps of that one figure.
    gdi::DrawWork() = {};
    TRect left = row.Draw(dib.DC);
    Int64 steps = gdi::DrawWork().LineSteps;
    if (row.Reference) {
      gdi::DrawWork() = {};
      row.Reference(ref.DC);
      // The far figure must cost exactly as many steps as its nearby reference, which must draw
      // something.
      EXPECT_EQ(steps, gdi::DrawWork().LineSteps);
      EXPECT_GT(steps, 0);
    } else {
      // A figure that shows nothing must take no step at all.
      EXPECT_EQ(steps, 0);
    }
    // Both DIBs hold 400 pixels. When there is no reference, ref keeps kBack everywhere, so dib
    // must stay untouched.
    EXPECT_TRUE(std::equal(dib.Bits, dib.Bits + 400, ref.Bits));
    // Line rows return an empty rectangle, which their Rect field of {} must match.
    EXPECT_EQ(left, row.Rect);
  }
}

TEST(Platform_Gdi, DeviceCapsDescribeTheTarget) {
  TDib dib(30, 20);
  EXPECT_EQ(GetDeviceCaps(dib.DC, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(dib.DC, HORZRES), 30);
  EXPECT_EQ(GetDeviceCaps(dib.DC, VERTRES), 20);
  EXPECT_EQ(GetDeviceCaps(dib.DC, LOGPIXELSY), 96);
  HDC mem = CreateCompatibleDC(nullptr);
  // A fresh memory DC holds a monochrome bitmap and reports 1 bit per pixel.
  EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 1);
  DeleteDC(mem);
  EXPECT_EQ(GetDeviceCaps(nullptr, BITSPIXEL), 0);
  EXPECT_EQ(SetMapMode(dib.DC, MM_TEXT), MM_TEXT);
  // Unsupported map mode 8 returns 0 and leaves the mode at MM_TEXT.
  EXPECT_EQ(SetMapMode(dib.DC, 8), 0);
  EXPECT_EQ(GetMapMode(dib.DC), MM_TEXT);
  auto surface = TGdiSurface::Create(10, 10);
  HDC win = CreateSurfaceDC(surface, {3, 4}, nullptr);
  POINT org;
  // A surface DC reports the offset it was created with as its origin, and the surface width as
  // its HORZRES.
  EXPECT_TRUE(GetDCOrgEx(win, &org));
  EXPECT_EQ(org, TPoint(3, 4));
  EXPECT_EQ(GetDeviceCaps(win, HORZRES), 10);
  DeleteDC(win);
}

TEST(Platform_Gdi, SystemColoursHaveClassicDefaultsAndCanBeOverridden) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
  EXPECT_EQ(GetSysColor(-1), 0u);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  int idx = COLOR_BTNFACE;
  COLORREF c = RGB(1, 2, 3);
  SetSysColors(1, &idx, &c);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), c);
  // The system colour brush keeps its handle after SetSysColors and takes on the new colour.
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
  LOGBRUSH lb;
  GetObject(face, sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, c);
  ResetSysColors();
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  // Deleting a system colour brush reports success, but the brush survives.
  EXPECT_TRUE(DeleteObject(face));
  EXPECT_EQ(GetObjectType(face), DWORD(OBJ_BRUSH));
}

TEST(Platform_Gdi, DrawEdgeAndFrameControls) {
  TDib dib(40, 40, kBack);
  auto col = [&](int x, int y) { return PixelToColorRef(dib.At(x, y)); };
  RECT r{2, 2, 22, 22};
  EXPECT_TRUE(DrawEdge(dib.DC, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST));
  // BF_ADJUST shrinks the rect by the two-pixel raised edge on each side: 2..22 becomes 4..20.
  EXPECT_EQ(r, TRect(4, 4, 20, 20));
  // The outer ring uses the light colour at the top-left and the dark shadow at the bottom-right;
  // the inner ring uses the highlight and the shadow.
  EXPECT_EQ(col(2, 2), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(col(21, 21), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(col(3, 3), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(col(20, 20), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(col(10, 10), GetSysColor(COLOR_BTNFACE));
  // At the bottom-left corner the bottom edge is drawn over the left one, so (2,21) is dark
  // shadow.
  EXPECT_EQ(col(2, 21), GetSysColor(COLOR_3DDKSHADOW));  // the bottom row owns the corner
  EXPECT_EQ(dib.At(1, 1), kBack);
  RECT s{24, 2, 38, 16};
  // A sunken edge swaps the roles: the outer ring is shadow and highlight, the inner ring dark
  // shadow and light.
  DrawEdge(dib.DC, &s, EDGE_SUNKEN, BF_RECT);
  EXPECT_EQ(col(24, 2), GetSysColor(COLOR_3DSHADOW));
  EXPECT_EQ(col(25, 3), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(col(37, 15), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(dib.At(30, 8), kBack);  // no BF_MIDDLE

  TDib box(20, 20, kBack);
  RECT c{0, 0, 13, 13};
  DrawFrameControl(box.DC, &c, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  int marks = 0;
  // Counts pixels in the 9x9 inside, columns and rows 2..10, that have the window text colour; the
  // check mark makes 21 of them.
  for (int y = 2; y < 11; ++y)
    for (int x = 2; x < 11; ++x) marks += PixelToColorRef(box.At(x, y)) == GetSysColor(COLOR_WINDOWTEXT);
  EXPECT_EQ(marks, 21);
  // The indeterminate three-state box: a grey check on the face colour.
  DrawFrameControl(box.DC, &c, DFC_BUTTON, DFCS_BUTTON3STATE | DFCS_CHECKED);
  // The indeterminate state draws the same 21-pixel mark in the shadow colour, and (2,2) shows the
  // face colour behind it.
  int grey = 0;
  for (int y = 2; y < 11; ++y)
    for (int x = 2; x < 11; ++x) grey += PixelToColorRef(box.At(x, y)) == GetSysColor(COLOR_BTNSHADOW);
  EXPECT_EQ(grey, 21);
  EXPECT_EQ(PixelToColorRef(box.At(2, 2)), GetSysColor(COLOR_BTNFACE));
  RECT u{0, 0, 13, 13};
  // An unchecked box fills its whole inside with the window colour.
  DrawFrameControl(box.DC, &u, DFC_BUTTON, DFCS_BUTTONCHECK);
  for (int y = 2; y < 11; ++y)
    for (int x = 2; x < 11; ++x) EXPECT_EQ(PixelToColorRef(box.At(x, y)), GetSysColor(COLOR_WINDOW));
  // A scroll arrow is a raised button with a centred triangle.
  RECT a{0, 0, 16, 16};
  DrawFrameControl(box.DC, &a, DFC_SCROLL, DFCS_SCROLLUP);
  TPixels arrow;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (PixelToColorRef(box.At(x, y)) == GetSysColor(COLOR_BTNTEXT)) arrow.insert({x, y});
  EXPECT_EQ(arrow.size(), 16u);  // 7 + 5 + 3 + 1
  int minX = 99, maxX = 0;
  for (auto& q : arrow) minX = std::min(minX, q.first), maxX = std::max(maxX, q.first);
  // The widest row of the arrow is 7 pixels, so its columns span 6.
  EXPECT_EQ(maxX - minX, 6);
  // The arrow must mirror onto itself around the centre column minX + maxX.
  for (auto& q : arrow) EXPECT_TRUE(arrow.count({minX + maxX - q.first, q.second}));
  // An unknown control type 99 fails.
  EXPECT_FALSE(DrawFrameControl(box.DC, &a, 99, 0));
  // Push buttons have the soft edge, sunken when pushed.
  RECT pb{0, 0, 20, 12};
  // A raised push button: highlight at the outer top-left, dark shadow at the outer bottom-right,
  // and light on the inner top-left.
  DrawFrameControl(box.DC, &pb, DFC_BUTTON, DFCS_BUTTONPUSH);
  EXPECT_EQ(PixelToColorRef(box.At(0, 0)), GetSysColor(COLOR_3DHILIGHT));
  EXPECT_EQ(PixelToColorRef(box.At(19, 11)), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(PixelToColorRef(box.At(1, 1)), GetSysColor(COLOR_3DLIGHT));
  // Pushed, the outer colours swap, with dark shadow at the top-left and highlight at the
  // bottom-right.
  DrawFrameControl(box.DC, &pb, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
  EXPECT_EQ(PixelToColorRef(box.At(0, 0)), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(PixelToColorRef(box.At(19, 11)), GetSysColor(COLOR_3DHILIGHT));
  // A diagonal edge of a rectangle 2^27 pixels square shows, on a small DC,
  // the diagonal of the DC's own square.
  for (UINT diag : {UINT(BF_DIAGONAL_ENDBOTTOMRIGHT), UINT(BF_DIAGONAL_ENDTOPRIGHT)}) {
    TDib huge(20, 20, kBack), small(20, 20, kBack);
    bool down = diag == UINT(BF_DIAGONAL_ENDBOTTOMRIGHT);
    // For the down diagonal the huge square starts at the DC's corner. For the up diagonal it ends
    // at the DC's bottom row, so the visible part follows the small square's diagonal in both
    // cases.
    RECT h = down ? RECT{0, 0, 1 << 27, 1 << 27} : RECT{0, 20 - (1 << 27), 1 << 27, 20}, s{0, 0, 20, 20};
    EXPECT_TRUE(DrawEdge(huge.DC, &h, EDGE_RAISED, diag));
    DrawEdge(small.DC, &s, EDGE_RAISED, diag);
    // The huge edge must change exactly the pixels the 20x20 edge changes.
    EXPECT_EQ(huge.Changed(kBack), small.Changed(kBack));
    // Only 20 pixels change, one per row, because the inner diagonal overwrites the outer one.
    EXPECT_EQ(small.Changed(kBack).size(), 20u);  // the inner diagonal runs over the outer one
  }
}

}  // namespace t_gdi_draw_test
