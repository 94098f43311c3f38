// Alignment with margins, anchors, constraints and the CanResize veto.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "platform/user/Server.h"
#include "platform/vcl/ControlsInternal.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/ControlsTestSupport.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QN_T_LAYOUT_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QN_T_LAYOUT_ALLOCATION_HOOKS 1
#endif
#endif
#ifdef QN_T_LAYOUT_ALLOCATION_HOOKS
#include <sanitizer/allocator_interface.h>
#endif

namespace t_controls_layout_test {

using namespace vcl;
using namespace controlstest;

namespace {

class Platform_Controls_Layout : public ControlsTest, public ::testing::WithParamInterface<bool> {
 protected:
  // A child of the wanted kind (windowed when the parameter says so).
  TControl* Child(TWinControl* parent, TAlign align, Integer w, Integer h) {
    TControl* c = GetParam() ? static_cast<TControl*>(new TBox(nullptr)) : new TSpot(nullptr);
    c->SetBounds(0, 0, w, h);
    c->SetParent(parent);
    c->SetAlign(align);
    return c;
  }
  // The bounds as the window server has them, for windowed children.
  static TRect WindowBounds(TControl* c) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w || !w->HandleAllocated()) return c->BoundsRect();
    RECT r;
    GetWindowRect(w->Handle(), &r);
    MapWindowPoints(nullptr, GetParent(w->Handle()), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
};

TEST_P(Platform_Controls_Layout, AlignedChildrenShareTheClientAreaWithMargins) {
  HWND host = Host();
  auto* root = new TBox(nullptr);
  root->SetBounds(0, 0, 400, 300);
  root->SetParentWindow(host);
  TControl* top2 = Child(root, alNone, 10, 10);
  top2->SetTop(100);  // below top1 once both are aligned to the top
  top2->SetAlign(alTop);
  TControl* top1 = Child(root, alTop, 10, 30);
  top1->SetAlignWithMargins(true);
  TControl* bottom = Child(root, alBottom, 10, 20);
  TControl* left = Child(root, alLeft, 50, 10);
  left->Margins()->SetBounds(2, 2, 2, 2);
  left->SetAlignWithMargins(true);
  TControl* right = Child(root, alRight, 40, 10);
  TControl* client = Child(root, alClient, 10, 10);

  EXPECT_EQ(top1->BoundsRect(), Bounds(3, 3, 394, 30));
  EXPECT_EQ(top2->BoundsRect(), Bounds(0, 36, 400, 10));
  EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 280, 400, 20));
  EXPECT_EQ(left->BoundsRect(), Bounds(2, 48, 50, 230));
  EXPECT_EQ(right->BoundsRect(), Bounds(360, 46, 40, 234));
  EXPECT_EQ(client->BoundsRect(), Bounds(54, 46, 306, 234));

  root->SetBounds(0, 0, 500, 400);
  EXPECT_EQ(top1->BoundsRect(), Bounds(3, 3, 494, 30));
  EXPECT_EQ(top2->BoundsRect(), Bounds(0, 36, 500, 10));
  EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 380, 500, 20));
  EXPECT_EQ(left->BoundsRect(), Bounds(2, 48, 50, 330));
  EXPECT_EQ(right->BoundsRect(), Bounds(460, 46, 40, 334));
  EXPECT_EQ(client->BoundsRect(), Bounds(54, 46, 406, 334));
  for (TControl* c : {top1, top2, bottom, left, right, client}) EXPECT_EQ(WindowBounds(c), c->BoundsRect());

  // Hiding a bar gives its room to the client; margins changes apply at once.
  top2->Hide();
  EXPECT_EQ(client->BoundsRect(), Bounds(54, 36, 406, 344));
  top1->Margins()->SetBounds(0, 0, 0, 10);
  EXPECT_EQ(top1->BoundsRect(), Bounds(0, 0, 500, 30));
  EXPECT_EQ(client->BoundsRect(), Bounds(54, 40, 406, 340));
  delete root;
}

