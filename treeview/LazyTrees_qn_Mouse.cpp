// Mouse handling: what lies under a point (hit testing), the button
// messages and the three routines they end in, node height tracking with the
// mouse, hot tracking, the cursor, the start of drags, and the rubber band's
// selection.
#include <algorithm>
#include <cmath>

#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Forms.h"
#include "treeview/LazyTrees_qn.h"
#include "treeview/LazyTrees_qn_Internal.h"

namespace qn {

using lazytrees_internal::ChangeBiDiModeAlignment;

namespace {

// Turns a check state into its pressed form by setting bit 0, and NormalForm clears that bit. The
// pair assumes a state and its pressed form differ only in bit 0, so NormalForm(PressedForm(s))
// gives back s whenever s has bit 0 clear.
inline TCheckState PressedForm(TCheckState State) { return TCheckState(Byte(State) | 1); }
inline TCheckState NormalForm(TCheckState State) { return TCheckState(Byte(State) & ~1); }

// Puts the corners in order so Left <= Right and Top <= Bottom. A band dragged up and to the left
// starts after it ends, for example (10,20,4,5), which becomes (4,5,10,20).
TRect Ordered(const TRect& R) {
  return TRect(std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
               std::max(R.Top, R.Bottom));
}

// Turns the MK_ key flags of a mouse message into a shift state. Only Shift, Ctrl and Alt are
// carried over; the mouse button flags in Keys are dropped.
TShiftState ModifiersOf(Integer Keys) {
  TShiftState result;
  if (Keys & MK_SHIFT) result.Include(ssShift);
  if (Keys & MK_CONTROL) result.Include(ssCtrl);
  // Alt has no MK_ flag; the keyboard state knows it.
  if (GetKeyState(VK_MENU) < 0) result.Include(ssAlt);
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------
// Hit testing

void TBaseLazyTree_qn::GetHitTestInfoAt(Integer X, Integer Y, bool Relative, THitInfo& HitInfo) {
  // Starts from an empty hit, so a point outside the tree reports only its direction flags.
  // HitNode and HitColumn then keep their defaults.
  HitInfo = THitInfo();
  Integer clientWidth = ClientWidth(), clientHeight = ClientHeight();
  // The right and bottom limits are the larger of the scroll range and the client size. With
  // RangeY 100 and a client height of 300, Y = 200 is not hiBelow: it finds no node and ends as
  // hiNowhere.
  if (X < 0) HitInfo.HitPositions.Include(hiToLeft);
  else if (X > std::max(RangeX(), clientWidth)) HitInfo.HitPositions.Include(hiToRight);
  if (Y < 0) HitInfo.HitPositions.Include(hiAbove);
  else if (Y > std::max(RangeY(), clientHeight)) HitInfo.HitPositions.Include(hiBelow);
  // Directions combine, so (-5,-5) reports both hiToLeft and hiAbove. No node lookup is done for
  // such a point.
  if (!HitInfo.HitPositions.Empty()) return;

  TLazyTreeColumns* columns = FHeader->Columns();
  // Relative means client coordinates, which are turned into tree coordinates here. Y is moved by
  // FOffsetY with the opposite sign to X's offset, the same way HandleMouseDown builds
  // FNewSelRect.
  if (Relative) {
    // Fixed columns stay in client coordinates, everything else scrolls.
    if (X >= columns->GetVisibleFixedWidth()) X += FEffectiveOffsetX;
    Y -= FOffsetY;
  }
  Integer nodeTop = 0;
  // nodeTop receives the top of the hit row in the same coordinates as Y. The splitter test below
  // measures from it.
  HitInfo.HitNode = GetNodeAt(X, Y, false, nodeTop);
  if (!HitInfo.HitNode) {
    HitInfo.HitPositions.Include(hiNowhere);
    return;
  }
  PLazyNode node = HitInfo.HitNode;
  // The node's check type, images and height are read below, so the node is initialized first.
  if (!node->States.Contains(vsInitialized)) InitNode(node);

  // Without columns the cell is the whole row, from 0 to the wider of the range and the client.
  Integer left = 0, right = std::max(RangeX(), clientWidth);
  if (FHeader->UseColumns()) {
    // Fills left and right with the hit column's bounds in tree coordinates.
    HitInfo.HitColumn = columns->GetColumnAndBounds(TPoint(X, Y), left, right, false);
    if (HitInfo.HitColumn > NoColumn && FOptions->AutoOptions().Contains(toAutoSpanColumns)) {
      // An empty cell belongs to the text of the nearest filled one on its
      // left; empty cells after the hit one widen it.
      TColumnIndex hit = HitInfo.HitColumn;
      // The test starts at the hit column itself and stops at the first filled column. If no
      // visible column lies further left, it stops on an empty one. Example: columns 0 and 1 with
      // 1 empty and hit: HitColumn becomes 0, and left drops by column 0's width to that column's
      // left edge.
      while (ColumnIsEmpty(node, HitInfo.HitColumn)) {
        TColumnIndex previous = columns->GetPreviousVisibleColumn(HitInfo.HitColumn);
        if (previous <= NoColumn) break;
        HitInfo.HitColumn = previous;
        left -= columns->Items(previous)->Width();
      }
      // The widening starts from the column first hit, not from the one moved to. Each empty
      // visible column after it adds its width to right.
      for (TColumnIndex c = columns->GetNextVisibleColumn(hit); c > NoColumn && ColumnIsEmpty(node, c);
           c = columns->GetNextVisibleColumn(c))
        right += columns->Items(c)->Width();
    }
  }
  // From here X is the offset into the cell and right is the cell's width. Example: left 200,
  // right 350, X 230 gives X 30 and right 150.
  X -= left;
  right -= left;
  // InvalidColumn means the point lies outside every column, such as right of the last one.
  if (HitInfo.HitColumn == InvalidColumn) {
    HitInfo.HitPositions.Include(hiNowhere);
    return;
  }
  // Replaces the whole set, so any direction flags from the early checks cannot survive here.
  HitInfo.HitPositions = THitPositions{hiOnItem};
  if (FOptions->MiscOptions().Contains(toNodeHeightResize)) {
    Integer bottom = nodeTop + Integer(node->NodeHeight);
    // The upper splitter is the row's top two pixels and the lower one its bottom four. Example:
    // nodeTop 40 and height 18 give bottom 58, so Y 40–41 is upper and Y 55–57 is lower.
    if (Y <= nodeTop + 1) HitInfo.HitPositions.Include(hiUpperSplitter);
    else if (Y >= bottom - 3) HitInfo.HitPositions.Include(hiLowerSplitter);
  }
  TBiDiMode bidi = BiDiMode();
  TAlignment alignment = FAlignment;
  // NoColumn is not valid, so a tree without columns keeps its own BiDiMode and FAlignment.
  if (columns->IsValidColumn(HitInfo.HitColumn)) {
    bidi = columns->Items(HitInfo.HitColumn)->BiDiMode();
    alignment = columns->Items(HitInfo.HitColumn)->Alignment();
  }
  // Every mode other than bdLeftToRight is laid out from the right.
  if (bidi == bdLeftToRight) DetermineHitPositionLTR(HitInfo, X, right, alignment);
  else DetermineHitPositionRTL(HitInfo, X, right, alignment);
}

// Both directions lay a cell out the same way from their start edge: the
// indentation with the button, the check box, the state and the normal image,
// then the text. Offset is counted from the start edge; true when the point
// lies before the text (or report mode settles it), else TextStart is where
// the text's room begins.
bool TBaseLazyTree_qn::HitBeforeText(THitInfo& HitInfo, Integer Offset, Integer& TextStart) {
  PLazyNode node = HitInfo.HitNode;
  TColumnIndex column = HitInfo.HitColumn;
  // Only the main column carries the indentation, the button and the check box.
  bool MainColumnHit = column == HeaderMainColumn();
  const TVTPaintOptions paint = FOptions->PaintOptions();
  Integer indent = 0;
  if (MainColumnHit) {
    // Example with FIndent 18 at level 2: the fixed indent is 18, otherwise 36, or 54 with
    // toShowRoot.
    if (paint.Contains(toFixedIndent)) {
      indent = Integer(FIndent);
    } else {
      indent = Integer(FIndent) * Integer(GetNodeLevel(node));
      if (paint.Contains(toShowRoot)) indent += Integer(FIndent);
    }
  }
  // The point lies in the margin or the indentation, so no decoration further on can be hit.
  if (MainColumnHit && Offset < FMargin + indent) {
    if (paint.Contains(toShowButtons) && node->States.Contains(vsHasChildren)) {
      // The whole last indentation level counts as the button; "exact" is
      // where the button is painted.
      if (Offset >= indent - Integer(FIndent)) HitInfo.HitPositions.Include(hiOnItemButton);
      // The plus bitmap gives the button's width, so it is prepared on first need.
      if (FPlusBM->Empty()) PrepareBitmaps(true, false);
      Integer width = FPlusBM->Width();
      // Centers the button in the last indentation level. With indent 54, FIndent 18 and width 9,
      // (18-9)/2 = 4.5 rounds under the default rounding mode to 4, so buttonLeft is 36+4+1 = 41
      // and offsets 41–49 are exact.
      Integer buttonLeft = indent - Integer(FIndent) + Integer(std::nearbyint((Integer(FIndent) - width) / 2.0)) + 1;
      if (Offset >= buttonLeft && Offset < buttonLeft + width) HitInfo.HitPositions.Include(hiOnItemButtonExact);
    }
    // The rest of the margin and indentation counts as indent, not as button.
    if (!HitInfo.HitPositions.Contains(hiOnItemButton)) HitInfo.HitPositions.Include(hiOnItemIndent);
    return true;
  }
  // Report mode leaves the cells of other columns as plain items.
  if (!MainColumnHit && FOptions->MiscOptions().Contains(toReportMode)) return true;
  Integer pos = FMargin + indent;
  // The check box takes its width plus a 2-pixel gap only in the main column and only for nodes
  // whose CheckType is not ctNone.
  if (MainColumnHit && FOptions->MiscOptions().Contains(toCheckSupport) && FCheckImages &&
      node->CheckType != ctNone) {
    pos += FCheckImages->Width() + 2;
    if (Offset < pos) {
      // The set is replaced, not extended, so splitter flags from GetHitTestInfoAt are dropped for
      // a check box hit.
      HitInfo.HitPositions = THitPositions{hiOnItem, hiOnItemCheckbox};
      return true;
    }
  }
  // State images use the list's width, while normal images below use GetNodeImageSize. Each step
  // advances pos by that width plus 2.
  if (FStateImages && HasImage(node, ikState, column)) {
    pos += FStateImages->Width() + 2;
    if (Offset < pos) {
      HitInfo.HitPositions.Include(hiOnStateIcon);
      return true;
    }
  }
  if (FImages && HasImage(node, ikNormal, column)) {
    pos += GetNodeImageSize(node).cx + 2;
    if (Offset < pos) {
      HitInfo.HitPositions.Include(hiOnNormalIcon);
      return true;
    }
  }
  // TextStart is counted from the start edge, the same way as Offset.
  TextStart = pos;
  return false;
}

// The text's place in its room [RoomLeft, RoomRight) of the cell, in screen
// terms: a text wider than its room is all label.
static THitPosition LabelHit(Integer Offset, Integer RoomLeft, Integer RoomRight, Integer TextWidth,
                             TAlignment Alignment) {
  // When the text is wider than its room, any point in the room is label, whatever the alignment.
  if (RoomRight - RoomLeft < TextWidth) return hiOnItemLabel;
  switch (Alignment) {
    // Right-aligned text fills [RoomRight - TextWidth, RoomRight). Nothing to its right belongs to
    // the room.
    case taRightJustify: return Offset < RoomRight - TextWidth ? hiOnItemLeft : hiOnItemLabel;
    case taCenter: {
      // Example: room [40,200) and width 60 give l = (240-60)/2 = 90, so 90–149 is label, 40–89 is
      // left and 150 onward is right.
      Integer l = (RoomLeft + RoomRight - TextWidth) / 2;
      return Offset < l ? hiOnItemLeft : Offset < l + TextWidth ? hiOnItemLabel : hiOnItemRight;
    }
    // Left-aligned text starts at RoomLeft. HitBeforeText has already taken every offset below
    // RoomLeft, so only label or right can come out.
    default: return Offset < RoomLeft + TextWidth ? hiOnItemLabel : hiOnItemRight;
  }
}

void TBaseLazyTree_qn::DetermineHitPositionLTR(THitInfo& HitInfo, Integer Offset, Integer Right,
                                               TAlignment Alignment) {
  // pos receives the offset where the text's room starts. The room runs from there to the cell's
  // right edge.
  Integer pos = 0;
  if (HitBeforeText(HitInfo, Offset, pos)) return;
  HitInfo.HitPositions.Include(
      LabelHit(Offset, pos, Right, DoGetNodeWidth(HitInfo.HitNode, HitInfo.HitColumn), Alignment));
}

void TBaseLazyTree_qn::DetermineHitPositionRTL(THitInfo& HitInfo, Integer Offset, Integer Right,
                                               TAlignment Alignment) {
  // Laid out from the right edge: the decorations are found at the mirrored
  // offset, the text by the mirrored alignment left of them.
  Integer pos = 0;
  // The mirrored offset is the distance from the right edge. With Right 150 and Offset 140 it is
  // 9, which lands in the margin or indentation. The text's room is then [0, Right - pos) in
  // unmirrored offsets.
  if (HitBeforeText(HitInfo, Right - 1 - Offset, pos)) return;
  HitInfo.HitPositions.Include(LabelHit(Offset, 0, Right - pos, DoGetNodeWidth(HitInfo.HitNode, HitInfo.HitColumn),
                                        ChangeBiDiModeAlignment(Alignment)));
}

// ---------------------------------------------------------------------------
// Button messages

THitInfo TBaseLazyTree_qn::MessageHitInfo(TMessage& Message) {
  // The message carries client coordinates, hence Relative is true.
  THitInfo hit;
  TWMMouse m(Message);
  GetHitTestInfoAt(m.XPos(), m.YPos(), true, hit);
  return hit;
}

// Returns true when the message went to one of this file's handlers, so the caller can hand every
// other message on.
bool TBaseLazyTree_qn::MouseDispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(Message); return true;
    case WM_LBUTTONUP: WMLButtonUp(Message); return true;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(Message); return true;
    case WM_RBUTTONDOWN: WMRButtonDown(Message); return true;
    case WM_RBUTTONUP: WMRButtonUp(Message); return true;
    case WM_RBUTTONDBLCLK: WMRButtonDblClk(Message); return true;
    case WM_MBUTTONDOWN: WMMButtonDown(Message); return true;
    case WM_MBUTTONUP: WMMButtonUp(Message); return true;
    case WM_MBUTTONDBLCLK: WMMButtonDblClk(Message); return true;
    case WM_SETCURSOR: WMSetCursor(Message); return true;
    case CM_MOUSEENTER: CMMouseEnter(Message); return true;
    case CM_MOUSELEAVE: CMMouseLeave(Message); return true;
    default: return false;
  }
}

// The message order matters. A header that is busy (non-empty States) is asked before anything
// else. An idle header is asked only after the automatic-drag check, and headerAsked keeps it from
// being asked a second time.
void TBaseLazyTree_qn::WndProc(TMessage& Message) {
  // A header gesture sees its messages first; the header answers each
  // message once.
  bool headerAsked = FHeader && !FHeader->States().Empty();
  if (headerAsked && FHeader->HandleMessage(Message)) return;
  // In automatic left-button drag mode, a press marks csLButtonDown and is dispatched straight to
  // the handlers. It skips FocusOnNonClientPress and inherited::WndProc.
  if (!ComponentState().Contains(csDesigning) &&
      (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && DragMode() == dmAutomatic &&
      DragKind() == dkDrag) {
    TControlState state = ControlState();
    state.Include(csLButtonDown);
    SetControlState(state);
    Dispatch(Message);
    return;
  }
  if (FHeader && !headerAsked && FHeader->HandleMessage(Message)) return;
  FocusOnNonClientPress(Message);
  inherited::WndProc(Message);
}

void TBaseLazyTree_qn::WMLButtonDown(TMessage& Message) {
  // The flag is set before dispatching, so mouse-down handlers and PressCheckBox already see the
  // left button as down.
  DoStateChange({tsLeftButtonDown});
  inherited::Dispatch(Message);
  HandleMouseDown(Message, MessageHitInfo(Message));
}

void TBaseLazyTree_qn::WMLButtonUp(TMessage& Message) {
  // The button and height-tracking flags are cleared before HandleMouseUp, so a release always
  // ends a pending or running height drag.
  DoStateChange({}, {tsLeftButtonDown, tsNodeHeightTracking, tsNodeHeightTrackPending});
  HandleMouseUp(Message, MessageHitInfo(Message));
  inherited::Dispatch(Message);
}

void TBaseLazyTree_qn::WMLButtonDblClk(TMessage& Message) {
  // PressCheckBox treats tsLeftDblClick like a held left button. The flag lives only for the
  // length of this call.
  DoStateChange({tsLeftDblClick});
  inherited::Dispatch(Message);
  HandleMouseDblClick(Message, MessageHitInfo(Message));
  DoStateChange({}, {tsLeftDblClick});
}

void TBaseLazyTree_qn::WMRButtonDown(TMessage& Message) {
  // The flag is set even while the header is busy, so the clear in WMRButtonUp stays paired with
  // it.
  DoStateChange({tsRightButtonDown});
  if (!FHeader->States().Empty()) return;
  inherited::Dispatch(Message);
  // A right click selects only with toRightClickSelect. Without it, the right button leaves focus
  // and selection alone.
  if (FOptions->SelectionOptions().Contains(toRightClickSelect)) HandleMouseDown(Message, MessageHitInfo(Message));
}

void TBaseLazyTree_qn::WMRButtonUp(TMessage& Message) {
  DoStateChange({}, {tsRightButtonDown, tsPopupMenuShown});
  if (!FHeader->States().Empty()) return;
  // A pending hint is cancelled before a menu can show.
  if (Application) Application->CancelHint();
  if (IsMouseSelecting() && PopupMenu()) {
    // The menu takes over: the band ends here.
    DoStateChange({}, {tsDrawSelPending, tsDrawSelecting});
    Invalidate();
  }
  inherited::Dispatch(Message);
  // The hit is taken after dispatching, so it reflects the tree as the handlers left it.
  THitInfo hit = MessageHitInfo(Message);
  if (FOptions->SelectionOptions().Contains(toRightClickSelect)) HandleMouseUp(Message, hit);
  // Without a PopupMenu property, DoPopupMenu is called with the hit node, column and client
  // point.
  if (!PopupMenu()) DoPopupMenu(hit.HitNode, hit.HitColumn, TWMMouse(Message).Pos());
}

void TBaseLazyTree_qn::WMRButtonDblClk(TMessage& Message) {
  DoStateChange({tsRightDblClick});
  inherited::Dispatch(Message);
  if (FOptions->SelectionOptions().Contains(toRightClickSelect))
    HandleMouseDblClick(Message, MessageHitInfo(Message));
  DoStateChange({}, {tsRightDblClick});
}

void TBaseLazyTree_qn::WMMButtonDown(TMessage& Message) {
  DoStateChange({tsMiddleButtonDown});
  if (!FHeader->States().Empty()) return;
  inherited::Dispatch(Message);
  bool panning = FStates.Contains(tsWheelPanning) || FStates.Contains(tsWheelScrolling);
  // Panning starts only when the content is larger than the client area in some direction and no
  // panning is running. The press point becomes FLastClickPos, which MouseMove measures from.
  if (FOptions->MiscOptions().Contains(toWheelPanning) && !panning &&
      (ClientWidth() < RangeX() || ClientHeight() < RangeY())) {
    FLastClickPos = TWMMouse(Message).Pos();
    StartWheelPanning(FLastClickPos);
  } else {
    // A second middle press ends any panning. With toMiddleClickSelect it then selects like a left
    // press.
    StopWheelPanning();
    if (FOptions->SelectionOptions().Contains(toMiddleClickSelect)) HandleMouseDown(Message, MessageHitInfo(Message));
  }
}

void TBaseLazyTree_qn::WMMButtonUp(TMessage& Message) {
  DoStateChange({}, {tsMiddleButtonDown});
  // A release while panning only updates the panning state. It does not reach the handlers or the
  // selection.
  if (FStates.Contains(tsWheelPanning) || FStates.Contains(tsWheelScrolling)) {
    // Released without moving: the view keeps following the mouse until the
    // next click. Released after panning with the button held: done.
    if (FStates.Contains(tsWheelScrolling)) DoStateChange({}, {tsWheelPanning});
    else StopWheelPanning();
  } else if (FHeader->States().Empty()) {
    inherited::Dispatch(Message);
    if (FOptions->SelectionOptions().Contains(toMiddleClickSelect)) HandleMouseUp(Message, MessageHitInfo(Message));
  }
}

void TBaseLazyTree_qn::WMMButtonDblClk(TMessage& Message) {
  // Marks a middle double click for the length of this call only.
  DoStateChange({tsMiddleDblClick});
  inherited::Dispatch(Message);
  if (FOptions->SelectionOptions().Contains(toMiddleClickSelect))
    HandleMouseDblClick(Message, MessageHitInfo(Message));
  DoStateChange({}, {tsMiddleDblClick});
}

// ---------------------------------------------------------------------------
// The three routines the buttons end in

bool TBaseLazyTree_qn::PressCheckBox(const THitInfo& HitInfo) {
  PLazyNode node = HitInfo.HitNode;
  // Refused for no node, for a check already waiting on the mouse or the keyboard, and for a
  // disabled node.
  if (!node || FStates.Contains(tsMouseCheckPending) || FStates.Contains(tsKeyCheckPending) ||
      node->States.Contains(vsDisabled))
    return false;
  // The next state is computed at the press but applied only at the release, in HandleMouseUp
  // through DoCheckClick.
  TCheckState next = DetermineNextCheckState(node->CheckType, node->CheckState);
  // A double click presses the box again, so two quick clicks toggle twice.
  bool left = FStates.Contains(tsLeftButtonDown) || FStates.Contains(tsLeftDblClick);
  // Only the left button presses a box, and DoChecking may still veto the change; either refusal
  // leaves the node untouched.
  if (!left || !DoChecking(node, next)) return false;
  DoStateChange({tsMouseCheckPending});
  FCheckNode = node;
  FPendingCheckState = next;
  // While the button is held the box shows its pressed form. FCheckNode and FPendingCheckState
  // carry the press to the release.
  node->CheckState = PressedForm(node->CheckState);
  InvalidateNode(node);
  return true;
}

void TBaseLazyTree_qn::HandleMouseDown(TMessage& Message, const THitInfo& HitInfo) {
  // Any press during panning only ends the panning.
  if (FStates.Contains(tsWheelPanning) || FStates.Contains(tsWheelScrolling)) {
    StopWheelPanning();
    return;
  }
  // A pending edit from an earlier click is dropped, and a running one is ended before the click
  // is handled.
  if (FStates.Contains(tsEditPending)) {
    StopTimer(EditTimer);
    DoStateChange({}, {tsEditPending});
  }
  if (FStates.Contains(tsEditing)) EndEditNode();
  TWMMouse m(Message);
  THitInfo hit = HitInfo;
  if (!Focused() && CanFocus()) {
    // Focus handlers may change the tree: look again.
    ::vcl::SetFocus(Handle());
    GetHitTestInfoAt(m.XPos(), m.YPos(), true, hit);
  }
  TLazyTreeColumns* columns = FHeader->Columns();
  // The press column is remembered so HandleMouseUp and HandleMouseDblClick can fire a column
  // click only when the release lands in the same column.
  columns->FClickIndex = hit.HitColumn;
  const TVTSelectionOptions selection = FOptions->SelectionOptions();
  const TVTMiscOptions misc = FOptions->MiscOptions();
  const THitPositions& at = hit.HitPositions;

  bool newColumn = false;
  TColumnIndex column = FFocusedColumn;
  // The focused column changes only on a label hit, with full-row select or with grid extensions.
  // It goes to the clicked column with toExtendedFocus and to the main column otherwise.
  if (at.Contains(hiOnItemLabel) || selection.Contains(toFullRowSelect) || misc.Contains(toGridExtensions)) {
    newColumn = hit.HitColumn != FFocusedColumn;
    column = selection.Contains(toExtendedFocus) ? hit.HitColumn : HeaderMainColumn();
  }
  // A column the header does not let take the focus, or the one that has
  // it already, is no change of column.
  if (newColumn && (!FHeader->AllowFocus(column) || column == FFocusedColumn)) {
    newColumn = false;
    column = FFocusedColumn;
  }
  bool newNode = FFocusedNode != hit.HitNode;
  TShiftState shift = ModifiersOf(m.Keys());
  // Alt is taken out of the shift state, so the shiftEmpty tests below ignore it. Alt itself
  // disables label and cell hits.
  bool altPressed = shift.Contains(ssAlt);
  shift.Exclude(ssAlt);
  // Label hits include the normal icon, and toSimpleDrawSelection makes every hit a non-label one.
  bool isLabelHit = !altPressed && !selection.Contains(toSimpleDrawSelection) &&
                    (at.Contains(hiOnItemLabel) || at.Contains(hiOnNormalIcon));
  // A cell hit is a row hit outside the label, button and check box. It counts only with full-row
  // select, or with grid extensions inside a column.
  bool isCellHit = !altPressed && !isLabelHit && hit.HitNode && !at.Contains(hiOnItemButton) &&
                   !at.Contains(hiOnItemCheckbox) &&
                   (selection.Contains(toFullRowSelect) || (misc.Contains(toGridExtensions) && hit.HitColumn > NoColumn));
  bool isAnyHit = isLabelHit || isCellHit;
  bool multiSelect = selection.Contains(toMultiSelect);
  bool shiftEmpty = shift.Empty();
  bool nodeSelected = isAnyHit && GetSelected(hit.HitNode);
  bool fullRowDrag = misc.Contains(toFullRowDrag);
  // With multi-select, a full-row drag needs a cell hit that is not hiNowhere and lies on a
  // selected node, its label or its icon.
  if (fullRowDrag && multiSelect)
    fullRowDrag = isCellHit && !at.Contains(hiNowhere) &&
                  (nodeSelected || at.Contains(hiOnItemLabel) || at.Contains(hiOnNormalIcon));
  // Only the left button on an item's splitter zone can start height tracking.
  bool isHeightTracking = Message.Msg == WM_LBUTTONDOWN && at.Contains(hiOnItem) &&
                          (at.Contains(hiUpperSplitter) || at.Contains(hiLowerSplitter));
  bool dragRunning =
      FStates.Contains(tsOLEDragging) || FStates.Contains(tsOLEDragPending) || TControl::Dragging();
  // A drag is possible in automatic mode or while a drag runs, except on a plain cell hit that is
  // not a full-row drag.
  bool autoDrag = (DragMode() == dmAutomatic || dragRunning) && (!isCellHit || fullRowDrag);
  // In manual mode OnDragAllowed decides, through DoBeforeDrag, which is false when the event is
  // unassigned. Even when allowed, only full-row or label hits may drag.
  if (hit.HitNode && !autoDrag && DragMode() != dmAutomatic)
    autoDrag = DoBeforeDrag(hit.HitNode, column) && (fullRowDrag || isLabelHit);

  if (isHeightTracking) {
    // The upper splitter belongs to the previous visible node, the lower one to the hit node. The
    // drag stays pending until MouseMove sees the first move.
    PLazyNode track = at.Contains(hiUpperSplitter) ? GetPreviousVisible(hit.HitNode, true) : hit.HitNode;
    if (CanSplitterResizeNode(m.Pos(), track, hit.HitColumn)) {
      FHeightTrackNode = track;
      FHeightTrackColumn = hit.HitColumn;
      FHeightTrackPoint = GetDisplayRect(track, FHeightTrackColumn, false).TopLeft();
      DoStateChange({tsNodeHeightTrackPending});
      // A splitter press does nothing else: no focus change and no selection change.
      return;
    }
  }
  // A button press toggles the node and ends there, so focus and selection stay as they were.
  if (at.Contains(hiOnItemButton) && hit.HitNode && hit.HitNode->States.Contains(vsHasChildren)) {
    ToggleNode(hit.HitNode);
    return;
  }
  if (at.Contains(hiOnItemCheckbox)) {
    PressCheckBox(hit);
    return;
  }
  // FLastSelectionLevel takes the level of the hit node, or of the last visible node when nothing
  // was hit. It is -1 when there is neither.
  if ((FRoot->ChildCount > 0 && shiftEmpty) || FSelectionCount == 0) {
    PLazyNode level = hit.HitNode ? hit.HitNode : GetLastVisibleNoInit(nullptr, true);
    FLastSelectionLevel = level ? Integer(GetNodeLevel(level)) : -1;
  }
  // A plain press on an already selected node that may be dragged defers the clear to the release,
  // so a drag can still carry the whole selection. HandleMouseUp then clears and keeps the focused
  // node, while DoDragging drops the pending clear.
  if (multiSelect && shiftEmpty && !at.Contains(hiOnItemCheckbox) && isAnyHit && autoDrag && nodeSelected &&
      !FSelectionLocked)
    DoStateChange({tsClearPending});
  // Selection is kept for a drag, and for a right press where the node has a popup menu.
  bool canClear = !autoDrag && (!FStates.Contains(tsRightButtonDown) ||
                                !HasPopupMenu(hit.HitNode, hit.HitColumn, m.Pos()));
  // A band may start on empty space or a plain cell. The capture keeps moves outside the window
  // coming, and the band starts as a zero-size rectangle at the press point in tree coordinates.
  if (!selection.Contains(toDisableDrawSelection) && !isLabelHit && !fullRowDrag && multiSelect) {
    SetCapture(Handle());
    DoStateChange({tsDrawSelPending});
    FDrawSelShiftState = shift;
    FNewSelRect = TRect(m.XPos() + FEffectiveOffsetX, m.YPos() - FOffsetY, m.XPos() + FEffectiveOffsetX,
                        m.YPos() - FOffsetY);
    FLastSelRect = TRect();
  }
  // The selection is reset for a plain press on empty space in multi-select. It is also reset for
  // a hit on an unselected or clearable node without modifiers, or any hit in single select.
  if (!FSelectionLocked && !FStates.Contains(tsClearPending) &&
      ((!isAnyHit && !fullRowDrag && multiSelect && shiftEmpty) ||
       (isAnyHit && (!nodeSelected || canClear) && (shiftEmpty || !multiSelect)))) {
    // A selected node, or an Alt press on the main column, stays selected alone without add and
    // remove events. The repaint and Change run only if other nodes were deselected (before > 1).
    if (nodeSelected || (altPressed && hit.HitNode && hit.HitColumn == HeaderMainColumn() &&
                         !at.Contains(hiNowhere))) {
      // The node stays selected alone, without a round of events for it.
      Integer before = FSelectionCount;
      InternalClearSelection();
      InternalAddToSelection(hit.HitNode, true);
      if (before > 1) {
        Invalidate();
        Change(nullptr);
      }
    } else {
      ClearSelection();
    }
  }
  // A plain press on an already selected node's label, or any item with grid extensions, marks an
  // edit. HandleMouseUp starts it if the release falls on the focused node.
  if (Focused() && (at.Contains(hiOnItemLabel) || (misc.Contains(toGridExtensions) && at.Contains(hiOnItem))) &&
      nodeSelected && !newColumn && shiftEmpty)
    DoStateChange({tsEditPending});

  // A press that only starts a band on empty space stops here. Focus, selection and drag wait for
  // the band.
  if (!(selection.Contains(toDisableDrawSelection) || isLabelHit || fullRowDrag || !multiSelect ||
        (isCellHit && !at.Contains(hiNowhere))))
    return;
  FLastClickPos = m.Pos();
  // DoFocusChanging may veto the move. In that case neither focus nor selection changes.
  if (isAnyHit && DoFocusChanging(FFocusedNode, hit.HitNode, FFocusedColumn, column)) {
    if (newColumn) {
      InvalidateColumn(FFocusedColumn);
      InvalidateColumn(column);
      FFocusedColumn = column;
    }
    // In dock mode any pending autoscroll is stopped before focus moves.
    if (DragKind() == dkDock) {
      StopTimer(ScrollTimer);
      DoStateChange({}, {tsScrollPending, tsScrolling});
    }
    // The previous focus is kept so a Shift or Ctrl range can run from it after DoFocusNode moves
    // the focus.
    PLazyNode lastFocused = FFocusedNode;
    if (newNode) DoFocusNode(hit.HitNode, false);
    if (multiSelect && !shiftEmpty) {
      HandleClickSelection(lastFocused, hit.HitNode, shift, autoDrag);
    } else {
      // A plain click sets the range anchor that a later Shift click extends from.
      if (shiftEmpty) FRangeAnchor = hit.HitNode;
      if (!GetSelected(hit.HitNode)) AddToSelection(hit.HitNode);
    }
    if (newNode || newColumn) {
      const TVTAutoOptions autoOptions = FOptions->AutoOptions();
      if (FFocusedNode)
        ScrollIntoView(FFocusedNode, selection.Contains(toCenterScrollIntoView),
                       !autoOptions.Contains(toDisableAutoscrollOnFocus) && !selection.Contains(toFullRowSelect));
      DoFocusChange(FFocusedNode, FFocusedColumn);
    }
  }
  // BeginDrag(false) does not start a drag at once. For an OLE drag it only marks one pending, and
  // MouseMove starts it past the threshold.
  if (autoDrag && isAnyHit &&
      (FStates.Contains(tsLeftButtonDown) || FStates.Contains(tsRightButtonDown) ||
       FStates.Contains(tsMiddleButtonDown)))
    BeginDrag(false);
}

void TBaseLazyTree_qn::HandleMouseUp(TMessage& Message, const THitInfo& HitInfo) {
  // Frees the capture a band press may have taken.
  ReleaseCapture();
  // A pending drag of the platform's kind owns the release.
  if (FStates.Contains(tsVCLDragPending)) return;
  if (IsMouseSelecting()) {
    // Ending a band also drops tsToggleFocusedSelection, so the toggle below never follows a band.
    DoStateChange({}, {tsDrawSelPending, tsDrawSelecting, tsToggleFocusedSelection});
    Invalidate();
  }
  // Runs the clear deferred by HandleMouseDown. The focused node keeps its selection if it had it.
  if (FStates.Contains(tsClearPending)) {
    bool wasSelected = GetSelected(FFocusedNode);
    ClearSelection();
    if (wasSelected) AddToSelection(FFocusedNode);
  }
  // The focused node's selection flips only when the release falls on that same node.
  if (FStates.Contains(tsToggleFocusedSelection) && HitInfo.HitNode && HitInfo.HitNode == FFocusedNode) {
    if (GetSelected(HitInfo.HitNode)) RemoveFromSelection(HitInfo.HitNode);
    else AddToSelection(HitInfo.HitNode);
    InvalidateNode(HitInfo.HitNode);
  }
  DoStateChange({}, {tsOLEDragPending, tsOLEDragging, tsClearPending, tsDrawSelPending, tsToggleFocusedSelection,
                     tsScrollPending, tsScrolling});
  StopTimer(ScrollTimer);
  if (FStates.Contains(tsMouseCheckPending)) {
    DoStateChange({}, {tsMouseCheckPending});
    if (PLazyNode node = FCheckNode) {
      // Released outside the item: a change of mind, the box comes back.
      if (HitInfo.HitNode == node && HitInfo.HitPositions.Contains(hiOnItem)) {
        node->CheckState = NormalForm(node->CheckState);
        DoCheckClick(node, FPendingCheckState);
      } else {
        node->CheckState = NormalForm(node->CheckState);
      }
      FCheckNode = nullptr;
      InvalidateNode(node);
    }
  }
  // Unlike HandleMouseDown, this shift state keeps whatever KeysToShiftState makes of the key
  // flags.
  TShiftState shift = KeysToShiftState(Word(TWMMouse(Message).Keys()));
  TLazyTreeColumns* columns = FHeader->Columns();
  // A column click needs the press and the release in the same valid column.
  if (columns->FClickIndex > NoColumn && columns->FClickIndex == HitInfo.HitColumn)
    DoColumnClick(HitInfo.HitColumn, shift);
  if (HitInfo.HitNode) DoNodeClick(HitInfo);
  if (FStates.Contains(tsEditPending)) {
    if (HitInfo.HitNode && HitInfo.HitNode == FFocusedNode && HitInfo.HitPositions.Contains(hiOnItem) &&
        FOptions->MiscOptions().Contains(toEditOnClick) && CanEdit(FFocusedNode, HitInfo.HitColumn)) {
      FEditColumn = FFocusedColumn;
      // The edit waits FEditDelay on EditTimer, so a double click in that time can cancel it in
      // HandleMouseDblClick.
      SetTimer(Handle(), EditTimer, FEditDelay, nullptr);
    } else {
      DoStateChange({}, {tsEditPending});
    }
  }
}

void TBaseLazyTree_qn::HandleMouseDblClick(TMessage& Message, const THitInfo& HitInfo) {
  // shouldEdit starts false when an edit is already running.
  bool shouldEdit = !FStates.Contains(tsEditing) && FOptions->MiscOptions().Contains(toEditOnDblClick);
  // The single-click edit started by the first click of the pair is cancelled.
  if (FStates.Contains(tsEditPending)) {
    StopTimer(EditTimer);
    DoStateChange({}, {tsEditPending});
  }
  bool editEnded = true;
  // If EndEditNode refuses, no click or double-click event fires. shouldEdit was already false
  // because an edit was running.
  if (FStates.Contains(tsEditing)) editEnded = EndEditNode();
  if (editEnded) {
    TShiftState shift = KeysToShiftState(Word(TWMMouse(Message).Keys()));
    const THitPositions& at = HitInfo.HitPositions;
    // Compares with the column of the last press, which is the second press of the double click.
    if (HitInfo.HitColumn == FHeader->Columns()->FClickIndex) DoColumnDblClick(HitInfo.HitColumn, shift);
    if (HitInfo.HitNode) DoNodeDblClick(HitInfo);
    bool resized = false;
    // A double click on a splitter resets a node's height only in a fixed column, with
    // toNodeHeightDblClickResize, and when DoNodeHeightDblClickResize allows it. The node goes
    // back to FDefaultNodeHeight.
    if (at.Contains(hiOnItem) && HitInfo.HitColumn > NoColumn &&
        FHeader->Columns()->IsValidColumn(HitInfo.HitColumn) &&
        FHeader->Columns()->Items(HitInfo.HitColumn)->Options().Contains(coFixed)) {
      PLazyNode node = nullptr;
      if (at.Contains(hiUpperSplitter)) node = GetPreviousVisible(HitInfo.HitNode, true);
      else if (at.Contains(hiLowerSplitter)) node = HitInfo.HitNode;
      if (node && node != FRoot && FOptions->MiscOptions().Contains(toNodeHeightDblClickResize) &&
          DoNodeHeightDblClickResize(node, HitInfo.HitColumn, shift, TWMMouse(Message).Pos())) {
        SetNodeHeight(node, FDefaultNodeHeight);
        UpdateWindow(Handle());
        shouldEdit = false;
        resized = true;
      }
    }
    if (!resized) {
      // A double click on a check box presses it again; the change is applied at the release like
      // a single press.
      if (at.Contains(hiOnItemCheckbox)) {
        if (PressCheckBox(HitInfo)) shouldEdit = false;
      } else if (at.Contains(hiOnItemButton) && HitInfo.HitNode) {
        ToggleNode(HitInfo.HitNode);
        shouldEdit = false;
      } else if (FOptions->MiscOptions().Contains(toToggleOnDblClick) &&
                 (at.Contains(hiOnItemButton) || at.Contains(hiOnItemLabel) || at.Contains(hiOnNormalIcon) ||
                  at.Contains(hiOnStateIcon) || FOptions->SelectionOptions().Contains(toFullRowSelect)) &&
                 HitInfo.HitNode) {
        ToggleNode(HitInfo.HitNode);
        shouldEdit = false;
      }
    }
  }
  // Editing on double click needs the focused node and column under the mouse and CanEdit's
  // consent. It starts through the same EditTimer delay as a click.
  if (shouldEdit && FFocusedNode && HitInfo.HitNode == FFocusedNode && HitInfo.HitColumn == FFocusedColumn &&
      CanEdit(FFocusedNode, HitInfo.HitColumn)) {
    DoStateChange({tsEditPending});
    FEditColumn = FFocusedColumn;
    SetTimer(Handle(), EditTimer, FEditDelay, nullptr);
  }
}

// ---------------------------------------------------------------------------
// Moves: height tracking, drags, panning, hot tracking and the rubber band

void TBaseLazyTree_qn::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FStates.Contains(tsNodeHeightTrackPending)) {
    // The first move makes a press on a splitter a height drag; whatever
    // else was waiting for the mouse is off.
    if (Application) Application->CancelHint();
    StopWheelPanning();
    // Every timer-driven action is stopped, and the incremental search is reset.
    for (UINT_PTR id : {ExpandTimer, EditTimer, HeaderTimer, ScrollTimer, SearchTimer}) StopTimer(id);
    FSearchBuffer.clear();
    FLastSearchNode = nullptr;
    DoStateChange({tsNodeHeightTracking},
                  {tsScrollPending, tsScrolling, tsEditPending, tsOLEDragPending, tsVCLDragPending,
                   tsIncrementalSearching, tsNodeHeightTrackPending});
  }
  // While the band is pending, the selection only changes once its width or height exceeds the
  // drag threshold. With a threshold of 4, a 3×6 band starts. The return keeps hot tracking off
  // until then.
  if (FStates.Contains(tsDrawSelPending)) {
    if (CalculateSelectionRect(X, Y)) {
      InvalidateSelectionBands(false);
      UpdateWindow(Handle());
    }
    TRect band = Ordered(FNewSelRect);
    if (band.Width() > Mouse->DragThreshold() || band.Height() > Mouse->DragThreshold()) {
      // The clear deferred by HandleMouseDown runs once the band really starts.
      if (FStates.Contains(tsClearPending)) {
        DoStateChange({}, {tsClearPending});
        ClearSelection();
      }
      DoStateChange({tsDrawSelecting}, {tsDrawSelPending});
      FFocusedColumn = HeaderMainColumn();
      if (HandleDrawSelection(X, Y)) Invalidate();
    }
    return;
  }
  if (FStates.Contains(tsNodeHeightTracking) && FHeightTrackNode) {
    // The track point is the top-left of the node's display rectangle, and the handler may move
    // it. The new height is Y minus its top: with top 100, Y 130 gives 30, and Y 100 gives 1. A
    // refusal falls through to the moves below.
    TPoint track = FHeightTrackPoint;
    if (DoNodeHeightTracking(FHeightTrackNode, FHeightTrackColumn, FHeader->GetShiftState(), track, TPoint(X, Y))) {
      FHeightTrackPoint = track;
      // A node is never less than one pixel high.
      if (Y <= FHeightTrackPoint.Y) Y = FHeightTrackPoint.Y + 1;
      SetNodeHeight(FHeightTrackNode, Cardinal(Y - FHeightTrackPoint.Y));
      UpdateWindow(Handle());
      return;
    }
  }
  // A move of at least the drag threshold while both panning flags are set drops tsWheelScrolling.
  // The middle release in WMMButtonUp then calls StopWheelPanning.
  if (FStates.Contains(tsWheelPanning) && FStates.Contains(tsWheelScrolling) &&
      (std::abs(X - FLastClickPos.X) >= Mouse->DragThreshold() ||
       std::abs(Y - FLastClickPos.Y) >= Mouse->DragThreshold()))
    DoStateChange({}, {tsWheelScrolling});  // the button is held: panning by dragging
  // A pending OLE drag starts once the mouse moves FDragThreshold from the press point. The drag
  // image is placed from that press point.
  if (FStates.Contains(tsOLEDragPending) &&
      (std::abs(X - FLastClickPos.X) >= FDragThreshold || std::abs(Y - FLastClickPos.Y) >= FDragThreshold)) {
    DoDragging(FLastClickPos);
    return;
  }
  if (CanAutoScroll()) DoAutoScroll(X, Y);
  if (FStates.Contains(tsWheelPanning) || FStates.Contains(tsWheelScrolling)) AdjustPanningCursor(X, Y);
  // Hot tracking and the inherited mouse-move events run only outside band selection.
  if (!IsMouseSelecting()) {
    HandleHotTrack(X, Y);
    inherited::MouseMove(Shift, X, Y);
  } else if (!FStates.Contains(tsScrolling) && CalculateSelectionRect(X, Y)) {
    if (HandleDrawSelection(X, Y)) Invalidate();
    else InvalidateSelectionBands();
    UpdateWindow(Handle());
  }
}

