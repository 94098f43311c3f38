/*
 * Implements a skinned scroll bar with two arrow buttons, a track and a thumb, each drawn from
 * stretched skin images looked up by id in the shared resource store. The position lies between
 * Min and a top position that leaves room for the page; PlaceThumb maps it to pixels and CalcValue
 * maps a thumb drag back. Presses start one window timer that TimerMode steers between arrow steps
 * and paging, with WaitMode giving a shorter first delay. A second timer lays the bar out again
 * after auto-hide changes its visibility. DrawBody lays out the parts and records what it drew, so
 * SetRange can skip repaints that would change nothing.
 */
#include "skin/controls/uQuarnScrollBar.h"

#include <cmath>
#include <memory>

#include "platform/vcl/ControlMessages.h"
#include "skin/foundation/uQnPix32Lib.h"

namespace qn {

namespace {

// Halves go to the even neighbour, as the platform's Round does; the
// default floating-point environment rounds that way.
Integer RoundEven(double V) { return static_cast<Integer>(std::nearbyint(V)); }

// Half-open: a point on the right or bottom edge is outside, so adjoining parts never both claim
// it.
bool ScrollContains(const TRect& R, Integer X, Integer Y) {
  return R.Left <= X && X < R.Right && R.Top <= Y && Y < R.Bottom;
}

}  // namespace

TQuarnScrollBar::TQuarnScrollBar(TComponent* AOwner) : TQuarnCustomControl(AOwner) {
// Each image id starts as the prefix plus the field's own name.
#define QN_SCROLL_IMAGE_INIT(N) F##N = u"Quarn" #N;
  QN_SCROLL_IMAGES(QN_SCROLL_IMAGE_INIT)
#undef QN_SCROLL_IMAGE_INIT
  // A drag or a held arrow keeps the pointer's messages when it leaves.
  SetControlStyle(ControlStyle() + TControlStyle{csCaptureMouse});
  // Not focusable by default, which also takes the bar out of the tab order; keys and the wheel
  // then do nothing.
  SetCanFocused(false);
  SetColor(static_cast<TColor>(0xFFFFFF));
  // Default 200 by 19; WM_SIZE then sets the thickness from the background image.
  SetBounds(Left(), Top(), 200, 19);
}

TQuarnScrollBar::~TQuarnScrollBar() = default;

// May return null when the store has no image under that id; the callers here check for it.
TQuarnImage* TQuarnScrollBar::Img(const TQnResID& ID) { return TQuarnResManagerObj()->GetImageByName(ID); }

#define QN_SCROLL_IMAGE_SETTER(N)                              \
  void TQuarnScrollBar::Set##N(const TQnResID& Value) {         \
    if (F##N == Value) return;                                  \
    F##N = Value;                                               \
    if (&F##N != &FScrollbar_arrowup_down) Invalidate();        \
  }
QN_SCROLL_IMAGES(QN_SCROLL_IMAGE_SETTER)
#undef QN_SCROLL_IMAGE_SETTER

Integer TQuarnScrollBar::GetRealSize() {
  // The bar's thickness: the horizontal background's height or the vertical background's width,
  // and 0 without the image.
  if (Horizontal()) {
    TQuarnImage* i = Img(FScrollbar_horz_bkg);
    return i ? i->Height() : 0;
  }
  TQuarnImage* i = Img(FScrollbar_bkg);
  return i ? i->Width() : 0;
}

void TQuarnScrollBar::StopTimer() {
  // Also forgets which repeat ran, so MouseUp and the tick handler see mode 0 afterwards.
  if (HandleAllocated()) KillTimer(Handle(), QnScrollRepeatTimerID);
  TimerMode = 0;
}

void TQuarnScrollBar::StartRepeat(Integer Ms) {
  // Reusing the same id on the same window replaces a running timer, so the new interval takes
  // over.
  if (HandleAllocated()) SetTimer(Handle(), QnScrollRepeatTimerID, static_cast<UINT>(Ms), nullptr);
}

void TQuarnScrollBar::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // Any move or resize repaints.
  TQuarnCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  Invalidate();
}

// ---------------------------------------------------------------------------
// The value

Int64 TQuarnScrollBar::TopPosition() const {
  // 64 bits: Max - PageSize + 1 leaves the Integer range for a full range.
  return FPageSize != 0 ? Int64(FMax) - FPageSize + 1 : Int64(FMax);
}

// Example: Min 0, Max 99, PageSize 10 gives a top of 90, so SetPosition(95) stores 90. With Max 5
// and the same page the top is -4, and the value ends at Min, 0. OnChange fires only on a real
// change.
void TQuarnScrollBar::SetPosition(Integer Value) {
  Int64 v = Value;
  if (v < FMin) v = FMin;
  if (v > TopPosition()) v = TopPosition();
  // A page wider than the range leaves the top below Min; Min wins.
  if (v < FMin) v = FMin;
  if (v == FPosition) return;
  FPosition = static_cast<Integer>(v);
  Invalidate();
  if (FOnChange) FOnChange(this);
}

void TQuarnScrollBar::SetRange(Integer AMin, Integer AMax, Integer APosition, Integer APageSize) {
  // Ignored while designing. A position already inside the new range is stored without OnChange;
  // one outside goes through SetPosition, which clamps it to Min or to the top and reports it.
  if (Designing()) return;
  FMin = AMin;
  FMax = AMax;
  FPageSize = APageSize;
  if (APosition >= FMin && APosition <= TopPosition())
    FPosition = APosition;
  else
    SetPosition(APosition < FMin ? FMin : static_cast<Integer>(std::max<Int64>(FMin, TopPosition())));
  if (FAutoHide) {
    // Auto-hide shows the bar only while a page size is set; an aligned bar asks for a relayout 50
    // ms later.
    const bool show = FPageSize != 0;
    if (show != Visible()) {
      SetVisible(show);
      if (Align() != alNone && HandleAllocated()) SetTimer(Handle(), QnScrollRelayoutTimerID, 50, nullptr);
    }
  }
  // The range shows only in the thumb: a host syncing after every step of a
  // long list moves it by a pixel now and then, and the bar is drawn again
  // only then. Whatever else changed since the last drawing asked for its
  // own; the track is the one drawn unless a press laid the bar out since.
  if (FThumbDrawn && NewTrackArea == FDrawnTrack) {
    PlaceThumb();
    if (FButtons[BtnThumb].Rect == FDrawnThumb) return;
  }
  Invalidate();
}

void TQuarnScrollBar::SetMin(Integer Value) {
  // Only raises the position to Min: no OnChange fires and the top is not checked again.
  FMin = Value;
  if (FPosition < FMin) FPosition = FMin;
  Invalidate();
}

void TQuarnScrollBar::SetMax(Integer Value) {
  // Clamps the position to the new top (or to Max without a page), then back up to Min, without
  // OnChange.
  FMax = Value;
  if (FPageSize != 0) {
    if (FPosition > TopPosition()) FPosition = static_cast<Integer>(std::max<Int64>(TopPosition(), INT32_MIN));
    if (FPosition < FMin) FPosition = FMin;
  } else if (FPosition > FMax) {
    FPosition = FMax;
  }
  Invalidate();
}

void TQuarnScrollBar::SetPageSize(Integer Value) {
  // A page that would not fit from the current position is dropped without notice. Example: with
  // Position 95 and Max 99, 10 is refused (105 > 100) and 5 is taken.
  if (Int64(FPosition) + Value <= Int64(FMax) + 1) FPageSize = Value;
  Invalidate();
}

void TQuarnScrollBar::SetSmallChange(Integer Value) {
  if (FSmallChange == Value) return;
  FSmallChange = Value;
  Invalidate();
}

void TQuarnScrollBar::SetLargeChange(Integer Value) {
  if (FLargeChange == Value) return;
  FLargeChange = Value;
  Invalidate();
}

void TQuarnScrollBar::SetAutoHide(bool Value) {
  // Turning it on hides the bar at once; turning it off does not show it again. While it is on,
  // SetRange decides visibility.
  FAutoHide = Value;
  if (FAutoHide) SetVisible(false);
}

void TQuarnScrollBar::SetCanFocused(bool Value) {
  FCanFocused = Value;
  SetTabStop(Value);
}

void TQuarnScrollBar::SetKind(TScrollBarKind Value) {
  if (FKind != Value) {
    FKind = Value;
    Invalidate();
  }
  // A form file holds the bounds the bar had with its kind.
  if (ComponentState().Contains(csLoading)) return;
  // Swaps width and height when the shape does not fit the kind: a 200 by 19 bar made vertical
  // becomes 19 by 200.
  if ((Horizontal() && Height() > Width()) || (!Horizontal() && Width() > Height()))
    SetBounds(Left(), Top(), Height(), Width());
}

// ---------------------------------------------------------------------------
// Layout

void TQuarnScrollBar::CalcRects() {
  // The arrow length comes from the normal near-arrow image: its width when horizontal, its height
  // when vertical. Without that image the part rectangles keep their previous values, and only the
  // thumb is placed again.
  const Integer W = Width(), H = Height();
  if (Horizontal()) {
    if (TQuarnImage* i = Img(FScrollbar_arrowleft_normal)) {
      const Integer a = i->Width(), h = i->Height();
      FButtons[BtnNear].Rect = TRect(0, 0, a, h);
      FButtons[BtnFar].Rect = TRect(W - a, 0, W, H);
      NewTrackArea = TRect(a, 0, W - a, H);
    }
  } else if (TQuarnImage* i = Img(FScrollbar_arrowup_normal)) {
    const Integer a = i->Height(), w = i->Width();
    FButtons[BtnNear].Rect = TRect(0, 0, w, a);
    FButtons[BtnFar].Rect = TRect(0, H - a, W, H);
    NewTrackArea = TRect(0, a, W, H - a);
  }
  PlaceThumb();
}

void TQuarnScrollBar::PlaceThumb() {
  // The shortest thumb: 21 pixels, scaled for the control's DPI.
  const Integer m = GetDPIScaledPixels(this, 21);
  const Integer start = Horizontal() ? NewTrackArea.Left : NewTrackArea.Top;
  const Integer end = Horizontal() ? NewTrackArea.Right : NewTrackArea.Bottom;
  const Integer L = end - start;
  Integer t;
  double r;
  // With a page, the thumb length is the page's share of the track, and r is the position's share
  // of the room left after the page. Without a page, the thumb has the minimum length and r spans
  // Min to Max.
  if (FPageSize != 0) {
    // Spans in 64 bits: a full Integer range would wrap and invert the thumb.
    const Int64 span = Int64(FMax) - FMin + 1;
    t = span == 0 ? 0 : RoundEven(double(L) * FPageSize / double(span));
    if (t < m) t = m;
    const Int64 free = Int64(FMax) - FPageSize + 1 - FMin;
    r = free <= 0 ? (Horizontal() ? 1.0 : 0.0) : double(Int64(FPosition) - FMin) / double(free);
  } else {
    t = m;
    const Int64 span = Int64(FMax) - FMin;
    r = span == 0 ? 0.0 : double(Int64(FPosition) - FMin) / double(span);
  }
  // The thumb's centre travels from Offset1 to Offset2, half a thumb inside each end. Example:
  // track 19..181, Min 0, Max 99, page 10 and m 21 give t = round(16.2) = 16, raised to 21, half
  // 10, centres 29..171; Position 45 gives r 0.5, BOffset 71 and a thumb at 90..110, an odd length
  // losing a pixel.
  const Integer half = t / 2;
  Offset1 = start + half;
  Offset2 = end - half;
  BOffset = RoundEven(double(Offset2 - Offset1) * r);
  const Integer a = Offset1 + BOffset - half, b = Offset1 + BOffset + half;
  FButtons[BtnThumb].Rect = Horizontal() ? TRect(a, NewTrackArea.Top, b, NewTrackArea.Bottom)
                                         : TRect(NewTrackArea.Left, a, NewTrackArea.Right, b);
}

// D is the pointer's travel along the bar since the press. Added to the thumb offset saved then
// (OldBOffset) and divided by the centre's travel, it gives a ratio, clamped to 0..1 and scaled
// over the free range. Continuing the example: D 35 gives (71+35)/142 ≈ 0.746, which times 90
// rounds to 67.
Integer TQuarnScrollBar::CalcValue(Integer D) {
  double ratio;
  if (FPageSize != 0) {
    const TRect& th = FButtons[BtnThumb].Rect;
    const Integer len = Horizontal() ? th.Right - th.Left : th.Bottom - th.Top;
    const Integer start = Horizontal() ? NewTrackArea.Left : NewTrackArea.Top;
    const Integer end = Horizontal() ? NewTrackArea.Right : NewTrackArea.Bottom;
    // With a page, the centre's travel is taken again from the current thumb length; without one,
    // the Offsets of the last PlaceThumb are used.
    Offset1 = start + len / 2;
    Offset2 = end - len / 2;
    const Integer span = Offset2 - Offset1;
    ratio = span <= 0 ? 0.0 : double(OldBOffset + D) / span;
    ratio = std::clamp(ratio, 0.0, 1.0);
    return static_cast<Integer>(RoundEven(double(Int64(FMax) - FMin - FPageSize + 1) * ratio) + Int64(FMin));
  }
  const Integer span = Offset2 - Offset1;
  ratio = span <= 0 ? 0.0 : double(D + OldBOffset) / span;
  ratio = std::clamp(ratio, 0.0, 1.0);
  return static_cast<Integer>(RoundEven(double(Int64(FMax) - FMin) * ratio) + Int64(FMin));
}

// ---------------------------------------------------------------------------
// Painting

bool TQuarnScrollBar::ShowsFocus() { return FCanFocused && HandleAllocated() && Focused(); }

void TQuarnScrollBar::DrawBody(TBitmap32* Buffer) {
  // Cleared first, so a drawing that stops early leaves SetRange nothing to compare against, and
  // SetRange repaints.
  FThumbDrawn = false;
  const Integer W = Width(), H = Height();
  if (W < 1 || H < 1) return;
  TQuarnImage* leftHot = Img(FScrollbar_arrowleft_highlight);
  TQuarnImage* upHot = Img(FScrollbar_arrowup_highlight);
  TQuarnImage* horzBkg = Img(FScrollbar_horz_bkg);
  TQuarnImage* vertBkg = Img(FScrollbar_bkg);
  // Both highlighted arrows and both backgrounds must exist, whatever the orientation, or nothing
  // is drawn.
  if (!leftHot || !upHot || !horzBkg || !vertBkg) return;
  CalcRects();
  FThumbDrawn = true;
  FDrawnThumb = FButtons[BtnThumb].Rect;
  FDrawnTrack = NewTrackArea;

  auto blend = [Buffer](TQuarnImage* I, Integer X, Integer Y) {
    if (!I) return;
    I->SetDrawMode(TDrawMode::dmBlend);
    I->DrawTo(Buffer, X, Y);
  };
  // Holds at most one uncached copy; each Sized call replaces it only after the previous copy has
  // been drawn.
  std::unique_ptr<TQuarnImage> own;
  if (Horizontal()) {
    Integer n = W - 2 * leftHot->Width();
    if (n > 0) {
      // The background spans the track between the arrows and is never shorter than its own image.
      n = std::max(n, horzBkg->Width());
      blend(Sized(horzBkg, n, own), leftHot->Width(), 0);
    }
  } else {
    Integer n = H - 2 * upHot->Height();
    if (n >= 1) {
      n = std::max(n, vertBkg->Height());
      blend(Sized(vertBkg, n, own), 0, upHot->Height());
    }
  }

  const bool focused = ShowsFocus();
  // Indexed by the same part number as FButtons, so the row order must match the part constants;
  // the columns are the states.
  const TQnResID* ids[3][3] = {
      // normal, highlight, down
      {Horizontal() ? &FScrollbar_horzbar_normal : &FScrollbar_bar_normal,
       Horizontal() ? &FScrollbar_horzbar_highlight : &FScrollbar_bar_highlight,
       Horizontal() ? &FScrollbar_horzbar_down : &FScrollbar_bar_down},
      {Horizontal() ? &FScrollbar_arrowright_normal : &FScrollbar_arrowdown_normal,
       Horizontal() ? &FScrollbar_arrowright_highlight : &FScrollbar_arrowdown_highlight,
       Horizontal() ? &FScrollbar_arrowright_down : &FScrollbar_arrowdown_down},
      {Horizontal() ? &FScrollbar_arrowleft_normal : &FScrollbar_arrowup_normal,
       Horizontal() ? &FScrollbar_arrowleft_highlight : &FScrollbar_arrowup_highlight,
       Horizontal() ? &FScrollbar_arrowleft_down : &FScrollbar_arrowup_down}};
  for (Integer p = 0; p < 3; ++p) {
    if (p == BtnThumb && !Enabled()) continue;
    const TQnScrollButton& b = FButtons[p];
    const TQnResID* id;
    // Pressed parts, and every part while the bar has focus, use the down image; hot parts use the
    // highlight. Otherwise the thumb shows its normal image, and the arrows show theirs only while
    // the pointer is over the bar. A disabled bar has no thumb.
    if (b.Pressed || focused)
      id = ids[p][2];
    else if (b.Hot)
      id = ids[p][1];
    else if (p == BtnThumb || FMouseInClientRect)
      id = ids[p][0];
    else
      continue;
    // Each image is stretched to its part's length along the bar.
    TQuarnImage* i = Img(*id);
    if (!i) continue;
    blend(Sized(i, Horizontal() ? b.Rect.Right - b.Rect.Left : b.Rect.Bottom - b.Rect.Top, own), b.Rect.Left,
          b.Rect.Top);
  }
}

// The store's images keep their pixels while its generation stands, so
// their stretched copies are kept too: a wheel notch then only blends them.
TQuarnImage* TQuarnScrollBar::Sized(TQuarnImage* Image, Integer Length, std::unique_ptr<TQuarnImage>& Own) {
  auto make = [&] { return Horizontal() ? ResizeHorzImg(Image, Length, 0) : ResizeVertImg(Image, Length); };
  TQuarnResManager* store = TQuarnResManagerObj();
  // Only images the store handed out are cached; any other copy lives in Own for this drawing
  // only.
  if (!SkinCachesEnabled() || !store->HandedOut(Image)) {
    Own.reset(make());
    return Own.get();
  }
  const Cardinal gen = store->Generation();
  // Copies made under an older store generation are dropped before the lookup.
  std::erase_if(FSized, [gen](const TSizedPicture& e) { return e.Generation != gen; });
  // An entry matches on source image, length and orientation.
  for (TSizedPicture& e : FSized)
    if (e.Source == Image && e.Length == Length && e.Horizontal == Horizontal()) return e.Picture.get();
  // The bar's background, its thumb and the two arrows in their states.
  constexpr size_t kKept = 8;
  // At most eight copies are kept; the first one made goes first, and a hit does not move an
  // entry.
  if (FSized.size() >= kKept) FSized.erase(FSized.begin());
  FSized.push_back({Image, Length, Horizontal(), gen, std::unique_ptr<TQuarnImage>(make())});
  return FSized.back().Picture.get();
}

// ---------------------------------------------------------------------------
// Mouse

Integer TQuarnScrollBar::HitPart(Integer X, Integer Y) const {
  // Returns the first part containing the point, or -1 for the bare track or outside.
  for (Integer p = 0; p < 3; ++p)
    if (ScrollContains(FButtons[p].Rect, X, Y)) return p;
  return -1;
}

// An assigned handler replaces the small step and leaves the position to it. The 64-bit sum
// saturates at the Integer range before SetPosition clamps.
void TQuarnScrollBar::StepBack() {
  if (FOnDownButtonClick)
    FOnDownButtonClick(this);
  else
    SetPosition(static_cast<Integer>(std::max<Int64>(INT32_MIN, Int64(FPosition) - FSmallChange)));
}

void TQuarnScrollBar::StepForward() {
  if (FOnUpButtonClick)
    FOnUpButtonClick(this);
  else
    SetPosition(static_cast<Integer>(std::min<Int64>(INT32_MAX, Int64(FPosition) + FSmallChange)));
}

// Unlike the arrows, paging always moves the position, and the handler is only told afterwards.
void TQuarnScrollBar::PageBack() {
  SetPosition(static_cast<Integer>(std::max<Int64>(INT32_MIN, Int64(FPosition) - FLargeChange)));
  if (FOnPageUp) FOnPageUp(this);
}

void TQuarnScrollBar::PageForward() {
  SetPosition(static_cast<Integer>(std::min<Int64>(INT32_MAX, Int64(FPosition) + FLargeChange)));
  if (FOnPageDown) FOnPageDown(this);
}

// Only the left button acts; the layout is computed again first so the hit test matches the
// current size and range.
void TQuarnScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == TMouseButton::mbLeft) {
    MouseD = true;
    CalcRects();
    TimerMode = 0;
    // WaitMode makes the first tick, 11 ms later, only switch to the 50 ms repeat. Example: an
    // arrow held from 0 ms steps at 0, then at 61, 111 and so on.
    WaitMode = true;
    const Integer hit = HitPart(X, Y);
    // A press on the bare track pages toward the pointer: forward (mode 4) at or past the thumb's
    // leading edge, back (mode 3) otherwise. The track is not captured, so CaptureButton stays -1.
    if (hit < 0) {
      if (ScrollContains(NewTrackArea, X, Y)) {
        const TRect& th = FButtons[BtnThumb].Rect;
        if (Horizontal() ? X >= th.Left : Y >= th.Top) {
          SetPosition(static_cast<Integer>(std::min<Int64>(INT32_MAX, Int64(FPosition) + FLargeChange)));
          TimerMode = 4;
          StartRepeat(11);
          if (FOnPageDown) FOnPageDown(this);
        } else {
          SetPosition(static_cast<Integer>(std::max<Int64>(INT32_MIN, Int64(FPosition) - FLargeChange)));
          TimerMode = 3;
          StartRepeat(11);
          if (FOnPageUp) FOnPageUp(this);
        }
      }
    } else {
      // Timer modes: 1 near arrow, 2 far arrow, 3 page back, 4 page forward.
      CaptureButton = hit;
      FButtons[hit].Pressed = true;
      Invalidate();
      if (hit == BtnThumb) {
        // A thumb press records the pointer coordinate and the thumb offset that CalcValue
        // measures the drag from.
        OMPos = Horizontal() ? X : Y;
        OldBOffset = BOffset;
        FDown = true;
        Invalidate();
      } else if (hit == BtnFar) {
        StepForward();
        TimerMode = 2;
        StartRepeat(11);
      } else {
        StepBack();
        TimerMode = 1;
        StartRepeat(11);
      }
    }
  }
  TQuarnCustomControl::MouseDown(Button, Shift, X, Y);
}

