/*
 * Paints the skinned buttons. The push button and the flat tool button stretch one state frame of
 * a picture strip over the face and draw the caption on top. The animated button shows frames cut
 * from a strip, stepped by a timer up to the last while the mouse is in and back down to the first
 * after it leaves. Any change to the picture, count, speed or DPI rebuilds those frames. The link
 * label swaps to a hot font under the mouse and fits itself to its text before painting.
 */
#include "skin/controls/uQuarnButton.h"

#include <algorithm>

#include "platform/gdi/GdiText.h"
#include "platform/vcl/ControlMessages.h"
#include "skin/foundation/uQnComm.h"
#include "skin/foundation/uQnPix32Lib.h"

namespace qn {

// ---- push button ------------------------------------------------------------

TQuarnButton::TQuarnButton(TComponent* AOwner) : TQuarnCustomButton(AOwner) {
  // The strip is cut into five frames. The states use the first four: normal, hot, pressed and
  // disabled.
  FCaptionVisible = true;
  FPictures->SetImage(u"QuarnButton");
  FPictures->SetCount(5);
  FPictures->SetNormal(0);
  FPictures->SetHot(1);
  FPictures->SetPressed(2);
  FPictures->SetDisable(3);
  FPictures->SetActive(true);
  FPictureChanged = false;
  // Only the size changes here; the position stays where it was.
  SetBounds(Left(), Top(), 75, 27);
}

void TQuarnButton::DrawBody(TBitmap32* Buffer) {
  Buffer->BeginUpdate();
  TRect r = ClientRect();
  // The frame is stretched where it lies in the strip, so the stretched
  // picture can be kept for the next paint.
  TQuarnImage* strip = nullptr;
  TRect part;
  const bool got = StateFrameRect(FPictures.get(), strip, part);
  // The pressed offset moves only the caption rectangle, never the frame, and only when the button
  // is pressed, enabled and not hot. With an offset of 1, the caption box shifts one pixel right
  // and one pixel down.
  if (!IsHot() && Enabled() && IsPressed()) IncRect(r, FPressedOffset, FPressedOffset);
  if (got) StretchBitmapPart(strip, part, Buffer);
  if (FLayerMode) DrawLayers(Buffer);
  DrawDropdownMenu(Buffer);
  if (FCaptionVisible) {
    // The caption keeps clear of the arrow area.
    r.Right -= DropdownMenuWidth();
    DrawStateCaption(Buffer, r);
  }
  FinishFace(Buffer, true);
  Buffer->EndUpdate();
}

// ---- tool button ------------------------------------------------------------

TQuarnToolButton::TQuarnToolButton(TComponent* AOwner) : TQuarnCustomButton(AOwner) {
  FPictures->SetActive(true);
  FPictures->SetImage(u"QuarnFlatBtn");
  FPictures->SetCount(3);
  FPictures->SetNormal(0);
  FPictures->SetHot(1);
  FPictures->SetPressed(2);
  FPictureChanged = false;
  FLight = std::make_unique<TQnLightClass>();
  SetBounds(Left(), Top(), 22, 22);
}

void TQuarnToolButton::SetImage(const TQnResID& Value) {
  if (FImage == Value) return;
  FImage = Value;
  Invalidate();
}

void TQuarnToolButton::DrawBody(TBitmap32* Buffer) {
  Buffer->BeginUpdate();
  TRect c = ClientRect(), icon = ClientRect();
  // Both offsets are scaled to the control's DPI before use. The caption and the icon each start
  // from the client rectangle and move by their own offset.
  const TPoint co = GetDPIScaledPoint(this, TPoint(FCaptionOffset->X(), FCaptionOffset->Y()));
  const TPoint io = GetDPIScaledPoint(this, TPoint(FImageOffset->X(), FImageOffset->Y()));
  c.Left += co.X;
  c.Top += co.Y;
  icon.Left += io.X;
  icon.Top += io.Y;
  // A flat button has no disabled look: disabled, it rests.
  TQuarnImage* strip = nullptr;
  TRect part;
  bool got = false;
  // Hot wins over pressed. Only the pressed state nudges the icon by FPressedOffset and the
  // caption by one pixel. With pictures inactive, no frame is drawn at all.
  if (FPictures->Active()) {
    if (IsHot()) {
      got = FPictures->FrameRect(FPictures->Hot(), strip, part);
    } else if (IsPressed()) {
      got = FPictures->FrameRect(FPictures->Pressed(), strip, part);
      icon.Left += FPressedOffset;
      if (FPressedOffset > 0) c.Left += 1;
    } else {
      got = FPictures->FrameRect(FPictures->Normal(), strip, part);
    }
  }
  if (got) StretchBitmapPart(strip, part, Buffer);
  if (FLayerMode) DrawLayers(Buffer);
  DrawDropdownMenu(Buffer);
  // The icon is looked up by name on every paint; a name that finds no image draws no icon.
  if (TQuarnImage* img = TQuarnResManagerObj()->GetImageByName(FImage)) img->DrawTo(Buffer, icon.Left, icon.Top);
  if (FCaptionVisible) {
    TFont* font = IsHot() ? FHotFont.get() : Font();
    Buffer->Font()->Assign(font);
    Buffer->Canvas()->Font()->Assign(font);
    Buffer->Canvas()->TextExtent(String());
    const String text = Caption();
    const HDC dc = Buffer->Canvas()->Handle();
    // The text box is the measured size of the caption placed at c's corner. Centring therefore
    // happens inside the text's own extent, not inside the button.
    TRect t(c.Left, c.Top, c.Left + CalcTextWidthW(dc, text), c.Top + CalcTextHeightW(dc, text));
    Cardinal format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORDBREAK;
    // Each case keeps exactly one of the two flags. Word wrap clears DT_SINGLELINE and keeps
    // DT_WORDBREAK; otherwise DT_WORDBREAK is cleared and the text stays on one line.
    format &= FWordWrap ? ~Cardinal(DT_SINGLELINE) : ~Cardinal(DT_WORDBREAK);
    // The glow is painted first so the text lands on top. Single-line text is then drawn from t's
    // corner without the format flags.
    if (FLight->Active())
      DrawEffectText(Buffer->Canvas(), t, text, format, 0, FLight->Color(), FLight->BlurRadius(), false);
    if (FWordWrap) Buffer->Textout(t, format, text);
    else Buffer->Textout(t.Left, t.Top, text);
  }
  FinishFace(Buffer, false);
  Buffer->EndUpdate();
}

// ---- animated button --------------------------------------------------------

void TQnAnimatePicture::Assign(TPersistent* Source) {
  // Only another animate picture is copied, both fields at once, and that raises a single change
  // notification. Any other source goes to the base Assign.
  if (auto* s = dynamic_cast<TQnAnimatePicture*>(Source)) {
    FPicture = s->FPicture;
    FCount = s->FCount;
    DoChanged();
    return;
  }
  TPersistent::Assign(Source);
}

void TQnAnimatePicture::SetPicture(const TQnResID& Value) {
  if (FPicture == Value) return;
  FPicture = Value;
  DoChanged();
}

// There is no equality test, so setting the same count still rebuilds the button's frames.
void TQnAnimatePicture::SetCount(Integer Value) {
  FCount = Value;
  DoChanged();
}

void TQnAnimatePicture::DoChanged() {
  if (FOnChanged) FOnChanged(this);
}

TQuarnAnimateButton::TQuarnAnimateButton(TComponent* AOwner) : TQuarnCustomButton(AOwner) {
  FAnimate = std::make_unique<TQnAnimatePicture>();
  // Every change of picture or count rebuilds the frames and repaints.
  FAnimate->SetOnChanged(TNotifyEvent(this, &TQuarnAnimateButton::AnimateChanged));
  // The timer stays off until the mouse enters.
  FTimer = std::make_unique<TTimer>(nullptr);
  FTimer->SetEnabled(false);
  FTimer->SetOnTimer(TNotifyEvent(this, &TQuarnAnimateButton::Step));
  FCaptionVisible = false;
  SetBounds(Left(), Top(), 48, 48);
}

TQuarnAnimateButton::~TQuarnAnimateButton() {
  FTimer->SetEnabled(false);
  FCurrentImg = nullptr;
  FreeDynImg(FDynImg);
}

void TQuarnAnimateButton::SetAnimateSpeed(Cardinal Value) {
  if (FAnimateSpeed == Value) return;
  FAnimateSpeed = Value;
  BuildFrames();
}

void TQuarnAnimateButton::AnimateChanged(TObject*) {
  BuildFrames();
  Invalidate();
}

void TQuarnAnimateButton::ScaleControlsForDpi(Integer NewPPI) {
  TQuarnCustomButton::ScaleControlsForDpi(NewPPI);
  BuildFrames();
}

void TQuarnAnimateButton::BuildFrames() {
  // The current image is one of the frames about to go.
  FCurrentImg = nullptr;
  const Integer count = FAnimate->Count();
  // A count below one or a name with no image frees the frames. FDynImg is then empty, and
  // DrawBody draws no picture.
  TQuarnImage* strip = count >= 1 ? TQuarnResManagerObj()->GetImageByName(FAnimate->Picture()) : nullptr;
  if (!strip) {
    FreeDynImg(FDynImg);
    return;
  }
  SpliteImg(strip, count, FDynImg);
  // The speed is spread over the frames, with a floor of 5 ms. For example, speed 300 over 6
  // frames gives 50 ms, and speed 20 over 10 frames gives 2, raised to 5. Count is at least one
  // here, so the division is always defined.
  FTimer->SetInterval(std::max<Cardinal>(5, FAnimateSpeed / Cardinal(count)));
  // A rebuilt strip may be shorter than the index.
  if (FAnimateIndex >= FrameCount()) FAnimateIndex = std::max(0, FrameCount() - 1);
}

void TQuarnAnimateButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      TQuarnCustomButton::Dispatch(Message);
      // Entering restarts from the first frame. Leaving does not reset the index, so the walk back
      // starts from wherever the forward walk reached.
      FAnimateIndex = 0;
      // Disabled, it rests on its first frame.
      if (!Designing() && Enabled()) FTimer->SetEnabled(true);
      return;
    case CM_MOUSELEAVE:
      TQuarnCustomButton::Dispatch(Message);
      // Leaving starts the timer even when disabled, so the button always winds back to its first
      // frame.
      if (!Designing()) FTimer->SetEnabled(true);
      return;
    default: TQuarnCustomButton::Dispatch(Message);
  }
}

