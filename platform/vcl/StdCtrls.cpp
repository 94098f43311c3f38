/*
 * Implements four standard controls: a push button that paints itself, an edit and a memo built on
 * the native edit window, and a list box built on the native list box window. Setters store each
 * setting in a field; they either message the live window or, for styles fixed at creation, call
 * RecreateWnd so that CreateParams and CreateWnd apply the field again. TMemoStrings can hold line
 * edits aside while the memo has no window: Defer copies the text into a tail form, Spill turns
 * that into a vector of lines, and Flush writes the joined text back. The list box works in a
 * similar way. DestroyWnd copies items, selection and scroll position into FSave* fields,
 * accessors use those fields while no window exists, and CreateWnd sends them back to the new
 * window.
 */
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Menus.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrlsInternal.h"

namespace vcl {

// Starts at 75 by 25 pixels, takes part in tab order, and paints with its own button-face colour
// instead of the parent's.
TButton::TButton(TComponent* AOwner) : TCustomControl(AOwner) {
  // No csDoubleClicks: a quick second press is a second click.
  FControlStyle = TControlStyle{csSetCaption, csClickEvents, csCaptureMouse, csOpaque};
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clBtnFace);
}

// FActive only follows the new value when focus is not on a button, because a focused button is
// active itself. Otherwise the change shows at the next CM_FOCUSCHANGED, which falls back to
// FDefault.
void TButton::SetDefault(bool Value) {
  if (FDefault == Value) return;
  FDefault = Value;
  // Without a focused button the default one is the one Enter clicks.
  TWinControl* root = GetRootControl(this);
  TWinControl* focused = root ? root->FocusedControl() : nullptr;
  if (!::vcl::Is<TButton>(focused)) {
    FActive = Value;
    Invalidate();
  }
}

// The parent form's modal result is set before the inherited click runs, so that code runs with
// the result already in place. Without a parent form only the inherited click runs.
void TButton::Click() {
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  inherited::Click();
}

// Repaints only on a real change, so repeated MouseMove calls inside the button cost nothing.
void TButton::SetPressed(bool Value) {
  if (FPressed == Value) return;
  FPressed = Value;
  Invalidate();
}

// FSpaceDown records that the space press happened on this button. A release with no matching
// press does not click.
void TButton::KeyDown(Word& Key, TShiftState Shift) {
  inherited::KeyDown(Key, Shift);
  if (Key == VK_SPACE) {
    FSpaceDown = true;
    SetPressed(true);
  }
}

// The click happens on the release of space, not on the press, and only after the button has
// popped out again.
void TButton::KeyUp(Word& Key, TShiftState Shift) {
  inherited::KeyUp(Key, Shift);
  if (Key == VK_SPACE && FSpaceDown) {
    FSpaceDown = false;
    SetPressed(false);
    Click();
  }
}

// Repaints so that Paint can add the focus rectangle.
void TButton::DoEnter() {
  inherited::DoEnter();
  Invalidate();
}

// Drops a pending space press, so that releasing space after focus has gone elsewhere does not
// click this button.
void TButton::DoExit() {
  FSpaceDown = false;
  SetPressed(false);
  inherited::DoExit();
  Invalidate();
}

// FMouseDown marks a left-button drag that started here. MouseMove uses it to push the button in
// and out while the button is held.
void TButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft) {
    FMouseDown = true;
    if (CanFocus() && !Focused()) SetFocus();
    SetPressed(true);
  }
  inherited::MouseDown(Button, Shift, X, Y);
}

void TButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  // Pushed in only while the pointer is over it.
  if (FMouseDown) SetPressed(X >= 0 && Y >= 0 && X < Width() && Y < Height());
  inherited::MouseMove(Shift, X, Y);
}

// Only clears the pressed look. No click is raised in this method.
void TButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft) {
    FMouseDown = false;
    SetPressed(false);
  }
  inherited::MouseUp(Button, Shift, X, Y);
}

// Paints in layers. First the dark frame if active, which shrinks the rectangle by one pixel. Then
// the native push-button face, then the caption, then the focus rectangle 4 pixels inside.
// Example: an active 75 by 25 button gets its face at (1,1)-(74,24) and its focus rectangle at
// (5,5)-(70,20).
void TButton::Paint() {
  TCanvas* c = Canvas();
  HDC dc = c->Handle();
  RECT r(0, 0, Width(), Height());
  bool focused = Focused();
  // The button Enter would click wears a dark frame.
  if (FActive) {
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(TRect(r.Left, r.Top, r.Right, r.Bottom));
    InflateRect(r, -1, -1);
  }
  // The face is drawn sunken while pressed and greyed while disabled.
  UINT state = DFCS_BUTTONPUSH | (FPressed ? DFCS_PUSHED : 0) | (Enabled() ? 0 : DFCS_INACTIVE);
  DrawFrameControl(dc, &r, DFC_BUTTON, state);
  RECT text = r;
  // Moving the caption one pixel down and right makes it look pushed in along with the face.
  if (FPressed) OffsetRect(text, 1, 1);
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(TBrushStyle::bsClear);
  String caption = Caption();
  // Through the canvas, so the font and the transparent background are
  // selected into the DC first.
  const TTextFormat fmt{TTextFormats::tfCenter, TTextFormats::tfVerticalCenter, TTextFormats::tfSingleLine};
  // TextRect takes its rectangle and text by non-const reference, so each call gets fresh copies.
  auto draw = [&](const RECT& where) {
    TRect r2 = where;
    String t = caption;
    c->TextRect(r2, t, fmt);
  };
  if (Enabled()) {
    draw(text);
  } else {
    // Disabled text is embossed: a highlight one pixel down-right, the
    // shadow colour over it.
    RECT hi = text;
    OffsetRect(hi, 1, 1);
    c->Font()->SetColor(clBtnHighlight);
    draw(hi);
    c->Font()->SetColor(clBtnShadow);
    draw(text);
  }
  // Restores the solid brush after the transparent text drawing, so later fills on this canvas are
  // not left see-through.
  c->Brush()->SetStyle(TBrushStyle::bsSolid);
  if (focused) {
    RECT f = r;
    InflateRect(f, -4, -4);
    DrawFocusRect(c->Handle(), &f);
  }
}

void TButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // A button keeps no key from dialog navigation; Enter goes to the
      // form, which gives it to the active button.
      Message.Result = DLGC_BUTTON | (FActive ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      return;
    // Enter clicks the active button and Escape clicks the cancel button. Both work only with no
    // Shift, Ctrl or Alt held, and only when the button can take focus. Result 1 tells the sender
    // that the key was used.
    case CM_DIALOGKEY: {
      TWMKey key(Message);
      if (((key.CharCode() == VK_RETURN && FActive) || (key.CharCode() == VK_ESCAPE && FCancel)) &&
          KeyDataToShiftState(key.KeyData()).Empty() && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    }
    case CM_DIALOGCHAR: {
      TWMKey key(Message);
      // An accelerator letter in the caption clicks the button when typed as a dialog character.
      if (IsAccel(key.CharCode(), Caption()) && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
      }
      break;
    }
    // Every button sees each focus change. Example: OK is the default and focus moves to a Cancel
    // button, so Cancel becomes active and OK does not. When focus then moves to an edit, OK is
    // active again and Cancel falls back to its FDefault of false.
    case CM_FOCUSCHANGED: {
      // A focused button is the one Enter clicks; otherwise the default.
      TControl* sender = MessageControl(Message);
      bool active = ::vcl::Is<TButton>(sender) ? sender == this : FDefault;
      if (active != FActive) {
        FActive = active;
        Invalidate();
      }
      break;
    }
    // Caption, enabled state and font all show in Paint, so any change to them repaints.
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      break;
    default: break;
  }
  // Messages that were handled above and then broke out of the switch still reach the inherited
  // handler.
  inherited::Dispatch(Message);
}

}  // namespace vcl

