// Rows of the scaling benchmark over text: the skinned edits' caret in a long
// text, memo lines (the host's memo, the skinned memo and the memo host; on
// a shown form, one by one, each shown),
// sorting the host's list box and combo box, and text rendering.
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/Scaling.h"
#include "graphics/raster/Pix32_qn.h"
#include "platform/classes/FormText.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "skin/controls/uQuarnEdit.h"
#include "skin/controls/uQuarnMemo.h"
#include "skin/controls/uQuarnSearchEdit.h"

using namespace qn;

namespace {

void Pump() { Application->ProcessMessages(); }

// A shown form to put one control on, freed with what it holds.
std::unique_ptr<TForm> NewForm(Integer Width = 600, Integer Height = 400) {
  auto f = std::make_unique<TForm>(nullptr);
  f->SetPosition(poDesigned);
  f->SetBounds(40, 40, Width, Height);
  f->Show();
  Pump();
  return f;
}

String Words(int Chars) {
  static const String kWords = u"lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod ";
  String s;
  s.reserve(size_t(Chars));
  while (int(s.size()) < Chars) s += kWords;
  s.resize(size_t(Chars));
  return s;
}

// End in a long text of a skinned edit, or characters typed after it.
template <class E>
double EditRow(int Chars, bool Typing) {
  auto form = NewForm();
  auto* e = new E(form.get());
  e->SetParent(form.get());
  e->SetBounds(10, 10, 240, 26);
  e->SetText(Words(Chars));
  e->SetFocus();
  Pump();
  const HWND h = e->Handle();
  if (Typing) {
    SendMessageW(h, WM_KEYDOWN, VK_END, 0);
    Pump();
  }
  return Seconds([&] {
    if (Typing) {
      for (Char c : String(u"typed after it")) SendMessageW(h, WM_CHAR, WPARAM(c), 0);
    } else {
      SendMessageW(h, WM_KEYDOWN, VK_END, 0);
    }
    Pump();
  });
}

enum class TMemoWay { Add, AddInUpdate, CommaText, AddWithoutWindow };

// Lines.Add one by one (inside an update too) and CommaText on a memo with a
// window, and Lines.Add on one that has none: the host's TMemo (Kind 0),
// TQuarnMemo (1), a TQuarnMemoEx's (2).
double MemoRow(int Kind, TMemoWay Way, int Lines) {
  auto form = NewForm();
  TWinControl* parent = Way == TMemoWay::AddWithoutWindow ? nullptr : form.get();
  TCustomMemo* m;
  if (Kind == 2) {
    auto* ex = new TQuarnMemoEx(form.get());
    ex->SetParent(parent);
    ex->SetBounds(10, 10, 300, 200);
    m = ex->Memo();
  } else {
    m = Kind == 0 ? static_cast<TCustomMemo*>(new TMemo(form.get())) : new TQuarnMemo(form.get());
    m->SetParent(parent);
    m->SetBounds(10, 10, 300, 200);
  }
  if (parent) m->HandleNeeded();
  Pump();
  std::vector<String> lines;
  String comma;
  for (int i = 0; i < Lines; ++i) {
    lines.push_back(u"Line " + IntToStr(i) + u" of the memo");
    comma += (i ? u",\"" : u"\"") + lines.back() + u"\"";
  }
  return Seconds([&] {
    if (Way == TMemoWay::CommaText) {
      m->Lines()->SetCommaText(comma);
    } else {
      if (Way == TMemoWay::AddInUpdate) m->Lines()->BeginUpdate();
      for (const String& l : lines) m->Lines()->Add(l);
      if (Way == TMemoWay::AddInUpdate) m->Lines()->EndUpdate();
    }
    Pump();
  });
}

// Lines added one by one to a 500 x 420 skinned memo (Kind 1) or memo
// host's memo (2) on a shown form, the messages they bring handled after
// each, as a program's log window shows them: each line repaints the memo
// whole.
double MemoShownRow(int Kind, int Lines) {
  auto form = NewForm(560, 500);
  TCustomMemo* m;
  if (Kind == 2) {
    auto* ex = new TQuarnMemoEx(form.get());
    ex->SetParent(form.get());
    ex->SetBounds(10, 10, 500, 420);
    m = ex->Memo();
  } else {
    m = new TQuarnMemo(form.get());
    m->SetParent(form.get());
    m->SetBounds(10, 10, 500, 420);
  }
  Pump();
  std::vector<String> lines;
  for (int i = 0; i < Lines; ++i) lines.push_back(u"Line " + IntToStr(i) + u" of the memo");
  return Seconds([&] {
    for (const String& l : lines) {
      m->Lines()->Add(l);
      Pump();
    }
  });
}

// A form file of a memo host with a long memo, read back.
double MemoReadRow(int Lines) {
  TQuarnMemoEx source(nullptr);
  source.Memo()->Lines()->BeginUpdate();
  for (int i = 0; i < Lines; ++i) source.Memo()->Lines()->Add(u"Line " + IntToStr(i) + u" of the memo");
  source.Memo()->Lines()->EndUpdate();
  const std::string text = ComponentToText(&source);
  TQuarnMemoEx target(nullptr);
  return Seconds([&] { TextToComponent(text, &target); });
}

// Sorted := true on the host's list box or combo box with a window.
double SortRow(bool Combo, int Items) {
  auto form = NewForm();
  TWinControl* c = Combo ? static_cast<TWinControl*>(new TComboBox(form.get())) : new TListBox(form.get());
  c->SetParent(form.get());
  c->SetBounds(10, 10, 200, 150);
  c->HandleNeeded();
  TStrings* items = Combo ? static_cast<TComboBox*>(c)->Items() : static_cast<TListBox*>(c)->Items();
  std::mt19937 rng(5);
  items->BeginUpdate();
  for (int i = 0; i < Items; ++i) items->Add(u"Item " + IntToStr(Integer(rng() % 1000000)));
  items->EndUpdate();
  Pump();
  return Seconds([&] {
    if (Combo) static_cast<TComboBox*>(c)->SetSorted(true);
    else static_cast<TListBox*>(c)->SetSorted(true);
    Pump();
  });
}

// RenderText of a long text at the highest anti-aliasing level into a
// text-sized bitmap and into one of 2 x 1 pixels.
double RenderRow(int Chars, int Width, int Height) {
  TBitmap32 b;
  b.SetSize(Width, Height);
  b.Clear(0xFF202020u);
  b.Font()->SetHeight(-13);
  const String text = Words(Chars);
  return Seconds([&] { b.RenderText(2, 2, text, 31, 0xFFFFFFFFu); });
}

}  // namespace

