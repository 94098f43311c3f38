// A newcomer's program with one of the two lifetime mistakes, run by the
// package tests in a process of its own:
//   qn_lifetime_mistakes no-initialize   shows a skinned form, Initialize forgotten
//   qn_lifetime_mistakes no-initialize-app  runs the application, Initialize forgotten
//   qn_lifetime_mistakes after-finalize  a form on main's stack, holding one
//                                        component of each palette group, outlives Finalize
// Each must end with the library's message or cleanly, never by a signal
// of its own making.
#include <cstdio>
#include <cstring>

#include "design/uQnPalette.h"
#include "package/Quarn.h"
#include "platform/vcl/Forms.h"
#include "skin/controls/uQuarnButton.h"
#include "skin/controls/uQuarnEdit.h"
#include "skin/forms/uQuarnForm.h"

using namespace vcl;

namespace {

void Populate(TForm& Form) {
  Form.SetPosition(poDesigned);
  Form.SetCaption(u"First");
  Form.SetBounds(40, 40, 320, 200);
  new qn::TQuarnForm(&Form);
  auto* button = new qn::TQuarnButton(&Form);
  button->SetParent(&Form);
  button->SetBounds(12, 12, 100, 28);
  auto* edit = new qn::TQuarnEdit(&Form);
  edit->SetParent(&Form);
  edit->SetBounds(12, 52, 160, 24);
}

// One component of each palette group besides, as a designer's form holds.
void PopulateFromPalette(TForm& Form) {
  Integer i = 0;
  for (const qn::TQnPaletteGroup& g : qn::QnPaletteGroups()) {
    TComponent* c = CreateComponent(g.Classes.front(), &Form);
    if (auto* control = dynamic_cast<TControl*>(c)) {
      control->SetParent(&Form);
      control->SetBounds(200 + i % 4 * 60, 8 + i / 4 * 30, 56, 26);
    }
    ++i;
  }
}

void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* mistake = argc > 1 ? argv[1] : "";
  if (std::strcmp(mistake, "no-initialize") == 0) {
    TForm form(nullptr);
    Populate(form);
    form.Show();
    Pump();
    return 0;
  }
  if (std::strcmp(mistake, "no-initialize-app") == 0) {
    Application->SetTitle(u"First");
    Application->Run();
    return 0;
  }
  if (std::strcmp(mistake, "after-finalize") == 0) {
    qn::Initialize();
    TForm form(nullptr);
    Populate(form);
    PopulateFromPalette(form);
    form.Show();
    Pump();
    qn::Finalize();
    return 0;
  }
  std::fprintf(stderr, "usage: qn_lifetime_mistakes no-initialize|no-initialize-app|after-finalize\n");
  return 2;
}
