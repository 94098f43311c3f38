// Bitmaps: compatible and monochrome bitmaps, DIB sections and the DIB
// conversions of GetDIBits/SetDIBits.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/gdi/FileMapping.h"
#include "platform/gdi/GdiInternal.h"

namespace vcl {

using namespace gdi;

namespace {
// Holds the caller's mapping function for DIB sections; CreateDIBSection loads it once per call,
// and while it is null a section is mapped with MapViewOfFile instead.
std::atomic<TDIBSectionMapper> gMapper{nullptr};

// Pixel-count limit of 2^28; callers multiply width and height in Int64 before comparing, so the
// product cannot overflow int. A 16384 x 16384 request is exactly the limit and passes.
constexpr Int64 kMaxPixels = Int64(1) << 28;

// Row length in bytes of a DIB row (DWORD aligned).
Int64 DibStride(Int64 width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

// The only depths any DIB path accepts; a depth outside these makes ReadFormat and GetDIBits fail.
bool ValidDepth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }


// Bit index of the mask's lowest set bit; an empty mask gives 0, since __builtin_ctz(0) is
// undefined.
int MaskShift(DWORD m) { return m ? __builtin_ctz(m) : 0; }
int MaskBits(DWORD m) { return m ? __builtin_popcount(m) : 0; }
// Scales one mask field to 8 bits. A field of 8 or more bits keeps its top 8 bits. A narrower
// field is repeated until at least 8 bits are filled, and the surplus low bits are dropped. For a
// 5-bit field, 0x1F becomes 0xFF and 0x10 becomes 0x84.
Byte Expand(DWORD v, DWORD mask) {
  if (!mask) return 0;
  DWORD x = (v & mask) >> MaskShift(mask);
  int n = MaskBits(mask);
  if (n >= 8) return Byte(x >> (n - 8));
  DWORD r = 0;  // replicate the top bits to fill 8
  for (int got = 0; got < 8; got += n) r = (r << n) | x;
  // The shift is the number of replicated bits minus 8: 10 - 8 = 2 for a 5-bit field, 12 - 8 = 4
  // for a 6-bit field.
  return Byte(r >> (((8 + n - 1) / n) * n - 8));
}

// Row layout of a DIB, shared by DecodeRow and EncodeRow; Colors is used only at 8 bits or fewer,
// and Masks only when Bitfields is set.
struct TFormat {
  int Bpp = 32;
  std::vector<RGBQUAD> Colors;
  DWORD Masks[3] = {0, 0, 0};  // 16/32 with BI_BITFIELDS
  bool Bitfields = false;
  bool Mono = false;  // the target's pixels are 0 / white
};

// Packs a table entry into the surface's 0x00RRGGBB pixel form, the same form the 24-bit decode
// produces.
uint32_t Quad(const RGBQUAD& q) { return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue; }

// Turns one DIB row into width surface pixels. Indices past the end of the table decode as black.
// With Mono set, index 0 is black and any other index is white, whatever the table holds.
void DecodeRow(const Byte* src, int width, const TFormat& f, uint32_t* out) {
  auto pal = [&](unsigned i) -> uint32_t {
    if (f.Mono) return i ? 0x00FFFFFFu : 0u;
    return i < f.Colors.size() ? Quad(f.Colors[i]) : 0u;
  };
  switch (f.Bpp) {
    case 1:
      // At 1 bit the most significant bit is the leftmost pixel: x = 9 reads bit 6 of byte 1.
      for (int x = 0; x < width; ++x) out[x] = pal((src[x >> 3] >> (7 - (x & 7))) & 1);
      break;
    case 4:
      // At 4 bits the high nibble holds the even (left) pixel.
      for (int x = 0; x < width; ++x) out[x] = pal((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
      break;
    case 8:
      for (int x = 0; x < width; ++x) out[x] = pal(src[x]);
      break;
    case 16:
      for (int x = 0; x < width; ++x) {
        DWORD v = DWORD(src[2 * x]) | (DWORD(src[2 * x + 1]) << 8);
        // Without bitfields a 16-bit pixel is 5-5-5, and its top bit is ignored.
        DWORD rm = f.Bitfields ? f.Masks[0] : 0x7C00, gm = f.Bitfields ? f.Masks[1] : 0x03E0,
              bm = f.Bitfields ? f.Masks[2] : 0x001F;
        out[x] = (uint32_t(Expand(v, rm)) << 16) | (uint32_t(Expand(v, gm)) << 8) | Expand(v, bm);
      }
      break;
    case 24:
      for (int x = 0; x < width; ++x)
        out[x] = uint32_t(src[3 * x]) | (uint32_t(src[3 * x + 1]) << 8) | (uint32_t(src[3 * x + 2]) << 16);
      break;
    default:
      // The default case is 32 bits. Any masks other than the standard 8-8-8 ones go through
      // Expand. Otherwise the four bytes per pixel are copied as they stand, including the fourth
      // byte, which on a little-endian host gives 0xXXRRGGBB.
      if (f.Bitfields && !(f.Masks[0] == 0xFF0000 && f.Masks[1] == 0xFF00 && f.Masks[2] == 0xFF)) {
        for (int x = 0; x < width; ++x) {
          DWORD v;
          std::memcpy(&v, src + 4 * x, 4);
          out[x] = (uint32_t(Expand(v, f.Masks[0])) << 16) | (uint32_t(Expand(v, f.Masks[1])) << 8) |
                   Expand(v, f.Masks[2]);
        }
      } else {
        std::memcpy(out, src, size_t(width) * 4);
      }
      break;
  }
  // A monochrome target reduces every decoded colour through MonoPixel; 1-bit rows already decode
  // to black or white through pal.
  if (f.Mono && f.Bpp > 1)
    for (int x = 0; x < width; ++x) out[x] = MonoPixel(out[x]);
}

// Palette index for a pixel, found by least squared RGB distance. On a tie the first entry wins,
// and an exact match ends the search. With Mono set, or with no table, the result is 1 when
// MonoPixel is nonzero and 0 otherwise.
unsigned Nearest(uint32_t p, const TFormat& f) {
  if (f.Mono || f.Colors.empty()) return MonoPixel(p) ? 1u : 0u;
  unsigned best = 0;
  int bestD = INT32_MAX;
  int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  for (unsigned i = 0; i < f.Colors.size(); ++i) {
    const RGBQUAD& q = f.Colors[i];
    int d = (r - q.rgbRed) * (r - q.rgbRed) + (g - q.rgbGreen) * (g - q.rgbGreen) + (b - q.rgbBlue) * (b - q.rgbBlue);
    if (d < bestD) { bestD = d; best = i; if (!d) break; }
  }
  return best;
}

// Fits the low 8 bits of p into a mask field by truncating shifts, with no rounding. 0xFF into
// 0x7C00 gives 0x1F << 10 = 0x7C00; into 0x07E0 it gives 0x3F << 5.
DWORD Pack(uint32_t p, DWORD mask) {
  if (!mask) return 0;
  int n = MaskBits(mask);
  DWORD v = n >= 8 ? DWORD((p & 0xFF)) << (n - 8) : DWORD(p & 0xFF) >> (8 - n);
  return (v << MaskShift(mask)) & mask;
}

// Reverse of DecodeRow: writes width pixels into dst. The padding bytes at the row's end are left
// as they were. Paletted depths choose each index with Nearest.
void EncodeRow(const uint32_t* in, int width, const TFormat& f, Byte* dst) {
  switch (f.Bpp) {
    case 1:
      // The packed depths clear their bytes first, because pixels are ORed in.
      std::memset(dst, 0, size_t((width + 7) / 8));
      for (int x = 0; x < width; ++x)
        if (Nearest(in[x], f)) dst[x >> 3] |= Byte(0x80 >> (x & 7));
      break;
    case 4:
      std::memset(dst, 0, size_t((width + 1) / 2));
      for (int x = 0; x < width; ++x) dst[x >> 1] |= Byte(Nearest(in[x], f) << ((x & 1) ? 0 : 4));
      break;
    case 8:
      for (int x = 0; x < width; ++x) dst[x] = Byte(Nearest(in[x], f));
      break;
    case 16:
      for (int x = 0; x < width; ++x) {
        DWORD rm = f.Bitfields ? f.Masks[0] : 0x7C00, gm = f.Bitfields ? f.Masks[1] : 0x03E0,
              bm = f.Bitfields ? f.Masks[2] : 0x001F;
        // Callers shift each channel down to the low byte because Pack takes only the low 8 bits
        // of p.
        DWORD v = Pack(in[x] >> 16, rm) | Pack(in[x] >> 8, gm) | Pack(in[x], bm);
        dst[2 * x] = Byte(v);
        dst[2 * x + 1] = Byte(v >> 8);
      }
      break;
    case 24:
      for (int x = 0; x < width; ++x) {
        dst[3 * x] = Byte(in[x]);
        dst[3 * x + 1] = Byte(in[x] >> 8);
        dst[3 * x + 2] = Byte(in[x] >> 16);
      }
      break;
    default:
      if (f.Bitfields && !(f.Masks[0] == 0xFF0000 && f.Masks[1] == 0xFF00 && f.Masks[2] == 0xFF)) {
        for (int x = 0; x < width; ++x) {
          DWORD v = Pack(in[x] >> 16, f.Masks[0]) | Pack(in[x] >> 8, f.Masks[1]) | Pack(in[x], f.Masks[2]);
          std::memcpy(dst + 4 * x, &v, 4);
        }
      } else {
        // For BI_RGB or the standard 32-bit masks the row is copied unchanged, fourth byte
        // included.
        std::memcpy(dst, in, size_t(width) * 4);
      }
      break;
  }
}

// Reads the format a BITMAPINFO describes; false for what is not supported.
bool ReadFormat(const BITMAPINFO* bmi, UINT usage, TFormat& f) {
  const auto& h = bmi->bmiHeader;
  // The header versions run from 40 to 124 bytes; the colour table follows.
  if (h.biSize < 40 || h.biSize > 124 || !ValidDepth(h.biBitCount)) return false;
  f.Bpp = h.biBitCount;
  if (h.biCompression == BI_BITFIELDS) {
    if (f.Bpp != 16 && f.Bpp != 32) return false;
    f.Bitfields = true;
    // With BI_BITFIELDS the three DWORD masks sit straight after the header, biSize bytes from the
    // start.
    std::memcpy(f.Masks, reinterpret_cast<const Byte*>(bmi) + h.biSize, sizeof f.Masks);
  } else if (h.biCompression != BI_RGB) {
    return false;
  }
  if (f.Bpp <= 8) {
    // Colour count: biClrUsed capped at 2^bpp, with 0 meaning the full table; 300 at 8 bits gives
    // 256.
    DWORD n = h.biClrUsed ? std::min<DWORD>(h.biClrUsed, 1u << f.Bpp) : (1u << f.Bpp);
    const RGBQUAD* q = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const Byte*>(bmi) + h.biSize);
    // With DIB_PAL_COLORS the entries are palette indices rather than colours, so the default
    // table for the depth is used instead.
    if (usage == DIB_PAL_COLORS) f.Colors = DefaultColorTable(f.Bpp);
    else f.Colors.assign(q, q + n);
  }
  return true;
}

// Wraps a surface as a plain bitmap with no DIB header, colour table or user bits.
std::shared_ptr<TBitmapObj> NewBitmap(TGdiSurfacePtr s, int bpp) {
  auto b = std::make_shared<TBitmapObj>();
  b->Kind = TKind::Bitmap;
  b->Surface = std::move(s);
  b->BitCount = bpp;
  return b;
}
}  // namespace

void SetDIBSectionMapper(TDIBSectionMapper mapper) { gMapper = mapper; }

// A shadowed DIB section keeps the caller's bits in UserBits and draws on a separate 32-bit
// surface. SyncIn decodes rows [first, last), clamped to the surface height, from UserBits into
// that surface. UserStride is negative for bottom-up bits, so UserBits + UserStride * y walks
// upward in memory.
void TBitmapObj::SyncIn(int first, int last) {
  TFormat f;
  f.Bpp = BitCount;
  f.Colors = Colors;
  f.Bitfields = Info.biCompression == BI_BITFIELDS;
  std::memcpy(f.Masks, Masks, sizeof Masks);
  f.Mono = Surface->Monochrome;
  for (int y = std::max(first, 0); y < std::min(last, Surface->Height); ++y)
    DecodeRow(UserBits + UserStride * y, Surface->Width, f, Surface->Scanline(y));
}

// Encodes the surface rows back into the caller's bits; it must follow any drawing on a shadowed
// bitmap, or the caller's bits stay stale.
void TBitmapObj::SyncOut(int first, int last) {
  TFormat f;
  f.Bpp = BitCount;
  f.Colors = Colors;
  f.Bitfields = Info.biCompression == BI_BITFIELDS;
  std::memcpy(f.Masks, Masks, sizeof Masks);
  f.Mono = Surface->Monochrome;
  for (int y = std::max(first, 0); y < std::min(last, Surface->Height); ++y)
    EncodeRow(Surface->Scanline(y), Surface->Width, f, UserBits + UserStride * y);
}

// The depth follows the DC: a monochrome surface gives a 1-bit bitmap and anything else 32 bits. A
// null DC gives colour, and an unknown DC gives nullptr.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (width < 0 || height < 0 || Int64(width) * height > kMaxPixels) return nullptr;
  bool mono = false;
  if (dc) {
    auto d = LookupDC(dc);
    if (!d) return nullptr;
    auto* s = d->Surface();
    mono = s && s->Monochrome;
  }
  // An empty request gets the 1x1 monochrome bitmap, as on the platform.
  if (width == 0 || height == 0) {
    width = height = 1;
    mono = true;
  }
  auto s = TGdiSurface::Create(width, height);
  s->Monochrome = mono;
  return static_cast<HBITMAP>(AddObject(NewBitmap(std::move(s), mono ? 1 : 32)));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  if (width < 0 || height < 0 || planes != 1 || (bpp != 1 && bpp != 32) || Int64(width) * height > kMaxPixels)
    return nullptr;
  if (width == 0 || height == 0) {
    width = height = 1;
    bpp = 1;
    bits = nullptr;
  }
  auto s = TGdiSurface::Create(width, height);
  s->Monochrome = bpp == 1;
  if (bits) {
    const Byte* p = static_cast<const Byte*>(bits);
    if (bpp == 1) {
      // Rows from the caller are WORD aligned: width 17 takes 4 bytes. A set bit is white and a
      // clear bit black.
      int stride = ((width + 15) / 16) * 2;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          s->Pixel(x, y) = ((p[y * stride + (x >> 3)] >> (7 - (x & 7))) & 1) ? 0x00FFFFFFu : 0u;
    } else {
      // 32-bit input rows are packed tightly, at width * 4 bytes each.
      for (int y = 0; y < height; ++y) std::memcpy(s->Scanline(y), p + size_t(y) * size_t(width) * 4, size_t(width) * 4);
    }
  }
  return static_cast<HBITMAP>(AddObject(NewBitmap(std::move(s), int(bpp))));
}

// Plain 32-bit formats wrap the memory directly, so drawing lands in the caller's bits. Every
// other format draws on a separate surface and keeps the memory as UserBits, to be converted by
// SyncIn and SyncOut.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD offset) {
  // Cleared first so that every failure leaves *bits null.
  if (bits) *bits = nullptr;
  if (!bmi) return nullptr;
  TFormat f;
  if (!ReadFormat(bmi, usage, f)) return nullptr;
  const auto& h = bmi->bmiHeader;
  Int64 w = h.biWidth, hh = h.biHeight;
  bool topDown = hh < 0;
  if (hh < 0) hh = -hh;
  if (w <= 0 || hh <= 0 || w * hh > kMaxPixels) return nullptr;
  Int64 stride = DibStride(w, f.Bpp);
  // Example: 100 x 10 at 24 bits has stride ((2400 + 31) / 32) * 4 = 300, so size is 3000 bytes.
  size_t size = size_t(stride * hh);
  Byte* mem;
  std::shared_ptr<void> storage;
  if (section) {
    if (auto mapper = gMapper.load()) {
      // The mapper's memory is not owned: storage stays empty, and nothing unmaps it with the
      // bitmap.
      mem = mapper(section, offset, size);
    } else {
      // A view of the kernel's file mapping, from its start so that any
      // offset will do; it goes when the bitmap does.
      void* view = MapViewOfFile(section, FILE_MAP_ALL_ACCESS, 0, 0, NativeUInt(offset) + size);
      mem = view ? static_cast<Byte*>(view) + offset : nullptr;
      if (view) storage = std::shared_ptr<void>(view, [](void* v) { UnmapViewOfFile(v); });
    }
    // A failed mapping fails the whole call.
    if (!mem) return nullptr;
  } else {
    storage = gdi::SurfaceMemory(size);
    mem = static_cast<Byte*>(storage.get());
  }
  auto b = std::make_shared<TBitmapObj>();
  b->Kind = TKind::Bitmap;
  b->IsDIB = true;
  b->BitCount = f.Bpp;
  b->Info = h;
  // The stored header is normalised to the 40-byte form, with biSizeImage computed rather than
  // taken from the caller.
  b->Info.biSize = 40;
  b->Info.biSizeImage = DWORD(size);
  b->Colors = f.Colors;
  std::memcpy(b->Masks, f.Masks, sizeof f.Masks);
  b->Section = section;
  b->Offset = offset;
  // Surface row 0 is the top displayed row. For bottom-up bits that is the last row in memory, and
  // rowStep is negative: with height 10 and stride 300, row y starts at mem + 2700 - 300y.
  Byte* top = topDown ? mem : mem + size_t(stride * (hh - 1));
  NativeInt rowStep = topDown ? NativeInt(stride) : -NativeInt(stride);
  bool plain32 = f.Bpp == 32 && (!f.Bitfields || (f.Masks[0] == 0xFF0000 && f.Masks[1] == 0xFF00 && f.Masks[2] == 0xFF));
  if (plain32) {
    b->Surface = TGdiSurface::Wrap(top, Integer(w), Integer(hh), rowStep, storage);
  } else {
    b->Surface = TGdiSurface::Create(Integer(w), Integer(hh));
    b->Surface->Monochrome = f.Bpp == 1;
    // A 1-bit section records its two table colours on the surface (white and black when the table
    // is short), so that index pixels can be shown in those colours.
    if (f.Bpp == 1) {
      b->Surface->MonoTable = true;
      for (size_t i = 0; i < 2; ++i)
        b->Surface->MonoColors[i] = i < f.Colors.size() ? Quad(f.Colors[i]) : (i ? 0x00FFFFFFu : 0u);
    }
    b->UserBits = top;
    b->UserStride = rowStep;
    b->UserStorage = storage;
    // Only a section's memory can already hold an image, so only then are the bits decoded into
    // the new surface.
    if (section) b->SyncIn();
  }
  // *bits receives the start of the memory, not top.
  if (bits) *bits = mem;
  (void)dc;
  return static_cast<HBITMAP>(AddObject(b));
}

int GetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, void* bits, BITMAPINFO* bmi, UINT usage) {
  auto b = LookupBitmap(bmp);
  if (!b || !bmi || (dc && !LookupDC(dc))) return 0;
  if (b->Shadowed()) b->SyncIn();
  auto& s = *b->Surface;
  auto& h = bmi->bmiHeader;
  if (h.biSize < 40 || h.biSize > 124) return 0;
  // A zero biBitCount asks only for the bitmap's description. The call then returns 1 when bits is
  // null and 0 otherwise.
  if (h.biBitCount == 0) {
    // Describe the bitmap.
    h.biWidth = s.Width;
    h.biHeight = s.Height;
    h.biPlanes = 1;
    h.biBitCount = WORD(b->BitCount);
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(DibStride(s.Width, b->BitCount) * s.Height);
    h.biClrUsed = 0;
    return bits ? 0 : 1;
  }
  if (!ValidDepth(h.biBitCount) || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS)) return 0;
  TFormat f;
  f.Bpp = h.biBitCount;
  if (f.Bpp <= 8) {
    // Paletted reads always use the default table for the depth; with DIB_RGB_COLORS that table is
    // written after the header.
    f.Colors = DefaultColorTable(f.Bpp);
    RGBQUAD* q = reinterpret_cast<RGBQUAD*>(reinterpret_cast<Byte*>(bmi) + h.biSize);
    if (usage == DIB_RGB_COLORS) std::copy(f.Colors.begin(), f.Colors.end(), q);
  }
  if (h.biCompression == BI_BITFIELDS) {
    f.Bitfields = true;
    DWORD* m = reinterpret_cast<DWORD*>(reinterpret_cast<Byte*>(bmi) + h.biSize);
    // The masks written back are fixed, 5-6-5 at 16 bits and 8-8-8 at 32, whatever the caller
    // supplied.
    if (f.Bpp == 16) { m[0] = 0xF800; m[1] = 0x07E0; m[2] = 0x001F; }
    else { m[0] = 0xFF0000; m[1] = 0xFF00; m[2] = 0xFF; }
    std::memcpy(f.Masks, m, sizeof f.Masks);
  }
  // A 1-bit DIB section read at its own depth keeps its indices and reports
  // its own table; read at any other depth its pixels are the table's colours.
  bool table = s.Monochrome && s.MonoTable;
  if (table && f.Bpp == 1) {
    f.Colors = {b->Colors.size() > 0 ? b->Colors[0] : RGBQUAD{0, 0, 0, 0},
                b->Colors.size() > 1 ? b->Colors[1] : RGBQUAD{255, 255, 255, 0}};
    f.Mono = true;
    RGBQUAD* q = reinterpret_cast<RGBQUAD*>(reinterpret_cast<Byte*>(bmi) + h.biSize);
    if (usage == DIB_RGB_COLORS) std::copy(f.Colors.begin(), f.Colors.end(), q);
    table = false;
  }
  Int64 stride = DibStride(s.Width, f.Bpp);
  h.biSizeImage = DWORD(stride * s.Height);
  // With bits null only the header and biSizeImage are filled, and the result is 1.
  if (!bits) return 1;
  bool topDown = h.biHeight < 0;
  if (start >= UINT(s.Height)) return 0;
  UINT n = std::min<UINT>(lines, UINT(s.Height) - start);
  Byte* out = static_cast<Byte*>(bits);
  std::vector<uint32_t> colored(table ? size_t(s.Width) : 0);
  for (UINT i = 0; i < n; ++i) {
    int scan = int(start + i);
    // DIB scan 0 is the bottom row unless biHeight is negative.
    int row = topDown ? scan : s.Height - 1 - scan;
    const uint32_t* px = s.Scanline(row);
    if (table) {
      for (int x = 0; x < s.Width; ++x) colored[size_t(x)] = s.MonoToColor(px[x], 0, 0);
      px = colored.data();
    }
    EncodeRow(px, s.Width, f, out + stride * Int64(i));
  }
  return int(n);
}

