/*
 * Plays the images of an image list one per timer tick, centred on the skinned body. Start sets
 * the interval and the first frame. Each tick runs DoOnTimer, which moves FCurFrame according to
 * Reverse and Loop and then repaints. DrawBody paints ShownFrame, which is the frame clamped into
 * the list. A change link repaints when the images change, and the free notification clears
 * FImages when the list is destroyed.
 */
#include "skin/extended/uQuarnAnimation.h"

#include "platform/rtl/Units.h"

namespace qn {

TQuarnCustomAnimation::TQuarnCustomAnimation(TComponent* AOwner)
    : TQuarnCustomControl(AOwner),
      FTimer(std::make_unique<uQnSimpleTimer::TSimpleTimer>()),
      FImagesChangeLink(std::make_unique<TChangeLink>()) {
  FTimer->SetEnabled(false);
  FTimer->SetOnTimer(TNotifyEvent(this, &TQuarnCustomAnimation::DoOnTimer));
  FImagesChangeLink->OnChange = TNotifyEvent(this, &TQuarnCustomAnimation::ImagesChange);
  SetBounds(Left(), Top(), 105, 105);
}

// Unregisters so the list keeps no link into a destroyed control.
TQuarnCustomAnimation::~TQuarnCustomAnimation() {
  FTimer->SetEnabled(false);
  if (FImages) FImages->UnRegisterChanges(FImagesChangeLink.get());
}

void TQuarnCustomAnimation::Start() {
  FTimer->SetInterval(static_cast<Cardinal>(FDelay < 0 ? 0 : FDelay));
  FTimer->SetEnabled(true);
  if (FReverse && !FLoop) {
    // Count is one past the last image; with 3 images the ticks give 2, 1, 0, then -1, and the
    // tick after that finishes.
    if (FImages) FCurFrame = FImages->Count();
  } else {
    FCurFrame = 0;
  }
  FForth = true;
}

void TQuarnCustomAnimation::Stop() {
  FTimer->SetEnabled(false);
  FCurFrame = 0;
}

void TQuarnCustomAnimation::Pause() { FTimer->SetEnabled(false); }

void TQuarnCustomAnimation::SetImages(TCustomImageList* Value) {
  if (FImages) FImages->UnRegisterChanges(FImagesChangeLink.get());
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImagesChangeLink.get());
    // Lets the list's destruction reach Notification below.
    FImages->FreeNotification(this);
    if (FAutoSize) SetFittedBounds(Left(), Top(), FImages->Width(), FImages->Height());
  }
  Invalidate();
}

void TQuarnCustomAnimation::Notification(TComponent* AComponent, TOperation Operation) {
  TQuarnCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) {
    // The list is going and has let go of its links already.
    FImages = nullptr;
    Invalidate();
  }
}

void TQuarnCustomAnimation::ImagesChange(TObject* Sender) {
  if (Sender == FImages) Update();
}

void TQuarnCustomAnimation::DoOnTimer(TObject*) {
  if (ComponentState().Contains(csDesigning) || !FImages) return;
  const Integer N = FImages->Count();
  if (FReverse && FLoop) {
    // Back and forth, turning at either end.
    FCurFrame += FForth ? 1 : -1;
    // With 3 images the frames run 0, 1, 2, turn, 1, 0, turn, 1; this mode fires neither OnProcess
    // nor OnFinish.
    if (FCurFrame > 0 && FCurFrame >= N - 1)
      FForth = false;
    else if (FCurFrame <= 0)
      FForth = true;
  } else if (!FReverse) {
    // With 3 images the frames go 0 to 1 to 2, each with OnProcess; at 2 a loop jumps to 0 without
    // OnProcess, otherwise the timer stops and OnFinish fires.
    if (FCurFrame >= 0 && FCurFrame < N - 1) {
      ++FCurFrame;
      if (FOnProcess) FOnProcess(this);
    } else if (FLoop) {
      FCurFrame = 0;
    } else {
      FTimer->SetEnabled(false);
      if (FOnFinish) FOnFinish(this);
    }
  } else {
    if (FCurFrame >= 0 && FCurFrame <= N) {
      --FCurFrame;
      if (FCurFrame >= 0 && FCurFrame < N && FOnProcess) FOnProcess(this);
    } else {
      FTimer->SetEnabled(false);
      if (FOnFinish) FOnFinish(this);
    }
  }
  // A handler may have taken the list away or freed it.
  Invalidate();
}

Integer TQuarnCustomAnimation::ShownFrame() {
  if (!FImages) return -1;
  const Integer N = FImages->Count();
  if (N <= 0) return -1;
  if (FCurFrame >= N) return N - 1;
  if (FCurFrame < 0) return 0;
  return FCurFrame;
}

void TQuarnCustomAnimation::DrawBody(TBitmap32* Buffer) {
  TQuarnCustomControl::DrawBody(Buffer);
  const Integer F = ShownFrame();
  if (F < 0) return;
  // For a 105-pixel control and 32-pixel images the left edge is (105 - 32) / 2 = 36.
  FImages->Draw(Buffer->Canvas(), (Width() - FImages->Width()) / 2, (Height() - FImages->Height()) / 2, F, true);
}

void InitQuarnAnimation() { RegisterClasses({TQuarnAnimation::StaticClass()}); }

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnAnimation)