// Margins at the ends of the integer range on a parent of 6 x 2: the sums
// stop at the range's edge instead of wrapping round to a small or negative
// size (a button laid out 1 px wide on a 2-billion-pixel request).
TEST_P(Platform_Controls_Layout, ExtremeMarginsStopAtTheEdgeOfTheRange) {
  constexpr Integer lo = std::numeric_limits<Integer>::min(), hi = std::numeric_limits<Integer>::max();
  struct TRow {
    TAlign Align;
    Integer L, T, R, B;
    Integer Left, Top, Width, Height;
  };
  const TRow rows[] = {
      {alTop, 0, 0, lo, 0, 0, 0, hi, 10},
      {alTop, hi, hi, 0, 0, hi, hi, 0, 10},
      {alLeft, hi, 0, 0, 0, hi, 0, 10, 2},
      {alBottom, 0, lo, 0, lo, 0, hi - 7, 6, 10},
      {alRight, 0, 0, lo, 0, hi - 3, 0, 10, 2},
      {alClient, hi, hi, hi, hi, hi, hi, 0, 0},
      {alClient, lo, lo, lo, lo, lo, lo, hi, hi},
  };
  for (const TRow& row : rows) {
    auto* root = new TBox(nullptr);
    root->SetBounds(0, 0, 6, 2);
    TControl* c = Child(root, alNone, 10, 10);
    c->Margins()->SetBounds(row.L, row.T, row.R, row.B);
    c->SetAlignWithMargins(true);
    c->SetAlign(row.Align);
    SCOPED_TRACE(int(row.Align));
    EXPECT_EQ(c->Left(), row.Left);
    EXPECT_EQ(c->Top(), row.Top);
    EXPECT_EQ(c->Width(), row.Width);
    EXPECT_EQ(c->Height(), row.Height);
    delete root;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Platform_Controls_Layout, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Windowed" : "Windowless"; });

}  // namespace

namespace {

class Platform_Controls_Anchors : public ControlsTest {};

TEST_F(Platform_Controls_Anchors, AnchoredControlsKeepTheirDistancesWhenTheParentResizes) {
  HWND host = Host(0, 0, 800, 600);
  auto* root = new TBox(nullptr);
  root->SetBounds(0, 0, 400, 300);
  root->SetParentWindow(host);
  auto make = [&](TAnchors a, TRect r, bool windowed) {
    TControl* c = windowed ? static_cast<TControl*>(new TBox(root)) : new TSpot(root);
    c->SetBoundsRect(r);
    c->SetParent(root);
    c->SetAnchors(a);
    return c;
  };
  TControl* corner = make({akRight, akBottom}, Bounds(300, 250, 80, 30), true);
  TControl* stretch = make({akLeft, akTop, akRight}, Bounds(10, 10, 380, 20), false);
  TControl* centred = make({}, Bounds(180, 135, 40, 30), false);
  TControl* all = make({akLeft, akTop, akRight, akBottom}, Bounds(20, 40, 100, 100), true);
  TControl* plain = make({akLeft, akTop}, Bounds(5, 200, 10, 10), false);

  root->SetBounds(0, 0, 500, 350);
  EXPECT_EQ(corner->BoundsRect(), Bounds(400, 300, 80, 30));
  EXPECT_EQ(stretch->BoundsRect(), Bounds(10, 10, 480, 20));
  // Centred: the centre keeps its proportional place.
  EXPECT_EQ(centred->BoundsRect(), Bounds(230, 160, 40, 30));
  EXPECT_EQ(all->BoundsRect(), Bounds(20, 40, 200, 150));
  EXPECT_EQ(plain->BoundsRect(), Bounds(5, 200, 10, 10));

  // Back to the first size: everything returns.
  root->SetBounds(0, 0, 400, 300);
  EXPECT_EQ(corner->BoundsRect(), Bounds(300, 250, 80, 30));
  EXPECT_EQ(stretch->BoundsRect(), Bounds(10, 10, 380, 20));
  EXPECT_EQ(centred->BoundsRect(), Bounds(180, 135, 40, 30));
  EXPECT_EQ(all->BoundsRect(), Bounds(20, 40, 100, 100));

  // Moving an anchored control makes its new place the rule.
  corner->SetLeft(200);
  root->SetBounds(0, 0, 450, 300);
  EXPECT_EQ(corner->BoundsRect(), Bounds(250, 250, 80, 30));

  // A control that fits its width to its content while the parent has
  // another size (a link sizing itself to its text at each paint), over a
  // walk of sizes: the direction the fit leaves alone keeps its rule, so
  // every control is back where it was when the parent is.
  root->SetBounds(0, 0, 400, 300);
  TControl* fit = make({akLeft, akRight}, Bounds(200, 10, 84, 13), false);
  TControl* fitCentred = make({}, Bounds(50, 77, 84, 13), true);
  TControl* fitBottom = make({akRight, akBottom}, Bounds(250, 200, 84, 13), false);
  const TRect first[] = {fit->BoundsRect(), fitCentred->BoundsRect(), fitBottom->BoundsRect()};
  for (Integer i = 0; i < 12; ++i) {
    root->SetBounds(0, 0, 330 + i * 37 % 160, 170 + i * 53 % 230);
    for (TControl* c : {fit, fitCentred, fitBottom}) c->SetWidth(84);
  }
  root->SetBounds(0, 0, 400, 300);
  for (TControl* c : {fit, fitCentred, fitBottom}) c->SetWidth(84);
  EXPECT_EQ(fit->BoundsRect(), first[0]);
  EXPECT_EQ(fitCentred->BoundsRect(), first[1]);
  EXPECT_EQ(fitBottom->BoundsRect(), first[2]);

  // Labels fitting a longer caption while the parent is larger (a form
  // maximised), then squeezed to nothing and brought back: each shows its
  // caption whole where it was, by the side its text keeps (the right edge
  // for right-justified text). Between two anchors the fitted size is the
  // one at the size the rules were taken at.
  struct TLabelRow {
    TAnchors Anchors;
    TAlignment Alignment;
  };
  const TLabelRow labelRows[] = {
      {{akLeft, akTop, akRight, akBottom}, taLeftJustify},
      {{akLeft, akRight}, taRightJustify},
      {{akRight, akBottom}, taLeftJustify},
      {{}, taLeftJustify},
  };
  const String longer = u"Open the whole page now";
  auto* measure = new TLabel(root);
  measure->SetCaption(longer);
  const TPoint fitted(measure->Width(), measure->Height());
  std::vector<std::pair<TLabel*, TRect>> labels;
  for (const TLabelRow& row : labelRows) {
    auto* l = new TLabel(root);
    l->SetAlignment(row.Alignment);
    l->SetCaption(u"Open");
    l->SetBounds(150, 60 + 40 * Integer(labels.size()), 10, 10);
    l->SetParent(root);
    l->SetAnchors(row.Anchors);
    labels.emplace_back(l, l->BoundsRect());
  }
  root->SetBounds(0, 0, 700, 500);
  for (auto [l, was] : labels) l->SetCaption(longer);
  root->SetBounds(0, 0, 0, 0);
  root->SetBounds(0, 0, 550, 350);
  root->SetBounds(0, 0, 400, 300);
  for (size_t i = 0; i < labels.size(); ++i) {
    auto [l, was] = labels[i];
    const Integer left = labelRows[i].Alignment == taRightJustify ? was.Right - fitted.X : was.Left;
    EXPECT_EQ(l->BoundsRect(), Bounds(left, was.Top, fitted.X, fitted.Y)) << "row " << i;
  }
  delete root;
}

#ifdef QN_T_LAYOUT_ALLOCATION_HOOKS
std::atomic<size_t> gAllocations{0};
void CountAllocation(const volatile void*, size_t) { gAllocations.fetch_add(1, std::memory_order_relaxed); }
void IgnoreFree(const volatile void*) {}
#endif

// What a shown form of N windowed children, the first 100 anchored to its
// right and bottom, costs to be resized and repainted: the heap allocations
// of the moves, the exposed areas and the paints (counted by the
// sanitizer's allocation hook; -1 where no sanitizer counts), and the
// windows the server's searches looked at.
struct ResizeCost {
  long long Allocations = -1;
  Int64 Visits = 0;
};

ResizeCost CostOfAResize(Integer N) {
  ResizeCost cost;
#ifdef QN_T_LAYOUT_ALLOCATION_HOOKS
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree) != 0;
#else
  const bool installed = false;
#endif
  auto form = std::make_unique<TForm>(nullptr);
  form->SetPosition(poDesigned);
  form->SetBounds(0, 0, 800, 600);
  form->DisableAlign();
  // The moving ones in two rows at the top, the others in rows below where
  // the moves take them: every size has the same overlaps, none.
  for (Integer i = 0; i < N; ++i) {
    auto* c = new TBox(form.get());
    const Integer k = i < 100 ? i : i - 100;
    c->SetBounds(k % 90 * 8, (i < 100 ? 0 : 100) + k / 90 % 50 * 8, 6, 6);
    c->SetParent(form.get());
    if (i < 100) c->SetAnchors(TAnchors{akRight, akBottom});
  }
  form->EnableAlign();
  form->Show();
  // Every first paint done (a pump stops after a thousand messages).
  while (usertest::Pump() > 0) {
  }
#ifdef QN_T_LAYOUT_ALLOCATION_HOOKS
  const size_t before = gAllocations.load();
#endif
  server::WindowWork() = {};
  form->SetBounds(0, 0, 840, 630);
  while (usertest::Pump() > 0) {
  }
  cost.Visits = server::WindowWork().Visits;
#ifdef QN_T_LAYOUT_ALLOCATION_HOOKS
  if (installed) cost.Allocations = (long long)(gAllocations.load() - before);
#endif
  (void)installed;
  EXPECT_EQ(form->Controls(0)->Left(), 40);
  return cost;
}

// A resize costs what it moves: 100 children moved among 3,000 take about
// the allocations of 100 among 300, where each move once walked every
// sibling with a region made for each, and free controls were sorted by
// insertion; a child held in place costs the server's searches a look or
// two (the form's own repaint cuts it out), where each move, each exposed
// area and each search for the next paint once looked at every sibling.
TEST_F(Platform_Controls_Anchors, AResizeCostsWhatItMovesNotWhatItHolds) {
  const ResizeCost few = CostOfAResize(300), many = CostOfAResize(3000);
  EXPECT_LT(many.Visits - few.Visits, 4 * (3000 - 300)) << few.Visits << " windows looked at among 300, " << many.Visits
                                                        << " among 3000";
  if (few.Allocations < 0) GTEST_SKIP() << "no sanitizer allocation hook in this build";
  EXPECT_GT(few.Allocations, 100);
  EXPECT_LT(many.Allocations, few.Allocations + few.Allocations / 4)
      << few.Allocations << " allocations among 300, " << many.Allocations << " among 3000";
}

// A windowed control that shows its parent through itself, as a skinned
// one does: each of its paints has the parent paint the picture under it.
class TSeeThrough : public TCustomControl {
  QN_CLASS(TSeeThrough, TCustomControl)
 public:
  explicit TSeeThrough(TComponent* AOwner) : TCustomControl(AOwner) {}

 protected:
  void Paint() override {
    HDC dc = Canvas()->Handle();
    const int saved = SaveDC(dc);
    OffsetViewportOrgEx(dc, -Left(), -Top(), nullptr);
    Parent()->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    RestoreDC(dc, saved);
  }
};

// What the repaint of a resize costs on a shown form of N controls of six
// kinds in rows (windowless labels, edits, list boxes, panels, check boxes
// and see-through controls), all anchored to its right and bottom, about
// 150 of them showing: the paints the window server hands out, and the
// children those paints looked at.
std::pair<Int64, Int64> RepaintOfAResize(Integer N) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetPosition(poDesigned);
  form->SetBounds(0, 0, 400, 300);
  form->DisableAlign();
  for (Integer i = 0; i < N; ++i) {
    TControl* c = nullptr;
    switch (i % 6) {
      case 0: c = new TLabel(form.get()); break;
      case 1: c = new TEdit(form.get()); break;
      case 2: c = new TListBox(form.get()); break;
      case 3: c = new TPanel(form.get()); break;
      case 4: c = new TCheckBox(form.get()); break;
      default: c = new TSeeThrough(form.get()); break;
    }
    c->SetBounds(i % 10 * 40, i / 10 * 20, 36, 18);
    c->SetParent(form.get());
    c->SetAnchors(TAnchors{akRight, akBottom});
  }
  form->EnableAlign();
  form->Show();
  while (usertest::Pump() > 0) {
  }
  server::WindowWork() = {};
  controls_detail::ControlWork() = {};
  form->SetBounds(0, 0, 440, 330);
  while (usertest::Pump() > 0) {
  }
  EXPECT_EQ(form->Controls(0)->Left(), 40);
  return {server::WindowWork().Paints, controls_detail::ControlWork().Looks};
}