void TQuarnScrollBar::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  MX = X;
  MY = Y;
  TestActive(X, Y);
  // MX and MY feed the paging ticks; a drag sets the position from the travel since the press.
  if (FDown) SetPosition(CalcValue((Horizontal() ? X : Y) - OMPos));
  TQuarnCustomControl::MouseMove(Shift, X, Y);
}

void TQuarnScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  MouseD = false;
  // Any release stops paging. A captured part is released, loses its hot look if the pointer is
  // off it, and ends its drag or repeat. Only a left-button thumb release raises OnLastChange.
  if (TimerMode >= 3) StopTimer();
  const Integer captured = CaptureButton;
  if (captured >= 0) {
    FButtons[captured].Pressed = false;
    if (captured != HitPart(X, Y)) FButtons[captured].Hot = false;
    Invalidate();
    if (captured == BtnThumb)
      FDown = false;
    else
      StopTimer();
    if (Button == TMouseButton::mbLeft && captured == BtnThumb && FOnLastChange) FOnLastChange(this);
  }
  CaptureButton = -1;
  TQuarnCustomControl::MouseUp(Button, Shift, X, Y);
}

void TQuarnScrollBar::LeavePart(Integer Index) {
  FButtons[Index].Hot = false;
  Invalidate();
  // Leaving a held arrow pauses its repeating.
  if (Index != BtnThumb && FButtons[Index].Pressed && HandleAllocated()) KillTimer(Handle(), QnScrollRepeatTimerID);
}

