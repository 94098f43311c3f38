// The package's registration: the palette and its order, the install
// folder recorded for the run time, and the page-control and toolbar
// editors as the designer runs them.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

#include "design/uQnPalette.h"
#include "skin/controls/uQuarnTabs.h"
#include "skin/extended/uQuarnToolbar.h"
#include "tests/design/QnRegHost.h"

namespace qnregtest {
namespace t_u_qn_reg_test {
namespace {

class uQnReg : public QnRegHost {};

// The expected palette in the order PaletteClasses must return it; the loading test also checks
// the count of 72 that the other tests expect after a load.
const std::vector<std::string> kPalette = {
    "TQuarnForm", "TQnFormLayerBorder",
    "TQuarnNCButton", "TQuarnSystemButton", "TQuarnNCLabel", "TQuarnNCImage", "TQuarnNCMessage", "TQuarnPopupMessage",
    "TQuarnAlphaForm",
    "TQuarnImageButton", "TQuarnButton", "TQuarnToolbar", "TQuarnToolButton", "TQuarnAnimateButton", "TQnURLButton",
    "TQuarnColorButton", "TQuarnSwitchButton", "TQuarnCornerButton",
    "TQuarnEdit", "TQuarnPasswordEdit", "TQuarnSearchEdit", "TQuarnSpinEdit", "TQuarnDatetimePicker", "TQuarnCalendar",
    "TQuarnLabel", "TQuarnHtmlLabel", "TQuarnTips", "TQuarnHint", "TQuarnScrollMsgBar",
    "TQuarnPanel", "TQuarnBorderPanel", "TQuarnLine", "TQuarnSplitter", "TQuarnSizeGrip", "TQuarnAnimation",
    "TQuarnShape", "TQuarnCalloutPanel", "TQuarnTagsBox",
    "TQuarnPageControl",
    "TQnTrayIcon",
    "TQnHLSTrackBar",
    "TQuarnIconButtonList", "TQuarnCountBar", "TQuarnTabset", "TQuarnListBox", "TQuarnComboBox", "TQuarnColorComboBox",
    "TQuarnGroupBox", "TQuarnExpandBox",
    "TQuarnCheckBox", "TQuarnRadioBox",
    "TQuarnMemo", "TQuarnMemoEx",
    "TQuarnMenu",
    "TQuarnProgressBar", "TQuarnCircleProgress", "TQuarnSpeedometer",
    "TQuarnScrollBar", "TQuarnScrollBox",
    "TQuarnRes",
    "TQuarnMessageBoxStyle", "TQnLikeMenuDlg", "TQuarnPng", "TQuarnDragFile",
    "TQnQQAlign", "TQuarnCircleMarker", "TQuarnCircleShape",
    "TQuarnListView", "TQuarnLazyStringTree", "TQuarnLazyDrawTree",
    "TQuarnImageList", "TQuarnImageSlider",
};

// Class names of the Quarn palette page as UTF-8, in registration order, so the vector compares
// directly with kPalette.
std::vector<std::string> PaletteNames() {
  std::vector<std::string> r;
  for (TComponentClass c : PaletteClasses(kQuarnPalettePage)) r.push_back(ToUtf8(c->ClassName()));
  return r;
}

// Loading must add exactly one page, the tab sheet class and the page-control editor; unloading
// must take all of them away again and clear the recorded install folder.
TEST_F(uQnReg, LoadingFillsOnePageInOrderAndUnloadingEmptiesIt) {
  RegisterPath(Install);
  LoadDesignPackage(&Host);
  ASSERT_EQ(kPalette.size(), 72u);
  EXPECT_EQ(PaletteNames(), kPalette);
  EXPECT_EQ(Pages(), std::vector<String>{u"Quarn"});
  // The sheet is no palette entry, but form files can name it.
  EXPECT_EQ(GetClass(u"TQuarnTabSheet"), TQuarnTabSheet::StaticClass());
  // This page control is made outside the designer and kept across the unload, so the two editor
  // lookups differ only by the package's state.
  TQuarnPageControl pc(nullptr);
  EXPECT_EQ(GetComponentEditor(&pc, nullptr)->ClassType(), TQuarnPageControlEditor::StaticClass());

  UnloadDesignPackage();
  EXPECT_TRUE(PaletteClasses(kQuarnPalettePage).empty());
  EXPECT_TRUE(Pages().empty());
  EXPECT_EQ(GetComponentEditor(&pc, nullptr)->ClassType(), TDefaultEditor::StaticClass());
  EXPECT_TRUE(QnRegInstallFolder().empty());
}

// Every line of File without its newline; a file that cannot be opened gives an empty vector, so a
// missing header fails the any_of check below.
std::vector<std::string> Lines(const std::filesystem::path& File) {
  std::ifstream in(File);
  std::vector<std::string> r;
  for (std::string line; std::getline(in, line);) r.push_back(line);
  return r;
}

// The getting-started guide cannot go stale: its palette has a heading for
// each group of the palette list with the group's classes in order, each
// with the header that declares it and a line that says what it is, and
// every code block it shows stands as it is in one of the guide's programs,
// which CI builds and runs.
TEST_F(uQnReg, TheGuideListsThePaletteAndQuotesItsPrograms) {
  // The source folder must be named in the environment; without it the test stops here.
  const char* src = std::getenv("QN_SOURCE_DIR");
  ASSERT_NE(src, nullptr) << "QN_SOURCE_DIR names the source folder";
  const std::filesystem::path root(src);
  const std::vector<std::string> guide = Lines(root / "docs/getting-started.md");
  ASSERT_FALSE(guide.empty());

  std::vector<std::string> listed, wanted;
  bool palette = false;
  for (const std::string& line : guide) {
    // Each level-two heading resets the flag, so only lines between "## The palette" and the next
    // "## " heading are read.
    if (line.rfind("## ", 0) == 0) palette = line == "## The palette";
    if (!palette) continue;
    // A group heading becomes "Name:", the same mark wanted uses for a group, so groups and
    // classes interleave in one sequence on both sides.
    if (line.rfind("### ", 0) == 0) listed.push_back(line.substr(4) + ":");
    if (line.rfind("| `", 0) != 0) continue;
    // The class name runs from index 3 to the next backtick: for "| `TQuarnButton` |
    // `skin/controls/uQuarnButton.h` |" end is 15 and cls is TQuarnButton.
    const size_t end = line.find('`', 3);
    ASSERT_NE(end, std::string::npos) << line;
    const std::string cls = line.substr(3, end - 3);
    listed.push_back(cls);
    // The header cell: a file of the tree that defines the class.
    const std::string headerCell = " | `";
    // The header cell must follow the class cell directly as " | `"; in the example from becomes
    // 20, otherwise it stays 0, which doubles as "no header" and skips the row.
    const size_t from = line.compare(end + 1, headerCell.size(), headerCell) == 0 ? end + 1 + headerCell.size() : 0;
    const size_t to = from ? line.find('`', from) : std::string::npos;
    if (to == std::string::npos) {
      ADD_FAILURE() << "no header for " << cls;
      continue;
    }
    const std::filesystem::path header = root / line.substr(from, to - from);
    const std::vector<std::string> text = Lines(header);
    // A defining line starts with "class", the name, an optional "final", then spaces and ":" or
    // "{"; a forward declaration ending in ";" does not match.
    const std::regex defines("^class " + cls + "( final)? *[:{]");
    EXPECT_TRUE(std::any_of(text.begin(), text.end(), [&](const std::string& l) { return std::regex_search(l, defines); }))
        << header << " does not define " << cls;
    // The text from the header's closing backtick to the line's end must be longer than 16
    // characters to count as the row's description.
    EXPECT_GT(line.size() - to, size_t(16)) << "no line for " << cls;
  }
  // The expected sequence comes from the group list rather than kPalette, so the guide must follow
  // the grouping as well as the order.
  for (const TQnPaletteGroup& g : QnPaletteGroups()) {
    wanted.push_back(ToUtf8(g.Name) + ":");
    for (TComponentClass c : g.Classes) wanted.push_back(ToUtf8(c->ClassName()));
  }
  EXPECT_EQ(listed, wanted);

  std::vector<std::vector<std::string>> programs;
  // Every regular file under examples/guide, at any depth, becomes one vector of lines; a block
  // must appear in one of them as a contiguous run of whole lines.
  for (const auto& e : std::filesystem::recursive_directory_iterator(root / "examples/guide"))
    if (e.is_regular_file()) programs.push_back(Lines(e.path()));
  int blocks = 0;
  for (size_t i = 0; i < guide.size(); ++i) {
    if (guide[i].rfind("```", 0) != 0) continue;
    // j stops at the closing fence, or at the guide's end for an unclosed block.
    size_t j = i + 1;
    while (j < guide.size() && guide[j].rfind("```", 0) != 0) ++j;
    const std::vector<std::string> block(guide.begin() + i + 1, guide.begin() + j);
    bool found = false;
    for (const auto& p : programs)
      found = found || std::search(p.begin(), p.end(), block.begin(), block.end()) != p.end();
    // i is the 0-based opening fence, so i + 2 is the 1-based number of the block's first line.
    EXPECT_TRUE(found) << "the block at line " << i + 2 << " of the guide is in none of examples/guide";
    ++blocks;
    // Jumping to the closing fence lets the loop's ++i step past it, so a closing fence is never
    // read as an opening one.
    i = j;
  }
  // Without a lower bound, a guide with no fenced blocks would pass the check above trivially.
  EXPECT_GE(blocks, 5);
}

TEST_F(uQnReg, ARegisteredFolderHoldingTheMarkerIsKept) {
  RegisterPath(Install);
  PlaceModule(Modules);
  AddMarker(Modules);  // a second candidate that must not win
  LoadDesignPackage(&Host);
  EXPECT_EQ(RegisteredPath(), Install);  // untouched: no trailing delimiter added
  // The folder the package reports ends with "/", although the registered value keeps its original
  // form.
  EXPECT_EQ(ToUtf8(QnRegInstallFolder()), Install + "/");
}

// The registered folder no longer exists, so loading rewrites it to the module folder with a
// trailing "/", which the run-time reader then returns; the palette still fills.
TEST_F(uQnReg, AFolderThatLostItsFilesIsReplacedByTheModuleFolder) {
  RegisterPath(Root + "/gone");
  PlaceModule(Modules);
  AddMarker(Modules);
  LoadDesignPackage(&Host);
  EXPECT_EQ(RegisteredPath(), Modules + "/");
  // The run-time reader now finds it.
  EXPECT_EQ(ToUtf8(GetQuarnInstallPath()), Modules + "/");
  EXPECT_EQ(PaletteNames().size(), 72u);
}

TEST_F(uQnReg, NoMarkerAnywhereWritesNothing) {
  PlaceModule(Modules);  // no marker there, nor in the current directory
  ASSERT_TRUE(SetCurrentDir(FromUtf8(Root)));
  LoadDesignPackage(&Host);
  EXPECT_EQ(RegisteredPath(), "<none>");
  EXPECT_TRUE(QnRegInstallFolder().empty());
  EXPECT_EQ(PaletteNames().size(), 72u);

  UnloadDesignPackage();
  RegisterPath(Root + "/gone");
  LoadDesignPackage(&Host);
  // A registered but missing path is left alone as well when no marker turns up elsewhere.
  EXPECT_EQ(RegisteredPath(), Root + "/gone");
}

TEST_F(uQnReg, WithoutAModuleNameTheCurrentDirectoryIsTried) {
  // An empty module name sends the search to the current directory, here the folder holding the
  // marker.
  SetDesignModuleName(u"");
  AddMarker(Modules);
  ASSERT_TRUE(SetCurrentDir(FromUtf8(Modules)));
  LoadDesignPackage(&Host);
  EXPECT_EQ(RegisteredPath(), Modules + "/");

  // A module name too long for the buffer names no folder: the current
  // directory again, not a cut-off path.
  UnloadDesignPackage();
  RegisterPath(Root + "/gone");
  SetDesignModuleName(FromUtf8(Install + "/" + std::string(300, 'x') + ".bpl"));
  LoadDesignPackage(&Host);
  // The current directory is still Modules from the first half, which is why Modules is expected
  // again.
  EXPECT_EQ(RegisteredPath(), Modules + "/");
}

// An unopenable registry key throws with the library's message, leaves the package unloaded with
// no pages, and does not change the registered path, as the read after access is restored shows.
TEST_F(uQnReg, AKeyThatCannotBeOpenedStopsRegistration) {
  RegisterPath(Root + "/gone");
  PlaceModule(Modules);
  AddMarker(Modules);
  SetRegistryAccessDenied(true);
  try {
    LoadDesignPackage(&Host);
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), String(u"Can not open registry key by quarn!"));
  }
  EXPECT_FALSE(DesignPackageLoaded());
  EXPECT_TRUE(Pages().empty());
  SetRegistryAccessDenied(false);
  EXPECT_EQ(RegisteredPath(), Root + "/gone");
}

// ---------------------------------------------------------------------------
// Editors, on a form in the designer

class uQnRegEditors : public QnRegHost {
 protected:
  // Every editor test starts from a loaded package and a 300 by 200 page control created through
  // the designer on Form1, so the designer's naming and modified count apply to it.
  void SetUp() override {
    QnRegHost::SetUp();
    RegisterPath(Install);
    LoadDesignPackage(&Host);
    Form = new TForm(nullptr);
    Form->SetName(u"Form1");
    Designer = std::make_unique<TDesigner>(Form);
    PC = dynamic_cast<TQuarnPageControl*>(
        Designer->CreateComponent(TQuarnPageControl::StaticClass(), Form, TRect(0, 0, 300, 200)));
    ASSERT_NE(PC, nullptr);
  }
  void TearDown() override {
    // The designer is destroyed before the form it was made for, and both go before the host's own
    // teardown.
    Designer.reset();
    delete Form;
    QnRegHost::TearDown();
  }
  // A fresh editor for C bound to this test's designer; the caller owns it through the unique_ptr.
  std::unique_ptr<TComponentEditor> EditorOf(TComponent* C) { return GetComponentEditor(C, Designer.get()); }
  std::vector<std::string> SheetNames(TPageControl* P) {
    std::vector<std::string> r;
    for (Integer i = 0; i < P->PageCount(); ++i) r.push_back(ToUtf8(P->Pages(i)->Name()));
    return r;
  }

