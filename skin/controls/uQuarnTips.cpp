/*
 * Shows tip popups: each Show call makes a new TQuarnTipsWindow, which FList holds and this
 * component deletes, either when a later Show finds the window closed or all at once on
 * destruction. The window sizes itself from an anchor control or a screen rectangle and paints a
 * frame, an optional title, the text and an optional close button into FMemBmp before copying that
 * to its canvas. A 50 ms timer closes the tip after PauseTime without mouse movement, follows the
 * anchor when it moves and hides or raises the tip with the anchor's form. Closing only sets
 * FClosed, so the owner can free the window later.
 */
#include "skin/controls/uQuarnTips.h"

#include <algorithm>

#include "platform/gdi/GdiText.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Forms.h"
#include "skin/foundation/uQnComm.h"
#include "skin/foundation/uQuarnResManager.h"

namespace qn {

namespace {

constexpr UINT kShowNoActivate = SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW;                // 0x51
constexpr UINT kRaiseNoActivate = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW;  // 0x53
// The measuring flags are the drawing flags plus DT_CALCRECT, so the measured height matches what
// Paint draws; keep the two in step.
constexpr UINT kMeasureFlags = DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS;
constexpr UINT kTextFlags = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | DT_END_ELLIPSIS;

// DrawText's measure of Text in Font, starting from R.
TRect MeasureText(TFont* Font, const String& Text, TRect R, UINT Format) {
  // A memory DC is enough to measure, so no window has to exist yet; the old object is selected
  // back before DeleteDC so the font is not left in the DC.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font->Handle());
  RECT rc = R;
  DrawTextW(dc, Text.c_str(), int(Text.size()), &rc, Format);
  SelectObject(dc, old);
  DeleteDC(dc);
  return rc;
}

}  // namespace

// ---------------------------------------------------------------------------
// TQuarnCustomTips

TQuarnCustomTips::TQuarnCustomTips(TComponent* AOwner) : TComponent(AOwner) {
  FList = std::make_unique<TList>();
  FTipsFont = std::make_unique<TFont>();
  FTipsFont->SetSize(9);
  FTipsFont->SetColor(static_cast<TColor>(0x00006DF2));
  FTitleFont = std::make_unique<TFont>();
  FTitleFont->SetSize(10);
  FTitleFont->SetStyle(TFontStyles{TFontStyle::fsBold});
  FTitleFont->SetColor(static_cast<TColor>(0x005145E3));
}

TQuarnCustomTips::~TQuarnCustomTips() { CloseSubTipsWindow(); }

void TQuarnCustomTips::CloseSubTipsWindow() {
  // Walking backwards keeps Delete(i) from shifting items not yet visited, and each entry leaves
  // the list before its window is deleted.
  for (Integer i = FList->Count() - 1; i >= 0; --i) {
    auto* w = static_cast<TQuarnTipsWindow*>(FList->Items(i));
    FList->Delete(i);
    delete w;
  }
}

void TQuarnCustomTips::FreeClosedWindows() {
  // Only windows whose Closed() is true are freed; open tips stay in the list.
  for (Integer i = FList->Count() - 1; i >= 0; --i) {
    auto* w = static_cast<TQuarnTipsWindow*>(FList->Items(i));
    if (!w->Closed()) continue;
    FList->Delete(i);
    delete w;
  }
}

TSize TQuarnCustomTips::GetTipsSize(const String& Text) {
  // Measures without word wrapping, from a rectangle 900 pixels wide.
  const TRect r = MeasureText(FTipsFont.get(), Text, TRect(0, 0, 900, 0), DT_CALCRECT);
  return TSize(r.Width(), r.Height());
}

HWND TQuarnCustomTips::Show(const String& Title, const String& Tips, TWinControl* Control, TRect* Rect,
                            TTipsDirection Direction) {
  if (!Control && !Rect) return nullptr;
  // A custom place needs a rectangle; without one the tip goes on top.
  if (Direction == hdCustom && !Rect) Direction = hdTop;
  // Windows that closed themselves are of no more use; without this a tip
  // shown on every keystroke would keep every window it ever made.
  FreeClosedWindows();
  // ActivateTips reads the direction back from this component, so it must be set before the window
  // is activated.
  FTipsDirection = Direction;
  auto* w = new TQuarnTipsWindow(this);
  FList->Add(w);
  // With both a control and a rectangle, the rectangle is taken in the parent's client coordinates
  // and the caller's TRect is rewritten as screen coordinates. A height outside 11 up to the
  // screen height becomes 10, so a height of 5 or of 10 both become 10.
  if (Control && Rect) {
    const TPoint p = Control->Parent() ? Control->Parent()->ClientToScreen(Rect->TopLeft())
                                       : Control->ClientToScreen(Rect->TopLeft());
    Integer h = Rect->Height();
    if (!(h > 10 && h < GetSystemMetrics(SM_CYSCREEN))) h = 10;
    const Integer width = Rect->Width();
    *Rect = TRect(p.X, p.Y, p.X + width, p.Y + h);
  }
  w->ActivateTips(Title, Tips, Control, Rect);
  return w->Handle();
}

// ---------------------------------------------------------------------------
// TQuarnTipsWindow

TQuarnTipsWindow::TQuarnTipsWindow(TQuarnCustomTips* TipsComponent) : TCustomControl(nullptr), FTipsObj(TipsComponent) {
  FMemBmp = std::make_unique<TBitmap32>();
  // The timer drives DoOnTimer: the pause close, following the anchor and the form checks.
  FTimer = std::make_unique<uSimpleTimer::TSimpleTimer>();
  FTimer->SetInterval(50);
  FTimer->SetOnTimer(TNotifyEvent(this, &TQuarnTipsWindow::DoOnTimer));
  FTimer->SetEnabled(true);
  // csClickEvents lets Click run, which is how the close button is pressed.
  SetControlStyle(ControlStyle() - TControlStyle{csOpaque} + TControlStyle{csCaptureMouse, csClickEvents});
  FCloseButton = std::make_unique<TPngPictures>();
  // The button picture is a strip of two frames: frame 0 for normal, frame 1 for both hot and
  // pressed.
  FCloseButton->SetImage(u"QuarnMini_close_btn");
  FCloseButton->SetCount(2);
  FCloseButton->SetNormal(0);
  FCloseButton->SetHot(1);
  FCloseButton->SetPressed(1);
  FCloseButton->SetActive(true);
  Canvas()->Brush()->SetStyle(TBrushStyle::bsClear);
  // FT1 is the time of the last activity, and the pause is measured from it.
  FT1 = Int64(GetTickCount64());
}

TQuarnTipsWindow::~TQuarnTipsWindow() {
  // The timer goes first so no tick can run during destruction; the free notification is dropped
  // so the anchor no longer reports to this object.
  FTimer.reset();
  if (FParentControl) FParentControl->RemoveFreeNotification(this);
}

void TQuarnTipsWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP;
  Params.ExStyle = WS_EX_TOOLWINDOW;
  Params.WndParent = nullptr;
  Params.WindowClass.style = (Params.WindowClass.style | CS_SAVEBITS) & ~UINT(CS_DROPSHADOW);
}

