// The StdCtrls unit of the host layer: the push button, the edit and memo
// over the window server's "EDIT" class, and the list box over "LISTBOX".
//
// The button draws itself (the window server has no native button class)
// and behaves as the platform's: a click on press and release inside, on
// Space, on Enter when it is the default (or focused) button, on Escape when
// it is the cancel button, and on its accelerator.
#pragma once
#include "platform/rtl/MacroShield.h"

#include <memory>
#include <vector>

#include "platform/classes/Strings.h"
#include "platform/user/Edit.h"
#include "platform/user/ListBox.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"  // TAlignment
#include "platform/vcl/Forms.h"     // bsNone, bsSingle
#include "platform/vcl/ImgList.h"   // TImageIndex

namespace vcl {

// Orientation of a scroll bar.
enum class TScrollBarKind : Byte { sbHorizontal, sbVertical };
// Names are listed in the same order as the enumerators are declared. An enumerator added to an
// enumeration here means adding its name to the matching QN_ENUM_NAMES list in the same place.
QN_ENUM_NAMES(TScrollBarKind, sbHorizontal, sbVertical)
using enum TScrollBarKind;

// How an owner-drawn item is to be drawn (list boxes, combo boxes, menus).
enum class TOwnerDrawStateItem {
  // Each enumerator is one possible member of the TOwnerDrawState set below, so a draw handler
  // tests whether an item is in State rather than comparing one value. Unlike the other
  // enumerations in this header, it has no Byte underlying type.
  odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive, odNoAccel,
  odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit
};
QN_ENUM_NAMES(TOwnerDrawStateItem, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight,
              odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)
using enum TOwnerDrawStateItem;
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;
// Gives the set alias a registered name of its own, as QN_ENUM_NAMES does for the enumerations.
// TDrawItemEvent hands a value of this set to the draw handlers of list and combo boxes.
QN_TYPE_NAME(TOwnerDrawState)

// A button's image, style and command-link note have nothing behind them on
// this host (the button draws its caption only); a form's values are kept.
enum class TImageAlignment : Byte { iaLeft, iaRight, iaTop, iaBottom, iaCenter };
// Only TButton's kept ImageAlignment entry uses this type; no member declared in this header reads
// it.
QN_ENUM_NAMES(TImageAlignment, iaLeft, iaRight, iaTop, iaBottom, iaCenter)
enum class TButtonStyle : Byte { bsPushButton, bsCommandLink, bsSplitButton };
// Likewise used only by TButton's kept Style entry, whose default is bsPushButton.
QN_ENUM_NAMES(TButtonStyle, bsPushButton, bsCommandLink, bsSplitButton)
class TImageMargins : public TPadding {
  // Adds nothing to TPadding but its own class name, under which TButton's kept ImageMargins
  // object is declared.
  QN_CLASS(TImageMargins, TPadding)
};

// Being a TCustomControl, the button paints itself in Paint rather than through a native button
// window. FMouseDown and FSpaceDown record which input began a press, and FPressed is what Paint
// shows. FActive holds the Enter rule that Active() returns. SetCancel and SetModalResult only
// store their field, while SetDefault is out of line, since the default flag is part of that Enter
// rule.
class TButton : public TCustomControl {
  // The _CREATE form is used by the classes a form file can create. Each of them has an explicit
  // constructor taking a TComponent* owner, and that type is the macro's third argument.
  // TCustomEdit, TCustomMemo, TCustomListBox, TCustomComboBox, TCustomLabel, TButtonControl,
  // TCustomCheckBox and TCustomGroupBox use plain QN_CLASS instead.
  QN_CLASS_CREATE(TButton, TCustomControl, TComponent)
 public:
  explicit TButton(TComponent* AOwner);

  // Enter clicks the default button unless another button has the focus.
  bool Default() const { return FDefault; }
  // Out of line, unlike SetCancel, because Default is one of the two conditions of the Active()
  // rule, and Active() reads FActive instead of working the rule out.
  void SetDefault(bool Value);
  // Escape clicks the cancel button.
  bool Cancel() const { return FCancel; }
  // Stores the flag only, with no repaint and no change to FActive, since Escape is not part of
  // the Active() rule.
  void SetCancel(bool Value) { FCancel = Value; }
  // Set on the parent form when clicked (ending its modal loop when not
  // mrNone).
  Integer ModalResult() const { return FModalResult; }
  // Stores only. The value is used when the button is clicked, so a change made while a form is
  // showing takes effect at the next click.
  void SetModalResult(Integer Value) { FModalResult = Value; }
  // Whether Enter clicks it now: it has the focus, or it is the default
  // button and no other button has the focus.
  bool Active() const { return FActive; }

  // Overridden so that a click also does the button's own work, setting the parent form's
  // ModalResult as the note at ModalResult() describes.
  void Click() override;
  // Overridden so the button can answer messages itself before the inherited handling.
  void Dispatch(TMessage& Message) override;

