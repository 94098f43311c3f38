// Version facts, processor features, the beep log and file copies.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "platform/rtl/Kernel.h"
#include "platform/rtl/SysUtils.h"

namespace vcl {

namespace {

// Its default members are the answer the host gives when no test has set a version, 10.0 build
// 19045 on NT. ResetPlatformVersion restores them by assigning a default-constructed record.
struct TVersionFacts {
  DWORD Major = 10, Minor = 0, Build = 19045, PlatformId = VER_PLATFORM_WIN32_NT;
  String CSD;
};

// This one mutex guards both the version facts and the processor-feature overrides. The CPUID
// answers are built once and never change, so they are read without it.
std::mutex& FactsLock() {
  static std::mutex m;
  return m;
}

TVersionFacts& Facts() {
  static TVersionFacts f;
  return f;
}

// The processor's own answers, read once.
struct TCpu {
  std::map<DWORD, bool> Present;
  // Present is only filled on x86 targets. Elsewhere it stays empty, and every feature answers
  // false unless overridden. A feature whose CPUID leaf is missing gets no entry, which also reads
  // as false.
  TCpu() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid_max gives the highest standard leaf, and with 0x80000000 the highest extended
    // leaf. These decide which of the leaves below may be queried.
    unsigned maxLeaf = __get_cpuid_max(0, nullptr);
    unsigned maxExt = __get_cpuid_max(0x80000000u, nullptr);
    if (maxLeaf >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
      Present[PF_MMX_INSTRUCTIONS_AVAILABLE] = d & (1u << 23);
      Present[PF_XMMI_INSTRUCTIONS_AVAILABLE] = d & (1u << 25);
      Present[PF_XMMI64_INSTRUCTIONS_AVAILABLE] = d & (1u << 26);
      Present[PF_RDTSC_INSTRUCTION_AVAILABLE] = d & (1u << 4);
      Present[PF_COMPARE_EXCHANGE_DOUBLE] = d & (1u << 8);
      Present[PF_PAE_ENABLED] = d & (1u << 6);
      Present[PF_SSE3_INSTRUCTIONS_AVAILABLE] = c & (1u << 0);
      Present[PF_SSSE3_INSTRUCTIONS_AVAILABLE] = c & (1u << 9);
      Present[PF_COMPARE_EXCHANGE128] = c & (1u << 13);
      Present[PF_SSE4_1_INSTRUCTIONS_AVAILABLE] = c & (1u << 19);
      Present[PF_SSE4_2_INSTRUCTIONS_AVAILABLE] = c & (1u << 20);
      // AVX needs the system to save the wide registers too (OSXSAVE).
      bool osAvx = (c & (1u << 27)) && (c & (1u << 28));
      // CPUID bit 27 (OSXSAVE) and bit 28 (AVX) are not enough on their own. XGETBV reads XCR0,
      // and both bit 1 (SSE state) and bit 2 (AVX state) must be enabled. For example, XCR0 = 7
      // gives 7 & 6 = 6, so AVX counts; XCR0 = 3 gives 2, so it does not.
      if (osAvx) {
        unsigned lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        osAvx = (lo & 6u) == 6u;
      }
      Present[PF_AVX_INSTRUCTIONS_AVAILABLE] = osAvx;
      // Leaf 7 subleaf 0 reports AVX2 in EBX bit 5 and AVX-512F in EBX bit 16. Both are gated on
      // osAvx, so they never answer true where plain AVX is unusable.
      if (maxLeaf >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        Present[PF_AVX2_INSTRUCTIONS_AVAILABLE] = osAvx && (b & (1u << 5));
        Present[PF_AVX512F_INSTRUCTIONS_AVAILABLE] = osAvx && (b & (1u << 16));
      }
    }
    // Extended leaf 0x80000001 reports NX in EDX bit 20 and 3DNow! in EDX bit 31.
    if (maxExt >= 0x80000001u && __get_cpuid(0x80000001u, &a, &b, &c, &d) != 0) {
      Present[PF_NX_ENABLED] = d & (1u << 20);
      Present[PF_3DNOW_INSTRUCTIONS_AVAILABLE] = d & (1u << 31);
    }
#endif
  }
};

// The function-local static runs CPUID on the first call only. C++ guarantees that this one-time
// construction is thread-safe.
const TCpu& Cpu() {
  static const TCpu cpu;
  return cpu;
}

std::map<DWORD, bool>& Overrides() {
  static std::map<DWORD, bool> m;
  return m;
}

// The three beep functions below forward to this one shared call log: Add, Items and Clear.
TCallLog<TBeepRecord>& Beeps() {
  static TCallLog<TBeepRecord> v;
  return v;
}

}  // namespace