void TQuarnTipsWindow::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // A freed anchor leaves the tip where it is; the pause still closes it.
  if (Operation == opRemove && AComponent == FParentControl) FParentControl = nullptr;
}

// The height of one line in the title font.
Integer TQuarnTipsWindow::TitleHeight() {
  return MeasureText(FTipsObj->TitleFont(), u"Ww", TRect(), DT_CALCRECT | DT_SINGLELINE).Height();
}

// For an anchor whose client is 200 wide, with a 16-pixel close button, TextArea leaves 200-8-18 =
// 174 pixels for word wrapping. The height is never less than the height of the given rectangle.
TSize TQuarnTipsWindow::TipsHeight(const TRect* Rect) {
  TRect r;
  if (Rect) r = *Rect;
  else if (FParentControl) r = FParentControl->ClientRect();
  const Integer w = std::max(0, TextArea(TRect(0, 0, r.Width(), 0)).Width());
  const TRect m = MeasureText(FTipsObj->TipsFont(), FTips, TRect(0, 0, w, 0), kMeasureFlags);
  TSize s(m.Width(), m.Height());
  if (Rect && s.cy < Rect->Height()) s.cy = Rect->Height();
  return s;
}

TPoint TQuarnTipsWindow::AnchorScreenPos(TWinControl* Control) {
  // Without a parent, Left and Top are taken as screen coordinates already.
  if (Control->Parent()) return Control->Parent()->ClientToScreen(TPoint(Control->Left(), Control->Top()));
  return TPoint(Control->Left(), Control->Top());
}

