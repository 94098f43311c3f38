// Hints of the tree: which hint the platform may show where (the control's
// hint, node hints, tooltips for cut-off cells, column hints of the header),
// and the tree's hint window that paints them and fades or slides them in.
#include "treeview/LazyTrees_qn_Hints.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Themes.h"
#include "treeview/LazyTrees_qn_Appearance.h"
#include "treeview/LazyTrees_qn_Header.h"

namespace qn {

namespace {

// Every tree hint window alive, so a tree that goes can take its data back.
std::vector<TLazyTreeHintWindow*>& HintWindows() {
  // A function-local static, so the list exists before the first window registers. Windows add
  // themselves in the constructor and erase themselves in the destructor, so the list holds only
  // live windows.
  static std::vector<TLazyTreeHintWindow*> windows;
  return windows;
}

// The header's rectangle in the tree's client coordinates (negative Y: the
// header lives in the non-client area).
TRect HeaderClientRect(TBaseLazyTree_qn* T) {
  // The code treats HeaderRect as relative to the window's top-left corner. Adding the window
  // rectangle's origin gives screen points, which ScreenToClient maps. Example: window at
  // (100,200), header (0,0)-(300,19) and client origin at (102,221) give (-2,-21)-(298,-2).
  RECT wr;
  GetWindowRect(T->Handle(), &wr);
  const TRect& h = T->HeaderRect();
  POINT pts[2] = {{h.Left + wr.Left, h.Top + wr.Top}, {h.Right + wr.Left, h.Bottom + wr.Top}};
  ScreenToClient(T->Handle(), &pts[0]);
  ScreenToClient(T->Handle(), &pts[1]);
  return TRect(pts[0].X, pts[0].Y, pts[1].X, pts[1].Y);
}

// Whether a tree hint window shows a hint of the tree now.
bool ShowsHintOf(const TBaseLazyTree_qn* Tree) {
  // Visibility is checked on the window itself, so a hidden hint window that still holds this
  // tree's data does not count.
  for (TLazyTreeHintWindow* w : HintWindows())
    if (w->HintData().Tree == Tree && w->HandleAllocated() && IsWindowVisible(w->Handle())) return true;
  return false;
}

// Inclusive range on both ends; IsHintMsg uses it so that these messages leave the hint up.
bool IsKeyMessage(UINT M) { return M >= 0x0100 && M <= 0x0109; }

// Also true for an empty string, since find_first_not_of finds nothing. CalcHintRect uses it so
// that the single space set in CMHintShow counts as no text.
bool IsBlank(const String& S) { return S.find_first_not_of(u' ') == String::npos; }

}  // namespace

// Reports the flag that the hint window destructor sets and that its constructor and its hiding
// reset.
bool GetHintWindowDestroyed() { return HintWindowDestroyed; }

// ---------------------------------------------------------------------------
// The tree's side

void TBaseLazyTree_qn::DoGetHintKind(PLazyNode Node, TColumnIndex Column, TVTHintKind& Kind) {
  // With a handler, Kind keeps the caller's value (vhkText at both callers) unless the handler
  // changes it.
  if (Assigned(OnGetHintKind)) OnGetHintKind(this, Node, Column, Kind);
  else Kind = GetDefaultHintKind();
}

// Without a handler R stays as the caller set it. CMHintShow passes FHintData.HintRect cleared to
// empty, so an owner-drawn hint without this handler is not shown.
void TBaseLazyTree_qn::DoGetHintSize(PLazyNode Node, TColumnIndex Column, TRect& R) {
  if (Assigned(OnGetHintSize)) OnGetHintSize(this, Node, Column, R);
}

// InternalPaint calls this for vhkOwnerDraw hints, with the draw buffer's canvas and the window's
// full rectangle.
void TBaseLazyTree_qn::DoDrawHint(TCanvas* Canvas, PLazyNode Node, const TRect& R, TColumnIndex Column) {
  if (Assigned(OnDrawHint)) OnDrawHint(this, Canvas, Node, R, Column);
}

// CMHintShow checks this class against TLazyTreeHintWindow. A descendant gets the tree's hint data
// and painting; any other class gets only a hint string.
TClass TBaseLazyTree_qn::GetHintWindowClass() { return TLazyTreeHintWindow::StaticClass(); }

// True when the message was one of the two hint messages and has been handled here.
bool TBaseLazyTree_qn::HintsDispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_HINTSHOW: CMHintShow(Message); return true;
    case CM_HINTSHOWPAUSE: CMHintShowPause(Message); return true;
    default: return false;
  }
}

