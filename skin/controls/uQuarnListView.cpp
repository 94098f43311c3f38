// The skinned list view: header subclassing and flat painting, and the
// external bars kept in step with the native view.
#include "skin/controls/uQuarnListView.h"

#include <algorithm>
#include <vector>

#include "platform/vcl/ControlMessages.h"
#include "skin/foundation/uQnComm.h"

namespace qn {

namespace {

constexpr Integer kHeaderWidthExtra = 25;  // the header reaches past the view's right edge
// Blank space kept inside each header section on both the left and the right, before the caption
// and image are placed.
constexpr Integer kSectionPad = 5;
// Gap between a column's image and its caption. It is also subtracted from the room a caption may
// take beside an image.
constexpr Integer kImageGap = 10;

}  // namespace

// Returns S unchanged when it fits in W pixels in C's font. Otherwise it drops trailing characters
// one at a time until the rest plus "..." fits. If no character can stay, only "..." remains, even
// when that is wider than W.
String ShortenHeaderCaption(TCanvas* C, const String& S, Integer W) {
  if (C->TextWidth(S) <= W) return S;
  String t = S;
  while (!t.empty() && C->TextWidth(t + u"...") > W) t.pop_back();
  return t + u"...";
}

// FHeaderInstance is a window procedure bound to this object. WndProc installs it on the header
// child once that child is created.
TQuarnCustomListView::TQuarnCustomListView(TComponent* AOwner) : TCustomListView(AOwner) {
  // The header is the list view's own window: what its painting raises is
  // reported, as out of any of the library's controls.
  FHeaderInstance = MakeObjectInstance([this](TMessage& m) { GuardedWindowProc(this, [&] { HeaderWndProc(m); }); });
}

TQuarnCustomListView::~TQuarnCustomListView() {
  // The header is unhooked before the instance is freed, so the header never again routes messages
  // into the freed procedure.
  ReleaseHeader();
  FreeObjectInstance(FHeaderInstance);
}

void TQuarnCustomListView::ReleaseHeader() {
  // The saved procedure is put back only if the header window still exists and still runs our
  // instance; if anything has subclassed it since, it is left alone. Both fields are cleared
  // either way, so a second call does nothing.
  if (FHeaderHandle && IsWindow(FHeaderHandle) && FDefHeaderProc &&
      reinterpret_cast<WNDPROC>(GetWindowLongPtrW(FHeaderHandle, GWLP_WNDPROC)) == FHeaderInstance)
    SetWindowLongPtrW(FHeaderHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FDefHeaderProc));
  FHeaderHandle = nullptr;
  FDefHeaderProc = nullptr;
}

void TQuarnCustomListView::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // The native bars are removed from the style. The external TQuarnScrollBar controls take their
  // place, and Dispatch also swallows non-client sizing and painting.
  Params.Style &= ~(WS_HSCROLL | WS_VSCROLL);
}

void TQuarnCustomListView::SetVScrollBar(TQuarnScrollBar* Bar) {
  // The free notification is dropped only when the bar is being replaced, so assigning the same
  // bar again keeps its registration.
  if (FVScrollBar && FVScrollBar != Bar) FVScrollBar->RemoveFreeNotification(this);
  FVScrollBar = Bar;
  if (Bar) {
    Bar->FreeNotification(this);
    Bar->SetEnabled(true);
    // The bar starts hidden. UpDateScrollBars shows it only when the native range calls for it.
    Bar->SetVisible(false);
    Bar->SetOnChange(TNotifyEvent(this, &TQuarnCustomListView::VScrollChange));
  }
  UpDateScrollBars();
}

void TQuarnCustomListView::SetHScrollBar(TQuarnScrollBar* Bar) {
  if (FHScrollBar && FHScrollBar != Bar) FHScrollBar->RemoveFreeNotification(this);
  FHScrollBar = Bar;
  if (Bar) {
    Bar->FreeNotification(this);
    Bar->SetEnabled(true);
    Bar->SetVisible(false);
    Bar->SetOnChange(TNotifyEvent(this, &TQuarnCustomListView::HScrollChange));
  }
  UpDateScrollBars();
}

void TQuarnCustomListView::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Clearing the pointers on removal makes later updates and scroll handlers see null rather than
  // a destroyed bar.
  if (AComponent == FVScrollBar) FVScrollBar = nullptr;
  if (AComponent == FHScrollBar) FHScrollBar = nullptr;
}

