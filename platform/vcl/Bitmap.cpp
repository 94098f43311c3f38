/*
 * Holds a picture in a GDI bitmap handle, which is either a DIB section with a direct pointer to
 * its pixels or a device-compatible bitmap without one. It can resize the picture, change its
 * pixel format or handle type, draw it, and read or write it as BMP data. NewImage is the one
 * place that creates a handle and sets size, format, handle type and colour table. The setters
 * keep the old handle, call NewImage, move the pixels across as bytes or by BitBlt, then delete
 * the old handle and call Changed. LoadDIB checks a stream and decodes it into a TImage, and
 * Commit installs that image. The TBitmapCanvas makes its memory DC on demand; code that replaces
 * the handle first calls FreeContext, so the handle is never still selected into that DC when it
 * is deleted.
 */
#include "platform/vcl/Bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/GdiSurface.h"

namespace vcl {

namespace {

// Upper bound on pixel count, 2^28 = 268,435,456. NewImage refuses anything larger with
// EOutOfResources, so 20000×20000 (4×10^8) fails. LoadDIB uses the smaller of this and
// MaxGraphicPixels().
constexpr Int64 kMaxPixels = Int64(1) << 28;

// Row size in bytes, rounded up to whole 32-bit words as DIB rows need. Width 3 at 24 bpp is 72
// bits, giving 3 words or 12 bytes. Width 10 at 1 bpp gives 4 bytes. The Int64 product keeps w*bpp
// from overflowing.
Integer StrideOf(Integer w, Integer bpp) { return Integer(((Int64(w) * bpp + 31) / 32) * 4); }

// Every BMP parse failure goes through here; noreturn lets callers use it on one line after a
// test.
[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic(u"Bitmap image is not valid"); }

// A memory DC holding a bitmap for the length of a transfer.
struct TTempDC {
  // Stays null when CreateCompatibleDC fails, and the destructor then does nothing.
  HDC DC = nullptr;
  // The object that was selected before b, put back before DeleteDC so the bitmap is no longer
  // selected and can be deleted. It stays null when b is null.
  HGDIOBJ Old = nullptr;
  explicit TTempDC(HBITMAP b) {
    DC = CreateCompatibleDC(nullptr);
    if (DC && b) Old = SelectObject(DC, b);
  }
  ~TTempDC() {
    if (!DC) return;
    if (Old) SelectObject(DC, Old);
    DeleteDC(DC);
  }
  TTempDC(const TTempDC&) = delete;
  TTempDC& operator=(const TTempDC&) = delete;
};

// A header with room for 256 colour entries: a full 8-bit palette, or the three BI_BITFIELDS masks
// that fill the first 12 bytes of Colors.
struct TBmpInfo {
  BITMAPINFOHEADER H;
  RGBQUAD Colors[256];
};

// Little-endian reads byte by byte, so they work on any host byte order and any alignment.
DWORD Get32(const Byte* p) { return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24); }
Word Get16(const Byte* p) { return Word(p[0] | (p[1] << 8)); }

// Index of the lowest set bit. An empty mask gives 0 because __builtin_ctz is undefined for 0.
int MaskShift(DWORD m) { return m ? __builtin_ctz(m) : 0; }
// Number of bits in the mask once shifted down. For a contiguous mask this is the channel width.
int MaskBits(DWORD m) { return m ? __builtin_popcount(m >> MaskShift(m)) : 0; }
// A channel scaled to 8 bits, by replicating its top bits.
Byte Channel(DWORD v, DWORD mask) {
  if (!mask) return 0;
  DWORD x = (v & mask) >> MaskShift(mask);
  int n = MaskBits(mask);
  // Wider than 8 bits keeps the top 8; a 10-bit channel becomes x >> 2.
  if (n > 8) return Byte(x >> (n - 8));
  if (n == 8) return Byte(x);
  DWORD r = 0;
  // Repeats x until at least 8 bits are built, then drops the surplus. For a 5-bit value 22
  // (10110), r = 1011010110 (10 bits), the shift is 2*5-8 = 2, and the result is 10110101 = 181.
  // The maximum 31 maps to 255, and a 1-bit value 1 maps to 255.
  for (int got = 0; got < 8; got += n) r = (r << n) | x;
  return Byte(r >> (((8 + n - 1) / n) * n - 8));
}

// A mask is usable when it is one run of bits.
bool ContiguousMask(DWORD m) {
  // An absent mask is zero and is accepted; this matters for the alpha mask, which is often
  // absent.
  if (!m) return true;
  DWORD x = m >> MaskShift(m);
  // A single run shifted down has the form 2^k-1, so x & (x+1) is 0. 0x07E0 becomes 0x3F, and 0x3F
  // & 0x40 = 0, so it passes. 0x0A becomes 5, and 5 & 6 = 4, so it is refused.
  return (x & (x + 1)) == 0;
}

}  // namespace

// Bits stored per pixel. pf15bit and pf16bit both use 16-bit pixels. pfDevice, pfCustom and every
// other value fall to 32.
Integer PixelFormatBits(TPixelFormat Format) {
  switch (Format) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit: return 16;
    case TPixelFormat::pf24bit: return 24;
    default: return 32;
  }
}

// A decoded picture waiting to become the bitmap's image.
struct TBitmap::TImage {
  Integer W = 0, H = 0;
  TPixelFormat Format = TPixelFormat::pf32bit;
  std::vector<RGBQUAD> Colors;
  std::vector<Byte> Bits;  // bottom-up rows of the format's stride
};

// ---------------------------------------------------------------------------
// Construction and the image

TBitmap::TBitmap() = default;

// SetSize clamps negative sizes to 0 and creates nothing for an empty size.
TBitmap::TBitmap(Integer AWidth, Integer AHeight) { SetSize(AWidth, AHeight); }

TBitmap::~TBitmap() {
  // The canvas goes first: its destructor frees its DC, which releases the selected bitmap before
  // DeleteObject.
  FCanvas.reset();
  if (FHandle) DeleteObject(FHandle);
  if (FPalette) DeleteObject(FPalette);
}