int SetDIBits(HDC dc, HBITMAP bmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
  auto b = LookupBitmap(bmp);
  if (!b || !bmi || !bits || (dc && !LookupDC(dc))) return 0;
  TFormat f;
  if (!ReadFormat(bmi, usage, f)) return 0;
  auto& s = *b->Surface;
  // Decoding keeps full colour; a monochrome surface reduces each pixel with MonoPixel(s, ...) as
  // it is stored.
  f.Mono = false;
  bool topDown = bmi->bmiHeader.biHeight < 0;
  Int64 w = std::min<Int64>(bmi->bmiHeader.biWidth, s.Width);
  if (w <= 0 || start >= UINT(s.Height)) return 0;
  UINT n = std::min<UINT>(lines, UINT(s.Height) - start);
  // The input stride comes from the caller's width, not the surface's; columns past the surface
  // width are decoded and then dropped.
  Int64 stride = DibStride(bmi->bmiHeader.biWidth, f.Bpp);
  // The surface is refreshed first so that the SyncOut below does not write stale rows over
  // changes made straight to the caller's bits.
  if (b->Shadowed()) b->SyncIn();
  std::vector<uint32_t> row(size_t(bmi->bmiHeader.biWidth));
  const Byte* in = static_cast<const Byte*>(bits);
  for (UINT i = 0; i < n; ++i) {
    int scan = int(start + i);
    int y = topDown ? scan : s.Height - 1 - scan;
    DecodeRow(in + stride * Int64(i), int(bmi->bmiHeader.biWidth), f, row.data());
    uint32_t* dst = s.Scanline(y);
    for (Int64 x = 0; x < w; ++x) dst[x] = s.Monochrome ? MonoPixel(s, row[size_t(x)]) : row[size_t(x)];
  }
  if (b->Shadowed()) b->SyncOut();
  return int(n);
}

