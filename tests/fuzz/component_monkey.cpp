// A careless user at every palette component: one component (and perhaps a
// companion of another class) on a shown form, driven by a stream of input,
// clock, size, focus and property changes, painted and captured, then freed.
// Any event or value must leave the program running in bounded time and
// memory: a vcl::Exception out of a setter or handler is an answer, a
// standard-library exception, a crash or a message flood is a finding.
//
// Byte format (a read past the end gives 0, so any input is complete):
//   [0] subject class: index into the palette, modulo its size
//   [1] companion class, the same way
//   [2] flags: 1 skins the form (a TQuarnForm first), 2 creates the companion,
//       4 puts a platform image list on the form, 16 makes every notify
//       event of the subject and the companion raise, 32 makes the
//       companion a platform panel (TPanel) instead, 64 makes op 18 a
//       modal loop (below)
//   then ops, each an opcode byte (modulo kOpCount) and its arguments:
//    0 move    P            1 click   B P            2 drag   P P
//    3 wheel   S8           4 key     VK             5 chars  N U16*N
//    6 ime     N U16*N      7 focus   W              8 enable W
//    9 visible W           10 bounds  W I I I I     11 form state B
//   12 clock   I           13 prop    O K V         14 items  O C
//   15 paint   W (a subject that is no control: shown its own way, tips
//                 with N U16*N N U16*N for title and text, a pop-up menu
//                 with N U16*N, the caption of one more item when not
//                 empty, and P, where it pops up)
//                          16 capture W             17 free companion
//                                                      (once gone: the list)
//   18 pump (with flag 64: modal M, then N U16*N for a message box)
//   19 recreate W
//   P is a point: a byte choosing where (0 inside the subject, 1 its edge, 2
//   far outside, 3 anywhere on the form) and two bytes placing it.
//   C picks 1, 3, 10, 100 or 2000 items (modulo 5; 8000 in all at most),
//   added in one update unless bit 7 is set (a list view's items too; a
//   page control gets that many sheets, 40 at most; a menu that many
//   items; a message bar that many messages). B a byte (button, or
//   form state), S8 a signed byte, VK a key code, N a
//   length byte (0-31; 255 gives 4000 units of the following unit), W a byte
//   whose bit 0 picks subject (0) or companion (1), bit 2 its innermost last
//   child instead (a combo's edit, a box's scroll bar), bit 1 the value. I is
//   a value byte: below 200 a small number, else one of kEdge.
//   O picks the object (as W), K a property of it (modulo its flattened list
//   of writable properties, sub-objects included), V the value: for ordinals
//   and floats an I, for strings N U16*N, for references a byte choosing
//   nil, the form, the subject, the companion or the image list. With
//   QN_MONKEY_PROPS set the replay lists the subject's and the companion's
//   properties by number (with their TTypeKind).
//   A modal op: M bits 0-1 pick a skinned message box (0, the text as its
//   title and text, icon bits 2-4, buttons bits 5-7), a dialog holding a
//   new component of the subject's class (1) or that dialog with a message
//   box opened inside its loop (2, 3); then each loop lets the clock run
//   100 ms per idle turn, 8 + (M >> 3) turns, before giving up. A raising
//   event handler's exception must come out through the application's
//   HandleException: out of a message loop it is a finding.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <typeinfo>
#include <any>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"
#include "design/uQnReg.h"
#include "package/Quarn.h"
#include "platform/classes/Collection.h"
#include "platform/classes/PropInfo.h"
#include "platform/classes/Strings.h"
#include "platform/desktop/Desktop.h"
#include "platform/gdi/FontEngine.h"
#include "platform/ide/DesignIntf.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"
#include "skin/controls/uQuarnTips.h"
#include "skin/extended/uQuarnScrollMsgBar.h"
#include "skin/extended/uQuarnMarker.h"
#include "skin/extended/uQuarnMessageBox.h"
#include "skin/forms/uQuarnForm.h"

using namespace vcl;