namespace vcl {

// ---------------------------------------------------------------------------
// TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  // csFixedHeight together with AutoSize lets CanAutoSize decide the height from the font.
  FControlStyle = TControlStyle{csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  SetAutoSize(true);
}

// Builds the window styles from fields, so every setter that calls RecreateWnd comes back through
// here.
void TCustomEdit::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, WC_EDIT);
  // Indexed by FCharCase's ordinal, so the enum's order must be: no case change, upper, lower.
  static const DWORD cases[] = {0, ES_UPPERCASE, ES_LOWERCASE};
  Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL | cases[size_t(FCharCase)];
  if (FReadOnly) Params.Style |= ES_READONLY;
  if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
  if (FOEMConvert) Params.Style |= ES_OEMCONVERT;
  if (FNumbersOnly) Params.Style |= ES_NUMBER;
  // A nonzero password character is what turns on masking. CreateWnd then sends the character
  // itself.
  if (FPasswordChar) Params.Style |= ES_PASSWORD;
  if (FBorderStyle == bsSingle) {
    if (FCtl3D) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
}

// FCreating suppresses Change while the window is being built, so that filling in the initial text
// is not reported as a user change.
void TCustomEdit::CreateWnd() {
  FCreating = true;
  try {
    inherited::CreateWnd();
  } catch (...) {
    FCreating = false;
    throw;
  }
  FCreating = false;
  HWND h = WindowHandle();
  // Puts back settings that were kept in fields while there was no window: length limit, modified
  // flag, password character and cue banner.
  SendMessageW(h, EM_LIMITTEXT, WPARAM(FMaxLength), 0);
  SendMessageW(h, EM_SETMODIFY, FModified ? 1 : 0, 0);
  if (FPasswordChar) SendMessageW(h, EM_SETPASSWORDCHAR, WPARAM(FPasswordChar), 0);
  // Passes a pointer into FTextHint, so the text is only read while this call runs.
  if (!FTextHint.empty()) SendMessageW(h, EM_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(FTextHint.c_str()));
}

void TCustomEdit::SetTextHint(const String& Value) {
  if (FTextHint == Value) return;
  FTextHint = Value;
  if (HandleAllocated()) SendMessageW(WindowHandle(), EM_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(FTextHint.c_str()));
}

void TCustomEdit::DestroyWnd() {
  // Reads the modified flag while the window still exists, so CreateWnd can restore it on the next
  // window.
  FModified = SendMessageW(WindowHandle(), EM_GETMODIFY, 0, 0) != 0;
  inherited::DestroyWnd();
}

// Only the height is changed. Example: a 16-pixel font with a single 3D border and SM_CYEDGE of 2
// gives 16 + 2 + 4 = 22. When the metrics cannot be read it returns false and the size stays as it
// is.
bool TCustomEdit::CanAutoSize(Integer& NewWidth, Integer& NewHeight) {
  (void)NewWidth;
  // One line of the font, a pixel above and below it, and the border.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  TEXTMETRICW tm;
  bool ok = GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  if (!ok) return false;
  Integer border = 0;
  if (FBorderStyle == bsSingle) border = FCtl3D ? 2 * GetSystemMetrics(SM_CYEDGE) : 2 * GetSystemMetrics(SM_CYBORDER);
  NewHeight = tm.tmHeight + 2 + border;
  return true;
}

// Runs the inherited Changed first, then the user's OnChange.
void TCustomEdit::Change() {
  inherited::Changed();
  if (FOnChange) FOnChange(this);
}

void TCustomEdit::CMEnter(TMessage& Message) {
  // Selects everything when focus arrives without a mouse click, because a click places the caret
  // itself. Multi-line edits are never auto-selected.
  if (FAutoSelect && !FControlState.Contains(csLButtonDown) && HandleAllocated() &&
      !(GetWindowLongW(WindowHandle(), GWL_STYLE) & ES_MULTILINE))
    SelectAll();
  inherited::Dispatch(Message);
}

void TCustomEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND:
      // Notifications other than EN_CHANGE are swallowed here and not passed on.
      if (HIWORD(Message.WParam) == EN_CHANGE && !FCreating) Change();
      return;
    case CM_TEXTCHANGED:
      inherited::Dispatch(Message);
      // The native multi-line edit does not report WM_SETTEXT; a control
      // without a window has nobody to report it.
      if (!HandleAllocated() || (GetWindowLongW(WindowHandle(), GWL_STYLE) & ES_MULTILINE)) Change();
      return;
    case CM_ENTER:
      CMEnter(Message);
      return;
    case CM_FONTCHANGED:
      inherited::Dispatch(Message);
      // A new font changes the line height, so an auto-sized edit is measured again.
      if (AutoSize()) AdjustSize();
      return;
    default:
      break;
  }
  inherited::Dispatch(Message);
}

void TCustomEdit::SetMaxLength(Integer Value) {
  // A negative limit is stored as 0. For EM_LIMITTEXT, 0 means the platform's default maximum, not
  // an empty field.
  FMaxLength = std::max<Integer>(0, Value);
  if (HandleAllocated()) SendMessageW(WindowHandle(), EM_LIMITTEXT, WPARAM(FMaxLength), 0);
}

void TCustomEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  // Has no early return, and no window recreation is needed because EM_SETREADONLY changes the
  // live window.
  if (HandleAllocated()) SendMessageW(WindowHandle(), EM_SETREADONLY, Value ? 1 : 0, 0);
}

void TCustomEdit::SetPasswordChar(Char Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  if (HandleAllocated()) {
    SendMessageW(WindowHandle(), EM_SETPASSWORDCHAR, WPARAM(Value), 0);
    Invalidate();
  }
}

// The case style is read only in CreateParams, so the window has to be rebuilt.
void TCustomEdit::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  RecreateWnd();
}

void TCustomEdit::SetNumbersOnly(bool Value) {
  if (FNumbersOnly == Value) return;
  FNumbersOnly = Value;
  if (HandleAllocated()) {
    // ES_NUMBER is toggled in the live style bits instead of rebuilding the window.
    LONG st = GetWindowLongW(WindowHandle(), GWL_STYLE);
    SetWindowLongW(WindowHandle(), GWL_STYLE, Value ? st | LONG(ES_NUMBER) : st & ~LONG(ES_NUMBER));
  }
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  // Any style other than bsNone is stored as bsSingle.
  if (Value != bsNone) Value = bsSingle;
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
  // The border is part of the auto-sized height, so the height is recomputed after the new window
  // exists.
  if (AutoSize()) AdjustSize();
}

void TCustomEdit::SetCtl3D(bool Value) {
  if (FCtl3D == Value) return;
  FCtl3D = Value;
  RecreateWnd();
  if (AutoSize()) AdjustSize();
}

void TCustomEdit::SetHideSelection(bool Value) {
  if (FHideSelection == Value) return;
  FHideSelection = Value;
  RecreateWnd();
}

void TCustomEdit::SetOEMConvert(bool Value) {
  if (FOEMConvert == Value) return;
  FOEMConvert = Value;
  RecreateWnd();
}

bool TCustomEdit::Modified() {
  // While a window exists, the window's flag is the current value, and it is copied into
  // FModified.
  if (HandleAllocated()) FModified = SendMessageW(WindowHandle(), EM_GETMODIFY, 0, 0) != 0;
  return FModified;
}

void TCustomEdit::SetModified(bool Value) {
  FModified = Value;
  if (HandleAllocated()) SendMessageW(WindowHandle(), EM_SETMODIFY, Value ? 1 : 0, 0);
}

