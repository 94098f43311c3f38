// What a row shows in its indentation besides the node's own content: the
// tree lines, the expand/collapse button and the index of its check image.
#include <algorithm>
#include <cmath>

#include "platform/gdi/Gdi.h"
#include "platform/theme/UxTheme.h"
#include "platform/user/Resources.h"
#include "treeview/LazyTrees_qn_Appearance.h"

namespace qn {

// Owns the handle it holds: destruction deletes it, so code that replaces Handle must delete the
// old one first, as PrepareBitmaps does.
TBaseLazyTree_qn::TOwnedBrush::~TOwnedBrush() {
  if (Handle) DeleteObject(Handle);
}

// ---------------------------------------------------------------------------
// Visible siblings (effectively visible: not hidden, not filtered away)

bool TBaseLazyTree_qn::HasVisibleNextSibling(PLazyNode Node) {
  // Hidden or filtered siblings are skipped. The answer is true as soon as any later sibling
  // counts as visible, so a node whose following siblings are all hidden draws like the last
  // child.
  for (PLazyNode n = Node->NextSibling; n; n = n->NextSibling)
    if (GetEffectivelyVisible(n)) return true;
  return false;
}

bool TBaseLazyTree_qn::HasVisiblePreviousSibling(PLazyNode Node) {
  for (PLazyNode n = Node->PrevSibling; n; n = n->PrevSibling)
    if (GetEffectivelyVisible(n)) return true;
  return false;
}

// Only the first effectively visible child is compared. A hidden Node, or a parent with no visible
// children, gives false.
bool TBaseLazyTree_qn::IsFirstVisibleChild(PLazyNode Parent, PLazyNode Node) {
  for (PLazyNode n = Parent->FirstChild; n; n = n->NextSibling)
    if (GetEffectivelyVisible(n)) return n == Node;
  return false;
}

// Mirrors IsFirstVisibleChild, scanning from the last child backwards.
bool TBaseLazyTree_qn::IsLastVisibleChild(PLazyNode Parent, PLazyNode Node) {
  for (PLazyNode n = Parent->LastChild; n; n = n->PrevSibling)
    if (GetEffectivelyVisible(n)) return n == Node;
  return false;
}

// ---------------------------------------------------------------------------
// Line images

Integer TBaseLazyTree_qn::DetermineLineImageAndSelectLevel(PLazyNode Node, TLineImage& LineImage) {
  const TVTPaintOptions paint = FOptions->PaintOptions();
  bool showRoot = paint.Contains(toShowRoot);
  Integer result = 0;
  // One cell per level below the root, plus one more when the root's lines are shown. A node two
  // levels below a top-level node gets three cells with toShowRoot set, and two without.
  Integer x = showRoot ? 1 : 0;
  PLazyNode topLevel = Node;
  // While climbing, each selected ancestor below the root, the top-level one included, adds one to
  // the result. The node's own selection does not count.
  while (topLevel->Parent != FRoot) {
    ++x;
    topLevel = topLevel->Parent;
    if (topLevel->States.Contains(vsSelected)) ++result;
  }
  // All cells start empty, so any cell not set below draws nothing.
  LineImage.assign(std::size_t(x), ltNone);
  // Themed trees may hide their lines by option. If so, the image stays all ltNone apart from the
  // explorer rule at the end.
  bool lines = paint.Contains(toShowTreeLines) &&
               !(paint.Contains(toHideTreeLinesIfThemed) && FStates.Contains(tsUseThemes));
  bool isTopLevel = Node->Parent == FRoot;
  if (lines && paint.Contains(toChildrenAbove)) {
    // Children stand above their parent: the line runs up from each node.
    TVTLineType own;
    // A top-level node with no visible sibling after it gets no downward part. The line ends at
    // its own row.
    if (!HasVisiblePreviousSibling(Node))
      own = isTopLevel && !HasVisibleNextSibling(Node) ? ltRight : ltBottomRight;
    else
      own = isTopLevel && !HasVisibleNextSibling(Node) ? ltTopRight : ltTopDownRight;
    // i walks from the node's own cell towards cell 0, one ancestor per step. The i >= 0 checks
    // stop writes once the cells run out.
    Integer i = x - 1;
    if (i >= 0) LineImage[std::size_t(i)] = own;
    // Each ancestor's column carries a vertical run only if that ancestor has a visible earlier
    // sibling still to reach upwards.
    for (PLazyNode run = Node; run->Parent != FRoot;) {
      run = run->Parent;
      if (--i >= 0) LineImage[std::size_t(i)] = HasVisiblePreviousSibling(run) ? ltTopDown : ltNone;
    }
  } else if (lines) {
    // Top-level nodes only have a cell of their own when the root is shown, which the showRoot
    // branch below fills.
    if (!isTopLevel) {
      LineImage[std::size_t(x - 1)] = HasVisibleNextSibling(Node) ? ltTopDownRight : ltTopRight;
      Integer i = x - 2;
      // Starts at the parent's cell (x - 2) and stops before the top-level ancestor. Cell 0
      // belongs to the top-level ancestor only when the root is shown.
      for (PLazyNode run = Node->Parent; run->Parent != FRoot; run = run->Parent, --i)
        LineImage[std::size_t(i)] = HasVisibleNextSibling(run) ? ltTopDown : ltNone;
    }
    if (showRoot) {
      if (!isTopLevel) {
        LineImage[0] = HasVisibleNextSibling(topLevel) ? ltTopDown : ltNone;
      } else {
        // Tracing the four cases: the only visible top-level node gets ltRight, the first of
        // several ltBottomRight, the last ltTopRight, and any other ltTopDownRight.
        bool first = IsFirstVisibleChild(FRoot, Node), last = IsLastVisibleChild(FRoot, Node);
        LineImage[0] = first ? (last ? ltRight : ltBottomRight) : (last ? ltTopRight : ltTopDownRight);
      }
    }
  }
  // The explorer look puts its glyph where the node's own line would be.
  if (FStates.Contains(tsUseExplorerTheme) && GetHasChildren(Node) && !LineImage.empty()) LineImage.back() = ltNone;
  // The count of selected ancestors, independent of the line image.
  return result;
}

// ---------------------------------------------------------------------------
// Drawing lines

void TBaseLazyTree_qn::DoBeforeDrawLineImage(PLazyNode Node, Integer Level, Integer& XPos) {
  // XPos is passed by reference, so a handler can shift where this level and all later levels are
  // drawn.
  if (Assigned(FOnBeforeDrawLineImage)) FOnBeforeDrawLineImage(this, Node, Level, XPos);
}

void TBaseLazyTree_qn::DoGetLineStyle(Pointer& Bits) {
  if (Assigned(OnGetLineStyle)) OnGetLineStyle(this, Bits);
}

void TBaseLazyTree_qn::PaintTreeLines(const TVTPaintInfo& PaintInfo, Integer VAlign, Integer IndentSize,
                                      const TLineImage& LineImage) {
  // Right-to-left cells are laid out from the right edge, stepping left by the indent.
  bool rtl = PaintInfo.BidiMode != bdLeftToRight;
  Integer indent = Integer(FIndent);
  Integer step = rtl ? -indent : indent;
  PLazyNode node = PaintInfo.Node;
  Integer h = Integer(node->NodeHeight);
  // Levels reported to the handler count from 1 when the root's lines are hidden, so cell 0 still
  // names its real level.
  Integer levelBase = FOptions->PaintOptions().Contains(toShowRoot) ? 0 : 1;
  // Never reads past the image, even if the caller asks for more indent cells than the image
  // holds.
  IndentSize = std::min(IndentSize, Integer(LineImage.size()));
  auto run = [&](const TLineImage& styles, Integer height) {
    Integer x = rtl ? PaintInfo.CellRect.Right - indent : PaintInfo.CellRect.Left;
    for (Integer i = 0; i < IndentSize; ++i) {
      DoBeforeDrawLineImage(node, i + levelBase, x);
      // VAlign arrives one-based and is made zero-based for the horizontal stub's row.
      DrawLineImage(PaintInfo, x, PaintInfo.CellRect.Top, height, VAlign - 1, styles[std::size_t(i)], rtl);
      x += step;
    }
  };
  if (FLineMode == lmNormal) {
    PaintInfo.Canvas->Font()->SetColor(FColors->TreeLineColor());
    run(LineImage, h);
    return;
  }
  // In the other line mode, nothing is drawn unless grid lines are painted.
  if (!PaintInfo.PaintOptions.Contains(poGridLines)) return;
  TLineImage bands(std::size_t(IndentSize), ltNone);
  // An expanded node with visible children gets a full vertical band in every cell, since its
  // children continue below.
  if (node->States.Contains(vsExpanded) && !node->States.Contains(vsAllChildrenHidden)) {
    std::fill(bands.begin(), bands.end(), ltLeft);
  } else {
    // Scanned right to left, so each empty cell can copy the band already chosen for the next
    // deeper level. For example, [ltTopDown, ltNone, ltTopRight] gives ltLeftBottom in all three
    // cells.
    for (Integer i = IndentSize - 1; i >= 0; --i) {
      switch (LineImage[std::size_t(i)]) {
        case ltBottomRight:
        case ltTopDownRight:
        case ltRight:
        case ltTopRight: bands[std::size_t(i)] = ltLeftBottom; break;
        case ltNone:
        case ltTopDown:
          // The node's own level has no next level to decide: it takes the
          // band line.
          if (i == IndentSize - 1) {
            bands[std::size_t(i)] = ltLeft;
          } else {
            TVTLineType next = LineImage[std::size_t(i + 1)];
            bands[std::size_t(i)] = next != ltNone && next != ltTopRight ? ltLeft : bands[std::size_t(i + 1)];
          }
          break;
        case ltLeft:
        case ltLeftBottom: bands[std::size_t(i)] = ltNone; break;
      }
    }
  }
  PaintInfo.Canvas->Font()->SetColor(FColors->GridLineColor());
  // One pixel shorter, so the band stops above the row's bottom edge.
  run(bands, h - 1);
}

void TBaseLazyTree_qn::DrawLineImage(const TVTPaintInfo& PaintInfo, Integer X, Integer Y, Integer H, Integer VAlign,
                                     TVTLineType Style, bool Reverse) {
  Integer indent = Integer(FIndent);
  // The vertical stem sits at the rounded middle of the cell. An indent of 18 gives column 9.
  Integer half = Integer(std::nearbyint(indent / 2.0));
  // Reversed cells draw their horizontal stub towards the cell's left edge and their band on its
  // right edge, mirroring the left-to-right layout.
  Integer targetX = Reverse ? 0 : indent;
  Integer band = Reverse ? X + indent : X;
  switch (Style) {
    case ltNone: break;
    case ltBottomRight:
      DrawDottedVLine(PaintInfo, Y + VAlign, Y + H, X + half);
      DrawDottedHLine(PaintInfo, X + half, X + targetX, Y + VAlign);
      break;
    case ltTopDown: DrawDottedVLine(PaintInfo, Y, Y + H, X + half); break;
    case ltTopDownRight:
      DrawDottedVLine(PaintInfo, Y, Y + H, X + half);
      DrawDottedHLine(PaintInfo, X + half, X + targetX, Y + VAlign);
      break;
    case ltRight: DrawDottedHLine(PaintInfo, X + half, X + targetX, Y + VAlign); break;
    case ltTopRight:
      DrawDottedVLine(PaintInfo, Y, Y + VAlign, X + half);
      DrawDottedHLine(PaintInfo, X + half, X + targetX, Y + VAlign);
      break;
    case ltLeft: DrawDottedVLine(PaintInfo, Y, Y + H, band); break;
    case ltLeftBottom:
      DrawDottedVLine(PaintInfo, Y, Y + H, band);
      DrawDottedHLine(PaintInfo, X, X + indent, Y + H);
      break;
  }
}

namespace {
// The pattern's set bits show the background, its clear bits the line
// colour (the canvas font colour the callers set).
void FillDotted(TCanvas* Canvas, HBRUSH Brush, TColor Background, const RECT& R) {
  Canvas->Brush()->SetColor(Background);
  HDC dc = Canvas->Handle();
  COLORREF oldText = SetTextColor(dc, ColorToRGB(Canvas->Font()->Color()));
  COLORREF oldBack = SetBkColor(dc, ColorToRGB(Background));
  FillRect(dc, &R, Brush);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
}
}  // namespace

void TBaseLazyTree_qn::DrawDottedHLine(const TVTPaintInfo& PaintInfo, Integer Left, Integer Right, Integer Top) {
  if (!FDottedBrush.Handle) PrepareBitmaps(false, true);
  // Either order of the ends works. Both ends are included: Left 5 and Right 2 fill columns 2 to
  // 5.
  RECT r{std::min(Left, Right), Top, std::max(Left, Right) + 1, Top + 1};
  FillDotted(PaintInfo.Canvas, FDottedBrush.Handle, FColors->GetBackgroundColor(), r);
}

void TBaseLazyTree_qn::DrawDottedVLine(const TVTPaintInfo& PaintInfo, Integer Top, Integer Bottom, Integer Left) {
  if (!FDottedBrush.Handle) PrepareBitmaps(false, true);
  RECT r{Left, std::min(Top, Bottom), Left + 1, std::max(Top, Bottom) + 1};
  FillDotted(PaintInfo.Canvas, FDottedBrush.Handle, FColors->GetBackgroundColor(), r);
}

// ---------------------------------------------------------------------------
// Button and line bitmaps


void TBaseLazyTree_qn::PrepareBitmaps(bool NeedButtons, bool NeedLines) {
  // Without a theme, or when the theme's size query fails or gives a zero size, the buttons are 9
  // by 9 pixels.
  TSize size(9, 9);
  HTHEME theme = nullptr;
  if (FStates.Contains(tsUseThemes) && HandleAllocated()) {
    theme = OpenThemeData(Handle(), u"TREEVIEW");
    if (theme) {
      RECT r{0, 0, 100, 100};
      SIZE s{};
      HDC dc = GetDC(Handle());
      if (GetThemePartSize(theme, dc, 2, 2, &r, TS_TRUE, &s) == S_OK && s.cx > 0 && s.cy > 0) size = TSize(s.cx, s.cy);
      ReleaseDC(Handle(), dc);
    }
  }
  bool explorer = FStates.Contains(tsUseExplorerTheme);
  if (NeedButtons) {
    // clFuchsia serves as the transparent key of the button bitmaps. With explorer or VCL styles,
    // the tree's background is used instead.
    TColor background = clFuchsia;
    if ((IsWinVistaOrAbove() && FStates.Contains(tsUseThemes) && FOptions->PaintOptions().Contains(toUseExplorerTheme)) ||
        FVclStyleEnabled)
      background = FColors->GetBackgroundColor();  // the main column's colour once columns exist
    for (TBitmap* b : {FMinusBM.get(), FHotMinusBM.get(), FPlusBM.get(), FHotPlusBM.get()}) {
      b->SetPixelFormat(TPixelFormat::pf32bit);
      b->SetSize(size.cx, size.cy);
      b->SetTransparentColor(background);
      b->SetTransparent(true);
      b->Canvas()->Brush()->SetStyle(TBrushStyle::bsSolid);
      b->Canvas()->Brush()->SetColor(background);
      b->Canvas()->FillRect(TRect(0, 0, size.cx, size.cy));
    }
    // Buttons are drawn by hand only when no theme will draw them below. The hot versions then
    // just copy the normal ones.
    if ((!FVclStyleEnabled || !theme) && !explorer) {
      for (bool plus : {false, true}) {
        TBitmap* b = plus ? FPlusBM.get() : FMinusBM.get();
        TCanvas* c = b->Canvas();
        if (FButtonStyle == bsTriangle) {
          c->Brush()->SetColor(clBlack);
          c->Pen()->SetColor(clBlack);
          if (plus) c->Polygon({TPoint(2, 0), TPoint(6, 4), TPoint(2, 8)});
          else c->Polygon({TPoint(0, 2), TPoint(8, 2), TPoint(4, 6)});
        } else if (FButtonFillMode == fmShaded) {
          b->LoadFromResourceName(NativeUInt(FindClassHInstance(StaticClass())),
                                  plus ? u"VT_XPBUTTONPLUS" : u"VT_XPBUTTONMINUS");
          b->SetTransparentColor(background);
          b->SetTransparent(true);
        } else {
          TColor fill = FButtonFillMode == fmTreeColor     ? FColors->GetBackgroundColor()
                        : FButtonFillMode == fmWindowColor ? clWindow
                                                           : background;
          c->Brush()->SetColor(fill);
          c->Pen()->SetColor(FColors->TreeLineColor());
          c->Rectangle(TRect(0, 0, b->Width(), b->Height()));
          c->Pen()->SetColor(FColors->GetNodeFontColor());
          c->MoveTo(2, b->Width() / 2);
          c->LineTo(b->Width() - 2, b->Width() / 2);
          if (plus) {
            c->MoveTo(b->Width() / 2, 2);
            c->LineTo(b->Width() / 2, b->Height() - 2);
          }
        }
      }
      FHotMinusBM->Assign(FMinusBM.get());
      FHotPlusBM->Assign(FPlusBM.get());
    }
    // Themed glyphs are drawn over the background-filled bitmaps. Hot bitmaps get their own theme
    // part only with the explorer look.
    if (FStates.Contains(tsUseThemes) && theme) {
      RECT r{0, 0, size.cx, size.cy};
      DrawThemeBackground(theme, FPlusBM->Canvas()->Handle(), 2, 1, &r, nullptr);
      DrawThemeBackground(theme, FMinusBM->Canvas()->Handle(), 2, 2, &r, nullptr);
      if (explorer) {
        DrawThemeBackground(theme, FHotPlusBM->Canvas()->Handle(), 4, 1, &r, nullptr);
        DrawThemeBackground(theme, FHotMinusBM->Canvas()->Handle(), 4, 2, &r, nullptr);
      } else {
        FHotMinusBM->Assign(FMinusBM.get());
        FHotPlusBM->Assign(FPlusBM.get());
      }
    }
  }
  if (NeedLines) {
    // The old brush is deleted before it is replaced, since TOwnedBrush only frees what it holds
    // at destruction.
    if (FDottedBrush.Handle) DeleteObject(FDottedBrush.Handle);
    FDottedBrush.Handle = nullptr;
    // Each row is one Word because CreateBitmap expects word-aligned scan lines. An 8-pixel
    // monochrome row is padded to 16 bits.
    static const Word Dotted[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    static const Word Solid[8] = {};
    // A handler may offer its own eight rows for the custom style.
    Word custom[8];
    std::copy(std::begin(Dotted), std::end(Dotted), custom);
    // The custom style starts from a copy of the dotted rows. A handler may then write into that
    // copy or point bits at its own rows.
    Pointer bits = const_cast<Word*>(FLineStyle == lsSolid ? Solid : Dotted);
    if (FLineStyle == lsCustomStyle) {
      bits = custom;
      DoGetLineStyle(bits);
      // A handler that clears the pointer gets the dotted rows back instead of a null bitmap.
      if (!bits) bits = custom;
    }
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    FDottedBrush.Handle = CreatePatternBrush(pattern);
    // The brush keeps its own copy of the pattern, so the bitmap can go at once.
    DeleteObject(pattern);
  }
  // Every branch above that opened theme data ends here, where it is closed.
  if (theme) CloseThemeData(theme);
}

void TBaseLazyTree_qn::PaintNodeButton(TCanvas* Canvas, PLazyNode Node, TColumnIndex, const TRect& R, Integer ButtonX,
                                       Integer ButtonY, TBiDiMode BidiMode) {
  // Hot only while hot tracking is on and the mouse is over this node's button, not just anywhere
  // on the node.
  bool hot = FOptions->PaintOptions().Contains(toHotTrack) && Node == FCurrentHotNode && FHotNodeButtonHit;
  bool expanded = Node->States.Contains(vsExpanded);
  TBitmap* b = expanded ? (hot ? FHotMinusBM.get() : FMinusBM.get()) : (hot ? FHotPlusBM.get() : FPlusBM.get());
  // Bitmaps are built on first use. The chosen bitmap also supplies the button size for the
  // explorer path below.
  if (b->Empty()) PrepareBitmaps(true, false);
  // In right-to-left mode ButtonX is measured from the right edge, and the button's width is
  // subtracted so that it ends there.
  Integer x = BidiMode == bdLeftToRight ? R.Left + ButtonX : R.Right - ButtonX - b->Width();
  Integer y = R.Top + ButtonY;
  // With the explorer look the theme draws directly onto the canvas. The bitmap is drawn only if
  // the theme cannot be opened.
  if (FStates.Contains(tsUseExplorerTheme) && HandleAllocated()) {
    if (HTHEME theme = OpenThemeData(Handle(), u"TREEVIEW")) {
      RECT r{x, y, x + b->Width(), y + b->Height()};
      DrawThemeBackground(theme, Canvas->Handle(), hot ? 4 : 2, expanded ? 2 : 1, &r, nullptr);
      CloseThemeData(theme);
      return;
    }
  }
  Canvas->Draw(x, y, b);
}

// ---------------------------------------------------------------------------
// Check images and alignment

Integer TBaseLazyTree_qn::GetCheckImage(PLazyNode Node, TCheckType ImgCheckType, TCheckState ImgCheckState,
                                        bool ImgEnabled) {
  bool hot = false;
  if (Node) {
    // A given node overrides all three parameters. The parameters matter only for a null node,
    // which is never hot.
    ImgCheckType = Node->CheckType;
    ImgCheckState = Node->CheckState;
    ImgEnabled = !Node->States.Contains(vsDisabled) && Enabled();
    hot = Node == FCurrentHotNode;
  }
  // Tri-state boxes share the plain check box images.
  if (ImgCheckType == ctTriStateCheckBox) ImgCheckType = ctCheckBox;
  if (ImgCheckType == ctNone) return -1;
  // The first image of the group of four (normal, hot, pressed, disabled).
  Integer group;
  bool pressed = false;
  // Each group holds four images in the order of the code comment above. A pressed state falls
  // through to its normal group and remembers the press.
  switch (ImgCheckState) {
    case csUncheckedPressed: pressed = true; [[fallthrough]];
    case csUncheckedNormal: group = ImgCheckType == ctRadioButton ? 1 : ImgCheckType == ctButton ? 21 : 9; break;
    case csCheckedPressed: pressed = true; [[fallthrough]];
    case csCheckedNormal: group = ImgCheckType == ctRadioButton ? 5 : ImgCheckType == ctButton ? 21 : 13; break;
    case csMixedPressed: pressed = true; [[fallthrough]];
    default: group = 17; break;
  }
  // Disabled outranks pressed, which outranks hot. A pressed, enabled, checked check box gives 13
  // + 2 = 15.
  if (!ImgEnabled) return group + 3;
  if (pressed) return group + 2;
  return hot ? group + 1 : group;
}

void TBaseLazyTree_qn::SetVerticalAlignment(PLazyNode Node, Byte Value) {
  // The root carries no alignment of its own.
  if (!Node || Node == FRoot) return;
  // Values are clamped to 100, so 150 is stored as 100. Writing the same value again repaints
  // nothing.
  Value = std::min<Byte>(Value, 100);
  if (Node->Align == Value) return;
  Node->Align = Value;
  // Only a node that is actually on screen is repainted.
  if (GetFullyVisible(Node) && !GetEffectivelyFiltered(Node)) InvalidateNode(Node);
}

}  // namespace qn
