// GDI transfers against the compositing peer on the same pixels: solid
// fills, copies, per-pixel-alpha blending and nearest stretching of 32-bit
// surfaces. Prints one ratio line per comparison (above 1: ours is faster).
// Besides, on a 1920 x 1080 screen with three windows: a 16 x 16 read from
// a screen DC (opened, read and released) against the same read from a
// memory DC, and a message box shown, painted and answered.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "package/Quarn.h"
#include "platform/desktop/Desktop.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/CommonDialogs.h"
#include "platform/user/User.h"

using namespace vcl;

namespace {

constexpr int kSize = 512;

// A 32-bit DIB in a memory DC with random premultiplied pixels.
struct TTarget {
  // Handle of the memory DC that holds Bmp selected, so GDI calls on DC read and write the same
  // memory as Bits.
  HDC DC;
  HBITMAP Bmp;
  uint32_t* Bits;
  // The negative height makes the DIB top-down, so row y starts at Bits[y * size]. Each pixel
  // takes a random alpha in the top byte, and each of its three colour bytes is random in
  // 0..alpha, so the colour never exceeds the alpha. For example, alpha 0 always gives a pixel of
  // 0.
  explicit TTarget(int size, unsigned seed) {
    BITMAPINFO bi{};
    bi.bmiHeader.biWidth = size;
    bi.bmiHeader.biHeight = -size;
    bi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    Bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    Bits = static_cast<uint32_t*>(p);
    DC = CreateCompatibleDC(nullptr);
    SelectObject(DC, Bmp);
    std::mt19937 rng(seed);
    for (int i = 0; i < size * size; ++i) {
      // The low byte of one draw is the alpha. Then c = 0, 8 and 16 fill the blue, green and red
      // bytes with draws taken modulo a + 1.
      uint32_t a = rng() & 0xFF, v = a << 24;
      for (int c = 0; c < 24; c += 8) v |= (rng() % (a + 1)) << c;
      Bits[i] = v;
    }
  }
  // Wraps Bits in place with a stride of size * 4 bytes, so pixman and the DC work on the same
  // pixels. The caller unrefs the image.
  pixman_image_t* Image(int size) const {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size, Bits, size * 4);
  }
};

// kIsRate divides the counter by the elapsed time. For example, 1,000 iterations of 512 x 512 give
// 262.144 megapixels over that time.
void SetRate(benchmark::State& st, int pixels) {
  st.counters["Mpix/s"] = benchmark::Counter(double(st.iterations()) * pixels / 1e6, benchmark::Counter::kIsRate);
}

void OursFill(benchmark::State& st) {
  TTarget d(kSize, 1);
  HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
  RECT r{0, 0, kSize, kSize};
  for (auto _ : st) FillRect(d.DC, &r, b);
  DeleteObject(b);
  SetRate(st, kSize * kSize);
}
void PeerFill(benchmark::State& st) {
  TTarget d(kSize, 1);
  // The stride is counted in 32-bit units, and 0x000A141E is RGB(10, 20, 30) laid out as the DIB
  // stores it, with red in bits 16-23.
  for (auto _ : st) pixman_fill(d.Bits, kSize, 32, 0, 0, kSize, kSize, 0x000A141E);
  SetRate(st, kSize * kSize);
}

void OursCopy(benchmark::State& st) {
  TTarget s(kSize, 2), d(kSize, 3);
  for (auto _ : st) BitBlt(d.DC, 0, 0, kSize, kSize, s.DC, 0, 0, SRCCOPY);
  SetRate(st, kSize * kSize);
}
void PeerCopy(benchmark::State& st) {
  TTarget s(kSize, 2), d(kSize, 3);
  for (auto _ : st)
    pixman_blt(s.Bits, d.Bits, kSize, kSize, 32, 32, 0, 0, 0, 0, kSize, kSize);
  SetRate(st, kSize * kSize);
}

void OursBlend(benchmark::State& st) {
  TTarget s(kSize, 4), d(kSize, 5);
  // A constant alpha of 255 with AC_SRC_ALPHA blends by each source pixel's own premultiplied
  // alpha, which matches PIXMAN_OP_OVER on a8r8g8b8.
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (auto _ : st) AlphaBlend(d.DC, 0, 0, kSize, kSize, s.DC, 0, 0, kSize, kSize, bf);
  SetRate(st, kSize * kSize);
}
void PeerBlend(benchmark::State& st) {
  TTarget s(kSize, 4), d(kSize, 5);
  pixman_image_t *si = s.Image(kSize), *di = d.Image(kSize);
  for (auto _ : st) pixman_image_composite32(PIXMAN_OP_OVER, si, nullptr, di, 0, 0, 0, 0, 0, 0, kSize, kSize);
  pixman_image_unref(si);
  pixman_image_unref(di);
  SetRate(st, kSize * kSize);
}

