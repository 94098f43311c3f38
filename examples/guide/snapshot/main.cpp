// The guide's test-style program (docs/getting-started.md): a skinned form
// drawn with no display and saved as a PNG, the way a test looks at a window.
//   QN_DISPLAY=headless snapshot [picture.png]
#include <cstdio>
#include <string>

#include "package/Quarn.h"
#include "platform/desktop/Desktop.h"
#include "platform/vcl/Forms.h"
#include "skin/controls/uQuarnButton.h"
#include "skin/forms/uQuarnForm.h"
#include "skin/forms/uQuarnNCCtrlBase.h"

using namespace vcl;
using namespace qn;

int main(int argc, char** argv) {
  const std::string picture = argc > 1 ? argv[1] : "snapshot.png";
  qn::Initialize();
  {
    TForm form(nullptr);
    form.SetCaption(u"Snapshot");
    form.SetBounds(40, 40, 300, 140);
    new TQuarnForm(&form);
    auto* title = new TQuarnNCLabel(&form);
    title->SetCaption(u"Snapshot");
    new TQuarnSystemButton(&form);
    auto* ok = new TQuarnButton(&form);
    ok->SetParent(&form);
    ok->SetBounds(100, 40, 96, 28);
    ok->SetCaption(u"OK");

    // No message loop of its own: show, let the queued paints run, look.
    form.Show();
    Application->ProcessMessages();
    SaveWindowSnapshot(form.Handle(), picture);
    const TScreenImage pixels = CaptureWindow(form.Handle());
    std::printf("%s: %dx%d\n", picture.c_str(), pixels.Width, pixels.Height);
  }  // the form and what it owns go here, before Finalize
  qn::Finalize();
  return 0;
}