bool TCustomEdit::CanUndo() { return HandleAllocated() && SendMessageW(WindowHandle(), EM_CANUNDO, 0, 0) != 0; }

Integer TCustomEdit::SelStart() {
  if (!HandleAllocated()) return 0;
  DWORD s = 0, e = 0;
  SendMessageW(WindowHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  return Integer(s);
}

// Collapses the selection to a caret at Value, with start and end equal.
void TCustomEdit::SetSelStart(Integer Value) {
  SendMessageW(Handle(), EM_SETSEL, WPARAM(Value), LPARAM(Value));
}

Integer TCustomEdit::SelLength() {
  if (!HandleAllocated()) return 0;
  DWORD s = 0, e = 0;
  SendMessageW(WindowHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  return Integer(e - s);
}

// Keeps the current start and moves the end. Example: start 3 and Value 4 select 3..7. The caret
// is then scrolled into view.
void TCustomEdit::SetSelLength(Integer Value) {
  DWORD s = 0, e = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  SendMessageW(Handle(), EM_SETSEL, WPARAM(s), LPARAM(Integer(s) + Value));
  SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
}

// Cuts the selection out of Text with the window's start and length. Example: "hello" with start 1
// and length 3 gives "ell". A start at or past the end gives an empty string.
String TCustomEdit::SelText() {
  Integer s = SelStart(), n = SelLength();
  String t = Text();
  if (s >= Integer(t.size())) return String();
  return t.substr(size_t(s), size_t(n));
}

void TCustomEdit::SetSelText(const String& Value) {
  SendMessageW(Handle(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Value.c_str()));
}

// Copies at most BufSize - 1 characters and always adds a terminator. Example: BufSize 4 and
// selection "hello" give "hel" and return 3.
Integer TCustomEdit::GetSelTextBuf(Char* Buffer, Integer BufSize) {
  if (!Buffer || BufSize <= 0) return 0;
  String s = SelText();
  Integer n = std::min<Integer>(BufSize - 1, Integer(s.size()));
  std::copy_n(s.data(), n, Buffer);
  Buffer[n] = 0;
  return n;
}

void TCustomEdit::Clear() { SetText(String()); }

void TCustomEdit::ClearSelection() {
  if (HandleAllocated()) SendMessageW(WindowHandle(), WM_CLEAR, 0, 0);
}

void TCustomEdit::CopyToClipboard() {
  if (HandleAllocated()) SendMessageW(WindowHandle(), WM_COPY, 0, 0);
}

void TCustomEdit::CutToClipboard() {
  if (HandleAllocated()) SendMessageW(WindowHandle(), WM_CUT, 0, 0);
}

void TCustomEdit::PasteFromClipboard() { SendMessageW(Handle(), WM_PASTE, 0, 0); }

void TCustomEdit::Undo() {
  if (HandleAllocated()) SendMessageW(WindowHandle(), WM_UNDO, 0, 0);
}

void TCustomEdit::ClearUndo() {
  if (HandleAllocated()) SendMessageW(WindowHandle(), EM_EMPTYUNDOBUFFER, 0, 0);
}

void TCustomEdit::SelectAll() {
  // A start of 0 and an end of -1 select the whole text.
  if (HandleAllocated()) SendMessageW(WindowHandle(), EM_SETSEL, 0, -1);
}

// ---------------------------------------------------------------------------
// TMemoStrings

namespace {
const String kCRLF = u"\r\n";

// Text given to the lines ends its lines as the edit control does: a lone LF
// or CR (a file from another system) would otherwise stay inside one line.
String MemoBreaks(const String& S) {
  // Example: "a\rb\n\nc\r\n" becomes "a\r\nb\r\n\r\nc\r\n". Each lone CR, each lone LF and each
  // CRLF becomes one CRLF. Text with no break is returned unchanged.
  size_t i = S.find_first_of(u"\r\n");
  if (i == String::npos) return S;
  String r;
  r.reserve(S.size() + S.size() / 16 + 2);
  // The part before the first break needs no conversion and is copied in one step.
  r.append(S, 0, i);
  for (; i < S.size(); ++i) {
    const Char c = S[i];
    if (c == u'\r' || c == u'\n') {
      r += kCRLF;
      // A CR directly followed by LF is one break, not two.
      if (c == u'\r' && i + 1 < S.size() && S[i + 1] == u'\n') ++i;
    } else {
      r += c;
    }
  }
  return r;
}

// The lines of text given to the lines: one per break, the last after it
// (empty when the text ends in one).
std::vector<String> MemoLines(const String& S) {
  // Example: "a\r\nb" gives [a, b], "a\n" gives [a, ""], and "" gives [""]. There is always at
  // least one element.
  std::vector<String> v;
  size_t from = 0;
  for (size_t i = 0; i < S.size(); ++i)
    if (S[i] == u'\r' || S[i] == u'\n') {
      v.push_back(S.substr(from, i - from));
      if (S[i] == u'\r' && i + 1 < S.size() && S[i + 1] == u'\n') ++i;
      from = i + 1;
    }
  v.push_back(S.substr(from));
  return v;
}

// Line starts of a text without a window: hard line breaks only.
std::vector<Integer> TextLineStarts(const String& t) {
  // Only CRLF pairs count as breaks. Example: "ab\r\ncd" gives {0, 4}, and "ab\r\n" also gives {0,
  // 4}. A last start equal to the length marks an empty last line.
  std::vector<Integer> v{0};
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if (t[i] == u'\r' && t[i + 1] == u'\n') v.push_back(Integer(i + 2));
  return v;
}
}  // namespace

// Snapshots the window-less text and its line starts once. The snapshot is reused until FCached is
// cleared elsewhere.
void TMemoStrings::Cache() {
  if (FCached) return;
  FText = Memo->Text();
  FStarts = TextLineStarts(FText);
  FCached = true;
}

Integer TMemoStrings::LineCount() {
  // With a window the native edit answers, including soft line breaks from word wrap. Without one,
  // only the cached hard breaks count.
  if (Memo->HandleAllocated()) return Integer(SendMessageW(Memo->Handle(), EM_GETLINECOUNT, 0, 0));
  Cache();
  return Integer(FStarts.size());
}

Integer TMemoStrings::LineIndex(Integer Line) {
  if (Memo->HandleAllocated()) return Integer(SendMessageW(Memo->Handle(), EM_LINEINDEX, WPARAM(Line), 0));
  Cache();
  // Returns -1 for a line out of range, as EM_LINEINDEX does.
  return Line >= 0 && size_t(Line) < FStarts.size() ? FStarts[size_t(Line)] : -1;
}

Integer TMemoStrings::LineLength(Integer Start) {
  if (Memo->HandleAllocated()) return Integer(SendMessageW(Memo->Handle(), EM_LINELENGTH, WPARAM(Start), 0));
  Cache();
  // Start is a character position. The length runs to the next CRLF, or to the end of the text for
  // the last line.
  size_t e = FText.find(kCRLF, size_t(Start));
  return Integer((e == String::npos ? FText.size() : e) - size_t(Start));
}

// Without a window the whole text is rewritten through SetText.
void TMemoStrings::ReplaceRange(Integer From, Integer To, const String& S) {
  if (Memo->HandleAllocated()) {
    HWND h = Memo->Handle();
    SendMessageW(h, EM_SETSEL, WPARAM(From), LPARAM(To));
    SendMessageW(h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(S.c_str()));
    return;
  }
  String t = Memo->Text();
  t.replace(size_t(From), size_t(To - From), S);
  Memo->SetText(t);
}

void TMemoStrings::CheckIndex(Integer Index, Integer Count) {
  if (Index < 0 || Index >= Count) Error(u"List index out of bounds (%d)", Index);
}

// The empty line after a final line break is not a line of the list.
Integer TMemoStrings::GetCount() {
  if (Defer()) return Integer(KeptCount());
  Integer n = LineCount();
  // Example: "a\r\nb\r\n" has 3 lines, and the last one starts at 6, the text length, with length
  // 0, so the count is 2. Empty text has one empty line at 0, so the count is 0. The text "a"
  // keeps its count of 1.
  if (n > 0 && LineLength(LineIndex(n - 1)) == 0 && LineIndex(n - 1) == Memo->GetTextLen()) {
    Integer start = LineIndex(n - 1);
    if (n > 1 || start > 0) --n;
    else n = 0;
  }
  return n;
}

// Returns true when list edits go to the kept-aside copy instead of the text. A deferral starts
// only without a window, and only inside an update or for a change. Once a window exists, a
// pending deferral is flushed and deferring stops.
bool TMemoStrings::Defer(bool Change) {
  if (FDeferred && Memo->HandleAllocated()) Flush();
  if (FDeferred) return true;
  if ((UpdateCount() == 0 && !Change) || Memo->HandleAllocated()) return false;
  // The text is already the tail's form once its last line has a break.
  String t = Memo->Text();
  std::vector<Integer> starts = TextLineStarts(t);
  // The last start equals the length only when the text ends in a break, or is empty.
  const bool endsEmpty = size_t(starts.back()) == t.size();
  // The empty line after a final line break is not a line of the list.
  FTrailingBreak = starts.size() > 1 && endsEmpty;
  if (endsEmpty && (starts.size() > 1 || t.empty())) starts.pop_back();
  if (!starts.empty() && !FTrailingBreak) t += kCRLF;
  FPending.clear();
  FTail = std::move(t);
  FTailStarts = std::move(starts);
  FDeferred = true;
  return true;
}

void TMemoStrings::Kept() {
  // Inside an update the report waits for Flush. Outside one, CM_TEXTCHANGED is sent at once.
  if (UpdateCount() > 0) FUnreported = true;
  else Memo->Perform(CM_TEXTCHANGED, 0, 0);
}

// Relies on every tail line ending in CRLF. The -2 drops that break.
String TMemoStrings::TailLine(size_t I) const {
  const size_t from = size_t(FTailStarts[I]);
  const size_t to = (I + 1 < FTailStarts.size() ? size_t(FTailStarts[I + 1]) : FTail.size()) - 2;
  return FTail.substr(from, to - from);
}

// Turns the whole tail into single lines, so that edits by index can reach any line. Afterwards
// FPending holds every kept line and the tail is empty.
void TMemoStrings::Spill() {
  FPending.reserve(KeptCount());
  for (size_t i = 0; i < FTailStarts.size(); ++i) FPending.push_back(TailLine(i));
  FTail = String();
  FTailStarts.clear();
}

// Joins the pending lines, each with a CRLF, then adds the tail. The last break is removed unless
// FTrailingBreak is set. Example: [a, b] without a trailing break becomes "a\r\nb\r\n" and then
// "a\r\nb".
void TMemoStrings::Flush() {
  if (!FDeferred) return;
  // The flag is cleared before the memo's text is read or set below, so those calls do not run
  // into the kept lines again.
  FDeferred = false;
  const bool report = FUnreported;
  FUnreported = false;
  // Every line with its break, the last one's taken off again without a
  // trailing break.
  String t;
  if (FPending.empty()) {
    t = std::move(FTail);
  } else {
    size_t n = FTail.size();
    for (const String& l : FPending) n += l.size() + 2;
    t.reserve(n);
    for (const String& l : FPending) {
      t += l;
      t += kCRLF;
    }
    t += FTail;
  }
  // The size check keeps an empty text from being cut.
  if (!FTrailingBreak && t.size() >= 2) t.resize(t.size() - 2);
  FPending.clear();
  FTail = String();
  FTailStarts.clear();
  // The text is compared only when it may be the same.
  if (Integer(t.size()) == Memo->GetTextLen() && Memo->Text() == t) return;
  // If Kept already reported the change, the text goes in as a bare WM_SETTEXT. Otherwise it goes
  // through SetTextBuf.
  if (report) Memo->SetTextBuf(t.c_str());
  else Memo->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str()));
}

