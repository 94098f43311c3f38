// Runs one of the guide's programs the way CI does: headless, with nobody at
// the screen. Once the program's main form is up, a person's click on its
// close button (the title-bar control TQuarnSystemButton) is queued through
// the input driver; the program must then end by itself, as it would on a
// display. The program's own main is compiled as GuideMain. With
// QN_GUIDE_CLICK naming a control of the form, that control is clicked
// first, and then the keys of QN_GUIDE_KEYS are pressed (its text typed as
// it stands; {F2}, {Enter}, {Escape}, {Tab} and {Ctrl+S}, with any capital letter,
// the keys they name; "|" waits for the program to be idle again); with
// QN_GUIDE_SNAPSHOT set, the form's picture is saved there before the close
// button's click.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/classes/Threads.h"
#include "platform/desktop/Desktop.h"
#include "platform/vcl/Forms.h"
#include "skin/forms/uQuarnNCCtrlBase.h"

#ifdef QN_GUIDE_MAIN_ARGS
int GuideMain(int argc, char** argv);
#else
int GuideMain();
#endif

namespace {

using namespace vcl;

void Click(Integer X, Integer Y) {
  InputMouseMove(X, Y);
  InputMouseDown(VK_LBUTTON);
  InputMouseUp(VK_LBUTTON);
}

void Keys(const std::string& Keys) {
  static const std::map<std::string, int> named{
      {"F2", VK_F2}, {"Enter", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Tab", VK_TAB}};
  std::string text;
  auto typeText = [&text] {
    if (!text.empty()) InputType(FromUtf8(text));
    text.clear();
  };
  for (size_t i = 0; i < Keys.size(); ++i) {
    if (Keys[i] != '{') {
      text += Keys[i];
      continue;
    }
    const size_t end = Keys.find('}', i);
    const std::string name = end == std::string::npos ? std::string() : Keys.substr(i + 1, end - i - 1);
    if (name.size() == 6 && name.compare(0, 5, "Ctrl+") == 0 && name[5] >= 'A' && name[5] <= 'Z') {
      typeText();
      InputKeyStroke(name[5], false, true);
      i = end;
      continue;
    }
    const auto key = named.find(name);
    if (key == named.end()) {
      std::fprintf(stderr, "guide: QN_GUIDE_KEYS names no key at %s\n", Keys.c_str() + i);
      std::_Exit(4);
    }
    typeText();
    InputKeyDown(key->second);
    InputKeyUp(key->second);
    i = end;
  }
  typeText();
}

// Set by the application's OnIdle: the loop found nothing to do, so all
// input queued before has been handled.
bool gIdle = false;

// On the main thread: clicks the control QN_GUIDE_CLICK names, once, then
// the main form's close button; false until it has clicked that button.
// The keys after the click come in steps separated by "|": a step after
// the first is pressed, as a person would, once what the one before opened
// (a dialog, a box) has gone and the program is idle again; the close
// button then waits so too.
bool ClickClose() {
  TCustomForm* f = Application ? Application->MainForm() : nullptr;
  if (!f || !f->HandleAllocated() || !IsWindowVisible(f->Handle())) return false;
  static bool named = false;
  static std::vector<std::string> steps;
  static size_t next = 0;
  if (const char* name = std::getenv("QN_GUIDE_CLICK"); name && *name && !named) {
    auto* c = dynamic_cast<TControl*>(f->FindComponent(FromUtf8(name)));
    if (!c) {
      std::fprintf(stderr, "guide: the form has no control %s\n", name);
      std::_Exit(4);
    }
    const TPoint at = c->ClientToScreen(TPoint(c->Width() / 2, c->Height() / 2));
    Click(at.X, at.Y);
    const std::string keys = std::getenv("QN_GUIDE_KEYS") ? std::getenv("QN_GUIDE_KEYS") : "";
    for (size_t from = 0; from <= keys.size();) {
      const size_t bar = std::min(keys.find('|', from), keys.size());
      steps.push_back(keys.substr(from, bar - from));
      from = bar + 1;
    }
    Keys(steps[0]);
    next = 1;
    if (steps.size() > 1) {
      Application->OnIdle = [previous = Application->OnIdle](TObject* Sender, bool& Done) {
        if (previous) previous(Sender, Done);
        gIdle = true;
      };
    }
    gIdle = false;
    named = true;
    std::printf("guide: clicked %s\n", name);
    return false;
  }
  if (steps.size() > 1 && (!gIdle || !IsWindowEnabled(f->Handle()))) return false;
  if (next < steps.size()) {
    Keys(steps[next++]);
    gIdle = false;
    return false;
  }
  for (Integer i = 0; i < f->ComponentCount(); ++i) {
    auto* b = dynamic_cast<qn::TQuarnSystemButton*>(f->Components(i));
    if (!b || b->Kind() != qn::TQnSystemButtonKind::sbkClose || !b->FHost) continue;
    const TRect r = b->GetRect();
    if (r.IsEmpty()) return false;
    if (const char* shot = std::getenv("QN_GUIDE_SNAPSHOT"); shot && *shot) SaveWindowSnapshot(f->Handle(), shot);
    RECT wr;
    GetWindowRect(f->Handle(), &wr);
    // Said before the click is queued, on the thread that then ends the
    // program and prints what it prints: so it always comes first.
    std::printf("guide: clicked the close button\n");
    Click(wr.Left + (r.Left + r.Right) / 2, wr.Top + (r.Top + r.Bottom) / 2);
    return true;
  }
  return false;
}

}  // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  using namespace std::chrono;
  std::atomic<bool> ended{false};
  std::thread person([&ended] {
    const auto start = steady_clock::now();
    bool clicked = false;
    while (!ended) {
      std::this_thread::sleep_for(milliseconds(50));
      const auto waited = steady_clock::now() - start;
      if (!clicked) {
        // A window on the screen means the library is up and the program's
        // loop runs: work handed to the main thread is done there.
        const HWND front = GetForegroundWindow();
        if (front && IsWindowVisible(front)) TThread::Synchronize(nullptr, [&clicked] { clicked = ClickClose(); });
        if (!clicked && waited > seconds(60)) {
          std::fprintf(stderr, "guide: no close button came up within 60 s\n");
          std::_Exit(2);
        }
      } else if (waited > seconds(120)) {
        std::fprintf(stderr, "guide: the program did not end after its close button was clicked\n");
        std::_Exit(3);
      }
    }
  });
#ifdef QN_GUIDE_MAIN_ARGS
  const int rc = GuideMain(argc, argv);
#else
  const int rc = GuideMain();
#endif
  ended = true;
  person.join();
  std::printf("guide: the program ended with %d\n", rc);
  return rc;
}