// Monochrome rows are WORD aligned at 1 bit per pixel, and colour rows take 4 bytes per pixel. A
// null bits returns the full size: 17 x 2 monochrome gives 8. Otherwise min(size, total) bytes are
// copied.
LONG GetBitmapBits(HBITMAP bmp, LONG size, void* bits) {
  auto b = LookupBitmap(bmp);
  if (!b || size < 0) return 0;
  if (b->Shadowed()) b->SyncIn();
  auto& s = *b->Surface;
  Int64 stride = s.Monochrome ? ((s.Width + 15) / 16) * 2 : Int64(s.Width) * 4;
  Int64 total = stride * s.Height;
  if (!bits) return LONG(total);
  Int64 n = std::min<Int64>(size, total);
  std::vector<Byte> buf(static_cast<size_t>(total), Byte(0));
  for (int y = 0; y < s.Height; ++y) {
    Byte* row = buf.data() + stride * y;
    if (s.Monochrome) {
      for (int x = 0; x < s.Width; ++x)
        if (s.Pixel(x, y) & 0xFFFFFF) row[x >> 3] |= Byte(0x80 >> (x & 7));
    } else {
      std::memcpy(row, s.Scanline(y), size_t(s.Width) * 4);
    }
  }
  std::memcpy(bits, buf.data(), size_t(n));
  return LONG(n);
}