void TQuarnAnimateButton::Step(TObject*) {
  // Each tick shows the frame at the index, then moves the index. It moves up while the mouse is
  // in and the button is enabled, and down otherwise. With 4 frames, entering shows 0, 1, 2 and 3;
  // at 3 the step 3+1>=4 stops the timer.
  const Integer count = FrameCount();
  if (FAnimateIndex >= 0 && FAnimateIndex < count) {
    FCurrentImg = FDynImg[FAnimateIndex];
    Invalidate();
  }
  if (FMouseIn && Enabled()) {
    if (FAnimateIndex + 1 >= count) FTimer->SetEnabled(false);
    else ++FAnimateIndex;
  } else {
    if (FAnimateIndex - 1 < 0) FTimer->SetEnabled(false);
    else --FAnimateIndex;
  }
}

void TQuarnAnimateButton::DrawBody(TBitmap32* Buffer) {
  Buffer->BeginUpdate();
  TQuarnImage* img = nullptr;
  // When the button is neither hot nor animating, the first frame is shown. Pressing shifts the
  // image by one pixel.
  if (IsHot() || FTimer->Enabled()) img = FCurrentImg;
  if (!img && !FDynImg.empty()) img = FDynImg[0];
  if (img) {
    const Integer d = IsPressed() ? 1 : 0;
    img->DrawTo(Buffer, d, d);
  }
  if (FCaptionVisible) {
    Buffer->Font()->Assign(Font());
    Buffer->Canvas()->Font()->Assign(Font());
    Buffer->Textout(FCaptionOffset->X(), FCaptionOffset->Y(), Caption());
  }
  FinishFace(Buffer, false);
  Buffer->EndUpdate();
}

