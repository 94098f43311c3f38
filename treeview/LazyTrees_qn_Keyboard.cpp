// The tree at the keyboard, its help chain and the node popup menu.
#include <algorithm>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "treeview/LazyTrees_qn.h"

namespace qn {

// ---------------------------------------------------------------------------
// The node popup menu

TPopupMenu* TBaseLazyTree_qn::DoGetPopupMenu(PLazyNode Node, TColumnIndex Column, TPoint Position) {
  // The menu comes only from OnGetPopupMenu; with no handler there is none. Without a node the
  // handler is asked once, with NoColumn. With a node it is asked for that node and then for each
  // parent in turn, never for the root.
  TPopupMenu* menu = nullptr;
  if (!Assigned(OnGetPopupMenu)) return nullptr;
  bool askParent = true;
  if (!Node) {
    OnGetPopupMenu(this, nullptr, NoColumn, Position, askParent, menu);
    return menu;
  }
  // The walk ends at the first call that sets a menu or clears askParent. Every ancestor is asked
  // with the same Column and Position.
  for (PLazyNode run = Node; run && run != FRoot && !menu && askParent; run = run->Parent)
    OnGetPopupMenu(this, run, Column, Position, askParent, menu);
  return menu;
}

void TBaseLazyTree_qn::DoPopupMenu(PLazyNode Node, TColumnIndex Column, TPoint Position) {
  // Only the node menu is shown here. The tsPopupMenuShown flag set below lets WMContextMenu skip
  // the control's own menu for the request that follows.
  TPopupMenu* menu = DoGetPopupMenu(Node, Column, Position);
  if (!menu) return;
  DoStateChange({tsPopupMenuShown});
  // Stopped before the menu opens, so a pending edit cannot start under it.
  StopTimer(EditTimer);
  menu->SetPopupComponent(this);
  // Position is in client coordinates, and Popup wants screen coordinates.
  TPoint p = ClientToScreen(Position);
  menu->Popup(p.X, p.Y);
}

bool TBaseLazyTree_qn::HasPopupMenu(PLazyNode Node, TColumnIndex Column, TPoint Position) {
  // The control's own menu counts as well. Otherwise the node chain is asked, which runs
  // OnGetPopupMenu just as showing the menu would.
  return PopupMenu() != nullptr || DoGetPopupMenu(Node, Column, Position) != nullptr;
}

// ---------------------------------------------------------------------------
// Keys

bool TBaseLazyTree_qn::DoKeyAction(Word& CharCode, TShiftState& Shift) {
  // The handler may change CharCode and Shift, since both are passed by reference, and WMKeyDown
  // acts on the changed values. Clearing result stops the tree's own handling of the key.
  bool result = true;
  if (Assigned(FOnKeyAction)) FOnKeyAction(this, CharCode, Shift, result);
  return result;
}

// True means the message was handled here; false leaves it to the caller.
bool TBaseLazyTree_qn::KeyboardDispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
      WMKeyDown(Message);
      return true;
    case WM_SYSKEYDOWN:
      // With Alt held the platform reports keys as system keys; of the key
      // table only Shift+Alt+PageUp/PageDown (column pages) wants them. Every
      // other Alt combination stays the platform's (menus, Alt+Space).
      if ((Message.WParam == VK_PRIOR || Message.WParam == VK_NEXT) && GetKeyState(VK_SHIFT) < 0) {
        WMKeyDown(Message);
        return true;
      }
      return false;
    case WM_KEYUP:
      WMKeyUp(Message);
      return true;
    case WM_CHAR:
      WMChar(Message);
      return true;
    case WM_GETDLGCODE:
      WMGetDlgCode(Message);
      return true;
    default:
      return false;
  }
}

void TBaseLazyTree_qn::WMGetDlgCode(TMessage& Message) {
  // Arrows and characters always stay with the tree. Tab stays only when FWantTabs is set;
  // otherwise the dialog manager takes it.
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (FWantTabs) Message.Result |= DLGC_WANTTAB;
}

