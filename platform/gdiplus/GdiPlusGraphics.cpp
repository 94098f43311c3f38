// Graphics over device contexts: the drawing core that moves the touched box
// between the DC's straight ARGB pixels and cairo, clipping, and the path,
// ellipse and image drawing calls.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdiplus/GdiPlusInternal.h"

namespace vcl {

namespace gdip {

// Each figure becomes its own cairo subpath, starting with a move to its Start point; a line
// segment reads only P[0], while a cubic reads all three points as control, control, end.
void AppendPath(cairo_t* cr, const TPathObj& path) {
  for (const auto& f : path.Figures) {
    cairo_move_to(cr, f.Start.X, f.Start.Y);
    for (const auto& s : f.Segs) {
      if (s.Type == TSeg::Cubic)
        cairo_curve_to(cr, s.P[0].X, s.P[0].Y, s.P[1].X, s.P[1].Y, s.P[2].X, s.P[2].Y);
      else
        cairo_line_to(cr, s.P[0].X, s.P[0].Y);
    }
    // Closing lets a stroke join the last segment to the first instead of ending both with caps,
    // and it is what AppendClippedMiters later sees as a closed polygon.
    if (f.Closed) cairo_close_path(cr);
  }
}

namespace {

// A plain 2D vector for the corner geometry, in the flattened path's device coordinates.
struct TVec {
  double X, Y;
};
TVec Sub(TVec a, TVec b) { return {a.X - b.X, a.Y - b.Y}; }
double Dot(TVec a, TVec b) { return a.X * b.X + a.Y * b.Y; }
double Len(TVec a) { return std::sqrt(Dot(a, a)); }

// The outer corners of a stroke whose joins are miters clipped at the limit,
// added as closed figures to fill over a bevel-joined stroke. Works on the
// flattened path, where a curve's inner vertices turn so little that their
// miters stay within the stroke's own round-off.
void AppendClippedMiters(cairo_t* cr, const cairo_path_t* flat, double h, double limit) {
  std::vector<std::vector<TVec>> polys;
  std::vector<bool> closed;
  // Cairo path data packs a header followed by its points, and header.length counts both, so
  // stepping by it lands on the next header; a move or line point sits in the entry right after
  // the header.
  for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
    const cairo_path_data_t& d = flat->data[i];
    switch (d.header.type) {
      case CAIRO_PATH_MOVE_TO:
        polys.push_back({{(&d)[1].point.x, (&d)[1].point.y}});
        closed.push_back(false);
        break;
      case CAIRO_PATH_LINE_TO:
        // A line with no preceding move has no polygon to extend and is dropped.
        if (polys.empty()) break;
        polys.back().push_back({(&d)[1].point.x, (&d)[1].point.y});
        break;
      case CAIRO_PATH_CLOSE_PATH:
        if (!closed.empty()) closed.back() = true;
        break;
      default: break;
    }
  }
  for (size_t k = 0; k < polys.size(); ++k) {
    std::vector<TVec> pts;
    for (const TVec& p : polys[k])
      if (pts.empty() || Len(Sub(p, pts.back())) > 1e-9) pts.push_back(p);
    // A closed figure that returns to its start would otherwise have a zero-length edge at the
    // wrap-around vertex.
    if (closed[k] && pts.size() > 1 && Len(Sub(pts.front(), pts.back())) <= 1e-9) pts.pop_back();
    const size_t n = pts.size();
    // An open polyline needs three points to have an inner vertex; a closed one treats every point
    // as a vertex, with neighbours taken cyclically.
    if (n < 3 && !(closed[k] && n >= 2)) continue;
    for (size_t i = 0; i < n; ++i) {
      // The ends of an open polyline get butt caps, not joins, so they are left out.
      if (!closed[k] && (i == 0 || i == n - 1)) continue;
      const TVec prev = pts[(i + n - 1) % n], p = pts[i], next = pts[(i + 1) % n];
      TVec d1 = Sub(p, prev), d2 = Sub(next, p);
      const double l1 = Len(d1), l2 = Len(d2);
      d1 = {d1.X / l1, d1.Y / l1};
      d2 = {d2.X / l2, d2.Y / l2};
      const double cross = d1.X * d2.Y - d1.Y * d2.X, dot = Dot(d1, d2);
      // A straight-through vertex has no outer corner, and a near reversal would make 1 + dot
      // almost zero in the divisions below.
      if (std::abs(cross) < 1e-9 || dot <= -1 + 1e-9) continue;
      // The sign picks the normal on the outer side of the turn, so a and b are the outer corners
      // of the two bevel-joined segment ends.
      const double s = cross > 0 ? -1 : 1;
      const TVec n1{-d1.Y * s, d1.X * s}, n2{-d2.Y * s, d2.X * s};
      const TVec a{p.X + n1.X * h, p.Y + n1.Y * h}, b{p.X + n2.X * h, p.Y + n2.Y * h};
      // The miter length in half-widths, 1 / cos(turn / 2); for a right-angle turn dot is 0 and
      // ratio is sqrt(2), about 1.414, so with a limit of 10 the full miter is drawn.
      const double ratio = std::sqrt(2 / (1 + dot));
      cairo_move_to(cr, p.X, p.Y);
      cairo_line_to(cr, a.X, a.Y);
      if (ratio <= limit) {
        // The miter tip lies along n1 + n2, whose length is sqrt(2(1 + dot)), so dividing by 1 +
        // dot puts it at h * ratio from p; for the right angle that is h * 1.414.
        cairo_line_to(cr, p.X + (n1.X + n2.X) * h / (1 + dot), p.Y + (n1.Y + n2.Y) * h / (1 + dot));
      } else {
        // Past the limit the corner is cut square across the bisector u at distance limit * h from
        // p, and t1 and t2 are how far the two outer edges run from a and b before they reach that
        // cut.
        TVec u{n1.X + n2.X, n1.Y + n2.Y};
        const double ul = Len(u);
        u = {u.X / ul, u.Y / ul};
        const double lim = limit * h;
        const double t1 = (lim - Dot(Sub(a, p), u)) / Dot(d1, u);
        const double t2 = (lim - Dot(Sub(b, p), u)) / -Dot(d2, u);
        cairo_line_to(cr, a.X + d1.X * t1, a.Y + d1.Y * t1);
        cairo_line_to(cr, b.X - d2.X * t2, b.Y - d2.Y * t2);
      }
      cairo_line_to(cr, b.X, b.Y);
      cairo_close_path(cr);
    }
  }
}

// ARGB holds alpha in the top byte, then red, green and blue; each becomes a 0 to 1 straight
// value, for example 0x80FF0000 gives red 1 and alpha 128 / 255.
void SetColor(cairo_t* cr, ARGB c) {
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                        (c >> 24) / 255.0);
}

// Every join except bevel and round becomes a cairo miter; the clipped miter is told apart by Draw
// through op.Join, not here.
cairo_line_join_t CairoJoin(GpLineJoin j) {
  switch (j) {
    case LineJoinBevel: return CAIRO_LINE_JOIN_BEVEL;
    case LineJoinRound: return CAIRO_LINE_JOIN_ROUND;
    default: return CAIRO_LINE_JOIN_MITER;
  }
}

// Caps are always butt; the width is in device pixels, as StrokeOp computes it.
void SetStroke(cairo_t* cr, const TDrawOp& op) {
  cairo_set_line_width(cr, op.LineWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CairoJoin(op.Join));
  cairo_set_miter_limit(cr, op.MiterLimit);
}

// Rounds to nearest: with alpha 128 a channel of 255 becomes (255 * 128 + 127) / 255 = 128. Alpha
// 0 collapses the whole pixel to 0, as cairo's premultiplied format expects.
inline uint32_t Premultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto m = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (m((p >> 16) & 0xFF) << 16) | (m((p >> 8) & 0xFF) << 8) | m(p & 0xFF);
}

