// A careless programmer at the drawing interfaces: two bitmaps and a stream
// of calls on them — sizes, pixels, lines, rectangles, transfers, resamplers,
// transforms, flips and turns, text, streams — and on the vector layer —
// polygons, polylines, dashes, joins and caps, shapes, gradients, samplers
// and the path canvas — with typical, boundary and hostile arguments. Any
// call must end in bounded time and memory without touching memory it does
// not own: a vcl::Exception is an answer, a crash, a standard-library
// exception or a bitmap that saves and loads back different is a finding.
//
// Byte format (a read past the end gives 0, so any input is complete):
//   [0] flags: bit 0 gives bitmap 1 the platform backend's class (text),
//       bits 1-2 the starting size of both (0, 1 x 1, 7 x 5, 64 x 48)
//   then ops, each an opcode byte (modulo kOpCount) and its arguments:
//    0 size     B I I            1 pixel   B K I I
//    2 line     B K I I I I      3 rect    B K I I I I
//    4 draw     B K I I I I      5 sampler B K K K C
//    6 transform B K M           7 turn    B K I I
//    8 text     B K I I N U16*N  9 stream  B (bit 1 bottom-up, bit 2
//                                  through a stream not in memory)
//   10 clip     B I I I I       11 stipple B N C*N F F
//   12 polygon  B K L            13 polyline B K F K K F L
//   14 dashes   B K L N F*N F    15 shape   B K F F F F
//   16 gradient B K C C F F F F L 17 sparse B K L
//   18 path     B K L F          19 build   K F K K F L
//   B picks the bitmap (bit 0) and the other one; K a byte of choices; I a
//   value byte (below 200 a small number, else one of kEdge); F a float
//   (below 100 a tenth of it, else one of kFloats: NaN, infinities, 1e30,
//   3.4e38 ...); C a colour (four bytes); N a length byte; M a matrix: six
//   F; L a point list: a count byte (0-31, or 250-255 for 1, 2, 1000, 4000
//   and 20000 points; strokes take at most 500, paths 50) and points of two F (a long
//   list repeats a short pattern of them). Sizes are held to kMaxPixels, so
//   the work of one step stays small while every coordinate stays as
//   hostile as it came.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "tests/common/CallCountingStream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "graphics/raster/Pix32_Resamplers_qn.h"
#include "graphics/raster/Pix32_Transforms_qn.h"
#include "graphics/raster/Pix32_qn.h"
#include "graphics/vector/Pix32_ColorGradients_qn.h"
#include "graphics/vector/Pix32_Paths_qn.h"
#include "graphics/vector/Pix32_Polygons_qn.h"
#include "graphics/vector/Pix32_VectorUtils_qn.h"
#include "package/Quarn.h"
#include "platform/classes/Streams.h"
#include "platform/gdi/FontEngine.h"

using namespace qn;

