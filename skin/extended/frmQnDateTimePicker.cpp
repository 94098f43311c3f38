/*
 * Builds and drives the pop-up date-time picker form. Its layout is a text form resource
 * registered under the class name, and FormCreate binds every named child before anything else
 * runs. The user steps or types the year and month shown in the calendar and picks hour, minute
 * and second from a time box laid over the calendar. Enter, OK or a calendar click raises
 * OnSelected and stops the menu-like dialog, while Esc dismisses the form. DateTime reads the
 * calendar's year, month and focus day plus the time labels, and SetDateTime writes them back. The
 * global QnDateTimePickerForm is cleared whenever the form it points at closes or is destroyed.
 */
#include "skin/extended/frmQnDateTimePicker.h"

#include "platform/classes/Streaming.h"
#include "platform/rtl/DateUtils.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/rtl/SysUtils.h"
#include "skin/foundation/uQnComm.h"

namespace qn {

// A single process-wide reference to a picker form. The code here only ever clears it, on close
// and on destruction, and never sets it.
TQnDateTimePickerForm* QnDateTimePickerForm = nullptr;

namespace {

// The colour buttons all share one look: a pale face, a blue press and a
// grey frame on every side.
#define QN_PICKER_BUTTON(Name, L, T, W, H, Text, Handler) \
  "    object " Name ": TQuarnColorButton\n"                \
  "      Left = " L "\n"                                   \
  "      Top = " T "\n"                                    \
  "      Width = " W "\n"                                  \
  "      Height = " H "\n"                                 \
  "      HotFont.Color = clBlack\n"                        \
  "      HotFont.Height = -12\n"                           \
  "      HotFont.Name = 'Tahoma'\n"                        \
  "      HotFont.Style = []\n"                             \
  "      Caption = " Text "\n"                             \
  "      Font.Color = clBlack\n"                           \
  "      Font.Height = -12\n"                              \
  "      Font.Name = 'Tahoma'\n"                           \
  "      Font.Style = []\n"                                \
  "      ParentFont = False\n"                             \
  "      OnClick = " Handler "\n"                          \
  "      NormalColor = 16185078\n"                         \
  "      HotColor = clWhite\n"                             \
  "      PressedColor = 14326102\n"                        \
  "      BorderColor = 13027014\n"                         \
  "      BorderSides = [sdLeft, sdTop, sdRight, sdBottom]\n" \
  "    end\n"

// The form's layout in text form-file format, registered by InitQnDateTimePicker. Every object
// name must match a lookup in FindParts, and every event name must match a handler the class
// publishes, or streaming fails. lblHour keeps the default Tag 0, while lblMinute and lblSecond
// carry Tags 1 and 2; these Tags select the label in TimeLabel and the box kind in lblHourClick.
const char* const kPickerForm =
    "object QnDateTimePickerForm: TQnDateTimePickerForm\n"
    "  Left = 0\n"
    "  Top = 0\n"
    "  BorderStyle = bsNone\n"
    "  Caption = 'QnDateTimePickerForm'\n"
    "  ClientHeight = 232\n"
    "  ClientWidth = 248\n"
    "  Color = clWhite\n"
    "  Font.Color = clWindowText\n"
    "  Font.Height = -11\n"
    "  Font.Name = 'Tahoma'\n"
    "  Font.Style = []\n"
    "  OldCreateOrder = False\n"
    "  Position = poDesigned\n"
    "  Scaled = False\n"
    "  OnClose = FormClose\n"
    "  OnCreate = FormCreate\n"
    "  OnDestroy = FormDestroy\n"
    "  OnShow = FormShow\n"
    "  PixelsPerInch = 96\n"
    "  TextHeight = 13\n"
    "  object pnl5: TQuarnPanel\n"
    "    Left = 0\n"
    "    Top = 0\n"
    "    Width = 248\n"
    "    Height = 232\n"
    "    Align = alClient\n"
    "    Alpha = 255\n"
    "    BorderColor = 13027014\n"
    "    DoubleBorder = False\n"
    QN_PICKER_BUTTON("btnDecYear", "8", "8", "20", "25", "'<'", "btnDecYearClick")
    "    object pnl1: TQuarnPanel\n"
    "      Left = 28\n"
    "      Top = 8\n"
    "      Width = 63\n"
    "      Height = 25\n"
    "      BorderSides = [sdTop, sdBottom]\n"
    "      BorderColor = 13027014\n"
    "      DoubleBorder = False\n"
    "      object lblYear: TLabel\n"
    "        Left = 6\n"
    "        Top = 5\n"
    "        Width = 51\n"
    "        Height = 14\n"
    "        Cursor = crHandPoint\n"
    "        Alignment = taCenter\n"
    "        AutoSize = False\n"
    "        Caption = '2015'\n"
    "        Font.Color = clWindowText\n"
    "        Font.Height = -12\n"
    "        Font.Name = 'Tahoma'\n"
    "        Font.Style = []\n"
    "        ParentFont = False\n"
    "        OnClick = lblYearClick\n"
    "      end\n"
    "    end\n"
    QN_PICKER_BUTTON("btnAddYear", "91", "8", "20", "25", "'>'", "btnAddYearClick")
    QN_PICKER_BUTTON("btnDecMonth", "160", "8", "20", "25", "'<'", "btnDecMonthClick")
    "    object pnl2: TQuarnPanel\n"
    "      Left = 180\n"
    "      Top = 8\n"
    "      Width = 40\n"
    "      Height = 25\n"
    "      BorderSides = [sdTop, sdBottom]\n"
    "      BorderColor = 13027014\n"
    "      DoubleBorder = False\n"
    "      object lblMonth: TLabel\n"
    "        Left = 4\n"
    "        Top = 5\n"
    "        Width = 32\n"
    "        Height = 14\n"
    "        Cursor = crHandPoint\n"
    "        Alignment = taCenter\n"
    "        AutoSize = False\n"
    "        Caption = '06'\n"
    "        Font.Color = clWindowText\n"
    "        Font.Height = -12\n"
    "        Font.Name = 'Tahoma'\n"
    "        Font.Style = []\n"
    "        ParentFont = False\n"
    "        OnClick = lblMonthClick\n"
    "      end\n"
    "    end\n"
    QN_PICKER_BUTTON("btnAddMonth", "220", "8", "20", "25", "'>'", "btnAddMonthClick")
    "    object qrnclndr1: TQuarnCalendar\n"
    "      Left = 8\n"
    "      Top = 38\n"
    "      Width = 232\n"
    "      Height = 157\n"
    "      HolidayTextColor = clBlack\n"
    "      HeaderColor = 16185078\n"
    "      HeaderFont.Color = clBlack\n"
    "      HeaderFont.Height = -12\n"
    "      HeaderFont.Name = 'Tahoma'\n"
    "      HeaderFont.Style = []\n"
    "      HeaderHeight = 24\n"
    "      CellColor = clWhite\n"
    "      CellFocusColor = 14935011\n"
    "      CellFont.Color = clBlack\n"
    "      CellFont.Height = -11\n"
    "      CellFont.Name = 'Tahoma'\n"
    "      CellFont.Style = []\n"
    "      TextSu = #26085\n"
    "      TextMo = #19968\n"
    "      TextTu = #20108\n"
    "      TextWe = #19977\n"
    "      TextTh = #22235\n"
    "      TextFr = #20116\n"
    "      TextSa = #20845\n"
    "      Year = 2015\n"
    "      Month = 6\n"
    "      FocusDay = 22\n"
    "      Padding = 0\n"
    "      FrameColor = 13027014\n"
    "      Alpha = 0\n"
    "      OnCellClick = qrnclndr1CellClick\n"
    "      OnChanged = qrnclndr1Changed\n"
    "    end\n"
    "    object pnl4: TQuarnPanel\n"
    "      Left = 8\n"
    "      Top = 201\n"
    "      Width = 36\n"
    "      Height = 23\n"
    "      Color = 16185078\n"
    "      BorderColor = 13027014\n"
    "      DoubleBorder = False\n"
    "      object lblTime: TLabel\n"
    "        Left = 2\n"
    "        Top = 4\n"
    "        Width = 33\n"
    "        Height = 14\n"
    "        Alignment = taCenter\n"
    "        AutoSize = False\n"
    "        Caption = #26102#38388\n"
    "        Font.Color = clWindowText\n"
    "        Font.Height = -12\n"
    "        Font.Name = 'Tahoma'\n"
    "        Font.Style = []\n"
    "        ParentFont = False\n"
    "      end\n"
    "    end\n"
    "    object pnlTime: TQuarnPanel\n"
    "      Left = 41\n"
    "      Top = 201\n"
    "      Width = 84\n"
    "      Height = 23\n"
    "      BorderSides = [sdTop, sdRight, sdBottom]\n"
    "      BorderColor = 13027014\n"
    "      DoubleBorder = False\n"
    "      object lblHour: TLabel\n"
    "        Left = 9\n"
    "        Top = 4\n"
    "        Width = 12\n"
    "        Height = 13\n"
    "        Cursor = crHandPoint\n"
    "        Caption = '00'\n"
    "        OnClick = lblHourClick\n"
    "      end\n"
    "      object lbl2: TLabel\n"
    "        Left = 26\n"
    "        Top = 3\n"
    "        Width = 4\n"
    "        Height = 13\n"
    "        Caption = ':'\n"
    "      end\n"
    "      object lblMinute: TLabel\n"
    "        Tag = 1\n"
    "        Left = 36\n"
    "        Top = 4\n"
    "        Width = 12\n"
    "        Height = 13\n"
    "        Cursor = crHandPoint\n"
    "        Caption = '00'\n"
    "        OnClick = lblHourClick\n"
    "      end\n"
    "      object lbl3: TLabel\n"
    "        Left = 54\n"
    "        Top = 3\n"
    "        Width = 4\n"
    "        Height = 13\n"
    "        Caption = ':'\n"
    "      end\n"
    "      object lblSecond: TLabel\n"
    "        Tag = 2\n"
    "        Left = 65\n"
    "        Top = 4\n"
    "        Width = 12\n"
    "        Height = 13\n"
    "        Cursor = crHandPoint\n"
    "        Caption = '00'\n"
    "        OnClick = lblHourClick\n"
    "      end\n"
    "    end\n"
    QN_PICKER_BUTTON("btnClear", "131", "201", "37", "23", "#28165#31354", "btnClearClick")
    QN_PICKER_BUTTON("btnGoToday", "167", "201", "37", "23", "#20170#22825", "btnGoTodayClick")
    QN_PICKER_BUTTON("btnOK", "203", "201", "37", "23", "#30830#35748", "btnOKClick")
    "  end\n"
    "  object QnLikeMenuDlg1: TQnLikeMenuDlg\n"
    "  end\n"
    "end\n";

#undef QN_PICKER_BUTTON

// Zero-pads to at least two digits: 5 gives "05", 12 gives "12", and 123 stays "123".
String TwoDigits(Integer Value) { return Format(u"%.2d", {Value}); }

}  // namespace

// Nothing is set up here. The parts are bound in FormCreate, which the streamed OnCreate calls.
TQnDateTimePickerForm::TQnDateTimePickerForm(TComponent* AOwner) : TForm(AOwner) {}

TQnDateTimePickerForm::~TQnDateTimePickerForm() {
  // However the form goes (closed, or with the edit that owns it), the
  // process-wide reference never outlives it.
  if (QnDateTimePickerForm == this) QnDateTimePickerForm = nullptr;
}

// Looks up a streamed child by name and checks its type. A missing or mistyped child throws
// EComponentError naming it, instead of leaving a null pointer for a later handler to dereference.
template <class T>
T* TQnDateTimePickerForm::Part(const Char* Name) {
  T* c = dynamic_cast<T*>(FindComponent(Name));
  if (!c) throw EComponentError(u"The date-time picker's form lacks " + String(Name));
  return c;
}

// Binds every field to its streamed control. It must run before any handler or setter touches
// those controls, which is why FormCreate calls it first.
void TQnDateTimePickerForm::FindParts() {
  pnl5 = Part<TQuarnPanel>(u"pnl5");
  btnDecYear = Part<TQuarnColorButton>(u"btnDecYear");
  pnl1 = Part<TQuarnPanel>(u"pnl1");
  lblYear = Part<TLabel>(u"lblYear");
  btnAddYear = Part<TQuarnColorButton>(u"btnAddYear");
  btnDecMonth = Part<TQuarnColorButton>(u"btnDecMonth");
  pnl2 = Part<TQuarnPanel>(u"pnl2");
  lblMonth = Part<TLabel>(u"lblMonth");
  btnAddMonth = Part<TQuarnColorButton>(u"btnAddMonth");
  qrnclndr1 = Part<TQuarnCalendar>(u"qrnclndr1");
  pnl4 = Part<TQuarnPanel>(u"pnl4");
  lblTime = Part<TLabel>(u"lblTime");
  pnlTime = Part<TQuarnPanel>(u"pnlTime");
  lblHour = Part<TLabel>(u"lblHour");
  lbl2 = Part<TLabel>(u"lbl2");
  lblMinute = Part<TLabel>(u"lblMinute");
  lbl3 = Part<TLabel>(u"lbl3");
  lblSecond = Part<TLabel>(u"lblSecond");
  btnClear = Part<TQuarnColorButton>(u"btnClear");
  btnGoToday = Part<TQuarnColorButton>(u"btnGoToday");
  btnOK = Part<TQuarnColorButton>(u"btnOK");
  QnLikeMenuDlg1 = Part<TQnLikeMenuDlg>(u"QnLikeMenuDlg1");
}

void TQnDateTimePickerForm::FormCreate(TObject*) {
  FindParts();
  // The form starts showing both date and time, and a calendar click confirms at once because
  // FAutoClose is true.
  FKind = tkDateTime;
  FTextHour = u"小时";
  FTextMinute = u"分钟";
  FTextSecond = u"秒钟";
  FMaxDate = 0;
  FMinDate = 0;
  FAutoClose = true;
  // The captions and day names the resource shows are the texts' starting
  // values, so a form used on its own keeps them when it is shown.
  FTextClear = btnClear->Caption();
  FTextToday = btnGoToday->Caption();
  FTextOK = btnOK->Caption();
  FTextTime = lblTime->Caption();
  FTextSu = qrnclndr1->TextSu();
  FTextMo = qrnclndr1->TextMo();
  FTextTu = qrnclndr1->TextTu();
  FTextWe = qrnclndr1->TextWe();
  FTextTh = qrnclndr1->TextTh();
  FTextFr = qrnclndr1->TextFr();
  FTextSa = qrnclndr1->TextSa();

  // One editor is shared by the year and month labels. The form owns it, and it stays hidden until
  // StartEditing places it on pnl1 or pnl2. EditKeyPress limits it to digits, and it applies its
  // value on Enter, on Esc or when it loses focus.
  FEdit = new TEdit(this);
  FEdit->SetVisible(false);
  FEdit->SetBorderStyle(bsNone);
  FEdit->SetImeMode(imClose);
  FEdit->SetBounds(0, 0, 50, 16);
  FEdit->Font()->SetSize(9);
  FEdit->SetOnKeyPress(TKeyPressEvent(this, &TQnDateTimePickerForm::EditKeyPress));
  FEdit->SetOnExit(TNotifyEvent(this, &TQnDateTimePickerForm::EditExit));
  // The resource sets Scaled = False; scaling is switched on only in high-DPI mode.
  SetScaled(AppIsHighDPIMode());
}

// FEdit is nulled here, so StartEditing, EditExit and Dispatch, which all check it, skip the
// editor afterwards.
void TQnDateTimePickerForm::FormDestroy(TObject*) {
  delete FEdit;
  FEdit = nullptr;
}

void TQnDateTimePickerForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // A tool pop-up: no caption, no taskbar button, no shadow. Staying on top
  // is kept when the form style asks for it.
  Params.Style = WS_POPUP | WS_CLIPCHILDREN;
  // Of the extended styles the base class produced, only WS_EX_TOPMOST survives.
  Params.ExStyle = WS_EX_TOOLWINDOW | (Params.ExStyle & WS_EX_TOPMOST);
  // CS_SAVEBITS is added, and the drop-shadow bit is cleared even if the base parameters set it.
  Params.WindowClass.style = (Params.WindowClass.style | CS_SAVEBITS) & ~CS_DROPSHADOW;
}