namespace {

constexpr int kOpCount = 20;
constexpr int kMaxOps = 96;
constexpr Integer kMaxItems = 8000;
// More messages than this in one pump is taken for an endless flood.
constexpr int kFloodLimit = 50000;

constexpr Int64 kEdge[] = {0,          -1,        1,         2,          7,           255,         256,
                           1000,       4110,      32767,     32768,      65535,       65536,       -32768,
                           100000,     1 << 20,   INT32_MAX, INT32_MIN,  INT32_MAX - 1, INT32_MIN + 1,
                           -100000,    UINT32_MAX, INT64_MAX, INT64_MIN, -2,          3000,        1543,
                           2000,       600,       5,         50,          -10};

class TMonkeyBytes : public fuzz::TStepBytes {
 public:
  using TStepBytes::TStepBytes;
  Int64 Value() { return Edge(kEdge); }
  String Text() {
    const uint8_t n = Byte();
    if (n == 255) return String(4000, Char(U16() | 0x20));
    String s;
    for (int i = 0; i < (n & 31); ++i) s += Char(U16());
    return s;
  }

};

[[noreturn]] void Finding(const char* What) { fuzz::Finding("component_monkey", What); }

// What the monkey's raising handlers throw: an answer wherever a handler is
// called directly, a finding when it leaves a message loop.
class EMonkeyHandler : public Exception {
 public:
  EMonkeyHandler() : Exception(u"handler failed") {}
};

void Escaped(std::exception_ptr E) {
  try {
    std::rethrow_exception(E);
  } catch (const EMonkeyHandler&) {
    Finding("a handler's exception left a message loop");
  } catch (...) {
  }
}

// Idle turns of a modal loop: the clock runs 100 ms a turn while any are
// left, and a loop short of them gives up as if cancelled. OnIdle runs once
// at the next idle turn (a nested loop).
int gIdleTurns = 0;
std::function<void()> gOnIdle;

bool MonkeyModalIdle() {
  if (gOnIdle) {
    std::function<void()> f = std::move(gOnIdle);
    gOnIdle = nullptr;
    f();
    return true;
  }
  if (gIdleTurns <= 0) return false;
  --gIdleTurns;
  AdvanceClock(100);
  return true;
}

void Judge(std::exception_ptr E) { fuzz::Judge("component_monkey", E); }

void Pump() {
  MSG m;
  int n = 0;
  try {
    while (Application->ProcessMessage(m)) {
      if (++n > kFloodLimit) Finding("the message queue never ran dry");
    }
  } catch (...) {
    Escaped(std::current_exception());
    throw;
  }
}

// Runs Step and what it left in the queue; false when it raised (an answer
// the judge accepted, or the process ends).
template <class F>
bool Guarded(F Step) {
  try {
    Step();
    Pump();
    return true;
  } catch (...) {
    Judge(std::current_exception());
    return false;
  }
}

// Every notify event of Instance raises (or, with Raise false, is cleared).
void SetRaising(TObject* Instance, bool Raise) {
  if (!Instance) return;
  for (const TPropInfo* p : GetPropInfos(Instance)) {
    if (p->Kind() != tkMethod || !p->IsWritable() || p->PropType().MethodType != &typeid(TNotifyEvent)) continue;
    TNotifyEvent e;
    if (Raise) e = [](TObject*) { throw EMonkeyHandler(); };
    p->SetValue(Instance, TPropValue::FromMethod(Raise ? std::any(e) : std::any()));
  }
}

struct TProp {
  TObject* Instance;
  const TPropInfo* Info;
};

// Writable properties of Instance and of the persistent sub-objects it
// publishes (Font.Height, Margins.Top, Pos.XValue), events left out.
void Flatten(TObject* Instance, std::vector<TProp>& Out, int Depth) {
  if (!Instance) return;
  for (const TPropInfo* p : GetPropInfos(Instance)) {
    if (p->Kind() == tkMethod || p->Kind() == tkInterface) continue;
    if (p->Kind() == tkClass) {
      const TPropValue v = p->GetValue(Instance);
      auto* sub = dynamic_cast<TPersistent*>(v.Object);
      if (sub && !dynamic_cast<TComponent*>(sub) && Depth < 2) Flatten(sub, Out, Depth + 1);
      if (p->IsWritable() && p->PropType().ClassType &&
          p->PropType().ClassType->InheritsFrom(TComponent::StaticClass()))
        Out.push_back({Instance, p});
      continue;
    }
    if (p->IsWritable()) Out.push_back({Instance, p});
  }
}

struct TMonkey {
  TForm* Form = nullptr;
  TComponent* Subject = nullptr;
  TComponent* Companion = nullptr;
  TImageList* Images = nullptr;
  // Items added so far: a few thousand show every per-item fault, a pile
  // of them only every per-item cost.
  Integer Added = 0;
  bool ModalOps = false;
  TComponentClass SubjectClass = nullptr;

