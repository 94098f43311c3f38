// Bytes as a sequence of operations on two string trees (four bytes a
// step: the operation, two nodes, the tree, mode and flag), checked after
// every step against a plain model of the nodes and their states
// (tests/treeview/LazyTreeModelCheck.h). A disagreement prints the step and
// the sequence and aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "package/Quarn.h"
#include "tests/treeview/LazyTreeModelCheck.h"

namespace {
// One pair of trees for the whole run, emptied before each input: the font
// machinery the trees' windows bring up stays with them, and goes, with
// the package's units after it, at the end.
treemodel::THarness* GHarness = nullptr;

void SetUpOnce() {
  static const bool done = [] {
    qn::Initialize();
    std::atexit([] { qn::Finalize(); });
    GHarness = new treemodel::THarness;
    std::atexit([] { delete GHarness; });
    return true;
  }();
  (void)done;
}
}  // namespace

// A first sequence that adds and measures rows in both trees, before any
// input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetUpOnce();
  const uint8_t warm[] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1};
  GHarness->Run(treemodel::Decode(warm, sizeof warm));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  SetUpOnce();
  // Long sequences say no more than short ones and cost the square of
  // their length.
  if (Size > 4 * 160) Size = 4 * 160;
  std::vector<treemodel::TOp> ops = treemodel::Decode(Data, Size);
  std::string error = GHarness->Run(ops);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\nsequence: %s\n", error.c_str(), treemodel::Describe(ops).c_str());
    std::abort();
  }
  return 0;
}
