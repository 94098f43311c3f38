// The window server's edit control, the system class "EDIT": single-line
// and multi-line text with selection, caret, keyboard and mouse editing,
// the clipboard, one level of undo, the EM_* messages, the EN_*
// notifications to the parent (WM_COMMAND) and scroll information for the
// bars the window was created with. It paints a plain look of its own in
// the colours the parent answers to WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC.
//
// Text positions are UTF-16 indexes. A multi-line edit breaks lines at CR LF
// and, without ES_AUTOHSCROLL (WS_HSCROLL implies it), wraps them at blanks;
// a word wider than the formatting rectangle is broken between characters.
#pragma once
#include "platform/rtl/MacroShield.h"

#include "platform/user/Notify.h"

namespace vcl {

constexpr const char16_t* WC_EDIT = u"EDIT";

constexpr DWORD ES_LEFT = 0x0000, ES_CENTER = 0x0001, ES_RIGHT = 0x0002, ES_MULTILINE = 0x0004,
                ES_UPPERCASE = 0x0008, ES_LOWERCASE = 0x0010, ES_PASSWORD = 0x0020,
                ES_AUTOVSCROLL = 0x0040, ES_AUTOHSCROLL = 0x0080, ES_NOHIDESEL = 0x0100,
                ES_OEMCONVERT = 0x0400, ES_READONLY = 0x0800, ES_WANTRETURN = 0x1000,
                ES_NUMBER = 0x2000;

constexpr UINT EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_GETRECT = 0x00B2, EM_SETRECT = 0x00B3,
               EM_SETRECTNP = 0x00B4, EM_SCROLL = 0x00B5, EM_LINESCROLL = 0x00B6,
               EM_SCROLLCARET = 0x00B7, EM_GETMODIFY = 0x00B8, EM_SETMODIFY = 0x00B9,
               EM_GETLINECOUNT = 0x00BA, EM_LINEINDEX = 0x00BB, EM_LINELENGTH = 0x00C1,
               EM_REPLACESEL = 0x00C2, EM_GETLINE = 0x00C4, EM_LIMITTEXT = 0x00C5,
               EM_SETLIMITTEXT = EM_LIMITTEXT, EM_CANUNDO = 0x00C6, EM_UNDO = 0x00C7,
               EM_FMTLINES = 0x00C8, EM_LINEFROMCHAR = 0x00C9, EM_SETTABSTOPS = 0x00CB,
               EM_SETPASSWORDCHAR = 0x00CC, EM_EMPTYUNDOBUFFER = 0x00CD,
               EM_GETFIRSTVISIBLELINE = 0x00CE, EM_SETREADONLY = 0x00CF,
               EM_GETPASSWORDCHAR = 0x00D2, EM_SETMARGINS = 0x00D3, EM_GETMARGINS = 0x00D4,
               EM_GETLIMITTEXT = 0x00D5, EM_POSFROMCHAR = 0x00D6, EM_CHARFROMPOS = 0x00D7;
// The cue text of a single-line edit, drawn in the grey-text colour while
// the edit is empty and unfocused (also when focused, with WParam TRUE).
// Set: LParam the text; get: WParam the buffer, LParam its size in
// characters. Both answer FALSE for a multi-line edit.
constexpr UINT ECM_FIRST = 0x1500, EM_SETCUEBANNER = ECM_FIRST + 1, EM_GETCUEBANNER = ECM_FIRST + 2;

// WM_COMMAND notification codes (the high word of WParam).
constexpr UINT EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400,
               EN_ERRSPACE = 0x0500, EN_MAXTEXT = 0x0501, EN_HSCROLL = 0x0601, EN_VSCROLL = 0x0602;

// EM_SETMARGINS: which margins WParam sets; EC_USEFONTINFO picks them from
// the font.
constexpr WPARAM EC_LEFTMARGIN = 0x0001, EC_RIGHTMARGIN = 0x0002;
constexpr WORD EC_USEFONTINFO = 0xFFFF;

// The length a user may type before EM_LIMITTEXT, and the limit EM_LIMITTEXT 0 sets.
constexpr UINT EditDefaultLimit = 32767, EditMaxLimit = 0x7FFFFFFE;

// The context menu's commands, as the edit sends them to itself.
constexpr UINT EditMenuUndo = WM_UNDO, EditMenuCut = WM_CUT, EditMenuCopy = WM_COPY, EditMenuPaste = WM_PASTE,
               EditMenuDelete = WM_CLEAR, EditMenuSelectAll = 0x00B1 + 0x1000;

// Characters (and line ends) every edit of the process has laid out so far:
// a change to a long text lays out what it touched, not the whole text.
UInt64 EditLayoutWork();

// Registers the system classes of the window server's native controls
// (called by the unit initialisation; idempotent).
void RegisterSystemControlClasses();

}  // namespace vcl

#include "platform/rtl/MacroShieldEnd.h"