// Forgets the time box or editor when either is removed. lblHourClick's delete and the editor
// checks then never touch a freed object.
void TQnDateTimePickerForm::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FQuarnTimeBox) FQuarnTimeBox = nullptr;
  if (AComponent == FEdit) FEdit = nullptr;
}

// The menu-like dialog is stopped first, and the form is closed only if it is showing. FormClose
// then frees the form (caFree).
void TQnDateTimePickerForm::Dismiss() {
  QnLikeMenuDlg1->Stop();
  if (Visible()) Close();
}

void TQnDateTimePickerForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
      // Answering 1 for Esc makes the form receive Esc as an ordinary key, so KeyDown can dismiss
      // the form.
      if (Message.WParam == VK_ESCAPE) {
        Message.Result = 1;
        return;
      }
      break;
    case CM_CHILDKEY:
      // Every control of the form passes its keys up here first, and while
      // the dialog holds the pointer (it is outside the form) the keys of
      // whatever control has the focus come to the form itself: Esc is taken
      // here, before a focused button could keep it from becoming the
      // dialog key.
    case CM_DIALOGKEY:
      // In the year or month editor Esc applies what was typed.
      if (Message.WParam == VK_ESCAPE && !(FEdit && FEdit->Focused())) {
        // Esc while the editor has focus falls through instead, so EditKeyPress sees it and
        // applies the typed number.
        Dismiss();
        Message.Result = 1;
        return;
      }
      // Enter that no focused button took is the OK button's, as in a
      // dialog; the year or month editor applies what was typed with it.
      if (Message.Msg == CM_DIALOGKEY && Message.WParam == VK_RETURN && !(FEdit && FEdit->Focused())) {
        btnOKClick(this);
        Message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TForm::Dispatch(Message);
}

