/*
 * Swaps the application's hint window class for a balloon-shaped window while a TQuarnHint
 * component is running, and puts the earlier class back when the last installed component is
 * destroyed or at unit shutdown. Each running TQuarnHint adds itself to a process-wide list and
 * installs the class. The hint window looks up a TQuarnHint each time it measures or shows a hint,
 * first on the main form and then on the owner form of the newest listed component, and copies its
 * colours, font, direction and auto-position settings. ActivateHint picks a direction relative to
 * the control under the cursor, sizes and places the window, and copies the screen pixels beneath
 * it. Paint then draws either a custom image or the balloon onto a copy of that snapshot. A helper
 * also renders a form into a 32-bit bitmap.
 */
#include "skin/extended/uQuarnHint.h"

#include <algorithm>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/rtl/Units.h"
#include "platform/vcl/ControlMessages.h"
#include "skin/extended/uQuarnAlphaForm.h"
#include "skin/foundation/uQnComm.h"

namespace qn {

namespace {

constexpr UINT kMeasureFlags = DT_CALCRECT | DT_WORDBREAK;  // 0x410
constexpr UINT kShowFlags = SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW;  // 0x51
constexpr DWORD kSaveBits = 0x800, kDropShadow = 0x20000;

// The TQuarnHint components alive at run time, oldest first: the form of
// the newest is the one hint windows fall back on.
std::vector<TQuarnHint*>& LiveHints() {
  // A function-local static is built on first use, so it exists before any component's constructor
  // pushes onto it.
  static std::vector<TQuarnHint*> v;
  return v;
}
// The class the application used before the first balloon was installed.
TClass GOldHintWindowClass = nullptr;
// Tells "nothing saved yet" apart from a saved null class. It is set only by the first Install and
// cleared whenever the class is restored.
bool GClassSaved = false;

// Walks from newest to oldest and returns the owner of the most recently created listed component
// whose owner is a form, or null if there is none.
TCustomForm* RememberedForm() {
  const auto& v = LiveHints();
  for (auto it = v.rbegin(); it != v.rend(); ++it)
    if (auto* f = dynamic_cast<TCustomForm*>((*it)->Owner())) return f;
  return nullptr;
}

// Skips components that are being destroyed, so a TQuarnHint in mid-destruction never supplies
// settings. A null form yields null.
TQuarnHint* FirstHintOn(TComponent* Form) {
  if (!Form) return nullptr;
  for (Integer i = 0; i < Form->ComponentCount(); ++i)
    if (auto* h = dynamic_cast<TQuarnHint*>(Form->Components(i)))
      if (!h->ComponentState().Contains(csDestroying)) return h;
  return nullptr;
}

// Only TQuarnHintWindow instances owned by Application are reached. Without an Application nothing
// is called.
template <class F>
void ForEachHintWindow(F&& Fn) {
  if (!Application) return;
  for (Integer i = 0; i < Application->ComponentCount(); ++i)
    if (auto* w = dynamic_cast<TQuarnHintWindow*>(Application->Components(i))) Fn(w);
}

// Runs before the base constructor, so an owner that is not a form raises EInvalidCast before
// anything is built. A null owner passes.
TComponent* FormOrNothing(TComponent* AOwner) {
  if (AOwner && !dynamic_cast<TCustomForm*>(AOwner)) throw EInvalidCast(u"Invalid class typecast");
  return AOwner;
}

void DefaultFont(TFont* F) {
  F->SetSize(TQuarnHint::kFontSize);
  F->SetColor(TQuarnHint::kFontColor);
}

}  // namespace

// ---------------------------------------------------------------------------
// TQuarnHint

TQuarnHint::TQuarnHint(TComponent* AOwner) : TComponent(FormOrNothing(AOwner)), FHintFont(new TFont()) {
  DefaultFont(FHintFont.get());
  FHintFont->SetOnChange(TNotifyEvent(this, &TQuarnHint::HintFontChanged));
  // Each construction resets the application's pauses to the class constants, at design time as
  // well.
  if (Application) {
    Application->SetHintPause(kHintPause);
    Application->SetHintHidePause(kHintHidePause);
  }
  // At design time the component is neither listed nor installed, so HintWindowClass is left alone
  // in the designer.
  if (!Running()) return;
  LiveHints().push_back(this);
  Install();
}

TQuarnHint::~TQuarnHint() {
  auto& v = LiveHints();
  // Removed first so that neither RememberedForm nor the check for other installed components
  // below can see this component.
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  // Hint windows whose FQnHint is this component set it to null, so later direction and
  // custom-image calls do not reach it.
  ForEachHintWindow([this](TQuarnHintWindow* w) { w->QnHintFreed(this); });
  if (!FInstalled) return;
  // The last balloon gone: the application's hints look as before.
  const bool others = std::any_of(v.begin(), v.end(), [](TQuarnHint* h) { return h->FInstalled; });
  // The saved class is written back only if our class is still the current one. Any class set
  // since then stays, but the saved state is cleared either way.
  if (!others && GClassSaved) {
    if (HintWindowClass == TQuarnHintWindow::StaticClass()) HintWindowClass = GOldHintWindowClass;
    GClassSaved = false;
    GOldHintWindowClass = nullptr;
  }
}

bool TQuarnHint::Running() const {
  // False when this component or its owner is being designed.
  return !ComponentState().Contains(csDesigning) && !(Owner() && Owner()->ComponentState().Contains(csDesigning));
}

void TQuarnHint::Install() {
  if (!Running()) return;
  if (HintWindowClass != TQuarnHintWindow::StaticClass()) {
    // Only the first install saves the class. A second component finds HintWindowClass already set
    // to ours and skips this block, so the application's class is kept.
    if (!GClassSaved) {
      GOldHintWindowClass = HintWindowClass;
      GClassSaved = true;
    }
    HintWindowClass = TQuarnHintWindow::StaticClass();
  }
  FInstalled = true;
  SetNewHintFont();
}

// Install runs again once streaming ends. Repeating it is harmless, because the class check and
// GClassSaved keep the first saved class.
void TQuarnHint::Loaded() {
  TComponent::Loaded();
  Install();
}

void TQuarnHint::SetHintFont(TFont* Value) {
  FHintFont->Assign(Value);
  SetNewHintFont();
}

void TQuarnHint::HintFontChanged(TObject*) { SetNewHintFont(); }

void TQuarnHint::CMFontChanged(TMessage&) { SetNewHintFont(); }

void TQuarnHint::SetNewHintFont() {
  // Only the first TQuarnHintWindow found among Application's components gets the font here.
  // Windows also copy the font on every TakeSettings.
  if (!Application) return;
  for (Integer i = 0; i < Application->ComponentCount(); ++i)
    if (auto* w = dynamic_cast<TQuarnHintWindow*>(Application->Components(i))) {
      w->Canvas()->Font()->Assign(FHintFont.get());
      return;
    }
}

void TQuarnHint::SetHintPauseTime(Integer Value) {
  // Application is updated only when the value actually changes.
  if (Value == FHintPauseTime) return;
  FHintPauseTime = Value;
  if (Application) Application->SetHintPause(Value);
}

void TQuarnHint::SetHintHidePauseTime(Integer Value) {
  if (Value == FHintHidePauseTime) return;
  FHintHidePauseTime = Value;
  if (Application) Application->SetHintHidePause(Value);
}

// ---------------------------------------------------------------------------
// TQuarnHintWindow

TQuarnHintWindow::TQuarnHintWindow(TComponent* AOwner) : THintWindow(AOwner), FFont(new TFont()) {
  // Without csOpaque and with a clear brush, the window does not claim its area is filled
  // opaquely. Paint supplies the pixels from the screen snapshot.
  SetControlStyle(ControlStyle() - TControlStyle{csOpaque});
  Canvas()->Brush()->SetStyle(TBrushStyle::bsClear);
  Canvas()->Brush()->SetColor(clBackground);
  DefaultFont(FFont.get());
  // The direction stays hdDown until ActivateHint selects one.
  FHintDirection = hdDown;
}

// Removes the free notification this window registered on the last hint control.
TQuarnHintWindow::~TQuarnHintWindow() { SetHintControl(nullptr); }

void TQuarnHintWindow::CreateParams(TCreateParams& Params) {
  THintWindow::CreateParams(Params);
  // No border, because the balloon draws its own frame.
  Params.Style &= ~DWORD(WS_BORDER);
  // kSaveBits is added and kDropShadow removed from the class style, so no rectangular shadow
  // appears around the balloon shape.
  Params.WindowClass.style = (Params.WindowClass.style | kSaveBits) & ~kDropShadow;
}

TQuarnHint* TQuarnHintWindow::FindQuarnHint() {
  // The main form's component wins. Otherwise the owner of the newest listed component is used.
  if (Application)
    if (TQuarnHint* h = FirstHintOn(Application->MainForm())) return h;
  return FirstHintOn(RememberedForm());
}

void TQuarnHintWindow::QnHintFreed(TQuarnHint* Hint) {
  if (FQnHint == Hint) FQnHint = nullptr;
}

void TQuarnHintWindow::SetHintControl(TControl* Control) {
  // Exactly one free notification stays registered: the old control's is removed before the new
  // one's is added, and passing the same control again returns here.
  if (Control == FHintControl) return;
  if (FHintControl) FHintControl->RemoveFreeNotification(this);
  FHintControl = Control;
  if (Control) Control->FreeNotification(this);
}

void TQuarnHintWindow::Notification(TComponent* AComponent, TOperation Operation) {
  THintWindow::Notification(AComponent, Operation);
  // A freed control becomes null, so the direction handler and the custom-hint handler receive
  // null rather than a dead pointer.
  if (Operation == opRemove && AComponent == FHintControl) FHintControl = nullptr;
}

void TQuarnHintWindow::TakeSettings() {
  // Read again on every measure and every show, so changes to the component take effect on the
  // next hint.
  FQnHint = FindQuarnHint();
  if (FQnHint) {
    FColor = FQnHint->HintColor();
    FFrame = FQnHint->FrameColor();
    FFont->Assign(FQnHint->HintFont());
    FAutoPosition = FQnHint->AutoPosition();
    FPropertyDirection = FQnHint->HintDirection();
    return;
  }
  // None in reach: the component's defaults.
  FColor = TQuarnHint::kHintColor;
  FFrame = TQuarnHint::kFrameColor;
  // Assigning a fresh TFont clears face and style left from an earlier component's font before the
  // defaults go on.
  TFont plain;
  FFont->Assign(&plain);
  DefaultFont(FFont.get());
  FAutoPosition = true;
  FPropertyDirection = hdDown;
}

TRect TQuarnHintWindow::CalcHintRect(Integer MaxWidth, const String& AHint, void*) {
  // Measures the text word-wrapped within MaxWidth. DT_CALCRECT only updates r and draws nothing,
  // so Right and Bottom give the text size; ActivateHint adds the margins later.
  TakeSettings();
  RECT r{0, 0, MaxWidth, 0};
  HDC dc = Canvas()->Handle();
  // The previous font object is selected back afterwards, so the canvas's own font stays selected
  // in the DC.
  HGDIOBJ old = SelectObject(dc, FFont->Handle());
  DrawTextW(dc, AHint.c_str(), int(AHint.size()), &r, kMeasureFlags);
  SelectObject(dc, old);
  return TRect(r.Left, r.Top, r.Right, r.Bottom);
}

THintDirection TQuarnHintWindow::SelectProperHintDirection(const TRect& Rect) {
  POINT p;
  // If the cursor position cannot be read, the direction from the last show is kept.
  if (!GetCursorPos(&p)) return FHintDirection;
  FHintPos = TPoint(p.X, p.Y);
  const THintDirection d = FPropertyDirection;
  // The control under the cursor becomes the hint control, and the handler below receives it.
  SetHintControl(FindDragTarget(FHintPos, true));
  THintDirection answer = d;
  if (FQnHint && FQnHint->OnSelectHintDirection()) FQnHint->OnSelectHintDirection()(FHintControl, FHintPos, answer);
  TControl* c = FHintControl;
  // A handler that changes the answer wins. So does turning auto-position off, or having no
  // control under the cursor.
  if (!FAutoPosition || answer != d || !c) return answer;
  // From here the reference point is the control's top-left corner in its parent's client space; s
  // is that corner in screen space.
  FHintPos = TPoint(c->Left(), c->Top());
  const TPoint s = c->Parent() ? c->Parent()->ClientToScreen(FHintPos) : FHintPos;
  // The edges of the monitor the control is on: a control on a monitor
  // left of or below the first one is judged by its own screen.
  TRect m(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  if (Screen)
    if (TMonitor* mon = Screen->MonitorFromRect(TRect(s.X, s.Y, s.X + c->Width(), s.Y + c->Height())))
      m = mon->BoundsRect();
  THintDirection choice = hdDown;
  // Example: monitor bottom 1080, control at screen Y 1000 with height 30, balloon height 60:
  // 60+1000+30+5 = 1095 > 1080, so hdUp. The right-edge test runs after this one and overrides it,
  // so hdRight never comes out of this path.
  if (m.Bottom < Rect.Height() + s.Y + c->Height() + 5) choice = hdUp;
  if (m.Right < Rect.Width() + s.X + c->Width() + 5) choice = hdLeft;
  return choice;
}

void TQuarnHintWindow::SelectCustomHint() {
  FCustomImage.reset();
  if (!FQnHint || !FQnHint->OnCustomHint()) return;
  TBitmap32* picture = nullptr;
  FQnHint->OnCustomHint()(FHintControl, picture);
  FCustomImage.reset(picture);
  if (FCustomImage && FCustomImage->Empty()) FCustomImage.reset();
}

void TQuarnHintWindow::ActivateHint(TRect Rect, const String& AHint) {
  FBackground = std::make_unique<TBitmap32>();
  SetCaption(AHint);
  TakeSettings();
  // The balloon is the text plus its margins and arrow: whether it fits
  // below or beside its control depends on that size, not the text's.
  FHintDirection = SelectProperHintDirection(TRect(0, 0, Rect.Width() + 22, Rect.Height() + 20));
  // Asks the OnCustomHint handler for a picture that replaces the balloon.
  SelectCustomHint();
  Integer w = 0, h = 0;
  if (FCustomImage) {
    w = FCustomImage->Width();
    h = FCustomImage->Height();
    // The picture's own size decides the direction, because it is drawn in place of the balloon.
    FHintDirection = SelectProperHintDirection(TRect(0, 0, w, h));
  } else {
    // Re-measures the text with the current font inside the width CalcHintRect returned, with the
    // width kept at least 1.
    RECT t{0, 0, std::max<Integer>(Rect.Width(), 1), std::max<Integer>(Rect.Height(), 0)};
    HDC dc = Canvas()->Handle();
    HGDIOBJ old = SelectObject(dc, FFont->Handle());
    DrawTextW(dc, AHint.c_str(), int(AHint.size()), &t, kMeasureFlags);
    SelectObject(dc, old);
    const Integer tw = t.Right - t.Left, th = t.Bottom - t.Top;
    const bool vertical = FHintDirection == hdDown || FHintDirection == hdUp;
    // Margins depend on where the arrow sits. Example: text 100×30 shown below or above gives
    // 118×50; shown beside gives 122×42.
    w = tw + (vertical ? 18 : 22);
    h = th + (vertical ? 20 : 12);
  }
  const TRect bounded = BoundToWorkArea(TRect(FHintPos.X, FHintPos.Y, FHintPos.X + w, FHintPos.Y + h));
  w = bounded.Width();
  h = bounded.Height();
  TPoint at = FHintPos;
  // Auto-positioned balloons are centred on the chosen side of the control with a 1-pixel gap.
  // Example for hdDown: control Left 50, Width 80, w 118 gives x = 50 + (80-118)/2 = 31. Otherwise
  // the window sits at FHintPos.
  if (TControl* c = FHintControl; c && FAutoPosition) {
    TPoint p;
    switch (FHintDirection) {
      case hdDown: p = TPoint(c->Left() + (c->Width() - w) / 2, c->Top() + c->Height() + 1); break;
      case hdUp: p = TPoint(c->Left() + (c->Width() - w) / 2, c->Top() - h - 1); break;
      case hdLeft: p = TPoint(c->Left() - w - 1, c->Top() + (c->Height() - h) / 2); break;
      case hdRight: p = TPoint(c->Left() + c->Width() + 1, c->Top() + (c->Height() - h) / 2); break;
    }
    // Control coordinates are relative to the parent's client area, so they are mapped to the
    // screen.
    at = c->Parent() ? c->Parent()->ClientToScreen(p) : p;
  }
  const HWND wnd = Handle();
  // The screen under the window must not show the previous balloon.
  if (IsWindowVisible(wnd)) ShowWindow(wnd, SW_HIDE);
  SetBounds(at.X, at.Y, w, h);
  FBackground->SetSize(w, h);
  HDC screen = GetDC(nullptr);
  // The copy is taken after the old balloon is hidden and before the window is shown, so it holds
  // only what lies behind the new position. Paint draws on top of it to look transparent.
  BitBlt(FBackground->GetHDC(), 0, 0, w, h, screen, at.X, at.Y, SRCCOPY);
  SetWindowPos(wnd, HWND_TOPMOST, at.X, at.Y, 0, 0, kShowFlags);
  HDC dc = GetDC(wnd);
  // The snapshot is drawn at once, so the window does not flash an empty background before Paint
  // runs.
  FBackground->DrawTo(dc, 0, 0);
  ReleaseDC(wnd, dc);
  ReleaseDC(nullptr, screen);
  Invalidate();
}

void TQuarnHintWindow::DrawBalloon(TBitmap32* B) {
  // The arrow is 8 pixels deep and centred on its side. Example: hdDown with W = 118 gives cx =
  // 59, arrow corners (55,8), (59,0) and (63,8), and the body from y = 8.
  const Integer W = B->Width(), H = B->Height(), cx = W / 2, cy = H / 2;
  POINT P[3];
  TRect body;
  TRect text = TRect(0, 0, W, H);
  text.Left += 9;
  text.Top += 5;
  switch (FHintDirection) {
    case hdDown:
      P[0] = POINT(cx - 4, 8), P[1] = POINT(cx, 0), P[2] = POINT(cx + 4, 8);
      body = TRect(0, 8, W, H);
      text.Top += 8;
      break;
    case hdUp:
      P[0] = POINT(cx - 4, H - 8), P[1] = POINT(cx, H), P[2] = POINT(cx + 4, H - 8);
      body = TRect(0, 0, W, H - 7);
      text.Bottom -= 7;
      break;
    case hdLeft:
      P[0] = POINT(W - 8, cy - 4), P[1] = POINT(W, cy), P[2] = POINT(W - 8, cy + 4);
      body = TRect(0, 0, W - 7, H);
      text.Right -= 7;
      break;
    case hdRight:
      P[0] = POINT(8, cy - 4), P[1] = POINT(0, cy), P[2] = POINT(8, cy + 4);
      body = TRect(8, 0, W, H);
      text.Left += 8;
      break;
  }
  TCanvas* cv = B->Canvas();
  cv->Pen()->SetStyle(TPenStyle::psSolid);
  cv->Pen()->SetWidth(1);
  cv->Pen()->SetColor(FFrame);
  cv->Brush()->SetStyle(TBrushStyle::bsSolid);
  cv->Brush()->SetColor(FColor);
  cv->Rectangle(body.Left, body.Top, body.Right, body.Bottom);
  // The arrow triangle is filled with the balloon colour.
  HRGN rgn = CreatePolygonRgn(P, 3, WINDING);
  FillRgn(cv->Handle(), rgn, cv->Brush()->Handle());
  DeleteObject(rgn);
  // The frame opens under the arrow.
  cv->Pen()->SetColor(FColor);
  // Drawn in the fill colour, this erases the frame between the arrow's base corners, so arrow and
  // body read as one outline.
  cv->MoveTo(P[2].X, P[2].Y);
  cv->LineTo(P[0].X, P[0].Y);
  // Alpha is forced to full, so the float lines below draw the arrow's sides from the tip in the
  // opaque frame colour.
  const TColor32 frame = Color32(ColorToRGB(FFrame)) | 0xFF000000u;
  B->LineFS(Single(P[1].X), Single(P[1].Y), Single(P[0].X), Single(P[0].Y), frame);
  B->LineFS(Single(P[1].X), Single(P[1].Y), Single(P[2].X), Single(P[2].Y), frame);
  cv->Font()->Assign(FFont.get());
  cv->Brush()->SetStyle(TBrushStyle::bsClear);
  HDC dc = cv->Handle();
  HGDIOBJ old = SelectObject(dc, cv->Font()->Handle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, COLORREF(ColorToRGB(FFont->Color())));
  const String s = Caption();
  RECT tr = text;
  // Text goes into the body inset 9 pixels left and 5 pixels top, plus the arrow's depth on the
  // side the arrow occupies.
  DrawTextW(dc, s.c_str(), int(s.size()), &tr, DT_WORDBREAK);
  SelectObject(dc, old);
}

void TQuarnHintWindow::Paint() {
  // Nothing is drawn before ActivateHint has built a snapshot, or after hiding has freed it.
  if (!FBackground || FBackground->Empty()) return;
  // Drawn on a copy: the background stays for the next paint.
  TBitmap32 work;
  work.Assign(FBackground.get());
  if (FCustomImage) {
    // Blend modes let the picture's alpha mix with the screen snapshot.
    FCustomImage->SetDrawMode(TDrawMode::dmBlend);
    FCustomImage->SetCombineMode(TCombineMode::cmBlend);
    work.Draw(0, 0, FCustomImage.get());
  } else {
    DrawBalloon(&work);
  }
  work.DrawTo(Canvas()->Handle(), 0, 0);
}

void TQuarnHintWindow::Dispatch(TMessage& Message) {
  // Hidden, the window needs its pictures no more.
  if (Message.Msg == WM_SHOWWINDOW && Message.WParam == 0) {
    FBackground.reset();
    FCustomImage.reset();
  }
  THintWindow::Dispatch(Message);
}

// ---------------------------------------------------------------------------

std::unique_ptr<TBitmap32> FormToBitmap32(TCustomForm* Form) {
  // The first TQuarnAlphaForm on the form is asked to draw itself into b by briefly redirecting
  // its save bitmap. If that leaves b empty, or there is none, GetFormImage is used instead. A
  // null form gives an empty bitmap.
  auto b = std::make_unique<TBitmap32>();
  if (!Form) return b;
  for (Integer i = 0; i < Form->ComponentCount(); ++i)
    if (auto* a = dynamic_cast<TQuarnAlphaForm*>(Form->Components(i))) {
      TBitmap32* old = a->SaveBitmap();
      a->SetSaveBitmap(b.get());
      a->DrawSelf();
      // The old save bitmap is restored before b is returned, so the alpha form keeps no pointer
      // to the caller's bitmap.
      a->SetSaveBitmap(old);
      if (!b->Empty()) return b;
      break;
    }
  std::unique_ptr<TBitmap> image(Form->GetFormImage());
  if (image) b->Assign(image.get());
  return b;
}

void InitQuarnHint() { RegisterClasses({TQuarnHint::StaticClass()}); }

// Puts the saved class back at unit shutdown even if components are still alive, but only if our
// class is still the current one.
void DoneQuarnHint() {
  if (GClassSaved && HintWindowClass == TQuarnHintWindow::StaticClass()) HintWindowClass = GOldHintWindowClass;
  GClassSaved = false;
  GOldHintWindowClass = nullptr;
}

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnHint)
