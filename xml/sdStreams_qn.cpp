/*
 * A byte stream kept in one malloc'd block whose capacity grows by adding the previous capacity to
 * the current one, with sizes and positions held in Integer and checked against its maximum; a
 * stream preloaded from a UTF-8 string; a stream writing straight into a string it owns; and a
 * writer that gathers bytes in a fixed chunk and passes each full chunk to a target stream. Read,
 * Write and Seek share FPosition and FSize, and Write grows the block through SetCapacity before
 * it copies. The buffered writer's bytes reach the target only when a chunk fills, on Flush, or in
 * its destructor.
 */
#include "xml/sdStreams_qn.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace qn {

namespace {
// Every size or position stored in an Integer field is checked against this before the narrowing
// cast.
constexpr Int64 kMaxSize = std::numeric_limits<Integer>::max();

[[noreturn]] void TooLarge() { throw EStreamError(u"memory stream larger than 2 GB"); }
}  // namespace

TsdFastMemStream::TsdFastMemStream(Integer InitialCapacity) {
  FCapacity = InitialCapacity < 4 ? 4 : InitialCapacity;
  // FFib1 is the term before FCapacity in the growth sequence, at least 4.
  FFib1 = FCapacity / 2 < 4 ? 4 : FCapacity / 2;
  FMemory = static_cast<Byte*>(std::malloc(static_cast<size_t>(FCapacity)));
  if (!FMemory) throw EOutOfMemory(u"Out of memory");
}

TsdFastMemStream::~TsdFastMemStream() { std::free(FMemory); }

void TsdFastMemStream::SetCapacity(Integer C) {
  if (C <= FCapacity) return;
  // Works in 64 bits so the sum cannot wrap; e.g. capacity 64, FFib1 32, C 100: 96 is too small,
  // then 64+96 gives 160.
  Int64 fib1 = FFib1, cap = FCapacity;
  while (cap < C) {
    Int64 next = fib1 + cap;
    fib1 = cap;
    // The last step is cut to the largest size a stream may have, so that
    // sizes near the limit still fit without wrapping.
    cap = next > kMaxSize ? kMaxSize : next;
  }
  // On failure realloc leaves the old block in place, so FMemory is still valid when the exception
  // leaves.
  void* p = std::realloc(FMemory, static_cast<size_t>(cap));
  if (!p) throw EOutOfMemory(u"Out of memory");
  FMemory = static_cast<Byte*>(p);
  FFib1 = static_cast<Integer>(fib1);
  FCapacity = static_cast<Integer>(cap);
}