  TComponent* Pick(uint8_t W) const { return (W & 1) && Companion ? Companion : Subject; }
  TControl* PickControl(uint8_t W) const { return dynamic_cast<TControl*>(Pick(W)); }

  TControl* Inner(uint8_t W) const {
    TControl* c = PickControl(W);
    if (!c) return Form;
    if (W & 4)
      while (auto* w = dynamic_cast<TWinControl*>(c)) {
        if (w->ControlCount() == 0) break;
        c = w->Controls(w->ControlCount() - 1);
      }
    return c;
  }

  // How a program shows a component that is no control: a marker is drawn
  // into the form's DC, tips are shown over the form with a title and a
  // text from the input, a pop-up menu pops up (its loop ends when the
  // idle turns run out, at once outside a modal op).
  void ShowOwnWay(TComponent* C, TMonkeyBytes& R) {
    if (auto* menu = dynamic_cast<TPopupMenu*>(C)) {
      const String caption = R.Text();
      if (!caption.empty()) {
        auto* item = new TMenuItem(menu);
        item->SetCaption(caption);
        menu->Items()->Add(item);
      }
      const TPoint p = Point(R);
      menu->Popup(p.X, p.Y);
      return;
    }
    if (auto* m = dynamic_cast<qn::TQuarnMarker*>(C)) {
      if (!Form->HandleAllocated()) return;
      HDC dc = GetDC(Form->Handle());
      m->Draw(dc);
      ReleaseDC(Form->Handle(), dc);
    } else if (auto* t = dynamic_cast<qn::TQuarnCustomTips*>(C)) {
      const String title = R.Text();
      t->Show(title, R.Text(), Form, nullptr);
    }
  }

  TPoint Point(TMonkeyBytes& R) {
    const uint8_t where = R.Byte() % 4;
    const Integer a = R.Byte(), b = R.Byte();
    auto* c = dynamic_cast<TControl*>(Subject);
    if (!c || !c->Parent()) c = Form;
    const Integer w = std::max(1, std::min(c->Width(), 4000)), h = std::max(1, std::min(c->Height(), 4000));
    TPoint p;
    switch (where) {
      case 0: p = TPoint(a * w / 256, b * h / 256); break;
      case 1: p = TPoint((a & 1) ? w - 1 + (a % 3) - 1 : (a % 3) - 1, (b & 1) ? h - 1 + (b % 3) - 1 : (b % 3) - 1); break;
      case 2: p = TPoint((a - 128) * 250, (b - 128) * 250); break;
      default:
        c = Form;
        p = TPoint(a * 4, b * 4);
    }
    return c->ClientToScreen(p);
  }

  void Chars(const String& Text) {
    HWND focus = GetFocus();
    if (!focus) return;
    for (Char ch : Text) PostMessageW(focus, WM_CHAR, WPARAM(ch), 1);
  }