// Only whole rows are taken from the input. With a stride of 4 and a size of 10, two rows are
// written and the result is 8.
LONG SetBitmapBits(HBITMAP bmp, DWORD size, const void* bits) {
  auto b = LookupBitmap(bmp);
  if (!b || !bits) return 0;
  if (b->Shadowed()) b->SyncIn();
  auto& s = *b->Surface;
  Int64 stride = s.Monochrome ? ((s.Width + 15) / 16) * 2 : Int64(s.Width) * 4;
  const Byte* in = static_cast<const Byte*>(bits);
  Int64 rows = std::min<Int64>(s.Height, stride ? Int64(size) / stride : 0);
  for (int y = 0; y < rows; ++y) {
    const Byte* row = in + stride * y;
    if (s.Monochrome) {
      for (int x = 0; x < s.Width; ++x) s.Pixel(x, y) = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0x00FFFFFFu : 0u;
    } else {
      std::memcpy(s.Scanline(y), row, size_t(s.Width) * 4);
    }
  }
  if (b->Shadowed()) b->SyncOut();
  return LONG(rows * stride);
}

// A valid bitmap always reports a zero dimension.
BOOL GetBitmapDimensionEx(HBITMAP bmp, SIZE* size) {
  auto b = LookupBitmap(bmp);
  if (!b || !size) return 0;
  *size = {};
  return 1;
}

// The 16 entries of the default 4-bit table, and the first 16 of the 8-bit table, in RGBQUAD
// order: blue, green, red, reserved.
static const RGBQUAD kVga[16] = {{0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
                                 {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
                                 {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
                                 {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0}};

// Default tables: at 1 bit black then white; at 4 bits the 16 entries above; at 8 bits those 16, a
// 6 x 6 x 6 colour cube in steps of 51, and 24 grays from 8 to 238 that bring the count to 256.
// Any other depth gives an empty table.
std::vector<RGBQUAD> DefaultColorTable(int bpp) {
  std::vector<RGBQUAD> t;
  if (bpp == 1) {
    t = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  } else if (bpp == 4) {
    t.assign(kVga, kVga + 16);
  } else if (bpp == 8) {
    t.assign(kVga, kVga + 16);
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) t.push_back({Byte(b * 51), Byte(g * 51), Byte(r * 51), 0});
    for (int i = 0; t.size() < 256; ++i) {
      Byte v = Byte(8 + i * 10);
      t.push_back({v, v, v, 0});
    }
  }
  return t;
}

}  // namespace vcl
