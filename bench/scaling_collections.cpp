// Rows of the scaling benchmark over the components' collections and lists.
#include "bench/Scaling.h"

void AddCollectionRows(std::vector<ScalingRow>& Rows) {}