// Rounds to nearest and caps at 255 for channels larger than alpha: 128 at alpha 128 gives (32640
// + 64) / 128 = 255.
inline uint32_t Unpremultiply(uint32_t p) {
  const uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  auto u = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (u((p >> 16) & 0xFF) << 16) | (u((p >> 8) & 0xFF) << 8) | u(p & 0xFF);
}

// Extents far outside any surface are cut before they reach integer maths.
double ClampCoord(double v) { return std::clamp(v, -1e8, 1e8); }

// The clip as coverage over a w x h box whose logical origin lies at (dx, dy):
// 255 inside, 0 outside, decided per pixel centre like every clip here.
cairo_surface_t* ClipMask(const TGraphicsObj& g, int w, int h, double dx, double dy) {
  // The mask starts fully covered, which is the unbounded clip every entry then combines with.
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* m = cairo_create(mask);
  cairo_set_source_rgba(m, 0, 0, 0, 1);
  cairo_paint(m);
  // One scratch surface is reused; it is cleared at the start of each entry so one path's coverage
  // does not leak into the next.
  cairo_surface_t* shape = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  for (const auto& c : g.Clip) {
    cairo_t* s = cairo_create(shape);
    cairo_set_operator(s, CAIRO_OPERATOR_CLEAR);
    cairo_paint(s);
    cairo_set_operator(s, CAIRO_OPERATOR_OVER);
    cairo_translate(s, dx, dy);
    // Without antialiasing a pixel is either wholly in or wholly out, which keeps the operator
    // table below exact.
    cairo_set_antialias(s, CAIRO_ANTIALIAS_NONE);
    AppendPath(s, *c.Path);
    cairo_set_fill_rule(s, c.Path->FillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgba(s, 0, 0, 0, 1);
    cairo_fill(s);
    cairo_destroy(s);
    // With whole coverage only, the operators are the set operations:
    // IN and, OVER or, XOR, DEST_OUT and-not, OUT the path less the clip.
    cairo_operator_t o = CAIRO_OPERATOR_IN;
    switch (c.Mode) {
      case CombineModeUnion: o = CAIRO_OPERATOR_OVER; break;
      case CombineModeXor: o = CAIRO_OPERATOR_XOR; break;
      case CombineModeExclude: o = CAIRO_OPERATOR_DEST_OUT; break;
      case CombineModeComplement: o = CAIRO_OPERATOR_OUT; break;
      default: break;
    }
    cairo_set_operator(m, o);
    cairo_set_source_surface(m, shape, 0, 0);
    cairo_paint(m);
  }
  cairo_surface_destroy(shape);
  cairo_destroy(m);
  return mask;
}

}  // namespace

