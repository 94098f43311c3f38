// The tree's painting pipeline: every visible row from the first one that
// touches the painted window to the one reaching its bottom, cell by cell,
// into a one-row bitmap (or straight onto the target), then the space below
// the last node; and the window messages that lead there.
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/comctl/CommCtrl.h"
#include "platform/gdi/Gdi.h"
#include "platform/theme/UxTheme.h"
#include "platform/vcl/Forms.h"
#include "treeview/LazyTrees_qn_Appearance.h"
#include "treeview/LazyTrees_qn_Internal.h"

namespace qn {

using lazytrees_internal::ChangeBiDiModeAlignment;
using lazytrees_internal::WalkSubtree;

namespace {

// Rounds through std::nearbyint, which under the default rounding mode sends halves to the even
// neighbour: with an indent of 18 and a 9-pixel plus bitmap, (18 - 9) / 2.0 = 4.5 becomes 4, while
// 3.5 would become 4.
Integer RoundHalf(double V) { return Integer(std::nearbyint(V)); }

// A * B / C rounded to nearest, in 64 bits.
Integer MulDiv(Integer A, Integer B, Integer C) {
  // A zero divisor gives -1 instead of dividing.
  if (C == 0) return -1;
  // The product is formed in Int64, so two large 32-bit factors cannot wrap before the division;
  // the quotient is then taken in double.
  double q = double(Int64(A) * B) / C;
  // Halves round away from zero on both sides: MulDiv(5, 50, 100) = 2.5 gives 3, and -2.5 gives
  // -3; MulDiv(30, 50, 100) gives 15.
  return Integer(q < 0 ? -std::floor(-q + 0.5) : std::floor(q + 0.5));
}

// Window and brush origins and clip rectangles are given in logical units
// and applied in device units: the canvas may carry a mapping mode.
void SetCanvasOrigin(TCanvas* C, Integer X, Integer Y) {
  // The window origin is zeroed first so that LPtoDP converts (X, Y) through the mapping mode
  // alone, not through whatever origin an earlier row left; under a one-to-one mapping the point
  // comes out unchanged.
  HDC dc = C->Handle();
  POINT p{X, Y};
  SetWindowOrgEx(dc, 0, 0, nullptr);
  LPtoDP(dc, &p, 1);
  SetWindowOrgEx(dc, p.X, p.Y, nullptr);
}

// Unlike SetCanvasOrigin, the current window origin is not reset, so the brush origin becomes the
// device position of logical (X, Y) under the origin already set; PaintTree therefore sets the
// window origin first and the brush origin after it.
void SetCanvasBrushOrigin(TCanvas* C, Integer X, Integer Y) {
  HDC dc = C->Handle();
  POINT p{X, Y};
  LPtoDP(dc, &p, 1);
  SetBrushOrgEx(dc, p.X, p.Y, nullptr);
}

// Both corners go through the current origin and mapping mode; the new region replaces any earlier
// clip. SelectClipRgn keeps its own copy of the region, so the region can be deleted right after
// selecting it.
void ClipCanvas(TCanvas* C, const TRect& R) {
  HDC dc = C->Handle();
  POINT p[2] = {{R.Left, R.Top}, {R.Right, R.Bottom}};
  LPtoDP(dc, p, 2);
  HRGN rgn = CreateRectRgn(p[0].X, p[0].Y, p[1].X, p[1].Y);
  SelectClipRgn(dc, rgn);
  DeleteObject(rgn);
}

// Lays a colour over a logical rectangle of a 32-bit canvas.
void BlendRect(TCanvas* C, TRect R, TColor Color, Integer Alpha) {
  // The device left and top are clamped at 0 so a rectangle reaching left of or above the canvas
  // blends only the part that lies on it; an empty result returns without blending.
  HDC dc = C->Handle();
  POINT p[2] = {{R.Left, R.Top}, {R.Right, R.Bottom}};
  LPtoDP(dc, p, 2);
  TRect d(std::max(p[0].X, 0), std::max(p[0].Y, 0), p[1].X, p[1].Y);
  if (d.Right <= d.Left || d.Bottom <= d.Top) return;
  AlphaBlend(nullptr, dc, d, TPoint(0, 0), bmConstantAlphaAndColor, Alpha, Integer(ColorToRGB(Color)));
}

// Swaps edges so Left <= Right and Top <= Bottom, as for a rubber band dragged up and left: (50,
// 40, 10, 5) becomes (10, 5, 50, 40).
TRect Normalized(const TRect& R) {
  return TRect(std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
               std::max(R.Top, R.Bottom));
}

// Runs the action when the scope ends, however it ends.
template <class F>
struct TFinally {
  // The action runs in the destructor, so state changed in a scope is restored on an early return
  // as well as on an exception.
  F Action;
  ~TFinally() { Action(); }
};
// The deduction guide lets "TFinally name{lambda}" deduce the lambda's type without naming it.
template <class F>
TFinally(F) -> TFinally<F>;

}  // namespace

// ---------------------------------------------------------------------------
// Events

void TBaseLazyTree_qn::DoBeforePaint(TCanvas* Canvas) {
  if (Assigned(OnBeforePaint)) OnBeforePaint(this, Canvas);
}

void TBaseLazyTree_qn::DoAfterPaint(TCanvas* Canvas) {
  if (Assigned(OnAfterPaint)) OnAfterPaint(this, Canvas);
}

// customDraw starts false; a handler that sets it takes over the whole row, and PaintTree then
// skips the erase, the cells and the drop mark for that node.
bool TBaseLazyTree_qn::DoBeforeItemPaint(TCanvas* Canvas, PLazyNode Node, const TRect& ItemRect) {
  bool customDraw = false;
  if (Assigned(OnBeforeItemPaint)) OnBeforeItemPaint(this, Canvas, Node, ItemRect, customDraw);
  return customDraw;
}

void TBaseLazyTree_qn::DoAfterItemPaint(TCanvas* Canvas, PLazyNode Node, const TRect& ItemRect) {
  if (Assigned(OnAfterItemPaint)) OnAfterItemPaint(this, Canvas, Node, ItemRect);
}

// Color and EraseAction are in/out: ClearNodeBackground seeds them with the tree's background
// colour and eaDefault, and acts on whatever the handler leaves in them.
void TBaseLazyTree_qn::DoBeforeItemErase(TCanvas* Canvas, PLazyNode Node, const TRect& ItemRect, TColor& Color,
                                         TVTEraseAction& EraseAction) {
  if (Assigned(OnBeforeItemErase)) OnBeforeItemErase(this, Canvas, Node, ItemRect, Color, EraseAction);
}

void TBaseLazyTree_qn::DoAfterItemErase(TCanvas* Canvas, PLazyNode Node, const TRect& ItemRect) {
  if (Assigned(OnAfterItemErase)) OnAfterItemErase(this, Canvas, Node, ItemRect);
}

void TBaseLazyTree_qn::DoBeforeCellPaint(TCanvas* Canvas, PLazyNode Node, TColumnIndex Column,
                                         TVTCellPaintMode CellPaintMode, const TRect& CellRect, TRect& ContentRect) {
  // Without a handler the canvas font is left untouched.
  if (!Assigned(OnBeforeCellPaint)) return;
  // The font is reset before each call so the handler starts from the tree's font whatever the
  // previous cell or handler left on the canvas.
  Canvas->Font()->Assign(Font());
  // Painting calls, and any call before the window has a handle, go straight to the handler.
  if (CellPaintMode != cpmGetContentMargin || !HandleAllocated()) {
    OnBeforeCellPaint(this, Canvas, Node, Column, CellPaintMode, CellRect, ContentRect);
    return;
  }
  // A margin query must not show what the handler paints: the pending
  // update stays pending and the window does not redraw meanwhile.
  RECT pending{};
  // The bounding rectangle of the update region still pending is captured before updates are held,
  // so it can be invalidated again afterwards.
  GetUpdateRect(Handle(), &pending, false);
  SetUpdateState(true);
  // Runs even if the handler throws: updates are released and the captured rectangle is
  // invalidated again, so the area that was waiting still gets painted.
  TFinally restore{[&] {
    SetUpdateState(false);
    InvalidateRect(Handle(), &pending, false);
  }};
  OnBeforeCellPaint(this, Canvas, Node, Column, CellPaintMode, CellRect, ContentRect);
}

void TBaseLazyTree_qn::DoAfterCellPaint(TCanvas* Canvas, PLazyNode Node, TColumnIndex Column, const TRect& CellRect) {
  if (Assigned(OnAfterCellPaint)) OnAfterCellPaint(this, Canvas, Node, Column, CellRect);
}

// handled starts false; PaintTree fills the space below the last node itself only when it is still
// false.
bool TBaseLazyTree_qn::DoPaintBackground(TCanvas* Canvas, const TRect& R) {
  bool handled = false;
  if (Assigned(OnPaintBackground)) OnPaintBackground(this, Canvas, R, handled);
  return handled;
}

// As written it paints nothing; PaintCell calls it for each painted cell that is not being edited,
// after the images and decorations.
void TBaseLazyTree_qn::DoPaintNode(TVTPaintInfo&) {}

TPoint TBaseLazyTree_qn::DoGetCellContentMargin(PLazyNode Node, TColumnIndex Column,
                                                TVTCellContentMarginType CellContentMarginType, TCanvas* Canvas) {
  // With no handler, or for a null or root node, the margin is zero.
  if (!Assigned(OnBeforeCellPaint) || !Node || Node == FRoot) return TPoint(0, 0);
  if (!Canvas) Canvas = this->Canvas();
  // The content rectangle starts equal to the cell, so a handler that leaves it alone yields a
  // zero margin.
  TRect cell = GetDisplayRect(Node, Column, false);
  TRect content = cell;
  DoBeforeCellPaint(Canvas, Node, Column, cpmGetContentMargin, cell, content);
  // For a 100x20 cell at (0, 0) whose content becomes (4, 2, 96, 18): all sides gives (8, 4),
  // top-left only (4, 2), bottom-right only (4, 2).
  switch (CellContentMarginType) {
    case ccmtAllSides:
      return TPoint(cell.Width() - content.Width(), cell.Height() - content.Height());
    case ccmtTopLeftOnly: return TPoint(content.Left - cell.Left, content.Top - cell.Top);
    case ccmtBottomRightOnly: return TPoint(cell.Right - content.Right, cell.Bottom - content.Bottom);
  }
  return TPoint(0, 0);
}

// ---------------------------------------------------------------------------
// Cell geometry

void TBaseLazyTree_qn::AdjustPaintCellRect(TVTPaintInfo& PaintInfo, TColumnIndex& NextNonEmpty) {
  // Only reports the next visible column; the cell rectangle itself is left as it is. Without
  // columns InvalidColumn ends PaintTree's column loop.
  NextNonEmpty = FHeader->UseColumns() ? FHeader->Columns()->GetNextVisibleColumn(PaintInfo.Column) : InvalidColumn;
}

void TBaseLazyTree_qn::AdjustImageBorder(TCustomImageList* Images, TBiDiMode BidiMode, Integer VAlign, TRect& R,
                                         TVTImageInfo& ImageInfo) {
  // Without an image list the width and height are 0, so the image sits on the edge and the
  // rectangle still loses the 2-pixel gap.
  Integer w = Images ? Images->Width() : 0, h = Images ? Images->Height() : 0;
  // Left to right the image takes the rectangle's left edge and content moves past it: width 16 at
  // Left 4 gives XPos 4 and a new Left of 22. Right to left mirrors this from the right edge.
  if (BidiMode == bdLeftToRight) {
    ImageInfo.XPos = R.Left;
    R.Left += w + 2;
  } else {
    ImageInfo.XPos = R.Right - w;
    R.Right -= w + 2;
  }
  // YPos centres the image on VAlign: VAlign 10 with a 16-pixel image gives 2.
  ImageInfo.YPos = VAlign - h / 2;
}

void TBaseLazyTree_qn::AdjustCoordinatesByIndent(TVTPaintInfo& PaintInfo, Integer Indent) {
  // One indent step per level: FIndent 18 and Indent 2 give 36, added to the content's left edge
  // left to right or taken off its right edge otherwise.
  Integer offset = Indent * Integer(FIndent);
  Integer step = PaintInfo.BidiMode == bdLeftToRight ? offset : -offset;
  if (PaintInfo.BidiMode == bdLeftToRight) PaintInfo.ContentRect.Left += offset;
  else PaintInfo.ContentRect.Right -= offset;
  // All three image positions move by the same step, whether or not an image was found for them.
  for (TVTImageInfoIndex i : {iiNormal, iiState, iiCheck}) PaintInfo.ImageInfo[std::size_t(i)].XPos += step;
}

// VAlign is the y, from the row's top, on which images and the button are centred; the node's
// Align is read per mode below.
void TBaseLazyTree_qn::CalculateVerticalAlignments(bool ShowImages, bool ShowStateImages, PLazyNode Node,
                                                   Integer& VAlign, Integer& VButtonAlign) {
  Integer height = Integer(Node->NodeHeight), align = Integer(Node->Align);
  switch (FNodeAlignment) {
    // From the bottom: a 20-pixel row with Align 5 gives 15.
    case naFromBottom: VAlign = height - align; break;
    case naFromTop: VAlign = align; break;
    // Align is taken as a percentage of the row height left after the image: height 24, image 16,
    // Align 50 gives MulDiv(8, 50, 100) + 8 = 12; with neither images nor buttons it is MulDiv(24,
    // 50, 100) = 12.
    case naProportional: {
      Integer h = -1;
      // Normal images decide the height before state images, and the plus bitmap counts only when
      // no image list is shown.
      if (ShowImages || ShowStateImages) h = ShowImages ? GetNodeImageSize(Node).cy : FStateImages->Height();
      else if (FOptions->PaintOptions().Contains(toShowButtons)) h = FPlusBM->Height();
      VAlign = h >= 0 ? MulDiv(height - h, align, 100) + h / 2 : MulDiv(height, align, 100);
      break;
    }
  }
  // The button's top is VAlign less half its height, one pixel higher for odd heights: height 9 at
  // VAlign 12 gives 12 - 4 - 1 = 7, height 10 gives 12 - 5 - 0 = 7.
  Integer bh = FPlusBM->Height();
  VButtonAlign = VAlign - bh / 2 - (bh & 1);
}

// ---------------------------------------------------------------------------
// Backgrounds, selection, focus, drop marks

void TBaseLazyTree_qn::ClearNodeBackground(TVTPaintInfo& PaintInfo, bool UseBackground, bool Floating, TRect R) {
  // Erases one row: the handler may choose a colour or skip, otherwise the background picture, a
  // full-row selection plate or the plain background colour is painted.
  TCanvas* c = PaintInfo.Canvas;
  TColor backColor = FColors->GetBackgroundColor();
  TVTEraseAction action = eaDefault;
  TPoint offset(0, 0);
  // A floating rectangle is moved to y 0, where the row bitmap's row starts, while offset keeps
  // its original top (and the negated horizontal scroll) so background patterns stay aligned to
  // the tree: a row at Top 120 is painted at 0 with offset y 120.
  if (Floating) {
    offset = TPoint(-FEffectiveOffsetX, R.Top);
    OffsetRect(R, 0, -R.Top);
  }
  // eaColor fills with the colour the handler chose, eaNone leaves the canvas as it is, and
  // eaDefault paints below.
  DoBeforeItemErase(c, PaintInfo.Node, R, backColor, action);
  const TVTSelectionOptions sel = FOptions->SelectionOptions();
  switch (action) {
    case eaColor:
      c->Brush()->SetStyle(TBrushStyle::bsSolid);
      c->Brush()->SetColor(backColor);
      c->FillRect(R);
      break;
    case eaNone: break;
    case eaDefault:
      // A background picture takes precedence over the full-row selection plate.
      if (UseBackground) {
        if (FOptions->PaintOptions().Contains(toStaticBackground))
          StaticBackground(FBackground->Bitmap(), c, offset, R);
        else
          TileBackground(FBackground->Bitmap(), c, offset, R);
      } else if (PaintInfo.PaintOptions.Contains(poDrawSelection) && sel.Contains(toFullRowSelect) &&
                 PaintInfo.Node->States.Contains(vsSelected) &&
                 !FOptions->PaintOptions().Contains(toUseBlendedSelection) && !FStates.Contains(tsUseExplorerTheme)) {
        // The row under the selection's rounded corners and the grid line's
        // row are the background; right of the last column no cell paints
        // them, and what the buffer held before would show there.
        c->Brush()->SetStyle(TBrushStyle::bsSolid);
        c->Brush()->SetColor(backColor);
        c->FillRect(R);
        // With horizontal grid lines the last pixel row stays background, where PaintCell draws
        // the line.
        if (FOptions->PaintOptions().Contains(toShowHorzGridLines)) --R.Bottom;
        bool focusedLook = Focused() || FOptions->PaintOptions().Contains(toPopupMode);
        c->Brush()->SetStyle(TBrushStyle::bsSolid);
        c->Brush()->SetColor(focusedLook ? FColors->FocusedSelectionColor() : FColors->UnfocusedSelectionColor());
        c->Pen()->SetColor(focusedLook ? FColors->FocusedSelectionBorderColor()
                                       : FColors->UnfocusedSelectionBorderColor());
        // The pen draws the selection's border around a rounded fill spanning the whole row.
        c->RoundRect(R, FSelectionCurveRadius, FSelectionCurveRadius);
      } else {
        c->Brush()->SetStyle(TBrushStyle::bsSolid);
        c->Brush()->SetColor(backColor);
        c->FillRect(R);
      }
      break;
  }
  // The after-erase handler gets the rectangle possibly shortened by the grid-line pixel above.
  DoAfterItemErase(c, PaintInfo.Node, R);
}

// Fills a cell's column colour, lets the before-cell handler run, then paints selection or
// drop-target highlighting, hot tracking and the focus rectangle into the cell.
void TBaseLazyTree_qn::PrepareCell(TVTPaintInfo& PaintInfo, Integer WindowOrgX, Integer MaxWidth) {
  (void)WindowOrgX;
  (void)MaxWidth;
  TCanvas* c = PaintInfo.Canvas;
  HDC dc = c->Handle();
  PLazyNode node = PaintInfo.Node;
  const TVTPaintOptions paint = FOptions->PaintOptions();
  const TVTSelectionOptions sel = FOptions->SelectionOptions();
  const TVTMiscOptions misc = FOptions->MiscOptions();
  bool fullRow = sel.Contains(toFullRowSelect), gridExt = misc.Contains(toGridExtensions);
  bool selected = node->States.Contains(vsSelected);
  bool focusedLook = Focused() || paint.Contains(toPopupMode);
  HTHEME theme = nullptr;
  TRect rowRect;
  // A theme is opened only with the explorer theme and a window handle; rowRect then spans the row
  // over the whole horizontal range in row coordinates.
  if (FStates.Contains(tsUseExplorerTheme) && HandleAllocated()) {
    theme = OpenThemeData(Handle(), u"Explorer::TreeView");
    rowRect = TRect(0, PaintInfo.CellRect.Top, FRangeX, PaintInfo.CellRect.Bottom);
    // Without columns a full-row highlight stops at the client width; a vertical grid line keeps
    // its last pixel.
    if (!FHeader->UseColumns() && fullRow) rowRect.Right = ClientWidth();
    if (paint.Contains(toShowVertGridLines)) --rowRect.Right;
  }
  // The theme handle is closed on every way out of the method.
  TFinally closeTheme{[&] {
    if (theme) CloseThemeData(theme);
  }};
  // The column colour is filled first, so the handler and the selection paint over it.
  if (PaintInfo.PaintOptions.Contains(poColumnColor) && FHeader->Columns()->IsValidColumn(PaintInfo.Column)) {
    TLazyTreeColumn* col = FHeader->Columns()->Items(PaintInfo.Column);
    TColor color = col->Color();
    if (FVclStyleEnabled && !col->Options().Contains(coParentColor)) color = FColors->GetBackgroundColor();
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->Brush()->SetColor(color);
    c->FillRect(PaintInfo.CellRect);
  }
  // The handler may shrink ContentRect; the selection rectangle is derived from what it leaves.
  DoBeforeCellPaint(c, node, PaintInfo.Column, cpmPaint, PaintInfo.CellRect, PaintInfo.ContentRect);
  TRect inner = PaintInfo.ContentRect;
  // Without grid extensions the highlight covers only the node's width within the content, placed
  // by alignment: content 10..110 with NodeWidth 40 gives 10..50 left, 70..110 right, (10 + 110 -
  // 40) / 2 = 40, so 40..80, centred; a node at least as wide as the content leaves it unchanged.
  if (!gridExt) {
    switch (PaintInfo.Alignment) {
      case taLeftJustify: inner.Right = std::min(inner.Right, inner.Left + PaintInfo.NodeWidth); break;
      case taRightJustify: inner.Left = std::max(inner.Left, inner.Right - PaintInfo.NodeWidth); break;
      case taCenter:
        if (PaintInfo.NodeWidth < inner.Width()) {
          inner.Left = (inner.Left + inner.Right - PaintInfo.NodeWidth) / 2;
          inner.Right = inner.Left + PaintInfo.NodeWidth;
        }
        break;
    }
  }
  // Selection and focus belong to the focused column, or to every column with full-row selection.
  bool thisColumn = PaintInfo.Column == FFocusedColumn || fullRow;
  bool hot = paint.Contains(toHotTrack) && node == FCurrentHotNode &&
             (PaintInfo.Column == FCurrentHotColumn || fullRow);
  if (thisColumn && PaintInfo.PaintOptions.Contains(poDrawSelection)) {
    bool draw = false;
    Integer themeState = 0;
    // The drop target is highlighted when dropping onto it or when it is selected; a drop above or
    // below an unselected node only clears the brush, and nothing is filled.
    if (node == FDropTargetNode) {
      if (FLastDropMode == dmOnNode || selected) {
        c->Brush()->SetColor(FColors->DropTargetColor());
        c->Pen()->SetColor(FColors->DropTargetBorderColor());
        draw = true;
        themeState = 3;
      } else {
        c->Brush()->SetStyle(TBrushStyle::bsClear);
      }
    } else if (selected) {
      c->Brush()->SetColor(focusedLook ? FColors->FocusedSelectionColor() : FColors->UnfocusedSelectionColor());
      c->Pen()->SetColor(focusedLook ? FColors->FocusedSelectionBorderColor()
                                     : FColors->UnfocusedSelectionBorderColor());
      draw = true;
      themeState = focusedLook ? 3 : 5;
    }
    // With grid extensions or full-row selection the highlight covers the whole cell.
    if (gridExt || fullRow) inner = PaintInfo.CellRect;
    if (draw && !IsRectEmpty(inner)) {
      // A hot node that is not the drop target gets no selection background here; the hot drawing
      // below covers it.
      if (theme) {
        if (!(hot && node != FDropTargetNode)) {
          RECT r = fullRow && !gridExt ? rowRect : inner;
          DrawThemeBackground(theme, dc, 1, themeState, &r, nullptr);
        }
      } else if (MMXAvailable && paint.Contains(toUseBlendedSelection)) {
        BlendRect(c, inner, c->Brush()->Color(), FSelectionBlendFactor);
      } else {
        c->Brush()->SetStyle(TBrushStyle::bsSolid);
        c->RoundRect(inner, FSelectionCurveRadius, FSelectionCurveRadius);
      }
    }
    // The brush goes back to solid, since the drop-target branch may have cleared it.
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
  }
  // The themed hot background is drawn after the selection, with a different state for visibly
  // selected nodes.
  if (theme && hot) {
    RECT r = fullRow && !gridExt ? rowRect : inner;
    DrawThemeBackground(theme, dc, 1, selected && !paint.Contains(toAlwaysHideSelection) ? 6 : 2, &r, nullptr);
  }
  bool explorer = FStates.Contains(tsUseExplorerTheme);
  // The focus mark goes on the focused node in its focused column, or across the row with full-row
  // selection under the explorer theme when extended focus is off or the system is Vista or later.
  if (thisColumn && PaintInfo.PaintOptions.Contains(poDrawFocusRect) && focusedLook && node == FFocusedNode &&
      (PaintInfo.Column == FFocusedColumn ||
       ((!sel.Contains(toExtendedFocus) || IsWinVistaOrAbove()) && fullRow && explorer))) {
    // Themed full-row focus without extended focus spans the row, grid extensions use the cell,
    // otherwise the selection rectangle; themes then inset it by one pixel.
    TRect fr = theme && fullRow && !sel.Contains(toExtendedFocus) ? rowRect : gridExt ? PaintInfo.CellRect : inner;
    if (theme) InflateRect(fr, -1, -1);
    if (theme && IsWinVistaOrAbove()) {
      RECT r = fr;
      if (!selected) {
        if (HTHEME t = OpenThemeData(Handle(), u"Explorer::TreeView")) {
          DrawThemeBackground(t, dc, 3, 1, &r, nullptr);
          CloseThemeData(t);
        }
      } else {
        DrawThemeBackground(theme, dc, 1, 6, &r, nullptr);
      }
    } else {
      // DrawFocusRect inverts pixels with XOR, so drawing the same rectangle twice removes it;
      // white text on black gives the usual dotted pattern, and both colours are restored
      // afterwards.
      COLORREF oldText = SetTextColor(dc, RGB(255, 255, 255)), oldBack = SetBkColor(dc, RGB(0, 0, 0));
      RECT r = fr;
      DrawFocusRect(dc, &r);
      SetTextColor(dc, oldText);
      SetBkColor(dc, oldBack);
    }
  }
}

// Blending needs MMX and either the blended mode or themes; otherwise the band is an XOR focus
// rectangle.
void TBaseLazyTree_qn::PaintSelectionRectangle(TCanvas* Target, Integer WindowOrgX, const TRect& SelectionRect,
                                               TRect TargetRect) {
  TRect sel = Normalized(SelectionRect);
  if ((FDrawSelectionMode == smBlendedRectangle || FStates.Contains(tsUseThemes)) && MMXAvailable) {
    // TargetRect moves by WindowOrgX into the selection's coordinates; only the overlap is
    // blended, but the frame is drawn around the whole band, and no overlap means neither is
    // drawn.
    OffsetRect(TargetRect, WindowOrgX, 0);
    TRect blend;
    if (!IntersectRect(blend, sel, TargetRect)) return;
    BlendRect(Target, blend, FColors->SelectionRectangleBlendColor(), FSelectionBlendFactor);
    Target->Brush()->SetColor(FColors->SelectionRectangleBorderColor());
    Target->FrameRect(sel);
    return;
  }
  HDC dc = Target->Handle();
  COLORREF oldText = SetTextColor(dc, RGB(255, 255, 255)), oldBack = SetBkColor(dc, RGB(0, 0, 0));
  RECT r = sel;
  DrawFocusRect(dc, &r);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
}

void TBaseLazyTree_qn::DoPaintDropMark(TCanvas* Canvas, PLazyNode, const TRect& R) {
  // Only above and below modes get a mark; a drop onto a node is shown by PrepareCell's colours
  // instead.
  if (FLastDropMode != dmAbove && FLastDropMode != dmBelow) return;
  TPenStyle oldPen = Canvas->Pen()->Style();
  TColor oldBrush = Canvas->Brush()->Color();
  // With the pen cleared the polygons have no outline; pen style and brush colour are restored
  // after, the brush style is not touched.
  Canvas->Pen()->SetStyle(TPenStyle::psClear);
  Canvas->Brush()->SetColor(FColors->DropMarkColor());
  Integer l = R.Left, r = R.Right, t = R.Top, b = R.Bottom;
  // Above: a two-pixel band 2 pixels inside each edge at the row's top, its ends reaching six
  // pixels down. Below: the mirrored shape, from b - 1 up to b - 8.
  if (FLastDropMode == dmAbove)
    Canvas->Polygon({TPoint(l + 2, t), TPoint(r - 2, t), TPoint(r - 2, t + 6), TPoint(r - 6, t + 2),
                     TPoint(l + 6, t + 2), TPoint(l + 2, t + 6)});
  else
    Canvas->Polygon({TPoint(l + 2, b - 1), TPoint(r - 2, b - 1), TPoint(r - 2, b - 8), TPoint(r - 7, b - 3),
                     TPoint(l + 7, b - 3), TPoint(l + 2, b - 8)});
  Canvas->Pen()->SetStyle(oldPen);
  Canvas->Brush()->SetColor(oldBrush);
}

// ---------------------------------------------------------------------------
// The pipeline

void TBaseLazyTree_qn::PaintTree(TCanvas* TargetCanvas, TRect Window, TPoint Target,
                                 TVTInternalPaintOptions PaintOptions, TPixelFormat PixelFormat) {
  // A paint reached while painting returns at once; the flag is cleared on every exit.
  if (FStates.Contains(tsPainting)) return;
  DoStateChange({tsPainting});
  TFinally leave{[this] { DoStateChange({}, {tsPainting}); }};
  DoBeforePaint(TargetCanvas);
  // Unbuffered output goes straight to the target, and the saved DC state undoes the origins and
  // clips set per row.
  const bool unbuffered = PaintOptions.Contains(poUnbuffered);
  const TVTPaintOptions paint = FOptions->PaintOptions();
  const TVTSelectionOptions sel = FOptions->SelectionOptions();
  const TPoint origin = Target;
  std::unique_ptr<TBitmap> rowBitmap;
  TCanvas* canvas = TargetCanvas;
  int savedDC = 0;
  if (unbuffered) {
    savedDC = SaveDC(TargetCanvas->Handle());
  } else {
    // A single row bitmap, window-wide, is reused for every row and blitted to the target after
    // each one.
    rowBitmap = std::make_unique<TBitmap>();
    // 32 bits are used whenever blending may happen, since BlendRect works on 32-bit canvases.
    bool blended = MMXAvailable && (FDrawSelectionMode == smBlendedRectangle || FStates.Contains(tsUseThemes) ||
                                    paint.Contains(toUseBlendedSelection));
    rowBitmap->SetPixelFormat(blended ? TPixelFormat::pf32bit : PixelFormat);
    rowBitmap->SetSize(std::max(Window.Width(), 0), 0);
    canvas = rowBitmap->Canvas();
    // The bitmap copies the target's mapping mode so logical units mean the same on both.
    SetMapMode(canvas->Handle(), GetMapMode(TargetCanvas->Handle()));
  }
  canvas->Lock();
  {
    TFinally release{[&] {
      canvas->Unlock();
      if (unbuffered) RestoreDC(TargetCanvas->Handle(), savedDC);
    }};
    TVTPaintInfo info;
    info.Canvas = canvas;
    TRect selectionRect;
    bool rubberBand = false;
    if (IsMouseSelecting()) {
      selectionRect = Normalized(FNewSelRect);
      // The band is painted only while the left button is down (GetKeyState reports that by a
      // negative value) and the band is not empty.
      rubberBand = !IsRectEmpty(selectionRect) && GetKeyState(VK_LBUTTON) < 0;
    }
    // Rows span the larger of the client width and the horizontal range.
    TRect itemRect(0, 0, std::max(ClientWidth(), FRangeX), 0);
    // The background picture is used only when its graphic is a bitmap.
    bool useBackground = paint.Contains(toShowBackground) && PaintOptions.Contains(poBackground) &&
                         dynamic_cast<TBitmap*>(FBackground->Graphic()) != nullptr;
    bool showImages = FImages != nullptr, showStateImages = FStateImages != nullptr;
    bool showCheckImages = FCheckImages && FOptions->MiscOptions().Contains(toCheckSupport);
    bool useColumns = FHeader->UseColumns();
    TLazyTreeColumns* columns = FHeader->Columns();
    if (paint.Contains(toAlwaysHideSelection) || (!Focused() && paint.Contains(toHideSelection)))
      PaintOptions.Exclude(poDrawSelection);
    if (paint.Contains(toHideFocusRect)) PaintOptions.Exclude(poDrawFocusRect);

    Integer nodeTop = 0;
    // Finds the node covering the window's top and its top y; with none, painting starts straight
    // at the area below the nodes.
    PLazyNode node = GetNodeAt(0, Window.Top, false, nodeTop);
    if (!node) nodeTop = Window.Top;
    // The band is made relative to the first row's top and shifted up by each row's height as rows
    // go by.
    if (rubberBand) OffsetRect(selectionRect, 0, -nodeTop);
    const Integer maximumRight = Target.X + Window.Width(), maximumBottom = Target.Y + Window.Height();
    // The first row may start above the window: Window.Top 130 and a node top of 120 with Target.Y
    // 0 put the row at -10, so its top 10 pixels fall above the target.
    TRect targetRow(Target.X, Target.Y - (Window.Top - nodeTop), maximumRight, 0);
    TargetCanvas->Font()->Assign(Font());
    canvas->Font()->Assign(Font());
    TColumnIndex firstColumn = InvalidColumn;
    // With a fixed indent the button sits in the first indent step: FIndent 18 and a 9-pixel plus
    // bitmap give 4 + 1 = 5.
    Integer buttonX = RoundHalf((Integer(FIndent) - FPlusBM->Width()) / 2.0) + 1;

    for (; node; node = GetNextVisible(node, true)) {
      TLineImage lineImage;
      Integer selectLevel = DetermineLineImageAndSelectLevel(node, lineImage);
      Integer indentSize = Integer(lineImage.size());
      if (!paint.Contains(toFixedIndent))
        buttonX = RoundHalf((Integer(FIndent) - FPlusBM->Width()) / 2.0) + (indentSize - 1) * Integer(FIndent) + 1;
      // The node is initialized before it is measured, and NodeHeight is read only after
      // measuring, which may change it.
      if (!node->States.Contains(vsInitialized)) InitNode(node);
      // A selected node raises its select level, so poSelectedOnly still paints it.
      if (node->States.Contains(vsSelected) && !paint.Contains(toChildrenAbove)) ++selectLevel;
      MeasureItemHeight(canvas, node);
      info.Node = node;
      // Only the parity of the window's left and the row's top is kept for the brush origin.
      info.BrushOrigin = TPoint(Window.Left & 1, nodeTop & 1);
      Integer nodeHeight = Integer(node->NodeHeight);
      // nodeTop now holds the row's bottom, the value PaintCell receives.
      nodeTop += nodeHeight;
      targetRow.Bottom = targetRow.Top + nodeHeight;
      // Rows skipped by poSelectedOnly are neither painted nor blitted, but the target row still
      // advances past them.
      if (selectLevel > 0 || !PaintOptions.Contains(poSelectedOnly)) {
        if (!unbuffered) {
          // The bitmap is resized only when the height differs, so rows of equal height reuse it.
          if (rowBitmap->Height() != nodeHeight) {
            rowBitmap->SetHeight(0);
            rowBitmap->SetHeight(nodeHeight);
          }
          // Logical x is the tree's x and y 0 is the row's top; Window.Left lands on bitmap column
          // 0.
          SetCanvasOrigin(canvas, Window.Left, 0);
        } else {
          // Unbuffered, the row is clipped on the target, cut at the target's bottom, and the
          // origin puts logical (Window.Left, 0) at the row's target position.
          SetWindowOrgEx(canvas->Handle(), 0, 0, nullptr);
          ClipCanvas(canvas, TRect(targetRow.Left, targetRow.Top, targetRow.Right,
                                   std::min(targetRow.Bottom, maximumBottom)));
          SetCanvasOrigin(canvas, Window.Left - targetRow.Left, -targetRow.Top);
        }
        // Logical x is the tree's own, so the dotted patterns keep their
        // phase on the canvas and pixels moved by scrolling match new ones.
        SetCanvasBrushOrigin(canvas, Window.Left + info.BrushOrigin.X, info.BrushOrigin.Y);
        // itemRect is row-local: y runs from 0 to the node's height.
        itemRect.Bottom = nodeHeight;
        Integer vAlign = 0, buttonY = 0;
        CalculateVerticalAlignments(showImages, showStateImages, node, vAlign, buttonY);
        // When the handler draws the row itself, erase, cells and drop mark are skipped; the
        // rubber band and the blit still happen.
        if (!DoBeforeItemPaint(canvas, node, itemRect)) {
          info.PaintOptions = PaintOptions;
          ClearNodeBackground(info, useBackground, true,
                              TRect(Window.Left, targetRow.Top, Window.Right, targetRow.Bottom));
          info.CellRect = itemRect;
          info.Column = NoColumn;
          info.Position = 0;
          if (useColumns) InitializeFirstColumnValues(info);
          // The loop runs while a valid column remains and the cell starts left of the window's
          // right edge; without columns it makes one pass and stops at the break below.
          while ((info.Column > InvalidColumn || !useColumns) && info.CellRect.Left < Window.Right) {
            TLazyTreeColumn* column = nullptr;
            if (useColumns) {
              // Columns are walked in display position order, not index order.
              info.Column = columns->ColumnFromPosition(info.Position);
              column = columns->IsValidColumn(info.Column) ? columns->Items(info.Column) : nullptr;
              if (firstColumn == InvalidColumn) firstColumn = info.Column;
              info.BidiMode = column ? column->BiDiMode() : BiDiMode();
              info.Alignment = column ? column->Alignment() : FAlignment;
            } else {
              info.Column = NoColumn;
              info.BidiMode = BiDiMode();
              info.Alignment = FAlignment;
            }
            info.PaintOptions = PaintOptions;
            // The edited cell draws no selection and no content, leaving the cell to the editor.
            bool editedCell = FStates.Contains(tsEditing) && node == FFocusedNode &&
                              (info.Column == FEditColumn || !useColumns);
            if (editedCell) info.PaintOptions.Exclude(poDrawSelection);
            // Column colour is dropped without columns, under a full-row selection that would
            // cover it, and for columns that use the parent colour.
            if (!useColumns ||
                (node->States.Contains(vsSelected) && sel.Contains(toFullRowSelect) &&
                 info.PaintOptions.Contains(poDrawSelection)) ||
                (column && column->Options().Contains(coParentColor)))
              info.PaintOptions.Exclude(poColumnColor);
            bool isMainColumn = info.Column == FHeader->MainColumn();
            // Right to left mirrors the alignment.
            if (info.BidiMode != bdLeftToRight) info.Alignment = ChangeBiDiModeAlignment(info.Alignment);
            TColumnIndex nextColumn = InvalidColumn;
            bool visible = !useColumns || (column && column->Options().Contains(coVisible));
            if (visible && (!PaintOptions.Contains(poMainOnly) || isMainColumn)) {
              AdjustPaintCellRect(info, nextColumn);
              // Cells lying wholly left of the window are not painted.
              if (info.CellRect.Right > Window.Left) {
                PaintCell(info, Window, targetRow, maximumBottom, nodeTop, nodeHeight, lineImage, indentSize,
                          vAlign, buttonX, buttonY, isMainColumn, showImages, showStateImages, showCheckImages,
                          editedCell);
              }
            } else if (useColumns) {
              // A hidden column still yields the next visible one, so the walk continues past it.
              nextColumn = columns->GetNextVisibleColumn(info.Column);
            }
            if (!useColumns) break;
            // The cell's clip is replaced: unbuffered by the row inside the window, cut at the
            // target's bottom; buffered by no clip at all.
            if (unbuffered)
              ClipCanvas(canvas, TRect(Window.Left, 0, Window.Right, std::min(nodeHeight, maximumBottom - targetRow.Top)));
            else
              SelectClipRgn(canvas->Handle(), nullptr);
            if (info.CellRect.Left >= Window.Right || nextColumn == InvalidColumn) break;
            TLazyTreeColumn* next = columns->Items(nextColumn);
            info.Position = next->Position();
            info.Column = nextColumn;
            // Bounds are taken only for a visible next column; a hidden one keeps the previous
            // bounds and is then skipped by the visibility test.
            if (next->Options().Contains(coVisible)) next->GetAbsoluteBounds(info.CellRect.Left, info.CellRect.Right);
            // PaintCell may have taken a grid-line pixel off the bottoms; they are restored for
            // the next cell.
            info.CellRect.Bottom = nodeHeight;
            info.ContentRect.Bottom = nodeHeight;
          }
          DoAfterItemPaint(canvas, node, itemRect);
          if (node == FDropTargetNode && paint.Contains(toShowDropmark) && PaintOptions.Contains(poDrawDropMark))
            DoPaintDropMark(canvas, node, itemRect);
        }
        // The band is in row coordinates here; the target rectangle covers the row across the
        // window, and the band shifts by Window.Left to meet it.
        if (rubberBand)
          PaintSelectionRectangle(canvas, Window.Left, selectionRect, TRect(0, 0, Window.Width(), nodeHeight));
        // Source x Window.Left is logical and maps to bitmap column 0, so one window-wide row is
        // copied; a row starting above the target is cut by the target itself.
        if (!unbuffered)
          BitBlt(TargetCanvas->Handle(), targetRow.Left, targetRow.Top, rowBitmap->Width(), rowBitmap->Height(),
                 canvas->Handle(), Window.Left, 0, SRCCOPY);
      }
      targetRow.Top += nodeHeight;
      // Rows stop once the next would start at or below the target's bottom.
      if (targetRow.Top >= maximumBottom) break;
      if (rubberBand) OffsetRect(selectionRect, 0, -nodeHeight);
    }

    // The space below the last node.
    if (targetRow.Top < maximumBottom) {
      Target = TPoint(targetRow.Left, targetRow.Top);
      // The area below the nodes in its own coordinates: (0, 0) is Target, the right and bottom
      // edges are the target's limits.
      TRect area(0, 0, maximumRight - Target.X, maximumBottom - Target.Y);
      // Area coordinates: (0, 0) is Target on the target canvas.
      auto areaOrigin = [&](Integer X) {
        if (unbuffered) SetCanvasOrigin(canvas, X - Target.X, -Target.Y);
        else SetCanvasOrigin(canvas, X, 0);
      };
      if (!unbuffered) {
        // The bitmap is rebuilt at the area's size in 32 bits with the target's mapping mode.
        rowBitmap->SetHeight(0);
        rowBitmap->SetPixelFormat(TPixelFormat::pf32bit);
        rowBitmap->SetSize(area.Right, area.Bottom);
        SetMapMode(canvas->Handle(), GetMapMode(TargetCanvas->Handle()));
      } else {
        SetWindowOrgEx(canvas->Handle(), 0, 0, nullptr);
        // Unbuffered, output is clipped to the area on the target.
        ClipCanvas(canvas, TRect(Target.X, Target.Y, maximumRight, maximumBottom));
      }
      if (!DoPaintBackground(canvas, area)) {
        areaOrigin(0);
        if (useBackground) {
          if (paint.Contains(toStaticBackground)) StaticBackground(FBackground->Bitmap(), canvas, Target, area);
          else TileBackground(FBackground->Bitmap(), canvas, Target, area);
        } else if (useColumns) {
          // Column colours continue below the nodes; x here is the target's.
          Integer shift = origin.X - Window.Left - Target.X;
          // Full vertical grid lines continue down through the area, except at the right edge of
          // an auto-resized last visible column.
          bool fullGrid = PaintOptions.Contains(poGridLines) && paint.Contains(toFullVertGridLines) &&
                          paint.Contains(toShowVertGridLines);
          bool autoResize = FHeader->Options().Contains(hoAutoResize);
          TColumnIndex lastColumn = columns->GetLastVisibleColumn();
          Integer running = area.Left;
          canvas->Font()->SetColor(FColors->GridLineColor());
          for (TColumnIndex ci = columns->GetFirstVisibleColumn(); ci > NoColumn && running < area.Right;
               ci = columns->GetNextVisibleColumn(ci)) {
            TLazyTreeColumn* col = columns->Items(ci);
            Integer left = 0, right = 0;
            col->GetAbsoluteBounds(left, right);
            right += shift;
            // Columns ending at or left of what is already filled are skipped; a column partly
            // scrolled off is filled from the area's left edge.
            if (right <= running) continue;
            Integer fillRight = right;
            // With a grid line the fill stops one pixel short so the line's column stays visible.
            if (fullGrid && !(autoResize && ci == lastColumn)) {
              --fillRight;
              TVTPaintInfo lineInfo;
              lineInfo.Canvas = canvas;
              DrawDottedVLine(lineInfo, 0, area.Bottom, fillRight);
            }
            canvas->Brush()->SetColor(col->Options().Contains(coParentColor) ? FColors->GetBackgroundColor()
                                                                              : col->Color());
            canvas->FillRect(TRect(running, 0, fillRight, area.Bottom));
            running = right;
          }
          // Space right of the last column gets the background colour.
          if (running < area.Right) {
            canvas->Brush()->SetColor(FColors->GetBackgroundColor());
            canvas->FillRect(TRect(running, 0, area.Right, area.Bottom));
          }
        } else {
          canvas->Brush()->SetColor(FColors->GetBackgroundColor());
          canvas->FillRect(area);
        }
        areaOrigin(0);
        if (rubberBand) {
          TRect band = Normalized(FNewSelRect);
          // The band is recomputed from the tree's selection rectangle, moved horizontally like
          // the columns and vertically by FOffsetY less Target.Y, then clipped against the area.
          OffsetRect(band, origin.X - Target.X - Window.Left, FOffsetY - Target.Y);
          PaintSelectionRectangle(canvas, 0, band, area);
        }
      }
      if (!unbuffered) {
        // The origin is zeroed so the blit's source (0, 0) is the bitmap's top-left pixel.
        SetWindowOrgEx(canvas->Handle(), 0, 0, nullptr);
        BitBlt(TargetCanvas->Handle(), Target.X, Target.Y, area.Right, area.Bottom, canvas->Handle(), 0, 0, SRCCOPY);
      }
    }
  }
  // The bitmap is released before the message, which goes straight onto the target.
  rowBitmap.reset();
  // The message an empty tree shows.
  if (FRoot->ChildCount == 0 && !FEmptyListMessage.empty()) {
    TargetCanvas->Font()->Assign(Font());
    SetBkMode(TargetCanvas->Handle(), TRANSPARENT);
    TargetCanvas->Font()->SetColor(clGrayText);
    // The message is word-wrapped in grey on a transparent background, from two pixels in and
    // moved by the horizontal offset, without clipping; the brush goes back to solid after it.
    TRect r(FOffsetX + 2, 2, Width() + FOffsetX, Height() - 2);
    String text = FEmptyListMessage;
    TargetCanvas->Brush()->SetStyle(TBrushStyle::bsClear);
    TargetCanvas->TextRect(r, text, TTextFormat{TTextFormats::tfLeft, TTextFormats::tfNoClip, TTextFormats::tfWordBreak});
    TargetCanvas->Brush()->SetStyle(TBrushStyle::bsSolid);
  }
  DoAfterPaint(TargetCanvas);
}

// One cell of a row: images placed, grid lines, background and selection,
// decorations and the content.
void TBaseLazyTree_qn::PaintCell(TVTPaintInfo& Info, const TRect& Window, const TRect& TargetRow,
                                 Integer MaximumBottom, Integer NodeTop, Integer NodeHeight,
                                 const TLineImage& LineImage, Integer IndentSize, Integer VAlign, Integer ButtonX,
                                 Integer ButtonY, bool IsMainColumn, bool ShowImages, bool ShowStateImages,
                                 bool ShowCheckImages, bool EditedCell) {
  (void)NodeTop;
  TCanvas* canvas = Info.Canvas;
  PLazyNode node = Info.Node;
  const TVTPaintOptions paint = FOptions->PaintOptions();
  bool useColumns = FHeader->UseColumns();
  bool ltr = Info.BidiMode == bdLeftToRight;
  // The node's width drives the alignment of selection rectangles in PrepareCell.
  Info.NodeWidth = DoGetNodeWidth(node, Info.Column, canvas);
  Info.ContentRect = Info.CellRect;
  // The margin comes off the leading side: left to right the left, otherwise the right.
  if (ltr) Info.ContentRect.Left += FMargin;
  else Info.ContentRect.Right -= FMargin;
  // Image positions are reset per cell, so a column without an image never reuses the previous
  // cell's.
  for (TVTImageInfo& i : Info.ImageInfo) i = TVTImageInfo();
  TVTImageInfo& check = Info.ImageInfo[std::size_t(iiCheck)];
  // Check, state and normal images are laid out from the leading edge in that order: Left 0,
  // margin 4 and 16-pixel images put them at 4, 22 and 40 and content at 58; the main column then
  // moves all by the indent, 2 * 18 = 36 more.
  if (ShowCheckImages && IsMainColumn) {
    check.Index = GetCheckImage(node);
    check.Images = FCheckImages;
    // Only a found check image takes space; it is never painted ghosted.
    if (check.Index >= 0) {
      AdjustImageBorder(FCheckImages, Info.BidiMode, VAlign, Info.ContentRect, check);
      check.Ghosted = false;
    }
  }
  if (ShowStateImages) {
    GetImageIndex(Info, ikState, iiState, FStateImages);
    TVTImageInfo& state = Info.ImageInfo[std::size_t(iiState)];
    if (state.Index >= 0) AdjustImageBorder(FStateImages, Info.BidiMode, VAlign, Info.ContentRect, state);
  }
  if (ShowImages) {
    GetImageIndex(Info, node->States.Contains(vsSelected) ? ikSelected : ikNormal, iiNormal, FImages);
    TVTImageInfo& normal = Info.ImageInfo[std::size_t(iiNormal)];
    // The image list used is the one GetImageIndex put in the entry, which need not be FImages.
    if (normal.Index >= 0) AdjustImageBorder(normal.Images, Info.BidiMode, VAlign, Info.ContentRect, normal);
  }
  // A fixed indent moves by one level whatever the depth.
  if (IsMainColumn) AdjustCoordinatesByIndent(Info, paint.Contains(toFixedIndent) ? 1 : IndentSize);
  // With columns each cell is clipped to itself; unbuffered, also to the window and to the
  // target's bottom: a row ending at 610 above a bottom of 600 loses 10 pixels.
  if (useColumns) {
    TRect clip = Info.CellRect;
    if (Info.PaintOptions.Contains(poUnbuffered)) {
      clip.Left = std::max(clip.Left, Window.Left);
      clip.Right = std::min(clip.Right, Window.Right);
      clip.Bottom -= std::max(0, TargetRow.Bottom - MaximumBottom);
    }
    ClipCanvas(canvas, clip);
  }
  // Grid lines are drawn from a copy taken before the cell shrinks.
  TVTPaintInfo lineInfo = Info;
  // The horizontal line takes the cell's last pixel row; in band mode the main column's line
  // starts after the indent. Cell and content then lose that row so nothing paints over it.
  if (Info.PaintOptions.Contains(poGridLines) && paint.Contains(toShowHorzGridLines)) {
    canvas->Font()->SetColor(FColors->GridLineColor());
    Integer from = Info.CellRect.Left, to = Info.CellRect.Right;
    if (IsMainColumn && FLineMode == lmBands) {
      if (ltr) from += IndentSize * Integer(FIndent);
      else to -= IndentSize * Integer(FIndent);
      --to;
    }
    DrawDottedHLine(lineInfo, from, to, Info.CellRect.Bottom - 1);
    --Info.CellRect.Bottom;
    --Info.ContentRect.Bottom;
  }
  // No vertical line at the last position of an auto-resized header; right to left, empty columns
  // get none either, though the cell still loses the pixel.
  if (useColumns && Info.PaintOptions.Contains(poGridLines) && paint.Contains(toShowVertGridLines) &&
      !(FHeader->Options().Contains(hoAutoResize) &&
        Info.Position == TColumnPosition(FHeader->Columns()->Count() - 1))) {
    if (ltr || !ColumnIsEmpty(node, Info.Column)) {
      canvas->Font()->SetColor(FColors->GridLineColor());
      DrawDottedVLine(lineInfo, Info.CellRect.Top, Info.CellRect.Bottom, Info.CellRect.Right - 1);
    }
    --Info.CellRect.Right;
    --Info.ContentRect.Right;
  }
  // Selection and focus are painted after the grid lines and inside the shrunken cell.
  PrepareCell(Info, Window.Left, Window.Width());
  if (IsMainColumn) {
    // Tree lines are skipped when toHideTreeLinesIfThemed is set and themes are on.
    if (paint.Contains(toShowTreeLines) &&
        !(paint.Contains(toHideTreeLinesIfThemed) && FStates.Contains(tsUseThemes)))
      PaintTreeLines(Info, VAlign, IndentSize, LineImage);
    // A button is drawn for nodes with children unless all are hidden and toAutoHideButtons hides
    // it.
    if (paint.Contains(toShowButtons) && node->States.Contains(vsHasChildren) &&
        !(node->States.Contains(vsAllChildrenHidden) && FOptions->AutoOptions().Contains(toAutoHideButtons)))
      PaintNodeButton(canvas, node, Info.Column, Info.CellRect, ButtonX, ButtonY, Info.BidiMode);
    if (check.Index >= 0) PaintCheckImage(canvas, check, node->States.Contains(vsSelected));
  }
  if (Info.ImageInfo[std::size_t(iiState)].Index >= 0) PaintImage(Info, iiState, false);
  // State image before normal image, then content, then the after-cell handler with the cell as
  // shrunk by the grid lines.
  if (Info.ImageInfo[std::size_t(iiNormal)].Index >= 0) PaintImage(Info, iiNormal, true);
  if (!EditedCell) DoPaintNode(Info);
  DoAfterCellPaint(canvas, node, Info.Column, Info.CellRect);
  (void)NodeHeight;
}

// ---------------------------------------------------------------------------
// Window painting

void TBaseLazyTree_qn::PaintClientPart(TCanvas* Canvas, const TRect& Part, TPoint Target,
                                       TVTInternalPaintOptions Options) {
  PaintClientPart(Canvas, Part, Target, Options, FHeader->Columns()->GetVisibleFixedWidth());
}

void TBaseLazyTree_qn::PaintClientPart(TCanvas* Canvas, const TRect& Part, TPoint Target,
                                       TVTInternalPaintOptions Options, Integer Fixed) {
  // Right-to-left layouts with columns shift every part by the computed offset.
  const Integer rtlOffset = UseRightToLeftAlignment() && FHeader->UseColumns() ? ComputeRTLOffset(true) : 0;
  const Integer fixed = Fixed;
  // Each part is painted at its own position within Target; only the scrolling part takes the
  // horizontal offset, while the vertical offset applies to both.
  auto paint = [&](TRect part, bool scrolls) {
    if (part.Right <= part.Left || part.Bottom <= part.Top) return;
    const TPoint at(Target.X + part.Left - Part.Left, Target.Y + part.Top - Part.Top);
    OffsetRect(part, (scrolls ? FEffectiveOffsetX : 0) - rtlOffset, -FOffsetY);
    PaintTree(Canvas, part, at, Options, TPixelFormat::pfDevice);
  };
  // Without fixed columns the whole part scrolls together.
  if (fixed == 0) {
    paint(Part, true);
    return;
  }
  // Part (0, 0, 300, 200) with fixed width 100 paints 0..100 unscrolled and 100..300 scrolled at
  // target x 100; a part starting right of the fixed width leaves the left side empty, and it is
  // skipped.
  TRect left = Part, right = Part;
  left.Right = std::min(Part.Right, fixed);
  right.Left = std::max(Part.Left, fixed);
  paint(left, false);
  paint(right, true);
}

void TBaseLazyTree_qn::Paint() {
  // An empty update rectangle paints nothing.
  if (IsRectEmpty(FUpdateRect)) return;
  const TVTInternalPaintOptions options{poBackground, poColumnColor, poDrawFocusRect,
                                        poDrawSelection, poDrawDropMark, poGridLines};
  // With fixed columns the whole client is painted: their split does not
  // follow the update rectangle.
  const Integer fixed = FHeader->Columns()->GetVisibleFixedWidth();
  // Without fixed columns only the update rectangle is painted, at its own client position.
  if (fixed == 0)
    PaintClientPart(Canvas(), FUpdateRect, TPoint(FUpdateRect.Left, FUpdateRect.Top), options, fixed);
  else
    PaintClientPart(Canvas(), ClientRect(), TPoint(0, 0), options, fixed);
}

bool TBaseLazyTree_qn::PaintDispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT: {
      // The drag image is hidden while painting so it is neither painted over nor left behind; it
      // is shown again after the inherited handler returns, even on an exception.
      bool dragging = FStates.Contains(tsVCLDragging);
      if (dragging) ImageList_DragShowNolock(false);
      // A paint copy paints the whole client; otherwise FUpdateRect is taken from the pending
      // update region before the inherited handler runs.
      if (ControlState().Contains(csPaintCopy)) {
        FUpdateRect = ClientRect();
      } else {
        RECT r{};
        GetUpdateRect(Handle(), &r, true);
        FUpdateRect = r;
      }
      TFinally show{[&] {
        if (dragging) ImageList_DragShowNolock(true);
      }};
      inherited::Dispatch(Message);
      return true;
    }
    case WM_PRINTCLIENT: {
      // With PRF_CHECKVISIBLE a hidden window prints nothing.
      if ((Message.LParam & PRF_CHECKVISIBLE) && !IsWindowVisible(Handle())) return true;
      TCanvas canvas;
      // The supplied DC is wrapped in a temporary canvas and unbound from it on exit; the client
      // is mapped into tree coordinates by the scroll offsets, and column colours are left out.
      canvas.SetHandle(reinterpret_cast<HDC>(Message.WParam));
      TRect window = ClientRect();
      TPoint target(window.Left, window.Top);
      OffsetRect(window, FEffectiveOffsetX, -FOffsetY);
      TFinally unbind{[&] { canvas.SetHandle(nullptr); }};
      PaintTree(&canvas, window, target, {poBackground, poDrawFocusRect, poDrawSelection, poDrawDropMark, poGridLines},
                TPixelFormat::pfDevice);
      return true;
    }
    case WM_ERASEBKGND:
      // PaintTree paints every pixel; erasing first would only flicker.
      Message.Result = 1;
      return true;
    case WM_SETFOCUS:
      inherited::Dispatch(Message);
      // The focus repaint follows the inherited handling.
      RepaintForFocusChange();
      return true;
    default: return false;
  }
}

