// The guide's tree edited in place (docs/getting-started.md): a string tree
// of fruit with a name and a note column, sorted without a sort column, in
// which any cell can be edited (F2 on the focused cell) and a typed name
// found whatever its case; what is typed into a cell comes to the program's
// records. Shown until its close button is clicked.
#include <cstdio>
#include <new>

#include "package/Quarn.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "skin/forms/uQuarnForm.h"
#include "skin/forms/uQuarnNCCtrlBase.h"
#include "treeview/uQuarnLazyTree.h"

using namespace vcl;
using namespace qn;

struct TFruit {
  String Name;
  String Note;
};

int main() {
  qn::Initialize();

  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetCaption(u"Fruit");
  form->SetPosition(poScreenCenter);
  form->SetClientWidth(360);
  form->SetClientHeight(220);
  new TQuarnForm(form);
  auto* title = new TQuarnNCLabel(form);
  title->SetCaption(u"Fruit");
  new TQuarnSystemButton(form);

  auto* tree = new TQuarnLazyStringTree(form);
  tree->SetName(u"FruitTree");
  tree->SetParent(form);
  tree->SetBounds(12, 12, 336, 196);
  TLazyTreeColumn* name = tree->Header()->Columns()->Add();
  name->SetText(u"Name");
  name->SetWidth(140);
  TLazyTreeColumn* note = tree->Header()->Columns()->Add();
  note->SetText(u"Note");
  note->SetWidth(180);
  TVTHeaderOptions header = tree->Header()->Options();
  header.Include(hoVisible);
  tree->Header()->SetOptions(header);

  tree->SetNodeDataSize(sizeof(TFruit));
  tree->OnFreeNode = [](TBaseLazyTree_qn* Sender, PLazyNode Node) { Sender->GetNodeData<TFruit>(Node)->~TFruit(); };
  tree->SetOnGetText([](TBaseLazyTree_qn* Sender, PLazyNode Node, TColumnIndex Column, TVSTTextType, String& Text) {
    const TFruit* fruit = Sender->GetNodeData<TFruit>(Node);
    Text = Column == 1 ? fruit->Note : fruit->Name;
  });

  // Editing in place: with toEditable, F2 (or a click on the focused cell)
  // opens an editor on the focused cell. Without toExtendedFocus the focus
  // stays in the main column and only it can be edited; with it a click or
  // the arrow keys focus any column.
  TVTMiscOptions misc = tree->TreeOptions()->MiscOptions();
  misc.Include(toEditable);
  tree->TreeOptions()->SetMiscOptions(misc);
  TVTSelectionOptions selection = tree->TreeOptions()->SelectionOptions();
  selection.Include(toExtendedFocus);
  tree->TreeOptions()->SetSelectionOptions(selection);
  // Enter ends the edit and hands the text over (Escape drops it): the tree
  // keeps no text, so the record takes it.
  tree->SetOnNewText([](TBaseLazyTree_qn* Sender, PLazyNode Node, TColumnIndex Column, const String& Text) {
    TFruit* fruit = Sender->GetNodeData<TFruit>(Node);
    (Column == 1 ? fruit->Note : fruit->Name) = Text;
    std::printf("edit: %s, column %d: %s\n", ToUtf8(fruit->Name).c_str(), Column, ToUtf8(Text).c_str());
  });

  // No sort column is set (it is NoColumn, -1), yet toAutoSort, on by
  // default, sorts: at EndUpdate (and after LoadFromFile) OnCompareNodes is
  // asked with Column -1. Here that means by name.
  tree->OnCompareNodes = [](TBaseLazyTree_qn* Sender, PLazyNode A, PLazyNode B, TColumnIndex, Integer& Result) {
    Result = CompareText(Sender->GetNodeData<TFruit>(A)->Name, Sender->GetNodeData<TFruit>(B)->Name);
  };
  // Typing in the tree goes to the next row whose text starts with what was
  // typed. Left to itself the tree compares the focused column's text, case
  // and all; this handler finds a fruit by its name whatever the case.
  tree->SetIncrementalSearch(TVTIncrementalSearch::isAll);
  tree->OnIncrementalSearch = [](TBaseLazyTree_qn* Sender, PLazyNode Node, const String& SearchText, Integer& Result) {
    Result = StartsText(SearchText, Sender->GetNodeData<TFruit>(Node)->Name) ? 0 : 1;
  };
  tree->BeginUpdate();
  for (const char16_t* fruit : {u"Quince", u"Apple", u"Medlar", u"Damson", u"Cherry", u"Pear", u"Fig", u"Lime"})
    new (tree->GetNodeData(tree->AddChild(nullptr))) TFruit{fruit, u"not tasted yet"};
  tree->EndUpdate();
  String order;
  for (PLazyNode n = tree->GetFirst(); n; n = tree->GetNext(n))
    order += (order.empty() ? u"" : u", ") + tree->GetNodeData<TFruit>(n)->Name;
  std::printf("edit: %s\n", ToUtf8(order).c_str());

  Application->Run();

  delete form;
  qn::Finalize();
  return 0;
}
