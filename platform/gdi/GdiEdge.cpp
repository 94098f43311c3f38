// DrawEdge and DrawFrameControl in the classic three-dimensional look,
// painted with brush copies in the system colours.
#include <algorithm>
#include <cmath>

#include "platform/gdi/GdiInternal.h"

namespace vcl {

using namespace gdi;

namespace {

// Pure black and white, whatever the system colours are.
constexpr int kBlack = 1000, kWhite = 1001;

// Fills the half-open box [l, r) by [t, b), so an empty or inverted box draws nothing. kBlack and
// kWhite take the stock brushes, and any other value is a system colour index.
void Fill(HDC dc, int l, int t, int r, int b, int color) {
  if (r <= l || b <= t) return;
  RECT rc{l, t, r, b};
  HBRUSH br = color == kBlack   ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))
              : color == kWhite ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))
                                : GetSysColorBrush(color);
  FillRect(dc, &rc, br);
}
// A single pixel, drawn as a 1×1 fill so it goes through the same brush choice as Fill.
void Dot(HDC dc, int x, int y, int color) { Fill(dc, x, y, x + 1, y + 1, color); }

// One ring of an edge: top-left colour on the top row and left column,
// bottom-right colour on the bottom row and right column (which own the
// two corners they share with the other colour).
void Ring(HDC dc, RECT& rc, UINT flags, int tl, int br) {
  // A negative colour skips that half of the ring, but the sides are still shrunk below. The top
  // row stops one short of the right edge when BF_RIGHT is drawn, and the left column stops one
  // short of the bottom when BF_BOTTOM is drawn.
  if (tl >= 0) {
    if (flags & BF_TOP) Fill(dc, rc.Left, rc.Top, rc.Right - ((flags & BF_RIGHT) ? 1 : 0), rc.Top + 1, tl);
    if (flags & BF_LEFT) Fill(dc, rc.Left, rc.Top, rc.Left + 1, rc.Bottom - ((flags & BF_BOTTOM) ? 1 : 0), tl);
  }
  if (br >= 0) {
    // The bottom row and right column span the full width and height, so they take both shared
    // corners.
    if (flags & BF_BOTTOM) Fill(dc, rc.Left, rc.Bottom - 1, rc.Right, rc.Bottom, br);
    if (flags & BF_RIGHT) Fill(dc, rc.Right - 1, rc.Top, rc.Right, rc.Bottom, br);
  }
  // Each drawn side moves in by one, so the next ring or the BF_MIDDLE fill lies inside this one.
  // Sides not in flags keep their coordinate.
  if (flags & BF_LEFT) ++rc.Left;
  if (flags & BF_TOP) ++rc.Top;
  if (flags & BF_RIGHT) --rc.Right;
  if (flags & BF_BOTTOM) --rc.Bottom;
}

void Diagonal(HDC dc, const RECT& rc, UINT flags, int tl, int br) {
  // A line between two corners of the square in the rectangle's top-left.
  int n = std::min(rc.Right - rc.Left, rc.Bottom - rc.Top);
  // Compares the side bits of flags with the side bits of the end-top-right and end-bottom-left
  // diagonals. Either match draws from the bottom-left upwards (y = Bottom-1-i); anything else
  // draws from the top-left downwards.
  bool rising = (flags & BF_RECT) == BF_DIAGONAL_ENDTOPRIGHT - BF_DIAGONAL ||
                (flags & BF_RECT) == BF_DIAGONAL_ENDBOTTOMLEFT - BF_DIAGONAL;
  // The top-left colour whenever BF_TOP is set, the bottom-right colour otherwise. If the chosen
  // half is absent (-1), the other one is used.
  int color = (flags & (BF_TOP | BF_LEFT)) == (BF_TOP | BF_LEFT) || (flags & BF_TOP) ? tl : br;
  if (color < 0) color = tl >= 0 ? tl : br;
  // Only the dots inside the clip box: a huge rectangle costs what shows.
  RECT clip;
  // GetClipBox reports ERROR (0) or NULLREGION (1) when nothing can show, and both stop here.
  if (GetClipBox(dc, &clip) <= NULLREGION) return;
  // i0 and i1 bound the steps whose dot falls inside the clip box. For a rising line, y <
  // clip.Bottom needs i >= Bottom - clip.Bottom. For example, a falling line in a 0..100 square
  // with clip 10..20 gives i0 = 10 and i1 = 20, so ten dots. The 64-bit arithmetic keeps the
  // differences of extreme coordinates from overflowing.
  Int64 i0 = std::max<Int64>({0, Int64(clip.Left) - rc.Left,
                              rising ? Int64(rc.Bottom) - clip.Bottom : Int64(clip.Top) - rc.Top});
  Int64 i1 = std::min<Int64>({Int64(n), Int64(clip.Right) - rc.Left,
                              rising ? Int64(rc.Bottom) - clip.Top : Int64(clip.Bottom) - rc.Top});
  for (int i = int(i0); i < i1; ++i) {
    int x = rc.Left + i;
    int y = rising ? rc.Bottom - 1 - i : rc.Top + i;
    Dot(dc, x, y, color);
  }
}

}  // namespace

