// The label, the check box, the radio button and the group box.
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Themes.h"

namespace vcl {

namespace {
// Measured on a DC of the screen: the control may have no window yet.
Integer LineHeight(TFont* Font) {
  // The font is selected into the screen DC only for the measurement, and the previous object is
  // put back before the DC is released; tmHeight is the font's cell height.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font->Handle());
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}
}  // namespace

// ---------------------------------------------------------------------------
// TCustomLabel

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // A label answers presses like any control: OnClick, OnDblClick, and the
  // pointer held from press to release.
  FControlStyle = FControlStyle + TControlStyle{csReplicatable, csCaptureMouse, csClickEvents, csDoubleClicks};
  // These 65 by 17 bounds last only until the next line, whose AdjustBounds fits the label to its
  // caption; while a form file is loading, AdjustBounds returns at once and Loaded does the
  // fitting.
  SetBounds(0, 0, 65, 17);
  SetAutoSize(true);
}

// Alignment moves the text inside the label but not its measured size, so unlike word wrap and
// accelerator display it needs no AdjustBounds.
void TCustomLabel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

// Whether ampersands are prefixes or literal characters changes the measured width, so the label
// is refitted.
void TCustomLabel::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

// The free notification makes Notification clear FFocusControl when that control is destroyed; the
// old control's registration is removed first so it stops notifying this label.
void TCustomLabel::SetFocusControl(TWinControl* Value) {
  if (FFocusControl == Value) return;
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::SetAutoSize(bool Value) {
  inherited::SetAutoSize(Value);
  AdjustBounds();
}

// The align table is indexed by FAlignment's ordinal in the order left, right, centre; callers add
// DT_CALCRECT when they only measure.
UINT TCustomLabel::DrawTextFlags() const {
  static const UINT align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  UINT f = DT_EXPANDTABS | align[size_t(FAlignment)];
  f |= FWordWrap ? DT_WORDBREAK : 0;
  if (!FShowAccelChar) f |= DT_NOPREFIX;
  return f;
}

// Draws on the label's own canvas DC, with the canvas font matched to the control's font before
// the HDC overload selects that font.
void TCustomLabel::DoDrawText(TRect& Rect, UINT Flags) {
  HDC dc = Canvas()->Handle();
  Canvas()->Font()->Assign(Font());
  DoDrawText(dc, Rect, Flags);
}

// Shared by painting and by AdjustBounds, which passes a screen DC; with DT_CALCRECT, DrawTextW
// writes the measured size into r instead of drawing, and Rect receives it.
void TCustomLabel::DoDrawText(HDC dc, TRect& Rect, UINT Flags) {
  // With prefixes shown, a lone ampersand draws nothing, so it is measured as a space too and the
  // label keeps one line's height.
  String text = Caption();
  // An empty caption still measures one line.
  if ((Flags & DT_CALCRECT) && (text.empty() || (FShowAccelChar && text == u"&"))) text = u" ";
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  SetBkMode(dc, TRANSPARENT);
  RECT r = Rect;
  // The highlight copy goes one pixel down and right first, then the shadow-coloured text is drawn
  // over it at the given place, so the highlight shows only as an edge; measuring skips this.
  if (!Enabled() && !(Flags & DT_CALCRECT)) {
    // Embossed, as disabled text is drawn everywhere else.
    RECT hi = r;
    OffsetRect(hi, 1, 1);
    SetTextColor(dc, ColorToColorRef(clBtnHighlight));
    DrawTextW(dc, text.c_str(), int(text.size()), &hi, Flags);
    SetTextColor(dc, ColorToColorRef(clBtnShadow));
  } else {
    SetTextColor(dc, ColorToColorRef(Font()->Color()));
  }
  DrawTextW(dc, text.c_str(), int(text.size()), &r, Flags);
  SelectObject(dc, old);
  // With DT_CALCRECT this hands the measured rectangle back to the caller.
  Rect = r;
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  TRect client(0, 0, Width(), Height());
  // A transparent label leaves the background as it is and draws only the text.
  if (!FTransparent) {
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    c->FillRect(client);
  }
  TRect r = client;
  UINT flags = DrawTextFlags();
  // For centre and bottom layout the text is measured at the client width and shifted by the spare
  // height: a label 17 high with text 13 high gives dy 4, so tlCenter moves it down 2 and tlBottom
  // 4; text taller than the label gives a negative dy and moves up.
  if (FLayout != tlTop) {
    TRect calc = client;
    DoDrawText(calc, flags | DT_CALCRECT);
    Integer dy = client.Height() - calc.Height();
    r.Top += FLayout == tlBottom ? dy : dy / 2;
  }
  DoDrawText(r, flags);
}

// AdjustBounds returns early while csLoading is set, so this is the first fitting of a streamed
// label.
void TCustomLabel::Loaded() {
  inherited::Loaded();
  // Sized to the caption in the font it ended with, not the size stored.
  AdjustBounds();
}

// A right edge of 0 lets DT_CALCRECT widen the rectangle to the single-line text; with word wrap
// the current width is the right edge, so lines break at it and only the height is found.
void TCustomLabel::AdjustBounds() {
  if (!AutoSize() || ComponentState().Contains(csLoading)) return;
  TRect r(0, 0, FWordWrap ? Width() : 0, 0);
  // Measured on a DC of the screen: the label may have no parent yet.
  HDC screen = GetDC(nullptr);
  DoDrawText(screen, r, DrawTextFlags() | DT_CALCRECT);
  ReleaseDC(nullptr, screen);
  // Wrapped text keeps the width it was given and takes the height it needs.
  if (FWordWrap) {
    SetFittedBounds(Left(), Top(), Width(), r.Height());
    return;
  }
  // The text keeps the side it is aligned to, by the width the label takes:
  // anchored on both sides, that is the text's stretched by the parent's
  // change.
  const Integer was = Width();
  SetFittedBounds(Left(), Top(), r.Width(), r.Height());
  // Width() is read after the first resize, so the shift uses the width actually applied: a
  // right-justified label 100 wide at Left 10 whose text measures 60 ends 60 wide at Left 50,
  // keeping its right edge at 110; centred, it moves to Left 30.
  Integer x = Left();
  if (FAlignment == taRightJustify) x += was - Width();
  else if (FAlignment == taCenter) x += (was - Width()) / 2;
  if (x != Left()) SetFittedBounds(x, Top(), r.Width(), r.Height());
}

void TCustomLabel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // The inherited handler runs first so the new caption or font is in place before the label is
    // refitted and repainted.
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      inherited::Dispatch(Message);
      AdjustBounds();
      Invalidate();
      return;
    // A label never takes focus itself: its accelerator hands focus to FFocusControl and sets
    // Result 1 to mark the character used; otherwise the message goes on to the inherited handler.
    case CM_DIALOGCHAR: {
      TWMKey key(Message);
      if (FFocusControl && Enabled() && FShowAccelChar && IsAccel(key.CharCode(), Caption()) &&
          FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        Message.Result = 1;
        return;
      }
      break;
    }
    default: break;
  }
  inherited::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// TButtonControl

