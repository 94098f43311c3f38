/*
 * Loads the gallery's controls form from Controls.dfm and replays a scripted session on it through
 * synthetic mouse and keyboard input. LoadControlsForm installs a spinner image supplier when the
 * resource manager has none, reads the form file and attaches edit tips to the password edit; the
 * form's Loaded then fills the city list view. TControlsDriver turns each gesture into injected
 * input followed by a message pump, and ControlsScript is an ordered list of named steps, each a
 * lambda over the driver. The steps rely on their order: several press in one step and release in
 * the next, and the driver's FAt remembers where the pointer last was.
 */
#include "examples/gallery/ControlsForm.h"
#include "examples/gallery/SkinSelection.h"

#include <algorithm>
#include <cmath>

#include "graphics/vector/Pix32_Polygons_qn.h"
#include "graphics/vector/Pix32_VectorUtils_qn.h"
#include "platform/classes/FormText.h"
#include "platform/desktop/Desktop.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Cursors.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "skin/controls/uQnHLSTrackBar.h"
#include "skin/controls/uQuarnBoxCtrls.h"
#include "skin/controls/uQuarnButton.h"
#include "skin/controls/uQuarnCheckBox.h"
#include "skin/controls/uQuarnEdit.h"
#include "skin/controls/uQuarnEditTips.h"
#include "skin/controls/uQuarnExpandBox.h"
#include "skin/controls/uQuarnHtmlLabel.h"
#include "skin/controls/uQuarnLabel.h"
#include "skin/controls/uQuarnListView.h"
#include "skin/controls/uQuarnMemo.h"
#include "skin/controls/uQuarnPanel.h"
#include "skin/controls/uQuarnPasswordEdit.h"
#include "skin/controls/uQuarnProgressBar.h"
#include "skin/controls/uQuarnRadioBox.h"
#include "skin/controls/uQuarnScrollBar.h"
#include "skin/controls/uQuarnScrollBox.h"
#include "skin/controls/uQuarnSearchEdit.h"
#include "skin/controls/uQuarnSizeGrip.h"
#include "skin/controls/uQuarnSpinEdit.h"
#include "skin/controls/uQuarnSplitter.h"
#include "skin/controls/uQuarnTabs.h"
#include "skin/controls/uQuarnTips.h"
#include "skin/forms/uQuarnForm.h"
#include "skin/forms/uQuarnNCCtrlBase.h"
#include "skin/foundation/uQuarnResManager.h"

#ifndef QN_GALLERY_DIR
#error "QN_GALLERY_DIR names the folder of Controls.dfm"
#endif

