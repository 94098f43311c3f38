#pragma once

#include <cstdio>
#include <string>

namespace qntest {

struct TCommandResult {
  int Status = -1;  // as pclose gives it; -1 when the command could not start
  std::string Output;
};

// Runs a shell command and gathers what it printed (with its errors, where
// the command sends them along).
inline TCommandResult RunCommand(const std::string& command) {
  TCommandResult r;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.Output.append(buf, n);
  r.Status = pclose(p);
  return r;
}

}  // namespace qntest