// ---- link button ------------------------------------------------------------

TQnURLButton::TQnURLButton(TComponent* AOwner) : TQuarnLabel(AOwner) {
  FFontHot = std::make_unique<TFont>();
  FFontHot->SetColor(static_cast<TColor>(0x00FF0000));
  SetCursor(crHandPoint);
}

void TQnURLButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      TQuarnCustomControl::Dispatch(Message);
      // When LParam names a control, only messages about this label itself change the hover state.
      if (Message.LParam && MessageControl(Message) != this) return;
      FMouseIn = Message.Msg == CM_MOUSEENTER;
      Invalidate();
      return;
    case CM_SHOWINGCHANGED:
      // Shown, it fits its text at once: lying where its parents clip it
      // whole, it gets no paint to fit at until it comes into view.
      TQuarnLabel::Dispatch(Message);
      // The test reads WS_VISIBLE from the window itself, not the Visible property. Auto-size
      // applies only to a control that is not aligned.
      if (HandleAllocated() && (GetWindowLongW(Handle(), GWL_STYLE) & WS_VISIBLE) && FAutoSize && Align() == alNone)
        AdjustBounds();
      return;
    default: TQuarnLabel::Dispatch(Message);
  }
}

void TQnURLButton::Click() {
  TQuarnLabel::Click();
  // After the click handlers run, the label takes the focus if it can.
  FocusIfAble(this);
}