// The product of two 32-bit values always fits in 64 bits. Working on unsigned magnitudes makes
// "half away from zero" simply adding b/2 before dividing. For example, MulDiv(5, 3, 2) gives (15
// + 1) / 2 = 8, and MulDiv(-5, 3, 2) gives -8. A genuine result of -1 looks the same as the error
// answer.
Integer MulDiv(Integer Number, Integer Numerator, Integer Denominator) {
  if (Denominator == 0) return -1;
  long long product = static_cast<long long>(Number) * Numerator;
  long long d = Denominator;
  bool negative = (product < 0) != (d < 0);
  unsigned long long a = product < 0 ? 0ULL - static_cast<unsigned long long>(product) : static_cast<unsigned long long>(product);
  unsigned long long b = d < 0 ? 0ULL - static_cast<unsigned long long>(d) : static_cast<unsigned long long>(d);
  unsigned long long q = (a + b / 2) / b;
  // Negative results may reach magnitude 0x80000000, so the most negative Integer stays reachable.
  // Positive results stop at 0x7FFFFFFF.
  if (q > 0x7FFFFFFFULL + (negative ? 1 : 0)) return -1;
  return negative ? Integer(-static_cast<long long>(q)) : Integer(q);
}

// The null and size checks come before the lock. The CSD text is cut to 127 units so the
// terminator fits the 128-unit field; a 200-unit CSD keeps its first 127. dwOSVersionInfoSize is
// left as the caller set it.
bool GetVersionExW(OSVERSIONINFOW* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return false;
  }
  std::lock_guard<std::mutex> lk(FactsLock());
  const TVersionFacts& f = Facts();
  info->dwMajorVersion = f.Major;
  info->dwMinorVersion = f.Minor;
  info->dwBuildNumber = f.Build;
  info->dwPlatformId = f.PlatformId;
  size_t n = std::min<size_t>(f.CSD.size(), std::size(info->szCSDVersion) - 1);
  std::copy_n(f.CSD.data(), n, info->szCSDVersion);
  info->szCSDVersion[n] = 0;
  return true;
}

// The whole record is replaced under the lock. A concurrent GetVersionExW therefore sees either
// all the old facts or all the new ones, never a mix.
void SetPlatformVersion(DWORD major, DWORD minor, DWORD build, DWORD platformId, const String& csdVersion) {
  std::lock_guard<std::mutex> lk(FactsLock());
  Facts() = TVersionFacts{major, minor, build, platformId, csdVersion};
}

void ResetPlatformVersion() {
  std::lock_guard<std::mutex> lk(FactsLock());
  Facts() = TVersionFacts();
}

// Overrides win over the processor's answer, including an override of false. The inner block
// releases the lock before Cpu() is read, because those answers are immutable once built.
bool IsProcessorFeaturePresent(DWORD feature) {
  {
    std::lock_guard<std::mutex> lk(FactsLock());
    auto it = Overrides().find(feature);
    if (it != Overrides().end()) return it->second;
  }
  auto it = Cpu().Present.find(feature);
  return it != Cpu().Present.end() && it->second;
}