// A resize repaints what shows: among 1,800 controls of mixed kinds about
// what among 360, where every moved window was painted, those beyond the
// form's edges too, and each see-through control's picture of the form
// walked all the form's windowless children.
TEST_F(Platform_Controls_Anchors, AResizeAmongManyKindsRepaintsWhatShows) {
  const auto [fewPaints, fewLooks] = RepaintOfAResize(360);
  const auto [manyPaints, manyLooks] = RepaintOfAResize(1800);
  EXPECT_GT(fewPaints, 100);
  EXPECT_LT(manyPaints, fewPaints + 20) << fewPaints << " paints among 360, " << manyPaints << " among 1800";
  EXPECT_LT(manyLooks, fewLooks + fewLooks / 4) << fewLooks << " children looked at among 360, " << manyLooks
                                                << " among 1800";
}

class Platform_Controls_Constraints : public ControlsTest {};

TEST_F(Platform_Controls_Constraints, ConstraintsClampAndCanResizeVetoes) {
  auto* root = new TBox(nullptr);
  root->SetBounds(0, 0, 400, 300);
  auto* c = new TSpot(root);
  c->SetParent(root);
  c->Constraints()->SetMinWidth(50);
  c->Constraints()->SetMaxWidth(100);
  c->Constraints()->SetMinHeight(20);
  c->Constraints()->SetMaxHeight(60);
  c->SetBounds(5, 6, 10, 200);
  EXPECT_EQ(c->BoundsRect(), Bounds(5, 6, 50, 60));
  c->SetBounds(5, 6, 70, 30);
  EXPECT_EQ(c->BoundsRect(), Bounds(5, 6, 70, 30));
  // Tightening a constraint applies it to the present size.
  c->Constraints()->SetMaxWidth(60);
  EXPECT_EQ(c->Width(), 60);
  // A maximum below the minimum takes the minimum with it.
  c->Constraints()->SetMaxHeight(10);
  EXPECT_EQ(c->Constraints()->MinHeight(), 10);
  EXPECT_EQ(c->Height(), 10);

  // OnConstrainedResize may change the limits for this one resize.
  c->SetOnConstrainedResize([](TObject*, Integer& minW, Integer&, Integer& maxW, Integer&) {
    minW = 0;
    maxW = 500;
  });
  c->SetWidth(300);
  EXPECT_EQ(c->Width(), 300);
  c->SetOnConstrainedResize(nullptr);

  // CanResize: a veto leaves size and place alone; a handler may also
  // change the size asked for.
  int asked = 0;
  c->Constraints()->SetMaxWidth(0);
  c->SetOnCanResize([&](TObject*, Integer& w, Integer& h, bool& ok) {
    ++asked;
    if (w > 150) ok = false;
    w = w / 10 * 10;
  });
  TRect before = c->BoundsRect();
  c->SetBounds(1, 2, 200, 40);
  EXPECT_EQ(c->BoundsRect(), before);
  c->SetBounds(1, 2, 128, 40);
  EXPECT_EQ(c->BoundsRect(), Bounds(1, 2, 120, 10));  // MaxHeight 10 still holds
  EXPECT_GE(asked, 2);
  delete root;
}