  // Form is owned by the fixture and deleted in TearDown; PC is owned by the form.
  TForm* Form = nullptr;
  std::unique_ptr<TDesigner> Designer;
  TQuarnPageControl* PC = nullptr;
};

TEST_F(uQnRegEditors, PageControlVerbsAddNamedSheetsOwnedByTheRoot) {
  auto ed = EditorOf(PC);
  ASSERT_EQ(ed->ClassType(), TQuarnPageControlEditor::StaticClass());
  EXPECT_EQ(ed->GetVerbCount(), 2);
  EXPECT_EQ(ed->GetVerb(0), String(u"New page"));
  EXPECT_EQ(ed->GetVerb(1), String(u"Delete page"));
  EXPECT_EQ(QnRegResString(65460), String(u"New page"));
  EXPECT_THROW(QnRegResString(65462), EArgumentException);

  const Integer modified = Designer->ModifiedCount();
  ed->ExecuteVerb(0);
  ed->ExecuteVerb(0);
  // New sheets are named after their class without the leading T, followed by the lowest unused
  // number.
  EXPECT_EQ(SheetNames(PC), (std::vector<std::string>{"QuarnTabSheet1", "QuarnTabSheet2"}));
  for (Integer i = 0; i < 2; ++i) {
    auto* s = dynamic_cast<TQuarnTabSheet*>(PC->Pages(i));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Caption(), s->Name());
    EXPECT_EQ(s->Owner(), Form);
    EXPECT_EQ(s->Parent(), PC);
  }
  // Each added sheet raises the designer's modified count by one.
  EXPECT_EQ(Designer->ModifiedCount(), modified + 2);

