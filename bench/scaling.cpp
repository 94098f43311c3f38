// Growth of the operations a user performs once on a component's data: each
// row runs at N and at 10 N items in this process, five rounds one after
// another, and the fastest round of each size counts. Linear work grows about
// ten times; a row that grows much more is doing quadratic work somewhere.
// Prints "growth <row>: <t(10N) / t(N)> (N -> 10N: t(N) -> t(10N))" per row.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/Scaling.h"
#include "package/Quarn.h"

int main(int argc, char** argv) {
  qn::Initialize();
  std::vector<ScalingRow> Rows;
  AddCollectionRows(Rows);
  AddTextRows(Rows);
  AddLayoutRows(Rows);
  std::map<std::pair<std::string, int>, double> Best;
  for (const ScalingRow& Row : Rows)
    for (int Size : {Row.N, Row.N * 10}) {
      const std::string Name = Row.Name + "/" + std::to_string(Size);
      benchmark::RegisterBenchmark(Name.c_str(), [&Row, Size, &Best](benchmark::State& S) {
        for (auto _ : S) {
          const double T = Row.Run(Size);
          S.SetIterationTime(T);
          double& B = Best.try_emplace({Row.Name, Size}, std::numeric_limits<double>::max()).first->second;
          B = std::min(B, T);
        }
      })->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
    }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  for (const ScalingRow& Row : Rows) {
    auto Small = Best.find({Row.Name, Row.N}), Large = Best.find({Row.Name, Row.N * 10});
    if (Small == Best.end() || Large == Best.end()) continue;
    std::printf("growth %s: %.1f (%d -> %d: %.3f ms -> %.3f ms)\n", Row.Name.c_str(),
                Large->second / std::max(Small->second, 1e-9), Row.N, Row.N * 10, Small->second * 1e3,
                Large->second * 1e3);
  }
  qn::Finalize();
  return 0;
}