// The application's hint is cancelled only where a window holds this tree's data and the hint
// control is this tree. Each such window then clears its data and hides. tsHint is removed whether
// or not any window matched.
void TBaseLazyTree_qn::CancelHintAndLeave() {
  // The hint may name a node that is about to go: it must not outlive it.
  for (TLazyTreeHintWindow* w : HintWindows())
    if (w->HintData().Tree == this) {
      if (Application && Application->HintControl() == this) Application->CancelHint();
      w->ForgetTree(this);
    }
  DoStateChange({}, {tsHint});
}

// Unlike CancelHintAndLeave, this cancels the application hint regardless of the windows and also
// clears the tree's own data. Resetting FLifeToken expires the weak pointers that windows took in
// CalcHintRect, which ActivateHint and AnimationCallback check before touching the tree.
void TBaseLazyTree_qn::ReleaseHints() {
  if (Application && Application->HintControl() == this) Application->CancelHint();
  for (TLazyTreeHintWindow* w : HintWindows()) w->ForgetTree(this);
  FHintData = TVTHintData();
  FLifeToken.reset();
}

void TBaseLazyTree_qn::CMHintShow(TMessage& Message) {
  THintInfo& info = *HintInfoOf(Message);
  // Result 1 means no hint here. It becomes 0 only when every condition below allows a hint.
  Message.Result = 1;
  // The hint shown last stays while the pointer is inside its rectangle. One
  // that is no longer up (cancelled by a click, a scroll, the application)
  // keeps nothing: the pointer still over its cell is asked about afresh.
  if (PtInRect(FLastHintRect, info.CursorPos)) {
    if (ShowsHintOf(this)) {
      info.CursorRect = FLastHintRect;
      return;
    }
    FLastHintRect = TRect();
  }

  THitInfo hit;
  GetHitTestInfoAt(info.CursorPos.X, info.CursorPos.Y, true, hit);
  bool focusedOrEditing;
  // While editing, the flag is true only over a node other than the focused one, so the edited
  // cell gets no hint.
  if (FStates.Contains(tsEditing)) {
    focusedOrEditing = hit.HitNode != FFocusedNode;
  } else {
    focusedOrEditing = Focused();
    // A form counts as focused while it is the active one (one of its
    // controls has the focus) as well as when it has the focus itself.
    if (TCustomForm* form = GetParentForm(this))
      focusedOrEditing = form->Focused() || form->Active() || (Application && Application->Active());
  }

  TClass windowClass = GetHintWindowClass();
  // A null class, or one outside TLazyTreeHintWindow's line, leaves the platform's window, which
  // sees only info.HintStr.
  const bool ownWindow = windowClass && windowClass->InheritsFrom(TLazyTreeHintWindow::StaticClass());
  FHintData.DefaultHint.clear();
  FHintData.HintText.clear();
  FHintData.HintRect = TRect();
  TLazyTreeColumns* columns = FHeader->Columns();
  // Bit 15 of GetKeyState is set while the key is down. A held left button suppresses the header's
  // column hints.
  const bool leftDown = (GetKeyState(VK_LBUTTON) & 0x8000) != 0;

  // A capture, any drag, draw-selecting, scrolling or any header state means no hint, and Result
  // stays 1.
  if (GetCapture() == nullptr && ShowHint() && !Dragging() && !FStates.Contains(tsOLEDragging) &&
      !FStates.Contains(tsVCLDragging) && !FStates.Contains(tsDrawSelecting) && !FStates.Contains(tsScrolling) &&
      FHeader->States().Empty() && focusedOrEditing) {
    Message.Result = 0;
    // Without columns only NoColumn counts as valid. With columns the hit column must index into
    // the collection; for example, with 3 columns, HitColumn 3 is invalid.
    const bool validColumn = columns->Count() == 0 ? hit.HitColumn == NoColumn : columns->IsValidColumn(hit.HitColumn);
    // The header rectangle has negative Y in client coordinates, so only a cursor above the client
    // area can be in it.
    const bool inHeader = FHeader->UseColumns() && FHeader->Options().Contains(hoShowHint) && HandleAllocated() &&
                          PtInRect(HeaderClientRect(this), info.CursorPos);
    if (ownWindow) {
      // A blank placeholder: CalcHintRect treats a string of spaces as no text and takes
      // DefaultHint or the node's text instead.
      info.HintStr = u" ";
    } else if (inHeader) {
      Integer l = 0, r = 0;
      TColumnIndex c = columns->GetColumnAndBounds(info.CursorPos, l, r);
      info.HintStr = (c > NoColumn && !leftDown) ? columns->Items(c)->Hint() : String();
    } else if (FHintMode == hmDefault) {
      info.HintStr = GetShortHint(Hint());
    } else if (hit.HitNode && validColumn) {
      TVTTooltipLineBreakStyle style = hlbDefault;
      info.HintStr = FHintMode == hmTooltip ? DoGetNodeTooltip(hit.HitNode, hit.HitColumn, style)
                                            : DoGetNodeHint(hit.HitNode, hit.HitColumn, style);
    }

    // The cursor rectangle covers the hovered column's part of the header, or the whole header
    // where no column is hit.
    if (inHeader) {
      info.CursorRect = HeaderClientRect(this);
      Integer l = 0, r = 0;
      TColumnIndex c = columns->GetColumnAndBounds(info.CursorPos, l, r);
      if (c > NoColumn) {
        info.CursorRect.Left = l;
        info.CursorRect.Right = r;
      }
      // The hint goes no higher than just below that rectangle, in screen coordinates.
      info.HintPos.Y = std::max(info.HintPos.Y, ClientToScreen(info.CursorRect.BottomRight()).Y);
      if (c > NoColumn && !leftDown) FHintData.DefaultHint = columns->Items(c)->Hint();
      // A header spot without a column, or whose column has no hint, shows nothing. DefaultHint
      // carries the column hint on to CalcHintRect.
      if (c <= NoColumn || FHintData.DefaultHint.empty()) Message.Result = 1;
    } else if (FHintMode == hmDefault) {
      // The control's hint goes to the platform's window. HintWindowClass and HintData are not
      // set, and the early return skips both the data hand-over and the one-pixel cursor rectangle
      // at the end.
      info.HintStr = GetShortHint(Hint());
      // The platform's own window shows the control's hint.
      if (info.HintStr.empty()) Message.Result = 1;
      FLastHintRect = TRect();
      if (Message.Result == 0) DoStateChange({tsHint});
      else DoStateChange({}, {tsHint});
      return;
    } else if (hit.HitNode && validColumn) {
      TVTHintKind kind = vhkText;
      DoGetHintKind(hit.HitNode, hit.HitColumn, kind);
      bool show = true;
      if (kind == vhkOwnerDraw) {
        // An owner-drawn hint needs a size from the handler; an empty rectangle cancels it.
        DoGetHintSize(hit.HitNode, hit.HitColumn, FHintData.HintRect);
        show = !IsRectEmpty(FHintData.HintRect);
      }
      if (show) {
        // The horizontal room of the cell, over empty neighbours when
        // auto spanning.
        Integer colLeft = 0, colRight = ClientWidth();
        // Without columns, the room is the whole client width.
        if (FHeader->UseColumns()) {
          Integer l = 0, r = 0;
          // The bounds under the cursor are used while the cursor is over the hit column;
          // otherwise the hit column's own bounds are used.
          if (columns->GetColumnAndBounds(info.CursorPos, l, r) == hit.HitColumn) {
            colLeft = l;
            colRight = r;
          } else {
            columns->GetColumnBounds(hit.HitColumn, colLeft, colRight);
          }
          // Example: hit column at 100..180 with an empty next visible column 80 wide gives room
          // 100..260. The walk stops at the first non-empty column or after the last one.
          if (FOptions->AutoOptions().Contains(toAutoSpanColumns)) {
            for (TColumnIndex next = columns->GetNextVisibleColumn(hit.HitColumn);
                 next > NoColumn && ColumnIsEmpty(hit.HitNode, next); next = columns->GetNextVisibleColumn(next))
              colRight += columns->Items(next)->Width();
          }
        }
        if (FHintMode == hmTooltip) {
          TRect nodeRect;
          bool cut = false;
          // A single-line cell is cut when the cursor is in its text rectangle and within the
          // column, and the text plus its bottom-right margin runs past the column's or the
          // client's right or bottom edge, or starts left of the column or above the client.
          // Example: column 100..200, text right 230, margin 4: min(ClientWidth, 199) < 234, so it
          // is cut.
          if (!hit.HitNode->States.Contains(vsMultiline)) {
            nodeRect = GetDisplayRect(hit.HitNode, hit.HitColumn, true, true, true);
            TPoint m = DoGetCellContentMargin(hit.HitNode, hit.HitColumn, ccmtBottomRightOnly);
            const TPoint& p = info.CursorPos;
            cut = PtInRect(nodeRect, p) && p.X >= colLeft && p.X <= colRight &&
                  (std::min(ClientWidth(), colRight - 1) < nodeRect.Right + m.X || std::max(0, colLeft) > nodeRect.Left ||
                   ClientHeight() < nodeRect.Bottom + m.Y || nodeRect.Top < 0);
          } else {
            // A multiline cell counts as cut wherever the cursor is over its label.
            cut = hit.HitPositions.Contains(hiOnItemLabel);
            nodeRect = GetDisplayRect(hit.HitNode, hit.HitColumn, true, false);
          }
          if (cut) {
            // Clearing DefaultHint makes CalcHintRect take the node's tooltip. The hint is placed
            // exactly over the cell's text.
            FHintData.DefaultHint.clear();
            info.HintPos = ClientToScreen(nodeRect.TopLeft());
            info.CursorRect = nodeRect;
          } else {
            Message.Result = 1;
          }
        } else {
          // For node hints, the cursor rectangle is the row clipped to the cell's horizontal room,
          // and the hint goes at least 2 pixels below the row.
          info.CursorRect = GetDisplayRect(hit.HitNode, NoColumn, false);
          info.CursorRect.Left = std::max(info.CursorRect.Left, colLeft);
          info.CursorRect.Right = std::min(info.CursorRect.Right, colRight);
          info.HintPos.Y = std::max(info.HintPos.Y, ClientToScreen(TPoint(0, info.CursorRect.Bottom)).Y) + 2;
        }
      } else {
        Message.Result = 1;
      }
    } else if (FHintMode == hmHintAndDefault) {
      // Over anything but a valid node cell, this mode shows the control's hint.
      FHintData.DefaultHint = GetShortHint(Hint());
      if (FHintData.DefaultHint.empty()) Message.Result = 1;
      else if (!ownWindow) info.HintStr = FHintData.DefaultHint;
    } else {
      Message.Result = 1;
    }

    // info.HintData points at FHintData. CalcHintRect copies it into the window, so later changes
    // here do not reach a hint already sized.
    if (Message.Result == 0 && ownWindow) {
      info.HintWindowClass = windowClass;
      FHintData.Tree = this;
      // Only a hint about a node names it: a default hint over a row must
      // not be painted as that node's (owner-drawn) hint.
      FHintData.Node = inHeader || FHintMode == hmDefault || !validColumn ? nullptr : hit.HitNode;
      FHintData.Column = hit.HitColumn;
      // The check at the top keeps this hint while the pointer stays inside this rectangle.
      // CalcHintRect also sizes a single-line tooltip from it.
      FLastHintRect = info.CursorRect;
      info.HintData = &FHintData;
    } else {
      FLastHintRect = TRect();
    }
  } else {
    FLastHintRect = TRect();
  }
  if (Message.Result == 0) {
    DoStateChange({tsHint});
  } else {
    // No hint here says nothing about the next pixel (a cut-off cell, a
    // row with a hint): the platform asks again once the pointer moves,
    // instead of keeping the answer for the whole client area.
    info.CursorRect = TRect(info.CursorPos.X, info.CursorPos.Y, info.CursorPos.X + 1, info.CursorPos.Y + 1);
    DoStateChange({}, {tsHint});
  }
}