void AddTextRows(std::vector<ScalingRow>& Rows) {
  Rows.push_back({"edit-end", 10000, [](int n) { return EditRow<TQuarnEdit>(n, false); }});
  Rows.push_back({"searchedit-end", 10000, [](int n) { return EditRow<TQuarnSearchEdit>(n, false); }});
  Rows.push_back({"edit-type-after-long-text", 10000, [](int n) { return EditRow<TQuarnEdit>(n, true); }});
  const char* const kinds[] = {"memo", "quarnmemo", "quarnmemoex"};
  for (int kind = 0; kind < 3; ++kind) {
    Rows.push_back({std::string(kinds[kind]) + "-lines-add", 10000,
                    [kind](int n) { return MemoRow(kind, TMemoWay::Add, n); }});
    Rows.push_back({std::string(kinds[kind]) + "-lines-add-in-update", 10000,
                    [kind](int n) { return MemoRow(kind, TMemoWay::AddInUpdate, n); }});
    Rows.push_back({std::string(kinds[kind]) + "-commatext", 10000,
                    [kind](int n) { return MemoRow(kind, TMemoWay::CommaText, n); }});
    Rows.push_back({std::string(kinds[kind]) + "-lines-add-without-window", 10000,
                    [kind](int n) { return MemoRow(kind, TMemoWay::AddWithoutWindow, n); }});
  }
  Rows.push_back({"quarnmemo-lines-add-shown-500x420", 1000, [](int n) { return MemoShownRow(1, n); }});
  Rows.push_back({"quarnmemoex-lines-add-shown-500x420", 1000, [](int n) { return MemoShownRow(2, n); }});
  Rows.push_back({"quarnmemoex-read-form", 10000, [](int n) { return MemoReadRow(n); }});
  Rows.push_back({"listbox-sorted", 10000, [](int n) { return SortRow(false, n); }});
  Rows.push_back({"combobox-sorted", 10000, [](int n) { return SortRow(true, n); }});
  Rows.push_back({"rendertext-400x40", 500, [](int n) { return RenderRow(n, 400, 40); }});
  Rows.push_back({"rendertext-2x1", 500, [](int n) { return RenderRow(n, 2, 1); }});
}
