#include "platform/classes/Threads.h"
#include "platform/rtl/Units.h"
#include "platform/user/Edit.h"
#include "platform/user/Server.h"

namespace vcl {

namespace {

// Work handed to the main thread posts it a WM_NULL, as the platform's
// wake-up does. Retrieval on the main thread runs the work before it looks
// at the posted messages, so whatever loop the main thread waits in (a
// modal form, a box, a menu, a drag) gets the WM_NULL after the work ran
// and looks at its end condition again. One wake-up waiting is enough: a
// retrieval that ran work posts one of its own when the waiting one is gone.
void WakeMainQueue() {
  auto& s = server::S();
  std::lock_guard<std::mutex> lk(s.Lock);
  server::ThreadQueue* q = server::QueueOf(s.MainThreadId);
  if (!q || !q->Alive) return;
  server::PostWakeUp(*q);
  server::Wake(*q, QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
}

void InitWindows() {
  auto& s = server::S();
  {
    std::lock_guard<std::mutex> lk(s.Lock);
    s.Hook.CheckSynchronize = [] { return CheckSynchronize(0); };
    s.MainThreadId = MainThreadID() ? MainThreadID() : GetCurrentThreadId();
  }
  SetWakeMainThreadHook(WakeMainQueue);
  // A thread the main thread waits for may be sending to one of its windows.
  SetServeMainThreadHook(server::ServeSentToThisThread);
  RegisterSystemControlClasses();
}

void DoneWindows() {
  SetWakeMainThreadHook(nullptr);
  SetServeMainThreadHook(nullptr);
  auto& s = server::S();
  std::lock_guard<std::mutex> lk(s.Lock);
  s.Hook.CheckSynchronize = nullptr;
}

}  // namespace

void RegisterUserUnits() {
  RegisterUnit({"Windows", {"Gdi", "Classes"}, InitWindows, DoneWindows});
  RegisterUnit({"Messages", {"Windows"}, nullptr, nullptr});
}

}  // namespace vcl
