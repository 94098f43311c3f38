// The scaling benchmark's rows: an operation a user performs once on a
// component's data, run on N items and on 10N items in one process, so that
// the growth between the two shows whether the work follows the data.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ScalingRow {
  std::string Name;
  int N;  // the smaller size; the row also runs at 10 N
  // Builds N items (not timed), performs the operation once and returns the
  // seconds the operation took, measured with Seconds below.
  std::function<double(int)> Run;
};

// Seconds one call of F takes.
template <class F>
double Seconds(F&& Fn) {
  const auto Start = std::chrono::steady_clock::now();
  std::forward<F>(Fn)();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// Each file of rows adds its own; scaling.cpp runs them all.
void AddCollectionRows(std::vector<ScalingRow>& Rows);
void AddTextRows(std::vector<ScalingRow>& Rows);
void AddLayoutRows(std::vector<ScalingRow>& Rows);