  void SetProp(TMonkeyBytes& R) {
    TObject* target = Pick(R.Byte());
    std::vector<TProp> props;
    Flatten(target, props, 0);
    const uint8_t k = R.Byte();
    if (props.empty()) return;
    const TProp& p = props[k % props.size()];
    const TPropType& t = p.Info->PropType();
    TPropValue v;
    switch (t.Kind) {
      case tkInteger: case tkInt64: case tkChar: case tkWChar: {
        Int64 x = R.Value();
        if (t.Kind != tkInt64) x = std::clamp(x, t.MinValue, t.MaxValue);
        v = TPropValue::FromOrdinal(x);
        break;
      }
      case tkEnumeration:
        v = TPropValue::FromOrdinal(t.MaxValue >= 0 ? R.Byte() % (t.MaxValue + 1) : 0);
        break;
      case tkSet: {
        const Integer n = t.EnumType ? std::min<Integer>(t.EnumType->Count(), 63) : 0;
        const UInt64 bits = UInt64(R.U16()) | (UInt64(R.U16()) << 16);
        v = TPropValue::FromOrdinal(Int64(n ? bits & ((UInt64(1) << n) - 1) : 0));
        break;
      }
      case tkFloat: {
        static constexpr Extended kFloats[] = {0.0, 0.5, -1.0, 1e9, -1e9, 3e38, 1e300, 2147483648.0, -2147483649.0};
        const uint8_t b = R.Byte();
        Extended x = b < 100 ? Extended(b) / 10 : kFloats[b % std::size(kFloats)];
        if (b == 250) x = std::numeric_limits<Extended>::infinity();
        if (b == 251) x = std::numeric_limits<Extended>::quiet_NaN();
        v = TPropValue::FromFloat(x);
        break;
      }
      case tkString: case tkLString: case tkWString: case tkUString:
        v = TPropValue::FromString(R.Text());
        break;
      case tkClass: {
        TObject* choices[] = {nullptr, Form, Subject, Companion, Images};
        TObject* o = choices[R.Byte() % std::size(choices)];
        if (o && !o->InheritsFrom(t.ClassType)) o = nullptr;
        v = TPropValue::FromObject(o);
        break;
      }
      default: return;
    }
    p.Info->SetValue(p.Instance, v);
  }

  void AddItems(TMonkeyBytes& R) {
    TObject* target = Pick(R.Byte());
    static constexpr Integer kCounts[] = {1, 3, 10, 100, 2000};
    const uint8_t c = R.Byte();
    const Integer n = std::min(kCounts[(c & 0x7F) % std::size(kCounts)], kMaxItems - Added);
    Added += n;
    const bool batch = !(c & 0x80);
    if (auto* pages = dynamic_cast<TPageControl*>(target)) {
      // Sheets are windows: a few dozen show what many would.
      for (Integer i = 0; i < std::min<Integer>(n, 40); ++i) {
        auto* sheet = new TTabSheet(Form);
        sheet->SetPageControl(pages);
        sheet->SetCaption(u"Page " + IntToStr(i));
      }
      return;
    }
    if (auto* menu = dynamic_cast<TMenu*>(target)) {
      for (Integer i = 0; i < n; ++i) {
        auto* item = new TMenuItem(menu);
        item->SetCaption(u"Item " + IntToStr(i));
        menu->Items()->Add(item);
      }
      return;
    }
    if (auto* bar = dynamic_cast<qn::TCustomQuarnScrollMsgBar*>(target)) {
      for (Integer i = 0; i < n; ++i) bar->AddItem()->Text()->SetText(u"Message " + IntToStr(i));
      return;
    }
    if (auto* view = dynamic_cast<TCustomListView*>(target)) {
      TListItems* items = view->Items();
      if (batch) items->BeginUpdate();
      try {
        for (Integer i = 0; i < n; ++i) items->Add()->SetCaption(u"Item " + IntToStr(i * 7919 % 10007));
      } catch (...) {
        if (batch) items->EndUpdate();
        throw;
      }
      if (batch) items->EndUpdate();
      return;
    }
    for (const TPropInfo* p : GetPropInfos(target)) {
      if (p->Kind() != tkClass) continue;
      TObject* o = p->GetValue(target).Object;
      auto* items = dynamic_cast<TCollection*>(o);
      auto* lines = dynamic_cast<TStrings*>(o);
      if (!items && !lines) continue;
      if (batch) items ? items->BeginUpdate() : lines->BeginUpdate();
      try {
        for (Integer i = 0; i < n; ++i) items ? (void)items->Add() : (void)lines->Add(u"Item " + IntToStr(i));
      } catch (...) {
        if (batch) items ? items->EndUpdate() : lines->EndUpdate();
        throw;
      }
      if (batch) items ? items->EndUpdate() : lines->EndUpdate();
      return;
    }
  }