void TBaseLazyTree_qn::WMKeyDown(TMessage& Message) {
  // The platform's part first: OnKeyDown, which may swallow the key. F1
  // shows the control's help there, unless the tree asks its nodes for a
  // topic itself (below), which falls back to the same help contexts.
  if (DoKeyDown(Message)) return;
  // Plain F1 shows help directly, and DefaultHandler is skipped then. With FOnGetHelpContext
  // assigned, KeyOther's VK_F1 case calls KeyShowHelp instead.
  if (Message.WParam == VK_F1 && !Assigned(FOnGetHelpContext) && KeyboardStateToShiftState().Empty())
    InvokeHelp();
  else DefaultHandler(Message);

  Word charCode = Word(Message.WParam);
  // Shift is read from the key data in LParam, while the F1 test above reads the current keyboard
  // state.
  TShiftState shift = KeyDataToShiftState(Integer(Message.LParam));
  if (!DoKeyAction(charCode, shift)) return;

  // Any key other than Space cancels a check that Space has pressed but not yet released.
  if (FStates.Contains(tsKeyCheckPending) && charCode != VK_SPACE) DropKeyCheck();

  // VK_PRIOR to VK_DOWN is the contiguous run PageUp, PageDown, End, Home, Left, Up, Right, Down.
  // In an empty tree these keys go to KeyOther instead.
  bool navigation = charCode == VK_BACK || charCode == VK_TAB || (charCode >= VK_PRIOR && charCode <= VK_DOWN);
  if (navigation && FRoot->ChildCount > 0) KeyNavigate(charCode, shift);
  else KeyOther(charCode, shift, Message.LParam);
}

// Turns the pressed check image back to its normal form, looked up by the current state, without
// applying FPendingCheckState.
void TBaseLazyTree_qn::DropKeyCheck() {
  DoStateChange({}, {tsKeyCheckPending});
  if (!FCheckNode) return;
  FCheckNode->CheckState = NormalCheckStates[Integer(FCheckNode->CheckState)];
  RepaintNode(FCheckNode);
  FCheckNode = nullptr;
}