// Returns the height in pixels of item 0's bounding rectangle, never below 1, so scroll steps
// derived from it are never zero. It returns 1 when there are no items, no handle, or when
// LVM_GETITEMRECT fails.
Integer TQuarnCustomListView::ItemHeight() {
  // Without items there is no item 0 to measure.
  if (Items()->Count() == 0 || !HandleAllocated()) return 1;
  // LVM_GETITEMRECT reads the kind of rectangle wanted from the left field on input, so
  // LVIR_BOUNDS goes there.
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  if (!LV(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r))) return 1;
  return std::max<Integer>(1, r.Bottom - r.Top);
}

// ---------------------------------------------------------------------------
// Native to bars

void TQuarnCustomListView::ShowBar(TQuarnScrollBar* Bar, bool Show, bool& Changed) {
  // Changed is only ever set, never cleared. A single flag therefore gathers whether any bar
  // changed across all calls made during one update.
  if (!Bar) return;
  // A bar shows only while the view does.
  Show = Show && Visible();
  if (Bar->Visible() == Show) return;
  // Showing or hiding a bar can resize the view. While the flag is set, the WM_SIZE and WM_PAINT
  // handlers and Change do not re-enter UpDateScrollBars. The catch resets the flag before
  // rethrowing.
  FInCheckScrollBars = true;
  try {
    Bar->SetVisible(Show);
  } catch (...) {
    FInCheckScrollBars = false;
    throw;
  }
  FInCheckScrollBars = false;
  Changed = true;
}

void TQuarnCustomListView::RealignAfter(bool Changed) {
  // Only an aligned view inside a parent needs the parent laid out again after a bar appears or
  // disappears. The flag also blocks recursion when Realign resizes the view.
  if (!Changed || Align() == alNone || !Parent() || FInCheckScrollBars) return;
  FInCheckScrollBars = true;
  try {
    Parent()->Realign();
  } catch (...) {
    FInCheckScrollBars = false;
    throw;
  }
  FInCheckScrollBars = false;
}

void TQuarnCustomListView::UpDateScrollBars() {
  // Nothing is done before the window exists, while FFLockUpdate is held by a bar-driven scroll,
  // or while the view is 5 pixels or smaller in either direction.
  if (!HandleAllocated() || FLockUpdate || Width() <= 5 || Height() <= 5) return;
  switch (ViewStyle()) {
    case vsIcon:
    case vsSmallIcon: UpDateScrollBars1(); break;
    case vsReport: UpDateScrollBars2(); break;
    case vsList: UpDateScrollBars3(); break;
  }
}

// Icon views scroll in pixels. A bar shows when the native maximum exceeds the client height or
// width, and that size is the page. Both steps are half an item height, so 20-pixel items give
// steps of 10.
void TQuarnCustomListView::UpDateScrollBars1() {
  bool changed = false;
  int mn = 0, mx = 0;
  Integer step = std::max<Integer>(1, ItemHeight() / 2);
  if (FVScrollBar) {
    GetScrollRange(Handle(), SB_VERT, &mn, &mx);
    bool show = mx > Height();
    ShowBar(FVScrollBar, show, changed);
    if (show) {
      FVScrollBar->SetSmallChange(step);
      FVScrollBar->SetLargeChange(step);
      Integer pos = GetScrollPos(Handle(), SB_VERT);
      FVScrollBar->SetRange(mn, mx, pos, Height());
      // Remembered so that VScrollChange can scroll by the difference when the bar moves.
      FOldVScrollBarPos = pos;
    }
  }
  if (FHScrollBar) {
    GetScrollRange(Handle(), SB_HORZ, &mn, &mx);
    bool show = mx > Width();
    ShowBar(FHScrollBar, show, changed);
    if (show) {
      FHScrollBar->SetSmallChange(step);
      FHScrollBar->SetLargeChange(step);
      Integer pos = GetScrollPos(Handle(), SB_HORZ);
      FHScrollBar->SetRange(mn, mx, pos, Width());
      FOldHScrollBarPos = pos;
    }
  }
  RealignAfter(changed);
}