namespace {

constexpr int kOpCount = 20;
constexpr int kMaxOps = 64;
// Pixels of one bitmap at most: a side may be huge only when the other is small.
constexpr Int64 kMaxPixels = 1 << 16;
// Outline points one step may build before it is a finding: joins and caps
// are bounded by what can show, not by their width.
constexpr size_t kMaxOutline = 4000000;
constexpr size_t kMaxStrokePoints = 500;

constexpr Int64 kEdge[] = {0,          -1,         1,          2,          3,          7,          255,
                           256,        32767,      32768,      65535,      65536,      -32768,     -65536,
                           100000,     1 << 20,    INT32_MAX,  INT32_MIN,  INT32_MAX - 1, INT32_MIN + 1,
                           -100000,    -2,         1 << 30,    -(1 << 30), 5000,       -7,         1 << 24,
                           (1 << 24) + 1, 8388607, -8388608, 2147483520, -2147483520};

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kFloats[] = {std::numeric_limits<float>::quiet_NaN(), kInf, -kInf, 1e30f, -1e30f, 3.4e38f, -3.4e38f,
                         1e9f, -1e9f, 1e6f, -1e6f, 32767.5f, 32768.0f, 65536.0f, -32768.0f, 0.0f, -0.0f, 1e-30f,
                         0.5f, 2147483648.0f, -2147483904.0f, 16777216.0f, 100000.0f, 1e-5f, -1.0f, 360.0f,
                         6.2831853f, 1e20f};

class TBytesReader : public fuzz::TStepBytes {
 public:
  using TStepBytes::TStepBytes;
  Integer Value() { return static_cast<Integer>(Edge(kEdge)); }
  TFloat Float() {
    const uint8_t b = Byte();
    if (b < 100) return b / 10.0f;
    if (b < 150) return (b - 125) * 7.5f;
    return kFloats[(b - 150) % std::size(kFloats)];
  }
  TColor32 Color() { return TColor32(Byte()) | TColor32(Byte()) << 8 | TColor32(Byte()) << 16 | TColor32(Byte()) << 24; }
  TFloatPoint Point() {
    const TFloat x = Float();
    return TFloatPoint(x, Float());
  }
  // Up to Most points: a stroke whose round corners all show costs some
  // hundred points a corner, so the stroking steps take shorter lists.
  TArrayOfFloatPoint Points(size_t Most = 20000) {
    const uint8_t c = Byte();
    static constexpr size_t kLong[] = {1, 2, 1000, 4000, 20000, 0};
    const size_t n = std::min(c >= 250 ? kLong[c - 250] : c % 32, Most);
    const size_t own = std::min<size_t>(n, 16);
    TArrayOfFloatPoint p;
    p.reserve(n);
    for (size_t i = 0; i < own; ++i) p.push_back(Point());
    // A long list goes on with its own points, shifted a little each round
    // so that its corners stay corners.
    for (size_t i = own; i < n; ++i) {
      const TFloatPoint& q = p[i % own];
      p.emplace_back(q.X + TFloat(i / own), q.Y + TFloat((i / own) % 3));
    }
    return p;
  }
  TRect Rect() {
    const Integer l = Value(), t = Value();
    const Integer r = Value();
    return TRect(l, t, r, Value());
  }

};

[[noreturn]] void Finding(const char* What) { fuzz::Finding("graphics_monkey", What); }

void Judge(std::exception_ptr E) { fuzz::Judge("graphics_monkey", E); }

// Holds a requested size to kMaxPixels: the other side is cut, never the
// hostile sign or zero of either.
void HeldSize(TCustomBitmap32* B, Integer W, Integer H) {
  if (W > 0 && H > 0 && Int64(W) * H > kMaxPixels) {
    if (W > H) W = std::max<Integer>(1, static_cast<Integer>(kMaxPixels / std::min<Int64>(H, kMaxPixels)));
    else H = std::max<Integer>(1, static_cast<Integer>(kMaxPixels / std::min<Int64>(W, kMaxPixels)));
    if (Int64(W) * H > kMaxPixels) W = H = 256;
  }
  B->SetSize(W, H);
}

TTransformation* MakeTransformation(TBytesReader& R, std::unique_ptr<TTransformation>& Keep) {
  const uint8_t k = R.Byte();
  if (k % 3 == 2) {
    auto* p = new TProjectiveTransformation;
    Keep.reset(p);
    p->SetX0(R.Float());
    p->SetY0(R.Float());
    p->SetX1(R.Float());
    p->SetY1(R.Float());
    p->SetX2(R.Float());
    p->SetY2(R.Float());
    p->SetX3(R.Float());
    p->SetY3(R.Float());
    return p;
  }
  auto* a = new TAffineTransformation;
  Keep.reset(a);
  a->Translate(R.Float(), R.Float());
  a->Scale(R.Float(), R.Float());
  a->Rotate(R.Float());
  a->Skew(R.Float(), R.Float());
  if (k & 4) a->SetSrcRect(TFloatRect(R.Float(), R.Float(), R.Float(), R.Float()));
  return a;
}

struct TMonkey {
  TCustomBitmap32* Bmp[2] = {nullptr, nullptr};
  std::unique_ptr<TColor32Gradient> Gradient;

  TCustomBitmap32* Pick(uint8_t B) const { return Bmp[B & 1]; }
  TCustomBitmap32* Other(uint8_t B) const { return Bmp[(B & 1) ^ 1]; }