void TBaseLazyTree_qn::KeyNavigate(Word CharCode, TShiftState Shift) {
  // The key first moves the focus. Afterwards the selection is rebuilt from lastFocused, the new
  // FFocusedNode and FRangeAnchor.
  const TVTSelectionOptions selection = FOptions->SelectionOptions();
  const TVTMiscOptions misc = FOptions->MiscOptions();
  const bool multiSelect = selection.Contains(toMultiSelect);
  const bool grid = misc.Contains(toGridExtensions);
  const bool extendedFocus = selection.Contains(toExtendedFocus);
  const bool editing = IsEditing();
  const bool ctrl = Shift.Contains(ssCtrl);
  TLazyTreeColumns* columns = FHeader->Columns();

  // Shift extends the selection only in multi-select mode and never while a node is being edited.
  const bool extendSelection = Shift.Contains(ssShift) && multiSelect && !editing;
  // Page, Home and End reselect the whole range between the old and new focus. Shift+Left may also
  // turn this on below.
  bool rangeSelect = extendSelection && !editing &&
                     (CharCode == VK_PRIOR || CharCode == VK_NEXT || CharCode == VK_END || CharCode == VK_HOME);
  // After the move the selection collapses to the focused node when no modifier is held, in grid
  // mode without Shift, in single-select mode, and for Backspace and Tab.
  const bool clearPending = Shift.Empty() || (grid && !Shift.Contains(ssShift)) || !multiSelect ||
                            CharCode == VK_BACK || CharCode == VK_TAB;
  // Taken before the move: a range change, or clearing several selected nodes, needs a repaint of
  // the whole control.
  const bool needInvalidate = rangeSelect || FSelectionCount > 1;
  PLazyNode lastFocused = FFocusedNode;
  // With a modifier held and nothing focused, the range starts at the first visible node.
  if (!lastFocused && !Shift.Empty()) lastFocused = GetFirstVisible(nullptr, true);
  // With no anchor, the first selected node is used, or else the first node.
  if (!FRangeAnchor) {
    FRangeAnchor = GetFirstSelected();
    if (!FRangeAnchor) FRangeAnchor = GetFirst();
  }
  // Under right-to-left alignment, dir flips the horizontal scroll direction.
  const Integer dir = UseRightToLeftAlignment() ? -1 : 1;

  switch (CharCode) {
    case VK_BACK:
      // Backspace during incremental search goes to the search through WMChar. Otherwise the focus
      // moves to the parent, never onto the root.
      if (FStates.Contains(tsIncrementalSearching)) DoStateChange({tsIncrementalSearchPending});
      else if (FFocusedNode && FFocusedNode->Parent != FRoot) SetFocusedNode(FFocusedNode->Parent);
      break;
    case VK_TAB:
      // Without extended focus the dialog manager moves the input focus
      // (unless WantTabs keeps the key here, where it then does nothing).
      if (extendedFocus && FHeader->UseColumns()) KeyTab(Shift.Contains(ssShift));
      break;
    case VK_PRIOR:
    case VK_NEXT: {
      const bool up = CharCode == VK_PRIOR;
      // Shift+Ctrl scrolls sideways by one client width. Shift+Alt pages columns; KeyboardDispatch
      // lets that key through as a system key. Ctrl alone scrolls vertically by one client height.
      // With nothing focused, the first or last visible node takes the focus.
      if (Shift == TShiftState{ssShift, ssCtrl}) SetOffsetX(FOffsetX + (up ? 1 : -1) * ClientWidth());
      else if (Shift == TShiftState{ssShift, ssAlt}) KeyPageColumns(up);
      else if (ctrl) SetOffsetY(FOffsetY + (up ? 1 : -1) * ClientHeight());
      else if (!FFocusedNode) SetFocusedNode(up ? GetFirstVisible(nullptr, true) : GetLastVisible(nullptr, true));
      else {
        // A page up counts each node it reaches and tests with the node it
        // stands on; a page down counts each node it leaves.
        PLazyNode node = FFocusedNode;
        // Example: ClientHeight 100, nodes 20 high, page down. The sums tested are 20, 40, 60 and
        // 80, and each lets the focus advance. At 100 the loop stops, four nodes further down. The
        // first or last visible node also ends the walk.
        Integer sum = 0;
        for (;;) {
          PLazyNode step = up ? GetPreviousVisible(node, true) : GetNextVisible(node, true);
          if (!step || ClientHeight() <= sum + Integer(GetNodeHeight(node))) break;
          if (up) {
            node = step;
            sum += Integer(GetNodeHeight(node));
          } else {
            sum += Integer(GetNodeHeight(node));
            node = step;
          }
        }
        SetFocusedNode(node);
      }
      break;
    }
    case VK_HOME:
    case VK_END:
      KeyHomeEnd(CharCode, Shift);
      break;
    case VK_LEFT:
    case VK_RIGHT: {
      const bool left = CharCode == VK_LEFT;
      if (ctrl) {
        // Ctrl+Left/Right scrolls by the columns' scroll width, in the mirrored direction under
        // right-to-left.
        SetOffsetX(FOffsetX + (left ? dir : -dir) * columns->GetScrollWidth());
      } else if (extendedFocus && grid) {
        // In grid mode with extended focus, the focus moves between visible columns; at either
        // edge it stays where it is.
        TColumnIndex c = left ? columns->GetPreviousVisibleColumn(FFocusedColumn, true)
                              : columns->GetNextVisibleColumn(FFocusedColumn, true);
        if (c > NoColumn) SetFocusedColumn(c);
      } else if (FFocusedNode && FFocusedNode->States.Contains(vsHasChildren) && Shift.Empty() &&
                 FFocusedNode->States.Contains(vsExpanded) == left) {
        // Matches Left on an expanded node, which collapses it, and Right on a collapsed one,
        // which expands it. Both only without modifiers.
        ToggleNode(FFocusedNode);
      } else if (!FFocusedNode) {
        SetFocusedNode(GetFirstVisible(nullptr, true));
      } else if (left) {
        // Left on a collapsed node or a leaf goes to the parent. With Shift, a node that is not
        // the first child reselects the range. A first child is dropped when CompareNodePositions
        // puts the parent after the anchor.
        PLazyNode parent = FFocusedNode->Parent;
        if (parent != FRoot) {
          if (extendSelection) {
            if (FFocusedNode->Index > 0) rangeSelect = true;
            else if (CompareNodePositions(parent, FRangeAnchor) > 0) RemoveFromSelection(FFocusedNode);
          }
          SetFocusedNode(parent);
        }
      } else if (PLazyNode child = GetFirstVisibleChild(FFocusedNode)) {
        // Right on an expanded node goes to its first visible child. With Shift, the node left is
        // dropped when that child comes before the anchor.
        if (extendSelection && CompareNodePositions(child, FRangeAnchor) < 0) RemoveFromSelection(FFocusedNode);
        SetFocusedNode(child);
      }
      break;
    }
    case VK_UP:
    case VK_DOWN: {
      const bool up = CharCode == VK_UP;
      if (ctrl) {
        // Ctrl+Up/Down scrolls by one default node height and leaves the focus alone.
        SetOffsetY(FOffsetY + (up ? 1 : -1) * Integer(FDefaultNodeHeight));
        break;
      }
      PLazyNode target = FFocusedNode ? (up ? GetPreviousVisible(FFocusedNode, true) : GetNextVisible(FFocusedNode, true))
                                      : (up ? GetLastVisible(nullptr, true) : GetFirstVisible(nullptr, true));
      // At the first or last visible node nothing moves; the focused node is only repainted.
      if (!target) {
        if (FFocusedNode) InvalidateNode(FFocusedNode);
        break;
      }
      // Any edit in progress ends before the focus moves.
      EndEditNode();
      if (extendSelection && FFocusedNode) {
        // Moving back towards the anchor gives up the node just left.
        Integer side = CompareNodePositions(lastFocused, FRangeAnchor);
        if (up ? side > 0 : side < 0) RemoveFromSelection(FFocusedNode);
      }
      // A negative focused column becomes the header's main column.
      if (FFocusedColumn < 0) FFocusedColumn = HeaderMainColumn();
      SetFocusedNode(target);
      break;
    }
    default:
      break;
  }

  bool cleared = false;
  // Clearing is skipped only when the focus stayed put and exactly one node is selected. A cleared
  // selection gets the focused node added back.
  if (clearPending && (lastFocused != FFocusedNode || FSelectionCount != 1)) {
    ClearSelection();
    cleared = true;
  }
  // Only an unmodified key moves the anchor to the focus. The level is -1 when nothing is focused.
  if (Shift.Empty()) {
    FRangeAnchor = FFocusedNode;
    FLastSelectionLevel = FFocusedNode ? Integer(GetNodeLevel(FFocusedNode)) : -1;
  }
  if (FFocusedNode) {
    // Toggles every node between the old focus and the new one.
    if (rangeSelect && lastFocused) ToggleSelection(lastFocused, FFocusedNode);
    if (cleared || FFocusedNode != lastFocused) AddToSelection(FFocusedNode);
  }
  if (needInvalidate) Invalidate();
}

