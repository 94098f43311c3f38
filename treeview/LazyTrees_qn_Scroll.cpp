// Scrolling: the view's offsets over the virtual canvas, the canvas size,
// the platform's scroll bars, bringing nodes and columns into view, the
// wheel, automatic scrolling near the edges while a rubber band or a drag
// runs, and wheel panning with its marker window.
#include <algorithm>
#include <cmath>

#include "platform/comctl/CommCtrl.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Resources.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Forms.h"
#include "skin/foundation/uQnComm.h"
#include "treeview/LazyTrees_qn.h"

namespace qn {

namespace {

// The dead zone around the panning start point, in pixels.
constexpr Integer kPanDeadZone = 8;

// A horizontal bar exists only for ssHorizontal and ssBoth. ssNone and ssVertical answer false
// here, and the next helper mirrors this for the vertical bar.
bool HasHorizontalBar(TScrollStyle S) { return S == TScrollStyle::ssHorizontal || S == TScrollStyle::ssBoth; }
bool HasVerticalBar(TScrollStyle S) { return S == TScrollStyle::ssVertical || S == TScrollStyle::ssBoth; }

// Truncates towards zero and keeps the result inside 32 bits.
Integer TruncPixels(double Value) {
  // NaN is the only value unequal to itself, so a NaN amount scrolls by zero pixels. Otherwise the
  // value is truncated and clamped before conversion, because converting an out-of-range double to
  // an integer is undefined; 2.9 gives 2 and -2.9 gives -2.
  if (!(Value == Value)) return 0;
  return Integer(std::clamp(std::trunc(Value), -2147483648.0, 2147483647.0));
}

// What is left of A after taking B away when that is a rectangle (B covers
// A's full width or height from one side); A itself otherwise.
TRect Subtracted(const TRect& A, const TRect& B) {
  TRect i;
  // When A and B do not overlap, nothing is taken away and A comes back unchanged.
  if (!IntersectRect(i, A, B)) return A;
  bool fullWidth = i.Left == A.Left && i.Right == A.Right, fullHeight = i.Top == A.Top && i.Bottom == A.Bottom;
  // When B covers all of A, nothing is left and the empty rectangle is answered.
  if (fullWidth && fullHeight) return TRect();
  // Example: with A = (0,0,100,200) and the overlap (0,0,100,30) across the top, the result is
  // (0,30,100,200).
  if (fullWidth && i.Top == A.Top) return TRect(A.Left, i.Bottom, A.Right, A.Bottom);
  if (fullWidth && i.Bottom == A.Bottom) return TRect(A.Left, A.Top, A.Right, i.Top);
  if (fullHeight && i.Left == A.Left) return TRect(i.Right, A.Top, A.Right, A.Bottom);
  if (fullHeight && i.Right == A.Right) return TRect(A.Left, A.Top, i.Left, A.Bottom);
  // When B cuts a hole or a corner, the remainder is not a rectangle, so the whole of A is
  // answered and callers invalidate more, never less.
  return A;
}

}  // namespace

// ---------------------------------------------------------------------------
// Offsets

void TBaseLazyTree_qn::SetOffsetX(Integer Value) {
  // Only X changes; the current FOffsetY is passed through so that the vertical position stays.
  DoSetOffsetXY(TPoint(Value, FOffsetY), DefaultScrollUpdateFlags);
}

void TBaseLazyTree_qn::SetOffsetY(Integer Value) {
  DoSetOffsetXY(TPoint(FOffsetX, Value), DefaultScrollUpdateFlags);
}

void TBaseLazyTree_qn::SetOffsetXY(TPoint Value) { DoSetOffsetXY(Value, DefaultScrollUpdateFlags); }

// Offsets are zero or negative. Zero shows the start of the canvas and client-minus-range is the
// deepest position. Answers false, changing nothing, when neither clamped offset differs from the
// current one.
bool TBaseLazyTree_qn::DoSetOffsetXY(TPoint Value, TScrollUpdateOptions Options, const TRect* ClipRect) {
  Integer clientWidth = ClientWidth(), clientHeight = ClientHeight();
  bool rtl = UseRightToLeftAlignment();
  // Example: with client width 400, FRangeX 1000 and Value.X -800, the result is max(-800,-600) =
  // -600. When the range is smaller than the client, the bound is positive and min with 0 gives 0.
  Integer x = std::min(std::max(Value.X, clientWidth - FRangeX), 0);
  Integer deltaX = x - FOffsetX;
  // Under right-to-left alignment, the sign of deltaX is flipped before ScrollWindow, the child
  // moves and OnScroll use it.
  if (rtl) deltaX = -deltaX;
  Integer y = std::min(std::max(Value.Y, clientHeight - FRangeY), 0);
  Integer deltaY = y - FOffsetY;
  if (deltaX == 0 && deltaY == 0) return false;

  FOffsetX = x;
  FOffsetY = y;
  // The painting reads the effective offset; it follows the offset at once
  // rather than waiting for the bar update, which sizing may skip.
  FEffectiveOffsetX = rtl ? FRangeX - clientWidth + FOffsetX : -FOffsetX;
  // A hint shown for the old position is cancelled because the content under it moves.
  if (Application) Application->CancelHint();

  // Inside BeginUpdate or without a window, only the offsets are stored; bars and client pixels
  // are left as they are.
  if (FUpdateCount == 0 && HandleAllocated()) {
    bool dragImage = FStates.Contains(tsVCLDragging);
    // The drag image is hidden while pixels are scrolled, so it is not copied along with them, and
    // it is shown again after the bars.
    if (dragImage) ImageList_DragShowNolock(false);
    // Client pixels move only when the caller asks with suoScrollClientArea and no toggle is
    // running; otherwise only the offsets and bars change.
    if (Options.Contains(suoScrollClientArea) && !FStates.Contains(tsToggling)) {
      Integer fixed = FHeader->Columns()->GetVisibleFixedWidth();
      RECT clip{};
      // Without a ClipRect, nullptr is passed to ScrollWindow below, so the whole client area
      // scrolls.
      if (ClipRect) clip = *ClipRect;
      if (FOptions->PaintOptions().Contains(toShowBackground) &&
          dynamic_cast<TBitmap*>(FBackground->Graphic()) != nullptr) {
        // A background picture does not move with the content, so nothing
        // can be copied: child windows move by hand and everything repaints.
        std::vector<HWND> children;
        // All children are collected first so that the deferred batch can be sized to their count.
        for (HWND c = GetWindow(Handle(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
        if (!children.empty()) {
          HDWP batch = BeginDeferWindowPos(Integer(children.size()));
          for (HWND c : children) {
            // DeferWindowPos answers null when it fails and the batch is then gone, so the loop
            // stops and EndDeferWindowPos runs only on a live batch.
            if (!batch) break;
            RECT r;
            GetWindowRect(c, &r);
            POINT p{r.Left, r.Top};
            ::vcl::ScreenToClient(Handle(), &p);
            // The window rectangle is in screen coordinates. Its top-left corner is converted to
            // client coordinates and shifted by the delta; SWP_NOSIZE keeps the size.
            batch = DeferWindowPos(batch, c, nullptr, p.X + deltaX, p.Y + deltaY, 0, 0,
                                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
          }
          if (batch) EndDeferWindowPos(batch);
        }
        InvalidateRect(Handle(), nullptr, false);
      } else if (deltaX != 0 && fixed > 0) {
        // Fixed columns stay put horizontally; vertically everything moves.
        RECT r = ClientRect();
        // The strip under the fixed columns is left out of both the scroll and the clip rectangle.
        // Example: with fixed 120 and deltaX -30, only pixels from x = 120 to the right edge move
        // 30 to the left.
        r.Left = fixed;
        ScrollWindow(Handle(), deltaX, 0, &r, &r);
        // The vertical shift is a separate call over the whole client area or the clip, because
        // fixed columns move vertically too.
        if (deltaY != 0) ScrollWindow(Handle(), 0, deltaY, ClipRect ? &clip : nullptr, ClipRect ? &clip : nullptr);
      } else {
        ScrollWindow(Handle(), deltaX, deltaY, ClipRect ? &clip : nullptr, ClipRect ? &clip : nullptr);
      }
    }
    // The header and scroll bars are updated only when the caller passes suoUpdateNCArea.
    if (Options.Contains(suoUpdateNCArea)) {
      bool repaintBars = Options.Contains(suoRepaintScrollbars);
      TScrollStyle bars = FScrollBarOptions->ScrollBars();
      if (deltaX != 0) {
        // The header is repainted only for horizontal moves, since its columns shift with X alone.
        if (Options.Contains(suoRepaintHeader) && FHeader->Options().Contains(hoVisible))
          FHeader->Invalidate(nullptr);
        // While sizing, the bar is skipped because WMSize updates both bars once it has finished.
        if (!FStates.Contains(tsSizing) && HasHorizontalBar(bars)) UpdateHorizontalScrollBar(repaintBars);
      }
      // While a thumb is dragged, the vertical bar is left alone; SB_ENDSCROLL updates it
      // afterwards.
      if (deltaY != 0 && !FStates.Contains(tsSizing) && !FStates.Contains(tsThumbTracking)) {
        UpdateVerticalScrollBar(repaintBars);
        // Without columns the widest shown node sets the horizontal range.
        if (!FHeader->UseColumns() && !IsMouseSelecting() && HasHorizontalBar(bars))
          UpdateHorizontalScrollBar(repaintBars);
      }
    }
    // The drag image returns only if it was hidden above.
    if (dragImage) ImageList_DragShowNolock(true);
  }
  // An open editor follows its node to the new position.
  if (FStates.Contains(tsEditing)) UpdateEditBounds();

  // The node under the mouse changes with the view.
  if (HandleAllocated()) {
    POINT p;
    GetCursorPos(&p);
    ::vcl::ScreenToClient(Handle(), &p);
    // Hot tracking is updated only when the cursor lies inside the client area.
    if (PtInRect(ClientRect(), TPoint(p.X, p.Y))) HandleHotTrack(p.X, p.Y);
  }
  // OnScroll fires last, after the offsets, pixels and bars have all changed.
  DoScroll(deltaX, deltaY);
  return true;
}

void TBaseLazyTree_qn::DoScroll(Integer DeltaX, Integer DeltaY) {
  if (Assigned(OnScroll)) OnScroll(this, DeltaX, DeltaY);
}

// Turns client X,Y into canvas coordinates and moves only the selection's Right and Bottom corner.
// Answers whether that rectangle changed since the last call.
bool TBaseLazyTree_qn::CalculateSelectionRect(Integer X, Integer Y) {
  // The previous rectangle is kept only while a selection is being drawn.
  if (FStates.Contains(tsDrawSelecting)) FLastSelRect = FNewSelRect;
  Integer right = std::max(ClientWidth(), FRangeX), bottom = std::max(ClientHeight(), FRangeY);
  FNewSelRect.Right = std::clamp(X + FEffectiveOffsetX, 0, right);
  // FOffsetY is zero or negative, so subtracting it adds the scrolled distance. Example: FOffsetY
  // -300 and Y 50 give 350, clamped to 0..max(client, range).
  FNewSelRect.Bottom = std::clamp(Y - FOffsetY, 0, bottom);
  return FNewSelRect != FLastSelRect;
}

void TBaseLazyTree_qn::SetBottomSpace(Cardinal Value) {
  // Setting the same value again is a no-op and does not touch the bar.
  if (FBottomSpace == Value) return;
  FBottomSpace = Value;
  // The bottom space is part of FRangeY, so the vertical bar must be rebuilt.
  UpdateVerticalScrollBar(true);
}

void TBaseLazyTree_qn::SetAutoScrollInterval(TAutoScrollInterval Value) {
  // The value is the SetTimer period in milliseconds for auto scrolling. 0 becomes 1 and 5000
  // becomes 1000.
  FAutoScrollInterval = std::clamp<TAutoScrollInterval>(Value, 1, 1000);
}

// ---------------------------------------------------------------------------
// Ranges and scroll bars

void TBaseLazyTree_qn::UpdateRanges() {
  // Both ranges are recomputed; neither call touches a scroll bar.
  UpdateVerticalRange();
  UpdateHorizontalRange();
}

void TBaseLazyTree_qn::UpdateHorizontalRange() {
  FRangeXPending = false;
  // With columns, the range is the columns' total width; without them, it is the widest right
  // extent of the nodes.
  FRangeX = FHeader->UseColumns() ? FHeader->Columns()->TotalWidth() : Integer(GetMaxRightExtend());
}

void TBaseLazyTree_qn::SettleRangeX() {
  // A width marked pending is computed only when it is read.
  if (FRangeXPending) UpdateHorizontalRange();
}

Integer TBaseLazyTree_qn::RangeX() const {
  // const_cast lets a const getter settle the cached width. A negative width is answered as 0.
  const_cast<TBaseLazyTree_qn*>(this)->SettleRangeX();
  return FRangeX > 0 ? FRangeX : 0;
}

void TBaseLazyTree_qn::UpdateVerticalRange() {
  // Without a root node, FRangeY keeps its last value.
  if (!FRoot) return;
  // While totals are held back the root's may lag below its own row for a
  // while; what is still to come must not be cut off.
  if (!FDeferredTotals && FRoot->TotalHeight < FDefaultNodeHeight) FRoot->TotalHeight = FDefaultNodeHeight;
  // The root's own row is never shown, so its height is taken off. Example: total 1018, node
  // height 18 and bottom space 20 give 1020, and the result never drops below the bottom space.
  FRangeY = std::max(Integer(FRoot->TotalHeight) - Integer(FRoot->NodeHeight), 0) + Integer(FBottomSpace);
}

void TBaseLazyTree_qn::UpdateScrollBars(bool DoRepaint) {
  // Without a window there are no bars to update.
  if (!HandleAllocated()) return;
  UpdateVerticalScrollBar(DoRepaint);
  UpdateHorizontalScrollBar(DoRepaint);
}

void TBaseLazyTree_qn::DoShowScrollbar(Integer Bar, bool Show) {
  // The handler runs after the platform call, with the same bar and flag.
  ShowScrollBar(Handle(), Bar, Show);
  if (Assigned(OnShowScrollbar)) OnShowScrollbar(this, Bar, Show);
}

// The platform bar of a canvas Range pixels long seen through Client
// pixels at Position: shown when it can scroll or must stay (then disabled
// with nothing to scroll), else emptied and hidden. Answers the position
// the bar settled on.
Integer TBaseLazyTree_qn::SetScrollBarInfo(Integer Bar, Integer Range, Integer Position, Integer Client,
                                           bool DoRepaint) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(Handle(), Bar, &si);
  bool always = FScrollBarOptions->AlwaysVisible();
  // The bar is shown when the client is shorter than the range, or always if AlwaysVisible is set.
  if (Client < Range || always) {
    DoShowScrollbar(Bar, true);
    si.nMin = 0;
    si.nMax = Range;
    si.nPos = Position;
    // nPage is Client+1 with nMax = Range, so the highest position is Range-Client. Example: Range
    // 1000 and Client 400 give a page of 401 and a maximum of 1000-401+1 = 600, matching offset
    // -600.
    si.nPage = UINT(std::max(0, Client + 1));
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    // SIF_DISABLENOSCROLL keeps an always-visible bar shown but disabled when there is nothing to
    // scroll.
    if (always) si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(Handle(), Bar, &si, DoRepaint);
  } else {
    // The bar is emptied before it is hidden, and it is not repainted since it disappears.
    si.nMin = si.nMax = si.nPos = 0;
    si.nPage = 0;
    DoShowScrollbar(Bar, false);
    SetScrollInfo(Handle(), Bar, &si, false);
  }
  // The platform clamps the position into the bar's range, so the caller takes the settled value
  // back.
  return GetScrollPos(Handle(), Bar);
}

void TBaseLazyTree_qn::UpdateHorizontalScrollBar(bool DoRepaint) {
  UpdateHorizontalRange();
  // During an update or without a window, only the range is refreshed.
  if (FStates.Contains(tsUpdating) || !HandleAllocated()) return;
  bool rtl = UseRightToLeftAlignment();
  Integer client = ClientWidth();
  // The effective offset is how far the view starts from the canvas's left edge. Example in
  // right-to-left: range 800, client 500 and FOffsetX 0 give 300, so the view shows the right end.
  FEffectiveOffsetX = rtl ? FRangeX - client + FOffsetX : -FOffsetX;
  if (!HasHorizontalBar(FScrollBarOptions->ScrollBars())) {
    // Without a horizontal bar in the style, the bar is hidden and the view returns to its start.
    DoShowScrollbar(SB_HORZ, false);
    SetOffsetX(0);
    return;
  }
  // The bar may change the client width; the position it settled on is
  // the one the view takes.
  Integer position = SetScrollBarInfo(SB_HORZ, FRangeX, FEffectiveOffsetX, client, DoRepaint);
  FEffectiveOffsetX = position;
  // This converts back to FOffsetX. ClientWidth is read again because showing or hiding the bar
  // may have changed it.
  SetOffsetX(rtl ? position - FRangeX + ClientWidth() : -position);
}

void TBaseLazyTree_qn::UpdateVerticalScrollBar(bool DoRepaint) {
  UpdateVerticalRange();
  if (FStates.Contains(tsUpdating) || !HandleAllocated()) return;
  if (!HasVerticalBar(FScrollBarOptions->ScrollBars())) {
    DoShowScrollbar(SB_VERT, false);
    SetOffsetY(0);
    return;
  }
  // The bar's position is the negated vertical offset, and the settled value is negated back.
  SetOffsetY(-SetScrollBarInfo(SB_VERT, FRangeY, -FOffsetY, ClientHeight(), DoRepaint));
}

Integer TBaseLazyTree_qn::ComputeRTLOffset(bool ExcludeScrollBar) {
  // A vertical bar is assumed present when the client is shorter than the range and the style
  // allows one.
  bool vbar = ClientHeight() < FRangeY && HasVerticalBar(FScrollBarOptions->ScrollBars());
  Integer bar = vbar ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  Integer width = FHeaderRect.Width();
  // Example: header width 500, range 480, bar 17: 500 < 497 is false, so the result is 20; with
  // ExcludeScrollBar it becomes 3.
  Integer result = width < FRangeX + bar ? bar : width - FRangeX;
  if (ExcludeScrollBar && vbar) result -= GetSystemMetrics(SM_CXVSCROLL);
  return result;
}

// ---------------------------------------------------------------------------
// Bringing nodes and columns into view

namespace {
// Expands every collapsed ancestor of Node.
void ExpandParents(TBaseLazyTree_qn* Tree, PLazyNode Node) {
  // Walks up to the root, toggling only collapsed ancestors. Node must not be the root, which the
  // callers check first.
  for (PLazyNode run = Node->Parent; run != Tree->RootNode(); run = run->Parent)
    if (!run->States.Contains(vsExpanded)) Tree->ToggleNode(run);
}
}  // namespace

bool TBaseLazyTree_qn::ScrollIntoView(PLazyNode Node, bool Center, bool Horizontally) {
  // A null node or the root answers false without doing anything.
  if (!Node || Node == FRoot) return false;
  // Parents are expanded even when there is no window.
  ExpandParents(this, Node);
  // Without a window there is no view to move (and nothing to measure on).
  if (!HandleAllocated()) return false;
  bool scrolled = false;
  // A node that is hidden or filtered out has no place to scroll to.
  bool shown = GetEffectivelyVisible(Node);
  // Every ancestor up to the root must also carry vsVisible.
  for (PLazyNode run = Node; shown && run != FRoot; run = run->Parent) shown = run->States.Contains(vsVisible);
  if (shown) {
    bool useColumns = FHeader->UseColumns();
    bool textOnly = !FOptions->MiscOptions().Contains(toGridExtensions);
    // The focused column is used when it is valid; otherwise NoColumn.
    TColumnIndex column = useColumns && FHeader->Columns()->IsValidColumn(FFocusedColumn) ? FFocusedColumn : NoColumn;
    // Rows not measured yet would place the node where their default
    // heights put it, and measuring them while scrolling moves it again.
    if (FOptions->MiscOptions().Contains(toVariableNodeHeight)) MeasureRowsTo(Node);
    // The display rectangle is in client coordinates, so a negative Top means the node starts
    // above the view.
    TRect r = GetDisplayRect(Node, column, textOnly);
    Integer clientHeight = ClientHeight();
    if (r.Top < 0) {
      // Moving by -r.Top puts the node's top at 0. Example: FOffsetY -500, r.Top -40, client 400
      // and Center give -500+40+200 = -260, with the top at 200.
      SetOffsetY(FOffsetY - r.Top + (Center ? clientHeight / 2 : 0));
      scrolled = true;
    } else if (r.Bottom > clientHeight || Center) {
      TScrollStyle bars = FScrollBarOptions->ScrollBars();
      // Records whether the horizontal bar was already shown before the scroll.
      bool hbarShown = HasHorizontalBar(bars) && (FScrollBarOptions->AlwaysVisible() || ClientWidth() < FRangeX);
      // Without Center, the node's bottom meets the client's bottom. Example: FOffsetY -100,
      // r.Bottom 450 and client 400 give -150.
      SetOffsetY(FOffsetY - r.Bottom + (Center ? clientHeight / 2 : clientHeight));
      // Scrolling may have brought a wider node into view, and with it the
      // horizontal bar, which then covers the bottom of the node.
      if (!useColumns && !hbarShown && HasHorizontalBar(bars) && ClientWidth() < FRangeX)
        SetOffsetY(FOffsetY - GetSystemMetrics(SM_CYHSCROLL));
      scrolled = true;
    }
  }
  // The column call is evaluated first, so it runs even when a vertical scroll already happened.
  if (Horizontally) scrolled = ScrollIntoView(FFocusedColumn, Center) || scrolled;
  return scrolled;
}

bool TBaseLazyTree_qn::ScrollIntoView(TColumnIndex Column, bool Center) {
  TLazyTreeColumns* columns = FHeader->Columns();
  // Answers false only without columns or for an invalid column; otherwise true, even when nothing
  // moves.
  if (!FHeader->UseColumns() || !columns->IsValidColumn(Column)) return false;
  Integer left = columns->Items(Column)->Left();
  Integer right = left + columns->Items(Column)->Width();
  Integer fixed = columns->GetVisibleFixedWidth();
  Integer client = ClientWidth();
  Integer offset = FEffectiveOffsetX;
  if (Center) {
    // Puts the column's middle at (client+fixed)/2, the middle of the area right of the fixed
    // columns. Example: client 600, fixed 100, left 800, width 200 and offset 0 give 550, and
    // 900-550 = 350.
    offset = FEffectiveOffsetX + left - fixed / 2 - client / 2 + (right - left) / 2;
  } else if (right > client) {
    // A column past the right edge shifts by its overflow, so its right edge meets the client
    // edge.
    offset = FEffectiveOffsetX + (right - client);
  } else if (left < fixed) {
    // A column hidden under the fixed columns shifts until its left edge meets their right edge.
    offset = FEffectiveOffsetX - (fixed - left);
  }
  if (offset != FEffectiveOffsetX)
    SetOffsetX(UseRightToLeftAlignment() ? client - FRangeX + offset : -offset);
  return true;
}

PLazyNode TBaseLazyTree_qn::TopNode() {
  Integer top = 0;
  // The node at the client's top-left pixel; the row top GetNodeAt reports is not used.
  return GetNodeAt(0, 0, true, top);
}

PLazyNode TBaseLazyTree_qn::BottomNode() {
  Integer top = 0;
  // The node on the last client pixel row.
  return GetNodeAt(0, ClientHeight() - 1, true, top);
}

void TBaseLazyTree_qn::SetTopNode(PLazyNode Node) {
  if (!Node || Node == FRoot) return;
  ExpandParents(this, Node);
  if (!HandleAllocated()) return;
  TRect r = GetDisplayRect(Node, FHeader->MainColumn(), true);
  // Shifting by r.Top puts the node's top at the client's top.
  SetOffsetY(FOffsetY - r.Top);
}

void TBaseLazyTree_qn::SetBottomNode(PLazyNode Node) {
  if (!Node || Node == FRoot) return;
  ExpandParents(this, Node);
  if (!HandleAllocated()) return;
  TRect r = GetDisplayRect(Node, FHeader->MainColumn(), true);
  // Chosen so that the node's top plus its height lands on the client's bottom.
  Integer y = FOffsetY + ClientHeight() - r.Top - Integer(GetNodeHeight(Node));
  // The client area is not scrolled here, so what moved is repainted.
  if (DoSetOffsetXY(TPoint(FOffsetX, y), {suoRepaintScrollbars, suoUpdateNCArea}) && HandleAllocated() &&
      FUpdateCount == 0)
    InvalidateRect(Handle(), nullptr, false);
}

// ---------------------------------------------------------------------------
// Messages

bool TBaseLazyTree_qn::ScrollDispatch(TMessage& Message) {
  // Answers true for the four messages it handles and false so the caller passes any other on.
  switch (Message.Msg) {
    case WM_HSCROLL: WMHScroll(Message); return true;
    case WM_VSCROLL: WMVScroll(Message); return true;
    case CM_MOUSEWHEEL: CMMouseWheel(Message); return true;
    case WM_SIZE: WMSize(Message); return true;
    default: return false;
  }
}

void TBaseLazyTree_qn::WMHScroll(TMessage& Message) {
  // In right-to-left layout, left and right steps swap their sign.
  Integer dir = UseRightToLeftAlignment() ? -1 : 1;
  // A page is the width of the scrollable part right of the fixed columns.
  Integer page = ClientWidth() - FHeader->Columns()->GetVisibleFixedWidth();
  Integer step = Integer(FScrollBarOptions->HorizontalIncrement());
  switch (LOWORD(Message.WParam)) {
    case SB_LINELEFT: SetOffsetX(FOffsetX + step * dir); break;
    case SB_LINERIGHT: SetOffsetX(FOffsetX - step * dir); break;
    case SB_PAGELEFT: SetOffsetX(FOffsetX + page * dir); break;
    case SB_PAGERIGHT: SetOffsetX(FOffsetX - page * dir); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      // tsThumbTracking stays set until SB_ENDSCROLL clears it.
      DoStateChange({tsThumbTracking});
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(Handle(), SB_HORZ, &si);
      // The track position is an effective offset and is converted to FOffsetX.
      SetOffsetX(dir < 0 ? ClientWidth() - FRangeX + si.nTrackPos : -si.nTrackPos);
      break;
    }
    case SB_LEFT: SetOffsetX(0); break;
    // -FRangeX overshoots and is clamped by DoSetOffsetXY to client minus range.
    case SB_RIGHT: SetOffsetX(-FRangeX); break;
    case SB_ENDSCROLL:
      DoStateChange({}, {tsThumbTracking});
      UpdateHorizontalScrollBar(false);
      break;
    default: break;
  }
  Message.Result = 0;
}

void TBaseLazyTree_qn::WMVScroll(TMessage& Message) {
  Integer step = Integer(FScrollBarOptions->VerticalIncrement());
  switch (LOWORD(Message.WParam)) {
    case SB_LINEUP: SetOffsetY(FOffsetY + step); break;
    case SB_LINEDOWN: SetOffsetY(FOffsetY - step); break;
    case SB_PAGEUP: SetOffsetY(FOffsetY + ClientHeight()); break;
    case SB_PAGEDOWN: SetOffsetY(FOffsetY - ClientHeight()); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
      DoStateChange({tsThumbTracking});
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(Handle(), SB_VERT, &si);
      SetOffsetY(-si.nTrackPos);
      break;
    }
    case SB_TOP: SetOffsetY(0); break;
    // The total height overshoots and is clamped to the deepest position.
    case SB_BOTTOM: SetOffsetY(-Integer(FRoot->TotalHeight)); break;
    case SB_ENDSCROLL:
      DoStateChange({}, {tsThumbTracking});
      // The bar was left alone while its thumb was dragged.
      UpdateScrollBars(true);
      // RDW_FRAME repaints the non-client area too, where the bars are drawn.
      RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
      break;
    default: break;
  }
  Message.Result = 0;
}

void TBaseLazyTree_qn::CMMouseWheel(TMessage& Message) {
  // Any wheel turn ends panning first.
  StopWheelPanning();
  // The wheel events (and a parent that takes the wheel) come first.
  inherited::Dispatch(Message);
  // A non-zero result means the wheel was already handled.
  if (Message.Result != 0) return;
  Message.Result = 1;
  TWMMouseWheel m(Message);
  // 120 units make one notch, so factor is 1.0 per notch and negative towards the user.
  double factor = m.WheelDelta() / 120.0;
  TShiftState shift = KeysToShiftState(Word(m.Keys()));
  bool ctrl = shift.Contains(ssCtrl);
  UINT lines = 3;
  // lines starts at 3 and is then read from the system setting.
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // The platform's "one page per notch" setting.
  bool pageLines = lines == UINT(-1);
  // The wheel scrolls vertically when the content is taller and Shift is not held; otherwise it
  // scrolls horizontally.
  if (ClientHeight() < FRangeY && !shift.Contains(ssShift)) {
    double amount;
    if (ctrl || pageLines) amount = ClientHeight() * factor;
    else amount = double(lines) * factor * double(FDefaultNodeHeight);
    SetOffsetY(FOffsetY + TruncPixels(amount));
  } else {
    Integer page = ClientWidth() - FHeader->Columns()->GetVisibleFixedWidth();
    double amount;
    if (ctrl || pageLines) amount = page * factor;
    else amount = double(lines) * factor * FHeader->Columns()->GetScrollWidth();
    Integer dir = UseRightToLeftAlignment() ? -1 : 1;
    SetOffsetX(FOffsetX + dir * TruncPixels(amount));
  }
}

void TBaseLazyTree_qn::WMSize(TMessage& Message) {
  // The base handler runs first so that the client size is current.
  inherited::Dispatch(Message);
  // tsSizing guards against re-entry while the bars change the client size.
  if (!HandleAllocated() || FStates.Contains(tsSizing) || FStates.Contains(tsWindowCreating) || ClientHeight() <= 0)
    return;
  DoStateChange({tsSizing});
  // TLeave clears tsSizing on every exit, including an exception.
  struct TLeave {
    TBaseLazyTree_qn* T;
    ~TLeave() { T->DoStateChange({}, {tsSizing}); }
  } leave{this};
  // Spring columns and the right-to-left offset measure the header, which
  // is as wide as the window.
  UpdateHeaderRect();
  FHeader->RescaleHeader();
  FHeader->UpdateSpringColumns();
  // The bars are updated here because DoSetOffsetXY skips them while tsSizing is set.
  UpdateScrollBars(true);
  // With columns, the editor's bounds are not updated here.
  if (FStates.Contains(tsEditing) && !FHeader->UseColumns()) UpdateEditBounds();
}

// ---------------------------------------------------------------------------
// Auto scroll

bool TBaseLazyTree_qn::CanAutoScroll() {
  // Panning scrolls even when toAutoScroll is off.
  bool panning = FStates.Contains(tsWheelPanning) || FStates.Contains(tsWheelScrolling);
  if (!FOptions->AutoOptions().Contains(toAutoScroll) && !panning) return false;
  // Any active header state, such as a column drag, blocks auto scrolling.
  if (!FHeader->States().Empty()) return false;
  return IsMouseSelecting() || IsDropTarget() || FStates.Contains(tsVCLDragging) || panning;
}

TScrollDirections TBaseLazyTree_qn::DetermineScrollDirections(Integer X, Integer Y) {
  TScrollDirections result;
  if (!CanAutoScroll()) return result;
  using enum TScrollDirection;
  if (FStates.Contains(tsWheelPanning) || FStates.Contains(tsWheelScrolling)) {
    // While panning, each axis scrolls once the cursor is more than 8 pixels from the click point;
    // 20 pixels to the right gives sdRight.
    if (X - FLastClickPos.X < -kPanDeadZone) result.Include(sdLeft);
    if (X - FLastClickPos.X > kPanDeadZone) result.Include(sdRight);
    if (Y - FLastClickPos.Y < -kPanDeadZone) result.Include(sdUp);
    if (Y - FLastClickPos.Y > kPanDeadZone) result.Include(sdDown);
    return result;
  }
  // The edge zones are one default node height deep.
  Integer zone = Integer(FDefaultNodeHeight);
  Integer clientWidth = ClientWidth(), clientHeight = ClientHeight();
  // Left only when the view is not already at the canvas's left edge, and likewise for the other
  // edges.
  if (X < zone && FEffectiveOffsetX != 0) result.Include(sdLeft);
  if (clientWidth + FEffectiveOffsetX < FRangeX && X > clientWidth - zone) result.Include(sdRight);
  if (Y < zone && FOffsetY != 0) result.Include(sdUp);
  if (clientHeight - FOffsetY < FRangeY && Y > clientHeight - zone) result.Include(sdDown);
  if (result.Empty()) {
    // Out of every zone: the next entry waits again.
    FDragScrollStart = 0;
    return result;
  }
  // A drag over the tree waits before it scrolls, so that passing the edge
  // on the way to a target does not move the view. The drag target is
  // found at the screen point; a rubber band scrolls at once.
  bool dragging = IsDropTarget();
  // A VCL drag counts only when the drag target at the cursor is this tree.
  if (!dragging && FStates.Contains(tsVCLDragging) && HandleAllocated()) {
    POINT p{X, Y};
    ::vcl::ClientToScreen(Handle(), &p);
    dragging = FindDragTarget(TPoint(p.X, p.Y), false) == this;
  }
  if (dragging) {
    if (FDragScrollStart == 0) FDragScrollStart = timeGetTime();
    // Directions are dropped until FAutoScrollDelay milliseconds have passed since entering a
    // zone.
    if (timeGetTime() - FDragScrollStart < FAutoScrollDelay) result = TScrollDirections();
  }
  return result;
}

void TBaseLazyTree_qn::DoAutoScroll(Integer X, Integer Y) {
  // The directions are stored for the timer ticks to use.
  FScrollDirections = DetermineScrollDirections(X, Y);
  // The panning timer was already started by StartWheelPanning.
  if (FStates.Contains(tsWheelPanning) || FStates.Contains(tsWheelScrolling)) return;
  bool running = FStates.Contains(tsScrollPending) || FStates.Contains(tsScrolling);
  if (FScrollDirections.Empty()) {
    if (running) {
      StopTimer(ScrollTimer);
      DoStateChange({}, {tsScrollPending, tsScrolling});
    }
  } else if (!running && HandleAllocated()) {
    DoStateChange({tsScrollPending});
    // The first tick comes after FAutoScrollDelay while tsScrollPending is set.
    SetTimer(Handle(), ScrollTimer, FAutoScrollDelay, nullptr);
  }
}

void TBaseLazyTree_qn::ScrollTimerExpired() {
  // The first tick switches the timer to FAutoScrollInterval and the state to tsScrolling.
  if (FStates.Contains(tsScrollPending)) {
    if (Application) Application->CancelHint();
    SetTimer(Handle(), ScrollTimer, FAutoScrollInterval, nullptr);
    DoStateChange({tsScrolling}, {tsScrollPending});
  }
  DoTimerScroll();
}

bool TBaseLazyTree_qn::DoTimerScroll() {
  if (!HandleAllocated() || !Visible()) return false;
  using enum TScrollDirection;
  POINT screen;
  GetCursorPos(&screen);
  RECT r = ClientRect();
  // The client rectangle is mapped to screen coordinates to compare with the cursor.
  MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
  bool inRect = PtInRect(TRect(r), TPoint(screen.X, screen.Y));
  POINT p = screen;
  ::vcl::ScreenToClient(Handle(), &p);
  bool panning = FStates.Contains(tsWheelPanning) || FStates.Contains(tsWheelScrolling);
  bool selecting = IsMouseSelecting();
  bool result = false;
  // Nothing scrolls unless a selection is running, the cursor is inside the client area, or
  // panning is on.
  if (!selecting && !inRect && !panning) return false;

  Integer deltaX = 0, deltaY = 0;
  Integer clientWidth = ClientWidth(), clientHeight = ClientHeight();
  // A vertical step is never more than one client height.
  Integer stepY = std::min(Integer(FScrollBarOptions->VerticalIncrement()), clientHeight);
  Integer stepX = Integer(FScrollBarOptions->HorizontalIncrement());
  // Outside the client area the step grows with the distance to it.
  auto beyond = [](Integer Distance) { return Distance > 0 ? Distance : 1; };
  if (FScrollDirections.Contains(sdUp)) {
    // While panning, the distance to the click minus the dead zone is used; a cursor 50 above the
    // click gives 42.
    deltaY = panning ? FLastClickPos.Y - p.Y - kPanDeadZone : stepY * beyond(r.Top - screen.Y);
    // A direction is dropped once its edge is reached.
    if (FOffsetY == 0) FScrollDirections.Exclude(sdUp);
  }
  if (FScrollDirections.Contains(sdDown)) {
    deltaY = panning ? FLastClickPos.Y - p.Y + kPanDeadZone : -stepY * beyond(screen.Y - r.Bottom);
    if (clientHeight - FOffsetY == FRangeY) FScrollDirections.Exclude(sdDown);
  }
  if (FScrollDirections.Contains(sdLeft)) {
    deltaX = panning ? FLastClickPos.X - p.X - kPanDeadZone : stepX * beyond(r.Left - screen.X);
    if (FEffectiveOffsetX == 0) FScrollDirections.Exclude(sdLeft);
  }
  if (FScrollDirections.Contains(sdRight)) {
    deltaX = panning ? FLastClickPos.X - p.X + kPanDeadZone : -stepX * beyond(screen.X - r.Right);
    if (clientWidth + FEffectiveOffsetX == FRangeX) FScrollDirections.Exclude(sdRight);
  }
  // In right-to-left layout, the horizontal shift is reversed.
  if (UseRightToLeftAlignment()) deltaX = -deltaX;

  if (selecting) {
    // Only the part the band does not repaint anyway is scrolled.
    TRect clip = ClientRect();
    // The clip is shifted by the delta so that only the part the band will not repaint is
    // scrolled.
    OffsetRect(clip, deltaX, deltaY);
    DoSetOffsetXY(TPoint(FOffsetX + deltaX, FOffsetY + deltaY), DefaultScrollUpdateFlags, &clip);
    // When the band changed and was drawn again, the whole view is invalidated.
    if (CalculateSelectionRect(p.X, p.Y) && HandleDrawSelection(p.X, p.Y)) {
      InvalidateRect(Handle(), nullptr, false);
    } else {
      // The strip the scroll uncovered, then both band rectangles.
      OffsetRect(clip, deltaX, deltaY);
      // The strip uncovered by the scroll is invalidated on its own.
      RECT s = Subtracted(ClientRect(), clip);
      InvalidateRect(Handle(), &s, false);
      InvalidateSelectionBands();
    }
  } else if (!IsDropTarget() && (deltaX != 0 || deltaY != 0)) {
    // A drag of the drag manager scrolls in its own drag-over handling.
    result = DoSetOffsetXY(TPoint(FOffsetX + deltaX, FOffsetY + deltaY), DefaultScrollUpdateFlags);
  }
  // Each tick paints what was invalidated at once.
  UpdateWindow(Handle());
  // Once every direction has hit its edge, the timer stops; panning keeps running.
  if (FScrollDirections.Empty() && !panning) {
    StopTimer(ScrollTimer);
    DoStateChange({}, {tsScrollPending, tsScrolling});
  }
  return result;
}

// ---------------------------------------------------------------------------
// Wheel panning

namespace {
constexpr const char16_t* kPanningWindowClass = u"VTPanningWindow";

// The region of a marker's pixels that are not magenta: one row at a time,
// each run of such pixels a one-pixel-high rectangle.
HRGN RegionOfImage(TBitmap* Image) {
  // Starts as an empty region, and each run of pixels is ORed into it.
  HRGN result = CreateRectRgn(0, 0, 0, 0);
  Integer w = Image->Width();
  for (Integer y = 0; y < Image->Height(); ++y) {
    // Rows are read as 32-bit pixels, which the pf32bit format set before the call ensures. Only
    // the low 24 colour bits are compared.
    const uint32_t* row = static_cast<const uint32_t*>(Image->ScanLine(y));
    Integer x = 0;
    while (x < w) {
      while (x < w && (row[x] & 0xFFFFFF) == 0xFF00FF) ++x;
      Integer start = x;
      while (x < w && (row[x] & 0xFFFFFF) != 0xFF00FF) ++x;
      if (x > start) {
        // Each run's region is deleted after it is combined; the caller receives the result.
        HRGN run = CreateRectRgn(start, y, x, y + 1);
        CombineRgn(result, result, run, RGN_OR);
        DeleteObject(run);
      }
    }
  }
  return result;
}
}  // namespace

void TBaseLazyTree_qn::StartWheelPanning(TPoint Position) {
  if (!HandleAllocated()) return;
  StopTimer(ScrollTimer);
  DoStateChange({tsWheelPanning, tsWheelScrolling});
  HINSTANCE inst = FindClassHInstance(TBaseLazyTree_qn::StaticClass());
  WNDCLASSEXW wc{};
  bool registered = GetClassInfoExW(inst, kPanningWindowClass, &wc);
  // An existing class is registered again when its window procedure is not DefWindowProcW.
  if (!registered || wc.lpfnWndProc != &DefWindowProcW) {
    if (registered) UnregisterClassW(kPanningWindowClass, inst);
    wc = WNDCLASSEXW{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = inst;
    wc.lpszClassName = kPanningWindowClass;
    RegisterClassExW(&wc);
  }
  POINT p{Position.X, Position.Y};
  ::vcl::ClientToScreen(Handle(), &p);
  // A 32 by 32 popup centred on the point and owned by the tree; WS_EX_TOOLWINDOW keeps it off the
  // taskbar.
  FPanningWindow = CreateWindowExW(WS_EX_TOOLWINDOW, kPanningWindowClass, nullptr, WS_POPUP, p.X - 16, p.Y - 16, 32,
                                   32, Handle(), nullptr, inst, nullptr);
  bool wide = ClientWidth() < FRangeX, tall = ClientHeight() < FRangeY;
  // The image depends on which axes can scroll. With neither wide nor tall, the third name is
  // used.
  const char16_t* name = wide && tall ? u"VT_MOVEALL" : wide ? u"VT_MOVEEW" : u"VT_MOVENS";
  FPanningImage = std::make_unique<TBitmap>();
  if (HBITMAP h = LoadBitmapW(inst, name)) FPanningImage->SetHandle(h);
  // pf32bit is set so that RegionOfImage can read 32-bit rows.
  FPanningImage->SetPixelFormat(TPixelFormat::pf32bit);
  if (FPanningImage->Empty()) {
    StopWheelPanning();
    TreeAssert(false, u"Invalid wheel panning image.");
  }
  SetWindowRgn(FPanningWindow, RegionOfImage(FPanningImage.get()), false);
  // The thunk routes the marker's messages to PanningWindowProc and is freed in StopWheelPanning.
  FPanningWindowProc =
      MakeObjectInstance([this](TMessage& M) { GuardedWindowProc(this, [&] { PanningWindowProc(M); }); });
  SetWindowLongPtrW(FPanningWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FPanningWindowProc));
  ShowWindow(FPanningWindow, SW_SHOWNOACTIVATE);
  ::vcl::SetFocus(Handle());
  // Capture keeps mouse moves coming from outside the tree, and the 20 ms timer drives
  // DoTimerScroll.
  SetCapture(Handle());
  SetTimer(Handle(), ScrollTimer, 20, nullptr);
}

void TBaseLazyTree_qn::StopWheelPanning() {
  // This is a no-op when no panning runs, so CMMouseWheel can call it on every turn.
  if (!FStates.Contains(tsWheelPanning) && !FStates.Contains(tsWheelScrolling)) return;
  StopTimer(ScrollTimer);
  // Capture is released only when the tree holds it.
  if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
  DoStateChange({}, {tsWheelPanning, tsWheelScrolling});
  if (FPanningWindow) {
    // The window is destroyed before its thunk is freed, since messages sent during destruction
    // still go through the thunk.
    DestroyWindow(FPanningWindow);
    FPanningWindow = nullptr;
  }
  if (FPanningWindowProc) {
    FreeObjectInstance(FPanningWindowProc);
    FPanningWindowProc = nullptr;
  }
  FPanningImage.reset();
  if (FPanningCursor) {
    DestroyCursor(FPanningCursor);
    FPanningCursor = nullptr;
  }
  // The tree's own cursor is set again.
  if (Screen) ::vcl::SetCursor(Screen->Cursors(Integer(Cursor())));
}

void TBaseLazyTree_qn::AdjustPanningCursor(Integer X, Integer Y) {
  bool h = ClientWidth() < FRangeX, v = ClientHeight() < FRangeY;
  Integer dx = X - FLastClickPos.X, dy = Y - FLastClickPos.Y;
  const char16_t* name;
  // Inside the dead zone on both axes, the neutral image is chosen by which axes scroll.
  if (std::abs(dx) < kPanDeadZone && std::abs(dy) < kPanDeadZone) {
    name = h && v ? u"VT_MOVEALL" : h ? u"VT_MOVEEW" : u"VT_MOVENS";
  } else if (h && v) {
    // Past the dead zone on the X axis, Y picks among the three images on that side.
    if (dx < -kPanDeadZone) name = dy < -kPanDeadZone ? u"VT_MOVENW" : dy > kPanDeadZone ? u"VT_MOVESW" : u"VT_MOVEW";
    else if (dx > kPanDeadZone) name = dy < -kPanDeadZone ? u"VT_MOVENE" : dy > kPanDeadZone ? u"VT_MOVESE" : u"VT_MOVEE";
    else name = Y < FLastClickPos.Y ? u"VT_MOVEN" : u"VT_MOVES";
  } else if (h) {
    name = X < FLastClickPos.X ? u"VT_MOVEW" : u"VT_MOVEE";
  } else {
    name = Y < FLastClickPos.Y ? u"VT_MOVEN" : u"VT_MOVES";
  }
  HCURSOR cursor = LoadCursorW(FindClassHInstance(TBaseLazyTree_qn::StaticClass()), name);
  // When the loaded handle equals the current one, it is released and nothing else changes.
  if (cursor == FPanningCursor) {
    DestroyCursor(cursor);
    return;
  }
  // The old cursor is released before the new one is stored.
  if (FPanningCursor) DestroyCursor(FPanningCursor);
  FPanningCursor = cursor;
  ::vcl::SetCursor(cursor);
}

void TBaseLazyTree_qn::PanningWindowProc(TMessage& Message) {
  // The image is blitted at the origin; the window region clips away its magenta pixels.
  if (Message.Msg == WM_PAINT && FPanningImage) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(FPanningWindow, &ps);
    BitBlt(dc, 0, 0, FPanningImage->Width(), FPanningImage->Height(), FPanningImage->Canvas()->Handle(), 0, 0,
           SRCCOPY);
    EndPaint(FPanningWindow, &ps);
    Message.Result = 0;
    return;
  }
  // Every other message goes to the default procedure.
  Message.Result = DefWindowProcW(FPanningWindow, Message.Msg, Message.WParam, Message.LParam);
}

}  // namespace qn