// Rebuilds a logical palette from FColors on every call and deletes the previous one. The bitmap
// owns the result, so callers must not keep it past the next call. Formats without a colour table
// get nullptr.
HPALETTE TBitmap::Palette() {
  if (FPalette) DeleteObject(FPalette);
  FPalette = nullptr;
  if (FColors.empty()) return nullptr;
  // Room for the header plus FColors.size() entries in palPalEntry.
  std::vector<Byte> mem(sizeof(LOGPALETTE) + FColors.size() * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = Word(FColors.size());
  for (size_t i = 0; i < FColors.size(); ++i)
    lp->palPalEntry[i] = {FColors[i].rgbRed, FColors[i].rgbGreen, FColors[i].rgbBlue, 0};
  FPalette = CreatePalette(lp);
  return FPalette;
}

namespace {
// Describes the DIB that GetDIB will request. Depths other than 1, 4, 8, 16 and 24 become 32. info
// is the header plus 4 bytes per colour: 8 bpp gives 40 + (4<<8) = 1064 bytes. image is stride ×
// height: 100×50 at 24 bpp gives 300 × 50 = 15000.
bool DIBFormatOf(HBITMAP Bitmap, BITMAP& bm, DWORD& info, DWORD& image) {
  if (!Bitmap || GetObject(Bitmap, sizeof bm, &bm) == 0) return false;
  Integer bpp = bm.bmBitsPixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24) bpp = 32;
  bm.bmBitsPixel = Word(bpp);
  info = DWORD(sizeof(BITMAPINFOHEADER)) + (bpp <= 8 ? DWORD(4) << bpp : 0);
  image = DWORD(StrideOf(bm.bmWidth, bpp)) * DWORD(bm.bmHeight);
  return true;
}
}  // namespace

// Sizes for the buffers passed to GetDIB. Throws EInvalidGraphic for a null handle or one
// GetObject cannot read.
void GetDIBSizes(HBITMAP Bitmap, DWORD& InfoHeaderSize, DWORD& ImageSize) {
  BITMAP bm;
  if (!DIBFormatOf(Bitmap, bm, InfoHeaderSize, ImageSize)) throw EInvalidGraphic(u"Bitmap image is not valid");
}

// The palette argument is ignored. The buffers must be at least the sizes from GetDIBSizes. The
// header and colour-table area are zeroed and filled, and the result is true only when every row
// was copied.
bool GetDIB(HBITMAP Bitmap, HPALETTE, void* BitmapInfo, void* Bits) {
  BITMAP bm;
  DWORD info, image;
  if (!BitmapInfo || !Bits || !DIBFormatOf(Bitmap, bm, info, image)) return false;
  std::memset(BitmapInfo, 0, info);
  auto* h = static_cast<BITMAPINFOHEADER*>(BitmapInfo);
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = bm.bmWidth;
  h->biHeight = bm.bmHeight;
  h->biPlanes = 1;
  h->biBitCount = bm.bmBitsPixel;
  h->biCompression = BI_RGB;
  h->biSizeImage = image;
  return GetDIBits(nullptr, Bitmap, 0, UINT(bm.bmHeight), Bits, static_cast<BITMAPINFO*>(BitmapInfo),
                   DIB_RGB_COLORS) == bm.bmHeight;
}

// The canvas DC is released first so the handle is not selected when it is deleted. Size, format
// and colours are left as they are; callers reset the size themselves.
void TBitmap::FreeHandle() {
  if (FCanvas) FCanvas->FreeContext();
  if (FHandle) DeleteObject(FHandle);
  FHandle = nullptr;
  FBits = nullptr;
}

// Creates the new handle before touching any field. The throws at the pixel limit and on a failed
// creation leave the current image in place, with only the canvas DC released. Zero or negative
// sides create no handle at all.
void TBitmap::NewImage(Integer W, Integer H, TPixelFormat Format, TBitmapHandleType Type,
                       const std::vector<RGBQUAD>* Colors) {
  if (FCanvas) FCanvas->FreeContext();
  HBITMAP h = nullptr;
  Byte* bits = nullptr;
  std::vector<RGBQUAD> colors;
  Integer bpp = PixelFormatBits(Format);
  if (W > 0 && H > 0) {
    if (Int64(W) * H > kMaxPixels) throw EOutOfResources(u"Out of system resources");
    // Only a DDB request whose format maps to 32 bits gets a device-compatible bitmap, which has
    // no bits pointer. Every other request becomes a DIB section, and Type is forced to bmDIB.
    if (Type == TBitmapHandleType::bmDDB && bpp == 32) {
      h = CreateCompatibleBitmap(nullptr, W, H);
    } else {
      TBmpInfo bi;
      bi.H.biWidth = W;
      bi.H.biHeight = H;
      bi.H.biBitCount = Word(bpp);
      bi.H.biCompression = BI_RGB;
      // pf16bit is stored as 5-6-5 with explicit masks in the colour slot. pf15bit falls under
      // BI_RGB, where 16 bpp means 5-5-5.
      if (Format == TPixelFormat::pf16bit) {
        bi.H.biCompression = BI_BITFIELDS;
        DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(bi.Colors, masks, sizeof masks);
      } else if (bpp <= 8) {
        // The caller's table is used when it is non-empty, otherwise DefaultColorTable. It is cut
        // to 2^bpp entries, so 300 colours at 8 bpp keep 256, which fits Colors[256].
        colors = Colors && !Colors->empty() ? *Colors : DefaultColorTable(bpp);
        if (colors.size() > (size_t(1) << bpp)) colors.resize(size_t(1) << bpp);
        bi.H.biClrUsed = DWORD(colors.size());
        std::copy(colors.begin(), colors.end(), bi.Colors);
      }
      void* p = nullptr;
      h = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &p, nullptr, 0);
      bits = static_cast<Byte*>(p);
      Type = TBitmapHandleType::bmDIB;
    }
    if (!h) throw EOutOfResources(u"Out of system resources");
  }
  // The current handle is deleted here. Setters that still need the old pixels set FHandle to null
  // first and delete the old handle themselves.
  if (FHandle) DeleteObject(FHandle);
  FHandle = h;
  FBits = bits;
  FTopDown = false;
  // A bitmap with one side 0 has no pixels but keeps the other side, so
  // setting Width and then Height gives the expected size.
  FWidth = W > 0 ? W : 0;
  FHeight = H > 0 ? H : 0;
  FPixelFormat = Format;
  FHandleType = Type;
  FColors = std::move(colors);
}