  void Pixel(TBytesReader& R) {
    TCustomBitmap32* b = Pick(R.Byte());
    const uint8_t k = R.Byte();
    const Integer x = R.Value(), y = R.Value();
    const TFloat fx = static_cast<TFloat>(x) / 3.0f, fy = static_cast<TFloat>(y) / 7.0f;
    volatile TColor32 sink = 0;
    switch (k % 18) {
      case 0: sink = b->GetPixelS(x, y); break;
      case 1: b->SetPixelS(x, y, 0x80FF0000u); break;
      case 2: sink = b->GetPixelB(x, y); break;
      case 3: sink = b->GetPixelW(x, y); break;
      case 4: b->SetPixelW(x, y, 0xFF00FF00u); break;
      case 5: sink = b->GetPixelXW(x, y); break;
      case 6: b->SetPixelXW(x, y, 0x8000FF00u); break;
      case 7: sink = b->GetPixelXS(x, y); break;
      case 8: b->SetPixelXS(x, y, 0x80FFFFFFu); break;
      case 9: sink = b->GetPixelFS(fx, fy); break;
      case 10: b->SetPixelFS(fx, fy, 0x400000FFu); break;
      case 11: sink = b->GetPixelFW(fx, fy); break;
      case 12: b->SetPixelFW(fx, fy, 0x400000FFu); break;
      case 13: b->SetPixelTS(x, y, 0x80808080u); break;
      case 14: sink = b->GET_TS256(x, y); break;
      case 15: b->SET_TS256(x, y, 0xFFFFFFFFu); break;
      case 16:
      case 17: {
        // The resampler's readers, under its own protocol.
        TCustomResampler* s = b->Resampler();
        if (!s || s->PixelAccessMode() == TPixelAccessMode::pamUnsafe) break;
        s->PrepareSampling();
        sink = k % 18 == 16 ? b->GetPixelFR(fx, fy) : b->GetPixelXR(x, y);
        sink = s->GetSampleInt(x, y);
        s->FinalizeSampling();
        break;
      }
    }
    (void)sink;
  }

  void Line(TBytesReader& R) {
    TCustomBitmap32* b = Pick(R.Byte());
    const uint8_t k = R.Byte();
    const Integer x1 = R.Value(), y1 = R.Value(), x2 = R.Value(), y2 = R.Value();
    const bool l = k & 0x80;
    switch (k % 16) {
      case 0: b->LineS(x1, y1, x2, y2, 0xFF0000FFu, l); break;
      case 1: b->LineTS(x1, y1, x2, y2, 0x800000FFu, l); break;
      case 2: b->LineAS(x1, y1, x2, y2, 0x800000FFu, l); break;
      case 3: b->LineXS(x1, y1, x2, y2, 0x80FF00FFu, l); break;
      case 4: b->LineFS(x1 / 5.0f, y1 / 5.0f, x2 / 5.0f, y2 / 5.0f, 0x80FF00FFu, l); break;
      case 5: b->LineXSP(x1, y1, x2, y2, l); break;
      case 6: b->LineFSP(x1 / 3.0f, y1 / 3.0f, x2 / 3.0f, y2 / 3.0f, l); break;
      case 7: b->HorzLineS(x1, y1, x2, 0xFFFFFF00u); break;
      case 8: b->HorzLineTS(x1, y1, x2, 0x80FFFF00u); break;
      case 9: b->HorzLineTSP(x1, y1, x2); break;
      case 10: b->VertLineS(x1, y1, y2, 0xFFFFFF00u); break;
      case 11: b->VertLineTS(x1, y1, y2, 0x80FFFF00u); break;
      case 12: b->VertLineTSP(x1, y1, y2); break;
      case 13: b->HorzLineXS(x1, y1, x2, 0x80102030u); break;
      case 14: b->VertLineXS(x1, y1, y2, 0x80102030u); break;
      case 15:
        b->MoveTo(x1, y1);
        b->LineToS(x2, y2);
        b->LineToAS(y1, x2);
        b->MoveToF(x1 / 9.0f, y2 / 9.0f);
        b->LineToFSP(x2 / 9.0f, y1 / 9.0f);
        break;
    }
  }

