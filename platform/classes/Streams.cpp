/*
 * Implements the byte streams and the helpers around them. EncodeText and DecodeBytes convert
 * between String and UTF-8, UTF-16 or ASCII bytes, and DecodeBytes can detect the encoding from a
 * byte-order mark. The TStream base turns the partial Read and Write of its descendants into
 * all-or-nothing ReadBuffer and WriteBuffer calls. THandleStream and TFileStream use a POSIX
 * descriptor. TMemoryStream keeps its data in a block it grows through the virtual Realloc, and
 * TBytesStream and TStringStream keep it in a TBytes instead. A mutex-guarded, process-wide table
 * maps resource type and name to registered bytes, and TResourceStream reads those bytes in place.
 */
#include "platform/classes/Streams.h"

#include "platform/rtl/SysUtils.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vcl {

namespace {

// strerror is not thread-safe; the run-time library's wrapper is.
String ErrnoText(int err) { return SysErrorMessage(err); }
// Per the check in TFileStream's constructor, an empty result for a non-empty name means the name
// cannot be turned into a host path.
std::string HostName(const String& FileName) { return HostPathUtf8(FileName); }

// Folds only a to z, so resource keys ignore case for ASCII letters alone: "form1" and "FORM1"
// match, but accented letters are compared as they are.
char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

String UpperKey(const String& s) {
  String r = s;
  for (auto& c : r) c = UpperAscii(c);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Text encodings

TBytes EncodeText(const String& Text, TTextEncoding Encoding, bool WithBOM) {
  // Default is encoded as UTF-8 and never gets a mark; WithBOM adds EF BB BF only for UTF8. UTF-16
  // writes each char16_t unit, so a surrogate pair becomes four bytes. For example, "A" in
  // BigEndianUnicode with a mark gives FE FF 00 41. In ASCII, any unit from 0x80 up becomes '?'.
  TBytes out;
  switch (Encoding) {
    case TTextEncoding::Default:
    case TTextEncoding::UTF8: {
      if (WithBOM && Encoding == TTextEncoding::UTF8) out = {0xEF, 0xBB, 0xBF};
      std::string u = ToUtf8(Text);
      out.insert(out.end(), u.begin(), u.end());
      break;
    }
    case TTextEncoding::Unicode:
    case TTextEncoding::BigEndianUnicode: {
      bool be = Encoding == TTextEncoding::BigEndianUnicode;
      out.reserve(Text.size() * 2 + 2);
      auto put = [&](char16_t c) {
        Byte lo = static_cast<Byte>(c & 0xFF), hi = static_cast<Byte>(c >> 8);
        out.push_back(be ? hi : lo);
        out.push_back(be ? lo : hi);
      };
      if (WithBOM) put(u'\uFEFF');
      for (char16_t c : Text) put(c);
      break;
    }
    case TTextEncoding::ASCII:
      out.reserve(Text.size());
      for (char16_t c : Text) out.push_back(c < 0x80 ? static_cast<Byte>(c) : Byte('?'));
      break;
  }
  return out;
}

// Encoding goes in and comes out. With Default, the marks are tried in the order UTF-8, UTF-16LE,
// UTF-16BE, and the one found is written back; no mark means UTF-8. A named encoding skips only
// its own mark. For example, FF FE 41 00 with Default sets Unicode, skips 2 bytes and yields "A".
String DecodeBytes(const Byte* Data, size_t Size, TTextEncoding& Encoding) {
  auto has = [&](std::initializer_list<Byte> bom) {
    if (Size < bom.size()) return false;
    size_t i = 0;
    for (Byte b : bom)
      if (Data[i++] != b) return false;
    return true;
  };
  size_t skip = 0;
  if (Encoding == TTextEncoding::Default) {
    if (has({0xEF, 0xBB, 0xBF})) Encoding = TTextEncoding::UTF8, skip = 3;
    else if (has({0xFF, 0xFE})) Encoding = TTextEncoding::Unicode, skip = 2;
    else if (has({0xFE, 0xFF})) Encoding = TTextEncoding::BigEndianUnicode, skip = 2;
    else Encoding = TTextEncoding::UTF8;
  } else if (Encoding == TTextEncoding::UTF8 && has({0xEF, 0xBB, 0xBF})) {
    skip = 3;
  } else if (Encoding == TTextEncoding::Unicode && has({0xFF, 0xFE})) {
    skip = 2;
  } else if (Encoding == TTextEncoding::BigEndianUnicode && has({0xFE, 0xFF})) {
    skip = 2;
  }
  const Byte* p = Data + skip;
  size_t n = Size - skip;
  String out;
  switch (Encoding) {
    case TTextEncoding::Default:
    case TTextEncoding::UTF8:
      out = FromUtf8(std::string(reinterpret_cast<const char*>(p), n));
      break;
    case TTextEncoding::Unicode:
    case TTextEncoding::BigEndianUnicode: {
      bool be = Encoding == TTextEncoding::BigEndianUnicode;
      out.reserve(n / 2 + 1);
      // Reads pairs while two bytes remain. With n = 3, one unit is decoded and the odd byte
      // becomes U+FFFD below.
      for (size_t i = 0; i + 1 < n; i += 2)
        out += static_cast<char16_t>(be ? (p[i] << 8) | p[i + 1] : p[i] | (p[i + 1] << 8));
      // A torn last unit is shown, not silently dropped.
      if (n & 1) out += u'\uFFFD';
      break;
    }
    case TTextEncoding::ASCII:
      out.reserve(n);
      for (size_t i = 0; i < n; ++i) out += p[i] < 0x80 ? static_cast<char16_t>(p[i]) : u'?';
      break;
  }
  return out;
}

// ---------------------------------------------------------------------------
// TStream

Integer TStream::Read(TBytes& Buffer, Integer Offset, Integer Count) {
  // The bounds are added as size_t, so a large Offset plus Count cannot wrap past the check. A
  // zero Count returns 0 without calling the virtual Read, even on an empty buffer.
  if (Offset < 0 || Count < 0 || static_cast<size_t>(Offset) + static_cast<size_t>(Count) > Buffer.size())
    throw EReadError(u"Stream read error");
  return Count ? Read(Buffer.data() + Offset, Count) : 0;
}

Integer TStream::Write(const TBytes& Buffer, Integer Offset, Integer Count) {
  if (Offset < 0 || Count < 0 || static_cast<size_t>(Offset) + static_cast<size_t>(Count) > Buffer.size())
    throw EWriteError(u"Stream write error");
  return Count ? Write(Buffer.data() + Offset, Count) : 0;
}

void TStream::ReadBuffer(void* Buffer, Integer Count) {
  if (Count < 0) throw EReadError(u"Stream read error");
  // Read may legitimately return fewer bytes than asked (pipes, files being
  // written); keep asking until it has nothing more.
  Integer done = 0;
  // Each Read may return fewer bytes than asked, so the loop continues from where the last one
  // stopped.
  while (done < Count) {
    Integer n = Read(static_cast<Byte*>(Buffer) + done, Count - done);
    // A zero return means the source has no more data; raising here turns a short source into an
    // error instead of an endless loop.
    if (n <= 0) throw EReadError(u"Stream read error");
    done += n;
  }
}

void TStream::WriteBuffer(const void* Buffer, Integer Count) {
  if (Count < 0) throw EWriteError(u"Stream write error");
  Integer done = 0;
  while (done < Count) {
    Integer n = Write(static_cast<const Byte*>(Buffer) + done, Count - done);
    if (n <= 0) throw EWriteError(u"Stream write error");
    done += n;
  }
}

void TStream::ReadBuffer(TBytes& Buffer, Integer Offset, Integer Count) {
  if (Offset < 0 || Count < 0 || static_cast<size_t>(Offset) + static_cast<size_t>(Count) > Buffer.size())
    throw EReadError(u"Stream read error");
  if (Count) ReadBuffer(Buffer.data() + Offset, Count);
}

void TStream::WriteBuffer(const TBytes& Buffer, Integer Offset, Integer Count) {
  if (Offset < 0 || Count < 0 || static_cast<size_t>(Offset) + static_cast<size_t>(Count) > Buffer.size())
    throw EWriteError(u"Stream write error");
  if (Count) WriteBuffer(Buffer.data() + Offset, Count);
}

// Finds the size by seeking to the end, then seeks back to the saved position, so the caller's
// position is unchanged.
Int64 TStream::Size() {
  Int64 pos = Seek(0, soCurrent);
  Int64 result = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return result;
}

// The base stream cannot change its size and silently ignores the request.
void TStream::SetSize(Int64) {}

// Count 0 means the whole source from its start: the source is rewound and its full size is
// copied. The copy goes in chunks of at most 0xF000 bytes. For example, 100000 bytes go as 61440
// and then 38560. A short source raises from ReadBuffer.
Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  if (Count < 0) throw EReadError(u"Stream read error");
  constexpr Int64 kMaxBuf = 0xF000;
  std::vector<Byte> buf(static_cast<size_t>(std::min(Count, kMaxBuf)));
  Int64 left = Count;
  while (left > 0) {
    Integer n = static_cast<Integer>(std::min(left, kMaxBuf));
    Source->ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    left -= n;
  }
  return Count;
}

// ---------------------------------------------------------------------------
// THandleStream, TFileStream

Integer THandleStream::Read(void* Buffer, Integer Count) {
  // Retries a read interrupted by a signal (EINTR). It stops at end of file or on another error
  // and returns the bytes read so far; ReadBuffer turns a zero return into EReadError.
  if (Count <= 0) return 0;
  Integer done = 0;
  while (done < Count) {
    ssize_t n = ::read(static_cast<int>(FHandle), static_cast<Byte*>(Buffer) + done, static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<Integer>(n);
  }
  return done;
}

Integer THandleStream::Write(const void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  Integer done = 0;
  while (done < Count) {
    ssize_t n = ::write(static_cast<int>(FHandle), static_cast<const Byte*>(Buffer) + done,
                        static_cast<size_t>(Count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<Integer>(n);
  }
  return done;
}

// Returns lseek's result directly, which is -1 on failure.
Int64 THandleStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  return ::lseek(static_cast<int>(FHandle), static_cast<off_t>(Offset), whence);
}

// A negative size is reported as EINVAL without calling ftruncate. On success, the position moves
// to the new end.
void THandleStream::SetSize(Int64 NewSize) {
  if (NewSize < 0 || ::ftruncate(static_cast<int>(FHandle), static_cast<off_t>(NewSize)) != 0)
    throw EStreamError(u"Stream size error: " + ErrnoText(NewSize < 0 ? EINVAL : errno));
  Seek(NewSize, soBeginning);
}

TFileStream::TFileStream(const String& AFileName, Word Mode) : TFileStream(AFileName, Mode, 0) {}

// fmCreate is tested with the whole mask equal, then the low two bits of Mode choose the access.
// Rights 0 creates the file with 0666, less the process umask. O_CLOEXEC keeps the descriptor out
// of child processes.
TFileStream::TFileStream(const String& AFileName, Word Mode, Cardinal Rights)
    : THandleStream(INVALID_HANDLE_VALUE), FFileName(AFileName) {
  std::string path = HostName(AFileName);
  // A name no file can have (a lone surrogate) opens nothing.
  const bool unnamable = path.empty() && !AFileName.empty();
  if ((Mode & fmCreate) == fmCreate) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, Rights ? Rights : 0666);
    if (fd < 0)
      throw EFCreateError(u"Cannot create file \"" + AFileName + u"\". " + ErrnoText(unnamable ? EILSEQ : errno));
    FHandle = static_cast<THandle>(fd);
    return;
  }
  int access = (Mode & 3) == fmOpenWrite ? O_WRONLY : (Mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  int fd = ::open(path.c_str(), access | O_CLOEXEC);
  // errno is saved here, before fstat and close can overwrite it.
  int err = unnamable ? EILSEQ : errno;
  if (fd >= 0) {
    // A folder opens for reading on the host but is no file to stream.
    struct stat st;
    // A directory opens successfully for reading, so it is closed and reported as EISDIR.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      fd = -1;
      err = EISDIR;
    }
  }
  if (fd < 0) throw EFOpenError(u"Cannot open file \"" + AFileName + u"\". " + ErrnoText(err));
  FHandle = static_cast<THandle>(fd);
}

TFileStream::~TFileStream() {
  if (FHandle != INVALID_HANDLE_VALUE) ::close(static_cast<int>(FHandle));
}

// ---------------------------------------------------------------------------
// Memory streams

void TCustomMemoryStream::SetPointer(void* Ptr, Int64 Size) {
  FMemory = Ptr;
  FSize = Size;
}

// A negative position or one at or past FSize reads nothing and returns 0. Otherwise it copies
// what remains, up to Count.
Integer TCustomMemoryStream::Read(void* Buffer, Integer Count) {
  if (FPosition < 0 || Count <= 0) return 0;
  Int64 n = std::min<Int64>(FSize - FPosition, Count);
  if (n <= 0) return 0;
  std::memcpy(Buffer, static_cast<Byte*>(FMemory) + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return static_cast<Integer>(n);
}

// The position is not clamped. Read then returns nothing past the end or below zero, and Write
// fills the gap past the end with zeros.
Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case TSeekOrigin::soBeginning: FPosition = Offset; break;
    case TSeekOrigin::soCurrent: FPosition += Offset; break;
    case TSeekOrigin::soEnd: FPosition = FSize + Offset; break;
  }
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) {
  if (FSize > 0) {
    const Byte* p = static_cast<const Byte*>(FMemory);
    for (Int64 left = FSize; left > 0;) {
      // WriteBuffer takes an Integer count, so large blocks go in chunks of 1 GB.
      Integer n = static_cast<Integer>(std::min<Int64>(left, 1 << 30));
      Stream->WriteBuffer(p, n);
      p += n;
      left -= n;
    }
  }
}

