// The guide's tree with columns (docs/getting-started.md): a string tree
// with a visible header of two columns and a record in each node, sorted by
// a column, saved to a file and read back into a second tree, and exported
// as HTML and CSV; both trees are shown until the close button is clicked.
// It writes files.tree, files.html and files.csv in the current folder.
#include <cstdio>
#include <fstream>
#include <new>

#include "package/Quarn.h"
#include "platform/classes/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "skin/forms/uQuarnForm.h"
#include "skin/forms/uQuarnNCCtrlBase.h"
#include "treeview/uQuarnLazyTree.h"

using namespace vcl;
using namespace qn;

// What each row holds: the tree keeps one in every node.
struct TFileRow {
  String Name;
  Int64 Bytes = 0;
};

TQuarnLazyStringTree* MakeTree(TForm* Form, Integer Left) {
  auto* tree = new TQuarnLazyStringTree(Form);
  tree->SetParent(Form);
  tree->SetBounds(Left, 12, 300, 260);
  // Two columns.
  TLazyTreeColumn* name = tree->Header()->Columns()->Add();
  name->SetText(u"Name");
  name->SetWidth(190);
  TLazyTreeColumn* size = tree->Header()->Columns()->Add();
  size->SetText(u"Bytes");
  size->SetWidth(90);
  size->SetAlignment(taRightJustify);
  // The header shows only with hoVisible; with hoHeaderClickAutoSort a
  // click on a column sorts by it, a second click on it the other way round.
  TVTHeaderOptions options = tree->Header()->Options();
  options.Include(hoVisible);
  options.Include(hoHeaderClickAutoSort);
  tree->Header()->SetOptions(options);
  // Largest first: the tree sorts a node's children by the header's sort
  // column whenever it expands the node.
  tree->Header()->SetSortColumn(1);
  tree->Header()->SetSortDirection(sdDescending);

  // The node data: room for a TFileRow in every node, made where the node
  // is made and destroyed with the node.
  tree->SetNodeDataSize(sizeof(TFileRow));
  tree->OnFreeNode = [](TBaseLazyTree_qn* Sender, PLazyNode Node) { Sender->GetNodeData<TFileRow>(Node)->~TFileRow(); };
  tree->SetOnGetText([](TBaseLazyTree_qn* Sender, PLazyNode Node, TColumnIndex Column, TVSTTextType, String& Text) {
    const TFileRow* row = Sender->GetNodeData<TFileRow>(Node);
    Text = Column == 1 ? IntToStr(row->Bytes) : row->Name;
  });
  // Sorting compares the records.
  tree->OnCompareNodes = [](TBaseLazyTree_qn* Sender, PLazyNode A, PLazyNode B, TColumnIndex Column, Integer& Result) {
    const TFileRow* a = Sender->GetNodeData<TFileRow>(A);
    const TFileRow* b = Sender->GetNodeData<TFileRow>(B);
    Result = Column == 1 ? (a->Bytes > b->Bytes) - (a->Bytes < b->Bytes) : CompareText(a->Name, b->Name);
  };
  // A saved tree holds each node's caption (the main column's text) by
  // default; the rest of the record is the program's to write and read.
  tree->OnSaveNode = [](TBaseLazyTree_qn* Sender, PLazyNode Node, TStream* Stream) {
    Stream->WriteBufferData(Sender->GetNodeData<TFileRow>(Node)->Bytes);
  };
  tree->OnLoadNode = [](TBaseLazyTree_qn* Sender, PLazyNode Node, TStream* Stream) {
    auto* row = new (Sender->GetNodeData(Node)) TFileRow;
    Stream->ReadBufferData(row->Bytes);
  };
  // The caption read back comes as new text for the main column.
  tree->SetOnNewText([](TBaseLazyTree_qn* Sender, PLazyNode Node, TColumnIndex, const String& Text) {
    Sender->GetNodeData<TFileRow>(Node)->Name = Text;
  });
  return tree;
}

PLazyNode AddRow(TQuarnLazyStringTree* Tree, PLazyNode Parent, const String& Name, Int64 Bytes) {
  PLazyNode node = Tree->AddChild(Parent);
  new (Tree->GetNodeData(node)) TFileRow{Name, Bytes};
  return node;
}

int main() {
  qn::Initialize();

  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetCaption(u"A tree with columns");
  form->SetPosition(poScreenCenter);
  form->SetClientWidth(636);
  form->SetClientHeight(284);
  new TQuarnForm(form);
  auto* title = new TQuarnNCLabel(form);
  title->SetCaption(u"A tree with columns");
  new TQuarnSystemButton(form);

  // Between BeginUpdate and EndUpdate a new node is not sorted in before its
  // record is there; EndUpdate sorts the whole tree once.
  TQuarnLazyStringTree* tree = MakeTree(form, 12);
  tree->BeginUpdate();
  PLazyNode docs = AddRow(tree, nullptr, u"docs", 128480);
  AddRow(tree, docs, u"guide.md", 31200);
  AddRow(tree, docs, u"notes.txt", 880);
  AddRow(tree, docs, u"behaviour.md", 96400);
  PLazyNode pictures = AddRow(tree, nullptr, u"pictures", 528384);
  AddRow(tree, pictures, u"sunset.png", 524288);
  AddRow(tree, pictures, u"\u5915\u713C\u3051\U0001F305.png", 65536);
  AddRow(tree, pictures, u"icon.png", 4096);
  tree->FullExpand();
  tree->EndUpdate();

  tree->SaveToFile(u"files.tree");
  TQuarnLazyStringTree* copy = MakeTree(form, 324);
  copy->LoadFromFile(u"files.tree");
  copy->FullExpand();

  // HTML (UTF-8) and comma-separated text of every row. ContentToUnicode
  // keeps every character; ContentToText's single-byte text would turn the
  // CJK and emoji of a name into '?'.
  std::ofstream("files.html", std::ios::binary) << copy->ContentToHTML(tstAll, u"Files");
  const std::string csv = ToUtf8(copy->ContentToUnicode(tstAll, u","));
  std::ofstream("files.csv", std::ios::binary) << csv;
  std::printf("files.csv:\n%s", csv.c_str());

  Application->Run();
  delete form;
  qn::Finalize();
  return 0;
}