// The stored value is taken as given, so a feature can be forced absent as well as present. A
// second call for the same feature replaces the first.
void SetProcessorFeatureOverride(DWORD feature, bool present) {
  std::lock_guard<std::mutex> lk(FactsLock());
  Overrides()[feature] = present;
}

void ResetProcessorFeatureOverrides() {
  std::lock_guard<std::mutex> lk(FactsLock());
  Overrides().clear();
}

// The bounds are inclusive: 36 fails and 37 is recorded. The duration is not checked, and nothing
// waits for it; the call returns as soon as the record is added. SoundType stays 0 for tones.
bool Beep(DWORD frequency, DWORD duration) {
  if (frequency < 37 || frequency > 32767) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  TBeepRecord r;
  r.Tone = true;
  r.Frequency = frequency;
  r.Duration = duration;
  RecordBeep(r);
  return true;
}

void RecordBeep(const TBeepRecord& record) { Beeps().Add(record); }
std::vector<TBeepRecord> BeepLog() { return Beeps().Items(); }
void ClearBeepLog() { Beeps().Clear(); }

// The checks run in a fixed order: arguments, path translation, the source, the existing target,
// the target's folder, and only then the copy. Every refusal therefore happens before anything is
// written.
bool CopyFileW(const WCHAR* existingFileName, const WCHAR* newFileName, bool failIfExists) {
  namespace fs = std::filesystem;
  if (!existingFileName || !newFileName || !*existingFileName || !*newFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // An empty result from HostPathUtf8 is taken to mean the name could not be turned into a host
  // path.
  fs::path src(HostPathUtf8(existingFileName)), dst(HostPathUtf8(newFileName));
  if (src.empty() || dst.empty()) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  std::error_code ec;
  // Any failure to read the source's status also lands in the not-found branch. The error then
  // depends on the source's folder: FILE_NOT_FOUND if it exists, PATH_NOT_FOUND if not. A bare
  // file name is checked against ".".
  fs::file_status ss = fs::status(src, ec);
  if (!fs::exists(ss)) {
    SetLastError(fs::exists(src.parent_path().empty() ? fs::path(".") : src.parent_path(), ec)
                     ? ERROR_FILE_NOT_FOUND
                     : ERROR_PATH_NOT_FOUND);
    return false;
  }
  if (fs::is_directory(ss)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  fs::file_status ds = fs::status(dst, ec);
  if (fs::exists(ds)) {
    // equivalent is only asked once the target exists. It catches the same file reached under two
    // names and refuses before writing, so its data stays as it was.
    if (fs::equivalent(src, dst, ec)) {
      SetLastError(ERROR_SHARING_VIOLATION);
      return false;
    }
    // This check comes before the folder check, so an existing folder as target with failIfExists
    // reports FILE_EXISTS rather than ACCESS_DENIED.
    if (failIfExists) {
      SetLastError(ERROR_FILE_EXISTS);
      return false;
    }
    if (fs::is_directory(ds)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }
  // The temporary copy goes in the target's own folder. This keeps the final rename on one file
  // system, where it replaces the target in one step.
  fs::path folder = dst.parent_path().empty() ? fs::path(".") : dst.parent_path();
  if (!fs::is_directory(folder, ec)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // The process-wide counter gives concurrent copies to one target distinct temporary names, such
  // as "a.txt.qncopy0" and "a.txt.qncopy1".
  static std::atomic<unsigned> serial{0};
  fs::path temp = folder / (dst.filename().string() + ".qncopy" + std::to_string(serial.fetch_add(1)));
  // overwrite_existing covers a leftover temporary file of the same name. Any copy failure removes
  // the partial file and is reported as ACCESS_DENIED, whatever its cause.
  if (!fs::copy_file(src, temp, fs::copy_options::overwrite_existing, ec)) {
    fs::remove(temp, ec);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  // If the rename fails, the temporary file is removed and the target is left untouched.
  fs::rename(temp, dst, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

}  // namespace vcl