void OursStretch(benchmark::State& st) {
  TTarget s(kSize / 2, 6), d(kSize, 7);
  // COLORONCOLOR drops pixels instead of averaging them, which matches the nearest filter of the
  // peer.
  SetStretchBltMode(d.DC, COLORONCOLOR);
  for (auto _ : st) StretchBlt(d.DC, 0, 0, kSize, kSize, s.DC, 0, 0, kSize / 2, kSize / 2, SRCCOPY);
  SetRate(st, kSize * kSize);
}
void PeerStretch(benchmark::State& st) {
  TTarget s(kSize / 2, 6), d(kSize, 7);
  pixman_image_t *si = s.Image(kSize / 2), *di = d.Image(kSize);
  pixman_transform_t t;
  // A pixman transform maps destination to source, so a scale of 0.5 reads source (x/2, y/2). The
  // 256 x 256 source then fills 512 x 512.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(si, &t);
  pixman_image_set_filter(si, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : st) pixman_image_composite32(PIXMAN_OP_SRC, si, nullptr, di, 0, 0, 0, 0, 0, 0, kSize, kSize);
  pixman_image_unref(si);
  pixman_image_unref(di);
  SetRate(st, kSize * kSize);
}

// Three overlapping windows over the desktop, for the screen to show.
struct TScreenScene {
  // The three 900 x 600 windows sit at (200,100), (500,250) and (800,400). The point (700,500)
  // read by ScreenRead lies inside the first two and outside the third.
  std::vector<HWND> Windows;
  TScreenScene() {
    WNDCLASSEXW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
    wc.lpszClassName = u"QnBenchScreen";
    RegisterClassExW(&wc);
    for (int i = 0; i < 3; ++i)
      Windows.push_back(CreateWindowExW(0, u"QnBenchScreen", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200 + 300 * i,
                                        100 + 150 * i, 900, 600, nullptr, nullptr, nullptr, nullptr));
    // Drains the queue so the windows' first paints happen before any timing starts.
    Pump();
  }
  ~TScreenScene() {
    for (HWND h : Windows) DestroyWindow(h);
    Pump();
  }
  static void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
};

// GetDC and ReleaseDC sit inside the loop, so opening and releasing the screen DC is part of each
// 256-pixel read.
void ScreenRead(benchmark::State& st) {
  TScreenScene scene;
  TTarget d(16, 8);
  for (auto _ : st) {
    HDC screen = GetDC(nullptr);
    BitBlt(d.DC, 0, 0, 16, 16, screen, 700, 500, SRCCOPY);
    ReleaseDC(nullptr, screen);
  }
  SetRate(st, 16 * 16);
}
// The same 16 x 16 copy taken from a 512 x 512 memory DC gives the baseline for ScreenRead.
void MemoryRead(benchmark::State& st) {
  TTarget s(kSize, 9), d(16, 8);
  for (auto _ : st) BitBlt(d.DC, 0, 0, 16, 16, s.DC, 300, 200, SRCCOPY);
  SetRate(st, 16 * 16);
}

void MessageBoxShown(benchmark::State& st) {
  TScreenScene scene;
  // Every box is answered IDOK at once, so each iteration shows, paints and closes one box. The
  // responder is cleared after the loop.
  SetMessageBoxResponder([](const TMessageBoxCall&) { return IDOK; });
  for (auto _ : st)
    MessageBoxW(scene.Windows[0], u"The file has changed on disk since it was opened. Reload it and lose the changes?",
                u"Reload", MB_OKCANCEL | MB_ICONQUESTION);
  SetMessageBoxResponder(nullptr);
  st.counters["boxes/s"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}

// Rates are keyed by the full reported name. A run reported again under the same name replaces the
// earlier value.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> rates;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      for (const char* counter : {"Mpix/s", "boxes/s"})
        if (auto it = run.counters.find(counter); it != run.counters.end())
          rates[run.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  qn::Initialize();
  SetScreenSize(1920, 1080);
  const std::pair<const char*, void (*)(benchmark::State&)> cases[] = {
      {"Fill/ours", OursFill},       {"Fill/peer", PeerFill},       {"Copy/ours", OursCopy},
      {"Copy/peer", PeerCopy},       {"Blend/ours", OursBlend},     {"Blend/peer", PeerBlend},
      {"Stretch/ours", OursStretch}, {"Stretch/peer", PeerStretch}, {"ScreenRead/ours", ScreenRead},
      {"ScreenRead/memory", MemoryRead}, {"MessageBox/ours", MessageBoxShown}};
  for (auto& c : cases) benchmark::RegisterBenchmark(c.first, c.second);
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& r = reporter.rates;
  for (const char* name : {"Fill", "Copy", "Blend", "Stretch"}) {
    double ours = r[std::string(name) + "/ours"], peer = r[std::string(name) + "/peer"];
    // A ratio of rates equals the peer's time over ours, so above 1 ours is faster. It is 0 when
    // the peer's rate is missing, for example when filtered out.
    std::printf("ratio gdi-%s: %.2f (pixman)\n", name, peer > 0 ? ours / peer : 0);
  }
  // Rates of 256 pixels a read, and of boxes.
  const double screen = r["ScreenRead/ours"], memory = r["ScreenRead/memory"], boxes = r["MessageBox/ours"];
  // 256 pixels at mpix megapixels a second take 256 / mpix microseconds. For example, 25.6 Mpix/s
  // gives 10 µs, which is 0.01 ms.
  auto readMs = [](double mpix) { return mpix > 0 ? 256 / mpix / 1e3 : 0.0; };
  std::printf("screen-read: %.4f ms a 16 x 16 read from a screen DC opened for it (memory DC: %.4f ms)\n",
              readMs(screen), readMs(memory));
  // Boxes a second become milliseconds a box. For example, 50 boxes/s gives 20 ms.
  std::printf("messagebox: %.2f ms shown and answered\n", boxes > 0 ? 1e3 / boxes : 0);
  qn::Finalize();
  return 0;
}
