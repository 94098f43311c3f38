/*
 * Draws a skinned horizontal bar showing Value between MinValue and MaxValue. When its track
 * button is visible it also works as a slider, through thumb dragging, held clicks on the track
 * and arrow keys. Painting stretches a background image to the width and a progress image to the
 * filled share, then adds the thumb and caption. Painting is also where FTrackRct and FThumbRct
 * get set, and the mouse handlers hit-test those rects, so mouse input depends on an earlier
 * paint. A repeat timer replays the last track click while the control holds mouse capture. Every
 * value change from user input goes through DoValueChanged, which fires OnChanged unless an update
 * count is open.
 */
#include "skin/controls/uQuarnProgressBar.h"
#include "skin/controls/uQnTrackKeys.h"

#include "platform/rtl/Math.h"
#include "platform/vcl/ControlMessages.h"

namespace qn {

namespace {

// The test is half-open: a point on Right or Bottom is outside.
bool BarContains(const TRect& R, Integer X, Integer Y) {
  return R.Left <= X && X < R.Right && R.Top <= Y && Y < R.Bottom;
}

// An empty id returns null without asking the resource manager.
TQuarnImage* BarImage(const TQnResID& ID) {
  if (ID.empty()) return nullptr;
  return TQuarnResManagerObj()->GetImageByName(ID);
}

// The draw mode is set on the image object itself and stays set after this call.
void Blend(TQuarnImage* I, TBitmap32* Dst, Integer X, Integer Y) {
  if (!I || I->Empty()) return;
  I->SetDrawMode(TDrawMode::dmBlend);
  I->DrawTo(Dst, X, Y);
}

}  // namespace

// ---------------------------------------------------------------------------
// TQnPBTrackButton

void TQnPBTrackButton::Assign(TPersistent* Source) {
  // All five fields are copied and then a single change notification is sent. Sources of any other
  // type go to the base Assign.
  if (auto* s = dynamic_cast<TQnPBTrackButton*>(Source)) {
    FHot = s->FHot;
    FNormal = s->FNormal;
    FVisible = s->FVisible;
    FOffset = s->FOffset;
    FAlwaysShow = s->FAlwaysShow;
    DoChange();
    return;
  }
  TPersistent::Assign(Source);
}

void TQnPBTrackButton::DoChange() {
  if (FOnChanged) FOnChanged(this);
}

void TQnPBTrackButton::SetHot(const TQnResID& Value) {
  if (FHot == Value) return;
  FHot = Value;
  DoChange();
}

void TQnPBTrackButton::SetNormal(const TQnResID& Value) {
  if (FNormal == Value) return;
  FNormal = Value;
  DoChange();
}

// Unlike the two image setters, this notifies even when the value is unchanged.
void TQnPBTrackButton::SetVisible(bool Value) {
  FVisible = Value;
  DoChange();
}

// ---------------------------------------------------------------------------
// TQuarnProgressBar

TQuarnProgressBar::TQuarnProgressBar(TComponent* AOwner)
    : TQuarnCustomControl(AOwner),
      FTrackButton(std::make_unique<TQnPBTrackButton>()),
      FRepeatTimer(std::make_unique<TTimer>(nullptr)),
      FCaption(std::make_unique<TQnCaption>()) {
  // A drag or a held track click keeps the pointer's messages when it
  // leaves the control.
  SetControlStyle(ControlStyle() + TControlStyle{csCaptureMouse});
  // Changes to the caption object come back through CaptionChanged.
  FCaption->SetOnChanged(MakeEvent(this, &TQuarnProgressBar::CaptionChanged));
  // The timer starts off. The first repeat waits 200 ms; TimerExpired then drops the interval to
  // 100 ms, so a held click speeds up.
  FRepeatTimer->SetEnabled(false);
  FRepeatTimer->SetInterval(200);
  FRepeatTimer->SetOnTimer(MakeEvent(this, &TQuarnProgressBar::TimerExpired));
  // Default size is 150×17.
  SetBounds(Left(), Top(), 150, 17);
}

TQuarnProgressBar::~TQuarnProgressBar() {
  // The timer may not call back into a half-destroyed control.
  FRepeatTimer->SetEnabled(false);
}

// The value is clamped before the comparison. With 0..100, SetValue(150) stores 100, and only a
// real change repaints and notifies.
void TQuarnProgressBar::SetValue(Integer Value) {
  if (Value > FMaxValue)
    Value = FMaxValue;
  else if (Value < FMinValue)
    Value = FMinValue;
  if (Value == FValue) return;
  FValue = Value;
  Invalidate();
  DoValueChanged();
}

// Pulls Value down without firing OnChanged, and repaints even when nothing changed.
void TQuarnProgressBar::SetMaxValue(Integer Value) {
  FMaxValue = Value;
  if (FValue > Value) FValue = Value;
  Invalidate();
}

// Likewise raises Value to the new minimum without notifying.
void TQuarnProgressBar::SetMinValue(Integer Value) {
  FMinValue = Value;
  if (Value > FValue) FValue = Value;
  Invalidate();
}

void TQuarnProgressBar::SetBar_Progress(const TQnResID& Value) {
  if (FBar_Progress == Value) return;
  FBar_Progress = Value;
  Invalidate();
}

void TQuarnProgressBar::SetBar_Background(const TQnResID& Value) {
  if (FBar_Background == Value) return;
  FBar_Background = Value;
  Invalidate();
}

// Passed to ResizeHorzImg as the size of the progress image's edges when it is stretched.
void TQuarnProgressBar::SetBarLeftRightSize(Integer Value) {
  FBarLeftRightSize = Value;
  Invalidate();
}

// Copies the contents into the bar's own button object; the object passed in stays the caller's.
void TQuarnProgressBar::SetTrackButton(TQnPBTrackButton* Value) {
  FTrackButton->Assign(Value);
  Invalidate();
}

void TQuarnProgressBar::SetCaption(TQnCaption* Value) {
  FCaption->Assign(Value);
  Invalidate();
}

// OnChanged is held back while FUpdateCount is above zero.
void TQuarnProgressBar::DoValueChanged() {
  if (FUpdateCount == 0 && FOnChanged) FOnChanged(this);
}

double TQuarnProgressBar::Range() const {
  // In 64 bits: a range over the whole Integer span must not wrap.
  const Int64 r = Int64(FMaxValue) - FMinValue;
  // A zero range is treated as 1, so callers never divide by zero. With min −2147483648 and max
  // 2147483647, r is 4294967295.
  return r == 0 ? 1.0 : double(r);
}

// For example, range 0..100, value 25 and width 200 give 50 pixels. A negative result becomes 0.
Integer TQuarnProgressBar::FilledWidth() const {
  const Integer w = TruncI((double(FValue) - FMinValue) / Range() * Width());
  return w < 0 ? 0 : w;
}

Integer TQuarnProgressBar::ValueAt(Integer X, Integer Y) {
  const Integer track = FTrackRct.Right - FTrackRct.Left;
  // A control too narrow to have a track has no value under the pointer.
  if (track <= 0) return FValue;
  // Multiplied before dividing, so a point that lies exactly half-way
  // between two values is a true half and rounds to the even one.
  const double v = double(X - FTrackRct.Left - FThumbCenterOffsetX) * (double(FMaxValue) - FMinValue) / track +
                   FMinValue;
  const Int64 r = Round(v);
  // The rounded value is clamped back into MinValue..MaxValue before being narrowed to Integer.
  if (r > FMaxValue) return FMaxValue;
  if (r < FMinValue) return FMinValue;
  return static_cast<Integer>(r);
}

// Returns the pointer's screen position converted to this control's client coordinates.
TPoint TQuarnProgressBar::CursorPosition() {
  POINT p;
  GetCursorPos(&p);
  return ScreenToClient(TPoint(p.X, p.Y));
}

// ---------------------------------------------------------------------------
// Painting

void TQuarnProgressBar::DrawBody(TBitmap32* Buffer) {
  const Integer W = Width(), H = Height();
  // Below 30 pixels wide nothing is drawn, and the hit rects keep their last values. Everything
  // else also depends on the background image resolving.
  if (W < 30) return;
  Buffer->BeginUpdate();
  TQuarnImage* bg = BarImage(FBar_Background);
  if (bg) {
    // The background is stretched to the full width at its own height and centred vertically; the
    // resized copy is freed at the end of the block.
    std::unique_ptr<TQuarnImage> b(ResizeImg(bg, W, bg->Height()));
    Blend(b.get(), Buffer, 0, (H - bg->Height()) / 2);
    const Integer w = FilledWidth();
    // The progress image is drawn only when the filled width is at least one pixel.
    if (TQuarnImage* pr = BarImage(FBar_Progress); pr && w > 0) {
      std::unique_ptr<TQuarnImage> p(ResizeHorzImg(pr, w, FBarLeftRightSize));
      Blend(p.get(), Buffer, 0, (H - pr->Height()) / 2);
    }
    if (FTrackButton->Visible()) {
      // The track is the control inset by one pixel. It is set only here, so a hidden thumb leaves
      // the old track for hit testing.
      FTrackRct = TRect(1, 1, W - 1, H - 1);
      DrawThumb(Buffer);
    }
    if (FCaption->Visible() && !FCaption->Text().empty()) {
      // Both fonts are set: the glow draws on the canvas and TextoutW uses the buffer's font.
      Buffer->Canvas()->Font()->Assign(FCaption->Font());
      Buffer->Font()->Assign(FCaption->Font());
      SetDPIScaledFont(this, Buffer->Font());
      TRect r(0, 0, W, H);
      OffsetRect(r, FCaption->OffsetX(), FCaption->OffsetY());
      const Cardinal format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
      // The glow is drawn first, then the text on top of it.
      if (FCaption->Light()->Active())
        DrawEffectText(Buffer->Canvas(), r, FCaption->Text(), format, 0, FCaption->Light()->Color(),
                       FCaption->Light()->BlurRadius(), false);
      Buffer->TextoutW(r, format, FCaption->Text());
    }
  }
  Buffer->EndUpdate();
}

void TQuarnProgressBar::DrawThumb(TBitmap32* Buffer) {
  // The hot image is used only while the pointer is inside and the control is enabled; otherwise
  // the normal one. If neither resolves, the last known thumb size is kept.
  TQuarnImage* hotImg = FMouseIn && Enabled() ? BarImage(FTrackButton->Hot()) : nullptr;
  TQuarnImage* img = hotImg ? hotImg : BarImage(FTrackButton->Normal());
  if (img) {
    FThumbWidth = static_cast<Word>(img->Width());
    FThumbHeight = static_cast<Word>(img->Height());
  }
  const Integer W = Width(), tw = FThumbWidth, th = FThumbHeight;
  TRect r;
  // The thumb's right edge sits at the value's pixel position, plus Offset. For example, W = 150,
  // range 0..100, value 50 and tw 10 give Left = 75 − 10 = 65.
  r.Left = TruncI((double(FValue) - FMinValue) / Range() * W) - tw + FTrackButton->Offset();
  r.Top = (Height() - th) / 2;
  r.Right = r.Left + tw;
  r.Bottom = r.Top + th;
  // The thumb is kept inside the control only when AlwaysShow is set or it is hot. Otherwise value
  // 0 puts it at −10, fully off the left edge.
  if (FTrackButton->AlwaysShow() || hotImg) {
    if (r.Left < 0) {
      r.Left = 0;
      r.Right = tw;
    }
    if (r.Right > W) {
      r.Right = W;
      r.Left = W - tw;
    }
  }
  // The rect is recorded for hit testing even when no image was found.
  FThumbRct = r;
  Blend(img, Buffer, r.Left, r.Top);
}

// ---------------------------------------------------------------------------
// Mouse and keys

void TQuarnProgressBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TQuarnCustomControl::MouseDown(Button, Shift, X, Y);
  // With the track button hidden, the bar ignores the mouse beyond the base handling.
  if (!FTrackButton->Visible()) return;
  if (!Designing() && HandleAllocated()) FocusIfAble(this);
  if (Button != TMouseButton::mbLeft) return;
  // A thumb hit ends any paging and starts a drag. The pointer's offset from the thumb centre is
  // kept, so ValueAt subtracts it and the thumb does not jump.
  if (BarContains(FThumbRct, X, Y)) {
    if (FPaging) MouseUp(TMouseButton::mbLeft, TShiftState{}, X, Y);
    SetMouseCapture(true);
    FSliding = true;
    FThumbCenterOffsetX = X - (FThumbRct.Left + FThumbWidth / 2);
    FThumbCenterOffsetY = Y - (FThumbRct.Top + FThumbHeight / 2);
  } else if (BarContains(FTrackRct, X, Y)) {
    // A track hit starts the repeat timer and saves the point, which TimerExpired replays.
    FRepeatTimer->SetEnabled(true);
    FLastX = X;
    FLastY = Y;
    // p estimates the thumb's position over Width − FThumbWidth; a click at or right of it counts
    // as increasing.
    const Integer p = TruncI((double(FValue) - FMinValue) * (Width() - FThumbWidth) / Range());
    const bool inc = p <= X;
    // The direction is fixed by the first click of a paging run. A repeat that lands on the other
    // side, once the value has passed the pointer, ends the run through MouseUp.
    if (!FPaging) {
      FPagingDirInc = inc;
      FPaging = true;
    }
    if (inc == FPagingDirInc) {
      // Clicks map into the range, whatever its sign.
      const Integer v = ValueAt(X, Y);
      if (v != FValue) {
        FValue = v;
        DoValueChanged();
      }
    } else {
      MouseUp(TMouseButton::mbLeft, TShiftState{}, X, Y);
    }
    Invalidate();
  }
}

