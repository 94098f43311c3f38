// Pix32_qn: how a bitmap enters and leaves the system. Its own 32-bit BMP
// reader and writer, the "Data" property of form files, and the exchange
// with the platform's pictures and clipboard through Assign and AssignTo.
#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/raster/Pix32_Backends_qn.h"
#include "graphics/raster/Pix32_qn.h"
#include "platform/classes/Streaming.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Graphics.h"

namespace qn {

namespace {

constexpr Word BMP_SIGNATURE = 19778;  // "BM"
constexpr Integer BMP_HEADER_SIZE = 54;

// Assembles a little-endian 32-bit value, lowest byte first, so the result does not depend on host
// byte order; bytes 0x36, 0, 0, 0 give 54.
Cardinal Get32(const Byte* P) {
  return Cardinal(P[0]) | Cardinal(P[1]) << 8 | Cardinal(P[2]) << 16 | Cardinal(P[3]) << 24;
}
// Two bytes, low byte first; this is how the signature and the 16-bit header fields are read.
Word Get16(const Byte* P) { return static_cast<Word>(P[0] | P[1] << 8); }
// Inverse of Get32: writes V low byte first, so the header comes out little-endian on any host.
void Put32(Byte* P, Cardinal V) {
  P[0] = Byte(V);
  P[1] = Byte(V >> 8);
  P[2] = Byte(V >> 16);
  P[3] = Byte(V >> 24);
}
void Put16(Byte* P, Word V) {
  P[0] = Byte(V);
  P[1] = Byte(V >> 8);
}

// Pixels cross a stream in blocks of many rows: a call per row would make a
// tall narrow bitmap cost per row instead of per byte.
constexpr size_t PIXEL_BLOCK_BYTES = size_t(1) << 20;

// Counts the whole rows that fit in one PIXEL_BLOCK_BYTES block, never fewer than one. W = 1000
// gives 4000-byte rows and 1048576 / 4000 = 262 rows, while a row of 262144 pixels or more makes
// every block a single row. W must be above zero; both callers check this before calling.
Integer RowsPerBlock(Integer W) {
  const size_t rowBytes = static_cast<size_t>(W) * 4;
  return rowBytes >= PIXEL_BLOCK_BYTES ? 1 : static_cast<Integer>(PIXEL_BLOCK_BYTES / rowBytes);
}

// Writes H rows of W pixels. When BottomUp is false the rows go out in surface order; when it is
// true each block is first reversed into a scratch vector, so the last surface row is written
// first. A zero or negative size writes nothing.
void WritePixelRows(TStream* Stream, const TColor32* Bits, Integer W, Integer H, bool BottomUp) {
  if (W <= 0 || H <= 0) return;
  const Integer perBlock = RowsPerBlock(W);
  std::vector<TColor32> block;
  for (Integer y = 0; y < H; y += perBlock) {
    // The last block may be short: with H = 600 and 262 rows per block, the blocks hold 262, 262
    // and 76 rows.
    const Integer n = std::min(perBlock, H - y);
    const Integer bytes = n * W * 4;
    if (!BottomUp) {
      // Top-down order matches memory, so the block is written straight from the surface with no
      // copy.
      Stream->WriteBuffer(Bits + static_cast<size_t>(y) * W, bytes);
      continue;
    }
    // The scratch vector is reused across blocks and shrinks only for a final, shorter block.
    block.resize(static_cast<size_t>(n) * W);
    // Row i of the block is surface row H-1-y-i; with H = 3 the first block holds rows 2, 1, 0.
    for (Integer i = 0; i < n; ++i)
      std::memcpy(&block[static_cast<size_t>(i) * W], Bits + static_cast<size_t>(H - 1 - y - i) * W,
                  static_cast<size_t>(W) * 4);
    Stream->WriteBuffer(block.data(), bytes);
  }
}

// Rows as stored (top row first, or bottom row first) into a top-down surface.
void PlaceRows(TColor32* Bits, const Byte* Src, Integer W, Integer H, bool BottomUp) {
  // One stride serves both sides, because the surface is indexed as rows of exactly W pixels with
  // no padding.
  const size_t rowBytes = static_cast<size_t>(W) * 4;
  if (!BottomUp) {
    // Top-down data already matches the surface layout, so one copy moves every row.
    std::memcpy(Bits, Src, rowBytes * static_cast<size_t>(H));
    return;
  }
  // Source row y lands at surface row H-1-y, which undoes bottom-first storage.
  for (Integer y = 0; y < H; ++y)
    std::memcpy(Bits + static_cast<size_t>(H - 1 - y) * W, Src + static_cast<size_t>(y) * rowBytes, rowBytes);
}

// True when backend B exposes either interface through which a TGraphic can draw into it; a null B
// gives false.
bool OffersDrawingTarget(TCustomBackend* B) {
  return B && (B->GetInterface(IDeviceContextSupport::IID, nullptr) || B->GetInterface(ICanvasSupport::IID, nullptr));
}

}  // namespace

// ---------------------------------------------------------------------------
// Pixels from outside

void TCustomBitmap32::LoadPixels(TStream* Stream, Integer W, Integer H, bool BottomUp) {
  // The sizes come from the data: checked in 64 bits against what the stream
  // still holds before any storage is taken or the bitmap touched.
  if (W < 0 || H < 0) throw EReadError(u"Invalid bitmap dimensions");
  // Both factors are widened before multiplying, so 65536 x 65536 gives 4294967296 and does not
  // wrap in Integer.
  const UInt64 count = static_cast<UInt64>(W) * static_cast<UInt64>(H);
  if (count > static_cast<UInt64>(MaxGraphicPixels())) throw EReadError(u"Invalid bitmap dimensions");
  const Int64 avail = Stream->Size() - Stream->Position();
  // A negative avail means Position is past Size. A header that claims more pixels than the bytes
  // left fails here and never reads short.
  if (avail < 0 || count * 4 > static_cast<UInt64>(avail)) throw EReadError(u"Stream read error");
  // Held in memory, the pixels are all there (checked above): they go
  // straight into the new surface.
  auto* mem = dynamic_cast<TCustomMemoryStream*>(Stream);
  // The direct path needs a memory stream, whose buffer is read in place starting at the current
  // position.
  if (mem && mem->Position() >= 0) {
    const Int64 at = mem->Position();
    // A zero width or height leaves the bitmap empty, so the copy is skipped, but the stream still
    // advances.
    SetSize(W, H);
    if (!Empty() && FBits) PlaceRows(FBits, static_cast<const Byte*>(mem->Memory()) + at, W, H, BottomUp);
    // Moves past the bytes just consumed, as ReadBuffer would, so the caller finds the stream
    // right after the pixels.
    mem->Seek(static_cast<Int64>(count) * 4, soCurrent);
    return;
  }
  // Read in the stored order, a block of rows at a time, then placed.
  std::vector<TColor32> pixels(static_cast<size_t>(count));
  // With zero pixels the loop is skipped, so RowsPerBlock never receives a zero width.
  if (count > 0) {
    const Integer perBlock = RowsPerBlock(W);
    // Each block lands at its stored position in the vector; a failing read throws before SetSize,
    // so the bitmap is left unchanged.
    for (Integer y = 0; y < H; y += perBlock)
      Stream->ReadBuffer(pixels.data() + static_cast<size_t>(y) * W, std::min(perBlock, H - y) * W * 4);
  }
  SetSize(W, H);
  if (!Empty() && FBits) PlaceRows(FBits, reinterpret_cast<const Byte*>(pixels.data()), W, H, BottomUp);
}

void TCustomBitmap32::LoadFromStream(TStream* Stream) {
  // Uses its own reader for an uncompressed 32-bit BMP. Any other stream is rewound and handed
  // whole to the platform TBitmap, and Assign then converts the result.
  GuardOutOfMemory([&] {
    Byte h[BMP_HEADER_SIZE];
    // Remembered so the fallback can rewind after the header bytes have been read.
    const Int64 start = Stream->Position();
    const Integer got = Stream->Read(h, BMP_HEADER_SIZE);
    // The header must be complete, start with the signature, and give 1 plane, 32 bits per pixel
    // and no compression; anything else goes to the fallback.
    if (got == BMP_HEADER_SIZE && Get16(h) == BMP_SIGNATURE && Get16(h + 26) == 1 && Get16(h + 28) == 32 &&
        Get32(h + 30) == 0) {
      // The pixel offset is not consulted: the pixels follow the header.
      const Integer w = static_cast<Integer>(Get32(h + 18));
      const Integer hf = static_cast<Integer>(Get32(h + 22));
      // Negating the lowest Integer would overflow, so that height is refused before it is used.
      if (hf == std::numeric_limits<Integer>::min()) throw EReadError(u"Invalid bitmap dimensions");
      // A positive height marks bottom-up rows and a negative one top-down rows; -480 gives 480
      // rows with the top row first.
      LoadPixels(Stream, w, hf < 0 ? -hf : hf, hf > 0);
    } else {
      Stream->Seek(start, soBeginning);
      TBitmap b;
      b.LoadFromStream(Stream);
      Assign(&b);
    }
    // Runs on both paths; on the fallback path it follows Assign's own notification.
    Changed();
  });
}

void TCustomBitmap32::SaveToStream(TStream* Stream, bool BottomUp) {
  Byte h[BMP_HEADER_SIZE] = {};
  // Computed in Cardinal: 100 x 50 gives 20000 bytes of pixels and a file size of 20054.
  const Cardinal imageSize = static_cast<Cardinal>(FWidth) * static_cast<Cardinal>(FHeight) * 4u;
  Put16(h, BMP_SIGNATURE);
  Put32(h + 2, imageSize + BMP_HEADER_SIZE);
  Put32(h + 10, BMP_HEADER_SIZE);
  // Fields not set below stay zero from the initializer, so compression is 0, which is what
  // LoadFromStream requires when reading back.
  Put32(h + 14, 40);
  Put32(h + 18, static_cast<Cardinal>(FWidth));
  // -FHeight cast to Cardinal stores the two's-complement bit pattern, which Get32 followed by the
  // Integer cast reads back as a negative height.
  Put32(h + 22, static_cast<Cardinal>(BottomUp ? FHeight : -FHeight));
  Put16(h + 26, 1);
  Put16(h + 28, 32);
  Put32(h + 34, imageSize);
  Stream->WriteBuffer(h, BMP_HEADER_SIZE);
  // An empty bitmap still gets a full header, followed by no pixels.
  if (Empty() || !FBits) return;
  WritePixelRows(Stream, FBits, FWidth, FHeight, BottomUp);
}

void TCustomBitmap32::LoadFromFile(const String& FileName) {
  bool bmp;
  {
    // Scoped so the file is closed before TPicture opens it again.
    TFileStream fs(FileName, fmOpenRead | fmShareDenyWrite);
    Byte sig[2] = {};
    bmp = fs.Read(sig, 2) == 2 && Get16(sig) == BMP_SIGNATURE;
    if (bmp) {
      // Rewinds because LoadFromStream reads the header from the current position.
      fs.SetPosition(0);
      LoadFromStream(&fs);
    }
  }
  if (bmp) return;
  TPicture pic;
  pic.LoadFromFile(FileName);
  Assign(&pic);
}

void TCustomBitmap32::SaveToFile(const String& FileName, bool BottomUp) {
  TFileStream fs(FileName, fmCreate);
  SaveToStream(&fs, BottomUp);
}

// The platform bitmap decodes the resource; Assign converts it, and Changed is signalled once more
// afterwards.
void TCustomBitmap32::LoadFromResourceID(NativeUInt Instance, Integer ResID) {
  TBitmap b;
  b.LoadFromResourceID(Instance, ResID);
  Assign(&b);
  Changed();
}

void TCustomBitmap32::LoadFromResourceName(NativeUInt Instance, const String& ResName) {
  TBitmap b;
  b.LoadFromResourceName(Instance, ResName);
  Assign(&b);
  Changed();
}

// ---------------------------------------------------------------------------
// The "Data" property

void TCustomBitmap32::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  bool hasData;
  // Filing against an ancestor writes Data only when the ancestor is not a TCustomBitmap32 or is
  // not Equal to this one; without an ancestor only a non-empty bitmap writes it.
  if (TPersistent* anc = Filer->Ancestor()) {
    auto* b = dynamic_cast<TCustomBitmap32*>(anc);
    hasData = !b || !b->Equal(this);
  } else {
    hasData = !Empty();
  }
  Filer->DefineBinaryProperty(u"Data", MakeEvent(this, &TCustomBitmap32::ReadData),
                              MakeEvent(this, &TCustomBitmap32::WriteData), hasData);
}