void TBaseLazyTree_qn::InvalidateSelectionBands(bool WithLast) {
  if (!HandleAllocated()) return;
  // The band is kept in tree coordinates. The offset below undoes the one HandleMouseDown applied,
  // which gives client coordinates.
  TRect bands = Ordered(FNewSelRect);
  // Taking in the last band as well erases its outline where the band shrank.
  if (WithLast) UnionRect(bands, bands, Ordered(FLastSelRect));
  // The band's outline is drawn on its edge: take one pixel more.
  bands.Right += 1;
  bands.Bottom += 1;
  OffsetRect(bands, -FEffectiveOffsetX, FOffsetY);
  RECT r = bands;
  InvalidateRect(Handle(), &r, false);
}

void TBaseLazyTree_qn::HandleHotTrack(Integer X, Integer Y) {
  THitInfo hit;
  GetHitTestInfoAt(X, Y, true, hit);
  const THitPositions& at = hit.HitPositions;
  // A node is hot on its label or check box, on the exact button with the explorer theme, or
  // anywhere on its row with full-row select.
  bool hot = at.Contains(hiOnItemLabel) || at.Contains(hiOnItemCheckbox) ||
             (FStates.Contains(tsUseExplorerTheme) && at.Contains(hiOnItemButtonExact)) ||
             (FOptions->SelectionOptions().Contains(toFullRowSelect) && !at.Contains(hiNowhere));
  PLazyNode node = hot ? hit.HitNode : nullptr;
  const TVTPaintOptions paint = FOptions->PaintOptions();
  bool doInvalidate = false;
  // OnHotChange fires on every change of hot node or column, even when no repaint is asked for.
  if (node != FCurrentHotNode || hit.HitColumn != FCurrentHotColumn) {
    doInvalidate = paint.Contains(toHotTrack) || FOptions->MiscOptions().Contains(toCheckSupport);
    PLazyNode old = FCurrentHotNode;
    DoHotChange(old, node);
    if (old && doInvalidate) InvalidateNode(old);
    FCurrentHotNode = node;
    FCurrentHotColumn = hit.HitColumn;
  }
  // Button hover counts only with toHotTrack. The hot node is repainted when that hover flips or
  // the hot node changed.
  bool buttonIsHit = at.Contains(hiOnItemButtonExact) && paint.Contains(toHotTrack);
  if (FCurrentHotNode) {
    if (buttonIsHit != FHotNodeButtonHit || doInvalidate) {
      FHotNodeButtonHit = buttonIsHit;
      InvalidateNode(FCurrentHotNode);
    }
  } else {
    FHotNodeButtonHit = false;
  }
}