// GDI copies the top-left overlap of the two sizes and converts between formats, so palette
// indices are not kept as they are. It does nothing when either handle is missing, for example
// when the new size is empty.
void TBitmap::CopyPixels(HBITMAP From, Integer W, Integer H) {
  if (!From || !FHandle) return;
  TTempDC src(From), dst(FHandle);
  BitBlt(dst.DC, 0, 0, std::min(W, FWidth), std::min(H, FHeight), src.DC, 0, 0, SRCCOPY);
}

// Img.Bits is bottom-up, which matches the DIB NewImage creates (FTopDown false). The copy is
// bounded by both sizes, so a length mismatch cannot overrun either buffer.
void TBitmap::Commit(TImage& Img) {
  NewImage(Img.W, Img.H, Img.Format, TBitmapHandleType::bmDIB, &Img.Colors);
  if (FBits && !Img.Bits.empty())
    std::memcpy(FBits, Img.Bits.data(), std::min<size_t>(Img.Bits.size(), size_t(BytesPerScanLine()) * size_t(FHeight)));
  Changed(this);
}

// Negative sizes clamp to 0, and an unchanged size does nothing. The old handle stays alive across
// NewImage, so a failed resize restores the full old state.
void TBitmap::SetSize(Integer AWidth, Integer AHeight) {
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  if (AWidth == FWidth && AHeight == FHeight) return;
  if (FCanvas) FCanvas->FreeContext();
  HBITMAP old = FHandle;
  Byte* oldBits = FBits;
  bool oldTopDown = FTopDown;
  Integer ow = FWidth, oh = FHeight, ostride = BytesPerScanLine();
  // A copy, because NewImage replaces FColors and the catch block needs the old table.
  std::vector<RGBQUAD> colors = FColors;
  // With FHandle cleared, NewImage does not delete the old handle, which is still needed for its
  // pixels.
  FHandle = nullptr;
  try {
    NewImage(AWidth, AHeight, FPixelFormat, FHandleType, &colors);
  } catch (...) {
    FHandle = old;
    FBits = oldBits;
    FTopDown = oldTopDown;
    FWidth = ow;
    FHeight = oh;
    FColors = colors;
    throw;
  }
  if (old) {
    if (oldBits && FBits) {
      // Same format: rows move as bytes, so palette indices stay exact.
      Integer stride = BytesPerScanLine();
      // y counts from the top, so the picture stays anchored at the top-left. With 4 old bottom-up
      // rows and 6 new ones, y=0 reads old row 3 and writes new buffer row 5. Only min(stride,
      // ostride) bytes move, so a wider bitmap keeps its left part.
      for (Integer y = 0; y < std::min(oh, FHeight); ++y)
        std::memcpy(FBits + size_t(FHeight - 1 - y) * size_t(stride),
                    oldBits + size_t(oldTopDown ? y : oh - 1 - y) * size_t(ostride), size_t(std::min(stride, ostride)));
    } else {
      // When either image has no bits pointer (a DDB), the pixels go through GDI instead.
      CopyPixels(old, ow, oh);
    }
    DeleteObject(old);
  }
  Changed(this);
}

// pfCustom and the current format are ignored. An empty bitmap, or a DIB moving between formats
// that both map to 32 bits, is only relabelled, and its colour table is reset to the default for
// low-bit formats. Any other change builds a new image with the default palette and converts the
// pixels by BitBlt.
void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == FPixelFormat || Value == TPixelFormat::pfCustom) return;
  if (Empty() || (PixelFormatBits(Value) == 32 && PixelFormatBits(FPixelFormat) == 32 &&
                  FHandleType == TBitmapHandleType::bmDIB)) {
    FPixelFormat = Value;
    FColors = Value <= TPixelFormat::pf8bit && Value != TPixelFormat::pfDevice ? DefaultColorTable(PixelFormatBits(Value))
                                                                              : std::vector<RGBQUAD>{};
    Changed(this);
    return;
  }
  if (FCanvas) FCanvas->FreeContext();
  HBITMAP old = FHandle;
  FHandle = nullptr;
  Integer w = FWidth, h = FHeight;
  // pfDevice keeps the current handle type; every other format forces a DIB.
  TBitmapHandleType type = Value == TPixelFormat::pfDevice ? FHandleType : TBitmapHandleType::bmDIB;
  try {
    NewImage(w, h, Value, type, nullptr);
  } catch (...) {
    FHandle = old;
    throw;
  }
  CopyPixels(old, w, h);
  DeleteObject(old);
  Changed(this);
}

// On an empty bitmap this only records the type, and bmDDB also sets pfDevice. Otherwise a DDB is
// rebuilt as pfDevice, which maps to 32 bits and so becomes a compatible bitmap. Going back to DIB
// keeps FPixelFormat.
void TBitmap::SetHandleType(TBitmapHandleType Value) {
  if (Value == FHandleType) return;
  if (Empty()) {
    FHandleType = Value;
    if (Value == TBitmapHandleType::bmDDB) FPixelFormat = TPixelFormat::pfDevice;
    return;
  }
  if (FCanvas) FCanvas->FreeContext();
  HBITMAP old = FHandle;
  FHandle = nullptr;
  Integer w = FWidth, h = FHeight;
  TPixelFormat f = Value == TBitmapHandleType::bmDDB ? TPixelFormat::pfDevice : FPixelFormat;
  try {
    NewImage(w, h, f, Value, nullptr);
  } catch (...) {
    FHandle = old;
    throw;
  }
  CopyPixels(old, w, h);
  DeleteObject(old);
  Changed(this);
}