void TBaseLazyTree_qn::CMHintShowPause(TMessage& Message) {
  // LParam points at the pause before the hint shows; zero shows it at once.
  auto* pause = reinterpret_cast<Integer*>(Message.LParam);
  if (!pause) return;
  // The flag is true from a tree hint window's destruction until another is created or one is
  // hidden. In that span, a column hint over the header comes without a pause.
  if (HintWindowDestroyed && FHeader->UseColumns() && FHeader->Options().Contains(hoShowHint) && HandleAllocated()) {
    TPoint p;
    GetCursorPos(&p);
    if (PtInRect(HeaderClientRect(this), ScreenToClient(p))) *pause = 0;
  }
  // Tooltips stand in for the cell's own text: they come at once.
  if (FHintMode == hmTooltip) *pause = 0;
}

// ---------------------------------------------------------------------------
// TLazyTreeHintWindow

TLazyTreeHintWindow::TLazyTreeHintWindow(TComponent* AOwner)
    : THintWindow(AOwner),
      FBackground(std::make_unique<TBitmap>()),
      FDrawBuffer(std::make_unique<TBitmap>()),
      FTarget(std::make_unique<TBitmap>()) {
  // All three buffers use 32-bit pixels; ActivateHint sizes them for each hint.
  for (TBitmap* b : {FBackground.get(), FDrawBuffer.get(), FTarget.get()}) b->SetPixelFormat(TPixelFormat::pf32bit);
  SetDoubleBuffered(false);
  HintWindows().push_back(this);
  // A live window clears the flag that CMHintShowPause and AnimationCallback read.
  HintWindowDestroyed = false;
}