// Copies the touched box of the DC's pixels into a premultiplied cairo surface, clips and draws on
// it, and writes back only the pixels that changed. Build is called for fills and strokes;
// PaintImage uses op.Image instead and may pass no build function.
Status Draw(TGraphicsObj& g, const TDrawOp& op, TBuildFn build, const void* ctx) {
  gdi::TDrawScope scope(g.DC, true);
  if (!scope) return Status::Win32Error;
  TGdiSurface& surf = *scope.S;
  gdi::TDCObj& dc = *scope.DC;
  const TPoint off = dc.Offset();
  // The extra half pixel puts integer logical coordinates on pixel centres, so a one-pixel line at
  // x = 3 covers exactly pixel 3.
  const double ox = off.X + 0.5, oy = off.Y + 0.5;

  // The box the operation can touch, in surface coordinates.
  double x1, y1, x2, y2;
  // An image is placed with its edges on pixel edges, so no half-pixel shift applies; min and max
  // keep the box ordered when a width or height is negative.
  if (op.Mode == TDrawOp::PaintImage) {
    x1 = std::min<double>(op.Rect.X, op.Rect.X + op.Rect.Width) + off.X;
    x2 = std::max<double>(op.Rect.X, op.Rect.X + op.Rect.Width) + off.X;
    y1 = std::min<double>(op.Rect.Y, op.Rect.Y + op.Rect.Height) + off.Y;
    y2 = std::max<double>(op.Rect.Y, op.Rect.Y + op.Rect.Height) + off.Y;
  } else if (op.HasBounds) {
    x1 = op.Bounds.X + ox, x2 = op.Bounds.X + op.Bounds.Width + ox;
    y1 = op.Bounds.Y + oy, y2 = op.Bounds.Y + op.Bounds.Height + oy;
  } else {
    // With no known bounds, the shape is built once on a 1 x 1 scratch context just to measure its
    // extents in logical coordinates.
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* m = cairo_create(probe);
    build(m, ctx);
    if (op.Mode == TDrawOp::Stroke) {
      SetStroke(m, op);
      // Measuring with a miter join gives the widest of the three joins, so the box also covers
      // bevel and round strokes.
      cairo_set_line_join(m, CAIRO_LINE_JOIN_MITER);
      cairo_stroke_extents(m, &x1, &y1, &x2, &y2);
      // A clipped miter reaches out to the limit, beyond where a plain
      // miter would have turned into a bevel.
      if (op.Join == LineJoinMiterClipped) {
        const double reach = op.MiterLimit * op.LineWidth / 2;
        x1 -= reach, y1 -= reach, x2 += reach, y2 += reach;
      }
    } else {
      cairo_set_fill_rule(m, op.FillRule);
      cairo_fill_extents(m, &x1, &y1, &x2, &y2);
    }
    cairo_destroy(m);
    cairo_surface_destroy(probe);
    // The measured extents are logical; this shifts them onto the surface.
    x1 += ox, x2 += ox, y1 += oy, y2 += oy;
  }
  if (op.HasClipRect) {
    // ClipRect plus ox minus 0.5 is its pixel edge, so the box is cut to whole pixels of the
    // layout box.
    x1 = std::max<double>(x1, op.ClipRect.X + ox - 0.5);
    y1 = std::max<double>(y1, op.ClipRect.Y + oy - 0.5);
    x2 = std::min<double>(x2, op.ClipRect.X + op.ClipRect.Width + ox + 0.5);
    y2 = std::min<double>(y2, op.ClipRect.Y + op.ClipRect.Height + oy + 0.5);
  }
  const gdi::TRegion& clip = dc.EffectiveClip();
  // The extra pixel on each side leaves room for antialiased edges; the clamp keeps huge extents
  // from overflowing int.
  TRect box(int(std::floor(ClampCoord(x1))) - 1, int(std::floor(ClampCoord(y1))) - 1,
            int(std::ceil(ClampCoord(x2))) + 1, int(std::ceil(ClampCoord(y2))) + 1);
  const TRect cb = clip.Box();
  box = TRect(std::max(box.Left, cb.Left), std::max(box.Top, cb.Top), std::min(box.Right, cb.Right),
              std::min(box.Bottom, cb.Bottom));
  // Cut to the clip region's bounding box and then to the surface, the box may become empty, for
  // example when the shape lies wholly left of x = 0.
  box = TRect(std::max(box.Left, 0), std::max(box.Top, 0), std::min(box.Right, surf.Width),
              std::min(box.Bottom, surf.Height));
  if (box.Right <= box.Left || box.Bottom <= box.Top) return Status::Ok;

  const int w = box.Right - box.Left, h = box.Bottom - box.Top;
  cairo_surface_t* tmp = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(tmp) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(tmp);
    return Status::OutOfMemory;
  }
  // A window's pixels are opaque whatever their alpha byte says (GDI leaves
  // it at 0); a bitmap's are straight ARGB.
  const bool opaqueDest = !dc.Memory || surf.Monochrome;
  cairo_surface_flush(tmp);
  const int stride = cairo_image_surface_get_stride(tmp);
  Byte* data = cairo_image_surface_get_data(tmp);
  // A snapshot of the premultiplied copy; comparing against it later finds which pixels the
  // drawing touched.
  std::vector<uint32_t> before(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = surf.Scanline(box.Top + y) + box.Left;
    auto* dst = reinterpret_cast<uint32_t*>(data + stride * y);
    for (int x = 0; x < w; ++x) {
      // Forcing alpha to 255 before premultiplying makes a window pixel with alpha byte 0 count as
      // opaque rather than transparent.
      const uint32_t p = Premultiply(opaqueDest ? src[x] | 0xFF000000u : src[x]);
      dst[x] = p;
      before[size_t(y) * w + x] = p;
    }
  }
  cairo_surface_mark_dirty(tmp);

  cairo_t* cr = cairo_create(tmp);
  // From here on, surface coordinates address the scratch surface, whose pixel (0, 0) is the box's
  // top-left.
  cairo_translate(cr, -box.Left, -box.Top);
  // The DC's clip region, whole pixels.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  {
    // A copy, so intersecting it with the box leaves the DC's region unchanged.
    gdi::TRegion part(clip);
    part.IntersectRect(box);
    for (const TRect& r : part.Rects()) cairo_rectangle(cr, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    cairo_clip(cr);
  }
  // Added after the region clip, which is in surface coordinates, so that the graphics clip and
  // the shape below use logical coordinates.
  cairo_translate(cr, ox, oy);
  // Intersections alone are cairo clips; any other combination is worked
  // out as a coverage mask over the box.
  const bool masked =
      std::any_of(g.Clip.begin(), g.Clip.end(), [](const TClipEntry& c) { return c.Mode != CombineModeIntersect; });
  // The mask's offset is the same translation the context uses, so its pixels line up with the
  // scratch surface.
  cairo_surface_t* clipMask = masked ? ClipMask(g, w, h, -box.Left + ox, -box.Top + oy) : nullptr;
  // When every entry is an intersection, clipping by each path in turn is their intersection, and
  // no mask is needed.
  if (!masked)
    for (const auto& c : g.Clip) {
      AppendPath(cr, *c.Path);
      cairo_set_fill_rule(cr, c.Path->FillMode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
      cairo_clip(cr);
    }
  if (op.HasClipRect) {
    cairo_rectangle(cr, op.ClipRect.X, op.ClipRect.Y, op.ClipRect.Width, op.ClipRect.Height);
    cairo_clip(cr);
  }
  cairo_set_antialias(cr, op.AntiAlias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  // The drawing goes into a group so that the clip coverage can be applied to it as a whole
  // afterwards.
  if (clipMask) cairo_push_group(cr);

  switch (op.Mode) {
    case TDrawOp::Fill:
      build(cr, ctx);
      SetColor(cr, op.Color);
      cairo_set_fill_rule(cr, op.FillRule);
      cairo_fill(cr);
      break;
    case TDrawOp::Stroke:
      SetStroke(cr, op);
      if (op.Join == LineJoinMiterClipped) {
        // One group, so the corners and the stroke overlap without adding up.
        cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        build(cr, ctx);
        // Taken before stroking, because cairo_stroke consumes the current path.
        cairo_path_t* flat = cairo_copy_path_flat(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
        cairo_stroke(cr);
        AppendClippedMiters(cr, flat, op.LineWidth / 2, op.MiterLimit);
        cairo_path_destroy(flat);
        // Winding fills the overlapping corner figures as one solid area.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
        cairo_pattern_t* mask = cairo_pop_group(cr);
        SetColor(cr, op.Color);
        // The alpha group becomes coverage for the pen colour, so each pixel is painted once.
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
      } else {
        build(cr, ctx);
        SetColor(cr, op.Color);
        cairo_stroke(cr);
      }
      break;
    case TDrawOp::PaintImage: {
      // Image edges sit on pixel edges, not centres.
      cairo_translate(cr, -0.5, -0.5);
      cairo_rectangle(cr, op.Rect.X, op.Rect.Y, op.Rect.Width, op.Rect.Height);
      cairo_pattern_t* pat = cairo_pattern_create_for_surface(op.Image->Surface);
      // The pattern's matrix maps user space onto the image's pixels.
      cairo_matrix_t m;
      // The pattern matrix maps user space to image pixels: x becomes (x - Rect.X) * Image.Width /
      // Rect.Width. With Rect.X 10, Rect.Width 20 and a 40-pixel image, x = 15 reads image pixel
      // 10.
      cairo_matrix_init_scale(&m, op.Image->Width / double(op.Rect.Width), op.Image->Height / double(op.Rect.Height));
      cairo_matrix_translate(&m, -op.Rect.X, -op.Rect.Y);
      cairo_pattern_set_matrix(pat, &m);
      cairo_pattern_set_filter(pat, op.Filter);
      // Padding repeats the edge pixels, so filtering near the rectangle's border does not blend
      // in transparency.
      cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
      cairo_set_source(cr, pat);
      // The context holds its own reference to the pattern once it is the source.
      cairo_pattern_destroy(pat);
      cairo_fill(cr);
      break;
    }
  }
  if (clipMask) {
    cairo_pop_group_to_source(cr);
    // The mask was built in scratch-surface pixels, so it is applied with no transform.
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, clipMask, 0, 0);
    cairo_surface_destroy(clipMask);
  }
  // Read before the context is destroyed; any failure skips the write-back below and leaves the
  // DC's pixels as they were.
  const cairo_status_t st = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_flush(tmp);

  if (st == CAIRO_STATUS_SUCCESS) {
    for (int y = 0; y < h; ++y) {
      uint32_t* dst = surf.Scanline(box.Top + y) + box.Left;
      const auto* src = reinterpret_cast<const uint32_t*>(data + stride * y);
      for (int x = 0; x < w; ++x) {
        // An unchanged pixel keeps its exact original bytes. A round trip could alter them: a
        // channel of 200 at alpha 1 premultiplies to 1 and comes back as 255.
        if (src[x] == before[size_t(y) * w + x]) continue;
        const uint32_t p = Unpremultiply(src[x]);
        // A monochrome surface gets its pixel through gdi::MonoPixel; a window keeps alpha at 255;
        // a bitmap stores straight ARGB as drawn.
        dst[x] = surf.Monochrome ? gdi::MonoPixel(p) : opaqueDest ? (p | 0xFF000000u) : p;
      }
    }
  }
  cairo_surface_destroy(tmp);
  // Cairo's out-of-memory status maps to OutOfMemory and any other failure to GenericError.
  return st == CAIRO_STATUS_SUCCESS ? Status::Ok : st == CAIRO_STATUS_NO_MEMORY ? Status::OutOfMemory
                                                                                 : Status::GenericError;
}

}  // namespace gdip

