// The Dialogs unit: the common-dialog components over the platform's own
// dialogs, and ShowMessage.
#pragma once
#include "platform/rtl/MacroShield.h"

#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/PropInfo.h"
#include "platform/classes/Strings.h"
#include "platform/user/CommonDialogs.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

// Base for the modal dialog components. Subclasses implement Execute(HWND); the parameterless
// Execute forwards to it with an owner window it chooses.
class TCommonDialog : public TComponent {
  QN_CLASS(TCommonDialog, TComponent)
 public:
  explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  // Runs the dialog modally over ParentWnd (the active form's window, or
  // the application's, when nil); true when the user confirmed it.
  bool Execute();
  // The implementations here call DoShow before the system dialog and DoClose after it, and keep
  // FRunning set while the dialog runs.
  virtual bool Execute(HWND ParentWnd) = 0;
  // The dialog's window while it runs.
  HWND Handle() const { return FRunning ? ActiveDialogWindow() : nullptr; }
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value) { FCtl3D = Value; }
  // The HelpContext value is published with default 0.
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer Value) { FHelpContext = Value; }

  // Fired by DoShow just before the system dialog opens.
  TNotifyEvent OnShow;
  // Fired by DoClose once the system dialog returns, whether the user confirmed or cancelled, but
  // not when an exception escapes.
  TNotifyEvent OnClose;

 protected:
  // The base versions only call OnShow or OnClose if assigned; overrides that skip the base call
  // silence those events.
  virtual void DoShow();
  virtual void DoClose();
  // Set by Execute implementations only for the duration of the system call; Handle() reads it.
  bool FRunning = false;

 private:
  bool FCtl3D = true;
  Integer FHelpContext = 0;
};

// Each option adds exactly one CC_ flag of the matching name in TColorDialog::Execute.
enum class TColorDialogOption : Byte { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
QN_ENUM_NAMES(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor)
using enum TColorDialogOption;
using TColorDialogOptions = TSet<TColorDialogOption>;
QN_TYPE_NAME(TColorDialogOptions)

class TColorDialog : public TCommonDialog {
  QN_CLASS_CREATE(TColorDialog, TCommonDialog, TComponent)
 public:
  explicit TColorDialog(TComponent* AOwner);
  ~TColorDialog() override;

  using TCommonDialog::Execute;
  // Returns true when the user confirms; only then are Color and CustomColors replaced.
  bool Execute(HWND ParentWnd) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // Up to sixteen lines "ColorA=BBGGRR" ... "ColorP=BBGGRR" (hexadecimal);
  // missing or unreadable entries are white.
  TStrings* CustomColors() const { return FCustomColors.get(); }
  // Copies the lines with Assign; the dialog keeps owning its own list, so Value stays the
  // caller's.
  void SetCustomColors(TStrings* Value) { FCustomColors->Assign(Value); }
  TColorDialogOptions Options() const { return FOptions; }
  void SetOptions(TColorDialogOptions Value) { FOptions = Value; }

  // These defaults match the field initialisers below, so a changed default needs both places
  // changed.
  QN_PUBLISHED_DECL(TColorDialog) {
    P.Property(u"Color", &TColorDialog::Color, &TColorDialog::SetColor).TypeName(u"TColor").Default(clBlack);
    P.Property(u"Ctl3D", &TCommonDialog::Ctl3D, &TCommonDialog::SetCtl3D).Default(true);
    P.Property(u"CustomColors", &TColorDialog::CustomColors, &TColorDialog::SetCustomColors);
    P.Property(u"HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext).Default(0);
    P.Property(u"Options", &TColorDialog::Options, &TColorDialog::SetOptions).Default(TColorDialogOptions());
    QN_KEPT(TNotifyEvent, OnClose);
    QN_KEPT(TNotifyEvent, OnShow);
  }

 private:
  TColor FColor = clBlack;
  // Created in the constructor and never replaced, so CustomColors() is never null; a confirmed
  // Execute rewrites it in full.
  std::unique_ptr<TStringList> FCustomColors;
  TColorDialogOptions FOptions;
};

// Each option except ofOldStyleDialog sets the OFN_ flag of the matching name in Execute;
// ofOldStyleDialog instead removes OFN_EXPLORER.
enum class TOpenOption : Byte {
  ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate, ofAllowMultiSelect,
  ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn,
  ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks,
  ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden
};
QN_ENUM_NAMES(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
              ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
              ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames,
              ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent,
              ofForceShowHidden)
using enum TOpenOption;
using TOpenOptions = TSet<TOpenOption>;
QN_TYPE_NAME(TOpenOptions)
// The places bar of the file dialog; the host's dialog has none, so kept only.
enum class TOpenOptionEx : Byte { ofExNoPlacesBar };
QN_ENUM_NAMES(TOpenOptionEx, ofExNoPlacesBar)
using TOpenOptionsEx = TSet<TOpenOptionEx>;
QN_TYPE_NAME(TOpenOptionsEx)

using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;

// The file-open dialog over GetOpenFileNameW. Filter is "Text|*.txt|All|*.*"
// (description and patterns, '|'-separated); FilterIndex counts from 1.
// After Execute, FileName is the (first) chosen file and Files every one.
// OnCanClose may turn an answer down: the dialog then asks again.
class TOpenDialog : public TCommonDialog {
  QN_CLASS_CREATE(TOpenDialog, TCommonDialog, TComponent)
 public:
  explicit TOpenDialog(TComponent* AOwner);
  ~TOpenDialog() override;

