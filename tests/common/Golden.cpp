/*
 * Compares a rendering with a stored PNG under tests/golden, counting pixels whose red, green or
 * blue byte differs by more than channelTolerance. Setting QN_UPDATE_GOLDEN rewrites the stored
 * image before the comparison. A count above allowedPixels saves the rendering to a folder that
 * outlives the program and fails the test.
 */
#include "tests/common/Golden.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gdi/GdiPng.h"
#include "tests/common/TestSupport.h"

namespace qntest {

void ExpectMatchesGolden(const vcl::TScreenImage& picture, const std::string& name, int channelTolerance,
                         int allowedPixels) {
  std::string golden = SourceDir() + "/tests/golden/" + name + ".png";
  // The saved copy gets full alpha, while the comparison below reads the original picture's three
  // low bytes and ignores the top one.
  vcl::TScreenImage opaque = picture;
  for (uint32_t& p : opaque.Pixels) p |= 0xFF000000u;
  if (std::getenv("QN_UPDATE_GOLDEN")) vcl::SavePng(opaque, golden);
  auto want = vcl::LoadSurfaceFromPng(golden);
  ASSERT_EQ(want->Width, picture.Width);
  ASSERT_EQ(want->Height, picture.Height);
  int differing = 0;
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x) {
      uint32_t a = picture.Pixel(x, y), b = want->Pixel(x, y);
      for (int c = 0; c < 24; c += 8)
        if (std::abs(int((a >> c) & 0xFF) - int((b >> c) & 0xFF)) > channelTolerance) {
          ++differing;
          break;
        }
    }
  if (differing > allowedPixels) {
    std::string dir = MakeKeptDir(name + "-golden");
    vcl::SavePng(opaque, dir + "/" + name + ".png");
    ADD_FAILURE() << differing << " pixels of " << name << " differ; the new rendering is in " << dir;
  }
}

}  // namespace qntest