void TQuarnTipsWindow::ActivateTips(const String& Title, const String& Tips, TWinControl* Control, TRect* Rect) {
  FTitle = Title;
  FTips = Tips;
  SetCaption(Tips);
  FQnTips = FTipsObj;
  TRect wr;
  Integer h = 0;
  // The title adds its line height plus 6 pixels of gap.
  const Integer titleExtra = TitleVisible() ? TitleHeight() + 6 : 0;
  if (Control) {
    // A tip moved to a new anchor stops listening to the old one.
    if (FParentControl && FParentControl != Control) FParentControl->RemoveFreeNotification(this);
    FParentControl = Control;
    Control->FreeNotification(this);
    FOldParentControlPos = AnchorScreenPos(Control);
    FTipsSize = TipsHeight(Rect);
    // 10 pixels of padding are added to the text height.
    h = FTipsSize.cy + 10;
    const TRect client = Control->ClientRect();
    TPoint p;
    switch (FTipsObj->TipsDirection()) {
      // hdBottom puts the tip's bottom on the bottom of the anchor's client area; hdCustom starts
      // at the rectangle Show already turned into screen coordinates.
      case hdBottom: p = Control->ClientToScreen(TPoint(0, client.Bottom - (h + titleExtra))); break;
      case hdCustom:
        if (Rect) {
          p = Rect->TopLeft();
          break;
        }
        [[fallthrough]];
      case hdTop: p = Control->ClientToScreen(TPoint(0, 0)); break;
    }
    wr = TRect(p.X, p.Y, p.X + client.Width(), p.Y + client.Height());
    // A given rectangle overrides only the horizontal extent.
    if (Rect) {
      wr.Left = Rect->Left;
      wr.Right = Rect->Right;
    }
  } else {
    FParentControl = nullptr;
    // Without a control, Rect is non-null because Show refuses both missing, and it is used as
    // screen coordinates unchanged.
    wr = *Rect;
    h = Rect->Height();
  }
  // With text 30 high and a title 16 high, the window is 40 + 22 = 62 pixels tall.
  wr.Bottom = wr.Top + h + titleExtra;
  wr = BoundToWorkArea(wr);
  SetBounds(wr.Left, wr.Top, wr.Width(), wr.Height());
  FMemBmp->SetSize(wr.Width(), wr.Height());

  // What lies under the window, so nothing flashes before the first paint.
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  if (screen) {
    BitBlt(FMemBmp->GetHDC(), 0, 0, wr.Width(), wr.Height(), screen, wr.Left, wr.Top, SRCCOPY);
    DeleteDC(screen);
  }
  // The size is left as SetBounds made it; the window is shown without taking activation.
  SetWindowPos(Handle(), nullptr, wr.Left, wr.Top, 0, 0, kShowNoActivate);
  FMemBmp->DrawTo(Canvas()->Handle(), 0, 0);
}

TRect TQuarnTipsWindow::TextArea(const TRect& Client) const {
  TRect r = Client;
  // The text keeps 4 pixels from each edge, and on the right also the close button's width plus 2,
  // or just 2 without the button.
  InflateRect(r, -4, -4);
  r.Right -= FTipsObj->CloseButtonVisible() ? FCloseButton->GetSingleWidth() + 2 : 2;
  return r;
}

