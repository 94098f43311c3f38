// The "SysHeader32" class: one Header object per window from WM_NCCREATE to
// WM_NCDESTROY, holding the items, their display order and the state of a
// divider track or an item drag.
#include <algorithm>
#include <mutex>
#include <numeric>
#include <vector>

#include "platform/comctl/Header.h"
#include "platform/gdi/GdiText.h"
#include "platform/user/NativeControl.h"

namespace vcl {

namespace {

// HitTest treats a point within 3 pixels either side of an item's right edge as on that item's
// divider, so each divider zone is 7 pixels wide.
constexpr int kDivider = 3;  // how near an item's right edge counts as its divider
constexpr int kPadX = 6;     // text and image inset
constexpr int kImageGap = 4;

// One item's data as set through HDITEMW fields; Apply keeps Width at zero or more, and a new item
// is left-aligned text with no image.
struct HdItem {
  int Width = 0;
  String Text;
  int Fmt = HDF_LEFT | HDF_STRING;
  int Image = -1;
  LPARAM Param = 0;
};

// Press is a button held on an item's body, Track drags a divider, and Drag moves an item after
// the pointer has gone past the system drag distance.
enum class Mode { None, Press, Track, Drag };

class Header {
 public:
  explicit Header(HWND h) : H(h) {}
  LRESULT Proc(UINT msg, WPARAM wp, LPARAM lp);
  // Checked after every notification before the control touches its state again; when it is true,
  // the pending action stops.
  bool Dead = false;

 private:
  HWND H;
  DWORD St = 0;
  std::vector<HdItem> Items;
  // Always a permutation of 0..Count()-1; insert, delete and HDM_SETORDERARRAY each keep it so,
  // and every loop that sums widths walks it.
  std::vector<int> Order;  // display position -> item index
  HFONT Font = nullptr;
  HIMAGELIST Images = nullptr;
  int Hot = -1;
  // True while a leave notification is requested; WM_MOUSELEAVE clears it so Move asks again.
  bool Tracking = false;  // leave tracking for hot items
  Mode Mouse = Mode::None;
  // Shifted or cleared by HDM_DELETEITEM, so it never names a different item after a deletion.
  int Target = -1;     // the item pressed, tracked or dragged
  int StartX = 0;      // where the press began
  int StartWidth = 0;  // the tracked item's width at the press