void TBitmap::SetAlphaFormat(TAlphaFormat Value) {
  if (Value == FAlphaFormat) return;
  // Read in this file only by Draw and DrawTransparent, to choose how per-pixel alpha is used.
  FAlphaFormat = Value;
  Changed(this);
}

void TBitmap::SetMonochrome(bool Value) {
  if (Value == Monochrome()) return;
  // Turning monochrome off goes to pfDevice, which is stored at 32 bits.
  SetPixelFormat(Value ? TPixelFormat::pf1bit : TPixelFormat::pfDevice);
}

// In fixed mode with a colour set, that colour is returned. Otherwise the colour is read from the
// bottom-left pixel (x 0, y FHeight-1) through the canvas. An empty bitmap gives clDefault.
TColor TBitmap::TransparentColor() {
  if (FTransparentMode == TTransparentMode::tmFixed && FTransparentColor != clDefault) return FTransparentColor;
  if (Empty()) return clDefault;
  return Canvas()->Pixels(0, FHeight - 1);
}

void TBitmap::SetTransparentColor(TColor Value) {
  // Returns early only when both the colour and the mode it implies already match. clDefault means
  // auto mode; any other colour means fixed mode.
  if (Value == FTransparentColor && FTransparentMode == (Value == clDefault ? TTransparentMode::tmAuto
                                                                              : TTransparentMode::tmFixed))
    return;
  FTransparentColor = Value;
  FTransparentMode = Value == clDefault ? TTransparentMode::tmAuto : TTransparentMode::tmFixed;
  Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  // Auto mode clears the stored colour. Fixed mode with no stored colour captures the current
  // bottom-left pixel; this works only because FTransparentMode is still the old value when
  // TransparentColor runs.
  if (Value == TTransparentMode::tmAuto) FTransparentColor = clDefault;
  else if (FTransparentColor == clDefault) FTransparentColor = TransparentColor();
  FTransparentMode = Value;
  Changed(this);
}

TCanvas* TBitmap::Canvas() {
  // Created on first use and kept until the bitmap is destroyed. Its OnChange is routed to
  // Changed.
  if (!FCanvas) {
    FCanvas = std::make_unique<TBitmapCanvas>(this);
    FCanvas->OnChange = TNotifyEvent(this, &TBitmap::Changed);
  }
  return FCanvas.get();
}

HBITMAP TBitmap::Handle() { return FHandle; }

// A null handle empties the bitmap. Either way the bitmap owns Value afterwards: it is adopted as
// it is, or copied and then deleted.
void TBitmap::SetHandle(HBITMAP Value) {
  if (Value == FHandle) return;
  if (!Value) {
    FreeHandle();
    FWidth = FHeight = 0;
    Changed(this);
    return;
  }
  BITMAP bm;
  if (GetObject(Value, sizeof bm, &bm) == 0) throw EInvalidGraphic(u"Bitmap image is not valid");
  DIBSECTION ds;
  // GetObject fills a whole DIBSECTION only for a DIB section. Only a 32-bit one with BI_RGB or
  // 8-8-8 masks is adopted directly, keeping its bits pointer and its orientation from the sign of
  // biHeight.
  if (GetObject(Value, sizeof ds, &ds) == int(sizeof ds) && ds.dsBm.bmBits && ds.dsBm.bmBitsPixel == 32 &&
      (ds.dsBmih.biCompression == BI_RGB ||
       (ds.dsBitfields[0] == 0xFF0000 && ds.dsBitfields[1] == 0xFF00 && ds.dsBitfields[2] == 0xFF))) {
    FreeHandle();
    FHandle = Value;
    FBits = static_cast<Byte*>(ds.dsBm.bmBits);
    FTopDown = ds.dsBmih.biHeight < 0;
    FWidth = ds.dsBm.bmWidth;
    FHeight = ds.dsBm.bmHeight;
    FPixelFormat = TPixelFormat::pf32bit;
    FHandleType = TBitmapHandleType::bmDIB;
    FColors.clear();
    Changed(this);
    return;
  }
  // Any other picture becomes a bitmap of ours; the handle is then ours to
  // delete.
  TPixelFormat f = bm.bmBitsPixel == 1 ? TPixelFormat::pf1bit : TPixelFormat::pf32bit;
  FreeHandle();
  NewImage(bm.bmWidth, bm.bmHeight, f, TBitmapHandleType::bmDIB, nullptr);
  CopyPixels(Value, bm.bmWidth, bm.bmHeight);
  DeleteObject(Value);
  Changed(this);
}

// Gives the handle to the caller and leaves the bitmap 0×0 with no handle. Format and colours are
// kept. The canvas DC is freed first so the returned handle is not selected into it.
HBITMAP TBitmap::ReleaseHandle() {
  if (FCanvas) FCanvas->FreeContext();
  HBITMAP h = FHandle;
  FHandle = nullptr;
  FBits = nullptr;
  FWidth = FHeight = 0;
  Changed(this);
  return h;
}

void TBitmap::SetColors(const std::vector<RGBQUAD>& Value) {
  // Ignored for formats above 8 bits. On an empty bitmap the table is only stored, for NewImage to
  // use later.
  if (PixelFormatBits(FPixelFormat) > 8) return;
  if (Empty()) {
    FColors = Value;
    return;
  }
  // A snapshot of the pixel bytes, taken before NewImage deletes the handle whose memory FBits
  // points into. The indices are copied back unchanged, so only the colours they name change.
  std::vector<Byte> bits(FBits, FBits + size_t(BytesPerScanLine()) * size_t(FHeight));
  NewImage(FWidth, FHeight, FPixelFormat, TBitmapHandleType::bmDIB, &Value);
  std::memcpy(FBits, bits.data(), bits.size());
  Changed(this);
}

// Computed from the current format; pfDevice counts as 32 bits.
Integer TBitmap::BytesPerScanLine() const { return StrideOf(FWidth, PixelFormatBits(FPixelFormat)); }

