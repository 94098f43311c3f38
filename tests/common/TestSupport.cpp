#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include <sys/resource.h>
#include <unistd.h>

#include "platform/rtl/CallLog.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QN_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QN_SANITIZER_HEAP 1
#endif
#endif
#ifdef QN_SANITIZER_HEAP
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace qntest {

std::string SourceDir() {
  if (const char* d = std::getenv("QN_SOURCE_DIR")) return d;
  return std::filesystem::current_path().string();
}

namespace {
std::string FreshFolder(const std::filesystem::path& base, const std::string& prefix) {
  std::random_device rd;
  for (;;) {
    auto p = base / (prefix + "-" + std::to_string(rd()));
    if (std::filesystem::create_directory(p)) return p.string();
  }
}

// One folder per program for everything its tests write, removed when the
// program ends, so that a run leaves nothing behind however often it runs.
// Only the process that made it removes it: a forked child that exits must
// not take its parent's files with it.
struct TRunFolder {
  pid_t Owner = ::getpid();
  std::string Path = FreshFolder(std::filesystem::temp_directory_path(), "qn-run-" + std::to_string(Owner));
  ~TRunFolder() {
    if (::getpid() != Owner) return;
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
};

TRunFolder& RunFolder() {
  static TRunFolder folder;
  return folder;
}
}  // namespace

std::string MakeTempDir(const std::string& tag) { return FreshFolder(RunFolder().Path, tag); }

std::string MakeKeptDir(const std::string& tag) {
  return FreshFolder(std::filesystem::temp_directory_path(), "qn-" + tag);
}

std::string TempFile(const std::string& name) {
  return (std::filesystem::path(RunFolder().Path) / name).string();
}

std::string FailureFile(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("qn-" + std::to_string(::getpid()) + "-" + name)).string();
}

TProgramLocale::TProgramLocale(const char* name) : FOld(std::setlocale(LC_ALL, nullptr)) {
  FOk = std::setlocale(LC_ALL, name) != nullptr;
}

TProgramLocale::~TProgramLocale() { std::setlocale(LC_ALL, FOld.c_str()); }

size_t HeapInUse() {
#ifdef QN_SANITIZER_HEAP
  // The sanitizer's allocator serves every allocation; the C library's
  // counts would stay still.
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

long MinorPageFaults() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

THeapSoak SoakHeap(int N, const std::function<void(int)>& Cycle) {
  THeapSoak r;
  int i = 0;
  for (; i < N; ++i) Cycle(i);
  r.AtN = HeapInUse();
  for (; i < 4 * N; ++i) Cycle(i);
  r.At4N = HeapInUse();
  return r;
}

void ExpectRecordsOnlyWhileRecording(int N, size_t RecordedPerCycle, const std::function<void(int)>& Cycle) {
  // Pools and free lists settle within a kilobyte or two; a record of 3N
  // cycles takes tens of them.
  constexpr long long kSettled = 2 * 1024;
  THeapSoak quiet = SoakHeap(N, Cycle);
  EXPECT_LE(quiet.Growth(), kSettled) << "heap " << quiet.AtN << " after " << N << " cycles, " << quiet.At4N
                                      << " after " << 4 * N;
  vcl::TCallRecording recording;
  THeapSoak recorded = SoakHeap(N, Cycle);
  // Of the 3N cycles' records at least 2N are new to the heap, however far
  // the vector that holds them had grown ahead.
  EXPECT_GE(recorded.Growth(), static_cast<long long>(2 * N * RecordedPerCycle))
      << "recording: heap " << recorded.AtN << " after " << N << " cycles, " << recorded.At4N << " after "
      << 4 * N;
}

}  // namespace qntest
