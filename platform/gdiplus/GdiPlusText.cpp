// Font families, fonts, string formats, and laying out and drawing strings
// with the glyph outlines of the GDI text engine.
#include <algorithm>
#include <cmath>

#include "platform/gdi/FontEngine.h"
#include "platform/gdiplus/GdiPlusInternal.h"

namespace vcl {

using namespace gdip;

// Creates a family object that only records the requested face name. No font lookup happens here,
// so any nonempty name succeeds; the name is resolved later, when it is read back or a font is
// realized.
Status GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family) {
  QN_GDIP_ENTER();
  // There are no private collections: only nil, the installed fonts.
  if (!name || !*name || !family || collection) return Status::InvalidParameter;
  auto f = std::make_unique<TFontFamilyObj>();
  f->Name = name;
  // A name of LF_FACESIZE units or more is cut to LF_FACESIZE - 1, so it fits a LOGFONTW face
  // field with room left for the terminator.
  if (f->Name.size() >= size_t(LF_FACESIZE)) f->Name.resize(LF_FACESIZE - 1);
  *family = static_cast<GpFontFamily*>(Add(std::move(f)));
  return Status::Ok;
}

Status GdipDeleteFontFamily(GpFontFamily* family) {
  QN_GDIP_ENTER();
  // Remove checks the handle's kind, so a handle of another kind, or one already deleted, gives
  // InvalidParameter.
  return Remove(family, TKind::FontFamily) ? Status::Ok : Status::InvalidParameter;
}

namespace {
// Builds a LOGFONTW that carries only the face name, copied up to LF_FACESIZE - 1 units. Callers
// fill in the height, weight and any other fields they need.
LOGFONTW FaceLog(const String& family) {
  LOGFONTW lf;
  std::copy_n(family.data(), std::min<size_t>(family.size(), LF_FACESIZE - 1), lf.lfFaceName);
  return lf;
}
}  // namespace

Status GdipGetFamilyName(const GpFontFamily* family, WCHAR name[LF_FACESIZE], LANGID language) {
  QN_GDIP_ENTER();
  auto* f = FindAs<TFontFamilyObj>(family, TKind::FontFamily);
  if (!f || !name) return Status::InvalidParameter;
  // The stored name goes through ResolveFontFamily, so the caller gets the name the engine
  // resolves to, which need not be the text given at creation.
  const String resolved = ResolveFontFamily(FaceLog(f->Name));
  const size_t n = std::min<size_t>(resolved.size(), LF_FACESIZE - 1);
  std::copy_n(resolved.data(), n, name);
  // The result is always terminated, because n is at most LF_FACESIZE - 1 and the last slot of the
  // caller's buffer is left for the zero.
  name[n] = 0;
  return Status::Ok;
}

Status GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, GpUnit unit, GpFont** font) {
  QN_GDIP_ENTER();
  auto* f = FindAs<TFontFamilyObj>(family, TKind::FontFamily);
  // A factor of zero is treated as a unit that cannot size a font and is rejected below.
  const double px = UnitPixels(unit, true);
  // Only the four low style bits may be set; any higher bit makes the call fail.
  if (!f || !font || !Finite(emSize) || emSize <= 0 || px == 0 || (style & ~15) != 0)
    return Status::InvalidParameter;
  auto o = std::make_unique<TFontObj>();
  o->Family = f->Name;
  o->Size = emSize;
  o->Unit = unit;
  o->Style = style;
  // The em is turned into pixels once, here; for example, size 12 with a factor of 2 stores 24.
  // Layout and height read EmPixels, not Size and Unit.
  o->EmPixels = REAL(emSize * px);
  *font = static_cast<GpFont*>(Add(std::move(o)));
  return Status::Ok;
}

Status GdipDeleteFont(GpFont* font) {
  QN_GDIP_ENTER();
  return Remove(font, TKind::Font) ? Status::Ok : Status::InvalidParameter;
}