void TBaseLazyTree_qn::DoHotChange(PLazyNode Old, PLazyNode New) {
  if (Assigned(OnHotChange)) OnHotChange(this, Old, New);
}

// ---------------------------------------------------------------------------
// Node heights, clicks, cursors, entering and leaving

bool TBaseLazyTree_qn::CanSplitterResizeNode(TPoint P, PLazyNode Node, TColumnIndex Column) {
  // Only a fixed column with toNodeHeightResize allows splitter resizing, and never for the root.
  // The handler may override this result in either direction.
  bool result = FOptions->MiscOptions().Contains(toNodeHeightResize) && Node && Node != FRoot && Column > NoColumn &&
                FHeader->Columns()->IsValidColumn(Column) &&
                FHeader->Columns()->Items(Column)->Options().Contains(coFixed);
  return DoCanSplitterResizeNode(P, Node, Column, result);
}

bool TBaseLazyTree_qn::DoCanSplitterResizeNode(TPoint P, PLazyNode Node, TColumnIndex Column, bool Allowed) {
  if (Assigned(OnCanSplitterResizeNode)) OnCanSplitterResizeNode(this, P, Node, Column, Allowed);
  return Allowed;
}

bool TBaseLazyTree_qn::DoNodeHeightTracking(PLazyNode Node, TColumnIndex Column, TShiftState Shift,
                                            TPoint& TrackPoint, TPoint P) {
  // Tracking is allowed unless the handler refuses, and the handler may move TrackPoint, the top
  // from which the height is measured.
  bool allowed = true;
  if (Assigned(OnNodeHeightTracking)) OnNodeHeightTracking(this, Node, Column, Shift, TrackPoint, P, allowed);
  return allowed;
}