void TBaseLazyTree_qn::RepaintForFocusChange() {
  // Selected nodes change their colour with the focus; without a selection
  // only a ghosted focused node does.
  if (!HandleAllocated()) return;
  // With a selection, or without ghosting, everything is invalidated; otherwise only the focused
  // node, if any.
  if (FSelectionCount > 0 || !FOptions->PaintOptions().Contains(toGhostedIfUnfocused)) Invalidate();
  else if (FFocusedNode) InvalidateNode(FFocusedNode);
}

// ---------------------------------------------------------------------------
// Display rectangles

TRect TBaseLazyTree_qn::GetDisplayRect(PLazyNode Node, TColumnIndex Column, bool TextOnly, bool Unclipped,
                                       bool ApplyCellContentMargin) {
  // Returns an empty rectangle for nodes that are not effectively visible, hidden, or under a
  // collapsed ancestor.
  TreeAssert(Node != nullptr, SNodeMustNotBeNil);
  TreeAssert(Node != FRoot, SNodeIsHiddenRoot);
  TLazyTreeColumns* columns = FHeader->Columns();
  bool MainColumnHit = Column == NoColumn || Column == FHeader->MainColumn();
  if (!Node->States.Contains(vsInitialized)) InitNode(Node);
  TRect result;
  if (!GetEffectivelyVisible(Node)) return result;
  const TVTPaintOptions paint = FOptions->PaintOptions();
  Integer indent = 0;
  // Indent adds one FIndent per ancestor below the top level, in the main column and without a
  // fixed indent: a top-level node gets 0, a grandchild of one gets 2 * FIndent.
  for (PLazyNode run = Node; run != FRoot; run = run->Parent) {
    if (!run->States.Contains(vsVisible)) return result;
    if (run->Parent != FRoot) {
      if (!run->Parent->States.Contains(vsExpanded)) return result;
      if (MainColumnHit && !paint.Contains(toFixedIndent)) indent += Integer(FIndent);
    }
  }
  // The sum of the shown rows above: from the nearest cache entry when the
  // cache is in use.
  Cardinal top = 0;
  PLazyNode run = nullptr;
  // With the cache in use the sum starts from the nearest cached node and its top; otherwise from
  // the first visible node at 0.
  if (FStates.Contains(tsUseCache)) run = FindInPositionCache(Node, top);
  if (!run) {
    top = 0;
    run = GetFirstVisibleNoInit(nullptr, true);
  }
  for (; run && run != Node; run = NextShownNoInit(run)) top += run->NodeHeight;
  // The row's y comes from the summed heights, its width from the larger of client width and
  // range.
  result = TRect(0, Integer(top), std::max(ClientWidth(), FRangeX), Integer(top) + Integer(Node->NodeHeight));
  if (Column > NoColumn && columns->IsValidColumn(Column)) {
    // A valid column gives x from its bounds, one pixel short at the right, and only the vertical
    // offset is applied; otherwise the row moves by both scroll offsets.
    columns->GetColumnBounds(Column, result.Left, result.Right);
    --result.Right;
    OffsetRect(result, 0, FOffsetY);
  } else {
    OffsetRect(result, -FEffectiveOffsetX, FOffsetY);
  }
  TAlignment alignment = FAlignment;
  TBiDiMode bidi = BiDiMode();
  if (columns->IsValidColumn(Column)) {
    alignment = columns->Items(Column)->Alignment();
    bidi = columns->Items(Column)->BiDiMode();
  }
  bool ltr = bidi == bdLeftToRight;
  // Without TextOnly the full row or cell is returned.
  if (!TextOnly) return result;
  // The text starts past margin, indent, root level, check, state and normal images: margin 4, one
  // level of 18, a root level of 18 and two 16-pixel images give 4 + 18 + 18 + 18 + 18 = 76.
  Integer offset = FMargin + indent;
  if (MainColumnHit) {
    if (paint.Contains(toShowRoot)) offset += Integer(FIndent);
    if (FOptions->MiscOptions().Contains(toCheckSupport) && FCheckImages && Node->CheckType != ctNone)
      offset += FCheckImages->Width() + 2;
  }
  if (MainColumnHit && FStateImages && HasImage(Node, ikState, Column)) offset += FStateImages->Width() + 2;
  if (MainColumnHit && FImages && HasImage(Node, ikNormal, Column)) offset += GetNodeImageSize(Node).cx + 2;
  if (ltr) {
    result.Left += offset;
  } else {
    result.Right -= offset;
    alignment = ChangeBiDiModeAlignment(alignment);
  }
  Integer textWidth = DoGetNodeWidth(Node, Column);
  Integer heightBefore = result.Height();
  // The content margin handler may shrink the rectangle before the text is placed in it.
  if (ApplyCellContentMargin) {
    TRect content = result;
    DoBeforeCellPaint(Canvas(), Node, Column, cpmGetContentMargin, result, content);
    result = content;
  }
  // Clipped, narrower text is placed by alignment: 76..300 with width 50 gives 76..126 left,
  // 250..300 right, 163..213 centred; wider text keeps the whole space.
  if (!Unclipped) {
    if (textWidth < result.Width()) {
      switch (alignment) {
        case taRightJustify: result.Left = result.Right - textWidth; break;
        case taCenter:
          result.Left = (result.Left + result.Right - textWidth) / 2;
          result.Right = result.Left + textWidth;
          break;
        default: result.Right = result.Left + textWidth; break;
      }
    }
    return result;
  }
  // Text more than a pixel wider than its space overflows the trailing side.
  if (result.Width() < textWidth - 1) alignment = ltr ? taLeftJustify : taRightJustify;
  Integer textHeight = Canvas()->TextHeight(u"Wg");
  // A rectangle shorter than the text (capped at the row height before margins) grows on both
  // sides: a shortfall of 4 or of 3 adds 2 above and 2 below.
  Integer d = std::min(textHeight, heightBefore) - result.Height();
  if (d > 0) InflateRect(result, 0, (d + 1) / 2);
  switch (alignment) {
    case taRightJustify: result.Left = result.Right - textWidth; break;
    case taCenter:
      result.Left = (result.Left + result.Right - textWidth) / 2;
      result.Right = result.Left + textWidth;
      break;
    // Left-aligned text ends at Left + textWidth - 1.
    default: result.Right = result.Left + textWidth - 1; break;
  }
  return result;
}