void TBaseLazyTree_qn::KeyTab(bool Backward) {
  // Moves through visible columns and wraps to the previous or next visible node, entering at its
  // last or first column. Columns that DoFocusChanging refuses are skipped. When the nodes run
  // out, the focus stays unchanged.
  TLazyTreeColumns* columns = FHeader->Columns();
  auto step = [&](TColumnIndex c) {
    return Backward ? columns->GetPreviousVisibleColumn(c, true) : columns->GetNextVisibleColumn(c, true);
  };
  PLazyNode node = FFocusedNode;
  TColumnIndex column;
  if (node) {
    // At the last column this step gives NoColumn, so the loop below moves on to the next node.
    column = step(FFocusedColumn);
  } else {
    node = Backward ? GetLastVisible(nullptr, true) : GetFirstVisible(nullptr, true);
    column = Backward ? columns->GetLastVisibleColumn(true) : columns->GetFirstVisibleColumn(true);
  }
  while (node) {
    while (column > NoColumn && !DoFocusChanging(FFocusedNode, node, FFocusedColumn, column)) column = step(column);
    if (column > NoColumn) {
      SetFocusedNodeAndColumn(node, column);
      return;
    }
    node = Backward ? GetPreviousVisible(node, true) : GetNextVisible(node, true);
    column = Backward ? columns->GetLastVisibleColumn(true) : columns->GetFirstVisibleColumn(true);
  }
}