// Reads the layout WriteData produces: width, height, then top-down pixels. LoadPixels checks both
// sizes against the bytes left in the stream.
void TCustomBitmap32::ReadData(TStream* Stream) {
  Integer w = 0, h = 0;
  Stream->ReadBufferData(w);
  Stream->ReadBufferData(h);
  LoadPixels(Stream, w, h, false);
  Changed();
}

void TCustomBitmap32::WriteData(TStream* Stream) {
  // Width and height are written even for an empty bitmap, so ReadData always finds both.
  Stream->WriteBufferData(FWidth);
  Stream->WriteBufferData(FHeight);
  if (Empty() || !FBits) return;
  WritePixelRows(Stream, FBits, FWidth, FHeight, false);
}

// ---------------------------------------------------------------------------
// Assign and AssignTo

void TCustomBitmap32::Assign(TPersistent* Source) {
  // EndUpdate runs on both the normal and the exception path, but Changed fires only when the
  // assignment succeeds.
  BeginUpdate();
  try {
    if (!Source) {
      SetSize(0, 0);
    } else if (auto* src = dynamic_cast<TCustomBitmap32*>(Source)) {
      // Another 32-bit bitmap copies its map first, then its properties.
      src->CopyMapTo(this);
      src->CopyPropertiesTo(this);
    } else if (auto* pic = dynamic_cast<TPicture*>(Source)) {
      AssignFromGraphic(pic->Graphic());
    } else if (auto* g = dynamic_cast<TGraphic*>(Source)) {
      AssignFromGraphic(g);
    } else if (auto* clip = dynamic_cast<TClipboard*>(Source)) {
      // The clipboard is decoded by the platform into a temporary TPicture, whose graphic is then
      // imported.
      TPicture p;
      p.Assign(clip);
      AssignFromGraphic(p.Graphic());
    } else {
      inherited::Assign(Source);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  Changed();
}

// Picks an import by graphic type. Bitmaps are drawn with alpha reset unless they are 32-bit;
// icons keep their own alpha or fall back to masking; metafiles are always masked; any other
// graphic is drawn on white and made opaque.
void TCustomBitmap32::AssignFromGraphic(TGraphic* G) {
  if (auto* b = dynamic_cast<TBitmap*>(G)) {
    if (b->Transparent()) {
      // A transparent bitmap would leave out its key-coloured pixels when
      // drawn; they are drawn as they are and made transparent below.
      TBitmap opaque;
      opaque.Assign(b);
      opaque.SetTransparent(false);
      // A 32-bit source keeps the alpha its drawing leaves behind; any other format has its alpha
      // reset afterwards.
      ImportGraphic(&opaque, 0, b->PixelFormat() != TPixelFormat::pf32bit);
    } else {
      ImportGraphic(b, 0, b->PixelFormat() != TPixelFormat::pf32bit);
    }
    // An empty result gets neither key processing nor font transfer.
    if (Empty()) return;
    if (b->Transparent()) {
      // Only RGB is compared. A pixel matching the key keeps its colour but loses its alpha, so
      // with key 0x00FF00FF the pixel 0xFFFF00FF becomes 0x00FF00FF.
      const TColor32 key = Color32(b->TransparentColor()) & 0x00FFFFFFu;
      const size_t n = static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight);
      for (size_t i = 0; i < n; ++i)
        if ((FBits[i] & 0x00FFFFFFu) == key) FBits[i] &= 0x00FFFFFFu;
    }
    TIntf<IFontSupport> font;
    // Copies the source canvas font, but only when the backend supports fonts.
    if (Supports(FBackend, font)) font->SetFont(b->Canvas()->Font());
  } else if (auto* icon = dynamic_cast<TIcon*>(G)) {
    ImportGraphic(icon, 0, false);
    if (Empty()) return;
    const size_t n = static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight);
    bool anyAlpha = false;
    // Stops at the first pixel whose alpha is not zero.
    for (size_t i = 0; i < n && !anyAlpha; ++i) anyAlpha = (FBits[i] >> 24) != 0;
    // An icon whose drawing left every alpha at zero is drawn again using the two-background
    // method.
    if (!anyAlpha) ImportGraphicMasked(icon);
  } else if (auto* meta = dynamic_cast<TMetafile*>(G)) {
    ImportGraphicMasked(meta);
  } else {
    ImportGraphic(G, 0xFFFFFFFFu, true);
  }
}