void TQuarnTipsWindow::Paint() {
  const TRect client = ClientRect();
  // The buffer follows the client size when it has changed since activation.
  if (FMemBmp->Width() != client.Width() || FMemBmp->Height() != client.Height())
    FMemBmp->SetSize(client.Width(), client.Height());
  TQuarnCustomTips* tips = FTipsObj;
  TCanvas* c = FMemBmp->Canvas();
  c->Pen()->SetStyle(TPenStyle::psSolid);
  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(tips->FrameColor());
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  c->Brush()->SetColor(tips->TipsColor());
  c->Rectangle(client);

  TRect r = TextArea(client);
  const bool button = tips->CloseButtonVisible();
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  if (TitleVisible()) {
    c->Font()->Assign(tips->TitleFont());
    c->TextExtent(String());  // selects the font and its colour into the DC
    SetBkMode(c->Handle(), TRANSPARENT);
    RECT tr = r;
    DrawTextW(c->Handle(), FTitle.c_str(), int(FTitle.size()), &tr, DT_NOPREFIX);
    // The text starts below the title line plus 4 pixels, inside the 6 that ActivateTips reserved.
    r.Top += TitleHeight() + 4;
  }
  UINT format = kTextFlags;
  switch (tips->AlignmentHorizontal()) {
    case taLeftJustify: format |= DT_LEFT; break;
    case taRightJustify: format |= DT_RIGHT; break;
    case taCenter: format |= DT_CENTER; break;
  }
  switch (tips->AlignmentVertical()) {
    case taAlignTop: break;
    // Bottom and centre alignment need DT_SINGLELINE, so with them the text is drawn as one line
    // and the word wrapping does not apply.
    case taAlignBottom: format |= DT_BOTTOM | DT_SINGLELINE; break;
    case taVerticalCenter: format |= DT_VCENTER | DT_SINGLELINE; break;
  }
  c->Font()->Assign(tips->TipsFont());
  c->TextExtent(String());
  SetBkMode(c->Handle(), TRANSPARENT);
  RECT tr = r;
  DrawTextW(c->Handle(), FTips.c_str(), int(FTips.size()), &tr, format);
  // GDI left the alpha of what it touched at 0; the frame is opaque.
  FMemBmp->ResetAlpha();

  // FCloseButtonRect is empty until WMSize has placed the button.
  if (button && !FCloseButtonRect.IsEmpty()) {
    TQuarnImage frame;
    // The pressed frame is used while pressing over the button, the hot frame while only over it,
    // and the normal frame otherwise.
    const bool got = FMouseInTips == itCloseButton
                         ? (FMousePressed ? FCloseButton->GetPressedImage(&frame) : FCloseButton->GetHotImage(&frame))
                         : FCloseButton->GetNormalImage(&frame);
    if (got) frame.DrawTo(FMemBmp.get(), FCloseButtonRect.Left, FCloseButtonRect.Top);
  }
  FMemBmp->DrawTo(Canvas()->Handle(), 0, 0);
}

void TQuarnTipsWindow::WMSize(TMessage& Message) {
  // The base handler runs first so ClientWidth is already the new width; a 200-wide tip with a
  // 16×16 button gets (180, 5, 196, 21).
  TCustomControl::Dispatch(Message);
  if (FTipsObj->CloseButtonVisible()) {
    const Integer w = ClientWidth();
    const Integer bw = FCloseButton->GetSingleWidth(), bh = FCloseButton->GetSingleHeight();
    FCloseButtonRect = TRect(w - bw - 4, 5, w - 4, 5 + bh);
  } else {
    FCloseButtonRect = TRect();
  }
}

void TQuarnTipsWindow::WMMouseMove(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // Any movement restarts the pause.
  FT1 = Int64(GetTickCount64());
  // The signed 16-bit cast keeps coordinates negative while the mouse is captured outside the
  // window.
  const Integer x = Integer(int16_t(LOWORD(uintptr_t(Message.LParam))));
  const Integer y = Integer(int16_t(HIWORD(uintptr_t(Message.LParam))));
  const bool over = x >= FCloseButtonRect.Left && y >= FCloseButtonRect.Top && x < FCloseButtonRect.Right &&
                    y < FCloseButtonRect.Bottom;
  const TMouseInTips now = over ? itCloseButton : itNone;
  // It repaints only when the mouse enters or leaves the button.
  if (now != FMouseInTips) {
    FMouseInTips = now;
    Invalidate();
  }
}