using namespace gdip;

// ---------------------------------------------------------------------------
// Graphics

Status GdipCreateFromHDC(HDC hdc, GpGraphics** graphics) {
  QN_GDIP_ENTER();
  if (!hdc || !graphics) return Status::InvalidParameter;
  auto dc = gdi::LookupDC(hdc);
  // A handle the DC table does not know, or a DC with no surface, is reported as OutOfMemory.
  if (!dc || !dc->Surface()) return Status::OutOfMemory;
  auto g = std::make_unique<TGraphicsObj>();
  g->DC = hdc;
  *graphics = static_cast<GpGraphics*>(Add(std::move(g)));
  return Status::Ok;
}

Status GdipDeleteGraphics(GpGraphics* graphics) {
  QN_GDIP_ENTER();
  return Remove(graphics, TKind::Graphics) ? Status::Ok : Status::InvalidParameter;
}

Status GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) {
  QN_GDIP_ENTER();
  auto* g = FindAs<TGraphicsObj>(graphics, TKind::Graphics);
  // Any value from SmoothingModeDefault through 6 is stored as given.
  if (!g || mode < SmoothingModeDefault || mode > 6) return Status::InvalidParameter;
  g->Smoothing = mode;
  return Status::Ok;
}

Status GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* mode) {
  QN_GDIP_ENTER();
  auto* g = FindAs<TGraphicsObj>(graphics, TKind::Graphics);
  if (!g || !mode) return Status::InvalidParameter;
  *mode = g->Smoothing;
  return Status::Ok;
}