void TBaseLazyTree_qn::KeyPageColumns(bool Backward) {
  // Without a focused column, the first visible column takes the focus.
  TLazyTreeColumns* columns = FHeader->Columns();
  TColumnIndex column;
  if (FFocusedColumn <= NoColumn) {
    column = columns->GetFirstVisibleColumn();
  } else {
    // Move by what fits beside the fixed columns, never onto a fixed one.
    Integer width = columns->GetVisibleFixedWidth();
    // Example: ClientWidth 300, fixed columns 100 wide, columns 80 wide. The tests are 180 and
    // 260, which both advance, then 340, which stops. The focus moves two columns.
    column = FFocusedColumn;
    for (;;) {
      TColumnIndex next =
          Backward ? columns->GetPreviousVisibleColumn(column) : columns->GetNextVisibleColumn(column);
      if (next < 0 || ClientWidth() <= width + columns->Items(column)->Width() ||
          columns->Items(next)->Options().Contains(coFixed))
        break;
      width += columns->Items(column)->Width();
      column = next;
    }
  }
  SetFocusedColumn(column);
}

void TBaseLazyTree_qn::KeyHomeEnd(Word CharCode, TShiftState Shift) {
  // forward is true for Home when left-to-right and for End when right-to-left. The column is the
  // first one from that edge that DoFocusChanging accepts for the current node.
  const bool rtl = UseRightToLeftAlignment();
  const bool forward = (CharCode == VK_HOME) != rtl;
  const TVTMiscOptions misc = FOptions->MiscOptions();
  const bool grid = misc.Contains(toGridExtensions);
  TLazyTreeColumns* columns = FHeader->Columns();
  PLazyNode node = forward ? GetFirstVisible(nullptr, true) : GetLastVisible(nullptr, true);
  TColumnIndex column = NoColumn;
  if (FHeader->UseColumns()) {
    column = forward ? columns->GetFirstVisibleColumn() : columns->GetLastVisibleColumn();
    while (column > NoColumn && !DoFocusChanging(FFocusedNode, FFocusedNode, FFocusedColumn, column))
      column = forward ? columns->GetNextVisibleColumn(column) : columns->GetPreviousVisibleColumn(column);
  }
  // No column is taken when the search ends below NoColumn.
  if (column < NoColumn) return;
  if (Shift == TShiftState{ssCtrl} && !grid) {
    // Scrolls to the start or end without moving the focus.
    ScrollIntoView(node, FOptions->SelectionOptions().Contains(toCenterScrollIntoView),
                   !FOptions->AutoOptions().Contains(toDisableAutoscrollOnFocus));
    SetOffsetX(CharCode == VK_HOME && !rtl ? 0 : -2147483647);
    return;
  }
  // In grid mode, Home/End without Ctrl moves only the column. With full-row selection the column
  // is left alone.
  if (!grid || Shift.Contains(ssCtrl)) SetFocusedNode(node);
  if (grid && !FOptions->SelectionOptions().Contains(toFullRowSelect)) SetFocusedColumn(column);
}

