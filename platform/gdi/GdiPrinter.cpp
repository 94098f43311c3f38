// The printer table, printer DCs, documents and pages, and the recording
// backend that keeps every job with its page images.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>

#include <zlib.h>

#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/GdiPng.h"
#include "platform/gdi/WinSpool.h"
#include "platform/rtl/CallLog.h"
#include "platform/rtl/SysUtils.h"

namespace vcl {

namespace {

// A page is held whole while it is drawn; beyond this many pixels (A3 at
// 600 dpi is about 70 million) a printer is refused.
constexpr Int64 kMaxPagePixels = Int64(80) * 1000 * 1000;

// Made on first use and returned by reference, so the printer table and Default start from the
// same config and ResetPrinters can return to it.
const TPrinterConfig& RecordingPrinter() {
  static const TPrinterConfig c{u"Quarn Recording Printer"};
  return c;
}

// A page is found again by job and page number rather than by pointer, because TrimLocked and the
// clearing functions may erase jobs and pages independently of this list.
struct TKeptPage {
  Integer JobId;
  Integer Number;
};

// Finished jobs that keep no page are on the list only while calls are
// recorded: the end of recording drops them, as it empties every record.
class TSpentJobs final : public TCallLogBase {
 public:
  // The spent-job list lives with the call log for the whole life of the spooler, so ending
  // recording also reaches Clear below.
  TSpentJobs() { Attach(); }
  ~TSpentJobs() { Detach(); }
  void Clear() override;
};

// All printing state, shared by every thread and guarded by Lock; every function named with Locked
// expects Lock to be held by its caller.
struct TSpooler {
  std::mutex Lock;
  std::vector<TPrinterConfig> Printers{RecordingPrinter()};
  String Default = RecordingPrinter().Name;
  // In the order they started, which is that of their numbers.
  std::deque<TPrintedJob> Jobs;
  // Holds no data: it only ties the end of recording to dropping spent jobs.
  TSpentJobs Spent;
  // Job numbers start at 1 and only grow, and ClearPrintedJobs does not reset them, so pushing to
  // the back of Jobs keeps it sorted for FindJobLocked.
  Integer NextJob = 1;
  TPrintRetention Retention;
  // Every kept page, oldest first.
  std::deque<TKeptPage> Kept;
  // The sum of KeptBytes() over every page in Kept; EndPage adds to it and TrimLocked subtracts.
  Int64 KeptBytes = 0;
  // Pages being drawn, raw.
  Int64 DrawingBytes = 0;
  // The highest KeptBytes plus DrawingBytes seen, raised by NotePeakLocked after each increase.
  Int64 PeakBytes = 0;
};

// Made once and never deleted, so no order of static destruction can leave it gone while a printer
// DC's destructor still reaches it.
TSpooler& Spooler() {
  static auto* s = new TSpooler;
  return *s;
}

// Only ASCII letters are folded, e.g. u"Pdf" becomes u"PDF"; other characters, accented ones
// included, compare as they are.
String Upper(const String& s) {
  String r = s;
  for (auto& c : r)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return r;
}

// Lock held.
const TPrinterConfig* FindLocked(const String& name) {
  // The returned pointer points into Printers, so it is only good while Lock is held and the table
  // is not changed.
  for (const auto& p : Spooler().Printers)
    if (Upper(p.Name) == Upper(name)) return &p;
  return nullptr;
}

// Binary search that depends on Jobs being sorted by JobId. With ids 3, 5, 8, id 5 finds its job;
// id 4 lands on 5, fails the equality test and gives end().
std::deque<TPrintedJob>::iterator FindJobLocked(Integer id) {
  auto& jobs = Spooler().Jobs;
  auto it = std::lower_bound(jobs.begin(), jobs.end(), id,
                             [](const TPrintedJob& j, Integer v) { return j.JobId < v; });
  return it != jobs.end() && it->JobId == id ? it : jobs.end();
}

// The pointer into the deque is good only until a job is erased, so callers use it under Lock.
TPrintedJob* JobLocked(Integer id) {
  auto it = FindJobLocked(id);
  return it == Spooler().Jobs.end() ? nullptr : &*it;
}

// A job goes with its last kept page once its document is finished: a
// program that prints for days keeps no more jobs than pages. While calls
// are recorded a test may still ask about a job that kept none.
void DropIfSpentLocked(Integer id) {
  // The job stays while it is unfinished, still holds a page, or calls are being recorded.
  auto it = FindJobLocked(id);
  if (it == Spooler().Jobs.end() || !it->Finished || !it->Pages.empty() || CallRecording()) return;
  Spooler().Jobs.erase(it);
}

// Drops at once every finished job without pages that DropIfSpentLocked had to leave while
// recording was on.
void TSpentJobs::Clear() {
  std::lock_guard<std::mutex> lk(Spooler().Lock);
  auto& jobs = Spooler().Jobs;
  jobs.erase(std::remove_if(jobs.begin(), jobs.end(), [](const TPrintedJob& j) { return j.Finished && j.Pages.empty(); }),
             jobs.end());
}

void NotePeakLocked() {
  TSpooler& sp = Spooler();
  sp.PeakBytes = std::max(sp.PeakBytes, sp.KeptBytes + sp.DrawingBytes);
}

// A negative limit is off. With MaxPages 10, eleven kept pages are over. An empty Kept is never
// over, so TrimLocked stops even when MaxBytes is 0.
bool OverRetentionLocked() {
  const TSpooler& sp = Spooler();
  return !sp.Kept.empty() && ((sp.Retention.MaxPages >= 0 && Int64(sp.Kept.size()) > sp.Retention.MaxPages) ||
                              (sp.Retention.MaxBytes >= 0 && sp.KeptBytes > sp.Retention.MaxBytes));
}

// Drops the oldest pages until what is kept fits the retention.
void TrimLocked() {
  TSpooler& sp = Spooler();
  while (OverRetentionLocked()) {
    // Copied before pop_front, which would leave a reference to the front dangling.
    TKeptPage k = sp.Kept.front();
    sp.Kept.pop_front();
    TPrintedJob* j = JobLocked(k.JobId);
    if (!j) continue;
    auto& pages = j->Pages;
    for (auto it = pages.begin(); it != pages.end(); ++it)
      if ((*it)->Number == k.Number) {
        sp.KeptBytes -= Int64((*it)->KeptBytes());
        pages.erase(it);
        break;
      }
    // Removing the last page can make a finished job spent.
    DropIfSpentLocked(k.JobId);
  }
}

// Paper in device pixels for a paper code at a resolution; false for an
// unknown code.
bool PaperPixels(short code, Integer dpi, Integer& w, Integer& h) {
  // Sizes in millimetres; Letter and Legal are their inch sizes times 25.4.
  double mmW, mmH;
  switch (code) {
    case DMPAPER_LETTER: mmW = 215.9; mmH = 279.4; break;
    case DMPAPER_LEGAL: mmW = 215.9; mmH = 355.6; break;
    case DMPAPER_A3: mmW = 297; mmH = 420; break;
    case DMPAPER_A4: mmW = 210; mmH = 297; break;
    case DMPAPER_A5: mmW = 148; mmH = 210; break;
    default: return false;
  }
  // Rounded to the nearest pixel: A4 at 300 dpi is 210*300/25.4 = 2480.3, giving 2480, and
  // 297*300/25.4 = 3507.9, giving 3508.
  w = Integer(mmW * dpi / 25.4 + 0.5);
  h = Integer(mmH * dpi / 25.4 + 0.5);
  return true;
}

// The printable area must be positive and at most kMaxPagePixels; products are taken in Int64. A3
// at 720 dpi is 8419 by 11906, about 100 million pixels with no margin, and is refused.
bool PageFits(Integer w, Integer h, Integer margin) {
  return w > 2 * margin && h > 2 * margin && margin >= 0 && Int64(w - 2 * margin) * Int64(h - 2 * margin) <= kMaxPagePixels;
}

// Control characters and characters that file systems reject become '_', e.g. u"a/b:c" becomes
// u"a_b_c"; an empty result becomes "document".
String SafeFileName(const String& s) {
  String r;
  for (char16_t c : s) r += (c < 32 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' ||
                              c == u'"' || c == u'<' || c == u'>' || c == u'|')
                                 ? u'_'
                                 : c;
  return r.empty() ? String(u"document") : r;
}

// fclose is checked as well as fwrite, since a buffered write can fail only when the file is
// closed.
void WriteBytes(const std::vector<Byte>& bytes, const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) throw EFCreateError(u"Cannot create file \"" + FromUtf8(file) + u"\"");
}

// Reads 64 KiB blocks until fread returns 0; ferror then tells a read error from the end of the
// file.
std::vector<Byte> ReadBytes(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) throw EFOpenError(u"Cannot open file \"" + FromUtf8(file) + u"\"");
  std::vector<Byte> bytes;
  Byte buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) throw EFOpenError(u"Cannot read file \"" + FromUtf8(file) + u"\"");
  return bytes;
}

