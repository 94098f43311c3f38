// Host-internal: how the PNG readers (the surfaces' and TPngImage) set up
// libpng against sizes a file claims. A chunk header can claim two gigabytes
// in a file of a hundred bytes, and libpng allocates what it is told before
// it reads; every allocation of a reader goes through a bound that follows
// what the input can justify.
#pragma once

#include <png.h>

#include <cstddef>

#include "platform/rtl/System.h"

namespace vcl {

// The most one allocation of a reader may take; owned by the caller and kept
// alive as long as the read struct.
struct TPngAllocationBound {
  size_t Limit = 0;
};

// A read struct whose allocations go through Bound, bounded at first by what
// StreamLeft bytes of input can hold (a few megabytes at most, a negative
// StreamLeft when it is not known), and which skips every chunk the readers
// do not use (all but IHDR, PLTE, tRNS, IDAT and IEND) without storing it.
// Returns nullptr when libpng cannot make one.
png_structp CreateBoundedPngRead(png_voidp ErrorPtr, png_error_ptr Error, png_error_ptr Warning,
                                 TPngAllocationBound* Bound, Int64 StreamLeft);

// Once the header is read and the picture's size accepted: the rows of a
// picture Width pixels wide may take what libpng's row buffers need.
void AllowPngRows(TPngAllocationBound* Bound, png_uint_32 Width);

}  // namespace vcl
