/*
 * Implements ChooseColorW with a self-drawn dialog. It shows a grid of 48 fixed basic colours, 16
 * custom slots seeded from the caller's array and a preview swatch. In the full mode it adds red,
 * green and blue bars that set one channel per click. ColorDialog reads the CHOOSECOLORW when it
 * is built, keeps the working colour in FColor, and writes the colour and the custom slots back
 * only on OK. Before the dialog runs, ChooseColorW copies the responder registered through
 * SetColorDialogResponder under a mutex, so that responder can answer instead of the user. Each
 * call that passes validation is appended to a log that ColorDialogCalls reads and
 * ClearDialogCalls empties.
 */
#include <algorithm>
#include <mutex>

#include "platform/user/CommonDialogs.h"
#include "platform/rtl/SysUtils.h"
#include "platform/user/DialogKit.h"

namespace vcl {

namespace dialogkit {
// Declared here so ClearDialogCalls can empty the message-box log and the file-dialog log together
// with the colour log.
void ClearMessageBoxCalls();
}
void ClearFileDialogCalls();

namespace {

// Guards gColorResponder, which SetColorDialogResponder replaces and ChooseColorW copies.
std::mutex gColorLock;
TColorDialogResponder gColorResponder;
// A function-local static, so the log is built on first use whatever the order of static
// initialisation.
TCallLog<TColorDialogCall>& ColorCalls() {
  static TCallLog<TColorDialogCall> l;
  return l;
}

// Splits a 0xRRGGBB literal into its three bytes for RGB. The table can then be written in the
// usual hex order, while COLORREF keeps red in its low byte.
constexpr COLORREF Hex(uint32_t rrggbb) { return RGB(Byte(rrggbb >> 16), Byte(rrggbb >> 8), Byte(rrggbb)); }

// Tints, full colours, shades and greys, eight to a row.
const COLORREF kBasic[48] = {
    Hex(0xFF8080), Hex(0xFFFF80), Hex(0x80FF80), Hex(0x00FF80), Hex(0x80FFFF), Hex(0x0080FF), Hex(0xFF80C0), Hex(0xFF80FF),
    Hex(0xFF0000), Hex(0xFFFF00), Hex(0x80FF00), Hex(0x00FF40), Hex(0x00FFFF), Hex(0x0080C0), Hex(0x8080C0), Hex(0xFF00FF),
    Hex(0x804040), Hex(0xFF8040), Hex(0x00FF00), Hex(0x008080), Hex(0x004080), Hex(0x8080FF), Hex(0x800040), Hex(0xFF0080),
    Hex(0x800000), Hex(0xFF8000), Hex(0x008000), Hex(0x008040), Hex(0x0000FF), Hex(0x0000A0), Hex(0x800080), Hex(0x8000FF),
    Hex(0x400000), Hex(0x804000), Hex(0x004000), Hex(0x004040), Hex(0x000080), Hex(0x000040), Hex(0x400040), Hex(0x400080),
    Hex(0x000000), Hex(0x808000), Hex(0x808040), Hex(0x808080), Hex(0x408080), Hex(0xC0C0C0), Hex(0x404040), Hex(0xFFFFFF),
};

// Command ids for the two body buttons, chosen apart from IDOK and IDCANCEL so Command can tell
// all four apart.
constexpr int kDefine = 100, kAdd = 101;
// Cells sit on a 28 by 24 pitch, so the left column is 8 * 28 - 6 = 218 wide, which leaves out the
// gap after the last cell.
constexpr Integer kMargin = 12, kCellW = 22, kCellH = 18, kStepX = 28, kStepY = 24, kLeftW = 8 * kStepX - 6;
// Worked out: kCustomTop = 32 + 144 + 28 = 204, and kLeftBottom = 204 + 48 + 46 = 298.
constexpr Integer kBasicTop = 32, kCustomTop = kBasicTop + 6 * kStepY + 28, kLeftBottom = kCustomTop + 2 * kStepY + 46;
// kRightLeft = 24 + 218 + 8 = 250. The full dialog is therefore 250 + 236 + 12 = 498 wide, against
// 242 when collapsed.
constexpr Integer kRightLeft = kMargin * 2 + kLeftW + 8, kRightW = 236, kBarW = 140;

class ColorDialog : public dialogkit::Dialog {
 public:
  ColorDialog(HWND owner, CHOOSECOLORW& cc) : FCC(cc) {
    Font = dialogkit::MakeMessageFont();
    // Without CC_RGBINIT the dialog starts on black, the same colour ChooseColorW logs as the
    // initial one.
    FColor = (cc.Flags & CC_RGBINIT) ? cc.rgbResult : RGB(0, 0, 0);
    for (int i = 0; i < 16; ++i) FCustom[i] = cc.lpCustColors ? cc.lpCustColors[i] : RGB(0xFF, 0xFF, 0xFF);
    // The loop does not break, so if several basic cells equal the start colour, the last of them
    // is framed. A colour not in the grid leaves FSelected at -1.
    for (int i = 0; i < 48; ++i)
      if (kBasic[i] == FColor) FSelected = i;
    // CC_PREVENTFULLOPEN wins over CC_FULLOPEN, and it also keeps the Define button disabled
    // below.
    FFull = (cc.Flags & CC_FULLOPEN) && !(cc.Flags & CC_PREVENTFULLOPEN);
    // The order of the buttons is fixed: Command and Layout reach them by index 0 to 3. Index 0,
    // OK, is made default and focused.
    Buttons.push_back({TRect(), u"OK", IDOK, true});
    Buttons.push_back({TRect(), u"Cancel", IDCANCEL, true});
    Buttons.push_back({TRect(), u"&Define Custom Colors >>", kDefine, !(cc.Flags & CC_PREVENTFULLOPEN) && !FFull});
    Buttons.push_back({TRect(), u"&Add to Custom Colors", kAdd, FFull});
    Default = Focus = 0;
    TSize s = Layout();
    Create(owner, u"Color", s, true, false);
  }