String TMemoStrings::Get(Integer Index) {
  CheckIndex(Index, GetCount());
  // Kept lines are numbered with the pending ones first, then the tail lines.
  if (FDeferred) {
    if (size_t(Index) < FPending.size()) return FPending[size_t(Index)];
    return TailLine(size_t(Index) - FPending.size());
  }
  if (Memo->HandleAllocated()) {
    Integer len = LineLength(LineIndex(Index));
    // EM_GETLINE expects the buffer's size in its first WORD, so the buffer holds at least two
    // characters, and the size is capped at 0xFFFF. Example: "abc" gives a 4-character buffer with
    // a size word of 4, 3 characters copied, and "abc" as the result.
    String s(size_t(std::max<Integer>(len, 1)) + 1, u'\0');
    WORD size = WORD(std::min<Integer>(len + 1, 0xFFFF));
    std::memcpy(s.data(), &size, sizeof size);
    Integer n = Integer(SendMessageW(Memo->Handle(), EM_GETLINE, WPARAM(Index), reinterpret_cast<LPARAM>(s.data())));
    s.resize(size_t(std::max<Integer>(0, n)));
    return s;
  }
  Integer start = LineIndex(Index);
  return FText.substr(size_t(start), size_t(LineLength(start)));
}

void TMemoStrings::Put(Integer Index, const String& Value) {
  CheckIndex(Index, GetCount());
  if (Defer(true)) {
    Spill();
    std::vector<String> lines = MemoLines(Value);
    // A single-line value equal to the current line is no change and is not reported.
    if (lines.size() == 1 && FPending[size_t(Index)] == lines[0]) return;
    FPending[size_t(Index)] = std::move(lines[0]);
    // Example: Put(1, "x\ny") on [a, b, c] gives [a, x, y, c]. The first line replaces the old one
    // and the rest follow it.
    FPending.insert(FPending.begin() + Index + 1, std::make_move_iterator(lines.begin() + 1),
                    std::make_move_iterator(lines.end()));
    Kept();
    return;
  }
  const String S = MemoBreaks(Value);
  Integer start = LineIndex(Index);
  // Only the line's characters are replaced, so its break stays.
  ReplaceRange(start, start + LineLength(start), S);
}

void TMemoStrings::Insert(Integer Index, const String& Value) {
  // Index may equal the count, which appends.
  if (Index < 0 || Index > GetCount()) Error(u"List index out of bounds (%d)", Index);
  if (Defer(true)) {
    // A line added to an empty text ends in a break, as the text's own
    // insert leaves it.
    if (KeptCount() == 0) FTrailingBreak = true;
    std::vector<String> lines = MemoLines(Value);
    // Appending goes straight onto the tail without spilling, so a run of appends never splits the
    // text into single lines.
    if (size_t(Index) == KeptCount()) {
      for (const String& l : lines) {
        FTailStarts.push_back(Integer(FTail.size()));
        FTail += l;
        FTail += kCRLF;
      }
    } else {
      Spill();
      FPending.insert(FPending.begin() + Index, std::make_move_iterator(lines.begin()),
                      std::make_move_iterator(lines.end()));
    }
    Kept();
    return;
  }
  const String S = MemoBreaks(Value);
  Integer start = LineIndex(Index);
  if (start >= 0) {
    // Inserting at a line's start with a following break pushes that line down. Example: inserting
    // x at 0 in an empty text gives "x\r\n".
    ReplaceRange(start, start, S + kCRLF);
    return;
  }
  // Past the last line: a break after it, then the new line.
  Integer prev = LineIndex(Index - 1);
  Integer end = prev + LineLength(prev);
  ReplaceRange(end, end, kCRLF + S);
}

