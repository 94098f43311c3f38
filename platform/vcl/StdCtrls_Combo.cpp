// TCustomComboBox over the window server's combo box.
#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/user/ComboBox.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrlsInternal.h"

namespace vcl {

namespace {
// Sends through the control's Perform rather than straight to the window handle.
LRESULT CB(TCustomComboBox* c, UINT msg, WPARAM wp, LPARAM lp) { return c->Perform(msg, wp, lp); }
}  // namespace

// ---------------------------------------------------------------------------
// TComboBoxStrings

Integer TComboBoxStrings::GetCount() {
  // Every member here follows one pattern: without a window it works on FSaveItems, with one it
  // asks the window; DestroyWnd and CreateWnd carry the items across.
  if (!ComboBox->HandleAllocated()) return ComboBox->FSaveItems->Count();
  return Integer(CB(ComboBox, CB_GETCOUNT, 0, 0));
}

String TComboBoxStrings::Get(Integer Index) {
  if (!ComboBox->HandleAllocated()) return ComboBox->FSaveItems->Strings(Index);
  // The buffer has one extra character for the terminator CB_GETLBTEXT writes; the result is cut
  // to the copied length, kept between 0 and len, and a negative length for a bad index goes to
  // Error.
  LRESULT len = CB(ComboBox, CB_GETLBTEXTLEN, WPARAM(Index), 0);
  if (len < 0) Error(u"List index out of bounds (%d)", Index);
  String s(size_t(len) + 1, u'\0');
  LRESULT n = CB(ComboBox, CB_GETLBTEXT, WPARAM(Index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(size_t(std::max<LRESULT>(0, std::min(n, len))));
  return s;
}

Integer TComboBoxStrings::IndexOf(const String& S) {
  if (!ComboBox->HandleAllocated()) return ComboBox->FSaveItems->IndexOf(S);
  // WPARAM(-1) searches the whole list from its start; CB_FINDSTRINGEXACT ignores case and returns
  // CB_ERR, -1, when nothing matches.
  return Integer(CB(ComboBox, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(S.c_str())));
}

TObject* TComboBoxStrings::GetObject(Integer Index) {
  if (!ComboBox->HandleAllocated()) return ComboBox->FSaveItems->Objects(Index);
  LRESULT d = CB(ComboBox, CB_GETITEMDATA, WPARAM(Index), 0);
  // Item data can legitimately be -1, the value of CB_ERR, so that result counts as an error only
  // when Index is outside 0 to Count - 1.
  if (d == CB_ERR && (Index < 0 || Index >= GetCount())) Error(u"List index out of bounds (%d)", Index);
  return reinterpret_cast<TObject*>(d);
}

void TComboBoxStrings::PutObject(Integer Index, TObject* AObject) {
  if (!ComboBox->HandleAllocated()) {
    ComboBox->FSaveItems->SetObjects(Index, AObject);
    return;
  }
  if (CB(ComboBox, CB_SETITEMDATA, WPARAM(Index), reinterpret_cast<LPARAM>(AObject)) == CB_ERR)
    Error(u"List index out of bounds (%d)", Index);
}

Integer TComboBoxStrings::Add(const String& S) {
  if (!ComboBox->HandleAllocated()) {
    if (ComboBox->FSorted) {
      // Kept in the order the window will give them.
      Integer lo = 0, hi = ComboBox->FSaveItems->Count();
      while (lo < hi) {
        const Integer mid = lo + (hi - lo) / 2;
        if (AnsiCompareText(ComboBox->FSaveItems->Strings(mid), S) <= 0) lo = mid + 1;
        else hi = mid;
      }
      const Integer at = lo;
      ComboBox->FSaveItems->Insert(at, S);
      return at;
    }
    return ComboBox->FSaveItems->Add(S);
  }
  // With a window, CB_ADDSTRING places the string by the window's own sort when CBS_SORT is set
  // and returns its index; any negative result is treated as out of memory.
  LRESULT r = CB(ComboBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S.c_str()));
  if (r < 0) throw EOutOfResources(u"Insufficient memory for this operation");
  return Integer(r);
}

void TComboBoxStrings::Insert(Integer Index, const String& S) {
  if (!ComboBox->HandleAllocated()) {
    // Insert puts the string at Index as given, even when Sorted.
    ComboBox->FSaveItems->Insert(Index, S);
    return;
  }
  if (CB(ComboBox, CB_INSERTSTRING, WPARAM(Index), reinterpret_cast<LPARAM>(S.c_str())) < 0)
    Error(u"List index out of bounds (%d)", Index);
}

void TComboBoxStrings::Delete(Integer Index) {
  if (!ComboBox->HandleAllocated()) {
    ComboBox->FSaveItems->Delete(Index);
    return;
  }
  if (CB(ComboBox, CB_DELETESTRING, WPARAM(Index), 0) == CB_ERR) Error(u"List index out of bounds (%d)", Index);
}

void TComboBoxStrings::Clear() {
  if (!ComboBox->HandleAllocated()) {
    ComboBox->FSaveItems->Clear();
    return;
  }
  // The text is read before CB_RESETCONTENT so it can be put back; only styles with an edit
  // restore it.
  String text = ComboBox->Text();
  CB(ComboBox, CB_RESETCONTENT, 0, 0);
  // A typed text outlives the items.
  if (ComboBox->Style() == TComboBoxStyle::csDropDown || ComboBox->Style() == TComboBoxStyle::csSimple)
    ComboBox->SetText(text);
}

void TComboBoxStrings::Put(Integer Index, const String& S) {
  if (!ComboBox->HandleAllocated()) {
    ComboBox->FSaveItems->SetStrings(Index, S);
    return;
  }
  // There is no message to replace an item's text, so the item is deleted and reinserted with its
  // object, and the selection is put back when it was on that item.
  Integer sel = ComboBox->ItemIndex();
  TObject* obj = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, obj);
  if (sel == Index) ComboBox->SetItemIndex(Index);
}

void TComboBoxStrings::SetUpdateState(bool Updating) {
  if (!ComboBox->HandleAllocated()) return;
  // Redraw is off while an update runs; turning it back on also asks for a repaint, since the
  // changes were not drawn.
  CB(ComboBox, WM_SETREDRAW, Updating ? 0 : 1, 0);
  if (!Updating) ComboBox->Invalidate();
}

// ---------------------------------------------------------------------------
// TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csFixedHeight};
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  // FSaveItems holds the items while there is no window; FCanvas is tied to this control for owner
  // drawing.
  FItems = std::make_unique<TComboBoxStrings>(this);
  FSaveItems = std::make_unique<TStringList>();
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
}