  int DefaultResult() const override { return IDCANCEL; }
  int EscapeResult() const override { return IDCANCEL; }
  COLORREF Color() const { return FColor; }

  void Command(int id) override {
    switch (id) {
      // Switches to the full mode for good. Layout returns the new client size, and
      // AdjustWindowRectEx turns it into an outer size for the current styles. SWP_NOMOVE keeps
      // the top-left corner in place.
      case kDefine: {
        FFull = true;
        Buttons[2].Enabled = false;
        Buttons[3].Enabled = true;
        TSize s = Layout();
        RECT r{0, 0, s.cx, s.cy};
        AdjustWindowRectEx(&r, DWORD(GetWindowLongPtrW(Hwnd, GWL_STYLE)), false,
                           DWORD(GetWindowLongPtrW(Hwnd, GWL_EXSTYLE)));
        SetWindowPos(Hwnd, nullptr, 0, 0, r.Right - r.Left, r.Bottom - r.Top, SWP_NOMOVE | SWP_NOZORDER);
        Focus = Default = 0;
        Invalidate();
        return;
      }
      case kAdd:
        // The custom slots fill as a ring starting at slot 0 in every dialog. The seventeenth Add
        // overwrites slot 0 again.
        FCustom[FNextCustom] = FColor;
        FNextCustom = (FNextCustom + 1) % 16;
        Invalidate();
        return;
      case IDOK:
        // Only OK writes back. Cancel, Escape and closing the dialog leave the caller's structure
        // unchanged.
        FCC.rgbResult = FColor;
        if (FCC.lpCustColors) std::copy(FCustom, FCustom + 16, FCC.lpCustColors);
        End(IDOK);
        return;
      // Any other id, including IDCANCEL, ends the dialog cancelled.
      default: End(IDCANCEL); return;
    }
  }