// Reached when Esc arrives as a key on the form itself. Zeroing Key stops further handling before
// the form is dismissed.
void TQnDateTimePickerForm::KeyDown(Word& Key, TShiftState Shift) {
  TForm::KeyDown(Key, Shift);
  if (Key != VK_ESCAPE) return;
  Key = 0;
  Dismiss();
}

// Pushes the stored day-name texts to the calendar on every show, so texts changed while the form
// was hidden appear.
void TQnDateTimePickerForm::FormShow(TObject*) {
  qrnclndr1->SetTextSu(FTextSu);
  qrnclndr1->SetTextMo(FTextMo);
  qrnclndr1->SetTextTu(FTextTu);
  qrnclndr1->SetTextWe(FTextWe);
  qrnclndr1->SetTextTh(FTextTh);
  qrnclndr1->SetTextFr(FTextFr);
  qrnclndr1->SetTextSa(FTextSa);
  qrnclndr1->Invalidate();
  // Kept inside the work area of the monitor the form is on, which need
  // not start at the screen's origin.
  const TRect wa = GetMonitorWorkArea(Handle(), true);
  Integer l = Left(), t = Top();
  // The bottom and right are checked before the top and left, so a form larger than the work area
  // ends aligned to its top-left corner. Example: with a work-area bottom of 1080, a form of
  // Height 232 at Top 900 gives 900 + 232 = 1132 > 1080, so t becomes 848.
  if (t + Height() > wa.Bottom) t = wa.Bottom - Height();
  if (l + Width() > wa.Right) l = wa.Right - Width();
  if (t < wa.Top) t = wa.Top;
  if (l < wa.Left) l = wa.Left;
  if (l != Left() || t != Top()) SetBounds(l, t, Width(), Height());
}

