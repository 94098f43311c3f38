// Settings shared by the fuzz targets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "platform/gdi/GdiPng.h"
#include "platform/rtl/System.h"
#include "platform/vcl/Graphic.h"

namespace fuzz {

// A lowered pixel cap lets the fuzzer explore many small pictures quickly;
// with QN_FUZZ_DEFAULT_CAP set (the suite runs every capped target once
// that way too) the library's default cap is fuzzed instead, so that only
// the readers' own bounds keep memory in check.
inline void PixelCap(vcl::Int64 lowered) {
  static const bool keepDefault = std::getenv("QN_FUZZ_DEFAULT_CAP") != nullptr;
  vcl::SetMaxGraphicPixels(keepDefault ? 0 : lowered);
}

// Mutations break chunk checksums long before they reach the decoder
// behind them; the PNG targets read past the checksums.
inline void SkipPngChecksums() { vcl::SetPngCrcChecking(false); }

// The bytes a call-sequence target decodes its steps from: past the end
// every byte reads 0, so a short input is a short sequence.
class TStepBytes {
 public:
  TStepBytes(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  bool More() const { return FAt < FSize; }
  uint8_t Byte() { return FAt < FSize ? FData[FAt++] : 0; }
  vcl::Word U16() { return vcl::Word(Byte() | (vcl::Word(Byte()) << 8)); }
  // Below 200 the byte itself, from 200 up one of the target's edge values.
  template <size_t N>
  vcl::Int64 Edge(const vcl::Int64 (&Edges)[N]) {
    const uint8_t b = Byte();
    return b < 200 ? vcl::Int64(b) : Edges[(b - 200) % N];
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FAt = 0;
};

// A folder of this run's own for the files a target writes, removed when
// the run ends, so that runs repeated for months fill no disk.
inline const std::string& ScratchFolder() {
  struct TScratch {
    std::string Path;
    TScratch() {
      std::random_device rd;
      const auto p = std::filesystem::temp_directory_path() / ("qn-fuzz-" + std::to_string(rd()));
      std::filesystem::create_directories(p);
      Path = p.string();
    }
    ~TScratch() {
      std::error_code ec;
      std::filesystem::remove_all(Path, ec);
    }
  };
  static const TScratch scratch;
  return scratch.Path;
}

// A finding ends the run where the fuzzer sees it, with what went wrong.
[[noreturn]] inline void Finding(const char* Target, const char* What, const std::string& Detail = "") {
  std::fprintf(stderr, "%s: %s\n", Target, What);
  if (!Detail.empty()) std::fprintf(stderr, "%.2000s\n", Detail.c_str());
  std::abort();
}

// Only the library's own exceptions are answers; the rest are findings.
inline void Judge(const char* Target, std::exception_ptr E) {
  try {
    std::rethrow_exception(E);
  } catch (const vcl::Exception&) {
  } catch (const std::exception& e) {
    Finding(Target, "a standard-library exception escaped", e.what());
  }
}

}  // namespace fuzz
