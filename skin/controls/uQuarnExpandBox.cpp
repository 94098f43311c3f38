/*
 * A panel with a title strip that folds down to that strip and unfolds back to a remembered
 * height. A click in the title or SetExpand leads to DoExpand, which resizes the box, moves focus
 * out of hidden children and then calls DoChanged. DoChanged repaints and raises OnChanged.
 * FExpandedHeight holds the height to restore: folding saves it, and CanResize and Loaded refresh
 * it while the box cannot fold. DrawBody paints the title fill, icons, text and a one-pixel
 * border.
 */
#include "skin/controls/uQuarnExpandBox.h"

#include "platform/vcl/ControlMessages.h"

namespace qn {

namespace {

// Nil for an empty ID, an unknown name or an empty picture, so callers simply skip drawing.
TQuarnImage* Img(const TQnResID& ID) {
  if (ID.empty()) return nullptr;
  TQuarnImage* i = TQuarnResManagerObj()->GetImageByName(ID);
  return i && !i->Empty() ? i : nullptr;
}

}  // namespace

TQuarnExpandBox::TQuarnExpandBox(TComponent* AOwner)
    : TQuarnCustomControl(AOwner), FTitleFont(std::make_unique<TFont>()) {
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks});
  FTitleFont->SetSize(9);
  FTitleFont->SetStyle(TFontStyles{TFontStyle::fsBold});
  FTitleFont->SetColor(static_cast<TColor>(0x00FFFFFF));
  SetColor(clWhite);
  // The height at creation is the first target for unfolding.
  FExpandedHeight = Height();
  SetCaption(u" ");
}

// With Height 100 and no load running, 0 becomes 1 and 150 becomes 100.
void TQuarnExpandBox::SetTitleHeight(Integer Value) {
  if (Value < 1) Value = 1;
  // The title and the height bound each other; a form file holds the
  // height first, so while it is read neither bounds the other (Loaded).
  if (Value > Height() && !ComponentState().Contains(csLoading)) Value = Height();
  if (FTitleHeight == Value) return;
  FTitleHeight = Value;
  DoChanged();
}

void TQuarnExpandBox::SetTitleIcon(const TQnResID& Value) {
  if (FTitleIcon == Value) return;
  FTitleIcon = Value;
  Invalidate();
}

void TQuarnExpandBox::SetTitleColor(TColor Value) {
  if (FTitleColor == Value) return;
  FTitleColor = Value;
  DoChanged();
}

void TQuarnExpandBox::SetExpandIcon(const TQnResID& Value) {
  if (FExpandIcon == Value) return;
  FExpandIcon = Value;
  Invalidate();
}

void TQuarnExpandBox::SetCollapseIcon(const TQnResID& Value) {
  if (FCollapseIcon == Value) return;
  FCollapseIcon = Value;
  Invalidate();
}

void TQuarnExpandBox::SetTitle(const String& Value) {
  if (FTitle == Value) return;
  FTitle = Value;
  DoChanged();
}

void TQuarnExpandBox::SetExpand(bool Value) {
  if (FExpand == Value) return;
  // A box that may not fold, or fills its parent, stays open.
  if (!Value && (!FAllowCollapse || Align() == alClient)) return;
  FExpand = Value;
  DoExpand();
}

void TQuarnExpandBox::DoExpand() {
  if (Designing()) {
    // The form being designed keeps the box's size; only the icon turns.
    Invalidate();
    return;
  }
  if (!ShowsChildren()) {
    // Saves the open height before folding; the folded height is the title plus one row for the
    // bottom border line, so title 24 gives 25.
    FExpandedHeight = Height();
    SetHeight(FTitleHeight + 1);
    // The focus leaves what just went out of sight, for the box or the
    // next control that can take it.
    const HWND focus = GetFocus();
    // Acts only when focus sits in a window inside the box, not on the box itself.
    if (HandleAllocated() && focus && focus != Handle() && IsChild(Handle(), focus)) {
      TWinControl* root = GetParentForm(this);
      // The box keeps focus if it can take it and is a tab stop; otherwise focus goes to the next
      // control in tab order, or to the form's window.
      TWinControl* next = CanFocus() && TabStop() ? this : root ? root->FindNextControl(this, true, true, false) : nullptr;
      if (next) next->SetFocus();
      else if (root && root->HandleAllocated()) ::vcl::SetFocus(root->Handle());
    }
  } else {
    SetHeight(FExpandedHeight);
  }
  DoChanged();
}