  bool BodyMouseDown(const TPoint& p, bool dbl) override {
    // The first 48 indices are the basic grid and 48 to 63 are the custom slots, matching Cell and
    // CellColor. A double-click selects and accepts in one step.
    for (int i = 0; i < 64; ++i)
      if (PtInRect(Cell(i), p)) {
        Select(i);
        if (dbl) Command(IDOK);
        return true;
      }
    if (FFull)
      for (int c = 0; c < 3; ++c) {
        TRect bar = Bar(c);
        // The hit area reaches 2 pixels above and below the bar, so a click near its edge still
        // counts.
        bar.Top -= 2;
        bar.Bottom += 2;
        if (PtInRect(bar, p)) {
          // Maps the x offset to 0 to 255 across the bar's width minus one. With a 140-pixel bar,
          // offset 139 gives 255 and offset 70 gives 70 * 255 / 139 = 128.
          int v = std::clamp((p.X - bar.Left) * 255 / std::max<Integer>(1, bar.Width() - 1), 0, 255);
          Byte r = GetRValue(FColor), g = GetGValue(FColor), b = GetBValue(FColor);
          (c == 0 ? r : c == 1 ? g : b) = Byte(v);
          FColor = RGB(r, g, b);
          // A colour set from a bar is no longer a cell, so no cell is framed.
          FSelected = -1;
          return true;
        }
      }
    return false;
  }

  bool BodyKey(WPARAM vk) override {
    // Arrow keys move only within the basic grid. With a custom cell selected, or none, the keys
    // are left to the caller.
    if (FSelected < 0 || FSelected >= 48) return false;
    int x = FSelected % 8, y = FSelected / 8;
    switch (vk) {
      // The cursor wraps inside its row or column. From index 7 (row 0, column 7), Right goes to
      // index 0, and Up from row 0 goes to row 5.
      case VK_LEFT: x = (x + 7) % 8; break;
      case VK_RIGHT: x = (x + 1) % 8; break;
      case VK_UP: y = (y + 5) % 6; break;
      case VK_DOWN: y = (y + 1) % 6; break;
      default: return false;
    }
    Select(y * 8 + x);
    return true;
  }

