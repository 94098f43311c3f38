#pragma once

#include <cstdlib>
#include <string>

namespace qntest {

// Puts the process in a time zone for one scope and gives it its old one
// back, so a row in one zone leaves the next test in the environment's.
class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    const char* old = std::getenv("TZ");
    FHad = old != nullptr;
    if (old) FOld = old;
    setenv("TZ", zone, 1);
  }
  ~ZoneGuard() {
    if (FHad) setenv("TZ", FOld.c_str(), 1);
    else unsetenv("TZ");
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;

 private:
  bool FHad = false;
  std::string FOld;
};

}  // namespace qntest