// Report view scrolls vertically by rows. The native range counts rows 0..mx, so the bar is needed
// when fewer than mx+1 rows fit; for example, 100 items with 20 per page give mx 99 and a page of
// 20. Horizontal scrolling stays in pixels.
void TQuarnCustomListView::UpDateScrollBars2() {
  bool changed = false;
  int mn = 0, mx = 0;
  if (FVScrollBar) {
    GetScrollRange(Handle(), SB_VERT, &mn, &mx);
    Integer perPage = Integer(LV(LVM_GETCOUNTPERPAGE, 0, 0));
    bool show = perPage < mx + 1;
    ShowBar(FVScrollBar, show, changed);
    if (show) {
      Integer pos = GetScrollPos(Handle(), SB_VERT);
      FVScrollBar->SetRange(mn, mx, pos, perPage);
      FOldVScrollBarPos = pos;
      FVScrollBar->SetSmallChange(1);
      FVScrollBar->SetLargeChange(std::max<Integer>(1, perPage));
    }
  }
  if (FHScrollBar) {
    GetScrollRange(Handle(), SB_HORZ, &mn, &mx);
    bool show = mx > Width();
    ShowBar(FHScrollBar, show, changed);
    if (show) {
      Integer pos = GetScrollPos(Handle(), SB_HORZ);
      FHScrollBar->SetRange(mn, mx, pos, Width());
      FOldHScrollBarPos = pos;
    }
  }
  RealignAfter(changed);
}

// List view scrolls only sideways by columns, so the vertical bar is always hidden here.
void TQuarnCustomListView::UpDateScrollBars3() {
  bool changed = false;
  ShowBar(FVScrollBar, false, changed);
  if (FHScrollBar) {
    // w is the width of item 0's bounds, taken as one column, and is kept at least 1 so Width() /
    // w below never divides by zero.
    Integer w = 1;
    if (Items()->Count() > 0) {
      RECT r{LVIR_BOUNDS, 0, 0, 0};
      if (LV(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r))) w = r.Right - r.Left;
    }
    if (w <= 0) w = 1;
    Integer perPage = Integer(LV(LVM_GETCOUNTPERPAGE, 0, 0));
    // The bar shows when there are more items than fit in one page.
    bool show = perPage < Integer(LV(LVM_GETITEMCOUNT, 0, 0));
    ShowBar(FHScrollBar, show, changed);
    if (show) {
      int mn = 0, mx = 0;
      GetScrollRange(Handle(), SB_HORZ, &mn, &mx);
      Integer pos = GetScrollPos(Handle(), SB_HORZ);
      // The page is the number of whole columns in view; for example, a 300-pixel view with
      // 100-pixel columns gives 3.
      FHScrollBar->SetRange(mn, mx, pos, Width() / w);
      FHScrollBar->SetSmallChange(1);
      FHScrollBar->SetLargeChange(1);
      FOldHScrollBarPos = pos;
    }
  }
  RealignAfter(changed);
}

// ---------------------------------------------------------------------------
// Bars to native

void TQuarnCustomListView::VScrollChange(TObject* Sender) {
  if (!FVScrollBar || !HandleAllocated()) return;
  // FLockUpdate stops UpDateScrollBars from rewriting the bar's range while the view scrolls in
  // answer to that bar. It is cleared even on an exception.
  FLockUpdate = true;
  try {
    // Any open label editor on the selected item is cancelled before the view scrolls.
    if (IsEditing())
      if (TListItem* s = Selected()) s->CancelEdit();
    Integer d = FVScrollBar->Position() - FOldVScrollBarPos;
    // Icon views scroll by pixels. Other styles turn the row delta into pixels with ItemHeight, so
    // 3 rows of 17 pixels scroll 51.
    if (ViewStyle() == vsIcon || ViewStyle() == vsSmallIcon) Scroll(0, d);
    else Scroll(0, d * ItemHeight());
    FOldVScrollBarPos = FVScrollBar->Position();
  } catch (...) {
    FLockUpdate = false;
    throw;
  }
  FLockUpdate = false;
  // The handler runs only after the lock has been lifted.
  if (FOnScrollBarChange) FOnScrollBarChange(Sender);
}