// Row 0 is the top row in either memory layout. A DDB is turned into a DIB first, which replaces
// the handle. GdiFlush makes pending GDI drawing reach memory before the caller uses the pointer.
void* TBitmap::ScanLine(Integer Row) {
  if (Empty() || Row < 0 || Row >= FHeight) throw EInvalidGraphic(u"Scan line index out of range");
  if (FHandleType == TBitmapHandleType::bmDDB) SetHandleType(TBitmapHandleType::bmDIB);
  GdiFlush();
  return FBits + size_t(FTopDown ? Row : FHeight - 1 - Row) * size_t(BytesPerScanLine());
}

// Forwards to the base class, which notifies observers.
void TBitmap::Changed(TObject* Sender) { inherited::Changed(Sender); }

// A null source empties the bitmap. A TBitmap source copies its transparency and alpha settings,
// gets a new image of the same size, format, type and colours, and has its pixels copied. Other
// sources go to the base class.
void TBitmap::Assign(TPersistent* Source) {
  if (!Source) {
    FreeHandle();
    FWidth = FHeight = 0;
    Changed(this);
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    if (b == this) return;
    FTransparent = b->FTransparent;
    FTransparentColor = b->FTransparentColor;
    FTransparentMode = b->FTransparentMode;
    FAlphaFormat = b->FAlphaFormat;
    NewImage(b->FWidth, b->FHeight, b->FPixelFormat, b->FHandleType, &b->FColors);
    if (FBits && b->FBits) {
      // ScanLine on both sides maps y to the top row, so the copy works between top-down and
      // bottom-up layouts.
      for (Integer y = 0; y < FHeight; ++y) std::memcpy(ScanLine(y), b->ScanLine(y), size_t(BytesPerScanLine()));
    } else {
      CopyPixels(b->FHandle, b->FWidth, b->FHeight);
    }
    if (b->FPixelFormat != FPixelFormat) FPixelFormat = b->FPixelFormat;
    Changed(this);
    return;
  }
  inherited::Assign(Source);
}

void TBitmap::AssignTo(TPersistent* Dest) { inherited::AssignTo(Dest); }

// ---------------------------------------------------------------------------
// Drawing

HBITMAP TBitmap::MakeAlphaSource(bool Premultiply) {
  TBmpInfo bi;
  bi.H.biWidth = FWidth;
  bi.H.biHeight = -FHeight;
  bi.H.biBitCount = 32;
  void* p = nullptr;
  HBITMAP h = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &p, nullptr, 0);
  if (!h) return nullptr;
  auto* px = static_cast<uint32_t*>(p);
  for (Integer y = 0; y < FHeight; ++y) {
    auto* src = static_cast<const uint32_t*>(ScanLine(y));
    // A 32-bit row needs no padding, so each destination row is exactly FWidth pixels.
    uint32_t* dst = px + size_t(y) * size_t(FWidth);
    for (Integer x = 0; x < FWidth; ++x) {
      uint32_t c = src[x], a = c >> 24;
      if (Premultiply && a != 255) {
        uint32_t r = ((c >> 16) & 0xFF) * a, g = ((c >> 8) & 0xFF) * a, b = (c & 0xFF) * a;
        c = (a << 24) | (((r + 127) / 255) << 16) | (((g + 127) / 255) << 8) | ((b + 127) / 255);
      }
      dst[x] = c;
    }
  }
  return h;
}

// Stretches the whole bitmap into Rect in one of three ways. Transparent bitmaps use
// TransparentBlt keyed on TransparentColor. 32-bit bitmaps whose alpha is not ignored use
// AlphaBlend; afDefined first goes through a premultiplied copy, and other alpha formats blend
// their own bits directly. Everything else uses StretchBlt with the destination canvas's copy
// mode.
void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (Empty()) return;
  HDC dst = ACanvas->Handle();
  bool alpha = PixelFormatBits(FPixelFormat) == 32 && FAlphaFormat != TAlphaFormat::afIgnored;
  if (Transparent()) {
    HDC src = Canvas()->Handle();
    TransparentBlt(dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, FWidth, FHeight,
                   ColorToColorRef(TransparentColor()));
  } else if (alpha) {
    HBITMAP tmp = FAlphaFormat == TAlphaFormat::afDefined ? MakeAlphaSource(true) : nullptr;
    // With a null tmp, the temporary DC selects nothing and is not used.
    TTempDC pre(tmp);
    HDC src = tmp ? pre.DC : Canvas()->Handle();
    BLENDFUNCTION bf;
    bf.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, FWidth, FHeight, bf);
    // tmp is deselected before it is deleted. Clearing Old stops the TTempDC destructor from
    // selecting it a second time.
    if (tmp) {
      SelectObject(pre.DC, pre.Old);
      pre.Old = nullptr;
      DeleteObject(tmp);
    }
  } else {
    HDC src = Canvas()->Handle();
    StretchBlt(dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, FWidth, FHeight,
               DWORD(ACanvas->CopyMode()));
  }
}

// A bitmap with a transparent colour goes to the base class. Otherwise Opacity (0 to 255) is
// applied to the whole picture, and per-pixel alpha is combined with it only for 32-bit bitmaps
// whose alpha is not ignored.
void TBitmap::DrawTransparent(TCanvas* ACanvas, const TRect& Rect, Byte Opacity) {
  if (Empty()) return;
  if (Transparent()) return inherited::DrawTransparent(ACanvas, Rect, Opacity);
  HDC dst = ACanvas->Handle();
  bool alpha = PixelFormatBits(FPixelFormat) == 32 && FAlphaFormat != TAlphaFormat::afIgnored;
  HBITMAP tmp = alpha && FAlphaFormat == TAlphaFormat::afDefined ? MakeAlphaSource(true) : nullptr;
  TTempDC pre(tmp);
  HDC src = tmp ? pre.DC : Canvas()->Handle();
  BLENDFUNCTION bf;
  bf.SourceConstantAlpha = Opacity;
  bf.AlphaFormat = alpha ? AC_SRC_ALPHA : 0;
  AlphaBlend(dst, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, FWidth, FHeight, bf);
  if (tmp) {
    SelectObject(pre.DC, pre.Old);
    pre.Old = nullptr;
    DeleteObject(tmp);
  }
}