bool TQuarnExpandBox::ShowsChildren() { return FExpand || !FAllowCollapse || Align() == alClient || Designing(); }

void TQuarnExpandBox::DoChanged() {
  Invalidate();
  if (FOnChanged) FOnChanged(this);
}

// Children are laid out below the title and inside the one-pixel border.
void TQuarnExpandBox::AdjustClientRect(TRect& Rect) {
  TQuarnCustomControl::AdjustClientRect(Rect);
  Rect.Top += FTitleHeight;
  Rect.Left += 1;
  Rect.Right -= 1;
  Rect.Bottom -= 1;
}

bool TQuarnExpandBox::CanResize(Integer& NewWidth, Integer& NewHeight) {
  TQuarnCustomControl::CanResize(NewWidth, NewHeight);
  if (ComponentState().Contains(csLoading)) return true;
  // While loading nothing is bounded; otherwise the height never drops below the title, and a box
  // that cannot fold stores every resize as its open height.
  if (NewHeight < FTitleHeight)
    NewHeight = FTitleHeight;
  else if (!FAllowCollapse)
    FExpandedHeight = NewHeight;
  return true;
}

void TQuarnExpandBox::Loaded() {
  TQuarnCustomControl::Loaded();
  // Applies the bound that loading skipped.
  if (Height() < FTitleHeight) SetHeight(FTitleHeight);
  else if (!FAllowCollapse) FExpandedHeight = Height();
}

void TQuarnExpandBox::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TQuarnCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TQuarnExpandBox::DrawBody(TBitmap32* Buffer) {
  const Integer W = Width(), H = Height(), h = FTitleHeight;
  Buffer->BeginUpdate();
  // Both colours are forced fully opaque.
  const TColor32 line = Color32(ColorToRGB(FBorderColor)) | 0xFF000000u;
  if (!Transparent()) Buffer->FillRectS(0, 0, W, h, Color32(ColorToRGB(FTitleColor)) | 0xFF000000u);
  Buffer->LineS(0, 0, W - 1, 0, line);
  // The divider under the title is drawn only while the box is open.
  if (FExpand) Buffer->LineS(0, h - 1, W, h - 1, line);
  // The icon sits at x=5 and the text starts 10 px past its width, so a 16 px icon puts the text
  // at x=26.
  Integer w = 0;
  if (TQuarnImage* icon = Img(FTitleIcon)) {
    icon->SetDrawMode(TDrawMode::dmBlend);
    icon->DrawTo(Buffer, 5, (h - icon->Height()) / 2);
    w = icon->Width();
  }
  Buffer->Font()->Assign(FTitleFont.get());
  TRect r(w + 10, 0, W, h);
  Buffer->TextoutW(r, DT_VCENTER | DT_SINGLELINE, FTitle);
  // The fold icon appears only on a box that can fold, right-aligned 5 px from the edge.
  if (FAllowCollapse) {
    if (TQuarnImage* icon = Img(FExpand ? FExpandIcon : FCollapseIcon)) {
      icon->SetDrawMode(TDrawMode::dmBlend);
      icon->DrawTo(Buffer, W - 5 - icon->Width(), (h - icon->Height()) / 2);
    }
  }
  Buffer->LineS(0, 0, 0, H, line);
  Buffer->LineS(W - 1, 0, W - 1, H, line);
  Buffer->LineS(0, H - 1, W - 1, H - 1, line);
  Buffer->EndUpdate();
}

void TQuarnExpandBox::WMLButtonDown(TMessage& Message) {
  // The base handler runs first; then a press inside the title flips FExpand directly, and
  // DoExpand sizes the box from ShowsChildren.
  TQuarnCustomControl::Dispatch(Message);
  const Integer x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
  if (x >= 0 && x < Width() && y >= 0 && y < FTitleHeight) {
    FExpand = !FExpand;
    DoExpand();
  }
}

void TQuarnExpandBox::WMMove(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  // A move repaints only when AutoInvalidate is set.
  if (AutoInvalidate()) Invalidate();
}

void TQuarnExpandBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(Message); return;
    case WM_MOVE: WMMove(Message); return;
    default: TQuarnCustomControl::Dispatch(Message);
  }
}

void InitQuarnExpandBox() { RegisterClasses({TQuarnExpandBox::StaticClass()}); }

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnExpandBox)