// The text grows once by all the lines, not once per line.
void TMemoStrings::AddStrings(const std::vector<String>& Strings) {
  if (Strings.empty()) return;
  // The update is ended whether or not the body throws, so one change report comes at the end.
  BeginUpdate();
  try {
    if (Defer(true)) {
      if (KeptCount() == 0) FTrailingBreak = true;
      size_t n = FTail.size();
      for (const String& S : Strings) n += S.size() + 2;
      FTail.reserve(n);
      FTailStarts.reserve(FTailStarts.size() + Strings.size());
      for (const String& S : Strings)
        for (const String& l : MemoLines(S)) {
          FTailStarts.push_back(Integer(FTail.size()));
          FTail += l;
          FTail += kCRLF;
        }
      Kept();
    } else {
      // One replacement of the text: lines joined by breaks read as the
      // lines added one after the other.
      size_t n = 0;
      for (const String& S : Strings) n += S.size() + 2;
      String joined;
      joined.reserve(n);
      for (size_t i = 0; i < Strings.size(); ++i) {
        if (i > 0) joined += kCRLF;
        joined += MemoBreaks(Strings[i]);
      }
      // A single Insert at the end adds all the lines in one text replacement.
      Insert(GetCount(), joined);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TMemoStrings::Delete(Integer Index) {
  CheckIndex(Index, GetCount());
  if (Defer(true)) {
    // Without a break after it, the last line leaves the one before it
    // ending in one.
    Spill();
    // Example: [a, b] without a trailing break, Delete(1) gives [a] with FTrailingBreak set, so
    // Flush writes "a\r\n". Removing "b" from the window leaves the same text.
    if (Index + 1 == Integer(FPending.size()) && Index > 0) FTrailingBreak = true;
    FPending.erase(FPending.begin() + Index);
    Kept();
    return;
  }
  Integer start = LineIndex(Index);
  Integer next = LineIndex(Index + 1);
  // The line and its break go together. The last line has no following start, so only its
  // characters go.
  ReplaceRange(start, next >= 0 ? next : start + LineLength(start), String());
}

void TMemoStrings::Clear() {
  if (UpdateCount() > 0 && !Memo->HandleAllocated()) {
    // Nothing of the text is needed to clear it: not read to be kept aside.
    FDeferred = true;
    FPending.clear();
    FTail = String();
    FTailStarts.clear();
    FTrailingBreak = false;
    FUnreported = true;
    return;
  }
  // Cleared at once, so that the change is reported only if there was text.
  Flush();
  Memo->SetText(String());
}

void TMemoStrings::SetTextStr(const String& Value) {
  // Reported lines are the text the new one is compared with.
  if (FUnreported) Drop();
  else Flush();
  const String t = MemoBreaks(Value);
  // Only a different text is set.
  if (t != Memo->Text()) Memo->SetText(t);
}

void TMemoStrings::SetUpdateState(bool Updating) {
  // Ending an update flushes kept lines first.
  if (!Updating) Flush();
  if (!Memo->HandleAllocated()) return;
  // WM_SETREDRAW stops painting while updating. At the end, one repaint and one CM_TEXTCHANGED
  // cover every change made meanwhile.
  SendMessageW(Memo->Handle(), WM_SETREDRAW, Updating ? 0 : 1, 0);
  if (!Updating) {
    Memo->Invalidate();
    Memo->Perform(CM_TEXTCHANGED, 0, 0);
  }
}

// ---------------------------------------------------------------------------
// TCustomMemo

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner) {
  // A memo is multi-line, so its height is free and is not auto-sized from the font.
  FControlStyle.Exclude(csFixedHeight);
  SetAutoSize(false);
  SetBounds(0, 0, 185, 89);
  FLines = std::make_unique<TMemoStrings>(this);
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // Both tables are indexed by an enum ordinal. Alignment goes left, right, center, and scroll
  // bars go none, horizontal, vertical, both.
  static const DWORD aligns[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  static const DWORD bars[] = {0, WS_HSCROLL, WS_VSCROLL, WS_HSCROLL | WS_VSCROLL};
  // Word wrap removes the ES_AUTOHSCROLL that TCustomEdit adds, so long lines wrap instead of
  // scrolling.
  if (FWordWrap) Params.Style &= ~ES_AUTOHSCROLL;
  Params.Style |= ES_MULTILINE | aligns[size_t(FAlignment)] | bars[size_t(FScrollBars)];
}

void TCustomMemo::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  RecreateWnd();
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  RecreateWnd();
}

TPoint TCustomMemo::CaretPos() {
  if (!HandleAllocated()) return TPoint();
  HWND h = WindowHandle();
  DWORD s = 0, e = 0;
  SendMessageW(h, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  // The caret is the end that moved: for a selection made backwards the start.
  Integer line = Integer(SendMessageW(h, EM_LINEFROMCHAR, WPARAM(e), 0));
  // The column is the caret's offset from its line's start. Example: a caret at 7 on a line
  // starting at 5 gives column 2.
  Integer col = Integer(e) - Integer(SendMessageW(h, EM_LINEINDEX, WPARAM(line), 0));
  return TPoint(col, line);
}

void TCustomMemo::SetCaretPos(const TPoint& Value) {
  HWND h = Handle();
  LRESULT start = SendMessageW(h, EM_LINEINDEX, WPARAM(std::max<Integer>(0, Value.Y)), 0);
  if (start < 0) start = GetTextLen();
  Integer len = Integer(SendMessageW(h, EM_LINELENGTH, WPARAM(start), 0));
  // X is clamped to the line. Example: a line of length 3 starting at 5 with X = 10 puts the caret
  // at 8.
  Integer pos = Integer(start) + std::clamp<Integer>(Value.X, 0, len);
  SendMessageW(h, EM_SETSEL, WPARAM(pos), LPARAM(pos));
  SendMessageW(h, EM_SCROLLCARET, 0, 0);
}

void TCustomMemo::KeyPress(Char& Key) {
  inherited::KeyPress(Key);
  // When returns are not wanted the Enter character is removed, so the memo does not insert a new
  // line.
  if (Key == Char(VK_RETURN) && !FWantReturns) Key = 0;
}

void TCustomMemo::CreateWnd() {
  // The window starts from the text: lines kept for an update go in first.
  FLines->Flush();
  // The cached window-less text is out of date once a window holds the text.
  FLines->Forget();
  inherited::CreateWnd();
}

void TCustomMemo::Dispatch(TMessage& Message) {
  // The text asked for includes the lines an update keeps; a text set
  // replaces them.
  if (FLines->Deferred()) {
    if (Message.Msg == WM_GETTEXT || Message.Msg == WM_GETTEXTLENGTH) FLines->Flush();
    else if (Message.Msg == WM_SETTEXT) FLines->Drop();
  }
  // A new text makes the cached snapshot out of date.
  if (Message.Msg == WM_SETTEXT) FLines->Forget();
  if (Message.Msg == WM_GETDLGCODE) {
    inherited::Dispatch(Message);
    if (FWantTabs) Message.Result |= DLGC_WANTTAB;
    else Message.Result &= ~DLGC_WANTTAB;
    // Without DLGC_WANTALLKEYS, Enter goes to dialog handling, where the active button can take
    // it.
    if (!FWantReturns) Message.Result &= ~DLGC_WANTALLKEYS;
    return;
  }
  inherited::Dispatch(Message);
}

}  // namespace vcl

namespace vcl {

// ---------------------------------------------------------------------------
// TListBoxStrings

namespace {
// Sends through the control's Perform, so the control's own message handling sees each list
// message.
LRESULT LB(TCustomListBox* l, UINT msg, WPARAM wp, LPARAM lp) { return l->Perform(msg, wp, lp); }
}  // namespace

Integer TListBoxStrings::GetCount() {
  // Without a window the saved list is the item store.
  if (!ListBox->HandleAllocated()) return ListBox->FSaveItems->Count();
  return Integer(LB(ListBox, LB_GETCOUNT, 0, 0));
}

String TListBoxStrings::Get(Integer Index) {
  if (ListBox->Virtual()) return ListBox->ItemText(Index);
  if (!ListBox->HandleAllocated()) return ListBox->FSaveItems->Strings(Index);
  // The buffer is sized from the item's own length.
  LRESULT len = LB(ListBox, LB_GETTEXTLEN, WPARAM(Index), 0);
  // LB_GETTEXTLEN returns LB_ERR, a negative value, for a bad index.
  if (len < 0) Error(u"List index out of bounds (%d)", Index);
  String s(size_t(len) + 1, u'\0');
  LRESULT n = LB(ListBox, LB_GETTEXT, WPARAM(Index), reinterpret_cast<LPARAM>(s.data()));
  // The copied count is clamped to 0..len, so an error result gives an empty string.
  s.resize(size_t(std::max<LRESULT>(0, std::min(n, len))));
  return s;
}

Integer TListBoxStrings::IndexOf(const String& S) {
  // A virtual list has no strings to search. OnDataFind answers, or the result is -1 without a
  // handler.
  if (ListBox->Virtual()) return ListBox->FOnDataFind ? ListBox->FOnDataFind(ListBox, S) : -1;
  return TStrings::IndexOf(S);
}

TObject* TListBoxStrings::GetObject(Integer Index) {
  if (ListBox->Virtual()) {
    // A virtual list's objects come from OnDataObject.
    TObject* o = nullptr;
    if (Index < 0 || Index >= GetCount()) Error(u"List index out of bounds (%d)", Index);
    // Without a handler the object stays null.
    if (ListBox->FOnDataObject) ListBox->FOnDataObject(ListBox, Index, o);
    return o;
  }
  if (!ListBox->HandleAllocated()) return ListBox->FSaveItems->Objects(Index);
  LRESULT d = LB(ListBox, LB_GETITEMDATA, WPARAM(Index), 0);
  if (d == LB_ERR) Error(u"List index out of bounds (%d)", Index);
  return reinterpret_cast<TObject*>(d);
}

void TListBoxStrings::PutObject(Integer Index, TObject* AObject) {
  if (!ListBox->HandleAllocated()) {
    ListBox->FSaveItems->SetObjects(Index, AObject);
    return;
  }
  if (LB(ListBox, LB_SETITEMDATA, WPARAM(Index), reinterpret_cast<LPARAM>(AObject)) == LB_ERR)
    Error(u"List index out of bounds (%d)", Index);
}

Integer TListBoxStrings::Add(const String& S) {
  if (!ListBox->HandleAllocated()) return ListBox->FSaveItems->Add(S);
  LRESULT r = LB(ListBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S.c_str()));
  // A negative result is LB_ERR or LB_ERRSPACE. Both are reported as running out of resources.
  if (r < 0) throw EOutOfResources(u"Insufficient memory for this operation");
  return Integer(r);
}

void TListBoxStrings::Insert(Integer Index, const String& S) {
  if (!ListBox->HandleAllocated()) {
    ListBox->FSaveItems->Insert(Index, S);
    return;
  }
  if (LB(ListBox, LB_INSERTSTRING, WPARAM(Index), reinterpret_cast<LPARAM>(S.c_str())) < 0)
    Error(u"List index out of bounds (%d)", Index);
}

void TListBoxStrings::Delete(Integer Index) {
  if (!ListBox->HandleAllocated()) {
    ListBox->FSaveItems->Delete(Index);
    return;
  }
  if (LB(ListBox, LB_DELETESTRING, WPARAM(Index), 0) == LB_ERR) Error(u"List index out of bounds (%d)", Index);
}

void TListBoxStrings::Clear() {
  if (!ListBox->HandleAllocated()) {
    ListBox->FSaveItems->Clear();
    return;
  }
  LB(ListBox, LB_RESETCONTENT, 0, 0);
}

// A new text keeps the item's object and its selection.
void TListBoxStrings::Put(Integer Index, const String& S) {
  if (!ListBox->HandleAllocated()) {
    ListBox->FSaveItems->SetStrings(Index, S);
    return;
  }
  // Taken before the delete, which can change the current index.
  Integer sel = ListBox->ItemIndex();
  bool picked = ListBox->MultiSelect() && ListBox->Selected(Index);
  TObject* obj = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, obj);
  if (picked) ListBox->SetSelected(Index, true);
  // In a single-selection list, the current item stays current after its text changes.
  if (!ListBox->MultiSelect() && sel == Index) ListBox->SetItemIndex(Index);
}

void TListBoxStrings::SetUpdateState(bool Updating) {
  if (!ListBox->HandleAllocated()) return;
  LB(ListBox, WM_SETREDRAW, Updating ? 0 : 1, 0);
  if (!Updating) ListBox->Invalidate();
}

// ---------------------------------------------------------------------------
// TCustomListBox

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csOpaque};
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  FItems = std::make_unique<TListBoxStrings>(this);
  FSaveItems = std::make_unique<TStringList>();
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
}