Status GdipGetFontHeightGivenDPI(const GpFont* font, REAL dpi, REAL* height) {
  QN_GDIP_ENTER();
  auto* f = FindAs<TFontObj>(font, TKind::Font);
  if (!f || !height || !Finite(dpi) || dpi <= 0) return Status::InvalidParameter;
  *height = REAL(f->EmPixels * dpi / 96.0);
  return Status::Ok;
}

Status GdipCreateStringFormat(INT formatAttributes, LANGID language, GpStringFormat** format) {
  QN_GDIP_ENTER();
  if (!format) return Status::InvalidParameter;
  auto f = std::make_unique<TStringFormatObj>();
  // The attribute bits are stored as given, without checks; layout reads only the direction,
  // no-wrap, line-limit and no-clip bits.
  f->Flags = formatAttributes;
  f->Language = language;
  *format = static_cast<GpStringFormat*>(Add(std::move(f)));
  return Status::Ok;
}

Status GdipDeleteStringFormat(GpStringFormat* format) {
  QN_GDIP_ENTER();
  return Remove(format, TKind::StringFormat) ? Status::Ok : Status::InvalidParameter;
}

Status GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align) {
  QN_GDIP_ENTER();
  auto* f = FindAs<TStringFormatObj>(format, TKind::StringFormat);
  // Only Near, Center and Far are accepted, checked as a range of enum values.
  if (!f || align < StringAlignmentNear || align > StringAlignmentFar) return Status::InvalidParameter;
  f->Align = align;
  return Status::Ok;
}

Status GdipGetStringFormatAlign(GpStringFormat* format, StringAlignment* align) {
  QN_GDIP_ENTER();
  auto* f = FindAs<TStringFormatObj>(format, TKind::StringFormat);
  if (!f || !align) return Status::InvalidParameter;
  *align = f->Align;
  return Status::Ok;
}

Status GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align) {
  QN_GDIP_ENTER();
  auto* f = FindAs<TStringFormatObj>(format, TKind::StringFormat);
  if (!f || align < StringAlignmentNear || align > StringAlignmentFar) return Status::InvalidParameter;
  f->LineAlign = align;
  return Status::Ok;
}

Status GdipGetStringFormatLineAlign(GpStringFormat* format, StringAlignment* align) {
  QN_GDIP_ENTER();
  auto* f = FindAs<TStringFormatObj>(format, TKind::StringFormat);
  if (!f || !align) return Status::InvalidParameter;
  *align = f->LineAlign;
  return Status::Ok;
}

Status GdipSetStringFormatFlags(GpStringFormat* format, INT flags) {
  QN_GDIP_ENTER();
  auto* f = FindAs<TStringFormatObj>(format, TKind::StringFormat);
  if (!f) return Status::InvalidParameter;
  // Replaces the whole flag set rather than adding to it.
  f->Flags = flags;
  return Status::Ok;
}

// ---------------------------------------------------------------------------
// Layout