// zlib's crc32 takes a uInt length, so data is fed in pieces of at most 1 GiB; chaining the pieces
// gives the same value as one pass.
uint32_t PageCrc(const std::vector<Byte>& bytes) {
  uLong crc = crc32(0, nullptr, 0);
  for (size_t at = 0; at < bytes.size();) {
    uInt n = uInt(std::min<size_t>(bytes.size() - at, 1u << 30));
    crc = crc32(crc, bytes.data() + at, n);
    at += n;
  }
  return uint32_t(crc);
}

// A page of the caller's own over the same kept data, not yet decoded.
std::shared_ptr<const TPrintedPage> CallerCopy(const TPrintedPage& p) {
  // Copies the record and shares the PNG bytes, but not the decoded pixels, so the caller's page
  // decodes on its own and never touches the kept page's decode state.
  auto c = std::make_shared<TPrintedPage>();
  c->Width = p.Width;
  c->Height = p.Height;
  c->Number = p.Number;
  c->Png = p.Png;
  c->File = p.File;
  c->FileCrc = p.FileCrc;
  return c;
}

}  // namespace

// Decodes once under FDecodeLock; later calls return at once. FDecoded is stored last, with
// release order, after FBits and FPixels are set.
void TPrintedPage::Decode() const {
  std::lock_guard<std::mutex> lk(FDecodeLock);
  if (FDecoded.load(std::memory_order_relaxed)) return;
  TGdiSurfacePtr s;
  if (Png) {
    s = LoadSurfaceFromPngData(Png->data(), Png->size());
  } else {
    std::vector<Byte> bytes = ReadBytes(File);
    // The file is outside our keeping: one written over since (by a later
    // run, or by hand) must not pass for this page.
    if (PageCrc(bytes) != FileCrc) throw EReadError(u"The printed page does not match its record");
    s = LoadSurfaceFromPngData(bytes.data(), bytes.size());
  }
  // A stride of exactly Width*4 means the rows are contiguous, so FBits from Scanline(0) can
  // address the whole page.
  if (s->Width != Width || s->Height != Height || s->Stride != NativeInt(Width) * 4)
    throw EReadError(u"The printed page does not match its record");
  // FPixels keeps the surface, and the memory FBits points into, alive.
  FBits = s->Scanline(0);
  FPixels = s;
  FDecoded.store(true, std::memory_order_release);
}

