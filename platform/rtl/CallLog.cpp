#include "platform/rtl/CallLog.h"

#include <algorithm>
#include <atomic>

namespace vcl {

namespace {

std::atomic<int> gRecorders{0};

struct TLogs {
  std::mutex Lock;
  std::vector<TCallLogBase*> Logs;
};
// Never freed: records kept in function-local statics leave the list during
// static destruction, in whatever order that runs.
TLogs& Logs() {
  static TLogs* l = new TLogs;
  return *l;
}

}  // namespace

bool CallRecording() { return gRecorders.load(std::memory_order_relaxed) > 0; }

TCallRecording::TCallRecording() { gRecorders.fetch_add(1, std::memory_order_relaxed); }

TCallRecording::~TCallRecording() {
  if (gRecorders.fetch_sub(1, std::memory_order_relaxed) != 1) return;
  TLogs& l = Logs();
  std::lock_guard<std::mutex> lk(l.Lock);
  for (TCallLogBase* log : l.Logs) log->Clear();
}

void TCallLogBase::Attach() {
  TLogs& l = Logs();
  std::lock_guard<std::mutex> lk(l.Lock);
  l.Logs.push_back(this);
}

void TCallLogBase::Detach() {
  TLogs& l = Logs();
  std::lock_guard<std::mutex> lk(l.Lock);
  l.Logs.erase(std::remove(l.Logs.begin(), l.Logs.end(), this), l.Logs.end());
}

}  // namespace vcl
