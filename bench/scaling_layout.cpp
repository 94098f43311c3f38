// Rows of the scaling benchmark over layout: a shown form of N panels
// resized, with 100 of them anchored to its right and bottom edges (the
// others stay where they are), and with all of them anchored. A resize
// costs what it moves: the first row grows little from N to 10 N, the
// second about ten times. A form of many kinds of controls in rows, all
// anchored alike or each by its place (those moved then overlapping those
// that stay), shows about the same 540 at every size: its resize moves
// every control, and its repaint costs what shows.
#include <memory>

#include "bench/Scaling.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "skin/controls/uQuarnButton.h"
#include "skin/controls/uQuarnEdit.h"
#include "skin/controls/uQuarnLabel.h"

using namespace vcl;

namespace {

void Pump() { Application->ProcessMessages(); }

// A form of 800 x 600 for controls to be added to, its alignment held.
std::unique_ptr<TForm> NewForm() {
  auto f = std::make_unique<TForm>(nullptr);
  f->SetPosition(poDesigned);
  f->SetBounds(20, 20, 800, 600);
  f->DisableAlign();
  return f;
}

// The form with its controls shown, then grown by 40 x 30 pixels once, timed.
double GrownOnce(TForm* f) {
  f->EnableAlign();
  f->Show();
  Pump();
  return Seconds([&] {
    f->SetBounds(20, 20, 840, 630);
    Pump();
  });
}

// A shown form of N small panels, the first Moving of them anchored to the
// right and bottom, grown once.
double Resize(int N, int Moving) {
  auto f = NewForm();
  for (int i = 0; i < N; ++i) {
    auto* p = new TPanel(f.get());
    p->SetBounds(i % 97 * 8, i / 97 % 70 * 8, 6, 6);
    p->SetParent(f.get());
    if (i < Moving) p->SetAnchors(TAnchors{akRight, akBottom});
  }
  return GrownOnce(f.get());
}

// One control of the I-th of eight kinds: the host's windowless label,
// edit, list box, panel and check box, and skinned labels, buttons and
// edits.
TControl* Mixed(int I, TComponent* Owner) {
  switch (I % 8) {
    case 0: return new TLabel(Owner);
    case 1: return new TEdit(Owner);
    case 2: return new TListBox(Owner);
    case 3: return new TPanel(Owner);
    case 4: return new TCheckBox(Owner);
    case 5: return new qn::TQuarnLabel(Owner);
    case 6: return new qn::TQuarnButton(Owner);
    default: return new qn::TQuarnEdit(Owner);
  }
}

// N controls of the eight kinds in rows of 18, 540 of them on the form's
// 800 x 600, each anchored to the right and bottom or, with Anchors, to a
// side or two picked by its place, grown once.
double ResizeMixed(int N, bool Anchors) {
  auto f = NewForm();
  const TAnchors kinds[] = {{akRight, akBottom}, {akLeft, akTop}, {akTop, akRight}, {akLeft, akBottom}};
  for (int i = 0; i < N; ++i) {
    TControl* c = Mixed(i, f.get());
    c->SetBounds(i % 18 * 44, i / 18 * 20, 40, 18);
    c->SetParent(f.get());
    c->SetAnchors(Anchors ? kinds[i * 7 % 4] : TAnchors{akRight, akBottom});
  }
  return GrownOnce(f.get());
}

}  // namespace

void AddLayoutRows(std::vector<ScalingRow>& Rows) {
  Rows.push_back({"form-resize-100-anchored", 1000, [](int N) { return Resize(N, 100); }});
  Rows.push_back({"form-resize-all-anchored", 1000, [](int N) { return Resize(N, N); }});
  Rows.push_back({"form-resize-mixed-classes", 1000, [](int N) { return ResizeMixed(N, false); }});
  Rows.push_back({"form-resize-mixed-anchors", 1000, [](int N) { return ResizeMixed(N, true); }});
}