namespace gdi {

struct TPrinterDC {
  String Name;
  Integer PaperW = 0, PaperH = 0;  // device pixels as oriented
  // The border on each side, in device pixels; HorzRes and VertRes subtract it twice.
  Integer Margin = 0;
  Integer Dpi = 300;
  short Orientation = DMORIENT_PORTRAIT;
  short Copies = 1;
  bool InfoOnly = false;
  Integer Job = 0;  // 0: no document open
  String Document;
  bool InPage = false;
  Integer Pages = 0;

  Integer HorzRes() const { return PaperW - 2 * Margin; }
  Integer VertRes() const { return PaperH - 2 * Margin; }

  // Sets whether a page is being drawn, and counts its pixels as held.
  void SetInPage(bool value) {
    // Returning on no change means a page's bytes are added and removed exactly once. A 2400 by
    // 3300 area adds 31,680,000 bytes.
    if (value == InPage) return;
    InPage = value;
    std::lock_guard<std::mutex> lk(Spooler().Lock);
    Spooler().DrawingBytes += (value ? 1 : -1) * Int64(HorzRes()) * Int64(VertRes()) * 4;
    NotePeakLocked();
  }

  // A DC deleted with its document open: the job ends as aborted.
  ~TPrinterDC() {
    // A page still being drawn is released first, then any open job is marked aborted.
    SetInPage(false);
    if (!Job) return;
    std::lock_guard<std::mutex> lk(Spooler().Lock);
    if (TPrintedJob* j = JobLocked(Job)) {
      j->Aborted = true;
      j->Finished = true;
    }
    DropIfSpentLocked(Job);
  }
};

int PrinterDeviceCaps(const TPrinterDC& p, int index) {
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZRES: return p.HorzRes();
    case VERTRES: return p.VertRes();
    // Millimetres rounded to the nearest: 2480 pixels at 300 dpi gives 629920/300 = 2099 tenths,
    // then (2099+5)/10 = 210.
    case HORZSIZE: return Integer((Int64(p.HorzRes()) * 254 / p.Dpi + 5) / 10);
    case VERTSIZE: return Integer((Int64(p.VertRes()) * 254 / p.Dpi + 5) / 10);
    case PHYSICALWIDTH: return p.PaperW;
    case PHYSICALHEIGHT: return p.PaperH;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return p.Margin;
    case SCALINGFACTORX:
    case SCALINGFACTORY: return 0;
    case LOGPIXELSX:
    case LOGPIXELSY: return p.Dpi;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case COLORRES: return 24;
    case SIZEPALETTE:
    case NUMRESERVED:
    case SHADEBLENDCAPS: return 0;
    default: return 0;
  }
}

}  // namespace gdi

