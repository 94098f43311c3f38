// The tree hints sheet: string trees hovered by the scripted mouse on the
// virtual clock, each captured with the hint the application's hint timer
// brought up: a tooltip laid exactly over a cut-off cell, a node hint of
// several lines, an owner-drawn hint and a column hint of the header.
// Shared by the gallery page and its golden-image test.
#pragma once

#include <algorithm>
#include <memory>

#include "examples/gallery/SheetBase.h"
#include "examples/gallery/SheetImage.h"
#include "examples/gallery/TreeStringSheet.h"
#include "examples/gallery/WindowShot.h"
#include "platform/desktop/Desktop.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "treeview/LazyTrees_qn_Hints.h"
#include "treeview/LazyTrees_qn_StringTree.h"

namespace gallery {

class TTreeHintsSheet {
 public:
  static constexpr int kWidth = 820, kHeight = 530;

  // Each tree is built and then hovered in turn, and each capture pastes the tree together with
  // whatever hint window is up onto the sheet at the tree's place. The form is 60 pixels taller
  // than the sheet.
  static vcl::TScreenImage Render(const TSheetLive& Live = nullptr) {
    using namespace vcl;
    using namespace qn;
    auto sheet = NewSheetBitmap(kWidth, kHeight);
    TCanvas* c = sheet->Canvas();
    auto form = NewSheetForm(kWidth, kHeight + 60);
    ResetInput();
    Application->SetShowHint(true);
    // The application's pauses are saved here and restored before Live runs and before returning.
    // A 60 000 ms hide pause keeps each hint up for the whole wait and capture.
    const Integer savedPause = Application->HintPause(), savedHidePause = Application->HintHidePause();
    Application->SetHintPause(500);
    Application->SetHintHidePause(60000);

    SheetHeading(c, 16, 10, u"Tooltip over a cut-off cell (HintMode hmTooltip)");
    auto* tips = NewFileTree(form.get(), TRect(16, 32, 396, 192));
    tips->SetHintMode(hmTooltip);
    SheetHeading(c, 420, 10, u"Node hint of several lines (hmHint)");
    auto* notes = NewFileTree(form.get(), TRect(420, 32, 804, 192));
    notes->SetHintMode(hmHint);
    // Each row's own note: the hint names the row under the pointer.
    notes->SetOnGetHint([](TBaseLazyTree_qn* T, PLazyNode N, TColumnIndex, TVTTooltipLineBreakStyle&, String& Text) {
      const String name = static_cast<TLazyStringTree_qn*>(T)->Text(N, 0);
      if (T->GetNodeLevel(N) == 0) {
        // A folder's hint uses its child count, e.g. "Project\nFolder of 6 files" for the first
        // root.
        Text = name + u"\nFolder of " + IntToStr(Integer(N->ChildCount)) + u" files";
        return;
      }
      static const char16_t* const kTimes[] = {u"09:40", u"11:05", u"08:12", u"14:31", u"10:58", u"16:20"};
      // Children pick a time by Index % 6, so the sixth child (Index 5) gets 16:20.
      Text = name + u"\nModified today at " + kTimes[N->Index % 6] + u"\nOwner: build team";
    });
    SheetHeading(c, 16, 260, u"Owner-drawn hint (OnGetHintSize, OnDrawHint)");
    auto* drawn = NewFileTree(form.get(), TRect(16, 282, 396, 442));
    drawn->SetHintMode(hmHint);
    drawn->OnGetHintKind = [](TBaseLazyTree_qn*, PLazyNode, TColumnIndex, TVTHintKind& K) { K = vhkOwnerDraw; };
    // Wide enough for the row's name beside the picture.
    drawn->OnGetHintSize = [](TBaseLazyTree_qn* T, PLazyNode N, TColumnIndex, TRect& R) {
      const Integer name = T->Canvas()->TextWidth(static_cast<TLazyStringTree_qn*>(T)->Text(N, 0));
      // The text starts at x 44, past the 8 to 36 picture, with 12 pixels to spare, and the width
      // never drops below 150. A 200-pixel name asks for 256 × 44.
      R = TRect(0, 0, std::max<Integer>(150, 44 + name + 12), 44);
    };
    // Painted for the row under the pointer: its name and size.
    drawn->OnDrawHint = [](TBaseLazyTree_qn* T, TCanvas* C, PLazyNode N, const TRect& R, TColumnIndex) {
      auto* files = static_cast<TLazyStringTree_qn*>(T);
      C->Brush()->SetColor(TColor(RGB(255, 250, 225)));
      C->Pen()->SetColor(TColor(RGB(160, 120, 30)));
      C->Rectangle(R);
      C->Brush()->SetColor(TColor(RGB(52, 120, 210)));
      C->Pen()->SetColor(TColor(RGB(40, 96, 176)));
      C->Ellipse(TRect(8, 8, 36, 36));
      // A clear brush keeps TextOut from filling a background box over the cream fill.
      C->Brush()->SetStyle(TBrushStyle::bsClear);
      C->Font()->SetColor(TColor(RGB(40, 48, 60)));
      C->TextOut(44, 7, files->Text(N, 0));
      C->TextOut(44, 23, T->GetNodeLevel(N) == 0 ? u"Folder of " + IntToStr(Integer(N->ChildCount)) + u" files"
                                                  : u"Size: " + files->Text(N, 1));
    };
    SheetHeading(c, 420, 260, u"Column hint of the header (hoShowHint)");
    auto* header = NewFileTree(form.get(), TRect(420, 282, 804, 442));
    // Only column 1, Size, gets a hint, so hovering Name brings up none.
    header->Header()->Columns()->Items(1)->SetHint(u"Size on disk, in KB");

    form->Show();
    Settle(2);
    HDC sdc = c->Handle();
    // When a visible hint window exists, the picture covers the union of the tree's and the hint's
    // screen rectangles. A hint 10 pixels left of the tree lands 10 pixels left of t->Left().
    // Cancelling and settling afterwards keeps one hint from carrying into the next hover.
    auto capture = [&](TLazyStringTree_qn* t) {
      auto* w = Application->ActiveHintWindow();
      TRect tr, hr;
      GetWindowRect(t->Handle(), &tr);
      TRect u = tr;
      if (w && w->HandleAllocated() && IsWindowVisible(w->Handle())) {
        GetWindowRect(w->Handle(), &hr);
        u = TRect(std::min(tr.Left, hr.Left), std::min(tr.Top, hr.Top), std::max(tr.Right, hr.Right),
                  std::max(tr.Bottom, hr.Bottom));
        BlitImage(sdc, CutWindows({t->Handle(), w->Handle()}), t->Left() + u.Left - tr.Left, t->Top() + u.Top - tr.Top);
      } else {
        BlitImage(sdc, CutWindows({t->Handle()}), t->Left(), t->Top());
      }
      Application->CancelHint();
      Settle(1);
    };

    // The second row's name is wider than its column: the tooltip shows it whole.
    PLazyNode cut = tips->GetFirst()->FirstChild->NextSibling;
    // Only 60 ms is waited here, well under the 500 ms HintPause, unlike the 700 ms hovers below.
    Hover(tips, TextPoint(tips, cut, 0), 60);
    capture(tips);
    Hover(notes, TextPoint(notes, notes->GetFirst()->FirstChild, 0), 700);
    capture(notes);
    // The fifth child of the first folder.
    Hover(drawn, TextPoint(drawn, drawn->GetFirst()->FirstChild->NextSibling->NextSibling->NextSibling->NextSibling, 0),
          700);
    capture(drawn);
    // A negative y reaches up into the header above the client area. At x 170 the pointer is past
    // the 150-pixel Name column, inside Size.
    Hover(header, TPoint(170, -header->Header()->Height() / 2), 700);
    capture(header);

    SheetLabel(c, 16, 200, u"At once, without a pause, covering the cell text exactly");
    SheetLabel(c, 420, 200, u"Below the row, text from OnGetHint");
    SheetLabel(c, 16, 488, u"The size OnGetHintSize asks for, painted by OnDrawHint");
    SheetLabel(c, 420, 488, u"Over the Size column; the Name column has no hint");
    ResetInput();
    Application->CancelHint();
    Application->SetHintPause(savedPause);
    Application->SetHintHidePause(savedHidePause);
    // Live, the trees stay up in their form until the person closes it.
    if (Live) Live(form.get(), BitmapImage(sdc, sheet->Handle(), kWidth, kHeight));
    // The form and trees go away here, but the sheet bitmap still holds the pasted pictures for
    // the final copy.
    form.reset();
    return BitmapImage(sdc, sheet->Handle(), kWidth, kHeight);
  }

