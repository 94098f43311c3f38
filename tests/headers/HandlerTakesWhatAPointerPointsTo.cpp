// An event that passes a pointer to an object (Application->OnException's
// Exception* E) cannot call a handler that takes the object: the build
// stops naming the pointer to take, for each kind of handler. QN_CASE picks
// the line; case 0 holds handlers that take the pointer, and compiles.
// (tests/CMakeLists.txt expects the assertion's text for the others.)
#include "platform/vcl/Forms.h"

namespace {
struct TShower : vcl::TObject {
  void Show(vcl::TObject*, vcl::Exception& E) { (void)E; }
  void ShowPointer(vcl::TObject*, vcl::Exception* E) { (void)E; }
};
}  // namespace

void Bind(TShower* shower) {
  using namespace vcl;
  (void)shower;
#if QN_CASE == 0
  Application->OnException = [](TObject*, Exception* E) { (void)E->Message(); };
  Application->OnException = [](TObject*, const Exception* E) { (void)E; };
  Application->OnException = [](TObject*, auto* E) { (void)E; };
  Application->OnException = MakeEvent(shower, &TShower::ShowPointer);
#elif QN_CASE == 1
  Application->OnException = [](TObject*, Exception& E) { (void)E; };
#elif QN_CASE == 2
  Application->OnException = [](TObject*, const Exception& E) { (void)E; };
#elif QN_CASE == 3
  Application->OnException = [](TObject*, Exception E) { (void)E; };
#elif QN_CASE == 4
  Application->OnException = MakeEvent(shower, &TShower::Show);
#elif QN_CASE == 5
  Application->OnException = TExceptionEvent(shower, &TShower::Show);
#endif
}
