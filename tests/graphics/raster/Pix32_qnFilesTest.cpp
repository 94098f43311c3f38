/*
 * Tests storing and loading 32-bit bitmaps: BMP stream and file round trips in both row orders,
 * memory against file streams, stream call counts that follow the byte count rather than the
 * shape, and malformed headers and data blocks that raise while leaving the bitmap as it was.
 * Further tests cover the component Data property and its ancestor comparison, plus Assign to and
 * from platform bitmaps, pictures, the clipboard, metafiles and registered resources. Get32 and
 * Put32 read and patch little-endian header fields, chiefly width at byte 18 and height at byte
 * 22. TPictureHolder publishes a bitmap so component streaming writes it, and TDataProbe exposes
 * ReadData and WriteData.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "graphics/raster/Pix32_qn.h"
#include "platform/classes/Streaming.h"
#include "platform/classes/Strings.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Graphics.h"
#include "tests/common/CallCountingStream.h"
#include "tests/common/TestSupport.h"

namespace t_pix32_qn_files_test {

using namespace qn;

namespace {

void Fill(TCustomBitmap32& b, Cardinal seed) {
  std::mt19937 rng(seed);
  for (Integer i = 0; i < b.Width() * b.Height(); ++i) b.Bits()[i] = rng();
}

// Copies Width*Height words, so an empty bitmap gives an empty vector.
std::vector<TColor32> Pixels(const TCustomBitmap32& b) {
  return std::vector<TColor32>(b.Bits(), b.Bits() + b.Width() * b.Height());
}

// Copies the whole stream from its start, whatever its position.
std::vector<Byte> Bytes(TMemoryStream& s) {
  const Byte* p = static_cast<const Byte*>(s.Memory());
  return std::vector<Byte>(p, p + s.Size());
}

// Little-endian 32-bit read, cast to Integer so a height stored as -3 comes back negative.
Integer Get32(const std::vector<Byte>& b, size_t at) {
  return static_cast<Integer>(Cardinal(b[at]) | Cardinal(b[at + 1]) << 8 | Cardinal(b[at + 2]) << 16 |
                              Cardinal(b[at + 3]) << 24);
}

// Little-endian 32-bit write over four existing bytes; the vector must already be long enough.
void Put32(std::vector<Byte>& b, size_t at, Cardinal v) {
  for (int i = 0; i < 4; ++i) b[at + i] = Byte(v >> (8 * i));
}

// A component that keeps a bitmap as a published sub-object, as forms do.
class TPictureHolder : public TComponent {
  QN_CLASS_CREATE(TPictureHolder, TComponent, TComponent)
 public:
  // The holder owns its bitmap; SetPicture assigns into it instead of replacing it, so the pointer
  // from Picture stays valid.
  explicit TPictureHolder(TComponent* AOwner) : TComponent(AOwner), FPicture(std::make_unique<TCustomBitmap32>()) {}
  TCustomBitmap32* Picture() const { return FPicture.get(); }
  void SetPicture(TCustomBitmap32* v) { FPicture->Assign(v); }
  // Publishes Picture, so component streaming writes the bitmap as a nested object.
  QN_PUBLISHED(TPictureHolder) { QN_PROP(Picture); }

 private:
  std::unique_ptr<TCustomBitmap32> FPicture;
};

// ReadData made reachable for the malformed-data cases.
class TDataProbe : public TCustomBitmap32 {
 public:
  using TCustomBitmap32::ReadData;
  using TCustomBitmap32::WriteData;
};

}  // namespace

// Four-byte pixels need no row padding, so the stream is the 54-byte header plus 4 bytes a pixel:
// 54 + 60 = 114. The height field is -3 for top-down rows and 3 for bottom-up, and loading stops
// exactly at the end of the stream.
TEST(Pix32_qn, BmpRoundTripsInBothRowOrdersWithAlpha) {
  TCustomBitmap32 b;
  b.SetSize(5, 3);
  Fill(b, 11);
  for (bool bottomUp : {false, true}) {
    TMemoryStream s;
    b.SaveToStream(&s, bottomUp);
    const auto bytes = Bytes(s);
    ASSERT_EQ(bytes.size(), 54u + 5 * 3 * 4);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(Get32(bytes, 18), 5);
    EXPECT_EQ(Get32(bytes, 22), bottomUp ? 3 : -3);
    // The first row stored is the top one, or the bottom one bottom-up.
    TColor32 first;
    // Pixel data starts right after the 54-byte header.
    std::memcpy(&first, bytes.data() + 54, 4);
    EXPECT_EQ(first, b.GetPixel(0, bottomUp ? 2 : 0));
    s.SetPosition(0);
    TCustomBitmap32 c;
    c.LoadFromStream(&s);
    EXPECT_EQ(c.Width(), 5);
    EXPECT_EQ(c.Height(), 3);
    EXPECT_EQ(Pixels(c), Pixels(b));
    EXPECT_EQ(s.Position(), s.Size());
  }
}

// Pixels in memory are copied straight into the surface, any other stream
// reads them through a buffer: both end the same, in both row orders, from
// anywhere in the stream, leaving it right after the pixels.
TEST(Pix32_qn, BmpFromMemoryReadsLikeFromAFile) {
  const std::string dir = qntest::MakeTempDir("bmpmem");
  const String name = FromUtf8(dir) + u"/pics.bin";
  std::mt19937 rng(1381);
  for (int round = 0; round < 40; ++round) {
    TCustomBitmap32 b;
    // Sizes run from 0 to 8, so empty bitmaps and 0-wide or 0-high requests are included.
    b.SetSize(Integer(rng() % 9), Integer(rng() % 9));
    Fill(b, rng());
    const bool bottomUp = rng() % 2;
    TMemoryStream s;
    const Integer lead = Integer(rng() % 5);
    // Up to four leading bytes make the reader start from the current position, not from 0.
    for (Integer i = 0; i < lead; ++i) s.WriteBufferData(Byte(i));
    b.SaveToStream(&s, bottomUp);
    s.WriteBufferData(Cardinal(0xABCDEF01u));  // what follows stays unread
    s.SaveToFile(name);
    TCustomBitmap32 fromMemory, fromFile;
    s.SetPosition(lead);
    fromMemory.LoadFromStream(&s);
    TFileStream f(name, fmOpenRead);
    f.SetPosition(lead);
    fromFile.LoadFromStream(&f);
    ASSERT_EQ(fromMemory.Width(), b.Width());
    ASSERT_EQ(fromMemory.Height(), b.Height());
    ASSERT_EQ(fromFile.Width(), b.Width());
    // Pixels are compared only when there are any; the width checks run for empty bitmaps too.
    if (!b.Empty()) {
      EXPECT_EQ(Pixels(fromMemory), Pixels(b));
      EXPECT_EQ(Pixels(fromFile), Pixels(b));
    }
    // The loader stops right after the pixels, before the trailing four bytes.
    EXPECT_EQ(s.Position(), s.Size() - 4);
    EXPECT_EQ(f.Position(), s.Position());
  }
  std::filesystem::remove_all(dir);
}

// Saving and loading cost what the bytes cost, whatever the shape: a column
// or a row of a million pixels takes about as many stream calls as the
// square of the same bytes, through the file format and the form data alike.
TEST(Pix32_qn, BmpStreamCallsFollowTheBytesNotTheRows) {
  // Stream calls counted during one save and one load.
  struct Cost {
    size_t Save, Load;
  };
  // Builds a w x h bitmap, saves it through the BMP format or WriteData into a counting stream,
  // rewinds by setting Pos and clearing Calls, loads it back and checks the pixels before
  // returning both counts.
  auto cost = [](Integer w, Integer h, bool bottomUp, bool formData) {
    TDataProbe b;
    b.SetSize(w, h);
    Fill(b, Cardinal(w * 7 + h));
    qntest::TCallCountingStream s;
    if (formData) b.WriteData(&s);
    else b.SaveToStream(&s, bottomUp);
    const size_t save = s.Calls;
    s.Pos = 0;
    s.Calls = 0;
    TDataProbe c;
    if (formData) c.ReadData(&s);
    else c.LoadFromStream(&s);
    EXPECT_EQ(Pixels(c), Pixels(b)) << w << "x" << h;
    return Cost{save, s.Calls};
  };
  for (bool formData : {false, true})
    for (bool bottomUp : {false, true}) {
      // Form data has no row order, so it runs once.
      if (formData && bottomUp) continue;
      const Cost square = cost(1024, 1024, bottomUp, formData);
      // 1024 x 1024 holds 2^20 pixels, as do 1 x 2^20 and 2^20 x 1; 3 x 349525 = 1048575 pixels,
      // one short, with an odd width.
      for (const auto& [w, h] : {std::pair{1, 1 << 20}, std::pair{1 << 20, 1}, std::pair{3, 349525}}) {
        const Cost c = cost(w, h, bottomUp, formData);
        // Twice the square's count plus 4 leaves slack for headers, while one call per row would
        // cost on the order of a million calls.
        EXPECT_LE(c.Save, 2 * square.Save + 4) << w << "x" << h << " bottom-up " << bottomUp << " data " << formData;
        EXPECT_LE(c.Load, 2 * square.Load + 4) << w << "x" << h << " bottom-up " << bottomUp << " data " << formData;
      }
    }
}

// The pixel offset at byte 10 is set to 200; the loader still reads pixels right after the header,
// and the stored image comes back.
TEST(Pix32_qn, BmpPixelsAreReadRightAfterTheHeader) {
  TCustomBitmap32 b;
  b.SetSize(3, 2);
  Fill(b, 12);
  TMemoryStream s;
  b.SaveToStream(&s);
  auto bytes = Bytes(s);
  Put32(bytes, 10, 200);  // a larger pixel offset than the header
  TMemoryStream in;
  in.WriteBuffer(bytes.data(), Integer(bytes.size()));
  in.SetPosition(0);
  TCustomBitmap32 c;
  c.LoadFromStream(&in);
  EXPECT_EQ(Pixels(c), Pixels(b));
}

TEST(Pix32_qn, BmpFilesRoundTrip) {
  const std::string dir = qntest::MakeTempDir("bmpfile");
  const String name = FromUtf8(dir) + u"/pic.bmp";
  TCustomBitmap32 b, c;
  b.SetSize(4, 4);
  Fill(b, 13);
  // Saved bottom-up; the height sign in the header carries the row order back to LoadFromFile.
  b.SaveToFile(name, true);
  c.LoadFromFile(name);
  EXPECT_EQ(Pixels(c), Pixels(b));
}

// Each case patches width and height in a good 4 x 4 stream, sometimes cut short, and expects
// EReadError with the target's size, pixels and change count untouched.
TEST(Pix32_qn, MalformedBmpDataRaisesAndLeavesTheBitmapAsItWas) {
  TCustomBitmap32 src;
  src.SetSize(4, 4);
  Fill(src, 14);
  TMemoryStream good;
  src.SaveToStream(&good);
  const auto bytes = Bytes(good);

  struct Case {
    const char* Name;
    Cardinal Width, Height;
    size_t Keep;
  };
  const Case cases[] = {
      {"cut short", 4, Cardinal(-4), bytes.size() - 1},
      {"32-bit overflow", 0x10000, 0x10000, bytes.size()},  // 2^32 pixels: 0 bytes in 32-bit arithmetic
      {"size overflow x4", 0x8000, 0x8000, bytes.size()},
      {"negative width", Cardinal(-4), 4, bytes.size()},
      {"lowest height", 4, 0x80000000u, bytes.size()},
      {"more rows than data", 4, 40, bytes.size()},
  };
  for (const Case& k : cases) {
    std::vector<Byte> d(bytes.begin(), bytes.begin() + Integer(k.Keep));
    Put32(d, 18, k.Width);
    Put32(d, 22, k.Height);
    TMemoryStream in;
    in.WriteBuffer(d.data(), Integer(d.size()));
    in.SetPosition(0);
    TCustomBitmap32 target;
    target.SetSize(2, 3);
    Fill(target, 15);
    const auto before = Pixels(target);
    Integer changes = 0;
    struct Counter {
      Integer* N;
      void On(TObject*) { ++*N; }
    } counter{&changes};
    // OnChange is bound here through a method pointer via MakeEvent, not a lambda.
    target.SetOnChange(MakeEvent(&counter, &Counter::On));
    EXPECT_THROW(target.LoadFromStream(&in), EReadError) << k.Name;
    EXPECT_EQ(target.Width(), 2) << k.Name;
    EXPECT_EQ(target.Height(), 3) << k.Name;
    EXPECT_EQ(Pixels(target), before) << k.Name;
    EXPECT_EQ(changes, 0) << k.Name;
  }
}

TEST(Pix32_qn, OtherFormatsNeedABackendThatCanDraw) {
  // A 24-bit file goes to the platform's bitmap; a bitmap over plain memory
  // has nothing to draw it with and stays as it was.
  TBitmap platform(3, 2);
  platform.SetPixelFormat(TPixelFormat::pf24bit);
  TMemoryStream s;
  platform.SaveToStream(&s);
  s.SetPosition(0);
  TCustomBitmap32 b;
  b.SetSize(1, 1);
  b.Bits()[0] = 0x12345678u;
  // The exact exception message is checked, and the earlier size and pixel stay.
  try {
    b.LoadFromStream(&s);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Inpropriate Backend");
  }
  EXPECT_EQ(b.Width(), 1);
  EXPECT_EQ(b.Bits()[0], 0x12345678u);
}

// An empty picture writes no Data entry; a filled one writes Picture.Data as a nested property,
// and reading it back restores size and pixels. RegisterClasses makes the holder class known to
// the streaming system by name.
TEST(Pix32_qn, DataPropertyFollowsTheAncestorRules) {
  RegisterClasses({TPictureHolder::StaticClass()});
  TPictureHolder empty(nullptr);
  {
    TMemoryStream s;
    s.WriteComponent(&empty);
    const auto bytes = Bytes(s);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("Data"), std::string::npos);
  }

  TPictureHolder full(nullptr);
  full.Picture()->SetSize(3, 2);
  Fill(*full.Picture(), 16);
  TMemoryStream s;
  s.WriteComponent(&full);
  {
    const auto bytes = Bytes(s);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("Picture.Data"), std::string::npos);
  }
  s.SetPosition(0);
  TPictureHolder back(nullptr);
  s.ReadComponent(&back);
  EXPECT_EQ(back.Picture()->Width(), 3);
  EXPECT_EQ(Pixels(*back.Picture()), Pixels(*full.Picture()));

  // Against an equal ancestor nothing is written; against another it is.
  auto written = [&](TPictureHolder& root, TPictureHolder& anc) {
    TMemoryStream w;
    w.WriteDescendent(&root, &anc);
    const auto bytes = Bytes(w);
    return std::string(bytes.begin(), bytes.end()).find("Data") != std::string::npos;
  };
  EXPECT_FALSE(written(back, full));
  back.Picture()->SetPixel(0, 0, ~back.Picture()->GetPixel(0, 0));
  EXPECT_TRUE(written(back, full));
  EXPECT_TRUE(written(empty, full));
}

TEST(Pix32_qn, DataBlocksAreCheckedBeforeTheyAreApplied) {
  // A data block is a width and a height as Integers followed by pixelBytes bytes of 0x5A, rewound
  // for reading.
  auto block = [](Integer w, Integer h, size_t pixelBytes) {
    auto s = std::make_unique<TMemoryStream>();
    s->WriteBufferData(w);
    s->WriteBufferData(h);
    std::vector<Byte> px(pixelBytes, 0x5A);
    if (!px.empty()) s->WriteBuffer(px.data(), Integer(px.size()));
    s->SetPosition(0);
    return s;
  };
  TDataProbe b;
  auto zero = block(0, 0, 0);
  b.SetSize(2, 2);
  // A 0 x 0 block empties a bitmap that had pixels.
  b.ReadData(zero.get());
  EXPECT_TRUE(b.Empty());

  auto ok = block(2, 1, 8);
  b.ReadData(ok.get());
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.GetPixel(1, 0), 0x5A5A5A5Au);

  const struct {
    Integer W, H;
    size_t Bytes;
  } bad[] = {{-1, 2, 8}, {2, -1, 8}, {0x10000, 0x10000, 16}, {0x40000000, 4, 16}, {3, 3, 35}, {1, 1, 0}};
  for (const auto& k : bad) {
    auto s = block(k.W, k.H, k.Bytes);
    // Each bad block raises and leaves the 2 x 1 bitmap from the good block as it was.
    EXPECT_THROW(b.ReadData(s.get()), EReadError) << k.W << "x" << k.H;
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.GetPixel(1, 0), 0x5A5A5A5Au);
  }
  // Only the width is present, so reading the height fails, and the height stays 1.
  auto cut = std::make_unique<TMemoryStream>();
  cut->WriteBufferData(Integer(2));
  cut->SetPosition(0);
  EXPECT_THROW(b.ReadData(cut.get()), EReadError);
  EXPECT_EQ(b.Height(), 1);
}

// Assign(nullptr) empties the bitmap, and a source with no bitmap content raises EConvertError.
TEST(Pix32_qn, AssignHandlesNilBitmapsAndRefusesStrangers) {
  TCustomBitmap32 a, b;
  a.SetSize(3, 3);
  Fill(a, 17);
  a.SetDrawMode(TDrawMode::dmBlend);
  b.Assign(&a);
  EXPECT_EQ(Pixels(b), Pixels(a));
  EXPECT_EQ(b.DrawMode(), TDrawMode::dmBlend);
  b.Assign(nullptr);
  EXPECT_TRUE(b.Empty());
  TStringList list;
  EXPECT_THROW(b.Assign(&list), EConvertError);
}

TEST(Pix32_qn, AssignToAPlatformBitmapKeepsEveryByte) {
  TCustomBitmap32 a;
  a.SetSize(4, 3);
  Fill(a, 18);
  TBitmap bmp;
  bmp.Assign(&a);
  ASSERT_EQ(bmp.Width(), 4);
  ASSERT_EQ(bmp.PixelFormat(), TPixelFormat::pf32bit);
  // Each 4-pixel row is 16 bytes and must match byte for byte, alpha included.
  for (Integer y = 0; y < 3; ++y) EXPECT_EQ(std::memcmp(bmp.ScanLine(y), a.GetScanLine(y), 16), 0) << y;
  TPicture pic;
  pic.Assign(&a);
  ASSERT_NE(pic.Graphic(), nullptr);
  EXPECT_EQ(pic.Width(), 4);
  Clipboard()->Assign(&a);
  EXPECT_TRUE(Clipboard()->HasPicture());
  // Cleared so the next test starts with an empty clipboard.
  Clipboard()->Clear();
}

// A 24-bit platform bitmap loads with every alpha 0xFF. TColor keeps red in the low byte, so
// 0x00332211 reads back as 0xFF112233 and clRed as 0xFFFF0000.
TEST(Pix32_qn, TwentyFourBitBmpComesInOpaqueThroughThePlatform) {
  TBitmap platform(3, 2);
  platform.SetPixelFormat(TPixelFormat::pf24bit);
  platform.Canvas()->SetPixels(0, 0, static_cast<TColor>(0x00332211));
  platform.Canvas()->SetPixels(2, 1, clRed);
  TMemoryStream s;
  platform.SaveToStream(&s);
  s.SetPosition(0);
  TBitmap32 b;
  b.LoadFromStream(&s);
  ASSERT_EQ(b.Width(), 3);
  ASSERT_EQ(b.Height(), 2);
  for (TColor32 p : Pixels(b)) EXPECT_EQ(p >> 24, 0xFFu);
  EXPECT_EQ(b.GetPixel(0, 0), 0xFF112233u);
  EXPECT_EQ(b.GetPixel(2, 1), 0xFFFF0000u);

  // Files that are no BMP at all go through the platform's pictures.
  const std::string dir = qntest::MakeTempDir("pngfile");
  const String name = FromUtf8(dir) + u"/pic.png";
  TPngImage png(COLOR_RGB, 8, 2, 2);
  png.SetPixels(1, 0, clBlue);
  png.SaveToFile(name);
  TBitmap32 c;
  c.LoadFromFile(name);
  ASSERT_EQ(c.Width(), 2);
  EXPECT_EQ(c.GetPixel(1, 0), 0xFF0000FFu);
  // A PNG pixel never drawn reads back as opaque black.
  EXPECT_EQ(c.GetPixel(0, 1), 0xFF000000u);
}

// A 1-bit bitmap comes in with its own two colours, not black and white.
TEST(Pix32_qn, OneBitBitmapsComeInInTheirTableColours) {
  // One table is a coloured pair and the other puts white first, so black cannot be assumed for
  // index 0.
  const RGBQUAD tables[][2] = {{{255, 64, 64, 0}, {64, 255, 64, 0}}, {{255, 255, 255, 0}, {0, 0, 0, 0}}};
  for (const auto& t : tables) {
    TBitmap src;
    src.SetPixelFormat(TPixelFormat::pf1bit);
    src.SetSize(10, 2);
    src.SetColors({t[0], t[1]});
    // The first byte of each row sets pixels 0 to 7, the highest bit first: 0xA5 for row 0 and
    // 0x0F for row 1.
    for (Integer y = 0; y < 2; ++y) static_cast<Byte*>(src.ScanLine(y))[0] = y ? 0x0F : 0xA5;
    TBitmap32 b;
    b.Assign(&src);
    ASSERT_EQ(b.Width(), 10);
    for (Integer y = 0; y < 2; ++y)
      for (Integer x = 0; x < 8; ++x) {
        // The expected colour is the table entry picked by bit 7 - x of that row's byte.
        const RGBQUAD& q = t[((y ? 0x0F : 0xA5) >> (7 - x)) & 1];
        EXPECT_EQ(b.GetPixel(x, y), 0xFF000000u | Cardinal(q.rgbRed) << 16 | Cardinal(q.rgbGreen) << 8 | q.rgbBlue)
            << x << "," << y;
      }
  }
}

// A metafile draws a white rectangle on nothing; drawn pixels come in white and opaque, all others
// with alpha 0.
TEST(Pix32_qn, MaskedImportTakesAlphaFromTheWhiteAndRedPasses) {
  // White drawn on nothing: only the drawn pixels agree between the passes.
  TMetafile meta;
  meta.SetWidth(6);
  meta.SetHeight(4);
  meta.Add([](TCanvas* c) {
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(1, 1, 4, 3));
  });
  TBitmap32 b;
  b.Assign(&meta);
  ASSERT_EQ(b.Width(), 6);
  for (Integer y = 0; y < 4; ++y)
    for (Integer x = 0; x < 6; ++x) {
      const bool drawn = x >= 1 && x < 4 && y >= 1 && y < 3;
      EXPECT_EQ(b.GetPixel(x, y) >> 24, drawn ? 0xFFu : 0u) << x << "," << y;
      if (drawn) {
        EXPECT_EQ(b.GetPixel(x, y), 0xFFFFFFFFu);
      }
    }
}

// The transparent colour fuchsia becomes alpha 0 with its RGB kept, lime stays opaque, and the
// canvas font's name is carried over.
TEST(Pix32_qn, PlatformBitmapsKeepTheirAlphaOrTransparentColour) {
  TBitmap rgb(4, 1);
  rgb.SetPixelFormat(TPixelFormat::pf24bit);
  rgb.Canvas()->SetPixels(0, 0, clLime);
  rgb.Canvas()->SetPixels(1, 0, clFuchsia);
  rgb.SetTransparentColor(clFuchsia);
  rgb.SetTransparent(true);
  rgb.Canvas()->Font()->SetName(u"DejaVu Serif");
  TBitmap32 b;
  b.Assign(&rgb);
  EXPECT_EQ(b.GetPixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(b.GetPixel(1, 0), 0x00FF00FFu);
  EXPECT_EQ(b.Font()->Name(), u"DejaVu Serif");

  // 32 bits keep what they carry, through the clipboard and back.
  TBitmap32 a;
  a.SetSize(3, 3);
  Fill(a, 19);
  Clipboard()->Assign(&a);
  TBitmap32 c;
  c.Assign(Clipboard());
  EXPECT_EQ(Pixels(c), Pixels(a));
  Clipboard()->Clear();
}

TEST(Pix32_qn, BitmapsLoadFromTheResourceTable) {
  // A 2 x 1 24-bit DIB as bitmap resources are stored: no file header,
  // bottom-up rows padded to four bytes.
  static const Byte dib[40 + 8] = {40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,  // size, 2 x 1, 1 plane, 24 bpp
                                   0,  0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,
                                   0,  0, 0, 0, 0, 0, 0, 0, 0x30, 0x20, 0x10, 0xFF, 0x00, 0x00, 0, 0};
  // The same DIB is registered under a name and under "#4711", with the standard bitmap resource
  // type #2.
  RegisterResource(u"QNBITMAPTEST", u"#2", dib, sizeof dib);
  RegisterResource(u"#4711", u"#2", dib, sizeof dib);
  TBitmap32 a, b;
  a.LoadFromResourceName(0, u"QNBITMAPTEST");
  // LoadFromResourceID(4711) finds the resource registered as "#4711".
  b.LoadFromResourceID(0, 4711);
  UnregisterResource(u"QNBITMAPTEST", u"#2");
  UnregisterResource(u"#4711", u"#2");
  for (TBitmap32* x : {&a, &b}) {
    ASSERT_EQ(x->Width(), 2);
    EXPECT_EQ(x->GetPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(x->GetPixel(1, 0), 0xFF0000FFu);
  }
  // Once unregistered, loading raises EResNotFound and keeps the bitmap's earlier contents.
  EXPECT_THROW(a.LoadFromResourceName(0, u"QNBITMAPTEST"), EResNotFound);
  EXPECT_EQ(a.Width(), 2);
}

}  // namespace t_pix32_qn_files_test