void TQuarnCustomListView::HScrollChange(TObject* Sender) {
  if (!FHScrollBar || !HandleAllocated()) return;
  FLockUpdate = true;
  try {
    if (IsEditing())
      if (TListItem* s = Selected()) s->CancelEdit();
    Integer d = FHScrollBar->Position() - FOldHScrollBarPos;
    if (ViewStyle() == vsList) {
      // One column per step.
      for (Integer k = 0; k < std::abs(d); ++k) Perform(WM_HSCROLL, d > 0 ? SB_LINERIGHT : SB_LINELEFT, 0);
    } else {
      // Styles other than list scroll horizontally in pixels.
      Scroll(d, 0);
    }
    FOldHScrollBarPos = FHScrollBar->Position();
  } catch (...) {
    FLockUpdate = false;
    throw;
  }
  FLockUpdate = false;
  if (FOnScrollBarChange) FOnScrollBarChange(Sender);
}

void TQuarnCustomListView::Change(TListItem* Item, TItemChange Change) {
  inherited::Change(Item, Change);
  // Any item change may alter the ranges. The update is skipped while a bar is being shown or
  // hidden.
  if (!FInCheckScrollBars) UpDateScrollBars();
}

// ---------------------------------------------------------------------------
// Messages and the header

void TQuarnCustomListView::WndProc(TMessage& Message) {
  // The list view announces its new header child through WM_PARENTNOTIFY. When column headers are
  // shown, that header is subclassed with FHeaderInstance after any earlier header has been
  // released.
  if (Message.Msg == WM_PARENTNOTIFY && LOWORD(Message.WParam) == WM_CREATE) {
    HWND child = reinterpret_cast<HWND>(Message.LParam);
    // The zero fill keeps the buffer terminated; GetClassNameW writes at most 50 characters,
    // including the terminator.
    char16_t cls[50] = {};
    GetClassNameW(child, cls, 50);
    if (ShowColumnHeaders() && String(cls) == u"SysHeader32") {
      ReleaseHeader();
      FHeaderHandle = child;
      FDefHeaderProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(child, GWLP_WNDPROC));
      SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FHeaderInstance));
    }
  }
  inherited::WndProc(Message);
}

void TQuarnCustomListView::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
      // Whatever bars the native view shows take no room and no paint.
      Message.Result = 0;
      return;
    case WM_DESTROY:
      inherited::Dispatch(Message);
      // The base handles destruction first. ReleaseHeader then clears the fields, restoring the
      // procedure only while IsWindow still holds.
      ReleaseHeader();
      return;
    case WM_SIZE:
      inherited::Dispatch(Message);
      if (!FInCheckScrollBars && Items()->Count() > 0) {
        UpDateScrollBars();
        // The header is invalidated so that PaintHeader fills the area right of the last section
        // at the new size.
        if (ViewStyle() == vsReport && FHeaderHandle) InvalidateRect(FHeaderHandle, nullptr, false);
      }
      return;
    case WM_PAINT:
      inherited::Dispatch(Message);
      if (!FInCheckScrollBars) UpDateScrollBars();
      return;
    case WM_KEYDOWN:
    // Keys and clicks can scroll or select, so the bars are resynced. This path has no
    // FInCheckScrollBars check.
    case WM_LBUTTONUP:
      inherited::Dispatch(Message);
      UpDateScrollBars();
      return;
    default:
      inherited::Dispatch(Message);
  }
}

void TQuarnCustomListView::HeaderWndProc(TMessage& Message) {
  HWND h = FHeaderHandle;
  switch (Message.Msg) {
    case WM_WINDOWPOSCHANGING:
      // Every position change of the header is widened by kHeaderWidthExtra pixels.
      reinterpret_cast<WINDOWPOS*>(Message.LParam)->cx += kHeaderWidthExtra;
      Message.Result = 0;
      return;
    case WM_PAINT:
      // WParam may carry a DC to paint into; when it is null, PaintHeader begins its own paint.
      PaintHeader(reinterpret_cast<HDC>(Message.WParam));
      Message.Result = 0;
      return;
    case HDM_LAYOUT: {
      // The default layout runs first. The header height it chose is then replaced by
      // FHeaderHeight as GetDPIScaledPixels returns it.
      Message.Result = CallWindowProcW(FDefHeaderProc, h, Message.Msg, Message.WParam, Message.LParam);
      auto* l = reinterpret_cast<HDLAYOUT*>(Message.LParam);
      if (l && l->pwpos && l->prc) {
        Integer hh = GetDPIScaledPixels(this, FHeaderHeight);
        l->pwpos->cy = hh;
        // The rows start two pixels below the header.
        l->prc->Top = hh + 2;
      }
      return;
    }
    case WM_ERASEBKGND:
      // Erasing is reported as done, because PaintHeader draws the sections and fills the rest of
      // the header.
      Message.Result = 1;
      return;
    default:
      // Every other message goes to the saved procedure, or to DefWindowProcW if none was saved.
      Message.Result = FDefHeaderProc ? CallWindowProcW(FDefHeaderProc, h, Message.Msg, Message.WParam, Message.LParam)
                                      : DefWindowProcW(h, Message.Msg, Message.WParam, Message.LParam);
  }
}