  void PaintBody(HDC dc, const TRect& client) override {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    Label(dc, u"&Basic colors:", kMargin, kBasicTop - 20);
    Label(dc, u"&Custom colors:", kMargin, kCustomTop - 20);
    for (int i = 0; i < 64; ++i) PaintCell(dc, i);
    // The colour the dialog will answer, beside the custom colours.
    TRect sw = Swatch();
    Box(dc, sw, FColor, RGB(0x80, 0x80, 0x80));
    if (!FFull) return;
    // The separator and everything below it exist only in the full mode.
    HPEN sep = CreatePen(PS_SOLID, 1, RGB(0xDD, 0xDD, 0xDD));
    HGDIOBJ op = SelectObject(dc, sep);
    MoveToEx(dc, kRightLeft - 10, kMargin, nullptr);
    LineTo(dc, kRightLeft - 10, client.Bottom - StripHeight - kMargin);
    SelectObject(dc, op);
    DeleteObject(sep);
    const char16_t* names[3] = {u"&Red:", u"&Green:", u"Bl&ue:"};
    for (int c = 0; c < 3; ++c) {
      TRect bar = Bar(c);
      Label(dc, names[c], kRightLeft, bar.Top);
      PaintBar(dc, c, bar);
      String value = IntToStr(int(c == 0 ? GetRValue(FColor) : c == 1 ? GetGValue(FColor) : GetBValue(FColor)));
      // The number sits right-aligned between the bar's end and the right edge of the panel.
      RECT vr{bar.Right + 8, bar.Top - 2, kRightLeft + kRightW, bar.Bottom + 2};
      DrawTextW(dc, value.c_str(), int(value.size()), &vr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    Label(dc, u"Color|Solid", kRightLeft, kBasicTop + 3 * 34 + 4);
    // The large preview sits below the three bars: 32 + 102 + 24 = 158 down to 218.
    Box(dc, TRect(kRightLeft, kBasicTop + 3 * 34 + 24, kRightLeft + kRightW, kBasicTop + 3 * 34 + 84), FColor,
        RGB(0x80, 0x80, 0x80));
  }

 private:
  TSize Layout() {
    // The collapsed width is the left column plus two margins. The full width reaches past the
    // right panel.
    Integer w = FFull ? kRightLeft + kRightW + kMargin : kMargin * 2 + kLeftW;
    Integer h = kLeftBottom + StripHeight;
    PlaceButtons(w, h);
    // OK and Cancel go to the strip; the other two live in the body.
    Buttons.resize(4);
    // PlaceButtons has given OK and Cancel their row. Here they are right-aligned, 88 wide with an
    // 8-pixel gap, and keep the row's top and height.
    Integer bw = 88, gap = 8, y = Buttons[0].Rect.Top, bh = Buttons[0].Rect.Height();
    Buttons[1].Rect = TRect(w - 12 - bw, y, w - 12, y + bh);
    Buttons[0].Rect = TRect(w - 12 - 2 * bw - gap, y, w - 12 - bw - gap, y + bh);
    Integer dy = kCustomTop + 2 * kStepY + 8;
    Buttons[2].Rect = TRect(kMargin + 58, dy, kMargin + kLeftW, dy + 26);
    // In the collapsed mode the Add button gets an empty rectangle.
    Buttons[3].Rect = FFull ? TRect(kRightLeft, dy, kRightLeft + kRightW, dy + 26) : TRect();
    return TSize(w, h);
  }
  TRect Swatch() const {
    // The same row as the Define button, which starts 58 pixels further right so the 50-wide
    // swatch fits beside it.
    Integer dy = kCustomTop + 2 * kStepY + 8;
    return TRect(kMargin, dy, kMargin + 50, dy + 26);
  }
  TRect Cell(int i) const {
    // Example: i = 50 is custom slot 2, at x = 12 + 2 * 28 = 68 and y = 204.
    Integer top = i < 48 ? kBasicTop : kCustomTop;
    int k = i < 48 ? i : i - 48;
    Integer x = kMargin + (k % 8) * kStepX, y = top + (k / 8) * kStepY;
    return TRect(x, y, x + kCellW, y + kCellH);
  }
  TRect Bar(int c) const {
    // The bars are 34 pixels apart, starting at y = 32. Each is 14 high and begins 48 pixels right
    // of the panel's edge to leave room for its label.
    Integer y = kBasicTop + c * 34;
    return TRect(kRightLeft + 48, y + 2, kRightLeft + 48 + kBarW, y + 16);
  }
  COLORREF CellColor(int i) const { return i < 48 ? kBasic[i] : FCustom[i - 48]; }
  void Select(int i) {
    FSelected = i;
    FColor = CellColor(i);
  }
  static void Box(HDC dc, const TRect& r, COLORREF fill, COLORREF line) {
    HBRUSH br = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, line);
    // Both objects are selected back before being deleted, because GDI objects still selected into
    // a DC are not freed.
    HGDIOBJ ob = SelectObject(dc, br), op = SelectObject(dc, pen);
    Rectangle(dc, r.Left, r.Top, r.Right, r.Bottom);
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(br);
    DeleteObject(pen);
  }
  static void Label(HDC dc, const String& text, Integer x, Integer y) {
    // A fixed 200 by 18 box; longer text is clipped.
    RECT r{x, y, x + 200, y + 18};
    DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_LEFT);
  }
  void PaintCell(HDC dc, int i) {
    TRect r = Cell(i);
    Box(dc, r, CellColor(i), RGB(0x80, 0x80, 0x80));
    if (i != FSelected) return;
    // The chosen cell: a black frame around it and a white one inside.
    TRect o(r.Left - 3, r.Top - 3, r.Right + 3, r.Bottom + 3);
    // NULL_BRUSH keeps the two frame rectangles from covering the cell's fill.
    HGDIOBJ ob = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HPEN black = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HGDIOBJ op = SelectObject(dc, black);
    Rectangle(dc, o.Left, o.Top, o.Right, o.Bottom);
    SelectObject(dc, op);
    DeleteObject(black);
    HPEN white = CreatePen(PS_SOLID, 1, RGB(0xFF, 0xFF, 0xFF));
    op = SelectObject(dc, white);
    Rectangle(dc, r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    SelectObject(dc, op);
    SelectObject(dc, ob);
    DeleteObject(white);
  }
  void PaintBar(HDC dc, int c, const TRect& bar) {
    Byte r = GetRValue(FColor), g = GetGValue(FColor), b = GetBValue(FColor);
    // Each pixel column shows the colour it would produce if that channel took the column's value.
    // The other two channels stay at their current values, so the bar is a live gradient.
    for (Integer x = bar.Left; x < bar.Right; ++x) {
      Byte v = Byte((x - bar.Left) * 255 / std::max<Integer>(1, bar.Width() - 1));
      COLORREF col = c == 0 ? RGB(v, g, b) : c == 1 ? RGB(r, v, b) : RGB(r, g, v);
      HBRUSH br = CreateSolidBrush(col);
      RECT line{x, bar.Top, x + 1, bar.Bottom};
      FillRect(dc, &line, br);
      DeleteObject(br);
    }
    // The current value's marker under the bar.
    Byte cur = c == 0 ? r : c == 1 ? g : b;
    // The inverse of the click mapping: 255 lands on the last column, left + width - 1.
    Integer mx = bar.Left + cur * (bar.Width() - 1) / 255;
    POINT tri[3] = {{mx, bar.Bottom + 1}, {mx + 4, bar.Bottom + 6}, {mx - 4, bar.Bottom + 6}};
    HBRUSH ink = CreateSolidBrush(RGB(0x33, 0x33, 0x33));
    HGDIOBJ ob = SelectObject(dc, ink);
    HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, tri, 3);
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(ink);
  }

