/*
 * Stands in for Windows file, file-mapping and view handles with POSIX descriptors and mmap.
 * CreateFileW opens a descriptor; CreateFileMappingW wraps either a duplicate of it or an
 * anonymous memfd. MapViewOfFile maps shared views of a mapping, which UnmapViewOfFile and
 * CloseFileMappingHandle release. All state sits in one process-wide table under one mutex:
 * objects keyed by made-up handle values, and views keyed by address with their length. Each
 * mapping holds its own descriptor, so closing the file handle leaves its mappings working.
 */
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/gdi/FileMapping.h"
#include "platform/rtl/SysUtils.h"

namespace vcl {

namespace {

struct TKernelObject {
  bool IsMapping = false;
  int Fd = -1;
  std::string Path;  // files only
  // Set from FILE_FLAG_DELETE_ON_CLOSE. The path is unlinked when the handle is closed.
  bool DeleteOnClose = false;
  UInt64 Size = 0;  // mappings only
  // For files, whether GENERIC_WRITE was asked for. For mappings, whether views may be writable.
  bool Writable = true;
};

struct TTable {
  std::mutex Lock;
  std::map<HANDLE, TKernelObject> Objects;
  std::map<const void*, size_t> Views;
  // Handles start at 0x4000 and step by four, so they are never null and are never reused.
  NativeUInt Next = 0x4000;
};

// A function-local static, so it is built on first use and that construction is thread-safe.
TTable& Table() {
  static TTable t;
  return t;
}

// The caller must hold t.Lock.
HANDLE AddObject(TTable& t, TKernelObject o) {
  HANDLE h = reinterpret_cast<HANDLE>(t.Next);
  t.Next += 4;
  t.Objects.emplace(h, std::move(o));
  return h;
}

}  // namespace

HANDLE CreateFileW(const String& FileName, DWORD Access, DWORD, void*, DWORD Disposition, DWORD FlagsAndAttributes,
                   HANDLE) {
  if (FileName.empty()) return INVALID_FILE_HANDLE;
  int flags = O_CLOEXEC;
  const bool rd = Access & GENERIC_READ, wr = Access & GENERIC_WRITE;
  // Asking for neither read nor write opens read-only.
  flags |= rd && wr ? O_RDWR : (wr ? O_WRONLY : O_RDONLY);
  switch (Disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    // Any other disposition fails without touching the file system.
    default: return INVALID_FILE_HANDLE;
  }
  const std::string path = HostPathUtf8(FileName);
  if (path.empty()) return INVALID_FILE_HANDLE;
  // The 0644 mode only applies when the file is created, and the process umask still applies.
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) return INVALID_FILE_HANDLE;
  TKernelObject o;
  o.Fd = fd;
  o.Path = path;
  o.DeleteOnClose = FlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
  o.Writable = wr;
  TTable& t = Table();
  std::lock_guard<std::mutex> lk(t.Lock);
  return AddObject(t, std::move(o));
}

HANDLE CreateFileMappingW(HANDLE File, void*, DWORD Protect, DWORD SizeHigh, DWORD SizeLow, const char16_t*) {
  // The size is joined from its two 32-bit halves.
  const UInt64 size = (static_cast<UInt64>(SizeHigh) << 32) | SizeLow;
  // Only PAGE_READWRITE allows writable views; every other protection maps read-only.
  const bool writable = Protect == PAGE_READWRITE;
  TTable& t = Table();
  std::lock_guard<std::mutex> lk(t.Lock);
  TKernelObject m;
  m.IsMapping = true;
  m.Writable = writable;
  if (File == INVALID_FILE_HANDLE) {
    // The paging file: anonymous shared memory, so that every view of the
    // mapping sees the same pages.
    if (size == 0) return nullptr;
    const int fd = ::memfd_create("qn-mapping", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
      ::close(fd);
      return nullptr;
    }
    m.Fd = fd;
    m.Size = size;
  } else {
    auto it = t.Objects.find(File);
    if (it == t.Objects.end() || it->second.IsMapping) return nullptr;
    if (writable && !it->second.Writable) return nullptr;
    struct stat st;
    if (::fstat(it->second.Fd, &st) != 0) return nullptr;
    // A size of 0 means the file's current size, so an empty file cannot be mapped. A larger size
    // grows the file first.
    UInt64 want = size ? size : static_cast<UInt64>(st.st_size);
    if (want == 0) return nullptr;
    if (want > static_cast<UInt64>(st.st_size) && ::ftruncate(it->second.Fd, static_cast<off_t>(want)) != 0)
      return nullptr;
    // A duplicate descriptor, so the mapping outlives the file handle it came from.
    const int fd = ::fcntl(it->second.Fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    m.Fd = fd;
    m.Size = want;
  }
  return AddObject(t, std::move(m));
}

void* MapViewOfFile(HANDLE Mapping, DWORD Access, DWORD OffsetHigh, DWORD OffsetLow, NativeUInt Bytes) {
  TTable& t = Table();
  std::lock_guard<std::mutex> lk(t.Lock);
  auto it = t.Objects.find(Mapping);
  if (it == t.Objects.end() || !it->second.IsMapping) return nullptr;
  const UInt64 offset = (static_cast<UInt64>(OffsetHigh) << 32) | OffsetLow;
  const TKernelObject& m = it->second;
  if (offset >= m.Size) return nullptr;
  // Bytes 0 means up to the end. For example, a size of 8192 at offset 4096 maps 4096 bytes. mmap
  // rejects offsets that are not page-aligned.
  const UInt64 len = Bytes ? Bytes : m.Size - offset;
  if (offset + len > m.Size) return nullptr;
  const bool write = Access & FILE_MAP_WRITE;
  if (write && !m.Writable) return nullptr;
  void* p = ::mmap(nullptr, static_cast<size_t>(len), PROT_READ | (write ? PROT_WRITE : 0), MAP_SHARED, m.Fd,
                   static_cast<off_t>(offset));
  if (p == MAP_FAILED) return nullptr;
  // The length is kept for munmap. A view must be unmapped by the exact address returned here.
  t.Views[p] = static_cast<size_t>(len);
  return p;
}

bool UnmapViewOfFile(const void* View) {
  TTable& t = Table();
  std::lock_guard<std::mutex> lk(t.Lock);
  auto it = t.Views.find(View);
  if (it == t.Views.end()) return false;
  ::munmap(const_cast<void*>(View), it->second);
  t.Views.erase(it);
  return true;
}

bool CloseFileMappingHandle(HANDLE Handle) {
  TTable& t = Table();
  std::lock_guard<std::mutex> lk(t.Lock);
  auto it = t.Objects.find(Handle);
  if (it == t.Objects.end()) return false;
  ::close(it->second.Fd);
  if (it->second.DeleteOnClose) ::unlink(it->second.Path.c_str());
  t.Objects.erase(it);
  return true;
}

Integer FileMappingHandleCount() {
  TTable& t = Table();
  std::lock_guard<std::mutex> lk(t.Lock);
  // Counts file and mapping handles still open; views are not included.
  return static_cast<Integer>(t.Objects.size());
}

}  // namespace vcl
