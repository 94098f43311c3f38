/*
 * Checks the byte streams against plain containers. TsdFastMemStream must grow its capacity in
 * fixed steps, keep its memory on Clear and refuse sizes past 31 bits. It and TsdStringSink must
 * match a byte vector under thousands of random operations. TsdBufferWriter must pass bytes on to
 * its target only in whole chunks, plus one final partial chunk when it is destroyed.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "xml/sdStreams_qn.h"

namespace t_sd_streams_test {

using namespace qn;

namespace {

// Remembers the size of every write it receives.
class TRecordingStream : public TStream {
 public:
  // Holds the byte count of each Write in call order, while Data concatenates the bytes, so tests
  // can check both the chunking and the content.
  std::vector<Integer> Writes;
  std::string Data;
  Integer Read(void*, Integer) override { return 0; }
  Integer Write(const void* Buffer, Integer Count) override {
    Writes.push_back(Count);
    Data.append(static_cast<const char*>(Buffer), static_cast<size_t>(Count));
    return Count;
  }
  // Ignores its arguments and reports the current end.
  Int64 Seek(Int64, TSeekOrigin) override { return static_cast<Int64>(Data.size()); }
};

}  // namespace

TEST(sdStreams_qn, CapacityGrowsInFibonacciSteps) {
  TsdFastMemStream m(10);
  std::vector<Integer> caps{m.Capacity()};
  for (int i = 0; i < 40; ++i) {
    Byte b = static_cast<Byte>(i);
    m.Write(&b, 1);
    if (m.Capacity() != caps.back()) caps.push_back(m.Capacity());
  }
  // Each new capacity is the sum of the two before it (10+15=25, 15+25=40), and 40 bytes fit into
  // 40, so no fourth step appears.
  EXPECT_EQ(caps, (std::vector<Integer>{10, 15, 25, 40}));
  // Clear keeps the memory.
  m.Clear();
  EXPECT_EQ(m.Size(), 0);
  EXPECT_EQ(m.Capacity(), 40);
}

// Random writes, reads, seeks (also past the end) and, where the stream
// has them, size changes against a plain vector; the bytes at the end.
void RunLikeAVector(TStream& m, bool Sizes, std::vector<Byte>& ref) {
  std::mt19937 rng(3);
  Int64 pos = 0;
  for (int step = 0; step < 20000; ++step) {
    unsigned op = rng() % 5;
    // Streams without size changes turn that operation into a seek instead.
    if (op == 3 && !Sizes) op = 2;
    switch (op) {
      case 0: {
        Integer n = static_cast<Integer>(rng() % 50);
        std::vector<Byte> buf(static_cast<size_t>(n));
        for (auto& b : buf) b = static_cast<Byte>(rng());
        EXPECT_EQ(m.Write(buf.data(), n), n);
        if (n > 0) {
          // A write past the end zero-fills the gap: at pos 10 on a 4-byte stream, 2 bytes give
          // size 12 with bytes 4..9 zero.
          if (static_cast<size_t>(pos + n) > ref.size()) ref.resize(static_cast<size_t>(pos + n), 0);
          std::copy(buf.begin(), buf.end(), ref.begin() + pos);
          pos += n;
        }
        break;
      }
      case 1: {
        Integer n = static_cast<Integer>(rng() % 60);
        std::vector<Byte> buf(static_cast<size_t>(n) + 1);
        Integer got = m.Read(buf.data(), n);
        // At or past the end nothing is read; otherwise the read is the smaller of n and the bytes
        // left.
        Integer want = pos >= static_cast<Int64>(ref.size()) ? 0 : std::min<Integer>(n, static_cast<Integer>(ref.size() - pos));
        ASSERT_EQ(got, want);
        for (Integer i = 0; i < got; ++i) ASSERT_EQ(buf[static_cast<size_t>(i)], ref[static_cast<size_t>(pos + i)]);
        pos += got;
        break;
      }
      case 2: {
        // Targets reach up to 39 bytes past the end.
        Int64 to = static_cast<Int64>(rng() % (ref.size() + 40));
        EXPECT_EQ(m.Seek(to, soBeginning), to);
        pos = to;
        break;
      }
      case 3: {
        Int64 to = static_cast<Int64>(rng() % (ref.size() + 30));
        m.SetSize(to);
        ref.resize(static_cast<size_t>(to), 0);
        if (pos > to) pos = to;  // the position follows a shrinking end
        EXPECT_EQ(m.Position(), pos);
        break;
      }
      default:
        // With fewer than 3 bytes this position is negative.
        EXPECT_EQ(m.Seek(-3, soEnd), static_cast<Int64>(ref.size()) - 3);
        pos = static_cast<Int64>(ref.size()) - 3;
        if (pos < 0) {
          EXPECT_EQ(m.Read(nullptr, 5), 0);  // negative positions refuse
          m.Seek(0, soBeginning);
          pos = 0;
        }
    }
    EXPECT_EQ(m.Size(), static_cast<Int64>(ref.size()));
    // Stops at the first size mismatch so that one fault does not repeat thousands of failures.
    if (m.Size() != static_cast<Int64>(ref.size())) break;
  }
}

TEST(sdStreams_qn, BehavesLikeAByteVector) {
  TsdFastMemStream m(4);
  std::vector<Byte> ref;
  RunLikeAVector(m, true, ref);
  EXPECT_EQ(std::vector<Byte>(m.Memory(), m.Memory() + m.Size()), ref);
  // The string sink of saves to text, without size changes.
  TsdStringSink sink;
  ref.clear();
  RunLikeAVector(sink, false, ref);
  const UTF8String taken = sink.Take();
  EXPECT_EQ(std::vector<Byte>(taken.begin(), taken.end()), ref);
  // Take leaves the sink empty.
  EXPECT_EQ(sink.Size(), 0);
}

TEST(sdStreams_qn, SizesBeyond31BitsRaise) {
  TsdFastMemStream m;
  // 2^31 is one past the largest size that fits 31 bits.
  EXPECT_THROW(m.SetSize(Int64(1) << 31), EStreamError);
  m.Seek(2147483647 - 2, soBeginning);
  Byte b[8] = {};
  // 2147483645 + 8 passes the limit; the failed write must leave the size at 0.
  EXPECT_THROW(m.Write(b, 8), EStreamError);
  EXPECT_EQ(m.Size(), 0);
}

TEST(sdStreams_qn, StringStreamAndBufferWriter) {
  TsdStringStream s("h\xC3\xA9llo");
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(s.DataString(), "h\xC3\xA9llo");
  EXPECT_GE(s.Capacity(), 4096);

  TRecordingStream rec;
  {
    TsdBufferWriter w(&rec, 256);
    for (int i = 0; i < 300; ++i) {
      Byte b = static_cast<Byte>(i);
      w.Write(&b, 1);
    }
    // Only the first full 256-byte chunk has gone out; the other 44 bytes reach the target when w
    // is destroyed.
    EXPECT_EQ(rec.Writes, (std::vector<Integer>{256}));
    EXPECT_THROW(w.Read(nullptr, 1), Exception);
  }
  EXPECT_EQ(rec.Writes, (std::vector<Integer>{256, 44}));
  for (int i = 0; i < 300; ++i) ASSERT_EQ(static_cast<Byte>(rec.Data[static_cast<size_t>(i)]), static_cast<Byte>(i));

  // Writes larger than a chunk still arrive as whole chunks.
  TRecordingStream rec2;
  {
    TsdBufferWriter w(&rec2, 10);
    std::string big(35, 'x');
    w.Write(big.data(), 35);
  }
  // 35 bytes with 10-byte chunks give three full chunks, then 5 bytes at destruction.
  EXPECT_EQ(rec2.Writes, (std::vector<Integer>{10, 10, 10, 5}));
}

}  // namespace t_sd_streams_test