void TBaseLazyTree_qn::KeyOther(Word CharCode, TShiftState Shift, LPARAM KeyData) {
  // The signs of the main keyboard act like the keypad's: whatever key
  // gives "*", "+", "-" or "/" (Ctrl left out, so Ctrl+Shift+= is a plus).
  Byte keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0;
  keys[VK_LCONTROL] = 0;
  keys[VK_RCONTROL] = 0;
  WORD chars[2] = {};
  // Only a key that yields exactly one character is remapped.
  if (ToAscii(CharCode, UINT((KeyData >> 16) & 0xFF), keys, chars, 0) == 1) {
    switch (chars[0]) {
      case '*': CharCode = VK_MULTIPLY; break;
      case '+': CharCode = VK_ADD; break;
      case '-': CharCode = VK_SUBTRACT; break;
      case '/': CharCode = VK_DIVIDE; break;
      default: break;
    }
  }

  const bool searching = FStates.Contains(tsIncrementalSearching);
  const bool ctrl = Shift.Contains(ssCtrl);
  const bool reverseHotKey = FOptions->MiscOptions().Contains(toReverseFullExpandHotKey);
  // Marks the next WM_CHAR for incremental search; WMChar consumes the flag.
  auto searchKey = [this] { DoStateChange({tsIncrementalSearchPending}); };
  switch (CharCode) {
    case VK_MULTIPLY:
      if (searching) searchKey();
      else if (FFocusedNode) FullExpand(FFocusedNode);
      break;
    // Ctrl+Shift+plus expands the whole tree unless the reverse option is set. Every other
    // Ctrl+plus auto-fits the columns. Plain plus expands a collapsed focused node.
    case VK_ADD:
      if (searching) searchKey();
      else if (ctrl) {
        if (!reverseHotKey && Shift.Contains(ssShift)) FullExpand(nullptr);
        else FHeader->AutoFitColumns(true, smaUseColumnOption, -1, -1);
      } else if (FFocusedNode && !FFocusedNode->States.Contains(vsExpanded)) ToggleNode(FFocusedNode);
      break;
    // Mirrors plus: full collapse, restoring the columns, or collapsing the focused node.
    case VK_SUBTRACT:
      if (searching) searchKey();
      else if (ctrl) {
        if (!reverseHotKey && Shift.Contains(ssShift)) FullCollapse(nullptr);
        else FHeader->RestoreColumns();
      } else if (FFocusedNode && FFocusedNode->States.Contains(vsExpanded)) ToggleNode(FFocusedNode);
      break;
    case VK_DIVIDE:
      if (searching) searchKey();
      else if (FFocusedNode) FullCollapse(FFocusedNode);
      break;
    case VK_ESCAPE:
      // Escape first ends a rubber-band selection; only without one does it cancel an edit.
      if (IsMouseSelecting()) {
        DoStateChange({}, {tsDrawSelPending, tsDrawSelecting});
        Invalidate();
      } else if (IsEditing()) {
        CancelEditNode();
      }
      break;
    case VK_SPACE:
      // Space presses the check on a node that has a check box; otherwise it goes to the search.
      if (FOptions->MiscOptions().Contains(toCheckSupport) && FFocusedNode && FFocusedNode->CheckType != ctNone)
        KeySpaceDown();
      else searchKey();
      break;
    case VK_APPS:
      if (FFocusedNode) {
        // The menu opens at the middle of the focused cell's text.
        TRect r = GetDisplayRect(FFocusedNode, FFocusedColumn, true);
        Integer width = DoGetNodeWidth(FFocusedNode, FFocusedColumn, nullptr);
        if (FHeader->Columns()->IsValidColumn(FFocusedColumn))
          width = std::min(width, FHeader->Columns()->Items(FFocusedColumn)->Width());
        else width = std::min(width, ClientWidth());
        DoPopupMenu(FFocusedNode, FFocusedColumn, TPoint(r.Left + width / 2, (r.Top + r.Bottom) / 2));
      }
      break;
    case 'A':
      // The letter's key code only: 0x61, its lower-case character code,
      // is the keypad's 1 among key codes.
      if (ctrl) SelectAll(true);
      else searchKey();
      break;
    case VK_F1:
      // Reached with any modifiers, unlike the plain-F1 path in WMKeyDown.
      if (Assigned(FOnGetHelpContext)) KeyShowHelp();
      break;
    case VK_F2:
      // F2 edits only without modifiers and only when CanEdit allows it for the focused cell.
      if (Shift.Empty() && FFocusedNode && CanEdit(FFocusedNode, FFocusedColumn)) {
        FEditColumn = FFocusedColumn;
        DoEdit();
      }
      break;
    default:
      // Any other code from 32 up, without Ctrl or Alt, starts or continues the search.
      if (!ctrl && !Shift.Contains(ssAlt) && CharCode >= 32) searchKey();
      break;
  }
}