using gdi::LookupDC;
using gdi::TPrinterDC;

// The config is copied under Lock, then DEVMODE fields apply in order: paper code, then width and
// length in tenths of a millimetre, then copies, with landscape last so it turns whatever size
// came before.
HDC CreatePrinterDC(const WCHAR* device, const DEVMODEW* dm, bool infoOnly) {
  auto p = std::make_shared<TPrinterDC>();
  {
    std::lock_guard<std::mutex> lk(Spooler().Lock);
    String name = device && *device ? String(device) : Spooler().Default;
    const TPrinterConfig* c = FindLocked(name);
    if (!c) return nullptr;
    p->Name = c->Name;
    p->PaperW = c->PaperWidth;
    p->PaperH = c->PaperHeight;
    p->Margin = c->Margin;
    p->Dpi = c->Dpi;
  }
  if (dm) {
    if (dm->dmFields & DM_PAPERSIZE) {
      Integer w, h;
      if (PaperPixels(dm->dmPaperSize, p->Dpi, w, h)) {
        p->PaperW = w;
        p->PaperH = h;
      }
    }
    if ((dm->dmFields & DM_PAPERWIDTH) && dm->dmPaperWidth > 0)
      p->PaperW = Integer(Int64(dm->dmPaperWidth) * p->Dpi / 254);
    if ((dm->dmFields & DM_PAPERLENGTH) && dm->dmPaperLength > 0)
      p->PaperH = Integer(Int64(dm->dmPaperLength) * p->Dpi / 254);
    if ((dm->dmFields & DM_COPIES) && dm->dmCopies > 0) p->Copies = dm->dmCopies;
    if ((dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE) {
      p->Orientation = DMORIENT_LANDSCAPE;
      std::swap(p->PaperW, p->PaperH);
    }
  }
  // Sizes from DEVMODE are checked only here; a page too large, or no larger than its margins,
  // gives no DC.
  if (!PageFits(p->PaperW, p->PaperH, p->Margin)) return nullptr;
  p->InfoOnly = infoOnly;
  // A surface DC without a surface: nothing can be drawn until a page starts.
  HDC dc = CreateSurfaceDC(TGdiSurface::Create(1, 1), TPoint(), TRect(0, 0, 1, 1));
  auto d = LookupDC(dc);
  // The 1x1 surface only satisfies CreateSurfaceDC; with Target and VisRgn gone, the DC has no
  // surface until StartPage.
  d->Target.reset();
  d->VisRgn.reset();
  d->Printer = std::move(p);
  d->InvalidateClip();
  return dc;
}

bool IsPrinterDC(HDC dc) {
  auto d = LookupDC(dc);
  return d && d->Printer;
}

// Refused for an info-only DC, a DC with a document already open, a printer removed since the DC
// was made, or one configured to fail. The job number is both the result and p.Job.
int StartDocW(HDC dc, const DOCINFOW* info) {
  auto d = LookupDC(dc);
  if (!d || !d->Printer || d->Printer->InfoOnly || d->Printer->Job) return SP_ERROR;
  TPrinterDC& p = *d->Printer;
  std::lock_guard<std::mutex> lk(Spooler().Lock);
  const TPrinterConfig* c = FindLocked(p.Name);
  if (!c || c->FailStartDoc) return SP_ERROR;
  TPrintedJob j;
  j.JobId = Spooler().NextJob++;
  j.Printer = p.Name;
  j.Document = info && info->lpszDocName ? String(info->lpszDocName) : String();
  j.Output = info && info->lpszOutput ? String(info->lpszOutput) : String();
  j.Copies = p.Copies;
  j.Orientation = p.Orientation;
  Spooler().Jobs.push_back(j);
  p.Job = j.JobId;
  p.Document = j.Document;
  p.Pages = 0;
  p.InPage = false;
  return j.JobId;
}

int StartPage(HDC dc) {
  auto d = LookupDC(dc);
  if (!d || !d->Printer || !d->Printer->Job || d->Printer->InPage) return SP_ERROR;
  TPrinterDC& p = *d->Printer;
  // Each page is a new surface the size of the printable area. It is filled with 0x00FFFFFF, white
  // with alpha 0; the alpha is dropped when the page is encoded as RGB.
  auto page = TGdiSurface::Create(p.HorzRes(), p.VertRes());
  std::fill_n(page->Scanline(0), size_t(page->Width) * size_t(page->Height), 0x00FFFFFFu);
  d->Target = std::move(page);
  d->DeviceOrigin = TPoint();
  d->VisRgn.reset();
  d->InvalidateClip();
  p.SetInPage(true);
  return 1;
}

int EndPage(HDC dc) {
  auto d = LookupDC(dc);
  if (!d || !d->Printer || !d->Printer->InPage) return SP_ERROR;
  TPrinterDC& p = *d->Printer;
  // The page leaves its raw pixels here: only the PNG, or the file, stays.
  auto page = std::make_shared<TPrintedPage>();
  page->Width = d->Target->Width;
  page->Height = d->Target->Height;
  std::vector<Byte> png;
  try {
    // A failed encoding is caught so that the DC is still reset and the page number is still used
    // below.
    png = EncodeSurfaceToPngRgb(*d->Target);
  } catch (const Exception&) {
    png.clear();
  }
  d->Target.reset();
  d->InvalidateClip();
  p.SetInPage(false);
  // The number grows even when the page is lost, so a job's page numbers can skip one.
  page->Number = ++p.Pages;
  if (png.empty()) return SP_ERROR;  // out of memory: the page is lost
  int result = 1;
  // With QN_PRINT_DIR set, the page goes to a file named from document, job and page, e.g.
  // "Report-3-2.png", and only its path and CRC are kept. Otherwise the PNG bytes stay in memory.
  if (const char* dir = std::getenv("QN_PRINT_DIR"); dir && *dir) {
    std::string file = (std::filesystem::path(dir) / (ToUtf8(SafeFileName(p.Document)) + "-" + std::to_string(p.Job) +
                                                      "-" + std::to_string(p.Pages) + ".png"))
                           .string();
    try {
      std::error_code ec;
      // A failure here is ignored; WriteBytes reports any directory that is still missing.
      std::filesystem::create_directories(dir, ec);
      WriteBytes(png, file);
      page->File = file;
      page->FileCrc = PageCrc(png);
    } catch (const Exception&) {
      result = SP_ERROR;  // the page is kept; only its file is missing
    }
  }
  if (page->File.empty()) page->Png = std::make_shared<const std::vector<Byte>>(std::move(png));
  {
    std::lock_guard<std::mutex> lk(Spooler().Lock);
    TSpooler& sp = Spooler();
    // The job may have been cleared while the page was drawn, and then the page is not kept.
    // TrimLocked may drop this very page at once.
    if (TPrintedJob* j = JobLocked(p.Job)) {
      j->PageCount = page->Number;
      j->Pages.push_back(page);
      sp.Kept.push_back({j->JobId, page->Number});
      sp.KeptBytes += Int64(page->KeptBytes());
      NotePeakLocked();
      TrimLocked();
    }
  }
  return result;
}

namespace {

// Ends or drops a page under way, marks the job, and clears p.Job so the DC can start another
// document.
int FinishDoc(HDC dc, bool aborted) {
  auto d = LookupDC(dc);
  if (!d || !d->Printer || !d->Printer->Job) return SP_ERROR;
  TPrinterDC& p = *d->Printer;
  if (p.InPage) {
    if (aborted) {
      // The page under way is dropped; those ended before stay.
      d->Target.reset();
      d->InvalidateClip();
      p.SetInPage(false);
    } else {
      // EndPage's result is ignored: the job finishes even when its last page is lost.
      EndPage(dc);
    }
  }
  {
    std::lock_guard<std::mutex> lk(Spooler().Lock);
    if (TPrintedJob* j = JobLocked(p.Job)) {
      j->Aborted = aborted;
      j->Finished = true;
    }
    DropIfSpentLocked(p.Job);
  }
  p.Job = 0;
  return 1;
}

}  // namespace

int EndDoc(HDC dc) { return FinishDoc(dc, false); }
int AbortDoc(HDC dc) { return FinishDoc(dc, true); }

// When the buffer is null or short, *size gets the length needed with the terminator and the
// result is false; a 7-character name needs 8.
bool GetDefaultPrinterW(WCHAR* buffer, DWORD* size) {
  if (!size) return false;
  String name = DefaultPrinterName();
  if (name.empty()) return false;
  DWORD need = DWORD(name.size() + 1);
  if (!buffer || *size < need) {
    *size = need;
    return false;
  }
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = 0;
  *size = need;
  return true;
}

void AddPrinter(const TPrinterConfig& config) {
  // A name matching case-insensitively replaces that config in place, keeping its position.
  // Default keeps its old spelling.
  if (config.Name.empty()) throw EArgumentException(u"A printer needs a name");
  if (config.Dpi <= 0 || !PageFits(config.PaperWidth, config.PaperHeight, config.Margin))
    throw EArgumentException(u"Invalid paper size for printer \"" + config.Name + u"\"");
  std::lock_guard<std::mutex> lk(Spooler().Lock);
  auto& list = Spooler().Printers;
  for (auto& p : list)
    if (Upper(p.Name) == Upper(config.Name)) {
      p = config;
      return;
    }
  list.push_back(config);
  if (Spooler().Default.empty()) Spooler().Default = config.Name;
}

// When the default is removed, the first printer left becomes the default, or none. Existing DCs
// keep their settings, but StartDocW fails on them.
bool RemovePrinter(const String& name) {
  std::lock_guard<std::mutex> lk(Spooler().Lock);
  auto& list = Spooler().Printers;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (Upper(it->Name) == Upper(name)) {
      bool wasDefault = Upper(Spooler().Default) == Upper(name);
      list.erase(it);
      if (wasDefault) Spooler().Default = list.empty() ? String() : list.front().Name;
      return true;
    }
  return false;
}

bool SetDefaultPrinterW(const WCHAR* name) {
  std::lock_guard<std::mutex> lk(Spooler().Lock);
  const TPrinterConfig* c = name ? FindLocked(name) : nullptr;
  if (!c) return false;
  Spooler().Default = c->Name;
  return true;
}

String DefaultPrinterName() {
  std::lock_guard<std::mutex> lk(Spooler().Lock);
  return Spooler().Default;
}

std::vector<String> PrinterNames() {
  std::lock_guard<std::mutex> lk(Spooler().Lock);
  std::vector<String> r;
  for (const auto& p : Spooler().Printers) r.push_back(p.Name);
  return r;
}

// Only the table and the default are reset; jobs and kept pages stay.
void ResetPrinters() {
  std::lock_guard<std::mutex> lk(Spooler().Lock);
  Spooler().Printers = {RecordingPrinter()};
  Spooler().Default = RecordingPrinter().Name;
}

// A tighter retention trims at once.
void SetPrintRetention(const TPrintRetention& retention) {
  std::lock_guard<std::mutex> lk(Spooler().Lock);
  Spooler().Retention = retention;
  TrimLocked();
}

TPrintRetention PrintRetention() {
  std::lock_guard<std::mutex> lk(Spooler().Lock);
  return Spooler().Retention;
}

TPrintSpoolUsage PrintSpoolUsage() {
  std::lock_guard<std::mutex> lk(Spooler().Lock);
  const TSpooler& sp = Spooler();
  return {Integer(sp.Kept.size()), sp.KeptBytes, sp.PeakBytes};
}

// Every page is replaced by a caller copy, so callers can decode pages without sharing state with
// the kept ones.
std::vector<TPrintedJob> PrintedJobs() {
  std::lock_guard<std::mutex> lk(Spooler().Lock);
  std::vector<TPrintedJob> jobs(Spooler().Jobs.begin(), Spooler().Jobs.end());
  for (auto& j : jobs)
    for (auto& page : j.Pages) page = CallerCopy(*page);
  return jobs;
}

// NextJob is kept so that later job numbers do not repeat; the peak restarts from the pages being
// drawn now.
void ClearPrintedJobs() {
  std::lock_guard<std::mutex> lk(Spooler().Lock);
  TSpooler& sp = Spooler();
  sp.Jobs.clear();
  sp.Kept.clear();
  sp.KeptBytes = 0;
  sp.PeakBytes = sp.DrawingBytes;
}

// A missing job, a page number never printed and a page dropped by retention give different
// errors. The shared_ptr keeps the page after Lock is released, so the file work runs unlocked.
void SavePrintedPage(Integer jobId, Integer page, const std::string& fileName) {
  std::shared_ptr<const TPrintedPage> p;
  {
    std::lock_guard<std::mutex> lk(Spooler().Lock);
    TPrintedJob* j = JobLocked(jobId);
    if (!j) throw EArgumentException(Format(u"No printed job %d", {jobId}));
    if (page < 1 || page > j->PageCount) throw EArgumentException(Format(u"Job %d has no page %d", {jobId, page}));
    for (const auto& k : j->Pages)
      if (k->Number == page) p = k;
    if (!p) throw EArgumentException(Format(u"Page %d of job %d is no longer kept", {page, jobId}));
  }
  if (p->Png) {
    WriteBytes(*p->Png, fileName);
    return;
  }
  std::error_code ec;
  std::vector<Byte> bytes = ReadBytes(p->File);
  if (PageCrc(bytes) != p->FileCrc) throw EReadError(u"The printed page does not match its record");
  // Saving a page onto its own file writes nothing; ec takes the error that equivalent reports
  // when fileName does not exist yet.
  if (std::filesystem::equivalent(p->File, fileName, ec)) return;
  WriteBytes(bytes, fileName);
}

}  // namespace vcl