Status GdipSetInterpolationMode(GpGraphics* graphics, InterpolationMode mode) {
  QN_GDIP_ENTER();
  auto* g = FindAs<TGraphicsObj>(graphics, TKind::Graphics);
  if (!g || mode < InterpolationModeDefault || mode > InterpolationModeHighQualityBicubic)
    return Status::InvalidParameter;
  // Default and low quality are the platform's bilinear; high quality its
  // high-quality bicubic.
  g->Interpolation = mode == InterpolationModeDefault || mode == InterpolationModeLowQuality
                         ? InterpolationModeBilinear
                         : mode == InterpolationModeHighQuality ? InterpolationModeHighQualityBicubic : mode;
  return Status::Ok;
}

Status GdipGetInterpolationMode(GpGraphics* graphics, InterpolationMode* mode) {
  QN_GDIP_ENTER();
  auto* g = FindAs<TGraphicsObj>(graphics, TKind::Graphics);
  if (!g || !mode) return Status::InvalidParameter;
  *mode = g->Interpolation;
  return Status::Ok;
}

Status GdipSetClipPath(GpGraphics* graphics, GpPath* path, CombineMode mode) {
  QN_GDIP_ENTER();
  auto* g = FindAs<TGraphicsObj>(graphics, TKind::Graphics);
  auto* p = FindAs<TPathObj>(path, TKind::Path);
  if (!g || !p || mode < CombineModeReplace || mode > CombineModeComplement) return Status::InvalidParameter;
  // The clip keeps the path as it is now; later changes to the path do not move it.
  auto copy = std::make_shared<TPathObj>();
  copy->FillMode = p->FillMode;
  copy->Figures = p->Figures;
  // Replace drops the earlier entries and is stored as an intersection, which against the
  // unbounded start yields the path itself.
  if (mode == CombineModeReplace) g->Clip.clear();
  g->Clip.push_back({std::move(copy), mode == CombineModeReplace ? CombineModeIntersect : mode});
  return Status::Ok;
}