  void Op(TMonkeyBytes& R) {
    switch (R.Byte() % kOpCount) {
      case 0: { const TPoint p = Point(R); InputMouseMove(p.X, p.Y); break; }
      case 1: {
        static constexpr int kButtons[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
        const int b = kButtons[R.Byte() % 3];
        const TPoint p = Point(R);
        InputMouseMove(p.X, p.Y);
        InputMouseDown(b);
        InputMouseUp(b);
        break;
      }
      case 2: {
        const TPoint a = Point(R), b = Point(R);
        InputMouseMove(a.X, a.Y);
        InputMouseDown(VK_LBUTTON);
        InputMouseMove((a.X + b.X) / 2, (a.Y + b.Y) / 2);
        InputMouseMove(b.X, b.Y);
        InputMouseUp(VK_LBUTTON);
        break;
      }
      case 3: InputMouseWheel(int(int8_t(R.Byte())) * WHEEL_DELTA / 4); break;
      case 4: {
        const int vk = R.Byte();
        if (vk == 0 || vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON) break;
        InputKeyDown(vk);
        InputKeyUp(vk);
        break;
      }
      case 5: Chars(R.Text()); break;
      case 6: InputImeComposition(R.Text()); break;
      case 7:
        if (auto* w = dynamic_cast<TWinControl*>(Inner(R.Byte())); w && w->CanFocus()) w->SetFocus();
        break;
      case 8: { const uint8_t w = R.Byte(); Inner(w)->SetEnabled(w & 2); break; }
      case 9: { const uint8_t w = R.Byte(); Inner(w)->SetVisible(w & 2); break; }
      case 10: {
        const uint8_t w = R.Byte();
        TControl* c = (w & 2) ? Form : PickControl(w);
        const Int64 l = R.Value(), t = R.Value(), wd = R.Value(), ht = R.Value();
        auto i32 = [](Int64 x) { return Integer(std::clamp<Int64>(x, INT32_MIN, INT32_MAX)); };
        if (c) c->SetBounds(i32(l), i32(t), i32(wd), i32(ht));
        break;
      }
      case 11: {
        const uint8_t b = R.Byte() % 5;
        if (b < 3) Form->SetWindowState(static_cast<TWindowState>(b));
        else if (b == 3) Form->Hide();
        else Form->Show();
        break;
      }
      case 12: AdvanceClock(DWORD(std::clamp<Int64>(R.Value(), 1, 600000))); break;
      case 13: SetProp(R); break;
      case 14: AddItems(R); break;
      case 15: {
        const uint8_t w = R.Byte();
        if (!PickControl(w) && Pick(w) && Pick(w) != Form) {
          ShowOwnWay(Pick(w), R);
          break;
        }
        TControl* c = Inner(w);
        TBitmap target;
        target.SetPixelFormat(TPixelFormat::pf32bit);
        target.SetSize(64, 48);
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->PaintTo(target.Canvas(), 0, 0);
        else c->Repaint();
        break;
      }
      case 16: {
        auto* w = dynamic_cast<TWinControl*>(Inner(R.Byte()));
        if (!w || !w->HandleAllocated()) w = Form;
        if (w->HandleAllocated()) CaptureWindow(w->Handle());
        break;
      }
      case 17:
        if (Companion) {
          // Its handlers must not raise while it goes: nothing leaves a
          // destructor.
          SetRaising(Companion, false);
          delete Companion;
          Companion = nullptr;
        } else {
          delete Images;
          Images = nullptr;
        }
        break;
      case 18:
        if (ModalOps) Modal(R);
        break;
      case 19:
        if (auto* w = dynamic_cast<TWinControl*>(Inner(R.Byte())); w && w->HandleAllocated()) w->RecreateWnd();
        break;
    }
  }

  // A modal loop: a message box, a dialog, or a message box inside a
  // dialog; a raising handler's exception out of any of them is a finding.
  void Modal(TMonkeyBytes& R) {
    const uint8_t m = R.Byte();
    gIdleTurns = 8 + (m >> 3);
    const String text = (m & 3) == 1 ? String() : R.Text();
    auto box = [m, text] {
      static constexpr qn::TQnMsgBoxButton kKinds[] = {qn::mbOK,    qn::mbYes,   qn::mbNo,    qn::mbCancel,
                                                      qn::mbAbort, qn::mbRetry, qn::mbIgnore};
      qn::TQnMsgBoxButtons buttons;
      buttons.Include(kKinds[(m >> 5) % 7]);
      if (m & 16) buttons.Include(kKinds[(m >> 2) % 7]);
      bool checked = m & 4;
      qn::QnMessageBox(text, text, static_cast<qn::TQnMsgBoxIcon>((m >> 2) % 5), buttons, m & 8, checked);
    };
    try {
      if ((m & 3) == 0) {
        box();
      } else {
        std::unique_ptr<TForm> dialog(new TForm(nullptr));
        dialog->SetBorderStyle(bsDialog);
        dialog->SetBounds(80, 80, 420, 300);
        TComponent* c = CreateComponent(SubjectClass, dialog.get());
        if (auto* control = dynamic_cast<TControl*>(c); control && !control->Parent())
          control->SetParent(dialog.get());
        if ((m & 3) >= 2) gOnIdle = box;
        dialog->ShowModal();
      }
    } catch (...) {
      gOnIdle = nullptr;
      gIdleTurns = 0;
      Escaped(std::current_exception());
      throw;
    }
    gOnIdle = nullptr;
    gIdleTurns = 0;
  }

  TComponent* Make(TComponentClass Class) {
    TComponent* c = CreateComponent(Class, Form);
    if (auto* control = dynamic_cast<TControl*>(c)) {
      if (!control->Parent()) control->SetParent(Form);
    }
    return c;
  }
};

// Frees what the current input made; the companion may be gone already,
// the form takes what it owns.
void FreeAll(TMonkey& M) {
  SetRaising(M.Subject, false);
  SetRaising(M.Companion, false);
  TForm* form = M.Form;
  M.Form = nullptr;
  M.Subject = M.Companion = nullptr;
  M.Images = nullptr;
  delete form;
  Pump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<TComponentClass> palette = [] {
    qn::Initialize();
    // Box glyphs keep runs fast and independent of the installed fonts.
    SetGlyphProvider(BoxGlyphProvider());
    qn::Register();
    SetVirtualClock(true);
    // A modal loop short of input gives up as if cancelled, once the idle
    // turns a modal op granted are used up.
    SetModalIdleHook(MonkeyModalIdle);
    Application->OnException = [](TObject*, Exception*) { Judge(std::current_exception()); };
    return PaletteClasses(qn::kQuarnPalettePage);
  }();
  if (palette.empty()) return 0;
  TMonkeyBytes r(data, size);
  TMonkey m;
  const TComponentClass subject = palette[r.Byte() % palette.size()];
  const TComponentClass companion = palette[r.Byte() % palette.size()];
  const uint8_t flags = r.Byte();
  m.ModalOps = flags & 64;
  m.SubjectClass = subject;
  m.Form = new TForm(nullptr);
  const bool made = Guarded([&] {
    m.Form->SetBounds(40, 40, 560, 420);
    if (flags & 1) m.Make(qn::TQuarnForm::StaticClass());
    m.Subject = m.Make(subject);
    if (flags & 2) m.Companion = m.Make((flags & 32) ? TComponentClass(TPanel::StaticClass()) : companion);
    if (flags & 4) {
      m.Images = new TImageList(m.Form);
      TBitmap icon;
      icon.SetSize(16, 16);
      m.Images->Add(&icon, nullptr);
    }
    // Writing a seed needs the numbers of the properties op 13 picks from.
    if (std::getenv("QN_MONKEY_PROPS"))
      for (TComponent* c : {m.Subject, m.Companion}) {
        if (!c) continue;
        std::vector<TProp> props;
        Flatten(c, props, 0);
        for (size_t i = 0; i < props.size(); ++i)
          std::printf("%s %zu %s.%s %d\n", ToUtf8(c->ClassName()).c_str(), i,
                      ToUtf8(props[i].Instance->ClassName()).c_str(), ToUtf8(props[i].Info->Name()).c_str(),
                      int(props[i].Info->Kind()));
      }
    m.Form->Show();
  });
  if (made && (flags & 16)) Guarded([&] {
      SetRaising(m.Subject, true);
      SetRaising(m.Companion, true);
    });
  for (int i = 0; made && i < kMaxOps && r.More(); ++i) Guarded([&] { m.Op(r); });
  if (made) Guarded([&] { m.Form->Hide(); });
  FreeAll(m);
  ResetInput();
  return 0;
}
