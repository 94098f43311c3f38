// Rows of the scaling benchmark over text: edits, memos, sorted lists and
// text rendering.
#include "bench/Scaling.h"

void AddTextRows(std::vector<ScalingRow>& Rows) {}