// The fit to the text comes before the background is laid: bounds changed
// while the body is drawn would clear the buffer under it, and the paint
// would leave the control black until something else repainted it.
void TQnURLButton::DoPaintBuffer() {
  if (FAutoSize && Align() == alNone) AdjustBounds();
  TQuarnLabel::DoPaintBuffer();
}

void TQnURLButton::DrawBody(TBitmap32* Buffer) {
  TRect r(0, 0, Width(), Height());
  Cardinal format = 0;
  // Left and top add no flags. Bottom and vertical centre also force a single line, because
  // DrawText honours those two only for single-line text.
  switch (FAlignmentHorizontal) {
    case taLeftJustify: break;
    case taRightJustify: format |= DT_RIGHT; break;
    case taCenter: format |= DT_CENTER; break;
  }
  switch (FAlignmentVertical) {
    case taAlignTop: break;
    case taAlignBottom: format |= DT_BOTTOM | DT_SINGLELINE; break;
    case taVerticalCenter: format |= DT_VCENTER | DT_SINGLELINE; break;
  }
  // The hot font is used only while enabled; a disabled link keeps its normal font even under the
  // mouse.
  TFont* font = FMouseIn && Enabled() ? FFontHot.get() : Font();
  Buffer->Canvas()->Font()->Assign(font);
  Buffer->Font()->Assign(font);
  const String text = Caption();
  if (FLight->Active())
    DrawEffectText(Buffer->Canvas(), r, text, format, 0, FLight->Color(), FLight->BlurRadius(), false);
  Buffer->Textout(r, format, text);
}

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnImageButton)
QN_PUBLISHED_IMPL(qn::TQuarnButton)
QN_PUBLISHED_IMPL(qn::TQuarnToolButton)
QN_PUBLISHED_IMPL(qn::TQnAnimatePicture)
QN_PUBLISHED_IMPL(qn::TQuarnAnimateButton)
QN_PUBLISHED_IMPL(qn::TQnURLButton)