namespace {
constexpr Integer kMark = 13;  // the check box's square, the radio's circle
}  // namespace

TButtonControl::TButtonControl(TComponent* AOwner) : TCustomControl(AOwner) {
  // No csClickEvents: the state change is the click and fires OnClick.
  FControlStyle = TControlStyle{csSetCaption, csCaptureMouse};
  SetTabStop(true);
  SetParentColor(true);
}

// Only left or right are accepted; taCenter throws before any state changes.
void TButtonControl::SetAlignment(TLeftRight Value) {
  if (Value == taCenter) throw EInvalidOperation(u"A button's caption is left or right of its mark");
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TButtonControl::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  Invalidate();
}

// The mark is centred vertically and sits at the left edge when the caption is to its right, else
// at the right edge; a control 17 high gives top 2, so the mark spans rows 2 to 15.
TRect TButtonControl::MarkRect() {
  Integer top = (Height() - kMark) / 2;
  Integer left = FAlignment == taRightJustify ? 0 : Width() - kMark;
  return TRect(left, top, left + kMark, top + kMark);
}

// FPressed is only the pushed look; the check state changes only through Toggle or the state
// setters.
void TButtonControl::SetPressed(bool Value) {
  if (FPressed == Value) return;
  FPressed = Value;
  Invalidate();
}

