// Gallery page "design": a form in design mode (its grid of dots and the
// grab handles of the selected button) beside the design host's inspector,
// whose rows for the button are drawn from the inspector itself: names,
// values, the drop-down and "..." marks and the expanded font. Saved as
// design.png.
#include <algorithm>
#include <string>
#include <vector>

#include "examples/gallery/Gallery.h"
#include "examples/gallery/WindowShot.h"
#include "platform/desktop/Desktop.h"
#include "platform/ide/Inspector.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace gallery {

namespace {

using namespace vcl;

// The form being designed: the design grid, and handles around what the
// designer has selected.
class TDesignSurface : public TForm {
  QN_CLASS(TDesignSurface, TForm)
 public:
  explicit TDesignSurface(TComponent* AOwner) : TForm(AOwner) {}
  // Left null, Paint draws only the dot grid; DesignPage sets it once the designer exists.
  TDesigner* Designer = nullptr;

 protected:
  // Paint fills the form colour, puts a black dot every 8 pixels both ways, then draws eight 6×6
  // squares centred on the corners and edge midpoints of each selected control. For the button at
  // 184,200,284,230 the squares start at x 181, 231, 281 and y 197, 212, 227.
  void Paint() override {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    for (Integer y = 0; y < ClientHeight(); y += 8)
      for (Integer x = 0; x < ClientWidth(); x += 8) c->SetPixels(x, y, clBlack);
    if (!Designer) return;
    for (TPersistent* p : Designer->Selection()) {
      auto* ctl = dynamic_cast<TControl*>(p);
      // Selected items that are not controls, and the form itself, get no handles.
      if (!ctl || ctl == this) continue;
      TRect r = ctl->BoundsRect();
      Integer xs[3] = {r.Left - 3, (r.Left + r.Right) / 2 - 3, r.Right - 3};
      Integer ys[3] = {r.Top - 3, (r.Top + r.Bottom) / 2 - 3, r.Bottom - 3};
      c->Brush()->SetColor(clBlack);
      // The pair i = 1, j = 1 is the control's centre, which has no handle.
      for (Integer i = 0; i < 3; ++i)
        for (Integer j = 0; j < 3; ++j)
          if (i != 1 || j != 1) c->FillRect(TRect(xs[i], ys[j], xs[i] + 6, ys[j] + 6));
    }
  }
};

// The inspector's rows as a two-column grid.
class TInspectorView : public TCustomControl {
  QN_CLASS(TInspectorView, TCustomControl)
 public:
  explicit TInspectorView(TComponent* AOwner) : TCustomControl(AOwner) {}
  // Paint reads the rows through this without a null check, so it must be set before the view
  // first paints.
  TInspector* Inspector = nullptr;
  String Heading;

