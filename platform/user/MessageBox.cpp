/*
 * Implements MessageBoxW with a dialog of its own rather than the system box: the type flags
 * choose the buttons, the default button and the icon, and the constructor measures the text and
 * lays out the icon, text and buttons before creating the window. A responder installed through
 * SetMessageBoxResponder is read once per call under a mutex. It is handed to the dialog's Run as
 * a hook that may end the box with a nonzero answer. Every call that gets past the owner check is
 * appended, with its result, to a call log that MessageBoxCalls reads and ClearMessageBoxCalls
 * empties.
 */
#include <algorithm>
#include <mutex>

#include "platform/user/CommonDialogs.h"
#include "platform/user/DialogKit.h"

namespace vcl {

namespace {

// Guards only gBoxResponder; the call log is never touched under this lock.
std::mutex gBoxLock;
TMessageBoxResponder gBoxResponder;
// Function-local static, so the log is built on first use.
TCallLog<TMessageBoxCall>& BoxCalls() {
  static TCallLog<TMessageBoxCall> l;
  return l;
}

using dialogkit::Button;

class MessageBoxDialog : public dialogkit::Dialog {
 public:
  // Type values outside the listed groups fall back to a single OK. Help is appended after them,
  // so it counts toward the default-button range check. For example, MB_YESNO|MB_DEFBUTTON3 gives
  // index 2 of two buttons and falls back to 0, but adding MB_HELP makes index 2 the Help button.
  MessageBoxDialog(HWND owner, const String& text, const String& caption, UINT type) : FText(text), FType(type) {
    switch (type & MB_TYPEMASK) {
      case MB_OKCANCEL: Add({{u"OK", IDOK}, {u"Cancel", IDCANCEL}}); break;
      case MB_ABORTRETRYIGNORE: Add({{u"&Abort", IDABORT}, {u"&Retry", IDRETRY}, {u"&Ignore", IDIGNORE}}); break;
      case MB_YESNOCANCEL: Add({{u"&Yes", IDYES}, {u"&No", IDNO}, {u"Cancel", IDCANCEL}}); break;
      case MB_YESNO: Add({{u"&Yes", IDYES}, {u"&No", IDNO}}); break;
      case MB_RETRYCANCEL: Add({{u"&Retry", IDRETRY}, {u"Cancel", IDCANCEL}}); break;
      case MB_CANCELTRYCONTINUE: Add({{u"Cancel", IDCANCEL}, {u"&Try Again", IDTRYAGAIN}, {u"&Continue", IDCONTINUE}}); break;
      default: Add({{u"OK", IDOK}}); break;
    }
    if (type & MB_HELP) Buttons.push_back(Button{TRect(), u"Help", IDHELP, true});
    int def = int((type & MB_DEFMASK) >> 8);
    Default = Focus = def < int(Buttons.size()) ? def : 0;
    FIcon = int(type & MB_ICONMASK);
    Font = dialogkit::MakeMessageFont();

    // Layout: icon and text in the white body, buttons in the strip.
    constexpr Integer margin = 24, iconSize = 32, iconGap = 14, maxText = 420;
    // Measured on a memory DC: measuring reads no pixels of the screen.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ of = SelectObject(dc, Font);
    // Empty text is measured as one space, so the body still gets one line's height.
    TSize t = dialogkit::TextSize(dc, FText.empty() ? String(u" ") : FText, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS,
                                  maxText);
    SelectObject(dc, of);
    DeleteDC(dc);
    Integer textLeft = margin + (FIcon ? iconSize + iconGap : 0);
    Integer bodyH = std::max<Integer>(FIcon ? iconSize : 0, t.cy) + 2 * margin;
    // Each button is 88 wide with gaps of 8 and 12 at each end: three buttons need 3*88 + 2*8 + 24
    // = 304.
    Integer buttonsW = Integer(Buttons.size()) * 88 + (Integer(Buttons.size()) - 1) * 8 + 2 * 12;
    Integer w = std::max({textLeft + t.cx + margin, buttonsW, Integer(200)});
    Integer h = bodyH + StripHeight;
    // Text shorter than the icon is centred against it: a 16-high line starts (32-16)/2 = 8 lower.
    Integer textTop = margin + (FIcon && t.cy < iconSize ? (iconSize - t.cy) / 2 : 0);
    FTextRect = TRect(textLeft, textTop, textLeft + t.cx, textTop + t.cy);
    FIconRect = TRect(margin, margin, margin + iconSize, margin + iconSize);
    PlaceButtons(w, h);
    // Without a way to cancel there is no close box (Yes/No, Abort/Retry/Ignore).
    Create(owner, caption, TSize(w, h), EscapeResult() != 0, (type & (MB_TOPMOST | MB_SYSTEMMODAL)) != 0);
  }

  // Prefers Cancel, then No, then Abort, and only then OK, even where OK is not a button.
  int DefaultResult() const override {
    if (Has(IDCANCEL)) return IDCANCEL;
    if (Has(IDNO)) return IDNO;
    // Abort stands for "stop" where there is no cancel.
    if (Has(IDABORT)) return IDABORT;
    return IDOK;
  }
  // Zero means Escape does nothing, and it also turns off the close box when Create is called.
  int EscapeResult() const override {
    if (Has(IDCANCEL)) return IDCANCEL;
    if ((FType & MB_TYPEMASK) == MB_OK) return IDOK;
    return 0;
  }
  // Every other id, answers from the responder included, ends the box with that id as the result.
  void Command(int id) override {
    // Help asks the owner and leaves the box open.
    if (id == IDHELP) return;
    End(id);
  }

