// The guide's skinned tree (docs/getting-started.md): a string tree of a
// thousand rows in a border panel, with the skin's scroll bars beside and
// below it, on a skinned form shown until its close button is clicked.
#include "package/Quarn.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "skin/controls/uQuarnPanel.h"
#include "skin/controls/uQuarnScrollBar.h"
#include "skin/forms/uQuarnForm.h"
#include "skin/forms/uQuarnNCCtrlBase.h"
#include "treeview/uQuarnLazyTree.h"

using namespace vcl;
using namespace qn;

int main() {
  qn::Initialize();

  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetCaption(u"A skinned tree");
  form->SetPosition(poScreenCenter);
  form->SetClientWidth(420);
  form->SetClientHeight(320);
  new TQuarnForm(form);
  auto* title = new TQuarnNCLabel(form);
  title->SetCaption(u"A skinned tree");
  new TQuarnSystemButton(form);

  // The panel draws the tree's frame (hot while the mouse is over the tree,
  // focused while it has the focus); the tree fills it.
  const TRect place(12, 12, 390, 290);
  auto* frame = new TQuarnBorderPanel(form);
  frame->SetParent(form);
  frame->SetBoundsRect(place);
  auto* tree = new TQuarnLazyStringTree(form);
  tree->SetParent(frame);
  tree->SetAlign(alClient);
  tree->SetQuarnBorderPanel(frame);

  // The tree's own scroll bars give way to two skinned bars outside the panel.
  auto* down = new TQuarnScrollBar(form);
  down->SetParent(form);
  down->SetKind(sbVertical);
  down->SetBounds(place.Right + 2, place.Top, down->GetRealSize(), place.Height());
  tree->SetVScrollBar(down);
  auto* across = new TQuarnScrollBar(form);
  across->SetParent(form);
  across->SetBounds(place.Left, place.Bottom + 2, place.Width(), across->GetRealSize());
  tree->SetHScrollBar(across);

  // The tree asks for what a row shows when it first paints it.
  tree->SetOnGetText([](TBaseLazyTree_qn* Sender, PLazyNode Node, TColumnIndex, TVSTTextType, String& Text) {
    Text = Sender->GetNodeLevel(Node) == 0 ? u"Folder " + IntToStr(Integer(Node->Index + 1))
                                           : u"A rather long file name that needs the bar below, number " +
                                                 IntToStr(Integer(Node->Index + 1));
  });
  tree->SetRootNodeCount(100);
  for (PLazyNode n = tree->GetFirst(); n; n = n->NextSibling) tree->SetChildCount(n, 9);
  tree->SetExpanded(tree->GetFirst(), true);

  // A tree takes the focus only once its form is visible: made the active
  // control before Show, it raises "Cannot focus a disabled or invisible
  // window". In OnShow the form is visible, and the tree gets the focus as
  // the form comes on screen.
  form->SetOnShow([form, tree](TObject*) { form->SetActiveControl(tree); });

  Application->Run();
  delete form;
  qn::Finalize();
  return 0;
}