void TButtonControl::Paint() {
  TCanvas* c = Canvas();
  HDC dc = c->Handle();
  TRect client(0, 0, Width(), Height());
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  c->FillRect(client);
  TRect mark = MarkRect();
  TCheckBoxState state = DrawnState();
  bool hot = FMouseDown && FPressed;
  TThemeServices* themes = ThemeServices();
  bool themed = false;
  if (themes->Enabled()) {
    TThemedButton b;
    if (IsRadio()) {
      bool on = state == cbChecked;
      b = !Enabled() ? (on ? tbRadioButtonCheckedDisabled : tbRadioButtonUncheckedDisabled)
          : FPressed ? (on ? tbRadioButtonCheckedPressed : tbRadioButtonUncheckedPressed)
                     : (on ? tbRadioButtonCheckedNormal : tbRadioButtonUncheckedNormal);
    } else {
      // Each state's look is reached by offset from its Normal part: 3 when disabled, 2 when
      // pressed; a grayed, pressed box uses tbCheckBoxMixedNormal + 2.
      int base = state == cbChecked ? int(tbCheckBoxCheckedNormal)
                 : state == cbGrayed ? int(tbCheckBoxMixedNormal)
                                     : int(tbCheckBoxUncheckedNormal);
      b = TThemedButton(base + (!Enabled() ? 3 : FPressed ? 2 : hot ? 1 : 0));
    }
    // DrawElement's result decides whether the classic DrawFrameControl below draws the mark
    // instead.
    themed = themes->DrawElement(dc, themes->GetElementDetails(b), mark);
  }
  if (!themed) {
    RECT m = mark;
    // A grayed check box uses the three-state frame with DFCS_CHECKED, which draws the mixed look;
    // every state but unchecked sets DFCS_CHECKED.
    UINT s = (IsRadio() ? DFCS_BUTTONRADIO : state == cbGrayed ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK) |
             (state != cbUnchecked ? DFCS_CHECKED : 0) | (FPressed ? DFCS_PUSHED : 0) |
             (Enabled() ? 0 : DFCS_INACTIVE);
    DrawFrameControl(dc, &m, DFC_BUTTON, s);
  }
  // The caption beside the mark.
  TRect text = FAlignment == taRightJustify ? TRect(mark.Right + 4, 0, Width(), Height())
                                            : TRect(0, 0, mark.Left - 4, Height());
  c->Font()->Assign(Font());
  HGDIOBJ old = SelectObject(dc, c->Font()->Handle());
  SetBkMode(dc, TRANSPARENT);
  String caption = Caption();
  // DT_VCENTER works only with DT_SINGLELINE; the caption is aligned toward the mark, DT_LEFT when
  // the mark is on the left and DT_RIGHT when it is on the right, with 4 pixels between them.
  UINT flags = (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER) |
               (FAlignment == taRightJustify ? DT_LEFT : DT_RIGHT);
  RECT tr = text;
  // Wrapped text is measured and its top moved down by half the spare height; text taller than the
  // area is not moved up.
  if (FWordWrap) {
    RECT calc = tr;
    DrawTextW(dc, caption.c_str(), int(caption.size()), &calc, flags | DT_CALCRECT);
    Integer dy = (text.Height() - (calc.Bottom - calc.Top)) / 2;
    tr.Top += std::max<Integer>(0, dy);
  }
  // The same embossed disabled look as the label's text.
  if (!Enabled()) {
    RECT hi = tr;
    OffsetRect(hi, 1, 1);
    SetTextColor(dc, ColorToColorRef(clBtnHighlight));
    DrawTextW(dc, caption.c_str(), int(caption.size()), &hi, flags);
    SetTextColor(dc, ColorToColorRef(clBtnShadow));
  } else {
    SetTextColor(dc, ColorToColorRef(Font()->Color()));
  }
  DrawTextW(dc, caption.c_str(), int(caption.size()), &tr, flags);
  // DT_CALCRECT keeps the left and top, so the measured box is moved to tr's right edge when the
  // text is right-aligned, and down to the vertical centre for single-line text, then grown by a
  // pixel each side to hug the caption.
  if (Focused()) {
    RECT calc = tr;
    DrawTextW(dc, caption.c_str(), int(caption.size()), &calc, flags | DT_CALCRECT);
    if (FAlignment != taRightJustify) OffsetRect(calc, (tr.Right - calc.Right), 0);
    if (!FWordWrap) OffsetRect(calc, 0, (tr.Bottom - tr.Top - (calc.Bottom - calc.Top)) / 2);
    InflateRect(calc, 1, 1);
    DrawFocusRect(dc, &calc);
  }
  SelectObject(dc, old);
}

void TButtonControl::KeyDown(Word& Key, TShiftState Shift) {
  inherited::KeyDown(Key, Shift);
  // Space presses the control on key-down and toggles it on key-up.
  if (Key == VK_SPACE) {
    FSpaceDown = true;
    SetPressed(true);
  }
}

void TButtonControl::KeyUp(Word& Key, TShiftState Shift) {
  inherited::KeyUp(Key, Shift);
  // FSpaceDown ties the release to a press seen by this control, so a space released after focus
  // arrived with the key held does not toggle.
  if (Key == VK_SPACE && FSpaceDown) {
    FSpaceDown = false;
    SetPressed(false);
    Toggle();
  }
}

void TButtonControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft) {
    // The toggle waits for MouseUp; the press only takes focus and shows pushed.
    FMouseDown = true;
    if (CanFocus() && !Focused()) SetFocus();
    SetPressed(true);
  }
  inherited::MouseDown(Button, Shift, X, Y);
}

void TButtonControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  // While the left button is held, dragging off the client area, as at X = -1 or X = Width(),
  // releases the pushed look and dragging back restores it.
  if (FMouseDown) SetPressed(X >= 0 && Y >= 0 && X < Width() && Y < Height());
  inherited::MouseMove(Shift, X, Y);
}

void TButtonControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft && FMouseDown) {
    FMouseDown = false;
    // Read before SetPressed clears it: the toggle happens only when the button is released over
    // the control.
    bool inside = FPressed;
    SetPressed(false);
    // The state changes before OnClick, which the change itself fires.
    if (inside) Toggle();
  }
  inherited::MouseUp(Button, Shift, X, Y);
}

void TButtonControl::DoEnter() {
  inherited::DoEnter();
  Invalidate();
}

void TButtonControl::DoExit() {
  // Losing focus cancels a keyboard press, so a later space key-up cannot toggle.
  FSpaceDown = false;
  SetPressed(false);
  inherited::DoExit();
  Invalidate();
}

void TButtonControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // A radio button keeps the arrows: they move the check through its group.
      Message.Result = IsRadio() ? DLGC_BUTTON | DLGC_RADIOBUTTON | DLGC_WANTARROWS : DLGC_BUTTON;
      return;
    // The TCheckBoxState ordinal is returned as the BST_ value.
    case BM_GETCHECK: Message.Result = LRESULT(DrawnState()); return;
    case BM_SETCHECK:
      // Set as a program sets it: the same as the property.
      if (auto* cb = dynamic_cast<TCustomCheckBox*>(this)) {
        // Values above BST_INDETERMINATE are ignored; a radio button counts only BST_CHECKED as
        // checked.
        if (Message.WParam <= BST_INDETERMINATE) cb->SetState(TCheckBoxState(Message.WParam));
      } else {
        SetChecked(Message.WParam == BST_CHECKED);
      }
      Message.Result = 0;
      return;
    case BM_CLICK:
      // BM_CLICK on a disabled control does nothing.
      if (Enabled()) Toggle();
      Message.Result = 0;
      return;
    case CM_DIALOGCHAR: {
      TWMKey key(Message);
      // The accelerator toggles only if the control actually has focus after SetFocus.
      if (IsAccel(key.CharCode(), Caption()) && CanFocus()) {
        SetFocus();
        if (Focused()) Toggle();
        Message.Result = 1;
        return;
      }
      break;
    }
    // These change what Paint draws, so a repaint is requested and the message still reaches the
    // inherited handler.
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      break;
    default: break;
  }
  inherited::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// Check box

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 97, 17); }

// Equal values return before anything happens; each real change calls Click unless a form file is
// loading the stored state.
void TCustomCheckBox::SetState(TCheckBoxState Value) {
  if (FState == Value) return;
  FState = Value;
  Invalidate();
  if (!ComponentState().Contains(csLoading)) Click();
}

void TCustomCheckBox::SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }

// With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it the two plain
// states alternate.
void TCustomCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

// ---------------------------------------------------------------------------
// Radio button

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(0, 0, 113, 17);
  // Unchecked, it is reached by the arrows from the checked one, not by Tab.
  SetTabStop(false);
}

// Only the checked button of a group is a tab stop; checking clears every other radio button with
// the same parent, and their SetChecked(false) returns before any Click, so only the newly checked
// one clicks.
void TRadioButton::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  SetTabStop(Value);
  Invalidate();
  if (!Value) return;
  if (TWinControl* p = Parent())
    for (Integer i = 0; i < p->ControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(p->Controls(i)); r && r != this) r->SetChecked(false);
  if (!ComponentState().Contains(csLoading)) Click();
}

// Clicking or pressing space never unchecks a radio button; only checking another one does.
void TRadioButton::Toggle() { SetChecked(true); }