bool TBaseLazyTree_qn::DoNodeHeightDblClickResize(PLazyNode Node, TColumnIndex Column, TShiftState Shift,
                                                  TPoint P) {
  // The reset is allowed unless the handler refuses.
  bool allowed = true;
  if (Assigned(OnNodeHeightDblClickResize)) OnNodeHeightDblClickResize(this, Node, Column, Shift, P, allowed);
  return allowed;
}

void TBaseLazyTree_qn::DoNodeClick(const THitInfo& HitInfo) {
  if (Assigned(OnNodeClick)) OnNodeClick(this, HitInfo);
}

void TBaseLazyTree_qn::DoNodeDblClick(const THitInfo& HitInfo) {
  if (Assigned(OnNodeDblClick)) OnNodeDblClick(this, HitInfo);
}

void TBaseLazyTree_qn::DoGetCursor(TCursor& Cursor) {
  if (Assigned(OnGetCursor)) OnGetCursor(this, Cursor);
}

void TBaseLazyTree_qn::DoMouseEnter() { inherited::MouseEnter(); }

void TBaseLazyTree_qn::DoMouseLeave() { inherited::MouseLeave(); }

// The platform reports the tree's own entering and leaving here (not its
// children's).
void TBaseLazyTree_qn::MouseEnter() { DoMouseEnter(); }