Cardinal TBaseLazyTree_qn::GetMaxRightExtend() {
  Integer top = 0;
  PLazyNode node = GetNodeAt(0, 0, true, top);
  // An empty tree reports just the margin.
  if (!node) return Cardinal(FMargin);
  const TVTPaintOptions paint = FOptions->PaintOptions();
  Integer level = Integer(GetNodeLevel(node)) + (paint.Contains(toShowRoot) ? 1 : 0);
  Integer indent = level * Integer(FIndent);
  // Image widths are added for every node whenever the lists exist.
  if (FStateImages) indent += FStateImages->Width() + 2;
  if (FImages) indent += FImages->Width() + 2;
  bool checks = FOptions->MiscOptions().Contains(toCheckSupport) && FCheckImages;
  Integer result = 0;
  Integer height = Height();
  for (;;) {
    if (!node->States.Contains(vsInitialized)) InitNode(node);
    // Each node's extent is its text plus extra width plus indent, with a check image when it has
    // a check type; the widest wins.
    Integer extent = DoGetNodeWidth(node, NoColumn) + DoGetNodeExtraWidth(node, NoColumn) + indent;
    if (checks && node->CheckType != ctNone) extent += FCheckImages->Width() + 2;
    result = std::max(result, extent);
    top += Integer(node->NodeHeight);
    // Only rows up to the control's height are measured.
    if (top > height) break;
    PLazyNode next = GetNextVisible(node, true);
    if (!next) break;
    // The indent follows the level change between consecutive visible nodes.
    indent += CountLevelDifference(node, next) * Integer(FIndent);
    node = next;
  }
  return Cardinal(result + FMargin);
}