// fmCreate truncates any existing file before the bytes are written.
void TCustomMemoryStream::SaveToFile(const String& FileName) {
  TFileStream f(FileName, fmCreate);
  SaveToStream(&f);
}

TMemoryStream::~TMemoryStream() {
  // A descendant's Realloc cannot run any more, and its storage is its own;
  // only a block from the default Realloc is freed here.
  if (FHeapBlock) std::free(FMemory);
  FMemory = nullptr;
}

namespace {
// A stream of many megabytes (a saved tree, a document) is written once from
// start to end into fresh memory, and every 4 KB page of it faulted in on
// its own costs more than the writing: such blocks ask for 2 MB pages where
// the system gives them on request. Only whole aligned 2 MB stretches
// inside the block qualify.
void AdviseLargePages(void* Block, Int64 Size) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kLarge = uintptr_t(1) << 21;
  if (Size < Int64(2 * kLarge)) return;
  // Rounds the start up and the end down to 2 MB boundaries. For example, a block at 0x1000 with
  // size 0x500000 ends at 0x501000, so first = 0x200000, last = 0x400000, and one 2 MB stretch is
  // advised.
  uintptr_t first = (reinterpret_cast<uintptr_t>(Block) + kLarge - 1) & ~(kLarge - 1);
  uintptr_t last = (reinterpret_cast<uintptr_t>(Block) + static_cast<uintptr_t>(Size)) & ~(kLarge - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)Block;
  (void)Size;
#endif
}
}  // namespace