// Works on a copy of the rectangle and writes it back only with BF_ADJUST.
BOOL DrawEdge(HDC dc, RECT* rcp, UINT edge, UINT flags) {
  if (!rcp || !LookupDC(dc)) return 0;
  RECT rc = *rcp;
  UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  // -1 marks a half with no colour, which Ring and Diagonal skip.
  int otl = -1, obr = -1, itl = -1, ibr = -1;
  if (flags & BF_MONO) {
    if (outer) otl = obr = COLOR_WINDOWFRAME;
    if (inner) itl = ibr = COLOR_WINDOW;
  } else if (flags & BF_FLAT) {
    if (outer) otl = obr = COLOR_BTNSHADOW;
    if (inner) itl = ibr = COLOR_BTNFACE;
  } else {
    bool soft = flags & BF_SOFT;
    // BF_SOFT swaps the light and highlight shades on the top-left side. When both the raised and
    // sunken bits of a pair are set, the sunken line is assigned last and wins.
    if (outer & BDR_RAISEDOUTER) { otl = soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT; obr = COLOR_3DDKSHADOW; }
    if (outer & BDR_SUNKENOUTER) { otl = soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW; obr = COLOR_3DHILIGHT; }
    if (inner & BDR_RAISEDINNER) { itl = soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT; ibr = COLOR_3DSHADOW; }
    if (inner & BDR_SUNKENINNER) { itl = soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW; ibr = COLOR_3DLIGHT; }
  }
  // Diagonals do not shrink rc, so BF_ADJUST writes back the rectangle unchanged. The inner line
  // is drawn in a box inset by one on every side.
  if (flags & BF_DIAGONAL) {
    if (outer) Diagonal(dc, rc, flags, otl, obr);
    if (inner) {
      RECT in{rc.Left + 1, rc.Top + 1, rc.Right - 1, rc.Bottom - 1};
      Diagonal(dc, in, flags, itl, ibr);
    }
    if (flags & BF_ADJUST) *rcp = rc;
    return 1;
  }
  // The outer ring is drawn first, then the inner one, each shrinking rc, so the middle fill
  // covers only what is left.
  if (outer) Ring(dc, rc, flags, otl, obr);
  if (inner) Ring(dc, rc, flags, itl, ibr);
  if (flags & BF_MIDDLE) Fill(dc, rc.Left, rc.Top, rc.Right, rc.Bottom, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
  if (flags & BF_ADJUST) *rcp = rc;
  return 1;
}

namespace {

// Glyphs as rows of '#', drawn centred in a rectangle.
void Glyph(HDC dc, const RECT& rc, const char* const* rows, int n, int color, int dx = 0, int dy = 0) {
  // w is the widest row; centring uses integer halves. For example, a 7-column glyph in a 16-wide
  // box starts 4 pixels in. Only '#' paints, and shorter rows still start at x0.
  int w = 0;
  for (int i = 0; i < n; ++i) w = std::max(w, int(std::char_traits<char>::length(rows[i])));
  int x0 = rc.Left + (rc.Right - rc.Left - w) / 2 + dx, y0 = rc.Top + (rc.Bottom - rc.Top - n) / 2 + dy;
  for (int y = 0; y < n; ++y)
    for (int x = 0; rows[y][x]; ++x)
      if (rows[y][x] == '#') Dot(dc, x0 + x, y0 + y, color);
}

// Bitmaps for the glyphs. Every caller passes the matching row count: 7, 4, 7, 2, 9, 9 and 8.
const char* const kCheck[] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};
const char* const kBullet[] = {".##.", "####", "####", ".##."};
const char* const kClose[] = {"##....##", ".##..##.", "..####..", "...##...", "..####..", ".##..##.", "##....##"};
const char* const kMin[] = {"######", "######"};
const char* const kMax[] = {"#########", "#########", "#.......#", "#.......#", "#.......#",
                            "#.......#", "#.......#", "#.......#", "#########"};
const char* const kRestore[] = {"...######", "...######", "...#....#", "######..#", "######..#",
                                "#....####", "#....#...", "#....#...", "######..."};
const char* const kHelp[] = {".####.", "##..##", "....##", "...##.", "..##..", "..##..", "......", "..##.."};

// A solid triangle pointing in dir (0 up, 1 down, 2 left, 3 right).
void Arrow(HDC dc, const RECT& rc, int dir, int color, int dx, int dy) {
  int size = std::min(rc.Right - rc.Left, rc.Bottom - rc.Top);
  // The triangle is h rows deep with a base w = 2h-1 wide, and each row is two shorter. For
  // example, a 16-pixel box gives h = 4, with rows of 7, 5, 3 and 1.
  int h = std::clamp((size + 1) / 4, 1, 256), w = 2 * h - 1;
  bool vertical = dir < 2;
  int cx = rc.Left + (rc.Right - rc.Left) / 2 + dx, cy = rc.Top + (rc.Bottom - rc.Top) / 2 + dy;
  for (int i = 0; i < h; ++i) {
    int len = w - 2 * i;  // the base row first
    // For up and left the base row sits farthest along, so the apex points that way. For down and
    // right the base comes first.
    int along = (dir == 0 || dir == 2) ? h - 1 - i : i;
    if (vertical) {
      int y = cy - h / 2 + along, x = cx - w / 2 + i;
      Fill(dc, x, y, x + len, y + 1, color);
    } else {
      int x = cx - h / 2 + along, y = cy - w / 2 + i;
      Fill(dc, x, y, x + 1, y + len, color);
    }
  }
}

// Push buttons have the soft edge: a white outer highlight.
void Button(HDC dc, RECT& rc, UINT state, bool soft = false) {
  // Mono and flat states get a single outer border. A pushed or checked soft button sinks, and
  // other pushed ones turn flat. On return rc is the interior, filled with the button face.
  UINT softFlag = soft ? BF_SOFT : 0;
  if (state & DFCS_MONO) {
    DrawEdge(dc, &rc, BDR_OUTER, BF_RECT | BF_MONO | BF_ADJUST);
  } else if (state & DFCS_FLAT) {
    DrawEdge(dc, &rc, BDR_OUTER, BF_RECT | BF_FLAT | BF_ADJUST);
  } else if (state & (DFCS_PUSHED | DFCS_CHECKED)) {
    if (soft) DrawEdge(dc, &rc, EDGE_SUNKEN, BF_RECT | BF_SOFT | BF_ADJUST);
    else DrawEdge(dc, &rc, BDR_OUTER, BF_RECT | BF_FLAT | BF_ADJUST);
  } else {
    DrawEdge(dc, &rc, EDGE_RAISED, BF_RECT | BF_ADJUST | softFlag);
  }
  Fill(dc, rc.Left, rc.Top, rc.Right, rc.Bottom, COLOR_BTNFACE);
}

// Disabled glyphs are embossed: highlight one pixel down-right, grey on top.
template <class F>
void Emboss(UINT state, F&& draw) {
  // draw receives a colour and a pixel offset. The shadow pass comes second so it lies on top of
  // the highlight.
  if (state & DFCS_INACTIVE) {
    draw(COLOR_BTNHIGHLIGHT, 1);
    draw(COLOR_BTNSHADOW, 0);
  } else {
    draw(COLOR_BTNTEXT, 0);
  }
}

void RadioButton(HDC dc, const RECT& rc, UINT state) {
  // The circle fills a square at the rectangle's left edge, centred vertically, with its side
  // clamped to 0..1024.
  int size = std::clamp(std::min(rc.Right - rc.Left, rc.Bottom - rc.Top), 0, 1024);
  int l = rc.Left, t = rc.Top + (rc.Bottom - rc.Top - size) / 2;
  auto ring = [&](int inset, int tl, int br, int inside) {
    auto rows = EllipseRows(l + inset, t + inset, l + size - inset, t + size - inset);
    double c = (2 * l + size - 1) / 2.0, cy = (2 * t + size - 1) / 2.0;
    for (size_t i = 0; i < rows.Spans.size(); ++i) {
      int y = rows.Top + int(i);
      for (int x = rows.Spans[i].first; x < rows.Spans[i].second; ++x) {
        // Edge pixels are those with a 4-neighbour outside the ellipse. Those above-left of the
        // anti-diagonal through the centre take tl, the rest take br, and interior pixels take
        // inside unless it is -1.
        bool edge = !rows.Contains(x - 1, y) || !rows.Contains(x + 1, y) || !rows.Contains(x, y - 1) ||
                    !rows.Contains(x, y + 1);
        if (edge) Dot(dc, x, y, (x - c) + (y - cy) < 0 ? tl : br);
        else if (inside >= 0) Dot(dc, x, y, inside);
      }
    }
  };
  int face = (state & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_BTNFACE : COLOR_WINDOW;
  if (state & DFCS_MONO) {
    ring(0, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME, face);
  } else if (state & DFCS_FLAT) {
    ring(0, COLOR_BTNSHADOW, COLOR_BTNSHADOW, face);
  } else {
    // The outer ring leaves its interior alone; the ring inset by one draws the darker shades and
    // fills the face.
    ring(0, COLOR_3DSHADOW, COLOR_3DHILIGHT, -1);
    ring(1, COLOR_3DDKSHADOW, COLOR_3DLIGHT, face);
  }
  if (state & DFCS_CHECKED) {
    RECT box{l, t, l + size, t + size};
    Glyph(dc, box, kBullet, 4, (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
  }
}

void CheckBox(HDC dc, const RECT& rc, UINT state) {
  int size = std::min(rc.Right - rc.Left, rc.Bottom - rc.Top);
  // A square of the smaller side at the left, centred vertically. DrawEdge with BF_ADJUST shrinks
  // box, so the fill and the check go inside the border.
  RECT box{rc.Left, rc.Top + (rc.Bottom - rc.Top - size) / 2, 0, 0};
  box.Right = box.Left + size;
  box.Bottom = box.Top + size;
  if (state & DFCS_MONO) DrawEdge(dc, &box, BDR_OUTER, BF_RECT | BF_MONO | BF_ADJUST);
  else if (state & DFCS_FLAT) DrawEdge(dc, &box, BDR_OUTER, BF_RECT | BF_FLAT | BF_ADJUST);
  else DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  // A checked three-state box is the greyed, indeterminate one.
  bool third = (state & DFCS_BUTTON3STATE) && (state & DFCS_CHECKED);
  // Inactive, pushed and indeterminate boxes get the button face instead of the window colour.
  // DFCS_TRANSPARENT skips the fill entirely.
  bool grey = (state & (DFCS_INACTIVE | DFCS_PUSHED)) || third;
  if (!(state & DFCS_TRANSPARENT)) Fill(dc, box.Left, box.Top, box.Right, box.Bottom, grey ? COLOR_BTNFACE : COLOR_WINDOW);
  if (state & DFCS_CHECKED)
    Glyph(dc, box, kCheck, 7, (state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : third ? COLOR_BTNSHADOW : COLOR_WINDOWTEXT);
}

void SizeGrip(HDC dc, const RECT& rc) {
  Fill(dc, rc.Left, rc.Top, rc.Right, rc.Bottom, COLOR_BTNFACE);
  int size = std::min(rc.Right - rc.Left, rc.Bottom - rc.Top);
  // Three ridges of a highlight line and two shadow lines, bottom-right.
  for (int k = 0; k < std::min(size - 1, 12); ++k) {
    int phase = k % 4;
    int color = phase == 0 ? COLOR_BTNHIGHLIGHT : phase == 3 ? -1 : COLOR_BTNSHADOW;
    if (color < 0) continue;
    int d = size - 1 - k;  // distance from the corner along the diagonal
    for (int i = 0; i < size - d; ++i) {
      int x = rc.Right - 1 - i, y = rc.Bottom - (size - d) + i;
      // Keeps the dots within the rectangle.
      if (x >= rc.Left && y >= rc.Top && y < rc.Bottom) Dot(dc, x, y, color);
    }
  }
}

}  // namespace

BOOL DrawFrameControl(HDC dc, RECT* rcp, UINT type, UINT state) {
  if (!rcp || !LookupDC(dc)) return 0;
  // Works on a copy. Only a push button can write the shrunk rectangle back, and only with
  // DFCS_ADJUSTRECT.
  RECT rc = *rcp;
  switch (type) {
    case DFC_BUTTON: {
      // The low byte of state selects the kind; the higher bits are shared state flags.
      UINT kind = state & 0xFF;
      if (kind & DFCS_BUTTONPUSH) {
        Button(dc, rc, state, true);
        if (state & DFCS_ADJUSTRECT) *rcp = rc;
      } else if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        // The mask is a white square with a black ellipse. If the region cannot be created, only
        // the white square is drawn.
        if (kind & DFCS_BUTTONRADIOMASK) {
          Fill(dc, rc.Left, rc.Top, rc.Right, rc.Bottom, kWhite);
          if (HRGN e = CreateEllipticRgn(rc.Left, rc.Top, rc.Right, rc.Bottom)) {
            FillRgn(dc, e, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            DeleteObject(e);
          }
        } else {
          RadioButton(dc, rc, state);
        }
      } else {
        // Any other button kind draws as a check box.
        CheckBox(dc, rc, state);
      }
      return 1;
    }
    case DFC_SCROLL: {
      UINT kind = state & 0xFF;
      if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
        SizeGrip(dc, rc);
        return 1;
      }
      // Only the copy shrinks, so the arrow is centred in the full rectangle.
      RECT face = rc;
      Button(dc, face, state);
      // Up, left and right map to directions 0, 2 and 3; any other kind points down.
      int dir = kind == DFCS_SCROLLUP ? 0 : kind == DFCS_SCROLLLEFT ? 2 : kind == DFCS_SCROLLRIGHT ? 3 : 1;
      int shift = (state & DFCS_PUSHED) ? 1 : 0;
      Emboss(state, [&](int color, int off) { Arrow(dc, rc, dir, color, shift + off, shift + off); });
      return 1;
    }
    case DFC_CAPTION: {
      // Here rc itself shrinks, so the caption glyph is centred in the button's interior. A pushed
      // state moves it one pixel down and right.
      Button(dc, rc, state);
      int shift = (state & DFCS_PUSHED) ? 1 : 0;
      const char* const* g = kClose;
      int n = 7;
      switch (state & 0xFF) {
        case DFCS_CAPTIONMIN: g = kMin; n = 2; break;
        case DFCS_CAPTIONMAX: g = kMax; n = 9; break;
        case DFCS_CAPTIONRESTORE: g = kRestore; n = 9; break;
        case DFCS_CAPTIONHELP: g = kHelp; n = 8; break;
        default: break;
      }
      // The minimise bar sits a quarter of the height below the centre.
      int dy = g == kMin ? (rc.Bottom - rc.Top) / 4 : 0;
      Emboss(state, [&](int color, int off) { Glyph(dc, rc, g, n, color, shift + off, shift + off + dy); });
      return 1;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
      // Menu glyphs are masks: black on white.
      Fill(dc, rc.Left, rc.Top, rc.Right, rc.Bottom, kWhite);
      switch (state & 0xFF) {
        case DFCS_MENUCHECK: Glyph(dc, rc, kCheck, 7, kBlack); break;
        case DFCS_MENUBULLET: Glyph(dc, rc, kBullet, 4, kBlack); break;
        case DFCS_MENUARROWRIGHT: Arrow(dc, rc, 2, kBlack, 0, 0); break;
        // Any other menu glyph is an arrow pointing right.
        default: Arrow(dc, rc, 3, kBlack, 0, 0); break;
      }
      return 1;
    }
    // An unknown control type draws nothing and returns 0.
    default: return 0;
  }
}

}  // namespace vcl