// F is the colour the surface is cleared to before G draws over it. ResetAlphaAfter makes the
// drawn result opaque.
void TCustomBitmap32::ImportGraphic(TGraphic* G, TColor32 F, bool ResetAlphaAfter) {
  if (!G) return;
  // Refused before anything changes when no backend of this bitmap could
  // take the drawing.
  if (!OffersDrawingTarget(FBackend)) {
    TCustomBitmap32 probe(GetPlatformBackendClass());
    if (!OffersDrawingTarget(probe.Backend())) throw Exception(u"Inpropriate Backend");
  }
  TCustomBackend* saved = nullptr;
  // saved receives what RequireBackendSupport hands back, and RestoreBackend is called with it on
  // both the normal and the exception path.
  RequireBackendSupport(this, {IDeviceContextSupport::IID, ICanvasSupport::IID}, TRequireOperatorMode::romOr, true,
                        saved);
  try {
    // A graphic with zero size leaves the bitmap empty, and nothing is drawn.
    SetSize(G->Width(), G->Height());
    if (!Empty()) {
      Clear(F);
      TIntf<IDeviceContextSupport> dc;
      TIntf<ICanvasSupport> cs;
      if (Supports(FBackend, dc)) {
        TCanvas canvas;
        // The temporary canvas borrows the backend's handle and is detached from it before the
        // canvas goes away.
        canvas.SetHandle(dc->GetHandle());
        G->Draw(&canvas, BoundsRect());
        canvas.SetHandle(nullptr);
      } else if (Supports(FBackend, cs)) {
        G->Draw(cs->GetCanvas(), BoundsRect());
      } else {
        throw Exception(u"Inpropriate Backend");
      }
      if (ResetAlphaAfter) ResetAlpha();
    }
  } catch (...) {
    RestoreBackend(this, saved);
    throw;
  }
  RestoreBackend(this, saved);
}