TEST_F(Platform_Controls_Constraints, AlignedControlsThatCannotTakeTheirShareStayAtTheirEdge) {
  auto* root = new TBox(nullptr);
  root->SetBounds(0, 0, 400, 300);
  auto* right = new TSpot(root);
  right->SetParent(root);
  right->SetWidth(200);
  right->Constraints()->SetMaxWidth(100);
  right->SetAlign(alRight);
  auto* bottom = new TSpot(root);
  bottom->SetParent(root);
  bottom->SetHeight(40);
  bottom->SetAlign(alBottom);
  auto* client = new TSpot(root);
  client->SetParent(root);
  client->SetAlign(alClient);
  client->Constraints()->SetMaxHeight(100);

  // Bottom bars are placed before right ones; the right one takes 100 of
  // its 200 and sits at the right edge; the client is what is left.
  EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 260, 400, 40));
  EXPECT_EQ(right->BoundsRect(), Bounds(300, 0, 100, 260));
  EXPECT_EQ(client->BoundsRect(), Bounds(0, 0, 300, 100));

  // The bottom bar refuses a new width but still follows the bottom edge.
  bottom->SetOnCanResize([&](TObject*, Integer& w, Integer& h, bool& ok) { ok = w == 400; });
  root->SetBounds(0, 0, 500, 350);
  EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 310, 400, 40));
  EXPECT_EQ(right->BoundsRect(), Bounds(400, 0, 100, 310));
  EXPECT_EQ(client->BoundsRect(), Bounds(0, 0, 400, 100));
  delete root;
}

}  // namespace