// Returns an empty rectangle when there is no header or the index is outside the header's item
// count. With FullDrag, Index is treated as a display position and mapped through the order array
// to the item whose rectangle is returned.
TRect TQuarnCustomListView::GetHeaderSectionRect(Integer Index) {
  TRect r(0, 0, 0, 0);
  if (!FHeaderHandle) return r;
  Integer n = Integer(SendMessageW(FHeaderHandle, HDM_GETITEMCOUNT, 0, 0));
  if (Index < 0 || Index >= n) return r;
  if (FullDrag()) {
    std::vector<int> order(size_t(n), 0);
    if (SendMessageW(FHeaderHandle, HDM_GETORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(order.data())))
      Index = order[size_t(Index)];
  }
  RECT rc{0, 0, 0, 0};
  // r stays empty if HDM_GETITEMRECT fails.
  if (SendMessageW(FHeaderHandle, HDM_GETITEMRECT, WPARAM(Index), reinterpret_cast<LPARAM>(&rc))) r = rc;
  return r;
}

void TQuarnCustomListView::PaintHeader(HDC DC) {
  HWND h = FHeaderHandle;
  if (!h) return;
  PAINTSTRUCT ps;
  // A null DC means an ordinary WM_PAINT, so the paint is begun and ended here.
  bool own = !DC;
  if (own) DC = BeginPaint(h, &ps);
  {
    TCanvas canvas;
    canvas.SetHandle(DC);
    Integer n = Integer(SendMessageW(h, HDM_GETITEMCOUNT, 0, 0));
    // Using max(0, n) keeps the vector size valid even if HDM_GETITEMCOUNT returns a negative
    // count.
    std::vector<int> order(size_t(std::max(0, n)), 0);
    const bool ordered =
        n > 0 && SendMessageW(h, HDM_GETORDERARRAY, WPARAM(n), reinterpret_cast<LPARAM>(order.data()));
    // Without an order array, sections are laid out in index order.
    if (!ordered)
      for (Integer i = 0; i < n; ++i) order[size_t(i)] = i;
    const bool mapped = FullDrag() && ordered;
    // Every section's left edge from one walk in display order: asking
    // the header for each section's rectangle walked the sections before
    // it every time.
    std::vector<Integer> lefts(order.size(), 0), widths(order.size(), 0);
    Integer x = 0;
    for (int item : order) {
      if (item < 0 || item >= n) continue;
      HDITEMW hi;
      hi.mask = HDI_WIDTH;
      SendMessageW(h, HDM_GETITEMW, WPARAM(item), reinterpret_cast<LPARAM>(&hi));
      // lefts and widths are indexed by item, not by display position. With order {2,0,1} and
      // widths 50, 60 and 70 for items 0, 1 and 2, the lefts are item 2 at 0, item 0 at 70 and
      // item 1 at 120.
      lefts[size_t(item)] = x;
      widths[size_t(item)] = hi.cxy;
      x += hi.cxy;
    }
    RECT hc{0, 0, 0, 0};
    ::vcl::GetClientRect(h, &hc);
    RECT seen{0, 0, 0, 0};
    GetClipBox(DC, &seen);
    // right ends at the farthest right edge of any section drawn or skipped, which is where the
    // empty area's fill begins.
    Integer right = 0;
    for (Integer i = 0; i < n; ++i) {
      // Each section shows its own column: with a mapped index the rect
      // belongs to the column at that display position.
      const Integer item = mapped ? order[size_t(i)] : i;
      if (item < 0 || item >= n) continue;
      const TRect r(lefts[size_t(item)], 0, lefts[size_t(item)] + widths[size_t(item)], Integer(hc.Bottom));
      right = std::max(right, r.Right);
      // Sections out of sight are not drawn.
      if (r.Right <= seen.Left || r.Left >= seen.Right) continue;
      // Sections beyond the list's column count are not drawn.
      if (item < Columns()->Count()) DrawHeaderSection(&canvas, Columns()->Items(item), r);
    }
    RECT wr;
    GetWindowRect(h, &wr);
    // The rest of the window, up to one pixel past its width, gets the background colour and the
    // bottom line. The rectangle is empty when the sections span the whole width.
    TRect e(right, 0, Integer(wr.Right - wr.Left) + 1, Integer(wr.Bottom - wr.Top));
    if (!e.IsEmpty()) {
      canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
      canvas.Brush()->SetColor(FHeaderBgColor);
      canvas.FillRect(e);
      canvas.Pen()->SetStyle(TPenStyle::psSolid);
      canvas.Pen()->SetColor(FHeaderPenColor);
      canvas.MoveTo(e.Left, e.Bottom - 1);
      canvas.LineTo(e.Right, e.Bottom - 1);
    }
    // The DC belongs to BeginPaint or to the caller, so the canvas lets go of it before the block
    // ends.
    canvas.SetHandle(nullptr);
  }
  if (own) EndPaint(h, &ps);
}

