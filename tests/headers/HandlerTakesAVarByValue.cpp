// An event that passes a parameter by reference wants the handler's answer
// there: a handler that takes it by value must not compile, for each kind
// of handler and each kind of such event. QN_CASE picks the line; case 0
// holds the handlers that take it as the event passes it (or only read it,
// or leave the type to the call), and compiles. (tests/CMakeLists.txt
// expects the assertion's text for the others.)
#include <functional>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "treeview/uQuarnLazyTree.h"

namespace {
void KeepOpenByValue(vcl::TObject*, bool CanClose) { (void)CanClose; }
struct TNoteForm : vcl::TForm {
  using TForm::TForm;
  void CloseQuery(vcl::TObject*, bool& CanClose) { CanClose = false; }
};
}  // namespace

void Bind(vcl::TForm* form, vcl::TOpenDialog* dialog, qn::TQuarnLazyStringTree* tree) {
  using namespace vcl;
  using namespace qn;
  (void)form, (void)dialog, (void)tree;
#if QN_CASE == 0
  form->SetOnCloseQuery([](TObject*, bool& CanClose) { CanClose = false; });
  form->SetOnCloseQuery([](TObject*, const bool& CanClose) { (void)CanClose; });
  form->SetOnCloseQuery([](TObject*, auto& CanClose) { CanClose = false; });
  form->SetOnKeyDown([](TObject*, Word& Key, TShiftState) { Key = 0; });
  form->SetOnKeyPress([](TObject*, Char& Key) { Key = 0; });
  form->SetOnCanResize([](TObject*, Integer& W, Integer& H, bool& Resize) { Resize = W > 0 && H > 0; });
  auto* note = static_cast<TNoteForm*>(form);
  form->SetOnCloseQuery(MakeEvent(note, &TNoteForm::CloseQuery));
  tree->SetOnGetText([](TBaseLazyTree_qn*, PLazyNode, TColumnIndex, TVSTTextType, String& Text) { Text = u"x"; });
  Application->OnMessage = [](MSG&, bool& Handled) { Handled = false; };
#elif QN_CASE == 1
  form->SetOnCloseQuery([](TObject*, bool CanClose) { CanClose = false; });
#elif QN_CASE == 2
  form->SetOnCloseQuery([](TObject*, bool CanClose) mutable noexcept { CanClose = false; });
#elif QN_CASE == 3
  form->SetOnCloseQuery(&KeepOpenByValue);
#elif QN_CASE == 4
  form->SetOnCloseQuery(std::function<void(TObject*, bool)>(KeepOpenByValue));
#elif QN_CASE == 5
  dialog->SetOnCanClose([](TObject*, bool CanClose) { (void)CanClose; });
#elif QN_CASE == 6
  form->SetOnKeyDown([](TObject*, Word Key, TShiftState) { (void)Key; });
#elif QN_CASE == 7
  form->SetOnKeyPress([](TObject*, Char Key) { (void)Key; });
#elif QN_CASE == 8
  form->SetOnCanResize([](TObject*, Integer& W, Integer H, bool& Resize) { Resize = W > 0 && H > 0; });
#elif QN_CASE == 9
  tree->SetOnGetText([](TBaseLazyTree_qn*, PLazyNode, TColumnIndex, TVSTTextType, String Text) { (void)Text; });
#elif QN_CASE == 10
  Application->OnMessage = [](MSG, bool& Handled) { Handled = false; };
#endif
}