void TCustomBitmap32::ImportGraphicMasked(TGraphic* G) {
  // The first pass, on white, goes into this bitmap with its alpha left as drawn.
  ImportGraphic(G, 0xFFFFFFFFu, false);
  if (Empty()) {
    Clear();
    return;
  }
  // Drawn once on white and once on red: where the two differ the graphic
  // left the background showing.
  TCustomBitmap32 red(GetPlatformBackendClass());
  // Sized to the same graphic by its own ImportGraphic, so its pixel indexes match this bitmap's.
  red.ImportGraphic(G, 0xFFFF0000u, false);
  const size_t n = static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight);
  for (size_t i = 0; i < n; ++i) {
    // A pixel whose RGB changed with the background was left uncovered: it keeps its white-pass
    // colour with alpha 0, so white 0xFFFFFFFF becomes 0x00FFFFFF. A covered pixel becomes fully
    // opaque.
    if ((FBits[i] ^ red.FBits[i]) & 0x00FFFFFFu)
      FBits[i] &= 0x00FFFFFFu;
    else
      FBits[i] |= 0xFF000000u;
  }
}

void TCustomBitmap32::AssignTo(TPersistent* Dst) {
  // Handles a platform picture, a bitmap and the clipboard; the clipboard receives a temporary
  // TBitmap.
  if (auto* pic = dynamic_cast<TPicture*>(Dst)) {
    ExportToBitmap(pic->Bitmap());
  } else if (auto* bmp = dynamic_cast<TBitmap*>(Dst)) {
    ExportToBitmap(bmp);
  } else if (auto* clip = dynamic_cast<TClipboard*>(Dst)) {
    TBitmap b;
    ExportToBitmap(&b);
    clip->Assign(&b);
  } else {
    inherited::AssignTo(Dst);
  }
}