void TQnDateTimePickerForm::FormClose(TObject*, TCloseAction& Action) {
  // caFree makes the form free itself once closed. The reference is cleared here as well because
  // the destruction comes later.
  Action = caFree;
  if (QnDateTimePickerForm == this) QnDateTimePickerForm = nullptr;
}

// ---------------------------------------------------------------------------
// Year and month

void TQnDateTimePickerForm::btnDecYearClick(TObject*) { qrnclndr1->SetYear(Word(qrnclndr1->Year() - 1)); }
// The steppers change only the calendar. qrnclndr1Changed then refreshes the year and month labels
// when the calendar reports the change.
void TQnDateTimePickerForm::btnAddYearClick(TObject*) { qrnclndr1->SetYear(Word(qrnclndr1->Year() + 1)); }
void TQnDateTimePickerForm::btnDecMonthClick(TObject*) { qrnclndr1->SetMonth(Word(qrnclndr1->Month() - 1)); }
void TQnDateTimePickerForm::btnAddMonthClick(TObject*) { qrnclndr1->SetMonth(Word(qrnclndr1->Month() + 1)); }

// The month caption is not padded: June shows as "6", unlike the resource's '06'.
void TQnDateTimePickerForm::qrnclndr1Changed(TObject*) {
  lblYear->SetCaption(IntToStr(Integer(qrnclndr1->Year())));
  lblMonth->SetCaption(IntToStr(Integer(qrnclndr1->Month())));
}

