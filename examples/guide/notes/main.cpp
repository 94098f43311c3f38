// The guide's menus-and-dialogs program (docs/getting-started.md): a small
// note-taker. A window has no menu bar here: its File menu drops from a
// button and pops up on the form, and Ctrl+O, Ctrl+S and Ctrl+E are the
// menu's shortcuts. Open and Save As are the host's file dialogs; errors
// and the unsaved-changes question are skinned message boxes with English
// captions. Headless nobody can answer a dialog: there the program answers
// its own, as a test would.
#include <cstdio>

#include "package/Quarn.h"
#include "platform/desktop/Display.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "skin/controls/uQuarnButton.h"
#include "skin/controls/uQuarnEdit.h"
#include "skin/extended/uQuarnMessageBox.h"
#include "skin/forms/uQuarnForm.h"
#include "skin/forms/uQuarnNCCtrlBase.h"

using namespace vcl;
using namespace qn;

namespace {

bool Headless() { return CurrentDisplay() == TDisplayKind::Headless; }

// Headless, the next message box is answered with Button: a modal script
// runs once the box is up, says what the box shows and presses the button.
void AnswerNextBox(TQnMsgBoxButton Button) {
  if (!Headless()) return;
  SetModalScript([Button](TCustomForm* Form) {
    auto* box = static_cast<TQuarnMessageForm*>(Form);
    std::string shown;
    for (TQnMsgBoxButton b : {mbOK, mbYes, mbNo, mbCancel})
      if (TQuarnButton* button = box->Buttons(b)) shown += " [" + ToUtf8(button->Caption()) + "]";
    std::printf("notes: the box says \"%s\" with%s\n", ToUtf8(box->Msg()->Caption()).c_str(), shown.c_str());
    Form->SetModalResult(ModalResults[Button]);
  });
}

}  // namespace

int main() {
  qn::Initialize();

  TForm* form = nullptr;
  Application->CreateForm(form);
  Application->SetTitle(u"Notes");
  form->SetCaption(u"Notes");
  form->SetPosition(poScreenCenter);
  form->SetClientWidth(420);
  form->SetClientHeight(96);
  new TQuarnForm(form);
  auto* title = new TQuarnNCLabel(form);
  title->SetCaption(u"Notes");
  new TQuarnSystemButton(form);

  // The message box's own captions are Chinese; a style names them (a form
  // file's TQuarnMessageBoxStyle does the same through its properties).
  auto* style = new TQuarnMessageBoxStyle(form);
  style->SetDefineOKButtonText(u"OK");
  style->SetDefineYesButtonText(u"Yes");
  style->SetDefineNoButtonText(u"No");
  style->SetDefineCancelButtonText(u"Cancel");

  auto* text = new TQuarnEdit(form);
  text->SetName(u"Text");
  text->SetParent(form);
  text->SetBounds(100, 24, 304, 28);
  text->SetText(u"");
  bool changed = false;
  text->SetOnChange([&changed](TObject*) { changed = true; });

  // The file dialogs: a person answers them on a display; headless the
  // responder answers for nobody.
  const String filter = u"Notes (*.txt)|*.txt|All files|*";
  auto save = [&](TObject*) {
    TSaveDialog dialog(nullptr);
    dialog.SetFilter(filter);
    dialog.SetDefaultExt(u"txt");
    dialog.SetOptions({ofOverwritePrompt, ofPathMustExist});
    if (!dialog.Execute()) return;
    WriteAllText(dialog.FileName(), text->Text());
    changed = false;
    std::printf("notes: saved %s: %s\n", ToUtf8(ExtractFileName(dialog.FileName())).c_str(),
                ToUtf8(text->Text()).c_str());
  };
  auto open = [&](TObject*) {
    TOpenDialog dialog(nullptr);
    dialog.SetFilter(filter);
    dialog.SetOptions({ofFileMustExist});
    if (!dialog.Execute()) return;
    text->SetText(ReadAllText(dialog.FileName()));
    changed = false;
    std::printf("notes: opened %s: %s\n", ToUtf8(ExtractFileName(dialog.FileName())).c_str(),
                ToUtf8(text->Text()).c_str());
  };
  form->SetOnShow([](TObject*) {
    // The display is chosen by now: Show put the form on it.
    if (!Headless()) return;
    SetFileDialogResponder([](TFileDialogCall& Call) {
      Call.Ok = true;
      Call.Files = {Call.Save ? u"guide-note" : u"guide-note.txt"};
      Call.ResultFilterIndex = 1;
      return true;
    });
    SetMessageBoxResponder([](const TMessageBoxCall&) { return IDYES; });  // "replace it?"
  });

  // No menu bar: the File menu drops from a button and pops up on the form
  // (a right click). Its shortcuts work wherever the focus is on the form.
  auto* file = new TPopupMenu(form);
  auto add = [file](const String& Caption, const String& Keys, TNotifyEvent Click) {
    auto* item = new TMenuItem(file);
    item->SetCaption(Caption);
    item->SetShortCut(TextToShortCut(Keys));  // a number: SetShortCut(u"Ctrl+S") does not compile
    item->SetOnClick(Click);
    file->Items()->Add(item);
  };
  add(u"&Open...", u"Ctrl+O", open);
  add(u"Save &As...", u"Ctrl+S", save);
  add(u"&Check", u"Ctrl+E", [](TObject*) { throw Exception(u"There is nothing to check yet"); });
  auto* menu = new TQuarnButton(form);
  menu->SetParent(form);
  menu->SetBounds(16, 24, 72, 28);
  menu->SetCaption(u"File");
  menu->SetDropdownMenu(file);
  form->SetPopupMenu(file);

  // An exception out of a handler ends the handler, not the program:
  // Application reports it on stderr ("Notes: There is nothing to check
  // yet."), or hands it to OnException, which shows it here.
  Application->OnException = [](TObject*, Exception* E) {
    AnswerNextBox(mbOK);
    QnMessageBox(u"Notes", E->Message(), biError, {mbOK});
  };

  // The question about unsaved changes is asked while the loop runs, in
  // OnCloseQuery: Cancel keeps the window, and the text.
  form->SetOnCloseQuery([&](TObject*, bool& CanClose) {
    if (!changed) return;
    AnswerNextBox(mbNo);
    const Integer answer = QnMessageBox(u"Notes", u"Save the changes?", biConfirmation, {mbYes, mbNo, mbCancel});
    if (answer == mrYes) save(nullptr);
    CanClose = answer == mrNo || (answer == mrYes && !changed);
  });

  Application->Run();

  // Once Run has returned the application has ended, and every modal form
  // ends at once with Cancel: a question asked here is never seen.
  const Integer late = QnMessageBox(u"Notes", u"Quit?", biConfirmation, {mbYes, mbNo});
  std::printf("notes: asked after Run, the box answered %s at once\n", late == mrCancel ? "Cancel" : "something");

  delete form;
  qn::Finalize();
  return 0;
}
