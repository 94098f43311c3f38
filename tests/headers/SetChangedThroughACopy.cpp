// A set a getter hands out is a copy: changing it in place must not compile,
// for each way a set is changed. QN_CASE picks the line; case 0 is the
// read, change and give back that a program writes instead, and compiles.
// (tests/CMakeLists.txt expects the assertion's text for the others.)
#include "treeview/uQuarnLazyTree.h"

void Change(qn::TQuarnLazyStringTree* tree) {
  using namespace qn;
#if QN_CASE == 0
  TVTHeaderOptions options = tree->Header()->Options();
  options.Include(hoVisible);
  options += hoAutoResize;
  tree->Header()->SetOptions(options);
  TVTSelectionOptions selection = tree->TreeOptions()->SelectionOptions();
  selection.Include(toExtendedFocus).Exclude(toMultiSelect);
  tree->TreeOptions()->SetSelectionOptions(selection);
#elif QN_CASE == 1
  tree->Header()->Options().Include(hoVisible);
#elif QN_CASE == 2
  tree->TreeOptions()->SelectionOptions().Exclude(toExtendedFocus);
#elif QN_CASE == 3
  tree->TreeOptions()->StringOptions() += toSaveCaptions;
#elif QN_CASE == 4
  tree->Header()->Columns()->Items(0)->Options() -= coVisible;
#elif QN_CASE == 5
  tree->TreeOptions()->AnimationOptions() *= TVTAnimationOptions();
#elif QN_CASE == 6
  tree->TreeOptions()->AutoOptions().Exclude(toAutoSort);
#elif QN_CASE == 7
  tree->TreeOptions()->MiscOptions().Include(toEditable);
#elif QN_CASE == 8
  tree->TreeOptions()->PaintOptions() += toShowHorzGridLines;
#endif
}