  // From a sheet: the sheet's page control gets the page.
  auto* first = dynamic_cast<TQuarnTabSheet*>(PC->Pages(0));
  auto sheetEd = EditorOf(first);
  // A sheet's editor is the page control's editor class and adds the page to the control that
  // holds the sheet.
  ASSERT_EQ(sheetEd->ClassType(), TQuarnPageControlEditor::StaticClass());
  sheetEd->ExecuteVerb(0);
  EXPECT_EQ(SheetNames(PC), (std::vector<std::string>{"QuarnTabSheet1", "QuarnTabSheet2", "QuarnTabSheet3"}));
}

TEST_F(uQnRegEditors, DeletePageFreesTheActivePageOnly) {
  auto ed = EditorOf(PC);
  // Nothing to delete: only the designer hears of it.
  const Integer modified = Designer->ModifiedCount();
  ed->ExecuteVerb(1);
  EXPECT_EQ(PC->PageCount(), 0);
  EXPECT_EQ(Designer->ModifiedCount(), modified + 1);

  // With three sheets and index 1 active, deletion must take exactly the second sheet and free it,
  // leaving the first and third.
  for (int i = 0; i < 3; ++i) ed->ExecuteVerb(0);
  PC->SetActivePageIndex(1);
  ed->ExecuteVerb(1);
  EXPECT_EQ(SheetNames(PC), (std::vector<std::string>{"QuarnTabSheet1", "QuarnTabSheet3"}));
  EXPECT_EQ(Form->FindComponent(u"QuarnTabSheet2"), nullptr);
  // The name is free again for the next new page.
  ed->ExecuteVerb(0);
  // The reused number is 2, the lowest free one, yet the new sheet is appended after the others.
  EXPECT_EQ(SheetNames(PC), (std::vector<std::string>{"QuarnTabSheet1", "QuarnTabSheet3", "QuarnTabSheet2"}));
}