// The canvas gives up its DC before it is destroyed.
TCustomComboBox::~TCustomComboBox() { FCanvas->FreeHandle(); }

bool TCustomComboBox::OwnerDraw() const {
  return FStyle == TComboBoxStyle::csOwnerDrawFixed || FStyle == TComboBoxStyle::csOwnerDrawVariable;
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  CreateSubClass(Params, WC_COMBOBOX);
  // Both tables are indexed by ordinal: styles in the order drop-down, simple, drop-down list,
  // owner-draw fixed, owner-draw variable, so the owner-draw styles have no edit; cases in the
  // order normal, upper, lower. CBS_HASSTRINGS keeps the text of owner-drawn items readable
  // through CB_GETLBTEXT.
  static const DWORD styles[] = {CBS_DROPDOWN, CBS_SIMPLE, CBS_DROPDOWNLIST, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                                 CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE};
  static const DWORD cases[] = {0, CBS_UPPERCASE, CBS_LOWERCASE};
  Params.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL | styles[size_t(FStyle)] | cases[size_t(FCharCase)];
  if (FSorted) Params.Style |= CBS_SORT;
}

void TCustomComboBox::CreateWnd() {
  // The text set before the window is the edit's first text.
  String text = Text();
  inherited::CreateWnd();
  HWND h = WindowHandle();
  SendMessageW(h, CB_SETMINVISIBLE, WPARAM(FDropDownCount), 0);
  if (FStyle != TComboBoxStyle::csDropDown && FStyle != TComboBoxStyle::csSimple)
    SendMessageW(h, CB_SETITEMHEIGHT, 0, FItemHeight);
  if (FMaxLength > 0) SendMessageW(h, CB_LIMITTEXT, WPARAM(FMaxLength), 0);
  if (!FTextHint.empty()) SendMessageW(h, CB_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(FTextHint.c_str()));
  // FSaveItems is emptied first, and the handle now exists, so each AddObject below sends
  // CB_ADDSTRING to the window; WindowOrder gives the saved items in the order a sorting window
  // keeps them.
  if (FSaveItems->Count() > 0) {
    auto saved = stdctrls_detail::WindowOrder(FSaveItems.get(), FSorted);
    FSaveItems->Clear();
    for (const auto& [s, o] : saved) FItems->AddObject(s, o);
  }
  FSaveItems->Clear();
  // A saved index past the restored items becomes -1, no selection; only when there is no saved
  // index is a text set before the window restored, and only for styles with an edit.
  if (FSaveIndex >= 0) {
    SendMessageW(h, CB_SETCURSEL, WPARAM(FSaveIndex < FItems->Count() ? FSaveIndex : -1), 0);
    FSaveIndex = -1;
  } else if (!text.empty() && (FStyle == TComboBoxStyle::csDropDown || FStyle == TComboBoxStyle::csSimple)) {
    SetWindowTextW(h, text.c_str());
  }
}