// Reparents the shared editor onto the host panel and centres it. At its created size of 50x16 on
// pnl1 (63x25), it lands at left (63-50)/2 = 6 and top (25-16)/2 = 4. The Tag records which value
// EditExit applies: 1 for year, 2 for month. The call does nothing once the editor is gone.
void TQnDateTimePickerForm::StartEditing(TQuarnPanel* Host, Integer Value, Integer Tag) {
  if (!FEdit) return;
  FEdit->SetParent(Host);
  FEdit->SetBounds((Host->Width() - FEdit->Width()) / 2, (Host->Height() - FEdit->Height()) / 2, FEdit->Width(),
                   FEdit->Height());
  FEdit->SetText(IntToStr(Value));
  FEdit->SetTag(Tag);
  FEdit->Show();
  FEdit->SelectAll();
  FocusIfAble(FEdit);
}

void TQnDateTimePickerForm::lblYearClick(TObject*) { StartEditing(pnl1, qrnclndr1->Year(), 1); }
void TQnDateTimePickerForm::lblMonthClick(TObject*) { StartEditing(pnl2, qrnclndr1->Month(), 2); }

void TQnDateTimePickerForm::EditKeyPress(TObject* Sender, Char& Key) {
  // Enter and Esc (27) are swallowed and both apply the value through EditExit. Every other
  // character outside '0'..'9' is dropped.
  if (Key == u'\r' || Key == 27) {
    Key = 0;
    EditExit(Sender);
  } else if (Key < u'0' || Key > u'9') {
    Key = 0;
  }
}

