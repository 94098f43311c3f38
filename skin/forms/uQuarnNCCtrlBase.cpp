/*
 * Title-bar controls that live in a skinned form's frame rather than in its client area. Each
 * control enters a live set when built and, when owned by a form at run time, posts MM_ADDNCCTRL
 * carrying its own pointer: once at once and then every 100 ms, until the host adopts it and sets
 * FHooked. After that the host forwards pointer and button messages. NCMouseMove compares the
 * cursor with GetRect to switch the hot state, and LMouseDown/LMouseUp track a press. Every
 * visible change calls Invalidate, which asks the host to repaint the frame, and the host then
 * calls Paint on each visible control.
 */
#include "skin/forms/uQuarnNCCtrlBase.h"

#include <algorithm>
#include <unordered_set>

#include "skin/foundation/uQnComm.h"

namespace qn {

// Cleared whenever a control loses the pointer, and when a control that still has the pointer is
// destroyed.
bool gHookedCursor = false;

namespace {
// The title-bar controls alive now: a pointer that came by message is only
// used when it is in here.
std::unordered_set<const TQuarnNCCtrlBase*>& Live() {
  // A function-local static is built on first use, so controls constructed during static
  // initialisation still find the set.
  static std::unordered_set<const TQuarnNCCtrlBase*> s;
  return s;
}

// An empty id gives no image without asking the resource manager.
TQuarnImage* Img(const TQnResID& Id) { return Id.empty() ? nullptr : TQuarnResManagerObj()->GetImageByName(Id); }
}  // namespace

// ---------------------------------------------------------------------------
// TNCCtrlPos

void TNCCtrlPos::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TNCCtrlPos*>(Source)) {
    // All four fields are copied before a single change notice, so listeners never see a
    // half-copied position.
    FAlign = p->FAlign, FUseDefault = p->FUseDefault, FXValue = p->FXValue, FYValue = p->FYValue;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TNCCtrlPos::Changed() {
  if (FOnChange) FOnChange(this);
}

void TNCCtrlPos::SetAlign(TNCCtrlAlign Value) {
  if (Value == FAlign) return;
  FAlign = Value;
  Changed();
}
void TNCCtrlPos::SetUseDefault(Boolean Value) {
  if (Value == FUseDefault) return;
  FUseDefault = Value;
  Changed();
}
void TNCCtrlPos::SetXValue(Integer Value) {
  if (Value == FXValue) return;
  FXValue = Value;
  Changed();
}
void TNCCtrlPos::SetYValue(Integer Value) {
  if (Value == FYValue) return;
  FYValue = Value;
  Changed();
}

// Right alignment measures from the form's right edge: form width 400 and XValue 30 give x 370.
// Before adoption the owner form stands in, and with no form at all the result is -XValue.
Integer TNCCtrlPos::GetX() const {
  if (FAlign == TNCCtrlAlign::caLeft) return FXValue;
  TForm* f = FOwner ? FOwner->FForm : nullptr;
  if (!f) f = FOwner ? dynamic_cast<TForm*>(FOwner->Owner()) : nullptr;
  return (f ? f->Width() : 0) - FXValue;
}

// ---------------------------------------------------------------------------
// TQuarnNCCtrlBase

TQuarnNCCtrlBase::TQuarnNCCtrlBase(TComponent* AOwner) : TComponent(AOwner), FPos(new TNCCtrlPos(this)) {
  // Registered first, so IsLive already holds for any message handled while the rest of
  // construction runs.
  Live().insert(this);
  FPos->SetOnChange(TNotifyEvent(this, &TQuarnNCCtrlBase::PosChanged));
  // At design time, or with an owner that is not a form, no timer runs and nothing is ever posted.
  if (!OwnerForm() || ComponentState().Contains(csDesigning)) return;
  FTimer.reset(new uSimpleTimer::TSimpleTimer());
  FTimer->SetInterval(100);
  FTimer->SetOnTimer(TNotifyEvent(this, &TQuarnNCCtrlBase::PostAdd));
  FTimer->SetEnabled(true);
  // The first post may find no window handle yet; the timer repeats it until adoption.
  PostAdd();
}

TQuarnNCCtrlBase::~TQuarnNCCtrlBase() {
  // Removed before anything else, so a posted add or remove that still carries this pointer is
  // ignored from here on.
  Live().erase(this);
  FTimer.reset();
  // MouseLeave will not run for a destroyed control, so the cursor flag is cleared here.
  if (FMouseEnter) gHookedCursor = false;
  // Nothing may leave a destructor: a host that fails to redraw without
  // the control has still let it go.
  if (!FHost) return;
  try {
    FHost->NCCtrlFreed(this);
  } catch (...) {
  }
}

bool TQuarnNCCtrlBase::IsLive(const TQuarnNCCtrlBase* Ctrl) { return Ctrl && Live().count(Ctrl) != 0; }

TForm* TQuarnNCCtrlBase::OwnerForm() const { return dynamic_cast<TForm*>(Owner()); }

void TQuarnNCCtrlBase::PostAdd(TObject*) {
  // Adoption ends the retries; until then each tick posts another request.
  if (FHooked) {
    if (FTimer) FTimer->SetEnabled(false);
    return;
  }
  TForm* f = OwnerForm();
  if (f && f->HandleAllocated()) PostMessageW(f->Handle(), MM_ADDNCCTRL, reinterpret_cast<WPARAM>(this), 0);
}

void TQuarnNCCtrlBase::SetVisible(Boolean Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  // Hiding a control under the pointer sends its leave, so neither the hot look nor the cursor
  // flag stays behind.
  if (!Value && FMouseEnter) {
    FMouseEnter = false;
    MouseLeave();
  }
  Invalidate();
}

TRect TQuarnNCCtrlBase::GetRect() {
  const TSize s = GetSize();
  // The default origin is written by the host's title-bar layout; a position taken from Pos
  // overrides it.
  const TPoint o = FPos->UseDefault() ? FDefaultOrigin : TPoint(FPos->GetX(), FPos->GetY());
  return TRect(o.X, o.Y, o.X + s.cx, o.Y + s.cy);
}

void TQuarnNCCtrlBase::MouseLeave() { gHookedCursor = false; }

// The point argument is ignored. Cursor (510,215) over a window at (500,200) becomes (10,15); with
// a rect of (5,8)-(21,24) that counts as over, and MouseMove gets (5,7).
void TQuarnNCCtrlBase::NCMouseMove(TPoint) {
  if (!FForm || !FForm->HandleAllocated()) return;
  TPoint p;
  GetCursorPos(&p);
  TRect wr;
  GetWindowRect(FForm->Handle(), &wr);
  p = TPoint(p.X - wr.Left, p.Y - wr.Top);
  const TRect r = GetRect();
  const bool over = FVisible && p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
  if (over && !FMouseEnter) {
    FMouseEnter = true;
    MouseEnter();
  } else if (!over && FMouseEnter) {
    FMouseEnter = false;
    MouseLeave();
  }
  if (over) MouseMove(TPoint(p.X - r.Left, p.Y - r.Top));
}

void TQuarnNCCtrlBase::Invalidate() {
  // The message is sent and so handled at once, and only after adoption, when the form is known.
  if (FHooked && FForm && FForm->HandleAllocated()) SendMessageW(FForm->Handle(), MM_INVALIDATE, 0, 0);
}

// ---------------------------------------------------------------------------
// TQuarnSystemButton

void TQuarnSystemButton::SetKind(TQnSystemButtonKind Value) {
  if (Value == FKind) return;
  FKind = Value;
  Invalidate();
}
void TQuarnSystemButton::SetCloseImage(const TQnResID& Value) {
  // The image setters repaint even when the id is unchanged.
  FCloseImage = Value;
  Invalidate();
}
void TQuarnSystemButton::SetMaxImage(const TQnResID& Value) {
  FMaxImage = Value;
  Invalidate();
}
void TQuarnSystemButton::SetRestoreImage(const TQnResID& Value) {
  FRestoreImage = Value;
  Invalidate();
}
void TQuarnSystemButton::SetMinImage(const TQnResID& Value) {
  FMinImage = Value;
  Invalidate();
}

TQnResID TQuarnSystemButton::CurrentImage() const {
  switch (FKind) {
    case TQnSystemButtonKind::sbkClose: return FCloseImage;
    case TQnSystemButtonKind::sbkMinimize: return FMinImage;
    case TQnSystemButtonKind::sbkMaximize:
      // While the form is maximised, the maximise button shows its restore image.
      return FForm && FForm->HandleAllocated() && IsZoomed(FForm->Handle()) ? FRestoreImage : FMaxImage;
  }
  return FCloseImage;
}

TNCButtonState TQuarnSystemButton::State() const {
  // The pressed look lasts only while the pointer stays over the button; dragging off shows it
  // normal.
  if (FDown && FMouseEnter) return TNCButtonState::bsPressed;
  if (FMouseEnter) return TNCButtonState::bsHot;
  return TNCButtonState::bsNormal;
}

TSize TQuarnSystemButton::GetSize() {
  TQuarnImage* img = Img(CurrentImage());
  if (!img || img->Empty()) return TSize{0, 0};
  // The image is a strip of three equal frames, picked by the state's value, so a 48-pixel strip
  // gives a 16-pixel-wide button.
  return TSize{img->Width() / 3, img->Height()};
}

void TQuarnSystemButton::MouseLeave() {
  TQuarnNCCtrlBase::MouseLeave();
  Invalidate();
}

void TQuarnSystemButton::LMouseDown(TPoint) {
  FDown = true;
  Invalidate();
}

void TQuarnSystemButton::LMouseUp(TPoint) {
  // A click needs a press that began on the button and a release over it, checked before FDown is
  // cleared.
  const bool fire = FDown && FMouseEnter;
  FDown = false;
  Invalidate();
  if (!fire || !FForm || !FForm->HandleAllocated()) return;
  const HWND h = FForm->Handle();
  WPARAM cmd = SC_CLOSE;
  if (FKind == TQnSystemButtonKind::sbkMinimize) cmd = SC_MINIMIZE;
  else if (FKind == TQnSystemButtonKind::sbkMaximize) cmd = IsZoomed(h) ? SC_RESTORE : SC_MAXIMIZE;
  // Posted, so the command runs only after the current mouse message has been handled.
  PostMessageW(h, WM_SYSCOMMAND, cmd, 0);
}

void TQuarnSystemButton::Paint(TBitmap32* Buffer) {
  TQuarnImage* img = Img(CurrentImage());
  if (!img || img->Empty()) return;
  const Integer fw = img->Width() / 3;
  const Integer frame = static_cast<Integer>(State());
  const TRect r = GetRect();
  img->DrawTo(Buffer, r.Left, r.Top, TRect(frame * fw, 0, frame * fw + fw, img->Height()));
}

// ---------------------------------------------------------------------------
// TQuarnNCLabel

TQuarnNCLabel::TQuarnNCLabel(TComponent* AOwner)
    : TQuarnNCCtrlBase(AOwner), FFont(new TFont()), FLight(new TQnLightClass()) {
  Pos()->SetAlign(TNCCtrlAlign::caLeft);
  FFont->SetColor(clWhite);
  FFont->SetOnChange(TNotifyEvent(this, &TQuarnNCLabel::FontChanged));
}

TQuarnNCLabel::~TQuarnNCLabel() = default;

void TQuarnNCLabel::Measure() {
  // The label is measured on a memory DC with its own font, and the size is kept for layout and
  // hit testing.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FFont->Handle());
  FTextSize = FCaption.empty() ? TSize{0, 0} : TSize{CalcTextWidthW(dc, FCaption), CalcTextHeightW(dc, FCaption)};
  SelectObject(dc, old);
  DeleteDC(dc);
}

void TQuarnNCLabel::SetCaption(const String& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Measure();
  Invalidate();
}

void TQuarnNCLabel::FontChanged(TObject*) {
  Measure();
  Invalidate();
}

void TQuarnNCLabel::Paint(TBitmap32* Buffer) {
  if (FCaption.empty()) return;
  const TRect r = GetRect();
  TCanvas* c = Buffer->Canvas();
  c->Font()->Assign(FFont.get());
  // Any glow is drawn first, and the plain text then goes on top of it in the font's colour.
  if (FLight->Active())
    DrawEffectText(c, r, FCaption, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX, 0, FLight->Color(),
                   FLight->BlurRadius(), false);
  HDC dc = c->Handle();
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, ColorToRGB(FFont->Color()));
  TRect tr = r;
  DrawTextW(dc, FCaption.c_str(), -1, &tr, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

// ---------------------------------------------------------------------------
// TQuarnNCImage

void TQuarnNCImage::SetImage(const TQnResID& Value) {
  if (Value == FImage) return;
  FImage = Value;
  Invalidate();
}

TSize TQuarnNCImage::GetSize() {
  TQuarnImage* img = Img(FImage);
  return img && !img->Empty() ? TSize{img->Width(), img->Height()} : TSize{0, 0};
}

// The image has no pressed look, so releasing the button needs no repaint.
void TQuarnNCImage::LMouseUp(TPoint) {
  const bool fire = FDown && FMouseEnter;
  FDown = false;
  if (fire && FOnClick) FOnClick(this);
}

void TQuarnNCImage::Paint(TBitmap32* Buffer) {
  TQuarnImage* img = Img(FImage);
  if (!img || img->Empty()) return;
  const TRect r = GetRect();
  img->DrawTo(Buffer, r.Left, r.Top);
}

// ---------------------------------------------------------------------------
// TQuarnNCButton

void TQuarnNCButton::SetCaption(const String& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  Invalidate();
}

void TQuarnNCButton::SetImage(const TQnResID& Value) {
  if (Value == FImage) return;
  FImage = Value;
  Invalidate();
}

TNCButtonState TQuarnNCButton::State() const {
  if (FDown && FMouseEnter) return TNCButtonState::bsPressed;
  return FMouseEnter ? TNCButtonState::bsHot : TNCButtonState::bsNormal;
}

TSize TQuarnNCButton::TextSize() const {
  if (FCaption.empty()) return TSize{0, 0};
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  const TSize s{CalcTextWidthW(dc, FCaption), CalcTextHeightW(dc, FCaption)};
  SelectObject(dc, old);
  DeleteDC(dc);
  return s;
}

TSize TQuarnNCButton::GetSize() {
  TQuarnImage* img = Img(FImage);
  if (img && !img->Empty()) return TSize{img->Width() / 3, img->Height()};
  if (FCaption.empty()) return TSize{0, 0};
  const TSize t = TextSize();
  // With no image, the text gets 6 pixels on each side and at least 20 in height: text of 40x13
  // gives 52x20.
  return TSize{t.cx + 12, std::max<Integer>(t.cy + 6, 20)};
}

void TQuarnNCButton::MouseLeave() {
  TQuarnNCCtrlBase::MouseLeave();
  Invalidate();
}

void TQuarnNCButton::LMouseDown(TPoint) {
  FDown = true;
  Invalidate();
}

void TQuarnNCButton::LMouseUp(TPoint) {
  const bool fire = FDown && FMouseEnter;
  FDown = false;
  Invalidate();
  if (fire && FOnClick) FOnClick(this);
}

void TQuarnNCButton::Paint(TBitmap32* Buffer) {
  const TRect r = GetRect();
  if (r.Width() <= 0 || r.Height() <= 0) return;
  const Integer frame = static_cast<Integer>(State());
  TQuarnImage* img = Img(FImage);
  if (img && !img->Empty()) {
    const Integer fw = img->Width() / 3;
    img->DrawTo(Buffer, r.Left, r.Top, TRect(frame * fw, 0, frame * fw + fw, img->Height()));
  } else {
    // Without an image, the plate drawn with FillRectTS uses the entry that matches the button's
    // state.
    static const TColor32 kPlate[3] = {0x30FFFFFF, 0x60FFFFFF, 0x90FFFFFF};
    Buffer->FillRectTS(r, kPlate[frame]);
  }
  if (FCaption.empty()) return;
  TCanvas* c = Buffer->Canvas();
  HDC dc = c->Handle();
  // The DC's font, background mode and text colour are restored afterwards, so the shared canvas
  // is left as it was found.
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, RGB(255, 255, 255));
  TRect tr = r;
  DrawTextW(dc, FCaption.c_str(), -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
  SelectObject(dc, oldFont);
}

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TNCCtrlPos)
QN_PUBLISHED_IMPL(qn::TQuarnNCCtrlBase)
QN_PUBLISHED_IMPL(qn::TQuarnSystemButton)
QN_PUBLISHED_IMPL(qn::TQuarnNCLabel)
QN_PUBLISHED_IMPL(qn::TQuarnNCImage)
QN_PUBLISHED_IMPL(qn::TQuarnNCButton)