TLazyTreeHintWindow::~TLazyTreeHintWindow() {
  // Any running hint animation stops at its next callback, which checks this flag.
  HintWindowDestroyed = true;
  auto& all = HintWindows();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void TLazyTreeHintWindow::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // A bare popup without a client edge: the frame or the themed background is painted into the
  // buffer by InternalPaint.
  Params.Style = WS_POPUP;
  Params.ExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
}

void TLazyTreeHintWindow::ClearHintData() {
  FHintData = TVTHintData();
  // The reset weak pointer reads as expired, so ActivateHint, AnimationCallback and InternalPaint
  // treat the tree as gone.
  FTreeAlive.reset();
}

void TLazyTreeHintWindow::ForgetTree(TBaseLazyTree_qn* Tree) {
  if (FHintData.Tree != Tree) return;
  ClearHintData();
  if (HandleAllocated() && IsWindowVisible(Handle())) ShowWindow(Handle(), SW_HIDE);
}

void TLazyTreeHintWindow::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Text changes do not repaint; the text lives in FHintData, which CalcHintRect fills.
    case CM_TEXTCHANGED: return;
    // No erase is needed: every non-fade paint copies the whole window from a buffer.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_NCPAINT: Message.Result = 0; return;
    case WM_SHOWWINDOW: WMShowWindow(Message); return;
    default: break;
  }
  inherited::Dispatch(Message);
}