void TQnDateTimePickerForm::EditExit(TObject*) {
  // Hiding the editor moves the focus away from it, which exits again.
  if (FApplying || !FEdit || !FEdit->Visible()) return;
  FApplying = true;
  // Done resets FApplying on every way out of this function, including an exception from the
  // calendar setters.
  struct Done {
    bool& Flag;
    ~Done() { Flag = false; }
  } done{FApplying};
  const NativeInt tag = FEdit->Tag();
  // The Tag is cleared before applying, so a later exit that did not start in StartEditing changes
  // nothing.
  FEdit->SetTag(0);
  Integer v = 0;
  // Numbers the calendar cannot show are dropped like a thirteenth month;
  // a Word would wrap 65537 round to year 1.
  if (TryStrToInt(Trim(FEdit->Text()), v)) {
    if (tag == 1 && v >= 1 && v <= 9999) qrnclndr1->SetYear(Word(v));
    else if (tag == 2 && v >= 1 && v <= 12) qrnclndr1->SetMonth(Word(v));
  }
  // The editor is hidden even when the text was empty or out of range; a rejected value leaves the
  // calendar as it was.
  FEdit->Hide();
}

// ---------------------------------------------------------------------------
// Time

TLabel* TQnDateTimePickerForm::TimeLabel(Integer Tag) const {
  // Only Tags 0, 1 and 2 name a time label. Any other Tag yields null, which lblHourClick and
  // TimeBoxCellClick treat as "ignore".
  switch (Tag) {
    case 0: return lblHour;
    case 1: return lblMinute;
    case 2: return lblSecond;
    default: return nullptr;
  }
}