Status GdipResetClip(GpGraphics* graphics) {
  QN_GDIP_ENTER();
  auto* g = FindAs<TGraphicsObj>(graphics, TKind::Graphics);
  if (!g) return Status::InvalidParameter;
  g->Clip.clear();
  return Status::Ok;
}

// ---------------------------------------------------------------------------
// Paths and ellipses

namespace {

// Matches TBuildFn, with ctx pointing at the TPathObj to add.
void BuildPath(cairo_t* cr, const void* ctx) { AppendPath(cr, *static_cast<const TPathObj*>(ctx)); }

TDrawOp FillOp(const TGraphicsObj& g, const TBrushObj& b, GpFillMode mode) {
  TDrawOp op;
  op.Mode = TDrawOp::Fill;
  // Smoothing, colour and fill rule are read when the operation is built, so changing them later
  // does not affect a drawing already done.
  op.AntiAlias = Antialiased(g.Smoothing);
  op.Color = b.Color;
  op.FillRule = mode == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
  return op;
}

TDrawOp StrokeOp(const TGraphicsObj& g, const TPenObj& p) {
  TDrawOp op;
  op.Mode = TDrawOp::Stroke;
  op.AntiAlias = Antialiased(g.Smoothing);
  op.Color = p.Color;
  // The pen width is converted to pixels and kept at least 1, so a zero-width pen, or a unit for
  // which UnitPixels gives 0, still draws one-pixel lines.
  op.LineWidth = std::max(1.0, p.Width * UnitPixels(p.Unit, false));
  op.Join = p.LineJoin;
  op.MiterLimit = p.MiterLimit;
  return op;
}

// The figure starts at angle 0, the rightmost point (cx + rx, cy), and each cubic runs a quarter
// turn to increasing angles, clockwise on a y-down surface; control points sit k radii along the
// tangent at each end.
TPathObj EllipsePath(double x, double y, double w, double h) {
  TPathObj p;
  const double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry;
  TFigure f{{REAL(cx + rx), REAL(cy)}, {}, true};
  // Four quarter arcs, as AddEllipse makes them.
  const double k = 4.0 / 3.0 * std::tan(std::numbers::pi / 8);
  for (int i = 0; i < 4; ++i) {
    const double a = i * std::numbers::pi / 2, b = a + std::numbers::pi / 2;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    TSeg s;
    s.Type = TSeg::Cubic;
    s.P[0] = {REAL(cx + rx * (ca - k * sa)), REAL(cy + ry * (sa + k * ca))};
    s.P[1] = {REAL(cx + rx * (cb + k * sb)), REAL(cy + ry * (sb - k * cb))};
    s.P[2] = {REAL(cx + rx * cb), REAL(cy + ry * sb)};
    f.Segs.push_back(s);
  }
  p.Figures.push_back(std::move(f));
  return p;
}

Status FillEllipse(GpGraphics* graphics, GpBrush* brush, double x, double y, double w, double h) {
  auto* g = FindAs<TGraphicsObj>(graphics, TKind::Graphics);
  auto* b = FindAs<TBrushObj>(brush, TKind::Brush);
  // SizeOk rejects negative or non-finite sizes; a zero size passes and builds a degenerate
  // figure.
  if (!g || !b || !Finite(x) || !Finite(y) || !SizeOk(w, h)) return Status::InvalidParameter;
  const TPathObj p = EllipsePath(x, y, w, h);
  // Fill mode does not matter for a single convex figure; alternate is what a new path has by
  // default.
  return Draw(*g, FillOp(*g, *b, FillModeAlternate), BuildPath, &p);
}

Status DrawEllipse(GpGraphics* graphics, GpPen* pen, double x, double y, double w, double h) {
  auto* g = FindAs<TGraphicsObj>(graphics, TKind::Graphics);
  auto* p = FindAs<TPenObj>(pen, TKind::Pen);
  if (!g || !p || !Finite(x) || !Finite(y) || !SizeOk(w, h)) return Status::InvalidParameter;
  const TPathObj e = EllipsePath(x, y, w, h);
  return Draw(*g, StrokeOp(*g, *p), BuildPath, &e);
}

}  // namespace