  void Rects(TBytesReader& R) {
    TCustomBitmap32* b = Pick(R.Byte());
    const uint8_t k = R.Byte();
    const Integer x1 = R.Value(), y1 = R.Value(), x2 = R.Value(), y2 = R.Value();
    switch (k % 8) {
      case 0: b->FillRectS(x1, y1, x2, y2, 0xFF336699u); break;
      case 1: b->FillRectTS(x1, y1, x2, y2, 0x80336699u); break;
      case 2: b->FrameRectS(x1, y1, x2, y2, 0xFF996633u); break;
      case 3: b->FrameRectTS(x1, y1, x2, y2, 0x80996633u); break;
      case 4: b->FrameRectTSP(x1, y1, x2, y2); break;
      case 5: b->RaiseRectTS(x1, y1, x2, y2, y2); break;
      case 6: b->Clear(0xFF000000u | TColor32(x1)); break;
      case 7: b->Roll(x1, y1, k & 0x80, 0xFF00FF00u); break;
    }
  }

  void Draw(TBytesReader& R) {
    const uint8_t w = R.Byte();
    TCustomBitmap32* dst = Pick(w);
    TCustomBitmap32* src = (w & 2) ? dst : Other(w);
    const uint8_t k = R.Byte();
    src->SetDrawMode(static_cast<TDrawMode>((k >> 3) % 4));
    src->SetCombineMode(static_cast<TCombineMode>((k >> 5) & 1));
    const TRect r = R.Rect();
    switch (k % 6) {
      case 0: dst->Draw(r.Left, r.Top, src); break;
      case 1: dst->Draw(r.Left, r.Top, R.Rect(), src); break;
      case 2: dst->Draw(r, R.Rect(), src); break;
      case 3: src->DrawTo(dst, r); break;
      case 4: src->DrawTo(dst, r.Left, r.Top); break;
      case 5: src->SetMasterAlpha(static_cast<Cardinal>(r.Left)); break;
    }
  }

  void Sampler(TBytesReader& R) {
    TCustomBitmap32* b = Pick(R.Byte());
    const uint8_t k = R.Byte(), mode = R.Byte(), wrap = R.Byte();
    static const char16_t* const kResamplers[] = {u"TNearestResampler", u"TLinearResampler", u"TDraftResampler",
                                                  u"TKernelResampler"};
    b->SetResamplerClassName(kResamplers[k % 4]);
    if (auto* kr = dynamic_cast<TKernelResampler*>(b->Resampler())) {
      static const char16_t* const kKernels[] = {u"TBoxKernel",      u"TLinearKernel",  u"TCosineKernel",
                                                 u"TSplineKernel",   u"TCubicKernel",   u"TMitchellKernel",
                                                 u"TAlbrechtKernel", u"TLanczosKernel", u"TGaussianKernel",
                                                 u"TBlackmanKernel", u"THannKernel",    u"THammingKernel",
                                                 u"TSinshKernel",    u"THermiteKernel"};
      kr->SetKernelClassName(kKernels[(k >> 2) % std::size(kKernels)]);
      kr->SetKernelMode(static_cast<TKernelMode>((k >> 6) % 3));
    }
    // pamUnsafe is the caller's promise to stay inside: a careless caller
    // does not make it.
    static constexpr TPixelAccessMode kModes[] = {TPixelAccessMode::pamSafe, TPixelAccessMode::pamWrap,
                                                  TPixelAccessMode::pamTransparentEdge};
    if (b->Resampler()) b->Resampler()->SetPixelAccessMode(kModes[mode % 3]);
    b->SetWrapMode(static_cast<TWrapMode>(wrap % 3));
    b->SetOuterColor(R.Color());
  }

  void Transforms(TBytesReader& R) {
    const uint8_t w = R.Byte();
    TCustomBitmap32* dst = Pick(w);
    TCustomBitmap32* src = Other(w);
    R.Byte();
    std::unique_ptr<TTransformation> keep;
    TTransformation* t = MakeTransformation(R, keep);
    if (src->Resampler() && src->Resampler()->PixelAccessMode() == TPixelAccessMode::pamUnsafe) return;
    if (w & 2) Transform(dst, src, t, R.Rect());
    else Transform(dst, src, t);
  }

  void Turn(TBytesReader& R) {
    const uint8_t w = R.Byte();
    TCustomBitmap32* b = Pick(w);
    TCustomBitmap32* to = (w & 2) ? Other(w) : nullptr;
    const uint8_t k = R.Byte();
    R.Value();
    R.Value();
    switch (k % 5) {
      case 0: b->FlipHorz(to); break;
      case 1: b->FlipVert(to); break;
      case 2: b->Rotate90(to); break;
      case 3: b->Rotate180(to); break;
      case 4: b->Rotate270(to); break;
    }
  }