  void PaintBody(HDC dc, const TRect&) override {
    if (FIcon) PaintIcon(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    RECT r = FTextRect;
    DrawTextW(dc, FText.c_str(), int(FText.size()), &r, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  }

 private:
  struct B {
    const char16_t* Text;
    int Id;
  };
  void Add(std::initializer_list<B> list) {
    for (auto& b : list) Buttons.push_back(Button{TRect(), b.Text, b.Id, true});
  }
  bool Has(int id) const {
    return std::any_of(Buttons.begin(), Buttons.end(), [id](const Button& b) { return b.Id == id; });
  }

  // The four icons, drawn: a red disc with a cross (stop), a blue disc with
  // "?" or "i", an amber triangle with "!".
  void PaintIcon(HDC dc) {
    const TRect& r = FIconRect;
    COLORREF fill;
    const char16_t* glyph;
    // Any icon value other than hand, question or exclamation, the asterisk among them, draws the
    // blue "i".
    switch (FIcon) {
      case MB_ICONHAND: fill = RGB(0xE8, 0x11, 0x23); glyph = nullptr; break;
      case MB_ICONQUESTION: fill = RGB(0x00, 0x63, 0xB1); glyph = u"?"; break;
      case MB_ICONEXCLAMATION: fill = RGB(0xFF, 0xB9, 0x00); glyph = u"!"; break;
      default: fill = RGB(0x00, 0x63, 0xB1); glyph = u"i"; break;
    }
    HBRUSH br = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, fill);
    // The old objects are put back before the brush and pen are deleted, because GDI objects must
    // not be deleted while selected.
    HGDIOBJ ob = SelectObject(dc, br), op = SelectObject(dc, pen);
    if (FIcon == MB_ICONEXCLAMATION) {
      POINT tri[3] = {{r.Left + 16, r.Top + 1}, {r.Right - 1, r.Bottom - 3}, {r.Left, r.Bottom - 3}};
      Polygon(dc, tri, 3);
    } else {
      Ellipse(dc, r.Left, r.Top, r.Right, r.Bottom);
    }
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(br);
    DeleteObject(pen);
    COLORREF ink = FIcon == MB_ICONEXCLAMATION ? RGB(0x1F, 0x1F, 0x1F) : RGB(0xFF, 0xFF, 0xFF);
    // Only the stop icon has no glyph; it gets two 3-pixel strokes in its place and returns early.
    if (!glyph) {
      HPEN cross = CreatePen(PS_SOLID, 3, ink);
      op = SelectObject(dc, cross);
      MoveToEx(dc, r.Left + 11, r.Top + 11, nullptr);
      LineTo(dc, r.Right - 11, r.Bottom - 11);
      MoveToEx(dc, r.Right - 12, r.Top + 11, nullptr);
      LineTo(dc, r.Left + 10, r.Bottom - 11);
      SelectObject(dc, op);
      DeleteObject(cross);
      return;
    }
    HFONT big = dialogkit::MakeMessageFont(-22, 700);
    HGDIOBJ of = SelectObject(dc, big);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    RECT tr = r;
    // Moves the "!" down into the wide lower part of the triangle.
    if (FIcon == MB_ICONEXCLAMATION) tr.Top += 5;
    DrawTextW(dc, glyph, 1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, of);
    DeleteObject(big);
  }

  String FText;
  UINT FType;
  int FIcon = 0;
  TRect FTextRect, FIconRect;
};

}  // namespace

int MessageBoxW(HWND owner, const Char* text, const Char* caption, UINT type) {
  // A null owner is allowed. A non-null owner that is not a window returns 0 and logs nothing.
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  TMessageBoxCall call;
  call.Owner = owner;
  call.Text = text ? text : u"";
  // A null caption becomes "Error"; a null text becomes empty.
  call.Caption = caption ? caption : u"Error";
  call.Flags = type;
  TMessageBoxResponder responder;
  {
    std::lock_guard<std::mutex> lk(gBoxLock);
    responder = gBoxResponder;
  }
  MessageBoxDialog dlg(owner, call.Text, call.Caption, type);
  // The hook returns false, leaving the box to the user, when there is no responder or it answers
  // 0. Otherwise it ends the box with that answer.
  int result = dlg.Run(owner, [&] {
    if (!responder) return false;
    int answer = responder(call);
    if (answer == 0) return false;
    dlg.End(answer);
    return true;
  });
  // Logged after Run returns, so the record holds the final result.
  call.Result = result;
  BoxCalls().Add(std::move(call));
  return result;
}

// Returns the previous responder so a caller can restore it afterwards.
TMessageBoxResponder SetMessageBoxResponder(TMessageBoxResponder responder) {
  std::lock_guard<std::mutex> lk(gBoxLock);
  TMessageBoxResponder old = std::move(gBoxResponder);
  gBoxResponder = std::move(responder);
  return old;
}

// Returns what the log's Items gives back, not the log itself.
std::vector<TMessageBoxCall> MessageBoxCalls() { return BoxCalls().Items(); }

namespace dialogkit {
// Shared with the colour dialog's record.
void ClearMessageBoxCalls() { BoxCalls().Clear(); }
}  // namespace dialogkit

}  // namespace vcl