 protected:
  void Paint() override {
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    c->Brush()->SetColor(clWindow);
    c->FillRect(ClientRect());
    // The selected component, as the box above the grid names it.
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(TRect(0, 0, Width(), 26));
    c->Brush()->SetStyle(TBrushStyle::bsClear);
    c->Font()->SetStyle(TFontStyles{TFontStyle::fsBold});
    c->TextOut(6, 5, Heading);
    c->Font()->SetStyle(TFontStyles());
    c->Brush()->SetStyle(TBrushStyle::bsSolid);
    // Rows are 19 pixels high, the name column ends at 118, and the grid starts 2 pixels under the
    // 26-pixel heading band.
    const Integer rowH = 19, split = 118, top = 28;
    Integer y = top;
    c->Pen()->SetColor(TColor(0xDDDDDD));
    // Scrolled as far as the last row of an expanded property needs, so
    // that the rows it opened show below it.
    const std::vector<TInspectorRow*> rows = Inspector->Rows();
    // This is how many whole rows fit, never less than one; at a height of 600 it is (600 − 28) /
    // 19 = 30.
    const size_t fit = size_t(std::max<Integer>(1, (Height() - top) / rowH));
    size_t last = 0;
    bool open = false;
    for (size_t i = 0; i < rows.size(); ++i) {
      // open follows the current top-level row, so only sub-rows under an expanded row move last.
      // With nothing expanded, last stays 0 and the grid starts at the first row.
      if (rows[i]->Level() == 0) open = rows[i]->Expanded();
      else if (open) last = i;
    }
    // When last does not fit, the grid starts so that it is the bottom row: with last 40 and fit
    // 30, rows 11 to 40 show.
    const size_t first = last + 1 > fit ? last + 1 - fit : 0;
    for (size_t i = first; i < rows.size(); ++i) {
      TInspectorRow* row = rows[i];
      // Stops before a row that would be cut off at the bottom.
      if (y + rowH > Height()) break;
      // Chosen by name, so the Caption row is shaded whatever component is inspected.
      bool selected = row->Name() == u"Caption";
      c->Brush()->SetColor(selected ? TColor(0xF3DCC4) : clWindow);
      c->FillRect(TRect(0, y, Width(), y + rowH));
      // Each level indents 12 more pixels, and the +/− mark sits 12 pixels left of the name: a
      // level-2 name starts at 38 and its mark at 26.
      Integer indent = 14 + row->Level() * 12;
      c->Brush()->SetStyle(TBrushStyle::bsClear);
      if (row->Attributes().Contains(paSubProperties))
        c->TextOut(indent - 12, y + 2, row->Expanded() ? u"\u2212" : u"+");
      c->Font()->SetColor(row->Level() > 0 ? TColor(0x7A5A2E) : clWindowText);
      c->TextRect(TRect(indent, y, split - 2, y + rowH), indent, y + 2, row->Name());
      c->Font()->SetColor(row->Attributes().Contains(paReadOnly) ? clGrayText : TColor(0x7F2000));
      // The value's clip stops short of the button drawn below it: 18 pixels for the "..." button,
      // 16 for the drop-down arrow.
      Integer valueRight = Width() - 4;
      if (row->Attributes().Contains(paDialog)) valueRight -= 18;
      else if (row->Attributes().Contains(paValueList)) valueRight -= 16;
      c->TextRect(TRect(split + 4, y, valueRight, y + rowH), split + 4, y + 2, row->Value());
      c->Font()->SetColor(clWindowText);
      c->Brush()->SetStyle(TBrushStyle::bsSolid);
      if (row->Attributes().Contains(paDialog)) {
        // A push-button frame, with "..." written over it on a clear brush so the frame stays
        // visible.
        RECT b{Width() - 20, y + 2, Width() - 3, y + rowH - 2};
        DrawFrameControl(c->Handle(), &b, DFC_BUTTON, DFCS_BUTTONPUSH);
        c->Brush()->SetStyle(TBrushStyle::bsClear);
        c->TextOut(Width() - 16, y + 1, u"...");
        c->Brush()->SetStyle(TBrushStyle::bsSolid);
      } else if (row->Attributes().Contains(paValueList)) {
        RECT b{Width() - 18, y + 2, Width() - 3, y + rowH - 2};
        DrawFrameControl(c->Handle(), &b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
      }
      // Each row ends with a separator line and carries the column split.
      c->MoveTo(0, y + rowH - 1);
      c->LineTo(Width(), y + rowH - 1);
      c->MoveTo(split, y);
      c->LineTo(split, y + rowH - 1);
      y += rowH;
    }
  }
};

}  // namespace

// Builds the caption sheet, Form1 under a designer with five components, and an inspector window.
// It then edits and expands the button's rows through the inspector, saves all three windows as
// one picture, and restores the screen and clock before returning.
std::vector<std::string> DesignPage(const std::string& outDir) {
  SetScreenSize(1000, 800);
  SetVirtualClock(true);
  std::string path = outDir + "/design.png";

  // The sheet: a caption over each of the two windows on it.
  auto* sheet = new TForm(Application);
  sheet->SetPosition(poDesigned);
  sheet->SetBorderStyle(bsNone);
  sheet->SetBounds(20, 20, 760, 688);
  sheet->SetColor(TColor(0xF4F1EE));
  auto* left = new TLabel(sheet);
  left->SetParent(sheet);
  left->SetBounds(20, 20, 200, 17);
  left->SetCaption(u"Form1, designed");
  auto* rightLabel = new TLabel(sheet);
  rightLabel->SetParent(sheet);
  rightLabel->SetBounds(444, 20, 200, 17);
  rightLabel->SetCaption(u"Inspector rows of Button1");
  sheet->Show();

  auto* designed = new TDesignSurface(Application);
  designed->SetName(u"Form1");
  designed->SetPosition(poDesigned);
  designed->SetCaption(u"Form1");
  designed->SetBounds(40, 60, 400, 300);
  auto* designer = new TDesigner(designed);
  designed->Designer = designer;
  auto* label = static_cast<TLabel*>(designer->CreateComponent(TLabel::StaticClass(), nullptr, TRect(24, 24, 24, 24)));
  label->SetCaption(u"&Name:");
  auto* edit = static_cast<TEdit*>(designer->CreateComponent(TEdit::StaticClass(), nullptr, TRect(80, 20, 280, 41)));
  edit->SetText(u"Edit1");
  auto* check = static_cast<TCheckBox*>(designer->CreateComponent(TCheckBox::StaticClass(), nullptr,
                                                                  TRect(24, 60, 200, 80)));
  check->SetCaption(u"Remember me");
  auto* combo = static_cast<TComboBox*>(designer->CreateComponent(TComboBox::StaticClass(), nullptr,
                                                                  TRect(24, 96, 200, 120)));
  combo->SetText(u"ComboBox1");
  auto* button = static_cast<TButton*>(designer->CreateComponent(TButton::StaticClass(), nullptr,
                                                                 TRect(184, 200, 284, 230)));
  button->SetCaption(u"Button1");
  // The inspector lives on the stack. The live message hook captures it by reference, so the hook
  // is removed before the function returns.
  TInspector inspector(designer);
  inspector.Select({button});
  // Values are typed, and Font and its Style expanded, through the inspector's own rows. That
  // gives the view expanded sub-rows to scroll to.
  inspector.Row(u"Caption")->Type(u"&Start");
  inspector.Row(u"Font")->Expand();
  inspector.Row(u"Font.Style")->Expand();
  inspector.Row(u"Font.Style.fsBold")->Type(u"True");

  auto* window = new TForm(Application);
  window->SetPosition(poDesigned);
  window->SetBorderStyle(bsToolWindow);
  window->SetCaption(u"Object Inspector");
  window->SetBounds(464, 60, 296, 640);
  auto* view = new TInspectorView(window);
  view->SetParent(window);
  view->SetAlign(alClient);
  view->Inspector = &inspector;
  view->Heading = button->Name() + u": " + button->ClassName();

  designed->Show();
  window->Show();
  PumpRounds();
  // Each window is repainted now, so the cut picture holds their finished contents.
  sheet->Update();
  designed->Update();
  window->Update();
  SavePng(CutWindows({sheet->Handle(), designed->Handle(), window->Handle()}), path);
  // Live, Form1 is designed as its picture shows it: a click selects what it
  // lands on (the handles go there and the inspector shows its rows) instead
  // of working the control, and no key reaches its controls.
  const TMessageEvent running = Application->OnMessage;
  if (Live())
    Application->OnMessage = [&](MSG& Msg, bool& Handled) {
      const bool mouse = Msg.message >= WM_MOUSEFIRST && Msg.message <= WM_MOUSELAST;
      const bool key = Msg.message >= WM_KEYFIRST && Msg.message <= WM_KEYLAST;
      if (!mouse && !key) return;
      TWinControl* at = nullptr;
      // Walks up the parents of the message's window until one belongs to a control.
      for (HWND h = Msg.hwnd; h && !at; h = GetParent(h)) at = FindControl(h);
      // Messages for the sheet and the inspector window pass through untouched.
      if (!at || (at != designed && !designed->ContainsControl(at))) return;
      TControl* hit = at;
      if (at == designed) {
        // Keys aimed at the form itself go through; keys for its controls are swallowed further
        // down.
        if (key) return;
        // Only mouse messages for the form's own window are hit-tested. A wheel message's lParam
        // holds screen coordinates, not client ones.
        if (Msg.hwnd != designed->Handle() || Msg.message == WM_MOUSEWHEEL) return;
        // The low and high words are read as signed, so a negative client position stays negative.
        const TPoint p(int16_t(Msg.lParam & 0xFFFF), int16_t((Msg.lParam >> 16) & 0xFFFF));
        // With no control under the point, the message is left for the form.
        hit = designed->ControlAtPos(p, true, true);
        if (!hit) return;
      }
      while (hit->Parent() != designed) hit = hit->Parent();
      // Marking every such message handled keeps the control from reacting at all.
      Handled = true;
      // Only a left press changes the selection, and not when the hit is already the sole selected
      // item.
      if (Msg.message != WM_LBUTTONDOWN || (designer->Selection().size() == 1 && designer->Selection()[0] == hit)) return;
      designer->SelectComponent(hit);
      inspector.Select({hit});
      view->Heading = hit->Name() + u": " + hit->ClassName();
      rightLabel->SetCaption(u"Inspector rows of " + hit->Name());
      designed->Invalidate();
      view->Invalidate();
    };
  Hold();
  // The hook goes before the inspector it captured goes out of scope.
  Application->OnMessage = running;

  delete window;
  delete designer;
  delete designed;
  delete sheet;
  // The input, clock and screen are put back so the next page starts from the defaults.
  ResetInput();
  SetVirtualClock(false);
  ResetScreenConfiguration();
  return {path};
}

}  // namespace gallery
