// Helpers shared by the test programs.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace qntest {

// The repository's root (for golden images and data files).
std::string SourceDir();
// A fresh, empty folder for one test, inside this program's own temporary
// folder: removed when the program ends, if not before.
std::string MakeTempDir(const std::string& tag);
// A fresh, empty folder that outlives the program: what a failed check
// leaves for a person to look at.
std::string MakeKeptDir(const std::string& tag);
// A file in this program's own temporary folder, removed when the program
// ends: no other user's or run's file of the same name stands in its way.
std::string TempFile(const std::string& name);
// Where a failing check leaves a picture to look at: named for this process,
// and kept.
std::string FailureFile(const std::string& name);

// The bytes the program holds on its heap now (allocated and not freed),
// from the sanitizer's allocator where one runs.
size_t HeapInUse();

// What repeating a program's cycle leaves on its heap: the bytes held after
// N cycles and after 4N. The first N fill the caches and pools a program
// fills once; memory bounded by what the program shows and holds stays put
// from then on, while memory that follows the count of cycles grows by
// three times what N cycles add. Cycle gets the cycle's number.
struct THeapSoak {
  size_t AtN = 0, At4N = 0;
  long long Growth() const { return static_cast<long long>(At4N) - static_cast<long long>(AtN); }
};
THeapSoak SoakHeap(int N, const std::function<void(int)>& Cycle);
// Soaks Cycle as a program runs it and then while a test records calls
// (TCallRecording): the first leaves the heap within a few kilobytes from N
// to 4N cycles; the second shows that the cycle reaches the record it stands
// for, which grows by at least RecordedPerCycle bytes a cycle.
void ExpectRecordsOnlyWhileRecording(int N, size_t RecordedPerCycle, const std::function<void(int)>& Cycle);

// Minor page faults of this process so far (getrusage): pages the system
// had to find because the program touched memory it never had touched, or
// had given back. A count of them, unlike a time, is the same on every run.
long MinorPageFaults();

// Locales whose numbers and case mapping differ from the C locale's: a comma
// for the decimal point, a dotted capital I (scripts/setup generates both).
inline constexpr const char* kOtherLocales[] = {"de_DE.UTF-8", "tr_TR.UTF-8"};

// The C library's locale set for a scope, as a program does with setlocale,
// and put back afterwards. Ok() is false when the machine lacks the locale.
class TProgramLocale {
 public:
  explicit TProgramLocale(const char* name);
  ~TProgramLocale();
  TProgramLocale(const TProgramLocale&) = delete;
  TProgramLocale& operator=(const TProgramLocale&) = delete;
  bool Ok() const { return FOk; }

 private:
  std::string FOld;
  bool FOk;
};

}  // namespace qntest