namespace {

// Random aligned children against a plain reference: bars take their outer
// size (control plus margins) from the edges in the order top, bottom,
// left, right; the client control gets what is left; nothing overlaps.
TEST(Platform_Controls_AlignProperty, RandomLayoutsMatchTheReference) {
  std::mt19937 rng(20261207);
  auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 200; ++round) {
    auto* root = new TBox(nullptr);
    int W = rnd(300, 600), H = rnd(300, 600);
    root->SetBounds(0, 0, W, H);
    struct Kid {
      TControl* C;
      TAlign A;
    };
    std::vector<Kid> kids;
    int n = rnd(1, 8);
    bool client = false;
    for (int i = 0; i < n; ++i) {
      TAlign a = static_cast<TAlign>(rnd(1, 5));
      if (a == alClient && client) a = alTop;
      client |= a == alClient;
      TControl* c = rnd(0, 1) ? static_cast<TControl*>(new TBox(nullptr)) : new TSpot(nullptr);
      c->SetBounds(0, 0, rnd(5, 30), rnd(5, 30));
      if (rnd(0, 1)) {
        c->Margins()->SetBounds(rnd(0, 5), rnd(0, 5), rnd(0, 5), rnd(0, 5));
        c->SetAlignWithMargins(true);
      }
      c->SetParent(root);
      c->SetAlign(a);
      kids.push_back({c, a});
    }
    // Shuffle the parent's size after the fact: the layout must follow.
    W = rnd(300, 600);
    H = rnd(300, 600);
    root->SetBounds(0, 0, W, H);

    auto outer = [](TControl* c) {
      TMargins* m = c->Margins();
      return Bounds(m->ControlLeft(), m->ControlTop(), m->ControlWidth(), m->ControlHeight());
    };
    // The reference: stacking order within one kind is their order on screen.
    TRect R(0, 0, W, H);
    for (TAlign a : {alTop, alBottom, alLeft, alRight}) {
      std::vector<TControl*> same;
      for (auto& k : kids)
        if (k.A == a) same.push_back(k.C);
      std::sort(same.begin(), same.end(), [&](TControl* x, TControl* y) {
        switch (a) {
          case alTop: return outer(x).Top < outer(y).Top;
          case alBottom: return outer(x).Bottom > outer(y).Bottom;
          case alLeft: return outer(x).Left < outer(y).Left;
          default: return outer(x).Right > outer(y).Right;
        }
      });
      for (TControl* c : same) {
        TRect o = outer(c);
        TRect want;
        switch (a) {
          case alTop: want = Bounds(R.Left, R.Top, R.Width(), o.Height()); R.Top += o.Height(); break;
          case alBottom: want = Bounds(R.Left, R.Bottom - o.Height(), R.Width(), o.Height()); R.Bottom -= o.Height(); break;
          case alLeft: want = Bounds(R.Left, R.Top, o.Width(), R.Height()); R.Left += o.Width(); break;
          default: want = Bounds(R.Right - o.Width(), R.Top, o.Width(), R.Height()); R.Right -= o.Width(); break;
        }
        ASSERT_EQ(o, want) << "round " << round << " align " << int(a);
      }
    }
    for (auto& k : kids) {
      if (k.A == alClient) {
        ASSERT_EQ(outer(k.C), R) << "round " << round;
      }
    }
    for (size_t i = 0; i < kids.size(); ++i)
      for (size_t j = i + 1; j < kids.size(); ++j) {
        TRect x;
        ASSERT_FALSE(IntersectRect(x, outer(kids[i].C), outer(kids[j].C))) << "round " << round;
      }
    delete root;
  }
}

}  // namespace

}  // namespace t_controls_layout_test