// ---------------------------------------------------------------------------
// BMP files

void TBitmap::LoadFromStream(TStream* Stream) { LoadDIB(Stream, true); }

void TBitmap::LoadFromResourceName(NativeUInt Instance, const String& ResName) {
  // Resource data is read without the 14-byte file header, so FileHeader is false.
  TResourceStream s(Instance, ResName, u"#2");
  LoadDIB(&s, false);
}

void TBitmap::LoadFromResourceID(NativeUInt Instance, Integer ResID) {
  std::unique_ptr<TResourceStream> s(TResourceStream::CreateFromID(Instance, ResID, u"#2"));
  LoadDIB(s.get(), false);
}

// Reads from the current stream position. Every read is bounded by the bytes left, so sizes
// claimed in the header cannot read past the data or allocate before they are checked. Invalid
// data throws through InvalidBitmap before Commit, so the current image is replaced only after a
// full, valid decode. No data at all gives an empty bitmap.
void TBitmap::LoadDIB(TStream* Stream, bool FileHeader) {
  GuardOutOfMemory([&] {
    Int64 start = Stream->Position();
    Int64 avail = Stream->Size() - start;
    if (avail <= 0) {
      // Nothing to read is an empty bitmap, as an empty bitmap saves nothing.
      FreeHandle();
      FWidth = FHeight = 0;
      Changed(this);
      return;
    }
    Int64 consumed = 0;
    auto read = [&](void* buf, Int64 n) {
      if (n < 0 || consumed + n > avail) InvalidBitmap();
      Stream->ReadBuffer(buf, Integer(n));
      consumed += n;
    };
    DWORD offBits = 0;
    if (FileHeader) {
      Byte fh[14];
      read(fh, 14);
      if (fh[0] != 'B' || fh[1] != 'M') InvalidBitmap();
      // Offset of the pixels, counted from the start of the file header.
      offBits = Get32(fh + 10);
    }
    Byte hs[4];
    read(hs, 4);
    DWORD hsize = Get32(hs);
    // 12 is the core header with 16-bit fields. Headers of 40 to 1024 bytes are accepted, and the
    // cap limits the allocation below.
    if (hsize != 12 && (hsize < 40 || hsize > 1024)) InvalidBitmap();
    std::vector<Byte> hdr(hsize);
    std::memcpy(hdr.data(), hs, 4);
    read(hdr.data() + 4, hsize - 4);
    Int64 width, height;
    Integer bpp;
    DWORD compression = BI_RGB, sizeImage = 0, clrUsed = 0;
    bool core = hsize == 12;
    if (core) {
      width = Get16(&hdr[4]);
      height = Get16(&hdr[6]);
      bpp = Get16(&hdr[10]);
    } else {
      // The cast to signed Integer keeps a negative height, which marks a top-down picture.
      width = Integer(Get32(&hdr[4]));
      height = Integer(Get32(&hdr[8]));
      bpp = Get16(&hdr[14]);
      compression = Get32(&hdr[16]);
      sizeImage = Get32(&hdr[20]);
      clrUsed = Get32(&hdr[32]);
    }
    bool topDown = height < 0;
    if (topDown) height = -height;
    // The Int64 product cannot overflow. A core header of 65535×65535 (about 4.29×10^9 pixels) is
    // refused.
    if (width <= 0 || height <= 0 || width * height > std::min(kMaxPixels, MaxGraphicPixels())) InvalidBitmap();
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) InvalidBitmap();
    switch (compression) {
      case BI_RGB: break;
      // Run-length data is accepted only bottom-up and only at its own depth.
      case BI_RLE8: if (bpp != 8 || topDown) InvalidBitmap(); break;
      case BI_RLE4: if (bpp != 4 || topDown) InvalidBitmap(); break;
      case BI_BITFIELDS: if (bpp != 16 && bpp != 32) InvalidBitmap(); break;
      default: InvalidBitmap();
    }
    DWORD masks[4] = {0, 0, 0, 0};
    if (compression == BI_BITFIELDS) {
      // Headers of 52 bytes or more carry the three masks, and 56 or more also an alpha mask. A
      // 40-byte header has the three masks after it in the data.
      if (hsize >= 52) {
        for (int i = 0; i < 3; ++i) masks[i] = Get32(&hdr[size_t(40 + 4 * i)]);
        if (hsize >= 56) masks[3] = Get32(&hdr[52]);
      } else {
        Byte m[12];
        read(m, 12);
        for (int i = 0; i < 3; ++i) masks[i] = Get32(m + 4 * i);
      }
      for (DWORD m : masks)
        if (!ContiguousMask(m)) InvalidBitmap();
    }
    // The colour table.
    if (clrUsed > 65536) InvalidBitmap();
    // A zero count means the full 2^bpp entries at 8 bpp or below, and none above. 8 bpp with
    // clrUsed 0 takes 256 entries: 1024 bytes, or 768 with the core header's 3-byte entries. A
    // table on a deeper format is read and discarded.
    size_t entries = clrUsed ? clrUsed : (bpp <= 8 ? (size_t(1) << bpp) : 0);
    size_t entrySize = core ? 3 : 4;
    // Taken only once the data is known to hold it.
    if (Int64(entries * entrySize) > avail - consumed) InvalidBitmap();
    std::vector<Byte> table(entries * entrySize);
    read(table.data(), Int64(table.size()));
    TImage img;
    img.W = Integer(width);
    img.H = Integer(height);
    if (bpp <= 8) {
      // Entries past 2^bpp are ignored.
      size_t n = std::min(entries, size_t(1) << bpp);
      if (n == 0) InvalidBitmap();
      for (size_t i = 0; i < n; ++i) {
        const Byte* q = &table[i * entrySize];
        // Stored entries are blue, green, red, so their first three bytes fill RGBQUAD in order,
        // with reserved set to 0.
        img.Colors.push_back({q[0], q[1], q[2], 0});
      }
    }
    // The pixels start at the file header's offset when it gives one.
    if (FileHeader && offBits) {
      // An offset inside the bytes already read is refused. The gap is skipped in chunks of at
      // most 64 KiB, so a large gap needs no large buffer.
      if (offBits < consumed) InvalidBitmap();
      Int64 gap = Int64(offBits) - consumed;
      if (gap > avail - consumed) InvalidBitmap();
      std::vector<Byte> skip(size_t(std::min<Int64>(gap, 65536)));
      while (gap > 0) {
        Int64 n = std::min<Int64>(gap, Int64(skip.size()));
        read(skip.data(), n);
        gap -= n;
      }
    }
    Integer srcStride = StrideOf(img.W, bpp);
    std::vector<Byte> data;
    if (compression == BI_RLE8 || compression == BI_RLE4) {
      Int64 left = avail - consumed;
      // A zero sizeImage means everything left.
      Int64 n = sizeImage ? Int64(sizeImage) : left;
      if (n > left) InvalidBitmap();
      // A code of two bytes sets at most 255 pixels. Line ends, deltas and
      // the end of the picture may leave the rest blank, but a picture far
      // beyond what its codes could set is refused before its pixels exist,
      // so a small file cannot make the reader take gigabytes.
      if (width * height > std::max<Int64>(Int64(1) << 22, n / 2 * 255)) InvalidBitmap();
      data.resize(size_t(n));
      read(data.data(), n);
    } else {
      // Uncompressed data needs exactly stride × height bytes; any bytes after that are ignored.
      Int64 n = Int64(srcStride) * height;
      if (n > avail - consumed) InvalidBitmap();
      data.resize(size_t(n));
      read(data.data(), n);
    }

    // Formats.
    bool convert32 = false;  // decode through the masks into pf32bit
    if (bpp == 1) img.Format = TPixelFormat::pf1bit;
    else if (bpp == 4) img.Format = TPixelFormat::pf4bit;
    else if (bpp == 8) img.Format = TPixelFormat::pf8bit;
    else if (bpp == 24) img.Format = TPixelFormat::pf24bit;
    else if (bpp == 16) {
      // 16-bit BI_RGB means 5-5-5. 5-5-5 or 5-6-5 masks keep their format, and any other masks are
      // decoded into 32 bits.
      if (compression == BI_RGB || (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F)) {
        img.Format = TPixelFormat::pf15bit;
      } else if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F) {
        img.Format = TPixelFormat::pf16bit;
      } else {
        img.Format = TPixelFormat::pf32bit;
        convert32 = true;
      }
    } else {
      img.Format = TPixelFormat::pf32bit;
      // BI_RGB or 8-8-8 masks are copied as they are, including the fourth byte. Other masks are
      // decoded.
      convert32 = compression == BI_BITFIELDS && !(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF);
    }
    Integer dstStride = StrideOf(img.W, PixelFormatBits(img.Format));
    // Zero-filled, so pixels the run-length codes skip stay at index 0, and the 4-bit OR in put
    // starts from clear bytes.
    img.Bits.assign(size_t(dstStride) * size_t(img.H), 0);
    auto dstRow = [&](Integer bottomUpRow) { return img.Bits.data() + size_t(bottomUpRow) * size_t(dstStride); };

    if (compression == BI_RLE8 || compression == BI_RLE4) {
      // Straight into the packed rows, bottom row first. Pixels the codes skip
      // (line ends, deltas, the end of the picture) keep index 0.
      bool rle4 = compression == BI_RLE4;
      // y counts rows from the bottom, matching both the bottom-up run-length data and the
      // storage.
      Int64 x = 0, y = 0;
      size_t p = 0;
      auto put = [&](Byte v) {
        // Pixels past the row end or below the picture are dropped, but x still advances. An index
        // beyond the table is refused.
        if (x < img.W && y < img.H) {
          if (v >= img.Colors.size()) InvalidBitmap();
          Byte* out = dstRow(Integer(y));
          // Even x goes in the high nibble: x=0 shifts by 4, x=1 by 0.
          if (rle4) out[x >> 1] |= Byte(v << ((x & 1) ? 0 : 4));
          else out[x] = v;
        }
        ++x;
      };
      bool done = false;
      while (!done) {
        if (y >= img.H) break;
        if (p + 2 > data.size()) InvalidBitmap();
        Byte n = data[p], v = data[p + 1];
        p += 2;
        if (n) {
          // An encoded run: n copies of v. For 4-bit data it alternates the nibbles, so n=5 and
          // v=0x12 give 1,2,1,2,1.
          for (int i = 0; i < n; ++i) put(rle4 ? Byte((i & 1) ? (v & 15) : (v >> 4)) : v);
          continue;
        }
        switch (v) {
          // Escape codes: 0 ends the line, 1 ends the picture, 2 is a delta of dx, dy, and 3 or
          // more is an absolute run of v pixels padded to an even byte count. For 4-bit data, v=5
          // takes 3 bytes, padded to 4.
          case 0: x = 0; ++y; break;
          case 1: done = true; break;
          case 2:
            if (p + 2 > data.size()) InvalidBitmap();
            x += data[p];
            y += data[p + 1];
            p += 2;
            break;
          default: {
            size_t bytes = rle4 ? (size_t(v) + 1) / 2 : v;
            size_t padded = bytes + (bytes & 1);
            if (p + padded > data.size()) InvalidBitmap();
            for (int i = 0; i < v; ++i) put(rle4 ? Byte((i & 1) ? (data[p + size_t(i / 2)] & 15) : (data[p + size_t(i / 2)] >> 4)) : data[p + size_t(i)]);
            p += padded;
            break;
          }
        }
      }
    } else {
      for (Integer row = 0; row < img.H; ++row) {
        const Byte* in = data.data() + size_t(row) * size_t(srcStride);
        // Top-down rows are reversed into the bottom-up storage.
        Byte* out = dstRow(topDown ? img.H - 1 - row : row);
        if (convert32) {
          auto* o = reinterpret_cast<uint32_t*>(out);
          for (Integer i = 0; i < img.W; ++i) {
            DWORD v = bpp == 16 ? Get16(in + 2 * i) : Get32(in + 4 * i);
            // Alpha comes from masks[3]; an absent alpha mask gives alpha 0.
            o[i] = (uint32_t(Channel(v, masks[3])) << 24) | (uint32_t(Channel(v, masks[0])) << 16) |
                   (uint32_t(Channel(v, masks[1])) << 8) | Channel(v, masks[2]);
          }
        } else {
          // Same layout in source and destination, so whole rows are copied, padding included.
          std::memcpy(out, in, size_t(srcStride));
        }
      }
      // Every palette index must name a colour of the table.
      if (bpp <= 8 && img.Colors.size() < (size_t(1) << bpp)) {
        for (Integer row = 0; row < img.H; ++row) {
          const Byte* r = dstRow(row);
          for (Integer i = 0; i < img.W; ++i) {
            unsigned v = bpp == 8 ? r[i] : bpp == 4 ? unsigned((r[i >> 1] >> ((i & 1) ? 0 : 4)) & 15)
                                                    : unsigned((r[i >> 3] >> (7 - (i & 7))) & 1);
            if (v >= img.Colors.size()) InvalidBitmap();
          }
        }
      }
    }
    // Only here is the bitmap's own state replaced.
    Commit(img);
  });
}

