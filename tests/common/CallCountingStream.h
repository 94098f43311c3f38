// A stream in memory that is not a memory stream, as a file is not, and
// counts the calls that reach it: each would be a system call on a file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/classes/Streams.h"

namespace qntest {

class TCallCountingStream : public vcl::TStream {
 public:
  std::vector<vcl::Byte> Data;
  vcl::Int64 Pos = 0;
  size_t Calls = 0;
  vcl::Integer Read(void* Buffer, vcl::Integer Count) override {
    ++Calls;
    const auto n = static_cast<vcl::Integer>(
        std::clamp<vcl::Int64>(vcl::Int64(Data.size()) - Pos, 0, std::max<vcl::Integer>(Count, 0)));
    if (n) std::memcpy(Buffer, Data.data() + Pos, size_t(n));
    Pos += n;
    return n;
  }
  vcl::Integer Write(const void* Buffer, vcl::Integer Count) override {
    ++Calls;
    if (Count <= 0) return 0;
    if (Data.size() < size_t(Pos + Count)) Data.resize(size_t(Pos + Count));
    std::memcpy(Data.data() + Pos, Buffer, size_t(Count));
    Pos += Count;
    return Count;
  }
  vcl::Int64 Seek(vcl::Int64 Offset, vcl::TSeekOrigin Origin) override {
    const vcl::Int64 to = Origin == vcl::soBeginning ? Offset
                          : Origin == vcl::soCurrent ? Pos + Offset
                                                     : vcl::Int64(Data.size()) + Offset;
    if (to >= 0) Pos = to;
    return Pos;
  }
};

}  // namespace qntest