// Shared by the three time labels. It replaces any open time box with a new one that the form
// owns, preset to the label's current number.
void TQnDateTimePickerForm::lblHourClick(TObject* Sender) {
  auto* label = dynamic_cast<TLabel*>(Sender);
  if (!label || !TimeLabel(Integer(label->Tag()))) return;
  delete FQuarnTimeBox;
  FQuarnTimeBox = nullptr;
  auto* box = new TQuarnTimeBox(this);
  FQuarnTimeBox = box;
  // The label's Tag is taken as the box kind. TimeBoxCellClick maps the kind back through
  // TimeLabel, so the two numberings must agree.
  box->SetKind(static_cast<TQnBoxKind>(label->Tag()));
  box->SetTextHour(FTextHour);
  box->SetTextMinute(FTextMinute);
  box->SetTextSecond(FTextSecond);
  box->SetOnCellClick(uQuarnTimeBox::TCellClickEvent(this, &TQnDateTimePickerForm::TimeBoxCellClick));
  box->SetFocusNum(StrToIntDef(label->Caption(), 0));
  const Integer timeTop = pnlTime->Top();
  // From the resource values: an hour box is 127x125 with top 201 - 125 + 1 = 77, so it overlaps
  // pnlTime by one pixel. Minute and second boxes cover the calendar from its top (38) down to one
  // pixel into pnlTime, giving a height of 201 + 1 - 38 = 164.
  if (box->Kind() == bkHour)
    box->SetBounds(qrnclndr1->Left(), timeTop - 125 + 1, 127, 125);
  else
    box->SetBounds(qrnclndr1->Left(), qrnclndr1->Top(), qrnclndr1->Width(), timeTop + 1 - qrnclndr1->Top());
  box->SetParent(this);
  // Puts the box above the calendar it overlaps.
  box->BringToFront();
}

void TQnDateTimePickerForm::TimeBoxCellClick(TObject* Sender, TQnNumCell& Data) {
  auto* box = dynamic_cast<TQuarnTimeBox*>(Sender);
  if (!box) return;
  // Writes the picked number, zero-padded, to the label that matches the box's kind. The box is
  // not closed here.
  if (TLabel* label = TimeLabel(static_cast<Integer>(box->Kind()))) label->SetCaption(TwoDigits(Data.Num));
}

// ---------------------------------------------------------------------------
// Calendar and buttons

void TQnDateTimePickerForm::qrnclndr1CellClick(TObject*, TDayCell& Data) {
  // For a day outside the shown month, the labels are set straight from the cell's own date.
  if (!Data.IsValidDayOfMonth) {
    Word y, m, d;
    DecodeDate(Data.Date, y, m, d);
    lblYear->SetCaption(IntToStr(Integer(y)));
    lblMonth->SetCaption(IntToStr(Integer(m)));
  }
  // With FAutoClose on (the FormCreate default), a day click confirms just as OK does.
  if (FAutoClose) btnOKClick(this);
}

void TQnDateTimePickerForm::btnClearClick(TObject*) {
  // Resets only the time to midnight; the date is left alone.
  lblHour->SetCaption(u"00");
  lblMinute->SetCaption(u"00");
  lblSecond->SetCaption(u"00");
}

void TQnDateTimePickerForm::btnGoTodayClick(TObject*) {
  // Only the date reaches the calendar; the time labels are not touched.
  const TDateTime now = Now();
  qrnclndr1->SetDate(now);
  // The calendar skips a date equal to the last one it was given, even
  // when the steppers have moved it since.
  if (qrnclndr1->Date() != DateOf(now)) {
    Word y, m, d;
    DecodeDate(now, y, m, d);
    qrnclndr1->SetYear(y);
    qrnclndr1->SetMonth(m);
    qrnclndr1->SetFocusDay(d);
  }
}

void TQnDateTimePickerForm::btnOKClick(TObject*) {
  // Reports the choice and then stops the menu-like dialog. The form itself is not closed here.
  if (FOnSelected) FOnSelected(this);
  QnLikeMenuDlg1->Stop();
}