// Releases any device context the canvas still holds before the canvas is destroyed.
TCustomListBox::~TCustomListBox() { FCanvas->FreeHandle(); }

void TCustomListBox::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, WC_LISTBOX);
  // Indexed by FStyle's ordinal. The last two styles are virtual lists with no stored data
  // (LBS_NODATA).
  static const DWORD styles[] = {0, LBS_OWNERDRAWFIXED, LBS_OWNERDRAWVARIABLE, LBS_OWNERDRAWFIXED | LBS_NODATA,
                                 LBS_OWNERDRAWFIXED | LBS_NODATA};
  // Columns scroll sideways only.
  Params.Style |= (FColumns > 0 ? 0 : WS_VSCROLL) | LBS_NOTIFY | styles[size_t(FStyle)];
  // Virtual lists keep no strings, so they are never sorted by the window.
  if (!Virtual()) Params.Style |= LBS_HASSTRINGS;
  if (FSorted && !Virtual()) Params.Style |= LBS_SORT;
  if (FMultiSelect) Params.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (!FIntegralHeight) Params.Style |= LBS_NOINTEGRALHEIGHT;
  // Multi-column lists scroll sideways only. A horizontal extent also needs WS_HSCROLL to show a
  // bar.
  if (FColumns > 0) Params.Style |= LBS_MULTICOLUMN | WS_HSCROLL;
  else if (FScrollWidth > 0) Params.Style |= WS_HSCROLL;
  if (FTabWidth > 0) Params.Style |= LBS_USETABSTOPS;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd() {
  inherited::CreateWnd();
  HWND h = WindowHandle();
  if (FStyle != lbStandard) SendMessageW(h, LB_SETITEMHEIGHT, 0, FItemHeight);
  // Each column is the client width divided by the column count, and at least 1. Example: 200
  // pixels and 3 columns give 66.
  if (FColumns > 0) SendMessageW(h, LB_SETCOLUMNWIDTH, WPARAM(std::max(1, ClientWidth() / FColumns)), 0);
  if (FTabWidth > 0) SendMessageW(h, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&FTabWidth));
  if (FScrollWidth > 0 && FColumns == 0) SendMessageW(h, LB_SETHORIZONTALEXTENT, WPARAM(FScrollWidth), 0);
  if (Virtual()) {
    // A virtual list gets back only its count. Its items come from OnData.
    SendMessageW(h, LB_SETCOUNT, WPARAM(FSaveCount), 0);
  } else if (FSaveItems->Count() > 0) {
    // The saved items go in as messages too, so a WindowProc sees them.
    auto saved = stdctrls_detail::WindowOrder(FSaveItems.get(), FSorted);
    FSaveItems->Clear();
    for (const auto& [s, o] : saved) FItems->AddObject(s, o);
  }
  FSaveItems->Clear();
  // Selection and scroll position go back only after the items exist.
  if (FSaveIndex >= 0) SetItemIndex(FSaveIndex);
  if (FSaveTop > 0) SetTopIndex(FSaveTop);
}

