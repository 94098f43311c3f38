// The guide's first program (docs/getting-started.md): a skinned form with
// an edit and a button, on screen until its close button is clicked.
#include "package/Quarn.h"
#include "platform/vcl/Forms.h"
#include "skin/controls/uQuarnButton.h"
#include "skin/controls/uQuarnEdit.h"
#include "skin/forms/uQuarnForm.h"
#include "skin/forms/uQuarnNCCtrlBase.h"

using namespace vcl;
using namespace qn;

int main() {
  qn::Initialize();

  // The first form CreateForm makes is the main form: Run shows it and
  // returns once it is closed.
  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetCaption(u"Hello, Quarn");
  form->SetPosition(poScreenCenter);
  form->SetClientWidth(340);
  form->SetClientHeight(90);

  // The skin: the form's frame and title band, its caption, its close button.
  new TQuarnForm(form);
  auto* title = new TQuarnNCLabel(form);
  title->SetCaption(u"Hello, Quarn");
  new TQuarnSystemButton(form);

  auto* name = new TQuarnEdit(form);
  name->SetParent(form);
  name->SetBounds(16, 24, 200, 28);
  name->SetText(u"World");

  auto* greet = new TQuarnButton(form);
  greet->SetParent(form);
  greet->SetBounds(228, 24, 96, 28);
  greet->SetCaption(u"Greet");
  greet->SetOnClick([=](TObject*) { title->SetCaption(u"Hello, " + name->Text()); });

  Application->Run();

  // Every component goes before Finalize; the form takes its children along.
  delete form;
  qn::Finalize();
  return 0;
}