Status GdipFillPath(GpGraphics* graphics, GpBrush* brush, GpPath* path) {
  QN_GDIP_ENTER();
  auto* g = FindAs<TGraphicsObj>(graphics, TKind::Graphics);
  auto* b = FindAs<TBrushObj>(brush, TKind::Brush);
  auto* p = FindAs<TPathObj>(path, TKind::Path);
  if (!g || !b || !p) return Status::InvalidParameter;
  return Draw(*g, FillOp(*g, *b, p->FillMode), BuildPath, p);
}

Status GdipDrawPath(GpGraphics* graphics, GpPen* pen, GpPath* path) {
  QN_GDIP_ENTER();
  auto* g = FindAs<TGraphicsObj>(graphics, TKind::Graphics);
  auto* pn = FindAs<TPenObj>(pen, TKind::Pen);
  auto* p = FindAs<TPathObj>(path, TKind::Path);
  if (!g || !pn || !p) return Status::InvalidParameter;
  return Draw(*g, StrokeOp(*g, *pn), BuildPath, p);
}

Status GdipFillEllipse(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
  QN_GDIP_ENTER();
  return FillEllipse(graphics, brush, x, y, width, height);
}
Status GdipFillEllipseI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height) {
  QN_GDIP_ENTER();
  return FillEllipse(graphics, brush, x, y, width, height);
}
Status GdipDrawEllipse(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height) {
  QN_GDIP_ENTER();
  return DrawEllipse(graphics, pen, x, y, width, height);
}
Status GdipDrawEllipseI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height) {
  QN_GDIP_ENTER();
  return DrawEllipse(graphics, pen, x, y, width, height);
}