// Produces a 32-bit DIB of the same size and copies the font when the backend has one. Pixels are
// drawn through the backend's device context, or copied row by row when there is none.
void TCustomBitmap32::ExportToBitmap(TBitmap* B) {
  TCustomBackend* saved = nullptr;
  RequireBackendSupport(this, {IDeviceContextSupport::IID}, TRequireOperatorMode::romOr, false, saved);
  try {
    B->SetPixelFormat(TPixelFormat::pf32bit);
    B->SetHandleType(TBitmapHandleType::bmDIB);
    B->SetSize(FWidth, FHeight);
    TIntf<IFontSupport> font;
    if (Supports(FBackend, font)) B->Canvas()->Font()->Assign(font->GetFont());
    if (!Empty()) {
      TIntf<IDeviceContextSupport> dc;
      if (Supports(FBackend, dc)) {
        TCanvas* c = B->Canvas();
        // The canvas stays locked for the draw and is unlocked on both paths.
        c->Lock();
        try {
          dc->DrawTo(c->Handle(), BoundsRect(), BoundsRect());
        } catch (...) {
          c->Unlock();
          throw;
        }
        c->Unlock();
      } else {
        // A backend without a device context: the rows are copied as they are.
        for (Integer y = 0; y < FHeight; ++y) std::memcpy(B->ScanLine(y), GetScanLine(y), size_t(FWidth) * 4);
      }
    }
  } catch (...) {
    RestoreBackend(this, saved);
    throw;
  }
  RestoreBackend(this, saved);
}

}  // namespace qn