void TQuarnTipsWindow::Click() {
  TCustomControl::Click();
  // A click closes the tip without fading, and only over the button.
  if (FMouseInTips == itCloseButton) DoClose(false);
}

void TQuarnTipsWindow::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Paint covers the whole client from the buffer, so erasing is skipped.
    case WM_ERASEBKGND: Message.Result = 1; return;
    // A click on the tip (its close button included) leaves the
    // activation where it was, as showing it did.
    case WM_MOUSEACTIVATE: Message.Result = MA_NOACTIVATE; return;
    case WM_SIZE: WMSize(Message); return;
    case WM_MOUSEMOVE: WMMouseMove(Message); return;
    case WM_LBUTTONDOWN:
      TCustomControl::Dispatch(Message);
      FMousePressed = true;
      return;
    case WM_LBUTTONUP:
      TCustomControl::Dispatch(Message);
      FMousePressed = false;
      return;
    case CM_MOUSELEAVE:
      TCustomControl::Dispatch(Message);
      FMouseInTips = itNone;
      FMousePressed = false;
      Invalidate();
      return;
    case WM_CLOSE:
      // FClosed is set before the base class handles the close.
      FClosed = true;
      TCustomControl::Dispatch(Message);
      return;
    default: TCustomControl::Dispatch(Message);
  }
}

void TQuarnTipsWindow::DoOnTimer(TObject*) {
  // A tick must never take the message loop down with it.
  try {
    FT2 = Int64(GetTickCount64());
    TQuarnCustomTips* tips = FindQuarnTips();
    // A PauseTime of 0 or less turns the automatic close off; with PauseTime 3000 and FT1 at
    // 10000, a tick at 13020 closes the tip.
    if (tips && tips->PauseTime() > 0 && FT2 - FT1 >= Int64(tips->PauseTime())) {
      FTimer->SetEnabled(false);
      DoClose(true);
      return;
    }
    // A tip with no anchor only waits for the pause.
    if (!FParentControl || !FParentControl->Visible() || !HandleAllocated()) return;
    const TPoint p = AnchorScreenPos(FParentControl);
    if (p != FOldParentControlPos) {
      RECT wr;
      GetWindowRect(Handle(), &wr);
      // The tip moves by the anchor's own displacement, which keeps its offset.
      SetWindowPos(Handle(), nullptr, wr.Left + p.X - FOldParentControlPos.X, wr.Top + p.Y - FOldParentControlPos.Y,
                   0, 0, kShowNoActivate);
      FOldParentControlPos = p;
    }
    TCustomForm* form = GetParentForm(FParentControl);
    if (form && tips && tips->HideOfParentDeactivate()) {
      if (form->Active()) {
        // Raised only when its form came over it: raising on every tick would
        // also pull it over the other windows the person stacked above it.
        bool under = !IsWindowVisible(Handle());
        // This walks the windows above the tip in z-order looking for the form.
        for (HWND h = GetWindow(Handle(), GW_HWNDPREV); h && !under; h = GetWindow(h, GW_HWNDPREV))
          under = h == form->Handle();
        if (under) SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, kRaiseNoActivate);
      }
      else
        ShowWindow(Handle(), SW_HIDE);
    }
  } catch (...) {
  }
}

void TQuarnTipsWindow::DoClose(bool Animate) {
  FTimer->SetEnabled(false);
  // The fade takes 500 ms and blocks before the close.
  if (Animate && HandleAllocated()) AnimateWindow(Handle(), 500, AW_BLEND | AW_HIDE);
  Close();
}

void TQuarnTipsWindow::Close() {
  // WM_CLOSE is sent synchronously; FClosed is set even without a handle, so the owner frees the
  // window on the next Show or on its destruction, since nothing here deletes it.
  if (HandleAllocated()) SendMessageW(Handle(), WM_CLOSE, 0, 0);
  FClosed = true;
}

}  // namespace qn

namespace qn {

// Registers TQuarnTips so that form files can create it.
void InitQuarnTips() { RegisterClasses({TQuarnTips::StaticClass()}); }

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnTips)