// ---------------------------------------------------------------------------
// Properties

TDateTime TQnDateTimePickerForm::DateTime() {
  // Year and month from the calendar itself: its labels follow it only at
  // its next paint.
  Word h = 0, n = 0, s = 0;
  if (FKind == tkDateTime) {
    // StrToIntDef falls back to 0 for an unreadable caption. With the date-only kind, the time
    // stays at midnight.
    h = Word(StrToIntDef(lblHour->Caption(), 0));
    n = Word(StrToIntDef(lblMinute->Caption(), 0));
    s = Word(StrToIntDef(lblSecond->Caption(), 0));
  }
  // EncodeDateTime raises when the parts form no real date, for example a focus day of 31 in a
  // 30-day month.
  FDateTime = EncodeDateTime(qrnclndr1->Year(), qrnclndr1->Month(), qrnclndr1->FocusDay(), h, n, s, 1);
  return FDateTime;
}

void TQnDateTimePickerForm::SetDateTime(TDateTime Value) {
  // Always applied: the calendar and the time start from the form file's
  // own day, which a value equal to the field's first (0, midnight) would
  // otherwise leave standing.
  Word y, m, d, h, n, s, ms;
  DecodeDateTime(Value, y, m, d, h, n, s, ms);
  FDateTime = Value;
  qrnclndr1->SetYear(y);
  qrnclndr1->SetMonth(m);
  qrnclndr1->SetFocusDay(d);
  // With the date-only kind, the time labels keep whatever they showed before.
  if (FKind == tkDateTime) {
    lblHour->SetCaption(TwoDigits(h));
    lblMinute->SetCaption(TwoDigits(n));
    lblSecond->SetCaption(TwoDigits(s));
  }
}

// Date-only hides both time panels, and DateTime then ignores the labels. FKind starts as
// tkDateTime with the panels shown, which keeps the early return consistent.
void TQnDateTimePickerForm::SetKind(TQnDateTimeKind Value) {
  if (Value == FKind) return;
  FKind = Value;
  const bool time = Value == tkDateTime;
  pnl4->SetVisible(time);
  pnlTime->SetVisible(time);
}

// The cached value is compared first, and the calendar hears only of changes. Since FMaxDate
// starts at 0, a first value of 0 never reaches the calendar; the same holds for SetMinDate.
void TQnDateTimePickerForm::SetMaxDate(TDate Value) {
  if (Value == FMaxDate) return;
  qrnclndr1->SetMaxDate(Value);
  FMaxDate = Value;
}

void TQnDateTimePickerForm::SetMinDate(TDate Value) {
  if (Value == FMinDate) return;
  qrnclndr1->SetMinDate(Value);
  FMinDate = Value;
}

// FormCreate seeded these text fields from the captions, so setting a caption's existing text is
// skipped.
void TQnDateTimePickerForm::SetTextClear(const String& Value) {
  if (Value == FTextClear) return;
  FTextClear = Value;
  btnClear->SetCaption(Value);
}

void TQnDateTimePickerForm::SetTextToday(const String& Value) {
  if (Value == FTextToday) return;
  FTextToday = Value;
  btnGoToday->SetCaption(Value);
}

void TQnDateTimePickerForm::SetTextOK(const String& Value) {
  if (Value == FTextOK) return;
  FTextOK = Value;
  btnOK->SetCaption(Value);
}

void TQnDateTimePickerForm::SetTextTime(const String& Value) {
  if (Value == FTextTime) return;
  FTextTime = Value;
  lblTime->SetCaption(Value);
}

// Must run before a picker form is streamed. It registers every class the resource names so
// streaming can resolve them, then registers the resource text under the form's class name. TEdit
// and TQuarnTimeBox are created in code and need no entry.
void InitQnDateTimePicker() {
  RegisterClasses({TQnDateTimePickerForm::StaticClass(), TQuarnPanel::StaticClass(), TLabel::StaticClass(),
                   TQuarnColorButton::StaticClass(), TQuarnCalendar::StaticClass(), TQnLikeMenuDlg::StaticClass()});
  RegisterFormResource(u"TQnDateTimePickerForm", kPickerForm);
}

}  // namespace qn