void TQuarnScrollBar::EnterPart(Integer Index) {
  FButtons[Index].Hot = true;
  Invalidate();
  // Coming back onto a held arrow resumes at the 50 ms rate.
  if (Index != BtnThumb && FButtons[Index].Pressed) StartRepeat(50);
}

void TQuarnScrollBar::TestActive(Integer X, Integer Y) {
  Integer now = HitPart(X, Y);
  // While a part is held only that part can be hot: moving off a held arrow onto the thumb leaves
  // no part hot.
  if (CaptureButton >= 0 && now != CaptureButton) now = -1;
  if (now == ActiveButton) return;
  OldActiveButton = ActiveButton;
  ActiveButton = now;
  if (OldActiveButton >= 0) LeavePart(OldActiveButton);
  if (ActiveButton >= 0) EnterPart(ActiveButton);
}

void TQuarnScrollBar::KeyDown(Word& Key, TShiftState Shift) {
  TQuarnCustomControl::KeyDown(Key, Shift);
  // Keys act only on a focusable bar. Left and up step back and right and down step forward, by
  // SmallChange directly and without the arrow handlers.
  if (!FCanFocused) return;
  if (Key == VK_LEFT || Key == VK_UP)
    SetPosition(static_cast<Integer>(std::max<Int64>(INT32_MIN, Int64(FPosition) - FSmallChange)));
  else if (Key == VK_RIGHT || Key == VK_DOWN)
    SetPosition(static_cast<Integer>(std::min<Int64>(INT32_MAX, Int64(FPosition) + FSmallChange)));
}