void TCustomListBox::DestroyWnd() {
  HWND h = WindowHandle();
  // Multi-select lists keep no single index.
  FSaveIndex = FMultiSelect ? -1 : Integer(SendMessageW(h, LB_GETCURSEL, 0, 0));
  FSaveTop = Integer(SendMessageW(h, LB_GETTOPINDEX, 0, 0));
  FSaveCount = Integer(SendMessageW(h, LB_GETCOUNT, 0, 0));
  TStringList items;
  // Items and objects are read from the window while it still exists. The saved list is filled
  // only after the window is gone.
  if (!Virtual())
    for (Integer i = 0; i < FSaveCount; ++i) items.AddObject(FItems->Strings(i), FItems->Objects(i));
  inherited::DestroyWnd();
  FSaveItems->Assign(&items);
}

void TCustomListBox::SetTabWidth(Integer Value) {
  // A negative width counts as 0. LBS_USETABSTOPS is fixed at creation, so the window is rebuilt.
  Value = std::max<Integer>(0, Value);
  if (FTabWidth == Value) return;
  FTabWidth = Value;
  RecreateWnd();
}

Integer TCustomListBox::ScrollWidth() {
  // Multi-column lists use no horizontal extent, so the stored value is returned.
  if (!HandleAllocated() || FColumns > 0) return FScrollWidth;
  return Integer(SendMessageW(WindowHandle(), LB_GETHORIZONTALEXTENT, 0, 0));
}

void TCustomListBox::SetScrollWidth(Integer Value) {
  Value = std::max<Integer>(0, Value);
  if (FScrollWidth == Value) return;
  // Example: 0 to 300 needs a new window for the bar, while 300 to 400 only sends the new extent.
  bool bar = (FScrollWidth > 0) != (Value > 0);
  FScrollWidth = Value;
  // The window needs WS_HSCROLL for a bar at all.
  if (bar) RecreateWnd();
  else if (HandleAllocated() && FColumns == 0) SendMessageW(WindowHandle(), LB_SETHORIZONTALEXTENT, WPARAM(Value), 0);
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  RecreateWnd();
}

Integer TCustomListBox::ItemHeight() {
  if (HandleAllocated() && FStyle == lbStandard) return Integer(SendMessageW(WindowHandle(), LB_GETITEMHEIGHT, 0, 0));
  return FItemHeight;
}

void TCustomListBox::SetItemHeight(Integer Value) {
  // Heights outside 1..255 are ignored without an error.
  if (Value <= 0 || Value > 255 || Value == FItemHeight) return;
  FItemHeight = Value;
  // Standard lists take their height from the font. Only owner-drawn ones use FItemHeight.
  if (HandleAllocated() && FStyle != lbStandard) RecreateWnd();
}

Integer TCustomListBox::ItemIndex() {
  if (!HandleAllocated()) return FSaveIndex;
  // In a multi-select list this is the focused item, which may not be selected.
  if (FMultiSelect) return Integer(SendMessageW(WindowHandle(), LB_GETCARETINDEX, 0, 0));
  return Integer(SendMessageW(WindowHandle(), LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(Integer Value) {
  if (!HandleAllocated()) {
    FSaveIndex = Value;
    return;
  }
  HWND h = WindowHandle();
  if (FMultiSelect) {
    // Clears every selection, then selects and focuses Value. A negative Value leaves nothing
    // selected.
    SendMessageW(h, LB_SETSEL, 0, -1);
    if (Value >= 0) {
      SendMessageW(h, LB_SETSEL, 1, Value);
      SendMessageW(h, LB_SETCARETINDEX, WPARAM(Value), 0);
    }
    return;
  }
  // The cast sign-extends, so -1 reaches LB_SETCURSEL as "no selection".
  SendMessageW(h, LB_SETCURSEL, WPARAM(intptr_t(Value)), 0);
}

void TCustomListBox::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool Value) {
  if (FExtendedSelect == Value) return;
  FExtendedSelect = Value;
  RecreateWnd();
}

bool TCustomListBox::Selected(Integer Index) {
  LRESULT r = SendMessageW(Handle(), LB_GETSEL, WPARAM(Index), 0);
  if (r < 0) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return r != 0;
}

void TCustomListBox::SetSelected(Integer Index, bool Value) {
  if (FMultiSelect) {
    if (SendMessageW(Handle(), LB_SETSEL, Value ? 1 : 0, Index) == LB_ERR)
      throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  } else if (Value) {
    SetItemIndex(Index);
  } else if (ItemIndex() == Index) {
    SetItemIndex(-1);
  }
}

Integer TCustomListBox::SelCount() { return Integer(SendMessageW(Handle(), LB_GETSELCOUNT, 0, 0)); }

void TCustomListBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  if (!HandleAllocated()) {
    // Without a window the saved list sorts itself.
    FSaveItems->SetSorted(Value);
    return;
  }
  // The window sorts its items only as they arrive: they go in again.
  RecreateWnd();
}

void TCustomListBox::SetColumns(Integer Value) {
  Value = std::max<Integer>(0, Value);
  if (FColumns == Value) return;
  // Only switching between 0 and a nonzero count changes the window's style.
  bool styleChange = (FColumns == 0) != (Value == 0);
  FColumns = Value;
  if (!HandleAllocated()) return;
  if (styleChange) RecreateWnd();
  else SendMessageW(WindowHandle(), LB_SETCOLUMNWIDTH, WPARAM(std::max(1, ClientWidth() / FColumns)), 0);
}

Integer TCustomListBox::TopIndex() {
  return HandleAllocated() ? Integer(SendMessageW(WindowHandle(), LB_GETTOPINDEX, 0, 0)) : FSaveTop;
}

void TCustomListBox::SetTopIndex(Integer Value) {
  if (!HandleAllocated()) {
    FSaveTop = Value;
    return;
  }
  SendMessageW(WindowHandle(), LB_SETTOPINDEX, WPARAM(Value), 0);
}

void TCustomListBox::SetIntegralHeight(bool Value) {
  if (FIntegralHeight == Value) return;
  FIntegralHeight = Value;
  RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
  if (Value != bsNone) Value = bsSingle;
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

Integer TCustomListBox::Count() {
  if (Virtual()) return HandleAllocated() ? Integer(SendMessageW(WindowHandle(), LB_GETCOUNT, 0, 0)) : FSaveCount;
  return FItems->Count();
}

void TCustomListBox::SetCount(Integer Value) {
  // Only virtual lists have a count apart from their items. A negative count is stored as 0.
  if (!Virtual()) throw EListError(u"Setting the count requires a virtual list box");
  FSaveCount = std::max<Integer>(0, Value);
  if (HandleAllocated()) SendMessageW(WindowHandle(), LB_SETCOUNT, WPARAM(FSaveCount), 0);
}

Integer TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) {
  LRESULT r = SendMessageW(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(Pos.X, Pos.Y));
  // The low word is the nearest item, and a nonzero high word means the point lies outside the
  // client area. If nothing is hit and Existing is false, the count is returned, a position after
  // the last item.
  if (HIWORD(uintptr_t(r)) == 0 && Count() > 0) return LOWORD(uintptr_t(r));
  return Existing ? -1 : Count();
}

TRect TCustomListBox::ItemRect(Integer Index) {
  RECT r{};
  // An error gives an empty rectangle.
  if (SendMessageW(Handle(), LB_GETITEMRECT, WPARAM(Index), reinterpret_cast<LPARAM>(&r)) == LB_ERR) return TRect();
  return TRect(r.Left, r.Top, r.Right, r.Bottom);
}

void TCustomListBox::Clear() {
  if (Virtual()) SetCount(0);
  else FItems->Clear();
}

void TCustomListBox::ClearSelection() {
  if (FMultiSelect) SendMessageW(Handle(), LB_SETSEL, 0, -1);
  else SetItemIndex(-1);
}

void TCustomListBox::SelectAll() {
  if (FMultiSelect) SendMessageW(Handle(), LB_SETSEL, 1, -1);
}

void TCustomListBox::DeleteSelected() {
  if (FMultiSelect) {
    // Deleting from the end backwards keeps the indexes of unvisited items from shifting.
    for (Integer i = FItems->Count() - 1; i >= 0; --i)
      if (Selected(i)) FItems->Delete(i);
  } else if (Integer i = ItemIndex(); i >= 0) {
    FItems->Delete(i);
  }
}

void TCustomListBox::AddItem(const String& Item, TObject* AObject) { FItems->AddObject(Item, AObject); }

String TCustomListBox::ItemText(Integer Index) {
  String s;
  if (FOnData) FOnData(this, Index, s);
  return s;
}

void TCustomListBox::KeyPress(Char& Key) {
  inherited::KeyPress(Key);
  // Control characters, virtual lists and window-less lists are not searched.
  if (!FAutoComplete || Key < 0x20 || Virtual() || !HandleAllocated()) return;
  // Letters typed within half a second of each other search together.
  DWORD now = GetTickCount();
  // Unsigned subtraction still gives the right gap when the tick count wraps. Example: keys 300 ms
  // apart extend the search, while 600 ms apart start a new one.
  if (now - FLastTime > 500) FFilter.clear();
  FLastTime = now;
  FFilter += Key;
  // Searches the whole list, starting from the top, for an item beginning with the typed letters.
  LRESULT i = SendMessageW(WindowHandle(), LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(FFilter.c_str()));
  if (i != LB_ERR) {
    if (i != ItemIndex()) {
      SetItemIndex(Integer(i));
      Click();
    }
    // A key used for the search is removed, so the list does not also handle it.
    Key = 0;
  }
}

void TCustomListBox::MeasureItem(Integer Index, Integer& Height) {
  if (FOnMeasureItem) FOnMeasureItem(this, Index, Height);
}

void TCustomListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  if (FOnDrawItem) {
    FOnDrawItem(this, Index, Rect, State);
    return;
  }
  // Without an OnDrawItem handler, the item is filled and its text drawn 2 pixels in from the
  // left.
  FCanvas->FillRect(Rect);
  if (Index < Count()) {
    String t = Virtual() ? ItemText(Index) : FItems->Strings(Index);
    FCanvas->TextOut(Rect.Left + 2, Rect.Top, t);
  }
}