void TLazyTreeHintWindow::WMShowWindow(TMessage& Message) {
  // A hidden hint keeps no node: the node may be gone before it shows again.
  if (Message.WParam == 0 && !FActivating) {
    ClearHintData();
    HintWindowDestroyed = false;
  }
  inherited::Dispatch(Message);
}

TRect TLazyTreeHintWindow::CalcHintRect(Integer MaxWidth, const String& AHint, void* AData) {
  // Without data there is nothing to size, and the empty rectangle makes ActivateHint cancel.
  if (!AData) return TRect();
  FHintData = *static_cast<TVTHintData*>(AData);
  TBaseLazyTree_qn* tree = FHintData.Tree;
  // A weak pointer to the tree's life token. ReleaseHints resets the token, and later uses of the
  // tree check it first.
  FTreeAlive = tree ? std::weak_ptr<int>(tree->FLifeToken) : std::weak_ptr<int>();
  PLazyNode node = FHintData.Node;
  TColumnIndex column = FHintData.Column;
  // A size from DoGetHintSize wins over any text measure; only that handler makes HintRect
  // non-empty.
  if (node && !IsRectEmpty(FHintData.HintRect)) return FHintData.HintRect;

  const bool validColumn = tree && tree->Header()->Columns()->IsValidColumn(column);
  if (tree) {
    if (validColumn) {
      TLazyTreeColumn* c = tree->Header()->Columns()->Items(column);
      FHintData.BidiMode = c->BiDiMode();
      FHintData.Alignment = c->Alignment();
    } else {
      FHintData.BidiMode = tree->BiDiMode();
      FHintData.Alignment = tree->GetControlsAlignment();
    }
    // Right-to-left swaps left and right justification and keeps centred text. For example, a
    // left-justified right-to-left column is drawn right-justified.
    if (FHintData.BidiMode != bdLeftToRight) {
      if (FHintData.Alignment == taLeftJustify) FHintData.Alignment = taRightJustify;
      else if (FHintData.Alignment == taRightJustify) FHintData.Alignment = taLeftJustify;
    }
  }

  const bool tooltip = tree && node && tree->HintMode() == hmTooltip;
  TCanvas* canvas = Canvas();
  // Starts from the screen's hint font. A tooltip then takes the cell's font through GetTextInfo,
  // so it measures as the tree paints it.
  if (Screen) canvas->Font()->Assign(Screen->HintFont());
  if (tooltip) {
    // The cell's font as the tree paints the text.
    TRect r;
    String text;
    tree->GetTextInfo(node, column, canvas->Font(), r, text);
  }
  HDC dc = canvas->Handle();
  HGDIOBJ oldFont = SelectObject(dc, canvas->Font()->Handle());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // One line's height: the starting height of the measure and part of the right margin of plain
  // hints.
  FTextHeight = tm.tmHeight;

  // The text comes from a non-blank hint string, then DefaultHint, then the node's tooltip or
  // hint. The line break style the node handler sets is kept for painting.
  if (!IsBlank(AHint)) FHintData.HintText = AHint;
  else if (!FHintData.DefaultHint.empty()) FHintData.HintText = FHintData.DefaultHint;
  else if (tree && node) {
    FHintData.HintText = tooltip ? tree->DoGetNodeTooltip(node, column, FHintData.LineBreakStyle)
                                 : tree->DoGetNodeHint(node, column, FHintData.LineBreakStyle);
  } else {
    FHintData.HintText.clear();
  }
  TRect result;
  if (FHintData.HintText.empty()) {
    SelectObject(dc, oldFont);
    // No text gives an empty rectangle, and ActivateHint cancels.
    return result;
  }
  const String& text = FHintData.HintText;
  if (!tooltip) {
    RECT r{0, 0, MaxWidth, FTextHeight};
    DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    result = r;
    result.Bottom += 6;
    if (tree) result.Right += tree->TextMargin() + FTextHeight;
  } else {
    // The node's multiline state chooses the style when the handler left the default.
    if (FHintData.LineBreakStyle == hlbDefault)
      FHintData.LineBreakStyle = node->States.Contains(vsMultiline) ? hlbForceMultiLine : hlbForceSingleLine;
    if (FHintData.LineBreakStyle == hlbForceMultiLine) {
      // Measured inside the cell's text rectangle. The result spans from the measured start to the
      // cell's right edge plus TextMargin (left edge in right-to-left) and keeps the cell's
      // bottom.
      TRect cell = tree->GetDisplayRect(node, column, true, false);
      RECT r = cell;
      DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
      result = r;
      if (FHintData.BidiMode == bdLeftToRight) result.Right = cell.Right + tree->TextMargin();
      else result.Left = cell.Left - tree->TextMargin() + 1;
      result.Bottom = cell.Bottom;
      ++result.Right;
      // If the text fits the node height and column width, each with 2 pixels spare, and the hint
      // lies in the client (3 pixels slack), the cell already shows everything and the empty
      // rectangle cancels. Example: 60x30 text in a 32-high node and 80-wide column fits.
      if (tree->Header()->UseColumns() && validColumn) {
        const TRect& measured = r;
        bool fits = (measured.Bottom - measured.Top) <= Integer(node->NodeHeight) + 2 &&
                    (measured.Right - measured.Left) <= tree->Header()->Columns()->Items(column)->Width() + 2;
        bool inside = result.Left >= 0 && result.Right <= tree->ClientWidth() + 3 && result.Top >= 0 &&
                      result.Bottom <= tree->ClientHeight() + 3;
        if (fits && inside) {
          SelectObject(dc, oldFont);
          return TRect();
        }
      }
    } else {
      // Single-line tooltips take the cell's text rectangle that CMHintShow stored, one pixel
      // shorter when horizontal grid lines are painted.
      result = tree->FLastHintRect;
      if (tree->TreeOptions()->PaintOptions().Contains(toShowHorzGridLines)) --result.Bottom;
    }
    // Grown by one pixel per side, then moved so that its top-left is (-1,-1). Example:
    // (110,40)-(230,58) becomes (-1,-1)-(121,19).
    InflateRect(result, 1, 1);
    OffsetRect(result, -1 - result.Left, -1 - result.Top);
  }
  SelectObject(dc, oldFont);
  return result;
}