  using TCommonDialog::Execute;
  // Shows the dialog again after each answer that OnCanClose refuses. Returns false on cancel, and
  // true once an answer is accepted.
  bool Execute(HWND ParentWnd) override;

  String DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const String& Value) { FDefaultExt = Value; }
  String FileName() const { return FFileName; }
  void SetFileName(const String& Value) { FFileName = Value; }
  // There is no setter; each accepted Execute clears the list and refills it with the chosen
  // paths.
  TStrings* Files() const { return FFiles.get(); }
  String Filter() const { return FFilter; }
  void SetFilter(const String& Value) { FFilter = Value; }
  // After an accepted Execute this holds the filter the user last picked; values below 1 are shown
  // as the first filter.
  Integer FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(Integer Value) { FFilterIndex = Value; }
  String InitialDir() const { return FInitialDir; }
  void SetInitialDir(const String& Value) { FInitialDir = Value; }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions Value) { FOptions = Value; }
  String Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  const TCloseQueryEvent& OnCanClose() const { return FOnCanClose; }
  void SetOnCanClose(const TCloseQueryEvent& Value) { FOnCanClose = Value; }

  // The FilterIndex and Options defaults match the field initialisers below and must change
  // together with them.
  QN_PUBLISHED_DECL(TOpenDialog) {
    QN_PROP(DefaultExt);
    QN_PROP(FileName);
    QN_PROP(Filter);
    QN_PROP(FilterIndex).Default(1);
    P.Property(u"HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext).Default(0);
    QN_PROP(InitialDir);
    QN_PROP(Options).Default(TOpenOptions{ofHideReadOnly, ofEnableSizing});
    QN_KEPT(TOpenOptionsEx, OptionsEx).Default(TOpenOptionsEx());
    QN_PROP(Title);
    QN_PROP(OnCanClose);
    QN_KEPT(TNotifyEvent, OnClose);
    QN_KEPT(TNotifyEvent, OnFolderChange);
    QN_KEPT(TNotifyEvent, OnSelectionChange);
    QN_KEPT(TNotifyEvent, OnShow);
    QN_KEPT(TNotifyEvent, OnTypeChange);
  }

 protected:
  // The only difference between opening and saving: true switches Execute to GetSaveFileNameW.
  virtual bool IsSave() const { return false; }
  // Runs after each answer, with FileName, Files and FilterIndex already set to it; returning
  // false restores the old values and reopens the dialog.
  virtual bool DoCanClose();

 private:
  String FDefaultExt, FFileName, FFilter, FInitialDir, FTitle;
  std::unique_ptr<TStringList> FFiles;
  // Counts from 1, matching the dialog's nFilterIndex.
  Integer FFilterIndex = 1;
  TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
  TCloseQueryEvent FOnCanClose;
};

// The same over GetSaveFileNameW.
class TSaveDialog : public TOpenDialog {
  QN_CLASS_CREATE(TSaveDialog, TOpenDialog, TComponent)
 public:
  explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

 protected:
  bool IsSave() const override { return true; }
};

// A message box with an OK button, captioned with the application's title,
// over the active form.
void ShowMessage(const String& Msg);

}  // namespace vcl

#include "platform/rtl/MacroShieldEnd.h"