void* TMemoryStream::Realloc(Int64& NewCapacity) {
  constexpr Int64 kDelta = 0x2000;
  // Capacity is rounded up to a multiple of 8 KB, except when it equals the current size. For
  // example, 10000 becomes 16384. With equal capacities, nothing is reallocated.
  if (NewCapacity > 0 && NewCapacity != FSize) NewCapacity = (NewCapacity + (kDelta - 1)) & ~(kDelta - 1);
  if (NewCapacity == FCapacity) return FMemory;
  if (NewCapacity == 0) {
    if (FHeapBlock) std::free(FMemory);
    FHeapBlock = false;
    return nullptr;
  }
  // Refuses more than half the address space, so the size_t conversion and later pointer
  // arithmetic stay in range.
  if (static_cast<UInt64>(NewCapacity) > SIZE_MAX / 2) throw EOutOfMemory(u"Out of memory while expanding memory stream");
  // Memory the stream did not allocate itself (FHeapBlock false) is never handed to realloc; a new
  // block is allocated instead.
  void* p = std::realloc(FHeapBlock ? FMemory : nullptr, static_cast<size_t>(NewCapacity));
  if (!p) throw EOutOfMemory(u"Out of memory while expanding memory stream");
  FHeapBlock = true;
  AdviseLargePages(p, NewCapacity);
  return p;
}