void TQuarnProgressBar::TimerExpired(TObject*) {
  FRepeatTimer->SetInterval(100);
  // Replays only while this control's window still holds the mouse capture.
  if (HandleAllocated() && GetCapture() == Handle())
    MouseDown(TMouseButton::mbLeft, TShiftState{}, FLastX, FLastY);
}

void TQuarnProgressBar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TQuarnCustomControl::MouseMove(Shift, X, Y);
  if (!FTrackButton->Visible()) return;
  // While dragging, each move sets the value under the pointer. Every move repaints, so the hot
  // thumb follows the pointer.
  if (FSliding) {
    const Integer v = ValueAt(X, Y);
    if (v != FValue) {
      FValue = v;
      DoValueChanged();
    }
  }
  Invalidate();
}

void TQuarnProgressBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TQuarnCustomControl::MouseUp(Button, Shift, X, Y);
  if (!FTrackButton->Visible()) return;
  // Runs the clamp again; it notifies only if the value had to move.
  SetValue(FValue);
  // Resets the timer so the next held click again waits 200 ms first.
  FRepeatTimer->SetEnabled(false);
  FRepeatTimer->SetInterval(200);
  FPaging = false;
  if (Button == TMouseButton::mbLeft && FSliding) {
    FSliding = false;
    SetMouseCapture(false);
  }
  Invalidate();
}

