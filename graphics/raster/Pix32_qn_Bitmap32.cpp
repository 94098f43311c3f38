// Pix32_qn: TBitmap32 over the device-context backends, GDI text and
// anti-aliased text by supersampling.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "graphics/raster/Pix32_Backends_VCL_qn.h"
#include "graphics/raster/Pix32_Resamplers_qn.h"
#include "graphics/raster/Pix32_qn.h"
#include "platform/gdi/GdiText.h"
#include "platform/rtl/SysUtils.h"

namespace qn {

namespace {

template <class I>
TIntf<I> Need(TCustomBackend* B) {
  TIntf<I> r;
  if (!Supports(B, r)) throw EInvalidCast(u"Interface not supported");
  return r;
}

}  // namespace

// Without an argument the bitmap runs over the GDI backend, the same class GetPlatformBackendClass
// reports.
TBitmap32::TBitmap32() : TBitmap32(TGDIBackend::StaticClass()) {}

TBitmap32::TBitmap32(TCustomBackendClass Backend) : TCustomBitmap32(Backend) {
  // The base constructor attached the backend before this class existed.
  HookBackend(FBackend, true);
}

TCustomBackendClass TBitmap32::GetPlatformBackendClass() const { return TGDIBackend::StaticClass(); }

// Connects (Hook true) or disconnects this bitmap's font and canvas handlers on the backend; a
// capability the backend lacks is skipped, and a null backend does nothing.
void TBitmap32::HookBackend(TCustomBackend* Backend, bool Hook) {
  if (!Backend) return;
  TIntf<IFontSupport> font;
  if (Supports(Backend, font))
    font->SetOnFontChange(Hook ? MakeEvent(this, &TBitmap32::FontChanged) : TNotifyEvent());
  TIntf<ICanvasSupport> canvas;
  if (Supports(Backend, canvas))
    canvas->SetCanvasChange(Hook ? MakeEvent(this, &TBitmap32::CanvasChanged) : TNotifyEvent());
}

// A null backend or the current one is ignored; otherwise the new one is hooked before the base
// class takes it over.
void TBitmap32::SetBackend(TCustomBackend* Backend) {
  if (!Backend || Backend == FBackend) return;
  HookBackend(Backend, true);
  inherited::SetBackend(Backend);
}

// Unhooks first, so the backend being let go no longer calls back into this bitmap.
void TBitmap32::FinalizeBackend() {
  HookBackend(FBackend, false);
  inherited::FinalizeBackend();
}

// Runs before the surface is replaced: after the base handling, the font is treated as changed and
// the canvas built on the old surface is dropped.
void TBitmap32::BackendChangingHandler(TObject* Sender) {
  inherited::BackendChangingHandler(Sender);
  FontChanged(this);
  DeleteCanvas();
}

// Once the new surface is in place, OnHandleChanged tells listeners that the bitmap handle may
// differ.
void TBitmap32::BackendChangedHandler(TObject* Sender) {
  inherited::BackendChangedHandler(Sender);
  HandleChanged();
}

void TBitmap32::HandleChanged() {
  if (FOnHandleChanged) FOnHandleChanged(this);
}

// The font is copied only when Dst is a TBitmap32 and both backends support fonts; otherwise Dst
// gets the base properties alone.
void TBitmap32::CopyPropertiesTo(TCustomBitmap32* Dst) {
  inherited::CopyPropertiesTo(Dst);
  auto* b = dynamic_cast<TBitmap32*>(Dst);
  if (!b) return;
  TIntf<IFontSupport> mine, theirs;
  if (Supports(FBackend, mine) && Supports(b->FBackend, theirs)) theirs->SetFont(mine->GetFont());
}

// Unlike DeleteCanvas, these raise when the backend has no canvas support.
TCanvas* TBitmap32::GetCanvas() { return Need<ICanvasSupport>(FBackend)->GetCanvas(); }
bool TBitmap32::CanvasAllocated() { return Need<ICanvasSupport>(FBackend)->CanvasAllocated(); }

void TBitmap32::DeleteCanvas() {
  TIntf<ICanvasSupport> c;
  if (Supports(FBackend, c)) c->DeleteCanvas();
}

TFont* TBitmap32::GetFont() { return Need<IFontSupport>(FBackend)->GetFont(); }
void TBitmap32::SetFont(TFont* Value) { Need<IFontSupport>(FBackend)->SetFont(Value); }
void TBitmap32::UpdateFont() { Need<IFontSupport>(FBackend)->UpdateFont(); }
HBITMAP TBitmap32::Handle() { return Need<IBitmapContextSupport>(FBackend)->GetBitmapHandle(); }
BITMAPINFO TBitmap32::BitmapInfo() { return Need<IBitmapContextSupport>(FBackend)->GetBitmapInfo(); }
HDC TBitmap32::GetHDC() { return Need<IDeviceContextSupport>(FBackend)->GetHandle(); }

void TBitmap32::Draw(const TRect& DstRect, const TRect& SrcRect, HDC hSrc) {
  Need<IDeviceContextSupport>(FBackend)->Draw(DstRect, SrcRect, hSrc);
}

// An empty bitmap draws nothing and never asks the backend for the device-context capability.
void TBitmap32::DrawTo(HDC hDst, Integer DstX, Integer DstY) {
  if (Empty()) return;
  Need<IDeviceContextSupport>(FBackend)->DrawTo(hDst, DstX, DstY);
}

void TBitmap32::DrawTo(HDC hDst, const TRect& DstRect, const TRect& SrcRect) {
  if (Empty()) return;
  Need<IDeviceContextSupport>(FBackend)->DrawTo(hDst, DstRect, SrcRect);
}

// Stretches SrcRect onto DstRect of the device context through a scratch bitmap of at most 1024 x
// 1024, tile by tile, so memory stays bounded however large DstRect is; for w = 2500 there are
// three columns, 1024, 1024 and 452 wide.
void TBitmap32::TileTo(HDC hDst, const TRect& DstRect, const TRect& SrcRect) {
  constexpr Integer TILE = 1024;
  const Integer w = DstRect.Width(), h = DstRect.Height();
  if (w <= 0 || h <= 0) return;
  TBitmap32 scratch;
  for (Integer y = 0; y < (h + TILE - 1) / TILE; ++y)
    for (Integer x = 0; x < (w + TILE - 1) / TILE; ++x) {
      // Width of tile x: for x = 2 and w = 2500, min(3072, 2500) - 2048 = 452.
      const Integer tw = std::min((x + 1) * TILE, w) - x * TILE;
      const Integer th = std::min((y + 1) * TILE, h) - y * TILE;
      scratch.SetSize(tw, th);
      // The whole destination is shifted so this tile's corner sits at the origin and clipped to
      // the tile, so every tile samples the same stretch geometry and the seams line up.
      StretchTransfer(&scratch, TRect(-x * TILE, -y * TILE, w - x * TILE, h - y * TILE), TRect(0, 0, tw, th), this,
                      SrcRect, FResampler, FDrawMode, FOnPixelCombine);
      const Integer left = DstRect.Left + x * TILE, top = DstRect.Top + y * TILE;
      // SetSize above reuses the one scratch bitmap for every tile.
      scratch.DrawTo(hDst, TRect(left, top, left + tw, top + th), scratch.BoundsRect());
    }
}

void TBitmap32::Textout(Integer X, Integer Y, const String& Text) { Need<ITextSupport>(FBackend)->Textout(X, Y, Text); }
void TBitmap32::Textout(Integer X, Integer Y, const TRect& ClipRect, const String& Text) {
  Need<ITextSupport>(FBackend)->Textout(X, Y, ClipRect, Text);
}
void TBitmap32::Textout(TRect& DstRect, Cardinal Flags, const String& Text) {
  Need<ITextSupport>(FBackend)->Textout(DstRect, Flags, Text);
}
void TBitmap32::TextoutW(Integer X, Integer Y, const WideString& Text) {
  Need<ITextSupport>(FBackend)->TextoutW(X, Y, Text);
}
void TBitmap32::TextoutW(Integer X, Integer Y, const TRect& ClipRect, const WideString& Text) {
  Need<ITextSupport>(FBackend)->TextoutW(X, Y, ClipRect, Text);
}
void TBitmap32::TextoutW(TRect& DstRect, Cardinal Flags, const WideString& Text) {
  Need<ITextSupport>(FBackend)->TextoutW(DstRect, Flags, Text);
}
TSize TBitmap32::TextExtent(const String& Text) { return Need<ITextSupport>(FBackend)->TextExtent(Text); }
TSize TBitmap32::TextExtentW(const WideString& Text) { return Need<ITextSupport>(FBackend)->TextExtentW(Text); }

// ---------------------------------------------------------------------------
// Anti-aliased text

void SetFontAntialiasing(TFont* Font, Cardinal Quality) {
  // Builds a logical font from Font's height, orientation, style, charset, face and pitch with the
  // given lfQuality, and installs the new handle into Font.
  LOGFONTW lf{};
  lf.lfHeight = Font->Height();
  lf.lfWidth = 0;
  lf.lfEscapement = lf.lfOrientation = Font->Orientation();
  const TFontStyles style = Font->Style();
  lf.lfWeight = style.Contains(TFontStyle::fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = style.Contains(TFontStyle::fsItalic);
  lf.lfUnderline = style.Contains(TFontStyle::fsUnderline);
  lf.lfStrikeOut = style.Contains(TFontStyle::fsStrikeOut);
  lf.lfCharSet = Font->Charset();
  // The name "Default" becomes the default font's face; longer names are cut to LF_FACESIZE - 1
  // characters so the zeroed array keeps its terminator.
  String face = SameText(Font->Name(), u"Default") ? DefFontData().Name : Font->Name();
  if (face.size() >= LF_FACESIZE) face.resize(LF_FACESIZE - 1);
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  // A rotated font asks for TrueType outlines only.
  lf.lfOutPrecision = Font->Orientation() != 0 ? OUT_TT_ONLY_PRECIS : OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = 0;
  lf.lfQuality = static_cast<BYTE>(Quality);
  switch (Font->Pitch()) {
    case TFontPitch::fpVariable: lf.lfPitchAndFamily = VARIABLE_PITCH; break;
    case TFontPitch::fpFixed: lf.lfPitchAndFamily = FIXED_PITCH; break;
    default: lf.lfPitchAndFamily = DEFAULT_PITCH; break;
  }
  Font->SetHandle(CreateFontIndirectW(&lf));
}

namespace {

// White text drawn by GDI on a cleared surface: the blue byte is the
// coverage. Untouched pixels stay fully transparent.
void CoverageToColour(TCustomBitmap32& B, TColor32 Color) {
  // The pixel count is formed in size_t so wide times high cannot overflow Integer.
  const size_t n = static_cast<size_t>(B.Width()) * static_cast<size_t>(B.Height());
  PColor32Array p = B.Bits();
  for (size_t i = 0; i < n; ++i)
    if (p[i] != 0) p[i] = (p[i] & 0xFFu) << 24 | Color;
}

// Changes Text's own draw mode, master alpha and combine mode (the latter taken from Target)
// before drawing it at (X, Y).
void BlendText(TCustomBitmap32& Text, TCustomBitmap32* Target, Integer X, Integer Y, Cardinal Alpha) {
  Text.SetDrawMode(TDrawMode::dmBlend);
  Text.SetMasterAlpha(Alpha);
  Text.SetCombineMode(Target->CombineMode());
  Text.DrawTo(Target, X, Y);
}

}  // namespace

void TBitmap32::RenderText(Integer X, Integer Y, const String& Text, Integer AALevel, TColor32 Color) {
  RenderTextAt(X, Y, Text, AALevel, Color, false);
}

void TBitmap32::RenderTextW(Integer X, Integer Y, const WideString& Text, Integer AALevel, TColor32 Color) {
  RenderTextAt(X, Y, Text, AALevel, Color, true);
}

namespace {

// The end of each UTF-16 unit's advance along Text in Font, measured as the
// backend measures text without a surface of its own.
std::vector<int> UnitEnds(TFont* Font, const String& Text) {
  // ends[i] receives the advance of units 0..i from GetTextExtentExPointW; an empty text returns
  // at once without touching the shared canvas.
  std::vector<int> ends(Text.size());
  if (Text.empty()) return ends;
  TCanvas* c = StockBitmap->Canvas();
  // The stock canvas is shared, so it stays locked while its font is swapped, and is unlocked on
  // both the normal and the failing path.
  c->Lock();
  try {
    const HDC dc = c->Handle();
    const HGDIOBJ old = SelectObject(dc, Font->Handle());
    SIZE size;
    GetTextExtentExPointW(dc, Text.data(), Integer(Text.size()), 0, nullptr, ends.data(), &size);
    SelectObject(dc, old);
  } catch (...) {
    c->Unlock();
    throw;
  }
  c->Unlock();
  return ends;
}

bool Bare(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

// The part of a text picture of Size (in target pixels, at Origin on the
// target) that lands inside Clip; empty when none does.
TRect SeenPart(const TSize& Size, Integer X, Integer Y, const TRect& Clip) {
  // Clip edges relative to Origin, clamped into [0, Extent] in Int64 so Lo - Origin cannot
  // overflow; with clip 0..100, X = -30 and Extent 80 the visible columns are 30..80.
  auto span = [](Integer Lo, Integer Hi, Integer Origin, Integer Extent, Integer& A, Integer& B) {
    A = Integer(std::clamp<Int64>(Int64(Lo) - Origin, 0, std::max(0, Extent)));
    B = Integer(std::clamp<Int64>(Int64(Hi) - Origin, 0, std::max(0, Extent)));
  };
  TRect r;
  span(Clip.Left, Clip.Right, X, Size.cx, r.Left, r.Right);
  span(Clip.Top, Clip.Bottom, Y, Size.cy, r.Top, r.Bottom);
  return r;
}

// The units [First, Last) of Text whose glyphs may reach [Lo, Hi) along the
// line (Ends from UnitEnds; Reach the farthest a glyph strays from its
// advance), never splitting a pair; Pen is where unit First starts.
void SeenUnits(const String& Text, const std::vector<int>& Ends, Int64 Lo, Int64 Hi, Int64 Reach,
               size_t& First, size_t& Last, int& Pen) {
  const size_t n = Text.size();
  // Skips units that end, plus Reach, at or before Lo, then steps back off a low surrogate so a
  // pair is never split.
  First = 0;
  while (First < n && Ends[First] + Reach <= Lo) ++First;
  while (First > 0 && First < n && Text[First] >= 0xDC00 && Text[First] <= 0xDFFF) --First;
  Last = First;
  while (Last < n && (Last == 0 ? 0 : Ends[Last - 1]) - Reach < Hi) ++Last;
  while (Last < n && Text[Last] >= 0xDC00 && Text[Last] <= 0xDFFF) ++Last;
  Pen = First == 0 ? 0 : Ends[First - 1];
}

}  // namespace

void TBitmap32::RenderTextAt(Integer X, Integer Y, const String& Text, Integer AALevel, TColor32 Color,
                             bool StockMeasure) {
  if (Empty()) return;
  // Only what can reach the clip rectangle is drawn: a text that starts
  // past it costs nothing, and of a long text the glyphs around the clip
  // are drawn, placed where the whole text would put them.
  const TRect c = ClipRect();
  const TRect clip(std::max(c.Left, 0), std::max(c.Top, 0), std::min(c.Right, Width()), std::min(c.Bottom, Height()));
  // Every exit, this early one included, leaves the font at DEFAULT_QUALITY.
  if (Bare(clip) || X >= clip.Right || Y >= clip.Bottom) {
    SetFontAntialiasing(GetFont(), DEFAULT_QUALITY);
    return;
  }
  // The top byte of Color becomes the master alpha of the blend; the glyph coverage becomes each
  // pixel's own alpha.
  const Cardinal alpha = Color >> 24;
  Color &= 0x00FFFFFFu;
  // -1 lets GDI smooth the glyphs, 0 draws them unsmoothed at target size, and 1 to 4 supersample
  // by 2, 4, 8 or 16 per axis.
  AALevel = std::clamp(AALevel, -1, 4);
  TFont* font = GetFont();
  SetFontAntialiasing(font, AALevel == -1 ? ANTIALIASED_QUALITY : NONANTIALIASED_QUALITY);
  // Measuring the text with a trailing space widens the picture, leaving room for a last glyph
  // that reaches past its advance.
  const String padded = Text + u" ";
  try {
    TBitmap32 text;
    if (AALevel > 0) {
      const Integer scale = 1 << AALevel;
      TBitmap32 scratch;
      scratch.SetFont(font);
      scratch.Font()->SetHeight(font->Height() * scale);
      scratch.Font()->SetColor(clWhite);
      TSize size;
      if (StockMeasure) {
        // Measured on the shared stock bitmap, each axis rounded up to
        // whole target pixels.
        TCanvas* c = StockBitmap->Canvas();
        c->Lock();
        try {
          c->Font()->Assign(scratch.Font());
          size = c->TextExtent(padded);
        } catch (...) {
          c->Unlock();
          throw;
        }
        c->Unlock();
        // Rounds up to whole target pixels, always adding one: 100 at AALevel 2 gives (25 + 1) <<
        // 2 = 104.
        size.cx = ((size.cx >> AALevel) + 1) << AALevel;
        size.cy = ((size.cy >> AALevel) + 1) << AALevel;
      } else {
        size = scratch.TextExtent(padded);
        size.cx += scale;
        size.cy += scale;
      }
      const TRect seen = SeenPart(TSize(size.cx >> AALevel, size.cy >> AALevel), X, Y, clip);
      if (Bare(seen)) {
        SetFontAntialiasing(font, DEFAULT_QUALITY);
        return;
      }
      size_t first, last;
      int pen;
      // Clip bounds are scaled into supersampled units; a reach of twice the font height keeps
      // glyphs that stray past their advances, such as italics.
      SeenUnits(Text, UnitEnds(scratch.Font(), Text), Int64(seen.Left) * scale, Int64(seen.Right) * scale,
                2 * Int64(std::abs(scratch.Font()->Height())), first, last, pen);
      // Only the visible part is rendered at scale, the chosen units offset so they land where the
      // whole text would put them.
      scratch.SetSize(seen.Width() * scale, seen.Height() * scale);
      scratch.Clear(0);
      scratch.Textout(pen - seen.Left * scale, -seen.Top * scale, Text.substr(first, last - first));
      text.SetSize(seen.Width(), seen.Height());
      // Dividing the sum of scale x scale blue coverages by 2^(2 x AALevel) averages them: at
      // level 2, sixteen samples of 255 sum to 4080, and 4080 >> 4 = 255.
      const Integer shift = 2 * AALevel;
      for (Integer y = 0; y < text.Height(); ++y)
        for (Integer x = 0; x < text.Width(); ++x) {
          Cardinal sum = 0;
          for (Integer sy = 0; sy < scale; ++sy) {
            // Unchecked reads stay inside scratch, whose size is exactly text's size times scale.
            const TColor32* row = scratch.GetPixelPtr(x * scale, y * scale + sy);
            for (Integer sx = 0; sx < scale; ++sx) sum += row[sx] & 0xFFu;
          }
          text.SetPixel(x, y, (sum >> shift) << 24 | Color);
        }
      BlendText(text, this, X + seen.Left, Y + seen.Top, alpha);
    } else {
      // At level 0 or -1 the text is drawn at target size and GDI's own coverage is used directly.
      const TRect seen = SeenPart(TextExtent(padded), X, Y, clip);
      if (Bare(seen)) {
        SetFontAntialiasing(font, DEFAULT_QUALITY);
        return;
      }
      size_t first, last;
      int pen;
      SeenUnits(Text, UnitEnds(font, Text), seen.Left, seen.Right, 2 * Int64(std::abs(font->Height())), first,
                last, pen);
      text.SetSize(seen.Width(), seen.Height());
      text.SetFont(font);
      text.Clear(0);
      text.Font()->SetColor(clWhite);
      text.Textout(pen - seen.Left, -seen.Top, Text.substr(first, last - first));
      CoverageToColour(text, Color);
      BlendText(text, this, X + seen.Left, Y + seen.Top, alpha);
    }
  } catch (...) {
    SetFontAntialiasing(font, DEFAULT_QUALITY);
    throw;
  }
  SetFontAntialiasing(font, DEFAULT_QUALITY);
}

void TBitmap32::RenderText(const TRect& DstRect, Cardinal Flags, const String& Text, TColor32 Color) {
  // Rendered without anti-aliasing, and the font goes back to its default
  // quality afterwards so that later text on this bitmap is smooth again.
  RenderTextInRect(DstRect, Flags, Text, NONANTIALIASED_QUALITY, Color);
}

void TBitmap32::RenderText(const TRect& DstRect, Cardinal Flags, const String& Text, Byte Quality, TColor32 Color) {
  RenderTextInRect(DstRect, Flags, Text, Quality, Color);
}

// White text is drawn onto a cleared DstRect-sized bitmap, its blue coverage becomes alpha over
// Color, and the result is blended at DstRect's corner; Textout is skipped when that bitmap is
// empty.
void TBitmap32::RenderTextInRect(const TRect& DstRect, Cardinal Flags, const String& Text, Byte Quality,
                                 TColor32 Color) {
  if (Empty()) return;
  const Cardinal alpha = Color >> 24;
  Color &= 0x00FFFFFFu;
  TFont* font = GetFont();
  SetFontAntialiasing(font, Quality);
  try {
    TBitmap32 text;
    text.SetSize(DstRect.Width(), DstRect.Height());
    text.SetFont(font);
    text.Clear(0);
    text.Font()->SetColor(clWhite);
    TRect r(0, 0, text.Width(), text.Height());
    if (!text.Empty()) text.Textout(r, Flags, Text);
    CoverageToColour(text, Color);
    BlendText(text, this, DstRect.Left, DstRect.Top, alpha);
  } catch (...) {
    SetFontAntialiasing(font, DEFAULT_QUALITY);
    throw;
  }
  SetFontAntialiasing(font, DEFAULT_QUALITY);
}

}  // namespace qn