Integer TsdFastMemStream::Read(void* Buffer, Integer Count) {
  // A negative position, which Seek can leave, or one at or past the end reads nothing.
  if (FPosition < 0 || Count <= 0 || FPosition >= FSize) return 0;
  Integer n = FSize - FPosition < Count ? FSize - FPosition : Count;
  std::memcpy(Buffer, FMemory + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

Integer TsdFastMemStream::Write(const void* Buffer, Integer Count) {
  if (FPosition < 0 || Count <= 0) return 0;
  // Summed in 64 bits so a position near the limit plus Count cannot overflow Integer.
  Int64 end = Int64(FPosition) + Count;
  if (end < 1) return 0;
  if (end > kMaxSize) TooLarge();
  if (end > FSize) {
    SetCapacity(static_cast<Integer>(end));
    // Bytes from realloc are uninitialised; e.g. size 10, position 15, write 3 zeroes bytes 10 to
    // 14 and leaves the size at 18.
    if (FPosition > FSize) std::memset(FMemory + FSize, 0, static_cast<size_t>(FPosition - FSize));
    FSize = static_cast<Integer>(end);
  }
  std::memcpy(FMemory + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = static_cast<Integer>(end);
  return Count;
}

Int64 TsdFastMemStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  Int64 p = Offset;
  if (Origin == soCurrent) p = Int64(FPosition) + Offset;
  else if (Origin == soEnd) p = Int64(FSize) + Offset;
  // Positions outside 31 bits cannot be read or written; pin them where
  // Read and Write refuse them.
  if (p > kMaxSize) p = kMaxSize;
  if (p < -kMaxSize - 1) p = -kMaxSize - 1;
  // The cast is exact because p was clamped into Integer's range.
  FPosition = static_cast<Integer>(p);
  return p;
}

void TsdFastMemStream::SetSize(Int64 NewSize) {
  if (NewSize < 0) NewSize = 0;
  if (NewSize > kMaxSize) TooLarge();
  Integer n = static_cast<Integer>(NewSize);
  SetCapacity(n);
  // Shrinking keeps the capacity; only the size and, below, the position drop.
  if (n > FSize) std::memset(FMemory + FSize, 0, static_cast<size_t>(n - FSize));
  FSize = n;
  if (FPosition > FSize) FPosition = FSize;
}

void TsdFastMemStream::Clear() {
  FSize = 0;
  FPosition = 0;
}

void TsdFastMemStream::LoadFromStream(TStream* S) {
  // The whole source is copied whatever its position was.
  S->SetPosition(0);
  Int64 n = S->Size();
  if (n > kMaxSize) TooLarge();
  SetSize(n);
  FPosition = 0;
  if (n > 0) S->ReadBuffer(FMemory, static_cast<Integer>(n));
}

void TsdFastMemStream::LoadFromFile(const String& FileName) {
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&f);
}

void TsdFastMemStream::SaveToStream(TStream* S) {
  if (FSize > 0) S->WriteBuffer(FMemory, FSize);
}

void TsdFastMemStream::SaveToFile(const String& FileName) {
  TFileStream f(FileName, fmCreate);
  SaveToStream(&f);
}

TsdStringStream::TsdStringStream(const UTF8String& S) : TsdFastMemStream(4096) {
  if (S.size() > static_cast<size_t>(kMaxSize)) TooLarge();
  if (!S.empty()) Write(S.data(), static_cast<Integer>(S.size()));
  // Write left the position at the end; reading starts from the first byte.
  FPosition = 0;
}

UTF8String TsdStringStream::DataString() const {
  return UTF8String(reinterpret_cast<const char*>(FMemory), static_cast<size_t>(FSize));
}

Integer TsdStringSink::Read(void* Buffer, Integer Count) {
  const Int64 size = Size();
  if (FPosition < 0 || Count <= 0 || FPosition >= size) return 0;
  const Integer n = size - FPosition < Count ? static_cast<Integer>(size - FPosition) : Count;
  std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

Integer TsdStringSink::Write(const void* Buffer, Integer Count) {
  if (FPosition < 0 || Count <= 0) return 0;
  const Int64 end = FPosition + Count;
  if (end > kMaxSize) TooLarge();
  const auto* p = static_cast<const char*>(Buffer);
  if (FPosition == Size()) {
    FData.append(p, static_cast<size_t>(Count));
  } else {
    if (end > Size()) FData.resize(static_cast<size_t>(end));
    std::memcpy(FData.data() + FPosition, p, static_cast<size_t>(Count));
  }
  FPosition = end;
  return Count;
}

Int64 TsdStringSink::Seek(Int64 Offset, TSeekOrigin Origin) {
  Int64 p = Origin == soCurrent ? FPosition + Offset : Origin == soEnd ? Size() + Offset : Offset;
  FPosition = p > kMaxSize ? kMaxSize : p < -kMaxSize - 1 ? -kMaxSize - 1 : p;
  return FPosition;
}

UTF8String TsdStringSink::Take() {
  FPosition = 0;
  // The buffer moves out without a copy and an empty string takes its place.
  return std::exchange(FData, UTF8String());
}

TsdBufferWriter::TsdBufferWriter(TStream* Source, Integer ChunkSize)
    : TsdFastMemStream(4096), FSource(Source), FChunkSize(ChunkSize < 1 ? 1 : ChunkSize) {
  // Allocated once for the writer's lifetime, at least one byte.
  FRawBuffer.reset(new Byte[static_cast<size_t>(FChunkSize)]);
}

TsdBufferWriter::~TsdBufferWriter() {
  try {
    Flush();
  } catch (...) {
    // Nothing may leave a destructor; callers who care call Flush first.
  }
}

Integer TsdBufferWriter::Read(void*, Integer) { throw Exception(u"not implemented"); }

// E.g. chunk 4 with 3 bytes waiting, writing 6: one byte completes a chunk, four more complete the
// next, one is left waiting.
Integer TsdBufferWriter::Write(const void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  const Byte* p = static_cast<const Byte*>(Buffer);
  Integer left = Count;
  while (left > 0) {
    Integer room = FChunkSize - FRawPosition;
    Integer n = left < room ? left : room;
    std::memcpy(FRawBuffer.get() + FRawPosition, p, static_cast<size_t>(n));
    FRawPosition += n;
    p += n;
    left -= n;
    if (FRawPosition == FChunkSize) {
      WriteChunk(FChunkSize);
      FRawPosition = 0;
    }
  }
  return Count;
}

void TsdBufferWriter::Flush() {
  Integer n = FRawPosition;
  // Reset before sending, so if the target throws, the destructor does not try these bytes again.
  FRawPosition = 0;
  WriteChunk(n);
}

void TsdBufferWriter::WriteChunk(Integer Count) {
  if (Count > 0) FSource->WriteBuffer(FRawBuffer.get(), Count);
}

}  // namespace qn