void TBaseLazyTree_qn::MouseLeave() { DoMouseLeave(); }

void TBaseLazyTree_qn::WMSetCursor(TMessage& Message) {
  bool panning = FStates.Contains(tsWheelPanning) || FStates.Contains(tsWheelScrolling);
  // The platform handles the cursor when it is over another window, in design mode, while panning,
  // or when the screen sets a cursor for the whole application.
  if (reinterpret_cast<HWND>(Message.WParam) != Handle() || ComponentState().Contains(csDesigning) || panning ||
      Screen->Cursor() != crDefault) {
    inherited::Dispatch(Message);
    return;
  }
  // The header may claim the cursor first.
  if (FHeader->HandleMessage(Message)) return;
  TCursor cursor = crDefault;
  // The split cursor appears only where a press would start height tracking, by the same splitter
  // and CanSplitterResizeNode rules as HandleMouseDown.
  if (FOptions->MiscOptions().Contains(toNodeHeightResize)) {
    POINT p;
    GetCursorPos(&p);
    ::vcl::ScreenToClient(Handle(), &p);
    THitInfo hit;
    GetHitTestInfoAt(p.X, p.Y, true, hit);
    const THitPositions& at = hit.HitPositions;
    if (at.Contains(hiOnItem) && (at.Contains(hiUpperSplitter) || at.Contains(hiLowerSplitter))) {
      PLazyNode node = at.Contains(hiUpperSplitter) ? GetPreviousVisible(hit.HitNode, true) : hit.HitNode;
      if (CanSplitterResizeNode(TPoint(p.X, p.Y), node, hit.HitColumn)) cursor = crVertSplit;
    }
  }
  // Otherwise the hot cursor shows over a hot node with toHotTrack, falling back to the control's
  // own Cursor.
  if (cursor == crDefault) {
    if (FOptions->PaintOptions().Contains(toHotTrack) && FCurrentHotNode && FHotCursor != crDefault)
      cursor = FHotCursor;
    else
      cursor = Cursor();
  }
  // OnGetCursor has the last word before the cursor is set.
  DoGetCursor(cursor);
  ::vcl::SetCursor(Screen->Cursors(Integer(cursor)));
  // A result of 1 stops further cursor processing for this message.
  Message.Result = 1;
}