  void Text(TBytesReader& R) {
    auto* b = dynamic_cast<TBitmap32*>(Pick(R.Byte()));
    const uint8_t k = R.Byte();
    const Integer x = R.Value(), y = R.Value();
    const uint8_t n = R.Byte();
    String s;
    for (int i = 0; i < (n & 15); ++i) s += Char(R.U16());
    if (!b) return;
    b->Font()->SetSize(std::clamp<Integer>(static_cast<int8_t>(k), -60, 60));
    switch ((k >> 2) % 4) {
      case 0: b->Textout(x, y, s); break;
      case 1: b->RenderText(x, y, s, k & 3, 0xFF204080u); break;
      case 2: {
        TRect r(x, y, y, x);
        b->Textout(r, k, s);
        break;
      }
      case 3: (void)b->TextExtent(s); break;
    }
  }

  void Stream(TBytesReader& R) {
    const uint8_t k = R.Byte();
    TCustomBitmap32* b = Pick(k);
    qntest::TCallCountingStream counted;
    TMemoryStream memory;
    TStream* m = k & 4 ? static_cast<TStream*>(&counted) : &memory;
    b->SaveToStream(m, k & 2);
    m->SetPosition(0);
    TCustomBitmap32 back;
    back.LoadFromStream(m);
    // Each stream call is a system call on a file: a save and a load cost
    // what their bytes cost, not a call a row.
    if (counted.Calls > 16 + 2 * (counted.Data.size() >> 16)) Finding("a bitmap's stream calls follow its rows");
    if (b->Empty() && back.Empty()) return;
    if (back.Width() != b->Width() || back.Height() != b->Height() ||
        !std::equal(b->Bits(), b->Bits() + size_t(b->Width()) * size_t(b->Height()), back.Bits()))
      Finding("a bitmap read back from its own stream differs");
  }

  void Stipple(TBytesReader& R) {
    TCustomBitmap32* b = Pick(R.Byte());
    const uint8_t n = R.Byte();
    TArrayOfColor32 p(n % 9);
    for (TColor32& c : p) c = R.Color();
    b->SetStipple(p);
    b->SetStippleStep(R.Float());
    b->SetStippleCounter(R.Float());
  }

  void Polygon(TBytesReader& R) {
    TCustomBitmap32* b = Pick(R.Byte());
    const uint8_t k = R.Byte();
    const TArrayOfFloatPoint p = R.Points();
    const TPolyFillMode mode = static_cast<TPolyFillMode>(k & 1);
    std::unique_ptr<TTransformation> keep;
    TTransformation* t = (k & 2) ? MakeTransformation(R, keep) : nullptr;
    switch ((k >> 2) % 4) {
      case 0: PolygonFS(b, p, 0xC0FF8000u, mode, t); break;
      case 1: PolygonFS(b, p, R.Rect(), 0xC0FF8000u, mode, t); break;
      case 2: PolyPolygonFS(b, {p, R.Points()}, 0x80008000u, mode, t); break;
      case 3: PolygonFS_LCD(b, p, 0xFF000000u, mode, t); break;
    }
  }

  void Polyline(TBytesReader& R) {
    TCustomBitmap32* b = Pick(R.Byte());
    const uint8_t k = R.Byte();
    const TFloat width = R.Float();
    const TJoinStyle join = static_cast<TJoinStyle>(R.Byte() % 3);
    const TEndStyle end = static_cast<TEndStyle>(R.Byte() % 3);
    const TFloat limit = R.Float();
    const TArrayOfFloatPoint p = R.Points(kMaxStrokePoints);
    std::unique_ptr<TTransformation> keep;
    TTransformation* t = (k & 2) ? MakeTransformation(R, keep) : nullptr;
    if (k & 4) PolyPolylineFS(b, {p, p}, R.Rect(), 0xA0203040u, k & 1, width, join, end, limit, t);
    else PolylineFS(b, p, 0xA0203040u, k & 1, width, join, end, limit, t);
  }