void TRadioButton::KeyDown(Word& Key, TShiftState Shift) {
  // The arrows move to the next radio button of the group and check it.
  if ((Key == VK_DOWN || Key == VK_RIGHT || Key == VK_UP || Key == VK_LEFT) && Parent()) {
    // The group is the parent's enabled, visible radio buttons in control order, and the arrows
    // wrap: with three buttons and this one first, Up gives (0 + 3 - 1) % 3 = 2, the last; Key is
    // zeroed so the inherited handler does not see it. A lone or excluded button passes the key
    // on.
    std::vector<TRadioButton*> group;
    for (Integer i = 0; i < Parent()->ControlCount(); ++i)
      if (auto* r = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); r && r->Enabled() && r->Visible())
        group.push_back(r);
    auto it = std::find(group.begin(), group.end(), this);
    if (it != group.end() && group.size() > 1) {
      size_t i = size_t(it - group.begin());
      size_t n = group.size();
      size_t next = (Key == VK_DOWN || Key == VK_RIGHT) ? (i + 1) % n : (i + n - 1) % n;
      group[next]->SetFocus();
      group[next]->SetChecked(true);
      Key = 0;
      return;
    }
  }
  inherited::KeyDown(Key, Shift);
}

// ---------------------------------------------------------------------------
// Group box

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                                csReplicatable};
  SetBounds(0, 0, 185, 105);
  SetParentColor(true);
}

// Children stay below the caption line and inside the 2-pixel etched frame; Bottom is clamped to
// Top so a box shorter than the caption gets an empty client rectangle, not an inverted one.
void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
  inherited::AdjustClientRect(Rect);
  // The caption's line sits in the frame's top edge.
  Rect.Top += LineHeight(Font());
  Rect.Left += 2;
  Rect.Right -= 2;
  Rect.Bottom -= 2;
  if (Rect.Bottom < Rect.Top) Rect.Bottom = Rect.Top;
}

void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  HDC dc = c->Handle();
  c->Font()->Assign(Font());
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  c->FillRect(TRect(0, 0, Width(), Height()));
  // The frame's top edge lies at half the caption line, so the caption's middle sits on it.
  Integer h = LineHeight(Font());
  RECT frame{0, h / 2, Width(), Height()};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  String caption = Caption();
  if (caption.empty()) return;
  HGDIOBJ old = SelectObject(dc, c->Font()->Handle());
  RECT calc{0, 0, 0, 0};
  DrawTextW(dc, caption.c_str(), int(caption.size()), &calc, DT_SINGLELINE | DT_CALCRECT);
  // The caption cell starts 8 pixels in and is 4 wider than the text, which starts 2 in, leaving 2
  // pixels of erased frame on each side.
  RECT text{8, 0, 8 + calc.Right + 4, h};
  // The caption interrupts the frame.
  HBRUSH b = CreateSolidBrush(ColorToColorRef(Color()));
  FillRect(dc, &text, b);
  DeleteObject(b);
  SetBkMode(dc, TRANSPARENT);
  // Disabled captions are drawn in clGrayText, not embossed.
  SetTextColor(dc, ColorToColorRef(Enabled() ? Font()->Color() : clGrayText));
  RECT tr{text.Left + 2, 0, text.Right, h};
  DrawTextW(dc, caption.c_str(), int(caption.size()), &tr, DT_SINGLELINE);
  SelectObject(dc, old);
}

void TCustomGroupBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      // The caption line's height, taken from the font, sets the client top in AdjustClientRect,
      // so children are realigned after the change.
      inherited::Dispatch(Message);
      Realign();
      Invalidate();
      return;
    case CM_DIALOGCHAR: {
      // Its accelerator focuses its first control.
      TWMKey key(Message);
      if (IsAccel(key.CharCode(), Caption()) && CanFocus()) {
        // SelectFirst focuses the box's first control.
        SelectFirst();
        Message.Result = 1;
        return;
      }
      break;
    }
    default: break;
  }
  inherited::Dispatch(Message);
}

// ---------------------------------------------------------------------------

void RegisterStdCtrlsClasses() {
  RegisterClasses({TButton::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(), TListBox::StaticClass(),
                   TComboBox::StaticClass(), TLabel::StaticClass(), TCheckBox::StaticClass(),
                   TRadioButton::StaticClass(), TGroupBox::StaticClass()});
}

}  // namespace vcl

QN_PUBLISHED_IMPL(vcl::TLabel)
QN_PUBLISHED_IMPL(vcl::TCheckBox)
QN_PUBLISHED_IMPL(vcl::TRadioButton)
bool vcl::TGroupBox::IsHeaderFontStored() const {
  // The header font is stored only when DefaultHeaderFont reads as 0; the const_cast is there
  // because GetOrdProp takes a non-const object.
  return GetOrdProp(const_cast<TGroupBox*>(this), u"DefaultHeaderFont") == 0;
}

QN_PUBLISHED_IMPL(vcl::TGroupBox)