void TBaseLazyTree_qn::CMMouseEnter(TMessage& Message) { inherited::Dispatch(Message); }

void TBaseLazyTree_qn::CMMouseLeave(TMessage& Message) {
  // Only a message with LParam zero resets the hint, the autoscroll, the hot node and the header's
  // hover, down and check box marks.
  if (Message.LParam == 0) {
    DoStateChange({}, {tsHint});
    FLastHintRect = TRect();
    // While panning, the scroll state is left running even though the mouse has left.
    if (!FStates.Contains(tsWheelPanning) && !FStates.Contains(tsWheelScrolling)) {
      StopTimer(ScrollTimer);
      DoStateChange({}, {tsScrollPending, tsScrolling});
    }
    if (FCurrentHotNode) {
      PLazyNode old = FCurrentHotNode;
      DoHotChange(old, nullptr);
      if (FOptions->PaintOptions().Contains(toHotTrack) || FOptions->MiscOptions().Contains(toCheckSupport))
        InvalidateNode(old);
      FCurrentHotNode = nullptr;
    }
    FHotNodeButtonHit = false;
    TLazyTreeColumns* columns = FHeader->Columns();
    columns->FDownIndex = NoColumn;
    columns->FHoverIndex = NoColumn;
    columns->FCheckBoxHit = false;
  }
  // Fires OnMouseLeave through MouseLeave.
  inherited::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// Drag start

void TBaseLazyTree_qn::BeginDrag(bool Immediate, Integer Threshold) {
  // A drag of the platform's kind is marked pending and handed to the inherited code.
  // HandleMouseUp then leaves the release to it.
  if (FDragType == dtVCL) {
    DoStateChange({tsVCLDragPending});
    inherited::BeginDrag(Immediate, Threshold);
    return;
  }
  // An OLE drag already pending or running is not started again.
  if (FStates.Contains(tsOLEDragging) || FStates.Contains(tsOLEDragPending)) return;
  // A negative threshold means the system's drag threshold.
  FDragThreshold = Threshold >= 0 ? Threshold : Mouse->DragThreshold();
  if (Immediate) DoDragging(FLastClickPos);
  else DoStateChange({tsOLEDragPending});
}

bool TBaseLazyTree_qn::DoBeforeDrag(PLazyNode Node, TColumnIndex Column) {
  // A drag in manual mode is refused unless OnDragAllowed allows it.
  bool allowed = false;
  if (Assigned(OnDragAllowed)) OnDragAllowed(this, Node, Column, allowed);
  return allowed;
}

void TBaseLazyTree_qn::DoDragging(TPoint P) {
  // The focused node is made selected before the selection is taken, so a drag always carries it.
  DoCancelEdit();
  if (FCurrentHotNode) {
    InvalidateNode(FCurrentHotNode);
    FCurrentHotNode = nullptr;
  }
  if (FFocusedNode && !FFocusedNode->States.Contains(vsSelected)) {
    AddToSelection(FFocusedNode);
    InvalidateNode(FFocusedNode);
  }
  if (HandleAllocated()) UpdateWindow(Handle());
  // The sorted selection is kept in FDragSelection for the whole drag.
  FDragSelection = GetSortedSelection(true);
  DoStateChange({tsOLEDragging}, {tsOLEDragPending, tsClearPending});
  TDragObject* dragObject = nullptr;
  try {
    // A drag object from OnStartDrag is only noted through tsUserDragObject and is then freed.
    DoStartDrag(dragObject);
    if (dragObject) DoStateChange({tsUserDragObject});
    delete dragObject;
    dragObject = nullptr;
    TIntf<IDataObject> data = DragManager()->GetDataObject();
    PrepareDragImage(P, data.get());
    FLastDropMode = dmOnNode;
    FLastDragEffect = DROPEFFECT_NONE;
    DWORD allowed = 0;
    if (FDragOperations.Contains(doCopy)) allowed |= DROPEFFECT_COPY;
    if (FDragOperations.Contains(doMove)) allowed |= DROPEFFECT_MOVE;
    if (FDragOperations.Contains(doLink)) allowed |= DROPEFFECT_LINK;
    // With no drag operation set, all three effects are offered.
    if (allowed == 0) allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    DragAndDrop(allowed, data.get(), FLastDragEffect);
    if (FDragManager) FDragManager->ForceDragLeave();
  } catch (...) {
    delete dragObject;
    if (FDragImage) FDragImage->EndDrag();
    FDragSelection.clear();
    DoStateChange({}, {tsOLEDragging});
    throw;
  }
  // Whatever became of the drag, the source ends it.
  lazytrees_internal::TDeferredError err;
  // The end-drag and delete steps are run through TDeferredError. Their errors are raised only
  // after the drag image, the selection and the dragging flag are cleaned up.
  err.Run([&] {
    TPoint p;
    GetCursorPos(&p);
    if (HandleAllocated()) p = ScreenToClient(p);
    DoEndDrag(this, p.X, p.Y);
  });
  if (FDragImage) FDragImage->EndDrag();
  // A move onto a drop target deletes the dragged nodes only with toAutoDeleteMovedNodes.
  if (FLastDragEffect == DROPEFFECT_MOVE && FOptions->AutoOptions().Contains(toAutoDeleteMovedNodes))
    err.Run([&] { DeleteSelectedNodes(); });
  FDragSelection.clear();
  DoStateChange({}, {tsOLEDragging});
  err.RaiseIfAny();
}

void TBaseLazyTree_qn::DoEndDrag(TObject* Target, Integer X, Integer Y) {
  // DragFinished runs on both ends, a drop here and a cancel below.
  inherited::DoEndDrag(Target, X, Y);
  DragFinished();
}

void TBaseLazyTree_qn::DragCanceled() {
  inherited::DragCanceled();
  DragFinished();
}

// ---------------------------------------------------------------------------
// The rubber band's selection

bool TBaseLazyTree_qn::HandleDrawSelection(Integer, Integer) {
  // The mouse position is not used: the band is read from FNewSelRect and FLastSelRect. The method
  // returns false when the tree is empty or no band is being drawn.
  if (!FRoot || !FRoot->FirstChild || !FStates.Contains(tsDrawSelecting)) return false;
  TRect newRect = Ordered(FNewSelRect), oldRect = Ordered(FLastSelRect);
  ClearTempCache();
  TColumnIndex main = HeaderMainColumn();
  TAlignment alignment = FAlignment;
  TBiDiMode bidi = BiDiMode();
  Integer left = 0, right = ClientWidth();
  TLazyTreeColumns* columns = FHeader->Columns();
  if (FHeader->UseColumns() && columns->IsValidColumn(main)) {
    alignment = columns->Items(main)->Alignment();
    bidi = columns->Items(main)->BiDiMode();
    // Text placement is judged only in the main column, using its bounds, alignment and direction.
    columns->GetColumnBounds(main, left, right);
  }
  bool result = bidi == bdLeftToRight
                    ? CollectSelectedNodesLTR(main, left, right, alignment, oldRect, newRect)
                    : CollectSelectedNodesRTL(main, left, right, alignment, oldRect, newRect);
  PackArray();
  // Nodes collected in the temporary cache are added in one call. The final false is passed on to
  // AddToSelection.
  if (FTempNodeCount > 0) AddToSelection(FTempNodeCache, Integer(FTempNodeCount), false);
  ClearTempCache();
  return result;
}

bool TBaseLazyTree_qn::DrawSelectionHits(PLazyNode Node, Integer RowTop, TColumnIndex MainColumn, Integer NodeLeft,
                                         Integer NodeRight, TAlignment Alignment, bool RTL, const TRect& R) {
  Integer rowBottom = RowTop + Integer(Node->NodeHeight);
  // Rows that do not overlap the band vertically never count.
  if (RowTop >= R.Bottom || rowBottom <= R.Top) return false;
  // Simple band selection takes the whole row on any vertical overlap.
  if (FOptions->SelectionOptions().Contains(toSimpleDrawSelection)) return true;
  const TVTPaintOptions paint = FOptions->PaintOptions();
  // Everything before the text, counted from the column's start edge.
  Integer before = FMargin;
  if (paint.Contains(toFixedIndent)) before += Integer(FIndent);
  else before += Integer(FIndent) * (Integer(GetNodeLevel(Node)) + (paint.Contains(toShowRoot) ? 1 : 0));
  if (FOptions->MiscOptions().Contains(toCheckSupport) && FCheckImages && Node->CheckType != ctNone)
    before += FCheckImages->Width() + 2;
  if (FStateImages && HasImage(Node, ikState, MainColumn)) before += FStateImages->Width() + 2;
  if (FImages && HasImage(Node, ikNormal, MainColumn)) before += GetNodeImageSize(Node).cx + 2;
  // The text may run on over empty neighbours: the following columns
  // left to right, the preceding ones right to left.
  TLazyTreeColumns* columns = FHeader->Columns();
  if (FOptions->AutoOptions().Contains(toAutoSpanColumns) && columns->IsValidColumn(MainColumn)) {
    for (TColumnIndex c = RTL ? columns->GetPreviousVisibleColumn(MainColumn) : columns->GetNextVisibleColumn(MainColumn);
         c > NoColumn && ColumnIsEmpty(Node, c);
         c = RTL ? columns->GetPreviousVisibleColumn(c) : columns->GetNextVisibleColumn(c)) {
      // Empty neighbours widen the text's room on the side it runs toward.
      if (RTL) NodeLeft -= columns->Items(c)->Width();
      else NodeRight += columns->Items(c)->Width();
    }
  }
  Integer textLeft = NodeLeft, textRight = NodeRight;
  if (RTL) textRight -= before;
  else textLeft += before;
  Integer width = DoGetNodeWidth(Node, MainColumn);
  TAlignment physical = RTL ? ChangeBiDiModeAlignment(Alignment) : Alignment;
  // A narrower text is placed by its physical alignment. Example: room [40,200) and width 60,
  // left-justified, give [40,100), so a band from 120 leftward misses it only if it ends before
  // 40.
  if (width < textRight - textLeft) {
    switch (physical) {
      case taRightJustify: textLeft = textRight - width; break;
      case taCenter:
        textLeft += (textRight - textLeft - width) / 2;
        textRight = textLeft + width;
        break;
      default: textRight = textLeft + width; break;
    }
  }
  // The text box and the band must overlap horizontally.
  return textLeft < R.Right && textRight > R.Left;
}

bool TBaseLazyTree_qn::CollectSelectedNodes(TColumnIndex MainColumn, Integer NodeLeft, Integer NodeRight,
                                            TAlignment Alignment, const TRect& OldRect, const TRect& NewRect,
                                            bool RTL) {
  // Ctrl at the band's press toggles nodes instead of setting them.
  bool toggle = FDrawSelShiftState.Contains(ssCtrl);
  // Rows are scanned from the higher of the two bands' tops to the lower of their bottoms, so
  // nodes leaving the band are found too.
  Integer minY = std::min(OldRect.Top, NewRect.Top), maxY = std::max(OldRect.Bottom, NewRect.Bottom);
  Integer rowTop = 0;
  PLazyNode node = GetNodeAt(0, minY, false, rowTop);
  bool result = false;
  while (node) {
    if (!node->States.Contains(vsInitialized)) InitNode(node);
    bool wasInside = DrawSelectionHits(node, rowTop, MainColumn, NodeLeft, NodeRight, Alignment, RTL, OldRect);
    bool isInside = DrawSelectionHits(node, rowTop, MainColumn, NodeLeft, NodeRight, Alignment, RTL, NewRect);
    // Only nodes whose inside state changed are touched, which keeps the selection made before the
    // band. Additions go to the temporary cache, while removals happen at once.
    if (wasInside != isInside) {
      result = true;
      bool selectIt = toggle ? !node->States.Contains(vsSelected) : isInside;
      if (selectIt) InternalCacheNode(node);
      else if (node->States.Contains(vsSelected)) InternalRemoveFromSelection(node);
    }
    rowTop += Integer(node->NodeHeight);
    // The scan stops after the first row that ends below maxY.
    if (rowTop > maxY) break;
    node = GetNextVisible(node, true);
  }
  return result;
}

bool TBaseLazyTree_qn::CollectSelectedNodesLTR(TColumnIndex MainColumn, Integer NodeLeft, Integer NodeRight,
                                               TAlignment Alignment, const TRect& OldRect, const TRect& NewRect) {
  // Both directions share CollectSelectedNodes and differ only in the RTL flag.
  return CollectSelectedNodes(MainColumn, NodeLeft, NodeRight, Alignment, OldRect, NewRect, false);
}

bool TBaseLazyTree_qn::CollectSelectedNodesRTL(TColumnIndex MainColumn, Integer NodeLeft, Integer NodeRight,
                                               TAlignment Alignment, const TRect& OldRect, const TRect& NewRect) {
  return CollectSelectedNodes(MainColumn, NodeLeft, NodeRight, Alignment, OldRect, NewRect, true);
}

}  // namespace qn