// ---------------------------------------------------------------------------
// Images

namespace {
Status DrawImage(GpGraphics* graphics, GpImage* image, double x, double y, double w, double h) {
  auto* g = FindAs<TGraphicsObj>(graphics, TKind::Graphics);
  auto* img = FindAs<TImageObj>(image, TKind::Image);
  if (!g || !img || !Finite(x) || !Finite(y) || !Finite(w) || !Finite(h)) return Status::InvalidParameter;
  // A zero-sized rectangle or an empty image draws nothing and still reports success; a negative
  // size is allowed and mirrors the image.
  if (w == 0 || h == 0 || img->Width == 0 || img->Height == 0) return Status::Ok;
  TDrawOp op;
  op.Mode = TDrawOp::PaintImage;
  op.AntiAlias = Antialiased(g->Smoothing);
  op.Image = img;
  op.Rect = {REAL(x), REAL(y), REAL(w), REAL(h)};
  // Default and low quality are stored as bilinear by GdipSetInterpolationMode and reach the
  // default branch.
  switch (g->Interpolation) {
    case InterpolationModeNearestNeighbor: op.Filter = CAIRO_FILTER_NEAREST; break;
    case InterpolationModeBicubic:
    case InterpolationModeHighQualityBicubic: op.Filter = CAIRO_FILTER_BEST; break;
    case InterpolationModeHighQualityBilinear: op.Filter = CAIRO_FILTER_GOOD; break;
    default: op.Filter = CAIRO_FILTER_BILINEAR; break;
  }
  // No build function: Draw takes the rectangle from op.Rect and the pixels from op.Image.
  return Draw(*g, op, nullptr, nullptr);
}
}  // namespace

Status GdipDrawImage(GpGraphics* graphics, GpImage* image, REAL x, REAL y) {
  QN_GDIP_ENTER();
  auto* img = FindAs<TImageObj>(image, TKind::Image);
  if (!img) return Status::InvalidParameter;
  // Without a size the image is drawn one pixel per image pixel, its width and height in pixels
  // taken from the image.
  return DrawImage(graphics, image, x, y, img->Width, img->Height);
}
Status GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y) {
  QN_GDIP_ENTER();
  auto* img = FindAs<TImageObj>(image, TKind::Image);
  if (!img) return Status::InvalidParameter;
  return DrawImage(graphics, image, x, y, img->Width, img->Height);
}
Status GdipDrawImageRect(GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width, REAL height) {
  QN_GDIP_ENTER();
  return DrawImage(graphics, image, x, y, width, height);
}
Status GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height) {
  QN_GDIP_ENTER();
  return DrawImage(graphics, image, x, y, width, height);
}

}  // namespace vcl