void TCustomComboBox::SetTextHint(const String& Value) {
  if (FTextHint == Value) return;
  FTextHint = Value;
  if (HandleAllocated()) SendMessageW(WindowHandle(), CB_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(FTextHint.c_str()));
}

void TCustomComboBox::DestroyWnd() {
  HWND h = WindowHandle();
  // The selection and every item with its object are read while the window still answers, then
  // moved into FSaveItems once it is destroyed.
  FSaveIndex = Integer(SendMessageW(h, CB_GETCURSEL, 0, 0));
  Integer n = Integer(SendMessageW(h, CB_GETCOUNT, 0, 0));
  TStringList items;
  for (Integer i = 0; i < n; ++i) items.AddObject(FItems->Strings(i), FItems->Objects(i));
  inherited::DestroyWnd();
  FSaveItems->Assign(&items);
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  RecreateWnd();
}

void TCustomComboBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  // Without a window the saved items are sorted at once, so the binary search in Add finds them in
  // order.
  if (Value && !HandleAllocated()) FSaveItems->Sort();
  RecreateWnd();
}

void TCustomComboBox::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  RecreateWnd();
}

void TCustomComboBox::SetDropDownCount(Integer Value) {
  // Values below 1 throw before anything is stored.
  if (Value < 1) throw EInvalidOperation(u"DropDownCount must be at least 1");
  FDropDownCount = Value;
  if (HandleAllocated()) SendMessageW(WindowHandle(), CB_SETMINVISIBLE, WPARAM(Value), 0);
}

void TCustomComboBox::SetMaxLength(Integer Value) {
  // Negative lengths are stored as 0, and 0 is not sent when the window is made.
  FMaxLength = std::max<Integer>(0, Value);
  if (HandleAllocated()) SendMessageW(WindowHandle(), CB_LIMITTEXT, WPARAM(FMaxLength), 0);
}

Integer TCustomComboBox::ItemIndex() {
  if (!HandleAllocated()) return FSaveIndex;
  return Integer(SendMessageW(WindowHandle(), CB_GETCURSEL, 0, 0));
}

void TCustomComboBox::SetItemIndex(Integer Value) {
  if (!HandleAllocated()) {
    // A form file may give the index before the items: it is taken as it
    // is then and checked when the window is made.
    if (ComponentState().Contains(csLoading)) {
      // While loading, any value of -1 or more is kept, even one past the saved items; CreateWnd
      // turns it to -1 if no item matches.
      FSaveIndex = std::max<Integer>(-1, Value);
      return;
    }
    // Out-of-range indexes become -1 and the text follows the chosen item: index 5 on three saved
    // items gives -1 and an empty text.
    if (Value < -1 || Value >= FSaveItems->Count()) Value = -1;
    FSaveIndex = Value;
    TControl::SetText(Value >= 0 ? FSaveItems->Strings(Value) : String());
    return;
  }
  if (ItemIndex() == Value) return;
  // CB_SETCURSEL sends no CBN_SELCHANGE, so a change made by the program fires no OnChange or
  // OnSelect.
  SendMessageW(WindowHandle(), CB_SETCURSEL, WPARAM(Value), 0);
}

Integer TCustomComboBox::ItemHeight() {
  // Owner-drawn styles report the stored height, the one CNMeasureItem gives the window; other
  // styles ask the window.
  if (HandleAllocated() && !OwnerDraw()) return Integer(SendMessageW(WindowHandle(), CB_GETITEMHEIGHT, 0, 0));
  return FItemHeight;
}

void TCustomComboBox::SetItemHeight(Integer Value) {
  // Zero and negative heights are ignored; drop-down and simple styles keep the window's own
  // height.
  if (Value <= 0) return;
  FItemHeight = Value;
  if (HandleAllocated() && FStyle != TComboBoxStyle::csDropDown && FStyle != TComboBoxStyle::csSimple)
    SendMessageW(WindowHandle(), CB_SETITEMHEIGHT, 0, Value);
}

bool TCustomComboBox::DroppedDown() {
  return HandleAllocated() && SendMessageW(WindowHandle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool Value) {
  // Opening makes the window when needed; closing without a window does nothing.
  if (Value && !HandleAllocated()) HandleNeeded();
  if (HandleAllocated()) SendMessageW(WindowHandle(), CB_SHOWDROPDOWN, Value ? 1 : 0, 0);
}

HWND TCustomComboBox::EditHandle() {
  COMBOBOXINFO ci;
  if (!HandleAllocated() || !GetComboBoxInfo(WindowHandle(), &ci)) return nullptr;
  return ci.hwndItem;
}

HWND TCustomComboBox::ListHandle() {
  COMBOBOXINFO ci;
  if (!HandleAllocated() || !GetComboBoxInfo(WindowHandle(), &ci)) return nullptr;
  return ci.hwndList;
}

Integer TCustomComboBox::SelStart() {
  if (!HandleAllocated()) return 0;
  DWORD s = 0;
  // CB_GETEDITSEL writes the selection start through WPARAM; without a window the start is 0.
  SendMessageW(WindowHandle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&s), 0);
  return Integer(s);
}

