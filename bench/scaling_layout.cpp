// Rows of the scaling benchmark over layout: a shown form of N panels
// resized, with 100 of them anchored to its right and bottom edges (the
// others stay where they are), and with all of them anchored. A resize
// costs what it moves: the first row grows little from N to 10 N, the
// second about ten times.
#include <memory>

#include "bench/Scaling.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

using namespace vcl;

namespace {

void Pump() { Application->ProcessMessages(); }

// A shown form of N small panels, the first Moving of them anchored to the
// right and bottom; the form is grown by 40 x 30 pixels once, timed.
double Resize(int N, int Moving) {
  auto f = std::make_unique<TForm>(nullptr);
  f->SetPosition(poDesigned);
  f->SetBounds(20, 20, 800, 600);
  f->DisableAlign();
  for (int i = 0; i < N; ++i) {
    auto* p = new TPanel(f.get());
    p->SetBounds(i % 97 * 8, i / 97 % 70 * 8, 6, 6);
    p->SetParent(f.get());
    if (i < Moving) p->SetAnchors(TAnchors{akRight, akBottom});
  }
  f->EnableAlign();
  f->Show();
  Pump();
  return Seconds([&] {
    f->SetBounds(20, 20, 840, 630);
    Pump();
  });
}

}  // namespace

void AddLayoutRows(std::vector<ScalingRow>& Rows) {
  Rows.push_back({"form-resize-100-anchored", 1000, [](int N) { return Resize(N, 100); }});
  Rows.push_back({"form-resize-all-anchored", 1000, [](int N) { return Resize(N, N); }});
}
