// The guide's form-file program (docs/getting-started.md): a skinned form
// read from Hello.dfm, its button bound by name to a method of the form's
// class, shown until its close button is clicked, then written back.
//   formfile [Hello.dfm [written.dfm]]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "package/Quarn.h"
#include "platform/classes/FormText.h"
#include "platform/classes/Streaming.h"
#include "platform/vcl/Forms.h"
#include "skin/controls/uQuarnEdit.h"
#include "skin/controls/uQuarnLabel.h"

using namespace vcl;
using namespace qn;

// The form file's root class. Its published methods are what the file's
// event lines (OnClick = GreetButtonClick) are bound to when it is read.
class THelloForm : public TForm {
  QN_CLASS_CREATE(THelloForm, TForm, TComponent)
 public:
  explicit THelloForm(TComponent* AOwner) : TForm(AOwner) {}

  void GreetButtonClick(TObject*) {
    auto* name = dynamic_cast<TQuarnEdit*>(FindComponent(u"NameEdit"));
    auto* answer = dynamic_cast<TQuarnLabel*>(FindComponent(u"Answer"));
    answer->SetCaption(u"Hello, " + name->Text() + u"!");
  }

  QN_PUBLISHED(THelloForm) { QN_METHOD(GreetButtonClick); }
};

int main(int argc, char** argv) {
  const std::string input = argc > 1 ? argv[1] : "Hello.dfm";
  const std::string output = argc > 2 ? argv[2] : "Hello.written.dfm";

  qn::Initialize();
  int rc = 0;
  try {
    // The file's text becomes THelloForm's form resource, so CreateForm
    // builds the form from it. The text has to outlive the registration.
    std::ifstream in(input, std::ios::binary);
    if (!in) throw EFOpenError(u"Cannot open " + FromUtf8(input));
    static const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    RegisterFormResource(u"THelloForm", text.c_str());

    THelloForm* form = nullptr;
    Application->CreateForm(form);
    Application->Run();

    // What comes back: the values the file gave, less those equal to the
    // defaults, with auto-sized controls measured again.
    SaveFormFile(FromUtf8(output), form);
    std::printf("%s", ComponentToText(form).c_str());
    delete form;
  } catch (const Exception& e) {
    std::fprintf(stderr, "formfile: %s\n", ToUtf8(e.Message()).c_str());
    rc = 1;
  }
  qn::Finalize();
  return rc;
}
