// Records of calls that have nothing to show on this host: beeps, theme
// draws, tray and shell calls, the platform's dialogs, help requests, modal
// runs and the design host's requests. A test reads them to see what the
// library asked of the platform.
//
// A program that runs for days must not pay for what only a test reads, so
// nothing is recorded unless recording is on, and it is off by default. A
// test turns it on for its own span with a TCallRecording (the fixture holds
// one, or the test body); when the outermost one ends, every record is
// emptied, so the next test starts from nothing. What the calls do does not
// depend on recording: a responder still answers a dialog, an injected
// failure still fails.
#pragma once
#include "platform/rtl/MacroShield.h"

#include <mutex>
#include <utility>
#include <vector>

namespace vcl {

// Whether calls are recorded now (on any thread).
bool CallRecording();

// Turns recording on while it lives; they nest.
class TCallRecording {
 public:
  TCallRecording();
  ~TCallRecording();
  TCallRecording(const TCallRecording&) = delete;
  TCallRecording& operator=(const TCallRecording&) = delete;
};

// What recording needs of every record: a way to empty it when recording
// ends. A record is on the list from the end of its construction to the
// start of its destruction, so it is never emptied half made or half gone.
class TCallLogBase {
 public:
  virtual void Clear() = 0;

 protected:
  TCallLogBase() = default;
  ~TCallLogBase() = default;
  TCallLogBase(const TCallLogBase&) = delete;
  TCallLogBase& operator=(const TCallLogBase&) = delete;
  void Attach();
  void Detach();
};

// One record: the calls of one kind, in order, kept while recording is on.
// Safe to use from any thread.
template <class T>
class TCallLog final : public TCallLogBase {
 public:
  TCallLog() { Attach(); }
  ~TCallLog() { Detach(); }
  void Add(T Item) {
    if (!CallRecording()) return;
    std::lock_guard<std::mutex> lk(FLock);
    FItems.push_back(std::move(Item));
  }
  // For a record that costs something to make (a copy of pixels or text):
  // Make runs only while recording is on.
  template <class F>
  void AddMade(F&& Make) {
    if (CallRecording()) Add(Make());
  }
  std::vector<T> Items() const {
    std::lock_guard<std::mutex> lk(FLock);
    return FItems;
  }
  std::vector<T> Take() {
    std::lock_guard<std::mutex> lk(FLock);
    return std::exchange(FItems, {});
  }
  void Clear() override {
    std::lock_guard<std::mutex> lk(FLock);
    FItems = {};
  }

 private:
  mutable std::mutex FLock;
  std::vector<T> FItems;
};

}  // namespace vcl

#include "platform/rtl/MacroShieldEnd.h"