void TLazyTreeHintWindow::ActivateHint(TRect Rect, const String&) {
  TBaseLazyTree_qn* tree = FHintData.Tree;
  // An empty rectangle, no tree, or a tree whose life token was reset shows nothing.
  if (IsRectEmpty(Rect) || !tree || FTreeAlive.expired()) {
    // Nothing shows, so nothing is kept: the next move asks again.
    if (tree && !FTreeAlive.expired()) tree->FLastHintRect = TRect();
    if (Application) Application->CancelHint();
    return;
  }
  // Remembers whether another hint's animation was running; this is read again after this hint's
  // animation.
  const bool wasAnimating = tree->FStates.Contains(tsInAnimation);
  if (wasAnimating) tree->DoStateChange({}, {tsInAnimation});

  HWND wnd = Handle();
  {
    // The hiding move runs under FActivating so that WMShowWindow keeps the data.
    FActivating = true;
    SetWindowPos(wnd, nullptr, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(),
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
    FActivating = false;
  }
  const Integer w = Rect.Width(), h = Rect.Height();
  TRect desk = Screen ? Screen->DesktopRect() : TRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  // Kept on the desktop: moved up or left past the bottom or right edge, and right when it starts
  // left of the desktop. Example: desktop 1920 wide, hint 300 wide at Left 1800 gives Left 1620.
  if (Rect.Top - desk.Top + h > desk.Height()) Rect.Top = desk.Height() - h + desk.Top;
  if (Rect.Left - desk.Left + w > desk.Width()) Rect.Left = desk.Width() - w + desk.Left;
  if (Rect.Left < desk.Left) Rect.Left = desk.Left;
  Rect.Right = Rect.Left + w;
  Rect.Bottom = Rect.Top + h;
  FActivating = true;
  SetBounds(Rect.Left, Rect.Top, w, h);
  FActivating = false;

  for (TBitmap* b : {FBackground.get(), FDrawBuffer.get(), FTarget.get()}) b->SetSize(w, h);
  // The tree paints pending areas first, so the screen copy in FBackground shows them. Slide and
  // fade draw over this copy.
  tree->Update();
  HDC screen = GetDC(nullptr);
  BitBlt(FBackground->Canvas()->Handle(), 0, 0, w, h, screen, Rect.Left, Rect.Top, SRCCOPY);
  ReleaseDC(nullptr, screen);

  // Shown topmost without taking activation.
  SetWindowPos(wnd, HWND_TOPMOST, Rect.Left, Rect.Top, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);

  FAnimation = tree->DoGetAnimationType();
  std::weak_ptr<int> self = FSelfAlive;
  std::weak_ptr<int> treeAlive = FTreeAlive;
  // The callback checks FSelfAlive before touching the window, because Animate's steps pump
  // messages.
  auto callback = [this, self](Integer Step, Integer StepSize, Pointer Data) {
    return !self.expired() && AnimationCallback(Step, StepSize, Data);
  };
  switch (FAnimation) {
    case hatFade:
      ValidateRect(wnd, nullptr);
      // Fade steps run to 255 over twice the animation time. Slide steps count rows, up to the
      // window height.
      tree->Animate(255, 2 * tree->AnimationDuration(), callback, nullptr);
      break;
    case hatSlide:
      ValidateRect(wnd, nullptr);
      tree->Animate(Cardinal(h), tree->AnimationDuration(), callback, nullptr);
      break;
    // Without animation, the window just paints once.
    default: Invalidate(); break;
  }
  // The loop pumped messages: the tree or this window may be gone.
  if (self.expired() || treeAlive.expired()) return;
  // When this hint interrupted another animation, tsCancelHintAnimation makes that animation's
  // next callback stop. Otherwise the flag is cleared so the next animation runs.
  if (wasAnimating && !HintWindowDestroyed) tree->DoStateChange({tsCancelHintAnimation});
  else tree->DoStateChange({}, {tsCancelHintAnimation});
  // The last frame is the finished picture.
  if (FAnimation != hatNone && HandleAllocated() && IsWindowVisible(Handle()) && FHintData.Tree == tree) {
    HDC dc = GetDC(Handle());
    BitBlt(dc, 0, 0, w, h, FDrawBuffer->Canvas()->Handle(), 0, 0, SRCCOPY);
    ReleaseDC(Handle(), dc);
  }
}

bool TLazyTreeHintWindow::AnimationCallback(Integer Step, Integer StepSize, Pointer) {
  TBaseLazyTree_qn* tree = FHintData.Tree;
  // A destroyed hint window, this window hidden, the tree gone or a cancel request ends the
  // animation.
  bool result = !HintWindowDestroyed && HandleAllocated() && IsWindowVisible(Handle()) && tree &&
                !FTreeAlive.expired() && !tree->FStates.Contains(tsCancelHintAnimation);
  if (!result) return false;
  InternalPaint(Step, StepSize);
  std::weak_ptr<int> self = FSelfAlive, treeAlive = FTreeAlive;
  // Pumping messages may destroy this window or the tree; the weak pointers catch both.
  if (Application) Application->ProcessMessages();
  return !self.expired() && !treeAlive.expired();
}

void TLazyTreeHintWindow::InternalPaint(Integer Step, Integer) {
  TBaseLazyTree_qn* tree = FHintData.Tree;
  if (!HandleAllocated()) return;
  const Integer w = Width(), h = Height();
  // Step 0 builds the finished picture in FDrawBuffer; later steps only compose it with the saved
  // background.
  if (Step == 0) {
    TCanvas* c = FDrawBuffer->Canvas();
    TRect r(0, 0, w, h);
    Integer y = 2;
    const bool tooltip = tree && FHintData.Node && tree->HintMode() == hmTooltip && !FTreeAlive.expired();
    if (Screen) c->Font()->Assign(Screen->HintFont());
    if (tooltip) {
      TRect textRect;
      String text;
      tree->GetTextInfo(FHintData.Node, FHintData.Column, c->Font(), textRect, text);
      // Multiline tooltips start near the top, and single-line ones are centred vertically.
      // Example: a 20-high hint with 14-high text starts at 3.
      y = FHintData.LineBreakStyle == hlbForceMultiLine ? 1 : (h - textRect.Height()) / 2;
    }
    TVTHintKind kind = vhkText;
    if (tree && FHintData.Node && !FTreeAlive.expired()) tree->DoGetHintKind(FHintData.Node, FHintData.Column, kind);
    if (kind == vhkText) {
      c->Font()->SetColor(clInfoText);
      c->Pen()->SetColor(clBlack);
      c->Brush()->SetStyle(TBrushStyle::bsSolid);
      c->Brush()->SetColor(clInfoBk);
      TCustomLazyTreeOptions* options = tree && !FTreeAlive.expired() ? tree->TreeOptions() : nullptr;
      // Theming needs Vista or later, enabled themes and one of the tree's theme options.
      const bool themed = IsWinVistaOrAbove() && ThemeServices()->ThemesEnabled() && options &&
                          (options->PaintOptions().Contains(toThemeAware) ||
                           options->PaintOptions().Contains(toUseExplorerTheme));
      if (themed) {
        HDC dc = c->Handle();
        TThemedElementDetails d = ThemeServices()->GetElementDetails(tttStandardNormal);
        if (options->PaintOptions().Contains(toUseExplorerTheme)) {
          ThemeServices()->DrawElement(dc, d, r);
        } else {
          // The element is drawn 4 pixels larger per side but clipped to r, so only its inside
          // shows; it is then framed in black.
          TRect grown = r;
          InflateRect(grown, 4, 4);
          ThemeServices()->DrawElement(dc, d, grown, &r);
          c->Brush()->SetColor(clBlack);
          c->FrameRect(r);
        }
      } else {
        c->Rectangle(r);
      }
      // Text goes inside the 1-pixel frame, 3 pixels in from the left and y from the top.
      InflateRect(r, -1, -1);
      c->Brush()->SetStyle(TBrushStyle::bsClear);
      r.Top = y;
      r.Left += 3;
      UINT format = DT_NOPREFIX;
      // Only node hints in multiline style wrap. Right-to-left reading follows the column or the
      // tree.
      if (FHintData.Node && FHintData.LineBreakStyle == hlbForceMultiLine) format |= DT_WORDBREAK;
      if (FHintData.BidiMode != bdLeftToRight) format |= DT_RTLREADING;
      HDC dc = c->Handle();
      HGDIOBJ old = SelectObject(dc, c->Font()->Handle());
      SetTextColor(dc, COLORREF(ColorToRGB(c->Font()->Color())));
      SetBkMode(dc, TRANSPARENT);
      RECT dr = r;
      DrawTextW(dc, FHintData.HintText.c_str(), int(FHintData.HintText.size()), &dr, format);
      SelectObject(dc, old);
    } else if (tree) {
      // Owner-drawn hints are painted entirely by the tree's handler on the whole buffer.
      tree->DoDrawHint(c, FHintData.Node, r, FHintData.Column);
    }
  }
  HDC dc = GetDC(Handle());
  HDC buffer = FDrawBuffer->Canvas()->Handle();
  if (Step == 0) {
    // Step 0 of a fade puts nothing on the window; the blends of later steps show the picture.
    if (FAnimation != hatFade) BitBlt(dc, 0, 0, w, h, buffer, 0, 0, SRCCOPY);
  } else if (FAnimation == hatSlide) {
    // The bottom Step rows of the picture at the top, the screen below.
    const Integer rows = std::min(Step, h);
    BitBlt(dc, 0, 0, w, rows, buffer, 0, h - rows, SRCCOPY);
    BitBlt(dc, 0, rows, w, h - rows, FBackground->Canvas()->Handle(), 0, rows, SRCCOPY);
  } else if (FAnimation == hatFade) {
    HDC target = FTarget->Canvas()->Handle();
    BitBlt(target, 0, 0, w, h, FBackground->Canvas()->Handle(), 0, 0, SRCCOPY);
    // Blends FDrawBuffer over a fresh background copy in FTarget with a constant alpha of
    // MulDiv(Step, 256, 255), where step 255 gives 256, then shows FTarget.
    AlphaBlend(buffer, target, TRect(0, 0, w, h), TPoint(0, 0), bmConstantAlpha, MulDiv(Step, 256, 255), 0);
    BitBlt(dc, 0, 0, w, h, target, 0, 0, SRCCOPY);
  }
  ReleaseDC(Handle(), dc);
}

// Ordinary paints go through step 0 of InternalPaint.
void TLazyTreeHintWindow::Paint() { InternalPaint(0, 0); }

bool TLazyTreeHintWindow::IsHintMsg(const MSG& Msg) {
  bool result = inherited::IsHintMsg(Msg) && HandleAllocated() && IsWindowVisible(Handle());
  // Moving over the frame and typing leave the hint up.
  if (result && (Msg.message == WM_NCMOUSEMOVE || IsKeyMessage(Msg.message))) result = false;
  return result;
}

}  // namespace qn
