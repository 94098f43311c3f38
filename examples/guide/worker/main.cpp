// The guide's worker program (docs/getting-started.md): a thread of the
// program's own makes a thousand lines and hands each to the main thread,
// which adds it to a skinned list box; a small form counts them and frees
// itself once the last is in, and the main form closes only then.
#include <cstdio>
#include <thread>

#include "package/Quarn.h"
#include "platform/classes/Threads.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "skin/controls/uQuarnBoxCtrls_ListBox.h"
#include "skin/controls/uQuarnLabel.h"
#include "skin/forms/uQuarnForm.h"
#include "skin/forms/uQuarnNCCtrlBase.h"

using namespace vcl;
using namespace qn;

int main() {
  qn::Initialize();

  TForm* form = nullptr;
  Application->CreateForm(form);
  form->SetCaption(u"Lines from a worker");
  form->SetPosition(poScreenCenter);
  form->SetClientWidth(300);
  form->SetClientHeight(260);
  new TQuarnForm(form);
  auto* title = new TQuarnNCLabel(form);
  title->SetCaption(u"Lines from a worker");
  new TQuarnSystemButton(form);
  auto* list = new TQuarnListBox(form);
  list->SetParent(form);
  list->SetBounds(12, 12, 276, 236);

  // A second form that counts the lines, made before the worker starts. A
  // form shows where Left and Top say only with Position poDesigned: under
  // the default, poDefaultPosOnly, the window server picks its place.
  auto* progress = new TForm(Application);
  progress->SetCaption(u"Counting");
  progress->SetClientWidth(200);
  progress->SetClientHeight(40);
  progress->SetPosition(poDesigned);
  progress->SetLeft(520);
  progress->SetTop(140);
  auto* count = new TQuarnLabel(progress);
  count->SetParent(progress);
  count->SetBounds(12, 12, 176, 16);
  progress->Show();
  std::printf("worker: the counting form is at %d, %d\n", progress->Left(), progress->Top());

  // The list box belongs to the main thread: the worker never touches it,
  // it hands each line over with TThread::Queue, which returns at once. The
  // main thread adds the lines, in the order they were queued, while its
  // message loop runs.
  bool done = false;
  std::thread worker([list, &done] {
    for (int i = 1; i <= 1000; ++i) {
      const String line = u"Line " + IntToStr(i);
      TThread::Queue(nullptr, [list, line] { list->Items()->Add(line); });
    }
    TThread::Queue(nullptr, [&done] { done = true; });
  });

  // The counting form frees itself from its own timer's handler once the
  // last line is in. A handler runs inside its form: Release frees the form
  // after the handler has returned, where delete would free it under it.
  bool closeAsked = false, progressGone = false;
  auto* tick = new TTimer(progress);
  tick->SetInterval(50);
  tick->SetOnTimer([=, &done](TObject*) {
    count->SetCaption(IntToStr(list->Items()->Count()) + u" lines");
    if (done) progress->Release();
  });
  progress->SetOnDestroy([=, &progressGone, &closeAsked](TObject*) {
    progressGone = true;
    if (closeAsked) form->Close();
  });
  // The main form closes once the counting form is gone: a close asked for
  // before that is remembered and done then.
  form->SetOnCloseQuery([&](TObject*, bool& CanClose) {
    closeAsked = true;
    CanClose = progressGone;
  });

  Application->Run();
  // Lines still queued when the loop ended another way are dropped before
  // the list box goes.
  worker.join();
  TThread::RemoveQueuedEvents(nullptr);

  bool inOrder = list->Items()->Count() == 1000;
  for (Integer i = 0; inOrder && i < 1000; ++i) inOrder = list->Items()->Strings(i) == u"Line " + IntToStr(i + 1);
  std::printf("worker: %d lines%s\n", list->Items()->Count(), inOrder ? ", each once, in order" : ", out of order");

  if (!progressGone) delete progress;
  delete form;
  qn::Finalize();
  return 0;
}