 private:
  // Application hint handling runs only through the application's own pump.
  static void Settle(int Rounds) {
    // Pumping after the 60 ms advance lets timers that came due on the virtual clock run before
    // the next round.
    for (int i = 0; i < Rounds; ++i) {
      vcl::Application->ProcessMessages();
      vcl::AdvanceClock(60);
      vcl::Application->ProcessMessages();
    }
  }

  static void Hover(qn::TLazyStringTree_qn* t, vcl::TPoint client, int waitMs) {
    vcl::TPoint s = t->ClientToScreen(client);
    vcl::InputMouseMove(s.X, s.Y);
    vcl::Application->ProcessMessages();
    // The clock moves in 10 ms steps with a pump after each, so a timer fires near its due time. A
    // 700 ms wait takes 70 steps.
    for (int ms = 0; ms < waitMs; ms += 10) {
      vcl::AdvanceClock(10);
      vcl::Application->ProcessMessages();
    }
  }

  static vcl::TPoint TextPoint(qn::TLazyStringTree_qn* t, qn::PLazyNode n, qn::TColumnIndex col) {
    vcl::TRect r = t->GetDisplayRect(n, col, true);
    // The point is 6 pixels inside the text's left edge, at its vertical middle, so it lands on
    // the caption rather than the indent or margin.
    return vcl::TPoint(r.Left + 6, (r.Top + r.Bottom) / 2);
  }

  static qn::TLazyStringTree_qn* NewFileTree(vcl::TForm* form, const vcl::TRect& r) {
    using namespace vcl;
    using namespace qn;
    auto* t = TTreeStringSheet::NewStringTree(form, r);
    TTreeStringSheet::AddColumn(t->Header()->Columns(), u"Name", 150);
    TTreeStringSheet::AddColumn(t->Header()->Columns(), u"Size", 130)->SetAlignment(taRightJustify);
    // The header needs hoShowHint for column hints. hatNone shows each hint at once, with no
    // animation frames to catch mid-way.
    t->Header()->SetOptions(t->Header()->Options() + TVTHeaderOptions{hoShowHint});
    t->SetShowHint(true);
    t->SetHintAnimation(hatNone);
    // There are two roots, and only the first gets children: six, expanded so they are on screen
    // to hover.
    t->SetRootNodeCount(2);
    t->SetChildCount(t->GetFirst(), 6);
    t->SetExpanded(t->GetFirst(), true);
    TTreeStringSheet::ShowFiles(t, {u"Project", u"Pictures"},
                                {u"main.cpp", u"tree_hint_window_painting.cpp", u"notes.txt", u"hit_test.cpp",
                                 u"logo.png", u"rubber_band.svg"},
                                {u"12 KB", u"48 KB", u"3 KB", u"21 KB", u"40 KB", u"6 KB"});
    return t;
  }
};

}  // namespace gallery