namespace {

// One decoded code point, with its advance in pixels and, when the engine gave one, its outline
// already scaled to the layout's em. Line breaks keep a zero advance and no outline.
struct TGlyph {
  char32_t Ch = 0;
  double Advance = 0;
  TGlyphOutline Outline;
  bool HasOutline = false;
};

// A line is a slice of Glyphs. Count includes trailing blanks, but Width sums only up to the last
// nonblank glyph, so alignment and decorations ignore those blanks.
struct TLine {
  size_t First = 0, Count = 0;  // glyph range, trailing blanks excluded from Width
  double Width = 0;
  double X = 0;                 // left of the ink run, logical coordinates
  double Baseline = 0;
};

// Result of LayoutString in logical coordinates: metrics scaled to the requested em, placed lines,
// the box that measuring reports, and the clip that drawing uses.
struct TLayout {
  std::vector<TGlyph> Glyphs;
  std::vector<TLine> Lines;
  // Filled by DecodeUtf16 in step with the code points, so a surrogate pair counts 2; it turns a
  // glyph count back into UTF-16 units.
  std::vector<int> Units;  // UTF-16 units per glyph
  double Ascent = 0, Descent = 0, LineHeight = 0, Em = 0, Margin = 0;
  double Left = 0, Top = 0, Right = 0, Bottom = 0;  // the text's box
  int UnitsFitted = 0;
  bool Clip = false;
  GpRectF ClipRect;
  // Decorations, as rectangles (x, y, w, h).
  std::vector<GpRectF> Rules;
};

// Blanks are where lines may wrap and what width trimming drops: space, tab, no-break space and
// ideographic space.
bool IsBlank(char32_t c) { return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x3000; }

// Realizes the font, turns code points into glyphs, breaks lines, applies the line limit, then
// places each line and builds its decoration rectangles.
void LayoutString(const TFontObj& font, const String& text, const GpRectF& rc, const TStringFormatObj* fmt,
                  TLayout& out) {
  // The text layer's largest font bounds this one's too: an em of billions
  // of pixels would have the rasterizer walk paths far beyond any surface.
  const double emPx = std::min<double>(font.EmPixels, kMaxFontPixels);
  // The engine works at a whole pixel height, and its metrics and outlines are scaled by s to the
  // fractional em. For example, 12.6 px gives emInt 13 and s of about 0.969.
  const int emInt = std::max(1, int(std::lround(emPx)));
  const double s = emPx / emInt;
  LOGFONTW lf = FaceLog(font.Family);
  // A negative lfHeight asks GDI for the em height rather than the cell height.
  lf.lfHeight = -emInt;
  lf.lfWeight = (font.Style & FontStyleBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (font.Style & FontStyleItalic) ? 1 : 0;
  lf.lfQuality = ANTIALIASED_QUALITY;
  TFontInstancePtr fi = GetGlyphProvider()->Realize(lf);
  const TFontFaceMetrics& m = fi->Metrics();
  out.Em = emPx;
  out.Ascent = m.Ascent * s;
  out.Descent = m.Descent * s;
  out.LineHeight = (m.Ascent + m.Descent + m.ExternalLeading) * s;
  // A sixth of an em is kept on each side of a line inside the box; a 24 px em gives 4 px.
  out.Margin = emPx / 6;

  const INT flags = fmt ? fmt->Flags : 0;
  StringAlignment align = fmt ? fmt->Align : StringAlignmentNear;
  const StringAlignment lineAlign = fmt ? fmt->LineAlign : StringAlignmentNear;
  // Right-to-left only swaps Near and Far. Center stays as it is, and glyph order is not reversed.
  if (flags & StringFormatFlagsDirectionRightToLeft)
    align = align == StringAlignmentNear ? StringAlignmentFar : align == StringAlignmentFar ? StringAlignmentNear : align;

  std::vector<char32_t> cps;
  DecodeUtf16(text.data(), int(text.size()), cps, &out.Units);
  const TOutlineMatrix mat{s, 0, 0, s};
  // Hinting is used only when the em is a whole number of pixels, that is when s is exactly 1, so
  // hinted outlines are never rescaled.
  const bool hinted = emInt == emPx;
  out.Glyphs.reserve(cps.size());
  for (char32_t c : cps) {
    TGlyph g;
    g.Ch = c;
    // Line breaks stay in the list as glyphs with no advance, so glyph indexes keep matching Units
    // and the breaker can find them.
    if (c == U'\r' || c == U'\n') {
      out.Glyphs.push_back(g);
      continue;
    }
    // A tab is shaped as a space and given four times that advance.
    const char32_t drawn = c == U'\t' ? U' ' : c;
    // With no outline, the advance still comes from the engine, scaled by s, and the glyph draws
    // nothing. Empty contours, as for a space, also leave HasOutline false.
    if (fi->Outline(drawn, false, hinted, mat, g.Outline)) {
      g.HasOutline = !g.Outline.Contours.empty();
      g.Advance = g.Outline.AdvanceX;
    } else {
      g.Advance = fi->Advance(drawn) * s;
    }
    if (c == U'\t') g.Advance *= 4;
    out.Glyphs.push_back(std::move(g));
  }

  // Wrapping needs a positive width. A zero-width rectangle gives unbounded lines that break only
  // at line feeds.
  const bool wrap = !(flags & StringFormatFlagsNoWrap) && rc.Width > 0;
  // Width minus both margins, never below zero; for example, width 100 with a 24 px em leaves 92.
  const double avail = rc.Width > 0 ? std::max(0.0, rc.Width - 2 * out.Margin) : 0;
  // Break into lines: at line feeds always; at blanks, and inside words
  // wider than the line, when wrapping.
  auto finish = [&](size_t first, size_t end) {
    TLine ln;
    ln.First = first;
    ln.Count = end - first;
    size_t inkEnd = end;
    while (inkEnd > first && IsBlank(out.Glyphs[inkEnd - 1].Ch)) --inkEnd;
    for (size_t i = first; i < inkEnd; ++i) ln.Width += out.Glyphs[i].Advance;
    out.Lines.push_back(ln);
  };
  size_t lineStart = 0, i = 0;
  const size_t n = out.Glyphs.size();
  // The loop runs up to i == n, so the last line is always finished, even if empty. An empty
  // string gives one empty line, and text ending in a line feed gets an empty last line.
  while (i <= n) {
    if (i == n) {
      finish(lineStart, n);
      break;
    }
    const char32_t c = out.Glyphs[i].Ch;
    if (c == U'\r' || c == U'\n') {
      finish(lineStart, i);
      // CR LF is taken as one break; a lone CR or LF each break once.
      i += (c == U'\r' && i + 1 < n && out.Glyphs[i + 1].Ch == U'\n') ? 2 : 1;
      lineStart = i;
      continue;
    }
    if (wrap && !IsBlank(c)) {
      // The width up to the end of this word.
      size_t wordEnd = i;
      double w = 0;
      // w starts with everything already on the line, blanks included, and then adds the word's
      // glyphs up to the next blank or break.
      for (size_t k = lineStart; k < i; ++k) w += out.Glyphs[k].Advance;
      while (wordEnd < n && !IsBlank(out.Glyphs[wordEnd].Ch) && out.Glyphs[wordEnd].Ch != U'\n' &&
             out.Glyphs[wordEnd].Ch != U'\r')
        w += out.Glyphs[wordEnd++].Advance;
      // The small tolerance lets a word that exactly fills the line stay on it despite rounding.
      if (w > avail + 1e-6) {
        // Blanks alone do not count as a word, so a word after only leading blanks is split here
        // instead of being pushed to a new line.
        bool lineHasWord = false;
        for (size_t k = lineStart; k < i; ++k)
          if (!IsBlank(out.Glyphs[k].Ch)) lineHasWord = true;
        if (lineHasWord) {
          // The word starts the next line.
          finish(lineStart, i);
          lineStart = i;
          continue;
        }
        // A word wider than the whole line is broken between characters.
        double run = 0;
        size_t k = lineStart;
        // At least one glyph is always taken, so the loop always moves on. For example, with avail
        // 30 and advances of 12, it takes 12 and 24, stops at 36, and breaks after two glyphs.
        while (k < wordEnd && (k == lineStart || run + out.Glyphs[k].Advance <= avail + 1e-6))
          run += out.Glyphs[k++].Advance;
        // k reaches wordEnd only when a single glyph is wider than the line; that glyph then stays
        // on this line.
        if (k < wordEnd) {
          finish(lineStart, k);
          // The rest of the word is examined again from k as a new line, so a long word may be
          // split over several lines.
          lineStart = i = k;
          continue;
        }
      }
      // A word that fits is stepped over whole; blanks are then passed one at a time by the ++i
      // below.
      i = wordEnd;
      continue;
    }
    ++i;
  }
  // Leading blanks of a wrapped line are swallowed by the break.
  if (wrap)
    for (size_t l = 1; l < out.Lines.size(); ++l) {
      TLine& ln = out.Lines[l];
      const size_t prevEnd = out.Lines[l - 1].First + out.Lines[l - 1].Count;
      // Only lines made by wrapping start where the previous one ended. After a line feed, the
      // break glyphs lie between the lines, so such lines keep their leading blanks.
      if (ln.First != prevEnd) continue;  // after a line feed
      while (ln.Count > 0 && IsBlank(out.Glyphs[ln.First].Ch)) ++ln.First, --ln.Count;
    }

  // Lines that fit (all, unless the format limits them to whole lines).
  size_t shown = out.Lines.size();
  if ((flags & StringFormatFlagsLineLimit) && rc.Height > 0)
    shown = std::min(shown, size_t(std::max(0.0, std::floor(rc.Height / out.LineHeight + 1e-6))));
  const bool cut = shown < out.Lines.size();
  out.Lines.resize(shown);
  // The glyph index just past the last shown line: all glyphs when nothing is cut, and zero when
  // no line is shown.
  const size_t lastEnd = !cut ? n : shown ? out.Lines.back().First + out.Lines.back().Count : 0;
  out.UnitsFitted = 0;
  // Adds up each glyph's UTF-16 units, so the count is in units; the bound on Units.size() keeps
  // the index in range.
  for (size_t k = 0; k < lastEnd && k < out.Units.size(); ++k) out.UnitsFitted += out.Units[k];

  const double total = out.LineHeight * double(out.Lines.size());
  double top = rc.Y;
  // With a height, the block is aligned inside the rectangle. Without one, rc.Y is the block's top
  // for Near, its middle for Center and its bottom for Far.
  if (rc.Height > 0)
    top += lineAlign == StringAlignmentCenter ? (rc.Height - total) / 2 : lineAlign == StringAlignmentFar ? rc.Height - total : 0;
  else
    top -= lineAlign == StringAlignmentCenter ? total / 2 : lineAlign == StringAlignmentFar ? total : 0;
  out.Left = 1e300;
  out.Right = -1e300;
  for (size_t l = 0; l < out.Lines.size(); ++l) {
    TLine& ln = out.Lines[l];
    // Center ignores the margin, since it is the same on both sides.
    if (rc.Width > 0)
      ln.X = align == StringAlignmentCenter ? rc.X + (rc.Width - ln.Width) / 2
             : align == StringAlignmentFar  ? rc.X + rc.Width - out.Margin - ln.Width
                                            : rc.X + out.Margin;
    else
      ln.X = align == StringAlignmentCenter ? rc.X - ln.Width / 2
             : align == StringAlignmentFar  ? rc.X - out.Margin - ln.Width
                                            : rc.X + out.Margin;
    ln.Baseline = top + out.LineHeight * double(l) + out.Ascent;
    // The box reaches one margin beyond each line's ink. Left and Right start at plus and minus
    // 1e300, so the first line sets them.
    out.Left = std::min(out.Left, ln.X - out.Margin);
    out.Right = std::max(out.Right, ln.X + ln.Width + out.Margin);
    // Underline and strike-out run under the line's ink.
    if (font.Style & (FontStyleUnderline | FontStyleStrikeout)) {
      if (font.Style & FontStyleUnderline)
        out.Rules.push_back({REAL(ln.X), REAL(ln.Baseline + m.UnderlineOffset * s), REAL(ln.Width),
                             REAL(std::max(1.0, m.UnderlineSize * s))});
      if (font.Style & FontStyleStrikeout)
        out.Rules.push_back({REAL(ln.X), REAL(ln.Baseline + m.StrikeOffset * s), REAL(ln.Width),
                             REAL(std::max(1.0, m.StrikeSize * s))});
    }
  }
  // With no line shown, Left and Right fall back to rc.X, so the box has zero width instead of the
  // starting extremes.
  if (out.Lines.empty()) out.Left = out.Right = rc.X;
  out.Top = top;
  out.Bottom = top + total;
  // Clipping applies only to a rectangle with positive area, and only when the NoClip flag is not
  // set.
  out.Clip = !(flags & StringFormatFlagsNoClip) && rc.Width > 0 && rc.Height > 0;
  out.ClipRect = rc;
}

// Glyph outlines are pixel-designed with edges on whole pixels, so each run
// starts on a pixel edge: logical x + 0.5 (where the pixel grid lies) is
// rounded to a whole number.
double Snap(double v) { return std::floor(v + 0.5 + 0.5) - 0.5; }

// Path callback whose ctx is a TLayout. It adds each glyph outline as closed contours, turning the
// outline's upward y into the surface's downward y.
void BuildText(cairo_t* cr, const void* ctx) {
  const auto& lay = *static_cast<const TLayout*>(ctx);
  // Only glyphs that reach what can be painted (the clip, in the text's own
  // coordinates) go into the path: a huge text at a huge size costs what
  // lands on the surface. Ink may stand out of a glyph's cell by up to an
  // em.
  double x0, y0, x1, y1;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  // Widens the clip by an em on every side, so glyphs whose ink overhangs their cell are still
  // kept.
  x0 -= lay.Em, y0 -= lay.Em, x1 += lay.Em, y1 += lay.Em;
  for (const TLine& ln : lay.Lines) {
    double x = Snap(ln.X);
    const double base = Snap(ln.Baseline);
    // Skips a whole line when its ascent-to-descent band lies outside the widened clip.
    if (base + lay.Descent < y0 || base - lay.Ascent > y1) continue;
    for (size_t i = ln.First; i < ln.First + ln.Count; ++i) {
      const TGlyph& g = lay.Glyphs[i];
      // Once the pen is past the right edge, the rest of the line is skipped.
      if (x > x1) break;
      if (g.HasOutline && x + g.Advance >= x0)
        for (const TOutlineContour& c : g.Outline.Contours) {
          // Outline points are relative to the pen and the baseline, with y pointing up, hence
          // base - Y.
          double cx = x + c.Start.X, cy = base - c.Start.Y;
          cairo_move_to(cr, cx, cy);
          for (const TOutlineSeg& sgm : c.Segs) {
            switch (sgm.Kind) {
              case TOutlineSegKind::Line:
                cx = x + sgm.P[0].X, cy = base - sgm.P[0].Y;
                cairo_line_to(cr, cx, cy);
                break;
              case TOutlineSegKind::Conic: {
                const double qx = x + sgm.P[0].X, qy = base - sgm.P[0].Y;
                const double ex = x + sgm.P[1].X, ey = base - sgm.P[1].Y;
                // A quadratic with control point q becomes a cubic whose two control points lie
                // two thirds of the way from each end toward q.
                cairo_curve_to(cr, cx + 2.0 / 3 * (qx - cx), cy + 2.0 / 3 * (qy - cy), ex + 2.0 / 3 * (qx - ex),
                               ey + 2.0 / 3 * (qy - ey), ex, ey);
                cx = ex, cy = ey;
                break;
              }
              case TOutlineSegKind::Cubic:
                cairo_curve_to(cr, x + sgm.P[0].X, base - sgm.P[0].Y, x + sgm.P[1].X, base - sgm.P[1].Y,
                               x + sgm.P[2].X, base - sgm.P[2].Y);
                cx = x + sgm.P[2].X, cy = base - sgm.P[2].Y;
                break;
            }
          }
          cairo_close_path(cr);
        }
      // The pen moves on even past glyphs that were skipped or have no outline, so later glyphs
      // stay in place.
      x += g.Advance;
    }
  }
}

// ctx is the vector of decoration rectangles. Each origin is snapped like the text, and width and
// height are rounded to whole pixels.
void BuildRules(cairo_t* cr, const void* ctx) {
  // Rules cover whole pixel rows below the snapped baseline.
  for (const GpRectF& r : *static_cast<const std::vector<GpRectF>*>(ctx))
    cairo_rectangle(cr, Snap(r.X), Snap(r.Y), std::round(r.Width), std::round(r.Height));
}

// Checks the arguments shared by drawing and measuring and copies the text. A null format is
// allowed and means defaults; a non-null handle that is not a string format is rejected.
Status Prepare(const WCHAR* string, INT length, const GpFont* font, const GpRectF* layoutRect,
               const GpStringFormat* format, TFontObj*& f, TStringFormatObj*& fmt, String& text) {
  f = FindAs<TFontObj>(font, TKind::Font);
  fmt = format ? FindAs<TStringFormatObj>(format, TKind::StringFormat) : nullptr;
  if (!string || !f || !layoutRect || (format && !fmt) || length < -1) return Status::InvalidParameter;
  if (!Finite(layoutRect->X) || !Finite(layoutRect->Y) || !SizeOk(layoutRect->Width, layoutRect->Height))
    return Status::InvalidParameter;
  // A length of -1 means the string ends at its first zero unit.
  if (length == -1) {
    length = 0;
    while (string[length]) ++length;
  }
  text.assign(string, size_t(length));
  return Status::Ok;
}

}  // namespace

// Lays out the text, fills the glyph path anti-aliased with the brush colour and the winding rule,
// then fills the decoration rectangles without anti-aliasing in a second Draw that uses the same
// clip and bounds.
Status GdipDrawString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
                      const GpRectF* layoutRect, const GpStringFormat* format, const GpBrush* brush) {
  QN_GDIP_ENTER();
  auto* g = FindAs<TGraphicsObj>(graphics, TKind::Graphics);
  auto* b = FindAs<TBrushObj>(brush, TKind::Brush);
  TFontObj* f;
  TStringFormatObj* fmt;
  String text;
  if (!g || !b) return Status::InvalidParameter;
  if (Status st = Prepare(string, length, font, layoutRect, format, f, fmt, text); st != Status::Ok) return st;
  TLayout lay;
  LayoutString(*f, text, *layoutRect, fmt, lay);
  TDrawOp op;
  op.Mode = TDrawOp::Fill;
  op.AntiAlias = true;
  // Only the brush's Color is used.
  op.Color = b->Color;
  op.FillRule = CAIRO_FILL_RULE_WINDING;
  op.HasClipRect = lay.Clip;
  op.ClipRect = lay.ClipRect;
  // The text's box, widened by an em for ink beyond the cells.
  op.HasBounds = true;
  op.Bounds = {REAL(lay.Left - lay.Em), REAL(lay.Top - lay.Em), REAL(lay.Right - lay.Left + 2 * lay.Em),
               REAL(lay.Bottom - lay.Top + 2 * lay.Em)};
  Status st = Draw(*g, op, BuildText, &lay);
  // The rules are drawn only if the text drew without error.
  if (st == Status::Ok && !lay.Rules.empty()) {
    op.AntiAlias = false;
    st = Draw(*g, op, BuildRules, &lay.Rules);
  }
  return st;
}

// Runs the same layout without drawing. The box includes the margins, codepointsFitted receives
// the UTF-16 units of the shown lines, and linesFilled counts lines after the line limit.
Status GdipMeasureString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
                         const GpRectF* layoutRect, const GpStringFormat* format, GpRectF* boundingBox,
                         INT* codepointsFitted, INT* linesFilled) {
  QN_GDIP_ENTER();
  auto* g = FindAs<TGraphicsObj>(graphics, TKind::Graphics);
  TFontObj* f;
  TStringFormatObj* fmt;
  String text;
  if (!g || !boundingBox) return Status::InvalidParameter;
  if (Status st = Prepare(string, length, font, layoutRect, format, f, fmt, text); st != Status::Ok) return st;
  TLayout lay;
  LayoutString(*f, text, *layoutRect, fmt, lay);
  *boundingBox = {REAL(lay.Left), REAL(lay.Top), REAL(lay.Right - lay.Left), REAL(lay.Bottom - lay.Top)};
  if (codepointsFitted) *codepointsFitted = lay.UnitsFitted;
  if (linesFilled) *linesFilled = INT(lay.Lines.size());
  return Status::Ok;
}

}  // namespace vcl