// Realloc may round NewCapacity, so the value it returns by reference is the one stored.
void TMemoryStream::SetCapacity(Int64 NewCapacity) {
  void* p = Realloc(NewCapacity);
  FMemory = p;
  FCapacity = NewCapacity;
}

// The capacity always follows the new size through Realloc, so shrinking the size also shrinks the
// block.
void TMemoryStream::SetSize(Int64 NewSize) {
  if (NewSize < 0) throw EStreamError(u"Stream size error");
  Int64 old = FSize;
  SetCapacity(NewSize);
  FSize = NewSize;
  // Bytes that come into being are zero, not whatever the heap held.
  if (NewSize > old) std::memset(static_cast<Byte*>(FMemory) + old, 0, static_cast<size_t>(NewSize - old));
  if (FPosition > NewSize) FPosition = NewSize;
}

Integer TMemoryStream::Write(const void* Buffer, Integer Count) {
  if (FPosition < 0 || Count <= 0) return 0;
  Int64 pos = FPosition + Count;
  if (pos > FSize) {
    Int64 old = FSize;
    // Grown by half again at least, so that a stream written piece by piece
    // is copied a bounded number of times.
    if (pos > FCapacity) SetCapacity(std::max<Int64>(pos, FCapacity + FCapacity / 2));
    // A write that starts past the end, after a seek, fills the gap with zeros before copying.
    if (FPosition > old) std::memset(static_cast<Byte*>(FMemory) + old, 0, static_cast<size_t>(FPosition - old));
    FSize = pos;
  }
  std::memcpy(static_cast<Byte*>(FMemory) + FPosition, Buffer, static_cast<size_t>(Count));
  FPosition = pos;
  return Count;
}

