// Files, folders and paths on the host's file system. "\" is accepted as a
// separator everywhere, since code written for the platform spells paths
// that way.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>

#include "platform/rtl/FolderStamp.h"
#include "platform/rtl/Kernel.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/SystemNames.h"

namespace vcl {

namespace {
// Both separators count, so a path spelled with backslashes splits the same way as a host path.
inline bool IsSep(Char c) { return c == u'/' || c == u'\\'; }

// Holds the module and temp-folder overrides, both guarded by lock; the Set*Override calls write
// them and GetModuleFileName and GetTempPath read them, with an empty string meaning no override.
struct ProcessPaths {
  std::mutex lock;
  String moduleOverride;
  String tempOverride;
};
// A function-local static is built on first use, so callers in other translation units never see
// it unconstructed during static initialisation.
ProcessPaths& Paths() {
  static ProcessPaths p;
  return p;
}

// An empty path is rejected without a system call; a name HostPathUtf8 cannot encode comes back as
// "", which stat also rejects.
bool StatPath(const String& path, struct stat& st) {
  if (path.empty()) return false;
  return ::stat(HostPathUtf8(path).c_str(), &st) == 0;
}
}  // namespace

String HostPath(const String& path) {
  String r(path);
  for (auto& c : r)
    if (c == u'\\') c = u'/';
  return r;
}
// Callers spot an unencodable name by the empty result, as NameError and MoveFileExW do; errno is
// set to EILSEQ for them.
std::string HostPathUtf8(const String& path) {
  std::string bytes;
  if (!ToSystemName(HostPath(path), bytes)) errno = EILSEQ;
  return bytes;
}

namespace {
// The error of a file call: EILSEQ when the name itself cannot be written.
int NameError(const String& name, int err) { return !name.empty() && HostPathUtf8(name).empty() ? EILSEQ : err; }
}  // namespace

// The index is 1-based; anything outside 1..Length(s) is false rather than an out-of-range read.
bool IsPathDelimiter(const String& s, Integer index) {
  return index >= 1 && index <= Length(s) && IsSep(s[static_cast<size_t>(index - 1)]);
}

String IncludeTrailingPathDelimiter(const String& s) {
  if (!s.empty() && IsSep(s.back())) return s;
  return s + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& s) {
  if (!s.empty() && IsSep(s.back())) return s.substr(0, s.size() - 1);
  return s;
}

namespace {
// Scans from the end for either separator and returns the index just after it, or 0 when there is
// none; for "a/b\c.txt" that is 4, the start of "c.txt".
size_t NameStart(const String& f) {
  for (size_t i = f.size(); i-- > 0;)
    if (IsSep(f[i])) return i + 1;
  return 0;
}
}  // namespace

String ExtractFilePath(const String& fileName) { return fileName.substr(0, NameStart(fileName)); }

String ExtractFileDir(const String& fileName) {
  // For "/usr/lib", n is 5 and fileName[3] is 'r', so n drops to 4 and gives "/usr"; "/x" keeps
  // "/", and "a//b" keeps "a//" because the character before the last separator is also one.
  size_t n = NameStart(fileName);  // the last separator is at n - 1
  // A root ("/") and a run of separators keep theirs, as on the platform.
  if (n > 1 && !IsSep(fileName[n - 2])) --n;
  return fileName.substr(0, n);
}

String ExtractFileName(const String& fileName) { return fileName.substr(NameStart(fileName)); }

// The last dot may belong to a folder name, so a dot before the name's start gives no extension:
// "dir.d/file" yields "".
String ExtractFileExt(const String& fileName) {
  size_t start = NameStart(fileName);
  size_t dot = fileName.rfind(u'.');
  if (dot == String::npos || dot < start) return String();
  return fileName.substr(dot);
}

// "a/b.txt" with ".bak" gives "a/b.bak"; "x.d/y" has no extension of its own, so ".bak" is
// appended.
String ChangeFileExt(const String& fileName, const String& extension) {
  size_t start = NameStart(fileName);
  size_t dot = fileName.rfind(u'.');
  if (dot == String::npos || dot < start) return fileName + extension;
  return fileName.substr(0, dot) + extension;
}

// Relative names are joined to the current folder, then split on "/": ".." drops the previous part
// (and stays at the root when none is left), while "." and empty parts vanish, which also
// collapses "//". "/a/./b/../c/" becomes "/a/c/", keeping the trailing separator.
String ExpandFileName(const String& fileName) {
  if (fileName.empty()) return String();
  String p = HostPath(fileName);
  if (p.empty() || p[0] != u'/') p = IncludeTrailingPathDelimiter(GetCurrentDir()) + p;
  std::vector<String> parts;
  size_t i = 0;
  // The <= lets the segment after the final separator run too, even when it is empty.
  while (i <= p.size()) {
    size_t j = p.find(u'/', i);
    if (j == String::npos) j = p.size();
    String part = p.substr(i, j - i);
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  String r;
  for (auto& part : parts) r += u"/" + part;
  if (r.empty()) r = u"/";
  else if (IsSep(p.back())) r += u'/';
  return r;
}

bool FileExists(const String& fileName) {
  struct stat st;
  return StatPath(fileName, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const String& dir) {
  struct stat st;
  return StatPath(dir, st) && S_ISDIR(st.st_mode);
}

// mkdir needs the parent to exist and fails when the folder already does, so this returns false in
// both cases.
bool CreateDir(const String& dir) {
  return !dir.empty() && ::mkdir(HostPathUtf8(ExcludeTrailingPathDelimiter(dir)).c_str(), 0777) == 0;
}

// Climbs through ExtractFileDir until it reaches an existing folder or a root, then creates each
// level on the way back; for "/x/y" the recursion is "/x/y", "/x", "/", and "/" shrinks to "" and
// counts as present.
bool ForceDirectories(const String& dir) {
  if (dir.empty()) throw EInOutError(u"Unable to create directory");
  String d = ExcludeTrailingPathDelimiter(dir);
  if (d.empty() || DirectoryExists(d)) return true;
  String parent = ExtractFileDir(d);
  if (!parent.empty() && parent != d && !ForceDirectories(parent)) return false;
  // A folder made by someone else between the check and mkdir still counts as success.
  return CreateDir(d) || DirectoryExists(d);
}

bool RemoveDir(const String& dir) {
  return !dir.empty() && ::rmdir(HostPathUtf8(ExcludeTrailingPathDelimiter(dir)).c_str()) == 0;
}

// The FileExists check makes folders (and missing names) return false before unlink is reached.
bool DeleteFile(const String& fileName) {
  if (!FileExists(fileName)) return false;
  return ::unlink(HostPathUtf8(fileName).c_str()) == 0;
}

// rename would silently replace newName, so any existing target, file or folder, is refused first.
bool RenameFile(const String& oldName, const String& newName) {
  // The platform refuses to replace an existing file.
  struct stat st;
  if (oldName.empty() || newName.empty() || StatPath(newName, st)) return false;
  return ::rename(HostPathUtf8(oldName).c_str(), HostPathUtf8(newName).c_str()) == 0;
}

// Emulates the platform call over rename, reporting through SetLastError; the checks run in order:
// arguments, encodable names, existing source, target policy, then rename with a cross-device copy
// as the fallback.
bool MoveFileExW(const WCHAR* existing, const WCHAR* newName, DWORD flags) {
  if (!existing || !newName || !*existing || !*newName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const String from(existing), to(newName);
  if (HostPathUtf8(from).empty() || HostPathUtf8(to).empty()) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  struct stat st;
  if (!StatPath(from, st)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  struct stat target;
  if (StatPath(to, target)) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return false;
    }
    // A folder is never replaced by a file.
    if (S_ISDIR(target.st_mode)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }
  if (::rename(HostPathUtf8(from).c_str(), HostPathUtf8(to).c_str()) == 0) return true;
  // rename cannot cross file systems; a copy is tried only with MOVEFILE_COPY_ALLOWED and only for
  // a file, and the source is unlinked only after both streams report success.
  if (errno == EXDEV) {
    if (!(flags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_NOT_SAME_DEVICE);
      return false;
    }
    std::ifstream in(HostPathUtf8(from), std::ios::binary);
    std::ofstream out(HostPathUtf8(to), std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    out.flush();
    if (in && out) {
      out.close();
      ::unlink(HostPathUtf8(from).c_str());
      return true;
    }
  }
  // Any other failure maps ENOENT to file-not-found and everything else to access denied.
  SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
  return false;
}

// Folders have no age here; a leap second (tm_sec 60) is clamped to 59 because EncodeTime rejects
// it, and milliseconds come from the nanosecond part of the change time.
bool FileAge(const String& fileName, TDateTime& age) {
  struct stat st;
  if (!StatPath(fileName, st) || S_ISDIR(st.st_mode)) return false;
  std::tm tm{};
  time_t t = st.st_mtime;
  // The zone in force now, not the one the process first read.
  tzset();
  // A time the date type cannot hold is no age, rather than an exception.
  if (!localtime_r(&t, &tm) || tm.tm_year + 1900 < 1 || tm.tm_year + 1900 > 9999) return false;
  // Composed, not added: before 1899-12-30 the time of day counts away
  // from zero, and a plain sum lands a day late and mirrored in the day.
  age = ComposeDateTime(
      EncodeDate(static_cast<Word>(tm.tm_year + 1900), static_cast<Word>(tm.tm_mon + 1), static_cast<Word>(tm.tm_mday)),
      EncodeTime(static_cast<Word>(tm.tm_hour), static_cast<Word>(tm.tm_min), static_cast<Word>(tm.tm_sec > 59 ? 59 : tm.tm_sec),
                 static_cast<Word>(st.st_mtim.tv_nsec / 1000000)));
  return true;
}

// A folder also gives -1, like a missing file.
Int64 FileSize(const String& fileName) {
  struct stat st;
  if (!StatPath(fileName, st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<Int64>(st.st_size);
}

// An empty dir means the current folder; the stamp stays invalid for anything that is not a
// folder, and identifies the folder by device, inode and change time.
TFolderStamp FolderStamp(const String& dir) {
  TFolderStamp r;
  struct stat st;
  if (::stat(dir.empty() ? "." : HostPathUtf8(dir).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return r;
  r.Valid = true;
  r.Device = static_cast<UInt64>(st.st_dev);
  r.Node = static_cast<UInt64>(st.st_ino);
  r.ChangedSec = static_cast<Int64>(st.st_mtim.tv_sec);
  r.ChangedNsec = static_cast<Int64>(st.st_mtim.tv_nsec);
  // File systems take change times from a coarse clock (a few milliseconds
  // a tick); a tenth of a second is well past any of them.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const Int64 ageNs = (static_cast<Int64>(now.tv_sec) - r.ChangedSec) * 1000000000 +
                      (static_cast<Int64>(now.tv_nsec) - r.ChangedNsec);
  // Settled only when the change time is more than 100 ms in the past: a change 50 ms ago gives
  // ageNs 50,000,000 and is not settled.
  r.Settled = ageNs > 100000000;
  return r;
}

// getcwd fails with ERANGE when the buffer is too small, so it doubles from 4096 until the path
// fits; any other error gives "".
String GetCurrentDir() {
  std::string buf(4096, '\0');
  while (!::getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return String();
    buf.resize(buf.size() * 2);
  }
  return FromSystemName(buf.c_str());
}

bool SetCurrentDir(const String& dir) { return !dir.empty() && ::chdir(HostPathUtf8(dir).c_str()) == 0; }

// The lock is released before the environment is read; an empty TMPDIR is treated as unset.
String GetTempPath() {
  {
    auto& p = Paths();
    std::lock_guard g(p.lock);
    if (!p.tempOverride.empty()) return IncludeTrailingPathDelimiter(p.tempOverride);
  }
  const char* t = std::getenv("TMPDIR");
  String dir = t && *t ? FromSystemName(t) : String(u"/tmp");
  return IncludeTrailingPathDelimiter(dir);
}

void SetTempPathOverride(const String& dir) {
  auto& p = Paths();
  std::lock_guard g(p.lock);
  p.tempOverride = HostPath(dir);
}

// O_CREAT | O_EXCL makes create-if-absent atomic, so a name taken by anyone else fails with EEXIST
// and another random number is tried, up to 1000 times; other errors raise EOSError. Prefix "qn"
// with r = 0x1A2B gives "qn00001A2B.tmp".
String GetTempFileName(const String& dir, const String& prefix) {
  String folder = IncludeTrailingPathDelimiter(dir.empty() ? GetTempPath() : HostPath(dir));
  static std::mutex lock;
  // One generator shared by all threads, so each draw is taken under the mutex.
  static std::mt19937 gen{std::random_device{}()};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    Cardinal r;
    {
      std::lock_guard g(lock);
      r = gen();
    }
    String name = folder + prefix + IntToHex(r, 8) + u".tmp";
    int fd = ::open(HostPathUtf8(name).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) break;
  }
  RaiseLastOSError(errno);
}

String GetModuleFileName() {
  {
    auto& p = Paths();
    std::lock_guard g(p.lock);
    if (!p.moduleOverride.empty()) return p.moduleOverride;
  }
  std::string buf(4096, '\0');
  // readlink neither terminates the text nor reports truncation, so one byte is held back and the
  // result is sized by n.
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return String();
  buf.resize(static_cast<size_t>(n));
  return FromSystemName(buf);
}

void SetModuleFileNameOverride(const String& path) {
  auto& p = Paths();
  std::lock_guard g(p.lock);
  p.moduleOverride = HostPath(path);
}

namespace {
// The file holds the arguments separated by NUL bytes, with entry 0 the program as invoked; it is
// reread on every call.
std::vector<String> CommandLine() {
  std::vector<String> args;
  std::ifstream f("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  size_t i = 0;
  while (i < all.size()) {
    size_t j = all.find('\0', i);
    if (j == std::string::npos) j = all.size();
    args.push_back(FromSystemName(all.substr(i, j - i)));
    i = j + 1;
  }
  return args;
}
}  // namespace

String ParamStr(Integer index) {
  // Index 0 is the executable path (or its override), not the name the program was invoked by.
  if (index == 0) return GetModuleFileName();
  if (index < 0) return String();
  auto args = CommandLine();
  return static_cast<size_t>(index) < args.size() ? args[static_cast<size_t>(index)] : String();
}

Integer ParamCount() {
  auto args = CommandLine();
  // The program's own entry is not counted.
  return args.empty() ? 0 : static_cast<Integer>(args.size()) - 1;
}

// ---------------------------------------------------------------------------

String SysErrorMessage(Integer code) {
  char buf[256];
  const char* m = strerror_r(code, buf, sizeof buf);
  return FromUtf8(m ? m : "");
}

void RaiseLastOSError(Integer code) {
  // Code 0 gets a generic message, since there is no system text for it.
  if (code == 0) throw EOSError(u"A call to an OS function failed", 0);
  throw EOSError(u"System Error.  Code: " + IntToStr(code) + u".\n" + SysErrorMessage(code), static_cast<Cardinal>(code));
}

TBytes ReadAllBytes(const String& fileName) {
  // A folder is refused up front with the EISDIR message.
  if (DirectoryExists(fileName))
    throw EFOpenError(u"Cannot open file \"" + fileName + u"\". " + SysErrorMessage(EISDIR));
  const int fd = ::open(HostPathUtf8(fileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    int e = errno;
    // An errno of 0 is reported as ENOENT, and an unencodable name as EILSEQ through NameError.
    throw EFOpenError(u"Cannot open file \"" + fileName + u"\". " + SysErrorMessage(NameError(fileName, e ? e : ENOENT)));
  }
  // Read by the size the file has, in as few calls as it takes; a file that
  // grows meanwhile, or tells no size (a pipe, a kernel file), is read on
  // to its end all the same.
  TBytes b;
  struct stat st {};
  // The extra byte leaves room after the reported size, so the final zero-length read that marks
  // the end comes without doubling the buffer: a 10-byte file gets 11 bytes, reads 10, then reads
  // 0.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) b.resize(static_cast<size_t>(st.st_size) + 1);
  if (b.empty()) b.resize(64 * 1024);
  size_t got = 0;
  for (;;) {
    if (got == b.size()) b.resize(b.size() * 2);
    const ssize_t n = ::read(fd, b.data() + got, b.size() - got);
    if (n < 0) {
      // A read interrupted by a signal is simply retried.
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      throw EReadError(u"Cannot read file \"" + fileName + u"\". " + SysErrorMessage(e));
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  // Trims the spare capacity down to the bytes actually read.
  b.resize(got);
  return b;
}

void WriteAllBytes(const String& fileName, const TBytes& bytes) {
  // An existing file is truncated; errno is read straight after the failed open, with 0 reported
  // as EACCES.
  std::ofstream f(HostPathUtf8(fileName), std::ios::binary | std::ios::trunc);
  if (!f) {
    int e = errno;
    throw EFCreateError(u"Cannot create file \"" + fileName + u"\". " + SysErrorMessage(NameError(fileName, e ? e : EACCES)));
  }
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw EWriteError(u"Stream write error");
}

// FF FE means little-endian UTF-16 and FE FF big-endian; code units are copied as they stand and a
// trailing odd byte is dropped, so FF FE 41 00 gives "A". Anything else is UTF-8, with a leading
// EF BB BF skipped.
String DecodeText(const TBytes& b) {
  size_t n = b.size();
  if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    const bool le = b[0] == 0xFF;
    String s;
    s.reserve((n - 2) / 2);
    for (size_t i = 2; i + 1 < n; i += 2)
      s += static_cast<Char>(le ? (b[i] | (b[i + 1] << 8)) : ((b[i] << 8) | b[i + 1]));
    return s;
  }
  size_t start = n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF ? 3 : 0;
  return FromUtf8(std::string(b.begin() + static_cast<std::ptrdiff_t>(start), b.end()));
}

String ReadAllText(const String& fileName) { return DecodeText(ReadAllBytes(fileName)); }

// Text is always written as UTF-8; the three spare bytes reserved are for the optional byte order
// mark.
void WriteAllText(const String& fileName, const String& text, bool writeBom) {
  std::string u = ToUtf8(text);
  TBytes b;
  b.reserve(u.size() + 3);
  if (writeBom) b = {0xEF, 0xBB, 0xBF};
  b.insert(b.end(), u.begin(), u.end());
  WriteAllBytes(fileName, b);
}

}  // namespace vcl