// Each section is drawn into an offscreen bitmap the size of R and copied in one Draw. The bitmap
// carries a right divider and a bottom line in FHeaderPenColor.
void TQuarnCustomListView::DrawHeaderSection(TCanvas* ACanvas, TListColumn* Column, const TRect& R) {
  if (R.IsEmpty() || !Column) return;
  TBitmap bmp;
  bmp.SetSize(R.Width(), R.Height());
  TCanvas* c = bmp.Canvas();
  TRect b(0, 0, bmp.Width(), bmp.Height());
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  c->Brush()->SetColor(FHeaderBgColor);
  c->FillRect(b);
  c->Pen()->SetStyle(TPenStyle::psSolid);
  c->Pen()->SetColor(FHeaderPenColor);
  c->MoveTo(b.Right - 1, b.Top);
  c->LineTo(b.Right - 1, b.Bottom);
  c->MoveTo(b.Left, b.Bottom - 1);
  c->LineTo(b.Right, b.Bottom - 1);
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  // The caption and image keep kSectionPad pixels away from both edges.
  b.Left += kSectionPad;
  b.Right -= kSectionPad;
  String s = Column->Caption();
  Integer x = b.Left;
  TCustomImageList* images = SmallImages();
  if (images && Column->ImageIndex() >= 0 && Column->ImageIndex() < images->Count()) {
    Integer iw = images->Width(), ih = images->Height();
    String full = s;
    // The caption is shortened to the room left after the image and the gap.
    s = ShortenHeaderCaption(c, s, b.Width() - kImageGap - iw);
    // Alignment applies only to a caption that was not shortened; a shortened one starts at the
    // left pad. For right alignment with b.Right 195, text 60 and image 16, x is 195 - 60 - 16 -
    // 10 = 109.
    if (s == full) {
      if (Column->Alignment() == taRightJustify) x = b.Right - c->TextWidth(s) - iw - kImageGap;
      else if (Column->Alignment() == taCenter) x = b.Left + b.Width() / 2 - (c->TextWidth(s) + iw + kImageGap) / 2;
    }
    // The image is centred vertically in the padded rectangle, and the caption follows it after
    // the gap.
    images->Draw(c, x, b.Top + b.Height() / 2 - ih / 2, Column->ImageIndex(), true);
    x += iw + kImageGap;
  } else {
    s = ShortenHeaderCaption(c, s, b.Width());
    // For centring with b.Left 5, width 190 and text 60, x is 5 + 95 - 30 = 70.
    if (Column->Alignment() == taRightJustify) x = b.Right - c->TextWidth(s);
    else if (Column->Alignment() == taCenter) x = b.Left + b.Width() / 2 - c->TextWidth(s) / 2;
  }
  Integer y = b.Top + b.Height() / 2 - c->TextHeight(s) / 2;
  // When the font height is odd, the text is moved up one pixel.
  if (Font()->Height() % 2 != 0) --y;
  // TextRect clips the caption to the padded rectangle.
  c->TextRect(b, x, y, s);
  ACanvas->Draw(R.Left, R.Top, &bmp);
}

// Registers TQuarnListView with the class registry so that streaming can find it by class name.
void InitQuarnListView() { RegisterClasses({TQuarnListView::StaticClass()}); }

}  // namespace qn

QN_PUBLISHED_IMPL(qn::TQuarnListView)