// Capacity 0 frees a heap block through Realloc and leaves FMemory null.
void TMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  GuardOutOfMemory([&] {
    Stream->SetPosition(0);
    Int64 count = Stream->Size();
    // Read into a fresh stream first so a failing source leaves us unchanged.
    if (count < 0) throw EReadError(u"Stream read error");
    // A negative Size from the source is rejected before any memory is allocated. The data is read
    // into tmp, so a read that throws leaves this stream's contents and position untouched.
    TMemoryStream tmp;
    tmp.SetSize(count);
    if (count) {
      Byte* p = static_cast<Byte*>(tmp.Memory());
      for (Int64 left = count; left > 0;) {
        Integer n = static_cast<Integer>(std::min<Int64>(left, 1 << 30));
        Stream->ReadBuffer(p, n);
        p += n;
        left -= n;
      }
    }
    SetSize(count);
    if (count) std::memcpy(FMemory, tmp.Memory(), static_cast<size_t>(count));
    FPosition = 0;
  });
}

void TMemoryStream::LoadFromFile(const String& FileName) {
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&f);
}

// The vector is the storage. SetPointer gives FSize, and SetCapacity then records the same value
// as capacity; because it equals FSize, Realloc neither rounds nor resizes it.
TBytesStream::TBytesStream(const TBytes& ABytes) : FBytes(ABytes) {
  SetPointer(FBytes.empty() ? nullptr : FBytes.data(), static_cast<Int64>(FBytes.size()));
  // The array is the storage; its length is the capacity.
  Int64 cap = static_cast<Int64>(FBytes.size());
  if (cap) SetCapacity(cap);
}

// The vector frees its own storage. FHeapBlock stays false, so the base destructor frees nothing.
TBytesStream::~TBytesStream() { FMemory = nullptr; }

void* TBytesStream::Realloc(Int64& NewCapacity) {
  // Rounds up to 8 KB as TMemoryStream does. Because of that, the vector can be longer than the
  // data, and Bytes returns only the first FSize bytes.
  if (NewCapacity > 0 && NewCapacity != FSize) NewCapacity = (NewCapacity + 0x1FFF) & ~Int64(0x1FFF);
  if (static_cast<UInt64>(NewCapacity) > SIZE_MAX / 2) throw EOutOfMemory(u"Out of memory while expanding memory stream");
  FBytes.resize(static_cast<size_t>(NewCapacity));
  return FBytes.empty() ? nullptr : FBytes.data();
}

TBytes TBytesStream::Bytes() const {
  return TBytes(FBytes.begin(), FBytes.begin() + static_cast<ptrdiff_t>(FSize));
}

