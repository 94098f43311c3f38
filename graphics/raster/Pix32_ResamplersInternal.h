// Internal to graphics/raster: what the stretches walked on this thread,
// for tests that check their work and memory follow what they write.
#pragma once

#include "platform/rtl/System.h"

namespace qn {

// Counters only, reset by the caller. Taps: mapping taps (source index and
// weight) worked out; TapsHeld: the most taps one stretch held at once.
struct TStretchWork {
  Int64 Taps = 0;
  Int64 TapsHeld = 0;
};
TStretchWork& StretchWork();

}  // namespace qn