// Writes a 14-byte file header, a 40-byte info header, the colour table or 5-6-5 masks, and
// bottom-up rows. An empty bitmap writes nothing, and reading no data back gives an empty bitmap
// again. For 10×10 pf8bit with 256 colours, off = 14+40+1024 = 1078, the image is 12 × 10 = 120
// bytes, and the file is 1198 bytes.
void TBitmap::SaveToStream(TStream* Stream) {
  if (Empty()) return;
  Integer bpp = PixelFormatBits(FPixelFormat);
  Integer stride = StrideOf(FWidth, bpp);
  std::vector<Byte> ddb;
  const Byte* bits = FBits;
  if (bits && FTopDown) {
    ddb.resize(size_t(stride) * size_t(FHeight));
    for (Integer y = 0; y < FHeight; ++y)
      std::memcpy(&ddb[size_t(FHeight - 1 - y) * size_t(stride)], ScanLine(y), size_t(stride));
    bits = ddb.data();
  } else if (!bits) {
    // A device-dependent bitmap: its pixels through GetDIBits, bottom-up.
    TBmpInfo bi;
    bi.H.biWidth = FWidth;
    bi.H.biHeight = FHeight;
    bi.H.biBitCount = 32;
    ddb.resize(size_t(stride) * size_t(FHeight));
    // The DDB is read as 32 bits per pixel, which matches the stride, since pfDevice counts as 32
    // bits.
    GetDIBits(nullptr, FHandle, 0, UINT(FHeight), ddb.data(), reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
    bits = ddb.data();
  } else {
    // Pending GDI drawing is flushed into the DIB memory before its bytes are copied.
    GdiFlush();
  }
  DWORD tableBytes = bpp <= 8 ? DWORD(FColors.size() * 4) : FPixelFormat == TPixelFormat::pf16bit ? 12 : 0;
  DWORD imageBytes = DWORD(stride) * DWORD(FHeight);
  DWORD off = 14 + 40 + tableBytes;
  Byte fh[14] = {'B', 'M'};
  auto put32 = [](Byte* p, DWORD v) {
    p[0] = Byte(v);
    p[1] = Byte(v >> 8);
    p[2] = Byte(v >> 16);
    p[3] = Byte(v >> 24);
  };
  put32(fh + 2, off + imageBytes);
  put32(fh + 10, off);
  BITMAPINFOHEADER h;
  h.biWidth = FWidth;
  h.biHeight = FHeight;
  h.biBitCount = Word(bpp);
  h.biCompression = FPixelFormat == TPixelFormat::pf16bit ? BI_BITFIELDS : BI_RGB;
  h.biSizeImage = imageBytes;
  h.biXPelsPerMeter = h.biYPelsPerMeter = 3780;  // 96 DPI
  h.biClrUsed = bpp <= 8 ? DWORD(FColors.size()) : 0;
  std::vector<Byte> out(off + imageBytes);
  std::memcpy(out.data(), fh, 14);
  std::memcpy(out.data() + 14, &h, 40);
  Byte* t = out.data() + 54;
  if (bpp <= 8) {
    // Entries are written blue, green, red, 0, the same order LoadDIB reads.
    for (const RGBQUAD& q : FColors) {
      t[0] = q.rgbBlue;
      t[1] = q.rgbGreen;
      t[2] = q.rgbRed;
      t[3] = 0;
      t += 4;
    }
  } else if (FPixelFormat == TPixelFormat::pf16bit) {
    put32(t, 0xF800);
    put32(t + 4, 0x07E0);
    put32(t + 8, 0x001F);
  }
  std::memcpy(out.data() + off, bits, imageBytes);
  Stream->WriteBuffer(out.data(), Integer(out.size()));
}

// ---------------------------------------------------------------------------
// TBitmapCanvas

TBitmapCanvas::~TBitmapCanvas() { FreeContext(); }

// The base canvas is detached before the DC is destroyed, and the original object is restored so
// the bitmap is not selected when it is deleted. Calling it again does nothing.
void TBitmapCanvas::FreeContext() {
  if (!FDC) return;
  HDC dc = FDC;
  SetHandle(nullptr);
  if (FOldBitmap) SelectObject(dc, FOldBitmap);
  DeleteDC(dc);
  FDC = nullptr;
  FOldBitmap = nullptr;
}

// Made on first need. If CreateCompatibleDC fails, the canvas stays without a handle. The bitmap's
// current handle is selected only if one exists, and the previous object is kept for FreeContext.
// Because TBitmap frees this DC before replacing its handle, the next use selects the new handle.
void TBitmapCanvas::CreateHandle() {
  if (FDC) return;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  if (FBitmap->FHandle) FOldBitmap = SelectObject(dc, FBitmap->FHandle);
  FDC = dc;
  SetHandle(dc);
}

}  // namespace vcl
