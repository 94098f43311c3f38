// Random operation sequences on two string trees, checked after every step
// against a plain model (tests/treeview/LazyTreeModelCheck.h). A failing
// sequence is shrunk to a shortest one that still fails (delta debugging
// over the steps), which the failure prints. The fuzz target
// tree_model_ops explores further sequences in CI.
#include <gtest/gtest.h>

#include <random>

#include "tests/treeview/LazyTreeModelCheck.h"

namespace {

using treemodel::TOp;

std::vector<TOp> Sequence(uint32_t Seed, size_t Length) {
  std::mt19937 rng(Seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<TOp> ops;
  for (size_t i = 0; i < Length; ++i) {
    TOp op{treemodel::KindOf(uint8_t(byte(rng))), uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng))};
    // A tree grows before much else can happen to it.
    if (i < Length / 4 && byte(rng) % 2) op.Kind = byte(rng) % 2 ? treemodel::okAdd : treemodel::okInsert;
    ops.push_back(op);
  }
  return ops;
}

// Removes runs of steps while the rest still fails: halves, then quarters,
// down to single steps, so no single step of the result can be left out.
template <class Fails>
std::vector<TOp> Shrink(std::vector<TOp> Ops, Fails&& StillFails) {
  size_t parts = 2;
  while (Ops.size() >= 2) {
    const size_t chunk = Ops.size() / parts;
    bool reduced = false;
    for (size_t i = 0; i < parts && !reduced; ++i) {
      std::vector<TOp> rest(Ops.begin(), Ops.begin() + std::ptrdiff_t(i * chunk));
      rest.insert(rest.end(), Ops.begin() + std::ptrdiff_t(i + 1 == parts ? Ops.size() : (i + 1) * chunk), Ops.end());
      if (StillFails(rest)) {
        Ops = std::move(rest);
        parts = std::max<size_t>(parts - 1, 2);
        reduced = true;
      }
    }
    if (reduced) continue;
    if (parts >= Ops.size()) break;
    parts = std::min(Ops.size(), parts * 2);
  }
  return Ops;
}

std::string RunFresh(const std::vector<TOp>& Ops) {
  treemodel::THarness harness;
  return harness.Run(Ops);
}

TEST(LazyTrees_qn_Model, RandomSequencesAgreeWithTheModel) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::vector<TOp> ops = Sequence(seed, 120);
    std::string error = RunFresh(ops);
    if (error.empty()) continue;
    std::vector<TOp> shortest = Shrink(ops, [](const std::vector<TOp>& o) { return !RunFresh(o).empty(); });
    ADD_FAILURE() << "seed " << seed << ": " << error << "\nshortest failing sequence (" << shortest.size()
                  << " steps): " << treemodel::Describe(shortest) << "\n  " << RunFresh(shortest);
  }
}

TEST(LazyTrees_qn_Model, ShrinkingKeepsOnlyTheStepsThatFail) {
  // Fails when a Hide comes somewhere after a Filter: one of each remains.
  auto fails = [](const std::vector<TOp>& o) {
    bool filtered = false;
    for (const TOp& op : o) {
      if (op.Kind == treemodel::okFilter) filtered = true;
      if (op.Kind == treemodel::okHide && filtered) return true;
    }
    return false;
  };
  std::vector<TOp> ops = Sequence(7, 64);
  ops.insert(ops.begin() + 5, TOp{treemodel::okFilter, 1, 2, 3});
  ops.push_back(TOp{treemodel::okHide, 4, 5, 6});
  std::vector<TOp> shortest = Shrink(ops, fails);
  ASSERT_EQ(shortest.size(), 2u) << treemodel::Describe(shortest);
  EXPECT_EQ(shortest[0].Kind, treemodel::okFilter);
  EXPECT_EQ(shortest[1].Kind, treemodel::okHide);
}

}  // namespace