  void Dashes(TBytesReader& R) {
    TCustomBitmap32* b = Pick(R.Byte());
    const uint8_t k = R.Byte();
    const TArrayOfFloatPoint p = R.Points();
    const uint8_t n = R.Byte();
    TArrayOfFloat pattern(n % 7);
    for (TFloat& f : pattern) f = R.Float();
    const TFloat width = R.Float();
    if (k & 1) DashLineFS(b, p, pattern, 0xFF00FFFFu, k & 2, width);
    else (void)BuildDashedLine(p, pattern, width, k & 2);
  }

  void Shape(TBytesReader& R) {
    TCustomBitmap32* b = Pick(R.Byte());
    const uint8_t k = R.Byte();
    const TFloat x = R.Float(), y = R.Float(), r1 = R.Float(), r2 = R.Float();
    TArrayOfFloatPoint p;
    switch (k % 7) {
      case 0: p = Circle(x, y, r1); break;
      case 1: p = Ellipse(x, y, r1, r2); break;
      case 2: p = Pie(x, y, r1, r2, 0.5f); break;
      case 3: p = Star(x, y, r1, r2, (k >> 3) + 1, 0.3f); break;
      case 4: p = RoundRect(TFloatRect(x, y, r1, r2), 7.5f); break;
      case 5: p = BuildArc(TFloatPoint(x, y), r1, r2, 40.0f); break;
      case 6: p = Grow(Rectangle(TFloatRect(x, y, x + 40, y + 30)), r1, static_cast<TJoinStyle>((k >> 3) % 3), true, r2); break;
    }
    if (p.size() > kMaxOutline) Finding("a shape built more points than can show");
    PolygonFS(b, p, 0x9000FF00u);
  }

  void Gradients(TBytesReader& R) {
    TCustomBitmap32* b = Pick(R.Byte());
    const uint8_t k = R.Byte();
    if (!Gradient) Gradient = std::make_unique<TColor32Gradient>();
    Gradient->ClearColorStops(R.Color());
    Gradient->AddColorStop(R.Float(), R.Color());
    const TFloatPoint a = R.Point(), c = R.Point();
    const TArrayOfFloatPoint p = R.Points();
    auto fill = [&](TCustomSampler& s) {
      TSamplerFiller f(&s);
      PolygonFS(b, p, &f);
    };
    switch (k % 4) {
      case 0: {
        TLinearGradientPolygonFiller f(Gradient.get());
        f.SetStartPoint(a);
        f.SetEndPoint(c);
        f.SetWrapMode(static_cast<TWrapMode>((k >> 2) % 3));
        f.SetUseLookUpTable(k & 0x10);
        PolygonFS(b, p, &f);
        break;
      }
      case 1: {
        TRadialGradientSampler s(Gradient.get());
        s.SetCenter(a);
        s.SetRadius(c.X);
        s.SetWrapMode(static_cast<TWrapMode>((k >> 2) % 3));
        fill(s);
        break;
      }
      case 2: {
        TConicGradientSampler s(Gradient.get());
        s.SetCenter(a);
        s.SetAngle(c.Y);
        fill(s);
        break;
      }
      case 3: {
        TLinearGradientSampler s(Gradient.get());
        s.SetCenter(a);
        s.SetAngle(c.X);
        s.SetRadius(c.Y);
        fill(s);
        break;
      }
    }
  }

  void Sparse(TBytesReader& R) {
    TCustomBitmap32* b = Pick(R.Byte());
    const uint8_t k = R.Byte();
    const TArrayOfFloatPoint p = R.Points();
    TArrayOfColor32 colors(p.size());
    for (size_t i = 0; i < colors.size(); ++i) colors[i] = 0xFF000000u | TColor32(i * 0x10204);
    std::unique_ptr<TCustomSparsePointGradientSampler> s;
    switch (k % 4) {
      case 0: s = std::make_unique<TBarycentricGradientSampler>(); break;
      case 1: s = std::make_unique<TBilinearGradientSampler>(); break;
      case 2: s = std::make_unique<TInvertedDistanceWeightingSampler>(); break;
      case 3: s = std::make_unique<TVoronoiSampler>(); break;
    }
    // The sparse samplers take a few points; a long list is only worth
    // its first ones.
    TArrayOfFloatPoint few(p.begin(), p.begin() + std::min<size_t>(p.size(), 64));
    colors.resize(few.size());
    s->SetColorPoints(few, colors);
    TSamplerFiller f(s.get());
    PolygonFS(b, Rectangle(TFloatRect(0, 0, 64, 48)), &f);
  }