void TQuarnScrollBar::OnRepeatTimer() {
  // The first tick after a press only ends the short wait.
  if (WaitMode) {
    WaitMode = false;
    KillTimer(Handle(), QnScrollRepeatTimerID);
    StartRepeat(50);
    return;
  }
  switch (TimerMode) {
    case 1: StepBack(); break;
    case 2: StepForward(); break;
    case 3:
      // Paging lays the bar out again and goes on only while the last pointer position is still
      // beyond the thumb, so it stops once the thumb reaches the pointer.
      TestActive(MX, MY);
      CalcRects();
      if (Horizontal() ? MX < FButtons[BtnThumb].Rect.Left : MY < FButtons[BtnThumb].Rect.Top)
        PageBack();
      else
        StopTimer();
      break;
    case 4:
      TestActive(MX, MY);
      CalcRects();
      if (Horizontal() ? MX > FButtons[BtnThumb].Rect.Right : MY > FButtons[BtnThumb].Rect.Bottom)
        PageForward();
      else
        StopTimer();
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Messages

void TQuarnScrollBar::WndProc(TMessage& Message) {
  // A click on an unfocused focusable bar first takes focus. CN_COMMAND messages raised during
  // that are swallowed, and if focus is refused the press is dropped.
  if ((Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) && !Designing() && FCanFocused &&
      HandleAllocated() && !Focused()) {
    FClicksDisabled = true;
    vcl::SetFocus(Handle());
    FClicksDisabled = false;
    if (!Focused()) return;
  }
  if (Message.Msg == CN_COMMAND && FClicksDisabled) return;
  TQuarnCustomControl::WndProc(Message);
}

void TQuarnScrollBar::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZE: {
      TQuarnCustomControl::Dispatch(Message);
      // The thickness follows the background image, whatever was asked for, and becomes 0 without
      // the image.
      const Integer t = GetRealSize();
      if (Horizontal() && Height() != t)
        SetBounds(Left(), Top(), Width(), t);
      else if (!Horizontal() && Width() != t)
        SetBounds(Left(), Top(), t, Height());
      return;
    }
    case WM_TIMER:
      // The relayout timer fires once: a one-pixel height change and back makes the aligned layout
      // run again after auto-hide changed visibility.
      if (Message.WParam == QnScrollRelayoutTimerID) {
        KillTimer(Handle(), QnScrollRelayoutTimerID);
        const Integer h = Height();
        SetBounds(Left(), Top(), Width(), h - 1);
        SetBounds(Left(), Top(), Width(), h);
        return;
      }
      if (Message.WParam == QnScrollRepeatTimerID) {
        OnRepeatTimer();
        return;
      }
      TQuarnCustomControl::Dispatch(Message);
      return;
    case CM_MOUSEENTER:
      TQuarnCustomControl::Dispatch(Message);
      if (Designing()) return;
      FMouseInClientRect = true;
      Invalidate();
      return;
    case CM_MOUSELEAVE:
      TQuarnCustomControl::Dispatch(Message);
      if (Designing()) return;
      FMouseInClientRect = false;
      // Leaving clears the hot part unless a part is held or the thumb is being dragged, and stops
      // paging while the button is down.
      if (ActiveButton >= 0 && CaptureButton < 0 && !FDown) {
        FButtons[ActiveButton].Hot = false;
        ActiveButton = -1;
      }
      if (MouseD && TimerMode >= 3) StopTimer();
      Invalidate();
      return;
    case CM_WANTSPECIALKEY:
      // VK_LEFT through VK_DOWN are the four arrow keys; claiming them keeps them for KeyDown
      // instead of focus navigation.
      if (FCanFocused && Message.WParam >= VK_LEFT && Message.WParam <= VK_DOWN) {
        Message.Result = 1;
        return;
      }
      TQuarnCustomControl::Dispatch(Message);
      return;
    case WM_MOUSEWHEEL:
      if (FCanFocused && HandleAllocated() && Focused()) {
        // Turning the wheel toward the user, or a zero delta, steps forward by SmallChange; away
        // steps back. Only a focused bar takes the wheel.
        const auto delta = static_cast<SHORT>(HIWORD(Message.WParam));
        if (delta <= 0)
          SetPosition(static_cast<Integer>(std::min<Int64>(INT32_MAX, Int64(FPosition) + FSmallChange)));
        else
          SetPosition(static_cast<Integer>(std::max<Int64>(INT32_MIN, Int64(FPosition) - FSmallChange)));
        Message.Result = 1;
        return;
      }
      TQuarnCustomControl::Dispatch(Message);
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Focus switches every part to its down image, so both focus changes repaint.
      TQuarnCustomControl::Dispatch(Message);
      Invalidate();
      return;
    default: TQuarnCustomControl::Dispatch(Message);
  }
}

// Registers the class so form files can create it by name.
void InitQuarnScrollBar() { RegisterClasses({TQuarnScrollBar::StaticClass()}); }

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnScrollBar)