  CHOOSECOLORW& FCC;
  COLORREF FColor = 0;
  // Holds all 16 slots in the caller's order. Without lpCustColors every slot starts white and
  // nothing is copied back.
  COLORREF FCustom[16];
  int FSelected = -1;
  int FNextCustom = 0;
  bool FFull = false;
};

}  // namespace

bool ChooseColorW(CHOOSECOLORW* cc) {
  // A non-null owner must be a live window; a null owner is allowed.
  if (!cc || cc->lStructSize != sizeof(CHOOSECOLORW) || (cc->hwndOwner && !IsWindow(cc->hwndOwner))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  TColorDialogCall call;
  call.Owner = cc->hwndOwner;
  call.Color = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : RGB(0, 0, 0);
  call.Flags = cc->Flags;
  // Copied under the lock so the mutex is not held while the dialog runs, and so the responder in
  // use cannot change part way through.
  TColorDialogResponder responder;
  {
    std::lock_guard<std::mutex> lk(gColorLock);
    responder = gColorResponder;
  }
  ColorDialog dlg(cc->hwndOwner, *cc);
  // Through this hook a registered responder can answer in place of the user. When it accepts the
  // call, rgbResult is written only for OK, and the dialog ends with the responder's answer. It
  // returns false when there is no responder or the responder declines.
  int result = dlg.Run(cc->hwndOwner, [&] {
    if (!responder || !responder(call)) return false;
    if (call.Ok) cc->rgbResult = call.Result;
    dlg.End(call.Ok ? IDOK : IDCANCEL);
    return true;
  });
  call.Ok = result == IDOK;
  // A cancelled call logs the initial colour, not a colour picked along the way.
  call.Result = call.Ok ? cc->rgbResult : call.Color;
  bool ok = call.Ok;
  ColorCalls().Add(std::move(call));
  return ok;
}

TColorDialogResponder SetColorDialogResponder(TColorDialogResponder responder) {
  std::lock_guard<std::mutex> lk(gColorLock);
  // Swaps in the new responder and hands back the previous one, so a caller can restore it
  // afterwards.
  TColorDialogResponder old = std::move(gColorResponder);
  gColorResponder = std::move(responder);
  return old;
}

const COLORREF* ColorDialogBasicColors() { return kBasic; }

std::vector<TColorDialogCall> ColorDialogCalls() { return ColorCalls().Items(); }

void ClearDialogCalls() {
  dialogkit::ClearMessageBoxCalls();
  ClearFileDialogCalls();
  ColorCalls().Clear();
}

}  // namespace vcl