  void PathCanvas(TBytesReader& R) {
    TCustomBitmap32* b = Pick(R.Byte());
    const uint8_t k = R.Byte();
    // A curve far out flattens to the full depth (65536 pieces): a path takes
    // a short list.
    const TArrayOfFloatPoint p = R.Points(kMaxStrokePoints / 10);
    const TFloat f = R.Float();
    TCanvas32 canvas(b);
    TFlattenedPath* path = canvas.Path();
    path->BeginPath();
    if (!p.empty()) path->MoveTo(p[0]);
    for (size_t i = 1; i < p.size(); ++i) {
      switch ((k + i) % 4) {
        case 0: path->LineTo(p[i]); break;
        case 1: path->CurveTo(p[i - 1], p[i]); break;
        case 2: path->ConicTo(p[i]); break;
        case 3:
          if (i % 64 == 3) path->Arc(p[i], f, p[i].X, p[i].Y);
          else path->LineTo(p[i]);
          break;
      }
    }
    if (k & 1) path->ClosePath();
    if (k & 2) path->Circle(f, f, f);
    path->EndPath();
  }

  void Build(TBytesReader& R) {
    const uint8_t k = R.Byte();
    const TFloat width = R.Float();
    const TJoinStyle join = static_cast<TJoinStyle>(R.Byte() % 3);
    const TEndStyle end = static_cast<TEndStyle>(R.Byte() % 3);
    const TFloat limit = R.Float();
    const TArrayOfFloatPoint p = R.Points(kMaxStrokePoints);
    size_t total = 0;
    for (const TArrayOfFloatPoint& q : BuildPolyPolyLine({p, p}, k & 1, width, join, end, limit)) total += q.size();
    if (total > kMaxOutline) Finding("an outline built more points than can show");
  }

  void Op(TBytesReader& R) {
    switch (R.Byte() % kOpCount) {
      case 0: {
        TCustomBitmap32* b = Pick(R.Byte());
        const Integer w = R.Value();
        HeldSize(b, w, R.Value());
        break;
      }
      case 1: Pixel(R); break;
      case 2: Line(R); break;
      case 3: Rects(R); break;
      case 4: Draw(R); break;
      case 5: Sampler(R); break;
      case 6: Transforms(R); break;
      case 7: Turn(R); break;
      case 8: Text(R); break;
      case 9: Stream(R); break;
      case 10: Pick(R.Byte())->SetClipRect(R.Rect()); break;
      case 11: Stipple(R); break;
      case 12: Polygon(R); break;
      case 13: Polyline(R); break;
      case 14: Dashes(R); break;
      case 15: Shape(R); break;
      case 16: Gradients(R); break;
      case 17: Sparse(R); break;
      case 18: PathCanvas(R); break;
      case 19: Build(R); break;
    }
    // A turn or a load may have given a bitmap more pixels than a step may
    // walk: held again, as the size step holds them.
    for (TCustomBitmap32* b : Bmp)
      if (Int64(b->Width()) * b->Height() > kMaxPixels) HeldSize(b, b->Width(), b->Height());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool initialized = [] {
    qn::Initialize();
    // Box glyphs keep runs fast and independent of the installed fonts.
    SetGlyphProvider(BoxGlyphProvider());
    return true;
  }();
  (void)initialized;
  TBytesReader r(data, size);
  const uint8_t flags = r.Byte();
  TMonkey m;
  std::unique_ptr<TCustomBitmap32> a(flags & 1 ? new TBitmap32 : new TCustomBitmap32);
  std::unique_ptr<TCustomBitmap32> b(new TBitmap32);
  m.Bmp[0] = a.get();
  m.Bmp[1] = b.get();
  static constexpr Integer kSizes[4][2] = {{0, 0}, {1, 1}, {7, 5}, {64, 48}};
  for (TCustomBitmap32* bmp : m.Bmp) bmp->SetSize(kSizes[(flags >> 1) & 3][0], kSizes[(flags >> 1) & 3][1]);
  for (int i = 0; i < kMaxOps && r.More(); ++i) {
    try {
      m.Op(r);
    } catch (...) {
      Judge(std::current_exception());
    }
  }
  return 0;
}