// A sheet with no page control for a parent makes both verbs do nothing: no component is added or
// freed and the designer's count stays put.
TEST_F(uQnRegEditors, ASheetOfNoPageControlChangesNothing) {
  auto* loose = new TQuarnTabSheet(Form);
  loose->SetName(u"Loose");
  const Integer modified = Designer->ModifiedCount();
  const Integer owned = Form->ComponentCount();
  auto ed = EditorOf(loose);
  ed->ExecuteVerb(0);
  ed->ExecuteVerb(1);
  EXPECT_EQ(Form->ComponentCount(), owned);
  EXPECT_EQ(Designer->ModifiedCount(), modified);
  EXPECT_NE(Form->FindComponent(u"Loose"), nullptr);
}

// Every verb index, even 5, past the single verb, opens the standard collection editor on the
// toolbar's Items with add, delete and move allowed; the recording captures each opening.
TEST_F(uQnRegEditors, ToolbarVerbOpensTheCollectionEditorOnItems) {
  TCallRecording recording;
  auto* bar = Designer->CreateComponent(TQuarnToolbar::StaticClass(), Form, TRect());
  auto ed = EditorOf(bar);
  ASSERT_EQ(ed->ClassType(), TQuarnToolbarEditor::StaticClass());
  EXPECT_EQ(ed->GetVerbCount(), 1);
  EXPECT_EQ(ed->GetVerb(0), String(u"&Items Editor..."));
  ed->ExecuteVerb(0);
  ed->ExecuteVerb(5);  // any verb opens it
  auto calls = CollectionEditorCalls();
  ASSERT_EQ(calls.size(), 2u);
  for (const TCollectionEditorCall& c : calls) {
    EXPECT_EQ(c.Designer, Designer.get());
    EXPECT_EQ(c.EditorClass, TCollectionEditor::StaticClass());
    EXPECT_EQ(c.Component, bar);
    EXPECT_EQ(c.Collection, static_cast<TQuarnToolbar*>(bar)->Items());
    EXPECT_EQ(c.PropertyName, String(u"Items"));
    EXPECT_EQ(c.Options, (TColOptions{coAdd, coDelete, coMove}));
  }
}

}  // namespace
}  // namespace t_u_qn_reg_test
}  // namespace qnregtest