namespace stdctrls_detail {

void OwnerDrawItem(TControlCanvas* Canvas, TFont* Font, TBrush* Brush, TMessage& Message,
                   const std::function<void(Integer Index, TRect Rect, TOwnerDrawState State)>& Draw) {
  // Turns the platform's item-state bits into a TOwnerDrawState. The canvas is locked and given
  // the message's DC while drawing, and the DC is taken back on both the normal and the throwing
  // path.
  auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
  TOwnerDrawState state;
  static const std::pair<UINT, TOwnerDrawStateItem> map[] = {
      {ODS_SELECTED, odSelected}, {ODS_GRAYED, odGrayed},   {ODS_DISABLED, odDisabled},
      {ODS_CHECKED, odChecked},   {ODS_FOCUS, odFocused},   {ODS_DEFAULT, odDefault},
      {ODS_COMBOBOXEDIT, odComboBoxEdit}};
  for (auto& [bit, item] : map)
    if (di->itemState & bit) state.Include(item);
  Canvas->Lock();
  Canvas->FreeHandle();
  Canvas->SetHandle(di->hDC);
  Canvas->Font()->Assign(Font);
  Canvas->Brush()->Assign(Brush);
  // Selected items use the highlight colours unless Draw changes them.
  if (state.Contains(odSelected)) {
    Canvas->Brush()->SetColor(clHighlight);
    Canvas->Font()->SetColor(clHighlightText);
  }
  TRect r(di->rcItem.Left, di->rcItem.Top, di->rcItem.Right, di->rcItem.Bottom);
  try {
    // An itemID of -1 means an empty list that still shows focus, so only the rectangle is filled.
    if (Integer(di->itemID) >= 0) Draw(Integer(di->itemID), r, state);
    else Canvas->FillRect(r);
    if (state.Contains(odFocused)) DrawFocusRect(di->hDC, &di->rcItem);
  } catch (...) {
    Canvas->SetHandle(nullptr);
    Canvas->Unlock();
    throw;
  }
  Canvas->SetHandle(nullptr);
  Canvas->Unlock();
  // Result 1 is set only after drawing finished without an exception.
  Message.Result = 1;
}

std::vector<std::pair<String, TObject*>> WindowOrder(TStringList* Items, bool Sorted) {
  std::vector<std::pair<String, TObject*>> v;
  v.reserve(size_t(Items->Count()));
  for (Integer i = 0; i < Items->Count(); ++i) v.emplace_back(Items->Strings(i), Items->Objects(i));
  if (Sorted)
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return AnsiCompareText(a.first, b.first) < 0; });
  return v;
}

}  // namespace stdctrls_detail

void TCustomListBox::CNDrawItem(TMessage& Message) {
  stdctrls_detail::OwnerDrawItem(FCanvas.get(), Font(), Brush(), Message,
                                 [this](Integer Index, TRect Rect, TOwnerDrawState State) { DrawItem(Index, Rect, State); });
}

void TCustomListBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND:
      switch (HIWORD(Message.WParam)) {
        // Selection changes and double clicks become Click and DblClick. All other notifications
        // are dropped.
        case LBN_SELCHANGE:
          Click();
          break;
        case LBN_DBLCLK:
          DblClick();
          break;
        default:
          break;
      }
      return;
    case CN_DRAWITEM:
      CNDrawItem(Message);
      return;
    case CN_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
      Integer h = FItemHeight;
      // Fixed styles use FItemHeight for every item. Only the variable style asks each item, and
      // heights under 1 become 1.
      if (FStyle == lbOwnerDrawVariable) MeasureItem(Integer(mi->itemID), h);
      mi->itemHeight = UINT(std::max<Integer>(1, h));
      Message.Result = 1;
      return;
    }
    case WM_SIZE:
      inherited::Dispatch(Message);
      // Column widths follow the client width, so each resize recomputes them.
      if (FColumns > 0 && HandleAllocated())
        SendMessageW(WindowHandle(), LB_SETCOLUMNWIDTH, WPARAM(std::max(1, ClientWidth() / FColumns)), 0);
      return;
    default:
      break;
  }
  inherited::Dispatch(Message);
}

}  // namespace vcl

QN_PUBLISHED_IMPL(vcl::TButton)
QN_PUBLISHED_IMPL(vcl::TEdit)
QN_PUBLISHED_IMPL(vcl::TMemo)
QN_PUBLISHED_IMPL(vcl::TListBox)