TStringStream::TStringStream(const String& AString, TTextEncoding AEncoding)
    : TBytesStream(EncodeText(AString, AEncoding, false)), FEncoding(AEncoding) {}

TStringStream::TStringStream(const TBytes& ABytes, TTextEncoding AEncoding)
    : TBytesStream(ABytes), FEncoding(AEncoding) {}

// Decodes with a copy of the encoding, so detecting a mark under Default does not change the
// stream's own setting.
String TStringStream::DataString() const {
  TTextEncoding e = FEncoding;
  return DecodeBytes(static_cast<const Byte*>(FMemory), static_cast<size_t>(FSize), e);
}

// A negative Count reads the rest of the stream. Count is in bytes, and the position moves by
// bytes, not characters. Default is decoded as UTF-8 here, so a UTF-8 mark at the position is
// skipped but UTF-16 marks are not detected.
String TStringStream::ReadString(Integer Count) {
  Int64 avail = std::max<Int64>(FSize - FPosition, 0);
  Int64 n = Count < 0 ? avail : std::min<Int64>(Count, avail);
  if (n <= 0 || FPosition < 0) return String();
  TTextEncoding e = FEncoding == TTextEncoding::Default ? TTextEncoding::UTF8 : FEncoding;
  String s = DecodeBytes(static_cast<const Byte*>(FMemory) + FPosition, static_cast<size_t>(n), e);
  FPosition += n;
  return s;
}

void TStringStream::WriteString(const String& AString) {
  TBytes b = EncodeText(AString, FEncoding, false);
  if (!b.empty()) WriteBuffer(b.data(), static_cast<Integer>(b.size()));
}

// ---------------------------------------------------------------------------
// Resources

namespace {
// Points to bytes owned by the caller of RegisterResource. Nothing is copied, so the data must
// outlive its registration.
struct TResourceEntry {
  const void* Data;
  size_t Size;
};
struct TResourceTable {
  std::mutex Lock;
  std::map<String, TResourceEntry> Entries;
};
TResourceTable& Resources() {
  static TResourceTable table;
  return table;
}
// The NUL between type and name keeps the pairs ("AB","C") and ("A","BC") apart, as long as
// neither part contains a NUL.
String ResourceKey(const String& Name, const String& Type) { return UpperKey(Type) + u'\0' + UpperKey(Name); }
}  // namespace

void RegisterResource(const String& Name, const String& Type, const void* Data, size_t Size) {
  auto& t = Resources();
  std::lock_guard g(t.Lock);
  // Registering the same type and name again replaces the earlier entry.
  t.Entries[ResourceKey(Name, Type)] = {Data, Size};
}

void UnregisterResource(const String& Name, const String& Type) {
  auto& t = Resources();
  std::lock_guard g(t.Lock);
  t.Entries.erase(ResourceKey(Name, Type));
}

bool FindResourceData(const String& Name, const String& Type, const void*& Data, size_t& Size) {
  auto& t = Resources();
  std::lock_guard g(t.Lock);
  auto it = t.Entries.find(ResourceKey(Name, Type));
  if (it == t.Entries.end()) return false;
  Data = it->second.Data;
  Size = it->second.Size;
  return true;
}

// The module handle is ignored; lookup is by name and type only. The stream reads the registered
// bytes in place, and Write below refuses any change to them.
TResourceStream::TResourceStream(NativeUInt, const String& ResName, const String& ResType) {
  const void* data = nullptr;
  size_t size = 0;
  if (!FindResourceData(ResName, ResType, data, size)) throw EResNotFound(u"Resource " + ResName + u" not found");
  SetPointer(const_cast<void*>(data), static_cast<Int64>(size));
}

TResourceStream* TResourceStream::CreateFromID(NativeUInt Instance, Integer ResID, const String& ResType) {
  // A numeric resource is looked up by name as "#" followed by the decimal ID; for example, 101
  // becomes "#101".
  return new TResourceStream(Instance, u"#" + FromUtf8(std::to_string(ResID)), ResType);
}

Integer TResourceStream::Write(const void*, Integer) {
  throw EStreamError(u"Can't write to a read-only resource stream");
}

}  // namespace vcl
