// TWinControl's frame: bevels and BorderWidth in the non-client area,
// Ctl3D, and the help request F1 makes.
#include <algorithm>

#include "platform/vcl/Controls.h"
#include "platform/vcl/ControlsInternal.h"
#include "platform/vcl/Forms.h"

namespace vcl {

namespace {

// The room each bevelled edge takes.
Integer BevelRoom(TBevelKind Kind, TBevelCut Inner, TBevelCut Outer, Integer Width) {
  // Returns no room when the kind is bkNone, whatever the cuts; otherwise each cut that is not
  // bvNone adds one Width. For example, a lowered inner cut and a raised outer cut at Width 2 take
  // 4 pixels.
  if (Kind == bkNone) return 0;
  Integer e = 0;
  if (Inner != bvNone) e += Width;
  if (Outer != bvNone) e += Width;
  return e;
}

// bvNone maps to 0, so DrawEdge draws nothing for that half of the bevel.
UINT InnerEdge(TBevelCut c) { return c == bvLowered ? BDR_SUNKENINNER : c == bvRaised ? BDR_RAISEDINNER : 0; }
UINT OuterEdge(TBevelCut c) { return c == bvLowered ? BDR_SUNKENOUTER : c == bvRaised ? BDR_RAISEDOUTER : 0; }

}  // namespace

// SWP_FRAMECHANGED makes the host resend WM_NCCALCSIZE, so WMNCCalcSize applies the new room. The
// frame is then repainted, and the children are realigned to the changed client area. With no
// handle yet, nothing is sent.
void TWinControl::FrameChanged() {
  if (!FHandle) return;
  SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
  Realign();
}

// Each setter returns early on an unchanged value, so no frame recalculation or realign happens
// for nothing.
void TWinControl::SetBevelEdges(TBevelEdges Value) {
  if (FBevelEdges == Value) return;
  FBevelEdges = Value;
  FrameChanged();
}

void TWinControl::SetBevelInner(TBevelCut Value) {
  if (FBevelInner == Value) return;
  FBevelInner = Value;
  FrameChanged();
}

void TWinControl::SetBevelOuter(TBevelCut Value) {
  if (FBevelOuter == Value) return;
  FBevelOuter = Value;
  FrameChanged();
}

void TWinControl::SetBevelKind(TBevelKind Value) {
  if (FBevelKind == Value) return;
  FBevelKind = Value;
  FrameChanged();
}

void TWinControl::SetBevelWidth(TBevelWidth Value) {
  // A bevel is at least one pixel wide.
  Value = std::max<TBevelWidth>(Value, 1);
  if (FBevelWidth == Value) return;
  FBevelWidth = Value;
  FrameChanged();
}

void TWinControl::SetBorderWidth(TBorderWidth Value) {
  // A negative BorderWidth is stored as 0, so FrameRoom never grows the client area.
  Value = std::max<TBorderWidth>(Value, 0);
  if (FBorderWidth == Value) return;
  FBorderWidth = Value;
  FrameChanged();
}

void TWinControl::SetCtl3D(bool Value) {
  // Any explicit set stops following the parent, even when the value is unchanged.
  FParentCtl3D = false;
  if (FCtl3D == Value) return;
  FCtl3D = Value;
  Perform(CM_CTL3DCHANGED, 0, 0);
}

void TWinControl::SetParentCtl3D(bool Value) {
  if (FParentCtl3D == Value) return;
  FParentCtl3D = Value;
  // Only turning ParentCtl3D on, with a parent present and outside streaming, sends
  // CM_PARENTCTL3DCHANGED.
  if (Value && FParent && !ComponentState().Contains(csReading)) Perform(CM_PARENTCTL3DCHANGED, 0, 0);
}

void TWinControl::ApplyCtl3D(TCreateParams& Params) {
  // Cleared first so that a recreate with Ctl3D on, or without a client edge, drops the flat
  // state.
  FFlatBorder = false;
  // With Ctl3D off, the sunken client edge is swapped for a flat WS_BORDER, and FFlatBorder
  // records the swap.
  if (!FCtl3D && (Params.ExStyle & WS_EX_CLIENTEDGE)) {
    Params.ExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
    Params.Style |= WS_BORDER;
    FFlatBorder = true;
  }
}

namespace controls_detail {

// BorderWidth is applied on all four sides, but bevel room only on the edges in BevelEdges. For
// example, BorderWidth 2 and one cut of width 2 on beLeft and beTop only give (4, 4, 2, 2).
TRect FrameRoom(const TWinControl* C) {
  const Integer b = C->BorderWidth();
  TRect room(b, b, b, b);
  if (Integer e = BevelRoom(C->BevelKind(), C->BevelInner(), C->BevelOuter(), C->BevelWidth())) {
    const TBevelEdges edges = C->BevelEdges();
    if (edges.Contains(beLeft)) room.Left += e;
    if (edges.Contains(beTop)) room.Top += e;
    if (edges.Contains(beRight)) room.Right += e;
    if (edges.Contains(beBottom)) room.Bottom += e;
  }
  return room;
}

}  // namespace controls_detail

void TWinControl::WMNCCalcSize(TMessage& Message) {
  // The default handler first takes the room the window styles need, so the bevel and border sit
  // inside it.
  DefaultHandler(Message);
  // A nonzero WParam means LParam points to NCCALCSIZE_PARAMS, whose first rectangle is the
  // proposed client area; otherwise LParam is a plain RECT.
  RECT* r = Message.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                           : reinterpret_cast<RECT*>(Message.LParam);
  if (!r) return;
  const TRect room = controls_detail::FrameRoom(this);
  r->Left += room.Left;
  r->Top += room.Top;
  r->Right -= room.Right;
  r->Bottom -= room.Bottom;
  // A frame wider than the window leaves an empty client area, never an
  // inverted one.
  r->Right = std::max(r->Right, r->Left);
  r->Bottom = std::max(r->Bottom, r->Top);
}

void TWinControl::WMNCPaint(TMessage& Message) {
  DefaultHandler(Message);
  // With no bevel and no border there is no band to paint beyond the default.
  if (!FHandle || (FBevelKind == bkNone && FBorderWidth <= 0)) return;
  RECT wr;
  GetWindowRect(FHandle, &wr);
  DWORD style = DWORD(GetWindowLongW(FHandle, GWL_STYLE)), ex = DWORD(GetWindowLongW(FHandle, GWL_EXSTYLE));
  // The band lies inside everything the window's styles draw: the border,
  // the caption with its buttons, the client edge. Those stay the host's.
  RECT styled(0, 0, 0, 0);
  AdjustWindowRectEx(&styled, style, false, ex);
  // AdjustWindowRectEx on an empty rectangle gives the styles' margins, negative on the left and
  // top. For example, (-3, -3, 3, 3) on a 100×50 window gives a band rectangle of (3, 3, 97, 47)
  // in window coordinates.
  TRect rc(-styled.Left, -styled.Top, (wr.Right - wr.Left) - styled.Right, (wr.Bottom - wr.Top) - styled.Bottom);
  if (rc.Right <= rc.Left || rc.Bottom <= rc.Top) return;
  // The client area and the scroll bars beside it keep their pixels.
  RECT cr;
  ::vcl::GetClientRect(FHandle, &cr);
  POINT origin(0, 0);
  ::vcl::ClientToScreen(FHandle, &origin);
  TRect client(cr);
  // Moves the client rectangle from client to window coordinates, using the client origin's screen
  // offset from the window corner.
  OffsetRect(client, origin.X - wr.Left, origin.Y - wr.Top);
  if (style & WS_VSCROLL) {
    if (ex & WS_EX_LEFTSCROLLBAR) client.Left -= GetSystemMetrics(SM_CXVSCROLL);
    else client.Right += GetSystemMetrics(SM_CXVSCROLL);
  }
  if (style & WS_HSCROLL) client.Bottom += GetSystemMetrics(SM_CYHSCROLL);
  HDC dc = GetWindowDC(FHandle);
  if (!dc) return;
  IntersectClipRect(dc, rc.Left, rc.Top, rc.Right, rc.Bottom);
  ExcludeClipRect(dc, client.Left, client.Top, client.Right, client.Bottom);
  RECT fill = rc;
  // The band is filled with the control's brush, so the BorderWidth area takes its colour before
  // the bevel goes on top.
  FillRect(dc, &fill, Brush()->Handle());
  if (FBevelKind != bkNone) {
    UINT edges = 0;
    if (FBevelEdges.Contains(beLeft)) edges |= BF_LEFT;
    if (FBevelEdges.Contains(beTop)) edges |= BF_TOP;
    if (FBevelEdges.Contains(beRight)) edges |= BF_RIGHT;
    if (FBevelEdges.Contains(beBottom)) edges |= BF_BOTTOM;
    UINT flags = edges | (FBevelKind == bkSoft ? BF_SOFT : 0) | (FBevelKind == bkFlat ? BF_FLAT : 0) |
                 (FCtl3D ? 0 : BF_MONO);
    RECT er = rc;
    DrawEdge(dc, &er, InnerEdge(FBevelInner) | OuterEdge(FBevelOuter), flags);
  }
  ReleaseDC(FHandle, dc);
}

bool TWinControl::InvokeHelp() {
  if (!Application) return false;
  // Walks from this control up through its parents; the first with a nonzero context or a nonempty
  // keyword answers. It returns false when there is no Application or no match.
  for (TControl* c = this; c; c = c->Parent()) {
    if (c->HelpType() == htContext && c->HelpContext() != 0) {
      Application->HelpContext(c->HelpContext());
      return true;
    }
    if (c->HelpType() == htKeyword && !c->HelpKeyword().empty()) {
      Application->HelpKeyword(c->HelpKeyword());
      return true;
    }
  }
  return false;
}

}  // namespace vcl