// ---------------------------------------------------------------------------
// Repaint requests

TRect TBaseLazyTree_qn::InvalidateNode(PLazyNode Node) {
  TRect r;
  // A null or root node, pending updates or no handle give an empty rectangle and no invalidation.
  if (!Node || Node == FRoot || FUpdateCount > 0 || !HandleAllocated()) return r;
  r = GetDisplayRect(Node, NoColumn, false);
  RECT w = r;
  // The whole row is invalidated without erasing.
  InvalidateRect(Handle(), &w, false);
  return r;
}

void TBaseLazyTree_qn::InvalidateChildren(PLazyNode Node, bool Recursive) {
  // Each node entered is made ready (initialized, repainted, its children
  // made) before its children are visited; a child is repainted once as a
  // child and once more when entered.
  auto enter = [this](PLazyNode N) {
    if (!N->States.Contains(vsInitialized)) InitNode(N);
    InvalidateNode(N);
    if (N->States.Contains(vsHasChildren) && N->ChildCount == 0) InitChildren(N);
  };
  // The root itself is never entered; its children are handled as below.
  if (Node && Node != FRoot) enter(Node);
  else Node = FRoot;
  // Without recursion direct children are only invalidated, not initialized.
  if (!Recursive) {
    for (PLazyNode run = Node->FirstChild; run; run = run->NextSibling) InvalidateNode(run);
    return;
  }
  WalkSubtree(Node, [&](PLazyNode N) {
    InvalidateNode(N);
    enter(N);
    return true;
  });
}