void TCustomComboBox::SetSelStart(Integer Value) {
  if (HandleAllocated()) SendMessageW(WindowHandle(), CB_SETEDITSEL, 0, MAKELPARAM(Value, Value));
}

Integer TCustomComboBox::SelLength() {
  if (!HandleAllocated()) return 0;
  DWORD s = 0, e = 0;
  SendMessageW(WindowHandle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  // The length is the end position minus the start.
  return Integer(e - s);
}

void TCustomComboBox::SetSelLength(Integer Value) {
  // The selection keeps its start and ends Value characters later: start 3 and length 4 select
  // positions 3 to 7.
  Integer s = SelStart();
  if (HandleAllocated()) SendMessageW(WindowHandle(), CB_SETEDITSEL, 0, MAKELPARAM(s, s + Value));
}

String TCustomComboBox::SelText() {
  String t = Text();
  // Start and length are clamped into the text, so a selection past the end yields a shorter or
  // empty string rather than an out-of-range substr.
  Integer s = std::clamp<Integer>(SelStart(), 0, Integer(t.size()));
  return t.substr(size_t(s), size_t(std::clamp<Integer>(SelLength(), 0, Integer(t.size()) - s)));
}

void TCustomComboBox::SelectAll() {
  // An end of -1 selects from the start to the last character.
  if (HandleAllocated()) SendMessageW(WindowHandle(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

void TCustomComboBox::Clear() {
  FItems->Clear();
  SetText(String());
}

void TCustomComboBox::AddItem(const String& Item, TObject* AObject) { FItems->AddObject(Item, AObject); }

void TCustomComboBox::Change() {
  inherited::Changed();
  if (FOnChange) FOnChange(this);
}

void TCustomComboBox::Select() {
  if (FOnSelect) FOnSelect(this);
}

void TCustomComboBox::DropDown() {
  if (FOnDropDown) FOnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (FOnCloseUp) FOnCloseUp(this);
}

// Without an OnDrawItem handler the rectangle is filled with the canvas brush OwnerDrawItem set
// and the item's text written 2 pixels in; an index outside the items, such as -1, gets only the
// fill.
void TCustomComboBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  if (FOnDrawItem) {
    FOnDrawItem(this, Index, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  if (Index >= 0 && Index < FItems->Count()) FCanvas->TextOut(Rect.Left + 2, Rect.Top, FItems->Strings(Index));
}

void TCustomComboBox::MeasureItem(Integer Index, Integer& Height) {
  // Height arrives as FItemHeight; the handler may change it.
  if (FOnMeasureItem) FOnMeasureItem(this, Index, Height);
}

void TCustomComboBox::CNCommand(TMessage& Message) {
  switch (HIWORD(Message.WParam)) {
    // A selection change calls Click, Change and Select in that order; typing in the edit calls
    // only Change.
    case CBN_SELCHANGE:
      Click();
      Change();
      Select();
      break;
    case CBN_EDITCHANGE: Change(); break;
    case CBN_DROPDOWN: DropDown(); break;
    case CBN_CLOSEUP: CloseUp(); break;
    default: break;
  }
}

void TCustomComboBox::CNDrawItem(TMessage& Message) {
  // OwnerDrawItem sets up the canvas and passes each item's index, rectangle and state to
  // DrawItem.
  stdctrls_detail::OwnerDrawItem(FCanvas.get(), Font(), Brush(), Message,
                                 [this](Integer Index, TRect Rect, TOwnerDrawState State) { DrawItem(Index, Rect, State); });
}

void TCustomComboBox::CNMeasureItem(TMessage& Message) {
  auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
  Integer h = FItemHeight;
  // Only the variable style measures per item; itemID -1 asks for the edit field's height, which
  // takes FItemHeight, and a handler's 0 or less becomes 1.
  if (FStyle == TComboBoxStyle::csOwnerDrawVariable && Integer(mi->itemID) >= 0) MeasureItem(Integer(mi->itemID), h);
  mi->itemHeight = UINT(std::max<Integer>(1, h));
  Message.Result = 1;
}

void TCustomComboBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // These three are handled entirely here and not passed to the inherited handler.
    case CN_COMMAND: CNCommand(Message); return;
    case CN_DRAWITEM: CNDrawItem(Message); return;
    case CN_MEASUREITEM: CNMeasureItem(Message); return;
    default: break;
  }
  inherited::Dispatch(Message);
}

}  // namespace vcl

QN_PUBLISHED_IMPL(vcl::TComboBox)