namespace gallery {

using namespace qn;

namespace {

// One row of the city list view: the caption, three sub-item texts and an index into the pin image
// list.
struct TCity {
  const char16_t* Name;
  const char16_t* Country;
  const char16_t* People;
  const char16_t* Area;
  // Indexes 0 to 7 match the order AddPins adds its eight colours, so any value here must stay
  // below eight.
  int Pin;  // the marker's colour, one per country
};

const TCity kCities[] = {
    {u"Amsterdam", u"Netherlands", u"921,000", u"219 km\u00B2", 0},
    {u"Athens", u"Greece", u"643,000", u"39 km\u00B2", 1},
    {u"Barcelona", u"Spain", u"1,660,000", u"101 km\u00B2", 2},
    {u"Berlin", u"Germany", u"3,850,000", u"892 km\u00B2", 3},
    {u"Bordeaux", u"France", u"261,000", u"49 km\u00B2", 4},
    {u"Bruges", u"Belgium", u"119,000", u"138 km\u00B2", 5},
    {u"Budapest", u"Hungary", u"1,690,000", u"525 km\u00B2", 6},
    {u"Cork", u"Ireland", u"224,000", u"187 km\u00B2", 7},
    {u"Dresden", u"Germany", u"563,000", u"328 km\u00B2", 3},
    {u"Dublin", u"Ireland", u"592,000", u"118 km\u00B2", 7},
    {u"Edinburgh", u"Scotland", u"514,000", u"264 km\u00B2", 5},
    {u"Florence", u"Italy", u"361,000", u"102 km\u00B2", 1},
};

// A map pin in one of eight colours: a round head with a white eye over a
// point, drawn at 16 pixels with soft edges.
void AddPins(TImageList* List) {
  // Eight colours, so the list gets eight images with indexes 0 to 7 in this order.
  static const TColor32 kPins[] = {Color32(226, 114, 40, 255),  Color32(47, 118, 205, 255),
                                   Color32(207, 62, 62, 255),   Color32(60, 60, 70, 255),
                                   Color32(92, 84, 196, 255),   Color32(222, 176, 34, 255),
                                   Color32(46, 150, 96, 255),   Color32(38, 160, 150, 255)};
  for (TColor32 c : kPins) {
    TBitmap32 pin;
    pin.SetSize(16, 16);
    pin.Clear(0);
    // The round head sits above the point: centre (8, 6.5), radius 5.5, so it spans rows 1 to 12
    // and overlaps the point's top edge at 9.2.
    TArrayOfFloatPoint head = Circle(8.0f, 6.5f, 5.5f, 48);
    // The point is drawn first so the head, painted after it, covers the seam where the two meet.
    PolygonFS(&pin, {FloatPoint(3.4f, 9.2f), FloatPoint(12.6f, 9.2f), FloatPoint(8.0f, 15.5f)}, c);
    PolygonFS(&pin, head, c);
    // The white eye goes last, on top of the head.
    PolygonFS(&pin, Circle(8.0f, 6.5f, 2.1f, 24), Color32(255, 255, 255, 235));
    auto bmp = std::make_unique<TBitmap>();
    // The 32-bit drawing becomes a plain bitmap for the list, and the unique_ptr frees it after
    // Add, so the list must keep its own copy.
    bmp->Assign(&pin);
    List->Add(bmp.get(), nullptr);
  }
}

}  // namespace

TControlsForm::TControlsForm(TComponent* AOwner) : TForm(AOwner) {}

TControlsForm::~TControlsForm() = default;

// Runs once the form file's values are in place, which is why the list view can be looked up by
// its name from the file.
void TControlsForm::Loaded() {
  TForm::Loaded();
  auto* view = dynamic_cast<TQuarnListView*>(FindComponent(u"LvCities"));
  // Without a list view named LvCities, neither the items nor the skin selection are set up.
  if (!view) return;
  // The pin list is built only once and then reused, so a second Loaded does not add a second set
  // of pins.
  if (!FCityImages) {
    FCityImages = std::make_unique<TImageList>(nullptr);
    AddPins(FCityImages.get());
  }
  view->SetSmallImages(FCityImages.get());
  // BeginUpdate and EndUpdate bracket the twelve adds so the view redraws once rather than after
  // each row.
  view->Items()->BeginUpdate();
  for (const TCity& c : kCities) {
    TListItem* it = view->Items()->Add();
    it->SetCaption(c.Name);
    it->SetImageIndex(c.Pin);
    // Sub-items fill the columns after the caption, in order: country, people, area.
    it->SubItems()->Add(c.Country);
    it->SubItems()->Add(c.People);
    it->SubItems()->Add(c.Area);
  }
  view->Items()->EndUpdate();
  UseSkinSelection(this);
}

// Reports a component that the form file lacks or that has a different class, as an
// EComponentError carrying its name.
void TControlsForm::Missing(const String& Name) {
  throw EComponentError(u"The controls form has no component " + Name + u" of the expected class");
}

// These counters and LastLink only record what the script caused, so a caller can check them
// afterwards.
void TControlsForm::BtnCancelClick(TObject*) { ++CancelClicks; }

void TControlsForm::HtmlInfoHyperLinkClick(TObject*, String Link) {
  ++LinkClicks;
  LastLink = Link;
}

// The animated button's strip, as an application would hand it to the
// store: eight frames of a spinner whose bright dot runs round.
void GallerySpinnerStrip(TObject*, const TQnResID& Id, TQuarnImage* Image, bool& Handled) {
  if (Id != u"GallerySpinner") return;
  // The strip is eight square 40-pixel frames side by side, 320 by 40 pixels.
  const Integer n = 8, s = 40;
  Image->SetSize(n * s, s);
  Image->Clear(0);
  for (Integer k = 0; k < n; ++k) {
    // Frame k is centred at x = k * 40 + 20; for k = 2 that is 100, with y = 20 in every frame.
    const TFloat cx = TFloat(k * s) + s / 2.0f, cy = s / 2.0f;
    PolygonFS(Image, Circle(cx, cy, 18, 96), Color32(180, 205, 224, 255));
    PolygonFS(Image, Circle(cx, cy, 17, 96), Color32(246, 250, 253, 255));
    for (Integer d = 0; d < n; ++d) {
      // Dot d sits at angle d * 45 degrees minus 90, so dot 0 is at the top and the dots follow in
      // screen-clockwise order because y grows downwards.
      const TFloat a = TFloat(d) * 2 * 3.14159265f / n - 3.14159265f / 2;
      const Integer age = (k - d + n) % n;  // 0: the lit dot, then its trail
      // Traced for frame k = 2: dot 2 has age 0 and gets alpha 255 and radius 3.2; dot 1 has age 1
      // and gets 150; dot 0 has age 2 and gets 100; every other dot gets 60 and radius 2.4.
      const Byte alpha = Byte(age == 0 ? 255 : age < 3 ? 200 - age * 50 : 60);
      const TFloat r = age == 0 ? 3.2f : 2.4f;
      PolygonFS(Image, Circle(cx + 10.5f * std::cos(a), cy + 10.5f * std::sin(a), r, 24), Color32(31, 156, 221, alpha));
    }
  }
  // Set only for the GallerySpinner id; any other id returns early, leaving Handled as the caller
  // passed it.
  Handled = true;
}

String ControlsFormFile() { return FromUtf8(QN_GALLERY_DIR "/Controls.dfm"); }

std::unique_ptr<TControlsForm> LoadControlsForm() {
  // An existing image handler is left in place, so the spinner supplier is installed only when no
  // handler is set.
  if (!TQuarnResManagerObj()->OnGetImage()) TQuarnResManagerObj()->SetOnGetImage(TQnGetImageEvent(&GallerySpinnerStrip));
  auto form = std::make_unique<TControlsForm>(nullptr);
  LoadFormFile(ControlsFormFile(), form.get());
  // Set after loading, so this value replaces whatever Position the form file holds.
  form->SetPosition(poDesigned);
  // The tips are created with the password edit as their owner; Get is expected to fail when
  // EdPassword is absent.
  auto* tips = new TQuarnEditTips(form->Get<TQuarnPasswordEdit>(u"EdPassword"));
  // A pause of zero lets the script's Show call in the edit-tip step appear without waiting.
  tips->SetPauseTime(0);
  form->PasswordTips = tips;
  return form;
}

void TControlsDriver::Pump() {
  MSG m;
  // Dispatches queued messages until the queue is empty, but never more than 100000 in one call,
  // so a queue that keeps refilling cannot hold the script here.
  for (int i = 0; i < 100000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

void TControlsDriver::Wait(Integer Ms) {
  // On a real display the clock is real: the pauses the script waits for
  // (completion, hints, fades) must pass in earnest there.
  for (Integer t = 0; t < Ms; t += 10) {
    if (IsVirtualClock()) AdvanceClock(10);
    else Sleep(10);
    Pump();
  }
}

void TControlsDriver::MoveTo(TControl* C, Integer X, Integer Y) {
  const TPoint to = C->ClientToScreen(TPoint(X, Y));
  // When FAt.X is negative there is no previous point, so the pointer jumps straight to the target
  // without in-between moves.
  if (FAt.X >= 0) {
    for (Integer i = 1; i < 4; ++i) {
      // Three in-between points at quarters of the way; from (100, 100) to (140, 60) they are
      // (110, 90), (120, 80) and (130, 70), then the target itself.
      InputMouseMove(FAt.X + (to.X - FAt.X) * i / 4, FAt.Y + (to.Y - FAt.Y) * i / 4);
      Pump();
    }
  }
  InputMouseMove(to.X, to.Y);
  FAt = to;
  Pump();
}

void TControlsDriver::Press(int Button) {
  // Button 1 is the left button; any other value presses the right one.
  InputMouseDown(Button == 1 ? VK_LBUTTON : VK_RBUTTON);
  Pump();
}

void TControlsDriver::Release(int Button) {
  InputMouseUp(Button == 1 ? VK_LBUTTON : VK_RBUTTON);
  Pump();
}

void TControlsDriver::Click(TControl* C, Integer X, Integer Y) {
  // Holding the button for 30 ms lets the press and the release arrive as separate steps.
  MoveTo(C, X, Y);
  Press();
  Wait(30);
  Release();
}

void TControlsDriver::Drag(TControl* C, TPoint From, TPoint To, Integer Steps) {
  MoveTo(C, From.X, From.Y);
  Press();
  // Steps points evenly spaced from From to To, each mapped to screen coordinates and given 20 ms;
  // with Steps = 0 the loop does not run, so no division by zero happens.
  for (Integer i = 1; i <= Steps; ++i) {
    const TPoint p = C->ClientToScreen(
        TPoint(From.X + (To.X - From.X) * i / Steps, From.Y + (To.Y - From.Y) * i / Steps));
    InputMouseMove(p.X, p.Y);
    // FAt follows the drag so the next MoveTo starts its in-between moves from where the drag
    // ended.
    FAt = p;
    Wait(20);
  }
  Release();
}

void TControlsDriver::Key(int VK) {
  InputKeyDown(VK);
  InputKeyUp(VK);
  Pump();
}

void TControlsDriver::Chord(int Modifier, int VK) {
  // The modifier is held across both the press and the release of VK, then let go.
  InputKeyDown(Modifier);
  Key(VK);
  InputKeyUp(Modifier);
  Pump();
}

void TControlsDriver::Type(const String& Text) {
  for (Char c : Text) {
    // One character at a time, 20 ms apart, so timed behaviour such as completion sees typing
    // spread out.
    InputType(String(1, c));
    Wait(20);
  }
}

void TControlsDriver::Wheel(Integer Notches) {
  // One notch is WHEEL_DELTA; a negative count such as -1 scrolls down.
  InputMouseWheel(Notches * WHEEL_DELTA);
  Pump();
}

namespace {

TPoint Centre(TControl* C) { return TPoint(C->Width() / 2, C->Height() / 2); }

TPoint RectCentre(const TRect& R) { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

}  // namespace

std::vector<TControlsStep> ControlsScript() {
  std::vector<TControlsStep> s;
  s.push_back({"hover a push button", [](TControlsDriver& D) {
                 auto* b = D.F->Get<TQuarnButton>(u"BtnCancel");
                 D.MoveTo(b, b->Width() / 2, b->Height() / 2);
                 D.Wait(300);
               }});
  s.push_back({"press it", [](TControlsDriver& D) {
                 D.Press();
                 D.Wait(100);
               }});
  s.push_back({"release it: a click", [](TControlsDriver& D) {
                 D.Release();
                 D.Wait(300);
               }});
  s.push_back({"open and cancel the drop-down menu", [](TControlsDriver& D) {
                 auto* b = D.F->Get<TQuarnButton>(u"BtnSave");
                 // Eight pixels in from the right edge, where the button's drop-down part is aimed
                 // at before the menu opens.
                 D.MoveTo(b, b->Width() - 8, b->Height() / 2);
                 D.Wait(100);
                 D.OpenMenuAndCancel();
               }});
  s.push_back({"type into the edit, Ctrl+Left and select a word", [](TControlsDriver& D) {
                 auto* e = D.F->Get<TQuarnEdit>(u"EdName");
                 D.Click(e, e->Width() / 2, e->Height() / 2);
                 D.Type(u"Grace Hopper");
                 D.Chord(VK_CONTROL, VK_LEFT);
                 // Shift stays down around the Ctrl+Right chord, so the jump extends the selection
                 // over one word.
                 InputKeyDown(VK_SHIFT);
                 D.Chord(VK_CONTROL, VK_RIGHT);
                 InputKeyUp(VK_SHIFT);
                 D.Wait(100);
               }});
  s.push_back({"type a prefix into the editor combo and accept the completion", [](TControlsDriver& D) {
                 auto* c = D.F->Get<TQuarnComboBox>(u"CmbCity");
                 D.Click(c, c->Width() / 3, c->Height() / 2);
                 // Completion comes once per 200 ms: a pause between the
                 // letters as a person makes, then Enter takes the rest.
                 D.Type(u"L");
                 D.Wait(250);
                 D.Type(u"j");
                 D.Wait(250);
                 D.Key(VK_RETURN);
                 D.Wait(100);
               }});
  s.push_back({"press the list combo's button and drag down its list", [](TControlsDriver& D) {
                 auto* c = D.F->Get<TQuarnComboBox>(u"CmbSort");
                 // The press lands on the centre of the drop button's rectangle, in the combo's
                 // own coordinates.
                 const TRect& r = c->DropButton().R;
                 D.MoveTo(c, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
                 D.Press();
                 TQnListBox* inner = c->ListBox()->ListBox;
                 // With the button still held, the pointer visits rows 0 to 3 at their vertical
                 // centres; with an item height of 18 these are y = 9, 27, 45 and 63.
                 for (Integer row = 0; row <= 3; ++row) D.MoveTo(inner, 30, row * inner->ItemHeight() + inner->ItemHeight() / 2);
                 D.Wait(100);
               }});
  s.push_back({"release on a row: it is picked", [](TControlsDriver& D) {
                 // The release comes after the pointer was last over row 3.
                 D.Release();
                 D.Wait(100);
               }});
  s.push_back({"wheel the list box", [](TControlsDriver& D) {
                 auto* l = D.F->Get<TQuarnListBox>(u"LstCities");
                 // A click inside the inner list gives it the focus before the wheel notches
                 // arrive.
                 D.Click(l->ListBox, 40, 10);
                 for (int i = 0; i < 3; ++i) {
                   D.Wheel(-1);
                   D.Wait(20);
                 }
               }});
  s.push_back({"drag the list box's thumb", [](TControlsDriver& D) {
                 TQuarnScrollBar* bar = D.F->Get<TQuarnListBox>(u"LstCities")->ScrollBar;
                 const TPoint from = RectCentre(bar->Button(TQuarnScrollBar::BtnThumb).Rect);
                 D.Drag(bar, from, TPoint(from.X, from.Y + 30));
                 D.Wait(50);
               }});
  s.push_back({"drag the scroll box's bar to the end: its check box comes into view", [](TControlsDriver& D) {
                 auto* box = D.F->Get<TQuarnScrollBox>(u"BoxScroll");
                 TQuarnScrollBar* bar = box->VScrollBar();
                 const TPoint from = RectCentre(bar->Button(TQuarnScrollBar::BtnThumb).Rect);
                 // The target y is the bar's full height, its bottom edge, so the thumb is dragged
                 // as far down as it can go.
                 D.Drag(bar, from, TPoint(from.X, bar->Height()));
                 D.Wait(50);
               }});
  s.push_back({"toggle a check box and pick a radio", [](TControlsDriver& D) {
                 auto* c = D.F->Get<TQuarnCheckBox>(u"ChkSpell");
                 // x = 9 places the click near the left edge of the check box and of the radio
                 // below.
                 D.Click(c, 9, c->Height() / 2);
                 auto* r = D.F->Get<TQuarnRadioBox>(u"RadLarge");
                 D.Click(r, 9, r->Height() / 2);
                 D.Wait(100);
               }});
  s.push_back({"drag the splitter up", [](TControlsDriver& D) {
                 auto* sp = D.F->Get<TQuarnSplitter>(u"SplNotes");
                 const TPoint from = Centre(sp);
                 D.Drag(sp, from, TPoint(from.X, from.Y - 40));
                 D.Wait(50);
               }});
  s.push_back({"switch to another tab", [](TControlsDriver& D) {
                 auto* pc = D.F->Get<TQuarnPageControl>(u"PgSettings");
                 // Item 1 is the second tab; its rectangle's centre is where the click lands.
                 const TRect r = pc->GetItemRect(1);
                 D.Click(pc, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
                 D.Wait(100);
               }});
  s.push_back({"drag the track bar", [](TControlsDriver& D) {
                 auto* t = D.F->Get<TQnHLSTrackBar>(u"TrkHue");
                 const TPoint from = RectCentre(t->ThumbRect());
                 // The thumb moves sideways along its own row to a quarter of the track bar's
                 // width.
                 D.Drag(t, from, TPoint(t->Width() / 4, from.Y));
                 D.Wait(50);
               }});
  s.push_back({"drag the progress thumb", [](TControlsDriver& D) {
                 auto* p = D.F->Get<TQuarnProgressBar>(u"PrgUpload");
                 // The pointer rests over the bar first, before the thumb's rectangle is read and
                 // dragged.
                 D.MoveTo(p, p->Width() / 2, p->Height() / 2);
                 D.Wait(100);
                 const TPoint from = RectCentre(p->ThumbRect());
                 D.Drag(p, from, TPoint(p->Width() * 3 / 4, from.Y));
                 D.Wait(50);
               }});
  s.push_back({"collapse the expand box", [](TControlsDriver& D) {
                 auto* x = D.F->Get<TQuarnExpandBox>(u"ExpDetails");
                 D.Click(x, x->Width() / 2, x->TitleHeight() / 2);
                 D.Wait(300);
               }});
  s.push_back({"hover a link of the HTML label", [](TControlsDriver& D) {
                 auto* h = D.F->Get<TQuarnHtmlLabel>(u"HtmlInfo");
                 // Along the first line until the pointer turns into a hand.
                 for (Integer x = 4; x < h->Width() - 4; x += 3) {
                   D.MoveTo(h, x, 9);
                   if (h->Cursor() == crHandPoint) break;
                 }
                 D.Wait(100);
               }});
  s.push_back({"show an edit tip", [](TControlsDriver& D) {
                 auto* e = D.F->Get<TQuarnPasswordEdit>(u"EdPassword");
                 D.Click(e, e->Width() / 2, e->Height() / 2);
                 D.F->PasswordTips->Show(u"Eight characters or more, please.");
                 D.Wait(100);
               }});
  return s;
}

void TControlsDriver::OpenMenuAndCancel() {
  // The menu runs its own loop: the idle hook takes the picture with the
  // menu open, then Escape closes it.
  int step = 0;
  // The hook runs on idle inside the menu's own loop: the first call sends Down, the second sets
  // MenuShown, calls OnMenuShown with the menu open, then sends Escape, and any later call returns
  // false.
  TModalIdleHook saved = SetModalIdleHook([&] {
    switch (step++) {
      case 0:
        InputKeyDown(VK_DOWN);
        InputKeyUp(VK_DOWN);
        return true;
      case 1:
        MenuShown = true;
        if (OnMenuShown) OnMenuShown();
        InputKeyDown(VK_ESCAPE);
        InputKeyUp(VK_ESCAPE);
        return true;
      default:
        return false;
    }
  });
  // The click is at the pointer's current spot, which the preceding step placed over the save
  // button's drop-down part; Press returns only after the menu loop has ended.
  Press();
  Release();
  // The earlier hook is put back so later modal loops do not run this script's steps.
  SetModalIdleHook(saved);
  Wait(100);
}

}  // namespace gallery

QN_PUBLISHED_IMPL(gallery::TControlsForm)
