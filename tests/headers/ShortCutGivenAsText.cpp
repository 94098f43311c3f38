// A shortcut is a number: giving a setter the text of one must not compile,
// and the message names the function that reads the text. Case 0 is what a
// program writes instead, and compiles. (tests/CMakeLists.txt expects the
// assertion's text for the others.)
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"

void Keys(vcl::TMenuItem* item, vcl::TAction* action) {
  using namespace vcl;
#if QN_CASE == 0
  item->SetShortCut(TextToShortCut(u"Ctrl+S"));
  item->SetShortCut(ShortCut(Word('S'), TShiftState{ssCtrl}));
  item->SetShortCut(0);
  action->SetShortCut(TextToShortCut(String(u"F5")));
  action->SetShortCut(scCtrl | 'O');
#elif QN_CASE == 1
  item->SetShortCut(u"Ctrl+S");
#elif QN_CASE == 2
  action->SetShortCut(String(u"F5"));
#endif
  (void)item, (void)action;
}