  // The property table that form files are read and written through, with three kinds of entry.
  // P.Property names inherited accessors explicitly. QN_PROP names this class's accessor pair, as
  // Cancel does with SetCancel. QN_KEPT and QN_KEPT_OBJECT give only a type and a name, with no
  // accessor of the class behind them. Each Default(...) states the value a new control starts
  // with, so it must match the field's initialiser: FCancel, FDefault and FModalResult start at
  // false, false and 0.
  QN_PUBLISHED_DECL(TButton) {
    P.Property(u"Action", &TControl::Action, &TControl::SetAction);
    P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    // Anchors has both a Stored predicate and a default; the default set of left and top is
    // written as a TAnchors literal.
    P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});
    P.Property(u"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored(&TControl::IsBiDiModeStored);
    QN_PROP(Cancel).Default(false);
    // TypeName publishes the property under the name TCaption rather than the accessor's C++ type.
    // Text uses the same name on the edit and the combo box, and colours and cursors take TColor
    // and TCursor in the same way.
    P.Property(u"Caption", &TControl::Caption, &TControl::SetCaption).TypeName(u"TCaption").Stored(&TControl::IsCaptionStored);
    // Kept entries like this one have no field or accessor in TButton. The image, style and note
    // entries among them are the ones the comment above TImageAlignment covers.
    QN_KEPT(String, CommandLinkHint);
    P.Property(u"Constraints", &TControl::Constraints, &TControl::SetConstraints);
    QN_KEPT(TComponent*, CustomHint);
    QN_PROP(Default).Default(false);
    // Each kept image index of the button defaults to -1, unlike the numeric ModalResult, which
    // defaults to 0.
    QN_KEPT(TImageIndex, DisabledImageIndex).Default(-1);
    QN_KEPT(String, DisabledImageName);
    QN_KEPT(TCustomImageList*, DisabledImages);
    P.Property(u"DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false);
    P.Property(u"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).TypeName(u"TCursor").Default(crDrag);
    P.Property(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Property(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
    QN_KEPT(TPopupMenu*, DropDownMenu);
    QN_KEPT(bool, ElevationRequired).Default(false);
    P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true).Stored(&TControl::IsEnabledStored);
    P.Property(u"Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
    QN_KEPT(TImageIndex, HotImageIndex).Default(-1);
    QN_KEPT(String, HotImageName);
    QN_KEPT(TImageAlignment, ImageAlignment).Default(TImageAlignment::iaLeft);
    QN_KEPT(TImageIndex, ImageIndex).Default(-1);
    // QN_KEPT_OBJECT declares a kept property holding an object, here a TImageMargins, rather than
    // a plain value. Like Touch, it has no Default.
    QN_KEPT_OBJECT(TImageMargins, ImageMargins);
    QN_KEPT(String, ImageName);
    QN_KEPT(TCustomImageList*, Images);
    QN_PROP(ModalResult).Default(0);
    P.Property(u"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    QN_KEPT(bool, ParentCustomHint).Default(true);
    QN_KEPT(bool, ParentDoubleBuffered).Default(true);
    P.Property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    P.Property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    // SetPopupMenu is a template member. Every table in this header instantiates it with
    // TPopupMenu.
    P.Property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu<TPopupMenu>);
    QN_KEPT(TImageIndex, PressedImageIndex).Default(-1);
    QN_KEPT(String, PressedImageName);
    QN_KEPT(TImageIndex, SelectedImageIndex).Default(-1);
    QN_KEPT(String, SelectedImageName);
    P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);
    QN_KEPT(TButtonStyle, Style).Default(TButtonStyle::bsPushButton);
    QN_KEPT(TStyleElements, StyleElements).Default(AllStyleElements);
    QN_KEPT(String, StyleName);
    QN_KEPT(TImageIndex, StylusHotImageIndex).Default(-1);
    QN_KEPT(String, StylusHotImageName);
    // TabOrder defaults to -1 in every table here. TabStop defaults to true for the button, edit,
    // memo, list box, combo box and check box, and to false for the radio button and the group
    // box.
    P.Property(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Property(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
    QN_KEPT_OBJECT(TTouchManager, Touch);
    P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true).Stored(&TControl::IsVisibleStored);
    QN_KEPT(bool, WordWrap).Default(false);
    // OnClick is the only event in these tables with a Stored predicate; the other events have
    // neither a predicate nor a default.
    P.Property(u"OnClick", &TControl::OnClick, &TControl::SetOnClick).Stored(&TControl::IsOnClickStored);
    P.Property(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);
    P.Property(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
    P.Property(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);
    P.Property(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);
    // Kept like the split-button style it goes with; TButton has no field or accessor for it.
    QN_KEPT(TNotifyEvent, OnDropDownClick);
    P.Property(u"OnEndDock", &TControl::OnEndDock, &TControl::SetOnEndDock);
    P.Property(u"OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
    P.Property(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
    P.Property(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);
    QN_KEPT(TGestureEvent, OnGesture);
    P.Property(u"OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown);
    P.Property(u"OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress);
    P.Property(u"OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp);
    P.Property(u"OnMouseActivate", &TControl::OnMouseActivate, &TControl::SetOnMouseActivate);
    P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
    P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
    P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
    P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
    P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
    P.Property(u"OnStartDock", &TControl::OnStartDock, &TControl::SetOnStartDock);
    P.Property(u"OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
  }

 protected:
  // Paints the face and caption itself, drawing the face pushed in while FPressed is set.
  void Paint() override;
  // Key is passed by reference, so an override can change or clear it before later handling sees
  // it.
  void KeyDown(Word& Key, TShiftState Shift) override;
  // Pairs with KeyDown through FSpaceDown: a Space release counts only when the press was seen
  // while this button had the focus.
  void KeyUp(Word& Key, TShiftState Shift) override;
  // Gaining the focus makes this button the one Enter clicks under the Active() rule, so FActive
  // has to follow focus changes.
  void DoEnter() override;
  // Losing the focus ends the "it has the focus" half of the Active() rule and leaves any Space
  // press without the focus it began under.
  void DoExit() override;
  // X and Y are client coordinates. MouseDown, MouseMove and MouseUp together decide whether a
  // press ends inside the button, which a mouse click needs.
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // While FMouseDown is set, the pointer's position decides whether the face is shown pressed, so
  // moving out and back in again changes FPressed.
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

 private:
  void SetPressed(bool Value);
  bool FDefault = false;
  bool FCancel = false;
  // Returned directly by Active() instead of being worked out on each call, so every change of
  // focus or of Default must bring it up to date.
  bool FActive = false;
  bool FPressed = false;    // drawn pushed in
  // Each input has its own flag, so KeyUp and MouseUp can each tell whether the press they end
  // began on this button.
  bool FSpaceDown = false;  // Space went down while focused
  bool FMouseDown = false;  // the left button went down on it
  // Starts at 0, the published default of ModalResult.
  Integer FModalResult = 0;
};

// ---------------------------------------------------------------------------
// Edit and memo

// An edit's border: bsNone or bsSingle.
using TBorderStyle = TFormBorderStyle;

// Shared by TCustomEdit and TCustomComboBox; both start at ecNormal, which is also their published
// default.
enum class TEditCharCase : Byte { ecNormal, ecUpperCase, ecLowerCase };
QN_ENUM_NAMES(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
using enum TEditCharCase;

// Which scroll bars a memo shows. TMemo publishes it with ssNone as its default, written
// unqualified through the aliases below.
enum class TScrollStyle : Byte { ssNone, ssHorizontal, ssVertical, ssBoth };
QN_ENUM_NAMES(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
// ssHorizontal is also a shift state, so that one stays qualified
// (TScrollStyle::ssHorizontal).
inline constexpr TScrollStyle ssNone = TScrollStyle::ssNone, ssVertical = TScrollStyle::ssVertical,
                              ssBoth = TScrollStyle::ssBoth;

// A text box over the native edit. Without a window the text is the
// control's own; the selection, undo and modified state live in the window.
class TCustomEdit : public TWinControl {
  // Each field holds its property for the control's whole life. The state the class note puts in
  // the window (selection, undo and modified) is reached through non-const accessors, because
  // those work on the window's state and not on a field of their own.
  QN_CLASS(TCustomEdit, TWinControl)
 public:
  explicit TCustomEdit(TComponent* AOwner);

  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  Char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(Char Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  bool NumbersOnly() const { return FNumbersOnly; }
  void SetNumbersOnly(bool Value);
  // Entering the control by the keyboard selects all its text (single line only).
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // bsSingle draws a sunken client edge with Ctl3D, a plain line without.
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  bool OEMConvert() const { return FOEMConvert; }
  void SetOEMConvert(bool Value);
  // Cue text, drawn greyed while a single-line edit is empty and unfocused.
  String TextHint() const { return FTextHint; }
  void SetTextHint(const String& Value);
  // Not const, like every accessor from here down to SelectAll, because they work on the window's
  // state. FModified is the only one of them with a field of its own.
  bool Modified();
  void SetModified(bool Value);
  // The undo history is part of the window's state, so a window that is destroyed and made again
  // starts with nothing to undo.
  bool CanUndo();

  Integer SelStart();
  void SetSelStart(Integer Value);
  Integer SelLength();
  // For example, on the text "abcdefg", SelStart 2 and SelLength 3 select "cde", which SelText
  // then returns.
  void SetSelLength(Integer Value);
  String SelText();
  void SetSelText(const String& Value);
  // Copies the selection and a terminator, at most BufSize characters in all.
  Integer GetSelTextBuf(Char* Buffer, Integer BufSize);

  // Virtual, unlike ClearSelection and the clipboard calls, so a subclass can replace it.
  virtual void Clear();
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  void ClearUndo();
  void SelectAll();

  // Returns a reference to the stored event; SetOnChange stores a copy of the event it is given.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }

  // Overridden so the edit can answer messages itself, entering the control among them, before the
  // inherited handling.
  void Dispatch(TMessage& Message) override;

 protected:
  // Builds the window's creation parameters from the fields, which hold the settings until a
  // window exists.
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // Destroying the window loses whatever lives only in it, which by the class note means the
  // selection, the undo history and the modified state.
  void DestroyWnd() override;
  // NewWidth and NewHeight come in as the proposed size and go out as the size the edit wants.
  // TEdit publishes AutoSize with true as its default, so a new edit goes through this call.
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
  // Fires OnChange: after the native edit's EN_CHANGE, and straight from a
  // text change of a control without a window or of a multi-line edit.
  virtual void Change();
  // Read-only to subclasses: FCreating is private and has no setter, so only TCustomEdit's own
  // members change it.
  bool Creating() const { return FCreating; }

 private:
  void CMEnter(TMessage& Message);
  // Each initialiser in this group matches the Default(...) in TEdit's and TMemo's tables:
  // MaxLength 0, PasswordChar 0, CharCase ecNormal, AutoSelect true, BorderStyle bsSingle, Ctl3D
  // true, HideSelection true and OEMConvert false. Changing one means changing the other.
  Integer FMaxLength = 0;
  bool FReadOnly = false;
  Char FPasswordChar = 0;
  TEditCharCase FCharCase = ecNormal;
  bool FNumbersOnly = false;
  bool FAutoSelect = true;
  TBorderStyle FBorderStyle = bsSingle;
  bool FCtl3D = true;
  bool FHideSelection = true;
  bool FOEMConvert = false;
  // The only part of the window-held state with a field here.
  bool FModified = false;
  bool FCreating = false;
  String FTextHint;
  TNotifyEvent FOnChange;
};

class TEdit : public TCustomEdit {
  QN_CLASS_CREATE(TEdit, TCustomEdit, TComponent)
 public:
  // Adds nothing but the published table; all of its behaviour is TCustomEdit's.
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

  QN_PUBLISHED_DECL(TEdit) {
    P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    // Alignment is a kept value for the edit, which has no alignment accessor, while the memo
    // publishes its own with QN_PROP.
    QN_KEPT(TAlignment, Alignment).Default(taLeftJustify);
    P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});
    QN_PROP(AutoSelect).Default(true);
    P.Property(u"AutoSize", &TControl::AutoSize, &TControl::SetAutoSize).Default(true);
    P.Property(u"BevelEdges", &TWinControl::BevelEdges, &TWinControl::SetBevelEdges)
        .Default(TBevelEdges{beLeft, beTop, beRight, beBottom});
    P.Property(u"BevelInner", &TWinControl::BevelInner, &TWinControl::SetBevelInner).Default(bvRaised);
    P.Property(u"BevelKind", &TWinControl::BevelKind, &TWinControl::SetBevelKind).Default(bkNone);
    P.Property(u"BevelOuter", &TWinControl::BevelOuter, &TWinControl::SetBevelOuter).Default(bvLowered);
    P.Property(u"BevelWidth", &TWinControl::BevelWidth, &TWinControl::SetBevelWidth).Default(1);
    P.Property(u"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored(&TControl::IsBiDiModeStored);
    // BorderStyle takes only bsNone or bsSingle, as the note at TBorderStyle says; bsSingle
    // matches FBorderStyle's initialiser.
    QN_PROP(BorderStyle).Default(bsSingle);
    QN_PROP(CharCase).Default(ecNormal);
    P.Property(u"Color", &TControl::Color, &TControl::SetColor).Stored(&TControl::IsColorStored).TypeName(u"TColor").Default(clWindow);
    P.Property(u"Constraints", &TControl::Constraints, &TControl::SetConstraints);
    // This Ctl3D is TCustomEdit's own (FCtl3D), published with QN_PROP. The list box, combo box
    // and check boxes publish TWinControl's Ctl3D with IsCtl3DStored instead.
    QN_PROP(Ctl3D).Default(true);
    QN_KEPT(TComponent*, CustomHint);
    P.Property(u"DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false);
    P.Property(u"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).TypeName(u"TCursor").Default(crDrag);
    P.Property(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Property(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
    P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true).Stored(&TControl::IsEnabledStored);
    P.Property(u"Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
    QN_PROP(HideSelection).Default(true);
    P.Property(u"ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode).Default(imDontCare);
    P.Property(u"ImeName", &TWinControl::ImeName, &TWinControl::SetImeName).TypeName(u"TImeName");
    QN_PROP(MaxLength).Default(0);
    QN_PROP(NumbersOnly).Default(false);
    QN_PROP(OEMConvert).Default(false);
    P.Property(u"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    // ParentColor is false and Color is clWindow, so an edit keeps the window colour instead of
    // its parent's. The label, check box, radio button and group box default ParentColor to true.
    P.Property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
    P.Property(u"ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(true);
    QN_KEPT(bool, ParentCustomHint).Default(true);
    QN_KEPT(bool, ParentDoubleBuffered).Default(true);
    P.Property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    P.Property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    QN_PROP(PasswordChar).Default(0);
    P.Property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu<TPopupMenu>);
    QN_PROP(ReadOnly).Default(false);
    P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);
    QN_KEPT(TStyleElements, StyleElements).Default(AllStyleElements);
    QN_KEPT(String, StyleName);
    P.Property(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Property(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
    // Text is published with the same TCaption type name that Caption has on the button and label.
    P.Property(u"Text", &TControl::Text, &TControl::SetText).TypeName(u"TCaption");
    QN_PROP(TextHint);
    QN_KEPT_OBJECT(TTouchManager, Touch);
    P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true).Stored(&TControl::IsVisibleStored);
    QN_PROP(OnChange);
    P.Property(u"OnClick", &TControl::OnClick, &TControl::SetOnClick).Stored(&TControl::IsOnClickStored);
    P.Property(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);
    P.Property(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
    P.Property(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);
    P.Property(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);
    P.Property(u"OnEndDock", &TControl::OnEndDock, &TControl::SetOnEndDock);
    P.Property(u"OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
    P.Property(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
    P.Property(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);
    QN_KEPT(TGestureEvent, OnGesture);
    P.Property(u"OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown);
    P.Property(u"OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress);
    P.Property(u"OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp);
    P.Property(u"OnMouseActivate", &TControl::OnMouseActivate, &TControl::SetOnMouseActivate);
    P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
    P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
    P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
    P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
    P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
    P.Property(u"OnStartDock", &TControl::OnStartDock, &TControl::SetOnStartDock);
    P.Property(u"OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
  }
};

// Declared ahead because TMemoStrings holds a TCustomMemo pointer while TCustomMemo holds a
// unique_ptr to a TMemoStrings, so one of the two has to come first.
class TCustomMemo;

// A memo's Lines: the display lines of its window (EM_GETLINE, EM_LINEINDEX,
// EM_REPLACESEL), or of its text split at line breaks while it has none.
class TMemoStrings : public TStrings {
 public:
  // Stores the memo pointer only. The memo owns this object through its FLines unique_ptr, so the
  // memo always outlives the pointer.
  explicit TMemoStrings(TCustomMemo* AMemo) : Memo(AMemo) {}
  // These overrides work on the window's line table while there is a window; otherwise they work
  // on the kept lines or the text, as Defer decides.
  void Insert(Integer Index, const String& S) override;
  void Delete(Integer Index) override;
  void Clear() override;
  using TStrings::AddStrings;
  // Overridden so a whole vector of lines can go in at once rather than through one Insert per
  // line.
  void AddStrings(const std::vector<String>& Strings) override;
  // Setting the whole text makes any kept lines stale; Drop is what discards them.
  void SetTextStr(const String& Value) override;
  String Get(Integer Index) override;
  void Put(Integer Index, const String& S) override;
  // The count comes from the window while there is one. While the lines are kept it comes from
  // KeptCount, and otherwise from the line starts Cache reads.
  Integer GetCount() override;
  // A memo without a window keeps its lines here from the first change to
  // them (from the first read inside an update) and writes them into its text
  // once: at EndUpdate, or when the text is asked for. A change outside an
  // update is reported as it is made, so the write reports nothing more.
  bool Deferred() const { return FDeferred; }
  // Public so that code outside these strings, the memo among them, can force the write before the
  // text is read, which is the second of the two moments the note above names.
  void Flush();
  // The text was set past the lines: what they kept is dropped.
  void Drop() {
    FDeferred = false;
    // Clearing FUnreported means that changes kept inside an update and then dropped are never
    // reported.
    FUnreported = false;
    FPending.clear();
    FTail = String();
    // Cleared together with FTail and FPending, so KeptCount drops to zero.
    FTailStarts.clear();
  }
  // The text changed or got a window: the copy read for windowless reads is
  // out of date.
  void Forget() {
    // Once FCached is false, the next windowless read has to go through Cache again.
    FCached = false;
    // The copy is freed, not only marked stale, so a large text is not held after it has changed.
    FText.clear();
    FStarts.clear();
  }

 protected:
  // The update state bounds a deferral. A read inside an update can begin keeping the lines, and
  // the end of the update writes them into the text and reports any changes FUnreported records,
  // as the note at Deferred says.
  void SetUpdateState(bool Updating) override;

 private:
  // Whether this read or change goes to the kept lines (taken from the text
  // first).
  bool Defer(bool Change = false);
  // A change made to the kept lines: reported now outside an update.
  void Kept();
  // The kept lines before the tail, one string per line without its break. A line index below
  // FPending.size() reads FPending directly, and larger ones read tail line index −
  // FPending.size().
  std::vector<String> FPending;
  // Lines added after the kept ones, each with its break, in the form the
  // text takes: a long run of adds is written back without joining lines.
  String FTail;
  // For example, adding "ab" and then "c" gives FTail ab, a break, c, a break, and FTailStarts {0,
  // 2 + b}, where b is the break's length. Each later add appends one more piece and one more
  // start and leaves the earlier ones untouched.
  std::vector<Integer> FTailStarts;
  // For example, three lines in FPending and two starts in FTailStarts give 5, the count while the
  // lines are kept.
  size_t KeptCount() const { return FPending.size() + FTailStarts.size(); }
  // Line I of the tail, without its break.
  String TailLine(size_t I) const;
  // Only the last line can be added to the tail: anything else takes its
  // lines into FPending first.
  void Spill();
  // A break at the very end produces no line of its own. The texts "a", break, "b", break and "a",
  // break, "b" split into the same two lines, and this flag is what tells them apart when the
  // lines are written back.
  bool FTrailingBreak = false;  // the text ends in a line break
  bool FDeferred = false;
  bool FUnreported = false;  // kept changes made inside an update
  // A windowless memo's text and its line starts, read once for all the
  // reads until it changes: reading every line costs the text once.
  void Cache();
  String FText;
  std::vector<Integer> FStarts;
  bool FCached = false;
  // The line table of the window, or of the control's text.
  Integer LineCount();
  // For example, on a three-line text LineIndex(0), LineIndex(1) and LineIndex(2) give the line
  // starts, and LineIndex(3) gives -1.
  Integer LineIndex(Integer Line);  // -1 past the last line
  // Takes a character offset, such as LineIndex returns, not a line number.
  Integer LineLength(Integer Start);
  // Replaces the characters from From up to To with S. From equal to To inserts S, and an empty S
  // removes the range; with a window this goes through EM_REPLACESEL, as the class note says.
  void ReplaceRange(Integer From, Integer To, const String& S);
  void CheckIndex(Integer Index, Integer Count);
  // Not owned: the memo owns these strings.
  TCustomMemo* Memo;
};

// A multi-line edit. Lines is a TMemoStrings owned here that reads and writes the same text as the
// control's Text, through the window or through the kept and cached copies described in
// TMemoStrings.
class TCustomMemo : public TCustomEdit {
  QN_CLASS(TCustomMemo, TCustomEdit)
 public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;

  // Owned by the memo and valid for as long as the memo lives; callers must not delete it.
  TStrings* Lines() const { return FLines.get(); }
  // Copies Value's lines through Assign. The memo does not take Value, so the caller still owns it
  // and frees it.
  void SetLines(TStrings* Value) { FLines->Assign(Value); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  // Wrapping takes ES_AUTOHSCROLL away; a horizontal bar brings it back.
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool WantReturns() const { return FWantReturns; }
  // An inline store only, unlike SetWordWrap and SetScrollBars, which are out of line. WantReturns
  // and WantTabs only change this field.
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  // The caret as X = column and Y = line (display lines).
  TPoint CaretPos();
  void SetCaretPos(const TPoint& Value);

  void Dispatch(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void KeyPress(Char& Key) override;

 private:
  // Lines() and SetLines use this pointer without a check, so it must be set for the memo's whole
  // life.
  std::unique_ptr<TMemoStrings> FLines;
  TAlignment FAlignment = taLeftJustify;
  TScrollStyle FScrollBars = ssNone;
  // Wrapping is on for a new memo, matching TMemo's published default of true.
  bool FWordWrap = true;
  bool FWantReturns = true;
  bool FWantTabs = false;
};

class TMemo : public TCustomMemo {
  QN_CLASS_CREATE(TMemo, TCustomMemo, TComponent)
 public:
  // Like TEdit, adds only the published table.
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}

  QN_PUBLISHED_DECL(TMemo) {
    P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    QN_PROP(Alignment).Default(taLeftJustify);
    P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});
    P.Property(u"BevelEdges", &TWinControl::BevelEdges, &TWinControl::SetBevelEdges)
        .Default(TBevelEdges{beLeft, beTop, beRight, beBottom});
    P.Property(u"BevelInner", &TWinControl::BevelInner, &TWinControl::SetBevelInner).Default(bvRaised);
    P.Property(u"BevelKind", &TWinControl::BevelKind, &TWinControl::SetBevelKind).Default(bkNone);
    P.Property(u"BevelOuter", &TWinControl::BevelOuter, &TWinControl::SetBevelOuter).Default(bvLowered);
    P.Property(u"BevelWidth", &TWinControl::BevelWidth, &TWinControl::SetBevelWidth).Default(1);
    P.Property(u"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored(&TControl::IsBiDiModeStored);
    QN_PROP(BorderStyle).Default(bsSingle);
    QN_PROP(CharCase).Default(ecNormal);
    P.Property(u"Color", &TControl::Color, &TControl::SetColor).Stored(&TControl::IsColorStored).TypeName(u"TColor").Default(clWindow);
    P.Property(u"Constraints", &TControl::Constraints, &TControl::SetConstraints);
    QN_PROP(Ctl3D).Default(true);
    QN_KEPT(TComponent*, CustomHint);
    P.Property(u"DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false);
    P.Property(u"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).TypeName(u"TCursor").Default(crDrag);
    P.Property(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Property(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
    P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true).Stored(&TControl::IsEnabledStored);
    P.Property(u"Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
    QN_PROP(HideSelection).Default(true);
    P.Property(u"ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode).Default(imDontCare);
    P.Property(u"ImeName", &TWinControl::ImeName, &TWinControl::SetImeName).TypeName(u"TImeName");
    // Lines is an object property. Reading a form assigns into the existing TMemoStrings through
    // SetLines rather than replacing it.
    QN_PROP(Lines);
    QN_PROP(MaxLength).Default(0);
    QN_PROP(OEMConvert).Default(false);
    P.Property(u"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    P.Property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
    P.Property(u"ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(true);
    QN_KEPT(bool, ParentCustomHint).Default(true);
    QN_KEPT(bool, ParentDoubleBuffered).Default(true);
    P.Property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    P.Property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu<TPopupMenu>);
    QN_PROP(ReadOnly).Default(false);
    // ssNone can be written unqualified thanks to the aliases under TScrollStyle; ssHorizontal
    // would need TScrollStyle:: here.
    QN_PROP(ScrollBars).Default(ssNone);
    P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);
    QN_KEPT(TStyleElements, StyleElements).Default(AllStyleElements);
    QN_KEPT(String, StyleName);
    P.Property(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Property(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
    QN_KEPT_OBJECT(TTouchManager, Touch);
    P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true).Stored(&TControl::IsVisibleStored);
    // WantReturns, WantTabs and WordWrap have the same defaults their fields start with: true,
    // false and true.
    QN_PROP(WantReturns).Default(true);
    QN_PROP(WantTabs).Default(false);
    QN_PROP(WordWrap).Default(true);
    QN_PROP(OnChange);
    P.Property(u"OnClick", &TControl::OnClick, &TControl::SetOnClick).Stored(&TControl::IsOnClickStored);
    P.Property(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);
    P.Property(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
    P.Property(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);
    P.Property(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);
    P.Property(u"OnEndDock", &TControl::OnEndDock, &TControl::SetOnEndDock);
    P.Property(u"OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
    P.Property(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
    P.Property(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);
    QN_KEPT(TGestureEvent, OnGesture);
    P.Property(u"OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown);
    P.Property(u"OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress);
    P.Property(u"OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp);
    P.Property(u"OnMouseActivate", &TControl::OnMouseActivate, &TControl::SetOnMouseActivate);
    P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
    P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
    P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
    P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
    P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
    P.Property(u"OnStartDock", &TControl::OnStartDock, &TControl::SetOnStartDock);
    P.Property(u"OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
  }
};

// ---------------------------------------------------------------------------
// List box

enum class TListBoxStyle : Byte { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
QN_ENUM_NAMES(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw)
using enum TListBoxStyle;

using TDrawItemEvent = TEvent<void(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TEvent<void(TWinControl* Control, Integer Index, Integer& Height)>;
using TLBGetDataEvent = TEvent<void(TWinControl* Control, Integer Index, String& Data)>;
using TLBGetDataObjectEvent = TEvent<void(TWinControl* Control, Integer Index, TObject*& DataObject)>;
using TLBFindDataEvent = TEvent<Integer(TWinControl* Control, String FindString)>;

// Declared ahead for the back pointer in TListBoxStrings, as with the memo.
class TCustomListBox;

// A list box's Items: LB_* messages through the control's window procedure
// (so a replaced WindowProc sees every one), a string list of the control's
// while it has no window.
class TListBoxStrings : public TStrings {
 public:
  // Stores the list box pointer only; the list box owns these strings through FItems.
  explicit TListBoxStrings(TCustomListBox* AListBox) : ListBox(AListBox) {}
  // Returns the position the item went to, so with Sorted set it need not be the last index.
  Integer Add(const String& S) override;
  void Insert(Integer Index, const String& S) override;
  void Delete(Integer Index) override;
  void Clear() override;
  // For the virtual styles an item's text comes from ItemText, and so from OnData, instead of from
  // stored strings.
  String Get(Integer Index) override;
  void Put(Integer Index, const String& S) override;
  TObject* GetObject(Integer Index) override;
  void PutObject(Integer Index, TObject* AObject) override;
  // For the virtual styles this is the count set through SetCount, not a count of stored strings.
  Integer GetCount() override;
  // A virtual list asks OnDataFind.
  Integer IndexOf(const String& S) override;

 protected:
  void SetUpdateState(bool Updating) override;

 private:
  // Not owned. TCustomListBox names this class a friend, so through this pointer the strings reach
  // its private members, FSaveItems among them.
  TCustomListBox* ListBox;
};

// Items go to the window while it has one and to FSaveItems while it has none. FSaveIndex,
// FSaveTop and FSaveCount are the other values held beside FSaveItems. The virtual styles take
// their text, searches and count from OnData, OnDataFind and SetCount instead of stored strings.
class TCustomListBox : public TWinControl {
  QN_CLASS(TCustomListBox, TWinControl)
 public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;

  // Owned by the list box and valid for as long as it lives.
  TStrings* Items() const { return FItems.get(); }
  // Copies Value through Assign; the caller keeps ownership of Value.
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle Value);
  // Positive only; 0 or less is ignored.
  Integer ItemHeight();
  // For example, SetItemHeight(0) or SetItemHeight(-5) leaves the height unchanged (16 on a new
  // list), while SetItemHeight(20) sets it.
  void SetItemHeight(Integer Value);
  // Not const, and it has no field besides FSaveIndex, which is among the values kept while there
  // is no window.
  Integer ItemIndex();
  void SetItemIndex(Integer Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool Value);
  bool Selected(Integer Index);
  void SetSelected(Integer Index, bool Value);
  // LB_GETSELCOUNT: -1 for a single-selection list, as on the platform.
  Integer SelCount();
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  Integer Columns() const { return FColumns; }
  void SetColumns(Integer Value);
  Integer TopIndex();
  void SetTopIndex(Integer Value);
  bool IntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // Tab stops every TabWidth dialog units (a quarter of the average
  // character width each); 0: tabs show as blanks.
  Integer TabWidth() const { return FTabWidth; }
  // For example, TabWidth 8 puts a stop every 8 dialog units, which is two average character
  // widths; TabWidth 16 gives one every four.
  void SetTabWidth(Integer Value);
  // The width in pixels the items may reach; wider than the window it gives
  // a horizontal scroll bar. 0: none.
  Integer ScrollWidth();
  void SetScrollWidth(Integer Value);
  // Type-ahead over several letters typed within half a second.
  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool Value) { FAutoComplete = Value; }
  // The items; for the virtual styles the count the list shows (LB_SETCOUNT).
  Integer Count();
  // For example, on an lbVirtual list with OnData set, SetCount(1000) makes the list show a
  // thousand rows while Items holds no strings.
  void SetCount(Integer Value);
  // The item at Pos (client coordinates); outside the items -1 with
  // Existing, else Count.
  Integer ItemAtPos(const TPoint& Pos, bool Existing);
  TRect ItemRect(Integer Index);
  void Clear();
  void ClearSelection();
  void SelectAll();
  void DeleteSelected();
  // Adds the text and attaches AObject to it in one call; GetObject returns that object for the
  // item later.
  void AddItem(const String& Item, TObject* AObject);
  // Valid while an item is drawn (CN_DRAWITEM), and outside painting on a DC of the window.
  TCanvas* Canvas() const { return FCanvas.get(); }

  const TDrawItemEvent& OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(const TDrawItemEvent& Value) { FOnDrawItem = Value; }
  const TMeasureItemEvent& OnMeasureItem() const { return FOnMeasureItem; }
  void SetOnMeasureItem(const TMeasureItemEvent& Value) { FOnMeasureItem = Value; }
  const TLBGetDataEvent& OnData() const { return FOnData; }
  void SetOnData(const TLBGetDataEvent& Value) { FOnData = Value; }
  const TLBGetDataObjectEvent& OnDataObject() const { return FOnDataObject; }
  void SetOnDataObject(const TLBGetDataObjectEvent& Value) { FOnDataObject = Value; }
  const TLBFindDataEvent& OnDataFind() const { return FOnDataFind; }
  void SetOnDataFind(const TLBFindDataEvent& Value) { FOnDataFind = Value; }

  void Dispatch(TMessage& Message) override;

 protected:
  // TListBoxStrings needs the private state below, FSaveItems among it, to decide where each call
  // goes.
  friend class TListBoxStrings;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void KeyPress(Char& Key) override;
  // State is a TOwnerDrawState set, so several flags such as odSelected and odFocused can hold at
  // once.
  virtual void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State);
  // Height is passed by reference, so the handler sets the row height it wants.
  virtual void MeasureItem(Integer Index, Integer& Height);
  // Two of the five styles count as virtual. Count, ItemText and IndexOf differ for them, as their
  // notes say.
  bool Virtual() const { return FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw; }
  // The text of an item, from OnData for the virtual styles.
  String ItemText(Integer Index);

 private:
  void CNDrawItem(TMessage& Message);
  std::unique_ptr<TListBoxStrings> FItems;
  std::unique_ptr<TStringList> FSaveItems;  // the items while there is no window
  std::unique_ptr<TControlCanvas> FCanvas;
  TListBoxStyle FStyle = lbStandard;
  // 16 is both this initial value and TListBox's published ItemHeight default.
  Integer FItemHeight = 16;
  // Kept beside FSaveItems while there is no window. FSaveIndex starts at -1 and the other two at
  // 0.
  Integer FSaveIndex = -1, FSaveTop = 0, FSaveCount = 0;
  bool FMultiSelect = false;
  bool FExtendedSelect = true;
  bool FSorted = false;
  Integer FColumns = 0;
  bool FIntegralHeight = false;
  TBorderStyle FBorderStyle = bsSingle;
  bool FAutoComplete = true;
  // The letters typed so far for the type-ahead AutoComplete describes, with FLastTime marking
  // when the last one came. For example, typing b and then r 300 ms later searches for items
  // beginning "br", while an r typed 600 ms after the b starts over with "r" alone.
  String FFilter;
  DWORD FLastTime = 0;
  TDrawItemEvent FOnDrawItem;
  TMeasureItemEvent FOnMeasureItem;
  TLBGetDataEvent FOnData;
  TLBGetDataObjectEvent FOnDataObject;
  TLBFindDataEvent FOnDataFind;
  // Both start at 0, which means tabs show as blanks and there is no horizontal extent, as the
  // notes at TabWidth and ScrollWidth say.
  Integer FTabWidth = 0, FScrollWidth = 0;
};

class TListBox : public TCustomListBox {
  QN_CLASS_CREATE(TListBox, TCustomListBox, TComponent)
 public:
  // Like TEdit and TMemo, adds only the published table.
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

  QN_PUBLISHED_DECL(TListBox) {
    P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});
    QN_PROP(AutoComplete).Default(true);
    // Kept with no field in the list box; its default of 500 is the same half second that the
    // AutoComplete note gives.
    QN_KEPT(Cardinal, AutoCompleteDelay).Default(500);
    P.Property(u"BevelEdges", &TWinControl::BevelEdges, &TWinControl::SetBevelEdges)
        .Default(TBevelEdges{beLeft, beTop, beRight, beBottom});
    P.Property(u"BevelInner", &TWinControl::BevelInner, &TWinControl::SetBevelInner).Default(bvRaised);
    P.Property(u"BevelKind", &TWinControl::BevelKind, &TWinControl::SetBevelKind).Default(bkNone);
    P.Property(u"BevelOuter", &TWinControl::BevelOuter, &TWinControl::SetBevelOuter).Default(bvLowered);
    P.Property(u"BevelWidth", &TWinControl::BevelWidth, &TWinControl::SetBevelWidth).Default(1);
    P.Property(u"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored(&TControl::IsBiDiModeStored);
    QN_PROP(BorderStyle).Default(bsSingle);
    P.Property(u"Color", &TControl::Color, &TControl::SetColor).Stored(&TControl::IsColorStored).TypeName(u"TColor").Default(clWindow);
    QN_PROP(Columns).Default(0);
    P.Property(u"Constraints", &TControl::Constraints, &TControl::SetConstraints);
    // The list box publishes TWinControl's Ctl3D with IsCtl3DStored, not a Ctl3D of its own as the
    // edit does.
    P.Property(u"Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Stored(&TWinControl::IsCtl3DStored);
    QN_KEPT(TComponent*, CustomHint);
    P.Property(u"DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false);
    P.Property(u"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).TypeName(u"TCursor").Default(crDrag);
    P.Property(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Property(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
    P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true).Stored(&TControl::IsEnabledStored);
    QN_PROP(ExtendedSelect).Default(true);
    P.Property(u"Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
    P.Property(u"ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode).Default(imDontCare);
    P.Property(u"ImeName", &TWinControl::ImeName, &TWinControl::SetImeName).TypeName(u"TImeName");
    QN_PROP(IntegralHeight).Default(false);
    // Published with TCustomListBox's accessors spelled out, as the combo box does for ItemHeight
    // and ItemIndex; the default of 16 matches FItemHeight.
    P.Property(u"ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).Default(16);
    QN_PROP(Items);
    QN_PROP(MultiSelect).Default(false);
    P.Property(u"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    P.Property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
    P.Property(u"ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(true);
    QN_KEPT(bool, ParentCustomHint).Default(true);
    QN_KEPT(bool, ParentDoubleBuffered).Default(true);
    P.Property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    P.Property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu<TPopupMenu>);
    P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);
    QN_PROP(Sorted).Default(false);
    QN_PROP(ScrollWidth).Default(0);
    QN_PROP(Style).Default(lbStandard);
    QN_KEPT(TStyleElements, StyleElements).Default(AllStyleElements);
    QN_KEPT(String, StyleName);
    P.Property(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Property(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
    QN_PROP(TabWidth).Default(0);
    QN_KEPT_OBJECT(TTouchManager, Touch);
    P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true).Stored(&TControl::IsVisibleStored);
    P.Property(u"OnClick", &TControl::OnClick, &TControl::SetOnClick).Stored(&TControl::IsOnClickStored);
    P.Property(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);
    P.Property(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
    // OnData and OnDataFind are what the virtual styles ask for an item's text and for searches.
    QN_PROP(OnData);
    QN_PROP(OnDataFind);
    QN_PROP(OnDataObject);
    P.Property(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);
    P.Property(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);
    QN_PROP(OnDrawItem);
    P.Property(u"OnEndDock", &TControl::OnEndDock, &TControl::SetOnEndDock);
    P.Property(u"OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
    P.Property(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
    P.Property(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);
    QN_KEPT(TGestureEvent, OnGesture);
    P.Property(u"OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown);
    P.Property(u"OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress);
    P.Property(u"OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp);
    QN_PROP(OnMeasureItem);
    P.Property(u"OnMouseActivate", &TControl::OnMouseActivate, &TControl::SetOnMouseActivate);
    P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
    P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
    P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
    P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
    P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
    P.Property(u"OnStartDock", &TControl::OnStartDock, &TControl::SetOnStartDock);
    P.Property(u"OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
  }
};

// ---------------------------------------------------------------------------
// Combo box

// The enumeration's names are also those of other combo boxes of the
// library, so they stay qualified (TComboBoxStyle::csDropDown).
enum class TComboBoxStyle : Byte { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
// Listed in the same order as the enumerators. Only the uses in code are qualified, as the note
// above says.
QN_ENUM_NAMES(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)

class TCustomComboBox;

// A combo box's Items: CB_* messages while it has a window, a string list
// of the control's while it has none (and across RecreateWnd).
class TComboBoxStrings : public TStrings {
 public:
  // Stores the combo box pointer only; the combo box owns these strings through FItems.
  explicit TComboBoxStrings(TCustomComboBox* AComboBox) : ComboBox(AComboBox) {}
  Integer Add(const String& S) override;
  void Insert(Integer Index, const String& S) override;
  void Delete(Integer Index) override;
  void Clear() override;
  String Get(Integer Index) override;
  void Put(Integer Index, const String& S) override;
  TObject* GetObject(Integer Index) override;
  void PutObject(Integer Index, TObject* AObject) override;
  Integer GetCount() override;
  Integer IndexOf(const String& S) override;

 protected:
  void SetUpdateState(bool Updating) override;

 private:
  // Not owned. TCustomComboBox names this class a friend, so the strings reach its private
  // FSaveItems through this pointer.
  TCustomComboBox* ComboBox;
};

// A combo box over the window server's "COMBOBOX": an edit (or a static
// text for the list styles) with a list that drops down.
class TCustomComboBox : public TWinControl {
  // Like the list box, its items live in the window while there is one and in FSaveItems
  // otherwise, with FSaveIndex beside them. Unlike the list box, ItemIndex is published, with -1
  // as its default.
  QN_CLASS(TCustomComboBox, TWinControl)
 public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;

  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  // Setting it selects without OnChange or OnSelect, as CB_SETCURSEL does.
  Integer ItemIndex();
  // For example, setting ItemIndex to 2 from code selects the third item with neither OnChange nor
  // OnSelect firing, so code that has to react must call its own handler.
  void SetItemIndex(Integer Value);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  // Rows the list shows before it scrolls.
  Integer DropDownCount() const { return FDropDownCount; }
  // For example, with the default of 8 and 20 items, the dropped list shows 8 rows and scrolls for
  // the other 12.
  void SetDropDownCount(Integer Value);
  // Not const: dropped-down is the window's state, with no field here.
  bool DroppedDown();
  void SetDroppedDown(bool Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  // The list's rows (the owner-draw styles take it as given).
  Integer ItemHeight();
  void SetItemHeight(Integer Value);
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value);
  // Typing in a list style picks the item the letters typed so far begin.
  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool Value) { FAutoComplete = Value; }
  // Cue text, drawn greyed while the combo box is empty and unfocused.
  String TextHint() const { return FTextHint; }
  void SetTextHint(const String& Value);
  Integer SelStart();
  void SetSelStart(Integer Value);
  Integer SelLength();
  void SetSelLength(Integer Value);
  String SelText();
  void SelectAll();
  void Clear();
  void AddItem(const String& Item, TObject* AObject);
  // The edit child (nil for the list styles) and the list window.
  HWND EditHandle();
  HWND ListHandle();
  // Valid while an item is drawn.
  TCanvas* Canvas() const { return FCanvas.get(); }

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }
  const TNotifyEvent& OnSelect() const { return FOnSelect; }
  void SetOnSelect(const TNotifyEvent& Value) { FOnSelect = Value; }
  const TNotifyEvent& OnDropDown() const { return FOnDropDown; }
  void SetOnDropDown(const TNotifyEvent& Value) { FOnDropDown = Value; }
  const TNotifyEvent& OnCloseUp() const { return FOnCloseUp; }
  void SetOnCloseUp(const TNotifyEvent& Value) { FOnCloseUp = Value; }
  const TDrawItemEvent& OnDrawItem() const { return FOnDrawItem; }
  void SetOnDrawItem(const TDrawItemEvent& Value) { FOnDrawItem = Value; }
  const TMeasureItemEvent& OnMeasureItem() const { return FOnMeasureItem; }
  void SetOnMeasureItem(const TMeasureItemEvent& Value) { FOnMeasureItem = Value; }

  void Dispatch(TMessage& Message) override;

 protected:
  friend class TComboBoxStrings;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  // Change, Select, DropDown and CloseUp are virtual, so a subclass can override each of them.
  virtual void Change();
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();
  virtual void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State);
  virtual void MeasureItem(Integer Index, Integer& Height);
  bool OwnerDraw() const;

 private:
  void CNCommand(TMessage& Message);
  void CNDrawItem(TMessage& Message);
  // Handles the row-height requests of the owner-draw styles, which MeasureItem and OnMeasureItem
  // answer through Height by reference.
  void CNMeasureItem(TMessage& Message);
  std::unique_ptr<TComboBoxStrings> FItems;
  std::unique_ptr<TStringList> FSaveItems;  // the items while there is no window
  std::unique_ptr<TControlCanvas> FCanvas;
  TComboBoxStyle FStyle = TComboBoxStyle::csDropDown;
  // -1, no item, matching TComboBox's published ItemIndex default.
  Integer FSaveIndex = -1;
  Integer FItemHeight = 16;
  // 8 here and as the published default.
  Integer FDropDownCount = 8;
  Integer FMaxLength = 0;
  bool FSorted = false;
  bool FAutoComplete = true;
  TEditCharCase FCharCase = ecNormal;
  String FTextHint;
  TNotifyEvent FOnChange, FOnSelect, FOnDropDown, FOnCloseUp;
  TDrawItemEvent FOnDrawItem;
  TMeasureItemEvent FOnMeasureItem;
};

class TComboBox : public TCustomComboBox {
  QN_CLASS_CREATE(TComboBox, TCustomComboBox, TComponent)
 public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}

  QN_PUBLISHED_DECL(TComboBox) {
    P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});
    // AutoCloseUp, AutoDropDown, AutoDropDownWidth, DropDownWidth and ExtendedUI are kept values;
    // the combo box has no field or accessor for any of them.
    QN_KEPT(bool, AutoCloseUp).Default(false);
    QN_PROP(AutoComplete).Default(true);
    QN_KEPT(Cardinal, AutoCompleteDelay).Default(500);
    QN_KEPT(bool, AutoDropDown).Default(false);
    QN_KEPT(bool, AutoDropDownWidth).Default(false);
    P.Property(u"BevelEdges", &TWinControl::BevelEdges, &TWinControl::SetBevelEdges)
        .Default(TBevelEdges{beLeft, beTop, beRight, beBottom});
    P.Property(u"BevelInner", &TWinControl::BevelInner, &TWinControl::SetBevelInner).Default(bvRaised);
    P.Property(u"BevelKind", &TWinControl::BevelKind, &TWinControl::SetBevelKind).Default(bkNone);
    P.Property(u"BevelOuter", &TWinControl::BevelOuter, &TWinControl::SetBevelOuter).Default(bvLowered);
    P.Property(u"BevelWidth", &TWinControl::BevelWidth, &TWinControl::SetBevelWidth).Default(1);
    P.Property(u"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored(&TControl::IsBiDiModeStored);
    QN_PROP(CharCase).Default(ecNormal);
    P.Property(u"Color", &TControl::Color, &TControl::SetColor).Stored(&TControl::IsColorStored).TypeName(u"TColor").Default(clWindow);
    P.Property(u"Constraints", &TControl::Constraints, &TControl::SetConstraints);
    P.Property(u"Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Stored(&TWinControl::IsCtl3DStored);
    QN_KEPT(TComponent*, CustomHint);
    P.Property(u"DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false);
    P.Property(u"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).TypeName(u"TCursor").Default(crDrag);
    P.Property(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Property(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
    QN_PROP(DropDownCount).Default(8);
    QN_KEPT(Integer, DropDownWidth).Default(0);
    P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true).Stored(&TControl::IsEnabledStored);
    QN_KEPT(bool, ExtendedUI).Default(false);
    P.Property(u"Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
    P.Property(u"ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode).Default(imDontCare);
    P.Property(u"ImeName", &TWinControl::ImeName, &TWinControl::SetImeName).TypeName(u"TImeName");
    P.Property(u"ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight).Default(16);
    // A form's stored index is applied through SetItemIndex, so loading a form fires neither
    // OnChange nor OnSelect.
    P.Property(u"ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1);
    QN_PROP(Items);
    QN_PROP(MaxLength).Default(0);
    P.Property(u"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    P.Property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
    P.Property(u"ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(true);
    QN_KEPT(bool, ParentCustomHint).Default(true);
    QN_KEPT(bool, ParentDoubleBuffered).Default(true);
    P.Property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    P.Property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu<TPopupMenu>);
    P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);
    QN_PROP(Sorted).Default(false);
    QN_PROP(Style).Default(TComboBoxStyle::csDropDown);
    QN_KEPT(TStyleElements, StyleElements).Default(AllStyleElements);
    QN_KEPT(String, StyleName);
    P.Property(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Property(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
    P.Property(u"Text", &TControl::Text, &TControl::SetText).TypeName(u"TCaption");
    QN_PROP(TextHint);
    QN_KEPT_OBJECT(TTouchManager, Touch);
    P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true).Stored(&TControl::IsVisibleStored);
    QN_PROP(OnChange);
    P.Property(u"OnClick", &TControl::OnClick, &TControl::SetOnClick).Stored(&TControl::IsOnClickStored);
    QN_PROP(OnCloseUp);
    P.Property(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);
    P.Property(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
    P.Property(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);
    P.Property(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);
    QN_PROP(OnDrawItem);
    QN_PROP(OnDropDown);
    P.Property(u"OnEndDock", &TControl::OnEndDock, &TControl::SetOnEndDock);
    P.Property(u"OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
    P.Property(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
    P.Property(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);
    QN_KEPT(TGestureEvent, OnGesture);
    P.Property(u"OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown);
    P.Property(u"OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress);
    P.Property(u"OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp);
    QN_PROP(OnMeasureItem);
    P.Property(u"OnMouseActivate", &TControl::OnMouseActivate, &TControl::SetOnMouseActivate);
    P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
    P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
    P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
    P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
    P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
    QN_PROP(OnSelect);
    P.Property(u"OnStartDock", &TControl::OnStartDock, &TControl::SetOnStartDock);
    P.Property(u"OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
  }
};

// ---------------------------------------------------------------------------
// Label

// The skinned label has an ellipsis position of its own, so the host's stays
// apart.
namespace stdctrls {
// Used qualified as stdctrls::TEllipsisPosition, as the label's kept EllipsisPosition entry shows.
enum class TEllipsisPosition : Byte { epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis };
QN_ENUM_NAMES(TEllipsisPosition, epNone, epPathEllipsis, epEndEllipsis, epWordEllipsis)
}  // namespace stdctrls

// Where the label puts its text vertically; tlTop is the field's start value and the published
// default.
enum class TTextLayout : Byte { tlTop, tlCenter, tlBottom };
QN_ENUM_NAMES(TTextLayout, tlTop, tlCenter, tlBottom)
using enum TTextLayout;

// Text painted on its parent. "&" marks the accelerator (unless
// ShowAccelChar is off), which focuses FocusControl. With AutoSize the
// label takes the size of its text (word-wrapped at its width with
// WordWrap).
class TCustomLabel : public TGraphicControl {
  // A TGraphicControl with no window of its own. Paint draws on the parent through DoDrawText with
  // the flags DrawTextFlags returns.
  QN_CLASS(TCustomLabel, TGraphicControl)
 public:
  explicit TCustomLabel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TWinControl* FocusControl() const { return FFocusControl; }
  // FFocusControl is a plain pointer to another component, and Notification is the hook through
  // which a component learns that such a component is going away.
  void SetFocusControl(TWinControl* Value);
  // Overrides TControl's setter. TLabel's table names it for AutoSize while keeping TControl's
  // getter, so turning AutoSize on goes through the label's own code.
  void SetAutoSize(bool Value) override;

  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;
  void AdjustBounds();
  // Runs once a form file has set all the properties, which is when the size taken from the final
  // caption and font can be worked out.
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The text as DrawText is to format it, and the flags it needs.
  virtual UINT DrawTextFlags() const;
  void DoDrawText(TRect& Rect, UINT Flags);
  // This overload draws on a DC it is given rather than on the label's own canvas.
  void DoDrawText(HDC DC, TRect& Rect, UINT Flags);

 private:
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FShowAccelChar = true;
  bool FWordWrap = false;
  bool FTransparent = false;
  TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
  QN_CLASS_CREATE(TLabel, TCustomLabel, TComponent)
 public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}

  QN_PUBLISHED_DECL(TLabel) {
    P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    QN_PROP(Alignment).Default(taLeftJustify);
    P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});
    P.Property(u"AutoSize", &TControl::AutoSize, &TCustomLabel::SetAutoSize).Default(true);
    P.Property(u"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored(&TControl::IsBiDiModeStored);
    P.Property(u"Caption", &TControl::Caption, &TControl::SetCaption).TypeName(u"TCaption").Stored(&TControl::IsCaptionStored);
    // Color defaults to clBtnFace but ParentColor to true, so a new label shows its parent's
    // colour.
    P.Property(u"Color", &TControl::Color, &TControl::SetColor).Stored(&TControl::IsColorStored).TypeName(u"TColor").Default(clBtnFace);
    P.Property(u"Constraints", &TControl::Constraints, &TControl::SetConstraints);
    QN_KEPT(TComponent*, CustomHint);
    P.Property(u"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).TypeName(u"TCursor").Default(crDrag);
    P.Property(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Property(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
    QN_KEPT(stdctrls::TEllipsisPosition, EllipsisPosition).Default(stdctrls::TEllipsisPosition::epNone);
    P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true).Stored(&TControl::IsEnabledStored);
    QN_PROP(FocusControl);
    P.Property(u"Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
    QN_KEPT(Integer, GlowSize).Default(0);
    QN_PROP(Layout).Default(tlTop);
    P.Property(u"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    P.Property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
    QN_KEPT(bool, ParentCustomHint).Default(true);
    P.Property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    P.Property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu<TPopupMenu>);
    QN_PROP(ShowAccelChar).Default(true);
    P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);
    QN_KEPT(TStyleElements, StyleElements).Default(AllStyleElements);
    QN_KEPT(String, StyleName);
    QN_KEPT_OBJECT(TTouchManager, Touch);
    QN_PROP(Transparent).Default(false);
    P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true).Stored(&TControl::IsVisibleStored);
    QN_PROP(WordWrap).Default(false);
    P.Property(u"OnClick", &TControl::OnClick, &TControl::SetOnClick).Stored(&TControl::IsOnClickStored);
    P.Property(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);
    P.Property(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
    P.Property(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);
    P.Property(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);
    P.Property(u"OnEndDock", &TControl::OnEndDock, &TControl::SetOnEndDock);
    P.Property(u"OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
    QN_KEPT(TGestureEvent, OnGesture);
    P.Property(u"OnMouseActivate", &TControl::OnMouseActivate, &TControl::SetOnMouseActivate);
    P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
    P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
    P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
    P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
    P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
    P.Property(u"OnStartDock", &TControl::OnStartDock, &TControl::SetOnStartDock);
    P.Property(u"OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
  }
};

// ---------------------------------------------------------------------------
// Check box, radio button, group box

// BM_* messages the self-drawn buttons answer.
constexpr UINT BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_GETSTATE = 0x00F2, BM_SETSTATE = 0x00F3,
               BM_CLICK = 0x00F5;
// These values follow TCheckBoxState's order: cbUnchecked 0, cbChecked 1, cbGrayed 2.
constexpr WPARAM BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2;

enum class TCheckBoxState : Byte { cbUnchecked, cbChecked, cbGrayed };
QN_ENUM_NAMES(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
using enum TCheckBoxState;

using TLeftRight = TAlignment;  // taLeftJustify or taRightJustify

// The base of the buttons that hold a checked state. They draw themselves:
// the themed element while themes are on, a plain frame control otherwise;
// the caption's "&" marks the accelerator.
class TButtonControl : public TCustomControl {
  // Subclasses supply the state through GetChecked, SetChecked, Toggle and DrawnState. The base
  // turns mouse, Space and BM_CLICK input into clicks, and Paint shows DrawnState in MarkRect.
  QN_CLASS(TButtonControl, TCustomControl)
 public:
  explicit TButtonControl(TComponent* AOwner);
  // Caption on the right of the mark (taRightJustify) or on its left.
  TLeftRight Alignment() const { return FAlignment; }
  void SetAlignment(TLeftRight Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  void Dispatch(TMessage& Message) override;

 protected:
  virtual bool GetChecked() = 0;
  virtual void SetChecked(bool Value) = 0;
  // What a click (mouse, Space, accelerator, BM_CLICK) does to the state.
  virtual void Toggle() = 0;
  // True only in TRadioButton, which is what makes the mark a circle, as MarkRect's note says.
  virtual bool IsRadio() const { return false; }
  // What Paint shows, which can differ from GetChecked: a grayed check box reports not checked but
  // draws cbGrayed.
  virtual TCheckBoxState DrawnState() = 0;
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DoEnter() override;
  void DoExit() override;
  // Set while a state change that came from a click is applied: the click
  // then fires OnClick itself.
  bool ClicksDisabled() const { return FClicksDisabled; }
  void SetClicksDisabled(bool Value) { FClicksDisabled = Value; }
  // The square (or circle) of the mark, in client coordinates.
  TRect MarkRect();

 private:
  void SetPressed(bool Value);
  // The caption starts to the right of the mark, matching the published Alignment default of
  // taRightJustify in both subclasses.
  TLeftRight FAlignment = taRightJustify;
  bool FWordWrap = false;
  bool FPressed = false;
  // These mirror TButton's press flags: which input began a press, and whether the control is
  // shown pressed.
  bool FMouseDown = false;
  bool FSpaceDown = false;
  bool FClicksDisabled = false;
};

class TCustomCheckBox : public TButtonControl {
  QN_CLASS(TCustomCheckBox, TButtonControl)
 public:
  explicit TCustomCheckBox(TComponent* AOwner);
  // For example, with State cbGrayed, Checked returns false, the same as for cbUnchecked.
  bool Checked() { return FState == cbChecked; }
  // Setting it (in code too) fires OnClick when it changes.
  void SetChecked(bool Value) override;
  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState Value);
  bool AllowGrayed() const { return FAllowGrayed; }
  // Stores only, so turning AllowGrayed off leaves a current cbGrayed state as it is.
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }

 protected:
  bool GetChecked() override { return Checked(); }
  void Toggle() override;
  TCheckBoxState DrawnState() override { return FState; }

 private:
  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
};

class TCheckBox : public TCustomCheckBox {
  QN_CLASS_CREATE(TCheckBox, TCustomCheckBox, TComponent)
 public:
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}

  QN_PUBLISHED_DECL(TCheckBox) {
    P.Property(u"Action", &TControl::Action, &TControl::SetAction);
    P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    QN_PROP(Alignment).Default(taRightJustify);
    QN_PROP(AllowGrayed).Default(false);
    P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});
    P.Property(u"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored(&TControl::IsBiDiModeStored);
    P.Property(u"Caption", &TControl::Caption, &TControl::SetCaption).TypeName(u"TCaption").Stored(&TControl::IsCaptionStored);
    // Checked and State are both published and both map onto FState. A stored State of cbGrayed
    // together with Checked false is a consistent pair, because Checked reads false for grayed.
    P.Property(u"Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).Default(false);
    P.Property(u"Color", &TControl::Color, &TControl::SetColor).Stored(&TControl::IsColorStored).TypeName(u"TColor").Default(clBtnFace);
    P.Property(u"Constraints", &TControl::Constraints, &TControl::SetConstraints);
    P.Property(u"Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Stored(&TWinControl::IsCtl3DStored);
    QN_KEPT(TComponent*, CustomHint);
    P.Property(u"DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false);
    P.Property(u"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).TypeName(u"TCursor").Default(crDrag);
    P.Property(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Property(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
    P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true).Stored(&TControl::IsEnabledStored);
    P.Property(u"Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
    P.Property(u"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    P.Property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
    P.Property(u"ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(true);
    QN_KEPT(bool, ParentCustomHint).Default(true);
    QN_KEPT(bool, ParentDoubleBuffered).Default(true);
    P.Property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    P.Property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu<TPopupMenu>);
    P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);
    QN_PROP(State).Default(cbUnchecked);
    QN_KEPT(TStyleElements, StyleElements).Default(AllStyleElements);
    QN_KEPT(String, StyleName);
    P.Property(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Property(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
    QN_KEPT_OBJECT(TTouchManager, Touch);
    P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true).Stored(&TControl::IsVisibleStored);
    QN_PROP(WordWrap).Default(false);
    P.Property(u"OnClick", &TControl::OnClick, &TControl::SetOnClick).Stored(&TControl::IsOnClickStored);
    P.Property(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);
    P.Property(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
    P.Property(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);
    P.Property(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);
    P.Property(u"OnEndDock", &TControl::OnEndDock, &TControl::SetOnEndDock);
    P.Property(u"OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
    P.Property(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
    P.Property(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);
    QN_KEPT(TGestureEvent, OnGesture);
    P.Property(u"OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown);
    P.Property(u"OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress);
    P.Property(u"OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp);
    P.Property(u"OnMouseActivate", &TControl::OnMouseActivate, &TControl::SetOnMouseActivate);
    P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
    P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
    P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
    P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
    P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
    P.Property(u"OnStartDock", &TControl::OnStartDock, &TControl::SetOnStartDock);
    P.Property(u"OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
  }
};

// Checking one unchecks the radio buttons beside it (same parent); only
// the checked one of a group is a tab stop.
class TRadioButton : public TButtonControl {
  // Derives directly from TButtonControl rather than from the check box, and holds a bool FChecked
  // instead of a three-way state.
  QN_CLASS_CREATE(TRadioButton, TButtonControl, TComponent)
 public:
  explicit TRadioButton(TComponent* AOwner);
  bool Checked() { return FChecked; }
  void SetChecked(bool Value) override;

  QN_PUBLISHED_DECL(TRadioButton) {
    P.Property(u"Action", &TControl::Action, &TControl::SetAction);
    P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    QN_PROP(Alignment).Default(taRightJustify);
    P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});
    P.Property(u"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored(&TControl::IsBiDiModeStored);
    P.Property(u"Caption", &TControl::Caption, &TControl::SetCaption).TypeName(u"TCaption").Stored(&TControl::IsCaptionStored);
    P.Property(u"Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
    P.Property(u"Color", &TControl::Color, &TControl::SetColor).Stored(&TControl::IsColorStored).TypeName(u"TColor").Default(clBtnFace);
    P.Property(u"Constraints", &TControl::Constraints, &TControl::SetConstraints);
    P.Property(u"Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Stored(&TWinControl::IsCtl3DStored);
    QN_KEPT(TComponent*, CustomHint);
    P.Property(u"DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false);
    P.Property(u"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).TypeName(u"TCursor").Default(crDrag);
    P.Property(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Property(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
    P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true).Stored(&TControl::IsEnabledStored);
    P.Property(u"Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
    P.Property(u"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    P.Property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
    P.Property(u"ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(true);
    QN_KEPT(bool, ParentCustomHint).Default(true);
    QN_KEPT(bool, ParentDoubleBuffered).Default(true);
    P.Property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    P.Property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu<TPopupMenu>);
    P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);
    QN_KEPT(TStyleElements, StyleElements).Default(AllStyleElements);
    QN_KEPT(String, StyleName);
    P.Property(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    // Defaults to false, matching the class note that only the checked button of a group is a tab
    // stop.
    P.Property(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
    QN_KEPT_OBJECT(TTouchManager, Touch);
    P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true).Stored(&TControl::IsVisibleStored);
    QN_PROP(WordWrap).Default(false);
    P.Property(u"OnClick", &TControl::OnClick, &TControl::SetOnClick).Stored(&TControl::IsOnClickStored);
    P.Property(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);
    P.Property(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
    P.Property(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);
    P.Property(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);
    P.Property(u"OnEndDock", &TControl::OnEndDock, &TControl::SetOnEndDock);
    P.Property(u"OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
    P.Property(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
    P.Property(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);
    QN_KEPT(TGestureEvent, OnGesture);
    P.Property(u"OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown);
    P.Property(u"OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress);
    P.Property(u"OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp);
    P.Property(u"OnMouseActivate", &TControl::OnMouseActivate, &TControl::SetOnMouseActivate);
    P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
    P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
    P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
    P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
    P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
    P.Property(u"OnStartDock", &TControl::OnStartDock, &TControl::SetOnStartDock);
    P.Property(u"OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
  }

 protected:
  bool GetChecked() override { return FChecked; }
  void Toggle() override;
  bool IsRadio() const override { return true; }
  // Never cbGrayed: the two-way FChecked maps only to checked or unchecked.
  TCheckBoxState DrawnState() override { return FChecked ? cbChecked : cbUnchecked; }
  void KeyDown(Word& Key, TShiftState Shift) override;

 private:
  bool FChecked = false;
};

// A container with its caption on an etched frame.
class TCustomGroupBox : public TCustomControl {
  // A TCustomControl that paints its own frame and caption; children sit inside the rectangle
  // AdjustClientRect leaves.
  QN_CLASS(TCustomGroupBox, TCustomControl)
 public:
  explicit TCustomGroupBox(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;

 protected:
  // Shrinks Rect from the client area so that aligned children stay inside the frame and below the
  // caption.
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
};

class TGroupBox : public TCustomGroupBox {
  QN_CLASS_CREATE(TGroupBox, TCustomGroupBox, TComponent)
 public:
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
  // The header font is the box's own only without DefaultHeaderFont.
  bool IsHeaderFontStored() const;

  QN_PUBLISHED_DECL(TGroupBox) {
    P.Property(u"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    P.Property(u"Anchors", &TControl::Anchors, &TControl::SetAnchors).Stored(&TControl::IsAnchorsStored).Default(TAnchors{akLeft, akTop});
    P.Property(u"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode).Stored(&TControl::IsBiDiModeStored);
    P.Property(u"Caption", &TControl::Caption, &TControl::SetCaption).TypeName(u"TCaption").Stored(&TControl::IsCaptionStored);
    P.Property(u"Color", &TControl::Color, &TControl::SetColor).Stored(&TControl::IsColorStored).TypeName(u"TColor").Default(clBtnFace);
    P.Property(u"Constraints", &TControl::Constraints, &TControl::SetConstraints);
    P.Property(u"Ctl3D", &TWinControl::Ctl3D, &TWinControl::SetCtl3D).Stored(&TWinControl::IsCtl3DStored);
    QN_KEPT(TComponent*, CustomHint);
    QN_KEPT(bool, DefaultHeaderFont).Default(true);
    // The group box is the only control here that publishes the docking properties (DockSite,
    // OnDockDrop, OnDockOver, OnGetSiteInfo and OnUnDock) and ParentBackground.
    P.Property(u"DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite).Default(false);
    P.Property(u"DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false);
    P.Property(u"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).TypeName(u"TCursor").Default(crDrag);
    P.Property(u"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
    P.Property(u"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
    P.Property(u"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true).Stored(&TControl::IsEnabledStored);
    P.Property(u"Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
    // Stored only when IsHeaderFontStored agrees, which by its note is when DefaultHeaderFont is
    // off; DefaultHeaderFont itself is a kept value.
    QN_KEPT_OBJECT(TFont, HeaderFont).Stored(&TGroupBox::IsHeaderFontStored);
    QN_KEPT_OBJECT(TPadding, Padding);
    P.Property(u"ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground)
        .Stored(&TWinControl::IsParentBackgroundStored);
    P.Property(u"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
    P.Property(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
    P.Property(u"ParentCtl3D", &TWinControl::ParentCtl3D, &TWinControl::SetParentCtl3D).Default(true);
    QN_KEPT(bool, ParentCustomHint).Default(true);
    QN_KEPT(bool, ParentDoubleBuffered).Default(true);
    P.Property(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    P.Property(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    P.Property(u"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu<TPopupMenu>);
    P.Property(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored(&TControl::IsShowHintStored);
    QN_KEPT(TStyleElements, StyleElements).Default(AllStyleElements);
    QN_KEPT(String, StyleName);
    P.Property(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    P.Property(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
    QN_KEPT_OBJECT(TTouchManager, Touch);
    P.Property(u"Visible", &TControl::Visible, &TControl::SetVisible).Default(true).Stored(&TControl::IsVisibleStored);
    QN_KEPT(TAlignInsertBeforeEvent, OnAlignInsertBefore);
    P.Property(u"OnAlignPosition", &TWinControl::OnAlignPosition, &TWinControl::SetOnAlignPosition);
    P.Property(u"OnClick", &TControl::OnClick, &TControl::SetOnClick).Stored(&TControl::IsOnClickStored);
    P.Property(u"OnContextPopup", &TControl::OnContextPopup, &TControl::SetOnContextPopup);
    P.Property(u"OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick);
    P.Property(u"OnDockDrop", &TWinControl::OnDockDrop, &TWinControl::SetOnDockDrop);
    P.Property(u"OnDockOver", &TWinControl::OnDockOver, &TWinControl::SetOnDockOver);
    P.Property(u"OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop);
    P.Property(u"OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver);
    P.Property(u"OnEndDock", &TControl::OnEndDock, &TControl::SetOnEndDock);
    P.Property(u"OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
    P.Property(u"OnEnter", &TWinControl::OnEnter, &TWinControl::SetOnEnter);
    P.Property(u"OnExit", &TWinControl::OnExit, &TWinControl::SetOnExit);
    QN_KEPT(TGestureEvent, OnGesture);
    P.Property(u"OnGetSiteInfo", &TWinControl::OnGetSiteInfo, &TWinControl::SetOnGetSiteInfo);
    P.Property(u"OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::SetOnKeyDown);
    P.Property(u"OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::SetOnKeyPress);
    P.Property(u"OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::SetOnKeyUp);
    P.Property(u"OnMouseActivate", &TControl::OnMouseActivate, &TControl::SetOnMouseActivate);
    P.Property(u"OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown);
    P.Property(u"OnMouseEnter", &TControl::OnMouseEnter, &TControl::SetOnMouseEnter);
    P.Property(u"OnMouseLeave", &TControl::OnMouseLeave, &TControl::SetOnMouseLeave);
    P.Property(u"OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove);
    P.Property(u"OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp);
    P.Property(u"OnStartDock", &TControl::OnStartDock, &TControl::SetOnStartDock);
    P.Property(u"OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag);
    P.Property(u"OnUnDock", &TWinControl::OnUnDock, &TWinControl::SetOnUnDock);
  }
};

// Registers the published control classes for form files (the unit's
// initialisation calls it).
void RegisterStdCtrlsClasses();

}  // namespace vcl

#include "platform/rtl/MacroShieldEnd.h"