void TQuarnProgressBar::KeyDown(Word& Key, TShiftState Shift) {
  TQuarnCustomControl::KeyDown(Key, Shift);
  if (!FTrackButton->Visible()) return;
  Integer v = FValue;
  // TrackKeyValue returns false for keys it does not map, which are then ignored. Otherwise the
  // new value goes through SetValue, so it is clamped and notified.
  if (!TrackKeyValue(Key, FMinValue, FMaxValue, v)) return;
  SetValue(v);
}

// ---------------------------------------------------------------------------
// Messages

void TQuarnProgressBar::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

// Size messages go straight to the base class.
void TQuarnProgressBar::WMSize(TMessage& Message) { TQuarnCustomControl::Dispatch(Message); }

void TQuarnProgressBar::CMMouseEnter(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  // FMouseIn chooses the hot thumb image at the next paint.
  FMouseIn = true;
  Invalidate();
}

void TQuarnProgressBar::CMMouseLeave(TMessage& Message) {
  TQuarnCustomControl::Dispatch(Message);
  FMouseIn = false;
  Invalidate();
}

void TQuarnProgressBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Asking for arrow keys keeps them from being used as dialog navigation, so KeyDown receives
    // them.
    case WM_GETDLGCODE: WMGetDlgCode(Message); return;
    case WM_SIZE: WMSize(Message); return;
    case CM_MOUSEENTER: CMMouseEnter(Message); return;
    case CM_MOUSELEAVE: CMMouseLeave(Message); return;
    default: TQuarnCustomControl::Dispatch(Message);
  }
}

// Registers the class by name so it can be created when streamed in.
void InitQuarnProgressBar() { RegisterClasses({TQuarnProgressBar::StaticClass()}); }

}  // namespace qn

// These macros provide the published property tables declared in the header.
QN_PUBLISHED_IMPL(qn::TQnPBTrackButton)
QN_PUBLISHED_IMPL(qn::TQuarnProgressBar)