void TBaseLazyTree_qn::KeySpaceDown() {
  // A check that is pressed already (by the key or the mouse) stays as it
  // is; a disabled node takes no check.
  if (FStates.Contains(tsKeyCheckPending) || FStates.Contains(tsMouseCheckPending) ||
      FFocusedNode->States.Contains(vsDisabled))
    return;
  TCheckState next = DetermineNextCheckState(FFocusedNode->CheckType, FFocusedNode->CheckState);
  // DoChecking may refuse the change, and then nothing is pressed.
  if (!DoChecking(FFocusedNode, next)) return;
  DoStateChange({tsKeyCheckPending});
  FCheckNode = FFocusedNode;
  FPendingCheckState = next;
  FCheckNode->CheckState = PressedCheckStates[Integer(FCheckNode->CheckState)];
  RepaintNode(FCheckNode);
}

void TBaseLazyTree_qn::KeyShowHelp() {
  // The innermost node with a topic, else the tree or the nearest parent
  // control with one.
  THelpContext context = 0;
  // Column 0 is used when no column has the focus.
  TColumnIndex column = FFocusedColumn > NoColumn ? FFocusedColumn : 0;
  for (PLazyNode run = FFocusedNode; run && run != FRoot && context == 0; run = run->Parent)
    FOnGetHelpContext(this, run, column, context);
  // The tree's own HelpContext comes first, then each parent control's in turn. With no context
  // found, no help is shown.
  for (TControl* c = this; c && context == 0; c = c->Parent()) context = c->HelpContext();
  if (context != 0 && Application) Application->HelpContext(context);
}

void TBaseLazyTree_qn::WMKeyUp(TMessage& Message) {
  if (!DoKeyUp(Message)) DefaultHandler(Message);
  switch (Message.WParam) {
    case VK_TAB:
      // A Tab that has moved focus into the tree leaves a node focused.
      EnsureNodeFocused();
      break;
    case VK_SPACE:
      if (FStates.Contains(tsKeyCheckPending)) {
        // Applied on release only while the pressed node still has the
        // focus; otherwise it goes back to its normal form.
        if (FCheckNode && FCheckNode == FFocusedNode) {
          PLazyNode node = FCheckNode;
          DoStateChange({}, {tsKeyCheckPending});
          FCheckNode = nullptr;
          // The normal form is restored before DoCheckClick applies the stored state.
          node->CheckState = NormalCheckStates[Integer(node->CheckState)];
          DoCheckClick(node, FPendingCheckState);
          InvalidateNode(node);
        } else {
          DropKeyCheck();
        }
      }
      break;
    default:
      break;
  }
}

void TBaseLazyTree_qn::WMChar(TMessage& Message) {
  // The flag belongs to the key just pressed, so only one character reaches the search. The
  // character still goes on to DoKeyPress.
  if (FStates.Contains(tsIncrementalSearchPending)) {
    HandleIncrementalSearch(Word(Message.WParam));
    DoStateChange({}, {tsIncrementalSearchPending});
  }
  if (!DoKeyPress(Message)) DefaultHandler(Message);
}

}  // namespace qn