void TBaseLazyTree_qn::InvalidateColumn(TColumnIndex Column) {
  // Invalid columns, pending updates or no handle do nothing; a valid column is invalidated over
  // the full client height.
  if (FUpdateCount > 0 || !HandleAllocated() || !FHeader->Columns()->IsValidColumn(Column)) return;
  TRect r = ClientRect();
  FHeader->Columns()->GetColumnBounds(Column, r.Left, r.Right);
  RECT w = r;
  InvalidateRect(Handle(), &w, false);
}

void TBaseLazyTree_qn::InvalidateToBottom(PLazyNode Node) {
  if (FUpdateCount > 0 || !HandleAllocated()) return;
  // A null or root node invalidates the whole control.
  if (!Node || Node == FRoot) {
    Invalidate();
    return;
  }
  // Uninitialized or invisible nodes, and nodes starting below the client, invalidate nothing.
  if (!Node->States.Contains(vsInitialized) || !GetEffectivelyVisible(Node)) return;
  TRect r = GetDisplayRect(Node, NoColumn, false);
  if (IsRectEmpty(r) || r.Top >= ClientHeight()) return;
  // With children above, an expanded node's invalidation also reaches upwards by its own height
  // plus its TotalHeight.
  if (FOptions->PaintOptions().Contains(toChildrenAbove) && Node->States.Contains(vsExpanded))
    r.Top -= Integer(Node->NodeHeight) + Integer(Node->TotalHeight);
  // Everything from the node's top to the client bottom is invalidated.
  r.Bottom = ClientHeight();
  RECT w = r;
  InvalidateRect(Handle(), &w, false);
}

void TBaseLazyTree_qn::RepaintNode(PLazyNode Node) {
  if (!Node || Node == FRoot || !HandleAllocated()) return;
  RECT r = GetDisplayRect(Node, NoColumn, false);
  // Invalidates the row and paints it before returning, without erasing or touching child windows.
  RedrawWindow(Handle(), &r, nullptr, RDW_INVALIDATE | RDW_VALIDATE | RDW_NOERASE | RDW_NOCHILDREN | RDW_UPDATENOW);
}

}  // namespace qn
