// The linguistic comparisons (AnsiCompareStr, AnsiCompareText) the calling
// thread has made so far: sorting and sorted inserts are checked to compare
// N log N times, not N squared.
#pragma once

#include "platform/rtl/System.h"

namespace vcl {

UInt64 AnsiCompareCount();

}  // namespace vcl
