// Sorting 100,000 names with the linguistic comparison (AnsiCompareText, the
// order of sorted string lists, list and combo boxes) against the C
// library's collation of the German locale (wcscoll_l), on the same names:
//   ascii     file-name-like words of ASCII letters and digits
//   accented  words with accents, half precomposed and half decomposed,
//             sharp s, and a few CJK characters
// Prints names sorted per second per engine and one ratio line per case
// (above 1: ours is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/BestRate.h"
#include "package/Quarn.h"
#include "platform/rtl/SysUtils.h"

using namespace vcl;

namespace {

constexpr size_t kNames = 100000;

std::vector<String> Names(bool accented) {
  static const char16_t* const kPlain[] = {u"report", u"Invoice", u"photo", u"draft", u"Notes", u"backup", u"x"};
  static const char16_t* const kAccented[] = {
      u"\u00e9clair", u"e\u0301clair", u"Stra\u00dfe", u"strasse", u"M\u00fcller", u"Mu\u0308ller", u"ni\u00f1o",
      u"nin\u0303o", u"\u00c5ngstr\u00f6m", u"caf\u00e9", u"cafe\u0301", u"\u6771\u4eac", u"ezra", u"Zo\u00eb"};
  std::vector<String> r;
  r.reserve(kNames);
  UInt64 st = 12345;
  auto next = [&](UInt64 n) {
    st = st * 6364136223846793005ULL + 1442695040888963407ULL;
    return (st >> 33) % n;
  };
  for (size_t i = 0; i < kNames; ++i) {
    String s = accented ? kAccented[next(std::size(kAccented))] : kPlain[next(std::size(kPlain))];
    s += u'_';
    s += accented ? kAccented[next(std::size(kAccented))] : kPlain[next(std::size(kPlain))];
    s += IntToStr(static_cast<Integer>(next(100000)));
    r.push_back(s);
  }
  return r;
}

std::wstring Wide(const String& s) {
  std::wstring w;
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    w += static_cast<wchar_t>(c);
  }
  return w;
}

void SortOurs(benchmark::State& st, bool accented) {
  const std::vector<String> names = Names(accented);
  for (auto _ : st) {
    std::vector<String> v = names;
    std::sort(v.begin(), v.end(), [](const String& a, const String& b) { return AnsiCompareText(a, b) < 0; });
    benchmark::DoNotOptimize(v.data());
  }
  const double sorted = static_cast<double>(st.iterations() * kNames);
  st.counters["names/s"] = benchmark::Counter(sorted, benchmark::Counter::kIsRate);
}

void SortCollate(benchmark::State& st, bool accented, locale_t loc) {
  std::vector<std::wstring> names;
  for (const String& s : Names(accented)) names.push_back(Wide(s));
  for (auto _ : st) {
    std::vector<std::wstring> v = names;
    std::sort(v.begin(), v.end(),
              [loc](const std::wstring& a, const std::wstring& b) { return wcscoll_l(a.c_str(), b.c_str(), loc) < 0; });
    benchmark::DoNotOptimize(v.data());
  }
  const double sorted = static_cast<double>(st.iterations() * kNames);
  st.counters["names/s"] = benchmark::Counter(sorted, benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
  qn::Initialize();
  // scripts/setup generates the German locale for the tests.
  locale_t loc = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
  if (!loc) std::printf("no de_DE.UTF-8 locale (scripts/setup makes it): the C library is not compared\n");
  for (int round = 0; round < 3; ++round)
    for (bool accented : {false, true}) {
      const std::string n = accented ? "accented" : "ascii";
      benchmark::RegisterBenchmark(("sort-" + n + "/ours").c_str(),
                                   [accented](benchmark::State& st) { SortOurs(st, accented); });
      if (loc)
        benchmark::RegisterBenchmark(("sort-" + n + "/wcscoll").c_str(),
                                     [accented, loc](benchmark::State& st) { SortCollate(st, accented, loc); });
    }
  benchmark::Initialize(&argc, argv);
  BestRateReporter reporter("names/s");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& r = reporter.rates;
  for (const char* c : {"sort-ascii", "sort-accented"}) {
    double ours = r[std::string(c) + "/ours"], other = r[std::string(c) + "/wcscoll"];
    if (ours > 0 && other > 0) std::printf("ratio %s: %.2f (wcscoll)\n", c, ours / other);
  }
  if (loc) freelocale(loc);
  qn::Finalize();
  return 0;
}