  int Count() const { return int(Items.size()); }
  bool Valid(int i) const { return i >= 0 && i < Count(); }
  // Sums the widths of the items shown before item. For example, with Order {2,0,1} and widths
  // {50,60,70}, LeftOf(1) is 70+50 = 120. An item missing from Order gets the total width.
  int LeftOf(int item) const {
    int x = 0;
    for (int k : Order) {
      if (k == item) break;
      x += Items[size_t(k)].Width;
    }
    return x;
  }
  // Spans the full client height; x comes from the display order, not the item index.
  RECT ItemRect(int item) const {
    RECT c;
    GetClientRect(H, &c);
    int x = LeftOf(item);
    return RECT{x, 0, x + Items[size_t(item)].Width, c.Bottom};
  }
  // Text height plus 8, or icon height plus 6 if that is larger; 0 when HDS_HIDDEN is set. For
  // example, tmHeight 16 with 20-pixel icons gives max(24, 26) = 26.
  int Height() const;
  int HitTest(POINT p, UINT& flags) const;
  LRESULT Notify(UINT code, int item, HDITEMW* it = nullptr, int button = 0) {
    NMHEADERW nm;
    nm.hdr.code = code;
    nm.iItem = item;
    nm.iButton = button;
    nm.pitem = it;
    return SendNotify(H, nm.hdr);
  }
  // HDN_ITEMCHANGING, the change, HDN_ITEMCHANGED; false when refused.
  bool Change(int item, const HDITEMW& it);
  void Apply(HdItem& d, const HDITEMW& it);
  LRESULT GetItem(int item, HDITEMW* it) const;
  void Invalidate() { InvalidateRect(H, nullptr, true); }
  void Paint(HDC dc);
  void DrawItem(HDC dc, int item, const RECT& r);
  void Press(POINT p);
  void Move(POINT p);
  void Release(POINT p);
  int DropPosition(int x) const;
};

TNativeControls<Header>& Headers() {
  static TNativeControls<Header> m;
  return m;
}

int Header::Height() const {
  if (St & HDS_HIDDEN) return 0;
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, Font ? static_cast<HGDIOBJ>(Font) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm;
  GetTextMetricsW(dc, &tm);
  DeleteDC(dc);
  int h = tm.tmHeight + 8;
  int cx = 0, cy = 0;
  if (Images && ImageList_GetIconSize(Images, &cx, &cy)) h = std::max(h, cy + 6);
  return h;
}

int Header::HitTest(POINT p, UINT& flags) const {
  RECT c;
  GetClientRect(H, &c);
  flags = 0;
  if (p.Y < 0) flags |= HHT_ABOVE;
  if (p.Y >= c.Bottom) flags |= HHT_BELOW;
  if (p.X < 0) flags |= HHT_TOLEFT;
  if (p.X >= c.Right) flags |= HHT_TORIGHT;
  // Outside the client area the result is -1, with every side flag that applies combined.
  if (flags) return -1;
  // Dividers first, from the right, so a zero-width item's divider stays
  // reachable and the last item's divider wins over its neighbour's body.
  int x = 0;
  std::vector<int> rights;
  // rights[pos] is the right edge of the item at display position pos. For example, widths 50 and
  // 0 give {50, 50}, so a point at 52 matches position 1 first and returns the zero-width item.
  for (int k : Order) rights.push_back(x += Items[size_t(k)].Width);
  for (int pos = Count() - 1; pos >= 0; --pos)
    if (std::abs(p.X - rights[size_t(pos)]) <= kDivider) {
      flags = HHT_ONDIVIDER;
      return Order[size_t(pos)];
    }
  x = 0;
  for (int k : Order) {
    int w = Items[size_t(k)].Width;
    if (p.X >= x && p.X < x + w) {
      flags = HHT_ONHEADER;
      return k;
    }
    x += w;
  }
  flags = HHT_NOWHERE;
  return -1;
}

// Copies only the fields named in the mask; a null text pointer clears the text. HDI_ORDER is left
// to the callers, since it moves the item in Order rather than changing its data.
void Header::Apply(HdItem& d, const HDITEMW& it) {
  if (it.mask & HDI_WIDTH) d.Width = std::max(0, it.cxy);
  if (it.mask & HDI_TEXT) d.Text = it.pszText ? String(it.pszText) : String();
  if (it.mask & HDI_FORMAT) d.Fmt = it.fmt;
  if (it.mask & HDI_IMAGE) d.Image = it.iImage;
  if (it.mask & HDI_LPARAM) d.Param = it.lParam;
}

bool Header::Change(int item, const HDITEMW& it) {
  // Handlers get a copy, so what they write into it never alters what is applied. The change is
  // refused when the handler returns nonzero, the window is dead, or the item is gone.
  HDITEMW copy = it;
  if (Notify(HDN_ITEMCHANGINGW, item, &copy) || Dead || !Valid(item)) return false;
  Apply(Items[size_t(item)], it);
  if (it.mask & HDI_ORDER) {
    // An out-of-range order is pulled into 0..Count()-1 rather than refused.
    int to = std::clamp(it.iOrder, 0, Count() - 1);
    Order.erase(std::find(Order.begin(), Order.end(), item));
    Order.insert(Order.begin() + to, item);
  }
  Invalidate();
  // The copy is refreshed so HDN_ITEMCHANGED shows the request as made, whatever the first handler
  // wrote.
  copy = it;
  Notify(HDN_ITEMCHANGEDW, item, &copy);
  return true;
}

// Returns 0 for a bad item or a null pointer. Text is cut to cchTextMax-1 characters plus a
// terminator; for example, "Name" with cchTextMax 3 yields "Na".
LRESULT Header::GetItem(int item, HDITEMW* it) const {
  if (!Valid(item) || !it) return 0;
  const HdItem& d = Items[size_t(item)];
  if (it->mask & HDI_WIDTH) it->cxy = d.Width;
  if ((it->mask & HDI_TEXT) && it->pszText && it->cchTextMax > 0) {
    int n = std::min(int(d.Text.size()), it->cchTextMax - 1);
    std::copy_n(d.Text.c_str(), n, it->pszText);
    it->pszText[n] = 0;
  }
  if (it->mask & HDI_FORMAT) it->fmt = d.Fmt;
  if (it->mask & HDI_IMAGE) it->iImage = d.Image;
  if (it->mask & HDI_LPARAM) it->lParam = d.Param;
  // iOrder is the item's display position, found by searching Order.
  if (it->mask & HDI_ORDER) it->iOrder = int(std::find(Order.begin(), Order.end(), item) - Order.begin());
  return 1;
}

// ---------------------------------------------------------------------------
// Painting

void Header::DrawItem(HDC dc, int item, const RECT& r) {
  const HdItem& d = Items[size_t(item)];
  // The sunken look needs both HDS_BUTTONS and a press on this very item; an item being dragged
  // draws raised.
  bool down = Mouse == Mode::Press && Target == item && (St & HDS_BUTTONS);
  FillRect(dc, &r, GetSysColorBrush(item == Hot && (St & HDS_HOTTRACK) ? COLOR_3DLIGHT : COLOR_BTNFACE));
  RECT e = r;
  DrawEdge(dc, &e, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  RECT c = r;
  InflateRect(c, -kPadX, -2);
  if (down) OffsetRect(c, 1, 1);
  int icx = 0, icy = 0;
  bool image = Images && (d.Fmt & HDF_IMAGE) && d.Image >= 0 && d.Image < ImageList_GetImageCount(Images) &&
               ImageList_GetIconSize(Images, &icx, &icy);
  SIZE ts{0, 0};
  GetTextExtentPoint32W(dc, d.Text.c_str(), int(d.Text.size()), &ts);
  // Content is the icon, the gap when text follows, and the text width. For example, a 16-pixel
  // icon and 40-pixel text give 60; centred in a room of 100, x is c.Left+20. The max keeps x at
  // c.Left when the content is wider than the room, so the ellipsis cuts the end.
  int content = (image ? icx + (d.Text.empty() ? 0 : kImageGap) : 0) + int(ts.cx);
  int room = c.Right - c.Left;
  int x = c.Left;
  switch (d.Fmt & HDF_JUSTIFYMASK) {
    case HDF_RIGHT: x = std::max<int>(c.Left, c.Right - content); break;
    case HDF_CENTER: x = std::max<int>(c.Left, c.Left + (room - content) / 2); break;
    default: break;
  }
  // Clipping to the padded rectangle keeps the image and text out of neighbouring items; RestoreDC
  // undoes the clip and the text settings.
  int saved = SaveDC(dc);
  IntersectClipRect(dc, c.Left, c.Top, c.Right, c.Bottom);
  if (image) {
    ImageList_Draw(Images, d.Image, dc, x, (r.Top + r.Bottom - icy) / 2, ILD_TRANSPARENT);
    x += icx + kImageGap;
  }
  RECT t{x, c.Top, c.Right, c.Bottom};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawTextW(dc, d.Text.c_str(), int(d.Text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  RestoreDC(dc, saved);
}

void Header::Paint(HDC dc) {
  int saved = SaveDC(dc);
  // Paint and Height measure with the same font, the stock GUI font when none was set.
  SelectObject(dc, Font ? static_cast<HGDIOBJ>(Font) : GetStockObject(DEFAULT_GUI_FONT));
  RECT c;
  GetClientRect(H, &c);
  RECT seen{};
  GetClipBox(dc, &seen);
  // x advances over every item, including zero-width and unseen ones, so later items keep their
  // place.
  int x = 0;
  for (int k : Order) {
    RECT r{x, 0, x + Items[size_t(k)].Width, c.Bottom};
    // What lies out of sight is not drawn; the sum goes on for the rest of
    // the row.
    if (r.Right > r.Left && r.Right > seen.Left && r.Left < seen.Right) DrawItem(dc, k, r);
    x = r.Right;
  }
  // The rest of the row is an empty button face.
  if (x < c.Right) {
    RECT rest{x, 0, c.Right, c.Bottom};
    FillRect(dc, &rest, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT);
  }
  RestoreDC(dc, saved);
}

// ---------------------------------------------------------------------------
// Mouse

void Header::Press(POINT p) {
  UINT flags = 0;
  int i = HitTest(p, flags);
  if (i < 0) return;
  // A divider press starts tracking unless the HDN_BEGINTRACK handler returns nonzero; the width
  // it reports is the one at the press.
  if (flags & HHT_ONDIVIDER) {
    HDITEMW it;
    it.mask = HDI_WIDTH;
    it.cxy = Items[size_t(i)].Width;
    if (Notify(HDN_BEGINTRACKW, i, &it) || Dead) return;
    Mouse = Mode::Track;
    Target = i;
    StartX = p.X;
    StartWidth = Items[size_t(i)].Width;
    SetCapture(H);
    SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    return;
  }
  // A body press is recorded only when buttons or drag-and-drop are enabled; otherwise nothing is
  // captured.
  if (!(St & (HDS_BUTTONS | HDS_DRAGDROP))) return;
  Mouse = Mode::Press;
  Target = i;
  StartX = p.X;
  SetCapture(H);
  Invalidate();
}

void Header::Move(POINT p) {
  if (Mouse == Mode::Track && Valid(Target)) {
    HDITEMW it;
    it.mask = HDI_WIDTH;
    // The new width is the start width plus the pointer's travel, never below 0. For example,
    // StartWidth 80, a press at 200 and the pointer at 170 give 50.
    it.cxy = std::max(0, StartWidth + p.X - StartX);
    // A nonzero HDN_TRACK skips this step only; tracking goes on.
    if (Notify(HDN_TRACKW, Target, &it) || Dead) return;
    // With full drag the columns follow the pointer; otherwise the width
    // lands at the release.
    if ((St & HDS_FULLDRAG) && Valid(Target)) Change(Target, it);
    return;
  }
  if (Mouse == Mode::Press && (St & HDS_DRAGDROP) && Valid(Target) &&
      std::abs(p.X - StartX) > GetSystemMetrics(SM_CXDRAG)) {
    // A refused HDN_BEGINDRAG ends the gesture, so the release sends no click either.
    if (Notify(HDN_BEGINDRAG, Target) || Dead) {
      if (!Dead) Mouse = Mode::None;
      return;
    }
    Mouse = Mode::Drag;
    Invalidate();
  }
  if (St & HDS_HOTTRACK) {
    UINT flags = 0;
    int i = HitTest(p, flags);
    // Only an item's body counts as hot, not a divider or empty space.
    if (!(flags & HHT_ONHEADER)) i = -1;
    if (!Tracking) {
      TRACKMOUSEEVENT e;
      e.dwFlags = TME_LEAVE;
      e.hwndTrack = H;
      Tracking = TrackMouseEvent(&e);
    }
    if (i != Hot) {
      Hot = i;
      Invalidate();
    }
  }
}

// The display position an item dropped at x takes: before the item whose
// middle lies right of x.
int Header::DropPosition(int x) const {
  // For example, widths 50, 60 and 70 in display order with x=70: 70 is not below 25, but it is
  // below 50+30, so position 1. A point past every middle gives the last position.
  int left = 0, pos = 0;
  for (int k : Order) {
    int w = Items[size_t(k)].Width;
    if (x < left + w / 2) return pos;
    left += w;
    ++pos;
  }
  return Count() - 1;
}

void Header::Release(POINT p) {
  Mode m = Mouse;
  int i = Target;
  // The state is cleared before ReleaseCapture, so the WM_CAPTURECHANGED this causes finds Mouse
  // None and does nothing.
  Mouse = Mode::None;
  Target = -1;
  if (GetCapture() == H) ReleaseCapture();
  if (Dead || !Valid(i)) return;
  switch (m) {
    case Mode::Track: {
      HDITEMW it;
      it.mask = HDI_WIDTH;
      it.cxy = std::max(0, StartWidth + p.X - StartX);
      // The handler gets it by pointer, so a width it writes there is the one applied; the change
      // is skipped when the width is unchanged.
      Notify(HDN_ENDTRACKW, i, &it);
      if (!Dead && Valid(i) && Items[size_t(i)].Width != it.cxy) Change(i, it);
      break;
    }
    case Mode::Drag: {
      HDITEMW it;
      it.mask = HDI_ORDER;
      it.iOrder = DropPosition(p.X);
      // A nonzero HDN_ENDDRAG keeps the order; an iOrder the handler writes is clamped and used.
      if (Notify(HDN_ENDDRAG, i, &it) || Dead || !Valid(i)) break;
      int to = std::clamp(it.iOrder, 0, Count() - 1);
      Order.erase(std::find(Order.begin(), Order.end(), i));
      Order.insert(Order.begin() + to, i);
      Invalidate();
      break;
    }
    case Mode::Press: {
      Invalidate();
      UINT flags = 0;
      // A click is sent only when the release lands on the body of the item that was pressed.
      if (HitTest(p, flags) == i && (flags & HHT_ONHEADER) && (St & HDS_BUTTONS)) Notify(HDN_ITEMCLICKW, i);
      break;
    }
    case Mode::None:
      break;
  }
}

// ---------------------------------------------------------------------------
// Messages

LRESULT Header::Proc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCCREATE:
      // The style is kept from creation on; WM_STYLECHANGED replaces it only for GWL_STYLE.
      St = DWORD(reinterpret_cast<CREATESTRUCTW*>(lp)->style);
      return DefWindowProcW(H, msg, wp, lp);
    case WM_STYLECHANGED:
      if (wp == WPARAM(GWL_STYLE)) St = reinterpret_cast<STYLESTRUCT*>(lp)->styleNew;
      Invalidate();
      return 0;
    case WM_SETFONT:
      Font = reinterpret_cast<HFONT>(wp);
      // The low word of lp asks for a redraw.
      if (LOWORD(uintptr_t(lp))) Invalidate();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(Font);
    case WM_SIZE:
      Invalidate();
      return 0;
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wp);
      if (!dc) return 0;
      RECT c;
      GetClientRect(H, &c);
      FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      HDC dc = reinterpret_cast<HDC>(wp);
      PAINTSTRUCT ps;
      // WM_PRINTCLIENT, or WM_PAINT with a DC in wp, draws into that DC; otherwise BeginPaint
      // supplies one.
      bool own = !dc;
      if (own) dc = BeginPaint(H, &ps);
      Paint(dc);
      if (own) EndPaint(H, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      Press(POINT(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
      return 0;
    case WM_LBUTTONDBLCLK: {
      UINT flags = 0;
      int i = HitTest(POINT(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)), flags);
      if (i >= 0) Notify((flags & HHT_ONDIVIDER) ? HDN_DIVIDERDBLCLICKW : HDN_ITEMDBLCLICKW, i);
      return 0;
    }
    case WM_MOUSEMOVE:
      Move(POINT(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
      return 0;
    case WM_LBUTTONUP:
      Release(POINT(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)));
      return 0;
    case WM_CAPTURECHANGED:
      // lp is the window gaining capture. Losing capture to another window drops the gesture
      // without any end notification.
      if (Mouse != Mode::None && reinterpret_cast<HWND>(lp) != H) {
        Mouse = Mode::None;
        Target = -1;
        Invalidate();
      }
      return 0;
    case WM_MOUSELEAVE:
      Tracking = false;
      if (Hot != -1) {
        Hot = -1;
        Invalidate();
      }
      return 0;
    case WM_RBUTTONUP: {
      NMHDR nm;
      nm.code = NM_RCLICK;
      SendNotify(H, nm);
      return 0;
    }
    case WM_SETCURSOR: {
      POINT p;
      GetCursorPos(&p);
      ScreenToClient(H, &p);
      UINT flags = 0;
      // The sizing cursor stays for the whole divider track, even when the pointer leaves the
      // divider zone.
      if (Mouse == Mode::Track || (HitTest(p, flags) >= 0 && (flags & HHT_ONDIVIDER))) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
        return 1;
      }
      return DefWindowProcW(H, msg, wp, lp);
    }
    case HDM_GETITEMCOUNT:
      return Count();
    case HDM_INSERTITEMW: {
      auto* it = reinterpret_cast<const HDITEMW*>(lp);
      int i = int(intptr_t(wp));
      if (!it || i < 0) return -1;
      // A negative index or a null item gives -1; an index past the end appends.
      i = std::min(i, Count());
      HdItem d;
      Apply(d, *it);
      Items.insert(Items.begin() + i, d);
      // An item added at the end moves no other.
      if (i + 1 < Count())
        for (int& k : Order)
          if (k >= i) ++k;
      // Without HDI_ORDER the display position equals the index, clamped to the size of Order.
      int pos = (it->mask & HDI_ORDER) ? std::clamp(it->iOrder, 0, int(Order.size())) : std::min(i, int(Order.size()));
      Order.insert(Order.begin() + pos, i);
      Invalidate();
      return i;
    }
    case HDM_DELETEITEM: {
      int i = int(intptr_t(wp));
      if (!Valid(i)) return 0;
      Items.erase(Items.begin() + i);
      // From the end, where items are cleared from; the last item leaves
      // the others' numbers as they are.
      if (auto at = std::find(Order.rbegin(), Order.rend(), i); at != Order.rend())
        Order.erase(std::prev(at.base()));
      // Numbers above i move down. For example, with Order {2,0,1}, deleting 0 leaves {2,1} and
      // then {1,0}.
      if (i < Count())
        for (int& k : Order)
          if (k > i) --k;
      if (Hot == i) Hot = -1;
      else if (Hot > i) --Hot;
      // A gesture on the deleted item is dropped, and capture with it.
      if (Target == i) {
        Mouse = Mode::None;
        Target = -1;
        if (GetCapture() == H) ReleaseCapture();
      } else if (Target > i) {
        --Target;
      }
      Invalidate();
      return 1;
    }
    case HDM_GETITEMW:
      return GetItem(int(intptr_t(wp)), reinterpret_cast<HDITEMW*>(lp));
    case HDM_SETITEMW: {
      auto* it = reinterpret_cast<const HDITEMW*>(lp);
      int i = int(intptr_t(wp));
      if (!Valid(i) || !it) return 0;
      return Change(i, *it);
    }
    case HDM_LAYOUT: {
      // The header takes the top h pixels of the given rectangle and the rectangle shrinks by h; a
      // hidden header takes 0 and is hidden.
      auto* l = reinterpret_cast<HDLAYOUT*>(lp);
      if (!l || !l->prc || !l->pwpos) return 0;
      int h = Height();
      RECT& r = *l->prc;
      WINDOWPOS& w = *l->pwpos;
      w.hwnd = H;
      w.hwndInsertAfter = nullptr;
      w.x = r.Left;
      w.y = r.Top;
      w.cx = r.Right - r.Left;
      w.cy = h;
      w.flags = SWP_NOZORDER | SWP_NOACTIVATE | ((St & HDS_HIDDEN) ? SWP_HIDEWINDOW : SWP_SHOWWINDOW);
      r.Top += h;
      return 1;
    }
    case HDM_HITTEST: {
      auto* ht = reinterpret_cast<HDHITTESTINFO*>(lp);
      if (!ht) return -1;
      ht->iItem = HitTest(ht->pt, ht->flags);
      return ht->iItem;
    }
    case HDM_GETITEMRECT: {
      int i = int(intptr_t(wp));
      if (!Valid(i) || !lp) return 0;
      *reinterpret_cast<RECT*>(lp) = ItemRect(i);
      return 1;
    }
    case HDM_SETIMAGELIST: {
      HIMAGELIST old = Images;
      Images = reinterpret_cast<HIMAGELIST>(lp);
      Invalidate();
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(Images);
    case HDM_ORDERTOINDEX: {
      int pos = int(intptr_t(wp));
      // An out-of-range position comes back unchanged.
      return pos >= 0 && pos < Count() ? Order[size_t(pos)] : pos;
    }
    case HDM_GETORDERARRAY: {
      // A count beyond the items, or none, is refused without writing.
      int n = int(intptr_t(wp));
      auto* out = reinterpret_cast<int*>(lp);
      if (!out || n < 0 || n > Count()) return 0;
      std::copy_n(Order.begin(), n, out);
      return 1;
    }
    case HDM_SETORDERARRAY: {
      int n = int(intptr_t(wp));
      auto* in = reinterpret_cast<const int*>(lp);
      if (!in || n != Count()) return 0;
      // The array must be a permutation of 0..n-1. For example, {0,2,2} sorts to {0,2,2} and fails
      // at k=1.
      std::vector<int> o(in, in + n), sorted = o;
      std::sort(sorted.begin(), sorted.end());
      for (int k = 0; k < n; ++k)
        if (sorted[size_t(k)] != k) return 0;
      Order = o;
      Invalidate();
      return 1;
    }
    default:
      return DefWindowProcW(H, msg, wp, lp);
  }
}

LRESULT HeaderProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return Headers().Dispatch(h, msg, wp, lp); }

}  // namespace

void RegisterHeaderClass() {
  // call_once registers the class once, whatever the number of callers or threads. CS_DBLCLKS is
  // what makes WM_LBUTTONDBLCLK arrive.
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW wc;
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = HeaderProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_HEADER;
    RegisterClassExW(&wc);
  });
}

}  // namespace vcl
